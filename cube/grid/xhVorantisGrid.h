#pragma once
// The pivot grid control an application places on a form and links to a cube: it
// ties together the view model (TGridInfo), the inner grid that paints and edits the
// table (TInternalGrid), the pivot panels with their dimension buttons and the toolbar
// (the top strip holds the toolbar and the column panel; the row panel lies at the
// left, the inactive panel at the top), a toggle button on the inner grid that hides
// or shows the panels, and the visual settings; it offers what the application, the dialogs, the chart and
// the exporters call: save and load, pivot states, the export structure, drill-through
// data sets and cell values. TCustomVorantisGrid holds it all; TVorantisGrid publishes it.
//
// The view model's change message (0x8801) is relayed at once to the inner grid; codes
// 0, 1, 6, 7 and 8 rebuild the dimension buttons, 12 loads the layout an
// OnInitPivotState handler handed over.
// Each published event is stored here and handed to the part that raises it; the
// Sender is the control, except the inner grid's key events (the inner grid) and the
// pivot-state events (the view model).

#include "cube/engine/xhVorantis.h"
#include "cube/grid/xhInternalGridCube.h"
#include "cube/grid/xhPivotPanel.h"
#include "cube/grid/xhVisualSettings.h"
#include "platform/gui/CustomControl.h"

class QMimeData;
class TGridExportStructure;
class TPivotStates;
class TStream;

class TCustomVorantisGrid : public TCustomControl, public IPivotPanelGrid {
  Q_OBJECT

public:
  explicit TCustomVorantisGrid(QWidget *AOwner = nullptr);
  ~TCustomVorantisGrid() override;

  TGridInfo *GridInfo() const { return FGridInfo; }
  TInternalGrid *InternalGrid() const { return FInternalGrid; }
  TPanel *TopPanel() const { return FTopPanel; }
  TAggPanel *AggPanel() const { return FAggPanel; }
  // The row, column or inactive panel.
  TPivotPanel *PivotPanel(TDimGroup Kind) const { return FPanels[Kind]; }
  TxhSpeedButton *ToggleButton() const { return FToggleButton; }
  TVisualSettings *VisualSettings() const override { return FVisualSettings; }

