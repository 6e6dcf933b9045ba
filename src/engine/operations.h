// The engine's operations: each a small class that holds what it needs across its states and
// takes the replies of its chain's states (engine/states.h names them and their owner). The
// shared phases (the blank check, the verify pass) are parts that an operation holds. Only
// the engine includes this header.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/programmer.h"
#include "engine/wire.h"
#include "image/deviceimage.h"

class Operation {
public:
  // firstState: the state the handshake ends in; psNone: the chain stops after the
  // configuration read (ConfigurationRead).
  Operation(Programmer& engine, const ChipTarget& target, int firstState)
      : target(target), firstState(firstState), engine(engine) {}
  virtual ~Operation() = default;

  const ChipTarget target;
  const int firstState;
  // Words or bytes of the phase under way; the progress position.
  int TransferCount = 0;
  // The memory reply (ReadRom, ReadEeprom) asked for last: the state that takes it and how
  // many of its bytes are still to come. A chain that stops taking it early (a difference, a
  // faulty word) leaves that state: the rest is then dropped as it arrives, and what the chain
  // sends meanwhile is held back until the whole reply is in (the board sends all it was asked
  // for before it reads another command).
  int ReplyState = psIdle;
  int ReplyLeft = 0;
  std::string HeldBack;
  // That reply's whole length and memory, and whether the wait for its rest has been shown.
  int ReplyLength = 0;
  bool ReplyRom = true;
  bool RestShown = false;

  // Before the chain starts: the progress bar's size for its first phase.
  virtual void Begin() {}
  // A reply in one of the operation's states.
  virtual void Take(int len) {}
  // The end of a chain that only reads the configuration.
  virtual void ConfigurationRead() {}
  // The chain waits for the chip's removal at its end (automatic programming).
  virtual bool InSeries() const { return false; }
  // What its blank check has found not erased.
  virtual int BlankResult() const { return 0; }
  // The handshake asks whether to go on with a chip whose ID is not the one chosen.
  virtual bool AsksAboutChip() const { return true; }

  // ---- The steps every operation is made of
  const ChipInfo& Chip() const { return target.chip; }
  const CoreFamily& Core() const { return target.chip.Family(); }
  std::string& Rx() { return engine.Protocol.RxBuffer; }
  std::string& Config() { return engine.Protocol.ConfigBlock; }
  void Goto(int state) { engine.Protocol.ProtocolState = state; }
  int State() const { return engine.Protocol.ProtocolState; }
  void Fail() { engine.Protocol.ReplyError = true; }
  void EndEvent() { engine.Protocol.EventEnded = true; }
  void Send(const std::string& bytes) { engine.Send(bytes); }
  void SendVoltagesOn16() { Send(wire::VoltagesOn16(Core())); }
  void SendCycleVoltages16() { Send(wire::CycleVoltages16(Core())); }
  void SendVoltagesOff16() { Send(wire::VoltagesOff16(Core())); }
  void Status(const std::string& text) { engine.SetStatus(text); }
  void Progress(int position) { engine.events.Progress(position); }
  void ProgressMax(int maximum) { engine.events.ProgressMax(maximum); }
  void Repaint() { engine.events.Repaint(); }
  ProgrammerEvents& Events() { return engine.events; }
  void Tell(const std::string& text, TMsgDlgType type) { engine.Tell(text, type); }
  void SetOutcome(const Outcome& outcome) { engine.SetOutcome(outcome); }
  void SetOutcome(Result result, const std::string& text = "");
  void ShowOutcome(const Outcome& outcome, TMsgDlgType type) { engine.ShowOutcome(outcome, type); }
  void ShowOutcome(Result result, const std::string& text, TMsgDlgType type);
  // A question: `then` runs with its answer (Yes), now or once it comes.
  void Ask(Question question, const std::string& text, std::function<void(bool yes)> then) {
    engine.Ask(question, text, std::move(then));
  }

