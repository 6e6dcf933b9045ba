// The port chooser in the window, on Qt's own event loop: it lists a serial device found on the
// machine, a remote port of the port settings and the simulated board, and choosing the
// remote port opens it, after which Read works over the network.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>

#include "envvar.h"
#include "gui/dialogs.h"
#include "gui/mainwindow.h"
#include "gui/qthost.h"
#include "guirig.h"
#include "netboard.h"
#include "simboard.h"
#include "slowtests.h"

namespace {

bool SpinUntil(const std::function<bool()>& pred, int ms) {
  QElapsedTimer t;
  t.start();
  while (!pred() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return pred();
}

SLOW_TEST(PortChooserWindow, ListsWhatIsThereAndReadsOverTheRemotePortChosen) {
  PrepareApplication();
  RegisterSimBoard();
  TempDir dir, dev;
  NetBoard board("rfc2217", {"chip=16F84A"}, dir.File("board.out"));
  ASSERT_TRUE(board.Started()) << board.process.Output();
  dev.Write("ttyACM0", "");  // a serial device present
  for (const char* name : {"chipinfo.cid", "korvanta.hlp"}) {
    std::string bytes;
    ReadFileBytes(SourcePath(std::string("resources/") + name), bytes);
    dir.Write(name, bytes);
  }
  dir.Write("pro.dat", "1\r\n-1\r\n-1\r\n\r\nF\r\n1\r\n");
  EnvVar com1("KORVANTA_COM1", "sim:chip=16F84A");  // the program starts on the simulated board
  EnvVar com3("KORVANTA_COM3", board.Address().c_str());
  EnvVar c2("KORVANTA_COM2", nullptr), c4("KORVANTA_COM4", nullptr), c5("KORVANTA_COM5", nullptr),
      c6("KORVANTA_COM6", nullptr), c7("KORVANTA_COM7", nullptr), c8("KORVANTA_COM8", nullptr),
      c9("KORVANTA_COM9", nullptr);

  QtHost host;
  QtPrompts prompts;
  {
    TProjFm fm(host, prompts, dir.Path());
    fm.PortFm.DeviceFolder = dev.Path();
    auto idle = [&] { return !fm.StartupPending && fm.Protocol.ProtocolState == psIdle && !fm.Timer1.Enabled(); };
    {
      Skin skin(fm, prompts, &host);
      ASSERT_TRUE(SpinUntil(idle, 5000));
      EXPECT_EQ(fm.ComLabel.Caption, "COM 1");
      fm.ChipSelect.ItemIndex = fm.FindChipCBText("16F84A");
      skin.Forward([&] { fm.ChipSelectChange(); });

      QStringList listed;
      bool chosen = false;
      WhenModal<PortWindow>([&](PortWindow* dialog) {
        QListWidget* list = dialog->List();
        for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
        const QString remote = QString::fromStdString("COM3  " + board.Address());
        const auto found = list->findItems(remote, Qt::MatchExactly);
        if (!found.isEmpty()) {
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
          chosen = dialog->findChild<QLineEdit*>("PortEdit")->text() == "3";
        }
        dialog->findChild<QPushButton*>("BitBtn1")->click();
      });
      skin.Run("Port1Click");
      EXPECT_TRUE(listed.contains(QString::fromStdString(dev.File("ttyACM0")))) << listed.join("\n").toStdString();
      EXPECT_TRUE(listed.contains(QString::fromStdString("COM3  " + board.Address()))) << listed.join("\n").toStdString();
      EXPECT_TRUE(listed.contains("Simulated board (sim)")) << listed.join("\n").toStdString();
      EXPECT_TRUE(chosen);

      // The remote port is open and the board has greeted over it.
      ASSERT_TRUE(SpinUntil(idle, 5000));
      EXPECT_EQ(fm.Serial1.Port(), 3);
      EXPECT_EQ(fm.ComLabel.Caption, "COM 3");
      EXPECT_EQ(fm.StatusLabel.Caption, "RT-21 board connected");
      EXPECT_TRUE(board.process.WaitForOutput("connected (RFC 2217)", 2000)) << board.process.Output();

      skin.SyncAll();  // as the window's next timer tick does
      auto* read = skin.Main()->findChild<QPushButton*>("ReadButt");
      ASSERT_TRUE(read->isEnabled() && read->isVisible()) << fm.ChipSelect.ItemIndex << " " << fm.ButtonPanel.Enabled;
      read->click();
      EXPECT_FALSE(idle());
      ASSERT_TRUE(SpinUntil(idle, 10000)) << fm.StatusLabel.Caption;
      EXPECT_EQ(fm.StatusLabel.Caption, "Ready");
      EXPECT_EQ(fm.Image.RomData.size(), 0x400u);
      EXPECT_EQ(fm.Image.EepromData.size(), 0x40u);
    }
    host.ForgetTimers();
  }
  if (::chdir("/") != 0) {
  }
}

}  // namespace
