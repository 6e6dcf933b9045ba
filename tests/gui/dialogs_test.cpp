// The dialog windows: their sizes, their modal runs over the core's models, the Help
// buttons, and the fly window.
#include <gtest/gtest.h>

// Clicks go the way a person's do, through the window system, so a window that a modal
// dialog blocks does not take them.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "gui/dialogs.h"
#include "gui/flywindow.h"
#include "gui/helpviewer.h"
#include "gui/mainwindow.h"
#include "guirig.h"

namespace {

// Searches all descendants and returns the first exact match. The raw text is compared, so a
// mnemonic's ampersand belongs in the caption, as in "&Contents". With no match the running test
// is marked failed and null is returned.
QPushButton* ButtonCaptioned(QWidget* window, const QString& caption) {
  for (QPushButton* b : window->findChildren<QPushButton*>())
    if (b->text() == caption) return b;
  ADD_FAILURE() << "no button " << caption.toStdString();
  return nullptr;
}

}  // namespace

TEST(Dialogs, AreCreatedOnceAfterTheMainWindowAndRegisteredForTheirModels) {
  GuiRig rig;
  Skin& s = *rig.skin;
  // Each window is paired with the address of its model, so the loop can tell whether a window was
  // bound to the right form and not merely to one with similar contents.
  const std::vector<std::pair<DialogWindow*, TForm*>> dialogs = {
      {s.Port(), &rig.fm->PortFm},         {s.Erase(), &rig.fm->EraseFm},       {s.FuseEdit(), &rig.fm->FuseEditFM},
      {s.OscCal(), &rig.fm->OscCalFm},     {s.Edit(), &rig.fm->EditFm},         {s.EditCode(), &rig.fm->EditCodeFm},
      {s.FuseVal(), &rig.fm->FuseValFm},   {s.Debug(), &rig.fm->DebugFm}};
  for (auto [window, form] : dialogs) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(&window->Form(), form);
    EXPECT_EQ(window->windowTitle(), QString::fromStdString(form->Caption));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << form->Name;  // fixed frame
    EXPECT_FALSE(window->isVisible());
  }
  // The loop only compares a title with the model's own caption; this literal also pins the text
  // itself and its UTF-8 decoding.
  EXPECT_EQ(s.Port()->windowTitle(), QString::fromUtf8("改变连接端口"));
}

TEST(Dialogs, CodeEditorHasItsFixedLayout) {
  GuiRig rig;
  EditCodeWindow* w = rig.skin->EditCode();
  EXPECT_EQ(w->size(), QSize(315, 303));
  // The grids sit side by side with a gap of two pixels: the first spans 8 to 158 and the second
  // starts at 160.
  EXPECT_EQ(w->RomGrid()->geometry(), QRect(8, 24, 150, 232));
  EXPECT_EQ(w->EepromGrid()->geometry(), QRect(160, 24, 150, 232));
  EXPECT_EQ(w->RomGrid()->verticalHeader()->defaultSectionSize(), 18);
  EXPECT_EQ(w->RomGrid()->font().family(), "Courier New");
  EXPECT_EQ(Child(w, "Label1")->pos(), QPoint(73, 8));
  EXPECT_EQ(Child(w, "Label2")->pos(), QPoint(208, 8));
  EXPECT_EQ(Child(w, "SpeedButton1")->geometry(), QRect(24, 272, 75, 25));
  EXPECT_EQ(Child(w, "SpeedButton2")->geometry(), QRect(116, 272, 75, 25));
  EXPECT_EQ(Child(w, "BitBtn2")->pos(), QPoint(208, 272));
  EXPECT_EQ(Child<QPushButton>(w, "SpeedButton1")->text(), QString::fromUtf8("确定"));
}

