#include "ErrorOf.h"
#include "TcpForwarder.h"
#include "TestServer.h"
#include "platform/data/ClientDataSetTestSupport.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Provider.h"
#include "platform/data/SQLClientDataSet.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Stream.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <map>
#include <mysql.h>
#include <thread>

namespace {

// The rows of the table as the server holds them, read by a second session.
std::map<int, QString> ServerRows(TMySQLConnection *Conn, const QString &Table) {
  TComponent Owner;
  TMySQLQuery *Q = NewQuery(&Owner, Conn, QStringLiteral("q"), QStringLiteral("SELECT id, name FROM %1").arg(Table));
  Q->Open();
  std::map<int, QString> Rows;
  for (; !Q->Eof(); Q->Next())
    Rows[Q->FieldByName(QStringLiteral("id"))->AsInteger()] = Q->FieldByName(QStringLiteral("name"))->AsString();
  return Rows;
}

QString ServerValue(TMySQLConnection *Conn, const QString &SQL) {
  TComponent Owner;
  TMySQLQuery *Q = NewQuery(&Owner, Conn, QStringLiteral("v"), SQL);
  Q->Open();
  return Q->Fields()[0]->AsString();
}

class ProviderTest : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_SERVER();
    Conn = TTestServer::Connect(&Owner);
    Other = TTestServer::Connect(&Owner);
    Table = QStringLiteral("prov_%1").arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower());
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Table));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, name VARCHAR(40), amount DOUBLE)").arg(Table));
  }
  void Fill(int Count) {
    Conn->ExecSQL(QStringLiteral("SET SESSION max_recursive_iterations = 10000000"));
    Conn->ExecSQL(QStringLiteral("INSERT INTO %1 SELECT n, CONCAT('n', n), n * 1.5 FROM (WITH RECURSIVE s(n) AS "
                                 "(SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %2) SELECT n FROM s) AS x")
                      .arg(Table)
                      .arg(Count));
  }
  TSQLClientDataSet *Client(const QString &SQL) {
    auto *C = new TSQLClientDataSet(&Owner);
    C->SetName(QStringLiteral("cds"));
    C->SetConnection(Conn);
    C->SetCommandText(SQL);
    return C;
  }
  bool Find(TDataSet *D, int Id) { return D->Locate(QStringLiteral("id"), Variant(Id), {}); }

  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  TMySQLConnection *Other = nullptr;
  QString Table;
};

} // namespace

TEST_F(ProviderTest, PacketsOnRequestAndOnDemand) {
  Fill(10000);
  TSQLClientDataSet *C = Client(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(Table));
  C->SetPacketRecords(1000);
  C->SetFetchOnDemand(false);
  C->Open();
  EXPECT_EQ(C->RecordCount(), 1000);
  EXPECT_FALSE(C->ProviderEOF());
  // Without fetching on demand the cursor stops at the packet's end.
  C->Last();
  EXPECT_EQ(C->FieldByName(QStringLiteral("id"))->AsInteger(), 1000);
  EXPECT_EQ(C->GetNextPacket(), 1000);
  EXPECT_EQ(C->RecordCount(), 2000);
  C->SetFetchOnDemand(true);
  // Walking on reads the rest packet by packet.
  int64_t Sum = 0;
  int Count = 0;
  for (C->First(); !C->Eof(); C->Next(), ++Count)
    Sum += C->FieldByName(QStringLiteral("id"))->AsInteger();
  EXPECT_TRUE(C->ProviderEOF());
  EXPECT_EQ(Count, 10000);
  EXPECT_EQ(QString::number(Sum), ServerValue(Other, QStringLiteral("SELECT SUM(id) FROM %1").arg(Table)));
  EXPECT_EQ(C->GetNextPacket(), 0);
  // Last reads everything that is left at once.
  C->Close();
  C->SetPacketRecords(100);
  C->Open();
  C->Last();
  EXPECT_EQ(C->RecordCount(), 10000);
  EXPECT_TRUE(C->ProviderEOF());
}

TEST_F(ProviderTest, KeyFlagsAndPositionalMarkers) {
  Fill(20);
  TSQLClientDataSet *C = Client(QStringLiteral("SELECT id, name, amount * 2 AS twice FROM %1 WHERE id > ? AND name <> ? AND name <> '?'").arg(Table));
  ASSERT_EQ(C->Params().Count(), 2);
  C->Params()[0]->SetAsInteger(15);
  C->Params()[1]->SetAsString(QStringLiteral("n17"));
  C->Open();
  EXPECT_EQ(C->RecordCount(), 4); // 16, 18, 19, 20
  TMySQLQuery *Inner = C->InnerDataSet();
  EXPECT_EQ(Inner->TableName().section(QLatin1Char('.'), -1), Table);
  EXPECT_EQ(Inner->ColumnName(QStringLiteral("twice")), QString());
  EXPECT_EQ(Inner->ColumnName(QStringLiteral("name")), QStringLiteral("name"));
  // The query's fields are gone with its rows; flags are read while it is open.
  TComponent O;
  TMySQLQuery *Q = NewQuery(&O, Conn, QStringLiteral("q"), QStringLiteral("SELECT id, name FROM %1").arg(Table));
  Q->Open();
  EXPECT_TRUE(Q->FieldByName(QStringLiteral("id"))->ProviderFlags() & pfInKey);
  EXPECT_FALSE(Q->FieldByName(QStringLiteral("name"))->ProviderFlags() & pfInKey);
  // A marker without a parameter is an error naming it.
  TMySQLQuery *Bad = NewQuery(&O, Conn, QStringLiteral("b"), QStringLiteral("SELECT ? + ?"));
  Bad->Params().Delete(1);
  Bad->Params()[0]->SetAsInteger(1);
  try {
    Bad->Open();
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError &E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("\"?\" number 2"))) << E.Message().toStdString();
  }
}

TEST_F(ProviderTest, AppliesInsertsEditsAndDeletesSeenFromAnotherSession) {
  Fill(10);
  TSQLClientDataSet *C = Client(QStringLiteral("SELECT * FROM %1").arg(Table));
  C->Open();
  std::map<int, QString> Expected = ServerRows(Other, Table);
  ASSERT_TRUE(Find(C, 3));
  C->Edit();
  C->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("trzy 'x' \\ \"y\""));
  C->Post();
  Expected[3] = QStringLiteral("trzy 'x' \\ \"y\"");
  ASSERT_TRUE(Find(C, 5));
  C->Delete();
  Expected.erase(5);
  C->Append();
  C->FieldByName(QStringLiteral("id"))->SetAsInteger(100);
  C->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("zażółć"));
  C->Post();
  Expected[100] = QStringLiteral("zażółć");
  // Inserted, changed and deleted again: never reaches the server.
  C->Append();
  C->FieldByName(QStringLiteral("id"))->SetAsInteger(101);
  C->Post();
  C->Delete();
  EXPECT_EQ(C->ApplyUpdates(0), 0);
  EXPECT_EQ(C->ChangeCount(), 0);
  EXPECT_EQ(ServerRows(Other, Table), Expected);
  EXPECT_EQ(C->RecordCount(), 10);
}

