// The cube grid's state: its argument objects, the settings it paints with, the relayout
// from the view model, the view model's change message and the cell arguments.

#include "cube/grid/xhInternalGridCube.h"

#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhSummarySettings.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/WideText.h"

#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <utility>

// --- Argument objects -----------------------------------------------------------------

void TDrawCellEventArgs::Reset() {
  TGridCellArgs::Reset();
  Color = 0;
  Alignment = taLeftJustify;
  State = {};
  FormatString.clear();
  TextChanged = false;
}

void TDrawCellEventArgs::Assign(const TEventArgs &Source) {
  TGridCellArgs::Assign(Source);
  // A source of a less derived argument type hands over its base part only, and the drawing fields
  // here keep their values.
  if (const auto *S = dynamic_cast<const TDrawCellEventArgs *>(&Source)) {
    Color = S->Color;
    Font.Assign(S->Font);
    Alignment = S->Alignment;
    State = S->State;
    FormatString = S->FormatString;
    TextChanged = S->TextChanged;
  }
}

void TCustomDrawCellEventArgs::Reset() {
  TDrawCellEventArgs::Reset();
  Canvas = nullptr;
}

void TCustomDrawCellEventArgs::Assign(const TEventArgs &Source) {
  TDrawCellEventArgs::Assign(Source);
  if (const auto *S = dynamic_cast<const TCustomDrawCellEventArgs *>(&Source)) {
    Canvas = S->Canvas;
    CellRect = S->CellRect;
  }
}

// --- Construction and settings --------------------------------------------------------

TInternalGrid::TInternalGrid(QWidget *AOwner, TGridInfo *ViewModel)
    : TCustomInternalGrid(AOwner), FViewModel(ViewModel) {
  SetColor(clBtnFace);
  // A null font points the slot at the grid's own font, so all three slots are usable before any
  // setter runs.
  ShareFont(FCaptionFont, nullptr);
  ShareFont(FLabelFont, nullptr);
  ShareFont(FDataFont, nullptr);
  LoadInternalGridImages(FLabelImages, FCaptionImages);
  SetUpInteraction();
}

TInternalGrid::~TInternalGrid() {
  // The font handlers write into these slots, which are members. QObject would drop the
  // connections by itself only after the members are destroyed, so a font signal in between would
  // reach dead slots.
  for (TSharedFont *Slot : {&FCaptionFont, &FLabelFont, &FDataFont}) {
    QObject::disconnect(Slot->Changed);
    QObject::disconnect(Slot->Destroyed);
  }
}

// Points a slot at a caller's font, or at the grid's own one for null. The old connections go
// first, otherwise a replaced font would still repaint the grid, and its destruction would reset a
// slot that no longer uses it.
void TInternalGrid::ShareFont(TSharedFont &Slot, TFont *Value) {
  QObject::disconnect(Slot.Changed);
  QObject::disconnect(Slot.Destroyed);
  Slot.Font = Value ? Value : &Font();
  // The data slot is recognised by its address, because the platform grid must be told of the cell
  // font as well.
  if (&Slot == &FDataFont)
    SetCellFont(Slot.Font);
  if (!Value)
    return;
  Slot.Changed = connect(Value, &TFont::Changed, this, [this] { Invalidate(); });
  // A font that goes before the grid leaves it its own font.
  Slot.Destroyed = connect(Value, &QObject::destroyed, this, [this, &Slot] { ShareFont(Slot, nullptr); });
}

TCustomVorantis *TInternalGrid::Cube() const { return FCube; }

// A new cube is only stored; just clearing it lays the grid out at once. Relayout itself reads the
// view model, not this pointer.
void TInternalGrid::SetCube(TCustomVorantis *Value) {
  if (Value == FCube)
    return;
  FCube = Value;
  if (!Value)
    Relayout();
}

void TInternalGrid::SetCaptionColor(TColor Value) {
  FCaptionColor = Value;
  Invalidate();
}

void TInternalGrid::SetCaptionFont(TFont *Value) {
  ShareFont(FCaptionFont, Value);
  Invalidate();
}

void TInternalGrid::SetLabelColor(TColor Value) {
  FLabelColor = Value;
  Invalidate();
}

void TInternalGrid::SetLabelSumColor(TColor Value) {
  FLabelSumColor = Value;
  Invalidate();
}

void TInternalGrid::SetLabelFont(TFont *Value) {
  ShareFont(FLabelFont, Value);
  Invalidate();
}

void TInternalGrid::SetDataColor(TColor Value) {
  SetCellColor(Value);
  Invalidate();
}

