// The cube grid under the mouse: node buttons and sort clicks, the double click to the
// fact-table editor, the context menus of every cell kind and their actions, the hot
// buttons, and resting the mouse (the hot/cold colouring, the attribute window).

#include "cube/grid/xhInternalGridCube.h"

#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhSummarySettings.h"
#include "platform/gui/HintWindow.h"

#include <QCursor>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {
// One change batch of the summary settings, closed also by an exception.
class TSettingsBatch {
public:
  // The settings must not be null, as both ends of the batch use them without a test.
  explicit TSettingsBatch(TSummarySettings *S) : FSettings(S) { FSettings->LockChanges(); }
  ~TSettingsBatch() { FSettings->UnlockChanges(); }
  // A copy would unlock the same settings a second time.
  TSettingsBatch(const TSettingsBatch &) = delete;
  TSettingsBatch &operator=(const TSettingsBatch &) = delete;

private:
  TSummarySettings *FSettings;
};

constexpr int Unchecked = TQuickMenu::StateUnchecked;
// MouseCell of a point outside the cells.
constexpr int OutsideCell = -1000000;

bool IsLabel(TInternalCellKind K) { return K == TInternalCellKind::RowLabel || K == TInternalCellKind::ColumnLabel; }
} // namespace

// Has to run before the first mouse event, because the mouse handlers use the menu, the timer and
// the hint window without testing for null.
void TInternalGrid::SetUpInteraction() {
  FQuickMenu = new TQuickMenu(this);
  FQuickMenu->Grid = this;
  // The mouse must rest for two seconds before a hint appears; MouseMove restarts the countdown.
  FHintTimer.setInterval(2000);
  connect(&FHintTimer, &QTimer::timeout, this, [this] { HintTimerFired(); });
  FHintWindow = new THintWindow(this);
  FHintWindow->resize(200, 100);
  FHintMemo = new QPlainTextEdit(FHintWindow);
  FHintMemo->setReadOnly(true);
  FHintMemo->setFrameShape(QFrame::NoFrame);
  // The hint must not take the keyboard focus away from the grid.
  FHintMemo->setFocusPolicy(Qt::NoFocus);
  FHintMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FHintMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FHintMemo->setMinimumSize(1, 1);
  auto *Layout = new QVBoxLayout(FHintWindow);
  // Together with the minimum size of 1 x 1, this lets ShowAttributeHint shrink the window to its
  // text; otherwise the layout would impose the memo's own minimum size.
  Layout->setSizeConstraint(QLayout::SetNoConstraint);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(FHintMemo);
}

// Gives back the cell in grid coordinates along with its kind; a negative coordinate means that
// the point is outside the cells.
TInternalCellKind TInternalGrid::KindAt(int X, int Y, TGridCoord &Cell) {
  Cell = CellAtPoint(X, Y);
  if (Cell.X < 0 || Cell.Y < 0)
    return TInternalCellKind::None;
  return FLayout.CellKind(Cell.X, Cell.Y);
}

// --- Clicks ---------------------------------------------------------------------------

void TInternalGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The base class sees the press first, so the state tested next is the one it leaves behind.
  // Unless that is gsNormal, the press goes no further here.
  TCustomInternalGrid::MouseDown(Button, Shift, X, Y);
  if (GridState() != gsNormal || !Interactive())
    return;
  // Hit tests read the rectangles of the current frame.
  PlaceHeaderNodes();
  TGridCoord Cell;
  const TInternalCellKind Kind = KindAt(X, Y, Cell);
  // Right presses end here even when popups are switched off, so they cannot press a node button
  // or sort.
  if (Button == mbRight) {
    if (FShowPopups)
      ContextMenu(X, Y, Kind);
    return;
  }
  // The second press of a double click is also used up here, so it does not toggle a node or sort
  // again.
  if (Shift.testFlag(ssDouble)) {
    if (FEditOnDoubleClick && Cell.X >= 0) {
      // Copies are converted because the editor call takes both the grid and the data coordinates,
      // each with the row before the column. For a header cell the data coordinates are negative.
      int DataCol = Cell.X, DataRow = Cell.Y;
      GridToData(DataCol, DataRow);
      FViewModel->EditFactTable(Cell.Y, Cell.X, DataRow, DataCol);
    }
    return;
  }
  switch (Kind) {
  case TInternalCellKind::RowLabel:
  case TInternalCellKind::ColumnLabel:
    ClickNodeButton(X, Y, Kind == TInternalCellKind::ColumnLabel);
    break;
  case TInternalCellKind::SummaryCaption:
  case TInternalCellKind::FunctionCaption:
  case TInternalCellKind::SubFunctionCaption:
    // Pressing a summary, function or variant caption sorts by that caption's node; a point
    // without a node does nothing.
    if (TSubLevelNode *Node = FViewModel->FindSubLevelNodeAt(FViewModel->SubLevelTree(), X, Y))
      FViewModel->SortByColumnNode(Node);
    break;
  default:
    break;
  }
}

