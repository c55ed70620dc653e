// The platform's cell grid on its own: a descendant paints every cell in a colour that
// encodes its column, row and drawing state, so the pixels of a real paint tell which
// cell lies where and how it was drawn; real keys and mouse events drive it.

#include "GuiTestSupport.h"
#include "MouseDrag.h"

#include "ErrorOf.h"
#include "platform/gui/Grid.h"
#include "platform/gui/InplaceEdit.h"

#include <QLineEdit>
#include <QScrollBar>

namespace {

struct TSeenCell {
  int Col = -1, Row = -1;
  TGridDrawState State;
  bool operator==(const TSeenCell &) const = default;
};

void PrintTo(const TSeenCell &C, std::ostream *Os) {
  *Os << "(" << C.Col << ", " << C.Row << ") state " << C.State.toInt();
}

class TCoordGrid : public TCustomGrid {
public:
  using TCustomGrid::TCustomGrid;

  QStringList Log;
  std::vector<std::pair<TScrollCode, int>> Driven;
  int DrivenStep = 10;

  static QColor Encode(int C, int R, TGridDrawState S) { return QColor(C * 16 + 8, R * 8 + 4, int(S.toInt()) * 30); }
  static TSeenCell Decode(QColor P) { return {(P.red() - 8) / 16, (P.green() - 4) / 8, TGridDrawState::fromInt(unsigned(P.blue() / 30))}; }

protected:
  void DrawCell(int C, int R, const TRect &Rect, TGridDrawState S) override {
    Canvas().Brush = {QColorToColor(Encode(C, R, S)), bsSolid};
    Canvas().FillRect(Rect);
  }
  void DrivenScroll(TScrollBarKind Kind, TScrollCode Code, int Pos) override {
    Driven.emplace_back(Code, Pos);
    if (Code == scPageDown)
      SetDrivenScrollPos(Kind, ScrollBarPosition(Kind) + DrivenStep);
  }
  QString EditorTextFor(int C, int R) override { return QStringLiteral("%1,%2").arg(C).arg(R); }
  void CommitEditText(int C, int R, const QString &Text) override {
    Log << QStringLiteral("commit %1,%2 %3").arg(C).arg(R).arg(Text);
  }
  void AfterColumnMove(int From, int To) override { Log << QStringLiteral("column %1 -> %2").arg(From).arg(To); }
  void AfterRowMove(int From, int To) override { Log << QStringLiteral("row %1 -> %2").arg(From).arg(To); }
  void CellClick(int C, int R) override { Log << QStringLiteral("click %1,%2").arg(C).arg(R); }
};

// A window holding the grid and an edit after it: eight columns 40 wide (one fixed),
// thirty rows 20 high (one fixed), 1-pixel lines, a client of 200 x 200 without bars.
// Columns start at 0, 41, 82, 123, 164 (cut); rows at 0, 21, 42, ...
class GridTest : public GuiTest::Fixture {
protected:
  GridTest() {
    Window.resize(300, 300);
    Grid = new TCoordGrid(&Window);
    Grid->SetScrollBars(ssNone);
    Grid->setGeometry(0, 0, 200, 200);
    Grid->SetDefaultColWidth(40);
    Grid->SetDefaultRowHeight(20);
    Grid->SetColCount(8);
    Grid->SetRowCount(30);
    Grid->SetFixedCols(1);
    Grid->SetFixedRows(1);
    Next = new QLineEdit(&Window);
    Next->setGeometry(0, 250, 100, 20);
    Window.show();
    Window.activateWindow();
    QApplication::processEvents();
    Grid->setFocus();
    QApplication::processEvents();
  }

