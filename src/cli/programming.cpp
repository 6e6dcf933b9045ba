// korvanta-cli's commands that program chips, one or a series, and read the chip's own facts
// (ID, calibration, debug vector): each a run of the engine's operations on the project.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "base/boardmodels.h"
#include "base/strutil.h"
#include "base/textfile.h"
#include "cli/commands.h"
#include "cli/filewatch.h"
#include "cli/serialpool.h"
#include "cli/session.h"
#include "engine/wire.h"

namespace {

std::string Hex(int value, int digits) { return HexDigits(static_cast<unsigned>(value), digits); }

std::string UtcTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

std::string HostName() {
  char buffer[256] = {};
  return ::gethostname(buffer, sizeof buffer - 1) == 0 ? std::string(buffer) : std::string();
}

// The chip ID word and the calibration of a configuration block, as the record has them.
Json ChipOfBlock(const ChipInfo& chip, const std::string& block, bool withId) {
  Json j = Json::object();
  if (block.size() < static_cast<size_t>(wire::kConfigBlockSize)) return j;
  if (withId && chip.ChipId != 0xFFFF) {
    j["chip_id"] = Hex(wire::ConfigDeviceId(block), 4);
    j["revision"] = wire::ConfigRevision(block);
  }
  if (chip.CalWord) j["oscal"] = Hex(wire::ConfigOscal(block), 2);
  if (chip.BandGapChip) j["bandgap"] = wire::BandgapText(wire::ConfigFuseWord(block, 1));
  return j;
}

// What the program's options mean for a run: the calibration policy, the blank check, the
// reload, and the answer to the erased-fuses question.
void ApplyRunOptions(Session& s) {
  ProjectSettings& settings = s.project.Options;
  settings.CalInsertStyle = s.o.calInsertStyle;
  // --watch finds the chip programmed by the run before, the first run too.
  settings.IgnoreBlank = s.o.ignoreBlank || s.o.watch;
  settings.AutoUpdate = s.o.reload;
  // No: do not edit the fuses, program them as they are.
  if (s.o.defaultFusesOk) s.prompts.preset[Question::DefaultFuses] = {mrNo, "--default-fuses-ok"};
}

// The serial numbers of a run: checked against the chip, the image and the serial file once
// the files are loaded (before the port is opened), one taken and put into the image as each
// programming run starts, and used up or given back as the chip's run ends.
class SerialNumbers {
public:
  explicit SerialNumbers(Session& s) : s(s), pool(PoolFile(s.o), s.o.series, s.o.seriesGiven) {}

  // The place against the chip and the loaded image, and the next number against the place:
  // an exit code.
  int Check() {
    const std::string unfit = CheckSerialPlace(s.o.serialAt, s.project.Chip);
    if (!unfit.empty()) {
      s.console.Error("--serial-at " + s.o.serialAt.text + ": " + unfit + " on the " + s.project.ChipName);
      return kExitUsage;
    }
    if (Overlapping()) return kExitUsage;
    uint64_t next = 0;
    std::string error;
    if (!pool.Peek(next, error)) {
      s.console.Error("--serial-file " + error);
      return kExitUsage;
    }
    return Fits(next) ? kExitOk : kExitUsage;
  }

  // The programming run's hook.
  bool Place() {
    std::string error;
    if (!held) {
      std::vector<std::string> notes;
      if (!pool.Take(number, error, &notes)) {
        s.console.Error("--serial-file " + error);
        return false;
      }
      for (const std::string& note : notes) s.console.Error(note);
      held = true;
    }
    if (!Fits(number)) {
      unfit = true;
      Give(false);
      return false;
    }
    // Files loaded again for this chip are checked again.
    if (s.o.reload && Overlapping()) {
      unfit = true;
      Give(false);
      return false;
    }
    DeviceImage& image = s.project.Image;
    std::string id = image.IdText;
    PlaceSerial(s.o.serialAt, s.project.Chip, number, image, id);
    if (s.o.serialAt.kind == SerialPlace::Id) image.IdText = id;
    placed = true;
    return true;
  }

  // The number the chip in hand holds, for the record ({} when none).
  Json Placed() const {
    if (!placed) return Json();
    return {{"number", number}, {"text", pool.Text(number)}, {"at", s.o.serialAt.text}};
  }

