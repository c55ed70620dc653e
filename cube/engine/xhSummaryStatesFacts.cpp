// The aggregation's reads of the fact table: a level straight from the facts
// (all summaries at once) and the second pass of a level (per-cell value
// buffers sized by the first pass, then the statistics of each cell), with
// the cell accumulator they share.

#include "cube/engine/xhSummaryStates_p.h"

#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhVorantis.h"
#include "platform/rtl/LargeBlock.h"
#include "platform/rtl/ProcessInfo.h"
#include "platform/rtl/Scope.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <latch>
#include <optional>
#include <thread>
#include <utility>

// --- cell numbering helpers

bool UseDenseCells(uint64_t LocalSpace, int64_t Expected, int BytesPerCell) {
  constexpr uint64_t MaxBytes = 512ull << 20;
  const uint64_t Limit = std::max<uint64_t>(uint64_t(std::max<int64_t>(Expected, 0)) * 4, 1u << 16);
  return LocalSpace <= Limit && LocalSpace * uint64_t(BytesPerCell) <= MaxBytes;
}

TCellAccumulator::TCellAccumulator(int Summaries, uint64_t LocalSpace, int64_t Expected)
    : FS(std::max(Summaries, 1)), FDense(UseDenseCells(LocalSpace, Expected, 16 * std::max(Summaries, 1))) {
  if (FDense) {
    FValues.assign(size_t(LocalSpace) * 2 * size_t(FS), 0.0);
  } else {
    FSlots.assign(1024, THashSlot{});
    FMaskBits = 1023;
  }
}

namespace {
uint64_t SlotOf(uint64_t Local, uint64_t MaskBits) { return (Local * 0x9E3779B97F4A7C15ull) >> 20 & MaskBits; }
} // namespace

void TCellAccumulator::Reserve(uint64_t Cells) {
  if (FDense)
    return;
  // At most half full: linear probing stays short.
  uint64_t Slots = 1024;
  while (Slots < Cells * 2 && Slots < (uint64_t(1) << 40))
    Slots *= 2;
  if (FLocals.empty() && Slots > FSlots.size()) {
    FSlots.assign(size_t(Slots), THashSlot{});
    FMaskBits = Slots - 1;
  }
  while (FSlots.size() < Slots)
    GrowTable();
  FLocals.reserve(size_t(Cells));
  FValues.reserve(size_t(Cells) * 2 * size_t(FS));
}

int64_t TCellAccumulator::HashCell(uint64_t Local) {
  uint64_t I = SlotOf(Local, FMaskBits);
  for (;;) {
    THashSlot &Slot = FSlots[size_t(I)];
    if (Slot.Cell < 0)
      break;
    if (Slot.Local == Local)
      return Slot.Cell;
    I = (I + 1) & FMaskBits;
  }
  const int64_t Cell = int64_t(FLocals.size());
  FSlots[size_t(I)] = THashSlot{Local, Cell};
  FLocals.push_back(Local);
  FValues.resize(FValues.size() + 2 * size_t(FS), 0.0);
  if (FLocals.size() * 2 > FSlots.size())
    GrowTable();
  return Cell;
}

void TCellAccumulator::GrowTable() {
  std::vector<THashSlot> Old(FSlots.size() * 2);
  Old.swap(FSlots);
  FMaskBits = FSlots.size() - 1;
  for (const THashSlot &Slot : Old) {
    if (Slot.Cell < 0)
      continue;
    uint64_t I = SlotOf(Slot.Local, FMaskBits);
    while (FSlots[size_t(I)].Cell >= 0)
      I = (I + 1) & FMaskBits;
    FSlots[size_t(I)] = Slot;
  }
}

namespace {

// Ascending by local index: a radix sort on the bits the indexes use, a
// comparison sort for few cells.
template <class TPair> void SortByLocal(std::vector<TPair> &Cells) {
  if (Cells.size() < 4096) {
    std::sort(Cells.begin(), Cells.end());
    return;
  }
  uint64_t Any = 0;
  for (const auto &C : Cells)
    Any |= C.first;
  std::vector<TPair> Other(Cells.size());
  constexpr int Bits = 11;
  constexpr size_t Radix = size_t(1) << Bits;
  std::vector<size_t> Start(Radix);
  for (int Shift = 0; Shift < 64 && (Any >> Shift) != 0; Shift += Bits) {
    std::fill(Start.begin(), Start.end(), 0);
    for (const auto &C : Cells)
      ++Start[size_t(C.first >> Shift) & (Radix - 1)];
    size_t Sum = 0;
    for (size_t &S : Start)
      Sum += std::exchange(S, Sum);
    for (const auto &C : Cells)
      Other[Start[size_t(C.first >> Shift) & (Radix - 1)]++] = C;
    Cells.swap(Other);
  }
}

} // namespace

