// The project's HEX files: reading one into the load buffers, opening and merging, reloading
// the loaded files, the recent files, and saving the image.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/strutil.h"
#include "base/textfile.h"
#include "image/overlap.h"
#include "project/project.h"

namespace {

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

const char* const kSaveProblem = "A problem occurred while trying to save the HEX file";

// The ROM records: 8 words a record, low byte first; words beyond the end of the image are
// written blank.
void AppendRomRecords(TextLines& out, const std::vector<int>& rom, int count, int blankHigh) {
  HexRecordBuilder record;
  int bytes[16];
  for (int first = 0; first < count; first += 8) {
    record.Start(0x10, 2 * first, 0);
    for (int w = first; w < first + 8; ++w) {
      const bool held = w < static_cast<int>(rom.size());
      bytes[2 * (w - first)] = held ? rom[w] : 0xFF;
      bytes[2 * (w - first) + 1] = held ? rom[w] >> 8 : blankHigh;
    }
    record.Bytes(bytes, 16);
    out.push_back(record.Finish());
  }
}

// The EEPROM records from `base`: `perRecord` bytes a record, each followed by 0x00 when
// `padded`; bytes beyond the end of the image are written as 0xFF.
void AppendEepromRecords(TextLines& out, const std::vector<int>& eeprom, int count, int base,
                         int perRecord, bool padded) {
  HexRecordBuilder record;
  for (int first = 0; first < count; first += perRecord) {
    const int stride = padded ? 2 : 1;
    record.Start(perRecord * stride, base + stride * first, 0);
    for (int e = first; e < first + perRecord; ++e) {
      record.Byte(e < static_cast<int>(eeprom.size()) ? eeprom[e] : 0xFF);
      if (padded) record.Byte(0);
    }
    out.push_back(record.Finish());
  }
}

bool AllHexDigits(const std::string& text) {
  for (char c : text)
    if (HexToDec(c) < 0) return false;
  return true;
}

}  // namespace

