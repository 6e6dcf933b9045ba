// The HEX file writer and the save question.
#include "image/hex.h"
#include "shell/textfile.h"
#include "shell/tprojfm.h"

namespace {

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
    // Padding doubles both the record length and the address step: with base 0x4200 and 8 bytes a
    // record, the second record has 16 data bytes and starts at 0x4210.
    const int stride = padded ? 2 : 1;
    record.Start(perRecord * stride, base + stride * first, 0);
    for (int e = first; e < first + perRecord; ++e) {
      record.Byte(e < static_cast<int>(eeprom.size()) ? eeprom[e] : 0xFF);
      if (padded) record.Byte(0);
    }
    out.push_back(record.Finish());
  }
}

// Empty text passes, so a caller that needs a fixed number of digits must check the length as
// well.
bool AllHexDigits(const std::string& text) {
  for (char c : text)
    if (HexToDec(c) < 0) return false;
  return true;
}

}  // namespace

bool TProjFm::IsChipSelected() {
  if (ChipSelect.ItemIndex == -1) {
    QuietMessage("Please select a processor", mtInformation);
    return false;
  }
  return true;
}

std::string TProjFm::WithHexExtension(const std::string& name) {
  // As a file dialog adds its default suffix: to a name with no dot at all.
  const std::string file = ExtractFileName(name);
  if (file.empty() || file.find('.') != std::string::npos) return name;
  return name + ".hex";
}

void TProjFm::SaveButtClick() {
  SaveFailed = false;
  if (!IsChipSelected()) return;
  if (Image.Empty()) {
    InfoBox("Nothing to save");
    return;
  }
  SetTheCurrentDirectory();
  SetStatus("Saving...");
  SaveDialog1.Title = "Save HEX File";
  SaveDialog1.Filter = "Hex Files|*.hex|Object Files|*.obj|All Files|*.*";
  SaveDialog1.OverwritePrompt = true;
  SaveDialog1.HideReadOnly = true;
  SaveDialog1.DefaultExt = "hex";  // the dialog itself asks before it overwrites "fw.hex"
  SaveDialog1.InitialDir = FileDialogDir();
  if (prompts.ExecuteSave(SaveDialog1)) {
    const std::string name = WithHexExtension(SaveDialog1.FileName);
    SaveDialog1.FileName = name;
    SetProgrammingDataSize();
    const bool written = Chip.Family().inhx32 ? SaveINHX32File(name) : SaveINHX8MFile(name);
    if (written) {
      Image.LoadedFiles = {name};
      AddToRecentFileNamesMenu(name, false);
      LastDir = ExtractFilePath(name);
      SetCaption();
      Image.DataChanged = false;
    } else {
      SaveFailed = true;
    }
  }
  SetStatus("Program Ready");
  CurrentDirectory(AppDir);
}

bool TProjFm::FileSaveQuery(bool withCancel) {
  if (!Image.DataChanged) return true;
  const std::string question = "Data file has changed. Do you wish to save it?";
  if (withCancel) {
    const TModalResult answer = Ask(Question::SaveChanges, question, mbYesNoCancel);
    if (answer == mrYes) {
      SaveButtClick();
      // A save that could not write its file keeps the caller from throwing the data away.
      return !SaveFailed;
    }
    return answer == mrNo;
  }
  if (AskYesNo(Question::SaveChanges, question)) SaveButtClick();
  return true;
}

bool TProjFm::SaveINHX8MFile(const std::string& fileName) {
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
    const std::string id = IdText().substr(0, 4);
    if (id.size() < 4 || !AllHexDigits(id)) {
      ErrorBox(kSaveProblem);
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
    ErrorBox(kSaveProblem);
    return false;
  }
  return true;
}

bool TProjFm::SaveINHX32File(const std::string& fileName) {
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
  std::string id = IdText();
  if (id.size() < 8) id = std::string(8 - id.size(), 'F') + id;
  id = id.substr(0, 8);
  SetIdText(id);
  if (!AllHexDigits(id)) {
    ErrorBox(kSaveProblem);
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
    ErrorBox(kSaveProblem);
    return false;
  }
  return true;
}
