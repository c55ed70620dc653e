// The list grid with row numbers at 1920 x 1080 over a client data set of 100,000 and
// 1,000,000 records (an integer key and a Polish text), with a quick filter set (the
// key below 1,000,000 of 2,000,000: about half the records) beside the same without
// it, in the same run:
//   FilterPageDown  a page down with its repaint, the cursor in the middle of the view
//                   and near its end (every painted row asks its record number)
//   FilterTitleClick a click on the key's title (the sort agent adds the index), then
//                   the repaint, the cursor in the middle of the view before it
// Target: filtered at most 1.5 x unfiltered. Every answer is checked against the
// records filtered and sorted by hand: the record number and record under the cursor,
// the count and the order.
// Run: build/bench/framework/controls/bench_framework_controls --benchmark_filter=Filter

#include "bench/BenchSize.h"
#include "bench/framework/controls/ControlsBenchApp.h"

#include "framework/controls/JDBGrid.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/IndexDefs.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <random>

// A namespace of its own: the folder's benchmarks build as one unit.
namespace GridFilterBench {

const int64_t Small = BenchSize(100000, 2000);
const int64_t Large = BenchSize(1000000, 4000);
const int Repetitions = int(BenchSize(5, 1));
constexpr int KeyLimit = 1000000;
const QString FilterText = QStringLiteral("INTKEY < %1").arg(KeyLimit);

struct TFilterGrid {
  QApplication &App = BenchApp(); // before any widget
  TClientDataSet Data;
  TDataSource Source;
  QWidget Window;
  TGridList *Grid;
  QImage Image{1920, 1080, QImage::Format_ARGB32_Premultiplied};
  std::vector<int> Keys;     // per record, in the order added
  std::vector<int> Accepted; // the records the filter lets through, in that order

