// The client data set's indexes: orders over several fields with descending
// and case-insensitive parts checked against a plain stable sort with the
// platform's comparisons, Polish names, stability, a unique index refusing a
// duplicate, bookmarks across index changes, indexes kept current through
// random edits, and FindKey / FindNearest on the current index.

#include "ClientDataSetTestSupport.h"
#include "ErrorOf.h"

#include "platform/rtl/TextCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Ids match the position in People, counted from 1. Age 0 stands for Null and is lower than each
// real age here, so CompareAge needs no special case for it.
struct TPerson {
  int Id;
  QString Name;
  int Age; // 0: Null
};

// Three pairs of names differ only in letter case (1 and 11, 2 and 12, 8 and 9) and ages repeat,
// so sorts meet ties. The tests below spell out ids, record numbers and the count of 12, so adding
// or moving a person changes their expected values.
const TPerson People[] = {
    {1, QStringLiteral("Łukasz"), 30},  {2, QStringLiteral("lucyna"), 25}, {3, QStringLiteral("Ćma"), 30},
    {4, QStringLiteral("Czesław"), 0},  {5, QStringLiteral("żaneta"), 41}, {6, QStringLiteral("Zenon"), 25},
    {7, QStringLiteral("Źdźbło"), 30},  {8, QStringLiteral("Ala"), 30},    {9, QStringLiteral("ala"), 25},
    {10, QStringLiteral("Ąbc"), 41},    {11, QStringLiteral("ŁUKASZ"), 30}, {12, QStringLiteral("Lucyna"), 0},
};

TClientDataSet *PeopleDataSet(TComponent *Owner) {
  TClientDataSet *D = MakeClientDataSet(Owner, {{"ID", ftInteger}, {"NAME", ftString, 20}, {"AGE", ftInteger}});
  // Appending in array order makes the default order of the data set equal to the array, which
  // ReferenceOrder starts from.
  for (const TPerson &P : People)
    D->AppendRecord({P.Id, Variant(P.Name), P.Age ? Variant(P.Age) : Variant::Null()});
  return D;
}

QStringList Ids(TDataSet *D) { return Column(D, QStringLiteral("ID")); }

// The reference: the people stably sorted by a comparison built here from the
// platform's text comparisons, Null ages first.
QStringList ReferenceOrder(const std::function<int(const TPerson &, const TPerson &)> &Compare) {
  // A copy, since the sort moves elements and People is const and shared by the tests.
  std::vector<TPerson> Sorted(std::begin(People), std::end(People));
  // Stability is part of the reference: people with equal keys must stay in array order, as the
  // index keeps them in insertion order. A comparison that returns 0 for each pair thus gives 1 to
  // 12 unchanged.
  std::stable_sort(Sorted.begin(), Sorted.end(), [&](const TPerson &A, const TPerson &B) { return Compare(A, B) < 0; });
  QStringList Result;
  for (const TPerson &P : Sorted)
    Result << QString::number(P.Id);
  return Result;
}

// Negating the result for a descending order also moves the Null ages from first to last.
int CompareAge(const TPerson &A, const TPerson &B) { return A.Age < B.Age ? -1 : (A.Age > B.Age ? 1 : 0); }

