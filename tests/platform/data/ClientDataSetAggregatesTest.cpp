// The client data set's aggregate fields: each function over fields and
// expressions, Null over no records, the switches that turn them off, errors
// naming the field, and a seeded run of random edits after each of which
// every aggregate equals what a plain loop over the records computes.

#include "ClientDataSetTestSupport.h"
#include "ErrorOf.h"
#include "LongExpressions.h"
#include "MutateText.h"

#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <random>

namespace {

// The data set owns the field, so callers never delete it. The field's own switch is turned on
// here, but the data set's SetAggregatesActive is left to the caller. The tests call this before
// CreateDataSet.
TAggregateField *AddAggregate(TClientDataSet *D, const QString &Name, const QString &Expression) {
  auto *F = new TAggregateField(D);
  F->SetFieldName(Name);
  F->SetExpression(Expression);
  F->SetActive(true);
  F->SetDataSet(D);
  return F;
}

// Returns the data set defined but not yet created, so aggregate fields can still be added. The
// order of definitions matters: AppendRecord takes its values by position, QTY first.
TClientDataSet *Sales(TComponent *Owner) {
  auto *D = new TClientDataSet(Owner);
  D->FieldDefs().Add(QStringLiteral("QTY"), ftInteger);
  D->FieldDefs().Add(QStringLiteral("PRICE"), ftFloat);
  D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
  D->FieldDefs().Add(QStringLiteral("DAY"), ftDate);
  return D;
}

// "Sales", created, with the aggregate field TOTAL of no expression yet.
TAggregateField *SalesTotal(TComponent *Owner, TClientDataSet *&D) {
  // D receives the new data set, which Owner owns. Its name matters because the expected error
  // messages begin with it. Each test sets its own expression before reading the total.
  D = Sales(Owner);
  D->SetName(QStringLiteral("Sales"));
  TAggregateField *F = AddAggregate(D, QStringLiteral("TOTAL"), QString());
  D->SetAggregatesActive(true);
  D->CreateDataSet();
  return F;
}

TEST(ClientDataSetAggregates, FunctionsOverFieldsAndExpressions) {
  // Polish settings are why the display text further down has a decimal comma.
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  TComponent Owner;
  TClientDataSet *D = Sales(&Owner);
  struct TCase {
    const char *Expression;
    Variant OverNone; // before any record
    Variant Value;    // over the records below
  };
  // Null operands drop a record from its aggregate. The products are 2 * 1.5 + 3 * 2.25 + 4 * 0.5
  // = 11.75, and the record without numbers adds nothing. In the last case the price 0.5 divides
  // by zero and the Null price gives Null, which leaves two of four records. Over no records a
  // count is 0, while the other functions give Null.
  const TCase Cases[] = {
      {"SUM(QTY)", Variant::Null(), Variant(static_cast<long long>(9))},
      {"sum( QTY * PRICE )", Variant::Null(), Variant(2 * 1.5 + 3 * 2.25 + 4 * 0.5)},
      {"SUM((QTY - 1) / 2 + 10)", Variant::Null(), Variant(0.5 + 10 + 1.0 + 10 + 1.5 + 10)},
      {"AVG(PRICE)", Variant::Null(), Variant((1.5 + 2.25 + 0.5) / 3)},
      {"AVG(QTY)", Variant::Null(), Variant(3.0)},
      {"MIN(PRICE)", Variant::Null(), Variant(0.5)},
      {"MAX(-PRICE)", Variant::Null(), Variant(-0.5)},
      {"MAX(QTY)", Variant::Null(), Variant(static_cast<long long>(4))},
      {"MIN(NAME)", Variant::Null(), Variant(u"Ala")},
      {"MAX(NAME)", Variant::Null(), Variant(u"Żuk")},
      {"MAX(DAY)", Variant::Null(), Variant::FromDate(EncodeDate(2024, 3, 1))},
      {"COUNT(*)", Variant(0), Variant(4)},
      {"COUNT(PRICE)", Variant(0), Variant(3)},
      {"COUNT(QTY / (PRICE - 0.5))", Variant(0), Variant(2)}, // a division by zero counts as Null
  };
  // Indexes follow Cases, so below Fields[0] is SUM(QTY), Fields[1] the sum of products and
  // Fields[11] COUNT(*). Inserting a case before those shifts them.
  std::vector<TAggregateField *> Fields;
  for (const TCase &C : Cases)
    Fields.push_back(AddAggregate(D, QStringLiteral("A%1").arg(Fields.size()), QString::fromLatin1(C.Expression)));
  D->SetAggregatesActive(true);
  D->CreateDataSet();
  for (size_t I = 0; I < Fields.size(); ++I) {
    SCOPED_TRACE(Cases[I].Expression);
    EXPECT_EQ(Fields[I]->AsVariant(), Cases[I].OverNone);
  }
  D->AppendRecord({2, 1.5, Variant(u"Żuk"), Variant::FromDate(EncodeDate(2024, 3, 1))});
  D->AppendRecord({3, 2.25, Variant(u"ćma")});
  D->AppendRecord({4, 0.5, Variant(u"Ala")});
  // A record with a name and no numbers: COUNT(*) becomes 4, while COUNT(PRICE) stays 3 and the
  // averages divide by 3.
  D->AppendRecord({Variant::Null(), Variant::Null(), Variant(u"cyrk")});
  for (size_t I = 0; I < Fields.size(); ++I) {
    SCOPED_TRACE(Cases[I].Expression);
    const Variant V = Fields[I]->AsVariant();
    // The type is checked besides the value: SUM over an integer field must stay an integer 9,
    // while AVG over the same field is a double 3.0.
    EXPECT_EQ(VarType(V), VarType(Cases[I].Value));
    EXPECT_EQ(V, Cases[I].Value);
  }
  EXPECT_EQ(Fields[0]->AsString(), QStringLiteral("9"));
  Fields[1]->SetDisplayFormat(QStringLiteral("0.00"));
  EXPECT_EQ(Fields[1]->DisplayText(), QStringLiteral("11,75"));

  // Off while the data set's aggregates or the field are off.
  Fields[0]->SetActive(false);
  // A switched-off aggregate reads as Null, not as its last value.
  EXPECT_TRUE(Fields[0]->IsNull());
  Fields[0]->SetActive(true);
  D->SetAggregatesActive(false);
  EXPECT_TRUE(VarIsNull(Fields[11]->AsVariant()));
  D->SetAggregatesActive(true);
  EXPECT_EQ(Fields[11]->AsVariant(), Variant(4));
  // A new expression is computed anew.
  Fields[0]->SetExpression(QStringLiteral("SUM(PRICE)"));
  // 1.5 + 2.25 + 0.5, with the Null price skipped.
  EXPECT_EQ(Fields[0]->AsFloat(), 4.25);
  D->EmptyDataSet();
  // Emptying the data set brings back the values from before the first record: Null for the sum, 0
  // for the count.
  EXPECT_TRUE(Fields[0]->IsNull());
  EXPECT_EQ(Fields[11]->AsInteger(), 0);
}

TEST(ClientDataSetAggregates, ExpressionsItCannotComputeNameTheField) {
  TComponent Owner;
  TClientDataSet *D = nullptr;
  TAggregateField *F = SalesTotal(&Owner, D);
  struct TCase {
    const char *Expression;
    const char *Reason;
  };
  // Positions count from 1 and point at the first character that does not fit, or just past the
  // end. "SUM(QTY" has seven characters, so the missing bracket is at 8; in "SUM(QTY) + 1" the
  // plus sign is at 10. Text fields may be compared by MIN but not used in arithmetic.
  const TCase Cases[] = {
      {"QTY", "an aggregate function (SUM, MIN, MAX, AVG, COUNT) is expected at position 4"},
      {"SUM(QTY", "')' is expected at position 8"},
      {"SUM(NOPE)", "Field 'NOPE' not found"},
      {"SUM(NAME)", "field 'NAME' of type ftString cannot be summed"},
      {"MIN(NAME + 1)", "field 'NAME' of type ftString cannot be computed with"},
      {"SUM(QTY) + 1", "unexpected text after the aggregate at position 10"},
      {"SUM(*)", "a field name, a number or '(' is expected at position 5"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Expression);
    F->SetExpression(QString::fromLatin1(C.Expression));
    // The error belongs to reading the value: SetExpression stands outside the check and must
    // accept the faulty text.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { F->AsVariant(); }),
              QStringLiteral("Sales: Aggregate field 'TOTAL': cannot compute '%1': %2")
                  .arg(QString::fromLatin1(C.Expression), QString::fromLatin1(C.Reason)));
  }
  // One closing bracket more than the 300 opening ones, because SUM has its own. The text is
  // balanced, so its depth is the one thing to refuse.
  F->SetExpression(QStringLiteral("SUM(") + QStringLiteral("(").repeated(300) + QStringLiteral("1") +
                   QStringLiteral(")").repeated(301));
  EXPECT_TRUE(ErrorOf<EDatabaseError>([&] { F->AsVariant(); }).contains(QStringLiteral("nested too deeply")));
}

