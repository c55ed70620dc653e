// The cell tools of the cube-grid frame over the demo cube on the test server: the
// monitor's lines against the server's sums, the distribution's ranges against a
// reference counted by their definition, the context menu of each kind of cell, the
// drill-through form's count against the server's, the settings dialog and the fades.

#include "app/DemoTestSupport.h"
#include "SaveRules.h"
#include "app/ExportReaders.h"
#include "platform/gui/ModalDriver.h"

#include "app/CellTools.h"
#include "app/ChartForm.h"
#include "app/GridHelper.h"
#include "app/MyFactTableEditorForm.h"
#include "app/Preview.h"
#include "cube/engine/SyntheticCube.h"
#include "app/SettingsForm.h"
#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhDimensionStates.h"
#include "cube/engine/xhDrillThrough.h"
#include "cube/engine/xhFunctionDefs.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhSummarySettings.h"
#include "cube/grid/xhInternalGridCube.h"
#include "cube/grid/xhVisualSettings.h"
#include "cube/engine/xhGridInfo.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/ChartSeries.h"
#include "platform/gui/PopupMenu.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/Scope.h"

#include <QCheckBox>
#include <QFile>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <map>
#include <random>

namespace {

// The ranges by their definition: nine of (max - min) / 9, the first closed at the
// minimum, each value counted in the first range whose bound it does not pass.
std::vector<TDistributionPoint> ReferenceBins(const std::vector<double> &Values) {
  if (Values.empty())
    return {};
  double Min = Values[0], Max = Values[0];
  for (double V : Values) {
    Min = std::min(Min, V);
    Max = std::max(Max, V);
  }
  std::vector<TDistributionPoint> Points(9);
  for (int K = 1; K <= 9; ++K)
    Points[size_t(K - 1)].Bound = K == 9 ? Max : Min + K * ((Max - Min) / 9);
  for (double V : Values)
    for (int K = 1; K <= 9; ++K) {
      const double Low = K == 1 ? Min : Points[size_t(K - 2)].Bound;
      if ((K == 1 ? V >= Low : V > Low) && V <= Points[size_t(K - 1)].Bound) {
        ++Points[size_t(K - 1)].Count;
        break;
      }
    }
  return Points;
}

std::vector<int> Counts(const std::vector<TDistributionPoint> &Points) {
  std::vector<int> C;
  for (const auto &P : Points)
    C.push_back(P.Count);
  return C;
}

TEST(DistributionBinsTest, NineEqualRangesFromTheMinimum) {
  const struct {
    const char *Name;
    std::vector<double> Values;
    std::vector<int> Counts;
    double FirstBound;
  } Cases[] = {
      {"one per range, the minimum in the first", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {2, 1, 1, 1, 1, 1, 1, 1, 1}, 1},
      {"values on the bounds go down", {0, 1, 1, 4.5, 9}, {3, 0, 0, 0, 1, 0, 0, 0, 1}, 1},
      {"a constant field: nine points at its value", {5, 5, 5}, {3, 0, 0, 0, 0, 0, 0, 0, 0}, 5},
      {"one value", {-2.5}, {1, 0, 0, 0, 0, 0, 0, 0, 0}, -2.5},
      {"negative values", {-9, -0.5, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 2}, -8},
      {"no values: no points", {}, {}, 0},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Points = DistributionBins(C.Values);
    EXPECT_EQ(Counts(Points), C.Counts);
    EXPECT_EQ(Points, ReferenceBins(C.Values));
    if (!Points.empty()) {
      EXPECT_DOUBLE_EQ(Points[0].Bound, C.FirstBound);
      EXPECT_EQ(Points[8].Bound, *std::max_element(C.Values.begin(), C.Values.end()));
    }
  }
  // Random amounts against the reference.
  std::mt19937 Random(43);
  std::uniform_real_distribution<double> Amount(-1000, 1000);
  for (int Run = 0; Run < 20; ++Run) {
    std::vector<double> Values(size_t(1 + Run * 37));
    for (double &V : Values)
      V = std::round(Amount(Random) * 100) / 100;
    SCOPED_TRACE(Run);
    EXPECT_EQ(DistributionBins(Values), ReferenceBins(Values));
  }
}

// A cube whose amounts are partly Null: the values charted for a cell are those of the
// summary's field of its drill data set, Nulls left out.
TEST(DistributionBinsTest, CellValuesAreTheDrillSetsWithoutNulls) {
  GuiTest::App();
  TComponent Owner;
  auto *Cube = new TVorantis(&Owner);
  TVorantisGrid Grid;
  Grid.SetVorantis(Cube);
  TSyntheticCube C;
  C.Dims = {{u"sklep"_qs, 3, dgRow}};
  C.Summaries = {u"kwota"_qs};
  C.Rows = 30;
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = R % 3;
    V[0] = R % 4 == 1 ? NAN : R * 1.5 - 7;
  };
  C.LoadInto(*Cube);
  QCoreApplication::sendPostedEvents();
  TGridInfo *View = Grid.GridInfo();
  ASSERT_TRUE(View->IsActive());
  for (int Row = 0; Row < View->DataRowCount(); ++Row) {
    SCOPED_TRACE(Row);
    std::vector<double> Values;
    int FactRows = -1;
    ASSERT_TRUE(CellSummaryValues(Grid, Row, 0, Values, &FactRows));
    const auto Drill = Grid.CreateCellDrillDataSet(Row, 0);
    ASSERT_TRUE(Drill);
    EXPECT_EQ(FactRows, Drill->RecordCount());
    std::vector<double> Reference;
    TField *Field = Drill->FieldByName(u"kwota"_qs);
    for (Drill->First(); !Drill->Eof(); Drill->Next())
      if (!Field->IsNull())
        Reference.push_back(Field->AsFloat());
    std::sort(Values.begin(), Values.end());
    std::sort(Reference.begin(), Reference.end());
    EXPECT_EQ(Values, Reference);
    EXPECT_LT(int(Values.size()), FactRows) << "some are Null";
  }
  std::vector<double> Values;
  EXPECT_FALSE(CellSummaryValues(Grid, View->DataRowCount(), 0, Values));
  EXPECT_TRUE(Values.empty());
}

