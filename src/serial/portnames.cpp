#include "serial/portdevice.h"

namespace {
SimPortFactory& SimFactory() {
  static SimPortFactory factory;
  return factory;
}
}  // namespace

void SetSimPortFactory(SimPortFactory factory) { SimFactory() = std::move(factory); }
std::string ResolvePortName(int port) { return "/dev/ttyUSB" + std::to_string(port - 1); }
std::unique_ptr<PortDevice> CreatePortDeviceFor(const std::string&, Host&) { return nullptr; }
std::unique_ptr<PortDevice> CreatePortDevice(int port, Host& host) { return CreatePortDeviceFor(ResolvePortName(port), host); }
