/*
 * Places, wraps and draws text inside rectangles, with every width coming from a measuring
 * callback or the canvas. The canvas form of WrapText only supplies such a callback to the general
 * form, which asks FittingStart how much of each word fits and builds the lines from the answers.
 * DrawTextLines expects lines that are already wrapped: it gets one band per line from
 * TextLineBands and passes each band to DrawAlignedText, so vertical placement works within a
 * band, not over the whole block.
 */
#include "cube/grid/xhInternalGridText.h"

#include "platform/rtl/WideText.h"

#include <algorithm>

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

namespace {

// The longest start of Word narrower than Width (widths grow with the length), found by
// doubling and then halving the length: a few measurements of about the line's length
// each, whatever the length of the word. Whole: the whole word fits.
qsizetype FittingStart(const std::function<int(const QString &)> &Measure, QStringView Word, int Width, bool &Whole) {
  const auto Fits = [&](qsizetype Length) { return Measure(Word.left(Length).toString()) < Width; };
  Whole = false;
  qsizetype Good = 0, Bad = 0;
  // With ten characters of which seven fit, lengths 1, 2 and 4 pass and 8 fails; the halving then
  // tries 6 and 7 and returns 7. An empty word is tried at length 0 and counts as whole when its
  // measure is below Width.
  for (qsizetype Length = 1;; Length *= 2) {
    const qsizetype Tried = std::min(Length, Word.size());
    if (!Fits(Tried)) {
      Bad = Tried;
      break;
    }
    Good = Tried;
    if (Tried == Word.size()) {
      Whole = true;
      return Good;
    }
  }
  while (Bad - Good > 1) {
    const qsizetype Middle = Good + (Bad - Good) / 2;
    (Fits(Middle) ? Good : Bad) = Middle;
  }
  return Good;
}

} // namespace

void WrapText(const std::function<int(const QString &)> &Measure, const QString &Text, int Width, QStringList &Lines) {
  // Words go onto the line while it stays narrower than Width; a word wider than a line
  // is cut where it stops fitting. Each character is measured a bounded number of times.
  Lines.clear();
  QString Current;
  const qsizetype Length = Text.size();
  qsizetype Pos = 0;
  while (Pos < Length) {
    qsizetype End = Text.indexOf(QLatin1Char(' '), Pos);
    if (End < 0)
      End = Length;
    const QStringView Word = QStringView(Text).mid(Pos, End - Pos);
    bool Whole = false;
    const qsizetype Fits = FittingStart(Measure, Word, Width, Whole);
    // A leading space yields an empty word, which lands here, leaves Current empty and lets the
    // loop below step over the spaces.
    if (Whole) {
      QString Joined = Current;
      Joined += QLatin1Char(' ');
      Joined += Word;
      const QString Candidate = WideTrim(Joined);
      if (Current.isEmpty() || Measure(Candidate) < Width) {
        Current = Candidate;
        Pos = End;
        while (Pos < Length && Text[Pos] == QLatin1Char(' '))
          ++Pos;
      } else {
        // Pos stays put, so the same word is taken again with Current empty and is then accepted
        // without a second measurement of the line.
        Lines << Current;
        Current.clear();
      }
      continue;
    }
    if (!Current.isEmpty()) {
      Lines << Current;
      Current.clear();
    }
    // Without this exit Pos would never advance; the rest of the text is dropped and the lines
    // found so far remain.
    if (Fits == 0)
      break;
    Lines << Word.left(Fits).toString();
    // The rest of the word is handled as a new word, so later words can join it. At 10 units a
    // character and Width 50, "ab cdefgh" gives "ab", "cdef" and "gh".
    Pos += Fits;
  }
  if (!Current.isEmpty())
    Lines << Current;
}

std::vector<TRect> TextLineBands(const TRect &Rect, int LineHeight, int Spacing, int Count) {
  std::vector<TRect> Bands;
  int Top = Rect.Top;
  for (int I = 0; I < Count; ++I) {
    const TRect Band{Rect.Left, Top, Rect.Right, Top + LineHeight};
    // A band ending exactly on Rect.Bottom is kept. Height 50 with lines of 16 and spacing 2 gives
    // 0-16 and 18-34; the third would end at 52.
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
