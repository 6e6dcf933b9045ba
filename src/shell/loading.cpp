// The window's file commands: Open, Merge, Refresh, Clear, the recent files and the EEPROM
// Override switch. Loading, merging and the recent files themselves are the project's.
#include <sys/stat.h>

#include "base/strutil.h"
#include "shell/tprojfm.h"

void TProjFm::ShowRecentFiles() {
  TMenuItem* items[4] = {&RecentFile1, &RecentFile2, &RecentFile3, &RecentFile4};
  for (int i = 0; i < 4; ++i) {
    std::string caption;
    if (RecentFiles[i] != "?")
      for (const auto& name : Project::SplitEntry(RecentFiles[i])) caption += " " + ExtractFileName(name);
    items[i]->Caption = LeftChars(caption, 80);
  }
}

std::string TProjFm::FileDialogDir() const {
  // The last file: the newest of the image's files, else the most recent entry.
  std::string last;
  if (!Image.LoadedFiles.empty())
    last = Image.LoadedFiles.back();
  else if (RecentFiles[0] != "?")
    last = Project::SplitEntry(RecentFiles[0]).back();
  const std::string dir = last.empty() ? std::string() : ExtractFilePath(last);
  struct stat st{};
  if (!dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
  return StartDir;
}

void TProjFm::SetTheCurrentDirectory() {
  if (!CurrentDirectory(LastDir)) CurrentDirectory(AppDir);
}

bool TProjFm::DoLoadProcedure(bool merge, const std::string& fileName) {
  if (!fileName.empty()) return Proj.DoLoadProcedure(merge, fileName, false);
  SetTheCurrentDirectory();
  OpenDialog1.Title = merge ? KORVANTA_CAPTION("Merge HEX File") : KORVANTA_CAPTION("Open HEX File");
  OpenDialog1.InitialDir = FileDialogDir();
  if (!prompts.ExecuteOpen(OpenDialog1)) return false;
  const bool loaded = Proj.DoLoadProcedure(merge, OpenDialog1.FileName, true);
  CurrentDirectory(AppDir);
  return loaded;
}

bool TProjFm::LoadMultipleHexFiles() {
  if (!ChipSelected()) return false;
  return Proj.LoadMultipleHexFiles();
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
  const std::string missing = Proj.MissingFile(Project::SplitEntry(chosen));
  if (!missing.empty()) {
    QuietMessage(Project::MissingFileText(missing), mtError);
    return;
  }
  for (int i = tag; i > 0; --i) RecentFiles[i] = RecentFiles[i - 1];
  RecentFiles[0] = chosen;
  SetRecentFileNames();
  SetFileNamesListFromFile(RecentFiles[0]);
  LoadMultipleHexFiles();
}

void TProjFm::AutoUpdateFiles1Click() {
  Options.AutoUpdate = !Options.AutoUpdate;
  ShowOptions();
}

void TProjFm::EepLineModeClick() {
  if (!Image.LoadedFiles.empty() && ChipSelected() && !FileSaveQuery(true)) return;
  Options.EepromOverride = !Options.EepromOverride;
  ShowOptions();
  LoadMultipleHexFiles();
}