// SUM(1+1+...+1+QTY) of 20,000 terms overflowed the stack (5,000 worked): each operator
// made the tree one level deeper, and the type check, the evaluation and the freeing
// each went down every level. A run of one level's operators is computed in a loop now;
// brackets and signs, which still nest, are refused beyond their limit.
TEST(ClientDataSetAggregates, LongAndDeepExpressionsComputeOrFailClearly) {
  using namespace LongExpressions;
  TComponent Owner;
  TClientDataSet *D = nullptr;
  TAggregateField *F = SalesTotal(&Owner, D);
  // The quantities add up to 5 and the prices to 3.75; the expected values below rest on these two
  // records.
  D->AppendRecord({2, 1.5});
  D->AppendRecord({3, 2.25});
  const TChain Terms = Chain(u"1"_qs, u"+"_qs, u"QTY"_qs, 2 * 19998 + 1);
  const TChain Sum = Chain(u"1"_qs, u"+"_qs, u"QTY"_qs);
  const TChain Difference = Chain(u"1"_qs, u" - "_qs, u"QTY"_qs);
  const TChain Product = Chain(u"1"_qs, u"*"_qs, u"QTY"_qs);
  const QString Quotient = u"PRICE/"_qs + Chain(u"1"_qs, u"/"_qs).Text;
  // The expected value and the case's name depend on this length, so a different chain ends the
  // test here.
  ASSERT_EQ(Terms.Terms, 20000);
  // Each chain is computed once per record and ends in QTY. For the sum, every record adds Terms -
  // 1 ones plus its quantity: 2 * 19999 + 5 = 40003 for 20,000 terms. For the difference, the
  // first 1 is kept and Terms - 2 ones are taken away, so three terms would give 2 * (1 - 1) - 5 =
  // -5. Multiplying or dividing by 1 leaves the plain sums, 5 and 3.75.
  const struct {
    const char *Name;
    QString Argument;
    std::optional<double> Value; // else the error
  } Cases[] = {
      {"20,000 terms", Terms.Text, 2.0 * double(Terms.Terms - 1) + 5},
      {"1 MB of +", Sum.Text, 2.0 * double(Sum.Terms - 1) + 5},
      {"1 MB of -", Difference.Text, 2.0 * (1 - double(Difference.Terms - 2)) - 5},
      {"1 MB of *", Product.Text, 5},
      {"1 MB of /", Quotient, 3.75},
      {"1 MB of brackets", Nested(u"("_qs, u"QTY"_qs, u")"_qs), std::nullopt},
      {"1 MB of signs", Nested(u"-"_qs, u"QTY"_qs, QString()), std::nullopt},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    F->SetExpression(u"SUM("_qs + C.Argument + u")"_qs);
    if (C.Value) {
      // Exact equality works because the intermediate results are modest whole numbers or
      // quarters, which doubles hold without rounding.
      EXPECT_EQ(F->AsVariant(), Variant(*C.Value));
    } else {
      // Brackets and signs hit the limit at the same place. "SUM(" takes four characters, so
      // position 206 is the 202nd character of the argument.
      EXPECT_TRUE(ErrorOf<EDatabaseError>([&] { F->AsVariant(); }).endsWith(u"the expression is nested too deeply at position 206"_qs));
    }
  }
}

