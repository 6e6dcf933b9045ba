// Opening the port, the board reset, the reply time-out and the port commands, in virtual
// time over a fake line that records the modem lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "engine/programmer.h"
#include "fixture.h"
#include "recordingport.h"

namespace {

// The tests compare this text with the box as a whole, so a changed wording in the program has to
// be changed here too.
const char* kPortProblem = "There appears to be a problem accessing the COM Port";
const char* kNotResponding = "The board is not responding\r\rAbout to apply reset...";

// The extra part is put in without a separator, so it must bring its own closing \r: "Serial / USB
// switch\r" adds a line between the port and the board connections, and "" adds none.
std::string FailureText(const std::string& port, const std::string& extra, const std::string& model) {
  return "Reset failed. Please check...\r\rCommunications port, currently [ " + port + " ]\r" + extra +
         "Board connections and power\rMode =  [ " + model + " ], make sure this setting matches programmer board";
}

// The main window on a fake line, started up with the given port, model and polarity.
struct PortRig {
  // The order of these members matters: line needs rig.host and fm comes from rig.Create(), so rig
  // is built first. Destruction runs the other way, line before rig, which is why the destructor
  // has to drop the window by hand.
  CoreRig rig;
  FakeLine line{rig.host};
  TProjFm& fm;
  std::vector<std::pair<int64_t, std::string>> boxes;  // (time, text)
  // Holds one caption for each entry in boxes, at the same index. It is taken while the box is up
  // because the caption can change as soon as the box closes, as from "Reset error..." to "Ready".
  std::vector<std::string> statusAtBox;

