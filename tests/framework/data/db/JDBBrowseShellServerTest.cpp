// The browse shell on MariaDB through the SQL work service: filters and the
// status condition spliced in and counted against the server, the markers and
// comments at the end of the statement (hostile texts included), the filter
// dialog's answers, the warning without an active filter, the incremental
// path and its time condition against rows another session changes, opening
// for each record operation, and record status updates.

#include "TestServer.h"
#include "framework/core/CoreTestSupport.h"

#include "../BrowseShellTestSupport.h"

#include "framework/core/JSysInfo.h"
#include "framework/data/JDBRights.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSqlWork.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/rtl/DateTimeFormat.h"

#include <QRegularExpression>

namespace {

// The single value of a query, by another session: the reference.
QString BrowseValue(TMySQLConnection *C, const QString &SQL) {
  TMySQLQuery Q;
  Q.SetConnection(C);
  Q.SetSQL(SQL);
  Q.Open();
  // No row and a NULL both give a null string, which ServerCount turns into 0.
  return Q.IsEmpty() || Q.Fields()[0]->IsNull() ? QString() : Q.Fields()[0]->AsString();
}

// Stands in for the filter dialog: EditFilters counts its calls in Asked and answers with Accept,
// leaving the filters as they are.
class TScriptedFiltersEditor : public IFiltersEditor {
public:
  bool EditFilters(TFilterConteners *) override {
    ++Asked;
    return Accept;
  }
  bool CanEdit() override { return true; }
  bool CanChoose() override { return true; }
  int Asked = 0;
  bool Accept = true;
};

// A second editor with its own counter, offered to the shell as FilterEditorOwner, so that a test
// can tell it from the global editor.
class TOwnerEditor : public QObject, public TScriptedFiltersEditor {};

// Its user text is what the shell writes into a comment of the statement, which lets a test put a
// hostile name there.
class TBrowseUser : public IUserRights {
public:
  int GetAccessLevel(const QString &) override { return 5; }
  QString GetUserText() override { return User; }
  void AdjustConnectionParams(TStrings *) override {}
  QString User;
};

// The shell works over Conn through the SQL work service, while Other is a second session on the
// same table. Expected values are read through Other, and changes by someone else are made through
// it, so neither passes through the shell.
class BrowseShellOnMariaDB : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
    Other = TTestServer::Connect(&Owner);
    Work = std::make_shared<TSqlWork>();
    Work->SetConnection(Conn);
    // These three services live outside the fixture, so TearDown clears each of them for the next
    // test.
    ConnectSupport = Work;
    GuiSupport = Gui;
    FiltersEditor = Editor;
    Conn->ExecSQL(u"DROP TABLE IF EXISTS bs_items"_qs);
    Conn->ExecSQL(u"CREATE TABLE bs_items (id INT PRIMARY KEY, name VARCHAR(40), status INT NOT NULL DEFAULT 0, "
                  "changed DATETIME NOT NULL) ENGINE=InnoDB"_qs);
    // Status is 1 for odd ids and 0 for even ones, and the minute of changed is the id padded to
    // two digits. Id 3 becomes 'n3', 1, 10:03:00, and id 10 holds the latest time, 10:10:00.
    for (int Id = 1; Id <= 10; ++Id)
      Conn->ExecSQL(QStringLiteral("INSERT INTO bs_items VALUES (%1, 'n%1', %2, '2026-01-01 10:%3:00')")
                        .arg(Id)
                        .arg(Id % 2)
                        .arg(Id, 2, 10, QLatin1Char('0')));
    Kept.reset(Work->CreateClientDataSet());
    // Query is only a shortcut for the data set that Kept owns.
    Query = Kept.get();
    Query->SetName(u"bsItems"_qs);
    Shell = new TLoggingBrowseShell(Log, &Owner);
    Shell->SetDataSet(Query);
    Shell->KeyFieldNames = u"id"_qs;
    Shell->TableAlias = u"i"_qs;
    Shell->BaseSQL = u"SELECT i.* FROM bs_items i"_qs;
    Shell->AbsorbOpenErrors = false;
  }
  void TearDown() override {
    ConnectSupport = nullptr;
    GuiSupport = nullptr;
    FiltersEditor = nullptr;
  }

  // An item over i.id with the operator and bound.
  TFilterItem *AddItem(TFilterFlag Flag, int Bound, bool Active) {
    // ffGreater includes its bound: the tests expect bound 4 to select the same rows as i.id >= 4.
    TFilterItem *Item = Filters.Add();
    Item->SetAliasName(u"i"_qs);
    Item->SetFieldName(u"id"_qs);
    Item->SetFieldType(FieldTypes::ftInteger);
    Item->SetFlag(Flag);
    Item->SetValueDown(Bound);
    Item->SetActive(Active);
    return Item;
  }
  int ServerCount(const QString &Where) {
    // The table gets the alias i, so conditions written for the shell's statement, such as that of
    // TimeCondition, fit here unchanged.
    return BrowseValue(Other, u"SELECT COUNT(*) FROM bs_items i WHERE "_qs + Where).toInt();
  }
  int Id() { return Query->FieldByName(u"id"_qs)->AsInteger(); }

  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  TMySQLConnection *Other = nullptr;
  std::shared_ptr<TSqlWork> Work;
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  std::shared_ptr<TScriptedFiltersEditor> Editor = std::make_shared<TScriptedFiltersEditor>();
  std::unique_ptr<TClientDataSet> Kept;
  TClientDataSet *Query = nullptr;
  QStringList Log;
  TLoggingBrowseShell *Shell = nullptr;
  TFilterConteners Container;
  // Refers into Container and therefore has to be declared after it.
  TFilterCollection &Filters = *Container.Filters();
};

