// Opening the cube of xhVorantisBench (1,000,000 fact rows, a lookup table of
// 10,000 members with parents, a composite, two summaries) from MariaDB
// queries, beside its floor in the same run: the raw Connector/C fetch of
// exactly the same rows (both statements, every value touched). Each is timed
// in warm loops and as the first operation of a fresh process; the fresh open
// also reports the peak resident memory it added, beside the opened cube's own
// size (its saved body).
// KELMO_BENCH_FACT_ROWS sets the row count (10,000,000 for the large run).
// The server: KELMO_MARIADB_DIR (or KELMO_MYSQL_SOCKET) when set, else a
// private one the benchmark starts in the build folder and stops at the end.

#include "bench/DbCube.h"
#include "bench/FreshProcess.h"

#include <benchmark/benchmark.h>

namespace {

const int DbFactRows = CubeDbFactRows();
constexpr int DbLookupRows = CubeDbLookupRows;
const QString FactSelect = CubeDbFactSelect();
const QString LookupSelect = CubeDbLookupSelect();

struct TDbServer : TBenchServer {
  TDbServer() : TBenchServer(33778) {
    if (Conn)
      MakeCubeDbTables(Conn);
  }
};

TDbServer &DbServer() {
  static TDbServer S;
  return S;
}

void BM_RawFetchOfTheCubesRows(benchmark::State &State) {
  TDbServer &S = DbServer();
  REQUIRE_SERVER(S);
  RunRawFetchOfTheCubesRows(State, S.Conn);
}
BENCHMARK(BM_RawFetchOfTheCubesRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_OpenFromMySQLQuery(benchmark::State &State) {
  TDbServer &S = DbServer();
  REQUIRE_SERVER(S);
  RunOpenFromMySQLQuery(State, S.Conn, WrongDbCube);
}
BENCHMARK(BM_OpenFromMySQLQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);

KELMO_FRESH_BENCHMARK(BM_RawFetchOfTheCubesRows, [](TFreshTimer &Timer) {
  if (TDbServer &S = DbServer(); S.Conn)
    FreshRawFetchOfTheCubesRows(Timer, S.Conn);
});

KELMO_FRESH_BENCHMARK(BM_OpenFromMySQLQuery, [](TFreshTimer &Timer) {
  if (TDbServer &S = DbServer(); S.Conn)
    FreshOpenFromMySQLQuery(Timer, S.Conn, WrongDbCube);
});

} // namespace
