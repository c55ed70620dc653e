#pragma once
// What a data set offers the layers that read and write through a provider:
// whether it runs SQL, the command text it opens, and a statement with
// parameters run on its connection. "Supports" is a dynamic_cast; a data set
// without it is refreshed and resolved as any other.

#include "platform/rtl/Interface.h"

#include <QString>
#include <cstdint>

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
};