  // The reply is exactly this; else a faulty reply.
  bool Expect(const char* reply);
  // The common step of a chain: the reply expected (else a faulty reply and nothing more),
  // the buffer emptied, the status line (when given), the command sent, the next state.
  void Advance(const char* reply, const std::string& bytes, int next, const char* status = nullptr);
  // The common step that asks for the ROM (ReadRom) or the EEPROM (ReadEeprom), its reply taken
  // in state `next`, whose length the operation keeps (see ReplyLeft).
  void AskForMemory(bool rom, int next, const char* status);
  // A configuration reply, "C" and the block: false while it is not all in, or (a faulty reply)
  // when it is not one; else the block taken into `block`, the buffer emptied.
  bool TakeConfigReply(int len, std::string& block);
  // Acts on a pending Cancel; true when it did (the event is over).
  bool CancelledInTransfer();
  // Takes the whole blocks of a memory read back: ROM words high byte first, 8 a block, or
  // EEPROM bytes, 16 a block (the last block of an EEPROM may be shorter). `take` gets each
  // value with its address; false stops (a difference, reported by it). A word wider than the
  // chip's, or more bytes than the memory holds, is a faulty reply. A pending Cancel is acted
  // on first. -1: cancelled, stopped or faulty; 0: more to come; 1: the whole memory is in.
  int TakeMemoryBlocks(bool rom, const std::function<bool(int address, int value)>& take);
  // The chip's ROM or EEPROM read back against the image: -1 at the first difference
  // (reported, VoltagesOff sent, state 500, event ended) or a Cancel acted on, 0 while more is
  // to come, 1 once the whole memory matched.
  int CompareReadBack(bool rom, const DeviceImage& image);
  // The same for a verify that compares everything: each difference is added to `found` (a run
  // of neighbouring addresses as one range) and the compare goes on; -1 only for a Cancel acted
  // on or a faulty reply.
  int CompareReadBack(bool rom, const DeviceImage& image, std::vector<Difference>& found);
  // The ID digits against the chip's; false (after the report) at a difference. With the
  // voltages still on they are switched off (state 500); a chain that has already left command
  // mode only waits for the board's "Q" (state 501).
  bool CheckIdAgainstChip(const std::string& id, bool leftCommandMode);
  // The image's fuse words against those of a configuration block: the error box of the first
  // difference, or the information box `good` when there is none (empty: no box).
  void CompareFuses(const DeviceImage& image, const std::string& block, const std::string& good);
  // Every ID digit and fuse word against the chip's, each difference added to `found`.
  void CompareIdAndFuses(const std::string& id, const DeviceImage& image, const std::string& block,
                         std::vector<Difference>& found);
  // What a verify leaves to the chip: its calibration word where the image has none, and the
  // bandgap bits of fuse word 1 where the image gives them the erased value.
  bool ChipsOwnCalibration(int address, int imageValue) const;
  int ChipsOwnFuseBits(const DeviceImage& image) const;
  // The error box of a difference, as the verify that stops at it shows it.
  std::string DifferenceText(const Difference& d, const std::string& id, const std::string& block) const;
  // The erase's answer, one byte at a time: "C" progress bytes (a chip without ROM), then "Y".
  // true once the "Y" has come; false while progress comes, and on any other byte (faulty).
  bool TakeEraseProgress();
  // The program address fuse word n is shown by, in as many digits as it takes ("FFF",
  // "2007", "300004").
  std::string FuseLabel(int n) const;
  // Writes the calibration back after an erase.
  void SendCalibrationRestore(int calibrationWord);
  void ReportCalibrationWriteFailure(char reply);  // "C" or "F" from a calibration write

protected:
  Programmer& engine;
};

// The blank check (states 200 to 204): of the Blank command, of the check after an erase, and
// the first phase of a programming run.
class BlankPhase {
public:
  // What was found not erased: 1 ROM, 2 EEPROM, 4 ID, 8 fuses, 16 the ROM but for the
  // calibration word.
  int BlankResult = 0;
  std::string Report;  // the report text, once judged
  // The chip is blank but for its own calibration word (every line of the report says "Erased").
  bool Blank() const { return (BlankResult & ~16) == 0; }
  // The first state: the ROM check, or the EEPROM's alone on a flash chip without ROM.
  static int FirstState(const ChipInfo& chip) { return chip.FlashChip && chip.RomSize == 0 ? psBlankEepromStart : psBlankStart; }
  // A reply in states 200 to 204: true once the check is judged (state 204: the report is made,
  // the buffer emptied); what follows is the owner's.
  bool Take(Operation& op, int len);

private:
  void TakeRomVerdict(Operation& op);
  std::string ReportText(const ChipInfo& chip) const;
};

// The verify (states 100 to 110): of the Verify command, and the verify pass of a programming
// run on 16-bit cores (the fuses follow it) and on core type 10 (the ID and fuses follow it).
class VerifyPass {
public:
  enum class Then { Report, IdAndFuses, Fuses16 };
  VerifyPass(const DeviceImage& image, std::string id, Then then, bool all = false)
      : image(image), id(std::move(id)), then(then), all(all) {}
  // A reply in states 100 to 110.
  void Take(Operation& op, int len);

  const DeviceImage& image;
  const std::string id;
  const Then then;
  // The Verify command's whole compare: the chip is read to its end and every difference kept.
  const bool all;
  std::vector<Difference> found;

private:
  int Compare(Operation& op, bool rom);
  void Judge(Operation& op);  // the end of a whole compare
};

