#pragma once
// Inside the aggregation: how a level's cells are numbered while it is built,
// the per-dimension maps from member view positions and member indexes to
// that numbering, the cell accumulator, and the scan over the fact rows.
//
// While a level is built its cells are numbered by a "local" index: the
// mixed-radix number of the non-totalled dimensions' local digits, a local
// digit being the rank of a position among the positions the level can have
// cells at (shown, included, at the level's hierarchy level: the ten
// categories of a product hierarchy, not its 10,000 products). Local digits
// rise with positions, so local indexes and cell keys order the cells alike,
// and cells walked in local order come out in key order.

#include "cube/engine/xhFactTable.h"
#include "cube/engine/xhSummaryStates.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>


// A map entry for a digit or member that counts in no cell of the level.
constexpr uint64_t NoCell = ~uint64_t(0);

struct TSummaryStates::TLevelMaps {
  uint32_t Mask = 0;
  // Only the cells of a part of the level count: those whose member of
  // active dimension PartDim is among the part's positions.
  bool Part = false;
  int PartDim = -1;
  // Per active dimension: the contribution of each digit (position, or the
  // view size for a total) to the local index, NoCell when the cell or row
  // counts in no cell of the level. Valid contributions sum below LocalSpace.
  std::vector<std::vector<uint64_t>> PosMap;
  // Per non-totalled active dimension: the position of each local digit.
  std::vector<std::vector<int32_t>> Targets;
  std::vector<uint64_t> LocalWeight; // 0 where totalled
  std::vector<uint64_t> DigitWeight;
  std::vector<int32_t> Size;
  uint64_t LocalSpace = 1;
  // The key part of the totalled dimensions.
  uint64_t TotalKeyPart = 0;

  bool Totalled(size_t A) const { return Mask >> A & 1; }
  uint64_t KeyOfLocal(uint64_t Local) const {
    uint64_t Key = TotalKeyPart;
    for (size_t A = 0; A < LocalWeight.size(); ++A)
      if (!Totalled(A)) {
        const uint64_t Digit = Local / LocalWeight[A];
        Local -= Digit * LocalWeight[A];
        Key += uint64_t(Targets[A][size_t(Digit)]) * DigitWeight[A];
      }
    return Key;
  }
  // False when the key's cell counts in no cell of this level.
  bool LocalOfKey(uint64_t Key, uint64_t &Local) const {
    Local = 0;
    for (size_t A = 0; A < DigitWeight.size(); ++A) {
      const uint64_t Digit = Key / DigitWeight[A];
      Key -= Digit * DigitWeight[A];
      if (Digit > uint64_t(Size[A]))
        return false;
      const uint64_t V = PosMap[A][size_t(Digit)];
      if (V == NoCell)
        return false;
      Local += V;
    }
    return true;
  }
};

// One dimension read from each fact row: its member's byte offset in the
// record and the contribution of each member index (NoCell: the row is left out).
struct TRowDim {
  int32_t Offset;
  uint32_t Count;
  const uint64_t *Map;
  // The same in 32 bits (top bit set: no cell) when the local space allows:
  // half the cache a large dimension's table takes.
  const uint32_t *Map32;
};

// Whether a row's member of a part's dimension is in the part: a byte per
// member index, one more (0) for any index out of range.
struct TPartFilter {
  int32_t Offset = -1;
  uint32_t Count = 0;
  const uint8_t *In = nullptr;
  bool Keeps(const char *Rec) const {
    int32_t M;
    std::memcpy(&M, Rec + Offset, 4);
    return In[std::min(uint32_t(M), Count)];
  }
};

// The member-index maps of a fact scan: the active dimensions' (from a
// level's position maps) and a filter for every inactive dimension that
// leaves members out.
class TRowMaps {
public:
  TRowMaps(const TGridInfo &View, const TSummaryStates::TLevelMaps &Maps);
  const std::vector<TRowDim> &Dims() const { return FDims; }
  // For a part of a level: the rows whose member of the part's dimension is
  // in the part (Offset -1 otherwise). A cheap first look: most rows fail it.
  const TPartFilter &Part() const { return FPart; }
  // Local indexes may reach the top bit (a space beyond 2^63 cells).
  bool Wide() const { return FWide; }
  // Local indexes stay below 2^31: the 32-bit tables are made.
  bool Narrow() const { return FNarrow; }

private:
  void Add(int32_t Offset, std::vector<uint64_t> &Table);

  std::vector<std::vector<uint64_t>> FTables;
  std::vector<std::vector<uint32_t>> FTables32;
  std::vector<TRowDim> FDims;
  std::vector<uint8_t> FPartIn;
  TPartFilter FPart;
  bool FWide;
  bool FNarrow;
};

