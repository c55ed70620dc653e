// A filter text of three conditions (a number range, a LIKE, an IS NULL) over
// the rows of a client data set, from switching Filtered on to walking every
// visible record, beside the server counting the same rows with the same WHERE
// in the same run. Both answers are checked against each other.
//
//   ClientFilterWalk   Filtered on (the text compiles), then First..Eof
//   ServerCount        SELECT COUNT(*) ... WHERE <the same condition>
//   ClientWalk         the walk over the same rows without a filter: the floor
//                      of visiting records at all
//   FirstFilterWalk    ClientFilterWalk as the first filter of a fresh process

#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/MySQL.h"

#include <benchmark/benchmark.h>

namespace {

const int FilterRows = int(BenchSize(1000000, 2000));
const char *const Condition = "amount >= 1000 AND amount < 600000 AND name LIKE '%7%' AND note IS NULL";

struct TFilterData : TBenchServer {
  TClientDataSet *Rows = nullptr;
  int64_t Expected = -1;

  TFilterData() : TBenchServer(33777) {
    if (!Conn)
      return;
    if (BenchTableRows(Conn, QStringLiteral("bench_filter")) != FilterRows) {
      Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS bench_filter"));
      Conn->ExecSQL(QStringLiteral("CREATE TABLE bench_filter (id INT PRIMARY KEY, name VARCHAR(40) CHARACTER SET "
                                   "cp1250, amount DOUBLE, note VARCHAR(20) CHARACTER SET cp1250)"));
      Conn->ExecSQL(QStringLiteral("INSERT INTO bench_filter SELECT seq, CONCAT('name ', seq), seq, "
                                   "IF(seq % 3 = 0, NULL, 'n') FROM seq_1_to_%1")
                        .arg(FilterRows));
    }
    Expected = ServerCount();
    Rows = new TClientDataSet(&Owner);
    Rows->FieldDefs().Add(QStringLiteral("id"), ftInteger);
    Rows->FieldDefs().Add(QStringLiteral("name"), ftString, 40);
    Rows->FieldDefs().Add(QStringLiteral("amount"), ftFloat);
    Rows->FieldDefs().Add(QStringLiteral("note"), ftString, 20);
    Rows->CreateDataSet();
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(QStringLiteral("SELECT id, name, amount, note FROM bench_filter ORDER BY id"));
    Q.Open();
    Rows->DisableControls();
    for (; !Q.Eof(); Q.Next())
      Rows->AppendRecord({Q.Fields()[0]->Value(), Q.Fields()[1]->Value(), Q.Fields()[2]->Value(),
                          Q.Fields()[3]->Value()});
    Rows->EnableControls();
    Rows->SetFilter(QString::fromLatin1(Condition));
  }
  int64_t ServerCount() {
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM bench_filter WHERE %1").arg(QLatin1String(Condition)));
    Q.Open();
    return Q.Fields()[0]->AsLargeInt();
  }
};

TFilterData &Data() {
  static TFilterData D;
  return D;
}

int64_t Walk(TDataSet *D) {
  int64_t Count = 0;
  for (D->First(); !D->Eof(); D->Next())
    ++Count;
  return Count;
}

void BM_ClientFilterWalk(benchmark::State &State) {
  TFilterData &S = Data();
  REQUIRE_SERVER(S);
  int64_t Count = 0;
  for (auto _ : State) {
    State.PauseTiming();
    S.Rows->SetFiltered(false);
    S.Rows->SetFilter(QString());
    S.Rows->SetFilter(QString::fromLatin1(Condition));
    State.ResumeTiming();
    S.Rows->SetFiltered(true);
    Count = Walk(S.Rows);
  }
  if (Count != S.Expected)
    State.SkipWithError("the filter's count differs from the server's");
  State.counters["rows"] = double(Count);
}
BENCHMARK(BM_ClientFilterWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchSmoke() ? 1 : 5);

void BM_ServerCount(benchmark::State &State) {
  TFilterData &S = Data();
  REQUIRE_SERVER(S);
  int64_t Count = 0;
  for (auto _ : State)
    Count = S.ServerCount();
  if (Count != S.Expected)
    State.SkipWithError("the server's count changed");
  State.counters["rows"] = double(Count);
}
BENCHMARK(BM_ServerCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchSmoke() ? 1 : 5);

void BM_ClientWalk(benchmark::State &State) {
  TFilterData &S = Data();
  REQUIRE_SERVER(S);
  S.Rows->SetFiltered(false);
  int64_t Count = 0;
  for (auto _ : State)
    Count = Walk(S.Rows);
  if (Count != FilterRows)
    State.SkipWithError("rows missing");
}
BENCHMARK(BM_ClientWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchSmoke() ? 1 : 5);

KELMO_FRESH_BENCHMARK(BM_FirstFilterWalk, [](TFreshTimer &Timer) {
  TFilterData &S = Data();
  if (!S.Rows)
    return;
  Timer.Start();
  S.Rows->SetFiltered(true);
  const int64_t Count = Walk(S.Rows);
  Timer.Stop();
  Timer.Items = double(Count);
  Timer.Counters["matches_server"] = Count == S.Expected ? 1 : 0;
});

} // namespace
