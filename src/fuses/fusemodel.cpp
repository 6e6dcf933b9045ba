// The fuse options of a chip and the fuse editor's word-building rules.
#include "fuses/fusemodel.h"

#include <cctype>

#include "chipdb/chipfile.h"
#include "image/hex.h"

#include <cctype>

FuseOption ParseFuseOption(const std::string& value) {
  FuseOption option;
  option.both = value.find('&') != std::string::npos;
  if (value.size() >= 4) option.first = VerifyHEX(value.substr(value.size() - 4));
  if (option.both) {
    option.second = option.first;
    option.first = value.size() >= 9 ? VerifyHEX(value.substr(value.size() - 9, 4)) : -1;
  }
  return option;
}

FuseSetting MakeFuseSetting(const std::string& name, const std::string& value) {
  return FuseSetting{name, value, ParseFuseOption(value)};
}

bool FuseListModel::Both() const {
  for (const FuseSetting& o : options)
    if (o.masks.both) return true;
  return false;
}

FuseModel ReadFuseModel(const TextLines& chipList, size_t first) {
  FuseModel model;
  for (size_t l = first + kChipHeaderLines; l < chipList.size() && IsListLine(chipList[l]); ++l) {
    const FuseListLine line = ReadListLine(chipList[l]);
    if (line.Number < 1 || line.Number > kFuseLists) break;
    FuseListModel& list = model[line.Number];
    list.used = true;
    list.fuseWord = line.FuseWord;
    list.label = line.Label;
    list.options.clear();
    for (const FuseListLine::Option& o : line.Options) list.options.push_back(MakeFuseSetting(o.Name, o.Value));
  }
  return model;
}

FuseChoice FirstFuseOptions(const FuseModel& model) {
  FuseChoice choice;
  for (int tag = 0; tag <= kFuseLists; ++tag) choice[static_cast<size_t>(tag)] = tag > 0 && !model[tag].options.empty() ? 0 : -1;
  return choice;
}

namespace {

// The bits of the fuse words that a list controls, those that some option clears: d1 in the
// list's word (word 1 for a "&" list), d2 in word 2 ("&" lists only).
struct ListBits {
  int d1 = 0;
  int d2 = 0;
  bool both = false;  // the list has "&" options
};

ListBits BitsOf(const FuseListModel& list, int blank) {
  ListBits bits;
  int m1 = blank, m2 = blank;
  for (const FuseSetting& o : list.options) {
    m1 &= o.masks.first;
    if (o.masks.both) {
      m2 &= o.masks.second;
      bits.both = true;
    }
  }
  bits.d1 = blank ^ m1;
  bits.d2 = blank ^ m2;
  return bits;
}

}  // namespace

std::array<int, 8> FuseWordBits(const ChipInfo& chip, const FuseModel& model) {
  std::array<int, 8> bits = chip.FuseBlank;
  for (int tag = 1; tag <= kFuseLists; ++tag) {
    const FuseListModel& list = model[tag];
    if (!list.used || list.options.empty()) continue;
    const ListBits b = BitsOf(list, chip.BlankWord);
    if (b.both) {
      if (list.fuseWord == 1) {
        bits[1] |= b.d1;
        bits[2] |= b.d2;
      }
    } else {
      bits[static_cast<size_t>(list.Word())] |= b.d1;
    }
  }
  return bits;
}

// Each word starts from the bits it can hold: the bits the lists of a word control start
// raised, so that an option needing a bit the erased chip reads as 0 (newer PIC18 clock
// settings) is built as chosen rather than silently turned into another setting; for every chip
// file whose blank words have those bits set this is exactly the blank value.
void BuildFuseWords(const ChipInfo& chip, const FuseModel& model, const FuseChoice& choice, std::array<int, 8>& words) {
  const std::array<int, 8> start = FuseWordBits(chip, model);
  for (int n = 1; n <= 7; ++n) words[static_cast<size_t>(n)] = start[static_cast<size_t>(n)];
  for (int tag = 1; tag <= kFuseLists; ++tag) {
    const FuseListModel& list = model[tag];
    const int chosen = choice[static_cast<size_t>(tag)];
    if (!list.used || chosen < 0 || chosen >= static_cast<int>(list.options.size())) continue;
    const FuseOption& option = list.options[static_cast<size_t>(chosen)].masks;
    if (option.first < 0 || (option.both && option.second < 0)) continue;
    if (option.both) {
      if (list.fuseWord == 1) {
        words[1] &= option.first;
        words[2] &= option.second;
      }
    } else {
      words[static_cast<size_t>(list.Word())] &= option.first;
    }
  }
}

