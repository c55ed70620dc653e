// Opening through the browse shell beside the client data set's own open,
// 1,000,000 rows of the same statement, in the same run:
//
//   ShellOpenChecked   Refresh of a browse shell over a client data set: the
//                      filters spliced in, the statement marked, OpenChecked
//   ClientOwnOpen      the same kind of client data set opening the statement
//                      the shell opens (filter included) by itself (the
//                      floor; target: the shell at most 1.1x)
//
// and the first open of each in a fresh process. Each checks the row count.

#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "framework/data/JDBBrowseShell.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSql.h"
#include "framework/data/JSqlWork.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

#include <benchmark/benchmark.h>

namespace {
namespace browseshell {

const int Rows = int(BenchSize(1000000, 2000));
const QString Base = QStringLiteral("SELECT b.id, b.qty, b.name FROM bench_browse b");

struct TBrowseData : TBenchServer {
  TBrowseData() : TBenchServer(33779) {
    if (!Conn || BenchTableRows(Conn, QStringLiteral("bench_browse")) == Rows)
      return;
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS bench_browse"));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE bench_browse (id INT PRIMARY KEY, qty INT, name VARCHAR(30))"));
    Conn->ExecSQL(QStringLiteral("INSERT INTO bench_browse SELECT seq, seq % 97, CONCAT('nazwa ', seq) "
                                 "FROM seq_1_to_%1")
                      .arg(Rows));
  }
};

TBrowseData &Data() {
  static TBrowseData D;
  return D;
}

// A shell over a client data set of the work service, with one active filter
// that keeps every row (the splicing is part of the work).
struct TShellRig {
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  std::unique_ptr<TClientDataSet> DataSet;
  TFilterConteners Container;
  TFilterCollection &Filters = *Container.Filters();
  TPersistentDataSetBrowseShell Shell;
  explicit TShellRig(TMySQLConnection *Conn) {
    Work->SetConnection(Conn);
    ConnectSupport = Work;
    DataSet.reset(Work->CreateClientDataSet());
    DataSet->SetName(QStringLiteral("bench_browse"));
    TFilterItem *Item = Filters.Add();
    Item->SetAliasName(QStringLiteral("b"));
    Item->SetFieldName(QStringLiteral("id"));
    Item->SetFieldType(FieldTypes::ftInteger);
    Item->SetFlag(ffGreater);
    Item->SetValueDown(1);
    Item->SetActive(true);
    Shell.FilterContainer = &Container;
    Shell.SetDataSet(DataSet.get());
    Shell.TableAlias = QStringLiteral("b");
    Shell.KeyFieldNames = QStringLiteral("id");
    Shell.BaseSQL = Base;
  }
  ~TShellRig() { ConnectSupport = nullptr; }
  bool Open() {
    Shell.Close();
    Shell.Refresh(false);
    return DataSet->RecordCount() == Rows;
  }
};

struct TOwnRig {
  TSqlWork Work;
  std::unique_ptr<TClientDataSet> DataSet;
  explicit TOwnRig(TMySQLConnection *Conn) {
    Work.SetConnection(Conn);
    DataSet.reset(Work.CreateClientDataSet());
    DataSet->SetCommandText(AddSQLCondition(Base, QStringLiteral("(b.id >= 1)")));
  }
  bool Open() {
    DataSet->Close();
    DataSet->Open();
    return DataSet->RecordCount() == Rows;
  }
};

void BM_ShellOpenChecked(benchmark::State &State) {
  TBrowseData &S = Data();
  REQUIRE_SERVER(S);
  TShellRig Rig(S.Conn);
  for (auto _ : State)
    if (!Rig.Open())
      State.SkipWithError("the shell did not open every row");
  State.SetItemsProcessed(int64_t(State.iterations()) * Rows);
}
BENCHMARK(BM_ShellOpenChecked)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ClientOwnOpen(benchmark::State &State) {
  TBrowseData &S = Data();
  REQUIRE_SERVER(S);
  TOwnRig Rig(S.Conn);
  for (auto _ : State)
    if (!Rig.Open())
      State.SkipWithError("the data set did not open every row");
  State.SetItemsProcessed(int64_t(State.iterations()) * Rows);
}
BENCHMARK(BM_ClientOwnOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

KELMO_FRESH_BENCHMARK(BM_FirstShellOpenChecked, [](TFreshTimer &Timer) {
  TBrowseData &S = Data();
  if (!S.Conn)
    return;
  TShellRig Rig(S.Conn);
  Timer.Start();
  const bool Whole = Rig.Open();
  Timer.Stop();
  Timer.Items = Whole ? Rows : 0;
});

KELMO_FRESH_BENCHMARK(BM_FirstClientOwnOpen, [](TFreshTimer &Timer) {
  TBrowseData &S = Data();
  if (!S.Conn)
    return;
  TOwnRig Rig(S.Conn);
  Timer.Start();
  const bool Whole = Rig.Open();
  Timer.Stop();
  Timer.Items = Whole ? Rows : 0;
});

} // namespace browseshell
} // namespace
