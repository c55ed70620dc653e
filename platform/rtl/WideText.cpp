/*
 * Stateless helpers: the trims return a copy cut by code unit, and the surrogate search reports an
 * index.
 */
#include "platform/rtl/WideText.h"

QString WideUpperCase(const QString &S) { return S.toUpper(); }

QString WideLowerCase(const QString &S) { return S.toLower(); }

QString WideTrim(const QString &S) {
  qsizetype B = 0, E = S.size();
  while (B < E && S[B].unicode() <= 0x20)
    ++B;
  // Stops at B, so a text of blanks alone gives length 0.
  while (E > B && S[E - 1].unicode() <= 0x20)
    --E;
  return S.mid(B, E - B);
}

QString WideTrimLeft(const QString &S) {
  qsizetype B = 0;
  while (B < S.size() && S[B].unicode() <= 0x20)
    ++B;
  return S.mid(B);
}

QString WideTrimRight(const QString &S) {
  qsizetype E = S.size();
  while (E > 0 && S[E - 1].unicode() <= 0x20)
    --E;
  return S.left(E);
}

qsizetype LoneSurrogateAt(QStringView Text) {
  for (qsizetype I = 0; I < Text.size(); ++I) {
    if (!Text[I].isSurrogate())
      continue;
    // A whole pair is stepped over: D83D DE00 0041 DC00 gives 3, the unpaired low half.
    if (Text[I].isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate())
      ++I;
    else
      return I;
  }
  return -1;
}
