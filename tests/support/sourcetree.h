// The source tree's files and a small firmware, for tests that need no main window.
#pragma once

#include <string>

std::string SourcePath(const std::string& relative);  // a file of the source tree

// A small firmware for 14-bit chips: ROM words 2801 2802 and fuse word 3FF1.
inline constexpr const char* kFirmware = ":0400000001280228A9\r\n:02400E00F13F80\r\n:00000001FF\r\n";
