#include "simchip.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <type_traits>

#include "base/programfiles.h"
#include "base/strutil.h"
#include "base/textfile.h"
#include "simoptions.h"

namespace {

// Upper case, every byte of 0x20 or less or of 0x80 or more removed (as the chip file's
// header lines are read).
std::string Normalise(std::string_view line) {
  // Spaces inside the line go too: "Chip Name = 16f84a" becomes "CHIPNAME=16F84A".
  std::string out;
  for (char ch : line) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x80) continue;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
  }
  return out;
}

// Normalise(line) == text, without building the normalised line (most lines differ at once).
bool NormalisesTo(std::string_view line, std::string_view text) {
  size_t k = 0;
  for (char ch : line) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x80) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    // The length test comes first, so text is not read past its end; a line with characters left
    // over does not match.
    if (k == text.size() || static_cast<unsigned char>(text[k]) != c) return false;
    ++k;
  }
  return k == text.size();
}

// Six digits at most keep v within 24 bits, so it cannot overflow before the comparison with max.
// Empty text gives 0, and value is left alone on failure.
bool ParseHex(std::string_view text, unsigned max, unsigned& value) {
  if (text.size() > 6) return false;
  unsigned v = 0;
  for (char c : text) {
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  if (v > max) return false;
  value = v;
  return true;
}

// Splits unseparated groups of four digits, one to seven of them: "3FFF0FFF" gives 3FFF and 0FFF.
// After a bad group, words keeps the groups read before it.
bool ParseFuseGroups(const std::string& text, std::vector<uint16_t>& words) {
  words.clear();
  if (text.empty() || text.size() % 4 != 0 || text.size() > 28) return false;
  for (size_t i = 0; i < text.size(); i += 4) {
    unsigned v = 0;
    if (!ParseHex(text.substr(i, 4), 0xFFFF, v)) return false;
    words.push_back(static_cast<uint16_t>(v));
  }
  return true;
}

std::string Hex4(unsigned v) { return HexDigits(v, 4); }

// The words of a line as a stream reads them: runs of characters between white space.
std::vector<std::string_view> Words(std::string_view line) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && space(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !space(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The chip kind's fields as KEY=VALUE lines (the state file's head).
std::vector<std::pair<std::string, std::string>> KindFields(const SimChipKind& s) {
  // The position of each pair is the case number in Load's switch and its index in seen, so a new
  // or moved field needs Load changed as well. The fuse words are joined without separators, the
  // form ParseFuseGroups reads.
  std::string fuses;
  for (uint16_t w : s.fuseBlank) fuses += Hex4(w);
  return {{"NAME", s.name},
          {"CORETYPE", SimCoreKeyword(s.coreType)},
          {"ROMSIZE", Hex4(s.romSize)},
          {"EEPROMSIZE", HexDigits(s.eepromSize, s.eepromSize > 0xFFFF ? 5 : 4)},
          {"FUSEBLANK", fuses},
          {"CHIPID", Hex4(s.chipId)},
          {"REVISION", std::to_string(s.revision)},
          {"CALWORD", s.calWord ? "Y" : "N"},
          {"BANDGAP", s.bandgap ? "Y" : "N"},
          {"FLASH", s.flash ? "Y" : "N"},
          {"OSCAL", HexDigits(s.oscal, 2)},
          {"BGBITS", std::to_string(s.bandgapBits)}};
}

// Reports the first limit that is broken. The limit of seven fuse words matches the fixed size of
// SimChip's fuses, which Blank fills by index from fuseBlank; more would write past the end.
bool CheckKind(const SimChipKind& s, std::string& error) {
  if (s.coreType < 0 || s.coreType > 12) error = "the core type is not one of the codes 0 to 12";
  else if (s.romSize > 0x8000) error = "ROM size above 8000 words";
  else if (s.eepromSize > 0x10000) error = "EEPROM size above 10000 bytes";
  else if (s.fuseBlank.empty() || s.fuseBlank.size() > 7) error = "1 to 7 fuse words";
  else if (s.revision > 31) error = "revision above 31";
  else if (s.oscal > 0xFF || s.bandgapBits > 3) error = "factory calibration out of range";
  else return true;
  return false;
}

}  // namespace

std::string SimExecutableDir() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  return ExtractFilePath(std::string(buffer, static_cast<size_t>(n)));
}

int SimChipKind::Bits() const { return SimCoreBits(coreType); }

uint16_t SimChipKind::WordMask() const {
  int bits = Bits();
  return bits == 12 ? 0x0FFF : bits == 14 ? 0x3FFF : 0xFFFF;
}

