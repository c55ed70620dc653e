#pragma once
// The test server: KELMO_MARIADB_DIR names the folder of the private server
// that the CTest fixture started (socket DIR/s.sock); KELMO_MYSQL_SOCKET,
// KELMO_MYSQL_HOST and KELMO_MYSQL_PORT point elsewhere. Every test process
// works in a database of its own (kt_<pid>), dropped when the process ends,
// so test cases can run in parallel.
//
// Own() is a second private server (KELMO_MARIADB_OWN_DIR) for the cases named
// "OwnServer...": they may kill, restart or reconfigure it, and CTest runs them
// one at a time.

#include "platform/data/MySQL.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <csignal>
#include <unistd.h>

struct TTestServer {
  QString Dir;
  QString Socket;
  QString Host;
  int Port = 0;

  static const TTestServer &Get() {
    static const TTestServer Server = [] {
      TTestServer S;
      S.Dir = qEnvironmentVariable("KELMO_MARIADB_DIR");
      S.Socket = qEnvironmentVariable("KELMO_MYSQL_SOCKET", S.Dir.isEmpty() ? QString() : S.Dir + QStringLiteral("/s.sock"));
      S.Host = qEnvironmentVariable("KELMO_MYSQL_HOST");
      S.Port = qEnvironmentVariableIntValue("KELMO_MYSQL_PORT");
      if (S.Port == 0)
        S.Port = S.PortOfDir();
      return S;
    }();
    return Server;
  }
  static const TTestServer &Own() {
    static const TTestServer Server = [] {
      TTestServer S;
      S.Dir = qEnvironmentVariable("KELMO_MARIADB_OWN_DIR");
      if (!S.Dir.isEmpty())
        S.Socket = S.Dir + QStringLiteral("/s.sock");
      S.Port = qEnvironmentVariableIntValue("KELMO_MARIADB_OWN_PORT");
      if (S.Port == 0)
        S.Port = S.PortOfDir();
      return S;
    }();
    return Server;
  }
  bool Configured() const { return !Socket.isEmpty() || !Host.isEmpty(); }

  // A connection to this server as root, not yet open.
  TMySQLConnection *NewConnection(TComponent *Owner) const {
    auto *C = new TMySQLConnection(Owner);
    C->UserName = QStringLiteral("root");
    C->HostName = QStringLiteral("localhost");
    C->UnixSocket = Socket;
    return C;
  }
  // Stops the server the hard way (SIGKILL), as a crash or a pulled cable would.
  void Kill() const {
    QFile Pid(Dir + QStringLiteral("/server.pid"));
    ASSERT_TRUE(Pid.open(QIODevice::ReadOnly)) << "no pid file in " << Dir.toStdString();
    const pid_t Server = pid_t(Pid.readAll().trimmed().toLongLong());
    ASSERT_GT(Server, 0);
    ASSERT_EQ(::kill(Server, SIGKILL), 0);
    for (int I = 0; I < 300 && ::kill(Server, 0) == 0; ++I)
      ::usleep(10000);
  }
  // Starts it again (after Kill) and waits until it answers.
  void Start() const {
    QProcess P;
    P.start(qEnvironmentVariable("KELMO_SOURCE_DIR") + QStringLiteral("/tools/mariadb-local.sh"),
            {QStringLiteral("start"), Dir, QString::number(Port)});
    ASSERT_TRUE(P.waitForFinished(120000));
    ASSERT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
  }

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
  int PortOfDir() const {
    QFile PortFile(Dir + QStringLiteral("/port"));
    return !Dir.isEmpty() && PortFile.open(QIODevice::ReadOnly) ? PortFile.readAll().trimmed().toInt() : 0;
  }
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
