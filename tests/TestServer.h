#pragma once
// The database tests' use of their servers (MariaDbServer.h): every test
// process works in a database of its own (kt_<pid>), dropped when the process
// ends, so test cases can run in parallel; the cases named "OwnServer..." use
// the second server, which they may kill, restart or reconfigure, and CTest
// runs them one at a time.

#include "MariaDbServer.h"

#include <gtest/gtest.h>

struct TTestServer {
  static const TMariaDbServer &Get() { return TMariaDbServer::Shared(); }
  static const TMariaDbServer &Own() { return TMariaDbServer::Own(); }
  static QString DatabaseName() { return QStringLiteral("kt_%1").arg(getpid()); }

  // A connected connection owned by Owner, in this process's database.
  static TMySQLConnection *Connect(TComponent *Owner, bool ViaTcp = false) {
    static bool Created = false;
    TMySQLConnection *C = Get().Connect(Owner, DatabaseName(), QStringLiteral("CHARACTER SET utf8mb4"), ViaTcp);
    if (!Created) {
      Created = true;
      ::testing::AddGlobalTestEnvironment(new TDropDatabase());
    }
    return C;
  }

private:
  class TDropDatabase : public ::testing::Environment {
  public:
    void TearDown() override {
      try {
        TComponent Owner;
        TMySQLConnection *C = Get().NewConnection(&Owner);
        C->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(DatabaseName()));
      } catch (...) {
      }
    }
  };
};

// Kills or starts a server; the test fails where it cannot.
// A query named Name on Conn, owned by Owner, not yet open.
inline TMySQLQuery *NewQuery(TComponent *Owner, TMySQLConnection *Conn, const QString &Name, const QString &SQL) {
  auto *Q = new TMySQLQuery(Owner);
  Q->SetName(Name);
  Q->SetConnection(Conn);
  Q->SetSQL(SQL);
  return Q;
}

#define KILL_SERVER(Server) ASSERT_EQ((Server).Kill(), QString())
#define START_SERVER(Server) ASSERT_EQ((Server).Start(), QString())

#define REQUIRE_OWN_TEST_SERVER()                                                                                 \
  do {                                                                                                            \
    if (!TTestServer::Own().Configured())                                                                         \
      GTEST_SKIP() << "no server of its own: run through ctest, or set KELMO_MARIADB_OWN_DIR";                  \
  } while (0)

#define REQUIRE_TEST_SERVER()                                                                                     \
  do {                                                                                                            \
    if (!TTestServer::Get().Configured())                                                                         \
      GTEST_SKIP() << "no test server: run through ctest, or set KELMO_MARIADB_DIR or KELMO_MYSQL_SOCKET";      \
  } while (0)
