// The framework's client data set over MariaDB, each beside its floor in the
// same run:
//
//   BreloOpen        TBreloSQLClientDataSet opening 1,000,000 rows of six columns
//   QueryOpen        the platform query opening the same statement (the floor;
//                    target: BreloOpen at most 1.5x)
//   BreloApply       ApplyUpdates of 10,000 edited rows (where-all statements
//                    in one transaction through the provider)
//   DirectUpdates    the same UPDATE statements in one transaction sent straight
//                    over the connection (the floor; target: BreloApply at most 2x);
//                    /1 sends each after a SAVEPOINT, as the provider does, so the
//                    savepoint's own cost shows beside the floor
//
// Each checks its answer: the row count and the sum of a column against the
// server's own, the changed rows counted by the server.

#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "bench/framework/FrameworkSchema.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JSqlExecutor.h"
#include "platform/data/Fields.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

const int OpenRows = int(BenchSize(1000000, 2000));
const int ApplyRows = int(BenchSize(10000, 200));
const char *const OpenSQL = "SELECT id, name, amount, day, qty, price FROM bench_cds_open";

struct TCdsData : TBenchServer {
  QString ServerSum;
  TCdsData() : TBenchServer(33779) {
    if (!Conn)
      return;
    // Saving writes its receipt into the framework's table.
    LoadFrameworkSchema(*this);
    if (!Conn)
      return;
    if (BenchTableRows(Conn, QStringLiteral("bench_cds_open")) != OpenRows) {
      Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS bench_cds_open"));
      Conn->ExecSQL(QStringLiteral("CREATE TABLE bench_cds_open (id INT PRIMARY KEY, name VARCHAR(30) CHARACTER SET "
                                   "cp1250, amount DOUBLE, day DATE, qty INT, price DECIMAL(12,2))"));
      Conn->ExecSQL(QStringLiteral("INSERT INTO bench_cds_open SELECT seq, CONCAT('nazwa ', seq), seq / 7, "
                                   "'2020-01-01' + INTERVAL (seq % 2000) DAY, seq % 97, (seq % 1000) / 4 "
                                   "FROM seq_1_to_%1")
                        .arg(OpenRows));
    }
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(QStringLiteral("SELECT SUM(qty) FROM bench_cds_open"));
    Q.Open();
    ServerSum = Q.Fields()[0]->AsString();
  }
};

TCdsData &Data() {
  static TCdsData D;
  return D;
}

// Rows and the sum of qty of an open data set.
std::pair<int64_t, int64_t> CountAndSum(TDataSet *D) {
  const TField *Qty = D->FieldByName(QStringLiteral("qty"));
  int64_t Rows = 0, Sum = 0;
  for (D->First(); !D->Eof(); D->Next(), ++Rows)
    Sum += Qty->AsInteger();
  return {Rows, Sum};
}

void BM_BreloOpen(benchmark::State &State) {
  TCdsData &S = Data();
  REQUIRE_SERVER(S);
  TBreloSQLClientDataSet D;
  D.SetSQLConnection(S.Conn);
  D.SetCommandText(QString::fromLatin1(OpenSQL));
  for (auto _ : State) {
    D.Open();
    State.PauseTiming();
    if (!D.Active() || D.RecordCount() != OpenRows)
      State.SkipWithError("the data set did not open whole");
    D.Close();
    State.ResumeTiming();
  }
  D.Open();
  if (QString::number(CountAndSum(&D).second) != S.ServerSum)
    State.SkipWithError("the sum differs from the server's");
  State.counters["rows"] = double(OpenRows);
}
BENCHMARK(BM_BreloOpen)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_QueryOpen(benchmark::State &State) {
  TCdsData &S = Data();
  REQUIRE_SERVER(S);
  TMySQLQuery Q;
  Q.SetConnection(S.Conn);
  Q.SetSQL(QString::fromLatin1(OpenSQL));
  for (auto _ : State) {
    Q.Open();
    State.PauseTiming();
    if (Q.RecordCount() != OpenRows)
      State.SkipWithError("the query did not open whole");
    Q.Close();
    State.ResumeTiming();
  }
  Q.Open();
  if (QString::number(CountAndSum(&Q).second) != S.ServerSum)
    State.SkipWithError("the sum differs from the server's");
}
BENCHMARK(BM_QueryOpen)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The table edited by the apply benchmarks, back in its first state.
void ResetApplyTable(TMySQLConnection *Conn) {
  Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS bench_cds_apply"));
  Conn->ExecSQL(QStringLiteral("CREATE TABLE bench_cds_apply (id INT PRIMARY KEY, name VARCHAR(30) CHARACTER SET "
                               "cp1250, amount DOUBLE, qty INT)"));
  Conn->ExecSQL(QStringLiteral("INSERT INTO bench_cds_apply SELECT seq, CONCAT('nazwa ', seq), seq / 8, seq % 97 "
                               "FROM seq_1_to_%1")
                    .arg(ApplyRows));
}

