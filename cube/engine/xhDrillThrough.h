#pragma once
// The argument objects of drill-through and fact-table editing: one data
// cell being edited (in the editor form or in place in the grid), and the
// choice of the form that edits a cell's fact rows.

#include "cube/engine/xhConsts.h"
#include "platform/classes/Object.h"

#include <functional>

class TForm;
class TIntegerArray;
class TSummaryInfo;
class TxhMemoDataSet;

// A data cell whose facts are edited. The edit-result set of the editor, or
// the drill-down set of in-place editing, comes in DataSet; the handler sets
// Result to accept.
class TEditCellEventArgs : public TEventArgs {
public:
  bool Result = false;
  TxhMemoDataSet *DataSet = nullptr;
  int32_t GridRow = 0;
  int32_t GridCol = 0;
  TFunction FunctionType = stSum;
  TSubFunction SubFunction = sstValue;
  TSummaryInfo *SummaryInfo = nullptr;
  int32_t DataRow = 0;
  int32_t DataCol = 0;
  // Not owned.
  TIntegerArray *CellAddress = nullptr;

  // Clears Result and DataSet.
  void Reset() override;
  void Assign(const TEventArgs &Source) override;
};

class TOnEditFactTableEventArgs : public TEditCellEventArgs {};

// The form that edits a cell's fact rows: the default editor comes in Editor
// (a handler may put its own there, or nil to skip the dialog) with the data
// set to edit; FreeEditor asks for a replacement form to be freed after it was shown.
class TOnGetFactTableEditorEventArgs : public TEventArgs {
public:
  TForm *Editor = nullptr;
  TxhMemoDataSet *DataSet = nullptr;
  bool FreeEditor = false;

  void Reset() override;
  void Assign(const TEventArgs &Source) override;
};

using TOnEditFactTableEvent = std::function<void(TObject *Sender, TOnEditFactTableEventArgs &Args)>;
using TOnGetFactTableEditorEvent = std::function<void(TObject *Sender, TOnGetFactTableEditorEventArgs &Args)>;