  // The chip's run has ended: the number is used up when the chip verified. The record gets
  // the number and its place.
  void End(bool verified, Json& record) {
    if (!held) return;
    if (placed) record["serial"] = Placed();
    Give(verified && placed);
    if (verified && placed) s.console.Note("serial " + pool.Text(number) + " in " + s.o.serialAt.text);
  }

  // The last number did not fit its place (or its place the image): a usage error.
  bool Unfit() {
    const bool was = unfit;
    unfit = false;
    return was;
  }

private:
  // A dry run leaves no serial file behind: one that is not there yet, in a folder it could be
  // made in, is counted in memory from --serial START, as the real run's new file would start
  // (elsewhere the file is tried, and fails as the real run would).
  static std::string PoolFile(const CliOptions& o) {
    if (!o.dryRun || o.serialFile.empty() || FileExists(o.serialFile)) return o.serialFile;
    std::string folder = std::filesystem::path(o.serialFile).parent_path().string();
    if (folder.empty()) folder = ".";
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? std::string() : o.serialFile;
  }

  bool Fits(uint64_t n) {
    const uint64_t most = SerialCapacity(s.o.serialAt, s.project.Chip);
    if (n <= most) return true;
    s.console.Error("serial " + pool.Text(n) + " does not fit in " + s.o.serialAt.text + " (at most " +
                    pool.Text(most) + ")");
    return false;
  }

  bool Overlapping() {
    if (s.o.serialOverwrite) return false;
    const DeviceImage& image = s.project.Image;
    const std::vector<std::string> used = SerialOverlaps(s.o.serialAt, s.project.Chip, image, image.IdText);
    if (used.empty()) return false;
    std::string list;
    for (const std::string& u : used) list += (list.empty() ? "" : ", ") + u;
    s.console.Error("--serial-at " + s.o.serialAt.text + " would overwrite the image's own data: " + list +
                    " (give --serial-overwrite to put the number there anyway)");
    return true;
  }

  void Give(bool used) {
    std::string error;
    const bool ok = used ? pool.Commit(number, error) : pool.Release(number, error);
    if (!ok) s.console.Error("--serial-file " + error);
    held = placed = false;
  }

  Session& s;
  SerialPool pool;
  bool held = false, placed = false, unfit = false;
  uint64_t number = 0;
};

// The files as they are now: name and SHA-256 of each.
Json FileHashes(const CliOptions& o) {
  Json files = Json::array();
  for (const std::string& file : o.files) {
    std::string bytes;
    ReadFileBytes(file, bytes);
    files.push_back({{"name", file == o.stdinFile ? std::string("-") : file}, {"sha256", Sha256Hex(bytes)}});
  }
  return files;
}

// A new chip run's name in the record: its begin line and its result line carry it.
std::string NewChipRun() {
  static std::mt19937_64 random{std::random_device{}()};
  return HexDigits(static_cast<unsigned>(random() >> 32), 8) + HexDigits(static_cast<unsigned>(random()), 8);
}

// The record of --record: a begin line for each chip before the first byte of its
// programming, and its result line once it has one. A reader sees every chip begun, with its
// result or without one (a run killed meanwhile).
class ChipRecords {
public:
  explicit ChipRecords(Session& s) : s(s) {}

  // Before the port is opened: status 2 when the file cannot be opened.
  int Open() {
    if (s.o.record.empty()) return kExitOk;
    std::string error;
    if (!file.Open(s.o.record, error)) {
      s.console.Error("--record " + s.o.record + ": " + error);
      return kExitUsage;
    }
    return kExitOk;
  }

  // The begin line of the chip now in hand; false when it cannot be written (the chip is then
  // not programmed: it would have no record).
  bool Begin(const Json& serial) {
    chipRun = NewChipRun();
    if (!file.IsOpen()) return true;
    Json line = {{"record", "begin"},
                 {"chip_run", chipRun},
                 {"time", UtcTime()},
                 {"host", HostName()},
                 {"board_model", BoardModelOf(s.engine.Model).ShortName},
                 {"port", s.PortName()},
                 {"chip", s.project.ChipName}};
    line["files"] = FileHashes(s.o);
    if (!serial.is_null()) line["serial"] = serial;
    begun = true;
    return Write(line, "the chip is not programmed without it");
  }

