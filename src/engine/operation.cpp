// The steps the operations are made of: replies checked, memory taken in blocks and compared,
// the ID and fuse checks, the erase's answer and the calibration written back.
#include <algorithm>

#include "base/strutil.h"
#include "engine/operations.h"

void Operation::SetOutcome(Result result, const std::string& text) { engine.SetOutcome(Outcome{result, "", -1, 0, 0, text}); }

void Operation::ShowOutcome(Result result, const std::string& text, TMsgDlgType type) {
  engine.ShowOutcome(Outcome{result, "", -1, 0, 0, text}, type);
}

bool Operation::Expect(const char* reply) { return engine.Expect(reply); }

void Operation::Advance(const char* reply, const std::string& bytes, int next, const char* status) {
  engine.Advance(reply, bytes, next, status);
}

void Operation::AskForMemory(bool rom, int next, const char* status) {
  Advance("V", wire::Bytes({rom ? wire::ReadRom : wire::ReadEeprom}), next, status);
  if (engine.Protocol.ReplyError) return;
  ReplyState = next;
  ReplyLeft = ReplyLength = rom ? 2 * Chip().RomSize : Chip().EepromSize;
  ReplyRom = rom;
  RestShown = false;
}

bool Operation::TakeConfigReply(int len, std::string& block) { return engine.TakeConfigReply(len, block); }

bool Operation::CancelledInTransfer() {
  if (!engine.Protocol.CancelRequested) return false;
  engine.CancelTransfer();
  EndEvent();
  return true;
}

int Operation::TakeMemoryBlocks(bool rom, const std::function<bool(int address, int value)>& take) {
  if (CancelledInTransfer()) return -1;
  const int size = rom ? Chip().RomSize : Chip().EepromSize;
  const size_t width = rom ? 2 : 1;
  std::string& rx = Rx();
  // The blocks taken are cut from the front of the buffer once, not one by one: a reply of
  // the whole memory in one event costs its length.
  size_t taken = 0;
  auto cutTaken = [&] { rx.erase(0, std::min(taken, rx.size())); };
  while (TransferCount < size) {
    const int items = std::min(rom ? 8 : 16, size - TransferCount);
    if (rx.size() - taken < static_cast<size_t>(items) * width) break;
    for (int i = 0; i < items; ++i) {
      const size_t at = taken + static_cast<size_t>(i) * width;
      const int value =
          rom ? static_cast<uint8_t>(rx[at]) * 256 + static_cast<uint8_t>(rx[at + 1]) : static_cast<uint8_t>(rx[at]);
      if (rom && value > Chip().BlankWord) {
        // Wider than the chip's word: the reply is out of step (a stray byte, a lost one).
        Fail();
        cutTaken();
        return -1;
      }
      if (!take(TransferCount, value)) {
        cutTaken();  // (a take that stops may have emptied the buffer)
        return -1;
      }
      ++TransferCount;
    }
    taken += static_cast<size_t>(items) * width;
  }
  cutTaken();
  Progress(TransferCount);
  if (TransferCount < size) return 0;
  if (!rx.empty()) {
    Fail();  // more than the memory holds
    return -1;
  }
  return 1;
}

int Operation::CompareReadBack(bool rom, const DeviceImage& image) {
  using namespace wire;
  const int digits = rom ? 4 : 2;
  return TakeMemoryBlocks(rom, [&](int address, int chipValue) {
    const int imageValue = rom ? image.RomWord(address, Chip().BlankWord) : image.EepromByte(address);
    if (chipValue == imageValue || (rom && ChipsOwnCalibration(address, imageValue))) return true;
    Send(Bytes({VoltagesOff}));
    Status("Verify result...");
    Progress(0);
    const std::string text = std::string(rom ? "ROM" : "EEPROM") + " error at 0x" +
                             HexDigits(static_cast<unsigned>(address), 4) + "\r\rGood 0x" +
                             HexDigits(static_cast<unsigned>(imageValue), digits) + "\rBad 0x" +
                             HexDigits(static_cast<unsigned>(chipValue), digits);
    ShowOutcome(Outcome{Result::Difference, rom ? "ROM" : "EEPROM", address, imageValue, chipValue, text}, mtError);
    Rx().clear();
    Goto(psChainEnd);
    EndEvent();
    return false;
  });
}

int Operation::CompareReadBack(bool rom, const DeviceImage& image, std::vector<Difference>& found) {
  const std::string memory = rom ? "ROM" : "EEPROM";
  return TakeMemoryBlocks(rom, [&](int address, int chipValue) {
    const int imageValue = rom ? image.RomWord(address, Chip().BlankWord) : image.EepromByte(address);
    if (chipValue == imageValue || (rom && ChipsOwnCalibration(address, imageValue))) return true;
    if (!found.empty() && found.back().memory == memory && found.back().last == address - 1)
      found.back().last = address;
    else
      found.push_back(Difference{memory, address, address, imageValue, chipValue});
    return true;
  });
}

void Operation::CompareIdAndFuses(const std::string& id, const DeviceImage& image, const std::string& block,
                                  std::vector<Difference>& found) {
  if (Chip().IdInConfiguration()) {
    for (size_t k = 1; k <= id.size(); ++k) {
      if (wire::DigitValue(id[k - 1]) != wire::ConfigIdDigit(block, static_cast<int>(k))) {
        found.push_back(Difference{"ID"});
        break;
      }
    }
  }
  for (int word = 1; word <= Core().FuseWordsVerified(Chip().FuseCount); ++word) {
    const int chipWord = wire::ConfigFuseWord(block, word);
    const int ignored = word == 1 ? ChipsOwnFuseBits(image) : 0;
    if ((chipWord & ~ignored) != (image.FuseValue[word] & ~ignored))
      found.push_back(Difference{"Fuse " + FuseLabel(word), -1, -1, image.FuseValue[word], chipWord, word});
  }
}

