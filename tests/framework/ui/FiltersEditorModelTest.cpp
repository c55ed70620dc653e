// The filter editors' rules without a screen: the order of items, the rows of
// the tree, labels, colours, page modes, operator lists, the integer rule, the
// month menu, the IN summary and membership, and the choice captions.

#include "framework/data/JFilters.h"
#include "framework/data/JSqlItems.h"
#include "framework/ui/E_ChoiceDataSetForFilter.h"
#include "framework/ui/FR_Filters.h"
#include "framework/ui/FR_FiltersFilterItem.h"
#include "platform/data/DataSet.h"
#include "platform/rtl/FormatSettings.h"

#include <QDate>
#include <algorithm>
#include <QLocale>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using namespace FieldTypes;

// Items named by their place, active where Pattern holds 'A', numbered by Numbers.
void Fill(TFilterCollection &Filters, const QString &Pattern, const std::vector<int> &Numbers) {
  for (int I = 0; I < Pattern.size(); ++I) {
    TFilterItem *Item = Filters.Add();
    // The name records the place an item was created in, so a list of names taken after sorting
    // shows how the items moved.
    Item->SetName(QStringLiteral("i%1").arg(I));
    Item->SetActive(Pattern[I] == u'A');
    // Numbers is either empty, which leaves every item at 0, or holds at least one entry for each
    // character of Pattern, since it is indexed by the same place.
    Item->SetItemNumber(Numbers.empty() ? 0 : Numbers[size_t(I)]);
  }
}

// The names in the collection's current order, top level only; nested filters are not walked.
QStringList Names(const TFilterCollection &Filters) {
  QStringList Out;
  for (int I = 0; I < Filters.Count(); ++I)
    Out << Filters.Items(I)->Name();
  return Out;
}

// The order normalizing must give: active items first, by their numbers and
// otherwise in their places, then the inactive ones in their places.
QStringList ExpectedOrder(const TFilterCollection &Filters) {
  std::vector<TFilterItem *> Items;
  for (int I = 0; I < Filters.Count(); ++I)
    Items.push_back(Filters.Items(I));
  // Two inactive items compare false both ways, as do active ones with equal numbers, so the sort
  // has to be stable to keep them in their places. With IIAAI and the numbers 0, 0, -2, -1, 0 the
  // result is i2, i3, i0, i1, i4.
  std::stable_sort(Items.begin(), Items.end(), [](TFilterItem *A, TFilterItem *B) {
    if (A->Active() != B->Active())
      return A->Active();
    // The number of an inactive item is ignored on purpose: whatever it holds must not move the
    // item among the other inactive ones.
    return A->Active() && A->ItemNumber() < B->ItemNumber();
  });
  QStringList Out;
  for (TFilterItem *I : Items)
    Out << I->Name();
  return Out;
}

TEST(FiltersEditorModel, NormalizeOrderPutsActiveItemsFirstAndTheNumbersKeepTheOrder) {
  struct TCase {
    const char *Pattern;
    std::vector<int> Numbers;
  };
  // Numbers sort ascending, so AAA with -1, -2, -3 comes out as i2, i1, i0, while AIAIA without
  // numbers comes out as i0, i2, i4, i1, i3.
  const TCase Cases[] = {
      {"", {}},
      {"I", {}},
      {"AIAIA", {}},            // never numbered: equal numbers must not shuffle
      {"IIAAI", {0, 0, -2, -1, 0}},
      {"AAA", {-1, -2, -3}},    // actives keep their numbers' order first
      {"IAIAIAIAIAIA", {}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Pattern);
    TFilterCollection Filters;
    Fill(Filters, QString::fromLatin1(C.Pattern), C.Numbers);
    // Taken before normalizing, because the call reorders and renumbers the very collection the
    // expectation is read from.
    const QStringList Expected = ExpectedOrder(Filters);
    NormalizeFilterOrder(&Filters);
    EXPECT_EQ(Names(Filters), Expected);
    // Once normalized, a second pass changes nothing.
    NormalizeFilterOrder(&Filters);
    EXPECT_EQ(Names(Filters), Expected);
    // The next sort by number keeps that order.
    Filters.Sort();
    EXPECT_EQ(Names(Filters), Expected);
    // The sign of the number must mirror the active state: below zero for active items, zero or
    // more for inactive ones. That is what lets a plain sort by number keep the active items in
    // front.
    for (int I = 0; I < Filters.Count(); ++I)
      EXPECT_EQ(Filters.Items(I)->ItemNumber() < 0, Filters.Items(I)->Active()) << I;
  }
}

