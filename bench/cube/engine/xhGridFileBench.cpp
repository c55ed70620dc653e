// Saved grid files and drill-through on the sales cube (SalesCube.h): a view
// with 20 pivot states saved and loaded without the cube (sections 30, as the
// shell keeps a layout in its statement) and with it (sections 31), and the
// fact rows of a cell. Beside them, in the same run, their floors: the layout's
// container written uncompressed and its LZSS pass alone (the save's two
// parts), the cube file alone (the container the grid adds its sections to), a
// bare scan of the fact table for the cell's two members, and every row number
// written into fresh memory (the grand total's list). Each reports its first
// run in the process as "first_ms" besides the warm loop.

#include "bench/cube/engine/SalesCube.h"
#include "bench/FreshProcess.h"

#include "cube/engine/xhCompress.h"
#include "cube/engine/xhPivotStates.h"

#include <cstring>
#include <numeric>

namespace {

const int FileRepetitions = int(BenchSize(5, 1));
constexpr TGridSections LayoutSections = TGridSection::PivotStates | TGridSection::CurrentState |
                                         TGridSection::FunctionDefs | TGridSection::SubFunctionDefs;

QByteArray LayoutBytes(TGridInfo &View) {
  std::unique_ptr<TPivotState> State = View.CapturePivotState(TMemberSaveMode::All);
  TMemoryStream S;
  State->SaveToStream(S);
  return S.ToBytes();
}

// A second view over the sales cube with 20 named layouts: products,
// customers or years by month on the rows, month or year on the columns, a
// year and 50 products hidden in each; then product by month, everything shown.
struct TStatesView {
  TComponent Owner;
  TGridInfo *View = new TGridInfo(&Owner);
  QByteArray Current;

  TStatesView() {
    View->SetCube(Sales().Cube);
    for (int I = 0; I < 20; ++I) {
      Place(I % 3 == 0 ? std::vector<int>{Product} : I % 3 == 1 ? std::vector<int>{Customer} : std::vector<int>{Year, Month},
            I % 3 == 2 ? Customer : I % 2 ? Year : Month);
      {
        TDimensionStatesBatch Batch(View->DimensionStates());
        TDimensionState *YearState = View->DimensionState(Year), *ProductState = View->DimensionState(Product);
        YearState->SetMemberVisible(YearState->PositionOfMember(I % Years), false);
        for (int P = 0; P < 50; ++P)
          ProductState->SetMemberVisible(ProductState->PositionOfMember((I * 500 + P) % Products), false);
      }
      View->SavePivotState(QStringLiteral("Układ %1").arg(I + 1));
    }
    Place({Product}, Month);
    for (int D = 0; D < 4; ++D)
      View->ShowAllMembers(View->DimensionState(D));
    Current = LayoutBytes(*View);
  }

