/*
 * Draws shapes and text through a borrowed QPainter and does its own pixel arithmetic for
 * rectangles and horizontal or vertical lines. Those shapes come down to FillPixels, which ignores
 * empty rectangles and a missing painter, so they need no painter test of their own. Text goes
 * through ApplyFont, which brings the painter's font and pen up to date just before drawing.
 * Measuring works without a painter. TCanvasClip narrows the clip for one scope, and DrawText and
 * TextRect use it to keep text inside their rectangle.
 */
#include "platform/gui/Canvas.h"

#include "platform/gui/ImageList.h"
#include "platform/gui/TextMeasurer.h"

#include <QPaintDevice>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>

void TCanvas::SetPainter(QPainter *Painter) {
  FPainter = Painter;
  // Forgets which font was applied, since another painter does not carry it; ApplyFont compares
  // this number to decide whether to set the font.
  FAppliedFont = 0;
}

void TCanvas::FillPixels(const TRect &R, TColor Color) {
  if (FPainter && !R.IsEmpty())
    FPainter->fillRect(R.ToQRect(), ColorToQColor(Color));
}

void TCanvas::FillRect(const TRect &R) {
  if (Brush.Style == bsSolid)
    FillPixels(R, Brush.Color);
}

void TCanvas::FrameRect(const TRect &R) {
  if (R.IsEmpty())
    return;
  FillPixels({R.Left, R.Top, R.Right, R.Top + 1}, Brush.Color);
  FillPixels({R.Left, R.Bottom - 1, R.Right, R.Bottom}, Brush.Color);
  FillPixels({R.Left, R.Top, R.Left + 1, R.Bottom}, Brush.Color);
  FillPixels({R.Right - 1, R.Top, R.Right, R.Bottom}, Brush.Color);
}

void TCanvas::Rectangle(const TRect &R) {
  FillRect(R);
  if (Pen.Style == psClear || R.IsEmpty())
    return;
  // A wide pen is drawn as nested one-pixel frames, each one pixel further in. The loop stops when
  // they meet: a 10 by 4 rectangle gets at most two, whatever the pen width.
  const int W = std::max(1, Pen.Width);
  const TColor Saved = Brush.Color;
  const TBrushStyle SavedStyle = Brush.Style;
  // FrameRect paints in the brush colour, so the brush borrows the pen's colour here and is
  // restored after the loop.
  Brush = {Pen.Color, bsSolid};
  for (int I = 0; I < W && I * 2 < std::min(R.Width(), R.Height()); ++I)
    FrameRect(R.Inflated(-I, -I));
  Brush = {Saved, SavedStyle};
}

void TCanvas::MoveTo(int X, int Y) { FPenPos = {X, Y}; }

// Fills the line as a rectangle that includes the start and leaves out the end in either
// direction. From X 10 to 5 it covers 6 up to 11 exclusive, which is pixels 10 down to 6. A width
// of 3 reaches one pixel to each side of the line, and a width of 2 adds its extra pixel above or
// to the left.
void TCanvas::AxisLine(int X0, int Y0, int X1, int Y1) {
  const int W = std::max(1, Pen.Width);
  const int Before = W / 2;
  if (Y0 == Y1) {
    const int From = X0 < X1 ? X0 : X1 + 1;
    const int To = X0 < X1 ? X1 : X0 + 1;
    if (Pen.Style == psDot) {
      // Dots are counted from the lower coordinate, so 0 to 5 paints 0, 2 and 4, while 5 to 0
      // paints 1, 3 and 5.
      for (int X = From; X < To; X += 2)
        FillPixels({X, Y0 - Before, X + 1, Y0 - Before + W}, Pen.Color);
    } else {
      FillPixels({From, Y0 - Before, To, Y0 - Before + W}, Pen.Color);
    }
    return;
  }
  const int From = Y0 < Y1 ? Y0 : Y1 + 1;
  const int To = Y0 < Y1 ? Y1 : Y0 + 1;
  if (Pen.Style == psDot) {
    for (int Y = From; Y < To; Y += 2)
      FillPixels({X0 - Before, Y, X0 - Before + W, Y + 1}, Pen.Color);
  } else {
    FillPixels({X0 - Before, From, X0 - Before + W, To}, Pen.Color);
  }
}

