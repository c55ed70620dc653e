// Row totals over a client data set: every summary function against a plain
// loop over the rows, the edge cases of items and switches, random check and
// uncheck sequences sent by the tag tool against a recomputation from the
// rows, linked aggregate fields and the footer texts under the "," locale.

#include "ErrorOf.h"
#include "LongExpressions.h"

#include "framework/data/JDBCalc.h"
#include "framework/data/JDataSetShell.h"
#include "framework/data/JParser.h"
#include "framework/data/JShellTools.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Variants, so that a row can carry Null in either column.
struct TSaleRow {
  Variant Qty;
  Variant Price;
};

// What the items must show, from the rows themselves.
struct TReference {
  // Rows visited; this is the divisor of the average.
  int Count = 0;
  std::vector<double> Values; // rows with a value
  double Sum() const {
    double S = 0;
    for (double V : Values)
      S += V;
    return S;
  }
  // No values give 0, not the neutral 1 of an empty product, because an item shows 0 when no row
  // is counted. Min and Max follow the same rule.
  double Product() const {
    if (Values.empty())
      return 0;
    double P = 1;
    for (double V : Values)
      P *= V;
    return P;
  }
  double Min() const { return Values.empty() ? 0 : *std::min_element(Values.begin(), Values.end()); }
  double Max() const { return Values.empty() ? 0 : *std::max_element(Values.begin(), Values.end()); }
};

// Joins the parts the totals need: the container reads the data set through the data source, and
// the collection gets the shell, whose TagFieldName says which field marks a row as checked. Owner
// destroys all of them. Tests fill rows, add items and only then switch the container on.
class AggTest : public ::testing::Test {
protected:
  void SetUp() override {
    D = new TClientDataSet(&Owner);
    D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    D->FieldDefs().Add(QStringLiteral("QTY"), ftInteger);
    D->FieldDefs().Add(QStringLiteral("PRICE"), ftFloat);
    D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
    D->FieldDefs().Add(QStringLiteral("TAG"), ftFloat);
    D->CreateDataSet();
    Source = new TDataSource(&Owner);
    Source->SetDataSet(D);
    Shell = new TPersistentDataSetShell(&Owner);
    Shell->SetDataSet(D);
    Shell->TagFieldName = QStringLiteral("TAG");
    Agg = new TAggConteners(&Owner);
    Agg->SetDataSource(Source);
    Agg->AggCollection()->Shell = Shell;
  }
  // Numbers the rows from 1, leaves each one untagged with TAG 0, and ends on the first row.
  void Fill(const std::vector<TSaleRow> &Rows) {
    int Id = 0;
    for (const TSaleRow &R : Rows)
      D->AppendRecord({++Id, R.Qty, R.Price, Variant(u"x"), 0.0});
    D->First();
  }
  // The function is set before the expression because an expression beginning with avg switches
  // the item to sfAvg by itself; in the opposite order the default sfSUM would overwrite that.
  TAggItem *AddItem(const QString &Expr, TSumFunction F = sfSUM) {
    TAggItem *Item = Agg->AggCollection()->Add();
    Item->SetSumFunction(F);
    Item->SetRowExpr(Expr);
    return Item;
  }
  // The reference of an expression "QTY", "PRICE" or "QTY * PRICE" over the
  // rows (all, or only the tagged ones); a Null field gives 0 to an expression.
  TReference Reference(const QString &Expr, bool OnlyTagged) {
    // Walks the data set itself and leaves it behind the last row, so callers must position it
    // again before working on a record.
    TReference R;
    for (D->First(); !D->Eof(); D->Next()) {
      // A row counts as checked when its TAG is not 0.
      if (OnlyTagged && D->FieldByName(QStringLiteral("TAG"))->AsFloat() == 0)
        continue;
      ++R.Count;
      const double Qty = D->FieldByName(QStringLiteral("QTY"))->AsFloat();
      const double Price = D->FieldByName(QStringLiteral("PRICE"))->AsFloat();
      R.Values.push_back(Expr == u"QTY" ? Qty : Expr == u"PRICE" ? Price : Qty * Price);
    }
    return R;
  }
  static double Expected(TSumFunction F, const TReference &R) {
    switch (F) {
    case sfSUM: return R.Sum();
    case sfAvg: return R.Count ? R.Sum() / R.Count : 0;
    case sfMul: return R.Product();
    case sfMin: return R.Min();
    case sfMax: return R.Max();
    }
    // NAN equals nothing, so a function without a case above fails the comparison instead of
    // passing unnoticed.
    return NAN;
  }

  TComponent Owner;
  TClientDataSet *D = nullptr;
  TDataSource *Source = nullptr;
  TPersistentDataSetShell *Shell = nullptr;
  TAggConteners *Agg = nullptr;
};

