// The editors as a user works them: clicks, keys, pastes and drops on the real widgets of the
// code editor, the fuse editor, the calibration, port and debug vector dialogs, and the chip
// list editor; the boxes raised inside dialogs in the trace log.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>
#include <cctype>
#include <functional>

#include "gui/dialogs.h"
#include "gui/keyfilter.h"
#include "gui/mainwindow.h"
#include "guirig.h"
#include "base/trace.h"
#include "serial/portdevice.h"
#include "simboard.h"

namespace {

// The chip selected from the shipped chip file, and the HEX text loaded as its file.
void LoadFor(GuiRig& rig, const char* chip, const std::string& hex) {
  TProjFm& fm = *rig.fm;
  ASSERT_TRUE(fm.CheckAndLoadChipData());
  ASSERT_NO_FATAL_FAILURE(SelectByName(fm, chip));
  fm.Options.AutoUpdate = false;
  rig.dir.Write("prog.hex", hex);
  ASSERT_TRUE(fm.DoLoadProcedure(false, rig.dir.File("prog.hex")));
  rig.skin->SyncAll();
}

// The 16F628A with four ROM words and three EEPROM bytes.
void Load16F628A(GuiRig& rig) {
  LoadFor(rig, "16F628A", ":0800000001300230033004302E\r\n:0642000011002200330052\r\n:00000001FF\r\n");
  ASSERT_EQ(rig.fm->Image.RomData[0], 0x3001);
  ASSERT_EQ(rig.fm->Image.EepromData[2], 0x33);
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

// The text on the clipboard, pasted into the widget with Shift+Insert.
void PasteWithShiftInsert(QWidget* edit, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
}

// The text on the clipboard, pasted with the Paste item of the edit's context menu.
void PasteWithContextMenu(QLineEdit* edit, const QString& text) {
  QGuiApplication::clipboard()->setText(text);
  bool pasted = false;
  QTimer::singleShot(10, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    // A user's menu is open for a while: the window system's events of its opening are handled
    // before the click, as they would be (handled late, they close the cell's editor).
    QTest::qWait(30);
    for (QAction* action : menu->actions())
      if (action->objectName() == QLatin1String("edit-paste") && action->isEnabled()) {
        action->trigger();
        pasted = true;
      }
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, edit->rect().center(), edit->mapToGlobal(edit->rect().center()));
  QApplication::sendEvent(edit, &event);
  EXPECT_TRUE(pasted) << "no Paste in the context menu";
}

// Text dragged from elsewhere and dropped at the end of the edit.
void DropText(QLineEdit* edit, const QString& text) {
  QMimeData data;
  data.setText(text);
  const QPointF at(edit->width() - 2, edit->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit, &drop);
}

// Junk offered to an edit by every way in: Shift+Insert, the context menu and a drop.
void OfferJunk(QLineEdit* edit, const QString& junk) {
  const QString before = edit->text();
  edit->setFocus();
  edit->selectAll();
  PasteWithShiftInsert(edit, junk);
  EXPECT_EQ(edit->text(), before) << edit->objectName().toStdString() << ": Shift+Insert of " << junk.toStdString();
  PasteWithContextMenu(edit, junk);
  EXPECT_EQ(edit->text(), before) << edit->objectName().toStdString() << ": Paste of " << junk.toStdString();
  DropText(edit, junk);
  EXPECT_EQ(edit->text(), before) << edit->objectName().toStdString() << ": drop of " << junk.toStdString();
}

QPoint CellCentre(QTableView* grid, int viewRow, int column) {
  return grid->visualRect(grid->model()->index(viewRow, column)).center();
}

void ClickCell(QTableView* grid, int viewRow) { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, viewRow, 1)); }

// Opens the cell's in-place editor with a double click; the editor.
QLineEdit* EditCell(QTableView* grid, int viewRow) {
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, viewRow, 1));
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(grid, viewRow, 1));
  // A closed editor lingers, hidden, until its deferred delete; the open one is the shown one.
  for (QLineEdit* edit : grid->viewport()->findChildren<QLineEdit*>())
    if (edit->isVisible()) return edit;
  return nullptr;
}

