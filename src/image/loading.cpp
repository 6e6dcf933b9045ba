// Loading, merging and reloading HEX files, and the recent files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "image/overlap.h"
#include "shell/strutil.h"
#include "shell/textfile.h"
#include "shell/trace.h"
#include "shell/tprojfm.h"

namespace {

// A recent-file entry joins the full names of a file set with "+". A "+" within a name is
// written doubled, so it cannot be taken for the join (entries of older settings files, which
// never hold "++", read as they always did).
std::vector<std::string> SplitEntry(const std::string& entry) {
  std::vector<std::string> names;
  std::string name;
  for (size_t i = 0; i < entry.size(); ++i) {
    const char c = entry[i];
    if (c == '+' && i + 1 < entry.size() && entry[i + 1] == '+') {
      name += '+';
      ++i;
    } else if (c == '+') {
      names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  names.push_back(name);
  return names;
}

std::string EntryPart(const std::string& name) {
  std::string part;
  for (char c : name) part += c == '+' ? std::string("++") : std::string(1, c);
  return part;
}

// A name relative to the folder current now, made full, so that a later reload finds the
// file whatever folder is current then.
std::string FullFileName(const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return name;
  std::string dir = buffer;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + name;
}

}  // namespace

std::string TProjFm::FullRecentEntry(const std::string& entry) const {
  if (entry == "?") return entry;
  std::string full;
  for (const auto& name : SplitEntry(entry)) full += (full.empty() ? "" : "+") + EntryPart(FullFileName(name));
  return full;
}

std::string TProjFm::MissingFile(const std::vector<std::string>& names) const {
  // A folder or a FIFO in a file's place is there: the reader names it as not a file.
  for (const auto& name : names)
    if (!FileExists(name) && !IsNotAFile(name)) return name;
  return "";
}

std::string TProjFm::IncompleteHexText(const std::string& name, const std::string& why) {
  return name + " is not a complete HEX file (" + why + ")";
}

bool TProjFm::IncompleteFileAccepted(const std::string& fileName) {
  if (IncompleteHexFiles == IncompleteHex::Load) return true;
  TextLines lines;
  // A file that cannot be read, or that the reader refuses, is reported by the load.
  if (!ReadTextLines(fileName, lines)) return true;
  TextLines& checked = CheckedFiles[fileName] = std::move(lines);
  if (ScanHexLines(checked) != -1) return true;
  const std::string why = IncompleteHexReason(checked);
  if (why.empty()) return true;
  const std::string text = IncompleteHexText(ExtractFileName(fileName), why);
  if (IncompleteHexFiles == IncompleteHex::Ask && !QuietMode) return AskYesNo(Question::IncompleteHex, text + ". Load it anyway?");
  QuietMessage(text + ".", mtError);
  return false;
}

std::string TProjFm::MissingFileText(const std::string& name) { return "HEX file not found\r\r" + name; }

bool TProjFm::CheckFileNames(const std::string& entry) const {
  return entry != "?" && MissingFile(SplitEntry(entry)).empty();
}

void TProjFm::SetRecentFileNames() {
  TMenuItem* items[4] = {&RecentFile1, &RecentFile2, &RecentFile3, &RecentFile4};
  for (int i = 0; i < 4; ++i) {
    std::string caption;
    if (RecentFiles[i] != "?")
      for (const auto& name : SplitEntry(RecentFiles[i])) caption += " " + ExtractFileName(name);
    items[i]->Caption = LeftChars(caption, 80);
  }
  if (RecentFiles[0] == "?")
    LastDir.clear();
  else
    LastDir = ExtractFilePath(SplitEntry(RecentFiles[0]).back());
}

void TProjFm::SetFileNamesListFromFile(const std::string& entry) {
  Image.LoadedFiles.clear();
  if (entry == "?") return;
  for (const auto& name : SplitEntry(entry)) Image.LoadedFiles.push_back(FullFileName(name));
}

std::string TProjFm::FileDialogDir() const {
  // The last file: the newest of the image's files, else the most recent entry.
  std::string last;
  if (!Image.LoadedFiles.empty())
    last = Image.LoadedFiles.back();
  else if (RecentFiles[0] != "?")
    last = SplitEntry(RecentFiles[0]).back();
  const std::string dir = last.empty() ? std::string() : ExtractFilePath(last);
  struct stat st{};
  if (!dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
  return StartDir;
}

void TProjFm::SetTheCurrentDirectory() {
  if (!CurrentDirectory(LastDir)) CurrentDirectory(AppDir);
}

bool TProjFm::DoLoadProcedure(bool merge, const std::string& fileName) {
  std::string name = fileName;
  const bool fromDialog = name.empty();
  if (fromDialog) {
    SetTheCurrentDirectory();
    OpenDialog1.Title = merge ? KORVANTA_CAPTION("Merge HEX File") : KORVANTA_CAPTION("Open HEX File");
    OpenDialog1.InitialDir = FileDialogDir();
    if (!prompts.ExecuteOpen(OpenDialog1)) return false;
    name = OpenDialog1.FileName;
    // Asked before anything changes: No leaves the image as it was.
    CheckedFiles.clear();
    if (!IncompleteFileAccepted(name)) {
      CheckedFiles.clear();
      CurrentDirectory(AppDir);
      return false;
    }
    if (!merge) ResetCodeMemory(true, true);
    if (merge && !MergeOverlapAccepted(name)) {
      CheckedFiles.clear();
      CurrentDirectory(AppDir);
      return false;
    }
  }
  UpdateIDedit();
  if (!merge) {
    EditCodeFm.ROMGrid.SetRowCount(Chip.RomSize + 1);
    EditCodeFm.EEPROMGrid.SetRowCount(Chip.EepromSize + 1);
  }

  // A folder or a FIFO is not loaded, and the reader says so; a missing file fails quietly.
  const bool loaded = (FileExists(name) || IsNotAFile(name)) && LoadTheHexFile(name);
  if (fromDialog) CheckedFiles.clear();
  if (loaded) {
    if (merge) {
      // Only blank words and bytes of the image take the file's data: the first file wins.
      const size_t words = std::min(Image.RomData.size(), FileRomData.size());
      for (size_t a = 0; a < words; ++a)
        if (Image.RomData[a] == Chip.BlankWord) Image.RomData[a] = FileRomData[a];
      const size_t bytes = std::min(Image.EepromData.size(), FileEepromData.size());
      for (size_t a = 0; a < bytes; ++a)
        if (Image.EepromData[a] == 255) Image.EepromData[a] = FileEepromData[a];
    } else {
      if (Image.RomData.size() < FileRomData.size()) Image.RomData.resize(FileRomData.size());
      std::copy(FileRomData.begin(), FileRomData.end(), Image.RomData.begin());
      if (Image.EepromData.size() < FileEepromData.size()) Image.EepromData.resize(FileEepromData.size());
      std::copy(FileEepromData.begin(), FileEepromData.end(), Image.EepromData.begin());
      SetIdText(FileIdText);
      for (int n = 1; n <= 7; ++n) Image.FuseValue[n] = FileFuseValue[n];
    }
    UpdateFuses16();
    if (fromDialog) {
      Image.LoadedFiles.push_back(name);
      AddToRecentFileNamesMenu(name, merge);
    }
    LastDir = ExtractFilePath(name);
    CreateCodeData();
  } else if (!(merge && fromDialog)) {
    // A failed open or reload leaves no half-loaded image behind. A failed Merge command
    // keeps the image as it was: nothing of the file has reached it.
    ResetCodeMemory(false, true);
    EditCodeFm.ROMGrid.SetRowCount(1);
    EditCodeFm.EEPROMGrid.SetRowCount(1);
  }
  DisplayCodeLines();
  SetCaption();
  SetStatus("Ready");
  CurrentDirectory(AppDir);
  if (loaded && FileOutside.bytes > 0) ReportOutsideData(name);
  return loaded;
}

std::string TProjFm::OutsideDataText(const std::string& fileName, const OutsideData& outside) {
  return ExtractFileName(fileName) + " holds data outside the memory of the selected device.\r\r" +
         std::to_string(outside.bytes) + (outside.bytes == 1 ? " byte was" : " bytes were") +
         " not loaded, the first at address " + HexAddressText(outside.first) + ".";
}

void TProjFm::ReportOutsideData(const std::string& fileName) {
  if (Image.Outside.bytes == 0) Image.OutsideFile = fileName;
  Image.Outside.bytes += FileOutside.bytes;
  if (Image.Outside.first < 0) Image.Outside.first = FileOutside.first;
  const std::string text = OutsideDataText(fileName, FileOutside);
  if (QuietMode)
    trace::Message(MsgDlgTypeName(mtInformation), MsgDlgButtonsName(mbOK), text, "not shown (quiet mode)");
  else
    InfoBox(text);
}

bool TProjFm::LoadMultipleHexFiles() {
  if (!ChipSelected()) return false;
  if (Image.LoadedFiles.empty()) return true;
  // A file that has gone is named, and the image stays as it was: nothing is reloaded.
  const std::string missing = MissingFile(Image.LoadedFiles);
  if (!missing.empty()) {
    QuietMessage(MissingFileText(missing), mtError);
    return false;
  }
  // So is a file that is not whole, unless it is to be loaded anyway.
  CheckedFiles.clear();
  for (const std::string& file : Image.LoadedFiles) {
    if (!IncompleteFileAccepted(file)) {
      CheckedFiles.clear();
      return false;
    }
  }
  ResetCodeMemory(true, false);
  const std::vector<std::string> files = Image.LoadedFiles;  // a failed load empties Image.LoadedFiles
  bool loaded = DoLoadProcedure(false, files[0]);
  for (size_t i = 1; loaded && i < files.size(); ++i) loaded = DoLoadProcedure(true, files[i]);
  CheckedFiles.clear();
  return loaded;
}

void TProjFm::AddToRecentFileNamesMenu(const std::string& name, bool merge) {
  const std::string part = EntryPart(name);
  if (merge && Image.LoadedFiles.size() > 1) {
    RecentFiles[0] += "+" + part;
  } else if (RecentFiles[0] != part) {
    RecentFiles[3] = RecentFiles[2];
    RecentFiles[2] = RecentFiles[1];
    RecentFiles[1] = RecentFiles[0];
    RecentFiles[0] = part;
  }
  SetRecentFileNames();
}

void TProjFm::LoadButtClick() {
  if (!IsChipSelected() || !FileSaveQuery(true)) return;
  DoLoadProcedure(false, "");
}

void TProjFm::Merge1Click() {
  if (!IsChipSelected()) return;
  // Into an empty image a merge is an open (which blanks the image once a file is chosen).
  DoLoadProcedure(!Image.Empty(), "");
}

bool TProjFm::MergeOverlapAccepted(const std::string& fileName) {
  if (!AskMergeOverlap || Image.LoadedFiles.empty()) return true;
  std::vector<HexFileLines> files;
  for (const std::string& loaded : Image.LoadedFiles) {
    HexFileLines f{loaded, {}};
    if (ReadTextLines(loaded, f.lines)) files.push_back(std::move(f));
  }
  HexFileLines added{fileName, {}};
  if (!ReadTextLines(fileName, added.lines)) return true;  // the open reports it
  files.push_back(std::move(added));
  std::vector<MergeOverlap> overlaps;
  for (const MergeOverlap& o : FindMergeOverlaps(files))
    if (o.second == fileName) overlaps.push_back(o);
  if (overlaps.empty()) return true;
  const std::string question = ExtractFileName(fileName) +
                               " and the loaded files define the same addresses with different data:\r\r" +
                               DescribeOverlaps(overlaps, 8, "\r") +
                               "\rMerge it anyway? Where both give a word, the image keeps its own.";
  return AskYesNo(Question::MergeOverlap, question);
}

// A reload replaces the image with the files: changes made since are offered for saving first.
void TProjFm::Refresh1Click() {
  if (!Image.LoadedFiles.empty() && ChipSelected() && !FileSaveQuery(true)) return;
  LoadMultipleHexFiles();
}

void TProjFm::Clear1Click() {
  if (!FileSaveQuery(true)) return;
  ResetCodeMemory(false, true);
  SetCaption();
}

void TProjFm::RecentFile1Click(int tag) {
  if (!IsChipSelected() || !FileSaveQuery(true)) return;
  TMenuItem* items[4] = {&RecentFile1, &RecentFile2, &RecentFile3, &RecentFile4};
  if (tag < 0 || tag > 3 || items[tag]->Caption.empty()) return;
  const std::string chosen = RecentFiles[tag];
  // A file of the set that has moved: say so, and keep the image and the list as they are.
  const std::string missing = MissingFile(SplitEntry(chosen));
  if (!missing.empty()) {
    QuietMessage(MissingFileText(missing), mtError);
    return;
  }
  for (int i = tag; i > 0; --i) RecentFiles[i] = RecentFiles[i - 1];
  RecentFiles[0] = chosen;
  SetRecentFileNames();
  SetFileNamesListFromFile(RecentFiles[0]);
  LoadMultipleHexFiles();
}

void TProjFm::AutoUpdateFiles1Click() { AutoUpdateFiles1.Checked = !AutoUpdateFiles1.Checked; }

void TProjFm::EepLineModeClick() {
  if (!Image.LoadedFiles.empty() && ChipSelected() && !FileSaveQuery(true)) return;
  EepLineMode.Checked = !EepLineMode.Checked;
  LoadMultipleHexFiles();
}

void TProjFm::ResetCodeMemory(bool fillBlank, bool clearFiles) {
  Image.Reset(Chip, fillBlank, clearFiles);
  CodeLines.clear();
  const std::string blankId(static_cast<size_t>(Chip.Family().idDigits), 'F');
  SetIdText(blankId);
  FuseEditFM.IDedit.MaxLength = static_cast<int>(blankId.size());
  CodeImage.PaintWhite();
  // No figures yet: a blank image is filled only for the load that follows, which shows its own.
  RefreshImageHint(false);
  CodeScroll.Max = 0;
  if (CodeScroll.Position > CodeScroll.Max) CodeScroll.Position = CodeScroll.Max;
  FuseEditFM.SelectFirstOptions();
}
