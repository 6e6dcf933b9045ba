// The project: the chip list and the selected chip, the image's reset and its ID, the fuse
// command's rules, the calibration values and a programming run's checks.
#include "project/project.h"

#include "base/boardmodels.h"
#include "base/programfiles.h"
#include "base/strutil.h"
#include "chipdb/chipfile.h"
#include "engine/wire.h"

const char* const kDefaultFusesQuestion =
    "The FUSES are set to the default erased values.\r\rDo you wish to edit the fuses before programming?";
const char* const kIcspRequiredText = "This chip requires ICSP Mode to be enabled.";

namespace {

bool IsChipNameLine(std::string_view line) { return StartsWith(line, "CHIPNAME="); }

// An entry the selector offers: its CHIPNAME= line is followed by INCLUDE=Y.
bool IsOfferedEntry(const TextLines& list, size_t l) {
  return IsChipNameLine(list[l]) && l + 1 < list.size() && list[l + 1] == "INCLUDE=Y";
}

// Removes the entries the chip list leaves out, and those the board model cannot program.
void DeleteUnwantedChipData(TextLines& chipList, int model) {
  const bool flashOnly = BoardModelOf(model).FlashOnly;
  // The lines kept are moved to the front in one pass.
  const size_t size = chipList.size();
  size_t kept = 0;
  size_t l = 0;
  while (l < size) {
    bool remove = false;
    if (IsChipNameLine(chipList[l])) {
      auto lineIs = [&](size_t offset, const char* text) { return l + offset < size && chipList[l + offset] == text; };
      remove = lineIs(1, "INCLUDE=N");
      if (flashOnly && (lineIs(4, "FLASHCHIP=N") || StartsWith(chipList[l], "CHIPNAME=16C"))) remove = true;
    }
    if (!remove) {
      if (kept != l) chipList.Move(kept, l);
      ++kept;
      ++l;
      continue;
    }
    // The header, then everything up to the next entry's CHIPNAME= line.
    size_t end = std::min(l + 17, size);
    while (end < size && !IsChipNameLine(chipList[end])) ++end;
    l = end;
  }
  chipList.resize(kept);
}

}  // namespace

Project::Project(ProjectEvents& events, std::string appDir) : events(events), AppDir(std::move(appDir)) {
  if (!AppDir.empty() && AppDir.back() != '/') AppDir += '/';
  LastDir = AppDir;
}

std::string Project::ChipFileName() const { return ChipFilePath.empty() ? ChipFileToRead(AppDir) : ChipFilePath; }

// ---- The chip list and the selection ---------------------------------------------------------

bool Project::CheckAndLoadChipData(int model) {
  // A reload starts from an empty list of names, so a failed one never leaves names that point
  // into a list they no longer belong to.
  ChipNames.clear();
  ChipIndex = -1;
  ChipName.clear();
  ChipList.clear();
  const std::string path = ChipFileName();
  if (FileExists(path) && !ReadTextLines(path, ChipList)) ChipList.clear();

  bool loaded = false;
  if (ChipList.empty()) {
    // A folder, a FIFO or a device in the chip file's place is named (it is never read).
    events.Message(IsNotAFile(path) ? std::string(kChipFileMissingText) + "\r\r" + NotAFileText(path)
                                    : std::string(kChipFileMissingText),
                   mtError);
  } else {
    const int bad = SyntaxCheckChipList(ChipList, SyntaxErrorChip);
    if (bad != -1) {
      const size_t line = static_cast<size_t>(bad);
      const std::string text = line < ChipList.size() ? std::string(ChipList[line]) : std::string();
      events.Message(ChipSyntaxErrorText(SyntaxErrorChip, bad, text), mtError);
    } else {
      DeleteUnwantedChipData(ChipList, model);
      for (size_t l = 0; l < ChipList.size(); ++l)
        if (IsOfferedEntry(ChipList, l)) ChipNames.emplace_back(ChipList[l].substr(9, 8));
      if (ChipNames.empty())
        events.Message(kChipFileNoChipsText, mtError);
      else
        loaded = true;
    }
  }
  Image.RomData.clear();
  return loaded;
}

int FindChipName(const std::vector<std::string>& names, const std::string& name) {
  const std::string wanted = StartsWith(name, "PIC") ? name.substr(3) : name;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == wanted) return static_cast<int>(i);
  return -1;
}

int Project::FindChipCBText(const std::string& name) const { return FindChipName(ChipNames, name); }

