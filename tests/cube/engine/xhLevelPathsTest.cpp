// Every way a level comes about gives the same cells: read straight from the
// facts or derived from a cached finer level, counted in a dense array or in
// a hash table, or by sorting the rows by cell. Seeded random cubes (a parent/child dimension with rows on its
// parents, flat dimensions wide enough for sparse levels, hidden members,
// groups, filtering page dimensions) are held, every cell and function of
// many levels, to a plain std::map aggregation of the fact rows.

#include "GridInfoTestUtil.h"

#include "cube/engine/xhSummaryStates_p.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <random>

namespace {

constexpr TFunction Functions[] = {stSum,      stCount,      stAverage,  stMin,      stMax,   stVariance,
                                   stStdDev,   stMeanAbsDev, stSkewness, stKurtosis, stMedian};

// Wide: two flat dimensions of hundreds of members and few rows (sparse
// levels); else small flat dimensions under many rows (levels derived).
struct TPathsCube {
  TSyntheticCube Shape;
  std::vector<std::vector<int32_t>> Members;
  std::vector<std::array<double, 2>> Values;

  TPathsCube(std::mt19937 &Rng, bool Wide) {
    auto Uniform = [&Rng](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); };
    const int Dims = Uniform(2, 4);
    for (int D = 0; D < Dims; ++D) {
      TSyntheticDim Dim{QStringLiteral("D%1").arg(D), 0, TDimGroup(Uniform(0, 2))};
      if (D == 0) {
        Dim.Group = dgRow;
        Dim.Members = Uniform(5, 24);
        for (int32_t M = 0; M < Dim.Members; ++M)
          Dim.Parents.push_back(M == 0 || Uniform(0, 3) == 0 ? -1 : Uniform(0, M - 1));
      } else {
        Dim.Members = Wide && D < 3 ? Uniform(150, 400) : Uniform(1, 5);
      }
      Shape.Dims.push_back(Dim);
    }
    Shape.Summaries = {u"A"_qs, u"B"_qs};
    Shape.Rows = Wide ? Uniform(0, 6000) : Uniform(0, 3000); // wide: up to 6,000 cells, past a radix sort's threshold
    for (int32_t R = 0; R < Shape.Rows; ++R) {
      std::vector<int32_t> M;
      for (const TSyntheticDim &D : Shape.Dims)
        M.push_back(Uniform(0, D.Members - 1));
      Members.push_back(M);
      Values.push_back({Uniform(-400, 400) * 0.25, Uniform(0, 30) == 0 ? NAN : Uniform(0, 40) * 0.25});
    }
    Shape.Row = [this](int32_t R, int32_t *M, double *V) {
      std::copy(Members[size_t(R)].begin(), Members[size_t(R)].end(), M);
      V[0] = Values[size_t(R)][0];
      V[1] = Values[size_t(R)][1];
    };
  }
};

// A level: per active dimension its hierarchy level, -1 where totalled.
using TLevel = std::vector<int32_t>;
using TCells = std::map<std::vector<int32_t>, std::array<TReferenceStats, 2>>;

// The cells of a level straight from the fact rows: a row counts when every
// dimension's member is shown and included, and lands, per non-totalled
// active dimension, on its member's ancestor at the level (itself when at the
// level; nowhere when it stands above it).
TCells ReferenceLevel(TGridInfo &View, const TLevel &Level) {
  TCells Cells;
  const TFactTable &Facts = *View.Cube()->FactTable();
  TDimensionStates &States = *View.DimensionStates();
  for (int32_t Row = 0; Row < Facts.Count(); ++Row) {
    std::vector<int32_t> Address(Level.size(), -1);
    bool In = true;
    for (int32_t D = 0; D < States.Count() && In; ++D) {
      const TDimensionState &S = *States.Items(D);
      int P = S.PositionOfMember(Facts.GetMemberAt(Row, D));
      In = P >= 0 && S.IsIncluded(P);
      const int A = View.ActivePosition(D);
      if (!In || A < 0 || Level[size_t(A)] < 0)
        continue;
      while (P >= 0 && S.GetMemberLevel(P) > Level[size_t(A)])
        P = S.ParentPosition(P);
      In = P >= 0 && S.GetMemberLevel(P) == Level[size_t(A)];
      Address[size_t(A)] = P;
    }
    if (!In)
      continue;
    for (int Sum = 0; Sum < 2; ++Sum) {
      const double V = Facts.GetValueAt(Row, Sum);
      if (!std::isnan(V))
        Cells[Address][size_t(Sum)].Values.push_back(V);
    }
  }
  return Cells;
}