TEST_F(BrowseShellOnMariaDB, FilteredRefreshSplicesFiltersAndMarksTheStatementInOrder) {
  AddItem(ffGreater, 4, true);
  Shell->FilterContainer = &Container;
  Shell->StatusField = u"status"_qs;
  const QString Hostile = u"x */ DROP TABLE bs_items; /* "_qs;
  auto User = std::make_shared<TBrowseUser>();
  User->User = Hostile;
  TServiceScope<IUserRights> UserScope(UserRights, User);
  const TQuistraVersionInfo KeptVersion = ProgramVersion;
  ProgramVersion.FileVersion = u"7.1 */ SELECT 1; /*"_qs;
  ProgramVersion.FileDate = EncodeDateTime(2026, 3, 4, 5, 6, 7, 0);
  Query->setObjectName(u"bs*/Items"_qs);
  TListeningView View(Log);
  Shell->AddListener(&View);
  Shell->NotifyFlags = snfRefresh;

  Shell->Refresh(false);
  // ProgramVersion is shared with other tests, so it is put back before the ASSERT below, which
  // leaves the test when it fails.
  ProgramVersion = KeptVersion;
  ASSERT_TRUE(Query->Active()) << Shell->LastErrorText.toStdString();
  // Ids 4 to 10 pass the filter and the even ones have status 0, so 4 rows are expected: 4, 6, 8
  // and 10.
  EXPECT_EQ(Query->RecordCount(), ServerCount(u"i.id >= 4 AND i.status = 0"_qs));
  EXPECT_EQ(BrowseValue(Other, u"SELECT COUNT(*) FROM bs_items"_qs), u"10"_qs) << "the hostile texts stayed comments";
  const QString Opened = Shell->LastOpenedSQL;
  // The fixed parts are escaped because they are full of pattern characters. Only the date is left
  // open, as any run without an asterisk, and the closing $ ties the whole to the end of the
  // statement.
  const QRegularExpression Tail(QRegularExpression::escape(
      u" /* Data_PrepareSQLBeforeFilter */  /* Data_PrepareSQLAfterFilter */  /* User x * / DROP TABLE bs_items; /*  */ "
      u" /* 7.1 * / SELECT 1; /* wersja z dnia "_qs) +
                                u"[^*]*"_qs +
                                QRegularExpression::escape(u" */  /* bs* /Items */ "_qs) + u"$"_qs);
  EXPECT_TRUE(Tail.match(Opened).hasMatch()) << Opened.toStdString();
  EXPECT_FALSE(Opened.contains(u"05:06"_qs)) << "the file time's colons become dots";
  EXPECT_EQ(Shell->SQLState, TSQLState::Base);
  // The listener is told between the two notices.
  EXPECT_EQ(Log, (QStringList{u"notify 1844"_qs, u"listener REFRESH"_qs, u"notify 1545"_qs}));

  // A listener that fails: the end notice still comes.
  class TFailingView : public TListeningView {
  public:
    using TListeningView::TListeningView;
    void NotifyPresent(const QString &) override { throw EDatabaseError(u"view failed"_qs); }
  } Failing(Log);
  // View is removed first, since an entry of its own could otherwise stand between the two
  // notices. The exception must reach the caller of Refresh and the 1545 notice must be logged all
  // the same.
  Shell->RemoveListener(&View);
  Shell->AddListener(&Failing);
  Log.clear();
  EXPECT_THROW(Shell->Refresh(false), EDatabaseError);
  EXPECT_EQ(Log, (QStringList{u"notify 1844"_qs, u"notify 1545"_qs}));
}

