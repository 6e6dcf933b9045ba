// Read chip: the chip's ROM, EEPROM, ID digits and fuse words into the image.
#include "protocol/wire.h"
#include "shell/strutil.h"
#include "shell/tprojfm.h"

namespace {

// The program address a fuse word is shown by, in as many digits as it takes ("FFF", "2007",
// "300004"), as the verify names it.
std::string FuseLabel(const CoreFamily& core, int n) {
  const unsigned address = core.ConfigAddress(n);
  int digits = 1;
  while (digits < 8 && (address >> (4 * digits)) != 0) ++digits;
  return HexDigits(address, digits);
}

}  // namespace

void TProjFm::ReadButtClick() {
  if (!CheckButtonsAllow(true)) return;
  if (Image.DataChanged) {
    TModalResult answer = Ask(Question::SaveChanges, "Data file has changed.\r\rDo you wish to save it?", mbYesNoCancel);
    if (answer == mrCancel) {
      SetOutcome(Result::Refused);
      return;
    }
    if (answer == mrYes) SaveButtClick();
  }
  ResetCodeMemory(false, true);
  SetCaption();
  SetProgressMax(Chip.RomSize);
  Protocol.ReadPass = ReadCheck1.Checked ? 1 : 0;
  Protocol.FirstRead = {};
  InitialiseProgrammerVariables(psReadStart);
}

bool TProjFm::EndReadPass() {
  using namespace wire;
  ProtocolSession& p = Protocol;
  if (p.ReadPass == 0) return true;
  const int chipId = ConfigChipIdWord(p.ConfigBlock);
  if (p.ReadPass == 1) {
    // Keep the first pass and read the chip again from the configuration on, as the
    // handshake does (the board has its voltages off and stays in command mode).
    p.FirstRead = {Image.RomData, Image.EepromData, IdText(), Image.FuseValue, chipId};
    Image.RomData.clear();
    Image.EepromData.clear();
    p.ReadPass = 2;
    p.TransferCount = 0;
    SetProgress(0);
    SetProgressMax(Chip.RomSize);
    SetStatus("Reading again...");
    p.RxBuffer.clear();
    Send(Bytes({VoltagesOn}));
    p.ProtocolState = psVoltagesOnReply;
    p.NextState = psReadStart;
    return false;
  }
  p.ReadPass = 0;
  // The first difference between the two passes, in address order.
  const ProtocolSession::ReadSnapshot& first = p.FirstRead;
  Outcome o{Result::Difference, "", -1, 0, 0, ""};
  std::string where;
  int digits = 4;
  auto compareList = [&](const std::vector<int>& a, const std::vector<int>& b, const char* memory, int width) {
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      const int x = i < a.size() ? a[i] : -1, y = i < b.size() ? b[i] : -1;
      if (x == y) continue;
      o.memory = memory;
      o.address = static_cast<int>(i);
      o.good = x;
      o.bad = y;
      digits = width;
      where = std::string(memory) + " at 0x" + HexDigits(static_cast<unsigned>(i), 4);
      return true;
    }
    return false;
  };
  bool differs = compareList(first.rom, Image.RomData, "ROM", 4) || compareList(first.eeprom, Image.EepromData, "EEPROM", 2);
  std::string values;
  if (!differs && first.id != IdText()) {
    differs = true;
    o.memory = "ID";
    where = "ID";
    values = "first " + first.id + ", second " + IdText();
  }
  for (int n = 1; n <= 7 && !differs; ++n) {
    if (first.fuses[static_cast<size_t>(n)] == Image.FuseValue[static_cast<size_t>(n)]) continue;
    differs = true;
    o.memory = "Fuse " + FuseLabel(Chip.Family(), n);
    o.good = first.fuses[static_cast<size_t>(n)];
    o.bad = Image.FuseValue[static_cast<size_t>(n)];
    where = "Fuse 0x" + FuseLabel(Chip.Family(), n);
  }
  if (!differs && first.chipId != chipId) {
    differs = true;
    o.memory = "Chip ID";
    o.good = first.chipId;
    o.bad = chipId;
    where = "Chip ID";
  }
  p.FirstRead = {};
  if (!differs) return true;
  if (values.empty())
    values = "first 0x" + HexDigits(static_cast<unsigned>(o.good), digits) + ", second 0x" +
             HexDigits(static_cast<unsigned>(o.bad), digits);
  // Neither pass can be trusted: nothing read is kept, so nothing of it can be saved.
  p.RxBuffer.clear();
  Send(Bytes({ExitCommandMode}));
  p.ProtocolState = psExitReply;
  ResetCodeMemory(false, true);
  Image.DataChanged = false;
  CreateCodeData();
  DisplayCodeLines();
  SetCaption();
  Timer1.SetEnabled(false);
  SetProgress(0);
  SetStatus("Read check...");
  o.text = "The two reads of the chip differ\r\r" + where + ": " + values +
           "\r\rA reply changed on its way from the board, or the chip does not read the same twice (check "
           "the cable and the chip's seat in the socket). Nothing read has been kept.";
  ShowOutcome(o, mtError);
  Timer1.SetEnabled(true);
  p.EventEnded = true;
  return false;
}

