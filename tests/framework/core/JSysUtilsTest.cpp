/*
 * Pins down the results of general helper functions: number, date and variant conversion,
 * rounding, wildcards, splitting, padding, GUID texts, file checks and interface lookup. Tests
 * that depend on number or date settings run once per locale through TLocaleTest or set up a
 * TFormatSettingsScope of their own. The clock, the GUI service and the rounding mode are global,
 * so a test that changes one does it through a scope object or restores it by hand. Text positions
 * are counted from 1, and 0 stands for not found.
 */
#include "framework/core/JSysUtils.h"

#include "CoreTestSupport.h"
#include "platform/classes/Collection.h"
#include "platform/rtl/DateTimeFormat.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cfenv>

namespace {

// Runs each TEST_P under the settings of its parameter. The scope is a member, so the settings are
// active before the test body starts and until the fixture is destroyed.
class TLocaleTest : public ::testing::TestWithParam<TFormatSettings> {
protected:
  TFormatSettingsScope FScope{GetParam()};
};

} // namespace

TEST(JSysUtils, JoinNonEmptyJoinsOnlyNonEmptyParts) {
  // The separator may appear only between two non-empty parts, so a single part gets no stray
  // comma at either end.
  const QString Sep = QStringLiteral(", ");
  EXPECT_EQ(JoinNonEmpty(u"a"_qs, QString(), Sep), u"a"_qs);
  EXPECT_EQ(JoinNonEmpty(QString(), u"b"_qs, Sep), u"b"_qs);
  EXPECT_EQ(JoinNonEmpty(u"a"_qs, u"b"_qs, Sep), u"a, b"_qs);
  EXPECT_EQ(JoinNonEmpty(QString(), QString(), Sep), QString());
}

TEST(JSysUtils, NumericMask) {
  // The first argument is the number of decimals, the second turns digit grouping on. A negative
  // number of decimals counts as 0.
  EXPECT_EQ(NumericMask(3, true), u"#,##0.000"_qs);
  EXPECT_EQ(NumericMask(2, true), u"#,##0.00"_qs);
  EXPECT_EQ(NumericMask(0, false), u"0"_qs);
  EXPECT_EQ(NumericMask(-1, false), u"0"_qs);
}

TEST(JSysUtils, RoundHalfAwayRoundsHalvesAwayFromZeroAndKeepsTheRoundingMode) {
  // Digits is a power of ten, not a number of decimals: 2 rounds to hundreds, so 1250 gives 1300
  // and 1249.9 gives 1200, while -2 rounds to hundredths. 1.125 is exact in binary and therefore a
  // true half.
  struct TCase {
    double X;
    int Digits;
    double Expected;
  } Cases[] = {{2.5, 0, 3}, {-2.5, 0, -3}, {1250, 2, 1300}, {0, 2, 0}, {1.125, -2, 1.13}, {-1.125, -2, -1.13},
               {1249.9, 2, 1200}, {0.5, 0, 1}, {2.4, 0, 2}};
  // The rounding mode belongs to the whole thread. It is remembered here and put back at the end,
  // otherwise later tests would compute with FE_UPWARD.
  const int Before = std::fegetround();
  for (const TCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.X << " " << C.Digits);
    EXPECT_DOUBLE_EQ(RoundHalfAway(C.X, C.Digits), C.Expected);
  }
  EXPECT_EQ(std::fegetround(), Before);
  // A caller's own rounding mode survives the call.
  std::fesetround(FE_UPWARD);
  // The result does not matter here, only that the mode set by the caller is still in force
  // afterwards.
  RoundHalfAway(2.5, 0);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  std::fesetround(Before);
}

