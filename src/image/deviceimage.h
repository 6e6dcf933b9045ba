// The device image: what the chip is to hold (or held when it was read). ROM words and EEPROM
// bytes by address, the fuse words, the files it came from and whether it has changed since.
// Plain data with its own rules, testable without a window; the main window owns one.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "chipdb/chipinfo.h"
#include "image/checksum.h"
#include "image/hex.h"

struct DeviceImage {
  std::vector<int> RomData;        // word at each address
  std::vector<int> EepromData;     // byte at each address
  std::array<int, 8> FuseValue{};  // words 1..7 at [1..7]
  // The ID digits (upper-case hexadecimal, one a location), and how many the chip has: the
  // fuse editor's ID edit takes at most that many.
  std::string IdText;
  int IdMaxLength = 4;
  bool DataChanged = false;
  std::vector<std::string> LoadedFiles;  // the files it came from, the first opened, the rest merged
  // What its files hold outside the chip, all together, and the first file that holds any.
  OutsideData Outside;
  std::string OutsideFile;

  // Empty (no words, no bytes), the fuses at the chip's erased values, the ID all "F" (as many
  // digits as the chip's family has), unchanged; the loaded files go too when asked. With blankFill the memories hold the chip's blank values, one
  // entry more than the chip has (as the program has always kept them).
  void Reset(const ChipInfo& chip, bool blankFill, bool clearFiles);
  bool Empty() const { return RomData.empty() && EepromData.empty(); }
  // The word or byte at an address; one the image does not hold is blank, as it is sent.
  int RomWord(int address, int blankWord) const;
  int EepromByte(int address) const;
  // How many ROM words and EEPROM bytes a programming run sends (and a save writes): the
  // memory less its trailing blank words (kept whole on chips with a calibration word), rounded
  // up to a multiple of 32 words; the EEPROM less its trailing 0xFF bytes, rounded up to an even
  // count. A chip without the memory gets 0.
  void ProgrammingCounts(const ChipInfo& chip, int& romCount, int& eepromCount) const;
  // What the chip is programmed with, for the image's figures (checksum, SHA-256): a view of
  // the memories, good while the image is not changed.
  ImageContent Content(const std::string& idText) const;
};
