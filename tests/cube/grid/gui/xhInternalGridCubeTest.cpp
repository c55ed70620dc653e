// The cube grid on the tiny cube (rows region, columns year, summaries amount and qty):
// relayout and the change codes, painted pixels of every kind of cell, the draw events
// and their argument objects, the cell arguments, and the settings that repaint.
//
// Layout at the start: one header column 60 wide (region), one column header row
// (year), three sub-level rows; rows North, South, Total; data columns 2023, 2024 and
// Total, each amount then qty. Columns start at 0, 61, 122, ...; rows at 0, 21, ...;
// the data cells at (61, 84).

#include "CubeGridTestSupport.h"

#include "cube/grid/xhGradient.h"
#include "platform/rtl/FormatFloat.h"

#include <QPainter>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

class CubeGridTest : public CubeGridFixture {
protected:
  // True when Change makes the grid paint (the view's captions are drawn again).
  bool Repaints(const std::function<void()> &Change) {
    int Painted = 0;
    Grid->OnDrawCell = [&](TObject *, TDrawCellEventArgs &A) { Painted += A.CellKind == gckDimensionCaption; };
    Deliver();
    QApplication::processEvents();
    Painted = 0;
    Change();
    QApplication::processEvents();
    Grid->OnDrawCell = nullptr;
    return Painted > 0;
  }

  // Every pixel of image Index of List that the picture covers fully (its outer ring
  // left out: frames are drawn over it) shows at (X, Y) of Shot.
  static void ExpectImageAt(const QImage &Shot, const TImageList &List, int Index, int X, int Y) {
    const QImage Picture = List.Image(Index).toImage();
    int Opaque = 0;
    for (int PY = 1; PY < Picture.height() - 1; ++PY)
      for (int PX = 1; PX < Picture.width() - 1; ++PX)
        if (qAlpha(Picture.pixel(PX, PY)) == 255) {
          ++Opaque;
          ASSERT_EQ(Shot.pixelColor(X + PX, Y + PY), Picture.pixelColor(PX, PY))
              << "image " << Index << " pixel " << PX << "," << PY;
        }
    EXPECT_GT(Opaque, 10) << "image " << Index;
  }
};

} // namespace

TEST_F(CubeGridTest, RelayoutTakesTheViewsSize) {
  EXPECT_TRUE(Grid->ViewActive());
  EXPECT_EQ(Grid->Layout(), (TCubeGridLayout{1, 0, 1, 3, 7, 7}));
  EXPECT_EQ((std::array{Grid->ColCount(), Grid->RowCount(), Grid->FixedCols(), Grid->FixedRows()}),
            (std::array{7, 7, 1, 4}));
  EXPECT_EQ(Grid->Color(), clBtnFace);
  EXPECT_EQ(Grid->LabelImages().Count(), 9);
  EXPECT_EQ(Grid->CaptionImages().Count(), 13);
  EXPECT_EQ(Grid->GetCellKind({0, 0}), TInternalCellKind::Data); // data coordinates
  EXPECT_EQ(Grid->GetCellKind({-1, -4}), TInternalCellKind::ColumnDimensionCaption);
  EXPECT_EQ(Grid->GetCellKind({-2, -5}), TInternalCellKind::None);
  int C = 3, R = 5;
  Grid->GridToData(C, R);
  EXPECT_EQ(std::make_pair(C, R), std::make_pair(2, 1));

  // A cube removed leaves one empty cell painted in the grid's colour.
  View->SetCube(nullptr);
  Grid->SetCube(nullptr);
  EXPECT_FALSE(Grid->ViewActive());
  EXPECT_EQ((std::array{Grid->ColCount(), Grid->RowCount(), Grid->FixedCols(), Grid->FixedRows()}),
            (std::array{1, 1, 0, 0}));
  const QImage Shot = Image();
  EXPECT_EQ(Shot.pixelColor(30, 10), Rgb(clBtnFace));
  EXPECT_EQ(Shot.pixelColor(300, 200), Rgb(clBtnFace));
}