TEST_F(ProviderTest, ConflictReachesUpdateErrorAndMaxErrorsDecides) {
  Fill(10);
  struct TCase {
    int MaxErrors;
    int ChangesLeft;
    bool GoodApplied;
  };
  for (const TCase &Case : {TCase{0, 2, false}, TCase{-1, 1, true}, TCase{1, 1, true}}) {
    SCOPED_TRACE(Case.MaxErrors);
    Conn->ExecSQL(QStringLiteral("UPDATE %1 SET name = CONCAT('n', id)").arg(Table));
    TSQLClientDataSet *C = Client(QStringLiteral("SELECT * FROM %1").arg(Table));
    std::vector<std::pair<TUpdateKind, QString>> Errors;
    C->InnerProvider()->OnUpdateError = [&](TObject *, TClientDataSet *D, EUpdateError &E, TUpdateKind Kind,
                                            TResolverResponse &) {
      Errors.emplace_back(Kind, D->FieldByName(QStringLiteral("id"))->AsString() + QLatin1Char(' ') + E.Message());
    };
    C->Open();
    ASSERT_TRUE(Find(C, 2));
    C->Edit();
    C->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("good"));
    C->Post();
    ASSERT_TRUE(Find(C, 4));
    C->Edit();
    C->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("mine"));
    C->Post();
    Other->ExecSQL(QStringLiteral("UPDATE %1 SET name = 'theirs' WHERE id = 4").arg(Table));
    EXPECT_EQ(C->ApplyUpdates(Case.MaxErrors), 1);
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].first, ukModify);
    EXPECT_EQ(Errors[0].second, QStringLiteral("4 Record not found or changed by another user"));
    EXPECT_EQ(C->ChangeCount(), Case.ChangesLeft);
    const std::map<int, QString> Rows = ServerRows(Other, Table);
    EXPECT_EQ(Rows.at(2), Case.GoodApplied ? QStringLiteral("good") : QStringLiteral("n2"));
    EXPECT_EQ(Rows.at(4), QStringLiteral("theirs"));
    delete C;
  }
}

// A session of its own on a thread of its own, by the client library alone:
// it may block on a lock while the test goes on.
class TRawSession {
public:
  TRawSession() : FHandle(mysql_init(nullptr)) {
    const TMariaDbServer &S = TTestServer::Get();
    const QByteArray Db = TTestServer::DatabaseName().toUtf8(), Socket = S.Socket.toUtf8(), Host = S.Host.toUtf8();
    if (!mysql_real_connect(FHandle, S.Host.isEmpty() ? "localhost" : Host.constData(), "root", nullptr,
                            Db.constData(), unsigned(S.Port), S.Host.isEmpty() ? Socket.constData() : nullptr, 0))
      ADD_FAILURE() << mysql_error(FHandle);
  }
  ~TRawSession() { mysql_close(FHandle); }
  // The statement's error number (0: done).
  unsigned Run(const QString &SQL) {
    const QByteArray Text = SQL.toUtf8();
    return mysql_real_query(FHandle, Text.constData(), Text.size()) == 0 ? 0 : mysql_errno(FHandle);
  }

private:
  MYSQL *FHandle;
};

TEST_F(ProviderTest, ADeadlockInTheMiddleOfASaveLeavesEveryChangePending) {
  Fill(5);
  const std::map<int, QString> Before = ServerRows(Other, Table);
  TSQLClientDataSet *C = Client(QStringLiteral("SELECT * FROM %1").arg(Table));
  C->Open();
  for (int Id : {1, 2}) {
    ASSERT_TRUE(Find(C, Id));
    C->Edit();
    C->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("mine %1").arg(Id));
    C->Post();
  }
  // Before the second record's statement another session, holding rows 2..5,
  // waits for row 1, which the save holds: the save's statement on row 2 closes
  // the circle, and the server rolls back the smaller transaction, the save's.
  std::thread Theirs;
  std::atomic<unsigned> TheirWait{~0u};
  TScopeExit Join([&] {
    if (Theirs.joinable())
      Theirs.join();
  });
  std::atomic<bool> Holding{false};
  C->InnerProvider()->BeforeUpdateRecord = [&](TObject *, TDataSet *, TClientDataSet *D, TUpdateKind, bool &) {
    if (D->FieldByName(QStringLiteral("id"))->AsInteger() != 2 || Theirs.joinable())
      return;
    Theirs = std::thread([&] {
      TRawSession Session;
      Session.Run(QStringLiteral("START TRANSACTION"));
      Session.Run(QStringLiteral("UPDATE %1 SET amount = amount + 1 WHERE id >= 2").arg(Table));
      Holding = true;
      TheirWait = Session.Run(QStringLiteral("UPDATE %1 SET amount = amount + 1 WHERE id = 1").arg(Table));
      Session.Run(QStringLiteral("ROLLBACK"));
    });
    while (!Holding)
      std::this_thread::yield();
    // Until their statement waits for the lock.
    for (int I = 0; I < 500 && ServerValue(Other, QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX "
                                                                  "WHERE trx_state = 'LOCK WAIT'")) != u"1"_qs;
         ++I)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  EXPECT_EQ(ErrorOf([&] { C->ApplyUpdates(-1); }).isEmpty(), false);
  Join.Release();
  Theirs.join();
  EXPECT_EQ(TheirWait, 0u);
  // Nothing of the save stands on the server, and nothing of it left the change log.
  EXPECT_EQ(ServerRows(Other, Table), Before);
  EXPECT_EQ(C->ChangeCount(), 2);
  // Tried again, the save stores both.
  C->InnerProvider()->BeforeUpdateRecord = nullptr;
  EXPECT_EQ(C->ApplyUpdates(-1), 0);
  std::map<int, QString> Expected = Before;
  Expected[1] = QStringLiteral("mine 1");
  Expected[2] = QStringLiteral("mine 2");
  EXPECT_EQ(ServerRows(Other, Table), Expected);
}

