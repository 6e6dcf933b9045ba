// One run of korvanta-cli: the project (the chip, the image, the files) and the programmer
// engine on the port, on a real-time poll loop, with the command line's prompts. An operation
// is a call that ends in an Outcome: the engine's reports become the command line's lines,
// progress and JSON events, its questions are answered from the options and the question table.
// The operations start as the program's commands start them (the same checks and messages).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/loophost.h"
#include "base/strutil.h"
#include "cli/cliprompts.h"
#include "cli/console.h"
#include "cli/exitcodes.h"
#include "cli/options.h"
#include "engine/programmer.h"
#include "fuses/fusemodel.h"
#include "image/checksum.h"
#include "project/project.h"
#include "serial/tserial.h"

// The loop host, with the program's "repaint now" shown at once (the status line before
// the reset pulse's wait, for instance).
class CliHost : public LoopHost {
public:
  std::function<void()> OnRepaint;
  void Repaint() override {
    LoopHost::Repaint();
    if (OnRepaint) OnRepaint();
  }
};

class Session : private ProjectEvents, private ProgrammerEvents, private Decisions {
public:
  Session(const CliOptions& options, Console& console);
  ~Session() override;

  // The board model and the chip file, as the program loads them.
  int LoadChipFile();
  // The chip of --chip, selected as the chip selector does; then --icsp.
  int SelectChip(const std::string& name);
  // Opens the first HEX file and merges the others (--eeprom-override first).
  int LoadHexFiles();
  // Each HEX file is there and a file (else it is named: status 4).
  int CheckHexFilesExist();
  // Writes the image to -o as the Save command does.
  int SaveImage();
  // The chip file and the chip of --chip. With --chip auto the board is connected and the chip
  // in the socket found by its ID (FindChip).
  int PrepareChip();
  // --chip auto, or no --chip where the command takes none (id): the chip is found by its ID.
  bool ChipToFind() const { return o.chip.empty() || UpperCase(o.chip) == "AUTO"; }
  // What a chip search read: the chip ID word as each core family's handshake read it (their
  // programming variables differ, and so may what a chip of another family answers), and the
  // offered chips whose ID the read of their own family gave.
  struct ChipSearch {
    struct Read {
      std::string family;  // "14-bit"...
      int word = 0;        // the chip ID word: device ID (0x3FE0) and revision (0x1F)
    };
    std::vector<Read> reads;
    std::vector<std::string> found;
    int foundWord = -1;  // the word of the read that found a chip (-1: none did)
    // The word to tell: the one that found a chip, else the first read.
    int Word() const { return foundWord >= 0 ? foundWord : reads.empty() ? 0 : reads.front().word; }
    // "chip ID 0560, revision 1", and each family's where they read differently.
    std::string IdText() const;
    // "16F628 or 18F1320"
    std::string FoundText() const;
    // Every read gave 0: no chip answered (an empty socket, a chip the wrong way round).
    bool NothingAnswered() const;
  };
  // Reads the chip ID once for each core family that offered chips with an ID belong to (the
  // port is open): an exit code.
  int SearchChip(ChipSearch& search);
  // The chip search, and the chip it found selected; none or several found: status 1.
  int FindChip();
  // "no chip answered in the socket (chip ID 0000, revision 0): ..."
  static std::string NoChipAnsweredText(const std::string& idText);
  ChipSearch search;  // the last chip search
  // The HEX files of an image that is written or programmed: data outside the chip's memory
  // fails the command unless --allow-outside is given (the program's message has named it).
  int LoadImage();
  // The --fuse settings over the image's fuse words (after the files are loaded).
  void ApplyFuseSettings();
  // The image's checksum and SHA-256.
  ImageFigures Figures() const;
  std::string PortName() const;
  // Opens the port and resets the board; waits for its hello.
  int Connect();
  // Waits until the board's reset (and its greeting) is over.
  void WaitIdleAfterReset() { WaitIdle(false); }
  // Starts an operation (one of the Start... calls below) and waits until the engine is idle
  // again. -1 when it ran to its end without a board failure (the caller judges its outcome,
  // Outcome()), else the exit code.
  int RunOperation(const std::function<void()>& start);
  const Outcome& LastOutcome() const { return engine.Protocol.LastOutcome; }

