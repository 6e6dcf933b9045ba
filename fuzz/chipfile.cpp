// The chip file fed any text: the syntax check and the reading of every entry it passes, then
// the program's own loading of it as its chip file for a board model, and the selection of
// its chips (their parameters, fuse lists and socket). The first byte picks the model.
#include <string>

#include "chipdb/chipfile.h"
#include "chipdb/corefamily.h"
#include "fuzzprogram.h"
#include "fuzzsupport.h"
#include "base/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int model = data[0] % 6;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  TextLines lines(text);
  std::string chip;
  const int bad = SyntaxCheckChipList(lines, chip);
  FuzzCheck(bad >= -1 && bad <= static_cast<int>(lines.size()), "the bad line is a line of the file, or one past it");
  // The check of lines as strings gives the same verdict.
  std::vector<std::string> strings = SplitLines(text);
  std::string chip2;
  FuzzCheck(SyntaxCheckChipList(strings, chip2) == bad && chip2 == chip, "both checks agree");
  if (bad == -1) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("CHIPNAME=", 0) == 0) {
        ChipInfo info;
        ReadChipHeader(lines, i, info);
        FuzzCheck(CoreFamilyOf(info.CoreType).blankWord != 0, "every core type has a family");
      } else if (IsListLine(lines[i])) {
        ReadListLine(lines[i]);
      }
    }
  }

  static FuzzProgram program;
  TProjFm& fm = *program.fm;
  program.ClearRecords();
  static const std::string file = FuzzWorkDir() + "fuzz.cid";
  if (!WriteFileSafely(file, text)) return 0;
  fm.ChipFilePath = file;
  fm.SetProgramVersion(model, false);
  if (!fm.CheckAndLoadChipData()) return 0;
  const size_t chips = fm.ChipSelect.Items.size();
  for (size_t i = 0; i < chips && i < 16; ++i) {
    fm.Image.DataChanged = false;
    fm.ChipSelect.ItemIndex = static_cast<int>(i);
    fm.ChipSelectChange();
    FuzzCheck(fm.Chip.BlankWord != 0 && fm.Chip.BlankWord == fm.Chip.Family().blankWord,
              "a selected chip has its core's blank word");
  }
  return 0;
}