// An editable cube over amounts with Nulls, as the frame reads its statement: the
// distribution chart and the drill data set leave the Nulls out, as the server's
// non-Null amounts (issue 65, item 5).
TEST(DistributionBinsTest, NullAmountsStayOutOfTheChartAndTheDrillSetOnMariaDB) {
  REQUIRE_TEST_SERVER();
  GuiTest::App();
  TComponent Owner;
  TMySQLConnection *Conn = TTestServer::Connect(&Owner);
  Conn->ExecSQL(u"DROP TABLE IF EXISTS kt_nulls"_qs);
  Conn->ExecSQL(u"CREATE TABLE kt_nulls (sklep INT, kwota DECIMAL(10,2) NULL)"_qs);
  Conn->ExecSQL(u"INSERT INTO kt_nulls VALUES (1, 1), (1, NULL), (1, 4), (2, NULL), (2, NULL), (3, 0), (3, 2.5)"_qs);
  auto *Cube = new TVorantis(&Owner);
  Cube->Options()->SetShowProgressBar(false);
  Cube->Options()->SetEditable(true);
  Cube->SetDataSet(NewQuery(&Owner, Conn, u"Facts"_qs, u"SELECT sklep, kwota FROM kt_nulls"_qs));
  ASSERT_TRUE(Cube->SyncDimensionMap());
  Cube->SetFieldAsDimension(u"sklep"_qs, dgRow);
  Cube->SetFieldAsSummary(u"kwota"_qs);
  TVorantisGrid Grid;
  Grid.SetVorantis(Cube);
  Cube->SetActive(true);
  QCoreApplication::sendPostedEvents();
  TGridInfo *View = Grid.GridInfo();
  ASSERT_EQ(View->DataRowCount(), 4); // three shops and the total
  for (int Row = 0; Row < View->DataRowCount(); ++Row) {
    const TLabelNode *Node = View->GetRowNode(Row);
    const QString Where = Node->IsTotal() ? QString() : u" WHERE sklep = "_qs + Node->GetCaption();
    SCOPED_TRACE(Where.toStdString());
    std::vector<double> Server;
    for (const QString &V : ServerRows(Conn, u"SELECT CAST(kwota AS CHAR) FROM kt_nulls"_qs + Where +
                                                 (Where.isEmpty() ? u" WHERE"_qs : u" AND"_qs) + u" kwota IS NOT NULL"_qs))
      Server.push_back(V.toDouble());
    const int Nulls = ServerRows(Conn, u"SELECT COUNT(*) - COUNT(kwota) FROM kt_nulls"_qs + Where).value(0).toInt();
    std::vector<double> Values;
    int FactRows = -1;
    ASSERT_TRUE(CellSummaryValues(Grid, Row, 0, Values, &FactRows));
    std::sort(Values.begin(), Values.end());
    std::sort(Server.begin(), Server.end());
    EXPECT_EQ(Values, Server);
    EXPECT_EQ(FactRows, int(Server.size()) + Nulls);
    EXPECT_EQ(DistributionBins(Values), DistributionBins(Server));
    // The drill data set shows a Null as no value, a 0 as 0.
    const auto Drill = Grid.CreateCellDrillDataSet(Row, 0);
    ASSERT_TRUE(Drill);
    int Empty = 0;
    std::vector<double> Shown;
    for (Drill->First(); !Drill->Eof(); Drill->Next())
      if (TField *F = Drill->FieldByName(u"kwota"_qs); F->IsNull())
        ++Empty;
      else
        Shown.push_back(F->AsFloat());
    std::sort(Shown.begin(), Shown.end());
    EXPECT_EQ(Empty, Nulls);
    EXPECT_EQ(Shown, Server);
  }
}