TEST_F(CubeGridTest, ChangeCodesRelayoutRepaintOrLeaveTheGrid) {
  Load(ManyRowsCube(30));
  Grid->setGeometry(0, 0, 300, 160);
  Deliver();
  const TRelayFlags KeepScroll = TRelayFlag::KeepScrollPosition, KeepCell = TRelayFlag::KeepCurrentCell;
  struct {
    int Code;
    TRelayFlags Flags;
    bool Relayout;
  } const Cases[] = {
      {0, {}, true},      {1, {}, true},         {2, {}, true},  {3, KeepScroll, true}, {6, KeepCell, true},
      {7, {}, true},      {8, {}, true},         {10, {}, true}, {11, KeepScroll | KeepCell, true},
      {4, {}, false},     {5, KeepScroll, false}, {9, {}, false}, {12, KeepCell, false}, {127, {}, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << "code " << C.Code << " flags " << C.Flags.toInt());
    View->SetSubLevelDepth(2);
    Deliver();
    ASSERT_EQ(Grid->FixedRows(), 4);
    Grid->SetRow(10);
    Grid->SetCol(4);
    Grid->SetTopRow(9);
    Grid->SetLeftCol(3);
    // The view changes; its own message waits until the case is over.
    View->SetSubLevelDepth(1);
    Grid->ViewChanged(TWParam(C.Code) | TWParam(C.Flags.toInt()));
    if (!C.Relayout) {
      EXPECT_EQ(Grid->FixedRows(), 4);
      EXPECT_EQ((std::array{Grid->LeftCol(), Grid->TopRow(), Grid->Col(), Grid->Row()}), (std::array{3, 9, 4, 10}));
    } else {
      EXPECT_EQ(Grid->FixedRows(), 3); // two sub-level rows now
      const bool Scroll = C.Flags.testFlag(TRelayFlag::KeepScrollPosition);
      const bool Cell = C.Flags.testFlag(TRelayFlag::KeepCurrentCell);
      // The same distance from the header, or back at its start (unless the kept
      // current cell had to be scrolled into view).
      if (Scroll || !Cell) {
        EXPECT_EQ(Grid->LeftCol(), Scroll ? 3 : 1);
        EXPECT_EQ(Grid->TopRow(), Scroll ? 8 : 3);
      }
      // The same grid coordinates, or the first data cell.
      EXPECT_EQ(Grid->Col(), Cell ? 4 : 1);
      EXPECT_EQ(Grid->Row(), Cell ? 10 : 3);
    }
    Deliver();
  }
  // Codes 4 and 5 repaint.
  for (int Code : {4, 5}) {
    SCOPED_TRACE(Code);
    EXPECT_TRUE(Repaints([&] { Grid->ViewChanged(TWParam(Code)); }));
  }
}

TEST_F(CubeGridTest, ScrollOffsetsStayInsideTheGrid) {
  Load(ManyRowsCube(30));
  Grid->setGeometry(0, 0, 300, 160);
  Deliver();
  Grid->SetTopRow(Grid->RowCount() - 1);
  const int Bottom = Grid->TopRow();
  // Fewer rows: the offset is kept only as far as the last row still shows fully.
  View->DimensionState(0)->SetMemberVisible(0, false);
  View->DimensionState(0)->SetMemberVisible(1, false);
  Grid->ViewChanged(TWParam(TViewChange::MembersChanged) | TWParam(TRelayFlag::KeepScrollPosition));
  EXPECT_EQ(Grid->TopRow(), Grid->Geometry().MaxTopLeft().Y);
  EXPECT_LT(Grid->TopRow(), Bottom);
  Deliver();
}

TEST_F(CubeGridTest, PaintingWaitsForTheOutermostBracket) {
  int Painted = 0;
  Grid->OnDrawCell = [&](TObject *, TDrawCellEventArgs &) { ++Painted; };
  QApplication::processEvents();
  Painted = 0;
  Grid->BeginUpdate();
  Grid->ViewChanged(TWParam(TViewChange::Relayout));
  QApplication::processEvents();
  EXPECT_EQ(Painted, 0);
  Grid->EndUpdate();
  QApplication::processEvents();
  // One frame: 2 captions, 6 labels, 18 sub-level captions, 18 data cells.
  EXPECT_EQ(Painted, 44);
}

TEST_F(CubeGridTest, DataCellsWithTheirLinesAndTheSelection) {
  const TColor Data = RGBColor(250, 240, 200);
  Grid->SetDataColor(Data);
  Grid->SetGridLineColor(clGreen);
  Grid->clearFocus();
  QImage Shot = Image();
  // The current cell without the focus is selected, not focused.
  EXPECT_EQ(Shot.pixelColor(62, 85), Rgb(clHighlight));
  const TRect R = Grid->CellBounds(2, 5);
  ASSERT_EQ(R, (TRect{122, 105, 182, 125}));
  EXPECT_EQ(Shot.pixelColor(R.Left + 1, R.Top + 1), Rgb(Data));
  EXPECT_EQ(Shot.pixelColor(R.Right, R.Top + 3), Rgb(clGreen));
  EXPECT_EQ(Shot.pixelColor(R.Left + 3, R.Bottom), Rgb(clGreen));
  EXPECT_EQ(Shot.pixelColor(R.Right, R.Bottom), Rgb(clGreen));

  // With the focus the current cell takes the cell colour; the rest of a range stays highlighted.
  Host.activateWindow();
  Grid->setFocus();
  QApplication::processEvents();
  GuiTest::PressKey(Grid, Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(Grid->SelectedRect(), (TGridRect{1, 4, 1, 5}));
  Shot = Image();
  EXPECT_EQ(Shot.pixelColor(62, 85), Rgb(clHighlight));
  EXPECT_EQ(Shot.pixelColor(63, 107), Rgb(Data));
}

TEST_F(CubeGridTest, HotAndColdColoursOfComparedCells) {
  // 2024's amounts: North 10, South 20, Total 30 (data column 2).
  Load(TinyCube({{2, 0, 1, 10, 1}, {4, 1, 1, 20, 1}, {3, 2, 0, 5, 1}}));
  const TColor Data = RGBColor(250, 240, 200);
  Grid->SetDataColor(Data);
  View->BuildColoredCells(0, 2);
  // The total is not compared with the members it sums: it keeps the data colour.
  const TColor Blue = RGBColor(64, 64, 191), Red = RGBColor(255, 0, 0);
  struct {
    TxhcColorSchema Schema;
    bool Show, On;
    TColor North, South, Total;
  } const Cases[] = {
      {xhcHighestIsHot, true, true, Blue, Red, Data},
      {xhcHighestIsCold, true, true, Red, Blue, Data},
      {xhcHighestIsHot, false, true, Data, Data, Data},
      {xhcHighestIsHot, true, false, Data, Data, Data},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << "schema " << int(C.Schema) << " show " << C.Show << " on " << C.On);
    Grid->SetColorSchema(C.Schema);
    Grid->SetShowColorHint(C.Show);
    Grid->SetColorHintOn(C.On);
    const QImage Shot = Image();
    EXPECT_EQ(Shot.pixelColor(184, 85), Rgb(C.North));
    EXPECT_EQ(Shot.pixelColor(184, 106), Rgb(C.South));
    EXPECT_EQ(Shot.pixelColor(184, 127), Rgb(C.Total));
    EXPECT_EQ(Shot.pixelColor(123, 106), Rgb(Data)); // 2023's qty: not compared
  }
}