void TCanvas::LineTo(int X, int Y) {
  const TPoint From = FPenPos;
  // The pen position moves before the early return, so a clear pen or a missing painter still
  // leaves it where the next LineTo expects it.
  FPenPos = {X, Y};
  if (!FPainter || Pen.Style == psClear || From == FPenPos)
    return;
  if (From.X == X || From.Y == Y) {
    AxisLine(From.X, From.Y, X, Y);
    return;
  }
  QPen P(ColorToQColor(Pen.Color), std::max(1, Pen.Width), Pen.Style == psDot ? Qt::DotLine : Qt::SolidLine,
         Qt::FlatCap);
  FPainter->setPen(P);
  FPainter->drawLine(From.X, From.Y, X, Y);
}

void TCanvas::Polyline(const std::vector<TPoint> &Points) {
  if (Points.empty())
    return;
  MoveTo(Points.front().X, Points.front().Y);
  for (size_t I = 1; I < Points.size(); ++I)
    LineTo(Points[I].X, Points[I].Y);
}

void TCanvas::Frame3D(const TRect &R, TColor TopLeft, TColor BottomRight) {
  if (R.IsEmpty())
    return;
  // The light strips stop one pixel short, which gives the top right and bottom left corners to
  // the BottomRight colour.
  FillPixels({R.Left, R.Top, R.Right - 1, R.Top + 1}, TopLeft);
  FillPixels({R.Left, R.Top, R.Left + 1, R.Bottom - 1}, TopLeft);
  FillPixels({R.Left, R.Bottom - 1, R.Right, R.Bottom}, BottomRight);
  FillPixels({R.Right - 1, R.Top, R.Right, R.Bottom}, BottomRight);
}

void TCanvas::DrawEdge(const TRect &R, TEdge Edge) {
  switch (Edge) {
  case TEdge::RaisedInner:
    Frame3D(R, clBtnHighlight, clBtnShadow);
    break;
  case TEdge::SunkenInner:
    Frame3D(R, clBtnShadow, clBtnHighlight);
    break;
  case TEdge::RaisedOuter:
    Frame3D(R, cl3DLight, cl3DDkShadow);
    break;
  case TEdge::SunkenOuter:
    Frame3D(R, cl3DDkShadow, cl3DLight);
    break;
  }
}

void TCanvas::DrawFocusRect(const TRect &R) {
  if (!FPainter || R.IsEmpty())
    return;
  const QPainter::CompositionMode Saved = FPainter->compositionMode();
  // XOR with white inverts a pixel, so drawing the same rectangle a second time removes it. Each
  // pixel must therefore be touched once: the side loops skip the corner rows, and the extra tests
  // keep a rectangle one pixel high or wide from drawing its only line twice.
  FPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  const QColor White(Qt::white);
  auto Dot = [&](int X, int Y) { FPainter->fillRect(X, Y, 1, 1, White); };
  // Dots on an even sum of coordinates, so the pattern runs on around the corners.
  for (int X = R.Left; X < R.Right; ++X) {
    if ((X + R.Top) % 2 == 0)
      Dot(X, R.Top);
    if (R.Bottom - 1 > R.Top && (X + R.Bottom - 1) % 2 == 0)
      Dot(X, R.Bottom - 1);
  }
  for (int Y = R.Top + 1; Y < R.Bottom - 1; ++Y) {
    if ((R.Left + Y) % 2 == 0)
      Dot(R.Left, Y);
    if (R.Right - 1 > R.Left && (R.Right - 1 + Y) % 2 == 0)
      Dot(R.Right - 1, Y);
  }
  FPainter->setCompositionMode(Saved);
}

