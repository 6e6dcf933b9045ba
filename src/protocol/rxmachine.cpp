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

  const int s = ProtocolState;
  if (s == 0 || (s >= 10 && s <= 15) || s == 500 || s == 501 || s == 750 || s == 760)
    RxCoreStates(len);
  else if ((s >= 50 && s <= 53) || s == 60)
    RxReadStates(len);
  else if ((s >= 100 && s <= 103) || s == 110)
    RxVerifyStates(len);
  else if ((s >= 200 && s <= 204) || (s >= 250 && s <= 255))
    RxBlankStates(len);
  else if ((s >= 205 && s <= 208) || (s >= 400 && s <= 454))
    RxProgramStates(len);
  else if (s == 502 || s == 503 || s == 600 || s == 601)
    RxAutoStates(len);
  else if (s >= 550 && s <= 561)
    RxDebugStates(len);

  if (!EventEnded && ReplyError) ErrorExit();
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
    case 0: {  // the board's hello after a reset: "B" and its model
      if (len < 2) {
        RxBuffer.clear();
        return;
      }
      if (RxBuffer[0] != 'B') {
        ResetSerial(false);
        return;
      }
      const int model = static_cast<uint8_t>(RxBuffer[1]);
      if (model > 5) {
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
    case 10:
      if (len != 2) return;
      if (!Expect("PI")) return;
      Send(Bytes({QueryModel}));
      RxBuffer.clear();
      ProtocolState = 11;
      return;
    case 11: {  // the board's model
      if (len != 1) return;
      const int model = static_cast<uint8_t>(RxBuffer[0]);
      if (RxBuffer[0] == 'X') {  // a board that does not know the model command
        RxBuffer.clear();
        Send(Bytes({EnterCommandMode}));
        ProtocolState = 12;
        EventEnded = true;
        return;
      }
      if (model > 5) {
        ReplyError = true;
        return;
      }
      if (model == ProgrammerModel) {
        Send(Bytes({VoltagesOn}));
        ProtocolState = 13;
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
      ProtocolState = 501;
      RxBuffer.clear();
      return;
    }
    case 12:
      if (len != 1) return;
      if (!Expect("P")) return;
      Send(Bytes({VoltagesOn}));
      RxBuffer.clear();
      ProtocolState = 13;
      return;
    case 13:
      if (!Expect("V")) return;
      Send(Bytes({ReadConfig}));
      RxBuffer.clear();
      ProtocolState = 14;
      return;
    case 14:
      if (len != 1 + kConfigBlockSize) return;
      if (RxBuffer[0] != 'C') {
        ReplyError = true;
        return;
      }
      SendVoltagesOff16();
      ConfigBlock = RxBuffer.substr(1, kConfigBlockSize);
      RxBuffer.clear();
      ProtocolState = 15;
      return;
    case 15: {  // the chip check after the configuration read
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
          ProtocolState = 501;
          Timer1.SetEnabled(true);
          EventEnded = true;
          return;
        }
      }
      if (NextState == -1) {
        Send(Bytes({ExitCommandMode}));
        Timer1.SetEnabled(false);
        ShowConfigurationQuery();
        SetOutcome(Result::Completed);
        Timer1.SetEnabled(true);
        ProtocolState = 501;
        return;
      }
      Timer1.SetEnabled(true);
      ProtocolState = NextState;
      SendVoltagesOn16();
      return;
    }
    case 500:  // every chain comes here after VoltagesOff
      if (!Expect("v")) return;
      Send(Bytes({ExitCommandMode}));
      RxBuffer.clear();
      ProtocolState = 501;
      return;
    case 501:  // the end of the chain
      if (len != 1) return;
      if (!Expect("Q")) return;
      if (QuietMode) {
        Close();
      } else if (AutoProgram.Checked) {
        Send(Bytes({EnterCommandMode, WaitChipRemove}));
        RxBuffer.clear();
        ProtocolState = 502;
      } else {
        ResetSerial(true);
      }
      return;
    case 750: {  // the firmware's protocol
      if (len != 5) return;
      const std::string firmware = RxBuffer.substr(1);
      SetStatus("Protocol Number...");
      Timer1.SetEnabled(false);
      Send(Bytes({ExitCommandMode}));
      ProtocolState = 501;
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
    case 760:  // the answer to the probe: the board does not know the function it was sent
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
