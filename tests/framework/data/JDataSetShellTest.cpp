// The data-set shell on the tests' own data set: operations without a data set,
// keys and key conditions, checked records in every mode, walking records,
// positions over a deleted record, the tag tool's event codes, local filters,
// the default services and the data layer's start-up entries.

#include "framework/core/JStartup.h"
#include "framework/data/JDBPersist.h"
#include "framework/data/JDataSetShell.h"
#include "framework/data/JSql.h"
#include "framework/data/JSqlItems.h"
#include "framework/data/JShellTools.h"
#include "platform/data/DataSource.h"
#include "platform/data/TestDataSet.h"

#include "TestConnectSupport.h"

#include <gtest/gtest.h>

namespace {

// Gives each test four records with IDs 1 to 4, CODE 10 for the first two and 20 for the others,
// and a TAG of 2 on record 3 alone. The shell is bound to the open data set and the cursor stands
// on the first record. Owner frees both objects unless a test has deleted them itself.
class ShellTest : public ::testing::Test {
protected:
  void SetUp() override {
    D = new TTestDataSet(&Owner);
    D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    D->FieldDefs().Add(QStringLiteral("CODE"), ftInteger);
    D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
    D->FieldDefs().Add(QStringLiteral("TAG"), ftFloat);
    D->Open();
    D->AppendRecord({1, 10, Variant(u"a"), 0.0});
    D->AppendRecord({2, 10, Variant(u"b"), 0.0});
    D->AppendRecord({3, 20, Variant(u"c"), 2.0});
    D->AppendRecord({4, 20, Variant(u"d"), 0.0});
    D->First();
    Shell = new TPersistentDataSetShell(&Owner);
    Shell->SetDataSet(D);
  }
  int Id() const { return D->FieldByName(QStringLiteral("ID"))->AsInteger(); }
  // A failed assertion here leaves only this helper; the calling test runs on with the cursor
  // wherever it was.
  void GoTo(int Value) { ASSERT_TRUE(D->Locate(QStringLiteral("ID"), Value, {})); }
  // The walk leaves the cursor at the end, so a test that checks the kept position must call Id()
  // before this or Tags().
  std::vector<int> Ids() {
    std::vector<int> R;
    for (D->First(); !D->Eof(); D->Next())
      R.push_back(Id());
    return R;
  }
  std::vector<double> Tags() {
    std::vector<double> R;
    for (D->First(); !D->Eof(); D->Next())
      R.push_back(D->FieldByName(QStringLiteral("TAG"))->AsFloat());
    return R;
  }

