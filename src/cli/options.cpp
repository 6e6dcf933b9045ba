#include "cli/options.h"

#include <unistd.h>

#include <set>

#include "shell/boardmodels.h"
#include "shell/strutil.h"

namespace {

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
    "  -o OUT.hex         write the image to OUT.hex (an existing file is replaced)\n"
    "  --dump             print the code view's lines on standard output\n";

const char* const kReadHelp =
    "Reads the chip in the board's socket: ROM, EEPROM, ID and fuses.\n"
    "\n"
    "  -o OUT.hex         save what was read (an existing file is replaced)\n"
    "  --dump             print the code view's lines on standard output\n";

const char* const kVerifyHelp =
    "Loads the HEX files (the first opened, the others merged, as the hex command does)\n"
    "and verifies the chip against them. The first difference is reported and ends the\n"
    "verify with exit status 7.\n"
    "\n"
    "  --eeprom-override  read EEPROM data one byte per word (the EEPROM Override option)\n";

const char* const kBlankHelp =
    "Blank-checks the chip: ROM, EEPROM, ID and fuses. Exit status 0 for an erased chip,\n"
    "7 when the report says anything is \"Not Erased\".\n";

const char* const kEraseHelp =
    "Erases a flash chip (the blank command's erase choice, confirmed); the program then\n"
    "writes the chip's calibration word and bandgap bits back. Chips that are not flash\n"
    "chips cannot be erased.\n";

bool MakeAbsolute(std::string& path) {
  if (path.empty() || path[0] == '/') return true;
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return false;
  std::string dir = buffer;
  if (dir.back() != '/') dir += '/';
  path = dir + path;
  return true;
}

// Switches that take a value, and those that do not.
const std::set<std::string> kValued = {"--chip", "--file", "--model", "--port", "-o", "--output", "--show", "--log"};
const std::set<std::string> kFlags = {"--icsp", "--eeprom-override", "--dump", "--quiet", "-q",  "--yes",
                                      "-y",     "--no",              "-n",     "--help",  "-h", "--version",
                                      "--allow-outside"};

}  // namespace

const std::vector<CliCommand>& CliCommands() {
  static const std::vector<CliCommand> commands = {
      {"chips", "check the chip file and list its chips, or show one chip",
       "korvanta-cli chips [--file F] [--model N] [--show NAME]", kChipsHelp, false, false, 0, 0, false, false, false,
       true},
      {"hex", "open and merge HEX files for a chip, write the image, show it",
       "korvanta-cli hex --chip NAME [--eeprom-override] [--allow-outside] IN.hex... [-o OUT.hex] [--dump]", kHexHelp,
       true, false, 1, -1, true, true, true, false, true},
      {"read", "read the chip (into a HEX file with -o)",
       "korvanta-cli read --chip NAME [--port P] [--model N] [--icsp] [-o OUT.hex] [--dump]", kReadHelp, true, true,
       0, 0, true, true, false, false},
      {"verify", "verify the chip against HEX files",
       "korvanta-cli verify --chip NAME [--port P] [--model N] [--icsp] [--eeprom-override] IN.hex...", kVerifyHelp,
       true, true, 1, -1, false, false, true, false},
      {"blank", "blank-check the chip", "korvanta-cli blank --chip NAME [--port P] [--model N] [--icsp]", kBlankHelp,
       true, true, 0, 0, false, false, false, false},
      {"erase", "erase a flash chip", "korvanta-cli erase --chip NAME [--port P] [--model N] [--icsp]", kEraseHelp,
       true, true, 0, 0, false, false, false, false},
  };
  return commands;
}

const CliCommand* FindCliCommand(const std::string& name) {
  for (const CliCommand& c : CliCommands())
    if (name == c.name) return &c;
  return nullptr;
}

int ParseModel(const std::string& text) { return FindBoardModel(text); }

bool IsPortNumber(const std::string& port) {
  if (port.empty()) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  return true;
}

bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& o, std::string& error) {
  std::set<std::string> given;
  bool endOfSwitches = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (endOfSwitches || arg.empty() || arg[0] != '-' || arg == "-") {
      if (o.command.empty()) {
        if (arg == "help") {
          o.help = true;
          continue;
        }
        o.command = arg;
        if (!FindCliCommand(o.command) && !(o.help && o.command == "sim")) {
          error = "unknown command " + arg;
          return false;
        }
      } else {
        o.files.push_back(arg);
      }
      continue;
    }
    if (arg == "--") {
      endOfSwitches = true;
      continue;
    }
    std::string value;
    bool hasValue = false;
    if (size_t eq = arg.find('='); StartsWith(arg, "--") && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    if (kValued.count(arg)) {
      if (!hasValue) {
        if (i + 1 >= args.size()) {
          error = arg + " needs a value";
          return false;
        }
        value = args[++i];
      }
    } else if (kFlags.count(arg)) {
      if (hasValue) {
        error = arg + " takes no value";
        return false;
      }
    } else {
      error = "unknown switch " + arg;
      return false;
    }
    if (arg == "--output") arg = "-o";
    if (arg == "-q") arg = "--quiet";
    if (arg == "-y") arg = "--yes";
    if (arg == "-n") arg = "--no";
    if (arg == "-h") arg = "--help";
    if (given.count(arg) && kValued.count(arg)) {
      error = arg + " is given twice";
      return false;
    }
    given.insert(arg);

    if (arg == "--chip") o.chip = value;
    else if (arg == "--file") o.chipFile = value;
    else if (arg == "--port") o.port = value;
    else if (arg == "-o") o.output = value;
    else if (arg == "--show") o.show = value;
    else if (arg == "--log") o.log = value;
    else if (arg == "--icsp") o.icsp = true;
    else if (arg == "--eeprom-override") o.eepromOverride = true;
    else if (arg == "--allow-outside") o.allowOutside = true;
    else if (arg == "--dump") o.dump = true;
    else if (arg == "--quiet") o.quiet = true;
    else if (arg == "--yes") o.answer = CliAnswer::Yes;
    else if (arg == "--no") o.answer = CliAnswer::No;
    else if (arg == "--help") o.help = true;
    else if (arg == "--version") o.version = true;
    else if (arg == "--model") {
      o.model = ParseModel(value);
      if (o.model < 0) {
        error = "--model " + value + ": give 0 to 5 or a model's name (RT-1, RT-21, RT-22, RT-3, RT-4, RT-5)";
        return false;
      }
    }
    if ((arg == "--chip" || arg == "--file" || arg == "--port" || arg == "-o" || arg == "--show" || arg == "--log") &&
        value.empty()) {
      error = arg + " needs a value";
      return false;
    }
  }
  if (o.help || o.version) return true;

  if (o.command.empty()) {
    error = "no command given";
    return false;
  }
  const CliCommand& c = *FindCliCommand(o.command);
  if (given.count("--yes") && given.count("--no")) {
    error = "--yes and --no cannot both be given";
    return false;
  }
  auto refuse = [&](const char* sw, bool allowed) {
    if (given.count(sw) && !allowed) {
      error = o.command + " does not take " + sw;
      return true;
    }
    return false;
  };
  if (refuse("--chip", c.needsChip) || refuse("--port", c.board) || refuse("--icsp", c.board) ||
      refuse("-o", c.output) || refuse("--dump", c.dump) || refuse("--eeprom-override", c.eepromOverride) ||
      refuse("--show", c.show) || refuse("--allow-outside", c.allowOutside))
    return false;
  if (c.needsChip && o.chip.empty()) {
    error = o.command + " needs --chip NAME";
    return false;
  }
  const int count = static_cast<int>(o.files.size());
  if (count < c.minFiles) {
    error = o.command + " needs a HEX file";
    return false;
  }
  if (c.maxFiles >= 0 && count > c.maxFiles) {
    error = o.command + " takes no file (" + o.files[static_cast<size_t>(c.maxFiles)] + ")";
    return false;
  }
  bool ok = MakeAbsolute(o.chipFile) && MakeAbsolute(o.output) && MakeAbsolute(o.log);
  for (auto& f : o.files) ok = ok && MakeAbsolute(f);
  if (!ok) {
    error = "the current folder cannot be found";
    return false;
  }
  return true;
}