bool TCellAccumulator::Counted(int64_t Cell) const {
  const double *C = FValues.data() + Cell * 2 * FS;
  for (int S = 0; S < FS; ++S)
    if (C[2 * S + 1] > 0)
      return true;
  return false;
}

int64_t TCellAccumulator::CountedCells() const {
  int64_t N = 0;
  for (int64_t Cell = 0, End = CellCount(); Cell < End; ++Cell)
    N += Counted(Cell);
  return N;
}

std::vector<std::pair<uint64_t, int64_t>> TCellAccumulator::Cells() const {
  std::vector<std::pair<uint64_t, int64_t>> Result;
  if (FDense) {
    const int64_t N = CellCount();
    for (int64_t Cell = 0; Cell < N; ++Cell)
      if (Counted(Cell))
        Result.emplace_back(uint64_t(Cell), Cell);
  } else {
    Result.reserve(FLocals.size());
    for (size_t Cell = 0; Cell < FLocals.size(); ++Cell)
      if (Counted(int64_t(Cell)))
        Result.emplace_back(FLocals[Cell], int64_t(Cell));
    // Counted cells only: a level never sorts more than it keeps.
    SortByLocal(Result);
  }
  return Result;
}

TLocalCells::TLocalCells(uint64_t LocalSpace, int64_t Cells) : FDense(UseDenseCells(LocalSpace, Cells, 4)) {
  if (FDense)
    FDenseCells.assign(size_t(LocalSpace), -1);
  else
    FSorted.reserve(size_t(Cells));
}

void TLocalCells::Set(uint64_t Local, int32_t Cell) {
  if (FDense)
    FDenseCells[size_t(Local)] = Cell;
  else
    FSorted.emplace_back(Local, Cell); // cells come in key order, which is local order
}

int32_t TLocalCells::Find(uint64_t Local) const {
  if (FDense)
    return Local < FDenseCells.size() ? FDenseCells[size_t(Local)] : -1;
  auto It = std::lower_bound(FSorted.begin(), FSorted.end(), std::pair<uint64_t, int32_t>(Local, INT32_MIN));
  return It != FSorted.end() && It->first == Local ? It->second : -1;
}

// --- member-index maps of a fact scan

TRowMaps::TRowMaps(const TGridInfo &View, const TSummaryStates::TLevelMaps &Maps)
    : FWide(Maps.LocalSpace > (uint64_t(1) << 63)), FNarrow(Maps.LocalSpace <= (uint64_t(1) << 31)) {
  TDimensionStates *States = View.DimensionStates();
  const int A = View.ActiveCount();
  FTables.reserve(size_t(States->Count()));
  FTables32.reserve(size_t(States->Count()));
  for (int I = 0; I < A; ++I) {
    const TDimensionState *State = View.ActiveState(I);
    const std::vector<int32_t> &Positions = State->PositionsOfMembers();
    std::vector<uint64_t> &Table = FTables.emplace_back(Positions.size());
    bool Zero = true;
    for (size_t M = 0; M < Positions.size(); ++M) {
      Table[M] = Positions[M] >= 0 ? Maps.PosMap[size_t(I)][size_t(Positions[M])] : NoCell;
      Zero = Zero && Table[M] == 0;
    }
    // A totalled dimension that leaves no member out is not read at all (the
    // member indexes of the facts are in range, checked when a cube is read).
    if (!Zero)
      Add(4 * State->DimID(), Table);
    if (I == Maps.PartDim) {
      FPartIn.assign(Table.size() + 1, 0);
      for (size_t M = 0; M < Table.size(); ++M)
        FPartIn[M] = Table[M] != NoCell;
      FPart = TPartFilter{4 * State->DimID(), uint32_t(Table.size()), FPartIn.data()};
    }
  }
  // Inactive dimensions that leave members out filter the rows.
  for (int32_t D = 0; D < States->Count(); ++D) {
    const TDimensionState *State = States->Items(D);
    if (View.ActivePosition(D) >= 0 || State->IncludesAllMembers())
      continue;
    const std::vector<int32_t> &Positions = State->PositionsOfMembers();
    std::vector<uint64_t> &Table = FTables.emplace_back(Positions.size());
    for (size_t M = 0; M < Positions.size(); ++M)
      Table[M] = Positions[M] >= 0 && State->IsIncluded(Positions[M]) ? 0 : NoCell;
    Add(4 * D, Table);
  }
}