TEST(ClientDataSetIndex, OrdersMatchAStableSortWithThePlatformsComparison) {
  TComponent Owner;
  TClientDataSet *D = PeopleDataSet(&Owner);
  EXPECT_EQ(Ids(D), ReferenceOrder([](const TPerson &, const TPerson &) { return 0; })); // insertion order
  // Desc and CaseIns name the fields that are descending or ignore case, while Options applies to
  // the whole index. Compare states the same order by hand.
  struct TCase {
    const char *Name;
    const char *Fields, *Desc, *CaseIns;
    TIndexOptions Options;
    std::function<int(const TPerson &, const TPerson &)> Compare;
  };
  const TCase Cases[] = {
      {"name", "NAME", "", "", {}, [](const TPerson &A, const TPerson &B) { return WideCompareStr(A.Name, B.Name); }},
      {"name ignoring case", "NAME", "", "NAME", {},
       [](const TPerson &A, const TPerson &B) { return WideCompareText(A.Name, B.Name); }},
      {"name descending", "NAME", "", "", ixDescending,
       [](const TPerson &A, const TPerson &B) { return -WideCompareStr(A.Name, B.Name); }},
      {"age descending, name ignoring case", "AGE;NAME", "AGE", "NAME", {},
       [](const TPerson &A, const TPerson &B) {
         // Only the age is turned round. Ids 5 and 10 share age 41, so the name decides and 10
         // (Ąbc) comes before 5 (żaneta).
         const int R = -CompareAge(A, B);
         return R != 0 ? R : WideCompareText(A.Name, B.Name);
       }},
      {"age, then name descending", "AGE;NAME", "NAME", "", {},
       [](const TPerson &A, const TPerson &B) {
         // The Null ages, 4 and 12, lead; within them the descending name puts 12 (Lucyna) before
         // 4 (Czesław).
         const int R = CompareAge(A, B);
         return R != 0 ? R : -WideCompareStr(A.Name, B.Name);
       }},
      {"everything ignoring case and descending", "NAME;AGE", "", "", ixDescending | ixCaseInsensitive,
       [](const TPerson &A, const TPerson &B) {
         // The descending option covers both fields, so both parts are negated. "Lucyna" and
         // "lucyna" tie on the name, and age 25 then comes before Null: 2 before 12.
         const int R = -WideCompareText(A.Name, B.Name);
         return R != 0 ? R : -CompareAge(A, B);
       }},
  };
  int N = 0;
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case gets a new name, IX1 to IX6, because the earlier indexes stay defined while the
    // later ones are tried.
    const QString Name = QStringLiteral("IX%1").arg(++N);
    D->AddIndex(Name, QString::fromLatin1(C.Fields), C.Options, QString::fromLatin1(C.Desc),
                QString::fromLatin1(C.CaseIns));
    D->SetIndexName(Name);
    EXPECT_EQ(Ids(D), ReferenceOrder(C.Compare));
    // The field count and first field must follow the definition: "AGE;NAME" gives 2 fields, with
    // AGE at 0.
    EXPECT_EQ(D->IndexFieldCount(), SplitFieldNames(QString::fromLatin1(C.Fields)).size());
    EXPECT_EQ(D->IndexFields(0)->FieldName(), SplitFieldNames(QString::fromLatin1(C.Fields)).at(0));
  }
  // Polish letters in the platform's order; equal keys keep the order records came in.
  D->SetIndexFieldNames(QStringLiteral("NAME"));
  // Field names and a named index exclude each other: setting the former clears IX6, left current
  // by the last case.
  EXPECT_TRUE(D->IndexName().isEmpty());
  // The cases above take their order from WideCompareStr and WideCompareText themselves, so a
  // literal list is what pins the alphabet: Ą after A, Ć after C, and lower case first between
  // otherwise equal names.
  EXPECT_EQ(Column(D, QStringLiteral("NAME")),
            QStringList({u"ala"_qs, u"Ala"_qs, u"Ąbc"_qs, u"Czesław"_qs, u"Ćma"_qs, u"lucyna"_qs, u"Lucyna"_qs,
                         u"Łukasz"_qs, u"ŁUKASZ"_qs, u"Zenon"_qs, u"Źdźbło"_qs, u"żaneta"_qs}));
  D->SetIndexFieldNames(QStringLiteral("AGE"));
  // Null ages 4 and 12, then 25 (2, 6, 9), 30 (1, 3, 7, 8, 11) and 41 (5, 10), each group in
  // insertion order.
  EXPECT_EQ(Ids(D), QStringList({u"4"_qs, u"12"_qs, u"2"_qs, u"6"_qs, u"9"_qs, u"1"_qs, u"3"_qs, u"7"_qs, u"8"_qs,
                                 u"11"_qs, u"5"_qs, u"10"_qs}));
  D->SetIndexName(QString());
  // The exclusion works the other way too: even an empty index name drops the field names and
  // brings back insertion order.
  EXPECT_TRUE(D->IndexFieldNames().isEmpty());
  EXPECT_EQ(D->IndexFieldCount(), 0);
  EXPECT_EQ(Ids(D), ReferenceOrder([](const TPerson &, const TPerson &) { return 0; }));
}