TEST_F(CubeGridTest, GlassBandsOfHeaderCells) {
  const TColor Label = RGBColor(160, 190, 230);
  Grid->SetLabelColor(Label);
  QImage Shot = Image();
  for (int Y = 85; Y < 104; ++Y)
    ASSERT_EQ(Shot.pixelColor(1, Y), Rgb(Label)) << Y;
  Grid->SetVisualStyle(vsXP);
  Shot = Image();
  // North's label: the glass fill of its rectangle, row by row, inside its raised edge.
  QImage Expected(Shot.size(), QImage::Format_RGB32);
  {
    QPainter P(&Expected);
    TCanvas Canvas(&P);
    DrawGlassRect(Canvas, {0, 84, 61, 105}, Label);
  }
  for (int Y = 85; Y < 104; ++Y)
    ASSERT_EQ(Shot.pixelColor(1, Y), Expected.pixelColor(1, Y)) << Y;
  EXPECT_NE(Shot.pixelColor(1, 85), Shot.pixelColor(1, 103));
  EXPECT_EQ(Shot.pixelColor(0, 90), Rgb(clBtnHighlight)); // the raised edge
  EXPECT_EQ(Shot.pixelColor(60, 90), Rgb(clBtnShadow));
}

TEST_F(CubeGridTest, IconsAndButtonsAtTheirPlaces) {
  for (bool Default : {true, false}) {
    SCOPED_TRACE(Default ? "default drawing" : "no default drawing");
    Grid->SetDefaultDrawing(Default);
    const TColor Caption = RGBColor(230, 220, 160), Label = RGBColor(160, 190, 230);
    Grid->SetCaptionColor(Caption);
    Grid->SetLabelColor(Label);
    Row(u"North"_qs)->HierarchyButton()->Hot = true;
    QImage Shot = Image();
    // North: the next-dimension button at (2, 86), the hierarchy button after it, hot.
    ExpectImageAt(Shot, Grid->LabelImages(), TInternalGrid::liValueClose, 2, 86);
    ExpectImageAt(Shot, Grid->LabelImages(), TInternalGrid::liHierValueClose, 17, 86);
    EXPECT_EQ(Shot.pixelColor(17, 86), Rgb(clBtnHighlight));
    EXPECT_EQ(Shot.pixelColor(31, 100), Rgb(clBtnShadow));
    EXPECT_EQ(Shot.pixelColor(1, 85), Rgb(Default ? Label : clBtnFace)); // labels are not even filled
    if (Default) {
      // Captions: the dimension icon 17 pixels left of a column caption's right edge, 2
      // right of a row caption's left edge; the summary's icon before its centred text.
      ExpectImageAt(Shot, Grid->CaptionImages(), TInternalGrid::ciDimension, 44, 2);
      ExpectImageAt(Shot, Grid->CaptionImages(), TInternalGrid::ciDimension, 2, 23);
      ExpectImageAt(Shot, Grid->CaptionImages(), TInternalGrid::ciSummary, 63, 23);
      ExpectImageAt(Shot, Grid->CaptionImages(), TInternalGrid::ciFunction, 72, 44);
      EXPECT_EQ(Shot.pixelColor(61, 21), Rgb(clBtnHighlight));
    } else {
      // Captions are only filled.
      EXPECT_EQ(Shot.pixelColor(45, 3), Rgb(Caption));
      EXPECT_EQ(Shot.pixelColor(61, 21), Rgb(Label));
      EXPECT_EQ(Shot.pixelColor(64, 24), Rgb(Label));
    }
    Row(u"North"_qs)->HierarchyButton()->Hot = false;
  }

  // An opened hierarchy: its button sunken, the next-dimension button gone.
  Grid->SetDefaultDrawing(true);
  Open(u"North"_qs, true);
  const QImage Shot = Image();
  ExpectImageAt(Shot, Grid->LabelImages(), TInternalGrid::liHierValueOpen, 2, 86);
  EXPECT_EQ(Shot.pixelColor(2, 86), Rgb(clBtnShadow));
  EXPECT_EQ(Shot.pixelColor(16, 100), Rgb(clBtnHighlight));
}

