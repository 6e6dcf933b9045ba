#include "cli/session.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "base/boardmodels.h"
#include "base/programfiles.h"
#include "base/strutil.h"
#include "base/textfile.h"
#include "base/trace.h"
#include "cli/exitcodes.h"
#include "cli/fuses.h"
#include "cli/stdstreams.h"
#include "engine/wire.h"
#include "image/overlap.h"
#include "serial/portdevice.h"
#include "serial/portnames.h"
#include "simoptions.h"

namespace {

// Runs fn with the interrupt signals blocked, so that threads started meanwhile (the serial
// component's event thread) never take them: they reach the main thread.
void WithInterruptsBlocked(const std::function<void()>& fn) {
  sigset_t block, old;
  sigemptyset(&block);
  for (int signal : kInterruptSignals) sigaddset(&block, signal);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  fn();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// The reset line's level of a board model, with the reset polarity the program starts with
// (positive).
int ResetLevelOf(int model) { return BoardModelOf(model).ResetPolarity ? 1 : 0; }

}  // namespace

Session::Session(const CliOptions& options, Console& console)
    : o(options),
      console(console),
      prompts(console, options),
      project(*this, ExecutableDir()),
      serial(host),
      engine(host, serial, *this, *this) {
  project.ChipFilePath = o.chipFile;
  serial.SetBaudrate(19200);
  serial.SetDataBits(d8bit);
  serial.SetCheckParity(false);
  serial.NotifyErrors = neEvent;
  serial.WaitOnTxFull = true;
  serial.OnRxData = [this](TSerial&) { engine.Receive(); };
  // The serial component's errors, where it is set to report them in a box.
  serial.OnErrorMessage = [this](const std::string& text) { MessageDlg(text, mtError, mbOK); };
  prompts.BeforeBox = [this] { ShowProgress(); };
  prompts.AfterBox = [this](const ShownBox& box) {
    if (box.question != nullptr)
      this->console.events.Question(MsgDlgTypeName(box.type), box.text, box.question, ModalResultName(box.answer), box.by);
    else
      this->console.events.Message(MsgDlgTypeName(box.type), box.text, ModalResultName(box.answer));
  };
  prompts.OnRefused = [this](Question question) {
    if (question == Question::ChipId) {
      const int word = wire::ConfigChipIdWord(engine.Protocol.HandshakeConfig);
      const int found = wire::ConfigDeviceId(engine.Protocol.HandshakeConfig);
      if (word == 0) {
        // An ID of 0 is no chip's: forcing the named chip on it would program an empty socket.
        refusal = "no chip answered in the socket (chip ID 0000), not a " + project.ChipName;
        this->console.Error(refusal + ": is a chip in it, the right way round?");
      } else {
        refusal = "the socket holds " + project.ChipWithIdText(found) + ", not a " + project.ChipName;
        this->console.Error(refusal + ": give --force-chip to go on with it");
      }
    } else if (question == Question::CoreType) {
      refusal = "the HEX file holds words wider than the " + project.ChipName + "'s (a file for another core type)";
      this->console.Error(refusal + ": give --force-core to load it with the words cut");
    }
  };
  host.OnRepaint = [this] { ShowProgress(); };
}

Session::~Session() { console.EndProgress(); }

// ---- What the program shows -----------------------------------------------------------------------

TModalResult Session::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  const TModalResult result = prompts.MessageDlg(text, type, buttons);
  trace::Message(MsgDlgTypeName(type), MsgDlgButtonsName(buttons), text, ModalResultName(result));
  return result;
}

TModalResult Session::AskQuestion(Question question, const std::string& text, TMsgDlgButtons buttons, TMsgDlgType type) {
  const TModalResult result = prompts.Ask(question, text, type, buttons);
  trace::Message(MsgDlgTypeName(type), MsgDlgButtonsName(buttons), text, ModalResultName(result));
  return result;
}

void Session::SetStatus(const std::string& text) {
  status = text;
  trace::Status(text);
  console.events.Stage(status);
  ShowProgress();
}