TEST(ClientDataSetIndex, DefinitionsAreTheIndexes) {
  TComponent Owner;
  TClientDataSet *D = PeopleDataSet(&Owner);
  // The component's name opens the error messages expected below, so it has to be set before the
  // first refusal.
  D->SetName(QStringLiteral("People"));
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->SetIndexName(QStringLiteral("NOPE")); }),
            QStringLiteral("People: Index 'NOPE' not found"));
  // One unknown field refuses the whole list, although NAME exists.
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->SetIndexFieldNames(QStringLiteral("NAME;NOPE")); }),
            QStringLiteral("People: Field 'NOPE' not found"));
  EXPECT_TRUE(D->IndexFieldNames().isEmpty()); // a refused order leaves the old one
  // Adding to IndexDefs directly must be enough for SetIndexName to find the index. Def is held so
  // its options can change while it is current.
  TIndexDef *Def = D->IndexDefs()->Add(QStringLiteral("BYAGE"), QStringLiteral("AGE"), {});
  D->SetIndexName(QStringLiteral("byage")); // names ignore letter case
  EXPECT_EQ(Ids(D).first(), QStringLiteral("4"));
  // Changing the current definition sorts again; deleting it shows the default order.
  Def->SetOptions(ixDescending);
  // Ids 5 and 10 both have age 41; the one added first leads in a descending order too.
  EXPECT_EQ(Ids(D).first(), QStringLiteral("5"));
  D->DeleteIndex(QStringLiteral("BYAGE"));
  EXPECT_TRUE(D->IndexName().isEmpty());
  EXPECT_EQ(Ids(D).first(), QStringLiteral("1"));
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->DeleteIndex(QStringLiteral("BYAGE")); }),
            QStringLiteral("People: Index 'BYAGE' not found"));
  // A definition over a memo cannot sort.
  TClientDataSet *M = MakeClientDataSet(&Owner, {{"TEXT", ftMemo}});
  // M is given no name here, and the expected message has no name in front.
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { M->SetIndexFieldNames(QStringLiteral("TEXT")); }),
            QStringLiteral("Field 'TEXT' of type ftMemo cannot be used in an index"));
  // An index set while closed applies when the data set opens.
  auto *Closed = new TClientDataSet(&Owner);
  Closed->FieldDefs().Add(QStringLiteral("N"), ftInteger);
  Closed->IndexDefs()->Add(QStringLiteral("DOWN"), QStringLiteral("N"), ixDescending);
  // At this point there is neither a record nor an open data set, only the definitions that
  // CreateDataSet will use.
  Closed->SetIndexName(QStringLiteral("DOWN"));
  Closed->CreateDataSet();
  for (int I = 1; I <= 3; ++I)
    Closed->AppendRecord({I});
  EXPECT_EQ(Column(Closed, QStringLiteral("N")), QStringList({u"3"_qs, u"2"_qs, u"1"_qs}));
}

TEST(ClientDataSetIndex, UniqueIndexRefusesADuplicate) {
  TComponent Owner;
  TClientDataSet *D = PeopleDataSet(&Owner);
  D->SetName(QStringLiteral("People"));
  // Age 25 alone occurs three times, so the index cannot be built over the rows already there.
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->AddIndex(QStringLiteral("UAGE"), QStringLiteral("AGE"), ixUnique); }),
            QStringLiteral("People: Key violation: index 'UAGE' already holds this key"));
  EXPECT_EQ(D->IndexDefs()->IndexOf(QStringLiteral("UAGE")), -1);
  // "ala" and "Ala" are two keys while letter case counts, one when it does not.
  D->AddIndex(QStringLiteral("UNAME"), QStringLiteral("NAME"), ixUnique);
  EXPECT_EQ(ErrorOf<EDatabaseError>(
                [&] { D->AddIndex(QStringLiteral("UCNAME"), QStringLiteral("NAME"), ixUnique | ixCaseInsensitive); }),
            QStringLiteral("People: Key violation: index 'UCNAME' already holds this key"));
  // Only UNAME remains: a refused index must not leave its definition behind.
  EXPECT_EQ(D->IndexDefs()->Count(), 1);
}

