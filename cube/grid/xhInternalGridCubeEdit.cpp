// Typing into data cells of the cube grid: which cells take a value, the editor's
// text, and the commit that writes the value back into the fact table through the
// application's handler.

#include "cube/grid/xhInternalGridCube.h"

#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhSummarySettings.h"
#include "cube/engine/xhVorantis.h"
#include "platform/data/Fields.h"
#include "platform/rtl/FloatText.h"

// Summary is nulled first, so a cell left of, above or right of the data columns hands back null,
// while a calculated summary, or one whose field is not among the source rows, is still handed
// back together with the answer false. The upper end of DataRow is not checked here: both callers
// have already made sure that the cell is a data cell.
bool TInternalGrid::SummaryEditable(int DataRow, int DataCol, TSummaryInfo *&Summary) const {
  Summary = nullptr;
  TGridInfo *View = FViewModel;
  if (DataCol < 0 || DataRow < 0 || DataCol >= int(View->DataColumns().size()))
    return false;
  int Index = 0;
  TFunction Function;
  TSubFunction SubFunction;
  View->GetColumnSummary(DataCol, Index, Function, SubFunction);
  Summary = View->SummarySettings()->Items(Index);
  const TCustomVorantis *Cube = View->Cube();
  return Summary && !Summary->IsCalculated() && Cube && Cube->SourceRows() &&
         Cube->SourceRows()->IndexOfField(Summary->FieldName()) >= 0;
}

namespace {
// The cell's part of an editing argument.
void FillEditArgs(TGridInfo &View, TEditCellEventArgs &Args, int ACol, int ARow, int DataCol, int DataRow,
                  TSummaryInfo *Summary) {
  int Index = 0;
  View.GetColumnSummary(DataCol, Index, Args.FunctionType, Args.SubFunction);
  Args.GridCol = ACol;
  Args.GridRow = ARow;
  Args.DataCol = DataCol;
  Args.DataRow = DataRow;
  Args.SummaryInfo = Summary;
  // Only the address of the object the view returns is stored, not a copy, so the arguments are
  // meant for the duration of the event.
  Args.CellAddress = &View.GetCellAddressAt(DataRow, DataCol);
}
} // namespace

// Clearing FEditText first keeps the text of an earlier cell out of this one. What the
// BeforeEditCell handler leaves in Text is kept in FEditText, where EditorTextFor picks it up, so
// this method has to run before that one for the same cell.
bool TInternalGrid::CanEditCell(int ACol, int ARow) {
  FEditText.clear();
  if (!Interactive() || FLayout.CellKind(ACol, ARow) != TInternalCellKind::Data)
    return false;
  int DataCol = ACol, DataRow = ARow;
  GridToData(DataCol, DataRow);
  TSummaryInfo *Summary = nullptr;
  bool Allow = SummaryEditable(DataRow, DataCol, Summary);
  if (BeforeEditCell) {
    TBeforeEditCellEventArgs Args;
    FillEditArgs(*FViewModel, Args, ACol, ARow, DataCol, DataRow, Summary);
    Args.Allow = Allow;
    Args.Text = FEditText;
    BeforeEditCell(EventSender(), Args);
    // A handler may forbid, not force: a value typed where the grid cannot write it would be lost.
    Allow = Allow && Args.Allow;
    FEditText = Args.Text;
  }
  return Allow;
}

QString TInternalGrid::EditorTextFor(int ACol, int ARow) {
  if (!OnGetEditText)
    return FEditText;
  TGetEditTextEventArgs Args;
  FillCellArgs(ACol, ARow, Args);
  // Set after FillCellArgs, which may reset the arguments; a handler that changes nothing then
  // returns the text from CanEditCell.
  Args.Text = FEditText;
  OnGetEditText(EventSender(), Args);
  return Args.Text;
}

// Repeats the grid's own checks of CanEditCell, without asking BeforeEditCell again, so a commit
// that arrives after the view has changed or become inactive writes nothing.
void TInternalGrid::CommitEditText(int ACol, int ARow, const QString &Text) {
  if (!Interactive() || FLayout.CellKind(ACol, ARow) != TInternalCellKind::Data)
    return;
  int DataCol = ACol, DataRow = ARow;
  GridToData(DataCol, DataRow);
  TSummaryInfo *Summary = nullptr;
  if (!SummaryEditable(DataRow, DataCol, Summary))
    return;
  // The data set lives only until this method returns; DataSet and Field in the arguments point
  // into it and must not be kept by the handler.
  std::unique_ptr<TxhMemoDataSet> DataSet = FViewModel->CreateDrillDownDataSet(DataRow, DataCol);
  // Without the cell's fact rows there is nothing the value could be written into.
  if (!DataSet || !OnSetEditText)
    return;
  TSetEditTextEventArgs Args;
  Args.Result = false;
  Args.DataSet = DataSet.get();
  FillEditArgs(*FViewModel, Args, ACol, ARow, DataCol, DataRow, Summary);
  Args.Text = Text;
  Args.Field = DataSet->FindField(Summary->FieldName());
  Args.Refresh = false;
  Args.IsNumber = TryStrToFloat(Text, Args.Value);
  // Text that is no number, such as "abc", still reaches the handler, with IsNumber false and
  // Value 0.
  if (!Args.IsNumber)
    Args.Value = 0;
  OnSetEditText(EventSender(), Args);
  // Result starts false, so a handler that does not set it leaves the cube as it was, even when it
  // set Refresh.
  if (!Args.Result)
    return;
  TCustomVorantis *Cube = FViewModel->Cube();
  if (Args.Refresh) {
    Cube->RefreshFactTable();
    return;
  }
  // The notification follows the write-back, so whoever reacts to it finds the new value in place.
  FViewModel->WriteBackSummary(DataSet.get(), Summary);
  Cube->NotifyDataChanged();
}

// --- Argument objects -----------------------------------------------------------------

void TBeforeEditCellEventArgs::Reset() {
  TEditCellEventArgs::Reset();
  Allow = false;
  Text.clear();
}

void TBeforeEditCellEventArgs::Assign(const TEventArgs &Source) {
  TEditCellEventArgs::Assign(Source);
  // A source of another kind gives only its base part; Allow and Text then keep their values.
  if (const auto *S = dynamic_cast<const TBeforeEditCellEventArgs *>(&Source)) {
    Allow = S->Allow;
    Text = S->Text;
  }
}

void TSetEditTextEventArgs::Reset() {
  TEditCellEventArgs::Reset();
  Text.clear();
  Value = 0;
  IsNumber = false;
  Field = nullptr;
  Refresh = false;
}

void TSetEditTextEventArgs::Assign(const TEventArgs &Source) {
  TEditCellEventArgs::Assign(Source);
  if (const auto *S = dynamic_cast<const TSetEditTextEventArgs *>(&Source)) {
    Text = S->Text;
    Value = S->Value;
    IsNumber = S->IsNumber;
    // Copied as a bare pointer: the copy does not keep the field's data set alive.
    Field = S->Field;
    Refresh = S->Refresh;
  }
}
