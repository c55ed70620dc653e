/*
 * Turns the server's description of ENUM and SET columns into value lists. ReadColumnValueLists
 * queries the catalogue for one table and hands each type text to ParseColumnTypeList, a character
 * scanner; a column whose text it refuses is left out of the map.
 */
#include "framework/data/JColumnLists.h"

#include "platform/data/MySQL.h"
#include "platform/data/Params.h"

bool ParseColumnTypeList(const QString &ColumnType, TFieldValueList &List) {
  const qsizetype Open = ColumnType.indexOf(QLatin1Char('('));
  if (Open < 0 || !ColumnType.endsWith(QLatin1Char(')')))
    return false;
  const QString Kind = ColumnType.left(Open).trimmed().toLower();
  if (Kind != QStringLiteral("enum") && Kind != QStringLiteral("set"))
    return false;
  QStringList Values;
  const qsizetype End = ColumnType.size() - 1;
  qsizetype I = Open + 1;
  while (I < End) {
    if (ColumnType[I] != QLatin1Char('\''))
      return false;
    QString Value;
    // Reads one member, starting past its opening quote. In 'it''s' the second quote has another
    // behind it, so one quote is added and the pair skipped, giving it's; a quote without a
    // partner ends the member.
    for (++I;; ++I) {
      if (I >= End)
        return false;
      const QChar C = ColumnType[I];
      if (C == QLatin1Char('\'')) {
        if (I + 1 < End && ColumnType[I + 1] == QLatin1Char('\'')) {
          Value += C;
          ++I;
          continue;
        }
        ++I;
        break;
      }
      // A backslash before n, r or 0 gives the control character; before another character it is
      // dropped and that character kept.
      if (C == QLatin1Char('\\') && I + 1 < End) {
        const QChar E = ColumnType[++I];
        Value += E == QLatin1Char('n') ? QChar(u'\n') : E == QLatin1Char('r') ? QChar(u'\r') : E == QLatin1Char('0') ? QChar(u'\0') : E;
        continue;
      }
      Value += C;
    }
    Values << Value;
    if (I < End) {
      if (ColumnType[I] != QLatin1Char(','))
        return false;
      ++I;
    }
  }
  // Reached only when the whole text has parsed; enum() skips the loop and gives an empty list.
  List.Values = Values;
  List.Set = Kind == QStringLiteral("set");
  return true;
}

std::map<QString, TFieldValueList> ReadColumnValueLists(TMySQLConnection *Connection, const QString &Table) {
  std::map<QString, TFieldValueList> Lists;
  if (!Connection || Table.isEmpty())
    return Lists;
  // The name splits at its first dot: db.t binds db and t, while a plain t takes its schema from
  // DATABASE().
  const qsizetype Dot = Table.indexOf(QLatin1Char('.'));
  TMySQLQuery Q;
  Q.SetConnection(Connection);
  Q.SetSQL(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLLATION_NAME FROM information_schema.COLUMNS "
                          "WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = :TableName AND DATA_TYPE IN ('enum', 'set')")
               .arg(Dot < 0 ? QStringLiteral("DATABASE()") : QStringLiteral(":SchemaName")));
  if (Dot >= 0)
    Q.ParamByName(QStringLiteral("SchemaName"))->SetAsString(Table.left(Dot));
  Q.ParamByName(QStringLiteral("TableName"))->SetAsString(Dot < 0 ? Table : Table.mid(Dot + 1));
  Q.Open();
  for (; !Q.Eof(); Q.Next()) {
    TFieldValueList List;
    if (!ParseColumnTypeList(Q.Fields()[1]->AsString(), List))
      continue;
    List.Nullable = Q.Fields()[2]->AsString().compare(QStringLiteral("YES"), Qt::CaseInsensitive) == 0;
    List.CaseInsensitive = Q.Fields()[3]->AsString().endsWith(QStringLiteral("_ci"), Qt::CaseInsensitive);
    Lists[Q.Fields()[0]->AsString().toLower()] = std::move(List);
  }
  return Lists;
}