  TComponent Owner;
  TTestDataSet *D = nullptr;
  TPersistentDataSetShell *Shell = nullptr;
};

TEST(DataSetShell, WithoutDataSetEveryOperationDoesNothing) {
  TPersistentDataSetShell Shell;
  // The names are filled in so that an operation cannot return early merely because it has no key
  // or tag field.
  Shell.KeyFieldNames = QStringLiteral("ID");
  Shell.TagFieldName = QStringLiteral("TAG");
  const std::vector<std::pair<const char *, std::function<void()>>> Operations = {
      {"First", [&] { Shell.First(); }},
      {"Next", [&] { Shell.Next(); }},
      {"Prior", [&] { Shell.Prior(); }},
      {"Edit", [&] { Shell.Edit(); }},
      {"ToggleFiltered", [&] { Shell.ToggleFiltered(); }},
      {"CheckRecord", [&] { Shell.CheckRecord(TCheckMode::Key, QString(), true); }},
      {"TagRecord", [&] { Shell.CheckRecord(TCheckMode::Tag, QString(), true); }},
      {"ToggleRecordCheck", [&] { Shell.ToggleRecordCheck(TCheckMode::Bookmark, QString(), true); }},
      {"CheckAllRecords", [&] { Shell.CheckAllRecords(TCheckMode::Field, QStringLiteral("ID")); }},
      {"UncheckAllRecords", [&] { Shell.UncheckAllRecords(TCheckMode::Tag, QString()); }},
      {"ForEachRecord", [&] { Shell.ForEachRecord(nullptr, [](bool &, TDataSet *) { ADD_FAILURE(); }); }},
      {"Open", [&] { Shell.Open(); }},
      {"Close", [&] { Shell.Close(); }},
      {"OpenSQL", [&] { Shell.OpenSQL(QStringLiteral("SELECT 1")); }},
      {"RefreshKeepingDetails", [&] { Shell.RefreshKeepingDetails(); }},
      {"CancelEdits", [&] { Shell.CancelEdits(); }},
      {"PostEdits", [&] { Shell.PostEdits(); }},
  };
  for (const auto &[Name, Operation] : Operations) {
    SCOPED_TRACE(Name);
    EXPECT_NO_THROW(Operation());
    // Without a data set the shell reports the end, so a loop that runs until IsEof finishes at
    // once.
    EXPECT_TRUE(Shell.IsEof());
  }
  EXPECT_FALSE(Shell.HasRecords());
  EXPECT_EQ(Shell.FieldByName(QStringLiteral("ID")), nullptr);
  EXPECT_EQ(Shell.FindField(QStringLiteral("ID")), nullptr);
  EXPECT_TRUE(VarIsNull(Shell.GetKeyValue()));
  EXPECT_FALSE(Shell.LocateKey(1));
  EXPECT_FALSE(Shell.LocateKeyFetching(1));
  EXPECT_TRUE(Shell.SavePosition(true).isEmpty());
  EXPECT_FALSE(Shell.RestorePosition());
  EXPECT_FALSE(Shell.IsRecordChecked(TCheckMode::Key, QString()));
  EXPECT_FALSE(Shell.IsRecordChecked(TCheckMode::Tag, QStringLiteral("TAG")));
  // The list of checked values exists even without a data set and is simply empty.
  EXPECT_EQ(Shell.CheckedValues()->Count(), 0);
  EXPECT_EQ(Shell.OpenOrFetchSQL(QString()), 0);
  EXPECT_EQ(Shell.LastErrorCode, 0);
}

TEST_F(ShellTest, KeyValueAndKeyCondition) {
  // The cursor position matters: a Null or unassigned value makes the condition take its values
  // from the current record, here ID 2, CODE 10 and NAME 'b'.
  GoTo(2);
  // A value that is passed in wins over the record: 5 with FromKey and alias t gives t.ID>=5.
  // Several key fields are each put in parentheses and joined with AND, taking their values from
  // the array in the order of the names, so 7 and 8 give (ID>=7) AND (CODE>=8). Text values are
  // quoted.
  const struct {
    const char *Keys;
    TKeyMode Mode;
    const char *Alias;
    Variant Value;
    const char *Condition;
  } Cases[] = {
      {"ID", TKeyMode::Equal, "", Null(), "ID=2"},
      {"ID", TKeyMode::FromKey, "t", Variant(5), "t.ID>=5"},
      {"NAME", TKeyMode::Equal, "s.o", Variant(), "s.oNAME='b'"},
      {"ID;CODE", TKeyMode::Equal, "t", Null(), "(t.ID=2) AND (t.CODE=10)"},
      {"ID;CODE", TKeyMode::FromKey, "", VarArrayOf({Variant(7), Variant(8)}), "(ID>=7) AND (CODE>=8)"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Keys);
    Shell->KeyFieldNames = QString::fromLatin1(C.Keys);
    Shell->KeyMode = C.Mode;
    Shell->TableAlias = QString::fromLatin1(C.Alias);
    EXPECT_EQ(Shell->GetKeyCondition(C.Value), QString::fromLatin1(C.Condition));
  }

  Shell->KeyFieldNames.clear();
  EXPECT_TRUE(VarIsNull(Shell->GetKeyValue()));
  Shell->KeyFieldNames = QStringLiteral("ID");
  EXPECT_TRUE(Shell->IsSingleKey());
  EXPECT_EQ(Shell->GetKeyValue().AsInteger(), 2);
  Shell->KeyFieldNames = QStringLiteral("ID;CODE");
  EXPECT_FALSE(Shell->IsSingleKey());
  // A key of several fields comes back as an array in the order of KeyFieldNames. The reads below
  // start from the array's own low bound instead of assuming 0.
  const Variant Both = Shell->GetKeyValue();
  ASSERT_TRUE(VarIsArray(Both));
  EXPECT_EQ(VarArrayGet(Both, VarArrayLowBound(Both)).AsInteger(), 2);
  EXPECT_EQ(VarArrayGet(Both, VarArrayLowBound(Both) + 1).AsInteger(), 10);
  EXPECT_TRUE(Shell->LocateKey(VarArrayOf({Variant(3), Variant(20)})));
  EXPECT_EQ(Id(), 3);
  // Both values occur in the data, but not in one record: ID 3 has CODE 20. A partial match must
  // not count.
  EXPECT_FALSE(Shell->LocateKeyFetching(VarArrayOf({Variant(3), Variant(10)})));
  EXPECT_EQ(Id(), 1) << "not found: the first record";
}

TEST_F(ShellTest, CheckModesMarkEveryRecordAndKeepThePosition) {
  Shell->KeyFieldNames = QStringLiteral("ID");
  Shell->TagFieldName = QStringLiteral("TAG");
  // The first three modes keep their marks in the shell's list of checked values. The tag mode
  // writes them into the record's own field and leaves that list empty.
  const struct {
    const char *Name;
    TCheckMode Mode;
    const char *Field;
  } Modes[] = {
      {"key", TCheckMode::Key, ""},
      {"bookmark", TCheckMode::Bookmark, ""},
      {"field", TCheckMode::Field, "NAME"},
      {"tag", TCheckMode::Tag, "TAG"},
  };
  for (const auto &M : Modes) {
    SCOPED_TRACE(M.Name);
    const QString Field = QString::fromLatin1(M.Field);
    // The start is neither the first nor the last record, so a walk that failed to restore the
    // position would show.
    GoTo(3);
    Shell->CheckAllRecords(M.Mode, Field);
    EXPECT_EQ(Id(), 3) << "position restored";
    // The walk over the records switches off control updates and automatic calculation, and both
    // must be on again afterwards.
    EXPECT_FALSE(D->ControlsDisabled());
    EXPECT_TRUE(D->AutoCalcFields());
    for (D->First(); !D->Eof(); D->Next())
      EXPECT_TRUE(Shell->IsRecordChecked(M.Mode, Field)) << Id();
    // In tag mode the marks are read from the field instead. Records holding 0 get 1, while record
    // 3 already counts as checked with its 2 and is not rewritten.
    if (M.Mode != TCheckMode::Tag)
      EXPECT_EQ(Shell->CheckedValues()->Count(), 4);
    else
      EXPECT_EQ(Tags(), (std::vector<double>{1, 1, 2, 1})) << "a tag of 2 stays";
    GoTo(2);
    // The last argument asks for a move to the next record afterwards, which takes the cursor from
    // 2 to 3.
    Shell->UncheckRecord(M.Mode, Field, true);
    EXPECT_EQ(Id(), 3) << "moved on";
    GoTo(2);
    EXPECT_FALSE(Shell->IsRecordChecked(M.Mode, Field));
    // With false the cursor stays, so the next line looks at the record that was just toggled.
    Shell->ToggleRecordCheck(M.Mode, Field, false);
    EXPECT_TRUE(Shell->IsRecordChecked(M.Mode, Field));
    Shell->UncheckAllRecords(M.Mode, Field);
    EXPECT_EQ(Id(), 2);
    for (D->First(); !D->Eof(); D->Next())
      EXPECT_FALSE(Shell->IsRecordChecked(M.Mode, Field)) << Id();
    EXPECT_EQ(Shell->CheckedValues()->Count(), 0);
  }
  // The bookmark mode keeps the bookmark's text.
  GoTo(4);
  Shell->CheckRecord(TCheckMode::Bookmark, QString(), false);
  TBookmark Kept;
  // Item 0 is the mark just made, since the list was emptied at the end of each mode above.
  // Decoding has to succeed before the two bookmarks can be compared.
  ASSERT_TRUE(TextToBookmark(Shell->CheckedValues()->GetItem(0)->Value().AsString(), Kept));
  EXPECT_EQ(Kept, D->GetBookmark());
  // A tag field holding '' or 0 is not checked.
  GoTo(1);
  EXPECT_FALSE(Shell->IsRecordChecked(TCheckMode::Tag, QStringLiteral("TAG")));
  // A tag field that the data set does not have reads as unchecked instead of raising an error.
  EXPECT_FALSE(Shell->IsRecordChecked(TCheckMode::Tag, QStringLiteral("NO_SUCH")));
}

class TSkippingShell : public TPersistentDataSetShell {
public:
  using TPersistentDataSetShell::TPersistentDataSetShell;
  // ForEachRecord asks this for each record it reaches; setting Skip keeps the record from the
  // callback without ending the walk.
  void SkipRecord(bool &Skip, TDataSet *DataSet) override {
    Skip = DataSet->FieldByName(QStringLiteral("ID"))->AsInteger() == 2;
  }
};

TEST_F(ShellTest, ForEachRecordSkipsAndStops) {
  TSkippingShell Skipping(&Owner);
  Skipping.SetDataSet(D);
  GoTo(4);
  std::vector<int> Seen;
  // Passing no data set means the shell's own. Record 1 is seen, 2 is skipped, 3 sets Stop and 4
  // is never reached, which leaves 1 and 3. The cursor then returns to record 4, where it stood
  // before the walk.
  Skipping.ForEachRecord(nullptr, [&](bool &Stop, TDataSet *DS) {
    Seen.push_back(DS->FieldByName(QStringLiteral("ID"))->AsInteger());
    Stop = Seen.back() == 3;
  });
  EXPECT_EQ(Seen, (std::vector<int>{1, 3}));
  EXPECT_EQ(Id(), 4);
  Seen.clear();
  Shell->ForEachRecord(D, [&](bool &, TDataSet *DS) { Seen.push_back(DS->FieldByName(QStringLiteral("ID"))->AsInteger()); });
  EXPECT_EQ(Seen, (std::vector<int>{1, 2, 3, 4}));
  Shell->ForEachRecord(D, nullptr); // no callback: nothing
}

TEST_F(ShellTest, RestorePositionOverADeletedRecord) {
  GoTo(3);
  Shell->SavePosition(false);
  EXPECT_TRUE(Shell->RestorePosition());
  EXPECT_EQ(Id(), 3);

  GoTo(2);
  // With true, saving also disables the controls and automatic calculation until RestorePosition
  // is called, so each such save needs its restore.
  const QString Text = Shell->SavePosition(true);
  EXPECT_FALSE(Text.isEmpty());
  EXPECT_TRUE(D->ControlsDisabled());
  EXPECT_FALSE(D->AutoCalcFields());
  D->Delete();
  // The saved record is gone, so the cursor goes to the first one and the result is false. The
  // controls and automatic calculation are still switched back on, or the data set would stay
  // frozen for its users.
  EXPECT_FALSE(Shell->RestorePosition());
  EXPECT_EQ(Id(), 1);
  EXPECT_FALSE(D->ControlsDisabled());
  EXPECT_TRUE(D->AutoCalcFields());

  // A bookmark text that does not decode is an invalid bookmark.
  GoTo(4);
  Shell->SavePosition(false);
  // Restoring works from this text, so overwriting it is enough to simulate a damaged bookmark.
  Shell->SavedBookmark = QStringLiteral("zz");
  EXPECT_FALSE(Shell->RestorePosition());
  EXPECT_EQ(Id(), 1);
  EXPECT_FALSE(D->ControlsDisabled());
}

// Hears the codes that data events carry.
class TCodeSpy : public TDataLink {
public:
  std::vector<int> Codes;

protected:
  void DataEvent(TDataEvent Event, TDataEventInfo Info) override {
    // Ordinary data events carry code 0 and are not recorded, which leaves only the tool's codes
    // in the list.
    if (Info.Code != 0) {
      EXPECT_EQ(Event, deCheckBrowseMode);
      Codes.push_back(Info.Code);
    }
    // Passes the event on so that the link keeps working as usual while it listens.
    TDataLink::DataEvent(Event, Info);
  }
};

TEST_F(ShellTest, TagToolSendsItsCodesInOrder) {
  TDataSource Source(&Owner);
  // The spy hears the data set only through this source: the tool's events go from the data set to
  // the source and on to its links.
  Source.SetDataSet(D);
  TCodeSpy Spy;
  Spy.SetDataSource(&Source);
  Shell->TagFieldName = QStringLiteral("TAG");
  TTagShellTool *Tool = Shell->TagTool();

  GoTo(1);
  Tool->TagRecord(false);
  Tool->UntagRecord(false);
  // Each operation sends a pair, one code before the change and one after: 2001 and 2002 for
  // tagging, 2004 and 2008 for untagging.
  EXPECT_EQ(Spy.Codes, (std::vector<int>{2001, 2002, 2004, 2008}));
  Spy.Codes.clear();
  GoTo(3);
  Tool->TagRecord(false); // holds 2 already: no event, stays 2
  EXPECT_TRUE(Spy.Codes.empty());
  EXPECT_EQ(D->FieldByName(QStringLiteral("TAG"))->AsFloat(), 2.0);
  Tool->TagAll();
  Tool->UntagAll();
  // The calls for the whole data set send one pair each, 2016 and 2032, then 2064 and 2128, and no
  // codes for the single records.
  EXPECT_EQ(Spy.Codes, (std::vector<int>{2016, 2032, 2064, 2128}));
  EXPECT_EQ(Id(), 3);
  // Untagging clears record 3 as well, although tagging had left its 2 alone. The position is
  // checked first because Tags() moves the cursor.
  EXPECT_EQ(Tags(), (std::vector<double>{0, 0, 0, 0}));

  // An error inside TagAll still sends the closing code.
  Spy.Codes.clear();
  // The refusal strikes when TagAll posts its first changed record, in the middle of the walk.
  D->BeforePost = [](TDataSet *) { throw EDatabaseError(QStringLiteral("refused")); };
  GoTo(2);
  EXPECT_THROW(Tool->TagAll(), EDatabaseError);
  EXPECT_EQ(Spy.Codes, (std::vector<int>{2016, 2032}));
  EXPECT_FALSE(D->ControlsDisabled());
  Tool->SendEvents = false;
  D->BeforePost = nullptr;
  // Drops an edit that the refused post left pending, so the next operation starts from a browsing
  // data set. The handler is removed first.
  D->Cancel();
  Spy.Codes.clear();
  Tool->ToggleTag(true);
  EXPECT_TRUE(Spy.Codes.empty());

  // No tag field: the tool does nothing.
  Shell->TagFieldName.clear();
  Tool->TagAll();
  EXPECT_TRUE(Spy.Codes.empty());
}

TEST_F(ShellTest, LocalFiltersJoinApplyAndLeave) {
  EXPECT_TRUE(TLocalFilterPersist::CombinedText(Shell).isEmpty());
  auto *ById = new TLocalFilterPersist(&Owner);
  auto *ByCode = new TLocalFilterPersist(&Owner);
  auto *Off = new TLocalFilterPersist(&Owner);
  ById->FilterText = QStringLiteral("ID > 1");
  ById->Active = true;
  ByCode->FilterText = QStringLiteral("CODE = 20");
  ByCode->Active = true;
  Off->FilterText = QStringLiteral("ID = 1");
  // The order in which filters join the shell decides the order of the combined text, not the
  // order of creation: ByCode comes before ById. Off joins too, but its Active flag is never set,
  // so its condition is left out.
  ByCode->SetShell(Shell);
  Off->SetShell(Shell);
  ById->SetShell(Shell);
  GoTo(4);
  // One filter's Apply puts the conditions of the shell's active filters into effect, not just its
  // own.
  ById->Apply();
  EXPECT_EQ(D->Filter(), QStringLiteral("(CODE = 20) and (ID > 1)"));
  EXPECT_TRUE(D->Filtered());
  EXPECT_EQ(Id(), 4) << "position kept";
  EXPECT_EQ(Ids(), (std::vector<int>{3, 4}));

  // Deleting a filter takes it off the shell's list, so the next Apply builds the text without it
  // and record 2 becomes visible again.
  delete ByCode; // leaves the list
  GoTo(3);
  ById->Apply();
  EXPECT_EQ(D->Filter(), QStringLiteral("(ID > 1)"));
  EXPECT_EQ(Id(), 3);
  EXPECT_EQ(Ids(), (std::vector<int>{2, 3, 4}));
  GoTo(2);
  // With no active filter left, Apply clears the text and also turns Filtered off, so all records
  // are visible again.
  ById->Active = false;
  ById->Apply();
  EXPECT_TRUE(D->Filter().isEmpty());
  EXPECT_FALSE(D->Filtered());
  EXPECT_EQ(Id(), 2);
  // Off and ById are still listed: being inactive does not remove a filter from the shell.
  EXPECT_EQ(Shell->LocalFilters().size(), 2u);
  delete Shell; // the filters forget it
  EXPECT_EQ(ById->Shell(), nullptr);
  // Keeps the fixture from holding a pointer to the deleted shell.
  Shell = nullptr;
}

// A provider that brings two records per packet until Packets runs out; with
// ReportsEnd off it never says it reached its end.
class TFetchingShell : public TPersistentDataSetShell {
public:
  using TPersistentDataSetShell::TPersistentDataSetShell;
  int Packets = 0;
  bool ReportsEnd = true;
  // Counts the calls, including those that bring nothing, so a test can tell how long a search
  // went on.
  int Fetches = 0;
  bool ProviderEOF = false;
  bool GetProviderEOF() override { return ProviderEOF; }
  void SetProviderEOF(bool Value) override { ProviderEOF = Value; }
  // Returns the number of records brought, with 0 meaning that nothing came. The end flag is
  // raised only by a call that finds no packet left, not by the one that delivers the last packet.
  int FetchNextPacket() override {
    ++Fetches;
    if (Packets == 0) {
      if (ReportsEnd)
        ProviderEOF = true;
      return 0;
    }
    --Packets;
    TDataSet *DS = GetDataSet();
    // Taken before the appends, since they change the count. From four records the first packet
    // holds IDs 5 and 6 and the second 7 and 8; this works as long as the IDs run from 1 without
    // gaps.
    const int Next = DS->RecordCount() + 1;
    DS->AppendRecord({Next, 30, Variant(u"x"), 0.0});
    DS->AppendRecord({Next + 1, 30, Variant(u"y"), 0.0});
    return 2;
  }
};

TEST_F(ShellTest, LocateKeyFetchingFetchesUntilFoundOrNothingComes) {
  TFetchingShell Fetching(&Owner);
  Fetching.SetDataSet(D);
  Fetching.KeyFieldNames = QStringLiteral("ID");
  Fetching.Packets = 3;
  EXPECT_TRUE(Fetching.LocateKeyFetching(7));
  EXPECT_EQ(Id(), 7);
  // ID 7 arrives with the second packet, and the search stops there, leaving one packet for the
  // next search.
  EXPECT_EQ(Fetching.Fetches, 2);
  EXPECT_FALSE(Fetching.ProviderEOF) << "the provider's flag restored";

  // Not there: fetches until the provider ends, then the first record.
  EXPECT_FALSE(Fetching.LocateKeyFetching(99));
  EXPECT_EQ(Id(), 1);
  // The total rises from 2 to 4: one call brings the last packet with 9 and 10, the next brings
  // nothing and reports the end.
  EXPECT_EQ(Fetching.Fetches, 4);
  EXPECT_FALSE(Fetching.ProviderEOF) << "restored as it was before the search";

  // A provider that never reports its end: a fetch bringing nothing stops it.
  Fetching.ProviderEOF = false;
  Fetching.ReportsEnd = false;
  Fetching.Fetches = 0;
  EXPECT_FALSE(Fetching.LocateKeyFetching(99));
  // No packets are left and the end is never reported, so the search relies on the 0 returned by
  // the fetch. Without that check it would loop forever.
  EXPECT_EQ(Fetching.Fetches, 1);
  EXPECT_FALSE(Fetching.ProviderEOF);
  EXPECT_FALSE(Fetching.LocateKeyFetching(Null())) << "no value, no search";
}

TEST_F(ShellTest, OpenErrorsWithoutAServerCodeAreMinusOne) {
  // The data set has to be closed first, otherwise there would be no opening for the handler to
  // refuse.
  D->Close();
  D->BeforeOpen = [](TDataSet *) { throw EDatabaseError(QStringLiteral("cannot open")); };
  EXPECT_NO_THROW(Shell->OpenSQL(QString()));
  // The exception carries no server error number, so the shell records -1 together with its
  // message. It absorbs the error because AbsorbOpenErrors is still on; once that is off, the same
  // failure reaches the caller.
  EXPECT_EQ(Shell->LastErrorCode, -1);
  EXPECT_EQ(Shell->LastErrorText, QStringLiteral("cannot open"));
  EXPECT_EQ(Shell->OpenOrFetchSQL(QString()), 0);
  Shell->AbsorbOpenErrors = false;
  EXPECT_THROW(Shell->OpenSQL(QString()), EDatabaseError);
  D->BeforeOpen = nullptr;
  EXPECT_EQ(Shell->OpenOrFetchSQL(QString()), 0) << "closed: opened; the rows went with the close";
  EXPECT_TRUE(D->Active());
  // A successful opening also wipes the code and text of the earlier failure.
  EXPECT_EQ(Shell->LastErrorCode, 0);
  EXPECT_TRUE(Shell->LastErrorText.isEmpty());
}

TEST_F(ShellTest, ADestroyedDataSetUnbindsItself) {
  auto *Linked = new TComponent(&Owner);
  Shell->SetLinkedComponent(Linked);
  // The shell holds plain references to the linked component and the data set, and must clear each
  // one when its object is destroyed.
  delete Linked;
  EXPECT_EQ(Shell->LinkedComponent(), nullptr);
  delete D;
  D = nullptr;
  EXPECT_EQ(Shell->GetDataSet(), nullptr);
  EXPECT_TRUE(Shell->IsEof());
}

TEST_F(ShellTest, TagTableNameFromTheStatement) {
  // The prefix goes before the table's own name and the database part is dropped, so shop.orders
  // gives temp_checked_orders. A quoted name stays quoted with the prefix inside the quotes, and a
  // doubled backtick stays doubled.
  const struct {
    const char *SQL;
    const char *Name;
  } Cases[] = {
      {"SELECT * FROM orders o WHERE o.ID = 1", "temp_checked_orders"},
      {"select a from shop.orders o", "temp_checked_orders"},
      {"SELECT a FROM `shop`.`my orders`", "`temp_checked_my orders`"},
      {"SELECT a FROM `x``y`", "`temp_checked_x``y`"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.SQL);
    // A name that is already set is returned unchanged, as the end of this test shows, so it must
    // be empty for the statement to be used.
    Shell->TagTableName.clear();
    Shell->SQL = QString::fromUtf8(C.SQL);
    EXPECT_EQ(Shell->GetTagTableName(), QString::fromUtf8(C.Name));
  }
  Shell->TagTableName = QStringLiteral("kept");
  EXPECT_EQ(Shell->GetTagTableName(), QStringLiteral("kept"));
}

TEST(DataSetShell, TableNameFromHostileStatements) {
  // The name ends at the first blank outside quotes, so "shop . orders" gives only shop, while
  // `shop`.`orders` gives shop.orders without the quotes. Comments and string literals are passed
  // over, so 'FROM fake' is not taken for the clause. A subquery, a missing table or a name ending
  // in a dot gives an empty result, whereas an unclosed quote runs to the end of the text.
  const struct {
    const char *SQL;
    const char *Table;
  } Cases[] = {
      {"SELECT * FROM orders", "orders"},
      {"SELECT * FROM shop . orders", "shop"},
      {"SELECT * FROM `shop`.`orders` AS o JOIN lines l ON 1", "shop.orders"},
      {"select x from\n  /* c */ `a`.t", "a.t"},
      {"SELECT * FROM (SELECT 1) AS d", ""},
      {"SELECT 1", ""},
      {"", ""},
      {"FROM", ""},
      {"SELECT * FROM", ""},
      {"SELECT * FROM shop.", ""},
      {"SELECT * FROM `unterminated", "unterminated"},
      {"SELECT 'FROM fake' FROM real_t", "real_t"},
      {"DELETE FROM t1 WHERE 1", "t1"},
      {"SELECT * FROM a.b.c", "a.b.c"},
      {"SELECT * FROM ;DROP TABLE x", ""},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.SQL);
    EXPECT_EQ(GetTableNameFromSQL(QString::fromUtf8(C.SQL)), QString::fromUtf8(C.Table));
  }
}

