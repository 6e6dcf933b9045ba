// The main window: its size and regions, the menu tree, and every control forwarding its
// event to the core handler of its name.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <set>

#include "base/trace.h"
#include "gui/codeviewwidget.h"
#include "gui/flywindow.h"
#include "gui/mainwindow.h"
#include "guirig.h"

namespace {

// Enables the item and the menus above it, and shows it.
void MakeUsable(TProjFm& fm, TMenuItem* target) {
  // Depth-first search that returns true once the target is found at or below m. It is a
  // std::function because the lambda has to call itself by name.
  std::function<bool(TMenuItem*)> walk = [&](TMenuItem* m) {
    if (m == target) {
      m->Enabled = m->Visible = true;
      return true;
    }
    for (TMenuItem* child : m->Items)
      if (walk(child)) {
        // This runs as the recursion unwinds, so the ancestors on the path to the target are
        // switched on and their siblings keep the state the core gave them. Qt would not run a
        // command whose own item is still disabled.
        m->Enabled = m->Visible = true;
        return true;
      }
    return false;
  };
  for (TMenuItem* top : fm.MainMenu) walk(top);
}

}  // namespace

TEST(MainWindow, ClientAreaIs632By384UnderTheMenuBarByDefault) {
  GuiRig rig;
  MainWindow* w = rig.skin->Main();
  EXPECT_EQ(w->centralWidget()->size(), QSize(632, 384));
  EXPECT_EQ(w->size().height(), 384 + w->menuBar()->height());
  EXPECT_EQ(w->size(), w->minimumSizeHint());  // the design size is also the smallest
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(w->centralWidget()->palette().color(QPalette::Window), QColor(192, 192, 192));
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QString::fromStdString(rig.fm->Caption));
}

// A larger window: the code view takes the room and shows more lines, and more words a line
// where they fit; the socket picture, the buttons and the chip panel keep their sizes at the
// corners; the size is kept for the next start, the design size as no size at all.
TEST(MainWindow, ALargerWindowShowsMoreCode) {
  GuiRig rig;
  TProjFm& fm = *rig.fm;
  ASSERT_TRUE(fm.CheckAndLoadChipData());
  ASSERT_NO_FATAL_FAILURE(SelectByName(fm, "16F628A"));
  fm.ResetCodeMemory(true, true);
  fm.CreateCodeData();
  fm.DisplayCodeLines();
  rig.skin->SyncAll();
  auto shownLines = [&] {
    std::set<int> tops;  // a line: its texts at one height
    for (const CodeDrawOp& op : fm.CodeImage.Ops)
      if (op.kind == CodeDrawOp::Text) tops.insert(op.y0);
    return static_cast<int>(tops.size());
  };
  MainWindow* w = rig.skin->Main();
  auto* view = w->findChild<CodeViewWidget*>("CodeImage");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(shownLines(), 16);
  EXPECT_EQ(fm.CodeLines[1].substr(0, 6), "0000: ");
  EXPECT_EQ(fm.CodeLines[1].size(), 57u);
  const QSize buttons = w->findChild<QWidget*>("ButtonPanel")->size();
  const QSize socket = w->findChild<QWidget*>("SocketImage")->size();

  w->resize(1200, 900);
  QApplication::processEvents();
  const int dw = w->centralWidget()->width() - 632, dh = w->centralWidget()->height() - 384;
  ASSERT_GT(dh, 400);
  EXPECT_EQ(view->size(), QSize(438 + dw, 231 + dh));
  EXPECT_EQ(fm.CodeImage.Width, view->width());
  EXPECT_GT(shownLines(), 40);
  EXPECT_EQ(shownLines(), fm.CodeVisibleLines);
  EXPECT_EQ(fm.CodeWords, 16);
  EXPECT_EQ(fm.CodeLines[2].substr(0, 6), "0010: ");  // 16 words a line
  EXPECT_EQ(fm.CodeScroll.Max, static_cast<int>(fm.CodeLines.size()) - fm.CodeVisibleLines);
  EXPECT_EQ(w->findChild<QWidget*>("ButtonPanel")->size(), buttons);
  EXPECT_EQ(w->findChild<QWidget*>("SocketImage")->size(), socket);
  EXPECT_EQ(w->findChild<QWidget*>("Panel4")->geometry().bottomRight(),
            w->centralWidget()->rect().bottomRight() - QPoint(3, 1));
  EXPECT_EQ(w->findChild<QWidget*>("StatusLabel")->y(), view->parentWidget()->geometry().bottom() + 7);
  EXPECT_EQ(fm.WindowWidth, 1200);
  EXPECT_EQ(fm.WindowHeight, 900);

  w->resize(w->minimumSizeHint());
  QApplication::processEvents();
  EXPECT_EQ(shownLines(), 16);
  EXPECT_EQ(fm.CodeWords, 8);
  EXPECT_EQ(fm.CodeLines[1].size(), 57u);
  EXPECT_EQ(fm.WindowWidth, 0);
  w->resize(100, 100);  // never smaller than the design
  QApplication::processEvents();
  EXPECT_EQ(w->centralWidget()->size(), QSize(632, 384));
}