TEST(CellFormsTest, DrillFormCountsItsRowsAndPreviewSavesAnEnhancedMetafile) {
  GuiTest::App();
  TMyFactTableEditor Form;
  TClientDataSet Empty;
  Empty.FieldDefs().Add(QStringLiteral("a"), ftInteger);
  Empty.CreateDataSet();
  for (TDataSet *DS : {static_cast<TDataSet *>(&Empty), static_cast<TDataSet *>(nullptr)}) {
    Form.SetDataSet(DS);
    EXPECT_EQ(Form.GetDataSet(), DS);
    Form.show();
    EXPECT_EQ(Form.lbRecordCount->text(), u"Liczba pozycji = 0"_qs);
    Form.hide();
  }

  QPicture Picture;
  {
    QPainter P(&Picture);
    P.fillRect(QRect(0, 0, 200, 100), Qt::white);
    P.drawText(10, 50, QStringLiteral("Kwota"));
  }
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("grid.emf"));
  bool Stretched = false;
  WhenModal<TfmPreview>([&](TfmPreview &Preview) {
    Stretched = Preview.acStretch->isChecked() && Preview.Image->Stretch();
    Preview.SavePicture(File);
    Preview.acExit->trigger();
  });
  ShowMetafilePreview(Picture);
  EXPECT_TRUE(Stretched);
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QByteArray Bytes = F.readAll();
  // EMR_HEADER first, its signature " EMF" at offset 40, EMR_EOF last.
  ASSERT_GT(Bytes.size(), 108);
  EXPECT_EQ(Bytes[0], 1);
  EXPECT_EQ(Bytes.mid(40, 4), QByteArray(" EMF"));
  EXPECT_EQ(uint8_t(Bytes[Bytes.size() - 20]), 14);
}

// The preview's picture, a line of noise text, saved to Path (Big: 80 KB more).
void SavePreviewPicture(const QString &Path, bool Big) {
  GuiTest::App();
  QPicture Picture;
  {
    QPainter P(&Picture);
    P.drawText(10, 50, SaveRules::NoiseText(Big));
  }
  TfmPreview Preview;
  Preview.Image->SetPicture(Picture);
  Preview.SavePicture(Path);
}

