#pragma once
// The grand total of a pivot grid's amounts, as the benchmarks of the program check it
// against the server's SUM.

#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/grid/xhVorantisGrid.h"

#include <cmath>

// The first summary's value in the grand total cell; NaN when the grid has none.
inline double GrandAmount(TVorantisGrid *Grid) {
  TGridInfo *View = Grid->GridInfo();
  const TLabelNode *Row = nullptr, *Col = nullptr;
  for (int R = 0; R < View->DataRowCount(); ++R)
    if (const TLabelNode *N = View->GetRowNode(R); N && N->IsTotal() && !N->Parent())
      Row = N;
  for (int C = 0; C < int(View->DataColumns().size()); ++C)
    if (const TLabelNode *N = View->GetColumnNode(C); N && N->IsTotal() && !N->Parent() && !Col)
      Col = N;
  double Amount = NAN;
  if (!Row || !Col || !Grid->GetCellValue(Row, Col, 0, stSum, sstValue, Amount))
    return NAN;
  return Amount;
}