// The local index of the fact row at Rec; Bad shows a row that counts in no
// cell: below 2^63 cells in the top bit of the OR of the entries (of the
// 32-bit entries below 2^31 cells).
template <int K, bool Wide, bool Narrow>
inline uint64_t LocalOfRow(const char *Rec, const TRowDim *Dims, int DynK, bool &Counts) {
  const int N = K > 0 ? K : DynK;
  uint64_t Local = 0, Bad = 0;
  for (int I = 0; I < N; ++I) {
    int32_t M;
    std::memcpy(&M, Rec + Dims[I].Offset, 4);
    if constexpr (Narrow) {
      const uint32_t V = uint32_t(M) < Dims[I].Count ? Dims[I].Map32[M] : ~uint32_t(0);
      Local += V;
      Bad |= V;
      continue;
    }
    const uint64_t V = uint32_t(M) < Dims[I].Count ? Dims[I].Map[M] : NoCell;
    Local += V;
    if constexpr (Wide)
      Bad |= V == NoCell;
    else
      Bad |= V;
  }
  Counts = Narrow ? !(Bad >> 31) : Wide ? !Bad : !(Bad >> 63);
  return Local;
}

// Calls Fn(Record, Local) for every fact row that counts in a cell. K > 0
// fixes the number of row dimensions at compile time.
template <int K, bool Wide, bool Narrow, class TFn>
void ScanFactRows(const char *Data, int64_t Stride, int32_t Rows, const TRowDim *Dims, int DynK, TFn &&Fn) {
  for (int32_t R = 0; R < Rows; ++R) {
    const char *Rec = Data + int64_t(R) * Stride;
    bool Counts;
    const uint64_t Local = LocalOfRow<K, Wide, Narrow>(Rec, Dims, DynK, Counts);
    if (Counts)
      Fn(Rec, Local);
  }
}

// The same into arrays, without a branch per row (a part of a level counts a
// few rows among many, at random): the counted rows' records and local indexes
// in table order; returns how many. With a part's filter, the rows that pass
// it are found first and only those read further.
template <int K, bool Wide, bool Narrow>
int32_t CollectFactRows(const char *Data, int64_t Stride, int32_t Rows, const TRowDim *Dims, int DynK,
                        const TPartFilter &Part, const char **Recs, uint64_t *Locals) {
  int32_t N = 0;
  if (Part.Offset >= 0) {
    int32_t C = 0;
    for (int32_t R = 0; R < Rows; ++R) {
      const char *Rec = Data + int64_t(R) * Stride;
      Recs[C] = Rec;
      C += Part.Keeps(Rec);
    }
    for (int32_t I = 0; I < C; ++I) {
      const char *Rec = Recs[I];
      bool Counts;
      Locals[N] = LocalOfRow<K, Wide, Narrow>(Rec, Dims, DynK, Counts);
      Recs[N] = Rec;
      N += Counts;
    }
    return N;
  }
  for (int32_t R = 0; R < Rows; ++R) {
    const char *Rec = Data + int64_t(R) * Stride;
    bool Counts;
    Locals[N] = LocalOfRow<K, Wide, Narrow>(Rec, Dims, DynK, Counts);
    Recs[N] = Rec;
    N += Counts;
  }
  return N;
}

// Which fact rows a scan visits: every Step-th of Count rows from First
// (Count -1: to the end).
struct TRowRange {
  int32_t First = 0;
  int32_t Count = -1;
  int32_t Step = 1;
};

// Calls Run(K, Wide, Narrow) with the scan's compile-time parameters: the
// number of row dimensions fixed where it is small.
template <class TRun> void DispatchScan(const TRowMaps &Maps, TRun &&Run) {
  using std::bool_constant, std::integral_constant;
  const int N = int(Maps.Dims().size());
  if (Maps.Wide()) {
    Run(integral_constant<int, 0>{}, bool_constant<true>{}, bool_constant<false>{});
    return;
  }
  auto Fixed = [&](auto Narrow) {
    switch (N) {
    case 1: Run(integral_constant<int, 1>{}, bool_constant<false>{}, Narrow); break;
    case 2: Run(integral_constant<int, 2>{}, bool_constant<false>{}, Narrow); break;
    case 3: Run(integral_constant<int, 3>{}, bool_constant<false>{}, Narrow); break;
    case 4: Run(integral_constant<int, 4>{}, bool_constant<false>{}, Narrow); break;
    default: Run(integral_constant<int, 0>{}, bool_constant<false>{}, Narrow);
    }
  };
  if (Maps.Narrow())
    Fixed(bool_constant<true>{});
  else
    Fixed(bool_constant<false>{});
}

