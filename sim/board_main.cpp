// korvanta-board: the simulated programmer board on a pseudo-terminal.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ptyserver.h"
#include "simchip.h"

namespace {

// Both ends stay -1 until main creates the pipe. OnSignal writes to end 1, and end 0 goes to the
// server's Run so that a signal can wake it.
int wakePipe[2] = {-1, -1};
std::atomic<bool> stopRequested{false};

// Runs in signal context, so it keeps to an atomic store and write(), which is async-signal-safe;
// printing or saving here could deadlock. The flag is set before the byte is written, so whoever
// wakes on the pipe already finds it true.
void OnSignal(int) {
  stopRequested = true;
  if (wakePipe[1] >= 0) {
    char c = 1;
    ssize_t ignored = ::write(wakePipe[1], &c, 1);
    (void)ignored;
  }
}

void Usage(std::FILE* out) {
  std::fprintf(out,
               "Usage: korvanta-board [--help] LINK [OPTION...]\n"
               "\n"
               "Serves the simulated programmer board on a pseudo-terminal and makes LINK a\n"
               "symbolic link to it (an existing symbolic link is replaced). Open LINK as the\n"
               "serial port at 19200 baud, 8N1. A pseudo-terminal has no modem lines: the board\n"
               "is held in reset while the port is closed and greets each time it is opened.\n"
               "\n%s\n"
               "Commands on standard input, one a line: insert (a new chip), remove, reinsert\n"
               "(the chip taken out), status, save (the state file), quit.\n"
               "SIGINT and SIGTERM end the program; the state file is saved and LINK removed.\n"
               "\n"
               "Example: korvanta-board /tmp/korvanta-com1 model=3 chip=16F628A timing=real\n",
               SimOptionsHelp().c_str());
}

}  // namespace

// Exit status: 2 for a command line that cannot be used, 1 when the board, link, pipe or final
// save fails, 0 otherwise.
int main(int argc, char** argv) {
  std::string link, options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    // A trailing --link with no value fails this test and ends up reported as an unknown switch.
    if (arg == "--link" && i + 1 < argc) {
      link = argv[++i];
    } else if (arg.rfind("--link=", 0) == 0) {
      link = arg.substr(7);
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "korvanta-board: unknown switch %s (--help shows the usage)\n", arg.c_str());
      return 2;
    } else if (arg == "sim") {
      // the options' own prefix, nothing to add
    } else if (arg.find('=') != std::string::npos) {
      // Options are joined with commas into one string: "model=3 timing=real" becomes
      // "model=3,timing=real". A link path containing '=' would land here too, so it has to be
      // given with --link.
      options += (options.empty() ? "" : ",") + arg;
    } else if (link.empty()) {
      link = arg;
    } else {
      std::fprintf(stderr, "korvanta-board: %s: options are key=value, and there is only one LINK\n", arg.c_str());
      return 2;
    }
  }
  if (link.empty()) {
    std::fprintf(stderr, "korvanta-board: no LINK given (--help shows the usage)\n");
    return 2;
  }

  SimOptions parsed;
  std::string error;
  if (!ParseSimOptions(options, parsed, error)) {
    std::fprintf(stderr, "korvanta-board: %s\n", error.c_str());
    return 2;
  }
  auto board = SimBoard::Create(parsed, SimExecutableDir(), error);
  if (!board) {
    std::fprintf(stderr, "korvanta-board: %s\n", error.c_str());
    return 1;
  }
  // Taken now because the move on the next line leaves board null.
  const std::string description = board->Describe();
  PtyBoardServer server(std::move(board));
  if (!server.Open(link, error)) {
    std::fprintf(stderr, "korvanta-board: %s\n", error.c_str());
    return 1;
  }

  // The pipe must exist before the handlers are installed, or an early signal would set the flag
  // without waking anything.
  if (::pipe(wakePipe) != 0) {
    std::fprintf(stderr, "korvanta-board: %s\n", std::strerror(errno));
    return 1;
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGHUP, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  std::printf("korvanta-board: %s\n", description.c_str());
  std::printf("korvanta-board: serving %s at %s\n", server.SlaveName().c_str(), link.c_str());
  // Stdout is fully buffered when it is not a terminal; without the flush, a script waiting for
  // the link would not see these lines while the board runs.
  std::fflush(stdout);

  server.Run(stopRequested, wakePipe[0], STDIN_FILENO, stdout);

  int status = 0;
  // Saves even if nothing changed, and succeeds at once when no state file is set. Success clears
  // the dirty mark, so the board's destructor does not write the file again.
  if (!server.Board().SaveState(&error)) {
    std::fprintf(stderr, "korvanta-board: %s\n", error.c_str());
    status = 1;
  }
  std::printf("korvanta-board: stopped\n");
  return status;
}