void TProjFm::RxReadStates(int len) {
  using namespace wire;
  switch (Protocol.ProtocolState) {
    case psReadStart:
      AskForMemory(true, psReadRom, Protocol.ReadPass == 2 ? "Reading ROM again..." : "Reading ROM...");
      return;
    case psReadRom: {  // ROM blocks: 8 words, each high byte first; exactly the chip's words
      const int taken = TakeMemoryBlocks(true, [this](int, int word) {
        Image.RomData.push_back(word);
        return true;
      });
      if (taken <= 0) return;
      if (Chip.EepromSize == 0) {
        Send(Bytes({VoltagesOff}));
        Protocol.ProtocolState = psReadStore;
      } else {
        SendCycleVoltages16();
        Protocol.ProtocolState = psReadEepromStart;
        SetProgress(0);
        Protocol.TransferCount = 0;
        SetProgressMax(Chip.EepromSize);
      }
      return;
    }
    case psReadEepromStart:
      AskForMemory(false, psReadEeprom, Protocol.ReadPass == 2 ? "Reading EEPROM again..." : "Reading EEPROM...");
      return;
    case psReadEeprom: {  // EEPROM blocks of 16 bytes; exactly the chip's bytes
      const int taken = TakeMemoryBlocks(false, [this](int, int byte) {
        Image.EepromData.push_back(byte);
        return true;
      });
      if (taken <= 0) return;
      Send(Bytes({VoltagesOff}));
      if (Chip.RomSize == 0) {
        Protocol.ProtocolState = psChainEnd;
        Image.DataChanged = true;
        CreateCodeData();
        DisplayCodeLines();
        SetOutcome(Result::Completed);
      } else {
        Protocol.ProtocolState = psReadStore;
      }
      return;
    }
    case psReadStore: {  // the reply to VoltagesOff: store the configuration read in the handshake
      if (!Expect("v")) return;
      Image.DataChanged = true;
      auto idDigits = [this](int count) {
        std::string id;
        for (int k = 1; k <= count; ++k) id += DecToASCII(ConfigIdDigit(Protocol.ConfigBlock, k));
        return id;
      };
      if (Chip.IdInConfiguration()) SetIdText(idDigits(Chip.Family().idDigits));
      for (int n = 1; n <= Chip.Family().fuseWordsRead; ++n) Image.FuseValue[n] = ConfigFuseWord(Protocol.ConfigBlock, n);
      UpdateFuses16();
      if (!EndReadPass()) return;
      Timer1.SetEnabled(false);
      SetOscalFmValues(false);
      CreateCodeData();
      DisplayCodeLines();
      Timer1.SetEnabled(true);
      Protocol.RxBuffer.clear();
      Send(Bytes({ExitCommandMode}));
      Protocol.ProtocolState = psExitReply;
      SetOutcome(Result::Completed);
      return;
    }
    default:
      return;
  }
}
