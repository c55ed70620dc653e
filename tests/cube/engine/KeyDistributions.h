#pragma once
// Cubes over seeded random facts whose keys follow one distribution per case,
// with a dimension of every kind (plain integer, lookup with parents, plain
// text, composites of integers and of a text and an integer, a lookup with
// text keys, range), held to a plain std::map aggregation of the same rows:
// every key is exactly one member (texts equal without regard to case are
// one), and every cell of the levels compared holds the reference's sum,
// count, minimum and maximum, also with members hidden in several dimensions.

#include "GridInfoTestUtil.h"

#include <climits>
#include <map>
#include <random>
#include <set>
#include <unordered_map>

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
  std::vector<QString> Text, Word;
  std::vector<double> Range, Value;
  // In table order: every leaf key under one of three roots (keys no leaf has).
  std::vector<int32_t> TableKeys;
  std::vector<int32_t> TableParents; // INT_MIN: a root (NULL parent)
  std::map<int32_t, int32_t> ParentOf;
  // The words' lookup table: each word once, spelled in capitals (the facts
  // spell them in both cases), and one word no fact has.
  std::vector<QString> WordKeys;

  int32_t Rows() const { return int32_t(Value.size()); }

  TKeyFacts(const TKeyDistribution &D, uint32_t Seed, int32_t Rows) {
    std::mt19937 R(Seed);
    for (int32_t Row = 0; Row < Rows; ++Row) {
      Plain.push_back(D.Draw(R, Row));
      // -2147483648, the key the NULL member is saved with, is a key like any other.
      Leaf.push_back(D.Draw(R, Row));
      Text.push_back(RandomText(R, D.Draw(R, Row)));
      Word.push_back(RandomText(R, int32_t(R() % 300)));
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
    std::set<QString> Words;
    for (const QString &W : Word)
      Words.insert(W.toCaseFolded());
    Words.insert(u"słowo bez faktów"_qs);
    for (const QString &W : Words)
      WordKeys.push_back(W.toUpper());
    std::shuffle(WordKeys.begin(), WordKeys.end(), R);
  }

  // Texts that differ only in case are one member; some start with a Polish
  // letter, a few are ". " (the key a text-keyed NULL member is saved with).
  static QString RandomText(std::mt19937 &R, int32_t Number) {
    const uint32_t Shape = R() % 60;
    if (Shape == 59)
      return u". "_qs;
    const QString Prefix = Shape % 6 < 2 ? (Shape % 2 ? u"ą"_qs : u"Ą"_qs) : QString();
    return Prefix + (Shape % 2 ? u'k' : u'K') + QString::number(Number);
  }

  // The first root of the lookup table, whose members are hidden with it.
  int32_t HiddenRoot() const { return ParentOf.empty() ? INT_MIN : ParentOf.begin()->second; }
  // Whether a member of the row is hidden (THiddenMembers): a plain key of
  // 1 modulo 5, a leaf under the first root, a text/integer composite's leaf of
  // integer 2, a word ending in 7.
  bool Hidden(int32_t Row) const {
    const size_t I = size_t(Row);
    return Plain[I] % 5 == 1 || ParentOf.at(Leaf[I]) == HiddenRoot() || Part2[I] == 2 || Word[I].endsWith(u'7');
  }
};

// The dimensions in the order the cube is defined with.
enum class TKeyDim { Plain, Leaf, Text, Pair, TextPair, Word, Range };
constexpr int KeyDimCount = 7;

