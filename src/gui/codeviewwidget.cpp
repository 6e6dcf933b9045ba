#include "gui/codeviewwidget.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "shell/tprojfm.h"

namespace {

QColor ToColor(CodeColour colour) {
  switch (colour) {
    case CodeColour::White: return QColor(0xFF, 0xFF, 0xFF);
    case CodeColour::Silver: return QColor(0xC0, 0xC0, 0xC0);
    case CodeColour::Gray: return QColor(0x80, 0x80, 0x80);
    case CodeColour::Black: return QColor(0x00, 0x00, 0x00);
    case CodeColour::Red: return QColor(0xFF, 0x00, 0x00);
  }
  // Reached only by a value outside the enumerators.
  return Qt::white;
}

}  // namespace

QFont CodeViewWidget::CodeFont() {
  // Courier New, 11 pixels high; fontconfig puts Liberation Mono in its place on Linux.
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // A pixel size, unlike a point size, does not vary with the screen's DPI.
  font.setPixelSize(11);
  return font;
}

CodeViewWidget::CodeViewWidget(TProjFm& fm, QWidget* parent) : QWidget(parent), fm(fm) {
  resize(TCodePicture::DesignWidth, TCodePicture::DesignHeight);
  setToolTip(QString::fromStdString(fm.CodeImageCtl.Hint));
}

QSize CodeViewWidget::sizeHint() const { return {TCodePicture::DesignWidth, TCodePicture::DesignHeight}; }

void CodeViewWidget::Sync() {
  // The version is noted in paintEvent, not here, so a change counts as shown only once it has
  // been painted.
  if (fm.CodeImage.Version != shownVersion) update();
}

void CodeViewWidget::Render(QPainter& painter, const TCodePicture& picture) {
  painter.fillRect(QRect(0, 0, picture.Width, picture.Height), Qt::white);
  const QFont font = CodeFont();
  painter.setFont(font);
  const QFontMetrics metrics(font);
  for (const CodeDrawOp& op : picture.Ops) {
    switch (op.kind) {
      case CodeDrawOp::Fill:
        painter.fillRect(QRect(op.x0, op.y0, op.x1 - op.x0, op.y1 - op.y0), ToColor(op.bg));
        break;
      case CodeDrawOp::VLine:
        painter.fillRect(QRect(op.x0, op.y0, 1, op.y1 - op.y0), ToColor(op.fg));
        break;
      case CodeDrawOp::Text: {
        // Text on an opaque cell of its own width and the font's height.
        const QString text = QString::fromStdString(op.text);
        painter.fillRect(QRect(op.x0, op.y0, metrics.horizontalAdvance(text), metrics.height()), ToColor(op.bg));
        painter.setPen(ToColor(op.fg));
        painter.drawText(op.x0, op.y0 + metrics.ascent(), text);
        break;
      }
    }
  }
}

bool CodeViewWidget::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  // The widget's tooltip is the window's text of the core's hint (or none); the image's
  // figures, when the hint has them, follow it.
  const auto* help = static_cast<QHelpEvent*>(event);
  if (toolTip().isEmpty()) {
    QToolTip::hideText();
    return true;
  }
  const std::string hint = fm.CodeImageHint();
  const size_t figures = hint.find('\n', fm.CodeImageCtl.Hint.size());
  QString text = toolTip();
  if (figures != std::string::npos) text += QString::fromStdString(hint.substr(figures));
  QToolTip::showText(help->globalPos(), text, this);
  return true;
}

void CodeViewWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render(painter, fm.CodeImage);
  shownVersion = fm.CodeImage.Version;
}

void CodeViewWidget::mouseDoubleClickEvent(QMouseEvent*) { emit doubleClicked(); }