// Fetches the level and holds its key count and every cell, summary and function to the reference.
void CompareLevel(TViewFixture &F, const TLevel &Level) {
  uint32_t Mask = 0;
  for (size_t A = 0; A < Level.size(); ++A)
    Mask |= uint32_t(Level[A] < 0) << A;
  TSummaryStates &States = *F.View->SummaryStates();
  const TCells Expected = ReferenceLevel(*F.View, Level);
  const int Index = States.FetchLevel(Mask, Level.data());
  ASSERT_EQ(States.LevelKeys(Index).Count(), int32_t(Expected.size()));
  for (const auto &[Address, Stats] : Expected)
    for (int Sum = 0; Sum < 2; ++Sum)
      for (TFunction Fn : Functions) {
        double Want = 0, Got = 0;
        const bool Has = Stats[size_t(Sum)].Get(Fn, Want);
        ASSERT_EQ(F.Value(Address, Sum, Fn, Got), Has) << SummaryTypeCaption(Fn).toStdString();
        if (Has) {
          ASSERT_TRUE(Near(Got, Want, 1e-9)) << SummaryTypeCaption(Fn).toStdString() << " " << Got << " expected " << Want;
        }
      }
}

TEST(LevelPaths, FactsAndCachedLevelsDenseAndSparseGiveTheSameCells) {
  std::mt19937 Rng(20261213);
  auto Uniform = [&Rng](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); };
  TSummaryStates::TBuildCounts Built;
  int Levels = 0;
  for (int Round = 0; Round < 40; ++Round) {
    SCOPED_TRACE(Round);
    TPathsCube Random(Rng, Round % 2 == 1);
    TViewFixture F(Random.Shape);
    ASSERT_TRUE(F.View->IsActive());
    TDimensionStates &Dims = *F.View->DimensionStates();
    for (int32_t D = 0; D < Dims.Count(); ++D) {
      TDimensionState &S = *Dims.Items(D);
      if (S.ViewSize() > 2 && Uniform(0, 2) == 0)
        S.MoveMemberToGroup(Uniform(0, S.ViewSize() - 2), 0);
      for (int H = Uniform(0, 2); H > 0; --H)
        S.SetMemberVisible(Uniform(0, S.ViewSize() - 1), false);
    }
    const int A = F.View->ActiveCount();
    // Levels of one offset each: the finest and some coarser ones.
    std::vector<TLevel> Family;
    for (int Vector = 0; Vector < 2; ++Vector) {
      TLevel Finest(static_cast<size_t>(A));
      for (int I = 0; I < A; ++I)
        Finest[size_t(I)] = Uniform(1, F.View->ActiveState(I)->Depth());
      Family.push_back(Finest);
      for (int K = 0; K < 4; ++K) {
        TLevel Coarser = Finest;
        for (int I = 0; I < A; ++I)
          if (Uniform(0, 1) == 0)
            Coarser[size_t(I)] = -1;
        Family.push_back(Coarser);
      }
    }
    auto Totalled = [](const TLevel &L) { return std::count(L.begin(), L.end(), -1); };
    // Coarse first (straight from the facts), then finest first (derived where the cells are few).
    for (bool FinestFirst : {false, true}) {
      SCOPED_TRACE(FinestFirst ? "finest first" : "coarsest first");
      std::stable_sort(Family.begin(), Family.end(), [&](const TLevel &X, const TLevel &Y) {
        return FinestFirst ? Totalled(X) < Totalled(Y) : Totalled(X) > Totalled(Y);
      });
      F.View->ClearAggregates();
      for (const TLevel &L : Family) {
        CompareLevel(F, L);
        if (HasFatalFailure())
          return;
        ++Levels;
      }
    }
    const TSummaryStates::TBuildCounts &C = F.View->SummaryStates()->BuildCounts();
    Built.FromFacts += C.FromFacts;
    Built.FromLevels += C.FromLevels;
    Built.Sparse += C.Sparse;
    Built.Sorted += C.Sorted;
  }
  EXPECT_EQ(Levels, 40 * 2 * 10);
  // Every path was taken.
  EXPECT_GT(Built.FromFacts, 0);
  EXPECT_GT(Built.FromLevels, 0);
  EXPECT_GT(Built.Sorted, 0);
  EXPECT_GT(Built.Sparse - Built.Sorted, 0);
  EXPECT_GT(Built.FromFacts + Built.FromLevels - Built.Sparse, 0);
}

} // namespace