TEST_F(CubeGridTest, SortMarkerOnTheSortedColumn) {
  const TColor Label = RGBColor(160, 190, 230);
  Grid->SetLabelColor(Label);
  // 2024's amount: its variant caption spans (183, 63)-(244, 84); the marker's square
  // ends 2 pixels inside that corner.
  // A re-sort makes the sub-level tree anew: the column is looked up every time.
  auto Column = [&] { return View->DataColumns()[2]; };
  View->SortByColumnNode(Column());
  QImage Shot = Image();
  ExpectImageAt(Shot, Grid->LabelImages(), TInternalGrid::liSortingUp, 227, 67);
  EXPECT_EQ(Shot.pixelColor(227, 67), Rgb(clBtnShadow));
  EXPECT_EQ(Shot.pixelColor(241, 81), Rgb(clBtnHighlight));
  View->SortByColumnNode(Column());
  Shot = Image();
  ExpectImageAt(Shot, Grid->LabelImages(), TInternalGrid::liSortingDown, 227, 67);
  View->SortByColumnNode(Column());
  Shot = Image();
  EXPECT_EQ(Shot.pixelColor(241, 81), Rgb(Label));
}

TEST_F(CubeGridTest, DrawEventsShareOneArgumentObjectOfEachKind) {
  Flush();
  std::set<const void *> DrawObjects, CustomObjects;
  std::map<int, int> Kinds;
  QStringList Texts;
  TObject *Sender = nullptr;
  std::vector<TRect> Rects;
  Grid->OnDrawCell = [&](TObject *S, TDrawCellEventArgs &A) {
    Sender = S;
    DrawObjects.insert(&A);
    ++Kinds[A.CellKind];
    if (A.CellKind == gckData && A.Col == 0)
      Texts << QStringLiteral("%1:%2").arg(A.Row).arg(A.Text);
  };
  Grid->OnCustomDrawCell = [&](TObject *, TCustomDrawCellEventArgs &A) {
    CustomObjects.insert(&A);
    EXPECT_EQ(A.Canvas, &Grid->Canvas());
    if ((A.CellKind == gckData && A.Col == 0 && A.Row == 0) || (A.CellKind == gckLabel && A.Text == u"North"_qs))
      Rects.push_back(A.CellRect);
  };
  Image();
  EXPECT_EQ(Sender, &Host);
  EXPECT_EQ(DrawObjects, std::set<const void *>({&Grid->DrawArgs()}));
  EXPECT_EQ(CustomObjects, std::set<const void *>({&Grid->CustomDrawArgs()}));
  EXPECT_EQ(Kinds, (std::map<int, int>{{gckData, 18}, {gckLabel, 6}, {gckDimensionCaption, 2},
                                        {gckFunctionCaption, 6}, {gckSubFunctionCaption, 6}, {gckSummaryCaption, 6}}));
  // Amounts of 2023: North 40, South none, Total 40.
  EXPECT_EQ(Texts, QStringList({u"0:"_qs + Num(u"40.00"_qs), u"1:"_qs, u"2:"_qs + Num(u"40.00"_qs)}));
  EXPECT_EQ(Rects, (std::vector<TRect>{{0, 84, 61, 105}, {61, 84, 121, 104}}));
}

TEST_F(CubeGridTest, TextOfADataCellAfterOnDrawCell) {
  struct {
    const char *Name;
    bool FormatNulls;
    std::function<void(TDrawCellEventArgs &)> Handler;
    QString North, South; // 2023's amount: 40 and none
  } const Cases[] = {
      {"nothing changed", false, [](TDrawCellEventArgs &) {}, u"40.00"_qs, QString()},
      {"nothing changed, nulls formatted", true, [](TDrawCellEventArgs &) {}, u"40.00"_qs, u"0.00"_qs},
      {"format", false, [](TDrawCellEventArgs &A) { A.FormatString = u"0"_qs; }, u"40"_qs, QString()},
      {"format, nulls formatted", true, [](TDrawCellEventArgs &A) { A.FormatString = u"0.0"_qs; }, u"40.0"_qs,
       u"0.0"_qs},
      {"value", false, [](TDrawCellEventArgs &A) { A.Value = 12.5; }, u"12.50"_qs, QString()},
      {"text set", false, [](TDrawCellEventArgs &A) { A.SetText(u"Ω"_qs); }, u"Ω"_qs, u"Ω"_qs},
      {"text written past SetText", false, [](TDrawCellEventArgs &A) { A.Text = u"lost"_qs; }, u"40.00"_qs,
       QString()},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Flush();
    Grid->SetFormatNulls(C.FormatNulls);
    Grid->OnDrawCell = [&](TObject *, TDrawCellEventArgs &A) {
      if (A.CellKind == gckData)
        C.Handler(A);
    };
    std::map<int, QString> Shown;
    Grid->OnCustomDrawCell = [&](TObject *, TCustomDrawCellEventArgs &A) {
      if (A.CellKind == gckData && A.Col == 0)
        Shown[A.Row] = A.Text;
    };
    Image();
    EXPECT_EQ(Shown[0], Num(C.North));
    EXPECT_EQ(Shown[1], Num(C.South));
  }
}