void TRowMaps::Add(int32_t Offset, std::vector<uint64_t> &Table) {
  const uint32_t *Table32 = nullptr;
  if (FNarrow) {
    std::vector<uint32_t> &T = FTables32.emplace_back(Table.size());
    for (size_t M = 0; M < Table.size(); ++M)
      T[M] = Table[M] == NoCell ? ~uint32_t(0) : uint32_t(Table[M]);
    Table32 = T.data();
  }
  FDims.push_back(TRowDim{Offset, uint32_t(Table.size()), Table.data(), Table32});
}

// --- a level from the facts

namespace {

// Adds a counted row's values to its cell; NaN is no value.
template <int S> struct TAddRow {
  int NS;
  int32_t ValueOffset;
  int Summaries() const { return S > 0 ? S : NS; }
  // Values: the row's values one after the other (unaligned in a record).
  void Values(const char *Values, double *Cell) const {
    for (int I = 0; I < Summaries(); ++I) {
      double V;
      std::memcpy(&V, Values + 8 * I, 8);
      const bool Valid = V == V;
      Cell[2 * I] += Valid ? V : 0.0;
      Cell[2 * I + 1] += Valid ? 1.0 : 0.0;
    }
  }
  void operator()(const char *Rec, double *Cell) const { Values(Rec + ValueOffset, Cell); }
};

} // namespace

TPartScanThreads &PartScanThreads() {
  static TPartScanThreads Setting;
  return Setting;
}

