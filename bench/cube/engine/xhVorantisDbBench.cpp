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

#include "cube/engine/xhVorantis.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <sys/resource.h>

namespace {

const int DbFactRows = qEnvironmentVariableIntValue("KELMO_BENCH_FACT_ROWS") > 0
                           ? qEnvironmentVariableIntValue("KELMO_BENCH_FACT_ROWS")
                           : int(BenchSize(1000000, 2000));
constexpr int DbLookupRows = 10000;
// One table per row count, so runs of both sizes keep theirs.
const QString FactTable = QStringLiteral("cube_facts_%1").arg(DbFactRows);
const QString FactSelect =
    QStringLiteral("SELECT customer, year, month, product, store, amount, qty FROM %1 ORDER BY id").arg(FactTable);
const QString LookupSelect = QStringLiteral("SELECT id, name, parent FROM cube_customers ORDER BY id");

struct TDbServer : TBenchServer {
  TDbServer() : TBenchServer(33778) {
    if (!Conn)
      return;
    if (BenchTableRows(Conn, FactTable) != DbFactRows) {
      Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(FactTable));
      Conn->ExecSQL(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, customer INT, year INT, month INT, "
                                   "product VARCHAR(20) CHARACTER SET cp1250, store INT, amount DOUBLE, qty INT)")
                        .arg(FactTable));
      // The rows of the in-memory benchmark, I = seq - 1.
      Conn->ExecSQL(QStringLiteral("INSERT INTO %1 SELECT seq, 101 + ((seq - 1) * 7919) % 9900, "
                                   "2015 + (seq - 1) % 10, 1 + ((seq - 1) DIV 10) % 12, "
                                   "CONCAT('Produkt żółty ', ((seq - 1) * 31) % 50), ((seq - 1) * 13) % 200, "
                                   "((seq - 1) % 1000) * 0.25, (seq - 1) % 9 FROM seq_1_to_%2")
                        .arg(FactTable)
                        .arg(DbFactRows));
    }
    if (BenchTableRows(Conn, QStringLiteral("cube_customers")) != DbLookupRows) {
      Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS cube_customers"));
      Conn->ExecSQL(QStringLiteral("CREATE TABLE cube_customers (id INT PRIMARY KEY, "
                                   "name VARCHAR(30) CHARACTER SET cp1250, parent INT)"));
      Conn->ExecSQL(QStringLiteral("INSERT INTO cube_customers SELECT seq, CONCAT('Klient ', seq), "
                                   "IF(seq <= 100, NULL, 1 + seq % 100) FROM seq_1_to_%1")
                        .arg(DbLookupRows));
    }
  }
};

TDbServer &DbServer() {
  static TDbServer S;
  return S;
}

struct TDbCube {
  TComponent Owner;
  TMySQLQuery *Fact;
  TMySQLQuery *Lookup;
  TVorantis *Cube;

  explicit TDbCube(TMySQLConnection *Conn) {
    Lookup = new TMySQLQuery(&Owner);
    Lookup->SetName(QStringLiteral("Customers"));
    Lookup->SetConnection(Conn);
    Lookup->SetSQL(LookupSelect);
    Fact = new TMySQLQuery(&Owner);
    Fact->SetName(QStringLiteral("Sales"));
    Fact->SetConnection(Conn);
    Fact->SetSQL(FactSelect);
    Cube = new TVorantis(&Owner);
    Cube->Options()->SetShowProgressBar(false);
    Cube->SetDataSet(Fact);
    auto Add = [this](const char *Field, TFieldType Type, TDimSumType Kind) {
      TDimSum *Item = Cube->DimensionMap()->Add();
      Item->SetBaseFieldName(QString::fromLatin1(Field));
      Item->SetBaseFieldType(Type);
      Item->SetDimSumType(Kind);
      return Item;
    };
    Cube->SetLookupTable(Add("customer", ftInteger, dsDimension), Lookup, QStringLiteral("id"),
                         QStringLiteral("name"), QStringLiteral("parent"));
    Add("year", ftInteger, dsUnknown);
    Add("month", ftInteger, dsUnknown);
    Cube->AddCompositeDimension(QStringLiteral("Period"), dgCol);
    Cube->AddCompositeField(QStringLiteral("Period"), QStringLiteral("year"));
    Cube->AddCompositeField(QStringLiteral("Period"), QStringLiteral("month"));
    Add("product", ftString, dsDimension);
    Add("store", ftInteger, dsDimension);
    Add("amount", ftFloat, dsSummary);
    Add("qty", ftInteger, dsSummary);
  }
  // Both queries closed, so an open includes fetching the rows.
  void Reset() {
    Cube->SetActive(false);
    Fact->Close();
    Lookup->Close();
  }
  bool Right() const {
    return Cube->FactTable()->Count() == DbFactRows && Cube->Dimensions()->Items(0)->MemberCount() == DbLookupRows + 1;
  }
};

