// The commands of korvanta-cli, each a short run of the project and the engine.
#include "cli/commands.h"

#include "base/strutil.h"
#include "base/textfile.h"
#include "chipdb/chipfile.h"
#include "cli/fuses.h"
#include "cli/session.h"
#include "image/codeview.h"

namespace {

const char* YesNo(bool flag) { return flag ? "yes" : "no"; }

// Both the code and the Fast flag must match, so a caller that leaves out fast finds only entries
// whose Fast is false. No match gives "?".
std::string KeywordOf(const ChipKeyword* table, size_t count, int code, bool fast = false) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].Code == code && table[i].Fast == fast) return table[i].Keyword;
  return "?";
}

std::string Hex(int value, int digits) { return "0x" + HexDigits(static_cast<unsigned>(value), digits); }

// The chip's parameters as the program holds them once it is selected, and its fuse lists.
// The data go to console.Data: standard output, or standard error while it holds the JSON events.
void PrintChipInfo(const Project& project, Console& console) {
  const ChipInfo& c = project.Chip;
  auto row = [&console](const char* name, const std::string& value) { console.Data(std::string(name) + std::string(16 - std::string(name).size(), ' ') + value); };
  row("Chip", project.ChipName);
  row("SocketType", std::to_string(c.SocketType) + " (" + KeywordOf(kSocketKeywords, 7, c.SocketType) + ")");
  row("EraseMode", std::to_string(c.EraseMode));
  row("FlashChip", YesNo(c.FlashChip));
  row("PowerSequence", std::to_string(c.PowerSequence) + " (" + KeywordOf(kPowerKeywords, 9, c.PowerSequence, c.FastPower) + ")");
  row("FastPower", YesNo(c.FastPower));
  row("ProgramDelay", std::to_string(c.ProgramDelay));
  row("ProgramTries", std::to_string(c.ProgramTries));
  row("OverProgram", std::to_string(c.OverProgram));
  row("CoreType", std::to_string(c.CoreType) + " (" + KeywordOf(kCoreKeywords, 13, c.CoreType) + ")");
  row("RomSize", Hex(c.RomSize, 4) + " (" + std::to_string(c.RomSize) + " words)");
  row("EepromSize", Hex(c.EepromSize, 4) + " (" + std::to_string(c.EepromSize) + " bytes)");
  std::string blanks;
  for (int n = 1; n <= c.FuseCount; ++n) blanks += (n > 1 ? " " : "") + HexDigits(static_cast<unsigned>(c.FuseBlank[n]), 4);
  row("FuseBlank", blanks);
  row("FuseCount", std::to_string(c.FuseCount));
  row("CPWarn", YesNo(c.CPWarn));
  row("CalWord", YesNo(c.CalWord));
  row("BandGapChip", YesNo(c.BandGapChip));
  row("ICSPOnly", YesNo(c.ICSPOnly));
  row("ChipId", c.ChipId == 0xFFFF ? std::string("0xFFFF (no chip ID)") : Hex(c.ChipId, 4));
  row("BlankWord", Hex(c.BlankWord, 4));
  row("ProgramFlags", Hex(c.ProgramFlags, 2));
  row("IdAfterRom", YesNo(c.IdAfterRom));
  row("IdLength", std::to_string(c.IdLength) + " digits");

  bool any = false;
  for (int n = 1; n <= kFuseLists; ++n) {
    const FuseListModel& list = project.Fuses[n];
    if (c.FuseListWord[static_cast<size_t>(n)] < 0) continue;
    if (!any) console.Data("\nFuse lists");
    any = true;
    console.Data("  LIST" + std::to_string(n) + " FUSE" + std::to_string(c.FuseListWord[static_cast<size_t>(n)]) + " \"" +
              list.label + "\"");
    for (const FuseSetting& option : list.options) {
      std::string name = option.name;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      console.Data("    " + option.value + "  " + name);
    }
  }
  if (!any) console.Data("\nNo fuse lists");
}

// The image as the program's code view shows it at its design size.
void PrintCodeView(const Project& project, Console& console) {
  for (const std::string& line : CodeLinesOf(project.Image, project.Chip, 8)) console.Data(line);
}

