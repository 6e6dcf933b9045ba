/*
 * Checks the socket drawings from two sides: SocketPicture, which turns a name into an image, and
 * RenderSocketImage, which turns the state the core keeps in a TSocketImage into what is shown.
 * The early tests compare the drawings with each other; the last launches the core and follows
 * each chip's picture name to its drawing. An unknown name gives a null image, and two null images
 * compare equal, so null is ruled out separately.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

#include "fixture.h"
#include "gui/socketart.h"
#include "shell/tprojfm.h"

namespace {

// Kept by hand: a new picture gets the size and colour checks only once its name is added here.
const char* const kNames[] = {"sockets", "pin813", "pin811", "pin1413", "pin1411", "pin18",
                              "pin28n",  "pin28w", "pin40",  "icsp",    "icsp128", "icsp182"};

// Counts the colours that appear in the pixels, not the palette entries, since a palette may be
// full while the image is blank.
int ColoursUsed(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  return static_cast<int>(colours.size());
}

TEST(SocketArt, EveryPictureIs114By266In16Colours) {
  // With KORVANTA_SHOTS set, the pictures are also saved there as PNG files to look at.
  const QString shots = qEnvironmentVariable("KORVANTA_SHOTS");
  if (!shots.isEmpty()) QDir().mkpath(shots);
  for (const char* name : kNames) {
    const QImage image = SocketPicture(name);
    ASSERT_FALSE(image.isNull()) << name;
    EXPECT_EQ(image.size(), QSize(114, 266)) << name;
    // colorCount() is the palette size and is 0 for formats without one, so the limit below means
    // something only for an indexed image.
    EXPECT_EQ(image.format(), QImage::Format_Indexed8) << name;
    EXPECT_LE(image.colorCount(), 16) << name;
    EXPECT_GT(ColoursUsed(image), 4) << name;  // a drawing, not a blank
    if (!shots.isEmpty()) image.save(shots + "/" + name + ".png");
  }
}

// QImage compares contents, so separately drawn images still count as equal when their pixels
// match.
TEST(SocketArt, PicturesDifferWhereTheTableSaysAndIcspIsOneDrawing) {
  EXPECT_NE(SocketPicture("pin813"), SocketPicture("pin811"));
  EXPECT_NE(SocketPicture("pin1413"), SocketPicture("pin1411"));
  EXPECT_NE(SocketPicture("pin28n"), SocketPicture("pin28w"));
  EXPECT_NE(SocketPicture("sockets"), SocketPicture("pin40"));
  EXPECT_EQ(SocketPicture("icsp"), SocketPicture("icsp128"));
  EXPECT_EQ(SocketPicture("icsp"), SocketPicture("icsp182"));
}

TEST(SocketArt, NamesAreLookedUpWithoutRegardToCase) {
  EXPECT_EQ(SocketPicture("PIN18"), SocketPicture("pin18"));
  EXPECT_EQ(SocketPicture("Icsp128"), SocketPicture("icsp128"));
  EXPECT_TRUE(SocketPicture("pin20").isNull());
  EXPECT_TRUE(SocketPicture("").isNull());
}

TEST(SocketArt, RenderedAreaShowsThePictureOverBlack) {
  TSocketImage state;
  state.Black = true;
  QImage black = RenderSocketImage(state);
  EXPECT_EQ(black.size(), QSize(114, 266));
  // The centre of the area: 114 / 2 = 57 and 266 / 2 = 133.
  EXPECT_EQ(black.pixel(57, 133), qRgb(0, 0, 0));

  // Black stays set, so this also shows that the picture covers the background.
  state.Picture = "pin40";
  const QImage shown = RenderSocketImage(state);
  // Images of different formats never compare equal, and the stored picture is indexed, so both
  // are converted first.
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), SocketPicture("pin40").convertToFormat(QImage::Format_RGB32));
}

TEST(SocketArt, EveryChipOfTheShippedFileShowsItsPicture) {
  CoreRig rig;
  TProjFm& fm = rig.Launch();
  EXPECT_EQ(RenderSocketImage(fm.SocketImage), SocketPicture("sockets").convertToFormat(QImage::Format_RGB32));
  // With an empty list the loop below would pass without checking anything.
  ASSERT_FALSE(fm.ChipSelect.Items.empty());
  for (int i = 0; i < static_cast<int>(fm.ChipSelect.Items.size()); ++i) {
    // The index goes first because ChipSelectChange works from the current selection.
    fm.ChipSelect.ItemIndex = i;
    fm.ChipSelectChange();
    // A chip whose picture name has no drawing fails here, with the chip named in the message.
    EXPECT_FALSE(SocketPicture(fm.SocketImage.Picture).isNull()) << fm.SelectedChipName();
    EXPECT_EQ(RenderSocketImage(fm.SocketImage),
              SocketPicture(fm.SocketImage.Picture).convertToFormat(QImage::Format_RGB32))
        << fm.SelectedChipName();
  }
}

}  // namespace
