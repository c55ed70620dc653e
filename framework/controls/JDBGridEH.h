#pragma once
// The framework's data grid: the records of a data source in rows, its fields in
// columns (JDBGridEHColumns.h), a title row (optionally several levels of titles), an
// indicator column at the left, footer rows at the bottom, per-cell colours and fonts
// decided by events, sort markers and pressable titles, and automatic fitting of the
// column widths to the grid's width. The list grid of every framework list view
// derives from it.
//
// Rows are the data link's window of records (as many as fit between the titles and
// the footer) plus the title and footer rows; the vertical scroll bar is the grid's
// own over the whole data set (by record number when the data set knows them, else a
// thumb at the top, the middle or the end). Keys, the mouse and the wheel move the data
// set. With dgMultiSelect whole records are selected (SelectedRows). Cells are edited
// in place (JDBGridEHEdit.h) with pick lists, lookup lists and a popup calendar.
//
// Layout requests that arrive while the grid lays itself out are posted as one
// deferred message (WM_USER + 100); BeginLayout/EndLayout hold the layout for a series
// of changes. Errors of the data set in the user's actions are shown through the
// application's exception display.

#include "framework/controls/JDBGridEHColumns.h"
#include "framework/controls/JDBGridEHLink.h"
#include "platform/gui/Align.h"
#include "platform/gui/ControlDrag.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Grid.h"
#include "platform/gui/PopupMenu.h"

#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TDBGridInplaceEdit;
class TInplaceDBComboBox;

// The stored forms' border, drag and IME settings: kept and written, without effect
// where Qt decides (the input method, the 3-D look).
namespace DBGridEHControlEnums {
Q_NAMESPACE
enum TBorderStyle : uint8_t { bsNone, bsSingle };
Q_ENUM_NS(TBorderStyle)
enum TDragMode : uint8_t { dmManual, dmAutomatic };
Q_ENUM_NS(TDragMode)
} // namespace DBGridEHControlEnums

// The application's display of the exception being handled (JGUITools.h).
void ShowCurrentException();

// The message of a deferred layout.
constexpr TMsgId WM_DEFERRED_LAYOUT_EH = WM_USER + 100;

// The indicator images and sort markers under their resource names; registered once.
void RegisterDBGridEHBitmaps();
// Milliseconds of the steady clock the type-ahead of pick lists reads; tests set it
// (an empty function: the system's steady clock). Returns the former source.
std::function<int64_t()> SetDBGridEHTickSource(std::function<int64_t()> Source);
int64_t DBGridEHTicks();

using TDBGridClickEvent = std::function<void(TColumnEH *Column)>;
using TMovedEvent = std::function<void(TObject *Sender, int FromIndex, int ToIndex)>;
using TDrawColumnCellEvent =
    std::function<void(TObject *Sender, const TRect &Rect, int DataCol, TColumnEH *Column, TGridDrawState State)>;
using TDrawFooterCellEvent = std::function<void(TObject *Sender, int DataCol, int Row, TColumnEH *Column,
                                                const TRect &Rect, TGridDrawState State)>;
using TCheckTitleEhBtnEvent = std::function<void(TObject *Sender, int ACol, TColumnEH *Column, bool &Enabled)>;
using TGetBtnEhParamsEvent = std::function<void(TObject *Sender, TColumnEH *Column, TFont *AFont, TColor &Background,
                                                TSortMarkerEH &SortMarker, bool IsDown)>;
using TTitleEhClickEvent = std::function<void(TObject *Sender, int ACol, TColumnEH *Column)>;
using TGetCellEhParamsEvent =
    std::function<void(TObject *Sender, TColumnEH *Column, TFont *AFont, TColor &Background, TGridDrawState State)>;
using TDataSetEvent = std::function<void(TDataSet *DataSet)>;
using TIndicatorClickEvent = std::function<void(TObject *Sender, int ACol)>;
using TTitleRightClickEvent =
    std::function<void(TObject *Sender, int ACol, TMouseButton Button, const TRect &Rect, TColumnEH *Column)>;
using TMouseWheelUpDownEvent = std::function<void(TObject *Sender, TShiftState Shift, TPoint MousePos, bool &Handled)>;
using TStartDragEvent = std::function<void(TObject *Sender, TDragObject *&DragObject)>;
using TEndDragEvent = std::function<void(TObject *Sender, QWidget *Target, int X, int Y)>;
using TDragOverEvent =
    std::function<void(TObject *Sender, TDragObject *Source, int X, int Y, TDragState State, bool &Accept)>;