class CellToolsTest : public DemoFixture {
protected:
  struct TTools {
    TSettingsFRM Settings;
    TfmGridHelper Monitor;
    TChartFRM Chart;
    std::unique_ptr<TCellTools> Tools;
  };
  void OpenTools(TDemo &Demo, TTools &T) {
    OpenDemo(Demo);
    T.Tools = std::make_unique<TCellTools>(Demo.Window->Grid(), &T.Settings, &T.Monitor, &T.Chart);
  }
  // The data cell of a month (its name; empty: the total of all months) and a category.
  static QPoint CellPoint(TVorantisGrid *Grid, const QString &Month, const QString &Category, int *DataRow = nullptr,
                          int *DataCol = nullptr) {
    TGridInfo *View = Grid->GridInfo();
    int Row = -1, Col = -1;
    for (int R = 0; R < View->DataRowCount(); ++R) {
      const TLabelNode *N = View->GetRowNode(R);
      if (Month.isEmpty() ? N->IsTotal() && !N->Parent() : !N->IsTotal() && N->GetCaption() == Month)
        Row = R;
    }
    for (int C = 0; C < int(View->DataColumns().size()); ++C)
      if (Col < 0 && View->GetColumnNode(C) && View->GetColumnNode(C)->GetCaption() == Category)
        Col = C;
    EXPECT_GE(Row, 0) << Month.toStdString();
    EXPECT_GE(Col, 0) << Category.toStdString();
    if (DataRow)
      *DataRow = Row;
    if (DataCol)
      *DataCol = Col;
    return DataCellCentre(Grid, Col, Row);
  }
  static QString Category(TMySQLConnection *C) {
    return ServerRows(C, QStringLiteral("SELECT nazwa FROM produkty WHERE id = 2")).value(0);
  }
  static QString Month(TMySQLConnection *C, int Id) {
    return ServerRows(C, QStringLiteral("SELECT nazwa FROM miesiace WHERE id = %1").arg(Id)).value(0);
  }
  // The server's sum of amounts and count of lines of category 2 in a month (0: all).
  static QStringList ServerCell(TMySQLConnection *C, int Month) {
    return ServerRows(C, QStringLiteral("SELECT CAST(SUM(p.kwota) AS CHAR), COUNT(*) FROM pozycje p JOIN zamowienia z "
                                        "ON z.id = p.zamowienie JOIN produkty t ON t.id = p.produkt "
                                        "WHERE t.kategoria = 2%1")
                             .arg(Month ? QStringLiteral(" AND MONTH(z.data) = %1").arg(Month) : QString()))
        .value(0)
        .split(u'|');
  }
};

