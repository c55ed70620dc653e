/*
 * Converts the scaled money value from and to doubles, whole numbers and text. Formatting uses
 * integers only, while parsing goes through a double before rounding to ten-thousandths. The Try
 * functions leave their result untouched when they return false.
 */
#include "platform/rtl/Currency.h"

#include "platform/rtl/FloatText.h"

#include <cmath>

bool Currency::TryFromDouble(double Value, Currency &Result) {
  // The range test below is negated so that NaN, which fails both comparisons, is refused too.
  const double S = std::nearbyint(Value * Scale);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!(S > -9223372036854775808.0 && S < 9223372036854775808.0))
    return false;
  Result.Scaled = static_cast<int64_t>(S);
  return true;
}

bool Currency::TryFromInt64(int64_t Value, Currency &Result) {
  // Dividing the limits avoids an overflowing product; the largest Value accepted is
  // 922337203685477.
  if (Value > INT64_MAX / Scale || Value < INT64_MIN / Scale)
    return false;
  Result.Scaled = Value * Scale;
  return true;
}

int64_t Currency::Round() const {
  int64_t Q = Scaled / Scale;
  const int64_t R = Scaled % Scale; // same sign as Scaled
  const int64_t Twice = 2 * (R < 0 ? -R : R);
  // 25000 is a tie on the even 2 and stays 2; 35000 goes from 3 to 4.
  if (Twice > Scale || (Twice == Scale && Q % 2 != 0))
    Q += R < 0 ? -1 : 1;
  return Q;
}

QString CurrToStr(Currency Value, const TFormatSettings &Settings) {
  const bool Negative = Value.Scaled < 0;
  // Work on the magnitude as unsigned so the smallest value has one too.
  const uint64_t Abs = Negative ? uint64_t(0) - uint64_t(Value.Scaled) : uint64_t(Value.Scaled);
  QString R = Negative ? QStringLiteral("-") : QString();
  R += QString::number(Abs / Currency::Scale);
  uint64_t Frac = Abs % Currency::Scale;
  if (Frac != 0) {
    int Digits = 4;
    // Frac 5000 shrinks to 5 with Digits 1, giving ",5"; Frac 10 shrinks to 1 with Digits 3,
    // giving ",001".
    while (Frac % 10 == 0) {
      Frac /= 10;
      --Digits;
    }
    R += Settings.DecimalSeparator;
    R += QStringLiteral("%1").arg(Frac, Digits, 10, QLatin1Char('0'));
  }
  return R;
}

bool TryStrToCurr(const QString &Text, Currency &Value, const TFormatSettings &Settings) {
  double D;
  return TryStrToFloat(Text, D, Settings) && Currency::TryFromDouble(D, Value);
}