namespace {

// Threads of one scan at most.
constexpr int MaxScanThreads = 8;

// The counted rows of a slice of the table: local indexes and values, in
// table order (copied out: the thread that adds them finds them in its cache).
// Room for every row, taken by the calling thread and left unwritten: only
// the pages the counted rows fill become memory, and no helper thread
// allocates (its own heap would keep what it freed).
struct TSlice {
  TSlice(int32_t Rows, int Summaries)
      : Locals(new uint64_t[size_t(Rows)]), Values(new double[size_t(Rows) * size_t(Summaries)]) {}
  std::unique_ptr<uint64_t[]> Locals;
  std::unique_ptr<double[]> Values;
  int32_t Count = 0;
};

// Finds the counted rows among Rows rows from First and copies them out.
template <int S>
void CollectSlice(const TFactTable &Facts, const TRowMaps &Counted, const TAddRow<S> &Add, int64_t First, int64_t Rows,
                  TSlice &Slice) {
  const int NS = Add.Summaries();
  const int64_t End = std::min<int64_t>(Facts.Count(), First + Rows);
  constexpr int32_t Block = 512;
  const char *Recs[Block];
  int32_t N = 0;
  for (int64_t R = First; R < End; R += Block) {
    const int32_t Found = CollectFacts(Facts, Counted, int32_t(R), int32_t(std::min<int64_t>(Block, End - R)), Recs,
                                       Slice.Locals.get() + N);
    double *Values = Slice.Values.get() + size_t(N) * size_t(NS);
    for (int32_t I = 0; I < Found; ++I)
      std::memcpy(Values + size_t(I) * size_t(NS), Recs[I] + Add.ValueOffset, size_t(NS) * 8);
    N += Found;
  }
  Slice.Count = N;
}

// Adds a slice's rows to their cells, in its order.
template <int S> void AddSlice(const TSlice &Slice, const TAddRow<S> &Add, double *Cells, int Stride) {
  constexpr int32_t Ahead = 12;
  const int NS = Add.Summaries();
  const uint64_t *Locals = Slice.Locals.get();
  const char *Values = reinterpret_cast<const char *>(Slice.Values.get());
  for (int32_t I = 0; I < Slice.Count; ++I) {
    if (I + Ahead < Slice.Count)
      __builtin_prefetch(Cells + Locals[I + Ahead] * Stride, 1);
    Add.Values(Values + size_t(I) * size_t(NS) * 8, Cells + Locals[I] * Stride);
  }
}

// The fact scan of a part of a level on several threads. The table is cut
// into slices; any thread takes the next slice not yet taken, finds its
// counted rows (reading every row's member: the work when a part is counted)
// and copies them out into one of a ring of buffers. The calling thread adds
// the slices in table order as they come, taking slices itself while the
// next is not ready, so every cell's rows are added in table order by one
// thread: its sum is the one a single thread makes, to the bit. A thread the
// system holds back delays only the slice it took (in steps closed by a
// barrier it held back every thread: 71 ms where one thread took 58). False
// (nothing added) when the system would not start the threads.
template <int S>
bool AccumulateParallel(const TFactTable &Facts, const TRowMaps &Counted, const TAddRow<S> &Add, double *Cells,
                        int Stride, int Threads) {
  const int64_t Total = Facts.Count();
  const int32_t SliceRows = std::max(PartScanThreads().SliceRows, 1);
  const int64_t Slices = (Total + SliceRows - 1) / SliceRows;
  const int Ring = 2 * Threads;
  std::vector<TSlice> Buffers;
  for (int I = 0; I < Ring; ++I)
    Buffers.emplace_back(SliceRows, Add.Summaries());
  // Per buffer: the slice it holds once copied out (-1: none yet).
  std::vector<std::atomic<int64_t>> Holds(static_cast<size_t>(Ring));
  for (std::atomic<int64_t> &H : Holds)
    H.store(-1);
  std::atomic<int64_t> Next{0}, Added{0};
  auto Collect = [&](int64_t J) {
    CollectSlice(Facts, Counted, Add, J * SliceRows, SliceRows, Buffers[size_t(J % Ring)]);
    std::atomic<int64_t> &H = Holds[size_t(J % Ring)];
    H.store(J, std::memory_order_release);
    H.notify_all();
  };
  std::latch Ready(1);
  bool Go = false;
  std::vector<std::thread> Helpers;
  Helpers.reserve(size_t(Threads));
  {
    TScopeExit Start([&] { Ready.count_down(); });
    for (int T = 1; T < Threads; ++T) {
      try {
        Helpers.emplace_back([&] {
          Ready.wait();
          if (!Go)
            return;
          for (int64_t J = Next.fetch_add(1); J < Slices; J = Next.fetch_add(1)) {
            // Its buffer is free once the slice a ring before was added.
            for (int64_t A = Added.load(std::memory_order_acquire); J >= A + Ring;
                 A = Added.load(std::memory_order_acquire))
              Added.wait(A);
            Collect(J);
          }
        });
      } catch (...) {
        break;
      }
    }
    Go = int(Helpers.size()) == Threads - 1;
  }
  TScopeExit Join([&] {
    for (std::thread &H : Helpers)
      H.join();
  });
  // Short of threads, the helpers started go home untouched: the caller scans alone.
  if (!Go)
    return false;
  for (int64_t K = 0; K < Slices; ++K) {
    std::atomic<int64_t> &H = Holds[size_t(K % Ring)];
    for (int64_t Seen = H.load(std::memory_order_acquire); Seen != K; Seen = H.load(std::memory_order_acquire)) {
      // Not ready: a free slice taken here meanwhile, else wait for it.
      int64_t J = Next.load();
      if (J < Slices && J < K + Ring && Next.compare_exchange_weak(J, J + 1))
        Collect(J);
      else
        H.wait(Seen);
    }
    AddSlice(Buffers[size_t(K % Ring)], Add, Cells, Stride);
    Added.store(K + 1, std::memory_order_release);
    Added.notify_all();
  }
  return true;
}

// Adds the counted rows into a dense array of cells. A part of a level on a
// large table is counted on the idle processors: finding its few rows among
// all is the work there. A whole level's work is its additions, which stay in
// one thread to keep their order: it is counted here alone.
template <int S>
void AccumulateDense(const TFactTable &Facts, const TRowMaps &Rows, const TAddRow<S> &Add, double *Cells, int Stride,
                     bool Part) {
  if (Part && Facts.Count() >= PartScanThreads().MinRows) {
    const int Threads = PartScanThreads().Threads > 0 ? PartScanThreads().Threads
                                                      : std::min(IdleProcessors(), MaxScanThreads);
    if (Threads > 1 && AccumulateParallel(Facts, Rows, Add, Cells, Stride, Threads))
      return;
  }
  if (Rows.Part().Offset >= 0) {
    // A part alone: slice after slice, its few rows found, copied out, then
    // added. Adding them as they are found, a few at a time among the reads
    // of every row, took half as long again.
    const int32_t SliceRows = std::max(PartScanThreads().SliceRows, 1);
    TSlice Slice(SliceRows, Add.Summaries());
    for (int64_t From = 0; From < Facts.Count(); From += SliceRows) {
      CollectSlice(Facts, Rows, Add, From, SliceRows, Slice);
      AddSlice(Slice, Add, Cells, Stride);
    }
    return;
  }
  // In blocks: the cells of a block's rows first, then the additions with the
  // cell a few rows ahead already on its way from memory (a large level's
  // cells lie beyond the caches, each row's at random).
  constexpr int32_t Block = 512, Ahead = 12;
  const char *Recs[Block];
  double *At[Block];
  for (int64_t From = 0; From < Facts.Count(); From += Block) {
    int32_t N = 0;
    ScanFacts(
        Facts, Rows,
        [&](const char *Rec, uint64_t Local) {
          Recs[N] = Rec;
          At[N++] = Cells + Local * Stride;
        },
        TRowRange{int32_t(From), int32_t(std::min<int64_t>(Block, Facts.Count() - From))});
    for (int32_t I = 0; I < N; ++I) {
      if (I + Ahead < N)
        __builtin_prefetch(At[I + Ahead], 1);
      Add(Recs[I], At[I]);
    }
  }
}

template <int S>
void AccumulateRows(const TFactTable &Facts, const TRowMaps &Rows, TCellAccumulator &Acc, bool Part) {
  const TAddRow<S> Add{Acc.Summaries(), 4 * Facts.DimensionCount()};
  if (Acc.Dense()) {
    const int Stride = 2 * Acc.Summaries();
    AccumulateDense(Facts, Rows, Add, Acc.ValuesData(), Stride, Part);
    return;
  }
  ScanFacts(Facts, Rows, [&](const char *Rec, uint64_t Local) { Add(Rec, Acc.Values(Acc.Cell(Local))); });
}

} // namespace

namespace {

// Below this many rows a level's table is small whatever its cells.
constexpr int32_t SortedMinRows = 2048;

// The cells a sparse level will have, from the distinct local indexes among
// evenly spaced sample rows: taking the rows as spread evenly over K cells, n
// sample rows meet K (1 - e^(-n/K)) of them; K solved from what the sample
// met gives the cells of all the counted rows. Skewed rows meet fewer cells
// than that, and the table grows.
uint64_t EstimateCells(const TFactTable &Facts, const TRowMaps &Rows, uint64_t LocalSpace) {
  constexpr int32_t Samples = 1 << 16;
  const int32_t N = Facts.Count();
  const int32_t Step = std::max(1, N / Samples);
  std::vector<uint64_t> Locals;
  Locals.reserve(size_t(N / Step + 1));
  ScanFacts(Facts, Rows, [&](const char *, uint64_t Local) { Locals.push_back(Local); }, TRowRange{0, -1, Step});
  if (Locals.empty())
    return 0;
  std::sort(Locals.begin(), Locals.end());
  const double Met = double(std::unique(Locals.begin(), Locals.end()) - Locals.begin());
  const double Taken = double(Locals.size());
  // The counted rows of the whole table.
  const double Counted = double(N) * Taken / double((N - 1) / Step + 1);
  const auto MetOf = [Taken](double K) { return K * -std::expm1(-Taken / K); };
  double K = Counted;
  if (Met < Taken) {
    // MetOf rises with K: bisection between what was met and every counted row (or more).
    double Lo = Met, Hi = std::max(Counted, Met) * 4;
    for (int I = 0; I < 60 && MetOf(Hi) < Met; ++I)
      Hi *= 4;
    for (int I = 0; I < 60; ++I) {
      const double Mid = (Lo + Hi) / 2;
      (MetOf(Mid) < Met ? Lo : Hi) = Mid;
    }
    K = Hi;
  }
  const double Estimate = K * -std::expm1(-Counted / K);
  return std::min({uint64_t(Estimate) + 1, LocalSpace, uint64_t(N)});
}

} // namespace

void TSummaryStates::ScanCells(const TLevelMaps &Maps, TInt64Array &Keys,
                               std::vector<std::unique_ptr<TTotals>> &Totals) {
  TFactTable *Facts = FView->Cube() ? FView->Cube()->FactTable() : nullptr;
  const int S = Count();
  TCellAccumulator Acc(S, Maps.LocalSpace, Facts ? Facts->Count() : 0);
  ++FBuildCounts.FromFacts;
  FBuildCounts.Sparse += !Acc.Dense();
  if (Facts && S > 0 && Facts->SummaryCount() >= S) {
    const TRowMaps Rows(*FView, Maps);
    if (!Acc.Dense()) {
      const uint64_t Cells = EstimateCells(*Facts, Rows, Maps.LocalSpace);
      // Nearly a cell a row: sorting the rows by cell beats a table as large
      // as the rows, touched at random.
      if (Facts->Count() >= SortedMinRows && Cells * 4 >= uint64_t(Facts->Count())) {
        ++FBuildCounts.Sorted;
        SortCells(*Facts, Rows, Maps, Cells, Keys, Totals);
        for (int I = 0; I < S; ++I)
          Items(I)->FComputed = true;
        return;
      }
      Acc.Reserve(Cells);
    }
    switch (S) {
    case 1: AccumulateRows<1>(*Facts, Rows, Acc, Maps.Part); break;
    case 2: AccumulateRows<2>(*Facts, Rows, Acc, Maps.Part); break;
    default: AccumulateRows<0>(*Facts, Rows, Acc, Maps.Part);
    }
  }
  EmitCells(Acc, Maps, Keys, Totals);
  for (int I = 0; I < S; ++I)
    Items(I)->FComputed = true;
}