// The size kept in pro.dat is the window's size at the next start.
TEST(MainWindow, OpensAtTheSizeItWasLeftAt) {
  GuiRig rig;
  rig.dir.Write("pro.dat", "1\r\n-1\r\n-1\r\n\r\nT\r\n1\r\nT\r\nF\r\n1\r\nF\r\nF\r\nF\r\nnone\r\n?\r\n?\r\n?\r\n?\r\n"
                           "WindowSize=900x600\r\n");
  rig.Restart();
  EXPECT_EQ(rig.skin->Main()->size(), QSize(900, 600));
  EXPECT_EQ(rig.fm->CodeImage.Width, 438 + 900 - 632);
}

TEST(MainWindow, RegionsStandAtTheirPlaces) {
  GuiRig rig;
  QWidget* w = rig.skin->Main();
  const struct {
    const char* name;
    QRect geometry;
  } regions[] = {{"Panel1", {2, 0, 505, 270}},
                 {"Panel3", {512, 0, 118, 270}},
                 {"ButtonPanel", {2, 274, 505, 109}},
                 {"Panel4", {512, 274, 117, 109}}};
  // geometry() is relative to the parent widget, so the numbers in the table are offsets within
  // each panel's parent, not screen positions.
  for (const auto& r : regions) EXPECT_EQ(Child(w, r.name)->geometry(), r.geometry) << r.name;

  QWidget* code = Child(w, "CodeImage");
  EXPECT_EQ(code->size(), QSize(438, 231));
  EXPECT_EQ(code->toolTip(), "Double click to edit");
  QWidget* panel2 = Child(w, "Panel2");
  QWidget* scroll = Child(w, "CodeScroll");
  EXPECT_EQ(scroll->parentWidget(), Child(w, "Panel1"));
  // QRect::right() is left + width - 1, the last column inside the rectangle. A view 438 wide
  // starting at x = 10 has right() 447, and the neighbour that touches it without a gap starts at
  // 448, hence the + 1.
  EXPECT_EQ(scroll->geometry().left(), panel2->geometry().right() + 1);  // at the view's right edge
  EXPECT_EQ(scroll->geometry().top(), panel2->geometry().top());
  EXPECT_EQ(scroll->height(), panel2->height());
  EXPECT_EQ(Child(w, "SocketImage")->size(), QSize(114, 266));

  // The status row at the bottom of the code panel, left to right, each in a sunken frame.
  const struct {
    const char* name;
    int width;
  } row[] = {{"ComLabel", 41}, {"ICSPLabel", 43}, {"AutoLabel", 43}, {"StatusLabel", 209}, {"ProgressBar1", 60}};
  // Starts at -1 so that a first item at x = 0 passes the strict comparison. Afterwards it holds
  // the last column of the previous item, so passing means both left-to-right order and no
  // overlap: a 41-wide item at x = 3 ends at 43, and the next must start at 44 or later.
  int left = -1;
  for (const auto& r : row) {
    QWidget* c = Child(w, r.name);
    EXPECT_EQ(c->parentWidget(), Child(w, "Panel1")) << r.name;
    EXPECT_EQ(c->width(), r.width) << r.name;
    EXPECT_GT(c->x(), left) << r.name;
    EXPECT_GT(c->y(), panel2->geometry().bottom()) << r.name;
    EXPECT_LE(c->geometry().bottom(), 270) << r.name;
    left = c->geometry().right();
    // QLabel derives from QFrame but QProgressBar does not, so for the progress bar the cast gives
    // null and the shadow check is skipped.
    if (auto* frame = qobject_cast<QFrame*>(c)) {
      EXPECT_EQ(frame->frameShadow(), QFrame::Sunken) << r.name;
    }
  }
  // alignment() also carries the vertical flags, so the horizontal one is masked out before
  // comparing.
  EXPECT_EQ(Child<QLabel>(w, "StatusLabel")->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

  auto* chip = Child<QComboBox>(w, "ChipSelect");
  EXPECT_EQ(chip->parentWidget(), Child(w, "Panel4"));
  EXPECT_EQ(chip->maxVisibleItems(), 9);
  EXPECT_EQ(Child<QLabel>(w, "ChipLabel")->text(), QString::fromUtf8("芯片选择"));
  EXPECT_EQ(Child<QPushButton>(w, "CanButt")->text(), QString::fromUtf8("取消"));
  EXPECT_EQ(Child(w, "TimeLabel")->parentWidget(), Child(w, "Panel4"));
}

TEST(MainWindow, TenButtonsInTwoFramedGroupsWithCaptionsHintsAndPictures) {
  GuiRig rig;
  QWidget* w = rig.skin->Main();
  const struct {
    const char* name;
    const char* group;
    const char* caption;
    const char* hint;
  } buttons[] = {{"LoadButt", "FileGroup", "载入", "Load a file"},
                 {"MergeButt", "FileGroup", "合并", "Merge HEX files"},
                 {"RefreshButt", "FileGroup", "刷新", "Reload HEX Files"},
                 {"SaveButt", "FileGroup", "保存", "Save a file"},
                 {"ProgButt", "ChipGroup", "编程", "Program chip"},
                 {"VerfButt", "ChipGroup", "校验", "Verify chip"},
                 {"OscalButt", "ChipGroup", "时钟校正", "Set/Read OSCAL"},
                 {"ReadButt", "ChipGroup", "读出", "Read chip"},
                 {"BlankButt", "ChipGroup", "清空", "Blank test chip"},
                 {"FuseButt", "ChipGroup", "配置位", ""}};
  for (const auto& b : buttons) {
    auto* button = Child<QPushButton>(w, b.name);
    EXPECT_EQ(button->parentWidget(), Child(w, b.group)) << b.name;
    // The group frames must themselves sit in ButtonPanel. Qt disables children along with their
    // parent, so this nesting lets one panel switch off both groups.
    EXPECT_EQ(button->parentWidget()->parentWidget(), Child(w, "ButtonPanel")) << b.name;
    EXPECT_EQ(button->text(), QString::fromUtf8(b.caption)) << b.name;
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(b.hint)) << b.name;
    EXPECT_FALSE(button->icon().isNull()) << b.name;
  }
  // Row 1 above row 2 in each group: Load, Merge / Refresh, Save; Program, Verify, OSCAL /
  // Read, Blank, Fuse.
  EXPECT_LT(Child(w, "LoadButt")->y(), Child(w, "RefreshButt")->y());
  // Positions can be compared directly only because the buttons of one group share a parent.
  // Comparing y across FileGroup and ChipGroup would also need the offsets of the frames.
  EXPECT_EQ(Child(w, "LoadButt")->y(), Child(w, "MergeButt")->y());
  EXPECT_LT(Child(w, "LoadButt")->x(), Child(w, "MergeButt")->x());
  EXPECT_EQ(Child(w, "ProgButt")->y(), Child(w, "OscalButt")->y());
  EXPECT_LT(Child(w, "VerfButt")->x(), Child(w, "OscalButt")->x());
  EXPECT_EQ(Child(w, "ReadButt")->y(), Child(w, "FuseButt")->y());
  EXPECT_LT(Child(w, "OscalButt")->y(), Child(w, "FuseButt")->y());
}

