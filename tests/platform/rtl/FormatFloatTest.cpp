/*
 * Checks how numbers are laid out by a display mask, where the mask fixes digits, grouping,
 * literal text, sign sections and exponent form. A table drives FormatFloat through three routes
 * that must agree with it: the current Polish settings, the current English settings, and English
 * passed explicitly while neither scope is active. The currency functions follow, with the extra
 * rule that a value is rounded to four decimals before the mask sees it.
 */
#include "platform/rtl/FormatFloat.h"

#include <limits>

namespace {

// A mask always uses "," for grouping and "." for the decimal point; only the output follows the
// locale, which is why one mask serves both expected texts.
struct TMaskCase {
  const char16_t *Mask;
  double Value;
  const char16_t *Polish; // "," decimal, no-break space thousands
  const char16_t *English;
};

const TMaskCase MaskCases[] = {
    // the display masks the program offers
    {u"#,##0.00", 1234567.089, u"1\u00a0234\u00a0567,09", u"1,234,567.09"},
    {u"#,##0", 1234567.089, u"1\u00a0234\u00a0567", u"1,234,567"},
    {u"#,##0.00", 0, u"0,00", u"0.00"},
    {u"#,##0.00", 12, u"12,00", u"12.00"},
    {u"0.00", 0, u"0,00", u"0.00"},
    {u"0", 123456, u"123456", u"123456"},
    {u"#,#", 123456, u"123\u00a0456", u"123,456"},
    {u"###########0.00", -7.5, u"-7,50", u"-7.50"},
    {u"#0.###", 1.5, u"1,5", u"1.5"},
    {u"#0.###", 2, u"2", u"2"},
    {u"#0.###", 0.0005, u"0,001", u"0.001"},
    {u"#0.###", 0.0004, u"0", u"0"},
    {u"#.##", 0, u"", u""},
    {u"0.#", -0.04, u"0", u"0"},
    {u".00", 0.5, u",50", u".50"},
    {u"0.0\"%\"", 12.34, u"12,3%", u"12.3%"},
    {u"0%", 45.6, u"46%", u"46%"}, // '%' is text: no scaling
    // rounding half away from zero on the digits as shown
    {u"0.00", 1.005, u"1,01", u"1.01"},
    {u"0.00", 2.675, u"2,68", u"2.68"},
    {u"0", 2.5, u"3", u"3"},
    {u"0", -2.5, u"-3", u"-3"},
    {u"0", 0.5, u"1", u"1"},
    {u"#,##0", 999.5, u"1\u00a0000", u"1,000"},
    {u"0.0", 0.05, u"0,1", u"0.1"},
    {u"0.00", -0.001, u"0,00", u"0.00"}, // no "-0,00"
    {u"0.00", 1e-20, u"0,00", u"0.00"},
    // sections
    {u"#,##0.00;(#,##0.00)", -1234.5, u"(1\u00a0234,50)", u"(1,234.50)"},
    {u"#,##0.00;(#,##0.00)", 1234.5, u"1\u00a0234,50", u"1,234.50"},
    {u"#,##0.00;(#,##0.00);\"zero\"", 0, u"zero", u"zero"},
    {u"0;-0;zero", 0, u"zero", u"zero"},
    {u"###,##0.00;-###,##0.00;\"\"", 0, u"", u""},
    {u"###,##0.00;-###,##0.00;\"\"", -3, u"-3,00", u"-3.00"},
    {u"0.00;", -5, u"-5,00", u"-5.00"},
    {u"0.00;;", 0, u"0,00", u"0.00"},
    {u"#,##0.####\"km\";-#,##0.####\"km\";\"\"", 1234567.891, u"1\u00a0234\u00a0567,891km", u"1,234,567.891km"},
    {u"#,##0.####\"km\";-#,##0.####\"km\";\"\"", -0.25, u"-0,25km", u"-0.25km"},
    {u"\"a;b\"0;(0)", -4, u"(4)", u"(4)"}, // ';' inside quotes does not split
    // literal text
    {u"'Sum: '#,##0.0' PLN'", 1234.5, u"Sum: 1\u00a0234,5 PLN", u"Sum: 1,234.5 PLN"},
    {u"\"$\"0", -5, u"-$5", u"-$5"},
    {u"00-00", 5, u"00-05", u"00-05"},
    {u"00-00", 1234, u"12-34", u"12-34"},
    {u"abc", 5, u"abc", u"abc"},
    // scientific
    {u"0.00E+00", 1234, u"1,23E+03", u"1.23E+03"},
    {u"0.00E+00", 0.000123, u"1,23E-04", u"1.23E-04"},
    {u"0.00E-00", 1234, u"1,23E03", u"1.23E03"},
    {u"0.00E-00", -0.000123, u"-1,23E-04", u"-1.23E-04"},
    {u"00.0e+0", 1234, u"12,3e+2", u"12.3e+2"},
    {u"0.##E+0", 1500, u"1,5E+3", u"1.5E+3"},
    {u"0.00E+00", 0, u"0,00E+00", u"0.00E+00"},
    {u"0.0E+0", 9.96, u"1,0E+1", u"1.0E+1"},
    // general format where a fixed mask cannot hold the number, and without a mask
    {u"#,##0", 1.5e17, u"150\u00a0000\u00a0000\u00a0000\u00a0000\u00a0000", u"150,000,000,000,000,000"},
    {u"0.00", 1e18, u"1E18", u"1E18"},
    {u"#,##0;(#,##0)", -1e20, u"-1E20", u"-1E20"},
    {u"", 7.25, u"7,25", u"7.25"},
    {u"0.00", std::numeric_limits<double>::quiet_NaN(), u"NAN", u"NAN"},
    {u"0.00", -std::numeric_limits<double>::infinity(), u"-INF", u"-INF"},
};

} // namespace