TEST(JSysUtils, WildcardMatching) {
  // The whole text must match, so a*b refuses "abba", and letter case is ignored, for Polish
  // letters too. A star may stand for nothing and has to try later positions: in *ab against "aab"
  // the first a belongs to the star. Both ! and ^ negate a set. A set that is never closed, such
  // as "[a-", matches nothing.
  struct TCase {
    const char16_t *Pattern, *Text;
    bool Match;
  } Cases[] = {
      {u"a*c", u"ABBC", true},   {u"[!a]x", u"ax", false}, {u"[!a]x", u"bx", true},  {u"[a-", u"a", false},
      {u"*ab", u"aab", true},    {u"a**", u"a", true},     {u"*", u"", true},        {u"", u"", true},
      {u"", u"a", false},        {u"a?c", u"abc", true},   {u"a?c", u"ac", false},   {u"[a-f]1", u"D1", true},
      {u"[a-f]1", u"g1", false}, {u"[^a-c]", u"d", true},  {u"*.txt", u"a.b.TXT", true}, {u"*a*b", u"xaxb", true},
      {u"*?b", u"b", false},     {u"*?b", u"ab", true},    {u"[]a]", u"a", false},   {u"a*b*c", u"abxbyc", true},
      {u"a*b", u"abba", false},  {u"ź*", u"ŹDŹBŁO", true},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Pattern).toStdString() + " / " + QString::fromUtf16(C.Text).toStdString());
    EXPECT_EQ(MatchesWildcard(QString::fromUtf16(C.Pattern), QString::fromUtf16(C.Text)), C.Match);
  }
  // The codes tell why a match failed: 2 the text goes on after the pattern ends, 3 the text ends
  // first, 4 the character is not in the set, 5 a plain character differs, 6 the set is malformed.
  EXPECT_EQ(WildcardMatchCode(u"ab"_qs, u"abc"_qs), 2);
  EXPECT_EQ(WildcardMatchCode(u"abc"_qs, u"ab"_qs), 3);
  EXPECT_EQ(WildcardMatchCode(u"[b]"_qs, u"a"_qs), 4);
  EXPECT_EQ(WildcardMatchCode(u"a"_qs, u"b"_qs), 5);
  EXPECT_EQ(WildcardMatchCode(u"[]"_qs, u"a"_qs), 6);
}

TEST_P(TLocaleTest, VariantTextRoundTrip) {
  // The last letter carries the type: C for a double or a currency, D for a date; integers and
  // strings get none. The number before it has a point in both locales. A scaled currency of
  // -15000 is -1.5.
  EXPECT_EQ(VariantToText(Variant(12.5)), u"12.5C"_qs);
  EXPECT_EQ(VariantToText(Variant(Currency::FromScaled(-15000))), u"-1.5C"_qs);
  EXPECT_EQ(VariantToText(Variant(42)), u"42"_qs);
  EXPECT_EQ(VariantToText(Null()), QString());
  EXPECT_EQ(VariantToText(Variant(u"tekst"_qs)), u"tekst"_qs);
  // Day 45352 is 1 March 2024, and the added 0.5 is noon.
  const TDateTime Day = EncodeDate(2024, 3, 1) + 0.5;
  EXPECT_EQ(VariantToText(Variant::FromDate(Day)), u"45352.5D"_qs);

  // C comes back as a double, also for a value that was a currency, because both are written with
  // the same letter.
  const Variant D = TextToVariant(u"12.5C"_qs);
  EXPECT_EQ(VarType(D), varDouble);
  EXPECT_DOUBLE_EQ(D.AsDouble(), 12.5);
  const Variant T = TextToVariant(u"45352.5D"_qs);
  EXPECT_EQ(VarType(T), varDate);
  EXPECT_DOUBLE_EQ(T.AsDateTime(), Day);
  // Only a whole number becomes one: texts ending in C or D survive.
  for (const QString &Text : {u"ABC"_qs, u"D"_qs, u"1,5C"_qs, u"12 C"_qs, u"C12C"_qs, u"12.5"_qs}) {
    SCOPED_TRACE(Text.toStdString());
    const Variant V = TextToVariant(Text);
    EXPECT_EQ(VarType(V), varString);
    EXPECT_EQ(V.AsString(), Text);
  }
  EXPECT_EQ(TextToVariant(QString()).AsString(), QString());
}

