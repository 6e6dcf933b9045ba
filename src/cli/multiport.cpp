// A command on several ports at once: one korvanta-cli for each port, started here with the
// same command line and that port, all running together. Their lines come out prefixed with
// their port; their JSON events get a "port" field: each port has its own start and result
// events, and one summary event ends the whole (with each port's status, and in auto each
// port's figures). The exit status is 0 only when every port's run succeeded, else that of
// the first port (in the order given) that did not.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/boardmodels.h"
#include "base/strutil.h"
#include "cli/commands.h"
#include "serial/portnames.h"

namespace {

struct Child {
  std::string port;
  pid_t pid = -1;
  int out = -1, err = -1;  // its standard output and error
  std::string outLine, errLine;
  int status = kExitFailed;
  bool started = false, ended = false;  // its start and result events came
  Json summary = Json::object();        // the fields of its own summary event (auto)
};

const char* StatusMeaning(int status) {
  switch (status) {
    case kExitOk: return "done";
    case kExitFailed: return "refused or not finished";
    case kExitUsage: return "usage error";
    case kExitChipFile: return "chip file error";
    case kExitHexFile: return "HEX file error";
    case kExitPort: return "the port cannot be opened";
    case kExitBoard: return "the board does not answer as it should";
    case kExitChipResult: return "the chip does not hold what it should";
    case kExitCancelled: return "cancelled";
    case kExitUnanswered: return "a question needed an answer";
    case kExitRecord: return "the record could not be written";
    default: return "failed";
  }
}

// The arguments for one port's run: the command, that port, and everything else as given.
std::vector<std::string> ChildArgs(const CliOptions& o, const std::string& port, const std::string& serialFile) {
  std::vector<std::string> args = {o.command, "--port", port};
  if (!serialFile.empty()) {
    args.push_back("--serial-file");
    args.push_back(serialFile);
  }
  bool commandSeen = false;
  for (size_t i = 0; i < o.args.size(); ++i) {
    const std::string& a = o.args[i];
    if (a == "--") {
      // Files from here on, as they are.
      args.insert(args.end(), o.args.begin() + static_cast<long>(i), o.args.end());
      break;
    }
    if (!commandSeen && a == o.command) {
      commandSeen = true;
      continue;
    }
    if (a == "--port") {
      ++i;
      continue;
    }
    if (a.rfind("--port=", 0) == 0) continue;
    args.push_back(a);
  }
  return args;
}

bool Start(Child& c, const std::string& exe, const std::vector<std::string>& args) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return false;
  }
  std::vector<std::string> argv = {exe};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Its own session: no terminal to ask on (several runs cannot share one), and the
    // terminal's Ctrl-C reaches only this process, which passes each one on once.
    ::setsid();
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::execv(cargv[0], cargv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    return false;
  }
  c.pid = pid;
  c.out = out[0];
  c.err = err[0];
  return true;
}

}  // namespace

