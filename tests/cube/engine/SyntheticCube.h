#pragma once
// A cube made directly from member lists and fact rows (no data set): the
// dimensions, summaries and fact table are written as a saved cube container
// and read into the cube, which then tells its views the data was restored.
// Rows may stand on members with children, as a loaded or edited cube may hold.

#include "cube/engine/xhFactTable.h"
#include "cube/engine/xhVorantis.h"

#include <functional>
#include <vector>

struct TSyntheticDim {
  QString Name;
  int32_t Members = 0;
  TDimGroup Group = dgRow;
  // Parent member per member (-1 for roots); empty for a flat dimension.
  std::vector<int32_t> Parents = {};
  TDimSortType Sort = dsDatabase;
  // Captions per member (the default attribute); empty: the key text.
  QStringList Captions = {};
  // Integer keys per member; empty: 0 .. Members - 1.
  std::vector<int32_t> Keys = {};
  TTotalAppearance Total = taLast;
  // Database order per member; empty: the member order.
  std::vector<int32_t> DBOrder = {};
  // The members come from a lookup table.
  bool Lookup = false;
  // String keys per member (a string-keyed dimension); empty: integer keys.
  QStringList StringKeys = {};

  // The run-time dimension of this description.
  TDimension *Make(int32_t MapIndex) const {
    auto *Dim = new TDimension;
    Dim->MapIndex = MapIndex;
    Dim->BaseFieldName = Name;
    Dim->DisplayName = Name;
    Dim->DimGroup = Group;
    Dim->SortType = Sort;
    Dim->TotalAppearance = Total;
    Dim->HasLookup = Lookup;
    for (int32_t M = 0; M < Members; ++M) {
      Dim->Keys.Add(Keys.empty() || !StringKeys.isEmpty() ? M : Keys[size_t(M)]);
      Dim->DatabaseOrder.Add(DBOrder.empty() ? M + 1 : DBOrder[size_t(M)]);
    }
    if (!StringKeys.isEmpty()) {
      Dim->StringKeyed = true;
      Dim->StringKeys = std::make_unique<TWideStringArray>();
      for (const QString &K : StringKeys)
        Dim->StringKeys->Add(K);
    }
    if (!Captions.isEmpty()) {
      Dim->DefaultAttribute = QStringLiteral("Name");
      TWideStringArray *Values = Dim->Attributes.AddAttribute(QStringLiteral("Name"));
      for (const QString &C : Captions)
        Values->Add(C);
      Dim->LinkCaptions();
    }
    if (!Parents.empty()) {
      Dim->Hierarchical = true;
      Dim->ParentIndexes = std::make_unique<TIntegerArray>();
      for (int32_t P : Parents)
        Dim->ParentIndexes->Add(P);
      Dim->RebuildHasChildren();
    }
    return Dim;
  }
};

struct TSyntheticCube {
  std::vector<TSyntheticDim> Dims;
  QStringList Summaries;
  int32_t Rows = 0;
  // Fills one row: a member per dimension and a value per summary.
  std::function<void(int32_t Row, int32_t *Members, double *Values)> Row;

  // Replaces Cube's data by this cube.
  void LoadInto(TCustomVorantis &Cube) const {
    TDimensions Dimensions;
    for (size_t D = 0; D < Dims.size(); ++D)
      Dimensions.Add(Dims[D].Make(int32_t(D)));
    TSummaries Sums;
    for (int I = 0; I < Summaries.size(); ++I) {
      auto *Sum = new TSummary;
      Sum->MapIndex = int32_t(Dims.size()) + I;
      Sum->BaseFieldName = Summaries[I];
      Sum->DisplayName = Summaries[I];
      Sums.Add(Sum);
    }
    TFactTable Facts(int32_t(Dims.size()), int32_t(Summaries.size()));
    Facts.SetCapacity(Rows);
    std::vector<int32_t> Members(Dims.size());
    std::vector<double> Values(size_t(Summaries.size()));
    for (int32_t R = 0; R < Rows; ++R) {
      Row(R, Members.data(), Values.data());
      Facts.AppendRow();
      for (size_t D = 0; D < Dims.size(); ++D)
        Facts.SetMember(int32_t(D), Members[D]);
      for (size_t S = 0; S < Values.size(); ++S)
        Facts.SetValue(int32_t(S), Values[S]);
    }
    TMemoryStream Body;
    WriteTag(Body, 0x500);
    WriteTag(Body, 0x505);
    WriteInteger(Body, TCustomVorantis::StreamVersion);
    WriteObject(Body, &Dimensions, 0x519);
    WriteObject(Body, &Sums, 0x51E);
    WriteObject(Body, &Facts, 0x514);
    WriteTag(Body, 0x5FF);
    TMemoryStream Container;
    WriteTag(Container, 0x1200);
    WriteTag(Container, 0x121E);
    WriteInteger(Container, TCustomVorantis::StreamVersion);
    WriteTag(Container, 0x1205);
    WriteValueType(Container, svObject);
    const int32_t Size = int32_t(Body.Size());
    Container.WriteBuffer(&Size, 4);
    Container.WriteBuffer(Body.Memory(), Body.Size());
    Body.Clear();
    WriteTag(Container, 0x12FF);
    Container.SetPosition(0);
    Cube.ReadContainer(Container);
  }
};
