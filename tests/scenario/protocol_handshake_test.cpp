// The receive state machine's shared states, fed byte by byte over a fake line: the hello and
// its model matching, the handshake with split and bad replies, the queries and the probe.
#include <gtest/gtest.h>

#include "engine/wire.h"
#include "protorig.h"

namespace {

using wire::Bytes;

const std::string kBlock(26, '\0');  // a configuration block: chip ID 0000, everything 0

// The handshake up to the configuration read for the 16F84A (chip ID 0560).
std::string Config(int chipIdWord = 0x0561) { return "C" + wire::WordLowFirst(chipIdWord) + std::string(24, '\x0F'); }

TEST(Handshake, SplitRepliesAreGatheredAndBadLengthsWaitForTheTimeOut) {
  LineRig rig;
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  fm.ReadButtClick();
  EXPECT_EQ(fm.StatusLabel.Caption, "Checking for 16F84A...");
  EXPECT_EQ(fm.Protocol.ProtocolState, psVariablesReply);
  // The reply to the variables is two bytes long, so a lone "P" is kept in the buffer and the
  // state does not move.
  rig.Feed("P");
  EXPECT_EQ(fm.Protocol.ProtocolState, psVariablesReply);
  rig.Feed("I");  // "PI" in two events
  EXPECT_EQ(fm.Protocol.ProtocolState, psModelReply);
  EXPECT_EQ(rig.line.sent.back(), 0x14);
  // The board gives its model number, and 1 matches the model the window is set to, so the
  // handshake goes on.
  rig.Feed(Bytes({1}));
  EXPECT_EQ(fm.Protocol.ProtocolState, psVoltagesOnReply);
  rig.Feed("V");
  EXPECT_EQ(fm.Protocol.ProtocolState, psConfigReply);
  const std::string config = Config();
  rig.Feed(config.substr(0, 10));  // a configuration reply split 10 + 17
  EXPECT_EQ(fm.Protocol.ProtocolState, psConfigReply);
  rig.Feed(config.substr(10));
  EXPECT_EQ(fm.Protocol.ProtocolState, psChipCheck);
  // The leading "C" only marks the reply and is cut off, which leaves 26 of the 27 bytes.
  EXPECT_EQ(fm.Protocol.ConfigBlock, config.substr(1));
  EXPECT_EQ(rig.line.sent.back(), 0x05);
  // The lower-case "v" answers 0x05 and the capital "V" answers 0x04, so the case of the letter
  // matters.
  rig.Feed("v");
  EXPECT_EQ(fm.Protocol.ProtocolState, psReadStart);
  EXPECT_EQ(rig.line.sent.back(), 0x04);
  EXPECT_TRUE(rig.rig.prompts.shown.empty());
}

TEST(Handshake, RepliesOfTheWrongLengthAreNeverTaken) {
  struct Case {
    const char* name;
    std::vector<std::string> before;  // replies that reach the state under test
    // Each of these is one byte too long: "PIX" has 3 where 2 are awaited, and the configuration
    // has 28 instead of 27. The right bytes at the start must not be enough for it to be taken.
    std::string bad;
    // The state in which the program has to stay: 10 is the wait for the reply to the variables
    // and 14 the wait for the configuration.
    int state;
  } cases[] = {
      {"P, I, X in one event", {}, "PIX", 10},
      {"a configuration reply of 28 bytes", {"PI", std::string(1, '\x01'), "V"}, Config() + "X", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineRig rig;
    TProjFm& fm = rig.Fm();
    rig.Select("16F84A");
    fm.ReadButtClick();
    for (const auto& reply : c.before) rig.Feed(reply);
    rig.Feed(c.bad);
    EXPECT_EQ(fm.Protocol.ProtocolState, c.state);
    // Remembered so that a reply taken by mistake is noticed through the next command it would
    // send.
    const size_t sentBefore = rig.line.sent.size();
    rig.rig.host.Advance(1300);  // the 14th tick after the last bytes comes 1.3 to 1.4 s later
    EXPECT_EQ(rig.line.sent.size(), sentBefore);  // nothing taken, nothing sent: the time-out
    rig.rig.host.Advance(100);
    EXPECT_EQ(rig.line.sent.back(), '?');
    EXPECT_EQ(fm.Protocol.ProtocolState, psProbeReply);
    EXPECT_TRUE(rig.rig.prompts.shown.empty());
  }
}

TEST(Hello, DroppedAndForeignGreetings) {
  LineRig rig;
  TProjFm& fm = rig.Fm();
  fm.Reset1Click();
  rig.rig.host.Advance(1000);  // the pulse
  rig.Feed("B");               // a lone "B" is dropped; the board is still awaited
  // If the "B" stayed in the buffer, the next greeting would be read as "BB" and a number and
  // would not be recognised.
  EXPECT_TRUE(fm.Protocol.RxBuffer.empty());
  EXPECT_TRUE(fm.Timer1.Enabled());
  rig.Feed("B\x06");  // a model above 5: back to idle without a word
  EXPECT_FALSE(fm.Timer1.Enabled());
  EXPECT_TRUE(rig.rig.prompts.shown.empty());

  fm.Reset1Click();
  rig.rig.host.Advance(1000);
  rig.Feed("B\x03");  // another model: the program switches to it and resets again
  EXPECT_EQ(rig.rig.prompts.LastText(),
            "Program mode = RT-21, connected board = RT-3.\r\rWill attempt to match the board");
  EXPECT_EQ(rig.rig.prompts.shown.back().type, mtInformation);
  // The change of model has to be complete before the second reset, as the next greeting is
  // compared with it. When the board answers 3 again, the two agree and no further box appears.
  EXPECT_EQ(fm.ProgrammerModel, 3);
  EXPECT_TRUE(fm.RT31.Checked);
  EXPECT_EQ(fm.StatusLabel.Caption, "Resetting Korvanta...");
  rig.rig.host.Advance(1000);
  rig.Feed("B\x03");
  EXPECT_EQ(fm.StatusLabel.Caption, "RT-3 board connected");
  EXPECT_FALSE(fm.Timer1.Enabled());
}

TEST(ModelCheck, XLeadsToCommandModeAgainAndAnotherModelIsRefused) {
  {
    LineRig rig;
    TProjFm& fm = rig.Fm();
    rig.Select("16F84A");
    fm.ReadButtClick();
    rig.Feed("PI");
    // An "X" in place of a model number is no error: the program asks for command mode again with
    // 0x50 and, after the "P", goes on to 0x04 without asking for the model a second time.
    rig.Feed("X");
    EXPECT_EQ(rig.line.sent.back(), 0x50);
    EXPECT_EQ(fm.Protocol.ProtocolState, psCommandModeAgain);
    rig.Feed("P");
    EXPECT_EQ(rig.line.sent.back(), 0x04);
    EXPECT_EQ(fm.Protocol.ProtocolState, psVoltagesOnReply);
  }
  {
    LineRig rig;
    TProjFm& fm = rig.Fm();
    rig.Select("16F84A");
    fm.ReadButtClick();
    rig.Feed("PI");
    bool timerStopped = false;
    // Looks at the timer while the box is up. If it kept running, the time-out could strike while
    // the user is still reading.
    rig.rig.prompts.onMessage = [&](const PromptRecord&) { timerStopped = !fm.Timer1.Enabled(); };
    rig.Feed(Bytes({3}));
    EXPECT_EQ(rig.rig.prompts.LastText(),
              "You are trying to connect to [ RT-21 ]\r\rPlease select [ RT-3 ] to match your programmer board.");
    EXPECT_TRUE(timerStopped);
    // The timer has to run again after the box, because the reply "Q" to the exit command 0x01 is
    // now awaited.
    EXPECT_TRUE(fm.Timer1.Enabled());
    EXPECT_EQ(rig.line.sent.back(), 0x01);
    EXPECT_EQ(fm.Protocol.ProtocolState, psExitReply);
    rig.Feed("Q");
    EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
  }
}

TEST(ModelCheck, AModelReplyAbove5IsADataErrorOrClosesTheQuietWindow) {
  for (bool quiet : {false, true}) {
    LineRig rig;
    TProjFm& fm = rig.Fm();
    // Has to be set before the operation starts, as it decides how the bad reply is dealt with:
    // the quiet window closes without a box, the normal one reports the error and resets the
    // board.
    fm.QuietMode = quiet;
    rig.Select("16F84A");
    fm.ReadButtClick();
    rig.Feed("PI");
    rig.Feed(Bytes({7}));
    if (quiet) {
      EXPECT_TRUE(fm.Closed);
      EXPECT_TRUE(rig.rig.prompts.shown.empty());
    } else {
      EXPECT_EQ(rig.rig.prompts.LastText(), "Received data error.\r\rAbout to apply reset...");
      EXPECT_EQ(fm.StatusLabel.Caption, "Resetting Korvanta...");
      EXPECT_FALSE(fm.Closed);
    }
  }
}

// The box names the chip found by the chip file's entries (those the selector leaves out too).
TEST(ChipCheck, AnotherChipIdAsksAndNoEndsTheChain) {
  const struct {
    int idWord;
    TModalResult answer;
    const char* found;
  } cases[] = {{0x0FC1, mrNo, "a chip with ID 0FC0 (12F675)"},
               {0x0FC1, mrYes, "a chip with ID 0FC0 (12F675)"},
               {0x2AA3, mrNo, "a chip with ID 2AA0 (no chip of the chip file)"}};
  for (const auto& c : cases) {
    const TModalResult answer = c.answer;
    LineRig rig;
    TProjFm& fm = rig.Fm();
    rig.Select("16F84A");
    fm.ReadButtClick();
    rig.Feed("PI");
    rig.Feed(Bytes({1}));
    rig.Feed("V");
    rig.rig.prompts.Answer(answer);
    bool timerStopped = false;
    rig.rig.prompts.onMessage = [&](const PromptRecord&) { timerStopped = !fm.Timer1.Enabled(); };
    rig.Feed(Config(c.idWord));  // another chip in the socket
    rig.Feed("v");
    EXPECT_EQ(rig.rig.prompts.LastText(), "The programmer does not recognise the [16F84A] processor\r\rContinue anyway?\r\rThe socket holds " +
                                              std::string(c.found) + ".");
    EXPECT_EQ(rig.rig.prompts.shown.back().buttons, static_cast<TMsgDlgButtons>(mbYesNo));
    EXPECT_TRUE(timerStopped);
    if (answer == mrNo) {
      EXPECT_EQ(rig.line.sent.back(), 0x01);
      EXPECT_EQ(fm.Protocol.ProtocolState, psExitReply);
    } else {
      EXPECT_EQ(rig.line.sent.back(), 0x04);
      EXPECT_EQ(fm.Protocol.ProtocolState, psReadStart);
    }
    EXPECT_TRUE(fm.Timer1.Enabled());
  }
}

TEST(ChipCheck, AChipWithoutIdNeverAsks) {
  LineRig rig;
  TProjFm& fm = rig.Fm();
  rig.Select("12C508A");
  // The value FFFF marks a chip without an ID; it switches off the comparison, so the 0x1234 fed
  // below raises no question.
  ASSERT_EQ(fm.Chip.ChipId, 0xFFFF);
  fm.ReadButtClick();
  EXPECT_EQ(fm.StatusLabel.Caption, "Initializing...");
  rig.Feed("PI");
  rig.Feed(Bytes({1}));
  rig.Feed("V");
  rig.Feed(Config(0x1234));
  rig.Feed("v");
  EXPECT_TRUE(rig.rig.prompts.shown.empty());
  EXPECT_EQ(fm.Protocol.ProtocolState, psReadStart);
}

TEST(ProtocolQuery, TheFirmwaresProtocolAgainstP018) {
  struct {
    // The first "P" answers the command mode byte 0x50, and the other four characters are the
    // protocol number asked for with 0x15.
    const char* reply;
    const char* text;
  } cases[] = {
      {"PP018", "Korvanta: P018   Firmware: P018\r\rSystem is matched."},
      {"PP017", "Korvanta: P018   Firmware: P017\r\rSystem missmatch.\r\rPlease use old Korvanta to update firmware to "
                "match new Korvanta."},
  };
  for (auto c : cases) {
    LineRig rig;
    TProjFm& fm = rig.Fm();
    fm.Version1Click();
    // Both bytes go out one after the other without waiting for the "P" between them, which is why
    // a single reply of five bytes can answer them.
    EXPECT_EQ(rig.line.sent.substr(rig.line.sent.size() - 2), Bytes({0x50, 0x15}));
    EXPECT_EQ(fm.Protocol.ProtocolState, psProtocolReply);
    EXPECT_TRUE(fm.ButtonPanel.Enabled);  // the query leaves the window usable
    rig.Feed(c.reply);
    EXPECT_EQ(rig.rig.prompts.LastText(), c.text);
    // The status stays on the query after its box has closed and turns to "Ready" only when the
    // board confirms the exit with "Q".
    EXPECT_EQ(fm.StatusLabel.Caption, "Protocol Number...");
    rig.Feed("Q");
    EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
    EXPECT_FALSE(fm.Timer1.Enabled());
  }
}

TEST(Probe, TheBoardsAnswerToAnUnsupportedFunction) {
  ProtoRig rig("chip=16F84A,fault=unsupported:ReadRom");
  TProjFm& fm = rig.Fm();
  rig.Select("16F84A");
  fm.ReadButtClick();
  ASSERT_TRUE(rig.RunUntilIdle());
  // This must be the only box: the board has answered the probe, so it is not reported as silent
  // and no reset follows.
  EXPECT_EQ(rig.Texts(), std::vector<std::string>{"Received function not supported by this firmware version."});
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
  EXPECT_TRUE(fm.ButtonPanel.Enabled);
}

}  // namespace