namespace {

// (local index, row) of every counted row whose local index lies in
// [First, First + Span), sorted by local index; the sort is stable, so each
// cell's rows stay in table order. Expected: about how many there are.
template <class TPair>
std::vector<TPair> SortedRows(const TFactTable &Facts, const TRowMaps &Rows, uint64_t First, uint64_t Span,
                              int64_t Expected) {
  const char *Data = static_cast<const char *>(Facts.Data());
  const int32_t Size = Facts.RecordSize();
  // Every row written, kept when in the range: no branch to guess per row.
  std::vector<TPair> Pairs(size_t(Expected) + 1);
  size_t N = 0;
  ScanFacts(Facts, Rows, [&](const char *Rec, uint64_t Local) {
    if (N == Pairs.size() - 1)
      Pairs.resize(Pairs.size() + Pairs.size() / 2);
    Pairs[N] = {static_cast<typename TPair::first_type>(Local),
                static_cast<typename TPair::second_type>((Rec - Data) / Size)};
    N += Local - First < Span;
  });
  Pairs.resize(N);
  SortByLocal(Pairs);
  return Pairs;
}

} // namespace

void TSummaryStates::SortCells(const TFactTable &Facts, const TRowMaps &Rows, const TLevelMaps &Maps, uint64_t Cells,
                               TInt64Array &Keys, std::vector<std::unique_ptr<TTotals>> &Totals) const {
  // Pairs of 32-bit halves where the local indexes allow: half the memory.
  const bool Narrow = Maps.LocalSpace <= (uint64_t(1) << 32);
  // The level is counted in ranges of local indexes, one scan of the facts
  // each, so that the sort's two lists of pairs hold one range's rows: at
  // most a sixteenth of the level's own memory beside it. All at once they
  // came to a third of the level (10 M rows, 277 MB of cells: 370 MB at the
  // peak, now 312); a thirty-second would give 303 MB but twice the scans
  // (2 s became 3.5 s).
  const int S = Count();
  const double PairBytes = 2.0 * (Narrow ? 8 : 16) * double(Facts.Count());
  const double LevelBytes = double(std::max<uint64_t>(Cells, 1)) * (8 + 12.0 * S);
  const int Ranges = int(std::clamp(std::ceil(PairBytes * 16 / LevelBytes), 1.0, 64.0));
  const uint64_t Span = Maps.LocalSpace / uint64_t(Ranges) + 1;
  Keys.Clear();
  Totals.clear();
  for (int Sum = 0; Sum < S; ++Sum)
    Totals.push_back(std::make_unique<TTotals>(0));
  const int64_t Expected = Facts.Count() / Ranges + Facts.Count() / Ranges / 8 + 1024;
  for (int R = 0; R < Ranges; ++R) {
    const uint64_t First = uint64_t(R) * Span;
    if (Narrow)
      SumRuns(Facts, Maps, SortedRows<std::pair<uint32_t, uint32_t>>(Facts, Rows, First, Span, Expected), Keys, Totals);
    else
      SumRuns(Facts, Maps, SortedRows<std::pair<uint64_t, int64_t>>(Facts, Rows, First, Span, Expected), Keys, Totals);
  }
}

template <class TPair>
void TSummaryStates::SumRuns(const TFactTable &Facts, const TLevelMaps &Maps, const std::vector<TPair> &Pairs,
                             TInt64Array &Keys, std::vector<std::unique_ptr<TTotals>> &Totals) const {
  const char *Data = static_cast<const char *>(Facts.Data());
  const int64_t Size = Facts.RecordSize();
  int32_t Runs = 0;
  for (size_t I = 0; I < Pairs.size(); ++I)
    Runs += I == 0 || Pairs[I].first != Pairs[I - 1].first;
  const int S = Count();
  // The cells are added after those of the ranges before.
  int32_t N = Keys.Count();
  Keys.SetCount(N + Runs);
  auto *KeyData = static_cast<uint64_t *>(Keys.Data());
  std::vector<double *> Sums;
  std::vector<int32_t *> Counts;
  for (int Sum = 0; Sum < S; ++Sum) {
    TTotals &T = *Totals[size_t(Sum)];
    T.Sums.SetCount(N + Runs);
    T.Counts.SetCount(N + Runs);
    Sums.push_back(static_cast<double *>(T.Sums.Data()));
    Counts.push_back(static_cast<int32_t *>(T.Counts.Data()));
  }
  const int32_t ValueOffset = 4 * Facts.DimensionCount();
  std::vector<double> RunSums(static_cast<size_t>(S));
  std::vector<int32_t> RunCounts(static_cast<size_t>(S));
  for (size_t I = 0; I < Pairs.size();) {
    std::fill(RunSums.begin(), RunSums.end(), 0.0);
    std::fill(RunCounts.begin(), RunCounts.end(), 0);
    size_t J = I;
    for (; J < Pairs.size() && Pairs[J].first == Pairs[I].first; ++J) {
      const char *Rec = Data + int64_t(Pairs[J].second) * Size;
      for (int Sum = 0; Sum < S; ++Sum) {
        double V;
        std::memcpy(&V, Rec + ValueOffset + 8 * Sum, 8);
        if (V == V) {
          RunSums[size_t(Sum)] += V;
          ++RunCounts[size_t(Sum)];
        }
      }
    }
    // Rows without a value in any summary make no cell.
    if (std::any_of(RunCounts.begin(), RunCounts.end(), [](int32_t C) { return C > 0; })) {
      KeyData[N] = Maps.KeyOfLocal(Pairs[I].first);
      for (int Sum = 0; Sum < S; ++Sum) {
        Counts[size_t(Sum)][N] = RunCounts[size_t(Sum)];
        Sums[size_t(Sum)][N] = RunCounts[size_t(Sum)] > 0 ? RunSums[size_t(Sum)] : NoValue();
      }
      ++N;
    }
    I = J;
  }
  Keys.SetCount(N);
  for (auto &T : Totals) {
    T->Sums.SetCount(N);
    T->Counts.SetCount(N);
  }
}

