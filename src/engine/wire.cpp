#include "engine/wire.h"

#include "base/strutil.h"

namespace wire {

std::string Bytes(std::initializer_list<uint8_t> bytes) {
  std::string out;
  for (uint8_t b : bytes) out += static_cast<char>(b);
  return out;
}

std::string WordHighFirst(unsigned value) { return Bytes({static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}); }

std::string WordLowFirst(unsigned value) { return Bytes({static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)}); }

int PowerSequenceFor(int code, bool icsp) {
  if (icsp && code == 2) return 1;
  if (icsp && code == 4) return 3;
  return code;
}

std::string VariablesBlock(const ChipInfo& chip, bool icsp) {
  std::string block = WordHighFirst(static_cast<unsigned>(chip.RomSize)) + WordHighFirst(static_cast<unsigned>(chip.EepromSize));
  for (int value : {chip.CoreType, static_cast<int>(chip.ProgramFlags), chip.ProgramDelay,
                    PowerSequenceFor(chip.PowerSequence, icsp), chip.EraseMode, chip.ProgramTries, chip.OverProgram})
    block += static_cast<char>(static_cast<uint8_t>(value));
  return block;
}

std::string VoltagesOn16(const CoreFamily& core) { return core.echoesVoltages ? Bytes({Echo, 'V'}) : Bytes({VoltagesOn}); }

std::string CycleVoltages16(const CoreFamily& core) {
  return core.echoesVoltages ? Bytes({Echo, 'V'}) : Bytes({CycleVoltages});
}

std::string VoltagesOff16(const CoreFamily& core) { return core.echoesVoltages ? Bytes({Echo, 'v'}) : Bytes({VoltagesOff}); }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string IdFusesParameters(const std::string& idText, const std::array<int, 8>& fuses) {
  std::string digits = idText;
  if (digits.size() == 4) digits += "FFFF";
  std::string out = "00";
  for (char c : digits) out += static_cast<char>(DigitValue(c) & 0x0F);
  for (int n = 1; n <= 7; ++n) out += WordLowFirst(static_cast<unsigned>(fuses[n]));
  return out;
}

std::string Fuses16Parameters(const std::array<int, 8>& fuses) {
  std::string out(10, '\0');
  for (int n = 1; n <= 7; ++n) out += WordLowFirst(static_cast<unsigned>(fuses[n]));
  return out;
}

int ImageValue(const std::vector<int>& data, int index, int blank) {
  return index >= 0 && index < static_cast<int>(data.size()) ? data[index] : blank;
}

std::string RomRequestBlock(const std::vector<int>& romData, int start, uint16_t blankWord) {
  std::string out;
  for (int i = start; i < start + 16; ++i) out += WordHighFirst(static_cast<unsigned>(ImageValue(romData, i, blankWord)));
  return out;
}

std::string EepromRequestPair(const std::vector<int>& eepromData, int index, int count) {
  std::string out;
  for (int i = index; i < index + 2; ++i) {
    int value = 0;
    if (index < count) value = i < static_cast<int>(eepromData.size()) ? eepromData[i] : 0xFF;
    out += static_cast<char>(static_cast<uint8_t>(value));
  }
  return out;
}

int ConfigByte(const std::string& block, int position) {
  if (position < 1 || position > static_cast<int>(block.size())) return 0;
  return static_cast<uint8_t>(block[position - 1]);
}

int ConfigChipIdWord(const std::string& block) { return ConfigByte(block, 2) * 256 + ConfigByte(block, 1); }

int ConfigFuseWord(const std::string& block, int n) { return ConfigByte(block, 10 + 2 * n) * 256 + ConfigByte(block, 9 + 2 * n); }

int ConfigCalibrationWord(const std::string& block) { return ConfigByte(block, 26) * 256 + ConfigByte(block, 25); }

int ConfigDeviceId(const std::string& block) { return ConfigChipIdWord(block) & 0x3FE0; }

int ConfigRevision(const std::string& block) { return ConfigChipIdWord(block) & 0x1F; }

int ConfigOscal(const std::string& block) { return ConfigByte(block, 25); }

std::string BandgapText(int fuseWord) {
  return std::string(1, (fuseWord & 0x2000) ? '1' : '0') + ((fuseWord & 0x1000) ? '1' : '0');
}

int ConfigIdDigit(const std::string& block, int k) { return ConfigByte(block, 2 + k) & 0x0F; }

DebugVectorGoto DebugVectorFor(const std::string& addressText) {
  DebugVectorGoto vector;
  std::string text;
  for (char c : addressText)
    if (DigitValue(c) >= 0) text += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  if (text.size() > 4) text = text.substr(0, 4);
  vector.address = std::string(4 - text.size(), '0') + text;
  unsigned address = 0;
  for (char c : vector.address) address = address * 16 + static_cast<unsigned>(DigitValue(c));
  const std::string hex = HexDigits(address / 2 + 0xF00000, 6);
  for (int i = 0; i < 3; ++i)
    vector.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(DigitValue(hex[2 * i]) * 16 + DigitValue(hex[2 * i + 1]));
  vector.text = "0x EF F0 " + hex.substr(2, 2) + " " + hex.substr(4, 2);
  return vector;
}

}  // namespace wire