void TCanvas::ApplyFont() {
  if (FAppliedFont != FFont.Generation()) {
    FPainter->setFont(FFont.Handle());
    FAppliedFont = FFont.Generation();
  }
  // Set on every call, even when the font is unchanged, because LineTo may have left its own pen
  // on the painter.
  FPainter->setPen(ColorToQColor(FFont.Color()));
}

void TCanvas::DrawTextAt(int X, int Y, const QString &Text) {
  ApplyFont();
  constexpr int Flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
  if (FTextScaleX == 1) {
    FPainter->drawText(QRect(X, Y, 0, 0), Flags, Text);
    return;
  }
  FPainter->save();
  // Moving the origin before scaling keeps X itself unscaled, so only the glyphs and their
  // advances change width.
  FPainter->translate(X, Y);
  FPainter->scale(FTextScaleX, 1);
  FPainter->drawText(QRect(0, 0, 0, 0), Flags, Text);
  FPainter->restore();
}

void TCanvas::TextOut(int X, int Y, const QString &Text) {
  if (!FPainter)
    return;
  if (Brush.Style == bsSolid)
    FillPixels({X, Y, X + TextWidth(Text), Y + TextHeight(Text)}, Brush.Color);
  DrawTextAt(X, Y, Text);
}

void TCanvas::TextRect(const TRect &R, int X, int Y, const QString &Text) {
  if (!FPainter)
    return;
  TCanvasClip Clip(*this, R);
  FillRect(R);
  DrawTextAt(X, Y, Text);
}

int TCanvas::TextWidth(const QString &Text) const {
  const int W = TextMeasurer().TextWidth(FFont, Text);
  // Rounded to the nearest pixel: a width of 101 at a scale of 0.5 measures 51.
  return FTextScaleX == 1 ? W : int(std::lround(W * FTextScaleX));
}

int TCanvas::TextHeight(const QString &) const { return TextMeasurer().TextHeight(FFont); }

void TCanvas::Draw(int X, int Y, const QPixmap &Image) {
  if (FPainter)
    FPainter->drawPixmap(X, Y, Image);
}

void TCanvas::Draw(int X, int Y, const TImageList &Images, int Index) {
  if (FPainter)
    Images.Draw(*FPainter, X, Y, Index);
}

TRect TCanvas::ClipRect() const {
  if (!FPainter)
    return {};
  // Fractional clip bounds are widened to whole pixels, so a partly covered pixel still counts as
  // visible.
  if (FPainter->hasClipping())
    return TRect::FromQRect(FPainter->clipBoundingRect().toAlignedRect());
  const QPaintDevice *Device = FPainter->device();
  return Device ? TRect{0, 0, Device->width(), Device->height()} : TRect{};
}

bool TCanvas::RectVisible(const TRect &R) const { return !ClipRect().Intersected(R).IsEmpty(); }

// Clips must be released in the reverse order of their creation, and the canvas must keep the same
// painter meanwhile, because the destructor restores the region on whatever painter the canvas
// then has.
TCanvasClip::TCanvasClip(TCanvas &Canvas, const TRect &R) : FCanvas(Canvas), FHadClip(false) {
  QPainter *P = Canvas.FPainter;
  if (!P)
    return;
  FHadClip = P->hasClipping();
  if (FHadClip)
    FPrevious = P->clipRegion();
  P->setClipRect(R.ToQRect(), FHadClip ? Qt::IntersectClip : Qt::ReplaceClip);
}

TCanvasClip::~TCanvasClip() {
  QPainter *P = FCanvas.FPainter;
  if (!P)
    return;
  if (FHadClip)
    P->setClipRegion(FPrevious);
  else
    P->setClipping(false);
}

