// The simulated chip in the board's socket: its memories, and how they take new values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SimOptions;

// What kind of chip it is (the same for every chip of that type).
struct SimChipKind {
  std::string name = "16F84A";
  int coreType = 5;                      // CoreType code 0..12
  unsigned romSize = 0x400;              // words
  unsigned eepromSize = 0x40;            // bytes
  std::vector<uint16_t> fuseBlank{0x3FFF};  // erased fuse words, 1 to 7
  unsigned chipId = 0x0560;              // device ID with the revision bits clear; 0xFFFF none
  unsigned revision = 1;                 // bits 0..4 of the chip ID word
  bool calWord = false;                  // the last ROM word holds the OSCAL calibration
  bool bandgap = false;                  // bits 13:12 of fuse word 1 hold the bandgap calibration
  bool flash = true;                     // electrically erasable (else OTP)
  // Factory calibration of a new chip.
  unsigned oscal = 0x4C;
  unsigned bandgapBits = 2;

  int Bits() const;               // 12, 14 or 16
  uint16_t WordMask() const;      // 0x0FFF, 0x3FFF, 0xFFFF
  int IdCount() const;            // ID locations: 8 on 16-bit cores, else 4
  int FuseCount() const { return static_cast<int>(fuseBlank.size()); }
  // Baseline flash chips with a calibration word (core 12) keep a backup copy of it in the
  // location the configuration block shows as fuse word 2.
  bool HasBackupCal() const { return coreType == 12 && calWord; }
  uint16_t CalInstruction() const;  // MOVLW (0x0Cxx) on 12-bit cores, RETLW (0x34xx) else
  // The same kind of chip (the factory calibration may differ).
  bool SameKind(const SimChipKind& other) const;
  std::string Describe() const;   // one line for people
};

// The folder of the running executable, ending in "/" (where the default chip file lies).
std::string SimExecutableDir();

// The chip named or described by the options (a chip file entry, then the description's
// fields on top; nothing given: a 16F84A). exeDir is where the default chip file lies.
bool BuildChipKind(const SimOptions& options, const std::string& exeDir, SimChipKind& kind, std::string& error);
// Reads the entry `name` of a chip file (a leading "PIC" and case are ignored).
bool ReadChipFileEntry(const std::string& path, const std::string& name, SimChipKind& kind, std::string& error);

class SimChip {
public:
  // A new chip from the factory: blank, with its calibration values programmed.
  explicit SimChip(SimChipKind kind);

  const SimChipKind& Kind() const { return kind; }

  // Reading. Addresses wrap at the chip's size (its address counter rolls over); a chip
  // without ROM reads blank words, one without EEPROM reads 0x00.
  uint16_t Rom(unsigned address) const;
  uint8_t Eeprom(unsigned address) const;
  uint16_t Id(int index) const;     // 0..7; locations the chip lacks read 0xFF
  uint16_t Fuse(int index) const;   // 0..6 (fuse word 1 is index 0); words it lacks read 0xFFFF
  uint16_t ChipIdWord() const;      // device ID | revision; the blank word on a chip without ID
  uint16_t Debug(int index) const;  // the two words of the debug vector (16-bit cores)

  // Programming: a flash cell takes the value, an OTP cell can only clear bits (the new
  // content is old AND value). true when the cell now holds the value; writes to locations
  // the chip lacks are ignored and count as done.
  bool WriteRom(unsigned address, uint16_t value);
  bool WriteEeprom(unsigned address, uint8_t value);
  bool WriteId(int index, uint16_t value);
  bool WriteFuse(int index, uint16_t value);   // only the chip's own fuse words
  bool WriteBackupCal(uint16_t value);         // the backup calibration (see HasBackupCal)
  bool WriteDebugVector(uint16_t first, uint16_t second);
  // Bulk erase: a flash chip becomes blank everywhere, calibration included; false (and no
  // change) for an OTP chip.
  bool Erase();

  bool RomBlank() const;  // every ROM word blank

  // The state file: the kind of chip and its contents, as text lines.
  std::string Save() const;
  static std::unique_ptr<SimChip> Load(const std::string& text, std::string& error);

  // Direct access for tests and tools.
  std::vector<uint16_t>& RomWords() { return rom; }
  std::vector<uint8_t>& EepromBytes() { return eeprom; }
  std::vector<uint16_t>& IdWords() { return ids; }
  std::vector<uint16_t>& FuseWords() { return fuses; }
  std::vector<uint16_t>& DebugWords() { return debug; }

private:
  bool Program(uint16_t& cell, uint16_t value, uint16_t mask);
  void Blank();

  SimChipKind kind;
  std::vector<uint16_t> rom;
  std::vector<uint8_t> eeprom;
  std::vector<uint16_t> ids;     // IdCount words
  std::vector<uint16_t> fuses;   // 7 words; beyond FuseCount fixed (backup calibration in [1])
  std::vector<uint16_t> debug;   // 2 words
};

// The kind of chip and state file text written at the top of a saved chip, and the line
// that stands for an empty socket.
constexpr const char* kSimStateHeader = "KORVANTA-SIM-CHIP 1";
constexpr const char* kSimStateEmpty = "SOCKET=EMPTY";