  // StartUp opens the port and sends the first reset, so the settings file, the failing ports, the
  // opener and the message hook all have to be in place before it runs. Without the opener the
  // window would not use the fake line, and without the hook a box shown during start-up would be
  // missing from boxes.
  explicit PortRig(int port = 1, int model = 1, bool positive = true, std::set<int> failing = {})
      : fm(rig.Create()) {
    rig.dir.Write("pro.dat", std::to_string(port) + "\r\n-1\r\n-1\r\n\r\nT\r\n" + std::to_string(model) + "\r\n" +
                                 (positive ? "T" : "F") + "\r\n");
    line.failingPorts = std::move(failing);
    fm.Serial1.SetPortOpener(line.Opener());
    // The hook keeps a pointer to this object, so a PortRig must stay where it was built and not
    // be copied or moved.
    rig.prompts.onMessage = [this](const PromptRecord& r) {
      boxes.emplace_back(rig.host.now, r.text);
      statusAtBox.push_back(fm.StatusLabel.Caption);
    };
    rig.StartUp();
  }
  ~PortRig() { rig.fm.reset(); }  // the window closes its port before the line goes
  // Back to idle, as after a greeting, with the records cleared.
  void Idle() {
    // This stops Timer1 and unlocks the window, but it leaves Protocol.Resetting true. A test that
    // wants an ordinary exchange has to clear that flag itself.
    fm.ResetSerial(true);
    Forget();
  }
  // Only the records go; the port, the timers, the protocol state and the virtual time stay as
  // they are. The line.opened list is kept too, so its size still counts the opening at start-up.
  void Forget() {
    line.changes.clear();
    line.sent.clear();
    rig.prompts.Clear();
    rig.host.sleeps.clear();
    boxes.clear();
    statusAtBox.clear();
  }
  // The DTR level changes on one device as (time since t0, level); of several changes in
  // the same millisecond (closing and opening again) the last one counts.
  std::vector<std::pair<int64_t, bool>> Dtr(const std::string& device, int64_t t0) const {
    std::vector<std::pair<int64_t, bool>> out;
    for (const LineChange& c : line.changes) {
      if (c.device != device || c.line != 1) continue;
      // The earlier entry of the same millisecond is taken out before the levels are compared.
      // With {0, up} and {200, down} stored, another change to up at 200 removes the second entry
      // and then adds nothing, as the line was up all along.
      if (!out.empty() && out.back().first == c.time - t0) out.pop_back();
      // A repeated level is left out, but the first change since the records were cleared is kept
      // even if the line already had that level.
      if (out.empty() || out.back().second != c.on) out.emplace_back(c.time - t0, c.on);
    }
    return out;
  }
  // True only if all six are disabled, so a false result means that at least one of them is
  // usable, not that all are.
  bool Locked() const {
    return !fm.ButtonPanel.Enabled && !fm.ChipSelect.Enabled && !fm.File1.Enabled && !fm.Programmer1.Enabled &&
           !fm.Options1.Enabled && !fm.Help1.Enabled;
  }
};

TEST(PortActivation, StartUpOpensThePortShowsItAndResetsTheBoard) {
  PortRig r;
  EXPECT_TRUE(r.fm.Serial1.Active());
  EXPECT_EQ(r.line.openDevice, "fake1");
  EXPECT_EQ(r.fm.ComLabel.Caption, "COM 1");
  EXPECT_TRUE(r.fm.ComLabel.ShowHint);
  EXPECT_EQ(r.fm.ComLabel.Hint, "Double click to change port");
  EXPECT_EQ(r.fm.StatusLabel.Caption, "Resetting Korvanta...");
  // Start-up ends with the greeting still awaited: the timer runs and the window stays locked
  // until the board answers or the time-out comes.
  EXPECT_TRUE(r.rig.host.TimerRunning("Timer1"));
  EXPECT_TRUE(r.Locked());
  // The component's own settings for the board's line.
  EXPECT_EQ(r.fm.Serial1.Baudrate(), 19200);
  EXPECT_EQ(r.fm.Serial1.DataBits(), d8bit);
  EXPECT_EQ(r.fm.Serial1.Parity(), paNone);
  EXPECT_FALSE(r.fm.Serial1.CheckParity());
}

TEST(PortActivation, TheResetPulseDrivesDtrAgainstTheRunLevelForOneSecond) {
  struct Case {
    int model;
    bool positive;
    // The level DTR rests at while the board runs. Polarity decides it for models 1 and 2 here,
    // while model 3 gets 0 although its polarity is positive.
    int level;
  } cases[] = {{1, true, 1}, {2, false, 0}, {3, true, 0}};
  for (const Case& c : cases) {
    PortRig r(1, c.model, c.positive);
    // Start-up has already sent one pulse and left Timer1 running. Clearing both makes the changes
    // and the sleep below belong to the click alone.
    r.Idle();
    ASSERT_EQ(r.fm.ResetLevel, c.level);
    const int64_t t0 = r.rig.host.now;
    // The pulse is a single sleep of 1000 ms, so the window has to be repainted by the command
    // itself for the new status to show; the count must therefore rise during the click.
    const int repaints = r.rig.host.repaints;
    r.fm.Reset1Click();
    const bool run = c.level == 1;
    // The pulse goes to the opposite of the run level and back: for level 1 the list is {0, down},
    // {1000, up}, for level 0 it is {0, up}, {1000, down}.
    EXPECT_EQ(r.Dtr("fake1", t0), (std::vector<std::pair<int64_t, bool>>{{0, !run}, {1000, run}})) << c.model;
    EXPECT_EQ(r.rig.host.sleeps, std::vector<int>{1000});
    EXPECT_GT(r.rig.host.repaints, repaints);
    EXPECT_EQ(r.fm.StatusLabel.Caption, "Resetting Korvanta...");
    EXPECT_TRUE(r.Locked());
    EXPECT_TRUE(r.fm.Protocol.Resetting);
    EXPECT_TRUE(r.rig.host.TimerRunning("Timer1"));
    EXPECT_TRUE(r.rig.prompts.shown.empty());
  }
}

TEST(PortActivation, ABoardThatNeverGreetsGivesTheResetFailure14TicksAfterThePulse) {
  struct Case {
    int port, model;
    bool portOpen;
    // The switch line is expected for models 1 and 2 and left out for models 3 and 0. A port that
    // could not be opened is named "None" instead of by its number.
    std::string text;
  } cases[] = {
      {1, 1, true, FailureText("COM 1", "Serial / USB switch\r", "RT-21")},
      {1, 2, false, FailureText("None", "Serial / USB switch\r", "RT-22")},
      {3, 3, true, FailureText("COM 3", "", "RT-3")},
      {2, 0, true, FailureText("COM 2", "", "RT-1")},
  };
  for (const Case& c : cases) {
    // Putting the case's own port in the failing set makes the opening at start-up fail.
    PortRig r(c.port, c.model, true, c.portOpen ? std::set<int>{} : std::set<int>{c.port});
    ASSERT_EQ(r.fm.Serial1.Active(), c.portOpen);
    if (!c.portOpen) {
      // Drops the port message from start-up, so that statusAtBox[0] below belongs to the reset
      // failure.
      r.Forget();
      r.fm.ResetProgrammer();  // as a model change does, with no port to pulse
    }
    // With an open port, the constructor returns when the start-up pulse is over, so the present
    // time is the end of the pulse.
    const int64_t pulseEnd = r.rig.host.now;
    r.boxes.clear();
    // The time-out takes 14 ticks of 100 ms. Stopping at 1399 and then going 1 ms further pins it
    // to the 14th tick exactly.
    r.rig.host.Advance(1399);
    EXPECT_TRUE(r.boxes.empty()) << c.model;
    r.rig.host.Advance(1);
    ASSERT_EQ(r.boxes.size(), 1u) << c.model;
    EXPECT_EQ(r.boxes[0].first, pulseEnd + 1400);
    EXPECT_EQ(r.boxes[0].second, c.text);
    EXPECT_EQ(r.rig.prompts.shown.back().type, mtError);
    EXPECT_EQ(r.statusAtBox[0], "Reset error...");
    EXPECT_EQ(r.fm.StatusLabel.Caption, "Ready");
    EXPECT_FALSE(r.fm.Protocol.Resetting);
    EXPECT_FALSE(r.rig.host.TimerRunning("Timer1"));
    EXPECT_FALSE(r.Locked());
    r.rig.host.Advance(3000);  // no retry
    EXPECT_EQ(r.boxes.size(), 1u);
  }
}

TEST(PortActivation, AnExchangeThatStopsGetsTheProbeThenTheBoardIsResetAgain) {
  PortRig r;
  r.Idle();
  // An operation has sent its variables and waits for the board.
  r.fm.DisableUserButtons();
  // Idle leaves this flag true, and the time-out would then be reported as a failed reset instead
  // of sending the probe.
  r.fm.Protocol.Resetting = false;
  r.fm.Protocol.ProtocolState = psVariablesReply;
  r.fm.Timer1.SetEnabled(true);
  const int64_t t0 = r.rig.host.now;

  r.rig.host.Advance(1399);
  EXPECT_EQ(r.line.sent, "");
  r.rig.host.Advance(1);
  EXPECT_EQ(r.line.sent, "?");
  EXPECT_EQ(r.fm.Protocol.ProtocolState, psProbeReply);
  EXPECT_TRUE(r.fm.Protocol.ProbeSent);
  EXPECT_FALSE(r.fm.Protocol.Resetting);
  // The probe does not start the count from 0 but from 10, so only 4 more ticks are needed to
  // reach 14. That gives 1400 + 400 = 1800 ms from t0 to the box.
  EXPECT_EQ(r.fm.Protocol.WatchdogTicks, 10);
  EXPECT_TRUE(r.rig.host.TimerRunning("Timer1"));
  EXPECT_TRUE(r.boxes.empty());

  r.rig.host.Advance(399);
  EXPECT_TRUE(r.boxes.empty());
  r.rig.host.Advance(1);
  ASSERT_EQ(r.boxes.size(), 1u);
  // The text has to become a std::string here, as the pair would otherwise hold a pointer and have
  // another type than the entries of boxes.
  EXPECT_EQ(r.boxes[0], std::make_pair(t0 + 1800, std::string(kNotResponding)));
  EXPECT_EQ(r.statusAtBox[0], "Error...");
  // Then a new reset: the pulse, and the greeting is awaited again.
  EXPECT_EQ(r.Dtr("fake1", t0), (std::vector<std::pair<int64_t, bool>>{{1800, false}, {2800, true}}));
  EXPECT_EQ(r.fm.Protocol.ProtocolState, psIdle);
  EXPECT_FALSE(r.fm.Protocol.ProbeSent);
  EXPECT_TRUE(r.fm.Protocol.Resetting);
  r.rig.host.Advance(1400);
  ASSERT_EQ(r.boxes.size(), 2u);
  EXPECT_EQ(r.boxes[1].second, FailureText("COM 1", "Serial / USB switch\r", "RT-21"));
  EXPECT_EQ(r.line.sent, "?");  // one probe only
}

TEST(PortActivation, EnteringZeroInThePortDialogKeepsTheOldPortOpen) {
  PortRig r;
  r.Idle();
  std::string proposed;
  // The handler plays the user: it fills in the field, presses the button and hands back the
  // result the button has set. The cast is right because the handler is registered under the name
  // of this form.
  r.rig.prompts.OnDialog("PortFm", [&](TForm& form) {
    auto& dialog = static_cast<TPortFm&>(form);
    proposed = dialog.PortEdit.Text;
    EXPECT_TRUE(dialog.PortEditFocused);
    dialog.PortEdit.Text = "0";
    dialog.BitBtn1Click();
    return dialog.ModalResult;
  });
  const int repaints = r.rig.host.repaints;
  r.fm.Port1Click();
  EXPECT_EQ(proposed, "1");
  ASSERT_EQ(r.rig.prompts.shown.size(), 1u);
  EXPECT_EQ(r.rig.prompts.shown[0].text, kPortProblem);
  EXPECT_EQ(r.rig.prompts.shown[0].type, mtError);
  EXPECT_EQ(r.fm.ComLabel.Caption, "COM x");
  EXPECT_FALSE(r.fm.ComLabel.ShowHint);
  EXPECT_TRUE(r.fm.Serial1.Active());
  EXPECT_EQ(r.fm.Serial1.Port(), 1);
  EXPECT_EQ(r.line.openDevice, "fake1");
  // One opening, the one from start-up, shows that the old port was kept and not closed and opened
  // again.
  EXPECT_EQ(r.line.opened.size(), 1u);
  EXPECT_GT(r.rig.host.repaints, repaints);
  // No reset follows, since the port did not change.
  EXPECT_FALSE(r.rig.host.TimerRunning("Timer1"));
}

TEST(PortActivation, ANewPortFromTheDialogIsOpenedAndReleased500MsLater) {
  struct Case {
    int model;
    std::vector<std::pair<int64_t, bool>> dtr;
  } cases[] = {
      {3, {{0, true}, {500, false}}},  // run level 0: the wait is the reset pulse
      {1, {{0, true}}},                // run level 1: raised at opening and kept
  };
  for (const Case& c : cases) {
    PortRig r(1, c.model);
    r.Idle();
    r.rig.prompts.OnDialog("PortFm", [](TForm& form) {
      auto& dialog = static_cast<TPortFm&>(form);
      dialog.PortEdit.Text = "2";
      dialog.BitBtn1Click();
      return dialog.ModalResult;
    });
    const int64_t t0 = r.rig.host.now;
    r.fm.Port1Click();
    EXPECT_EQ(r.line.openDevice, "fake2");
    EXPECT_EQ(std::count(r.line.opened.begin(), r.line.opened.end(), "fake2"), 1);  // opened once
    EXPECT_EQ(r.Dtr("fake1", t0), (std::vector<std::pair<int64_t, bool>>{{0, false}}));
    EXPECT_EQ(r.Dtr("fake2", t0), c.dtr) << c.model;
    EXPECT_EQ(r.line.changes.back().time - t0, 500);  // the release, whatever the level
    EXPECT_EQ(r.rig.host.sleeps, std::vector<int>{500});
    EXPECT_EQ(r.fm.ComLabel.Caption, "COM 2");
    EXPECT_TRUE(r.fm.ComLabel.ShowHint);
    EXPECT_TRUE(r.rig.host.TimerRunning("Timer1"));
    EXPECT_TRUE(r.Locked());
    EXPECT_TRUE(r.rig.prompts.shown.empty());
  }
}

TEST(PortActivation, ThePortCommandDoesNothingWhileAReplyIsAwaited) {
  PortRig r;  // the start-up reset awaits the greeting
  ASSERT_TRUE(r.rig.host.TimerRunning("Timer1"));
  r.fm.Port1Click();
  r.fm.RunCommand("ComLabelDblClick");
  EXPECT_TRUE(r.rig.prompts.dialogsShown.empty());
  // The running Timer1 is what blocked the command; stopping it is enough to let the dialog come
  // up.
  r.Idle();
  r.fm.RunCommand("ComLabelDblClick");  // the double click is the port command
  EXPECT_EQ(r.rig.prompts.dialogsShown, std::vector<std::string>{"PortFm"});
  EXPECT_EQ(r.line.opened.size(), 1u);  // cancelled: nothing changes
}

TEST(PortActivation, SerialOffAndOnAgainPulsesDtrAndAwaitsTheGreeting) {
  struct Case {
    int model;
    std::vector<std::pair<int64_t, bool>> dtr;
  } cases[] = {
      {3, {{0, true}, {400, false}}},               // level 0: 400 ms raised
      {1, {{0, true}, {200, false}, {400, true}}},  // level 1: 200 ms dropped
  };
  for (const Case& c : cases) {
    PortRig r(1, c.model);
    r.Idle();
    r.fm.RunCommand("SerialOff1Click");
    EXPECT_FALSE(r.fm.Serial1.Active());
    EXPECT_EQ(r.fm.SerialOff1.Caption, "Turn Serial &On");
    EXPECT_FALSE(r.fm.ComLabel.Enabled);
    EXPECT_FALSE(r.fm.ComLabel.ShowHint);
    EXPECT_EQ(r.line.DtrLevels().back().on, false);

    // Idle would not do here, as it also resets the protocol; only the records of switching off
    // have to go.
    r.Forget();
    const int64_t t0 = r.rig.host.now;
    r.fm.RunCommand("SerialOff1Click");
    EXPECT_TRUE(r.fm.Serial1.Active());
    EXPECT_EQ(r.fm.SerialOff1.Caption, "Turn Serial &Off");
    // After the opening at 0 ms, DTR goes against the run level at 200 ms and to the run level at
    // 400 ms. For level 0 the line is already up from the opening, so nothing shows at 200.
    EXPECT_EQ(r.Dtr("fake1", t0), c.dtr) << c.model;
    EXPECT_EQ(r.rig.host.sleeps, (std::vector<int>{200, 200}));
    EXPECT_EQ(r.fm.Protocol.ProtocolState, psIdle);
    EXPECT_TRUE(r.rig.host.TimerRunning("Timer1"));
    EXPECT_TRUE(r.Locked());
    EXPECT_TRUE(r.fm.ComLabel.Enabled);
    EXPECT_TRUE(r.fm.ComLabel.ShowHint);
    EXPECT_EQ(r.fm.ComLabel.Caption, "COM 1");
    r.rig.host.Advance(1400);  // no greeting: reported as after a reset
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.statusAtBox[0], "Reset error...");
  }
}

