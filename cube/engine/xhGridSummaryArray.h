#pragma once
// What the data cells of a pivot view show. The plain value of a cell is asked
// of the aggregation each time; a display variant (rank, percentage,
// comparison, running sum, custom) of a summary and function is computed once
// for every pair of column-tree node and row-tree node, totals and opened
// nodes included, into a matrix kept until the trees are renumbered.

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhConsts.h"

#include <memory>
#include <vector>

class TGridInfo;
class TLabelNode;

// A matrix of cells addressed by (column node, row node) pre-order number: a
// value and whether the cell has one. A missing tree counts as one node.
class TFuncData {
public:
  TFuncData(int32_t Cols, int32_t Rows);

  int32_t Cols() const { return FCols; }
  int32_t Rows() const { return FRows; }
  bool HasValue(int32_t Col, int32_t Row) const { return FHas[At(Col, Row)] != 0; }
  double Value(int32_t Col, int32_t Row) const { return FValues[At(Col, Row)]; }
  bool Get(int32_t Col, int32_t Row, double &Value) const;
  // Outside the matrix nothing is written.
  void Set(int32_t Col, int32_t Row, bool Has, double Value);

private:
  size_t At(int32_t Col, int32_t Row) const { return size_t(Row) * size_t(FCols) + size_t(Col); }
  int32_t FCols;
  int32_t FRows;
  std::vector<double> FValues;
  std::vector<uint8_t> FHas;
};

// The computed display variants of one function of one summary.
class TGridSubFunctionArray {
public:
  TIntegerArray SubFunctions;
  std::vector<std::unique_ptr<TFuncData>> Data;
};

// The listed functions of one summary.
class TGridFunctionArray {
public:
  TIntegerArray Functions;
  std::vector<std::unique_ptr<TGridSubFunctionArray>> SubFunctions;
};

// Per shown summary (summary index in the settings) its shown functions, each
// with the variants computed so far.
class TGridSummaryArray {
public:
  explicit TGridSummaryArray(TGridInfo *View);
  ~TGridSummaryArray();

  // Lists a function of a summary (the sub-level tree lists what it shows).
  void AddFunction(int Summary, TFunction Function);
  bool Lists(int Summary, TFunction Function) const;
  // Drops every computed matrix: the trees were renumbered.
  void ClearData();

  // The cell of the two nodes (nil where the view has no such tree) for a
  // summary index, function and display variant; False when it has no value.
  // sstValue asks the aggregation; another variant of a listed function reads
  // its matrix, made on first use (a variant without calculator shows the plain value).
  bool GetCellValue(const TLabelNode *RowNode, const TLabelNode *ColumnNode, int Summary, TFunction Function,
                    TSubFunction SubFunction, double &Value);
  // The matrix of a listed summary's function and variant (sstValue: the plain
  // values), made on first use; nil when the function is not listed.
  const TFuncData *FuncData(int Summary, TFunction Function, TSubFunction SubFunction);

private:
  TGridSubFunctionArray *Variants(int Summary, TFunction Function) const;
  std::unique_ptr<TFuncData> MakePlain(int Summary, TFunction Function);
  std::unique_ptr<TFuncData> MakeVariant(int Summary, TFunction Function, TSubFunction SubFunction,
                                         const TFuncData &Plain);

  TGridInfo *FView;
  TIntegerArray FSummaries;
  std::vector<std::unique_ptr<TGridFunctionArray>> FFunctions;
};
