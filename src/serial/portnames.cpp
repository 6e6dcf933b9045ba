// Port naming: which device stands behind COM1 to COM9.
#include "serial/portnames.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "serial/portdevice.h"
#include "serial/ttydevice.h"
#include "shell/programfiles.h"
#include "shell/strutil.h"
#include "shell/textfile.h"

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
  return text;
}

// A device name is only ever opened as a path or handed to the simulated board; it never
// reaches a shell.
std::unique_ptr<PortDevice> CreatePortDeviceFor(const std::string& spec, Host& host) {
  // An out-of-range port arrives here as an empty spec; TSerial::OpenPort reports the null device
  // as ENOENT.
  if (spec.empty()) return nullptr;
  if (spec == "sim" || StartsWith(spec, "sim:")) {
    const SimPortFactory& factory = SimFactory();
    if (!factory) return nullptr;
    // "sim:abc" passes "abc"; both "sim" and "sim:" pass an empty string.
    return factory(spec.size() > 4 ? spec.substr(4) : std::string(), host);
  }
  return std::make_unique<TtyDevice>(spec);
}

std::unique_ptr<PortDevice> CreatePortDevice(int port, Host& host) {
  return CreatePortDeviceFor(ResolvePortName(port), host);
}