// With these rows QTY sums to 15, the prices multiply to 13.5, and QTY * PRICE gives 4.5, 4.5,
// 2.5, 4 and 8: sum 23.5, average 4.7, minimum 2.5, maximum 8. The expected numbers are still
// computed from the rows, not typed in.
TEST_F(AggTest, EveryFunctionOverExpressionsEqualsALoopOverTheRows) {
  Fill({{3, 1.5}, {2, 2.25}, {5, 0.5}, {1, 4.0}, {4, 2.0}});
  const struct {
    const char *Expr;
    TSumFunction Function;
  } Cases[] = {
      {"QTY", sfSUM}, {"PRICE", sfSUM}, {"QTY * PRICE", sfSUM}, {"QTY", sfAvg}, {"QTY * PRICE", sfAvg},
      {"PRICE", sfMul}, {"QTY", sfMin}, {"QTY * PRICE", sfMin}, {"PRICE", sfMax}, {"QTY * PRICE", sfMax},
  };
  for (const auto &C : Cases)
    AddItem(QString::fromLatin1(C.Expr), C.Function);
  // Moves to the third row, away from both ends, so the check after activation can tell a restored
  // position from a walk that merely stopped at the start or the end.
  D->Next();
  D->Next();
  Agg->SetActive(true);
  ASSERT_TRUE(Agg->Active());
  EXPECT_EQ(D->FieldByName(QStringLiteral("ID"))->AsInteger(), 3) << "the position comes back";
  // Items were added in the order of Cases, so one index serves both.
  for (int I = 0; I < Agg->AggCollection()->Count(); ++I) {
    SCOPED_TRACE(Cases[I].Expr);
    SCOPED_TRACE(int(Cases[I].Function));
    TAggItem *Item = Agg->AggCollection()->Items(I);
    EXPECT_EQ(Item->RowCount(), 5);
    EXPECT_DOUBLE_EQ(Item->VarResult().AsDouble(),
                     Expected(Cases[I].Function, Reference(QString::fromLatin1(Cases[I].Expr), false)));
    EXPECT_EQ(Item->VarCheckedResult().AsDouble(), 0.0) << "only-checked is off: no checked rows";
  }
  // An integer field totals as an integer.
  EXPECT_EQ(VarType(Agg->AggCollection()->Items(0)->VarResult()), varInt64);
}

TEST_F(AggTest, EdgeCasesOfItemsAndSwitches) {
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  // A Null price and a row whose expression divides by zero.
  Fill({{2, 1.5}, {4, Null()}, {0, 3.0}, {6, 0.5}});
  TAggItem *Avg = AddItem(QStringLiteral("avg(PRICE)"));
  EXPECT_EQ(Avg->SumFunction(), sfAvg) << "an expression beginning with avg";
  TAggItem *MaxOfPrice = AddItem(QStringLiteral("MAX(PRICE)"));
  EXPECT_EQ(MaxOfPrice->SumFunction(), sfSUM) << "MAX of one value: the row's price, totalled";
  TAggItem *Ratio = AddItem(QStringLiteral("PRICE / QTY"));
  // Its expression and its associated field differ on purpose: QTY totals 12 and PRICE 5, so the
  // result shows which of the two was read.
  TAggItem *Field = AddItem(QStringLiteral("QTY"));
  Field->SetAssociateField(QStringLiteral("PRICE"));
  TAggItem *NoField = AddItem(QStringLiteral("QTY"));

  EXPECT_TRUE(VarIsNull(Avg->VarResult())) << "no result before the first calculation";
  EXPECT_EQ(Avg->DisplayResult(), QString());

  // Active on an empty container stays off.
  TAggConteners Empty;
  Empty.SetActive(true);
  EXPECT_FALSE(Empty.Active());

  Agg->SetActive(true);
  // The Null price stays in the divisor: 5 over 4 rows is 1.25, not 5 over 3.
  EXPECT_DOUBLE_EQ(Avg->VarResult().AsDouble(), (1.5 + 0 + 3.0 + 0.5) / 4) << "a Null price counts as 0";
  EXPECT_DOUBLE_EQ(MaxOfPrice->VarResult().AsDouble(), 5.0);
  EXPECT_EQ(Ratio->RowCount(), 4);
  // The rows give 1.5/2 = 0.75, 0/4 = 0, nothing for 3/0, and 0.5/6. The row that divides by zero
  // is still one of the four counted rows.
  EXPECT_DOUBLE_EQ(Ratio->VarResult().AsDouble(), 0.75 + 0 + 0.5 / 6) << "the division by zero adds nothing";
  EXPECT_EQ(Avg->DisplayResult(), QStringLiteral("1,25"));

  // The field-values switch: AssociateField instead of the expression; an
  // item without a field counts the row and adds nothing.
  Agg->AggCollection()->UseFieldValues = true;
  Agg->Recalculate();
  EXPECT_DOUBLE_EQ(Field->VarResult().AsDouble(), 5.0);
  EXPECT_EQ(NoField->RowCount(), 4);
  EXPECT_EQ(NoField->VarResult(), Variant(0));
  EXPECT_EQ(NoField->DisplayResult(), QStringLiteral("0,00"));

  // ClearResults: integer 0 and counts 0.
  Agg->AggCollection()->ClearResults();
  EXPECT_EQ(VarType(Field->VarResult()), varInteger);
  EXPECT_EQ(Field->VarResult(), Variant(0));
  EXPECT_EQ(Field->RowCount(), 0);

  // Without a data set there is nothing to display.
  TAggConteners Alone;
  TAggItem *Lone = Alone.AggCollection()->Add();
  // Assign copies the result along with the expression; the 0 comes from the ClearResults above.
  // Lone belongs to a container without a data set, so it has a value but no text to show.
  Lone->Assign(Avg);
  EXPECT_EQ(Lone->VarResult(), Variant(0));
  EXPECT_EQ(Lone->RowExpr(), QStringLiteral("avg(PRICE)"));
  EXPECT_EQ(Lone->DisplayResult(), QString());

  // An unknown field in an expression names the field.
  Agg->AggCollection()->UseFieldValues = false;
  // This item stays in the collection, so each later recalculation of Agg in this test would fail
  // as well; the steps below do not ask for one.
  AddItem(QStringLiteral("NOPE + 1"));
  try {
    Agg->Recalculate();
    ADD_FAILURE() << "an unknown field must fail";
  } catch (const Exception &E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("NOPE"))) << E.Message().toStdString();
  }
  // The walk disables the controls while it moves through the rows. Were they not given back on an
  // exception, everything bound to the data set would stay frozen.
  EXPECT_FALSE(D->ControlsDisabled()) << "the failed walk gives the controls back";

  // A text that is no number raises and counts nothing.
  TAggConteners Texts;
  TAggItem *Name = Texts.AggCollection()->Add();
  Name->SetRowExpr(QStringLiteral("NAME"));
  Texts.AggCollection()->ClearResults();
  D->First();
  // The exception must come before the row is counted, or the count and the total would no longer
  // agree.
  EXPECT_THROW(Texts.AggCollection()->CalculateAndNotify(D, false, false), Exception);
  EXPECT_EQ(Name->RowCount(), 0);
  EXPECT_EQ(Name->VarResult(), Variant(0));

  // A destroyed data set leaves the container without one, and nothing to display.
  delete D;
  // Owner no longer holds the deleted data set; the pointer is cleared so that nothing in the
  // fixture reaches for it.
  D = nullptr;
  EXPECT_EQ(Agg->AggCollection()->DataSet(), nullptr);
  EXPECT_EQ(Avg->DisplayResult(), QString());
}

