// The HEX file reader: one file into the load buffers, for the selected chip.
#include <string>

#include "image/hex.h"
#include "shell/textfile.h"
#include "shell/tprojfm.h"

bool TProjFm::LoadTheHexFile(const std::string& fileName) {
  TextLines lines;
  // The lines the wholeness check read just now, or the file as it is now.
  if (auto checked = CheckedFiles.find(fileName); checked != CheckedFiles.end()) {
    lines = std::move(checked->second);
    CheckedFiles.erase(checked);
  } else if (!ReadTextLines(fileName, lines)) {
    // A folder, a FIFO or a device is named as such (reading a FIFO would wait for ever).
    ErrorBox(IsNotAFile(fileName) ? "Error loading file\r\r" + NotAFileText(fileName) : "Error loading file");
    return false;
  }
  WorkList = std::move(lines);

  std::string why;
  const int bad = ScanHexLines(WorkList, &why);
  if (bad != -1) {
    ErrorBox("Error in HEX file - line " + std::to_string(bad) + " (" + why + ")\r\r" + ShownHexLine(WorkList[bad]));
    return false;
  }

  FileRomData.assign(Chip.RomSize >= 0 ? Chip.RomSize + 1 : 0, Chip.BlankWord);
  FileEepromData.assign(Chip.EepromSize >= 0 ? Chip.EepromSize + 1 : 0, 255);

  std::string kind;
  int failed = NewExtractROMData();
  if (failed != -1) {
    kind = "ROM";
  } else if ((failed = NewExtractEEPROMData()) != -1) {
    kind = "EEPROM";
  } else if ((failed = NewExtractIDData()) != -1) {
    kind = "ID";
  } else {
    FileIdText = FileIdText.substr(0, static_cast<size_t>(Chip.Family().idDigits));
    if ((failed = NewExtractFuseData()) != -1) kind = "FUSE";
  }
  if (failed != -1) {
    ErrorBox("Error in HEX file - " + kind + "\r\r" + "Line: " + std::to_string(failed) + "\r\r" +
             ShownHexLine(WorkList[failed]));
    return false;
  }

  // Words wider than the core: ask once, then mask every word.
  for (int word : FileRomData) {
    if (word > Chip.BlankWord) {
      if (!AskYesNo(Question::CoreType, "This data appears to be for a different core type\rand may not function with the selected "
                    "device.\r\rData will be truncated. Continue loading?"))
        return false;
      break;
    }
  }
  for (int& word : FileRomData) word &= Chip.BlankWord;
  FileOutside = FindOutsideData(WorkList, Chip, EepLineMode.Checked);
  return true;
}

int TProjFm::ScanHexFile() { return ScanHexLines(WorkList); }
int TProjFm::NewExtractROMData() { return ExtractRomData(WorkList, Chip, FileRomData); }
int TProjFm::NewExtractEEPROMData() {
  return ExtractEepromData(WorkList, Chip, EepLineMode.Checked, FileEepromData);
}
int TProjFm::NewExtractIDData() { return ExtractIdData(WorkList, Chip, FileIdText); }
int TProjFm::NewExtractFuseData() {
  return ExtractFuseData(WorkList, Chip, FuseWordBits(Chip, Fuses), FileFuseValue);
}
