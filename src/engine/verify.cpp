// Verify: the chip against the image, reporting the first difference. The same states run the
// verify pass of a programming run on 16-bit cores and on core type 10.
#include "engine/operations.h"

void VerifyPass::Take(Operation& op, int len) {
  using namespace wire;
  const ChipInfo& chip = op.Chip();
  // The programming run of a 16-bit core keeps the voltages on for the fuses that follow.
  const bool fusesFollow = then == Then::Fuses16;
  switch (op.State()) {
    case psVerifyStart:
      op.AskForMemory(true, psVerifyRom, "Verifying ROM...");
      return;
    case psVerifyRom:  // ROM compare, 8 words a block
      if (op.CompareReadBack(true, image) <= 0) return;
      op.Progress(0);
      if (chip.EepromSize == 0) {
        op.Send(fusesFollow ? Bytes({Echo, 'v'}) : Bytes({VoltagesOff}));
        op.Goto(psVerifyIdFuses);
      } else {
        op.SendCycleVoltages16();
        op.Goto(psVerifyEepromStart);
        op.TransferCount = 0;
        op.ProgressMax(chip.EepromSize);
      }
      op.Rx().clear();
      return;
    case psVerifyEepromStart:
      op.AskForMemory(false, psVerifyEeprom, "Verifying EEPROM...");
      return;
    case psVerifyEeprom:  // EEPROM compare, 16 bytes a block
      if (op.CompareReadBack(false, image) <= 0) return;
      op.Progress(0);
      if (then == Then::IdAndFuses) {
        op.Send(Bytes({CycleVoltages}));
        op.Goto(psProgramIdFuses);
      } else {
        op.Send(fusesFollow ? Bytes({Echo, 'v'}) : Bytes({VoltagesOff}));
        op.Goto(psVerifyIdFuses);
      }
      op.Rx().clear();
      return;
    case psVerifyIdFuses:  // ID and fuses
      if (!op.Expect("v")) return;
      op.Rx().clear();
      if (!fusesFollow) {
        op.Send(Bytes({ExitCommandMode}));
        op.Goto(psExitReply);
        op.Status("Verify result...");
      }
      op.Progress(0);
      if (chip.IdInConfiguration() && !op.CheckIdAgainstChip(id, !fusesFollow)) {
        op.EndEvent();
        return;
      }
      if (fusesFollow) {
        // The programming run of a 16-bit core writes its fuses once the chip has verified.
        op.Send(Bytes({ProgramFuses16}) + Fuses16Parameters(image.FuseValue));
        op.Goto(psProgramFusesWritten);
        op.Status("Programming Fuse...");
        op.EndEvent();
        return;
      }
      op.CompareFuses(image, op.Config(), "Data verified");
      return;
    default:
      return;
  }
}
