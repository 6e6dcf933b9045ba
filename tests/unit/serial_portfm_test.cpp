// The port dialog's own logic: its list of ports and the field that takes a number, a device
// or an address.
#include <gtest/gtest.h>

#include "shell/tportfm.h"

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

TEST(PortFm, PrintableCharactersBackspaceAndEnterPassTheKeyFilter) {
  PortFmRig rig;
  for (char key : std::string("0123456789/:.[]-_=,aZ ~\b\r")) EXPECT_EQ(rig.fm.PortEditKeyPress(key), key);
  EXPECT_EQ(rig.beeps, 0);
  for (char key : std::string("\t\x1b\x7f\x01")) EXPECT_EQ(rig.fm.PortEditKeyPress(key), 0) << int(key);
  EXPECT_EQ(rig.beeps, 4);
}

TEST(PortFm, OkTakesAPortTheProgramCanOpenAndRefusesAnythingElse) {
  for (const char* text : {"0", "1", "9", "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI-port0", "sim", "sim:chip=16F84A",
                           "rfc2217://lab:7000", "tcp://[::1]:7000"}) {
    PortFmRig rig;
    rig.fm.PortEdit.Text = text;
    rig.fm.BitBtn1Click();
    EXPECT_EQ(rig.fm.ModalResult, mrOk) << text;
    EXPECT_TRUE(rig.messages.empty()) << text;
  }
  const std::pair<const char*, const char*> refused[] = {
      {"", "Invalid port value"},
      {"x", "Invalid port value"},
      {"12", "Invalid port value"},
      {"ttyUSB0", "Invalid port value"},
      {"rfc2217://lab", "Invalid port value\r\rrfc2217://lab: no port (the form is rfc2217://HOST:PORT)"},
      {"tcp://lab:99999", "Invalid port value\r\rtcp://lab:99999: the port lies outside 1-65535 (the form is tcp://HOST:PORT)"},
  };
  for (const auto& [text, message] : refused) {
    PortFmRig rig;
    rig.fm.PortEdit.Text = text;
    rig.fm.BitBtn1Click();
    EXPECT_EQ(rig.fm.ModalResult, mrNone) << text;  // the dialog stays open
    EXPECT_EQ(rig.messages, std::vector<std::string>{message}) << text;
  }
  PortFmRig rig;
  rig.fm.BitBtn2Click();
  EXPECT_EQ(rig.fm.ModalResult, mrCancel);
}

TEST(PortFm, ChoosingAPortOfTheListFillsTheFieldAndADoubleClickIsOk) {
  PortFmRig rig;
  rig.fm.PortEdit.Text = "3";
  rig.fm.SetChoices({{"/dev/ttyACM0", "/dev/ttyACM0"}, {"COM3  rfc2217://lab:7000", "3"}, {"Simulated board (sim)", "sim"}});
  EXPECT_EQ(rig.fm.PortList.Items,
            (std::vector<std::string>{"/dev/ttyACM0", "COM3  rfc2217://lab:7000", "Simulated board (sim)"}));
  EXPECT_EQ(rig.fm.PortList.ItemIndex, 1);  // the port in the field
  rig.fm.PortListClick(0);
  EXPECT_EQ(rig.fm.PortEdit.Text, "/dev/ttyACM0");
  EXPECT_EQ(rig.fm.ModalResult, mrNone);
  rig.fm.PortListClick(7);  // no such entry: nothing changes
  EXPECT_EQ(rig.fm.PortEdit.Text, "/dev/ttyACM0");
  rig.fm.PortListDblClick(2);
  EXPECT_EQ(rig.fm.PortEdit.Text, "sim");
  EXPECT_EQ(rig.fm.ModalResult, mrOk);
}

TEST(PortFm, TheDialogIsTheDesignsAndFocusGoesToTheField) {
  TPortFm fm;
  EXPECT_EQ(fm.Caption, "改变连接端口");
  EXPECT_EQ(fm.Label1.Caption, "输入串口编号");
  EXPECT_FALSE(fm.PortEditFocused);
  fm.FormActivate();
  EXPECT_TRUE(fm.PortEditFocused);
}

}  // namespace
