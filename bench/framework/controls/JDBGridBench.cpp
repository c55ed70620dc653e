// The list grid over a client data set of 1,000,000 records (an integer, a double and a
// Polish text key with 50,000 distinct texts) at 1920 x 1080 with row numbers:
//   TitleClick    a left click on a key's title sorts ascending (the sort agent adds an
//                 index), then the grid repaints; per key
//   SecondClick   the next click on the sorted column: descending, repainted
//   AgentSort     the same sort through the sort agent alone, no grid
//   SortFloor     std::stable_sort of the row numbers by the same keys and comparison
//                 (ascending, and descending for the second click)
//   ListLineDown  a line down with its repaint at the top, the middle and the end
// and the first click of a fresh process per key.

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/framework/controls/ControlsBenchApp.h"

#include "framework/controls/JDBGrid.h"
#include "framework/data/JDBSortAgent.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/IndexDefs.h"
#include "platform/rtl/TextCompare.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <chrono>
#include <random>

// A namespace of its own: the folder's benchmarks build as one unit.
namespace GridListBench {

const int Records = int(BenchSize(1000000, 3000));
const int Repetitions = int(BenchSize(5, 1));
constexpr int DistinctTexts = 50000;
const char *const KeyNames[] = {"INTKEY", "DBLKEY", "TEXTKEY"};

QString TextOf(uint32_t Key) {
  static const char16_t *const Words[] = {u"Nowak", u"Kowalski", u"Wiśniewska", u"Dąbrowski", u"Łącka", u"Żak",
                                          u"Zieliński", u"Szymańska", u"Woźniak", u"Kozłowski"};
  const uint32_t K = Key % DistinctTexts;
  return QString::fromUtf16(Words[K % 10]) + u' ' + QString::number(K / 10);
}

// The keys of every row, in row order, for the floor and the checks.
struct TKeys {
  std::vector<int> Ints;
  std::vector<double> Doubles;
  std::vector<QString> Texts;
};

const TKeys &Keys() {
  static const TKeys K = [] {
    TKeys R;
    std::mt19937 Rng(1913);
    for (int I = 0; I < Records; ++I) {
      const uint32_t V = Rng();
      R.Ints.push_back(int(V % 2000000));
      R.Doubles.push_back(double(Rng() % 10000000) / 100);
      R.Texts.push_back(TextOf(V));
    }
    return R;
  }();
  return K;
}

std::unique_ptr<TClientDataSet> MakeData() {
  auto D = std::make_unique<TClientDataSet>();
  D->FieldDefs().Add(QStringLiteral("INTKEY"), ftInteger);
  D->FieldDefs().Add(QStringLiteral("DBLKEY"), ftFloat);
  D->FieldDefs().Add(QStringLiteral("TEXTKEY"), ftString, 40);
  D->CreateDataSet();
  D->SetLogChanges(false);
  const TKeys &K = Keys();
  for (int I = 0; I < Records; ++I)
    D->AppendRecord({K.Ints[size_t(I)], K.Doubles[size_t(I)], Variant(K.Texts[size_t(I)])});
  D->SetLogChanges(true);
  D->First();
  return D;
}

// Is row A before row B by key Key ascending (the client data set's comparisons)?
bool Less(int Key, int A, int B) {
  const TKeys &K = Keys();
  switch (Key) {
  case 0: return K.Ints[size_t(A)] < K.Ints[size_t(B)];
  case 1: return K.Doubles[size_t(A)] < K.Doubles[size_t(B)];
  default: return WideCompareStr(K.Texts[size_t(A)], K.Texts[size_t(B)]) < 0;
  }
}

// A left click on the title of key Key, as the mouse gives it.
void ClickTitle(TGridList *Grid, int Key) {
  const TRect R = Grid->CellBounds(Grid->DataToRawColumn(Key), 0);
  const QPointF P((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  QMouseEvent Press(QEvent::MouseButtonPress, P, Grid->mapToGlobal(P), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Grid, &Press);
  QMouseEvent Release(QEvent::MouseButtonRelease, P, Grid->mapToGlobal(P), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(Grid, &Release);
}

struct TGrid {
  QApplication &App = BenchApp(); // before any widget
  std::unique_ptr<TClientDataSet> Data;
  TDataSource Source;
  QWidget Window;
  TGridList *Grid;
  QImage Image{1920, 1080, QImage::Format_ARGB32_Premultiplied};

  TGrid() : Data(MakeData()) {
    Window.resize(1920, 1080);
    Grid = new TGridList(&Window);
    Grid->setGeometry(0, 0, 1920, 1080);
    Grid->SetSortWhenTitleClick(true);
    Source.SetDataSet(Data.get());
    Grid->SetDataSource(&Source);
    Window.show();
    Deliver();
  }
  static void Deliver() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  void Render() { Grid->render(&Image); }
  void ClickTitle(int Key) { GridListBench::ClickTitle(Grid, Key); }
  // Back to the records' own order, the sort indexes dropped (so every click sorts).
  void Unsort() {
    TIndexDefs *Defs = Data->IndexDefs();
    Defs->Update();
    QStringList Names;
    for (int I = 0; I < Defs->Count(); ++I)
      if (Defs->GetItem(I)->Name().startsWith(QStringLiteral("CURRENT_SORT")))
        Names << Defs->GetItem(I)->Name();
    Data->SetIndexName(QString());
    for (const QString &N : Names)
      Data->DeleteIndex(N);
    Data->First();
    Render();
  }
  // The first rows follow the key in the direction, the grid shows the sort and numbers
  // the rows from 1.
  bool Sorted(int Key, bool Ascending, bool GridToo = true) {
    TField *F = Data->FieldByName(QString::fromLatin1(KeyNames[Key]));
    Data->First();
    Variant Last;
    for (int I = 0; I < 2000 && !Data->Eof(); ++I, Data->Next()) {
      const Variant V = F->AsVariant();
      if (I > 0) {
        const bool Before = Key == 2 ? WideCompareStr(Last.AsString(), V.AsString()) <= 0 : Last.AsDouble() <= V.AsDouble();
        const bool After = Key == 2 ? WideCompareStr(Last.AsString(), V.AsString()) >= 0 : Last.AsDouble() >= V.AsDouble();
        if (Ascending ? !Before : !After)
          return false;
      }
      Last = V;
    }
    Data->First();
    Render();
    return !GridToo || (Grid->SortAscending() == Ascending && Grid->SortColumn() == Key &&
                        Grid->RowNumberAt(1) == 1 && Grid->RowNumberAt(2) == 2);
  }
};

TGrid &Bench() {
  // Left to the end of the process with the application.
  static TGrid &B = *new TGrid;
  return B;
}

void BM_TitleClick(benchmark::State &State) {
  TGrid &B = Bench();
  const int Key = int(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    B.Unsort();
    State.ResumeTiming();
    B.ClickTitle(Key);
    B.Render();
  }
  if (!B.Sorted(Key, true))
    State.SkipWithError("wrong answer");
  State.SetItemsProcessed(State.iterations() * Records);
}
BENCHMARK(BM_TitleClick)->Arg(0)->Arg(1)->Arg(2)->ArgName("int_double_text")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(Repetitions);

void BM_SecondClick(benchmark::State &State) {
  TGrid &B = Bench();
  const int Key = int(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    B.Unsort();
    B.ClickTitle(Key);
    B.Render();
    State.ResumeTiming();
    B.ClickTitle(Key);
    B.Render();
  }
  if (!B.Sorted(Key, false))
    State.SkipWithError("wrong answer");
  State.SetItemsProcessed(State.iterations() * Records);
}
BENCHMARK(BM_SecondClick)->Arg(0)->Arg(1)->Arg(2)->ArgName("int_double_text")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(Repetitions);

// The same sort without the grid: the sort agent's toggle on the data set, as the click
// asks it (what the client data set's index costs).
void BM_AgentSort(benchmark::State &State) {
  TGrid &B = Bench();
  const int Key = int(State.range(0));
  TDBSortAgent Agent(B.Data.get());
  for (auto _ : State) {
    State.PauseTiming();
    B.Unsort();
    State.ResumeTiming();
    Agent.SortByFields(QString::fromLatin1(KeyNames[Key]), TSortDirection::Descending, true);
  }
  if (!B.Sorted(Key, true, false))
    State.SkipWithError("wrong answer");
  State.SetItemsProcessed(State.iterations() * Records);
}
BENCHMARK(BM_AgentSort)->Arg(0)->Arg(1)->Arg(2)->ArgName("int_double_text")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(Repetitions);

// The floor: the row numbers stable-sorted by the key, ascending (arg 0-2) or descending
// from the ascending order, as the second click (arg 3-5).
void BM_SortFloor(benchmark::State &State) {
  const int Key = int(State.range(0)) % 3;
  const bool Descending = State.range(0) >= 3;
  std::vector<int> Rows(static_cast<size_t>(Records));
  std::vector<int> Work;
  const auto Asc = [Key](int A, int B) { return Less(Key, A, B); };
  const auto Desc = [Key](int A, int B) { return Less(Key, B, A); };
  for (auto _ : State) {
    State.PauseTiming();
    for (int I = 0; I < Records; ++I)
      Rows[size_t(I)] = I;
    if (Descending)
      std::stable_sort(Rows.begin(), Rows.end(), Asc);
    Work = Rows;
    State.ResumeTiming();
    if (Descending)
      std::stable_sort(Work.begin(), Work.end(), Desc);
    else
      std::stable_sort(Work.begin(), Work.end(), Asc);
  }
  if (Descending ? !std::is_sorted(Work.begin(), Work.end(), Desc) : !std::is_sorted(Work.begin(), Work.end(), Asc))
    State.SkipWithError("not sorted");
  State.SetItemsProcessed(State.iterations() * Records);
}
BENCHMARK(BM_SortFloor)->DenseRange(0, 5)->ArgName("int_double_text_then_desc")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(Repetitions);

// A line down and the repaint with row numbers, at the top, the middle and the end.
void BM_ListLineDown(benchmark::State &State) {
  TGrid &B = Bench();
  B.Unsort();
  const int Room = std::min(20000, Records / 4);
  const int Start = State.range(0) == 0 ? 1 : State.range(0) == 1 ? Records / 2 : Records - Room;
  auto GoTo = [&] {
    B.Data->SetRecNo(Start);
    B.Render();
  };
  GoTo();
  int Moved = 0;
  for (auto _ : State) {
    if (++Moved > Room - 1) {
      State.PauseTiming();
      GoTo();
      Moved = 1;
      State.ResumeTiming();
    }
    QKeyEvent Down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(B.Grid, &Down);
    B.Render();
  }
  const int Row = B.Grid->TitleOffset() + B.Grid->DataLink()->ActiveRecord();
  if (B.Data->RecNo() != Start + Moved || B.Grid->RowNumberAt(Row) != B.Data->RecNo())
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_ListLineDown)->Arg(0)->Arg(1)->Arg(2)->ArgName("top_middle_end")->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions);

// The first title click of a process on each key, with its repaint.
void FirstClick(TFreshTimer &Timer, int Key) {
  BenchApp();
  std::unique_ptr<TClientDataSet> Data = MakeData();
  TDataSource Source;
  Source.SetDataSet(Data.get());
  QWidget Window;
  Window.resize(1920, 1080);
  auto *Grid = new TGridList(&Window);
  Grid->setGeometry(0, 0, 1920, 1080);
  Grid->SetSortWhenTitleClick(true);
  Grid->SetDataSource(&Source);
  Window.show();
  QCoreApplication::sendPostedEvents();
  QApplication::processEvents();
  QImage Image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  Grid->render(&Image);
  Timer.Start();
  ClickTitle(Grid, Key);
  Grid->render(&Image);
  Timer.Stop();
  Timer.Items = Grid->SortColumn() == Key && Grid->SortAscending() ? Records : -1;
}

KELMO_FRESH_BENCHMARK(BM_FirstClickInt, [](TFreshTimer &Timer) { FirstClick(Timer, 0); });
KELMO_FRESH_BENCHMARK(BM_FirstClickDouble, [](TFreshTimer &Timer) { FirstClick(Timer, 1); });
KELMO_FRESH_BENCHMARK(BM_FirstClickText, [](TFreshTimer &Timer) { FirstClick(Timer, 2); });

} // namespace GridListBench