  // The result line of the chip's run (begun or not); false when it cannot be written.
  bool End(const Json& result) {
    Json record = {{"record", "result"}};
    if (!chipRun.empty()) record["chip_run"] = chipRun;
    for (auto& [key, value] : result.items()) record[key] = value;
    chipRun.clear();
    begun = false;
    if (!file.IsOpen() || failed) return !failed;
    return Write(record, "the chip's result above is not in it");
  }

  // A chip has been begun and has no result line yet.
  bool Pending() const { return begun; }
  // A line could not be written: the run ends with status 10.
  bool Failed() const { return failed; }

private:
  bool Write(const Json& line, const std::string& consequence) {
    std::string error;
    if (file.Append(line, error)) return true;
    s.console.Error("--record " + s.o.record + ": the record could not be written (" + error + "); " + consequence);
    failed = true;
    return false;
  }

  Session& s;
  RecordFile file;
  std::string chipRun;
  bool begun = false, failed = false;
};

// The line of --record (and the chip event of --json) for the chip just programmed: its
// outcome and status are the ones the chip's run ends with.
Json ChipRecord(Session& s, const Outcome& outcome, int status, const ImageFigures& figures, int64_t elapsedMs) {
  const ChipInfo& chip = s.project.Chip;
  Json record = {{"time", UtcTime()},
                 {"host", HostName()},
                 {"board_model", BoardModelOf(s.engine.Model).ShortName},
                 {"port", s.PortName()},
                 {"chip", s.project.ChipName}};
  const Json before = ChipOfBlock(chip, s.engine.Protocol.HandshakeConfig, true);
  for (const char* key : {"chip_id", "revision"})
    if (before.contains(key)) record[key] = before[key];
  record["files"] = FileHashes(s.o);
  AddFigures(record, figures, s.project);
  record["id"] = s.project.Image.IdText;
  const Json after = ChipOfBlock(chip, s.engine.Protocol.ConfigBlock, false);
  for (const char* key : {"oscal", "bandgap"}) {
    if (before.contains(key)) record[std::string(key) + "_before"] = before[key];
    if (after.contains(key)) record[std::string(key) + "_after"] = after[key];
  }
  record["outcome"] = OutcomeJson(outcome);
  record["status"] = status;
  record["elapsed_ms"] = elapsedMs;
  return record;
}

// The outcome a chip's run ends with on the command line: the program's own, unless the
// command ended otherwise (a question nobody answered, an interrupt).
Outcome OutcomeOf(Result result, const std::string& text = "") {
  Outcome outcome;
  outcome.result = result;
  outcome.text = text;
  return outcome;
}

Outcome FinalOutcome(const Session& s, const Outcome& outcome, int status) {
  if (status == kExitUnanswered) return OutcomeOf(Result::Unanswered, s.prompts.unansweredText);
  if (status == kExitCancelled && outcome.result != Result::Cancelled) return OutcomeOf(Result::Cancelled);
  if (outcome.result == Result::Refused && outcome.text.empty() && !s.refusal.empty())
    return OutcomeOf(Result::Refused, s.refusal);
  return outcome;
}

// The exit status of a programming run's outcome, with its line.
int RunResult(Session& s, const Outcome& outcome) {
  switch (outcome.result) {
    case Result::Completed: break;
    case Result::Difference:
      s.console.Error("the chip does not hold what was programmed: " + DescribeOutcome(outcome));
      break;
    case Result::NotWritten:
      s.console.Error("the board could not write the chip: " + DescribeOutcome(outcome));
      break;
    case Result::HexFile:
      s.console.Error("the HEX files could not be loaded again");
      break;
    default:
      s.console.Error("the programming run did not finish (" + std::string(ResultName(outcome.result)) + ")");
      break;
  }
  return ExitStatusOf(outcome.result);
}

}  // namespace

