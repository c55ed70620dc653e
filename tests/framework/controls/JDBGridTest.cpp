// The list grid: indicator columns and row numbers, IGridList's answers, title clicks,
// typed searches, keys, the cell hint, footers, the empty states and the export.

#include "GridListTestSupport.h"

#include "framework/controls/JGUITools.h"
#include "framework/core/JObjectText.h"
#include "framework/controls/JRecordClipboard.h"
#include "framework/data/JDBCalc.h"
#include "framework/data/JDBSortAgent.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/gui/Action.h"
#include "platform/gui/BitmapResource.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/PopupMenu.h"

#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace {

// --- Indicators ------------------------------------------------------------------------------

TEST(GridIndicatorsList, InsertionRules) {
  // One call of Insert with the answer it must give. The steps of a case run in order on one list,
  // so an early step sets up the refusal that a later one expects.
  struct TStep {
    TGridIndicatorKind Kind;
    int Position;
    bool Taken;
  };
  // Expected holds the whole list after the last step, in order. A refused Insert must therefore
  // leave the list as it was, besides returning false.
  struct TCase {
    const char *Name;
    std::vector<TStep> Steps;
    std::vector<TGridIndicatorKind> Expected;
  };
  // Position does not decide the place among different kinds: the check mark goes in at 0 and the
  // row number at 3, yet the row number comes out first. In the last case six check marks go in
  // one by one; the sixth is refused although its position 0 is valid, so five remain.
  const TCase Cases[] = {
      {"kinds sort by kind whatever the position", {{ikCheck, 0, true}, {ikRowNumber, 3, true}},
       {ikRowNumber, ikCheck}},
      {"a second row number is refused", {{ikRowNumber, 0, true}, {ikRowNumber, 1, false}}, {ikRowNumber}},
      {"a second record pointer is refused", {{ikRecordPointer, 1, true}, {ikRecordPointer, 2, false}},
       {ikRecordPointer}},
      {"a second pushpin is refused", {{ikPushPin, 2, true}, {ikPushPin, 0, false}}, {ikPushPin}},
      {"two check marks coexist", {{ikCheck, 3, true}, {ikCheck, 0, true}}, {ikCheck, ikCheck}},
      {"positions outside 0..4 are refused", {{ikPushPin, 5, false}, {ikPushPin, -1, false}}, {}},
      {"no more than five", {{ikCheck, 0, true}, {ikCheck, 0, true}, {ikCheck, 0, true}, {ikCheck, 0, true},
                             {ikCheck, 0, true}, {ikCheck, 0, true}},
       {ikCheck, ikCheck, ikCheck, ikCheck, ikCheck}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Made anew in each pass, because the refusals depend on what the list already holds; a list
    // kept between cases would refuse kinds inserted by the case before.
    TIndicatorsList L;
    for (const TStep &S : C.Steps)
      EXPECT_EQ(L.Insert(S.Kind, S.Position), S.Taken);
    std::vector<TGridIndicatorKind> Got;
    for (int I = 0; I < L.Count(); ++I)
      Got.push_back(L.Items(I));
    EXPECT_EQ(Got, C.Expected);
  }
}

// Gives these tests their own suite name over the shared fixture. Client, Source, Window and the
// record of shown errors come from the base, while List exists only after MakeList, so a test
// prepares its data first where the grid has to see it at construction.
class GridList : public GridListFixture {};

TEST_F(GridList, IndicatorsSetAndWidths) {
  MakeClient(5);
  MakeList();
  // After construction: the row number alone, the set still empty.
  EXPECT_TRUE(List->GetIndicators().Empty());
  // A new grid shows one indicator although its set is empty. That differs from assigning the
  // empty set, which gives a record pointer in the cases below, so the default cannot be reached
  // again by assigning {}.
  EXPECT_EQ(List->IndicatorsList().Count(), 1);
  EXPECT_EQ(List->GetIndicatorKind(0), ikRowNumber);
  EXPECT_EQ(List->IndicatorOffset(), 1);
  // Set is what is assigned, Kinds what the grid then shows from the left, and Widths the pixel
  // width of each of those columns. Set and Kinds differ for the empty set.
  struct TCase {
    const char *Name;
    TGridIndicators Set;
    std::vector<TGridIndicatorKind> Kinds;
    std::vector<int> Widths;
  };
  const TCase Cases[] = {
      {"row number and check", {ikRowNumber, ikCheck}, {ikRowNumber, ikCheck}, {22, 22}},
      {"the empty set gives the record pointer", {}, {ikRecordPointer}, {11}},
      {"record pointer alone", {ikRecordPointer}, {ikRecordPointer}, {11}},
      {"all four", {ikRowNumber, ikRecordPointer, ikPushPin, ikCheck},
       {ikRowNumber, ikRecordPointer, ikPushPin, ikCheck}, {22, 11, 22, 22}},
  };
  // The cases run on one grid, so each assignment must fully replace the indicators of the one
  // before: after the pair of row number and check mark, the empty set leaves a single column of
  // 11 pixels.
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    List->SetIndicators(C.Set);
    Deliver();
    // The property returns the set as it was assigned, not the kinds on show. With {} assigned it
    // stays empty while the grid displays a record pointer.
    EXPECT_EQ(List->GetIndicators(), C.Set);
    ASSERT_EQ(List->IndicatorOffset(), int(C.Kinds.size()));
    for (int I = 0; I < int(C.Kinds.size()); ++I) {
      EXPECT_EQ(List->GetIndicatorKind(I), C.Kinds[size_t(I)]);
      EXPECT_EQ(List->ColWidths(I), C.Widths[size_t(I)]);
    }
    EXPECT_EQ(List->GetIndicatorKind(5), ikNone);
    EXPECT_EQ(List->GetIndicatorKind(-1), ikNone);
    // The index equal to the count is the raw column of the first data column, so it must answer
    // ikNone and not be taken for an indicator. With two indicators that is raw column 2.
    EXPECT_EQ(List->GetIndicatorKind(int(C.Kinds.size())), ikNone);
    // The first data column follows the indicators.
    EXPECT_EQ(List->ColumnOfRaw(List->IndicatorOffset()), List->Columns()->Items(0));
  }
}

// A data set without record numbers, as a server cursor.
class TCursorDataSet : public TTestDataSet {
public:
  using TTestDataSet::TTestDataSet;
  // The answer is -1 for every record, even though records exist and can be walked, so the grid
  // has no number to work from when it fills the row number column.
  int RecNo() const override { return -1; }
};

// The dark pixels of a cell (text ink on the fixed colour).
int Ink(const QImage &Image, const TRect &R) {
  // Two pixels are cut from each side before counting, which keeps the cell's edges out of the
  // result. The last argument is the tolerance around black, wide enough to count softened glyph
  // edges as well.
  return CountNear(Image, R.Inflated(-2, -2).ToQRect(), QColor(0, 0, 0), 120);
}