void TInternalGrid::SetDataFont(TFont *Value) {
  ShareFont(FDataFont, Value);
  Invalidate();
}

void TInternalGrid::SetGridLineColor(TColor Value) {
  FGridLineColor = Value;
  Invalidate();
}

void TInternalGrid::SetFormatNulls(bool Value) {
  FFormatNulls = Value;
  Invalidate();
}

namespace {
// Stores Value and tells whether it changed.
template <class T> bool Changes(T &Field, T Value) {
  // Setting an equal value reports false, which spares the setters below a needless repaint.
  if (Field == Value)
    return false;
  Field = Value;
  return true;
}
} // namespace

void TInternalGrid::SetVisualStyle(TxhVisualStyle Value) {
  if (Changes(FVisualStyle, Value))
    Invalidate();
}

void TInternalGrid::SetColorSchema(TxhcColorSchema Value) {
  if (Changes(FColorSchema, Value))
    Invalidate();
}

void TInternalGrid::SetShowColorHint(bool Value) {
  if (Changes(FShowColorHint, Value))
    Invalidate();
}

void TInternalGrid::SetShowIcons(bool Value) {
  if (Changes(FShowIcons, Value))
    Invalidate();
}

void TInternalGrid::SetDefaultDrawing(bool Value) {
  // The value is stored first in either case; at design time only the repaint is left out.
  if (Changes(FDefaultDrawing, Value) && !Designing())
    Invalidate();
}

void TInternalGrid::SetColorHintOn(bool Value) {
  if (Changes(FColorHintOn, Value))
    Invalidate();
}

// --- Relayout and the change message --------------------------------------------------

void TInternalGrid::Relayout() {
  TGridUpdateScope Bracket(*this);
  TGridInfo *View = FViewModel;
  const TGridSize Size = View ? View->CalcGridSize() : TGridSize{};
  FLayout = TCubeGridLayout::Of(Size);
  // The hot part belongs to the layout being replaced.
  FHotPart = nullptr;
  // The fixed counts drop to zero before the totals change, since the platform grid has errors for
  // too many fixed columns or rows. Going from 5 fixed columns to a total of 3 would otherwise
  // pass through a state with more fixed columns than columns.
  SetFixedCols(0);
  SetFixedRows(0);
  SetRowCount(Size.RowCount);
  SetColCount(Size.ColCount);
  SetFixedCols(Size.FixedCols);
  SetFixedRows(Size.FixedRows);
  // Remembers whether this layout was made from an active view. FillCellArgs and PlaceHeaderNodes
  // check it together with the live IsActive, so a view that became active since is not read
  // through a layout made without it.
  FViewActive = View && View->IsActive();
  if (FViewActive) {
    // Columns are fitted before the heights, because the row heights are computed from the column
    // geometry and the word wrap setting.
    if (FFitLabelColumns)
      FitRowLabelColumns();
    UpdateRowHeights();
  }
  // Rectangles of the last frame name places of the old layout.
  if (View)
    View->NewPaintGeneration();
}

void TInternalGrid::UpdateRowHeights() {
  if (Loading())
    return;
  // Measured with the labels' font, the font the captions are drawn with.
  TCanvas Measure;
  Measure.Font().Assign(*LabelFont());
  SetAllRowHeights(RowHeightsOf(Measure, *FViewModel, FLayout, Geometry().Cols, DefaultRowHeight(),
                                FViewModel->WordWrap()));
}

namespace {

// As PaintLabel places a label: its buttons, then its text inside 2 pixels and a line.
int LabelWidthIn(TCanvas &Measure, const TLabelNode &Node) {
  // Each button takes 17 pixels: two buttons and a text of 40 need 34 + 40 + 6 = 80.
  const int Buttons = (Node.NextButton() ? 1 : 0) + (Node.HierarchyButton() ? 1 : 0);
  return 17 * Buttons + Measure.TextWidth(WideTrim(Node.GetCaption())) + 6;
}

} // namespace

int TInternalGrid::LabelWidth(const TLabelNode *Node) const {
  if (!Node)
    return 0;
  TCanvas Measure;
  Measure.Font().Assign(*LabelFont());
  return LabelWidthIn(Measure, *Node);
}

