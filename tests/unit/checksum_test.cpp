// The image's figures: SHA-256 against the standard's vectors, and the checksum and digest of
// a small image worked out by hand.
#include <gtest/gtest.h>

#include "image/checksum.h"

namespace {

TEST(Sha256, TheStandardsVectors) {
  struct Case {
    std::string in;
    const char* out;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.in), c.out) << c.in.size();
}

TEST(ImageFigures, TheChecksumAndTheDigestOfASmallImage) {
  ChipInfo chip;
  chip.RomSize = 4;
  chip.EepromSize = 2;
  chip.BlankWord = 0x3FFF;
  chip.FuseCount = 1;
  ImageContent image;
  image.rom = {0x2801, 0x7FFF, 0x0005};  // a word wider than 14 bits counts as its low 14; word 3 is blank
  image.eeprom = {0x12};
  image.id = "12";
  image.fuses[1] = 0x3FF1;
  const ImageFigures f = FiguresOf(image, chip);
  EXPECT_EQ(f.checksum, static_cast<uint16_t>((0x2801 + 0x3FFF + 0x0005 + 0x3FFF + 0x3FF1) & 0xFFFF));
  const std::string bytes = std::string("\x01\x28\xFF\x3F\x05\x00\xFF\x3F", 8) + "\x12\xFF" + std::string("\x01\x02\x0F\x0F", 4) +
                            "\xF1\x3F";
  EXPECT_EQ(f.sha256, Sha256Hex(bytes));
  EXPECT_EQ(DescribeFigures(f).substr(0, 15), "checksum E7F5  ");
}

}  // namespace
