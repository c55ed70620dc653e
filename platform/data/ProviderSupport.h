#pragma once
// What a data set offers the layers that read and write through a provider:
// whether it runs SQL, the command text it opens, and a statement with
// parameters run on its connection. "Supports" is a dynamic_cast; a data set
// without it is refreshed and resolved as any other.

#include "platform/rtl/Interface.h"

#include <QString>
#include <cstdint>
#include <memory>

class TDataSet;
class TParams;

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
  // Opens a statement with rows on the data set's connection (an open data
  // set the caller owns).
  virtual std::unique_ptr<TDataSet> PSOpenStatement(const QString &SQL, const TParams *Params) = 0;
  // The table the rows come from ("" when they come from several or none),
  // and the column a field reads ("" for a computed one).
  virtual QString PSGetTableName() const = 0;
  virtual QString PSGetColumnName(const QString &FieldName) const = 0;
  // Whether a field reads a column the server numbers itself (AUTO_INCREMENT),
  // and the number the last INSERT on the data set's connection gave it.
  virtual bool PSIsAutoIncrement(const QString &FieldName) const = 0;
  virtual uint64_t PSLastInsertId() const = 0;
  // An identifier quoted for the data set's SQL.
  virtual QString PSQuoteIdentifier(const QString &Name) const = 0;
  // Transactions of the connection: started, ended (committed or rolled back),
  // and whether one is active (one its caller did not start is left alone).
  virtual void PSStartTransaction() = 0;
  virtual void PSEndTransaction(bool Commit) = 0;
  virtual bool PSInTransaction() const = 0;
};
