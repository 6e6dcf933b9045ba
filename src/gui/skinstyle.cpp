#include "gui/skinstyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyleFactory>
#include <QWidget>
#include <map>

#include "shell/controls.h"

QString DisplayText(const std::string& text) {
  QString out = Q(text);
  // The pair goes first: were the lone "\r" replaced before it, "A\r\nB" would become "A\n\nB" and
  // show an empty line.
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QChar('\r'), QChar('\n'));
  return out;
}

void SetUpApplicationLook() {
  const QStringList cjk = {"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "AR PL UMing CN"};
  // Qt turns to the substitutes only where the family itself is not installed, and tries them in
  // list order, so the CJK families come last and Latin text keeps its fixed width.
  QFont::insertSubstitutions("Courier New",
                             QStringList{"Liberation Mono", "DejaVu Sans Mono", "WenQuanYi Micro Hei Mono"} + cjk);
  QFont::insertSubstitutions("MS Sans Serif", QStringList{"Liberation Sans", "DejaVu Sans"} + cjk);

  // The factory returns null for a style it does not have; the current style then stays. The
  // application takes ownership of the one it is given.
  if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
  QPalette palette = QApplication::palette();
  const QColor silver(192, 192, 192);
  palette.setColor(QPalette::Window, silver);
  palette.setColor(QPalette::Button, silver);
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::ButtonText, Qt::black);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
  palette.setColor(QPalette::ToolTipText, Qt::black);
  palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  // The calls without a group set the colour for all groups, the disabled one included, so these
  // three must follow them or the grey would be overwritten with black.
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
  QApplication::setPalette(palette);
  QApplication::setFont(UiFont());
}

QFont PixelFont(const char* family, int pixelSize) {
  QFont font{QString::fromLatin1(family)};
  // A size in pixels, unlike one in points, does not change with the screen's DPI.
  font.setPixelSize(pixelSize);
  return font;
}

QFont CodeFont() { return PixelFont("Courier New", 12); }
QFont StatusFont() { return PixelFont("Courier New", 11); }
QFont UiFont() { return PixelFont("MS Sans Serif", 11); }

QString Tr(const char* context, const std::string& text, const std::string& control) {
  if (text.empty() || !context) return Q(text);
  return QCoreApplication::translate(context, text.c_str(), control.empty() ? nullptr : control.c_str());
}

QString TrHint(const char* context, const std::string& text, const std::string& control) {
  if (text.find('\n') == std::string::npos) return Tr(context, text, control);
  QStringList lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines << Tr(context, text.substr(start, end - start), control);
    start = end + 1;
  }
  return lines.join(QChar('\n'));
}

void ApplyControl(QWidget* widget, const TControl& control, const char* context) {
  widget->setEnabled(control.Enabled);
  if (widget->isVisibleTo(widget->parentWidget()) != control.Visible) widget->setVisible(control.Visible);
  widget->setToolTip(control.ShowHint ? TrHint(context, control.Hint, control.Name) : QString());
}

namespace {

// A little chip body with legs, used by the chip commands.
void DrawChip(QPainter& p, QRectF body) {
  // Three legs a side, spread evenly from 2 below the top to 2 above the bottom: a body at top 8.5
  // and height 7 has them at y 10.5, 12 and 13.5. The body is drawn last, over their inner ends.
  p.setPen(QPen(QColor(40, 40, 40), 1));
  for (int i = 0; i < 3; ++i) {
    const double y = body.top() + 2 + i * (body.height() - 4) / 2.0;
    p.drawLine(QPointF(body.left() - 2, y), QPointF(body.left(), y));
    p.drawLine(QPointF(body.right(), y), QPointF(body.right() + 2, y));
  }
  p.setBrush(QColor(50, 50, 50));
  p.drawRect(body);
}

void DrawArrow(QPainter& p, QPointF from, QPointF to, QColor colour) {
  p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(from, to);
  // The unit vector along the arrow; n is the same turned by a right angle. The lower limit of 1
  // keeps an arrow of no length from dividing by zero. For (8.5, 0.5) to (8.5, 5.5), d is (0, 1)
  // and the head has its tip at (8.5, 7) and its corners at (5.5, 2.5) and (11.5, 2.5).
  const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
  const QPointF n(-d.y(), d.x());
  QPolygonF head{to + d * 1.5, to - d * 3 + n * 3, to - d * 3 - n * 3};
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(head);
}

void DrawPage(QPainter& p, QRectF r, QColor fill) {
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(fill);
  // A rectangle with its top right corner cut off by 3 pixels.
  QPolygonF page{r.topLeft(), QPointF(r.right() - 3, r.top()), QPointF(r.right(), r.top() + 3), r.bottomRight(),
                 r.bottomLeft()};
  p.drawPolygon(page);
}

}  // namespace

