// korvanta-board: the simulated programmer board on a pseudo-terminal.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "netserver.h"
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
               "       korvanta-board [--help] --listen KIND:[HOST:]PORT [OPTION...]\n"
               "\n"
               "Serves the simulated programmer board on a pseudo-terminal and makes LINK a\n"
               "symbolic link to it (an existing symbolic link is replaced). Open LINK as the\n"
               "serial port at 19200 baud, 8N1. A pseudo-terminal has no modem lines: the board\n"
               "is held in reset while the port is closed and greets each time it is opened.\n"
               "\n"
               "With --listen it serves the board on a TCP port instead, one connection at a\n"
               "time, on HOST (default 127.0.0.1, this machine only; PORT 0 picks a free port):\n"
               "  rfc2217:PORT  telnet with RFC 2217: DTR, set over the network, is the board's\n"
               "                reset line, as on a local port. Open rfc2217://HOST:PORT.\n"
               "  tcp:PORT      the bytes alone: the board is held in reset while no one is\n"
               "                connected and greets on each connection. Open tcp://HOST:PORT.\n"
               "RFC 2217 has no authentication: anyone who reaches the port drives the board.\n"
               "\n%s\n"
               "Commands on standard input, one a line: insert (a new chip), remove, reinsert\n"
               "(the chip taken out), status, save (the state file), quit.\n"
               "SIGINT and SIGTERM end the program; the state file is saved and LINK removed.\n"
               "\n"
               "Examples: korvanta-board /tmp/korvanta-com1 model=3 chip=16F628A timing=real\n"
               "          korvanta-board --listen rfc2217:7000 chip=16F628A timing=real\n",
               SimOptionsHelp().c_str());
}

// "rfc2217:7000", "tcp:0.0.0.0:7000", "rfc2217:[::1]:7000". false with the reason in error.
bool ParseListen(const std::string& text, NetKind& kind, std::string& host, int& port, std::string& error) {
  const size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  if (name == "rfc2217")
    kind = NetKind::Rfc2217;
  else if (name == "tcp")
    kind = NetKind::Raw;
  else {
    error = "--listen " + text + ": the kind is rfc2217 or tcp (--listen rfc2217:7000)";
    return false;
  }
  std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  host = "127.0.0.1";
  const size_t last = rest.rfind(':');
  if (last != std::string::npos) {
    host = rest.substr(0, last);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    rest = rest.substr(last + 1);
  }
  if (rest.empty() || rest.size() > 5 || rest.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(rest) > 65535 || host.empty()) {
    error = "--listen " + text + ": give the port as a number 0-65535 (--listen " + name + ":7000)";
    return false;
  }
  port = std::stoi(rest);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string link, options, listen;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    if (arg == "--listen" && i + 1 < argc) {
      listen = argv[++i];
    } else if (arg.rfind("--listen=", 0) == 0) {
      listen = arg.substr(9);
    } else if (arg == "--link" && i + 1 < argc) {
      link = argv[++i];
    } else if (arg.rfind("--link=", 0) == 0) {
      link = arg.substr(7);
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "korvanta-board: unknown switch %s (--help shows the usage)\n", arg.c_str());
      return 2;
    } else if (arg == "sim") {
      // the options' own prefix, nothing to add
    } else if (arg.find('=') != std::string::npos) {
      options += (options.empty() ? "" : ",") + arg;
    } else if (link.empty()) {
      link = arg;
    } else {
      std::fprintf(stderr, "korvanta-board: %s: options are key=value, and there is only one LINK\n", arg.c_str());
      return 2;
    }
  }
  NetKind kind = NetKind::Raw;
  std::string host;
  int port = 0;
  if (!listen.empty()) {
    std::string error;
    if (!link.empty()) {
      std::fprintf(stderr, "korvanta-board: give a LINK or --listen, not both\n");
      return 2;
    }
    if (!ParseListen(listen, kind, host, port, error)) {
      std::fprintf(stderr, "korvanta-board: %s\n", error.c_str());
      return 2;
    }
  } else if (link.empty()) {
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
  const std::string description = board->Describe();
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

  // The server's own end, and the state file saved.
  auto finish = [&](SimBoard& served) {
    int status = 0;
    if (!served.SaveState(&error)) {
      std::fprintf(stderr, "korvanta-board: %s\n", error.c_str());
      status = 1;
    }
    std::printf("korvanta-board: stopped\n");
    return status;
  };
  if (!listen.empty()) {
    NetBoardServer server(std::move(board), kind);
    if (!server.Listen(host, port, error)) {
      std::fprintf(stderr, "korvanta-board: %s\n", error.c_str());
      return 1;
    }
    std::printf("korvanta-board: %s\n", description.c_str());
    std::printf("korvanta-board: listening on %s\n", server.Address().c_str());
    std::fflush(stdout);
    server.Run(stopRequested, wakePipe[0], STDIN_FILENO, stdout);
    return finish(server.Board());
  }

  PtyBoardServer server(std::move(board));
  if (!server.Open(link, error)) {
    std::fprintf(stderr, "korvanta-board: %s\n", error.c_str());
    return 1;
  }
  std::printf("korvanta-board: %s\n", description.c_str());
  std::printf("korvanta-board: serving %s at %s\n", server.SlaveName().c_str(), link.c_str());
  std::fflush(stdout);
  server.Run(stopRequested, wakePipe[0], STDIN_FILENO, stdout);
  return finish(server.Board());
}