int RunOnPorts(const CliOptions& o, Console& console) {
  const std::string exe = ExecutablePath();
  if (exe.empty()) {
    console.Error("the program's own path cannot be found, to run each port");
    return kExitFailed;
  }
  // Serial numbers for several boards come from one file, so that no number is given twice;
  // without --serial-file a private one is used for this run.
  std::string privateSerial;
  if (o.serial && o.serialFile.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "korvanta-serial-XXXXXX").string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
      console.Error(std::string("a serial number file cannot be made: ") + std::strerror(errno));
      return kExitFailed;
    }
    ::close(fd);
    privateSerial = tmpl;
  }

  // The events a port's run did not give itself (it could not be started, or ended without
  // its result), so that every port has its start and its result.
  auto startEvent = [&](const Child& c) {
    console.events.Emit("start", {{"command", o.command},
                                  {"chip", o.chip},
                                  {"port", c.port},
                                  {"files", o.files},
                                  {"version", std::string(kVersionText) + "(" + kProtocolName + ")"}});
  };
  auto resultEvent = [&](const Child& c) {
    console.events.Emit("result", {{"command", o.command}, {"status", c.status}, {"port", c.port}});
  };

  std::vector<Child> children(o.ports.size());
  for (size_t i = 0; i < o.ports.size(); ++i) {
    Child& c = children[i];
    c.port = o.ports[i];
    if (!Start(c, exe, ChildArgs(o, o.ports[i], privateSerial))) {
      console.Error("[" + o.ports[i] + "] cannot be started: " + std::strerror(errno));
      startEvent(c);
      resultEvent(c);
      c.started = c.ended = true;
    }
  }

  auto emitLine = [&](Child& c, bool out, const std::string& line) {
    if (out && o.json) {
      Json event = Json::parse(line, nullptr, false);
      if (!event.is_discarded() && event.is_object()) {
        const std::string kind = event.value("event", "");
        if (kind == "summary") {
          // A port's own summary (auto) becomes its part of the one summary at the end.
          for (auto& [key, value] : event.items())
            if (key != "event" && key != "ms") c.summary[key] = value;
          return;
        }
        c.started = c.started || kind == "start";
        c.ended = c.ended || kind == "result";
        event["port"] = c.port;
        console.events.Emit(kind, event);
        return;
      }
    }
    std::FILE* to = out ? stdout : stderr;
    std::fputs(("[" + c.port + "]" + (line.empty() ? "" : " ") + line + "\n").c_str(), to);
    std::fflush(to);
  };
  auto drain = [&](Child& c, int& fd, std::string& pending, bool out) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      if (!pending.empty()) emitLine(c, out, pending);
      pending.clear();
      ::close(fd);
      fd = -1;
      return;
    }
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, nl);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      emitLine(c, out, line);
      pending.erase(0, nl + 1);
    }
  };

  int forwarded = 0;
  for (;;) {
    // Each interrupt is passed on once to every run still going.
    const int interrupts = gInterrupts.load();
    for (; forwarded < interrupts; ++forwarded)
      for (Child& c : children)
        if (c.pid > 0) ::kill(c.pid, SIGINT);
    std::vector<pollfd> fds;
    std::vector<std::pair<Child*, bool>> owners;
    for (Child& c : children) {
      if (c.out >= 0) {
        fds.push_back({c.out, POLLIN, 0});
        owners.emplace_back(&c, true);
      }
      if (c.err >= 0) {
        fds.push_back({c.err, POLLIN, 0});
        owners.emplace_back(&c, false);
      }
    }
    if (fds.empty()) break;
    if (::poll(fds.data(), fds.size(), 100) > 0) {
      for (size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        Child& c = *owners[i].first;
        if (owners[i].second)
          drain(c, c.out, c.outLine, true);
        else
          drain(c, c.err, c.errLine, false);
      }
    }
  }
  for (Child& c : children) {
    if (c.pid <= 0) continue;
    int status = 0;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : kExitFailed;
    if (!c.started) startEvent(c);
    if (!c.ended) resultEvent(c);
  }
  if (!privateSerial.empty()) ::unlink(privateSerial.c_str());

  int code = kExitOk;
  int good = 0;
  Json ports = Json::array();
  Json summary = {{"command", o.command}};
  int chips = 0, done = 0, failed = 0;
  Json failures = Json::object();
  for (const Child& c : children) {
    const std::string line = "[" + c.port + "] status " + std::to_string(c.status) + ": " + StatusMeaning(c.status);
    if (c.status == kExitOk) {
      ++good;
      console.Note(line);
    } else {
      console.Error(line);
      if (code == kExitOk) code = c.status;
    }
    Json port = {{"port", c.port}, {"status", c.status}};
    for (auto& [key, value] : c.summary.items()) port[key] = value;
    if (o.command == "auto") {
      chips += c.summary.value("chips", 0);
      done += c.summary.value("done", 0);
      failed += c.summary.value("failed", 0);
      const Json kinds = c.summary.value("failures", Json::object());
      for (auto& [kind, n] : kinds.items()) failures[kind] = failures.value(kind, 0) + n.get<int>();
    }
    ports.push_back(port);
  }
  const size_t bad = children.size() - static_cast<size_t>(good);
  console.Note(Plural(static_cast<int>(children.size()), "port") + ": " + std::to_string(good) + " succeeded, " +
                 std::to_string(bad) + " did not");
  summary["ports"] = ports;
  if (o.command == "auto") {
    summary["chips"] = chips;
    summary["done"] = done;
    summary["failed"] = failed;
    summary["failures"] = failures;
  }
  summary["status"] = code;
  console.events.Emit("summary", summary);
  return code;
}
