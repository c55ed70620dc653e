#pragma once
// The MariaDB server of the database benchmarks: KELMO_MYSQL_SOCKET or
// KELMO_MARIADB_DIR when set, else a private server started in the benchmark's
// build folder (KELMO_BENCH_DB_DIR) on Port and stopped when the benchmark ends.
// Conn is nil when no server could be had; the benchmark then skips.

#include "platform/classes/Component.h"
#include "platform/data/MySQL.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

struct TBenchServer {
  bool Started = false;
  TComponent Owner;
  TMySQLConnection *Conn = nullptr;

  explicit TBenchServer(int Port) {
    QString Socket = qEnvironmentVariable("KELMO_MYSQL_SOCKET");
    if (Socket.isEmpty() && qEnvironmentVariableIsSet("KELMO_MARIADB_DIR"))
      Socket = qEnvironmentVariable("KELMO_MARIADB_DIR") + QStringLiteral("/s.sock");
    if (Socket.isEmpty()) {
      const QByteArray Cmd = QByteArray(KELMO_SOURCE_DIR) + "/tools/mariadb-local.sh start " + KELMO_BENCH_DB_DIR +
                             " " + QByteArray::number(Port) + " >/dev/null";
      if (std::system(Cmd.constData()) != 0)
        return;
      Started = true;
      Socket = QString::fromUtf8(KELMO_BENCH_DB_DIR) + QStringLiteral("/s.sock");
    }
    Conn = new TMySQLConnection(&Owner);
    Conn->HostName = QStringLiteral("localhost");
    Conn->UnixSocket = Socket;
    Conn->UserName = QStringLiteral("root");
    Conn->Open();
    Conn->ExecSQL(QStringLiteral("CREATE DATABASE IF NOT EXISTS kelmo_bench"));
    Conn->ExecSQL(QStringLiteral("USE kelmo_bench"));
  }

  TBenchServer(const TBenchServer &) = delete;
  TBenchServer &operator=(const TBenchServer &) = delete;

  ~TBenchServer() {
    if (Conn) {
      Owner.RemoveComponent(Conn);
      delete Conn;
    }
    if (Started) {
      const QByteArray Cmd =
          QByteArray(KELMO_SOURCE_DIR) + "/tools/mariadb-local.sh stop " + KELMO_BENCH_DB_DIR + " >/dev/null";
      if (std::system(Cmd.constData()) != 0)
        std::fprintf(stderr, "stopping the benchmark server failed\n");
    }
  }

  // Rows of Table, -1 when it does not exist.
  int TableRows(const QString &Table) {
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'kelmo_bench' "
                            "AND table_name = '%1'")
                 .arg(Table));
    Q.Open();
    if (Q.Fields()[0]->AsInteger() != 1)
      return -1;
    Q.Close();
    Q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Table));
    Q.Open();
    return Q.Fields()[0]->AsInteger();
  }
};