// A read, or a checked read: the chip read twice, the second pass compared with the first.
class ReadOperation : public Operation {
public:
  ReadOperation(Programmer& engine, const ChipTarget& target, DeviceImage& image, bool check)
      : Operation(engine, target, psReadStart), image(image), pass(check ? 1 : 0) {}
  void Begin() override { ProgressMax(Chip().RomSize); }
  void Take(int len) override;
  // A checked read's second pass asks no more: the first was answered, and a chip ID that
  // changed between the passes is a difference of their own.
  bool AsksAboutChip() const override { return pass != 2; }

private:
  void Store();
  // The end of a pass: false when the chain goes on (the second pass, or a difference
  // reported); true when the read is done.
  bool EndPass(const std::string& id);
  bool FirstDifference(const std::string& id, int chipId, Outcome& o, std::string& where, std::string& values) const;
  DeviceImage& image;
  int pass;  // 0 a plain read, 1 a checked read's first pass, 2 its second
  // What the first pass read.
  struct Snapshot {
    std::vector<int> rom, eeprom;
    std::string id;
    std::array<int, 8> fuses{};
    int chipId = 0;
  } first;
};

class VerifyOperation : public Operation {
public:
  VerifyOperation(Programmer& engine, const ChipTarget& target, const DeviceImage& image, const std::string& id, bool all)
      : Operation(engine, target, psVerifyStart), pass(image, id, VerifyPass::Then::Report, all) {}
  void Begin() override { ProgressMax(Chip().RomSize); }
  void Take(int len) override { pass.Take(*this, len); }

private:
  VerifyPass pass;
};

// The Blank command: a blank check, or an erase that a blank check then judges.
class BlankOperation : public Operation {
public:
  BlankOperation(Programmer& engine, const ChipTarget& target, bool erase)
      : Operation(engine, target, erase ? psEraseStart : BlankPhase::FirstState(target.chip)) {}
  void Begin() override { ProgressMax(Chip().RomSize); }
  void Take(int len) override;
  int BlankResult() const override { return blank.BlankResult; }

private:
  void TakeErase(int len);
  void Judge();
  BlankPhase blank;
  bool eraseCheck = false;  // the blank check after an erase: it judges whether the erase took
};

class ProgramOperation : public Operation {
public:
  ProgramOperation(Programmer& engine, const ChipTarget& target, DeviceImage& image, const std::string& id,
                   const ProgramOptions& options);
  void Begin() override { ProgressMax(Chip().RomSize); }
  void Take(int len) override;
  bool InSeries() const override { return options.series; }
  int BlankResult() const override { return blank.BlankResult; }

private:
  // The run's phases, in their order.
  void Decide();           // after the blank check: the chip's calibration, a chip that is not blank
  void DecideOnBlank();
  void GoOn(int state);    // into the erase or the first programming phase
  void Refuse(const std::string& report);
  void TakeErase(int len);        // 205 to 208
  void TakeRom(int len);          // 400, 401
  void TakeEeprom(int len);       // 402 to 405
  void TakeConfig(int len);       // 406 to 411: the ID and fuses of 12- and 14-bit cores
  void FinalCheck();              // 411
  void TakeId16(int len);         // 430 to 433: the ID of 16-bit cores, then the verify pass
  void TakeFuses16(int len);      // 451 to 454: their fuses, after the verify pass
  void EndWithEepromOnly();       // 405 on a chip without ROM

  DeviceImage& image;
  const std::string id;
  const ProgramOptions options;
  int romCount = 0, eepromCount = 0;  // ROM words and EEPROM bytes the run sends
  int afterErase;                     // the first programming phase (400, 402 or 406)
  int backupCalibration = -1;         // core type 12: the backup calibration read before the erase
  BlankPhase blank;
  VerifyPass pass;
};

// The chip ID query, the calibration read and the configuration read alone (a chip looked for by
// its ID): the handshake alone, to its configuration read.
class ConfigurationQuery : public Operation {
public:
  enum class Kind { ChipId, Calibration, Block };
  ConfigurationQuery(Programmer& engine, const ChipTarget& target, Kind kind)
      : Operation(engine, target, psNone), kind(kind) {}
  void ConfigurationRead() override;

private:
  const Kind kind;
};

class DebugVectorOperation : public Operation {
public:
  // write: the three bytes of the vector to write; none: a read.
  DebugVectorOperation(Programmer& engine, const ChipTarget& target, bool write, const std::array<uint8_t, 3>& vector)
      : Operation(engine, target, write ? psDebugWriteStart : psDebugReadStart), vector(vector) {}
  void Take(int len) override;

private:
  const std::array<uint8_t, 3> vector;
};
