// Serial numbers: where a number goes and how it is written into the image, the shared file
// that hands out the numbers, and the report of files that disagree where they are merged.
#include <gtest/gtest.h>

#include "chips.h"
#include "cli/serialpool.h"
#include "image/overlap.h"
#include "image/serialnumber.h"
#include "tempdir.h"

namespace {

TEST(SerialPlace, ParsesEachFormAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    SerialPlace::Kind kind;
    int64_t address;
    int bytes;
    bool bigEndian;
  };
  for (const Case& c : {
           Case{"id", true, SerialPlace::Id, 0, 2, true},
           Case{"eeprom:0:2:be", true, SerialPlace::Eeprom, 0, 2, true},
           Case{"eeprom:0x10", true, SerialPlace::Eeprom, 16, 2, true},
           Case{"eeprom:16:4:le", true, SerialPlace::Eeprom, 16, 4, false},
           Case{"eeprom:8:le", true, SerialPlace::Eeprom, 8, 2, false},
           Case{"rom:0x3F0:3", true, SerialPlace::Rom, 0x3F0, 3, true},
           Case{"id:3", false, SerialPlace::Id, 0, 0, false}, Case{"flash:0", false, SerialPlace::Id, 0, 0, false}, Case{"eeprom", false, SerialPlace::Id, 0, 0, false}, Case{"eeprom:x", false, SerialPlace::Id, 0, 0, false},
           Case{"eeprom:0:5", false, SerialPlace::Id, 0, 0, false}, Case{"eeprom:0:0", false, SerialPlace::Id, 0, 0, false}, Case{"rom:0:2:mid", false, SerialPlace::Id, 0, 0, false},
           Case{"rom:0:2:be:1", false, SerialPlace::Id, 0, 0, false},
       }) {
    SCOPED_TRACE(c.text);
    SerialPlace place;
    std::string error;
    ASSERT_EQ(ParseSerialPlace(c.text, place, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_EQ(error.rfind(std::string("--serial-at ") + c.text + ": ", 0), 0u) << error;
      continue;
    }
    EXPECT_EQ(place.kind, c.kind);
    EXPECT_EQ(place.address, c.address);
    EXPECT_EQ(place.bytes, c.bytes);
    EXPECT_EQ(place.bigEndian, c.bigEndian);
  }
  SerialSeries series;
  std::string error;
  ASSERT_TRUE(ParseSerialSeries("0x1000:0x10", series, error));
  EXPECT_EQ(series.start, 0x1000u);
  EXPECT_EQ(series.step, 16u);
  EXPECT_TRUE(series.hex);
  EXPECT_EQ(SerialText(0x10AB, true), "0x10AB");
  EXPECT_EQ(SerialText(4096, false), "4096");
  // Every number written reads back, the largest too (20 decimal digits); one more is none.
  for (uint64_t n : {uint64_t{0}, uint64_t{4096}, uint64_t{10000000000000000000u}, UINT64_MAX}) {
    for (bool hex : {false, true}) {
      uint64_t back = 1;
      bool backHex = !hex;
      EXPECT_TRUE(ParseSerialNumber(SerialText(n, hex), back, &backHex) && back == n && backHex == hex) << n << hex;
    }
  }
  uint64_t n = 0;
  EXPECT_FALSE(ParseSerialNumber("18446744073709551616", n));
  EXPECT_FALSE(ParseSerialNumber("99999999999999999999", n));
  for (const char* bad : {"", "x", "12:0", "1:2:3", "0x", "-1"}) EXPECT_FALSE(ParseSerialSeries(bad, series, error)) << bad;
}

// Each core's RETLW, EEPROM byte orders and the ID digits.
TEST(SerialPlace, WritesTheNumberAsEachPlaceHoldsIt) {
  auto place = [](const std::string& text) {
    SerialPlace p;
    std::string error;
    EXPECT_TRUE(ParseSerialPlace(text, p, error)) << error;
    return p;
  };
  struct Case {
    TestChip chip;
    const char* at;
    uint64_t number;
    std::vector<int> rom;     // the words from the place's first word on
    std::vector<int> eeprom;  // the bytes from the place's address on
    const char* id;
  };
  for (const Case& c : {
           Case{Chip16F84A(), "rom:0x10:2", 0x1234, {0x3412, 0x3434}, {}, "FFFF"},
           Case{Chip16F84A(), "rom:0x10:2:le", 0x1234, {0x3434, 0x3412}, {}, "FFFF"},
           Case{Chip12F508(), "rom:0x20:1", 0xAB, {0x08AB}, {}, "FFFF"},
           Case{Chip18F452(), "rom:0x100:2", 0xBEEF, {0x0CBE, 0x0CEF}, {}, "FFFFFFFF"},  // bytes 0x100 = word 0x80
           Case{Chip16F84A(), "eeprom:4:3", 0x010203, {}, {0x01, 0x02, 0x03}, "FFFF"},
           Case{Chip16F84A(), "eeprom:4:3:le", 0x010203, {}, {0x03, 0x02, 0x01}, "FFFF"},
           Case{Chip16F84A(), "id", 0x12A, {}, {}, "012A"},
           Case{Chip18F452(), "id", 0x12A, {}, {}, "0000012A"},
       }) {
    SCOPED_TRACE(std::string(c.chip.Name) + " " + c.at);
    const SerialPlace p = place(c.at);
    const ChipInfo& chip = c.chip.Info;
    EXPECT_EQ(CheckSerialPlace(p, chip), "");
    DeviceImage image;
    image.Reset(chip, true, true);
    std::string id = chip.BlankWord == 0xFFFF ? "FFFFFFFF" : "FFFF";
    EXPECT_TRUE(SerialOverlaps(p, chip, image, id).empty());
    PlaceSerial(p, chip, c.number, image, id);
    const size_t first = static_cast<size_t>(chip.BlankWord == 0xFFFF ? p.address / 2 : p.address);
    for (size_t i = 0; i < c.rom.size(); ++i) EXPECT_EQ(image.RomData[first + i], c.rom[i]) << i;
    for (size_t i = 0; i < c.eeprom.size(); ++i)
      EXPECT_EQ(image.EepromData[static_cast<size_t>(p.address) + i], c.eeprom[i]) << i;
    EXPECT_EQ(id, c.id);
    // Now the place holds data: a second number would overwrite it.
    EXPECT_FALSE(SerialOverlaps(p, chip, image, id).empty());
  }
  EXPECT_EQ(SerialCapacity(place("eeprom:0:2"), Chip16F84A().Info), 0xFFFFu);
  EXPECT_EQ(SerialCapacity(place("id"), Chip16F84A().Info), 0xFFFFu);
  EXPECT_EQ(SerialCapacity(place("id"), Chip18F452().Info), 0xFFFFFFFFu);
}

TEST(SerialPlace, APlaceTheChipDoesNotHaveOrTheImageUsesIsNamed) {
  auto check = [](const TestChip& chip, const std::string& text) {
    SerialPlace p;
    std::string error;
    EXPECT_TRUE(ParseSerialPlace(text, p, error));
    return CheckSerialPlace(p, chip.Info);
  };
  EXPECT_EQ(check(Chip12F508(), "eeprom:0"), "the chip has no EEPROM");
  EXPECT_EQ(check(Chip16F84A(), "eeprom:63:2"), "the EEPROM ends at 0x003F");
  EXPECT_EQ(check(Chip16F84A(), "eeprom:62:2"), "");
  EXPECT_EQ(check(Chip18F452(), "rom:0x101"), "a 16-bit core's program address is even");
  // The last word of a calibrated chip is its OSCAL instruction.
  EXPECT_NE(check(Chip12F508(), "rom:0x1FE:2"), "");
  EXPECT_EQ(check(Chip12F508(), "rom:0x1FD:2"), "");

  const ChipInfo chip = Chip16F84A().Info;
  DeviceImage image;
  image.Reset(chip, true, true);
  image.EepromData[1] = 0x42;
  image.RomData[0x11] = 0x2805;
  SerialPlace p;
  std::string error;
  ASSERT_TRUE(ParseSerialPlace("eeprom:0:2", p, error));
  EXPECT_EQ(SerialOverlaps(p, chip, image, "FFFF"), std::vector<std::string>{"EEPROM 0x0001 = 0x42"});
  ASSERT_TRUE(ParseSerialPlace("rom:0x10:2", p, error));
  EXPECT_EQ(SerialOverlaps(p, chip, image, "FFFF"), std::vector<std::string>{"ROM 0x0011 = 0x2805"});
  ASSERT_TRUE(ParseSerialPlace("id", p, error));
  EXPECT_EQ(SerialOverlaps(p, chip, image, "12AF"), std::vector<std::string>{"ID 12AF"});

  // A PIC18 with more than 64 KB of program memory: the word is named by its whole address.
  ChipInfo big = Chip18F452().Info;
  big.RomSize = 0x10000;  // 128 KB
  DeviceImage bigImage;
  bigImage.Reset(big, true, true);
  bigImage.RomData[0x8008] = 0x0C12;  // byte address 0x10010
  ASSERT_TRUE(ParseSerialPlace("rom:0x10010", p, error));
  EXPECT_EQ(SerialOverlaps(p, big, bigImage, "FFFFFFFF"), std::vector<std::string>{"ROM 0x010010 = 0x0C12"});
}

// The file hands out the lowest free number; only a chip that verified uses one up; a run that
// vanished holding a number makes it skipped, never given out twice.
TEST(SerialPool, NumbersAreTakenUsedAndGivenBack) {
  TempDir dir;
  const std::string file = dir.File("serial.txt");
  SerialSeries series;
  std::string error;
  ASSERT_TRUE(ParseSerialSeries("0x1000", series, error));
  SerialPool a(file, series, true), b(file, series, true);
  uint64_t na = 0, nb = 0;
  ASSERT_TRUE(a.Take(na, error)) << error;
  ASSERT_TRUE(b.Take(nb, error)) << error;
  EXPECT_EQ(na, 0x1000u);
  EXPECT_EQ(nb, 0x1001u);
  const std::string pid = std::to_string(::getpid());
  EXPECT_EQ(dir.Read("serial.txt"), "0x1000\ntaken 0x1000 " + pid + "\ntaken 0x1001 " + pid + "\n");
  ASSERT_TRUE(b.Commit(nb, error));   // the second chip verified first
  ASSERT_TRUE(a.Release(na, error));  // the first failed: its number is free again
  EXPECT_EQ(dir.Read("serial.txt"), "0x1000\nused 0x1001\n");
  ASSERT_TRUE(a.Take(na, error));
  EXPECT_EQ(na, 0x1000u);
  ASSERT_TRUE(a.Commit(na, error));
  EXPECT_EQ(dir.Read("serial.txt"), "0x1002\n");

  // A run that ended without a result (process 999999 does not exist).
  dir.Write("serial.txt", "0x1002\ntaken 0x1002 999999\n");
  std::vector<std::string> notes;
  ASSERT_TRUE(a.Take(na, error, &notes));
  EXPECT_EQ(na, 0x1003u);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("serial 0x1002 was taken by a run that ended without a result"), std::string::npos);
  ASSERT_TRUE(a.Commit(na, error));
  EXPECT_EQ(dir.Read("serial.txt"), "0x1004\n");