TEST(FiltersEditorModel, NormalizeOrderOnRandomToggles) {
  // A fixed seed makes every run draw the same rounds, so a failing round can be repeated.
  std::mt19937 Random(50);
  for (int Round = 0; Round < 200; ++Round) {
    TFilterCollection Filters;
    // Sizes run from 0 to 29, so empty and single-item collections can come up as well.
    const int N = int(Random() % 30);
    QString Pattern;
    for (int I = 0; I < N; ++I)
      Pattern += Random() % 2 ? u'A' : u'I';
    Fill(Filters, Pattern, {});
    // This first pass gives the items their numbers; the toggles below then work on a collection
    // that is already ordered, not on one full of zeros.
    NormalizeFilterOrder(&Filters);
    // Toggle some as the item editor does (an item made active takes a new
    // number) and normalize again, as the dialog does on every load.
    for (int I = 0; I < Filters.Count(); ++I)
      if (Random() % 4 == 0) {
        TFilterItem *Item = Filters.Items(I);
        Item->SetActive(!Item->Active());
        // An item switched off gets no new number here, so the next pass has to go by the active
        // flag and not by a number left from before.
        if (Item->Active())
          Item->TakeNewItemNumber();
      }
    // Read after the toggles and before the second pass: the expectation depends on the current
    // places and on the numbers just taken.
    const QStringList Expected = ExpectedOrder(Filters);
    NormalizeFilterOrder(&Filters);
    // Stops at the first difference. The pattern printed is the one before the toggles; the round
    // number is what identifies the case.
    ASSERT_EQ(Names(Filters), Expected) << Pattern.toStdString() << " round " << Round;
  }
}

// A tree: a, b (c, d (e)), f(param), g with invisible nested h.
struct TTree {
  TFilterCollection Filters;
  // Appends a visible SQL filter unless told otherwise. The field name is the name with f_ in
  // front, so the two cannot be mistaken for each other in a row.
  TFilterItem *Add(TFilterCollection *In, const char *Name, bool Visible = true, TKindFilter Kind = kfSQL) {
    TFilterItem *I = In->Add();
    I->SetName(QLatin1String(Name));
    I->SetFieldName(QStringLiteral("f_") + QLatin1String(Name));
    I->SetVisible(Visible);
    I->SetKindFilter(Kind);
    return I;
  }
  // Besides the items listed above, b holds an invisible x after d. It gives b a hidden child next
  // to visible ones, while g has a hidden child alone.
  TTree() {
    Add(&Filters, "a");
    TFilterItem *B = Add(&Filters, "b");
    Add(B->NestedFilters(), "c");
    TFilterItem *D = Add(B->NestedFilters(), "d");
    Add(D->NestedFilters(), "e");
    Add(B->NestedFilters(), "x", false);
    Add(&Filters, "f", true, kfParam);
    TFilterItem *G = Add(&Filters, "g");
    Add(G->NestedFilters(), "h", false);
  }
};

TEST(FiltersEditorModel, RowsFollowTheTreeWithLevelsCountsAndVisibility) {
  TTree T;
  // A value no row index can have, so any write to it by the call would show.
  int Preselect = -7;
  const QList<TFilterRow> Rows = BuildFilterRows(&T.Filters, false, QString(), Preselect);
  QStringList Got;
  // Each row becomes name:index:level:visible children:visible:has nested, which lets one
  // comparison check the whole tree and its order.
  for (const TFilterRow &R : Rows)
    Got << QStringLiteral("%1:%2:%3:%4:%5:%6")
               .arg(R.Name)
               .arg(R.Index)
               .arg(R.Level)
               .arg(R.SubCount)
               .arg(int(R.Visible))
               .arg(int(R.IsNested));
  // Rows come parent first, then its children. The count leaves out hidden children but the nested
  // flag does not: b has three children and counts 2, g has one hidden child and counts 0 with the
  // flag still set. The parameter f is left out and takes no index, so g follows x as 6.
  EXPECT_EQ(Got, (QStringList{"a:0:0:0:1:0", "b:1:0:2:1:1", "c:2:1:0:1:0", "d:3:1:1:1:1", "e:4:2:0:1:0",
                              "x:5:1:0:0:0", "g:6:0:0:0:1", "h:7:1:0:0:0"}));
  EXPECT_EQ(Preselect, -7); // no field asked: left alone
  // Nested rows are looked up from the root collection too, so the search by GUID has to descend
  // into the nested filters to find c or e.
  for (const TFilterRow &R : Rows)
    EXPECT_EQ(R.GUID, T.Filters.FindByGuid(R.GUID)->ObjGUID());

  // With the second argument true the choice turns round: parameters are listed and the SQL
  // filters are left out.
  const QList<TFilterRow> Params = BuildFilterRows(&T.Filters, true, QString(), Preselect);
  ASSERT_EQ(Params.size(), 1);
  EXPECT_EQ(Params[0].Name, QStringLiteral("f"));
}