TEST_F(BrowseShellOnMariaDB, FilterDialogDecidesWhetherTheRefreshOpens) {
  AddItem(ffEqu, 3, true);
  Shell->FilterContainer = &Container;
  struct TCase {
    const char *Name;
    bool Accept;
    bool WithOwner;
    bool NoEditor;
    bool Opens;
    int GlobalAsked;
  };
  // The owner's editor accepts by default, whatever Accept says. GlobalAsked 0 in its row shows
  // that the global editor is not asked once the owner's has accepted.
  const TCase Cases[] = {
      {"the global editor accepts", true, false, false, true, 1},
      {"the global editor refuses", false, false, false, false, 1},
      {"the owner's editor is asked first", true, true, false, true, 0},
      {"no editor counts as refused", true, false, true, false, 0},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Closed before each case, so that Active afterwards tells whether this Refresh opened the
    // data set.
    Query->Close();
    Editor->Asked = 0;
    Editor->Accept = C.Accept;
    TOwnerEditor OwnerEditor;
    Shell->FilterEditorOwner = C.WithOwner ? &OwnerEditor : nullptr;
    if (C.NoEditor)
      FiltersEditor = nullptr;
    Shell->Refresh(true);
    FiltersEditor = Editor;
    EXPECT_EQ(Query->Active(), C.Opens);
    EXPECT_EQ(Shell->Cancelled, !C.Opens);
    // Asked is read through the fixture's own pointer, which stays valid while FiltersEditor is
    // null.
    EXPECT_EQ(Editor->Asked, C.GlobalAsked);
    EXPECT_EQ(OwnerEditor.Asked, C.WithOwner ? 1 : 0);
    if (C.Opens) {
      EXPECT_EQ(Query->RecordCount(), 1);
    }
  }
  Shell->FilterEditorOwner = nullptr;
  Query->Close();
  // A result of -1 from the handler counts as a refusal.
  Shell->OnFilterDialog = [](QObject *, int &Result) { Result = -1; };
  Shell->Refresh(true);
  EXPECT_TRUE(Shell->Cancelled) << "the handler replaces the dialog";
  // The refusing handler is still set, so an open data set proves that its answer no longer
  // matters.
  Shell->SuppressFilterDialog = true;
  Shell->Refresh(true);
  EXPECT_TRUE(Query->Active()) << "a suppressed dialog cannot cancel";
  Shell->OnFilterDialog = nullptr;
  Shell->SuppressFilterDialog = false;

  Filters.Items(0)->SetKindFilter(kfParam);
  Editor->Asked = 0;
  Shell->Refresh(true);
  EXPECT_EQ(Editor->Asked, 0) << "only parameters: nothing to ask";
  EXPECT_FALSE(Shell->Cancelled);
}

