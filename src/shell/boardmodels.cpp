// Board models, the window caption, the about box, the protocol query and help.
#include "shell/boardmodels.h"

#include "engine/programmer.h"
#include "shell/strutil.h"
#include "shell/textfile.h"
#include "shell/tprojfm.h"

const BoardModel BoardModelTable[kBoardModels] = {
    // menu item, caption, full name, short name, polarity, reset failure line, flash only,
    // ICSP picture, 8-pin and 14-pin pictures
    {"RT11", "RT-1", "Tarn RT-1", "RT-1", false, "", true, "icsp128", "pin813", "pin1413"},
    {"RT21", "RT_21", "Tarn RT-21", "RT-21", true, "Serial / USB switch\r", false, "icsp", "pin811", "pin1411"},
    {"RT22", "RT_22(ovaRT2)", "Tarn RT-22", "RT-22", true, "Serial / USB switch\r", false, "icsp", "pin813", "pin1413"},
    {"RT31", "RT-3", "Tarn RT-3", "RT-3", false, "", false, "icsp", "pin813", "pin1413"},
    {"RT41", "RT-4", "Tarn RT-4", "RT-4", false, "", false, "icsp", "pin813", "pin1413"},
    {"RT51", "RT-5", "Tarn RT-5", "RT-5", false, "", true, "icsp182", "pin813", "pin1413"},
};

int FindBoardModel(const std::string& text) {
  std::string upper = UpperCase(text);
  for (int m = 0; m < kBoardModels; ++m)
    if (upper == BoardModelTable[m].ShortName || upper == std::to_string(m)) return m;
  return -1;
}

void TProjFm::SetProgramVersion(int model, bool followUp) {
  // A changed image is offered for saving while its chip is still selected: once the model
  // has changed, the selection is gone and a save could only refuse.
  if (followUp) FileSaveQuery(false);
  ProgrammerModel = model;
  for (int i = 0; i < kBoardModels; ++i) ModelItem(i).Checked = i == ModelIndex(model);
  const bool polarity = BoardModelOf(model).ResetPolarity;
  ResetLevel = polarity ? (Positive1.Checked ? 1 : 0) : 0;
  FlyForm.Caption = BoardModelOf(model).FullName;
  ModelTitle = BoardModelOf(model).FullName;
  ResetPolarity1.Enabled = polarity;
  ChipSelect.ItemIndex = -1;
  ModelTitle += std::string(" ") + kVersionText;
  SetCaption();
  if (followUp) {
    CheckAndLoadChipData();
    ResetCodeMemory(false, true);
    SetCaption();
    DrawTheSocket();
    ResetProgrammer();
  }
}

void TProjFm::SetCaption() {
  std::string caption = ModelTitle;
  for (const auto& file : Image.LoadedFiles) caption += " <" + ExtractFileName(file) + ">";
  Caption = LeftChars(caption, 80);
}

TMenuItem& TProjFm::ModelItem(int index) { return ModelItems[static_cast<size_t>(index)]; }

void TProjFm::ModelItemClick(int model) {
  if (ModelItem(model).Checked) return;
  if (CheckButtonsAllow(false)) SetProgramVersion(model, true);
}

void TProjFm::Positive1Click() {
  Positive1.Checked = !Positive1.Checked;
  Negative1.Checked = !Positive1.Checked;
  ResetLevel = Positive1.Checked ? 1 : 0;
  Reset1Click();
}

void TProjFm::Negative1Click() {
  Negative1.Checked = !Negative1.Checked;
  Positive1.Checked = !Negative1.Checked;
  ResetLevel = Positive1.Checked ? 1 : 0;
  Reset1Click();
}

std::string TProjFm::AboutText() const {
  static const char* contact[8] = {
      "Korvanta",
      "Control program for the Tarn RT serial PIC programmer boards",
      "Programs, reads, verifies, blank-checks and erases PIC chips",
      "in the board's socket or over ICSP",
      "Help: Help > Contents, and the manual page korvanta(1)",
      "Diagnosis: set KORVANTA_LOG to a file name to trace",
      "every message, status text and byte on the serial line",
      "Settings: pro.dat, in ~/.config/korvanta or beside the program",
  };
  std::string text = std::string(BoardModelOf(ProgrammerModel).FullName) + " PICmicro Programmer" + "\r\r";
  text += std::string(kVersionText) + "\r\r";
  text += std::string("Protocol: ") + kProtocolName + "\r\r";
  for (const char* line : contact) text += std::string(line) + "\r";
  text += "\r";
  text += "Design and programming: the Korvanta developers\r\r";
  text += "MPLAB\xC2\xAE is a registered trademark of Microchip";
  return text;
}

void TProjFm::About1Click() { InfoBox(AboutText()); }

void TProjFm::Version1Click() { Engine->QueryProtocol(); }

void TProjFm::Contents1Click() {
  if (Timer1.Enabled()) return;
  CurrentDirectory(AppDir);
  prompts.ShowHelp(HelpFileToRead(AppDir, HelpFile), 0);
  SetTheCurrentDirectory();
}

void TProjFm::ShowHelpTopic(int topic) { prompts.ShowHelp(HelpFileToRead(AppDir, HelpFile), topic); }