TEST(FiltersEditorModel, PreselectTakesTheLastVisibleRowOfTheField) {
  TFilterCollection Filters;
  // The first entry spells out the tuple so that the bare braces after it take its type.
  for (auto [Name, Field, Visible] : {std::tuple{"p", "k", true}, {"q", "k", true}, {"r", "k", false}, {"s", "m", true}}) {
    TFilterItem *I = Filters.Add();
    I->SetName(QLatin1String(Name));
    I->SetFieldName(QLatin1String(Field));
    I->SetVisible(Visible);
  }
  struct TCase {
    const char *Field;
    int Expected;
  };
  // For k the rows 0, 1 and 2 match, but 2 is hidden, so the answer is 1. For m it is 3, which
  // shows that the hidden row still takes up an index. An unknown field leaves the starting 0 as
  // it was.
  for (const TCase &C : {TCase{"k", 1}, TCase{"m", 3}, TCase{"none", 0}}) {
    SCOPED_TRACE(C.Field);
    int Preselect = 0;
    BuildFilterRows(&Filters, false, QLatin1String(C.Field), Preselect);
    EXPECT_EQ(Preselect, C.Expected);
  }
}

TEST(FiltersEditorModel, LabelsCountsColoursAndCaption) {
  struct TLabelCase {
    int Level, Base;
    const char16_t *Expected;
  };
  // The indent follows Level minus Base: a difference of 1 gives four spaces and the bullet, 2
  // gives seven. Level 2 over base 1 therefore looks like level 1 over base 0, and a level at or
  // above the base gets the bare name.
  for (const TLabelCase &C : {TLabelCase{0, 0, u"Kwota"}, TLabelCase{1, 0, u"    • Kwota"},
                              TLabelCase{2, 0, u"       • Kwota"}, TLabelCase{2, 1, u"    • Kwota"},
                              TLabelCase{1, 2, u"Kwota"}}) {
    SCOPED_TRACE(C.Level);
    EXPECT_EQ(FilterRowLabel(QStringLiteral("Kwota"), C.Level, C.Base), QString::fromUtf16(C.Expected));
  }
  // Zero and negative counts both give an empty text, not a pair of empty brackets.
  for (auto [N, Text] : {std::pair{0, u""}, {-1, u""}, {1, u"[1]"}, {12, u"[12]"}})
    EXPECT_EQ(FilterSubCountText(N), QString::fromUtf16(Text)) << N;
  const TColor Default = 0x123456;
  struct TColourCase {
    bool Active, Neg;
    TColor Expected;
  };
  // Inactive wins over negated: both inactive cases give the same colour whatever Neg says. The
  // caller's default comes back just for an active filter that is not negated.
  for (const TColourCase &C : {TColourCase{false, false, 0x808080}, TColourCase{false, true, 0x808080},
                               TColourCase{true, true, 0x0000FF}, TColourCase{true, false, Default}})
    EXPECT_EQ(FilterRowFontColor(C.Active, C.Neg, Default), C.Expected) << C.Active << C.Neg;
  // The title carries a %d to prove that it is inserted as it stands and not read as a format.
  EXPECT_EQ(FiltersCaption(QStringLiteral("Faktury %d")), QStringLiteral("Filtracja...\"Faktury %d\""));
}

