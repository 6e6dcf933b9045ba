#include "gui/mainwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QWheelEvent>

#include "gui/codeviewwidget.h"
#include "gui/skinstyle.h"
#include "gui/socketart.h"
#include "gui/tracepane.h"
#include "shell/tprojfm.h"

// QLabel has no signal for a double click, so this passes the event on as one.
void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  QLabel::mouseDoubleClickEvent(event);
  emit doubleClicked();
}

namespace {

// The context of the main window's captions: the core class that holds them.
constexpr const char* kContext = "TProjFm";

// A panel with a raised or lowered one-pixel bevel, placed in its parent.
QFrame* MakePanel(const TControl& control, QWidget* parent, QRect geometry, QFrame::Shadow shadow) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(Q(control.Name));
  panel->setFrameStyle(QFrame::Panel | shadow);
  panel->setLineWidth(1);
  panel->setGeometry(geometry);
  return panel;
}

// The look of the application's style, with the plain drop-down list for a combo box that
// is not editable. Fusion otherwise shows such a list as a menu as high as the screen and
// ignores the number of visible entries.
class DropDownListStyle : public QProxyStyle {
public:
  // A proxy style takes ownership of its base, so it gets a new style of the same name and not the
  // application's own object.
  DropDownListStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

MainWindow::MainWindow(Skin& skin) : skin(skin), fm(skin.fm) {
  setObjectName(QStringLiteral("ProjFm"));
  // A title with the system menu, minimise, maximise and close; the window grows from the
  // design size, which is also its smallest.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowTitle(Q(fm.Caption));

  client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setMinimumSize(TProjFm::ClientWidth, TProjFm::ClientHeight);
  client->resize(TProjFm::ClientWidth, TProjFm::ClientHeight);
  client->setAutoFillBackground(true);
  setCentralWidget(client);
  BuildRegions(client);
  BuildMenus();
  // The trace pane under the client area, shown while View > TracePane1 is checked.
  tracePane = new TracePane(skin, this);
  addDockWidget(Qt::BottomDockWidgetArea, tracePane);
  tracePane->setVisible(fm.TracePane1.Checked);
  connect(tracePane, &TracePane::closedByUser, this, [this] {
    if (fm.TracePane1.Checked) this->skin.Run("TracePane1Click");
  });
  adjustSize();
  resize(DesignSize());
  // The size the user left it at.
  if (fm.WindowWidth > 0 && fm.WindowHeight > 0)
    resize(QSize(fm.WindowWidth, fm.WindowHeight).expandedTo(minimumSizeHint()));

  qApp->installEventFilter(this);
}

// Done before the members and child widgets are destroyed, so that events raised meanwhile no
// longer come here.
MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

QPushButton* MainWindow::AddButton(TButton& button, QWidget* parent, QRect geometry) {
  auto* widget = new QPushButton(Tr(kContext, button.Caption, button.Name), parent);
  widget->setObjectName(Q(button.Name));
  widget->setGeometry(geometry);
  widget->setIcon(CommandIcon(button.Icon));
  widget->setIconSize(QSize(16, 16));
  widget->setFocusPolicy(Qt::TabFocus);
  TButton* core = &button;
  connect(widget, &QPushButton::clicked, this, [this, core] { skin.Run(core->Handler, core->Tag); });
  buttons.emplace_back(core, widget);
  return widget;
}

QLabel* MainWindow::AddStatusLabel(TLabel& label, QWidget* parent, QRect geometry, QLabel* widget) {
  // A caller that needs a special label, such as a ClickLabel, passes its own, already created in
  // the right parent. The parent argument is used only for a new label.
  if (!widget) widget = new QLabel(parent);
  widget->setObjectName(Q(label.Name));
  widget->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  widget->setLineWidth(1);
  widget->setGeometry(geometry);
  widget->setFont(StatusFont());
  widget->setTextFormat(Qt::PlainText);
  labels.emplace_back(&label, widget);
  return widget;
}

void MainWindow::BuildRegions(QWidget* client) {
  // Code panel: the code view in its lowered panel, the scroll bar at its right edge, and
  // the status row below.
  panel1 = MakePanel(fm.Panel1, client, QRect(2, 0, 505, 270), QFrame::Raised);
  panel1->setFont(CodeFont());
  panel2 = MakePanel(fm.Panel2, panel1, QRect(24, 8, TCodePicture::DesignWidth + 2, TCodePicture::DesignHeight + 2),
                     QFrame::Sunken);
  codeView = new CodeViewWidget(fm, panel2);
  codeView->setObjectName(Q(fm.CodeImageCtl.Name));
  codeView->move(1, 1);
  connect(codeView, &CodeViewWidget::doubleClicked, this, [this] { skin.Run("CodeImageDblClick"); });

  codeScroll = new QScrollBar(Qt::Vertical, panel1);
  codeScroll->setObjectName(Q(fm.CodeScroll.Name));
  codeScroll->setGeometry(panel2->geometry().right() + 1, 8, 16, panel2->height());
  codeScroll->setFocusPolicy(Qt::StrongFocus);  // its focus events come through eventFilter
  connect(codeScroll, &QScrollBar::valueChanged, this, [this](int value) {
    skin.Forward([&] {
      fm.CodeScroll.Position = value;
      fm.RunCommand("CodeScrollChange");
    });
  });

  const int rowY = 8 + panel2->height() + 6, rowH = 18, gap = 15;
  int x = 24;
  auto* comLabel = new ClickLabel(panel1);
  AddStatusLabel(fm.ComLabel, panel1, QRect(x, rowY, 41, rowH), comLabel)->setAlignment(Qt::AlignCenter);
  connect(comLabel, &ClickLabel::doubleClicked, this, [this] { skin.Run("ComLabelDblClick"); });
  statusRow.emplace_back(comLabel, x);
  x += 41 + gap;
  statusRow.emplace_back(AddStatusLabel(fm.ICSPLabel, panel1, QRect(x, rowY, 43, rowH)), x);
  static_cast<QLabel*>(statusRow.back().first)->setAlignment(Qt::AlignCenter);
  x += 43 + gap;
  statusRow.emplace_back(AddStatusLabel(fm.AutoLabel, panel1, QRect(x, rowY, 43, rowH)), x);
  static_cast<QLabel*>(statusRow.back().first)->setAlignment(Qt::AlignCenter);
  x += 43 + gap;
  statusRow.emplace_back(AddStatusLabel(fm.StatusLabel, panel1, QRect(x, rowY, 209, rowH)), x);
  static_cast<QLabel*>(statusRow.back().first)->setAlignment(Qt::AlignCenter);
  x += 209 + gap;
  progressBar = new QProgressBar(panel1);
  progressBar->setObjectName(Q(fm.ProgressBar1.Name));
  progressBar->setGeometry(x, rowY, 60, rowH);
  progressBar->setTextVisible(false);
  statusRow.emplace_back(progressBar, x);

  // Socket panel: the picture fills it.
  panel3 = MakePanel(fm.Panel3, client, QRect(512, 0, 118, 270), QFrame::Raised);
  socketImage = new QLabel(panel3);
  socketImage->setObjectName(QStringLiteral("SocketImage"));
  socketImage->setGeometry(2, 2, TSocketImage::Width, TSocketImage::Height);

  // Button panel: the file group and the chip group.
  buttonPanel = MakePanel(fm.ButtonPanel, client, QRect(2, 274, 505, 109), QFrame::Raised);
  auto* fileGroup = new QGroupBox(buttonPanel);
  fileGroup->setObjectName(QStringLiteral("FileGroup"));
  fileGroup->setGeometry(8, 5, 180, 99);
  auto* chipGroup = new QGroupBox(buttonPanel);
  chipGroup->setObjectName(QStringLiteral("ChipGroup"));
  chipGroup->setGeometry(196, 5, 301, 99);
  const int row1 = 12, row2 = 54, bh = 36;
  AddButton(fm.LoadButt, fileGroup, QRect(8, row1, 78, bh));
  AddButton(fm.MergeButt, fileGroup, QRect(94, row1, 78, bh));
  AddButton(fm.RefreshButt, fileGroup, QRect(8, row2, 78, bh));
  AddButton(fm.SaveButt, fileGroup, QRect(94, row2, 78, bh));
  AddButton(fm.ProgButt, chipGroup, QRect(8, row1, 91, bh));
  AddButton(fm.VerfButt, chipGroup, QRect(105, row1, 91, bh));
  AddButton(fm.OscalButt, chipGroup, QRect(202, row1, 91, bh));
  AddButton(fm.ReadButt, chipGroup, QRect(8, row2, 91, bh));
  AddButton(fm.BlankButt, chipGroup, QRect(105, row2, 91, bh));
  AddButton(fm.FuseButt, chipGroup, QRect(202, row2, 91, bh));

  // Chip panel: its caption, the chip selector, the cancel button and the clock.
  panel4 = MakePanel(fm.Panel4, client, QRect(512, 274, 117, 109), QFrame::Raised);
  auto* chipLabel = new QLabel(panel4);
  chipLabel->setObjectName(Q(fm.ChipLabel.Name));
  chipLabel->setGeometry(6, 4, 105, 16);
  chipLabel->setAlignment(Qt::AlignCenter);
  labels.emplace_back(&fm.ChipLabel, chipLabel);
  chipSelect = new QComboBox(panel4);
  chipSelect->setObjectName(Q(fm.ChipSelect.Name));
  chipSelect->setGeometry(6, 22, 105, 22);
  chipSelect->setEditable(false);
  auto* listStyle = new DropDownListStyle;
  listStyle->setParent(chipSelect);
  chipSelect->setStyle(listStyle);  // DropDownCount entries, then a scroll bar
  connect(chipSelect, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    skin.Forward([&] {
      fm.ChipSelect.ItemIndex = index;
      fm.RunCommand("ChipSelectChange");
    });
  });
  AddButton(fm.CanButt, panel4, QRect(6, 50, 105, 28));
  auto* timeLabel = new QLabel(panel4);
  timeLabel->setObjectName(Q(fm.TimeLabel.Name));
  timeLabel->setGeometry(6, 84, 105, 18);
  timeLabel->setAlignment(Qt::AlignCenter);
  labels.emplace_back(&fm.TimeLabel, timeLabel);
}

