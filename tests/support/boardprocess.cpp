#include "boardprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/textfile.h"

extern char** environ;

BoardProcess::BoardProcess(const std::vector<std::string>& args, const std::string& output, const std::string& program)
    : outputFile(output) {
  std::vector<std::string> argv{program.empty() ? std::string(KORVANTA_BIN_DIR) + "/korvanta-board" : program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  // If the child kept this write end, closing `input` would never give it end of file.
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Comes after the file is opened as 1, so both streams share one file offset.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  input = fds[1];
}

BoardProcess::~BoardProcess() {
  if (input >= 0) ::close(input);
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

int BoardProcess::Stop() {
  if (pid <= 0) return -1;
  ::kill(pid, SIGTERM);
  return Wait();
}

int BoardProcess::Wait() {
  if (pid <= 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string BoardProcess::Output() const {
  std::string text;
  ReadFileBytes(outputFile, text);
  return text;
}

bool WaitForLink(const std::string& path, int ms) {
  // 5000 ms makes 500 tries; below 10 ms nothing is looked at. lstat finds the link even if its
  // target is gone.
  for (int i = 0; i < ms / 10; ++i) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool BoardProcess::WaitForOutput(const std::string& text, int ms, size_t from) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const std::string out = Output();
    // Searched before the clock is checked, so even 0 ms gets one look.
    if (out.size() > from && out.find(text, from) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::vector<std::string> InstantBoardArgs(const std::string& link, const std::string& options) {
  std::vector<std::string> args{link, "timing=instant"};
  size_t start = 0;
  while (start < options.size()) {
    size_t comma = options.find(',', start);
    if (comma == std::string::npos) comma = options.size();
    args.push_back(options.substr(start, comma - start));
    start = comma + 1;
  }
  return args;
}
