// The framework's client data sets on MariaDB: packets, applying changes seen
// from a second session, conflicts, failed statements reported to the stub
// procedures, lost connections, negative keys, unchanged-field saves, a
// utf8mb4 connection, temporary tables and a detail following its master.

#include "TestServer.h"
#include "ServerTestSupport.h"
#include "framework/core/CoreTestSupport.h"
#include "framework/data/RecordingShell.h"
#include "framework/data/TestConnectSupport.h"

#include "framework/data/JDBClient.h"
#include "framework/data/JDBErrorLog.h"
#include "framework/data/JDBQuery.h"
#include "framework/data/JSqlExecutor.h"
#include "framework/data/JTempTables.h"
#include "framework/data/JmFields.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"

#include <QFile>
#include <QTemporaryDir>
#include <map>

namespace {

// Reconnects by opening the connection again (after OnReconnect, which may
// start a stopped server), and counts the calls.
class TReconnectingSupport : public TTestConnectSupport {
public:
  using TTestConnectSupport::TTestConnectSupport;
  // Tells the tests which way a lost session came back: it counts only reconnections made through
  // this object, not those the connection makes by itself.
  int Reconnects = 0;
  // May stay empty; Reconnect then just closes and opens the connection.
  std::function<void()> OnReconnect;
  void Reconnect() override {
    ++Reconnects;
    if (OnReconnect)
      OnReconnect();
    // The lost session is closed first, so that Open starts a new one.
    GetConnection()->Close();
    GetConnection()->Open();
  }
};

// A connection in this process's database on Server, that reconnects there.
TMySQLConnection *NewConnection(TComponent *Owner, const TMariaDbServer &Server) {
  TMySQLConnection *C = Server.Connect(Owner, TTestServer::DatabaseName(), QStringLiteral("CHARACTER SET utf8mb4"));
  C->DatabaseName = TTestServer::DatabaseName();
  return C;
}

// Returns the first column of the first row as text. The two markers keep "no row" and NULL apart
// from an empty string. A failing statement raises EMySQLError, which the temporary-table test
// relies on.
QString Value(TMySQLConnection *C, const QString &SQL) {
  TMySQLQuery Q;
  Q.SetConnection(C);
  Q.SetSQL(SQL);
  Q.Open();
  return Q.IsEmpty() ? QStringLiteral("<none>") : Q.Fields()[0]->IsNull() ? QStringLiteral("<null>") : Q.Fields()[0]->AsString();
}

// Rows gives each record as its columns joined by '|'. Only the first '|' separates key from name,
// so "4|n4" becomes M[4] = "n4" and a name holding '|' stays whole.
std::map<int, QString> Names(TMySQLConnection *C, const QString &Table) {
  std::map<int, QString> M;
  for (const QString &Row : Rows(C, QStringLiteral("SELECT IDN, name FROM %1").arg(Table)))
    M[Row.section(QLatin1Char('|'), 0, 0).toInt()] = Row.section(QLatin1Char('|'), 1);
  return M;
}

// Conn carries the data sets under test; Other is a second session in the same database, so what
// it reads has really reached the server. The connect support, GUI support and error log context
// are globals: SetUp installs them and TearDown takes them away again.
class JDBClientOnMariaDB : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = NewConnection(&Owner, TTestServer::Get());
    Other = NewConnection(&Owner, TTestServer::Get());
    // Kept under its own type as well as in the global ConnectSupport, so that tests can read
    // Reconnects.
    Service = std::make_shared<TReconnectingSupport>(Conn);
    ConnectSupport = Service;
    GuiSupport = Gui;
    ASSERT_TRUE(LogDir.isValid());
    TErrorLogContext C;
    // A fixed clock, program and host, and a log file in a fresh temporary directory, keep the log
    // from depending on the machine or on earlier tests.
    C.Now = [] { return EncodeDateTime(2026, 3, 9, 14, 5, 7, 0); };
    C.ProgramPath = QStringLiteral("/opt/kelmo/kelmo");
    C.ProgramDate = QStringLiteral("2026-03-01 10:20:30");
    C.HostText = [] { return QStringLiteral("IP: [127.0.0.1]"); };
    C.FileName = LogDir.filePath(QStringLiteral("ErrLog.sql"));
    SetErrorLogContext(C);
    // Loaded for each test, not once, because two of the tests drop the procedure
    // _sys_db_logons_Tools.
    LoadFrameworkSchema(Conn);
    // Each test works in a table named after itself. MariaDB allows 64 characters in a table name,
    // and the longest test name here has 60, which with "cds_" makes exactly 64. A longer test
    // name, or a suffix such as _m on that one, would make CREATE TABLE fail.
    Table = QStringLiteral("cds_%1").arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower());
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Table));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE %1 (IDN INT PRIMARY KEY, name VARCHAR(40), note VARCHAR(40), amount DOUBLE)").arg(Table));
    // Both call tables start empty, because tests compare their whole contents, not just the last
    // row.
    Conn->ExecSQL(QStringLiteral("TRUNCATE _report_error_calls"));
    Conn->ExecSQL(QStringLiteral("TRUNCATE _sys_db_logons_calls"));
  }
  // The globals outlive the fixture, while the connections behind them go with Owner. This also
  // drops a support object that a test put in place of Service.
  void TearDown() override {
    ConnectSupport = nullptr;
    GuiSupport = nullptr;
    ResetErrorLog();
  }
  // Adds rows 1 to Count through C; row 3 is (3, 'n3', 'uwaga', 0.75). The first SELECT of the
  // recursion has no condition, so a Count of 0 would still give one row.
  void Fill(TMySQLConnection *C, int Count) {
    // The recursion takes about one step per row, and a lower session limit would end the series
    // before Count.
    C->ExecSQL(QStringLiteral("SET SESSION max_recursive_iterations = 10000000"));
    C->ExecSQL(QStringLiteral("INSERT INTO %1 SELECT n, CONCAT('n', n), 'uwaga', n / 4 FROM (WITH RECURSIVE s(n) AS "
                              "(SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %2) SELECT n FROM s) AS x")
                   .arg(Table)
                   .arg(Count));
  }
  // Returns a closed data set that belongs to the fixture's Owner, so tests never delete it. Name
  // also shows up in the names of its inner objects and in the error log.
  TBreloSQLClientDataSet *Brelo(TMySQLConnection *C, const QString &SQL, const QString &Name = QStringLiteral("cdsTest")) {
    auto *D = new TBreloSQLClientDataSet(&Owner);
    D->SetName(Name);
    D->SetSQLConnection(C);
    D->SetCommandText(SQL);
    return D;
  }
  // Moves D to the row with this key. Tests assert the result, since a following Edit or Delete
  // would otherwise hit whatever row is current.
  static bool Find(TDataSet *D, int Id) { return D->Locate(QStringLiteral("IDN"), Variant(Id), {}); }

  // Declared first and so destroyed last: Service, which works on Conn, is gone before the
  // connections are.
  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  TMySQLConnection *Other = nullptr;
  std::shared_ptr<TReconnectingSupport> Service;
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  QTemporaryDir LogDir;
  QString Table;
};

} // namespace

