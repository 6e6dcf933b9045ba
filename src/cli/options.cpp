#include "cli/options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <map>
#include <utility>

#include "base/boardmodels.h"
#include "base/strutil.h"
#include "serial/netdevice.h"
#include "serial/portdevice.h"

namespace {

// This and the texts after it are the description fields of the command table, printed below the
// usage line. They are not tied to the switches registered in AddSwitches, so both must be changed
// together.
const char* const kChipsHelp =
    "Checks and loads the chip file exactly as the program does (the same messages, with\n"
    "the same 0-based line numbers) and lists the chips of the chip selector, one a line.\n"
    "The board model decides which entries the list keeps (RT-1 and RT-5 keep only flash\n"
    "chips and no 16C chips).\n"
    "\n"
    "  --show NAME      print the chip's parameters (ChipInfo) and its fuse lists instead\n";

const char* const kHexHelp =
    "Opens the first HEX file for the chip and merges the others into it, with the\n"
    "program's reader and merge rule (a later file fills only what the earlier ones left\n"
    "blank), then writes the image with the program's writer (INHX8M for 12- and 14-bit\n"
    "cores, INHX32 for 16-bit cores). Without -o and --dump it only checks that the\n"
    "files load.\n"
    "\n"
    "  --chip NAME        the chip (required)\n"
    "  --eeprom-override  read EEPROM data one byte per word (the EEPROM Override option)\n"
    "  --allow-outside    go on when a file holds data outside the chip's memory (the\n"
    "                     program leaves that data out; without this switch it fails the\n"
    "                     command with status 4)\n"
    "  --allow-overlap    merge files that give the same address different data (the\n"
    "                     earlier file's data is kept); without it every such range is\n"
    "                     named and the command fails with status 4 before it writes\n"
    "  --force-core       load a file whose words are wider than the chip's (a file for\n"
    "                     another core type), its words cut; without it such a file is\n"
    "                     not loaded (status 4), --yes or not\n"
    "  --allow-incomplete\n"
    "                     go on with a HEX file that is not whole (cut short, empty, no\n"
    "                     end record); without it such a file fails the command with\n"
    "                     status 4 before anything is written\n"
    "  -o OUT.hex         write the image to OUT.hex (an existing file is replaced)\n"
    "  --dump             print the code view's lines on standard output\n";

const char* const kReadHelp =
    "Reads the chip in the board's socket: ROM, EEPROM, ID and fuses.\n"
    "\n"
    "  -o OUT.hex         save what was read (an existing file is replaced)\n"
    "  --dump             print the code view's lines on standard output\n"
    "  --check            read the chip twice and compare the two reads: the board's replies\n"
    "                     carry no checksum, so a byte changed on the line is seen only this\n"
    "                     way; a difference names its address, fails with status 7 and\n"
    "                     saves nothing\n";

const char* const kVerifyHelp =
    "Loads the HEX files (the first opened, the others merged, as the hex command does)\n"
    "and verifies the chip against them. The first difference is reported and ends the\n"
    "verify with exit status 7. A chip's own calibration (the OSCAL word, the bandgap bits)\n"
    "is compared only where the files give it. A fuse word that differs is named option by\n"
    "option.\n"
    "\n"
    "  --all              read the whole chip and list every difference: each range of ROM\n"
    "                     words and EEPROM bytes, the ID, and each fuse word with the options\n"
    "                     that differ (the JSON result's \"differences\")\n"
    "  --eeprom-override  read EEPROM data one byte per word (the EEPROM Override option)\n"
    "  --allow-overlap    merge files that give the same address different data\n"
    "  --force-core       load a file for another core type, its words cut\n"
    "  --allow-incomplete\n"
    "                     verify against a HEX file that is not whole (cut short, empty,\n"
    "                     no end record); without it such a file gives status 4\n"
    "  --dry-run          load and check the files and print the image's checksum; no port\n"
    "                     is opened\n";

}  // namespace

const char* const kFuseSettingHelp =
    "  --fuse NAME=VALUE  set a fuse option over what the files hold: NAME a fuse list as\n"
    "                     the chip file names it, VALUE one of its options (case and spaces\n"
    "                     do not count; ON and OFF stand for Enabled and Disabled); may be\n"
    "                     given again for other lists. The words are built as the fuse\n"
    "                     editor builds them. --fuse list prints the chip's lists and options\n";