using TDragDropEvent = std::function<void(TObject *Sender, TDragObject *Source, int X, int Y)>;

class TCustomDBGridEH : public TCustomGrid, public IDragSource, public IDragTarget {
  Q_OBJECT

public:
  // Scoped here: the pivot grid has an event type of the same name, and the program's
  // frame holds both grids.
  using TDrawDataCellEvent = std::function<void(TObject *Sender, const TRect &Rect, TField *Field, TGridDrawState State)>;
  static constexpr TDBGridOptions DefaultOptions =
      TDBGridOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                     dgConfirmDelete | dgCancelOnExit);
  // Limits that keep a damaged stored form from asking for billions of rows or pixels.
  static constexpr int MaxFooterRows = 100;
  static constexpr int MaxExtent = 32767;

  explicit TCustomDBGridEH(QWidget *AOwner = nullptr);
  ~TCustomDBGridEH() override;

  // --- Properties
  TDBGridColumnsEH *Columns() const { return FColumns.get(); }
  void SetColumns(TDBGridColumnsEH *Value);
  TDataSource *DataSource() const;
  // Clears the selection, attaches the data link, calls DataSourceChanged, follows the
  // source's removal and applies the link's active state.
  void SetDataSource(TDataSource *Value);
  TDataSet *DataSet() const;
  TGridDataLinkEH *DataLink() const { return FDataLink.get(); }
  TDBGridOptions Options() const { return FOptions; }
  void SetOptions(TDBGridOptions Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value) { FDefaultDrawing = Value; }
  bool AllowDelete() const { return FAllowDelete; }
  void SetAllowDelete(bool Value) { FAllowDelete = Value; }
  bool DisableDownKeyAppend() const { return FDisableDownKeyAppend; }
  void SetDisableDownKeyAppend(bool Value) { FDisableDownKeyAppend = Value; }
  TFont *TitleFont() const { return FTitleFont.get(); }
  void SetTitleFont(TFont *Value);
  TFont *FontPtr() { return &Font(); }
  void SetFontPtr(TFont *Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  int FooterRowCount() const { return FFooterRowCount; }
  // Negative values are ignored; at most MaxFooterRows.
  void SetFooterRowCount(int Value);
  int FrozenCols() const { return FFrozenCols; }
  void SetFrozenCols(int Value);
  int TitleHeight() const { return FTitleHeight; }
  void SetTitleHeight(int Value);
  int TitleLines() const { return FTitleLines; }
  void SetTitleLines(int Value);
  int VTitleMargin() const { return FVTitleMargin; }
  void SetVTitleMargin(int Value);
  bool UseMultiTitle() const { return FUseMultiTitle; }
  void SetUseMultiTitle(bool Value);
  bool AutoFitColWidths() const { return FAutoFitColWidths; }
  // On: every column's width becomes its fit width; off: the fit widths come back and
  // the horizontal scroll bar is enabled.
  void SetAutoFitColWidths(bool Value);
  int MinAutoFitWidth() const { return FMinAutoFitWidth; }
  void SetMinAutoFitWidth(int Value);
  int RowsHeight() const { return FRowsHeight; }
  // Negative values are stored as 0.
  void SetRowsHeight(int Value);
  int RowLines() const { return FRowLines; }
  void SetRowLines(int Value);
  bool RowSizingAllowed() const { return FRowSizingAllowed; }
  void SetRowSizingAllowed(bool Value);
  bool DrawMemoText() const { return FDrawMemoText; }
  void SetDrawMemoText(bool Value);
  TPopupMenu *PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu *Value) { FPopupMenu = Value; }

  // --- State
  // Indicator columns at the left: IndicatorCount while dgIndicator is set.
  int IndicatorOffset() const { return FIndicatorOffset; }
  // Title rows: 1 with dgTitles.
  int TitleOffset() const { return FTitleOffset; }
  // The footer rows shown (FooterRowCount, 0 without footer).
  int FooterRows() const { return FFooterRowCount; }
  // The spacer row above the footer; -1 without footer.
  int SpacerRow() const;
  // The first footer row; -1 without footer.
  int FirstFooterRow() const;
  // Data rows shown: the records of the link's window (one empty row without records).
  int DataRowCount() const;
  // How many records fit between the titles and the footer.
  int VisibleDataRowCount() const { return FVisibleRows; }
  // Word wrap in cells is allowed at the current row height.
  bool WordWrapAllowed() const { return FWordWrapAllowed; }
  int LayoutLock() const { return FLayoutLock; }
  int LayoutUpdateCount() const { return FUpdateLock; }
  // A deferred layout message is queued.
  bool LayoutPending() const { return FLayoutPending; }

  // The current column, counted without the indicator columns.
  int SelectedIndex() const;
  void SetSelectedIndex(int Value);
  TField *SelectedField() const;
  TColumnEH *CurrentColumn() const;
  int RawToDataColumn(int ACol) const { return ACol - FIndicatorOffset; }
  int DataToRawColumn(int ACol) const { return ACol + FIndicatorOffset; }
  TColumnEH *ColumnOfRaw(int ACol) const;
  TBookmarkListEH &SelectedRows() { return *FBookmarks; }
  const TBookmarkListEH &SelectedRows() const { return *FBookmarks; }
  TInplaceDBComboBox *ComboBox() const { return FComboBox; }
  TDBGridInplaceEdit *InplaceEditor() const;
  // The text of the cell being edited.
  const QString &EditText() const { return FEditText; }
  // The vertical scroll bar as the grid set it: range, page and position in the
  // platform's terms (the range includes the page).
  struct TScrollInfo {
    int Min = 0, Max = 0, Page = 0, Pos = 0;
    friend bool operator==(const TScrollInfo &, const TScrollInfo &) = default;
  };
  TScrollInfo VertScrollInfo() const { return FScrollInfo; }

  // --- Operations
  // Draws the column's field DisplayText with the column's alignment, 2 pixels from
  // the left and the top, opaque and clipped to the rectangle.
  void DefaultDrawColumnCell(const TRect &Rect, int DataCol, TColumnEH *Column, TGridDrawState State);
  // Every record's bookmark into the selection; the grid's layout is held meanwhile.
  void SelectAllRows();
  void BeginLayout();
  void EndLayout();
  // Takes the focus when it may; True when the grid or its editor has it (always True
  // while focus taking is off).
  bool AcquireFocus();
  void SetAcquireFocusEnabled(bool Value) { FAcquireFocus = Value; }
  void InvalidateColumn(int DataCol);
  void InvalidateRow(int ARow);
  void InvalidateCell(int ACol, int ARow);
  void InvalidateTitle();
  // The editor's text again from the field, nothing selected.
  void InvalidateEditor();
  // The pending text is dropped, or the data set's edit cancelled (Escape).
  void ResetEdit();

  // --- Editing operations (Part of the editor's protocol)
  bool CanEditModify();
  bool CanEditAcceptKey(QChar Key);
  bool CanEditShow();
  QString GetEditText();
  void SetEditText(const QString &Value);
  int GetEditLimit();
  QString GetEditMask();
  // The edit style of the current column: 0 plain, 1 ellipsis, 2 pick list, 3 lookup
  // list, 4 calendar.
  int ColumnEditStyle(TColumnEH *Column);

  // --- Events
  TDBGridClickEvent OnCellClick;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;
  TMovedEvent OnColumnMoved;
  TDrawDataCellEvent OnDrawDataCell;
  TDrawColumnCellEvent OnDrawColumnCell;
  TNotifyEvent OnDblClick;
  TDragDropEvent OnDragDrop;
  TDragOverEvent OnDragOver;
  TNotifyEvent OnEditButtonClick;
  TEndDragEvent OnEndDrag;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TStartDragEvent OnStartDrag;
  TDBGridClickEvent OnTitleClick;
  TDrawFooterCellEvent OnDrawFotterCell;
  TCheckTitleEhBtnEvent OnCheckButton;
  TGetBtnEhParamsEvent OnGetBtnParams;
  TTitleEhClickEvent OnTitleBtnClick;
  TGetCellEhParamsEvent OnGetCellParams;
  TDataSetEvent OnDataSetScroll;
  TIndicatorClickEvent OnIndicatorClick;
  TTitleRightClickEvent OnTitleRightClick;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;

  // Stored forms.
  DBGridEHControlEnums::TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(DBGridEHControlEnums::TBorderStyle Value);
  DBGridEHControlEnums::TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(DBGridEHControlEnums::TDragMode Value) { FDragMode = Value; }
  int DragCursor() const { return FDragCursor; }
  void SetDragCursor(int Value) { FDragCursor = Value; }
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode Value) { FImeMode = Value; }
  QString ImeName() const { return FImeName; }
  void SetImeName(const QString &Value) { FImeName = Value; }
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value) { FCtl3D = Value; }
  bool ParentCtl3D() const { return FParentCtl3D; }
  void SetParentCtl3D(bool Value) { FParentCtl3D = Value; }
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool Value) { FParentShowHint = Value; }
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int Value) { FTabOrder = Value; }
  bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
  void SetTabStop(bool Value) { setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus); }
  // Hidden only by an explicit hide (a window not shown yet counts as visible).
  bool IsVisible() const { return !(testAttribute(Qt::WA_WState_ExplicitShowHide) && isHidden()); }
  void SetVisible(bool Value) { setVisible(Value); }
  bool IsEnabled() const { return isEnabled(); }
  void SetEnabled(bool Value) { setEnabled(Value); }
  TAlign Align() const;
  void SetAlign(TAlign Value);

  // The grid's virtual operations, in the order descendants know them.
  virtual int IndicatorCount();
  virtual void DataSourceChanged();
  virtual void GetSortMarker(TField *Field, TSortMarkerEH &SortMarker);
  virtual void BuildFieldMap();
  virtual void WriteCellText(const TRect &ARect, int ACol, bool SingleLine, const QString &Text, TGridDrawState State,
                             TColumnEH *Column);
  virtual void DrawDataCell(const TRect &ARect, int DataCol, TGridDrawState State, TColumnEH *Column, int DataRow);
  virtual void DrawFooterCell(const TRect &ARect, int DataCol, TGridDrawState State, TColumnEH *Column, int FooterRow);
  virtual bool HighlightCell(int DataCol, int DataRow, TGridDrawState State, const QString &Text);
  virtual void LayoutChanged();
  virtual void LinkActive(bool Value);
  virtual void Scroll(int Distance);
  virtual void SetColumnAttributes();
  virtual bool HasCellGraphic();
  virtual int CellGraphicWidth();
  virtual void UpdateScrollBar();
  // The dynamic operations.
  virtual void TitleBtnClick(int ACol, TColumnEH *Column, TMouseButton Button);
  virtual void CheckTitleButton(int ACol, TColumnEH *Column, bool &Enabled);
  virtual void GetCellParams(TColumnEH *Column, TFont *AFont, TColor &Background, TGridDrawState State);
  virtual void CellClick(TColumnEH *Column);
  virtual void IndicatorClick(int ACol);
  virtual void ColEnter();
  virtual void ColExit();
  virtual TDBGridColumnsEH *CreateColumns();
  virtual void DrawDataCellEvent(const TRect &Rect, TField *Field, TGridDrawState State);
  virtual void DrawColumnCellEvent(const TRect &Rect, int DataCol, TColumnEH *Column, TGridDrawState State);
  virtual void EditButtonClick();
  virtual void TitleClick(TColumnEH *Column);
  // Overridden by the list grid too.
  virtual void ColumnMoved(int FromIndex, int ToIndex);
  virtual void ColWidthsChanged();

  // The platform grid's hooks.
  bool SelectCell(int ACol, int ARow) override;
  void CellClick(int ACol, int ARow) override;
  void CellDblClick(int ACol, int ARow) override;
  TInplaceEdit *CreateInplaceEditor() override;
  bool EditorCanShow() override;

  // IDragSource, IDragTarget.
  TDragObject *DoStartDrag() override;
  void DoEndDrag(QWidget *Target, int X, int Y) override;
  void DragOver(TDragObject *Source, int X, int Y, TDragState State, bool &Accept) override;
  void DragDrop(TDragObject *Source, int X, int Y) override;

