// The port number dialog's own logic.
#include <gtest/gtest.h>

#include "serial/tportfm.h"

namespace {

// Both callbacks capture this, so a rig must stay where it was constructed and not be copied or
// moved.
struct PortFmRig {
  TPortFm fm;
  std::vector<std::string> messages;
  int beeps = 0;
  PortFmRig() {
    fm.ShowMessage = [this](const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
      EXPECT_EQ(type, mtError);
      EXPECT_EQ(buttons, unsigned(mbOK));
      messages.push_back(text);
    };
    fm.BeepSound = [this] { ++beeps; };
  }
};

TEST(PortFm, OnlyDigitsBackspaceAndEnterPassTheKeyFilter) {
  PortFmRig rig;
  for (char key : std::string("0123456789\b\r")) EXPECT_EQ(rig.fm.PortEditKeyPress(key), key);
  EXPECT_EQ(rig.beeps, 0);
  // A refused key comes back as 0 and beeps once; the string holds eight characters, hence eight
  // beeps.
  for (char key : std::string("aZ -+.\t\x1b")) EXPECT_EQ(rig.fm.PortEditKeyPress(key), 0) << int(key);
  EXPECT_EQ(rig.beeps, 8);
}

TEST(PortFm, OkRefusesAnEmptyFieldAndKeepsTheDialogOpen) {
  for (const char* text : {"", "x", "12"}) {  // the latter two only by pasting past the filter
    // A fresh rig for each text, so that a message or ModalResult from the pass before cannot
    // satisfy the checks.
    PortFmRig rig;
    rig.fm.PortEdit.Text = text;
    rig.fm.BitBtn1Click();
    EXPECT_EQ(rig.fm.ModalResult, mrNone) << text;
    EXPECT_EQ(rig.messages, std::vector<std::string>{"Invalid port value"}) << text;
  }
  PortFmRig rig;
  // The dialog checks for a single digit, not for a usable port, so 0 passes here although no COM0
  // exists.
  rig.fm.PortEdit.Text = "0";
  rig.fm.BitBtn1Click();
  EXPECT_EQ(rig.fm.ModalResult, mrOk);
  EXPECT_TRUE(rig.messages.empty());
  rig.fm.BitBtn2Click();
  EXPECT_EQ(rig.fm.ModalResult, mrCancel);
}

TEST(PortFm, TheDialogIsTheDesignsAndFocusGoesToTheField) {
  TPortFm fm;
  EXPECT_EQ(fm.Caption, "改变连接端口");
  EXPECT_EQ(fm.Label1.Caption, "输入串口编号");
  // The same one-character limit that OK enforces again for pasted text.
  EXPECT_EQ(fm.PortEdit.MaxLength, 1);
  EXPECT_FALSE(fm.PortEditFocused);
  fm.FormActivate();
  EXPECT_TRUE(fm.PortEditFocused);
}

}  // namespace