namespace {

// A level's cells as kept: key, and per summary the sum's bits and the count.
using TKeptCells = std::map<uint64_t, std::array<std::pair<uint64_t, int32_t>, 2>>;

TKeptCells KeptCells(TSummaryStates &States, int Level) {
  TKeptCells Cells;
  const TInt64Array &Keys = States.LevelKeys(Level);
  for (int32_t I = 0; I < Keys.Count(); ++I)
    for (int Sum = 0; Sum < 2; ++Sum) {
      const TTotals &T = *States.Items(Sum)->Level(Level);
      uint64_t Bits;
      const double V = T.Sums.Items(I);
      std::memcpy(&Bits, &V, 8);
      Cells[uint64_t(Keys.Items(I))][size_t(Sum)] = {Bits, T.Counts.Items(I)};
    }
  return Cells;
}

// The digit of a dimension in a key (its position).
int32_t DigitOf(TGridInfo &View, int A, uint64_t Key) {
  for (int I = 0; I < A; ++I)
    Key %= View.ActiveState(I)->DigitWeight();
  return int32_t(Key / View.ActiveState(A)->DigitWeight());
}

// Values with every bit of the mantissa in use (NaN kept), so that a sum
// added up in another order shows in its last bits.
void RoughValues(TPathsCube &Cube, std::mt19937 &Rng) {
  std::uniform_real_distribution<double> Real(-100, 100);
  for (auto &V : Cube.Values)
    for (double &X : V)
      if (!std::isnan(X))
        X = Real(Rng);
}

// Restores the scan's thread setting.
struct TThreadsGuard {
  TPartScanThreads Saved = PartScanThreads();
  ~TThreadsGuard() { PartScanThreads() = Saved; }
};

} // namespace

TEST(LevelPaths, PartsOfALevelHoldTheWholeLevelsCellsToTheBit) {
  // On one thread and shared out among threads in small slices (many steps).
  const struct {
    const char *Name;
    TPartScanThreads Setting;
  } Settings[] = {{"one thread", {1, 0, 64}}, {"three threads", {3, 0, 7}}, {"eight threads", {8, 0, 64}}};
  TThreadsGuard Guard;
  std::mt19937 Rng(20270301);
  auto Uniform = [&Rng](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); };
  int Parts = 0, Completed = 0, ByCell = 0;
  for (const auto &S : Settings) {
    SCOPED_TRACE(S.Name);
    PartScanThreads() = S.Setting;
    for (int Round = 0; Round < 24; ++Round) {
      SCOPED_TRACE(Round);
      TPathsCube Random(Rng, Round % 2 == 1);
      RoughValues(Random, Rng);
      TViewFixture F(Random.Shape);
      ASSERT_TRUE(F.View->IsActive());
      TDimensionStates &Dims = *F.View->DimensionStates();
      for (int32_t D = 0; D < Dims.Count(); ++D)
        for (int H = Uniform(0, 1); H > 0; --H)
          Dims.Items(D)->SetMemberVisible(Uniform(0, Dims.Items(D)->ViewSize() - 1), false);
      TSummaryStates &States = *F.View->SummaryStates();
      const int A = F.View->ActiveCount();
      TLevel Level(static_cast<size_t>(A));
      uint32_t Mask = 0;
      for (int I = 0; I < A; ++I) {
        Level[size_t(I)] = I > 0 && Uniform(0, 2) == 0 ? -1 : Uniform(1, F.View->ActiveState(I)->Depth());
        Mask |= uint32_t(Level[size_t(I)] < 0) << I;
      }
      F.View->ClearAggregates();
      const TKeptCells Whole = KeptCells(States, States.FetchLevel(Mask, Level.data()));
      // The part's dimension: one not totalled; its positions at the level in random groups.
      int PartDim = 0;
      while (Level[size_t(PartDim)] < 0)
        ++PartDim;
      const TDimensionState &State = *F.View->ActiveState(PartDim);
      std::vector<int32_t> AtLevel;
      for (int32_t P = 0; P < State.ViewSize(); ++P)
        if (State.GetMemberLevel(P) == Level[size_t(PartDim)])
          AtLevel.push_back(P);
      std::shuffle(AtLevel.begin(), AtLevel.end(), Rng);
      F.View->ClearAggregates();
      std::vector<bool> Covered(size_t(State.ViewSize()), false);
      int Index = -1;
      // Parts grow to a random share (a level made whole on the way past half),
      // then the rest comes at once.
      const size_t Stop = size_t(Uniform(1, int(AtLevel.size())));
      for (size_t From = 0; From < Stop && (Index < 0 || !States.LevelWhole(Index));) {
        TLevelPart Part{PartDim, {}};
        for (size_t To = std::min(AtLevel.size(), From + size_t(Uniform(1, 3))); From < To; ++From) {
          Part.Positions.push_back(AtLevel[From]);
          Covered[size_t(AtLevel[From])] = true;
        }
        Index = States.FetchLevel(Mask, Level.data(), &Part);
        // The cells of the covered positions, exactly; no other cell.
        TKeptCells Expected;
        for (const auto &[Key, Cell] : Whole)
          if (Covered[size_t(DigitOf(*F.View, PartDim, Key))])
            Expected[Key] = Cell;
        if (!States.LevelWhole(Index)) {
          ++Parts;
          ASSERT_EQ(KeptCells(States, Index), Expected);
        }
      }
      // A cell outside the part (or the whole level asked) completes it.
      if (Index >= 0 && !States.LevelWhole(Index)) {
        // An included position at the level of each dimension, outside the part for its own.
        std::vector<int32_t> Address(size_t(A), -1);
        bool Outside = true;
        for (int I = 0; I < A; ++I) {
          const TDimensionState &D = *F.View->ActiveState(I);
          for (int32_t P = 0; Level[size_t(I)] >= 0 && P < D.ViewSize() && Address[size_t(I)] < 0; ++P)
            if (D.GetMemberLevel(P) == Level[size_t(I)] && D.IsIncluded(P) && (I != PartDim || !Covered[size_t(P)]))
              Address[size_t(I)] = P;
          Outside = Outside && (Level[size_t(I)] < 0 || Address[size_t(I)] >= 0);
        }
        double V;
        if (Outside && Uniform(0, 1) == 0) {
          F.Value(Address, 0, stCount, V);
          ++ByCell;
        } else
          States.FetchLevel(Mask, Level.data());
        Index = States.FindLevel(States.LevelIdOf(Level.data()));
        ASSERT_TRUE(States.LevelWhole(Index));
        ++Completed;
      }
      ASSERT_EQ(KeptCells(States, Index), Whole);
    }
  }
  EXPECT_GT(Parts, 50);
  EXPECT_GT(Completed, 10);
  EXPECT_GT(ByCell, 5);
}