TEST_F(GridList, RowNumbers) {
  MakeClient(60);
  MakeList(400, 300);
  // Record 37 on grid row 5: the window from 33 down, then back up inside it.
  const int Rows = List->VisibleDataRowCount();
  // The table below reads grid row 6, so at least that many data rows must be on show, and 37 must
  // not sit on the last one.
  ASSERT_GT(Rows, 6);
  // Going past the target and back fixes the window. The first move goes from record 1 to 32 +
  // Rows, which becomes the last shown row, so the first shown is 33. The second returns to 37
  // without scrolling, which puts it on grid row 37 - 33 + 1 = 5. Moving straight to 37 would
  // leave it on the bottom row instead.
  Client->First();
  Client->MoveBy(32 + Rows - 1);
  Client->MoveBy(37 - (32 + Rows));
  Deliver();
  ASSERT_EQ(Client->RecNo(), 37);
  ASSERT_EQ(List->Row(), 5);
  struct TCase {
    int Row, Number;
  };
  // Row 0 is the title row, so it has no number. The others count on from the first shown record:
  // row 3 is 33 + 2 = 35.
  const TCase Cases[] = {{1, 33}, {3, 35}, {5, 37}, {6, 38}, {0, 0}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Row);
    EXPECT_EQ(List->RowNumberAt(C.Row), C.Number);
  }
  // The current row's number is bold: more ink than the same number not current.
  const TRect Cell = List->CellBounds(0, 5);
  const int Bold = Ink(GuiTest::Grab(List), Cell);
  // One step back makes record 36 on row 4 current. The window does not scroll, so row 5 still
  // shows 37 in the same cell with the same digits, and the two ink counts can be compared.
  Client->Prior();
  Deliver();
  ASSERT_EQ(List->Row(), 4);
  EXPECT_EQ(List->RowNumberAt(5), 37);
  const int Plain = Ink(GuiTest::Grab(List), Cell);
  // Checked before the comparison, since a number that was not drawn at all would also have less
  // ink than the bold one.
  EXPECT_GT(Plain, 0);
  EXPECT_GT(Bold, Plain);
  // ShowLP off: no numbers.
  List->SetShowLP(false);
  EXPECT_EQ(List->RowNumberAt(5), 0);
}

TEST_F(GridList, NoRowNumbersWithoutRecordNumbers) {
  // The data set belongs to Owner and replaces Client behind Source before the grid is made, so
  // the grid sees a set without record numbers from its first layout on.
  auto *Plain = new TCursorDataSet(&Owner);
  Plain->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  Plain->Open();
  for (int I = 1; I <= 5; ++I)
    Plain->AppendRecord({Variant(I)});
  Plain->First();
  Source->SetDataSet(Plain);
  MakeList();
  // The range covers the title row 0, the five records on rows 1 to 5 and row 6 just past the last
  // record.
  for (int Row = 0; Row < 7; ++Row)
    EXPECT_EQ(List->RowNumberAt(Row), 0) << Row;
  // Nothing drawn in the number column but the edges.
  const QImage Image = GuiTest::Grab(List);
  // Row 2 holds a record that is not the current one, since First left the first record current on
  // row 1; a marking of the current row cannot add to the count.
  EXPECT_EQ(Ink(Image, List->CellBounds(0, 2)), 0);
}

TEST_F(GridList, SigmaInTheFooterRow) {
  MakeClient(3);
  MakeList();
  List->SetFooterRowCount(1);
  Deliver();
  const int Footer = List->FirstFooterRow();
  ASSERT_GT(Footer, 0);
  const TRect Cell = List->CellBounds(0, Footer);
  const QImage Image = GuiTest::Grab(List);
  // The same letter drawn the same way on the footer's colour.
  QImage Expected(Cell.Width(), Cell.Height(), QImage::Format_ARGB32_Premultiplied);
  // The background has to be the grid's own colour, because the comparison below is exact to the
  // pixel and covers the whole cell, not just the letter.
  Expected.fill(ColorToQColor(List->Color()));
  {
    // The painter lives in its own block so that it ends before the image is compared; a QImage
    // should not be read while a painter is still active on it.
    QPainter P(&Expected);
    TCanvas Cv(&P);
    Cv.Font().Assign(List->Font());
    Cv.Font().SetColor(clWindowText);
    TRect R{0, 0, Cell.Width(), Cell.Height()};
    Cv.DrawText(R, QStringLiteral("Σ"), dtCenter | dtSingleLine | dtNoPrefix);
  }
  // QImage calls two images of different formats unequal whatever their pixels, so the grabbed
  // part is converted to the format of the expected one first.
  EXPECT_EQ(Image.copy(Cell.ToQRect()).convertToFormat(Expected.format()), Expected);
  // Without this, a letter that came out blank in both images would pass the comparison.
  EXPECT_GT(CountNear(Expected, Expected.rect(), QColor(0, 0, 0), 120), 0);
}

TEST_F(GridList, IndicatorGraphicsPerRowWithTheRecordRestored) {
  MakeClient(6);
  MakeList();
  List->SetIndicators({ikRowNumber, ikPushPin});
  Deliver();
  const QPixmap Pin = LoadBitmapResource(QStringLiteral("GRID_PUSHPIN_RED"));
  std::vector<std::pair<int, int>> Asked; // column, record id
  // The handler gets the column but no row. It learns the row by reading the data set, which works
  // because the grid points its data link at the record being painted. Align arrives as abLeft and
  // G as a null pixmap, so returning without touching G means no picture.
  List->OnNeedGraphicNoData = [&](TObject *, int Col, TAlignBmp &Align, QPixmap &G) {
    EXPECT_EQ(Align, abLeft);
    EXPECT_TRUE(G.isNull());
    const int Id = Client->FieldByName(QStringLiteral("ID"))->AsInteger();
    Asked.push_back({Col, Id});
    if (Id % 2 == 0)
      G = Pin;
  };
  // A middle record makes a missing restore visible. With all six records on show the active index
  // is 2, while a link left on the last painted row would give 5.
  Client->SetRecNo(3);
  Deliver();
  const int Active = List->DataLink()->ActiveRecord();
  const QImage Image = GuiTest::Grab(List);
  EXPECT_EQ(List->DataLink()->ActiveRecord(), Active);
  EXPECT_EQ(Client->RecNo(), 3);
  // Asked for every shown row in the pushpin column, each with its own record.
  std::set<int> Ids;
  for (const auto &[Col, Id] : Asked) {
    EXPECT_EQ(Col, 1);
    Ids.insert(Id);
  }
  EXPECT_EQ(Ids, (std::set<int>{1, 2, 3, 4, 5, 6}));
  // The pin 2 pixels from the left on the even rows only.
  for (int Row = 1; Row <= 6; ++Row) {
    SCOPED_TRACE(Row);
    const TRect Cell = List->CellBounds(1, Row);
    // The area is as wide as the 16-pixel pin and starts at its 2-pixel margin. Record ids equal
    // grid rows here, so even rows are the ones the handler gave a pin.
    const QRect Area(Cell.Left + 2, Cell.Top, 16, Cell.Height());
    const int Red = CountNear(Image, Area, QColor(224, 0, 0), 40);
    if (Row % 2 == 0)
      EXPECT_GT(Red, 10);
    else
      EXPECT_EQ(Red, 0);
  }
}

TEST_F(GridList, RowGraphicsInDataCells) {
  MakeClient(3);
  MakeList();
  EXPECT_FALSE(List->HasCellGraphic());
  EXPECT_EQ(List->CellGraphicWidth(), 0);
  TImageList Images(12, 12);
  QPixmap Blue(12, 12);
  Blue.fill(QColor(0, 0, 255));
  Images.Add(Blue);
  struct TCase {
    const char *Name;
    bool Graphic, Image;
    int Width;
  };
  // The width is that of the picture plus 5 pixels: 16 + 5 = 21 for the graphic and 12 + 5 = 17
  // for the image. When both are offered the result is 21 and not the sum, because the graphic
  // takes the place of the image.
  const TCase Cases[] = {
      {"a graphic", true, false, 21},
      {"an image", false, true, 12 + 5},
      {"the graphic wins", true, true, 21},
      {"neither", false, false, 0},
  };
  const QPixmap Green = [] {
    QPixmap P(16, 16);
    P.fill(QColor(0, 200, 0));
    return P;
  }();
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Both handlers are assigned anew in each pass and read the flags of the current case. A
    // handler that leaves its outputs untouched supplies nothing, which is how the last case gets
    // a width of 0.
    List->OnNeedGraphic = [&](TObject *, int, TAlignBmp &, QPixmap &G) {
      if (C.Graphic)
        G = Green;
    };
    List->OnNeedImageList = [&](TObject *, int, TAlignBmp &, TImageList *&L, int &Index) {
      // The index comes in as -1, so a handler has to set both the list and the index for an image
      // to appear.
      EXPECT_EQ(Index, -1);
      if (C.Image) {
        L = &Images;
        Index = 0;
      }
    };
    EXPECT_EQ(List->HasCellGraphic(), C.Width > 0);
    EXPECT_EQ(List->CellGraphicWidth(), C.Width);
    const QImage Image = GuiTest::Grab(List);
    const TRect Cell = List->CellBounds(List->DataToRawColumn(1), 2);
    const QRect Left(Cell.Left + 2, Cell.Top, 16, Cell.Height());
    EXPECT_EQ(CountNear(Image, Left, QColor(0, 200, 0), 30) > 0, C.Graphic);
    // Blue is expected only where no graphic was given; in the third case the image is offered too
    // but must not be painted beside or under the green square.
    EXPECT_EQ(CountNear(Image, Left, QColor(0, 0, 255), 30) > 0, C.Image && !C.Graphic);
  }
  // Switched off: plain cells.
  List->SetShowGraphics(false);
  EXPECT_FALSE(List->HasCellGraphic());
}