namespace {

// One programming run of the chip in the socket, with its record: the exit status.
int ProgramOnce(Session& s, SerialNumbers& serial, ChipRecords& records) {
  const int64_t start = Events::NowMs();
  const int ran = s.RunOperation([&] { s.StartProgramming(false); });
  const Outcome outcome = s.LastOutcome();
  const ImageFigures figures = s.Figures();
  int status = ran >= 0 ? ran : s.Fail(RunResult(s, outcome));
  if (serial.Unfit()) status = kExitUsage;
  if (records.Failed()) status = kExitRecord;  // the begin line: nothing was programmed
  const Outcome final = FinalOutcome(s, outcome, status);
  Json record = ChipRecord(s, final, status, figures, Events::NowMs() - start);
  serial.End(status == kExitOk, record);
  s.console.result["outcome"] = OutcomeJson(final);
  if (record.contains("serial"))
    s.console.result["serial"] = record["serial"];
  else
    s.console.result.erase("serial");
  if (status == kExitOk) ReportFigures(s, "programmed the " + s.project.ChipName, figures);
  // The chip's result is out; a record that cannot take it fails the run.
  if (!records.End(record)) status = kExitRecord;
  return status;
}

std::vector<std::string> ShownFiles(const CliOptions& o) {
  std::vector<std::string> shown;
  for (const std::string& f : o.files) shown.push_back(o.Shown(f));
  return shown;
}

std::string FileList(const std::vector<std::string>& files) {
  std::string list;
  for (const std::string& f : files) list += (list.empty() ? "" : ", ") + ExtractFileName(f);
  return list;
}

// One run of program --watch: programs the chip, verifies it, and prints the run's line (in
// quiet mode too). The status of the run.
int WatchRun(Session& s, SerialNumbers& serial, ChipRecords& records, int run) {
  // A network port whose connection went in an earlier run connects again first.
  int status = s.portLost ? s.Connect() : kExitOk;
  if (status == kExitOk) status = ProgramOnce(s, serial, records);
  if (status == kExitOk) {
    const int ran = s.RunOperation([&] { s.StartVerify(); });
    if (ran >= 0)
      status = ran;
    else if (s.LastOutcome().result != Result::Completed)
      status = s.Fail(s.LastOutcome().result == Result::Difference ? kExitChipResult : kExitFailed);
  }
  const std::string line = "run " + std::to_string(run) + ": ";
  s.console.Always(line + (status == kExitOk ? "programmed and verified, " + DescribeFigures(s.Figures())
                                              : "failed (status " + std::to_string(status) + ")"));
  s.console.events.Emit("run", {{"run", run}, {"status", status}});
  return status;
}

// program --watch: programs and verifies the chip, then again each time one of the files is
// replaced, until an interrupt. A file that is not whole, or files that do not load, are
// reported and the image of the last good load is kept. The status of the last run.
int Watch(Session& s, SerialNumbers& serial, ChipRecords& records) {
  DeviceImage& image = s.project.Image;
  FileWatch watch;
  std::string error;
  if (!watch.Start(s.o.files, error)) {
    s.console.Error("--watch: " + error);
    return kExitFailed;
  }
  int run = 1;
  int status = WatchRun(s, serial, records, run);
  if (status == kExitCancelled) return status;
  s.console.Note("watching " + FileList(s.o.files) + " (Ctrl-C ends)");
  const int interruptsAtStart = gInterrupts.load();
  auto interrupted = [&] { return gInterrupts.load() != interruptsAtStart; };
  for (;;) {
    std::set<std::string> changed;
    while (changed.empty() && !interrupted()) {
      s.host.RunUntil([&] { return watch.Pending() || interrupted(); }, 200);
      if (watch.Pending()) changed = watch.Settle(std::chrono::milliseconds(300), interrupted);
    }
    if (interrupted()) break;
    s.console.events.Emit("change", {{"files", std::vector<std::string>(changed.begin(), changed.end())}});
    bool whole = true;
    for (const std::string& file : s.o.allowIncomplete ? std::vector<std::string>{} : s.o.files) {
      std::string why;
      if (!HexFileIsWhole(file, why)) {
        s.console.Error(file + ": not loaded: " + why + "; the last good image is kept");
        whole = false;
      }
    }
    if (!whole) continue;
    // The image is this run's working copy: nothing of it is to be saved.
    const DeviceImage kept = image;
    image.DataChanged = false;
    s.prompts.unanswered = false;
    if (s.LoadImage() != kExitOk) {
      image = kept;
      s.project.CreateCodeData();
      s.console.Error("the files do not load; the last good image is kept");
      continue;
    }
    status = WatchRun(s, serial, records, ++run);
    if (status == kExitCancelled || status == kExitRecord) break;
  }
  s.console.Note("no longer watching");
  return status;
}

// What a programming command does before its first chip: the chip, the files, the options,
// the serial numbers (checked), the record (opened), the hook that begins each chip, and the
// board. An exit code.
int PrepareRun(Session& s, SerialNumbers& serial, ChipRecords& records) {
  // The chip found by its ID is found on the board: the record is opened before that too.
  const bool recordFirst = s.ChipToFind() && !s.o.dryRun;
  if (recordFirst) {
    if (int code = s.LoadChipFile()) return code;
    if (int code = records.Open()) return code;
  }
  if (int code = s.PrepareChip()) return code;
  if (int code = s.LoadImage()) return code;
  ApplyRunOptions(s);
  if (s.o.serial) {
    if (int code = serial.Check()) return code;
  }
  if (s.o.dryRun) return kExitOk;  // no record, no board: DryRun goes on from here
  if (!recordFirst) {
    if (int code = records.Open()) return code;
  }
  s.beforeProgramming = [&s, &serial, &records] {
    if (s.o.serial && !serial.Place()) return false;
    return records.Begin(serial.Placed());
  };
  return s.Connect();
}

// --dry-run of program and auto: what a run does before its first byte to the board (the
// checks and questions of its start, the serial number taken and given back), then what it
// would program. Data lines on standard output; nothing is recorded, the port not opened.
int DryRun(Session& s, SerialNumbers& serial) {
  Project& project = s.project;
  Outcome refused;
  const bool ready = project.PrepareProgramming(
      [&] {
        if (project.Options.AutoUpdate) s.ApplyFuseSettings();  // over the files loaded again
        return !s.o.serial || serial.Place();
      },
                                                [&] { project.EditFuses([] { return false; }); }, refused);
  const Json placed = serial.Placed();
  Json given;
  serial.End(false, given);  // the number goes back
  if (!ready) {
    s.console.Error("dry run: the " + project.ChipName + " would not be programmed");
    if (serial.Unfit()) return kExitUsage;
    return s.Fail(refused.result == Result::HexFile ? kExitHexFile : kExitFailed);
  }
  const ChipInfo& chip = project.Chip;
  const DeviceImage& image = project.Image;
  std::string fuses;
  for (int n = 1; n <= chip.FuseCount && n <= 7; ++n)
    fuses += (n > 1 ? " " : "") + Hex(image.FuseValue[static_cast<size_t>(n)], 4);
  const ImageFigures figures = s.Figures();
  s.console.Data("dry run: would program the " + project.ChipName + (s.o.command == "auto" ? " chips" : "") +
                 " with " + FileList(ShownFiles(s.o)));
  s.console.Data("  ROM       " + std::to_string(project.RomCount) + " of " + std::to_string(chip.RomSize) + " words");
  if (chip.EepromSize > 0)
    s.console.Data("  EEPROM    " + std::to_string(project.EepromCount) + " of " + std::to_string(chip.EepromSize) + " bytes");
  s.console.Data("  ID        " + image.IdText);
  s.console.Data("  fuses     " + fuses);
  if (!placed.is_null())
    s.console.Data("  serial    " + placed["text"].get<std::string>() + " at " + s.o.serialAt.text + " (given back)");
  s.console.Data("  " + DescribeFigures(figures));
  Json& result = s.console.result;
  result["dry_run"] = true;
  result["rom_words"] = project.RomCount;
  result["eeprom_bytes"] = project.EepromCount;
  result["id"] = image.IdText;
  if (!placed.is_null()) result["serial"] = placed;
  AddFigures(result, figures, project);
  return s.Fail(kExitOk);
}

}  // namespace

