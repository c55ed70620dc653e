/*
 * Checks the rounding of doubles to whole numbers and the multiply-then-divide of ints where the
 * rules part: exact halves, the doubles beside a half, the ends of the 64-bit range and results
 * that do not fit. Tables pair inputs with expected results and a trace names the failing row. One
 * test changes the process-wide rounding mode and has to put it back.
 */
#include "platform/rtl/Rounding.h"

#include <cfenv>
#include <cmath>
#include <limits>

TEST(Rounding, HalvesByRule) {
  struct {
    double Value;
    double Even;
    double Away;
    int64_t Trunc;
  } const Cases[] = {
      {0.5, 0, 1, 0},        {1.5, 2, 2, 1},        {2.5, 2, 3, 2},          {-0.5, 0, -1, 0},
      {-1.5, -2, -2, -1},    {-2.5, -2, -3, -2},    {2.4999999999999996, 2, 2, 2},
      {2.5000000000000004, 3, 3, 2},                {-7.7, -8, -8, -7},      {0, 0, 0, 0},
      {4503599627370497.0, 4503599627370497.0, 4503599627370497.0, 4503599627370497}, // beyond 2^52: no fraction
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Value);
    EXPECT_EQ(RoundHalfEven(C.Value), C.Even);
    EXPECT_EQ(RoundHalfAway(C.Value), C.Away);
    // Round shares the Even column: -2.5 gives -2 here, while RoundHalfAway gives -3.
    EXPECT_EQ(Round(C.Value), int64_t(C.Even));
    EXPECT_EQ(Trunc(C.Value), C.Trunc);
  }
}

TEST(Rounding, IgnoresTheProcessRoundingMode) {
  // The mode is restored before the expectations run. Rounding upward would turn 2.5 into 3 and
  // -2.5 into -2, so the expected 2 and -3 both show that the mode was ignored.
  const int Saved = std::fegetround();
  std::fesetround(FE_UPWARD);
  const int64_t R = Round(2.5);
  const double A = RoundHalfAway(-2.5);
  std::fesetround(Saved);
  EXPECT_EQ(R, 2);
  EXPECT_EQ(A, -3);
}

TEST(Rounding, OutOfRangeRaisesInvalidOp) {
  for (double V : {1e19, -1e19, 9223372036854775808.0, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(V);
    EXPECT_THROW(Round(V), EInvalidOp);
    EXPECT_THROW(Trunc(V), EInvalidOp);
  }
  // -2^63 is exactly the smallest int64_t and fits, while +2^63 in the list above is one past the
  // largest.
  EXPECT_EQ(Round(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(RoundHalfAway(1e300), 1e300);
  try {
    Round(1e300);
  } catch (const EInvalidOp &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Invalid floating point operation"));
  }
}

TEST(Rounding, MulDivRoundsHalvesAwayFromZero) {
  struct {
    int Value, Numerator, Denominator, Expected;
  } const Cases[] = {
      {1, 3, 2, 2},    {-1, 3, 2, -2},  {1, -3, 2, -2},  {1, 3, -2, -2},  {-1, -3, -2, -2}, {5, 127, 10, 64},
      {3, 127, 10, 38}, {0, 127, 0, -1}, {7, 1, 0, -1},   {65536, 65536, 1, -1},             // 2^32: does not fit
      {2147483647, 2147483647, 2147483647, 2147483647}, // the 64-bit product survives
      {-2147483647 - 1, 1, 1, -2147483647 - 1},
  };
  // 5 * 127 / 10 is 63.5 and gives 64; 3 * 127 / 10 is 38.1 and gives 38. A zero denominator and a
  // quotient too large for int both give -1.
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Value << " * " << C.Numerator << " / " << C.Denominator);
    EXPECT_EQ(MulDiv(C.Value, C.Numerator, C.Denominator), C.Expected);
  }
}
