// The programmer engine: the board's protocol and every operation on a chip (read, verify,
// blank check, erase, program, chip ID, calibration read, debug vector, automatic programming's
// chip waits, the protocol query), the board's reset and the reply time-out with its probe.
// It works over the port (TSerial on a PortDevice) and the host (its clock, its fixed waits,
// the hand-off of received data to the main thread). It knows no window: it reports through
// ProgrammerEvents and asks its questions through Decisions, whose answer may come later.
//
// An operation is one call that starts a chain of states and ends in an Outcome
// (Protocol.LastOutcome, also handed to ProgrammerEvents::OutcomeSet); its inputs (the chip, the
// image, the options) are passed in. The caller checks beforehand that one may start (the port
// open, no chain running); the engine does not ask the window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/questions.h"
#include "chipdb/chipinfo.h"
#include "engine/outcome.h"
#include "engine/session.h"

class Host;
class TSerial;
class TTimer;
struct DeviceImage;
class Operation;

// The chip an operation works on.
struct ChipTarget {
  ChipInfo chip;
  std::string name;      // as the chip list names it ("16F84A"): the status line and the questions
  bool icsp = false;     // the chip is connected over ICSP (another power sequence is sent)
  std::string chipFile;  // the chip file, to name the chip a socket holds when its ID is another
};

// How a programming run goes.
struct ProgramOptions {
  bool ignoreBlank = false;    // a chip that is not blank is programmed (erased first) without asking
  int calibration = 1;         // the chip's calibration against the image's: 0 ask, 1 put the chip's
                               // into the image, 2 program the image's (CalInsertStyle)
  bool series = false;         // one chip of automatic programming: no closing "Programming
                               // complete", and at its end the chain waits for the chip's removal
  bool tellCompletion = true;  // "Programming complete" is shown (an unattended run shows none)
};

// What the engine reports. Every call comes on the main thread, in the order of the exchange.
class ProgrammerEvents {
public:
  virtual ~ProgrammerEvents() = default;
  // The status line ("Reading ROM...", "Ready"), and the progress of the phase under way.
  virtual void Status(const std::string& text) = 0;
  virtual void Progress(int position) = 0;
  virtual void ProgressMax(int maximum) = 0;
  // A message with its one OK button, information or error, in the program's own words. It is
  // shown before the call returns; the reply time-out is paused meanwhile.
  virtual void Message(const std::string& text, TMsgDlgType type) = 0;
  // A message no operation stops for (a port without a reset line): an unattended owner only
  // logs it.
  virtual void Notice(const std::string& text) { Message(text, mtInformation); }
  // "Show the state now": the next step blocks the main thread (the reset pulse).
  virtual void Repaint() {}
  // How the operation ended (or what kept it from starting).
  virtual void OutcomeSet(const Outcome& outcome) {}
  // The board works (the user's commands wait), and the engine is idle again.
  virtual void Busy() {}
  virtual void Idle() {}
  // The board greeted after a reset: its model, the one the engine is set to or another
  // (the engine has said so; the owner may switch to it).
  virtual void Greeting(int model) {}
  // A read: the chip's ID digits (only chips whose ID the configuration holds), then the image
  // holds the whole chip (its fuse words too). A read of a chip without ROM ends with
  // CodeChanged alone.
  virtual void IdRead(const std::string& id) {}
  virtual void ImageRead() {}
  // A programming run has put the chip's own calibration into the image: its words
  // (CodeChanged), its fuse word 1 (FusesChanged, bandgap chips).
  virtual void CodeChanged() {}
  virtual void FusesChanged() {}
  // A checked read whose two passes differ: nothing read is kept (the image is the owner's to
  // empty), and the difference is reported next.
  virtual void ReadDiscarded() {}
  // The calibration read: the configuration block it read.
  virtual void CalibrationRead(const std::string& block) {}
  // The port's connection has gone (a network port): the engine has closed the port and ends
  // the exchange with the loss's message next; the next operation needs the port opened again.
  virtual void ConnectionLost() {}
  // Automatic programming: the chain waits for a chip, or for the chip's removal (the status
  // text just shown); a chip has been inserted (the owner starts its programming run, or not);
  // a chip's run has ended (its outcome is set) and the chain goes on to wait for its removal.
  virtual void WaitingForChip(const std::string& status) {}
  virtual void ChipInserted() {}
  virtual void RunEnded() {}
  // The chain has ended with this outcome, where it stops or goes on to mend a failure: at its
  // last reply, at a data error (before its message and the board's reset), when the board
  // does not answer the probe (before the reset), after a cancel's or an unknown function's
  // return to idle, after a reset that had no answer. true: the owner takes over and the
  // engine does nothing more (an unattended run closes the program).
  virtual bool EndHere(const Outcome& outcome) { return false; }
};