int RunProgram(const CliOptions& o, Console& console) {
  Session s(o, console);
  SerialNumbers serial(s);
  ChipRecords records(s);
  if (int code = PrepareRun(s, serial, records)) return code;
  if (o.dryRun) return DryRun(s, serial);
  if (o.watch) return Watch(s, serial, records);
  return ProgramOnce(s, serial, records);
}

int RunAuto(const CliOptions& o, Console& console) {
  Session s(o, console);
  SerialNumbers serial(s);
  ChipRecords records(s);
  if (int code = PrepareRun(s, serial, records)) return code;
  if (o.dryRun) return DryRun(s, serial);
  ProtocolSession& protocol = s.engine.Protocol;
  int done = 0, failed = 0;
  int firstFailure = kExitOk;           // the status of the first chip that failed
  std::map<std::string, int> failures;  // by outcome
  bool stop = false;
  int status = kExitOk;
  int64_t start = Events::NowMs();  // of the chip in the socket now
  int unansweredBefore = s.prompts.unansweredCount;  // of the chip in the socket now
  // The board's failures (no answer, a wrong answer, a failed reset) since a chip's run last
  // ended otherwise: after one the run goes on once the board is reset; a second for the same
  // chip ends it, as a board that has gone silent would otherwise keep it going for ever.
  int boardFailures = 0;
  bool boardGaveUp = false;
  auto boardFailed = [&] {
    if (++boardFailures < 2) return;
    console.Error("the board on " + s.PortName() + " failed twice in a row; automatic programming ends");
    stop = boardGaveUp = true;
  };

  // The chip's own status: its outcome's, unless a question went unanswered or the run was
  // interrupted meanwhile.
  auto chipStatus = [&](const Outcome& outcome) {
    if (s.prompts.unansweredCount > unansweredBefore) return static_cast<int>(kExitUnanswered);
    if (serial.Unfit()) return static_cast<int>(kExitUsage);
    if (records.Failed()) return static_cast<int>(kExitRecord);
    if (gInterrupts.load() > 0 && outcome.result != Result::Completed) return static_cast<int>(kExitCancelled);
    return ExitStatusOf(outcome.result);
  };
  auto chipEnded = [&](const Outcome& programOutcome) {
    const int number = done + failed + 1;
    const int chip = chipStatus(programOutcome);
    const Outcome outcome = FinalOutcome(s, programOutcome, chip);
    const ImageFigures figures = s.Figures();
    Json record = ChipRecord(s, outcome, chip, figures, Events::NowMs() - start);
    serial.End(chip == kExitOk, record);
    if (!records.End(record)) stop = true;
    Json event = record;
    event["number"] = number;
    console.events.Emit("chip", event);
    if (chip == kExitOk) {
      ++done;
      console.Note("chip " + std::to_string(number) + ": programmed, " + DescribeFigures(figures));
    } else {
      ++failed;
      if (firstFailure == kExitOk) firstFailure = chip;
      ++failures[ResultName(outcome.result)];
      console.Error("chip " + std::to_string(number) + ": " + DescribeOutcome(outcome));
      if (!o.keepGoing || chip == kExitUsage || chip == kExitRecord) stop = true;
    }
    if (chip == kExitBoard)
      boardFailed();
    else
      boardFailures = 0;
    if (o.count > 0 && done + failed >= o.count) stop = true;
    unansweredBefore = s.prompts.unansweredCount;
  };
  auto switchOn = [&] {
    protocol.LastOutcome = Outcome{};
    s.runEnded = s.runRefused = false;
    return s.SwitchAutoProgrammingOn();
  };

  if (!switchOn()) return s.Fail(kExitFailed);
  int recorded = protocol.ChainsStarted;  // the runs started when a chip's run last ended
  while (!stop) {
    const int seen = gInterrupts.load();
    // A chip's run ends where its chain goes on to wait for the chip's removal, or where it was
    // refused at its start (its chain waits in its insertion state with the refusal as its
    // outcome); an error, a time-out or a reset ends the mode.
    s.host.RunUntil([&] { return s.runEnded || s.runRefused || !s.autoProgramming || gInterrupts.load() != seen; }, 100);
    if (gInterrupts.load() > 0) {
      status = kExitCancelled;
      break;
    }
    if (s.runEnded || s.runRefused) {
      chipEnded(protocol.LastOutcome);
      recorded = protocol.ChainsStarted;
      const bool wasRefused = s.runRefused;
      s.runEnded = s.runRefused = false;
      protocol.LastOutcome = Outcome{};
      if (wasRefused && !stop) {
        s.Cancel();  // the mode ends with a reset; then on again for the next chip
        s.WaitIdleAfterReset();
        if (!switchOn()) break;
        recorded = protocol.ChainsStarted;
      }
      start = Events::NowMs();
      continue;
    }
    if (!s.autoProgramming) {
      // An error, a time-out or a reset ended the mode: once the program has said what (the
      // probe, the board's reset), the chip's run ends with it. A failure between the chips'
      // runs (waiting for a chip, or for the board) is the board's too.
      s.WaitIdleAfterReset();
      if (protocol.ChainsStarted > recorded || records.Pending())
        chipEnded(protocol.LastOutcome);
      else if (gInterrupts.load() == 0)
        boardFailed();
      if (gInterrupts.load() > 0) {
        status = kExitCancelled;
        break;
      }
      // A network port whose connection went connects again for the next chip.
      if (!stop && s.portLost && s.Connect() != kExitOk) break;
      if (stop || !switchOn()) break;
      recorded = protocol.ChainsStarted;
      start = Events::NowMs();
    }
  }
  if (s.autoProgramming) {
    s.Cancel();  // the mode ends with a board reset
    s.WaitIdleAfterReset();
  }
  // A chip begun and left without a result (an interrupt in its run): its result is that.
  if (records.Pending()) chipEnded(status == kExitCancelled ? OutcomeOf(Result::Cancelled) : protocol.LastOutcome);
  Json unfinished;
  serial.End(false, unfinished);  // a chip left without a result gives its number back
  std::string summary = "auto: " + Plural(done + failed, "chip") + ", " + std::to_string(done) + " done, " +
                        std::to_string(failed) + " failed";
  Json kinds = Json::object();
  for (const auto& [kind, n] : failures) {
    summary += ", " + std::to_string(n) + " " + kind;
    kinds[kind] = n;
  }
  // The summary is the outcome of the series: quiet mode keeps it.
  console.Always(summary);
  console.events.Emit("summary", {{"chips", done + failed}, {"done", done}, {"failed", failed}, {"failures", kinds}});
  console.result["done"] = done;
  console.result["failed"] = failed;
  if (records.Failed()) return kExitRecord;
  if (status == kExitOk && boardGaveUp) status = kExitBoard;
  if (status == kExitOk && failed > 0) status = firstFailure;
  if (status == kExitOk && o.count > 0 && done < o.count) status = kExitFailed;
  return s.Fail(status);
}

