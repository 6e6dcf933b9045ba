// The window during a board operation: the user's controls are locked, Cancel is not, and the
// window comes back when the board has finished.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>

#include "gui/mainwindow.h"
#include "guirig.h"
#include "simboard.h"

namespace {

// The window over a simulated board with a 16F84A, started up, idle, with the 16F84A selected.
class OperationWindow : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterSimBoard();
    fm.Serial1.SetPortOpener([this](int) {
      return CreatePortDeviceFor("sim:chip=16F84A,chipfile=" + rig.dir.File("chipinfo.cid"), rig.host);
    });
    rig.host.Advance(100);  // start-up: the port opens and the board is reset
    ASSERT_TRUE(rig.host.RunUntil(idle));
    fm.ChipSelect.ItemIndex = fm.FindChipCBText("16F84A");
    rig.skin->Forward([this] { fm.ChipSelectChange(); });
  }
  GuiRig rig;
  TProjFm& fm = *rig.fm;
  std::function<bool()> idle = [this] { return fm.Protocol.ProtocolState == psIdle && !fm.Timer1.Enabled(); };
};

TEST_F(OperationWindow, LockedWhileTheBoardWorksAndBackWhenItIsDone) {

  MainWindow* w = rig.skin->Main();
  auto* panel = w->findChild<QWidget*>("ButtonPanel");
  auto* chip = w->findChild<QComboBox*>("ChipSelect");
  auto* cancel = w->findChild<QPushButton*>("CanButt");
  auto* read = w->findChild<QPushButton*>("ReadButt");
  ASSERT_TRUE(panel && chip && cancel && read);
  auto menus = w->menuBar()->actions();
  ASSERT_EQ(menus.size(), 5);
  // The View menu (the trace pane) stays usable: a run is what it shows.
  QAction* view = menus.takeAt(3);
  ASSERT_EQ(view->objectName(), "View1");

  read->click();  // the operation starts; the board has not answered yet
  EXPECT_NE(fm.Protocol.ProtocolState, psIdle);
  EXPECT_FALSE(panel->isEnabled());
  EXPECT_FALSE(chip->isEnabled());
  for (QAction* menu : menus) EXPECT_FALSE(menu->isEnabled()) << menu->text().toStdString();
  EXPECT_TRUE(view->isEnabled());
  EXPECT_TRUE(cancel->isEnabled());

  ASSERT_TRUE(rig.host.RunUntil(idle));
  rig.skin->SyncAll();
  EXPECT_TRUE(panel->isEnabled());
  EXPECT_TRUE(chip->isEnabled());
  for (QAction* menu : menus) EXPECT_TRUE(menu->isEnabled()) << menu->text().toStdString();
  EXPECT_EQ(w->findChild<QLabel*>("StatusLabel")->text(), "Ready");
  EXPECT_EQ(fm.Image.RomData.size(), 0x400u);
}

// A double click on the code view during a read does not open the code editor (whose OK would
// pad the image the read is filling).
TEST_F(OperationWindow, ADoubleClickOnTheCodeViewDuringAReadOpensNothing) {
  MainWindow* w = rig.skin->Main();
  auto* view = w->findChild<QWidget*>("CodeImage");
  ASSERT_TRUE(view);

  w->findChild<QPushButton*>("ReadButt")->click();
  ASSERT_TRUE(rig.host.RunUntil([&] { return fm.Protocol.ProtocolState == psReadRom; }));
  DoubleClick(view);
  EXPECT_TRUE(rig.scripted.dialogsShown.empty());
  ASSERT_TRUE(rig.host.RunUntil(idle));
  EXPECT_EQ(fm.Image.RomData.size(), 0x400u);
  EXPECT_EQ(fm.Image.EepromData.size(), 0x40u);

  // Idle again, the same double click opens the editor.
  DoubleClick(view);
  EXPECT_EQ(rig.scripted.dialogsShown, std::vector<std::string>{"EditCodeFm"});
}

}  // namespace
