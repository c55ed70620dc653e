#include "platform/rtl/Rounding.h"

#include <cmath>

namespace {

[[noreturn]] void RaiseInvalidOp() { throw EInvalidOp(QStringLiteral("Invalid floating point operation")); }

// The int64 range as doubles: [-2^63, 2^63).
constexpr double Int64Low = -9223372036854775808.0;
constexpr double Int64High = 9223372036854775808.0;

int64_t ToInt64(double Whole) {
  if (!(Whole >= Int64Low && Whole < Int64High))
    RaiseInvalidOp();
  return int64_t(Whole);
}

} // namespace

double RoundHalfEven(double Value) {
  const double T = std::trunc(Value);
  const double Frac = std::fabs(Value - T); // exact for every double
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
