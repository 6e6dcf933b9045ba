// Which device stands behind COM1..COM9.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "envvar.h"
#include "serial/portnames.h"
#include "serial/portdevice.h"
#include "shell/textfile.h"
#include "tempdir.h"
#include "testhost.h"

namespace {

TEST(PortNames, ThePortsFileLineOfThePort) {
  // Covers a comment, lower case with blanks around name and value, an empty value, a number that
  // begins with another port's digit, and a line without an equals sign.
  const std::vector<std::string> lines = {"# my ports", "COM1=/dev/ttyS0", " com2 = /dev/ttyACM0 ", "COM3=",
                                          "COM4=sim:model=3", "COM12=/dev/x", "junk"};
  EXPECT_EQ(PortFromPortsFile(lines, 1), "/dev/ttyS0");
  EXPECT_EQ(PortFromPortsFile(lines, 2), "/dev/ttyACM0");
  EXPECT_EQ(PortFromPortsFile(lines, 3), "");  // empty: not given
  // The value has an equals sign of its own, so only the first one on the line separates name from
  // value.
  EXPECT_EQ(PortFromPortsFile(lines, 4), "sim:model=3");
  EXPECT_EQ(PortFromPortsFile(lines, 5), "");
}

TEST(PortNames, TheVariableComesFirstThenThePortsFileThenTheUsbDevice) {
  TempDir dir;
  // A value in the tester's own environment would win over the ports file, so both variables are
  // cleared first.
  EnvVar unset6("KORVANTA_COM6", nullptr);
  EnvVar unset7("KORVANTA_COM7", nullptr);
  // Ports count from 1 and USB devices from 0, so port 7 falls back to ttyUSB6.
  EXPECT_EQ(ResolvePortNameIn(7, dir.Path()), "/dev/ttyUSB6");
  EXPECT_EQ(ResolvePortNameIn(1, ""), "/dev/ttyUSB0");
  WriteTextLinesSafely(dir.File("ports.dat"), {"COM6=/dev/ttyS1", "COM7=sim"});
  EXPECT_EQ(ResolvePortNameIn(6, dir.Path()), "/dev/ttyS1");
  EXPECT_EQ(ResolvePortNameIn(7, dir.Path()), "sim");
  {
    EnvVar set("KORVANTA_COM7", "/dev/pts/9");
    EXPECT_EQ(ResolvePortNameIn(7, dir.Path()), "/dev/pts/9");
  }
  {
    // A variable that is set but empty counts as not given, so the file's COM6 line still applies.
    EnvVar empty("KORVANTA_COM6", "");
    EXPECT_EQ(ResolvePortNameIn(6, dir.Path()), "/dev/ttyS1");
  }
  // Ports run from 1 to 9; a number outside that range gives an empty name, for which
  // CreatePortDeviceFor returns no device.
  EXPECT_EQ(ResolvePortNameIn(0, dir.Path()), "");
  EXPECT_EQ(ResolvePortNameIn(10, dir.Path()), "");
}

TEST(PortNames, TheExecutablesFolderIsFound) {
  const std::string dir = ExecutableDir();
  ASSERT_FALSE(dir.empty());
  // The trailing slash lets callers append a file name directly, as the next check does.
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(FileExists(dir + "unit_tests"));
}

TEST(PortNames, SimOpensTheRegisteredBoardWithItsOptionsAndNothingWithoutOne) {
  TestHost host;
  std::vector<std::string> options;
  // The factory only records what it is given. It refers to the local options vector, so it is
  // taken out again before the test ends.
  SetSimPortFactory([&](const std::string& o, Host&) -> std::unique_ptr<PortDevice> {
    options.push_back(o);
    return nullptr;
  });
  CreatePortDeviceFor("sim", host);
  CreatePortDeviceFor("sim:model=3,chip=16F84A", host);
  // The text after "sim:" is passed on unparsed; a bare "sim" gives empty options.
  EXPECT_EQ(options, (std::vector<std::string>{"", "model=3,chip=16F84A"}));
  SetSimPortFactory(nullptr);
  EXPECT_EQ(CreatePortDeviceFor("sim", host), nullptr);
  EXPECT_EQ(CreatePortDeviceFor("", host), nullptr);
}

TEST(PortNames, ADeviceNameIsOnlyEverOpenedAsAPath) {
  TestHost host;
  TempDir dir;
  // If a shell ever saw this name, the part after the semicolon would create the file, and the #
  // would hide anything appended.
  const std::string spec = "/nonexistent; touch " + dir.File("made") + " #";
  auto device = CreatePortDeviceFor(spec, host);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->Name(), spec);
  // Creating the device opens nothing; a wrong name shows only here, as the errno value Open
  // returns.
  EXPECT_EQ(device->Open(), ENOENT);
  EXPECT_FALSE(FileExists(dir.File("made")));
}

}  // namespace
