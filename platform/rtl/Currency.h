#pragma once
// The fixed-point money value of the runtime: a 64-bit integer counting
// ten-thousandths, so sums of amounts with up to four decimals stay exact.

#include "platform/rtl/FormatSettings.h"

#include <QString>
#include <compare>
#include <cstdint>

struct Currency {
  static constexpr int64_t Scale = 10000;

  int64_t Scaled = 0; // the value times 10000

  static constexpr Currency FromScaled(int64_t Scaled) { return Currency{Scaled}; }
  // Rounds to four decimals (halves to even); false for NaN and values beyond
  // the range (about ±9.2e14).
  static bool TryFromDouble(double Value, Currency &Result);
  // False when Value * 10000 does not fit.
  static bool TryFromInt64(int64_t Value, Currency &Result);

  double ToDouble() const { return double(Scaled) / Scale; }
  // Rounded to a whole number, halves to even.
  int64_t Round() const;

  friend constexpr auto operator<=>(const Currency &, const Currency &) = default;
};

// The shortest exact decimal text: "12,5", "-0,0001", "3" (settings' decimal separator).
QString CurrToStr(Currency Value, const TFormatSettings &Settings = FormatSettings());
// Reads a number as StrToFloat does and rounds it to four decimals.
bool TryStrToCurr(const QString &Text, Currency &Value, const TFormatSettings &Settings = FormatSettings());
