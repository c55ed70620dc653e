#pragma once
// What the sources of the XLS model share beyond its header.

#include "platform/gui/Color.h"

#include <cstdint>

// The palette entry of First..Last nearest to Color (NearestPaletteIndex over part of
// the palette: BIFF4 knows entries 8 to 23 only).
uint8_t NearestPaletteIndexIn(TColor Color, int First, int Last);
