/*
 * Runs the statements of an SQL text one after another on a connection, leaving out the queries.
 * The text is first turned into a statement list, then each statement has its macros substituted
 * and is passed on through CurrentStatement, where the parameter values are assigned before it is
 * executed.
 */
#include "framework/data/JSqlExecutor.h"

#include "framework/data/JSqlParams.h"
#include "platform/data/MySQL.h"

int64_t TSQLStatementExecutor::ExecuteCurrent(TMySQLConnection *Connection) {
  if (!Connection)
    return -1;
  TMySQLQuery Query;
  Query.SetConnection(Connection);
  Query.SetSQL(CurrentStatement);
  if (ExecParams)
    Query.Params().AssignValues(*ExecParams);
  return Query.ExecSQL();
}

void TSQLStatementExecutor::PrepareStatements() {
  if (Text.isEmpty())
    return;
  FStatements.Clear();
  if (Split)
    FStatements.SplitStatements(Text);
  else
    FStatements.AddText(Text);
}

int64_t TSQLStatementExecutor::ExecuteText(TMySQLConnection *Connection, const QString &NewText) {
  if (!NewText.isEmpty())
    Text = NewText;
  PrepareStatements();
  // The result is that of the last statement executed, not a sum; it stays -1 when the list holds
  // nothing but queries.
  int64_t Rows = -1;
  for (int I = 0; I < FStatements.Count(); ++I) {
    const TSQLTextItem *Item = FStatements.GetItem(I);
    if (Item->SQLType() == sqlQuery)
      continue;
    CurrentStatement = SubstituteParamMacros(Item->GetText(), MacroParams);
    Rows = ExecuteCurrent(Connection);
  }
  return Rows;
}

int64_t TSQLStatementExecutor::ExecuteWith(TMySQLConnection *Connection, const QString &NewText, TParams *Macros,
                                           TParams *Params) {
  Text = NewText;
  // Both pointers stay set after the call, so the objects must live as long as this executor may
  // run again.
  MacroParams = Macros;
  ExecParams = Params;
  return ExecuteText(Connection);
}

int64_t TSQLStatementExecutor::ExecuteScript(TMySQLConnection *Connection, const QString &Script, TParams *Macros,
                                             TParams *Params) {
  TSQLStatementExecutor Executor;
  return Executor.ExecuteWith(Connection, Script, Macros, Params);
}