TEST(PortActivation, SerialOnThatFailsStaysTheCommandThatOpensThePortAndTriesAgainNextTime) {
  PortRig r;
  r.Idle();
  r.fm.SerialOff1Click();
  r.line.failingPorts = {1};
  r.fm.SerialOff1Click();
  EXPECT_FALSE(r.fm.Serial1.Active());
  EXPECT_EQ(r.fm.SerialOff1.Caption, "Turn Serial &On");
  EXPECT_TRUE(r.fm.SerialOff1.Enabled);
  ASSERT_EQ(r.rig.prompts.Texts().size(), 1u);
  EXPECT_EQ(r.rig.prompts.Texts()[0].rfind(std::string(kPortProblem) + "\r\r", 0), 0u) << r.rig.prompts.Texts()[0];
  EXPECT_EQ(r.fm.ComLabel.Caption, "COM x");
  EXPECT_FALSE(r.rig.host.TimerRunning("Timer1"));
  EXPECT_TRUE(r.rig.host.sleeps.empty());
  r.line.failingPorts.clear();
  r.fm.SerialOff1Click();  // the port is still closed: another try
  EXPECT_TRUE(r.fm.Serial1.Active());
}

TEST(PortActivation, ResetSerialReturnsEverythingToIdleAndKeepsReceivedBytes) {
  PortRig r;
  TProjFm& fm = r.fm;
  fm.DisableUserButtons();
  fm.ProgButt.Enabled = fm.LoadButt.Enabled = false;
  fm.ProgressBar1.Position = 40;
  fm.FlyForm.ProgressBar1.Position = 40;
  fm.Protocol.ProtocolState = psProgramRom;
  fm.Protocol.RxBuffer = "xyz";
  fm.Protocol.CancelRequested = fm.Protocol.ReplyError = true;
  fm.Protocol.ProbeSent = true;
  fm.Protocol.Resetting = false;
  fm.Protocol.WatchdogTicks = 9;
  fm.AutoProgram.Checked = true;
  fm.AutoLabel.Caption = "Auto";
  fm.OscCalFm.Panel1.Enabled = false;
  fm.ICSPMode1.Enabled = false;
  r.line.Feed("ab");

  fm.ResetSerial(false);
  EXPECT_NE(fm.StatusLabel.Caption, "Ready");
  fm.ResetSerial(true);
  EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
  EXPECT_FALSE(r.rig.host.TimerRunning("Timer1"));
  EXPECT_TRUE(fm.Protocol.Resetting);
  for (TControl* c : std::initializer_list<TControl*>{&fm.ChipSelect, &fm.ButtonPanel, &fm.File1, &fm.Programmer1,
                                                       &fm.Options1, &fm.Help1, &fm.ProgButt, &fm.LoadButt,
                                                       &fm.OscCalFm.Panel1, &fm.ICSPMode1})
    EXPECT_TRUE(c->Enabled) << c->Name;
  EXPECT_EQ(fm.ProgressBar1.Position, 0);
  EXPECT_EQ(fm.FlyForm.ProgressBar1.Position, 0);
  EXPECT_EQ(fm.Protocol.ProtocolState, psIdle);
  EXPECT_EQ(fm.Protocol.RxBuffer, "");
  EXPECT_FALSE(fm.Protocol.CancelRequested || fm.Protocol.ReplyError || fm.Protocol.ProbeSent);
  EXPECT_EQ(fm.Engine->BlankResult(), 0);
  EXPECT_EQ(fm.Protocol.WatchdogTicks, 0);
  EXPECT_FALSE(fm.AutoProgram.Checked);
  EXPECT_EQ(fm.AutoLabel.Caption, "");
  EXPECT_EQ(r.line.rx, "ab");  // aborting the reads drops nothing already received
}

