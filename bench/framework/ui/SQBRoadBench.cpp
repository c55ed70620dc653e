// The road from a stored statement to an active cube over 1,000,000 order
// lines (the fact rows and customers of bench/DbCube.h), beside the direct
// open of the same cube from two TMySQLQuery objects and the floor of both,
// in the same run:
//
//   SQBRoadToActiveCube     TSQB::Execute(true) into a client-data-set browse
//                           shell (structure only), BuildCubeFromSQB (the
//                           customers' lookup table fetched), Execute(false)
//                           (its fill numbering the bound cube's keys as
//                           the rows come), the cube (with its grid)
//                           activated, taking the fill's keys
//   SQBRoadToActiveCubeNoGrid  the same road, its grid taken off the cube
//                           after BuildCubeFromSQB: the cube alone activated,
//                           as in the anchor below
//   SQBRoadKeepingTheRows   the road with its grid, the statement's client
//                           data set keeping every row beside the cube (as
//                           the road did before it handed them to the cube)
//   OpenFromMySQLQuery      the same dimension map filled by hand, the cube
//                           activated over two closed queries (the anchor;
//                           target: the road at most 1.3 times its time)
//   OpenFromMySQLQueryInGrid  the same with a grid on the cube: the anchor
//                           doing the view work the road's activation does
//                           too (its grid shows the opened cube)
//   RawFetchOfTheCubesRows  both statements fetched by Connector/C (the floor)
//   SQBRoadActivation       the cube (with its grid) activated again over the
//                           statement's open client data set keeping its
//                           rows (warm): the pass over the held records
//                           alone, the fill's keys taken by the first
//                           activation
//
// each in warm loops and as the first operation of a fresh process; the fresh
// opens report the peak resident memory they added beside the cube's own
// size. Each cube is checked: its fact count, its customer members and its
// amount total equal to the server's SUM (so the two cubes agree).
// KELMO_BENCH_FACT_ROWS sets the row count. The server: KELMO_MARIADB_DIR (or
// KELMO_MYSQL_SOCKET) when set, else a private one the benchmark starts in
// the build folder and stops at the end.
// Run: build/bench/framework/ui/bench_framework_ui --benchmark_filter=Road\|MySQLQuery\|RawFetch
// On a shared machine the server's speed drifts between the batches of fresh
// runs; --benchmark_enable_random_interleaving=true mixes the repetitions of
// the cases, so their ratios compare runs made at the same time, and
// road-ratio.sh (beside this file) takes the ratios within rounds of single
// fresh runs.

#include "bench/DbCube.h"
#include "bench/FreshProcess.h"
#include "bench/framework/ui/BenchApp.h"

#include "cube/grid/xhVorantisGrid.h"
#include "framework/data/JCube.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JSQB.h"
#include "framework/data/JSqlWork.h"
#include "framework/ui/JSQBCube.h"
#include "platform/data/ClientDataSet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace {
namespace sqbroad {

double ThreadCpuSeconds() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return double(T.tv_sec) + double(T.tv_nsec) / 1e9;
}

const int FactRows = CubeDbFactRows();

struct TRoadServer : TBenchServer {
  double AmountTotal = 0;
  TRoadServer() : TBenchServer(33780) {
    if (!Conn)
      return;
    MakeCubeDbTables(Conn);
    AmountTotal = ServerAmountTotal(Conn);
  }
};

TRoadServer &Server() {
  static TRoadServer S;
  return S;
}