int RunId(const CliOptions& o, Console& console) {
  Session s(o, console);
  if (o.chip.empty()) {
    // No chip named: the ID as it reads, and the chips that have it.
    if (int code = s.LoadChipFile()) return code;
    if (s.project.ChipsWithReadableId().empty()) {
      console.Error("no chip of the chip file has a chip ID to read it as: give --chip NAME");
      return kExitFailed;
    }
    if (int code = s.Connect()) return code;
    if (int code = s.SearchChip(s.search)) return code;
    console.result["chip_id"] = Hex(s.search.Word() & 0x3FE0, 4);
    console.result["revision"] = s.search.Word() & 0x1F;
    console.result["chips"] = s.search.found;
    if (s.search.NothingAnswered()) {
      // An ID of 0 is no chip's: the socket is empty or its chip does not answer.
      console.Error(Session::NoChipAnsweredText(s.search.IdText()));
      return s.Fail(kExitFailed);
    }
    console.Data(s.search.IdText() + ": " + (s.search.found.empty() ? "no chip of the chip file" : s.search.FoundText()));
    return s.Fail(kExitOk);
  }
  if (int code = s.PrepareChip()) return code;
  if (s.ChipToFind()) {
    // The search has read the ID of the chip it found.
    const int word = s.search.Word();
    const std::string id = Hex(word & 0x3FE0, 4);
    console.Data(s.project.ChipName + ": chip ID " + id + ", revision " + std::to_string(word & 0x1F));
    console.result["chip_id"] = id;
    console.result["revision"] = word & 0x1F;
    return s.Fail(kExitOk);
  }
  if (!s.project.ChipIdReadable()) {
    console.Error("the " + s.project.ChipName + " has no chip ID");
    return kExitFailed;
  }
  if (int code = s.Connect()) return code;
  const int ran = s.RunOperation([&] { s.StartChipIdRead(); });
  if (ran >= 0) return ran;
  if (s.LastOutcome().result == Result::Refused && !s.refusal.empty()) {
    // Another chip than the one named: the ID it read all the same, and the chips it names
    // (the refusal has said that it is not the chip named).
    const std::string& block = s.engine.Protocol.HandshakeConfig;
    const int device = wire::ConfigDeviceId(block);
    std::vector<std::string> names;
    for (const Project::ChipWithId& c : s.project.ChipsWithReadableId())
      if (c.chip.ChipId == device) names.push_back(c.name);
    Session::ChipSearch read;
    read.reads.push_back({s.project.Chip.Family().name, wire::ConfigChipIdWord(block)});
    read.found = names;
    console.Data(read.IdText() + ": " + (names.empty() ? "no chip of the chip file" : read.FoundText()));
    console.result["chip_id"] = Hex(device, 4);
    console.result["revision"] = wire::ConfigRevision(block);
    console.result["chips"] = names;
    return s.Fail(kExitFailed);
  }
  if (s.LastOutcome().result != Result::Completed) {
    console.Error("the chip ID query did not finish");
    return s.Fail(kExitFailed);
  }
  const std::string& block = s.engine.Protocol.ConfigBlock;
  const std::string id = Hex(wire::ConfigDeviceId(block), 4);
  const int revision = wire::ConfigRevision(block);
  console.Data(s.project.ChipName + ": chip ID " + id + ", revision " + std::to_string(revision));
  console.result["chip_id"] = id;
  console.result["revision"] = revision;
  return s.Fail(kExitOk);
}

