// What the fuzz targets share: the chips they read files for, a private folder for the files
// a target writes, and the way an input is cut into pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chips.h"

// The chips of the tests: 12-bit (with and without ID words, with a calibration word),
// 14-bit (one and two fuse words) and 16-bit.
const std::vector<TestChip>& FuzzChips();
const TestChip& FuzzChip(uint8_t pick);

// A folder of this run's own (in $TMPDIR), removed when the fuzzer exits.
const std::string& FuzzWorkDir();
// The shipped chip file, copied into the work folder: the program's AppDir.
const std::string& FuzzAppDir();

// The input cut at each byte `separator` (the pieces without it).
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, char separator);

// A property that must hold: a finding when it does not.
void FuzzCheck(bool holds, const std::string& what);
