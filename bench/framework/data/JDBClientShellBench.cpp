// The incremental refresh of a client-data-set browse shell beside a full
// reopen of the same statement, 100,000 rows with 100 of them changed by
// another session before each refresh, in the same run:
//
//   ClientShellRefreshWithMaxTime   the changed rows counted, their local
//                                   copies replaced by a re-read of only them
//   ClientShellFullReopen           the same client data set closed and opened
//                                   again on the statement the shell opened
//                                   (the anchor; target: the refresh at most
//                                   10% of it)
//
// and the first of each in a fresh process. Each checks the row count and
// that the last changed row holds the server's new value.

#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JSqlWork.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

namespace {
namespace clientshell {

const int Rows = int(BenchSize(100000, 2000));
const int Changed = 100;
const int Port = 33779;

struct TClientData : TBenchServer {
  TMySQLConnection *Other = nullptr;
  TClientData() : TBenchServer(Port) {
    if (!Conn)
      return;
    Other = BenchConnection(&Owner, Port);
    if (BenchTableRows(Conn, QStringLiteral("bench_client")) == Rows)
      return;
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS bench_client"));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE bench_client (id INT PRIMARY KEY, qty INT, name VARCHAR(30), "
                                 "changed DATETIME NOT NULL, INDEX (changed))"));
    Conn->ExecSQL(QStringLiteral("INSERT INTO bench_client SELECT seq, seq % 97, CONCAT('nazwa ', seq), "
                                 "'2026-01-01 00:00:00' FROM seq_1_to_%1")
                      .arg(Rows));
  }
};

TClientData &Data() {
  static TClientData D;
  return D;
}

// Another session changes 100 rows spread over the table, one second after
// the table's latest change (so a fresh process sees them too); answers the
// name the last of them now holds.
QString ChangeRows(TMySQLConnection *Other) {
  const QString Name = QStringLiteral("r%1").arg(QDateTime::currentMSecsSinceEpoch());
  Other->ExecSQL(QStringLiteral("SET @latest = (SELECT MAX(changed) FROM bench_client)"));
  Other->ExecSQL(QStringLiteral("UPDATE bench_client SET name = '%1', changed = @latest + INTERVAL 1 SECOND "
                                "WHERE id MOD %2 = 0")
                     .arg(Name)
                     .arg(Rows / Changed));
  return Name;
}

struct TShellRig {
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  std::unique_ptr<TClientDataSet> DataSet;
  TClientDataSetBrowseShell Shell;
  explicit TShellRig(TMySQLConnection *Conn) {
    Work->SetConnection(Conn);
    ConnectSupport = Work;
    DataSet.reset(Work->CreateClientDataSet());
    DataSet->SetName(QStringLiteral("bench_client"));
    Shell.TableAlias = QStringLiteral("c");
    Shell.KeyFieldNames = QStringLiteral("id");
    Shell.TimeField = QStringLiteral("changed");
    Shell.BaseSQL = QStringLiteral("SELECT c.id, c.qty, c.name, c.changed FROM bench_client c");
    Shell.SetDataSet(DataSet.get());
    Shell.Refresh(false);
  }
  ~TShellRig() { ConnectSupport = nullptr; }
  bool Holds(const QString &Name) {
    return DataSet->RecordCount() == Rows && DataSet->Locate(QStringLiteral("id"), Rows, {}) &&
           DataSet->FieldByName(QStringLiteral("name"))->AsString() == Name;
  }
  void Refresh() { Shell.RefreshWithMaxTime(); }
  void Reopen() {
    DataSet->Close();
    DataSet->Open();
  }
};

void BM_ClientShellRefreshWithMaxTime(benchmark::State &State) {
  TClientData &S = Data();
  REQUIRE_SERVER(S);
  TShellRig Rig(S.Conn);
  for (auto _ : State) {
    State.PauseTiming();
    const QString Name = ChangeRows(S.Other);
    State.ResumeTiming();
    Rig.Refresh();
    State.PauseTiming();
    if (!Rig.Holds(Name))
      State.SkipWithError("the refresh missed a changed row");
    State.ResumeTiming();
  }
}
BENCHMARK(BM_ClientShellRefreshWithMaxTime)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ClientShellFullReopen(benchmark::State &State) {
  TClientData &S = Data();
  REQUIRE_SERVER(S);
  TShellRig Rig(S.Conn);
  for (auto _ : State) {
    State.PauseTiming();
    const QString Name = ChangeRows(S.Other);
    State.ResumeTiming();
    Rig.Reopen();
    State.PauseTiming();
    if (!Rig.Holds(Name))
      State.SkipWithError("the reopen missed a changed row");
    State.ResumeTiming();
  }
}
BENCHMARK(BM_ClientShellFullReopen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

KELMO_FRESH_BENCHMARK(BM_FirstClientShellRefreshWithMaxTime, [](TFreshTimer &Timer) {
  TClientData &S = Data();
  if (!S.Conn)
    return;
  TShellRig Rig(S.Conn);
  const QString Name = ChangeRows(S.Other);
  Timer.Start();
  Rig.Refresh();
  Timer.Stop();
  const bool Right = Rig.Holds(Name);
  Timer.Items = Right ? Changed : 0;
});

KELMO_FRESH_BENCHMARK(BM_FirstClientShellFullReopen, [](TFreshTimer &Timer) {
  TClientData &S = Data();
  if (!S.Conn)
    return;
  TShellRig Rig(S.Conn);
  const QString Name = ChangeRows(S.Other);
  Timer.Start();
  Rig.Reopen();
  Timer.Stop();
  const bool Right = Rig.Holds(Name);
  Timer.Items = Right ? Rows : 0;
});

} // namespace clientshell
} // namespace
