// The receive state machine: the frame of the data-received event, the error exit and the
// states every operation shares (board hello, handshake, end of chain, queries).
#include "protocol/wire.h"
#include "shell/boardmodels.h"
#include "shell/tprojfm.h"

namespace {

std::string ModelName(int model) { return BoardModelOf(model).ShortName; }

}  // namespace

void TProjFm::Serial1RxData() {
  WatchdogTicks = 0;
  uint8_t byte = 0;
  while (Serial1.ReadByte(byte) == 1) RxBuffer += static_cast<char>(byte);
  if (RxBuffer.empty()) return;
  const int len = static_cast<int>(RxBuffer.size());
  EventEnded = false;

  // A state that no route names does nothing: its bytes stay in RxBuffer.
  for (const StateRoute& route : StateRoutes()) {
    if (ProtocolState >= route.first && ProtocolState <= route.last) {
      (this->*route.handler)(len);
      break;
    }
  }

  if (!EventEnded && ReplyError) ErrorExit();
}

const std::vector<TProjFm::StateRoute>& TProjFm::StateRoutes() {
  static const std::vector<StateRoute> routes = {
      {psIdle, psIdle, StateOwner::Core, &TProjFm::RxCoreStates},
      {psVariablesReply, psChipCheck, StateOwner::Core, &TProjFm::RxCoreStates},
      {psChainEnd, psExitReply, StateOwner::Core, &TProjFm::RxCoreStates},
      {psProtocolReply, psProtocolReply, StateOwner::Core, &TProjFm::RxCoreStates},
      {psProbeReply, psProbeReply, StateOwner::Core, &TProjFm::RxCoreStates},
      {psReadStart, psReadEeprom, StateOwner::Read, &TProjFm::RxReadStates},
      {psReadStore, psReadStore, StateOwner::Read, &TProjFm::RxReadStates},
      {psVerifyStart, psVerifyEeprom, StateOwner::Verify, &TProjFm::RxVerifyStates},
      {psVerifyIdFuses, psVerifyIdFuses, StateOwner::Verify, &TProjFm::RxVerifyStates},
      {psBlankStart, psBlankReport, StateOwner::Blank, &TProjFm::RxBlankStates},
      {psEraseStart, psEraseProgress, StateOwner::Blank, &TProjFm::RxBlankStates},
      {psProgramErase, psProgramRestoreReply, StateOwner::Program, &TProjFm::RxProgramStates},
      {psProgramRomStart, psProgramFusesReply, StateOwner::Program, &TProjFm::RxProgramStates},
      {psAutoRemoveReply, psAutoRemoved, StateOwner::Auto, &TProjFm::RxAutoStates},
      {psAutoInsertReply, psAutoInserted, StateOwner::Auto, &TProjFm::RxAutoStates},
      {psDebugWriteStart, psDebugReadReply, StateOwner::Debug, &TProjFm::RxDebugStates},
  };
  return routes;
}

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

void TProjFm::Send(const std::string& bytes) { Serial1.WriteString(bytes); }

bool TProjFm::Expect(const char* reply) {
  if (RxBuffer == reply) return true;
  ReplyError = true;
  return false;
}
void TProjFm::SendVoltagesOn16() { Send(wire::VoltagesOn16(Chip.BlankWord)); }
void TProjFm::SendCycleVoltages16() { Send(wire::CycleVoltages16(Chip.BlankWord)); }
void TProjFm::SendVoltagesOff16() { Send(wire::VoltagesOff16(Chip.BlankWord)); }