namespace {

const char* const kFusesHelp =
    "Shows each configuration (fuse) word option by option, as the chip file's fuse lists\n"
    "name them, and in hexadecimal: of the HEX files (the first opened, the others merged,\n"
    "with --fuse applied), or with --port of the chip in the socket (its configuration\n"
    "read, nothing written). Without either, the chip's erased words (with --fuse applied).\n"
    "With --json the result carries each word with its fields.\n"
    "\n"
    "  --eeprom-override  read EEPROM data one byte per word (the EEPROM Override option)\n"
    "  --allow-overlap    merge files that give the same address different data\n"
    "  --force-core       load a file for another core type, its words cut\n"
    "  --allow-incomplete load a HEX file that is not whole\n"
;

const char* const kBlankHelp =
    "Blank-checks the chip: ROM, EEPROM, ID and fuses. Exit status 0 for an erased chip,\n"
    "7 when the report says anything is \"Not Erased\".\n";

const char* const kEraseHelp =
    "Erases a flash chip (the blank command's erase choice, confirmed); the program then\n"
    "writes the chip's calibration word and bandgap bits back, and blank-checks the chip:\n"
    "a chip that is not blank after the erase gets the blank report and exit status 7.\n"
    "Chips that are not flash chips cannot be erased.\n";

const char* const kProgramHelp =
    "Programs the chip with the HEX files (the first opened, the others merged, as the hex\n"
    "command does): the program's own run, with its blank check, the erase of a flash chip\n"
    "that is not blank, the calibration kept as the options say, and everything read back.\n"
    "Exit status 0 only for a run that ends \"Programming complete.\"; the image's checksum and\n"
    "SHA-256 are printed with the result.\n"
    "\n"
    "  --eeprom-override    read EEPROM data one byte per word (the EEPROM Override option)\n"
    "  --allow-outside      go on when a file holds data outside the chip's memory\n"
    "  --force-core         load a file for another core type, its words cut\n"
    "  --allow-overlap      merge files that give the same address different data (the\n"
    "                       earlier file's data is kept; without it the command names every\n"
    "                       such range and fails with status 4 before it programs)\n"
    "  --allow-incomplete   program a HEX file that is not whole (cut short, empty, no end\n"
    "                       record); without it such a file fails with status 4 before the\n"
    "                       board is touched\n"
    "  --reload             load the files again before each chip (the auto-update switch)\n"
    "  --calibration P      the chip's own calibration against the file's: keep (the chip's\n"
    "                       values go into the image; the default), file (the file's values\n"
    "                       are programmed) or ask (the program's questions); keep and file\n"
    "                       also answer the question about the OSCAL instruction's form\n"
    "  --ignore-blank       erase and program a chip that is not blank without asking\n"
    "  --default-fuses-ok   program erased (default) fuse words without asking\n"
    "  --record FILE        append to FILE a JSON line for each chip before its programming\n"
    "                       starts (\"record\": \"begin\": board, port, chip, files and their\n"
    "                       SHA-256, serial number) and one with its result (\"record\":\n"
    "                       \"result\": figures, fuses, calibration, the outcome and the\n"
    "                       status the run ends with), the two with the same \"chip_run\".\n"
    "                       The file is opened before the port (status 2 when it cannot be);\n"
    "                       a line that cannot be written fails the run with status 10\n"
    "  --serial START[:STEP]  a serial number into each chip: START for the first chip,\n"
    "                       then STEP more for each chip that verified (decimal or 0x hex)\n"
    "  --serial-at PLACE    where the number goes: id (the ID digits), eeprom:ADDR[:BYTES][:be|le]\n"
    "                       (EEPROM bytes, 2 and big-endian by default) or rom:ADDR[:BYTES][:be|le]\n"
    "                       (RETLW instructions, one byte each, from the program address ADDR)\n"
    "  --serial-file F      keep the next number in F (a new file starts at START); a number is\n"
    "                       used up only by a chip that verified; several runs can share F\n"
    "  --serial-overwrite   let the number replace the image's own data at PLACE (without it\n"
    "                       such a place is refused, naming the words)\n"
    "  --dry-run            do everything before the first byte to the board (the chip file,\n"
    "                       the files, the overlap and outside checks, the questions of the\n"
    "                       run's start, a serial number taken and given back, the fuses\n"
    "                       built) and print on standard output what would be programmed,\n"
    "                       with its checksum; no port is opened, no record written\n"
    "  --watch              (program) program and verify the chip, then stay, and do it again\n"
    "                       whenever one of the files is replaced, until Ctrl-C, a line per\n"
    "                       run (in quiet mode too); every run ignores the blank check; a\n"
    "                       file that does not load is reported and the last good image kept\n"
    "\n"
    "With several ports (--port 1,2,3 or --port A --port B; each board once) each\n"
    "board is run at the same time by its own korvanta-cli, its lines prefixed with its port,\n"
    "with --json each port's events (its own start and result) with a \"port\" field, then one\n"
    "summary event with every port's status; the exit status is 0 only when every port\n"
    "succeeded, else that of the first port that did not. The runs ask no questions.\n";

const char* const kAutoHelp =
    "Automatic programming: the board reports each chip put into its socket, the chip is\n"
    "programmed as the program command does, and the next one is awaited once it has been\n"
    "taken out; until --count chips are done, Ctrl-C, or a chip fails (--keep-going: on).\n"
    "After the board fails (no answer, a wrong answer) it is reset and the chip tried again; a\n"
    "second failure in a row ends the run with exit status 6. A line per chip, and a summary\n"
    "at the end (in quiet mode too). The exit status is 0 when every chip was programmed,\n"
    "else that of the first chip that failed (7 for a chip that does not hold what it\n"
    "should, 1 for one refused...). Takes the program command's options and:\n"
    "\n"
    "  --count N            stop after N chips\n"
    "  --keep-going         go on after a chip that failed\n";

const char* const kIdHelp =
    "Reads the chip's device ID and revision (the program's chip ID query). Without --chip\n"
    "it reads the ID as each core family's chips give it and names the chips of the chip\n"
    "file that have it (\"chip ID 0560, revision 1: 16F84A\"); with --chip auto the one\n"
    "chip found is the chip, as on every board command.\n";

const char* const kCalibrationHelp =
    "Reads the chip's own calibration: its OSCAL value and, on bandgap chips, the bandgap\n"
    "bits (the OSCAL dialog's Read).\n";

const char* const kDebugVectorHelp =
    "Reads the debug vector of an 18F chip, or writes it.\n"
    "\n"
    "  --write ADDR         write a GOTO to the byte address ADDR (1-4 hexadecimal digits); the\n"
    "                       DEBUG fuse must be on, the location blank and the chip unprotected\n";

// Puts the current folder before a relative path. An empty path means the option was not given and
// stays empty. Nothing is tidied: in /home/u, "../a.hex" becomes "/home/u/../a.hex".
bool MakeAbsolute(std::string& path) {
  if (path.empty() || path[0] == '/') return true;
  char buffer[4096];
  // Fails when the folder has been removed or its path does not fit the buffer; the path is then
  // left as it was.
  if (::getcwd(buffer, sizeof buffer) == nullptr) return false;
  std::string dir = buffer;
  // In the root folder getcwd gives "/", which already ends in a slash: "a.hex" becomes "/a.hex",
  // not "//a.hex".
  if (dir.back() != '/') dir += '/';
  path = dir + path;
  return true;
}

}  // namespace

