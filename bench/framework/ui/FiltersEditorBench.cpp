// The filter editors: the selected-values list of a one-of-the-list condition
// refiltered over a large lookup list, and the filter dialog opening on a large
// filter set.
//
//   SelectedRefilter        the item editor's clone refiltered and read through:
//                           100,000 lookup records against 10,000 chosen values
//   SelectedRefilterFloor   one pass over the same records reading the key, with a
//                           hash look-up of the same values
//   FilterDialogOpen        the dialog made, bound to 2,000 items, shown and closed
//   FilterDialogOpen/fresh  the same in a fresh process
// Target: the refilter at most 1.5x its floor; the opening is reported.
// Run: build/bench/framework/ui/bench_framework_ui --benchmark_filter=Selected\|FilterDialog

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/framework/ui/BenchApp.h"

#include "framework/data/JFilters.h"
#include "framework/data/JSqlItems.h"
#include "framework/ui/E_Filters.h"
#include "framework/ui/FR_Filters.h"
#include "framework/ui/FR_FiltersFilterItem.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

#include <QSet>
#include <memory>

namespace {

const int Records = int(BenchSize(100000, 2000));
const int Chosen = int(BenchSize(10000, 200));
const int DialogItems = int(BenchSize(2000, 50));

TClientDataSet &LookupData() {
  static TClientDataSet *D = [] {
    auto *Data = new TClientDataSet(nullptr);
    Data->FieldDefs().Add(QStringLiteral("id"), ftInteger);
    Data->FieldDefs().Add(QStringLiteral("nazwa"), ftWideString, 30);
    Data->CreateDataSet();
    Data->DisableControls();
    for (int I = 1; I <= Records; ++I) {
      Data->Append();
      Data->Fields()[0]->SetAsInteger(I);
      Data->Fields()[1]->SetAsString(QStringLiteral("Kontrahent %1").arg(I));
      Data->Post();
    }
    Data->EnableControls();
    Data->First();
    return Data;
  }();
  return *D;
}

// Every (Records / Chosen)-th key.
int ChosenKey(int I) { return 1 + I * (Records / Chosen); }

void BM_SelectedRefilter(benchmark::State &State) {
  BenchApp();
  TFilterCollection Filters;
  TFilterItem *Item = Filters.Add();
  Item->SetFieldName(QStringLiteral("kontr"));
  Item->SetFieldType(ftInteger);
  Item->SetAvaibleFlags({ffEqu, ffIN});
  Item->SetFlag(ffIN);
  Item->SetActive(true);
  Item->SetLookUpFieldName(QStringLiteral("id"));
  Item->SetLookUpResultFieldName(QStringLiteral("nazwa"));
  Item->OnGetLookUpDataSet = [](TObject *, const QString &, TClientDataSet *&D) { D = &LookupData(); };
  for (int I = 0; I < Chosen; ++I)
    Item->ValueArrayIN()->AddValue(Variant(ChosenKey(I)));
  TFRFiltersFilterItem Editor;
  Editor.SetItem(Item);
  TClientDataSet *Sel = Editor.cdsSel;
  int Wrong = 0;
  for (auto _ : State) {
    // The filter is applied as the list is read: the refilter and the walk
    // through every record it shows test each lookup record once.
    Editor.RefilterSelected();
    int Shown = 0;
    Sel->DisableControls();
    for (Sel->First(); !Sel->Eof(); Sel->Next())
      ++Shown;
    Sel->EnableControls();
    Wrong += Shown == Chosen ? 0 : 1;
  }
  if (Wrong)
    State.SkipWithError("the list does not show the chosen values");
  State.SetItemsProcessed(State.iterations() * Records);
}
BENCHMARK(BM_SelectedRefilter)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_SelectedRefilterFloor(benchmark::State &State) {
  TClientDataSet &Data = LookupData();
  QSet<int64_t> Keys;
  for (int I = 0; I < Chosen; ++I)
    Keys.insert(ChosenKey(I));
  int Wrong = 0;
  for (auto _ : State) {
    int Found = 0;
    TField *Key = Data.Fields()[0];
    Data.DisableControls();
    for (Data.First(); !Data.Eof(); Data.Next())
      Found += Keys.contains(Key->Value().AsInt64()) ? 1 : 0;
    Data.EnableControls();
    Wrong += Found == Chosen ? 0 : 1;
  }
  if (Wrong)
    State.SkipWithError("the pass found another number of values");
  State.SetItemsProcessed(State.iterations() * Records);
}
BENCHMARK(BM_SelectedRefilterFloor)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

std::unique_ptr<TFilterConteners> LargeSet() {
  auto C = std::make_unique<TFilterConteners>();
  C->SetStored_Name(QStringLiteral("Duży zestaw"));
  for (int I = 0; I < DialogItems; ++I) {
    TFilterItem *Item = C->Filters()->Add();
    Item->SetFieldName(QStringLiteral("pole_%1").arg(I));
    Item->SetDisplayLabel(QStringLiteral("Pole numer %1").arg(I));
    Item->SetFieldType(I % 3 == 0 ? ftInteger : (I % 3 == 1 ? ftString : ftDate));
    Item->SetActive(I % 4 == 0);
  }
  return C;
}

// Opens the dialog on the set, shows it and closes it; the number of rows listed.
int OpenDialog(TFilterConteners &Set) {
  TEFilters Dialog;
  Dialog.FRFilters->Setup(&Set, Dialog.ClientArea());
  Dialog.show();
  QApplication::processEvents();
  const int Rows = Dialog.FRFilters->cdsItems->RecordCount();
  Dialog.hide();
  return Rows;
}

void BM_FilterDialogOpen(benchmark::State &State) {
  BenchApp();
  const auto Set = LargeSet();
  int Wrong = 0;
  for (auto _ : State)
    Wrong += OpenDialog(*Set) == DialogItems ? 0 : 1;
  if (Wrong)
    State.SkipWithError("the dialog lists another number of items");
  State.SetItemsProcessed(State.iterations() * DialogItems);
}
BENCHMARK(BM_FilterDialogOpen)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

KELMO_FRESH_BENCHMARK(BM_FilterDialogOpen, [](TFreshTimer &Timer) {
  BenchApp();
  const auto Set = LargeSet();
  Timer.Start();
  const int Rows = OpenDialog(*Set);
  Timer.Stop();
  Timer.Items = DialogItems;
  if (Rows != DialogItems)
    Timer = TFreshTimer();
});

} // namespace