void Session::ShowProgress() {
  if (!showProgress) return;
  // The bar shows a position beyond its range at the nearer end.
  const int shown = progressPosition < 0 ? 0 : progressPosition > progressMax ? progressMax : progressPosition;
  console.Progress(status, shown, progressMax);
  console.events.Progress(shown, progressMax);
}

void Session::SetOutcome(Result result, const std::string& text) { engine.SetOutcome(Outcome{result, "", -1, 0, 0, text}); }

void Session::ShowOutcome(Result result, const std::string& text, TMsgDlgType type) {
  SetOutcome(result, text);
  MessageDlg(text, type, mbOK);
}

// ---- The engine's reports ---------------------------------------------------------------------------

void Session::Idle() {
  progressPosition = 0;
  autoProgramming = false;
}

// The board greeted. Another model than the one chosen: the program selects the board's, as
// its menu item does (the chip list is loaded again, no chip is selected, the board is reset).
void Session::Greeting(int model) {
  if (model != engine.Model && CheckButtonsAllow(false)) SwitchModel(model);
}

void Session::SwitchModel(int model) {
  engine.Model = model;
  engine.ResetLevel = ResetLevelOf(model);
  project.CheckAndLoadChipData(model);
  host.Repaint();
  project.ResetCodeMemory(false, true);
  engine.Reset();
}

void Session::ReadDiscarded() {
  project.ResetCodeMemory(false, true);
  project.Image.DataChanged = false;
  project.CreateCodeData();
}

void Session::CalibrationRead(const std::string& block) {
  oscalText = HexDigits(static_cast<unsigned>(wire::ConfigOscal(block)), 2);
  bandgapText = wire::BandgapText(wire::ConfigFuseWord(block, 1));
}

// Automatic programming: the chain has a chip; its programming run starts (or is refused, and
// the chain waits in its insertion state with the refusal as its outcome).
void Session::ChipInserted() {
  const int started = engine.Protocol.ChainsStarted;
  StartProgramming(true);
  if (engine.Protocol.ChainsStarted == started && engine.Protocol.LastOutcome.result != Result::None) runRefused = true;
}

// ---- The chip and the files --------------------------------------------------------------------------

int Session::PrepareChip() {
  if (int code = LoadChipFile()) return code;
  if (int code = ChipToFind() ? FindChip() : SelectChip(o.chip)) return code;
  std::string error;
  if (!ResolveFuseSettings(project, o.fuses, fuseSettings, error)) {
    console.Error(error);
    return kExitUsage;
  }
  return kExitOk;
}

void Session::ApplyFuseSettings() {
  if (fuseSettings.empty()) return;
  std::vector<int> unmatched;
  SetFuseOptions(project.Chip, project.Fuses, fuseSettings, project.Image.FuseValue, &unmatched);
  for (int tag : unmatched) {
    const FuseListModel& list = project.Fuses[tag];
    std::string name = list.label, first = list.options[0].name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!first.empty() && first.back() == ' ') first.pop_back();
    console.Note("the fuse word of \"" + name + "\" matches none of its options: it is built with " + first +
                 ", as the fuse editor shows it");
  }
}

// ---- The chip found by its ID ----------------------------------------------------------------------

namespace {

std::string ChipIdWordText(int word) {
  return HexDigits(static_cast<unsigned>(word & 0x3FE0), 4) + ", revision " + std::to_string(word & 0x1F);
}

// The families in the order they are read: the most chips first.
const char* const kSearchOrder[] = {"14-bit", "16-bit", "12-bit"};

}  // namespace

std::string Session::ChipSearch::IdText() const {
  bool same = true;
  for (const Read& r : reads) same = same && r.word == reads.front().word;
  if (reads.empty()) return "no chip ID";
  if (same) return "chip ID " + ChipIdWordText(reads.front().word);
  std::string text = "chip ID ";
  for (size_t i = 0; i < reads.size(); ++i)
    text += (i == 0 ? "" : "; ") + ChipIdWordText(reads[i].word) + " read as a " + reads[i].family + " chip";
  return text;
}

bool Session::ChipSearch::NothingAnswered() const {
  if (reads.empty()) return false;
  for (const Read& r : reads)
    if (r.word != 0) return false;
  return true;
}

