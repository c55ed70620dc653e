#pragma once
// Internal to the cube: reads lookup tables, component name tables and the
// fact table into a TCubeData, and bins range-based dimensions. One builder
// serves one build; its per-dimension read state lives only as long as it.

#include "cube/engine/xhVorantis.h"

class TCubeBuilder {
public:
  TCubeBuilder(TCustomVorantis &Cube, TCubeData &Data, ICubeProgress *Progress);
  ~TCubeBuilder();

  void ReadLookupTables();
  void ReadLookupTable(TDimension &Dimension);
  void ReadLookupFields();
  void ReadFactTable();
  void BuildRangeMembers(int32_t DimensionIndex);

private:
  struct TDimRead;
  void StartPhase(const QString &Caption);
  void Step();
  TDimSum *MapItem(const TDimension &Dimension) const;
  void PrepareDimension(TDimRead &R);
  int32_t MemberOfRow(TDimRead &R);
  void FinishDimension(TDimRead &R);
  void ReadLookupFieldTable(TLookupField &Target, TDimComponent &Component);
  void CreateSourceRows();

  TCustomVorantis &FCube;
  TCubeData &FData;
  ICubeProgress *FProgress;
};
