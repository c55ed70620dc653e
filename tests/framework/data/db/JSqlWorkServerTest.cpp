// The SQL work service on MariaDB: every reading slot on a table with Polish
// texts, NULLs, dates, DECIMAL and TIME checked against the server's own
// answers; transactions; the session set-up; hostile session values, names
// and table names; reconnection after a killed session and a stopped server.

#include "TestServer.h"
#include "framework/core/CoreTestSupport.h"

#include "framework/core/JAppExit.h"
#include "framework/data/JDBErrorLog.h"
#include "framework/data/JSqlWork.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/StringList.h"

namespace {

// The single value of a query, by the bare connection: the reference.
QString Plain(TMySQLConnection *C, const QString &SQL) {
  // A missing row and an SQL NULL get marker texts of their own, so neither can be mistaken for an
  // empty string. IsEmpty is asked first because without a record there is no value to test for
  // NULL.
  TMySQLQuery Q;
  Q.SetConnection(C);
  Q.SetSQL(SQL);
  Q.Open();
  return Q.IsEmpty() ? QStringLiteral("<none>") : Q.Fields()[0]->IsNull() ? QStringLiteral("<null>") : Q.Fields()[0]->AsString();
}

// Conn is the session the work service uses. Other is a second, independent session: it sees only
// what Conn has committed, can kill Conn's session and still answers when Conn is closed. The
// table is rebuilt for each test, so the tests may change its rows freely.
class SqlWorkOnMariaDB : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
    Other = TTestServer::Connect(&Owner);
    Work = std::make_shared<TSqlWork>();
    Work->SetConnection(Conn);
    Conn->ExecSQL(u"DROP TABLE IF EXISTS sw_items"_qs);
    // The engine is named because the rollback test needs a transactional one.
    Conn->ExecSQL(u"CREATE TABLE sw_items (id INT PRIMARY KEY, name VARCHAR(40), day DATE, "
                  "price DECIMAL(12,3), spent TIME, note VARCHAR(40)) ENGINE=InnoDB"_qs);
    // The two rows complement each other: note is NULL only in row 1, the other columns after id
    // only in row 2. Reading both rows therefore meets a value and a NULL in every such column.
    Conn->ExecSQL(u"INSERT INTO sw_items VALUES (1, 'Zażółć gęślą jaźń', '2026-02-28', 1234.567, '-12:34:56', NULL),"
                  "(2, NULL, NULL, NULL, NULL, 'Łódź')"_qs);
  }

  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  TMySQLConnection *Other = nullptr;
  std::shared_ptr<TSqlWork> Work;
};

