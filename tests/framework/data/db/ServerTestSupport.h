#pragma once
// What the framework's server tests share: the framework's own tables loaded
// into the test database, and values read back by plain SQL.

#include "framework/data/JSqlExecutor.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/rtl/Exception.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

// Runs tools/framework-schema.sql on Conn; fails the test when it cannot be read.
inline void LoadFrameworkSchema(TMySQLConnection *Conn) {
  QFile File(qEnvironmentVariable("KELMO_SOURCE_DIR") + QStringLiteral("/tools/framework-schema.sql"));
  ASSERT_TRUE(File.open(QIODevice::ReadOnly)) << File.fileName().toStdString();
  TSQLStatementExecutor::ExecuteScript(Conn, QString::fromUtf8(File.readAll()), nullptr, nullptr);
}

// The single value of a query on Conn ('' for NULL or no row); the server's
// error text, prefixed "error: ", when it fails.
inline QString ServerValue(TMySQLConnection *Conn, const QString &SQL) {
  try {
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(SQL);
    Q.Open();
    return Q.IsEmpty() || Q.Fields()[0]->IsNull() ? QString() : Q.Fields()[0]->AsString();
  } catch (const Exception &E) {
    return QStringLiteral("error: ") + E.Message();
  }
}

// Every row of a query on Conn, its columns joined by "|" ("<null>" for NULL).
inline QStringList Rows(TMySQLConnection *Conn, const QString &SQL) {
  TMySQLQuery Q;
  Q.SetConnection(Conn);
  Q.SetSQL(SQL);
  Q.Open();
  QStringList Out;
  for (; !Q.Eof(); Q.Next()) {
    QStringList Cells;
    for (int I = 0; I < Q.FieldCount(); ++I)
      Cells << (Q.Fields()[I]->IsNull() ? QStringLiteral("<null>") : Q.Fields()[I]->AsString());
    Out << Cells.join(QLatin1Char('|'));
  }
  return Out;
}
