// The simulated programmer board: its firmware, fed with the host's bytes and the reset
// line, producing reply bytes each with the time it reaches the host. It keeps its own
// clock from the times it is given (microseconds on any monotonic scale) and never waits.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "simchip.h"
#include "simoptions.h"

class SimBoard {
public:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
  // The host's receiver (a UART's FIFO, a USB serial adapter) hands received bytes on once this
  // many have gathered (or the line has gone quiet).
  static constexpr size_t kFifoTrigger = 14;

  // Builds the board and the chip in its socket (from the options, or from the state file
  // when it holds one). exeDir: where the default chip file lies. nullptr with a message
  // in error when the options cannot be met.
  static std::unique_ptr<SimBoard> Create(const SimOptions& options, const std::string& exeDir, std::string& error);
  SimBoard(SimOptions options, SimChipKind kind, std::unique_ptr<SimChip> chip);
  ~SimBoard();  // saves the state file

  // The host side of the line. Bytes written by the host at nowUs reach the board at the
  // line rate; the DTR level decides the reset (see ResetHeld).
  void HostBytes(const uint8_t* data, size_t size, int64_t nowUs);
  void SetDtr(bool raised, int64_t nowUs);
  // Holds the board in reset or lets it run (the pseudo-terminal server's way in).
  void SetResetHeld(bool held, int64_t nowUs);
  bool ResetHeld() const { return held; }
  // The DTR level the board runs with: raised for models 1 and 2 with positive polarity.
  bool RunsWithDtrRaised() const;

  // Runs the firmware up to nowUs.
  void Run(int64_t nowUs);
  // Takes up to max reply bytes that have reached the host by nowUs.
  std::string TakeReplies(int64_t nowUs, size_t max = std::numeric_limits<size_t>::max());
  bool RepliesDue(int64_t nowUs) const;
  // Host bytes still on the way to the board, and dropping them.
  size_t HostBytesInFlight(int64_t nowUs) const;
  void DropHostBytesInFlight(int64_t nowUs);
  // When something next happens without further input (a reply byte due, the end of a
  // wait); kNever when nothing is pending.
  int64_t NextEventUs(int64_t nowUs) const;

  // The socket.
  SimChip* Chip() { return chip.get(); }
  const SimChipKind& Kind() const { return kind; }
  void InsertChip(std::unique_ptr<SimChip> newChip, int64_t nowUs);
  std::unique_ptr<SimChip> RemoveChip(int64_t nowUs);
  std::unique_ptr<SimChip> FreshChip() const { return std::make_unique<SimChip>(kind); }

  // The state file (nothing happens without one). false with the reason in error.
  bool SaveState(std::string* error = nullptr);
  const std::string& LastError() const { return lastError; }

  // What the firmware knows, for tests and the status line of korvanta-board.
  struct Geometry {
    unsigned romSize = 0, eepromSize = 0;
    int coreType = 0;
    unsigned flags = 0, programDelay = 0, powerSequence = 0, eraseMode = 0, programTries = 0, overProgram = 0;
  };
  const Geometry& CurrentGeometry() const { return geo; }
  const SimOptions& Options() const { return opt; }
  bool InCommandMode() const { return commandMode; }
  bool VoltagesOn() const { return voltages; }
  std::string Describe() const;

private:
  enum class Rx { Idle, Command, Params, RomBlock, EepromPair, WaitChip };
  enum class Wait { None, Insert, Remove };
  struct Timed {
    uint8_t byte;
    int64_t at;
  };

  void HandleByte(uint8_t b);
  void StartCommand(uint8_t code);
  void Execute();
  void Reply(const std::string& bytes);
  void Transmit(const std::string& bytes);
  void Work(int64_t us) { t += us; }
  void Boot();
  void EnterReset();
  int64_t WaitDueUs() const;
  int64_t SwapDueUs() const;
  void FinishWait();
  void MarkDirty() { dirty = true; }
  void SaveIfDirty();

  // Chip access through the board: nothing reaches an unpowered or missing chip, which
  // reads as zeros.
  SimChip* Powered() { return voltages ? chip.get() : nullptr; }
  uint16_t ReadWord(unsigned address);
  uint8_t ReadByte(unsigned address);
  int CoreBits() const { return SimCoreBits(geo.coreType); }
  uint16_t CoreMask() const;
  int64_t WordProgramUs() const;

  void DoProgramRomBlock();
  void DoProgramEepromPair();
  void DoProgramIdFuses();
  void DoProgramFuses16();
  void DoWriteCalibration(bool alt);
  void DoReadConfig();
  void DoErase();
  void DoRomBlankCheck();
  void DoWriteDebugVector();
  // The bytes at the front of the output that reach the host together (at most limit of them,
  // which are all a caller wants to know about), and when they do.
  size_t FrontGroup(int64_t& readyAt, size_t limit) const;
  void RequestNextOrFinish();

  SimOptions opt;
  SimChipKind kind;
  std::unique_ptr<SimChip> chip;

  // Line timing (0 with instant timing) and the firmware's clock.
  int64_t byteUs = 0;
  int64_t t = 0;
  std::deque<Timed> input;
  int64_t lastArrival = 0;
  std::deque<Timed> output;
  int64_t lastOutDue = 0;

  bool held = false;
  bool booting = false;
  int64_t bootAt = 0;

  Rx rx = Rx::Idle;
  int command = -1;
  bool firstReplyDone = false;
  bool corrupted = false;  // the corrupt fault has struck (once in the board's life)
  std::vector<uint8_t> params;
  size_t paramsNeeded = 0;
  Geometry geo;
  bool commandMode = false;
  bool voltages = false;
  unsigned count = 0, index = 0;

  Wait wait = Wait::None;
  int64_t waitSince = 0;
  int64_t socketChangedAt = 0;

  uint64_t sentSinceReset = 0;
  bool hung = false;
  bool dirty = false;
  std::string lastError;
};