TEST(GridListImages, PushPinsRegistered) {
  // QPixmap needs a running GUI application, and this test has no fixture that creates one.
  GuiTest::App();
  RegisterGridListBitmaps();
  std::set<QRgb> Centres;
  // The last name is written in lower case on purpose: bitmap names are found whatever their case.
  for (const char *Name : {"GRID_PUSHPIN", "GRID_PUSHPIN_BLUE", "grid_pushpin_red"}) {
    SCOPED_TRACE(Name);
    const QImage Pin = LoadBitmapResource(QString::fromLatin1(Name)).toImage();
    EXPECT_EQ(Pin.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(Pin.pixel(15, 0)), 0);
    // The three centre colours are collected in a set, so two names leading to the same picture
    // would leave fewer than three entries and fail the size check at the end.
    Centres.insert(Pin.pixel(9, 9));
  }
  EXPECT_EQ(Centres.size(), 3u);
}

// --- IGridList ----------------------------------------------------------------------------------

TEST_F(GridList, HandlesGUITypeFocusedAndNot) {
  MakeClient(3);
  QLineEdit Other(&Window);
  // The second control takes the focus away from the grid in the other pass. It sits at 280, below
  // the grid's height of 270, so the two do not overlap.
  Other.setGeometry(0, 280, 50, 20);
  MakeList(400, 270);
  IGridList *I = List;
  for (bool Focus : {true, false}) {
    if (Focus)
      List->SetFocus();
    else
      Other.setFocus();
    QApplication::processEvents();
    ASSERT_EQ(I->Focused(), Focus);
    // Walking from the first to the last value relies on the enumeration being contiguous. A value
    // added between these two enters the loop by itself and is expected to be unhandled unless it
    // is listed below.
    for (int T = gtEditSelectAll; T <= gtShowFilters; ++T) {
      SCOPED_TRACE(T);
      const TDBGUIType Type = TDBGUIType(T);
      // Clipboard types are claimed only with the focus, so the same command can go to another
      // control that has it. Cut is missing from the list because the grid does not handle it,
      // focused or not.
      const bool Clipboard = Type == gtEditSelectAll || Type == gtEditCopy || Type == gtEditPaste;
      const bool Always = Type == gtExport || Type == gtFilter || Type == gtSortAZ || Type == gtSortZA;
      EXPECT_EQ(I->HandlesGUIType(Type), Always || (Clipboard && Focus));
    }
  }
  // The grid fills all three roles of the interface itself: control, grid and host are the same
  // object.
  EXPECT_EQ(I->GetControl(), List);
  EXPECT_EQ(I->GetGrid(), List);
  EXPECT_EQ(I->GetHost(), List);
  EXPECT_EQ(I->GetDataSet(), Client);
}

TEST_F(GridList, UpdateTable) {
  MakeClient(4);
  MakeList();
  List->SetOptions(List->Options() | dgMultiSelect);
  List->SelectedRows().SetCurrentRowSelected(true);
  Client->SetFiltered(true);
  IGridList *I = List;
  ASSERT_TRUE(I->Focused());
  ASSERT_EQ(I->GetSelectedCount(), 1);
  List->SortAgent()->SetDataSet(Client);
  // Sorted both ways so that the last order is descending. That makes gtSortZA the checked one of
  // the two sort actions and gtSortAZ the unchecked one.
  List->SortAgent()->SortByFields(QStringLiteral("NAME"), TSortDirection::Ascending, false);
  List->SortAgent()->SortByFields(QStringLiteral("NAME"), TSortDirection::Descending, false);
  ASSERT_FALSE(List->SortAgent()->IsSortAscending());
  // Unchanged differs from Off: it means the grid must not write the property at all, so an action
  // whose state someone else manages keeps it.
  enum TWant { Unchanged, On, Off };
  struct TCase {
    TDBGUIType Type;
    TWant Enabled, Checked;
  };
  // Actions start disabled and checked, so "unchanged" shows.
  const TCase Cases[] = {
      {gtEditSelectAll, On, Unchanged}, {gtEditCopy, On, Unchanged},     {gtEditCut, Unchanged, Unchanged},
      {gtEditPaste, Unchanged, Unchanged}, {gtRefreshF5, On, Unchanged},  {gtRefreshAll, On, Unchanged},
      {gtExport, Off, Unchanged},       {gtFilter, On, On},               {gtSortAZ, On, Off},
      {gtSortZA, On, On},               {gtCheck, Off, Unchanged},        {gtUnCheck, Off, Unchanged},
      {gtCheckAll, Off, Unchanged},     {gtUnCheckAll, Off, Unchanged},   {gtPushPin, Off, Unchanged},
      {gtRepushPin, Off, Unchanged},    {gtEditorProperties, Unchanged, Unchanged},
      {gtEditorSort, Unchanged, Unchanged}, {gtEditorColumns, Unchanged, Unchanged},
      {gtEditorDostosuj, Unchanged, Unchanged}, {gtShowPulpit, Unchanged, Unchanged},
      {gtShowSummaryArea, Unchanged, Unchanged}, {gtShowFilters, Unchanged, Unchanged},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(int(C.Type));
    TAction A;
    // Each property starts opposite to the wanted value, so a passing check proves that the grid
    // wrote it. gtSortAZ, wanted enabled and unchecked, starts disabled and checked. Where nothing
    // should change, the property starts true and is compared with that.
    A.SetEnabled(C.Enabled == On ? false : true);
    A.SetChecked(C.Checked != On);
    const bool Enabled0 = A.Enabled(), Checked0 = A.Checked();
    // With false as the last argument the call only updates the state of the action; with true, as
    // in the next test, it carries out the command. Export comes out disabled here because no
    // support service is registered.
    I->ExecuteGUIType(&A, C.Type, false);
    EXPECT_EQ(A.Enabled(), C.Enabled == Unchanged ? Enabled0 : C.Enabled == On);
    EXPECT_EQ(A.Checked(), C.Checked == Unchanged ? Checked0 : C.Checked == On);
  }
  // Without the focus copy is off; with no records everything data-bound is.
  QLineEdit Other(&Window);
  Other.show();
  Other.setFocus();
  QApplication::processEvents();
  TAction Copy;
  I->ExecuteGUIType(&Copy, gtEditCopy, false);
  EXPECT_FALSE(Copy.Enabled());
  Client->EmptyDataSet();
  // Sorting needs records, so emptying the data set turns both sort actions off although the sort
  // agent still holds its field.
  for (TDBGUIType T : {gtSortAZ, gtSortZA}) {
    TAction A;
    I->ExecuteGUIType(&A, T, false);
    EXPECT_FALSE(A.Enabled());
  }
  EXPECT_EQ(I->GetSelectedCount(), 0);
  EXPECT_FALSE(I->HasData());
}