TEST_F(ProviderTest, RefreshRecordReadsTheServersRow) {
  Fill(5);
  TSQLClientDataSet *C = Client(QStringLiteral("SELECT * FROM %1").arg(Table));
  C->Open();
  ASSERT_TRUE(Find(C, 3));
  Other->ExecSQL(QStringLiteral("UPDATE %1 SET name = 'nowe', amount = NULL WHERE id = 3").arg(Table));
  C->RefreshRecord();
  EXPECT_EQ(C->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("nowe"));
  EXPECT_TRUE(C->FieldByName(QStringLiteral("amount"))->IsNull());
  EXPECT_EQ(C->ChangeCount(), 0);
  EXPECT_EQ(C->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
  // A record gone from the server is refused, naming the data set once.
  ASSERT_TRUE(Find(C, 4));
  Other->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE id = 4").arg(Table));
  EXPECT_EQ(ErrorOf([&] { C->RefreshRecord(); }), u"cds: the record is no longer on the server"_qs);
}

// A save refused as a conflict can be tried again: the record read again from
// the server keeps the user's change on top of the server's row (where-all then
// finds the row), an undo goes back to the server's row, and a record deleted
// locally that the server no longer holds counts as deleted. The server's rows,
// read by a second session, are the reference.
TEST_F(ProviderTest, ARefreshedConflictKeepsTheChangeAndSavesOnTop) {
  Fill(5);
  TSQLClientDataSet *C = Client(QStringLiteral("SELECT * FROM %1").arg(Table));
  C->Open();
  ASSERT_TRUE(Find(C, 2));
  C->Edit();
  C->FieldByName(u"name"_qs)->SetAsString(u"mine"_qs);
  C->Post();
  ASSERT_TRUE(Find(C, 3));
  C->Edit();
  C->FieldByName(u"name"_qs)->SetAsString(u"undone"_qs);
  C->Post();
  Other->ExecSQL(QStringLiteral("UPDATE %1 SET amount = 99 WHERE id IN (2, 3)").arg(Table));
  EXPECT_EQ(C->ApplyUpdates(-1), 2);
  EXPECT_EQ(C->ChangeCount(), 2);
  for (int Id : {2, 3}) {
    ASSERT_TRUE(Find(C, Id));
    C->RefreshRecord();
    EXPECT_EQ(C->FieldByName(u"amount"_qs)->AsFloat(), 99.0) << Id;
    EXPECT_EQ(C->UpdateStatus(), usModified) << Id;
  }
  EXPECT_EQ(C->FieldByName(u"name"_qs)->AsString(), u"undone"_qs);
  C->RevertRecord();
  EXPECT_EQ(C->FieldByName(u"name"_qs)->AsString(), u"n3"_qs);
  EXPECT_EQ(C->FieldByName(u"amount"_qs)->AsFloat(), 99.0);
  EXPECT_EQ(C->ApplyUpdates(0), 0);
  EXPECT_EQ(C->ChangeCount(), 0);
  EXPECT_EQ(ServerValue(Other, QStringLiteral("SELECT GROUP_CONCAT(id, '|', name, '|', amount ORDER BY id) FROM %1 "
                                                "WHERE id IN (2, 3)")
                                   .arg(Table)),
            u"2|mine|99,3|n3|99"_qs);
}

// What the server sets itself is read back after the save, by the key of the
// rows the save wrote and only those: an ON UPDATE time stamp, a DEFAULT left
// out of an insert and an AUTO_INCREMENT key. So the next where-all save of the
// same rows finds them; a row another session changed meanwhile and this save
// did not touch stays as it was read. The server's rows as text are the reference.
TEST_F(ProviderTest, ValuesTheServerSetsAreReadBackAfterASave) {
  Conn->ExecSQL(QStringLiteral("CREATE OR REPLACE TABLE %1 (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), "
                               "kind VARCHAR(10) NOT NULL DEFAULT 'std', "
                               "ts TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP)")
                    .arg(Table));
  Conn->ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1, 'a', 'x', '2001-01-01 00:00:00'), "
                               "(2, 'b', 'x', '2001-01-01 00:00:00')")
                    .arg(Table));
  const QString RowText = u"CONCAT_WS('|', id, name, kind, CAST(ts AS CHAR))"_qs;
  TSQLClientDataSet *C = Client(QStringLiteral("SELECT id, name, kind, ts FROM %1").arg(Table));
  C->Open();
  const auto Local = [&](int Id) {
    if (!Find(C, Id))
      return u"<none>"_qs;
    QStringList Values;
    for (const char *Name : {"id", "name", "kind", "ts"})
      Values << C->FieldByName(QString::fromLatin1(Name))->AsString();
    return Values.join(u'|');
  };
  const auto Server = [&](int Id) {
    TComponent O;
    TMySQLQuery *Q = NewQuery(&O, Other, u"s"_qs,
                              QStringLiteral("SELECT id, name, kind, ts FROM %1 WHERE id = %2").arg(Table).arg(Id));
    Q->Open();
    QStringList Values;
    for (int I = 0; I < Q->FieldCount(); ++I)
      Values << Q->Fields()[I]->AsString();
    return Values.join(u'|');
  };
  const auto SetName = [&](const QString &Name) {
    C->Edit();
    C->FieldByName(u"name"_qs)->SetAsString(Name);
    C->Post();
  };
  const QString AsRead2 = Local(2);
  ASSERT_TRUE(Find(C, 1));
  SetName(u"a1"_qs);
  C->Append();
  C->FieldByName(u"name"_qs)->SetAsString(u"new"_qs);
  C->Post();
  Other->ExecSQL(QStringLiteral("UPDATE %1 SET name = 'theirs' WHERE id = 2").arg(Table));
  ASSERT_EQ(C->ApplyUpdates(0), 0);
  const QString NewId = ServerValue(Other, QStringLiteral("SELECT id FROM %1 WHERE name = 'new'").arg(Table));
  EXPECT_NE(ServerValue(Other, QStringLiteral("SELECT %1 FROM %2 WHERE id = 1").arg(RowText, Table)),
            u"1|a1|x|2001-01-01 00:00:00"_qs)
      << "the server set the time stamp";
  EXPECT_EQ(Local(1), Server(1));
  EXPECT_EQ(Local(NewId.toInt()), Server(NewId.toInt()));
  EXPECT_EQ(Local(2), AsRead2) << "a row the save did not write is not read";
  // Both rows saved again: where-all finds each as the server holds it.
  ASSERT_TRUE(Find(C, 1));
  SetName(u"a2"_qs);
  ASSERT_TRUE(Find(C, NewId.toInt()));
  SetName(u"new2"_qs);
  EXPECT_EQ(C->ApplyUpdates(-1), 0);
  EXPECT_EQ(C->ChangeCount(), 0);
  EXPECT_EQ(ServerValue(Other, QStringLiteral("SELECT GROUP_CONCAT(id, name, kind ORDER BY id) FROM %1").arg(Table)),
            QStringLiteral("1a2x,2theirsx,%1new2std").arg(NewId));
}

// Receipts cost nothing the user's rights can pile up, and a database without
// the receipts' table saves as before: what the session may do with the table
// is learnt once, at its first save (one removal of no receipt), and a session
// that may not write or remove receipts saves without them. Three saves each;
// the statements naming the table are counted through a forwarder.
TEST_F(ProviderTest, ReceiptsNeedRightsThatLetThemGo) {
  const QString Receipts = Table + u"_r"_qs;
  const QString User = u"kt_receipts"_qs;
  Fill(3);
  struct TCase {
    const char *Name;
    const char *Rights; // on the receipts' table; nullptr: no table
    int Statements;     // naming the table, over the three saves
  } const Cases[] = {{"no receipts' table", nullptr, 1},
                     {"no right to remove", "SELECT, INSERT", 1},
                     {"no right to write", "SELECT, DELETE", 2},
                     {"every right", "SELECT, INSERT, DELETE", 7}};
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Receipts));
    // A user of its own each time: rights on a table outlive the table.
    Other->ExecSQL(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(User));
    Other->ExecSQL(QStringLiteral("CREATE USER '%1'@'localhost' IDENTIFIED BY 'kt'").arg(User));
    Other->ExecSQL(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `%1`.`%2` TO '%3'@'localhost'")
                       .arg(TTestServer::DatabaseName(), Table, User));
    if (Case.Rights) {
      Conn->ExecSQL(QStringLiteral("CREATE TABLE %1 (token CHAR(36) PRIMARY KEY, "
                                   "written_at TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP)")
                        .arg(Receipts));
      Other->ExecSQL(QStringLiteral("GRANT %1 ON `%2`.`%3` TO '%4'@'localhost'")
                         .arg(QString::fromLatin1(Case.Rights), TTestServer::DatabaseName(), Receipts, User));
    }
    TTcpForwarder Forwarder(TTestServer::Get().Port);
    TComponent O;
    auto *UserConn = new TMySQLConnection(&O);
    UserConn->HostName = u"127.0.0.1"_qs;
    UserConn->Port = Forwarder.Port();
    UserConn->UserName = User;
    UserConn->Password = u"kt"_qs;
    UserConn->DatabaseName = TTestServer::DatabaseName();
    UserConn->LoginPrompt = false;
    std::unique_ptr<TSQLClientDataSet> C{Client(QStringLiteral("SELECT * FROM %1").arg(Table))};
    C->SetConnection(UserConn);
    C->InnerProvider()->CommitReceiptTable = Receipts;
    C->Open();
    for (int Save = 1; Save <= 3; ++Save) {
      ASSERT_TRUE(Find(C.get(), Save));
      C->Edit();
      C->FieldByName(u"name"_qs)->SetAsString(QStringLiteral("%1 %2").arg(QString::fromLatin1(Case.Name)).arg(Save));
      C->Post();
      try {
        EXPECT_EQ(C->ApplyUpdates(0), 0);
      } catch (const Exception &E) {
        ADD_FAILURE() << "save " << Save << ": " << E.Message().toStdString();
      }
      EXPECT_EQ(C->ChangeCount(), 0);
    }
    EXPECT_EQ(ServerValue(Other, QStringLiteral("SELECT GROUP_CONCAT(name ORDER BY id) FROM %1").arg(Table)),
              QStringLiteral("%1 1,%1 2,%1 3").arg(QString::fromLatin1(Case.Name)));
    if (Case.Rights) {
      EXPECT_EQ(ServerValue(Other, QStringLiteral("SELECT COUNT(*) FROM %1").arg(Receipts)), u"0"_qs);
    }
    int Naming = 0;
    for (const QByteArray &S : Forwarder.Statements())
      Naming += S.contains(Receipts.toUtf8());
    EXPECT_EQ(Naming, Case.Statements);
    UserConn->Close();
  }
  Other->ExecSQL(QStringLiteral("DROP USER '%1'@'localhost'").arg(User));
}