const std::vector<CliCommand>& CliCommands() {
  static const std::vector<CliCommand> commands = {
      {"chips", "check the chip file and list its chips, or show one chip",
       "korvanta-cli chips [--file F] [--model N] [--show NAME]", kChipsHelp, false, false, 0, 0, false, false, false,
       true},
      {"hex", "open and merge HEX files for a chip, write the image, show it",
       "korvanta-cli hex --chip NAME [--eeprom-override] [--allow-outside] [--fuse NAME=VALUE]... IN.hex...\n"
       "       [-o OUT.hex] [--dump]",
       kHexHelp,
       true, false, 1, -1, true, true, true, false, true},
      {"read", "read the chip (into a HEX file with -o)",
       "korvanta-cli read --chip NAME|auto [--port P] [--model N] [--icsp] [--check] [-o OUT.hex] [--dump]", kReadHelp, true, true,
       0, 0, true, true, false, false},
      {"verify", "verify the chip against HEX files",
       "korvanta-cli verify --chip NAME|auto [--port P] [--model N] [--icsp] [--all] [--fuse NAME=VALUE]... IN.hex...",
       kVerifyHelp,
       true, true, 1, -1, false, false, true, false},
      {"fuses", "show the fuse words option by option, of HEX files or of the chip",
       "korvanta-cli fuses --chip NAME [--fuse NAME=VALUE]... [IN.hex... | --port P [--model N] [--icsp]]",
       kFusesHelp, true, true, 0, -1, false, false, true, false},
      {"blank", "blank-check the chip", "korvanta-cli blank --chip NAME|auto [--port P] [--model N] [--icsp]", kBlankHelp,
       true, true, 0, 0, false, false, false, false},
      {"erase", "erase a flash chip", "korvanta-cli erase --chip NAME|auto [--port P] [--model N] [--icsp]", kEraseHelp,
       true, true, 0, 0, false, false, false, false},
      {"program", "program the chip with HEX files",
       "korvanta-cli program --chip NAME|auto [--port P] [--model N] [--icsp] [--calibration keep|file|ask]\n"
       "       [--ignore-blank] [--default-fuses-ok] [--reload] [--record FILE] [--fuse NAME=VALUE]... IN.hex...",
       kProgramHelp, true, true, 1, -1, false, false, true, false, true, true},
      {"auto", "program one chip after another as they are put into the socket",
       "korvanta-cli auto --chip NAME|auto [--port P] [--count N] [--keep-going] [program's options] IN.hex...",
       kAutoHelp, true, true, 1, -1, false, false, true, false, true, true, true},
      {"id", "read the chip's device ID and revision, and name the chip",
       "korvanta-cli id [--chip NAME|auto] [--port P] [--model N] [--icsp]", kIdHelp, false, true, 0, 0, false, false,
       false, false},
      {"calibration", "read the chip's OSCAL value and bandgap bits",
       "korvanta-cli calibration --chip NAME|auto [--port P] [--model N] [--icsp]", kCalibrationHelp, true, true, 0, 0,
       false, false, false, false},
      {"debug-vector", "read or write the debug vector of an 18F chip",
       "korvanta-cli debug-vector --chip NAME|auto [--port P] [--model N] [--icsp] [--write ADDR]", kDebugVectorHelp, true,
       true, 0, 0, false, false, false, false, false, false, false, true},
  };
  return commands;
}

