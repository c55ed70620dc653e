// The cube grid under real mouse and key events, inside the pivot grid control: node
// buttons, sort clicks, the context menu of every cell kind with its actions, a
// handler's own menu, the hot button, resting the mouse (colour hint, attribute
// window) and typed values written back into an editable cube.

#include "VorantisGridTestSupport.h"

#include "cube/engine/DrillCube.h"
#include "cube/engine/xhDimensions.h"
#include "platform/gui/HintWindow.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

using K = TInternalCellKind;

// Adds what the mouse tests need beyond the base fixture: a cell found by its kind, a right click
// that reports its menu, and a wait for timers. Shown and MenuAction come from the base: tests
// read the first to learn which menu popped up and set the second to act while it is up.
class GridMouseTest : public VorantisGridFixture {
protected:
  // The first cell (grid coordinates) of a kind.
  QPoint FirstCellOf(K Kind) const {
    // Rows are walked from the top and each row from the left, header cells included, so among
    // several cells of the kind the topmost, then leftmost one is used.
    for (int R = 0; R < Grid->RowCount(); ++R)
      for (int C = 0; C < Grid->ColCount(); ++C)
        if (Grid->Layout().CellKind(C, R) == Kind)
          return CellCentre(C, R);
    // Recorded without ending the test, since a function that returns a value cannot use a fatal
    // assertion; the caller goes on with the point (0, 0).
    ADD_FAILURE() << "no cell of kind " << int(Kind);
    return {};
  }
  // Right click at P: the rows of the menu shown (none when no menu popped up) and
  // whether OnGetPopupMenu was raised.
  std::vector<TMenuRow> RightClick(QPoint P, bool *Raised = nullptr) {
    // Cleared first, or a menu left from an earlier click would be read as this click's answer.
    Shown = nullptr;
    bool Event = false;
    Control->SetOnGetPopupMenu([&](TObject *, TGetPopupMenuArgs &) { Event = true; });
    Press(P, Qt::RightButton);
    // The handler writes to the local Event, so it must not outlive this call. Any handler set
    // earlier is lost as well, which is why the test with its own handler presses directly.
    Control->SetOnGetPopupMenu(nullptr);
    if (Raised)
      *Raised = Event;
    // An empty list stands for no menu, so a case can expect that with a plain {}.
    return Shown ? Rows(Shown->Items()) : std::vector<TMenuRow>{};
  }
  // Waits for the hint timer (its interval set short) to fire.
  static void Rest() {
    // Tests that rest set the hint interval to 5 beforehand, so 60 ms leaves the timer ample room.
    // Events have to be run here: a plain sleep would keep the timer from firing.
    QElapsedTimer T;
    T.start();
    while (T.elapsed() < 60)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
};

// One button opens a node to the next dimension (North/A), the other to its own child members
// (North/N-East). Nodes and button positions are looked up again after each Flush, because opening
// and closing change the tree and move what lies below.
TEST_F(GridMouseTest, NodeButtonsOpenAndCloseInsideTheGridsBracket) {
  Press(NextButtonOf("North"));
  Flush();
  EXPECT_TRUE(Row("North")->OpenedToNext());
  EXPECT_TRUE(Row("North/A"));
  Press(NextButtonOf("North"));
  Flush();
  EXPECT_FALSE(Row("North")->IsExpanded());
  Press(HierarchyButtonOf("North"));
  Flush();
  EXPECT_TRUE(Row("North")->HierarchyOpened());
  EXPECT_TRUE(Row("North/N-East"));
  Press(HierarchyButtonOf("North"));
  Flush();
  EXPECT_FALSE(Row("North")->IsExpanded());
  // A press on the label beside the buttons does nothing.
  Press(LabelOf("South"));
  Flush();
  EXPECT_FALSE(Row("South")->IsExpanded());

  // A handler that fails leaves the bracket closed.
  Control->SetBeforePivot([](TObject *, TPivotEventArgs &) { throw Exception(QStringLiteral("refused")); });
  // The exception passes out through Press itself, so the update count is read straight after it.
  // A count above 0 would mean that a BeginUpdate was left without its EndUpdate, and the grid
  // would stay frozen.
  EXPECT_ANY_THROW(Press(NextButtonOf("South")));
  EXPECT_EQ(Grid->UpdateCount(), 0);
  EXPECT_FALSE(Row("South")->IsExpanded());
}

// The fourth click shows the wrap from state 2 back to 0. The caption's position is taken once, so
// sorting must leave that header cell where it is.
TEST_F(GridMouseTest, SortClicksCycleTheValueSort) {
  const QPoint Summary = FirstCellOf(K::SummaryCaption);
  for (const int Want : {0, 1, 2, 0}) {
    Press(Summary);
    Flush();
    EXPECT_EQ(View->ValueSort().State, Want);
  }
}

TEST_F(GridMouseTest, ContextMenuOfEveryCellKind) {
  // Each value is a base plus the number of the choice: 700000 for the total's place, 800000 for
  // the sort order, so dsNameDesc gives 800002. Separators carry -1.
  const std::vector<TMenuRow> Totals = {{TotalAppearanceCaption(taFirst), 700000, 2},
                                        {TotalAppearanceCaption(taLast), 700001, 1},
                                        {TotalAppearanceCaption(taInvisible), 700002, 2},
                                        {"-", -1, 2},
                                        {SortTypeCaption(dsDatabase), 800000, 1},
                                        {SortTypeCaption(dsNameAsc), 800001, 2},
                                        {SortTypeCaption(dsNameDesc), 800002, 2},
                                        {SortTypeCaption(dsCustom), 800003, 2}};
  // The first list is taken by value and extended, so Totals and Hide stay unchanged for the other
  // cases that use them.
  auto With = [](std::vector<TMenuRow> A, const std::vector<TMenuRow> &B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
  };
  // These values are fixed command numbers, not offsets from a base; EveryMenuValueRunsItsAction
  // clicks the same 4, 7, 8 and 9.
  const std::vector<TMenuRow> Hide = {{"Hide all dimension members below", 4, 2},
                                      {"Hide all dimension members excepting this", 7, 2},
                                      {"Hide this dimension member", 8, 2},
                                      {"Show all members", 9, 2}};
  // The value counts from the function's index in the full list, not from its place in the menu.
  // If the function at index 1 were not allowed, the rows would run 100000, 100002 and so on.
  const TFunctionDefs *F = View->FunctionDefs();
  std::vector<TMenuRow> Functions;
  for (int I = 0; I < F->Count(); ++I)
    if (F->Items(I)->UserAllowed())
      Functions.push_back({F->Items(I)->DisplayName(), 100000 + I, I == stSum ? 0 : 2});
  const TSubFunctionDefs *S = View->SubFunctionDefs();
  std::vector<TMenuRow> SubFunctions;
  for (int I = 0; I < S->Count(); ++I)
    if (S->Items(I)->UserAllowed())
      SubFunctions.push_back({S->Items(I)->DisplayName(), 200000 + I, I == sstValue ? 0 : 2});
  // Guards the expectation itself: an empty list would match a caption that shows no menu at all.
  ASSERT_GT(Functions.size(), 3u);
  ASSERT_GT(SubFunctions.size(), 3u);

  struct TCase {
    const char *Name;
    QPoint At;
    bool Raised;
    std::vector<TMenuRow> Items;
  };
  // The points are worked out once, when the table is built. That holds because these right clicks
  // choose no item and so leave the layout alone. Where Items is empty the event is still
  // expected, so a handler gets its chance even on cells without a menu.
  const TCase Cases[] = {
      // Region is followed by product on the rows: expanding all makes sense.
      {"row caption", FirstCellOf(K::RowDimensionCaption), true,
       With(Totals, {{"-", -1, 2}, {"Expand all nodes", 5, 2}, {"Collapse all nodes", 6, 2}, {"-", -1, 2},
                     {"Show all members", 9, 2}})},
      {"column caption", FirstCellOf(K::ColumnDimensionCaption), true,
       With(Totals, {{"-", -1, 2}, {"Show all members", 9, 2}})},
      {"member label", LabelOf("North"), true,
       With({{"Expand node", 1, 2}, {"Show child nodes", 2, 2}, {"Move to group", 0, 2},
             {"Group all members below", 0, 2}, {"-", -1, 2}},
            Hide)},
      {"top-level total", LabelOf("Total"), true, {}},
      {"summary caption", FirstCellOf(K::SummaryCaption), true, Functions},
      {"function caption", FirstCellOf(K::FunctionCaption), true, SubFunctions},
      {"display-variant caption", FirstCellOf(K::SubFunctionCaption), true, {}},
      {"data cell", FirstCellOf(K::Data), true, {}},
      {"outside the cells", {495, 245}, true, {}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    bool Raised = false;
    EXPECT_EQ(RightClick(C.At, &Raised), C.Items);
    EXPECT_EQ(Raised, C.Raised);
  }

  // The group submenus list the dimension's groups.
  RightClick(LabelOf("North"));
  ASSERT_TRUE(Shown);
  const TDimensionState *Region = Row("North")->DimState();
  ASSERT_GT(Region->GroupCount(), 0);
  // Items 2 and 3 of a member's menu are "Move to group" and "Group all members below". Their
  // submenus number the groups from separate bases, so the first group is 500000 in one and 600000
  // in the other.
  for (const auto &[Index, Base] : {std::pair{2, 500000}, std::pair{3, 600000}}) {
    const std::vector<TMenuRow> Groups = Rows(Shown->Items()->Items(Index));
    ASSERT_EQ(int(Groups.size()), Region->GroupCount());
    EXPECT_EQ(Groups[0], (TMenuRow{Region->Groups(0)->Caption, Base, 2}));
  }

  // An opened node offers only to collapse it.
  View->ExpandNode(Row("North"), false);
  Flush();
  // The single entry with value 3 takes the place of the two opening entries, values 1 and 2, that
  // headed the closed node's menu.
  EXPECT_EQ(RightClick(LabelOf("North"))[0], (TMenuRow{"Collapse node", 3, 2}));
}

// A caption offers a choice for the level below it. With depth 1 the function caption loses its
// menu while the summary caption keeps one; with depth 0 the summary caption has none either.
TEST_F(GridMouseTest, ContextMenusWithoutFunctionLevels) {
  View->SetSubLevelDepth(1);
  Flush();
  EXPECT_TRUE(RightClick(FirstCellOf(K::FunctionCaption)).empty());
  EXPECT_FALSE(RightClick(FirstCellOf(K::SummaryCaption)).empty());
  View->SetSubLevelDepth(0);
  Flush();
  EXPECT_TRUE(RightClick(FirstCellOf(K::SummaryCaption)).empty());
}

// The cases run in order on one view, and each starts from what the one before left behind.
// Moving, adding or dropping a case can break those after it.
TEST_F(GridMouseTest, EveryMenuValueRunsItsAction) {
  struct TCase {
    const char *Name;
    // A function rather than a point, because earlier actions move the cells; the position is
    // worked out just before each press.
    std::function<QPoint()> At;
    int Value;
    std::function<bool()> Done;
  };
  auto North = [this] { return LabelOf("North"); };
  // A node's state; false when the node is not there.
  auto Is = [this](const QString &Path, bool (TLabelNode::*State)() const, bool Want) {
    // Looked up on each call, since actions replace the nodes. A missing node fails for either
    // value of Want, so a vanished North cannot pass as collapsed.
    const TLabelNode *N = Row(Path);
    return N && (N->*State)() == Want;
  };
  // Searches the row tree by caption at any level; a hidden member counts as gone once the tree
  // has been rebuilt without it.
  auto Visible = [this](const QString &Caption) {
    for (const TLabelNode *N : *View->RowTree())
      if (N->GetCaption() == Caption)
        return true;
    return false;
  };
  // Unlike the nodes, the dimension state and the summary are fetched once and used throughout, so
  // this test also relies on them surviving every rebuild.
  TDimensionState *RegionState = View->DimensionState(Region);
  TSummaryInfo *Amount = View->SummarySettings()->Items(0);
  auto AmountFunction = [Amount](TFunction F) { return Amount->GetFunctionInfo(F)->Visible(); };
  // Examples of the order: collapse needs the expand before it; "show all" clicks South because
  // North has just been hidden; "caption show all" brings back the South that "hide except" left
  // hidden; and the same function value clicked twice turns stMax on, then off.
  const TCase Cases[] = {
      {"expand", North, 1, [&] { return Is("North", &TLabelNode::OpenedToNext, true); }},
      {"collapse", North, 3, [&] { return Is("North", &TLabelNode::IsExpanded, false); }},
      {"hierarchy", North, 2, [&] { return Is("North", &TLabelNode::HierarchyOpened, true); }},
      {"hide this", North, 8, [&] { return !Visible("North"); }},
      {"show all", [this] { return LabelOf("South"); }, 9, [&] { return Visible("North"); }},
      {"hide below", North, 4, [&] { return !Visible("South"); }},
      {"hide except", North, 7, [&] { return !Visible("South") && Visible("North"); }},
      {"caption show all", [this] { return FirstCellOf(K::RowDimensionCaption); }, 9,
       [&] { return Visible("South"); }},
      {"caption totals", [this] { return FirstCellOf(K::RowDimensionCaption); }, 700000 + taFirst,
       [&] { return RegionState->TotalAppearance() == taFirst; }},
      {"caption sort", [this] { return FirstCellOf(K::RowDimensionCaption); }, 800000 + dsNameDesc,
       [&] { return RegionState->SortType() == dsNameDesc; }},
      {"function on", [this] { return FirstCellOf(K::SummaryCaption); }, 100000 + stMax,
       [&] { return AmountFunction(stMax); }},
      {"function off", [this] { return FirstCellOf(K::SummaryCaption); }, 100000 + stMax,
       [&] { return !AmountFunction(stMax); }},
      {"display variant", [this] { return FirstCellOf(K::FunctionCaption); }, 200000 + sstRankByRow,
       [&] { return Amount->GetFunctionInfo(stSum)->SubFunction(sstRankByRow)->Visible(); }},
      {"caption expand all", [this] { return FirstCellOf(K::RowDimensionCaption); }, 5,
       [&] { return Is("South", &TLabelNode::IsExpanded, true); }},
      {"caption collapse all", [this] { return FirstCellOf(K::RowDimensionCaption); }, 6,
       [&] { return Is("South", &TLabelNode::IsExpanded, false); }},
      {"move to group", North, 500000 + 0, [&] {
         // Any group node will do: the group appears in the row tree once a member has been moved
         // into it.
         for (const TLabelNode *N : *View->RowTree())
           if (N->IsGroup())
             return true;
         return false;
       }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Runs while the menu is up, within the press below, so the action has been chosen by the time
    // Flush brings the view up to date.
    MenuAction = [&](TPopupMenu &M) { ClickValue(M.Items(), C.Value); };
    Press(C.At(), Qt::RightButton);
    Flush();
    EXPECT_TRUE(C.Done());
  }
  // The last action refers to the loop's case, which no longer exists here.
  MenuAction = nullptr;
}

TEST_F(GridMouseTest, HidingAMemberFromItsLabelKeepsTheTopLeftCell) {
  // The low control and the nodes opened below leave more rows than fit, so the top row has room
  // to move. The assertion on MaxTopLeft checks that this worked.
  Control->setGeometry(0, 0, 500, 210);
  // The letter after the colon picks how to open: h for the hierarchy, n for the next dimension.
  // Parents come first, because North/N-East exists only after North has been opened and flushed.
  for (const QString &P : {u"North:h"_qs, u"South:h"_qs, u"North/N-East:n"_qs, u"North/N-West:n"_qs,
                          u"South/S-East:n"_qs}) {
    const QStringList Parts = P.split(u':');
    View->ExpandNode(Row(Parts[0]), Parts[1] == u"h"_qs);
    Flush();
  }
  // Hides, through its label's menu, the first (or the last) leaf member shown from grid
  // row From on; its caption, empty when none is shown.
  auto HideShownMember = [this](int From, bool Last = false) {
    // Done before the search, which takes an empty Rect as "not shown" and aims the click by the
    // Rect it finds.
    Grid->PlaceHeaderNodes();
    TLabelNode *Member = nullptr;
    // Without Last the loop stops at the first match; with Last it runs to the end and each later
    // match replaces the one before.
    for (int R = From; (Last || !Member) && R < Grid->RowCount(); ++R) {
      // GridToData converts both numbers in place. The column is a dummy, as the row alone picks
      // the node.
      int C = 0, DataRow = R;
      Grid->Layout().GridToData(C, DataRow);
      TLabelNode *Leaf = View->GetRowNode(DataRow);
      if (Leaf && !Leaf->IsTotal() && !Leaf->Rect().IsEmpty())
        Member = Leaf;
    }
    if (!Member)
      return QString();
    // Caption and rectangle are copied before the press, because hiding the member rebuilds the
    // tree and the node may be gone afterwards.
    const QString Caption = Member->GetCaption();
    const TRect Label = Member->Rect();
    MenuAction = [&](TPopupMenu &M) { ClickValue(M.Items(), 8); };
    // The point lies 3 pixels inside the right edge, halfway down: a label with right edge 150,
    // from 40 to 60, is pressed at (147, 50).
    Press({Label.Right - 3, (Label.Top + Label.Bottom) / 2}, Qt::RightButton);
    MenuAction = nullptr;
    Flush();
    return Caption;
  };
  const int Top = Grid->FixedRows() + 2;
  // Hiding a member lowers the greatest possible top row. The spare rows keep Top reachable, so a
  // changed top row could not be excused by a lack of rows.
  ASSERT_GT(Grid->Geometry().MaxTopLeft().Y, Top + 2);
  Grid->SetTopRow(Top);
  Flush();
  const int RowsBefore = Grid->RowCount();
  ASSERT_FALSE(HideShownMember(Top + 1).isEmpty());
  EXPECT_LT(Grid->RowCount(), RowsBefore) << "hidden wherever it stood";
  EXPECT_EQ(Grid->TopRow(), Top);
  // Near the end, the top row moves up only as far as the last rows need.
  Grid->SetTopRow(Grid->Geometry().MaxTopLeft().Y);
  Flush();
  const int Last = Grid->TopRow();
  ASSERT_GT(Last, Grid->FixedRows());
  ASSERT_FALSE(HideShownMember(Grid->FixedRows(), true).isEmpty());
  // The old top row stays unless it now lies beyond the greatest one possible. With Last 12 and a
  // new limit of 10 the top row becomes 10; with a limit of 13 it stays 12.
  EXPECT_EQ(Grid->TopRow(), std::min(Last, std::max(Grid->FixedRows(), Grid->Geometry().MaxTopLeft().Y)));
  // Rules out a plain jump back to the first data row, which a short grid could also satisfy
  // above.
  EXPECT_GT(Grid->TopRow(), Grid->FixedRows());
}

TEST_F(GridMouseTest, MenuOfAnOlderViewDoesNothing) {
  // The view rebuilds its trees while the menu is up: the item clicked then acts on nothing.
  MenuAction = [this](TPopupMenu &M) {
    View->ExpandNode(Row("South"), false);
    Flush();
    // Value 8 hides the member the menu was opened on, North. The menu was built before the tree
    // changed, so North has to stay.
    ClickValue(M.Items(), 8);
  };
  Press(LabelOf("North"), Qt::RightButton);
  MenuAction = nullptr;
  Flush();
  EXPECT_TRUE(Row("North"));
  EXPECT_TRUE(Row("South")->OpenedToNext());
}

TEST_F(GridMouseTest, HandlersOwnMenuIsShownAndFreedWhenAsked) {
  for (const bool Free : {true, false}) {
    SCOPED_TRACE(Free);
    auto *Raw = new TPopupMenu;
    // The guarded pointer turns null when the menu is deleted, which tells whether it was freed;
    // Raw keeps the address for comparison.
    QPointer<TPopupMenu> Own = Raw;
    auto *Item = new TMenuItem;
    Item->SetCaption(QStringLiteral("Mine"));
    Own->Items()->Add(Item);
    Control->SetOnGetPopupMenu([&](TObject *Sender, TGetPopupMenuArgs &A) {
      EXPECT_EQ(Sender, Control);
      // The arguments arrive filled with the grid's own menu and the mouse position in screen
      // coordinates, and the handler may replace the menu.
      EXPECT_EQ(A.Menu, Grid->QuickMenu());
      EXPECT_EQ(QPoint(A.ScreenX, A.ScreenY), Grid->mapToGlobal(LabelOf("North")));
      A.Menu = Own;
      A.FreeMenu = Free;
    });
    Shown = nullptr;
    Press(LabelOf("North"), Qt::RightButton);
    EXPECT_EQ(Shown, Raw);
    // Checked without a Flush: the menu must be gone when the press returns, not at some later
    // event.
    EXPECT_EQ(Own.isNull(), Free);
    // Frees the menu in the round where the handler kept it; after the other round the pointer is
    // null and delete does nothing.
    delete Own.data();
  }
  Control->SetOnGetPopupMenu(nullptr);
}

TEST_F(GridMouseTest, HotButtonFollowsTheMouse) {
  MoveTo(NextButtonOf("North"));
  TGridButton *Next = Row("North")->NextButton();
  EXPECT_EQ(Grid->HotPart(), Next);
  EXPECT_TRUE(Next->Hot);
  MoveTo(HierarchyButtonOf("North"));
  // Next still points to the first button, so this shows that the old button loses its mark when
  // another takes over, not just that HotPart changes.
  EXPECT_FALSE(Next->Hot);
  EXPECT_EQ(Grid->HotPart(), Row("North")->HierarchyButton());
  MoveTo(FirstCellOf(K::Data));
  EXPECT_EQ(Grid->HotPart(), nullptr);
  EXPECT_FALSE(Row("North")->HierarchyButton()->Hot);
}

TEST_F(GridMouseTest, RestingColoursComparableCells) {
  Grid->SetHintInterval(5);
  // Grid cell (1, 4) is data cell (0, 0): one header column and four header rows come before it.
  // ColoredCell reports data coordinates, hence the zeros below.
  const QPoint A = CellCentre(1, 4), B = CellCentre(2, 4);
  MoveTo(A);
  Rest();
  EXPECT_TRUE(Grid->ColorHintOn());
  EXPECT_EQ(Grid->ColoredCell(), (TGridCoord{0, 0}));
  // The compared cells are the member rows, never a total of them.
  EXPECT_GT(View->ColoredCells().Count(), 0);
  for (int Row = 0; Row < View->DataRowCount(); ++Row)
    EXPECT_FALSE(View->GetRowNode(Row)->IsTotal() && View->ColoredCells().FindCell(0, Row)) << Row;
  MoveTo(A + QPoint(3, 2)); // the same cell
  Rest();
  EXPECT_TRUE(Grid->ColorHintOn());
  MoveTo(B);
  // Checked without resting: the colouring goes with the move itself, not when the timer next
  // fires.
  EXPECT_FALSE(Grid->ColorHintOn());
  MoveTo(A);
  Rest();
  // Coloured again: the cell coloured last was forgotten with the colouring.
  EXPECT_TRUE(Grid->ColorHintOn());
  EXPECT_EQ(Grid->ColoredCell(), (TGridCoord{0, 0}));
}

TEST_F(GridMouseTest, RestingOnAMemberShowsItsAttributes) {
  // Attribute values are matched to members by position, so the codes follow the members' order:
  // North, South, N-East, N-West, S-East.
  TDimension *Dim = View->DimensionState(Region)->Dimension();
  TWideStringArray *Codes = Dim->Attributes.AddAttribute(QStringLiteral("Code"));
  for (const char *C : {"N", "S", "NE", "NW", "SE"})
    Codes->Add(QString::fromLatin1(C));
  Grid->SetHintInterval(5);
  MoveTo(LabelOf("North"));
  Rest();
  ASSERT_TRUE(Grid->HintShown());
  // "Name: North" is the longer line with its 11 characters, which gives a window of 107 by 36
  // pixels.
  EXPECT_EQ(Grid->HintMemo()->toPlainText(), "Code: N\nName: North");
  // Widest line 11 characters of 7 pixels, + 30; two lines of 13, + 10.
  EXPECT_EQ(Grid->HintWindow()->size(), QSize(11 * 7 + 30, 2 * 13 + 10));
  EXPECT_EQ(Grid->HintWindow()->pos(), Grid->mapToGlobal(LabelOf("North")));
  MoveTo(LabelOf("South"));
  // No rest here either: leaving the member takes the hint away at once.
  EXPECT_FALSE(Grid->HintShown());
  EXPECT_FALSE(Grid->HintWindow()->isVisible());
}

// Typing into a data cell of an editable cube.
class GridEditTest : public GuiTest::Fixture {
protected:
  // Scroll bars are off so that cells reach the control's edges. Focus is set last, once the
  // window is shown, because the keys below go to whichever widget has it.
  GridEditTest() {
    Window.resize(600, 300);
    Control = new TVorantisGrid(&Window);
    Control->setGeometry(0, 0, 500, 250);
    Control->InternalGrid()->SetScrollBars(ssNone);
    Control->SetOptions(Control->Options() | hgEditing);
    Control->SetVorantis(D.Cube);
    Window.show();
    FlushGui();
    Grid = Control->InternalGrid();
    Grid->setFocus();
  }
  // The data row of a region, the data column of a year's Qty.
  int Row(const QString &Region) const {
    // The index in the leaf list is the data row. An unknown region gives -1.
    const auto &Leaves = Control->GridInfo()->RowLeaves();
    for (size_t I = 0; I < Leaves.size(); ++I)
      if (Leaves[I]->GetCaption() == Region)
        return int(I);
    return -1;
  }
  int Col(const QString &Year) const {
    for (int I = 0; I < int(Control->GridInfo()->DataColumns().size()); ++I)
      if (TLabelNode *N = Control->GetColumnNode(I); N && N->GetCaption() == Year)
        return I;
    return -1;
  }
  // Clicks the data cell of region R and year Y's Qty.
  void Select(const QString &R, const QString &Y) {
    // The locals hide the methods of the same name, hence this->. DataToGrid then turns them in
    // place from data into grid coordinates.
    int Col = this->Col(Y), Row = this->Row(R);
    Grid->DataToGrid(Col, Row);
    const TRect B = Grid->CellBounds(Col, Row);
    QMouseEvent P = GuiTest::MouseEvent(QEvent::MouseButtonPress, Grid, {B.Left + 5, B.Top + 5}, Qt::LeftButton,
                                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Grid, &P);
    // On release the button is named as the cause but no longer counted as held, as Qt reports it
    // for a real mouse.
    QMouseEvent U = GuiTest::MouseEvent(QEvent::MouseButtonRelease, Grid, {B.Left + 5, B.Top + 5}, Qt::LeftButton,
                                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Grid, &U);
  }
  void Key(int K, const QString &Text = QString()) {
    // Once an editor is open and has the focus, the remaining characters must go to it; with no
    // focus widget the grid gets the key.
    QWidget *Target = QApplication::focusWidget() ? QApplication::focusWidget() : Grid;
    GuiTest::PressKey(Target, K, Qt::NoModifier, Text);
    QApplication::processEvents();
  }
  void Type(const QString &Text) {
    for (QChar C : Text)
      Key(0, QString(C));
  }
  double Qty(const QString &R, const QString &Y) {
    FlushGui();
    // Stays -1 if the call writes nothing, a value that none of the expected quantities has.
    double V = -1;
    Control->GetCellValue(Control->GetRowNode(Row(R)), Control->GetColumnNode(Col(Y)), 0, stSum, sstValue, V);
    return V;
  }

  // Members are destroyed in reverse order, so Window takes its child control down before the cube
  // that the control shows. Keep this one first.
  TDrillCube D;
  QWidget Window;
  TVorantisGrid *Control;
  TInternalGrid *Grid;
};

TEST_F(GridEditTest, EnterWritesTheValueBackEscapeCancels) {
  std::vector<QString> Texts;
  Control->SetOnSetEditText([&](TObject *Sender, TSetEditTextEventArgs &A) {
    EXPECT_EQ(Sender, Control);
    Texts.push_back(A.Text);
    ASSERT_TRUE(A.Field);
    // Leaves Result unset, so a text such as "x" is seen by the handler but not written.
    if (!A.IsNumber)
      return;
    // Every record behind the cell gets the whole value. The sum reads 17 afterwards because a
    // single record lies behind N in 2023; two would give 34.
    for (A.DataSet->First(); !A.DataSet->Eof(); A.DataSet->Next()) {
      A.DataSet->Edit();
      A.Field->SetAsFloat(A.Value);
      A.DataSet->Post();
    }
    A.Result = true;
  });
  ASSERT_EQ(Qty("N", "2023"), 3);
  Select("N", "2023");
  Type("17");
  Key(Qt::Key_Return);
  EXPECT_EQ(Texts, std::vector<QString>{"17"});
  EXPECT_EQ(Qty("N", "2023"), 17);

  Select("S", "2023");
  Type("99");
  Key(Qt::Key_Escape);
  // The count still stands at the one text from "17": Escape drops the typed text before the
  // handler is asked.
  EXPECT_EQ(Texts.size(), 1u);
  EXPECT_EQ(Qty("S", "2023"), 5);

  // A text that is no number reaches the handler as such and changes nothing.
  Select("S", "2023");
  Type("x");
  Key(Qt::Key_Return);
  EXPECT_EQ(Texts.back(), "x");
  EXPECT_EQ(Qty("S", "2023"), 5);
}

TEST_F(GridEditTest, BeforeEditCellMayForbidButNotForce) {
  // Read by the handler through a reference, so changing it later changes the answer without
  // setting a new handler.
  bool Answer = false;
  Control->SetBeforeEditCell([&](TObject *, TBeforeEditCellEventArgs &A) {
    A.Allow = Answer;
    A.Text = QStringLiteral("start");
  });
  Select("N", "2023");
  Key(Qt::Key_F2);
  EXPECT_FALSE(Grid->EditorOpen());
  Answer = true;
  Key(Qt::Key_F2);
  ASSERT_TRUE(Grid->EditorOpen());
  EXPECT_EQ(Grid->Editor()->text(), "start");
  Key(Qt::Key_Escape);
}

TEST_F(GridEditTest, DoubleClickOpensTheFactTableEditorOnlyWhenAsked) {
  // In-place editing is switched off so that the double click can lead to the fact table editor
  // alone.
  Control->SetOptions(Control->Options() & ~TVorantisGridOptions(hgEditing));
  int Opened = 0;
  Control->SetOnGetFactTableEditor([&](TObject *Sender, TOnGetFactTableEditorEventArgs &A) {
    EXPECT_EQ(Sender, Control);
    ++Opened;
    A.Editor = nullptr; // no dialog
  });
  int Col = this->Col("2023"), Row = this->Row("S");
  Grid->DataToGrid(Col, Row);
  const TRect B = Grid->CellBounds(Col, Row);
  // Off comes first, so the counter must stay 0 and then reach 1; the header click below runs with
  // the setting still on.
  for (const bool On : {false, true}) {
    SCOPED_TRACE(On);
    Control->SetEditable(On);
    GuiTest::DoubleClick(Grid, {B.Left + 5, B.Top + 5});
    EXPECT_EQ(Opened, On ? 1 : 0);
  }
  // Not on a header cell.
  GuiTest::DoubleClick(Grid, {5, 5});
  EXPECT_EQ(Opened, 1);
}

TEST_F(GridEditTest, CubeWithoutSourceRowsTakesNoValue) {
  TDrillCube Plain(false);
  Control->SetVorantis(Plain.Cube);
  FlushGui();
  std::vector<bool> Asked;
  Control->SetBeforeEditCell([&](TObject *, TBeforeEditCellEventArgs &A) {
    // Notes the answer the handler was given before trying to overrule it. Selecting the cell may
    // ask as well, so the number of calls is left open.
    Asked.push_back(A.Allow);
    A.Allow = true;
  });
  Select("N", "2023");
  Key(Qt::Key_F2);
  // Without this, a handler that was never called would pass the next comparison, empty against
  // empty.
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked, std::vector<bool>(Asked.size(), false));
  EXPECT_FALSE(Grid->EditorOpen());
}

} // namespace
