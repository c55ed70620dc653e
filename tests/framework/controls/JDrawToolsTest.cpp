// Cell texts and check boxes drawn on an image; texts measured by a fixed-width measurer
// (10 pixels a character, 20 a line), so their places are round numbers whatever the
// font, and found again by the ink they leave.

#include "ControlsTestSupport.h"

#include "framework/controls/JDrawTools.h"
#include "framework/controls/JGUITools.h"
#include "platform/gui/Icon.h"
#include "platform/gui/TextMeasurer.h"

#include <QPainter>

namespace {

class DrawToolsTest : public GuiTest::Fixture {
protected:
  DrawToolsTest() : Measure(std::make_unique<TFixedWidthMeasurer>(10, 20)) {}

  // Draws on a white 200 x 100 image with a yellow brush and black text.
  template <class F> QImage Draw(F &&Paint) {
    QImage Image(200, 100, QImage::Format_ARGB32);
    Image.fill(Qt::white);
    QPainter P(&Image);
    TCanvas Canvas(&P);
    Canvas.Font().SetColor(clBlack);
    Canvas.Font().SetHeight(-12);
    Canvas.Brush = {clYellow, bsSolid};
    Paint(Canvas);
    return Image;
  }

  TTextMeasurerScope Measure;
};

} // namespace

TEST_F(DrawToolsTest, CellTextPlacements) {
  const TRect R{10, 10, 150, 90};
  // Digits are narrower than the measurer's 10 pixels, so their ink starts where the text
  // was placed and ends before the measured width.
  const QString Long = QString(22, u'8');
  struct {
    const char *Name;
    bool Fill, Ellipsis, Wrap;
    TVerticalPlacement Place;
    TAlignment Align;
    int LeftMargin, RightMargin;
    QString Text;
    int X, Y; // where the text starts
    int MaxRight;
  } const Cases[] = {
      // One line, opaque, clipped: at Left + DX, Right - width - 3, or centred; at Top + DY;
      // the margins and the vertical placement play no part.
      {"left", false, false, false, TVerticalPlacement::Bottom, taLeftJustify, 30, 30, u"888"_qs, 11, 11, 41},
      {"right", false, false, false, TVerticalPlacement::Top, taRightJustify, 0, 0, u"888"_qs, 117, 11, 147},
      {"centred", false, false, false, TVerticalPlacement::Top, taCenter, 0, 0, u"888"_qs, 65, 11, 95},
      {"clipped at the right", false, false, false, TVerticalPlacement::Top, taLeftJustify, 0, 0, Long, 11, 11, 149},
      // Wrapped in the rectangle shrunk by the offsets (138 wide, 78 high) and the margins,
      // two lines of 20 placed at the top, in the middle or at the bottom.
      {"wrapped, top", true, false, true, TVerticalPlacement::Top, taLeftJustify, 0, 0, u"aa bb cc dd ee ff"_qs, 11, 11, 149},
      {"wrapped, centred", true, false, true, TVerticalPlacement::Center, taLeftJustify, 0, 0, u"aa bb cc dd ee ff"_qs, 11, 30, 149},
      {"wrapped, bottom", true, false, true, TVerticalPlacement::Bottom, taLeftJustify, 0, 0, u"aa bb cc dd ee ff"_qs, 11, 49, 149},
      {"left margin", true, false, true, TVerticalPlacement::Top, taLeftJustify, 20, 0, u"88"_qs, 31, 11, 51},
      {"right margin", true, false, true, TVerticalPlacement::Top, taRightJustify, 0, 30, u"88"_qs, 99, 11, 119},
      // Ten characters and "..." fit the 138 pixels.
      {"ellipsis", false, true, false, TVerticalPlacement::Top, taLeftJustify, 0, 0, Long, 11, 11, 141},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QImage Image = Draw([&](TCanvas &Cv) {
      DrawCellTextEx(Cv, R, C.Fill, C.RightMargin, C.LeftMargin, C.Ellipsis, C.Wrap, C.Place, C.Align, C.Text, 1, 1);
    });
    QRect Text;
    for (int Y = 0; Y < Image.height(); ++Y)
      for (int X = 0; X < Image.width(); ++X)
        if (CountNear(Image, QRect(X, Y, 1, 1), Qt::black, 120))
          Text |= QRect(X, Y, 1, 1);
    ASSERT_FALSE(Text.isNull());
    EXPECT_GE(Text.left(), C.X);
    EXPECT_LE(Text.left(), C.X + 3);
    EXPECT_GE(Text.top(), C.Y);
    EXPECT_LE(Text.top(), C.Y + 12);
    EXPECT_LE(Text.right(), C.MaxRight);
    EXPECT_TRUE(R.ToQRect().contains(Text)); // nothing outside the rectangle
    // One line is opaque and a filled rectangle yellow; otherwise nothing is behind the text.
    const bool Yellow = C.Fill || (!C.Wrap && !C.Ellipsis);
    EXPECT_EQ(Image.pixelColor(R.Right - 1, R.Bottom - 2) == QColor(Qt::yellow), Yellow);
  }
}

