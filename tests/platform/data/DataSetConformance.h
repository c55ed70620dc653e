/*
 * Runs one set of navigation, filter, locate, lookup, event and editing checks against whatever
 * data set a subject supplies. Each test takes its subject from GetParam(), opens a table through
 * it and compares the data set's answers with values written by hand from the table. Where data
 * sets may differ, the tests branch on a flag of the subject and not on its name. Subjects must
 * deliver the rows in ID order, because the tests use record numbers and IDs interchangeably until
 * they insert or delete. Events are checked through logs that are cleared just before the steps of
 * interest. Tests that edit or need persistent fields skip themselves for subjects that offer
 * neither.
 */
#pragma once
// One conformance suite for every data set of the model. Each test executable
// that includes this header once instantiates DataSetConformance with its
// subjects: a subject opens a data set over the standard table below and says
// which of the data set's own rules apply (the expected values that differ).
//
// Standard table, in ID order:
//   ID (integer)  NAME (string 20)  AMOUNT (float)  BORN (date)
//   1             Smith             10.5            2001-02-03
//   2             Smithson          NULL            2002-03-04
//   3             ąęłńóśźż          -3              NULL
//   4             "" (empty)        0.25            2004-05-06
//   5             ZAŻÓŁĆ            1000            2005-06-07

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Empty means no rows, not no columns: the test for it still reads NAME by name, so the fields
// have to exist.
enum class TConformanceTable { Standard, Empty };

// The defaults describe a read-only data set that tells an empty string from NULL, counts all five
// records while a filter hides some, and searches from the first record in Locate. A subject sets
// just the members in which it differs.
struct TConformanceSubject {
  std::string Name;
  // An open data set over the table, owned by Owner.
  std::function<TDataSet *(TComponent *Owner, TConformanceTable Table)> Open;
  // False does more than skip the editing tests: StatesAndOpeningClosing then demands that
  // CanModify is false and that Edit raises the read-only error.
  bool Editable = false;
  // The in-memory data set reads an empty string as NULL.
  bool EmptyStringIsNull = false;
  // RecordCount while Filtered hides records.
  int FilteredRecordCount = 5;
  // Locate keeps the current record when it matches, before scanning.
  bool LocateTestsCurrentFirst = false;
  // Insert adds the record at the end instead of before the current one.
  bool InsertsAtEnd = false;
  // Closing and opening again brings the same records back (the in-memory
  // data set forgets its records when closed).
  bool ReopenKeepsRecords = true;
  // Opens the standard table as Open does, running Prepare on the data set
  // just before it opens (its field definitions known), so a test can add
  // persistent fields. Subjects without it skip the tests that need it.
  std::function<TDataSet *(TComponent *Owner, const std::function<void(TDataSet *)> &Prepare)> OpenPrepared;
};

// gtest finds this by argument-dependent lookup when it prints a test's parameter; without it the
// struct would appear as raw bytes.
inline void PrintTo(const TConformanceSubject &S, std::ostream *Os) { *Os << S.Name; }

// For data sets that hold their own records: defines the standard table's
// fields, runs Prepare, opens D and, for the standard table, appends its rows.
inline TDataSet *OpenStandardTable(TDataSet *D, TConformanceTable Table,
                                   const std::function<void(TDataSet *)> &Prepare = {}) {
  // The order of the definitions matters: AppendRecord below hands over its values by position,
  // and the tests expect NAME to be the second field.
  D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
  D->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
  D->FieldDefs().Add(QStringLiteral("BORN"), ftDate);
  // Prepare has to run between the definitions and Open: AddLookupFields creates fields from
  // FieldDefs, and a lookup data set can no longer be set once the data set is open. An empty
  // function must be skipped, as calling one throws std::bad_function_call.
  if (Prepare)
    Prepare(D);
  D->Open();
  if (Table == TConformanceTable::Standard) {
    const Variant Null = Variant::Null();
    D->AppendRecord({1, Variant(u"Smith"), 10.5, Variant::FromDate(EncodeDate(2001, 2, 3))});
    D->AppendRecord({2, Variant(u"Smithson"), Null, Variant::FromDate(EncodeDate(2002, 3, 4))});
    D->AppendRecord({3, Variant(u"ąęłńóśźż"), -3.0, Null});
    D->AppendRecord({4, Variant(u""), 0.25, Variant::FromDate(EncodeDate(2004, 5, 6))});
    D->AppendRecord({5, Variant(u"ZAŻÓŁĆ"), 1000.0, Variant::FromDate(EncodeDate(2005, 6, 7))});
    // Appending leaves the cursor on the last row added, while the tests expect a freshly opened
    // table to stand on record 1 with Bof true.
    D->First();
  }
  return D;
}

// gtest builds a new fixture for each test and each subject, so FOwner and the data sets it owns
// are not shared between tests.
class DataSetConformance : public ::testing::TestWithParam<TConformanceSubject> {
protected:
  TDataSet *OpenTable(TConformanceTable Table = TConformanceTable::Standard) {
    return GetParam().Open(&FOwner, Table);
  }
  // Reads the current record, so it also works inside a filter handler, where the data set passed
  // in stands on the record being judged.
  static int Id(TDataSet *D) { return D->FieldByName(QStringLiteral("ID"))->AsInteger(); }
  // Walks from First to Eof, so it moves the cursor and leaves it on the last visible record with
  // Eof true; some tests rely on that position afterwards. With no visible record the loop does
  // not run and the result is empty.
  static std::vector<int> Ids(TDataSet *D) {
    std::vector<int> Result;
    for (D->First(); !D->Eof(); D->Next())
      Result.push_back(Id(D));
    return Result;
  }
  TComponent FOwner;
};

// Records data-link events, to check what controls hear.
class TRecordingLink : public TDataLink {
public:
  // Entries stay in call order, so tests can compare whole sequences. Clear it after attaching the
  // link, or the events of the set-up mix with those under test.
  std::vector<std::string> Log;

protected:
  // Asks for the state at the time of the call, so the entry names the state the link has changed
  // to.
  void ActiveChanged() override { Log.push_back(Active() ? "active" : "inactive"); }
  void DataSetChanged() override { Log.push_back("changed"); }
  // Distance counts records and is positive towards the end: a single Next is logged as "scrolled
  // 1".
  void DataSetScrolled(int Distance) override { Log.push_back("scrolled " + std::to_string(Distance)); }
  void EditingChanged() override { Log.push_back(Editing() ? "editing" : "not editing"); }
  // A null Field means that no single field is named, which is logged as "record".
  void RecordChanged(TField *Field) override {
    Log.push_back(Field ? "field " + Field->FieldName().toStdString() : "record");
  }
};