// A statement longer than the server takes in one packet is refused before it
// is sent, naming the limit and its size, as an update error of its record: the
// change stays pending and the connection stays. The server's own limit is the
// reference: a statement of exactly the limit runs, one byte more is refused.
TEST(OwnServerPacketLimit, ALongStatementIsRefusedNamingTheLimit) {
  REQUIRE_OWN_TEST_SERVER();
  TComponent Owner;
  TMySQLConnection *Admin = TTestServer::Own().NewConnection(&Owner);
  Admin->ExecSQL(u"SET GLOBAL max_allowed_packet = 1048576"_qs);
  TScopeExit Restore([Admin] { Admin->ExecSQL(u"SET GLOBAL max_allowed_packet = 16777216"_qs); });
  Admin->ExecSQL(u"CREATE DATABASE IF NOT EXISTS packet"_qs);
  Admin->ExecSQL(u"CREATE OR REPLACE TABLE packet.t (id INT PRIMARY KEY, body LONGTEXT)"_qs);
  Admin->ExecSQL(u"INSERT INTO packet.t VALUES (1, 'short')"_qs);
  TMySQLConnection *Conn = TTestServer::Own().NewConnection(&Owner);
  Conn->DatabaseName = u"packet"_qs;
  Conn->Open();
  EXPECT_EQ(Conn->PacketLimit(), 1048576);
  // The packet holds the command's byte and the statement; the server takes
  // one shorter than its limit.
  const auto Select = [](int Length) {
    const QByteArray Head = "SELECT 1 FROM DUAL WHERE '", Tail = "' = ''";
    return QString::fromLatin1(Head + QByteArray(Length - Head.size() - Tail.size(), 'x') + Tail);
  };
  EXPECT_NO_THROW(Conn->ExecSQL(Select(1048576 - 2)));
  const QString Refused = ErrorOf([&] { Conn->ExecSQL(Select(1048576 - 1)); });
  EXPECT_TRUE(Refused.contains(u"1048575 bytes"_qs) && Refused.contains(u"1048576"_qs)) << Refused.toStdString();
  EXPECT_EQ(Conn->ErrorCode(), 1153);
  EXPECT_TRUE(Conn->Connected());

  TSQLClientDataSet C(&Owner);
  C.SetName(u"cds"_qs);
  C.SetConnection(Conn);
  C.SetCommandText(u"SELECT id, body FROM t"_qs);
  QStringList Errors;
  C.InnerProvider()->OnUpdateError = [&](TObject *, TClientDataSet *, EUpdateError &E, TUpdateKind,
                                         TResolverResponse &) { Errors << E.Message(); };
  C.Open();
  C.Edit();
  C.FieldByName(u"body"_qs)->SetAsString(QString(2 * 1048576, u'b'));
  C.Post();
  EXPECT_EQ(C.ApplyUpdates(0), 1);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_TRUE(Errors[0].contains(u"max_allowed_packet"_qs) && Errors[0].contains(u"1048576"_qs))
      << Errors[0].toStdString();
  EXPECT_EQ(C.ChangeCount(), 1);
  EXPECT_TRUE(Conn->Connected());
  EXPECT_EQ(ServerValue(Admin, u"SELECT body FROM packet.t"_qs), u"short"_qs);
}

TEST_F(ProviderTest, ClonesShareTheRows) {
  Fill(5);
  TSQLClientDataSet *C = Client(QStringLiteral("SELECT * FROM %1").arg(Table));
  C->Open();
  TClientDataSet Clone;
  Clone.CloneCursor(C, false);
  EXPECT_EQ(Clone.RecordCount(), 5);
  ASSERT_TRUE(Find(C, 2));
  C->Edit();
  C->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("dwa"));
  C->Post();
  C->Append();
  C->FieldByName(QStringLiteral("id"))->SetAsInteger(9);
  C->Post();
  EXPECT_EQ(Clone.RecordCount(), 6);
  ASSERT_TRUE(Find(&Clone, 2));
  EXPECT_EQ(Clone.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("dwa"));
  // A change made in the clone is the master's too, and is applied by it.
  Clone.Delete();
  EXPECT_EQ(C->RecordCount(), 5);
  EXPECT_EQ(C->ApplyUpdates(0), 0);
  const std::map<int, QString> Rows = ServerRows(Other, Table);
  EXPECT_EQ(Rows.count(2), 0u);
  EXPECT_EQ(Rows.count(9), 1u);
}

TEST_F(ProviderTest, TransactionsAndTheCharacterSet) {
  Conn->StartTransaction();
  EXPECT_TRUE(Conn->InTransaction());
  EXPECT_THROW(Conn->StartTransaction(), EMySQLError);
  Conn->ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1, 'a', 0)").arg(Table));
  Conn->Rollback();
  EXPECT_FALSE(Conn->InTransaction());
  EXPECT_TRUE(ServerRows(Other, Table).empty());
  Conn->StartTransaction();
  Conn->ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1, 'a', 0)").arg(Table));
  Conn->Commit();
  EXPECT_EQ(ServerRows(Other, Table).size(), 1u);
  // A statement that changes the session's character set is undone by the connection.
  Conn->ExecSQL(QStringLiteral("SET NAMES latin1"));
  Conn->AssertCharacterSet();
  Conn->ExecSQL(QStringLiteral("UPDATE %1 SET name = 'zażółć gęślą' WHERE id = 1").arg(Table));
  EXPECT_EQ(ServerRows(Other, Table).at(1), QStringLiteral("zażółć gęślą"));
  TComponent O;
  TMySQLQuery *Q = NewQuery(&O, Conn, QStringLiteral("q"), QStringLiteral("SELECT @@character_set_client"));
  Q->Open();
  EXPECT_EQ(Q->Fields()[0]->AsString(), QStringLiteral("cp1250"));
}

TEST_F(ProviderTest, Utf8ConnectionAppliesPolishText) {
  TMySQLConnection *U = TTestServer::Connect(&Owner);
  U->Close();
  U->CharacterSet = QStringLiteral("utf8mb4");
  U->DatabaseName = TTestServer::DatabaseName();
  U->Open();
  Conn->ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1, 'Łódź', 0)").arg(Table));
  auto *C = new TSQLClientDataSet(&Owner);
  C->SetConnection(U);
  C->SetCommandText(QStringLiteral("SELECT * FROM %1").arg(Table));
  C->Open();
  EXPECT_EQ(C->FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("Łódź"));
  C->Edit();
  C->FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Źdźbło ąę €"));
  C->Post();
  EXPECT_EQ(C->ApplyUpdates(0), 0);
  EXPECT_EQ(ServerRows(Other, Table).at(1), QStringLiteral("Źdźbło ąę €"));
}

