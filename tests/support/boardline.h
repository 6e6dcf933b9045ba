// The program on a board, for tests that run the same case on the in-process board (the test
// host, virtual time) and in real time over a pseudo-terminal against korvanta-board: its
// window core, its prompts, its clock and the bytes on the wire.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boardprocess.h"
#include "fixture.h"
#include "protorig.h"
#include "base/loophost.h"

class BoardLine {
public:
  virtual ~BoardLine() = default;
  virtual TProjFm& Fm() = 0;
  virtual ScriptedPrompts& Prompts() = 0;
  virtual bool RunUntil(const std::function<bool()>& pred, int ms) = 0;
  virtual int64_t NowMs() = 0;
  // Blocks the main thread as a person reading a box does (real time only).
  virtual void Pause(int ms) = 0;
  // Everything the program sent.
  std::string Sent() const { return wire.Sent(); }
  // The times the program sent the probe: it had waited in vain for an answer.
  int Probes() const;
  bool Idle() { return Fm().Protocol.ProtocolState == psIdle && !Fm().Timer1.Enabled(); }
  bool RunUntilIdle(int ms) {
    return RunUntil([&] { return Idle(); }, ms);
  }
  bool Started() {
    return RunUntil([&] { return !Fm().StartupPending && (Fm().Closed || Idle()); }, 10000);
  }
  WireLog wire;
};

// The lines of pro.dat that select `chip` from the shipped chip file, for model 1 on COM1.
std::string ProDatSelecting(const std::string& chip);

// The in-process board ("sim:" + options) on the test host.
class VirtualLine : public BoardLine {
public:
  VirtualLine(const std::string& options, const std::vector<std::string>& params, const std::string& proDat);
  TProjFm& Fm() override { return *rig.fm; }
  ScriptedPrompts& Prompts() override { return rig.prompts; }
  bool RunUntil(const std::function<bool()>& pred, int ms) override { return rig.host.RunUntil(pred, ms); }
  int64_t NowMs() override { return rig.host.NowMs(); }
  void Pause(int) override {}
  CoreRig rig;
};

// korvanta-board with these options (instant timing unless they say otherwise) on a
// pseudo-terminal, the program on the command line's real-time loop host.
class PtyLine : public BoardLine {
public:
  PtyLine(const std::string& options, const std::vector<std::string>& params, const std::string& proDat);
  ~PtyLine() override;
  TProjFm& Fm() override { return *fm; }
  ScriptedPrompts& Prompts() override { return prompts; }
  bool RunUntil(const std::function<bool()>& pred, int ms) override { return host.RunUntil(pred, ms); }
  int64_t NowMs() override { return host.NowMs(); }
  void Pause(int ms) override;
  std::string Link() const { return dir.File("com1"); }

  TempDir dir;
  BoardProcess board;
  LoopHost host;
  ScriptedPrompts prompts;
  std::unique_ptr<TProjFm> fm;
};

enum class LineKind { Virtual, Pty };

std::unique_ptr<BoardLine> MakeLine(LineKind kind, const std::string& options, const std::vector<std::string>& params = {},
                                    const std::string& proDat = "");
