// What a user waits for on the sales cube (SalesCube.h): attaching a view with
// every dimension on the rows, expanding one node of 1,000 children, and
// expanding every node of a dimension, each up to the repainted window (the
// cell values of 40 data rows). Each times cold levels (none cached) and
// reports its first run in the process as "first_ms" besides the warm loop;
// duckdb/compare.mjs runs each in a fresh process beside DuckDB's GROUP BY of
// the level shown. Memory: the peak resident memory the operation added and
// the heap it still holds afterwards, next to the bytes of the levels it cached.

#include "bench/cube/engine/SalesCube.h"

#include "cube/engine/xhHeaderNodes.h"

#include <QFile>

#include <chrono>
#include <cstring>
#include <malloc.h>
#include <memory>

namespace {

// Resident memory in bytes: now ("VmRSS") or at its peak ("VmHWM").
double StatusBytes(const char *Field) {
  QFile Status(QStringLiteral("/proc/self/status"));
  if (!Status.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &Line : Status.readAll().split('\n'))
    if (Line.startsWith(Field))
      return Line.mid(int(strlen(Field))).trimmed().split(' ').value(0).toDouble() * 1024;
  return 0;
}

// The peak starts again from the present (Linux: 5 into clear_refs).
void ResetPeak() {
  QFile Refs(QStringLiteral("/proc/self/clear_refs"));
  if (Refs.open(QIODevice::WriteOnly))
    Refs.write("5");
}

// Resident bytes once the heap gave back what it holds free: the memory in use.
double HeldBytes() {
  malloc_trim(0);
  return StatusBytes("VmRSS:");
}

// Times one cold operation; the first is kept with the memory it added: at
// its peak (resident) and what the heap still holds after it, beside the
// bytes of the levels it added to the cache.
struct TColdRun {
  double FirstMs = -1, PeakAddedBytes = 0, HeldAfter = 0, CacheAddedBytes = 0;
  template <class TBody> void Time(benchmark::State &State, TGridInfo *View, TBody &&Body) {
    const bool First = FirstMs < 0;
    const double Before = First ? HeldBytes() : 0;
    const double CacheBefore = First && View->SummaryStates() ? double(View->SummaryStates()->CacheBytes(false)) : 0;
    if (First)
      ResetPeak();
    State.ResumeTiming();
    const auto T0 = std::chrono::steady_clock::now();
    Body();
    const double Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
    State.PauseTiming();
    if (First) {
      FirstMs = Ms;
      PeakAddedBytes = StatusBytes("VmHWM:") - Before;
      HeldAfter = HeldBytes() - Before;
      CacheAddedBytes = double(View->SummaryStates()->CacheBytes(false)) - CacheBefore;
    }
  }
  void Report(benchmark::State &State, const TGridInfo &View) const {
    State.counters["first_ms"] = FirstMs;
    State.counters["peak_added_mb"] = PeakAddedBytes / (1 << 20);
    State.counters["held_mb"] = HeldAfter / (1 << 20);
    State.counters["cache_added_mb"] = CacheAddedBytes / (1 << 20);
    State.counters["cache_mb"] = double(View.SummaryStates()->CacheBytes(false)) / (1 << 20);
    int64_t Cells = 0;
    for (int I = 0; I < View.SummaryStates()->LevelCount(); ++I)
      Cells += View.SummaryStates()->LevelKeys(I).Count();
    State.counters["cached_cells"] = double(Cells);
  }
};

// The cells a window of 40 data rows from FirstRow shows, every data column; their sum.
double PaintWindow(TGridInfo &View, int FirstRow) {
  const int Last = std::min(FirstRow + 40, int(View.RowLeaves().size()));
  double Sum = 0;
  for (int Col = 0; Col < std::max<int>(1, int(View.DataColumns().size())); ++Col) {
    int Summary;
    TFunction Function;
    TSubFunction Sub;
    View.GetColumnSummary(Col, Summary, Function, Sub);
    for (int Row = FirstRow; Row < Last; ++Row) {
      double V;
      if (View.GetCellValue(View.GetRowNode(Row), View.GetColumnNode(Col), Summary, Function, Sub, V))
        Sum += V;
    }
  }
  return Sum;
}

// The amount of the given row nodes under the column total (or without columns).
double AmountOf(TGridInfo &View, const std::vector<TLabelNode *> &Rows) {
  TLabelNode *Column = View.ColumnLeaves().empty() ? nullptr : View.ColumnLeaves().back();
  double Sum = 0;
  for (const TLabelNode *N : Rows) {
    double V;
    if (!N->IsTotal() && View.GetCellValue(N, Column, 0, stSum, sstValue, V))
      Sum += V;
  }
  return Sum;
}

bool Near(double A, double B) { return std::fabs(A - B) <= 1e-6 * std::max(std::fabs(A), std::fabs(B)); }

// Every dimension on the rows (the cube's own layout), nothing opened: the
// window shows the products with the grand total.
void BM_AttachDefaultLayout(benchmark::State &State) {
  TSales &S = Sales();
  for (int D = 0; D < 4; ++D)
    S.Cube->Dimensions()->Items(D)->DimGroup = dgRow;
  std::unique_ptr<TComponent> Owner;
  TGridInfo *View = nullptr;
  static TColdRun Cold;
  double Shown = 0;
  for (auto _ : State) {
    State.PauseTiming();
    Owner.reset();
    Owner = std::make_unique<TComponent>();
    View = new TGridInfo(Owner.get());
    Cold.Time(State, View, [&] {
      View->SetCube(S.Cube);
      Shown = PaintWindow(*View, 0);
    });
    State.ResumeTiming();
  }
  if (!Near(AmountOf(*View, View->RowLeaves()), S.TotalAmount) || Shown <= 0)
    State.SkipWithError("wrong answer");
  Cold.Report(State, *View);
  State.counters["row_leaves"] = double(View->RowLeaves().size());
  Owner.reset();
  for (int D = 0; D < 4; ++D)
    S.Cube->Dimensions()->Items(D)->DimGroup = dgPage;
}
BENCHMARK(BM_AttachDefaultLayout)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// The sales rows with a product hierarchy: ten categories of 1,000 products
// (members 10,000 .. 10,009 above products 0 .. 9,999), year on the columns.
struct THierSales {
  TComponent Owner;
  TVorantis *Cube = new TVorantis(&Owner);
  TGridInfo *View = new TGridInfo(&Owner);
  double TotalAmount = 0;