  // The cell drawn at the middle of the cell (C, R) of the current geometry.
  TSeenCell SeenAt(const QImage &Image, int C, int R) const {
    const TRect B = Grid->CellBounds(C, R);
    return TCoordGrid::Decode(Image.pixelColor((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2));
  }
  void Press(int X, int Y, Qt::KeyboardModifiers M = Qt::NoModifier) { GuiTest::Press(Grid, {X, Y}, Qt::LeftButton, M); }
  void MoveTo(int X, int Y) { GuiTest::MoveHeld(Grid, Grid, {X, Y}); }
  void Release(int X, int Y, Qt::KeyboardModifiers M = Qt::NoModifier) {
    GuiTest::ReleaseHeld(Grid, Grid, {X, Y}, Qt::LeftButton, M);
  }
  void Key(int K, Qt::KeyboardModifiers M = Qt::NoModifier, const QString &Text = QString()) {
    QWidget *Target = QApplication::focusWidget() ? QApplication::focusWidget() : Grid;
    GuiTest::PressKey(Target, K, M, Text);
    QApplication::processEvents();
  }
  TGridCoord Current() const { return {Grid->Col(), Grid->Row()}; }

  QWidget Window;
  TCoordGrid *Grid;
  QLineEdit *Next;
};

} // namespace

TEST_F(GridTest, PaintsEveryShownCellWithItsStateAndTheLines) {
  Grid->SetRow(2);
  Grid->SetCol(2);
  QImage Image = GuiTest::Grab(Grid);
  const TGridDrawState Focused = gdFocused | gdSelected;
  struct {
    int Col, Row;
    TGridDrawState State;
  } const Cells[] = {{0, 0, gdFixed}, {3, 0, gdFixed}, {0, 4, gdFixed}, {2, 2, Focused}, {1, 1, {}}, {4, 8, {}}};
  for (const auto &C : Cells) {
    SCOPED_TRACE(testing::Message() << C.Col << "," << C.Row);
    EXPECT_EQ(SeenAt(Image, C.Col, C.Row), (TSeenCell{C.Col, C.Row, C.State}));
  }
  // Lines after each cell: black between header cells, silver in the data area.
  EXPECT_EQ(Image.pixelColor(40, 30), ColorToQColor(clBlack));  // after the header column
  EXPECT_EQ(Image.pixelColor(100, 20), ColorToQColor(clBlack)); // below the header row
  EXPECT_EQ(Image.pixelColor(81, 50), ColorToQColor(clSilver));
  EXPECT_EQ(Image.pixelColor(100, 62), ColorToQColor(clSilver));

  // Without the data lines the data cells touch; the header keeps its lines.
  Grid->SetOptions(Grid->Options() & ~TGridOptions(goVertLine | goHorzLine));
  EXPECT_EQ(Grid->CellBounds(2, 1), (TRect{82, 21, 122, 41})); // both axes keep their line width
  Grid->SetOptions(TGridOptions(goRangeSelect));
  EXPECT_EQ(Grid->CellBounds(2, 1), (TRect{80, 20, 120, 40}));
  Image = GuiTest::Grab(Grid);
  EXPECT_EQ(SeenAt(Image, 2, 1).Col, 2);
  EXPECT_EQ(TCoordGrid::Decode(Image.pixelColor(80, 30)).Col, 2); // where a line was

  // Scrolled: the first scrolled row shows row 10.
  Grid->SetTopRow(10);
  Image = GuiTest::Grab(Grid);
  EXPECT_EQ(TCoordGrid::Decode(Image.pixelColor(100, 30)).Row, 10);
  EXPECT_EQ(TCoordGrid::Decode(Image.pixelColor(100, 10)).Row, 0);

  // The focus elsewhere: the current cell is drawn selected, not focused.
  Next->setFocus();
  QApplication::processEvents();
  Grid->SetTopRow(1);
  Image = GuiTest::Grab(Grid);
  EXPECT_EQ(SeenAt(Image, 2, 2).State, TGridDrawState(gdSelected));
}

TEST_F(GridTest, KeysMoveTheCurrentCellAndTheRange) {
  struct {
    const char *Name;
    TGridOptions Options;
    int Key;
    Qt::KeyboardModifiers Mods;
    TGridCoord Start, Current;
    TGridRect Selection;
    int LeftCol = 1;
  } const Cases[] = {
      {"down", TCustomGrid::DefaultOptions, Qt::Key_Down, Qt::NoModifier, {2, 2}, {2, 3}, {2, 3, 2, 3}},
      {"shift+down keeps the anchor", TCustomGrid::DefaultOptions, Qt::Key_Down, Qt::ShiftModifier, {2, 2}, {2, 3}, {2, 2, 2, 3}},
      {"shift without range select", TGridOptions(goVertLine), Qt::Key_Right, Qt::ShiftModifier, {2, 2}, {3, 2}, {3, 2, 3, 2}},
      {"ctrl+home", TCustomGrid::DefaultOptions, Qt::Key_Home, Qt::ControlModifier, {4, 9}, {1, 1}, {1, 1, 1, 1}},
      {"tab moves on", TCustomGrid::DefaultOptions | goTabs, Qt::Key_Tab, Qt::NoModifier, {2, 2}, {3, 2}, {3, 2, 3, 2}},
      {"tab wraps to the next row", TCustomGrid::DefaultOptions | goTabs, Qt::Key_Tab, Qt::NoModifier, {7, 2}, {1, 3}, {1, 3, 1, 3}},
      {"back-tab wraps to the last cell", TCustomGrid::DefaultOptions | goTabs, Qt::Key_Backtab, Qt::ShiftModifier, {1, 1}, {7, 29}, {7, 29, 7, 29}, 5},
      {"whole rows", TCustomGrid::DefaultOptions | goRowSelect, Qt::Key_Down, Qt::ShiftModifier, {3, 2}, {3, 3}, {1, 2, 7, 3}},
      {"whole rows: right scrolls", TCustomGrid::DefaultOptions | goRowSelect, Qt::Key_Right, Qt::NoModifier, {3, 2}, {3, 2}, {1, 2, 7, 2}, 2},
      {"whole rows: end goes to the last row", TCustomGrid::DefaultOptions | goRowSelect, Qt::Key_End, Qt::NoModifier, {3, 2}, {7, 29}, {1, 29, 7, 29}, 5},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Grid->SetOptions(C.Options);
    Grid->SetRow(C.Start.Y);
    Grid->SetCol(C.Start.X);
    Grid->SetLeftCol(1);
    Grid->SetTopRow(1);
    Key(C.Key, C.Mods);
    EXPECT_EQ(Current(), C.Current);
    EXPECT_EQ(Grid->SelectedRect(), C.Selection);
    EXPECT_EQ(Grid->LeftCol(), C.LeftCol);
    EXPECT_TRUE(Grid->hasFocus());
  }
  // Without goTabs, Tab leaves the grid.
  Grid->SetOptions(TCustomGrid::DefaultOptions);
  Key(Qt::Key_Tab);
  EXPECT_TRUE(Next->hasFocus());
}

TEST_F(GridTest, MouseSelectsCellsAndRanges) {
  Press(60, 30); // cell (1, 1)
  MoveTo(130, 95); // cell (3, 4)
  Release(130, 95);
  EXPECT_EQ(Current(), (TGridCoord{1, 1}));
  EXPECT_EQ(Grid->SelectedRect(), (TGridRect{1, 1, 3, 4}));
  EXPECT_EQ(Grid->Log.back(), QStringLiteral("click 3,4"));
  // Shift extends from the current cell.
  Press(100, 150, Qt::ShiftModifier);
  Release(100, 150, Qt::ShiftModifier);
  EXPECT_EQ(Grid->SelectedRect(), (TGridRect{1, 1, 2, 7}));
  // A refusal keeps the current cell.
  Grid->OnSelectCell = [](TObject *Sender, int ACol, int, bool &CanSelect) {
    EXPECT_NE(dynamic_cast<TCoordGrid *>(Sender), nullptr);
    CanSelect = ACol != 3;
  };
  Press(130, 30);
  Release(130, 30);
  EXPECT_EQ(Current(), (TGridCoord{1, 1}));
  // Header cells select nothing.
  Press(20, 70);
  Release(20, 70);
  EXPECT_EQ(Current(), (TGridCoord{1, 1}));
}

TEST_F(GridTest, SizingRowsAndColumnsByTheirHeaderEdges) {
  struct {
    const char *Name;
    TGridOptions Options;
    int PressX, PressY, ReleaseX, ReleaseY;
    TGridState During;
    int ColWidth2, RowHeight3;
  } const Cases[] = {
      {"a column edge in the header row", TCustomGrid::DefaultOptions | goColSizing, 122, 10, 142, 10, gsColSizing, 60, 20},
      {"a row edge in the header column", TCustomGrid::DefaultOptions | goRowSizing, 20, 82, 20, 92, gsRowSizing, 40, 30},
      {"rows need goRowSizing", TCustomGrid::DefaultOptions | goColSizing, 20, 82, 20, 92, gsNormal, 40, 20},
      {"one pixel keeps the height", TCustomGrid::DefaultOptions | goRowSizing, 20, 82, 20, 63, gsRowSizing, 40, 20},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Grid->SetOptions(C.Options);
    Grid->SetDefaultColWidth(40);
    Grid->SetDefaultRowHeight(20);
    Press(C.PressX, C.PressY);
    EXPECT_EQ(Grid->GridState(), C.During);
    MoveTo(C.ReleaseX, C.ReleaseY);
    Release(C.ReleaseX, C.ReleaseY);
    EXPECT_EQ(Grid->GridState(), gsNormal);
    EXPECT_EQ(Grid->ColWidths(2), C.ColWidth2);
    EXPECT_EQ(Grid->RowHeights(3), C.RowHeight3);
  }
  // The sizing cursor shows over a row edge.
  Grid->SetOptions(TCustomGrid::DefaultOptions | goRowSizing);
  MoveTo(20, 83);
  EXPECT_EQ(Grid->cursor().shape(), Qt::SplitVCursor);
}

TEST_F(GridTest, MovingColumnsAndRows) {
  Grid->SetOptions(TCustomGrid::DefaultOptions | goColMoving | goRowMoving);
  Grid->SetColWidths(2, 30);
  Press(100, 10); // header of column 2
  EXPECT_EQ(Grid->GridState(), gsColMoving);
  MoveTo(170, 10); // over column 4
  Release(170, 10);
  EXPECT_EQ(Grid->Log.filter(QStringLiteral("->")), QStringList({"column 2 -> 4"}));
  EXPECT_EQ(Grid->ColWidths(4), 30); // the width went with the column
  EXPECT_EQ(Grid->ColWidths(2), 40);
  Grid->Log.clear();
  Press(20, 30); // header of row 1
  EXPECT_EQ(Grid->GridState(), gsRowMoving);
  MoveTo(20, 75);
  Release(20, 75);
  EXPECT_EQ(Grid->Log.filter(QStringLiteral("->")), QStringList({"row 1 -> 3"}));
}

TEST_F(GridTest, TheEditorOpensOnTheCurrentCellAndCommits) {
  Grid->SetOptions(TCustomGrid::DefaultOptions | goEditing);
  Grid->SetRow(2);
  Grid->SetCol(3);
  Key(Qt::Key_F2);
  ASSERT_TRUE(Grid->Editor() && Grid->Editor()->isVisible());
  EXPECT_EQ(TRect::FromQRect(Grid->Editor()->geometry()), Grid->CellBounds(3, 2));
  EXPECT_EQ(Grid->Editor()->text(), QStringLiteral("3,2"));
  Key(0, Qt::NoModifier, QStringLiteral("x"));
  Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_EQ(Grid->Log.filter(QStringLiteral("commit")), QStringList({"commit 3,2 3,2x"}));
  EXPECT_FALSE(Grid->EditorOpen());
  // Escape drops the edit; whole rows have no editor.
  Key(Qt::Key_F2);
  Key(0, Qt::NoModifier, QStringLiteral("y"));
  Key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
  EXPECT_EQ(Grid->Log.filter(QStringLiteral("commit")).size(), 1);
  Grid->SetOptions(TCustomGrid::DefaultOptions | goEditing | goRowSelect);
  Key(Qt::Key_F2);
  EXPECT_FALSE(Grid->Editor()->isVisible());
  // With goTabs and the editor always shown, Tab takes the editor to the next cell.
  Grid->SetOptions(TCustomGrid::DefaultOptions | goEditing | goTabs | goAlwaysShowEditor);
  Key(Qt::Key_F2);
  ASSERT_TRUE(Grid->Editor()->hasFocus());
  Key(Qt::Key_Tab);
  EXPECT_EQ(Current(), (TGridCoord{4, 2}));
  EXPECT_EQ(Grid->Editor()->text(), QStringLiteral("4,2"));
}

TEST_F(GridTest, ADescendantDrivesTheVerticalBar) {
  Grid->SetRowCount(5); // every row fits: the grid itself shows no bar
  Grid->SetScrollBars(ssBoth);
  QScrollBar *Bar = nullptr;
  for (QScrollBar *B : Grid->findChildren<QScrollBar *>())
    if (B->orientation() == Qt::Vertical)
      Bar = B;
  ASSERT_NE(Bar, nullptr);
  EXPECT_FALSE(Bar->isVisible());
  Grid->SetScrollBarDriven(sbVertical, true);
  Grid->SetDrivenScrollRange(sbVertical, 0, 999, 10);
  Grid->SetDrivenScrollPos(sbVertical, 500);
  EXPECT_TRUE(Bar->isVisible());
  EXPECT_EQ(Bar->maximum(), 999);
  EXPECT_EQ(Bar->value(), 500);
  EXPECT_LT(Grid->ClientRect().Width(), 200);

  Bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(Bar->value(), 510);
  Bar->triggerAction(QAbstractSlider::SliderMove); // tracking without goThumbTracking is not passed
  ASSERT_EQ(Grid->Driven.size(), 1u);
  EXPECT_EQ(Grid->Driven[0].first, scPageDown);
  EXPECT_EQ(Grid->TopRow(), 1);
  // The grid's own keys leave the driven bar alone.
  Key(Qt::Key_Down);
  EXPECT_EQ(Bar->value(), 510);

  Grid->SetDrivenScrollRange(sbVertical, 0, 0, 1); // nothing to scroll: hidden
  EXPECT_FALSE(Bar->isVisible());
  EXPECT_EQ(Grid->ClientRect().Width(), 200);
  Grid->SetScrollBarDriven(sbVertical, false);
  EXPECT_EQ(Bar->maximum(), TControlScrollBars::MaxPosition);
}

TEST_F(GridTest, ErrorsInThePlatformsTextsOrTheInstalledOnes) {
  EXPECT_EQ(ErrorOf<EInvalidGridOperation>([&] { Grid->SetFixedCols(8); }),
            QStringLiteral("Fixed column count must be less than column count"));
  EXPECT_EQ(ErrorOf<EInvalidGridOperation>([&] { Grid->SetRowHeights(30, 5); }), QStringLiteral("Grid index out of range"));
  const TGridErrorTexts Former = SetGridErrorTexts([](TGridError E) { return QStringLiteral("own %1").arg(int(E)); });
  EXPECT_EQ(ErrorOf<EInvalidGridOperation>([&] { Grid->SetFixedRows(30); }), QStringLiteral("own 2"));
  EXPECT_EQ(ErrorOf<EInvalidGridOperation>([&] { TGridAxis A(10); A.SetExtent(0, 5); A.SetCount(TGridAxis::MaxStoredExtents + 1); }),
            QStringLiteral("own 3"));
  SetGridErrorTexts(Former);
  EXPECT_EQ(Grid->FixedRows(), 1);
}