namespace {

QIcon DrawCommandIcon(const std::string& icon);

}  // namespace

QIcon CommandIcon(const std::string& icon) {
  // Each picture is drawn once: a command's button, menu item and fly window button share it.
  static std::map<std::string, QIcon> drawn;
  auto it = drawn.find(icon);
  if (it == drawn.end()) it = drawn.emplace(icon, DrawCommandIcon(icon)).first;
  return it->second;
}

namespace {

QIcon DrawCommandIcon(const std::string& icon) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor green(0, 128, 0), blue(0, 64, 192), red(192, 0, 0);
  if (icon == "open") {
    p.setPen(QPen(QColor(120, 90, 0), 1));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(1.5, 5.5, 13, 9));
    p.setBrush(QColor(255, 225, 120));
    p.drawPolygon(QPolygonF{QPointF(1.5, 14.5), QPointF(4.5, 8.5), QPointF(15.5, 8.5), QPointF(12.5, 14.5)});
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(1.5, 3.5, 5, 2));
  } else if (icon == "merge") {
    DrawPage(p, QRectF(1.5, 1.5, 8, 10), Qt::white);
    DrawPage(p, QRectF(6.5, 4.5, 8, 10), QColor(220, 235, 255));
    p.setPen(QPen(green, 2));
    p.drawLine(QPointF(10.5, 7), QPointF(10.5, 12));
    p.drawLine(QPointF(8, 9.5), QPointF(13, 9.5));
  } else if (icon == "refresh") {
    p.setPen(QPen(green, 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPolygon(QPolygonF{QPointF(10, 1), QPointF(15, 4.5), QPointF(10, 7.5)});
  } else if (icon == "save") {
    p.setPen(QPen(QColor(20, 20, 80), 1));
    p.setBrush(QColor(40, 60, 160));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
  } else if (icon == "program") {
    DrawChip(p, QRectF(5.5, 8.5, 6, 7));
    DrawArrow(p, QPointF(8.5, 0.5), QPointF(8.5, 5.5), red);
  } else if (icon == "read") {
    DrawChip(p, QRectF(5.5, 8.5, 6, 7));
    DrawArrow(p, QPointF(8.5, 6.5), QPointF(8.5, 1.5), blue);
  } else if (icon == "verify") {
    DrawChip(p, QRectF(2.5, 6.5, 6, 8));
    p.setPen(QPen(green, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(8, 5), QPointF(10.5, 8), QPointF(15, 1.5)});
  } else if (icon == "blank") {
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 6.5, 9, 8));
    p.setBrush(QColor(230, 110, 130));
    p.drawPolygon(QPolygonF{QPointF(8, 1), QPointF(15, 6), QPointF(11, 11), QPointF(4, 6)});
  } else if (icon == "oscal") {
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(red, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
    p.drawLine(QPointF(8, 8), QPointF(11.5, 9.5));
  } else if (icon == "fuse") {
    for (int i = 0; i < 3; ++i) {
      const double x = 2.5 + i * 4.5;
      p.setPen(QPen(QColor(60, 60, 60), 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(x, 2.5, 3, 11));
      p.setBrush(i == 1 ? red : blue);
      p.drawRect(QRectF(x, i == 1 ? 8.5 : 2.5, 3, 5));
    }
  } else if (icon == "cancel") {
    p.setPen(QPen(red, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
  } else {
    return {};
  }
  p.end();
  return QIcon(pixmap);
}

}  // namespace