// TEXT columns of a utf8mb4 connection keep every character: read through the
// query and through the client data set, saved to a packet and read back, and
// edited and applied, the text is the server's own bytes. A cp1250
// connection's memo stays a code-page memo.
TEST_F(ProviderTest, Utf8TextColumnsKeepEveryCharacter) {
  TMySQLConnection *U = TTestServer::Connect(&Owner);
  U->Close();
  U->CharacterSet = QStringLiteral("utf8mb4");
  U->DatabaseName = TTestServer::DatabaseName();
  Conn->ExecSQL(QStringLiteral("DROP TABLE %1").arg(Table));
  Conn->ExecSQL(
      QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, t TEXT CHARACTER SET utf8mb4, b BLOB)").arg(Table));
  QStringList Texts = {u"Zażółć gęślą jaźń"_qs, u"Ελληνικά"_qs, u"Кириллица"_qs, u"日本語の文章"_qs,
                       u"emoji 😀\r\nw dwóch wierszach"_qs};
  // The server makes the texts from the hexadecimal UTF-8: nothing of ours encodes them.
  for (qsizetype I = 0; I < Texts.size(); ++I)
    Conn->ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (%2, CONVERT(UNHEX('%3') USING utf8mb4), 'b')")
                      .arg(Table)
                      .arg(I + 1)
                      .arg(QString::fromLatin1(Texts[I].toUtf8().toHex())));
  const QString Select = QStringLiteral("SELECT id, t, HEX(t) AS h, b FROM %1 ORDER BY id").arg(Table);
  auto ExpectServerBytes = [&](TDataSet *D) {
    QStringList Read;
    for (D->First(); !D->Eof(); D->Next()) {
      TField *T = D->FieldByName(QStringLiteral("t"));
      EXPECT_EQ(T->DataType(), ftWideMemo);
      EXPECT_EQ(D->FieldByName(QStringLiteral("b"))->DataType(), ftBlob);
      EXPECT_EQ(QString::fromLatin1(T->AsString().toUtf8().toHex().toUpper()),
                D->FieldByName(QStringLiteral("h"))->AsString());
      Read << T->AsString();
    }
    EXPECT_EQ(Read, Texts);
  };
  TMySQLQuery *Q = NewQuery(&Owner, U, QStringLiteral("utf"), Select);
  Q->Open();
  ExpectServerBytes(Q);

  auto *C = new TSQLClientDataSet(&Owner);
  C->SetConnection(U);
  C->SetCommandText(Select);
  C->Open();
  ExpectServerBytes(C);
  TMemoryStream Packet;
  C->SaveToStream(Packet);
  Packet.SetPosition(0);
  TClientDataSet Loaded;
  Loaded.LoadFromStream(Packet);
  ExpectServerBytes(&Loaded);

  // The program's own connection: a code-page memo, its bytes those of cp1250.
  TMySQLQuery *Ansi =
      NewQuery(&Owner, Conn, QStringLiteral("ansi"), QStringLiteral("SELECT t, b FROM %1 WHERE id = 1").arg(Table));
  Ansi->Open();
  EXPECT_EQ(Ansi->FieldByName(QStringLiteral("t"))->DataType(), ftMemo);
  EXPECT_EQ(Ansi->FieldByName(QStringLiteral("t"))->AsString(), Texts[0]);
  auto *AnsiClient = new TSQLClientDataSet(&Owner);
  AnsiClient->SetConnection(Conn);
  AnsiClient->SetCommandText(Ansi->SQL());
  AnsiClient->Open();
  auto *Memo = qobject_cast<TBlobField *>(AnsiClient->FieldByName(QStringLiteral("t")));
  ASSERT_TRUE(Memo);
  EXPECT_EQ(Memo->DataType(), ftMemo);
  EXPECT_EQ(Memo->AsBytes(), WideToAnsi(Texts[0]));

  for (C->First(); !C->Eof(); C->Next()) {
    C->Edit();
    TField *T = C->FieldByName(QStringLiteral("t"));
    T->SetAsString(T->AsString() + QStringLiteral(" ✓ 🙂"));
    C->Post();
  }
  for (QString &T : Texts)
    T += QStringLiteral(" ✓ 🙂");
  EXPECT_EQ(C->ApplyUpdates(0), 0);
  Q->Close();
  Q->Open();
  ExpectServerBytes(Q);
}

TEST_F(ProviderTest, FetchedRowsOfEveryTypeMatchTheQuery) {
  // Every column type, a Null in each column at its own period, and enough
  // rows to fill several chunks of the store.
  const int Rows = 40000;
  Conn->ExecSQL(QStringLiteral("DROP TABLE %1").arg(Table));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, ti TINYINT, si SMALLINT, bi BIGINT, "
                               "db DOUBLE, de DECIMAL(12,3), d DATE, t TIME, dt DATETIME, vc VARCHAR(30), "
                               "ch CHAR(4), vb VARBINARY(16), bl BLOB, tx TEXT)")
                    .arg(Table));
  Conn->ExecSQL(QStringLiteral("SET SESSION max_recursive_iterations = 1000000"));
  Conn->ExecSQL(
      QStringLiteral("INSERT INTO %1 SELECT n, IF(n % 2, n % 100, NULL), IF(n % 3, n - 20000, NULL), "
                     "IF(n % 5, n * 100000000007, NULL), IF(n % 7, n / 8, NULL), IF(n % 11, n * 1.125, NULL), "
                     "IF(n % 13, '2020-01-01' + INTERVAL n DAY, NULL), IF(n % 17, SEC_TO_TIME(n), NULL), "
                     "IF(n % 19, '2001-02-03 04:05:06' + INTERVAL n MINUTE, NULL), "
                     "IF(n % 23, CONCAT('zażółć ', n), NULL), IF(n % 29, LEFT(n, 4), NULL), "
                     "IF(n % 31, UNHEX(HEX(n)), NULL), IF(n % 37, REPEAT('b', n % 50), NULL), "
                     "IF(n % 41, CONCAT('gęś ', n), NULL) FROM (WITH RECURSIVE s(n) AS "
                     "(SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < %2) SELECT n FROM s) AS x")
          .arg(Table)
          .arg(Rows));
  const QString Select = QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(Table);
  TComponent O;
  TMySQLQuery *Q = NewQuery(&O, Other, QStringLiteral("q"), Select);
  Q->Open();
  QStringList Expected = Records(Q);
  ASSERT_EQ(Expected.size(), Rows);
  TSQLClientDataSet *C = Client(Select);
  C->Open();
  EXPECT_EQ(Records(C), Expected);
  {
    // Without blobs and memos the rows go from the stream straight into the
    // store; each value must read as the cursor would give it.
    const QString Plain = QStringLiteral("SELECT id, ti, si, bi, db, de, d, t, dt, vc, ch, vb FROM %1 ORDER BY id").arg(Table);
    TMySQLQuery *P = NewQuery(&O, Other, QStringLiteral("p"), Plain);
    P->Open();
    TSQLClientDataSet Direct;
    Direct.SetConnection(Conn);
    Direct.SetCommandText(Plain);
    Direct.Open();
    EXPECT_EQ(Records(&Direct), Records(P));
    EXPECT_EQ(Direct.RecordCount(), Rows);
  }
  // Opened again: the store's chunks come back from the pool holding the old rows.
  C->Close();
  C->Open();
  EXPECT_EQ(Records(C), Expected);
  // Edits and deletions after the load.
  for (int Id : {1, 16320, 16321, 25000, Rows}) {
    ASSERT_TRUE(Find(C, Id));
    C->Edit();
    C->FieldByName(QStringLiteral("vc"))->Clear();
    C->FieldByName(QStringLiteral("si"))->SetAsInteger(-1);
    C->Post();
    QStringList Values = Expected[Id - 1].split(u'|');
    Values[2] = QStringLiteral("-1");
    Values[9] = QStringLiteral("<null>");
    Expected[Id - 1] = Values.join(u'|');
  }
  for (int Id : {39999, 20000, 2}) {
    ASSERT_TRUE(Find(C, Id));
    C->Delete();
    Expected.removeAt(Id - 1);
  }
  EXPECT_EQ(Records(C), Expected);
  EXPECT_EQ(C->ChangeCount(), 8);
}

