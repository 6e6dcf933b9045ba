#include "chips.h"

#include "shell/tprojfm.h"

namespace {

ChipInfo Base(int coreType, int romSize, int eepromSize, bool flash, std::initializer_list<int> fuseBlank) {
  ChipInfo c;
  c.CoreType = coreType;
  c.RomSize = romSize;
  c.EepromSize = eepromSize;
  c.FlashChip = flash;
  c.ChipId = 0xFFFF;
  c.FuseBlank.fill(0xFFFF);
  c.FuseBlank[0] = 0;
  c.FuseCount = 0;
  for (int word : fuseBlank) c.FuseBlank[++c.FuseCount] = word;
  c.ChooseFamily();
  c.FuseListWord.fill(-1);
  c.ProgramFlags = 0;
  return c;
}

}  // namespace

TestChip Chip16F54() {
  TestChip chip{"16F54", Base(4, 0x200, 0, true, {0x0FFF})};
  chip.Info.IdAfterRom = true;
  return chip;
}

TestChip Chip12C508A() {
  TestChip chip{"12C508A", Base(4, 0x200, 0, false, {0x0FFF})};
  chip.Info.CalWord = true;
  chip.Info.ProgramFlags = 1;
  return chip;
}

TestChip Chip12F508() {
  TestChip chip{"12F508", Base(12, 0x200, 0, true, {0x0FFF})};
  chip.Info.CalWord = true;
  chip.Info.ProgramFlags = 1;
  return chip;
}

TestChip Chip16F84A() {
  TestChip chip{"16F84A", Base(5, 0x400, 0x40, true, {0x3FFF})};
  chip.Info.ChipId = 0x0560;
  return chip;
}

TestChip Chip16F88() {
  TestChip chip{"16F88", Base(5, 0x1000, 0x100, true, {0x3FFF, 0x3FFF})};
  chip.Info.ChipId = 0x0760;
  return chip;
}

TestChip Chip18F452() {
  TestChip chip{"18F452", Base(0, 0x4000, 0x100, true, {0x2700, 0x0F0F, 0x0100, 0x0085, 0xC00F, 0xE00F, 0x400F})};
  chip.Info.ChipId = 0x0420;
  return chip;
}

void SelectTestChip(TProjFm& fm, const TestChip& chip) {
  fm.Chip = chip.Info;
  fm.ChipSelect.Items = {chip.Name};
  fm.ChipSelect.ItemIndex = 0;
  fm.FuseEditFM.IDedit.MaxLength = chip.Info.IdLength;
  fm.ResetCodeMemory(false, true);
  fm.SetCaption();
}
