#pragma once
// Text routines of the inner grid: text aligned in a rectangle, word wrap to a width,
// and wrapped lines drawn in bands. All measuring goes through the canvas (and so the
// installed text measurer).

#include "platform/classes/Alignment.h"
#include "platform/gui/Canvas.h"

#include <QStringList>
#include <functional>
#include <vector>

// Vertical placement: 0 top, 1 bottom, 2 centre.
enum TVerticalPlacement : uint8_t { vpTop = 0, vpBottom = 1, vpCenter = 2 };

// Where DrawAlignedText puts the top left corner of Text.
TPoint AlignedTextOrigin(const TCanvas &Canvas, const QString &Text, const TRect &Rect, TAlignment Horizontal,
                         TVerticalPlacement Vertical);
// Text at its aligned place, clipped to Rect, over a clear brush; the canvas's brush is kept.
void DrawAlignedText(TCanvas &Canvas, const QString &Text, const TRect &Rect, TAlignment Horizontal,
                     TVerticalPlacement Vertical);
// Lines of Text each narrower than Width: words move to the next line, a word too wide
// for any line is broken inside; nothing when not even one character fits.
void WrapText(const TCanvas &Canvas, const QString &Text, int Width, QStringList &Lines);
// The same with widths from Measure (in any unit Width is in).
void WrapText(const std::function<int(const QString &)> &Measure, const QString &Text, int Width, QStringList &Lines);
// The bands DrawTextLines gives its first Count lines: LineHeight high from Rect.Top,
// Spacing apart, only those that end inside Rect.
std::vector<TRect> TextLineBands(const TRect &Rect, int LineHeight, int Spacing, int Count);
void DrawTextLines(TCanvas &Canvas, const QStringList &Lines, const TRect &Rect, int LineHeight, int Spacing,
                   TAlignment Horizontal, TVerticalPlacement Vertical);
