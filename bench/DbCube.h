#pragma once
// The cube of the database cube benchmarks and its tables in kelmo_bench: the
// fact rows of the in-memory cube benchmark (KELMO_BENCH_FACT_ROWS of them when
// set, else 1,000,000, or 2,000 in a smoke run) and a lookup table of 10,000
// customers with parents, each made once and kept between runs; the cube
// opened directly from two MariaDB queries, the floor of that open (the raw
// fetch of the same rows), and the resident memory figures the benchmarks
// report.

#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "cube/engine/xhDimensions.h"
#include "cube/engine/xhFactTable.h"
#include "cube/engine/xhVorantis.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "tests/ResidentMemory.h"

#include <QFile>
#include <QList>
#include <QString>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cmath>
#include <functional>
#include <string>

#include <unistd.h>

inline int CubeDbFactRows() {
  const int Asked = qEnvironmentVariableIntValue("KELMO_BENCH_FACT_ROWS");
  return Asked > 0 ? Asked : int(BenchSize(1000000, 2000));
}
constexpr int CubeDbLookupRows = 10000;
// One table per row count, so runs of both sizes keep theirs.
inline QString CubeDbFactTable() { return QStringLiteral("cube_facts_%1").arg(CubeDbFactRows()); }
inline QString CubeDbFactSelect() {
  return QStringLiteral("SELECT customer, year, month, product, store, amount, qty FROM %1 ORDER BY id")
      .arg(CubeDbFactTable());
}
inline const QString CubeDbLookupTable = QStringLiteral("cube_customers");
inline QString CubeDbLookupSelect() {
  return QStringLiteral("SELECT id, name, parent FROM %1 ORDER BY id").arg(CubeDbLookupTable);
}

// Makes the tables that are missing or of another size. Benchmarks sharing a
// server (the smoke runs) make them one at a time, so none drops a table
// another is filling or reading.
inline void MakeCubeDbTables(TMySQLConnection *Conn) {
  Conn->ExecSQL(QStringLiteral("DO GET_LOCK('kelmo_bench_cube_tables', 600)"));
  struct TUnlock {
    TMySQLConnection *Conn;
    ~TUnlock() {
      try {
        Conn->ExecSQL(QStringLiteral("DO RELEASE_LOCK('kelmo_bench_cube_tables')"));
      } catch (...) {
        // A lost connection has released the lock already.
      }
    }
  } Unlock{Conn};
  const int FactRows = CubeDbFactRows();
  const QString FactTable = CubeDbFactTable();
  if (BenchTableRows(Conn, FactTable) != FactRows) {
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
                      .arg(FactRows));
  }
  if (BenchTableRows(Conn, CubeDbLookupTable) != CubeDbLookupRows) {
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(CubeDbLookupTable));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE %1 (id INT PRIMARY KEY, "
                                 "name VARCHAR(30) CHARACTER SET cp1250, parent INT)")
                      .arg(CubeDbLookupTable));
    Conn->ExecSQL(QStringLiteral("INSERT INTO %1 SELECT seq, CONCAT('Klient ', seq), "
                                 "IF(seq <= 100, NULL, 1 + seq % 100) FROM seq_1_to_%2")
                      .arg(CubeDbLookupTable)
                      .arg(CubeDbLookupRows));
  }
}

// The cube opened from a query of the fact rows and one of the customers:
// customer with its lookup table and parents, the year/month composite
// "Period", product and store; amount and qty as summaries.
struct TDbCube {
  TComponent Owner;
  TMySQLQuery *Fact;
  TMySQLQuery *Lookup;
  TVorantis *Cube;

