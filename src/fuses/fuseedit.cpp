// The fuse editor and the fuse words of the image.
#include "fuses/fuseedit.h"

#include "shell/tprojfm.h"

TFuseEditFM::TFuseEditFM() : TForm("FuseEditFM") {
  Caption = "FUSE Edit";
  for (int n = 1; n <= kFuseLists; ++n) {
    Labels[n].Name = "CBLabel" + std::to_string(n);
    Labels[n].Tag = n;
    Lists[n].Name = "CB" + std::to_string(n);
    Lists[n].Tag = n;
    Lists[n].Visible = false;
  }
  IDLabel.Name = "IDLabel";
  IDLabel.Caption = "ID";
  IDLabel.Visible = false;
  IDedit.Name = "IDedit";
  IDedit.Visible = false;
  IDedit.MaxLength = 4;
  OKButt.Name = "OKButt";
  OKButt.Caption = "OK";
  CancelButt.Name = "CancelButt";
  CancelButt.Caption = "Cancel";
  DefButt.Name = "DefButt";
  DefButt.Caption = "默认值(Default)";
  HelpButt.Name = "HelpButt";
  HelpButt.Caption = "Help";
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

void TFuseEditFM::DefButtClick() {}
char TFuseEditFM::IDeditKeyPress(char key) const { return key; }
void TFuseEditFM::FormActivate() {}
void TFuseEditFM::FormClose() {}

char DecToASCII(int n) {
  if (n >= 0 && n <= 9) return static_cast<char>('0' + n);
  if (n >= 10 && n <= 14) return static_cast<char>('A' + n - 10);
  return 'F';
}

std::string DecToBinary(int value, int count) {
  std::string out;
  for (int bit = count - 1; bit >= 0; --bit) out += (value >> bit) & 1 ? '1' : '0';
  return out;
}

void TProjFm::CreateFuseValueFromFuseEdits() {}
void TProjFm::UpdateFuses16() {}
void TProjFm::UpdateFuses1214() { UpdateFuses16(); }
void TProjFm::UpdateIDedit() {
  const std::string& id = IdText();
  const size_t length = static_cast<size_t>(FuseEditFM.IDedit.MaxLength);
  if (id.size() < length) SetIdText(std::string(length - id.size(), 'F') + id);
}
void TProjFm::FuseButtClick() {}