// A recent-file entry joins the full names of a file set with "+". A "+" within a name is
// written doubled, so it cannot be taken for the join (entries of older settings files, which
// never hold "++", read as they always did).
std::vector<std::string> Project::SplitEntry(const std::string& entry) {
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

std::string Project::FullRecentEntry(const std::string& entry) const {
  if (entry == "?") return entry;
  std::string full;
  for (const auto& name : SplitEntry(entry)) full += (full.empty() ? "" : "+") + EntryPart(FullFileName(name));
  return full;
}

std::string Project::MissingFile(const std::vector<std::string>& names) const {
  // A folder or a FIFO in a file's place is there: the reader names it as not a file.
  for (const auto& name : names)
    if (!FileExists(name) && !IsNotAFile(name)) return name;
  return "";
}

std::string Project::IncompleteHexText(const std::string& name, const std::string& why) {
  return name + " is not a complete HEX file (" + why + ")";
}

std::string Project::MissingFileText(const std::string& name) { return "HEX file not found\r\r" + name; }

std::string Project::OutsideDataText(const std::string& fileName, const OutsideData& outside) {
  return ExtractFileName(fileName) + " holds data outside the memory of the selected device.\r\r" +
         std::to_string(outside.bytes) + (outside.bytes == 1 ? " byte was" : " bytes were") +
         " not loaded, the first at address " + HexAddressText(outside.first) + ".";
}

bool Project::IncompleteFileAccepted(const std::string& fileName) {
  if (IncompleteHexFiles == IncompleteHex::Load) return true;
  TextLines lines;
  // A file that cannot be read, or that the reader refuses, is reported by the load.
  if (!ReadTextLines(fileName, lines)) return true;
  CheckedFile& checked = CheckedFiles[fileName] = CheckedFile{std::move(lines)};
  if (ScanHexLines(checked.lines) != -1) return true;
  checked.recordsWellFormed = true;
  const std::string why = IncompleteHexReason(checked.lines);
  if (why.empty()) return true;
  const std::string text = IncompleteHexText(ExtractFileName(fileName), why);
  if (IncompleteHexFiles == IncompleteHex::Ask && !events.Unattended())
    return events.Ask(Question::IncompleteHex, text + ". Load it anyway?", mbYesNo, mtConfirmation) == mrYes;
  events.Notice(text + ".", mtError);
  return false;
}

bool Project::CheckFileNames(const std::string& entry) const {
  return entry != "?" && MissingFile(SplitEntry(entry)).empty();
}

void Project::SetRecentFileNames() {
  if (RecentFiles[0] == "?")
    LastDir.clear();
  else
    LastDir = ExtractFilePath(SplitEntry(RecentFiles[0]).back());
  events.RecentFilesChanged();
}

void Project::SetFileNamesListFromFile(const std::string& entry) {
  Image.LoadedFiles.clear();
  if (entry == "?") return;
  for (const auto& name : SplitEntry(entry)) Image.LoadedFiles.push_back(FullFileName(name));
}

// ---- The HEX file reader ---------------------------------------------------------------------

bool Project::LoadTheHexFile(const std::string& fileName) {
  TextLines lines;
  bool wellFormed = false;
  // The lines the wholeness check read just now, or the file as it is now.
  if (auto checked = CheckedFiles.find(fileName); checked != CheckedFiles.end()) {
    lines = std::move(checked->second.lines);
    wellFormed = checked->second.recordsWellFormed;
    CheckedFiles.erase(checked);
  } else if (!ReadTextLines(fileName, lines)) {
    // A folder, a FIFO or a device is named as such (reading a FIFO would wait for ever).
    events.Message(IsNotAFile(fileName) ? "Error loading file\r\r" + NotAFileText(fileName) : "Error loading file",
                   mtError);
    return false;
  }
  WorkList = std::move(lines);

  std::string why;
  const int bad = wellFormed ? -1 : ScanHexLines(WorkList, &why);
  if (bad != -1) {
    events.Message("Error in HEX file - line " + std::to_string(bad) + " (" + why + ")\r\r" + ShownHexLine(WorkList[bad]),
                   mtError);
    return false;
  }

  FileRomData.assign(Chip.RomSize >= 0 ? Chip.RomSize + 1 : 0, Chip.BlankWord);
  FileEepromData.assign(Chip.EepromSize >= 0 ? Chip.EepromSize + 1 : 0, 255);

  std::string kind;
  int failed = ExtractRomData(WorkList, Chip, FileRomData);
  if (failed != -1) {
    kind = "ROM";
  } else if ((failed = ExtractEepromData(WorkList, Chip, Options.EepromOverride, FileEepromData)) != -1) {
    kind = "EEPROM";
  } else if ((failed = ExtractIdData(WorkList, Chip, FileIdText)) != -1) {
    kind = "ID";
  } else {
    FileIdText = FileIdText.substr(0, static_cast<size_t>(Chip.Family().idDigits));
    if ((failed = ExtractFuseData(WorkList, Chip, FuseWordBits(Chip, Fuses), FileFuseValue)) != -1) kind = "FUSE";
  }
  if (failed != -1) {
    events.Message("Error in HEX file - " + kind + "\r\r" + "Line: " + std::to_string(failed) + "\r\r" +
                       ShownHexLine(WorkList[failed]),
                   mtError);
    return false;
  }

  // Words wider than the core: ask once, then mask every word.
  for (int word : FileRomData) {
    if (word > Chip.BlankWord) {
      if (events.Ask(Question::CoreType,
                     "This data appears to be for a different core type\rand may not function with the selected "
                     "device.\r\rData will be truncated. Continue loading?",
                     mbYesNo, mtConfirmation) != mrYes)
        return false;
      break;
    }
  }
  for (int& word : FileRomData) word &= Chip.BlankWord;
  FileOutside = FindOutsideData(WorkList, Chip, Options.EepromOverride);
  return true;
}

// ---- Loading, merging and reloading ------------------------------------------------------------

bool Project::DoLoadProcedure(bool merge, const std::string& name, bool chosen) {
  if (chosen) {
    // Asked before anything changes: No leaves the image as it was.
    CheckedFiles.clear();
    if (!IncompleteFileAccepted(name)) {
      CheckedFiles.clear();
      return false;
    }
    if (!merge) ResetCodeMemory(true, true);
    if (merge && !MergeOverlapAccepted(name)) {
      CheckedFiles.clear();
      return false;
    }
  }
  UpdateIDedit();
  if (!merge) events.EditorRows(Chip.RomSize + 1, Chip.EepromSize + 1);

  // A folder or a FIFO is not loaded, and the reader says so; a missing file fails quietly.
  const bool loaded = (FileExists(name) || IsNotAFile(name)) && LoadTheHexFile(name);
  if (chosen) CheckedFiles.clear();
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
      Image.IdText = FileIdText;
      for (int n = 1; n <= 7; ++n) Image.FuseValue[n] = FileFuseValue[n];
    }
    events.FusesChanged();
    if (chosen) {
      Image.LoadedFiles.push_back(name);
      AddToRecentFileNamesMenu(name, merge);
    }
    LastDir = ExtractFilePath(name);
    CreateCodeData();
  } else if (!(merge && chosen)) {
    // A failed open or reload leaves no half-loaded image behind. A failed Merge command
    // keeps the image as it was: nothing of the file has reached it.
    ResetCodeMemory(false, true);
    events.EditorRows(1, 1);
  }
  events.DisplayCodeLines();
  events.FilesChanged();
  events.Status("Ready");
  events.LoadEnded();
  if (loaded && FileOutside.bytes > 0) ReportOutsideData(name);
  return loaded;
}

