// The sort agent over client data sets and over a data set that publishes
// only IndexFieldNames: every edge case with the records' order checked, the
// CURRENT_SORT_n rotation, reading the sort back, and the unit's helpers.

#include "ErrorOf.h"
#include "SortTestClasses.h"

#include "framework/core/JStartup.h"
#include "framework/data/JDBSortAgent.h"
#include "platform/data/ClientDataSet.h"

#include <gtest/gtest.h>

namespace {

// People with a lookup of their kind; kinds' labels sort otherwise than their keys.
struct TPeople {
  // Declared first and so destroyed last: the agent is gone before the owner frees the data sets
  // it works on.
  TComponent Owner;
  TClientDataSet *Kinds;
  TClientDataSet *D;
  TDBSortAgent Agent;

  TPeople() {
    Kinds = new TClientDataSet(&Owner);
    Kinds->FieldDefs().Add(QStringLiteral("KEY"), ftInteger);
    Kinds->FieldDefs().Add(QStringLiteral("LABEL"), ftString, 10);
    Kinds->CreateDataSet();
    // By label the kinds run 2, 3, 1, by key 1, 2, 3. A sort by the wrong one of the two therefore
    // shows in the order of the people.
    Kinds->AppendRecord({1, Variant(u"zeta")});
    Kinds->AppendRecord({2, Variant(u"alfa")});
    Kinds->AppendRecord({3, Variant(u"beta")});
    D = new TClientDataSet(&Owner);
    D->SetName(QStringLiteral("People"));
    D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    D->FieldDefs().Add(QStringLiteral("CREATED"), ftDate);
    D->FieldDefs().Add(QStringLiteral("KIND_ID"), ftInteger);
    D->FieldDefs().Add(QStringLiteral("NOTE"), ftMemo);
    // The fields are made by hand because the lookup field below has no definition of its own and
    // must stand beside them before the data set is created.
    for (int I = 0; I < D->FieldDefs().Count(); ++I)
      D->FieldDefs()[I]->CreateField(&Owner);
    auto *Kind = new TStringField(&Owner);
    Kind->SetFieldName(QStringLiteral("KIND"));
    Kind->SetSize(10);
    Kind->SetFieldKind(fkLookup);
    Kind->SetLookupDataSet(Kinds);
    // KIND_ID of a person is looked up as KEY in Kinds and shows its LABEL: person 1 has kind 2
    // and so reads "alfa".
    Kind->SetKeyFields(QStringLiteral("KIND_ID"));
    Kind->SetLookupKeyFields(QStringLiteral("KEY"));
    Kind->SetLookupResultField(QStringLiteral("LABEL"));
    Kind->SetDataSet(D);
    D->CreateDataSet();
    // The names mix case and a Polish letter: the expected order is adam, Ewa, Łucja, Ola
    // (2,4,3,1), where plain character codes would give 4,1,2,3. Persons 1 and 4 share a date,
    // which makes a tie. NOTE gets no value.
    D->AppendRecord({1, Variant(u"Ola"), Variant::FromDate(EncodeDate(2024, 1, 3)), 2});
    D->AppendRecord({2, Variant(u"adam"), Variant::FromDate(EncodeDate(2024, 1, 1)), 1});
    D->AppendRecord({3, Variant(u"Łucja"), Variant::FromDate(EncodeDate(2024, 1, 2)), 3});
    D->AppendRecord({4, Variant(u"Ewa"), Variant::FromDate(EncodeDate(2024, 1, 3)), 1});
    Agent.SetDataSet(D);
  }

