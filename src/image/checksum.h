// The figures that identify an image: the 16-bit checksum device programmers print, and a
// SHA-256 of the image as the program writes it to the chip. Pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "chipdb/chipinfo.h"

// SHA-256 of bytes, as 64 lower-case hexadecimal digits. The processor's SHA instructions do
// the work where it has them, unless `portable` asks for the plain code.
std::string Sha256Hex(std::string_view bytes, bool portable = false);

// What the chip is programmed with: the ROM words (RomSize of them; a word the image does not
// hold is the blank word, as it is sent), the EEPROM bytes (EepromSize; 0xFF where missing),
// the ID digits as sent (0-15 each; 4 or 8, short texts padded with F) and the fuse words.
// A view of the image: the memories stay where the image keeps them.
struct ImageContent {
  std::span<const int> rom;
  std::span<const int> eeprom;
  std::string id;
  std::array<int, 8> fuses{};  // words 1..7 at [1..7]
};

// On a chip with a calibration word that word counts as erased, and on a bandgap chip so do
// the bandgap bits of fuse word 1: they are the chip's own, not the firmware's.
struct ImageFigures {
  uint16_t checksum = 0;  // the program words (masked to the word width) plus the fuse words
  std::string sha256;     // ROM words, EEPROM bytes, ID digits, fuse words: words little-endian
};

// The bytes last hashed and their digest: an image that has not changed since is not hashed
// again.
struct FiguresMemo {
  std::string bytes;
  std::string sha256;
};

ImageFigures FiguresOf(const ImageContent& image, const ChipInfo& chip, FiguresMemo* memo = nullptr);
// "checksum 1A2B  sha256 3f...": one line for people.
std::string DescribeFigures(const ImageFigures& figures);
