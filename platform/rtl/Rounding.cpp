/*
 * Rounds doubles by plain arithmetic, range-checks them before the cast to int64, and scales
 * 32-bit integers by a fraction in 64-bit arithmetic.
 */
#include "platform/rtl/Rounding.h"

#include <cmath>

namespace {

[[noreturn]] void RaiseInvalidOp() { throw EInvalidOp(QStringLiteral("Invalid floating point operation")); }

// The int64 range as doubles: [-2^63, 2^63).
constexpr double Int64Low = -9223372036854775808.0;
constexpr double Int64High = 9223372036854775808.0;

int64_t ToInt64(double Whole) {
  // The negated test also catches NaN, which fails every comparison. The upper bound is exclusive:
  // 2^63 is a double but no int64.
  if (!(Whole >= Int64Low && Whole < Int64High))
    RaiseInvalidOp();
  return int64_t(Whole);
}

} // namespace

double RoundHalfEven(double Value) {
  const double T = std::trunc(Value);
  const double Frac = std::fabs(Value - T); // exact for every double
  // 2.5 has T = 2, even, and stays 2; -3.5 has T = -3, fmod gives -1, so it moves on to -4.
  if (Frac > 0.5 || (Frac == 0.5 && std::fmod(T, 2.0) != 0))
    return T + (Value < 0 ? -1.0 : 1.0);
  return T;
}

double RoundHalfAway(double Value) {
  const double T = std::trunc(Value);
  if (std::fabs(Value - T) >= 0.5)
    return T + (Value < 0 ? -1.0 : 1.0);
  return T;
}

int64_t Round(double Value) { return ToInt64(RoundHalfEven(Value)); }

int64_t Trunc(double Value) { return ToInt64(std::trunc(Value)); }

int MulDiv(int Value, int Numerator, int Denominator) {
  if (Denominator == 0)
    return -1;
  const int64_t Product = int64_t(Value) * Numerator;
  const int64_t Divisor = Denominator < 0 ? -int64_t(Denominator) : int64_t(Denominator);
  const int64_t Dividend = Denominator < 0 ? -Product : Product;
  // Adding half a divisor rounds the magnitude: for 3/2, (3 * 2 + 2) / 4 = 2.
  const int64_t Magnitude = ((Dividend < 0 ? -Dividend : Dividend) * 2 + Divisor) / (2 * Divisor);
  const int64_t Result = Dividend < 0 ? -Magnitude : Magnitude;
  if (Result > INT32_MAX || Result < INT32_MIN)
    return -1;
  return int(Result);
}