TEST(Dialogs, FuseEditorHasTwoColumnsOfSeventeenRows) {
  GuiRig rig;
  FuseEditWindow* w = rig.skin->FuseEdit();
  // Tags run across the rows: odd ones are in the left column and even ones in the right, so 34
  // tags make 17 rows.
  for (int tag = 1; tag <= 34; ++tag) {
    QLabel* label = w->ListLabel(tag);
    QComboBox* list = w->List(tag);
    EXPECT_EQ(label->width(), 144);
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    EXPECT_EQ(list->width(), 130);
    EXPECT_LT(label->geometry().right(), list->x()) << tag;  // the label left of its list
    // Rows are 23 pixels apart, measured from the top list of the same column. Tags 5 and 6 both
    // give (tag + 1) / 2 - 1 = 2, so they lie 46 pixels below lists 1 and 2.
    EXPECT_EQ(list->y(), w->List(tag % 2 ? 1 : 2)->y() + ((tag + 1) / 2 - 1) * 23) << tag;
    EXPECT_EQ(list->x(), w->List(tag % 2 ? 1 : 2)->x()) << tag;
  }
  EXPECT_LT(w->List(1)->x(), w->List(2)->x());
  EXPECT_EQ(w->List(1)->y(), w->List(2)->y());
  // ID and the four buttons in a row below the lists.
  for (const char* name : {"IDedit", "OKButt", "CancelButt", "DefButt", "HelpButt"})
    EXPECT_GT(Child(w, name)->y(), w->List(33)->geometry().bottom()) << name;
  EXPECT_EQ(Child<QPushButton>(w, "DefButt")->text(), QString::fromUtf8("默认值(Default)"));
}

TEST(Dialogs, ChipListGridHasItsColumnsAndRows) {
  GuiRig rig;
  QTableView* grid = rig.skin->Edit()->Grid();
  EXPECT_EQ(grid->columnWidth(0), 135);
  EXPECT_EQ(grid->columnWidth(1), 67);
  EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 24);
}

TEST(Dialogs, FuseListsShowAndTakeTheChoice) {
  GuiRig rig;
  TFuseList& list = rig.fm->FuseEditFM.Lists[3];
  // Each item is a name, forty spaces and a hex word in one string. The model's index 3 is the
  // same number as the widget's tag 3.
  list.Items = {"Enabled" + std::string(40, ' ') + "3FFF", "Disabled" + std::string(40, ' ') + "3FFB"};
  list.ItemIndex = 0;
  list.Visible = true;
  rig.fm->FuseEditFM.Labels[3].Caption = "WDT";
  rig.skin->SyncAll();
  QComboBox* combo = rig.skin->FuseEdit()->List(3);
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->currentIndex(), 0);
  // The dialog is not open here, so isVisible would be false for every list. isVisibleTo tells
  // whether the list would appear if its window were shown.
  EXPECT_FALSE(rig.skin->FuseEdit()->List(4)->isVisibleTo(rig.skin->FuseEdit()));
  EXPECT_EQ(rig.skin->FuseEdit()->ListLabel(3)->text(), "WDT");
  // activated is the signal for a choice made by the user; setting the index from code does not
  // emit it. Emitting it runs the handler that writes the choice back to the model.
  emit combo->activated(1);
  EXPECT_EQ(list.ItemIndex, 1);
}

TEST(Dialogs, PortDialogTypesIntoItsModelAndEndsOnOk) {
  GuiRig rig(true);
  TModalResult result = mrNone;
  WhenModal([&](QWidget* modal) {
    EXPECT_EQ(modal, rig.skin->Port());
    auto* edit = Child<QLineEdit>(modal, "PortEdit");
    TypeText(edit, "5");
    Child<QPushButton>(modal, "BitBtn1")->click();
  });
  result = rig.fm->ShowModal(rig.fm->PortFm);
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(rig.fm->PortFm.PortEdit.Text, "5");
  EXPECT_FALSE(rig.skin->Port()->isVisible());
}

TEST(Dialogs, EscapeEndsARunWithCancel) {
  GuiRig rig(true);
  WhenModal([&](QWidget* modal) { SendKey(modal, Qt::Key_Escape, "\x1b"); });
  EXPECT_EQ(rig.fm->ShowModal(rig.fm->DebugFm), mrCancel);
  // Closing the window by its frame has to give the same result as Escape.
  WhenModal([&](QWidget* modal) { modal->close(); });
  EXPECT_EQ(rig.fm->ShowModal(rig.fm->FuseValFm), mrCancel);
}