TEST_F(GridList, ExecuteTable) {
  MakeClient(6);
  MakeList();
  List->SetOptions(List->Options() | dgMultiSelect);
  IGridList *I = List;
  // Select all.
  I->ExecuteGUIType(nullptr, gtEditSelectAll, true);
  EXPECT_EQ(I->GetSelectedCount(), 6);
  // Copy: the selected records' lines in the record clipboard.
  I->ExecuteGUIType(nullptr, gtEditCopy, true);
  const QString Copied = ReadClipboard(RecordClipboardFormat());
  // Each record is one line closed by CR LF, so six line ends mean six records. The fields are
  // separated by tabs, hence the first line starts with the ID 1 and a tab.
  EXPECT_EQ(Copied.count(QStringLiteral("\r\n")), 6);
  EXPECT_TRUE(Copied.startsWith(QStringLiteral("1\t")));
  // Paste: appended again.
  I->ExecuteGUIType(nullptr, gtEditPaste, true);
  // The six copied records are added behind the six existing ones, nothing is replaced: 6 + 6 =
  // 12.
  EXPECT_EQ(Client->RecordCount(), 12);
  // Sort Z-A then A-Z by the first sort field, checked against std::sort.
  List->SortAgent()->SetDataSet(Client);
  List->SortAgent()->SortByFields(QStringLiteral("KWOTA"), TSortDirection::Ascending, false);
  // The column is read as text and turned into numbers, because comparing text would put "10"
  // before "9" and disagree with the sort of a numeric field.
  auto Numbers = [this] {
    std::vector<double> V;
    for (const QString &S : Column(QStringLiteral("KWOTA")))
      V.push_back(S.toDouble());
    return V;
  };
  I->ExecuteGUIType(nullptr, gtSortZA, true);
  // Want starts as a copy of Got and is then sorted on its own, so the check covers both the order
  // and that no value was lost or doubled.
  std::vector<double> Got = Numbers(), Want = Got;
  std::sort(Want.begin(), Want.end(), std::greater<>());
  EXPECT_EQ(Got, Want);
  EXPECT_FALSE(List->SortAscending());
  // The shorter entry point runs the command directly, without the action and the flag; both
  // routes must lead to the same sort.
  I->DoGUIType(gtSortAZ);
  Got = Numbers();
  std::sort(Want.begin(), Want.end());
  EXPECT_EQ(Got, Want);
  EXPECT_TRUE(List->SortAscending());
  EXPECT_EQ(List->SortFieldName(), QStringLiteral("KWOTA"));
  EXPECT_EQ(List->SortColumn(), 2);
  // Refresh does nothing; other types go to DoGUIType (filter toggles).
  I->ExecuteGUIType(nullptr, gtRefreshF5, true);
  EXPECT_EQ(Client->RecordCount(), 12);
}

TEST_F(GridList, FilterTogglingClearsTheText) {
  MakeClient(6);
  MakeList();
  // Setting the text does not switch the filter on. The first toggle does that and leaves IDs 5
  // and 6; the second switches it off and also erases the text, so a third toggle would have no
  // condition left to apply.
  Client->SetFilter(QStringLiteral("ID > 4"));
  IGridList *I = List;
  I->DoGUIType(gtFilter);
  EXPECT_TRUE(Client->Filtered());
  EXPECT_EQ(Column(QStringLiteral("ID")), (QStringList{"5", "6"}));
  I->ExecuteGUIType(nullptr, gtFilter, true);
  EXPECT_FALSE(Client->Filtered());
  EXPECT_EQ(Client->Filter(), QString());
  EXPECT_EQ(Column(QStringLiteral("ID")).size(), 6);
}

TEST_F(GridList, FindRecAndEmptyGrid) {
  // MakeClient is left out on purpose, so the grid is attached to a data set that has never been
  // opened.
  MakeList();
  IGridList *I = List;
  TDataSetFindRec R;
  R.Text = QStringLiteral("xyz");
  R.Options = 3;
  I->SetFindRec(R);
  // A second, empty record receives the answer, which shows that the grid keeps the search
  // settings itself even without an open data set.
  TDataSetFindRec Back;
  I->GetFindRec(Back);
  EXPECT_EQ(Back.Text, R.Text);
  EXPECT_EQ(Back.Options, 3);
  // Closed data set: nothing selected, no data, commands do nothing.
  EXPECT_EQ(I->GetSelectedCount(), 0);
  EXPECT_FALSE(I->HasData());
  for (int T = gtEditSelectAll; T <= gtShowFilters; ++T)
    I->DoGUIType(TDBGUIType(T));
  EXPECT_TRUE(Shown.Errors.isEmpty()) << Shown.Errors.join(QLatin1Char('\n')).toStdString();
}

// --- Title clicks --------------------------------------------------------------------------------

TEST_F(GridList, TitleClicksSortAndReport) {
  MakeClient(20);
  MakeList(500, 300);
  List->SetSortWhenTitleClick(true);
  std::vector<std::pair<int, bool>> Clicks;
  // The handler notes the data column and the direction that the grid reports, so the tests below
  // can tell a click that was reported from one that also sorted.
  List->OnTitleClick = [&](TObject *, int Col, bool Asc) { Clicks.push_back({Col, Asc}); };
  QStringList Names = Column(QStringLiteral("NAME"));
  QStringList Want = Names;
  std::sort(Want.begin(), Want.end());
  GuiTest::Click(List, TitleCentre(1));
  ASSERT_EQ(Clicks.size(), 1u);
  // The flag tells the order just applied: the first click on a column sorts ascending, the second
  // on the same column descending. The marker goes with it, smDownEh for ascending and smUpEh for
  // descending.
  EXPECT_EQ(Clicks.back(), std::make_pair(1, true));
  EXPECT_EQ(Column(QStringLiteral("NAME")), Want);
  TSortMarkerEH Marker = smNoneEh;
  List->GetSortMarker(Client->FieldByName(QStringLiteral("NAME")), Marker);
  EXPECT_EQ(Marker, smDownEh);
  GuiTest::Click(List, TitleCentre(1));
  ASSERT_EQ(Clicks.size(), 2u);
  EXPECT_EQ(Clicks.back(), std::make_pair(1, false));
  std::reverse(Want.begin(), Want.end());
  EXPECT_EQ(Column(QStringLiteral("NAME")), Want);
  List->GetSortMarker(Client->FieldByName(QStringLiteral("NAME")), Marker);
  EXPECT_EQ(Marker, smUpEh);
  List->GetSortMarker(Client->FieldByName(QStringLiteral("ID")), Marker);
  EXPECT_EQ(Marker, smNoneEh);
  // A memo column reports without sorting.
  const QStringList Before = Column(QStringLiteral("NAME"));
  GuiTest::Click(List, TitleCentre(3));
  ASSERT_EQ(Clicks.size(), 3u);
  // For a column that cannot be sorted the flag is reported as false, and the records keep the
  // descending order by NAME of the click before.
  EXPECT_EQ(Clicks.back(), std::make_pair(3, false));
  EXPECT_EQ(Column(QStringLiteral("NAME")), Before);
  // A right release never sorts nor reports.
  GuiTest::Click(List, TitleCentre(0), Qt::RightButton);
  EXPECT_EQ(Clicks.size(), 3u);
  EXPECT_EQ(Column(QStringLiteral("NAME")), Before);
  // Sorting off: reported, not sorted.
  List->SetSortWhenTitleClick(false);
  GuiTest::Click(List, TitleCentre(0));
  EXPECT_EQ(Clicks.size(), 4u);
  EXPECT_EQ(Column(QStringLiteral("NAME")), Before);
}

