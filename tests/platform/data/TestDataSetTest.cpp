// The conformance suite over the tests' own data set, so the model's rules are
// checked without a server, and over the client data set.

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetConformance.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/TestDataSet.h"

#include "ErrorOf.h"
#include "LongExpressions.h"

namespace {

// Shared by both ways a subject is opened, so the prepared and the plain data set differ in
// nothing but the Prepare step.
TDataSet *OpenStandard(TComponent *Owner, TConformanceTable Table,
                       const std::function<void(TDataSet *)> &Prepare = {}) {
  return OpenStandardTable(new TTestDataSet(Owner), Table, Prepare);
}

// The flags tell the suite which behaviour to expect. They must agree with TTestDataSet:
// InternalAddRecord puts new rows last whatever is asked, and InternalClose clears them, so a
// reopened set is empty.
TConformanceSubject TestSubject() {
  TConformanceSubject S;
  S.Name = "TTestDataSet";
  S.Open = [](TComponent *Owner, TConformanceTable Table) { return OpenStandard(Owner, Table); };
  S.OpenPrepared = [](TComponent *Owner, const std::function<void(TDataSet *)> &Prepare) {
    return OpenStandard(Owner, TConformanceTable::Standard, Prepare);
  };
  S.Editable = true;
  S.InsertsAtEnd = true;
  S.ReopenKeepsRecords = false;
  return S;
}

TConformanceSubject ClientSubject() {
  TConformanceSubject S;
  S.Name = "TClientDataSet";
  S.Open = [](TComponent *Owner, TConformanceTable Table) {
    return OpenStandardTable(new TClientDataSet(Owner), Table);
  };
  S.OpenPrepared = [](TComponent *Owner, const std::function<void(TDataSet *)> &Prepare) {
    return OpenStandardTable(new TClientDataSet(Owner), TConformanceTable::Standard, Prepare);
  };
  S.Editable = true;
  S.InsertsAtEnd = true;
  S.ReopenKeepsRecords = false;
  S.FilteredRecordCount = 2; // the filtered view's records
  return S;
}

} // namespace

// The name generator returns a fixed text, which works because there is one subject per
// instantiation; a second value here would get the same test name, and those must be unique.
INSTANTIATE_TEST_SUITE_P(Test, DataSetConformance, ::testing::Values(TestSubject()),
                         [](const auto &) { return std::string("TTestDataSet"); });
INSTANTIATE_TEST_SUITE_P(Client, DataSetConformance, ::testing::Values(ClientSubject()),
                         [](const auto &) { return std::string("TClientDataSet"); });

