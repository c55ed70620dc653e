// The browser frame's quick filter and aggregates, each beside its floor in the same run:
//
//   QuickFilterApply    one value of the quick filter applied to a client data set of
//                       1,000,000 rows and the grid over it repainted (alternating two
//                       values)
//   QuickFilterApplyAndWalk  the same Apply, then every accepted row walked through the
//                       cursor (the filter is lazy: the repaint reads only the rows it shows)
//   ServerCountWhere    MariaDB counting the same rows: SELECT COUNT(*) ... WHERE city =
//                       (the floor; target: QuickFilterApply at most 2x)
//   BuildDistinctValues the distinct-value list of 50,000 text values rebuilt
//   SortUnique          std::sort and std::unique of the same keys (the floor; aim 2x)
//   AggregatesRefresh   one refresh of the aggregates window (Timer2) over 1,000,000
//                       rows (target: under 5 ms)
//   FirstQuickFilterApply  the first Apply of a fresh process
//
// Each checks its answer: the filtered rows against the server's count, the list
// against the sorted unique keys, the window's sum against the server's SUM.

#include "bench/BenchDatabase.h"
#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/framework/ui/BenchApp.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBClientShell.h"
#include "framework/ui/FR_Aggregates.h"
#include "framework/ui/JDBAutoField.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/rtl/FormatSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace BrowserFrameBench {

const int Rows = int(BenchSize(1000000, 2000));
const int DistinctRows = int(BenchSize(50000, 500));
const int Repetitions = BenchSmoke() ? 1 : 5;
const char *const Cities[] = {"Kraków", "O'Hara", "a\\b", "Łódź", "Gdańsk", "Poznań", "Wrocław"};

struct TFrameServer : TBenchServer {
  int64_t Count[2] = {};
  double Sum = 0;
  TFrameServer() : TBenchServer(33780) {
    if (!Conn)
      return;
    if (BenchTableRows(Conn, QStringLiteral("bench_qf")) != Rows) {
      Conn->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS bench_qf"));
      Conn->ExecSQL(QStringLiteral("CREATE TABLE bench_qf (id INT PRIMARY KEY, city VARCHAR(20) CHARACTER SET utf8mb4 "
                                   "COLLATE utf8mb4_bin, amount DOUBLE)"));
      QStringList Case;
      for (int I = 0; I < 7; ++I)
        Case << QStringLiteral("WHEN %1 THEN %2").arg(I).arg(QuoteCity(I));
      Conn->ExecSQL(QStringLiteral("INSERT INTO bench_qf SELECT seq, CASE seq %% 7 %1 END, (seq %% 1000) / 4 "
                                   "FROM seq_1_to_%2")
                        .arg(Case.join(u' '))
                        .arg(Rows)
                        .replace(QStringLiteral("%%"), QStringLiteral("%")));
    }
    for (int I = 0; I < 2; ++I)
      Count[I] = Scalar(QStringLiteral("SELECT COUNT(*) FROM bench_qf WHERE city = %1").arg(QuoteCity(I))).AsInt64();
    Sum = Scalar(QStringLiteral("SELECT SUM(amount) FROM bench_qf")).AsDouble();
  }
  static QString QuoteCity(int I) {
    return u'\'' + QString::fromUtf8(Cities[I]).replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''")) + u'\'';
  }
  Variant Scalar(const QString &SQL) const {
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    Q.SetSQL(SQL);
    Q.Open();
    return Q.Fields()[0]->AsVariant();
  }
};

TFrameServer &Server() {
  static TFrameServer S;
  return S;
}

// The rows in a client data set with a shell linking a sum to amount.
struct TFrameData {
  TComponent Owner;
  TBreloSQLClientDataSet *D = new TBreloSQLClientDataSet(&Owner);
  TDataSource *Source = new TDataSource(&Owner);
  TClientDataSetBrowseShell *Shell = new TClientDataSetBrowseShell(&Owner);
  explicit TFrameData(TMySQLConnection *Conn) {
    D->SetSQLConnection(Conn);
    D->SetCommandText(QStringLiteral("SELECT id, city, amount FROM bench_qf"));
    auto *Agg = new TAggregateField(D);
    Agg->SetFieldName(QStringLiteral("AG_amount"));
    Agg->SetExpression(QStringLiteral("Sum(amount)"));
    Agg->SetDataSet(D);
    D->Open();
    Source->SetDataSet(D);
    Shell->SetDataSet(D);
    Shell->AggLinkFields()->LinkFields(D->FieldByName(QStringLiteral("amount")), Agg);
  }
  int64_t Visible() {
    int64_t N = 0;
    D->DisableControls();
    for (D->First(); !D->Eof(); D->Next())
      ++N;
    D->EnableControls();
    return N;
  }
};

void BM_QuickFilterApply(benchmark::State &State) {
  BenchApp();
  TFrameServer &S = Server();
  REQUIRE_SERVER(S);
  TFrameData Data(S.Conn);
  TGridList Grid;
  Grid.resize(800, 600);
  Grid.SetDataSource(Data.Source);
  Grid.show();
  TAutoFieldFilter Filter;
  Filter.SetDataSet(Data.D);
  Filter.SetFieldName(QStringLiteral("city"));
  int I = 0;
  for (auto _ : State) {
    Filter.SelectValue(Variant(QString::fromUtf8(Cities[I++ % 2])));
    Grid.repaint();
  }
  // The last value applied: check its rows against the server's count.
  if (Data.Visible() != S.Count[(I - 1) % 2])
    State.SkipWithError("the filtered rows differ from the server's count");
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_QuickFilterApply)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(Repetitions)->ReportAggregatesOnly(true);

