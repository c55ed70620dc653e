// The fact-table editor of a data cell: the dialog, the rows deleted and
// posted in it, and the edit-result set handed to the application.

#include "cube/engine/xhGridInfo_p.h"

#include "cube/engine/xhDataSet.h"
#include "cube/engine/gui/xhEditWatch.h"
#include "cube/engine/gui/xhFactTableEditor.h"
#include "cube/engine/xhVorantis.h"
#include "platform/gui/ModalRunner.h"

namespace {
// Sorted, without duplicates.
std::unique_ptr<TIntegerArray> RowList() {
  auto List = std::make_unique<TIntegerArray>();
  List->SetDuplicates(dupIgnore);
  List->SetSorted(true);
  return List;
}

// The fact row of the data set's current record; -1 for one the user inserted.
int32_t CurrentTag(TDataSet *DS) {
  auto *Memo = static_cast<TxhMemoDataSet *>(DS);
  const int Position = Memo->RecNo() - 1;
  return Position >= 0 && Position < Memo->RecordCount() ? Memo->RecordTag(Position) : -1;
}
} // namespace

bool TGridInfo::EditFactTable(int GridRow, int GridCol, int DataRow, int DataCol) {
  if (!IsDataCell(DataRow, DataCol) || FDataColumns.empty() || !FCube->Options()->Editable() ||
      !FCube->SourceRows() || !FCube->SourceRows()->IsActive())
    return false;
  int Summary;
  TFunction Function;
  TSubFunction SubFunction;
  GetColumnSummary(DataCol, Summary, Function, SubFunction);
  TSummaryInfo *Info = FSummarySettings->Items(Summary);
  if (Info->IsCalculated())
    return false;
  TIntegerArray Address;
  Address.Assign(GetCellAddressAt(DataRow, DataCol));
  const std::unique_ptr<TIntegerArray> Rows = CellFactRows(Address);
  if (Rows->Count() == 0)
    return false;
  // Freed in reverse order: the forms before the data set they show.
  const std::unique_ptr<TxhMemoDataSet> DataSet = DrillDownDataSetOf(*Rows);
  const auto Editor = std::make_unique<TFactTableEditor>();
  FEditResult.reset();
  FDeletedRows = RowList();
  FPostedRows = RowList();
  Editor->SetDataSet(DataSet.get());
  DataSet->BeforeDelete = [this](TDataSet *DS) {
    if (const int32_t Row = CurrentTag(DS); Row >= 0)
      FDeletedRows->Add(Row);
  };
  DataSet->AfterPost = [this](TDataSet *DS) {
    if (const int32_t Row = CurrentTag(DS); Row >= 0)
      FPostedRows->Add(Row);
  };

  TOnGetFactTableEditorEventArgs Args;
  Args.Editor = Editor.get();
  Args.DataSet = DataSet.get();
  if (OnGetFactTableEditor)
    OnGetFactTableEditor(OwnerGrid(), Args);
  TModalResult Result = mrNone;
  // The editor's loop may see the cube closed or refreshed, or this view destroyed with
  // its grid: the editor then ends as Cancel, the rows edited in it no longer reach this
  // view (whatever its buttons still do) and nothing is read back.
  const QPointer<TGridInfo> Self(this);
  TEditWatch Watch([Form = QPointer<TForm>(Args.Editor), Edited = DataSet.get()] {
    Edited->BeforeDelete = nullptr;
    Edited->AfterPost = nullptr;
    if (Form)
      Form->reject();
  });
  Watch.WatchView(this);
  if (Args.Editor) {
    // A replacement form asked to be freed goes however the dialog ends.
    std::unique_ptr<TForm> Replacement(Args.FreeEditor && Args.Editor != Editor.get() ? Args.Editor : nullptr);
    Result = ShowModalForm(*Args.Editor);
  }
  if (Result != mrOk || !Self || Watch.Lost())
    return false;

  FEditResult = EditResultOf(*DataSet);
  struct TDrop {
    std::unique_ptr<TxhMemoDataSet> &Set;
    ~TDrop() { Set.reset(); }
  } Drop{FEditResult};
  if (!OnEditFactTable)
    return false;
  TOnEditFactTableEventArgs Edit;
  Edit.Result = false;
  Edit.DataSet = FEditResult.get();
  Edit.GridRow = GridRow;
  Edit.GridCol = GridCol;
  Edit.FunctionType = Function;
  Edit.SubFunction = SubFunction;
  Edit.SummaryInfo = Info;
  Edit.DataRow = DataRow;
  Edit.DataCol = DataCol;
  Edit.CellAddress = &Address;
  OnEditFactTable(OwnerGrid(), Edit);
  if (!Edit.Result)
    return false;
  FCube->RefreshFactTable();
  return true;
}

