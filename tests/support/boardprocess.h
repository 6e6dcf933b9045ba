// korvanta-board, the simulated board on a pseudo-terminal, as a child process of a test (or
// another of the programs, run in the background the same way).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct BoardProcess {
  // Starts korvanta-board with these arguments; its standard output and error go to the file
  // `output`, its standard input is the pipe `input`.
  // `program`: another program than korvanta-board (a full path).
  BoardProcess(const std::vector<std::string>& args, const std::string& output, const std::string& program = "");
  ~BoardProcess();  // kills it if it still runs
  BoardProcess(const BoardProcess&) = delete;
  BoardProcess& operator=(const BoardProcess&) = delete;

  // Sends SIGTERM and waits; the exit status, or -1.
  int Stop();
  // Waits for its end; the exit status, or -1.
  int Wait();
  std::string Output() const;
  // Waits until the output holds the text (from `from` on); false after ms.
  bool WaitForOutput(const std::string& text, int ms, size_t from = 0) const;

  pid_t pid = -1;
  int input = -1;
  std::string outputFile;
};

// Waits until something exists at path (the board's link); false after ms.
bool WaitForLink(const std::string& path, int ms);

// korvanta-board's arguments for a board on the link with the timing of instant hardware unless
// the options (the simulated board's, comma-separated) say otherwise.
std::vector<std::string> InstantBoardArgs(const std::string& link, const std::string& options);