// Widens the fixed columns to their row labels. Each width set here is remembered in
// FFittedWidths, which is how the next run tells its own widths from those a user or the program
// chose.
void TInternalGrid::FitRowLabelColumns() {
  if (Loading())
    return;
  constexpr int Rows = 500; // the first ones: a long grid is not measured whole
  TGridInfo *View = FViewModel;
  TCanvas Measure;
  Measure.Font().Assign(*LabelFont());
  // Columns that are new since the last fit start with a remembered width of 0, while the others
  // keep theirs.
  FFittedWidths.resize(size_t(std::max(FixedCols(), 0)), 0);
  for (int C = 0; C < FixedCols(); ++C) {
    // A width the user or the program gave stays; the default and the width the last
    // fit gave are fitted again: a dimension added under the labels brings them a button,
    // another dimension in the column other texts.
    if (ColWidths(C) != DefaultColWidth() && ColWidths(C) != FFittedWidths[size_t(C)])
      continue;
    int Widest = 0;
    const TLabelNode *Last = nullptr;
    for (int R = FixedRows(); R < std::min(RowCount(), FixedRows() + Rows); ++R) {
      if (FLayout.CellKind(C, R) != TInternalCellKind::RowLabel)
        continue;
      int DataCol = C, DataRow = R;
      GridToData(DataCol, DataRow);
      // The row is looked up in data coordinates, but the label's place within the row header is
      // the grid column itself.
      const TLabelNode *N = LabelNodeAt(View->GetRowNode(DataRow), C);
      // A label that spans several rows comes up again on each of them, so a node equal to the
      // previous one is not measured twice.
      if (!N || N == Last)
        continue;
      Last = N;
      Widest = std::max(Widest, LabelWidthIn(Measure, *N));
    }
    // Between one and three default widths: with a default of 100, a widest label of 70 gives 100,
    // 240 stays 240 and 420 gives 300.
    const int Width = std::clamp(Widest, DefaultColWidth(), 3 * DefaultColWidth());
    SetColWidths(C, Width);
    FFittedWidths[size_t(C)] = Width;
  }
}

// Shows the full caption as a tooltip for a header label that is cut off, and hides the tooltip
// for a label that fits or a point outside the labels.
void TInternalGrid::ShowLabelToolTip(const QPoint &At, const QPoint &Global) {
  if (!Interactive()) {
    QToolTip::hideText();
    return;
  }
  // The label rectangles are placed anew first, so that the hit test does not run on those of an
  // earlier layout or scroll position.
  PlaceHeaderNodes();
  const TPoint P{At.x(), At.y()};
  for (const auto *Placed : {&FFrame.RowLabels, &FFrame.ColumnLabels})
    for (const auto &L : *Placed) {
      const TRect &R = L.Rect;
      if (P.X < R.Left || P.X >= R.Right || P.Y < R.Top || P.Y >= R.Bottom)
        continue;
      // The part of the label the grid shows: a scrolled label may reach out of it.
      const int Shown = std::min(R.Right, width()) - std::max(R.Left, 0);
      // A label from -30 to 90 in a grid 400 wide shows 90 pixels, so one that needs 110 gets the
      // tooltip.
      if (LabelWidth(L.Node) > Shown)
        QToolTip::showText(Global, WideTrim(L.Node->GetCaption()), this);
      else
        QToolTip::hideText();
      return;
    }
  QToolTip::hideText();
}