QSize MainWindow::DesignSize() const {
  // The client area's design size is its smallest; around it the menu bar (and a trace pane).
  return minimumSizeHint();
}

void MainWindow::LayOutRegions() {
  const int dw = std::max(0, client->width() - TProjFm::ClientWidth);
  const int dh = std::max(0, client->height() - TProjFm::ClientHeight);
  panel1->setGeometry(2, 0, 505 + dw, 270 + dh);
  panel2->setGeometry(24, 8, TCodePicture::DesignWidth + 2 + dw, TCodePicture::DesignHeight + 2 + dh);
  codeView->resize(panel2->width() - 2, panel2->height() - 2);
  codeScroll->setGeometry(panel2->geometry().right() + 1, 8, 16, panel2->height());
  const int rowY = 8 + panel2->height() + 6;
  for (auto& [widget, x] : statusRow) widget->move(x, rowY);
  panel3->move(512 + dw, 0);
  buttonPanel->move(2, 274 + dh);
  panel4->move(512 + dw, 274 + dh);
  const QSize view = codeView->size();
  if (view.width() != fm.CodeImage.Width || view.height() != fm.CodeImage.Height) {
    const int charWidth = QFontMetrics(CodeViewWidget::CodeFont()).horizontalAdvance(QLatin1Char('0'));
    skin.Forward([&] { fm.CodeImageResize(view.width(), view.height(), charWidth); });
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The size the user gives the window, kept while it is not maximised (0: the design size).
  if (!isMaximized() && !isMinimized() && isVisible()) {
    const bool design = size() == DesignSize();
    fm.WindowWidth = design ? 0 : width();
    fm.WindowHeight = design ? 0 : height();
  }
}

void MainWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));
  bar->setNativeMenuBar(false);
  bar->setFont(PixelFont("MS Sans Serif", 12));
  for (TMenuItem* top : fm.MainMenu) {
    QMenu* menu = bar->addMenu(Tr(kContext, top->Caption, top->Name));
    menu->setObjectName(Q(top->Name));
    menu->menuAction()->setObjectName(Q(top->Name));
    menuEntries.push_back({top, menu->menuAction(), menu});
    for (TMenuItem* child : top->Items) AddMenuItem(menu, child);
  }
}