// A row expression of a megabyte (one operator, brackets, signs) is a syntax error at
// once; the walk gives the controls back and the item counts again once mended.
TEST_F(AggTest, MegabyteRowExpressionsFailCleanly) {
  using namespace LongExpressions;
  Fill({{2, 1.5}, {3, 2.0}});
  TAggItem *Item = AddItem(QStringLiteral("QTY"));
  // Switched on with a good expression first, so every error below comes from Recalculate on a
  // container already active.
  Agg->SetActive(true);
  for (const QString &Expr : {Chain(u"QTY"_qs, u"+"_qs).Text, Chain(u"PRICE"_qs, u"*"_qs).Text,
                              Nested(u"("_qs, u"QTY"_qs, u")"_qs), Nested(u"-"_qs, u"QTY"_qs, QString())}) {
    SCOPED_TRACE(Expr.left(20).toStdString());
    // Setting the text has to pass; the syntax error is awaited only from the Recalculate below.
    Item->SetRowExpr(Expr);
    EXPECT_TRUE(ErrorOf([&] { Agg->Recalculate(); }).contains(u"Błąd składni"_qs));
    EXPECT_FALSE(D->ControlsDisabled());
  }
  Item->SetRowExpr(QStringLiteral("QTY"));
  Agg->Recalculate();
  // 2 + 3: the failed attempts left nothing behind in the item's total.
  EXPECT_EQ(Item->VarResult().AsDouble(), 5.0);
}

