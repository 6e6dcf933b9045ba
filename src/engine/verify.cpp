// Verify: the chip against the image, reporting the first difference, or (all) every one once
// the whole chip is read. The same states run the verify pass of a programming run on 16-bit
// cores and on core type 10.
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
      if (Compare(op, true) <= 0) return;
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
      if (Compare(op, false) <= 0) return;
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
      if (all) {
        Judge(op);
        return;
      }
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

int VerifyPass::Compare(Operation& op, bool rom) {
  return all ? op.CompareReadBack(rom, image, found) : op.CompareReadBack(rom, image);
}

// The whole chip is in (the chain has left command mode): the ID and the fuse words are
// compared too, and the outcome carries every difference, its box the first one's.
void VerifyPass::Judge(Operation& op) {
  op.CompareIdAndFuses(id, image, op.Config(), found);
  if (found.empty()) {
    op.SetOutcome(Result::Completed, "Data verified");
    op.Tell("Data verified", mtInformation);
    return;
  }
  const Difference& first = found.front();
  Outcome outcome{Result::Difference, first.memory, first.first, first.good, first.bad, op.DifferenceText(first, id, op.Config())};
  if (first.memory == "ID") outcome.good = outcome.bad = 0;
  outcome.differences = found;
  op.ShowOutcome(outcome, mtError);
}
