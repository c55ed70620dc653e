#pragma once
// The framework's way of drawing cell texts and check boxes on a canvas, shared by its
// grids and dialogs.
//
// Alignments are the platform's (left, right, centre = 0, 1, 2); vertical placements
// top, centre, bottom = 0, 1, 2. Check states: 0 clear, 1 ticked, 2 ticked and grayed.

#include "platform/classes/Alignment.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/CheckBoxState.h"

#include <QSize>

class QPixmap;
class TIcon;

enum class TVerticalPlacement : uint8_t { Top = 0, Center = 1, Bottom = 2 };

// The check box size every routine draws: 13 x 13 pixels.
QSize CheckSize();

// One line ending in "..." where it is cut, tabs expanded, no prefix processing, nothing
// behind the text; the brush is left solid when Opaque, clear otherwise.
void DrawTextInRect(TCanvas &Canvas, const TRect &Rect, const QString &Text, bool Opaque, TAlignment Alignment);

// With word wrap or end ellipsis: the rectangle filled first when Fill, then the text in
// the rectangle shrunk by the offsets and the margins, wrapped between words when asked,
// cut with "..." when asked, placed at the top, centred or at the bottom of that
// rectangle. With neither: one line written clipped and opaque into the rectangle at
// Top + DY, at Left + DX, at Right - text width - 3, or centred.
void DrawCellTextEx(TCanvas &Canvas, const TRect &Rect, bool Fill, int RightMargin, int LeftMargin, bool EndEllipsis,
                    bool WordWrap, TVerticalPlacement Placement, TAlignment Alignment, const QString &Text, int DY,
                    int DX);
// DrawCellTextEx without margins, at the top, with offsets of 1 pixel.
void DrawCellText(TCanvas &Canvas, const TRect &Rect, bool Fill, bool EndEllipsis, bool WordWrap, TAlignment Alignment,
                  const QString &Text);

// A flat check box of CheckSize() centred on Rect (it may reach outside a smaller Rect):
// framed in the canvas's brush colour and inside that in the button-shadow colour,
// filled with FillColor, ticked for cbChecked, ticked in the gray-text colour for
// cbGrayed. The brush is left as it was.
void DrawCheckBox(TCanvas &Canvas, TColor FillColor, const TRect &Rect, TCheckBoxState State);
// The same box Size pixels wide and high.
void DrawCheckBoxSized(TCanvas &Canvas, TColor FillColor, const TRect &Rect, TCheckBoxState State, int Size);

// A picture stretched to the rectangle X, Y, Width, Height and clipped to it (a pixmap
// keeps its transparent pixels); nothing for none.
void DrawGraphicClipped(TCanvas &Canvas, const QPixmap *Graphic, int X, int Y, int Width, int Height);
void DrawGraphicClipped(TCanvas &Canvas, const TIcon *Graphic, int X, int Y, int Width, int Height);