void TProjFm::RxCoreStates(int len) {
  using namespace wire;
  switch (ProtocolState) {
    case psIdle: {  // the board's hello after a reset: "B" and its model
      if (len < 2) {
        RxBuffer.clear();
        return;
      }
      if (RxBuffer[0] != 'B') {
        ResetSerial(false);
        return;
      }
      const int model = static_cast<uint8_t>(RxBuffer[1]);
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
      Greeted = true;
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
      return;
    }
    case psVariablesReply:
      if (len != 2) return;
      if (!Expect("PI")) return;
      Send(Bytes({QueryModel}));
      RxBuffer.clear();
      ProtocolState = psModelReply;
      return;
    case psModelReply: {  // the board's model
      if (len != 1) return;
      const int model = static_cast<uint8_t>(RxBuffer[0]);
      if (RxBuffer[0] == 'X') {  // a board that does not know the model command
        RxBuffer.clear();
        Send(Bytes({EnterCommandMode}));
        ProtocolState = psCommandModeAgain;
        EventEnded = true;
        return;
      }
      if (!IsKnownModel(model)) {
        ReplyError = true;
        return;
      }
      if (model == ProgrammerModel) {
        Send(Bytes({VoltagesOn}));
        ProtocolState = psVoltagesOnReply;
        RxBuffer.clear();
        return;
      }
      Send(Bytes({ExitCommandMode}));
      SetStatus("Error...");
      Timer1.SetEnabled(false);
      {
        const std::string text = "You are trying to connect to [ " + ModelName(ProgrammerModel) + " ]\r\rPlease select [ " +
                                 ModelName(model) + " ] to match your programmer board.";
        SetOutcome(Result::BoardError, text);
        ErrorBox(text);
      }
      Timer1.SetEnabled(true);
      ProtocolState = psExitReply;
      RxBuffer.clear();
      return;
    }
    case psCommandModeAgain:
      if (len != 1) return;
      if (!Expect("P")) return;
      Send(Bytes({VoltagesOn}));
      RxBuffer.clear();
      ProtocolState = psVoltagesOnReply;
      return;
    case psVoltagesOnReply:
      if (!Expect("V")) return;
      Send(Bytes({ReadConfig}));
      RxBuffer.clear();
      ProtocolState = psConfigReply;
      return;
    case psConfigReply:
      if (len != 1 + kConfigBlockSize) return;
      if (RxBuffer[0] != 'C') {
        ReplyError = true;
        return;
      }
      SendVoltagesOff16();
      ConfigBlock = RxBuffer.substr(1, kConfigBlockSize);
      RxBuffer.clear();
      ProtocolState = psChipCheck;
      return;
    case psChipCheck: {  // the chip check after the configuration read
      if (!Expect("v")) return;
      RxBuffer.clear();
      const int device = ConfigChipIdWord(ConfigBlock) & 0x3FE0;
      if (Chip.ChipId != 0xFFFF && Chip.ChipId != device) {
        Timer1.SetEnabled(false);
        SetStatus("Confirming...");
        if (!AskYesNo("The programmer does not recognise the [" + SelectedChipName() +
                      "] processor\r\rContinue anyway?")) {
          SetOutcome(Result::Refused);
          Send(Bytes({ExitCommandMode}));
          ProtocolState = psExitReply;
          Timer1.SetEnabled(true);
          EventEnded = true;
          return;
        }
      }
      if (NextState == psNone) {
        Send(Bytes({ExitCommandMode}));
        Timer1.SetEnabled(false);
        ShowConfigurationQuery();
        SetOutcome(Result::Completed);
        Timer1.SetEnabled(true);
        ProtocolState = psExitReply;
        return;
      }
      Timer1.SetEnabled(true);
      ProtocolState = NextState;
      SendVoltagesOn16();
      return;
    }
    case psChainEnd:  // every chain comes here after VoltagesOff
      if (!Expect("v")) return;
      Send(Bytes({ExitCommandMode}));
      RxBuffer.clear();
      ProtocolState = psExitReply;
      return;
    case psExitReply:  // the end of the chain
      if (len != 1) return;
      if (!Expect("Q")) return;
      if (QuietMode) {
        Close();
      } else if (AutoProgram.Checked) {
        Send(Bytes({EnterCommandMode, WaitChipRemove}));
        RxBuffer.clear();
        ProtocolState = psAutoRemoveReply;
      } else {
        ResetSerial(true);
      }
      return;
    case psProtocolReply: {  // the firmware's protocol
      if (len != 5) return;
      const std::string firmware = RxBuffer.substr(1);
      SetStatus("Protocol Number...");
      Timer1.SetEnabled(false);
      Send(Bytes({ExitCommandMode}));
      ProtocolState = psExitReply;
      const std::string verdict =
          firmware == kProtocolName
              ? "System is matched."
              : "System missmatch.\r\rPlease use old Korvanta to update firmware to match new Korvanta.";
      InfoBox(std::string("Korvanta: ") + kProtocolName + "   Firmware: " + firmware + "\r\r" + verdict);
      SetOutcome(Result::Completed);
      RxBuffer.clear();
      Timer1.SetEnabled(true);
      return;
    }
    case psProbeReply:  // the answer to the probe: the board does not know the function it was sent
      if (RxBuffer != "??") return;
      SetStatus("Function Error...");
      ResetSerial(false);
      SetOutcome(Result::BoardError, "Received function not supported by this firmware version.");
      ErrorBox("Received function not supported by this firmware version.");
      SetStatus("Ready");
      if (QuietMode) Close();
      return;
    default:
      return;
  }
}
