// The working state of the exchange with the board: the receive state machine's state and
// flags, the reply time-out's counters and how the last operation ended. Plain data; the main
// window owns one and its handlers work on it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "protocol/outcome.h"
#include "protocol/states.h"

// The question a programming run asks when the fuses are still at their erased values.
constexpr const char* kDefaultFusesQuestion =
    "The FUSES are set to the default erased values.\r\rDo you wish to edit the fuses before programming?";

struct ProtocolSession {
  std::string RxBuffer;        // bytes received and not yet consumed
  int ProtocolState = psIdle;  // the current state
  int NextState = psIdle;      // entered at the end of the handshake; psNone: stop after the configuration read
  int StateAfterErase = psNone;  // a programming run's state after its blank check; psNone: the Blank command
  int TransferCount = 0;       // words or bytes of the current phase; the progress position
  std::string ConfigBlock;     // the 26 bytes of the last configuration read
  std::string HandshakeConfig;  // the configuration block the last handshake read (the chip as it came)
  std::string DebugVector;     // the 4 bytes the last debug vector read gave
  bool ReplyError = false;     // the reply is not what the state expects
  bool EventEnded = false;     // the current state's action ended the event early
  bool CancelRequested = false;
  bool ChipIdQuery = false;    // the configuration read belongs to the chip ID command
  bool FuseWritePending = false;   // a 16-bit programming run's verify pass: the fuses follow
  bool ConfigAfterVerify = false;  // a core type 10 programming run: ID and fuses after the verify
  bool EraseCheck = false;     // the blank check after an erase: it judges whether the erase took
  int BlankResult = 0;         // what the blank check found not erased (bits 1, 2, 4, 8, 16)
  std::string BlankReport;     // the report text of the last blank check
  int BackupCalibration = -1;  // core type 12: the backup calibration read before a programming run's erase
  // A checked read (the Read command with ReadCheck1): 0 a plain read, 1 the first pass, 2 the
  // second; what the first pass read, to be compared with the second.
  int ReadPass = 0;
  struct ReadSnapshot {
    std::vector<int> rom, eeprom;
    std::string id;
    std::array<int, 8> fuses{};
    int chipId = 0;
  } FirstRead;

  // The memory reply (ReadRom, ReadEeprom) asked for last: the state that takes it and how many
  // of its bytes are still to come. A chain that stops taking it early (a difference, a
  // faulty word) leaves that state: the rest is then dropped as it arrives, and what the
  // chain sends meanwhile is held back until the whole reply is in (the board sends all it
  // was asked for before it reads another command).
  int ReplyState = psIdle;
  int ReplyLeft = 0;
  std::string HeldBack;        // bytes to send once the rest of the reply is in

  // The reply time-out.
  int WatchdogTicks = 0;   // Timer1 ticks since data last arrived
  bool Resetting = false;  // a time-out now is a failed board reset
  bool ProbeSent = false;  // the probe went out; the next time-out resets the board

  // How the last operation ended (also refusals before it started), and whether the board
  // greeted after its last reset.
  Outcome LastOutcome;
  bool Greeted = false;
  int EarlyGreeting = -1;       // the model of a greeting that came before the last reset began; -1: none
  int ChainsStarted = 0;        // operations started (InitialiseProgrammerVariables) since the program began

  // Back to idle (the protocol's part of ResetSerial): no state, nothing received, no flag,
  // the time-out counting afresh and taken as a failed reset until an operation starts.
  void ReturnToIdle() {
    ProtocolState = psIdle;
    RxBuffer.clear();
    CancelRequested = ReplyError = ChipIdQuery = FuseWritePending = ConfigAfterVerify = EraseCheck = ProbeSent = false;
    ReadPass = 0;
    FirstRead = {};
    BlankResult = 0;
    ReplyState = psIdle;
    ReplyLeft = 0;
    HeldBack.clear();
    EarlyGreeting = -1;
    WatchdogTicks = 0;
    Resetting = true;
  }
};
