/*
 * Raises the database error and converts decimal values between text, packed digits and double.
 * Text is the common form: TryStrToBcd packs it, BcdToChars writes it out again, and the
 * conversion to double, the comparison and DoubleToBcd go through these two instead of doing
 * arithmetic on the nibbles. The digits stand in Fraction from the first one on, and the low bits
 * of SignScale say how many of them follow the point.
 */
#include "platform/data/DB.h"

#include "platform/classes/Component.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>

void DatabaseError(const QString &Message, const TComponent *Component) {
  if (Component && !Component->Name().isEmpty())
    throw EDatabaseError(Component->Name() + QStringLiteral(": ") + Message);
  throw EDatabaseError(Message);
}

// ---------------------------------------------------------------------------
// TBcd

namespace {

int BcdDigit(const TBcd &V, int I) {
  const uint8_t B = V.Fraction[I / 2];
  return (I % 2 == 0) ? (B >> 4) : (B & 0x0F);
}

void SetBcdDigit(TBcd &V, int I, int D) {
  uint8_t &B = V.Fraction[I / 2];
  B = (I % 2 == 0) ? uint8_t((B & 0x0F) | (D << 4)) : uint8_t((B & 0xF0) | D);
}

} // namespace

bool TryStrToBcd(const char *Text, int Len, TBcd &Value) {
  // Cleared before parsing, so after a false return Value can hold the digits read up to the bad
  // character.
  Value = TBcd();
  int I = 0;
  while (I < Len && Text[I] == ' ')
    ++I;
  while (Len > I && Text[Len - 1] == ' ')
    --Len;
  bool Negative = false;
  if (I < Len && (Text[I] == '-' || Text[I] == '+'))
    Negative = Text[I++] == '-';
  // Leading zeros of the integer part carry no precision.
  while (I + 1 < Len && Text[I] == '0' && Text[I + 1] >= '0' && Text[I + 1] <= '9')
    ++I;
  int Digits = 0, Scale = 0;
  bool Point = false, Any = false;
  for (; I < Len; ++I) {
    const char C = Text[I];
    if (C >= '0' && C <= '9') {
      // A 65th digit is refused, not rounded away: Fraction has room for 64.
      if (Digits == 64)
        return false;
      SetBcdDigit(Value, Digits++, C - '0');
      if (Point)
        ++Scale;
      Any = true;
    } else if ((C == '.' || C == ',') && !Point) {
      Point = true;
    } else {
      return false;
    }
  }
  if (!Any)
    return false;
  Value.Precision = uint8_t(Digits);
  bool Zero = true;
  // The digits decide whether a minus sign is stored: -0.00 becomes a plain zero with Scale 2.
  for (int D = 0; D < Digits && Zero; ++D)
    Zero = BcdDigit(Value, D) == 0;
  // For -12.50 there are 4 digits, 2 of them after the point, so Precision is 4 and SignScale
  // 0x82.
  Value.SignScale = uint8_t((Negative && !Zero ? 0x80 : 0) | Scale);
  return true;
}

bool TryStrToBcd(const QString &Text, TBcd &Value) {
  QByteArray Bytes = Text.toLatin1();
  return TryStrToBcd(Bytes.constData(), int(Bytes.size()), Value);
}

namespace {

// Writes the exact text into Out (at least 68 bytes); returns its length.
int BcdToChars(const TBcd &Value, char *Out) {
  const int Digits = Value.Precision;
  const int Scale = Value.SignScale & 0x3F;
  int N = 0;
  if (Value.SignScale & 0x80)
    Out[N++] = '-';
  // Negative when fewer digits are stored than the scale counts: a single digit 5 with Scale 3
  // gives -2, so two zeros are filled in after the point and the text is 0.005.
  const int IntDigits = Digits - Scale;
  if (IntDigits <= 0)
    Out[N++] = '0';
  for (int I = 0; I < IntDigits; ++I)
    Out[N++] = char('0' + BcdDigit(Value, I));
  if (Scale > 0) {
    Out[N++] = '.';
    for (int I = 0; I < -IntDigits; ++I)
      Out[N++] = '0';
    for (int I = std::max(IntDigits, 0); I < Digits; ++I)
      Out[N++] = char('0' + BcdDigit(Value, I));
  }
  return N;
}

} // namespace

QByteArray BcdToBytes(const TBcd &Value) {
  char Buf[72];
  return QByteArray(Buf, BcdToChars(Value, Buf));
}

