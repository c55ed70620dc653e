/*
 * Paints colour ramps as runs of solid rectangles, each band one FillRect with its own brush
 * colour. ShadeColor works out the end colours and GradientFill steps between them. DrawGlassRect
 * joins the two: it shades one base colour at several strengths and fills three stacked areas,
 * then a strip over their right edge.
 */
#include "cube/grid/xhGradient.h"

#include "platform/rtl/Rounding.h"

#include <algorithm>
#include <cmath>

void GradientFill(TCanvas &Canvas, const TRect &Rect, TColor Color1, TColor Color2, uint8_t Direction,
                  uint8_t Colors) {
  if (Rect.IsEmpty())
    return;
  const TBrush SavedBrush = Canvas.Brush;
  Canvas.Pen.Style = psSolid;
  Canvas.Brush.Style = bsSolid;
  if (Colors < 2) {
    Canvas.Brush.Color = Color1;
    Canvas.FillRect(Rect);
    Canvas.Brush = SavedBrush;
    return;
  }
  const bool Vertical = Direction < 2;
  const bool Reverse = Direction == 1 || Direction == 3;
  const TColor Start = ColorToRGB(Reverse ? Color2 : Color1);
  const TColor End = ColorToRGB(Reverse ? Color1 : Color2);
  const int Length = Vertical ? Rect.Height() : Rect.Width();
  // At least 2, so N - 1 never divides by zero, and otherwise no more bands than pixels. A length
  // of 1 gives N = 2 and Band = 0, so the loop is skipped and the remainder fill paints the single
  // pixel.
  const int N = std::max(2, std::min(int(Colors), Length));
  const int Band = Length / N;
  auto Part = [&](int From, int To) {
    return Vertical ? TRect{Rect.Left, Rect.Top + From, Rect.Right, Rect.Top + To}
                    : TRect{Rect.Left + From, Rect.Top, Rect.Left + To, Rect.Bottom};
  };
  if (Band > 0) {
    for (int I = 0; I < N; ++I) {
      // Dividing by N - 1 makes the last band exactly the end colour: 0 to 200 in 5 bands gives 0,
      // 50, 100, 150, 200.
      auto Channel = [&](int S, int E) { return uint8_t(S + MulDiv(I, E - S, N - 1)); };
      Canvas.Brush.Color = RGBColor(Channel(GetRValue(Start), GetRValue(End)),
                                    Channel(GetGValue(Start), GetGValue(End)),
                                    Channel(GetBValue(Start), GetBValue(End)));
      Canvas.FillRect(Part(I * Band, (I + 1) * Band));
    }
  }
  // A length of 103 in 10 bands leaves pixels 100 to 102 for this fill.
  if (Length % N > 0) {
    Canvas.Brush.Color = End;
    Canvas.FillRect(Part(N * Band, Length));
  }
  Canvas.Brush = SavedBrush;
}

TColor ShadeColor(TColor Color, double Factor) {
  const TColor C = ColorToRGB(Color);
  auto Shade = [Factor](int Channel) {
    // Channel 64 with Factor 0.5 gives 128, with Factor 2 it gives 16; 0 and 255 stay put for any
    // positive factor.
    return int(std::min<int64_t>(255, Round(255.0 * std::pow(Channel / 255.0, Factor))));
  };
  return RGBColor(Shade(GetRValue(C)), Shade(GetGValue(C)), Shade(GetBValue(C)));
}

void DrawGlassRect(TCanvas &Canvas, const TRect &Rect, TColor Color) {
  const TColor C = ColorToRGB(Color);
  const int H = Rect.Height();
  const int T20 = int(Round(Rect.Top + 0.2 * H));
  const int T80 = int(Round(Rect.Top + 0.8 * H));
  // One colour step per pixel row: the band's length less one, never more than a byte holds.
  auto Band = [&](const TRect &R, double From, double To) {
    // A band one or two pixels high gets 0 or 1 steps, which GradientFill paints plain in the From
    // shade.
    const int Steps = std::clamp(R.Height() - 1, 0, 255);
    GradientFill(Canvas, R, ShadeColor(C, From), ShadeColor(C, To), 0, uint8_t(Steps));
  };
  Band({Rect.Left, Rect.Top, Rect.Right, T20}, 0.5, 0.8);
  Band({Rect.Left, T20, Rect.Right, T80}, 0.8, 1.2);
  Band({Rect.Left, T80, Rect.Right, Rect.Bottom}, 1.2, 1.6);
  // Drawn last because it covers the right end of the three bands; the maximum keeps it inside a
  // rectangle narrower than 3 pixels.
  Band({std::max(Rect.Left, Rect.Right - 3), Rect.Top, Rect.Right, Rect.Bottom}, 0.5, 1.6);
}
