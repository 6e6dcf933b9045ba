// Fuses by name: --fuse NAME=VALUE checked against the chip's fuse lists, the fuses command's
// words option by option, and a verify difference in a fuse word named by its options.
#include "cli/fuses.h"

#include <algorithm>

#include "cli/session.h"
#include "engine/wire.h"
#include "base/strutil.h"

namespace {

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The names a user may give, joined: the lists' labels, or one list's options.
std::string ListNames(const FuseModel& model) {
  std::string names;
  for (int tag = 1; tag <= kFuseLists; ++tag)
    if (model[tag].used && !model[tag].options.empty()) names += (names.empty() ? "" : ", ") + Trimmed(model[tag].label);
  return names;
}

std::string OptionNames(const FuseListModel& list) {
  std::string names;
  for (const FuseSetting& option : list.options) names += (names.empty() ? "" : ", ") + Trimmed(option.name);
  return names;
}

// The fuse word a list is shown with: word 1 for a list of "&" options (words 1 and 2).
int ShownWord(const FuseListModel& list) { return list.Both() ? 1 : list.Word(); }

// The words the chip has, and any other a list edits.
std::vector<int> WordsShown(const Project& project) {
  std::vector<int> words;
  for (int n = 1; n <= 7; ++n) {
    bool edited = false;
    for (int tag = 1; tag <= kFuseLists; ++tag)
      edited = edited || (project.Fuses[tag].used && !project.Fuses[tag].options.empty() && ShownWord(project.Fuses[tag]) == n);
    if (n <= project.Chip.FuseCount || edited) words.push_back(n);
  }
  return words;
}

std::string OptionName(const FuseListModel& list, int option) {
  return option >= 0 && option < static_cast<int>(list.options.size()) ? Trimmed(list.options[static_cast<size_t>(option)].name)
                                                                        : std::string("(no option)");
}

std::array<int, 8> BlockWords(const std::string& block) {
  std::array<int, 8> words{};
  for (int n = 1; n <= 7; ++n) words[static_cast<size_t>(n)] = wire::ConfigFuseWord(block, n);
  return words;
}

// Prints the words option by option and puts them into the result.
void ShowFuseWords(Session& s, const std::array<int, 8>& words) {
  const Project& project = s.project;
  const FuseChoice shown = FuseOptionsShown(project.Chip, project.Fuses, words);
  Json config = Json::array();
  for (int n : WordsShown(project)) {
    const std::string label = FuseWordLabel(project.Chip, n);
    const std::string value = HexDigits(static_cast<unsigned>(words[static_cast<size_t>(n)]), 4);
    s.console.Data("CONFIG " + label + "  " + value);
    Json fields = Json::array();
    for (int tag = 1; tag <= kFuseLists; ++tag) {
      const FuseListModel& list = project.Fuses[tag];
      if (!list.used || list.options.empty() || ShownWord(list) != n) continue;
      const int option = shown[static_cast<size_t>(tag)];
      const std::string name = Trimmed(list.label);
      s.console.Data("  " + name + std::string(name.size() < 24 ? 24 - name.size() : 1, ' ') + OptionName(list, option));
      Json field = {{"list", name}, {"option", nullptr}};
      if (option >= 0) {
        field["option"] = OptionName(list, option);
        field["value"] = list.options[static_cast<size_t>(option)].value;
      }
      fields.push_back(field);
    }
    config.push_back({{"word", n}, {"address", label}, {"value", value}, {"fields", fields}});
  }
  s.console.result["config"] = config;
  Json hex = Json::array();
  for (int n = 1; n <= project.Chip.FuseCount && n <= 7; ++n)
    hex.push_back(HexDigits(static_cast<unsigned>(words[static_cast<size_t>(n)]), 4));
  s.console.result["fuses"] = hex;
}

// The lists whose shown option differs between the file's words and the chip's, for word n.
struct FieldDifference {
  std::string list, file, chip;
};
std::vector<FieldDifference> FieldDifferences(const Project& project, int n, const std::array<int, 8>& file,
                                              const std::array<int, 8>& chip) {
  const FuseChoice a = FuseOptionsShown(project.Chip, project.Fuses, file);
  const FuseChoice b = FuseOptionsShown(project.Chip, project.Fuses, chip);
  std::vector<FieldDifference> fields;
  for (int tag = 1; tag <= kFuseLists; ++tag) {
    const FuseListModel& list = project.Fuses[tag];
    if (!list.used || list.options.empty() || (ShownWord(list) != n && !(list.Both() && n == 2))) continue;
    const size_t t = static_cast<size_t>(tag);
    if (a[t] == b[t] && a[t] >= 0) continue;
    if (a[t] < 0 && b[t] < 0) continue;
    fields.push_back({Trimmed(list.label), OptionName(list, a[t]), OptionName(list, b[t])});
  }
  return fields;
}

// The file's and the chip's fuse words of a fuse difference: the image's, and the chip's as
// its configuration block gives them (the difference's own word as the verify compared it).
void WordsOf(const Project& project, const Difference& d, const std::string& block, std::array<int, 8>& file,
             std::array<int, 8>& chip) {
  file = project.Image.FuseValue;
  chip = block.size() >= static_cast<size_t>(wire::kConfigBlockSize) ? BlockWords(block) : file;
  file[static_cast<size_t>(d.word)] = d.good;
  chip[static_cast<size_t>(d.word)] = d.bad;
}

}  // namespace