// Texts holding zero bytes and computed texts longer than their columns come
// whole through the query, the client data set and the packet, and an edit
// writes them back whole; the server's own bytes (HEX) are the reference. A
// value a field cannot take whole is refused naming the field, never cut.
TEST_F(ProviderTest, TextsAndBytesComeWholeOrAreRefusedNamingTheField) {
  Conn->ExecSQL(QStringLiteral("DROP TABLE %1").arg(Table));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, v VARCHAR(10), c CHAR(6), vb VARBINARY(8), "
                               "b BINARY(4))")
                    .arg(Table));
  Conn->ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1, 'a\\0b', 'x\\0y', x'00', x'00000001'), "
                               "(2, '\\0', '\\0', x'0001000200', x'00000000'), "
                               "(3, '\\0\\0nul\\0', '\\0\\0\\0\\0\\0\\0', x'0000000000000000', x'FF000000'), "
                               "(4, 'ząb\\0\\0\\0\\0\\0\\0\\0', 'ść\\0', '', x'00FF00FF'), "
                               "(5, 'plain', 'c', 'abc', 'abcd')")
                    .arg(Table));
  const QString Computed[] = {u"CONCAT(v, v)"_qs, u"CASE WHEN id > 2 THEN CONCAT(v, '-- a longer tail --') ELSE v END"_qs,
                              u"CONCAT(vb, b, vb)"_qs};
  QString Select = u"SELECT id, v, c, vb, b"_qs;
  for (int I = 0; I < 3; ++I)
    Select += QStringLiteral(", %1 AS k%2").arg(Computed[I]).arg(I);
  // The server's bytes of each value: texts in the connection's cp1250, bytes as they are.
  for (const char *Column : {"v", "c"})
    Select += QStringLiteral(", HEX(CONVERT(%1 USING cp1250)) AS h_%1").arg(QLatin1String(Column));
  for (const char *Column : {"vb", "b"})
    Select += QStringLiteral(", HEX(%1) AS h_%1").arg(QLatin1String(Column));
  for (int I = 0; I < 3; ++I)
    Select += QString::fromLatin1(I < 2 ? ", HEX(CONVERT(%1 USING cp1250)) AS h_k%2" : ", HEX(%1) AS h_k%2")
                  .arg(Computed[I])
                  .arg(I);
  const QString ServerSelect = Select;
  Select += QStringLiteral(" FROM %1 ORDER BY id").arg(Table);
  auto Hex = [](TDataSet *D, const char *Column) {
    return QByteArray::fromHex(D->FieldByName(QStringLiteral("h_%1").arg(QLatin1String(Column)))->AsString().toLatin1());
  };
  auto CheckRows = [&](TDataSet *D) {
    int Rows = 0;
    for (D->First(); !D->Eof(); D->Next(), ++Rows) {
      SCOPED_TRACE(D->FieldByName(u"id"_qs)->AsInteger());
      for (const char *Text : {"v", "c", "k0", "k1"})
        EXPECT_EQ(D->FieldByName(QLatin1String(Text))->AsString(), AnsiToWide(Hex(D, Text))) << Text;
      for (const char *Bytes : {"vb", "b", "k2"})
        EXPECT_EQ(static_cast<TBytesField *>(D->FieldByName(QLatin1String(Bytes)))->AsBytes(), Hex(D, Bytes)) << Bytes;
    }
    EXPECT_EQ(Rows, 5);
  };
  TComponent O;
  TMySQLQuery *Q = NewQuery(&O, Other, QStringLiteral("q"), Select);
  Q->Open();
  ASSERT_EQ(Q->FieldByName(u"k1"_qs)->DataType(), ftString);
  ASSERT_EQ(Q->FieldByName(u"k2"_qs)->DataType(), ftVarBytes);
  CheckRows(Q);
  TSQLClientDataSet *C = Client(Select);
  C->Open();
  CheckRows(C);
  TClientDataSet Loaded;
  Loaded.SetXMLData(C->XMLData());
  CheckRows(&Loaded);

  // Zero bytes written back reach the server whole.
  delete C;
  C = Client(QStringLiteral("SELECT id, v, vb, b FROM %1").arg(Table));
  C->Open();
  ASSERT_TRUE(Find(C, 5));
  C->Edit();
  C->FieldByName(u"v"_qs)->SetAsString(QStringLiteral("p") + QChar(0) + QStringLiteral("q") + QChar(0));
  static_cast<TBytesField *>(C->FieldByName(u"vb"_qs))->SetAsBytes(QByteArray("\0\0\1", 3));
  C->Post();
  EXPECT_EQ(C->ApplyUpdates(0), 0);
  EXPECT_EQ(ServerValue(Other, QStringLiteral("SELECT CONCAT(HEX(v), '/', HEX(vb)) FROM %1 WHERE id = 5").arg(Table)),
            u"70007100/000001"_qs);
  // A value longer than the field is refused, naming it.
  ASSERT_TRUE(Find(C, 5));
  C->Edit();
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { static_cast<TBytesField *>(C->FieldByName(u"vb"_qs))->SetAsBytes(QByteArray(9, 'z')); }),
            u"Field 'vb': the value of 9 bytes is longer than the 8 the field holds"_qs);
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { static_cast<TBytesField *>(C->FieldByName(u"b"_qs))->SetAsBytes(QByteArray(5, 'z')); }),
            u"Field 'b': the value of 5 bytes is longer than the 4 the field holds"_qs);
  C->Cancel();

  // Fields narrower than the values (kept from an earlier, narrower column) refuse what they cannot hold.
  struct TNarrow {
    const char *Column;
    TField *(*Make)(TComponent *);
    int Size;
    const char *Error;
  } Narrow[] = {
      {"k0", [](TComponent *Owner) -> TField * { return new TStringField(Owner); }, 4,
       "Field 'k0': the value of 12 bytes is longer than the 4 the field holds"},
      {"vb", [](TComponent *Owner) -> TField * { return new TVarBytesField(Owner); }, 2,
       "Field 'vb': the value of 8 bytes is longer than the 2 the field holds"},
  };
  for (const TNarrow &N : Narrow) {
    SCOPED_TRACE(N.Column);
    TComponent Local;
    TMySQLQuery *R = NewQuery(&Local, Other, QStringLiteral("r"),
                              ServerSelect + QStringLiteral(" FROM %1 WHERE id = 3").arg(Table));
    TField *F = N.Make(&Local);
    F->SetFieldName(QLatin1String(N.Column));
    F->SetSize(N.Size);
    F->SetDataSet(R);
    R->Open();
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { (void)F->AsString(); }), QLatin1String(N.Error));
  }
}

// On a utf8mb4 connection a VARCHAR longer than a wide field's 32767 units
// keeps shorter values whole and refuses a longer one naming the field, in the
// query, a client data set and its packet.
TEST_F(ProviderTest, Utf8TextsBeyondAWideFieldAreRefusedNotCut) {
  TComponent Local;
  TMySQLConnection *Utf = TTestServer::Get().NewConnection(&Local);
  Utf->CharacterSet = QStringLiteral("utf8mb4");
  Utf->DatabaseName = TTestServer::DatabaseName();
  Utf->ExecSQL(QStringLiteral("DROP TABLE %1").arg(Table));
  Utf->ExecSQL(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, w VARCHAR(40000) CHARACTER SET latin1)").arg(Table));
  Utf->ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1, REPEAT('a', 32767)), (2, REPEAT('b', 40000))").arg(Table));
  TMySQLQuery *Q = NewQuery(&Local, Utf, QStringLiteral("q"), QStringLiteral("SELECT w FROM %1 ORDER BY id").arg(Table));
  Q->Open();
  TField *W = Q->FieldByName(u"w"_qs);
  EXPECT_EQ(W->AsString(), QString(32767, u'a'));
  Q->Next();
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { (void)W->AsString(); }),
            u"Field 'w': the value of 40000 UTF-16 units is longer than the 32767 the field holds"_qs);
  // A client data set holds as much as the query's field: the column opens,
  // and only the longer value is refused.
  auto *C = new TSQLClientDataSet(&Local);
  C->SetConnection(Utf);
  C->SetCommandText(QStringLiteral("SELECT w FROM %1 ORDER BY id").arg(Table));
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { C->Open(); }),
            u"Field 'w': the value of 40000 UTF-16 units is longer than the 32767 the field holds"_qs);
  C->SetCommandText(QStringLiteral("SELECT w FROM %1 WHERE id = 1").arg(Table));
  C->Open();
  EXPECT_EQ(C->FieldByName(u"w"_qs)->AsString(), QString(32767, u'a'));
  TClientDataSet Loaded;
  Loaded.SetXMLData(C->XMLData());
  EXPECT_EQ(Loaded.FieldByName(u"w"_qs)->AsString(), QString(32767, u'a'));
}

