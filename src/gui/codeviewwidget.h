// The code view's picture: replays the drawing steps of the core's TCodePicture.
#pragma once

#include <QFont>
#include <QWidget>

#include "image/codeview.h"

class QPainter;
class TProjFm;

class CodeViewWidget : public QWidget {
  Q_OBJECT
public:
  CodeViewWidget(TProjFm& fm, QWidget* parent = nullptr);
  QSize sizeHint() const override;

  // Called after every core event; repaints when the picture changed.
  void Sync();

  // The picture's font: Courier New, 11 pixels high.
  static QFont CodeFont();
  // Replays the picture's drawing steps onto a painter of the picture's size.
  static void Render(QPainter& painter, const TCodePicture& picture);

signals:
  void doubleClicked();

protected:
  // A tooltip shows the core's hint, its figures worked out only then.
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  TProjFm& fm;
  int shownVersion = -1;
};
