#pragma once
// Runs a script statement by statement over a MySQL connection: the script is
// split first, each statement's macros are substituted from the macro
// parameters, and every statement that is not a query is executed with the
// execution parameters (":name" placeholders). Queries in a script are never
// executed.

#include "framework/data/JSqlItems.h"

#include <cstdint>

class TMySQLConnection;
class TParams;

class TSQLStatementExecutor {
public:
  TSQLStatementExecutor() = default;
  TSQLStatementExecutor(const TSQLStatementExecutor &) = delete;
  TSQLStatementExecutor &operator=(const TSQLStatementExecutor &) = delete;

  TParams *MacroParams = nullptr; // not owned
  TParams *ExecParams = nullptr;  // not owned
  QString Text;
  QString CurrentStatement;
  bool Split = true;
  TSQLTextCollection &Statements() { return FStatements; }

  // The current statement with the execution parameters; its affected rows,
  // -1 without a connection.
  int64_t ExecuteCurrent(TMySQLConnection *Connection);
  // Nothing for an empty text; else the statements are rebuilt, split or whole.
  void PrepareStatements();
  // A given text replaces the stored one; every statement that is not a query
  // runs; the rows of the last one run, -1 when none ran.
  int64_t ExecuteText(TMySQLConnection *Connection, const QString &NewText = QString());
  int64_t ExecuteWith(TMySQLConnection *Connection, const QString &NewText, TParams *Macros, TParams *Params);
  static int64_t ExecuteScript(TMySQLConnection *Connection, const QString &Script, TParams *Macros,
                               TParams *Params);

private:
  TSQLTextCollection FStatements;
};