TEST(MainWindow, FontsResolveToInstalledFamiliesAndChineseHasAFont) {
  GuiRig rig;
  QWidget* w = rig.skin->Main();
  // QFont::family() returns the name that was requested, even when no such font is installed.
  // QFontInfo, used further down, tells which family Qt really picked.
  const QFont status = Child(w, "StatusLabel")->font();
  EXPECT_EQ(status.family(), "Courier New");
  EXPECT_EQ(status.pixelSize(), 11);
  EXPECT_EQ(Child(w, "Panel1")->font().pixelSize(), 12);
  EXPECT_EQ(Child(w, "LoadButt")->font().family(), "MS Sans Serif");
  EXPECT_EQ(Child(w, "LoadButt")->font().pixelSize(), 11);
  // The Windows families map to fonts that exist here (Liberation where it is installed).
  EXPECT_TRUE(QFontDatabase::hasFamily(QFontInfo(status).family()));
  EXPECT_TRUE(QFontDatabase::hasFamily(QFontInfo(Child(w, "LoadButt")->font()).family()));
  // The exact substitute is checked only where that font is installed, so the test also passes on
  // a machine that resolves the name to another family.
  if (QFontDatabase::hasFamily("Liberation Mono")) {
    EXPECT_EQ(QFontInfo(status).family(), "Liberation Mono");
  }
  EXPECT_FALSE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
}

