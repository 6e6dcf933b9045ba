// korvanta-cli: the program from the command line, for scripts, makefiles and production
// benches. A thin host over the program's own handlers and state machine.
#include <malloc.h>
#include <algorithm>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/boardmodels.h"
#include "base/trace.h"
#include "cli/cliprompts.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exitcodes.h"
#include "cli/fuses.h"
#include "cli/options.h"
#include "cli/stdstreams.h"
#include "simboard.h"
#include "simoptions.h"

namespace {

const char* const kCommonOptions =
    "Options of every command:\n"
    "  --file F       the chip file (default: the program's own chipinfo.cid)\n"
    "  --model N      the board model, 0-5 or its name: 0 RT-1, 1 RT-21 (the default),\n"
    "                 2 RT-22, 3 RT-3, 4 RT-4, 5 RT-5\n"
    "  --quiet, -q    no progress, and of the messages only the errors\n"
    "  --verbose, -v  print the status texts as they happen, among the messages, each a\n"
    "                 line with its time as the trace log writes it (progress then shows\n"
    "                 as plain lines); -vv (or -v -v) the bytes on the serial line too\n"
    "  --log FILE     append the trace log to FILE: every message, status text and byte\n"
    "                 on the serial line\n"
    "  --json         every event of the run as a JSON object a line on standard output\n"
    "                 (start, stage, progress, message, chip, summary, result); the\n"
    "                 command's own lines go to standard error then\n"
    "  --yes, --no    (-y, -n) answer the program's routine questions so (default: ask on the\n"
    "                 terminal; without one a question fails the command, status 9);\n"
    "                 the wrong-chip questions take only their own options (korvanta-cli\n"
    "                 --help lists every question)\n"
    "  --help, -h     this help\n"
    "  --             what follows is a file, even when it starts with -\n"
    "  -              a HEX file read from standard input (once: not with --watch or\n"
    "                 --reload); -o - writes the image to standard output, which then holds\n"
    "                 nothing else (not with --dump or --json)\n"
    "  -n is --no: it answers the questions. avrdude's -n (write nothing) is --dry-run here.\n";

const char* const kBoardOptions =
    "Board options:\n"
    "  --chip NAME    the chip as the chip selector names it (16F84A; PIC16F84A is taken too)\n"
    "  --chip auto    the chip in the socket, found by its chip ID: the ID is read with each\n"
    "                 core family's handshake (14-bit, 16-bit, 12-bit: those the chip file\n"
    "                 has chips with an ID of) and the one chip of the chip file with that ID\n"
    "                 (the revision bits aside) is selected; none or several: status 1, the\n"
    "                 ID and the candidates named. Chips without an ID (CHIPID FFFF) cannot\n"
    "                 be found so. auto: the chip in the socket at the start names the\n"
    "                 series' chip\n"
    "  --port P       the serial port (default 1):\n"
    "                   N              COM N, 1-9: the device named by $KORVANTA_COMN, else\n"
    "                                  by the line COMN=DEVICE of the program's ports.dat,\n"
    "                                  else /dev/ttyUSB(N-1)\n"
    "                   DEVICE         a serial device (/dev/ttyS0, a korvanta-board link)\n"
    "                   rfc2217://HOST:PORT\n"
    "                                  a serial port on the network, telnet with\n"
    "                                  RFC 2217 (ser2net): 19200 8N1 and DTR, the reset,\n"
    "                                  are set over the network\n"
    "                   tcp://HOST:PORT\n"
    "                                  a raw TCP port: no reset line, so the board must\n"
    "                                  greet when the server opens its port\n"
    "                   sim[:OPTIONS]  the simulated board (korvanta-cli help sim)\n"
    "  --icsp         program over ICSP (ICSP mode; chips that need it get it anyway)\n"
    "  --force-chip   go on with a chip whose ID is not the selected chip's (without it\n"
    "                 such a chip is refused with status 1, both chips named)\n";

const char* const kExamples =
    "Examples:\n"
    "  $ korvanta-cli id --port sim:chip=18F452\n"
    "  chip ID 0420, revision 1: 18F452\n"
    "  $ korvanta-cli blank -q --chip auto --port sim:chip=18F1320\n"
    "  korvanta-cli: the chip ID 07C0, revision 1 is that of the 16F628 or 18F1320: give --chip with one of them\n"
    "  $ korvanta-cli program --chip 16F84A --dry-run blink.hex\n"
    "  dry run: would program the 16F84A with blink.hex\n"
    "    ROM       32 of 1024 words\n"
    "    EEPROM    2 of 64 bytes\n"
    "    ID        0102\n"
    "    fuses     3FF1\n"
    "    checksum 9F72  sha256 2e92d026f2c3b3b51cf01606af37a74931356dd1fad5851b5f2201af7a782022\n"
    "  $ korvanta-cli fuses --chip 16F84A blink.hex\n"
    "  CONFIG 2007  3FF1\n"
    "    Oscillator              XT\n"
    "    WDT                     Disabled\n"
    "    PWRTE                   Enabled\n"
    "    Code Protect            Disabled\n"
    "  $ korvanta-cli program -q --chip 16F84A --port sim:chip=16F84A,state=chip.state --fuse Oscillator=HS blink.hex\n"
    "  $ korvanta-cli verify --all -q --chip 16F84A --port sim:chip=16F84A,state=chip.state blink2.hex\n"
    "  ROM error at 0x0004\n"
    "  \n"
    "  Good 0x3003\n"
    "  Bad 0x3001\n"
    "  korvanta-cli: the chip differs from /tmp/fw/blink2.hex in 3 places:\n"
    "  korvanta-cli:   ROM 0x0004: file 0x3003, chip 0x3001\n"
    "  korvanta-cli:   EEPROM 0x0001: file 0x03, chip 0x02\n"
    "  korvanta-cli:   CONFIG 2007: Oscillator file XT, chip HS; WDT file Enabled, chip Disabled\n"
    "  $ cat blink.hex | korvanta-cli hex --chip 16F84A - -o - > copy.hex\n"
    "  korvanta-cli: wrote standard output\n"
    "  korvanta-cli: the image of standard input: checksum 9F72  sha256\n"
    "  2e92d026f2c3b3b51cf01606af37a74931356dd1fad5851b5f2201af7a782022\n"
    "  $ korvanta-cli blank -v --chip 12F675 --port sim:chip=12F675\n"
    "  09:59:28.440 status \"Ready\"\n"
    "  09:59:28.440 port sim:chip=12F675 open\n"
    "  09:59:28.440 status \"Resetting Korvanta...\"\n"
    "  09:59:29.440 status \"RT-21 board connected\"\n"
    "  09:59:29.440 status \"Checking for 12F675...\"\n"
    "  09:59:29.441 status \"Erase Check...\"\n"
    "  ...\n"
    "\n"
    "Shell completion: the package installs it for bash and zsh (commands, each command's\n"
    "options, chip names from the chip file).\n";

const char* const kExitStatus =
    "Exit status:\n"
    "  0  the operation finished with its good result (verify: \"Data verified\";\n"
    "     blank: an erased chip; erase: \"Chip has been erased\"; read: the chip read and,\n"
    "     with -o, saved; program: \"Programming complete.\"; auto: every chip programmed)\n"
    "  1  the operation was refused or did not reach its result\n"
    "  2  usage error, or a chip the chip list does not offer\n"
    "  3  chip file error (missing, syntax error, no chip left)\n"
    "  4  HEX file error (missing, refused by the reader, not whole without\n"
    "     --allow-incomplete, holding data outside the chip's memory without\n"
    "     --allow-outside, or not written)\n"
    "  5  the port cannot be opened\n"
    "  6  the board does not answer or answers wrongly (reset failed, not responding,\n"
    "     received data error, another board model, a function the firmware lacks)\n"
    "  7  verify found a difference; the chip is not blank; the erase did not take or\n"
    "     could not write the calibration back; a word did not take or the check after\n"
    "     programming found a difference; the debug vector was not programmed; the two\n"
    "     reads of read --check differ\n"
    "  8  cancelled by SIGINT, SIGTERM or SIGHUP, or standard output that can no longer\n"
    "     be written (Cancel was pressed; the board is reset, the record written)\n"
    "  9  a question needed an answer, and there was no terminal and no --yes or --no\n"
    "  10  the record (--record) could not be written; the chip's own result is printed\n"
    "      first (a record that cannot be opened at all is status 2, before the port)\n";

std::string QuestionsHelp() {
  return "The program's questions, by the name --json gives them, and what answers each:\n" + CliQuestionsHelp();
}

void GeneralHelp() {
  std::printf(
      "Usage: korvanta-cli COMMAND [OPTION...] [FILE...]\n"
      "\n"
      "Korvanta from the command line: the program's own chip list, HEX reader and\n"
      "writer and board operations, with message boxes as lines on standard error and\n"
      "the result in the exit status.\n"
      "\n"
      "Commands:\n");
  for (const CliCommand& c : CliCommands()) std::printf("  %-12s  %s\n", c.name, c.summary);
  std::printf("\nkorvanta-cli COMMAND --help shows a command's options; korvanta-cli help sim the\n"
              "simulated board's.\n\n%s\n%s\n%s\n%s\n%s",
              kCommonOptions, kBoardOptions, QuestionsHelp().c_str(), kExamples, kExitStatus);
}

void CommandHelp(const CliCommand& c) {
  std::printf("Usage: %s\n\n%s%s\n", c.usage, c.description, TakesFuseSettings(c) ? kFuseSettingHelp : "");
  if (c.board) std::printf("%s\n", kBoardOptions);
  std::printf("%s", kCommonOptions);
  if (c.board)
    std::printf("\n%s\nProgress goes to standard error: a bar on a terminal, plain lines otherwise.\n"
                "SIGINT (Ctrl-C), SIGTERM and SIGHUP press Cancel, and so does standard output\n"
                "that can no longer be written (a reader gone); a second signal leaves at once.\n",
                QuestionsHelp().c_str());
  std::printf("\nExit status: korvanta-cli --help lists it.\n");
}

// Reached by "help sim". The word sim is no entry of the command table, so main has to test for it
// before it looks the command up.
void SimHelp() {
  std::printf("The simulated board: --port sim or --port sim:OPTIONS, for example\n"
              "  korvanta-cli read --chip 16F84A --port sim:chip=16F84A,state=chip.state -o chip.hex\n\n%s",
              SimOptionsHelp().c_str());
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // A run reads its files (the chip file, the HEX files) and builds their images in buffers of
  // a few hundred KB, some of them twice: freed ones are used again, not handed back to the
  // system and faulted in afresh (a "hex" run's time is mostly such page faults and its start).
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  CliOptions options;
  std::string error;
  if (!ParseCliOptions(args, options, error)) {
    std::fprintf(stderr, "korvanta-cli: %s\n%s\n", error.c_str(),
                 options.command.empty() || !FindCliCommand(options.command)
                     ? "korvanta-cli --help shows the usage."
                     : ("korvanta-cli " + options.command + " --help shows its usage.").c_str());
    return kExitUsage;
  }
  if (options.version) {
    std::printf("korvanta-cli %s(protocol %s)\n", kVersionText, kProtocolName);
    return kExitOk;
  }
  if (options.help) {
    if (options.command == "sim")
      SimHelp();
    else if (const CliCommand* c = FindCliCommand(options.command))
      CommandHelp(*c);
    else
      GeneralHelp();
    return kExitOk;
  }

  if (!options.log.empty()) {
    trace::SetFile(options.log);
    if (!trace::Enabled()) {
      std::fprintf(stderr, "korvanta-cli: --log %s: the file cannot be opened\n", options.log.c_str());
      return kExitUsage;
    }
  }
  // "-": standard input is kept in a file of a private folder, which takes its place.
  StandardStreams streams;
  for (std::string& file : options.files) {
    if (file != "-") continue;
    file = streams.TakeInput(error);
    if (file.empty()) {
      std::fprintf(stderr, "korvanta-cli: -: %s\n", error.c_str());
      return kExitHexFile;
    }
    options.stdinFile = file;
  }
  if (options.output == "-") {
    options.stdoutFile = streams.OutputPath(error);
    if (options.stdoutFile.empty()) {
      std::fprintf(stderr, "korvanta-cli: -o -: %s\n", error.c_str());
      return kExitHexFile;
    }
  }
  InstallInterruptHandlers();
  RegisterSimBoard();

  if (options.verbose > 0) {
    // The trace's lines as they are written (the bytes from the serial component's thread
    // too): each in one write, so that lines never mix. A box is shown by the console itself,
    // in its lines, where it comes.
    const bool bytes = options.verbose > 1;
    trace::SetListener([bytes](trace::Kind kind, const std::string& line) {
      if ((kind == trace::Kind::Bytes && !bytes) || kind == trace::Kind::Message) return;
      const std::string text = line + "\n";
      for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(2, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
    });
  }
  Console console(options.quiet, options.json, options.verbose > 0);
  const std::string& c = options.command;
  // Several ports: each port's run gives its own start and result, and this one the summary.
  bool several = options.ports.size() > 1 && std::find(options.fuses.begin(), options.fuses.end(), "list") == options.fuses.end();
  if (!several) {
    // The files as given ("-" for standard input).
    std::vector<std::string> givenFiles;
    for (const std::string& file : options.files) givenFiles.push_back(file == options.stdinFile ? "-" : file);
    console.events.Emit("start", {{"command", c},
                                  {"chip", options.chip},
                                  {"port", options.port},
                                  {"files", givenFiles},
                                  {"version", std::string(kVersionText) + "(" + kProtocolName + ")"}});
  }
  if (!console.events.Written()) {
    // Checked before anything is touched: the events would be lost.
    std::fprintf(stderr, "korvanta-cli: --json: standard output cannot be written (%s)\n",
                 std::strerror(console.events.WriteError()));
    return kExitUsage;
  }
  using Command = int (*)(const CliOptions&, Console&);
  static const std::map<std::string, Command> commands = {
      {"chips", RunChips},     {"hex", RunHex},          {"read", RunRead},
      {"verify", RunVerify},   {"blank", RunBlank},      {"erase", RunErase},
      {"program", RunProgram}, {"auto", RunAuto},        {"id", RunId},
      {"calibration", RunCalibration}, {"debug-vector", RunDebugVector}, {"fuses", RunFuses},
  };
  // --fuse list names the chip's lists and options, and does nothing else.
  const bool listFuses = std::find(options.fuses.begin(), options.fuses.end(), "list") != options.fuses.end();
  int code = listFuses ? RunFuseList(options, console)
             : several ? RunOnPorts(options, console)
                       : commands.at(c)(options, console);
  // --watch ends with an interrupt, with the status of its last run.
  if (InterruptPending() && code != kExitCancelled && !options.watch) {
    console.Error("interrupted");
    code = kExitCancelled;
  }
  if (several) return code;
  Json result = console.result;
  result["command"] = c;
  result["status"] = code;
  console.events.Emit("result", result);
  return code;
}