// Seeded damage of aggregate expressions (long runs of operators, brackets, signs,
// names): each computes a value or raises naming the field, never a crash. Runs under
// the sanitizers too (tools/sanitize-tests).
TEST(ClientDataSetAggregatesFuzz, DamagedExpressionsComputeOrRaise) {
  TComponent Owner;
  TClientDataSet *D = nullptr;
  TAggregateField *F = SalesTotal(&Owner, D);
  D->AppendRecord({2, 1.5, Variant(u"a")});
  D->AppendRecord({Variant::Null(), 2.25, Variant(u"b")});
  const char *const Seeds[] = {"SUM((QTY - 1) / 2 + 10 * PRICE)", "MAX(-[PRICE] * \"QTY\")", "COUNT(QTY / (PRICE - 1.5))",
                               "AVG(1+1+1+QTY)"};
  static const char *const Inserts[] = {"+",  "-",   "*",    "/",   "(",   ")",     "[",      "]",   "\"",
                                        "1+", "*2", "QTY", "NAME", "0.", "SUM(", "COUNT(*)", " ", "1e9"};
  // The fixed seed makes a failing run repeat with the same texts.
  std::mt19937 Rng(0xa66u);
  int Computed = 0, Refused = 0;
  for (int I = 0, N = FuzzIterations(2000); I < N; ++I) {
    // The 4 must match the number of Seeds.
    const QString Text = MutateText(QString::fromLatin1(Seeds[I % 4]), Rng, Inserts, u"1+(-"_qs, 3000);
    SCOPED_TRACE(Text.left(200).toStdString());
    F->SetExpression(Text);
    // EDatabaseError alone counts as a refusal; an exception of another type leaves the loop and
    // fails the test.
    try {
      F->AsVariant();
      ++Computed;
    } catch (const EDatabaseError &E) {
      ++Refused;
      ASSERT_TRUE(E.Message().startsWith(u"Sales: Aggregate field 'TOTAL': cannot compute '"_qs));
    }
    // Neither computing nor refusing may change the records.
    ASSERT_EQ(D->RecordCount(), 2);
  }
  // Both counters must have moved, or the run would have exercised just one of the two outcomes.
  EXPECT_GT(Computed, 0);
  EXPECT_GT(Refused, 0);
}