// Taking a row out recomputes products, minimums and maximums over the rows
// still counted: a removed 0 divides nothing, a removed minimum goes.
TEST_F(AggTest, TakingRowsOutRecomputesOverTheRowsLeft) {
  Fill({{0, 1.0}, {2, 2.0}, {5, 3.0}});
  // All three items read the same column, so each row taken out tests a product, a minimum and a
  // maximum at once.
  TAggItem *Mul = AddItem(QStringLiteral("QTY"), sfMul);
  TAggItem *Min = AddItem(QStringLiteral("QTY"), sfMin);
  TAggItem *Max = AddItem(QStringLiteral("QTY"), sfMax);
  Agg->SetActive(true);
  EXPECT_EQ(Mul->VarResult().AsDouble(), 0.0);
  EXPECT_EQ(Min->VarResult().AsDouble(), 0.0);
  EXPECT_EQ(Max->VarResult().AsDouble(), 5.0);
  TAggCollection *C = Agg->AggCollection();
  D->First(); // QTY 0
  // With true as the second argument the current record is taken out of the totals, so the data
  // set has to be positioned before each call. The product was 0 and no division could bring it
  // back; only going over the remaining rows gives 2 * 5 = 10.
  C->CalculateAndNotify(D, true, false);
  EXPECT_EQ(Mul->VarResult().AsDouble(), 10.0);
  EXPECT_EQ(Min->VarResult().AsDouble(), 2.0);
  D->Last(); // QTY 5
  C->CalculateAndNotify(D, true, false);
  EXPECT_EQ(Mul->VarResult().AsDouble(), 2.0);
  EXPECT_EQ(Max->VarResult().AsDouble(), 2.0);
  D->Prior(); // QTY 2, the last one
  C->CalculateAndNotify(D, true, false);
  // With no row left the product returns to 0, not to 1.
  EXPECT_EQ(Mul->VarResult().AsDouble(), 0.0);
  EXPECT_EQ(Min->RowCount(), 0);
}

// Plays 300 random tagging steps without automatic recalculation and 300 with it. After each step
// every item's totals over all rows and over the tagged rows are compared with a fresh walk over
// the data, so a drift in the running totals shows at the step where it begins.
TEST_F(AggTest, TagToolSequencesKeepTotalsEqualToTheRows) {
  // The seed is fixed and the numbers are taken with %, not through a library distribution, so a
  // failing step comes again in each run.
  std::mt19937 Random(20261213);
  std::vector<TSaleRow> Rows;
  // QTY runs from -2 to 4 and PRICE from 0.25 to 4 in quarters. Zeros and negative numbers are
  // wanted: they are the hard cases for products, minimums and maximums when rows leave.
  for (int I = 0; I < 40; ++I)
    Rows.push_back({int(Random() % 7) - 2, (int(Random() % 16) + 1) / 4.0});
  Fill(Rows);
  const struct {
    const char *Expr;
    TSumFunction Function;
  } Items[] = {{"QTY", sfSUM},   {"QTY * PRICE", sfSUM}, {"PRICE", sfAvg}, {"PRICE", sfMul},
               {"QTY", sfMin},   {"QTY * PRICE", sfMax}};
  for (const auto &I : Items)
    AddItem(QString::fromLatin1(I.Expr), I.Function);
  Agg->SetOnlyChecked(true);
  int Calls = 0, MostChecked = 0;
  Agg->SetOnCalcEvent([&](TDataSet *) { ++Calls; });

  for (bool Auto : {false, true}) {
    SCOPED_TRACE(Auto ? "auto recalculation" : "no auto recalculation");
    // Both rounds start without tagged rows, so the second does not inherit the state the first
    // ended in.
    Shell->TagTool()->UntagAll();
    Agg->SetAutoRecalc(Auto);
    Agg->SetActive(true);
    // The collection takes its check field from the shell's TagFieldName; without it the tagged
    // rows could not be told from the others.
    ASSERT_EQ(Agg->AggCollection()->CheckField(), QStringLiteral("TAG"));
    TTagShellTool *Tool = Shell->TagTool();
    for (int Step = 0; Step < 300; ++Step) {
      // The comparison of the step before left the data set behind its last row. From the first
      // row a move of 0 to 39 reaches each of the 40 rows.
      D->First();
      D->MoveBy(int(Random() % 40));
      // Of 20 equally likely numbers 7 tag, 7 untag, 4 toggle and one each tags or untags
      // everything. The bulk steps are rare so that long runs of single changes can build up
      // between them.
      const unsigned Op = Random() % 20;
      if (Op < 7)
        Tool->TagRecord(Random() % 2 == 0);
      else if (Op < 14)
        Tool->UntagRecord(false);
      else if (Op < 18)
        Tool->ToggleTag(true);
      else if (Op == 18)
        Tool->TagAll();
      else
        Tool->UntagAll();
      for (int I = 0; I < Agg->AggCollection()->Count(); ++I) {
        SCOPED_TRACE(Step);
        SCOPED_TRACE(Items[I].Expr);
        TAggItem *Item = Agg->AggCollection()->Items(I);
        const QString Expr = QString::fromLatin1(Items[I].Expr);
        const TReference All = Reference(Expr, false), Tagged = Reference(Expr, true);
        // Tagging must not touch the totals over all rows, so this count stays at 40 throughout.
        EXPECT_EQ(Item->RowCount(), 40);
        EXPECT_EQ(Item->CheckedRowCount(), Tagged.Count);
        MostChecked = std::max(MostChecked, Tagged.Count);
        const double Total = Expected(Items[I].Function, All), Checked = Expected(Items[I].Function, Tagged);
        // The tolerance grows with the total, because a product of 40 prices can be very large or
        // very small; below 1 it stays at an absolute 1e-9.
        EXPECT_NEAR(Item->VarResult().AsDouble(), Total, 1e-9 * std::max(1.0, std::fabs(Total)));
        EXPECT_NEAR(Item->VarCheckedResult().AsDouble(), Checked, 1e-9 * std::max(1.0, std::fabs(Checked)));
        // One wrong total would repeat in nearly every later step, so the test ends at the first
        // failure.
        if (HasFailure())
          return;
      }
    }
  }
  EXPECT_GT(Calls, 0) << "every row taken in or out is announced";
  // Guards against a sequence that passes only because hardly any rows were ever tagged.
  EXPECT_GT(MostChecked, 5) << "the sequence reached many checked rows";
}