TEST(ClientDataSetIndex, UniqueIndexRefusesADuplicateOnPost) {
  TComponent Owner;
  TClientDataSet *D = PeopleDataSet(&Owner);
  D->SetName(QStringLiteral("People"));
  // ixPrimary is given without ixUnique, and duplicates must still be refused.
  D->AddIndex(QStringLiteral("UID"), QStringLiteral("ID"), ixPrimary);
  const QString Violation = QStringLiteral("People: Key violation: index 'UID' already holds this key");
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->AppendRecord({3, Variant(u"again")}); }), Violation);
  // The refused record must not stay among the rows.
  EXPECT_EQ(D->RecordCount(), 12);
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 5, {}));
  D->Edit();
  // Id 6 belongs to another record, so this Post has to fail just as an append would.
  D->FieldByName(QStringLiteral("ID"))->SetAsInteger(6);
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->Post(); }), Violation);
  EXPECT_EQ(D->State(), dsEdit); // the edit stays to be corrected
  D->FieldByName(QStringLiteral("ID"))->SetAsInteger(5); // its own key is no duplicate
  D->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Żaneta"));
  // An exception here would fail the test, so the plain call is itself the check that an unchanged
  // key is accepted.
  D->Post();
  D->FieldByName(QStringLiteral("ID"))->AsInteger();
  // A free key must still go in after the two refusals.
  D->AppendRecord({13, Variant(u"new")});
  EXPECT_EQ(D->RecordCount(), 13);
}

TEST(ClientDataSetIndex, BookmarksSurviveIndexChanges) {
  TComponent Owner;
  TClientDataSet *D = PeopleDataSet(&Owner);
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 7, {}));
  const TBookmark Seven = D->GetBookmark();
  ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 8, {}));
  const TBookmark Eight = D->GetBookmark();
  // In the default order record 8 follows record 7, so the comparison is positive.
  EXPECT_GT(D->CompareBookmarks(Eight, Seven), 0);
  D->SetIndexFieldNames(QStringLiteral("NAME"));
  EXPECT_EQ(D->FieldByName(QStringLiteral("ID"))->AsInteger(), 8); // the current record stays current
  // By name the order starts with "ala" (9) and "Ala" (8), which makes record 8 the second.
  EXPECT_EQ(D->RecNo(), 2);
  // By name record 8 is 2nd and record 7 is 11th, so the sign turns although the bookmarks are the
  // same.
  EXPECT_LT(D->CompareBookmarks(Eight, Seven), 0); // bookmarks compare in the current order
  D->GotoBookmark(Seven);
  EXPECT_EQ(D->FieldByName(QStringLiteral("ID"))->AsInteger(), 7);
  // Ages descending: 5, 10, 1, 3, 7, 8, 11, 2, 6, 9 and the two Null ages last.
  D->AddIndex(QStringLiteral("BYAGE"), QStringLiteral("AGE"), ixDescending);
  D->SetIndexName(QStringLiteral("BYAGE"));
  EXPECT_EQ(D->RecNo(), 5);
  D->GotoBookmark(Eight);
  EXPECT_EQ(D->FieldByName(QStringLiteral("ID"))->AsInteger(), 8);
  EXPECT_EQ(D->RecNo(), 6);
}

