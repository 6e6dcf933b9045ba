// The whole serial path in real time: the main window on the real-time host, its port on a
// pseudo-terminal named through the environment, a silent board on the master side.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixture.h"
#include "ptypair.h"
#include "base/loophost.h"
#include "base/textfile.h"
#include "slowtests.h"

namespace {

SLOW_TEST(PortRealTime, ASilentBoardOnARealPortGivesTheResetFailureAndTheProbe) {
  TempDir dir;
  std::string chipFile;
  ReadFileBytes(SourcePath("resources/chipinfo.cid"), chipFile);
  dir.Write("chipinfo.cid", chipFile);
  PtyPair board;
  ::setenv("KORVANTA_COM1", board.slave.c_str(), 1);
  LoopHost host;
  ScriptedPrompts prompts;
  int64_t boxAt = -1;
  prompts.onMessage = [&](const PromptRecord&) { boxAt = host.NowMs(); };
  {
    TProjFm fm(host, prompts, dir.Path());
    ASSERT_TRUE(host.RunUntil([&] { return !fm.StartupPending; }, 3000));
    ::unsetenv("KORVANTA_COM1");
    ASSERT_TRUE(fm.Serial1.Active());
    EXPECT_EQ(fm.ComLabel.Caption, "COM 1");
    const int64_t pulseEnd = host.NowMs();

    ASSERT_TRUE(host.RunUntil([&] { return !prompts.shown.empty(); }, 4000));
    EXPECT_GE(boxAt - pulseEnd, 1390);
    const std::string start = "Reset failed. Please check...\r\rCommunications port, currently [ COM 1 ]\r";
    EXPECT_EQ(prompts.shown[0].text.substr(0, start.size()), start);

    // An exchange that stops: the probe goes out on the line.
    fm.Protocol.Resetting = false;
    fm.Protocol.ProtocolState = psVariablesReply;
    fm.Timer1.SetEnabled(true);
    const int64_t stopped = host.NowMs();
    EXPECT_TRUE(host.RunUntil([&] { return fm.Protocol.ProtocolState == psProbeReply; }, 2500));
    EXPECT_GE(host.NowMs() - stopped, 1390);
    EXPECT_EQ(board.Receive(1000, 1), "?");
  }
  EXPECT_EQ(prompts.shown.size(), 1u);  // the pseudo-terminal's refused modem lines stay silent
}

}  // namespace