// The statement of the direct cube's dimension map: customer with its lookup
// table and parents, the year/month composite "Period" across, product and
// store down the rows, amount and qty as summaries.
void FillStatement(TSQB &S) {
  S.SetTitle(QStringLiteral("Sprzedaż"));
  S.SetShowParams(false);
  S.ChangeSQLText(CubeDbFactSelect());
  TViewDimCollection *Items = S.ViewDimCollection();
  TViewDimItem *Customer = Items->Add();
  Customer->SetFieldName(QStringLiteral("customer"));
  Customer->SetDisplayName(QStringLiteral("Customer"));
  Customer->SetID_Field(QStringLiteral("id"));
  Customer->SetParentID_Field(QStringLiteral("parent"));
  Customer->SetName_Field(QStringLiteral("name"));
  Customer->SetSQLText(CubeDbLookupSelect());
  Customer->SetViewDimPane(dvpRow);
  Customer->SetInclude(true);
  TViewDimItem *Period = Items->Add();
  Period->SetDisplayName(QStringLiteral("Period"));
  Period->SetViewDimPane(dvpCol);
  Period->SetInclude(true);
  Period->Composite()->Add()->SetFieldName(QStringLiteral("year"));
  Period->Composite()->Add()->SetFieldName(QStringLiteral("month"));
  for (const char *Field : {"product", "store"}) {
    TViewDimItem *Dim = Items->Add();
    Dim->SetFieldName(QString::fromLatin1(Field));
    Dim->SetViewDimPane(dvpRow);
    Dim->SetInclude(true);
  }
  for (const char *Field : {"amount", "qty"}) {
    TViewDimItem *Sum = Items->Add();
    Sum->SetFieldName(QString::fromLatin1(Field));
    Sum->SetViewDimPane(dvpSum);
    Sum->SetInclude(true);
  }
}

// A statement over a client-data-set browse shell of the work service, and
// the cube and grid it is built into. Nothing is open before Open.
struct TRoad {
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  std::unique_ptr<TClientDataSet> Data;
  TClientDataSetBrowseShell Shell;
  TSQB Statement;
  TVorantis Cube;
  TVorantisGrid Grid;

  // Whether the grid stays on the cube, which then resets its view as the cube opens.
  bool Shown = true;
  // Whether the statement's client data set hands its rows to the cube (the
  // road's own way) or keeps them beside it.
  bool Hands = true;

  explicit TRoad(TMySQLConnection *Conn, bool InGrid = true, bool HandsRows = true) : Shown(InGrid), Hands(HandsRows) {
    Work->SetConnection(Conn);
    ConnectSupport = Work;
    Data.reset(Work->CreateClientDataSet());
    Data->SetName(QStringLiteral("sqbRoadData"));
    Shell.SetDataSet(Data.get());
    FillStatement(Statement);
    Statement.SetShell(&Shell);
    Cube.Options()->SetShowProgressBar(false);
  }
  ~TRoad() {
    Cube.SetActive(false);
    Statement.SetShell(nullptr);
    Shell.SetDataSet(nullptr);
    ConnectSupport = nullptr;
  }
  // Seconds of each step of the last Open: the structure-only open, the
  // builder (with the lookup table), the statement's rows, the cube; and the
  // processor time this thread spent in each (the machine's other load aside).
  double Steps[4] = {};
  double CpuSteps[4] = {};

  bool Open() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point Last = Clock::now();
    double LastCpu = ThreadCpuSeconds();
    const auto Step = [&](int I) {
      const Clock::time_point Now = Clock::now();
      const double NowCpu = ThreadCpuSeconds();
      Steps[I] = std::chrono::duration<double>(Now - Last).count();
      CpuSteps[I] = NowCpu - LastCpu;
      Last = Now;
      LastCpu = NowCpu;
    };
    if (!Statement.Execute(true))
      return false;
    Step(0);
    BuildCubeFromSQB(&Statement, &Cube, &Grid);
    if (!Shown)
      Grid.SetVorantis(nullptr);
    Data->SetHandsFillToSink(Hands);
    Step(1);
    if (!Statement.Execute(false))
      return false;
    Step(2);
    Cube.SetActive(true);
    Step(3);
    return Cube.Active();
  }
};

// The steps' times in ms, beside the whole road's, and the processor time of
// the two long ones.
void StepCounters(std::map<std::string, double> &Counters, const TRoad &Road, double Count) {
  const char *const Names[4] = {"structure ms", "build ms", "rows ms", "activate ms"};
  for (int I = 0; I < 4; ++I)
    Counters[Names[I]] += Road.Steps[I] * 1000 / Count;
  Counters["rows cpu ms"] += Road.CpuSteps[2] * 1000 / Count;
  Counters["activate cpu ms"] += Road.CpuSteps[3] * 1000 / Count;
}

