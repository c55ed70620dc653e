#pragma once
// The platform's owner-drawn cell grid: the geometry of a table of cells (header rows and
// columns that never scroll, per-column widths and per-row heights), scrolling by whole
// cells, a current cell and a rectangular selection (or whole rows), keyboard, wheel and
// mouse, sizing rows and columns by dragging their edges in the header cells, optional
// row and column moving, grid lines, and an in-place editor whose text is wide.
//
// The default Paint fills the grid's colour, calls DrawCell for every shown cell with its
// rectangle and state, and draws the lines the options ask for; a descendant that paints
// whole areas at once overrides Paint instead. Events pass EventSender() as Sender (the
// grid unless a descendant says otherwise); the key events of the control pass the grid.
//
// Geometry lives in a TGridGeometry (plain numbers); the grid keeps it in step with the
// window (client size without the scroll bars, reading direction). A descendant may
// drive one axis's scroll bar itself (range, page, position): the grid then leaves that
// bar alone and hands the user's actions on it to DrivenScroll.

#include "platform/gui/CustomControl.h"
#include "platform/gui/GridError.h"
#include "platform/gui/GridGeometry.h"
#include "platform/gui/ScrollBars.h"

#include <QFlags>
#include <QTimer>

class TInplaceEdit;
class TLineOverlay;

namespace CustomGridEnums {
Q_NAMESPACE

enum TGridOption : unsigned {
  goFixedVertLine = 0x0001,
  goFixedHorzLine = 0x0002,
  goVertLine = 0x0004,
  goHorzLine = 0x0008,
  goRangeSelect = 0x0010,
  goDrawFocusSelected = 0x0020,
  goRowSizing = 0x0040,
  goColSizing = 0x0080,
  goRowMoving = 0x0100,
  goColMoving = 0x0200,
  goEditing = 0x0400,
  goTabs = 0x0800,
  goRowSelect = 0x1000,
  goAlwaysShowEditor = 0x2000,
  goThumbTracking = 0x4000,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_FLAG_NS(TGridOptions)

enum TGridState : uint8_t { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
Q_ENUM_NS(TGridState)

enum TScrollDirection : unsigned { sdLeft = 0x1, sdRight = 0x2, sdUp = 0x4, sdDown = 0x8 };
Q_DECLARE_FLAGS(TScrollDirections, TScrollDirection)

// How a cell is painted: in the selection, the focused current cell, a header cell.
enum TGridDrawStateFlag : unsigned { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_FLAG_NS(TGridDrawState)
} // namespace CustomGridEnums

using namespace CustomGridEnums;
Q_DECLARE_OPERATORS_FOR_FLAGS(CustomGridEnums::TGridOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(CustomGridEnums::TScrollDirections)
Q_DECLARE_OPERATORS_FOR_FLAGS(CustomGridEnums::TGridDrawState)

using TSelectCellEvent = std::function<void(TObject *Sender, int ACol, int ARow, bool &CanSelect)>;
using TChangeEditTextEvent = std::function<void(TObject *Sender, int ACol, int ARow, const QString &Value)>;

class TCustomGrid : public TCustomControl {
  Q_OBJECT

public:
  static constexpr TGridOptions DefaultOptions =
      TGridOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);

  explicit TCustomGrid(QWidget *AOwner = nullptr) : TCustomGrid(AOwner, 64, 24) {}
  ~TCustomGrid() override;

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
  // Discards the stored heights.
  void SetDefaultRowHeight(int Value);
  // The width of the lines between cells, drawn only on an axis whose line options are on
  // (the axis has no lines otherwise).
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int Value);
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions Value);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor Value);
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
  // The block between the anchor and the current cell; with goRowSelect their whole rows.
  TGridRect SelectedRect() const;

  bool EditorOpen() const { return FEditorOpen; }
  // True opens the editor with the caret at the end of its text; False closes it, committing.
  void SetEditorOpen(bool Value);
  TInplaceEdit *Editor() const { return FEditor; }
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

  // A scroll bar the descendant drives: while driven the grid neither shows, hides nor
  // places it; the bar runs over Min..Max with the page and position given, is shown
  // while Max > Min (and the style allows it), and the user's actions on it go to
  // DrivenScroll.
  void SetScrollBarDriven(TScrollBarKind Kind, bool Value);
  bool ScrollBarDriven(TScrollBarKind Kind) const { return FDriven[Kind]; }
  void SetDrivenScrollRange(TScrollBarKind Kind, int Min, int Max, int Page);
  void SetDrivenScrollPos(TScrollBarKind Kind, int Pos);
  int ScrollBarPosition(TScrollBarKind Kind) const { return FScrollBars->Position(Kind); }

