// The profile store's reload over 10,000 profiles of one user and owner (the owner
// binding, the statement, the client data set filled, every row checked for its
// last-used mark) beside the floor: the same statement opened as a plain query and every
// row fetched. Both check their answer: 10,000 rows. The rows already carry the marks a
// reload gives, as they do after the first one, so nothing is written back.
//
//   ProfileReload           SetOwnerGUID on a module (closes and reloads)
//   PlainQueryOfProfiles    the same SELECT through a TMySQLQuery, all rows fetched
//   ProfileReload/fresh     the first reload in a fresh process
// Target: at most 2x the floor.
// Run: build/bench/framework/ui/bench_framework_ui --benchmark_filter=Profile

#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "bench/framework/FrameworkSchema.h"
#include "bench/FreshProcess.h"

#include "framework/data/JDBIntf.h"
#include "framework/data/JSqlExecutor.h"
#include "framework/data/JSqlWork.h"
#include "framework/ui/JProfile.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/MySQL.h"

#include <QFile>
#include <memory>

namespace {

const int ProfileRows = int(BenchSize(10000, 200));
const QString ProfileOwner = QStringLiteral("{BENCH-OWNER}");

struct TProfileServer : TBenchServer {
  TProfileServer() : TBenchServer(33780) {
    if (!Conn)
      return;
    LoadFrameworkSchema(*this);
    if (!Conn)
      return;
    Conn->ExecSQL(QStringLiteral("DELETE FROM profile WHERE OwnerGUID = '%1'").arg(ProfileOwner));
    Conn->ExecSQL(QStringLiteral("INSERT INTO profile (idn, id, useridn, OwnerGUID, typ, name, valuex, uwagi, "
                                 "utworzona, IdStored, lastused, wersja) "
                                 "SELECT CONCAT('{', LPAD(seq, 36, '0'), '}'), 0, 'jan', '%1', seq MOD 7, "
                                 "IF(seq MOD 10 = 0, '<domyślny>', CONCAT('Profil ', seq)), "
                                 "REPEAT('>/Kolumny=Nazwa;Kwota;Data/<', 8), '', NOW(), CONCAT('Lista', seq DIV 10), "
                                 "IF(seq MOD 10 = 0, 1, 0), '6.0' FROM seq_1_to_%2")
                      .arg(ProfileOwner)
                      .arg(ProfileRows));
  }
};

TProfileServer &Server() {
  static TProfileServer S;
  return S;
}

QString PlainStatement() {
  return QStringLiteral("SELECT * FROM profile WHERE useridn = 'jan' AND OwnerGUID = '%1' AND wersja = '6.0' ")
      .arg(ProfileOwner);
}

// The SQL work service on the server's connection for the benchmark's life.
struct TWorkScope {
  std::shared_ptr<TSqlWork> Work = std::make_shared<TSqlWork>();
  explicit TWorkScope(TMySQLConnection *Conn) {
    Work->SetConnection(Conn);
    ConnectSupport = Work;
  }
  ~TWorkScope() { ConnectSupport = nullptr; }
};

bool Reload(TDProfile &M) {
  M.SetOwnerGUID(ProfileOwner);
  return M.Profiles()->RecordCount() == ProfileRows && M.Profiles()->ChangeCount() == 0;
}

void BM_ProfileReload(benchmark::State &State) {
  TProfileServer &S = Server();
  REQUIRE_SERVER(S);
  TWorkScope Scope(S.Conn);
  TDProfile M;
  M.SetUserIdn(QStringLiteral("jan"));
  int Wrong = 0;
  for (auto _ : State)
    Wrong += Reload(M) ? 0 : 1;
  if (Wrong)
    State.SkipWithError("the reload did not load every profile unchanged");
  State.SetItemsProcessed(State.iterations() * ProfileRows);
}
BENCHMARK(BM_ProfileReload)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_PlainQueryOfProfiles(benchmark::State &State) {
  TProfileServer &S = Server();
  REQUIRE_SERVER(S);
  int Wrong = 0;
  for (auto _ : State) {
    TMySQLQuery Q;
    Q.SetConnection(S.Conn);
    Q.SetSQL(PlainStatement());
    Q.Open();
    int Rows = 0;
    for (; !Q.Eof(); Q.Next())
      ++Rows;
    Wrong += Rows == ProfileRows ? 0 : 1;
  }
  if (Wrong)
    State.SkipWithError("the query did not return every profile");
  State.SetItemsProcessed(State.iterations() * ProfileRows);
}
BENCHMARK(BM_PlainQueryOfProfiles)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

KELMO_FRESH_BENCHMARK(BM_ProfileReload, [](TFreshTimer &Timer) {
  TProfileServer &S = Server();
  if (!S.Conn)
    return;
  TWorkScope Scope(S.Conn);
  TDProfile M;
  M.SetUserIdn(QStringLiteral("jan"));
  Timer.Start();
  const bool Ok = Reload(M);
  Timer.Stop();
  Timer.Items = ProfileRows;
  if (!Ok)
    Timer = TFreshTimer();
});

} // namespace
