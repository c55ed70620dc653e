#include "cube/grid/xhGradient.h"

#include <QImage>
#include <QPainter>
#include <vector>

namespace {

// Paints on a white image and reads it back row by row or column by column.
class TPaper {
public:
  TPaper(int W, int H) : FImage(W, H, QImage::Format_RGB32) { FImage.fill(Qt::white); }
  template <class F> void Paint(F &&Draw) {
    QPainter P(&FImage);
    TCanvas C(&P);
    Draw(C);
  }
  TColor At(int X, int Y) const { return QColorToColor(FImage.pixelColor(X, Y)); }
  std::vector<TColor> Column(int X, int From, int To) const {
    std::vector<TColor> R;
    for (int Y = From; Y < To; ++Y)
      R.push_back(At(X, Y));
    return R;
  }
  std::vector<TColor> Row(int Y, int From, int To) const {
    std::vector<TColor> R;
    for (int X = From; X < To; ++X)
      R.push_back(At(X, Y));
    return R;
  }

private:
  QImage FImage;
};

constexpr TColor A = RGBColor(0, 0, 0);
constexpr TColor B = RGBColor(200, 100, 50);
constexpr TColor Mid = RGBColor(100, 50, 25);

} // namespace

TEST(GradientFill, BandsRemainderAndPlainFills) {
  struct {
    const char *Name;
    int Length;
    uint8_t Direction, Colors;
    std::vector<TColor> Expected; // from the start edge (top or left)
  } const Cases[] = {
      {"three bands and a remainder", 10, 0, 3, {A, A, A, Mid, Mid, Mid, B, B, B, B}},
      {"reversed", 10, 1, 3, {B, B, B, Mid, Mid, Mid, A, A, A, A}},
      {"left to right", 7, 2, 3, {A, A, Mid, Mid, B, B, B}},
      {"right to left", 6, 3, 2, {B, B, B, A, A, A}},
      {"more colours than pixels", 3, 0, 10, {A, Mid, B}},
      {"one colour", 4, 0, 1, {A, A, A, A}},
      {"no colours", 4, 2, 0, {A, A, A, A}},
      {"one pixel: the end colour", 1, 0, 5, {B}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const bool Vertical = C.Direction < 2;
    TPaper Paper(12, 12);
    const TRect R = Vertical ? TRect{2, 1, 6, 1 + C.Length} : TRect{1, 2, 1 + C.Length, 6};
    Paper.Paint([&](TCanvas &Canvas) {
      Canvas.Brush = {clLime, bsClear};
      GradientFill(Canvas, R, A, B, C.Direction, C.Colors);
      EXPECT_EQ(Canvas.Brush.Color, clLime); // the caller's brush is left as it was
      EXPECT_EQ(Canvas.Brush.Style, bsClear);
    });
    if (Vertical) {
      EXPECT_EQ(Paper.Column(3, R.Top, R.Bottom), C.Expected);
      EXPECT_EQ(Paper.Column(5, R.Top, R.Bottom), C.Expected); // full width across
      EXPECT_EQ(Paper.At(3, R.Bottom), clWhite);
      EXPECT_EQ(Paper.At(6, R.Top), clWhite);
    } else {
      EXPECT_EQ(Paper.Row(3, R.Left, R.Right), C.Expected);
      EXPECT_EQ(Paper.At(R.Right, 3), clWhite);
    }
  }
  TPaper Empty(4, 4);
  Empty.Paint([](TCanvas &Canvas) { GradientFill(Canvas, {2, 2, 2, 4}, A, B, 0, 3); });
  EXPECT_EQ(Empty.At(2, 2), clWhite);
}

TEST(ShadeColor, PowersOfEachChannel) {
  for (double Factor : {0.5, 0.8, 1.0, 1.2, 1.6}) {
    SCOPED_TRACE(Factor);
    EXPECT_EQ(ShadeColor(clBlack, Factor), clBlack);
    EXPECT_EQ(ShadeColor(clWhite, Factor), clWhite);
  }
  // 255 * (128/255)^0.5 = 180.7; 255 * (128/255)^1.6 = 84.5; 255 * (200/255)^1.2 = 190.6
  EXPECT_EQ(ShadeColor(RGBColor(128, 64, 200), 0.5), RGBColor(181, 128, 226));
  EXPECT_EQ(ShadeColor(RGBColor(128, 64, 200), 1.6), RGBColor(85, 28, 173));
  EXPECT_EQ(ShadeColor(RGBColor(200, 0, 255), 1.2), RGBColor(191, 0, 255));
  EXPECT_EQ(ShadeColor(TColor(0x7F123456), 1.0) & 0xFF000000, 0); // no high byte
}

TEST(DrawGlassRect, BandsOfATwoPixelAndATenPixelCell) {
  const TColor C = RGBColor(160, 120, 80);
  TPaper Paper(30, 20);
  Paper.Paint([&](TCanvas &Canvas) {
    DrawGlassRect(Canvas, {0, 0, 10, 2}, C);
    DrawGlassRect(Canvas, {12, 5, 24, 15}, C);
  });
  // Two pixels high: the top and bottom bands are empty, the middle one plain.
  EXPECT_EQ(Paper.Column(2, 0, 2), std::vector<TColor>({ShadeColor(C, 0.8), ShadeColor(C, 0.8)}));
  EXPECT_EQ(Paper.Column(8, 0, 2), std::vector<TColor>({ShadeColor(C, 0.5), ShadeColor(C, 0.5)}));
  EXPECT_EQ(Paper.At(6, 0), ShadeColor(C, 0.8));
  // Ten pixels high: rows 0-1 (two rows: plain), 2-7 (six rows, one step each), 8-9 (plain).
  const std::vector<TColor> Left = Paper.Column(13, 5, 15);
  EXPECT_EQ(Left[0], ShadeColor(C, 0.5));
  EXPECT_EQ(Left[1], ShadeColor(C, 0.5));
  EXPECT_EQ(Left[2], ShadeColor(C, 0.8));
  EXPECT_EQ(Left[7], ShadeColor(C, 1.2));
  EXPECT_EQ(Left[8], ShadeColor(C, 1.2));
  EXPECT_EQ(Left[9], ShadeColor(C, 1.2));
  for (int I = 3; I < 7; ++I)
    EXPECT_LT(GetRValue(Left[I]), GetRValue(Left[I - 1])) << I; // darker row by row
  // The right strip runs from 0.5 at the top to 1.6 at the bottom over the full height.
  EXPECT_EQ(Paper.At(21, 5), ShadeColor(C, 0.5));
  EXPECT_EQ(Paper.At(23, 14), ShadeColor(C, 1.6));
  EXPECT_EQ(Paper.At(20, 5), ShadeColor(C, 0.5)); // left of the strip: the top band
  EXPECT_EQ(Paper.At(24, 5), clWhite);
}

TEST(DrawGlassRect, ABandTallerThan256PixelsStaysAGradient) {
  const TColor C = RGBColor(128, 128, 128); // 0.8 gives 147, 1.2 gives 112: 35 levels
  TPaper Paper(10, 430);
  Paper.Paint([&](TCanvas &Canvas) { DrawGlassRect(Canvas, {0, 0, 6, 430}, C); });
  // The middle band runs from row 86 to 344 (258 rows): 255 steps of one row, then the end colour.
  const std::vector<TColor> Middle = Paper.Column(1, 86, 344);
  EXPECT_EQ(Middle.front(), ShadeColor(C, 0.8));
  EXPECT_EQ(Middle.back(), ShadeColor(C, 1.2));
  int Steps = 0;
  for (size_t I = 1; I < Middle.size(); ++I) {
    EXPECT_LE(GetRValue(Middle[I]), GetRValue(Middle[I - 1]));
    Steps += Middle[I] != Middle[I - 1];
  }
  EXPECT_EQ(Steps, 147 - 112);
}
