// Runs the built korvanta-cli (or another program) as a child process, with no shell in between: standard
// output and standard error captured apart, and no controlling terminal unless asked for,
// so a question of the program can never wait for a person.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct CliRunOptions {
  // Standard input and standard error on a pseudo-terminal of 80 columns (its controlling
  // terminal); `input` is typed on it. Otherwise standard input is `input` through a pipe.
  bool terminal = false;
  std::string input;
  // Sends SIGINT (or interruptSignal) once standard error holds this text (empty: never).
  std::string interruptAt;
  int interruptSignal = 2;  // SIGINT
  // Closes the reading end of standard output once standard error holds this text: the
  // program's next write there fails (EPIPE), as when the reader of a pipe has gone.
  std::string closeOutputAt;
  // Standard output goes to this file (opened for writing, as a shell's "> FILE" does)
  // instead of the pipe; `out` stays empty.
  std::string outputFile;
  int timeoutMs = 60000;
  // The program to run (empty: korvanta-cli).
  std::string program;
  // Runs the program as this user and group instead, with no supplementary groups (a test
  // that runs as root gets an ordinary user's rights this way); -1: as the test runs.
  int uid = -1, gid = -1;
  // korvanta-cli runs the simulated board of its own process (a --port "sim" or "sim:...")
  // on a virtual clock (the board's option clock=virtual, added here): the reset pulse and the
  // time-outs pass at once, in their order. A test of the real waits asks for the real clock
  // (and is slow).
  bool realClock = false;
};

struct CliResult {
  int status = -1;  // the exit status; -1 when it did not exit normally in time
  std::string out;  // standard output
  std::string err;  // standard error (on a terminal: everything the terminal showed)
};

std::string CliPath();  // the built korvanta-cli
// A port of korvanta-cli's simulated board on the virtual clock (other ports as they are).
std::string OnTheVirtualClock(const std::string& port);
CliResult RunCli(const std::vector<std::string>& args, const CliRunOptions& options = {});

// The run's status, standard error and standard output, for a failing test's message.
std::string Describe(const CliResult& r);

// Each non-empty line of the text parsed as JSON; a line that is no JSON fails the test.
std::vector<nlohmann::json> JsonLines(const std::string& text);
// The --json run's last event when it is its result; else an empty object.
nlohmann::json ResultEvent(const CliResult& r);
// The result lines of a --record file, in order. Each must follow the begin line of its chip
// run (a result of a chip that was never begun has none); a begin line without its result
// fails the test unless `unfinished` allows that many.
std::vector<nlohmann::json> RecordResults(const std::string& text, size_t unfinished = 0);
