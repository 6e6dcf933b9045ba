// The chip selector: the chip list loaded into it and a chip selected. The chip list and the
// selected chip's ChipInfo are the project's.
#include "base/strutil.h"
#include "shell/tprojfm.h"

bool TProjFm::CheckAndLoadChipData() {
  // A reload starts from an empty selector, so a failed one never leaves items that point
  // into a list they no longer belong to; with no chip selected, the chip commands are off.
  ChipSelect.Clear();
  DisableChipCommands();
  const bool loaded = Proj.CheckAndLoadChipData(ProgrammerModel);
  ChipSelect.Items = Proj.ChipNames;
  Repaint();
  return loaded;
}

int TProjFm::FindChipCBText(const std::string& name) const { return FindChipName(ChipSelect.Items, name); }

void TProjFm::ChipSelectChange() {
  PreSelectChip();
  SetStatus("Ready");
}

void TProjFm::PreSelectChip() {
  FileSaveQuery(false);  // asks only when the image holds unsaved changes
  SelectTheChip();
  ResetCodeMemory(false, true);
  SetCaption();
}

void TProjFm::SelectTheChip() {
  if (!ChipSelected()) return;
  const std::string name = SelectedChipName();

  ICSPLabel.Caption.clear();
  FlyWindow1.Enabled = true;
  FuseButt.Enabled = true;
  FuseEditFM.ResetFuseEdits();
  FuseEditFM.IDLabel.Visible = true;
  FuseEditFM.IDedit.Visible = true;

  Proj.SelectTheChip(ChipSelect.ItemIndex, name);
  ShowOptions();  // ICSP off

  FuseEditFM.ShowFuseModel(Fuses);
  FuseEditFM.IDedit.MaxLength = Chip.IdLength;
  OscalButt.Enabled = Chip.CalWord && Chip.Family().oscalButton;
  if (!Chip.Family().idShown) {
    FuseEditFM.IDLabel.Visible = false;
    FuseEditFM.IDedit.Visible = false;
  }

  OSCAL1.Enabled = OscalButt.Enabled;
  for (TButton* b : {&SaveButt, &ReadButt, &VerfButt}) b->Enabled = true;
  for (TMenuItem* m : {&Save1, &Read1, &Verify1}) m->Enabled = true;

  DrawTheSocket();

  const bool debugVector = StartsWith(name, "18F");
  ReadDebug.Enabled = debugVector;
  WriteDebug.Enabled = debugVector;

  if (Proj.NeedsIcspSwitchedOn(StartupPending)) ICSPMode1Click();
}
