/*
 * Checks the cube engine's enumerations, captions and small helper functions against tables of
 * expected results. The enumeration tests read names and positions from Qt's meta-object data, the
 * caption tests compare both the translation key and the English text, and the rest cover type
 * mapping, hashing, month names, list parsing and 64-bit assembly. A table test builds an array of
 * local Case rows and loops over it, with SCOPED_TRACE naming the row, so a failure tells which
 * input broke. The English expectations hold as long as no translation is in force for the keys.
 */
#include "cube/engine/xhConsts.h"
#include "platform/rtl/FormatSettings.h"

#include <QMetaEnum>
#include <gtest/gtest.h>

namespace {

// Walks the enumeration by index and returns its names in declaration order. QMetaEnum::fromType
// compiles only for enumerations registered with the meta-object system. The check inside is an
// EXPECT, because an ASSERT needs a function returning void.
template <typename E> QStringList ValueNames() {
  const QMetaEnum Meta = QMetaEnum::fromType<E>();
  QStringList Names;
  for (int I = 0; I < Meta.keyCount(); ++I) {
    EXPECT_EQ(Meta.value(I), I) << Meta.key(I); // values are the positions, as files store them
    Names << QString::fromLatin1(Meta.key(I));
  }
  return Names;
}

} // namespace

TEST(CubeEnumerations, ValueNamesAndOrderAreKnownToTheMetaObjectSystem) {
  // Expected is one string with the names separated by single spaces, so a renamed, added, dropped
  // or reordered value shows up as a plain text difference.
  struct Case { const char *Name; QStringList Actual; const char *Expected; };
  const Case Cases[] = {
      {"TFunction", ValueNames<TFunction>(),
       "stSum stCount stAverage stMin stMax stVariance stStdDev stMeanAbsDev stSkewness stKurtosis stMedian "
       "stCustom1 stCustom2 stCustom3 stCustom4 stCustom5"},
      {"TSubFunction", ValueNames<TSubFunction>(),
       "sstValue sstRankByRow sstRankByCol sstPercentByRow sstPercentByCol sstCompareWithPrevByRow "
       "sstCompareWithPrevByCol sstCumulativeSumByRow sstCumulativeSumByCol "
       "sstCustom1 sstCustom2 sstCustom3 sstCustom4 sstCustom5"},
      {"TTotalAppearance", ValueNames<TTotalAppearance>(), "taFirst taLast taInvisible"},
      {"TDimSortType", ValueNames<TDimSortType>(), "dsDatabase dsNameAsc dsNameDesc dsCustom"},
      {"TDimGroup", ValueNames<TDimGroup>(), "dgRow dgCol dgPage dgNone"},
      {"TDimSumType", ValueNames<TDimSumType>(), "dsUnknown dsDimension dsSummary"},
      {"TAvailableMembers", ValueNames<TAvailableMembers>(), "byFactTable byDimension byDBField"},
      {"TTransformMethod", ValueNames<TTransformMethod>(), "tmEqualDensity tmEqualRange"},
      {"TxhVisualStyle", ValueNames<TxhVisualStyle>(), "vsNormal vsXP"},
      {"TxhcColorSchema", ValueNames<TxhcColorSchema>(), "xhcHighestIsHot xhcHighestIsCold"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(C.Actual.join(' '), QString::fromLatin1(C.Expected));
  }
  EXPECT_STREQ(QMetaEnum::fromType<TDimGroup>().name(), "TDimGroup");
  // Looks the name up in the other direction: stMedian is the eleventh name, so its value is 10
  // and the custom functions start at 11.
  EXPECT_EQ(QMetaEnum::fromType<TFunction>().keyToValue("stMedian"), stMedian);
  // One byte per value also sets the range for the caption tests, which cast numbers up to 255 to
  // these types.
  static_assert(sizeof(TFunction) == 1 && sizeof(TSubFunction) == 1 && sizeof(TxhcColorSchema) == 1);
}

TEST(CubeCaptions, EveryFunctionHasItsKeyAndEnglishText) {
  // Value is an int so that a row can hold a number that has no enumerator, such as 200.
  struct Case { int Value; const char16_t *Key; const char16_t *Text; };
  const Case Functions[] = {
      {stSum, u"xhstSum", u"Sum"},
      {stCount, u"xhstCount", u"Count"},
      {stAverage, u"xhstAverage", u"Average"},
      {stMin, u"xhstMin", u"Min"},
      {stMax, u"xhstMax", u"Max"},
      {stVariance, u"xhstVariance", u"Variance"},
      {stStdDev, u"xhstStdDev", u"Standard deviation"},
      {stMeanAbsDev, u"xhstMeanAbsDev", u"Average deviation"},
      {stSkewness, u"xhstSkewness", u"Skewness"},
      {stKurtosis, u"xhstKurtosis", u"Kurtosis"},
      {stMedian, u"xhstMedian", u"Median"},
      {stCustom1, u"xhstCustom", u"Custom aggregate function"},
      {stCustom3, u"xhstCustom", u"Custom aggregate function"},
      {stCustom5, u"xhstCustom", u"Custom aggregate function"},
      {200, u"xhstCustom", u"Custom aggregate function"}, // anything past stMedian is custom
  };
  for (const Case &C : Functions) {
    SCOPED_TRACE(C.Value);
    // The keyed form is compared by its key and the plain caption by its text, so a right text
    // under a wrong key still fails.
    const TKeyedText T = SummaryTypeKeyedCaption(TFunction(C.Value));
    EXPECT_EQ(QString::fromUtf16(T.Key), QString::fromUtf16(C.Key));
    EXPECT_EQ(SummaryTypeCaption(TFunction(C.Value)), QString::fromUtf16(C.Text));
  }

  // The same fallback applies here: the named sub-functions end at 8, sstCustom1 is 9, and even
  // 255, the largest value of one byte, gets the custom caption.
  const Case SubFunctions[] = {
      {sstValue, u"xhsstValue", u"Agg. value"},
      {sstRankByRow, u"xhsstRankByRow", u"Row rank"},
      {sstRankByCol, u"xhsstRankByCol", u"Col rank"},
      {sstPercentByRow, u"xhsstPercentByRow", u"% ROW"},
      {sstPercentByCol, u"xhsstPercentByCol", u"% COL"},
      {sstCompareWithPrevByRow, u"xhsstCompareWithPrevByRow", u"Prev. row compare"},
      {sstCompareWithPrevByCol, u"xhsstCompareWithPrevByCol", u"Prev. col compare"},
      {sstCumulativeSumByRow, u"xhsstCumulativeSumByRow", u"Row cumul. Sum"},
      {sstCumulativeSumByCol, u"xhsstCumulativeSumByCol", u"Col cumul. Sum"},
      {sstCustom1, u"xhsstCustom", u"Custom sub-function"},
      {sstCustom5, u"xhsstCustom", u"Custom sub-function"},
      {255, u"xhsstCustom", u"Custom sub-function"},
  };
  for (const Case &C : SubFunctions) {
    SCOPED_TRACE(C.Value);
    const TKeyedText T = SecondarySummaryTypeKeyedCaption(TSubFunction(C.Value));
    EXPECT_EQ(QString::fromUtf16(T.Key), QString::fromUtf16(C.Key));
    EXPECT_EQ(SecondarySummaryTypeCaption(TSubFunction(C.Value)), QString::fromUtf16(C.Text));
  }
}

TEST(CubeCaptions, TotalAndSortCaptionsAreEmptyOutsideTheirRange) {
  // The rows hold results instead of inputs, since two enumeration types share the table. The
  // caption functions therefore run while the array is built, before any SCOPED_TRACE is active.
  struct Case { const char *Name; TKeyedText Keyed; QString Caption; const char16_t *Key; const char16_t *Text; };
  const Case Cases[] = {
      {"taFirst", TotalAppearanceKeyedCaption(taFirst), TotalAppearanceCaption(taFirst), u"xhtaFirst",
       u"Show total first"},
      {"taLast", TotalAppearanceKeyedCaption(taLast), TotalAppearanceCaption(taLast), u"xhtaLast",
       u"Show total last"},
      {"taInvisible", TotalAppearanceKeyedCaption(taInvisible), TotalAppearanceCaption(taInvisible),
       u"xhtaInvisible", u"Don't show total"},
      {"ta 3", TotalAppearanceKeyedCaption(TTotalAppearance(3)), TotalAppearanceCaption(TTotalAppearance(3)),
       nullptr, u""},
      {"ta 255", TotalAppearanceKeyedCaption(TTotalAppearance(255)),
       TotalAppearanceCaption(TTotalAppearance(255)), nullptr, u""},
      {"dsDatabase", SortTypeKeyedCaption(dsDatabase), SortTypeCaption(dsDatabase), u"xhSortByDatabase",
       u"Sort by database order"},
      {"dsNameAsc", SortTypeKeyedCaption(dsNameAsc), SortTypeCaption(dsNameAsc), u"xhSortByNameStr",
       u"Sort by name"},
      {"dsNameDesc", SortTypeKeyedCaption(dsNameDesc), SortTypeCaption(dsNameDesc), u"xhSortByNameDescStr",
       u"Sort by name desc"},
      {"dsCustom", SortTypeKeyedCaption(dsCustom), SortTypeCaption(dsCustom), u"xhCustomSortStr",
       u"Custom sort"},
      {"ds 4", SortTypeKeyedCaption(TDimSortType(4)), SortTypeCaption(TDimSortType(4)), nullptr, u""},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // For values out of range the expected key is a null pointer. QString::fromUtf16 turns that
    // into a null string, which compares equal to an empty one, so this check does not tell a null
    // key from an empty key.
    EXPECT_EQ(QString::fromUtf16(C.Keyed.Key), QString::fromUtf16(C.Key));
    EXPECT_EQ(C.Caption, QString::fromUtf16(C.Text));
  }
}

TEST(CubeCaptions, WithoutATranslationTheEnglishTextIsShown) {
  EXPECT_EQ(GetLocalizedText(QStringLiteral("xhstSum"), QStringLiteral("Sum")), QStringLiteral("Sum"));
  // An unknown key is not an error; the fallback text passed as the second argument comes back
  // unchanged.
  EXPECT_EQ(GetLocalizedText(QStringLiteral("no such key"), QStringLiteral("Text")), QStringLiteral("Text"));
  EXPECT_EQ(CubeTexts::xhEqualDensityMethod.Localized(), QStringLiteral("\"Equal density of distribution\" method"));
  // A default-constructed TKeyedText, with neither key nor text given, must still be usable and
  // yield an empty string.
  EXPECT_TRUE(TKeyedText().Localized().isEmpty());
}

TEST(CubeTypes, FieldTypesMapToTheirStorageClass) {
  // Fixes the numeric codes first, so that the table below can use bare numbers: 3 integer, 5
  // boolean, 6 float, 7 currency, 11 date and time, 24 wide string.
  EXPECT_EQ((std::vector<int>{cubeInteger, cubeBoolean, cubeFloat, cubeCurrency, cubeDateTime, cubeWideString}),
            (std::vector<int>{3, 5, 6, 7, 11, 24}));
  struct Case { TFieldType Type; int Code; };
  // Types without a class of their own fall to 24, even ftUnknown and ftBlob. Near relatives
  // differ: ftBCD gives 6 but ftFMTBcd 24, ftDateTime gives 11 but ftTimeStamp 24. ftLargeint
  // counts as float, not as integer.
  const Case Cases[] = {
      {ftSmallint, 3}, {ftInteger, 3},   {ftWord, 3},   {ftAutoInc, 3},    {ftBoolean, 5},
      {ftFloat, 6},    {ftBCD, 6},       {ftLargeint, 6}, {ftCurrency, 7}, {ftDate, 11},
      {ftTime, 11},    {ftDateTime, 11}, {ftString, 24}, {ftWideString, 24}, {ftUnknown, 24},
      {ftMemo, 24},    {ftFMTBcd, 24},   {ftTimeStamp, 24}, {ftFixedChar, 24}, {ftBlob, 24},
      {ftWideMemo, 24},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(FieldTypeName(C.Type));
    EXPECT_EQ(FieldTypeToCubeType(C.Type), C.Code);
  }
}

TEST(WideStringHash, IsTheElfHashOfTheLowBytes) {
  struct Case { const char16_t *Text; int32_t Hash; };
  // Each unit shifts the value left by 4 bits and adds its low byte: "abc" goes 0x61, 0x672,
  // 0x6783. For the last unit of "abcdefgh", 0x0789ABA7 becomes 0x789ABAD8; its top nibble 7 is
  // xored in as 0x70 and then cleared, leaving 0x089ABAA8.
  const Case Cases[] = {
      {u"", 0},
      {u"A", 65},
      {u"abc", 0x6783},
      {u"abcdefgh", 0x089ABAA8}, // the high nibble is folded back from the 8th unit on
      {u"Sum of sales 2024", 0x098E7A04},
      {u"zzzzzzzzzzzzzzzzzzzzzzzz", 0x0E88887A},
      {u"\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff\u00ff", 0x10FEF},
      {u"Łódź", 0x509BA},
      {u"Aódz", 0x509BA}, // Ł is U+0141 and ź U+017A: only the high bytes differ
      {u"\u0141\u01F3\u0164\u017A", 0x509BA},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Text).toStdString());
    EXPECT_EQ(WideStringHash(QString::fromUtf16(C.Text)), C.Hash);
  }
  // Clearing the top nibble after each step keeps the result within 28 bits, so the signed return
  // value cannot turn negative however long the text is.
  EXPECT_GE(WideStringHash(QString(1000, QChar(0xFF))), 0);
}