TEST_F(JDBClientOnMariaDB, PacketsOnDemandAndOnRequestThenChangesSeenFromAnotherSession) {
  Fill(Conn, 10000);
  TBreloSQLClientDataSet *D = Brelo(Conn, QStringLiteral("SELECT * FROM %1 ORDER BY IDN").arg(Table));
  EXPECT_EQ(D->InnerProvider()->objectName(), QStringLiteral("cdsTestProvider1"));
  EXPECT_EQ(D->InnerDataSet()->objectName(), QStringLiteral("cdsTestDataSet1"));
  EXPECT_EQ(int(D->Options()), 0x6000);
  D->SetPacketRecords(500);
  // With fetching on demand off, Open stops after one packet, and RecordCount counts only the rows
  // held so far.
  D->SetFetchOnDemand(false);
  D->Open();
  ASSERT_TRUE(D->Active()) << D->LastErrorText().toStdString();
  EXPECT_EQ(D->RecordCount(), 500);
  // Asks for the second packet by hand; the result is the number of rows it brought, so 1000 are
  // held now.
  EXPECT_EQ(D->GetNextPacket(), 500);
  D->SetFetchOnDemand(true);
  // With fetching on demand on, going to the last row has to bring in the remaining 9000.
  D->Last();
  EXPECT_EQ(D->RecordCount(), 10000);
  EXPECT_TRUE(D->ProviderEOF());
  // Framework field classes for strings and floats.
  EXPECT_TRUE(qobject_cast<TJStringField *>(D->FieldByName(QStringLiteral("name"))));
  EXPECT_TRUE(qobject_cast<TJFloatField *>(D->FieldByName(QStringLiteral("amount"))));
  // A picture of the table taken by the other session. Each local change is repeated in it, so the
  // comparison after the save also proves that no other row was touched.
  std::map<int, QString> Expected = Names(Other, Table);
  ASSERT_EQ(Expected.size(), 10000u);
  ASSERT_TRUE(Find(D, 777));
  D->Edit();
  // The quotes in the value check that it reaches the server as data and does not end a string in
  // the statement.
  D->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("zmieniony 'x'"));
  D->Post();
  Expected[777] = QStringLiteral("zmieniony 'x'");
  ASSERT_TRUE(Find(D, 9999));
  D->Delete();
  Expected.erase(9999);
  D->Append();
  D->FieldByName(QStringLiteral("IDN"))->SetAsInteger(20000);
  D->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("nowy"));
  D->Post();
  Expected[20000] = QStringLiteral("nowy");
  // The argument is the number of errors allowed and the result the number that occurred. An
  // update, a delete and an insert go out in this one call.
  EXPECT_EQ(D->ApplyUpdates(0), 0);
  EXPECT_EQ(D->ChangeCount(), 0);
  EXPECT_EQ(Names(Other, Table), Expected);
  // The stability check before and after, exactly as written.
  EXPECT_EQ(Rows(Other, QStringLiteral("SELECT action, ident, flag, op, a1, a2, a3, a4, a5, a6 FROM _sys_db_logons_calls ORDER BY id")),
            QStringList({QStringLiteral("CHECK.stability||0|select||||||"), QStringLiteral("CHECK.stability||0|select||||||")}));
}

