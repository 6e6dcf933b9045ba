// The programmer engine on its own, for its tests: no window, only the port, the host, a
// reporter that records what it is told and decisions answered by script. On the in-process
// board in virtual time, or against korvanta-board on a pseudo-terminal in real time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boardprocess.h"
#include "base/loophost.h"
#include "engine/programmer.h"
#include "image/deviceimage.h"
#include "serial/tserial.h"
#include "tempdir.h"
#include "testhost.h"
#include "wirelog.h"

// Everything the engine reports, in order ("status Reading ROM...", "message error ROM error
// at 0x0010...", "outcome difference ROM at 0x0010 ..."), and the data it hands over.
struct RecordingEvents : ProgrammerEvents {
  void Status(const std::string& text) override;
  void Progress(int position) override { this->position = position; }
  void ProgressMax(int maximum) override { this->maximum = maximum; }
  void Message(const std::string& text, TMsgDlgType type) override;
  void OutcomeSet(const Outcome& outcome) override;
  void Busy() override { ++busy; }
  void Idle() override { ++idle; }
  void Greeting(int model) override { greetings.push_back(model); }
  void IdRead(const std::string& text) override { id = text; }
  void ImageRead() override { ++imageReads; }
  void CalibrationRead(const std::string& block) override { calibration = block; }
  void WaitingForChip(const std::string& status) override { waits.push_back(status); }
  void ChipInserted() override {
    ++inserted;
    if (onChipInserted) onChipInserted();
  }

  std::vector<std::string> log;       // status, message and outcome lines, in order
  std::vector<std::string> messages;  // the texts of the messages
  std::vector<int> greetings;
  std::vector<std::string> waits;
  std::string id, calibration;
  int position = 0, maximum = 0, busy = 0, idle = 0, imageReads = 0, inserted = 0;
  std::function<void()> onMessage;       // while a message is shown
  std::function<void()> onChipInserted;  // the owner's answer to an inserted chip
  // The lines of the log with this start ("status ", "message ").
  std::vector<std::string> Lines(const std::string& start) const;
};

// The engine's questions: answered at once where an answer is preset, else left open for the
// test to answer later.
struct ScriptedDecisions : Decisions {
  void Ask(Question question, const std::string& text, TMsgDlgButtons buttons, TMsgDlgType type,
           std::function<void(TModalResult answer)> answered) override;
  // Answers the open question.
  void AnswerOpen(TModalResult answer);
  bool Open() const { return static_cast<bool>(open); }

  std::map<Question, TModalResult> atOnce;
  std::vector<std::string> asked;  // the texts, in order
  std::function<void(TModalResult)> open;
};

class EngineLine {
public:
  virtual ~EngineLine();
  virtual bool RunUntil(const std::function<bool()>& pred, int ms) = 0;
  virtual void RunFor(int ms) = 0;
  virtual int64_t NowMs() = 0;

  // Opens the port, resets the board and waits for its greeting; false when it did not come.
  bool Connect();
  bool Idle() const { return engine->Protocol.ProtocolState == psIdle && !engine->Watchdog().Enabled(); }
  bool RunUntilIdle(int ms) {
    return RunUntil([&] { return Idle(); }, ms);
  }
  // The times the engine sent the probe.
  int Probes() const;

  WireLog wire;
  RecordingEvents events;
  ScriptedDecisions decisions;
  std::unique_ptr<TSerial> port;
  std::unique_ptr<Programmer> engine;

protected:
  // The port and the engine on this host, the port opening the device `open` makes.
  void Build(Host& host, std::function<std::unique_ptr<PortDevice>()> open);
};

// The in-process board ("sim:" + options, the shipped chip file) on the test host.
class VirtualEngineLine : public EngineLine {
public:
  explicit VirtualEngineLine(const std::string& options);
  ~VirtualEngineLine() override;
  bool RunUntil(const std::function<bool()>& pred, int ms) override { return host.RunUntil(pred, ms); }
  void RunFor(int ms) override { host.Advance(ms); }
  int64_t NowMs() override { return host.NowMs(); }
  TestHost host;
};

// korvanta-board with these options (instant timing unless they say otherwise) on a
// pseudo-terminal, the engine on the loop host.
class PtyEngineLine : public EngineLine {
public:
  explicit PtyEngineLine(const std::string& options);
  ~PtyEngineLine() override;
  bool RunUntil(const std::function<bool()>& pred, int ms) override { return host.RunUntil(pred, ms); }
  void RunFor(int ms) override { host.RunFor(ms); }
  int64_t NowMs() override { return host.NowMs(); }
  TempDir dir;
  BoardProcess board;
  LoopHost host;
};

std::unique_ptr<EngineLine> MakeEngineLine(bool pty, const std::string& options);

// The chip of that name as the shipped chip file describes it, as an operation takes it.
ChipTarget ShippedChip(const std::string& name);