TEST_F(AggTest, AggregateFieldsBecomeItemsAndLinkedFieldsFindEachOther) {
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  // Aggregate fields must be in place before the data set opens.
  D->Close();
  auto *Total = new TAggregateField(D);
  Total->SetFieldName(QStringLiteral("SUM_QTY"));
  Total->SetExpression(QStringLiteral("SUM(QTY)"));
  Total->SetDataSet(D);
  D->CreateDataSet();
  Fill({{3, 1.5}, {4, 2.0}});
  auto *Price = qobject_cast<TNumericField *>(D->FieldByName(QStringLiteral("PRICE")));
  // Format and label are set on PRICE alone, so finding them on the aggregate field below proves
  // that linking copied them.
  Price->SetDisplayFormat(QStringLiteral("0.000"));
  Price->SetDisplayLabel(QStringLiteral("Cena"));
  auto *Qty = D->FieldByName(QStringLiteral("QTY"));

  TAggLinkFieldList Links;
  Links.LinkFields(Price, Total);
  EXPECT_EQ(Links.Strings(0), QStringLiteral("PRICE;SUM_QTY"));
  // The index is stored plus one, so a link to the field with index 0 still differs from a Tag of
  // 0.
  EXPECT_EQ(Total->Tag(), Price->Index() + 1);
  EXPECT_EQ(Price->Tag(), 0) << "a data field's Tag keeps it out of updates; left alone";
  EXPECT_EQ(Total->DisplayLabel(), QStringLiteral("Cena"));
  EXPECT_EQ(Total->DisplayFormat(), QStringLiteral("0.000"));
  EXPECT_EQ(Links.FindLinkedField(Price), Total);
  EXPECT_EQ(Links.FindLinkedField(Qty), nullptr);
  // Entries can be added as plain text without a check of the names. This one names a field that
  // does not exist and must be passed over by the searches and by the loading.
  Links.Add(QStringLiteral("QTY;NOPE"));
  Links.Add(QStringLiteral("QTY;SUM_QTY"));
  // Two entries begin with QTY; the later one decides.
  EXPECT_EQ(Links.GetLinkedFieldName(Qty), QStringLiteral("SUM_QTY")) << "the last entry";

  Agg->AggCollection()->LoadFromAggregateFields(Links);
  // Of the three entries two lead to an existing aggregate field, and each of these becomes an
  // item of its own, even though both name SUM_QTY.
  ASSERT_EQ(Agg->AggCollection()->Count(), 2) << "the entry without its aggregate field adds nothing";
  TAggItem *Item = Agg->AggCollection()->Items(0);
  EXPECT_EQ(Item->RowExpr(), QStringLiteral("SUM(QTY)"));
  EXPECT_EQ(Item->AssociateField(), QStringLiteral("PRICE"));
  EXPECT_EQ(Item->DisplayLabel(), QStringLiteral("Cena"));
  EXPECT_EQ(Item->DisplayFormat(), QStringLiteral("0.000"));
  EXPECT_EQ(Item->FieldIndex, Price->Index());
  EXPECT_TRUE(Item->NumericOnly);
  Agg->SetActive(true);
  // SUM over the single value of a row is that value, so the item adds 3 and 4; the linked format
  // then shows it as "7,000".
  EXPECT_EQ(Item->VarResult().AsInteger(), 7);
  EXPECT_EQ(Item->DisplayResult(), QStringLiteral("7,000"));
}