TEST_F(BrowseShellOnMariaDB, NoActiveFilterAsksBeforeOpening) {
  AddItem(ffEqu, 3, false);
  Shell->FilterContainer = &Container;
  Shell->NoFilterWarning = true;
  // A marker text: if the refused refresh touched LastOpenedSQL, it would be gone.
  Shell->LastOpenedSQL = u"earlier"_qs;
  Gui->ConfirmAnswer = false;
  Shell->Refresh(false);
  EXPECT_FALSE(Query->Active());
  EXPECT_EQ(Shell->LastOpenedSQL, u"earlier"_qs);
  EXPECT_EQ(Gui->Calls,
            QStringList{u"Confirm(Nie został włączony żaden filtr! Czy kontynuować otwieranie karoteki?|no)"_qs});
  Gui->ConfirmAnswer = true;
  Shell->Refresh(false);
  // The inactive item adds no condition, so all ten rows come rather than id 3 alone.
  EXPECT_EQ(Query->RecordCount(), 10);
}

TEST_F(BrowseShellOnMariaDB, SecondRefreshTakesTheIncrementalPath) {
  Shell->TimeField = u"changed"_qs;
  AddItem(ffGreater, 2, true);
  Shell->FilterContainer = &Container;
  Shell->Refresh(false);
  ASSERT_TRUE(Query->Active());
  EXPECT_FALSE(Log.contains(u"RefreshWithMaxTime"_qs));
  const QString ServerMax = BrowseValue(Other, u"SELECT DATE_FORMAT(MAX(changed), '%Y-%m-%d %H:%i:%s') FROM bs_items"_qs);
  // In this format nn stands for minutes, as mm is the month.
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn:ss"_qs, Shell->MaxTime), ServerMax);

  Shell->Refresh(false);
  EXPECT_EQ(Log.count(u"RefreshWithMaxTime"_qs), 1) << "same statement, rows there, a time field";

  // Another session changes one row in the very second of MaxTime and one later.
  Other->ExecSQL(u"UPDATE bs_items SET changed = '"_qs + ServerMax + u"' WHERE id = 3"_qs);
  Other->ExecSQL(u"UPDATE bs_items SET changed = '2027-01-01 00:00:00' WHERE id = 4"_qs);
  // Id 10 already had the old maximum, id 3 now equals it and id 4 lies after it. All three are
  // expected, so the condition includes the second of MaxTime itself; a strict comparison would
  // miss id 3.
  const QString Changed = BrowseValue(Other, u"SELECT GROUP_CONCAT(id ORDER BY id) FROM bs_items i WHERE "_qs +
                                           Shell->TimeCondition());
  EXPECT_EQ(Changed, u"3,4,10"_qs) << Shell->TimeCondition().toStdString();
  // This maximum comes from the server and so includes the change to id 4, which the fetched rows
  // do not have yet.
  Shell->ComputeMaxTime();
  EXPECT_EQ(Shell->MaxTime, EncodeDateTime(2027, 1, 1, 0, 0, 0, 0));
  // Cleared first, so the value checked below cannot be left over from the call before.
  Shell->MaxTime = 0;
  Shell->ComputeMaxTimeLocally();
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn:ss"_qs, Shell->MaxTime), ServerMax) << "the rows as fetched";

  // The bound moves from 2 to 5, which changes the statement. The full reopening then brings ids 5
  // to 10.
  Filters.Items(0)->SetValueDown(5);
  Log.clear();
  Shell->Refresh(false);
  EXPECT_FALSE(Log.contains(u"RefreshWithMaxTime"_qs)) << "changed filters reopen";
  EXPECT_EQ(Query->RecordCount(), ServerCount(u"i.id >= 5"_qs));

  Shell->TimeField = u"no_such_field"_qs;
  Shell->Refresh(false);
  EXPECT_FALSE(Log.contains(u"RefreshWithMaxTime"_qs)) << "no time field, no incremental path";
  const TDateTime Kept = Shell->MaxTime;
  Shell->ComputeMaxTime();
  EXPECT_EQ(Shell->MaxTime, Kept) << "an error keeps MaxTime";
}