QPushButton* Button(QWidget* window, const char* name) { return Child<QPushButton>(window, name); }

}  // namespace

// The steps of a user who clicks between the grids: each grid keeps its own cell, so the keys
// typed into a ROM cell are checked against that cell, and Escape puts back that cell's text.
TEST(CodeEditorWindow, EachGridEditsItsOwnCell) {
  GuiRig rig(true);
  ModalGuard guard;
  Load16F628A(rig);
  const std::vector<int> rom = rig.fm->Image.RomData, eeprom = rig.fm->Image.EepromData;
  bool ran = false;
  WhenModal([&](QWidget* modal) {
    EditCodeWindow* w = rig.skin->EditCode();
    ASSERT_EQ(modal, w);
    ClickCell(w->RomGrid(), 0);
    ClickCell(w->EepromGrid(), 2);
    // Entering a grid on its current cell (the focus coming in by mouse) reports that cell when
    // the core holds another.
    rig.fm->EditCodeFm.ROMGrid.Row = -1;
    QFocusEvent entered(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(w->RomGrid(), &entered);
    EXPECT_EQ(rig.fm->EditCodeFm.ROMGrid.Row, 1);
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
  EXPECT_EQ(rig.fm->Image.RomData, rom);
  EXPECT_EQ(rig.fm->Image.EepromData, eeprom);
}

// OK checks every changed cell as Enter would: the first bad one is selected and named, the
// dialog stays open, and nothing reaches the image.
TEST(CodeEditorWindow, OkChecksCellsLeftWithoutEnter) {
  GuiRig rig(true);
  ModalGuard guard;
  Load16F628A(rig);
  const std::vector<int> rom = rig.fm->Image.RomData;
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
    WhenModal<QMessageBox>([&](QMessageBox* box) {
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
  EXPECT_EQ(rig.fm->Image.RomData[1], 0x002A);
  EXPECT_EQ(rig.fm->Image.RomData[0], rom[0]);
  EXPECT_EQ(rig.fm->Image.EepromData[0], 0xFF);
}

// Pasted and dropped text goes through the cells' key filters: junk is refused whole (the image
// keeps its words), text that could have been typed goes in.
TEST(CodeEditorWindow, PastesAndDropsGoThroughTheKeyFilters) {
  GuiRig rig(true);
  ModalGuard guard;
  Load16F628A(rig);
  const std::vector<int> rom = rig.fm->Image.RomData, eeprom = rig.fm->Image.EepromData;
  WhenModal([&](QWidget*) {
    EditCodeWindow* w = rig.skin->EditCode();
    for (QTableView* grid : {w->RomGrid(), w->EepromGrid()}) {
      QLineEdit* editor = EditCell(grid, 0);
      ASSERT_NE(editor, nullptr);
      OfferJunk(editor, "ZZ-9");
      QTest::keyClick(editor, Qt::Key_Return);
    }
    QTest::mouseClick(Button(w, "SpeedButton1"), Qt::LeftButton);
  });
  rig.skin->Run("EditHEXCode1Click");
  EXPECT_EQ(rig.fm->Image.RomData, rom);
  EXPECT_EQ(rig.fm->Image.EepromData, eeprom);

  WhenModal([&](QWidget*) {
    EditCodeWindow* w = rig.skin->EditCode();
    QLineEdit* editor = EditCell(w->RomGrid(), 0);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    PasteWithShiftInsert(editor, "1a");
    EXPECT_EQ(editor->text(), "1A");
    PasteWithContextMenu(editor, "2");
    DropText(editor, "b");
    EXPECT_EQ(editor->text(), "1A2B");
    PasteWithShiftInsert(editor, "3");  // a fifth digit, refused as typed
    EXPECT_EQ(rig.fm->EditCodeFm.ROMGrid.Cell(1, 1), "1A2B");
    editor = EditCell(w->EepromGrid(), 1);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    DropText(editor, "7e");
    EXPECT_EQ(rig.fm->EditCodeFm.EEPROMGrid.Cell(1, 2), "7E");
    QTest::mouseClick(Button(w, "SpeedButton1"), Qt::LeftButton);
  });
  rig.skin->Run("EditHEXCode1Click");
  EXPECT_EQ(rig.fm->Image.RomData[0], 0x1A2B);
  EXPECT_EQ(rig.fm->Image.EepromData[1], 0x7E);
}

// Typing over a selected cell replaces its value: "1111" typed on a cell that holds 3001 (the
// editor opens with the value selected) is 1111 once confirmed, and OK stores it. In an open
// cell the editing keys are an edit's own: Ctrl+A selects, Ctrl+C copies, Ctrl+X cuts, Home
// and End move, and a digit typed over the selection replaces it.
TEST(CodeEditorWindow, TypingOverASelectedCellReplacesItsValue) {
  GuiRig rig(true);
  ModalGuard guard;
  Load16F628A(rig);
  WhenModal([&](QWidget*) {
    EditCodeWindow* w = rig.skin->EditCode();
    // Typing goes where the focus is, which a window has once it is active (a slower build
    // runs this before the window manager has made it so).
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    ClickCell(w->RomGrid(), 0);
    // The first key opens the cell's editor with the value selected; the others go where the
    // focus then is, the editor.
    QTest::keyClicks(w->RomGrid(), "1");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(w->RomGrid()->isAncestorOf(editor));
    QTest::keyClicks(editor, "111");
    EXPECT_EQ(editor->text(), "1111");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(rig.fm->EditCodeFm.ROMGrid.Cell(1, 1), "1111");

    editor = EditCell(w->RomGrid(), 1);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "3002");
    QTest::keyClick(editor, Qt::Key_Home);
    EXPECT_EQ(editor->cursorPosition(), 0);
    QTest::keyClick(editor, Qt::Key_End);
    EXPECT_EQ(editor->cursorPosition(), 4);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(editor->selectedText(), "3002");
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "3002");
    EXPECT_EQ(editor->text(), "3002");
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "");
    EXPECT_EQ(rig.fm->EditCodeFm.ROMGrid.Cell(1, 2), "");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "3002");
    editor->setSelection(1, 2);  // "00"
    QTest::keyClicks(editor, "f");
    EXPECT_EQ(editor->text(), "3F2");
    QTest::keyClicks(editor, "e");
    EXPECT_EQ(rig.fm->EditCodeFm.ROMGrid.Cell(1, 2), "3FE2");
    QTest::keyClicks(editor, "9");  // a fifth digit with nothing selected is refused
    EXPECT_EQ(editor->text(), "3FE2");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::mouseClick(Button(w, "SpeedButton1"), Qt::LeftButton);
  });
  rig.skin->Run("EditHEXCode1Click");
  EXPECT_EQ(rig.fm->Image.RomData[0], 0x1111);
  EXPECT_EQ(rig.fm->Image.RomData[1], 0x3FE2);
}

// A filtered edit of a dialog: typed text replaces the selection and the filter judges the
// result (here, as the ID edit's: hexadecimal digits, upper case, up to four).
TEST(FilteredEdits, TypedTextReplacesTheSelection) {
  PrepareApplication();
  TEdit model;
  model.Name = "IDedit";
  model.MaxLength = 4;
  QLineEdit edit;
  WireEdit(&edit, model, [&model](char key) -> char {
    key = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    if (key == 8) return key;
    if (!std::isxdigit(static_cast<unsigned char>(key))) return 0;
    return model.Text.size() >= 4 ? 0 : key;
  }, {});
  edit.show();
  QTest::keyClicks(&edit, "12ab");
  EXPECT_EQ(model.Text, "12AB");
  QTest::keyClicks(&edit, "c");
  EXPECT_EQ(model.Text, "12AB");
  QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&edit, "f");
  EXPECT_EQ(model.Text, "F");
  edit.setText("12AB");
  model.Text = "12AB";
  edit.setSelection(1, 2);
  QTest::keyClicks(&edit, "g");  // refused: the selection stays
  EXPECT_EQ(model.Text, "12AB");
  EXPECT_EQ(edit.selectedText(), "2A");
  QTest::keyClicks(&edit, "ee");
  EXPECT_EQ(model.Text, "1EEB");
  QTest::keyClick(&edit, Qt::Key_Home, Qt::ShiftModifier);
  QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(model.Text, "B");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "1EE");
}