TEST_F(AggTest, FooterTextsUnderTheCommaLocale) {
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  Fill({{1234, 1234.5}, {Null(), Null()}});
  TField *Qty = D->FieldByName(QStringLiteral("QTY"));
  auto *Price = qobject_cast<TNumericField *>(D->FieldByName(QStringLiteral("PRICE")));
  TField *Name = D->FieldByName(QStringLiteral("NAME"));
  // Read from the settings in force, so the expected texts follow the separator whatever character
  // it is.
  const QChar T = FormatSettings().ThousandSeparator;
  struct TCase {
    TField *Field;
    TField *Target;
    const char *Format;
    bool NullRow;
    QString Text;
  };
  // For a Null row the target decides: an integer target shows "0" even for the float source,
  // while a float target shows nothing. Without a display format an integer value is grouped in
  // thousands, but the float keeps its plain "1234,5".
  const TCase Cases[] = {
      {Price, Price, "", false, QStringLiteral("1234,5")},
      {Price, Price, "0.00", false, QStringLiteral("1234,50")},
      {Qty, Qty, "", false, QStringLiteral("1") + T + QStringLiteral("234")},
      {Qty, Qty, "", true, QStringLiteral("0")},
      {Price, Qty, "", true, QStringLiteral("0")},
      {Name, Name, "", false, QStringLiteral("x")},
      {Price, Price, "", true, QString()},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Format);
    SCOPED_TRACE(C.Field->FieldName().toStdString() + " in " + C.Target->FieldName().toStdString());
    C.NullRow ? D->Last() : D->First();
    // Set anew in each case, also those that do not use PRICE, so no format carries over from the
    // case before.
    Price->SetDisplayFormat(QString::fromLatin1(C.Format));
    EXPECT_EQ(GetFieldFooterText(C.Field, C.Target), C.Text);
  }
  // An empty display text of a set value: the target's format, else the
  // currency decimals with thousands separators.
  Price->OnGetText = [](TField *, QString &Text, bool) { Text.clear(); };
  D->First();
  Price->SetDisplayFormat(QString());
  EXPECT_EQ(GetFieldFooterText(Price, Price), QStringLiteral("1") + T + QStringLiteral("234,50"));
  TFloatField Loose(&Owner);
  EXPECT_EQ(GetFieldFooterText(Price, &Loose), QString()) << "a target without an open data set";
}

// A DECIMAL column's footer shows its sum as a float column's footer shows the same
// value under the same display format.
TEST(AggHelpers, DecimalFooterTextFollowsTheFloatOne) {
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  TComponent Owner;
  auto *D = new TClientDataSet(&Owner);
  D->FieldDefs().Add(QStringLiteral("F"), ftFloat);
  // Two decimals are enough for .5 and .25, so the decimal column holds exactly what the float
  // column holds and a difference can only come from the formatting.
  D->FieldDefs().Add(QStringLiteral("B"), ftFMTBcd, 2);
  D->CreateDataSet();
  auto *F = qobject_cast<TNumericField *>(D->FieldByName(QStringLiteral("F")));
  auto *B = qobject_cast<TNumericField *>(D->FieldByName(QStringLiteral("B")));
  ASSERT_TRUE(F && B);
  D->AppendRecord({1234567.5, 1234567.5});
  D->AppendRecord({-0.25, -0.25});
  D->AppendRecord({Null(), Null()});
  for (const char *Format : {"", "0.00", "#,##0.00", "#,##0.0 zł"})
    for (D->First(); !D->Eof(); D->Next()) {
      SCOPED_TRACE(std::string(Format) + " " + F->AsString().toStdString());
      // Read as UTF-8 because the last format contains a letter outside ASCII.
      F->SetDisplayFormat(QString::fromUtf8(Format));
      B->SetDisplayFormat(QString::fromUtf8(Format));
      EXPECT_EQ(GetFieldFooterText(B, B), GetFieldFooterText(F, F));
    }
}

TEST(AggHelpers, NamesAndTypes) {
  TStringList Types, Kinds;
  ListFieldTypeNames(Types);
  ListFieldKindNames(Kinds);
  // The position in the list is the enumeration value, which is what lets the lines below look
  // names up by type.
  ASSERT_EQ(Types.Count(), FieldTypeCount);
  EXPECT_EQ(Types.Strings(ftInteger), QStringLiteral("ftInteger"));
  EXPECT_EQ(Types.Strings(ftFMTBcd), QStringLiteral("ftFMTBcd"));
  ASSERT_EQ(Kinds.Count(), 5);
  EXPECT_EQ(Kinds.Strings(0), QStringLiteral("fkData"));
  EXPECT_EQ(Kinds.Strings(4), QStringLiteral("fkAggregate"));
  const TFieldType Yes[] = {ftSmallint, ftInteger, ftWord,    ftFloat,   ftCurrency,  ftBCD,  ftDate,
                            ftTime,     ftDateTime, ftAutoInc, ftLargeint, ftTimeStamp, ftFMTBcd};
  // Goes through every type, so those not listed in Yes are checked to be refused. Comparing the
  // count with 1 also catches a type listed twice.
  for (int I = 0; I < FieldTypeCount; ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(IsNumericOrDateFieldType(TFieldType(I)), std::count(std::begin(Yes), std::end(Yes), TFieldType(I)) == 1);
  }
}

