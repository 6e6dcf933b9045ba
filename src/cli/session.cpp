#include "cli/session.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "cli/exitcodes.h"
#include "image/overlap.h"
#include "engine/wire.h"
#include "serial/portdevice.h"
#include "serial/portnames.h"
#include "shell/boardmodels.h"
#include "shell/strutil.h"
#include "shell/textfile.h"
#include "simoptions.h"

namespace {

std::string CurrentFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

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

}  // namespace

Session::Session(const CliOptions& options, Console& console)
    : o(options), console(console), prompts(console, options), startFolder(CurrentFolder()) {
  WithInterruptsBlocked([&] { fm = std::make_unique<TProjFm>(host, prompts, ExecutableDir()); });
  // The window's start-up does not run: the command line makes its choices itself.
  fm->StartupPending = false;
  fm->Timer1.SetEnabled(false);
  fm->ChipFilePath = o.chipFile;
  fm->CodeViewShown = o.dump;  // printed only when asked for
  prompts.BeforeBox = [this] { ShowProgress(); };
  prompts.AfterBox = [this](const ShownBox& box) {
    if (box.question != nullptr)
      this->console.events.Question(MsgDlgTypeName(box.type), box.text, box.question, ModalResultName(box.answer), box.by);
    else
      this->console.events.Message(MsgDlgTypeName(box.type), box.text, ModalResultName(box.answer));
  };
  prompts.OnRefused = [this](Question question) {
    if (question == Question::ChipId) {
      const int found = wire::ConfigDeviceId(fm->Protocol.HandshakeConfig);
      refusal = "the socket holds " + fm->ChipWithIdText(found) + ", not a " + fm->SelectedChipName();
      this->console.Error(refusal + ": give --force-chip to go on with it");
    } else if (question == Question::CoreType) {
      refusal = "the HEX file holds words wider than the " + fm->SelectedChipName() + "'s (a file for another core type)";
      this->console.Error(refusal + ": give --force-core to load it with the words cut");
    }
  };
  host.OnRepaint = [this] { ShowProgress(); };
  fm->OnStatusChanged = [this] {
    this->console.events.Stage(fm->StatusLabel.Caption);
    ShowProgress();
  };
}

Session::~Session() {
  console.EndProgress();
  fm.reset();  // closes the port
}

void Session::BackToStartFolder() {
  if (!startFolder.empty() && ::chdir(startFolder.c_str()) != 0) {
    // The folder has gone; file names are absolute, so nothing depends on it.
  }
}

void Session::ShowProgress() {
  if (!showProgress) return;
  console.Progress(fm->StatusLabel.Caption, fm->ProgressBar1.Shown(), fm->ProgressBar1.Max);
  console.events.Progress(fm->ProgressBar1.Shown(), fm->ProgressBar1.Max);
}

int Session::PrepareChip() {
  if (int code = LoadChipFile()) return code;
  return SelectChip(o.chip);
}

int Session::LoadImage() {
  if (int code = LoadHexFiles()) return code;
  const OutsideData& outside = fm->Image.Outside;
  if (outside.bytes == 0 || o.allowOutside) return kExitOk;
  const bool one = outside.bytes == 1;
  console.Error(std::to_string(outside.bytes) + (one ? " byte of the HEX files lies" : " bytes of the HEX files lie") +
                " outside the memory of the " + fm->SelectedChipName() +
                (one ? ", at address " : ", the first at address ") + HexAddressText(outside.first) + " in " +
                ExtractFileName(fm->Image.OutsideFile) + ": give --allow-outside to go on without " +
                (one ? "it" : "them"));
  return Fail(kExitHexFile);
}

ImageFigures Session::Figures() const { return FiguresOf(fm->Image.Content(fm->IdText()), fm->Chip, &figuresMemo); }

int Session::LoadChipFile() {
  fm->SetProgramVersion(o.model, false);
  if (fm->CheckAndLoadChipData()) return kExitOk;
  console.Error("the chip file " + fm->ChipFileName() + " cannot be used");
  return kExitChipFile;
}

int Session::SelectChip(const std::string& name) {
  const int index = fm->FindChipCBText(UpperCase(name));
  if (index < 0) {
    console.Error("the chip list has no chip " + name + " for the " + BoardModelOf(o.model).ShortName +
                  " (korvanta-cli chips lists them)");
    return kExitUsage;
  }
  fm->ChipSelect.ItemIndex = index;
  fm->ChipSelectChange();
  if (o.icsp && !fm->ICSPMode1.Checked) fm->ICSPMode1Click();
  return kExitOk;
}