TEST_F(GridList, CalculatedColumnIsNotSorted) {
  Client->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  // Field objects are made by hand for the definitions before the calculated field joins them. A
  // data set that already has field objects does not create default ones on opening, so without
  // this loop ID would have no field.
  for (int I = 0; I < Client->FieldDefs().Count(); ++I)
    Client->FieldDefs()[I]->CreateField(&Owner);
  auto *Twice = new TIntegerField(&Owner);
  Twice->SetFieldName(QStringLiteral("TWICE"));
  Twice->SetFieldKind(fkCalculated);
  Twice->SetDataSet(Client);
  Client->OnCalcFields = [](TDataSet *D) {
    // The factor is negative so that a sort would show. IDs 1 to 5 give -2 to -10, and ordering by
    // TWICE ascending would turn the records round to 5, 4, 3, 2, 1.
    D->FieldByName(QStringLiteral("TWICE"))->SetAsInteger(-2 * D->FieldByName(QStringLiteral("ID"))->AsInteger());
  };
  Client->CreateDataSet();
  for (int I = 1; I <= 5; ++I)
    Client->AppendRecord({Variant(I)});
  MakeList();
  List->SetSortWhenTitleClick(true);
  int Raised = 0;
  List->OnTitleClick = [&](TObject *, int, bool) { ++Raised; };
  GuiTest::Click(List, TitleCentre(1));
  EXPECT_EQ(Raised, 1);
  EXPECT_EQ(Column(QStringLiteral("ID")), (QStringList{"1", "2", "3", "4", "5"}));
  EXPECT_TRUE(Shown.Errors.isEmpty()) << Shown.Errors.join(QLatin1Char('\n')).toStdString();
}

// --- Keys and typed search --------------------------------------------------------------------------