TEST(Dialogs, EraseDialogRadioButtonsWriteTheModel) {
  GuiRig rig(true);
  TEraseFm& m = rig.fm->EraseFm;
  WhenModal([&](QWidget* modal) {
    EXPECT_TRUE(Child<QRadioButton>(modal, "Echeck")->isChecked());
    // One click has to change both marks in the model: the checks after the run expect Echip on
    // and Echeck off.
    Child<QRadioButton>(modal, "Echip")->click();
    Child<QPushButton>(modal, "OKButt")->click();
  });
  EXPECT_EQ(rig.fm->ShowModal(m), mrOk);
  EXPECT_TRUE(m.Echip.Checked);
  EXPECT_FALSE(m.Echeck.Checked);
  m.CheckBlank();  // the core sets the marks back; the window follows
  rig.skin->SyncAll();
  EXPECT_TRUE(Child<QRadioButton>(rig.skin->Erase(), "Echeck")->isChecked());
  EXPECT_FALSE(Child<QRadioButton>(rig.skin->Erase(), "Echip")->isChecked());
}

TEST(Dialogs, CodeEditorCellsAreEditedIntoTheModel) {
  GuiRig rig(true);
  TEditCodeFm& m = rig.fm->EditCodeFm;
  // Three model rows are one heading and two cells, so view row n is model row n + 1. The model
  // takes the column first and a QModelIndex the row first: view index(1, 1) is model Cell(1, 2).
  m.ROMGrid.SetRowCount(3);
  m.ROMGrid.SetCell(0, 0, "Address");
  m.ROMGrid.SetCell(1, 0, "Code");
  m.ROMGrid.SetCell(0, 1, "0000 [.]");
  m.ROMGrid.SetCell(0, 2, "0001 [.]");
  WhenModal([&](QWidget*) {
    QTableView* grid = rig.skin->EditCode()->RomGrid();
    EXPECT_EQ(grid->model()->rowCount(), 2);  // the heading row is the header
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Code");
    EXPECT_FALSE(grid->currentIndex().isValid());  // no cell selected at first
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
    const QModelIndex cell = grid->model()->index(1, 1);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // The in-place editor is created by the edit call and is a child of the grid, so it can be
    // looked up at once.
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // Two stages are told apart here. Each key writes to the model straight away, in upper case
    // and unpadded, and Enter then pads the value to four digits and refreshes the address column.
    TypeText(editor, "3f");
    EXPECT_EQ(m.ROMGrid.Cell(1, 2), "3F");  // written as typed, through the key filter
    SendKey(editor, Qt::Key_Return, "\r");
    EXPECT_EQ(m.ROMGrid.Cell(1, 2), "003F");  // Enter validated the cell
    EXPECT_EQ(m.ROMGrid.Cell(0, 2), "0001 [?]");
    SendKey(grid, Qt::Key_Escape, "\x1b");  // meant for the cell: the dialog stays open
    EXPECT_TRUE(rig.skin->EditCode()->isVisible());
    EXPECT_EQ(m.ROMGrid.Cell(1, 2), "");  // the text the cell held when it was selected
    Child<QPushButton>(rig.skin->EditCode(), "SpeedButton1")->click();
  });
  EXPECT_EQ(rig.fm->ShowModal(m), mrOk);
  // The first cell was never selected, so editing its neighbour must have left it empty.
  EXPECT_EQ(m.ROMGrid.Cell(1, 1), "");
}

TEST(Dialogs, ChipListSelectionGoesToTheModel) {
  GuiRig rig(true);
  TEditFm& m = rig.fm->EditFm;
  // Two chip entries separated by an empty line; the second one, 12F675, appears in view row 1.
  m.EditLines = {"CHIPNAME=16F84A", "INCLUDE=Y", "", "CHIPNAME=12F675", "INCLUDE=N"};
  WhenModal([&](QWidget* modal) {
    QTableView* grid = rig.skin->Edit()->Grid();
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, 0)).toString(), "12F675");
    grid->setCurrentIndex(grid->model()->index(1, 1));
    // The model's row is one higher than the view's, so view row 1 is stored as 2.
    EXPECT_EQ(m.SelectedRow, 2);
    ButtonCaptioned(modal, QString::fromUtf8("关闭"))->click();
  });
  EXPECT_EQ(rig.fm->ShowModal(m), mrCancel);
}