TEST_F(DrawToolsTest, TextInRectEndsInAnEllipsisAndSetsTheBrush) {
  TBrushStyle After = bsSolid;
  const QImage Image = Draw([&](TCanvas &Cv) {
    DrawTextInRect(Cv, {10, 10, 70, 40}, u"abcdefghij\tk"_qs, false, taLeftJustify);
    After = Cv.Brush.Style;
  });
  EXPECT_EQ(After, bsClear);
  // Nothing behind the text, nothing past the rectangle.
  EXPECT_EQ(GuiTest::CountPixels(Image, QRect(0, 0, 200, 100), Qt::yellow), 0);
  EXPECT_EQ(CountNear(Image, QRect(70, 0, 130, 100), Qt::black, 120), 0);
  Draw([&](TCanvas &Cv) {
    DrawTextInRect(Cv, {10, 10, 70, 40}, u"x"_qs, true, taRightJustify);
    After = Cv.Brush.Style;
  });
  EXPECT_EQ(After, bsSolid);
}

TEST_F(DrawToolsTest, CheckBoxPixels) {
  // A 13 x 13 box centred on (5, 5, 25, 25): from (8, 8); the field from (10, 10) to (18, 18).
  struct {
    TCheckBoxState State;
    QColor TickPixel;
  } const Cases[] = {{cbUnchecked, Qt::yellow}, {cbChecked, ColorToQColor(clWindowText)}, {cbGrayed, ColorToQColor(clGrayText)}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(int(C.State));
    TBrush After;
    const QImage Image = Draw([&](TCanvas &Cv) {
      Cv.Brush = {clRed, bsSolid};
      DrawCheckBox(Cv, clYellow, {5, 5, 25, 25}, C.State);
      After = Cv.Brush;
    });
    EXPECT_EQ(After.Color, clRed);
    EXPECT_EQ(Image.pixelColor(8, 8), QColor(Qt::red)); // framed in the former brush colour
    EXPECT_EQ(Image.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(Image.pixelColor(21, 21), QColor(Qt::white));
    EXPECT_EQ(Image.pixelColor(9, 9), ColorToQColor(clBtnShadow));
    EXPECT_EQ(Image.pixelColor(17, 10), QColor(Qt::yellow)); // the field above the tick's end
    EXPECT_EQ(Image.pixelColor(11, 13), C.TickPixel);       // the tick's first column
    EXPECT_EQ(Image.pixelColor(13, 16), C.TickPixel);       // its lowest point
    EXPECT_EQ(GuiTest::CountPixels(Image, QRect(10, 10, 9, 9), C.TickPixel), C.State == cbUnchecked ? 81 : 21);
  }
}

TEST_F(DrawToolsTest, GlyphSets) {
  JGUIToolsInitialization();
  const QColor Window = ColorToQColor(clWindow), Shadow = ColorToQColor(clBtnShadow), Text = ColorToQColor(clWindowText);
  const QImage Small = GlyphSet(TGlyphSet::SmallCheck).Image(1).toImage();
  const QImage Marker0 = GlyphSet(TGlyphSet::Marker).Image(0).toImage();
  const QImage Marker1 = GlyphSet(TGlyphSet::Marker).Image(1).toImage();
  const QImage Check2 = GlyphSet(TGlyphSet::Check).Image(2).toImage();
  for (TGlyphSet Set : {TGlyphSet::SmallCheck, TGlyphSet::Marker, TGlyphSet::Check})
    EXPECT_EQ(GlyphSet(Set).Count(), 3);
  EXPECT_EQ(Small.size(), QSize(12, 12));
  EXPECT_EQ(Small.pixelColor(0, 0), Window);
  EXPECT_EQ(Small.pixelColor(11, 11), Window); // the whole frame fits
  EXPECT_EQ(Small.pixelColor(1, 1), Shadow);
  EXPECT_EQ(Small.pixelColor(3, 5), Text);   // the tick
  EXPECT_EQ(Small.pixelColor(8, 8).alpha(), 0); // the field lets through what lies behind
  EXPECT_EQ(Marker0.size(), QSize(16, 16));
  EXPECT_EQ(Marker0.pixelColor(0, 0), Window);
  EXPECT_EQ(Marker0.pixelColor(10, 10), QColor(0, 0xFF, 0xFF)); // the square in the field
  EXPECT_EQ(Marker0.pixelColor(3, 3), Shadow);
  EXPECT_EQ(Marker1.pixelColor(2 + 3, 2 + 5), Text);
  EXPECT_EQ(Check2.pixelColor(0, 0).alpha(), 0); // a transparent ground
  EXPECT_EQ(Check2.pixelColor(2, 2).alpha(), 0);
  EXPECT_EQ(Check2.pixelColor(3, 3), Shadow);
  EXPECT_EQ(Check2.pixelColor(12, 4), Window);
  EXPECT_EQ(Check2.pixelColor(5, 8), ColorToQColor(clGrayText));
  JGUIToolsFinalization();
}

TEST_F(DrawToolsTest, GraphicsStretchedAndClipped) {
  QPixmap Red(4, 4);
  Red.fill(Qt::red);
  TIcon Icon;
  Icon.SetHandle(QIcon(Red));
  for (int Kind = 0; Kind < 3; ++Kind) {
    SCOPED_TRACE(Kind);
    const QImage Image = Draw([&](TCanvas &Cv) {
      if (Kind == 0)
        DrawGraphicClipped(Cv, &Red, 20, 30, 40, 20);
      else if (Kind == 1)
        DrawGraphicClipped(Cv, &Icon, 20, 30, 40, 20);
      else
        DrawGraphicClipped(Cv, static_cast<const QPixmap *>(nullptr), 20, 30, 40, 20);
    });
    EXPECT_EQ(GuiTest::CountPixels(Image, QRect(20, 30, 40, 20), Qt::red), Kind == 2 ? 0 : 800);
    EXPECT_EQ(GuiTest::CountPixels(Image, QRect(0, 0, 200, 100), Qt::red), Kind == 2 ? 0 : 800);
  }
}