void MainWindow::AddMenuItem(QMenu* parent, TMenuItem* item) {
  if (item->IsSeparator) {
    QAction* separator = parent->addSeparator();
    separator->setObjectName(Q(item->Name));
    menuEntries.push_back({item, separator, nullptr});
    return;
  }
  if (!item->Items.empty()) {
    QMenu* menu = parent->addMenu(Tr(kContext, item->Caption, item->Name));
    menu->setObjectName(Q(item->Name));
    menu->menuAction()->setObjectName(Q(item->Name));
    menuEntries.push_back({item, menu->menuAction(), menu});
    for (TMenuItem* child : item->Items) AddMenuItem(menu, child);
    return;
  }
  QAction* action = parent->addAction(Tr(kContext, item->Caption, item->Name));
  action->setObjectName(Q(item->Name));
  action->setIcon(CommandIcon(item->Icon));
  action->setIconVisibleInMenu(true);
  if (!item->ShortCut.empty()) action->setShortcut(QKeySequence(Q(item->ShortCut)));
  connect(action, &QAction::triggered, this, [this, item] { skin.Run(item->Handler, item->Tag); });
  menuEntries.push_back({item, action, nullptr});
}

QAction* MainWindow::ActionOf(const TMenuItem* item) const {
  for (const MenuEntry& e : menuEntries)
    if (e.item == item) return e.action;
  return nullptr;
}

