// The quick field filter: every value of the list, hostile texts and numbers under
// Polish settings included, filters to exactly the rows holding it (counted from the
// rows as they were inserted); the empty choice, switching fields, the drop-down's
// size, the title combo and the distinct-value list.

#include "UiTestSupport.h"

#include "framework/ui/JDBAutoField.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace AutoFieldFilterTest {

// One inserted row, kept as plain values so the expected counts can be computed without asking the
// data set. An empty City is inserted as Null, which makes it a different value from an empty
// text.
struct TFilterRow {
  std::optional<QString> City;
  double Amount;
  int Day; // days after 2024-01-01
  int N;
};

// The rows hold near misses on purpose: "Kraków" beside "kraków" shows whether letter case counts,
// and "ab*" beside "abc" shows whether the star acts as a wildcard. Repeated values matter too,
// since a filter that stops at one row would then give the wrong count; 1.5, for example, stands
// in four rows.
const std::vector<TFilterRow> FilterRows = {
    {QStringLiteral("Kraków"), 1.5, 0, 1},   {QStringLiteral("O'Hara"), 2.25, 1, 2},  {QStringLiteral("a\\b"), 1.5, 2, 3},   {QStringLiteral("ab*"), 0.1, 0, 1},
    {QStringLiteral("abc"), 0.1, 1, 4},      {std::nullopt, -3.0, 2, 5},  {QStringLiteral("Kraków"), 7.0, 3, 6}, {QStringLiteral("kraków"), 1.5, 0, 1},
    {QStringLiteral("O'Hara"), 1e-7, 4, 2},  {std::nullopt, 1.5, 0, 7},   {QStringLiteral("x'' y"), 123456789.125, 1, 8},
};

// Owner has to stay declared before D and F, because their initialisers pass its address and
// members are constructed in declaration order. Each test gets its own data set and filter, so a
// filter left on by one test cannot reach the next.
struct FilterFixture : UiFixture {
  TComponent Owner;
  TClientDataSet *D = new TClientDataSet(&Owner);
  TAutoFieldFilter *F = new TAutoFieldFilter(&Owner);

  FilterFixture() {
    D->FieldDefs().Add(QStringLiteral("CITY"), ftString, 30);
    D->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
    D->FieldDefs().Add(QStringLiteral("DAY"), ftDate);
    D->FieldDefs().Add(QStringLiteral("N"), ftInteger);
    D->CreateDataSet();
    // The rows go in before the filter component is attached, so each insertion meets an
    // unfiltered data set. Day is added to the encoded date as whole days: 1 becomes 2024-01-02.
    for (const TFilterRow &R : FilterRows)
      D->AppendRecord({R.City ? Variant(*R.City) : Null(), R.Amount,
                       Variant::FromDate(EncodeDate(2024, 1, 1) + R.Day), R.N});
    F->SetDataSet(D);
  }

  // Counts by walking D from First to Eof, so it sees the rows the current filter lets through. It
  // leaves D at the end, so code after it must not rely on the current row.
  int Visible() {
    int Count = 0;
    for (D->First(); !D->Eof(); D->Next())
      ++Count;
    return Count;
  }
};

using AutoFieldFilter = FilterFixture;