TEST(ClientDataSetIndex, IndexesFollowEveryChange) {
  TComponent Owner;
  TClientDataSet *D = MakeClientDataSet(&Owner, {{"ID", ftInteger}, {"K", ftString, 4}, {"V", ftFloat}});
  // Both indexes exist before the first row, so each must be kept up through all the changes,
  // including while the other one is current.
  D->AddIndex(QStringLiteral("BYK"), QStringLiteral("K;V"), {}, QStringLiteral("V"));
  D->AddIndex(QStringLiteral("BYV"), QStringLiteral("V"), ixDescending);
  D->SetIndexName(QStringLiteral("BYK"));
  std::mt19937 Rng(29);
  // Six letters times three digits make only 18 keys, so equal keys, case pairs and Polish letters
  // meet often.
  auto Key = [&] { return Variant(QString(QChar(u"aąbBcć"[Rng() % 6])) + QString::number(Rng() % 3)); };
  // About a fifth are Null; the rest are 0 to 3 in steps of a half, which a double holds exactly,
  // so a trip through text need not round them.
  auto Value = [&] { return Rng() % 5 == 0 ? Variant::Null() : Variant(double(int(Rng() % 7)) / 2); };
  int NextId = 1;
  for (int Step = 0; Step < 600; ++Step) {
    // Of ten values, 0 to 3 append, 4 to 6 edit, 7 and 8 delete, and 9 undoes.
    const uint32_t Op = Rng() % 10;
    // An empty data set gets an append whatever the draw, which also keeps the remainders by
    // RecordCount below from dividing by zero.
    if (Op < 4 || D->RecordCount() == 0) {
      D->AppendRecord({NextId++, Key(), Value()});
    } else if (Op < 7) {
      // Record numbers start at 1: with 5 records the remainder 0 to 4 becomes 1 to 5.
      D->SetRecNo(int(1 + Rng() % uint32_t(D->RecordCount())));
      D->Edit();
      // V is part of both indexes but K only of BYK, so a new V can move the record in both orders
      // and a new K in one.
      if (Rng() % 2)
        D->FieldByName(QStringLiteral("K"))->SetAsVariant(Key());
      else
        D->FieldByName(QStringLiteral("V"))->SetAsVariant(Value());
      D->Post();
    } else if (Op < 9) {
      D->SetRecNo(int(1 + Rng() % uint32_t(D->RecordCount())));
      D->Delete();
    } else {
      // Undo reaches the indexes by another way than Post and Delete. Its result is ignored, as
      // there may be nothing to undo.
      D->UndoLastChange(true);
    }
    // The comparison rebuilds everything, so it runs only at steps 49, 99 and so on up to 599.
    if (Step % 50 != 49)
      continue;
    SCOPED_TRACE(Step);
    // Each maintained order equals the order the same index gets when built anew.
    for (const char *Index : {"BYK", "BYV"}) {
      // The inner loop ends on BYV, so after the first check the random steps run with BYV current
      // instead of BYK.
      D->SetIndexName(QString::fromLatin1(Index));
      const QStringList Kept = Records(D);
      TClientDataSet Fresh;
      // Fresh gets no definitions of its own, so the packet must bring them for SetIndexName to
      // work. It must also keep the order rows were added in, or records with equal keys would
      // differ.
      Fresh.SetXMLData(D->XMLData());
      Fresh.SetIndexName(QString::fromLatin1(Index));
      EXPECT_EQ(Kept, Records(&Fresh)) << Index;
    }
  }
}

TEST(ClientDataSetIndex, FindKeyAndNearest) {
  TComponent Owner;
  TClientDataSet *D = PeopleDataSet(&Owner);
  D->SetName(QStringLiteral("People"));
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->FindKey({Variant(u"x")}); }), QStringLiteral("People: No index currently active"));
  // The failed search must not leave the data set in the set-key state.
  EXPECT_EQ(D->State(), dsBrowse);
  D->AddIndex(QStringLiteral("BYNAME"), QStringLiteral("NAME;AGE"), {}, QString(), QStringLiteral("NAME"));
  D->SetIndexName(QStringLiteral("BYNAME"));
  auto Id = [&] { return D->FieldByName(QStringLiteral("ID"))->AsInteger(); };
  // Found is compared only for FindKey; the nearest cases are judged by the record they stop on.
  struct TCase {
    const char *Name;
    std::vector<Variant> Key;
    bool Nearest;
    bool Found; // FindKey's answer
    int Id;     // the current record after
  };
  // The cases run in sequence on one cursor: the missing "Marek" expects 12 because the case
  // before it stopped there. A key shorter than the index compares only the fields given, so
  // "ŁUKASZ" matches 1 and 11 and the earlier one wins.
  const TCase Cases[] = {
      {"exact, first of equal keys", {Variant(u"ŁUKASZ")}, false, true, 1},
      // "Lucyna" (age Null) comes before "lucyna" (25) in NAME;AGE.
      {"letter case ignored as the index ignores it", {Variant(u"lucyna")}, false, true, 12},
      {"both fields", {Variant(u"Lucyna"), Variant(25)}, false, true, 2},
      {"a Null key part", {Variant(u"Lucyna"), Variant::Null()}, false, true, 12},
      {"no such key keeps the record", {Variant(u"Marek")}, false, false, 12},
      {"nearest: a prefix", {Variant(u"Ź")}, true, true, 7},
      {"nearest: between keys", {Variant(u"Cz")}, true, true, 4},
      {"nearest: past every key", {Variant(u"Żżż")}, true, true, 5},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Nearest)
      D->FindNearest(C.Key);
    else
      EXPECT_EQ(D->FindKey(C.Key), C.Found);
    // A nearest search stops on the first record not below the key, "Cz" on Czesław (4), and on
    // the last record when the key is past them all.
    EXPECT_EQ(Id(), C.Id);
    EXPECT_EQ(D->State(), dsBrowse);
  }
  // The set-key state: fields write the key, GotoKey searches with it.
  D->SetKey();
  D->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("ala"));
  D->FieldByName(QStringLiteral("AGE"))->SetAsInteger(25);
  // In this state a field reads back the key being written, not the current record, which is still
  // 5 (żaneta).
  EXPECT_EQ(D->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("ala"));
  EXPECT_TRUE(D->GotoKey());
  EXPECT_EQ(Id(), 9);
  D->EditKey(); // the key is kept
  // Only the age changes, so the key is now "ala" with 26, which no record has; the cursor must
  // stay on 9.
  D->FieldByName(QStringLiteral("AGE"))->SetAsInteger(26);
  EXPECT_FALSE(D->GotoKey());
  EXPECT_EQ(Id(), 9);
  D->First();
  // The key still holds the 26 that failed above; counting one field leaves it out of the search.
  D->SetKeyFieldCount(1); // the name alone
  D->EditKey();
  EXPECT_TRUE(D->GotoKey());
  EXPECT_EQ(Id(), 9); // "ala" (25) before "Ala" (30)
  D->SetKey();
  // Cancel must also leave the set-key state without a search.
  D->Cancel();
  EXPECT_EQ(D->State(), dsBrowse);
  // More values than the index has fields are refused rather than cut short.
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { D->FindKey({Variant(u"a"), 1, 2}); }),
            QStringLiteral("3 key values given for an index of 2 fields"));
  EXPECT_EQ(D->State(), dsBrowse);
}

} // namespace

