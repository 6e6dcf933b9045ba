#include "gui/codeviewwidget.h"

#include <QPainter>

#include "shell/tprojfm.h"

CodeViewWidget::CodeViewWidget(TProjFm& fm, QWidget* parent) : QWidget(parent), fm(fm) {
  setFixedSize(TCodePicture::Width, TCodePicture::Height);
}

QSize CodeViewWidget::sizeHint() const { return {TCodePicture::Width, TCodePicture::Height}; }

void CodeViewWidget::Sync() {
  if (fm.CodeImage.Version != shownVersion) update();
}

void CodeViewWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  shownVersion = fm.CodeImage.Version;
}

void CodeViewWidget::mouseDoubleClickEvent(QMouseEvent*) { emit doubleClicked(); }