void Project::SelectTheChip(int index, const std::string& name) {
  ChipIndex = index;
  ChipName = name;
  Options.Icsp = false;

  // Every field of ChipInfo is replaced together.
  Chip = ChipInfo{};
  Chip.IdAfterRom = ChipName == "16F54" || ChipName == "16F57";
  Chip.FuseListWord.fill(-1);
  Fuses = FuseModel{};
  Chip.IdLength = 4;
  Chip.ProgramFlags = 0;

  // Entry i of the selector is the i-th offered entry of the list.
  size_t first = ChipList.size();
  int count = -1;
  for (size_t l = 0; index >= 0 && l < ChipList.size(); ++l) {
    if (IsOfferedEntry(ChipList, l) && ++count == index) {
      first = l;
      break;
    }
  }
  if (first != ChipList.size()) {
    ReadChipHeader(ChipList, first, Chip);
    Fuses = ReadFuseModel(ChipList, first);
    for (int n = 1; n <= kFuseLists; ++n)
      if (Fuses[n].used) Chip.FuseListWord[static_cast<size_t>(n)] = Fuses[n].fuseWord;
  }

  Chip.ChooseFamily();
  Chip.ProgramFlags = ProgramFlagsOf(Chip);
}

std::vector<Project::ChipWithId> Project::ChipsWithReadableId() const {
  std::vector<ChipWithId> chips;
  size_t index = 0;
  for (size_t l = 0; l < ChipList.size() && index < ChipNames.size(); ++l) {
    if (!IsOfferedEntry(ChipList, l)) continue;
    ChipWithId c{ChipNames[index++], ChipInfo{}};
    c.chip.FuseListWord.fill(-1);
    c.chip.IdLength = 4;
    ReadChipHeader(ChipList, l, c.chip);
    c.chip.ChooseFamily();
    c.chip.ProgramFlags = ProgramFlagsOf(c.chip);
    if (c.chip.ChipId != 0xFFFF && c.chip.Family().readsChipId) chips.push_back(std::move(c));
  }
  return chips;
}

bool Project::NeedsIcspSwitchedOn(bool startingUp) {
  if (!Chip.ICSPOnly || Options.Icsp) return false;
  if (!startingUp) events.Message(kIcspRequiredText, mtInformation);
  events.Repaint();
  return true;
}

std::string Project::ChipWithIdText(int id) const { return ::ChipWithIdText(ChipFileName(), id); }

// ---- The image -------------------------------------------------------------------------------

void Project::ResetCodeMemory(bool fillBlank, bool clearFiles) {
  Image.Reset(Chip, fillBlank, clearFiles);
  events.ImageReset();
}

void Project::UpdateIDedit() {
  const std::string& id = Image.IdText;
  const size_t length = static_cast<size_t>(Image.IdMaxLength);
  if (id.size() < length) Image.IdText = std::string(length - id.size(), 'F') + id;
}

void Project::CreateCodeData() {
  events.CodeDataStarting();
  events.Status("Sorting data...");
  events.Repaint();
  events.CodeDataBuilt();
  events.Status("Ready");
}

// ---- Fuses -----------------------------------------------------------------------------------

TModalResult Project::OfferAutoUpdateOff(const std::string& data, TMsgDlgButtons buttons) {
  if (!Options.AutoUpdate) return mrNone;
  const TModalResult answer = events.Ask(Question::AutoUpdate,
      "Auto File Update is enabled.\r\r" + data +
          " you change will not be programmed because all\rfile data will be reloaded at time of programming.\r\rDo "
          "you want to un-check this feature?",
      buttons, mtInformation);
  if (answer == mrYes) {
    Options.AutoUpdate = false;
    events.SettingsChanged();
  }
  return answer;
}

void Project::EditFuses(const std::function<bool()>& edit) {
  if (Image.Empty()) {
    events.Message("No fuse data", mtInformation);
    return;
  }
  if (OfferAutoUpdateOff("Any ID / FUSE data", mbYesNoCancel) == mrCancel) return;
  const std::array<int, 8> savedFuses = Image.FuseValue;
  const std::string savedId = Image.IdText;
  if (edit()) return;
  Image.FuseValue = savedFuses;
  Image.IdText = savedId;
  events.FusesChanged();
}