TEST_F(SqlWorkOnMariaDB, ValuesAndRowsAgreeWithTheServer) {
  // The TIME column is left out here and compared as a date-time further down.
  const QString Columns[] = {u"name"_qs, u"day"_qs, u"price"_qs, u"note"_qs};
  for (int Id : {1, 2})
    for (const QString &Column : Columns) {
      SCOPED_TRACE((Column + QString::number(Id)).toStdString());
      const QString SQL = QStringLiteral("SELECT %1 FROM sw_items WHERE id = %2").arg(Column).arg(Id);
      Variant V;
      const QString Expected = Plain(Conn, SQL);
      // TryGetValue answers false for a NULL too, not only for an error, so its result has to
      // match whether the reference is a value.
      EXPECT_EQ(Work->TryGetValue(SQL, Column, V, nullptr), Expected != u"<null>"_qs);
      EXPECT_EQ(VarIsNull(V) ? u"<null>"_qs : Work->GetValueAsText(SQL, Column, nullptr), Expected);
    }
  EXPECT_EQ(Work->GetValueAsInteger(u"SELECT COUNT(*) AS n FROM sw_items"_qs, u"n"_qs, nullptr), 2);
  EXPECT_DOUBLE_EQ(Work->GetValueAsFloat(u"SELECT price FROM sw_items WHERE id = 1"_qs, u"price"_qs, nullptr), 1234.567);
  // Converting to an integer rounds: 1234.567 gives 1235, where cutting off the fraction would
  // give 1234.
  EXPECT_EQ(Work->GetValueAsInt64(u"SELECT price FROM sw_items WHERE id = 1"_qs, u"price"_qs, nullptr), 1235);
  EXPECT_EQ(Work->GetValueAsDateTime(u"SELECT day FROM sw_items WHERE id = 1"_qs, u"day"_qs, nullptr),
            EncodeDate(2026, 2, 28));
  {
    // The time is negative, -12:34:56. The expected value is the query field's own conversion, so
    // the check demands agreement with the field and fixes no particular date-time.
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(u"SELECT spent FROM sw_items WHERE id = 1"_qs);
    Q.Open();
    EXPECT_EQ(Work->GetValueAsDateTime(u"SELECT spent FROM sw_items WHERE id = 1"_qs, u"spent"_qs, nullptr),
              Q.Fields()[0]->AsDateTime());
  }

  // V starts as 5, so a Null afterwards proves that GetValue overwrote it and did not just leave
  // it alone.
  Variant V = 5;
  Work->GetValue(u"SELECT name FROM sw_items WHERE id = 1"_qs, u"missing"_qs, V, nullptr);
  EXPECT_TRUE(VarIsNull(V)) << "a missing field gives Null";
  EXPECT_FALSE(Work->TryGetValue(u"SELECT nothing FROM nowhere"_qs, u"x"_qs, V, nullptr)) << "an error gives False";

  Variant Row;
  ASSERT_TRUE(Work->GetRow(u"SELECT id, name, note FROM sw_items WHERE id = 1"_qs, Row, nullptr));
  // The row is an array counted from 0, so three columns give a high bound of 2.
  ASSERT_EQ(VarArrayHighBound(Row, 1), 2);
  EXPECT_EQ(Row[0].AsInteger(), 1);
  EXPECT_EQ(VarToStr(Row[1]), Plain(Conn, u"SELECT name FROM sw_items WHERE id = 1"_qs));
  EXPECT_TRUE(VarIsNull(Row[2]));
  EXPECT_FALSE(Work->GetRow(u"SELECT id FROM sw_items WHERE id = 99"_qs, Row, nullptr)) << "no record";

  TParams P;
  P.CreateParam(ftInteger, u"id"_qs, ptInput)->SetAsInteger(2);
  EXPECT_EQ(Work->GetValueAsText(u"SELECT note FROM sw_items WHERE id = :id"_qs, u"note"_qs, &P), u"Łódź"_qs);

  // The caller owns the returned data set, hence the unique_ptr.
  std::unique_ptr<TClientDataSet> D(Work->OpenClientDataSet(u"SELECT * FROM sw_items ORDER BY id"_qs, nullptr));
  EXPECT_EQ(D->RecordCount(), 2);
  EXPECT_EQ(D->FieldByName(u"name"_qs)->AsString(), u"Zażółć gęślą jaźń"_qs);
  QString Xml;
  // The result is the number of rows written. Loading the text into a data set without a
  // connection shows that the XML carries the rows by itself.
  EXPECT_EQ(Work->GetXMLData(u"SELECT * FROM sw_items"_qs, Xml), 2);
  TClientDataSet Back;
  Back.SetXMLData(Xml);
  EXPECT_EQ(Back.RecordCount(), 2);
  QByteArray Packet;
  EXPECT_EQ(Work->GetDataPacket(u"SELECT * FROM sw_items WHERE id = 2"_qs, Packet), 1);
  EXPECT_FALSE(Packet.isEmpty());

  // A SELECT hands back a data set that the caller must delete, and returns its row count. A
  // statement without a result set returns the affected rows and sets Result to null, which also
  // replaces the pointer deleted just before.
  TDataSet *Result = nullptr;
  EXPECT_EQ(Work->ExecuteStatement(u"SELECT id FROM sw_items"_qs, nullptr, Result), 2);
  ASSERT_TRUE(Result);
  delete Result;
  EXPECT_EQ(Work->ExecuteStatement(u"UPDATE sw_items SET note = 'x'"_qs, nullptr, Result), 2);
  EXPECT_FALSE(Result);
}