int SimChipKind::IdCount() const { return Bits() == 16 ? 8 : 4; }

// With oscal 4C this is 0C4C on a 12-bit core and 344C on a 14-bit one.
uint16_t SimChipKind::CalInstruction() const {
  return static_cast<uint16_t>((Bits() == 12 ? 0x0C00 : 0x3400) | (oscal & 0xFF));
}

// Revision is left out along with the OSCAL and bandgap values, so two chips that differ in these
// alone count as the same kind.
bool SimChipKind::SameKind(const SimChipKind& o) const {
  return UpperCase(name) == UpperCase(o.name) && coreType == o.coreType && romSize == o.romSize &&
         eepromSize == o.eepromSize && fuseBlank == o.fuseBlank && chipId == o.chipId && calWord == o.calWord &&
         bandgap == o.bandgap && flash == o.flash;
}

std::string SimChipKind::Describe() const {
  std::string text = name + " (" + std::to_string(Bits()) + "-bit core, " + (flash ? "flash" : "OTP") + ", ROM " +
                     Hex4(romSize) + " words, EEPROM " + Hex4(eepromSize) + " bytes";
  if (chipId != 0xFFFF) text += ", chip ID " + Hex4(chipId) + " rev " + std::to_string(revision);
  if (calWord) text += ", OSCAL " + HexDigits(oscal, 2);
  if (bandgap) text += ", bandgap " + std::to_string(bandgapBits >> 1) + std::to_string(bandgapBits & 1);
  return text + ")";
}

bool ReadChipFileEntry(const std::string& path, const std::string& wanted, SimChipKind& kind, std::string& error) {
  TextLines lines;
  std::string why;
  if (!ReadTextLines(path, lines, &why)) {
    error = "cannot read the chip file " + path + ": " + why;
    return false;
  }
  // Both sides of the comparison are normalised, so "pic16f84a" ends up looking for
  // CHIPNAME=16F84A.
  std::string name = Normalise(wanted);
  if (StartsWith(name, "PIC")) name = name.substr(3);
  const std::string nameLine = "CHIPNAME=" + name;
  size_t i = 0;
  for (; i < lines.size(); ++i)
    if (NormalisesTo(lines[i], nameLine)) break;
  if (i == lines.size()) {
    error = "the chip file " + path + " has no chip " + wanted;
    return false;
  }
  SimChipKind s;
  s.name = name;
  bool have[8] = {};
  const char* keys[8] = {"FLASHCHIP=", "CORETYPE=", "ROMSIZE=", "EEPROMSIZE=", "FUSEBLANK=", "CALWORD=", "BANDGAP=", "CHIPID="};
  // An entry runs to the next CHIPNAME line or the end of the file. The first line for a key
  // counts; later ones are skipped through have.
  for (size_t j = i + 1; j < lines.size(); ++j) {
    std::string line = Normalise(lines[j]);
    if (StartsWith(line, "CHIPNAME=")) break;
    for (int k = 0; k < 8; ++k) {
      if (have[k] || !StartsWith(line, keys[k])) continue;
      std::string value = line.substr(std::string(keys[k]).size());
      unsigned v = 0;
      bool ok = true;
      switch (k) {
        // The last character decides: a missing value or one ending in N means no, anything else
        // yes. Normalise has already made it upper case.
        case 0: s.flash = !value.empty() && value.back() != 'N'; break;
        case 1: s.coreType = SimCoreCode(value); ok = s.coreType >= 0; break;
        case 2: ok = ParseHex(value, 0x8000, v); s.romSize = v; break;
        // Drops the first two characters before parsing, as ParseHex takes six digits at most:
        // 00000040 becomes 000040, which is 40 hex.
        case 3: ok = value.size() >= 2 && ParseHex(value.substr(2), 0x10000, v); s.eepromSize = v; break;
        case 4: ok = ParseFuseGroups(value, s.fuseBlank); break;
        case 5: s.calWord = !value.empty() && value.back() != 'N'; break;
        case 6: s.bandgap = !value.empty() && value.back() != 'N'; break;
        case 7: ok = ParseHex(value, 0xFFFF, v); s.chipId = v; break;
      }
      if (!ok) {
        error = "the chip file " + path + ", chip " + name + ": bad value in line " + std::to_string(j) + " (" +
                std::string(lines[j]) + ")";
        return false;
      }
      have[k] = true;
    }
  }
  for (int k = 0; k < 8; ++k)
    if (!have[k]) {
      error = "the chip file " + path + ", chip " + name + ": no " + keys[k] + " line";
      return false;
    }
  kind = s;
  return true;
}