// The filter is evaluated row by row as the cursor moves, so the repaint reads only the
// rows it shows; walking every accepted row is the same work as the server's count.
void BM_QuickFilterApplyAndWalk(benchmark::State &State) {
  BenchApp();
  TFrameServer &S = Server();
  REQUIRE_SERVER(S);
  TFrameData Data(S.Conn);
  TAutoFieldFilter Filter;
  Filter.SetDataSet(Data.D);
  Filter.SetFieldName(QStringLiteral("city"));
  int I = 0;
  int64_t Last = 0;
  for (auto _ : State) {
    Filter.SelectValue(Variant(QString::fromUtf8(Cities[I++ % 2])));
    Last = Data.Visible();
  }
  if (Last != S.Count[(I - 1) % 2])
    State.SkipWithError("the filtered rows differ from the server's count");
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_QuickFilterApplyAndWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(Repetitions)->ReportAggregatesOnly(true);

void BM_ServerCountWhere(benchmark::State &State) {
  TFrameServer &S = Server();
  REQUIRE_SERVER(S);
  int I = 0;
  int64_t Last = 0;
  for (auto _ : State)
    Last = S.Scalar(QStringLiteral("SELECT COUNT(*) FROM bench_qf WHERE city = %1").arg(TFrameServer::QuoteCity(I++ % 2)))
               .AsInt64();
  if (Last != S.Count[(I - 1) % 2])
    State.SkipWithError("the count changed");
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_ServerCountWhere)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(Repetitions)->ReportAggregatesOnly(true);

// 50,000 text keys, about half of them distinct.
struct TDistinctData {
  TClientDataSet Source;
  std::vector<QString> Keys;
  TDistinctData() {
    Source.FieldDefs().Add(QStringLiteral("K"), ftString, 20);
    Source.CreateDataSet();
    for (int I = 0; I < DistinctRows; ++I) {
      Keys.push_back(QStringLiteral("k%1").arg((I * 7919) % (DistinctRows / 2), 6, 10, QChar(u'0')));
      Source.AppendRecord({Variant(Keys.back())});
    }
  }
};

void BM_BuildDistinctValues(benchmark::State &State) {
  BenchApp();
  TDistinctData Data;
  TClientDataSet Target;
  for (auto _ : State) {
    Target.Close();
    BuildDistinctValues(&Data.Source, &Target, QStringLiteral("K"), QString());
  }
  std::vector<QString> Reference = Data.Keys;
  std::sort(Reference.begin(), Reference.end());
  Reference.erase(std::unique(Reference.begin(), Reference.end()), Reference.end());
  bool Same = Target.RecordCount() == int(Reference.size());
  size_t At = 0;
  for (Target.First(); Same && !Target.Eof(); Target.Next())
    Same = Target.Fields()[0]->AsString() == Reference[At++];
  if (!Same)
    State.SkipWithError("the list differs from the sorted unique keys");
  State.SetItemsProcessed(State.iterations() * DistinctRows);
}
BENCHMARK(BM_BuildDistinctValues)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(Repetitions)->ReportAggregatesOnly(true);

void BM_SortUnique(benchmark::State &State) {
  TDistinctData Data;
  size_t Count = 0;
  for (auto _ : State) {
    std::vector<QString> Keys = Data.Keys;
    std::sort(Keys.begin(), Keys.end());
    Count = size_t(std::unique(Keys.begin(), Keys.end()) - Keys.begin());
    benchmark::DoNotOptimize(Count);
  }
  if (Count != size_t(DistinctRows / 2))
    State.SkipWithError("unexpected number of distinct keys");
  State.SetItemsProcessed(State.iterations() * DistinctRows);
}
BENCHMARK(BM_SortUnique)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(Repetitions)->ReportAggregatesOnly(true);

void BM_AggregatesRefresh(benchmark::State &State) {
  BenchApp();
  TFrameServer &S = Server();
  REQUIRE_SERVER(S);
  TFrameData Data(S.Conn);
  TFRAggregates Frame;
  Frame.SetShell(Data.Shell);
  Frame.Timer1()->stop();
  Frame.Timer2()->stop();
  Frame.CalculateTable(); // the totals' one walk over the rows
  for (auto _ : State)
    Frame.Timer2Timer();
  Frame.Timer1()->stop();
  Frame.Timer2()->stop();
  const double Got = Frame.Aggregates()->AggCollection()->Items(0)->VarResult().AsDouble();
  if (std::fabs(Got - S.Sum) > 1e-9 * std::max(1.0, std::fabs(S.Sum)) || Frame.CDSAgg()->RecordCount() != 1)
    State.SkipWithError("the window's sum differs from the server's");
}
BENCHMARK(BM_AggregatesRefresh)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(Repetitions)->ReportAggregatesOnly(true);

KELMO_FRESH_BENCHMARK(BM_FirstQuickFilterApply, [](TFreshTimer &Timer) {
  BenchApp();
  TFrameServer &S = Server();
  if (!S.Conn)
    return;
  TFrameData Data(S.Conn);
  TAutoFieldFilter Filter;
  Filter.SetDataSet(Data.D);
  Filter.SetFieldName(QStringLiteral("city"));
  Timer.Start();
  Filter.SelectValue(Variant(QString::fromUtf8(Cities[0])));
  Timer.Stop();
  Timer.Items = Rows;
  Timer.Counters["matches_server"] = Data.Visible() == S.Count[0] ? 1 : 0;
});

} // namespace BrowserFrameBench
