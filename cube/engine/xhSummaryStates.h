#pragma once
// The aggregation of a view: the value of a summary under an aggregate
// function at a cell address. Cells are grouped into levels, one per set of
// totalled active dimensions and hierarchy level of each other dimension; a
// level is built once, from the cached finer level with the fewest cells when
// that has fewer cells than half the fact rows, else straight from the fact
// table, and kept until the layout or the filters change. No level finer than
// the ones asked for is ever built, so a view costs what it shows. The first
// pass gives sums and counts; the other statistics come from a second pass
// over the fact rows of each cell, per level and summary on first demand.
//
// A level is identified by its mask (bit i: active dimension i totalled) and
// its offset (the mixed-radix number of the dimensions' levels), both exact.
// Its cells are kept in ascending key order in one key list shared by every
// summary; each summary has its sums and counts in that order.
//
// A level may hold only part of its cells: those whose member of one active
// dimension stands at some of its positions (the children of a node opened
// alone). Such a part costs the rows under those positions, not the level;
// parts grow as more is opened, and a cell asked outside the part completes
// the level. Every cell's rows go into it in table order however the level
// came together, so a part holds the same sums as the whole level.
//
// A fact row counts when every dimension's member is shown and included
// (visible with all its ancestors). In a level it counts in the cell of its
// members' ancestors at the level's hierarchy levels, and in no cell when a
// member stands above the level asked for; a row on a member with children
// thus counts in its own cell, its ancestors' and every total. A NaN value is
// no value: it is left out of that summary's sums, counts and statistics.

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhConsts.h"

#include <memory>
#include <vector>

class TCellAccumulator;
class TFactTable;
class TRowMaps;
class TGridInfo;
class TSummary;
class TSummaryInfo;

// A sum with this bit pattern means that the cell has no value.
constexpr uint64_t NoValueBits = 0x7FFFFFFFFFFFFFFFull;
bool IsNoValue(double Sum);
double NoValue();

// The second-pass statistics of one cell.
struct TSecondPassRecord {
  double Min = 0;
  double Max = 0;
  double Variance = 0;
  double Skewness = 0;
  double Kurtosis = 0;
  double MeanAbsDev = 0;
  double Median = 0;
  // NoValue() where a custom handler left the cell empty.
  double Custom[5] = {0, 0, 0, 0, 0};
};

// One level of one summary.
class TTotals {
public:
  explicit TTotals(int32_t Cells);
  ~TTotals();
  TTotals(const TTotals &) = delete;
  TTotals &operator=(const TTotals &) = delete;

  // In key order; a cell without a value of this summary has the no-value sum and count 0.
  TDoubleArray Sums;
  TIntegerArray Counts;
  // Nil until the second pass ran.
  std::unique_ptr<TRecordArray> SecondPass;
  // The second pass handed values to custom functions in value order (and its median is exact).
  bool ValueOrder = false;

  const TSecondPassRecord &Record(int32_t Cell) const {
    return static_cast<const TSecondPassRecord *>(SecondPass->Data())[Cell];
  }
};

// The aggregation state of one cube summary in a view.
class TSummaryState {
public:
  TSummaryState(TGridInfo *View, TSummary *Summary, int Index, TSummaryInfo *Info);
  ~TSummaryState();
  TSummaryState(const TSummaryState &) = delete;
  TSummaryState &operator=(const TSummaryState &) = delete;

  TGridInfo *View() const { return FView; }
  TSummary *Summary() const { return FSummary; }
  void SetSummary(TSummary *Value) { FSummary = Value; }
  int Index() const { return FIndex; }
  TSummaryInfo *Info() const { return FInfo; }
  // Some level was built from the fact table.
  bool Computed() const { return FComputed; }
  // The level at an index of the shared level list.
  TTotals *Level(int I) const { return FLevels[size_t(I)].get(); }

private:
  friend class TSummaryStates;
  TGridInfo *FView;
  TSummary *FSummary;
  int FIndex;
  TSummaryInfo *FInfo;
  bool FComputed = false;
  std::vector<std::unique_ptr<TTotals>> FLevels;
};

// Part of a level: the cells whose member of active dimension Dim stands at
// one of Positions (positions at the level's hierarchy level of Dim).
struct TLevelPart {
  int Dim = -1;
  std::vector<int32_t> Positions;
};

// A level's identity: ordered by mask, then offset.
struct TLevelId {
  uint32_t Mask = 0;
  uint64_t Offset = 0;
  friend bool operator==(const TLevelId &, const TLevelId &) = default;
  friend bool operator<(const TLevelId &A, const TLevelId &B) {
    return A.Mask != B.Mask ? A.Mask < B.Mask : A.Offset < B.Offset;
  }
};

// The summary states of a view (owned, in cube summary order) with the shared
// level list and the level key lists.
class TSummaryStates : public TObjectArray<TSummaryState> {
public:
  explicit TSummaryStates(TGridInfo *View);
  ~TSummaryStates() override;

  TGridInfo *View() const { return FView; }