TEST(MainWindow, MenuTreeMatchesTheCore) {
  GuiRig rig;
  MainWindow* w = rig.skin->Main();
  // Compares one menu level and calls itself for each submenu. It returns void because ASSERT_EQ
  // leaves the function with a plain return.
  std::function<void(const std::vector<TMenuItem*>&, const QList<QAction*>&)> compare =
      [&](const std::vector<TMenuItem*>& items, const QList<QAction*>& actions) {
        // The counts must match before the loop, as the loop uses one index for both lists. On a
        // mismatch only this level is abandoned; the calling level goes on with its next item.
        ASSERT_EQ(static_cast<int>(items.size()), actions.size());
        for (size_t i = 0; i < items.size(); ++i) {
          const TMenuItem& item = *items[i];
          QAction* action = actions[static_cast<int>(i)];
          // The traces nest with the recursion, so a failure deep in a submenu prints the names of
          // the items above it too.
          SCOPED_TRACE(item.Name);
          // Checks that the lookup returns the very action placed in the menu, not just one that
          // looks the same. The other tests rely on this when they trigger or inspect items
          // through ActionOf.
          EXPECT_EQ(action, w->ActionOf(&item));
          EXPECT_EQ(action->isSeparator(), item.IsSeparator);
          EXPECT_EQ(action->isVisible(), item.Visible);
          if (item.Visible) {
            EXPECT_EQ(action->isEnabled(), item.Enabled);  // Qt disables hidden actions
          }
          // A separator carries no caption, shortcut, check mark or submenu worth comparing.
          if (item.IsSeparator) continue;
          EXPECT_EQ(action->text(), QString::fromStdString(item.Caption));
          EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromStdString(item.ShortCut)));
          EXPECT_EQ(action->isChecked(), item.Checked);
          EXPECT_EQ(action->isCheckable(), item.Checked);  // no empty check box
          EXPECT_EQ(action->menu() != nullptr, !item.Items.empty());
          if (action->menu()) compare(item.Items, action->menu()->actions());
        }
      };
  compare(rig.fm->MainMenu, w->menuBar()->actions());

  // The comparison above only shows that window and core agree. These literal values pin down the
  // content as well, and would catch a mistake in the core's own menu that the window copies
  // faithfully.
  EXPECT_FALSE(w->ActionOf(&rig.fm->DevList1)->isVisible());
  EXPECT_TRUE(w->ActionOf(&rig.fm->AutoUpdateFiles1)->isChecked());
  EXPECT_EQ(w->ActionOf(&rig.fm->Program1)->shortcut(), QKeySequence(Qt::Key_F9));
  EXPECT_EQ(w->ActionOf(&rig.fm->Open1)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
  // The ampersand marks the mnemonic letter and stays part of text(), so it belongs in the
  // expected string.
  EXPECT_EQ(w->ActionOf(&rig.fm->MPLABmenu)->text(), QString::fromUtf8("MPLA&B®"));
  EXPECT_EQ(w->menuBar()->actions()[0]->text(), QString::fromUtf8("文件"));
}