// The steps form one journey: each starts where the one before ended, so adding, removing or
// reordering a step changes the expected values of those after it.
TEST_P(DataSetConformance, NavigationFollowsTheTable) {
  TDataSet *D = OpenTable();
  struct TStep {
    const char *Op;
    std::function<int(TDataSet *)> Do; // returns what the operation returns (MoveBy) or 0
    // Moved is the signed number of records really passed, which can be less than asked for:
    // MoveBy(10) from record 3 returns 2, because just records 4 and 5 remain.
    int Id, Moved;
    bool Bof, Eof;
    int RecNo;
  };
  // Eof comes from trying to pass the end, not from reaching the last record. MoveBy(3) from
  // record 2 lands on 5 with Eof false; the Next after it stays on 5 and sets Eof. Bof works the
  // same way at the start, while First and Last set their flag at once. A record number out of
  // range, such as 9, leaves the cursor where it is.
  const TStep Steps[] = {
      {"open", [](TDataSet *) { return 0; }, 1, 0, true, false, 1},
      {"Next", [](TDataSet *D) { D->Next(); return 0; }, 2, 0, false, false, 2},
      {"MoveBy 3", [](TDataSet *D) { return D->MoveBy(3); }, 5, 3, false, false, 5},
      {"Next at end", [](TDataSet *D) { D->Next(); return 0; }, 5, 0, false, true, 5},
      {"Next past Eof", [](TDataSet *D) { return D->MoveBy(1); }, 5, 0, false, true, 5},
      {"Prior", [](TDataSet *D) { D->Prior(); return 0; }, 4, 0, false, false, 4},
      {"First", [](TDataSet *D) { D->First(); return 0; }, 1, 0, true, false, 1},
      {"Prior at start", [](TDataSet *D) { D->Prior(); return 0; }, 1, 0, true, false, 1},
      {"Last", [](TDataSet *D) { D->Last(); return 0; }, 5, 0, false, true, 5},
      {"MoveBy -2", [](TDataSet *D) { return D->MoveBy(-2); }, 3, -2, false, false, 3},
      {"MoveBy 10", [](TDataSet *D) { return D->MoveBy(10); }, 5, 2, false, true, 5},
      {"MoveBy -10", [](TDataSet *D) { return D->MoveBy(-10); }, 1, -4, true, false, 1},
      {"RecNo := 4", [](TDataSet *D) { D->SetRecNo(4); return 0; }, 4, 0, false, false, 4},
      {"RecNo := 9 ignored", [](TDataSet *D) { D->SetRecNo(9); return 0; }, 4, 0, false, false, 4},
      {"MoveBy 0", [](TDataSet *D) { return D->MoveBy(0); }, 4, 0, false, false, 4},
  };
  for (const TStep &S : Steps) {
    SCOPED_TRACE(S.Op);
    // The operation runs inside this check, so it has to come before the checks that read the
    // cursor.
    EXPECT_EQ(S.Do(D), S.Moved);
    EXPECT_EQ(Id(D), S.Id);
    EXPECT_EQ(D->Bof(), S.Bof);
    EXPECT_EQ(D->Eof(), S.Eof);
    EXPECT_EQ(D->RecNo(), S.RecNo);
  }
  EXPECT_EQ(D->RecordCount(), 5);
  EXPECT_FALSE(D->IsEmpty());
}

// Without a current record the fields can still be read and give NULL, moves return 0 and the
// bookmark is empty.
TEST_P(DataSetConformance, EmptyDataSetIsBofAndEof) {
  TDataSet *D = OpenTable(TConformanceTable::Empty);
  EXPECT_TRUE(D->Active());
  EXPECT_TRUE(D->IsEmpty());
  EXPECT_TRUE(D->Bof());
  EXPECT_TRUE(D->Eof());
  EXPECT_EQ(D->RecordCount(), 0);
  EXPECT_EQ(D->MoveBy(1), 0);
  D->Last();
  EXPECT_TRUE(D->Bof() && D->Eof());
  EXPECT_TRUE(D->FieldByName(QStringLiteral("NAME"))->IsNull());
  EXPECT_TRUE(D->GetBookmark().isEmpty());
  // Just the exception type is checked, since a read-only data set and an editable empty one may
  // refuse for different reasons.
  EXPECT_THROW(D->Delete(), EDatabaseError);
}

TEST_P(DataSetConformance, StatesAndOpeningClosing) {
  TDataSet *D = OpenTable();
  EXPECT_EQ(D->State(), dsBrowse);
  EXPECT_EQ(D->FieldCount(), 4);
  EXPECT_TRUE(D->DefaultFields());
  TField *Name = D->FieldByName(QStringLiteral("name")); // names ignore case
  EXPECT_EQ(Name->DataType(), ftString);
  EXPECT_EQ(Name->Size(), 20);
  // FieldNo counts from 1 and Index from 0, so the second field has 2 and 1.
  EXPECT_EQ(Name->FieldNo(), 2);
  EXPECT_EQ(Name->Index(), 1);
  EXPECT_EQ(D->FindField(QStringLiteral("MISSING")), nullptr);
  // A try block is used instead of EXPECT_THROW because the message matters too. Comparing with
  // endsWith lets a data set put its own prefix before the text.
  try {
    D->FieldByName(QStringLiteral("MISSING"));
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError &E) {
    EXPECT_TRUE(E.Message().endsWith(QStringLiteral("Field 'MISSING' not found"))) << E.Message().toStdString();
  }
  try {
    Name->SetAsString(QStringLiteral("x"));
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError &E) {
    EXPECT_TRUE(E.Message().endsWith(QStringLiteral("Dataset not in edit or insert mode"))) << E.Message().toStdString();
  }
  // Both branches must end in dsBrowse, which is checked after them; that is why Edit and Insert
  // are each followed by Cancel.
  if (GetParam().Editable) {
    D->Edit();
    EXPECT_EQ(D->State(), dsEdit);
    D->Cancel();
    D->Insert();
    EXPECT_EQ(D->State(), dsInsert);
    D->Cancel();
  } else {
    EXPECT_FALSE(D->CanModify());
    try {
      D->Edit();
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError &E) {
      EXPECT_TRUE(E.Message().endsWith(QStringLiteral("Cannot modify a read-only dataset"))) << E.Message().toStdString();
    }
  }
  EXPECT_EQ(D->State(), dsBrowse);
  D->Close();
  EXPECT_EQ(D->State(), dsInactive);
  EXPECT_FALSE(D->Active());
  // Default fields go with the cursor and come back with it.
  EXPECT_EQ(D->FieldCount(), 0);
  D->Open();
  EXPECT_EQ(D->FieldCount(), 4);
  EXPECT_EQ(D->RecordCount(), GetParam().ReopenKeepsRecords ? 5 : 0);
}

