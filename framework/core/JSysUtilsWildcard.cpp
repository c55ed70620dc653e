// Wildcard matching with result codes (see WildcardMatchCode).
#include "framework/core/JSysUtils.h"

#include "platform/rtl/AnsiCodePage.h"

namespace {

enum : int { mcValid = 1, mcPatternEnd = 2, mcTextEnd = 3, mcSet = 4, mcLiteral = 5, mcMalformed = 6 };

// Ranges compare code-page byte values, as the sets do.
int ByteOf(QChar C) {
  const QByteArray B = WideToAnsi(QString(C));
  return B.isEmpty() ? C.unicode() : uchar(B[0]);
}

bool OnlyStars(QStringView Pattern) {
  for (QChar C : Pattern)
    if (C != QLatin1Char('*'))
      return false;
  return true;
}

int MatchFrom(QStringView P, QStringView T);

// P starts with "*". Consumes the leading "*" and "?" (each "?" one text
// character), then tries every text position where the rest can start; a
// failed attempt does not end the search.
int MatchAfterStar(QStringView P, QStringView T) {
  if (P.isEmpty() || T.isEmpty())
    return mcTextEnd;
  qsizetype I = 0, J = 0;
  while (I < P.size() && (P[I] == QLatin1Char('*') || P[I] == QLatin1Char('?'))) {
    if (P[I] == QLatin1Char('?')) {
      if (J >= T.size())
        return mcTextEnd;
      ++J;
    }
    ++I;
  }
  if (I >= P.size())
    return mcValid;
  const QChar Next = P[I];
  for (; J < T.size(); ++J)
    if (T[J] == Next || Next == QLatin1Char('['))
      if (MatchFrom(P.mid(I), T.mid(J)) == mcValid)
        return mcValid;
  return mcTextEnd;
}

// One bracket expression at P[I] == '[' against the character C. Advances I
// to the closing bracket. 0 when C matches.
int MatchSet(QStringView P, qsizetype &I, QChar C) {
  ++I; // past "["
  bool Invert = false;
  if (I < P.size() && (P[I] == QLatin1Char('!') || P[I] == QLatin1Char('^'))) {
    Invert = true;
    ++I;
  }
  if (I >= P.size() || P[I] == QLatin1Char(']'))
    return mcMalformed;
  const int Code = ByteOf(C);
  bool Found = false;
  while (I < P.size() && P[I] != QLatin1Char(']')) {
    const int Low = ByteOf(P[I]);
    int High = Low;
    if (I + 1 < P.size() && P[I + 1] == QLatin1Char('-')) {
      if (I + 2 >= P.size() || P[I + 2] == QLatin1Char(']'))
        return mcMalformed;
      High = ByteOf(P[I + 2]);
      I += 2;
    }
    ++I;
    if (Code >= Low && Code <= High) {
      Found = true;
      break;
    }
  }
  if (!Found && I >= P.size())
    return mcMalformed;
  if (Found == Invert)
    return mcSet;
  while (I < P.size() && P[I] != QLatin1Char(']'))
    ++I;
  return I < P.size() ? 0 : mcMalformed;
}

int MatchFrom(QStringView P, QStringView T) {
  qsizetype I = 0, J = 0;
  while (I < P.size()) {
    if (J >= T.size())
      // Any number of trailing "*" match the empty rest.
      return OnlyStars(P.mid(I)) ? mcValid : mcTextEnd;
    const QChar C = P[I];
    if (C == QLatin1Char('*'))
      return MatchAfterStar(P.mid(I), T.mid(J));
    if (C == QLatin1Char('[')) {
      if (const int Code = MatchSet(P, I, T[J]); Code != 0)
        return Code;
    } else if (C != QLatin1Char('?') && C != T[J]) {
      return mcLiteral;
    }
    ++I;
    ++J;
  }
  return J < T.size() ? mcPatternEnd : mcValid;
}

} // namespace

int WildcardMatchCode(const QString &Pattern, const QString &Text) { return MatchFrom(Pattern, Text); }

bool MatchesWildcard(const QString &Pattern, const QString &Text) {
  return WildcardMatchCode(Pattern.toLower(), Text.toLower()) == mcValid;
}