  // Walks the records as the current index orders them and joins their IDs, so one string shows
  // the whole order. The cursor is left at the end.
  QString Order() {
    QStringList Ids;
    for (D->First(); !D->Eof(); D->Next())
      Ids << D->FieldByName(QStringLiteral("ID"))->AsString();
    return Ids.join(u',');
  }
  // The names come in the order of the definitions, which lets the tests see both what was dropped
  // and where a new index was added.
  QString SortNames() {
    QStringList Names;
    for (int I = 0; I < D->IndexDefs()->Count(); ++I)
      Names << D->IndexDefs()->GetItem(I)->Name();
    return Names.join(u',');
  }
};

// Runs one agent through a chain of sorts. What a call does depends on the sort already in force,
// so the steps cannot be reordered.
TEST(DBSortAgent, SortingByOneFieldAndItsEdgeCases) {
  TPeople P;
  EXPECT_TRUE(P.Agent.IsSortAscending()); // before any sort was read
  struct TStep {
    const char *Name;
    const char *Field;
    TSortDirection Direction;
    bool Toggle;
    const char *Order;
    const char *Sort; // the sort list read back
  };
  // In a read-back entry 0 stands for ascending and 1 for descending. With Toggle the direction
  // asked is ignored and the present one reversed: the second step asks for ascending and gets
  // "NAME=1". By key the lookup step gives 2,4,1,3; by label it would give 1,3,2,4.
  const TStep Steps[] = {
      {"a field not in the sort, asked descending, sorts ascending", "NAME", TSortDirection::Descending, false,
       "2,4,3,1", "NAME=0"},
      {"again with Toggle: descending", "NAME", TSortDirection::Ascending, true, "1,3,4,2", "NAME=1"},
      {"and again: ascending", "NAME", TSortDirection::Descending, true, "2,4,3,1", "NAME=0"},
      {"the direction asked, without Toggle", "NAME", TSortDirection::Descending, false, "1,3,4,2", "NAME=1"},
      {"equal dates keep the order records came in", "CREATED", TSortDirection::Ascending, false, "2,3,1,4",
       "CREATED=0"},
      {"an unknown field sorts by the first field", "NOPE", TSortDirection::Ascending, false, "1,2,3,4", "ID=0"},
      {"a lookup field sorts by its key fields", "KIND", TSortDirection::Ascending, false, "2,4,1,3",
       "KIND_ID=0"},
  };
  for (const TStep &S : Steps) {
    SCOPED_TRACE(S.Name);
    P.Agent.SortByFields(QString::fromLatin1(S.Field), S.Direction, S.Toggle);
    EXPECT_EQ(P.Order(), QString::fromLatin1(S.Order));
    // SortList holds what the last ReadCurrentSort found, so the sort is read back before the list
    // is compared.
    ASSERT_TRUE(P.Agent.ReadCurrentSort());
    EXPECT_EQ(P.Agent.SortList().join(u';'), QString::fromLatin1(S.Sort));
  }
  // A field already sorted so stays: no new index.
  P.Agent.SortByFields(QStringLiteral("KIND_ID"), TSortDirection::Ascending, false);
  // The names are enough to notice a new index, since each one made gets a new number.
  const QString Before = P.SortNames();
  P.Agent.SortByFields(QStringLiteral("KIND_ID"), TSortDirection::Ascending, false);
  EXPECT_EQ(P.SortNames(), Before);
  // A field that is only part of the sort is sorted by alone.
  P.Agent.SortByFields(QStringLiteral("CREATED;NAME"), TSortDirection::Ascending, false);
  // Dates first, then names: 2 and 3 have dates of their own, and in the tie Ewa (4) comes before
  // Ola (1).
  EXPECT_EQ(P.Order(), QStringLiteral("2,3,4,1"));
  P.Agent.SortByFields(QStringLiteral("NAME"), TSortDirection::Ascending, false);
  EXPECT_EQ(P.Order(), QStringLiteral("2,4,3,1"));
  // The direction queries answer for the sort as last read.
  P.Agent.ReadCurrentSort();
  EXPECT_TRUE(P.Agent.IsSortAscending());
  // Sorts again by the same field in the other direction, which reverses 2,4,3,1.
  P.Agent.SetSortAscending(false);
  EXPECT_EQ(P.Order(), QStringLiteral("1,3,4,2"));
  P.Agent.ReadCurrentSort();
  EXPECT_FALSE(P.Agent.IsSortAscending());
  // Several fields all take the direction.
  P.Agent.SortByFields(QStringLiteral("CREATED;NAME"), TSortDirection::Descending, false);
  // Were just the first field descending, the tied persons would come as 4,1; with both descending
  // Ola (1) comes before Ewa (4).
  EXPECT_EQ(P.Order(), QStringLiteral("1,4,3,2"));
  // The field name is matched without regard to case, and a field outside the sort, as on the next
  // line, has the direction None.
  EXPECT_EQ(P.Agent.GetFieldSortDirection(QStringLiteral("name"), true), TSortDirection::Descending);
  EXPECT_EQ(P.Agent.GetFieldSortDirection(QStringLiteral("ID"), false), TSortDirection::None);
  QString Name;
  TSortDirection Direction = TSortDirection::None;
  ASSERT_TRUE(P.Agent.GetSortFieldAndDirection(Name, Direction));
  // Of a sort by several fields the first one is reported.
  EXPECT_EQ(Name, QStringLiteral("CREATED"));
  EXPECT_EQ(Direction, TSortDirection::Descending);
  TColumnStandIn Column;
  Column.FieldName = QStringLiteral("NAME");
  EXPECT_EQ(P.Agent.GetColumnSortDirection(&Column, false), TSortDirection::Descending);
  // A null column is allowed and counts as not sorted.
  EXPECT_EQ(P.Agent.GetColumnSortDirection(nullptr, false), TSortDirection::None);
}

TEST(DBSortAgent, FiveAndSixSortsKeepFourCurrentSortIndexes) {
  TPeople P;
  // An index not named by the agent. It must outlast the rotation, and it is not reused either:
  // the first sort by NAME still makes CURRENT_SORT_0.
  P.D->IndexDefs()->Add(QStringLiteral("OWN"), QStringLiteral("NAME"), {});
  const struct {
    const char *Field;
    const char *Order;
    const char *Names;
  } Sorts[] = {
      {"NAME", "2,4,3,1", "OWN,CURRENT_SORT_0"},
      {"CREATED", "2,3,1,4", "OWN,CURRENT_SORT_0,CURRENT_SORT_1"},
      {"KIND_ID", "2,4,1,3", "OWN,CURRENT_SORT_0,CURRENT_SORT_1,CURRENT_SORT_2"},
      {"ID", "1,2,3,4", "OWN,CURRENT_SORT_0,CURRENT_SORT_1,CURRENT_SORT_2,CURRENT_SORT_3"},
      {"NAME", "2,4,3,1", "OWN,CURRENT_SORT_1,CURRENT_SORT_2,CURRENT_SORT_3,CURRENT_SORT_4"},
      {"CREATED", "2,3,1,4", "OWN,CURRENT_SORT_2,CURRENT_SORT_3,CURRENT_SORT_4,CURRENT_SORT_5"},
  };
  for (const auto &S : Sorts) {
    SCOPED_TRACE(S.Names);
    P.Agent.SortByFields(QString::fromLatin1(S.Field), TSortDirection::Ascending, false);
    EXPECT_EQ(P.Order(), QString::fromLatin1(S.Order));
    EXPECT_EQ(P.SortNames(), QString::fromLatin1(S.Names));
    // The index just made is both the last definition and the current one.
    EXPECT_EQ(P.D->IndexName(), P.D->IndexDefs()->GetItem(P.D->IndexDefs()->Count() - 1)->Name());
  }
}

TEST(DBSortAgent, ATakenNameGetsACounter) {
  TPeople P;
  // Listed so that the last number collected (1) makes CURRENT_SORT_2, which
  // is taken, and so is CURRENT_SORT_20, the first name with a counter.
  P.D->IndexDefs()->Add(QStringLiteral("CURRENT_SORT_20"), QStringLiteral("ID"), {});
  P.D->IndexDefs()->Add(QStringLiteral("CURRENT_SORT_2"), QStringLiteral("ID"), {});
  P.D->IndexDefs()->Add(QStringLiteral("CURRENT_SORT_1"), QStringLiteral("ID"), {});
  P.Agent.SortByFields(QStringLiteral("NAME"), TSortDirection::Ascending, false);
  // 2 is taken, then 2 with the counter 0 ("20") is taken, so the counter goes on to 1 and gives
  // "21".
  EXPECT_EQ(P.D->IndexName(), QStringLiteral("CURRENT_SORT_21"));
  EXPECT_EQ(P.Order(), QStringLiteral("2,4,3,1"));
  // Three such indexes stood there before, so the new one is the fourth and none had to go.
  EXPECT_EQ(P.SortNames(), QStringLiteral("CURRENT_SORT_20,CURRENT_SORT_2,CURRENT_SORT_1,CURRENT_SORT_21"));
}

TEST(DBSortAgent, SortTextsAndTheirReading) {
  TPeople P;
  // An entry without a value sorts ascending. Here the latest date comes first and the tie is
  // settled by name upwards, hence 4 before 1.
  P.Agent.SetSortText(QStringLiteral("CREATED=1;NAME"));
  EXPECT_EQ(P.Order(), QStringLiteral("4,1,3,2"));
  ASSERT_TRUE(P.Agent.ReadCurrentSort());
  // Read back, each entry carries its direction, also the one written without it.
  EXPECT_EQ(P.Agent.SortList(), QStringList({u"CREATED=1"_qs, u"NAME=0"_qs}));
  EXPECT_EQ(P.Agent.AscList(), QStringList({u"NAME"_qs}));
  EXPECT_EQ(P.Agent.DescList(), QStringList({u"CREATED"_qs}));
  // An empty text takes the sort away: no index is current, and the next read answers false and
  // empties the list.
  P.Agent.SetSortText(QString());
  EXPECT_TRUE(P.D->IndexName().isEmpty());
  EXPECT_FALSE(P.Agent.ReadCurrentSort());
  EXPECT_TRUE(P.Agent.SortList().isEmpty());

  // How a definition reads as a sort.
  struct TCase {
    const char *Fields, *Desc;
    TIndexOptions Options;
    bool Sorted;
    const char *Sort;
  };
  // The descending option applies to each field of the definition, while the list of descending
  // fields picks single ones, whatever their case. That list alone is enough for a sort; with both
  // texts empty there is none.
  const TCase Cases[] = {
      {"NAME;ID", "", ixDescending, true, "NAME=1;ID=1"},
      {"NAME;ID", "id", {}, true, "NAME=0;ID=1"},
      {"", "NAME", {}, true, "NAME=1"},
      {"", "", {}, false, ""},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Fields);
    TClientDataSet Plain;
    Plain.IndexDefs()->Add(QStringLiteral("X"), QString::fromLatin1(C.Fields), C.Options)
        ->SetDescFields(QString::fromLatin1(C.Desc));
    Plain.SetIndexName(QStringLiteral("X")); // closed: only the name is kept
    TDBSortAgent A(&Plain);
    EXPECT_EQ(A.ReadCurrentSort(), C.Sorted);
    EXPECT_EQ(A.SortList().join(u';'), QString::fromLatin1(C.Sort));
  }
  // Entries as GetSortEntry takes them apart.
  TClientDataSet Plain;
  // The index is defined but not made current, and nothing has been read, so the agent has no
  // entry 0 to give.
  Plain.IndexDefs()->Add(QStringLiteral("X"), QStringLiteral("A"), {});
  TDBSortAgent A(&Plain);
  QString Name;
  // A value that no entry yields, so the 0 expected further down must have been written by
  // GetSortEntry.
  int Direction = 7;
  EXPECT_FALSE(A.GetSortEntry(0, Name, Direction));
  P.Agent.SetSortText(QStringLiteral("NAME=x;ID"));
  ASSERT_TRUE(P.Agent.ReadCurrentSort());
  EXPECT_TRUE(P.Agent.GetSortEntry(0, Name, Direction));
  EXPECT_EQ(Name, QStringLiteral("NAME"));
  EXPECT_EQ(Direction, 0); // "NAME=x" is no descending entry
  // The sort has the entries 0 and 1, so 2 is one past the end and answers false.
  EXPECT_FALSE(P.Agent.GetSortEntry(2, Name, Direction));
}