// The engine's questions (a chip that is not the one chosen, calibration that differs, a chip
// that is not blank). The answer may come at once or later: until it comes the reply time-out
// is paused and what the board sends waits.
class Decisions {
public:
  virtual ~Decisions() = default;
  virtual void Ask(Question question, const std::string& text, TMsgDlgButtons buttons, TMsgDlgType type,
                   std::function<void(TModalResult answer)> answered) = 0;
};

class Programmer {
public:
  // watchdog: the 100 ms timer of the reply time-out, whose ticks its owner hands to
  // WatchdogTick; none: the engine keeps its own on the host.
  Programmer(Host& host, TSerial& port, ProgrammerEvents& events, Decisions& decisions, TTimer* watchdog = nullptr);
  ~Programmer();
  Programmer(const Programmer&) = delete;
  Programmer& operator=(const Programmer&) = delete;

  ProtocolSession Protocol;
  // The board model the program is set to (0..5), and the DTR level that board runs with.
  int Model = 1;
  int ResetLevel = 1;

  // ---- Operations on a chip (from idle; automatic programming starts each run from its wait)
  // Into an emptied image; check: the chip is read twice and the passes compared (a
  // difference keeps nothing).
  void Read(const ChipTarget& target, DeviceImage& image, bool check = false);
  // all: the whole chip is read and compared, and every difference goes into the outcome
  // (without it the verify ends at the first).
  void Verify(const ChipTarget& target, const DeviceImage& image, const std::string& id, bool all = false);
  void BlankCheck(const ChipTarget& target);
  void Erase(const ChipTarget& target);  // then checks that the chip is blank
  void Program(const ChipTarget& target, DeviceImage& image, const std::string& id, const ProgramOptions& options);
  void ReadChipId(const ChipTarget& target);
  void ReadCalibration(const ChipTarget& target);
  // The configuration block alone (Protocol.ConfigBlock), with nothing shown: the chip is looked
  // for by its ID. A target whose ChipId is 0xFFFF asks nothing about the chip it finds.
  void ReadConfiguration(const ChipTarget& target);
  void WriteDebugVector(const ChipTarget& target, const std::array<uint8_t, 3>& vector);
  void ReadDebugVector(const ChipTarget& target);
  // The firmware's protocol name; only from idle (nothing else waits for the board).
  void QueryProtocol();
  // Automatic programming: waits for a chip (each one's run is started by its owner on
  // ChipInserted, with ProgramOptions::series).
  void WaitForChip();