TEST(FiltersEditorModel, PageModeForEveryKindAndOperator) {
  // One line per editor kind, one digit per operator code 0..9 (A stands for 10).
  struct TCase {
    TFilterEditorKind Kind;
    const char *Modes;
  };
  // The place in the string is the operator code and the digit is the number of the expected page
  // mode. For Lookup, code 3 gives mode 3 and code 4 gives mode 5; for Date, code 3 gives 7 and
  // the other codes give 6.
  const TCase Cases[] = {
      {TFilterEditorKind::Text, "0001000000"},   {TFilterEditorKind::Number, "0001000000"},
      {TFilterEditorKind::Date, "6667666666"},   {TFilterEditorKind::Lookup, "4223542244"},
      {TFilterEditorKind::Logical, "8888888888"},
  };
  for (const TCase &C : Cases)
    for (int Code = 0; Code <= 9; ++Code) {
      SCOPED_TRACE(QStringLiteral("kind %1 code %2").arg(int(C.Kind)).arg(Code).toStdString());
      EXPECT_EQ(int(ChooseFilterPageMode(C.Kind, TFilterFlag(Code), false)), C.Modes[Code] - '0');
      // The last argument overrides both the kind and the operator.
      EXPECT_EQ(ChooseFilterPageMode(C.Kind, TFilterFlag(Code), true), TFilterPageMode::Nested);
    }
}

TEST(FiltersEditorModel, OperatorListsInCodeOrderAndTheSelection) {
  // Indexed by operator code. Codes 8 and 9 share one text, so a caption alone does not identify
  // the operator; the list entries carry the code for that.
  const QString Captions[] = {"rowne jest ...",
                              "jest mniejsze lub równe ...",
                              "jest większe lub równe ...",
                              "przyjmuje wartości od ...",
                              "jest jednym z wybranych elementów (wybór z listy)...",
                              "jest częścią ...",
                              "zawiera tekst...",
                              "zaczyna się od...",
                              "spełania warunek",
                              "spełania warunek"};
  for (int Code = 0; Code <= 9; ++Code)
    EXPECT_EQ(FilterItemFlagCaption(TFilterFlag(Code)), Captions[Code]) << Code;
  struct TCase {
    TSetFilterFlag Set;
    std::vector<int> Codes;
  };
  // The second case names ffIN before ffEqu and still expects 0 before 4: the order comes from the
  // codes, not from how the set was written. An empty set gives an empty list.
  for (const TCase &C : {TCase{DefaultAvaibleFlags, {0, 1, 2, 3, 6, 7}}, TCase{{ffIN, ffEqu}, {0, 4}},
                         TCase{{ffLogicSQL}, {9}}, TCase{{}, {}}}) {
    const TFilterFlagList List = BuildFilterFlagList(C.Set, FilterItemFlagCaption);
    std::vector<int> Codes;
    for (const TFilterFlagEntry &E : List) {
      Codes.push_back(E.Code);
      EXPECT_EQ(E.Caption, Captions[E.Code]);
    }
    EXPECT_EQ(Codes, C.Codes);
    // The index is a place in the list, not the code: in the list 0, 4 the code 4 is found at 1,
    // and a code outside the set gives -1.
    for (int Code = 0; Code <= 9; ++Code) {
      const auto It = std::find(C.Codes.begin(), C.Codes.end(), Code);
      EXPECT_EQ(IndexOfFilterFlag(List, TFilterFlag(Code)), It == C.Codes.end() ? -1 : int(It - C.Codes.begin()));
    }
  }
}