QString BcdToStr(const TBcd &Value, QChar DecimalSeparator) {
  QString S = QString::fromLatin1(BcdToBytes(Value));
  if (DecimalSeparator != QLatin1Char('.'))
    S.replace(QLatin1Char('.'), DecimalSeparator);
  return S;
}

double BcdToDouble(const TBcd &Value) {
  // from_chars rounds correctly, which summing digits does not.
  char Buf[72];
  const int N = BcdToChars(Value, Buf);
  double Result = 0;
  std::from_chars(Buf, Buf + N, Result);
  return Result;
}

namespace {

// The magnitude's digits without leading zeros of the integer part and
// trailing zeros of the fraction.
struct TBcdDigits {
  bool Negative = false;
  const char *Int = nullptr;
  int IntLen = 0;
  const char *Frac = nullptr;
  int FracLen = 0;
};

// The result points into T, so T must outlive it. -0.50 gives an empty integer part and the
// fraction 5; -0.00 gives two empty parts and no sign.
TBcdDigits SplitBcdText(const char *T, int L) {
  TBcdDigits D;
  int I = 0;
  const bool Minus = L > 0 && T[0] == '-';
  if (Minus)
    ++I;
  while (I < L && T[I] == '0')
    ++I;
  D.Int = T + I;
  while (I < L && T[I] != '.')
    ++I;
  D.IntLen = int(T + I - D.Int);
  if (I < L)
    ++I;
  D.Frac = T + I;
  D.FracLen = L - I;
  while (D.FracLen > 0 && D.Frac[D.FracLen - 1] == '0')
    --D.FracLen;
  D.Negative = Minus && (D.IntLen > 0 || D.FracLen > 0);
  return D;
}

} // namespace

int CompareBcd(const TBcd &A, const TBcd &B) {
  char TA[72], TB[72];
  const TBcdDigits DA = SplitBcdText(TA, BcdToChars(A, TA));
  const TBcdDigits DB = SplitBcdText(TB, BcdToChars(B, TB));
  if (DA.Negative != DB.Negative)
    return DA.Negative ? -1 : 1;
  // Without leading zeros the longer integer part is the larger number, so digits are compared
  // only for equal lengths.
  int R = DA.IntLen - DB.IntLen;
  if (R == 0)
    R = memcmp(DA.Int, DB.Int, size_t(DA.IntLen));
  for (int I = 0; R == 0 && I < std::max(DA.FracLen, DB.FracLen); ++I)
    R = (I < DA.FracLen ? DA.Frac[I] : '0') - (I < DB.FracLen ? DB.Frac[I] : '0');
  R = R < 0 ? -1 : (R > 0 ? 1 : 0);
  return DA.Negative ? -R : R;
}

TBcd DoubleToBcd(double Value) {
  TBcd Result;
  if (!std::isfinite(Value))
    return Result;
  // 15 significant digits, then written out without an exponent.
  char Sci[40];
  // One digit before the point and 14 after it make 15: 0.1 + 0.2 becomes 3.00000000000000e-01
  // and, without its trailing zeros, 0.3.
  std::snprintf(Sci, sizeof Sci, "%.14e", Value);
  const char *P = Sci;
  const bool Negative = *P == '-';
  if (Negative)
    ++P;
  char Digits[16];
  int N = 0;
  for (; *P && *P != 'e'; ++P)
    if (*P >= '0' && *P <= '9')
      Digits[N++] = *P;
  const int Exp = std::atoi(P + 1);
  while (N > 1 && Digits[N - 1] == '0')
    --N;
  char Out[72];
  int L = 0;
  if (Negative)
    Out[L++] = '-';
  if (Exp < 0) {
    // The text written below has -Exp + N digits with the leading 0, and TryStrToBcd takes 64 at
    // most.
    if (-Exp + N > 64)
      return Result; // below the smallest step the value can show: zero
    Out[L++] = '0';
    Out[L++] = '.';
    for (int I = 1; I < -Exp; ++I)
      Out[L++] = '0';
    for (int I = 0; I < N; ++I)
      Out[L++] = Digits[I];
  } else {
    if (Exp >= 64)
      return Result;
    for (int I = 0; I <= Exp; ++I)
      Out[L++] = I < N ? Digits[I] : '0';
    // 1234.5 has Exp 3 and N 5: four digits go before the point, the fifth after it.
    if (N > Exp + 1) {
      Out[L++] = '.';
      for (int I = Exp + 1; I < N; ++I)
        Out[L++] = Digits[I];
    }
  }
  TryStrToBcd(Out, L, Result);
  return Result;
}
