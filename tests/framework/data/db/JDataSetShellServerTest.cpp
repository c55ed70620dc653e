// The data-set shell and the connection support on MariaDB, through the tests'
// small SQL work service: the tag table, a failing open, single values, record
// locks and a server lookup.

#include "SqlServer.h"

#include "../TestConnectSupport.h"

#include "framework/data/JDataSetShell.h"
#include "framework/data/JShellTools.h"
#include "platform/data/TestDataSet.h"

#include <gtest/gtest.h>

namespace {

// Installs the service over the test connection for one test.
class TConnectScope {
public:
  explicit TConnectScope(TSqlServer *Server)
      : Service(std::make_shared<TTestConnectSupport>(Server->Connection())) {
    // ConnectSupport is global: while the scope lives, the shell's statements go through this
    // service. The Service member keeps it reachable, so a test can read its Log.
    ConnectSupport = Service;
  }
  // Sets null and not the earlier value, so scopes must not be nested.
  ~TConnectScope() { ConnectSupport = nullptr; }
  std::shared_ptr<TTestConnectSupport> Service;
};

TEST(DataSetShellOnMariaDB, TagTableIsCreatedAndDropped) {
  KELMO_REQUIRE_SERVER(Server);
  TConnectScope Scope(Server);
  TPersistentDataSetShell Shell;
  Shell.SQL = QStringLiteral("SELECT o.* FROM shop.orders o WHERE o.ID > 0");
  Shell.CreateTagTable();
  // The name comes from the table in the SQL without its schema: shop.orders gives
  // temp_checked_orders. The test makes no orders table, so creating the tag table must not depend
  // on one.
  EXPECT_EQ(Shell.TagTableName, QStringLiteral("temp_checked_orders"));
  const TSqlResult Shown = Server->Run(QStringLiteral("SHOW CREATE TABLE temp_checked_orders"));
  ASSERT_TRUE(Shown.Ok) << Shown.Error.toStdString();
  ASSERT_EQ(Shown.Rows.size(), 1u);
  // SHOW CREATE TABLE returns the name in column 0 and the statement in column 1.
  const QString Definition = Shown.Rows[0][1].value_or(QString());
  EXPECT_TRUE(Definition.startsWith(QLatin1String("CREATE TEMPORARY TABLE `temp_checked_orders`")))
      << Definition.toStdString();
  EXPECT_TRUE(Definition.contains(QLatin1String("UNIQUE KEY `GUID` (`GUID`)"))) << Definition.toStdString();
  Shell.DropTagTable();
  EXPECT_FALSE(Server->Run(QStringLiteral("SHOW CREATE TABLE temp_checked_orders")).Ok);
  // The statements sent by Server->Run above bypass the service, so the log holds just the shell's
  // create and drop.
  EXPECT_EQ(Scope.Service->Log,
            QStringList({u"create temporary table temp_checked_orders (GUID varchar(38) NOT NULL  default '',UNIQUE "
                         u"KEY GUID (GUID));"_qs,
                         u"DROP TABLE IF EXISTS temp_checked_orders"_qs}));
}

TEST(DataSetShellOnMariaDB, FailingOpenKeepsTheServersError) {
  KELMO_REQUIRE_SERVER(Server);
  TConnectScope Scope(Server);
  TComponent Owner;
  auto *Query = new TMySQLQuery(&Owner);
  Query->SetConnection(Server->Connection());
  TPersistentDataSetShell Shell(&Owner);
  Shell.SetDataSet(Query);
  // Absorbing is the shell's default: the exception does not reach the caller, and its code and
  // text stay in LastErrorCode and LastErrorText. 1146 is the server's code for a table that does
  // not exist.
  EXPECT_NO_THROW(Shell.OpenSQL(QStringLiteral("SELECT * FROM no_such_table")));
  EXPECT_EQ(Shell.LastErrorCode, 1146);
  EXPECT_TRUE(Shell.LastErrorText.contains(QLatin1String("no_such_table"))) << Shell.LastErrorText.toStdString();
  EXPECT_FALSE(Query->Active());

  // A successful open must clear the error of the one before, or callers would read a stale code.
  Shell.OpenSQL(QStringLiteral("SELECT 1 AS ONE"));
  EXPECT_EQ(Shell.LastErrorCode, 0);
  EXPECT_TRUE(Shell.LastErrorText.isEmpty());
  EXPECT_TRUE(Query->Active());
  Query->Close();

  // With absorbing off the exception reaches the caller, and the code is recorded all the same.
  Shell.AbsorbOpenErrors = false;
  EXPECT_THROW(Shell.OpenSQL(QStringLiteral("SELECT * FROM no_such_table")), EMySQLError);
  EXPECT_EQ(Shell.LastErrorCode, 1146);
}

TEST(DataSetShellOnMariaDB, ValuesAndRecordLocks) {
  KELMO_REQUIRE_SERVER(Server);
  TConnectScope Scope(Server);
  TTestConnectSupport &Support = *Scope.Service;
  Variant V;
  EXPECT_FALSE(Support.TryGetValue(QStringLiteral("SELECT * FROM no_such_table"), QStringLiteral("X"), V, nullptr));
  EXPECT_TRUE(Support.TryGetValue(QStringLiteral("SELECT 7 AS V"), QStringLiteral("V"), V, nullptr));
  EXPECT_EQ(V.AsInteger(), 7);
  // 2.6 gives 3: the value is rounded, not cut to 2.
  EXPECT_EQ(Support.GetValueAsInt64(QStringLiteral("SELECT 2.6 AS V"), QStringLiteral("V"), nullptr), 3);
  EXPECT_EQ(Support.GetValueAsText(QStringLiteral("SELECT 'x' AS V"), QStringLiteral("V"), nullptr), u"x"_qs);

  Server->MustRun(QStringLiteral("CREATE TABLE shell_locks (ID INT PRIMARY KEY, LCK INT NOT NULL DEFAULT 0)"));
  Server->MustRun(QStringLiteral("INSERT INTO shell_locks VALUES (1, 0), (2, 5)"));
  const QString T = QStringLiteral("shell_locks"), K = QStringLiteral("ID"), L = QStringLiteral("LCK");
  // A nonzero LCK is a lock. Row 2 holds 5, so LockRecord changes no row, returns 0 and leaves the
  // 5 in place. Row 1 starts at 0 and can be locked once until it is unlocked.
  EXPECT_EQ(Support.LockRecord(T, K, L, 2), 0) << "locked by another";
  EXPECT_EQ(Server->Value(QStringLiteral("SELECT LCK FROM shell_locks WHERE ID = 2")), u"5"_qs);
  EXPECT_FALSE(Support.IsRecordLocked(T, K, L, 1));
  EXPECT_TRUE(Support.TryLockRecord(T, K, L, 1));
  EXPECT_FALSE(Support.TryLockRecord(T, K, L, 1)) << "already locked";
  EXPECT_TRUE(Support.IsRecordLocked(T, K, L, 1));
  EXPECT_EQ(Support.UnlockRecord(T, K, L, 1), 1);
  EXPECT_EQ(Server->Value(QStringLiteral("SELECT LCK FROM shell_locks WHERE ID = 1")), u"0"_qs);
  // Row 1 is unlocked by now, so the 5 in row 2 is the lock to release, and the sum of 0 shows it
  // gone.
  EXPECT_GE(Support.ReleaseStaleLocks(T, L, -100000000), 1);
  EXPECT_EQ(Server->Value(QStringLiteral("SELECT SUM(LCK) FROM shell_locks")), u"0"_qs);
}

// Records the server-lookup slots and vetoes a key of 99.
class TLookupShell : public TPersistentDataSetShell {
public:
  using TPersistentDataSetShell::TPersistentDataSetShell;
  QStringList Log;
  void BeforeServerLookup(TField *Field, TLookupFieldFromServer *Item, bool &Allow, TDataSet *&DataSet) override {
    // The veto rests on the field's value alone, so it also applies when no item is passed.
    Allow = Field->AsInteger() != 99;
    Log << QStringLiteral("before %1 %2 %3").arg(Item ? u"item"_qs : u"none"_qs, DataSet ? u"set"_qs : u"nil"_qs,
                                                 Allow ? u"allowed"_qs : u"vetoed"_qs);
  }
  // Runs after vetoed lookups too, so the log holds a before and an after entry for each call made
  // by the test.
  void AfterServerLookup(TField *, TDataSet *DataSet, TDataSet *Target) override {
    Log << QStringLiteral("after %1 %2").arg(DataSet ? u"set"_qs : u"nil"_qs,
                                             Target == GetDataSet() ? u"shell"_qs : u"other"_qs);
  }
};

TEST(DataSetShellOnMariaDB, ServerLookupFillsTheShellsRecord) {
  KELMO_REQUIRE_SERVER(Server);
  TConnectScope Scope(Server);
  Server->MustRun(QStringLiteral("CREATE TABLE shell_items (CODE INT PRIMARY KEY, LABEL VARCHAR(20))"));
  // Key 99 exists here, so a label left at ? shows the veto at work and not a missing row.
  Server->MustRun(QStringLiteral("INSERT INTO shell_items VALUES (7, 'seven'), (8, 'eight'), (99, 'never')"));
  TComponent Owner;
  auto *D = new TTestDataSet(&Owner);
  D->FieldDefs().Add(QStringLiteral("CODE"), ftInteger);
  D->FieldDefs().Add(QStringLiteral("LABEL"), ftString, 20);
  D->Open();
  D->AppendRecord({8, Variant(u"?")});
  D->AppendRecord({99, Variant(u"?")});
  D->First();
  auto *Lookup = new TMySQLQuery(&Owner);
  Lookup->SetConnection(Server->Connection());
  TLookupShell Shell(&Owner);
  Shell.SetDataSet(D);
  TLookupFieldFromServer *Item = Shell.ServerLookups()->AddLookup(QStringLiteral("CODE"));
  Item->Table = QStringLiteral("shell_items");
  Item->KeyField = QStringLiteral("CODE");
  Item->SourceFields = QStringLiteral("LABEL");
  Item->DestFields = QStringLiteral("LABEL");
  // The lookup runs in this query, so its SQL can be read afterwards.
  Item->AssignedDataSet = Lookup;

  TField *Code = D->FieldByName(QStringLiteral("CODE"));
  Shell.FillLookupFieldFromServer(Code, true);
  // The fill puts the record into edit state and does not post it, so the test posts before moving
  // on.
  EXPECT_EQ(D->State(), dsEdit);
  EXPECT_EQ(D->FieldByName(QStringLiteral("LABEL"))->AsString(), u"eight"_qs);
  EXPECT_TRUE(Lookup->SQL().contains(QLatin1String("CODE=8"))) << Lookup->SQL().toStdString();
  D->Post();

  D->Next();
  Shell.FillLookupFieldFromServer(Code, true);
  EXPECT_EQ(D->FieldByName(QStringLiteral("LABEL"))->AsString(), u"?"_qs) << "vetoed";
  // With false the slots get no item and no data set. The record is still the one with key 99, so
  // Allow is false again.
  Shell.FillLookupFieldFromServer(Code, false);
  EXPECT_EQ(Shell.Log, QStringList({u"before item set allowed"_qs, u"after set shell"_qs, u"before item set vetoed"_qs,
                                    u"after set shell"_qs, u"before none nil vetoed"_qs, u"after nil shell"_qs}));
}

} // namespace
