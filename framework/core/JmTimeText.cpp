/*
 * Turns durations into text and back under the control of one format text, whose tags are looked
 * up again on each call. A duration is an integer in ten-thousandths of an hour or a minute, so
 * 25000 stands for 2.5. The formatter splits it into hours and minutes, builds days and weeks out
 * of the hours, and writes the parts from the largest down. The parser looks for unit letters with
 * a number before them and falls back to reading the text as one bare number.
 */
#include "framework/core/JmTimeText.h"

#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Rounding.h"

#include <cmath>

namespace {

// The index counts from zero, so 2 is the third character, and a missing tag (-1) fails the same
// test. Only the first occurrence is looked at.
bool TagAt3(const QString &Format, const char *Tag) { return Format.indexOf(QLatin1String(Tag)) >= 2; }

// Words by style: week (1), weeks, day (1), days, hour, minute.
struct TStyleWords {
  const char16_t *Week1, *Weeks, *Day1, *Days, *Hour, *Minute;
};
// Indexed by the style number. The week words of style 2 are not reached, because weeks are
// switched off for that style.
const TStyleWords StyleWords[3] = {
    {u" tydz.", u" tyg.", u" dzie\u0144 ", u" dni ", u" godz.", u" min."},
    {u"t", u"t", u"d", u"d", u" h ", u" m "},
    {u"t", u"t", u".", u".", u"", u""},
};

} // namespace

QString FormatDurationByFormat(const QString &Format, bool NoValueTag, bool NoIntervals, TDurationValue Value) {
  QString ZeroText;
  if (const qsizetype Open = Format.indexOf(QLatin1Char('"')); Open >= 0) {
    const qsizetype Close = Format.indexOf(QLatin1Char('"'), Open + 1);
    if (Close > Open)
      ZeroText = Format.mid(Open + 1, Close - Open - 1);
  }
  const bool Minutes = Format.startsWith(QLatin1String("TM"));
  const int Style = Format.contains(QLatin1String("#Fmt1")) ? 1 : Format.contains(QLatin1String("#Fmt2")) ? 2 : 0;
  const bool Days = !NoIntervals && TagAt3(Format, "#d");
  const bool Weeks = !NoIntervals && TagAt3(Format, "#w") && Style != 2;
  const int64_t HoursPerDay = !NoIntervals && TagAt3(Format, "#pd") ? 8 : 24;
  const int64_t DaysPerWeek = !NoIntervals && TagAt3(Format, "#pw") ? 5 : 7;
  // Tested before the zero check, so with "#v" a zero comes out as a plain number and not as the
  // zero text.
  if (!NoValueTag && TagAt3(Format, "#v"))
    return FloatToStr(double(Value) / 10000);
  if (Value == 0)
    return ZeroText.isEmpty() ? QStringLiteral("0") : ZeroText;

  const double X = double(Value) / 10000;
  int64_t H, M;
  if (Minutes) {
    const int64_t N = Round(X);
    M = N % 60;
    H = N / 60;
  } else {
    H = int64_t(std::trunc(X));
    M = Round((X - double(H)) * 60);
  }
  // A fraction that rounds to 60 minutes is a whole hour more.
  if (M == 60 || M == -60) {
    // 1.9999 hours gives H = 1 and M = Round(59.994) = 60, which becomes 2 hours and 0 minutes.
    // For a negative value M / 60 is -1.
    H += M / 60;
    M = 0;
  }
  // Weeks are made from days, so "#w" has an effect only together with "#d". 28 hours give 1 day
  // and 4 hours, or with "#pd" 3 days and 4 hours.
  int64_t D = 0, W = 0;
  if (Days) {
    D = H / HoursPerDay;
    H %= HoursPerDay;
  }
  const TStyleWords &Words = StyleWords[Style];
  auto Word = [](const char16_t *W) { return QString::fromUtf16(W); };
  QString Text;
  if (Weeks && D > 0) {
    W = D / DaysPerWeek;
    D %= DaysPerWeek;
    if (W > 0)
      Text += QString::number(W) + Word(W == 1 ? Words.Week1 : Words.Weeks);
  }
  if (D > 0)
    Text += QString::number(D) + Word(D == 1 ? Words.Day1 : Words.Days);
  else if (Style == 2)
    Text += QStringLiteral("0") + Word(Words.Days);
  // Two hours and 30 minutes are written as "2,5 " and the hour word, with a fixed comma. Half an
  // hour alone stays in minutes.
  if (M == 30 && H >= 1) {
    Text += QString::number(H) + QStringLiteral(",5 ") + Word(Words.Hour);
  } else {
    if (H > 0)
      Text += QString::number(H) + Word(Words.Hour);
    else if (Style == 2)
      Text += QStringLiteral("0") + Word(Words.Hour);
    if (M > 0)
      Text += QString::number(M) + Word(Words.Minute);
  }
  return Text;
}

