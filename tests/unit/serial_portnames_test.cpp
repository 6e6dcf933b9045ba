// Which device stands behind COM1..COM9.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include <list>

#include "envvar.h"
#include "base/textfile.h"
#include "serial/netdevice.h"
#include "serial/portdevice.h"
#include "serial/portnames.h"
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

// The chooser's list: the adapters by their by-id names (their ttyUSB not listed again), the
// other ttyUSB and ttyACM devices in number order, the COM ports given a device, the board.
TEST(PortNames, TheChooserListsTheDevicesPresentTheConfiguredPortsAndTheSimulatedBoard) {
  TempDir dev, exe;
  for (const char* name : {"ttyUSB0", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "null"}) dev.Write(name, "");
  ASSERT_EQ(::mkdir(dev.File("serial").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dev.File("serial/by-id").c_str(), 0755), 0);
  const std::string ftdi = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  ASSERT_EQ(::symlink("../../ttyUSB0", dev.File("serial/by-id/" + ftdi).c_str()), 0);
  ASSERT_EQ(::symlink("../../gone", dev.File("serial/by-id/usb-unplugged").c_str()), 0);
  WriteTextLinesSafely(exe.File("ports.dat"), {"COM2=tcp://lab:7001", "COM4=/dev/ttyS0"});
  EnvVar com3("KORVANTA_COM3", "rfc2217://bench.local:7000");
  std::list<EnvVar> unset;
  for (int n : {1, 2, 4, 5, 6, 7, 8, 9}) unset.emplace_back(("KORVANTA_COM" + std::to_string(n)).c_str(), nullptr);

  std::vector<std::pair<std::string, std::string>> listed;
  for (const PortChoice& c : ListPortChoices(dev.Path(), exe.Path())) listed.emplace_back(c.text, c.port);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {ftdi + " (ttyUSB0)", dev.File("serial/by-id/" + ftdi)},
      {dev.File("ttyUSB2"), dev.File("ttyUSB2")},
      {dev.File("ttyUSB10"), dev.File("ttyUSB10")},
      {dev.File("ttyACM0"), dev.File("ttyACM0")},
      {"COM2  tcp://lab:7001", "2"},
      {"COM3  rfc2217://bench.local:7000", "3"},
      {"COM4  /dev/ttyS0", "4"},
      {"Simulated board (sim)", "sim"},
  };
  EXPECT_EQ(listed, expected);
}

TEST(PortNames, NetworkAddressesAreCheckedBeforeAnyConnection) {
  struct Case {
    const char* name;
    bool good;
    const char* host;
    int port;
    const char* text;  // HostPort, or the reason
  } cases[] = {
      {"rfc2217://lab:7000", true, "lab", 7000, "lab:7000"},
      {"TCP://10.0.0.5:1", true, "10.0.0.5", 1, "10.0.0.5:1"},
      {"tcp://[::1]:65535", true, "::1", 65535, "[::1]:65535"},
      {"rfc2217://lab", false, "", 0, "no port (the form is rfc2217://HOST:PORT)"},
      {"tcp://:7000", false, "", 0, "no host (the form is tcp://HOST:PORT)"},
      {"tcp://lab:0", false, "", 0, "the port lies outside 1-65535 (the form is tcp://HOST:PORT)"},
      {"tcp://lab:70000", false, "", 0, "the port lies outside 1-65535 (the form is tcp://HOST:PORT)"},
      {"tcp://lab:7000/x", false, "", 0, "the port is not a number (the form is tcp://HOST:PORT)"},
      {"tcp://::1:7000", false, "", 0, "an IPv6 address goes in brackets (the form is tcp://HOST:PORT)"},
      {"rfc2217://a b:7000", false, "", 0, "not a host name (the form is rfc2217://HOST:PORT)"},
  };
  for (const Case& c : cases) {
    NetAddress a;
    std::string error;
    EXPECT_TRUE(IsNetworkPortName(c.name)) << c.name;
    ASSERT_EQ(ParseNetAddress(c.name, a, error), c.good) << c.name << ": " << error;
    if (c.good) {
      EXPECT_EQ(a.host, c.host);
      EXPECT_EQ(a.port, c.port);
      EXPECT_EQ(a.HostPort(), c.text);
    } else {
      EXPECT_EQ(error, c.text) << c.name;
    }
  }
  EXPECT_FALSE(IsNetworkPortName("/dev/ttyUSB0"));
  EXPECT_FALSE(IsNetworkPortName("sim:chip=16F84A"));
  // A bad address becomes a device that says why it cannot be opened, without a connection.
  TestHost host;
  auto device = CreatePortDeviceFor("rfc2217://lab", host);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->Open(), EINVAL);
  EXPECT_EQ(device->OpenErrorText(EINVAL), "no port (the form is rfc2217://HOST:PORT)");
  EXPECT_TRUE(device->HasResetLine());
  EXPECT_FALSE(CreatePortDeviceFor("tcp://lab:7000", host)->HasResetLine());
}

}  // namespace