TEST_F(SqlWorkOnMariaDB, ExecSQLNeedsAConnectedConnection) {
  // ExecSQL returns the affected rows, here 1 because note changes from NULL to 'y'. The -1 in the
  // checks below means that nothing was run, which keeps it apart from a statement that touched 0
  // rows.
  EXPECT_EQ(Work->ExecSQL(u"UPDATE sw_items SET note = 'y' WHERE id = 1"_qs, false), 1);
  EXPECT_EQ(Work->ExecSQL(QString(), false), -1);
  TSqlWork Bare;
  EXPECT_EQ(Bare.ExecSQL(u"SELECT 1"_qs, false), -1);
  EXPECT_EQ(Bare.ExecSQLText(u"SELECT 1"_qs), -1);
  TComponent NoConnection;
  Bare.SetConnection(&NoConnection);
  EXPECT_EQ(Bare.GetConnection(), nullptr) << "anything but a connection changes nothing";
  Conn->Close();
  EXPECT_EQ(Work->ExecSQL(u"UPDATE sw_items SET note = 'z'"_qs, false), -1) << "it never connects by itself";
  EXPECT_FALSE(Conn->Connected());
  // Asked through Other because Conn is closed. The note is still 'y' from the first update, so
  // the 'z' never reached the server.
  EXPECT_EQ(Plain(Other, u"SELECT note FROM sw_items WHERE id = 1"_qs), u"y"_qs);
}

TEST_F(SqlWorkOnMariaDB, TransactionsCommitAndRollBack) {
  Work->StartTransaction();
  Work->ExecSQL(u"UPDATE sw_items SET note = 'kept' WHERE id = 1"_qs, false);
  Work->EndTransaction(true);
  Work->StartTransaction();
  Work->ExecSQL(u"UPDATE sw_items SET note = 'gone' WHERE id = 2"_qs, false);
  // Other must not see the change while Conn's transaction is open; Conn itself would already read
  // 'gone'.
  EXPECT_EQ(Plain(Other, u"SELECT note FROM sw_items WHERE id = 2"_qs), u"Łódź"_qs) << "not yet committed";
  Work->EndTransaction(false);
  // One string covers both outcomes, in id order: EndTransaction(true) kept the first change and
  // EndTransaction(false) undid the second.
  EXPECT_EQ(Plain(Other, u"SELECT GROUP_CONCAT(note ORDER BY id) FROM sw_items"_qs), u"kept,Łódź"_qs);
}

TEST_F(SqlWorkOnMariaDB, TableAndFieldNames) {
  Conn->ExecSQL(u"CREATE OR REPLACE VIEW sw_view AS SELECT id FROM sw_items"_qs);
  TStringList Names;
  Work->GetTableNames(&Names, true);
  // The comparison includes the order, so the names have to come sorted as the server sorts them.
  // information_schema.tables lists views beside tables, so sw_view belongs in the result.
  EXPECT_EQ(Names.ToStringList(), QStringList(Plain(Conn, u"SELECT GROUP_CONCAT(table_name ORDER BY table_name) "
                                                        "FROM information_schema.tables WHERE table_schema = DATABASE()"_qs)
                                                   .split(u',')));
  EXPECT_TRUE(Names.ToStringList().contains(u"sw_view"_qs));
  // The list still holds the table names; GetFieldNames has to replace them and give the columns
  // in table order.
  Work->GetFieldNames(u"sw_items"_qs, &Names);
  EXPECT_EQ(Names.ToStringList(), QStringList({u"id"_qs, u"name"_qs, u"day"_qs, u"price"_qs, u"spent"_qs, u"note"_qs}));
  // A hostile name is one identifier: it names no table and drops nothing.
  EXPECT_THROW(Work->GetFieldNames(u"sw_items` LIMIT 0; DROP TABLE sw_items; -- "_qs, &Names), EDatabaseError);
  // In SQL a backtick inside a quoted name is doubled. GetFieldNames gets the name with its single
  // backtick and must do the doubling itself.
  Conn->ExecSQL(u"CREATE OR REPLACE TABLE `odd``name` (a INT)"_qs);
  Work->GetFieldNames(u"odd`name"_qs, &Names);
  EXPECT_EQ(Names.ToStringList(), QStringList(u"a"_qs));
  EXPECT_EQ(Plain(Other, u"SELECT COUNT(*) FROM sw_items"_qs), u"2"_qs);
}

