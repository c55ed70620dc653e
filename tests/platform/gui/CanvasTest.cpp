/*
 * Paints on an off-screen image through a canvas and reads single pixels back to see what was
 * drawn and what was left alone. TImageCanvas ties image, painter and canvas together, and its At
 * restarts the painter for each pixel read. Rectangles leave out their right and bottom edges
 * throughout, which the probes just inside and just outside rely on. Tests that depend on text
 * sizes first install a measurer with a fixed character size, so that their numbers do not hang on
 * a font.
 */
#include "platform/gui/Canvas.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/TextMeasurer.h"

#include <QPainter>
#include <memory>

namespace {

// A white image with a canvas on it.
struct TImageCanvas {
  QImage Image;
  // Declared after Image and so destroyed before it: a QPainter must not outlive the device it
  // paints on.
  QPainter Painter;
  TCanvas Canvas;

  TImageCanvas(int W, int H) : Image(W, H, QImage::Format_RGB32) {
    // A new QImage has uninitialised pixels, so the fill has to come before any drawing.
    Image.fill(Qt::white);
    Painter.begin(&Image);
    Canvas.SetPainter(&Painter);
  }
  // The painter is ended so that the drawing is complete in the image, then begun again and handed
  // back to the canvas. begin resets the painter's state, so anything set on the painter itself,
  // such as a clip, is gone after a read.
  TColor At(int X, int Y) {
    Painter.end();
    const TColor C = QColorToColor(Image.pixelColor(X, Y));
    Painter.begin(&Image);
    Canvas.SetPainter(&Painter);
    return C;
  }
};

class CanvasTest : public GuiTest::Fixture {};

} // namespace

TEST(Canvas, FillsAndFrames) {
  TImageCanvas C(20, 20);
  C.Canvas.Brush = {clRed, bsSolid};
  // Covers x 2..5 and y 2..4, so (5,4) is red while (6,4) and (5,5) stay white.
  C.Canvas.FillRect({2, 2, 6, 5});
  C.Canvas.Brush = {clBlue, bsClear};
  C.Canvas.FillRect({0, 0, 20, 20}); // clear brush: nothing
  C.Canvas.Brush = {clLime, bsSolid};
  // The frame is one pixel wide and drawn with the brush: its corners are (10,10) and (14,13), and
  // (11,11) inside stays white.
  C.Canvas.FrameRect({10, 10, 15, 14});
  struct {
    int X, Y;
    TColor Expected;
  } const Cases[] = {
      {2, 2, clRed},   {5, 4, clRed},    {6, 4, clWhite}, {5, 5, clWhite}, {1, 2, clWhite},
      {10, 10, clLime}, {14, 13, clLime}, {12, 10, clLime}, {12, 13, clLime}, {11, 11, clWhite}, {15, 13, clWhite},
  };
  for (const auto &K : Cases) {
    SCOPED_TRACE(testing::Message() << K.X << "," << K.Y);
    EXPECT_EQ(C.At(K.X, K.Y), K.Expected);
  }
}

TEST(Canvas, LinesLeaveOutTheirEndPoint) {
  TImageCanvas C(20, 20);
  C.Canvas.Pen = {clBlack, 1, psSolid};
  C.Canvas.MoveTo(2, 3);
  C.Canvas.LineTo(8, 3);  // 2..7
  // The position moves to the end of a line even though that pixel is not drawn, so this line
  // starts at (8,3) and fills the corner.
  C.Canvas.LineTo(8, 10); // 3..9 at x = 8
  C.Canvas.Pen = {clRed, 3, psSolid};
  C.Canvas.MoveTo(15, 0);
  // The wide pen keeps the end rule: row 4 is painted, row 5 is not, so no cap sticks out.
  C.Canvas.LineTo(15, 5); // columns 14..16
  C.Canvas.Pen = {clBlue, 1, psDot};
  C.Canvas.MoveTo(0, 18);
  // Dots and gaps alternate by single pixels: 0 and 2 are blue, 1 is white, and 6 is the end point
  // left out.
  C.Canvas.LineTo(6, 18);
  struct {
    int X, Y;
    TColor Expected;
  } const Cases[] = {
      {1, 3, clWhite}, {2, 3, clBlack},  {7, 3, clBlack},  {8, 3, clBlack}, // the corner comes from the second line
      {8, 9, clBlack}, {8, 10, clWhite}, {13, 2, clWhite}, {14, 2, clRed},   {16, 4, clRed},
      {17, 2, clWhite}, {15, 5, clWhite}, {0, 18, clBlue}, {1, 18, clWhite}, {2, 18, clBlue}, {6, 18, clWhite},
  };
  for (const auto &K : Cases) {
    SCOPED_TRACE(testing::Message() << K.X << "," << K.Y);
    EXPECT_EQ(C.At(K.X, K.Y), K.Expected);
  }
}