TEST_P(TLocaleTest, TolerantNumberParsing) {
  // Comma and point both work as the decimal mark in both locales, and blanks are dropped, so " 1
  // 234,5 " is 1234.5. An unreadable text gives the default, here -1, but an empty one gives 0.
  EXPECT_DOUBLE_EQ(TolerantStrToFloat(u"1,5"_qs, -1), 1.5);
  EXPECT_DOUBLE_EQ(TolerantStrToFloat(u"1.5"_qs, -1), 1.5);
  EXPECT_DOUBLE_EQ(TolerantStrToFloat(u" 1 234,5 "_qs, -1), 1234.5);
  EXPECT_DOUBLE_EQ(TolerantStrToFloat(u"abc"_qs, -1), -1);
  EXPECT_DOUBLE_EQ(TolerantStrToFloat(QString(), -1), 0);
  // The variant with the fixed default 0 is stricter about blanks: "1 2" is not read as 12.
  EXPECT_DOUBLE_EQ(TextToFloatDef0(u"2.25"_qs), 2.25);
  EXPECT_DOUBLE_EQ(TextToFloatDef0(u"2,25"_qs), 2.25);
  EXPECT_DOUBLE_EQ(TextToFloatDef0(u"1 2"_qs), 0);
  EXPECT_DOUBLE_EQ(TextToFloatDef0(QString()), 0);
  EXPECT_EQ(FloatToDotText(-1234.5), u"-1234.5"_qs);
}

TEST(JSysUtils, TolerantStrToFloatReadsThePointAsDecimalToo) {
  TFormatSettings S = TFormatSettings::Polish();
  // Even as the thousand separator a point is taken for a decimal mark. "1.234,5" then has two
  // such marks, is no number, and gives the default 7.
  S.ThousandSeparator = QLatin1Char('.');
  TFormatSettingsScope Scope(S);
  EXPECT_DOUBLE_EQ(TolerantStrToFloat(u"1.234,5"_qs, 7), 7);
}

TEST_P(TLocaleTest, FormatVariantByType) {
  // The mask has a point, but the output uses the decimal separator of the active locale, so the
  // expected texts are built from it.
  const QString Dec(FormatSettings().DecimalSeparator);
  EXPECT_EQ(FormatVariant(Variant(5), u"0.00"_qs), u"5"_qs + Dec + u"00"_qs);
  EXPECT_EQ(FormatVariant(Variant(2.345), u"0.0"_qs), u"2"_qs + Dec + u"3"_qs);
  // 12345 scaled is 1.2345, shown with two decimals as 1.23.
  EXPECT_EQ(FormatVariant(Variant(Currency::FromScaled(12345)), u"0.00"_qs), u"1"_qs + Dec + u"23"_qs);
  // The slash in the mask stands for the date separator of the locale and is not copied as it is.
  EXPECT_EQ(FormatVariant(Variant::FromDate(EncodeDate(2026, 1, 5)), u"dd/mm/yyyy"_qs),
            u"05"_qs + FormatSettings().DateSeparator + u"01"_qs + FormatSettings().DateSeparator + u"2026"_qs);
  // A mask has no effect on a string, and Null gives an empty text.
  EXPECT_EQ(FormatVariant(Variant(u"x"_qs), u"0.00"_qs), u"x"_qs);
  EXPECT_EQ(FormatVariant(Null(), u"0.00"_qs), QString());
}

TEST_P(TLocaleTest, VariantToFloat) {
  const TFormatSettings &FS = FormatSettings();
  // Built from the separators in force, since this conversion follows the locale, including its
  // thousand separator, to read 1234.5.
  const QString Text = u"1"_qs + FS.ThousandSeparator + u"234"_qs + FS.DecimalSeparator + u"5"_qs;
  EXPECT_DOUBLE_EQ(VariantToFloat(Variant(Text)).AsDouble(), 1234.5);
  EXPECT_EQ(VarType(VariantToFloat(Variant(7))), varDouble);
  EXPECT_DOUBLE_EQ(VariantToFloat(Variant::FromDate(3.25)).AsDouble(), 3.25);
  // Not a number: read as a date.
  const QString DateText = DateToStr(EncodeDate(2024, 5, 1));
  EXPECT_DOUBLE_EQ(VariantToFloat(Variant(DateText)).AsDouble(), EncodeDate(2024, 5, 1));
  // A text that is neither a number nor a date raises an error; there is no default to fall back
  // on.
  EXPECT_THROW(VariantToFloat(Variant(u"nic"_qs)), EVariantError);
}

// Supplies the parameters for the TEST_P bodies above; LocaleName makes the locale readable in the
// test names.
INSTANTIATE_TEST_SUITE_P(Locales, TLocaleTest, ::testing::ValuesIn(BothLocales()),
                         [](const auto &Info) { return LocaleName(Info.param); });

