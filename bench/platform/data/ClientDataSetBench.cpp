// The client data set beside the floors of the same work, in one run:
//   SortByText       IndexFieldNames := NAME on 1,000,000 rows of six fields
//   StableSortFloor  std::stable_sort of the same names with the same comparison
//   SortByNumber     IndexFieldNames := QTY (an integer of 977 values) or AMOUNT (a
//                    double of 100,000), and the index of the same field descending
//                    added beside the ascending one (a second click on a title)
//   NumberSortFloor  std::stable_sort of the row numbers by the same keys: ascending,
//                    and descending from the ascending order
//   SwitchIndex      IndexName back to an index built before (two kept)
//   PostIndexed      Edit, a new AMOUNT and NAME, Post, with two indexes and four
//                    aggregates kept current
//   PostPlain        the same post without indexes or aggregates
//   LoadPacket       LoadFromFile of a packet of 100,000 rows
//   XmlWalkFloor     reading the same file and walking it with QXmlStreamReader
// and the first sort and the first load of a fresh process.

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/TextCompare.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

// A namespace of its own: the folder's benchmarks build as one unit.
namespace ClientDataSetBench {

const int Rows = int(BenchSize(1000000, 2000));
const int PacketRows = int(BenchSize(100000, 1000));

// The name of row I: shuffled numbers behind words with Polish letters.
QString NameOf(uint32_t Key) {
  static const char16_t *const Words[] = {u"Nowak", u"Kowalski", u"Wiśniewska", u"Dąbrowski", u"Łącka", u"Żak",
                                          u"Zieliński", u"Szymańska", u"Woźniak", u"Kozłowski"};
  return QString::fromUtf16(Words[Key % 10]) + u' ' + QString::number(Key / 10);
}

std::vector<uint32_t> Keys(int Count) {
  std::vector<uint32_t> K(static_cast<size_t>(Count));
  for (int I = 0; I < Count; ++I)
    K[size_t(I)] = uint32_t(I);
  std::shuffle(K.begin(), K.end(), std::mt19937(77));
  return K;
}

// Six fields: ID, NAME, AMOUNT, BORN, QTY, NOTE. With Extras, the indexes
// BYNAME and BYAMOUNT (current) and four aggregates, computed once.
std::unique_ptr<TClientDataSet> MakeRows(int Count, bool Extras = false) {
  auto D = std::make_unique<TClientDataSet>();
  D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
  D->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
  D->FieldDefs().Add(QStringLiteral("BORN"), ftDate);
  D->FieldDefs().Add(QStringLiteral("QTY"), ftInteger);
  D->FieldDefs().Add(QStringLiteral("NOTE"), ftString, 40);
  if (Extras) {
    int N = 0;
    for (const char *Expression : {"SUM(AMOUNT)", "MIN(AMOUNT)", "MAX(QTY)", "COUNT(*)"}) {
      auto *F = new TAggregateField(D.get());
      F->SetFieldName(QStringLiteral("AGG%1").arg(++N));
      F->SetExpression(QString::fromLatin1(Expression));
      F->SetActive(true);
      F->SetDataSet(D.get());
    }
    D->SetAggregatesActive(true);
  }
  D->CreateDataSet();
  D->SetLogChanges(false);
  const std::vector<uint32_t> K = Keys(Count);
  for (int I = 0; I < Count; ++I) {
    const uint32_t Key = K[size_t(I)];
    D->AppendRecord({I + 1, Variant(NameOf(Key)), double(Key % 100000) / 100, Variant::FromDate(36526 + Key % 9000),
                     int(Key % 977), Variant(QStringLiteral("uwagi %1").arg(Key % 977))});
  }
  D->SetLogChanges(true);
  if (Extras) {
    D->AddIndex(QStringLiteral("BYNAME"), QStringLiteral("NAME"), {});
    D->AddIndex(QStringLiteral("BYAMOUNT"), QStringLiteral("AMOUNT"), ixDescending);
    D->SetIndexName(QStringLiteral("BYAMOUNT"));
    for (int I = 0; I < D->AggFields().Count(); ++I)
      D->AggFields()[I]->AsVariant();
  }
  return D;
}

TClientDataSet &Million() {
  static std::unique_ptr<TClientDataSet> D = MakeRows(Rows);
  return *D;
}

bool NamesAscend(TClientDataSet &D, int Count) {
  TField *Name = D.FieldByName(QStringLiteral("NAME"));
  QString Last;
  D.First();
  for (int I = 0; I < Count && !D.Eof(); ++I, D.Next()) {
    if (I > 0 && WideCompareStr(Last, Name->AsString()) > 0)
      return false;
    Last = Name->AsString();
  }
  return true;
}

void BM_SortByText(benchmark::State &State) {
  TClientDataSet &D = Million();
  D.SetIndexFieldNames(QString());
  for (auto _ : State) {
    D.SetIndexFieldNames(QStringLiteral("NAME"));
    State.PauseTiming();
    if (!NamesAscend(D, 1000))
      State.SkipWithError("the names are not sorted");
    D.SetIndexFieldNames(QString());
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_SortByText)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_StableSortFloor(benchmark::State &State) {
  std::vector<QString> Names;
  Names.reserve(size_t(Rows));
  for (uint32_t Key : Keys(Rows))
    Names.push_back(NameOf(Key));
  const auto Less = [](const QString &A, const QString &B) { return WideCompareStr(A, B) < 0; };
  std::vector<QString> Work;
  for (auto _ : State) {
    State.PauseTiming();
    Work = Names;
    State.ResumeTiming();
    std::stable_sort(Work.begin(), Work.end(), Less);
  }
  if (!std::is_sorted(Work.begin(), Work.end(), Less))
    State.SkipWithError("not sorted");
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_StableSortFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);

// The keys QTY and AMOUNT of every row, in row order, for the floor and the checks.
struct TNumberKeys {
  std::vector<int> Qty;
  std::vector<double> Amount;
};

const TNumberKeys &NumberKeys() {
  static const TNumberKeys K = [] {
    TNumberKeys R;
    for (uint32_t Key : Keys(Rows)) {
      R.Qty.push_back(int(Key % 977));
      R.Amount.push_back(double(Key % 100000) / 100);
    }
    return R;
  }();
  return K;
}

const char *const NumberFields[] = {"QTY", "AMOUNT"};

// The first Count records follow Field in the direction, equal keys in the order of
// their ID (the order rows were added).
bool NumbersSorted(TClientDataSet &D, const QString &Field, bool Ascending, int Count) {
  TField *F = D.FieldByName(Field);
  TField *Id = D.FieldByName(QStringLiteral("ID"));
  double Last = 0;
  int LastId = 0;
  D.First();
  for (int I = 0; I < Count && !D.Eof(); ++I, D.Next()) {
    const double V = F->AsFloat();
    if (I > 0 && (Ascending ? V < Last : V > Last))
      return false;
    if (I > 0 && V == Last && Id->AsInteger() < LastId)
      return false;
    Last = V;
    LastId = Id->AsInteger();
  }
  return true;
}

// Arg 0-1: IndexFieldNames := QTY or AMOUNT. Arg 2-3: the same field descending added
// as an index beside its ascending index, and made current.
void BM_SortByNumber(benchmark::State &State) {
  TClientDataSet &D = Million();
  const QString Field = QString::fromLatin1(NumberFields[State.range(0) % 2]);
  const bool Turned = State.range(0) >= 2;
  const QString Up = QStringLiteral("UP"), Down = QStringLiteral("DOWN");
  D.SetIndexFieldNames(QString());
  if (Turned)
    D.AddIndex(Up, Field, {});
  for (auto _ : State) {
    if (Turned) {
      D.AddIndex(Down, Field, ixDescending);
      D.SetIndexName(Down);
    } else {
      D.SetIndexFieldNames(Field);
    }
    State.PauseTiming();
    if (!NumbersSorted(D, Field, !Turned, 5000))
      State.SkipWithError("the records are not sorted");
    if (Turned) {
      D.SetIndexName(QString());
      D.DeleteIndex(Down);
    } else {
      D.SetIndexFieldNames(QString());
    }
    State.ResumeTiming();
  }
  if (Turned)
    D.DeleteIndex(Up);
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_SortByNumber)->DenseRange(0, 3)->ArgName("qty_amount_then_desc")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_NumberSortFloor(benchmark::State &State) {
  const TNumberKeys &K = NumberKeys();
  const bool Amount = State.range(0) % 2 == 1;
  const bool Descending = State.range(0) >= 2;
  const auto Asc = [&](int A, int B) {
    return Amount ? K.Amount[size_t(A)] < K.Amount[size_t(B)] : K.Qty[size_t(A)] < K.Qty[size_t(B)];
  };
  const auto Desc = [&](int A, int B) { return Asc(B, A); };
  std::vector<int> Order(static_cast<size_t>(Rows));
  std::vector<int> Work;
  for (auto _ : State) {
    State.PauseTiming();
    for (int I = 0; I < Rows; ++I)
      Order[size_t(I)] = I;
    if (Descending)
      std::stable_sort(Order.begin(), Order.end(), Asc);
    Work = Order;
    State.ResumeTiming();
    if (Descending)
      std::stable_sort(Work.begin(), Work.end(), Desc);
    else
      std::stable_sort(Work.begin(), Work.end(), Asc);
  }
  if (Descending ? !std::is_sorted(Work.begin(), Work.end(), Desc) : !std::is_sorted(Work.begin(), Work.end(), Asc))
    State.SkipWithError("not sorted");
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_NumberSortFloor)->DenseRange(0, 3)->ArgName("qty_amount_then_desc")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(1)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_SwitchIndex(benchmark::State &State) {
  TClientDataSet &D = Million();
  D.AddIndex(QStringLiteral("BYNAME"), QStringLiteral("NAME"), {});
  D.AddIndex(QStringLiteral("BYAMOUNT"), QStringLiteral("AMOUNT"), ixDescending);
  D.SetIndexName(QStringLiteral("BYNAME"));
  D.SetIndexName(QStringLiteral("BYAMOUNT"));
  D.SetRecNo(Rows / 2);
  const int Id = D.FieldByName(QStringLiteral("ID"))->AsInteger();
  bool Name = true;
  for (auto _ : State) {
    D.SetIndexName(Name ? QStringLiteral("BYNAME") : QStringLiteral("BYAMOUNT"));
    Name = !Name;
  }
  if (D.FieldByName(QStringLiteral("ID"))->AsInteger() != Id)
    State.SkipWithError("the current record was lost");
  // The data set is plain again for the benchmarks after this one.
  D.DeleteIndex(QStringLiteral("BYNAME"));
  D.DeleteIndex(QStringLiteral("BYAMOUNT"));
}
BENCHMARK(BM_SwitchIndex)->Unit(benchmark::kMicrosecond)->Repetitions(BenchSmoke() ? 1 : 5);

// Edit, two new values, Post, on the current record (which moves in the indexes).
void PostLoop(benchmark::State &State, TClientDataSet &D) {
  TField *Amount = D.FieldByName(QStringLiteral("AMOUNT"));
  TField *Name = D.FieldByName(QStringLiteral("NAME"));
  std::mt19937 Rng(5);
  D.SetRecNo(Rows / 3);
  for (auto _ : State) {
    const uint32_t Key = Rng() % uint32_t(Rows);
    D.Edit();
    Amount->SetAsFloat(double(Key % 100000) / 100);
    Name->SetAsString(NameOf(Key));
    D.Post();
  }
  if (D.RecordCount() != Rows)
    State.SkipWithError("records were lost");
  State.SetItemsProcessed(State.iterations());
}

void BM_PostPlain(benchmark::State &State) { PostLoop(State, Million()); }
BENCHMARK(BM_PostPlain)->Unit(benchmark::kMicrosecond)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_PostIndexed(benchmark::State &State) {
  static std::unique_ptr<TClientDataSet> D = MakeRows(Rows, true);
  PostLoop(State, *D);
  if (D->AggFields()[3]->AsInteger() != Rows || D->AggFields()[1]->AsFloat() > D->AggFields()[0]->AsFloat())
    State.SkipWithError("the aggregates are wrong");
}
BENCHMARK(BM_PostIndexed)->Unit(benchmark::kMicrosecond)->Repetitions(BenchSmoke() ? 1 : 5);

// A packet of PacketRows records in a file of its own.
struct TPacketFile {
  QTemporaryDir Dir;
  QString Name;
  TPacketFile() : Name(Dir.filePath(QStringLiteral("rows.cds"))) { MakeRows(PacketRows)->SaveToFile(Name); }
};

const TPacketFile &Packet() {
  static TPacketFile File;
  return File;
}

void BM_LoadPacket(benchmark::State &State) {
  const QString &Name = Packet().Name;
  TClientDataSet D;
  for (auto _ : State)
    D.LoadFromFile(Name);
  if (D.RecordCount() != PacketRows)
    State.SkipWithError("wrong record count");
  State.SetItemsProcessed(State.iterations() * PacketRows);
  State.SetBytesProcessed(State.iterations() * QFile(Name).size());
}
BENCHMARK(BM_LoadPacket)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchSmoke() ? 1 : 5);

void BM_XmlWalkFloor(benchmark::State &State) {
  const QString &Name = Packet().Name;
  int64_t RowCount = 0;
  for (auto _ : State) {
    QFile File(Name);
    File.open(QIODevice::ReadOnly);
    const QByteArray Bytes = File.readAll();
    QXmlStreamReader X(Bytes);
    RowCount = 0;
    qsizetype Text = 0;
    while (!X.atEnd()) {
      switch (X.readNext()) {
      case QXmlStreamReader::StartElement:
        RowCount += X.name() == u"ROW";
        break;
      case QXmlStreamReader::Characters:
        Text += X.text().size();
        break;
      default:
        break;
      }
    }
    benchmark::DoNotOptimize(Text);
  }
  if (RowCount != PacketRows)
    State.SkipWithError("wrong row count");
  State.SetItemsProcessed(State.iterations() * PacketRows);
  State.SetBytesProcessed(State.iterations() * QFile(Name).size());
}
BENCHMARK(BM_XmlWalkFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchSmoke() ? 1 : 5);

KELMO_FRESH_BENCHMARK(BM_FirstSortByText, [](TFreshTimer &Timer) {
  std::unique_ptr<TClientDataSet> D = MakeRows(Rows);
  Timer.Start();
  D->SetIndexFieldNames(QStringLiteral("NAME"));
  Timer.Stop();
  Timer.Items = Rows;
});

KELMO_FRESH_BENCHMARK(BM_FirstLoadPacket, [](TFreshTimer &Timer) {
  const QString &Name = Packet().Name;
  TClientDataSet D;
  Timer.Start();
  D.LoadFromFile(Name);
  Timer.Stop();
  Timer.Items = PacketRows;
});

} // namespace ClientDataSetBench