TEST(Dialogs, OscalPanelFollowsTheModel) {
  GuiRig rig;
  TOscCalFm& m = rig.fm->OscCalFm;
  // Only the panel is disabled in the model. The window has to pass that on to OKbutt and OscEdit
  // while HelpButt stays usable.
  m.Panel1.Enabled = false;
  m.BandGapLabel.Visible = m.BGedit.Visible = false;
  m.RetlwLab.Caption = "34";
  rig.skin->SyncAll();
  OscCalWindow* w = rig.skin->OscCal();
  EXPECT_FALSE(Child(w, "OKbutt")->isEnabled());
  EXPECT_FALSE(Child(w, "OscEdit")->isEnabled());
  EXPECT_TRUE(Child(w, "HelpButt")->isEnabled());
  EXPECT_FALSE(Child(w, "BGedit")->isVisibleTo(w));
  EXPECT_EQ(Child<QLabel>(w, "RetlwLab")->text(), "34");
  EXPECT_EQ(Child(w, "ReadButt")->toolTip(), "Read chip");
  // Enabling the panel again shows that the sync works in both directions and does not only switch
  // controls off.
  m.Panel1.Enabled = true;
  rig.skin->SyncAll();
  EXPECT_TRUE(Child(w, "OKbutt")->isEnabled());
}

TEST(Dialogs, ValueViewerRowsFollowTheModel) {
  GuiRig rig;
  TFuseValFm& m = rig.fm->FuseValFm;
  // Both labels of a row are switched together, for indexes 0 and 1 only. Widget names count from
  // 1, so FuseLabel2 is the last visible row and FuseLabel3, index 2, is the first hidden one.
  for (int i = 0; i < 7; ++i) m.CaptionLabels[i].Visible = m.FuseLabels[i].Visible = i < 2;
  m.CaptionLabels[0].Caption = "CAL 1";
  m.FuseLabels[0].Caption = "3FFF";
  rig.skin->SyncAll();
  FuseValWindow* w = rig.skin->FuseVal();
  EXPECT_EQ(Child<QLabel>(w, "Label1")->text(), "CAL 1");
  EXPECT_EQ(Child<QLabel>(w, "FuseLabel1")->text(), "3FFF");
  EXPECT_TRUE(Child(w, "FuseLabel2")->isVisibleTo(w));
  EXPECT_FALSE(Child(w, "FuseLabel3")->isVisibleTo(w));
}

TEST(Dialogs, HelpButtonsOpenTheirTopics) {
  GuiRig rig(true);
  const std::vector<std::pair<QWidget*, int>> cases = {
      {rig.skin->EditCode(), 1}, {rig.skin->Edit(), 2},    {rig.skin->Erase(), 3}, {rig.skin->Debug(), 4},
      {rig.skin->FuseEdit(), 5}, {rig.skin->OscCal(), 6}, {rig.skin->FuseVal(), 7}};
  for (auto [window, topic] : cases) {
    // Dialogs name their Help button in one of two ways. findChild gives null for an absent name,
    // and the second name is tried only when the first found nothing.
    QPushButton* help = nullptr;
    for (const char* name : {"HelpButt", "BitBtn2"})
      if (!help) help = window->findChild<QPushButton*>(name);
    ASSERT_NE(help, nullptr) << topic;
    help->click();
    ASSERT_NE(rig.qtPrompts.Viewer(), nullptr);
    EXPECT_TRUE(rig.qtPrompts.Viewer()->isVisible());
    // The viewer is fetched again after each click, and its page is the topic number written as
    // text.
    EXPECT_EQ(rig.qtPrompts.Viewer()->CurrentPage(), QString::number(topic));
  }
  // Quitting help hides the viewer but does not delete it, since the next line still uses it.
  rig.qtPrompts.HelpQuit();
  EXPECT_FALSE(rig.qtPrompts.Viewer()->isVisible());
}