// A fact scan with the number of row dimensions fixed where it is small.
template <class TFn> void ScanFacts(const TFactTable &Facts, const TRowMaps &Maps, TFn &&Fn, TRowRange Range = {}) {
  const int32_t Count = Range.Count < 0 ? Facts.Count() - Range.First : Range.Count;
  if (Count <= 0)
    return;
  const char *Data = static_cast<const char *>(Facts.Data()) + int64_t(Range.First) * Facts.RecordSize();
  const int32_t Rows = (Count - 1) / Range.Step + 1;
  const int64_t Size = int64_t(Facts.RecordSize()) * Range.Step;
  const TRowDim *D = Maps.Dims().data();
  const int N = int(Maps.Dims().size());
  DispatchScan(Maps, [&](auto K, auto Wide, auto Narrow) {
    ScanFactRows<K.value, Wide.value, Narrow.value>(Data, Size, Rows, D, N, Fn);
  });
}

// The counted rows among Count rows from First into Recs and Locals (room for
// Count each); returns how many.
inline int32_t CollectFacts(const TFactTable &Facts, const TRowMaps &Maps, int32_t First, int32_t Count,
                            const char **Recs, uint64_t *Locals) {
  if (Count <= 0)
    return 0;
  const char *Data = static_cast<const char *>(Facts.Data()) + int64_t(First) * Facts.RecordSize();
  const TRowDim *D = Maps.Dims().data();
  const int N = int(Maps.Dims().size());
  int32_t Found = 0;
  DispatchScan(Maps, [&](auto K, auto Wide, auto Narrow) {
    Found = CollectFactRows<K.value, Wide.value, Narrow.value>(Data, Facts.RecordSize(), Count, D, N, Maps.Part(), Recs,
                                                               Locals);
  });
  return Found;
}

// Cells of a level while it is built, with per summary a sum and a count
// side by side (the count as a double: a row then touches one cache line of
// its cell, not one for sums and one for counts): a dense array over the
// local space when it is small, else a hash table.
class TCellAccumulator {
public:
  // Expected: the number of entries that will be added.
  TCellAccumulator(int Summaries, uint64_t LocalSpace, int64_t Expected);

  // Hash mode: room for that many cells without growing.
  void Reserve(uint64_t Cells);
  bool Dense() const { return FDense; }
  int Summaries() const { return FS; }
  // The cell of a local index (made on first use).
  int64_t Cell(uint64_t Local) {
    if (FDense)
      return int64_t(Local);
    return HashCell(Local);
  }
  // Sum I at [2 I], count I at [2 I + 1].
  double *Values(int64_t Cell) { return FValues.data() + Cell * 2 * FS; }
  double *ValuesData() { return FValues.data(); }
  // The cells holding some count, as (local index, cell) in ascending local order.
  std::vector<std::pair<uint64_t, int64_t>> Cells() const;
  bool Counted(int64_t Cell) const;
  int64_t CountedCells() const;
  int64_t CellCount() const { return FDense ? int64_t(FValues.size()) / (2 * FS) : int64_t(FLocals.size()); }

private:
  int64_t HashCell(uint64_t Local);
  void GrowTable();

  int FS;
  bool FDense;
  std::vector<double> FValues;
  struct THashSlot {
    uint64_t Local = 0;
    int64_t Cell = -1;
  };
  // Hash mode: open addressing from local index to cell; FLocals[cell] is the cell's local index.
  std::vector<THashSlot> FSlots;
  std::vector<uint64_t> FLocals;
  uint64_t FMaskBits = 0;
};

// From local index to the cell number of a level (-1 when not a cell).
class TLocalCells {
public:
  TLocalCells(uint64_t LocalSpace, int64_t Cells);
  void Set(uint64_t Local, int32_t Cell);
  int32_t Find(uint64_t Local) const;

private:
  bool FDense;
  std::vector<int32_t> FDenseCells;
  std::vector<std::pair<uint64_t, int32_t>> FSorted;
};

// How the fact scan of a part of a level shares its work out: among at most
// Threads threads (0: the idle processors, up to 8) from MinRows rows on, in
// slices of SliceRows rows. The tests make small tables take that path.
struct TPartScanThreads {
  int Threads = 0;
  int64_t MinRows = 1 << 20;
  int32_t SliceRows = 1 << 16;
};
TPartScanThreads &PartScanThreads();

// Whether a local space of that size is counted in a plain array, given the
// number of entries that will be added.
bool UseDenseCells(uint64_t LocalSpace, int64_t Expected, int BytesPerCell);