TEST_F(BrowseShellOnMariaDB, OpenForRecordOfEachKind) {
  struct TCase {
    const char *Name;
    TRecordKind Kind;
    Variant Key;
    bool Restrict;
    TKeyMode Mode;
    bool Result;
    int Rows;    // -1: not open
    int Current; // id of the current record; 0 for an inserted one
    QStringList Events;
  };
  const QStringList Edit{u"OnBeforeRecordOperation 2"_qs, u"OnAfterRecordOperation 2"_qs};
  // Restricting an edit to key 5 gives one row, and FromKey with 6 gives ids 6 to 10, thus 5 rows.
  // The two deletes of key 99 differ only in Restrict: both leave ten rows open on id 1, but the
  // unrestricted one answers false and never reaches the after event. A record being inserted is
  // not counted in Rows, hence 0 rows with 77 as the current id.
  const TCase Cases[] = {
      {"edit restricted to the key", TRecordKind::Edit, 5, true, TKeyMode::NewKey, true, 1, 5, Edit},
      {"edit among all rows", TRecordKind::Edit, 5, false, TKeyMode::Equal, true, 10, 5, Edit},
      {"edit from the key on", TRecordKind::Edit, 6, true, TKeyMode::FromKey, true, 5, 6, Edit},
      {"other, located by fetching", TRecordKind::Other, 7, true, TKeyMode::Equal, true, 10, 7,
       {u"OnBeforeRecordOperation 4"_qs, u"OnAfterRecordOperation 4"_qs}},
      {"delete of a missing key, not restricted", TRecordKind::Delete, 99, false, TKeyMode::Equal, false, 10, 1,
       {u"OnBeforeRecordOperation 1"_qs}},
      {"delete of a missing key, restricted", TRecordKind::Delete, 99, true, TKeyMode::Equal, true, 10, 1,
       {u"OnBeforeRecordOperation 1"_qs, u"OnAfterRecordOperation 1"_qs}},
      {"insert with its key", TRecordKind::Insert, 77, true, TKeyMode::NewKey, true, 0, 77,
       {u"OnBeforeRecordOperation 3"_qs, u"OnAfterRecordOperation 3"_qs}},
      {"insert among all rows", TRecordKind::Insert, Variant(), false, TKeyMode::Equal, true, 10, 0,
       {u"OnBeforeRecordOperation 3"_qs, u"OnAfterRecordOperation 3"_qs}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // An insert case leaves its new record unposted; it is dropped before the data set is closed
    // for the next case.
    if (Query->Active() && Query->State() != dsBrowse)
      Query->Cancel();
    Query->Close();
    Shell->SQL = Shell->BaseSQL; // without RestrictToKey the statement stays as it was
    Log.clear();
    Shell->RestrictToKey = C.Restrict;
    Shell->KeyMode = C.Mode;
    Shell->NewKeyOnInsert = false; // keeps the given key for an insert
    EXPECT_EQ(Shell->OpenForRecord(C.Key, C.Kind), C.Result);
    EXPECT_EQ(Shell->RecordOperation, C.Kind);
    // OpenForRecord sets the flag back to true, so false holds for one call and has to be set
    // again in every pass.
    EXPECT_TRUE(Shell->NewKeyOnInsert);
    ASSERT_TRUE(Query->Active());
    EXPECT_EQ(Query->RecordCount(), C.Rows);
    if (C.Kind == TRecordKind::Insert) {
      EXPECT_EQ(Query->State(), dsInsert);
    }
    EXPECT_EQ(Query->FieldByName(u"id"_qs)->IsNull() ? 0 : Id(), C.Current);
    EXPECT_EQ(Log, C.Events);
  }
  Query->Cancel();

  SCOPED_TRACE("a refused right opens nothing");
  Query->Close();
  Log.clear();
  // With this right the delete is refused before anything opens, so neither of the record events
  // is logged.
  Shell->ExternalRight = 4;
  EXPECT_FALSE(Shell->OpenForRecord(5, TRecordKind::Delete));
  EXPECT_TRUE(Shell->Cancelled);
  EXPECT_FALSE(Query->Active());
  EXPECT_TRUE(Log.isEmpty());
  // The second recorded call is wanted; value(1) gives an empty text instead of failing when there
  // is none. The class name is taken from the meta-object because a subclass without Q_OBJECT
  // reports the name of its base.
  EXPECT_EQ(Gui->Calls.value(1),
            u"MessageBoxFlags(TLoggingBrowseShell.ExternalUprawnienie=4Nie masz uprawnień do usuwania tych danych.||1)"_qs
                .replace(u"TLoggingBrowseShell"_qs, QString::fromLatin1(Shell->metaObject()->className())));
}

TEST_F(BrowseShellOnMariaDB, RecordStatusIsSetOnTheServer) {
  Shell->StatusField = u"status"_qs;
  Shell->Refresh(false); // status = 0 only: ids 2, 4, ...
  ASSERT_TRUE(Query->Active());
  // Id 3 has status 1 and is not among the fetched rows, so the update has to work from the key
  // alone.
  EXPECT_TRUE(Shell->SetRecordStatus(3, 7));
  EXPECT_EQ(BrowseValue(Other, u"SELECT status FROM bs_items WHERE id = 3"_qs), u"7"_qs);
  // The Null key below means the current record, so the data set is first placed on id 4.
  ASSERT_TRUE(Shell->LocateKey(4));
  EXPECT_TRUE(Shell->SetRecordStatus(Null(), 9)) << "the current record's key";
  EXPECT_EQ(BrowseValue(Other, u"SELECT status FROM bs_items WHERE id = 4"_qs), u"9"_qs);
  EXPECT_FALSE(Shell->SetRecordStatus(99, 1)) << "no row changed";
  Shell->StatusField = u"no_such_column"_qs;
  EXPECT_FALSE(Shell->SetRecordStatus(3, 1)) << "a server error gives False";
  Shell->StatusField.clear();
  EXPECT_FALSE(Shell->SetRecordStatus(3, 1));
  // The sum also shows that the refused calls changed nothing.
  EXPECT_EQ(BrowseValue(Other, u"SELECT SUM(status) FROM bs_items"_qs), u"20"_qs) << "5 odd rows, then 7 and 9 - 1";

  // Starts out non-null, so the check below shows that ExecSQL clears it.
  TDataSet *Rows = Query;
  // Ids 9 and 10 match, but id 10 already has status 0 and the server counts changed rows only.
  EXPECT_EQ(Shell->ExecSQL(u"UPDATE bs_items SET status = 0 WHERE id > 8"_qs, nullptr, Rows), 1) << "only id 9 changes";
  EXPECT_EQ(Rows, nullptr);
  ConnectSupport = nullptr;
  EXPECT_EQ(Shell->ExecSQL(u"UPDATE bs_items SET status = 0"_qs, nullptr, Rows), -1) << "no service";
  Shell->StatusField = u"status"_qs;
  EXPECT_FALSE(Shell->SetRecordStatus(3, 1)) << "no service";
}

} // namespace