// The commands the core ran, from its trace log.
struct CommandLog {
  TempDir dir;
  // The trace target is set for the whole program, not per form, so only one CommandLog should be
  // alive at a time.
  CommandLog() { trace::SetFile(dir.File("trace.log")); }
  // The destructor body runs before the members are destroyed, so tracing is turned away from the
  // file while dir still exists.
  ~CommandLog() { trace::SetFile(""); }
  // Reads the whole log again on each call and keeps the last command line, or returns an empty
  // string if there is none. The log accumulates: an event that logs nothing leaves the previous
  // name in place, so consecutive checks should expect different handlers.
  std::string Last() {
    std::string last;
    for (const std::string& line : SplitLines(dir.Read("trace.log"))) {
      const size_t at = line.find(" command ");
      // The marker " command " is 9 characters long with its two spaces, so a line ending in "
      // command CodeScrollEnter" yields "CodeScrollEnter".
      if (at != std::string::npos) last = line.substr(at + 9);
    }
    return last;
  }
};

TEST(MainWindow, EveryMenuItemReachesItsHandler) {
  for (const auto& row : TProjFm::MenuTable()) {
    // Rows with no handler name have no command to look for in the log.
    if (!row.handler.name[0]) continue;
    GuiRig rig;  // a window of its own for each, as some commands close it
    CommandLog log;
    // The table is static and holds pointers to members, so each row can be applied to the form of
    // whichever rig was just built.
    TMenuItem* item = &(rig.fm.get()->*row.item);
    MakeUsable(*rig.fm, item);
    // Carries the flags set on the core over to the widgets. Without it the action could still be
    // disabled, and trigger() does nothing on a disabled action.
    rig.skin->SyncAll();
    QAction* action = rig.skin->Main()->ActionOf(item);
    ASSERT_NE(action, nullptr) << row.name;
    action->trigger();
    EXPECT_EQ(log.Last(), item->Handler) << row.name;
  }
}

TEST(MainWindow, EveryButtonReachesItsHandler) {
  for (const auto& row : TProjFm::ButtonTable()) {
    GuiRig rig;
    CommandLog log;
    TButton* core = &(rig.fm.get()->*row.button);
    core->Enabled = core->Visible = true;
    // Qt treats a widget as disabled while any ancestor is, and click() ignores a disabled button.
    // Enabling the button alone would therefore not be enough.
    rig.fm->ButtonPanel.Enabled = rig.fm->Panel4.Enabled = true;
    rig.skin->SyncAll();
    QPushButton* button = rig.skin->Main()->ButtonOf(core);
    ASSERT_NE(button, nullptr) << row.name;
    button->click();
    EXPECT_EQ(log.Last(), core->Handler) << row.name;
  }
}

TEST(MainWindow, OtherEventsReachTheCore) {
  GuiRig rig;
  CommandLog log;
  TProjFm& fm = *rig.fm;
  QWidget* w = rig.skin->Main();

  // Chip selector: the choice goes into the core, then ChipSelectChange runs.
  fm.ChipSelect.Items = {"16F84A", "16F628A", "12F675"};
  // Starting with nothing chosen shows that the 2 found later came from the event.
  fm.ChipSelect.ItemIndex = -1;
  fm.ChipSelect.Enabled = true;
  rig.skin->SyncAll();
  auto* chip = Child<QComboBox>(w, "ChipSelect");
  ASSERT_EQ(chip->count(), 3);
  EXPECT_EQ(chip->currentIndex(), -1);
  // Emits the signal Qt sends for a choice made by the user. The index travels as its argument;
  // emitting it does not change the box's own current index.
  emit chip->activated(2);
  EXPECT_EQ(log.Last(), "ChipSelectChange");
  EXPECT_EQ(fm.ChipSelect.ItemIndex, 2);

  // Scroll bar: range from the core, moves into the core, focus in and out.
  fm.CodeScroll.Max = 123;
  rig.skin->SyncAll();
  auto* scroll = Child<QScrollBar>(w, "CodeScroll");
  EXPECT_EQ(scroll->maximum(), 123);
  scroll->setValue(7);
  EXPECT_EQ(log.Last(), "CodeScrollChange");
  EXPECT_EQ(fm.CodeScroll.Position, 7);
  QFocusEvent in(QEvent::FocusIn);
  // The focus events are sent straight to the widget, so the result does not depend on whether the
  // platform makes the window active. sendEvent() delivers before it returns, so the log can be
  // read at once.
  QApplication::sendEvent(scroll, &in);
  EXPECT_EQ(log.Last(), "CodeScrollEnter");
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(scroll, &out);
  EXPECT_EQ(log.Last(), "CodeScrollExit");

  // Double clicks on the code view and on the port label.
  DoubleClick(Child(w, "CodeImage"));
  EXPECT_EQ(log.Last(), "CodeImageDblClick");
  DoubleClick(Child(w, "ComLabel"));
  EXPECT_EQ(log.Last(), "ComLabelDblClick");
}