std::string Session::NoChipAnsweredText(const std::string& idText) {
  return "no chip answered in the socket (" + idText + "): is a chip in it, the right way round?";
}

std::string Session::ChipSearch::FoundText() const {
  std::string list;
  for (size_t i = 0; i < found.size(); ++i) list += (i == 0 ? "" : i + 1 == found.size() ? " or " : ", ") + found[i];
  return list;
}

int Session::SearchChip(ChipSearch& result) {
  result = ChipSearch{};
  const std::vector<Project::ChipWithId> chips = project.ChipsWithReadableId();
  for (const char* family : kSearchOrder) {
    // The family's handshake, with the parameters of one of its chips (one that needs no ICSP
    // where there is one) and no ID to compare: nothing is asked about what the socket holds.
    const Project::ChipWithId* probe = nullptr;
    for (const Project::ChipWithId& c : chips)
      if (std::string(c.chip.Family().name) == family && (probe == nullptr || (probe->chip.ICSPOnly && !c.chip.ICSPOnly)))
        probe = &c;
    if (probe == nullptr) continue;
    ChipTarget target{probe->chip, probe->name, o.icsp || probe->chip.ICSPOnly, project.ChipFileName()};
    target.chip.ChipId = 0xFFFF;
    trace::Line("reading the chip ID as a " + std::string(family) + " chip (the " + probe->name + "'s parameters)");
    const int ran = RunOperation([&] {
      if (CheckButtonsAllow(false)) engine.ReadConfiguration(target);
    });
    if (ran >= 0) return ran;
    if (LastOutcome().result != Result::Completed) {
      console.Error("the chip ID could not be read");
      return Fail(kExitFailed);
    }
    const int word = wire::ConfigChipIdWord(engine.Protocol.ConfigBlock);
    result.reads.push_back({family, word});
    // The handshake's comparison: the device ID, the revision bits masked.
    for (const Project::ChipWithId& c : chips)
      if (std::string(c.chip.Family().name) == family && c.chip.ChipId == (word & 0x3FE0)) {
        result.found.push_back(c.name);
        if (result.foundWord < 0) result.foundWord = word;
      }
  }
  Json reads = Json::array();
  for (const ChipSearch::Read& r : result.reads)
    reads.push_back({{"family", r.family},
                     {"chip_id", HexDigits(static_cast<unsigned>(r.word & 0x3FE0), 4)},
                     {"revision", r.word & 0x1F}});
  console.result["search"] = {{"reads", reads}, {"chips", result.found}};
  return kExitOk;
}

int Session::FindChip() {
  // The files are loaded for the chip found; one that is not there is named before the board
  // is touched.
  if (int code = CheckHexFilesExist()) return code;
  if (project.ChipsWithReadableId().empty()) {
    console.Error("no chip of the chip file has a chip ID to be found by: give --chip NAME");
    return kExitFailed;
  }
  if (int code = Connect()) return code;
  if (int code = SearchChip(search)) return code;
  const std::string idText = search.IdText();
  if (search.found.size() == 1) {
    console.Note("the socket holds a " + search.found.front() + " (" + idText + ")");
    return SelectChip(search.found.front());
  }
  if (search.found.empty() && search.NothingAnswered())
    console.Error(NoChipAnsweredText(idText));
  else if (search.found.empty())
    console.Error("no chip of the chip file has the " + idText +
                  " (a chip without an ID, CHIPID FFFF in the chip file, cannot be found by it): give --chip NAME");
  else
    console.Error("the " + idText + " is that of the " + search.FoundText() + ": give --chip with one of them");
  return kExitFailed;
}

int Session::LoadImage() {
  if (int code = LoadHexFiles()) return code;
  const OutsideData& outside = project.Image.Outside;
  if (outside.bytes == 0 || o.allowOutside) return kExitOk;
  const bool one = outside.bytes == 1;
  console.Error(std::to_string(outside.bytes) + (one ? " byte of the HEX files lies" : " bytes of the HEX files lie") +
                " outside the memory of the " + project.ChipName +
                (one ? ", at address " : ", the first at address ") + HexAddressText(outside.first) + " in " +
                ExtractFileName(project.Image.OutsideFile) + ": give --allow-outside to go on without " +
                (one ? "it" : "them"));
  return Fail(kExitHexFile);
}

