#pragma once
// Stepped colour gradients, colour shading and the glass look of header cells and
// dimension buttons. The routines draw on the caller's canvas and keep no state.

#include "platform/gui/Canvas.h"

#include <cstdint>

// Colour bands from the start edge: Direction 0 top to bottom and 2 left to right go from
// Color1 to Color2, 1 and 3 the reverse way. Colors is the number of bands (below 2: a
// plain Color1 fill); a length that does not divide evenly ends in the end colour.
void GradientFill(TCanvas &Canvas, const TRect &Rect, TColor Color1, TColor Color2, uint8_t Direction,
                  uint8_t Colors);
// Each channel raised to the power Factor (as a fraction of 255): below 1 lightens,
// above 1 darkens. A system colour is resolved first.
TColor ShadeColor(TColor Color, double Factor);
// Three vertical bands (to 20 %, to 80 %, to the bottom) shaded from light to dark and a
// three-pixel strip on the right, one colour step per pixel row (at most 255 steps).
void DrawGlassRect(TCanvas &Canvas, const TRect &Rect, TColor Color);