int64_t ChangedRows(TMySQLConnection *Conn) {
  TMySQLQuery Q;
  Q.SetConnection(Conn);
  Q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM bench_cds_apply WHERE name LIKE 'zmiana %'"));
  Q.Open();
  return Q.Fields()[0]->AsLargeInt();
}

void BM_BreloApply(benchmark::State &State) {
  TCdsData &S = Data();
  REQUIRE_SERVER(S);
  for (auto _ : State) {
    State.PauseTiming();
    ResetApplyTable(S.Conn);
    TBreloSQLClientDataSet D;
    D.SetSQLConnection(S.Conn);
    D.SetCommandText(QStringLiteral("SELECT id, name, amount, qty FROM bench_cds_apply"));
    D.Open();
    TField *Name = D.FieldByName(QStringLiteral("name"));
    TField *Id = D.FieldByName(QStringLiteral("id"));
    D.DisableControls();
    for (D.First(); !D.Eof(); D.Next()) {
      D.Edit();
      Name->SetAsString(QStringLiteral("zmiana %1").arg(Id->AsInteger()));
      D.Post();
    }
    D.EnableControls();
    State.ResumeTiming();
    const int Errors = D.ApplyUpdates(0);
    State.PauseTiming();
    if (Errors != 0 || D.ChangeCount() != 0 || ChangedRows(S.Conn) != ApplyRows)
      State.SkipWithError("not every change reached the server");
    State.ResumeTiming();
  }
  State.counters["rows"] = double(ApplyRows);
}
BENCHMARK(BM_BreloApply)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_DirectUpdates(benchmark::State &State) {
  TCdsData &S = Data();
  REQUIRE_SERVER(S);
  for (auto _ : State) {
    State.PauseTiming();
    ResetApplyTable(S.Conn);
    // The statements the provider writes: every column compared with its old value.
    std::vector<QString> Statements;
    TMySQLQuery Q;
    Q.SetConnection(S.Conn);
    Q.SetSQL(QStringLiteral("SELECT id, name, amount, qty FROM bench_cds_apply"));
    Q.Open();
    for (; !Q.Eof(); Q.Next())
      Statements.push_back(QStringLiteral("UPDATE `bench_cds_apply` SET `name` = 'zmiana %1' WHERE `id` = %1 AND "
                                          "`name` = '%2' AND `amount` = %3 AND `qty` = %4")
                               .arg(Q.Fields()[0]->AsString(), Q.Fields()[1]->AsString(),
                                    QString::number(Q.Fields()[2]->AsFloat(), 'g', 17), Q.Fields()[3]->AsString()));
    Q.Close();
    State.ResumeTiming();
    S.Conn->StartTransaction();
    for (const QString &SQL : Statements) {
      if (State.range(0))
        S.Conn->ExecSQL(QStringLiteral("SAVEPOINT kelmo_record"));
      S.Conn->ExecSQL(SQL);
    }
    S.Conn->Commit();
    State.PauseTiming();
    if (ChangedRows(S.Conn) != ApplyRows)
      State.SkipWithError("not every change reached the server");
    State.ResumeTiming();
  }
  State.counters["rows"] = double(ApplyRows);
}
BENCHMARK(BM_DirectUpdates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