TEST_F(SqlWorkOnMariaDB, SessionSetUp) {
  // Each line is name=value and ends up as a user variable called session.name. The dot in that
  // name is why the queries below put it in backticks.
  Work->GetSessionVariables()->Add(u"a=1"_qs);
  Work->GetSessionVariables()->Add(u"b=x"_qs);
  // The value holds both kinds of quote, a backslash, a semicolon, something that looks like a
  // parameter, and a comment start with a trailing blank. It must come back character for
  // character.
  Work->GetSessionVariables()->Add(u"pl.text=Zażółć ' \\' \" ; DROP TABLE sw_items; :p -- "_qs);
  Work->SetupSession();
  EXPECT_TRUE(Work->IsServerVersion5());
  QString Version;
  Work->GetServerVersionText(Version);
  EXPECT_EQ(Version, Plain(Conn, u"SELECT @@version"_qs));
  EXPECT_EQ(Plain(Conn, u"SELECT CONCAT(@`session.a`, '|', @`session.b`)"_qs), u"1|x"_qs);
  EXPECT_EQ(Plain(Conn, u"SELECT @`session.pl.text`"_qs), u"Zażółć ' \\' \" ; DROP TABLE sw_items; :p -- "_qs);
  EXPECT_EQ(Plain(Other, u"SELECT COUNT(*) FROM sw_items"_qs), u"2"_qs);

  // A bad name anywhere: nothing at all is set.
  TSqlWork Fresh;
  // User variables belong to one session, so Fresh works on Other, where none have been set, and
  // the check for session.c has to ask Other as well.
  Fresh.SetConnection(Other);
  Fresh.GetSessionVariables()->Add(u"c=3"_qs);
  Fresh.GetSessionVariables()->Add(u"d = 1; DROP TABLE sw_items; SET @e=2"_qs);
  try {
    Fresh.SetupSession();
    ADD_FAILURE() << "a bad name raises";
  } catch (const EDatabaseError &E) {
    EXPECT_TRUE(E.Message().contains(u"line 2"_qs)) << E.Message().toStdString();
  }
  EXPECT_EQ(Plain(Other, u"SELECT @`session.c`"_qs), u"<null>"_qs);
  EXPECT_EQ(Plain(Other, u"SELECT COUNT(*) FROM sw_items"_qs), u"2"_qs);
}

// Recovers a killed session at once, with no dialog.
TEST_F(SqlWorkOnMariaDB, KilledSessionReconnectsWithoutADialog) {
  auto Gui = std::make_shared<TRecordingGuiSupport>();
  ::TServiceScope<IGuiSupport> G(GuiSupport, Gui);
  // Read before the kill. A different id afterwards proves a new session, which Connected() alone
  // would not.
  const QString Id = Plain(Conn, u"SELECT CONNECTION_ID()"_qs);
  Other->ExecSQL(u"KILL "_qs + Id);
  Work->Reconnect();
  EXPECT_TRUE(Conn->Connected());
  EXPECT_NE(Plain(Conn, u"SELECT CONNECTION_ID()"_qs), Id);
  EXPECT_TRUE(Gui->Calls.isEmpty()) << Gui->Calls.join(u'\n').toStdString();
}