void TInternalGrid::ClickNodeButton(int X, int Y, bool ColumnLabel) {
  TGridButton *Button = nullptr;
  // The lookup reports the button under the point as well; a press on the label beside its buttons
  // leaves Button null and changes nothing.
  TLabelNode *Node = FViewModel->FindLabelNodeAt(ColumnLabel ? FViewModel->ColumnTree() : FViewModel->RowTree(), X,
                                                 Y, &Button);
  if (!Node || !Button)
    return;
  const bool Hierarchy = Button == Node->HierarchyButton();
  // Must come before the node operation, while the hot button still exists and its flag can be
  // cleared.
  DropHotPart();
  TGridUpdateScope Bracket(*this);
  // Each button looks at its own way of opening. A node opened to the next dimension is not
  // collapsed by its hierarchy button: that press goes to ExpandNode with Hierarchy set.
  if (Hierarchy ? Node->HierarchyOpened() : Node->OpenedToNext())
    FViewModel->CollapseNode(Node);
  else
    FViewModel->ExpandNode(Node, Hierarchy);
}

// --- Context menus --------------------------------------------------------------------

void TInternalGrid::ContextMenu(int X, int Y, TInternalCellKind Kind) {
  // Builds the quick menu for the cell under the mouse, lets the event handler change or replace
  // it, and then shows what is left. The chosen item comes back later through OnItemClick, after
  // this call's local nodes are gone, so the builders store what the action needs in the menu.
  auto Args = std::make_unique<TGetPopupMenuArgs>();
  FillCellArgsAtPoint(X, Y, *Args);
  const QPoint Screen = mapToGlobal(QPoint(X, Y));
  Args->Menu = FQuickMenu;
  Args->ScreenX = Screen.x();
  Args->ScreenY = Screen.y();
  // The quick menu is reused for every popup, so the items of the last one have to go first.
  FQuickMenu->ClearItems();
  TGridInfo *View = FViewModel;
  switch (Kind) {
  case TInternalCellKind::RowDimensionCaption:
  case TInternalCellKind::ColumnDimensionCaption: {
    TCaptionNode *Node = View->FindCaptionNodeAt(
        Kind == TInternalCellKind::RowDimensionCaption ? View->RowCaptions() : View->ColumnCaptions(), X, Y);
    // A caption cell without a node ends here without asking the handler, whereas a label or
    // summary cell without one goes on to it with an empty menu.
    if (!Node)
      return;
    BuildCaptionMenu(Node, Kind);
    break;
  }
  case TInternalCellKind::RowLabel:
  case TInternalCellKind::ColumnLabel:
    if (TLabelNode *Node = View->FindLabelNodeAt(
            Kind == TInternalCellKind::RowLabel ? View->RowTree() : View->ColumnTree(), X, Y))
      BuildLabelMenu(Node);
    break;
  case TInternalCellKind::SummaryCaption:
  case TInternalCellKind::FunctionCaption: {
    const bool Sub = Kind == TInternalCellKind::FunctionCaption;
    TSubLevelNode *Node = View->FindSubLevelNodeAt(View->SubLevelTree(), X, Y);
    // Function captions need a tree of at least two levels and summary captions one.
    if (Node && View->SubLevelDepth() >= (Sub ? 2 : 1))
      BuildFunctionMenu(Node, Sub);
    break;
  }
  default:
    break;
  }
  // The handler is also asked for cells that have no items of their own, such as data cells, and
  // may fill the menu, put another in its place or set it to null.
  if (OnGetPopupMenu)
    OnGetPopupMenu(EventSender(), *Args);
  // A replacement menu the grid is asked to free goes also when the popup fails.
  std::unique_ptr<TPopupMenu> Owned(Args->Menu != FQuickMenu && Args->FreeMenu ? Args->Menu : nullptr);
  // An empty or missing menu is not shown, which is how cells without a built-in menu stay silent.
  if (Args->Menu && Args->Menu->Items()->Count() > 0)
    Args->Menu->Popup(Screen.x(), Screen.y());
}