// Gives null for an unknown item, and also for a separator or a plain item, which have no menu of
// their own.
QMenu* MainWindow::MenuOf(const TMenuItem* item) const {
  for (const MenuEntry& e : menuEntries)
    if (e.item == item) return e.menu;
  return nullptr;
}

QPushButton* MainWindow::ButtonOf(const TButton* button) const {
  for (const auto& [core, widget] : buttons)
    if (core == button) return widget;
  return nullptr;
}

void MainWindow::Sync() {
  setWindowTitle(Q(fm.Caption));
  for (auto& [core, widget] : buttons) {
    widget->setText(Tr(kContext, core->Caption, core->Name));
    ApplyControl(widget, *core, kContext);
  }
  for (auto& [core, widget] : labels) {
    const QString text = Tr(kContext, core->Caption, core->Name);
    if (widget->text() != text) widget->setText(text);
    ApplyControl(widget, *core, kContext);
  }
  ApplyControl(panel1, fm.Panel1, kContext);
  ApplyControl(panel3, fm.Panel3, kContext);
  ApplyControl(panel4, fm.Panel4, kContext);
  ApplyControl(buttonPanel, fm.ButtonPanel, kContext);
  codeView->setToolTip(fm.CodeImageCtl.ShowHint ? TrHint(kContext, fm.CodeImageCtl.Hint, "CodeImage") : QString());
  codeView->Sync();

  progressBar->setRange(fm.ProgressBar1.Min, fm.ProgressBar1.Max);
  progressBar->setValue(fm.ProgressBar1.Shown());
  ApplyControl(progressBar, fm.ProgressBar1, kContext);

  if (fm.SocketImage.Version != shownSocketVersion) {
    socketImage->setPixmap(QPixmap::fromImage(RenderSocketImage(fm.SocketImage)));
    shownSocketVersion = fm.SocketImage.Version;
  }
  SyncChipSelect();
  SyncCodeScroll();
  SyncMenus();
  if (tracePane->isHidden() == fm.TracePane1.Checked) tracePane->setVisible(fm.TracePane1.Checked);
  tracePane->Sync();
  SyncWindowState();
}