// The board commands share their start: the chip file, the chip, the files, then the board.
int Prepare(Session& s) {
  // A nonzero code is an exit status and ends the command at once; zero lets the next step run.
  // The chip comes before the files here, and callers rely on both being ready afterwards.
  if (int code = s.PrepareChip()) return code;
  return s.LoadHexFiles();
}

// Connecting comes last, so a wrong chip name or a file that fails to load ends the command before
// the board is opened.
int StartBoardCommand(Session& s) {
  if (int code = Prepare(s)) return code;
  return s.Connect();
}

}  // namespace

void AddFigures(Json& j, const ImageFigures& figures, const Project& project) {
  j["checksum"] = HexDigits(figures.checksum, 4);
  j["sha256"] = figures.sha256;
  Json fuses = Json::array();
  for (int n = 1; n <= project.Chip.FuseCount && n <= 7; ++n)
    fuses.push_back(HexDigits(static_cast<unsigned>(project.Image.FuseValue[static_cast<size_t>(n)]), 4));
  j["fuses"] = fuses;
}

void ReportFigures(Session& s, const std::string& what, const ImageFigures& figures) {
  s.console.Note(what + ": " + DescribeFigures(figures));
  AddFigures(s.console.result, figures, s.project);
}

void ReportFigures(Session& s, const std::string& what) { ReportFigures(s, what, s.Figures()); }

int RunChips(const CliOptions& o, Console& console) {
  Session s(o, console);
  if (int code = s.LoadChipFile()) return code;
  if (o.show.empty()) {
    for (const std::string& name : s.project.ChipNames) console.Data(name);
    return kExitOk;
  }
  if (int code = s.SelectChip(o.show)) return code;
  PrintChipInfo(s.project, console);
  return kExitOk;
}

int RunHex(const CliOptions& o, Console& console) {
  Session s(o, console);
  if (int code = s.PrepareChip()) return code;
  if (int code = s.LoadImage()) return code;
  if (!o.output.empty()) {
    if (int code = s.SaveImage()) return code;
    console.Note("wrote " + (o.output == "-" ? std::string("standard output") : Project::WithHexExtension(o.output)));
  }
  if (o.dump) PrintCodeView(s.project, s.console);
  ReportFigures(s, "the image of " + std::string(o.files.size() > 1 ? "the HEX files" : o.Shown(o.files[0])));
  return s.Fail(kExitOk);
}

int RunRead(const CliOptions& o, Console& console) {
  Session s(o, console);
  if (int code = StartBoardCommand(s)) return code;
  s.project.Options.ReadCheck = o.check;
  const int ran = s.RunOperation([&] { s.StartRead(); });
  if (ran >= 0) return ran;
  const Outcome& outcome = s.LastOutcome();
  if (outcome.result == Result::Difference) {
    // The two reads of --check disagree: neither is saved.
    std::string where = outcome.memory;
    const int digits = outcome.memory == "EEPROM" ? 2 : 4;
    if (outcome.address >= 0) where += " 0x" + HexDigits(static_cast<unsigned>(outcome.address), 4);
    if (outcome.memory != "ID")
      where += ": first 0x" + HexDigits(static_cast<unsigned>(outcome.good), digits) + ", second 0x" +
               HexDigits(static_cast<unsigned>(outcome.bad), digits);
    console.Error("the two reads of the chip differ (" + where + "); nothing saved");
    return s.Fail(kExitChipResult);
  }
  // The read has stored the chip's configuration: the image holds the chip now.
  if (outcome.result != Result::Completed) {
    console.Error("the read did not finish");
    return s.Fail(kExitFailed);
  }
  if (!o.output.empty()) {
    if (int code = s.SaveImage()) return code;
    console.Note("saved the " + s.project.ChipName + " read from the chip to " +
                 (o.output == "-" ? std::string("standard output") : Project::WithHexExtension(o.output)));
  }
  if (o.dump) PrintCodeView(s.project, s.console);
  ReportFigures(s, "the " + s.project.ChipName + " read");
  return s.Fail(kExitOk);
}