TEST_F(CellToolsTest, MonitorLinesFollowTheMouseAndRewriteOnlyWhatChanged) {
  TDemo Demo;
  TTools T;
  OpenTools(Demo, T);
  TVorantisGrid *Grid = Demo.Window->Grid();
  const QString Cat = Category(Demo.Connection);
  const QString Sum = Grid->FunctionDefs()->Items(stSum)->DisplayName();
  const QString Plain = Grid->SubFunctionDefs()->Items(sstValue)->DisplayName();
  const struct {
    int Month;
  } Cases[] = {{3}, {7}, {0}};
  // Hidden monitor: the lines stay, only the chart is placed by the mouse.
  const QPoint First = CellPoint(Grid, Month(Demo.Connection, 3), Cat);
  const QPoint ChartBefore = T.Chart.pos();
  T.Tools->GridMouseMove(nullptr, {}, First.x(), First.y());
  EXPECT_TRUE(T.Monitor.isHidden());
  EXPECT_EQ(T.Monitor.Lines(), QStringList());
  // Beside the mouse, moved in where the screen ends.
  const QPoint Screen = Grid->InternalGrid()->mapToGlobal(First);
  const QRect Area = Grid->screen()->availableGeometry();
  EXPECT_EQ(T.Chart.pos(), QPoint(std::min(Screen.x() + T.Chart.width() / 2, Area.right() + 1 - T.Chart.width()),
                                  std::min(Screen.y() + T.Chart.height() / 2, Area.bottom() + 1 - T.Chart.height())));
  EXPECT_NE(T.Chart.pos(), ChartBefore);

  T.Tools->ShowCellMonitor();
  EXPECT_TRUE(T.Monitor.isVisible());
  EXPECT_EQ(T.Monitor.Memo->toPlainText(), u"Przesuń kursor myszy na tabelę przestawną ..."_qs);
  EXPECT_EQ(T.Monitor.AlphaBlendValue(), 200);
  EXPECT_NEAR(T.Monitor.windowOpacity(), 200 / 255.0, 0.01);
  QStringList Previous;
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Month);
    const QString MonthName = C.Month ? Month(Demo.Connection, C.Month) : QString();
    int Row = -1, Col = -1;
    const QPoint P = CellPoint(Grid, MonthName, Cat, &Row, &Col);
    const QStringList Server = ServerCell(Demo.Connection, C.Month);
    const QStringList Lines = CellMonitorLines(*Grid, Row, Col);
    ASSERT_EQ(Lines.size(), 7) << Lines.join(u'\n').toStdString();
    // The active dimensions in the view's order.
    const std::map<QString, QString> Members{{u"Miesiąc"_qs, C.Month ? MonthName : u"SubTotal"_qs},
                                             {u"Produkt"_qs, Cat}};
    QStringList Expected;
    TGridInfo *View = Grid->GridInfo();
    ASSERT_EQ(View->ActiveCount(), 2);
    for (int I = 0; I < View->ActiveCount(); ++I) {
      const QString Name = View->ActiveState(I)->DisplayName();
      Expected << Name + u": "_qs + Members.at(Name);
    }
    Expected << u" "_qs << u"Podsumowanie: Kwota"_qs << u"Funkcja: "_qs + Sum << u"Podfunkcja: "_qs + Plain;
    EXPECT_EQ(Lines.mid(0, 6), Expected);
    ASSERT_TRUE(Lines[6].startsWith(u"Wartość: "_qs));
    // The server's sum, as the cell shows it (its format; no double's noise).
    EXPECT_TRUE(ShowsAmount(Lines[6], Server[0].toDouble())) << Lines[6].toStdString();
    EXPECT_EQ(Lines[6].mid(9), DataCellText(Grid, Col, Row));
    // The memo is written through the mouse move: the pure function's lines.
    T.Tools->GridMouseMove(nullptr, {}, P.x(), P.y());
    EXPECT_EQ(T.Monitor.Lines(), Lines);
    EXPECT_EQ(T.Monitor.SetLines(Lines), 0) << "the same cell rewrites nothing";
    if (!Previous.isEmpty()) {
      EXPECT_EQ(T.Monitor.SetLines(Previous), 2) << "another month: its line and the value";
      T.Tools->GridMouseMove(nullptr, {}, P.x(), P.y());
      EXPECT_EQ(T.Monitor.Lines(), Lines);
    }
    Previous = Lines;
  }
  // Fewer lines than shown: the rest goes.
  EXPECT_EQ(T.Monitor.SetLines({u"a"_qs}), 1);
  EXPECT_EQ(T.Monitor.Lines(), QStringList{u"a"_qs});
  // The cube closing takes its cell's lines away.
  T.Tools->CubeClosing();
  EXPECT_EQ(T.Monitor.Memo->toPlainText(), u"Przesuń kursor myszy na tabelę przestawną ..."_qs);
}