// What a loop over the records gives: the reference the aggregates must equal.
struct TReference {
  long long SumQty = 0;
  long long CountQty = 0;
  // Meaningful when CountPrice is above 0; with no prices both stay 0, where the aggregate fields
  // are Null.
  double MinPrice = 0, MaxPrice = 0;
  int CountAll = 0, CountPrice = 0;
  std::map<double, int> Prices;
};

TReference Recompute(TClientDataSet *D) {
  TReference R;
  // Marks that a price has been seen. Without it the minimum would start from 0, and prices of 3
  // and 5 would report 0 instead of 3.
  bool Any = false;
  // Moves the data set's own cursor, so callers cannot rely on the current record afterwards.
  for (D->First(); !D->Eof(); D->Next()) {
    ++R.CountAll;
    TField *Qty = D->FieldByName(QStringLiteral("QTY"));
    TField *Price = D->FieldByName(QStringLiteral("PRICE"));
    if (!Qty->IsNull()) {
      R.SumQty += Qty->AsInteger();
      ++R.CountQty;
    }
    if (!Price->IsNull()) {
      const double P = Price->AsFloat();
      R.MinPrice = Any ? std::min(R.MinPrice, P) : P;
      R.MaxPrice = Any ? std::max(R.MaxPrice, P) : P;
      Any = true;
      ++R.CountPrice;
    }
  }
  return R;
}

