// Verify: the chip against the image, reporting the first difference. The same states run the
// verify pass of a programming run on 16-bit cores and on core type 10.
#include <algorithm>

#include "protocol/wire.h"
#include "shell/strutil.h"
#include "shell/tprojfm.h"

int TProjFm::TakeMemoryBlocks(bool rom, const std::function<bool(int address, int value)>& take) {
  if (CancelledInTransfer()) return -1;
  const int size = rom ? Chip.RomSize : Chip.EepromSize;
  const size_t width = rom ? 2 : 1;
  std::string& rx = Protocol.RxBuffer;
  // The blocks taken are cut from the front of the buffer once, not one by one: a reply of
  // the whole memory in one event costs its length.
  size_t taken = 0;
  auto cutTaken = [&] { rx.erase(0, std::min(taken, rx.size())); };
  while (Protocol.TransferCount < size) {
    const int items = std::min(rom ? 8 : 16, size - Protocol.TransferCount);
    if (rx.size() - taken < static_cast<size_t>(items) * width) break;
    for (int i = 0; i < items; ++i) {
      const size_t at = taken + static_cast<size_t>(i) * width;
      const int value =
          rom ? static_cast<uint8_t>(rx[at]) * 256 + static_cast<uint8_t>(rx[at + 1]) : static_cast<uint8_t>(rx[at]);
      if (rom && value > Chip.BlankWord) {
        // Wider than the chip's word: the reply is out of step (a stray byte, a lost one).
        Protocol.ReplyError = true;
        cutTaken();
        return -1;
      }
      if (!take(Protocol.TransferCount, value)) {
        cutTaken();  // (a take that stops may have emptied the buffer)
        return -1;
      }
      ++Protocol.TransferCount;
    }
    taken += static_cast<size_t>(items) * width;
  }
  cutTaken();
  SetProgress(Protocol.TransferCount);
  if (Protocol.TransferCount < size) return 0;
  if (!rx.empty()) {
    Protocol.ReplyError = true;  // more than the memory holds
    return -1;
  }
  return 1;
}

int TProjFm::CompareReadBack(bool rom) {
  using namespace wire;
  const int digits = rom ? 4 : 2;
  return TakeMemoryBlocks(rom, [&](int address, int chipValue) {
    const int imageValue =
        rom ? Image.RomWord(address, Chip.BlankWord) : Image.EepromByte(address);
    if (chipValue == imageValue) return true;
    // The calibration word is the chip's own: it is compared only where the image holds one.
    if (rom && Chip.CalWord && address == Chip.RomSize - 1 && imageValue == Chip.BlankWord) return true;
    Send(Bytes({VoltagesOff}));
    SetStatus("Verify result...");
    Timer1.SetEnabled(false);
    SetProgress(0);
    const std::string text = std::string(rom ? "ROM" : "EEPROM") + " error at 0x" +
                             HexDigits(static_cast<unsigned>(address), 4) + "\r\rGood 0x" +
                             HexDigits(static_cast<unsigned>(imageValue), digits) + "\rBad 0x" +
                             HexDigits(static_cast<unsigned>(chipValue), digits);
    ShowOutcome(Outcome{Result::Difference, rom ? "ROM" : "EEPROM", address, imageValue, chipValue, text}, mtError);
    Timer1.SetEnabled(true);
    Protocol.RxBuffer.clear();
    Protocol.ProtocolState = psChainEnd;
    Protocol.EventEnded = true;
    return false;
  });
}

void TProjFm::VerfButtClick() {
  if (!CheckButtonsAllow(true)) return;
  if (Image.Empty()) {
    ShowOutcome(Result::Refused, "Nothing to verify", mtInformation);
    return;
  }
  SetProgressMax(Chip.RomSize);
  InitialiseProgrammerVariables(psVerifyStart);
}

// The ID digits of the image against the chip's; false (after the report) at a difference.
// With the voltages still on they are switched off (state 500); a chain that has already
// left command mode only waits for the board's "Q" (state 501).
bool TProjFm::CheckIdAgainstChip(bool leftCommandMode) {
  const std::string id = IdText();
  for (size_t k = 1; k <= id.size(); ++k) {
    if (wire::DigitValue(id[k - 1]) != wire::ConfigIdDigit(Protocol.ConfigBlock, static_cast<int>(k))) {
      std::string chipDigits;
      for (size_t j = 1; j <= id.size(); ++j) chipDigits += DecToASCII(wire::ConfigIdDigit(Protocol.ConfigBlock, static_cast<int>(j)));
      if (!leftCommandMode) Send(wire::Bytes({wire::VoltagesOff}));
      Timer1.SetEnabled(false);
      SetProgress(0);
      const std::string text = "ID error\r\rGood " + id + "\rBad " + chipDigits;
      Outcome o{Result::Difference, "ID", -1, 0, 0, text};
      SetOutcome(o);
      ErrorBox(text);
      Timer1.SetEnabled(true);
      Protocol.RxBuffer.clear();
      Protocol.ProtocolState = leftCommandMode ? psExitReply : psChainEnd;
      return false;
    }
  }
  return true;
}

