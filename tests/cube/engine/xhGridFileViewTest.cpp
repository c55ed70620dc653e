// A view saved as a grid file (the layout without the cube) and loaded into a
// fresh view over a cube of the same facts is the view that was saved: every
// member counts as it did, every node is open as it was and every cell holds
// the same value, also while members are shown and hidden in both views
// afterwards. Two kinds of view changed on the way: parents whose own
// visibility disagreed with their children's (the file keeps leaves only), and
// opened siblings whose names share the name hash the file names them by.

#include "HeaderTreesTestUtil.h"

#include <QTemporaryDir>
#include <array>
#include <map>
#include <random>

namespace {

enum { Place = 0, Name = 1, Kind = 2 };

// A row of the lookup table of places: key, caption, the parent's key (0: none).
struct TPlace {
  int32_t Id;
  QString Caption;
  int32_t Up;
};

// A fact row: a place, a name and a kind (texts without a lookup table), an amount.
struct TFact {
  int32_t Place;
  QString Name, Kind;
  double Amount;
};

// A view over a cube of the facts, the dimensions place, name and kind in the areas given.
struct TPlacesView : TViewFixture {
  TPlacesView(const std::vector<TPlace> &Places, const std::vector<TFact> &Facts, std::array<TDimGroup, 3> Groups) {
    std::vector<std::vector<Variant>> Table, Rows;
    for (const TPlace &P : Places)
      Table.push_back({P.Id, P.Caption, P.Up ? Variant(P.Up) : Variant::Null()});
    for (const TFact &F : Facts)
      Rows.push_back({F.Place, F.Name, F.Kind, F.Amount});
    Cube->SetDataSet(MakeTable(&Owner, u"Facts"_qs,
                               {{u"Place", ftInteger}, {u"Name", ftWideString}, {u"Kind", ftWideString}, {u"Amount", ftFloat}},
                               Rows));
    TDimSum *P = AddItem(*Cube, u"Place"_qs, ftInteger, dsDimension);
    Cube->SetLookupTable(P,
                         MakeTable(&Owner, u"Places"_qs, {{u"Id", ftInteger}, {u"Caption", ftWideString}, {u"Up", ftInteger}}, Table),
                         u"Id"_qs, u"Caption"_qs, u"Up"_qs);
    AddItem(*Cube, u"Name"_qs, ftWideString, dsDimension);
    AddItem(*Cube, u"Kind"_qs, ftWideString, dsDimension);
    for (int D = 0; D < 3; ++D)
      Cube->DimensionMap()->Items(D)->SetDimGroup(Groups[size_t(D)]);
    AddItem(*Cube, u"Amount"_qs, ftFloat, dsSummary);
    Cube->SetActive(true);
  }