// Totals of one item from the values of its rows (Null: a row without a
// value), as a user would compute them: integer sums while every value is an
// integer and the sum fits, products with a zero 0, the first minimum and the
// last maximum in row order.
Variant ExpectedTotal(TSumFunction F, const std::vector<Variant> &Rows) {
  std::vector<Variant> Values;
  for (const Variant &V : Rows)
    if (!VarIsNull(V))
      Values.push_back(V);
  // Without any value the total is an integer 0. The type matters, because ExpectSameTotal
  // compares types before values.
  Variant Total(0);
  if (!Values.empty()) {
    switch (F) {
    case sfSUM:
    case sfAvg: {
      long long IntSum = 0;
      bool Ints = true;
      double Sum = 0;
      for (const Variant &V : Values) {
        // The floating sum is kept up for every value, so it is complete when the integer sum has
        // to be given up half way.
        Sum += V.AsDouble();
        // Booleans are ordinal but do not count as integers here. Once Ints is false the short
        // circuit stops further additions, so an overflowed IntSum is neither used nor carried on.
        Ints = Ints && VarIsOrdinal(V) && !VarIsType(V, varBoolean) &&
               !__builtin_add_overflow(IntSum, static_cast<long long>(V.AsInt64()), &IntSum);
      }
      Total = Ints ? Variant(IntSum) : Variant(Sum);
      break;
    }
    case sfMul: {
      double Product = 1;
      for (const Variant &V : Values)
        Product *= V.AsDouble();
      // A zero product is the integer 0, although other products are floating numbers.
      Total = Product == 0 ? Variant(0) : Variant(Product);
      break;
    }
    case sfMin:
    case sfMax:
      // A strict < keeps the first of equal minimums, while >= moves on to the last of equal
      // maximums. Equal values may differ in type, so the choice can show in the result.
      Total = Values[0];
      for (const Variant &V : Values)
        if (F == sfMin ? V.AsDouble() < Total.AsDouble() : V.AsDouble() >= Total.AsDouble())
          Total = V;
      break;
    }
  }
  // Divides by all rows, including those without a value: QTY sums to 8 over 6 rows, one of them
  // Null, and gives 8/6. The result is a floating number even when the sum was an integer.
  if (F == sfAvg && !Rows.empty())
    Total = Variant(Total.AsDouble() / double(Rows.size()));
  return Total;
}

// The type is compared first, so an integer total that turned into an equal floating one is still
// a failure; the value is then compared in the way the expected type asks for.
void ExpectSameTotal(const Variant &Actual, const Variant &Expected) {
  EXPECT_EQ(VarType(Actual), VarType(Expected)) << VarToStr(Actual).toStdString() << " / " << VarToStr(Expected).toStdString();
  if (VarIsFloat(Expected))
    EXPECT_DOUBLE_EQ(Actual.AsDouble(), Expected.AsDouble());
  else
    EXPECT_EQ(Actual.AsInt64(), Expected.AsInt64());
}