protected:
  friend class TGridDataLinkEH;
  friend class TBookmarkListEH;
  friend class TDBGridInplaceEdit;
  friend class TDBGridColumnsEH;

  // --- Painting
  void Paint() override;
  void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
  TRect FocusRectBounds(int ACol, int ARow, const TRect &Cell) override;
  void DrawIndicatorCell(int ACol, int ARow, const TRect &ARect);
  void DrawTitleCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState);
  void DrawEditButton(const TRect &R, bool Ellipsis, bool Pressed, bool Active);
  // An upper title over several columns, drawn over the lines between them.
  void DrawSpanningTitles();
  void DrawTitleNode(const TRect &Node, const QString &Text, bool Leaf, bool Down);
  TRect TitleNodeRect(int NodeIndex, int ACol, const TRect &Cell) const;
  // The grid or its editor has the focus.
  bool GridFocused() const;

  // --- Input
  void KeyDown(TKey &Key, TShiftState Shift) override;
  void KeyPress(QChar &Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void DrivenScroll(TScrollBarKind Kind, TScrollCode Code, int Pos) override;
  void DoEnter() override;
  void DoExit(QWidget *NewFocus) override;
  void CancelMode() override;
  void Resize() override;
  void FontChanged() override;
  void Loaded() override;
  void Notification(TComponent *AComponent, TOperation Operation) override;
  bool event(QEvent *Event) override;
  void changeEvent(QEvent *Event) override;

  // --- The platform grid's editing hooks
  bool EditorAcceptsChar(QChar Ch) override;
  QChar EditorKeypadSeparator() override;
  bool EditorMayModify() override;
  int EditorMaxLength() override;
  QString EditorMaskFor(int ACol, int ARow) override;
  QString EditorTextFor(int ACol, int ARow) override;
  void StoreEditorText(int ACol, int ARow, const QString &Text) override;
  bool CanEditCell(int ACol, int ARow) override;
  void WidthsChanged() override;
  void AfterColumnMove(int From, int To) override;
  bool ColumnMoveStart(int Index) override;
  bool ColumnMoveCheck(int Index, int Target) override;

  // --- Steps
  void GridKeyDown(TKey &Key, TShiftState Shift);
  void GridMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void GridMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // The platform grid's MouseDown without raising OnMouseDown (the data grid raises it last).
  void InheritedMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void PriorRow(TShiftState Shift, bool Select);
  void NextRow(TShiftState Shift, bool Select);
  // The data set can take a new record from the keys (Down at the end, Insert).
  bool CanAppend() const;
  void TabColumn(bool Forward);
  void SelectPage(int Direction);
  bool ColumnIsTabStop(int DataCol) const;
  int FirstFooterOrEnd() const;
  void AdoptParentFont();
  void InternalLayout();
  void UpdateRowCount();
  void UpdateActive();
  void MoveCol(int RawCol, int Direction);
  void ClearSelection();
  void DoSelection(bool Select, int Direction, TShiftState Shift);
  void DeleteRecords();
  void TimedScroll(TScrollDirections Direction);
  void EditingChanged();
  void RecordChanged(TField *Field);
  void DataChanged();
  void FocusField(TField *Field, bool &Handled);
  void UpdateData();
  void CheckDeferredLayout();
  void PostDeferredLayout();
  // Runs Operation; an exception goes to the application's display (the user's action
  // ends there, as the platform's message loop does).
  template <class TFn> void Guarded(TFn &&Operation) {
    try {
      Operation();
    } catch (...) {
      ShowCurrentException();
    }
  }

private:
  struct TTitleLayout;
  void ApplyGridOptions();
  void ComputeRowHeights();
  int DefaultTitleHeight();
  void LayoutMultiTitle();
  void FitColumns();
  bool TitleIsButton(int ACol, TColumnEH *Column);
  void DrawMultiTitle(int ACol, const TRect &ARect, TColumnEH *Column);
  bool OverEditButton(int ACol, int ARow, int X, int Y);
  void ShowColumnMenu(int X, int Y);
  void RepaintIndicators(int OldRow, int NewRow);
  TGridCoord MouseCell(int X, int Y) const;

  std::unique_ptr<TDBGridColumnsEH> FColumns;
  std::unique_ptr<TGridDataLinkEH> FDataLink;
  std::unique_ptr<TBookmarkListEH> FBookmarks;
  std::unique_ptr<TFont> FTitleFont;
  TInplaceDBComboBox *FComboBox = nullptr;
  QPointer<TPopupMenu> FPopupMenu;
  TDBGridOptions FOptions = DefaultOptions;
  bool FReadOnly = false;
  bool FDefaultDrawing = true;
  bool FAllowDelete = false;
  bool FDisableDownKeyAppend = false;
  bool FParentFont = true;
  bool FAdoptingParentFont = false;
  QMetaObject::Connection FParentFontLink;
  std::vector<bool> FTabStops;
  bool FParentColor = false;
  bool FParentShowHint = true;
  bool FCtl3D = true;
  bool FParentCtl3D = true;
  int FTabOrder = -1;
  DBGridEHControlEnums::TBorderStyle FBorderStyle = DBGridEHControlEnums::bsSingle;
  DBGridEHControlEnums::TDragMode FDragMode = DBGridEHControlEnums::dmManual;
  int FDragCursor = -12;
  TImeMode FImeMode = imDontCare;
  QString FImeName;
  int FFooterRowCount = 0;
  int FFrozenCols = 0;
  int FTitleHeight = 0;
  int FTitleLines = 0;
  int FVTitleMargin = 10;
  bool FUseMultiTitle = false;
  bool FAutoFitColWidths = false;
  int FMinAutoFitWidth = 0;
  int FRowsHeight = 0;
  int FRowLines = 0;
  bool FRowSizingAllowed = false;
  bool FDrawMemoText = false;

  int FIndicatorOffset = 1;
  int FTitleOffset = 1;
  int FVisibleRows = 1;
  int FDataRowHeight = 17;
  int FTitleRowHeight = 17;
  bool FWordWrapAllowed = false;
  int FLayoutLock = 0;
  int FUpdateLock = 0;
  bool FLayoutPending = false;
  bool FLayoutFromLink = false;
  bool FInColExit = false;
  bool FAcquireFocus = true;
  bool FSizingColumns = false;
  QString FEditText;
  TScrollInfo FScrollInfo;
  bool FScrollInfoSet = false;

  // Selection.
  TBookmark FSelectionAnchor;
  bool FSelecting = false;

  // Mouse.
  int FPressedTitleCol = -1; // a title acting as a button, pressed
  bool FTitlePressedDown = false; // drawn pressed: the mouse is over it
  int FRightTitleCol = -1;   // a title pressed with the right or middle button
  bool FColumnDragged = false;
  bool FTracking = false;
  QTimer FScrollTimer;
  TPoint FLastMouse;
  TGridCoord FDblClickCell{-1, -1};
  TDragObject *FDragObject = nullptr;

  // Multi-level titles: per data column the stack of title levels.
  std::unique_ptr<TTitleLayout> FTitleLayout;
};