void TInternalGrid::BuildCaptionMenu(TCaptionNode *Node, TInternalCellKind Kind) {
  TQuickMenu &M = *FQuickMenu;
  TDimensionState *State = Node->DimState();
  M.CaptionNode = Node;
  M.DimState = State;
  // Remembers which state of the view the stored pointers belong to; LiveMenu refuses the choice
  // once the generation has moved on.
  M.ViewGeneration = FViewGeneration;
  M.OnItemClick = [this](TObject *Sender) { CaptionAction(Sender); };
  // An item's value is a base plus the enum value, and CaptionAction subtracts the same base to
  // get the setting back.
  for (const TTotalAppearance T : {taFirst, taLast, taInvisible})
    M.AddItem(TotalAppearanceCaption(T), State->TotalAppearance() == T ? TQuickMenu::StateRadio : Unchecked,
              QuickMenuValue::Totals + T);
  M.AddItem(QStringLiteral("-"), Unchecked, QuickMenuValue::Separator);
  for (const TDimSortType S : {dsDatabase, dsNameAsc, dsNameDesc, dsCustom})
    M.AddItem(SortTypeCaption(S), State->SortType() == S ? TQuickMenu::StateRadio : Unchecked,
              QuickMenuValue::SortType + S);
  const TIntegerArray &Group = Kind == TInternalCellKind::RowDimensionCaption ? FViewModel->RowDimensions()
                                                                              : FViewModel->ColumnDimensions();
  const bool Last = Group.Count() > 0 && Group.Items(Group.Count() - 1) == Node->DimID();
  // The last dimension of its axis has no next dimension to open, so with a depth of 1 there is
  // nothing to expand or collapse and both items are left out.
  if (!Last || State->Depth() > 1) {
    M.AddItem(QStringLiteral("-"), Unchecked, QuickMenuValue::Separator);
    M.AddItem(CubeTexts::xhExpandAllNodes.Localized(), Unchecked, QuickMenuValue::ExpandAll);
    M.AddItem(CubeTexts::xhCollapseAllNodes.Localized(), Unchecked, QuickMenuValue::CollapseAll);
  }
  M.AddItem(QStringLiteral("-"), Unchecked, QuickMenuValue::Separator);
  M.AddItem(CubeTexts::xhShowAllMembers.Localized(), Unchecked, QuickMenuValue::ShowAll);
}

void TInternalGrid::BuildLabelMenu(TLabelNode *Node) {
  TQuickMenu &M = *FQuickMenu;
  TDimensionState *State = Node->DimState();
  M.LabelNode = Node;
  M.DimState = State;
  M.ViewGeneration = FViewGeneration;
  M.OnItemClick = [this](TObject *Sender) { LabelAction(Sender); };
  // The menu stays empty here, so nothing pops up unless the handler adds items.
  if (!Node->MemberNode())
    return; // a total without parent stands for no member
  if (Node->CanExpand()) {
    // An expanded node offers one collapse item whichever way it was opened; a closed one gets an
    // item for each button it has.
    if (Node->IsExpanded()) {
      M.AddItem(CubeTexts::xhCollapseDimValue.Localized(), Unchecked, QuickMenuValue::Collapse);
    } else {
      if (Node->NextButton())
        M.AddItem(CubeTexts::xhExpandDimValue.Localized(), Unchecked, QuickMenuValue::ExpandNext);
      if (Node->HierarchyButton())
        M.AddItem(CubeTexts::xhExpandHierValue.Localized(), Unchecked, QuickMenuValue::ExpandHierarchy);
    }
  }
  // Moving to a group is offered for nodes outside any group, and only when the dimension has
  // groups to choose from.
  if (!Node->HasGroupInPath() && State->GroupCount() > 0) {
    for (const auto &[Text, Base] : {std::pair{CubeTexts::xhGroupTo, QuickMenuValue::MoveToGroup},
                                     std::pair{CubeTexts::xhGroupMembersBelow, QuickMenuValue::GroupBelow}}) {
      TQuickMenuItem *Parent = M.AddItem(Text.Localized(), Unchecked, QuickMenuValue::GroupParent);
      // The group's index is added to the base of its submenu: group 2 under the first one gets
      // MoveToGroup + 2, which LabelAction turns back into 2.
      for (int G = 0; G < State->GroupCount(); ++G)
        M.AddSubItem(Parent, State->Groups(G)->Caption, Unchecked, Base + G);
    }
  }
  // Keeps the menu from starting with a separator when nothing was added above.
  if (M.Items()->Count() > 0)
    M.AddItem(QStringLiteral("-"), Unchecked, QuickMenuValue::Separator);
  M.AddItem(CubeTexts::xhHideMembersBelow.Localized(), Unchecked, QuickMenuValue::HideBelow);
  M.AddItem(CubeTexts::xhHideMembersExceptThis.Localized(), Unchecked, QuickMenuValue::ShowOnly);
  M.AddItem(CubeTexts::xhHideThisMember.Localized(), Unchecked, QuickMenuValue::HideThis);
  M.AddItem(CubeTexts::xhShowAllMembers.Localized(), Unchecked, QuickMenuValue::ShowAll);
}