bool TakesFuseSettings(const CliCommand& c) {
  const std::string name = c.name;
  return name == "hex" || name == "verify" || name == "program" || name == "auto" || name == "fuses";
}

// Matches the whole name, case included, and gives null for anything else. "help" and "sim" are
// not in the table, so callers have to test for them separately.
const CliCommand* FindCliCommand(const std::string& name) {
  for (const CliCommand& c : CliCommands())
    if (name == c.name) return &c;
  return nullptr;
}


// Tests the form alone, digits and nothing else; whether such a port exists is not asked.
// SplitPortList uses it to tell a further port from the rest of a simulated board's options.
bool IsPortNumber(const std::string& port) {
  // Without this an empty string would pass the loop below and count as a number.
  if (port.empty()) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  return true;
}

namespace {

// The switches of a command, on its CLI11 subcommand (the help texts are the program's own).
struct Switches {
  // Kept as typed, because CLI11 only stores them; ParseCliOptions converts them afterwards and
  // can then quote the user's text in its own error message.
  std::string model, calibration, count, serial, serialAt;
  std::vector<std::string> ports;
  // Two flags rather than one value, so that giving both can be noticed and refused.
  bool yes = false, no = false;
};

void AddSwitches(CLI::App& sub, const CliCommand& c, CliOptions& o, Switches& text) {
  sub.add_option("--file", o.chipFile);
  sub.add_option("--model", text.model);
  sub.add_flag("--quiet,-q", o.quiet);
  sub.add_flag("-v,--verbose", o.verbose);
  sub.add_flag("--json", o.json);
  sub.add_option("--log", o.log);
  sub.add_flag("--yes,-y", text.yes);
  sub.add_flag("--no,-n", text.no);
  sub.add_flag("--help,-h", o.help);
  if (c.needsChip || c.board) sub.add_option("--chip", o.chip);
  if (c.board) {
    sub.add_option("--port", text.ports)->allow_extra_args(false);
    sub.add_flag("--icsp", o.icsp);
    sub.add_flag("--force-chip", o.forceChip);
  }
  if (c.maxFiles != 0) {
    sub.add_flag("--allow-overlap", o.allowOverlap);
    sub.add_flag("--force-core", o.forceCore);
    sub.add_flag("--allow-incomplete", o.allowIncomplete);
  }
  if (c.output) sub.add_option("-o,--output", o.output);
  if (c.dump) sub.add_flag("--dump", o.dump);
  if (std::string(c.name) == "read") sub.add_flag("--check", o.check);
  if (std::string(c.name) == "verify") sub.add_flag("--all", o.all);
  if (TakesFuseSettings(c)) sub.add_option("--fuse", o.fuses)->allow_extra_args(false);
  if (c.eepromOverride) sub.add_flag("--eeprom-override", o.eepromOverride);
  if (c.show) sub.add_option("--show", o.show);
  if (c.allowOutside) sub.add_flag("--allow-outside", o.allowOutside);
  if (c.programs) {
    sub.add_flag("--reload", o.reload);
    sub.add_option("--calibration", text.calibration);
    sub.add_flag("--ignore-blank", o.ignoreBlank);
    sub.add_flag("--default-fuses-ok", o.defaultFusesOk);
    sub.add_option("--record", o.record);
    sub.add_option("--serial", text.serial);
    sub.add_option("--serial-at", text.serialAt);
    sub.add_option("--serial-file", o.serialFile);
    sub.add_flag("--serial-overwrite", o.serialOverwrite);
    if (std::string(c.name) == "program") sub.add_flag("--watch", o.watch);
  }
  if (c.programs || std::string(c.name) == "verify") sub.add_flag("--dry-run", o.dryRun);
  if (c.series) {
    sub.add_option("--count", text.count);
    sub.add_flag("--keep-going", o.keepGoing);
  }
  if (c.vector) sub.add_option("--write", o.writeVector);
  sub.add_option("files", o.files);
  sub.allow_extras();
  sub.set_help_flag();
  sub.positionals_at_end(false);
}

}  // namespace

