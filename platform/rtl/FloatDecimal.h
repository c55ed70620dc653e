#pragma once
// Decimal digits of a double, rounded half away from zero the way the number
// is shown to the user. Every number-to-text routine (FloatToStr, Format,
// FormatFloat) starts from this one conversion so that they agree digit for digit.

#include <cstdint>

struct TFloatDecimal {
  enum class TKind : uint8_t { Finite, NaN, PosInf, NegInf };
  TKind Kind = TKind::Finite;
  bool Negative = false;
  int Exponent = 0;    // value = 0.D1 D2 D3 ... * 10^Exponent
  int Count = 0;       // significant digits in Digits, trailing zeros removed; 0 = the value is zero
  char Digits[24] = {}; // ASCII '0'..'9', NUL-terminated

  bool IsZero() const { return Kind == TKind::Finite && Count == 0; }
  // The digit at a position counted from the first significant one ('0' past the end).
  char DigitAt(int Index) const { return Index >= 0 && Index < Count ? Digits[Index] : '0'; }
};

// Significant digits every text conversion keeps: the double's digits as the user sees them.
inline constexpr int FloatDisplayPrecision = 15;

// Converts Value keeping at most Precision significant digits (1..17) and at
// most Decimals digits after the decimal point; the dropped part is rounded half
// away from zero. Decimals may be negative (rounding to tens, hundreds, ...).
TFloatDecimal FloatToDecimal(double Value, int Precision, int Decimals = 9999);
