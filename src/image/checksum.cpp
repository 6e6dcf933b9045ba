#include "image/checksum.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#ifdef __x86_64__
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

// FIPS 180-4, over whole 64-byte blocks; the x86 SHA extensions do the rounds where the
// processor has them.
constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
alignas(16) constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void CompressPortable(uint32_t h[8], const unsigned char* data, size_t blocks) {
  for (; blocks > 0; --blocks, data += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = uint32_t(data[4 * i]) << 24 | uint32_t(data[4 * i + 1]) << 16 | uint32_t(data[4 * i + 2]) << 8 |
             uint32_t(data[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 = hh + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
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
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVANTA_SHA_NI 1
// The rounds on the SHA extensions (SHA256RNDS2, SHA256MSG1/2): four rounds a step, the
// state kept as the instructions want it (ABEF and CDGH).
__attribute__((target("sha,sse4.1"))) void CompressShaNi(uint32_t h[8], const unsigned char* data, size_t blocks) {
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[0]));     // DCBA
  __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[4]));  // HGFE
  tmp = _mm_shuffle_epi32(tmp, 0xB1);                                           // CDAB
  state1 = _mm_shuffle_epi32(state1, 0x1B);                                     // EFGH
  __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);                             // ABEF
  state1 = _mm_blend_epi16(state1, tmp, 0xF0);                                  // CDGH
  const __m128i* k = reinterpret_cast<const __m128i*>(kRound);
  for (; blocks > 0; --blocks, data += 64) {
    const __m128i abef = state0, cdgh = state1;
    __m128i m[4];
    for (int i = 0; i < 4; ++i)
      m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
    for (int i = 0; i < 16; ++i) {
      __m128i& cur = m[i & 3];
      if (i >= 4) {
        // cur = w[i*4..i*4+3] from the four words before: MSG1 on the oldest, the add of the
        // words seven back, MSG2 with the newest.
        cur = _mm_sha256msg1_epu32(cur, m[(i + 1) & 3]);
        cur = _mm_add_epi32(cur, _mm_alignr_epi8(m[(i + 3) & 3], m[(i + 2) & 3], 4));
        cur = _mm_sha256msg2_epu32(cur, m[(i + 3) & 3]);
      }
      __m128i msg = _mm_add_epi32(cur, _mm_load_si128(k + i));
      state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
      msg = _mm_shuffle_epi32(msg, 0x0E);
      state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
    }
    state0 = _mm_add_epi32(state0, abef);
    state1 = _mm_add_epi32(state1, cdgh);
  }
  tmp = _mm_shuffle_epi32(state0, 0x1B);     // FEBA
  state1 = _mm_shuffle_epi32(state1, 0xB1);  // DCHG
  state0 = _mm_blend_epi16(tmp, state1, 0xF0);  // DCBA
  state1 = _mm_alignr_epi8(state1, tmp, 8);     // HGFE
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[0]), state0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[4]), state1);
}
#endif

using CompressFn = void (*)(uint32_t*, const unsigned char*, size_t);

#ifdef KORVANTA_SHA_NI
// CPUID: the SHA extensions (leaf 7, EBX bit 29), SSSE3 and SSE4.1 (leaf 1, ECX bits 9 and 19).
bool HasShaNi() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & (1u << 9)) || !(c & (1u << 19))) return false;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 29));
}
#endif

CompressFn ChooseCompress(bool portable) {
#ifdef KORVANTA_SHA_NI
  if (!portable && HasShaNi()) return CompressShaNi;
#endif
  (void)portable;
  return CompressPortable;
}

std::string Digest(const unsigned char* data, size_t size, CompressFn compress) {
  uint32_t h[8];
  std::memcpy(h, kInitial, sizeof h);
  const size_t whole = size / 64;
  compress(h, data, whole);
  // The last bytes, the 0x80, the zeros and the length in bits: one block or two.
  unsigned char tail[128] = {};
  const size_t rest = size - whole * 64;
  std::memcpy(tail, data + whole * 64, rest);
  tail[rest] = 0x80;
  const size_t tailBlocks = rest < 56 ? 1 : 2;
  const uint64_t bits = static_cast<uint64_t>(size) * 8;
  for (int i = 0; i < 8; ++i) tail[tailBlocks * 64 - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
  compress(h, tail, tailBlocks);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(64, '0');
  for (int i = 0; i < 8; ++i)
    for (int d = 0; d < 8; ++d) hex[static_cast<size_t>(8 * i + d)] = kDigits[(h[i] >> (28 - 4 * d)) & 15];
  return hex;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 15;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes, bool portable) {
  static const CompressFn fast = ChooseCompress(false);
  return Digest(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                portable ? CompressPortable : fast);
}

ImageFigures FiguresOf(const ImageContent& image, const ChipInfo& chip, FiguresMemo* memo) {
  ImageFigures figures;
  const int mask = chip.BlankWord;
  const size_t romWords = chip.RomSize > 0 ? static_cast<size_t>(chip.RomSize) : 0;
  const size_t eepromBytes = chip.EepromSize > 0 ? static_cast<size_t>(chip.EepromSize) : 0;
  const size_t digits = static_cast<size_t>(chip.Family().idDigits);
  const size_t fuseWords = static_cast<size_t>(std::clamp(chip.FuseCount, 0, 7));
  std::string bytes(2 * romWords + eepromBytes + digits + 2 * fuseWords, '\0');
  char* out = bytes.data();
  uint32_t sum = 0;
  auto word = [&](int w) {
    *out++ = static_cast<char>(w & 0xFF);
    *out++ = static_cast<char>((w >> 8) & 0xFF);
  };
  // A word the image does not hold is the blank word, as it is sent. The calibration word and
  // the bandgap bits are the chip's, not the firmware's: they count as erased, so that the file,
  // the chip programmed from it and a read of that chip agree.
  const size_t held = std::min(romWords, image.rom.size());
  const size_t calibration = chip.CalWord ? romWords - 1 : romWords;  // the last word, if any
  for (size_t a = 0; a < romWords; ++a) {
    const int w = (a < held && a != calibration ? image.rom[a] : chip.BlankWord) & mask;
    sum += static_cast<uint32_t>(w);
    word(w);
  }
  for (size_t a = 0; a < eepromBytes; ++a) *out++ = static_cast<char>(a < image.eeprom.size() ? image.eeprom[a] & 0xFF : 0xFF);
  for (size_t i = 0; i < digits; ++i) *out++ = static_cast<char>(i < image.id.size() ? DigitValue(image.id[i]) : 15);
  for (size_t n = 1; n <= fuseWords; ++n) {
    int w = image.fuses[n] & 0xFFFF;
    if (n == 1 && chip.BandGapChip) w = (w & ~0x3000) | (chip.FuseBlank[1] & 0x3000);
    sum += static_cast<uint32_t>(w & mask);
    word(w);
  }
  figures.checksum = static_cast<uint16_t>(sum & 0xFFFF);
  if (memo && !memo->sha256.empty() && memo->bytes == bytes) {
    figures.sha256 = memo->sha256;
    return figures;
  }
  figures.sha256 = Sha256Hex(bytes);
  if (memo) {
    memo->bytes = std::move(bytes);
    memo->sha256 = figures.sha256;
  }
  return figures;
}

std::string DescribeFigures(const ImageFigures& figures) {
  char sum[8];
  std::snprintf(sum, sizeof sum, "%04X", figures.checksum);
  return std::string("checksum ") + sum + "  sha256 " + figures.sha256;
}
