#pragma once
// The owner-drawn cell grid inside the pivot grid control: the platform's cell grid
// (TCustomGrid: geometry, scrolling, current cell and selection, keyboard, wheel and
// mouse, column sizing over the header columns too, optional row and column moving, the
// in-place editor) under the cube library's names and rules: the hg options, the cell
// kinds and cell arguments of its events, and the library's keyed error texts.
//
// It paints nothing itself: a descendant paints the cells, tells their kind and fills
// the arguments of cell events. Every event it raises passes its owner (the pivot grid
// control) as Sender, except the key events of the control itself, whose Sender is the
// grid. Errors are EInvalidGridOperation with the cube library's keyed texts.

#include "cube/engine/xhGridCellArgs.h"
#include "cube/grid/xhGridGeometry.h"
#include "cube/grid/xhInplaceEdit.h"
#include "platform/gui/Grid.h"

#include <QFlags>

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
} // namespace GridEnums

using namespace GridEnums;
Q_DECLARE_OPERATORS_FOR_FLAGS(GridEnums::TVorantisGridOptions)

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

class TCustomInternalGrid : public TCustomGrid {
  Q_OBJECT

public:
  static constexpr int DefaultRowHeightValue = 20;

  explicit TCustomInternalGrid(QWidget *AOwner = nullptr);
  ~TCustomInternalGrid() override;

  TVorantisGridOptions Options() const { return FOptions; }
  void SetOptions(TVorantisGridOptions Value);
  TMyInplaceEdit *Editor() const;

  // The Sender of the grid's events: its owner (the grid itself without one).
  TObject *EventSender() override;

  TClickEvent OnDblClick;
  TClickEvent OnClick;
  TGetEditTextEvent OnGetEditMask;

  // The grid's virtual operations.
  TMyInplaceEdit *CreateInplaceEditor() override;
  void CellDblClick(int ACol, int ARow) override;
  void CellClick(int ACol, int ARow) override;
  virtual TInternalCellKind GetCellKind(TGridCoord Cell);
  virtual void FillCellArgs(int ACol, int ARow, TGridCellArgs &Args);
  virtual void FillCellArgsAtPoint(int X, int Y, TGridCellArgs &Args) = 0;

protected:
  QString EditorMaskFor(int ACol, int ARow) override;

private:
  TVorantisGridOptions FOptions = hgRangeSelect | hgColSizing | hgThumbTracking;
};