TEST_F(JDBClientOnMariaDB, ConflictReachesTheShellAndMaxErrorsZeroKeepsEverything) {
  Fill(Conn, 10);
  TBreloSQLClientDataSet *D = Brelo(Conn, QStringLiteral("SELECT * FROM %1").arg(Table));
  TRecordingShell Shell;
  D->SetShell(&Shell);
  D->Open();
  ASSERT_TRUE(Find(D, 2));
  D->Edit();
  D->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("dobry"));
  D->Post();
  ASSERT_TRUE(Find(D, 4));
  D->Edit();
  D->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("mój"));
  D->Post();
  // Row 4 changes on the server after D has read it. D still holds 'n4' as the old value, so its
  // update no longer finds the row.
  Other->ExecSQL(QStringLiteral("UPDATE %1 SET name = 'ich' WHERE IDN = 4").arg(Table));
  // Drops the calls made by opening, moving and editing, leaving only those of the save.
  Shell.Calls.clear();
  // Row 2 has no conflict, yet with no errors allowed the one on row 4 undoes it as well: the
  // server keeps 'n2' and both changes stay pending in D.
  EXPECT_EQ(D->ApplyUpdates(0), 1);
  EXPECT_EQ(Shell.Calls, QStringList({QStringLiteral("153 0 4 Record not found or changed by another user"),
                                      QStringLiteral("154 1")}));
  EXPECT_EQ(D->ChangeCount(), 2);
  const std::map<int, QString> Server = Names(Other, Table);
  EXPECT_EQ(Server.at(2), QStringLiteral("n2"));
  EXPECT_EQ(Server.at(4), QStringLiteral("ich"));
}

TEST_F(JDBClientOnMariaDB, EventsReachTheShellInOrder) {
  Fill(Conn, 3);
  TBreloSQLClientDataSet *D = Brelo(Conn, QStringLiteral("SELECT * FROM %1").arg(Table));
  TRecordingShell Shell;
  D->SetShell(&Shell);
  D->Open();
  D->Next();
  D->Append();
  D->FieldByName(QStringLiteral("IDN"))->SetAsInteger(50);
  D->Post();
  D->Delete();
  // From here the shell refuses to post. Post ends in EAbort and leaves the row in edit, so Cancel
  // is called before Close.
  Shell.CanPost = false;
  D->Edit();
  D->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("x"));
  EXPECT_THROW(D->Post(), EAbort);
  D->Cancel();
  D->Close();
  // The whole sequence is compared, so a call that is missing, repeated or out of place fails the
  // test.
  EXPECT_EQ(Shell.Calls.join(QLatin1Char(' ')),
            QStringLiteral("129 133 138 138 130 131 132 138 135 134 137 136 138 128"));
}

