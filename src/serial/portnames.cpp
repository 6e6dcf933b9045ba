// Port naming: which device stands behind COM1 to COM9.
#include "serial/portnames.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/programfiles.h"
#include "base/strutil.h"
#include "base/textfile.h"
#include "serial/netdevice.h"
#include "serial/portdevice.h"
#include "serial/ttydevice.h"

namespace {

// Turns a COM port number into a device object in two steps: the number is resolved to a text
// spec, then the spec picks the kind of device. A spec of "sim" or "sim:..." goes to a factory
// that has to be registered beforehand; any other non-empty spec becomes the path of a tty.
// Nothing is opened here: that is left to the caller.
SimPortFactory& SimFactory() {
  // Built on first use, so a registration made during static initialization still finds it
  // constructed.
  static SimPortFactory factory;
  return factory;
}

std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool ValidPort(int port) { return port >= 1 && port <= 9; }

}  // namespace

void SetSimPortFactory(SimPortFactory factory) { SimFactory() = std::move(factory); }

std::string ExecutablePath() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  // readlink adds no terminating zero, so the length has to come from its result.
  return std::string(buffer, static_cast<size_t>(n));
}

std::string ExecutableDir() {
  const std::string path = ExecutablePath();
  return path.empty() ? std::string() : ExtractFilePath(path);
}

std::string PortFromPortsFile(const std::vector<std::string>& lines, int port) {
  const std::string key = "COM" + std::to_string(port);
  for (const std::string& line : lines) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Only the file's side is upper-cased, as the key already is: " com3 = /dev/ttyS0" matches
    // port 3.
    if (UpperCase(Trim(line.substr(0, eq))) != key) continue;
    std::string device = Trim(line.substr(eq + 1));
    // A line with nothing after the "=" doesn't end the search; a later line for the same port can
    // still supply the device.
    if (!device.empty()) return device;
  }
  return {};
}

std::string ResolvePortNameIn(int port, const std::string& exeDir) {
  if (!ValidPort(port)) return {};
  const std::string variable = "KORVANTA_COM" + std::to_string(port);
  // A variable that is set but empty counts as unset.
  if (const char* value = std::getenv(variable.c_str()); value && *value) return value;
  if (!exeDir.empty()) {
    std::vector<std::string> lines;
    const std::string file = PortsFileToRead(exeDir);
    if (FileExists(file) && ReadTextLines(file, lines)) {
      std::string device = PortFromPortsFile(lines, port);
      if (!device.empty()) return device;
    }
  }
  return "/dev/ttyUSB" + std::to_string(port - 1);
}

std::string ResolvePortName(int port) { return ResolvePortNameIn(port, ExecutableDir()); }

std::string PortOpenErrorText(int error) {
  std::string text = std::strerror(error);
  if (error == EACCES || error == EPERM)
    text += " (your user may not open this device: serial devices belong to the group dialout; "
            "run \"sudo adduser $USER dialout\" and log in again)";
  if (error == EBUSY) text += " (another program has the port open)";
  return text;
}

// A device name is only ever opened as a path, connected to as an address or handed to the
// simulated board; it never reaches a shell.
std::unique_ptr<PortDevice> CreatePortDeviceFor(const std::string& spec, Host& host) {
  if (spec.empty()) return nullptr;
  if (IsNetworkPortName(spec)) return CreateNetPortDevice(spec);
  if (spec == "sim" || StartsWith(spec, "sim:")) {
    const SimPortFactory& factory = SimFactory();
    if (!factory) return nullptr;
    return factory(spec.size() > 4 ? spec.substr(4) : std::string(), host);
  }
  return std::make_unique<TtyDevice>(spec);
}

std::unique_ptr<PortDevice> CreatePortDevice(int port, Host& host) {
  return CreatePortDeviceFor(ResolvePortName(port), host);
}

namespace {

// The entries of a folder whose names start with prefix, sorted ("" for every entry).
std::vector<std::string> Entries(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  ::closedir(d);
  // ttyUSB2 before ttyUSB10.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return names;
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

}  // namespace

std::vector<PortChoice> ListPortChoices(const std::string& devDir, const std::string& exeDir) {
  std::vector<PortChoice> choices;
  std::string dev = devDir.empty() ? "/dev/" : devDir;
  if (dev.back() != '/') dev += '/';
  std::vector<std::string> named;  // the devices the by-id names stand for
  const std::string byId = dev + "serial/by-id/";
  for (const std::string& link : Entries(byId, "")) {
    const std::string target = RealPath(byId + link);
    if (target.empty()) continue;  // a link to a device that has gone
    named.push_back(target);
    choices.push_back({link + " (" + ExtractFileName(target) + ")", byId + link});
  }
  for (const char* kind : {"ttyUSB", "ttyACM"})
    for (const std::string& name : Entries(dev, kind)) {
      const std::string path = dev + name;
      if (std::find(named.begin(), named.end(), RealPath(path)) != named.end()) continue;
      choices.push_back({path, path});
    }
  std::vector<std::string> lines;
  const std::string file = exeDir.empty() ? std::string() : PortsFileToRead(exeDir);
  if (!file.empty() && FileExists(file)) ReadTextLines(file, lines);
  for (int port = 1; port <= 9; ++port) {
    const std::string variable = "KORVANTA_COM" + std::to_string(port);
    const char* value = std::getenv(variable.c_str());
    const std::string device = value && *value ? std::string(value) : PortFromPortsFile(lines, port);
    if (!device.empty()) choices.push_back({"COM" + std::to_string(port) + "  " + device, std::to_string(port)});
  }
  choices.push_back({"Simulated board (sim)", "sim"});
  return choices;
}

bool CheckPortText(const std::string& text, std::string& error) {
  error.clear();
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return true;
  if (text == "sim" || StartsWith(text, "sim:")) return true;
  if (IsNetworkPortName(text)) {
    NetAddress address;
    if (ParseNetAddress(text, address, error)) return true;
    error = "Invalid port value\r\r" + text + ": " + error;
    return false;
  }
  if (!text.empty() && text[0] == '/') return true;
  error = "Invalid port value";
  return false;
}