TEST_F(CanvasTest, EdgesAndFocusRectangle) {
  TImageCanvas C(30, 30);
  C.Canvas.DrawEdge({0, 0, 10, 8}, TEdge::RaisedInner);
  // The first colour goes to the top and left, the second to the bottom and right. The bottom left
  // corner belongs to the bottom, so (12,7) is blue and (12,6) red.
  C.Canvas.Frame3D({12, 0, 20, 8}, clRed, clBlue);
  // The button colours are resolved to RGB first, because At returns the plain colour of a pixel.
  EXPECT_EQ(C.At(0, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(C.At(0, 6), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(C.At(9, 0), ColorToRGB(clBtnShadow)); // top right corner belongs to the right side
  EXPECT_EQ(C.At(5, 7), ColorToRGB(clBtnShadow));
  EXPECT_EQ(C.At(5, 4), clWhite);
  EXPECT_EQ(C.At(12, 7), clBlue);
  EXPECT_EQ(C.At(12, 6), clRed);
  EXPECT_EQ(C.At(19, 3), clBlue);

  C.Canvas.Brush = {clBlack, bsSolid};
  C.Canvas.FillRect({0, 10, 30, 30});
  // On black, an inverted pixel reads white. Inverting the same pixels again restores them, which
  // is how the second call erases the rectangle.
  C.Canvas.DrawFocusRect({2, 12, 12, 20});
  EXPECT_EQ(C.At(2, 12), clWhite); // every other pixel inverted
  EXPECT_EQ(C.At(3, 12), clBlack);
  EXPECT_EQ(C.At(4, 12), clWhite);
  EXPECT_EQ(C.At(2, 14), clWhite);
  EXPECT_EQ(C.At(5, 15), clBlack); // inside stays
  C.Canvas.DrawFocusRect({2, 12, 12, 20}); // a second call takes it away
  EXPECT_EQ(C.At(2, 12), clBlack);
  EXPECT_EQ(C.At(4, 12), clBlack);
}

TEST_F(CanvasTest, TextIsMeasuredByTheInstalledMeasurerAndClipped) {
  // Every character counts as 7 by 13 while this scope lives, so four characters measure 28
  // whatever font is in use.
  TTextMeasurerScope Fixed(std::make_unique<TFixedWidthMeasurer>(7, 13));
  TImageCanvas C(120, 40);
  EXPECT_EQ(C.Canvas.TextWidth(QStringLiteral("abcd")), 28);
  EXPECT_EQ(C.Canvas.TextHeight(QStringLiteral("Wq")), 13);
  // A solid brush fills the measured extent behind TextOut.
  C.Canvas.Brush = {clYellow, bsSolid};
  // The extent is 28 by 13, so the fill covers x 50..77 and y 2..14. Dots leave little ink to hide
  // it.
  C.Canvas.TextOut(50, 2, QStringLiteral("...."));
  EXPECT_EQ(C.At(50, 2), clYellow);
  EXPECT_EQ(C.At(77, 14), clYellow);
  EXPECT_EQ(C.At(78, 2), clWhite);
  EXPECT_EQ(C.At(50, 15), clWhite);
  // TextRect fills its rectangle and draws nothing outside it.
  C.Canvas.Font().SetColor(clRed);
  C.Canvas.Brush = {clAqua, bsSolid};
  C.Canvas.TextRect({0, 20, 10, 40}, 0, 20, QStringLiteral("MMMMMMMM"));
  EXPECT_EQ(C.At(9, 39), clAqua); // below the glyphs
  // The glyphs' exact pixels depend on the font, so one pixel that differs from the background is
  // enough.
  bool Ink = false;
  for (int X = 0; X < 10; ++X)
    for (int Y = 20; Y < 40; ++Y)
      Ink = Ink || C.At(X, Y) != clAqua;
  EXPECT_TRUE(Ink);
  // Eight characters measure 56, far beyond the 10 pixel rectangle, so missing clipping would
  // leave ink in these columns.
  for (int X = 10; X < 40; ++X)
    for (int Y = 20; Y < 40; ++Y)
      ASSERT_EQ(C.At(X, Y), clWhite) << X << "," << Y;
}

TEST_F(CanvasTest, ClipScopesNestAndRestore) {
  TImageCanvas C(40, 40);
  EXPECT_EQ(C.Canvas.ClipRect(), (TRect{0, 0, 40, 40}));
  {
    TCanvasClip Outer(C.Canvas, {5, 5, 30, 30});
    EXPECT_EQ(C.Canvas.ClipRect(), (TRect{5, 5, 30, 30}));
    {
      // A nested clip can only narrow the outer one: the overlap with {5, 5, 30, 30} is {20, 5,
      // 30, 10}.
      TCanvasClip Inner(C.Canvas, {20, 0, 40, 10});
      EXPECT_EQ(C.Canvas.ClipRect(), (TRect{20, 5, 30, 10}));
      EXPECT_FALSE(C.Canvas.RectVisible({0, 0, 19, 40}));
      C.Canvas.Brush = {clRed, bsSolid};
      // Filling the whole image lets the red area itself show the clip, x 20..29 and y 5..9.
      C.Canvas.FillRect({0, 0, 40, 40});
    }
    EXPECT_EQ(C.Canvas.ClipRect(), (TRect{5, 5, 30, 30}));
  }
  EXPECT_EQ(C.Canvas.ClipRect(), (TRect{0, 0, 40, 40}));
  // Pixels are read only after both scopes have closed, because At restarts the painter.
  EXPECT_EQ(C.At(20, 5), clRed);
  EXPECT_EQ(C.At(29, 9), clRed);
  EXPECT_EQ(C.At(19, 5), clWhite);
  EXPECT_EQ(C.At(20, 10), clWhite);
  EXPECT_EQ(C.At(30, 5), clWhite);
}

TEST_F(CanvasTest, DrawsImagesOfAList) {
  TImageList List(4, 4);
  QPixmap Blue(4, 4);
  Blue.fill(Qt::blue);
  List.Add(Blue);
  TImageCanvas C(10, 10);
  // The 4 by 4 image covers 3..6 both ways, so (7,7) is the first pixel past its corner.
  C.Canvas.Draw(3, 3, List, 0);
  C.Canvas.Draw(0, 0, List, 1); // no such image
  EXPECT_EQ(C.At(3, 3), clBlue);
  EXPECT_EQ(C.At(6, 6), clBlue);
  EXPECT_EQ(C.At(7, 7), clWhite);
  EXPECT_EQ(C.At(0, 0), clWhite);
}

TEST_F(CanvasTest, DrawTextMeasuresWrapsAndAligns) {
  TTextMeasurerScope Fixed(std::make_unique<TFixedWidthMeasurer>(7, 12));
  const struct {
    const char *Name;
    QString Text;
    TDrawTextFlags Flags;
    // Edges expected after measuring. A plain text shrinks the rectangle to its widest line, while
    // word break keeps the given width: "one two" is 49 and fits in 50, "three" goes to a second
    // line. With tabs, b stands in column 8 and c in column 16, so 17 columns make 119, past the
    // given 100.
    int Width, Right, Bottom;
  } Cases[] = {
      {"one line", u"abc"_qs, {}, 100, 21, 12},
      {"line breaks of every kind", u"a\r\nbb\nccc\rd"_qs, {}, 100, 21, 48},
      {"single line keeps its breaks", u"a\nb"_qs, dtSingleLine, 100, 21, 12},
      {"words broken at the edge", u"one two three"_qs, dtWordBreak, 50, 50, 24},
      {"a long word stays whole", u"abcdefghij k"_qs, dtWordBreak, 30, 30, 24},
      {"tabs to multiples of eight", u"a\tb\tc"_qs, dtExpandTabs, 100, 7 * 17, 12},
      {"empty text is one empty line", QString(), {}, 100, 0, 12},
  };
  TImageCanvas C(10, 10);
  for (const auto &K : Cases) {
    SCOPED_TRACE(K.Name);
    TRect R{0, 0, K.Width, 0};
    EXPECT_EQ(C.Canvas.DrawText(R, K.Text, K.Flags | dtCalcRect), K.Bottom);
    EXPECT_EQ(R, (TRect{0, 0, K.Right, K.Bottom}));
  }
}

TEST_F(CanvasTest, DrawTextPlacesLinesInTheRectangleOnly) {
  TTextMeasurerScope Fixed(std::make_unique<TFixedWidthMeasurer>(7, 14));
  const struct {
    const char *Name;
    TDrawTextFlags Flags;
    // Two characters are 14 wide in a rectangle 80 wide from 10: centred they start at 10 + 66 / 2
    // = 43, right aligned at 90 - 14 = 76.
    int Left, Right; // where the two characters are measured to lie
  } Cases[] = {{"left", dtLeft, 10, 24}, {"centre", dtCenter, 43, 57}, {"right", dtRight, 76, 90}};
  for (const auto &K : Cases) {
    SCOPED_TRACE(K.Name);
    TImageCanvas C(100, 60);
    C.Canvas.Font().SetColor(clBlack);
    TRect R{10, 10, 90, 38};
    C.Canvas.DrawText(R, u"ll\nll\nll"_qs, K.Flags);
    C.Painter.end();
    const QRect Ink = GuiTest::InkBounds(C.Image, QRect(0, 0, 100, 60), Qt::white);
    ASSERT_FALSE(Ink.isNull());
    EXPECT_GE(Ink.left(), K.Left);
    EXPECT_LT(Ink.right(), K.Right);
    // Two of the three lines fit; the third is clipped away.
    EXPECT_GE(Ink.top(), 10);
    EXPECT_LT(Ink.bottom(), 38);
    // The first line takes rows 10..23, so ink below row 24 must come from the second.
    EXPECT_GT(Ink.bottom(), 24) << "the second line is drawn";
  }
}