// Picks a base first, then lays the given options over it and checks the result as a whole, since
// an option can break a limit that the chip file entry kept. A chip name takes precedence over a
// description; with neither, the defaults of SimChipKind are the base. The caller's kind changes
// on success alone.
bool BuildChipKind(const SimOptions& o, const std::string& exeDir, SimChipKind& kind, std::string& error) {
  SimChipKind s;
  if (!o.chip.empty()) {
    std::string path = o.chipFile.empty() ? ChipFileToRead(exeDir) : o.chipFile;
    if (!ReadChipFileEntry(path, o.chip, s, error)) return false;
  } else if (o.DescribesChip()) {
    // A chip described from scratch: the usual blank values of its core.
    s.name = "CUSTOM";
    // The core is settled first because the default sizes and blank fuses below depend on its word
    // width.
    s.coreType = o.coreType.value_or(5);
    int bits = SimCoreBits(s.coreType);
    s.romSize = bits == 12 ? 0x200 : bits == 14 ? 0x400 : 0x4000;
    s.eepromSize = 0;
    s.fuseBlank = bits == 12 ? std::vector<uint16_t>{0x0FFF}
                  : bits == 14 ? std::vector<uint16_t>{0x3FFF}
                               : std::vector<uint16_t>(7, 0xFFFF);
    s.chipId = 0xFFFF;
  }
  if (o.coreType) s.coreType = *o.coreType;
  if (o.romSize) s.romSize = *o.romSize;
  if (o.eepromSize) s.eepromSize = *o.eepromSize;
  if (o.fuseBlank) s.fuseBlank = *o.fuseBlank;
  if (o.chipId) s.chipId = *o.chipId;
  if (o.calWord) s.calWord = *o.calWord;
  if (o.bandgap) s.bandgap = *o.bandgap;
  if (o.flash) s.flash = *o.flash;
  if (o.revision) s.revision = *o.revision;
  if (o.oscal) s.oscal = *o.oscal;
  if (o.bandgapBits) s.bandgapBits = *o.bandgapBits;
  if (!CheckKind(s, error)) {
    error = "chip " + s.name + ": " + error;
    return false;
  }
  kind = s;
  return true;
}

SimChip::SimChip(SimChipKind s) : kind(std::move(s)) {
  Blank();
  // The calibration sits in the last ROM word, so a chip without ROM has to be skipped: back() on
  // an empty vector is undefined.
  if (kind.calWord && kind.romSize > 0) rom.back() = kind.CalInstruction();
  if (kind.HasBackupCal()) fuses[1] = kind.CalInstruction();
  // Replaces bits 13 and 12 alone: a blank 3FFF with bandgapBits 2 becomes 2FFF.
  if (kind.bandgap) fuses[0] = static_cast<uint16_t>((fuses[0] & ~0x3000u) | ((kind.bandgapBits & 3u) << 12));
}

void SimChip::Blank() {
  const uint16_t mask = kind.WordMask();
  rom.assign(kind.romSize, mask);
  eeprom.assign(kind.eepromSize, 0xFF);
  ids.assign(static_cast<size_t>(kind.IdCount()), kind.Bits() == 16 ? 0xFF : mask);
  // Seven entries whatever the chip has, so that index 1 exists for the backup calibration and the
  // state file's FUSES line has a fixed length.
  fuses.assign(7, 0xFFFF);
  for (size_t k = 0; k < kind.fuseBlank.size(); ++k) fuses[k] = kind.fuseBlank[k] & mask;
  if (kind.HasBackupCal()) fuses[1] = mask;
  debug.assign(2, 0xFFFF);
}

uint16_t SimChip::Rom(unsigned address) const { return rom.empty() ? kind.WordMask() : rom[address % rom.size()]; }

uint8_t SimChip::Eeprom(unsigned address) const { return eeprom.empty() ? 0x00 : eeprom[address % eeprom.size()]; }

uint16_t SimChip::Id(int index) const {
  return index >= 0 && static_cast<size_t>(index) < ids.size() ? ids[static_cast<size_t>(index)] : 0xFF;
}

uint16_t SimChip::Fuse(int index) const { return index >= 0 && index < 7 ? fuses[static_cast<size_t>(index)] : 0xFFFF; }