TEST(FormatFloat, MasksUnderBothLocales) {
  for (const TMaskCase &C : MaskCases) {
    const QString Mask = QString::fromUtf16(C.Mask);
    // to_string prints six decimals, so tiny values such as 1e-20 appear as 0.000000 here; the
    // mask identifies the case.
    SCOPED_TRACE(Mask.toStdString() + " with " + std::to_string(C.Value));
    {
      TFormatSettingsScope Scope(TFormatSettings::Polish());
      EXPECT_EQ(FormatFloat(Mask, C.Value), QString::fromUtf16(C.Polish));
    }
    {
      TFormatSettingsScope Scope(TFormatSettings::English());
      EXPECT_EQ(FormatFloat(Mask, C.Value), QString::fromUtf16(C.English));
    }
    // Both scopes have ended by now, so the English result has to come from the argument.
    EXPECT_EQ(FormatFloat(Mask, C.Value, TFormatSettings::English()), QString::fromUtf16(C.English));
  }
}

TEST(FormatCurr, RoundsToFourDecimalsFirst) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  EXPECT_EQ(FormatCurr(QStringLiteral("#,##0.00 \"zł\""), 1234.5), QStringLiteral("1\u00a0234,50 zł"));
  EXPECT_EQ(FormatCurr(QStringLiteral("0.0000"), 0.12345678), QStringLiteral("0,1235"));
  // The mask has room for six decimals, but the value has already been cut to 0.1235, so nothing
  // more can appear.
  EXPECT_EQ(FormatCurr(QStringLiteral("0.######"), 0.12345678), QStringLiteral("0,1235"));
  // An empty mask means general format here too.
  EXPECT_EQ(FormatCurr(QString(), 2.5), QStringLiteral("2,5"));
  EXPECT_EQ(CurrToStr(1.23456789), QStringLiteral("1,2346"));
  EXPECT_EQ(CurrToStr(-1000), QStringLiteral("-1000"));
  // Rounding to four decimals leaves zero, whereas FloatToStr would write 1E-5 for the same value.
  EXPECT_EQ(CurrToStr(0.00001), QStringLiteral("0"));
  // This amount has 16 significant digits, one more than FloatToStr keeps, so currency text cannot
  // simply reuse the general format.
  EXPECT_EQ(CurrToStr(922337203685.4775, TFormatSettings::English()), QStringLiteral("922337203685.4775"));
}