std::vector<CliSwitch> CliSwitchesOf(const CliCommand& c) {
  CLI::App app;
  app.set_help_flag();
  CliOptions scratch;
  Switches text;
  AddSwitches(app, c, scratch, text);
  std::vector<CliSwitch> switches;
  for (const CLI::Option* opt : app.get_options()) {
    const bool value = opt->get_expected_max() != 0;
    for (const std::string& l : opt->get_lnames()) switches.push_back({"--" + l, value});
    for (const std::string& s : opt->get_snames()) switches.push_back({"-" + s, value});
  }
  return switches;
}

namespace {

// The first of the arguments left over that is a switch, as the user wrote it.
std::string FirstSwitch(const std::vector<std::string>& rest) {
  // Cuts the value off: "--foo=3" gives "--foo". Without a "=", find returns npos and the whole
  // argument is kept. An empty result means that no switch was left over.
  for (const std::string& arg : rest)
    if (!arg.empty() && arg[0] == '-') return arg.substr(0, arg.find('='));
  return "";
}

}  // namespace

std::vector<std::string> SplitPortList(const std::string& value) {
  std::vector<std::string> ports;
  size_t from = 0;
  for (;;) {
    const size_t comma = value.find(',', from);
    const std::string part = value.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    const bool startsPort = ports.empty() || IsPortNumber(part) || (!part.empty() && part[0] == '/') ||
                            part == "sim" || part.rfind("sim:", 0) == 0 || IsNetworkPortName(part);
    if (startsPort)
      ports.push_back(part);
    else
      ports.back() += "," + part;
    if (comma == std::string::npos) return ports;
    from = comma + 1;
  }
}