void TInternalGrid::BuildFunctionMenu(TSubLevelNode *Node, bool SubFunctions) {
  TQuickMenu &M = *FQuickMenu;
  M.SubLevelNode = Node;
  M.ViewGeneration = FViewGeneration;
  M.OnItemClick = [this](TObject *Sender) { FunctionAction(Sender); };
  TSummaryInfo *Summary = Node->Summary();
  // Returns with an empty menu, as the calculated summary below does.
  if (!Summary)
    return;
  if (!SubFunctions) {
    if (Summary->IsCalculated())
      return;
    const TFunctionDefs *Defs = FViewModel->FunctionDefs();
    // The index is used as the TFunction value too, so the definitions have to be in the order of
    // that enum. The variants below depend on TSubFunction in the same way.
    for (int I = 0; I < Defs->Count(); ++I)
      if (Defs->Items(I)->UserAllowed())
        M.AddItem(Defs->Items(I)->DisplayName(),
                  Summary->GetFunctionInfo(TFunction(I))->Visible() ? TQuickMenu::StateChecked : Unchecked,
                  QuickMenuValue::Function + I);
    return;
  }
  // Variants belong to one function of the summary, here the one whose caption was pressed.
  const TFunctionInfo *Function = Summary->GetFunctionInfo(Node->Function());
  const TSubFunctionDefs *Defs = FViewModel->SubFunctionDefs();
  for (int I = 0; I < Defs->Count(); ++I)
    if (Defs->Items(I)->UserAllowed())
      M.AddItem(Defs->Items(I)->DisplayName(),
                Function->SubFunction(TSubFunction(I))->Visible() ? TQuickMenu::StateChecked : Unchecked,
                QuickMenuValue::SubFunction + I);
}

// Callers run this before they change the view: it writes to the hot button, which must still
// exist at that moment.
void TInternalGrid::DropHotPart() {
  // A node operation may free the nodes the hot button and the hint belong to.
  if (FHotPart)
    FHotPart->Hot = false;
  FHotPart = nullptr;
  FHintNode = nullptr;
}

// Gives null when the sender is not a quick menu, when the view has changed since the menu was
// built, or when the grid is not interactive. The generation is compared before a stored node is
// touched, because those pointers may be stale by then.
TQuickMenu *TInternalGrid::LiveMenu(TObject *Sender) const {
  auto *M = qobject_cast<TQuickMenu *>(Sender);
  return M && M->ViewGeneration == FViewGeneration && Interactive() ? M : nullptr;
}

void TInternalGrid::LabelAction(TObject *Sender) {
  // The menu may stay open while the view changes, so the node is used only after this check.
  TQuickMenu *M = LiveMenu(Sender);
  if (!M || !M->LabelNode)
    return;
  TLabelNode *Node = M->LabelNode;
  const int V = M->LastValue();
  TGridInfo *View = FViewModel;
  DropHotPart();
  // Hiding, showing and grouping members keep the view where it is (the next change
  // message, which these send, clears the request).
  FKeepOffsetsForMembers = V >= QuickMenuValue::HideBelow;
  switch (V) {
  case QuickMenuValue::ExpandNext:
    View->ExpandNode(Node, false);
    return;
  case QuickMenuValue::ExpandHierarchy:
    View->ExpandNode(Node, true);
    return;
  case QuickMenuValue::Collapse:
    View->CollapseNode(Node);
    return;
  case QuickMenuValue::HideBelow:
    View->HideFollowingSiblings(Node);
    return;
  case QuickMenuValue::ShowOnly:
    View->ShowOnlyNode(Node);
    return;
  case QuickMenuValue::HideThis:
    View->HideNode(Node);
    return;
  // Applies to the whole dimension, so it takes the stored dimension state instead of the node.
  case QuickMenuValue::ShowAll:
    View->ShowAllMembers(M->DimState);
    return;
  default:
    break;
  }
  // What is left are the two group ranges, each ending where the next base begins. An index has to
  // stay below the distance between the bases, or it would be read as another command.
  if (V >= QuickMenuValue::MoveToGroup && V < QuickMenuValue::GroupBelow)
    View->MoveNodeToGroup(Node, V - QuickMenuValue::MoveToGroup);
  else if (V >= QuickMenuValue::GroupBelow && V < QuickMenuValue::Totals)
    View->GroupFollowingSiblings(Node, V - QuickMenuValue::GroupBelow);
}