// The floor: both statements run and every row fetched by Connector/C, every
// value touched; the number of rows fetched.
int64_t RawFetch(TMySQLConnection *Conn) {
  MYSQL *H = Conn->Handle();
  int64_t Count = 0;
  size_t Bytes = 0;
  for (const QString &Select : {LookupSelect, FactSelect}) {
    const QByteArray Statement = Select.toLatin1();
    if (mysql_real_query(H, Statement.constData(), (unsigned long)Statement.size()) != 0)
      return -1;
    MYSQL_RES *R = mysql_use_result(H);
    const unsigned Columns = mysql_num_fields(R);
    while (MYSQL_ROW Row = mysql_fetch_row(R)) {
      const unsigned long *Len = mysql_fetch_lengths(R);
      for (unsigned C = 0; C < Columns; ++C)
        Bytes += Row[C] ? Len[C] + uint8_t(Row[C][0]) : 0;
      ++Count;
    }
    mysql_free_result(R);
  }
  benchmark::DoNotOptimize(Bytes);
  return Count;
}

void BM_RawFetchOfTheCubesRows(benchmark::State &State) {
  TDbServer &S = DbServer();
  REQUIRE_SERVER(S);
  for (auto _ : State)
    if (RawFetch(S.Conn) != DbFactRows + DbLookupRows)
      State.SkipWithError("wrong row count");
  State.SetItemsProcessed(State.iterations() * DbFactRows);
}
BENCHMARK(BM_RawFetchOfTheCubesRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_OpenFromMySQLQuery(benchmark::State &State) {
  TDbServer &S = DbServer();
  REQUIRE_SERVER(S);
  TDbCube B(S.Conn);
  for (auto _ : State) {
    State.PauseTiming();
    B.Reset();
    State.ResumeTiming();
    B.Cube->SetActive(true);
  }
  if (!B.Right())
    State.SkipWithError("wrong cube");
  State.SetItemsProcessed(State.iterations() * DbFactRows);
}
BENCHMARK(BM_OpenFromMySQLQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);

// Resident memory now and at its peak, in MB.
double ResidentMB() {
  QFile Status(QStringLiteral("/proc/self/statm"));
  if (!Status.open(QIODevice::ReadOnly))
    return 0;
  const QList<QByteArray> Pages = Status.readAll().split(' ');
  return Pages.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}
double PeakMB() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return double(Usage.ru_maxrss) / 1024;
}

KELMO_FRESH_BENCHMARK(BM_RawFetchOfTheCubesRows, [](TFreshTimer &Timer) {
  TDbServer &S = DbServer();
  if (!S.Conn)
    return;
  Timer.Start();
  Timer.Items = double(RawFetch(S.Conn));
  Timer.Stop();
});

KELMO_FRESH_BENCHMARK(BM_OpenFromMySQLQuery, [](TFreshTimer &Timer) {
  TDbServer &S = DbServer();
  if (!S.Conn)
    return;
  TDbCube B(S.Conn);
  const double Before = ResidentMB();
  Timer.Start();
  B.Cube->SetActive(true);
  Timer.Stop();
  if (!B.Right())
    return;
  Timer.Items = DbFactRows;
  const double Cube = double(B.Cube->BodySize(true)) / (1 << 20);
  Timer.Counters["cube MB"] = Cube;
  Timer.Counters["peak added MB"] = PeakMB() - Before;
  Timer.Counters["peak/cube"] = (PeakMB() - Before) / Cube;
});

} // namespace