std::string PortGivenTwice(const std::vector<std::string>& ports) {
  // The device each port opens (a number by the program's own naming), by its real path.
  // Simulated boards are each a board of their own: only the same text twice is the same one.
  auto isSim = [](const std::string& p) { return p == "sim" || p.rfind("sim:", 0) == 0; };
  auto device = [&](const std::string& port) {
    std::string path = IsPortNumber(port) ? ResolvePortName(std::atoi(port.c_str())) : port;
    if (path.empty() || isSim(path)) return isSim(port) ? port : "COM" + port;
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) != nullptr ? std::string(real) : path;
  };
  std::map<std::string, std::string> seen;
  for (const std::string& port : ports) {
    const auto [it, added] = seen.emplace(device(port), port);
    if (!added) return it->second == port ? port + " is given twice" : it->second + " and " + port + " open the same device";
  }
  return "";
}

bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& o, std::string& error) {
  o.args = args;
  // "--record=" with nothing after the "=": the parser would take the next argument as the value
  // (a HEX file named next would become the record file and get a line appended).
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg.size() > 3 && arg.compare(0, 2, "--") == 0 && arg.back() == '=' && arg.find('=') == arg.size() - 1) {
      error = arg.substr(0, arg.size() - 1) + " needs a value";
      return false;
    }
  }
  // Everything after "--" is a file, whatever it looks like.
  std::vector<std::string> argv = args, afterSwitches;
  if (const auto end = std::find(argv.begin(), argv.end(), "--"); end != argv.end()) {
    afterSwitches.assign(end + 1, argv.end());
    argv.erase(end, argv.end());
  }
  // "help" and "help sim" as a command.
  // Switches may come before the command too: the command goes first.
  for (size_t i = 1; i < argv.size() && !argv.empty() && argv[0][0] == '-'; ++i) {
    if (argv[i] == "--") break;
    if (FindCliCommand(argv[i]) || argv[i] == "help") {
      const std::string command = argv[i];
      argv.erase(argv.begin() + static_cast<long>(i));
      argv.insert(argv.begin(), command);
      break;
    }
  }
  if (!argv.empty() && FindCliCommand(argv[0])) o.command = argv[0];
  if (!argv.empty() && argv[0] == "help") {
    o.help = true;
    if (argv.size() > 1) o.command = argv[1];
    return true;
  }
  CLI::App app("korvanta-cli");
  app.set_help_flag();
  app.add_flag("--help,-h", o.help);
  app.add_flag("--version", o.version);
  app.allow_extras();
  Switches text;
  std::map<std::string, CLI::App*> subs;
  // Only the command given first gets its switches (the others' would only cost time); a
  // switch it does not take is looked for among all of them below.
  const std::string given = o.command;
  for (const CliCommand& c : CliCommands()) {
    CLI::App* sub = app.add_subcommand(c.name);
    if (given.empty() || given == c.name) AddSwitches(*sub, c, o, text);
    subs[c.name] = sub;
  }
  std::vector<std::string> reversed(argv.rbegin(), argv.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ArgumentMismatch& e) {
    // "--chip: At Most 1 required but received 2", "--chip: 1 required TEXT missing".
    const std::string what = e.what();
    const std::string sw = what.substr(0, what.find(':'));
    error = sw + (what.find("At Most") != std::string::npos ? " is given twice" : " needs a value");
    return false;
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return false;
  }
  o.command.clear();
  for (const auto& [name, sub] : subs)
    if (sub->parsed()) o.command = name;
  o.files.insert(o.files.end(), afterSwitches.begin(), afterSwitches.end());
  if (o.command.empty()) {
    if (o.help || o.version) return true;
    const std::vector<std::string> rest = app.remaining();
    if (!rest.empty() && rest[0][0] != '-') {
      error = "unknown command " + rest[0];
    } else if (!rest.empty()) {
      error = "unknown switch " + FirstSwitch(rest);
    } else {
      error = "no command given";
    }
    return false;
  }
  CLI::App& sub = *subs[o.command];
  const CliCommand& c = *FindCliCommand(o.command);
  if (const std::string sw = FirstSwitch(sub.remaining()); !sw.empty()) {
    // A switch of another command (or of the program) is named as such.
    bool known = app.get_option_no_throw(sw) != nullptr;
    CliOptions scratch;
    Switches scratchText;
    for (const CliCommand& other : CliCommands()) {
      CLI::App all;
      all.set_help_flag();
      AddSwitches(all, other, scratch, scratchText);
      known = known || all.get_option_no_throw(sw) != nullptr;
    }
    error = known ? o.command + " does not take " + sw : "unknown switch " + sw;
    return false;
  }
  if (o.help || o.version) return true;
  // A switch that takes no value, given twice (CLI11 itself refuses a value given twice).
  for (CLI::Option* opt : sub.get_options()) {
    if (opt->get_expected_max() != 0 || opt->count() < 2 || opt->get_name() == "--verbose") continue;
    error = opt->get_name() + " is given twice";
    return false;
  }
  if (o.verbose > 2) {
    error = "-v is given more than twice (-v: status texts and messages, -vv: the bytes too)";
    return false;
  }
  if (o.verbose > 0 && o.quiet) {
    error = "--quiet and --verbose cannot both be given";
    return false;
  }
  if (text.yes && text.no) {
    error = "--yes and --no cannot both be given";
    return false;
  }
  o.answer = text.yes ? CliAnswer::Yes : text.no ? CliAnswer::No : CliAnswer::Ask;
  for (const char* name : {"--chip", "--file", "--port", "-o", "--show", "--log", "--record", "--write", "--serial",
                           "--serial-at", "--serial-file", "--fuse"}) {
    const CLI::Option* opt = sub.get_option_no_throw(name);
    if (opt == nullptr) continue;
    const std::vector<std::string> values = opt->count() > 0 ? opt->as<std::vector<std::string>>() : std::vector<std::string>{};
    if (opt->count() > 0 && (values.empty() || values.back().empty())) {
      error = std::string(name) + " needs a value";
      return false;
    }
  }
  if (!text.model.empty()) {
    o.model = FindBoardModel(text.model);
    if (o.model < 0) {
      error = "--model " + text.model + ": give 0 to 5 or a model's name (RT-1, RT-21, RT-22, RT-3, RT-4, RT-5)";
      return false;
    }
  }
  if (!text.calibration.empty()) {
    const std::string p = text.calibration;
    o.calInsertStyle = p == "ask" ? 0 : p == "keep" ? 1 : p == "file" ? 2 : -1;
    if (o.calInsertStyle < 0) {
      error = "--calibration " + p + ": give keep, file or ask";
      return false;
    }
  }
  if (!text.count.empty()) {
    char* end = nullptr;
    const long n = std::strtol(text.count.c_str(), &end, 10);
    if (*end != '\0' || n < 1 || n > 1000000) {
      error = "--count " + text.count + ": give a number of chips, 1 or more";
      return false;
    }
    o.count = static_cast<int>(n);
  }
  if (!o.writeVector.empty()) {
    bool hex = o.writeVector.size() <= 4;
    for (char ch : o.writeVector) hex = hex && std::isxdigit(static_cast<unsigned char>(ch));
    if (!hex) {
      error = "--write " + o.writeVector + ": give the byte address in 1 to 4 hexadecimal digits";
      return false;
    }
  }
  for (const std::string& value : text.ports)
    for (const std::string& port : SplitPortList(value)) o.ports.push_back(port);
  for (const std::string& port : o.ports) {
    if (IsPortNumber(port) && (port.size() > 1 || port == "0")) {
      error = "--port " + port + ": give a port number 1 to 9, a device, a network address or sim";
      return false;
    }
  }
  if (const std::string twice = PortGivenTwice(o.ports); !twice.empty()) {
    error = "--port " + twice + " (each board is run once)";
    return false;
  }
  if (!o.ports.empty()) o.port = o.ports.front();
  if (o.ports.size() > 1 && !o.output.empty()) {
    error = o.command + " -o writes one file: give one port";
    return false;
  }
  if (!text.serial.empty() && !ParseSerialSeries(text.serial, o.series, error)) return false;
  o.seriesGiven = !text.serial.empty();
  o.serial = o.seriesGiven || !o.serialFile.empty();
  if (!text.serialAt.empty() && !ParseSerialPlace(text.serialAt, o.serialAt, error)) return false;
  if (o.serial && text.serialAt.empty()) {
    error = "--serial needs --serial-at PLACE (id, eeprom:ADDR or rom:ADDR)";
    return false;
  }
  if (!o.serial && (!text.serialAt.empty() || o.serialOverwrite)) {
    error = std::string(o.serialOverwrite ? "--serial-overwrite" : "--serial-at") + " goes with --serial START";
    return false;
  }
  for (const std::string& setting : o.fuses) {
    if (setting != "list" && setting.find('=') == std::string::npos) {
      error = "--fuse " + setting + ": give NAME=VALUE (--fuse list shows them for the chip)";
      return false;
    }
  }
  const bool listFuses = std::find(o.fuses.begin(), o.fuses.end(), "list") != o.fuses.end();
  if (o.command == "fuses" && !o.ports.empty() && !o.files.empty()) {
    error = "fuses shows the HEX files or, with --port, the chip: give one of them";
    return false;
  }
  if (o.command == "fuses" && o.ports.empty() && UpperCase(o.chip) == "AUTO") {
    error = "fuses --chip auto finds the chip on the board: give --port";
    return false;
  }
  if (o.command == "fuses" && !o.ports.empty() && !o.fuses.empty() && !listFuses) {
    error = "fuses --port shows the chip's fuses as they are: --fuse goes with HEX files";
    return false;
  }
  if (c.needsChip && o.chip.empty()) {
    error = o.command + " needs --chip NAME" + (c.board ? std::string(" (or --chip auto)") : std::string());
    return false;
  }
  if (!c.board && UpperCase(o.chip) == "AUTO") {
    error = "--chip auto finds the chip in the board's socket: " + o.command + " needs --chip NAME";
    return false;
  }
  const int count = static_cast<int>(o.files.size());
  if (count < c.minFiles && !listFuses) {
    error = o.command + " needs a HEX file";
    return false;
  }
  if (c.maxFiles >= 0 && count > c.maxFiles) {
    error = o.command + " takes no file (" + o.files[static_cast<size_t>(c.maxFiles)] + ")";
    return false;
  }
  if (o.dryRun && (UpperCase(o.chip) == "AUTO" || o.watch)) {
    error = std::string("--dry-run sends nothing to the board: ") +
            (o.watch ? "--watch programs again and again" : "--chip auto reads the chip") + "; give --chip NAME";
    if (o.watch) error = "--dry-run and --watch cannot both be given";
    return false;
  }
  // "-": standard input for a HEX file, standard output for -o.
  const long fromInput = std::count(o.files.begin(), o.files.end(), "-");
  if (fromInput > 1) {
    error = "- (standard input) is given twice";
    return false;
  }
  if (fromInput > 0 && (o.watch || o.reload)) {
    error = std::string(o.watch ? "--watch" : "--reload") + " reads the files again: standard input (-) cannot be";
    return false;
  }
  if (fromInput > 0 && o.ports.size() > 1) {
    error = "- (standard input) goes to one board: give one port";
    return false;
  }
  // Only the HEX files and -o take "-": a log, a record, a serial file or a chip file named so
  // would be a file called "-" in the current folder.
  for (const auto& [name, value] : {std::pair<const char*, const std::string*>{"--log", &o.log},
                                    {"--record", &o.record},
                                    {"--serial-file", &o.serialFile},
                                    {"--file", &o.chipFile}})
    if (*value == "-") {
      error = std::string(name) + " - : only the HEX files (-) and -o (-o -) take standard input or output; give a file name";
      return false;
    }
  if (o.output == "-" && (o.dump || o.json)) {
    error = std::string("-o - and ") + (o.dump ? "--dump" : "--json") + " both write to standard output";
    return false;
  }
  bool ok = MakeAbsolute(o.chipFile) && (o.output == "-" || MakeAbsolute(o.output)) && MakeAbsolute(o.log) &&
            MakeAbsolute(o.record) && MakeAbsolute(o.serialFile);
  for (auto& f : o.files) ok = ok && (f == "-" || MakeAbsolute(f));
  if (!ok) {
    error = "the current folder cannot be found";
    return false;
  }
  return true;
}
