// Automatic programming: the board reports each inserted chip, the program runs a complete
// programming run, waits for the chip's removal and then for the next one.
#include "protocol/wire.h"
#include "shell/tprojfm.h"

void TProjFm::AutoProgramClick() {
  using namespace wire;
  if (AutoProgram.Checked) {
    ResetSerial(false);
    FlyForm.ProgButt.Visible = true;
    FlyForm.VerfButt.Visible = true;
    FlyForm.StatusLabel.Caption.clear();
    FlyForm.StatusLabel.Visible = false;
    return;
  }
  if (!CheckButtonsAllow(false)) return;
  if (Image.Empty()) {
    ShowOutcome(Result::Refused, "Nothing to program", mtInformation);
    return;
  }
  if (ICSPMode1.Checked) InfoBox("Auto Program Mode may not work correctly when ICSP is enabled.");
  AutoProgram.Checked = true;
  AutoLabel.Caption = KORVANTA_CAPTION("Auto");
  ICSPMode1.Enabled = false;
  FlyForm.ProgButt.Visible = false;
  FlyForm.VerfButt.Visible = false;
  FlyForm.StatusLabel.Caption.clear();
  FlyForm.StatusLabel.Visible = true;
  DisableUserButtons();
  Send(Bytes({EnterCommandMode, WaitChipInsert}));
  Protocol.ProtocolState = psAutoInsertReply;
  Timer1.SetEnabled(true);
}

void TProjFm::RxAutoStates(int) {
  using namespace wire;
  switch (Protocol.ProtocolState) {
    case psAutoInsertReply:
      if (!Expect("PA")) return;
      Protocol.RxBuffer.clear();
      Timer1.SetEnabled(false);
      SetStatus("Waiting for chip insertion...");
      FlyForm.StatusLabel.Caption = "Waiting for chip insertion...";
      Protocol.ProtocolState = psAutoInserted;
      return;
    case psAutoInserted:  // a chip was inserted
      if (!Expect("Y")) return;
      Protocol.RxBuffer.clear();
      Timer1.SetEnabled(false);
      host.Sleep(200);
      StartProgramming(true);  // the chain starts the chip's run itself
      return;
    case psAutoRemoveReply:
      if (!Expect("PA")) return;
      Protocol.RxBuffer.clear();
      Timer1.SetEnabled(false);
      SetStatus("Waiting for chip removal...");
      FlyForm.StatusLabel.Caption = "Waiting for chip removal...";
      Protocol.ProtocolState = psAutoRemoved;
      return;
    case psAutoRemoved:  // the chip was removed: wait for the next one
      if (!Expect("Y")) return;
      Timer1.SetEnabled(false);
      Protocol.RxBuffer.clear();
      host.Sleep(200);
      Send(Bytes({EnterCommandMode, WaitChipInsert}));
      Timer1.SetEnabled(true);
      Protocol.ProtocolState = psAutoInsertReply;
      return;
    default:
      return;
  }
}