std::unique_ptr<TxhMemoDataSet> TGridInfo::EditResultOf(TxhMemoDataSet &Edited) {
  TDatasetArray &Source = *FCube->SourceRows();
  auto Result = std::make_unique<TxhMemoDataSet>();
  const int N = Edited.FieldCount();
  for (int I = 0; I < N; ++I) {
    const TField *F = Edited.Fields()[I];
    Result->FieldDefs().Add(F->FieldName(), F->DataType(), F->Size());
  }
  Result->FieldDefs().Add(QStringLiteral("$UpdateKind"), ftInteger);
  Result->SetIncCapacity(1);
  Result->SetCapacity(FDeletedRows->Count() + Edited.RecordCount());
  Result->Open();
  for (int I = 0; I < N; ++I)
    Result->Fields()[I]->SetDisplayLabel(Edited.Fields()[I]->DisplayLabel());
  TField *Kind = Result->Fields()[N];

  Result->DisableControls();
  struct TEnable {
    TxhMemoDataSet &DS;
    ~TEnable() {
      DS.EnableControls();
      DS.First();
    }
  } Enable{*Result};
  auto Append = [&](int32_t Tag, int32_t UpdateKind, auto &&Fill) {
    Result->Append();
    Fill();
    Kind->SetAsInteger(UpdateKind);
    Result->Post();
    Result->SetRecordTag(Result->RecordCount() - 1, Tag);
  };
  // Deleted rows first, with the values the cube kept of them.
  for (int32_t I = 0; I < FDeletedRows->Count(); ++I) {
    const int32_t Row = FDeletedRows->Items(I);
    Source.GoToRecord(Row);
    Append(Row, 2, [&] {
      for (int F = 0; F < N && F < Source.FieldCount(); ++F)
        SetFieldFromSourceRow(Result->Fields()[F], Source, F);
    });
  }
  // Then the changed and the inserted records in their order, each value by
  // the kind the source rows keep for its field.
  Edited.DisableControls();
  struct TEnableEdited {
    TxhMemoDataSet &DS;
    ~TEnableEdited() { DS.EnableControls(); }
  } EnableEdited{Edited};
  for (Edited.First(); !Edited.Eof(); Edited.Next()) {
    const int32_t Tag = CurrentTag(&Edited);
    int32_t Found;
    if (Tag >= 0 && !FPostedRows->Find(Tag, Found))
      continue;
    Append(Tag, Tag < 0 ? 1 : 0, [&] {
      for (int F = 0; F < N; ++F) {
        const TField *From = Edited.Fields()[F];
        TField *To = Result->Fields()[F];
        if (From->IsNull())
          continue;
        switch (F < Source.FieldCount() ? uint8_t(Source.GetFieldTypeCode(F)) : cubeWideString) {
        case cubeInteger: To->SetAsInteger(From->AsInteger()); break;
        case cubeBoolean: To->SetAsBoolean(From->AsBoolean()); break;
        case cubeFloat: To->SetAsFloat(From->AsFloat()); break;
        case cubeCurrency: To->SetAsCurrency(From->AsCurrency()); break;
        case cubeDateTime: To->SetAsDateTime(From->AsDateTime()); break;
        default: To->SetAsWideString(From->AsWideString());
        }
      }
    });
  }
  return Result;
}