TEST(DataSetShell, ConnectSupportBuildsItsStatementsWithTheSplicer) {
  TTestConnectSupport Support;
  const QString Key = BuildFieldCondition(QStringLiteral("ID"), Variant(5), QStringLiteral("="), u'\'');
  Support.LockRecord(QStringLiteral("t"), QStringLiteral("ID"), QStringLiteral("LCK"), 5);
  Support.UnlockRecord(QStringLiteral("t"), QStringLiteral("ID"), QStringLiteral("LCK"), 5);
  Support.TryLockRecord(QStringLiteral("t"), QStringLiteral("ID"), QStringLiteral("LCK"), 5);
  Support.IsRecordLocked(QStringLiteral("t"), QStringLiteral("ID"), QStringLiteral("LCK"), 5);
  Support.ReleaseStaleLocks(QStringLiteral("t"), QStringLiteral("LCK"), 60);
  // The record is taken only while LCK is 0, so the update touches no row when someone else holds
  // it. LockRecord and TryLockRecord send this same statement, hence its two places in the list.
  const QString Lock =
      AddSQLCondition(AddSQLCondition(QStringLiteral("UPDATE t SET LCK = current_time "), Key), QStringLiteral("LCK=0"));
  // The log keeps the statements in the order of the calls above, so the two must be changed
  // together.
  EXPECT_EQ(Support.Log, QStringList({
                             Lock,
                             AddSQLCondition(QStringLiteral("UPDATE t SET LCK = 0 "), Key),
                             Lock,
                             AddSQLCondition(QStringLiteral("SELECT LCK FROM t"), Key),
                             AddSQLCondition(AddSQLCondition(QStringLiteral("UPDATE t SET LCK = 0 "),
                                                             QStringLiteral("LCK<>0")),
                                             QStringLiteral("current_time-LCK>60")),
                         }));
  // Starts with a value so that the Null below proves a failed read overwrites the variable
  // instead of leaving it.
  Variant V = 3;
  EXPECT_FALSE(Support.TryGetValue(QStringLiteral("SELECT 1"), QStringLiteral("X"), V, nullptr));
  EXPECT_TRUE(VarIsNull(V));
  EXPECT_EQ(Support.GetValueAsText(QStringLiteral("SELECT 1"), QStringLiteral("X"), nullptr), QString());
  EXPECT_EQ(Support.GetObject(), &Support);

  // A data set without a provider interface takes no statement.
  TTestDataSet Plain;
  EXPECT_THROW(Support.SetDataSetSQL(&Plain, QStringLiteral("SELECT 1")), EDatabaseError);
}