TEST_F(AutoFieldFilter, EveryListedValueFiltersExactlyItsRows) {
  struct TCase {
    const char *Field;
    Variant Value;
    std::function<bool(const TFilterRow &)> Holds;
  };
  // Each predicate restates the expected match in C++ on the inserted rows, independently of the
  // filter text. "Kraków" must give 2 rows, not 3, because "kraków" differs in case; "ab*" must
  // give 1, leaving "abc" out; Null must give the 2 rows without a city.
  const TCase Cases[] = {
      {"CITY", Variant(QStringLiteral("Kraków")), [](const TFilterRow &R) { return R.City == QStringLiteral("Kraków"); }},
      {"CITY", Variant(QStringLiteral("O'Hara")), [](const TFilterRow &R) { return R.City == QStringLiteral("O'Hara"); }},
      {"CITY", Variant(QStringLiteral("a\\b")), [](const TFilterRow &R) { return R.City == QStringLiteral("a\\b"); }},
      {"CITY", Variant(QStringLiteral("ab*")), [](const TFilterRow &R) { return R.City == QStringLiteral("ab*"); }},
      {"CITY", Variant(QStringLiteral("x'' y")), [](const TFilterRow &R) { return R.City == QStringLiteral("x'' y"); }},
      {"CITY", Null(), [](const TFilterRow &R) { return !R.City; }},
      {"AMOUNT", 1.5, [](const TFilterRow &R) { return R.Amount == 1.5; }},
      {"AMOUNT", 0.1, [](const TFilterRow &R) { return R.Amount == 0.1; }},
      {"AMOUNT", 1e-7, [](const TFilterRow &R) { return R.Amount == 1e-7; }},
      {"AMOUNT", -3.0, [](const TFilterRow &R) { return R.Amount == -3.0; }},
      {"AMOUNT", 123456789.125, [](const TFilterRow &R) { return R.Amount == 123456789.125; }},
      {"DAY", Variant::FromDate(EncodeDate(2024, 1, 2)), [](const TFilterRow &R) { return R.Day == 1; }},
      {"N", 1, [](const TFilterRow &R) { return R.N == 1; }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + " = " + VarToStr(C.Value).toStdString());
    F->SetFieldName(QString::fromLatin1(C.Field));
    ASSERT_EQ(F->FieldName(), QString::fromLatin1(C.Field));
    // SelectValue is expected to switch the filter on by itself: no Apply call comes between it
    // and the checks. The assertion also stops the test if the value is not found in the list, as
    // the count would then mean nothing.
    ASSERT_TRUE(F->SelectValue(C.Value));
    EXPECT_TRUE(D->Filtered());
    const auto Expected = std::count_if(FilterRows.begin(), FilterRows.end(), C.Holds);
    EXPECT_EQ(Visible(), Expected) << D->Filter().toStdString();
    F->Apply(false);
  }
}

TEST_F(AutoFieldFilter, TheEmptyChoiceAndSwitchingFieldsRemoveTheFilter) {
  F->SetFieldName(QStringLiteral("CITY"));
  ASSERT_TRUE(F->SelectValue(Variant(QStringLiteral("abc"))));
  // Proves that the filter really narrows the rows to one before it is removed; otherwise the
  // later check for all 11 rows could pass without any filter ever having worked.
  ASSERT_EQ(Visible(), 1);
  // Choosing "  <brak filtrowania>": the selection is Null.
  F->ClearSelection();
  EXPECT_EQ(F->Selection()->Fields()[0]->DisplayText(), TAutoFieldFilter::NoFilterText);
  F->Apply(true);
  EXPECT_TRUE(D->Filter().isEmpty());
  EXPECT_FALSE(D->Filtered());
  EXPECT_EQ(Visible(), int(FilterRows.size()));

  ASSERT_TRUE(F->SelectValue(Variant(QStringLiteral("abc"))));
  // Changing the field must drop the old filter and empty the selection without a call to Apply,
  // since a value picked for CITY has no meaning for N.
  F->SetFieldName(QStringLiteral("N"));
  EXPECT_FALSE(D->Filtered());
  EXPECT_TRUE(D->Filter().isEmpty());
  EXPECT_TRUE(F->Selection()->Fields()[0]->IsNull());
  // A std::map iterates in ascending key order, so it checks the order of the list as well as its
  // contents. N holds 1 to 8 with 1 and 2 repeated, which makes 8 entries from 11 rows.
  std::map<int, int> Distinct;
  for (const TFilterRow &R : FilterRows)
    ++Distinct[R.N];
  ASSERT_EQ(F->Values()->RecordCount(), int(Distinct.size()));
  // It moves in step with the list and is not tested against the end of the map; the asserted
  // equal counts above are what keep it in range.
  auto It = Distinct.begin();
  for (F->Values()->First(); !F->Values()->Eof(); F->Values()->Next(), ++It)
    EXPECT_EQ(F->Values()->FieldByName(QStringLiteral("N"))->AsInteger(), It->first);

  // A field the data set lacks empties the name.
  F->SetFieldName(QStringLiteral("NOPE"));
  EXPECT_TRUE(F->FieldName().isEmpty());
  // With no field name there is nothing to filter by, so even an explicit Apply must leave the
  // data set unfiltered.
  F->Apply(true);
  EXPECT_FALSE(D->Filtered());
}