TEST(JSysUtils, CompareVariants) {
  // Null ranks above an unassigned variant. Against a real value Null gives -1 on either side, so
  // that result says only that the two differ and cannot be used for sorting.
  EXPECT_EQ(CompareVariants(Null(), Variant(), false), 1);
  EXPECT_EQ(CompareVariants(Null(), Variant(1), false), -1);
  EXPECT_EQ(CompareVariants(Variant(1), Null(), false), -1);
  EXPECT_EQ(CompareVariants(Variant(u"abc"_qs), Variant(u"ABC"_qs), false), 0);
  EXPECT_NE(CompareVariants(Variant(u"abc"_qs), Variant(u"ABC"_qs), true), 0);
  EXPECT_EQ(CompareVariants(Variant(u"a"_qs), Variant(u"ą"_qs), false), -1);
  // The second value takes the first one's type.
  EXPECT_EQ(CompareVariants(Variant(5), Variant(u"5"_qs), false), 0);
  EXPECT_EQ(CompareVariants(Variant(5), Variant(7.0), false), -1);
  EXPECT_EQ(CompareVariants(Variant(9), Variant(7), false), 1);
  // The text cannot become an integer, so the comparison raises an error instead of reporting a
  // difference.
  EXPECT_THROW(CompareVariants(Variant(5), Variant(u"pięć"_qs), false), EVariantError);
  // Arrays are compared element by element with the same case option. A different length, or an
  // array against a single value, gives -1.
  EXPECT_EQ(CompareVariants(VarArrayOf({1, u"b"_qs}), VarArrayOf({1, u"B"_qs}), false), 0);
  EXPECT_EQ(CompareVariants(VarArrayOf({1, 2}), VarArrayOf({1, 3}), false), -1);
  EXPECT_EQ(CompareVariants(VarArrayOf({1, 2}), VarArrayOf({1}), false), -1);
  EXPECT_EQ(CompareVariants(VarArrayOf({1}), Variant(1), false), -1);
}

TEST(JSysUtils, VarHasValue) {
  EXPECT_FALSE(VarHasValue(Null()));
  EXPECT_FALSE(VarHasValue(Variant()));
  // Zero and the empty string count as values; only Null and unassigned do not.
  EXPECT_TRUE(VarHasValue(Variant(0)));
  EXPECT_TRUE(VarHasValue(Variant(QString())));
}

TEST(JSysUtils, DatesFromTextsAndValues) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  const TDateTime Today = EncodeDate(2026, 1, 5);
  // The clock stands at 6 in the morning, so a result equal to Today shows that the fallback date
  // has no time part.
  TFixedClock Clock(Today + 0.25);
  EXPECT_DOUBLE_EQ(TextToDate(u"45000,5"_qs), 45000.5);
  EXPECT_DOUBLE_EQ(TextToDate(u"45000.5"_qs), 45000.5);
  EXPECT_DOUBLE_EQ(TextToDate(u"2024-05-01"_qs), EncodeDate(2024, 5, 1));
  EXPECT_DOUBLE_EQ(TextToDate(u"coś innego"_qs), Today);
  EXPECT_DOUBLE_EQ(VarToDateDef(Null()), Today);
  // An incomplete date gives today, like Null.
  EXPECT_DOUBLE_EQ(VarToDateDef(Variant(u"2024-5"_qs)), Today);
  EXPECT_DOUBLE_EQ(VarToDateDef(Variant(u"2024-05-01"_qs)), EncodeDate(2024, 5, 1));
  // The type matters: a double is taken as a day number with its fraction, while an integer gives
  // 0.
  EXPECT_DOUBLE_EQ(VarToDateDef(Variant(12.75)), 12.75);
  EXPECT_DOUBLE_EQ(VarToDateDef(Variant(12)), 0);
  // Points and slashes become dashes, but the second text, which already has a dash, is left
  // unchanged.
  EXPECT_EQ(NormalizeDateSeparators(u"2024.05/01"_qs), u"2024-05-01"_qs);
  EXPECT_EQ(NormalizeDateSeparators(u"2024-05.01"_qs), u"2024-05.01"_qs);
}