// The calibration word is the chip's own: it is compared only where the image holds one.
bool Operation::ChipsOwnCalibration(int address, int imageValue) const {
  return Chip().CalWord && address == Chip().RomSize - 1 && imageValue == Chip().BlankWord;
}

// The bandgap bits of fuse word 1 are the chip's calibration: compared only where the image
// gives them a value of its own (other than the erased word's).
int Operation::ChipsOwnFuseBits(const DeviceImage& image) const {
  return Chip().BandGapChip && (image.FuseValue[1] & 0x3000) == (Chip().FuseBlank[1] & 0x3000) ? 0x3000 : 0;
}

std::string Operation::DifferenceText(const Difference& d, const std::string& id, const std::string& block) const {
  if (d.memory == "ID") {
    std::string chipDigits;
    for (size_t j = 1; j <= id.size(); ++j) chipDigits += DecToASCII(wire::ConfigIdDigit(block, static_cast<int>(j)));
    return "ID error\r\rGood " + id + "\rBad " + chipDigits;
  }
  if (d.word > 0)
    return "Fuse error 0x" + FuseLabel(d.word) + "\r\rGood 0x" + HexDigits(static_cast<unsigned>(d.good), 4) + "\rBad 0x" +
           HexDigits(static_cast<unsigned>(d.bad), 4);
  const int digits = d.memory == "ROM" ? 4 : 2;
  return d.memory + " error at 0x" + HexDigits(static_cast<unsigned>(d.first), 4) + "\r\rGood 0x" +
         HexDigits(static_cast<unsigned>(d.good), digits) + "\rBad 0x" + HexDigits(static_cast<unsigned>(d.bad), digits);
}

bool Operation::CheckIdAgainstChip(const std::string& id, bool leftCommandMode) {
  for (size_t k = 1; k <= id.size(); ++k) {
    if (wire::DigitValue(id[k - 1]) != wire::ConfigIdDigit(Config(), static_cast<int>(k))) {
      std::string chipDigits;
      for (size_t j = 1; j <= id.size(); ++j) chipDigits += DecToASCII(wire::ConfigIdDigit(Config(), static_cast<int>(j)));
      if (!leftCommandMode) Send(wire::Bytes({wire::VoltagesOff}));
      Progress(0);
      const std::string text = "ID error\r\rGood " + id + "\rBad " + chipDigits;
      ShowOutcome(Outcome{Result::Difference, "ID", -1, 0, 0, text}, mtError);
      Rx().clear();
      Goto(leftCommandMode ? psExitReply : psChainEnd);
      return false;
    }
  }
  return true;
}

void Operation::CompareFuses(const DeviceImage& image, const std::string& block, const std::string& good) {
  const CoreFamily& core = Core();
  const int bandgap = ChipsOwnFuseBits(image);
  for (int word = 1; word <= core.FuseWordsVerified(Chip().FuseCount); ++word) {
    const std::string label = FuseLabel(word);
    const int chipWord = wire::ConfigFuseWord(block, word);
    const int ignored = word == 1 ? bandgap : 0;
    if ((chipWord & ~ignored) != (image.FuseValue[word] & ~ignored)) {
      const std::string text = "Fuse error 0x" + label + "\r\rGood 0x" +
                               HexDigits(static_cast<unsigned>(image.FuseValue[word]), 4) + "\rBad 0x" +
                               HexDigits(static_cast<unsigned>(chipWord), 4);
      ShowOutcome(Outcome{Result::Difference, "Fuse " + label, -1, image.FuseValue[word], chipWord, text}, mtError);
      return;
    }
  }
  SetOutcome(Result::Completed, good);
  if (!good.empty()) Tell(good, mtInformation);
}

std::string Operation::FuseLabel(int n) const {
  const unsigned address = Core().ConfigAddress(n);
  int digits = 1;
  while (digits < 8 && (address >> (4 * digits)) != 0) ++digits;
  return HexDigits(address, digits);
}

bool Operation::TakeEraseProgress() {
  std::string& rx = Rx();
  while (!rx.empty()) {
    const char c = rx[0];
    rx.erase(0, 1);
    if (c == 'C') {
      TransferCount += 256;
      Progress(TransferCount);
    } else if (c == 'Y' && rx.empty()) {
      return true;
    } else {
      Fail();
      return false;
    }
  }
  return false;
}

// The calibration word, and the chip's bandgap bits (the erased fuses keep them), or on a core
// with a backup calibration that one.
void Operation::SendCalibrationRestore(int calibrationWord) {
  using namespace wire;
  const unsigned cal = static_cast<unsigned>(calibrationWord);
  if (Core().backupCalibration) {
    Send(Bytes({WriteCalibrationAlt}) + WordHighFirst(cal) + WordHighFirst(static_cast<unsigned>(ConfigFuseWord(Config(), 2))));
  } else {
    const unsigned fuse = (static_cast<unsigned>(Chip().FuseBlank[1]) & 0x0FFF) |
                          (static_cast<unsigned>(ConfigFuseWord(Config(), 1)) & 0x3000);
    Send(Bytes({WriteCalibration}) + WordHighFirst(cal) + WordHighFirst(fuse));
  }
}

void Operation::ReportCalibrationWriteFailure(char reply) {
  const std::string text = reply == 'C'
                               ? std::string("Error writing new Calibration") + ((Chip().ProgramFlags & 2) ? " and BandGap" : "")
                               : std::string("Error writing new BandGap");
  ShowOutcome(Outcome{Result::NotWritten, "Calibration", -1, 0, 0, text}, mtError);
}