TEST_F(CubeGridTest, TypedDrawEventsWithoutOnDrawCell) {
  TSyntheticCube Shape = TinyCube();
  Shape.Dims[Region].Captions[0] = u"Nörth Ωmega"_qs;
  Load(Shape);
  Grid->clearFocus();
  Flush();
  TFont Red;
  Red.SetColor(clRed);
  QStringList Calls;
  Grid->OnDrawDataCell = [&](TObject *S, int C, int R, bool IsNull, double Value, QString &Text, TFont *&,
                             TColor &, TAlignment &, TGridDrawState State) {
    EXPECT_EQ(S, &Host);
    if (C == 0 && R <= 1)
      Calls << QStringLiteral("data %1,%2 %3 %4 %5 %6").arg(C).arg(R).arg(int(IsNull)).arg(Value).arg(Text).arg(
                   State.toInt());
    Text = u"v"_qs;
  };
  Grid->OnDrawLabelCell = [&](TObject *, QString &Text, TFont *&Font, TColor &, TLabelNode *Node) {
    if (Node->DimState() == View->DimensionState(Region) && Node->Member() == 0) {
      Calls << u"label "_qs + Text;
      Font = &Red;
    }
  };
  Grid->OnDrawCaptionCell = [&](TObject *, QString &Text, TFont *&, TColor &Color, TDimensionState *State) {
    Calls << QStringLiteral("caption %1 %2").arg(Text).arg(State->DisplayName());
    Color = clYellow;
  };
  std::map<QString, QString> Custom;
  Grid->OnCustomDrawCell = [&](TObject *, TCustomDrawCellEventArgs &A) {
    if (A.CellKind == gckData)
      Custom[u"data"_qs] = A.Text;
    else if (A.CellKind == gckLabel && A.RowNode == Row(u"Nörth Ωmega"_qs))
      Custom[u"label"_qs] = QString::number(A.Font.Color());
    else if (A.CellKind == gckDimensionCaption)
      Custom[u"caption"_qs] = QString::number(A.Color);
  };
  Image();
  Calls.sort();
  EXPECT_EQ(Calls, QStringList({u"caption region region"_qs, u"caption year year"_qs, u"data 0,0 0 40 "_qs + Num(u"40.00"_qs) + u" 1"_qs,
                                u"data 0,1 1 0  0"_qs, u"label Nörth Ωmega"_qs}));
  EXPECT_EQ(Custom[u"data"_qs], u"v"_qs);
  EXPECT_EQ(Custom[u"label"_qs], QString::number(clRed));
  EXPECT_EQ(Custom[u"caption"_qs], QString::number(clYellow));

  // OnDrawCell takes their place; it sees the wide caption too.
  QStringList Seen;
  Calls.clear();
  Grid->OnDrawCell = [&](TObject *, TDrawCellEventArgs &A) {
    if (A.CellKind == gckLabel)
      Seen << A.Text;
  };
  Image();
  EXPECT_TRUE(Calls.isEmpty());
  EXPECT_TRUE(Seen.contains(u"Nörth Ωmega"_qs));
}

TEST_F(CubeGridTest, CellArguments) {
  TSubLevelNode *Amount2023 = View->DataColumns()[0];
  TLabelNode *North = Row(u"North"_qs), *Y2023 = Col(u"2023"_qs);
  struct {
    int Col, Row;
    TGridCellKind Kind;
    QString Text;
    const void *Node; // the label node, sub-level node or dimension state the cell names
    int DataCol = -1, DataRow = -1;
  } const Cases[] = {
      {0, 0, gckDimensionCaption, u"year"_qs, View->DimensionState(Year)},
      {0, 2, gckDimensionCaption, u"region"_qs, View->DimensionState(Region)},
      {0, 4, gckLabel, u"North"_qs, North},
      {0, 6, gckLabel, u"Total"_qs, View->RowTree()->Items(2)},
      {2, 0, gckLabel, u"2023"_qs, Y2023},
      {3, 0, gckLabel, u"2024"_qs, Col(u"2024"_qs)},
      {1, 1, gckSummaryCaption, u"amount"_qs, Amount2023->Parent()->Parent()},
      {2, 2, gckFunctionCaption, u"Sum"_qs, View->DataColumns()[1]->Parent()},
      {1, 3, gckSubFunctionCaption, Amount2023->GetCaption(), Amount2023},
      {1, 4, gckData, u"40.00"_qs, Amount2023, 0, 0},
      {1, 5, gckData, QString(), Amount2023, 0, 1},
      {4, 6, gckData, u"7.00"_qs, View->DataColumns()[3], 3, 2}, // 2024's qty in total
      {7, 0, gckNone, QString(), nullptr},
  };
  TClickEventArgs Args;
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << "cell " << C.Col << "," << C.Row);
    Args.Text = u"stale"_qs;
    Grid->FillCellArgs(C.Col, C.Row, Args);
    EXPECT_EQ(Args.CellKind, C.Kind);
    EXPECT_EQ(Args.Text, C.Kind == gckData ? Num(C.Text) : C.Text);
    EXPECT_EQ((std::array{Args.Col, Args.Row}), (std::array{C.DataCol, C.DataRow}));
    switch (C.Kind) {
    case gckDimensionCaption:
      EXPECT_EQ(Args.DimState, C.Node);
      break;
    case gckLabel:
      EXPECT_EQ(Args.RowNode, C.Node);
      EXPECT_EQ(Args.ColNode, C.Node);
      EXPECT_EQ(Args.DimState, Args.RowNode->DimState());
      break;
    case gckData:
      EXPECT_EQ(Args.SubLevelNode, C.Node);
      EXPECT_EQ(Args.RowNode, View->GetRowNode(C.DataRow));
      EXPECT_EQ(Args.ColNode, static_cast<const TSubLevelNode *>(C.Node)->ColumnNode());
      EXPECT_EQ(Args.IsEmpty, C.Text.isEmpty());
      break;
    case gckNone:
      break;
    default: // sub-level captions name their column label node
      EXPECT_EQ(Args.SubLevelNode, C.Node);
      EXPECT_EQ(Args.RowNode, static_cast<const TSubLevelNode *>(C.Node)->ColumnNode());
      EXPECT_EQ(Args.DimState, View->DimensionState(Year));
    }
  }
  // At a point: the cell under it; outside the cells only a reset.
  Grid->FillCellArgsAtPoint(62, 85, Args);
  EXPECT_EQ(std::make_tuple(Args.CellKind, Args.Col, Args.Row, Args.Value), std::make_tuple(gckData, 0, 0, 40.0));
  Grid->FillCellArgsAtPoint(550, 10, Args);
  EXPECT_EQ(std::make_tuple(Args.CellKind, Args.Col, Args.Text), std::make_tuple(gckNone, -1, QString()));
  Grid->SetFormatNulls(true);
  Grid->FillCellArgs(1, 5, Args);
  EXPECT_EQ(Args.Text, Num(u"0.00"_qs));
  EXPECT_TRUE(Args.IsEmpty);

  View->SetCube(nullptr);
  Grid->SetCube(nullptr);
  Args.Text = u"stale"_qs;
  Grid->FillCellArgs(0, 0, Args);
  EXPECT_EQ(std::make_tuple(Args.CellKind, Args.Text), std::make_tuple(gckNone, QString()));
}