  // Every cached level and second pass dropped.
  void ClearLevels();
  int LevelCount() const { return int(FLevelIds.size()); }
  TLevelId LevelIdAt(int I) const { return FLevelIds[size_t(I)]; }
  const TInt64Array &LevelKeys(int I) const { return *FLevelKeys[size_t(I)]; }
  // Index of a cached level, -1 when none.
  int FindLevel(TLevelId Id) const;
  // The cached level holds every cell (not only a part).
  bool LevelWhole(int I) const { return !FLevelCovers[size_t(I)]; }
  // The cached level a new level Id would be derived from: the one with the
  // fewest cells among those whose mask is a strict subset of Id's with the
  // same offset and that hold every cell (for a part: every cell of the part;
  // the first in identifier order on a tie); -1 when none.
  int ChooseSource(TLevelId Id) const;
  // The level of that mask with per active dimension the hierarchy level
  // (ignored where totalled): fetched, or built and cached. Returns its index.
  // With Part (its dimension not totalled) the cached level holds at least
  // that part's cells, built or added to as needed; a level that would then
  // hold most of its cells is made whole instead.
  int FetchLevel(uint32_t Mask, const int32_t *LevelVector, const TLevelPart *Part = nullptr);
  // Mask and offset of a level vector (-1 entries are totalled).
  TLevelId LevelIdOf(const int32_t *LevelVector) const;

  // The value of State's summary under Function at Address (one entry per
  // active dimension, -1 = all members). False when the cell has no value.
  bool GetAggregate(TSummaryState &State, const int32_t *Address, TFunction Function, double &Value);
  // The second pass of one level and summary, made when missing or redone when
  // value order is asked and it was made without.
  void EnsureSecondPass(TSummaryState &State, int Level, bool ValueOrder);

  // Bytes held by cached levels: keys, sums and counts, what parts cover,
  // and the second-pass records when WithSecondPass.
  int64_t CacheBytes(bool WithSecondPass) const;

  // How the levels built since these states were made came about: read from
  // the facts or derived from a cached level, and how many were counted in a
  // hash table rather than a dense array.
  struct TBuildCounts {
    int FromFacts = 0;
    int FromLevels = 0;
    int Sparse = 0;
    // Of the sparse ones from the facts: counted by sorting the rows by cell.
    int Sorted = 0;
    // Parts built or added to a cached level, and levels made whole after a part.
    int Parts = 0;
    int Completed = 0;
  };
  const TBuildCounts &BuildCounts() const { return FBuildCounts; }

  // The numbering of a level's cells while it is built (the aggregation's own).
  struct TLevelMaps;
  // Which positions of one active dimension a part of a level covers.
  struct TCover {
    int Dim = -1;
    // By position of the dimension: 1 where the part holds the cells.
    std::vector<uint8_t> Covered;
    int32_t CoveredCount = 0;
    bool Holds(int32_t Position) const {
      return Position >= 0 && size_t(Position) < Covered.size() && Covered[size_t(Position)];
    }
  };

private:
  // Builds and caches the level, or the part Cover of it.
  int BuildLevel(TLevelId Id, const int32_t *LevelVector, std::unique_ptr<TCover> Cover = nullptr);
  // Adds the cells of More (positions the cached part does not cover) to the
  // cached level; with More nil, every cell it lacks (the level is then whole).
  void AddToLevel(int Level, std::unique_ptr<TCover> More);
  // The cells of a level (of the part Cover when given) into Keys and Totals.
  void ComputeCells(TLevelId Id, const int32_t *LevelVector, const TCover *Cover, TInt64Array &Keys,
                    std::vector<std::unique_ptr<TTotals>> &Totals);
  // The level vector of a level identity (-1 where totalled).
  void LevelVectorOf(TLevelId Id, int32_t *LevelVector) const;
  int ChooseSource(TLevelId Id, const TCover *Need) const;
  // The maps of a level (LevelVector: the hierarchy level per non-totalled
  // active dimension); with Cover, only rows and cells of the part count.
  void PrepareMaps(uint32_t Mask, const int32_t *LevelVector, TLevelMaps &Maps, const TCover *Cover = nullptr) const;
  // A level from the cached level Source, or from the fact table.
  void DeriveCells(int Source, const TLevelMaps &Maps, TInt64Array &Keys,
                   std::vector<std::unique_ptr<TTotals>> &Totals);
  void ScanCells(const TLevelMaps &Maps, TInt64Array &Keys, std::vector<std::unique_ptr<TTotals>> &Totals);
  // A sparse level of about a cell a row from the facts: rows sorted by cell, then summed per cell.
  void SortCells(const TFactTable &Facts, const TRowMaps &Rows, const TLevelMaps &Maps, uint64_t Cells, TInt64Array &Keys,
                 std::vector<std::unique_ptr<TTotals>> &Totals) const;
  // The cells of (local index, row) pairs sorted by local index: each run
  // summed, the cells added after those in Keys and Totals.
  template <class TPair>
  void SumRuns(const TFactTable &Facts, const TLevelMaps &Maps, const std::vector<TPair> &Pairs, TInt64Array &Keys,
               std::vector<std::unique_ptr<TTotals>> &Totals) const;
  // The counted cells of an accumulator as a key list and one TTotals per summary.
  void EmitCells(TCellAccumulator &Acc, const TLevelMaps &Maps, TInt64Array &Keys,
                 std::vector<std::unique_ptr<TTotals>> &Totals) const;

  TGridInfo *FView;
  std::vector<TLevelId> FLevelIds;
  std::vector<std::unique_ptr<TInt64Array>> FLevelKeys;
  // Nil for a whole level.
  std::vector<std::unique_ptr<TCover>> FLevelCovers;
  TBuildCounts FBuildCounts;
};
