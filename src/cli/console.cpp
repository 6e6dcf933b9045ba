#include "cli/console.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

std::atomic<int> gInterrupts{0};
std::atomic<int> gInterruptsSpent{0};

namespace {

// Only counts, because little else is allowed inside a signal handler; the code that waits looks
// at the counter itself.
void OnInterrupt(int) { gInterrupts.fetch_add(1); }

// One write may take only part of the text, so the loop goes on from what was accepted. A signal
// repeats the call; any other error drops the rest, as there is nowhere left to report it.
void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a read of an answer ends with EINTR
  // A hang-up (the terminal or the ssh session gone) and a stop request cancel as Ctrl-C does:
  // the board is reset, the record written and serial numbers given back.
  for (int signal : kInterruptSignals) sigaction(signal, &action, nullptr);
  // A reader that has gone shows as a failed write (EPIPE), which cancels the run the same way.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void CancelRun() {
  int none = 0;
  gInterrupts.compare_exchange_strong(none, 1);
}

std::string MessageLines(const std::string& text) { return PlainText(text) + "\n"; }

std::string ProgressLine(const std::string& status, int position, int maximum, int width) {
  // One column stays free: a full line could push the cursor to the next row, and "\r" would then
  // return to the wrong one.
  const int limit = width - 1;
  std::string line = status;
  if (position > 0 && maximum > 0) {
    const int percent = static_cast<int>(static_cast<int64_t>(std::min(position, maximum)) * 100 / maximum);
    const std::string tail = " " + std::to_string(percent) + "%";
    // status, " [", bar, "]", tail
    int bar = std::min(40, limit - static_cast<int>(status.size()) - 3 - static_cast<int>(tail.size()));
    // For "Reading" at 50 of 200 in 30 columns the tail is " 25%", so the bar gets 29 - 7 - 3 - 4
    // = 15 cells, 3 of them filled, and the line is exactly 29 long. With fewer than 10 cells only
    // the percentage is shown.
    if (bar >= 10) {
      const int filled = static_cast<int>(static_cast<int64_t>(bar) * std::min(position, maximum) / maximum);
      line += " [" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(bar - filled), '.') + "]";
    }
    line += tail;
  }
  if (static_cast<int>(line.size()) > limit && limit > 0) line.resize(static_cast<size_t>(limit));
  return line;
}

namespace {

// A terminal that can redraw a line in place: not one that says it is "dumb" (an editor's
// shell buffer, a serial console), which gets the plain lines of a pipe.
bool RedrawingTerminal() {
  if (::isatty(2) != 1) return false;
  const char* term = std::getenv("TERM");
  return term == nullptr || std::string(term) != "dumb";
}

}  // namespace

Console::Console(bool quiet, bool json, bool verbose)
    : events(json), quiet(quiet), verbose(verbose), terminal(!verbose && RedrawingTerminal()) {}

void Console::Data(const std::string& line) {
  if (events.Enabled()) {
    ClearLine();
    Write(line + "\n");
  } else if (!dataFailed && std::fprintf(stdout, "%s\n", line.c_str()) < 0) {
    dataFailed = true;
    CancelRun();
  }
}

int Console::Width() const {
  struct winsize size {};
  // Asked anew at each call, so a resized window counts from the next redraw. Where no size is
  // known, 80 columns are assumed.
  if (::ioctl(2, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void Console::Write(const std::string& text) { WriteAll(2, text); }

void Console::ClearLine() {
  if (!terminal || drawn.empty()) return;
  Write("\r\033[K");
  drawn.clear();
}

void Console::Box(TMsgDlgType type, const std::string& text) {
  if (quiet && type != mtError) return;
  ClearLine();
  Write(MessageLines(text));
}

void Console::Error(const std::string& text) {
  ClearLine();
  Write("korvanta-cli: " + text + "\n");
}

void Console::Note(const std::string& text) {
  if (quiet) return;
  ClearLine();
  Write("korvanta-cli: " + text + "\n");
}

void Console::Progress(const std::string& status, int position, int maximum) {
  if (quiet) return;
  // The position counts only once it moves under the status shown: one left standing from
  // an earlier phase is not this status's progress.
  const bool newStatus = status != lastStatus;
  if (newStatus) {
    lastStatus = status;
    moving = false;
  } else if (position != lastPosition || maximum != lastMaximum) {
    moving = true;
  }
  auto tenthOf = [&](int p) {
    return p > 0 && maximum > 0 ? static_cast<int>(static_cast<int64_t>(std::min(p, maximum)) * 10 / maximum) : 0;
  };
  if (terminal) {
    // A new status text is drawn at once, a moving bar at most 25 times a second.
    const std::string line = ProgressLine(status, moving ? position : 0, maximum, Width());
    const int64_t now = Events::NowMs();
    if (line != drawn && (newStatus || now - lastDrawMs >= 40)) {
      Write("\r" + line + "\033[K");
      drawn = line.empty() ? std::string(" ") : line;
      lastDrawMs = now;
    }
  } else if (newStatus) {
    // Plain lines: the status text when it changes, then each tenth the position reaches.
    if (!status.empty() && !verbose) Write(status + "\n");
    lastTenth = tenthOf(position);
  } else if (maximum != lastMaximum || position < lastPosition) {
    lastTenth = tenthOf(position);
  } else if (tenthOf(position) > lastTenth) {
    lastTenth = tenthOf(position);
    Write(status + " " + std::to_string(lastTenth * 10) + "%\n");
  }
  lastMaximum = maximum;
  lastPosition = position;
}

void Console::EndProgress() { ClearLine(); }

TModalResult Console::Ask(const std::string& text, TMsgDlgButtons buttons) {
  int in = -1, out = -1;
  bool own = false;
  // When standard input is a pipe or a file, the question goes to /dev/tty, so that piped data is
  // not taken for an answer.
  if (::isatty(0) == 1) {
    in = 0;
    out = ::isatty(2) == 1 ? 2 : 0;
  } else {
    in = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (in < 0) return mrNone;
    out = in;
    own = true;
  }
  const bool cancel = (buttons & mbCancel) != 0;
  const TModalResult fallback = cancel ? mrCancel : mrNo;
  const std::string choices = cancel ? " [y]es/[n]o/[c]ancel: " : " [y]es/[n]o: ";
  ClearLine();
  TModalResult answer = mrNone;
  std::string shown = MessageLines(text);
  shown.pop_back();  // the choices follow on the question's last line
  while (answer == mrNone) {
    WriteAll(out, shown + choices);
    std::string line;
    bool ended = false;
    for (;;) {
      char c;
      ssize_t n = ::read(in, &c, 1);
      // The read is repeated only while no SIGINT or SIGTERM has been counted; after one, the
      // question ends with the fallback.
      if (n < 0 && errno == EINTR && gInterrupts.load() == 0) continue;
      // End of input discards a half-typed line: "y" without a line feed gives No or Cancel, not
      // Yes.
      if (n <= 0) {
        ended = true;
        break;
      }
      if (c == '\n') break;
      line += c;
    }
    if (ended) {
      WriteAll(out, "\n");
      answer = fallback;
      break;
    }
    const std::string word = Lower(line);
    if (word == "y" || word == "yes") answer = mrYes;
    else if (word == "n" || word == "no") answer = mrNo;
    else if (cancel && (word == "c" || word == "cancel")) answer = mrCancel;
    // Seen only if the word was not understood, such as "ye": the loop then prints this in place
    // of the whole question.
    shown = "Please answer yes or no" + std::string(cancel ? " or cancel." : ".");
  }
  if (own) ::close(in);
  return answer;
}