int Session::LoadHexFiles() {
  for (const std::string& file : o.files) {
    if (IsNotAFile(file)) {
      console.Error(NotAFileText(file));
      return kExitHexFile;
    }
    if (!FileExists(file)) {
      console.Error(file + ": no such file");
      return kExitHexFile;
    }
  }
  // A file cut short, empty or without its end record is named before anything is loaded;
  // a reload (--reload) refuses one as well, unless it is allowed.
  fm->IncompleteHexFiles = TProjFm::IncompleteHex::Load;  // checked here
  struct Later {
    TProjFm& fm;
    bool allowed;
    ~Later() { fm.IncompleteHexFiles = allowed ? TProjFm::IncompleteHex::Load : TProjFm::IncompleteHex::Refuse; }
  } later{*fm, o.allowIncomplete};
  for (const std::string& file : o.allowIncomplete ? std::vector<std::string>{} : o.files) {
    TextLines lines;
    if (!ReadTextLines(file, lines)) continue;  // the reader reports it
    const std::string why = IncompleteHexReason(lines);
    if (why.empty() || ScanHexLines(lines) != -1) continue;  // whole, or refused by the reader
    console.Error(TProjFm::IncompleteHexText(file, why) + ": give --allow-incomplete to load it anyway");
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
        console.Error(file + ": " + error);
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
    fm->AskMergeOverlap = false;  // checked here, and allowed
  }
  if (o.eepromOverride && !fm->EepLineMode.Checked) fm->EepLineModeClick();
  for (size_t i = 0; i < o.files.size(); ++i) {
    const size_t before = i;  // the files taken so far (the open starts afresh)
    prompts.openFiles = {o.files[i]};
    if (i == 0)
      fm->LoadButtClick();
    else
      fm->Merge1Click();
    BackToStartFolder();
    // A file joins the loaded files only when the program has taken it.
    if (fm->Image.LoadedFiles.size() != before + 1 || fm->Image.LoadedFiles.back() != o.files[i]) {
      console.Error(o.files[i] + ": not loaded");
      return Fail(kExitHexFile);
    }
  }
  return kExitOk;
}

int Session::SaveImage() {
  prompts.saveFile = o.output;
  fm->SaveButtClick();
  BackToStartFolder();
  if (fm->SaveFailed || fm->Image.DataChanged || fm->Image.LoadedFiles != std::vector<std::string>{o.output}) {
    console.Error(o.output + ": not written");
    return Fail(kExitHexFile);
  }
  return kExitOk;
}

std::string Session::PortName() const {
  if (!IsPortNumber(o.port)) return o.port;
  const int n = std::atoi(o.port.c_str());
  const std::string device = ResolvePortName(n);
  return "COM" + o.port + (device.empty() ? std::string() : " (" + device + ")");
}

int Session::Connect() {
  // The simulated board in this process on a virtual clock: the waits pass at once.
  const std::string device = IsPortNumber(o.port) ? ResolvePortName(std::atoi(o.port.c_str())) : o.port;
  if (SimClockIsVirtual(device)) host.UseVirtualClock();
  bool opened = false;
  if (IsPortNumber(o.port)) {
    const int port = o.port.size() > 2 ? 0 : std::atoi(o.port.c_str());  // the program refuses what is not 1..9
    WithInterruptsBlocked([&] { opened = fm->ActivateSerialPort(port); });
  } else {
    // A device, an address or the simulated board named directly.
    WithInterruptsBlocked([&] { opened = fm->ActivateSerialPortNamed(o.port); });
  }
  if (!opened) {
    const int error = fm->Serial1.ErrorCode();
    const std::string& why = fm->Serial1.OpenError();
    console.Error("cannot open the port " + PortName() +
                  (!why.empty() ? ": " + why : error > 0 ? ": " + PortOpenErrorText(error) : std::string()));
    return kExitPort;
  }
  showProgress = true;  // the board's work, from its reset on
  fm->Protocol.LastOutcome = Outcome{};
  fm->ResetProgrammer();
  if (!WaitIdle(false) || gInterrupts.load() > 0) {
    console.Error("interrupted");
    return kExitCancelled;
  }
  if (fm->ProgrammerModel != o.model) {
    // The program has matched the board and cleared the chip choice.
    const int m = fm->ProgrammerModel;
    console.Error(std::string("the board on ") + PortName() + " is an " + BoardModelOf(m).ShortName + ", not an " +
                  BoardModelOf(o.model).ShortName + ": give --model " + std::to_string(m));
    return Fail(kExitBoard);
  }
  if (!fm->Protocol.Greeted) {
    console.Error(std::string(fm->Protocol.LastOutcome.result == Result::NoAnswer ? "no answer from the board on "
                                                                         : "no proper greeting from the board on ") +
                  PortName());
    return Fail(kExitBoard);
  }
  return kExitOk;
}

bool Session::WaitIdle(bool operation) {
  int acted = 0;  // interrupts acted on
  while (!Idle()) {
    const int seen = gInterrupts.load();
    host.RunUntil(
        [&] {
          ShowProgress();
          return Idle() || gInterrupts.load() != seen;
        },
        100);
    const int now = gInterrupts.load();
    if (now == acted) continue;
    if (acted > 0) return false;  // a second interrupt: leave at once
    acted = now;
    if (operation) {
      // The Cancel button: acted on when the transfer receives its next data.
      console.Note("cancelling (interrupt again to leave at once)");
      fm->CanButtClick();
    } else {
      console.Note("stopping once the board's reset has ended (interrupt again to leave at once)");
    }
  }
  ShowProgress();
  return true;
}

int Session::RunOperation(const std::function<void()>& click) {
  fm->Protocol.LastOutcome = Outcome{};
  click();
  if (!fm->Timer1.Enabled()) {
    // The command did not start: its message says why.
    if (gInterrupts.load() > 0) return Fail(kExitCancelled);
    const Result r = fm->Protocol.LastOutcome.result;
    return Fail(r == Result::HexFile ? kExitHexFile : kExitFailed);
  }
  if (!WaitIdle(true) || gInterrupts.load() > 0) {
    console.Error("cancelled");
    return kExitCancelled;
  }
  const Result r = fm->Protocol.LastOutcome.result;
  if (r == Result::BoardError || r == Result::NoAnswer) {
    console.Error(fm->PortLost ? "the connection to the board on " + PortName() + " was lost"
                               : "the board on " + PortName() + " did not answer as it should");
    return Fail(kExitBoard);
  }
  if (r == Result::Cancelled) {
    console.Error("cancelled");
    return kExitCancelled;
  }
  return -1;
}