// Bookmarks compare by record position, an empty one sorts before a real one, and two empty ones
// are equal. They are tied to the open cursor: after Close even a good bookmark is no longer
// valid.
TEST_P(DataSetConformance, BookmarksReturnToTheirRecord) {
  TDataSet *D = OpenTable();
  const TBookmark First = D->GetBookmark();
  D->MoveBy(2);
  const TBookmark Third = D->GetBookmark();
  D->Last();
  EXPECT_TRUE(D->BookmarkValid(Third));
  D->GotoBookmark(Third);
  EXPECT_EQ(Id(D), 3);
  EXPECT_LT(D->CompareBookmarks(First, Third), 0);
  EXPECT_GT(D->CompareBookmarks(Third, First), 0);
  EXPECT_EQ(D->CompareBookmarks(Third, D->GetBookmark()), 0);
  EXPECT_EQ(D->CompareBookmarks(TBookmark(), TBookmark()), 0);
  EXPECT_LT(D->CompareBookmarks(TBookmark(), First), 0);
  EXPECT_GT(D->CompareBookmarks(First, TBookmark()), 0);
  // Eight bytes that no GetBookmark returned. BookmarkValid must answer false for them, and
  // GotoBookmark must raise and leave the cursor on record 3.
  const TBookmark Garbage("garbage!", 8);
  EXPECT_FALSE(D->BookmarkValid(Garbage));
  try {
    D->GotoBookmark(Garbage);
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError &E) {
    EXPECT_TRUE(E.Message().endsWith(QStringLiteral("Record not found"))) << E.Message().toStdString();
  }
  EXPECT_EQ(Id(D), 3);
  D->Close();
  EXPECT_FALSE(D->BookmarkValid(Third));
}

