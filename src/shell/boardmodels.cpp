// Board models, the window caption, the about box, the protocol query and help.
#include "base/boardmodels.h"

#include "base/strutil.h"
#include "base/textfile.h"
#include "engine/programmer.h"
#include "shell/tprojfm.h"

void TProjFm::SetProgramVersion(int model, bool followUp) {
  // A changed image is offered for saving while its chip is still selected: once the model
  // has changed, the selection is gone and a save could only refuse.
  if (followUp) FileSaveQuery(false);
  // Stored as given, while the lookups below go through ModelIndex: a model of 9 stays 9 here but
  // ticks and names row 5.
  ProgrammerModel = model;
  for (int i = 0; i < kBoardModels; ++i) ModelItem(i).Checked = i == ModelIndex(model);
  const bool polarity = BoardModelOf(model).ResetPolarity;
  // Boards without a choice of polarity get level 0 whatever the menu ticks say; the ticks
  // themselves are kept for the next board that uses them.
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

// Rebuilt from ModelTitle each time, so file names never pile up. kVersionText ends in a space,
// which gives "Tarn RT-21 v140904  <a.hex>" with two spaces before the file.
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

// Either polarity item flips the pair, so clicking the ticked one selects the other. ResetLevel is
// set before Reset1Click so that the reset starts with the new level.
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
  // The size must equal the number of strings: a spare entry would be null, and the loop below
  // builds a std::string from each.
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
