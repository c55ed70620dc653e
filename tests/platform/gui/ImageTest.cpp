/*
 * Checks that registered bitmaps are found by name in any case and that a missing name is reported
 * as asked for, then that an image list scales pictures to its own size and tolerates bad indexes.
 */
#include "platform/gui/BitmapResource.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/ImageList.h"

#include <QPainter>

namespace {

class ImageTest : public GuiTest::Fixture {};

QPixmap RedSquare() {
  QPixmap Image(4, 4);
  Image.fill(Qt::red);
  return Image;
}

} // namespace

TEST_F(ImageTest, BitmapResourcesByNameIgnoringCase) {
  // The function is registered, not a finished pixmap.
  RegisterBitmapResource(QStringLiteral("TestRed"), RedSquare);
  const QPixmap Image = LoadBitmapResource(QStringLiteral("TESTRED"));
  ASSERT_EQ(Image.size(), QSize(4, 4));
  EXPECT_EQ(Image.toImage().pixelColor(1, 1), QColor(Qt::red));
  try {
    LoadBitmapResource(QStringLiteral("NOSUCH"));
    FAIL() << "no exception";
  } catch (const EResNotFound &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Resource NOSUCH not found"));
  }
}

TEST_F(ImageTest, ImageListKeepsItsSizeAndIgnoresBadIndexes) {
  TImageList List(8, 8);
  EXPECT_EQ(List.Add(RedSquare()), 0);
  EXPECT_EQ(List.Image(0).size(), QSize(8, 8));
  EXPECT_TRUE(List.Image(1).isNull());
  EXPECT_TRUE(List.Image(-1).isNull());

  QImage Canvas(10, 10, QImage::Format_RGB32);
  Canvas.fill(Qt::white);
  QPainter P(&Canvas);
  // The 4x4 square was scaled to 8x8, so drawn at (1, 1) it covers pixels 1 to 8 both ways; 0 and
  // 9 must stay white.
  List.Draw(P, 1, 1, 0);
  List.Draw(P, 0, 0, 5); // out of range: nothing
  P.end();
  EXPECT_EQ(Canvas.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(Canvas.pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(Canvas.pixelColor(8, 8), QColor(Qt::red));
  EXPECT_EQ(Canvas.pixelColor(9, 9), QColor(Qt::white));
}