void ChooseFuseOptions(const ChipInfo& chip, const FuseModel& model, const std::array<int, 8>& words, FuseChoice& choice) {
  for (int tag = 1; tag <= kFuseLists; ++tag) {
    const FuseListModel& list = model[tag];
    if (list.options.empty()) continue;
    const ListBits b = BitsOf(list, chip.BlankWord);
    const int w = list.Word();
    const int t1 = words[static_cast<size_t>(w)] & b.d1;
    const int t2 = w == 1 ? words[2] & b.d2 : 0;
    for (size_t i = 0; i < list.options.size(); ++i) {
      const FuseOption& o = list.options[i].masks;
      if ((o.first & b.d1) == t1 && (!o.both || (o.second & b.d2) == t2)) {
        choice[static_cast<size_t>(tag)] = static_cast<int>(i);
        break;
      }
    }
  }
}

std::string FuseNameKey(const std::string& name) {
  std::string key;
  for (char c : name)
    if (c != ' ' && c != '\t') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

int FindFuseList(const FuseModel& model, const std::string& name) {
  const std::string key = FuseNameKey(name);
  for (int tag = 1; tag <= kFuseLists; ++tag)
    if (model[tag].used && !model[tag].options.empty() && FuseNameKey(model[tag].label) == key) return tag;
  return 0;
}

int FindFuseOption(const FuseListModel& list, const std::string& value) {
  auto find = [&list](const std::string& key) {
    for (size_t i = 0; i < list.options.size(); ++i)
      if (FuseNameKey(list.options[i].name) == key) return static_cast<int>(i);
    return -1;
  };
  const std::string key = FuseNameKey(value);
  if (const int i = find(key); i >= 0) return i;
  if (key == "ON") return find("ENABLED");
  if (key == "OFF") return find("DISABLED");
  return -1;
}

FuseChoice FuseOptionsShown(const ChipInfo& chip, const FuseModel& model, const std::array<int, 8>& words) {
  FuseChoice choice;
  choice.fill(-1);
  ChooseFuseOptions(chip, model, words, choice);
  return choice;
}

void SetFuseOptions(const ChipInfo& chip, const FuseModel& model, const std::vector<FuseSettingChoice>& settings,
                    std::array<int, 8>& words, std::vector<int>* unmatched) {
  if (settings.empty()) return;
  FuseChoice choice = FirstFuseOptions(model);
  ChooseFuseOptions(chip, model, words, choice);
  const FuseChoice shown = FuseOptionsShown(chip, model, words);
  std::array<bool, 8> rebuilt{};
  for (const FuseSettingChoice& s : settings) {
    if (s.tag < 1 || s.tag > kFuseLists) continue;
    choice[static_cast<size_t>(s.tag)] = s.option;
    const FuseListModel& list = model[s.tag];
    if (list.Both()) {
      if (list.fuseWord == 1) rebuilt[1] = rebuilt[2] = true;
    } else {
      rebuilt[static_cast<size_t>(list.Word())] = true;
    }
  }
  std::array<int, 8> built = words;
  BuildFuseWords(chip, model, choice, built);
  for (int n = 1; n <= 7; ++n)
    if (rebuilt[static_cast<size_t>(n)]) words[static_cast<size_t>(n)] = built[static_cast<size_t>(n)];
  if (unmatched == nullptr) return;
  for (int tag = 1; tag <= kFuseLists; ++tag) {
    const FuseListModel& list = model[tag];
    if (list.options.empty() || shown[static_cast<size_t>(tag)] >= 0) continue;
    bool set = false;
    for (const FuseSettingChoice& s : settings) set = set || s.tag == tag;
    const int w = list.Both() ? 1 : list.Word();
    if (!set && rebuilt[static_cast<size_t>(w)]) unmatched->push_back(tag);
  }
}