TEST(MonthNumberFromName, MatchesLongNamesOfTheCurrentSettingsIgnoringCase) {
  struct Case { bool Polish; const char16_t *Name; int Month; };
  // Only the full name matches: abbreviations, a leading blank, the inflected "stycznia" and
  // "styczen" without its accent all give -1. Case is ignored for accented letters too, as STYCZEŃ
  // shows.
  const Case Cases[] = {
      {false, u"January", 1},   {false, u"DECEMBER", 12}, {false, u"may", 5},
      {false, u"Jan", -1},      {false, u"", -1},         {false, u" January", -1},
      {true, u"styczeń", 1},    {true, u"STYCZEŃ", 1},    {true, u"Grudzień", 12},
      {true, u"styczen", -1},   {true, u"stycznia", -1},  {true, u"sty", -1},
      {true, u"January", -1},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Name).toStdString());
    // The scope has to be alive during the call below, because the month names come from the
    // current settings. Declared inside the loop, it gives each row its own language.
    TFormatSettingsScope Scope(C.Polish ? TFormatSettings::Polish() : TFormatSettings::English());
    EXPECT_EQ(MonthNumberFromName(QString::fromUtf16(C.Name)), C.Month);
  }
}

TEST(ListItems, NextListItemTrimsAndStepsPastTheSeparator) {
  const QString List = QStringLiteral(" a ; b");
  // Positions count from 1, and Index is both input and output: it goes in as the start of an item
  // and comes out past the separator that ended it.
  int Index = 1;
  QString Item;
  NextListItem(List, Index, Item);
  EXPECT_EQ(Item, QStringLiteral("a"));
  EXPECT_EQ(Index, 5);
  NextListItem(List, Index, Item);
  EXPECT_EQ(Item, QStringLiteral("b"));
  // The list has 6 characters. The last item ends without a separator, yet Index still steps over
  // one, so it becomes 8 and not 7.
  EXPECT_EQ(Index, 8);

  const QString Other = QStringLiteral(";\tx\r\n;");
  Index = 1;
  NextListItem(Other, Index, Item);
  EXPECT_EQ(Item, QString());
  EXPECT_EQ(Index, 2);
  NextListItem(Other, Index, Item);
  EXPECT_EQ(Item, QStringLiteral("x"));
  // Here a real ';' at position 6 ends the item, so Index stops at 7, one past the end. Tabs and
  // line breaks are trimmed like blanks.
  EXPECT_EQ(Index, 7);
}

