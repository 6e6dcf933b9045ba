#include "image/checksum.h"

#include <cstdio>

namespace {

// FIPS 180-4.
class Sha256 {
public:
  void Add(const std::string& bytes) {
    for (unsigned char c : bytes) {
      block[used++] = c;
      ++length;
      if (used == 64) Compress();
    }
  }
  std::string Finish() {
    const uint64_t bits = length * 8;
    Add(std::string(1, '\x80'));
    while (used != 56) Add(std::string(1, '\0'));
    for (int i = 7; i >= 0; --i) block[used++] = static_cast<unsigned char>(bits >> (8 * i));
    Compress();
    std::string hex;
    char digits[9];
    for (uint32_t v : h) {
      std::snprintf(digits, sizeof digits, "%08x", v);
      hex += digits;
    }
    return hex;
  }

private:
  static uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
  void Compress() {
    static constexpr uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
             uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 = hh + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      hh = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += hh;
    used = 0;
  }

  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  unsigned char block[64] = {};
  size_t used = 0;
  uint64_t length = 0;
};

int ValueAt(const std::vector<int>& data, int index, int blank) {
  return index >= 0 && index < static_cast<int>(data.size()) ? data[static_cast<size_t>(index)] : blank;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 15;
}

}  // namespace

std::string Sha256Hex(const std::string& bytes) {
  Sha256 sha;
  sha.Add(bytes);
  return sha.Finish();
}

ImageFigures FiguresOf(const ImageContent& image, const ChipInfo& chip) {
  ImageFigures figures;
  const int mask = chip.BlankWord;
  uint32_t sum = 0;
  std::string bytes;
  auto word = [&](int w) {
    bytes += static_cast<char>(w & 0xFF);
    bytes += static_cast<char>((w >> 8) & 0xFF);
  };
  // The calibration word and the bandgap bits are the chip's, not the firmware's: they count as
  // erased, so that the file, the chip programmed from it and a read of that chip agree.
  for (int a = 0; a < chip.RomSize; ++a) {
    const bool calibration = chip.CalWord && a == chip.RomSize - 1;
    const int w = (calibration ? chip.BlankWord : ValueAt(image.rom, a, chip.BlankWord)) & mask;
    sum += static_cast<uint32_t>(w);
    word(w);
  }
  for (int a = 0; a < chip.EepromSize; ++a) bytes += static_cast<char>(ValueAt(image.eeprom, a, 0xFF) & 0xFF);
  const size_t digits = static_cast<size_t>(chip.Family().idDigits);
  for (size_t i = 0; i < digits; ++i) bytes += static_cast<char>(i < image.id.size() ? DigitValue(image.id[i]) : 15);
  for (int n = 1; n <= chip.FuseCount && n <= 7; ++n) {
    int w = image.fuses[static_cast<size_t>(n)] & 0xFFFF;
    if (n == 1 && chip.BandGapChip) w = (w & ~0x3000) | (chip.FuseBlank[1] & 0x3000);
    sum += static_cast<uint32_t>(w & mask);
    word(w);
  }
  figures.checksum = static_cast<uint16_t>(sum & 0xFFFF);
  figures.sha256 = Sha256Hex(bytes);
  return figures;
}

std::string DescribeFigures(const ImageFigures& figures) {
  char sum[8];
  std::snprintf(sum, sizeof sum, "%04X", figures.checksum);
  return std::string("checksum ") + sum + "  sha256 " + figures.sha256;
}