  THierSales() {
    const int Categories = Products / 1000;
    TSyntheticCube C;
    std::vector<int32_t> Parents(size_t(Products + Categories), -1), YearKeys;
    for (int P = 0; P < Products; ++P)
      Parents[size_t(P)] = Products + P / 1000;
    for (int Y = 0; Y < Years; ++Y)
      YearKeys.push_back(2015 + Y);
    C.Dims = {{u"product"_qs, Products + Categories, dgRow, Parents},
              {u"year"_qs, Years, dgCol, {}, dsDatabase, {}, YearKeys}};
    C.Summaries = {u"amount"_qs, u"qty"_qs};
    C.Rows = SalesRows();
    C.Row = [this](int32_t R, int32_t *M, double *V) {
      const uint64_t I = uint64_t(R) * 8;
      M[0] = int32_t(Mix(I) % Products);
      M[1] = int32_t(Mix(I + 2) % Years);
      V[0] = double(Mix(I + 4) % 1000000) / 100;
      V[1] = double(Mix(I + 5) % 100);
      TotalAmount += V[0];
    };
    C.LoadInto(*Cube);
    View->SetCube(Cube);
  }
};

THierSales &HierSales() {
  static THierSales H;
  return H;
}

// Category 3 opened to its 1,000 products, the window repainted from it.
void BM_ExpandOneNodeOf1000Children(benchmark::State &State) {
  THierSales &H = HierSales();
  TGridInfo &View = *H.View;
  static TColdRun Cold;
  double Shown = 0;
  TLabelNode *Node = nullptr;
  for (auto _ : State) {
    State.PauseTiming();
    // Closed again (also when an earlier repetition left it open: a rebuild would reopen it).
    if (TLabelNode *Open = View.RowTree()->Items(3); Open->IsExpanded())
      View.CollapseNode(Open);
    View.ClearAggregates();
    View.Rebuild(false); // closed, the top levels cached
    Node = View.RowTree()->Items(3);
    Cold.Time(State, &View, [&] {
      View.ExpandNode(Node, true);
      Shown = PaintWindow(View, 3);
    });
    State.ResumeTiming();
  }
  Node = View.RowTree()->Items(3);
  // The products of category 3 add up to the category.
  double Category = 0;
  View.GetCellValue(Node, View.ColumnLeaves().back(), 0, stSum, sstValue, Category);
  // (A smoke run's few rows leave products without data, so fewer children.)
  if (!Node->Children() || (Products * 10 <= SalesRows() && Node->Children()->Count() < 1000) || Shown <= 0 ||
      !Near(AmountOf(View, {Node->Children()->begin(), Node->Children()->end()}), Category))
    State.SkipWithError("wrong answer");
  Cold.Report(State, View);
  State.counters["children"] = double(Node->Children()->Count());
}
BENCHMARK(BM_ExpandOneNodeOf1000Children)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// The floor of that opening on one thread: every fact row's product read once
// and the amounts of category 3 added up. Nothing keeps the rows of a member
// apart, so the opening reads every row's product at the least.
void BM_ReadEveryRowsProductOnce(benchmark::State &State) {
  THierSales &H = HierSales();
  const TFactTable &Facts = *H.Cube->FactTable();
  const char *Data = static_cast<const char *>(Facts.Data());
  const int64_t Size = Facts.RecordSize();
  const int32_t ProductAt = 0, AmountAt = 4 * Facts.DimensionCount();
  double Sum = 0, FirstMs = -1;
  for (auto _ : State) {
    const auto T0 = std::chrono::steady_clock::now();
    Sum = 0;
    for (int64_t R = 0; R < Facts.Count(); ++R) {
      int32_t Member;
      std::memcpy(&Member, Data + R * Size + ProductAt, 4);
      if (Member / 1000 == 3) {
        double V;
        std::memcpy(&V, Data + R * Size + AmountAt, 8);
        Sum += V;
      }
    }
    benchmark::DoNotOptimize(Sum);
    if (FirstMs < 0)
      FirstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
  }
  double Category = 0;
  H.View->GetCellValue(H.View->RowTree()->Items(3), H.View->ColumnLeaves().back(), 0, stSum, sstValue, Category);
  if (!Near(Sum, Category))
    State.SkipWithError("wrong answer");
  State.counters["first_ms"] = FirstMs;
}
BENCHMARK(BM_ReadEveryRowsProductOnce)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// Product and month on the rows, year on the columns: every product opened to its months.
void BM_ExpandEveryProductToMonths(benchmark::State &State) {
  TSales &S = Sales();
  S.Layout({Product, Month}, {Year});
  TDimensionState *Dim = S.View->DimensionState(Product);
  static TColdRun Cold;
  for (auto _ : State) {
    State.PauseTiming();
    S.View->CollapseAllNodes(Dim);
    S.View->ClearAggregates();
    S.View->Rebuild(false);
    Cold.Time(State, S.View, [&] {
      S.View->ExpandAllNodes(Dim);
      PaintWindow(*S.View, 0);
    });
    State.ResumeTiming();
  }
  std::vector<TLabelNode *> Months;
  for (TLabelNode *N : S.View->RowLeaves())
    if (N->DimID() == Month)
      Months.push_back(N);
  if (!Near(AmountOf(*S.View, Months), S.TotalAmount))
    State.SkipWithError("wrong answer");
  Cold.Report(State, *S.View);
  State.counters["row_leaves"] = double(S.View->RowLeaves().size());
  S.View->CollapseAllNodes(Dim);
}
BENCHMARK(BM_ExpandEveryProductToMonths)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(5);

// A layout change to product on the rows and customer on the columns: the
// window shows cells of the sparse product x customer level (about 9 M cells
// of 10 M rows), counted in a hash table.
void BM_LayoutProductByCustomer(benchmark::State &State) {
  TSales &S = Sales();
  static TColdRun Cold;
  double Shown = 0;
  for (auto _ : State) {
    State.PauseTiming();
    S.Layout({}, {});
    Cold.Time(State, S.View, [&] {
      S.View->MoveDim(Customer, dgCol, 0);
      S.View->MoveDim(Product, dgRow, 0);
      Shown = PaintWindow(*S.View, 0);
    });
    State.ResumeTiming();
  }
  // Every product's row total against the facts' total.
  if (!Near(AmountOf(*S.View, S.View->RowLeaves()), S.TotalAmount) || Shown <= 0)
    State.SkipWithError("wrong answer");
  Cold.Report(State, *S.View);
  State.counters["hash_levels"] = S.View->SummaryStates()->BuildCounts().Sparse;
}
BENCHMARK(BM_LayoutProductByCustomer)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace
