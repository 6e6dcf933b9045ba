// The simulated board's options, its reading of the chip file, and the state file.
#include <gtest/gtest.h>

#include "simrig.h"
#include "tempdir.h"

namespace {

TEST(SimOptions, ParsesEveryKindOfItem) {
  SimOptions o;
  std::string error;
  ASSERT_TRUE(ParseSimOptions("sim:model=2,polarity=negative,chip=16F628A,chipfile=/x/c.cid,timing=real,"
                              "state=/tmp/s,protocol=P017,swap=2500,socket=empty,rom=0800,fuses=3FFF3FFC,"
                              "fault=rom-fail:0x10,fault=wrong-letter:ReadConfig:Z,fault=slow:1600",
                              o, error))
      << error;
  EXPECT_EQ(o.model, 2);
  EXPECT_FALSE(o.positiveReset);
  EXPECT_EQ(o.chip, "16F628A");
  EXPECT_EQ(o.chipFile, "/x/c.cid");
  EXPECT_TRUE(o.realTiming);
  EXPECT_EQ(o.stateFile, "/tmp/s");
  EXPECT_EQ(o.protocol, "P017");
  EXPECT_EQ(o.swapMs, 2500);
  EXPECT_TRUE(o.emptySocket);
  // Sizes and fuse words are hexadecimal without a prefix, and fuses take four digits a word, so
  // 3FFF3FFC gives two words. The swap time is decimal.
  EXPECT_EQ(o.romSize, 0x800u);
  EXPECT_EQ(o.fuseBlank, (std::vector<uint16_t>{0x3FFF, 0x3FFC}));
  ASSERT_EQ(o.faults.size(), 3u);
  EXPECT_EQ(o.faults[0].value, 0x10u);
  EXPECT_EQ(o.faults[1].command, scReadConfig);
  // The replacement letter is kept as its character code in the same value field that holds
  // numbers for other faults.
  EXPECT_EQ(o.faults[1].value, static_cast<unsigned>('Z'));
  EXPECT_EQ(o.faults[2].value, 1600u);

  SimOptions plain;
  EXPECT_TRUE(ParseSimOptions("sim", plain, error));
  EXPECT_EQ(plain.model, 1);
  EXPECT_EQ(plain.protocol, "P018");
  EXPECT_TRUE(ParseSimOptions("model=3,fault=silent-at:11", plain, error));
  // A fault can give its command by number as well as by name: 11 selects scReadRom, just as
  // ReadConfig selected scReadConfig above.
  EXPECT_EQ(plain.faults[0].command, scReadRom);
}

// The list mixes unknown keys, missing values, values out of range and malformed faults. The
// message must repeat the item as typed, so that a user with a long option string can find the
// wrong part.
TEST(SimOptions, RefusesBadItemsWithTheirName) {
  const char* bad[] = {"model=6", "colour=red", "model", "polarity=up", "rom=8100", "fuses=3FF", "timing=fast",
                       "protocol=P18", "swap=0", "fault=explode", "fault=rom-fail", "fault=silent-at:Dance",
                       "fault=cal-fail:3", "fault=wrong-letter:Echo:XY", "fault=query-model:Q", "core=BIT15_A"};
  for (const char* item : bad) {
    SimOptions o;
    std::string error;
    EXPECT_FALSE(ParseSimOptions(std::string("sim:") + item, o, error)) << item;
    EXPECT_NE(error.find(item), std::string::npos) << item << ": " << error;
  }
}

TEST(SimChipFile, ReadsTheEntryItNeeds) {
  TempDir dir;
  dir.Write("chips.cid", kSimTestChipFile);
  SimChipKind kind;
  std::string error;
  // The entry's header line is "chipname = 12c508a": normalised as the program does.
  ASSERT_TRUE(ReadChipFileEntry(dir.File("chips.cid"), "PIC12C508A", kind, error)) << error;
  // The PIC prefix is dropped and case is ignored, so "PIC12C508A" finds "12c508a" and the name is
  // stored in upper case.
  EXPECT_EQ(kind.name, "12C508A");
  EXPECT_EQ(kind.Bits(), 12);
  EXPECT_EQ(kind.romSize, 0x200u);
  EXPECT_EQ(kind.eepromSize, 0u);
  EXPECT_FALSE(kind.flash);
  EXPECT_TRUE(kind.calWord);
  EXPECT_EQ(kind.chipId, 0xFFFFu);

  // kind still holds the 12C508A, so these checks also show that a second read replaces the
  // earlier values.
  ASSERT_TRUE(ReadChipFileEntry(dir.File("chips.cid"), "18f452", kind, error)) << error;
  EXPECT_EQ(kind.coreType, 1);
  EXPECT_EQ(kind.eepromSize, 0x100u);
  EXPECT_EQ(kind.fuseBlank, (std::vector<uint16_t>{0x2700, 0x0F0F, 0x0100, 0x0085, 0xC00F, 0xE00F, 0x400F}));
  EXPECT_EQ(kind.chipId, 0x0420u);

  // An absent chip, an unreadable file and an incomplete entry each fail with their own message;
  // the last names the line that is lacking.
  EXPECT_FALSE(ReadChipFileEntry(dir.File("chips.cid"), "16F999", kind, error));
  EXPECT_NE(error.find("no chip 16F999"), std::string::npos) << error;
  EXPECT_FALSE(ReadChipFileEntry(dir.File("missing.cid"), "16F84A", kind, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  dir.Write("short.cid", "CHIPNAME=16F84A\nINCLUDE=Y\nCORETYPE=BIT14_A\n");
  EXPECT_FALSE(ReadChipFileEntry(dir.File("short.cid"), "16F84A", kind, error));
  EXPECT_NE(error.find("no FLASHCHIP= line"), std::string::npos) << error;
}

TEST(SimChipFile, NamedChipWithDescriptionOnTopAndDescribedChips) {
  TempDir dir;
  dir.Write("chips.cid", kSimTestChipFile);
  SimOptions o;
  std::string error;
  ASSERT_TRUE(ParseSimOptions("chip=16F84A,rom=0800,rev=3,chipfile=" + dir.File("chips.cid"), o, error));
  SimChipKind kind;
  ASSERT_TRUE(BuildChipKind(o, "", kind, error)) << error;
  EXPECT_EQ(kind.romSize, 0x800u);
  EXPECT_EQ(kind.chipId, 0x0560u);
  // The revision goes into the low bits of the ID: 0x0560 with rev=3 reads as 0x0563.
  EXPECT_EQ(SimChip(kind).ChipIdWord(), 0x0563);

  SimOptions described;
  // No chip is named here, so no chip file is needed. The core width supplies what the options
  // leave out: 0x4000 words of ROM and seven fuse words.
  ASSERT_TRUE(ParseSimOptions("core=16,eeprom=0100", described, error));
  ASSERT_TRUE(BuildChipKind(described, "", kind, error)) << error;
  EXPECT_EQ(kind.Bits(), 16);
  EXPECT_EQ(kind.romSize, 0x4000u);
  EXPECT_EQ(kind.FuseCount(), 7);
  EXPECT_EQ(SimChip(kind).ChipIdWord(), 0xFFFF);

  // The default chip file lies beside the executable.
  SimOptions named;
  ASSERT_TRUE(ParseSimOptions("chip=12F675", named, error));
  // The second argument is the executable's folder. This one holds no chipinfo.cid, so the named
  // chip cannot be built until the right folder is passed and the file exists.
  ASSERT_TRUE(BuildChipKind(named, dir.Path() + "x/", kind, error) == false);
  dir.Write("chipinfo.cid", kSimTestChipFile);
  ASSERT_TRUE(BuildChipKind(named, dir.Path(), kind, error)) << error;
  EXPECT_TRUE(kind.bandgap);
}

TEST(SimStateFile, KeepsTheChipAcrossRuns) {
  TempDir dir;
  const std::string options = "model=3,state=" + dir.File("chip.state");
  {
    // The inner scope ends the first run before the second board reads the state file.
    BoardRig rig(options);
    ASSERT_TRUE(rig.Start(VariablesBlock(0x400, 0x40, 5, 0)));
    // Command 0x07 takes the word count high byte first, here 16. The board answers Y when ready
    // for data and P once the 32-byte block is programmed.
    EXPECT_EXCHANGE(rig, Bytes({0x07, 0x00, 0x10}), "Y");
    std::string block;
    for (int i = 0; i < 16; ++i) block += WordHighFirst(0x2000 + i);
    EXPECT_EXCHANGE(rig, block, "P");
    EXPECT_EXCHANGE(rig, Bytes({0x06, 0x08, 0x00, 0x02}), "VY");
    EXPECT_EXCHANGE(rig, Bytes({0x5A, 0xA5}), "P");
    // After the voltage cycle and command 0x09 come 24 bytes: two '0' characters, eight ID digits
    // with 15 for the unused ones, and seven fuse words low byte first. The twelve FF bytes fill
    // fuse words 2 to 7.
    EXPECT_EXCHANGE(rig, Bytes({0x06, 0x09, 0x30, 0x30, 0xA, 0xB, 0xC, 0xD, 15, 15, 15, 15}) + WordLowFirst(0x3FF5) +
                             std::string(12, '\xFF'),
                    "VY");
    EXPECT_EXCHANGE(rig, Bytes({0x05, 0x01}), "vQ");
  }
  // Another run finds the chip as it was left, also without naming it.
  BoardRig again("model=3,state=" + dir.File("chip.state"));
  SimChip& chip = again.Chip();
  EXPECT_EQ(chip.Kind().name, "16F84A");
  EXPECT_EQ(chip.Rom(15), 0x200F);
  // Only words 0 to 15 were sent, so word 16 must still be blank.
  EXPECT_EQ(chip.Rom(16), 0x3FFF);
  EXPECT_EQ(chip.Eeprom(1), 0xA5);
  EXPECT_EQ(chip.Id(3), 0xD);
  EXPECT_EQ(chip.Fuse(0), 0x3FF5);

  // An empty socket is kept too.
  again.board->RemoveChip(again.now);
  // The earlier board still exists here, so the removal must already be in the file when
  // RemoveChip returns, not only once the board is destroyed.
  BoardRig empty("model=3,state=" + dir.File("chip.state"));
  EXPECT_EQ(empty.board->Chip(), nullptr);
}

TEST(SimStateFile, DamagedOrForeignStateIsRefusedAndKept) {
  TempDir dir;
  auto create = [&](const std::string& options, std::string& error) {
    SimOptions o;
    EXPECT_TRUE(ParseSimOptions(options, o, error)) << error;
    return SimBoard::Create(o, "", error);
  };
  std::string error;
  dir.Write("chip.state", "KORVANTA-SIM-CHIP 1\nNAME=16F84A\nROMSIZE=zz\n");
  EXPECT_EQ(create("state=" + dir.File("chip.state"), error), nullptr);
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  // A refused file must stay byte for byte as it was, since overwriting it would destroy what
  // could still be repaired by hand.
  EXPECT_EQ(dir.Read("chip.state"), "KORVANTA-SIM-CHIP 1\nNAME=16F84A\nROMSIZE=zz\n");

  dir.Write("chip.state", SimChip(SimChipKind{}).Save());
  // A default SimChipKind is a 16F84A, a 14-bit chip, so asking for a 12-bit core contradicts the
  // saved state and no board is created.
  EXPECT_EQ(create("core=12,state=" + dir.File("chip.state"), error), nullptr);
  EXPECT_NE(error.find("holds a 16F84A"), std::string::npos) << error;

  // An empty file (made beforehand by mktemp, say) is no state yet.
  dir.Write("new.state", "");
  auto board = create("state=" + dir.File("new.state"), error);
  ASSERT_NE(board, nullptr) << error;
  EXPECT_TRUE(board->Chip()->RomBlank());
}

}  // namespace