void MainWindow::SyncChipSelect() {
  const QSignalBlocker block(chipSelect);
  if (shownChips != fm.ChipSelect.Items) {
    chipSelect->clear();
    for (const std::string& chip : fm.ChipSelect.Items) chipSelect->addItem(Q(chip));
    shownChips = fm.ChipSelect.Items;
  }
  chipSelect->setMaxVisibleItems(fm.ChipSelect.DropDownCount);
  const int index = fm.ChipSelect.ItemIndex < chipSelect->count() ? fm.ChipSelect.ItemIndex : -1;
  if (chipSelect->currentIndex() != index) chipSelect->setCurrentIndex(index);
  ApplyControl(chipSelect, fm.ChipSelect, kContext);
}

void MainWindow::SyncCodeScroll() {
  const QSignalBlocker block(codeScroll);
  const TScrollBar& s = fm.CodeScroll;
  // With a page size the last position is Max - PageSize + 1, as the core counts it.
  const int maximum = s.PageSize > 0 ? std::max(s.Min, s.Max - s.PageSize + 1) : s.Max;
  codeScroll->setRange(s.Min, std::max(s.Min, maximum));
  codeScroll->setPageStep(std::max(1, s.PageSize));
  codeScroll->setSingleStep(1);
  codeScroll->setValue(s.Position);
  ApplyControl(codeScroll, s, kContext);
}

void MainWindow::SyncMenus() {
  for (const MenuEntry& e : menuEntries) {
    const TMenuItem& item = *e.item;
    if (e.action->isVisible() != item.Visible) e.action->setVisible(item.Visible);
    e.action->setEnabled(item.Enabled);
    if (item.IsSeparator) continue;
    const QString caption = Tr(kContext, item.Caption, item.Name);
    if (e.menu) {
      if (e.menu->title() != caption) e.menu->setTitle(caption);
      continue;
    }
    if (e.action->text() != caption) e.action->setText(caption);
    // As in the original toolkit an unchecked item shows no mark at all.
    e.action->setCheckable(item.Checked);
    e.action->setChecked(item.Checked);
  }
}

void MainWindow::PlaceAtScreenCentre() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // The frame is included in the size, so the window is centred with its title bar and borders.
  const QSize size = frameGeometry().size();
  move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void MainWindow::SyncWindowState() {
  const bool shouldShow = fm.Visible && !fm.Closed;
  if (shouldShow && !isVisible()) {
    if (!placed) {
      PlaceAtScreenCentre();
      placed = true;
    }
    if (fm.Minimized) {
      showMinimized();
      shownMinimized = true;
    } else if (fm.WindowMaximized) {
      showMaximized();
    } else {
      show();
    }
  } else if (!shouldShow && isVisible()) {
    hide();
  }
  if (shouldShow && fm.Minimized != shownMinimized) {
    shownMinimized = fm.Minimized;
    if (fm.Minimized)
      showMinimized();
    else
      showNormal();
  }
}

// The core decides whether the window may close: Close runs first, and if Closed is still false
// afterwards the event is ignored and the window stays. A form that is already closed is not asked
// again.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (!fm.Closed) skin.Forward([&] { fm.Close(); });
  if (fm.Closed)
    event->accept();
  else
    event->ignore();
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    // The user minimised, maximised or restored the window.
    fm.Minimized = isMinimized();
    shownMinimized = fm.Minimized;
    if (!isMinimized()) fm.WindowMaximized = isMaximized();
  }
}

// Installed on the application: sees the scroll bar's focus changes and every wheel turn.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client && event->type() == QEvent::Resize) LayOutRegions();
  if (watched == codeScroll) {
    if (event->type() == QEvent::FocusIn) skin.Run("CodeScrollEnter");
    if (event->type() == QEvent::FocusOut) skin.Run("CodeScrollExit");
  }
  if (event->type() == QEvent::Wheel) {
    // Every wheel turn over the window is the window's own event (the core scrolls the
    // code view while the scroll bar has the focus).
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this) {
      const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
      if (delta != 0) skin.Forward([&] { fm.FormMouseWheel(delta); });
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}