// The data grid with its published properties and events.
class TDBGridEH : public TCustomDBGridEH {
  Q_OBJECT
  Q_PROPERTY(bool DisableDownKeyAppend READ DisableDownKeyAppend WRITE SetDisableDownKeyAppend)
  Q_CLASSINFO("default:DisableDownKeyAppend", "false")
  Q_PROPERTY(AlignEnums::TAlign Align READ Align WRITE SetAlign)
  Q_CLASSINFO("default:Align", "alNone")
  Q_PROPERTY(bool AllowDelete READ AllowDelete WRITE SetAllowDelete)
  Q_CLASSINFO("default:AllowDelete", "false")
  Q_PROPERTY(DBGridEHControlEnums::TBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
  Q_CLASSINFO("default:BorderStyle", "bsSingle")
  // System colours as numbers: clWindow and clBtnFace.
  Q_CLASSINFO("type:Color", "TColor")
  Q_CLASSINFO("default:Color", "-2147483643")
  Q_PROPERTY(TDBGridColumnsEH *Columns READ Columns WRITE SetColumns)
  Q_CLASSINFO("stored:Columns", "IsColumnsStored")
  Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
  Q_CLASSINFO("default:Ctl3D", "true")
  Q_PROPERTY(TDataSource *DataSource READ DataSource WRITE SetDataSource)
  Q_PROPERTY(bool DefaultDrawing READ DefaultDrawing WRITE SetDefaultDrawing)
  Q_CLASSINFO("default:DefaultDrawing", "true")
  Q_PROPERTY(int DragCursor READ DragCursor WRITE SetDragCursor)
  Q_CLASSINFO("default:DragCursor", "-12")
  Q_PROPERTY(DBGridEHControlEnums::TDragMode DragMode READ DragMode WRITE SetDragMode)
  Q_CLASSINFO("default:DragMode", "dmManual")
  Q_PROPERTY(bool Enabled READ IsEnabled WRITE SetEnabled)
  Q_CLASSINFO("default:Enabled", "true")
  Q_PROPERTY(int FixedColor READ FixedColor WRITE SetFixedColor)
  Q_CLASSINFO("type:FixedColor", "TColor")
  Q_CLASSINFO("default:FixedColor", "-2147483633")
  Q_PROPERTY(TFont *Font READ FontPtr WRITE SetFontPtr)
  Q_CLASSINFO("stored:Font", "IsFontStored")
  Q_PROPERTY(DBGridEHEnums::TImeMode ImeMode READ ImeMode WRITE SetImeMode)
  Q_CLASSINFO("default:ImeMode", "imDontCare")
  Q_PROPERTY(QString ImeName READ ImeName WRITE SetImeName)
  Q_PROPERTY(DBGridEHEnums::TDBGridOptions Options READ Options WRITE SetOptions)
  Q_CLASSINFO("default:Options",
              "dgEditing|dgTitles|dgIndicator|dgColumnResize|dgColLines|dgRowLines|dgTabs|dgConfirmDelete|dgCancelOnExit")
  Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
  Q_CLASSINFO("default:ParentColor", "false")
  Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
  Q_CLASSINFO("default:ParentCtl3D", "true")
  Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
  Q_CLASSINFO("default:ParentFont", "true")
  Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)
  Q_CLASSINFO("default:ParentShowHint", "true")
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_CLASSINFO("default:ReadOnly", "false")
  Q_CLASSINFO("default:ShowHint", "false")
  Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
  Q_CLASSINFO("default:TabOrder", "-1")
  Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
  Q_CLASSINFO("default:TabStop", "true")
  Q_PROPERTY(TFont *TitleFont READ TitleFont WRITE SetTitleFont)
  Q_CLASSINFO("stored:TitleFont", "IsTitleFontStored")
  Q_PROPERTY(bool Visible READ IsVisible WRITE SetVisible)
  Q_CLASSINFO("default:Visible", "true")
  Q_PROPERTY(int FooterRowCount READ FooterRowCount WRITE SetFooterRowCount)
  Q_CLASSINFO("default:FooterRowCount", "0")
  Q_PROPERTY(int FrozenCols READ FrozenCols WRITE SetFrozenCols)
  Q_CLASSINFO("default:FrozenCols", "0")
  Q_PROPERTY(int TitleHeight READ TitleHeight WRITE SetTitleHeight)
  Q_CLASSINFO("default:TitleHeight", "0")
  Q_PROPERTY(int TitleLines READ TitleLines WRITE SetTitleLines)
  Q_CLASSINFO("default:TitleLines", "0")
  Q_PROPERTY(int VTitleMargin READ VTitleMargin WRITE SetVTitleMargin)
  Q_CLASSINFO("default:VTitleMargin", "10")
  Q_PROPERTY(bool UseMultiTitle READ UseMultiTitle WRITE SetUseMultiTitle)
  Q_CLASSINFO("default:UseMultiTitle", "false")
  Q_PROPERTY(bool AutoFitColWidths READ AutoFitColWidths WRITE SetAutoFitColWidths)
  Q_CLASSINFO("default:AutoFitColWidths", "false")
  Q_PROPERTY(int MinAutoFitWidth READ MinAutoFitWidth WRITE SetMinAutoFitWidth)
  Q_CLASSINFO("default:MinAutoFitWidth", "0")
  Q_PROPERTY(int RowsHeight READ RowsHeight WRITE SetRowsHeight)
  Q_CLASSINFO("default:RowsHeight", "0")
  Q_PROPERTY(bool RowSizingAllowed READ RowSizingAllowed WRITE SetRowSizingAllowed)
  Q_CLASSINFO("default:RowSizingAllowed", "false")
  Q_PROPERTY(int RowLines READ RowLines WRITE SetRowLines)
  Q_CLASSINFO("default:RowLines", "0")
  Q_PROPERTY(bool DrawMemoText READ DrawMemoText WRITE SetDrawMemoText)
  Q_CLASSINFO("default:DrawMemoText", "false")

public:
  Q_INVOKABLE explicit TDBGridEH(QWidget *AOwner = nullptr) : TCustomDBGridEH(AOwner) {}

  // "Columns" is written only in customized state.
  Q_INVOKABLE bool IsColumnsStored() const { return Columns()->State() == csCustomized; }
  Q_INVOKABLE bool IsFontStored() const { return !ParentFont(); }
  Q_INVOKABLE bool IsTitleFontStored() const { return !ParentFont(); }
};
