#include "SqlServer.h"

#include "platform/rtl/AnsiCodePage.h"

#include <gtest/gtest.h>
#include <mysql.h>
#include <unistd.h>

namespace {

QString LastError(MYSQL *Conn) { return QString::fromUtf8(mysql_error(Conn)); }

} // namespace

TSqlServer *TSqlServer::Get(QString *Why) {
  static TSqlServer *Server = nullptr;
  static QString Failure;
  if (Server || !Failure.isEmpty()) {
    if (Why)
      *Why = Failure;
    return Server;
  }
  const QByteArray Socket = qgetenv("KELMO_MARIADB_SOCKET");
  if (Socket.isEmpty()) {
    Failure = QStringLiteral("KELMO_MARIADB_SOCKET is not set");
  } else {
    MYSQL *Conn = mysql_init(nullptr);
    if (!mysql_real_connect(Conn, nullptr, "root", nullptr, nullptr, 0, Socket.constData(), 0)) {
      Failure = LastError(Conn);
      mysql_close(Conn);
    } else {
      mysql_set_character_set(Conn, "cp1250");
      auto *S = new TSqlServer;
      S->FConn = Conn;
      // A database of this process: CTest runs the tests in parallel.
      const QByteArray Db = "kelmo_sqltext_" + QByteArray::number(qint64(getpid()));
      for (const QByteArray &Sql :
           {"DROP DATABASE IF EXISTS " + Db, "CREATE DATABASE " + Db + " CHARACTER SET cp1250 COLLATE cp1250_bin",
            "USE " + Db, QByteArray("SET sql_mode = 'STRICT_ALL_TABLES'")})
        if (mysql_query(Conn, Sql.constData()))
          Failure = LastError(Conn);
      if (Failure.isEmpty()) {
        Server = S;
        static struct TDropAtExit {
          MYSQL *Conn;
          QByteArray Db;
          ~TDropAtExit() {
            mysql_query(Conn, ("DROP DATABASE IF EXISTS " + Db).constData());
            mysql_close(Conn);
          }
        } Drop{Conn, Db};
      }
    }
  }
  if (Why)
    *Why = Failure;
  return Server;
}

TSqlResult TSqlServer::Run(const QString &Sql) {
  TSqlResult R;
  bool Representable = true;
  const QByteArray Bytes = WideToAnsi(Sql, &Representable);
  if (!Representable) {
    R.Error = QStringLiteral("text not representable in cp1250");
    return R;
  }
  if (mysql_real_query(FConn, Bytes.constData(), Bytes.size())) {
    R.Error = LastError(FConn);
    return R;
  }
  MYSQL_RES *Res = mysql_store_result(FConn);
  if (Res) {
    const unsigned Cols = mysql_num_fields(Res);
    MYSQL_FIELD *Fields = mysql_fetch_fields(Res);
    for (unsigned I = 0; I < Cols; ++I)
      R.Columns << AnsiToWide(Fields[I].name, Fields[I].name_length);
    while (MYSQL_ROW Row = mysql_fetch_row(Res)) {
      const unsigned long *Len = mysql_fetch_lengths(Res);
      std::vector<std::optional<QString>> Cells;
      for (unsigned I = 0; I < Cols; ++I)
        Cells.push_back(Row[I] ? std::optional<QString>(AnsiToWide(Row[I], qsizetype(Len[I]))) : std::nullopt);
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
  const QByteArray Bytes = WideToAnsi(Sql);
  MYSQL_STMT *Stmt = mysql_stmt_init(FConn);
  const bool Ok = mysql_stmt_prepare(Stmt, Bytes.constData(), Bytes.size()) == 0;
  if (!Ok && Error)
    *Error = QString::fromUtf8(mysql_stmt_error(Stmt));
  mysql_stmt_close(Stmt);
  return Ok;
}

std::optional<QString> TSqlServer::Value(const QString &Sql) {
  const TSqlResult R = MustRun(Sql);
  if (!R.Ok || R.Rows.size() != 1 || R.Rows[0].size() != 1) {
    ADD_FAILURE() << "not one value: " << Sql.toStdString();
    return std::nullopt;
  }
  return R.Rows[0][0];
}