// Defines the cube over Facts (fields Plain, Leaf, Text, Part1, Part2, Word,
// Rng, Value), Lookup (fields Key, Name, Parent) and Words (fields WordKey,
// Name); the first five on the rows, the text/integer composite and the words
// on the page (every dimension on the rows is beyond what a view addresses).
// Without the range dimension (the last) a client data set's fill may number
// the keys while the rows come.
inline void DefineKeyCube(TVorantis &Cube, TDataSet *Facts, TDataSet *Lookup, TDataSet *Words, bool Ranges = true) {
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
  Cube.AddCompositeDimension(QStringLiteral("TextPair"), dgPage);
  Cube.AddCompositeField(QStringLiteral("TextPair"), QStringLiteral("Text"));
  Cube.AddCompositeField(QStringLiteral("TextPair"), QStringLiteral("Part2"));
  TDimSum *Word = AddItem(Cube, QStringLiteral("Word"), ftWideString, dsDimension);
  Word->SetDimGroup(dgPage);
  Cube.SetLookupTable(Word, Words, QStringLiteral("WordKey"), QStringLiteral("Name"), QString());
  if (Ranges) {
    TDimSum *Range = AddItem(Cube, QStringLiteral("Rng"), ftFloat, dsDimension);
    Range->SetRangeBased(true);
    Range->SetRangeMemberCount(7);
  }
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
  struct TKeysHash {
    size_t operator()(const std::vector<QString> &Keys) const {
      size_t H = 0;
      for (const QString &K : Keys)
        H = H * 1000003u ^ qHash(K);
      return H;
    }
  };
  // Per group of a level, the member keys of its dimensions in the level's order.
  using TGroups = std::unordered_map<std::vector<QString>, TAgg, TKeysHash>;

  TKeyCubeCheck(const TKeyFacts &Facts, TViewFixture &F) : FFacts(Facts), FF(F) {}

  // Hides the members of TKeyFacts::Hidden in the view; from then on the
  // reference leaves out the rows of hidden members. Needs ReadMembers.
  void HideMembers() {
    FHidden = true;
    FReferences.clear();
    TDimensionStatesBatch Batch(FF.View->DimensionStates());
    const auto Hide = [&](TKeyDim D, const QString &Key) {
      if (const auto It = FPosition[int(D)].find(Key); It != FPosition[int(D)].end())
        FF.View->DimensionState(int(D))->SetMemberVisible(It->second, false);
    };
    for (const auto &[Key, Position] : FPosition[int(TKeyDim::Plain)])
      if (Key.toInt() % 5 == 1)
        Hide(TKeyDim::Plain, Key);
    Hide(TKeyDim::Leaf, QString::number(FFacts.HiddenRoot()));
    for (const auto &[Key, Position] : FPosition[int(TKeyDim::TextPair)])
      if (Key.endsWith(u";2"))
        Hide(TKeyDim::TextPair, Key);
    for (const auto &[Key, Position] : FPosition[int(TKeyDim::Word)])
      if (Key.endsWith(u'7'))
        Hide(TKeyDim::Word, Key);
  }
  bool HidesMembers() const { return FHidden; }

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
        {{D::TextPair, 1}},
        {{D::TextPair, 2}},
        {{D::Word, 2}},
        {{D::TextPair, 1}, {D::Word, 2}},
        {{D::Leaf, 1}, {D::TextPair, 2}},
        {{D::Word, 2}, {D::Plain, 2}, {D::TextPair, 2}},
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
    if (HasRanges())
      CheckRanges();
    return true;
  }
  // Whether the cube has the range dimension (levels with it are compared only then).
  bool HasRanges() const { return FF.Cube->Dimensions()->Count() == KeyDimCount; }

  // The keys of each dimension's members, each key once; fails the test on a
  // key met twice.
  bool ReadMembers() {
    const TDimensions &Dims = *FF.Cube->Dimensions();
    if (Dims.Count() != KeyDimCount && Dims.Count() != KeyDimCount - 1) {
      ADD_FAILURE() << "dimensions: " << Dims.Count();
      return false;
    }
    for (int D = 0; D < Dims.Count(); ++D) {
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
    for (int D = 0; D < KeyDimCount; ++D)
      if (D != int(TKeyDim::Range) && FFacts.Rows() > 0) {
        // Numbering the rows' keys at both depths lists each distinct key once.
        KeyIdOfRow(TKeyDim(D), 1, 0);
        KeyIdOfRow(TKeyDim(D), 2, 0);
        Expected[D].insert(FKeyTexts[D].begin(), FKeyTexts[D].end());
      }
    for (int32_t K : FFacts.TableKeys)
      Expected[int(TKeyDim::Leaf)].insert(QString::number(K));
    for (const QString &W : FFacts.WordKeys)
      Expected[int(TKeyDim::Word)].insert(W.toCaseFolded());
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

  // The reference groups of a level, from the rows (of members not hidden);
  // grouped by the keys' numbers first (the texts compared once per group),
  // each level once.
  const TGroups &Reference(const TLevel &Level) {
    auto It = FReferences.find(Level);
    if (It == FReferences.end())
      It = FReferences.emplace(Level, Grouped(Level)).first;
    return It->second;
  }
  TGroups Grouped(const TLevel &Level) {
    // Levels have at most three dimensions, each of fewer than 2^21 keys.
    std::unordered_map<uint64_t, TAgg> ById;
    for (int32_t Row = 0; Row < FFacts.Rows(); ++Row) {
      if (FHidden && FFacts.Hidden(Row))
        continue;
      uint64_t Key = 0;
      for (size_t I = 0; I < Level.size(); ++I)
        Key |= uint64_t(KeyIdOfRow(Level[I].first, Level[I].second, Row)) << (21 * I);
      ById[Key].Add(FFacts.Value[size_t(Row)]);
    }
    TGroups G;
    for (const auto &[Ids, Agg] : ById) {
      std::vector<QString> Texts;
      for (size_t I = 0; I < Level.size(); ++I)
        Texts.push_back(FKeyTexts[int(Level[I].first)][size_t((Ids >> (21 * I)) & 0x1FFFFF)]);
      G.emplace(std::move(Texts), Agg);
    }
    return G;
  }

  // Every group of Expected against the view's cell, the level's dimensions
  // alone on the rows; returns the cells compared.
  int Compare(const TLevel &Level, const TGroups &Expected) {
    Arrange(Level);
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

  // A layout that shows every dimension of the level (a view addresses one
  // that shows them all only in part): the first five dimensions on the rows,
  // else the integer, the leaf, the text/integer composite and the words. A
  // level whose dimensions are shown already keeps the layout.
  void Arrange(const TLevel &Level) {
    const auto Shown = [&](TKeyDim D) { return FF.View->ActivePosition(int(D)) >= 0; };
    if (std::all_of(Level.begin(), Level.end(), [&](const auto &P) { return Shown(P.first); }))
      return;
    using D = TKeyDim;
    const std::vector<TKeyDim> First{D::Plain, D::Leaf, D::Text, D::Pair, D::Range},
        Second{D::Plain, D::Leaf, D::TextPair, D::Word};
    const auto In = [](const std::vector<TKeyDim> &Set, TKeyDim Dim) {
      return std::find(Set.begin(), Set.end(), Dim) != Set.end();
    };
    const std::vector<TKeyDim> &Target =
        std::all_of(Level.begin(), Level.end(), [&](const auto &P) { return In(First, P.first); }) ? First : Second;
    for (int Dim = 0; Dim < FF.Cube->Dimensions()->Count(); ++Dim)
      if (Shown(TKeyDim(Dim)) && !In(Target, TKeyDim(Dim)))
        FF.View->MoveDim(Dim, dgPage, 0);
    for (const TKeyDim Dim : Target)
      if (int(Dim) < FF.Cube->Dimensions()->Count() && !Shown(Dim))
        FF.View->MoveDim(int(Dim), dgRow, KeyDimCount);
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
    case TKeyDim::Leaf: return M == Dim.NullMember() ? QString() : QString::number(Dim.Keys.Items(M));
    case TKeyDim::Text: return Dim.Captions->Strings(M).toCaseFolded();
    case TKeyDim::Pair: return Dim.StringKeys->Strings(M);
    case TKeyDim::TextPair: return Dim.StringKeys->Strings(M).toCaseFolded();
    case TKeyDim::Word: return M == Dim.NullMember() ? QString() : Dim.StringKeys->Strings(M).toCaseFolded();
    case TKeyDim::Range: return QString::number(M);
    }
    return QString();
  }
  // RowKey, each made once and numbered per dimension (FKeyTexts).
  int32_t KeyIdOfRow(TKeyDim D, int Depth, int32_t Row) {
    std::vector<int32_t> &Ids = FRowKeys[int(D)][Depth - 1];
    if (Ids.empty()) {
      QHash<QString, int32_t> Numbers;
      std::vector<QString> &Texts = FKeyTexts[int(D)];
      for (int32_t I = 0; I < int32_t(Texts.size()); ++I)
        Numbers.insert(Texts[size_t(I)], I);
      for (int32_t R = 0; R < FFacts.Rows(); ++R) {
        const QString Key = RowKey(D, Depth, R);
        auto It = Numbers.find(Key);
        if (It == Numbers.end()) {
          It = Numbers.insert(Key, int32_t(Texts.size()));
          Texts.push_back(Key);
        }
        Ids.push_back(*It);
      }
    }
    return Ids[size_t(Row)];
  }
  const QString &KeyOfRow(TKeyDim D, int Depth, int32_t Row) {
    return FKeyTexts[int(D)][size_t(KeyIdOfRow(D, Depth, Row))];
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
    case TKeyDim::TextPair: {
      const QString Text = FFacts.Text[R].toCaseFolded();
      return Depth == 1 ? Text : Text + u';' + QString::number(FFacts.Part2[R]);
    }
    case TKeyDim::Word: return FFacts.Word[R].toCaseFolded();
    case TKeyDim::Range: return QString::number(FF.Cube->FactTable()->GetMemberAt(Row, int(TKeyDim::Range)));
    }
    return QString();
  }

  const TKeyFacts &FFacts;
  TViewFixture &FF;
  std::unordered_map<QString, int32_t> FPosition[KeyDimCount];
  std::vector<int32_t> FRowKeys[KeyDimCount][2];
  std::vector<QString> FKeyTexts[KeyDimCount];
  std::map<TLevel, TGroups> FReferences;
  bool FHidden = false;
};
