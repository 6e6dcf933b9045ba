// The board's byte protocol "P018": command codes, parameter encoding and the layout of the
// configuration block. Every operation builds its bytes here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chipdb/chipinfo.h"

namespace wire {

enum Command : uint8_t {
  EnterCommandMode = 0x50,
  ExitCommandMode = 0x01,
  Echo = 0x02,
  InitialiseVariables = 0x03,
  VoltagesOn = 0x04,
  VoltagesOff = 0x05,
  CycleVoltages = 0x06,
  ProgramRom = 0x07,
  ProgramEeprom = 0x08,
  ProgramIdFuses = 0x09,
  WriteCalibration = 0x0A,
  ReadRom = 0x0B,
  ReadEeprom = 0x0C,
  ReadConfig = 0x0D,
  EraseChip = 0x0E,
  RomBlankCheck = 0x0F,
  EepromBlankCheck = 0x10,
  ProgramFuses16 = 0x11,
  WaitChipInsert = 0x12,
  WaitChipRemove = 0x13,
  QueryModel = 0x14,
  QueryProtocol = 0x15,
  WriteDebugVector = 0x16,
  ReadDebugVector = 0x17,
  WriteCalibrationAlt = 0x18,
  Probe = 0x3F,
};

constexpr int kConfigBlockSize = 26;

// One command byte, or a command and its parameter bytes.
std::string Bytes(std::initializer_list<uint8_t> bytes);
// A 16-bit value, high byte first (sizes, counts, ROM words, calibration words).
std::string WordHighFirst(unsigned value);
// A 16-bit value, low byte first (fuse words).
std::string WordLowFirst(unsigned value);

// The power sequence code sent to the board: in ICSP mode code 2 goes as 1 and 4 as 3.
int PowerSequenceFor(int code, bool icsp);
// The 11-byte programming variables block of InitialiseVariables.
std::string VariablesBlock(const ChipInfo& chip, bool icsp);

// The voltage commands, or on a core that echoes them (16-bit) the echoes that stand for them.
std::string VoltagesOn16(const CoreFamily& core);
std::string CycleVoltages16(const CoreFamily& core);
std::string VoltagesOff16(const CoreFamily& core);

// The value 0..15 of a hexadecimal digit (either case), -1 for any other character.
int DigitValue(char c);
// The parameters of ProgramIdFuses: "00", the 8 ID digit values (a 4-digit ID gets "FFFF"
// appended) and fuse words 1..7 low byte first. fuses is indexed 1..7.
std::string IdFusesParameters(const std::string& idText, const std::array<int, 8>& fuses);
// The parameters of ProgramFuses16: ten 0x00 and fuse words 1..7 low byte first.
std::string Fuses16Parameters(const std::array<int, 8>& fuses);

// The value an image list holds at an address, `blank` where the list ends short.
int ImageValue(const std::vector<int>& data, int index, int blank);

// The next 16 ROM words from `start`, high byte first; BlankWord past the image's end.
std::string RomRequestBlock(const std::vector<int>& romData, int start, uint16_t blankWord);
// The next two EEPROM bytes from `index`; 0x00 0x00 once index has reached count.
std::string EepromRequestPair(const std::vector<int>& eepromData, int index, int count);

// Decoding the configuration block (26 bytes; positions counted from 1 as the board numbers them).
int ConfigByte(const std::string& block, int position);
int ConfigChipIdWord(const std::string& block);
int ConfigFuseWord(const std::string& block, int n);  // n = 1..7
int ConfigCalibrationWord(const std::string& block);
// The chip ID word's device bits and revision, and the OSCAL byte.
int ConfigDeviceId(const std::string& block);
int ConfigRevision(const std::string& block);
int ConfigOscal(const std::string& block);
// The bandgap bits (12 and 13) of a fuse word as the OSCAL dialog shows them: "10", "01"...
std::string BandgapText(int fuseWord);
// The ID digit k (1..8): the low 4 bits of byte 2 + k.
int ConfigIdDigit(const std::string& block, int k);

}  // namespace wire
