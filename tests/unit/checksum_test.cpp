// The image's figures: SHA-256 against the standard's vectors, and the checksum and digest of
// a small image worked out by hand.
#include <gtest/gtest.h>

#include "image/checksum.h"

#include <map>
#include <vector>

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
  for (const Case& c : cases) {
    EXPECT_EQ(Sha256Hex(c.in), c.out) << c.in.size();
    EXPECT_EQ(Sha256Hex(c.in, true), c.out) << c.in.size();  // the plain code, whatever the processor
  }
}

// Lengths around the block's edges (the padding takes one block or two) and a few blocks at
// once, bytes 3, 10, 17, ...: the processor's instructions and the plain code give sha256sum's
// digests, and agree at every length up to 200.
TEST(Sha256, LengthsAroundTheBlocksEdges) {
  const std::map<size_t, std::string> digests = {
      {55, "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
      {56, "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
      {63, "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
      {64, "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
      {65, "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e"},
      {119, "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
      {120, "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5"},
      {128, "d2742f1f4ac6bb7ca2b239ee18402ba8b3f9f8e652d2a72973c2b9ba11c08cf6"},
      {200, "2c7e18c942ef065b526a2d4e5546283749cd3ddfb51d8fc71f42717363685f46"},
  };
  std::string bytes;
  for (size_t n = 0; n <= 200; ++n) {
    const std::string digest = Sha256Hex(bytes);
    EXPECT_EQ(digest, Sha256Hex(bytes, true)) << n;
    if (digests.count(n)) {
      EXPECT_EQ(digest, digests.at(n)) << n;
    }
    bytes += static_cast<char>(n * 7 + 3);
  }
}

// A memo keeps the digest of the bytes it last saw: the same image again gives the same
// figures, a changed one its own.
TEST(ImageFigures, AMemoGivesTheSameFigures) {
  ChipInfo chip;
  chip.RomSize = 64;
  chip.BlankWord = 0x3FFF;
  chip.FuseCount = 1;
  std::vector<int> rom(64, 0x3FFF);
  ImageContent image;
  image.rom = rom;
  image.fuses[1] = 0x3FF1;
  FiguresMemo memo;
  const ImageFigures first = FiguresOf(image, chip, &memo);
  EXPECT_EQ(memo.sha256, first.sha256);
  EXPECT_EQ(FiguresOf(image, chip, &memo).sha256, first.sha256);
  rom[5] = 0x0123;
  const ImageFigures changed = FiguresOf(image, chip, &memo);
  EXPECT_EQ(changed.sha256, FiguresOf(image, chip).sha256);
  EXPECT_NE(changed.sha256, first.sha256);
  EXPECT_EQ(changed.checksum, static_cast<uint16_t>(first.checksum - 0x3FFF + 0x0123));
}

TEST(ImageFigures, TheChecksumAndTheDigestOfASmallImage) {
  ChipInfo chip;
  chip.RomSize = 4;
  chip.EepromSize = 2;
  chip.BlankWord = 0x3FFF;
  chip.FuseCount = 1;
  const std::vector<int> rom = {0x2801, 0x7FFF, 0x0005};  // a word wider than 14 bits counts as its low 14; word 3 is blank
  const std::vector<int> eeprom = {0x12};
  ImageContent image;
  image.rom = rom;
  image.eeprom = eeprom;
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
