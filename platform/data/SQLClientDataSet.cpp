/*
 * Joins a client data set to a query and a provider of its own. The connection and the statement
 * live in the inner query, and the accessors here pass them on; Params belong to the client data
 * set and are rebuilt from each new statement.
 */
#include "platform/data/SQLClientDataSet.h"

#include "platform/data/MySQL.h"
#include "platform/data/Provider.h"

TSQLClientDataSet::TSQLClientDataSet(TComponent *AOwner)
    : TSQLClientDataSet(AOwner, new TMySQLQuery(nullptr), new TDataSetProvider(nullptr)) {}

TSQLClientDataSet::TSQLClientDataSet(TComponent *AOwner, TMySQLQuery *InnerDataSet, TDataSetProvider *InnerProvider)
    : TClientDataSet(AOwner), FInnerDataSet(InnerDataSet), FInnerProvider(InnerProvider) {
  // Owned through the object tree, never streamed as components of the owner.
  FInnerDataSet->setParent(this);
  FInnerProvider->setParent(this);
  FInnerProvider->SetDataSet(FInnerDataSet);
  FInnerProvider->SetOptions(FInnerProvider->Options() | poAllowCommandText);
  SetProvider(FInnerProvider);
}

// Closes and lets go of the provider while the inner objects still exist; as children they are
// deleted later, by the QObject destructor.
TSQLClientDataSet::~TSQLClientDataSet() {
  CloseOnDestroy();
  SetProvider(nullptr);
}

TMySQLConnection *TSQLClientDataSet::Connection() const { return FInnerDataSet->Connection(); }

void TSQLClientDataSet::SetConnection(TMySQLConnection *Value) {
  CheckInactive();
  FInnerDataSet->SetConnection(Value);
}

QString TSQLClientDataSet::CommandText() const { return FInnerDataSet->SQL(); }

void TSQLClientDataSet::SetCommandText(const QString &Value) {
  CheckInactive();
  FInnerDataSet->SetSQL(Value);
  // Bound values are set aside by name, as the list is parsed anew: going from ":a" to ":a, :b"
  // with a = 5 leaves a at 5. Unbound parameters are copied without a value.
  TParams Old;
  for (int I = 0; I < Params().Count(); ++I) {
    TParam *P = Old.CreateParam(Params()[I]->DataType(), Params()[I]->Name());
    if (Params()[I]->Bound())
      P->SetValue(Params()[I]->Value());
  }
  Params().Clear();
  Params().ParseSQL(Value, true);
  Params().AssignValues(Old);
}
