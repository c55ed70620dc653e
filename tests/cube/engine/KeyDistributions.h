#pragma once
// Cubes over seeded random facts whose keys follow one distribution per case,
// with a dimension of every kind (plain integer, lookup with parents, plain
// text, composite, range), held to a plain std::map aggregation of the same
// rows: every key is exactly one member, and every cell of the levels
// compared holds the reference's sum, count, minimum and maximum.

#include "GridInfoTestUtil.h"

#include <climits>
#include <map>
#include <random>
#include <set>

struct TKeyDistribution {
  const char *Name;
  // The key drawn for the Row-th fact.
  std::function<int32_t(std::mt19937 &, int32_t Row)> Draw;
};

// Spreads that take every path of the member maps: the direct array, the word
// table, the array placed anew, keys reaching past its limit, outliers first.
inline const std::vector<TKeyDistribution> &KeyDistributions() {
  static const std::vector<TKeyDistribution> All = {
      {"shuffled 0..9999", [](std::mt19937 &R, int32_t) { return int32_t(R() % 10000); }},
      {"ascending", [](std::mt19937 &, int32_t Row) { return Row / 3; }},
      {"sparse 0..999999", [](std::mt19937 &R, int32_t) { return int32_t(R() % 1000000); }},
      {"3000 keys over the whole range", [](std::mt19937 &R, int32_t) { return int32_t(uint32_t(R() % 3000) * 1431655765u); }},
      {"negative", [](std::mt19937 &R, int32_t) { return -1 - int32_t(R() % 10000); }},
      {"across the array's limit",
       [](std::mt19937 &R, int32_t) { return R() % 2 ? int32_t(R() % 6000) : (1 << 24) - 3000 + int32_t(R() % 6000); }},
      {"few keys, many rows", [](std::mt19937 &R, int32_t) { return int32_t(R() % 7); }},
      {"huge outliers first",
       [](std::mt19937 &R, int32_t Row) {
         static const int32_t Outliers[] = {INT_MIN, INT_MAX, -1000000000, 1000000000, INT_MIN + 1};
         return Row < 5 || R() % 400 == 0 ? Outliers[R() % 5] : int32_t(R() % 10000);
       }},
  };
  return All;
}

// Rows per case: fewer in the sanitizers' unoptimised build, enough there
// for every path of the maps.
inline int32_t KeyFactRows() {
#if defined(__SANITIZE_ADDRESS__)
  return 2500;
#else
  return 12000;
#endif
}

// The rows of one case, and the lookup table of the parent/child dimension.
struct TKeyFacts {
  std::vector<int32_t> Plain, Leaf, Part1, Part2;
  std::vector<QString> Text;
  std::vector<double> Range, Value;
  // In table order: every leaf key under one of three roots (keys no leaf has).
  std::vector<int32_t> TableKeys;
  std::vector<int32_t> TableParents; // INT_MIN: a root (NULL parent)
  std::map<int32_t, int32_t> ParentOf;

  int32_t Rows() const { return int32_t(Value.size()); }

  TKeyFacts(const TKeyDistribution &D, uint32_t Seed, int32_t Rows) {
    std::mt19937 R(Seed);
    for (int32_t Row = 0; Row < Rows; ++Row) {
      Plain.push_back(D.Draw(R, Row));
      // -2147483648 is the lookup dimensions' NULL key.
      Leaf.push_back(std::max(D.Draw(R, Row), INT_MIN + 1));
      // Texts that differ only in case are one member; some start with a Polish letter.
      const int32_t T = D.Draw(R, Row);
      const uint32_t Shape = R() % 6;
      const QString Prefix = Shape < 2 ? (Shape ? u"ą"_qs : u"Ą"_qs) : QString();
      Text.push_back(Prefix + (Shape % 2 ? u'k' : u'K') + QString::number(T));
      Part1.push_back(D.Draw(R, Row));
      Part2.push_back(int32_t(R() % 3));
      Range.push_back(D.Draw(R, Row) * 0.5);
      Value.push_back(double(int32_t(R() % 2001) - 1000));
    }
    const std::set<int32_t> Leaves(Leaf.begin(), Leaf.end());
    std::vector<int32_t> Roots;
    for (int32_t K = 2000000000; Roots.size() < 3; ++K)
      if (!Leaves.count(K))
        Roots.push_back(K);
    for (int32_t K : Leaves)
      ParentOf[K] = Roots[uint32_t(K) % 3];
    TableKeys.assign(Leaves.begin(), Leaves.end());
    TableKeys.insert(TableKeys.end(), Roots.begin(), Roots.end());
    std::shuffle(TableKeys.begin(), TableKeys.end(), R);
    for (int32_t K : TableKeys)
      TableParents.push_back(ParentOf.count(K) ? ParentOf[K] : INT_MIN);
  }
};

// The dimensions in the order the cube is defined with.
enum class TKeyDim { Plain, Leaf, Text, Pair, Range };
constexpr int KeyDimCount = 5;

