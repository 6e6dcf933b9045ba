// korvanta-board, the simulated board on a pseudo-terminal, reached by the program's own
// serial component over the real tty path.
#include <gtest/gtest.h>

#include <unistd.h>

#include "boardprocess.h"
#include "scriptedprompts.h"
#include "base/loophost.h"
#include "base/textfile.h"
#include "serial/tserial.h"
#include "simrig.h"
#include "tempdir.h"

namespace {

TEST(SimPty, TSerialOnKorvantaBoardGetsTheHelloAndTheProtocol) {
  TempDir dir;
  const std::string link = dir.File("com1");
  BoardProcess board({link, "model=3", "state=" + dir.File("chip.state")}, dir.File("board.out"));
  ASSERT_GT(board.pid, 0);
  ASSERT_TRUE(WaitForLink(link, 5000)) << board.Output();

  LoopHost host;
  ScriptedPrompts prompts;
  std::string received;
  {
    TSerial serial(host);
    serial.OnErrorMessage = [&](const std::string& text) { prompts.MessageDlg(text, mtError, mbOK); };
    serial.SetBaudrate(19200);
    serial.SetDataBits(d8bit);
    serial.SetCheckParity(false);
    serial.NotifyErrors = neEvent;
    serial.OnRxData = [&](TSerial& s) {
      uint8_t b;
      while (s.ReadByte(b)) received += static_cast<char>(b);
    };
    serial.SetPortOpener([&](int) { return CreatePortDeviceFor(link, host); });

    serial.SetActive(true);
    ASSERT_TRUE(serial.Active());
    // No modem lines on a pty: the board greets because the port was opened.
    EXPECT_TRUE(host.RunUntil([&] { return received.size() >= 2; }, 3000));
    EXPECT_EQ(HexBytes(received), HexBytes(Bytes({'B', 3})));

    received.clear();
    serial.WriteString(Bytes({0x50, 0x15}));
    EXPECT_TRUE(host.RunUntil([&] { return received.size() >= 5; }, 3000));
    EXPECT_EQ(received, "PP018");
    received.clear();
    serial.WriteByte(0x01);
    EXPECT_TRUE(host.RunUntil([&] { return !received.empty(); }, 3000));
    EXPECT_EQ(received, "Q");

    // Closing and opening the port again is a reset: another hello.
    received.clear();
    serial.SetActive(true);
    EXPECT_TRUE(host.RunUntil([&] { return received.size() >= 2; }, 3000));
    EXPECT_EQ(HexBytes(received), HexBytes(Bytes({'B', 3})));
  }
  EXPECT_TRUE(prompts.shown.empty());

  // SIGTERM: a clean end, the state saved and the link gone.
  EXPECT_EQ(board.Stop(), 0) << board.Output();
  EXPECT_FALSE(WaitForLink(link, 10));
  EXPECT_TRUE(FileExists(dir.File("chip.state")));
  EXPECT_NE(board.Output().find("socket: 16F84A"), std::string::npos) << board.Output();
}

TEST(SimPty, KorvantaBoardCommandLine) {
  TempDir dir;
  {
    BoardProcess help({"--help"}, dir.File("help.out"));
    EXPECT_EQ(help.Wait(), 0);
    EXPECT_NE(help.Output().find("Usage: korvanta-board"), std::string::npos);
    EXPECT_NE(help.Output().find("fault="), std::string::npos);
  }
  {
    BoardProcess bad({dir.File("com1"), "model=7"}, dir.File("bad.out"));
    EXPECT_EQ(bad.Wait(), 2);
    EXPECT_NE(bad.Output().find("model=7"), std::string::npos) << bad.Output();
  }
  {
    // A file that is not a link is never replaced.
    dir.Write("taken", "keep me");
    BoardProcess taken({dir.File("taken")}, dir.File("taken.out"));
    EXPECT_EQ(taken.Wait(), 1);
    EXPECT_EQ(dir.Read("taken"), "keep me");
    EXPECT_NE(taken.Output().find("not a symbolic link"), std::string::npos) << taken.Output();
  }
  {
    // Commands on standard input.
    BoardProcess board({dir.File("com2"), "model=3"}, dir.File("cmd.out"));
    ASSERT_TRUE(WaitForLink(dir.File("com2"), 5000));
    const std::string commands = "remove\nstatus\nreinsert\nquit\n";
    ASSERT_EQ(::write(board.input, commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
    EXPECT_EQ(board.Wait(), 0);
    const std::string out = board.Output();
    EXPECT_NE(out.find("the chip is out of the socket"), std::string::npos) << out;
    EXPECT_NE(out.find("socket: empty; port closed"), std::string::npos) << out;
    EXPECT_NE(out.find("the chip is back in the socket"), std::string::npos) << out;
  }
}

}  // namespace