TEST(JSysUtils, SplittingKeepsTheWholeRemainder) {
  // 300 characters are more than one byte can count, so a remainder cut at 255 would be noticed.
  const QString Long = QString(300, QLatin1Char('x'));
  // Filled beforehand to show that a failed SplitAtChar leaves both outputs untouched.
  QString Left = u"L"_qs, Right = u"R"_qs;
  EXPECT_FALSE(SplitAtChar(u"abc"_qs, QLatin1Char('\t'), Left, Right));
  EXPECT_EQ(Left, u"L"_qs);
  EXPECT_EQ(Right, u"R"_qs);
  ASSERT_TRUE(SplitAtChar(u"f1\t"_qs + Long + u"\tf3"_qs, QLatin1Char('\t'), Left, Right));
  EXPECT_EQ(Left, u"f1"_qs);
  EXPECT_EQ(Right, Long + u"\tf3"_qs);
  // Without the separator the text after it is empty and the text before it is the whole input.
  EXPECT_EQ(TextAfterChar(u"a="_qs + Long, QLatin1Char('=')), Long);
  EXPECT_EQ(TextAfterChar(u"abc"_qs, QLatin1Char('=')), QString());
  EXPECT_EQ(TextBeforeChar(u"abc"_qs, QLatin1Char('=')), u"abc"_qs);
  EXPECT_EQ(TextBetweenChars(u"x("_qs + Long + u")y"_qs, QLatin1Char('('), QLatin1Char(')')), Long);

  SplitAtFirst(u"::"_qs, u"a::b::c"_qs, Left, Right);
  EXPECT_EQ(Left, u"a"_qs);
  EXPECT_EQ(Right, u"b::c"_qs);
  // Unlike SplitAtChar, this one sets both outputs even when the separator is absent: all of the
  // text goes left and Right is emptied.
  SplitAtFirst(u"::"_qs, u"abc"_qs, Left, Right);
  EXPECT_EQ(Left, u"abc"_qs);
  EXPECT_EQ(Right, QString());
}

TEST(JSysUtils, ExtractMarkedAndDelimited) {
  TStringList List;
  // Must be gone after the first call, since the extracting functions replace the content of the
  // list.
  List.Add(u"old"_qs);
  // Marks are used up in pairs, so the words between two marked parts are not taken. With false, A
  // is dropped as a repeat of a, regardless of case; with true it stays.
  ExtractMarked(u"#a# i #B# oraz #A#"_qs, List, u"#"_qs, false);
  EXPECT_EQ(List.ToStringList(), QStringList({u"a"_qs, u"B"_qs}));
  ExtractMarked(u"#a# i #B# oraz #A#"_qs, List, u"#"_qs, true);
  EXPECT_EQ(List.ToStringList(), QStringList({u"a"_qs, u"B"_qs, u"A"_qs}));
  // Only p1 is taken, because the part that starts with <p2 is never closed.
  ExtractDelimited(u"x <p1> y <p2 z"_qs, List, u"<"_qs, u">"_qs, false);
  EXPECT_EQ(List.ToStringList(), QStringList({u"p1"_qs}));
}

TEST(JSysUtils, Words) {
  const TCharSet Delims = CharSetOf(u" ,;"_qs);
  // Neighbouring delimiters count as one gap. Two blanks, jeden in 3 to 7, a comma and a blank put
  // dwa at position 10.
  const QString Text = u"  jeden, dwa;trzy "_qs;
  EXPECT_EQ(WordCount(Text, Delims), 3);
  EXPECT_EQ(WordPosition(2, Text, Delims), 10);
  EXPECT_EQ(WordPosition(4, Text, Delims), 0);
  EXPECT_EQ(ExtractWord(3, Text, Delims), u"trzy"_qs);
  EXPECT_EQ(ExtractWord(4, Text, Delims), QString());
  EXPECT_EQ(WordCount(QString(), Delims), 0);
}

