#include "clirun.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

std::string CliPath() { return std::string(KORVANTA_BIN_DIR) + "/korvanta-cli"; }

namespace {

// The steady clock keeps the deadline right when the system time is changed.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads what is there; false once the other side has closed.
bool Drain(int fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) {
    into.append(buffer, static_cast<size_t>(n));
    return true;
  }
  // An interrupted or empty read leaves the stream open. Other errors count as closed, such as the
  // EIO that a Linux pty master reports once the other side has gone.
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

std::string OnTheVirtualClock(const std::string& ports) {
  // A list of ports ("sim:chip=A,swap=50,sim:chip=B,/dev/ttyUSB0") splits where a part names
  // a port of its own, as korvanta-cli splits it.
  auto startsPort = [](const std::string& part) {
    return part == "sim" || part.rfind("sim:", 0) == 0 || part.find("://") != std::string::npos ||
           (!part.empty() && (part[0] == '/' || (part[0] >= '0' && part[0] <= '9' && part.size() == 1)));
  };
  std::vector<std::string> list;
  std::stringstream in(ports);
  for (std::string part; std::getline(in, part, ',');) {
    if (list.empty() || startsPort(part))
      list.push_back(part);
    else
      list.back() += "," + part;
  }
  std::string out;
  for (std::string port : list) {
    if ((port == "sim" || port.rfind("sim:", 0) == 0) && port.find("clock=") == std::string::npos)
      port += std::string(port == "sim" ? ":" : ",") + "clock=virtual";
    out += (out.empty() ? "" : ",") + port;
  }
  return out;
}

CliResult RunCli(const std::vector<std::string>& args, const CliRunOptions& options) {
  CliResult result;
  std::vector<std::string> argv = {options.program.empty() ? CliPath() : options.program};
  argv.insert(argv.end(), args.begin(), args.end());
  if (options.program.empty() && !options.realClock) {
    for (size_t i = 1; i < argv.size(); ++i) {
      if (argv[i] == "--port" && i + 1 < argv.size())
        argv[i + 1] = OnTheVirtualClock(argv[i + 1]);
      else if (argv[i].rfind("--port=", 0) == 0)
        argv[i] = "--port=" + OnTheVirtualClock(argv[i].substr(7));
    }
  }
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  int outPipe[2], errPipe[2] = {-1, -1}, inPipe[2] = {-1, -1};
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return result;
  int outFile = -1;
  if (!options.outputFile.empty()) {
    outFile = ::open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outFile < 0) return result;
  }
  int master = -1;
  std::string slave;
  if (options.terminal) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return result;
    slave = ::ptsname(master);
    struct winsize size {};
    size.ws_col = 80;
    size.ws_row = 24;
    ::ioctl(master, TIOCSWINSZ, &size);
  } else if (::pipe2(errPipe, O_CLOEXEC) != 0 || ::pipe2(inPipe, O_CLOEXEC) != 0) {
    return result;
  }

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal, unless the pty becomes it
    if (options.terminal) {
      const int fd = ::open(slave.c_str(), O_RDWR);
      if (fd < 0) ::_exit(127);
      ::ioctl(fd, TIOCSCTTY, 0);
      ::dup2(fd, 0);
      ::dup2(fd, 2);
    } else {
      ::dup2(inPipe[0], 0);
      ::dup2(errPipe[1], 2);
    }
    ::dup2(outFile >= 0 ? outFile : outPipe[1], 1);
    if (options.uid >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(options.gid)) != 0 ||
                             ::setuid(static_cast<uid_t>(options.uid)) != 0))
      ::_exit(126);
    ::execv(cargv[0], cargv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  if (outFile >= 0) ::close(outFile);
  int errFd = master;
  if (!options.terminal) {
    ::close(errPipe[1]);
    ::close(inPipe[0]);
    errFd = errPipe[0];
  }
  if (pid < 0) return result;
  // The input: typed on the terminal, or written to the pipe, which is then closed.
  const int inFd = options.terminal ? master : inPipe[1];
  if (!options.input.empty()) {
    ssize_t ignored = ::write(inFd, options.input.data(), options.input.size());
    (void)ignored;
  }
  if (!options.terminal) ::close(inPipe[1]);

  bool outOpen = true, errOpen = true, interrupted = false, outClosed = false;
  int status = 0;
  bool exited = false;
  const int64_t end = NowMs() + options.timeoutMs;
  while (NowMs() < end && (outOpen || errOpen || !exited)) {
    pollfd fds[2] = {{outClosed ? -1 : outPipe[0], POLLIN, 0}, {errFd, POLLIN, 0}};
    ::poll(fds, 2, 20);
    if (outOpen && (fds[0].revents & (POLLIN | POLLHUP))) outOpen = Drain(outPipe[0], result.out);
    if (errOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) errOpen = Drain(errFd, result.err);
    if (!interrupted && !options.interruptAt.empty() && result.err.find(options.interruptAt) != std::string::npos) {
      ::kill(pid, options.interruptSignal);
      interrupted = true;
    }
    if (!outClosed && !options.closeOutputAt.empty() && result.err.find(options.closeOutputAt) != std::string::npos) {
      ::close(outPipe[0]);
      outOpen = false;
      outClosed = true;
    }
    if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
    // A terminal stays open as long as this side holds the master: stop once the child
    // has gone and nothing more is there to read.
    if (exited && options.terminal && !(fds[1].revents & POLLIN)) errOpen = false;
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  if (!outClosed) ::close(outPipe[0]);
  ::close(errFd);
  return result;
}

std::string Describe(const CliResult& r) {
  return "status " + std::to_string(r.status) + "\nstderr:\n" + r.err + "\nstdout:\n" + r.out;
}

std::vector<nlohmann::json> RecordResults(const std::string& text, size_t unfinished) {
  std::vector<nlohmann::json> results;
  std::vector<std::string> open;  // chip runs begun without a result so far
  for (const nlohmann::json& line : JsonLines(text)) {
    const std::string kind = line.value("record", "");
    const std::string run = line.value("chip_run", "");
    if (kind == "begin") {
      EXPECT_FALSE(run.empty()) << line.dump();
      open.push_back(run);
      continue;
    }
    EXPECT_EQ(kind, "result") << line.dump();
    if (!run.empty()) {
      const auto it = std::find(open.begin(), open.end(), run);
      EXPECT_NE(it, open.end()) << "a result without its begin line: " << line.dump();
      if (it != open.end()) open.erase(it);
    }
    results.push_back(line);
  }
  EXPECT_EQ(open.size(), unfinished) << text;
  return results;
}

std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    // Parsing without exceptions yields a discarded value for a bad line, which fails the test but
    // is left out, so the later lines are still returned.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
    if (!j.is_discarded()) lines.push_back(std::move(j));
  }
  return lines;
}

nlohmann::json ResultEvent(const CliResult& r) {
  const auto events = JsonLines(r.out);
  if (events.empty() || events.back().value("event", "") != "result") return nlohmann::json::object();
  return events.back();
}
