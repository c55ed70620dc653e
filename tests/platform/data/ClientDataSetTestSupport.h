#pragma once
// Shared set-up of the client data set's tests: a data set of named fields,
// the values of one field in the order the data set shows them, and the
// data set as text (every record's values), so two data sets or two moments
// of one compare at a glance.

#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

#include <QStringList>
#include <cstring>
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

// Writes Text into a wide string or wide memo field of the record being edited as its
// UTF-16 units, past the field's check of whole characters: a store may hold half of a
// character that came in a packet written before the fields refused it.
inline void SetWideUnits(TField *F, const QString &Text) {
  if (F->DataType() == ftWideMemo) {
    static_cast<TBlobField *>(F)->SetAsBytes(TWideMemoField::ToUtf16Bytes(Text));
    return;
  }
  std::vector<uint8_t> Native(size_t(F->DataSize()), 0);
  const uint16_t Bytes = uint16_t(Text.size() * 2);
  memcpy(Native.data(), &Bytes, 2);
  memcpy(Native.data() + 2, Text.utf16(), Bytes);
  F->SetData(Native.data());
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
