// Row totals over a client data set of 1,000,000 rows, each beside its floor
// in the same run:
//
//   AggRecalculate   four items (QTY, PRICE, QTY * PRICE, avg(PRICE)) over
//                    every row of the client data set
//   ServerSums       MariaDB computing the same sums over the same table (the
//                    floor; target: AggRecalculate at most 2x)
//   AggWalk          the same data set walked once, reading the two fields as
//                    values (what the totals cannot go below)
//   AggCheckRow      one checked row taken out and put back as the tag tool's
//                    two codes do (target: under 5 us for both)
//   FirstAggRecalculate, FirstServerSums
//                    AggRecalculate and ServerSums as the first of a fresh
//                    process (the data set opened and the server connected
//                    before the clock starts)
//
// Each checks its answer against the server's own sums.

#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "framework/data/JDBCalc.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDataSetShell.h"
#include "framework/data/JShellTools.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const int AggRows = int(BenchSize(1000000, 2000));
const char *const SumsSQL = "SELECT SUM(qty), SUM(price), SUM(qty * price), AVG(price) FROM bench_agg";

struct TAggData : TBenchServer {
  double Sums[4] = {};
  TAggData() : TBenchServer(33779) {
    if (!Conn)
      return;
    if (BenchTableRows(Conn, QStringLiteral("bench_agg")) != AggRows) {
      Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS bench_agg"));
      Conn->ExecSQL(QStringLiteral("CREATE TABLE bench_agg (id INT PRIMARY KEY, qty INT, price DOUBLE, tag DOUBLE)"));
      Conn->ExecSQL(QStringLiteral("INSERT INTO bench_agg SELECT seq, seq % 97, (seq % 1000) / 4, seq % 2 "
                                   "FROM seq_1_to_%1")
                        .arg(AggRows));
    }
    ReadSums(Sums);
  }
  void ReadSums(double (&Into)[4]) const {
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(QString::fromLatin1(SumsSQL));
    Q.Open();
    for (int I = 0; I < 4; ++I)
      Into[I] = Q.Fields()[I]->AsFloat();
  }
};

bool SameSums(const double (&A)[4], const double (&B)[4]) {
  for (int I = 0; I < 4; ++I)
    if (std::fabs(A[I] - B[I]) > 1e-9 * std::max(1.0, std::fabs(B[I])))
      return false;
  return true;
}

const int Repetitions = BenchSmoke() ? 1 : 5;

TAggData &AggData() {
  static TAggData D;
  return D;
}

// The client data set with its shell and the four items.
struct TAggSetup {
  TComponent Owner;
  TBreloSQLClientDataSet *D = new TBreloSQLClientDataSet(&Owner);
  TDataSource *Source = new TDataSource(&Owner);
  TPersistentDataSetShell *Shell = new TPersistentDataSetShell(&Owner);
  TAggConteners *Agg = new TAggConteners(&Owner);
  explicit TAggSetup(TMySQLConnection *Conn) {
    D->SetSQLConnection(Conn);
    D->SetCommandText(QStringLiteral("SELECT id, qty, price, tag FROM bench_agg"));
    D->Open();
    Source->SetDataSet(D);
    Shell->SetDataSet(D);
    Shell->TagFieldName = QStringLiteral("tag");
    Agg->SetDataSource(Source);
    Agg->AggCollection()->Shell = Shell;
    Agg->SetOnlyChecked(true);
    for (const char *Expr : {"QTY", "PRICE", "QTY * PRICE", "avg(PRICE)"})
      Agg->AggCollection()->Add()->SetRowExpr(QString::fromLatin1(Expr));
  }
  bool Matches(const double (&Sums)[4]) const {
    double Totals[4];
    for (int I = 0; I < 4; ++I)
      Totals[I] = Agg->AggCollection()->Items(I)->VarResult().AsDouble();
    return SameSums(Totals, Sums);
  }
};

void BM_AggRecalculate(benchmark::State &State) {
  TAggData &S = AggData();
  REQUIRE_SERVER(S);
  TAggSetup A(S.Conn);
  for (auto _ : State)
    A.Agg->SetActive(true);
  if (!A.Matches(S.Sums))
    State.SkipWithError("the totals differ from the server's");
  State.SetItemsProcessed(State.iterations() * AggRows);
}
BENCHMARK(BM_AggRecalculate)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(Repetitions)->ReportAggregatesOnly(true);

void BM_ServerSums(benchmark::State &State) {
  TAggData &S = AggData();
  REQUIRE_SERVER(S);
  TMySQLQuery Q;
  Q.SetConnection(S.Conn);
  Q.SetSQL(QString::fromLatin1(SumsSQL));
  for (auto _ : State) {
    Q.Open();
    benchmark::DoNotOptimize(Q.Fields()[0]->AsFloat());
    Q.Close();
  }
  State.SetItemsProcessed(State.iterations() * AggRows);
}
BENCHMARK(BM_ServerSums)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(Repetitions)->ReportAggregatesOnly(true);

void BM_AggWalk(benchmark::State &State) {
  TAggData &S = AggData();
  REQUIRE_SERVER(S);
  TAggSetup A(S.Conn);
  TField *Qty = A.D->FieldByName(QStringLiteral("qty"));
  TField *Price = A.D->FieldByName(QStringLiteral("price"));
  double Sum = 0;
  for (auto _ : State) {
    Sum = 0;
    A.D->DisableControls();
    for (A.D->First(); !A.D->Eof(); A.D->Next())
      Sum += Qty->AsVariant().AsDouble() + Price->AsVariant().AsDouble();
    A.D->EnableControls();
  }
  if (std::fabs(Sum - S.Sums[0] - S.Sums[1]) > 1e-9 * Sum)
    State.SkipWithError("the sum differs from the server's");
  State.SetItemsProcessed(State.iterations() * AggRows);
}
BENCHMARK(BM_AggWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(Repetitions)->ReportAggregatesOnly(true);

void BM_AggCheckRow(benchmark::State &State) {
  TAggData &S = AggData();
  REQUIRE_SERVER(S);
  TAggSetup A(S.Conn);
  A.Agg->SetActive(true);
  TAggCollection *C = A.Agg->AggCollection();
  A.D->First();
  A.D->MoveBy(AggRows / 2);
  for (auto _ : State) {
    C->HandleDataEvent(A.D, tecBeforeTag);
    C->HandleDataEvent(A.D, tecAfterTag);
  }
  if (!A.Matches(S.Sums))
    State.SkipWithError("the totals moved");
}
BENCHMARK(BM_AggCheckRow)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

KELMO_FRESH_BENCHMARK(BM_FirstAggRecalculate, [](TFreshTimer &Timer) {
  TAggData &S = AggData();
  if (!S.Conn)
    return;
  TAggSetup A(S.Conn);
  Timer.Start();
  A.Agg->SetActive(true);
  Timer.Stop();
  Timer.Items = AggRows;
  Timer.Counters["matches_server"] = A.Matches(S.Sums) ? 1 : 0;
});

KELMO_FRESH_BENCHMARK(BM_FirstServerSums, [](TFreshTimer &Timer) {
  TAggData &S = AggData();
  if (!S.Conn)
    return;
  double Sums[4];
  Timer.Start();
  S.ReadSums(Sums);
  Timer.Stop();
  Timer.Items = AggRows;
  Timer.Counters["matches_server"] = SameSums(Sums, S.Sums) ? 1 : 0;
});

} // namespace
