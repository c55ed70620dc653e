/*
 * Converts doubles and integers to text and back. On the way out, FloatToStrGeneral takes rounded
 * decimal digits from FloatToDecimal and only decides where zeros, separator and exponent go. On
 * the way in, TryStrToFloat and TryStrToInt64 do the parsing, while the raising and defaulting
 * forms are thin wrappers that turn a false result into EConvertError or the default. The parsers
 * write their output argument only on success. Overloads without a settings argument pass
 * FormatSettings().
 */
#include "platform/rtl/FloatText.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsBlank(QChar C) { return C == QLatin1Char(' ') || C == QLatin1Char('\t'); }


// Rough decimal magnitude of a checked number text ("123.4e5" -> 8, "0.001" -> -2):
// tells an overflow from an underflow when the conversion is out of range.
int64_t TextMagnitude(const char *Buf, int N) {
  // Counts as if the number were 0.D1D2... times ten to the result: an integer digit from the
  // first nonzero one on adds one, a zero between the point and the first nonzero digit subtracts
  // one.
  int64_t Mag = 0;
  int I = 0;
  if (Buf[I] == '-')
    ++I;
  bool Nonzero = false, Point = false;
  for (; I < N && Buf[I] != 'e'; ++I) {
    if (Buf[I] == '.') {
      Point = true;
    } else if (!Nonzero && Buf[I] == '0') {
      if (Point)
        --Mag;
    } else {
      Nonzero = true;
      if (!Point)
        ++Mag;
    }
  }
  if (I < N) {
    const char *P = Buf + I + 1;
    // std::from_chars rejects a leading plus, so it is stepped over; a minus is left for it to
    // read.
    if (*P == '+')
      ++P;
    int64_t Exp = 0;
    if (std::from_chars(P, Buf + N, Exp).ec != std::errc())
      Exp = *P == '-' ? -1000000 : 1000000; // more exponent digits than fit: far beyond either limit
    Mag += Exp;
  }
  return Mag;
}

} // namespace

QString FloatToStr(double Value) { return FloatToStr(Value, FormatSettings()); }

QString FloatToStr(double Value, const TFormatSettings &Settings) {
  return FloatToStrGeneral(Value, FloatDisplayPrecision, Settings);
}

QString FloatToStrGeneral(double Value, int Precision, const TFormatSettings &Settings) {
  const TFloatDecimal D = FloatToDecimal(Value, Precision);
  switch (D.Kind) {
  case TFloatDecimal::TKind::NaN:
    return QStringLiteral("NAN");
  case TFloatDecimal::TKind::PosInf:
    return QStringLiteral("INF");
  case TFloatDecimal::TKind::NegInf:
    return QStringLiteral("-INF");
  case TFloatDecimal::TKind::Finite:
    break;
  }
  if (D.IsZero())
    return QStringLiteral("0");
  QString R;
  R.reserve(D.Count + 8);
  if (D.Negative)
    R += QLatin1Char('-');
  // D.Exponent is the number of integer digits, so 1e15 has 16 and becomes "1E15" at precision 15.
  // On the small side 0.00012 has exponent -3 and stays positional, while 0.000012 has -4 and
  // turns scientific.
  if (D.Exponent > std::max(Precision, 1) || D.Exponent < -3) {
    R += QLatin1Char(D.Digits[0]);
    if (D.Count > 1) {
      R += Settings.DecimalSeparator;
      R += QLatin1String(D.Digits + 1, D.Count - 1);
    }
    R += QLatin1Char('E');
    // The digits are scaled as 0.D1D2..., but this text puts one digit before the separator, hence
    // the exponent less one.
    R += QString::number(D.Exponent - 1);
    return R;
  }
  // 0.05 arrives as digit 5 with exponent -1, so one zero goes between the separator and the
  // digits.
  if (D.Exponent <= 0) {
    R += QLatin1Char('0');
    R += Settings.DecimalSeparator;
    R += QString(-D.Exponent, QLatin1Char('0'));
    R += QLatin1String(D.Digits, D.Count);
    return R;
  }
  // DigitAt gives '0' past the stored digits, which restores trimmed zeros: 1200 is held as "12"
  // with exponent 4.
  for (int I = 0; I < D.Exponent; ++I)
    R += QLatin1Char(D.DigitAt(I));
  if (D.Count > D.Exponent) {
    R += Settings.DecimalSeparator;
    R += QLatin1String(D.Digits + D.Exponent, D.Count - D.Exponent);
  }
  return R;
}