int RunCalibration(const CliOptions& o, Console& console) {
  Session s(o, console);
  if (int code = s.PrepareChip()) return code;
  const ChipInfo& chip = s.project.Chip;
  if (!chip.CalWord && !chip.BandGapChip) {
    console.Error("the " + s.project.ChipName + " has no calibration word and no bandgap bits");
    return kExitFailed;
  }
  if (int code = s.Connect()) return code;
  const int ran = s.RunOperation([&] { s.StartCalibrationRead(); });
  if (ran >= 0) return ran;
  if (s.LastOutcome().result != Result::Completed) {
    console.Error("the calibration read did not finish");
    return s.Fail(kExitFailed);
  }
  std::string line = s.project.ChipName + ":";
  if (chip.CalWord) {
    line += " OSCAL " + s.oscalText;
    console.result["oscal"] = s.oscalText;
  }
  if (chip.BandGapChip) {
    line += std::string(chip.CalWord ? "," : "") + " bandgap " + s.bandgapText;
    console.result["bandgap"] = s.bandgapText;
  }
  console.Data(line);
  return s.Fail(kExitOk);
}

int RunDebugVector(const CliOptions& o, Console& console) {
  Session s(o, console);
  if (int code = s.PrepareChip()) return code;
  if (!StartsWith(s.project.ChipName, "18F")) {
    console.Error("the debug vector is for 18F chips, not the " + s.project.ChipName);
    return kExitFailed;
  }
  if (int code = s.Connect()) return code;
  if (!o.writeVector.empty()) {
    // Running the command is the confirmation the program asks for.
    s.prompts.preset[Question::DebugVector] = {mrYes, "command"};
    const int ran = s.RunOperation([&] { s.StartDebugVectorWrite(UpperCase(o.writeVector)); });
    if (ran >= 0) return ran;
    const Result r = s.LastOutcome().result;
    if (r == Result::Completed) return s.Fail(kExitOk);
    if (r == Result::NotWritten) {
      console.Error("the debug vector was not programmed (the DEBUG fuse off, the location not blank, or code protection)");
      return s.Fail(kExitChipResult);
    }
    console.Error("the debug vector write did not finish");
    return s.Fail(kExitFailed);
  }
  const int ran = s.RunOperation([&] { s.StartDebugVectorRead(); });
  if (ran >= 0) return ran;
  const std::string& vector = s.engine.Protocol.DebugVector;
  if (s.LastOutcome().result != Result::Completed || vector.size() != 4) {
    console.Error("the debug vector read did not finish");
    return s.Fail(kExitFailed);
  }
  std::string bytes;
  for (unsigned char c : vector) bytes += (bytes.empty() ? "" : " ") + Hex(c, 2);
  console.Data(bytes);
  console.result["debug_vector"] = bytes;
  return s.Fail(kExitOk);
}