TEST(ClientDataSetAggregates, StayCurrentThroughRandomEdits) {
  TComponent Owner;
  TClientDataSet *D = Sales(&Owner);
  TAggregateField *SumQty = AddAggregate(D, QStringLiteral("SQ"), QStringLiteral("SUM(QTY)"));
  TAggregateField *AvgQty = AddAggregate(D, QStringLiteral("AQ"), QStringLiteral("AVG(QTY)"));
  TAggregateField *MinPrice = AddAggregate(D, QStringLiteral("MINP"), QStringLiteral("MIN(PRICE)"));
  TAggregateField *MaxPrice = AddAggregate(D, QStringLiteral("MAXP"), QStringLiteral("MAX(PRICE)"));
  TAggregateField *SumPrice = AddAggregate(D, QStringLiteral("SP"), QStringLiteral("SUM(PRICE * 4)"));
  TAggregateField *Count = AddAggregate(D, QStringLiteral("C"), QStringLiteral("COUNT(*)"));
  TAggregateField *CountPrice = AddAggregate(D, QStringLiteral("CP"), QStringLiteral("COUNT(PRICE)"));
  D->SetAggregatesActive(true);
  D->CreateDataSet();
  // With the index on QTY active, editing a quantity can move the record in the order while the
  // aggregates must stay right.
  D->AddIndex(QStringLiteral("BYQTY"), QStringLiteral("QTY"), {});
  D->SetIndexName(QStringLiteral("BYQTY"));
  std::mt19937 Rng(0x29a99u);
  // Quarters sum exactly in doubles, so the reference loop and the data set agree to the bit.
  auto Price = [&] { return Rng() % 6 == 0 ? Variant::Null() : Variant(double(int(Rng() % 4001) - 2000) / 4); };
  // About one quantity in seven is Null; the rest run from -50 to 149.
  auto Qty = [&] { return Rng() % 7 == 0 ? Variant::Null() : Variant(int(Rng() % 200) - 50); };
  for (int Step = 0; Step < 1500; ++Step) {
    // Out of 20 draws, 8 append, 5 edit, 4 delete, 2 undo and 1 reverts or, one time in ten,
    // cancels all updates. Appends outnumber deletes, so the set tends to grow. An empty set
    // always appends, since the other branches need a record to work on.
    const uint32_t Op = Rng() % 20;
    if (Op < 8 || D->RecordCount() == 0) {
      D->AppendRecord({Qty(), Price()});
    } else if (Op < 13) {
      // Record numbers start at 1, hence the added 1 to the remainder.
      D->SetRecNo(int(1 + Rng() % uint32_t(D->RecordCount())));
      D->Edit();
      D->FieldByName(QStringLiteral("QTY"))->SetAsVariant(Qty());
      D->FieldByName(QStringLiteral("PRICE"))->SetAsVariant(Price());
      D->Post();
    } else if (Op < 17) {
      D->SetRecNo(int(1 + Rng() % uint32_t(D->RecordCount())));
      D->Delete();
    } else if (Op < 19) {
      D->UndoLastChange(Rng() % 2 == 0);
    } else if (Rng() % 10 == 0) {
      D->CancelUpdates();
    } else {
      // Works on whatever record the previous step's walk left current.
      D->RevertRecord();
    }
    SCOPED_TRACE(Step);
    const TReference R = Recompute(D);
    ASSERT_EQ(Count->AsInteger(), R.CountAll);
    ASSERT_EQ(CountPrice->AsInteger(), R.CountPrice);
    // A sum is Null exactly when no record has a quantity, which differs from a sum of 0:
    // quantities of 5 and -5 must not read as Null.
    ASSERT_EQ(SumQty->IsNull(), R.CountQty == 0);
    if (R.CountQty > 0) {
      ASSERT_EQ(SumQty->AsLargeInt(), R.SumQty);
      // Both sides divide a whole-number sum once, so they agree exactly.
      ASSERT_EQ(AvgQty->AsFloat(), double(R.SumQty) / double(R.CountQty));
    }
    ASSERT_EQ(MinPrice->IsNull(), R.CountPrice == 0);
    if (R.CountPrice > 0) {
      ASSERT_EQ(MinPrice->AsFloat(), R.MinPrice);
      ASSERT_EQ(MaxPrice->AsFloat(), R.MaxPrice);
      // Quarters times 4 are whole numbers, so this total does not depend on the order in which
      // the records are added.
      double Sum = 0;
      for (D->First(); !D->Eof(); D->Next())
        if (!D->FieldByName(QStringLiteral("PRICE"))->IsNull())
          Sum += D->FieldByName(QStringLiteral("PRICE"))->AsFloat() * 4;
      ASSERT_EQ(SumPrice->AsFloat(), Sum);
    }
  }
}

TEST(ClientDataSetAggregates, SumsNeverDrift) {
  TComponent Owner;
  auto *D = new TClientDataSet(&Owner);
  D->FieldDefs().Add(QStringLiteral("V"), ftFloat);
  TAggregateField *Sum = AddAggregate(D, QStringLiteral("S"), QStringLiteral("SUM(V)"));
  D->SetAggregatesActive(true);
  D->CreateDataSet();
  D->AppendRecord({0.1});
  D->AppendRecord({0.2});
  EXPECT_EQ(Sum->AsFloat(), 0.30000000000000004); // the correctly rounded sum
  // A huge value that comes and goes takes nothing of the small ones with it,
  // as a running double sum would.
  D->AppendRecord({1e20});
  D->AppendRecord({0.3});
  // Makes the huge record current, so that Delete removes it and not the one appended last.
  D->Locate(QStringLiteral("V"), 1e20, {});
  D->Delete();
  // Rounded once, 0.1 + 0.2 + 0.3 is 0.6. Plain double additions in turn would give
  // 0.6000000000000001 without the huge value, and 0 with it, since 1e20 swallows the small ones
  // before it is subtracted.
  EXPECT_EQ(Sum->AsFloat(), 0.6);
  D->UndoLastChange(true);
  // The deleted record is back. Neighbouring doubles near 1e20 lie 16384 apart, so the correctly
  // rounded total is 1e20 itself.
  EXPECT_EQ(Sum->AsFloat(), 1e20);
}

} // namespace
