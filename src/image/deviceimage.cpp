// The device image.
#include "image/deviceimage.h"

void DeviceImage::Reset(const ChipInfo& chip, bool blankFill, bool clearFiles) {
  if (clearFiles) LoadedFiles.clear();
  RomData.clear();
  EepromData.clear();
  if (blankFill) {
    if (chip.RomSize >= 0) RomData.assign(static_cast<size_t>(chip.RomSize) + 1, chip.BlankWord);
    if (chip.EepromSize >= 0) EepromData.assign(static_cast<size_t>(chip.EepromSize) + 1, 255);
  }
  for (int n = 1; n <= 7; ++n) FuseValue[static_cast<size_t>(n)] = chip.FuseBlank[static_cast<size_t>(n)];
  IdText.assign(static_cast<size_t>(chip.Family().idDigits), 'F');
  IdMaxLength = chip.Family().idDigits;
  DataChanged = false;
  Outside = OutsideData{};
  OutsideFile.clear();
}

int DeviceImage::RomWord(int address, int blankWord) const {
  // Addresses past the end read as blank, so ProgrammingCounts can scan the chip's full size over
  // a shorter or empty image.
  return address >= 0 && address < static_cast<int>(RomData.size()) ? RomData[static_cast<size_t>(address)] : blankWord;
}

int DeviceImage::EepromByte(int address) const {
  return address >= 0 && address < static_cast<int>(EepromData.size()) ? EepromData[static_cast<size_t>(address)] : 0xFF;
}

void DeviceImage::ProgrammingCounts(const ChipInfo& chip, int& romCount, int& eepromCount) const {
  romCount = 0;
  if (chip.RomSize != 0) {
    romCount = chip.RomSize;
    if (!chip.CalWord)
      while (romCount > 0 && RomWord(romCount - 1, chip.BlankWord) == chip.BlankWord) --romCount;
  }
  // 33 words become 64 and 0 stays 0; the padding can pass the last word held.
  romCount = (romCount + 31) / 32 * 32;
  eepromCount = 0;
  if (chip.EepromSize != 0) {
    eepromCount = chip.EepromSize;
    while (eepromCount > 0 && EepromByte(eepromCount - 1) == 255) --eepromCount;
    // 5 bytes become 6, the added one being a trailing 0xFF.
    if (eepromCount % 2 != 0) ++eepromCount;
  }
}

ImageContent DeviceImage::Content(const std::string& idText) const {
  ImageContent content;
  // The whole memory goes in, untrimmed by ProgrammingCounts.
  content.rom = RomData;
  content.eeprom = EepromData;
  content.id = idText;
  content.fuses = FuseValue;
  return content;
}