  TCustomVorantis *Vorantis() const { return FVorantis; }
  // Registers the view with the cube (unregistering it from the one linked before); a
  // cube destroyed unlinks itself.
  void SetVorantis(TCustomVorantis *Value);
  TVorantisGridOptions Options() const { return FOptions; }
  void SetOptions(TVorantisGridOptions Value);
  bool Editable() const { return FVisualSettings->EditOnDoubleClick(); }
  void SetEditable(bool Value) { FVisualSettings->SetEditOnDoubleClick(Value); }
  TSummarySettings *SummarySettings() const { return FGridInfo->SummarySettings(); }
  TFunctionDefs *FunctionDefs() const { return FGridInfo->FunctionDefs(); }
  void SetFunctionDefs(TFunctionDefs *Value);
  TSubFunctionDefs *SubFunctionDefs() const { return FGridInfo->SubFunctionDefs(); }
  void SetSubFunctionDefs(TSubFunctionDefs *Value);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value);
  int DefaultColWidth() const { return FDefaultColWidth; }
  // Handed to the inner grid only when set; until then it keeps its own width.
  void SetDefaultColWidth(int Value);
  bool DimensionEditorFilterOn() const { return FGridInfo->DimensionEditorFilterOn(); }
  void SetDimensionEditorFilterOn(bool Value) { FGridInfo->SetDimensionEditorFilterOn(Value); }
  // The height of a dimension button (UpdateSizes) and the width (the visual settings').
  int ButtonHeight() const override { return FButtonHeight; }
  int PivotWidth() const override { return FPivotWidth; }
  TGridInfo *ViewModel() const override { return FGridInfo; }
  bool CubeActive() const override { return FGridInfo->IsActive(); }

  // Forwarded operations.
  std::unique_ptr<TGridExportStructure> GetExportStructure();
  void SaveToStream(TStream &Stream, TGridSections Sections, const QByteArray &UserData = QByteArray());
  QByteArray LoadFromStream(TStream &Stream, TMemberRestoreMode RestoreMode = TMemberRestoreMode::ListedHidden);
  TPivotStates *GetPivotStates() const { return FGridInfo->PivotStates(); }
  QString CurrentPivotStateName() const { return FGridInfo->CurrentPivotStateName(); }
  // While the view is active: asks for a name and saves the layout under it.
  void ShowSavePivotStateDialog();
  // The dimension map editor, modal (nothing while the view is inactive).
  void ShowDimMapEditor() override;
  // The summaries dialog on its summaries page; True when closed with OK.
  bool ShowSummariesDialog() override;
  // The members dialog of one dimension, centred or at a screen point; its modal result.
  int ShowDimensionMembers(TDimensionState *DimState);
  int ShowDimensionMembersAt(TDimensionState *DimState, QPoint ScreenPoint) override;
  // The pivot-state drop-down, which frees itself when it closes.
  void ShowPivotStatesAt(QPoint ScreenPoint) override;
  void GridToDataCoord(int &Col, int &Row) const { FInternalGrid->GridToData(Col, Row); }
  void MoveDimension(TDimGroup FromGroup, TDimGroup ToGroup, int FromIndex, int ToIndex) override {
    FGridInfo->MoveDimAt(FromGroup, ToGroup, FromIndex, ToIndex);
  }
  void SetPanelsEnabled(bool Value) override;
  void ClearDimensionButtons();
  // The buttons of the three panels made anew from the view model's lists (cleared
  // while the view is inactive); the toolbar is repainted also when this fails.
  void RebuildDimensionButtons();
  void RefreshPanelCaptions();
  void UpdateSizes();
  // Splits off the first line of Text that fits Width in Canvas's font, breaking after a
  // blank where there is one; Text keeps the rest (the dimension buttons' painting).
  static void SplitFirstLine(const TCanvas &Canvas, QString &Text, int Width, QString &FirstLine);

  // Events, in their published order.
  const TDrawDataCellEvent &OnDrawDataCell() const { return FOnDrawDataCell; }
  void SetOnDrawDataCell(TDrawDataCellEvent E) { FInternalGrid->OnDrawDataCell = FOnDrawDataCell = std::move(E); }
  const TDrawLabelCellEvent &OnDrawLabelCell() const { return FOnDrawLabelCell; }
  void SetOnDrawLabelCell(TDrawLabelCellEvent E) {
    FInternalGrid->OnDrawLabelCell = FOnDrawLabelCell = std::move(E);
  }
  const TDrawCaptionCellEvent &OnDrawCaptionCell() const { return FOnDrawCaptionCell; }
  void SetOnDrawCaptionCell(TDrawCaptionCellEvent E) {
    FInternalGrid->OnDrawCaptionCell = FOnDrawCaptionCell = std::move(E);
  }
  const TDrawCellEvent &OnDrawCell() const { return FOnDrawCell; }
  void SetOnDrawCell(TDrawCellEvent E) { FInternalGrid->OnDrawCell = FOnDrawCell = std::move(E); }
  const TCustomDrawCellEvent &OnCustomDrawCell() const { return FOnCustomDrawCell; }
  void SetOnCustomDrawCell(TCustomDrawCellEvent E) {
    FInternalGrid->OnCustomDrawCell = FOnCustomDrawCell = std::move(E);
  }
  const TMouseEvent &OnInternalGridMouseDown() const { return FOnInternalGridMouseDown; }
  void SetOnInternalGridMouseDown(TMouseEvent E) {
    FInternalGrid->OnMouseDown = FOnInternalGridMouseDown = std::move(E);
  }
  const TMouseEvent &OnInternalGridMouseUp() const { return FOnInternalGridMouseUp; }
  void SetOnInternalGridMouseUp(TMouseEvent E) { FInternalGrid->OnMouseUp = FOnInternalGridMouseUp = std::move(E); }
  const TMouseMoveEvent &OnInternalGridMouseMove() const { return FOnInternalGridMouseMove; }
  void SetOnInternalGridMouseMove(TMouseMoveEvent E) {
    FInternalGrid->OnMouseMove = FOnInternalGridMouseMove = std::move(E);
  }
  const TClickEvent &OnInternalGridDblClick() const { return FOnInternalGridDblClick; }
  void SetOnInternalGridDblClick(TClickEvent E) {
    FInternalGrid->OnDblClick = FOnInternalGridDblClick = std::move(E);
  }
  const TClickEvent &OnInternalGridClick() const { return FOnInternalGridClick; }
  void SetOnInternalGridClick(TClickEvent E) { FInternalGrid->OnClick = FOnInternalGridClick = std::move(E); }
  const TKeyEvent &OnInternalGridKeyDown() const { return FOnInternalGridKeyDown; }
  void SetOnInternalGridKeyDown(TKeyEvent E) { FInternalGrid->OnKeyDown = FOnInternalGridKeyDown = std::move(E); }
  const TKeyEvent &OnInternalGridKeyUp() const { return FOnInternalGridKeyUp; }
  void SetOnInternalGridKeyUp(TKeyEvent E) { FInternalGrid->OnKeyUp = FOnInternalGridKeyUp = std::move(E); }
  const TKeyPressEvent &OnInternalGridKeyPress() const { return FOnInternalGridKeyPress; }
  void SetOnInternalGridKeyPress(TKeyPressEvent E) {
    FInternalGrid->OnKeyPress = FOnInternalGridKeyPress = std::move(E);
  }
  const TVorantisBeforeSwapDimsEvent &BeforeSwapDims() const { return FBeforeSwapDims; }
  void SetBeforeSwapDims(TVorantisBeforeSwapDimsEvent E) {
    FGridInfo->BeforeSwapDims = FBeforeSwapDims = std::move(E);
  }
  const TVorantisAfterSwapDimsEvent &AfterSwapDims() const { return FAfterSwapDims; }
  void SetAfterSwapDims(TVorantisAfterSwapDimsEvent E) { FGridInfo->AfterSwapDims = FAfterSwapDims = std::move(E); }
  const TVorantisBeforeMoveDimEvent &BeforeMoveDim() const { return FBeforeMoveDim; }
  void SetBeforeMoveDim(TVorantisBeforeMoveDimEvent E) { FGridInfo->BeforeMoveDim = FBeforeMoveDim = std::move(E); }
  const TVorantisAfterMoveDimEvent &AfterMoveDim() const { return FAfterMoveDim; }
  void SetAfterMoveDim(TVorantisAfterMoveDimEvent E) { FGridInfo->AfterMoveDim = FAfterMoveDim = std::move(E); }
  const TVorantisOnExpandDimValueEvent &OnExpandDimValue() const { return FOnExpandDimValue; }
  void SetOnExpandDimValue(TVorantisOnExpandDimValueEvent E) {
    FGridInfo->OnExpandDimValue = FOnExpandDimValue = std::move(E);
  }
  const TOnCompareDimensionMembers &OnCompareDimensionMembers() const { return FOnCompareDimensionMembers; }
  void SetOnCompareDimensionMembers(TOnCompareDimensionMembers E) {
    FGridInfo->OnCompareDimensionMembers = FOnCompareDimensionMembers = std::move(E);
  }
  const TOnEditFactTableEvent &OnEditFactTable() const { return FOnEditFactTable; }
  void SetOnEditFactTable(TOnEditFactTableEvent E) { FGridInfo->OnEditFactTable = FOnEditFactTable = std::move(E); }
  const TOnCalcAggregateFunctionEvent &OnCalcAggregateFunction() const { return FOnCalcAggregateFunction; }
  void SetOnCalcAggregateFunction(TOnCalcAggregateFunctionEvent E) {
    FGridInfo->OnCalcAggregateFunction = FOnCalcAggregateFunction = std::move(E);
  }
  const TSetEditTextEvent &OnSetEditText() const { return FOnSetEditText; }
  void SetOnSetEditText(TSetEditTextEvent E) { FInternalGrid->OnSetEditText = FOnSetEditText = std::move(E); }
  const TChangeEditTextEvent &OnChangeEditText() const { return FOnChangeEditText; }
  void SetOnChangeEditText(TChangeEditTextEvent E) {
    FInternalGrid->OnChangeEditText = FOnChangeEditText = std::move(E);
  }
  const TPivotEvent &BeforePivot() const { return FBeforePivot; }
  void SetBeforePivot(TPivotEvent E) { FGridInfo->BeforePivot = FBeforePivot = std::move(E); }
  const TPivotEvent &AfterPivot() const { return FAfterPivot; }
  void SetAfterPivot(TPivotEvent E) { FGridInfo->AfterPivot = FAfterPivot = std::move(E); }
  const TOnGetFactTableEditorEvent &OnGetFactTableEditor() const { return FOnGetFactTableEditor; }
  void SetOnGetFactTableEditor(TOnGetFactTableEditorEvent E) {
    FGridInfo->OnGetFactTableEditor = FOnGetFactTableEditor = std::move(E);
  }
  const TBeforeEditCellEvent &BeforeEditCell() const { return FBeforeEditCell; }
  void SetBeforeEditCell(TBeforeEditCellEvent E) { FInternalGrid->BeforeEditCell = FBeforeEditCell = std::move(E); }
  const TGetEditTextEvent &OnGetEditMask() const { return FOnGetEditMask; }
  void SetOnGetEditMask(TGetEditTextEvent E) { FInternalGrid->OnGetEditMask = FOnGetEditMask = std::move(E); }
  const TGetEditTextEvent &OnGetEditText() const { return FOnGetEditText; }
  void SetOnGetEditText(TGetEditTextEvent E) { FInternalGrid->OnGetEditText = FOnGetEditText = std::move(E); }
  const TSelectCellEvent &OnSelectCell() const { return FOnSelectCell; }
  void SetOnSelectCell(TSelectCellEvent E) { FInternalGrid->OnSelectCell = FOnSelectCell = std::move(E); }
  const TNotifyEvent &OnTopLeftChanged() const { return FOnTopLeftChanged; }
  void SetOnTopLeftChanged(TNotifyEvent E) { FInternalGrid->OnTopLeftChanged = FOnTopLeftChanged = std::move(E); }
  const TOnGetSubFunctionCalculator &OnGetSubFunctionCalculator() const { return FOnGetSubFunctionCalculator; }
  void SetOnGetSubFunctionCalculator(TOnGetSubFunctionCalculator E) {
    FGridInfo->OnGetSubFunctionCalculator = FOnGetSubFunctionCalculator = std::move(E);
  }
  const TInitPivotStateEvent &OnInitPivotState() const { return FOnInitPivotState; }
  void SetOnInitPivotState(TInitPivotStateEvent E) {
    FGridInfo->OnInitPivotState = FOnInitPivotState = std::move(E);
  }
  const TOnGetPopupMenuEvent &OnGetPopupMenu() const { return FOnGetPopupMenu; }
  void SetOnGetPopupMenu(TOnGetPopupMenuEvent E) { FInternalGrid->OnGetPopupMenu = FOnGetPopupMenu = std::move(E); }
  const TPivotStateEvent &OnSavePivotState() const { return FOnSavePivotState; }
  void SetOnSavePivotState(TPivotStateEvent E) { FGridInfo->OnSavePivotState = FOnSavePivotState = std::move(E); }
  const TPivotStateEvent &OnDeletePivotState() const { return FOnDeletePivotState; }
  void SetOnDeletePivotState(TPivotStateEvent E) {
    FGridInfo->OnDeletePivotState = FOnDeletePivotState = std::move(E);
  }