namespace {

QString ExpandTabs(const QString &Line) {
  QString R;
  for (QChar C : Line) {
    if (C == u'\t')
      R += QString(8 - R.size() % 8, u' ');
    else
      R += C;
  }
  return R;
}

// The longest start of Line that fits Width with "..." after it (Line itself when it fits).
QString EndEllipsis(const QString &Line, int Width, const std::function<int(const QString &)> &Measure) {
  if (Measure(Line) <= Width)
    return Line;
  const QString Dots = QStringLiteral("...");
  // Binary search for the number of characters to keep. Mid is rounded up so that setting Lo to
  // Mid makes progress; rounded down, Lo 3 and Hi 4 would loop forever. If not even the dots fit,
  // Lo stays 0 and the dots are returned alone.
  qsizetype Lo = 0, Hi = Line.size();
  while (Lo < Hi) {
    const qsizetype Mid = (Lo + Hi + 1) / 2;
    if (Measure(Line.left(Mid) + Dots) <= Width)
      Lo = Mid;
    else
      Hi = Mid - 1;
  }
  return Line.left(Lo) + Dots;
}

// Breaks Line between words so that each piece fits Width where it can.
QStringList WrapWords(const QString &Line, int Width, const std::function<int(const QString &)> &Measure) {
  QStringList Pieces;
  QString Current;
  qsizetype I = 0;
  while (I < Line.size()) {
    // The next word with the blanks before it.
    qsizetype J = I;
    while (J < Line.size() && Line[J] == u' ')
      ++J;
    while (J < Line.size() && Line[J] != u' ')
      ++J;
    const QString Word = Line.mid(I, J - I);
    // The blanks before a word count towards the width and are dropped when the word starts a new
    // piece. An empty Current takes any word, so one that is too long is kept whole.
    if (!Current.isEmpty() && Measure(Current + Word) > Width) {
      Pieces << Current;
      Current = Word.trimmed();
    } else
      Current += Word;
    I = J;
  }
  // Added even when empty, so a blank line yields one piece and keeps its height.
  Pieces << Current;
  return Pieces;
}

} // namespace

int TCanvas::DrawText(TRect &R, const QString &Text, TDrawTextFlags Flags) {
  QStringList Lines;
  if (Flags & dtSingleLine)
    Lines << Text;
  else {
    QString T = Text;
    // CR LF is replaced first; otherwise it would count as two line breaks.
    T.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    Lines = T.split(u'\n');
  }
  const auto Measure = [this](const QString &S) { return TextWidth(S); };
  QStringList Shown;
  for (QString Line : Lines) {
    if (Flags & dtExpandTabs)
      Line = ExpandTabs(Line);
    // Wrapping and the ellipsis below both read R's width, so R must have its width set
    // beforehand, even with dtCalcRect.
    if (Flags & dtWordBreak)
      Shown << WrapWords(Line, R.Width(), Measure);
    else
      Shown << Line;
  }
  if (Flags & dtEndEllipsis)
    for (QString &Line : Shown)
      Line = EndEllipsis(Line, R.Width(), Measure);
  const int LineHeight = TextHeight(QString());
  const int Height = LineHeight * int(Shown.size());
  if (Flags & dtCalcRect) {
    // With wrapping the right edge stays put, as it is the limit the lines were broken at.
    if (!(Flags & dtWordBreak)) {
      int Widest = 0;
      for (const QString &Line : Shown)
        Widest = std::max(Widest, Measure(Line));
      R.Right = R.Left + Widest;
    }
    R.Bottom = R.Top + Height;
    return Height;
  }
  if (!FPainter)
    return Height;
  TCanvasClip Clip(*this, R);
  ApplyFont();
  int Y = R.Top;
  for (const QString &Line : Shown) {
    int X = R.Left;
    if (Flags & dtRight)
      X = R.Right - Measure(Line);
    else if (Flags & dtCenter)
      X = R.Left + (R.Width() - Measure(Line)) / 2;
    FPainter->drawText(QRect(X, Y, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, Line);
    Y += LineHeight;
  }
  return Height;
}