// The help viewer that a dialog's Help button opens takes clicks while the dialog is open.
TEST(Dialogs, HelpViewerTakesClicksWhileItsDialogIsOpen) {
  GuiRig rig(true);
  // Results are kept in locals and checked after the run. If the viewer never appears they keep
  // their starting values, the dialog is still rejected so that ShowModal returns, and the checks
  // then fail.
  QString topicPage, pageAfterContents;
  bool closed = false;
  WhenModal([&](QWidget* modal) {
    // A call to click() would reach the button directly, even in a blocked window. A mouse click
    // sent through the window system arrives only if the modal dialog lets it.
    QTest::mouseClick(Child<QPushButton>(modal, "HelpButt"), Qt::LeftButton);
    HelpViewer* viewer = rig.qtPrompts.Viewer();
    if (viewer && viewer->isVisible()) {
      topicPage = viewer->CurrentPage();
      QTest::mouseClick(ButtonCaptioned(viewer, "&Contents"), Qt::LeftButton);
      pageAfterContents = viewer->CurrentPage();
      QTest::mouseClick(ButtonCaptioned(viewer, "Close"), Qt::LeftButton);
      closed = !viewer->isVisible();
    }
    static_cast<QDialog*>(modal)->reject();
  });
  rig.fm->ShowModal(rig.fm->EraseFm);
  EXPECT_EQ(topicPage, "3");
  EXPECT_EQ(pageAfterContents, "contents");
  EXPECT_TRUE(closed);
  // From the main window, with no dialog open, it is a window of its own again.
  rig.fm->ShowHelpTopic(0);
  ASSERT_TRUE(rig.qtPrompts.Viewer()->isVisible());
  EXPECT_EQ(rig.qtPrompts.Viewer()->parentWidget(), nullptr);
  QTest::mouseClick(ButtonCaptioned(rig.qtPrompts.Viewer(), "Close"), Qt::LeftButton);
  EXPECT_FALSE(rig.qtPrompts.Viewer()->isVisible());
}

TEST(FlyWindow, IsASmallToolWindowShownWithItsModel) {
  GuiRig rig;
  FlyWindow* w = rig.skin->Fly();
  EXPECT_EQ(w->size(), QSize(160, 38));
  EXPECT_TRUE(w->windowFlags() & Qt::Tool);
  EXPECT_EQ(Child(w, "ProgButt")->size(), QSize(74, 25));
  EXPECT_EQ(Child(w, "VerfButt")->size(), QSize(74, 25));
  // The bar fills the bottom edge of the window: 31 + 7 = 38, the full height.
  EXPECT_EQ(Child(w, "ProgressBar1")->geometry(), QRect(0, 31, 160, 7));
  EXPECT_FALSE(w->isVisible());

  rig.fm->FlyForm.Caption = "Tarn RT-21";
  rig.fm->FlyWindow1Click();
  rig.fm->FlyForm.StayOnTop = true;
  rig.fm->FlyForm.ProgressBar1.Position = 40;
  // The lines above change only the model; this call carries the switch from the main window to
  // the fly window over to the real windows.
  rig.skin->SyncAll();
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(rig.skin->Main()->isVisible());
  EXPECT_EQ(w->windowTitle(), "Tarn RT-21");
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);

  int programs = 0, verifies = 0;
  // Counters take the place of the model's handlers. Exactly one call each shows that the two
  // buttons are neither swapped nor connected twice.
  rig.fm->FlyForm.OnProgram = [&] { ++programs; };
  rig.fm->FlyForm.OnVerify = [&] { ++verifies; };
  Child<QPushButton>(w, "ProgButt")->click();
  Child<QPushButton>(w, "VerfButt")->click();
  EXPECT_EQ(programs, 1);
  EXPECT_EQ(verifies, 1);

  // Its close runs the model's FormClose, which brings the main window back.
  w->close();
  // There is no SyncAll after the close, so the close alone has to update both the model and the
  // windows.
  EXPECT_FALSE(rig.fm->FlyForm.Visible);
  EXPECT_FALSE(rig.fm->FlyForm.StayOnTop);
  EXPECT_TRUE(rig.fm->Visible);
  EXPECT_TRUE(rig.skin->Main()->isVisible());
  EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(FlyWindow, AutomaticModeShowsTheStatusTextInPlaceOfTheButtons) {
  GuiRig rig;
  TFlyForm& fly = rig.fm->FlyForm;
  // Buttons and status text are switched by the test itself, so this checks how the window follows
  // the model, not when the core enters this mode.
  fly.ProgButt.Visible = fly.VerfButt.Visible = false;
  fly.StatusLabel.Visible = true;
  fly.StatusLabel.Caption = "Insert chip...";
  rig.skin->SyncAll();
  FlyWindow* w = rig.skin->Fly();
  EXPECT_FALSE(Child(w, "ProgButt")->isVisibleTo(w));
  EXPECT_TRUE(Child(w, "StatusLabel")->isVisibleTo(w));
  EXPECT_EQ(Child<QLabel>(w, "StatusLabel")->text(), "Insert chip...");
}
