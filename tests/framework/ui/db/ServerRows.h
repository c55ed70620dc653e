#pragma once
// The rows of a statement read straight from the server, each as its cells
// joined by "|" ("<null>" for NULL): what a test compares against.

#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"

#include <QStringList>

inline QStringList ServerRows(TMySQLConnection *C, const QString &SQL) {
  TMySQLQuery Q;
  Q.SetConnection(C);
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
