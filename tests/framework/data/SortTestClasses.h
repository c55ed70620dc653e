#pragma once
// Data sets of the sort agent's tests: one that publishes IndexFieldNames
// only, and a grid column stand-in that publishes its FieldName.

#include "platform/data/TestDataSet.h"

class TFieldNamesDataSet : public TTestDataSet {
  Q_OBJECT
  Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)

public:
  using TTestDataSet::TTestDataSet;
  const QString &IndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const QString &Value) { FIndexFieldNames = Value; }

private:
  QString FIndexFieldNames;
};

class TColumnStandIn : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString FieldName MEMBER FieldName)

public:
  QString FieldName;
};