  // A file it cannot read as serial numbers is left alone.
  dir.Write("serial.txt", "0x1004\nwhatever\n");
  EXPECT_FALSE(a.Take(na, error));
  EXPECT_NE(error.find("line 2 (whatever) is not a serial number line"), std::string::npos) << error;
  EXPECT_EQ(dir.Read("serial.txt"), "0x1004\nwhatever\n");
  // A new file needs a start.
  SerialPool noStart(dir.File("new.txt"), SerialSeries{}, false);
  EXPECT_FALSE(noStart.Take(na, error));
  EXPECT_NE(error.find("a new serial file starts at --serial START"), std::string::npos);
}

TEST(MergeOverlaps, RangesWhereTwoFilesGiveDifferentData) {
  const std::vector<HexFileLines> files = {
      {"/x/boot.hex", {":020000040000FA", ":0400000001020304F2", ":00000001FF"}},
      // The same bytes at 0-1, others at 2-3 and 0x10000 (an extended address).
      {"/x/app.hex", {":0400000001020506EE", ":020000040001F9", ":010000007788", ":00000001FF"}},
      {"/y/more.hex", {":020000040001F9", ":010000007887", ":00000001FF"}},
  };
  const std::vector<MergeOverlap> overlaps = FindMergeOverlaps(files);
  ASSERT_EQ(overlaps.size(), 2u);
  EXPECT_EQ(DescribeOverlap(overlaps[0]), "0x0002-0x0003: boot.hex and app.hex");
  EXPECT_EQ(DescribeOverlap(overlaps[1]), "0x010000: app.hex and more.hex");
  EXPECT_EQ(DescribeOverlaps(overlaps, 1, "\n"), "0x0002-0x0003: boot.hex and app.hex\nand 1 more ranges\n");
  EXPECT_TRUE(FindMergeOverlaps({files[0], files[0]}).empty());
}

}  // namespace
