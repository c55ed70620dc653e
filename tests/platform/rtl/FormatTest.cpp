/*
 * Checks Format, which fills a text with typed arguments through % specifiers. A table covers the
 * working specifiers and is run under Polish and then English settings, and a second table holds
 * formats that must raise EConvertError. Between them, a short test covers the call form with a
 * braced argument list, which the table cannot exercise because it stores its arguments in
 * vectors. The error cases separate two messages, one for a missing argument and one for a format
 * that is malformed or does not match its argument's type.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <limits>
#include <vector>

namespace {

struct TFormatCase {
  const char16_t *Fmt;
  // Each element keeps the type it was built from, and that type decides which specifiers accept
  // it and how many digits a negative number shows in %x.
  std::vector<TFormatArg> Args;
  const char16_t *Polish; // "," decimal, no-break space thousands, "zł" after the amount
  const char16_t *English;
};

// A star takes its number from the argument list before the value: {8, 1, 2.25} under %-*.*f means
// width 8 and one decimal, giving 2,3 padded on the right, and a negative star width also aligns
// left. An index moves the position for what follows, so in "%1:s %0:s %s" the last specifier
// continues with argument 1. Precision means minimum digits for %d, maximum length for %s,
// decimals for %f and total mantissa digits for %e. At 1e20, %f changes to the exponent form.
const TFormatCase FormatCases[] = {
    // integers
    {u"%d", {42}, u"42", u"42"},
    {u"[%5d|%-5d]", {42, -42}, u"[   42|-42  ]", u"[   42|-42  ]"},
    {u"%.3d", {-5}, u"-005", u"-005"},
    {u"%d", {int64_t(9007199254740993)}, u"9007199254740993", u"9007199254740993"},
    {u"%d", {std::numeric_limits<int64_t>::min()}, u"-9223372036854775808", u"-9223372036854775808"},
    {u"%u", {-1}, u"4294967295", u"4294967295"},
    {u"%u", {int64_t(-1)}, u"18446744073709551615", u"18446744073709551615"},
    {u"%x|%.4X", {255, 255}, u"FF|00FF", u"FF|00FF"},
    {u"%x", {-1}, u"FFFFFFFF", u"FFFFFFFF"},
    {u"%x", {int64_t(-1)}, u"FFFFFFFFFFFFFFFF", u"FFFFFFFFFFFFFFFF"},
    // texts, indexes, star arguments
    {u"%s(%d)", {"Name", 3}, u"Name(3)", u"Name(3)"},
    {u"%1:s %0:s %s", {"a", "b"}, u"b a b", u"b a b"},
    {u"[%.2s|%-4s|%4s]", {"abcdef", "ab", "ab"}, u"[ab|ab  |  ab]", u"[ab|ab  |  ab]"},
    {u"%s%s", {QChar(0x0105), "\xc5\xbc"}, u"ąż", u"ąż"},
    {u"%*d", {5, 42}, u"   42", u"   42"},
    {u"[%-*.*f]", {8, 1, 2.25}, u"[2,3     ]", u"[2.3     ]"},
    {u"[%*d]", {-4, 7}, u"[7   ]", u"[7   ]"},
    {u"%%d %d%%", {1}, u"%d 1%", u"%d 1%"},
    {u"no specifiers", {}, u"no specifiers", u"no specifiers"},
    // floats
    {u"%f", {1234.5}, u"1234,50", u"1234.50"},
    {u"%.0f|%.0f", {2.5, -2.5}, u"3|-3", u"3|-3"},
    {u"%.1f", {-0.04}, u"0,0", u"0.0"},
    {u"%.3f", {1.0005}, u"1,001", u"1.001"},
    {u"%n", {1234567.891}, u"1\u00a0234\u00a0567,89", u"1,234,567.89"},
    {u"Rows read: %.0n", {1234567.0}, u"Rows read: 1\u00a0234\u00a0567", u"Rows read: 1,234,567"},
    {u"%.0n", {999.5}, u"1\u00a0000", u"1,000"},
    {u"%.0n", {0.0}, u"0", u"0"},
    {u"%n <= X <= %n", {1.0, 2.5}, u"1,00 <= X <= 2,50", u"1.00 <= X <= 2.50"},
    {u"%e", {1234.5}, u"1,23450000000000E+003", u"1.23450000000000E+003"},
    {u"%.3e", {-0.00012345}, u"-1,23E-004", u"-1.23E-004"},
    {u"%.1e", {0.0}, u"0E+000", u"0E+000"},
    {u"%.18e", {0.1}, u"1,00000000000000000E-001", u"1.00000000000000000E-001"},
    {u"%.17g", {0.1 + 0.2}, u"0,30000000000000004", u"0.30000000000000004"},
    {u"%g|%.3g", {0.1 + 0.2, 1234.5}, u"0,3|1,23E3", u"0.3|1.23E3"},
    {u"%.2f", {1e20}, u"1,00000000000000E+020", u"1.00000000000000E+020"},
    {u"%f", {std::numeric_limits<double>::quiet_NaN()}, u"NAN", u"NAN"},
    {u"%m", {1234.5}, u"1\u00a0234,50 zł", u"$1,234.50"},
    {u"%m", {-5.0}, u"-5,00 zł", u"($5.00)"},
    {u"%.0m", {7.0}, u"7 zł", u"$7"},
    // pointers
    {u"%p", {nullptr}, u"0000000000000000", u"0000000000000000"},
};

} // namespace

TEST(Format, SpecifiersUnderBothLocales) {
  for (const TFormatCase &C : FormatCases) {
    const QString Fmt = QString::fromUtf16(C.Fmt);
    SCOPED_TRACE(Fmt.toStdString());
    {
      TFormatSettingsScope Scope(TFormatSettings::Polish());
      // The vector form is given the current settings explicitly, so this also checks that the
      // scope changes what FormatSettings() returns.
      EXPECT_EQ(Format(Fmt, C.Args, FormatSettings()), QString::fromUtf16(C.Polish));
    }
    // This scope lasts until the end of the loop body and is gone before the next case installs
    // Polish again.
    TFormatSettingsScope Scope(TFormatSettings::English());
    EXPECT_EQ(Format(Fmt, C.Args, FormatSettings()), QString::fromUtf16(C.English));
  }
}

TEST(Format, InitializerListFormAndQStringArguments) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  const QString Name = QStringLiteral("Sprzedaż");
  EXPECT_EQ(Format(QStringLiteral("Reading Lookup table... (%s)"), {Name}),
            QStringLiteral("Reading Lookup table... (Sprzedaż)"));
  // The concatenated QString is a temporary that lives until the end of the full expression, so it
  // is still valid while Format reads it. 0.25 rounds half away from zero to 0,3.
  EXPECT_EQ(Format(QStringLiteral("%s=%.1f"), {Name + QStringLiteral("!"), 0.25}), QStringLiteral("Sprzedaż!=0,3"));
  int Local = 0;
  // The address changes from run to run, so only the length is checked: 16 hexadecimal digits,
  // padded with zeros.
  EXPECT_EQ(Format(QStringLiteral("%p"), {&Local}).size(), 16);
  EXPECT_EQ(Format(QStringLiteral("%.1f"), {0.25}, TFormatSettings::English()), QStringLiteral("0.3"));
}

TEST(Format, BadFormatsAndArgumentsRaiseConvertError) {
  // Types are not converted: 1.5 is refused by %d and the integer 1 by %f. Huge widths are refused
  // whether written in the format or given through a star. Indexes count from zero, so %2:d needs
  // a third argument, and in "%*d" with {3} the star uses up the only argument and leaves none for
  // the d.
  struct {
    const char16_t *Fmt;
    std::vector<TFormatArg> Args;
    // Selects which of the two messages is expected.
    bool Missing;
  } const Cases[] = {
      {u"%d", {1.5}, false},      {u"%f", {1}, false},        {u"%s", {1}, false},       {u"%d", {"x"}, false},
      {u"%p", {1}, false},        {u"%x", {2.0}, false},      {u"%y", {1}, false},       {u"abc %", {}, false},
      {u"%5", {1}, false},        {u"%.d", {1}, false},       {u"%-", {1}, false},       {u"%*d", {1.5, 2}, false},
      {u"%999999999d", {1}, false}, {u"%*d", {-2000000000, 1}, false},
      {u"%d %d", {1}, true},      {u"%2:d", {1, 2}, true},    {u"%d", {}, true},        {u"%*d", {3}, true},
  };
  for (const auto &C : Cases) {
    const QString Fmt = QString::fromUtf16(C.Fmt);
    SCOPED_TRACE(Fmt.toStdString());
    try {
      Format(Fmt, C.Args, TFormatSettings::Polish());
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError &E) {
      // The message quotes the whole format. A single arg call does not scan the text it inserts,
      // so a format containing something like %2 stays intact.
      EXPECT_EQ(E.Message(), C.Missing ? QStringLiteral("No argument for format '%1'").arg(Fmt)
                                       : QStringLiteral("Format '%1' invalid or incompatible with argument").arg(Fmt));
    }
  }
}