TEST_F(JDBClientOnMariaDB, FailedOpenIsLoggedReportedAndKeptNotRaised) {
  // The colon inside the literal matters: the log file keeps the statement as written, while the
  // report to the server carries it doubled, as 'a::b'.
  const QString SQL = QStringLiteral("SELECT * FROM no_such_table WHERE note <> 'a:b'");
  TBreloSQLClientDataSet *D = Brelo(Conn, SQL);
  EXPECT_NO_THROW(D->Open());
  EXPECT_FALSE(D->Active());
  // 1146 is the server's code for a table that doesn't exist.
  EXPECT_EQ(D->LastErrorCode(), 1146);
  EXPECT_TRUE(D->LastErrorText().contains(QStringLiteral("no_such_table")));
  QFile Log(ErrorLogContext().FileName);
  ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
  const QString Text = QString::fromUtf8(Log.readAll());
  EXPECT_TRUE(Text.contains(QStringLiteral("SQL dataset = \"cdsTest\":\n") + SQL + QLatin1Char('\n'))) << Text.toStdString();
  EXPECT_EQ(Rows(Other, QStringLiteral("SELECT identity_text, kind, sql_text, extra1, extra2 FROM _report_error_calls")),
            QStringList({QStringLiteral("App|db|'SELECT * FROM no_such_table WHERE note <> 'a::b''||")}));
  // The identity is escaped as the statement is.
  ErrorReportIdentity = QStringLiteral("Kelmo \"1.2\" 'x'");
  ReportErrorToServer(ErrorReportIdentity, QStringLiteral("SELECT 1"));
  // The identity is a global, so the value compared above is put back.
  ErrorReportIdentity = QStringLiteral("App");
  // The failed open has already left a report in the table, so the newest one is picked by id.
  EXPECT_EQ(Value(Other, QStringLiteral("SELECT identity_text FROM _report_error_calls ORDER BY id DESC LIMIT 1")),
            QStringLiteral("Kelmo \"1.2\" 'x'"));
}

TEST_F(JDBClientOnMariaDB, FailedStabilityCheckBeforeApplyingAppliesNothing) {
  Fill(Conn, 3);
  TBreloSQLClientDataSet *D = Brelo(Conn, QStringLiteral("SELECT * FROM %1").arg(Table));
  D->Open();
  ASSERT_TRUE(Find(D, 1));
  D->Edit();
  D->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("x"));
  D->Post();
  // Dropped only after the edit is posted, so that the check made at the start of ApplyUpdates is
  // what fails. Here the error is raised; once the changes are saved, the same failure is only
  // logged, as the last test shows.
  Conn->ExecSQL(QStringLiteral("DROP PROCEDURE _sys_db_logons_Tools"));
  EXPECT_THROW(D->ApplyUpdates(0), EMySQLError);
  EXPECT_EQ(D->ChangeCount(), 1);
  EXPECT_EQ(Names(Other, Table).at(1), QStringLiteral("n1"));
}

TEST_F(JDBClientOnMariaDB, KilledConnectionBeforeAnOpenAndBeforeAnUpdate) {
  Fill(Conn, 5);
  // A table with a single counter: adding one is not repeatable, so its value shows how often the
  // update ran.
  Conn->ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS %1_n (n INT)").arg(Table));
  Conn->ExecSQL(QStringLiteral("INSERT INTO %1_n VALUES (0)").arg(Table));
  auto Kill = [&] {
    // Conn is asked for its id at each call, because a new connection has a new one. Other does
    // the killing, so Conn learns of it only when it next talks to the server.
    Other->ExecSQL(QStringLiteral("KILL %1").arg(Value(Conn, QStringLiteral("SELECT CONNECTION_ID()"))));
  };
  Kill();
  TBreloSQLClientDataSet *D = Brelo(Conn, QStringLiteral("SELECT * FROM %1").arg(Table));
  D->Open();
  EXPECT_TRUE(D->Active()) << D->LastErrorText().toStdString();
  EXPECT_EQ(D->RecordCount(), 5);
  // The read found the session gone before it was sent and connected again by itself.
  EXPECT_EQ(Service->Reconnects, 0);
  EXPECT_TRUE(Conn->Connected());
  D->Close();
  Kill();
  TJmSQLQuery Update;
  Update.SetConnection(Conn);
  Update.SetSQL(QStringLiteral("UPDATE %1_n SET n = n + 1").arg(Table));
  // Two outcomes are right, depending on when the loss is noticed. If the statement had not gone
  // out, Service reconnects once and it runs; if the session broke during the call, error 2013
  // comes through.
  try {
    EXPECT_EQ(Update.ExecSQL(), 1);
    EXPECT_EQ(Service->Reconnects, 1);
  } catch (const EMySQLError &E) {
    // Lost while it ran: it may have run, so it is not sent again.
    EXPECT_EQ(E.ErrorCode(), 2013) << E.Message().toStdString();
  }
  // 1 after a normal run, 0 or 1 after error 2013; 2 would mean the statement was sent twice.
  EXPECT_LE(Value(Other, QStringLiteral("SELECT n FROM %1_n").arg(Table)).toInt(), 1);
  // Whichever way the first call ended, the same query object must work again on a live
  // connection.
  EXPECT_EQ(Update.ExecSQL(), 1);
  EXPECT_LE(Value(Other, QStringLiteral("SELECT n FROM %1_n").arg(Table)).toInt(), 2);
}

