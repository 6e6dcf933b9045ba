// Standard error of korvanta-cli: message lines, the progress display and questions.
// On a terminal the progress is one line redrawn in place; otherwise it is plain lines.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>
#include <string>

#include "cli/events.h"
#include "base/prompts.h"

// Set by SIGINT, SIGTERM and SIGHUP (kInterruptSignals), and once by a failed write to
// standard output; the handler is installed without SA_RESTART, so a question waiting for its
// answer is interrupted too. SIGPIPE is ignored.
extern std::atomic<int> gInterrupts;
// The interrupts up to this count came when the operation already had its outcome: that
// outcome stands (the interrupt only shortened the wait for the board), nothing is cancelled.
extern std::atomic<int> gInterruptsSpent;
// An interrupt has come that cancels the run.
inline bool InterruptPending() { return gInterrupts.load() > gInterruptsSpent.load(); }
constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};
void InstallInterruptHandlers();

// A message box's text as lines: each "\r" ends a line, so "\r\r" leaves a blank line.
std::string MessageLines(const std::string& text);

// The progress line for a terminal of `width` columns: the status text, then, while a
// transfer has a position, a bar and the percentage. Never wider than width - 1.
std::string ProgressLine(const std::string& status, int position, int maximum, int width);

class Console {
public:
  // verbose: the trace's lines go to standard error as they are written (from any thread): the
  // progress shows as plain lines, and of them only the percentages (the trace has the status).
  Console(bool quiet, bool json = false, bool verbose = false);

  // The --json events, and what the command adds to its result event.
  Events events;
  Json result = Json::object();
  // A line of the command's data (a chip list, a dump): standard output, or with --json
  // standard error, as standard output holds the events then.
  void Data(const std::string& line);

  bool Quiet() const { return quiet; }
  bool Terminal() const { return terminal; }

  // A message box of the program. Information is left out in quiet mode.
  void Box(TMsgDlgType type, const std::string& text);
  // The command line's own lines: errors always, notes unless quiet.
  void Error(const std::string& text);
  void Note(const std::string& text);
  // A line of the command's outcome that quiet mode keeps too (each run of --watch).
  void Always(const std::string& text) { Error(text); }

  // The status line and the progress bar as the program shows them now.
  void Progress(const std::string& status, int position, int maximum);
  // Ends the progress display (a terminal's line is cleared).
  void EndProgress();

  // Asks on the terminal (standard input when it is one, else /dev/tty). mrNone when there
  // is no terminal; an interrupt or the end of input gives the last choice (No or Cancel).
  TModalResult Ask(const std::string& text, TMsgDlgButtons buttons);

private:
  void ClearLine();
  void Write(const std::string& text);
  int Width() const;

  bool quiet;
  bool verbose;
  bool terminal;
  bool dataFailed = false;  // standard output could not be written
  // The status shown last, and whether the position has moved under it. Terminal: the
  // line drawn now. Plain lines: the tenth of the progress printed last.
  std::string drawn;
  std::string lastStatus;
  bool moving = false;
  int lastTenth = 0;
  int lastPosition = 0;
  int lastMaximum = -1;
  int64_t lastDrawMs = 0;
};
