// The SQL work service over MariaDB, each beside its floor in the same run:
//
//   WorkValueByKey   10,000 GetValueAsInteger, one row by its key each
//   BareValueByKey   the same statements through mysql_real_query and
//                    mysql_store_result on the same connection (the floor;
//                    target: WorkValueByKey at most 1.5x)
//   WorkOpenClient   OpenClientDataSet of 100,000 rows (reported)
//   BareQueryOpen    a bare TMySQLQuery opening the same statement
//
// Each checks its answer: the sum of the values read against the server's
// SUM, the row count of the open data set.

#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "framework/data/JSqlWork.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

namespace {
namespace sqlwork {

const int Lookups = int(BenchSize(10000, 200));
const int OpenRows = int(BenchSize(100000, 2000));

struct TWorkData : TBenchServer {
  int64_t ServerSum = 0;
  TWorkData() : TBenchServer(33779) {
    if (!Conn)
      return;
    if (BenchTableRows(Conn, QStringLiteral("bench_work")) != OpenRows) {
      Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS bench_work"));
      Conn->ExecSQL(QStringLiteral("CREATE TABLE bench_work (id INT PRIMARY KEY, qty INT, name VARCHAR(30), "
                                   "price DECIMAL(12,2))"));
      Conn->ExecSQL(QStringLiteral("INSERT INTO bench_work SELECT seq, seq % 97, CONCAT('nazwa ', seq), "
                                   "(seq % 1000) / 4 FROM seq_1_to_%1")
                        .arg(OpenRows));
    }
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(QStringLiteral("SELECT SUM(qty) FROM bench_work WHERE id <= %1").arg(Lookups));
    Q.Open();
    ServerSum = Q.Fields()[0]->AsLargeInt();
  }
};

TWorkData &Data() {
  static TWorkData D;
  return D;
}

QString KeyStatement(int Id) { return QStringLiteral("SELECT qty FROM bench_work WHERE id = %1").arg(Id); }

void BM_WorkValueByKey(benchmark::State &State) {
  TWorkData &S = Data();
  REQUIRE_SERVER(S);
  TSqlWork Work;
  Work.SetConnection(S.Conn);
  int64_t Sum = 0;
  for (auto _ : State) {
    Sum = 0;
    for (int Id = 1; Id <= Lookups; ++Id)
      Sum += Work.GetValueAsInteger(KeyStatement(Id), QStringLiteral("qty"), nullptr);
  }
  if (Sum != S.ServerSum)
    State.SkipWithError("the sum differs from the server's");
}
BENCHMARK(BM_WorkValueByKey)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_BareValueByKey(benchmark::State &State) {
  TWorkData &S = Data();
  REQUIRE_SERVER(S);
  MYSQL *H = S.Conn->CheckConnected();
  int64_t Sum = 0;
  for (auto _ : State) {
    Sum = 0;
    for (int Id = 1; Id <= Lookups; ++Id) {
      const QByteArray SQL = KeyStatement(Id).toLatin1();
      if (mysql_real_query(H, SQL.constData(), (unsigned long)SQL.size()) != 0) {
        State.SkipWithError(mysql_error(H));
        return;
      }
      MYSQL_RES *R = mysql_store_result(H);
      if (MYSQL_ROW Row = R ? mysql_fetch_row(R) : nullptr; Row && Row[0])
        Sum += atoi(Row[0]);
      mysql_free_result(R);
    }
  }
  if (Sum != S.ServerSum)
    State.SkipWithError("the sum differs from the server's");
}
BENCHMARK(BM_BareValueByKey)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

const QString OpenSQL = QStringLiteral("SELECT id, qty, name, price FROM bench_work");

void BM_WorkOpenClient(benchmark::State &State) {
  TWorkData &S = Data();
  REQUIRE_SERVER(S);
  TSqlWork Work;
  Work.SetConnection(S.Conn);
  for (auto _ : State) {
    std::unique_ptr<TClientDataSet> D(Work.OpenClientDataSet(OpenSQL, nullptr));
    if (D->RecordCount() != OpenRows)
      State.SkipWithError("the data set did not open whole");
  }
}
BENCHMARK(BM_WorkOpenClient)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_BareQueryOpen(benchmark::State &State) {
  TWorkData &S = Data();
  REQUIRE_SERVER(S);
  TMySQLQuery Q;
  Q.SetConnection(S.Conn);
  Q.SetSQL(OpenSQL);
  for (auto _ : State) {
    Q.Open();
    if (Q.RecordCount() != OpenRows)
      State.SkipWithError("the query did not open whole");
    Q.Close();
  }
}
BENCHMARK(BM_BareQueryOpen)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace sqlwork
} // namespace
