#pragma once
// The test server: KELMO_MARIADB_DIR names the folder of the private server
// that the CTest fixture started (socket DIR/s.sock); KELMO_MYSQL_SOCKET,
// KELMO_MYSQL_HOST and KELMO_MYSQL_PORT point elsewhere. Every test process
// works in a database of its own (kt_<pid>), dropped when the process ends,
// so test cases can run in parallel.

#include "platform/data/MySQL.h"

#include <gtest/gtest.h>

#include <QFile>
#include <unistd.h>

struct TTestServer {
  QString Socket;
  QString Host;
  int Port = 0;

  static const TTestServer &Get() {
    static const TTestServer Server = [] {
      TTestServer S;
      const QString Dir = qEnvironmentVariable("KELMO_MARIADB_DIR");
      S.Socket = qEnvironmentVariable("KELMO_MYSQL_SOCKET", Dir.isEmpty() ? QString() : Dir + QStringLiteral("/s.sock"));
      S.Host = qEnvironmentVariable("KELMO_MYSQL_HOST");
      S.Port = qEnvironmentVariableIntValue("KELMO_MYSQL_PORT");
      if (S.Port == 0 && !Dir.isEmpty()) {
        QFile PortFile(Dir + QStringLiteral("/port"));
        if (PortFile.open(QIODevice::ReadOnly))
          S.Port = PortFile.readAll().trimmed().toInt();
      }
      return S;
    }();
    return Server;
  }
  bool Configured() const { return !Socket.isEmpty() || !Host.isEmpty(); }

  static QString DatabaseName() { return QStringLiteral("kt_%1").arg(getpid()); }

  // A connected connection owned by Owner, in this process's database.
  static TMySQLConnection *Connect(TComponent *Owner, bool ViaTcp = false) {
    const TTestServer &S = Get();
    auto *C = new TMySQLConnection(Owner);
    C->UserName = QStringLiteral("root");
    if (ViaTcp) {
      C->HostName = QStringLiteral("127.0.0.1");
      C->Port = S.Port;
    } else if (!S.Host.isEmpty()) {
      C->HostName = S.Host;
      C->Port = S.Port;
    } else {
      C->HostName = QStringLiteral("localhost");
      C->UnixSocket = S.Socket;
    }
    C->Open();
    static bool Created = false;
    if (!Created) {
      C->ExecSQL(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4").arg(DatabaseName()));
      Created = true;
      ::testing::AddGlobalTestEnvironment(new TDropDatabase());
    }
    C->ExecSQL(QStringLiteral("USE %1").arg(DatabaseName()));
    return C;
  }

private:
  class TDropDatabase : public ::testing::Environment {
  public:
    void TearDown() override {
      try {
        TComponent Owner;
        TMySQLConnection *C = Connect(&Owner);
        C->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(DatabaseName()));
      } catch (...) {
      }
    }
  };
};

#define REQUIRE_TEST_SERVER()                                                                                     \
  do {                                                                                                            \
    if (!TTestServer::Get().Configured())                                                                         \
      GTEST_SKIP() << "no test server: run through ctest, or set KELMO_MARIADB_DIR or KELMO_MYSQL_SOCKET";      \
  } while (0)