TEST_F(AutoFieldFilter, DistinctValuesMatchASortedUniqueCopy) {
  TClientDataSet Target;
  ASSERT_TRUE(BuildDistinctValues(D, &Target, QStringLiteral("CITY"), QStringLiteral("DisplayValue")));
  std::vector<QString> Reference;
  bool HasNull = false;
  // Both branches of the conditional are void, so it serves as a short if and else: a city is
  // collected, a missing one only sets the flag. Nulls are counted apart because they add a single
  // entry however many rows have them.
  for (const TFilterRow &R : FilterRows)
    R.City ? Reference.push_back(*R.City) : void(HasNull = true);
  // std::unique removes only adjacent equal texts, so the sort has to come first. Seven different
  // cities remain, and the Null entry makes 8 records.
  std::sort(Reference.begin(), Reference.end(), [](const QString &A, const QString &B) {
    return QString::localeAwareCompare(A, B) < 0;
  });
  Reference.erase(std::unique(Reference.begin(), Reference.end()), Reference.end());
  ASSERT_EQ(Target.RecordCount(), int(Reference.size()) + (HasNull ? 1 : 0));
  std::vector<QString> Got;
  for (Target.First(); !Target.Eof(); Target.Next())
    if (!Target.Fields()[0]->IsNull())
      Got.push_back(Target.FieldByName(QStringLiteral("DisplayValue"))->AsString());
  // Both sides are sorted with the same comparison, so this check covers which texts are present
  // and how often, not the order in which the target lists them.
  std::sort(Got.begin(), Got.end(), [](const QString &A, const QString &B) {
    return QString::localeAwareCompare(A, B) < 0;
  });
  EXPECT_EQ(Got, Reference);
  EXPECT_EQ(Target.IndexFieldNames(), QStringLiteral("CITY"));
  EXPECT_FALSE(BuildDistinctValues(D, &Target, QStringLiteral("MISSING"), QString()));
}

// Each field kind: every distinct value once (texts differing only in case are
// distinct, -0 and 0 are one number, 0.1 + 0.2 and 0.3 are two), Null once, the list in
// ascending order; checked against a std::set of the inserted values.
TEST_F(AutoFieldFilter, DistinctValuesOfEachKindOnceInAscendingOrder) {
  TClientDataSet Rows;
  Rows.FieldDefs().Add(QStringLiteral("T"), ftString, 20);
  Rows.FieldDefs().Add(QStringLiteral("I"), ftInteger);
  Rows.FieldDefs().Add(QStringLiteral("F"), ftFloat);
  Rows.FieldDefs().Add(QStringLiteral("D"), ftDate);
  Rows.CreateDataSet();
  // In binary floating point 0.1 + 0.2 gives 0.30000000000000004, which is not the double nearest
  // 0.3, so the list must keep both.
  const double Sum = 0.1 + 0.2;
  // The empty text and nullptr both appear, so an empty text must be listed as a value of its own
  // and not merged with Null. The ten entries come down to six texts and one Null.
  const char *const Texts[] = {"Kraków", "kraków", "KRAKÓW", "Kraków", nullptr, "a\\b", "", nullptr, "zz", "a\\b"};
  const std::optional<int> Ints[] = {3, 1, 3, -2, std::nullopt, 1, 0, 0, 70000, -2};
  const std::optional<double> Floats[] = {1.5, -0.0, 0.0, Sum, 0.3, 1.5, std::nullopt, 2, -1e300, Sum};
  const int Days[] = {5, 1, 5, 0, 400, 1, 2, 2, 3, 400};
  std::set<QString> TextSet;
  std::set<double> IntSet, FloatSet, DaySet;
  for (int R = 0; R < 10; ++R) {
    const TDateTime Day = EncodeDate(2024, 1, 1) + Days[R];
    Rows.AppendRecord({Texts[R] ? Variant(QString::fromUtf8(Texts[R])) : Null(), Ints[R] ? Variant(*Ints[R]) : Null(),
                       Floats[R] ? Variant(*Floats[R]) : Null(), Variant::FromDate(Day)});
    if (Texts[R])
      TextSet.insert(QString::fromUtf8(Texts[R]));
    if (Ints[R])
      IntSet.insert(*Ints[R]);
    // The set's ordering already treats -0.0 and 0.0 as one key; the replacement makes the stored
    // key the positive zero whichever comes first.
    if (Floats[R])
      FloatSet.insert(*Floats[R] == 0 ? 0.0 : *Floats[R]);
    DaySet.insert(Day);
  }
  // Guards the test data itself: -1e300, 0, 0.3, the sum, 1.5 and 2 make six. A different count
  // would mean the two values near 0.3 had merged or the zeros had split.
  ASSERT_EQ(FloatSet.size(), 6u);
  struct TCase {
    const char *Field;
    const std::set<double> *Numbers; // nil: the texts
    bool Null;
  } const Cases[] = {{"T", nullptr, true}, {"I", &IntSet, true}, {"F", &FloatSet, true}, {"D", &DaySet, false}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Field);
    TClientDataSet Target;
    ASSERT_TRUE(BuildDistinctValues(&Rows, &Target, QString::fromLatin1(C.Field), QStringLiteral("DisplayValue")));
    int Nulls = 0;
    std::vector<QString> Texts;
    std::vector<double> Numbers;
    for (Target.First(); !Target.Eof(); Target.Next()) {
      TField *V = Target.Fields()[0];
      if (V->IsNull())
        ++Nulls;
      else if (C.Numbers)
        Numbers.push_back(V->AsFloat());
      else
        Texts.push_back(V->AsString());
    }
    EXPECT_EQ(Nulls, C.Null ? 1 : 0);
    if (C.Numbers) {
      // Comparing whole vectors checks order and uniqueness at once, because the set yields its
      // values ascending and without repeats.
      EXPECT_EQ(Numbers, std::vector<double>(C.Numbers->begin(), C.Numbers->end()));
    } else {
      // Turning the list into a set finds missing or foreign texts but hides repeats; the size
      // check that follows catches those. The order of the texts is not compared here.
      EXPECT_EQ(std::set<QString>(Texts.begin(), Texts.end()), TextSet);
      EXPECT_EQ(Texts.size(), TextSet.size());
    }
  }
}

