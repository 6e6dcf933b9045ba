// The programmer engine's receive machine fed any bytes from the board (the engine alone, no
// window): an operation is started on a chip of the shipped chip file, and the input's bytes arrive as the board's replies, a piece at a
// time (each piece an event of its own, after the program has sent what it sends). Whatever
// the bytes, the operation ends: back to idle within the reply time-out's course.
//
// The input: byte 0 the operation (low 4 bits), whether the board then falls silent for the
// reply time-out's whole course (bit 4), and the switches (ignore blank check, read check,
// ICSP); byte 1 the chip, byte 2 the answers to the first eight questions (a bit each,
// Yes or No), then pieces: a length byte (255: two bytes of length follow, high first) and
// that many bytes.
#include <string>

#include "fuzzengine.h"
#include "fuzzsupport.h"

namespace {

FuzzEngine& Engine() {
  static FuzzEngine* engine = new FuzzEngine;
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  FuzzEngine& p = Engine();
  p.Restart();
  const int operation = (data[0] & 0x0F) % kFuzzOperations;
  p.Start(operation, data[1], data[0] & 0x80, data[0] & 0x40, data[0] & 0x20, data[2]);

  size_t at = 3;
  while (at < size) {
    size_t length = data[at++];
    if (length == 255 && at + 1 < size) {
      length = static_cast<size_t>(data[at]) << 8 | data[at + 1];
      at += 2;
    }
    length = std::min(length, size - at);
    p.line.Feed(std::string(reinterpret_cast<const char*>(data + at), length));
    at += length;
    p.host.Advance(1);
  }
  // The rest of the reply time-out's course: silence from here on. Automatic programming
  // waits for its chips without a time-out, so it may stay busy.
  if (data[0] & 0x10) {
    const bool idle = p.host.RunUntil([&] { return p.Idling(); }, 20000);
    if (operation != kFuzzAutoProgram) FuzzCheck(idle, "the operation ends once the board falls silent");
  } else {
    p.host.Advance(300);
  }
  return 0;
}
