// The editors as a user works them: clicks, keys, pastes and drops on the real widgets of the
// code editor, the fuse editor, the calibration, port and debug vector dialogs.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "gui/dialogs.h"
#include "gui/mainwindow.h"
#include "guirig.h"

namespace {

// The 16F628A selected, with a file of four ROM words and three EEPROM bytes loaded.
void Load16F628A(GuiRig& rig) {
  TProjFm& fm = *rig.fm;
  ASSERT_TRUE(fm.CheckAndLoadChipData());
  fm.ChipSelect.ItemIndex = fm.FindChipCBText("16F628A");
  ASSERT_NE(fm.ChipSelect.ItemIndex, -1);
  fm.ChipSelectChange();
  fm.AutoUpdateFiles1.Checked = false;
  rig.dir.Write("prog.hex", ":0800000001300230033004302E\r\n:0642000011002200330052\r\n:00000001FF\r\n");
  ASSERT_TRUE(fm.DoLoadProcedure(false, rig.dir.File("prog.hex")));
  ASSERT_EQ(fm.RomData[0], 0x3001);
  ASSERT_EQ(fm.EepromData[2], 0x33);
  rig.skin->SyncAll();
}

// Ends every modal run left open after a few seconds, so that a test that waits for a window that
// never comes fails instead of hanging.
struct ModalGuard {
  QTimer timer;
  ModalGuard() {
    timer.setInterval(5000);
    QObject::connect(&timer, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ADD_FAILURE() << "a modal " << modal->metaObject()->className() << " was left open";
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      }
    });
    timer.start();
  }
};

// Runs `act` on the next message box once it is open.
void WhenBox(std::function<void(QMessageBox*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(box);
    }
  });
  timer->start();
}

QPoint CellCentre(QTableView* grid, int viewRow, int column) {
  return grid->visualRect(grid->model()->index(viewRow, column)).center();
}

void ClickCell(QTableView* grid, int viewRow) { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, viewRow, 1)); }

// Opens the cell's in-place editor with a double click; the editor.
QLineEdit* EditCell(QTableView* grid, int viewRow) {
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, viewRow, 1));
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, viewRow, 1));
  return grid->viewport()->findChild<QLineEdit*>();
}

QPushButton* Button(QWidget* window, const char* name) { return window->findChild<QPushButton*>(QString::fromLatin1(name)); }

}  // namespace

// The steps of a user who clicks between the grids: each grid keeps its own cell, so the keys
// typed into a ROM cell are checked against that cell, and Escape puts back that cell's text.
TEST(CodeEditorWindow, EachGridEditsItsOwnCell) {
  GuiRig rig(true);
  ModalGuard guard;
  Load16F628A(rig);
  const std::vector<int> rom = rig.fm->RomData, eeprom = rig.fm->EepromData;
  bool ran = false;
  WhenModal([&](QWidget* modal) {
    EditCodeWindow* w = rig.skin->EditCode();
    ASSERT_EQ(modal, w);
    ClickCell(w->RomGrid(), 0);
    ClickCell(w->EepromGrid(), 2);
    QLineEdit* editor = EditCell(w->RomGrid(), 0);
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(editor->text().size());
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_1);
    EXPECT_EQ(editor->text(), "3001");  // the digit fits this cell
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(rig.fm->EditCodeFm.ROMGrid.Cell(1, 1), "3001");
    EXPECT_EQ(rig.fm->EditCodeFm.ROMGrid.Cell(1, 3), "3003");
    QTest::mouseClick(Button(w, "SpeedButton1"), Qt::LeftButton);
    ran = true;
  });
  rig.skin->Main()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(rig.skin->Main()));
  QTest::keyClick(rig.skin->Main(), Qt::Key_H, Qt::ControlModifier);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(rig.skin->EditCode()->isVisible());
  EXPECT_EQ(rig.fm->RomData, rom);
  EXPECT_EQ(rig.fm->EepromData, eeprom);
}

// OK checks every changed cell as Enter would: the first bad one is selected and named, the
// dialog stays open, and nothing reaches the image.
TEST(CodeEditorWindow, OkChecksCellsLeftWithoutEnter) {
  GuiRig rig(true);
  ModalGuard guard;
  Load16F628A(rig);
  const std::vector<int> rom = rig.fm->RomData;
  QString boxText;
  WhenModal([&](QWidget*) {
    EditCodeWindow* w = rig.skin->EditCode();
    QLineEdit* editor = EditCell(w->RomGrid(), 1);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, "FFFF");
    EXPECT_EQ(rig.fm->EditCodeFm.ROMGrid.Cell(1, 2), "FFFF");
    editor = EditCell(w->EepromGrid(), 0);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);  // emptied: Enter would make it FF
    WhenBox([&](QMessageBox* box) {
      boxText = box->text();
      EXPECT_TRUE(w->isVisible());
      box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(Button(w, "SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(boxText, "Invalid ROM value at address 0x0001\n\nThe largest value is 3FFF");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->RomGrid()->currentIndex(), w->RomGrid()->model()->index(1, 1));
    // Put right, OK stores it.
    editor = EditCell(w->RomGrid(), 1);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, "2A");
    QTest::mouseClick(Button(w, "SpeedButton1"), Qt::LeftButton);
  });
  rig.skin->Run("EditHEXCode1Click");
  EXPECT_FALSE(rig.skin->EditCode()->isVisible());
  EXPECT_EQ(rig.fm->RomData[1], 0x002A);
  EXPECT_EQ(rig.fm->RomData[0], rom[0]);
  EXPECT_EQ(rig.fm->EepromData[0], 0xFF);
}
