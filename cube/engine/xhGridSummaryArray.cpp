// The cells of the view's data area: plain values from the aggregation, and
// the matrices of the display variants, made on first use.

#include "cube/engine/xhGridSummaryArray.h"

#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhSubFunctionCalculators.h"

#include <algorithm>

// An empty tree passes 0 and still gets one column or row, so a 0 by 5 request makes a 1 by 5
// matrix. The vectors are sized from FCols and FRows, which must therefore stay declared ahead of
// them. Cells start without a value.
TFuncData::TFuncData(int32_t Cols, int32_t Rows)
    : FCols(std::max(Cols, 1)), FRows(std::max(Rows, 1)), FValues(size_t(FCols) * size_t(FRows)),
      FHas(FValues.size()) {}

// The range test has to come before At: with 3 columns, column 3 of row 0 would land on index 3,
// which is column 0 of row 1. On False, Value keeps what the caller had in it.
bool TFuncData::Get(int32_t Col, int32_t Row, double &Value) const {
  if (Col < 0 || Col >= FCols || Row < 0 || Row >= FRows || !FHas[At(Col, Row)])
    return false;
  Value = FValues[At(Col, Row)];
  return true;
}

void TFuncData::Set(int32_t Col, int32_t Row, bool Has, double Value) {
  if (Col < 0 || Col >= FCols || Row < 0 || Row >= FRows)
    return;
  // A cell without a value stores 0, whatever was passed, so Value() reads 0 there even when
  // HasValue is not asked first.
  FHas[At(Col, Row)] = Has;
  FValues[At(Col, Row)] = Has ? Value : 0;
}

TGridSummaryArray::TGridSummaryArray(TGridInfo *View) : FView(View) {}

TGridSummaryArray::~TGridSummaryArray() = default;

// FSummaries and FFunctions run in parallel, as do Functions and SubFunctions below: an entry
// added to one needs its partner at the same position. Listing a function again changes nothing
// and keeps its computed matrices.
void TGridSummaryArray::AddFunction(int Summary, TFunction Function) {
  int32_t I = FSummaries.IndexOf(Summary);
  if (I < 0) {
    I = FSummaries.Add(Summary);
    FFunctions.push_back(std::make_unique<TGridFunctionArray>());
  }
  TGridFunctionArray &Functions = *FFunctions[size_t(I)];
  if (Functions.Functions.IndexOf(Function) >= 0)
    return;
  Functions.Functions.Add(Function);
  Functions.SubFunctions.push_back(std::make_unique<TGridSubFunctionArray>());
}

TGridSubFunctionArray *TGridSummaryArray::Variants(int Summary, TFunction Function) const {
  const int32_t I = FSummaries.IndexOf(Summary);
  if (I < 0)
    return nullptr;
  const TGridFunctionArray &Functions = *FFunctions[size_t(I)];
  const int32_t J = Functions.Functions.IndexOf(Function);
  return J < 0 ? nullptr : Functions.SubFunctions[size_t(J)].get();
}

bool TGridSummaryArray::Lists(int Summary, TFunction Function) const { return Variants(Summary, Function); }

// Only the matrices go; the listed summaries and functions stay, so the next request computes
// afresh. Pointers handed out earlier by FuncData are dead after this.
void TGridSummaryArray::ClearData() {
  for (const auto &Functions : FFunctions)
    for (const auto &Variants : Functions->SubFunctions) {
      Variants->SubFunctions.Clear();
      Variants->Data.clear();
    }
}

bool TGridSummaryArray::GetCellValue(const TLabelNode *RowNode, const TLabelNode *ColumnNode, int Summary,
                                     TFunction Function, TSubFunction SubFunction, double &Value) {
  if (SubFunction == sstValue) {
    TIntegerArray &Address = FView->GetCellAddress(RowNode, ColumnNode);
    return FView->SummaryValue(Summary, Function, Address, Value);
  }
  const TFuncData *Data = FuncData(Summary, Function, SubFunction);
  return Data && Data->Get(ColumnNode ? ColumnNode->PreOrder() : 0, RowNode ? RowNode->PreOrder() : 0, Value);
}

