// The core families and the core types' quirks, as data.
#include "chipdb/corefamily.h"

#include <iterator>

namespace {

constexpr CoreFamily kTwelveBit{
    .name = "12-bit",
    .blankWord = 0x0FFF,
    .wordDigits = 3,
    .addressStep = 1,
    .retlwOpcode = 0x0800,
    .idDigits = 4,
    .idShown = true,
    .idInConfiguration = false,
    .blankCheckReportsId = false,
    .idInFiles = false,
    .idFollowsRomInFiles = false,
    .fuseWordsRead = 1,
    .fuseWordsVerified = 1,
    .secondFuseWord = false,
    .configAddress = 0x0FFF,
    .inhx32 = false,
    .idHexAddress = 0x4000,  // where the reader still takes ID digits from, as on 14-bit cores
    .idHexStride = 2,
    .idHexArea = 8,  // the four ID words after the program memory
    .deviceIdHexAddress = 0,
    .eepromHexAddress = 0x4200,
    .eepromHexStride = 2,
    .echoesVoltages = false,
    .fusesAfterVerify = false,
    .verifiesBeforeConfig = false,
    .readsChipId = true,
    .programFlags = 0,
    .oscalButton = true,
    .calibrationOpcode = 0x0C00,
    .calibrationInstruction = "MOVLW",
    .backupCalibration = false,
};

constexpr CoreFamily kFourteenBit{
    .name = "14-bit",
    .blankWord = 0x3FFF,
    .wordDigits = 4,
    .addressStep = 1,
    .retlwOpcode = 0x3400,
    .idDigits = 4,
    .idShown = true,
    .idInConfiguration = true,
    .blankCheckReportsId = true,
    .idInFiles = true,
    .idFollowsRomInFiles = false,
    .fuseWordsRead = 3,
    .fuseWordsVerified = 1,
    .secondFuseWord = true,
    .configAddress = 0x2007,
    .inhx32 = false,
    .idHexAddress = 0x4000,
    .idHexStride = 2,
    .idHexArea = 14,  // the ID words, reserved words and the device ID word
    .deviceIdHexAddress = 0,
    .eepromHexAddress = 0x4200,
    .eepromHexStride = 2,
    .echoesVoltages = false,
    .fusesAfterVerify = false,
    .verifiesBeforeConfig = false,
    .readsChipId = true,
    .programFlags = 0,
    .oscalButton = true,
    .calibrationOpcode = 0x3400,
    .calibrationInstruction = "RETLW",
    .backupCalibration = false,
};

constexpr CoreFamily kSixteenBit{
    .name = "16-bit",
    .blankWord = 0xFFFF,
    .wordDigits = 4,
    .addressStep = 2,
    .retlwOpcode = 0x0C00,
    .idDigits = 8,
    .idShown = true,
    .idInConfiguration = true,
    .blankCheckReportsId = true,
    .idInFiles = true,
    .idFollowsRomInFiles = false,
    .fuseWordsRead = 7,
    .fuseWordsVerified = 7,
    .secondFuseWord = false,
    .configAddress = 0x300000,
    .inhx32 = true,
    .idHexAddress = 0x200000,
    .idHexStride = 1,
    .idHexArea = 8,
    .deviceIdHexAddress = 0x3FFFFE,
    .eepromHexAddress = 0xF00000,
    .eepromHexStride = 1,
    .echoesVoltages = true,
    .fusesAfterVerify = true,
    .verifiesBeforeConfig = false,
    .readsChipId = true,
    .programFlags = 0,
    .oscalButton = false,
    .calibrationOpcode = 0x3400,  // as on 14-bit cores (the dialog is not offered)
    .calibrationInstruction = "RETLW",
    .backupCalibration = false,
};

// Core type 1: the board is told (bit 2 of the programming flags).
constexpr CoreFamily kSixteenBitCore1 = [] {
  CoreFamily f = kSixteenBit;
  f.programFlags = 4;
  return f;
}();

// Core type 10: the whole chip is verified before its ID and fuses are written.
constexpr CoreFamily kFourteenBitCore10 = [] {
  CoreFamily f = kFourteenBit;
  f.verifiesBeforeConfig = true;
  return f;
}();

// Core type 4: no ID to edit and no chip ID.
constexpr CoreFamily kTwelveBitCore4 = [] {
  CoreFamily f = kTwelveBit;
  f.idShown = false;
  f.readsChipId = false;
  return f;
}();

// Core type 11: no OSCAL dialog.
constexpr CoreFamily kTwelveBitCore11 = [] {
  CoreFamily f = kTwelveBit;
  f.oscalButton = false;
  return f;
}();

// Core type 12: the ID follows the program memory in files and is blank-checked; an erase
// takes the backup calibration too.
constexpr CoreFamily kTwelveBitCore12 = [] {
  CoreFamily f = kTwelveBit;
  f.idFollowsRomInFiles = true;
  f.blankCheckReportsId = true;
  f.backupCalibration = true;
  return f;
}();

constexpr const CoreFamily* kByCoreType[13] = {
    &kSixteenBit,         // 0 BIT16_C
    &kSixteenBitCore1,    // 1 BIT16_A
    &kSixteenBit,         // 2 BIT16_B
    &kFourteenBit,        // 3 BIT14_G
    &kTwelveBitCore4,     // 4 BIT12_A
    &kFourteenBit,        // 5 BIT14_A
    &kFourteenBit,        // 6 BIT14_B
    &kFourteenBit,        // 7 BIT14_C
    &kFourteenBit,        // 8 BIT14_D
    &kFourteenBit,        // 9 BIT14_E
    &kFourteenBitCore10,  // 10 BIT14_F
    &kTwelveBitCore11,    // 11 BIT12_B
    &kTwelveBitCore12,    // 12 BIT14_H
};

}  // namespace

const CoreFamily kNoCoreFamily = [] {
  CoreFamily f = kFourteenBit;
  f.name = "";
  f.blankWord = 0;
  f.idInConfiguration = false;
  f.fuseWordsRead = 0;
  f.fuseWordsVerified = 0;
  f.secondFuseWord = false;
  return f;
}();

const CoreFamily& CoreFamilyOf(int coreType) {
  if (coreType < 0 || coreType >= static_cast<int>(std::size(kByCoreType))) return kFourteenBit;
  return *kByCoreType[coreType];
}
