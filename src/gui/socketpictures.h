// The socket pictures as the build drew them (tools/socketart/): each a list of runs of one
// colour, a count and an index into the 16-colour palette, row by row from the top left.
#pragma once

#include <cstddef>
#include <cstdint>

struct SocketPictureData {
  const char* name;
  const uint8_t* runs;  // count, index, count, index, ...
  size_t size;          // bytes of runs
};

extern const uint32_t kSocketPalette[16];  // 0xRRGGBB each
extern const SocketPictureData kSocketPictures[];
extern const size_t kSocketPictureCount;
