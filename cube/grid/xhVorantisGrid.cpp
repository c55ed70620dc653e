// The pivot grid control: its parts, linking a cube, the relay of the view model's
// change message, sizes, and the operations forwarded to the view model and the inner grid.

#include "cube/grid/xhVorantisGrid.h"

#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhGridExportStructure.h"
#include "cube/engine/xhPivotStates.h"
#include "platform/gui/InputQuery.h"

#include <QCoreApplication>
#include <algorithm>

TCustomVorantisGrid::TCustomVorantisGrid(QWidget *AOwner) : TCustomControl(AOwner) {
  FGridInfo = new TGridInfo(this);
  FInternalGrid = new TInternalGrid(this, FGridInfo);
  FInternalGrid->setObjectName(QStringLiteral("InternalGrid"));
  FOptions = FInternalGrid->Options();
  FInternalGrid->SetDefaultDrawing(FDefaultDrawing);
  if (AOwner) {
    resize(200, 100);
    FHadParent = true;
  }
}

TCustomVorantisGrid::~TCustomVorantisGrid() {
  // The view model goes first: it leaves its cube's view list and the grid forgets it.
  delete FGridInfo;
  FGridInfo = nullptr;
}

void TCustomVorantisGrid::SetVorantis(TCustomVorantis *Value) {
  if (Value == FVorantis)
    return;
  if (FVorantis)
    RemoveFreeNotification(FVorantis);
  FVorantis = Value;
  FGridInfo->SetCube(Value);
  if (Value)
    FreeNotification(Value);
  FInternalGrid->SetCube(Value);
}

void TCustomVorantisGrid::Notification(TComponent *AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && AComponent == FVorantis)
    SetVorantis(nullptr);
}

void TCustomVorantisGrid::SetOptions(TVorantisGridOptions Value) {
  FOptions = Value;
  FInternalGrid->SetOptions(Value);
}

void TCustomVorantisGrid::SetFunctionDefs(TFunctionDefs *Value) {
  if (Value)
    FGridInfo->FunctionDefs()->Assign(Value);
}

void TCustomVorantisGrid::SetSubFunctionDefs(TSubFunctionDefs *Value) {
  if (Value)
    FGridInfo->SubFunctionDefs()->Assign(Value);
}

void TCustomVorantisGrid::SetDefaultDrawing(bool Value) {
  FDefaultDrawing = Value;
  FInternalGrid->SetDefaultDrawing(Value);
}

void TCustomVorantisGrid::SetDefaultColWidth(int Value) {
  FDefaultColWidth = Value;
  FInternalGrid->SetDefaultColWidth(Value);
}

bool TCustomVorantisGrid::event(QEvent *Event) {
  if (Event->type() == TMessageEvent::EventType()) {
    const TMessage &M = static_cast<TMessageEvent *>(Event)->Message();
    if (M.Msg == WM_GRIDINFOCHANGED) {
      GridInfoChanged(M.WParam);
      return true;
    }
  }
  // The size given once, when the control first gets a parent.
  if (Event->type() == QEvent::ParentChange && parentWidget() && !FHadParent) {
    FHadParent = true;
    resize(200, 100);
  }
  return TCustomControl::event(Event);
}

void TCustomVorantisGrid::GridInfoChanged(TWParam WParam) {
  TMessageEvent Relay(WM_GRIDINFOCHANGED, WParam, TLParam(this));
  QCoreApplication::sendEvent(FInternalGrid, &Relay);
  if (TViewChange(WParam & 0x7F) == TViewChange::PivotStateInit)
    FGridInfo->ApplyInitPivotState();
}

void TCustomVorantisGrid::Resize() { FInternalGrid->setGeometry(0, 0, width(), height()); }

void TCustomVorantisGrid::UpdateSizes() {
  TCanvas Measure;
  Measure.Font().Assign(Font());
  Measure.Font().SetStyle(Measure.Font().Style() | fsBold);
  int H = Measure.TextHeight(QStringLiteral("W"));
  if (H <= 0)
    H = 16;
  const int Lines = 1;
  const int B = std::max(18, H) + H * (Lines - 1);
  FButtonHeight = B + 2;
}