ImageFigures Session::Figures() const {
  return FiguresOf(project.Image.Content(project.Image.IdText), project.Chip, &figuresMemo);
}

int Session::LoadChipFile() {
  engine.Model = o.model;
  engine.ResetLevel = ResetLevelOf(o.model);
  const bool loaded = project.CheckAndLoadChipData(o.model);
  host.Repaint();
  if (loaded) return kExitOk;
  console.Error("the chip file " + project.ChipFileName() + " cannot be used");
  return kExitChipFile;
}

int Session::SelectChip(const std::string& name) {
  const int index = project.FindChipCBText(UpperCase(name));
  if (index < 0) {
    console.Error("the chip list has no chip " + name + " for the " + BoardModelOf(o.model).ShortName +
                  " (korvanta-cli chips lists them)");
    return kExitUsage;
  }
  // As the chip selector selects it: the chip, its ICSP requirement, an emptied image.
  project.SelectTheChip(index, project.ChipNames[static_cast<size_t>(index)]);
  if (project.NeedsIcspSwitchedOn(false)) SwitchIcsp();
  project.ResetCodeMemory(false, true);
  SetStatus("Ready");
  if (o.icsp && !project.Options.Icsp) SwitchIcsp();
  return kExitOk;
}

void Session::SwitchIcsp() {
  if (!IsChipSelected()) return;
  project.Options.Icsp = !project.Options.Icsp;
  if (project.Options.Icsp && autoProgramming) MessageDlg("Auto Program Mode may not work correctly when ICSP is enabled.", mtInformation, mbOK);
}

bool Session::IsChipSelected() {
  if (project.ChipIndex != -1) return true;
  MessageDlg("Please select a processor", mtInformation, mbOK);
  return false;
}

int Session::CheckHexFilesExist() {
  for (const std::string& file : o.files) {
    if (IsNotAFile(file)) {
      console.Error(NotAFileText(o.Shown(file)));
      return kExitHexFile;
    }
    if (!FileExists(file)) {
      console.Error(o.Shown(file) + ": no such file");
      return kExitHexFile;
    }
  }
  return kExitOk;
}

int Session::LoadHexFiles() {
  if (int code = CheckHexFilesExist()) return code;
  // A file cut short, empty or without its end record is named before anything is loaded;
  // a reload (--reload) refuses one as well, unless it is allowed.
  project.IncompleteHexFiles = Project::IncompleteHex::Load;  // checked here
  struct Later {
    Project& project;
    bool allowed;
    ~Later() { project.IncompleteHexFiles = allowed ? Project::IncompleteHex::Load : Project::IncompleteHex::Refuse; }
  } later{project, o.allowIncomplete};
  for (const std::string& file : o.allowIncomplete ? std::vector<std::string>{} : o.files) {
    TextLines lines;
    if (!ReadTextLines(file, lines)) continue;  // the reader reports it
    const std::string why = IncompleteHexReason(lines);
    if (why.empty() || ScanHexLines(lines) != -1) continue;  // whole, or refused by the reader
    console.Error(Project::IncompleteHexText(o.Shown(file), why) + ": give --allow-incomplete to load it anyway");
    console.result["incomplete"] = {{"file", file}, {"reason", why}};
    return kExitHexFile;
  }
  if (o.files.size() > 1) {
    // Files that disagree are named before anything of them is taken.
    std::vector<HexFileLines> files;
    for (const std::string& file : o.files) {
      HexFileLines f{file, {}};
      std::string error;
      if (!ReadTextLines(file, f.lines, &error)) {
        console.Error(o.Shown(file) + ": " + error);
        return kExitHexFile;
      }
      files.push_back(std::move(f));
    }
    const std::vector<MergeOverlap> overlaps = FindMergeOverlaps(files);
    if (!overlaps.empty() && !o.allowOverlap) {
      console.Error("the HEX files give the same addresses different data:");
      for (const MergeOverlap& overlap : overlaps) console.Error("  " + DescribeOverlap(overlap));
      console.Error("give --allow-overlap to merge them anyway (the earlier file's data is kept)");
      Json list = Json::array();
      for (const MergeOverlap& overlap : overlaps)
        list.push_back({{"first", overlap.first}, {"second", overlap.second}, {"start", HexAddressText(overlap.start)},
                        {"end", HexAddressText(overlap.end)}});
      console.result["overlaps"] = list;
      return kExitHexFile;
    }
    project.AskMergeOverlap = false;  // checked here, and allowed
  }
  if (o.eepromOverride) project.Options.EepromOverride = true;
  for (size_t i = 0; i < o.files.size(); ++i) {
    const size_t before = i;  // the files taken so far (the open starts afresh)
    // The first is opened, each other merged (into an empty image a merge is an open).
    if (IsChipSelected()) project.DoLoadProcedure(i == 0 ? false : !project.Image.Empty(), o.files[i], true);
    // A file joins the loaded files only when the program has taken it.
    if (project.Image.LoadedFiles.size() != before + 1 || project.Image.LoadedFiles.back() != o.files[i]) {
      console.Error(o.Shown(o.files[i]) + ": not loaded");
      return Fail(kExitHexFile);
    }
  }
  ApplyFuseSettings();
  return kExitOk;
}