TEST_F(GridList, TypedLetterOpensTheClassicSearch) {
  auto Gui = std::make_shared<TRecordingDbGuiSupport>();
  // The recording service stands in for the real one as long as Scope lives, so a search is noted
  // with its arguments instead of opening a dialog.
  TServiceScope<IDbGuiSupport> Scope(DbGuiSupport, Gui);
  MakeClient(5);
  Window.move(200, 300);
  MakeList();
  // With editing allowed a typed character would go to the cell editor instead, so the search
  // tests switch it off first.
  List->SetOptions(List->Options() & ~TDBGridOptions(dgEditing));
  List->SortAgent()->SetDataSet(Client);
  List->SortAgent()->SortByFields(QStringLiteral("NAME"), TSortDirection::Ascending, false);
  GuiTest::PressKey(List, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  ASSERT_EQ(Gui->Searches.size(), 1u);
  const auto &S = Gui->Searches.back();
  const QPoint Origin = List->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(S.DataSet, Client);
  EXPECT_EQ(S.FieldName, QStringLiteral("NAME"));
  EXPECT_EQ(S.Text, QStringLiteral("a"));
  EXPECT_EQ(S.Mode, 1);
  EXPECT_EQ(S.Left, Origin.x());
  const int ScreenTop = List->screen()->availableGeometry().top();
  // The dialog goes 90 pixels above the grid but not above the usable screen. A grid at 300 on a
  // screen starting at 0 gives 210; at 50 it would give -40, which is raised to 0.
  EXPECT_EQ(S.Top, std::max(Origin.y() - 90, ScreenTop));
  // Near the screen's top the dialog stays on the screen.
  Window.move(200, ScreenTop);
  QApplication::processEvents();
  GuiTest::PressKey(List, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
  ASSERT_EQ(Gui->Searches.size(), 2u);
  EXPECT_GE(Gui->Searches.back().Top, ScreenTop);
  // Ctrl+letter and control characters search nothing; the context-menu key is not swallowed.
  GuiTest::PressKey(List, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
  // A plain space is a printable character, yet it must open no search either; the count stays at
  // the two searches made by the letters.
  GuiTest::PressKey(List, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  EXPECT_EQ(Gui->Searches.size(), 2u);
  // An empty data set searches nothing.
  Client->EmptyDataSet();
  GuiTest::PressKey(List, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_EQ(Gui->Searches.size(), 2u);
}

// Without a sort the typed search runs in the current column, and a title click that
// sorts nothing makes its column current; once the data set is sorted, the sort field is
// searched whatever the current column.
TEST_F(GridList, SearchFieldIsTheSortFieldElseTheCurrentColumn) {
  auto Gui = std::make_shared<TRecordingDbGuiSupport>();
  TServiceScope<IDbGuiSupport> Scope(DbGuiSupport, Gui);
  MakeClient(5);
  MakeList(500, 300);
  List->SetOptions(List->Options() & ~TDBGridOptions(dgEditing));
  // Act changes the grid, then a typed letter shows which field is searched. Field is the name the
  // search must get and Current the column that must be selected afterwards; the two part ways
  // once a sort exists.
  struct TStep {
    const char *Name;
    std::function<void()> Act;
    QString Field;
    int Current;
  };
  // The steps build on one another and cannot be reordered. The sorting click on ID leaves column
  // 1 current, and the last click moves the current column to 2 while the sort by ID remains, so
  // the search still goes to ID.
  const TStep Steps[] = {
      {"the current column", [&] { List->SetSelectedIndex(2); }, u"KWOTA"_qs, 2},
      {"a title click without sorting picks its column", [&] { GuiTest::Click(List, TitleCentre(1)); }, u"NAME"_qs, 1},
      {"a right click picks nothing", [&] { GuiTest::Click(List, TitleCentre(0), Qt::RightButton); }, u"NAME"_qs, 1},
      {"a sorting title click: its field", [&] {
         List->SetSortWhenTitleClick(true);
         GuiTest::Click(List, TitleCentre(0));
       }, u"ID"_qs, 1},
      {"sorted, another column stays the sort's", [&] {
         List->SetSortWhenTitleClick(false);
         GuiTest::Click(List, TitleCentre(2));
       }, u"ID"_qs, 2},
  };
  for (const TStep &S : Steps) {
    SCOPED_TRACE(S.Name);
    S.Act();
    // Counted after Act and before the key press, so exactly one search must come from the letter
    // and none from the click.
    const size_t Before = Gui->Searches.size();
    GuiTest::PressKey(List, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    ASSERT_EQ(Gui->Searches.size(), Before + 1);
    EXPECT_EQ(Gui->Searches.back().FieldName, S.Field);
    EXPECT_EQ(List->SelectedIndex(), S.Current);
  }
}

// An action that takes the grid is run on it; one that takes only data sources reaches
// the grid's data source through the grid; one that takes neither finds no target there.
TEST_F(GridList, ActionsTakeTheGridThenItsDataSource) {
  // Decides through Takes which objects it accepts and notes each object it is run or updated on,
  // in order. A target visited twice, or a second target after the first, would show in the lists.
  class TRecordingAction : public TAction {
  public:
    using TAction::TAction;
    std::function<bool(QObject *)> Takes;
    std::vector<QObject *> Executed, Updated;
    bool HandlesTarget(QObject *Target) override { return Takes(Target); }
    void ExecuteTarget(QObject *Target) override { Executed.push_back(Target); }
    void UpdateTarget(QObject *Target) override { Updated.push_back(Target); }
  };
  MakeClient(3);
  MakeList();
  // The action is given no target, so the cases rely on the grid having the focus.
  ASSERT_EQ(QApplication::focusWidget(), List);
  const auto IsSource = [](QObject *T) { return qobject_cast<TDataSource *>(T) != nullptr; };
  struct TCase {
    const char *Name;
    std::function<bool(QObject *)> Takes;
    QObject *Target;
  };
  // In the second case both objects would be accepted, and the grid must win alone: Executed holds
  // one entry, the grid, and the data source is not run as well.
  const TCase Cases[] = {
      {"the data source only", IsSource, Source},
      {"the grid and the data source", [&](QObject *T) { return T == List || IsSource(T); }, List},
      {"neither", [](QObject *) { return false; }, nullptr},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // A local object with a parent is fine here: it ends with each pass, before Window does, and a
    // QObject leaves its parent's list when it is destroyed.
    TRecordingAction Action(&Window);
    Action.Takes = C.Takes;
    const std::vector<QObject *> Want = C.Target ? std::vector<QObject *>{C.Target} : std::vector<QObject *>{};
    EXPECT_EQ(Action.Execute(), C.Target != nullptr);
    EXPECT_EQ(Action.Executed, Want);
    Action.Update();
    EXPECT_EQ(Action.Updated, Want);
  }
}

TEST_F(GridList, WithEditingTheCharacterEdits) {
  auto Gui = std::make_shared<TRecordingDbGuiSupport>();
  TServiceScope<IDbGuiSupport> Scope(DbGuiSupport, Gui);
  MakeClient(3);
  MakeList();
  ASSERT_TRUE(List->Options().testFlag(dgEditing));
  List->SetSelectedIndex(1);
  GuiTest::PressKey(List, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_TRUE(Gui->Searches.empty());
  // The editor and its text are checked only after Deliver, since the typed character is not
  // expected in the editor at the moment the key press returns.
  Deliver();
  ASSERT_TRUE(List->EditorOpen());
  // The character replaces the cell's old content in the editor instead of being added to it.
  EXPECT_EQ(List->InplaceEditor()->text(), QStringLiteral("a"));
}

TEST_F(GridList, CtrlAltDownAsksForAChoice) {
  MakeClient(3);
  MakeList();
  List->SetSelectedIndex(1);
  std::vector<TField *> Asked;
  // The data set notes the field it is asked about, which must be that of the selected column,
  // here column 1 with NAME.
  Client->ChoiceForField = [&](TField *F, TField *) { Asked.push_back(F); };
  GuiTest::PressKey(List, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked.back(), Client->FieldByName(QStringLiteral("NAME")));
  // The record stays; without editing the key moves as Ctrl+Down does.
  EXPECT_EQ(Client->RecNo(), 1);
  List->SetOptions(List->Options() & ~TDBGridOptions(dgEditing));
  GuiTest::PressKey(List, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(Asked.size(), 1u);
}

TEST_F(GridList, AltF3MenuBuiltOnce) {
  MakeClient(3);
  MakeList();
  std::vector<QStringList> Menus;
  std::vector<QPoint> Points;
  TPopupMenu *First = nullptr;
  // The hook receives the menu in place of a real popup, which would wait for the user. It keeps
  // the captions, the position and the address of the first menu, so a menu built again on the
  // second key press would fail the address check.
  TPopupMenu::SetPopupHook([&](TPopupMenu &Menu, QPoint At) {
    QStringList Items;
    for (int I = 0; I < Menu.Items()->Count(); ++I)
      Items << Menu.Items()->Items(I)->Caption();
    Menus.push_back(Items);
    Points.push_back(At);
    if (!First)
      First = &Menu;
    EXPECT_EQ(&Menu, First);
    EXPECT_EQ(Menu.PopupComponent(), List);
  });
  // The hook is static and refers to local variables of this test, so it has to go on every way
  // out, including the early return of a failed ASSERT. Left in place, it would write to dead
  // variables in a later test.
  auto Unhook = qScopeGuard([] { TPopupMenu::SetPopupHook(nullptr); });
  GuiTest::PressKey(List, Qt::Key_F3, Qt::AltModifier);
  GuiTest::PressKey(List, Qt::Key_F3, Qt::AltModifier);
  ASSERT_EQ(Menus.size(), 2u);
  EXPECT_EQ(Menus[0], (QStringList{QStringLiteral("&1 Szukanie inkrementalne"), QStringLiteral("&2 Szukanie klasyczne"),
                                   QStringLiteral("&3 Szukanie zaawansowane - similarne")}));
  EXPECT_EQ(Menus[1], Menus[0]);
  EXPECT_EQ(Points[0], List->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(List->Search()->ModeMenu(), First);
}

// --- Cell hint ------------------------------------------------------------------------------------

TEST_F(GridList, CellHintOnlyForCutText) {
  MakeClient(3);
  MakeList(500, 300);
  List->Columns()->Items(1)->SetWidth(30);
  // The first two records get a long and a short name, then First and Deliver bring the grid back
  // so that they stand on rows 1 and 2.
  Client->Edit();
  Client->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("A rather long name"));
  Client->Post();
  Client->Next();
  Client->Edit();
  Client->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("ab"));
  Client->Post();
  Client->First();
  Deliver();
  const int Col = List->DataToRawColumn(1);
  struct TCase {
    const char *Name;
    int Row;
    bool Shows;
    QString Text;
  };
  // 7-pixel characters: 18 x 7 = 126 > 30 - 4; "ab" 14 fits in 26.
  const TCase Cases[] = {
      {"long text", 1, true, QStringLiteral("A rather long name")},
      {"short text", 2, false, QString()},
      {"long again", 1, true, QStringLiteral("A rather long name")},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The event is sent straight to the grid, so the result does not depend on the real pointer.
    // It carries the position both in the grid and on the screen.
    QMouseEvent Move(QEvent::MouseMove, QPointF(CellCentre(Col, C.Row)),
                     QPointF(List->mapToGlobal(CellCentre(Col, C.Row))), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(List, &Move);
    EXPECT_EQ(List->HintBox()->Showing(), C.Shows);
    if (C.Shows) {
      EXPECT_EQ(List->HintBox()->Text(), C.Text);
      // The box is as wide as the text plus 6 pixels, for the long name 18 x 7 + 6 = 132, and it
      // starts at the top left corner of the cell, covering the cut text.
      EXPECT_EQ(List->HintBox()->width(), int(C.Text.size()) * 7 + 6);
      const QPoint At = List->mapToGlobal(QPoint(List->CellBounds(Col, C.Row).Left, List->CellBounds(Col, C.Row).Top));
      EXPECT_EQ(List->HintBox()->pos(), At);
    }
  }
  // A width of exactly the cell minus 4 needs no hint.
  List->Columns()->Items(1)->SetWidth(14 + 4);
  Deliver();
  QMouseEvent Move(QEvent::MouseMove, QPointF(CellCentre(Col, 2)), QPointF(List->mapToGlobal(CellCentre(Col, 2))),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(List, &Move);
  EXPECT_FALSE(List->HintBox()->Showing());
}

// --- Footers ---------------------------------------------------------------------------------------

TEST_F(GridList, FooterTextFromLinkedAggregates) {
  Client->FieldDefs().Add(QStringLiteral("KWOTA"), ftFloat);
  Client->FieldDefs().Add(QStringLiteral("AggA"), ftFloat);
  Client->FieldDefs().Add(QStringLiteral("AggB"), ftFloat);
  Client->FieldDefs().Add(QStringLiteral("ILE"), ftInteger);
  Client->CreateDataSet();
  // Linked aggregates carry their field's formats.
  for (const char *Name : {"KWOTA", "AggA", "AggB"})
    static_cast<TFloatField *>(Client->FieldByName(QString::fromLatin1(Name)))->SetDisplayFormat(QStringLiteral("0.00"));
  // One record supplies all the values: 12.5 for AggA and 1234.25 for AggB. The expected texts use
  // a decimal comma and two places, from the display format set above.
  Client->AppendRecord({Variant(1.5), Variant(12.5), Variant(1234.25), Variant(3)});
  MakeList();
  TColumnEH *Kwota = List->Columns()->Items(0);
  TColumnEH *Ile = List->Columns()->Items(3);
  struct TCase {
    const char *Name;
    QStringList Lines;
    QString Kwota;
  };
  // A line links a column's field to an aggregate field as "field;aggregate". With two lines for
  // KWOTA the later one counts. A link that names no existing field, or that belongs to ILE, gives
  // KWOTA an empty footer and no error.
  const TCase Cases[] = {
      {"the last line wins", {QStringLiteral("KWOTA;AggA"), QStringLiteral("KWOTA;AggB")}, QStringLiteral("1234,25")},
      {"one link", {QStringLiteral("KWOTA;AggA")}, QStringLiteral("12,50")},
      {"a missing aggregate", {QStringLiteral("KWOTA;Nothing")}, QString()},
      {"no link", {QStringLiteral("ILE;AggA")}, QString()},
      {"none", {}, QString()},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    List->SetAggLinks(C.Lines);
    EXPECT_EQ(List->FooterText(Kwota), C.Kwota);
  }
  // OnGetText goes first.
  List->SetAggLinks({QStringLiteral("KWOTA;AggA"), QStringLiteral("ILE;AggB")});
  // The handler's text replaces the formatted number completely, so neither the value 12.5 nor its
  // display format plays a part.
  Client->FieldByName(QStringLiteral("AggA"))->OnGetText = [](TField *, QString &Text, bool) { Text = "razem"; };
  EXPECT_EQ(List->FooterText(Kwota), QStringLiteral("razem"));
  // Shown in an integer column's format: whole, without decimals.
  QString Whole = List->FooterText(Ile);
  EXPECT_FALSE(Whole.contains(u','));
  EXPECT_EQ(Whole.remove(QRegularExpression(QStringLiteral("\\D"))), QStringLiteral("1234"));
  EXPECT_EQ(List->FooterText(nullptr), QString());
}

TEST_F(GridList, FooterDrawnRightAlignedOrNothing) {
  Client->FieldDefs().Add(QStringLiteral("KWOTA"), ftFloat);
  Client->FieldDefs().Add(QStringLiteral("AggA"), ftFloat);
  Client->CreateDataSet();
  Client->AppendRecord({Variant(1.5), Variant(12.5)});
  MakeList();
  List->SetFooterRowCount(1);
  const QColor Back(255, 255, 255);
  TColumnEH *Kwota = List->Columns()->Items(0);
  // Draws a single footer cell into an image by pointing the grid's canvas at a painter on it. The
  // guard is declared after the painter and so runs before it is destroyed, which keeps the canvas
  // from holding a dead painter.
  auto Draw = [&] {
    QImage Image(120, 20, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Back);
    QPainter P(&Image);
    List->Canvas().SetPainter(&P);
    auto Off = qScopeGuard([&] { List->Canvas().SetPainter(nullptr); });
    List->DrawFooterCell(Kwota, TRect{0, 0, 120, 20});
    return Image;
  };
  List->SetAggLinks({});
  QImage Image = Draw();
  EXPECT_TRUE(GuiTest::InkBounds(Image, Image.rect(), Back).isEmpty());
  List->SetAggLinks({QStringLiteral("KWOTA;AggA")});
  Image = Draw();
  const QRect Ink = GuiTest::InkBounds(Image, Image.rect(), Back);
  ASSERT_FALSE(Ink.isEmpty());
  // Right-aligned (a number field): the ink ends near the right edge.
  EXPECT_GT(Ink.right(), 100);
}

// --- Empty states -------------------------------------------------------------------------------

TEST_F(GridList, EmptyStates) {
  // Only the definition is added; the data set stays closed until a later step creates it, which
  // the "closed" case needs.
  Client->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  MakeList();
  auto *Bare = new TDataSource(&Owner);
  struct TCase {
    const char *Name;
    std::function<void()> Step;
    QString Text;
  };
  // Each step starts from the state the one before left, so the order is fixed: no data set, no
  // source, closed, open without records, one record. The last has an empty text, which means that
  // the grid draws its rows as usual.
  const TCase Cases[] = {
      {"no data set", [&] { List->SetDataSource(Bare); }, TGridList::NoSourceText},
      {"no data source", [&] { List->SetDataSource(nullptr); }, TGridList::NoSourceText},
      {"closed", [&] { List->SetDataSource(Source); }, TGridList::InactiveText},
      {"open and empty", [&] { Client->CreateDataSet(); }, TGridList::EmptyText},
      {"records", [&] { Client->AppendRecord({Variant(1)}); }, QString()},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Step();
    Deliver();
    EXPECT_EQ(List->EmptyStateText(), C.Text);
    if (C.Text.isEmpty())
      continue;
    // The text in grey in the band 10 to 30 pixels down, nothing else.
    const QImage Image = GuiTest::Grab(List);
    const QColor Face = ColorToQColor(List->Color());
    const QRect Ink = GuiTest::InkBounds(Image, Image.rect(), Face);
    ASSERT_FALSE(Ink.isEmpty());
    EXPECT_GE(Ink.top(), 10);
    EXPECT_LE(Ink.bottom(), 30);
    EXPECT_GT(CountNear(Image, Ink, ColorToQColor(clGray), 10), 0);
    // Text drawn in the normal colour would show black pixels, so their absence proves that grey
    // was used for the whole text.
    EXPECT_EQ(CountNear(Image, Ink, QColor(0, 0, 0), 10), 0);
  }
  // On silver the text is the window text's colour.
  Client->EmptyDataSet();
  List->SetColor(clSilver);
  Deliver();
  const QImage Image = GuiTest::Grab(List);
  const QRect Ink = GuiTest::InkBounds(Image, Image.rect(), ColorToQColor(clSilver));
  EXPECT_GT(CountNear(Image, Ink, ColorToQColor(clWindowText), 10), 0);
}

// --- Export -----------------------------------------------------------------------------------------

class TFakeGridListSupport : public IGridListSupport {
public:
  TDataSet *DataSet = nullptr;
  TDataSource *DataSource = nullptr;
  std::vector<TBookmark> Bookmarks;
  // What the export saw: the filter, the flag and the ids it would write.
  QString Filter;
  bool Filtered = false;
  QStringList Ids;
  int Exports = 0;
  std::function<void()> During;

  void SetDataSet(TDataSet *D) override { DataSet = D; }
  void SetDataSource(TDataSource *S) override { DataSource = S; }
  void SetSelectedBookmarks(const std::vector<TBookmark> &B) override { Bookmarks = B; }
  // Walks the data set to its end as a real export would, which also moves the current record; the
  // restored position in the tests means something only because of this. During runs last, still
  // inside the export and before the grid restores anything.
  void ExportData() override {
    ++Exports;
    Filter = DataSet->Filter();
    Filtered = DataSet->Filtered();
    Ids.clear();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
      Ids << DataSet->FieldByName(QStringLiteral("x"))->AsString();
    if (During)
      During();
  }
};

class GridListExport : public GridListFixture {
protected:
  // The support service must exist before the scope that registers it. Members are initialised in
  // the order of their declaration, not of this list, so Support has to stay declared above Scope.
  GridListExport() : Support(std::make_shared<TFakeGridListSupport>()), Scope(GridListSupport, Support) {
    auto Gui = std::make_shared<TRecordingGuiSupport>();
    // Recorder is a plain pointer taken before the service goes to its scope; it serves to read
    // the calls and is valid while the service lives.
    Recorder = Gui.get();
    GuiScope = std::make_unique<TServiceScope<IGuiSupport>>(GuiSupport, Gui);
  }
  // Makes one record for each entry, with x counting from 1 and the entry stored as text in
  // "checked". {1, 0, 1} gives x = 1, 2, 3 with "1", "0", "1", which is why the export's condition
  // compares with the string '0'.
  void Make(const std::vector<int> &Checked) {
    Client->FieldDefs().Add(QStringLiteral("x"), ftInteger);
    Client->FieldDefs().Add(QStringLiteral("checked"), ftString, 1);
    Client->CreateDataSet();
    for (size_t I = 0; I < Checked.size(); ++I)
      Client->AppendRecord({Variant(int(I) + 1), Variant(QString::number(Checked[I]))});
    MakeList();
  }

  std::shared_ptr<TFakeGridListSupport> Support;
  TServiceScope<IGridListSupport> Scope;
  TRecordingGuiSupport *Recorder;
  std::unique_ptr<TServiceScope<IGuiSupport>> GuiScope;
};

TEST_F(GridListExport, CheckedRecordsOrAllAndEverythingRestored) {
  struct TCase {
    const char *Name;
    std::vector<int> Checked;
    QString OldFilter;
    bool OldFiltered;
    QString SeenFilter;
    bool SeenFiltered;
    QStringList Ids;
  };
  // The first case traced: records 1, 2 and 4 are checked, the old filter x > 1 drops 1, so 2 and
  // 4 are written. If that leaves no record, the old filter and flag apply again; without an old
  // filter the condition stays as text but is switched off, and all the records are written.
  const TCase Cases[] = {
      {"checked within the old filter", {1, 1, 0, 1}, QStringLiteral("x > 1"), true,
       QStringLiteral("x > 1 AND checked <> '0' "), true, {"2", "4"}},
      {"checked without a filter", {1, 0, 0, 1}, QString(), false, QStringLiteral(" checked <> '0' "), true,
       {"1", "4"}},
      {"none checked falls back to the old filter", {0, 0, 0, 0}, QStringLiteral("x > 1"), true,
       QStringLiteral("x > 1"), true, {"2", "3", "4"}},
      {"none checked and no filter", {0, 0, 0}, QString(), false, QStringLiteral(" checked <> '0' "), false,
       {"1", "2", "3"}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The grid goes first, then the new data set takes the place of the old one behind Source. The
    // old data set stays with Owner. Both pointers are cleared so that nothing refers to the
    // deleted grid before Make creates the next.
    delete List;
    List = nullptr;
    Grid = nullptr;
    Client = new TJClientDataSet(&Owner);
    Source->SetDataSet(Client);
    Make(C.Checked);
    Client->SetFilter(C.OldFilter);
    Client->SetFiltered(C.OldFiltered);
    // Starting on the last record of the filtered set gives a position that must be found again
    // after the filter has changed twice and the export has walked the records.
    Client->Last();
    const int RecNo = Client->RecNo();
    TAction Export;
    List->ExecuteGUIType(&Export, gtExport, false);
    EXPECT_TRUE(Export.Enabled());
    List->ExecuteGUIType(nullptr, gtExport, true);
    EXPECT_EQ(Support->Exports, 1);
    // The service is shared by all the cases, so its counter is set back for the next pass to
    // expect 1 again.
    Support->Exports = 0;
    EXPECT_EQ(Support->DataSet, Client);
    EXPECT_EQ(Support->DataSource, Source);
    EXPECT_EQ(Support->Filter, C.SeenFilter);
    EXPECT_EQ(Support->Filtered, C.SeenFiltered);
    EXPECT_EQ(Support->Ids, C.Ids);
    EXPECT_EQ(Client->Filter(), C.OldFilter);
    EXPECT_EQ(Client->Filtered(), C.OldFiltered);
    EXPECT_EQ(Client->RecNo(), RecNo);
    EXPECT_FALSE(Client->ControlsDisabled());
  }
  EXPECT_TRUE(Recorder->Calls.isEmpty()) << Recorder->Calls.join(QLatin1Char('\n')).toStdString();
}

// A data set whose filter switch fails once armed.
class TFailingFilterDataSet : public TJClientDataSet {
public:
  using TJClientDataSet::TJClientDataSet;
  bool Fail = false;
  void SetFiltered(bool Value) override {
    // Thrown before the base method is reached, so the filter state stays as it was and the
    // failure hits only the switch itself.
    if (Fail)
      throw EDatabaseError(QStringLiteral("filter switch failed"));
    TJClientDataSet::SetFiltered(Value);
  }
};

TEST_F(GridListExport, RestoreFailureIsReported) {
  auto *Failing = new TFailingFilterDataSet(&Owner);
  // The failing data set has to replace Client before Make is called, because Make adds the fields
  // and records through Client.
  Client = Failing;
  Source->SetDataSet(Client);
  Make({1, 1});
  // Armed from inside the export, so that the grid can still switch its own filter on beforehand
  // and the exception falls in the restoring part.
  Support->During = [Failing] { Failing->Fail = true; };
  List->ExportData();
  EXPECT_EQ(Support->Exports, 1);
  // The exception must not leave ExportData. It becomes one message containing ExportRestoreError,
  // and the controls are enabled again in spite of it; otherwise the grid would stay frozen.
  ASSERT_EQ(Recorder->Calls.size(), 1);
  EXPECT_TRUE(Recorder->Calls[0].contains(TGridList::ExportRestoreError)) << Recorder->Calls[0].toStdString();
  EXPECT_FALSE(Client->ControlsDisabled());
}

TEST_F(GridListExport, CopyGoesToTheServiceWhenOne) {
  Make({1, 0, 1});
  List->SetOptions(List->Options() | dgMultiSelect);
  List->SelectAll();
  List->CopySelectedRecords();
  EXPECT_EQ(Support->DataSet, Client);
  // All three records are handed over, the unchecked one too: copying follows the selection, while
  // the "checked" field matters only to the export.
  EXPECT_EQ(Support->Bookmarks.size(), 3u);
}

TEST_F(GridList, NoSupportServiceExportsNothing) {
  // A precondition: a service left registered by another test would make the checks below
  // meaningless.
  ASSERT_FALSE(GridListSupport);
  MakeClient(3);
  MakeList();
  TAction Export;
  List->ExecuteGUIType(&Export, gtExport, false);
  EXPECT_FALSE(Export.Enabled());
  List->ExportData();
  // Without a service the call must return before it touches the filter, and no error may come out
  // of it.
  EXPECT_FALSE(Client->Filtered());
}

// --- Stored form ---------------------------------------------------------------------------

TEST_F(GridList, PublishedPropertiesStoredOnlyChanged) {
  MakeClient(2);
  MakeList();
  // The text of an unchanged grid serves as the reference: a property at its default is not
  // written, so none of these names may appear in it.
  const QString Default = ComponentToText(List->Component());
  EXPECT_TRUE(Default.startsWith(QStringLiteral("object List1: TGridList"))) << Default.toStdString();
  for (const char *Name : {"ShowGraphics", "SortWhenTitleClick", "DragKind", "Bevel"})
    EXPECT_FALSE(Default.contains(QString::fromLatin1(Name))) << Name;
  List->SetShowGraphics(false);
  List->SetSortWhenTitleClick(true);
  List->SetDragKind(GridListEnums::dkDock);
  List->SetBevelKind(GridListEnums::bkFlat);
  List->SetBevelEdges(GridListEnums::beLeft);
  List->SetBevelWidth(3);
  const QString Text = ComponentToText(List->Component());
  TGridList Copy;
  // The name is part of the stored text, so the copy needs the same one for the comparison of the
  // two texts at the end.
  Copy.setObjectName(QStringLiteral("List1"));
  TextToComponent(Text, Copy.Component());
  EXPECT_FALSE(Copy.ShowGraphics());
  EXPECT_TRUE(Copy.SortWhenTitleClick());
  EXPECT_EQ(Copy.DragKind(), GridListEnums::dkDock);
  EXPECT_EQ(Copy.BevelKind(), GridListEnums::bkFlat);
  EXPECT_EQ(Copy.BevelEdges(), GridListEnums::TBevelEdges(GridListEnums::beLeft));
  EXPECT_EQ(Copy.BevelWidth(), 3);
  // This property was not changed, so the text does not mention it and the copy must keep its own
  // default.
  EXPECT_EQ(Copy.BevelInner(), PanelEnums::bvRaised);
  EXPECT_EQ(ComponentToText(Copy.Component()), Text) << "write, read, write";
}

// --- Tracking and invalidation ------------------------------------------------------------------

TEST_F(GridList, TrackMousePos) {
  MakeClient(40);
  MakeList(400, 200);
  Client->SetRecNo(5);
  Deliver();
  const int Rows = List->VisibleDataRowCount();
  ASSERT_GT(Rows, 3);
  // Measured once, before the cases. It still holds for the second one because the first moves
  // nothing.
  const int Active = List->DataLink()->ActiveRecord();
  struct TCase {
    const char *Name;
    int Col, Row;
    int Delta;
  };
  // Grid row 1 + Active is the current record below the title row, so two more rows down must move
  // two records forward. A position over the title moves one record back, which lets the user
  // reach records above the window.
  const TCase Cases[] = {
      {"indicator column: nothing", 0, 2, 0},
      {"a data row", 1, 1 + Active + 2, 2},
      {"title row: one back", 1, 0, -1},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Taken anew in each pass, because the cases continue from the record where the one before
    // ended.
    const int Before = Client->RecNo();
    const QPoint P = CellCentre(C.Col, C.Row);
    List->TrackMousePos({}, TPoint{P.x(), P.y()});
    EXPECT_EQ(Client->RecNo(), Before + C.Delta);
  }
}

} // namespace
