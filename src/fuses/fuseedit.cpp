// The fuse editor and the fuse words of the image.
#include "fuses/fuseedit.h"

#include "image/hex.h"
#include "shell/tprojfm.h"

TFuseEditFM::TFuseEditFM() : TForm("FuseEditFM") {
  Caption = KORVANTA_CAPTION("FUSE Edit");
  for (int n = 1; n <= kFuseLists; ++n) {
    Labels[n].Name = "CBLabel" + std::to_string(n);
    Labels[n].Tag = n;
    Lists[n].Name = "CB" + std::to_string(n);
    Lists[n].Tag = n;
    Lists[n].Visible = false;
  }
  NameControls({KORVANTA_CONTROL(IDLabel, KORVANTA_CAPTION("ID")), KORVANTA_CONTROL(IDedit),
                KORVANTA_CONTROL(OKButt, KORVANTA_CAPTION("OK")),
                KORVANTA_CONTROL(CancelButt, KORVANTA_CAPTION("Cancel")),
                KORVANTA_CONTROL(DefButt, KORVANTA_CAPTION("默认值(Default)")),
                KORVANTA_CONTROL(HelpButt, KORVANTA_CAPTION("Help"))});
  IDLabel.Visible = false;
  IDedit.Visible = false;
  IDedit.MaxLength = 4;
}

void TFuseEditFM::ResetFuseEdits() {
  for (int n = 1; n <= kFuseLists; ++n) {
    Lists[n].Clear();
    Lists[n].Visible = false;
    Labels[n].Caption.clear();
  }
  IDLabel.Visible = false;
  IDedit.Visible = false;
}

void TFuseEditFM::SelectFirstOptions() {
  for (int n = 1; n <= kFuseLists; ++n)
    if (!Lists[n].Items.empty()) Lists[n].ItemIndex = 0;
}

void TFuseEditFM::DefButtClick() {
  SelectFirstOptions();
  IDedit.Text = IDedit.MaxLength == 4 ? "FFFF" : "FFFFFFFF";
}

