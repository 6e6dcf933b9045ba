#include "protorig.h"

#include <gtest/gtest.h>

#include "base/strutil.h"
#include "simdevice.h"

namespace {

void WriteModel(CoreRig& rig, int model) {
  // Port 1, no saved chip, auto-update off, the board model.
  rig.dir.Write("pro.dat", "1\r\n-1\r\n-1\r\n\r\nF\r\n" + std::to_string(model) + "\r\n");
}

}  // namespace

ProtoRig::ProtoRig(const std::string& simOptions, int model, const std::string& chipFile)
    : rig(chipFile.empty()), options(simOptions) {
  if (!chipFile.empty()) rig.dir.Write("chipinfo.cid", chipFile);
  WriteModel(rig, model);
  TProjFm& fm = rig.Create();
  // The opener runs at each opening of the port and reads `options` then. It captures `this`, so
  // the rig must not move while the program can still open a port.
  fm.Serial1.SetPortOpener([this](int) {
    std::string spec = "sim:" + options;
    if (options.find("chipfile=") == std::string::npos) spec += ",chipfile=" + rig.dir.File("chipinfo.cid");
    return TapDevice(CreatePortDeviceFor(spec, rig.host), wire);
  });
  rig.StartUp();
  EXPECT_TRUE(RunUntilIdle()) << "the board did not greet";
  EXPECT_TRUE(fm.Serial1.Active());
}

SimChip& ProtoRig::Chip() { return *LastSimSession()->board->Chip(); }

void ProtoRig::Select(const std::string& name) { SelectByName(Fm(), name); }

bool ProtoRig::RunUntilIdle(int64_t maxMs) {
  TProjFm& fm = Fm();
  // Both conditions must hold together, the idle state and a stopped Timer1. They are tested
  // before the first step, so a program already idle costs no virtual time.
  return rig.host.RunUntil([&] { return fm.Protocol.ProtocolState == psIdle && !fm.Timer1.Enabled(); }, maxMs);
}

LineRig::LineRig(int model) {
  WriteModel(rig, model);
  TProjFm& fm = rig.Create();
  fm.Serial1.SetPortOpener(line.Opener());
  rig.StartUp();        // opens the port and starts the reset pulse
  rig.host.Advance(1);  // the pulse ends; the program waits for the hello
  // The hello is 'B' followed by the model as one raw byte, the same number that WriteModel put
  // into pro.dat.
  Feed("B" + std::string(1, static_cast<char>(model)));
  EXPECT_EQ(fm.Protocol.ProtocolState, psIdle);
  EXPECT_FALSE(fm.Timer1.Enabled());
  // Drops the records of start-up, so that a test sees only the boxes it causes itself.
  rig.prompts.Clear();
}

void LineRig::Feed(const std::string& bytes) {
  line.Feed(bytes);
  rig.host.Advance(1);
}

void LineRig::Select(const std::string& name) { SelectByName(Fm(), name); }
