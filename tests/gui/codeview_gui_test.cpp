// The code view widget replays the core's picture at the picture's size.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <QFontInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "chips.h"
#include "fixture.h"
#include "gui/codeviewwidget.h"

namespace {

// How many pixels in the rectangle [x0, x1) x [y0, y1) pass the test.
template <typename Test>
int Count(const QImage& image, Test test, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (test(image.pixelColor(x, y))) ++n;
  return n;
}

// Text is drawn smoothed: its pixels are near its colour.
bool Reddish(QColor c) { return c.red() > 160 && c.green() < 120 && c.blue() < 120; }
// The limit of 110 lies below both the gray (128) and the silver (192) of the gutter, so those
// areas do not count as dark text.
bool Dark(QColor c) { return c.red() < 110 && c.green() < 110 && c.blue() < 110; }

TEST(CodeViewWidget, PaintsTheGutterHeadingsAndLines) {
  CoreRig rig;
  TProjFm& fm = rig.Create();
  SelectTestChip(fm, Chip16F84A());
  fm.ResetCodeMemory(true, true);
  fm.Image.RomData[0] = 0x3041;
  fm.CreateCodeData();
  fm.DisplayCodeLines();

  CodeViewWidget widget(fm);
  EXPECT_EQ(widget.size(), QSize(438, 231));
  // The hint names the image's figures, for the label of a programmed chip.
  widget.show();
  QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), widget.mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(&widget, &help);
  const QString tip = QToolTip::text();
  EXPECT_TRUE(tip.startsWith("Double click to edit\nchecksum ")) << tip.toStdString();
  EXPECT_TRUE(tip.contains("sha256 ")) << tip.toStdString();
  EXPECT_EQ(tip.toStdString(), fm.CodeImageHint());
  QToolTip::hideText();

  QImage image(TCodePicture::DesignWidth, TCodePicture::DesignHeight, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    CodeViewWidget::Render(painter, fm.CodeImage);
  }
  const QColor silver(0xC0, 0xC0, 0xC0), white(Qt::white), gray(0x80, 0x80, 0x80);
  if (const char* keep = std::getenv("KORVANTA_KEEP_PICTURES")) image.save(QString(keep) + "/codeview.png");
  EXPECT_EQ(image.pixelColor(10, 2), silver);
  EXPECT_EQ(image.pixelColor(41, 2), silver);
  EXPECT_EQ(image.pixelColor(42, 2), white);
  EXPECT_EQ(image.pixelColor(43, 2), gray);
  EXPECT_EQ(image.pixelColor(43, 230), gray);
  EXPECT_EQ(image.pixelColor(300, 2), white);
  EXPECT_GT(Count(image, Reddish, 56, 5, 140, 19), 20) << "the red heading";
  EXPECT_EQ(Count(image, Reddish, 0, 19, 438, 231), 0);
  EXPECT_GT(Count(image, Dark, 0, 19, 42, 33), 10) << "the address in the gutter";
  EXPECT_GT(Count(image, Dark, 48, 19, 438, 33), 50) << "the words";

  // An empty picture is white.
  fm.ResetCodeMemory(false, true);
  QImage blank(TCodePicture::DesignWidth, TCodePicture::DesignHeight, QImage::Format_RGB32);
  {
    QPainter painter(&blank);
    CodeViewWidget::Render(painter, fm.CodeImage);
  }
  EXPECT_EQ(Count(blank, [](QColor c) { return c == QColor(Qt::white); }, 0, 0, 438, 231), 438 * 231);
}

TEST(CodeViewWidget, FontAndDoubleClick) {
  // QFontInfo describes the font the system really matched, which can differ from the one that was
  // asked for.
  const QFontInfo info(CodeViewWidget::CodeFont());
  EXPECT_TRUE(info.fixedPitch()) << info.family().toStdString();
  EXPECT_EQ(info.pixelSize(), 11);

  CoreRig rig;
  TProjFm& fm = rig.Create();
  CodeViewWidget widget(fm);
  int clicks = 0;
  QObject::connect(&widget, &CodeViewWidget::doubleClicked, [&] { ++clicks; });
  QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // sendEvent delivers before it returns, so the count is final without running an event loop or
  // showing the widget.
  QCoreApplication::sendEvent(&widget, &event);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
