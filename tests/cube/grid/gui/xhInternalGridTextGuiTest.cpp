/*
 * Paints text through the two grid text helpers onto a small white image and reads the pixels
 * back, so clipping is judged by where ink lands and not by font metrics.
 */
#include "cube/grid/xhInternalGridText.h"
#include "platform/gui/GuiTestSupport.h"

#include <QPainter>

namespace {
class DrawTextTest : public GuiTest::Fixture {};
} // namespace

TEST_F(DrawTextTest, AlignedTextStaysInItsRectangleAndKeepsTheBrush) {
  QImage Image(120, 40, QImage::Format_RGB32);
  Image.fill(Qt::white);
  {
    QPainter P(&Image);
    TCanvas C(&P);
    C.Font().SetColor(clBlack);
    C.Font().SetSize(16);
    C.Brush = {clYellow, bsSolid};
    // Eight wide letters at size 16 overflow the 40 pixel wide rectangle, so text that is not
    // clipped would leave ink outside it.
    DrawAlignedText(C, QStringLiteral("WWWWWWWW"), {10, 5, 50, 35}, taRightJustify, vpCenter);
    EXPECT_EQ(C.Brush.Color, clYellow);
    EXPECT_EQ(C.Brush.Style, bsSolid);
    QStringList Lines{QStringLiteral("MM"), QStringLiteral("MM"), QStringLiteral("MM")};
    DrawTextLines(C, Lines, {70, 0, 110, 30}, 12, 4, taLeftJustify, vpTop); // two bands fit, the third does not
  }
  bool InkInside = false, InkBelowSecondBand = false;
  for (int X = 0; X < 120; ++X)
    for (int Y = 0; Y < 40; ++Y) {
      // Anything not white counts, so a fill with the yellow brush would show up as well.
      const bool Ink = Image.pixelColor(X, Y) != QColor(Qt::white);
      if (X < 60) {
        EXPECT_FALSE(Ink && !(X >= 10 && X < 50 && Y >= 5 && Y < 35)) << X << "," << Y; // clipped, no fill
        InkInside = InkInside || Ink;
      } else if (Y >= 28) {
        InkBelowSecondBand = InkBelowSecondBand || Ink;
      }
    }
  EXPECT_TRUE(InkInside);
  EXPECT_FALSE(InkBelowSecondBand);
}
