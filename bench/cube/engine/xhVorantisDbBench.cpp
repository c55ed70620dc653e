// Opening the cube of xhVorantisBench (1,000,000 fact rows, a lookup table of
// 10,000 members with parents, a composite, two summaries) from MariaDB
// queries, beside reading the same rows through the data-set layer alone
// (both queries opened, every field the cube needs read once). The ratio of
// the two is the cost the cube adds on top of the data access.
// The server: KELMO_MARIADB_DIR (or KELMO_MYSQL_SOCKET) when set, else a
// private one the benchmark starts in the build folder and stops at the end.

#include "cube/engine/xhVorantis.h"
#include "bench/BenchServer.h"
#include "platform/data/MySQL.h"

#include "bench/BenchSize.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const int DbFactRows = qEnvironmentVariableIntValue("KELMO_BENCH_FACT_ROWS") > 0
                           ? qEnvironmentVariableIntValue("KELMO_BENCH_FACT_ROWS")
                           : int(BenchSize(1000000, 2000));
constexpr int DbLookupRows = 10000;
const QString FactSelect =
    QStringLiteral("SELECT customer, year, month, product, store, amount, qty FROM cube_facts ORDER BY id");
const QString LookupSelect = QStringLiteral("SELECT id, name, parent FROM cube_customers ORDER BY id");

struct TDbServer : TBenchServer {
  TDbServer() : TBenchServer(33778) {
    if (!Conn)
      return;
    if (TableRows(QStringLiteral("cube_facts")) != DbFactRows) {
      Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS cube_facts"));
      Conn->ExecSQL(QStringLiteral("CREATE TABLE cube_facts (id INT PRIMARY KEY, customer INT, year INT, month INT, "
                                   "product VARCHAR(20) CHARACTER SET cp1250, store INT, amount DOUBLE, qty INT)"));
      // The rows of the in-memory benchmark, I = seq - 1.
      Conn->ExecSQL(QStringLiteral("INSERT INTO cube_facts SELECT seq, 101 + ((seq - 1) * 7919) % 9900, "
                                   "2015 + (seq - 1) % 10, 1 + ((seq - 1) DIV 10) % 12, "
                                   "CONCAT('Produkt żółty ', ((seq - 1) * 31) % 50), ((seq - 1) * 13) % 200, "
                                   "((seq - 1) % 1000) * 0.25, (seq - 1) % 9 FROM seq_1_to_%1")
                        .arg(DbFactRows));
    }
    if (TableRows(QStringLiteral("cube_customers")) != DbLookupRows) {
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
};

// Both queries closed before each pass, so a pass includes fetching the rows.
void BM_OpenFromMySQLQuery(benchmark::State &State) {
  TDbServer &S = DbServer();
  if (!S.Conn) {
    State.SkipWithError("no server");
    return;
  }
  TDbCube B(S.Conn);
  for (auto _ : State) {
    State.PauseTiming();
    B.Cube->SetActive(false);
    B.Fact->Close();
    B.Lookup->Close();
    State.ResumeTiming();
    B.Cube->SetActive(true);
  }
  if (B.Cube->FactTable()->Count() != DbFactRows || B.Cube->Dimensions()->Items(0)->MemberCount() != DbLookupRows + 1)
    State.SkipWithError("wrong cube");
  State.counters["rows/s"] = benchmark::Counter(double(DbFactRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OpenFromMySQLQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The data-set layer alone: both queries opened, every field the cube reads
// fetched once per row in its natural form.
void BM_ReadMySQLQueryOnly(benchmark::State &State) {
  TDbServer &S = DbServer();
  if (!S.Conn) {
    State.SkipWithError("no server");
    return;
  }
  TMySQLQuery Fact, Lookup;
  Fact.SetConnection(S.Conn);
  Fact.SetSQL(FactSelect);
  Lookup.SetConnection(S.Conn);
  Lookup.SetSQL(LookupSelect);
  double Sum = 0;
  QString Text;
  for (auto _ : State) {
    State.PauseTiming();
    Fact.Close();
    Lookup.Close();
    State.ResumeTiming();
    Lookup.Open();
    TField *Id = Lookup.Fields()[0], *Name = Lookup.Fields()[1], *Parent = Lookup.Fields()[2];
    for (Lookup.First(); !Lookup.Eof(); Lookup.Next()) {
      Sum += Id->AsInteger() + Parent->AsInteger();
      Text = Name->AsWideString();
      Sum += double(Text.size());
    }
    Fact.Open();
    TField *F[7];
    for (int I = 0; I < 7; ++I)
      F[I] = Fact.Fields()[I];
    for (Fact.First(); !Fact.Eof(); Fact.Next()) {
      Sum += F[0]->AsInteger() + F[1]->AsInteger() + F[2]->AsInteger() + F[4]->AsInteger();
      Text = F[3]->AsWideString();
      Sum += double(Text.size()) + F[5]->AsFloat() + F[6]->AsInteger();
    }
  }
  benchmark::DoNotOptimize(Sum);
  State.counters["rows/s"] = benchmark::Counter(double(DbFactRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadMySQLQueryOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
