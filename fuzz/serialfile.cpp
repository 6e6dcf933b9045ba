// A serial file (--serial-file) fed any text, with a series (--serial) before the first NUL
// byte: a number taken, used up, and a number taken again, which is never the one used up.
#include <string>

#include "cli/serialpool.h"
#include "fuzzsupport.h"
#include "base/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  SerialSeries series;
  std::string error;
  if (cut != std::string::npos && !ParseSerialSeries(input.substr(0, cut), series, error)) return 0;
  static const std::string file = FuzzWorkDir() + "serial.txt";
  if (!WriteFileSafely(file, cut == std::string::npos ? input : input.substr(cut + 1))) return 0;

  SerialPool pool(file, series, true);
  uint64_t first = 0;
  if (!pool.Take(first, error)) {
    FuzzCheck(!error.empty(), "a file that cannot be used says why");
    return 0;
  }
  FuzzCheck(pool.Commit(first, error), "the number taken can be used up: " + error);
  uint64_t second = 0;
  FuzzCheck(pool.Take(second, error), "the file written reads again: " + error);
  FuzzCheck(second != first, "a number used up is not given out again");
  FuzzCheck(pool.Release(second, error), "the number taken can be given back: " + error);
  return 0;
}
