// What the program does differently by processor core: one descriptor per core type, made from
// the three families of program word (12, 14 and 16 bits) and the quirks of single core types.
// A chip's descriptor is chosen when the chip is selected (ChipInfo::ChooseFamily); everything
// else asks it what it needs to know, never which core the chip has.
//
// Program addresses are those the program shows: word addresses, or on cores whose addresses
// count bytes (addressStep 2) byte addresses. HEX addresses are the byte addresses of a file
// (the upper address record's value times 0x10000 plus the record's address).
#pragma once

#include <cstdint>

struct CoreFamily {
  const char* name;  // "12-bit", "14-bit" or "16-bit"; "" before a chip is chosen

  // ---- Program words
  uint16_t blankWord;    // the erased word, also the mask of a word's bits (ChipInfo::BlankWord)
  int wordDigits;        // the hex digits of a word in the code view
  int addressStep;       // program addresses per word: 1, or 2 where addresses count bytes
  uint16_t retlwOpcode;  // RETLW k is retlwOpcode | k (a serial number in program memory)

  // ---- ID digits
  int idDigits;              // 4 or 8 (ChipInfo::IdLength)
  bool idShown;              // the fuse editor shows the ID label and edit
  bool idInConfiguration;    // a read takes the ID from the configuration block and a verify
                             // compares it; where not, only on IdAfterRom chips
  bool blankCheckReportsId;  // the blank check's report has a line for the ID
  bool idInFiles;            // HEX files hold the ID at idHexAddress; where not, only chips
                             // whose ID follows the program memory have one in their files
  bool idFollowsRomInFiles;  // HEX files hold the ID after the program memory, as IdAfterRom chips do

  // ---- Fuse words
  int fuseWordsRead;       // the fuse words a read takes from the configuration block
  int fuseWordsVerified;   // the fuse words a verify compares...
  bool secondFuseWord;     // ...and the second as well on chips with two
  uint32_t configAddress;  // the program address of fuse word 1; the others follow it

  // ---- HEX files
  bool inhx32;                  // saved as INHX32 (with upper address records), else as INHX8M
  uint32_t idHexAddress;        // ID digit 1, its value in the low nibble; each digit takes idHexStride bytes
  int idHexStride;
  int idHexArea;                // the bytes of the ID's place, from idHexAddress (or from the end of
                                // the program memory where the files hold no ID there)
  uint32_t deviceIdHexAddress;  // the device ID word where it lies apart from the ID's place; 0: it does not
  uint32_t eepromHexAddress;    // EEPROM byte 0; each byte takes eepromHexStride bytes (the value, then 0x00)
  int eepromHexStride;

  // ---- Exchanges with the board
  bool echoesVoltages;        // the voltage commands between the steps of an operation go as echoes
  bool fusesAfterVerify;      // programming writes the ID, verifies the chip, then writes the fuses
  bool verifiesBeforeConfig;  // programming verifies the whole chip before it writes ID and fuses
  bool readsChipId;           // the chip has a chip ID to read (where ChipInfo::ChipId names one)
  uint8_t programFlags;       // the core's bits of ChipInfo::ProgramFlags

  // ---- Calibration
  bool oscalButton;                    // a chip with a calibration word gets the OSCAL button
  uint16_t calibrationOpcode;          // the calibration word's instruction, the value in its low byte
  const char* calibrationInstruction;  // that instruction's name
  bool backupCalibration;              // an erase takes a backup calibration too (fuse word 2 of the
                                       // configuration block), which is written back after it

  // The program address of fuse word n (1..7), and its byte address in HEX files.
  uint32_t ConfigAddress(int n) const { return configAddress + static_cast<uint32_t>((n - 1) * addressStep); }
  uint32_t ConfigHexAddress(int n) const { return ConfigAddress(n) * 2 / static_cast<uint32_t>(addressStep); }
  // The fuse words a verify compares on a chip with fuseCount of them.
  int FuseWordsVerified(int fuseCount) const { return secondFuseWord && fuseCount == 2 ? 2 : fuseWordsVerified; }
};

// Before the first chip is chosen: no word (blank word 0), nothing to read or compare, files
// laid out as those of 14-bit cores.
extern const CoreFamily kNoCoreFamily;

// The descriptor of a CoreType code 0 to 12 (chip file keywords BIT16_C to BIT14_H); any other
// code is taken as a 14-bit core.
const CoreFamily& CoreFamilyOf(int coreType);
