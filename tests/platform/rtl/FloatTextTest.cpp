/*
 * Checks the conversions between numbers and their text, first for doubles in both directions and
 * then for integers in decimal and hexadecimal. The float tests install a TFormatSettingsScope,
 * because calls without explicit settings take their decimal sign from the current ones. Parsing
 * comes in three forms that must agree on what is valid: one returns a bool and fills a reference,
 * one returns a fallback, and one throws EConvertError with a fixed message. Most checks walk a
 * table or list, with SCOPED_TRACE naming the entry that failed.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatText.h"

#include <cmath>
#include <limits>

namespace {

// One value with its expected general-format text in both locales. The two texts differ only in
// the decimal sign, since general format does not group thousands.
struct TFloatCase {
  double Value;
  const char16_t *Polish;
  const char16_t *English;
};

const TFloatCase FloatCases[] = {
    {0, u"0", u"0"},
    {-0.0, u"0", u"0"},
    {1, u"1", u"1"},
    {-2.5, u"-2,5", u"-2.5"},
    {0.1 + 0.2, u"0,3", u"0.3"},                       // 15 digits hide the binary noise
    {1.0 / 3, u"0,333333333333333", u"0.333333333333333"},
    {2.0 / 3, u"0,666666666666667", u"0.666666666666667"},
    {1234567.089, u"1234567,089", u"1234567.089"},
    {123456789012345, u"123456789012345", u"123456789012345"},
    {999999999999999.4, u"999999999999999", u"999999999999999"},
    {999999999999999.5, u"1E15", u"1E15"},             // rounds up into the next decade
    {1e15, u"1E15", u"1E15"},
    {1.5e20, u"1,5E20", u"1.5E20"},
    {-1.25e300, u"-1,25E300", u"-1.25E300"},
    {0.0001, u"0,0001", u"0.0001"},
    {0.00012345, u"0,00012345", u"0.00012345"},
    {0.00001, u"1E-5", u"1E-5"},
    {1.5e-7, u"1,5E-7", u"1.5E-7"},
    {5e-324, u"5E-324", u"5E-324"},                  // shortest digits that read back
    {std::numeric_limits<double>::quiet_NaN(), u"NAN", u"NAN"},
    {std::numeric_limits<double>::infinity(), u"INF", u"INF"},
    {-std::numeric_limits<double>::infinity(), u"-INF", u"-INF"},
};

} // namespace

TEST(FloatToStr, GeneralFormatUnderBothLocales) {
  for (const TFloatCase &C : FloatCases) {
    SCOPED_TRACE(QString::fromUtf16(C.English).toStdString());
    {
      // The inner block ends this scope before the English one starts, so the two settings are
      // never nested.
      TFormatSettingsScope Scope(TFormatSettings::Polish());
      EXPECT_EQ(FloatToStr(C.Value), QString::fromUtf16(C.Polish));
    }
    {
      TFormatSettingsScope Scope(TFormatSettings::English());
      EXPECT_EQ(FloatToStr(C.Value), QString::fromUtf16(C.English));
    }
    // The explicit settings win over the current ones.
    EXPECT_EQ(FloatToStr(C.Value, TFormatSettings::English()), QString::fromUtf16(C.English));
  }
}

TEST(FloatToStr, ReadsBackThroughStrToFloat) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  for (double V : {1.0 / 3, -1234.5678, 1e-200, 6.02214076e23, 0.1}) {
    SCOPED_TRACE(V);
    const double Back = StrToFloat(FloatToStr(V));
    // The tolerance is relative because the text holds only 15 digits: 1/3 is written as
    // 0,333333333333333, which is off by about 1e-15 of its value.
    EXPECT_NEAR(Back, V, std::fabs(V) * 1e-14);
    // A second trip must not drift: a 15-digit decimal in the normal range survives being stored
    // in a double, so the same text comes out again.
    EXPECT_EQ(FloatToStr(Back), FloatToStr(V));
  }
}

TEST(StrToFloat, AcceptsThePlatformGrammar) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  // Blanks and tabs around the number, a plus sign, leading zeros and a missing digit group on one
  // side of the decimal sign are all accepted. An exponent too small for a double, as in 1e-400,
  // gives 0 and is not an error.
  struct {
    const char16_t *Text;
    double Value;
  } const Cases[] = {
      {u"12", 12},       {u"  -12,5 ", -12.5}, {u"+0,25", 0.25},   {u",5", 0.5},     {u"5,", 5},
      {u"1E3", 1000},    {u"1,5e-3", 0.0015},  {u"2E+2", 200},     {u"\t7", 7},      {u"1e-400", 0},
      {u"-0", -0.0},     {u"007", 7},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Text).toStdString());
    // No case expects -1, so a call that returned true without storing a result would be noticed.
    double V = -1;
    ASSERT_TRUE(TryStrToFloat(QString::fromUtf16(C.Text), V));
    EXPECT_DOUBLE_EQ(V, C.Value);
  }
  double V = 0;
  ASSERT_TRUE(TryStrToFloat(QStringLiteral("-inf"), V));
  EXPECT_TRUE(std::isinf(V) && V < 0);
  ASSERT_TRUE(TryStrToFloat(QStringLiteral("NAN"), V));
  // NaN compares unequal even to itself, so it needs isnan rather than an equality check.
  EXPECT_TRUE(std::isnan(V));
  EXPECT_EQ(StrToFloat(QStringLiteral("1.5"), TFormatSettings::English()), 1.5);
}

TEST(StrToFloat, RejectsMalformedTextWithThePlatformMessage) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  // Under Polish settings "1.5" has the wrong decimal sign, and thousands separators are refused
  // whether plain or no-break spaces. Overflow (1e999) is an error although underflow is not, and
  // a digit outside ASCII (U+0661) does not count as a digit.
  for (const char16_t *Text : {u"", u"   ", u"abc", u"1.5", u"1,5,", u"1 000", u"1\u00a0000", u"1e", u"1e+",
                               u"E5", u"-", u",", u"12abc", u"1e999", u"--1", u"\u0661"}) {
    const QString S = QString::fromUtf16(Text);
    SCOPED_TRACE(S.toStdString());
    double V = 42;
    EXPECT_FALSE(TryStrToFloat(S, V));
    EXPECT_EQ(V, 42) << "failed conversion must not touch the result";
    EXPECT_EQ(StrToFloatDef(S, -7), -7);
  }
  try {
    StrToFloat(QStringLiteral("abc"));
    FAIL() << "no exception";
  } catch (const EConvertError &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("'abc' is not a valid floating point value"));
  }
  // The fallback is 0, so 2.5 can only come from the text itself.
  EXPECT_EQ(StrToFloatDef(QStringLiteral("2,5"), 0), 2.5);
}

TEST(IntText, IntToStrAndIntToHex) {
  EXPECT_EQ(IntToStr(0), QStringLiteral("0"));
  // Written as a subtraction because 2147483648 does not fit in an int; negating that literal
  // would pass a wider type and pick another overload.
  EXPECT_EQ(IntToStr(-2147483647 - 1), QStringLiteral("-2147483648"));
  // This is 2^53 + 1, which a double cannot hold, so a detour through floating point would change
  // the last digit.
  EXPECT_EQ(IntToStr(int64_t(9007199254740993)), QStringLiteral("9007199254740993"));
  EXPECT_EQ(IntToHex(255, 4), QStringLiteral("00FF"));
  // The second argument is a minimum: five digits stay whole at width 2. For negative numbers the
  // argument's type sets the length, 8 digits for int and 16 for 64 bits.
  EXPECT_EQ(IntToHex(0x1ABCD, 2), QStringLiteral("1ABCD"));
  EXPECT_EQ(IntToHex(-1, 2), QStringLiteral("FFFFFFFF"));
  EXPECT_EQ(IntToHex(int64_t(-1), 2), QStringLiteral("FFFFFFFFFFFFFFFF"));
  // Where int64_t is long, long long is a separate type, so this call checks that it also resolves
  // to a 64-bit conversion.
  EXPECT_EQ(IntToHex(-1LL, 2), QStringLiteral("FFFFFFFFFFFFFFFF"));
  EXPECT_EQ(IntToStr(-5LL), QStringLiteral("-5"));
  EXPECT_EQ(IntToStr(std::numeric_limits<uint64_t>::max()), QStringLiteral("18446744073709551615"));
}

TEST(IntText, StrToIntFamily) {
  // Each text is tried at both widths, and a value counts only when its Ok flag is true. $FFFFFFFF
  // fills all 32 bits and so reads as -1 in an int, but as 4294967295 in 64 bits. Leading blanks
  // are accepted and trailing ones are not, unlike in the float parser.
  struct {
    const char16_t *Text;
    bool Ok32;
    int V32;
    bool Ok64;
    int64_t V64;
  } const Cases[] = {
      {u"42", true, 42, true, 42},
      {u"  -42", true, -42, true, -42},
      {u"+7", true, 7, true, 7},
      {u"$1F", true, 31, true, 31},
      {u"0x1f", true, 31, true, 31},
      {u"-$10", true, -16, true, -16},
      {u"$FFFFFFFF", true, -1, true, 4294967295},
      {u"2147483647", true, 2147483647, true, 2147483647},
      {u"-2147483648", true, -2147483647 - 1, true, -2147483648LL},
      {u"2147483648", false, 0, true, 2147483648LL},
      {u"9223372036854775807", false, 0, true, 9223372036854775807LL},
      {u"-9223372036854775808", false, 0, true, -9223372036854775807LL - 1},
      {u"9223372036854775808", false, 0, false, 0},
      {u"99999999999999999999999", false, 0, false, 0},
      {u"", false, 0, false, 0},
      {u"abc", false, 0, false, 0},
      {u"12 ", false, 0, false, 0},
      {u"1.0", false, 0, false, 0},
      {u"$", false, 0, false, 0},
      {u"-", false, 0, false, 0},
      {u"$G", false, 0, false, 0},
  };
  for (const auto &C : Cases) {
    const QString S = QString::fromUtf16(C.Text);
    SCOPED_TRACE(S.toStdString());
    int V32 = 5;
    EXPECT_EQ(TryStrToInt(S, V32), C.Ok32);
    // No case has the value 5, so getting 5 back proves that the fallback was used.
    EXPECT_EQ(StrToIntDef(S, 5), C.Ok32 ? C.V32 : 5);
    int64_t V64 = 5;
    EXPECT_EQ(TryStrToInt64(S, V64), C.Ok64);
    EXPECT_EQ(StrToInt64Def(S, 5), C.Ok64 ? C.V64 : 5);
    if (C.Ok32)
      EXPECT_EQ(StrToInt(S), C.V32);
    else
      EXPECT_THROW(StrToInt(S), EConvertError);
  }
  try {
    StrToInt64(QStringLiteral("abc"));
    FAIL() << "no exception";
  } catch (const EConvertError &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("'abc' is not a valid integer value"));
  }
}
