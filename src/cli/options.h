// The command line of korvanta-cli: a command, its switches and its files.
#pragma once

#include <string>
#include <vector>

#include "image/serialnumber.h"

enum class CliAnswer { Ask, Yes, No };

struct CliOptions {
  std::string command;            // chips, hex, read, verify, blank, erase, program, auto, id, ...
  bool help = false;              // --help (for the command, or in general)
  bool version = false;           // --version
  std::string chip;               // --chip NAME
  std::string chipFile;           // --file F (made absolute)
  int model = 1;                  // --model N; the program starts with model 1
  std::string port = "1";         // --port N | DEVICE | sim[:options]: the port of this run
  std::vector<std::string> ports; // every port given (--port A,B or --port A --port B)
  bool icsp = false;              // --icsp
  bool eepromOverride = false;    // --eeprom-override
  bool allowOutside = false;      // --allow-outside
  bool allowOverlap = false;      // --allow-overlap: merge files that disagree (the first wins)
  bool allowIncomplete = false;   // --allow-incomplete: load a HEX file that is not whole
  std::string output;             // -o OUT.hex (made absolute)
  bool dump = false;              // --dump
  bool check = false;             // read --check: read the chip twice and compare
  bool all = false;               // verify --all: every difference, not only the first
  std::vector<std::string> fuses; // --fuse NAME=VALUE (repeatable), or --fuse list
  std::string show;               // chips --show NAME
  bool quiet = false;             // --quiet
  int verbose = 0;                // -v: status texts and boxes as they happen; -vv: the bytes too
  bool dryRun = false;            // --dry-run (program, auto, verify): everything before the board
  bool json = false;              // --json: every event as a JSON line on standard output
  std::string log;                // --log FILE (made absolute)
  std::string record;             // --record FILE (made absolute): a JSON line per chip
  CliAnswer answer = CliAnswer::Ask;  // --yes / --no: the routine questions
  bool forceChip = false;         // --force-chip: go on with a chip whose ID is another chip's
  bool forceCore = false;         // --force-core: load words wider than the chip's, cut
  std::vector<std::string> files;     // HEX files (made absolute)
  // program and auto
  bool reload = false;            // --reload: load the files again before each chip
  int calInsertStyle = 1;         // --calibration ask|keep|file: the insert styles 0, 1, 2
  bool ignoreBlank = false;       // --ignore-blank
  bool defaultFusesOk = false;    // --default-fuses-ok
  int count = 0;                  // auto --count N (0: until stopped)
  bool keepGoing = false;         // auto --keep-going
  std::string writeVector;        // debug-vector --write ADDR ("": read it)
  // program and auto: a serial number into each chip
  bool serial = false;            // --serial START[:STEP] or --serial-file given
  SerialSeries series;            // --serial START[:STEP]
  bool seriesGiven = false;
  SerialPlace serialAt;           // --serial-at PLACE
  std::string serialFile;         // --serial-file F (made absolute): the next number, kept
  bool serialOverwrite = false;   // --serial-overwrite: the place may hold the image's data
  bool watch = false;             // program --watch: program again whenever a file changes
  std::vector<std::string> args;  // the arguments as given, for a run on each of several ports
  // "-": standard input as a HEX file (its bytes kept in this file, which takes its place in
  // files) and standard output for -o (the image saved as this file, then copied out).
  std::string stdinFile, stdoutFile;
  // A file as the command's lines name it: "standard input" for the file that holds it.
  std::string Shown(const std::string& file) const {
    return !stdinFile.empty() && file == stdinFile ? "standard input" : file;
  }
};

// The commands and what each takes.
struct CliCommand {
  const char* name;
  const char* summary;      // one line for the general help
  const char* usage;        // the synopsis
  const char* description;  // the command's help text
  bool needsChip;           // --chip is required
  bool board;               // talks to the board: --port, --icsp
  int minFiles, maxFiles;   // HEX files (-1: no limit)
  bool output, dump, eepromOverride, show;
  bool allowOutside = false;
  bool programs = false;    // --reload, --calibration, --ignore-blank, --default-fuses-ok, --record
  bool series = false;      // --count, --keep-going
  bool vector = false;      // --write
};
const std::vector<CliCommand>& CliCommands();
const CliCommand* FindCliCommand(const std::string& name);
// The command takes --fuse NAME=VALUE; its help lines.
bool TakesFuseSettings(const CliCommand& c);
extern const char* const kFuseSettingHelp;

// A switch a command takes, as the parser knows it (each spelling: "--quiet", "-q").
struct CliSwitch {
  std::string name;
  bool takesValue;
};
std::vector<CliSwitch> CliSwitchesOf(const CliCommand& command);

// Parses argv[1..]. false with the reason in error for a usage error. A relative file name
// is made absolute against the current folder, as the program changes folders as it works.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error);

// A port value: a number (the program's port naming), else a device or a sim spec.
bool IsPortNumber(const std::string& port);

// The first port of the list that opens the same device as one before it (1 and
// /dev/ttyUSB0, a link and its device, the same sim spec): "A is given twice", "A and B open
// the same device"; "" when none.
std::string PortGivenTwice(const std::vector<std::string>& ports);

// The ports of a --port value: split at commas, where a comma starts a new port (a number, a
// device path, or "sim"); the commas of a sim spec's options stay with it.
std::vector<std::string> SplitPortList(const std::string& value);