TEST_F(CellToolsTest, PopupItemsOnDataCellsOnlyAndTheirDrillThroughAndChart) {
  TDemo Demo;
  TTools T;
  OpenTools(Demo, T);
  TVorantisGrid *Grid = Demo.Window->Grid();
  TInternalGrid *Inner = Grid->InternalGrid();
  Grid->SetOnGetPopupMenu([&](TObject *S, TGetPopupMenuArgs &A) { T.Tools->GridGetPopupMenu(S, A); });
  QStringList Shown;
  std::function<void(TPopupMenu &)> OnMenu;
  TPopupMenuCatcher Menus;
  Menus.OnMenu = [&](TPopupMenu &M) {
    for (int I = 0; I < M.Items()->Count(); ++I)
      Shown << M.Items()->Items(I)->Caption();
    if (OnMenu)
      OnMenu(M);
  };
  const QString Cat = Category(Demo.Connection);
  const QString March = Month(Demo.Connection, 3);
  int DataRow = -1, DataCol = -1;
  const QPoint Data = CellPoint(Grid, March, Cat, &DataRow, &DataCol);
  const QStringList Items{u"Drąż dane z celki..."_qs, u"Drąż dane z celki dla wymiarów"_qs,
                          u"Pokaż diagram dystrybucji"_qs};
  // The row label beside the cell and the top header cell above it: no items there.
  int GridCol = DataCol, GridRow = DataRow;
  Inner->DataToGrid(GridCol, GridRow);
  const auto Center = [&](int Col, int Row) {
    const TRect R = Inner->CellBounds(Col, Row);
    return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  };
  const struct {
    const char *Name;
    QPoint At;
    bool Data;
  } Cases[] = {
      {"data cell", Data, true},
      {"row label", Center(0, GridRow), false},
      {"column header", Center(GridCol, 0), false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Shown.clear();
    GuiTest::Click(Inner, C.At, Qt::RightButton);
    ASSERT_TRUE(T.Tools->PopupRequest());
    EXPECT_EQ(T.Tools->PopupRequest()->CellKind == gckData, C.Data);
    int Found = 0;
    for (const QString &I : Items)
      Found += Shown.contains(I);
    EXPECT_EQ(Found, C.Data ? 3 : 0) << Shown.join(u", "_qs).toStdString();
  }

  // The first two items: the drill-through form with the cell's rows, counted as the
  // server counts them.
  const QStringList Server = ServerCell(Demo.Connection, 3);
  for (int Item : {0, 1}) {
    SCOPED_TRACE(Item);
    QString Label;
    int Rows = -1;
    OnMenu = [&](TPopupMenu &M) {
      WhenModal<TMyFactTableEditor>([&](TMyFactTableEditor &Form) {
        Label = Form.lbRecordCount->text();
        Rows = Form.GetDataSet() ? Form.GetDataSet()->RecordCount() : -1;
        Form.SetModalResult(mrOk);
      });
      M.Items()->Items(M.Items()->Count() - 3 + Item)->Click();
    };
    GuiTest::Click(Inner, Data, Qt::RightButton);
    EXPECT_EQ(Label, u"Liczba pozycji = "_qs + Server[1]);
    EXPECT_EQ(QString::number(Rows), Server[1]);
  }

  // The third: the chart of the amounts' distribution, fading in from 0.
  std::vector<double> Amounts;
  for (const QString &V :
       ServerRows(Demo.Connection, QStringLiteral("SELECT CAST(p.kwota AS CHAR) FROM pozycje p JOIN zamowienia z "
                                                  "ON z.id = p.zamowienie JOIN produkty t ON t.id = p.produkt "
                                                  "WHERE t.kategoria = 2 AND MONTH(z.data) = 3")))
    Amounts.push_back(V.toDouble());
  const QString AmountFormat = Grid->SummarySettings()
                                   ->Items(Grid->GridInfo()->DataColumns()[size_t(DataCol)]->SummaryIndex())
                                   ->GetFunctionInfo(stSum)
                                   ->SubFunction(sstValue)
                                   ->FormatString();
  ASSERT_FALSE(AmountFormat.isEmpty());
  OnMenu = [&](TPopupMenu &M) { M.Items()->Items(M.Items()->Count() - 1)->Click(); };
  GuiTest::Click(Inner, Data, Qt::RightButton);
  EXPECT_TRUE(T.Chart.isVisible());
  ASSERT_EQ(T.Chart.Series1->Count(), 9);
  const auto Reference = ReferenceBins(Amounts);
  for (int K = 0; K < 9; ++K) {
    SCOPED_TRACE(K);
    EXPECT_EQ(int(T.Chart.Series1->Value(K)), Reference[size_t(K)].Count);
    // The bound in the amount's format, without a double's noise ("72,91", not "72,9066666666667").
    EXPECT_EQ(T.Chart.Series1->Label(K), FormatFloat(AmountFormat, Reference[size_t(K)].Bound));
  }
  // Fading by hand: one step a tick up to 120, where the timer stops.
  T.Tools->AlphaTimer().stop();
  T.Tools->AlphaTimer().start();
  EXPECT_EQ(T.Chart.AlphaBlendValue(), 0);
  for (int Tick = 1; Tick <= 119; ++Tick)
    T.Tools->AlphaTimerTimer();
  EXPECT_EQ(T.Chart.AlphaBlendValue(), 119);
  EXPECT_TRUE(T.Tools->AlphaTimer().isActive());
  T.Tools->AlphaTimerTimer();
  EXPECT_EQ(T.Chart.AlphaBlendValue(), 120);
  EXPECT_FALSE(T.Tools->AlphaTimer().isActive());
  T.Tools->AlphaTimerTimer();
  EXPECT_EQ(T.Chart.AlphaBlendValue(), 120);
  EXPECT_NEAR(T.Chart.windowOpacity(), 120 / 255.0, 0.01);
  // Shown already: a request shows the cell asked for, fading in again (the request
  // before was ignored, and a chart following the mouse kept an earlier cell's); the
  // mouse hides it (the chart does not follow the mouse unless the settings say so).
  T.Tools->ShowDistributionChart();
  EXPECT_EQ(T.Chart.AlphaBlendValue(), 0);
  EXPECT_TRUE(T.Chart.isVisible());
  ASSERT_EQ(T.Chart.Series1->Count(), 9);
  for (int K = 0; K < 9; ++K)
    EXPECT_EQ(int(T.Chart.Series1->Value(K)), Reference[size_t(K)].Count) << K;
  T.Tools->GridMouseMove(nullptr, {}, Data.x(), Data.y());
  EXPECT_TRUE(T.Chart.isHidden());

  // The grid's own drill-through (a double click) opens the same form.
  Grid->SetOnGetFactTableEditor([&](TObject *S, TOnGetFactTableEditorEventArgs &A) {
    T.Tools->GridGetFactTableEditor(S, A);
  });
  QString Label;
  WhenModal<TMyFactTableEditor>([&](TMyFactTableEditor &Form) {
    Label = Form.lbRecordCount->text();
    Form.SetModalResult(mrCancel);
  });
  GuiTest::DoubleClick(Inner, Data);
  EXPECT_EQ(Label, u"Liczba pozycji = "_qs + Server[1]);
}

// The visual settings, the drill-through form and the metafile preview run through the
// modal runner: a test answers them, and a run without a user is never left waiting.
TEST_F(CellToolsTest, ItsDialogsRunThroughTheModalRunner) {
  TDemo Demo;
  TTools T;
  OpenTools(Demo, T);
  TVorantisGrid *Grid = Demo.Window->Grid();
  Grid->SetOnGetPopupMenu([&](TObject *S, TGetPopupMenuArgs &A) { T.Tools->GridGetPopupMenu(S, A); });
  const auto Old = TPopupMenu::SetPopupHook([](TPopupMenu &, QPoint) {});
  const TScopeExit Restore([&] { TPopupMenu::SetPopupHook(Old); });
  GuiTest::Click(Grid->InternalGrid(), CellPoint(Grid, Month(Demo.Connection, 3), Category(Demo.Connection)),
                 Qt::RightButton);
  ASSERT_TRUE(T.Tools->PopupRequest());
  const struct {
    const char *Name;
    std::function<void()> Open;
    QString Form; // the class the runner ran
  } Cases[] = {
      {"visual settings", [&] { T.Tools->ShowVisualSettings(); }, T.Settings.metaObject()->className()},
      {"drill-through", [&] { T.Tools->DrillThrough(TCellDrill::Facts); },
       TMyFactTableEditor::staticMetaObject.className()},
      {"metafile preview", [] { ShowMetafilePreview(QPicture()); }, TfmPreview::staticMetaObject.className()},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    GuiTest::TDriverScope Driver;
    QString Ran;
    Driver->Script = [&](TForm &F) {
      Ran = QString::fromLatin1(F.metaObject()->className());
      F.SetModalResult(mrCancel);
    };
    const GuiTest::TModalFallback Fallback;
    C.Open();
    EXPECT_EQ(Driver->Forms, 1);
    EXPECT_EQ(Ran, C.Form);
  }
}

TEST_F(CellToolsTest, SettingsRoundTripCancelAndAWrongNumber) {
  TDemo Demo;
  TTools T;
  OpenTools(Demo, T);
  TVorantisGrid *Grid = Demo.Window->Grid();
  TVisualSettings *VS = Grid->VisualSettings();
  const auto Snapshot = [&] {
    const TGridVisualValues V = TGridVisualValues::Read(*VS, T.Tools->ChartFollowsMouse());
    return QStringList{QString::number(V.VisualStyle), QString::number(V.ColorSchema),
                       QString::number(V.PivotWidth),  QString::number(V.DimPanelLines),
                       QString::number(V.DataColor),   QString::number(V.ShowPopups),
                       QString::number(V.WordWrap),    QString::number(V.LowestSubLevelNode),
                       V.DataFont->Name(),             QString::number(V.ChartFollowsMouse)};
  };
  const QStringList Original = Snapshot();
  // What the dialog shows on opening, and what is typed into it before it closes.
  struct TStep {
    const char *Name;
    QString PivotWidth;
    TModalResult Close;
    bool Raises;
  };
  const TStep Steps[] = {
      {"cancel", u"222"_qs, mrCancel, false},
      {"a wrong number", u"12x"_qs, mrOk, true},
      {"ok", u"222"_qs, mrOk, false},
  };
  for (const TStep &S : Steps) {
    SCOPED_TRACE(S.Name);
    const QStringList Before = Snapshot();
    QStringList ShownOnOpening;
    WhenModal<TSettingsFRM>([&](TSettingsFRM &Dialog) {
      TSettingsFRM *F = &Dialog;
      ShownOnOpening = QStringList{F->nPivotWidth->text(), F->nPivotLines->text(),
                                   QString::number(F->rbXP->isChecked()),
                                   QString::number(F->cbChartVisible->isChecked())};
      F->nPivotWidth->setText(S.PivotWidth);
      F->nPivotLines->setText(u"2"_qs);
      F->rbXP->setChecked(!F->rbXP->isChecked());
      F->rbNormal->setChecked(!F->rbXP->isChecked());
      F->rbHighestIsCold->setChecked(true);
      F->WordWrapCB->setChecked(!F->WordWrapCB->isChecked());
      F->cbChartVisible->setChecked(true);
      F->DataColorPanel->SetColor(0x123456);
      TFont Font;
      Font.SetName(u"Courier"_qs);
      F->DataColorPanel->SetLabelFont(Font);
      F->SetModalResult(S.Close);
    });
    bool Raised = false;
    try {
      T.Tools->ShowVisualSettings();
    } catch (const Exception &) {
      Raised = true;
    }
    EXPECT_EQ(Raised, S.Raises);
    EXPECT_EQ(ShownOnOpening, (QStringList{Before[2], Before[3], QString::number(Before[0] == u"1"),
                                           Before[9]}));
    if (S.Close != mrOk || S.Raises) {
      EXPECT_EQ(Snapshot(), Before) << "nothing written";
      continue;
    }
    EXPECT_EQ(Snapshot(), (QStringList{Original[0] == u"1" ? u"0"_qs : u"1"_qs, QString::number(xhcHighestIsCold),
                                       u"222"_qs, u"2"_qs, QString::number(0x123456), Original[5],
                                       Original[6] == u"1" ? u"0"_qs : u"1"_qs, Original[7], u"Courier"_qs,
                                       u"1"_qs}));
  }
}

} // namespace

// The preview's save cut the old file to 4,096 bytes on a full disk, overwrote a 0444
// file and made a dangling link's target.
KELMO_SAVE_RULES_TESTS(PreviewSaveRules, SavePreviewPicture)
