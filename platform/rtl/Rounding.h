#pragma once
// Rounding to whole numbers with an explicit rule. None of these reads or changes
// the processor's rounding mode, so they give the same result wherever they run.

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// A float that has no integer value: NaN, infinity or out of the 64-bit range.
KELMO_EXCEPTION(EInvalidOp, Exception)

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Raises EInvalidOp "Invalid floating point operation" when out of the int64 range.
int64_t Round(double Value);
// Integer part, toward zero; EInvalidOp as Round.
int64_t Trunc(double Value);

// Whole-number doubles for any magnitude (NaN and infinities pass through).
double RoundHalfEven(double Value);
double RoundHalfAway(double Value); // 2.5 -> 3, -2.5 -> -3

// Value * Numerator / Denominator computed in 64 bits and rounded half away from zero
// (MulDiv(1, 3, 2) is 2, MulDiv(-1, 3, 2) is -2). -1 when Denominator is 0 or the result
// does not fit 32 bits, as the platform's routine answers.
int MulDiv(int Value, int Numerator, int Denominator);

// V limited to the range of int (screen coordinates computed in 64 bits).
inline int ClampToInt(int64_t V) {
  return int(std::clamp<int64_t>(V, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
