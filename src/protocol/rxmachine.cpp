// The receive state machine: the frame of the data-received event, the error exit and the
// states every operation shares (board hello, handshake, end of chain, queries).
#include "protocol/wire.h"
#include "shell/boardmodels.h"
#include "shell/tprojfm.h"

namespace {

// A model number received from the board is checked with IsKnownModel before it is named here.
std::string ModelName(int model) { return BoardModelOf(model).ShortName; }

}  // namespace

void TProjFm::Serial1RxData() {
  Protocol.WatchdogTicks = 0;
  uint8_t byte = 0;
  while (Serial1.ReadByte(byte) == 1) {
    // The bytes of a memory reply count down; once its state has stopped taking it, the rest is
    // the board finishing what it was asked for, not the reply the chain waits for now.
    if (Protocol.ReplyLeft > 0) {
      --Protocol.ReplyLeft;
      if (Protocol.ProtocolState != Protocol.ReplyState) continue;
    }
    Protocol.RxBuffer += static_cast<char>(byte);
  }
  if (Protocol.ReplyLeft == 0 && !Protocol.HeldBack.empty()) {
    Serial1.WriteString(Protocol.HeldBack);  // the reply is all in: the board listens again
    Protocol.HeldBack.clear();
  }
  if (Protocol.RxBuffer.empty()) return;
  const int len = static_cast<int>(Protocol.RxBuffer.size());
  Protocol.EventEnded = false;

  // Each state goes to the handler of the chain that owns it in protocol/states.h; a number the
  // list does not name does nothing: its bytes stay in Protocol.RxBuffer.
  switch (Protocol.ProtocolState) {
#define KORVANTA_STATE_ROUTE(name, number, owner) \
  case name:                                      \
    Rx##owner##States(len);                       \
    break;
    KORVANTA_PROTOCOL_STATES(KORVANTA_STATE_ROUTE)
#undef KORVANTA_STATE_ROUTE
    default:
      break;
  }

  if (!Protocol.EventEnded && Protocol.ReplyError) ErrorExit();
}

// The outcome is recorded first, so a quiet run closes with it and without a box. Otherwise the
// session goes back to idle before the box opens, which also drops ReplyError; left set, it would
// fail the next event too.
void TProjFm::ErrorExit() {
  SetOutcome(Result::BoardError, "Received data error.");
  if (QuietMode) {
    Close();
    return;
  }
  ResetSerial(false);
  SetStatus("Error...");
  ErrorBox("Received data error.\r\rAbout to apply reset...");
  Repaint();
  ResetProgrammer(true);
}

void TProjFm::Send(const std::string& bytes) {
  if (Protocol.ReplyLeft > 0) {
    Protocol.HeldBack += bytes;  // sent once the board has sent the rest of the memory reply
    return;
  }
  Serial1.WriteString(bytes);
}

void TProjFm::AskForMemory(bool rom, int next, const char* status) {
  Advance("V", wire::Bytes({rom ? wire::ReadRom : wire::ReadEeprom}), next, status);
  if (Protocol.ReplyError) return;
  Protocol.ReplyState = next;
  Protocol.ReplyLeft = rom ? 2 * Chip.RomSize : Chip.EepromSize;
}

// The whole buffer is compared, so half a reply counts as wrong: "P" fails against "PI". States
// awaiting longer replies therefore test len first. The buffer is left as it is, and clearing it
// is up to the caller.
bool TProjFm::Expect(const char* reply) {
  if (Protocol.RxBuffer == reply) return true;
  Protocol.ReplyError = true;
  return false;
}

// The old reply is cleared before the command goes out, so that the answer collects in an empty
// buffer. On a wrong reply nothing is sent and the state stays. A null status leaves the status
// text alone.
void TProjFm::Advance(const char* reply, const std::string& bytes, int next, const char* status) {
  if (!Expect(reply)) return;
  Protocol.RxBuffer.clear();
  if (status) SetStatus(status);
  Send(bytes);
  Protocol.ProtocolState = next;
}

bool TProjFm::TakeConfigReply(int len, std::string& block) {
  if (len != 1 + wire::kConfigBlockSize) return false;
  if (Protocol.RxBuffer[0] != 'C') {
    Protocol.ReplyError = true;
    return false;
  }
  block = Protocol.RxBuffer.substr(1, wire::kConfigBlockSize);
  Protocol.RxBuffer.clear();
  return true;
}
void TProjFm::SendVoltagesOn16() { Send(wire::VoltagesOn16(Chip.Family())); }
void TProjFm::SendCycleVoltages16() { Send(wire::CycleVoltages16(Chip.Family())); }
void TProjFm::SendVoltagesOff16() { Send(wire::VoltagesOff16(Chip.Family())); }

void TProjFm::TakeGreeting(int model) {
  if (!IsKnownModel(model)) {
    ResetSerial(false);
    return;
  }
  if (model != ProgrammerModel) {
    ResetSerial(false);
    SetStatus("System matching...");
    InfoBox("Program mode = " + ModelName(ProgrammerModel) + ", connected board = " + ModelName(model) +
            ".\r\rWill attempt to match the board");
    Repaint();
    ModelItemClick(model);
    return;
  }
  SetStatus(ModelName(model) + " board connected");
  Repaint();
  ResetSerial(false);
  Protocol.Greeted = true;
  if (QuietMode) {
    // An unattended run programs once. A later greeting follows a reset after a failure:
    // the run ends rather than starting again on its own.
    if (QuietRunStarted) {
      Close();
      return;
    }
    QuietRunStarted = true;
    host.Sleep(1000);
    ProgButtClick();
  }
}

