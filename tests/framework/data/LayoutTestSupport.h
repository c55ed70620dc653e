#pragma once
// The data set of the layout tests and its field order.

#include "framework/data/JDBUtils.h"
#include "platform/data/ClientDataSet.h"

#include <QStringList>
#include <memory>

// ID integer, NAME string(20), CREATED date, AMOUNT float; persistent fields
// with the platform's defaults, the data set closed.
inline std::unique_ptr<TClientDataSet> LayoutOrders() {
  auto D = std::make_unique<TClientDataSet>();
  D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
  D->FieldDefs().Add(QStringLiteral("CREATED"), ftDate);
  D->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
  CreateFieldsFromDefs(D.get(), false);
  return D;
}

// The field names in field order, joined with ",".
inline QString LayoutFieldOrder(TDataSet *D) {
  QStringList Names;
  for (int I = 0; I < D->FieldCount(); ++I)
    Names << D->Fields()[I]->FieldName();
  return Names.join(u',');
}