TEST_F(CubeGridTest, NoRowDimensionGivesAnExtraColumnOfBackground) {
  const TColor Caption = RGBColor(230, 220, 160);
  Grid->SetCaptionColor(Caption);
  View->MoveDim(Region, dgPage, 0);
  View->MoveDim(Product, dgPage, 0);
  Deliver();
  ASSERT_EQ(Grid->Layout(), (TCubeGridLayout{0, 1, 1, 3, 7, 5}));
  TClickEventArgs Args;
  Grid->FillCellArgs(0, 2, Args);
  EXPECT_EQ(Args.CellKind, gckNone);
  const QImage Shot = Image();
  EXPECT_EQ(Shot.pixelColor(30, 19), Rgb(Caption)); // the year caption
  EXPECT_EQ(Shot.pixelColor(30, 40), Rgb(clBtnFace)); // its sub-level rows
  EXPECT_EQ(Shot.pixelColor(30, 90), Rgb(clBtnFace)); // the row-label area
}

TEST_F(CubeGridTest, NoDataColumnLeavesTheHeaderEmpty) {
  for (int I = 0; I < View->SummarySettings()->Count(); ++I)
    View->SummarySettings()->Items(I)->SetVisible(false);
  Deliver();
  ASSERT_TRUE(View->DataColumns().empty());
  Flush();
  std::map<int, int> Kinds;
  Grid->OnDrawCell = [&](TObject *, TDrawCellEventArgs &A) { ++Kinds[A.CellKind]; };
  const QImage Shot = Image();
  EXPECT_EQ(Kinds, (std::map<int, int>{{gckLabel, 3}, {gckDimensionCaption, 2}}));
  EXPECT_EQ(Shot.pixelColor(90, 10), Rgb(clBtnFace));
  EXPECT_EQ(Shot.pixelColor(90, 70), Rgb(clBtnFace));
  EXPECT_EQ(Shot.pixelColor(90, 90), Rgb(clBtnFace));
}

TEST_F(CubeGridTest, HitTestsSeeTheLastFrame) {
  Image();
  TLabelNode *North = Row(u"North"_qs);
  TGridButton *Button = nullptr;
  EXPECT_EQ(View->FindLabelNodeAt(View->RowTree(), 40, 90, &Button), North);
  EXPECT_EQ(View->FindLabelNodeAt(View->RowTree(), 20, 90, &Button), North);
  EXPECT_EQ(Button, North->HierarchyButton());
  EXPECT_EQ(View->FindSubLevelNodeAt(View->SubLevelTree(), 100, 30), View->DataColumns()[0]->Parent()->Parent());
  // A relayout leaves no rectangle until the nodes are placed again.
  Grid->Relayout();
  EXPECT_EQ(View->FindLabelNodeAt(View->RowTree(), 40, 90), nullptr);
  Grid->PlaceHeaderNodes();
  EXPECT_EQ(View->FindLabelNodeAt(View->RowTree(), 40, 90), North);
}

