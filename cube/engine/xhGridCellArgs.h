#pragma once
// The event argument that describes one cell of the pivot grid to the grid's and the
// exporters' events: its kind (TGridCellKind, numbered as the export cells), its
// position, the header nodes and dimension state it belongs to, and its value and text.

#include "cube/engine/xhConsts.h"
#include "cube/engine/xhGridExportStructure.h"

#include <QString>
#include <cstdint>

class TGridCellArgs : public TEventArgs {
public:
  TGridCellArgs() = default;

  // Kind 0, Col and Row -1, no nodes, Value 0, Text empty, IsEmpty False.
  void Reset() override;
  // From another TGridCellArgs every field; from anything else nothing.
  void Assign(const TEventArgs &Source) override;

  TGridCellKind CellKind = gckNone;
  int32_t Col = -1;
  int32_t Row = -1;
  TDimensionState *DimState = nullptr;
  TLabelNode *ColNode = nullptr;
  TLabelNode *RowNode = nullptr;
  TSubLevelNode *SubLevelNode = nullptr;
  double Value = 0;
  QString Text;
  bool IsEmpty = false;
};
