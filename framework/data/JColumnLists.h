#pragma once
// The value lists of a table's ENUM and SET columns, read from the server's catalogue
// (information_schema.COLUMNS), so a field can refuse a value its column would not store
// when it is typed rather than when it is saved.

#include "platform/data/Fields.h"

#include <QString>
#include <map>

class TMySQLConnection;

// Column name (lower case) to its list, for every ENUM and SET column of Table ("table"
// in the connection's database, or "database.table"). Raises what the server raises.
std::map<QString, TFieldValueList> ReadColumnValueLists(TMySQLConnection *Connection, const QString &Table);

// The members of a COLUMN_TYPE text such as "enum('a','it''s')" or "set('x','y')" (the
// server doubles a quote and escapes a backslash and the control characters); False, List
// untouched, for a text of another type or one that does not parse.
bool ParseColumnTypeList(const QString &ColumnType, TFieldValueList &List);