// Defines the cube over Facts (fields Plain, Leaf, Text, Part1, Part2, Rng,
// Value) and Lookup (fields Key, Name, Parent); every dimension on the rows.
inline void DefineKeyCube(TVorantis &Cube, TDataSet *Facts, TDataSet *Lookup) {
  Cube.SetDataSet(Facts);
  AddItem(Cube, QStringLiteral("Plain"), ftInteger, dsDimension);
  Cube.SetLookupTable(AddItem(Cube, QStringLiteral("Leaf"), ftInteger, dsDimension), Lookup, QStringLiteral("Key"),
                      QStringLiteral("Name"), QStringLiteral("Parent"));
  AddItem(Cube, QStringLiteral("Text"), ftWideString, dsDimension);
  AddItem(Cube, QStringLiteral("Part1"), ftInteger, dsUnknown);
  AddItem(Cube, QStringLiteral("Part2"), ftInteger, dsUnknown);
  Cube.AddCompositeDimension(QStringLiteral("Pair"), dgRow);
  Cube.AddCompositeField(QStringLiteral("Pair"), QStringLiteral("Part1"));
  Cube.AddCompositeField(QStringLiteral("Pair"), QStringLiteral("Part2"));
  TDimSum *Range = AddItem(Cube, QStringLiteral("Rng"), ftFloat, dsDimension);
  Range->SetRangeBased(true);
  Range->SetRangeMemberCount(7);
  AddItem(Cube, QStringLiteral("Value"), ftFloat, dsSummary);
}

class TKeyCubeCheck {
public:
  struct TAgg {
    double Sum = 0, Count = 0, Min = 0, Max = 0;
    void Add(double V) {
      Min = Count ? std::min(Min, V) : V;
      Max = Count ? std::max(Max, V) : V;
      Sum += V;
      ++Count;
    }
    bool operator==(const TAgg &) const = default;
  };
  // A level: the dimensions grouped, each at depth 1 (a parent) or 2 (a leaf).
  using TLevel = std::vector<std::pair<TKeyDim, int>>;
  // Per group of a level, the member keys of its dimensions in the level's order.
  using TGroups = std::map<std::vector<QString>, TAgg>;

  TKeyCubeCheck(const TKeyFacts &Facts, TViewFixture &F) : FFacts(Facts), FF(F) {}

  static const std::vector<TLevel> &Levels() {
    using D = TKeyDim;
    static const std::vector<TLevel> All = {
        {},
        {{D::Plain, 2}},
        {{D::Leaf, 1}},
        {{D::Leaf, 2}},
        {{D::Text, 2}},
        {{D::Pair, 1}},
        {{D::Pair, 2}},
        {{D::Range, 2}},
        {{D::Plain, 2}, {D::Leaf, 2}},
        {{D::Plain, 2}, {D::Text, 2}},
        {{D::Leaf, 1}, {D::Pair, 1}},
        {{D::Text, 2}, {D::Pair, 2}},
        {{D::Leaf, 2}, {D::Range, 2}},
        {{D::Plain, 2}, {D::Leaf, 2}, {D::Text, 2}},
    };
    return All;
  }

  // The opened cube's members: every fact row kept, every key one member
  // (the keys of the facts and the table, no other), the ranges in order.
  // False when the cells cannot be compared.
  bool CheckMembers() {
    if (!FF.View->IsActive() || FF.Cube->FactTable()->Count() != FFacts.Rows()) {
      ADD_FAILURE() << "the cube did not open with every fact row";
      return false;
    }
    if (!ReadMembers())
      return false;
    CheckMemberSets();
    CheckRanges();
    return true;
  }

  // The keys of each dimension's members, each key once; fails the test on a
  // key met twice.
  bool ReadMembers() {
    const TDimensions &Dims = *FF.Cube->Dimensions();
    if (Dims.Count() != KeyDimCount) {
      ADD_FAILURE() << "dimensions: " << Dims.Count();
      return false;
    }
    for (int D = 0; D < KeyDimCount; ++D) {
      const TDimension &Dim = *Dims.Items(D);
      const TDimensionState &State = *FF.View->DimensionState(D);
      for (int32_t M = 0; M < Dim.MemberCount(); ++M) {
        const QString Key = MemberKey(TKeyDim(D), Dim, M);
        if (Key.isNull())
          continue;
        if (!FPosition[D].emplace(Key, State.PositionOfMember(M)).second) {
          ADD_FAILURE() << Dim.DisplayName.toStdString() << ": key " << Key.toStdString() << " is two members";
          return false;
        }
      }
    }
    return true;
  }

  // The member keys each dimension must have: exactly the keys of the facts
  // (and of the lookup table), the parents' included.
  void CheckMemberSets() {
    std::set<QString> Expected[KeyDimCount];
    for (int32_t Row = 0; Row < FFacts.Rows(); ++Row)
      for (int D = 0; D < KeyDimCount; ++D)
        for (int Depth : {1, 2})
          if (D != int(TKeyDim::Range))
            Expected[D].insert(RowKey(TKeyDim(D), Depth, Row));
    for (int32_t K : FFacts.TableKeys)
      Expected[int(TKeyDim::Leaf)].insert(QString::number(K));
    for (int D = 0; D < KeyDimCount; ++D) {
      if (D == int(TKeyDim::Range))
        continue;
      std::set<QString> Actual;
      for (const auto &[Key, Position] : FPosition[D])
        Actual.insert(Key);
      EXPECT_EQ(Actual.size(), Expected[D].size()) << "dimension " << D;
      EXPECT_TRUE(Actual == Expected[D]) << "dimension " << D;
    }
  }

