// Reading rows through a data set, beside the raw Connector/C fetch of the same
// rows in the same run. The cube's build reads every fact row once, field by
// field, so this is the cost the data-set layer adds to a cube build.
//
// Measured, on 1,000,000 rows x 6 columns (int, varchar, decimal, date,
// double, varchar):
//   RawFetch           mysql_use_result loop of Connector/C, touching every value
//   QueryOpen          TMySQLQuery.Open: the same fetch into the row store
//   QueryOpenAndRead   Open, then First..Eof reading all six fields (numbers,
//                      decimal as double, date, texts as UTF-16)
//   StreamAndRead      OpenForwardOnly, then the same walk through field
//                      readers (texts as bytes): the cube's way
//   MemoryRead         the walk over an in-memory data set holding the same rows
// Run: build/bench/platform/data/bench_platform_data (starts its own server in
// the build folder unless KELMO_MARIADB_DIR or KELMO_MYSQL_SOCKET names one).

#include "tests/platform/data/TestDataSet.h"
#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "platform/data/FieldReader.h"
#include "platform/data/MySQL.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <memory>

namespace {

const int Rows = int(BenchSize(1000000, 2000));
const char *const Select = "SELECT id, name, amount, born, ratio, note FROM bench_rows ORDER BY id";

struct TServer : TBenchServer {
  TServer() : TBenchServer(33777) {
    if (!Conn || BenchTableRows(Conn, QStringLiteral("bench_rows")) == Rows)
      return;
    Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS bench_rows"));
    Conn->ExecSQL(QStringLiteral("CREATE TABLE bench_rows (id INT PRIMARY KEY, name VARCHAR(40) CHARACTER SET cp1250, "
                                 "amount DECIMAL(12,2), born DATE, ratio DOUBLE, note VARCHAR(40) CHARACTER SET "
                                 "cp1250)"));
    Conn->ExecSQL(QStringLiteral("INSERT INTO bench_rows SELECT seq, CONCAT('name ', seq), seq / 100, "
                                 "DATE_ADD('2000-01-01', INTERVAL seq % 9000 DAY), seq * 0.5, "
                                 "CONCAT('zażółć ', seq % 977) FROM seq_1_to_%1").arg(Rows));
  }
};

TServer &Server() {
  static TServer S;
  return S;
}

// Reads every field of every record; the checksum keeps the reads alive.
struct TReader {
  TIntegerField *Id;
  TStringField *Name;
  TField *Amount;
  TDateTimeField *Born;
  TFloatField *Ratio;
  TStringField *Note;
  explicit TReader(TDataSet *D)
      : Id(static_cast<TIntegerField *>(D->Fields()[0])), Name(static_cast<TStringField *>(D->Fields()[1])),
        Amount(D->Fields()[2]), Born(static_cast<TDateTimeField *>(D->Fields()[3])),
        Ratio(static_cast<TFloatField *>(D->Fields()[4])), Note(static_cast<TStringField *>(D->Fields()[5])) {}
  double ReadAll(TDataSet *D) {
    double Sum = 0;
    QString Text;
    for (D->First(); !D->Eof(); D->Next()) {
      Sum += Id->AsInteger();
      Name->GetValue(Text);
      Sum += double(Text.size());
      Sum += Amount->AsFloat();
      Sum += Born->AsDateTime();
      Sum += Ratio->AsFloat();
      Note->GetValue(Text);
      Sum += double(Text.size());
    }
    return Sum;
  }
};

void BM_RawFetch(benchmark::State &State) {
  TServer &S = Server();
  REQUIRE_SERVER(S);
  MYSQL *H = S.Conn->Handle();
  int64_t Count = 0;
  for (auto _ : State) {
    if (mysql_query(H, Select) != 0) {
      State.SkipWithError(mysql_error(H));
      return;
    }
    MYSQL_RES *R = mysql_use_result(H);
    size_t Bytes = 0;
    Count = 0;
    while (MYSQL_ROW Row = mysql_fetch_row(R)) {
      const unsigned long *Len = mysql_fetch_lengths(R);
      for (int C = 0; C < 6; ++C)
        Bytes += Row[C] ? Len[C] + uint8_t(Row[C][0]) : 0;
      ++Count;
    }
    mysql_free_result(R);
    benchmark::DoNotOptimize(Bytes);
  }
  if (Count != Rows)
    State.SkipWithError("wrong row count");
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_RawFetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchSmoke() ? 1 : 3);

void BM_QueryOpen(benchmark::State &State) {
  TServer &S = Server();
  REQUIRE_SERVER(S);
  TMySQLQuery Q;
  Q.SetConnection(S.Conn);
  Q.SetSQL(QString::fromLatin1(Select));
  for (auto _ : State) {
    Q.Open();
    benchmark::DoNotOptimize(Q.RecordCount());
    State.PauseTiming();
    Q.Close();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_QueryOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchSmoke() ? 1 : 3);

void BM_QueryOpenAndRead(benchmark::State &State) {
  TServer &S = Server();
  REQUIRE_SERVER(S);
  TMySQLQuery Q;
  Q.SetConnection(S.Conn);
  Q.SetSQL(QString::fromLatin1(Select));
  for (auto _ : State) {
    Q.Open();
    TReader Reader(&Q);
    benchmark::DoNotOptimize(Reader.ReadAll(&Q));
    State.PauseTiming();
    Q.Close();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_QueryOpenAndRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchSmoke() ? 1 : 3);

void BM_StreamAndRead(benchmark::State &State) {
  TServer &S = Server();
  REQUIRE_SERVER(S);
  TMySQLQuery Q;
  Q.SetConnection(S.Conn);
  Q.SetSQL(QString::fromLatin1(Select));
  int64_t Count = 0;
  for (auto _ : State) {
    Q.OpenForwardOnly();
    std::vector<TFieldReader> Fields;
    for (int I = 0; I < Q.FieldCount(); ++I)
      Fields.emplace_back(Q.Fields()[I]);
    double Sum = 0;
    Count = 0;
    for (Q.First(); !Q.Eof(); Q.Next(), ++Count)
      for (TFieldReader &F : Fields)
        if (F.Read())
          Sum += F.Kind() == TValueKind::Text ? double(F.Text().Bytes) : F.AsDouble();
    benchmark::DoNotOptimize(Sum);
    State.PauseTiming();
    Q.Close();
    State.ResumeTiming();
  }
  if (Count != Rows)
    State.SkipWithError("wrong row count");
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_StreamAndRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchSmoke() ? 1 : 3);

void BM_QueryRead(benchmark::State &State) {
  TServer &S = Server();
  REQUIRE_SERVER(S);
  TMySQLQuery Q;
  Q.SetConnection(S.Conn);
  Q.SetSQL(QString::fromLatin1(Select));
  Q.Open();
  TReader Reader(&Q);
  for (auto _ : State)
    benchmark::DoNotOptimize(Reader.ReadAll(&Q));
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_QueryRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemoryRead(benchmark::State &State) {
  TServer &S = Server();
  REQUIRE_SERVER(S);
  // The same rows, copied into the in-memory data set outside the timing.
  TMySQLQuery Q;
  Q.SetConnection(S.Conn);
  Q.SetSQL(QString::fromLatin1(Select));
  Q.Open();
  TTestDataSet M;
  M.FieldDefs().Add(QStringLiteral("id"), ftInteger);
  M.FieldDefs().Add(QStringLiteral("name"), ftString, 40);
  M.FieldDefs().Add(QStringLiteral("amount"), ftBCD, 2)->SetPrecision(12);
  M.FieldDefs().Add(QStringLiteral("born"), ftDate);
  M.FieldDefs().Add(QStringLiteral("ratio"), ftFloat);
  M.FieldDefs().Add(QStringLiteral("note"), ftString, 40);
  M.Open();
  M.DisableControls();
  for (Q.First(); !Q.Eof(); Q.Next()) {
    M.Append();
    for (int I = 0; I < 6; ++I) {
      TField *Src = Q.Fields()[I];
      TField *Dst = M.Fields()[I];
      if (auto *Bcd = qobject_cast<TBCDField *>(Src)) {
        TBcd V;
        if (Bcd->GetValue(V))
          static_cast<TBCDField *>(Dst)->SetBcd(V);
      } else {
        Dst->SetAsVariant(Src->AsVariant());
      }
    }
    M.Post();
  }
  M.EnableControls();
  Q.Close();
  TReader Reader(&M);
  for (auto _ : State)
    benchmark::DoNotOptimize(Reader.ReadAll(&M));
  if (M.RecordCount() != Rows)
    State.SkipWithError("wrong row count");
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_MemoryRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