// Failures that are no refusal (a password now wrong), nothing pending: the
// attempts are spaced by the waits, then the question names the server's
// message. No keeps the program running with an error naming the loss; Yes
// ends it.
TEST_F(SqlWorkOnMariaDB, FailuresAskWhetherToEndOnlyTheAnswerEnds) {
  auto Gui = std::make_shared<TRecordingGuiSupport>();
  ::TServiceScope<IGuiSupport> G(GuiSupport, Gui);
  QList<int> Codes;
  // The hook records the exit code where the program would otherwise end, so the test can go on
  // after a Yes.
  const TApplicationExitHook Old = SetApplicationExitHook([&](int Code) { Codes << Code; });
  QList<int> Waits;
  // Notes the length of each wait and returns true at once, so the test spends no time waiting.
  // The comma makes true the result, not the list.
  Work->ReconnectWait = [&](int, int, int Ms) { return Waits << Ms, true; };
  // These do not disturb the session already open; they count only when Reconnect logs in again.
  Conn->Password = u"not the password"_qs;
  Conn->UserName = u"sw_nobody"_qs;
  Gui->ConfirmAnswer = false;
  try {
    Work->Reconnect();
    ADD_FAILURE() << "a failed reconnection raises";
  } catch (const EConnectionLost &E) {
    EXPECT_TRUE(E.Message().contains(Conn->ErrorText())) << E.Message().toStdString();
    EXPECT_EQ(E.ErrorCode(), Conn->ErrorCode());
  }
  // Each wait is twice the one before, 3.5 seconds in all. This is checked before the second
  // Reconnect, which may add waits to the same list.
  EXPECT_EQ(Waits, QList<int>({500, 1000, 2000}));
  EXPECT_TRUE(Codes.isEmpty());
  Gui->ConfirmAnswer = true;
  // Had the first failure left the reconnection marked as running, this call would return at once
  // and raise nothing.
  EXPECT_THROW(Work->Reconnect(), EAbort) << "the flag was cleared on the way out";
  // The hook refers to the local Codes list, so the old one is put back before the list goes out
  // of scope.
  SetApplicationExitHook(Old);
  EXPECT_EQ(Codes, QList<int>({1}));
  ASSERT_EQ(Gui->Calls.size(), 2) << Gui->Calls.join(u'\n').toStdString();
  // The first question opens with the lead for a new loss; the second, after a No and another
  // failure, with the lead for a loss that goes on.
  EXPECT_TRUE(Gui->Calls[0].startsWith(u"Confirm("_qs + TSqlWork::LostLeadText + u" ("_qs));
  EXPECT_TRUE(Gui->Calls[1].startsWith(u"Confirm("_qs + TSqlWork::StillLostLeadText + u" ("_qs));
  EXPECT_TRUE(Gui->Calls[0].contains(Conn->ErrorText())) << Gui->Calls[0].toStdString();
  EXPECT_FALSE(Gui->Calls.join(u' ').contains(u"not the password"_qs));
}

// The own server stopped: the attempts, then the question only while nothing
// is pending, and the exit hook only on Yes.
class SqlWorkOwnServer : public ::testing::Test {
protected:
  // These tests stop the server, so they use one of their own and leave the shared one running for
  // the others.
  void SetUp() override {
    REQUIRE_OWN_TEST_SERVER();
    Conn = TTestServer::Own().Connect(&Owner, TTestServer::DatabaseName(), QStringLiteral("CHARACTER SET utf8mb4"));
    Conn->DatabaseName = TTestServer::DatabaseName();
    Work->SetConnection(Conn);
    // Without OnWait a wait ends at once and the attempts go on. A test sets OnWait to act between
    // two attempts.
    Work->ReconnectWait = [this](int, int, int) { return !OnWait || OnWait(); };
    OldHook = SetApplicationExitHook([this](int Code) { ExitCodes << Code; });
  }
  // The hook captures this fixture and must not outlive it. The server is started again because
  // the tests kill it and the next one has to connect.
  void TearDown() override {
    SetApplicationExitHook(OldHook);
    (void)TTestServer::Own().Start();
  }

  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  // Has to stay declared before G, which is initialised from it.
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  ::TServiceScope<IGuiSupport> G{GuiSupport, Gui};
  QList<int> ExitCodes;
  TApplicationExitHook OldHook;
  std::function<bool()> OnWait;
};