  explicit TDbCube(TMySQLConnection *Conn) {
    Lookup = new TMySQLQuery(&Owner);
    Lookup->SetName(QStringLiteral("Customers"));
    Lookup->SetConnection(Conn);
    Lookup->SetSQL(CubeDbLookupSelect());
    Fact = new TMySQLQuery(&Owner);
    Fact->SetName(QStringLiteral("Sales"));
    Fact->SetConnection(Conn);
    Fact->SetSQL(CubeDbFactSelect());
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
};

// The rows and customers the open must give ('' when it gives them).
inline std::string WrongDbCube(const TVorantis &Cube) {
  if (Cube.FactTable()->Count() != CubeDbFactRows() ||
      Cube.Dimensions()->Items(0)->MemberCount() != CubeDbLookupRows + 1)
    return "wrong cube";
  return {};
}

// The sum over an active cube's fact rows of the summary of Field; NaN when
// the cube has no such summary.
inline double CubeFieldTotal(const TVorantis *Cube, const QString &Field) {
  for (int32_t S = 0; S < Cube->Summaries()->Count(); ++S) {
    if (Cube->Summaries()->Items(S)->BaseFieldName.compare(Field, Qt::CaseInsensitive) != 0)
      continue;
    double Total = 0;
    const TFactTable *Facts = Cube->FactTable();
    for (int32_t Row = 0; Row < Facts->Count(); ++Row)
      Total += Facts->GetValueAt(Row, S);
    return Total;
  }
  return std::nan("");
}

// The server's own sum of the fact rows' amounts.
inline double ServerAmountTotal(TMySQLConnection *Conn) {
  TMySQLQuery Q;
  Q.SetConnection(Conn);
  Q.SetSQL(QStringLiteral("SELECT SUM(amount) FROM %1").arg(CubeDbFactTable()));
  Q.Open();
  return Q.Fields()[0]->AsFloat();
}

// The floor of the open: both statements run and every row fetched by
// Connector/C, every value touched; the number of rows fetched.
inline int64_t RawFetch(TMySQLConnection *Conn) {
  MYSQL *H = Conn->Handle();
  int64_t Count = 0;
  size_t Bytes = 0;
  for (const QString &Select : {CubeDbLookupSelect(), CubeDbFactSelect()}) {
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

// Resident memory now and at its peak, in MB.
inline double ResidentMB() {
  QFile Status(QStringLiteral("/proc/self/statm"));
  if (!Status.open(QIODevice::ReadOnly))
    return 0;
  const QList<QByteArray> Pages = Status.readAll().split(' ');
  return Pages.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The peak resident memory an open added beside the opened cube's own size.
inline void CubeMemoryCounters(TFreshTimer &Timer, TVorantis *Cube, double ResidentBefore) {
  const double Body = double(Cube->BodySize(true)) / (1 << 20);
  Timer.Counters["cube MB"] = Body;
  Timer.Counters["peak added MB"] = PeakMB() - ResidentBefore;
  Timer.Counters["peak/cube"] = (PeakMB() - ResidentBefore) / Body;
}

// What is wrong with an opened cube ('' when it is right).
using TCubeCheck = std::function<std::string(const TVorantis &)>;

// The two anchors every database cube benchmark runs in its own run: the raw
// fetch of the cube's rows and the direct open, warm and first in a process.
inline void RunRawFetchOfTheCubesRows(benchmark::State &State, TMySQLConnection *Conn) {
  for (auto _ : State)
    if (RawFetch(Conn) != CubeDbFactRows() + CubeDbLookupRows)
      State.SkipWithError("wrong row count");
  State.SetItemsProcessed(State.iterations() * CubeDbFactRows());
}
inline void RunOpenFromMySQLQuery(benchmark::State &State, TMySQLConnection *Conn, const TCubeCheck &Wrong) {
  TDbCube B(Conn);
  for (auto _ : State) {
    State.PauseTiming();
    B.Reset();
    State.ResumeTiming();
    B.Cube->SetActive(true);
  }
  if (const std::string Why = Wrong(*B.Cube); !Why.empty())
    State.SkipWithError(Why.c_str());
  State.SetItemsProcessed(State.iterations() * CubeDbFactRows());
}
inline void FreshRawFetchOfTheCubesRows(TFreshTimer &Timer, TMySQLConnection *Conn) {
  Timer.Start();
  Timer.Items = double(RawFetch(Conn));
  Timer.Stop();
}
inline void FreshOpenFromMySQLQuery(TFreshTimer &Timer, TMySQLConnection *Conn, const TCubeCheck &Wrong) {
  TDbCube B(Conn);
  const double Before = ResidentMB();
  Timer.Start();
  B.Cube->SetActive(true);
  Timer.Stop();
  if (!Wrong(*B.Cube).empty())
    return;
  Timer.Items = CubeDbFactRows();
  CubeMemoryCounters(Timer, B.Cube, Before);
}
