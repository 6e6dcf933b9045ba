// Loading, merging and reloading HEX files, and the recent files.
#include "shell/strutil.h"
#include "shell/textfile.h"
#include "shell/tprojfm.h"

namespace {

std::vector<std::string> SplitEntry(const std::string& entry) {
  std::vector<std::string> names;
  std::string name;
  for (char c : entry) {
    if (c == '+') {
      names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  names.push_back(name);
  return names;
}

}  // namespace

bool TProjFm::CheckFileNames(const std::string& entry) const {
  if (entry == "?") return false;
  for (const auto& name : SplitEntry(entry))
    if (!FileExists(name)) return false;
  return true;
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
  LoadedFiles.clear();
  if (entry == "?") return;
  for (const auto& name : SplitEntry(entry)) LoadedFiles.push_back(name);
}

void TProjFm::SetTheCurrentDirectory() {
  if (!CurrentDirectory(LastDir)) CurrentDirectory(AppDir);
}

bool TProjFm::DoLoadProcedure(bool, const std::string&) { return false; }
bool TProjFm::LoadMultipleHexFiles() { return true; }
void TProjFm::AddToRecentFileNamesMenu(const std::string&, bool) {}
void TProjFm::LoadButtClick() {}
void TProjFm::Merge1Click() {}
void TProjFm::Refresh1Click() {}
void TProjFm::Clear1Click() {}
void TProjFm::RecentFile1Click(int) {}
void TProjFm::AutoUpdateFiles1Click() {}
void TProjFm::EepLineModeClick() {}
