// A server that goes away: between two opens and during one. The connection
// notices, closes itself and connects again at the next open; nothing is run
// twice by itself. These cases kill the server of their own (OwnServer).

#include "TestServer.h"
#include "platform/data/SQLClientDataSet.h"
#include "platform/rtl/Scope.h"

#include <thread>

namespace {

class OwnServerLoss : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_OWN_TEST_SERVER();
    Conn = TTestServer::Own().NewConnection(&Owner);
    Conn->Open();
    Conn->ExecSQL(QStringLiteral("CREATE DATABASE IF NOT EXISTS loss"));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS loss.t (id INT)"));
    Conn->ExecSQL(QStringLiteral("DELETE FROM loss.t"));
    Conn->ExecSQL(QStringLiteral("INSERT INTO loss.t VALUES (1), (2)"));
    Q = new TMySQLQuery(&Owner);
    Q->SetConnection(Conn);
    Q->SetSQL(QStringLiteral("SELECT COUNT(*) AS n FROM loss.t"));
  }
  // The server is back (a failed case must not leave it down for the next).
  void TearDown() override {
    if (TTestServer::Own().Configured()) {
      START_SERVER(TTestServer::Own());
    }
  }
  int64_t Rows() {
    Q->Close();
    Q->Open();
    return Q->FieldByName(QStringLiteral("n"))->AsLargeInt();
  }
  static bool IsLoss(const std::function<void()> &Fn) {
    try {
      Fn();
    } catch (const EMySQLError &E) {
      return TMySQLConnection::IsConnectionLoss(E.ErrorCode());
    }
    return false;
  }

  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  TMySQLQuery *Q = nullptr;
};

} // namespace

TEST_F(OwnServerLoss, BetweenTwoOpens) {
  EXPECT_EQ(Rows(), 2);
  EXPECT_TRUE(Q->Active());
  KILL_SERVER(TTestServer::Own());
  START_SERVER(TTestServer::Own());
  // The first statement finds the old session gone: the error says so, the
  // connection closes itself and its open query.
  EXPECT_TRUE(IsLoss([&] { Conn->ExecSQL(QStringLiteral("INSERT INTO loss.t VALUES (3)")); }));
  EXPECT_FALSE(Conn->Connected());
  EXPECT_FALSE(Q->Active());
  // The next open connects again; the INSERT was never run a second time.
  EXPECT_EQ(Rows(), 2);
  EXPECT_TRUE(Conn->Connected());

  // A read on the dropped session connects again and runs once: the first open
  // after the restart already gives the rows.
  KILL_SERVER(TTestServer::Own());
  START_SERVER(TTestServer::Own());
  EXPECT_EQ(Rows(), 2);
  EXPECT_TRUE(Conn->Connected());
}

// The restart between two reads: the read connects again (through the login hook,
// as every connect with LoginPrompt on), and only reads do; a write, or a read inside
// a transaction the restart ended, fails naming the loss and nothing runs twice.
TEST_F(OwnServerLoss, AReadReconnectsOnceAWriteNever) {
  int Logins = 0;
  SetLoginHook([&](TMySQLConnection *) { return ++Logins, true; });
  const TScopeExit Unhook([] { SetLoginHook(nullptr); });
  Conn->LoginPrompt = true;
  const auto Restart = [] {
    KILL_SERVER(TTestServer::Own());
    START_SERVER(TTestServer::Own());
  };
  struct TCase {
    const char *Step;
    bool Reconnects;
  } const Cases[] = {{"open", true}, {"describe", true}, {"insert", false}, {"open in a transaction", false}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Step);
    const std::string Step = C.Step;
    EXPECT_EQ(Rows(), 2);
    if (Step == "open in a transaction")
      Conn->StartTransaction();
    Restart();
    Logins = 0;
    const auto Run = [&] {
      if (Step == "insert")
        Conn->ExecSQL(QStringLiteral("INSERT INTO loss.t VALUES (3)"));
      else if (Step == "describe") {
        TMySQLQuery Describe;
        Describe.SetConnection(Conn);
        Describe.SetSQL(QStringLiteral("SELECT id FROM loss.t"));
        Describe.FieldDefs().Update();
        EXPECT_EQ(Describe.FieldDefs().Count(), 1);
      } else
        EXPECT_EQ(Rows(), 2);
    };
    if (C.Reconnects) {
      Run();
      EXPECT_EQ(Logins, 1);
      EXPECT_TRUE(Conn->Connected());
    } else {
      EXPECT_TRUE(IsLoss(Run));
      EXPECT_EQ(Logins, 0);
      EXPECT_FALSE(Conn->Connected());
      EXPECT_FALSE(Conn->InTransaction());
    }
    // Nothing was written twice, or at all: the table as the fixture left it.
    EXPECT_EQ(Rows(), 2);
  }
}

TEST_F(OwnServerLoss, DuringAnOpen) {
  TMySQLQuery Slow;
  Slow.SetConnection(Conn);
  Slow.SetSQL(QStringLiteral("SELECT id, SLEEP(30) AS s FROM loss.t"));
  std::thread Killer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    KILL_SERVER(TTestServer::Own());
  });
  EXPECT_TRUE(IsLoss([&] { Slow.Open(); }));
  Killer.join();
  EXPECT_FALSE(Slow.Active());
  EXPECT_FALSE(Conn->Connected());
  // While the server is down every open fails at once with a clear error.
  EXPECT_THROW(Rows(), EMySQLError);
  START_SERVER(TTestServer::Own());
  EXPECT_EQ(Rows(), 2);
  EXPECT_TRUE(Conn->Connected());
}

TEST_F(OwnServerLoss, WhileRowsStream) {
  TMySQLQuery Big;
  Big.SetConnection(Conn);
  // Far more than the socket holds, so the rows are still coming when the server dies.
  Big.SetSQL(QStringLiteral("SELECT seq, REPEAT('x', 200) AS pad FROM loss.seq_1_to_1000000"));
  Big.OpenForwardOnly();
  EXPECT_EQ(Big.Fields()[0]->AsInteger(), 1);
  KILL_SERVER(TTestServer::Own());
  EXPECT_TRUE(IsLoss([&] {
    while (!Big.Eof())
      Big.Next();
  }));
  // As for an open: the connection closed itself and its queries.
  EXPECT_FALSE(Big.Active());
  EXPECT_FALSE(Conn->Connected());
  START_SERVER(TTestServer::Own());
  EXPECT_EQ(Rows(), 2);
  EXPECT_TRUE(Conn->Connected());
}

// A client data set filling from the stream when the server dies: the open
// fails as a lost connection, nothing stays open, and the next open works.
TEST_F(OwnServerLoss, WhileAClientDataSetFills) {
  TSQLClientDataSet C;
  C.SetConnection(Conn);
  // Rows keep coming for seconds: every thousandth waits a little.
  C.SetCommandText(QStringLiteral("SELECT seq, IF(seq % 1000 = 0, SLEEP(0.05), 0) AS w FROM loss.seq_1_to_100000"));
  std::thread Killer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    KILL_SERVER(TTestServer::Own());
  });
  EXPECT_TRUE(IsLoss([&] { C.Open(); }));
  Killer.join();
  EXPECT_FALSE(C.Active());
  EXPECT_FALSE(Conn->Connected());
  START_SERVER(TTestServer::Own());
  EXPECT_EQ(Rows(), 2);
  C.SetCommandText(QStringLiteral("SELECT seq FROM loss.seq_1_to_5000"));
  C.Open();
  EXPECT_EQ(C.RecordCount(), 5000);
}
