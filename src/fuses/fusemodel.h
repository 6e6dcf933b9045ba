// The fuse options of the selected chip, as its chip file's LIST lines give them: each list
// (by its tag, 1 to 34) with its label, the fuse word it edits and its options, each a name and
// the value as written (a mask for the list's word, or "&"-joined masks for words 1 and 2).
// The fuse words are built from a choice of one option a list, and a choice is found for given
// fuse words, by the fuse editor's rules; the fuse editor shows the model and its choice, and
// the command line can decode and set fuse words option by option with the same functions.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/textfile.h"
#include "chipdb/chipinfo.h"

// The masks of an option's value: a plain option has one mask (first); a "&" option a mask for
// word 1 (first) and one for word 2 (second). A mask that is not 4 hexadecimal digits is -1.
// The value is read from its end, so a fuse editor item (name, 40 blanks, value) reads the same.
struct FuseOption {
  bool both = false;
  int first = -1;
  int second = -1;
};
FuseOption ParseFuseOption(const std::string& value);

// One option of a list.
struct FuseSetting {
  std::string name;   // as the chip file names it ("HS")
  std::string value;  // as written ("3FFE", "3FFF&3FFC")
  FuseOption masks;
};
FuseSetting MakeFuseSetting(const std::string& name, const std::string& value);

struct FuseListModel {
  bool used = false;  // a LIST line of the chip gave it
  int fuseWord = -1;  // the number after FUSE (ChipInfo::FuseListWord)
  std::string label;
  std::vector<FuseSetting> options;
  // The fuse word its plain options edit: its word number when that is 1 to 6, else 7.
  int Word() const { return fuseWord >= 1 && fuseWord <= 6 ? fuseWord : 7; }
  // Its options are "&" options (masks for words 1 and 2).
  bool Both() const;
};

struct FuseModel {
  std::array<FuseListModel, kFuseLists + 1> lists;  // [1..34] by tag; [0] unused
  const FuseListModel& operator[](int tag) const { return lists[static_cast<size_t>(tag)]; }
  FuseListModel& operator[](int tag) { return lists[static_cast<size_t>(tag)]; }
};

// The option chosen in each list, by tag ([0] unused); -1: none.
using FuseChoice = std::array<int, kFuseLists + 1>;

// The lists of the checked entry whose CHIPNAME= line is chipList[first]: its LIST lines from
// the entry's line 18 on, up to the first line that is not one (or a list number outside 1 to
// 34).
FuseModel ReadFuseModel(const TextLines& chipList, size_t first);
// The first option of every list that has options; -1 for the others.
FuseChoice FirstFuseOptions(const FuseModel& model);

// The bits each fuse word can hold, words 1..7 at [1..7]: its blank word with every bit raised
// that an option of the word's lists sets or clears (a "&" list counts for words 1 and 2 only
// when it edits word 1). Words are built from these, and a loaded word is masked with them, so
// that an option needing a bit the erased chip reads as 0 survives both.
std::array<int, 8> FuseWordBits(const ChipInfo& chip, const FuseModel& model);
// The fuse words (1..7 of `words`) from the options chosen: each word starts from the bits it
// can hold, and every chosen option's mask is ANDed into it (a "&" option only from a list of
// word 1). A list without a valid choice, or an option whose mask is no hexadecimal, changes
// nothing.
void BuildFuseWords(const ChipInfo& chip, const FuseModel& model, const FuseChoice& choice, std::array<int, 8>& words);
// The options that the fuse words show: in every list with options, the first whose masks agree
// with the words on the bits the list controls; a list where none agrees keeps its choice.
void ChooseFuseOptions(const ChipInfo& chip, const FuseModel& model, const std::array<int, 8>& words, FuseChoice& choice);

// ---- Options by name (the command line's --fuse NAME=VALUE)
// A name as it is matched: its spaces dropped, its letters upper case ("MCLR Pin": "MCLRPIN").
std::string FuseNameKey(const std::string& name);
// The list (its tag) whose label a name gives, or 0.
int FindFuseList(const FuseModel& model, const std::string& name);
// The option (its index) of a list that a value names, or -1. ON and OFF stand for Enabled and
// Disabled in a list that has those options and none named ON or OFF.
int FindFuseOption(const FuseListModel& list, const std::string& value);
// The options each list shows for the words, -1 for a list with options where none agrees.
FuseChoice FuseOptionsShown(const ChipInfo& chip, const FuseModel& model, const std::array<int, 8>& words);
// One option set by name: the list's tag and the option's index.
struct FuseSettingChoice {
  int tag = 0;
  int option = -1;
};
// Sets options over the fuse words as the fuse editor does when these are changed in it: every
// list shows the option its words give (the first option where none agrees, as in an editor
// just filled), the settings are chosen, and the words are built from the choice. Only the
// words that a setting's list edits are built anew; the others keep their value. The tags of
// lists whose words matched no option, and whose bits are built anew, go to `unmatched`.
void SetFuseOptions(const ChipInfo& chip, const FuseModel& model, const std::vector<FuseSettingChoice>& settings,
                    std::array<int, 8>& words, std::vector<int>* unmatched = nullptr);