// Handles the view model's change message: it notes the current cell and scroll offsets, relays
// out or repaints by the code, then restores what the flags ask for. The keep mark for member
// operations is used up by whichever message comes next, even one with another code.
void TInternalGrid::ViewChanged(TWParam WParam) {
  // The low 7 bits carry the change code and the rest the flags: 0x85 splits into code 5 and flag
  // 0x80.
  const auto Code = TViewChange(WParam & 0x7F);
  auto Flags = TRelayFlags::fromInt(uint32_t(WParam & ~TWParam(0x7F)));
  // A member operation of the label menu keeps the top-left cell, as opening a node does.
  if (std::exchange(FKeepOffsetsForMembers, false) && Code == TViewChange::MembersChanged)
    Flags |= TRelayFlag::KeepScrollPosition;
  TGridUpdateScope Bracket(*this);
  // Both must be read before Relayout, which rebuilds the row and column counts. The offset is
  // counted from the first scrolling cell, so it survives a change in the headers: top row 12 with
  // 2 fixed rows is offset 10, and becomes row 13 once there are 3.
  const TGridCoord Cell{Col(), Row()};
  const TGridCoord Offset{LeftCol() - FixedCols(), TopRow() - FixedRows()};
  // Nodes a menu or a hint holds may be gone.
  ++FViewGeneration;
  FHintNode = nullptr;
  switch (Code) {
  case TViewChange::Reset:
  case TViewChange::DimensionMoved:
  case TViewChange::Relayout:
  case TViewChange::NodeToggled:
  case TViewChange::PivotStateApplied:
  case TViewChange::SortAll:
  case TViewChange::MembersChanged:
  case TViewChange::SubLevels:
  case TViewChange::TotalsChanged:
    Relayout();
    break;
  // Sorting only one axis keeps the layout and asks for a repaint, while SortAll above goes
  // through a full relayout.
  case TViewChange::SortRows:
  case TViewChange::SortColumns:
    Invalidate();
    break;
  default:
    break;
  }
  if (Flags.testFlag(TRelayFlag::KeepScrollPosition)) {
    // As far down and right as the grid still lets the last row and column show fully.
    const TGridCoord Max = Geometry().MaxTopLeft();
    // With offset 10 and 2 fixed rows the target is row 12; if the grid can now scroll only to row
    // 8, it stops there. The inner maximum keeps the top row from landing among the fixed rows
    // when everything fits.
    SetTopRow(std::min(Offset.Y + FixedRows(), std::max(Max.Y, FixedRows())));
    SetLeftCol(std::min(Offset.X + FixedCols(), std::max(Max.X, FixedCols())));
  }
  if (Flags.testFlag(TRelayFlag::KeepCurrentCell)) {
    // The old cell is checked against the new counts. If just one coordinate still exists, that
    // one alone is restored; if neither does, the cell stays where the relayout left it.
    const bool ColIn = Cell.X >= 0 && Cell.X < ColCount(), RowIn = Cell.Y >= 0 && Cell.Y < RowCount();
    // Both at once: the column alone would scroll to the row the relayout left current
    // and lose the kept scroll offsets.
    if (ColIn && RowIn && !(Cell == TGridCoord{Col(), Row()}))
      FocusCell(Cell.X, Cell.Y, true);
    else if (ColIn)
      SetCol(Cell.X);
    else if (RowIn)
      SetRow(Cell.Y);
  }
}

// Tooltip requests and the view model's change message end here; other events, including messages
// with another number, go on to the base class.
bool TInternalGrid::event(QEvent *Event) {
  if (Event->type() == QEvent::ToolTip) {
    const auto *Help = static_cast<QHelpEvent *>(Event);
    ShowLabelToolTip(Help->pos(), Help->globalPos());
    return true;
  }
  if (Event->type() == TMessageEvent::EventType()) {
    const TMessage &M = static_cast<TMessageEvent *>(Event)->Message();
    if (M.Msg == WM_GRIDINFOCHANGED) {
      ViewChanged(M.WParam);
      return true;
    }
  }
  return TCustomInternalGrid::event(Event);
}

// --- Cells ----------------------------------------------------------------------------

TInternalCellKind TInternalGrid::GetCellKind(TGridCoord Cell) {
  // The caller's cell is in data coordinates and the layout answers for grid coordinates, so the
  // by-value copy is converted in place. FillCellArgs, by contrast, takes grid coordinates and
  // asks the layout directly.
  DataToGrid(Cell.X, Cell.Y);
  return FLayout.CellKind(Cell.X, Cell.Y);
}

// Finds what a data column shows by going from its node to the summary, the function and the
// sub-function. If a link is missing it returns false with a null Node, which CellValue and
// FillCellArgs test for.
bool TInternalGrid::ColumnOf(int DataCol, TColumnPaint &Column) const {
  Column.Node = FViewModel->GetColumnSubLevelNode(DataCol);
  const TFunctionInfo *Function = Column.Node && Column.Node->Summary()
                                      ? Column.Node->Summary()->GetFunctionInfo(Column.Node->Function())
                                      : nullptr;
  const TSubFunctionInfo *Info = Function ? Function->SubFunction(Column.Node->SubFunction()) : nullptr;
  if (!Info) {
    Column.Node = nullptr;
    return false;
  }
  Column.Format = Info->FormatString();
  Column.Alignment = Info->Alignment();
  // The text for empty cells depends on the column alone, so it is formatted once here: zero in
  // the column's format, or nothing when nulls are not formatted.
  Column.EmptyText = FFormatNulls ? FormatFloat(Column.Format, 0) : QString();
  return true;
}

// A column that ColumnOf could not resolve has no node and so no value; the view model is then not
// asked.
bool TInternalGrid::CellValue(const TColumnPaint &Column, int DataRow, double &Value) const {
  const TSubLevelNode *N = Column.Node;
  return N && FViewModel->GetCellValue(FViewModel->GetRowNode(DataRow), N->ColumnNode(), N->SummaryIndex(),
                                       N->Function(), N->SubFunction(), Value);
}