TEST_F(CubeGridTest, WordWrapSetsRowHeightsFromTheLabels) {
  View->SetWordWrap(true);
  Deliver();
  // Seven pixels a character beside two buttons (25 pixels): "Nor"/"th", "Sou"/"th";
  // the total fits one line.
  EXPECT_EQ((std::array{Grid->RowHeights(3), Grid->RowHeights(4), Grid->RowHeights(5), Grid->RowHeights(6)}),
            (std::array{20, 35, 35, 20}));
  View->SetWordWrap(false);
  Deliver();
  EXPECT_FALSE(Grid->Geometry().Rows.HasStoredExtents());
}

namespace {
// Characters half as wide as the font is high: what is measured depends on the font.
class TFontWidthMeasurer : public TTextMeasurer {
public:
  int TextWidth(const TFont &Font, const QString &Text) override { return int(Text.size()) * std::abs(Font.Height()) / 2; }
  int TextHeight(const TFont &) override { return 13; }
};
} // namespace

TEST_F(CubeGridTest, WrappedRowsAreMeasuredWithTheLabelFont) {
  TTextMeasurerScope ByFont{std::make_unique<TFontWidthMeasurer>()};
  TFont Labels;
  Labels.SetHeight(-20); // 10 pixels a character: "No"/"rt"/"h" beside the buttons
  Grid->SetLabelFont(&Labels);
  ASSERT_NE(std::abs(Grid->Font().Height()), 20);
  View->SetWordWrap(true);
  Deliver();
  EXPECT_EQ(Grid->RowHeights(4), 3 + 3 * 16);
}

TEST_F(CubeGridTest, CellArgumentsOfCellsScrolledOut) {
  Load(ManyRowsCube(30));
  Grid->setGeometry(0, 0, 300, 160);
  Deliver();
  Grid->SetTopRow(20);
  Image();
  TClickEventArgs Args;
  Grid->FillCellArgs(0, 5, Args); // far above the rows shown
  EXPECT_EQ(std::make_tuple(Args.CellKind, Args.Text), std::make_tuple(gckLabel, u"Item 2"_qs));
  EXPECT_EQ(Args.RowNode, View->GetRowNode(1));
  Grid->FillCellArgs(6, 5, Args); // and right of the columns shown: month 6 of item 2
  EXPECT_EQ(std::make_tuple(Args.CellKind, Args.Col, Args.Row, Args.Value), std::make_tuple(gckData, 5, 1, 15.0));
}

TEST_F(CubeGridTest, SettersThatRepaint) {
  struct {
    const char *Name;
    std::function<void()> Change;
    bool Repaints;
  } const Cases[] = {
      {"caption colour", [&] { Grid->SetCaptionColor(Grid->CaptionColor()); }, true},
      {"grid line colour", [&] { Grid->SetGridLineColor(Grid->GridLineColor()); }, true},
      {"format nulls", [&] { Grid->SetFormatNulls(false); }, true},
      {"same visual style", [&] { Grid->SetVisualStyle(vsNormal); }, false},
      {"visual style", [&] { Grid->SetVisualStyle(vsXP); }, true},
      {"same colour schema", [&] { Grid->SetColorSchema(xhcHighestIsHot); }, false},
      {"same icons", [&] { Grid->SetShowIcons(true); }, false},
      {"icons", [&] { Grid->SetShowIcons(false); }, true},
      {"same default drawing", [&] { Grid->SetDefaultDrawing(true); }, false},
      {"default drawing", [&] { Grid->SetDefaultDrawing(false); }, true},
      {"popups", [&] { Grid->SetShowPopups(false); }, false},
      {"editing on double click", [&] { Grid->SetEditOnDoubleClick(true); }, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(Repaints(C.Change), C.Repaints);
  }
  // Fonts are shared: a change of the settings' font repaints with it.
  TFont Labels;
  Grid->SetLabelFont(&Labels);
  EXPECT_TRUE(Repaints([&] { Labels.SetHeight(-15); }));
  int Height = 0;
  Grid->OnCustomDrawCell = [&](TObject *, TCustomDrawCellEventArgs &A) {
    if (A.CellKind == gckLabel)
      Height = A.Font.Height();
  };
  Image();
  EXPECT_EQ(Height, -15);
}

TEST_F(CubeGridTest, AFontDestroyedFirstLeavesTheGridItsOwn) {
  auto Data = std::make_unique<TFont>();
  Grid->SetDataFont(Data.get());
  EXPECT_EQ(Grid->CellFont(), Data.get());
  Data.reset();
  EXPECT_EQ(Grid->CellFont(), &Grid->Font());
  Image();
}

TEST_F(CubeGridTest, RightToLeftMirrorsCellsAndNodes) {
  const TColor Label = RGBColor(160, 190, 230);
  Grid->SetLabelColor(Label);
  Grid->SetGridLineColor(clGreen);
  Grid->setLayoutDirection(Qt::RightToLeft);
  const QImage Shot = Image();
  // North's label at the right edge (440..499), the first data cell left of it with its
  // line on its left.
  EXPECT_EQ(Shot.pixelColor(498, 104 - 1), Rgb(Label));
  EXPECT_EQ(Row(u"North"_qs)->Rect(), (TRect{439, 84, 499, 104}));
  EXPECT_EQ(Row(u"North"_qs)->NextButton()->Rect, (TRect{441, 86, 455, 100}));
  EXPECT_EQ(View->FindLabelNodeAt(View->RowTree(), 480, 90), Row(u"North"_qs));
  EXPECT_EQ(Grid->CellBounds(1, 5), (TRect{379, 105, 439, 125}));
  EXPECT_EQ(Shot.pixelColor(378, 110), Rgb(clGreen));
}

// Row-label columns fit their texts after every change of the layout: a dimension
// added under the regions gives each region label a button, and the column widens with
// it instead of clipping "Europa Północna" (issue 73, item 11). A width given by hand stays.
TEST_F(CubeGridTest, LabelColumnsFitTheirTextsAfterEveryChangeOfTheLayout) {
  TSyntheticCube Shape;
  Shape.Dims = {{u"region"_qs, 2, dgRow, {}, dsDatabase, {u"Europa Północna"_qs, u"Europa Środkowa"_qs}},
                {u"product"_qs, 3, dgPage, {}, dsDatabase, {u"A"_qs, u"B"_qs, u"C"_qs}},
                {u"year"_qs, 2, dgCol, {}, dsDatabase, {u"2023"_qs, u"2024"_qs}}};
  Shape.Summaries = {u"amount"_qs};
  Shape.Rows = 12;
  Shape.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = R % 2;
    M[1] = R % 3;
    M[2] = R / 6;
    V[0] = R;
  };
  Grid->SetFitLabelColumns(true);
  Load(Shape);
  // The widest label of each row-label column, as the grid measures labels.
  auto WidestRegion = [&] {
    int Widest = 0;
    for (const TLabelNode *N : *View->RowTree())
      if (!N->IsTotal())
        Widest = std::max(Widest, Grid->LabelWidth(N));
    return Widest;
  };
  ASSERT_EQ(Grid->FixedCols(), 1);
  const int Alone = WidestRegion();
  ASSERT_GT(Alone, Grid->DefaultColWidth());
  EXPECT_EQ(Grid->ColWidths(0), Alone);

  View->MoveDim(1, dgRow, 1); // product under region
  Deliver();
  ASSERT_GT(WidestRegion(), Alone); // the labels carry a button now
  EXPECT_EQ(Grid->ColWidths(0), WidestRegion());

  View->MoveDim(1, dgPage, 0);
  Deliver();
  EXPECT_EQ(Grid->ColWidths(0), Alone);

  Grid->SetColWidths(0, 200);
  View->MoveDim(1, dgRow, 1);
  Deliver();
  EXPECT_EQ(Grid->ColWidths(0), 200);
}

