// Walking a client data set of 1,000,000 records (ID and a Polish NAME) from First to
// Eof with Next, controls enabled, while a lookup combo lists it and a search box is
// bound to it as the list grid binds its incremental search (after one typed letter),
// beside the same walk with nothing bound. The combo and the box hold copies of the records made
// before the walk; the walk must read none of them again.
//
//   LookupWalk/plain   the walk alone: the floor
//   LookupWalk/bound   the same walk with the combo and the search box bound
// Target: bound at most 1.2 x plain. A walk that passes twice the records (it never
// reaches Eof) is stopped and reported. The machine is shared: interleave the runs.
// Run: build/bench/framework/controls/bench_framework_controls --benchmark_filter=LookupWalk
//      --benchmark_enable_random_interleaving=true

#include "bench/BenchSize.h"
#include "bench/PolishNames.h"
#include "bench/framework/controls/ControlsBenchApp.h"

#include "framework/controls/JmSearch.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbgui/LookupComboBox.h"

#include <memory>

// A namespace of its own: the folder's benchmarks build as one unit.
namespace LookupWalkBench {

const int Records = int(BenchSize(1000000, 3000));

// The records, once.
void Fill(TClientDataSet &Data) {
  Data.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  Data.FieldDefs().Add(QStringLiteral("NAME"), ftString, 40);
  Data.CreateDataSet();
  Data.SetLogChanges(false);
  const std::vector<QString> Names = SortedPolishNames(Records);
  for (int I = 0; I < Records; ++I)
    Data.AppendRecord({Variant(I + 1), Variant(Names[size_t(I)])});
  Data.SetLogChanges(true);
  Data.First();
}

// Two data sets of the same records, one with nothing bound and one that a lookup combo
// lists and a search box is bound to, as the list grid binds its incremental search
// (the grid itself is left out: a shown grid scrolls its window on every move, which is
// no part of this measure). Both are made once, so the runs of either may interleave.
struct TWalkData {
  QApplication &App = BenchApp(); // before any widget
  TClientDataSet Plain, Bound;
  TDataSource Source;
  QWidget Window;
  TLookupComboBox *Combo;
  TJcxLookupComboBox *Box;

  TWalkData() {
    Fill(Plain);
    Fill(Bound);
    Window.resize(800, 600);
    Window.show();
    Source.SetDataSet(&Bound);
    Combo = new TLookupComboBox(&Window);
    Combo->setGeometry(10, 10, 200, 24);
    Combo->BeginUpdate();
    Combo->SetSorted(true);
    Combo->SetListSource(&Source);
    Combo->SetKeyFieldNames(QStringLiteral("ID"));
    Combo->SetListFieldNames(QStringLiteral("NAME"));
    Combo->EndUpdate();
    Combo->show();
    Box = CreateSearchBox(nullptr, &Window, true, 3, 200, true);
    Box->SetIncrementalFiltering(true);
    Box->SetMode(TSearchMode::Incremental);
    Box->Params()->SetIncrementalParams(QStringLiteral("NAME"), QStringLiteral("NAME"), &Bound, QString());
    Box->Params()->SetTarget(QStringLiteral("NAME"), &Bound);
    Box->ShowBox(QString(), &Window, 600, 50, 10, 600, alNone);
    Box->SendChar(u'k');
    QApplication::processEvents();
  }

  // Bound as meant: nothing on the plain records; on the others the combo lists every
  // record and the box those its typed letter begins.
  bool BoundRight() const {
    return !Plain.HasDataSources() && Combo->ListRowCount() == Records && Box->ListDataSet() == &Bound &&
           Box->ListRowCount() > 0 && Box->ListRowCount() < Records;
  }
};

TWalkData &WalkData() {
  // Left to the end of the process with the application.
  static TWalkData &D = *new TWalkData;
  return D;
}

void BM_LookupWalk(benchmark::State &State) {
  TWalkData &D = WalkData();
  TClientDataSet &Data = State.range(0) != 0 ? D.Bound : D.Plain;
  if (!D.BoundRight()) {
    State.SkipWithError("the lists are not bound as meant");
    return;
  }
  int64_t Steps = 0;
  for (auto _ : State) {
    Steps = 0;
    for (Data.First(); !Data.Eof() && Steps <= 2 * int64_t(Records); Data.Next())
      ++Steps;
  }
  if (Steps != Records || !Data.Eof() || !D.BoundRight())
    State.SkipWithError("the walk did not end after the records");
  State.SetItemsProcessed(State.iterations() * Records);
}
BENCHMARK(BM_LookupWalk)->Arg(0)->Arg(1)->ArgName("plain_bound")->Unit(benchmark::kMillisecond)->Repetitions(9);

} // namespace LookupWalkBench