// An empty cell is blank unless nulls are formatted, and then the passed Value is shown, which is
// why FillCellArgs passes 0 for it.
QString TInternalGrid::CellText(const QString &Format, bool IsEmpty, double Value) const {
  if (IsEmpty && !FFormatNulls)
    return QString();
  return FormatFloat(Format, Value);
}

void TInternalGrid::FillCellArgs(int ACol, int ARow, TGridCellArgs &Args) {
  // Clearing comes before the checks, so that without an active view the caller gets blank
  // arguments rather than those of the previous cell.
  Args.Reset();
  TGridInfo *View = FViewModel;
  if (!FViewActive || !View || !View->IsActive())
    return;
  const TInternalCellKind Kind = FLayout.CellKind(ACol, ARow);
  int DataCol = ACol, DataRow = ARow;
  GridToData(DataCol, DataRow);
  Args.CellKind = ArgsCellKind(Kind);
  auto Label = [&](TLabelNode *N) {
    if (!N)
      return;
    // A label sits on one axis, yet both node fields receive it, so a handler finds it in either.
    Args.RowNode = Args.ColNode = N;
    Args.DimState = N->DimState();
    Args.Text = N->GetCaption();
  };
  auto Caption = [&](TCaptionNode *N) {
    if (!N)
      return;
    Args.DimState = N->DimState();
    Args.Text = N->GetCaption();
  };
  switch (Kind) {
  case TInternalCellKind::Data: {
    Args.Col = DataCol;
    Args.Row = DataRow;
    Args.RowNode = View->GetRowNode(DataRow);
    TColumnPaint Column;
    double Value = 0;
    // The value is read only if the column resolves; a failure of either step marks the cell
    // empty.
    Args.IsEmpty = !ColumnOf(DataCol, Column) || !CellValue(Column, DataRow, Value);
    // An unresolved column ends here with the position and row node filled but no column node,
    // value or text.
    if (!Column.Node)
      break;
    Args.ColNode = Column.Node->ColumnNode();
    Args.SubLevelNode = Column.Node;
    Args.Value = Args.IsEmpty ? 0 : Value;
    Args.Text = CellText(Column.Format, Args.IsEmpty, Args.Value);
    break;
  }
  case TInternalCellKind::RowDimensionCaption:
    // Row dimension captions run across the grid and are found by column; the column dimension
    // captions below are found by row.
    Caption(CaptionNodeAt(View->RowCaptions(), ACol));
    break;
  case TInternalCellKind::ColumnDimensionCaption:
    Caption(CaptionNodeAt(View->ColumnCaptions(), ARow));
    break;
  case TInternalCellKind::RowLabel:
    Label(LabelNodeAt(View->GetRowNode(DataRow), ACol));
    break;
  case TInternalCellKind::ColumnLabel: {
    const TSubLevelNode *Column = View->GetColumnSubLevelNode(DataCol);
    // A column without a node passes null on, and Label then leaves the fields as Reset set them.
    Label(LabelNodeAt(Column ? Column->ColumnNode() : nullptr, ARow));
    break;
  }
  case TInternalCellKind::SummaryCaption:
  case TInternalCellKind::FunctionCaption:
  case TInternalCellKind::SubFunctionCaption:
    if (TSubLevelNode *N = SubLevelNodeAt(View->GetColumnSubLevelNode(DataCol), ARow - FLayout.C)) {
      Args.SubLevelNode = N;
      // A caption below the column labels reports the column it belongs to in both node fields,
      // while the text is its own.
      Args.RowNode = Args.ColNode = N->ColumnNode();
      Args.DimState = N->ColumnNode() ? N->ColumnNode()->DimState() : nullptr;
      Args.Text = N->GetCaption();
    }
    break;
  case TInternalCellKind::None:
    break;
  }
}

void TInternalGrid::FillCellArgsAtPoint(int X, int Y, TGridCellArgs &Args) {
  const TGridCoord Cell = CellAtPoint(X, Y);
  // A point outside the cells gives a negative coordinate; the arguments are cleared so that
  // nothing of an earlier cell remains.
  if (Cell.X < 0 || Cell.Y < 0) {
    Args.Reset();
    return;
  }
  FillCellArgs(Cell.X, Cell.Y, Args);
}

void TInternalGrid::PlaceHeaderNodes() {
  TGridInfo *View = FViewModel;
  // Fills FFrame with the header rectangles for the current geometry under a new paint generation.
  // Without an active view FFrame is left as it was.
  if (FViewActive && View && View->IsActive())
    PlaceHeaders(Geometry(), FLayout, *View, View->NewPaintGeneration(), FFrame);
}
