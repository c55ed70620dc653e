#pragma once
// What a data set offers the layers that read and write through a provider:
// whether it runs SQL, the command text it opens, and a statement with
// parameters run on its connection. "Supports" is a dynamic_cast; a data set
// without it is refreshed and resolved as any other.

#include "platform/data/ColumnValues.h"
#include "platform/rtl/Interface.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TDataSet;
class TParams;

// What the server answered to a statement that changes rows.
struct TStatementOutcome {
  int64_t Affected = 0; // rows changed, inserted or deleted
  int64_t Matched = -1; // rows an UPDATE's WHERE matched, changed or not (-1: not told)
  // The texts of the warnings of level Warning or Error (a value truncated,
  // rounded or refused under a mode that is not strict); notes are left out.
  std::vector<QString> Warnings;
  // The number an INSERT gave the table's AUTO_INCREMENT column (0: none).
  uint64_t InsertId = 0;
};

class IProviderSupport : public virtual IInterface {
public:
  // True when the data set's records come from an SQL statement (reopening
  // it reads them again).
  virtual bool PSIsSQLSupported() const = 0;
  // The statement the data set opens.
  virtual void PSSetCommandText(const QString &CommandText) = 0;
  // Runs a statement without rows on the data set's connection, the
  // parameters (nil: none) written in by name; returns the affected rows.
  virtual int64_t PSExecuteStatement(const QString &SQL, const TParams *Params) = 0;
  // The same for a statement that changes rows, with what the server told of
  // it (a data set that cannot tell more answers the affected rows alone).
  virtual TStatementOutcome PSExecuteChange(const QString &SQL, const TParams *Params) {
    TStatementOutcome Outcome;
    Outcome.Affected = PSExecuteStatement(SQL, Params);
    return Outcome;
  }
  // Opens a statement with rows on the data set's connection (an open data
  // set the caller owns).
  virtual std::unique_ptr<TDataSet> PSOpenStatement(const QString &SQL, const TParams *Params) = 0;
  // The table the rows come from ("" when they come from several or none),
  // and the column a field reads ("" for a computed one).
  virtual QString PSGetTableName() const = 0;
  virtual QString PSGetColumnName(const QString &FieldName) const = 0;
  // The server's description of a field's column (Unknown when not told).
  virtual TServerColumn PSGetServerColumn(const QString &FieldName) const {
    (void)FieldName;
    return {};
  }
  // An identifier quoted for the data set's SQL.
  virtual QString PSQuoteIdentifier(const QString &Name) const = 0;
  // Transactions of the connection: started, ended (committed or rolled back),
  // and whether one is active (one its caller did not start is left alone).
  virtual void PSStartTransaction() = 0;
  virtual void PSEndTransaction(bool Commit) = 0;
  virtual bool PSInTransaction() const = 0;
};