TEST(LevelPaths, PartsGiveEveryFunctionOfTheirCells) {
  TThreadsGuard Guard;
  PartScanThreads() = {4, 0, 16};
  std::mt19937 Rng(20270302);
  auto Uniform = [&Rng](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); };
  for (int Round = 0; Round < 16; ++Round) {
    SCOPED_TRACE(Round);
    TPathsCube Random(Rng, Round % 2 == 1);
    TViewFixture F(Random.Shape);
    const int A = F.View->ActiveCount();
    TLevel Level(static_cast<size_t>(A));
    for (int I = 0; I < A; ++I)
      Level[size_t(I)] = I > 0 && Uniform(0, 2) == 0 ? -1 : Uniform(1, F.View->ActiveState(I)->Depth());
    uint32_t Mask = 0;
    for (int I = 0; I < A; ++I)
      Mask |= uint32_t(Level[size_t(I)] < 0) << I;
    const TDimensionState &State = *F.View->ActiveState(0);
    TLevelPart Part{0, {}};
    for (int32_t P = 0; P < State.ViewSize(); ++P)
      if (State.GetMemberLevel(P) == Level[0] && Uniform(0, 2) == 0)
        Part.Positions.push_back(P);
    F.View->ClearAggregates();
    const int Index = F.View->SummaryStates()->FetchLevel(Mask, Level.data(), &Part);
    const bool Whole = F.View->SummaryStates()->LevelWhole(Index);
    // Every cell of the part against the facts, second-pass functions included (made over the part).
    for (const auto &[Address, Stats] : ReferenceLevel(*F.View, Level)) {
      if (!Whole && std::find(Part.Positions.begin(), Part.Positions.end(), Address[0]) == Part.Positions.end())
        continue;
      for (int Sum = 0; Sum < 2; ++Sum)
        for (TFunction Fn : Functions) {
          double Want = 0, Got = 0;
          const bool Has = Stats[size_t(Sum)].Get(Fn, Want);
          ASSERT_EQ(F.Value(Address, Sum, Fn, Got), Has) << SummaryTypeCaption(Fn).toStdString();
          if (Has) {
            ASSERT_TRUE(Near(Got, Want, 1e-9)) << SummaryTypeCaption(Fn).toStdString() << " " << Got << " expected " << Want;
          }
        }
    }
    EXPECT_EQ(F.View->SummaryStates()->LevelWhole(Index), Whole); // no cell outside the part was asked
  }
}