protected:
  bool event(QEvent *Event) override;
  void Resize() override;
  void FontChanged() override;
  // The view model's change message, relayed at once.
  void GridInfoChanged(TWParam WParam);

private:
  // The control's part of a visual setting's effect.
  void SettingChanged(TVisualSetting Setting);
  void ShowToggleState();

  TPanel *FTopPanel;
  TAggPanel *FAggPanel;
  TPivotPanel *FPanels[3];
  TGridInfo *FGridInfo;
  TInternalGrid *FInternalGrid;
  TxhSpeedButton *FToggleButton;
  TVisualSettings *FVisualSettings = nullptr;
  int FPivotWidth = 150;
  TCustomVorantis *FVorantis = nullptr;
  TVorantisGridOptions FOptions;
  bool FDefaultDrawing = true;
  int FDefaultColWidth = 64;
  int FButtonHeight = 43;
  bool FHadParent = false;

  TDrawDataCellEvent FOnDrawDataCell;
  TDrawLabelCellEvent FOnDrawLabelCell;
  TDrawCaptionCellEvent FOnDrawCaptionCell;
  TDrawCellEvent FOnDrawCell;
  TCustomDrawCellEvent FOnCustomDrawCell;
  TMouseEvent FOnInternalGridMouseDown;
  TMouseEvent FOnInternalGridMouseUp;
  TMouseMoveEvent FOnInternalGridMouseMove;
  TClickEvent FOnInternalGridDblClick;
  TClickEvent FOnInternalGridClick;
  TKeyEvent FOnInternalGridKeyDown;
  TKeyEvent FOnInternalGridKeyUp;
  TKeyPressEvent FOnInternalGridKeyPress;
  TVorantisBeforeSwapDimsEvent FBeforeSwapDims;
  TVorantisAfterSwapDimsEvent FAfterSwapDims;
  TVorantisBeforeMoveDimEvent FBeforeMoveDim;
  TVorantisAfterMoveDimEvent FAfterMoveDim;
  TVorantisOnExpandDimValueEvent FOnExpandDimValue;
  TOnCompareDimensionMembers FOnCompareDimensionMembers;
  TOnEditFactTableEvent FOnEditFactTable;
  TOnCalcAggregateFunctionEvent FOnCalcAggregateFunction;
  TSetEditTextEvent FOnSetEditText;
  TChangeEditTextEvent FOnChangeEditText;
  TPivotEvent FBeforePivot;
  TPivotEvent FAfterPivot;
  TOnGetFactTableEditorEvent FOnGetFactTableEditor;
  TBeforeEditCellEvent FBeforeEditCell;
  TGetEditTextEvent FOnGetEditMask;
  TGetEditTextEvent FOnGetEditText;
  TSelectCellEvent FOnSelectCell;
  TNotifyEvent FOnTopLeftChanged;
  TOnGetSubFunctionCalculator FOnGetSubFunctionCalculator;
  TInitPivotStateEvent FOnInitPivotState;
  TOnGetPopupMenuEvent FOnGetPopupMenu;
  TPivotStateEvent FOnSavePivotState;
  TPivotStateEvent FOnDeletePivotState;
};

