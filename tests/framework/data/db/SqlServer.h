#pragma once
// The private test server through the platform's MySQL connection: cp1250 on
// the wire, one statement per call (multi-statements off, so the server itself
// refuses a second statement). Results are read from the connection's client
// handle, so texts arrive with their exact bytes (NUL included), and a
// statement can be prepared to check that it parses.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TMySQLConnection;

struct TSqlResult {
  bool Ok = false;
  QString Error;
  QStringList Columns;
  // Cell texts (exact, NUL characters included); nullopt for SQL NULL.
  std::vector<std::vector<std::optional<QString>>> Rows;
  long long Affected = 0;
};

class TSqlServer {
public:
  // The shared connection to a fresh database of this process (dropped at
  // exit); nullptr (with a reason) when the server is not reachable.
  static TSqlServer *Get(QString *Why = nullptr);
  // A new connection to the server in Dir, in a fresh database of this process,
  // in the session the connection sets up itself (the server's own sql_mode as
  // the connection adjusts it); nullptr (with a reason) when unreachable.
  static std::unique_ptr<TSqlServer> Open(const QString &Dir, QString *Why = nullptr);
  ~TSqlServer();

  TSqlResult Run(const QString &Sql);
  // Runs and fails the current test on an error.
  TSqlResult MustRun(const QString &Sql);
  // The server parses (and resolves the names of) one statement without running it.
  bool Prepares(const QString &Sql, QString *Error = nullptr);
  TMySQLConnection *Connection() const { return FConnection; }
  // The single value of a one-row, one-column query.
  std::optional<QString> Value(const QString &Sql);

private:
  TMySQLConnection *FConnection = nullptr;
  QString FDatabase;
};

// Skips the test when there is no server.
#define KELMO_REQUIRE_SERVER(Var)                                                                                   \
  QString Var##Why;                                                                                                 \
  TSqlServer *Var = TSqlServer::Get(&Var##Why);                                                                     \
  if (!Var)                                                                                                         \
    GTEST_FAIL() << "no MariaDB server: " << Var##Why.toStdString();
