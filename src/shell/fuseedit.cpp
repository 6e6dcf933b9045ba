// The fuse editor and the fuse words of the image.
#include "shell/fuseedit.h"

#include "base/strutil.h"
#include "chipdb/chipfile.h"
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

char TFuseEditFM::IDeditKeyPress(char key) const { return HexEditKey(key); }

void TFuseEditFM::FormActivate() {
  if (static_cast<int>(IDedit.Text.size()) < IDedit.MaxLength) IDedit.Text.append(IDedit.MaxLength - IDedit.Text.size(), 'F');
}

void TFuseEditFM::FormClose() {
  if (static_cast<int>(IDedit.Text.size()) < IDedit.MaxLength)
    IDedit.Text.insert(0, static_cast<size_t>(IDedit.MaxLength) - IDedit.Text.size(), 'F');
}

void TFuseEditFM::ShowFuseModel(const FuseModel& model) {
  for (int n = 1; n <= kFuseLists; ++n) {
    const FuseListModel& list = model[n];
    TFuseList& box = Lists[static_cast<size_t>(n)];
    TLabel& label = Labels[static_cast<size_t>(n)];
    box.Clear();
    box.Visible = list.used;
    label.Visible = list.used || label.Visible;
    label.Caption = list.label;
    for (const FuseSetting& o : list.options) box.Items.push_back(FuseListItem(o.name, o.value));
    box.ItemIndex = box.Items.empty() ? -1 : 0;
  }
}

FuseChoice TFuseEditFM::Choice() const {
  FuseChoice choice;
  choice[0] = -1;
  for (int n = 1; n <= kFuseLists; ++n) {
    const TFuseList& box = Lists[static_cast<size_t>(n)];
    choice[static_cast<size_t>(n)] = box.ItemIndex >= 0 && box.ItemIndex < static_cast<int>(box.Items.size()) ? box.ItemIndex : -1;
  }
  return choice;
}

void TFuseEditFM::ShowChoice(const FuseChoice& choice) {
  for (int n = 1; n <= kFuseLists; ++n) {
    TFuseList& box = Lists[static_cast<size_t>(n)];
    const int chosen = choice[static_cast<size_t>(n)];
    if (chosen >= 0 && chosen < static_cast<int>(box.Items.size())) box.ItemIndex = chosen;
  }
}

// The fuse words from the options chosen in the editor's lists.
void TProjFm::CreateFuseValueFromFuseEdits() { BuildFuseWords(Chip, Fuses, FuseEditFM.Choice(), Image.FuseValue); }

void TProjFm::UpdateFuses16() {
  FuseChoice choice = FuseEditFM.Choice();
  ChooseFuseOptions(Chip, Fuses, Image.FuseValue, choice);
  FuseEditFM.ShowChoice(choice);
}

void TProjFm::UpdateFuses1214() { UpdateFuses16(); }
void TProjFm::FuseButtClick() {
  if (!IsChipSelected()) return;
  Proj.EditFuses([this] {
    // The editor shows the image's ID and its fuse words' options; OK takes both back.
    FuseEditFM.IDedit.Text = Image.IdText;
    FuseEditFM.IDedit.MaxLength = Image.IdMaxLength;
    if (ShowModal(FuseEditFM) != mrOk) return false;
    Image.IdText = FuseEditFM.IDedit.Text;
    CreateFuseValueFromFuseEdits();
    RefreshImageHint();
    return true;
  });
}