bool Project::FusesAreDefaults() const {
  if (Chip.FuseCount == 1) return Image.FuseValue[1] == Chip.FuseBlank[1];
  if (Chip.FuseCount == 2) return Image.FuseValue[1] == Chip.FuseBlank[1] && Image.FuseValue[2] == Chip.FuseBlank[2];
  bool defaults = true;
  for (int n = 1; n <= 7; ++n) defaults = defaults && Image.FuseValue[n] == Chip.FuseBlank[n];
  return defaults;
}

// ---- Calibration -----------------------------------------------------------------------------

// The OSCAL word of the image: the last program word (blank where the image ends short).
int Project::OscalWord() const { return Image.RomWord(Chip.RomSize - 1, Chip.BlankWord); }

void Project::SetOscalWord(int word) {
  const int last = Chip.RomSize - 1;
  if (last < 0) return;
  if (last >= static_cast<int>(Image.RomData.size())) Image.RomData.resize(static_cast<size_t>(last) + 1, Chip.BlankWord);
  Image.RomData[static_cast<size_t>(last)] = word;
}

bool Project::CheckOscalValue(TModalResult answer) {
  if (!Chip.CalWord) return true;
  const int w = OscalWord();
  const CoreFamily& core = Chip.Family();
  const int expected = core.calibrationOpcode;
  if ((w & 0xFF00) == expected) return true;
  const std::string text = std::string("The OSCAL value should be in the form of a ") + core.calibrationInstruction +
                           " instruction [ " + HexDigits(static_cast<unsigned>(expected >> 8), 2) + "xx ]" +
                           "\r\rCurrently [ " + HexDigits(static_cast<unsigned>(w >> 8) & 0xFF, 2) + "xx ]\r\rDo you want this changed?";
  if (answer == mrNone) answer = events.Ask(Question::OscalForm, text, mbYesNoCancel, mtConfirmation);
  switch (answer) {
    case mrYes:
      SetOscalWord((w & 0xFF) | expected);
      CreateCodeData();
      events.DisplayCodeLines();
      return true;
    case mrCancel:
      return false;
    default:
      return true;
  }
}

bool Project::SetCalibrationValues(const CalibrationValues& values) {
  if (Image.RomData.empty()) return false;
  if (values.instruction >= 0 && values.oscal >= 0) SetOscalWord(values.instruction * 256 + values.oscal);
  CreateCodeData();
  events.DisplayCodeLines();
  if (Chip.BandGapChip) {
    const std::string& bg = values.bandgap;
    Image.FuseValue[1] = (Image.FuseValue[1] & 0x0FFF) | (bg.size() > 0 && bg[0] == '1' ? 0x2000 : 0) |
                         (bg.size() > 1 && bg[1] == '1' ? 0x1000 : 0);
    events.FusesChanged();
  }
  return true;
}

// ---- A programming run's checks ----------------------------------------------------------------

bool Project::PrepareProgramming(const std::function<bool()>& beforeProgramming, const std::function<void()>& editFuses,
                                 Outcome& refusal) {
  auto refuse = [&refusal](Result result, const std::string& text = "") {
    refusal = Outcome{result, "", -1, 0, 0, text};
    return false;
  };
  if (Image.Empty()) {
    events.Notice("Nothing to program", mtInformation);
    return refuse(Result::Refused, "Nothing to program");
  }
  if (Options.AutoUpdate && !LoadMultipleHexFiles()) return refuse(Result::HexFile);
  if (beforeProgramming && !beforeProgramming()) return refuse(Result::Refused);
  if (Chip.CPWarn &&
      events.Ask(Question::CodeProtection,
                 "WARNING!\r\rThis device has code protection that cannot be erased.\rDo you wish to continue?", mbYesNo,
                 mtConfirmation) != mrYes)
    return refuse(Result::Refused);
  if (FusesAreDefaults()) {
    const TModalResult answer = events.Ask(Question::DefaultFuses, kDefaultFusesQuestion, mbYesNoCancel, mtConfirmation);
    if (answer == mrCancel) return refuse(Result::Refused);
    if (answer == mrYes && editFuses) editFuses();
  }
  // The calibration options answer the question about the OSCAL instruction's form: the chip's
  // own value goes into the image anyway (its form put right), or the file's word is
  // programmed as it stands; only "Message Prompt" asks.
  const int style = Options.CalInsertStyle;
  if (!CheckOscalValue(style == 1 ? mrYes : style == 0 ? mrNone : mrNo)) return refuse(Result::Refused);
  SetProgrammingDataSize();
  return true;
}