int Session::SaveImage() {
  // -o -: the image is saved as a file of a private folder, then copied to standard output.
  const bool toOutput = o.output == "-";
  // A name without an extension gets ".hex", as the program's Save gives it.
  const std::string path = Project::WithHexExtension(toOutput ? o.stdoutFile : o.output);
  if (IsChipSelected()) project.SaveImage([&path] { return path; });
  if (project.SaveFailed || project.Image.DataChanged || project.Image.LoadedFiles != std::vector<std::string>{path}) {
    console.Error((toOutput ? std::string("standard output") : o.output) + ": not written");
    return Fail(kExitHexFile);
  }
  std::string error;
  if (toOutput && !CopyToStandardOutput(path, error)) {
    console.Error("standard output: not written: " + error);
    return Fail(kExitHexFile);
  }
  return kExitOk;
}

// ---- The port and the board ------------------------------------------------------------------------

std::string Session::PortName() const {
  if (!IsPortNumber(o.port)) return o.port;
  const int n = std::atoi(o.port.c_str());
  const std::string device = ResolvePortName(n);
  return "COM" + o.port + (device.empty() ? std::string() : " (" + device + ")");
}

// The port of --port opened as the program activates a port: its failure in a box.
bool Session::OpenPort() {
  bool opened = false;
  if (IsPortNumber(o.port)) {
    const int port = o.port.size() > 2 ? 0 : std::atoi(o.port.c_str());  // the program refuses what is not 1..9
    WithInterruptsBlocked([&] { opened = engine.OpenPort(port); });
  } else {
    // A device, an address or the simulated board named directly.
    WithInterruptsBlocked([&] { opened = engine.OpenPortNamed(o.port); });
  }
  portLost = false;
  if (!opened) {
    MessageDlg(engine.OpenFailureText(), mtError, mbOK);
    host.Repaint();
  }
  return opened;
}

int Session::Connect() {
  if (connected && !portLost && serial.Active()) return kExitOk;
  connected = false;
  // The simulated board in this process on a virtual clock: the waits pass at once.
  const std::string device = IsPortNumber(o.port) ? ResolvePortName(std::atoi(o.port.c_str())) : o.port;
  if (SimClockIsVirtual(device)) host.UseVirtualClock();
  if (!OpenPort()) {
    const int error = serial.ErrorCode();
    const std::string& why = serial.OpenError();
    console.Error("cannot open the port " + PortName() +
                  (!why.empty() ? ": " + why : error > 0 ? ": " + PortOpenErrorText(error) : std::string()));
    return kExitPort;
  }
  showProgress = true;  // the board's work, from its reset on
  engine.Protocol.LastOutcome = Outcome{};
  engine.Reset();
  if (!WaitIdle(false) || InterruptPending()) {
    console.Error("interrupted");
    return kExitCancelled;
  }
  if (engine.Model != o.model) {
    // The program has matched the board and cleared the chip choice.
    const int m = engine.Model;
    console.Error(std::string("the board on ") + PortName() + " is an " + BoardModelOf(m).ShortName + ", not an " +
                  BoardModelOf(o.model).ShortName + ": give --model " + std::to_string(m));
    return Fail(kExitBoard);
  }
  if (!engine.Protocol.Greeted) {
    console.Error(std::string(engine.Protocol.LastOutcome.result == Result::NoAnswer ? "no answer from the board on "
                                                                               : "no proper greeting from the board on ") +
                  PortName());
    return Fail(kExitBoard);
  }
  connected = true;
  return kExitOk;
}