  // The operations, each with the checks and questions of the program's command.
  void StartRead();
  void StartVerify();
  void StartBlankCheck(bool erase);
  // A programming run; series: a chip of automatic programming, started from its chip wait.
  void StartProgramming(bool series);
  void StartChipIdRead();
  void StartCalibrationRead();
  void StartDebugVectorWrite(const std::string& address);
  void StartDebugVectorRead();
  // Automatic programming on (false: refused, it has said why), and the Cancel button.
  bool SwitchAutoProgrammingOn();
  void Cancel();

  // The exit code for a failed step: a question left unanswered wins over the step's code.
  int Fail(int code) const { return prompts.unanswered ? kExitUnanswered : code; }

  const CliOptions& o;
  Console& console;
  CliHost host;
  CliPrompts prompts;
  // Why the last question that only its own option answers was refused ("" when none was).
  std::string refusal;
  Project project;
  TSerial serial;
  Programmer engine;
  // A network port whose connection went: the next command connects again first.
  bool portLost = false;
  // The board has greeted on the open port (a second Connect does nothing).
  bool connected = false;
  // Called as each programming run starts, once the files are reloaded (when they are) and
  // before anything is checked or sent: the serial number goes into the image here and the
  // record gets its begin line. false stops the run as refused (the hook has said why).
  std::function<bool()> beforeProgramming;
  // The options of --fuse, checked against the chip's lists when it is selected.
  std::vector<FuseSettingChoice> fuseSettings;
  // The calibration read: the OSCAL byte and the bandgap bits as the program shows them.
  std::string oscalText = "FF", bandgapText = "11";
  // Automatic programming: on; a chip's run has ended (its chain waits for the chip's removal);
  // a chip's run was refused at its start (the chain waits in its insertion state).
  bool autoProgramming = false;
  bool runEnded = false;
  bool runRefused = false;

private:
  // Runs the loop until the engine is idle. false when a second interrupt abandons the wait.
  bool WaitIdle(bool operation);
  void ShowProgress();
  // An operation may start (the port open, a chip selected); else it has said why.
  bool CheckButtonsAllow(bool needChip, bool fromChain = false);
  bool IsChipSelected();
  bool OpenPort();
  bool ReconnectLostPort();
  void ClosePortAfterLoss();
  void SwitchIcsp();
  void SwitchModel(int model);
  ChipTarget Target() const;
  void SetOutcome(Result result, const std::string& text = "");
  void ShowOutcome(Result result, const std::string& text, TMsgDlgType type);
  // The program's boxes: a message and a question, answered by the prompts and traced.
  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
  TModalResult AskQuestion(Question question, const std::string& text, TMsgDlgButtons buttons, TMsgDlgType type);
  void SetStatus(const std::string& text);

  // ProjectEvents and ProgrammerEvents (the calls both have are one).
  void Message(const std::string& text, TMsgDlgType type) override { MessageDlg(text, type, mbOK); }
  void Notice(const std::string& text, TMsgDlgType type) override { MessageDlg(text, type, mbOK); }
  void Notice(const std::string& text) override { MessageDlg(text, mtInformation, mbOK); }
  void Remark(const std::string& text) override { MessageDlg(text, mtInformation, mbOK); }
  TModalResult Ask(Question question, const std::string& text, TMsgDlgButtons buttons, TMsgDlgType type) override {
    return AskQuestion(question, text, buttons, type);
  }
  void Status(const std::string& text) override { SetStatus(text); }
  void Repaint() override { host.Repaint(); }
  void Progress(int position) override { progressPosition = position; }
  void ProgressMax(int maximum) override { progressMax = maximum; }
  void Idle() override;
  void Greeting(int model) override;
  void IdRead(const std::string& id) override { project.Image.IdText = id; }
  void ImageRead() override { project.CreateCodeData(); }
  void CodeChanged() override { project.CreateCodeData(); }
  void ReadDiscarded() override;
  void ConnectionLost() override { ClosePortAfterLoss(); }
  void CalibrationRead(const std::string& block) override;
  void ChipInserted() override;
  void RunEnded() override { runEnded = true; }
  // Decisions: answered at once.
  void Ask(Question question, const std::string& text, TMsgDlgButtons buttons, TMsgDlgType type,
           std::function<void(TModalResult answer)> answered) override {
    answered(AskQuestion(question, text, buttons, type));
  }

  std::string status;  // the status line
  int progressPosition = 0, progressMax = 100;
  bool showProgress = false;
  mutable FiguresMemo figuresMemo;  // the image is hashed once while it stays the same
};
