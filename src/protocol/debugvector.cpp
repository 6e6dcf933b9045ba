// The debug vector of 18F chips.
#include "protocol/debugvector.h"

#include "protocol/wire.h"
#include "shell/strutil.h"
#include "shell/tprojfm.h"

TDebugFm::TDebugFm() : TForm("DebugFm") {
  Caption = KORVANTA_CAPTION("DEBUG Vector");
  NameControls({KORVANTA_CONTROL(Label1, KORVANTA_CAPTION("GOTO 0x")), KORVANTA_CONTROL(DbEdit),
                KORVANTA_CONTROL(OKButt, KORVANTA_CAPTION("OK")),
                KORVANTA_CONTROL(CancelButt, KORVANTA_CAPTION("Cancel")),
                KORVANTA_CONTROL(HelpButt, KORVANTA_CAPTION("Help"))});
  DbEdit.Text = "0000";
  DbEdit.MaxLength = 4;
}

char TDebugFm::DbEditKeyPress(char key) const {
  if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
  if (key == 8 || key == 13 || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F')) return key;
  return 0;
}

void TDebugFm::FormClose() {
  // Only hexadecimal digits count (a pasted text may hold others), at most four of them.
  std::string text;
  for (char c : DbEdit.Text)
    if (wire::DigitValue(c) >= 0) text += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  if (text.size() > 4) text = text.substr(0, 4);
  text = std::string(4 - text.size(), '0') + text;
  DbEdit.Text = text;
  unsigned address = 0;
  for (char c : text) address = address * 16 + static_cast<unsigned>(wire::DigitValue(c));
  const std::string hex = HexDigits(address / 2 + 0xF00000, 6);
  for (int i = 0; i < 3; ++i)
    DebugVectorBytes[i] = static_cast<uint8_t>(wire::DigitValue(hex[2 * i]) * 16 + wire::DigitValue(hex[2 * i + 1]));
  DebugVectorText = "0x EF F0 " + hex.substr(2, 2) + " " + hex.substr(4, 2);
}

std::string TProjFm::DebugVectorQuestion(const std::string& vectorText) {
  return "Code to be programmed into debug vector...\r\r" + vectorText + "\r\r" +
         "To program the DEBUG vector, the DEBUG option must have\r" +
         "been enabled in the fuses when the 18F452 chip was programmed.\r" + "The DEBUG location must be blank.\r" +
         "Code protection must be disabled.\r\r" + "Proceed...";
}

void TProjFm::WriteDebugClick() {
  if (!CheckButtonsAllow(true)) return;
  if (ShowModal(DebugFm) != mrOk) {
    SetOutcome(Result::Refused);
    return;
  }
  if (!AskYesNo(Question::DebugVector, DebugVectorQuestion(DebugFm.DebugVectorText))) {
    SetOutcome(Result::Refused);
    return;
  }
  InitialiseProgrammerVariables(psDebugWriteStart);
}

void TProjFm::ReadDebugClick() {
  if (CheckButtonsAllow(true)) InitialiseProgrammerVariables(psDebugReadStart);
}

void TProjFm::RxDebugStates(int len) {
  using namespace wire;
  switch (Protocol.ProtocolState) {
    case psDebugWriteStart:
      Advance("V", Bytes({WriteDebugVector}) + std::string(DebugFm.DebugVectorBytes.begin(), DebugFm.DebugVectorBytes.end()),
              psDebugWriteReply, "QBasic vector write...");
      return;
    case psDebugWriteReply:
      if (len != 1) return;
      Send(Bytes({VoltagesOff}));
      Protocol.ProtocolState = psChainEnd;
      Timer1.SetEnabled(false);
      SetStatus("QBasic vector write result...");
      if (Protocol.RxBuffer == "Y") {
        ShowOutcome(Result::Completed, "QBasic Vector programmed", mtInformation);
      } else if (Protocol.RxBuffer == "N") {
        ShowOutcome(Outcome{Result::NotWritten, "Debug vector", -1, 0, 0, "ERROR: QBasic Vector not programmed"},
                    mtError);
      } else {
        Protocol.ReplyError = true;
        return;
      }
      Protocol.RxBuffer.clear();
      Timer1.SetEnabled(true);
      return;
    case psDebugReadStart:
      Advance("V", Bytes({ReadDebugVector}), psDebugReadReply, "QBasic vector read...");
      return;
    case psDebugReadReply: {
      if (len != 4) return;
      Send(Bytes({VoltagesOff}));
      Protocol.ProtocolState = psChainEnd;
      Timer1.SetEnabled(false);
      SetStatus("QBasic vector read result...");
      Protocol.DebugVector = Protocol.RxBuffer.substr(0, 4);
      std::string text = "Debug Vector\r\r0x ";
      for (int i = 0; i < 4; ++i) {
        if (i) text += ' ';
        text += HexDigits(static_cast<uint8_t>(Protocol.RxBuffer[i]), 2);
      }
      Protocol.RxBuffer.clear();  // the board's "v" comes next, to state 500
      ShowOutcome(Result::Completed, text, mtInformation);
      Timer1.SetEnabled(true);
      return;
    }
    default:
      return;
  }
}
