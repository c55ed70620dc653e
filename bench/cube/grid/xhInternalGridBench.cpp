// The cube grid painting a view of 10,000,000 facts: 100,000 customers on the rows,
// twelve months on the columns, two summaries (amount, qty) each with Sum and Average
// (52 data columns with the totals), into a 1920 x 1080 image. A frame computes and
// paints only the shown cells and the header nodes reaching into them, so a full repaint
// costs the same at the top, the middle and the end of the rows; so does Page Down with
// its repaint. The anchor is the same number of cells filled and lettered with QPainter
// from ready texts. Also: the first frame after a relayout, the relayout with word wrap
// off and on, and each first run in a fresh process (first_ms).

#include "bench/cube/engine/SalesCube.h"
#include "bench/cube/grid/GridBenchApp.h"

#include "cube/grid/xhInternalGridCube.h"
#include "platform/rtl/FormatFloat.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {

const int GridCustomers = int(BenchSize(100000, 1000));
const int GridRepetitions = int(BenchSize(5, 1));

// Stands for the pivot grid control: owns the view model and the grid and hands the
// view's change message to the grid.
class TBenchHost : public QWidget {
public:
  TInternalGrid *Grid = nullptr;

protected:
  bool event(QEvent *E) override {
    if (E->type() == TMessageEvent::EventType() && Grid)
      return QCoreApplication::sendEvent(Grid, E);
    return QWidget::event(E);
  }
};

struct TGridView {
  QApplication &App = GridBenchApp(); // before any widget
  TComponent Owner;
  TVorantis *Cube = new TVorantis(&Owner);
  TBenchHost Host;
  TGridInfo *View;
  TInternalGrid *Grid;
  QImage Image{1920, 1080, QImage::Format_ARGB32_Premultiplied};
  // Amount and facts of each customer in the first month (the grand total last), summed
  // as the facts come.
  std::vector<double> FirstMonth;
  std::vector<int> FirstMonthFacts;

  TGridView() : FirstMonth(size_t(GridCustomers) + 1), FirstMonthFacts(size_t(GridCustomers) + 1) {
    View = new TGridInfo(&Host);
    Grid = new TInternalGrid(&Host, View);
    Host.Grid = Grid;
    Host.resize(1920, 1080);
    Grid->setGeometry(0, 0, 1920, 1080);
    Cube->Options()->SetShowProgressBar(false);
    TSyntheticCube C;
    QStringList Names;
    // Every tenth customer has a caption that wraps in its column.
    for (int I = 0; I < GridCustomers; ++I)
      Names << (I % 10 ? QStringLiteral("Customer %1").arg(I)
                       : QStringLiteral("Customer %1 of the northern sales region").arg(I));
    C.Dims = {{u"customer"_qs, GridCustomers, dgRow, {}, dsDatabase, Names}, {u"month"_qs, Months, dgCol}};
    C.Summaries = {u"amount"_qs, u"qty"_qs};
    C.Rows = SalesRows();
    C.Row = [this](int32_t R, int32_t *M, double *V) {
      const uint64_t I = uint64_t(R) * 8;
      M[0] = int32_t(Mix(I) % uint64_t(GridCustomers));
      M[1] = int32_t(Mix(I + 1) % Months);
      V[0] = double(Mix(I + 4) % 1000000) / 100;
      V[1] = double(Mix(I + 5) % 100);
      if (M[1] == 0) {
        FirstMonth[size_t(M[0])] += V[0];
        FirstMonth.back() += V[0];
        ++FirstMonthFacts[size_t(M[0])];
        ++FirstMonthFacts.back();
      }
    };
    View->SetCube(Cube);
    Grid->SetCube(Cube);
    C.LoadInto(*Cube);
    for (int S = 0; S < View->SummarySettings()->Count(); ++S)
      View->SummarySettings()->Items(S)->GetFunctionInfo(stAverage)->SetVisible(true);
    Host.show();
    Deliver();
  }

  static void Deliver() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  void Render() { Grid->render(&Image); }
  int MaxTop() const { return Grid->Geometry().MaxTopLeft().Y; }
  int TopOf(int Where) const {
    return Where == 0 ? Grid->FixedRows() : Where == 1 ? (Grid->FixedRows() + MaxTop()) / 2 : MaxTop();
  }

  // The text painted in the first shown row's first data cell (the first month's amount)
  // is that customer's sum (or the grand total's on the last row).
  bool FirstCellRight() {
    QString Text;
    int Row = -1;
    Grid->OnDrawCell = [&](TObject *, TDrawCellEventArgs &A) {
      if (A.CellKind == gckData && A.Col == 0 && Row < 0) {
        Row = A.Row;
        Text = A.Text;
      }
    };
    Render();
    Grid->OnDrawCell = nullptr;
    if (Row < 0 || Row != Grid->TopRow() - Grid->FixedRows())
      return false;
    const size_t Customer = size_t(std::min(Row, GridCustomers));
    return Text == (FirstMonthFacts[Customer] ? FormatFloat(QStringLiteral("0.00"), FirstMonth[Customer]) : QString());
  }
};

TGridView &GridView() {
  // Left to the end of the process with the application: widgets destroyed by the
  // exit handlers would outlive parts of Qt.
  static TGridView &V = *new TGridView;
  return V;
}