void TProjFm::CompareFuses(const std::string& block, const std::string& good) {
  const CoreFamily& core = Chip.Family();
  // The bandgap bits of fuse word 1 are the chip's calibration: compared only where the image
  // gives them a value of its own (other than the erased word's).
  const int bandgap = Chip.BandGapChip && (Image.FuseValue[1] & 0x3000) == (Chip.FuseBlank[1] & 0x3000) ? 0x3000 : 0;
  for (int word = 1; word <= core.FuseWordsVerified(Chip.FuseCount); ++word) {
    // The word's program address in as many digits as it takes: "FFF", "2007", "300000".
    const unsigned address = core.ConfigAddress(word);
    int digits = 1;
    while (digits < 8 && (address >> (4 * digits)) != 0) ++digits;
    const std::string label = HexDigits(address, digits);
    const int chipWord = wire::ConfigFuseWord(block, word);
    const int ignored = word == 1 ? bandgap : 0;
    if ((chipWord & ~ignored) != (Image.FuseValue[word] & ~ignored)) {
      const std::string text = "Fuse error 0x" + label + "\r\rGood 0x" +
                               HexDigits(static_cast<unsigned>(Image.FuseValue[word]), 4) + "\rBad 0x" +
                               HexDigits(static_cast<unsigned>(chipWord), 4);
      ShowOutcome(Outcome{Result::Difference, "Fuse " + label, -1, Image.FuseValue[word], chipWord, text}, mtError);
      return;
    }
  }
  SetOutcome(Result::Completed, good);
  if (!good.empty()) InfoBox(good);
}

void TProjFm::RxVerifyStates(int len) {
  using namespace wire;
  switch (Protocol.ProtocolState) {
    case psVerifyStart:
      AskForMemory(true, psVerifyRom, "Verifying ROM...");
      return;
    case psVerifyRom:  // ROM compare, 8 words a block
      if (CompareReadBack(true) <= 0) return;
      SetProgress(0);
      if (Chip.EepromSize == 0) {
        // The programming run's verify pass keeps the voltages on for the fuses that follow.
        Send(Protocol.FuseWritePending ? Bytes({Echo, 'v'}) : Bytes({VoltagesOff}));
        Protocol.ProtocolState = psVerifyIdFuses;
      } else {
        SendCycleVoltages16();
        Protocol.ProtocolState = psVerifyEepromStart;
        Protocol.TransferCount = 0;
        SetProgressMax(Chip.EepromSize);
      }
      Protocol.RxBuffer.clear();
      return;
    case psVerifyEepromStart:
      AskForMemory(false, psVerifyEeprom, "Verifying EEPROM...");
      return;
    case psVerifyEeprom:  // EEPROM compare, 16 bytes a block
      if (CompareReadBack(false) <= 0) return;
      SetProgress(0);
      if (Protocol.ConfigAfterVerify) {
        Send(Bytes({CycleVoltages}));
        Protocol.ProtocolState = psProgramIdFuses;
      } else {
        Send(Protocol.FuseWritePending ? Bytes({Echo, 'v'}) : Bytes({VoltagesOff}));
        Protocol.ProtocolState = psVerifyIdFuses;
      }
      Protocol.RxBuffer.clear();
      return;
    case psVerifyIdFuses:  // ID and fuses
      if (!Expect("v")) return;
      Protocol.RxBuffer.clear();
      if (!Protocol.FuseWritePending) {
        Send(Bytes({ExitCommandMode}));
        Protocol.ProtocolState = psExitReply;
        SetStatus("Verify result...");
      }
      Timer1.SetEnabled(false);
      SetProgress(0);
      if (Chip.IdInConfiguration()) {
        if (!CheckIdAgainstChip(!Protocol.FuseWritePending)) {
          Protocol.EventEnded = true;
          return;
        }
      }
      if (Protocol.FuseWritePending) {
        // The programming run of a 16-bit core writes its fuses once the chip has verified.
        Send(Bytes({ProgramFuses16}) + Fuses16Parameters(Image.FuseValue));
        Timer1.SetEnabled(true);
        Protocol.ProtocolState = psProgramFusesWritten;
        SetStatus("Programming Fuse...");
        Protocol.EventEnded = true;
        return;
      }
      CompareFuses(Protocol.ConfigBlock, "Data verified");
      Timer1.SetEnabled(true);
      return;
    default:
      return;
  }
}