void TSummaryStates::EmitCells(TCellAccumulator &Acc, const TLevelMaps &Maps, TInt64Array &Keys,
                               std::vector<std::unique_ptr<TTotals>> &Totals) const {
  // A dense accumulator is walked as it stands (no list of its cells: the
  // level's own arrays are the only other memory it takes).
  std::vector<std::pair<uint64_t, int64_t>> Sorted;
  if (!Acc.Dense())
    Sorted = Acc.Cells();
  const int32_t N = int32_t(Acc.Dense() ? Acc.CountedCells() : int64_t(Sorted.size()));
  const int S = Count();
  Keys.Clear();
  Keys.SetCount(N);
  auto *KeyData = static_cast<uint64_t *>(Keys.Data());
  Totals.clear();
  std::vector<double *> Sums;
  std::vector<int32_t *> Counts;
  for (int Sum = 0; Sum < S; ++Sum) {
    Totals.push_back(std::make_unique<TTotals>(N));
    Sums.push_back(static_cast<double *>(Totals.back()->Sums.Data()));
    Counts.push_back(static_cast<int32_t *>(Totals.back()->Counts.Data()));
  }
  int32_t I = 0;
  auto Emit = [&](uint64_t Local, int64_t Cell) {
    KeyData[I] = Maps.KeyOfLocal(Local);
    const double *V = Acc.Values(Cell);
    for (int Sum = 0; Sum < S; ++Sum) {
      const int32_t C = int32_t(V[2 * Sum + 1]);
      Counts[size_t(Sum)][I] = C;
      Sums[size_t(Sum)][I] = C > 0 ? V[2 * Sum] : NoValue();
    }
    ++I;
  };
  if (Acc.Dense()) {
    for (int64_t Cell = 0, End = Acc.CellCount(); Cell < End; ++Cell)
      if (Acc.Counted(Cell))
        Emit(uint64_t(Cell), Cell);
  } else {
    for (const auto &[Local, Cell] : Sorted)
      Emit(Local, Cell);
  }
}

// --- the second pass

namespace {

void RaiseInternalCalcError() { throw Exception(CubeTexts::xhInternalCalcError.Localized()); }

// The statistics of one cell from its values in table order; Values is
// reordered when value order is asked.
void FinishCell(double *Values, int32_t N, double Sum, bool ValueOrder, bool FullSort, TSecondPassRecord &R) {
  if (N <= 0)
    return;
  const double Mean = Sum / N;
  double Min = Values[0], Max = Values[0];
  double SAbs = 0, S1 = 0, S2 = 0, S3 = 0, S4 = 0;
  for (int32_t I = 0; I < N; ++I) {
    const double X = Values[I];
    if (X < Min)
      Min = X;
    if (X > Max)
      Max = X;
    const double D = X - Mean;
    const double D2 = D * D;
    SAbs += std::fabs(D);
    S1 += D;
    S2 += D2;
    S3 += D2 * D;
    S4 += D2 * D2;
  }
  R.Min = Min;
  R.Max = Max;
  if (N > 1) {
    const double Variance = (S2 - S1 * S1 / N) / (N - 1);
    R.Variance = Variance;
    R.MeanAbsDev = SAbs / N;
    if (Variance != 0) {
      R.Skewness = S3 / (std::sqrt(Variance) * (N * Variance));
      R.Kurtosis = S4 / (N * Variance * Variance) - 3;
    }
  }
  // 1-based position of the median in the order the values are taken.
  const int32_t Pos = N % 2 ? (N + 1) / 2 : N / 2;
  if (!ValueOrder) {
    R.Median = N % 2 ? Values[Pos - 1] : (Values[Pos - 1] + Values[Pos]) / 2;
    return;
  }
  if (FullSort) {
    std::sort(Values, Values + N);
    R.Median = N % 2 ? Values[Pos - 1] : (Values[Pos - 1] + Values[Pos]) / 2;
    return;
  }
  std::nth_element(Values, Values + (Pos - 1), Values + N);
  R.Median = Values[Pos - 1];
  if (N % 2 == 0)
    R.Median = (R.Median + *std::min_element(Values + Pos, Values + N)) / 2;
}

} // namespace