class TVorantisGrid : public TCustomVorantisGrid {
  Q_OBJECT
  Q_PROPERTY(TCustomVorantis *Vorantis READ Vorantis WRITE SetVorantis)
  Q_PROPERTY(GridEnums::TVorantisGridOptions Options READ Options WRITE SetOptions)
  Q_CLASSINFO("default:Options", "hgRangeSelect|hgColSizing|hgThumbTracking")
  Q_PROPERTY(bool Editable READ Editable WRITE SetEditable STORED false)
  Q_PROPERTY(TVisualSettings *VisualSettings READ VisualSettings)
  Q_PROPERTY(TSummarySettings *SummarySettings READ SummarySettings)
  Q_PROPERTY(TFunctionDefs *FunctionDefs READ FunctionDefs WRITE SetFunctionDefs)
  Q_PROPERTY(TSubFunctionDefs *SubFunctionDefs READ SubFunctionDefs WRITE SetSubFunctionDefs)
  Q_PROPERTY(bool DefaultDrawing READ DefaultDrawing WRITE SetDefaultDrawing)
  Q_CLASSINFO("default:DefaultDrawing", "true")
  Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
  Q_CLASSINFO("default:DefaultColWidth", "64")
  Q_PROPERTY(bool DimensionEditorFilterOn READ DimensionEditorFilterOn WRITE SetDimensionEditorFilterOn)

public:
  using TCustomVorantisGrid::TCustomVorantisGrid;

