#pragma once
// Inside the aggregation: how a level's cells are numbered while it is built,
// the per-dimension maps from member view positions and member indexes to
// that numbering, the cell accumulator, and the scan over the fact rows.
//
// While a level is built its cells are numbered by a "local" index: the
// mixed-radix number of the non-totalled dimensions' digits (radix = view
// size). Local indexes and cell keys order the cells alike, so cells walked
// in local order come out in key order.

#include "cube/engine/xhFactTable.h"
#include "cube/engine/xhSummaryStates.h"

#include <cstring>
#include <vector>


struct TSummaryStates::TLevelMaps {
  uint32_t Mask = 0;
  // Per active dimension: the contribution of each digit (position, or the
  // view size for a total) to the local index, -1 when the cell or row counts
  // in no cell of the level.
  std::vector<std::vector<int64_t>> PosMap;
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
        Key += Digit * DigitWeight[A];
      }
    return Key;
  }
  // -1 when the key's cell counts in no cell of this level.
  int64_t LocalOfKey(uint64_t Key) const {
    int64_t Local = 0;
    for (size_t A = 0; A < DigitWeight.size(); ++A) {
      const uint64_t Digit = Key / DigitWeight[A];
      Key -= Digit * DigitWeight[A];
      if (Digit > uint64_t(Size[A]))
        return -1;
      const int64_t V = PosMap[A][size_t(Digit)];
      if (V < 0)
        return -1;
      Local += V;
    }
    return Local;
  }
};

// One dimension read from each fact row: its member's byte offset in the
// record and the contribution of each member index (-1: the row is left out).
struct TRowDim {
  int32_t Offset;
  uint32_t Count;
  const int64_t *Map;
};

// The member-index maps of a fact scan: the active dimensions' (from a
// level's position maps) and a filter for every inactive dimension that
// leaves members out.
class TRowMaps {
public:
  TRowMaps(const TGridInfo &View, const TSummaryStates::TLevelMaps &Maps);
  const std::vector<TRowDim> &Dims() const { return FDims; }

private:
  std::vector<std::vector<int64_t>> FTables;
  std::vector<TRowDim> FDims;
};

// Calls Fn(Record, Local) for every fact row that counts in a cell. K > 0
// fixes the number of row dimensions at compile time.
template <int K, class TFn>
void ScanFactRows(const char *Data, int32_t RecordSize, int32_t Rows, const TRowDim *Dims, int DynK, TFn &&Fn) {
  const int N = K > 0 ? K : DynK;
  for (int32_t R = 0; R < Rows; ++R) {
    const char *Rec = Data + int64_t(R) * RecordSize;
    int64_t Local = 0, Bad = 0;
    for (int I = 0; I < N; ++I) {
      int32_t M;
      std::memcpy(&M, Rec + Dims[I].Offset, 4);
      const int64_t V = uint32_t(M) < Dims[I].Count ? Dims[I].Map[M] : -1;
      Local += V;
      Bad |= V;
    }
    if (Bad >= 0)
      Fn(Rec, Local);
  }
}

// A fact scan with the number of row dimensions fixed where it is small.
template <class TFn> void ScanFacts(const TFactTable &Facts, const std::vector<TRowDim> &Dims, TFn &&Fn) {
  const char *Data = static_cast<const char *>(Facts.Data());
  const int32_t Rows = Facts.Count(), Size = Facts.RecordSize();
  const TRowDim *D = Dims.data();
  const int N = int(Dims.size());
  if (Rows <= 0)
    return;
  switch (N) {
  case 1: ScanFactRows<1>(Data, Size, Rows, D, N, Fn); break;
  case 2: ScanFactRows<2>(Data, Size, Rows, D, N, Fn); break;
  case 3: ScanFactRows<3>(Data, Size, Rows, D, N, Fn); break;
  case 4: ScanFactRows<4>(Data, Size, Rows, D, N, Fn); break;
  default: ScanFactRows<0>(Data, Size, Rows, D, N, Fn);
  }
}

// Cells of a level while it is built, with per summary a sum and a count:
// a dense array over the local space when it is small, else a hash table.
class TCellAccumulator {
public:
  TCellAccumulator(int Summaries, uint64_t LocalSpace, int64_t Expected);

  bool Dense() const { return FDense; }
  int Summaries() const { return FS; }
  // The cell of a local index (made on first use).
  int64_t Cell(uint64_t Local) {
    if (FDense)
      return int64_t(Local);
    return HashCell(Local);
  }
  double *Sums(int64_t Cell) { return FSums.data() + Cell * FS; }
  int32_t *Counts(int64_t Cell) { return FCounts.data() + Cell * FS; }
  double *SumsData() { return FSums.data(); }
  int32_t *CountsData() { return FCounts.data(); }
  // The cells holding some count, as (local index, cell) in ascending local order.
  std::vector<std::pair<uint64_t, int64_t>> Cells() const;

private:
  int64_t HashCell(uint64_t Local);
  void GrowTable();

  int FS;
  bool FDense;
  std::vector<double> FSums;
  std::vector<int32_t> FCounts;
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

// Whether a local space of that size is counted in a plain array, given the
// number of entries that will be added.
bool UseDenseCells(uint64_t LocalSpace, int64_t Expected, int BytesPerCell);