void TSummaryStates::EnsureSecondPass(TSummaryState &State, int Level, bool ValueOrder) {
  TTotals &T = *State.Level(Level);
  if (T.SecondPass && (!ValueOrder || T.ValueOrder))
    return;
  const TLevelId Id = FLevelIds[size_t(Level)];
  int32_t LevelVector[TGridInfo::MaxActiveDimensions];
  LevelVectorOf(Id, LevelVector);
  TLevelMaps Maps;
  PrepareMaps(Id.Mask, LevelVector, Maps, FLevelCovers[size_t(Level)].get());
  const TInt64Array &Keys = *FLevelKeys[size_t(Level)];
  const int32_t N = Keys.Count();
  const auto *KeyData = static_cast<const uint64_t *>(Keys.Data());
  TLocalCells Cells(Maps.LocalSpace, N);
  for (int32_t I = 0; I < N; ++I) {
    uint64_t Local = 0;
    Maps.LocalOfKey(KeyData[I], Local); // a level's own keys always have a cell
    Cells.Set(Local, I);
  }

  // Value buffers: each cell's stretch is as long as its first-pass count.
  const auto *Counts = static_cast<const int32_t *>(T.Counts.Data());
  const auto *Sums = static_cast<const double *>(T.Sums.Data());
  std::vector<int64_t> Start(size_t(N) + 1, 0);
  for (int32_t I = 0; I < N; ++I)
    Start[size_t(I) + 1] = Start[size_t(I)] + Counts[I];
  TLargeBuffer<double> Values(static_cast<size_t>(Start[size_t(N)]));
  std::vector<int64_t> Fill(Start.begin(), Start.end() - 1);
  bool Mismatch = false;
  if (TFactTable *Facts = FView->Cube() ? FView->Cube()->FactTable() : nullptr) {
    const TRowMaps Rows(*FView, Maps);
    const int32_t ValueOffset = 4 * Facts->DimensionCount() + 8 * State.Index();
    ScanFacts(*Facts, Rows, [&](const char *Rec, uint64_t Local) {
      double V;
      std::memcpy(&V, Rec + ValueOffset, 8);
      if (V != V)
        return;
      const int32_t Cell = Cells.Find(Local);
      if (Cell < 0 || Fill[size_t(Cell)] == Start[size_t(Cell) + 1]) {
        Mismatch = true;
        return;
      }
      Values[size_t(Fill[size_t(Cell)]++)] = V;
    });
  }
  for (int32_t I = 0; I < N && !Mismatch; ++I)
    Mismatch = Fill[size_t(I)] != Start[size_t(I) + 1];
  if (Mismatch)
    RaiseInternalCalcError();

  const TOnCalcAggregateFunctionEvent &Custom = FView->OnCalcAggregateFunction;
  const int CustomCount =
      Custom ? std::clamp(FView->FunctionDefs()->Count() - TFunctionDefs::StandardCount, 0, 5) : 0;
  auto Records = std::make_unique<TRecordArray>(TCreateSize{N}, int32_t(sizeof(TSecondPassRecord)));
  auto *Out = static_cast<TSecondPassRecord *>(Records->Data());
  TDoubleArray CellValues;
  for (int32_t I = 0; I < N; ++I) {
    TSecondPassRecord &R = Out[I] = TSecondPassRecord{};
    double *X = Values.Data() + Start[size_t(I)];
    const int32_t Count = Counts[I];
    FinishCell(X, Count, Sums[I], ValueOrder, CustomCount > 0, R);
    if (CustomCount == 0 || Count == 0)
      continue;
    CellValues.SetCount(Count);
    std::memcpy(CellValues.Data(), X, size_t(Count) * sizeof(double));
    for (int K = 0; K < CustomCount; ++K) {
      bool Empty = false;
      double Value = 0;
      Custom(FView->OwnerGrid(), TFunction(stCustom1 + K), CellValues, Empty, Value);
      R.Custom[K] = Empty ? NoValue() : Value;
    }
  }
  T.SecondPass = std::move(Records);
  T.ValueOrder = ValueOrder;
}
