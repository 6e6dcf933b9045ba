// The debug vector of 18F chips: written from three bytes, read as four.
#include "base/strutil.h"
#include "engine/operations.h"

void DebugVectorOperation::Take(int len) {
  using namespace wire;
  std::string& rx = Rx();
  switch (State()) {
    case psDebugWriteStart:
      Advance("V", Bytes({WriteDebugVector}) + std::string(vector.begin(), vector.end()), psDebugWriteReply,
              "QBasic vector write...");
      return;
    case psDebugWriteReply:
      if (len != 1) return;
      Send(Bytes({VoltagesOff}));
      Goto(psChainEnd);
      Status("QBasic vector write result...");
      if (rx == "Y") {
        ShowOutcome(Result::Completed, "QBasic Vector programmed", mtInformation);
      } else if (rx == "N") {
        ShowOutcome(Outcome{Result::NotWritten, "Debug vector", -1, 0, 0, "ERROR: QBasic Vector not programmed"}, mtError);
      } else {
        Fail();
        return;
      }
      rx.clear();
      return;
    case psDebugReadStart:
      Advance("V", Bytes({ReadDebugVector}), psDebugReadReply, "QBasic vector read...");
      return;
    case psDebugReadReply: {
      if (len != 4) return;
      Send(Bytes({VoltagesOff}));
      Goto(psChainEnd);
      Status("QBasic vector read result...");
      engine.Protocol.DebugVector = rx.substr(0, 4);
      std::string text = "Debug Vector\r\r0x ";
      for (int i = 0; i < 4; ++i) {
        if (i) text += ' ';
        text += HexDigits(static_cast<uint8_t>(rx[i]), 2);
      }
      rx.clear();  // the board's "v" comes next, to state 500
      ShowOutcome(Result::Completed, text, mtInformation);
      return;
    }
    default:
      return;
  }
}