// Rows are copied from a source with another field order while an index is current; they must be
// sorted in, reachable by key, and absent from the change log.
TEST(ClientDataSetIndex, RowsAppendedFromAnotherDataSetJoinEveryOrderUnlogged) {
  TComponent Owner;
  TClientDataSet *D = MakeClientDataSet(&Owner, {{"id", ftInteger}, {"name", ftString, 10}});
  TClientDataSet *Source = MakeClientDataSet(&Owner, {{"name", ftString, 10}, {"id", ftInteger}, {"extra", ftInteger}});
  for (int Id : {5, 1, 3}) {
    D->AppendRecord({Id, QStringLiteral("d%1").arg(Id)});
  }
  // This empties the log of the three appends above, so the change count checked later can come
  // only from the copy.
  D->MergeChangeLog();
  D->AddIndex(QStringLiteral("byId"), QStringLiteral("id"), {});
  D->SetIndexName(QStringLiteral("byId"));
  for (int Id : {4, 2, 6}) {
    // AppendRecord takes values by position, so here the name goes first, unlike the rows of D.
    Source->AppendRecord({QStringLiteral("s%1").arg(Id), Id, 0});
  }
  Source->First();
  // Fields are matched by name; the source's order and extra field do not matter.
  EXPECT_EQ(D->AppendRowsFrom(Source, [](TDataSet *S) { return S->FieldByName(QStringLiteral("id"))->AsInteger() != 6; }), 2);
  // Row 6 comes last and is turned down by the condition, yet the source is still walked to its
  // end.
  EXPECT_TRUE(Source->Eof());
  EXPECT_EQ(Column(D, QStringLiteral("id")), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs}));
  // The d and s names alternate, showing that each copied name stayed with its id: 2 and 4 came
  // from the source.
  EXPECT_EQ(Column(D, QStringLiteral("name")), (QStringList{u"d1"_qs, u"s2"_qs, u"d3"_qs, u"s4"_qs, u"d5"_qs}));
  EXPECT_EQ(D->ChangeCount(), 0);
  // Finding key 4 needs the copied row to be in the index itself, not only among the records.
  ASSERT_TRUE(D->FindKey({4}));
  EXPECT_EQ(D->UpdateStatus(), usUnmodified);
  D->SetIndexName(QString());
  // The default order must have gained the copied rows as well.
  EXPECT_EQ(Column(D, QStringLiteral("id")).size(), 5);
}