TEST_F(AutoFieldFilter, DropDownSizeFollowsTheValuesAndTheField) {
  // 40 distinct integers in a second data set.
  TClientDataSet Many;
  Many.FieldDefs().Add(QStringLiteral("K"), ftInteger);
  Many.FieldDefs().Add(QStringLiteral("S"), ftString, 100);
  Many.CreateDataSet();
  // K gets 40 different numbers, while S gets only "0", "1" and "2". The two fields therefore test
  // a list longer than the drop-down shows and one that fits.
  for (int I = 0; I < 40; ++I)
    Many.AppendRecord({I % 3 == 0 && I < 9 ? I : I + 100, Variant(QString::number(I % 3))});
  // S has three values and expects 4 rows, one more than its values; K has 40 and expects 25, so
  // the height is capped. The widths fit 8 pixels per character between two limits: 20 gives 160,
  // 100 would give 800 but stops at 600, and 5 would give 40 but is raised to the combo's 120.
  struct TCase {
    const char *Field;
    int DisplayWidth;
    int Rows, Width;
  } const Cases[] = {
      {"S", 20, 4, 160},
      {"S", 100, 4, 600},
      {"S", 10, 4, 120}, // the combo's own width wins
      {"K", 5, 25, 120},
  };
  TAutoFieldFilter Filter;
  Filter.SetDataSet(&Many);
  TAutoFieldFilterCombo Combo;
  Combo.resize(120, 21);
  Combo.SetFilter(&Filter);
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Field);
    // The display width is set before the drop-down opens, so that the size measured below belongs
    // to this case.
    Many.FieldByName(QString::fromLatin1(C.Field))->SetDisplayWidth(C.DisplayWidth);
    Combo.DropDownFor(QString::fromLatin1(C.Field));
    EXPECT_EQ(Combo.DropDownRows(), C.Rows);
    EXPECT_EQ(Combo.DropDownWidth(), C.Width);
    EXPECT_TRUE(Combo.isVisible());
    Combo.CloseUp(false);
  }
  // No filter, or a filter without a field: nothing happens.
  TAutoFieldFilterCombo Lone;
  Lone.DropDownFor(QStringLiteral("S"));
  EXPECT_FALSE(Lone.DroppedDown());
}