TEST(PortActivation, TheLockLeavesCancelUsable) {
  PortRig r;
  // Clears the lock left by the start-up reset, so that the one checked below comes from
  // DisableUserButtons.
  r.Idle();
  r.fm.DisableUserButtons();
  EXPECT_TRUE(r.Locked());
  EXPECT_TRUE(r.fm.CanButt.Enabled);
  EXPECT_TRUE(r.fm.LoadButt.Enabled);  // locked through its panel
}

TEST(PortActivation, ResetNeedsAnOpenPort) {
  PortRig r(1, 1, true, {1});
  // Removes the message about the failed opening, so that Texts holds just what the command says.
  r.Forget();
  r.fm.RunCommand("Reset1Click");
  EXPECT_EQ(r.rig.prompts.Texts(), std::vector<std::string>{"COM port innactive, cannot execute selected function."});
  EXPECT_TRUE(r.rig.host.sleeps.empty());
  EXPECT_FALSE(r.rig.host.TimerRunning("Timer1"));
}

// As a new user would: no board plugged in at the device the first port resolves to.
TEST(PortActivation, WithNoDeviceTheProgramStartsShowsThePortMessageOnceAndStaysUsable) {
  struct stat st {};
  const bool usbPresent = ::stat("/dev/ttyUSB0", &st) == 0;
  if (usbPresent)
    ::setenv("KORVANTA_COM1", "/nonexistent/ttyUSB0", 1);
  else
    ::unsetenv("KORVANTA_COM1");
  CoreRig rig;
  TProjFm& fm = rig.Launch();
  ::unsetenv("KORVANTA_COM1");

  // The message names the device and the system's reason.
  EXPECT_EQ(rig.prompts.Texts(),
            std::vector<std::string>{std::string(kPortProblem) + "\r\r" +
                                     (usbPresent ? "/nonexistent/ttyUSB0" : "/dev/ttyUSB0") +
                                     ": No such file or directory"});
  EXPECT_FALSE(fm.Closed);
  EXPECT_FALSE(fm.Serial1.Active());
  EXPECT_EQ(fm.ComLabel.Caption, "COM x");
  EXPECT_FALSE(fm.ComLabel.ShowHint);
  EXPECT_FALSE(fm.StartupPending);
  EXPECT_FALSE(rig.host.TimerRunning("Timer1"));  // no reset without a port
  EXPECT_TRUE(rig.host.TimerRunning("Timer2"));
  rig.host.Advance(5000);
  EXPECT_EQ(rig.prompts.shown.size(), 1u);
  EXPECT_TRUE(fm.ButtonPanel.Enabled && fm.File1.Enabled && fm.LoadButt.Enabled);

  rig.prompts.Clear();
  fm.RunCommand("Reset1Click");
  EXPECT_EQ(rig.prompts.Texts(), std::vector<std::string>{"COM port innactive, cannot execute selected function."});
  fm.RunCommand("Port1Click");
  EXPECT_EQ(rig.prompts.dialogsShown, std::vector<std::string>{"PortFm"});
}

}  // namespace
