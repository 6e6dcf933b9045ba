// The chip ID query and the calibration read: the handshake alone, which stops after the
// configuration read.
#include "base/strutil.h"
#include "engine/operations.h"

void ConfigurationQuery::ConfigurationRead() {
  if (kind == Kind::Block) return;  // the owner takes it from ConfigBlock
  if (kind == Kind::Calibration) {
    Events().CalibrationRead(Config());
    return;
  }
  Tell("[" + target.name + "]" + "   " + "Version " + std::to_string(wire::ConfigRevision(Config())) + "\r\r" +
           "Chip ID = " + HexDigits(static_cast<unsigned>(wire::ConfigDeviceId(Config())), 4),
       mtInformation);
}