TEST_F(JDBClientOnMariaDB, OwnServerStoppedBeforeAnOpenAndBeforeAnUpdate) {
  REQUIRE_OWN_TEST_SERVER();
  TMySQLConnection *C = NewConnection(&Owner, TTestServer::Own());
  auto Own = std::make_shared<TReconnectingSupport>(C);
  // Start returns an empty string on success. A failing ASSERT leaves only this lambda, so
  // Reconnect still goes on to close and open the connection.
  Own->OnReconnect = [] { ASSERT_EQ(TTestServer::Own().Start(), QString()); };
  // Service would reconnect Conn; this test needs C reconnected, on the server it stops.
  ConnectSupport = Own;
  C->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS stop_n"));
  C->ExecSQL(QStringLiteral("CREATE TABLE stop_n (IDN INT PRIMARY KEY, n INT)"));
  C->ExecSQL(QStringLiteral("INSERT INTO stop_n VALUES (1, 0)"));
  KILL_SERVER(TTestServer::Own());
  TBreloSQLClientDataSet *D = Brelo(C, QStringLiteral("SELECT * FROM stop_n"));
  D->Open();
  EXPECT_TRUE(D->Active()) << D->LastErrorText().toStdString();
  // Unlike a killed session, which the connection renews by itself, a stopped server has to go
  // through the support object, which starts it first.
  EXPECT_EQ(Own->Reconnects, 1);
  D->Close();
  KILL_SERVER(TTestServer::Own());
  TJmSQLQuery Update;
  Update.SetConnection(C);
  Update.SetSQL(QStringLiteral("UPDATE stop_n SET n = n + 1"));
  // A stopped server never saw the statement: it is sent once more, and runs once.
  EXPECT_EQ(Update.ExecSQL(), 1);
  // The count runs on: one for the open, one for the update. The counter at 1 then shows that
  // sending again did not run the update twice.
  EXPECT_EQ(Own->Reconnects, 2);
  EXPECT_EQ(Value(C, QStringLiteral("SELECT n FROM stop_n")), QStringLiteral("1"));
}

TEST_F(JDBClientOnMariaDB, NegativeKeysAndUnchangedFields) {
  Fill(Conn, 5);
  TBreloSQLClientDataSet *D = Brelo(Conn, QStringLiteral("SELECT * FROM %1").arg(Table));
  // These settings work together: a row appended without a key gets -1 locally, and a negative key
  // is not sent to the server as it stands.
  D->AutoNegativeKeys = true;
  D->InnerProvider()->CheckNegativeKeys = true;
  D->InnerProvider()->KeepNegativeKeyField = QStringLiteral("IDN");
  D->SetNoApplyUnUpdateFields(true);
  D->Open();
  D->Append();
  D->Post();
  D->Append();
  // Replaces the key given by Append, so both an automatic and a typed negative key are covered.
  D->FieldByName(QStringLiteral("IDN"))->SetAsInteger(-3);
  D->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("trzeci"));
  D->Post();
  // -1 is deleted again; -3 reaches the server as 0.
  ASSERT_TRUE(Find(D, -1));
  D->Delete();
  // The row with -1 was added and deleted before any save, so only the one with -3 is inserted.
  EXPECT_EQ(D->ApplyUpdates(0), 0);
  EXPECT_EQ(Names(Other, Table).at(0), QStringLiteral("trzeci"));
  // Only a Tag-1 field changed: nothing is sent, and the change counts as saved.
  D->FieldByName(QStringLiteral("note"))->SetTag(1);
  ASSERT_TRUE(Find(D, 2));
  D->Edit();
  D->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("lokalna"));
  D->Post();
  EXPECT_EQ(D->ApplyUpdates(0), 0);
  EXPECT_EQ(D->ChangeCount(), 0);
  // The server still has the text from Fill, though the save reported no error and left no pending
  // change.
  EXPECT_EQ(Value(Other, QStringLiteral("SELECT note FROM %1 WHERE IDN = 2").arg(Table)), QStringLiteral("uwaga"));
  // A changed ordinary field is sent, the Tag-1 one beside it.
  ASSERT_TRUE(Find(D, 4));
  D->Edit();
  D->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("cztery"));
  D->FieldByName(QStringLiteral("note"))->SetAsString(QStringLiteral("też"));
  D->Post();
  EXPECT_EQ(D->ApplyUpdates(0), 0);
  EXPECT_EQ(Rows(Other, QStringLiteral("SELECT name, note FROM %1 WHERE IDN = 4").arg(Table)),
            QStringList({QStringLiteral("cztery|też")}));
  // Changing the key is an error naming it; nothing reaches the server.
  ASSERT_TRUE(Find(D, 3));
  D->Edit();
  D->FieldByName(QStringLiteral("IDN"))->SetAsInteger(33);
  D->Post();
  TRecordingShell Shell;
  D->SetShell(&Shell);
  // -1 sets no limit on errors, so the refused key change is counted, not cut short by a limit.
  EXPECT_EQ(D->ApplyUpdates(-1), 1);
  ASSERT_GE(Shell.Calls.size(), 1);
  EXPECT_TRUE(Shell.Calls[0].contains(QStringLiteral("\"IDN\""))) << Shell.Calls[0].toStdString();
  EXPECT_EQ(Names(Other, Table).count(33), 0u);
  EXPECT_EQ(Names(Other, Table).count(3), 1u);
}

