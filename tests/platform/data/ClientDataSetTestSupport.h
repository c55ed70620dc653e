#pragma once
// Shared set-up of the client data set's tests: a data set of named fields,
// the values of one field in the order the data set shows them, and the
// data set as text (every record's values), so two data sets or two moments
// of one compare at a glance.

#include "platform/data/ClientDataSet.h"

#include <QStringList>
#include <initializer_list>
#include <vector>

struct TFieldSpec {
  const char *Name;
  TFieldType Type;
  int Size = 0;
};

// An open, empty client data set with the fields, owned by Owner.
inline TClientDataSet *MakeClientDataSet(TComponent *Owner, std::initializer_list<TFieldSpec> Fields) {
  auto *D = new TClientDataSet(Owner);
  for (const TFieldSpec &F : Fields)
    D->FieldDefs().Add(QString::fromLatin1(F.Name), F.Type, F.Size);
  D->CreateDataSet();
  return D;
}

// The text of Field in every record, in the data set's order ("<null>" for Null).
inline QStringList Column(TDataSet *D, const QString &Field) {
  QStringList Result;
  const TBookmark Here = D->GetBookmark();
  for (D->First(); !D->Eof(); D->Next()) {
    TField *F = D->FieldByName(Field);
    Result << (F->IsNull() ? QStringLiteral("<null>") : F->AsString());
  }
  if (!Here.isEmpty() && D->BookmarkValid(Here))
    D->GotoBookmark(Here);
  return Result;
}

// Every record as "v1|v2|..." in the data set's order.
inline QStringList Records(TDataSet *D) {
  QStringList Result;
  for (D->First(); !D->Eof(); D->Next()) {
    QStringList Values;
    for (int I = 0; I < D->FieldCount(); ++I) {
      TField *F = D->Fields()[I];
      Values << (F->IsNull() ? QStringLiteral("<null>") : F->AsString());
    }
    Result << Values.join(u'|');
  }
  return Result;
}