// Every kind of item over integer, large integer, small integer, float,
// currency and text fields with Null values, through expressions and through
// the field-values switch, over all rows and the checked ones: the totals
// equal those of the rows' values computed one by one with variants and a
// parser of their own.
TEST(AggReadings, EveryItemKindEqualsTheRowsValuesOneByOne) {
  TComponent Owner;
  auto *D = new TClientDataSet(&Owner);
  const struct {
    const char *Name;
    TFieldType Type;
  } Fields[] = {{"QTY", ftInteger},  {"BIG", ftLargeint}, {"SMALL", ftSmallint}, {"PRICE", ftFloat},
                {"CASH", ftCurrency}, {"NAME", ftString},   {"TAG", ftFloat}};
  for (const auto &F : Fields)
    D->FieldDefs().Add(QString::fromLatin1(F.Name), F.Type, F.Type == ftString ? 10 : 0);
  D->CreateDataSet();
  const Variant N = Null();
  // Two such values pass the largest 64-bit integer, 9223372036854775807, so the sum of BIG over
  // all rows must turn into a floating number. The checked rows hold only one of them, with -5 and
  // 1, and their sum 8999999999999999996 stays an integer.
  const long long Huge = 9000000000000000000LL;
  // Each column has a Null or a zero somewhere. SMALL is 0 in the second row and Null in the
  // third, so the divisions by it meet a zero divisor in both.
  const std::vector<std::vector<Variant>> Rows = {
      {3, Huge, 2, 1.5, 1.23456, Variant(u"7"), 1.0},   {N, Huge, 0, 2.25, N, Variant(u"x"), 0.0},
      {-4, -5LL, N, N, 10.5, N, 1.0},                    {0, 7LL, -3, 0.1, 0.00005, Variant(u"2,5"), 0.0},
      {6, N, 4, -2.75, 3.33333, Variant(u"abc"), 1.0},   {3, 1LL, 2, 1.5, 1.23456, Variant(u"7"), 1.0},
  };
  for (const auto &R : Rows)
    D->AppendRecord(R);
  auto *Source = new TDataSource(&Owner);
  Source->SetDataSet(D);
  auto *Shell = new TPersistentDataSetShell(&Owner);
  Shell->SetDataSet(D);
  Shell->TagFieldName = QStringLiteral("TAG");
  auto *Agg = new TAggConteners(&Owner);
  Agg->SetDataSource(Source);
  Agg->AggCollection()->Shell = Shell;
  Agg->SetOnlyChecked(true);

  // Expression and field often name different columns, so an item that ignored the switch would
  // give a wrong total. The one with an empty field has no value in any row once field values are
  // used.
  const struct {
    const char *Expr;
    TSumFunction Function;
    const char *Field; // for the field-values switch
  } Items[] = {
      {"QTY", sfSUM, "QTY"},
      {"QTY", sfAvg, "BIG"},
      {"QTY", sfMul, "SMALL"},
      {"QTY", sfMin, "QTY"},
      {"QTY", sfMax, "PRICE"},
      {"BIG", sfSUM, "BIG"},
      {"BIG", sfMax, "BIG"},
      {"SMALL", sfMin, "SMALL"},
      {"SMALL", sfMul, "CASH"},
      {"PRICE", sfMax, "PRICE"},
      {"PRICE", sfAvg, "PRICE"},
      {"CASH", sfSUM, "CASH"},
      {"CASH", sfMin, "CASH"},
      {"QTY * PRICE", sfSUM, "PRICE"},
      {"QTY * PRICE", sfMax, "QTY"},
      {"avg(PRICE)", sfSUM, "PRICE"},
      {"QTY / SMALL", sfSUM, "SMALL"},
      {"QTY % SMALL", sfMul, "QTY"},
      {"SUM(QTY, PRICE, CASH)", sfSUM, "CASH"},
      {"MIN(QTY, SMALL) - MAX(PRICE, 1)", sfMin, "BIG"},
      {"-QTY ^ 2 + BIG", sfSUM, ""},
      {"IIF(QTY > 2, PRICE, CASH)", sfSUM, "NAME"},
      {"NAME", sfSUM, "NAME"},
  };
  for (const auto &I : Items) {
    TAggItem *Item = Agg->AggCollection()->Add();
    // As in AddItem, the function goes first: the item "avg(PRICE)" is given sfSUM here and ends
    // as sfAvg. That is why the checks below ask the item for its function and do not read the
    // table.
    Item->SetSumFunction(I.Function);
    Item->SetRowExpr(QString::fromLatin1(I.Expr));
    Item->SetAssociateField(QString::fromLatin1(I.Field));
    // Texts count as 0.
    Item->NumericOnly = true;
  }
  Agg->SetActive(true);

  // The same items are totalled twice with only the source of the values changed, so the second
  // round also proves that Recalculate leaves nothing of the first.
  for (bool FieldValues : {false, true}) {
    SCOPED_TRACE(FieldValues ? "field values" : "expressions");
    Agg->AggCollection()->UseFieldValues = FieldValues;
    Agg->Recalculate();
    for (int I = 0; I < Agg->AggCollection()->Count(); ++I) {
      TAggItem *Item = Agg->AggCollection()->Items(I);
      SCOPED_TRACE(FieldValues ? Items[I].Field : Items[I].Expr);
      SCOPED_TRACE(int(Item->SumFunction()));
      std::vector<Variant> All, Checked;
      // A parser of the test's own, fed row by row, keeps the expected values independent of how
      // the collection reads its fields.
      TJParser Parser;
      Parser.SetEquation(Item->RowExpr());
      for (D->First(); !D->Eof(); D->Next()) {
        Variant V;
        if (FieldValues) {
          V = Item->AssociateField().isEmpty() ? Null() : D->FieldByName(Item->AssociateField())->AsVariant();
        } else {
          // A Null field is 0 in an expression; a division by zero leaves the row without a value.
          for (int Var = 0; Var < Parser.VariableCount(); ++Var) {
            TField *F = D->FieldByName(Parser.GetVariableName(Var));
            // The Null is replaced by an integer 0, not a floating one, so a Null in QTY does not
            // turn an integer total into a floating one.
            Parser.SetVariable(F->FieldName(), F->IsNull() ? Variant(0LL) : F->AsVariant());
          }
          V = Parser.Evaluate();
          // The parser answers a division by zero with the text "-", which stands for a row
          // without a value.
          if (VarIsStr(V) && V.AsString() == u"-")
            V = Null();
        }
        // Follows NumericOnly: every text becomes 0, including "7" and "2,5", which look like
        // numbers. A Null is kept apart, since it adds no value at all.
        if (!VarIsNull(V) && !VarIsNumeric(V))
          V = Variant(0);
        // Null rows are kept in the list because its size is the expected row count and the
        // divisor of the average.
        All.push_back(V);
        if (D->FieldByName(QStringLiteral("TAG"))->AsFloat() != 0)
          Checked.push_back(V);
      }
      EXPECT_EQ(Item->RowCount(), int(All.size()));
      EXPECT_EQ(Item->CheckedRowCount(), int(Checked.size()));
      ExpectSameTotal(Item->VarResult(), ExpectedTotal(Item->SumFunction(), All));
      ExpectSameTotal(Item->VarCheckedResult(), ExpectedTotal(Item->SumFunction(), Checked));
    }
  }
}

} // namespace