  // ---- The port and the board
  // Opens the port (1..9; another number leaves the port as it was), or a device named
  // directly ("/dev/ttyACM0", "sim:...", "rfc2217://HOST:PORT"); true when it is open.
  bool OpenPort(int port);
  bool OpenPortNamed(const std::string& name);
  // The reset line: 1 raised, 0 dropped (nothing while the port is closed).
  void SetResetLine(int level);
  // The reset pulse, then the board's greeting is awaited. dropReceived: the reset ends an
  // exchange that was cut short; what the board had sent of it is dropped.
  void Reset(bool dropReceived = false);
  // The port has just opened (and its line been pulsed): the greeting is awaited.
  void AwaitGreeting();
  // Back to idle: no chain, nothing received, the time-out stopped; "Ready" when asked.
  void ReturnToIdle(bool showReady);
  // Cancel: acted on when a transfer state next receives data.
  void Cancel() { Protocol.CancelRequested = true; }
  // The chain has its outcome and only waits for the board to send the rest of a memory reply
  // it no longer takes (a difference found early in a long read): the board is reset rather
  // than waited for, and the outcome stands. false when the chain waits for nothing of the kind.
  bool CutShort();
  // Nothing is awaited: no chain runs, and no greeting, probe or reset is waited for.
  bool Idle() const;
  // The handler of the port's data-received event, and of the watchdog's 100 ms tick.
  void Receive();
  void WatchdogTick();

  // The outcome of the operation, set by the engine or by its caller (a refusal).
  void SetOutcome(const Outcome& outcome);
  // The text of the reset failure message (the port, the board model), and of the failure to
  // open the port (the device and the system's reason, when it has one).
  std::string ResetFailureText() const;
  std::string OpenFailureText() const;
  // Words or bytes of the phase under way (its progress position); 0 without an operation.
  int TransferCount() const;
  // What the blank check of the operation under way found not erased (0: nothing, or none ran).
  int BlankResult() const;
  // A question of the engine waits for its answer.
  bool QuestionOpen() const { return static_cast<bool>(pendingAnswer); }
  TTimer& Watchdog() { return *watchdog; }

private:
  friend class Operation;
  void InitialiseProgrammerVariables(std::unique_ptr<Operation> operation);
  void Dispatch(int len);
  void RouteCore(int len) { TakeCoreState(len); }
  void RouteAuto(int len) { TakeChipWaitState(); }
  void RouteRead(int len) { TakeInOperation(len); }
  void RouteVerify(int len) { TakeInOperation(len); }
  void RouteBlank(int len) { TakeInOperation(len); }
  void RouteProgram(int len) { TakeInOperation(len); }
  void RouteDebug(int len) { TakeInOperation(len); }
  void TakeCoreState(int len);
  void TakeHandshake(int len);
  void TakeModelReply();
  void TakeChipCheck();
  void GoOnAfterChipCheck();
  void TakeChainEnd(int len);
  void TakeChipWaitState();
  void TakeInOperation(int len);
  void ShowRestOfReply(Operation& op);
  void TakeGreeting(int model);
  void ErrorExit();
  bool PortOpened();
  bool EndOnLostConnection();
  void CancelTransfer();  // a Cancel acted on in a transfer state
  void Send(const std::string& bytes);
  bool Expect(const char* reply);
  void Advance(const char* reply, const std::string& bytes, int next, const char* status = nullptr);
  bool TakeConfigReply(int len, std::string& block);
  void SetStatus(const std::string& text);
  void Tell(const std::string& text, TMsgDlgType type);
  void ShowOutcome(const Outcome& outcome, TMsgDlgType type);
  void Ask(Question question, const std::string& text, std::function<void(bool yes)> then);
  void Answered(unsigned token, TModalResult answer);
  void Retire();

  Host& host;
  TSerial& port;
  ProgrammerEvents& events;
  Decisions& decisions;
  std::unique_ptr<TTimer> ownTimer;
  TTimer* watchdog;
  // The operation of the chain that runs (it stays through automatic programming's chip waits
  // until the next chip's run replaces it), and one that has been replaced or ended while
  // one of its own steps runs: it goes once that step is over.
  std::unique_ptr<Operation> operation;
  std::vector<std::unique_ptr<Operation>> retired;
  // The open question: what follows its answer, and the answer it waits for (a later answer
  // to a question the chain has left behind is dropped).
  std::function<void(bool yes)> pendingAnswer;
  unsigned questionToken = 0;
  bool resumeAfterAnswer = false;  // the time-out ran when the question was asked
  bool asking = false;             // within Decisions::Ask (an answer now is one given at once)
  bool resetLineMissingSaid = false;  // a port without a reset line has said so since it opened
};
