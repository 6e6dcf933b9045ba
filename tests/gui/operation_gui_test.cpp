// The window during a board operation: the user's controls are locked, Cancel is not, and the
// window comes back when the board has finished.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include "gui/mainwindow.h"
#include "gui/tracepane.h"
#include "guirig.h"
#include "base/trace.h"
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

namespace {

// The trace pane, opened from the View menu: the run's messages with their answers and its
// status texts as they happen, the bytes on the line when asked for; copied and saved; closed
// by its own close box as by the menu.
TEST_F(OperationWindow, TheTracePaneShowsARunsMessagesAndStatusTexts) {
  MainWindow* w = rig.skin->Main();
  TracePane* pane = w->Trace();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isHidden());  // off by default
  // Its view is made when it is first shown, with the lines written before.
  EXPECT_EQ(pane->findChild<QPlainTextEdit*>("TraceView"), nullptr);
  trace::Line("a line before the pane was shown");
  QApplication::processEvents();
  w->findChild<QAction*>("TracePane1")->trigger();
  EXPECT_TRUE(rig.fm->TracePane1.Checked);
  EXPECT_FALSE(pane->isHidden());
  QApplication::processEvents();
  EXPECT_GE(w->centralWidget()->height(), 384);  // the window grew to hold it
  EXPECT_NE(pane->findChild<QPlainTextEdit*>("TraceView"), nullptr);
  EXPECT_TRUE(pane->View()->toPlainText().contains(QLatin1String("a line before the pane was shown")));

  fm.Image.DataChanged = true;
  rig.scripted.Answer(mrNo);
  w->findChild<QPushButton*>("ReadButt")->click();
  ASSERT_TRUE(rig.host.RunUntil(idle));
  QApplication::processEvents();
  const QString text = pane->View()->toPlainText();
  for (const char* line : {R"(box confirmation [Yes,No,Cancel] "Data file has changed.\r\rDo you wish to save it?" -> No)",
                           R"(status "Reading ROM...")", R"(status "Reading EEPROM...")", R"(status "Ready")",
                           "command ReadButtClick"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
  EXPECT_FALSE(text.contains(QLatin1String(" tx ")));
  auto* bytes = pane->findChild<QCheckBox*>("TraceBytes");
  bytes->click();
  EXPECT_TRUE(fm.TraceBytes);
  EXPECT_TRUE(pane->View()->toPlainText().contains(QLatin1String(" tx 50 ")));  // the command-mode byte
  EXPECT_TRUE(pane->View()->toPlainText().contains(QLatin1String(" rx ")));

  pane->findChild<QPushButton*>("TraceCopy")->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), pane->View()->toPlainText());
  const std::string saved = rig.dir.File("run.txt");
  WhenModal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    files->selectFile(QString::fromStdString(saved));
    QMetaObject::invokeMethod(files, "accept");
  });
  pane->findChild<QPushButton*>("TraceSave")->click();
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(saved, lines));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(QString::fromStdString(lines.back()), pane->View()->toPlainText().split(QChar('\n')).last());

  pane->close();
  EXPECT_FALSE(rig.fm->TracePane1.Checked);
  EXPECT_TRUE(pane->isHidden());
}

}  // namespace