TEST_F(AutoFieldFilter, AChoiceInTheDropDownFiltersAndTheTitleComboSitsOverTheCell) {
  QWidget Host;
  Host.resize(400, 300);
  TGridList Grid(&Host);
  Grid.resize(400, 300);
  TGridHeaderFilterCombo Combo(&Grid);
  Combo.SetGrid(&Grid);
  Combo.SetFilter(F);
  EXPECT_FALSE(Combo.isVisible());
  // A Qt child widget reports itself visible only when its ancestors are shown, so the host must
  // be shown before the checks on the combo can succeed.
  Host.show();
  TColumnEH Column(nullptr);
  Column.SetFieldName(QStringLiteral("CITY"));
  Combo.ShowAt(&Column, QRect(10, 20, 80, 18));
  // The combo reaches one pixel beyond the cell at the top and at the right: the top moves from 20
  // to 19 and the width grows from 80 to 81. The extra pixel of height keeps the bottom edge at
  // 38.
  EXPECT_EQ(Combo.geometry(), QRect(10, 19, 81, 19));
  EXPECT_EQ(F->FieldName(), QStringLiteral("CITY"));
  EXPECT_EQ(Grid.TitleFilterText(), QStringLiteral("CITY"));
  ASSERT_TRUE(Combo.DroppedDown());
  // The list's first row is the NULL value, the second "a\b"; Enter chooses.
  GuiTest::PressKey(Combo.InnerEdit(), Qt::Key_Down);
  GuiTest::PressKey(Combo.InnerEdit(), Qt::Key_Down);
  GuiTest::PressKey(Combo.InnerEdit(), Qt::Key_Return);
  EXPECT_TRUE(D->Filtered());
  EXPECT_FALSE(Combo.isVisible());
  // The expected count follows the row the value list stands on after Enter, so it holds for
  // whichever entry the keys reached. Null is tested separately, because a missing city never
  // compares equal to a text, not even to an empty one.
  const QString Chosen = F->Values()->FieldByName(QStringLiteral("CITY"))->AsString();
  const auto Expected = std::count_if(FilterRows.begin(), FilterRows.end(), [&](const TFilterRow &R) {
    return F->Values()->FieldByName(QStringLiteral("CITY"))->IsNull() ? !R.City : R.City == Chosen;
  });
  EXPECT_EQ(Visible(), Expected) << D->Filter().toStdString();
}

// Columns named with brackets (issue 64): "Kwota [zł]" raised a filter text error, and
// an alias closing the brackets became a condition of its own.
using AutoFieldFilterNames = UiFixture;

TEST_F(AutoFieldFilterNames, ABracketInTheFieldNameStaysInTheName) {
  TComponent Owner;
  auto *D = new TClientDataSet(&Owner);
  // Placed between brackets unchanged, the second name would read as [j] <> 'zz' OR [j], a
  // condition on another column. The field j is added below so that such a text would name a real
  // column and show up as a wrong count, not as an error.
  const QString Amount = u"Kwota [zł]"_qs, Hostile = u"j] <> 'zz' OR [j"_qs;
  D->FieldDefs().Add(Amount, ftFloat);
  D->FieldDefs().Add(Hostile, ftString, 10);
  D->FieldDefs().Add(u"j"_qs, ftString, 10);
  D->CreateDataSet();
  D->AppendRecord({1.5, Variant(u"v"_qs), Variant(u"a"_qs)});
  D->AppendRecord({2.5, Variant(u"w"_qs), Variant(u"zz"_qs)});
  D->AppendRecord({1.5, Variant(u"w"_qs), Variant(u"b"_qs)});
  auto *F = new TAutoFieldFilter(&Owner);
  F->SetDataSet(D);
  // The case Hostile = "v" tells the readings apart: as one name it matches only the first row,
  // while the split condition would also let in the third, whose j is "b", and give 2.
  const struct {
    QString Field;
    Variant Value;
    int Rows;
  } Cases[] = {{Amount, 1.5, 2}, {Amount, 2.5, 1}, {Hostile, Variant(u"v"_qs), 1}, {Hostile, Variant(u"w"_qs), 2}};
  for (const auto &C : Cases) {
    SCOPED_TRACE((C.Field + u" = "_qs + VarToStr(C.Value)).toStdString());
    F->SetFieldName(C.Field);
    ASSERT_EQ(F->FieldName(), C.Field);
    ASSERT_TRUE(F->SelectValue(C.Value));
    int Visible = 0;
    for (D->First(); !D->Eof(); D->Next())
      ++Visible;
    EXPECT_EQ(Visible, C.Rows) << D->Filter().toStdString();
    F->Apply(false);
  }
}

} // namespace AutoFieldFilterTest