// A change the unchanged-field test must see: a decimal in its fourth place
// (one double for both values) and a text changed only in case or blanks.
TEST_F(JDBClientOnMariaDB, ExactChangesAreSentWhenUnchangedFieldsAreLeftOut) {
  // The fixture's amount is a DOUBLE, which could not hold the digits this test is about.
  Conn->ExecSQL(QStringLiteral("DROP TABLE %1").arg(Table));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE %1 (IDN INT PRIMARY KEY, name VARCHAR(40), amount DECIMAL(19,4))").arg(Table));
  Conn->ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1, 'abc', 123456789012345.6789)").arg(Table));
  TBreloSQLClientDataSet *D = Brelo(Conn, QStringLiteral("SELECT * FROM %1").arg(Table));
  D->SetNoApplyUnUpdateFields(true);
  D->Open();
  // The brackets make a trailing blank visible, and the cast brings the decimal back digit by
  // digit, not through a double.
  const QString Row = QStringLiteral("SELECT CONCAT('[', name, ']'), CAST(amount AS CHAR) FROM %1").arg(Table);
  struct TCase {
    const char *Field;
    const char *Typed;
    const char *Held;
  };
  // The cases build on each other, so their order matters: the later ones expect the amount left
  // by the first. Near 123456789012345 doubles lie 1/64 apart, so .6789 and .6781 fall on the same
  // one, and comparing as doubles would miss the change.
  for (const TCase &Case : {TCase{"amount", "123456789012345,6781", "[abc]|123456789012345.6781"},
                            TCase{"name", "ABC", "[ABC]|123456789012345.6781"},
                            TCase{"name", "ABC ", "[ABC ]|123456789012345.6781"}}) {
    SCOPED_TRACE(Case.Typed);
    D->Edit();
    D->FieldByName(QLatin1String(Case.Field))->SetAsString(QString::fromUtf8(Case.Typed));
    D->Post();
    // A change wrongly taken for none would also give 0 here, so the row is read back from the
    // server.
    EXPECT_EQ(D->ApplyUpdates(0), 0);
    EXPECT_EQ(Rows(Other, Row), QStringList(QLatin1String(Case.Held)));
  }
}