void TProjFm::RxCoreStates(int len) {
  using namespace wire;
  switch (Protocol.ProtocolState) {
    case psIdle: {  // the board's hello after a reset: "B" and its model
      if (len < 2) {
        Protocol.RxBuffer.clear();
        return;
      }
      if (Protocol.RxBuffer[0] != 'B') {
        ResetSerial(false);
        return;
      }
      TakeGreeting(static_cast<uint8_t>(Protocol.RxBuffer[1]));
      return;
    }
    case psVariablesReply:
      if (len != 2) return;
      Advance("PI", Bytes({QueryModel}), psModelReply);
      return;
    case psModelReply: {  // the board's model
      if (len != 1) return;
      const int model = static_cast<uint8_t>(Protocol.RxBuffer[0]);
      if (Protocol.RxBuffer[0] == 'X') {  // a board that does not know the model command
        Protocol.RxBuffer.clear();
        Send(Bytes({EnterCommandMode}));
        Protocol.ProtocolState = psCommandModeAgain;
        Protocol.EventEnded = true;
        return;
      }
      if (!IsKnownModel(model)) {
        Protocol.ReplyError = true;
        return;
      }
      if (model == ProgrammerModel) {
        Send(Bytes({VoltagesOn}));
        Protocol.ProtocolState = psVoltagesOnReply;
        Protocol.RxBuffer.clear();
        return;
      }
      Send(Bytes({ExitCommandMode}));
      SetStatus("Error...");
      Timer1.SetEnabled(false);
      {
        const std::string text = "You are trying to connect to [ " + ModelName(ProgrammerModel) + " ]\r\rPlease select [ " +
                                 ModelName(model) + " ] to match your programmer board.";
        ShowOutcome(Result::BoardError, text, mtError);
      }
      Timer1.SetEnabled(true);
      Protocol.ProtocolState = psExitReply;
      Protocol.RxBuffer.clear();
      return;
    }
    case psCommandModeAgain:
      if (len != 1) return;
      Advance("P", Bytes({VoltagesOn}), psVoltagesOnReply);
      return;
    case psVoltagesOnReply:
      Advance("V", Bytes({ReadConfig}), psConfigReply);
      return;
    case psConfigReply:
      if (!TakeConfigReply(len, Protocol.ConfigBlock)) return;
      SendVoltagesOff16();
      Protocol.HandshakeConfig = Protocol.ConfigBlock;
      Protocol.ProtocolState = psChipCheck;
      return;
    case psChipCheck: {  // the chip check after the configuration read
      if (!Expect("v")) return;
      Protocol.RxBuffer.clear();
      const int device = ConfigDeviceId(Protocol.ConfigBlock);
      // (a checked read's second pass asks no more: the first was answered, and a chip ID that
      // changed between the passes is a difference of their own)
      if (Chip.ChipId != 0xFFFF && Chip.ChipId != device && Protocol.ReadPass != 2) {
        Timer1.SetEnabled(false);
        SetStatus("Confirming...");
        if (!AskYesNo(Question::ChipId, "The programmer does not recognise the [" + SelectedChipName() +
                                            "] processor\r\rThe socket holds " + ChipWithIdText(device) +
                                            ".\r\rContinue anyway?")) {
          SetOutcome(Result::Refused);
          Send(Bytes({ExitCommandMode}));
          Protocol.ProtocolState = psExitReply;
          Timer1.SetEnabled(true);
          Protocol.EventEnded = true;
          return;
        }
      }
      if (Protocol.NextState == psNone) {
        Send(Bytes({ExitCommandMode}));
        Timer1.SetEnabled(false);
        ShowConfigurationQuery();
        SetOutcome(Result::Completed);
        Timer1.SetEnabled(true);
        Protocol.ProtocolState = psExitReply;
        return;
      }
      Timer1.SetEnabled(true);
      Protocol.ProtocolState = Protocol.NextState;
      SendVoltagesOn16();
      return;
    }
    case psChainEnd:  // every chain comes here after VoltagesOff
      if (!Expect("v")) return;
      Send(Bytes({ExitCommandMode}));
      Protocol.RxBuffer.clear();
      Protocol.ProtocolState = psExitReply;
      return;
    case psExitReply:  // the end of the chain
      if (len != 1) return;
      if (!Expect("Q")) return;
      if (QuietMode) {
        Close();
      } else if (AutoProgram.Checked) {
        Send(Bytes({EnterCommandMode, WaitChipRemove}));
        Protocol.RxBuffer.clear();
        Protocol.ProtocolState = psAutoRemoveReply;
      } else {
        ResetSerial(true);
      }
      return;
    case psProtocolReply: {  // the firmware's protocol
      if (len != 5) return;
      const std::string firmware = Protocol.RxBuffer.substr(1);
      SetStatus("Protocol Number...");
      Timer1.SetEnabled(false);
      Send(Bytes({ExitCommandMode}));
      Protocol.ProtocolState = psExitReply;
      const std::string verdict =
          firmware == kProtocolName
              ? "System is matched."
              : "System missmatch.\r\rPlease use old Korvanta to update firmware to match new Korvanta.";
      InfoBox(std::string("Korvanta: ") + kProtocolName + "   Firmware: " + firmware + "\r\r" + verdict);
      SetOutcome(Result::Completed);
      Protocol.RxBuffer.clear();
      Timer1.SetEnabled(true);
      return;
    }
    case psProbeReply:  // the answer to the probe: the board does not know the function it was sent
      if (Protocol.RxBuffer != "??") return;
      SetStatus("Function Error...");
      ResetSerial(false);
      ShowOutcome(Result::BoardError, "Received function not supported by this firmware version.", mtError);
      SetStatus("Ready");
      if (QuietMode) Close();
      return;
    default:
      return;
  }
}
