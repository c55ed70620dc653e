#include "cube/grid/xhInternalGridText.h"

#include "platform/rtl/WideText.h"

TPoint AlignedTextOrigin(const TCanvas &Canvas, const QString &Text, const TRect &Rect, TAlignment Horizontal,
                         TVerticalPlacement Vertical) {
  TPoint P{Rect.Left, Rect.Top};
  if (Vertical == vpBottom)
    P.Y = Rect.Bottom - Canvas.TextHeight(Text);
  else if (Vertical == vpCenter)
    P.Y = (Rect.Top + Rect.Bottom - Canvas.TextHeight(Text)) / 2;
  if (Horizontal == taRightJustify)
    P.X = Rect.Right - Canvas.TextWidth(Text);
  else if (Horizontal == taCenter)
    P.X = (Rect.Left + Rect.Right - Canvas.TextWidth(Text)) / 2;
  return P;
}

void DrawAlignedText(TCanvas &Canvas, const QString &Text, const TRect &Rect, TAlignment Horizontal,
                     TVerticalPlacement Vertical) {
  const TPoint P = AlignedTextOrigin(Canvas, Text, Rect, Horizontal, Vertical);
  const TBrush Saved = Canvas.Brush;
  Canvas.Brush.Style = bsClear;
  Canvas.TextRect(Rect, P.X, P.Y, Text);
  Canvas.Brush = Saved;
}

void WrapText(const TCanvas &Canvas, const QString &Text, int Width, QStringList &Lines) {
  WrapText([&](const QString &S) { return Canvas.TextWidth(S); }, Text, Width, Lines);
}

void WrapText(const std::function<int(const QString &)> &Measure, const QString &Text, int Width, QStringList &Lines) {
  Lines.clear();
  QString Current;
  QString Rest = Text;
  while (!Rest.isEmpty()) {
    const qsizetype Blank = Rest.indexOf(QLatin1Char(' '));
    const QString Word = Blank < 0 ? Rest : Rest.left(Blank);
    if (Measure(Word) < Width) {
      const QString Candidate = WideTrim(Current + QLatin1Char(' ') + Word);
      if (Measure(Candidate) < Width || Current.isEmpty()) {
        Current = Candidate;
        qsizetype Next = Word.size();
        while (Next < Rest.size() && Rest[Next] == QLatin1Char(' '))
          ++Next;
        Rest.remove(0, Next);
      } else {
        Lines << Current;
        Current.clear();
      }
      continue;
    }
    if (!Current.isEmpty()) {
      Lines << Current;
      Current.clear();
    }
    qsizetype Fits = 0;
    while (Fits < Word.size() && Measure(Word.left(Fits + 1)) < Width)
      ++Fits;
    if (Fits == 0)
      break;
    Lines << Word.left(Fits);
    Rest.remove(0, Fits);
  }
  if (!Current.isEmpty())
    Lines << Current;
}

std::vector<TRect> TextLineBands(const TRect &Rect, int LineHeight, int Spacing, int Count) {
  std::vector<TRect> Bands;
  int Top = Rect.Top;
  for (int I = 0; I < Count; ++I) {
    const TRect Band{Rect.Left, Top, Rect.Right, Top + LineHeight};
    if (Band.Bottom > Rect.Bottom)
      break;
    Bands.push_back(Band);
    Top = Band.Bottom + Spacing;
  }
  return Bands;
}

void DrawTextLines(TCanvas &Canvas, const QStringList &Lines, const TRect &Rect, int LineHeight, int Spacing,
                   TAlignment Horizontal, TVerticalPlacement Vertical) {
  const std::vector<TRect> Bands = TextLineBands(Rect, LineHeight, Spacing, int(Lines.size()));
  for (size_t I = 0; I < Bands.size(); ++I)
    DrawAlignedText(Canvas, Lines[qsizetype(I)], Bands[I], Horizontal, Vertical);
}
