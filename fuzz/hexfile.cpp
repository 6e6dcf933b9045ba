// The HEX reader fed any file: the line check and the four extractions for a chip, as a load
// runs them, the count of data outside the chip, and the overlap check of two files merged.
// The first byte picks the chip and the EEPROM Override switch.
#include "fuzzsupport.h"
#include "base/textfile.h"
#include "image/hex.h"
#include "image/overlap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const ChipInfo& chip = FuzzChip(data[0]).Info;
  const bool eepromOverride = data[0] & 0x80;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // The file's lines, as the reader takes them, split the same way by both splitters.
  const TextLines lines(text);
  const std::vector<std::string> split = SplitLines(text);
  FuzzCheck(lines.size() == split.size(), "TextLines and SplitLines give as many lines");
  for (size_t i = 0; i < split.size(); ++i) FuzzCheck(lines[i] == split[i], "TextLines and SplitLines agree");

  const int bad = ScanHexLines(lines);
  FuzzCheck(bad >= -1 && bad < static_cast<int>(lines.size()), "the bad line is a line of the file");
  if (bad == -1) {
    std::vector<int> rom(static_cast<size_t>(chip.RomSize + 1), chip.BlankWord);
    std::vector<int> eeprom(static_cast<size_t>(chip.EepromSize + 1), 255);
    std::string id;
    std::array<int, 8> fuses{};
    std::array<int, 8> bits{};
    bits.fill(0xFFFF);
    const int failed[] = {ExtractRomData(lines, chip, rom), ExtractEepromData(lines, chip, eepromOverride, eeprom),
                          ExtractIdData(lines, chip, id), ExtractFuseData(lines, chip, bits, fuses)};
    for (int f : failed) FuzzCheck(f >= -1 && f < static_cast<int>(lines.size()), "a failing line is a line of the file");
    FuzzCheck(rom.size() == static_cast<size_t>(chip.RomSize + 1), "the ROM buffer keeps its size");
    FuzzCheck(eeprom.size() == static_cast<size_t>(chip.EepromSize + 1), "the EEPROM buffer keeps its size");
    for (int byte : eeprom) FuzzCheck(byte >= 0 && byte <= 255, "an EEPROM byte is a byte");
    const OutsideData outside = FindOutsideData(lines, chip, eepromOverride);
    FuzzCheck(outside.bytes >= 0 && (outside.bytes == 0) == (outside.first < 0), "outside data has its first address");
  }

  // The file merged with itself and with its second half: only the second can disagree.
  const size_t half = split.size() / 2;
  std::vector<HexFileLines> files = {{"a.hex", split}, {"b.hex", split},
                                     {"c.hex", std::vector<std::string>(split.begin() + static_cast<long>(half), split.end())}};
  for (const MergeOverlap& o : FindMergeOverlaps(files)) {
    FuzzCheck(!(o.first == "a.hex" && o.second == "b.hex"), "a file does not disagree with itself");
    FuzzCheck(o.start <= o.end, "an overlap's range is in order");
    DescribeOverlap(o);
  }
  return 0;
}
