// ports.dat fed any text: the device of each port, and the simulated board's options where a
// port names it.
#include <string>

#include "fuzzsupport.h"
#include "base/textfile.h"
#include "serial/portnames.h"
#include "simoptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = SplitLines(text);
  for (int port = 0; port <= 10; ++port) {
    const std::string device = PortFromPortsFile(lines, port);
    if (device.empty()) continue;
    FuzzCheck(device.find_first_of("\r\n") == std::string::npos, "a device is one line");
    FuzzCheck(std::string(" \t").find(device.front()) == std::string::npos && std::string(" \t").find(device.back()) == std::string::npos, "a device has no blanks around it");
    if (device == "sim" || device.rfind("sim:", 0) == 0) {
      SimOptions options;
      std::string error;
      if (!ParseSimOptions(device, options, error)) FuzzCheck(!error.empty(), "a refused option says why");
    }
  }
  return 0;
}
