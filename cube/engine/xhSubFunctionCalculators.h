#pragma once
// Display variants: a calculator turns the matrix of plain values of one
// summary and function into the values a variant shows. The eight built-in
// ones relate a cell to its siblings in the header trees, along the row (the
// column node moves) or along the column (the row node moves): rank, percent
// of the row or column total, difference to the previous sibling and running
// sum. The application may keep, replace or clear a calculator
// (OnGetSubFunctionCalculator) and is the only source of the custom variants.
//
// A built-in calculator answers one cell at a time like any other; run over a
// whole matrix it works per sibling list (one sort, one prefix sum), so many
// siblings never cost a scan per cell.

#include "cube/engine/xhGridInfo.h"

class TFuncData;

// What a calculator is told about one cell.
class TSubFunctionCalculatorArgs : public TEventArgs {
public:
  TSubFunctionCalculatorArgs() = default;

  TLabelNode *ColumnNode = nullptr;
  TLabelNode *RowNode = nullptr;
  // The plain values (sstValue) of the same summary and function.
  const TFuncData *Values = nullptr;
  TSummaryInfo *Summary = nullptr;
  int32_t SummaryIndex = 0;
  // Pre-order numbers of the nodes; 0 for a missing tree.
  int32_t RowNumber = 0;
  int32_t ColumnNumber = 0;
  // One entry per active dimension: the cell's address.
  TIntegerArray CellAddress;
  TGridInfo *View = nullptr;
  TFunction Function = stSum;

  // Clears the nodes, the values, the summary and both numbers.
  void Reset() override;
};

// The built-in calculator of a display variant (empty for sstValue and the custom ones).
TSubFunctionCalculator BuiltInSubFunctionCalculator(TGridInfo *View, TSubFunction SubFunction);

// Fills Result from Plain (summary index, function): over the whole matrix at
// once when Calculator is still a built-in one, else cell by cell.
void RunSubFunctionCalculator(TGridInfo &View, const TSubFunctionCalculator &Calculator, int SummaryIndex,
                              TFunction Function, const TFuncData &Plain, TFuncData &Result);
