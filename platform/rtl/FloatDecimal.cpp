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

// Keeps Keep significant digits (none when Keep <= 0), rounding half away from zero.
void RoundAt(TFloatDecimal &D, int Keep) {
  if (Keep < 0 || D.Count == 0) {
    D.Count = 0;
    return;
  }
  if (Keep >= D.Count)
    return;
  const bool Up = D.Digits[Keep] >= '5';
  D.Count = Keep;
  if (!Up)
    return;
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
  // First the digits the user sees (FloatToStr's 15), then the caller's limit, so
  // that 1.005 (shown as 1,005) rounds to 1,01 at two decimals.
  RoundAt(D, std::max(Precision, FloatDisplayPrecision));
  // The decimals' limit as a 64-bit sum so a huge Decimals cannot overflow.
  RoundAt(D, int(std::clamp<int64_t>(int64_t(D.Exponent) + Decimals, -1, Precision)));
  while (D.Count > 0 && D.Digits[D.Count - 1] == '0')
    --D.Count;
  D.Digits[D.Count] = 0;
  if (D.Count == 0) {
    D.Exponent = 0;
    D.Negative = false;
  }
  return D;
}
