#pragma once
// An editable cube for the drill-through tests: kept source fields Id and
// Note besides the dimensions Region (rows), Year (columns) and Weight
// (range-based, page) and the summaries Qty (integer), Price (currency) and
// Amount (float). Note holds a NULL and a text of 300 characters.
//
//   Id Region Year Note      Weight Qty  Price Amount
//   1  N      2023 "a"       1.0    3    2.5   10
//   2  N      2024 NULL      2.0    4    1.25  20
//   3  S      2023 300 x "x" 3.0    5    3     30
//   4  S      2024 "d"       4.0    NULL 4     40

#include "HeaderTreesTestUtil.h"

#include "cube/engine/xhDataSet.h"

inline const QString LongNote(300, u'x');

struct TDrillCube : TViewFixture {
  TxhMemoDataSet *Facts = new TxhMemoDataSet(&Owner);

  explicit TDrillCube(bool Editable = true) {
    Facts->SetName(QStringLiteral("Facts"));
    const TFactFieldDef Defs[] = {{u"Id", ftInteger, 0, dsUnknown},          {u"Region", ftWideString, 10, dsDimension},
                                  {u"Year", ftInteger, 0, dsDimension, dgCol}, {u"Note", ftWideString, 400, dsUnknown},
                                  {u"Weight", ftFloat, 0, dsDimension, dgPage}, {u"Qty", ftInteger, 0, dsSummary},
                                  {u"Price", ftCurrency, 0, dsSummary},        {u"Amount", ftFloat, 0, dsSummary}};
    DefineFactFields(*Facts, Defs);
    Facts->SetIncCapacity(16);
    Facts->Open();
    const std::vector<std::vector<Variant>> Rows = {
        {1, u"N"_qs, 2023, u"a"_qs, 1.0, 3, 2.5, 10.0},
        {2, u"N"_qs, 2024, Null(), 2.0, 4, 1.25, 20.0},
        {3, u"S"_qs, 2023, LongNote, 3.0, 5, 3.0, 30.0},
        {4, u"S"_qs, 2024, u"d"_qs, 4.0, Null(), 4.0, 40.0},
    };
    for (const auto &Row : Rows)
      Facts->AppendRecord(Row);
    Cube->SetDataSet(Facts);
    TDimSum *Weight = AddFactItems(*Cube, Defs)[4];
    Weight->SetRangeBased(true);
    Weight->SetRangeMemberCount(2);
    Cube->SetVarFields(QStringLiteral("Id;Note"));
    Cube->Options()->SetEditable(Editable);
    Cube->SetActive(true);
  }

  // The data row of a region, the data column of a year (Qty's column under it).
  int Row(const QString &Region) const {
    for (size_t I = 0; I < View->RowLeaves().size(); ++I)
      if (View->RowLeaves()[I]->GetCaption() == Region)
        return int(I);
    return -1;
  }
  int Col(const QString &Year) const {
    for (size_t I = 0; I < View->DataColumns().size(); ++I)
      if (TLabelNode *N = View->GetColumnNode(int(I)); N && N->GetCaption() == Year)
        return int(I);
    return -1;
  }
};