void TInternalGrid::CaptionAction(TObject *Sender) {
  TQuickMenu *M = LiveMenu(Sender);
  if (!M || !M->DimState)
    return;
  const int V = M->LastValue();
  DropHotPart();
  // The bases are tested from the highest down, because a sort value also satisfies the test for
  // totals. Changing the order would send sort choices to the wrong setting.
  if (V >= QuickMenuValue::SortType)
    M->DimState->SetSortType(TDimSortType(V - QuickMenuValue::SortType));
  else if (V >= QuickMenuValue::Totals)
    M->DimState->SetTotalAppearance(TTotalAppearance(V - QuickMenuValue::Totals));
  else if (V == QuickMenuValue::ExpandAll)
    FViewModel->ExpandAllNodes(M->DimState);
  else if (V == QuickMenuValue::CollapseAll)
    FViewModel->CollapseAllNodes(M->DimState);
  else if (V == QuickMenuValue::ShowAll)
    FViewModel->ShowAllMembers(M->DimState);
}

void TInternalGrid::FunctionAction(TObject *Sender) {
  TQuickMenu *M = LiveMenu(Sender);
  // The summary is tested as well, since both branches below change it or one of its functions.
  if (!M || !M->SubLevelNode || !M->SubLevelNode->Summary())
    return;
  const int V = M->LastValue();
  TSummaryInfo *Summary = M->SubLevelNode->Summary();
  const TFunction F = M->SubLevelNode->Function();
  // Holds until the function returns, so the two visibility changes of a branch fall into one
  // batch.
  TSettingsBatch Batch(FViewModel->SummarySettings());
  if (V >= QuickMenuValue::SubFunction && V < QuickMenuValue::SubFunction + TFunctionInfo::SubFunctionTypeCount) {
    TFunctionInfo *Function = Summary->GetFunctionInfo(F);
    TSubFunctionInfo *Sub = Function->SubFunction(TSubFunction(V - QuickMenuValue::SubFunction));
    // The menu shows the state as a check mark, and choosing the item flips it.
    Sub->SetVisible(!Sub->Visible());
    // A variant switched on under a hidden function would not appear, so the function is made
    // visible too. This happens as well when the variant was just switched off.
    Function->SetVisible(true);
  } else if (V >= QuickMenuValue::Function && V <= QuickMenuValue::Function + stCustom5) {
    TFunctionInfo *Function = Summary->GetFunctionInfo(TFunction(V - QuickMenuValue::Function));
    Function->SetVisible(!Function->Visible());
    // Keeps the summary itself visible after either change of its function, for the same reason.
    Summary->SetVisible(true);
  }
}

// --- Resting the mouse ----------------------------------------------------------------

