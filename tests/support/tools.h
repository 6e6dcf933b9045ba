// The general PIC tools the tests use on real files: gpasm (gputils) to assemble HEX
// fixtures, srec_cat and srec_cmp (srecord) to compare HEX files by their data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The full path of a program on PATH, or "".
std::string FindTool(const std::string& name);
// Runs a program from PATH with these arguments (no shell); its exit status, or -1 when it
// could not be started. Its output and error output go into *output.
int RunTool(const std::vector<std::string>& argv, std::string* output = nullptr);

// Assembles tests/fixtures/<name>.asm with gpasm into `hexFile` (INHX8M or INHX32). false
// with the reason (including a missing gpasm) in *error.
bool AssembleFixture(const std::string& name, bool inhx8m, const std::string& hexFile, std::string* error);

// A memory range [start, end) of a chip in HEX byte addresses, and what an erased range holds
// there (a pattern of bytes repeated from start).
struct MemoryRange {
  uint32_t start;
  uint32_t end;
  std::vector<int> blank;
};

// Compares two HEX files by their data over the ranges, each hole filled with the range's
// blank bytes first; data outside the ranges does not count. false with srecord's report.
bool SameData(const std::string& fileA, const std::string& fileB, const std::vector<MemoryRange>& ranges,
              std::string* report);