TEST(MainWindow, WheelTurnsAreTheWindowsOwnEvent) {
  GuiRig rig;
  rig.fm->CodeScroll.Max = 50;
  rig.skin->SyncAll();
  auto* scroll = Child<QScrollBar>(rig.skin->Main(), "CodeScroll");
  // Angle deltas are in eighths of a degree, so -120 is 15 degrees, one notch of a common mouse
  // wheel turned towards the user.
  QWheelEvent wheel(QPointF(5, 5), scroll->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(scroll, &wheel);
  // The scroll bar does not scroll by itself; only the core moves the position.
  EXPECT_EQ(scroll->value(), rig.fm->CodeScroll.Position);
}

// The chip selector's list is 9 entries high and scrolls, whatever the style would do with
// a list that is not editable (Fusion shows every entry the screen can hold).
TEST(MainWindow, ChipListPopupShowsNineEntriesAndAScrollBar) {
  GuiRig rig;
  TProjFm& fm = *rig.fm;
  // Gives 16F600 to 16F657, far more than nine entries, so the list has to scroll.
  for (int i = 0; i < 58; ++i) fm.ChipSelect.Items.push_back("16F" + std::to_string(600 + i));
  // Entry 30 lies outside the first nine rows, so the popup must scroll down by itself to show it.
  fm.ChipSelect.ItemIndex = 30;
  rig.skin->SyncAll();
  MainWindow* w = rig.skin->Main();
  w->show();
  auto* chip = Child<QComboBox>(w, "ChipSelect");
  chip->showPopup();
  QAbstractItemView* view = chip->view();
  ASSERT_TRUE(view->isVisible());
  // The row height comes from font and style, so it is measured. Row 0 may be scrolled out of view
  // here, but its rectangle still has a valid height.
  const int rowHeight = view->visualRect(view->model()->index(0, 0)).height();
  ASSERT_GT(rowHeight, 0);
  // Integer division tolerates a remainder smaller than a row: with rows of 16 pixels, viewports
  // from 144 to 159 high all count as nine. The next check limits the whole popup, frame included,
  // to ten rows, 160 in that example.
  EXPECT_EQ(view->viewport()->height() / rowHeight, 9);
  EXPECT_LE(view->window()->height(), 10 * rowHeight);
  EXPECT_TRUE(view->verticalScrollBar()->isVisible());
  EXPECT_TRUE(view->visualRect(view->model()->index(30, 0)).intersects(view->viewport()->rect()));  // the chosen one
  chip->hidePopup();
}

// A box shown while the core works (the start-up's file and port errors) has the window's
// current state behind it, not what the last finished event left there.
TEST(MainWindow, ABoxShowsOverTheWindowsCurrentState) {
  GuiRig rig(true);
  TProjFm& fm = *rig.fm;
  fm.ParamStr = {rig.dir.File("missing.hex")};
  fm.Serial1.SetPortOpener([](int) { return std::unique_ptr<PortDevice>(); });  // no board
  MainWindow* w = rig.skin->Main();
  struct Seen {
    QString text, status;
    size_t chips;
  };
  std::vector<Seen> seen;
  QTimer answer;
  answer.setInterval(5);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    seen.push_back({box->text(), Child<QLabel>(w, "StatusLabel")->text(),
                    static_cast<size_t>(Child<QComboBox>(w, "ChipSelect")->count())});
    EXPECT_EQ(seen.back().status, QString::fromStdString(fm.StatusLabel.Caption)) << seen.back().text.toStdString();
    box->button(QMessageBox::Ok)->click();
  });
  answer.start();
  fm.Timer1Timer();  // the start-up
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].text.startsWith("HEX file not found"));
  EXPECT_TRUE(seen[1].text.startsWith("There appears to be a problem accessing the COM Port")) << seen[1].text.toStdString();
  for (const Seen& s : seen) EXPECT_EQ(s.chips, fm.ChipSelect.Items.size()) << s.text.toStdString();
  EXPECT_GT(fm.ChipSelect.Items.size(), 0u);
}

