// Where HEX files that are merged into one image disagree: every address range that two of
// the files both define with different data. Addresses are the files' own (the last extended
// linear or segment address plus the record's address), as the outside-data message gives
// them. Pure functions over the files' lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HexFileLines {
  std::string name;
  std::vector<std::string> lines;
};

struct MergeOverlap {
  std::string first, second;  // the files, in the order they are merged
  int64_t start = 0, end = 0; // the byte addresses, both included
};

// Every range where two files both give a byte and the bytes differ; ranges of one pair of
// files are joined where their addresses follow each other. Sorted by the pair, then address.
std::vector<MergeOverlap> FindMergeOverlaps(const std::vector<HexFileLines>& files);

// "0x0000-0x0007: boot.hex and app.hex" (the files by their names without the folder).
std::string DescribeOverlap(const MergeOverlap& overlap);
// The lines of a report, at most `limit` ranges and a line with how many more.
std::string DescribeOverlaps(const std::vector<MergeOverlap>& overlaps, size_t limit, const std::string& eol);