namespace {

TEST_F(BrowseShellOnMariaDB, RefreshesKeepTheCurrentKey) {
  Shell->Refresh(false);
  ASSERT_TRUE(Shell->LocateKey(6));
  Shell->ReopenKeepingKey();
  EXPECT_EQ(Id(), 6);
  Shell->RefreshKeepingKey();
  EXPECT_EQ(Id(), 6);
  ASSERT_TRUE(Shell->LocateKey(7));
  // The row disappears behind the shell's back while it is current, so the key to return to no
  // longer exists.
  Other->ExecSQL(u"DELETE FROM bs_items WHERE id = 7"_qs);
  Shell->RefreshByMode(int(TRefreshMode::ReopenKeepingKey));
  EXPECT_EQ(Query->RecordCount(), 9);
  EXPECT_EQ(Id(), 1) << "a key gone from the server leaves the first record";

  TPersistentDataSetBrowseShell Master;
  auto *MasterRows = Work->CreateClientDataSet();
  // The data set from CreateClientDataSet belongs to the caller, and this pointer frees it at the
  // end of the test.
  std::unique_ptr<TClientDataSet> KeepMaster(MasterRows);
  Master.SetDataSet(MasterRows);
  Master.KeyFieldNames = u"id"_qs;
  Master.BaseSQL = u"SELECT id FROM bs_items WHERE id = 4"_qs;
  Master.Refresh(false);
  EXPECT_EQ(Shell->GetMasterLinkCondition(), QString()) << "no master";
  Shell->SetMasterShell(&Master);
  Shell->MasterLinkField = u"status"_qs;
  // The condition joins the shell's own alias and MasterLinkField with the key of the master's
  // current row, which is id 4.
  EXPECT_EQ(Shell->GetMasterLinkCondition(), u"i.status=4"_qs);
}

} // namespace
