// The main window: the code panel with the status row, the socket picture, the buttons,
// the chip panel and the menu tree, all shown from the core's TProjFm.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <string>
#include <vector>

#include "gui/skin.h"

struct TButton;
struct TControl;
struct TLabel;
struct TMenuItem;
class CodeViewWidget;
class QAction;
class QComboBox;
class QFrame;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollBar;
class TracePane;

// A label that reports double clicks (ComLabel).
class ClickLabel : public QLabel {
  Q_OBJECT
public:
  using QLabel::QLabel;
signals:
  void doubleClicked();

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class MainWindow : public QMainWindow, public SkinWindow {
  Q_OBJECT
public:
  explicit MainWindow(Skin& skin);
  ~MainWindow() override;
  void Sync() override;

  // The action of a menu item and the button of a core button (by the core's objects).
  QAction* ActionOf(const TMenuItem* item) const;
  QMenu* MenuOf(const TMenuItem* item) const;
  QPushButton* ButtonOf(const TButton* button) const;
  TracePane* Trace() const { return tracePane; }

  // The window's size at the design's client area (632 x 384), with the trace pane when shown.
  QSize DesignSize() const;

protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct MenuEntry {
    TMenuItem* item;
    QAction* action;
    QMenu* menu;  // the submenu, or nullptr
  };
  void BuildRegions(QWidget* client);
  void BuildMenus();
  void AddMenuItem(QMenu* parent, TMenuItem* item);
  QPushButton* AddButton(TButton& button, QWidget* parent, QRect geometry);
  QLabel* AddStatusLabel(TLabel& label, QWidget* parent, QRect geometry, QLabel* widget = nullptr);
  void SyncMenus();
  void SyncChipSelect();
  void SyncCodeScroll();
  void SyncWindowState();
  void PlaceAtScreenCentre();
  // Places the regions in the client area: the code panel takes the room beyond the design
  // size; the socket picture, the buttons and the chip panel keep their sizes at the corners.
  void LayOutRegions();

  Skin& skin;
  TProjFm& fm;
  std::vector<MenuEntry> menuEntries;
  std::vector<std::pair<TButton*, QPushButton*>> buttons;
  std::vector<std::pair<TLabel*, QLabel*>> labels;
  QFrame* panel1 = nullptr;
  QFrame* panel2 = nullptr;
  QFrame* panel3 = nullptr;
  QFrame* panel4 = nullptr;
  QFrame* buttonPanel = nullptr;
  QWidget* client = nullptr;
  TracePane* tracePane = nullptr;
  std::vector<std::pair<QWidget*, int>> statusRow;  // the status row's controls and their x
  CodeViewWidget* codeView = nullptr;
  QScrollBar* codeScroll = nullptr;
  QProgressBar* progressBar = nullptr;
  QLabel* socketImage = nullptr;
  QComboBox* chipSelect = nullptr;
  std::vector<std::string> shownChips;
  int shownSocketVersion = -1;
  bool shownMinimized = false;
  bool placed = false;
};
