#pragma once
// The database of the database benchmarks, kelmo_bench, on the tests' server
// when KELMO_MARIADB_DIR (or KELMO_MYSQL_SOCKET) names one, else on a private
// server in the benchmark's build folder (KELMO_BENCH_DB_DIR) on Port, stopped
// when the benchmark ends (tests/MariaDbServer.h).

#include "tests/MariaDbServer.h"

// A connection in kelmo_bench owned by Owner; nil (and why) without a server.
inline TMySQLConnection *BenchConnection(TComponent *Owner, int Port, QString *Why = nullptr) {
  const TMariaDbServer *Server = TMariaDbServer::SharedOrPrivate(QStringLiteral(KELMO_BENCH_DB_DIR), Port, Why);
  if (!Server)
    return nullptr;
  return Server->Connect(Owner, QStringLiteral("kelmo_bench"));
}

// A benchmark's connection in kelmo_bench, or nil and why there is none.
struct TBenchServer {
  TComponent Owner;
  TMySQLConnection *Conn = nullptr;
  QString Why;
  explicit TBenchServer(int Port) { Conn = BenchConnection(&Owner, Port, &Why); }
};

// Rows of Table in kelmo_bench, -1 when it does not exist.
inline int64_t BenchTableRows(TMySQLConnection *Conn, const QString &Table) {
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
  return Q.Fields()[0]->AsLargeInt();
}

// Ends a benchmark whose server (S.Conn, S.Why) is missing, with the reason.
#define REQUIRE_SERVER(S)                                                                                          \
  if (!(S).Conn) {                                                                                                 \
    State.SkipWithError(("no server: " + (S).Why.toStdString()).c_str());                                          \
    return;                                                                                                        \
  }