TEST(ListItems, ListItemPositionFindsTheExactItem) {
  struct Case { const char *Item; const char *List; int Position; };
  // The result is where the item's text starts in the list, before trimming: in "a; b ;c" the item
  // b gives 3, the position of the blank. The comparison is case-sensitive, and an empty list
  // holds no items, not even an empty one.
  const Case Cases[] = {
      {"b", "a;b", 3},     {"B", "a;b", -1},    {"a", "", -1},       {"", "", -1},
      {"a", "a;b", 1},     {"b", "a; b ;c", 3}, {"", "a;;b", 3},     {"c", "a;b", -1},
      {"a b", "x;a b", 3}, {"", "a;", -1}, // the empty item after a final ';' is never read
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::string(C.Item) + " in " + C.List);
    EXPECT_EQ(ListItemPosition(QString::fromLatin1(C.Item), QString::fromLatin1(C.List)), C.Position);
  }
}

TEST(MakeInt64, TakesTheLowHalfUnsigned) {
  struct Case { int32_t Lo, Hi; int64_t Result; };
  // The low half must be widened as unsigned: -1 with a high half of 0 is 0xFFFFFFFF, or
  // 4294967295. If its sign were extended, it would overwrite the high half and give -1.
  const Case Cases[] = {
      {0, 0, 0},
      {5, 0, 5},
      {-1, 0, 4294967295LL},
      {0, 1, 4294967296LL},
      {INT32_MIN, 1, 4294967296LL + 2147483648LL},
      {-1, -1, -1},
      {0, -1, -4294967296LL},
      {0, INT32_MIN, INT64_MIN},
      {-1, INT32_MAX, INT64_MAX},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Lo << ", " << C.Hi);
    EXPECT_EQ(MakeInt64(C.Lo, C.Hi), C.Result);
  }
}
