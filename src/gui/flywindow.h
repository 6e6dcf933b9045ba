// The fly window: a small tool window with the Program and Verify buttons and the
// progress bar, shown while the core's FlyForm is visible.
#pragma once

#include <QWidget>

#include "gui/skin.h"

class QLabel;
class QProgressBar;
class QPushButton;

class FlyWindow : public QWidget, public SkinWindow {
  Q_OBJECT
public:
  static constexpr int ClientWidth = 160;
  static constexpr int ClientHeight = 38;

  explicit FlyWindow(Skin& skin);
  void Sync() override;

protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  Skin& skin;
  QPushButton* progButt;
  QPushButton* verfButt;
  QLabel* statusLabel;
  QProgressBar* progressBar;
  bool shownOnTop = false;
};
