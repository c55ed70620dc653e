/*
 * Draws cell text, check boxes and pictures through a canvas. The simpler text and check box calls
 * fill in defaults and hand over to DrawCellTextEx and DrawCheckBoxSized, where the geometry is
 * worked out. The canvas brush is shared state: the check box code and the plain single-line path
 * put it back, while DrawTextInRect leaves its style changed for the caller.
 */
#include "framework/controls/JDrawTools.h"

#include "platform/gui/Icon.h"

#include <QPainter>
#include <QPixmap>

namespace {

TDrawTextFlags AlignmentFlags(TAlignment Alignment) {
  switch (Alignment) {
  case taRightJustify:
    return dtRight;
  case taCenter:
    return dtCenter;
  case taLeftJustify:
    break;
  }
  return dtLeft;
}

} // namespace

QSize CheckSize() { return {13, 13}; }

void DrawTextInRect(TCanvas &Canvas, const TRect &Rect, const QString &Text, bool Opaque, TAlignment Alignment) {
  Canvas.Brush.Style = Opaque ? bsSolid : bsClear;
  // Drawing works on a copy, so the caller's rectangle stays as it was.
  TRect R = Rect;
  Canvas.DrawText(R, Text, dtSingleLine | dtEndEllipsis | dtNoPrefix | dtExpandTabs | AlignmentFlags(Alignment));
}

void DrawCellTextEx(TCanvas &Canvas, const TRect &Rect, bool Fill, int RightMargin, int LeftMargin, bool EndEllipsis,
                    bool WordWrap, TVerticalPlacement Placement, TAlignment Alignment, const QString &Text, int DY,
                    int DX) {
  if (!WordWrap && !EndEllipsis) {
    const int Width = Canvas.TextWidth(Text);
    int X = Rect.Left + DX;
    if (Alignment == taRightJustify)
      X = Rect.Right - Width - 3;
    else if (Alignment == taCenter)
      X = Rect.Left + (Rect.Width() - Width) / 2;
    // The solid style makes TextRect paint the background along with the text, which is why this
    // path needs no separate fill and ignores the Fill argument.
    const TBrushStyle Style = Canvas.Brush.Style;
    Canvas.Brush.Style = bsSolid;
    Canvas.TextRect(Rect, X, Rect.Top + DY, Text);
    Canvas.Brush.Style = Style;
    return;
  }
  if (Fill)
    Canvas.FillRect(Rect);
  TRect R = Rect.Inflated(-DX, -DY);
  R.Left += LeftMargin;
  R.Right -= RightMargin;
  TDrawTextFlags Flags = dtNoPrefix | dtExpandTabs | AlignmentFlags(Alignment);
  if (WordWrap)
    Flags |= dtWordBreak;
  if (EndEllipsis)
    Flags |= dtEndEllipsis;
  if (Placement != TVerticalPlacement::Top) {
    // dtCalcRect measures without drawing and writes its result into the rectangle, so a copy is
    // passed. Text 16 high in a rectangle of 48 leaves a room of 32: centred text starts 16 lower,
    // bottom text 32 lower. Text taller than the rectangle makes the room negative and starts
    // above its top.
    TRect Measured = R;
    const int Height = Canvas.DrawText(Measured, Text, Flags | dtCalcRect);
    const int Room = R.Height() - Height;
    R.Top += Placement == TVerticalPlacement::Center ? Room / 2 : Room;
  }
  Canvas.DrawText(R, Text, Flags);
}

void DrawCellText(TCanvas &Canvas, const TRect &Rect, bool Fill, bool EndEllipsis, bool WordWrap, TAlignment Alignment,
                  const QString &Text) {
  DrawCellTextEx(Canvas, Rect, Fill, 0, 0, EndEllipsis, WordWrap, TVerticalPlacement::Top, Alignment, Text, 1, 1);
}

void DrawCheckBox(TCanvas &Canvas, TColor FillColor, const TRect &Rect, TCheckBoxState State) {
  DrawCheckBoxSized(Canvas, FillColor, Rect, State, CheckSize().width());
}

void DrawCheckBoxSized(TCanvas &Canvas, TColor FillColor, const TRect &Rect, TCheckBoxState State, int Size) {
  const TBrush Saved = Canvas.Brush;
  // Half the spare space goes before the box: in a rectangle 20 wide, a box of 13 starts 3 pixels
  // in.
  const TRect Box{Rect.Left + (Rect.Width() - Size) / 2, Rect.Top + (Rect.Height() - Size) / 2,
                  Rect.Left + (Rect.Width() - Size) / 2 + Size, Rect.Top + (Rect.Height() - Size) / 2 + Size};
  Canvas.Brush = {FillColor, bsSolid};
  Canvas.FillRect(Box);
  Canvas.Brush = {Saved.Color, bsSolid};
  Canvas.FrameRect(Box);
  Canvas.Brush = {clBtnShadow, bsSolid};
  Canvas.FrameRect(Box.Inflated(-1, -1));
  if (State != cbUnchecked) {
    // A tick three pixels thick: a short arm down from the left to the lowest point,
    // then a long one up to the right, sized to the box's field.
    Canvas.Brush = {State == cbGrayed ? clGrayText : clWindowText, bsSolid};
    // For a size of 13 the field is 9, the tick 7 columns wide and the short arm 3. The columns
    // then start 5, 6, 7, 6, 5, 4 and 3 pixels below the box's top, each 3 pixels high. The
    // minimums keep a tick visible in very small boxes.
    const int Field = Size - 4;
    const int Width = std::max(3, Field * 7 / 9);
    const int Arm = std::max(1, Width * 3 / 7);
    const int Left = Box.Left + 2 + (Field - Width) / 2;
    const int Base = Box.Top + 2 + Field - 3 - Arm;
    for (int C = 0; C < Width; ++C) {
      const int Top = C < Arm ? Base + C : Base + 2 * Arm - 2 - C;
      Canvas.FillRect({Left + C, Top, Left + C + 1, Top + 3});
    }
  }
  Canvas.Brush = Saved;
}

void DrawGraphicClipped(TCanvas &Canvas, const QPixmap *Graphic, int X, int Y, int Width, int Height) {
  QPainter *P = Canvas.Painter();
  if (!Graphic || Graphic->isNull() || !P || Width <= 0 || Height <= 0)
    return;
  // The clip is held by this object and lasts until the function returns, so it must be created
  // before the drawing.
  TCanvasClip Clip(Canvas, {X, Y, X + Width, Y + Height});
  P->drawPixmap(QRect(X, Y, Width, Height), *Graphic);
}

void DrawGraphicClipped(TCanvas &Canvas, const TIcon *Graphic, int X, int Y, int Width, int Height) {
  QPainter *P = Canvas.Painter();
  if (!Graphic || Graphic->Empty() || !P || Width <= 0 || Height <= 0)
    return;
  TCanvasClip Clip(Canvas, {X, Y, X + Width, Y + Height});
  // Stretched, as the bitmap: QIcon::paint would keep the icon's proportions.
  P->drawPixmap(QRect(X, Y, Width, Height), Graphic->Handle().pixmap(QSize(Width, Height)));
}