  TDimensionState &Dim(int D) const { return *View->DimensionState(D); }
  int Position(int D, const QString &Caption) const { return Dim(D).PositionOfName(u'[' + Caption + u']'); }
  double Total() {
    double V = 0;
    return Value(std::vector<int32_t>(size_t(View->ActiveCount()), -1), 0, stSum, V) ? V : 0;
  }
  // Every member of every dimension, "+" when it counts, "-" when not.
  QString Inclusion() const {
    QStringList Out;
    for (int D = 0; D < 3; ++D)
      for (int P = 0; P < Dim(D).ViewSize(); ++P)
        if (!Dim(D).MemberAt(P)->IsGroup)
          Out << Dim(D).GetMemberCaption(P) + (Dim(D).IsIncluded(P) ? u'+' : u'-');
    return Out.join(u' ');
  }
  QString Trees() const { return DumpTree(View->RowTree()) + u" | "_qs + DumpTree(View->ColumnTree()); }
  // Through a real file: the current layout and the state list, no cube.
  void SaveTo(const QString &Path) { View->SaveToFile(Path, TGridSection::PivotStates | TGridSection::CurrentState); }
  void LoadFrom(const QString &Path) { View->LoadFromFile(Path); }
};

// Every cell (each row node against each column node, a missing tree as one nil
// node) of two views with the same trees, held to each other and to the facts
// the saved view counts.
void ExpectSameCells(TPlacesView &Saved, TPlacesView &Loaded) {
  ASSERT_EQ(Loaded.Trees(), Saved.Trees());
  const auto NodesOf = [](const std::vector<TLabelNode *> &Nodes) {
    return Nodes.empty() ? std::vector<TLabelNode *>{nullptr} : Nodes;
  };
  const std::vector<TLabelNode *> SR = NodesOf(Saved.View->RowNodes()), SC = NodesOf(Saved.View->ColumnNodes());
  const std::vector<TLabelNode *> LR = NodesOf(Loaded.View->RowNodes()), LC = NodesOf(Loaded.View->ColumnNodes());
  ASSERT_EQ(LR.size(), SR.size());
  ASSERT_EQ(LC.size(), SC.size());
  std::vector<int32_t> Address(size_t(Saved.View->ActiveCount()));
  for (size_t R = 0; R < SR.size(); ++R)
    for (size_t C = 0; C < SC.size(); ++C) {
      double A = 0, B = 0;
      const bool HasA = Saved.View->GetCellValue(SR[R], SC[C], 0, stSum, sstValue, A);
      const bool HasB = Loaded.View->GetCellValue(LR[R], LC[C], 0, stSum, sstValue, B);
      Saved.View->FillCellAddress(SR[R], SC[C], Address.data());
      double Facts = 0;
      ASSERT_EQ(HasA, ReferenceCell(*Saved.View, Address, 0).Get(stSum, Facts)) << "row " << R << ", column " << C;
      ASSERT_EQ(HasB, HasA) << "row " << R << ", column " << C;
      if (HasA) {
        EXPECT_EQ(A, Facts) << "row " << R << ", column " << C;
        EXPECT_EQ(B, A) << "row " << R << ", column " << C;
      }
    }
}

// A: 1 > A1: 11; B: 2 > B1: 21, B2: 22; the facts on the leaves, 1, 2 and 4.
const std::vector<TPlace> TwoParents{{1, u"A"_qs, 0}, {11, u"A1"_qs, 1}, {2, u"B"_qs, 0}, {21, u"B1"_qs, 2}, {22, u"B2"_qs, 2}};
const std::vector<TFact> LeafFacts{{11, u"x"_qs, u"k"_qs, 1}, {21, u"x"_qs, u"k"_qs, 2}, {22, u"x"_qs, u"k"_qs, 4}};
constexpr std::array<TDimGroup, 3> PlacesOnTheRows{dgRow, dgPage, dgPage};

// A parent counts only through a visible child, in the view as in the file:
// hiding its last visible child hides it, and a child shown under a hidden
// parent stays out (so it is written hidden). The view brought back through a
// grid file, a pivot state kept in memory or the facts read again then counts
// the same members as the one it came from, and keeps doing so as members are
// shown and hidden in both.
TEST(GridFileView, ParentsCountThroughTheirChildrenInTheViewAndInTheFile) {
  enum class TWay { Member, MembersDialog };
  struct TStep {
    const char16_t *Member;
    bool Visible;
    double Total; // of both views after the step
    TWay Way = TWay::Member;
  };
  struct TCase {
    const char *Name;
    std::vector<TStep> BeforeSaving, AfterLoading;
  };
  const TCase Cases[] = {
      {"A1 hidden, A's only child",
       {{u"A1", false, 6}},
       {{u"A1", true, 6}, {u"A", true, 7}, {u"B1", false, 5}, {u"B2", false, 1}, {u"B", true, 7}}},
      {"A hidden, then A1 shown: A1 stays out",
       {{u"A", false, 6}, {u"A1", true, 6}},
       {{u"A1", false, 6}, {u"A1", true, 6}, {u"A", true, 7}}},
      // The dimension-members dialog sets a member's own flag and hands the tree back.
      {"A1 unchecked in the members dialog",
       {{u"A1", false, 6, TWay::MembersDialog}},
       {{u"A1", true, 6}, {u"A", true, 7}}},
  };
  const auto Apply = [](TPlacesView &V, const TStep &S) {
    const int P = V.Position(Place, QString::fromUtf16(S.Member));
    ASSERT_GE(P, 0);
    if (S.Way == TWay::Member) {
      V.Dim(Place).SetMemberVisible(P, S.Visible);
      return;
    }
    V.Dim(Place).MemberAt(P)->Visible = S.Visible;
    V.Dim(Place).RebuildMemberView();
    V.Dim(Place).NotifyPropertiesChanged();
  };
  enum class TRoad { GridFile, PivotStateInMemory, FactsReadAgain };
  const std::pair<TRoad, const char *> Roads[] = {{TRoad::GridFile, "grid file"},
                                                  {TRoad::PivotStateInMemory, "pivot state in memory"},
                                                  {TRoad::FactsReadAgain, "facts read again"}};
  for (const TCase &C : Cases)
    for (const auto &[Road, RoadName] : Roads) {
      SCOPED_TRACE(std::string(C.Name) + ", " + RoadName);
      TPlacesView Saved(TwoParents, LeafFacts, PlacesOnTheRows);
      TPlacesView Loaded(TwoParents, LeafFacts, PlacesOnTheRows);
      for (const TStep &S : C.BeforeSaving) {
        Apply(Saved, S);
        ASSERT_EQ(Saved.Total(), S.Total) << QString::fromUtf16(S.Member).toStdString();
      }
      QTemporaryDir Dir;
      const QString Path = Dir.filePath(u"view.vr"_qs);
      switch (Road) {
      case TRoad::GridFile:
        Saved.SaveTo(Path);
        Loaded.LoadFrom(Path);
        break;
      case TRoad::PivotStateInMemory:
        for (const TStep &S : C.BeforeSaving)
          Apply(Loaded, S);
        Loaded.View->SavePivotState(u"s"_qs);
        Loaded.View->ShowAllMembers(&Loaded.Dim(Place));
        Loaded.View->RestorePivotState(u"s"_qs);
        break;
      case TRoad::FactsReadAgain:
        for (const TStep &S : C.BeforeSaving)
          Apply(Loaded, S);
        Loaded.Cube->RefreshFactTable();
        break;
      }
      EXPECT_EQ(Loaded.Inclusion(), Saved.Inclusion());
      EXPECT_EQ(Loaded.Total(), Saved.Total());
      ExpectSameCells(Saved, Loaded);
      for (const TStep &S : C.AfterLoading) {
        SCOPED_TRACE(QString::fromUtf16(S.Member).toStdString() + (S.Visible ? " shown" : " hidden"));
        Apply(Saved, S);
        Apply(Loaded, S);
        EXPECT_EQ(Loaded.Inclusion(), Saved.Inclusion());
        EXPECT_EQ(Saved.Total(), S.Total);
        EXPECT_EQ(Loaded.Total(), S.Total);
      }
    }
}

// Places P > P1 and Q; two names of one hash, each opened to its kinds and one
// kind of each opened further, down to P's hierarchy under the first.
std::vector<TFact> TwinFacts(const QString &First, const QString &Second) {
  return {{11, First, u"k"_qs, 1}, {1, First, u"k"_qs, 2}, {2, First, u"m"_qs, 4},
          {2, Second, u"k"_qs, 8}, {11, Second, u"m"_qs, 16}, {1, Second, u"m"_qs, 32}};
}
const std::vector<TPlace> PQ{{1, u"P"_qs, 0}, {11, u"P1"_qs, 1}, {2, u"Q"_qs, 0}};

// Two siblings whose names share the hash, both opened, each with its own child
// opened: the k-th saved node of a hash opens the k-th node of that hash in
// tree order, also when the view shows them in the other order.
TEST(GridFileView, OpenedTwinsWithOpenedChildrenOpenAsSaved) {
  struct TCase {
    const char16_t *First, *Second; // in the order the facts meet them
    TDimSortType Sort;
  };
  const TCase Cases[] = {
      {u"Ko", u"MO", dsDatabase},
      {u"MO", u"Ko", dsNameAsc},
      {u"Koźdź", u"Kozdz", dsDatabase},
      {u"Kozdz", u"Koźdź", dsNameDesc},
  };
  for (const TCase &C : Cases) {
    const QString First = QString::fromUtf16(C.First), Second = QString::fromUtf16(C.Second);
    SCOPED_TRACE(First.toStdString() + "/" + Second.toStdString());
    ASSERT_EQ(WideStringHash(u'[' + First + u']'), WideStringHash(u'[' + Second + u']'));
    const std::array<TDimGroup, 3> Groups{dgRow, dgRow, dgRow};
    TPlacesView Saved(PQ, TwinFacts(First, Second), Groups);
    Saved.View->MoveDim(Place, dgRow, 3); // name, kind, place
    Saved.Dim(Name).SetSortType(C.Sort);
    const QStringList Open{First, First + u"/k"_qs, First + u"/k/P:h"_qs, Second, Second + u"/m"_qs};
    for (const QString &Path : Open) {
      const QStringList Parts = Path.split(u':');
      TLabelNode *N = NodeAt(Saved.View->RowTree(), Parts[0]);
      ASSERT_TRUE(N) << Path.toStdString();
      Saved.View->ExpandNode(N, Parts.value(1) == u"h"_qs);
    }
    ASSERT_TRUE(Saved.Trees().contains(u"P1"_qs)) << Saved.Trees().toStdString();
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(u"view.vr"_qs);
    Saved.SaveTo(Path);
    TPlacesView Loaded(PQ, TwinFacts(First, Second), Groups);
    TNotices Notices;
    Loaded.LoadFrom(Path);
    EXPECT_EQ(Loaded.Trees(), Saved.Trees());
    EXPECT_EQ(Notices.Texts, QStringList());
    ExpectSameCells(Saved, Loaded);
  }
}

// Opens nodes at random at every level, siblings whose names share the hash
// alike (all of them or none, the same way), as a file can tell them apart.
void OpenAtRandom(TPlacesView &V, std::mt19937 &R) {
  std::vector<TLabelNodes *> Lists{V.View->RowTree(), V.View->ColumnTree()};
  while (!Lists.empty()) {
    TLabelNodes *List = Lists.back();
    Lists.pop_back();
    if (!List)
      continue;
    std::vector<TLabelNode *> Nodes;
    for (TLabelNode *N : *List)
      Nodes.push_back(N);
    std::map<int32_t, std::pair<bool, bool>> Choice; // by name hash: opened, by its hierarchy
    for (TLabelNode *N : Nodes) {
      if (N->IsTotal() || !N->CanExpand())
        continue;
      const auto [Opened, Hierarchy] = Choice.try_emplace(N->NameHash(), R() % 2 == 0, R() % 2 == 0).first->second;
      if (!Opened)
        continue;
      V.View->ExpandNode(N, Hierarchy ? N->HierarchyButton() != nullptr : N->NextButton() == nullptr);
      if (N->Children())
        Lists.push_back(N->Children());
    }
  }
}

// Random places of three levels with rows on parents too, names and kinds in
// pairs of one hash, random areas, orders and sorts, members hidden (parents
// and children, and children shown again under hidden parents), nodes opened
// at every level or every node opened: the view loaded from its grid file
// counts every member as the saved one, opens the same nodes and holds the
// same cells, which are the facts' sums; members shown, hidden, shown alone
// and hidden through the grid afterwards keep the two views alike.
TEST(GridFileView, RandomViewsComeBackAsSaved) {
  const QStringList Names{u"Ko"_qs, u"MO"_qs, u"Koźdź"_qs, u"Kozdz"_qs, u"NA"_qs, u"La"_qs, u"Ci"_qs, u"DY"_qs, u"x"_qs, u"Zb"_qs};
  const QStringList Kinds{u"Ci"_qs, u"DY"_qs, u"NA"_qs, u"La"_qs, u"k"_qs};
  for (uint32_t Seed = 1; Seed <= 40; ++Seed) {
    SCOPED_TRACE(Seed);
    std::mt19937 R(Seed);
    const auto Uniform = [&R](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(R); };
    std::vector<TPlace> Places;
    std::vector<int32_t> Leaves;
    const auto AddPlace = [&](int32_t Up) {
      const int32_t Id = int32_t(Places.size()) + 1;
      Places.push_back({Id, QStringLiteral("p%1").arg(Id), Up});
      return Id;
    };
    for (int Root = Uniform(2, 4); Root > 0; --Root) {
      const int32_t Top = AddPlace(0);
      for (int Child = Uniform(1, 4); Child > 0; --Child) {
        const int32_t Middle = AddPlace(Top);
        const int Grandchildren = Uniform(0, 3);
        for (int G = 0; G < Grandchildren; ++G)
          Leaves.push_back(AddPlace(Middle));
        if (Grandchildren == 0)
          Leaves.push_back(Middle);
      }
    }
    std::vector<TFact> Facts;
    for (int I = Uniform(100, 300); I > 0; --I)
      Facts.push_back({Uniform(0, 4) ? Leaves[size_t(Uniform(0, int(Leaves.size()) - 1))] : Uniform(1, int(Places.size())),
                       Names[Uniform(0, int(Names.size()) - 1)], Kinds[Uniform(0, int(Kinds.size()) - 1)],
                       Uniform(-400, 400) * 0.25});
    const std::array<TDimGroup, 3> Groups{dgRow, dgRow, Uniform(0, 2) ? dgRow : dgCol};
    TPlacesView Saved(Places, Facts, Groups);
    std::vector<int> Rows{Place, Name};
    if (Groups[Kind] == dgRow)
      Rows.push_back(Kind);
    std::shuffle(Rows.begin(), Rows.end(), R);
    for (size_t I = 0; I < Rows.size(); ++I)
      Saved.View->MoveDim(Rows[I], dgRow, int(I));
    for (int D = 0; D < 3; ++D) {
      TDimensionState &S = Saved.Dim(D);
      S.SetSortType(TDimSortType(Uniform(0, 2)));
      const int Members = S.ViewSize() - 1; // the group "Others" last
      for (int P = 0; P < Members; ++P)
        if (Uniform(0, 99) < (D == Place ? 25 : 15))
          S.SetMemberVisible(P, false);
      for (int P = 0; D == Place && P < Members; ++P)
        if (Uniform(0, 99) < 15)
          S.SetMemberVisible(P, true);
    }
    if (Seed % 4 == 0) {
      for (const TIntegerArray *Area : {&Saved.View->RowDimensions(), &Saved.View->ColumnDimensions()})
        for (int32_t I = 0; I < Area->Count(); ++I)
          Saved.View->ExpandAllNodes(&Saved.Dim(Area->Items(I)));
    } else {
      OpenAtRandom(Saved, R);
    }
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(u"view.vr"_qs);
    Saved.SaveTo(Path);
    TPlacesView Loaded(Places, Facts, {dgRow, dgRow, dgRow});
    TNotices Notices;
    Loaded.LoadFrom(Path);
    EXPECT_EQ(Notices.Texts, QStringList());
    EXPECT_EQ(Loaded.Inclusion(), Saved.Inclusion());
    ExpectSameCells(Saved, Loaded);
    if (::testing::Test::HasFailure())
      return;

    for (int Step = 0; Step < 12; ++Step) {
      const int D = Uniform(0, 2);
      const int P = Uniform(0, Saved.Dim(D).ViewSize() - 2);
      const int Way = Uniform(0, 5);
      const int RowNode = Uniform(0, std::max(0, int(Saved.View->RowNodes().size()) - 1));
      const bool Visible = Uniform(0, 1);
      SCOPED_TRACE(QStringLiteral("step %1: way %2, dimension %3, member %4, row node %5").arg(Step).arg(Way).arg(D).arg(P).arg(RowNode).toStdString());
      for (TPlacesView *V : {&Saved, &Loaded}) {
        if (Way == 4) {
          V->Dim(D).ShowOnlyMember(P);
        } else if (Way == 5) {
          if (TLabelNode *N = V->View->RowNodes().empty() ? nullptr : V->View->RowNodes()[size_t(RowNode)]; N && !N->IsTotal())
            V->View->HideNode(N);
        } else {
          V->Dim(D).SetMemberVisible(P, Visible);
        }
      }
      EXPECT_EQ(Loaded.Inclusion(), Saved.Inclusion());
      EXPECT_EQ(Loaded.Total(), Saved.Total());
    }
    ExpectSameCells(Saved, Loaded);
  }
}

} // namespace