TEST_F(SqlWorkOwnServer, OwnServerStoppedAsksAndOnlyYesEnds) {
  // The pending case comes last because its posted edit stays in the data set and would make any
  // later case pending too. Its answer is Yes, to show that even a willing user cannot end the
  // program then.
  struct TCase {
    const char *Name;
    bool Pending;
    bool Answer;
    bool Ends;
  } const Cases[] = {{"nothing pending, No", false, false, false},
                     {"nothing pending, Yes", false, true, true},
                     {"an edit pending", true, true, false}};
  Conn->ExecSQL(u"CREATE OR REPLACE TABLE sw_own (id INT PRIMARY KEY, name VARCHAR(20))"_qs);
  Conn->ExecSQL(u"INSERT INTO sw_own VALUES (1, 'a')"_qs);
  std::unique_ptr<TClientDataSet> Data(Work->CreateClientDataSet());
  Data->SetCommandText(u"SELECT * FROM sw_own"_qs);
  // Opened while the server still runs; the rows held on the client can then be edited without it.
  Data->Open();
  // Killed once for all three cases; it stays down until TearDown.
  KILL_SERVER(TTestServer::Own());
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    Gui->Calls.clear();
    ExitCodes.clear();
    Gui->ConfirmAnswer = C.Answer;
    if (C.Pending) {
      Data->Edit();
      Data->Fields()[1]->SetAsString(u"b"_qs);
      // Post only adds the edit to the client's change log, so it works with the server down and
      // makes ChangeCount 1.
      Data->Post();
    }
    // On Yes the exit hook gets code 1 and EAbort follows; otherwise the loss itself is raised.
    // The hook only records, so the loop carries on with the next case.
    if (C.Ends) {
      EXPECT_THROW(Work->Reconnect(), EAbort);
    } else {
      EXPECT_THROW(Work->Reconnect(), EConnectionLost);
    }
    EXPECT_EQ(ExitCodes, C.Ends ? QList<int>({1}) : QList<int>());
    // With an edit pending nobody is asked: ending is not on offer.
    EXPECT_EQ(Gui->Calls.size(), C.Pending ? 0 : 1) << Gui->Calls.join(u'\n').toStdString();
    if (!C.Pending) {
      EXPECT_TRUE(Gui->Calls.value(0).startsWith(u"Confirm("_qs) &&
                  Gui->Calls.value(0).contains(u"Czy zakończyć aplikację?"_qs))
          << Gui->Calls.value(0).toStdString();
    }
    // The failed reconnection must not lose the unsaved edit.
    EXPECT_EQ(Data->ChangeCount(), C.Pending ? 1 : 0);
  }
}

// Back before the second attempt: work goes on, and a Reconnect asked from
// inside the wait returns at once.
TEST_F(SqlWorkOwnServer, OwnServerBackBeforeTheSecondAttempt) {
  int Nested = 0;
  OnWait = [&] {
    Work->Reconnect(); // returns at once: a reconnection runs
    ++Nested;
    // Start returns an error text, so an empty one means the server is up and the next attempt may
    // follow.
    return TTestServer::Own().Start().isEmpty();
  };
  KILL_SERVER(TTestServer::Own());
  Work->Reconnect();
  // One wait means the first attempt failed and the second, with the server started during that
  // wait, succeeded.
  EXPECT_EQ(Nested, 1);
  EXPECT_TRUE(Conn->Connected());
  EXPECT_TRUE(Gui->Calls.isEmpty()) << Gui->Calls.join(u'\n').toStdString();
  EXPECT_TRUE(ExitCodes.isEmpty());
  EXPECT_EQ(Plain(Conn, u"SELECT 1"_qs), u"1"_qs);
}

} // namespace