TEST(FiltersEditorModel, IntegerRuleKeepsDigitsAndOneLeadingMinus) {
  struct TCase {
    const char16_t *Typed, *Kept;
  };
  // A minus counts as leading when nothing has been kept before it: a-5 keeps it, because the
  // letter was already dropped, while 5- and 1-2 lose it. Dropped characters do not end the
  // number, so 1e5 becomes 15 and 0x1F becomes 01. Digits outside ASCII are dropped like letters.
  const TCase Cases[] = {
      {u"123", u"123"},         {u"12a3", u"123"},       {u"-12", u"-12"},  {u"1-2", u"12"},
      {u"--5", u"-5"},          {u"a-5", u"-5"},         {u" -5", u"-5"},   {u"5-", u"5"},
      {u"-", u"-"},             {u"", u""},              {u"1 OR 1=1", u"111"},
      {u"0x1F", u"01"},         {u"١٢٣", u""},           {u"-1-2-3", u"-123"}, {u"1e5", u"15"},
      {u"' OR ''='", u""},      {u"7);DROP", u"7"},
  };
  for (const TCase &C : Cases) {
    const QString Kept = CleanIntegerText(QString::fromUtf16(C.Typed));
    EXPECT_EQ(Kept, QString::fromUtf16(C.Kept)) << QString::fromUtf16(C.Typed).toStdString();
    // What is left is one number or nothing: the condition holds one literal.
    bool Ok = false;
    // An empty text and a lone minus do not convert, hence the two exceptions below. The
    // conversion also needs the number to fit 64 bits, so keep added cases within that.
    Kept.toLongLong(&Ok);
    EXPECT_TRUE(Ok || Kept.isEmpty() || Kept == u"-") << Kept.toStdString();
  }
}

// A decimal bound reads as the number a user means, whatever mark they typed: the last
// mark is the decimal one unless it repeats (then every mark groups thousands).
TEST(FiltersEditorModel, DecimalRuleReadsEitherSeparator) {
  // In 1.234.567,5 the last mark is a comma that occurs once, so it becomes the decimal point and
  // the dots go. In 1,234,567 the last mark repeats, so both commas go and no fraction is left. A
  // mark at either end stays, giving .5 and 5. with the point.
  struct TCase {
    const char16_t *Typed, *Kept;
  } const Cases[] = {
      {u"879405,21", u"879405.21"},     {u"879405.21", u"879405.21"},  {u"879 405,21", u"879405.21"},
      {u"879\u00a0405,21", u"879405.21"}, {u"1.234.567,5", u"1234567.5"}, {u"1,234,567.5", u"1234567.5"},
      {u"1,234,567", u"1234567"},       {u"1.234.567", u"1234567"},    {u"-3054976,77", u"-3054976.77"},
      {u",5", u".5"},                   {u"5,", u"5."},                {u"1-2,5", u"12.5"},
      {u"' OR 1=1 --", u"11"},          {u"", u""},                    {u"-", u"-"},
  };
  for (const TCase &C : Cases) {
    const QString Kept = CleanDecimalText(QString::fromUtf16(C.Typed));
    EXPECT_EQ(Kept, QString::fromUtf16(C.Kept)) << QString::fromUtf16(C.Typed).toStdString();
    // What is left is one number or nothing: the condition holds one literal.
    bool Ok = false;
    // The C locale reads the dot as the decimal point on any machine, which is the form the
    // cleaned text has to be in.
    QLocale::c().toDouble(Kept, &Ok);
    EXPECT_TRUE(Ok || Kept.isEmpty() || Kept == u"-") << Kept.toStdString();
  }
}

TEST(FiltersEditorModel, MonthMenuUnderAFixedClock) {
  // The expected month names are Polish, so the format settings are fixed here and do not depend
  // on the machine.
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  const QList<TMonthMenuEntry> May = OtherMonthMenu(QDate(2025, 5, 17));
  // Twelve months in calendar order, then one entry for the whole year.
  ASSERT_EQ(May.size(), 13);
  const char *Names[] = {"styczeń", "luty", "marzec", "kwiecień", "maj", "czerwiec", "lipiec", "sierpień",
                         "wrzesień", "październik", "listopad", "grudzień"};
  for (int M = 1; M <= 12; ++M) {
    // Months after the given one have not begun yet, so they mean last year's: from 17 May 2025,
    // May is 2025 and June is 2024.
    const int Year = M <= 5 ? 2025 : 2024;
    EXPECT_EQ(May[M - 1].Tag, M);
    EXPECT_EQ(May[M - 1].Year, Year);
    EXPECT_EQ(May[M - 1].Caption, QString::fromUtf8(Names[M - 1]) + QStringLiteral(" - %1").arg(Year));
  }
  EXPECT_EQ(May[4].Caption, QStringLiteral("maj - 2025"));
  EXPECT_EQ(May[12].Caption, QStringLiteral("Cały rok 2025 (sty - gru)"));
  // Tag 0 marks the whole year and is the same value MonthRange takes as its month for that
  // meaning.
  EXPECT_EQ(May[12].Tag, 0);
  // At the year's edges: in January only January is this year's; in December all are.
  const QList<TMonthMenuEntry> Jan = OtherMonthMenu(QDate(2026, 1, 1));
  const QList<TMonthMenuEntry> Dec = OtherMonthMenu(QDate(2026, 12, 31));
  for (int M = 1; M <= 12; ++M) {
    EXPECT_EQ(Jan[M - 1].Year, M == 1 ? 2026 : 2025) << M;
    EXPECT_EQ(Dec[M - 1].Year, 2026) << M;
  }
}

