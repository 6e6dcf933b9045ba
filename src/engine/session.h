// The working state of the exchange with the board: the receive state machine's state, the
// reply time-out's counters, what the last chain read and how the last operation ended. Plain
// data; the engine owns one and works on it, the window and the command line read it. What a
// single operation needs across its states is that operation's own (engine/operations.h).
#pragma once

#include <string>

#include "engine/outcome.h"
#include "engine/states.h"

struct ProtocolSession {
  std::string RxBuffer;        // bytes received and not yet consumed
  int ProtocolState = psIdle;  // the current state
  std::string ConfigBlock;     // the 26 bytes of the last configuration read
  std::string HandshakeConfig;  // the configuration block the last handshake read (the chip as it came)
  std::string DebugVector;     // the 4 bytes the last debug vector read gave
  bool ReplyError = false;     // the reply is not what the state expects
  bool EventEnded = false;     // the current state's action ended the event early
  bool CancelRequested = false;

  // The reply time-out.
  int WatchdogTicks = 0;   // Timer1 ticks since data last arrived
  bool Resetting = false;  // a time-out now is a failed board reset
  bool ProbeSent = false;  // the probe went out; the next time-out resets the board
  // The chain was cut short once its outcome was in (a difference found early in a long reply):
  // that outcome stands whatever the reset after it gives.
  bool OutcomeStands = false;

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
    CancelRequested = ReplyError = ProbeSent = false;
    EarlyGreeting = -1;
    WatchdogTicks = 0;
    Resetting = true;
  }
};
