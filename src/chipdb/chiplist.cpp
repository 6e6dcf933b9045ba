// Loading the chip list into the selector and selecting a chip.
#include "chipdb/chipfile.h"
#include "shell/boardmodels.h"
#include "shell/strutil.h"
#include "shell/textfile.h"
#include "shell/tprojfm.h"

namespace {

bool IsChipNameLine(std::string_view line) { return StartsWith(line, "CHIPNAME="); }

// An entry the selector offers: its CHIPNAME= line is followed by INCLUDE=Y.
bool IsOfferedEntry(const TextLines& list, size_t l) {
  return IsChipNameLine(list[l]) && l + 1 < list.size() && list[l + 1] == "INCLUDE=Y";
}

}  // namespace

bool TProjFm::CheckAndLoadChipData() {
  // A reload starts from an empty selector, so a failed one never leaves items that point
  // into a list they no longer belong to; with no chip selected, the chip commands are off.
  ChipSelect.Clear();
  DisableChipCommands();
  ChipList.clear();
  const std::string path = ChipFileName();
  if (FileExists(path) && !ReadTextLines(path, ChipList)) ChipList.clear();

  bool loaded = false;
  if (ChipList.empty()) {
    // A folder, a FIFO or a device in the chip file's place is named (it is never read).
    ErrorBox(IsNotAFile(path) ? std::string(kChipFileMissingText) + "\r\r" + NotAFileText(path)
                              : std::string(kChipFileMissingText));
  } else {
    const int bad = SyntaxCheckChipList(ChipList, SyntaxErrorChip);
    if (bad != -1) {
      const size_t line = static_cast<size_t>(bad);
      const std::string text = line < ChipList.size() ? std::string(ChipList[line]) : std::string();
      ErrorBox(ChipSyntaxErrorText(SyntaxErrorChip, bad, text));
    } else {
      DeleteUnwantedChipData();
      if (ExtractChipNames() == 0)
        ErrorBox(kChipFileNoChipsText);
      else
        loaded = true;
    }
  }
  Image.RomData.clear();
  Repaint();
  return loaded;
}

void TProjFm::DeleteUnwantedChipData() {
  const bool flashOnly = BoardModelOf(ProgrammerModel).FlashOnly;
  // The lines kept are moved to the front in one pass.
  const size_t size = ChipList.size();
  size_t kept = 0;
  size_t l = 0;
  while (l < size) {
    bool remove = false;
    if (IsChipNameLine(ChipList[l])) {
      auto lineIs = [&](size_t offset, const char* text) { return l + offset < size && ChipList[l + offset] == text; };
      remove = lineIs(1, "INCLUDE=N");
      if (flashOnly && (lineIs(4, "FLASHCHIP=N") || StartsWith(ChipList[l], "CHIPNAME=16C"))) remove = true;
    }
    if (!remove) {
      if (kept != l) ChipList.Move(kept, l);
      ++kept;
      ++l;
      continue;
    }
    // The header, then everything up to the next entry's CHIPNAME= line.
    size_t end = std::min(l + 17, size);
    while (end < size && !IsChipNameLine(ChipList[end])) ++end;
    l = end;
  }
  ChipList.resize(kept);
}

int TProjFm::ExtractChipNames() {
  ChipSelect.Clear();
  for (size_t l = 0; l < ChipList.size(); ++l)
    if (IsOfferedEntry(ChipList, l)) ChipSelect.Items.emplace_back(ChipList[l].substr(9, 8));
  return static_cast<int>(ChipSelect.Items.size());
}

int TProjFm::FindChipCBText(const std::string& name) const {
  const std::string wanted = StartsWith(name, "PIC") ? name.substr(3) : name;
  for (size_t i = 0; i < ChipSelect.Items.size(); ++i)
    if (ChipSelect.Items[i] == wanted) return static_cast<int>(i);
  return -1;
}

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

  ICSPMode1.Checked = false;
  ICSPLabel.Caption.clear();

  // Every field of ChipInfo is replaced together.
  Chip = ChipInfo{};
  Chip.IdAfterRom = name == "16F54" || name == "16F57";
  FlyWindow1.Enabled = true;
  FuseButt.Enabled = true;

  Chip.FuseListWord.fill(-1);
  FuseEditFM.ResetFuseEdits();

  OscalButt.Enabled = false;
  Chip.IdLength = 4;
  FuseEditFM.IDedit.MaxLength = 4;
  FuseEditFM.IDLabel.Visible = true;
  FuseEditFM.IDedit.Visible = true;
  Chip.ProgramFlags = 0;

  ExtractChipInfo();

  Chip.ChooseFamily();
  Chip.ProgramFlags = ProgramFlagsOf(Chip);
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

  if (Chip.ICSPOnly && !ICSPMode1.Checked) {
    if (!StartupPending) InfoBox("This chip requires ICSP Mode to be enabled.");
    Repaint();
    ICSPMode1Click();
  }
}

std::string TProjFm::ChipWithIdText(int id) const { return ::ChipWithIdText(ChipFileName(), id); }

void TProjFm::ExtractChipInfo() {
  Chip.FlashChip = false;
  if (!ChipSelected()) return;

  // Entry i of the selector is the i-th offered entry of the list.
  size_t first = ChipList.size();
  int count = -1;
  for (size_t l = 0; l < ChipList.size(); ++l) {
    if (IsOfferedEntry(ChipList, l) && ++count == ChipSelect.ItemIndex) {
      first = l;
      break;
    }
  }
  if (first == ChipList.size()) return;

  ReadChipHeader(ChipList, first, Chip);

  for (size_t l = first + kChipHeaderLines; l < ChipList.size() && IsListLine(ChipList[l]); ++l) {
    const FuseListLine list = ReadListLine(ChipList[l]);
    if (list.Number < 1 || list.Number > kFuseLists) break;
    const size_t n = static_cast<size_t>(list.Number);
    FuseEditFM.Labels[n].Visible = true;
    FuseEditFM.Lists[n].Visible = true;
    Chip.FuseListWord[n] = list.FuseWord;
    FuseEditFM.Labels[n].Caption = list.Label;
    FuseEditFM.Lists[n].Items = list.Items;
    FuseEditFM.Lists[n].ItemIndex = FuseEditFM.Lists[n].Items.empty() ? -1 : 0;
  }
}