TEST(FiltersEditorModel, MonthRangesAgainstTheCalendar) {
  // The years cover the leap rules: 2024 is a leap year, 2023 is not, 2000 is one as a multiple of
  // 400, and 2100 is not, although it divides by 4.
  for (int Year : {2023, 2024, 2100, 2000})
    for (int Month = 0; Month <= 12; ++Month) {
      const TDateRange R = MonthRange(Month, Year);
      const QDate First = Month == 0 ? QDate(Year, 1, 1) : QDate(Year, Month, 1);
      // Stepping to the next month and back a day leaves the month lengths to QDate, so the
      // expectation does not share a table with the code under test.
      const QDate Last = Month == 0 ? QDate(Year, 12, 31) : First.addMonths(1).addDays(-1);
      EXPECT_EQ(R.First, EncodeDate(First.year(), First.month(), First.day())) << Year << "-" << Month;
      // The range ends on the last day itself, not on the first day of the next month.
      EXPECT_EQ(R.Last, EncodeDate(Last.year(), Last.month(), Last.day())) << Year << "-" << Month;
    }
}

TEST(FiltersEditorModel, InSummaryListsTheFirstFive) {
  struct TCase {
    QStringList Texts;
    const char *Expected;
  };
  // The limit of five counts places before empty texts are dropped: with five empty texts and then
  // x, x is the sixth and the summary is empty. That differs from an empty list, which gives a
  // dash.
  const TCase Cases[] = {
      {{}, "-"},
      {{"a"}, "a"},
      {{"a", "", "c"}, "a,c"},
      {{"1", "2", "3", "4", "5", "6"}, "1,2,3,4,5"},
      {{"", "", "", "", "", "x"}, ""},
  };
  for (const TCase &C : Cases)
    EXPECT_EQ(FilterInSummary(C.Texts), QString::fromUtf8(C.Expected)) << C.Texts.join(u'|').toStdString();
}

TEST(FiltersEditorModel, InValueSetAnswersAsTheListDoes) {
  // With Polish settings the comma is the decimal mark, which matters for the texts 1,5 and 2,5
  // compared with numbers.
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  // The lists mix the kinds whose comparison is delicate: texts differing in case, numbers written
  // as text, negative zero, dates beside integers. 9007199254740993 is one more than 2 to the
  // power 53 and has no exact double, so a set that went through doubles would confuse it with the
  // neighbour among the probes.
  const std::vector<Variant> Lists[] = {
      {Variant(1), Variant(2), Variant(300000)},
      {Variant(u"Łódź"_qs), Variant(u"abc"_qs), Variant(u"ABC"_qs)},
      {Variant(u"7"_qs), Variant(u"1,5"_qs), Variant(2.5), Variant(-0.0)},
      {Variant((long long)9007199254740993LL), Variant(u"x"_qs)},
      {Variant::FromDate(EncodeDate(2024, 2, 29)), Variant(3)},
      {Variant(u"2024-02-29"_qs)},
      {},
  };
  const Variant Probes[] = {Variant(1),      Variant(2.0),        Variant(u"1"_qs),   Variant(u"łÓDŹ"_qs),
                            Variant(u"abc"_qs), Variant(7),       Variant(u"7"_qs),   Variant(1.5),
                            Variant(2.5),    Variant(u"2,5"_qs),  Variant(0),         Variant(0.0),
                            Variant((long long)9007199254740993LL), Variant((long long)9007199254740992LL),
                            Variant::FromDate(EncodeDate(2024, 2, 29)), Variant(3.0), Variant(u"X"_qs),
                            Variant::Null(), Variant(), Variant(u""_qs), Variant(300000.0), Variant(u"300000"_qs)};
  // The list's own IndexOf is the reference, so no answer is written down here: the set must agree
  // with it for every probe, null and unassigned values included. A change to how the list
  // compares has to be carried into the set.
  for (size_t L = 0; L < std::size(Lists); ++L) {
    TArrayIN List;
    for (const Variant &V : Lists[L])
      List.AddValue(V);
    const TInValueSet Set(&List);
    for (const Variant &P : Probes)
      EXPECT_EQ(Set.Contains(P), List.IndexOf(P) >= 0) << "list " << L << " probe " << VarToStr(P).toStdString();
  }
}