const TFuncData *TGridSummaryArray::FuncData(int Summary, TFunction Function, TSubFunction SubFunction) {
  TGridSubFunctionArray *V = Variants(Summary, Function);
  if (!V)
    return nullptr;
  // A linear search by variant; its position in SubFunctions is also the position of its matrix in
  // Data.
  const int32_t I = V->SubFunctions.IndexOf(SubFunction);
  if (I >= 0)
    return V->Data[size_t(I)].get();
  std::unique_ptr<TFuncData> Data;
  if (SubFunction == sstValue) {
    Data = MakePlain(Summary, Function);
  } else {
    // The recursion ends after one step, as the plain matrix needs no other. It cannot return nil
    // here because the function was found listed above. The call may append to V, but the matrix
    // is held by pointer and stays put when Data grows.
    const TFuncData *Plain = FuncData(Summary, Function, sstValue);
    Data = MakeVariant(Summary, Function, SubFunction, *Plain);
  }
  // Entered only once the matrix is complete, so an exception while computing leaves no variant
  // listed without its data.
  V->SubFunctions.Add(SubFunction);
  V->Data.push_back(std::move(Data));
  return V->Data.back().get();
}

std::unique_ptr<TFuncData> TGridSummaryArray::MakePlain(int Summary, TFunction Function) {
  const std::vector<TLabelNode *> &Rows = FView->RowNodes();
  const std::vector<TLabelNode *> &Columns = FView->ColumnNodes();
  auto Data = std::make_unique<TFuncData>(int32_t(Columns.size()), int32_t(Rows.size()));
  // Row and column dimensions are apart: each pair's address joins the row
  // node's entries and the column node's, each filled once.
  const int A = FView->ActiveCount();
  std::vector<uint8_t> IsColumn(static_cast<size_t>(A));
  for (int I = 0; I < A; ++I)
    IsColumn[size_t(I)] = FView->ActiveState(I)->Group() == dgCol;
  // One flat block, A entries per column node: with 3 active dimensions, the address of column
  // node 2 starts at entry 6.
  std::vector<int32_t> ColumnAddresses(size_t(Data->Cols()) * size_t(A));
  for (int32_t C = 0; C < Data->Cols(); ++C)
    FView->FillCellAddress(nullptr, Columns.empty() ? nullptr : Columns[size_t(C)],
                           ColumnAddresses.data() + size_t(C) * size_t(A));
  std::vector<int32_t> RowAddress(static_cast<size_t>(A));
  TIntegerArray Address;
  Address.SetCount(A);
  auto *Cell = static_cast<int32_t *>(Address.Data());
  for (int32_t R = 0; R < Data->Rows(); ++R) {
    FView->FillCellAddress(Rows.empty() ? nullptr : Rows[size_t(R)], nullptr, RowAddress.data());
    for (int32_t C = 0; C < Data->Cols(); ++C) {
      const int32_t *Column = ColumnAddresses.data() + size_t(C) * size_t(A);
      // With dimensions 0 and 2 in columns and 1 in rows, the cell takes entries 0 and 2 from the
      // column node and entry 1 from the row node. Address is reused for each pair, so all A
      // entries are overwritten every time.
      for (int I = 0; I < A; ++I)
        Cell[I] = IsColumn[size_t(I)] ? Column[I] : RowAddress[size_t(I)];
      double V = 0;
      const bool Has = FView->SummaryValue(Summary, Function, Address, V);
      Data->Set(C, R, Has, V);
    }
  }
  return Data;
}

std::unique_ptr<TFuncData> TGridSummaryArray::MakeVariant(int Summary, TFunction Function, TSubFunction SubFunction,
                                                          const TFuncData &Plain) {
  TSubFunctionCalculator Calculator = BuiltInSubFunctionCalculator(FView, SubFunction);
  // The handler runs after the built-in choice and receives it, so it can keep, replace or clear
  // the calculator. Clearing it leads to the plain copy below.
  if (FView->OnGetSubFunctionCalculator)
    FView->OnGetSubFunctionCalculator(FView->OwnerGrid(), SubFunction, Calculator);
  auto Data = std::make_unique<TFuncData>(Plain.Cols(), Plain.Rows());
  if (!Calculator) {
    for (int32_t R = 0; R < Plain.Rows(); ++R)
      for (int32_t C = 0; C < Plain.Cols(); ++C)
        Data->Set(C, R, Plain.HasValue(C, R), Plain.Value(C, R));
    return Data;
  }
  // Data starts with no values at the size of Plain, so a cell that is never set during the run
  // shows as empty.
  RunSubFunctionCalculator(*FView, Calculator, Summary, Function, Plain, *Data);
  return Data;
}