std::string FuseWordLabel(const ChipInfo& chip, int n) {
  const unsigned address = chip.Family().ConfigAddress(n);
  int digits = 1;
  while (digits < 8 && (address >> (4 * digits)) != 0) ++digits;
  return HexDigits(address, digits);
}

bool ResolveFuseSettings(const Project& project, const std::vector<std::string>& settings,
                         std::vector<FuseSettingChoice>& chosen, std::string& error) {
  chosen.clear();
  for (const std::string& setting : settings) {
    if (setting == "list") continue;
    const size_t eq = setting.find('=');
    const std::string name = setting.substr(0, eq), value = eq == std::string::npos ? "" : setting.substr(eq + 1);
    const std::string lists = ListNames(project.Fuses);
    if (lists.empty()) {
      error = "--fuse " + setting + ": the " + project.ChipName + " has no fuse lists";
      return false;
    }
    const int tag = FindFuseList(project.Fuses, name);
    if (tag == 0) {
      error = "--fuse " + setting + ": the " + project.ChipName + " has no fuse list \"" + name + "\"; its lists: " + lists;
      return false;
    }
    const FuseListModel& list = project.Fuses[tag];
    const int option = FindFuseOption(list, value);
    if (option < 0) {
      error = "--fuse " + setting + ": \"" + Trimmed(list.label) + "\" has no option \"" + value + "\"; its options: " +
              OptionNames(list);
      return false;
    }
    for (const FuseSettingChoice& c : chosen) {
      if (c.tag == tag) {
        error = "--fuse " + Trimmed(list.label) + " is given twice";
        return false;
      }
    }
    chosen.push_back({tag, option});
  }
  return true;
}

namespace {

// A ROM word's index as the program address the code view and the HEX files give it (bytes on a
// 16-bit core); EEPROM bytes as they are.
unsigned ProgramAddress(const Project& project, const Difference& d, int index) {
  const int step = d.memory == "ROM" ? project.Chip.Family().addressStep : 1;
  return static_cast<unsigned>(index) * static_cast<unsigned>(step);
}

std::string AddressText(unsigned address) { return "0x" + HexDigits(address, address > 0xFFFF ? 6 : 4); }

}  // namespace

std::string DescribeDifference(const Project& project, const Difference& d, const std::string& block) {
  if (d.memory == "ID") {
    std::string chipDigits;
    for (size_t k = 1; k <= project.Image.IdText.size(); ++k) chipDigits += DecToASCII(wire::ConfigIdDigit(block, static_cast<int>(k)));
    return "ID: file " + project.Image.IdText + ", chip " + chipDigits;
  }
  if (d.word > 0) {
    std::array<int, 8> file, chip;
    WordsOf(project, d, block, file, chip);
    const std::vector<FieldDifference> fields = FieldDifferences(project, d.word, file, chip);
    std::string text = "CONFIG " + FuseWordLabel(project.Chip, d.word) + ":";
    if (fields.empty())
      return text + " file 0x" + HexDigits(static_cast<unsigned>(d.good), 4) + ", chip 0x" + HexDigits(static_cast<unsigned>(d.bad), 4);
    for (size_t i = 0; i < fields.size(); ++i)
      text += std::string(i > 0 ? ";" : "") + " " + fields[i].list + " file " + fields[i].file + ", chip " + fields[i].chip;
    return text;
  }
  const bool rom = d.memory == "ROM";
  const int digits = rom ? 4 : 2;
  const int count = d.last - d.first + 1;
  std::string text = d.memory + " " + AddressText(ProgramAddress(project, d, d.first));
  if (count > 1) text += "-" + AddressText(ProgramAddress(project, d, d.last));
  std::string notes;
  if (count > 1) notes = std::to_string(count) + (rom ? " words" : " bytes");
  if (ProgramAddress(project, d, 1) != 1) {
    // Addresses count bytes: the word the verify's message names as well.
    notes += std::string(notes.empty() ? "" : ", ") + (count > 1 ? "words 0x" : "word 0x") +
             HexDigits(static_cast<unsigned>(d.first), 4);
    if (count > 1) notes += "-0x" + HexDigits(static_cast<unsigned>(d.last), 4);
  }
  if (!notes.empty()) text += " (" + notes + ")";
  return text + ": " + (count > 1 ? "first " : "") + "file 0x" + HexDigits(static_cast<unsigned>(d.good), digits) + ", chip 0x" +
         HexDigits(static_cast<unsigned>(d.bad), digits);
}