TEST(DataSetShell, DefaultLocateService) {
  TDBLocateObjectPersist Default;
  EXPECT_TRUE(Default.GetOptionFlag());
  EXPECT_EQ(Default.GetDataSet(), nullptr);
  // The default service has no data set, so its searches fail without raising an error.
  EXPECT_FALSE(Default.Locate(QStringLiteral("ID"), 1, true, true));
  EXPECT_FALSE(Default.LocateOrEdge(QStringLiteral("ID"), 1, true, true, true));

  // A service that binds a data set inherits the edge move.
  struct TBound : TDBLocateObjectPersist {
    TDataSet *DS = nullptr;
    TDataSet *GetDataSet() override { return DS; }
  } Bound;
  TTestDataSet D;
  D.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  Bound.DS = &D;
  EXPECT_FALSE(Bound.LocateOrEdge(QStringLiteral("ID"), 1, true, true, true)) << "closed: nothing moves";
  D.Open();
  for (int I = 1; I <= 3; ++I)
    D.AppendRecord({I});
  D.First();
  // The value 9 does not exist, so the result is false both times. The third argument picks the
  // edge to move to: true goes to the last record, false to the first.
  EXPECT_FALSE(Bound.LocateOrEdge(QStringLiteral("ID"), 9, true, true, true));
  EXPECT_EQ(D.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
  EXPECT_FALSE(Bound.LocateOrEdge(QStringLiteral("ID"), 9, false, true, true));
  EXPECT_EQ(D.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
}

TEST(DataSetShell, DataAccessStartUpEntries) {
  InstallDataAccessStartupUnits();
  QStringList Names;
  for (const TStartupUnit &Unit : StartupUnits())
    if (Unit.Name == QLatin1String("DataAccess"))
      for (const TStartupEntry &E : Unit.Entries)
        Names << E.Name;
  // The order of the names matters too, as they are gathered in the order of registration.
  EXPECT_EQ(Names, QStringList({u"SortAgent"_qs, u"JDBIntf"_qs, u"DBPersist"_qs}));
  InitializeUnits();
  // The assertion comes first because typeid on a null pointer's target throws. typeid compares
  // the exact class, so an object of a derived or base class would fail here.
  ASSERT_TRUE(AppLanguages);
  EXPECT_EQ(typeid(*AppLanguages), typeid(TAppLanguagesPersist)) << "the core's default replaced the database one";
  ASSERT_TRUE(DBScreenCursor);
  EXPECT_EQ(typeid(*DBScreenCursor), typeid(TDBScreenCursorPersist));
  EXPECT_EQ(DBScreenCursor->GetCursor(), TDBCursorKind::Default);
  ASSERT_TRUE(CreateDBLocate);
  // The variable holds a factory, so the service it makes is checked through an object created
  // here.
  const std::shared_ptr<IDBLocate> Locate = CreateDBLocate();
  EXPECT_TRUE(Locate && typeid(*Locate) == typeid(TDBLocateObjectPersist));
  EXPECT_EQ(TranslationToStrField, QStringLiteral("tostr"));
  FinalizeUnits();
  // Finalizing has to empty the factory and the cursor service again, so nothing from this unit
  // remains installed.
  EXPECT_FALSE(CreateDBLocate);
  EXPECT_FALSE(DBScreenCursor);
  // Removes the registered entries, so tests that run later in the same process do not find them.
  ClearStartupSlot(u"DataAccess"_qs);

  // The database translations without a data set fall back to the base.
  TAppLanguagesDBPersist Languages;
  EXPECT_FALSE(Languages.HasTranslationDataSet());
  // With no translations to look in, the text comes back unchanged.
  EXPECT_EQ(Languages.TranslateText(u"Strona"_qs, QString(), 0), u"Strona"_qs);
}

} // namespace