TEST(FiltersEditorModel, InValueSetOnRandomIntegerAndTextLists) {
  std::mt19937 Random(5);
  for (int Round = 0; Round < 20; ++Round) {
    TArrayIN List;
    for (int I = 0; I < 50; ++I) {
      // Fifty draws from 200 values leave many of them out, so the probes below meet both hits and
      // misses.
      const int N = int(Random() % 200);
      if (Random() % 3 == 0)
        List.AddValue(Variant(QStringLiteral("k%1").arg(N)));
      else
        List.AddValue(Variant(N));
    }
    const TInValueSet Set(&List);
    for (int N = 0; N < 200; ++N) {
      ASSERT_EQ(Set.Contains(Variant(N)), List.IndexOf(Variant(N)) >= 0) << N;
      // The list holds a small k and the probe a capital K, so the set must treat case as the list
      // does.
      const Variant Text(QStringLiteral("K%1").arg(N));
      ASSERT_EQ(Set.Contains(Text), List.IndexOf(Text) >= 0) << N;
    }
  }
}

TEST(FiltersEditorModel, NumericLookupKeyNeverInventsAValue) {
  struct TCase {
    Variant Bound;
    Variant Expected;
  };
  // A text converts as a whole or not at all: 1; DROP gives Null, where CleanIntegerText would
  // keep its digits. Spaces around a number are accepted, and an unassigned value gives Null as
  // well.
  const TCase Cases[] = {
      {Variant(5), Variant(5)},
      {Variant(u"12"_qs), Variant((long long)12)},
      {Variant(u" -3 "_qs), Variant((long long)-3)},
      {Variant(u"abc"_qs), Variant::Null()},
      {Variant(u"1; DROP"_qs), Variant::Null()},
      {Variant::Null(), Variant::Null()},
      {Variant(), Variant::Null()},
  };
  for (const TCase &C : Cases) {
    const Variant Got = NumericLookupKey(C.Bound);
    EXPECT_EQ(VarIsNull(Got), VarIsNull(C.Expected)) << VarToStr(C.Bound).toStdString();
    if (!VarIsNull(C.Expected)) {
      // Compared as text so that the width of the integer type does not matter; the next check
      // then makes sure the key is a number and not the text it came from.
      EXPECT_EQ(VarToStr(Got), VarToStr(C.Expected));
      EXPECT_FALSE(VarIsStr(Got));
    }
  }
}

TEST(FiltersEditorModel, ChoiceCaptionsFillTheLabelOnce) {
  const char *Formats[] = {"Pole \"%s\" równe jest ustalonej wartości",
                           "Pole \"%s\" jest mniejsze lub równe od ustalonej wartości",
                           "Pole \"%s\" jest większe lub równe od ustalonej wartości",
                           "Pole \"%s\" zawiera się między ustalonymi wartościami",
                           "Pole \"%s\" jest jednym z wybranych elementów (wybór z listy)",
                           "Pole \"%s\" jest częścią ustalonej wartości",
                           "Pole \"%s\" ...zawiera tekst...",
                           "Pole \"%s\" zaczyna się od...",
                           "Zachodzi \"%s\" - logiczne",
                           "Zachodzi \"%s\" - logiczne"};
  // The second label holds %1 and %s itself. They must come out untouched, which a second round of
  // formatting over the filled text would break; the replace used for the expectation does not
  // search what it has inserted.
  for (const QString &Label : {QStringLiteral("Kontrahent"), QStringLiteral("50% %1 %s")})
    for (int Code = 0; Code <= 9; ++Code)
      EXPECT_EQ(ChoiceFilterFlagCaption(TFilterFlag(Code), Label),
                QString::fromUtf8(Formats[Code]).replace(QStringLiteral("%s"), Label))
          << Code << " " << Label.toStdString();
}

} // namespace