  TRect ClientRect() const override;
  // The Sender of the grid's events; the grid itself unless a descendant names another.
  virtual TObject *EventSender();

  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TChangeEditTextEvent OnChangeEditText;
  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged;

  // The grid's virtual operations.
  virtual void HitTestSizing(int X, int Y, TGridState &State, int &Index, int &SizingPos, int &SizingOfs);
  virtual bool EditorCanShow();
  virtual TInplaceEdit *CreateInplaceEditor();
  virtual void CellDblClick(int ACol, int ARow);
  virtual void CellClick(int ACol, int ARow);
  virtual void RemoveColumn(int ACol);
  virtual void RemoveRow(int ARow);
  // Whether the cell may become current; the base asks OnSelectCell.
  virtual bool SelectCell(int ACol, int ARow);

protected:
  friend class TInplaceEdit;

  TCustomGrid(QWidget *AOwner, int DefaultColWidth, int DefaultRowHeight);

  // One shown cell of the default Paint, over the default face: ARect is the cell without
  // its lines (drawing is not clipped to it).
  virtual void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState);
  // Where the default Paint draws the focused current cell's focus rectangle (Cell: the
  // cell without its lines); an empty rectangle draws none.
  virtual TRect FocusRectBounds(int ACol, int ARow, const TRect &Cell);

  // Hooks of the editing and moving steps.
  virtual bool EditorAcceptsChar(QChar Ch);
  // What the keypad's "." or "," types in the current cell (nothing: the key's own text).
  virtual QChar EditorKeypadSeparator();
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
  // A user action on a driven scroll bar (scTrack only with goThumbTracking).
  virtual void DrivenScroll(TScrollBarKind Kind, TScrollCode Code, int Pos);

  // Steps descendants use.
  // Makes a cell current (EInvalidGridOperation outside the grid); SelectCell may refuse.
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
  [[noreturn]] static void Error(TGridError Kind) { RaiseGridError(Kind); }

  void Paint() override;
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
  bool event(QEvent *Event) override;

private:
  // Milliseconds of a steady clock, for telling double clicks.
  static qint64 ClockMs();
  TGridGeometry &Geo() const;
  void SetCount(bool Columns, int Value);
  void SetFixedCount(bool Columns, int Value);
  void ChangeSize(int NewColCount, int NewRowCount);
  void ApplyLineWidths();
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
  void PaintLines(const TRect &Cell, bool FixedCol, bool FixedRow);

  mutable TGridGeometry FGeometry;
  TControlScrollBars *FScrollBars;
  TLineOverlay *FOverlay;
  QTimer FTimer;
  TGridCoord FCurrent;
  TGridCoord FAnchor;
  TGridOptions FOptions = DefaultOptions;
  int FGridLineWidth = 1;
  TColor FFixedColor = clBtnFace;
  TGridState FGridState = gsNormal;
  int FSizingIndex = -1;
  int FSizingPos = 0;
  int FSizingOfs = 0;
  int FMoveIndex = -1;
  int FMovePos = -1;
  TPoint FLastMouse;
  qint64 FLastLeftPress = -1;
  // The left press that started selecting fell on the current cell without Shift:
  // released there without dragging, it opens the editor.
  bool FPressOnCurrent = false;
  TInplaceEdit *FEditor = nullptr;
  int FEditorCol = -1;
  int FEditorRow = -1;
  bool FEditorOpen = false;
  bool FEditModifiable = true;
  int FUpdateCount = 0;
  bool FWidthsPending = false;
  bool FHeightsPending = false;
  bool FDriven[2] = {false, false};
  bool FDrivenShown[2] = {false, false};
  TFont *FCellFont;
  TColor FCellColor = clWindow;
};

// Holds a grid's update bracket open for a scope and closes it also when the scope is
// left by an exception.
class TGridUpdateScope {
public:
  explicit TGridUpdateScope(TCustomGrid &Grid) : FGrid(Grid) { FGrid.BeginUpdate(); }
  ~TGridUpdateScope() { FGrid.EndUpdate(); }
  TGridUpdateScope(const TGridUpdateScope &) = delete;
  TGridUpdateScope &operator=(const TGridUpdateScope &) = delete;

private:
  TCustomGrid &FGrid;
};
