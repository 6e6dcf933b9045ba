/*
 * Compares HEX files pairwise and reports the address ranges where two of them give different
 * bytes. FileBytes first turns each file into a list sorted by address with one entry per address;
 * FindMergeOverlaps then walks the lists of each pair side by side, which works only because of
 * that order. The describe functions turn the resulting ranges into text. Nothing is kept between
 * calls, and records that cannot be read are skipped without an error.
 */
#include "image/overlap.h"

#include <algorithm>
#include <utility>

#include "image/hex.h"

namespace {

using ByteAt = std::pair<int64_t, uint8_t>;

int Digits(std::string_view line, size_t at, size_t count) {
  return at + count <= line.size() ? VerifyHEX(line.substr(at, count)) : -1;
}

// The bytes of a file's data records up to its end record, sorted by address; where a file
// gives an address twice, its later record counts, as the reader takes it.
std::vector<ByteAt> FileBytes(const std::vector<std::string>& lines) {
  std::vector<ByteAt> bytes;
  int64_t base = 0;
  for (const std::string& line : lines) {
    // The shortest record, one without data, has 1 + 2 + 4 + 2 + 2 = 11 characters. The checksum
    // is counted in the length but not compared.
    if (line.size() < 11 || line[0] != ':') continue;
    const int count = Digits(line, 1, 2), address = Digits(line, 3, 4), type = Digits(line, 7, 2);
    if (count < 0 || address < 0 || type < 0 || line.size() < 11 + 2 * static_cast<size_t>(count)) continue;
    if (type == 1) break;
    // The base holds for all later data records: 0020 in a type 4 record gives 0x200000, 1000 in a
    // type 2 record gives 0x10000.
    if (type == 4 && count == 2) base = static_cast<int64_t>(Digits(line, 9, 4)) << 16;
    if (type == 2 && count == 2) base = static_cast<int64_t>(Digits(line, 9, 4)) << 4;
    if (type != 0) continue;
    for (int j = 0; j < count; ++j) {
      const int value = Digits(line, 9 + 2 * static_cast<size_t>(j), 2);
      if (value >= 0) bytes.emplace_back(base + address + j, static_cast<uint8_t>(value));
    }
  }
  // Stable: of two bytes at one address the later one is kept.
  std::stable_sort(bytes.begin(), bytes.end(), [](const ByteAt& a, const ByteAt& b) { return a.first < b.first; });
  std::vector<ByteAt> unique;
  for (const ByteAt& b : bytes) {
    if (!unique.empty() && unique.back().first == b.first)
      unique.back() = b;
    else
      unique.push_back(b);
  }
  return unique;
}

}  // namespace

std::vector<MergeOverlap> FindMergeOverlaps(const std::vector<HexFileLines>& files) {
  std::vector<std::vector<ByteAt>> bytes;
  bytes.reserve(files.size());
  for (const HexFileLines& f : files) bytes.push_back(FileBytes(f.lines));
  std::vector<MergeOverlap> overlaps;
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t k = i + 1; k < files.size(); ++k) {
      const std::vector<ByteAt>& a = bytes[i];
      const std::vector<ByteAt>& b = bytes[k];
      size_t p = 0, q = 0;
      // The side with the smaller address moves on, since the other file has no byte there; only
      // equal addresses are compared.
      while (p < a.size() && q < b.size()) {
        if (a[p].first < b[q].first) {
          ++p;
        } else if (b[q].first < a[p].first) {
          ++q;
        } else {
          if (a[p].second != b[q].second) {
            const int64_t at = a[p].first;
            // Differences at 0x10, 0x11 and 0x13 give the ranges 0x10-0x11 and 0x13-0x13. The
            // names are compared so that a range of the previous pair is not extended by this one.
            if (!overlaps.empty() && overlaps.back().first == files[i].name && overlaps.back().second == files[k].name &&
                overlaps.back().end + 1 == at)
              overlaps.back().end = at;
            else
              overlaps.push_back({files[i].name, files[k].name, at, at});
          }
          ++p;
          ++q;
        }
      }
    }
  }
  return overlaps;
}

std::string DescribeOverlap(const MergeOverlap& overlap) {
  std::string range = HexAddressText(overlap.start);
  if (overlap.end != overlap.start) range += "-" + HexAddressText(overlap.end);
  return range + ": " + ExtractFileName(overlap.first) + " and " + ExtractFileName(overlap.second);
}

std::string DescribeOverlaps(const std::vector<MergeOverlap>& overlaps, size_t limit, const std::string& eol) {
  std::string text;
  for (size_t i = 0; i < overlaps.size() && i < limit; ++i) text += DescribeOverlap(overlaps[i]) + eol;
  if (overlaps.size() > limit) text += "and " + std::to_string(overlaps.size() - limit) + " more ranges" + eol;
  return text;
}