Json DifferenceJson(const Project& project, const Difference& d, const std::string& block) {
  if (d.memory == "ID") {
    std::string chipDigits;
    for (size_t k = 1; k <= project.Image.IdText.size(); ++k) chipDigits += DecToASCII(wire::ConfigIdDigit(block, static_cast<int>(k)));
    return {{"memory", "ID"}, {"file", project.Image.IdText}, {"chip", chipDigits}};
  }
  if (d.word > 0) {
    std::array<int, 8> file, chip;
    WordsOf(project, d, block, file, chip);
    Json fields = Json::array();
    for (const FieldDifference& f : FieldDifferences(project, d.word, file, chip))
      fields.push_back({{"list", f.list}, {"file", f.file}, {"chip", f.chip}});
    return {{"memory", "CONFIG"}, {"address", FuseWordLabel(project.Chip, d.word)}, {"word", d.word},
            {"file", HexDigits(static_cast<unsigned>(d.good), 4)}, {"chip", HexDigits(static_cast<unsigned>(d.bad), 4)},
            {"fields", fields}};
  }
  const int digits = d.memory == "ROM" ? 4 : 2;
  return {{"memory", d.memory}, {"start", AddressText(ProgramAddress(project, d, d.first))},
          {"end", AddressText(ProgramAddress(project, d, d.last))}, {"count", d.last - d.first + 1},
          {"file", HexDigits(static_cast<unsigned>(d.good), digits)}, {"chip", HexDigits(static_cast<unsigned>(d.bad), digits)}};
}

int RunFuseList(const CliOptions& o, Console& console) {
  Session s(o, console);
  if (int code = s.PrepareChip()) return code;
  const Project& project = s.project;
  Json lists = Json::array();
  for (int n : WordsShown(project)) {
    bool any = false;
    for (int tag = 1; tag <= kFuseLists; ++tag) {
      const FuseListModel& list = project.Fuses[tag];
      if (!list.used || list.options.empty() || ShownWord(list) != n) continue;
      if (!any) console.Data("CONFIG " + FuseWordLabel(project.Chip, n));
      any = true;
      const std::string name = Trimmed(list.label);
      console.Data("  " + name + std::string(name.size() < 24 ? 24 - name.size() : 1, ' ') + OptionNames(list));
      Json options = Json::array();
      for (const FuseSetting& option : list.options) options.push_back(Trimmed(option.name));
      lists.push_back({{"list", name}, {"address", FuseWordLabel(project.Chip, n)}, {"options", options}});
    }
  }
  if (lists.empty()) console.Note("the " + project.ChipName + " has no fuse lists");
  console.result["lists"] = lists;
  return kExitOk;
}

int RunFuses(const CliOptions& o, Console& console) {
  Session s(o, console);
  if (int code = s.PrepareChip()) return code;
  if (!o.ports.empty()) {
    if (int code = s.Connect()) return code;
    const int ran = s.RunOperation([&] { s.StartCalibrationRead(); });
    if (ran >= 0) return ran;
    if (s.LastOutcome().result != Result::Completed) {
      console.Error("the configuration read did not finish");
      return s.Fail(kExitFailed);
    }
    ShowFuseWords(s, BlockWords(s.engine.Protocol.ConfigBlock));
    return s.Fail(kExitOk);
  }
  if (!o.files.empty()) {
    if (int code = s.LoadHexFiles()) return code;
  } else {
    s.ApplyFuseSettings();  // over the erased words
  }
  ShowFuseWords(s, s.project.Image.FuseValue);
  return s.Fail(kExitOk);
}