TEST(JSysUtils, Characters) {
  const TCharSet Polish = CharSetOf(u"ńż"_qs);
  EXPECT_EQ(ReplaceCharsInSet(u"koń i żuk"_qs, Polish, QLatin1Char('_')), u"ko_ i _uk"_qs);
  EXPECT_EQ(RemoveCharsInSet(u"koń i żuk"_qs, Polish), u"ko i uk"_qs);
  EXPECT_EQ(RemoveChar(u"a-b-c"_qs, QLatin1Char('-')), u"abc"_qs);
  EXPECT_EQ(ReplaceChar(u"a-b-c"_qs, QLatin1Char('-'), QLatin1Char('+')), u"a+b+c"_qs);
  // One pass without looking at the result again: the first "aa" becomes "a" and the last letter
  // follows, giving "aa". A repeated search would end with "a".
  EXPECT_EQ(ReplaceAllText(u"aaa"_qs, u"aa"_qs, u"a"_qs), u"aa"_qs);
  EXPECT_EQ(ReplaceAllText(u"AbAb"_qs, u"ab"_qs, u"x"_qs), u"AbAb"_qs);
  // An empty search text changes nothing.
  EXPECT_EQ(ReplaceAllText(u"abc"_qs, QString(), u"x"_qs), u"abc"_qs);
  EXPECT_EQ(SemicolonsToLines(u"a;b"_qs), u"a\r\nb"_qs);
  EXPECT_EQ(LinesToSemicolons(u"a\r\nb"_qs), u"a;b"_qs);
  EXPECT_EQ(CountChar(u"1|2|3|"_qs, QLatin1Char('|')), 3);

  // The end of the text counts as a separator at length + 1, which is 4 here. A start beyond that
  // gives 0, so a loop over the fields can stop.
  EXPECT_EQ(CharPosFrom(u"a|b"_qs, QLatin1Char('|'), 1), 2);
  EXPECT_EQ(CharPosFrom(u"a|b"_qs, QLatin1Char('|'), 3), 4);
  EXPECT_EQ(CharPosFrom(u"a|b"_qs, QLatin1Char('|'), 5), 0);

  EXPECT_EQ(CharString(QLatin1Char('*'), 3), u"***"_qs);
  EXPECT_EQ(CharString(QLatin1Char('*'), -1), QString());
  // Padding only adds and never shortens: "1234" stays whole at width 3.
  EXPECT_EQ(PadLeft(QLatin1Char('0'), u"7"_qs, 3), u"007"_qs);
  EXPECT_EQ(PadRight(QLatin1Char('.'), u"ab"_qs, 4), u"ab.."_qs);
  EXPECT_EQ(PadLeft(QLatin1Char('0'), u"1234"_qs, 3), u"1234"_qs);
  // Fitting also cuts. FitLeft keeps the beginning and fills on the right; FitRight keeps the end
  // and fills on the left.
  EXPECT_EQ(FitLeft(u"abcdef"_qs, 3, QLatin1Char(' ')), u"abc"_qs);
  EXPECT_EQ(FitLeft(u"ab"_qs, 3, QLatin1Char(' ')), u"ab "_qs);
  EXPECT_EQ(FitRight(u"abcdef"_qs, 3, QLatin1Char(' ')), u"def"_qs);
  EXPECT_EQ(FitRight(u"ab"_qs, 3, QLatin1Char(' ')), u" ab"_qs);
  // Only a text that is exactly one underscore stands for empty.
  EXPECT_EQ(UnderscoreToEmpty(u"_"_qs), QString());
  EXPECT_EQ(UnderscoreToEmpty(u"__"_qs), u"__"_qs);
  EXPECT_EQ(EmptyToUnderscore(QString()), u"_"_qs);
}

TEST(JSysUtils, Comparison) {
  EXPECT_TRUE(SameTextCI(u"Abc"_qs, u"aBC"_qs));
  // Letter case is ignored for plain Latin letters, but not for Polish ones.
  EXPECT_FALSE(SameTextCI(u"Ą"_qs, u"ą"_qs));
  // The second argument is the beginning looked for, with case respected. An empty beginning fits
  // only an empty text.
  EXPECT_TRUE(SameLeading(u"abc"_qs, u"ab"_qs));
  EXPECT_TRUE(SameLeading(QString(), QString()));
  EXPECT_FALSE(SameLeading(u"a"_qs, QString()));
  EXPECT_FALSE(SameLeading(u"abc"_qs, u"aBc"_qs));
}