int RunVerify(const CliOptions& o, Console& console) {
  Session s(o, console);
  if (o.dryRun) {
    // The files as the verify would compare them; no board.
    if (int code = Prepare(s)) return code;
    if (s.project.Image.Empty()) {
      console.Error("dry run: nothing to verify");
      return kExitFailed;
    }
    std::string files;
    for (const std::string& f : o.files) files += (files.empty() ? "" : ", ") + ExtractFileName(o.Shown(f));
    const ImageFigures figures = s.Figures();
    console.Data("dry run: would verify the " + s.project.ChipName + " against " + files);
    console.Data("  " + DescribeFigures(figures));
    console.result["dry_run"] = true;
    AddFigures(console.result, figures, s.project);
    return s.Fail(kExitOk);
  }
  if (int code = StartBoardCommand(s)) return code;
  const int ran = s.RunOperation([&] { s.StartVerify(); });
  if (ran >= 0) return ran;
  const Outcome& outcome = s.LastOutcome();
  const Result r = outcome.result;
  if (r == Result::Completed) {
    console.result["differences"] = Json::array();  // none: a verified chip
    return s.Fail(kExitOk);
  }
  if (r == Result::Difference) {
    const std::string files = o.files.size() > 1 ? "the HEX files" : o.Shown(o.files[0]);
    const std::string& block = s.engine.Protocol.ConfigBlock;
    // Without --all the first difference, as the verify found it.
    std::vector<Difference> found = outcome.differences;
    if (found.empty()) {
      Difference d{outcome.memory, outcome.address, outcome.address, outcome.good, outcome.bad, 0};
      for (int n = 1; n <= 7; ++n)
        if ("Fuse " + FuseWordLabel(s.project.Chip, n) == outcome.memory) d.word = n;
      found.push_back(d);
    }
    Json list = Json::array();
    for (const Difference& d : found) list.push_back(DifferenceJson(s.project, d, block));
    console.result["differences"] = list;
    if (!o.all) {
      console.Error("the chip differs from " + files + ": " + DescribeDifference(s.project, found[0], block));
    } else {
      console.Error("the chip differs from " + files + " in " + std::to_string(found.size()) +
                    (found.size() == 1 ? " place:" : " places:"));
      for (const Difference& d : found) console.Error("  " + DescribeDifference(s.project, d, block));
    }
    return s.Fail(kExitChipResult);
  }
  console.Error("the verify did not finish");
  return s.Fail(kExitFailed);
}

int RunBlank(const CliOptions& o, Console& console) {
  Session s(o, console);
  if (int code = StartBoardCommand(s)) return code;
  const int ran = s.RunOperation([&] { s.StartBlankCheck(false); });
  if (ran >= 0) return ran;
  const Result r = s.LastOutcome().result;
  if (r == Result::NotBlank) {
    console.Error("the chip is not blank");
    return s.Fail(kExitChipResult);
  }
  if (r != Result::Completed) {
    console.Error("the blank check did not finish");
    return s.Fail(kExitFailed);
  }
  return s.Fail(kExitOk);
}

int RunErase(const CliOptions& o, Console& console) {
  Session s(o, console);
  if (int code = Prepare(s)) return code;
  if (!s.project.Chip.FlashChip) {
    // The program offers the erase only for flash chips; its Blank command would run a
    // blank check instead.
    console.Error("the " + s.project.ChipName + " is not a flash chip: it cannot be erased");
    return kExitFailed;
  }
  if (int code = s.Connect()) return code;
  // Running the erase command is the confirmation the program asks for.
  s.prompts.preset[Question::Erase] = {mrYes, "command"};
  const int ran = s.RunOperation([&] { s.StartBlankCheck(true); });
  if (ran >= 0) return ran;
  const Result r = s.LastOutcome().result;
  if (r == Result::Completed) return s.Fail(kExitOk);
  if (r == Result::NotWritten) {
    console.Error("the chip is erased, but its calibration could not be written back");
    return s.Fail(kExitChipResult);
  }
  if (r == Result::NotBlank) {
    console.Error("the erase did not take: the chip is not blank");
    return s.Fail(kExitChipResult);
  }
  console.Error("the erase did not finish");
  return s.Fail(kExitFailed);
}