  // The range members cut the values in order: no member's values reach
  // below the greatest value of the member before it.
  void CheckRanges() {
    const TFactTable &T = *FF.Cube->FactTable();
    std::map<int32_t, std::pair<double, double>> Bounds;
    for (int32_t Row = 0; Row < T.Count(); ++Row) {
      const int32_t M = T.GetMemberAt(Row, int(TKeyDim::Range));
      const double V = FFacts.Range[size_t(Row)];
      auto [It, New] = Bounds.emplace(M, std::make_pair(V, V));
      It->second = {std::min(It->second.first, V), std::max(It->second.second, V)};
    }
    EXPECT_LE(Bounds.size(), 7u);
    for (auto It = Bounds.begin(); It != Bounds.end() && std::next(It) != Bounds.end(); ++It)
      EXPECT_LT(It->second.second, std::next(It)->second.first) << "range member " << It->first;
  }

  // The reference groups of a level, from the rows.
  TGroups Reference(const TLevel &Level) const {
    TGroups G;
    std::vector<QString> Key(Level.size());
    for (int32_t Row = 0; Row < FFacts.Rows(); ++Row) {
      for (size_t I = 0; I < Level.size(); ++I)
        Key[I] = RowKey(Level[I].first, Level[I].second, Row);
      G[Key].Add(FFacts.Value[size_t(Row)]);
    }
    return G;
  }

  // Every group of Expected against the view's cell; returns the cells compared.
  int Compare(const TLevel &Level, const TGroups &Expected) {
    int Cells = 0;
    for (const auto &[Keys, Agg] : Expected) {
      std::vector<int32_t> Address(size_t(FF.View->ActiveCount()), -1);
      for (size_t I = 0; I < Level.size(); ++I) {
        const int D = int(Level[I].first);
        const auto It = FPosition[D].find(Keys[I]);
        if (It == FPosition[D].end()) {
          ADD_FAILURE() << "no member for key " << Keys[I].toStdString() << " of dimension " << D;
          return Cells;
        }
        Address[size_t(FF.View->ActivePosition(D))] = It->second;
      }
      const struct {
        TFunction Fn;
        double Value;
      } Expect[] = {{stSum, Agg.Sum}, {stCount, Agg.Count}, {stMin, Agg.Min}, {stMax, Agg.Max}};
      for (const auto &E : Expect) {
        double V = 0;
        if (!FF.Value(Address, 0, E.Fn, V) || V != E.Value) {
          ADD_FAILURE() << "cell " << Describe(Keys) << " " << SummaryTypeCaption(E.Fn).toStdString() << ": " << V
                        << ", expected " << E.Value;
          return Cells;
        }
      }
      ++Cells;
    }
    return Cells;
  }

  static std::string Describe(const std::vector<QString> &Keys) {
    QStringList L(Keys.begin(), Keys.end());
    return ("(" + L.join(u", ") + ")").toStdString();
  }

private:
  // A member's key as the reference writes it; a null text for the NULL member.
  static QString MemberKey(TKeyDim D, const TDimension &Dim, int32_t M) {
    switch (D) {
    case TKeyDim::Plain: return QString::number(Dim.Keys.Items(M));
    case TKeyDim::Leaf:
      return Dim.Captions && Dim.Captions->Strings(M) == CubeText(CubeTexts::xhEmptyDimensionMemberCaption)
                 ? QString()
                 : QString::number(Dim.Keys.Items(M));
    case TKeyDim::Text: return Dim.Captions->Strings(M).toCaseFolded();
    case TKeyDim::Pair: return Dim.StringKeys->Strings(M);
    case TKeyDim::Range: return QString::number(M);
    }
    return QString();
  }
  // The key of a row's member at a depth (1: the parent of a two-level dimension).
  QString RowKey(TKeyDim D, int Depth, int32_t Row) const {
    const size_t R = size_t(Row);
    switch (D) {
    case TKeyDim::Plain: return QString::number(FFacts.Plain[R]);
    case TKeyDim::Leaf: return QString::number(Depth == 1 ? FFacts.ParentOf.at(FFacts.Leaf[R]) : FFacts.Leaf[R]);
    case TKeyDim::Text: return FFacts.Text[R].toCaseFolded();
    case TKeyDim::Pair:
      return Depth == 1 ? QString::number(FFacts.Part1[R])
                        : QString::number(FFacts.Part1[R]) + u';' + QString::number(FFacts.Part2[R]);
    case TKeyDim::Range: return QString::number(FF.Cube->FactTable()->GetMemberAt(Row, int(TKeyDim::Range)));
    }
    return QString();
  }

  const TKeyFacts &FFacts;
  TViewFixture &FF;
  std::map<QString, int32_t> FPosition[KeyDimCount];
};