// The other filtered edits: the ID of the fuse editor, the OSCAL and bandgap edits, the port
// and the debug vector. Junk in by any way changes nothing; what could be typed goes in.
TEST(FilteredEdits, PastesAndDropsGoThroughTheKeyFilters) {
  GuiRig rig(true);
  ModalGuard guard;
  TProjFm& fm = *rig.fm;
  // OSCAL word 0x3480, bandgap bits 10, ID 1234.
  LoadFor(rig, "12F675", ":0207FE00803445\r\n:084000000100020003000400AE\r\n:02400E00FF2190\r\n:00000001FF\r\n");
  ASSERT_EQ(fm.OscalWord(), 0x3480);
  ASSERT_EQ(fm.Image.FuseValue[1], 0x21FF);
  ASSERT_EQ(fm.IdText(), "1234");
  RegisterSimBoard();
  fm.Serial1.SetPortOpener([&](int) { return CreatePortDeviceFor("sim:chip=12F675", rig.host); });
  ASSERT_TRUE(fm.ActivateSerialPort(1));
  rig.skin->SyncAll();

  WhenModal([&](QWidget* modal) {
    QLineEdit* oscal = Child<QLineEdit>(modal, "OscEdit");
    QLineEdit* bandgap = Child<QLineEdit>(modal, "BGedit");
    ASSERT_NE(oscal, nullptr);
    ASSERT_NE(bandgap, nullptr);
    OfferJunk(oscal, "ZZ");
    OfferJunk(bandgap, "ZZ");
    OfferJunk(bandgap, "12");
    oscal->selectAll();
    PasteWithShiftInsert(oscal, "7f");
    EXPECT_EQ(fm.OscCalFm.OscEdit.Text, "7F");
    WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });  // insert into the HEX file?
    QTest::mouseClick(Button(modal, "OKbutt"), Qt::LeftButton);
  });
  rig.skin->Run("OscalButtClick");
  EXPECT_EQ(fm.OscalWord(), 0x347F);
  EXPECT_EQ(fm.Image.FuseValue[1], 0x21FF);  // the bandgap bits as they were

  WhenModal([&](QWidget* modal) {
    QLineEdit* id = Child<QLineEdit>(modal, "IDedit");
    ASSERT_NE(id, nullptr);
    OfferJunk(id, "AZZ-");
    id->selectAll();
    PasteWithShiftInsert(id, "abc12");  // five digits do not fit
    EXPECT_EQ(id->text(), "1234");
    PasteWithShiftInsert(id, "abcd");
    EXPECT_EQ(fm.FuseEditFM.IDedit.Text, "ABCD");
    QTest::mouseClick(Button(modal, "OKButt"), Qt::LeftButton);
  });
  rig.skin->Run("FuseButtClick");
  EXPECT_EQ(fm.IdText(), "ABCD");

  WhenModal([&](QWidget* modal) {
    QLineEdit* port = Child<QLineEdit>(modal, "PortEdit");
    ASSERT_NE(port, nullptr);
    OfferJunk(port, "COM\t3");  // a device or an address, but never a control character
    port->selectAll();
    PasteWithShiftInsert(port, "3");
    QTest::mouseClick(Button(modal, "BitBtn2"), Qt::LeftButton);
  });
  fm.ShowModal(fm.PortFm);
  EXPECT_EQ(fm.PortFm.PortEdit.Text, "3");

  WhenModal([&](QWidget* modal) {
    QLineEdit* vector = Child<QLineEdit>(modal, "DbEdit");
    ASSERT_NE(vector, nullptr);
    OfferJunk(vector, "XYZ");
    vector->selectAll();
    QTest::keyClick(vector, Qt::Key_Backspace);
    DropText(vector, "1a2b");
    QTest::mouseClick(Button(modal, "CancelButt"), Qt::LeftButton);
  });
  fm.ShowModal(fm.DebugFm);
  EXPECT_EQ(fm.DebugFm.DbEdit.Text, "1A2B");
}

