#pragma once
// Small fact and lookup tables for the cube tests, built as in-memory data sets.

#include "cube/engine/xhDataSet.h"
#include "ErrorOf.h"
#include "cube/engine/xhVorantis.h"

#include <gtest/gtest.h>
#include <span>
#include <utility>
#include <vector>

struct TFieldSpec {
  const char16_t *Name;
  TFieldType Type;
};

inline TxhMemoDataSet *MakeTable(TComponent *Owner, const QString &Name, std::initializer_list<TFieldSpec> Fields,
                                 const std::vector<std::vector<Variant>> &Rows) {
  auto *DS = new TxhMemoDataSet(Owner);
  DS->SetName(Name);
  for (const TFieldSpec &F : Fields)
    DS->FieldDefs().Add(QString::fromUtf16(F.Name), F.Type, F.Type == ftWideString || F.Type == ftString ? 40 : 0);
  DS->SetIncCapacity(1024);
  DS->Open();
  for (const auto &Row : Rows)
    DS->AppendRecord(Row);
  return DS;
}

// A cube over Fact with the named fields as dimensions or summaries.
inline TDimSum *AddItem(TVorantis &Cube, const QString &Field, TFieldType Type, TDimSumType Kind) {
  TDimSum *Item = Cube.DimensionMap()->Add();
  Item->SetBaseFieldName(Field);
  Item->SetDisplayName(Field);
  Item->SetBaseFieldType(Type);
  Item->SetDimSumType(Kind);
  return Item;
}

// A source field of an editable cube over an in-memory data set: its type and
// size, what the cube makes of it and where a dimension stands.
struct TFactFieldDef {
  const char16_t *Name;
  TFieldType Type;
  int Size;
  TDimSumType Kind;
  TDimGroup Group = dgRow;
};

// Defines the fields in Facts (not yet open).
inline void DefineFactFields(TxhMemoDataSet &Facts, std::span<const TFactFieldDef> Defs) {
  for (const TFactFieldDef &D : Defs)
    Facts.FieldDefs().Add(QString::fromUtf16(D.Name), D.Type, D.Size);
}

// An item of the cube's map for each field, in its group; the items in the fields' order.
inline std::vector<TDimSum *> AddFactItems(TVorantis &Cube, std::span<const TFactFieldDef> Defs) {
  std::vector<TDimSum *> Items;
  for (const TFactFieldDef &D : Defs) {
    Items.push_back(AddItem(Cube, QString::fromUtf16(D.Name), D.Type, D.Kind));
    Items.back()->SetDimGroup(D.Group);
  }
  return Items;
}

// The captions of a dimension in member order.
inline QStringList CaptionsOf(const TDimension &D) {
  QStringList L;
  if (D.Captions)
    for (int32_t I = 0; I < D.Captions->Count(); ++I)
      L << D.Captions->Strings(I);
  return L;
}

inline std::vector<int32_t> Column(const TFactTable &F, int32_t Dim) {
  std::vector<int32_t> V;
  for (int32_t R = 0; R < F.Count(); ++R)
    V.push_back(F.GetMemberAt(R, Dim));
  return V;
}

inline std::vector<int32_t> Ints(const TIntegerArray &A) {
  std::vector<int32_t> V;
  for (int32_t I = 0; I < A.Count(); ++I)
    V.push_back(A.Items(I));
  return V;
}

// Everything an open cube holds that its fact pass fills, as text: each
// dimension's captions, keys, parents and members with facts (and range
// values), then the fact rows' members and summaries.
inline QString CubeContents(const TCustomVorantis &Cube) {
  QString S;
  for (int32_t I = 0; I < Cube.Dimensions()->Count(); ++I) {
    const TDimension &D = *Cube.Dimensions()->Items(I);
    S += D.DisplayName + QLatin1String(": ") + CaptionsOf(D).join(u'|');
    if (D.StringKeys)
      for (int32_t K = 0; K < D.StringKeys->Count(); ++K)
        S += QLatin1String(" k") + D.StringKeys->Strings(K);
    for (int32_t K : Ints(D.Keys))
      S += QLatin1String(" i") + QString::number(K);
    if (D.ParentIndexes)
      for (int32_t P : Ints(*D.ParentIndexes))
        S += QLatin1String(" p") + QString::number(P);
    if (D.AvailableMemberSet)
      for (int32_t A : Ints(*D.AvailableMemberSet))
        S += QLatin1String(" a") + QString::number(A);
    if (D.RangeValues && D.RangeValueIndex)
      for (int32_t R = 0; R < Cube.FactTable()->Count(); ++R)
        S += QLatin1String(" r") + QString::number(D.RangeValues->Items(D.RangeValueIndex->Items(R)), 'g', 17);
    S += u'\n';
  }
  for (int32_t R = 0; R < Cube.FactTable()->Count(); ++R) {
    for (int32_t I = 0; I < Cube.Dimensions()->Count(); ++I)
      S += QString::number(Cube.FactTable()->GetMemberAt(R, I)) + u' ';
    for (int32_t J = 0; J < Cube.Summaries()->Count(); ++J)
      S += QString::number(Cube.FactTable()->GetValueAt(R, J), 'g', 17) + u' ';
    S += u'\n';
  }
  return S;
}