TEST_P(DataSetConformance, FilterShowsAcceptedRecordsOnly) {
  TDataSet *D = OpenTable();
  // Setting the handler alone hides nothing; it takes part once Filtered is true.
  D->SetOnFilterRecord([](TDataSet *DS, bool &Accept) { Accept = Id(DS) % 2 == 0; });
  EXPECT_EQ(Ids(D), (std::vector<int>{1, 2, 3, 4, 5})); // not Filtered yet
  D->SetFiltered(true);
  D->First();
  EXPECT_EQ(Id(D), 2);
  // Bof refers to the visible records: record 2 counts as the start although record 1 lies before
  // it in the table.
  EXPECT_TRUE(D->Bof());
  EXPECT_EQ(Ids(D), (std::vector<int>{2, 4}));
  // Ids stopped on the last visible record, so Prior below starts from 4 and has to step over the
  // hidden record 3.
  EXPECT_EQ(Id(D), 4);
  D->Prior();
  EXPECT_EQ(Id(D), 2);
  D->Last();
  EXPECT_EQ(Id(D), 4);
  // Data sets differ here: some count the hidden records too, so the expected number comes from
  // the subject.
  EXPECT_EQ(D->RecordCount(), GetParam().FilteredRecordCount);
  EXPECT_FALSE(D->IsSequenced());
  EXPECT_TRUE(D->Locate(QStringLiteral("ID"), 4, {}));
  // Record 3 exists but is hidden, so Locate must not find it, and the cursor stays on 4.
  EXPECT_FALSE(D->Locate(QStringLiteral("ID"), 3, {}));
  EXPECT_EQ(Id(D), 4);
  // Refusing every record makes an open table look empty, with Bof and Eof both true, until
  // Filtered is switched off.
  D->SetOnFilterRecord([](TDataSet *, bool &Accept) { Accept = false; });
  D->First();
  EXPECT_TRUE(D->Bof() && D->Eof());
  D->SetFiltered(false);
  EXPECT_EQ(Ids(D), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_P(DataSetConformance, FilterTextSelectsTheRecordsItAccepts) {
  TDataSet *D = OpenTable();
  // Filtered stays on while options and texts change below, so each new filter has to take effect
  // on the open data set.
  D->SetFiltered(true);
  // Expected IDs from the table above, read by hand.
  const bool EmptyIsNull = GetParam().EmptyStringIsNull;
  // Ids lists the records the text must accept, in table order.
  struct TCase {
    const char *Text;
    TFilterOptions Options;
    std::vector<int> Ids;
  };
  // A comparison with NULL is neither true nor false, and NOT does not turn it into a match: "NOT
  // AMOUNT > 0" gives record 3 but not record 2, whose AMOUNT is NULL. For the same reason "[NAME]
  // <> 'Smith'" loses record 4 where an empty string reads as NULL. A quoted number compares as a
  // number: "ID < '12'" accepts 2 to 5, which a comparison as text would refuse.
  const std::vector<TCase> Cases = {
      {"ID > 2", {}, {3, 4, 5}},
      {"id >= 2 aNd Id <= 3", {}, {2, 3}},
      {"AMOUNT IS NULL", {}, {2}},
      {"amount Is Not null AND AMOUNT < 1", {}, {3, 4}},
      {"BORN IS NULL or ID = 5", {}, {3, 5}},
      {"NOT (ID IN (1, 3, 5))", {}, {2, 4}},
      {"ID not in (1,2)", {}, {3, 4, 5}},
      {"NAME LIKE 'Smith%'", {}, {1, 2}},
      {"NAME like 'Smit_'", {}, {1}},
      {"NAME LIKE '%ŁĆ'", {}, {5}},
      {"NAME LIKE 'smith%'", foCaseInsensitive, {1, 2}},
      {"NAME = 'Smith*'", {}, {1, 2}},
      {"NAME = 'Smith*'", foNoPartialCompare, {}},
      {"NAME = 'Smith'", {}, {1}},
      {"NAME = 'smith'", {}, {}},
      {"NAME = 'smith'", foCaseInsensitive, {1}},
      {"NAME = 'zażółć'", foCaseInsensitive, {5}},
      {"[NAME] <> 'Smith'", {}, EmptyIsNull ? std::vector<int>{2, 3, 5} : std::vector<int>{2, 3, 4, 5}},
      {"ID < '12'", {}, {1, 2, 3, 4, 5}},
      {"ID = '2'", {}, {2}},
      {"AMOUNT >= -3 AND AMOUNT < 10.5", {}, {3, 4}},
      {"AMOUNT > '0.3'", {}, {1, 5}},
      {"BORN > '2003-01-01'", {}, {4, 5}},
      {"NOT AMOUNT > 0", {}, {3}},
      {"NAME = 'O''Brien' OR ID = 1", {}, {1}},
      {"(ID = 1 OR ID = 2) AND NOT (AMOUNT IS NULL)", {}, {1}},
      {"", {}, {1, 2, 3, 4, 5}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    // Set for each case, so that an empty set also removes the options of the case before.
    D->SetFilterOptions(C.Options);
    D->SetFilter(QString::fromUtf8(C.Text));
    EXPECT_EQ(Ids(D), C.Ids);
  }

  // A text that cannot be read raises naming the position; the filter in
  // force stays, and so do the records it shows.
  D->SetFilterOptions({});
  // Gives the refused texts below a known filter to fall back on, one that shows records 4 and 5.
  D->SetFilter(QStringLiteral("ID >= 4"));
  // Positions count characters from 1. A text that breaks off is reported one past its end: "ID >"
  // has 4 characters and gives 5. A string without its closing quote is reported at the opening
  // quote, so "NAME = 'abc" gives 8. In "ID > 1e9" the number ends after the 1, and the stray
  // letter at 7 is named.
  const struct {
    const char *Text;
    const char *Position;
  } Refused[] = {
      {"ID = 'x'", "position 6"},          {"ID >", "position 5"},
      {"(ID = 1", "position 8"},           {"ID = 1 AND", "position 11"},
      {"NOSUCH = 1", "position 1"},        {"NAME = 'abc", "position 8"},
      {"NAME LIKE 5", "position 11"},      {"ID IS 5", "position 7"},
      {"ID = 1 ID = 2", "position 8"},     {"ID ! 2", "position 4"},
      {"BORN = 'yesterday'", "position 8"}, {"NAME > ID", "position 1"},
      {"ID > 1e9", "position 7"},          {"ID IN (1,", "position 10"},
  };
  for (const auto &R : Refused) {
    SCOPED_TRACE(R.Text);
    try {
      D->SetFilter(QString::fromUtf8(R.Text));
      ADD_FAILURE() << "accepted";
    } catch (const EDatabaseError &E) {
      EXPECT_TRUE(E.Message().contains(QLatin1String(R.Position))) << E.Message().toStdString();
    }
    EXPECT_EQ(D->Filter(), QStringLiteral("ID >= 4"));
    EXPECT_EQ(Ids(D), (std::vector<int>{4, 5}));
  }

  // The filter event narrows what the text accepts.
  D->SetOnFilterRecord([](TDataSet *DS, bool &Accept) { Accept = Id(DS) != 5; });
  EXPECT_EQ(Ids(D), (std::vector<int>{4}));
  // An empty function removes the handler. The text "ID >= 4" is still set after this, so it is
  // switching Filtered off that brings all five records back.
  D->SetOnFilterRecord({});
  D->SetFiltered(false);
  EXPECT_EQ(Ids(D), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_P(DataSetConformance, LocateOptions) {
  TDataSet *D = OpenTable();
  const auto CI = TLocateOptions(loCaseInsensitive);
  const auto Partial = TLocateOptions(loPartialKey);
  struct TCase {
    const char *Name;
    QString Fields;
    Variant Key;
    TLocateOptions Options;
    int Expected; // 0: not found
  };
  // With the partial option the key need only begin the value: "Smiths" finds Smithson but not
  // Smith, which is shorter than the key. Several fields are named with semicolons and take an
  // array of values in the same order. A NULL key does find a record whose field is NULL, here
  // record 2, unlike the key of a lookup field.
  const TCase Cases[] = {
      {"exact", QStringLiteral("NAME"), Variant(u"Smith"), {}, 1},
      {"case differs", QStringLiteral("NAME"), Variant(u"smith"), {}, 0},
      {"case-insensitive", QStringLiteral("NAME"), Variant(u"sMITH"), CI, 1},
      {"partial Smiths", QStringLiteral("NAME"), Variant(u"Smiths"), Partial, 2},
      {"partial without option", QStringLiteral("NAME"), Variant(u"Smiths"), {}, 0},
      {"partial and case", QStringLiteral("NAME"), Variant(u"smithS"), CI | Partial, 2},
      {"Polish partial upper", QStringLiteral("NAME"), Variant(u"ĄĘŁ"), CI | Partial, 3},
      {"Polish case-insensitive", QStringLiteral("NAME"), Variant(u"zażółć"), CI, 5},
      {"accent matters", QStringLiteral("NAME"), Variant(u"zazolc"), CI, 0},
      {"integer", QStringLiteral("ID"), Variant(4), {}, 4},
      {"integer as text", QStringLiteral("ID"), Variant(u"3"), {}, 3},
      {"float", QStringLiteral("AMOUNT"), Variant(0.25), {}, 4},
      {"date", QStringLiteral("BORN"), Variant::FromDate(EncodeDate(2005, 6, 7)), {}, 5},
      {"NULL key", QStringLiteral("AMOUNT"), Variant::Null(), {}, 2},
      {"two fields", QStringLiteral("ID;NAME"), VarArrayOf({5, Variant(u"ZAŻÓŁĆ")}), {}, 5},
      {"two fields, one differs", QStringLiteral("ID;NAME"), VarArrayOf({5, Variant(u"x")}), {}, 0},
      {"missing", QStringLiteral("ID"), Variant(99), {}, 0},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case starts from the middle, so Locate must also find records before the current one,
    // and a failed search can be seen to stay on 3.
    D->SetRecNo(3);
    EXPECT_EQ(D->Locate(C.Fields, C.Key, C.Options), C.Expected != 0);
    EXPECT_EQ(Id(D), C.Expected ? C.Expected : 3); // a failed Locate stays put
  }
  // With two matches and the second current, the data set's own rule decides.
  D->SetRecNo(2);
  // "Smith" begins the names of records 1 and 2. A data set that tests the current record first
  // stays on 2; one that scans from the start moves to 1.
  EXPECT_TRUE(D->Locate(QStringLiteral("NAME"), Variant(u"Smith"), Partial));
  EXPECT_EQ(Id(D), GetParam().LocateTestsCurrentFirst ? 2 : 1);
  // A field name that does not exist is an error, not a search without a match.
  EXPECT_THROW(D->Locate(QStringLiteral("NOPE"), 1, {}), EDatabaseError);
}

// Lookup returns a plain value for one result field, an array in the order named for several, and
// Null when no record matches. The cursor stays on record 2 throughout.
TEST_P(DataSetConformance, LookupReadsWithoutMoving) {
  TDataSet *D = OpenTable();
  D->SetRecNo(2);
  EXPECT_EQ(D->Lookup(QStringLiteral("ID"), 5, QStringLiteral("NAME")).AsString(), QStringLiteral("ZAŻÓŁĆ"));
  const Variant Pair = D->Lookup(QStringLiteral("ID"), 1, QStringLiteral("NAME;AMOUNT"));
  // ASSERT ends the test here, because the lines below index Pair as an array.
  ASSERT_TRUE(VarIsArray(Pair));
  EXPECT_EQ(Pair[0].AsString(), QStringLiteral("Smith"));
  EXPECT_EQ(Pair[1].AsDouble(), 10.5);
  EXPECT_TRUE(VarIsNull(D->Lookup(QStringLiteral("ID"), 42, QStringLiteral("NAME"))));
  EXPECT_EQ(Id(D), 2);
}

// Persistent fields for the definitions, then a string lookup field per entry.
struct TLookupSetting {
  // KeyFields belong to the data set that holds the lookup field, LookupKeyFields and ResultField
  // to the one searched. Both key lists are separated by semicolons and pair up by position, so
  // they need the same number of names.
  const char16_t *Name, *KeyFields, *LookupKeyFields, *ResultField;
};
// Call it from Prepare, while D is closed and its definitions are known. The data fields are
// created as well because the tests read ID, AMOUNT and BORN by name beside the lookup fields.
// Owner owns the new fields.
inline void AddLookupFields(TDataSet *D, TComponent *Owner, TDataSet *Source,
                            std::initializer_list<TLookupSetting> Settings) {
  for (int I = 0; I < D->FieldDefs().Count(); ++I)
    D->FieldDefs()[I]->CreateField(Owner);
  for (const TLookupSetting &S : Settings) {
    // A string field serves even when the result is a date: BORN_OF holds text, which the test
    // compares with the text of BORN.
    auto *F = new TStringField(Owner);
    F->SetFieldName(QString::fromUtf16(S.Name));
    F->SetSize(20);
    F->SetFieldKind(fkLookup);
    F->SetLookupDataSet(Source);
    F->SetKeyFields(QString::fromUtf16(S.KeyFields));
    F->SetLookupKeyFields(QString::fromUtf16(S.LookupKeyFields));
    F->SetLookupResultField(QString::fromUtf16(S.ResultField));
    F->SetDataSet(D);
  }
}

// Source and D are two data sets over the same standard table, so each record should find itself:
// record 1 looks up AMOUNT 10.5 and gets its own name, Smith.
TEST_P(DataSetConformance, LookupFieldsReadTheLookupDataSet) {
  if (!GetParam().OpenPrepared)
    GTEST_SKIP() << "no persistent fields for this subject";
  TDataSet *Source = OpenTable();
  // What OnCalcFields sees of the lookup field, per ID: the value is ready by then.
  std::map<int, QString> SeenInCalc;
  TDataSet *D = GetParam().OpenPrepared(&FOwner, [&](TDataSet *D) {
    AddLookupFields(D, &FOwner, Source,
                    {{u"BY_AMOUNT", u"AMOUNT", u"AMOUNT", u"NAME"},
                     {u"BY_PAIR", u"ID;BORN", u"ID;BORN", u"NAME"},
                     {u"BORN_OF", u"ID", u"ID", u"BORN"}});
    // The handler may run more than once for a record; the map keeps the last value seen for each
    // ID.
    D->OnCalcFields = [&](TDataSet *D) {
      SeenInCalc[Id(D)] = D->FieldByName(QStringLiteral("BY_AMOUNT"))->AsString();
    };
  });
  TField *ByAmount = D->FieldByName(QStringLiteral("BY_AMOUNT"));
  TField *ByPair = D->FieldByName(QStringLiteral("BY_PAIR"));
  TField *BornOf = D->FieldByName(QStringLiteral("BORN_OF"));
  // A lookup field has no column of the table behind it, so its FieldNo is not a positive number.
  EXPECT_EQ(ByAmount->FieldNo(), 0);
  EXPECT_LE(BornOf->FieldNo(), 0);
  struct TRow {
    int Id;
    bool AmountNull, PairNull;
    const char16_t *Name;
  };
  // Record 2's AMOUNT and record 3's BORN are NULL: a NULL key finds nothing,
  // not the record whose key is NULL too.
  const TRow Rows[] = {{1, false, false, u"Smith"},    {2, true, false, u"Smithson"}, {3, false, true, u"ąęłńóśźż"},
                       {4, false, false, u""},         {5, false, false, u"ZAŻÓŁĆ"}};
  // Visits each record of D and compares the three lookup fields with what Source can offer.
  // HiddenId is the ID that Source filters out; 0 stands for none, as IDs start at 1. For record 2
  // with a usable source, BY_AMOUNT is NULL because its key is, BY_PAIR gives Smithson and BORN_OF
  // gives the date.
  auto Check = [&](bool SourceUsable, int HiddenId) {
    SeenInCalc.clear();
    D->First(); // buffers fetched before the change keep their values
    for (const TRow &R : Rows) {
      SCOPED_TRACE(R.Id);
      ASSERT_TRUE(D->Locate(QStringLiteral("ID"), R.Id, {}));
      const bool Found = SourceUsable && R.Id != HiddenId;
      // Record 4 has an empty name, and whether that reads as NULL depends on the data set, so
      // just its text is compared.
      if (R.Name[0] != 0) {
        EXPECT_EQ(ByAmount->IsNull(), !Found || R.AmountNull);
      }
      EXPECT_EQ(ByAmount->AsString(), Found && !R.AmountNull ? QString::fromUtf16(R.Name) : QString());
      EXPECT_EQ(ByPair->AsString(), Found && !R.PairNull ? QString::fromUtf16(R.Name) : QString());
      EXPECT_EQ(BornOf->AsString(), Found ? D->FieldByName(QStringLiteral("BORN"))->AsString() : QString());
      EXPECT_EQ(SeenInCalc[R.Id], ByAmount->AsString());
    }
  };
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  {
    SCOPED_TRACE("source open");
    // Puts the source on a record other than the first, so that a lookup that moved its cursor
    // would show.
    Source->SetRecNo(4);
    Check(true, 0);
    EXPECT_EQ(Source->RecNo(), 4); // lookups leave the source's cursor alone
  }
  {
    SCOPED_TRACE("source filtered");
    // Hides record 5 in the source alone: D still shows that record, but its lookups must come
    // back empty.
    Source->SetOnFilterRecord([](TDataSet *S, bool &Accept) { Accept = Id(S) != 5; });
    Source->SetFiltered(true);
    Check(true, 5);
    Source->SetFiltered(false);
  }
  if (GetParam().Editable) {
    SCOPED_TRACE("key edited");
    ASSERT_TRUE(D->Locate(QStringLiteral("ID"), 1, {}));
    D->Edit();
    // The lookup follows the key as soon as it is set, before any Post. The value -3 is the AMOUNT
    // of record 3, so that record's name appears; clearing the key empties the lookup, and Cancel
    // restores both.
    D->FieldByName(QStringLiteral("AMOUNT"))->SetAsFloat(-3);
    EXPECT_EQ(ByAmount->AsString(), QStringLiteral("ąęłńóśźż"));
    D->FieldByName(QStringLiteral("AMOUNT"))->Clear();
    EXPECT_TRUE(ByAmount->IsNull());
    D->Cancel();
    EXPECT_EQ(ByAmount->AsString(), QStringLiteral("Smith"));
  }
  EXPECT_THROW(ByAmount->SetLookupDataSet(nullptr), EDatabaseError); // only while closed
  {
    SCOPED_TRACE("source closed");
    // A closed source is not an error for the open data set: its lookup fields simply read as
    // NULL.
    Source->Close();
    Check(false, 0);
  }
  {
    SCOPED_TRACE("source destroyed");
    // The source is opened again so that it is destroyed while in use. The fields must drop their
    // pointer to it, or the next lookup would reach a freed object.
    Source->Open();
    Source->Free();
    EXPECT_EQ(ByAmount->LookupDataSet(), nullptr);
    EXPECT_EQ(BornOf->LookupDataSet(), nullptr);
    Check(false, 0);
  }
}

// Wrong lookup settings must raise when the data set opens, not later when a value is first read.
TEST_P(DataSetConformance, LookupSettingsAreCheckedAtOpen) {
  if (!GetParam().OpenPrepared)
    GTEST_SKIP() << "no persistent fields for this subject";
  TDataSet *Source = OpenTable();
  struct TCase {
    TLookupSetting Setting;
    bool NoSource;
    // The word "incomplete" stands for the long message above and is swapped for it before
    // comparing; other texts are compared as written.
    const char16_t *Error;
  };
  const QString Incomplete = QStringLiteral(
      "Lookup field 'L' needs a lookup dataset, key fields, lookup key fields of the same count and a result field");
  const TCase Cases[] = {
      {{u"L", u"ID", u"ID", u"NAME"}, true, u"incomplete"},
      {{u"L", u"", u"", u"NAME"}, false, u"incomplete"},
      {{u"L", u"ID", u"ID", u""}, false, u"incomplete"},
      {{u"L", u"ID;BORN", u"ID", u"NAME"}, false, u"incomplete"},
      {{u"L", u"NOPE", u"ID", u"NAME"}, false, u"Field 'NOPE' not found"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Error).toStdString() + " " + QString::fromUtf16(C.Setting.KeyFields).toStdString());
    // A new owner for each case, so the data set and fields of a refused opening go away before
    // the next one.
    TComponent Local;
    // Stays empty if nothing is raised, and then the endsWith check fails, so a missing error is
    // caught as well.
    QString Message;
    try {
      GetParam().OpenPrepared(&Local, [&](TDataSet *D) {
        AddLookupFields(D, &Local, C.NoSource ? nullptr : Source, {C.Setting});
      });
    } catch (const EDatabaseError &E) {
      Message = E.Message();
    }
    const QString Expected = QString::fromUtf16(C.Error) == u"incomplete" ? Incomplete : QString::fromUtf16(C.Error);
    EXPECT_TRUE(Message.endsWith(Expected)) << Message.toStdString();
  }
  // A data set cannot look itself up.
  TComponent Local;
  QString Message;
  try {
    // The data set is known just inside Prepare, so that is where it can be given to itself as the
    // source.
    GetParam().OpenPrepared(&Local, [&](TDataSet *D) { AddLookupFields(D, &Local, D, {{u"L", u"ID", u"ID", u"NAME"}}); });
  } catch (const EDatabaseError &E) {
    Message = E.Message();
  }
  EXPECT_TRUE(Message.endsWith(QStringLiteral("Lookup field 'L' cannot look up its own dataset"))) << Message.toStdString();
}

TEST_P(DataSetConformance, FieldValuesAndNulls) {
  // The expected texts depend on the format settings: a decimal comma in "10,5" and the year first
  // in the date.
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  TDataSet *D = OpenTable();
  TField *F_Id = D->FieldByName(QStringLiteral("ID"));
  TField *Name = D->FieldByName(QStringLiteral("NAME"));
  TField *Amount = D->FieldByName(QStringLiteral("AMOUNT"));
  TField *Born = D->FieldByName(QStringLiteral("BORN"));
  EXPECT_EQ(F_Id->AsString(), QStringLiteral("1"));
  EXPECT_EQ(F_Id->AsFloat(), 1.0);
  EXPECT_EQ(Name->AsString(), QStringLiteral("Smith"));
  EXPECT_EQ(Amount->AsFloat(), 10.5);
  EXPECT_EQ(Amount->AsString(), QStringLiteral("10,5"));
  EXPECT_EQ(Amount->AsInteger(), 10); // halves to even
  EXPECT_EQ(Born->AsDateTime(), EncodeDate(2001, 2, 3));
  EXPECT_EQ(Born->DisplayText(), QStringLiteral("2001-02-03"));
  EXPECT_EQ(VarType(Born->AsVariant()), varDate);
  D->Next();
  EXPECT_TRUE(Amount->IsNull());
  // A NULL field reads as zero or an empty text, so these values alone cannot tell it from a real
  // zero; IsNull or AsVariant can.
  EXPECT_EQ(Amount->AsFloat(), 0.0);
  EXPECT_EQ(Amount->AsString(), QString());
  EXPECT_EQ(Amount->DisplayText(), QString());
  EXPECT_TRUE(VarIsNull(Amount->AsVariant()));
  D->Next();
  EXPECT_EQ(Name->AsString(), QStringLiteral("ąęłńóśźż"));
  EXPECT_EQ(Name->AsWideString(), QStringLiteral("ąęłńóśźż"));
  EXPECT_TRUE(Born->IsNull());
  EXPECT_EQ(Born->AsDateTime(), 0.0);
  D->Next();
  // Data sets may disagree on whether an empty string is NULL, but AsString below must give an
  // empty text either way.
  EXPECT_EQ(Name->IsNull(), GetParam().EmptyStringIsNull);
  EXPECT_EQ(VarIsNull(Name->AsVariant()), GetParam().EmptyStringIsNull);
  EXPECT_EQ(Name->AsString(), QString());
  EXPECT_EQ(Amount->DisplayText(), QStringLiteral("0,25"));
  D->Next();
  EXPECT_EQ(Name->AsString(), QStringLiteral("ZAŻÓŁĆ"));
  try {
    Born->AsBoolean();
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot access field 'BORN' as type Boolean"));
  }
}

TEST_P(DataSetConformance, ScrollEventsAndControls) {
  TDataSet *D = OpenTable();
  std::vector<std::string> Log;
  D->BeforeScroll = [&](TDataSet *) { Log.push_back("BeforeScroll"); };
  D->AfterScroll = [&](TDataSet *) { Log.push_back("AfterScroll"); };
  D->BeforeClose = [&](TDataSet *) { Log.push_back("BeforeClose"); };
  D->AfterClose = [&](TDataSet *) { Log.push_back("AfterClose"); };
  D->BeforeOpen = [&](TDataSet *) { Log.push_back("BeforeOpen"); };
  D->AfterOpen = [&](TDataSet *) { Log.push_back("AfterOpen"); };
  TDataSource Source;
  TRecordingLink Link;
  Link.SetDataSource(&Source);
  Source.SetDataSet(D);
  EXPECT_TRUE(Link.Active());
  // Drops what attaching the link has logged, so that the Next below supplies the first entry.
  Link.Log.clear();

  D->Next();
  D->Locate(QStringLiteral("ID"), 4, {});
  D->Locate(QStringLiteral("ID"), 99, {});
  // Next and the successful Locate log a pair each. The search for 99 adds BeforeScroll alone:
  // that event comes before the search, and without a match no record change follows.
  EXPECT_EQ(Log, (std::vector<std::string>{"BeforeScroll", "AfterScroll", "BeforeScroll", "AfterScroll",
                                           "BeforeScroll"}));
  EXPECT_EQ(Link.Log.front(), "scrolled 1");
  Link.Log.clear();

  // Nested disabling: controls hear one change when the outer bracket ends.
  D->DisableControls();
  D->DisableControls();
  D->First();
  D->Next();
  D->EnableControls();
  EXPECT_TRUE(Link.Log.empty());
  EXPECT_TRUE(D->ControlsDisabled());
  D->EnableControls();
  EXPECT_EQ(Link.Log, (std::vector<std::string>{"changed"}));
  EXPECT_EQ(Link.ActiveRecord(), 0);

  Log.clear();
  Link.Log.clear();
  D->Close();
  D->Open();
  std::vector<std::string> Expected{"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen"};
  if (GetParam().ReopenKeepsRecords)
    Expected.push_back("AfterScroll"); // only a data set with a current record scrolls
  EXPECT_EQ(Log, Expected);
  EXPECT_EQ(Link.Log, (std::vector<std::string>{"inactive", "active"}));
  // Detaching alone must turn the link inactive, as the data set itself is still open here.
  Source.SetDataSet(nullptr);
  EXPECT_FALSE(Link.Active());
}

// A link with several rows shows a window on the data set, and ActiveRecord is the row of the
// current record within it, counted from 0.
TEST_P(DataSetConformance, LinkWindowShowsSeveralRecords) {
  TDataSet *D = OpenTable();
  TDataSource Source;
  TRecordingLink Link;
  Link.SetDataSource(&Source);
  Source.SetDataSet(D);
  Link.SetBufferCount(3);
  EXPECT_EQ(Link.RecordCount(), 3);
  EXPECT_EQ(Link.ActiveRecord(), 0);
  // The window holds records 1, 2 and 3 and the cursor moves to its last row. The Next below
  // shifts it to 2, 3 and 4, so the row stays 2 while the ID becomes 4.
  D->MoveBy(2);
  EXPECT_EQ(Link.ActiveRecord(), 2);
  D->Next(); // the window scrolls by one
  EXPECT_EQ(Link.ActiveRecord(), 2);
  EXPECT_EQ(Id(D), 4);
  // Painting reads each row of the window and comes back.
  std::vector<int> Rows;
  // SetActiveRecord makes field reads come from another row without moving the data set's cursor.
  // The saved row must be put back, or later reads would still show the row painted last.
  const int Saved = Link.ActiveRecord();
  for (int I = 0; I < Link.RecordCount(); ++I) {
    Link.SetActiveRecord(I);
    Rows.push_back(Id(D));
  }
  Link.SetActiveRecord(Saved);
  EXPECT_EQ(Rows, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(Id(D), 4);
  D->Last();
  EXPECT_EQ(Link.ActiveRecord(), 2);
  D->First();
  EXPECT_EQ(Link.ActiveRecord(), 0);
  // Walking the table with a window of three must still give each record once.
  EXPECT_EQ(Ids(D), (std::vector<int>{1, 2, 3, 4, 5}));
  Link.SetDataSource(nullptr);
}

TEST_P(DataSetConformance, EditPostCancelDelete) {
  if (!GetParam().Editable)
    GTEST_SKIP() << "read-only data set";
  TDataSet *D = OpenTable();
  std::vector<std::string> Log;
  // Makes a handler that logs its own event name. Name is captured by value because it is gone
  // once Note returns, while Log is shared by reference.
  auto Note = [&Log](const char *Name) { return [&Log, Name](TDataSet *) { Log.push_back(Name); }; };
  D->BeforeEdit = Note("BeforeEdit");
  D->AfterEdit = Note("AfterEdit");
  D->BeforePost = Note("BeforePost");
  D->AfterPost = Note("AfterPost");
  D->BeforeCancel = Note("BeforeCancel");
  D->AfterCancel = Note("AfterCancel");
  D->BeforeInsert = Note("BeforeInsert");
  D->AfterInsert = Note("AfterInsert");
  D->BeforeDelete = Note("BeforeDelete");
  D->AfterDelete = Note("AfterDelete");
  D->BeforeScroll = Note("BeforeScroll");
  D->AfterScroll = Note("AfterScroll");
  D->OnNewRecord = Note("OnNewRecord");
  TField *Name = D->FieldByName(QStringLiteral("NAME"));

  // The move logs scroll events of its own, so the log is cleared after it.
  D->SetRecNo(2);
  Log.clear();
  D->Edit();
  Name->SetAsString(QStringLiteral("Changed"));
  EXPECT_TRUE(D->Modified());
  D->Cancel();
  EXPECT_EQ(Name->AsString(), QStringLiteral("Smithson"));
  D->Edit();
  Name->SetAsString(QStringLiteral("Changed"));
  D->Post();
  EXPECT_FALSE(D->Modified());
  EXPECT_EQ(Name->AsString(), QStringLiteral("Changed"));
  // Editing, cancelling and posting stay on the record, so no scroll events appear among these.
  EXPECT_EQ(Log, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeEdit",
                                           "AfterEdit", "BeforePost", "AfterPost"}));
  // Moving away posts a pending edit.
  D->Edit();
  Name->SetAsString(QStringLiteral("Moved"));
  // Next stores the edit and Prior comes back, so the value checked is the stored one and not that
  // of a pending edit.
  D->Next();
  D->Prior();
  EXPECT_EQ(Name->AsString(), QStringLiteral("Moved"));

  Log.clear();
  D->SetRecNo(3);
  Log.clear();
  D->Insert();
  EXPECT_EQ(D->State(), dsInsert);
  D->FieldByName(QStringLiteral("ID"))->SetAsInteger(6);
  Name->SetAsString(QStringLiteral("New"));
  D->Post();
  EXPECT_EQ(Id(D), 6);
  // Insert moves to a new record, so its own events enclose BeforeScroll and OnNewRecord, and
  // AfterScroll follows AfterInsert. Post adds just its own two events.
  EXPECT_EQ(Log, (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                           "AfterScroll", "BeforePost", "AfterPost"}));
  EXPECT_EQ(D->RecordCount(), 6);
  // The cursor stood on record 3, so the new record 6 goes in front of it unless the data set adds
  // at the end.
  EXPECT_EQ(Ids(D), GetParam().InsertsAtEnd ? (std::vector<int>{1, 2, 3, 4, 5, 6})
                                            : (std::vector<int>{1, 2, 6, 3, 4, 5}));

  // Ids left the cursor on the last record, so the one to delete has to be found again.
  D->Locate(QStringLiteral("ID"), 4, {});
  Log.clear();
  D->Delete();
  EXPECT_EQ(Log, (std::vector<std::string>{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
  // The record after the deleted one becomes current. That is 5 wherever record 6 was placed,
  // since 4 and 5 are still neighbours.
  EXPECT_EQ(Id(D), 5);
  EXPECT_EQ(D->RecordCount(), 5);

  // Insert then Cancel leaves nothing behind and returns to the record.
  D->SetRecNo(2);
  D->Insert();
  D->Cancel();
  EXPECT_EQ(Id(D), 2);
  EXPECT_EQ(D->RecordCount(), 5);
  // Append, and the error handler can retry or abort a failing post.
  D->Append();
  D->FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
  D->Post();
  EXPECT_EQ(Id(D), 7);
  // The appended record must be the last one; a data set may show this through Eof or through its
  // record number.
  EXPECT_TRUE(D->Eof() || D->RecNo() == D->RecordCount());
}

TEST_P(DataSetConformance, InsertAndAppendRecordPostAtOnce) {
  if (!GetParam().Editable)
    GTEST_SKIP() << "read-only data set";
  TDataSet *D = OpenTable();
  // Values go to the fields by position. The call posts by itself, so the state is dsBrowse right
  // after it and the new record is current.
  D->AppendRecord({8, Variant(u"Eight"), Variant::Null(), Variant::FromDate(EncodeDate(2020, 1, 2))});
  EXPECT_EQ(D->State(), dsBrowse);
  EXPECT_EQ(Id(D), 8);
  EXPECT_TRUE(D->FieldByName(QStringLiteral("AMOUNT"))->IsNull());
  D->First();
  // Fewer values than fields are accepted: here just ID and NAME are given.
  D->InsertRecord({9, Variant(u"Nine")});
  EXPECT_EQ(Id(D), 9);
  EXPECT_EQ(D->RecordCount(), 7);
  // Finding the appended record again, after another one was inserted, shows that it was stored
  // and did not just linger in the edit buffer.
  EXPECT_TRUE(D->Locate(QStringLiteral("NAME"), Variant(u"Eight"), {}));
  EXPECT_EQ(D->FieldByName(QStringLiteral("BORN"))->AsDateTime(), EncodeDate(2020, 1, 2));
}