// The chip list editor asks its question while it is still on screen; after the reload no chip
// is selected, and the commands that need one are off as at start-up.
TEST(ChipListEditorWindow, AsksOnScreenAndAReloadTurnsTheChipCommandsOff) {
  GuiRig rig(true);
  ModalGuard guard;
  Load16F628A(rig);
  TProjFm& fm = *rig.fm;
  MainWindow* main = rig.skin->Main();
  ASSERT_TRUE(main->ButtonOf(&fm.SaveButt)->isEnabled());
  QString question;
  bool onScreen = false;
  WhenModal([&](QWidget* modal) {
    QTableView* grid = rig.skin->Edit()->Grid();
    const QPoint cell = CellCentre(grid, 0, 1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    WhenModal<QMessageBox>([&](QMessageBox* box) {
      question = box->text();
      onScreen = modal->isVisible();
      box->button(QMessageBox::Yes)->click();
    });
    QTest::mouseClick(Button(modal, "CloseButt"), Qt::LeftButton);
  });
  rig.skin->Run("Edit1Click");
  EXPECT_EQ(question, "Chip list has changed.\n\nSave changes?");
  EXPECT_TRUE(onScreen);
  EXPECT_FALSE(rig.skin->Edit()->isVisible());
  EXPECT_EQ(fm.ChipSelect.ItemIndex, -1);
  for (TButton* b : {&fm.SaveButt, &fm.ReadButt, &fm.VerfButt, &fm.FuseButt})
    EXPECT_FALSE(main->ButtonOf(b)->isEnabled()) << b->Name;
  for (TMenuItem* m : {&fm.Save1, &fm.Read1, &fm.Verify1}) EXPECT_FALSE(main->ActionOf(m)->isEnabled()) << m->Name;
}

// Boxes raised inside dialogs reach the trace log: the program's own (the port dialog's check)
// and those of Qt's file dialog (its question before a file is replaced).
TEST(DialogBoxes, ReachTheTraceLog) {
  GuiRig rig(true, "en_US.UTF-8");  // Qt's own question in Qt's English
  ModalGuard guard;
  Load16F628A(rig);
  const std::string log = rig.dir.File("trace.log");
  trace::SetFile(log);
  rig.fm->PortFm.PortEdit.Text.clear();
  WhenModal([&](QWidget* modal) {
    WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    QTest::mouseClick(Button(modal, "BitBtn1"), Qt::LeftButton);
    QTest::mouseClick(Button(modal, "BitBtn2"), Qt::LeftButton);
  });
  rig.fm->ShowModal(rig.fm->PortFm);
  WhenModal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    files->selectFile(QString::fromStdString(rig.dir.File("prog.hex")));
    QMetaObject::invokeMethod(files, "accept");  // the Save button
    files->reject();
  });
  rig.skin->Run("SaveButtClick");
  trace::SetFile("");
  std::string traced;
  ASSERT_TRUE(ReadFileBytes(log, traced));
  EXPECT_NE(traced.find("box error [OK] \"Invalid port value\" -> OK"), std::string::npos) << traced;
  const size_t replace = traced.find("box confirmation [Yes,No] \"prog.hex already exists.");
  EXPECT_NE(replace, std::string::npos) << traced;
  EXPECT_NE(traced.find("-> No", replace), std::string::npos) << traced;
}