// The customer dimension's members of an active cube, -1 without one.
int CustomerMembers(const TVorantis &Cube) {
  for (int32_t D = 0; D < Cube.Dimensions()->Count(); ++D)
    if (Cube.Dimensions()->Items(D)->BaseFieldName == QLatin1String("customer"))
      return Cube.Dimensions()->Items(D)->MemberCount();
  return -1;
}

// Empty when the statement's client data set holds none of the rows it
// handed to the cube (or all of them, when it keeps them), else what is wrong.
std::string WrongRows(const TRoad &Road) {
  const int64_t Handed = Road.Data->HandedRecordCount();
  if (Road.Hands ? Handed != FactRows || Road.Data->RecordCount() != 0 : Road.Data->RecordCount() != FactRows)
    return Road.Hands ? "the statement's data set kept the rows the cube holds" : "the statement's data set lost rows";
  return {};
}

// Empty when the cube holds every fact row, every customer and the server's
// amount total, else what is wrong.
std::string WrongCube(const TVorantis &Cube, double ServerAmount) {
  if (!Cube.Active() || Cube.FactTable()->Count() != FactRows)
    return "wrong fact count";
  if (CustomerMembers(Cube) != CubeDbLookupRows + 1)
    return "wrong customer members";
  // Amounts are quarters, so every partial sum is exact in either order.
  if (CubeFieldTotal(&Cube, QStringLiteral("amount")) != ServerAmount)
    return "amount total differs from the server's SUM";
  return {};
}

void BM_RawFetchOfTheCubesRows(benchmark::State &State) {
  TRoadServer &S = Server();
  REQUIRE_SERVER(S);
  RunRawFetchOfTheCubesRows(State, S.Conn);
}
BENCHMARK(BM_RawFetchOfTheCubesRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_OpenFromMySQLQuery(benchmark::State &State) {
  TRoadServer &S = Server();
  REQUIRE_SERVER(S);
  RunOpenFromMySQLQuery(State, S.Conn, [&S](const TVorantis &Cube) { return WrongCube(Cube, S.AmountTotal); });
}
BENCHMARK(BM_OpenFromMySQLQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);

// The direct open shown in a grid as the road's cube is (its map already has
// the statement's groups and name sorts).
struct TDirectInGrid {
  TDbCube Direct;
  TVorantisGrid Grid;
  explicit TDirectInGrid(TMySQLConnection *Conn) : Direct(Conn) {
    Grid.SetVorantis(Direct.Cube);
    SetCubeGridFunctionNames(&Grid);
  }
};

void BM_OpenFromMySQLQueryInGrid(benchmark::State &State) {
  BenchApp();
  TRoadServer &S = Server();
  REQUIRE_SERVER(S);
  TDirectInGrid D(S.Conn);
  for (auto _ : State) {
    State.PauseTiming();
    D.Direct.Reset();
    State.ResumeTiming();
    D.Direct.Cube->SetActive(true);
  }
  if (const std::string Wrong = WrongCube(*D.Direct.Cube, S.AmountTotal); !Wrong.empty())
    State.SkipWithError(Wrong.c_str());
  State.SetItemsProcessed(State.iterations() * FactRows);
}
BENCHMARK(BM_OpenFromMySQLQueryInGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);

void RunRoad(benchmark::State &State, bool InGrid, bool HandsRows = true) {
  BenchApp();
  TRoadServer &S = Server();
  REQUIRE_SERVER(S);
  std::unique_ptr<TRoad> Road;
  std::map<std::string, double> Steps;
  for (auto _ : State) {
    // A new statement each time, so the lookup table is fetched again too.
    State.PauseTiming();
    Road.reset();
    Road = std::make_unique<TRoad>(S.Conn, InGrid, HandsRows);
    State.ResumeTiming();
    if (!Road->Open()) {
      State.SkipWithError("the statement did not open");
      return;
    }
    StepCounters(Steps, *Road, double(State.max_iterations));
  }
  for (const auto &[Name, Ms] : Steps)
    State.counters[Name] = Ms;
  if (const std::string Wrong = WrongCube(Road->Cube, S.AmountTotal) + WrongRows(*Road); !Wrong.empty())
    State.SkipWithError(Wrong.c_str());
  State.SetItemsProcessed(State.iterations() * FactRows);
}
void BM_SQBRoadToActiveCube(benchmark::State &State) { RunRoad(State, true); }
void BM_SQBRoadToActiveCubeNoGrid(benchmark::State &State) { RunRoad(State, false); }
void BM_SQBRoadKeepingTheRows(benchmark::State &State) { RunRoad(State, true, false); }
BENCHMARK(BM_SQBRoadToActiveCubeNoGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);
BENCHMARK(BM_SQBRoadToActiveCube)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);
BENCHMARK(BM_SQBRoadKeepingTheRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);