// Shows what is left of the agent when there are no index definitions: it can read the sort from
// IndexFieldNames but cannot make one.
TEST(DBSortAgent, ADataSetWithIndexFieldNamesOnly) {
  TFieldNamesDataSet D;
  D.FieldDefs().Add(QStringLiteral("A"), ftInteger);
  D.FieldDefs().Add(QStringLiteral("B"), ftInteger);
  D.Open();
  TDBSortAgent Agent(&D);
  EXPECT_EQ(Agent.GetIndexDefs(), nullptr);
  EXPECT_EQ(Agent.GetIndexName(), QString());
  Agent.SetIndexName(QStringLiteral("ignored")); // nothing to write to
  // False because IndexFieldNames is still empty; the name given above had no effect.
  EXPECT_FALSE(Agent.ReadCurrentSort());
  D.SetIndexFieldNames(QStringLiteral("A;B"));
  ASSERT_TRUE(Agent.ReadCurrentSort());
  // The text is not split at the semicolon, so the "=0" for ascending follows the whole of it and
  // GetSortField returns "A;B" as if it were one field.
  EXPECT_EQ(Agent.SortList(), QStringList({u"A;B=0"_qs})); // the whole text, one entry
  QString Name;
  EXPECT_TRUE(Agent.GetSortField(Name));
  EXPECT_EQ(Name, QStringLiteral("A;B"));
  EXPECT_EQ(Agent.GetSortFieldOrIndexFieldNames(), QStringLiteral("A;B"));
  // Without IndexDefs nothing sorts.
  Agent.SortByFields(QStringLiteral("B"), TSortDirection::Ascending, false);
  EXPECT_EQ(D.IndexFieldNames(), QStringLiteral("A;B"));
  // The free helper writes the property directly and so gets through where the agent's sort did
  // nothing.
  SetDataSetIndexFieldNames(&D, QStringLiteral("B"));
  EXPECT_EQ(GetDataSetIndexFieldNames(&D), QStringLiteral("B"));
  EXPECT_EQ(GetDataSetIndexDefs(&D), nullptr);
}