void Project::ReportOutsideData(const std::string& fileName) {
  if (Image.Outside.bytes == 0) Image.OutsideFile = fileName;
  Image.Outside.bytes += FileOutside.bytes;
  if (Image.Outside.first < 0) Image.Outside.first = FileOutside.first;
  events.Remark(OutsideDataText(fileName, FileOutside));
}

bool Project::LoadMultipleHexFiles() {
  if (Image.LoadedFiles.empty()) return true;
  // A file that has gone is named, and the image stays as it was: nothing is reloaded.
  const std::string missing = MissingFile(Image.LoadedFiles);
  if (!missing.empty()) {
    events.Notice(MissingFileText(missing), mtError);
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
  bool loaded = DoLoadProcedure(false, files[0], false);
  for (size_t i = 1; loaded && i < files.size(); ++i) loaded = DoLoadProcedure(true, files[i], false);
  CheckedFiles.clear();
  return loaded;
}

void Project::AddToRecentFileNamesMenu(const std::string& name, bool merge) {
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

bool Project::MergeOverlapAccepted(const std::string& fileName) {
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
  return events.Ask(Question::MergeOverlap, question, mbYesNo, mtConfirmation) == mrYes;
}

// ---- Saving ------------------------------------------------------------------------------------

std::string Project::WithHexExtension(const std::string& name) {
  // As a file dialog adds its default suffix: to a name with no dot at all.
  const std::string file = ExtractFileName(name);
  if (file.empty() || file.find('.') != std::string::npos) return name;
  return name + ".hex";
}

void Project::SaveImage(const std::function<std::string()>& chooseFile) {
  SaveFailed = false;
  if (Image.Empty()) {
    events.Message("Nothing to save", mtInformation);
    return;
  }
  events.Status("Saving...");
  const std::string name = chooseFile();
  if (!name.empty()) {
    SetProgrammingDataSize();
    const bool written = Chip.Family().inhx32 ? SaveINHX32File(name) : SaveINHX8MFile(name);
    if (written) {
      Image.LoadedFiles = {name};
      AddToRecentFileNamesMenu(name, false);
      LastDir = ExtractFilePath(name);
      events.FilesChanged();
      Image.DataChanged = false;
    } else {
      SaveFailed = true;
    }
  }
  events.Status("Program Ready");
}

bool Project::SaveINHX8MFile(const std::string& fileName) {
  WorkList.clear();
  WorkList.reserve(RomCount / 8 + EepromCount / 4 + 8, 44 * (RomCount / 8 + EepromCount / 4 + 8));
  const CoreFamily& core = Chip.Family();
  AppendRomRecords(WorkList, Image.RomData, RomCount, core.blankWord >> 8);

  // The ID of 16F54/16F57 and core type 12 chips follows the program memory, where the
  // reader takes it.
  const bool idAfterRom = Chip.IdFollowsRomInFiles();
  if (core.idInFiles || idAfterRom) {
    const int base = idAfterRom ? 2 * Chip.RomSize : static_cast<int>(core.eepromHexAddress);
    AppendEepromRecords(WorkList, Image.EepromData, EepromCount, base, 8, true);
    const std::string id = Image.IdText.substr(0, 4);
    if (id.size() < 4 || !AllHexDigits(id)) {
      events.Message(kSaveProblem, mtError);
      return false;
    }
    std::string body = "08" + MyIntToHex(idAfterRom ? 2 * Chip.RomSize : static_cast<int>(core.idHexAddress), 4) + "00";
    for (char c : id) body += std::string("0") + c + "00";
    WorkList.push_back(HexRecord(body));
  }

  WorkList.push_back(HexRecord("02" + MyIntToHex(static_cast<int>(core.ConfigHexAddress(1)), 4) + "00" + MyIntToHex(Image.FuseValue[1], 2) +
                               MyIntToHex(Image.FuseValue[1] >> 8, 2)));
  if (Chip.FuseCount == 2)
    WorkList.push_back(HexRecord("02401000" + MyIntToHex(Image.FuseValue[2], 2) + MyIntToHex(Image.FuseValue[2] >> 8, 2)));
  WorkList.push_back(":00000001FF");

  if (!WriteTextLinesSafely(fileName, WorkList)) {
    events.Message(kSaveProblem, mtError);
    return false;
  }
  return true;
}

bool Project::SaveINHX32File(const std::string& fileName) {
  WorkList.clear();
  WorkList.reserve(RomCount / 8 + EepromCount / 16 + 8, 44 * (RomCount / 8 + EepromCount / 16 + 8));
  const CoreFamily& core = Chip.Family();
  // The upper address record of a place of the core's layout, and the place's address within it.
  auto upper = [&](uint32_t address) {
    WorkList.push_back(HexRecord("02000004" + MyIntToHex(static_cast<int>(address >> 16), 4)));
  };
  auto low = [](uint32_t address) { return MyIntToHex(static_cast<int>(address & 0xFFFF), 4); };
  WorkList.push_back(":020000040000FA");
  AppendRomRecords(WorkList, Image.RomData, RomCount, core.blankWord >> 8);

  upper(core.idHexAddress);
  std::string id = Image.IdText;
  if (id.size() < 8) id = std::string(8 - id.size(), 'F') + id;
  id = id.substr(0, 8);
  Image.IdText = id;
  if (!AllHexDigits(id)) {
    events.Message(kSaveProblem, mtError);
    return false;
  }
  std::string body = "08" + low(core.idHexAddress) + "00";
  for (char c : id) body += std::string("0") + c;
  WorkList.push_back(HexRecord(body));

  // All seven fuse words, as the reader takes them back.
  upper(core.ConfigHexAddress(1));
  body = "0E" + low(core.ConfigHexAddress(1)) + "00";
  for (int n = 1; n <= 7; ++n) body += MyIntToHex(Image.FuseValue[n], 2) + MyIntToHex(Image.FuseValue[n] >> 8, 2);
  WorkList.push_back(HexRecord(body));

  if (EepromCount != 0) {
    upper(core.eepromHexAddress);
    AppendEepromRecords(WorkList, Image.EepromData, EepromCount, static_cast<int>(core.eepromHexAddress & 0xFFFF), 16, false);
  }
  WorkList.push_back(":00000001FF");

  if (!WriteTextLinesSafely(fileName, WorkList)) {
    events.Message(kSaveProblem, mtError);
    return false;
  }
  return true;
}