uint16_t SimChip::ChipIdWord() const {
  if (kind.chipId == 0xFFFF) return kind.WordMask();
  // Device ID 0560 with revision 1 reads 0561.
  return static_cast<uint16_t>(((kind.chipId & ~0x1Fu) | (kind.revision & 0x1Fu)) & kind.WordMask());
}

uint16_t SimChip::Debug(int index) const { return index == 0 || index == 1 ? debug[static_cast<size_t>(index)] : 0xFFFF; }

bool SimChip::Program(uint16_t& cell, uint16_t value, uint16_t mask) {
  // Masked before the comparison, so bits the cell lacks do not count as a failure. An OTP cell of
  // 0F0F given 00FF becomes 000F, and the result is false.
  value &= mask;
  cell = kind.flash ? value : static_cast<uint16_t>(cell & value);
  return cell == value;
}

bool SimChip::WriteRom(unsigned address, uint16_t value) {
  if (rom.empty()) return true;
  return Program(rom[address % rom.size()], value, kind.WordMask());
}

bool SimChip::WriteEeprom(unsigned address, uint8_t value) {
  if (eeprom.empty()) return true;
  uint16_t cell = eeprom[address % eeprom.size()];
  bool ok = Program(cell, value, 0xFF);
  // Stored back even when Program reports failure, because an OTP cell may have lost bits by then.
  eeprom[address % eeprom.size()] = static_cast<uint8_t>(cell);
  return ok;
}

bool SimChip::WriteId(int index, uint16_t value) {
  if (index < 0 || static_cast<size_t>(index) >= ids.size()) return true;
  return Program(ids[static_cast<size_t>(index)], value, kind.Bits() == 16 ? 0xFF : kind.WordMask());
}

bool SimChip::WriteFuse(int index, uint16_t value) {
  // The bound is FuseCount, not the seven stored entries, so the backup calibration in entry 1 of
  // a one-fuse chip is out of reach here.
  if (index < 0 || index >= kind.FuseCount()) return true;
  return Program(fuses[static_cast<size_t>(index)], value, kind.WordMask());
}

bool SimChip::WriteBackupCal(uint16_t value) {
  if (!kind.HasBackupCal()) return WriteFuse(1, value);
  return Program(fuses[1], value, kind.WordMask());
}

bool SimChip::WriteDebugVector(uint16_t first, uint16_t second) {
  // Both words are programmed before the results are combined; joining the calls with && would
  // skip the second after a failure.
  bool a = Program(debug[0], first, 0xFFFF);
  bool b = Program(debug[1], second, 0xFFFF);
  return a && b;
}

bool SimChip::Erase() {
  if (!kind.flash) return false;
  // Unlike the constructor, Blank puts no calibration back.
  Blank();
  return true;
}

// A calibration word counts as content, so a new chip that has one in its ROM is not blank;
// without ROM the result is true.
bool SimChip::RomBlank() const {
  for (uint16_t w : rom)
    if (w != kind.WordMask()) return false;
  return true;
}

std::string SimChip::Save() const {
  std::string out;
  // Five characters a ROM word, three an EEPROM byte, and twelve for the frame of a 16-value row:
  // "EEPROM", a space, four address digits and the newline. This is an estimate; the string grows
  // if needed.
  out.reserve(64 + rom.size() * 5 + eeprom.size() * 3 + (rom.size() + eeprom.size()) / 16 * 12);
  out += kSimStateHeader;
  out += '\n';
  for (const auto& [key, value] : KindFields(kind)) out += key + "=" + value + "\n";
  // "ROM 0010 w w ...": 16 values a line after their address.
  auto addressedRows = [&](const char* key, const auto& values, int digits) {
    for (size_t a = 0; a < values.size(); a += 16) {
      out += key;
      out += ' ';
      AppendHexDigits(out, static_cast<unsigned>(a), 4);
      for (size_t i = a; i < a + 16 && i < values.size(); ++i) {
        out += ' ';
        AppendHexDigits(out, values[i], digits);
      }
      out += '\n';
    }
  };
  addressedRows("ROM", rom, 4);
  addressedRows("EEPROM", eeprom, 2);
  auto words = [&](const char* key, const std::vector<uint16_t>& ws) {
    out += key;
    for (uint16_t w : ws) {
      out += ' ';
      AppendHexDigits(out, w, 4);
    }
    out += '\n';
  };
  words("ID", ids);
  words("FUSES", fuses);
  words("DEBUG", debug);
  return out;
}