TEST(DBSortAgent, DeletingIndexes) {
  TPeople P;
  P.Agent.SortByFields(QStringLiteral("NAME"), TSortDirection::Ascending, false);
  EXPECT_EQ(P.D->IndexName(), QStringLiteral("CURRENT_SORT_0"));
  // The current index goes with its definition, CURRENT_SORT_0 too.
  EXPECT_TRUE(P.Agent.DeleteIndex(QStringLiteral("CURRENT_SORT_0")));
  // The name is cleared together with the definition, so the data set does not point at an index
  // that is gone and falls back to the order of entry.
  EXPECT_TRUE(P.D->IndexName().isEmpty());
  EXPECT_EQ(P.D->IndexDefs()->Count(), 0);
  EXPECT_EQ(P.Order(), QStringLiteral("1,2,3,4"));
  // Deleting a name that is not there answers false and raises nothing.
  EXPECT_FALSE(P.Agent.DeleteIndex(QStringLiteral("CURRENT_SORT_0")));
  TIndexDefs Free;
  Free.Add(QStringLiteral("F"), QStringLiteral("A"), {});
  // With a second argument the index is looked for in that collection instead of the agent's data
  // set.
  EXPECT_TRUE(P.Agent.DeleteIndex(QStringLiteral("F"), &Free));
  EXPECT_EQ(Free.Count(), 0);
  // A sort that cannot be made current leaves no definition behind.
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { P.Agent.SortByFields(QStringLiteral("NOTE"), TSortDirection::Ascending, false); }),
            QStringLiteral("People: Field 'NOTE' of type ftMemo cannot be used in an index"));
  // The count was 0 before the failed sort, so anything above it would be a leftover definition.
  EXPECT_EQ(P.D->IndexDefs()->Count(), 0);
  EXPECT_EQ(P.Order(), QStringLiteral("1,2,3,4"));
}

TEST(DBSortAgent, HelpersAndTheStartUpEntry) {
  TPeople P;
  P.Agent.SortByFields(QStringLiteral("NAME"), TSortDirection::Ascending, false);
  EXPECT_EQ(GetDataSetIndexName(P.D), QStringLiteral("CURRENT_SORT_0"));
  EXPECT_EQ(GetDataSetIndexDefs(P.D), P.D->IndexDefs());
  // The fields are compared without regard to case: "name" finds the index over NAME.
  EXPECT_EQ(FindIndexDefByFields(P.D->IndexDefs(), QStringLiteral("name")), P.D->IndexDefs()->GetItem(0));
  EXPECT_EQ(FindIndexDefByFields(P.D->IndexDefs(), QStringLiteral("ID")), nullptr);
  EXPECT_EQ(ExtractFirstFieldName(QStringLiteral("A;B;C")), QStringLiteral("A"));
  EXPECT_EQ(ExtractFirstFieldName(QStringLiteral("A")), QStringLiteral("A"));

  // Definitions over one field lose their options; other sortable fields get one each.
  TIndexDefs Defs;
  // Lower case and with options set, to show that it is still taken as the index over NAME and
  // that its options are reset to 0.
  Defs.Add(QStringLiteral("BYNAME"), QStringLiteral("name"), ixDescending | ixUnique);
  EnsureFieldIndexes(&Defs, P.D);
  QStringList Listed;
  for (int I = 0; I < Defs.Count(); ++I)
    Listed << Defs.GetItem(I)->Name() + u':' + Defs.GetItem(I)->Fields() + u':' +
                  QString::number(int(Defs.GetItem(I)->Options()));
  // NAME gets no second index because BYNAME covers it, and NOTE gets none because a memo cannot
  // be indexed. The lookup field KIND does get one.
  EXPECT_EQ(Listed, QStringList({u"BYNAME:name:0"_qs, u"IDX_ID:ID:0"_qs, u"IDX_CREATED:CREATED:0"_qs,
                                 u"IDX_KIND_ID:KIND_ID:0"_qs, u"IDX_KIND:KIND:0"_qs}));
  EnsureFieldIndexes(&Defs, P.D); // nothing twice
  EXPECT_EQ(Defs.Count(), 5);

  // The shared agent lives from the "DataAccess" entry's start to its end.
  EXPECT_EQ(DBSortAgent(), nullptr);
  InstallSortAgentUnit();
  const TStartupEntry *Unit = nullptr;
  for (const TStartupUnit &U : StartupUnits())
    if (U.Name == QLatin1String("DataAccess") && !U.Entries.empty())
      Unit = &U.Entries.front();
  // The pointer is tested first, so a missing entry ends the test here instead of being followed.
  ASSERT_TRUE(Unit && Unit->Name == QLatin1String("SortAgent") && Unit->Initialization && Unit->Finalization);
  // Called straight from the entry, so no other registered unit is started along with it.
  Unit->Initialization();
  ASSERT_NE(DBSortAgent(), nullptr);
  // SortAgentFor hands out the shared agent after pointing it at the given data set, as the next
  // line shows.
  EXPECT_EQ(SortAgentFor(P.D), DBSortAgent());
  EXPECT_EQ(DBSortAgent()->DataSet(), P.D);
  // Ends the shared agent while the data set it points at still exists.
  Unit->Finalization();
  EXPECT_EQ(DBSortAgent(), nullptr);
}

} // namespace
