#pragma once
// The owner-drawn cell grid inside the pivot grid control: the geometry of a table of
// cells (header rows and columns that never scroll, per-column widths and per-row
// heights), scrolling by whole cells, a current cell and a rectangular selection,
// keyboard, wheel and mouse, column sizing by dragging edges (over the header columns
// too), optional row and column moving, and an in-place editor whose text is wide.
//
// It paints nothing itself: a descendant paints the cells, tells their kind and fills
// the arguments of cell events. Every event it raises passes its owner (the pivot grid
// control) as Sender, except the key events of the control itself, whose Sender is the
// grid. Errors are EInvalidGridOperation with the cube library's keyed texts.
//
// Geometry lives in a TGridGeometry (plain numbers); the grid keeps it in step with the
// window (client size without the scroll bars, reading direction).

#include "cube/engine/xhGridCellArgs.h"
#include "cube/grid/xhGridGeometry.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/GridError.h"
#include "platform/gui/ScrollBars.h"

#include <QFlags>
#include <QTimer>

class TMyInplaceEdit;
class TLineOverlay;

namespace GridEnums {
Q_NAMESPACE

enum TVorantisGridOption : unsigned {
  hgRangeSelect = 0x01,
  hgColSizing = 0x02,
  hgThumbTracking = 0x04,
  hgRowMoving = 0x08,
  hgColMoving = 0x10,
  hgAlwaysShowEditor = 0x20,
  hgEditing = 0x40,
};
Q_DECLARE_FLAGS(TVorantisGridOptions, TVorantisGridOption)
Q_FLAG_NS(TVorantisGridOptions)

// Row sizing is never entered: the grid has no row sizing.
enum TGridState : uint8_t { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
Q_ENUM_NS(TGridState)

enum TScrollDirection : unsigned { sdLeft = 0x1, sdRight = 0x2, sdUp = 0x4, sdDown = 0x8 };
Q_DECLARE_FLAGS(TScrollDirections, TScrollDirection)

// How a cell is painted: in the selection, the focused current cell, a header cell.
enum TGridDrawStateFlag : unsigned { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_FLAG_NS(TGridDrawState)
} // namespace GridEnums

using namespace GridEnums;
Q_DECLARE_OPERATORS_FOR_FLAGS(GridEnums::TVorantisGridOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(GridEnums::TScrollDirections)
Q_DECLARE_OPERATORS_FOR_FLAGS(GridEnums::TGridDrawState)

// What a cell of the grid shows, as the cube grid tells it; None for a point outside
// the cells and for cells that belong to nothing.
enum class TInternalCellKind : uint8_t {
  None = 0,
  Data = 1,
  RowDimensionCaption = 2,
  ColumnDimensionCaption = 3,
  RowLabel = 4,
  ColumnLabel = 5,
  SummaryCaption = 6,
  FunctionCaption = 7,
  SubFunctionCaption = 8,
};

// The argument of the grid's click and double-click events.
class TClickEventArgs : public TGridCellArgs {};

// A cell with a text going in and out (the edit mask, the editor's text).
class TGetEditTextEventArgs : public TGridCellArgs {
public:
  void Reset() override;
  void Assign(const TEventArgs &Source) override;

  QString Text;
};

using TClickEvent = std::function<void(TObject *Sender, TClickEventArgs &Args)>;
using TGetEditTextEvent = std::function<void(TObject *Sender, TGetEditTextEventArgs &Args)>;
using TSelectCellEvent = std::function<void(TObject *Sender, int ACol, int ARow, bool &CanSelect)>;
using TChangeEditTextEvent = std::function<void(TObject *Sender, int ACol, int ARow, const QString &Value)>;

class TCustomInternalGrid : public TCustomControl {
  Q_OBJECT

public:
  static constexpr int DefaultRowHeightValue = 20;

  explicit TCustomInternalGrid(QWidget *AOwner = nullptr);
  ~TCustomInternalGrid() override;

  int ColCount() const { return FGeometry.Cols.Count(); }
  // Below 1 becomes 1; FixedCols is lowered first when it would not stay below.
  void SetColCount(int Value);
  int RowCount() const { return FGeometry.Rows.Count(); }
  void SetRowCount(int Value);
  int FixedCols() const { return FGeometry.Cols.FixedCount(); }
  void SetFixedCols(int Value);
  int FixedRows() const { return FGeometry.Rows.FixedCount(); }
  void SetFixedRows(int Value);
  int DefaultColWidth() const { return FGeometry.Cols.DefaultExtent(); }
  // Discards the stored widths.
  void SetDefaultColWidth(int Value);
  int DefaultRowHeight() const { return FGeometry.Rows.DefaultExtent(); }
  int GridLineWidth() const { return FGeometry.Cols.LineWidth(); }
  TVorantisGridOptions Options() const { return FOptions; }
  void SetOptions(TVorantisGridOptions Value);
  TScrollStyle ScrollBars() const;
  void SetScrollBars(TScrollStyle Value);
  int ColWidths(int Index) const { return FGeometry.Cols.Extent(Index); }
  void SetColWidths(int Index, int Value);
  int RowHeights(int Index) const { return FGeometry.Rows.Extent(Index); }
  void SetRowHeights(int Index, int Value);
  // Every row's height at once (one per row), for a relayout of many rows.
  void SetAllRowHeights(std::vector<int> Values);

  int Col() const { return FCurrent.X; }
  void SetCol(int Value);
  int Row() const { return FCurrent.Y; }
  void SetRow(int Value);
  TGridCoord Anchor() const { return FAnchor; }
  int LeftCol() const { return FGeometry.TopLeft.X; }
  void SetLeftCol(int Value);
  int TopRow() const { return FGeometry.TopLeft.Y; }
  void SetTopRow(int Value);
  int ColOffset() const { return FGeometry.ColOffset; }
  TGridState GridState() const { return FGridState; }
  TGridRect SelectedRect() const { return GridRectOf(FAnchor, FCurrent); }

  bool EditorOpen() const { return FEditorOpen; }
  // True opens the editor with the caret at the end of its text; False closes it, committing.
  void SetEditorOpen(bool Value);
  TMyInplaceEdit *Editor() const { return FEditor; }
  int EditorCol() const { return FEditorCol; }
  int EditorRow() const { return FEditorRow; }
  bool EditModifiable() const { return FEditModifiable; }
  int UpdateCount() const { return FUpdateCount; }
  // Font and colour of data cells, set by the descendant; the font is not owned (the
  // control's own font until set).
  TFont *CellFont() const { return FCellFont; }
  void SetCellFont(TFont *Value) { FCellFont = Value ? Value : &Font(); }
  TColor CellColor() const { return FCellColor; }
  void SetCellColor(TColor Value) { FCellColor = Value; }

  // The geometry in step with the window.
  const TGridGeometry &Geometry() const;
  TRect CellBounds(int ACol, int ARow) const { return Geometry().CellBounds(ACol, ARow); }
  TRect BlockBounds(const TGridRect &Block) const { return Geometry().BlockBounds(Block); }
  TGridCoord CellAtPoint(int X, int Y) const { return Geometry().CellAtPoint(X, Y); }
  void RepaintCell(int ACol, int ARow) { InvalidateRect(CellBounds(ACol, ARow)); }
  void RepaintBlock(const TGridRect &Block) { InvalidateRect(BlockBounds(Block)); }
  // Painting waits for the outermost EndUpdate, which repaints the grid.
  void BeginUpdate();
  void EndUpdate();
  void SetFocus() override;
  void ShiftColumn(int From, int To);
  void ShiftRow(int From, int To);

  TRect ClientRect() const override;
  // The Sender of the grid's events: its owner (the grid itself without one).
  TObject *EventSender();

  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TChangeEditTextEvent OnChangeEditText;
  TClickEvent OnDblClick;
  TClickEvent OnClick;
  TGetEditTextEvent OnGetEditMask;
  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged;

  // The grid's virtual operations.
  virtual void HitTestSizing(int X, int Y, TGridState &State, int &Index, int &SizingPos, int &SizingOfs);
  virtual bool EditorCanShow();
  virtual TMyInplaceEdit *CreateInplaceEditor();
  virtual void CellDblClick(int ACol, int ARow);
  virtual void CellClick(int ACol, int ARow);
  virtual void RemoveColumn(int ACol);
  virtual void RemoveRow(int ARow);
  virtual TInternalCellKind GetCellKind(TGridCoord Cell);
  virtual void FillCellArgs(int ACol, int ARow, TGridCellArgs &Args);
  virtual bool CanSelectCell(int ACol, int ARow);
  virtual void FillCellArgsAtPoint(int X, int Y, TGridCellArgs &Args) = 0;

protected:
  friend class TMyInplaceEdit;

  // Hooks of the editing and moving steps.
  virtual bool EditorAcceptsChar(QChar Ch);
  virtual bool GridAcceptsKey(TKey Key, TShiftState Shift);
  virtual bool EditorMayModify();
  // 0: no limit; -1: the text cannot be changed.
  virtual int EditorMaxLength();
  virtual QString EditorMaskFor(int ACol, int ARow);
  virtual QString EditorTextFor(int ACol, int ARow);
  virtual void StoreEditorText(int ACol, int ARow, const QString &Text);
  virtual void CommitEditText(int ACol, int ARow, const QString &Text);
  virtual bool CanEditCell(int ACol, int ARow);
  virtual void WidthsChanged();
  virtual void HeightsChanged();
  virtual void NotifyTopLeftChanged();
  virtual void AutoScrollStep(TScrollDirections Directions);
  virtual void OpenEditorWithChar(QChar Ch);
  virtual void AfterColumnMove(int From, int To);
  virtual void AfterRowMove(int From, int To);
  virtual void AfterSizeChange(int OldColCount, int OldRowCount);
  virtual bool ColumnMoveStart(int Index);
  virtual bool RowMoveStart(int Index);
  virtual bool ColumnMoveCheck(int Index, int Target);
  virtual bool RowMoveCheck(int Index, int Target);
  virtual bool ColumnMoveEnd(int Index, int Target);
  virtual bool RowMoveEnd(int Index, int Target);

  // Steps descendants use.
  // Makes a cell current (EInvalidGridOperation outside the grid); CanSelectCell may refuse.
  void MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
  // MoveCurrent showing the cell, then the editor is updated and CellClick called.
  void FocusCell(int ACol, int ARow, bool MoveAnchor);
  void MoveAnchor(TGridCoord NewAnchor);
  void MoveTopLeft(int ALeft, int ATop);
  void UpdateEdit();
  void ShowEditor();
  // Hides the editor, committing its text; EditorOpen stays.
  void HideEdit();
  // EditorOpen := False: hides the editor, committing its text unless Cancel.
  void HideEditor(bool Cancel);
  void InvalidateGrid() { update(); }
  void UpdateScrollRange();

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void KeyDown(TKey &Key, TShiftState Shift) override;
  void KeyPress(QChar &Key) override;
  void ReceiveChar(QChar Ch) override;
  bool WantsKey(TKey Key, TShiftState Shift) const override;
  void Resize() override;
  void DoEnter() override;
  void DoExit(QWidget *NewFocus) override;
  void CancelMode() override;
  void FontChanged() override;
  void paintEvent(QPaintEvent *Event) override;

private:
  [[noreturn]] static void Error(const TKeyedText &Text);
  // Milliseconds of a steady clock, for telling double clicks.
  static qint64 ClockMs();
  TGridGeometry &Geo() const;
  void SetCount(bool Columns, int Value);
  void SetFixedCount(bool Columns, int Value);
  void ChangeSize(int NewColCount, int NewRowCount);
  void StartMoving(bool Columns, int Index);
  void ExtentsChanged(bool Columns);
  void TopLeftMoved(TGridCoord OldTopLeft, int OldColOffset);
  void ClampInView(TGridCoord Cell);
  void InvalidateSelectionChange(const TGridRect &OldSel, TGridCoord OldCurrent);
  void UpdateScrollPos();
  void ScrollBarAction(TScrollBarKind Kind, TScrollCode Code, int Pos);
  void ScrollByPixels(TScrollCode Code, int Pos);
  void Timer();
  void MoveAndScroll(bool Columns, int MousePos);
  void ShowSizingLine();
  void ShowMoveLine();
  void EndDragState();
  void PushEditorText(int ACol, int ARow, const QString &Text);
  void DiscardEditor();
  void PlaceEditor();
  void FocusNeighbour(bool Forward);

  mutable TGridGeometry FGeometry;
  TControlScrollBars *FScrollBars;
  TLineOverlay *FOverlay;
  QTimer FTimer;
  TGridCoord FCurrent;
  TGridCoord FAnchor;
  TVorantisGridOptions FOptions = hgRangeSelect | hgColSizing | hgThumbTracking;
  TGridState FGridState = gsNormal;
  int FSizingIndex = -1;
  int FSizingPos = 0;
  int FSizingOfs = 0;
  int FMoveIndex = -1;
  int FMovePos = -1;
  TPoint FLastMouse;
  qint64 FLastLeftPress = -1;
  TMyInplaceEdit *FEditor = nullptr;
  int FEditorCol = -1;
  int FEditorRow = -1;
  bool FEditorOpen = false;
  bool FEditModifiable = true;
  int FUpdateCount = 0;
  bool FWidthsPending = false;
  bool FHeightsPending = false;
  TFont *FCellFont;
  TColor FCellColor = clWindow;
};

// Holds a grid's update bracket open for a scope and closes it also when the scope is
// left by an exception.
class TGridUpdateScope {
public:
  explicit TGridUpdateScope(TCustomInternalGrid &Grid) : FGrid(Grid) { FGrid.BeginUpdate(); }
  ~TGridUpdateScope() { FGrid.EndUpdate(); }
  TGridUpdateScope(const TGridUpdateScope &) = delete;
  TGridUpdateScope &operator=(const TGridUpdateScope &) = delete;

private:
  TCustomInternalGrid &FGrid;
};