TEST_F(JDBClientOnMariaDB, Utf8ConnectionKeepsPolishText) {
  Conn->ExecSQL(QStringLiteral("INSERT INTO %1 (IDN, name) VALUES (1, 'Łódź')").arg(Table));
  TMySQLConnection *U = NewConnection(&Owner, TTestServer::Get());
  // The character set is chosen while the connection is closed, so that it applies when the data
  // set opens it again.
  U->Close();
  U->CharacterSet = QStringLiteral("utf8mb4");
  TBreloSQLClientDataSet *D = Brelo(U, QStringLiteral("SELECT * FROM %1").arg(Table));
  D->Open();
  ASSERT_TRUE(D->Active()) << D->LastErrorText().toStdString();
  EXPECT_EQ(D->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Łódź"));
  D->Edit();
  D->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Źdźbło gęślą"));
  D->Post();
  EXPECT_EQ(D->ApplyUpdates(0), 0);
  // Read through Other, so the text must be right on the server and not merely survive a round
  // trip through U.
  EXPECT_EQ(Names(Other, Table).at(1), QStringLiteral("Źdźbło gęślą"));
  EXPECT_EQ(Value(U, QStringLiteral("SELECT @@character_set_client")), QStringLiteral("utf8mb4"));
}

TEST_F(JDBClientOnMariaDB, TemporaryTablesTwiceInOneSession) {
  TTempTables Tables;
  TTempTableItem *Item = Tables.Add();
  Item->TableName = QStringLiteral("tmp_sum");
  // The statement is only stored here. It counts the rows when the table is created, which is why
  // Fill may come after it and the result is still 4.
  Item->SetSQLText(QStringLiteral("CREATE TEMPORARY TABLE tmp_sum AS SELECT COUNT(*) AS c FROM %1").arg(Table));
  Fill(Conn, 4);
  Tables.CreateTempTables(Conn, nullptr, QString(), nullptr);
  // The server refuses CREATE TEMPORARY TABLE for a name the session already has, so the second
  // call must cope with the table left by the first.
  Tables.CreateTempTables(Conn, nullptr, QString(), nullptr);
  // Asked through Conn, since a temporary table exists only in the session that made it.
  EXPECT_EQ(Value(Conn, QStringLiteral("SELECT c FROM tmp_sum")), QStringLiteral("4"));
  Tables.DropTempTables(Conn, nullptr, QString(), nullptr);
  EXPECT_THROW(Value(Conn, QStringLiteral("SELECT c FROM tmp_sum")), EMySQLError);
}

TEST_F(JDBClientOnMariaDB, DetailFollowsItsMaster) {
  Conn->ExecSQL(QStringLiteral("CREATE TABLE %1_m (order_guid VARCHAR(38) PRIMARY KEY, nr INT)").arg(Table));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE %1_d (IDN INT PRIMARY KEY, order_guid VARCHAR(38), qty INT)").arg(Table));
  Conn->ExecSQL(QStringLiteral("INSERT INTO %1_m VALUES ('{A}', 1), ('{B}', 2), ('{C}', 3)").arg(Table));
  // {A} has two rows, {B} one and {C} none, so moving the master covers several rows, a single one
  // and an empty detail.
  Conn->ExecSQL(QStringLiteral("INSERT INTO %1_d VALUES (1, '{A}', 10), (2, '{A}', 11), (3, '{B}', 20)").arg(Table));
  TBreloSQLClientDataSet *M = Brelo(Conn, QStringLiteral("SELECT * FROM %1_m ORDER BY nr").arg(Table));
  TDataSource Source;
  Source.SetDataSet(M);
  TDetailSQLClientDataSet Detail;
  Detail.SetConnection(Conn);
  Detail.SetCommandText(QStringLiteral("SELECT * FROM %1_d WHERE order_guid = ? ORDER BY IDN").arg(Table));
  // The marker is resolved as soon as the text is set, before any master is linked: it takes its
  // name and type from the column it is compared with.
  ASSERT_EQ(Detail.Params().Count(), 1);
  EXPECT_EQ(Detail.Params()[0]->Name(), QStringLiteral("order_guid"));
  EXPECT_EQ(Detail.Params()[0]->DataType(), ftString);
  Detail.SetMasterLinkFields(QStringLiteral("order_guid"));
  Detail.SetMasterLinkSource(&Source);
  // The master is closed (then empty): the detail stays closed after Open.
  Detail.Open();
  EXPECT_FALSE(Detail.Active());
  // The wish to be open is remembered although there is no master row to take a key from.
  EXPECT_TRUE(Detail.ActiveWanted());
  // LIKE copies the columns but no rows: this master can be opened and has the link field, but no
  // current value for it.
  Conn->ExecSQL(QStringLiteral("CREATE TABLE %1_e LIKE %1_m").arg(Table));
  TBreloSQLClientDataSet *Empty = Brelo(Conn, QStringLiteral("SELECT * FROM %1_e").arg(Table), QStringLiteral("cdsEmpty"));
  Empty->Open();
  Source.SetDataSet(Empty);
  Detail.Open();
  EXPECT_FALSE(Detail.Active());
  Source.SetDataSet(M);
  Detail.UseVisualControls = false;
  M->Open();
  Detail.Open();
  ASSERT_TRUE(Detail.Active());
  // Walks the detail from its first row to the end, moving only the detail; with no rows it gives
  // an empty string.
  auto Quantities = [&] {
    QStringList Q;
    for (Detail.First(); !Detail.Eof(); Detail.Next())
      Q << Detail.FieldByName(QStringLiteral("qty"))->AsString();
    return Q.join(QLatin1Char(','));
  };
  EXPECT_EQ(Quantities(), QStringLiteral("10,11"));
  // Only the master is moved. The detail must fetch its new rows without being reopened by the
  // test: 20 for {B}, nothing for {C}, then 10,11 again for {A}.
  M->Next();
  EXPECT_EQ(Quantities(), QStringLiteral("20"));
  M->Next();
  EXPECT_EQ(Quantities(), QString());
  M->First();
  EXPECT_EQ(Quantities(), QStringLiteral("10,11"));
  // A link leading back to the detail is refused.
  TDataSource Back;
  // Second already takes its master from Detail. Linking Detail to Second would close the circle,
  // with each waiting for the other's row, so setting the link must throw.
  Back.SetDataSet(&Detail);
  TDetailSQLClientDataSet Second;
  Second.SetMasterLinkFields(QStringLiteral("order_guid"));
  Second.SetMasterLinkSource(&Back);
  TDataSource ToSecond;
  ToSecond.SetDataSet(&Second);
  EXPECT_THROW(Detail.SetMasterLinkSource(&ToSecond), EDatabaseError);
}

// A marker inside a sub-select belongs to the sub-select's table (issue 64): it is
// neither named after that field nor typed from the outer table's column of the name.
TEST_F(JDBClientOnMariaDB, ADetailMarkerInASubSelectIsNotProbedInTheOuterTable) {
  // Both tables have a column z, INT outside and VARCHAR inside, so a marker typed from the outer
  // table would show up as a wrong type.
  Conn->ExecSQL(QStringLiteral("CREATE TABLE %1_o (id INT PRIMARY KEY, z INT)").arg(Table));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE %1_i (y INT, z VARCHAR(10))").arg(Table));
  // The sub-select must be recognised in any letter case and with a line break, a blank or a
  // comment between the bracket and SELECT.
  const QString Selects[] = {u"id in (select y from %1_i where z = ?)"_qs,
                             u"id IN (\n\tSELECT y FROM %1_i WHERE z = ?)"_qs,
                             u"id in ( Select y from %1_i where z = ?)"_qs,
                             u"EXISTS(/* c */sElEcT 1 FROM %1_i WHERE z = ?)"_qs};
  for (const QString &Condition : Selects) {
    // The condition has its own %1, filled separately before the two parts are joined.
    const QString SQL = QStringLiteral("SELECT * FROM %1_o WHERE ").arg(Table) + Condition.arg(Table);
    SCOPED_TRACE(SQL.toStdString());
    TDetailSQLClientDataSet Detail;
    Detail.SetConnection(Conn);
    Detail.SetCommandText(SQL);
    ASSERT_EQ(Detail.Params().Count(), 1);
    EXPECT_EQ(Detail.Params()[0]->Name(), QString());
    EXPECT_EQ(Detail.Params()[0]->DataType(), ftUnknown);
    // With no link parameter found, the marker is not tied to any field of a master.
    EXPECT_TRUE(Detail.DetailParams().ParamNames.isEmpty());
  }
}

TEST_F(JDBClientOnMariaDB, FailedStabilityCheckAfterApplyingIsLoggedNotRaised) {
  Fill(Conn, 3);
  TBreloSQLClientDataSet *D = Brelo(Conn, QStringLiteral("SELECT * FROM %1").arg(Table));
  D->Open();
  ASSERT_TRUE(Find(D, 1));
  D->Edit();
  D->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("zapisany"));
  D->Post();
  // The check after the save finds its procedure gone.
  Other->ExecSQL(QStringLiteral("SET SESSION lock_wait_timeout = 5"));
  // Runs when the first record is about to be saved. The check before the save has passed by then,
  // so dropping the procedure here hits only the one after it. Just one row is changed, so the
  // DROP runs once.
  D->InnerProvider()->BeforeUpdateRecord = [&](TObject *, TDataSet *, TClientDataSet *, TUpdateKind, bool &) {
    Other->ExecSQL(QStringLiteral("DROP PROCEDURE _sys_db_logons_Tools"));
  };
  // The save stands and counts as free of errors; the failed check is found only in the log.
  EXPECT_EQ(D->ApplyUpdates(0), 0);
  EXPECT_EQ(D->ChangeCount(), 0);
  EXPECT_EQ(Names(Other, Table).at(1), QStringLiteral("zapisany"));
  QFile Log(ErrorLogContext().FileName);
  ASSERT_TRUE(Log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(Log.readAll()).contains(QStringLiteral("CALL _sys_db_logons_Tools('CHECK.stability'")));
}