std::unique_ptr<SimChip> SimChip::Load(const std::string& text, std::string& error) {
  std::vector<std::string> lines = SplitLines(text);
  auto fail = [&](size_t line, const std::string& why) {
    error = "line " + std::to_string(line + 1) + ": " + why;
    return nullptr;
  };
  if (lines.empty() || lines[0] != kSimStateHeader) return fail(0, std::string("not a chip state (expected ") + kSimStateHeader + ")");
  SimChipKind s;
  size_t i = 1;
  bool seen[12] = {};
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    size_t eq = line.find('=');
    // The first line without "=" ends the head; i stays on it for the memory loop below.
    if (eq == std::string::npos) break;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    auto fields = KindFields(s);
    size_t k = 0;
    while (k < fields.size() && fields[k].first != key) ++k;
    if (k == fields.size()) return fail(i, "unknown field " + key);
    unsigned v = 0;
    bool ok = true;
    switch (k) {
      case 0: s.name = value; ok = !value.empty(); break;
      case 1: s.coreType = SimCoreCode(value); ok = s.coreType >= 0; break;
      case 2: ok = ParseHex(value, 0x8000, v); s.romSize = v; break;
      case 3: ok = ParseHex(value, 0x10000, v); s.eepromSize = v; break;
      case 4: ok = ParseFuseGroups(value, s.fuseBlank); break;
      case 5: ok = ParseHex(value, 0xFFFF, v); s.chipId = v; break;
      case 6: ok = !value.empty() && value.size() <= 2 && value.find_first_not_of("0123456789") == std::string::npos;
              s.revision = ok ? static_cast<unsigned>(std::atoi(value.c_str())) : 0; break;
      case 7: case 8: case 9: {
        ok = value == "Y" || value == "N";
        (k == 7 ? s.calWord : k == 8 ? s.bandgap : s.flash) = value == "Y";
        break;
      }
      case 10: ok = ParseHex(value, 0xFF, v); s.oscal = v; break;
      case 11: ok = ParseHex(value, 3, v); s.bandgapBits = v; break;
    }
    if (!ok) return fail(i, "bad value of " + key);
    seen[k] = true;
  }
  // Repeated fields are accepted and the last one counts, but each of the twelve has to appear.
  for (bool b : seen)
    if (!b) return fail(i, "the chip's description is incomplete");
  std::string why;
  // Has to pass before the chip is made, whose constructor sizes its memories from these fields.
  if (!CheckKind(s, why)) return fail(i, why);

  auto chip = std::make_unique<SimChip>(s);
  // Removes the calibration the constructor programmed, so cells the text does not mention are
  // blank and an erased chip loads as erased.
  chip->Blank();
  std::vector<unsigned> values;
  for (; i < lines.size(); ++i) {
    const std::vector<std::string_view> words = Words(lines[i]);
    if (words.empty()) continue;
    const std::string_view key = words[0];
    values.clear();
    for (size_t w = 1; w < words.size(); ++w) {
      unsigned v = 0;
      if (!ParseHex(words[w], 0xFFFF, v)) return fail(i, "bad number " + std::string(words[w]));
      values.push_back(v);
    }
    // "ROM addr w w ...", "EEPROM addr b b ...": up to 16 values from addr on; the others
    // list all their words.
    auto addressed = [&](auto& target, unsigned max) {
      // An address plus 1 to 16 values. On a ROM of 400 hex words a row at 03F8 can hold eight;
      // the ninth would land on 0400 and is refused.
      if (values.size() < 2 || values.size() > 17) return false;
      for (size_t j = 1; j < values.size(); ++j) {
        size_t at = values[0] + (j - 1);
        if (at >= target.size() || values[j] > max) return false;
        target[at] = static_cast<std::decay_t<decltype(target[0])>>(values[j]);
      }
      return true;
    };
    auto whole = [&](std::vector<uint16_t>& target) {
      // The count has to match the chip's own: four words for ID on a 14-bit core, for example,
      // and seven for FUSES.
      if (values.size() != target.size()) return false;
      for (size_t j = 0; j < values.size(); ++j) target[j] = static_cast<uint16_t>(values[j]);
      return true;
    };
    bool ok = false;
    if (key == "ROM") ok = addressed(chip->rom, s.WordMask());
    else if (key == "EEPROM") ok = addressed(chip->eeprom, 0xFF);
    else if (key == "ID") ok = whole(chip->ids);
    else if (key == "FUSES") ok = whole(chip->fuses);
    else if (key == "DEBUG") ok = whole(chip->debug);
    else return fail(i, "unknown line " + std::string(key));
    if (!ok) return fail(i, "values out of range for " + std::string(key));
  }
  return chip;
}