void BM_FullRepaint(benchmark::State &State) {
  TGridView &V = GridView();
  V.Grid->SetTopRow(V.TopOf(int(State.range(0))));
  Run(State, [&] { V.Render(); });
  if (!V.FirstCellRight() || V.View->RowLeaves().size() != size_t(GridCustomers) + 1 ||
      V.View->DataColumns().size() != 52)
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_FullRepaint)->Arg(0)->Arg(1)->Arg(2)->ArgName("top_middle_end")->Unit(benchmark::kMillisecond)
    ->Repetitions(GridRepetitions);

void BM_PageDownAndRepaint(benchmark::State &State) {
  TGridView &V = GridView();
  V.Grid->SetTopRow(V.Grid->FixedRows());
  V.Grid->SetRow(V.Grid->FixedRows());
  int Pages = 0;
  const int Page = V.Grid->Geometry().Vert().LastFullVisibleCell - V.Grid->TopRow();
  auto PageDown = [&] {
    if (V.Grid->TopRow() + 2 * Page >= V.MaxTop()) {
      V.Grid->SetTopRow(V.Grid->FixedRows());
      V.Grid->SetRow(V.Grid->FixedRows());
      Pages = 0;
    }
    QKeyEvent Key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(V.Grid, &Key);
    ++Pages;
    V.Render();
  };
  Run(State, PageDown);
  if (V.Grid->TopRow() != V.Grid->FixedRows() + Pages * Page || !V.FirstCellRight())
    State.SkipWithError("wrong answer");
  State.counters["rows_per_page"] = Page;
}
BENCHMARK(BM_PageDownAndRepaint)->Unit(benchmark::kMillisecond)->Repetitions(GridRepetitions);

// The view's relayout message (code 2) and the frame that follows.
void BM_FirstFrameAfterRelayout(benchmark::State &State) {
  TGridView &V = GridView();
  Run(State, [&] {
    V.Grid->ViewChanged(TWParam(TViewChange::Relayout));
    V.Render();
  });
  if (!V.FirstCellRight())
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_FirstFrameAfterRelayout)->Unit(benchmark::kMillisecond)->Repetitions(GridRepetitions);

// The grid's relayout alone: the row heights of 100,001 rows, all default without word
// wrap, every caption wrapped to its column with it.
template <bool Wrap> void BM_Relayout(benchmark::State &State) {
  TGridView &V = GridView();
  V.View->SetWordWrap(Wrap);
  V.Deliver();
  Run(State, [&] { V.Grid->Relayout(); });
  const int Tall = V.Grid->RowHeights(V.Grid->FixedRows());
  if (Wrap != (Tall > V.Grid->DefaultRowHeight()) || V.Grid->RowHeights(V.Grid->FixedRows() + 1) != 20)
    State.SkipWithError("wrong row heights");
  V.View->SetWordWrap(false);
  V.Deliver();
}
BENCHMARK(BM_Relayout<false>)->Name("BM_Relayout/word_wrap:0")->Unit(benchmark::kMillisecond)
    ->Repetitions(GridRepetitions);
BENCHMARK(BM_Relayout<true>)->Name("BM_Relayout/word_wrap:1")->Unit(benchmark::kMillisecond)
    ->Repetitions(GridRepetitions);

// The floor: the shown data cells and header cells of one frame filled, lined and
// lettered with QPainter from texts made beforehand.
void BM_FrameFloor(benchmark::State &State) {
  TGridView &V = GridView();
  V.Grid->SetTopRow(V.TopOf(1));
  const TGridGeometry &G = V.Grid->Geometry();
  const TAxisMetrics H = G.Horz(), Vert = G.Vert();
  struct TCell {
    QRect Rect;
    QString Text;
  };
  std::vector<TCell> Cells;
  for (int R = 0; R < V.Grid->RowCount() && (R < V.Grid->FixedRows() || Vert.Start(R) < Vert.GridExtent); ++R) {
    if (R >= V.Grid->FixedRows() && R < V.Grid->TopRow())
      continue;
    for (int C = 0; C < V.Grid->ColCount() && H.Start(C) < H.GridExtent; ++C)
      Cells.push_back({QRect(int(H.Start(C)), int(Vert.Start(R)), G.Cols.Extent(C), G.Rows.Extent(R)),
                       FormatFloat(QStringLiteral("0.00"), R * 1000.0 + C)});
  }
  QPainter P(&V.Image);
  const QColor Fill(255, 255, 225), Line(192, 192, 192);
  auto Frame = [&] {
    for (const TCell &C : Cells) {
      P.fillRect(C.Rect, Fill);
      P.fillRect(C.Rect.right() + 1, C.Rect.top(), 1, C.Rect.height() + 1, Line);
      P.fillRect(C.Rect.left(), C.Rect.bottom() + 1, C.Rect.width(), 1, Line);
      P.drawText(C.Rect.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, C.Text);
    }
  };
  Run(State, Frame);
  State.counters["cells"] = double(Cells.size());
}
BENCHMARK(BM_FrameFloor)->Unit(benchmark::kMillisecond)->Repetitions(GridRepetitions);

} // namespace