// The cube (with its grid) activated again over the statement's open client
// data set: the pass over the held records, without the fill's keys.
void BM_SQBRoadActivation(benchmark::State &State) {
  BenchApp();
  TRoadServer &S = Server();
  REQUIRE_SERVER(S);
  TRoad Road(S.Conn, true, false);
  if (!Road.Open()) {
    State.SkipWithError("the statement did not open");
    return;
  }
  for (auto _ : State) {
    State.PauseTiming();
    Road.Cube.SetActive(false);
    State.ResumeTiming();
    Road.Cube.SetActive(true);
  }
  if (const std::string Wrong = WrongCube(Road.Cube, S.AmountTotal); !Wrong.empty())
    State.SkipWithError(Wrong.c_str());
  State.SetItemsProcessed(State.iterations() * FactRows);
}
BENCHMARK(BM_SQBRoadActivation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 9);

KELMO_FRESH_BENCHMARK(BM_RawFetchOfTheCubesRows, [](TFreshTimer &Timer) {
  if (TRoadServer &S = Server(); S.Conn)
    FreshRawFetchOfTheCubesRows(Timer, S.Conn);
});

KELMO_FRESH_BENCHMARK(BM_OpenFromMySQLQuery, [](TFreshTimer &Timer) {
  if (TRoadServer &S = Server(); S.Conn)
    FreshOpenFromMySQLQuery(Timer, S.Conn, [&S](const TVorantis &Cube) { return WrongCube(Cube, S.AmountTotal); });
});

KELMO_FRESH_BENCHMARK(BM_OpenFromMySQLQueryInGrid, [](TFreshTimer &Timer) {
  BenchApp();
  TRoadServer &S = Server();
  if (!S.Conn)
    return;
  TDirectInGrid D(S.Conn);
  const double Before = ResidentMB();
  Timer.Start();
  D.Direct.Cube->SetActive(true);
  Timer.Stop();
  if (!WrongCube(*D.Direct.Cube, S.AmountTotal).empty())
    return;
  Timer.Items = FactRows;
  CubeMemoryCounters(Timer, D.Direct.Cube, Before);
});

void FreshRoad(TFreshTimer &Timer, bool InGrid, bool HandsRows = true) {
  BenchApp();
  TRoadServer &S = Server();
  if (!S.Conn)
    return;
  TRoad Road(S.Conn, InGrid, HandsRows);
  const double Before = ResidentMB();
  Timer.Start();
  const bool Opened = Road.Open();
  Timer.Stop();
  if (!Opened || !WrongCube(Road.Cube, S.AmountTotal).empty() || !WrongRows(Road).empty())
    return;
  Timer.Items = FactRows;
  StepCounters(Timer.Counters, Road, 1);
  CubeMemoryCounters(Timer, &Road.Cube, Before);
}

KELMO_FRESH_BENCHMARK(BM_SQBRoadToActiveCube, [](TFreshTimer &Timer) { FreshRoad(Timer, true); });
KELMO_FRESH_BENCHMARK(BM_SQBRoadToActiveCubeNoGrid, [](TFreshTimer &Timer) { FreshRoad(Timer, false); });
KELMO_FRESH_BENCHMARK(BM_SQBRoadKeepingTheRows, [](TFreshTimer &Timer) { FreshRoad(Timer, true, false); });

} // namespace sqbroad
} // namespace