TDurationValue ParseDurationByFormat(const QString &Text, const QString &Format) {
  const bool Hours = Format.startsWith(QLatin1String("TH"));
  const double HoursPerDay = TagAt3(Format, "#pd") ? 8 : 24;
  QString S = Text.toUpper();
  // "2,30" becomes "2H30": 2 hours and a trailing 30, together 150 minutes.
  if (!Hours)
    S.replace(QLatin1Char(','), QLatin1Char('H'));
  // Blanks, digits and a decimal point ("." or ",") make a number.
  auto Valid = [](QChar C) {
    return C == QLatin1Char(' ') || C.isDigit() || C == QLatin1Char('.') || C == QLatin1Char(',') ||
           C == FormatSettings().DecimalSeparator;
  };
  auto NumberBefore = [&](qsizetype Pos) {
    qsizetype I = Pos;
    while (I > 0 && Valid(S[I - 1]))
      --I;
    QString N = S.mid(I, Pos - I);
    return N.remove(QLatin1Char(' '));
  };
  // Text that does not read as a number counts as 1. Callers sort out the empty text first.
  auto Amount = [](const QString &N) {
    double X;
    return TryTextToFloat(N, X) ? X : 1;
  };
  double D = 0, H = 0, M = 0;
  bool HaveUnits = false;
  // Takes the first occurrence of L, and only if a digit or blank stands right before it.
  // Otherwise Target keeps its 0.
  auto Letter = [&](QChar L, double &Target) {
    const qsizetype P = S.indexOf(L);
    if (P <= 0 || !(S[P - 1] == QLatin1Char(' ') || S[P - 1].isDigit()))
      return;
    const QString N = NumberBefore(P);
    if (N.isEmpty())
      return;
    Target = Amount(N);
    HaveUnits = true;
  };
  Letter(QLatin1Char('D'), D);
  Letter(S.contains(QLatin1Char('H')) ? QLatin1Char('H') : QLatin1Char('G'), H);
  Letter(QLatin1Char('M'), M);
  double Result;
  if (HaveUnits) {
    // A number after the last letter has no unit of its own. In hours mode "2h30" makes it
    // minutes, while "1d4" makes it hours.
    const QString N = NumberBefore(S.size());
    const double Trailing = N.isEmpty() ? 0 : Amount(N);
    if (Trailing != 0) {
      if (M != 0 || H != 0 || !Hours)
        M = Trailing;
      else
        H = Trailing;
    }
    Result = Hours ? HoursPerDay * D + H + M / 60 : H * 60 + D * 60 * HoursPerDay + M;
  } else {
    double X;
    Result = TryTextToFloat(S.trimmed(), X) ? X : 0;
  }
  return Round(Result * 10000);
}

QString ReplaceSuffixText(const QString &Text, const QString &Remove, const QString &Suffix) {
  // Removal comes first, so a Suffix lost along with Remove is appended again.
  QString Result = ReplaceAllText(Text, Remove, QString());
  if (!Result.contains(Suffix))
    Result += Suffix;
  return Result;
}