// A value that cannot be read in the middle of a streamed result fails the
// client data set's open naming the field; nothing stays half open, the
// connection serves the next statement, and the column's other values open
// (a DECIMAL(65) column too: the store holds 64 digits).
TEST_F(ProviderTest, AValueRefusedMidStreamFailsTheOpenWhole) {
  struct TCase {
    const char *Column, *Bad, *Error;
  } Cases[] = {
      {"BIGINT UNSIGNED", "18446744073709551615",
       "Field 'v': the value 18446744073709551615 is beyond the range of a 64-bit integer"},
      {"DECIMAL(65,0)", "99999999999999999999999999999999999999999999999999999999999999999",
       "Field 'v': the value 99999999999999999999999999999999999999999999999999999999999999999 has more than the 64 "
       "digits a decimal field holds"},
  };
  Conn->ExecSQL(QStringLiteral("SET SESSION max_recursive_iterations = 100000"));
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Column);
    Conn->ExecSQL(QStringLiteral("DROP TABLE %1").arg(Table));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, w VARCHAR(20), v %2)").arg(Table, QLatin1String(Case.Column)));
    Conn->ExecSQL(QStringLiteral("INSERT INTO %1 SELECT n, CONCAT('w', n), IF(n = 3001, %2, IF(n = 5000, REPEAT('9', 18), n)) "
                                 "FROM (WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 5000) "
                                 "SELECT n FROM s) AS x")
                      .arg(Table, QLatin1String(Case.Bad)));
    TComponent Local;
    auto *C = new TSQLClientDataSet(&Local);
    C->SetConnection(Conn);
    C->SetCommandText(QStringLiteral("SELECT id, w, v FROM %1 ORDER BY id").arg(Table));
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { C->Open(); }), QLatin1String(Case.Error));
    EXPECT_FALSE(C->Active());
    C->SetCommandText(QStringLiteral("SELECT id, w, v FROM %1 WHERE id <> 3001 ORDER BY id").arg(Table));
    C->Open();
    EXPECT_EQ(C->RecordCount(), 4999);
    C->Last();
    EXPECT_EQ(C->FieldByName(u"w"_qs)->AsString(), u"w5000"_qs);
    EXPECT_EQ(C->FieldByName(u"v"_qs)->AsString(), QString(18, u'9'));
  }
}

namespace {

// A sink that keeps of each record what its user needs (here the count and the
// sum of "amount"), as a bound cube's does.
class TKeepingSink final : public TFillSink {
public:
  explicit TKeepingSink(int AmountOffset) : FAmount(AmountOffset) {}
  void Stored(const uint8_t *const *Records, int Count) noexcept override {
    for (int I = 0; I < Count; ++I) {
      double V;
      memcpy(&V, Records[I] + FAmount + 1, sizeof V);
      Sum += Records[I][FAmount] ? V : 0;
      ++Rows;
    }
  }
  bool KeepsRecords() const override { return true; }
  int64_t Rows = 0;
  double Sum = 0;

private:
  int FAmount;
};

} // namespace

// A fill whose sink keeps what it needs hands it the records instead of keeping
// them, when told it may and nothing else reads the rows as they come: the data
// set then holds none, and its cursor fetches them again, all of them, when it
// needs one. Otherwise it keeps them as always.
TEST_F(ProviderTest, AFillHandedToItsSinkIsFetchedAgainOnDemand) {
  Fill(3000);
  // Amounts are halves: every sum is exact in any order.
  const double Sum = ServerValue(Other, QStringLiteral("SELECT SUM(amount) FROM %1").arg(Table)).toDouble();
  struct TCase {
    const char *Name;
    bool MayHand;
    bool Watched; // a data source (a grid's) shows the rows
    bool Filtered;
    bool Handed;
  };
  const TCase Cases[] = {
      {"handed", true, false, false, true},
      {"not told it may", false, false, false, false},
      {"rows shown by a data source", true, true, false, false},
      {"rows filtered", true, false, true, false},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TSQLClientDataSet *C = Client(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(Table));
    C->SetHandsFillToSink(Case.MayHand);
    TKeepingSink *Sink = nullptr;
    C->SetFillSinkFactory(this, [&Sink](const std::vector<TFillColumn> &Columns) {
      for (const TFillColumn &Column : Columns)
        if (Column.Name == u"amount"_qs) {
          EXPECT_EQ(Column.Type, ftFloat);
          auto Made = std::make_unique<TKeepingSink>(Column.Offset);
          Sink = Made.get();
          return std::unique_ptr<TFillSink>(std::move(Made));
        }
      return std::unique_ptr<TFillSink>();
    });
    TDataSource Source;
    if (Case.Watched)
      Source.SetDataSet(C);
    if (Case.Filtered) {
      C->SetFilter(QStringLiteral("id > 0"));
      C->SetFiltered(true);
    }
    C->Open();
    ASSERT_NE(Sink, nullptr);
    EXPECT_EQ(Sink->Rows, 3000);
    EXPECT_EQ(Sink->Sum, Sum);
    EXPECT_EQ(C->HandedRecordCount(), Case.Handed ? 3000 : -1);
    EXPECT_EQ(C->RecordCount(), Case.Handed ? 0 : 3000);
    EXPECT_EQ(C->FilledSink() == Sink, !Case.Filtered);
    // The cursor reads every row, fetched again where they were handed.
    for (int Walk = 0; Walk < 2; ++Walk) {
      double Total = 0;
      int Count = 0;
      for (C->First(); !C->Eof(); C->Next(), ++Count)
        Total += C->FieldByName(u"amount"_qs)->AsFloat();
      EXPECT_EQ(Count, 3000);
      EXPECT_EQ(Total, Sum);
    }
    EXPECT_EQ(C->HandedRecordCount(), -1);
    EXPECT_EQ(C->RecordCount(), 3000);
    // Rows fetched again are not the fill's.
    EXPECT_EQ(C->FilledSink() == Sink, !Case.Handed && !Case.Filtered);
    C->ClearFillSinkFactory(this);
    delete C;
  }
}

// Handed rows fetched again while the server fails (before the statement
// reaches it, or in the middle of its rows): the reader gets the error, and
// the next read fetches them all again; never an empty or partial data set
// passing for the result.
TEST_F(ProviderTest, HandedRowsFetchedAgainThroughAFailureComeWhole) {
  Fill(3000);
  const double Sum = ServerValue(Other, QStringLiteral("SELECT SUM(amount) FROM %1").arg(Table)).toDouble();
  TTcpForwarder Forwarder(TTestServer::Get().Port);
  auto *Tcp = new TMySQLConnection(&Owner);
  Tcp->HostName = u"127.0.0.1"_qs;
  Tcp->Port = Forwarder.Port();
  Tcp->UserName = u"root"_qs;
  Tcp->DatabaseName = TTestServer::DatabaseName();
  Tcp->LoginPrompt = false;
  Tcp->ReadTimeout = 2;
  struct TCase {
    const char *Name;
    TTcpForwarder::TCut How;
  };
  const TCase Cases[] = {{"cut before the statement", TTcpForwarder::TCut::Before},
                         {"cut in the middle of the rows", TTcpForwarder::TCut::MidReply}};
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    std::unique_ptr<TSQLClientDataSet> C{Client(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(Table))};
    C->SetConnection(Tcp);
    C->SetHandsFillToSink(true);
    C->SetFillSinkFactory(this, [](const std::vector<TFillColumn> &Columns) {
      for (const TFillColumn &Column : Columns)
        if (Column.Name == u"amount"_qs)
          return std::unique_ptr<TFillSink>(std::make_unique<TKeepingSink>(Column.Offset));
      return std::unique_ptr<TFillSink>();
    });
    C->Open();
    ASSERT_EQ(C->HandedRecordCount(), 3000);
    const auto Walk = [&C](int &Count) {
      double Total = 0;
      for (C->First(); !C->Eof(); C->Next(), ++Count)
        Total += C->FieldByName(u"amount"_qs)->AsFloat();
      return Total;
    };
    Forwarder.CutAt("SELECT", Case.How, 1, 30000);
    int Count = 0;
    EXPECT_THROW(Walk(Count), EMySQLError);
    EXPECT_TRUE(Forwarder.CutDone());
    Count = 0;
    EXPECT_EQ(Walk(Count), Sum);
    EXPECT_EQ(Count, 3000);
    EXPECT_EQ(C->RecordCount(), 3000);
    C->ClearFillSinkFactory(this);
  }
}