TEST(JSysUtils, GuidTextsAreUpperCase) {
  const QString Guid = NewGUIDString();
  EXPECT_TRUE(QRegularExpression(u"^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"_qs)
                  .match(Guid)
                  .hasMatch())
      << Guid.toStdString();
  EXPECT_NE(NewGUIDString(), Guid);
  EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{32}$"_qs).match(NewGUIDText(true)).hasMatch());
  // 32 hexadecimal digits, 4 dashes and 2 braces make 38; with true only the digits remain.
  EXPECT_EQ(NewGUIDText(false).size(), 38);
}

TEST(JSysUtils, FileExistsOrWarn) {
  QTemporaryFile File;
  // The file has to be opened first, since only then does it exist and have a name from which the
  // missing name is made.
  ASSERT_TRUE(File.open());
  const QString Missing = File.fileName() + u".brak"_qs;
  // Without user-interface services nothing is shown and nothing fails.
  {
    TServiceScope<IGuiSupport> NoGui(GuiSupport, nullptr);
    EXPECT_FALSE(FileExistsOrWarn(Missing));
  }
  auto Gui = std::make_shared<TRecordingGuiSupport>();
  TServiceScope<IGuiSupport> Scope(GuiSupport, Gui);
  EXPECT_TRUE(FileExistsOrWarn(File.fileName()));
  EXPECT_FALSE(FileExistsOrWarn(Missing));
  // A folder is not a file: the answer is false and the second of the two messages counted below
  // appears.
  EXPECT_FALSE(FileExistsOrWarn(QFileInfo(File.fileName()).absolutePath()));
  ASSERT_EQ(Gui->Messages.size(), 2);
  EXPECT_EQ(Gui->Messages[0], u"Nie odnaleziono pliku \r\n\""_qs + Missing + u"\""_qs);
}

namespace {

// The virtual base lets a class that implements several such interfaces share one IInterface.
class ICounter : public virtual IInterface {
public:
  virtual int Count() = 0;
};

class TCountingComponent : public TComponent, public ICounter {
public:
  int Count() override { return 3; }
};

// Counts its change notifications through Update, which shows how many of them one operation
// causes.
class TUpdateCountingCollection : public TCollection {
public:
  TUpdateCountingCollection() : TCollection(TCollectionItemClass::Of<TTextItem>()) {}
  int Updates = 0;

protected:
  void Update(TCollectionItem *) override { ++Updates; }
};

} // namespace

TEST(JSysUtils, SupportsInterface) {
  TCountingComponent Component;
  ICounter *Counter = nullptr;
  // ASSERT, because the next line uses the pointer.
  ASSERT_TRUE(SupportsInterface(&Component, Counter));
  EXPECT_EQ(Counter->Count(), 3);
  QObject Plain;
  // Counter still points at the component here, so the nullptr checked next proves that a failed
  // lookup resets it.
  EXPECT_FALSE(SupportsInterface(&Plain, Counter));
  EXPECT_EQ(Counter, nullptr);
  TComponent Other;
  EXPECT_FALSE(SupportsInterface(&Other, Counter));
}

TEST(JSysUtils, TextItemDisplayNameAndAssign) {
  TUpdateCountingCollection Items;
  auto *A = static_cast<TTextItem *>(Items.Add());
  auto *B = static_cast<TTextItem *>(Items.Add());
  // An item without text is named by its position, counted from 0; with text, the first line
  // becomes the name.
  EXPECT_EQ(B->DisplayName(), u"Strings1"_qs);
  A->SetText(u"SELECT 1\r\nFROM x\r\n"_qs);
  A->SetNote(u"notatka"_qs);
  EXPECT_EQ(A->DisplayName(), u"SELECT 1"_qs);
  // Adding items and setting texts may have counted too. From here on, only Assign is measured:
  // text and note together must cause one update.
  Items.Updates = 0;
  B->Assign(A);
  EXPECT_EQ(Items.Updates, 1);
  EXPECT_EQ(B->GetText(), A->GetText());
  EXPECT_EQ(B->GetNote(), u"notatka"_qs);
  TStringList Lines(QStringList{u"a"_qs, u"b"_qs});
  B->SetStrings(Lines);
  // The item has to hold its own copy, so clearing the source list leaves its two lines in place.
  Lines.Clear();
  EXPECT_EQ(B->GetStrings().Count(), 2);
}
