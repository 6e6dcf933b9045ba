// The options of the simulated board, one syntax for the port name "sim:<options>" and for
// korvanta-board's command line: items separated by commas, each "key=value"
// ("sim:model=3,chip=16F84A,timing=real,fault=rom-fail:16").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Core codes of the chip file's CORETYPE keywords (BIT16_C 0 ... BIT14_H 12); -1 if none.
int SimCoreCode(const std::string& keyword);
std::string SimCoreKeyword(int code);
// Width of the program word of a core code: 12, 14 or 16.
int SimCoreBits(int code);

// Command codes of the board, and the pseudo-code under which the hello is named in faults.
enum SimCommand : int {
  scExitCommandMode = 0x01,
  scEcho = 0x02,
  scInitialiseVariables = 0x03,
  scVoltagesOn = 0x04,
  scVoltagesOff = 0x05,
  scCycleVoltages = 0x06,
  scProgramRom = 0x07,
  scProgramEeprom = 0x08,
  scProgramIdFuses = 0x09,
  scWriteCalibration = 0x0A,
  scReadRom = 0x0B,
  scReadEeprom = 0x0C,
  scReadConfig = 0x0D,
  scEraseChip = 0x0E,
  scRomBlankCheck = 0x0F,
  scEepromBlankCheck = 0x10,
  scProgramFuses16 = 0x11,
  scWaitChipInsert = 0x12,
  scWaitChipRemove = 0x13,
  scQueryModel = 0x14,
  scQueryProtocol = 0x15,
  scWriteDebugVector = 0x16,
  scReadDebugVector = 0x17,
  scWriteCalibrationAlt = 0x18,
  scProbe = 0x3F,
  scEnterCommandMode = 0x50,
  scHello = 0x100,
};

// The command code of a name ("ReadRom", case ignored) or number ("11", "0x0B"); -1 if none.
int SimCommandCode(const std::string& text);
std::string SimCommandName(int code);

enum class SimFaultKind {
  SilentAfter,   // the transmitter falls silent after n bytes (counted from each reset)
  SilentAt,      // the board hangs when the command arrives, until the next reset
  Unsupported,   // the firmware does not know the command: it is ignored
  WrongLetter,   // the first reply byte of the command is replaced
  ExtraByte,     // the command's reply gets one byte too many
  MissingByte,   // the command's reply lacks its last byte
  StrayByte,     // a byte 0xFF comes before the command's reply (noise on the line)
  Corrupt,       // byte n of the command's reply has its lowest bit flipped, the first time only
  QueryModel,    // QueryModel answers this byte ("X" or another model)
  RomFail,       // ROM word n does not take a new value
  RomUnnoticed,  // ROM word n does not take a new value, and the board does not notice
  EepromFail,    // EEPROM byte n does not take a new value
  CalFail,       // the calibration word write fails ("C")
  BandgapFail,   // the bandgap write fails ("F")
  DebugRefuse,   // the debug vector write is refused ("N")
  Slow,          // every reply comes n ms late
};

struct SimFault {
  SimFaultKind kind;
  int command = -1;      // the command a fault names
  unsigned value = 0;    // n, the replacement letter, the model byte
};

struct SimOptions {
  int model = 1;              // board model 0..5
  bool positiveReset = true;  // models 1 and 2: runs with DTR raised (else dropped)

  // The chip: named from a chip file, described directly, or both (the description
  // overrides the entry's fields). Nothing given: a 16F84A.
  std::string chip;
  std::string chipFile;       // default: the program's own (ChipFileToRead)
  std::optional<int> coreType;          // CoreType code 0..12
  std::optional<unsigned> romSize;      // words
  std::optional<unsigned> eepromSize;   // bytes
  std::optional<std::vector<uint16_t>> fuseBlank;
  std::optional<unsigned> chipId;       // device ID (revision bits cleared), 0xFFFF none
  std::optional<bool> calWord, bandgap, flash;
  std::optional<unsigned> revision;     // 0..31
  std::optional<unsigned> oscal;        // factory OSCAL literal
  std::optional<unsigned> bandgapBits;  // factory bandgap bits 0..3

  bool emptySocket = false;
  bool realTiming = false;
  bool virtualClock = false;  // korvanta-cli runs its host on a virtual clock (clock=virtual)
  std::string stateFile;
  std::string protocol = "P018";
  int swapMs = 0;             // automatic chip removal and insertion while the board waits
  std::vector<SimFault> faults;

  bool DescribesChip() const;
  const SimFault* Fault(SimFaultKind kind, int command = -1) const;
};

// Parses the options ("sim", "sim:..." or the bare item list). false with a message in
// error for an unknown key or a bad value.
bool ParseSimOptions(const std::string& text, SimOptions& options, std::string& error);

// Whether a port name opens the simulated board with clock=virtual.
bool SimClockIsVirtual(const std::string& portName);

// The option syntax, for --help and the README.
std::string SimOptionsHelp();