  void SaveToFile(const QString &FileName, TGridSections Sections, const QByteArray &UserData = QByteArray());
  QByteArray LoadFromFile(const QString &FileName,
                          TMemberRestoreMode RestoreMode = TMemberRestoreMode::ListedHidden);
  void SavePivotState(const QString &Name, TMemberSaveMode MemberMode = TMemberSaveMode::All);
  std::unique_ptr<TxhMemoDataSet> CreateCellSourceDataSet(int DataRow, int DataCol);
  std::unique_ptr<TxhMemoDataSet> CreateCellDrillDataSet(int DataRow, int DataCol);
  std::unique_ptr<TxhMemoDataSet> CreateCellsDrillDataSet(const TIntegerArray &CellAddress);
  // False when inactive or the cell is empty.
  bool GetCellValue(const TLabelNode *RowNode, const TLabelNode *ColumnNode, int Summary, TFunction Function,
                    TSubFunction SubFunction, double &Value);
  TLabelNode *GetRowNode(int DataRow) const { return GridInfo()->GetRowNode(DataRow); }
  TLabelNode *GetColumnNode(int DataCol) const { return GridInfo()->GetColumnNode(DataCol); }
  QString GetFunctionName(int Index) const;
  QString GetSubFunctionName(int Index) const;
  bool IsActive() const { return GridInfo()->IsActive(); }
  // Opens the editor on the current cell where editing is allowed, caret at the end.
  void ShowCellEditor();
  // The selected cells as spreadsheets take them from the clipboard: tab-separated text,
  // a line a row, and an HTML table; each cell's text as the grid shows it, a data cell's
  // number beside it in the table. Empty while the view is inactive.
  std::unique_ptr<QMimeData> SelectionMimeData();
  void CopySelectionToClipboard();
};