TEST(MainWindow, ShowsTheCoresStateAfterASync) {
  GuiRig rig;
  TProjFm& fm = *rig.fm;
  MainWindow* w = rig.skin->Main();
  // Only core fields are written from here on; the widgets are expected to follow at the single
  // SyncAll() below.
  fm.Caption = "Tarn RT-22 v140904  <test.hex>";
  fm.StatusLabel.Caption = "Ready";
  fm.ComLabel.Caption = "COM 3";
  fm.ComLabel.ShowHint = true;
  fm.ProgressBar1.Max = 200;
  fm.ProgressBar1.Position = 50;
  fm.SerialOff1.Caption = "Turn Serial &On";
  fm.LoadButt.Enabled = false;
  fm.File1.Enabled = false;
  fm.IgnoreBlankCheck1.Checked = true;
  fm.ChipSelect.Items = {"16F84A"};
  fm.ChipSelect.ItemIndex = 0;
  fm.TimeLabel.Caption = "12:34:56";
  rig.skin->SyncAll();

  EXPECT_EQ(w->windowTitle(), QString::fromStdString(fm.Caption));
  EXPECT_EQ(Child<QLabel>(w, "StatusLabel")->text(), "Ready");
  EXPECT_EQ(Child<QLabel>(w, "ComLabel")->text(), "COM 3");
  EXPECT_EQ(Child<QLabel>(w, "ComLabel")->toolTip(), "Double click to change port");
  EXPECT_EQ(Child<QLabel>(w, "TimeLabel")->text(), "12:34:56");
  EXPECT_EQ(Child<QProgressBar>(w, "ProgressBar1")->maximum(), 200);
  EXPECT_EQ(Child<QProgressBar>(w, "ProgressBar1")->value(), 50);
  EXPECT_EQ(w->ActionOf(&fm.SerialOff1)->text(), "Turn Serial &On");
  EXPECT_FALSE(Child(w, "LoadButt")->isEnabled());
  EXPECT_FALSE(w->ActionOf(&fm.File1)->isEnabled());
  EXPECT_TRUE(w->ActionOf(&fm.IgnoreBlankCheck1)->isChecked());
  EXPECT_EQ(Child<QComboBox>(w, "ChipSelect")->currentText(), "16F84A");

  // A second round from a populated state shows that a sync also takes things away: the hint is
  // cleared and the main window is hidden while the other window appears.
  fm.ComLabel.ShowHint = false;
  fm.Visible = false;
  fm.FlyForm.Visible = true;
  rig.skin->SyncAll();
  EXPECT_TRUE(Child<QLabel>(w, "ComLabel")->toolTip().isEmpty());
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(rig.skin->Fly()->isVisible());
}

TEST(MainWindow, MinimisedByTheCoreAndRestoredByTheUser) {
  GuiRig rig;
  MainWindow* w = rig.skin->Main();
  rig.fm->Minimized = true;  // quiet mode at start-up
  rig.skin->SyncAll();
  EXPECT_TRUE(w->windowState() & Qt::WindowMinimized);
  w->showNormal();  // the user brings it back; the core hears of it and does not undo it
  // The state flows both ways, so restoring the window must clear the core's flag. If it stayed
  // true, the next sync would minimise the window again, which the last check guards against.
  EXPECT_FALSE(rig.fm->Minimized);
  rig.skin->SyncAll();
  EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
}

TEST(MainWindow, CloseBoxAsksTheCore) {
  GuiRig rig;
  rig.host.Advance(100);  // the start-up, which applies the settings
  MainWindow* w = rig.skin->Main();
  // close() returns true only if the close event was accepted, so this shows that the core agreed
  // to close.
  EXPECT_TRUE(w->close());
  EXPECT_TRUE(rig.fm->Closed);
  // The test host just records the request instead of ending the program, which lets the checks
  // after it run.
  EXPECT_TRUE(rig.host.quitRequested);
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(FileExists(rig.dir.File("pro.dat")));  // the close wrote the settings
}
