// The code view's picture: replays the drawing steps of the core's TCodePicture.
#pragma once

#include <QWidget>

class TProjFm;

class CodeViewWidget : public QWidget {
  Q_OBJECT
public:
  CodeViewWidget(TProjFm& fm, QWidget* parent = nullptr);
  QSize sizeHint() const override;

  // Called after every core event; repaints when the picture changed.
  void Sync();

signals:
  void doubleClicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  TProjFm& fm;
  int shownVersion = -1;
};