char TFuseEditFM::IDeditKeyPress(char key) const {
  if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  if (key == 8 || key == 13 || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F')) return key;
  return 0;
}

void TFuseEditFM::FormActivate() {
  if (static_cast<int>(IDedit.Text.size()) < IDedit.MaxLength) IDedit.Text.append(IDedit.MaxLength - IDedit.Text.size(), 'F');
}

void TFuseEditFM::FormClose() {
  if (static_cast<int>(IDedit.Text.size()) < IDedit.MaxLength)
    IDedit.Text.insert(0, static_cast<size_t>(IDedit.MaxLength) - IDedit.Text.size(), 'F');
}

FuseOption ParseFuseOption(const std::string& item) {
  FuseOption option;
  option.both = item.find('&') != std::string::npos;
  if (item.size() >= 4) option.first = VerifyHEX(item.substr(item.size() - 4));
  if (option.both) {
    option.second = option.first;
    option.first = item.size() >= 9 ? VerifyHEX(item.substr(item.size() - 9, 4)) : -1;
  }
  return option;
}

namespace {

// The fuse word a list edits: its word number when that is 1 to 6, else 7.
int ListWord(const ChipInfo& chip, int tag) {
  const int w = chip.FuseListWord[tag];
  return w >= 1 && w <= 6 ? w : 7;
}

std::vector<FuseOption> OptionsOf(const TFuseList& list) {
  std::vector<FuseOption> options;
  for (const auto& item : list.Items) options.push_back(ParseFuseOption(item));
  return options;
}

// The bits of the fuse words that a list controls, those that some option clears: d1 in the
// list's word (word 1 for a "&" list), d2 in word 2 ("&" lists only).
struct ListBits {
  int d1 = 0;
  int d2 = 0;
  bool both = false;  // the list has "&" options
};

ListBits BitsOf(const std::vector<FuseOption>& options, int blank) {
  ListBits bits;
  int m1 = blank, m2 = blank;
  for (const FuseOption& o : options) {
    m1 &= o.first;
    if (o.both) {
      m2 &= o.second;
      bits.both = true;
    }
  }
  bits.d1 = blank ^ m1;
  bits.d2 = blank ^ m2;
  return bits;
}

}  // namespace

std::array<int, 8> FuseWordBits(const ChipInfo& chip, const std::array<TFuseList, kFuseLists + 1>& lists) {
  std::array<int, 8> bits = chip.FuseBlank;
  for (int tag = 1; tag <= kFuseLists; ++tag) {
    const TFuseList& list = lists[tag];
    if (!list.Visible || list.Items.empty()) continue;
    const ListBits b = BitsOf(OptionsOf(list), chip.BlankWord);
    if (b.both) {
      if (chip.FuseListWord[tag] == 1) {
        bits[1] |= b.d1;
        bits[2] |= b.d2;
      }
    } else {
      bits[ListWord(chip, tag)] |= b.d1;
    }
  }
  return bits;
}

// The fuse words from the options chosen: each word starts from the bits it can hold and every
// chosen option's mask is ANDed into it. The bits the lists of a word control start raised, so
// that an option needing a bit the erased chip reads as 0 (newer PIC18 clock settings) is built
// as chosen rather than silently turned into another setting; for every chip file whose blank
// words have those bits set this is exactly the blank value.
void TProjFm::CreateFuseValueFromFuseEdits() {
  const std::array<int, 8> start = FuseWordBits(Chip, FuseEditFM.Lists);
  for (int n = 1; n <= 7; ++n) Image.FuseValue[n] = start[n];
  for (int tag = 1; tag <= kFuseLists; ++tag) {
    const TFuseList& list = FuseEditFM.Lists[tag];
    if (!list.Visible || list.ItemIndex < 0 || list.ItemIndex >= static_cast<int>(list.Items.size())) continue;
    const FuseOption option = ParseFuseOption(list.Items[list.ItemIndex]);
    if (option.first < 0 || (option.both && option.second < 0)) continue;
    if (option.both) {
      if (Chip.FuseListWord[tag] == 1) {
        Image.FuseValue[1] &= option.first;
        Image.FuseValue[2] &= option.second;
      }
    } else {
      Image.FuseValue[ListWord(Chip, tag)] &= option.first;
    }
  }
}

void TProjFm::UpdateFuses16() {
  const int blank = Chip.BlankWord;
  for (int tag = 1; tag <= kFuseLists; ++tag) {
    TFuseList& list = FuseEditFM.Lists[tag];
    if (list.Items.empty()) continue;
    const std::vector<FuseOption> options = OptionsOf(list);
    const ListBits b = BitsOf(options, blank);
    const int d1 = b.d1, d2 = b.d2;
    const int w = ListWord(Chip, tag);
    const int t1 = Image.FuseValue[w] & d1;
    const int t2 = w == 1 ? Image.FuseValue[2] & d2 : 0;
    for (size_t i = 0; i < options.size(); ++i) {
      const FuseOption& o = options[i];
      if ((o.first & d1) == t1 && (!o.both || (o.second & d2) == t2)) {
        list.ItemIndex = static_cast<int>(i);
        break;
      }
    }
  }
}

void TProjFm::UpdateFuses1214() { UpdateFuses16(); }
void TProjFm::UpdateIDedit() {
  const std::string& id = IdText();
  const size_t length = static_cast<size_t>(FuseEditFM.IDedit.MaxLength);
  if (id.size() < length) SetIdText(std::string(length - id.size(), 'F') + id);
}

void TProjFm::FuseButtClick() {
  if (!IsChipSelected()) return;
  if (Image.Empty()) {
    InfoBox("No fuse data");
    return;
  }
  if (AutoUpdateFiles1.Checked) {
    TModalResult answer = Ask(Question::AutoUpdate,
        "Auto File Update is enabled.\r\rAny ID / FUSE data you change will not be programmed because all\rfile data "
        "will be reloaded at time of programming.\r\rDo you want to un-check this feature?",
        mbYesNoCancel, mtInformation);
    if (answer == mrCancel) return;
    if (answer == mrYes) AutoUpdateFiles1.Checked = false;
  }
  const std::array<int, 8> savedFuses = Image.FuseValue;
  const std::string savedId = IdText();
  if (ShowModal(FuseEditFM) == mrOk) {
    CreateFuseValueFromFuseEdits();
    RefreshImageHint();
  } else {
    Image.FuseValue = savedFuses;
    SetIdText(savedId);
    UpdateFuses16();
  }
}