void TInternalGrid::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomInternalGrid::MouseMove(Shift, X, Y);
  if (!Interactive())
    return;
  const QPoint Screen = mapToGlobal(QPoint(X, Y));
  // A move event that reports the same screen position does not restart the countdown, so the hint
  // can still appear while the mouse rests.
  if (Screen != FHintMousePos) {
    FHintTimer.stop();
    FHintTimer.start();
    FHintMousePos = Screen;
  }
  // During an update the nodes may be changing, so neither the remembered cell nor the hot button
  // is touched.
  if (UpdateCount() > 0)
    return;
  TGridCoord Cell;
  const TInternalCellKind Kind = KindAt(X, Y, Cell);
  // From here on the cell is in data coordinates. Header cells become small negative numbers
  // there, which is why a point outside gets a value far from them instead of -1.
  if (Cell.X >= 0)
    GridToData(Cell.X, Cell.Y);
  else
    Cell = {OutsideCell, OutsideCell};
  // Moving about inside one cell keeps the hint or colouring; leaving the cell ends it.
  if (!(Cell == FMouseCell))
    HideHints();
  FMouseCell = Cell;
  FMouseCellKind = Kind;
  // The node is looked up anew on each move, so the hint does not keep one from an earlier
  // position.
  FHintNode = nullptr;
  TGridButton *Button = nullptr;
  if (IsLabel(Kind)) {
    // The lookup reads the rectangles stored in the nodes, so they must be placed for the current
    // frame first.
    PlaceHeaderNodes();
    FHintNode = FViewModel->FindLabelNodeAt(
        Kind == TInternalCellKind::RowLabel ? FViewModel->RowTree() : FViewModel->ColumnTree(), X, Y, &Button);
  }
  // Also covers the common case of no button before and none now, and so avoids needless repaints.
  if (Button == FHotPart)
    return;
  if (FHotPart) {
    FHotPart->Hot = false;
    // Button rectangles hold their last pixel inside, so the area is widened by one to repaint the
    // right and bottom edges too.
    InvalidateRect(FHotPart->Rect.Inflated(1, 1));
  }
  if (Button) {
    Button->Hot = true;
    InvalidateRect(Button->Rect.Inflated(1, 1));
  }
  FHotPart = Button;
}

void TInternalGrid::HideHints() {
  FHintWindow->hide();
  FHintShown = false;
  // Colouring is switched off only if it was on; the attribute window above is hidden in either
  // case.
  if (FColorHintOn) {
    SetColorHintOn(false);
    // Resting again on the cell coloured last colours it again.
    FColoredCell = {-9, -9};
  }
}

void TInternalGrid::HintTimerFired() {
  // The real cursor is compared with the last position seen, because the mouse may have left the
  // grid without another move event arriving here.
  if (!Interactive() || QCursor::pos() != FHintMousePos)
    return;
  // A cell that is already coloured is not built again while the mouse stays on it, and FHintShown
  // does the same for the attribute window.
  if (FMouseCellKind == TInternalCellKind::Data && FShowColorHint && !(FMouseCell == FColoredCell)) {
    FColoredCell = FMouseCell;
    // FMouseCell is already in data coordinates, and the row goes before the column.
    FViewModel->BuildColoredCells(FMouseCell.Y, FMouseCell.X);
    SetColorHintOn(true);
  } else if (IsLabel(FMouseCellKind) && FShowExtraAttributes && !FHintShown) {
    ShowAttributeHint();
  }
}

void TInternalGrid::ShowAttributeHint() {
  // On a label cell the point may still have no node.
  if (!FHintNode)
    return;
  std::unique_ptr<TWideStringArray> Names, Values;
  FViewModel->GetNodeAttributes(FHintNode, Names, Values);
  // Without both lists there are no pairs to show, and the window stays hidden.
  if (!Names || !Values)
    return;
  QStringList Lines;
  TCanvas Measure;
  int Widest = 0;
  // Stops at the shorter list, so a name without a value, or a value without a name, is left out.
  for (int I = 0; I < Names->Count() && I < Values->Count(); ++I) {
    Lines << QStringLiteral("%1: %2").arg(Names->Strings(I), Values->Strings(I));
    Widest = std::max(Widest, Measure.TextWidth(Lines.back()));
  }
  FHintMemo->setPlainText(Lines.join(u'\n'));
  // The window fits the widest line plus 30 pixels and the lines plus 10: three lines of 14 pixels
  // give a height of 52.
  FHintWindow->ActivateAt(FHintMousePos, Widest + 30,
                          Measure.TextHeight(QStringLiteral("Wq")) * int(Lines.size()) + 10);
  FHintShown = true;
}

// --- Argument objects -----------------------------------------------------------------

void TGetPopupMenuArgs::Reset() {
  // The base part is cleared first, then the popup fields. The menu is forgotten, not freed.
  TGridCellArgs::Reset();
  Menu = nullptr;
  FreeMenu = false;
  ScreenY = ScreenX = 0;
}

void TGetPopupMenuArgs::Assign(const TEventArgs &Source) {
  TGridCellArgs::Assign(Source);
  // Arguments of another type hand over their cell part alone, and the popup fields here keep
  // their values.
  if (const auto *S = dynamic_cast<const TGetPopupMenuArgs *>(&Source)) {
    // Copies the pointer, not the menu, so both objects then refer to the same one. With FreeMenu
    // copied too, just one of them may be used to free it.
    Menu = S->Menu;
    FreeMenu = S->FreeMenu;
    ScreenY = S->ScreenY;
    ScreenX = S->ScreenX;
  }
}
