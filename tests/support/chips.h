// Ready chip parameters for tests that need a selected chip without the chip file.
#pragma once

#include <string>

#include "chipdb/chipinfo.h"

class TProjFm;

struct TestChip {
  std::string Name;  // as the chip selector shows it
  ChipInfo Info;
};

TestChip Chip16F54();   // 12-bit core 4, ID words after the program memory (IdAfterRom)
TestChip Chip12C508A(); // 12-bit core 4 without ID in its files, calibration word
TestChip Chip12F508();  // 12-bit core type 12 (ID after the program memory), calibration word
TestChip Chip16F84A();  // 14-bit, 1 K words, 64 EEPROM bytes, one fuse word
TestChip Chip16F88();   // 14-bit, 4 K words, 256 EEPROM bytes, two fuse words
TestChip Chip18F452();  // 16-bit, 16 K words, 256 EEPROM bytes, seven fuse words

// Selects the chip as the chip selector would: ChipInfo, the selector's one item, the ID
// field's length, then the image emptied for it and the caption rebuilt.
void SelectTestChip(TProjFm& fm, const TestChip& chip);