  explicit TFilterGrid(int64_t Records) {
    Data.FieldDefs().Add(QStringLiteral("INTKEY"), ftInteger);
    Data.FieldDefs().Add(QStringLiteral("TEXTKEY"), ftString, 40);
    Data.CreateDataSet();
    Data.SetLogChanges(false);
    std::mt19937 Rng(4242);
    static const char16_t *const Words[] = {u"Nowak", u"Wiśniewska", u"Dąbrowski", u"Łącka", u"Żak"};
    for (int64_t I = 0; I < Records; ++I) {
      const int K = int(Rng() % 2000000);
      Keys.push_back(K);
      if (K < KeyLimit)
        Accepted.push_back(int(I));
      Data.AppendRecord({K, Variant(QString::fromUtf16(Words[K % 5]) + u' ' + QString::number(K % 977))});
    }
    Data.SetLogChanges(true);
    Data.SetFilter(FilterText);
    Data.First();
    Window.resize(1920, 1080);
    Grid = new TGridList(&Window);
    Grid->setGeometry(0, 0, 1920, 1080);
    Grid->SetSortWhenTitleClick(true);
    Source.SetDataSet(&Data);
    Grid->SetDataSource(&Source);
    Window.show();
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  void Render() { Grid->render(&Image); }
  // The records' own order, the sort indexes dropped, the filter on or off; the window
  // active (the grid takes a click only with the focus).
  void Reset(bool Filtered) {
    Window.activateWindow();
    QApplication::processEvents();
    Data.SetFiltered(Filtered);
    TIndexDefs *Defs = Data.IndexDefs();
    Defs->Update();
    QStringList Names;
    for (int I = 0; I < Defs->Count(); ++I)
      if (Defs->GetItem(I)->Name().startsWith(QStringLiteral("CURRENT_SORT")))
        Names << Defs->GetItem(I)->Name();
    Data.SetIndexName(QString());
    for (const QString &N : Names)
      Data.DeleteIndex(N);
    Data.First();
    Render();
  }
  // The records the view shows, in the records' own order.
  int64_t Shown(bool Filtered) const { return Filtered ? int64_t(Accepted.size()) : int64_t(Keys.size()); }
  // The record shown at number No (1-based) of the unsorted view.
  int RecordAt(bool Filtered, int64_t No) const { return Filtered ? Accepted[size_t(No - 1)] : int(No - 1); }
  int Key() const { return Data.FieldByName(QStringLiteral("INTKEY"))->AsInteger(); }
  // The cursor on number No with its repaint, and the view right there.
  bool GoTo(bool Filtered, int64_t No) {
    Data.SetRecNo(int(No));
    Render();
    return Data.RecNo() == No && Key() == Keys[size_t(RecordAt(Filtered, No))];
  }
  void PageDown() {
    QKeyEvent Down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(Grid, &Down);
    Render();
  }
  void ClickTitle() {
    const TRect R = Grid->CellBounds(Grid->DataToRawColumn(0), 0);
    const QPointF P((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    QMouseEvent Press(QEvent::MouseButtonPress, P, Grid->mapToGlobal(P), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(Grid, &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, P, Grid->mapToGlobal(P), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(Grid, &Release);
    Render();
  }
  // The grid's number of the cursor's row is the data set's.
  bool NumberShown() const {
    const int Row = Grid->TitleOffset() + Grid->DataLink()->ActiveRecord();
    return Grid->RowNumberAt(Row) == Data.RecNo();
  }
};

TFilterGrid &FilterGrid(int64_t Records) {
  // Left to the end of the process with the application.
  static std::map<int64_t, TFilterGrid *> Grids;
  TFilterGrid *&G = Grids[Records];
  if (!G)
    G = new TFilterGrid(Records);
  return *G;
}

enum TPlace : int { pMiddle, pEnd };

// Arguments: records, filtered (0/1), place (middle/end).
void BM_FilterPageDown(benchmark::State &State) {
  TFilterGrid &G = FilterGrid(State.range(0));
  const bool Filtered = State.range(1) != 0;
  G.Reset(Filtered);
  const int64_t Shown = G.Shown(Filtered);
  const int Page = std::max(1, G.Grid->VisibleDataRowCount());
  // Room for some pages before the end; the end's start leaves about twenty.
  const int64_t Start = State.range(2) == pMiddle ? Shown / 2 : std::max<int64_t>(1, Shown - 21 * int64_t(Page));
  const int64_t Pages = std::max<int64_t>(1, (Shown - Start) / Page - 1);
  bool Right = G.GoTo(Filtered, Start);
  int64_t Moved = 0;
  int64_t Expected = Start;
  for (auto _ : State) {
    if (Moved == Pages) {
      State.PauseTiming();
      Right = Right && G.GoTo(Filtered, Start);
      Moved = 0;
      State.ResumeTiming();
    }
    const int64_t Before = G.Data.RecNo();
    G.PageDown();
    ++Moved;
    Expected = Before + Page;
  }
  Right = Right && G.Data.RecNo() == Expected && G.Key() == G.Keys[size_t(G.RecordAt(Filtered, Expected))] &&
          G.NumberShown() && G.Data.RecordCount() == Shown;
  if (!Right)
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_FilterPageDown)
    ->ArgsProduct({{Small, Large}, {0, 1}, {pMiddle, pEnd}})
    ->ArgNames({"records", "filtered", "middle_end"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// Arguments: records, filtered (0/1).
void BM_FilterTitleClick(benchmark::State &State) {
  TFilterGrid &G = FilterGrid(State.range(0));
  const bool Filtered = State.range(1) != 0;
  const int64_t Shown = G.Shown(Filtered);
  bool Right = true;
  for (auto _ : State) {
    State.PauseTiming();
    G.Reset(Filtered);
    Right = Right && G.GoTo(Filtered, Shown / 2);
    const int Held = G.Key();
    State.ResumeTiming();
    G.ClickTitle();
    State.PauseTiming();
    // The same record under the cursor, numbered where the sorted view has it.
    Right = Right && G.Key() == Held && G.NumberShown();
    State.ResumeTiming();
  }
  // The view: the accepted keys in ascending order.
  std::vector<int> Sorted;
  for (int64_t No = 1; No <= Shown; ++No)
    Sorted.push_back(G.Keys[size_t(G.RecordAt(Filtered, No))]);
  std::stable_sort(Sorted.begin(), Sorted.end());
  const int Probe = int(Shown / 3);
  Right = Right && G.Data.RecordCount() == Shown && G.Grid->SortColumn() == 0 && G.Grid->SortAscending();
  if (Right) {
    G.Data.SetRecNo(Probe + 1);
    Right = G.Key() == Sorted[size_t(Probe)];
  }
  if (!Right)
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_FilterTitleClick)
    ->ArgsProduct({{Small, Large}, {0, 1}})
    ->ArgNames({"records", "filtered"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

} // namespace GridFilterBench
