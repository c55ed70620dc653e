#pragma once
// A drawing surface in the platform's manner over a QPainter: a brush (solid or
// clear), a pen, a font, and drawing calls in integer pixels with rectangles whose
// Right and Bottom lie just outside them. Lines leave out their end point; text is
// placed by its top left corner and measured through TextMeasurer(). The canvas does
// not own the painter; painting code makes one per paint (the control's Paint, an
// exporter's page, a test's QImage).

#include "platform/gui/Color.h"
#include "platform/gui/Font.h"
#include "platform/rtl/Rect.h"

#include <QFlags>
#include <QRegion>
#include <QString>
#include <vector>

class QPainter;
class QPixmap;
class TImageList;

enum TBrushStyle : uint8_t { bsSolid, bsClear };
enum TPenStyle : uint8_t { psSolid, psDot, psClear };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
};

// One-pixel 3-D edges: raised is light on the top and left and dark on the bottom and
// right, sunken the reverse; the inner pair uses clBtnHighlight and clBtnShadow, the
// outer pair cl3DLight and cl3DDkShadow.
enum class TEdge : uint8_t { RaisedInner, SunkenInner, RaisedOuter, SunkenOuter };

// The flags of DrawText (the platform's numbers).
enum TDrawTextFlag : unsigned {
  dtLeft = 0x0,
  dtCenter = 0x1,
  dtRight = 0x2,
  dtWordBreak = 0x10,
  dtSingleLine = 0x20,
  dtExpandTabs = 0x40,
  dtCalcRect = 0x400,
  dtNoPrefix = 0x800,
  dtEndEllipsis = 0x8000,
};
Q_DECLARE_FLAGS(TDrawTextFlags, TDrawTextFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDrawTextFlags)

class TCanvas {
public:
  TCanvas() = default;
  explicit TCanvas(QPainter *Painter) { SetPainter(Painter); }
  TCanvas(const TCanvas &) = delete;
  TCanvas &operator=(const TCanvas &) = delete;

  // Draws through Painter from now on (nullptr: not drawing).
  void SetPainter(QPainter *Painter);
  QPainter *Painter() const { return FPainter; }

  TBrush Brush;
  TPen Pen;
  TFont &Font() { return FFont; }
  const TFont &Font() const { return FFont; }

  void FillRect(const TRect &R);
  // A one-pixel frame inside R in the brush colour.
  void FrameRect(const TRect &R);
  // Filled with the brush, outlined inside R with the pen.
  void Rectangle(const TRect &R);
  void MoveTo(int X, int Y);
  // A line from the pen position up to (not including) X, Y, which becomes the pen position.
  void LineTo(int X, int Y);
  void Polyline(const std::vector<TPoint> &Points);
  // Frame of one pixel: TopLeft colour on the top and left, BottomRight on the bottom and right.
  void Frame3D(const TRect &R, TColor TopLeft, TColor BottomRight);
  void DrawEdge(const TRect &R, TEdge Edge);
  // The platform's focus rectangle: every other pixel of the frame inverted.
  void DrawFocusRect(const TRect &R);

  // Text with its top left corner at X, Y in the font's colour; a solid brush fills
  // the text's extent first.
  void TextOut(int X, int Y, const QString &Text);
  // Text at X, Y clipped to R; a solid brush fills R first.
  void TextRect(const TRect &R, int X, int Y, const QString &Text);
  // Text in R in the font's colour, nothing behind it: its lines (split at CR,
  // LF or CR LF unless dtSingleLine) and, with dtWordBreak, lines broken
  // between words where they would pass R's right edge (a longer word stays
  // whole); each line left, centred or right in R, clipped to R. With
  // dtExpandTabs a tab runs to the next multiple of eight characters. With
  // dtEndEllipsis a line wider than R ends in "..." where it is cut. With
  // dtCalcRect nothing is drawn: R's bottom (and, without dtWordBreak, its
  // right) become the text's. Returns the text's height.
  int DrawText(TRect &R, const QString &Text, TDrawTextFlags Flags);
  int TextWidth(const QString &Text) const;
  int TextHeight(const QString &Text) const;
  // Texts drawn and measured this much narrower or wider than the font makes them: on a
  // device whose horizontal resolution differs from its vertical one, a font sized for
  // the vertical draws its glyphs in their true proportions at (horizontal ÷ vertical).
  double TextScaleX() const { return FTextScaleX; }
  void SetTextScaleX(double Value) { FTextScaleX = Value; }

  void Draw(int X, int Y, const QPixmap &Image);
  void Draw(int X, int Y, const TImageList &Images, int Index);

  // The bounding rectangle of the clip region (the whole device when not clipped).
  TRect ClipRect() const;
  bool RectVisible(const TRect &R) const;

private:
  friend class TCanvasClip;
  void ApplyFont();
  void FillPixels(const TRect &R, TColor Color);
  void AxisLine(int X0, int Y0, int X1, int Y1);
  void DrawTextAt(int X, int Y, const QString &Text);

  QPainter *FPainter = nullptr;
  TFont FFont;
  TPoint FPenPos;
  quint64 FAppliedFont = 0;
  double FTextScaleX = 1;
};

// Narrows the canvas's clip region to R for the lifetime of the scope and then puts
// the previous region back.
class TCanvasClip {
public:
  TCanvasClip(TCanvas &Canvas, const TRect &R);
  ~TCanvasClip();
  TCanvasClip(const TCanvasClip &) = delete;
  TCanvasClip &operator=(const TCanvasClip &) = delete;

private:
  TCanvas &FCanvas;
  QRegion FPrevious;
  bool FHadClip;
};