// Whether a receipt is on the server is answered only once the session that
// wrote it has ended: one this user cannot end (another user's, which it does
// not even see in the process list) may still commit, so the question fails
// naming it instead of answering "no".
TEST_F(ProviderTest, AReceiptIsNotAnsweredWhileItsSessionLives) {
  Conn->ExecSQL(QStringLiteral("CREATE TABLE %1_r (token CHAR(36) PRIMARY KEY)").arg(Table));
  Other->ExecSQL(u"CREATE USER IF NOT EXISTS 'kt_stranger'@'localhost' IDENTIFIED BY 'kt'"_qs);
  Other->ExecSQL(QStringLiteral("GRANT SELECT ON `%1`.* TO 'kt_stranger'@'localhost'").arg(TTestServer::DatabaseName()));
  auto *Stranger = new TMySQLConnection(&Owner);
  Stranger->HostName = u"127.0.0.1"_qs;
  Stranger->Port = TTestServer::Get().Port;
  Stranger->UserName = u"kt_stranger"_qs;
  Stranger->Password = u"kt"_qs;
  Stranger->DatabaseName = TTestServer::DatabaseName();
  Stranger->LoginPrompt = false;
  std::unique_ptr<TSQLClientDataSet> C{Client(QStringLiteral("SELECT * FROM %1").arg(Table))};
  C->SetConnection(Stranger);
  C->Open();
  C->InnerProvider()->CommitReceiptTable = Table + u"_r"_qs;
  const TCommitReceipt Receipt{u"kt-token"_qs, Other->ThreadId()};
  try {
    C->InnerProvider()->CommitReceived(Receipt);
    ADD_FAILURE() << "answered while the session lives";
  } catch (const EDatabaseError &E) {
    EXPECT_TRUE(E.Message().contains(QString::number(Receipt.ThreadId))) << E.Message().toStdString();
  }
  EXPECT_EQ(ServerValue(Other, u"SELECT 1"_qs), u"1"_qs);
}

// A text field (VARCHAR) and a memo (TEXT) of a utf8mb4 connection keep Polish, Cyrillic,
// CJK and an emoji whole through the open, new records applied and the data packet
// (a file and a text, a pending change log included); the server's own bytes (HEX) are
// the reference. A cp1250 table takes the Polish text and refuses the others with the
// server's error naming the column: those changes stay in the log, and no "?" reaches
// the table.
TEST_F(ProviderTest, WideTextsKeepEveryScriptThroughApplyAndPacket) {
  TMySQLConnection *U = TTestServer::Connect(&Owner);
  U->Close();
  U->CharacterSet = QStringLiteral("utf8mb4");
  U->DatabaseName = TTestServer::DatabaseName();
  const QString Texts[] = {u"Zażółć gęślą jaźń"_qs, u"Съешь же ещё"_qs, u"日本語の文章"_qs, u"emoji 😀 ok"_qs};
  const auto Hex = [](const QString &Text) { return QString::fromLatin1(Text.toUtf8().toHex().toUpper()); };
  const auto Memo = [](const QString &Text) { return Text + QStringLiteral("\r\n") + Text; };
  struct TCase {
    const char *Charset;
    bool Whole; // the table's character set holds every script
  };
  for (const TCase &C : {TCase{"utf8mb4", true}, TCase{"cp1250", false}}) {
    SCOPED_TRACE(C.Charset);
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(Table));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, v VARCHAR(40), t TEXT) CHARACTER SET %2")
                      .arg(Table, QLatin1String(C.Charset)));
    // The server makes the first row's texts from the hexadecimal UTF-8.
    Conn->ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (1, CONVERT(UNHEX('%2') USING utf8mb4), "
                                 "CONVERT(UNHEX('%3') USING utf8mb4))")
                      .arg(Table, Hex(Texts[0]), Hex(Memo(Texts[0]))));
    auto *D = new TSQLClientDataSet(&Owner);
    D->SetConnection(U);
    D->SetCommandText(QStringLiteral("SELECT id, v, t FROM %1 ORDER BY id").arg(Table));
    D->Open();
    ASSERT_EQ(D->FieldByName(QStringLiteral("v"))->DataType(), ftWideString);
    ASSERT_EQ(D->FieldByName(QStringLiteral("t"))->DataType(), ftWideMemo);
    EXPECT_EQ(D->FieldByName(QStringLiteral("v"))->AsString(), Texts[0]);
    EXPECT_EQ(D->FieldByName(QStringLiteral("t"))->AsString(), Memo(Texts[0]));
    QStringList Refusals;
    D->InnerProvider()->OnUpdateError = [&](TObject *, TClientDataSet *, EUpdateError &E, TUpdateKind,
                                            TResolverResponse &) { Refusals << E.Message(); };
    for (int I = 0; I < 4; ++I)
      D->AppendRecord({I + 2, Variant(Texts[I]), Variant(Memo(Texts[I]))});
    const QStringList Held = Records(D);
    // The packet, read back from a file and from its text, with the log still pending.
    const QString File = QDir::temp().filePath(QStringLiteral("%1_%2.xml").arg(Table, QLatin1String(C.Charset)));
    D->SaveToFile(File);
    TClientDataSet FromFile, FromText;
    FromFile.LoadFromFile(File);
    QFile::remove(File);
    FromText.SetXMLData(D->XMLData());
    for (TClientDataSet *L : {&FromFile, &FromText}) {
      EXPECT_EQ(Records(L), Held);
      EXPECT_EQ(L->ChangeCount(), 4);
      EXPECT_EQ(L->FieldByName(QStringLiteral("t"))->DataType(), ftWideMemo);
    }
    EXPECT_EQ(D->ApplyUpdates(-1), C.Whole ? 0 : 3);
    EXPECT_EQ(D->ChangeCount(), C.Whole ? 0 : 3);
    for (int I = 0; I < 4; ++I) {
      SCOPED_TRACE(Texts[I].toStdString());
      const QString Row = QStringLiteral("SELECT CONCAT(HEX(CONVERT(v USING utf8mb4)), ':', "
                                         "HEX(CONVERT(t USING utf8mb4))) FROM %1 WHERE id = %2")
                              .arg(Table)
                              .arg(I + 2);
      if (C.Whole || I == 0)
        EXPECT_EQ(ServerValue(Other, Row), Hex(Texts[I]) + u':' + Hex(Memo(Texts[I])));
      else
        EXPECT_EQ(ServerValue(Other, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = %2").arg(Table).arg(I + 2)),
                  QStringLiteral("0"));
    }
    EXPECT_EQ(Refusals.size(), C.Whole ? 0 : 3);
    for (const QString &R : Refusals)
      EXPECT_TRUE(R.contains(QStringLiteral("Incorrect string value")) && R.contains(u'v')) << R.toStdString();
    // Read again: what the server holds, whole.
    D->Close();
    D->Open();
    EXPECT_EQ(D->RecordCount(), C.Whole ? 5 : 2);
    ASSERT_TRUE(Find(D, 2));
    EXPECT_EQ(D->FieldByName(QStringLiteral("t"))->AsString(), Memo(Texts[0]));
    if (C.Whole) {
      ASSERT_TRUE(Find(D, 5));
      EXPECT_EQ(D->FieldByName(QStringLiteral("v"))->AsString(), Texts[3]);
      EXPECT_EQ(D->FieldByName(QStringLiteral("t"))->AsString(), Memo(Texts[3]));
    }
  }
}
