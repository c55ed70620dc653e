/*
 * Resets and copies the description of one grid cell for event handlers; the node and state
 * pointers are borrowed, so a copy refers to the same objects as its source.
 */
#include "cube/engine/xhGridCellArgs.h"

void TGridCellArgs::Reset() {
  TEventArgs::Reset();
  CellKind = gckNone;
  Col = -1;
  Row = -1;
  DimState = nullptr;
  ColNode = nullptr;
  RowNode = nullptr;
  SubLevelNode = nullptr;
  Value = 0;
  Text.clear();
  IsEmpty = false;
}

void TGridCellArgs::Assign(const TEventArgs &Source) {
  const auto *S = dynamic_cast<const TGridCellArgs *>(&Source);
  // Another argument type and self-assignment both change nothing.
  if (!S || S == this)
    return;
  CellKind = S->CellKind;
  Col = S->Col;
  Row = S->Row;
  DimState = S->DimState;
  ColNode = S->ColNode;
  RowNode = S->RowNode;
  SubLevelNode = S->SubLevelNode;
  Value = S->Value;
  Text = S->Text;
  IsEmpty = S->IsEmpty;
}