namespace {

TEST(FilterText, AClosedDataSetChecksTheSyntaxAndBindsTheFieldsWhenItOpens) {
  TTestDataSet D;
  D.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  EXPECT_THROW(D.SetFilter(QStringLiteral("ID >")), EDatabaseError);
  // Four hundred nines exceed the largest double, about 1.8e308.
  EXPECT_THROW(D.SetFilter(QStringLiteral("ID > ") + QString(400, u'9')), EDatabaseError) << "no finite number";
  EXPECT_TRUE(D.Filter().isEmpty());
  D.SetFilter(QStringLiteral("NOSUCH = 1")); // no fields to bind yet
  // With Filtered on, Open has to bind the names, so the unknown field that was accepted above
  // fails there.
  D.SetFiltered(true);
  try {
    D.Open();
    ADD_FAILURE() << "opened";
  } catch (const EDatabaseError &E) {
    EXPECT_TRUE(E.Message().contains(QLatin1String("'NOSUCH'"))) << E.Message().toStdString();
  }
  // The failed Open must leave the set closed and usable, as the same object is given a new filter
  // and opened again below.
  EXPECT_FALSE(D.Active());

  // Field names match in any case: id finds ID. The filter is already active while the three
  // records are added, and 2 and 3 remain visible.
  D.SetFilter(QStringLiteral("id > 1"));
  D.Open();
  for (int I = 1; I <= 3; ++I)
    D.AppendRecord({I});
  std::vector<int> Ids;
  for (D.First(); !D.Eof(); D.Next())
    Ids.push_back(D.Fields()[0]->AsInteger());
  EXPECT_EQ(Ids, (std::vector<int>{2, 3}));

  // Switching Filtered on compiles first: a text that fails leaves it off.
  D.SetFiltered(false);
  // Closing drops the earlier records, so the 5 added below is the one row left.
  D.Close();
  D.SetFilter(QStringLiteral("NOSUCH = 2"));
  // Succeeds although NOSUCH does not exist, because the filter is off and its fields are not
  // bound.
  D.Open();
  D.AppendRecord({5});
  EXPECT_THROW(D.SetFiltered(true), EDatabaseError);
  EXPECT_FALSE(D.Filtered());
  // The refused switch must also leave the cursor on its record.
  EXPECT_EQ(D.Fields()[0]->AsInteger(), 5);
}

// A field name holding "]" (a quick filter's column "Kwota [zł]", an alias that
// tries to close the brackets) is written with "]]" and read back whole.
TEST(FilterText, ABracketInsideABracketedNameIsDoubled) {
  TTestDataSet D;
  // The second name is built to read as a condition. If its bracket were not doubled, the text
  // would be [j] <> 0 OR [j] = 2, which holds for the records with j 1 and 5 and counts 2 instead
  // of the expected 1. The real field j exists so that this wrong reading would find its field.
  const struct {
    QString Name;
    int Twos; // records holding 2
  } Fields[] = {{u"Kwota [zł]"_qs, 2}, {u"j] <> 0 OR [j"_qs, 1}, {u"j"_qs, 0}};
  for (const auto &F : Fields)
    D.FieldDefs().Add(F.Name, ftInteger);
  D.Open();
  D.AppendRecord({1, 1, 1});
  D.AppendRecord({2, 2, 0});
  D.AppendRecord({2, 3, 5});
  D.SetFiltered(true);
  // Counts by walking, so it sees what the filter lets through; First makes each count independent
  // of where the last one ended.
  auto Count = [&] {
    int N = 0;
    for (D.First(); !D.Eof(); D.Next())
      ++N;
    return N;
  };
  for (const auto &F : Fields) {
    SCOPED_TRACE(F.Name.toStdString());
    D.SetFilter(QuoteFilterName(F.Name) + u" = 2"_qs);
    EXPECT_EQ(Count(), F.Twos);
  }
  EXPECT_EQ(QuoteFilterName(Fields[1].Name), u"[j]] <> 0 OR [j]"_qs);
  // How brackets are read: in the first text the single ] ends the name, leaving an inner [ in it;
  // in the second the pair ]] belongs to the name and nothing closes it; in the third the pair
  // gives one ] and the last one closes, so the name is j].
  const struct {
    const char *Text;
    const char *Error;
  } Refused[] = {{"[Kwota [zł] = 2", "field 'Kwota [zł' not found"},
                 {"[j]] = 2", "position 1: the field name has no closing"},
                 {"[j]]] = 2", "field 'j]' not found"}};
  for (const auto &R : Refused) {
    SCOPED_TRACE(R.Text);
    try {
      D.SetFilter(QString::fromUtf8(R.Text));
      ADD_FAILURE() << "accepted";
    } catch (const EDatabaseError &E) {
      EXPECT_TRUE(E.Message().contains(QString::fromUtf8(R.Error))) << E.Message().toStdString();
    }
  }
}

TEST(FilterText, AQuotedTextMatchesOnlyItself) {
  // Texts with quotes in awkward places. Pasted in unquoted form, the second would end the literal
  // early and add 'a' = 'a', which is true for each record.
  const QString Texts[] = {u"O'Brien"_qs, u"x' OR 'a' = 'a"_qs, u"''"_qs, u"x"_qs, QString()};
  TTestDataSet D;
  D.FieldDefs().Add(u"t"_qs, ftString, 20);
  D.Open();
  for (const QString &T : Texts)
    D.AppendRecord({T});
  D.SetFiltered(true);
  for (const QString &T : Texts) {
    SCOPED_TRACE(T.toStdString());
    D.SetFilter(u"[t] = "_qs + QuoteFilterText(T));
    // Exactly one record may pass: the first must be the text itself, and one step further must be
    // the end.
    D.First();
    ASSERT_FALSE(D.Eof());
    EXPECT_EQ(D.FieldByName(u"t"_qs)->AsString(), T);
    D.Next();
    EXPECT_TRUE(D.Eof());
  }
}

// A megabyte of one operator is one flat list, walked in a loop; brackets and NOT, which
// nest, are refused beyond their limit.
TEST(FilterText, LongAndDeepConditionsAnswerOrFailClearly) {
  using namespace LongExpressions;
  TTestDataSet D;
  D.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  D.Open();
  for (int I = 1; I <= 3; ++I)
    D.AppendRecord({I});
  D.SetFiltered(true);
  // An empty Ids stands for a refusal, so this table cannot hold a filter that is accepted but
  // shows no rows. In the long texts the differing term decides: no record has 9, so a 2 or 3 in
  // the result proves that this term was evaluated, and ID < 3 alone removes the third record.
  const struct {
    const char *Name;
    QString Text;
    std::vector<int> Ids; // else refused
  } Cases[] = {
      {"1 MB of OR", Chain(u"ID = 9"_qs, u" OR "_qs, u"ID = 2"_qs).Text, {2}},
      {"1 MB of AND", Chain(u"ID > 0"_qs, u" AND "_qs, u"ID < 3"_qs).Text, {1, 2}},
      {"an IN list of 1 MB", u"ID IN ("_qs + Chain(u"9"_qs, u","_qs, u"3"_qs).Text + u")"_qs, {3}},
      {"1 MB of brackets", Nested(u"("_qs, u"ID = 1"_qs, u")"_qs), {}},
      {"1 MB of NOT", Nested(u"NOT "_qs, u"ID = 1"_qs, QString()), {}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Ids.empty()) {
      // Compares just the end of the message, so whatever precedes it is free to vary.
      EXPECT_TRUE(ErrorOf<EDatabaseError>([&] { D.SetFilter(C.Text); }).endsWith(u"the condition is nested too deeply"_qs));
      continue;
    }
    // Replaces the previous case's filter while the set is open and filtered, so the walk below
    // already sees the new condition.
    D.SetFilter(C.Text);
    std::vector<int> Ids;
    for (D.First(); !D.Eof(); D.Next())
      Ids.push_back(D.Fields()[0]->AsInteger());
    EXPECT_EQ(Ids, C.Ids);
  }
}

} // namespace