bool TryStrToFloat(const QString &S, double &Value) { return TryStrToFloat(S, Value, FormatSettings()); }

bool TryStrToFloat(const QString &S, double &Value, const TFormatSettings &Settings) {
  qsizetype B = 0, E = S.size();
  while (B < E && IsBlank(S[B]))
    ++B;
  while (E > B && IsBlank(S[E - 1]))
    --E;
  if (B == E)
    return false;
  // Copy into ASCII with "." as the separator, checking the grammar on the way:
  // [sign] digits [sep digits] [(E|e) [sign] digits], at least one mantissa digit.
  char Buf[512];
  // Each input character yields at most one byte in Buf, so this single check bounds all the
  // writes below.
  if (E - B >= qsizetype(sizeof Buf))
    return false;
  int N = 0;
  qsizetype I = B;
  bool Negative = false;
  if (S[I] == QLatin1Char('+') || S[I] == QLatin1Char('-')) {
    Negative = S[I] == QLatin1Char('-');
    ++I;
  }
  const QStringView Rest = QStringView(S).mid(I, E - I);
  // Tested after the sign is consumed, so "+INF" and "-inf" are read too; a sign before NAN has no
  // effect.
  if (Rest.compare(QLatin1String("INF"), Qt::CaseInsensitive) == 0) {
    Value = Negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (Rest.compare(QLatin1String("NAN"), Qt::CaseInsensitive) == 0) {
    Value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // Only a minus is copied, because std::from_chars takes no leading plus.
  if (Negative)
    Buf[N++] = '-';
  int MantissaDigits = 0;
  bool SeenSeparator = false;
  for (; I < E; ++I) {
    const QChar C = S[I];
    if (C >= QLatin1Char('0') && C <= QLatin1Char('9')) {
      Buf[N++] = char(C.unicode());
      ++MantissaDigits;
    } else if (C == Settings.DecimalSeparator && !SeenSeparator) {
      Buf[N++] = '.';
      SeenSeparator = true;
    } else {
      break;
    }
  }
  // Digits on one side of the separator are enough: "5," and ",5" pass, a lone separator does not.
  if (MantissaDigits == 0)
    return false;
  if (I < E && (S[I] == QLatin1Char('E') || S[I] == QLatin1Char('e'))) {
    Buf[N++] = 'e';
    ++I;
    if (I < E && (S[I] == QLatin1Char('+') || S[I] == QLatin1Char('-')))
      Buf[N++] = char(S[I++].unicode());
    int ExpDigits = 0;
    for (; I < E && S[I] >= QLatin1Char('0') && S[I] <= QLatin1Char('9'); ++I, ++ExpDigits)
      Buf[N++] = char(S[I].unicode());
    if (ExpDigits == 0)
      return false;
  }
  if (I != E)
    return false;
  double R = 0;
  const auto [Ptr, Ec] = std::from_chars(Buf, Buf + N, R);
  // An out-of-range number still consumes its whole text, so it passes this check and is sorted
  // out by Ec below.
  if (Ptr != Buf + N)
    return false;
  if (Ec == std::errc::result_out_of_range) {
    // Too large is an error; too small reads as zero.
    if (TextMagnitude(Buf, N) > 0)
      return false;
    // The sign survives underflow: "-1e-400" has magnitude -399 and gives -0.0.
    R = Negative ? -0.0 : 0.0;
  } else if (Ec != std::errc()) {
    return false;
  }
  Value = R;
  return true;
}

double StrToFloat(const QString &S) { return StrToFloat(S, FormatSettings()); }

double StrToFloat(const QString &S, const TFormatSettings &Settings) {
  double V = 0;
  if (!TryStrToFloat(S, V, Settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(S));
  return V;
}

double StrToFloatDef(const QString &S, double Default) { return StrToFloatDef(S, Default, FormatSettings()); }

double StrToFloatDef(const QString &S, double Default, const TFormatSettings &Settings) {
  double V = 0;
  return TryStrToFloat(S, V, Settings) ? V : Default;
}

QString IntToHex(uint64_t Bits, int Digits) {
  QString R = QString::number(quint64(Bits), 16).toUpper();
  // Digits is a minimum: 255 with 4 gives "00FF", and longer values are never cut.
  if (R.size() < Digits)
    R.prepend(QString(Digits - R.size(), QLatin1Char('0')));
  return R;
}

bool TryStrToInt64(const QString &S, int64_t &Value) {
  qsizetype I = 0;
  const qsizetype E = S.size();
  while (I < E && IsBlank(S[I]))
    ++I;
  bool Negative = false;
  if (I < E && (S[I] == QLatin1Char('+') || S[I] == QLatin1Char('-'))) {
    Negative = S[I] == QLatin1Char('-');
    ++I;
  }
  int Base = 10;
  // The prefix comes after the sign, so "-$10" is -16.
  if (I < E && S[I] == QLatin1Char('$')) {
    Base = 16;
    ++I;
  } else if (I + 1 < E && S[I] == QLatin1Char('0') && (S[I + 1] == QLatin1Char('x') || S[I + 1] == QLatin1Char('X'))) {
    Base = 16;
    I += 2;
  }
  // Blank text, a bare sign and a prefix without digits all end here.
  if (I == E)
    return false;
  // Accumulate the magnitude unsigned; the limit is one larger for negative numbers.
  const uint64_t Limit = Base == 16 ? std::numeric_limits<uint64_t>::max()
                         : Negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
  uint64_t M = 0;
  // A character that is no digit of the base fails the whole text, trailing blanks included,
  // unlike in TryStrToFloat.
  for (; I < E; ++I) {
    const char16_t C = S[I].unicode();
    int Digit;
    if (C >= u'0' && C <= u'9')
      Digit = C - u'0';
    else if (Base == 16 && C >= u'a' && C <= u'f')
      Digit = C - u'a' + 10;
    else if (Base == 16 && C >= u'A' && C <= u'F')
      Digit = C - u'A' + 10;
    else
      return false;
    // Rearranged from M * Base + Digit > Limit so that the test itself cannot overflow. For
    // 9223372036854775808, M is 922337203685477580 before the last digit: the positive limit
    // allows 922337203685477579 and fails, the negative one allows exactly M.
    if (M > (Limit - uint64_t(Digit)) / uint64_t(Base))
      return false;
    M = M * uint64_t(Base) + uint64_t(Digit);
  }
  // Hexadecimal texts carry the bit pattern ("$FFFFFFFFFFFFFFFF" is -1).
  Value = Negative ? int64_t(0 - M) : int64_t(M);
  return true;
}

bool TryStrToInt(const QString &S, int &Value) {
  int64_t V = 0;
  if (!TryStrToInt64(S, V))
    return false;
  // The text has already parsed, so these characters can only belong to the base prefix.
  const bool Hex = S.contains(QLatin1Char('$')) || S.contains(QLatin1Char('x')) || S.contains(QLatin1Char('X'));
  if (Hex && V >= 0 && V <= int64_t(std::numeric_limits<uint32_t>::max())) {
    // "$FFFFFFFF" is the 32-bit pattern of -1.
    Value = int(uint32_t(V));
    return true;
  }
  // Hexadecimal texts outside the 32-bit pattern range come here too: "$100000000" fails, "-$1"
  // gives -1. Decimal 4294967295 fails, though "$FFFFFFFF" was accepted above.
  if (V < std::numeric_limits<int>::min() || V > std::numeric_limits<int>::max())
    return false;
  Value = int(V);
  return true;
}

namespace {
[[noreturn]] void RaiseInvalidInteger(const QString &S) {
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(S));
}
} // namespace

int StrToInt(const QString &S) {
  int V = 0;
  if (!TryStrToInt(S, V))
    RaiseInvalidInteger(S);
  return V;
}

int64_t StrToInt64(const QString &S) {
  int64_t V = 0;
  if (!TryStrToInt64(S, V))
    RaiseInvalidInteger(S);
  return V;
}

int StrToIntDef(const QString &S, int Default) {
  int V = 0;
  // Out-of-range text gives Default as well, not the nearest int.
  return TryStrToInt(S, V) ? V : Default;
}

int64_t StrToInt64Def(const QString &S, int64_t Default) {
  int64_t V = 0;
  return TryStrToInt64(S, V) ? V : Default;
}