namespace {
double LuminanceOf(const QColor &C) {
  const auto Linear = [](double V) { return V <= 0.04045 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4); };
  return 0.2126 * Linear(C.redF()) + 0.7152 * Linear(C.greenF()) + 0.0722 * Linear(C.blueF());
}
// The contrast of the painted text in Cell against Background: the pixel that stands out
// most (the core of a glyph).
double TextContrastIn(const QImage &Shot, const TRect &Cell, const QColor &Background) {
  const double Back = LuminanceOf(Background);
  double Best = 1;
  for (int Y = Cell.Top + 2; Y < Cell.Bottom - 1; ++Y)
    for (int X = Cell.Left + 2; X < Cell.Right - 1; ++X) {
      const double L = LuminanceOf(Shot.pixelColor(X, Y));
      Best = std::max(Best, (std::max(L, Back) + 0.05) / (std::min(L, Back) + 0.05));
    }
  return Best;
}
} // namespace

// Text stays readable on every background the grid paints: black data text on the cold
// end of the hot/cold colours, and the white text of a selection on the pale colour a
// drawing handler gives a total (issue 73, item 12).
TEST_F(CubeGridTest, TextStaysReadableOnEveryBackgroundItPaints) {
  Load(TinyCube({{2, 0, 1, 10, 1}, {4, 1, 1, 20, 1}, {3, 2, 0, 5, 1}}));
  Grid->SetDataColor(clWhite);
  View->BuildColoredCells(0, 2);
  Grid->SetColorSchema(xhcHighestIsHot);
  Grid->SetShowColorHint(true);
  Grid->SetColorHintOn(true);
  QImage Shot = Image();
  const TRect North = Grid->CellBounds(3, 4); // North's 2024 amount: the cold end
  ASSERT_EQ(Shot.pixelColor(North.Left + 1, North.Top + 1), Rgb(RGBColor(64, 64, 191)));
  EXPECT_GE(TextContrastIn(Shot, North, Rgb(RGBColor(64, 64, 191))), 3.0);

  Grid->SetColorHintOn(false);
  const TColor Pale = RGBColor(255, 250, 205);
  Grid->OnDrawCell = [&](TObject *, TDrawCellEventArgs &A) {
    if (A.CellKind == gckData && A.RowNode && A.RowNode->IsTotal())
      A.Color = Pale;
  };
  Grid->clearFocus();
  Grid->SetCol(3);
  Grid->SetRow(6); // the total's cell, selected without the focus
  Shot = Image();
  const TRect Total = Grid->CellBounds(3, 6);
  ASSERT_EQ(Shot.pixelColor(Total.Left + 1, Total.Top + 1), Rgb(Pale));
  EXPECT_GE(TextContrastIn(Shot, Total, Rgb(Pale)), 3.0);
  Grid->OnDrawCell = nullptr;
}