void Session::ClosePortAfterLoss() {
  serial.SetActive(false);
  portLost = true;
}

// A network port that had lost its connection is connected again first (and the board reset):
// true when it did, or tried and said why; the command does not start then.
bool Session::ReconnectLostPort() {
  if (serial.Active() && !serial.ConnectionLost().empty()) ClosePortAfterLoss();  // it went while idle
  if (serial.Active() || !portLost) return false;
  trace::Line("connecting again to " + serial.DeviceName());
  if (!OpenPort()) {
    portLost = true;  // the next command tries again
    return true;
  }
  engine.Reset();
  return true;
}

bool Session::WaitIdle(bool operation) {
  int acted = 0;  // interrupts acted on
  while (!engine.Idle()) {
    const int seen = gInterrupts.load();
    host.RunUntil(
        [&] {
          ShowProgress();
          return engine.Idle() || gInterrupts.load() != seen;
        },
        100);
    const int now = gInterrupts.load();
    if (now == acted || now <= gInterruptsSpent.load()) continue;
    if (acted > 0) return false;  // a second interrupt: leave at once
    acted = now;
    if (operation && engine.Protocol.LastOutcome.result != Result::None) {
      // The operation has its outcome: it stands, and the board is reset rather than waited for
      // where the rest of its reply would keep the command waiting.
      gInterruptsSpent.store(now);
      console.Note("the result is in (interrupt again to leave at once)");
      engine.CutShort();
    } else if (operation) {
      // The Cancel button: acted on when the transfer receives its next data.
      console.Note("cancelling (interrupt again to leave at once)");
      Cancel();
    } else {
      console.Note("stopping once the board's reset has ended (interrupt again to leave at once)");
    }
  }
  ShowProgress();
  return true;
}

int Session::RunOperation(const std::function<void()>& start) {
  engine.Protocol.LastOutcome = Outcome{};
  start();
  if (engine.Idle()) {
    // The command did not start: its message says why.
    if (InterruptPending()) return Fail(kExitCancelled);
    const Result r = engine.Protocol.LastOutcome.result;
    return Fail(r == Result::HexFile ? kExitHexFile : kExitFailed);
  }
  if (!WaitIdle(true) || InterruptPending()) {
    console.Error("cancelled");
    return kExitCancelled;
  }
  const Result r = engine.Protocol.LastOutcome.result;
  if (r == Result::BoardError || r == Result::NoAnswer) {
    console.Error(portLost ? "the connection to the board on " + PortName() + " was lost"
                           : "the board on " + PortName() + " did not answer as it should");
    return Fail(kExitBoard);
  }
  if (r == Result::Cancelled) {
    console.Error("cancelled");
    return kExitCancelled;
  }
  return -1;
}

// ---- The operations, as the program's commands start them ------------------------------------------

ChipTarget Session::Target() const {
  return ChipTarget{project.Chip, project.ChipName, project.Options.Icsp, project.ChipFileName()};
}

bool Session::CheckButtonsAllow(bool needChip, bool fromChain) {
  // A second chain would mix its commands into the running one's transfer.
  if (!engine.Idle() && !fromChain) return false;
  if (needChip && !IsChipSelected()) {
    SetOutcome(Result::Refused, "Please select a processor");
    return false;
  }
  if (ReconnectLostPort()) return false;
  if (!serial.Active()) {
    ShowOutcome(Result::Refused, "COM port innactive, cannot execute selected function.", mtError);
    return false;
  }
  return true;
}