  void Place(const std::vector<int> &Rows, int Column) {
    for (int D = 0; D < 4; ++D)
      View->MoveDim(D, dgPage, 0);
    for (size_t I = 0; I < Rows.size(); ++I)
      View->MoveDim(Rows[I], dgRow, int(I));
    View->MoveDim(Column, dgCol, 0);
  }
  // The layout and the states came back as they were saved.
  void Check(benchmark::State &State, TGridInfo &Target) const {
    if (Target.PivotStates()->Count() != 20 || LayoutBytes(Target) != Current)
      State.SkipWithError("wrong answer");
  }
};

TStatesView &StatesView() {
  static TStatesView V;
  return V;
}

QByteArray Saved(TGridInfo &View, TGridSections Sections) {
  TMemoryStream S;
  View.SaveToStream(S, Sections, true);
  return S.ToBytes();
}

void BM_SaveLayout(benchmark::State &State) {
  TStatesView &V = StatesView();
  QByteArray Image;
  Run(State, [&] { Image = Saved(*V.View, LayoutSections); });
  State.counters["bytes"] = double(Image.size());
}
BENCHMARK(BM_SaveLayout)->Unit(benchmark::kMillisecond)->Iterations(int(BenchSize(5, 1)))->Repetitions(FileRepetitions);

void BM_LoadLayout(benchmark::State &State) {
  TStatesView &V = StatesView();
  const QByteArray Image = Saved(*V.View, LayoutSections);
  Run(State, [&] {
    TBytesStream S(Image);
    V.View->LoadFromStream(S);
  });
  V.Check(State, *V.View);
}
BENCHMARK(BM_LoadLayout)->Unit(benchmark::kMillisecond)->Iterations(int(BenchSize(5, 1)))->Repetitions(FileRepetitions);

// The floor of saving the layout, in two parts: its container written
// uncompressed, and the compression of those bytes alone.
void BM_FloorWriteLayoutUncompressed(benchmark::State &State) {
  TStatesView &V = StatesView();
  int64_t Size = 0;
  Run(State, [&] {
    TMemoryStream Plain;
    V.View->WriteContainer(Plain, LayoutSections, true);
    Size = Plain.Size();
  });
  TBytesStream Image(Saved(*V.View, LayoutSections));
  TMemoryStream Plain;
  DecompressStream(Image, Plain);
  if (Size != Plain.Size())
    State.SkipWithError("wrong answer");
  State.counters["plain_bytes"] = double(Size);
}
BENCHMARK(BM_FloorWriteLayoutUncompressed)->Unit(benchmark::kMillisecond)->Iterations(int(BenchSize(5, 1)))->Repetitions(FileRepetitions);

void BM_FloorCompressLayout(benchmark::State &State) {
  TStatesView &V = StatesView();
  TBytesStream Image(Saved(*V.View, LayoutSections));
  TMemoryStream Plain;
  DecompressStream(Image, Plain);
  int64_t Size = 0;
  Run(State, [&] {
    Plain.SetPosition(0);
    TMemoryStream Packed;
    CompressStreamFast(Plain, Packed);
    Size = Packed.Size();
  });
  if (Size != Image.Size())
    State.SkipWithError("wrong answer");
  State.counters["plain_bytes"] = double(Plain.Size());
}
BENCHMARK(BM_FloorCompressLayout)->Unit(benchmark::kMillisecond)->Iterations(int(BenchSize(5, 1)))->Repetitions(FileRepetitions);

// The cube with its fact table besides the layout.
void BM_SaveGridWithFacts(benchmark::State &State) {
  TStatesView &V = StatesView();
  QByteArray Image;
  Run(State, [&] { Image = Saved(*V.View, LayoutSections | TGridSection::Cube); });
  State.counters["bytes"] = double(Image.size());
}
BENCHMARK(BM_SaveGridWithFacts)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(FileRepetitions);

// Into a view of a cube of its own: the cube takes the loaded facts.
void BM_LoadGridWithFacts(benchmark::State &State) {
  TStatesView &V = StatesView();
  const QByteArray Image = Saved(*V.View, LayoutSections | TGridSection::Cube);
  TComponent Owner;
  auto *Cube = new TVorantis(&Owner);
  Cube->Options()->SetShowProgressBar(false);
  auto *View = new TGridInfo(&Owner);
  View->SetCube(Cube);
  Run(State, [&] {
    TBytesStream S(Image);
    View->LoadFromStream(S);
  });
  V.Check(State, *View);
  if (Cube->FactTable()->Count() != Sales().Cube->FactTable()->Count())
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_LoadGridWithFacts)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(FileRepetitions);

// The floor of the grid with facts: the cube file alone, saved and loaded.
void BM_FloorSaveCubeFile(benchmark::State &State) {
  TMemoryStream S;
  Run(State, [&] {
    S.Clear();
    Sales().Cube->SaveToStream(S);
  });
  S.SetPosition(0);
  TMemoryStream Back;
  TMemoryStream Plain;
  Sales().Cube->WriteContainer(Plain);
  if (!DecompressStream(S, Back) || Back.Size() != Plain.Size() ||
      std::memcmp(Back.Memory(), Plain.Memory(), size_t(Plain.Size())) != 0)
    State.SkipWithError("wrong answer");
  State.counters["bytes"] = double(S.Size());
  State.counters["body_bytes"] = double(Plain.Size());
}
BENCHMARK(BM_FloorSaveCubeFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(FileRepetitions);

// The cube file saved as the first operation of a fresh process (the cube
// made before the clock starts).
KELMO_FRESH_BENCHMARK(BM_FloorSaveCubeFile, [](TFreshTimer &Timer) {
  TSales &S = Sales();
  TMemoryStream Image;
  Timer.Start();
  S.Cube->SaveToStream(Image);
  Timer.Stop();
  Timer.Counters["bytes"] = double(Image.Size());
  if (Image.Size() > 0)
    Timer.Items = SalesRows();
});

void BM_FloorLoadCubeFile(benchmark::State &State) {
  TMemoryStream Image;
  Sales().Cube->SaveToStream(Image);
  const QByteArray Bytes = Image.ToBytes();
  TVorantis Cube;
  Run(State, [&] {
    TBytesStream S(Bytes);
    Cube.LoadFromStream(S);
  });
  if (Cube.FactTable()->Count() != Sales().Cube->FactTable()->Count())
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_FloorLoadCubeFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(FileRepetitions);

// The fact rows of a cell; their number is the cell's count.
void CellFactRows(benchmark::State &State, std::initializer_list<std::pair<int, int>> Members) {
  TSales &S = ProductByMonth();
  const std::vector<int32_t> A = S.Address(Members);
  TIntegerArray Address;
  for (int32_t P : A)
    Address.Add(P);
  std::unique_ptr<TIntegerArray> Rows;
  auto Body = [&] { Rows = S.View->CellFactRows(Address); };
  // Run keeps one first run per body type: a second lambda type gives each
  // benchmark of this function its own.
  if (Members.size() == 0)
    Run(State, Body);
  else
    Run(State, [&] { Body(); });
  if (Rows->Count() != int32_t(S.Get(A, stCount)))
    State.SkipWithError("wrong answer");
  State.counters["rows"] = double(Rows->Count());
}

// Product 1234 in month 5.
void BM_CellFactRows(benchmark::State &State) { CellFactRows(State, {{Product, 1234 % Products}, {Month, 4}}); }
BENCHMARK(BM_CellFactRows)->Unit(benchmark::kMillisecond)->Iterations(int(BenchSize(5, 1)))->Repetitions(FileRepetitions);

// The grand total: every row.
void BM_CellFactRowsGrandTotal(benchmark::State &State) { CellFactRows(State, {}); }
BENCHMARK(BM_CellFactRowsGrandTotal)->Unit(benchmark::kMillisecond)->Iterations(int(BenchSize(5, 1)))->Repetitions(FileRepetitions);

// The floor of a cell's rows: every record's two members compared directly.
void BM_FloorScanFacts(benchmark::State &State) {
  const TFactTable &Facts = *Sales().Cube->FactTable();
  const int32_t P = 1234 % Products, M = 4;
  std::vector<int32_t> Rows;
  Run(State, [&] {
    Rows.clear();
    const char *Record = static_cast<const char *>(Facts.Data());
    for (int32_t R = 0; R < Facts.Count(); ++R, Record += Facts.RecordSize()) {
      int32_t Members[4];
      std::memcpy(Members, Record, sizeof Members);
      if (Members[Product] == P && Members[Month] == M)
        Rows.push_back(R);
    }
  });
  State.counters["rows"] = double(Rows.size());
}
BENCHMARK(BM_FloorScanFacts)->Unit(benchmark::kMillisecond)->Iterations(int(BenchSize(5, 1)))->Repetitions(FileRepetitions);

// The floor of the grand total's rows: every row number written into fresh memory.
void BM_FloorFillAllRows(benchmark::State &State) {
  const int32_t Rows = Sales().Cube->FactTable()->Count();
  std::unique_ptr<int32_t[]> Numbers;
  Run(State, [&] {
    Numbers.reset();
    Numbers.reset(new int32_t[size_t(Rows)]);
    std::iota(Numbers.get(), Numbers.get() + Rows, 0);
    benchmark::DoNotOptimize(Numbers.get());
  });
  if (Rows > 0 && Numbers[size_t(Rows - 1)] != Rows - 1)
    State.SkipWithError("wrong answer");
  State.counters["rows"] = double(Rows);
}
BENCHMARK(BM_FloorFillAllRows)->Unit(benchmark::kMillisecond)->Iterations(int(BenchSize(5, 1)))->Repetitions(FileRepetitions);

} // namespace