void TCustomVorantisGrid::SplitFirstLine(const TCanvas &Canvas, QString &Text, int Width, QString &FirstLine) {
  Text = Text.trimmed();
  if (Width >= Canvas.TextWidth(Text)) {
    FirstLine = Text;
    Text.clear();
    return;
  }
  qsizetype N = 1;
  while (N < Text.size() && Canvas.TextWidth(Text.left(N + 1)) <= Width)
    ++N;
  qsizetype Blank = N < Text.size() && Text[N] == u' ' ? N : Text.lastIndexOf(u' ', N - 1);
  if (Blank >= 1) {
    FirstLine = Text.left(Blank).trimmed();
    Text = Text.mid(Blank + 1).trimmed();
  } else {
    FirstLine = Text.left(N);
    Text = Text.mid(N).trimmed();
  }
}

// --- Forwarded operations -------------------------------------------------------------

std::unique_ptr<TGridExportStructure> TCustomVorantisGrid::GetExportStructure() {
  return FGridInfo->CreateExportStructure();
}

void TCustomVorantisGrid::SaveToStream(TStream &Stream, TGridSections Sections, const QByteArray &UserData) {
  FGridInfo->SaveToStream(Stream, Sections, true, UserData);
}

QByteArray TCustomVorantisGrid::LoadFromStream(TStream &Stream, TMemberRestoreMode RestoreMode) {
  return FGridInfo->LoadFromStream(Stream, RestoreMode);
}

void TCustomVorantisGrid::ShowSavePivotStateDialog() {
  if (!FInternalGrid->ViewActive())
    return;
  QString Name;
  if (WideInputQuery(CubeTexts::xhSavePivotStateDialogCaption.Localized(),
                     CubeTexts::xhSavePivotStateDialogPrompt.Localized(), Name, this))
    FGridInfo->SavePivotState(Name, TMemberSaveMode::All);
}

void TVorantisGrid::SaveToFile(const QString &FileName, TGridSections Sections, const QByteArray &UserData) {
  GridInfo()->SaveToFile(FileName, Sections, UserData);
}

QByteArray TVorantisGrid::LoadFromFile(const QString &FileName, TMemberRestoreMode RestoreMode) {
  return GridInfo()->LoadFromFile(FileName, RestoreMode);
}

void TVorantisGrid::SavePivotState(const QString &Name, TMemberSaveMode MemberMode) {
  GridInfo()->SavePivotState(Name, MemberMode);
}

std::unique_ptr<TxhMemoDataSet> TVorantisGrid::CreateCellSourceDataSet(int DataRow, int DataCol) {
  return GridInfo()->CreateDrillDownDataSet(DataRow, DataCol);
}

std::unique_ptr<TxhMemoDataSet> TVorantisGrid::CreateCellDrillDataSet(int DataRow, int DataCol) {
  return GridInfo()->CreateFactDataSet(DataRow, DataCol);
}

std::unique_ptr<TxhMemoDataSet> TVorantisGrid::CreateCellsDrillDataSet(const TIntegerArray &CellAddress) {
  return GridInfo()->CreateFactDataSetForCells(CellAddress);
}

bool TVorantisGrid::GetCellValue(const TLabelNode *RowNode, const TLabelNode *ColumnNode, int Summary,
                                 TFunction Function, TSubFunction SubFunction, double &Value) {
  return GridInfo()->GetCellValue(RowNode, ColumnNode, Summary, Function, SubFunction, Value);
}

QString TVorantisGrid::GetFunctionName(int Index) const { return FunctionDefs()->Items(Index)->DisplayName(); }

QString TVorantisGrid::GetSubFunctionName(int Index) const {
  return SubFunctionDefs()->Items(Index)->DisplayName();
}

void TVorantisGrid::ShowCellEditor() { InternalGrid()->SetEditorOpen(true); }
