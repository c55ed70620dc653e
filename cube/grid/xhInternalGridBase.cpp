// The cube library's side of its cell grid: the hg options over the platform grid's,
// the owner as Sender, the cell arguments of the click and edit-mask events, and the
// keyed error texts.

#include "cube/grid/xhInternalGrid.h"

#include "cube/engine/xhConsts.h"
#include "cube/grid/xhInplaceEdit.h"

namespace {

QString KeyedGridErrorText(TGridError Error) {
  switch (Error) {
  case TGridError::IndexOutOfRange:
    return CubeTexts::xhGridIndexOutOfRange.Localized();
  case TGridError::FixedColTooBig:
    return CubeTexts::xhGridFixedColTooBig.Localized();
  case TGridError::FixedRowTooBig:
    return CubeTexts::xhGridFixedRowTooBig.Localized();
  case TGridError::TooLarge:
    return CubeTexts::xhGridTooLarge.Localized();
  }
  return {};
}

// The platform grid's options for the cube's: the cube grid always has its lines.
TGridOptions PlatformOptions(TVorantisGridOptions Value) {
  TGridOptions R = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;
  const std::pair<TVorantisGridOption, TGridOption> Map[] = {
      {hgRangeSelect, goRangeSelect},     {hgColSizing, goColSizing}, {hgThumbTracking, goThumbTracking},
      {hgRowMoving, goRowMoving},         {hgColMoving, goColMoving}, {hgAlwaysShowEditor, goAlwaysShowEditor},
      {hgEditing, goEditing},
  };
  for (const auto &[From, To] : Map)
    if (Value.testFlag(From))
      R |= To;
  return R;
}

} // namespace

void TGetEditTextEventArgs::Reset() {
  TGridCellArgs::Reset();
  Text.clear();
}

void TGetEditTextEventArgs::Assign(const TEventArgs &Source) {
  TGridCellArgs::Assign(Source);
  if (const auto *S = dynamic_cast<const TGetEditTextEventArgs *>(&Source))
    Text = S->Text;
}

TCustomInternalGrid::TCustomInternalGrid(QWidget *AOwner) : TCustomGrid(AOwner, 100, DefaultRowHeightValue) {
  // Every cell grid of the program raises its errors in the library's texts from now on.
  static const bool TextsInstalled = [] {
    SetGridErrorTexts(KeyedGridErrorText);
    return true;
  }();
  (void)TextsInstalled;
  TCustomGrid::SetOptions(PlatformOptions(FOptions));
}

TCustomInternalGrid::~TCustomInternalGrid() = default;

void TCustomInternalGrid::SetOptions(TVorantisGridOptions Value) {
  FOptions = Value;
  TCustomGrid::SetOptions(PlatformOptions(Value));
}

TMyInplaceEdit *TCustomInternalGrid::Editor() const { return static_cast<TMyInplaceEdit *>(TCustomGrid::Editor()); }

TObject *TCustomInternalGrid::EventSender() {
  if (QWidget *O = Owner())
    return O;
  return this;
}

TMyInplaceEdit *TCustomInternalGrid::CreateInplaceEditor() { return new TMyInplaceEdit(*this); }

TInternalCellKind TCustomInternalGrid::GetCellKind(TGridCoord) { return TInternalCellKind::None; }

void TCustomInternalGrid::FillCellArgs(int, int, TGridCellArgs &) {}

void TCustomInternalGrid::CellDblClick(int ACol, int ARow) {
  TClickEventArgs Args;
  FillCellArgs(ACol, ARow, Args);
  if (OnDblClick)
    OnDblClick(EventSender(), Args);
}

void TCustomInternalGrid::CellClick(int ACol, int ARow) {
  TClickEventArgs Args;
  FillCellArgs(ACol, ARow, Args);
  if (OnClick)
    OnClick(EventSender(), Args);
}

QString TCustomInternalGrid::EditorMaskFor(int ACol, int ARow) {
  if (!OnGetEditMask)
    return {};
  TGetEditTextEventArgs Args;
  FillCellArgs(ACol, ARow, Args);
  Args.Text.clear();
  OnGetEditMask(EventSender(), Args);
  return Args.Text;
}

// --- TMyInplaceEdit -------------------------------------------------------------------

TMyInplaceEdit::TMyInplaceEdit(TCustomInternalGrid &Grid) : TInplaceEdit(Grid) {}

TCustomInternalGrid &TMyInplaceEdit::Grid() const { return static_cast<TCustomInternalGrid &>(TInplaceEdit::Grid()); }
