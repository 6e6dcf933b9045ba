// The serial-number options fed any text: the place (--serial-at), the series (--serial) and
// a number as a serial file holds it; then the place checked for each chip, and the number
// put into an image where it fits.
#include <string>

#include "fuzzsupport.h"
#include "image/serialnumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = SplitInput(data, size, '\0');
  parts.resize(3);
  std::string error;

  SerialSeries series;
  if (ParseSerialSeries(parts[1], series, error)) {
    uint64_t back = 0;
    bool hex = false;
    FuzzCheck(ParseSerialNumber(SerialText(series.start, series.hex), back, &hex) && back == series.start &&
                  hex == series.hex,
              "a number reads back as it is shown");
  } else {
    FuzzCheck(!error.empty(), "a refused series says why");
  }
  uint64_t number = 0;
  if (ParseSerialNumber(parts[2], number)) {
    uint64_t back = 0;
    FuzzCheck(ParseSerialNumber(SerialText(number, false), back) && back == number, "a number reads back");
  }

  SerialPlace place;
  error.clear();
  if (!ParseSerialPlace(parts[0], place, error)) {
    FuzzCheck(!error.empty(), "a refused place says why");
    return 0;
  }
  for (const TestChip& chip : FuzzChips()) {
    if (!CheckSerialPlace(place, chip.Info).empty()) continue;
    const uint64_t capacity = SerialCapacity(place, chip.Info);
    DeviceImage image;
    image.Reset(chip.Info, true, true);
    std::string id(static_cast<size_t>(chip.Info.IdLength), 'F');
    FuzzCheck(SerialOverlaps(place, chip.Info, image, id).empty(), "a blank image has nothing in the way");
    const uint64_t n = std::min(capacity, series.start);
    const size_t romWords = image.RomData.size(), eepromBytes = image.EepromData.size();
    PlaceSerial(place, chip.Info, n, image, id);
    FuzzCheck(image.RomData.size() == romWords && image.EepromData.size() == eepromBytes,
              "a number changes no memory's size");
    FuzzCheck(id.size() == static_cast<size_t>(chip.Info.IdLength), "the ID keeps its digits");
    SerialOverlaps(place, chip.Info, image, id);
  }
  return 0;
}
