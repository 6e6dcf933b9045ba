#include <gtest/gtest.h>

#include "chips.h"
#include "fixture.h"

namespace {

TEST(ProgrammingDataSize, TrailingBlanksAreDroppedAndCountsRounded) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  SelectTestChip(fm, Chip16F84A());
  fm.ResetCodeMemory(true, true);
  fm.SetProgrammingDataSize();
  EXPECT_EQ(fm.RomCount, 0);  // all blank
  EXPECT_EQ(fm.EepromCount, 0);
  fm.Image.RomData[40] = 0x0123;
  fm.Image.EepromData[4] = 0x00;
  fm.SetProgrammingDataSize();
  EXPECT_EQ(fm.RomCount, 64);  // 41 words rounded up to a multiple of 32
  EXPECT_EQ(fm.EepromCount, 6);  // 5 bytes rounded up to an even count
  fm.Image.RomData[0x3FF] = 0x0001;
  fm.SetProgrammingDataSize();
  EXPECT_EQ(fm.RomCount, 0x400);
}

TEST(ProgrammingDataSize, ACalibrationChipSendsItsWholeRom) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  SelectTestChip(fm, Chip12C508A());
  fm.ResetCodeMemory(true, true);
  fm.SetProgrammingDataSize();
  EXPECT_EQ(fm.RomCount, fm.Chip.RomSize);
}

TEST(ProgrammingDataSize, AChipWithoutAMemoryGetsACountOfZero) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  SelectTestChip(fm, Chip16F84A());
  fm.ResetCodeMemory(true, true);
  fm.Image.EepromData[10] = 0x12;
  fm.SetProgrammingDataSize();
  EXPECT_EQ(fm.EepromCount, 12);
  SelectTestChip(fm, Chip12C508A());  // no EEPROM: never the count of the chip before
  fm.ResetCodeMemory(true, true);
  fm.SetProgrammingDataSize();
  EXPECT_EQ(fm.EepromCount, 0);
}

}  // namespace
