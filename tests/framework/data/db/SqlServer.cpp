/*
 * Gives tests a scratch MariaDB database and runs SQL text in it, handing results and server
 * errors back as plain values. Opening connects, creates the database and makes it current; the
 * destructor drops it again. Running a statement is the base on which the checked run and the
 * single-value read are built, while the prepare check asks the server about a statement without
 * executing it.
 */
#include "SqlServer.h"

#include "MariaDbServer.h"

#include <gtest/gtest.h>
#include <mysql.h>
#include <unistd.h>

namespace {

QString LastError(MYSQL *Conn) { return QString::fromUtf8(mysql_error(Conn)); }

} // namespace

std::unique_ptr<TSqlServer> TSqlServer::Open(const QString &Dir, QString *Why) {
  if (Dir.isEmpty()) {
    if (Why)
      *Why = QStringLiteral("no server folder given");
    return nullptr;
  }
  static int Serial = 0;
  auto Server = std::make_unique<TSqlServer>();
  // No owner is passed, so the destructor deletes the connection; storing it before Open() means a
  // failed connect frees it too.
  TMySQLConnection *Connection = TMariaDbServer::InDir(Dir).NewConnection(nullptr);
  Server->FConnection = Connection;
  try {
    Connection->Open();
    // A database of this process: CTest runs the tests in parallel.
    const QString Db = QStringLiteral("kelmo_sqltext_%1_%2").arg(qint64(getpid())).arg(++Serial);
    // Process 4242 opening its second server gets kelmo_sqltext_4242_2; process ids recur, so a
    // leftover of that name goes first.
    Connection->ExecSQL(u"DROP DATABASE IF EXISTS "_qs + Db);
    Connection->ExecSQL(u"CREATE DATABASE "_qs + Db + u" CHARACTER SET cp1250 COLLATE cp1250_bin"_qs);
    Connection->ExecSQL(u"USE "_qs + Db);
    Server->FDatabase = Db;
  } catch (const Exception &E) {
    if (Why)
      *Why = E.Message();
    return nullptr;
  }
  return Server;
}

TSqlServer::~TSqlServer() {
  if (!FConnection)
    return;
  // An exception must not leave a destructor, so a failed drop is swallowed and the connection is
  // still deleted.
  try {
    if (!FDatabase.isEmpty())
      FConnection->ExecSQL(u"DROP DATABASE IF EXISTS "_qs + FDatabase);
  } catch (const Exception &) {
  }
  delete FConnection;
}

// The first call opens the server and later calls share it. A failure's text is kept, so the next
// calls return null with the same reason instead of trying again.
TSqlServer *TSqlServer::Get(QString *Why) {
  static std::unique_ptr<TSqlServer> Server;
  static QString Failure;
  if (!Server && Failure.isEmpty()) {
    const QString Dir = qEnvironmentVariable("KELMO_MARIADB_DIR");
    if (Dir.isEmpty())
      Failure = QStringLiteral("KELMO_MARIADB_DIR is not set");
    else if ((Server = Open(Dir, &Failure)))
      Server->MustRun(u"SET sql_mode = 'STRICT_ALL_TABLES'"_qs);
  }
  if (Why)
    *Why = Failure;
  return Server.get();
}

TSqlResult TSqlServer::Run(const QString &Sql) {
  TSqlResult R;
  MYSQL *FConn = FConnection->Handle();
  try {
    FConnection->RealQuery(FConnection->Encode(Sql));
  } catch (const Exception &E) {
    R.Error = E.Message();
    return R;
  }
  // Null means either a statement without a result set or a failed read; a nonzero field count
  // below tells the failure.
  MYSQL_RES *Res = mysql_store_result(FConn);
  if (Res) {
    const unsigned Cols = mysql_num_fields(Res);
    MYSQL_FIELD *Fields = mysql_fetch_fields(Res);
    for (unsigned I = 0; I < Cols; ++I)
      R.Columns << FConnection->Decode(Fields[I].name, Fields[I].name_length);
    while (MYSQL_ROW Row = mysql_fetch_row(Res)) {
      // Lengths belong to the current row and keep cells with embedded zero bytes whole. A null
      // cell pointer is SQL NULL, kept apart from an empty string.
      const unsigned long *Len = mysql_fetch_lengths(Res);
      std::vector<std::optional<QString>> Cells;
      for (unsigned I = 0; I < Cols; ++I)
        Cells.push_back(Row[I] ? std::optional<QString>(FConnection->Decode(Row[I], qsizetype(Len[I]))) : std::nullopt);
      R.Rows.push_back(std::move(Cells));
    }
    mysql_free_result(Res);
  } else if (mysql_field_count(FConn) != 0) {
    R.Error = LastError(FConn);
    return R;
  }
  R.Affected = (long long)mysql_affected_rows(FConn);
  // Only one statement may ever have run.
  if (mysql_more_results(FConn)) {
    R.Error = QStringLiteral("more than one result");
    return R;
  }
  R.Ok = true;
  return R;
}

TSqlResult TSqlServer::MustRun(const QString &Sql) {
  TSqlResult R = Run(Sql);
  EXPECT_TRUE(R.Ok) << Sql.toStdString() << "\n  -> " << R.Error.toStdString();
  return R;
}

bool TSqlServer::Prepares(const QString &Sql, QString *Error) {
  const QByteArray Bytes = FConnection->Encode(Sql);
  MYSQL_STMT *Stmt = mysql_stmt_init(FConnection->Handle());
  const bool Ok = mysql_stmt_prepare(Stmt, Bytes.constData(), Bytes.size()) == 0;
  if (!Ok && Error)
    *Error = QString::fromUtf8(mysql_stmt_error(Stmt));
  mysql_stmt_close(Stmt);
  return Ok;
}

// A NULL value and a failure both give nullopt, but only the failure also fails the test.
std::optional<QString> TSqlServer::Value(const QString &Sql) {
  const TSqlResult R = MustRun(Sql);
  if (!R.Ok || R.Rows.size() != 1 || R.Rows[0].size() != 1) {
    ADD_FAILURE() << "not one value: " << Sql.toStdString();
    return std::nullopt;
  }
  return R.Rows[0][0];
}
