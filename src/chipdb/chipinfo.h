// The parameters of the selected chip, taken from its entry of chipinfo.cid, and the values
// derived from them. Every field is replaced together when a chip is selected.
#pragma once

#include <array>
#include <cstdint>

#include "chipdb/corefamily.h"

// Arrays of fuse words are indexed 1..7 as the words are numbered; index 0 is unused.

constexpr int kFuseLists = 34;

struct ChipInfo {
  int SocketType = 0;
  int EraseMode = 0;
  bool FlashChip = false;
  int PowerSequence = 0;
  bool FastPower = false;
  int ProgramDelay = 0;
  int ProgramTries = 0;
  int OverProgram = 0;
  int CoreType = 0;
  int RomSize = 0;     // program words
  int EepromSize = 0;  // bytes
  std::array<int, 8> FuseBlank{};  // words 1..7 at [1..7]; [0] unused
  int FuseCount = 0;
  bool CPWarn = false;
  bool CalWord = false;
  bool BandGapChip = false;
  bool ICSPOnly = false;
  int ChipId = 0;

  // Derived when the chip is selected.
  uint16_t BlankWord = 0;  // the core family's blank word
  uint8_t ProgramFlags = 0;
  bool IdAfterRom = false;
  std::array<int, kFuseLists + 1> FuseListWord{};  // [1..34]; -1 = list not used
  int IdLength = 4;  // the core family's ID digits

  // What the chip's core does differently (see corefamily.h).
  const CoreFamily& Family() const { return *family; }
  // Chooses the descriptor of CoreType, with the values it gives (BlankWord, IdLength).
  void ChooseFamily() {
    family = &CoreFamilyOf(CoreType);
    BlankWord = family->blankWord;
    IdLength = family->idDigits;
  }
  // The configuration block holds the chip's ID digits: a read takes them, a verify compares them.
  bool IdInConfiguration() const { return IdAfterRom || family->idInConfiguration; }
  // HEX files hold the ID after the program memory.
  bool IdFollowsRomInFiles() const { return IdAfterRom || family->idFollowsRomInFiles; }

 private:
  const CoreFamily* family = &kNoCoreFamily;
};