void Session::StartRead() {
  if (!CheckButtonsAllow(true)) return;
  if (project.Image.DataChanged) {
    const TModalResult answer =
        AskQuestion(Question::SaveChanges, "Data file has changed.\r\rDo you wish to save it?", mbYesNoCancel, mtConfirmation);
    if (answer == mrCancel) {
      SetOutcome(Result::Refused);
      return;
    }
    if (answer == mrYes) project.SaveImage([] { return std::string(); });  // no file is chosen here
  }
  project.ResetCodeMemory(false, true);
  engine.Read(Target(), project.Image, project.Options.ReadCheck);
}

void Session::StartVerify() {
  if (!CheckButtonsAllow(true)) return;
  if (project.Image.Empty()) {
    ShowOutcome(Result::Refused, "Nothing to verify", mtInformation);
    return;
  }
  engine.Verify(Target(), project.Image, project.Image.IdText, o.all);
}

void Session::StartBlankCheck(bool erase) {
  if (!CheckButtonsAllow(true)) return;
  progressMax = project.Chip.RomSize;
  // The erase dialog offers the erase only for flash chips.
  if (project.Chip.FlashChip && erase) {
    if (AskQuestion(Question::Erase, kEraseQuestion, mbYesNo, mtConfirmation) != mrYes) {
      SetOutcome(Result::Refused);
      return;
    }
    engine.Erase(Target());
    return;
  }
  engine.BlankCheck(Target());
}

void Session::StartProgramming(bool series) {
  if (!CheckButtonsAllow(true, series)) return;
  Outcome refused;
  // The fuse editor has no form here: it is cancelled, and the fuses stay as they are.
  const auto editFuses = [this] {
    if (IsChipSelected()) project.EditFuses([] { return false; });
  };
  // The files loaded again (--reload) get the --fuse settings again.
  const auto before = [this] {
    if (project.Options.AutoUpdate) ApplyFuseSettings();
    return !beforeProgramming || beforeProgramming();
  };
  if (!project.PrepareProgramming(before, editFuses, refused)) {
    engine.SetOutcome(refused);
    return;
  }
  ProgramOptions options;
  options.ignoreBlank = project.Options.IgnoreBlank;
  options.calibration = project.Options.CalInsertStyle;
  options.series = autoProgramming;
  engine.Program(Target(), project.Image, project.Image.IdText, options);
}

void Session::StartChipIdRead() {
  if (!CheckButtonsAllow(true)) return;
  if (!project.ChipIdReadable()) {
    ShowOutcome(Result::Refused, "Chip ID is not supported for this device.", mtInformation);
    return;
  }
  engine.ReadChipId(Target());
}

void Session::StartCalibrationRead() { engine.ReadCalibration(Target()); }

void Session::StartDebugVectorWrite(const std::string& address) {
  if (!CheckButtonsAllow(true)) return;
  const wire::DebugVectorGoto vector = wire::DebugVectorFor(address);
  if (AskQuestion(Question::DebugVector, DebugVectorQuestion(vector.text), mbYesNo, mtConfirmation) != mrYes) {
    SetOutcome(Result::Refused);
    return;
  }
  engine.WriteDebugVector(Target(), vector.bytes);
}

void Session::StartDebugVectorRead() {
  if (CheckButtonsAllow(true)) engine.ReadDebugVector(Target());
}

// The engine waits for each chip; each chip's run starts from ChipInserted.
bool Session::SwitchAutoProgrammingOn() {
  if (!CheckButtonsAllow(false)) return false;
  if (project.Image.Empty()) {
    ShowOutcome(Result::Refused, "Nothing to program", mtInformation);
    return false;
  }
  if (project.Options.Icsp) MessageDlg("Auto Program Mode may not work correctly when ICSP is enabled.", mtInformation, mbOK);
  autoProgramming = true;
  engine.WaitForChip();
  return true;
}

void Session::Cancel() {
  if (!autoProgramming) {
    engine.Cancel();
  } else {
    SetOutcome(Result::Cancelled);
    engine.Reset(true);
  }
}
