// The structure-only open of a statement over a 10,000,000-row table, in the
// same run:
//
//   AdapterStructureOnly  TSQBAdapter::Execute(true) into a client-data-set
//                         browse shell: parameters collected and applied, the
//                         macro substituted, "0=1" spliced in, the fields made
//                         (target: under 50 ms)
//   RawWhereZero          the same statement with "0=1" through
//                         mysql_real_query and mysql_store_result on the same
//                         connection (the floor)
//
// and the first structure-only open in a fresh process. Each checks that the
// fields came and no row did.

#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSQBPersist.h"
#include "framework/data/JSqlWork.h"
#include "framework/data/JmSQBAdapter.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

namespace {
namespace sqbadapter {

const int64_t Rows = BenchSize(10000000, 1000);
const QString Statement = QStringLiteral("SELECT b.id, b.region, b.amount, b.qty\r\nFROM bench_sqb_big b\r\n"
                                         "WHERE b.qty > :MinQty OR b.region = #Region#\r\nORDER BY b.amount DESC");
const char *const RawStatement = "SELECT b.id, b.region, b.amount, b.qty FROM bench_sqb_big b "
                                 "WHERE (b.qty > 3 OR b.region = 'North') AND 0=1 ORDER BY b.amount DESC";
const int Fields = 4;

// The table made by doubling its rows with INSERT ... SELECT, kept between runs.
struct TBigData : TBenchServer {
  TBigData() : TBenchServer(33779) {
    if (!Conn || BenchTableRows(Conn, QStringLiteral("bench_sqb_big")) == Rows)
      return;
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS bench_sqb_big"));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE bench_sqb_big (id INT AUTO_INCREMENT PRIMARY KEY, region VARCHAR(10), "
                                 "amount DECIMAL(12,2), qty INT)"));
    Conn->ExecSQL(QStringLiteral("INSERT INTO bench_sqb_big (region, amount, qty) VALUES ('North', 1.25, 1)"));
    for (int64_t Have = 1; Have < Rows; Have *= 2)
      Conn->ExecSQL(QStringLiteral("INSERT INTO bench_sqb_big (region, amount, qty) "
                                   "SELECT ELT(1 + MOD(id + %1, 3), 'North', 'South', 'East'), amount + id, MOD(qty + id, 7) "
                                   "FROM bench_sqb_big ORDER BY id LIMIT %2")
                        .arg(Have)
                        .arg(std::min(Have, Rows - Have)));
  }
};

TBigData &Data() {
  static TBigData D;
  return D;
}

// A statement's pieces and a browse shell over a client data set of the
// work service, joined by an adapter.
struct TAdapterRig {
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  TSQBInfo Info;
  TSQBParams Params;
  TSQBParams ParamsHash;
  TFilterConteners Filters;
  std::unique_ptr<TClientDataSet> DataSet;
  TClientDataSetBrowseShell Shell;
  TSQBAdapter Adapter;
  explicit TAdapterRig(TMySQLConnection *Conn) {
    Work->SetConnection(Conn);
    ConnectSupport = Work;
    DataSet.reset(Work->CreateClientDataSet());
    DataSet->SetName(QStringLiteral("bench_sqb"));
    Shell.SetDataSet(DataSet.get());
    Info.SetSQLText(Statement);
    Adapter.Info = &Info;
    Adapter.Params = &Params;
    Adapter.ParamsHash = &ParamsHash;
    Adapter.FilterContainer = &Filters;
    Adapter.SetShell(&Shell);
    Adapter.CollectParams();
    Params.FindParam(QStringLiteral("MinQty"))->SetValue(3);
    ParamsHash.FindParam(QStringLiteral("Region"))->SetValue(QStringLiteral("North"));
  }
  ~TAdapterRig() {
    Adapter.SetShell(nullptr);
    Shell.SetDataSet(nullptr);
    ConnectSupport = nullptr;
  }
  bool Open() {
    return Adapter.Execute(true) && DataSet->FieldCount() == Fields && DataSet->RecordCount() == 0;
  }
};

void BM_AdapterStructureOnly(benchmark::State &State) {
  TBigData &S = Data();
  REQUIRE_SERVER(S);
  TAdapterRig Rig(S.Conn);
  for (auto _ : State)
    if (!Rig.Open())
      State.SkipWithError("the structure-only open brought no fields or some rows");
}
BENCHMARK(BM_AdapterStructureOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RawWhereZero(benchmark::State &State) {
  TBigData &S = Data();
  REQUIRE_SERVER(S);
  MYSQL *H = S.Conn->CheckConnected();
  for (auto _ : State) {
    if (mysql_real_query(H, RawStatement, (unsigned long)strlen(RawStatement)) != 0) {
      State.SkipWithError(mysql_error(H));
      return;
    }
    MYSQL_RES *R = mysql_store_result(H);
    const bool Right = R && mysql_num_fields(R) == Fields && mysql_num_rows(R) == 0;
    mysql_free_result(R);
    if (!Right)
      State.SkipWithError("the statement brought no fields or some rows");
  }
}
BENCHMARK(BM_RawWhereZero)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

KELMO_FRESH_BENCHMARK(BM_FirstAdapterStructureOnly, [](TFreshTimer &Timer) {
  TBigData &S = Data();
  if (!S.Conn)
    return;
  TAdapterRig Rig(S.Conn);
  Timer.Start();
  const bool Right = Rig.Open();
  Timer.Stop();
  Timer.Items = Right ? 1 : 0;
});

} // namespace sqbadapter
} // namespace
