#include "platform/rtl/FloatDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// The shortest text that reads back as the same double, so rounding at
// FloatDisplayPrecision works on the digits the user typed (2.675 ends in 5,
// not in the 4999... of its binary value).
void ShortestDigits(double Abs, TFloatDecimal &D) {
  char Buf[40];
  auto [End, Ec] = std::to_chars(Buf, Buf + sizeof Buf, Abs, std::chars_format::scientific);
  (void)Ec;
  *End = 0;
  int N = 0;
  const char *P = Buf;
  for (; *P && *P != 'e'; ++P)
    if (*P >= '0' && *P <= '9')
      D.Digits[N++] = *P;
  D.Exponent = (*P == 'e' ? std::atoi(P + 1) : 0) + 1;
  D.Count = N;
}

} // namespace

TFloatDecimal FloatToDecimal(double Value, int Precision, int Decimals) {
  TFloatDecimal D;
  if (std::isnan(Value)) {
    D.Kind = TFloatDecimal::TKind::NaN;
    return D;
  }
  D.Negative = std::signbit(Value);
  if (std::isinf(Value)) {
    D.Kind = D.Negative ? TFloatDecimal::TKind::NegInf : TFloatDecimal::TKind::PosInf;
    return D;
  }
  if (Value == 0) {
    D.Negative = false;
    return D;
  }
  ShortestDigits(std::fabs(Value), D);
  Precision = std::clamp(Precision, 1, 17);
  // Digits to keep: limited by the precision and by the decimals (the latter as a
  // 64-bit sum so a huge Decimals cannot overflow).
  const int64_t ByDecimals = int64_t(D.Exponent) + Decimals;
  const int Keep = int(std::min<int64_t>(Precision, ByDecimals));
  if (Keep < 0) {
    D.Count = 0;
  } else if (Keep < D.Count) {
    const bool Up = D.Digits[Keep] >= '5';
    D.Count = Keep;
    if (Up) {
      int I = Keep - 1;
      while (I >= 0 && D.Digits[I] == '9')
        --I;
      if (I < 0) {
        // 999.5 -> 1000, and 0.5 kept to no digits -> 1
        D.Digits[0] = '1';
        D.Count = 1;
        ++D.Exponent;
      } else {
        ++D.Digits[I];
        D.Count = I + 1;
      }
    }
  }
  while (D.Count > 0 && D.Digits[D.Count - 1] == '0')
    --D.Count;
  D.Digits[D.Count] = 0;
  if (D.Count == 0) {
    D.Exponent = 0;
    D.Negative = false;
  }
  return D;
}
