// Members of a text dimension without a lookup table are named in saved
// layouts by a 32-bit hash of their names, which members may share ("La" and
// "NA"). A layout must hide and open the members it was saved with, never
// another one of the same hash: read from a file by the order of the members
// of one hash, kept in memory exactly; when the members of a hash are not the
// ones saved, the layout says so and leaves them as they are. So too for the
// NULL member of a lookup table and a row that holds the key it is saved with.

#include "GridInfoTestUtil.h"
#include "xhVorantisTestUtil.h"

#include "cube/engine/xhHeaderNodes.h"
#include "platform/rtl/Scope.h"

#include <map>
#include <random>
#include <set>

namespace {

// Fact rows: a name, a kind, an amount.
struct THashFact {
  QString Name;
  QString Kind;
  double Amount;
};

// A view over a cube of the facts: the names and the kinds on the rows.
struct THashView {
  TViewFixture F;
  explicit THashView(const std::vector<THashFact> &Facts) { Open(Facts); }
  void Open(const std::vector<THashFact> &Facts) {
    std::vector<std::vector<Variant>> Rows;
    for (const THashFact &R : Facts)
      Rows.push_back({R.Name, R.Kind, R.Amount});
    F.Cube->SetActive(false);
    F.Cube->DimensionMap()->Clear();
    Data = MakeTable(&F.Owner, QStringLiteral("Facts%1").arg(++Opened_),
                     {{u"Name", ftWideString}, {u"Kind", ftWideString}, {u"Amount", ftFloat}}, Rows);
    F.Cube->SetDataSet(Data);
    AddItem(*F.Cube, QStringLiteral("Name"), ftWideString, dsDimension)->SetDimGroup(dgRow);
    AddItem(*F.Cube, QStringLiteral("Kind"), ftWideString, dsDimension)->SetDimGroup(dgRow);
    AddItem(*F.Cube, QStringLiteral("Amount"), ftFloat, dsSummary);
    F.Cube->SetActive(true);
  }
  // The same number of facts written over the old ones, and read again
  // (the cube stays open, as the view's states do).
  void Refresh(const std::vector<THashFact> &Facts) {
    Data->First();
    for (const THashFact &R : Facts) {
      Data->Edit();
      Data->FieldByName(u"Name"_qs)->SetAsString(R.Name);
      Data->FieldByName(u"Kind"_qs)->SetAsString(R.Kind);
      Data->FieldByName(u"Amount"_qs)->SetAsFloat(R.Amount);
      Data->Post();
      Data->Next();
    }
    F.Cube->RefreshFactTable();
  }
  TDataSet *Data = nullptr;
  int Opened_ = 0;
  TDimensionState &Names() const { return *F.View->DimensionState(0); }
  int Position(const QString &Name) const { return Names().PositionOfName(u'[' + Name + u']'); }
  void Hide(const QString &Name) { Names().SetMemberVisible(Position(Name), false); }
  // The names shown, as "+" and "-" in the order given.
  QString Shown(const QStringList &Of) const {
    QString S;
    for (const QString &Name : Of)
      S += Position(Name) < 0 ? u'?' : Names().IsMemberVisible(Position(Name)) ? u'+' : u'-';
    return S;
  }
  double Total() {
    double V = 0;
    return F.Value(std::vector<int32_t>(size_t(F.View->ActiveCount()), -1), 0, stSum, V) ? V : -1;
  }
  TLabelNode *Row(const QString &Name) const {
    for (TLabelNode *N : *F.View->RowTree())
      if (!N->IsTotal() && N->GetCaption() == Name)
        return N;
    return nullptr;
  }
  // The names whose nodes are open, sorted.
  QStringList Opened() const {
    QStringList Open;
    for (TLabelNode *N : *F.View->RowTree())
      if (!N->IsTotal() && N->IsExpanded())
        Open << N->GetCaption();
    Open.sort();
    return Open;
  }
  QByteArray SaveLayout(TGridSections Sections = TGridSection::CurrentState) {
    TMemoryStream S;
    F.View->SaveToStream(S, Sections, false, {});
    return S.ToBytes();
  }
  void LoadLayout(const QByteArray &Image) {
    TBytesStream S(Image);
    F.View->LoadFromStream(S);
  }
};

// Pairs of names of one hash (the hash of each character's low byte).
struct THashPair {
  const char16_t *A, *B;
};
const THashPair HashPairs[] = {{u"NA", u"La"}, {u"Ba ", u"ła "}, {u"Ci", u"DY"}};

TEST(MembersOfOneHash, TheNamesOfAPairShareTheirHash) {
  for (const THashPair &P : HashPairs)
    EXPECT_EQ(WideStringHash(u'[' + QString::fromUtf16(P.A) + u']'),
              WideStringHash(u'[' + QString::fromUtf16(P.B) + u']'))
        << QString::fromUtf16(P.A).toStdString();
}

// Rows A 1, B 2, x 4 with B hidden: the total is 5 after every road back.
TEST(MembersOfOneHash, TheHiddenMemberComesBackHiddenAndItsTwinShown) {
  enum class TRoad { File, StatesInMemory, StatesThroughAFile, FactsRead };
  const std::pair<TRoad, const char *> Roads[] = {{TRoad::File, "grid file, current state"},
                                                  {TRoad::StatesInMemory, "pivot state in memory"},
                                                  {TRoad::StatesThroughAFile, "pivot state list through a file"},
                                                  {TRoad::FactsRead, "facts read again"}};
  for (const THashPair &P : HashPairs)
    for (const auto &[Road, Name] : Roads) {
      const QString A = QString::fromUtf16(P.A), B = QString::fromUtf16(P.B);
      SCOPED_TRACE(A.toStdString() + "/" + B.toStdString() + ", " + Name);
      const std::vector<THashFact> Facts{{A, u"k"_qs, 1.0}, {B, u"k"_qs, 2.0}, {u"x"_qs, u"k"_qs, 4.0}};
      THashView V(Facts);
      TNotices Notices;
      V.Hide(B);
      ASSERT_EQ(V.Total(), 5);
      switch (Road) {
      case TRoad::File: {
        const QByteArray Image = V.SaveLayout();
        THashView Fresh(Facts);
        Fresh.LoadLayout(Image);
        EXPECT_EQ(Fresh.Shown(QStringList{A, B, u"x"_qs}), u"+-+"_qs);
        EXPECT_EQ(Fresh.Total(), 5);
        break;
      }
      case TRoad::StatesInMemory:
      case TRoad::StatesThroughAFile: {
        V.F.View->SavePivotState(u"s"_qs);
        V.F.View->ShowAllMembers(&V.Names());
        ASSERT_EQ(V.Total(), 7);
        THashView Fresh(Facts);
        THashView &To = Road == TRoad::StatesInMemory ? V : Fresh;
        if (Road == TRoad::StatesThroughAFile)
          Fresh.LoadLayout(V.SaveLayout(TGridSection::PivotStates));
        To.F.View->RestorePivotState(u"s"_qs);
        EXPECT_EQ(To.Shown(QStringList{A, B, u"x"_qs}), u"+-+"_qs);
        EXPECT_EQ(To.Total(), 5);
        break;
      }
      case TRoad::FactsRead:
        V.F.Cube->RefreshFactTable();
        EXPECT_EQ(V.Shown(QStringList{A, B, u"x"_qs}), u"+-+"_qs);
        EXPECT_EQ(V.Total(), 5);
        break;
      }
      EXPECT_EQ(Notices.Texts, QStringList());
    }
}

// A layout read from a file into a cube whose members of that hash are not
// the ones saved: neither member is hidden, and the user is told which.
TEST(MembersOfOneHash, WhenTheMembersOfAHashChangedTheLayoutSaysSo) {
  struct TCase {
    const char *Name;
    std::vector<THashFact> Saved, Loaded;
    TGridSections Mode;
    const char16_t *Shown; // of NA, La, x in the loaded cube
  };
  const TCase Cases[] = {
      {"a twin came since", {{u"La"_qs, u"k"_qs, 2}, {u"x"_qs, u"k"_qs, 4}},
       {{u"NA"_qs, u"k"_qs, 1}, {u"La"_qs, u"k"_qs, 2}, {u"x"_qs, u"k"_qs, 4}}, {}, u"++-"},
      {"the twin hidden went", {{u"NA"_qs, u"k"_qs, 1}, {u"La"_qs, u"k"_qs, 2}, {u"x"_qs, u"k"_qs, 4}},
       {{u"NA"_qs, u"k"_qs, 1}, {u"x"_qs, u"k"_qs, 4}}, {}, u"+?-"},
      // Hidden members only: the shown twin is not listed, so the one entry fits either.
      {"hidden members listed alone", {{u"NA"_qs, u"k"_qs, 1}, {u"La"_qs, u"k"_qs, 2}, {u"x"_qs, u"k"_qs, 4}},
       {{u"NA"_qs, u"k"_qs, 1}, {u"La"_qs, u"k"_qs, 2}, {u"x"_qs, u"k"_qs, 4}}, TGridSection::HiddenMembersOnly,
       u"++-"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    THashView V(C.Saved);
    V.Hide(u"x"_qs);
    V.Hide(V.Position(u"La"_qs) >= 0 ? u"La"_qs : u"NA"_qs);
    const QByteArray Image = V.SaveLayout(C.Mode | TGridSection::CurrentState);
    THashView Loaded(C.Loaded);
    TNotices Notices;
    Loaded.LoadLayout(Image);
    EXPECT_EQ(Loaded.Shown(QStringList{u"NA"_qs, u"La"_qs, u"x"_qs}), QString::fromUtf16(C.Shown));
    ASSERT_EQ(Notices.Texts.size(), 1);
    for (const THashFact &F : C.Loaded) {
      if (F.Name != u"x") {
        EXPECT_TRUE(Notices.Texts.front().contains(u"Name: "_qs + F.Name)) << Notices.Texts.front().toStdString();
      }
    }
  }
}

// Opened nodes are matched by the same hash: from a file both twins open when
// both were, neither (and a notice) when one was; in memory the one opened.
TEST(MembersOfOneHash, OpenedNodesOfTwins) {
  const std::vector<THashFact> Facts{{u"NA"_qs, u"k"_qs, 1}, {u"La"_qs, u"m"_qs, 2}, {u"x"_qs, u"k"_qs, 4}};
  struct TCase {
    const char *Name;
    QStringList Open;
    bool ThroughAFile;
    QStringList Expected;
    bool Notice;
  };
  const TCase Cases[] = {
      {"one twin, through a file", {u"La"_qs}, true, {}, true},
      {"both twins, through a file", {u"La"_qs, u"NA"_qs}, true, {u"La"_qs, u"NA"_qs}, false},
      {"one twin and another, through a file", {u"La"_qs, u"x"_qs}, true, {u"x"_qs}, true},
      {"one twin, in memory", {u"La"_qs}, false, {u"La"_qs}, false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    THashView V(Facts);
    for (const QString &Name : C.Open)
      V.F.View->ExpandNode(V.Row(Name), false);
    ASSERT_EQ(V.Opened(), C.Open);
    V.F.View->SavePivotState(u"s"_qs);
    THashView Fresh(Facts);
    THashView &To = C.ThroughAFile ? Fresh : V;
    if (C.ThroughAFile)
      Fresh.LoadLayout(V.SaveLayout(TGridSection::PivotStates));
    else
      V.F.View->CollapseAllNodes(&V.Names());
    ASSERT_EQ(To.Opened(), QStringList());
    TNotices Notices;
    To.F.View->RestorePivotState(u"s"_qs);
    QStringList Expected = C.Expected;
    EXPECT_EQ(To.Opened(), Expected);
    EXPECT_EQ(Notices.Texts.size(), C.Notice ? 1 : 0);
  }
}

// Random cubes of names drawn from groups of one hash, random members hidden
// and opened: a layout saved whole and loaded into a view over the same cube
// comes back exactly; a pivot state in memory comes back exactly also after
// the facts were read again in another order (the member numbers follow the
// facts); a layout of hidden members only never hides a member that was not.
// (A file read into a cube whose members came in another order is beyond
// what its hashes can tell: the k-th entry of a hash takes the k-th member.)
TEST(MembersOfOneHash, RandomLayoutsComeBackAsSaved) {
  // Two-letter names by hash, each group without names equal but for case.
  std::map<int32_t, QStringList> ByHash;
  for (char16_t C1 = u'A'; C1 <= u'z'; ++C1)
    for (char16_t C2 = u'A'; C2 <= u'z'; ++C2) {
      const QString Name = QString(QChar(C1)) + QChar(C2);
      QStringList &Group = ByHash[WideStringHash(u'[' + Name + u']')];
      if (QChar(C1).isLetter() && QChar(C2).isLetter() &&
          std::none_of(Group.begin(), Group.end(), [&](const QString &N) { return N.compare(Name, Qt::CaseInsensitive) == 0; }))
        Group << Name;
    }
  std::vector<QStringList> Groups;
  for (const auto &[Hash, Names] : ByHash)
    if (Names.size() >= 3)
      Groups.push_back(Names);
  ASSERT_GT(Groups.size(), 20u);
  for (uint32_t Seed = 1; Seed <= 20; ++Seed) {
    SCOPED_TRACE(Seed);
    std::mt19937 R(Seed);
    QStringList Names;
    while (Names.size() < 24) {
      const QStringList &G = Groups[R() % Groups.size()];
      for (int K = 0, N = 1 + int(R() % 3); K < N; ++K)
        if (const QString &Name = G[int(R() % G.size())]; !Names.contains(Name, Qt::CaseInsensitive))
          Names << Name;
    }
    std::vector<THashFact> Facts;
    for (int I = 0; I < 200; ++I)
      Facts.push_back({Names[int(R() % Names.size())], R() % 2 ? u"k"_qs : u"m"_qs, double(R() % 100)});
    THashView V(Facts);
    QStringList Hidden;
    for (const QString &Name : Names)
      if (R() % 3 == 0) {
        V.Hide(Name);
        Hidden << Name;
      }
    for (const QString &Name : Names)
      if (R() % 4 == 0 && !Hidden.contains(Name))
        V.F.View->ExpandNode(V.Row(Name), false);
    const QString Shown = V.Shown(Names);
    const QStringList Opened = V.Opened();
    const double Total = V.Total();
    TNotices Notices;

    // Through a file into a view over the same cube: every member as it was;
    // an opened node of a hash shared with a closed one is left closed and named.
    THashView Fresh(Facts);
    Fresh.LoadLayout(V.SaveLayout());
    EXPECT_EQ(Fresh.Shown(Names), Shown);
    EXPECT_EQ(Fresh.Total(), Total);
    for (const QString &Name : Fresh.Opened())
      EXPECT_TRUE(Opened.contains(Name)) << Name.toStdString();
    for (const QString &Name : Opened) {
      if (!Fresh.Opened().contains(Name)) {
        EXPECT_TRUE(!Notices.Texts.isEmpty() && Notices.Texts.back().contains(u"Name: "_qs + Name)) << Name.toStdString();
      }
    }
    Notices.Texts.clear();

    // In memory, after the facts were read again in another order.
    const QByteArray HiddenOnly = V.SaveLayout(TGridSection::CurrentState | TGridSection::HiddenMembersOnly);
    V.F.View->SavePivotState(u"s"_qs);
    V.Refresh(std::vector<THashFact>(Facts.rbegin(), Facts.rend()));
    V.F.View->ShowAllMembers(&V.Names());
    V.F.View->CollapseAllNodes(&V.Names());
    ASSERT_NE(V.Shown(Names), Shown);
    V.F.View->RestorePivotState(u"s"_qs);
    EXPECT_EQ(V.Shown(Names), Shown);
    EXPECT_EQ(V.Total(), Total);
    EXPECT_EQ(V.Opened(), Opened);
    EXPECT_EQ(Notices.Texts, QStringList());

    // Hidden members only: a member is hidden only when it was, and a shown
    // member it could not be told from is named in the notice.
    THashView Partial(Facts);
    Partial.LoadLayout(HiddenOnly);
    const QString Loaded = Partial.Shown(Names);
    for (int I = 0; I < Names.size(); ++I) {
      const bool Named = !Notices.Texts.isEmpty() && Notices.Texts.back().contains(u"Name: "_qs + Names[I]);
      EXPECT_TRUE(Loaded[I] == Shown[I] || (Loaded[I] == u'+' && Named)) << Names[I].toStdString();
    }
  }
}

// Random facts over names and kinds of shared hashes, written in any case (one
// member without regard to case), random members of both dimensions hidden:
// after a grid file is loaded into a fresh view over the same rows, every
// visible cell, row, column and the grand total equal a plain map over the
// facts less the hidden members.
TEST(MembersOfOneHash, VisibleTotalsAfterAFileEqualAMapOfTheFacts) {
  const QStringList Names{u"NA"_qs, u"La"_qs, u"Ci"_qs, u"DY"_qs, u"Ba "_qs, u"ła "_qs, u"x"_qs, u"Zb"_qs};
  const QStringList Kinds{u"Ci"_qs, u"DY"_qs, u"La"_qs, u"NA"_qs, u"k"_qs};
  const auto Spelled = [](const QString &S, uint32_t Bits) {
    QString T = S;
    for (int I = 0; I < T.size(); ++I)
      T[I] = Bits >> I & 1 ? T[I].toLower() : T[I].toUpper();
    return T;
  };
  for (uint32_t Seed = 1; Seed <= 25; ++Seed) {
    SCOPED_TRACE(Seed);
    std::mt19937 R(Seed);
    // Each name and kind first as written, so the members of a pair share their hash.
    std::vector<THashFact> Facts;
    for (int I = 0; I < Names.size(); ++I)
      Facts.push_back({Names[I], Kinds[I % Kinds.size()], double(R() % 1000) / 4});
    std::shuffle(Facts.begin(), Facts.end(), R);
    for (int I = 0, N = 20 + int(R() % 120); I < N; ++I)
      Facts.push_back({Spelled(Names[int(R() % Names.size())], R()), Spelled(Kinds[int(R() % Kinds.size())], R()),
                       double(R() % 1000) / 4});
    // Members are named by the first spelling the facts give.
    std::map<QString, QString> Caption, KindCaption;
    for (const THashFact &F : Facts) {
      Caption.emplace(F.Name.toCaseFolded(), F.Name);
      KindCaption.emplace(F.Kind.toCaseFolded(), F.Kind);
    }
    THashView V(Facts);
    TDimensionState &KindState = *V.F.View->DimensionState(1);
    const auto KindPosition = [&](const QString &Folded) {
      return KindState.PositionOfName(u'[' + KindCaption.at(Folded) + u']');
    };
    std::set<QString> HiddenNames, HiddenKinds;
    for (const auto &[Folded, Shown] : Caption)
      if (R() % 3 == 0) {
        V.Hide(Shown);
        if (!V.Names().IsMemberVisible(V.Position(Shown)))
          HiddenNames.insert(Folded);
      }
    for (const auto &[Folded, Shown] : KindCaption)
      if (R() % 3 == 0) {
        KindState.SetMemberVisible(KindPosition(Folded), false);
        if (!KindState.IsMemberVisible(KindPosition(Folded)))
          HiddenKinds.insert(Folded);
      }
    // The reference: by folded name and kind, "" standing for every one.
    std::map<std::pair<QString, QString>, double> Expected;
    for (const THashFact &F : Facts) {
      const QString N = F.Name.toCaseFolded(), K = F.Kind.toCaseFolded();
      if (HiddenNames.count(N) || HiddenKinds.count(K))
        continue;
      for (const auto &Cell :
           {std::pair(N, K), std::pair(N, QString()), std::pair(QString(), K), std::pair(QString(), QString())})
        Expected[Cell] += F.Amount;
    }
    THashView Fresh(Facts);
    TNotices Notices;
    Fresh.LoadLayout(V.SaveLayout());
    EXPECT_EQ(Notices.Texts, QStringList());
    TDimensionState &FreshKinds = *Fresh.F.View->DimensionState(1);
    std::set<QString> NamesOf{QString()}, KindsOf{QString()};
    for (const THashFact &F : Facts) {
      NamesOf.insert(F.Name.toCaseFolded());
      KindsOf.insert(F.Kind.toCaseFolded());
    }
    for (const QString &N : NamesOf)
      for (const QString &K : KindsOf) {
        const int NP = N.isEmpty() ? -1 : Fresh.Position(Caption.at(N));
        const int KP = K.isEmpty() ? -1 : FreshKinds.PositionOfName(u'[' + KindCaption.at(K) + u']');
        ASSERT_TRUE(N.isEmpty() || NP >= 0) << N.toStdString();
        ASSERT_TRUE(K.isEmpty() || KP >= 0) << K.toStdString();
        const bool Shown = (NP < 0 || Fresh.Names().IsMemberVisible(NP)) && (KP < 0 || FreshKinds.IsMemberVisible(KP));
        EXPECT_EQ(Shown, !HiddenNames.count(N) && !HiddenKinds.count(K)) << N.toStdString() << "/" << K.toStdString();
        if (!Shown)
          continue;
        double Value = 0;
        if (!Fresh.F.Value(Fresh.F.At({{0, NP}, {1, KP}}), 0, stSum, Value))
          Value = 0;
        const auto It = Expected.find({N, K});
        EXPECT_DOUBLE_EQ(Value, It == Expected.end() ? 0.0 : It->second) << N.toStdString() << "/" << K.toStdString();
      }
  }
}

// A lookup table's row may hold the key the NULL member is saved with: a
// layout read from a file hides exactly the member that was hidden, and the
// shown totals are the facts' without it.
TEST(MembersOfOneKey, TheNullMemberAndARowOfItsKeyThroughAFile) {
  const Variant N = Variant::Null();
  struct TCase {
    const char *Name;
    TFieldType Type;
    std::vector<std::vector<Variant>> Table; // Id, Name
    std::vector<std::vector<Variant>> Facts; // Id, Amount
    const char16_t *Hide;
    double Total;
  };
  const TCase Cases[] = {
      {"integer keys, the NULL member hidden", ftInteger, {{INT_MIN, u"min"_qs}, {7, u"seven"_qs}},
       {{INT_MIN, 1.0}, {N, 2.0}, {7, 4.0}, {N, 8.0}}, u"--- Null ---", 5},
      {"integer keys, the row hidden", ftInteger, {{INT_MIN, u"min"_qs}, {7, u"seven"_qs}},
       {{INT_MIN, 1.0}, {N, 2.0}, {7, 4.0}, {N, 8.0}}, u"min", 14},
      {"text keys, the NULL member hidden", ftWideString, {{u". "_qs, u"dot"_qs}, {u"a"_qs, u"A"_qs}},
       {{u". "_qs, 1.0}, {N, 2.0}, {u"a"_qs, 4.0}}, u"--- Null ---", 5},
      {"text keys, the row hidden", ftWideString, {{u". "_qs, u"dot"_qs}, {u"a"_qs, u"A"_qs}},
       {{u". "_qs, 1.0}, {N, 2.0}, {u"a"_qs, 4.0}}, u"dot", 6},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Open = [&](TViewFixture &F) {
      TDataSet *Facts = MakeTable(&F.Owner, u"Facts"_qs, {{u"Id", C.Type}, {u"Amount", ftFloat}}, C.Facts);
      TDataSet *Table = MakeTable(&F.Owner, u"Keys"_qs, {{u"Id", C.Type}, {u"Name", ftWideString}}, C.Table);
      F.Cube->SetDataSet(Facts);
      TDimSum *Id = AddItem(*F.Cube, u"Id"_qs, C.Type, dsDimension);
      Id->SetDimGroup(dgRow);
      F.Cube->SetLookupTable(Id, Table, u"Id"_qs, u"Name"_qs, QString());
      AddItem(*F.Cube, u"Amount"_qs, ftFloat, dsSummary);
      F.Cube->Options()->SetDimMemberIsNull(dnCreateEmptyMember);
      F.Cube->SetActive(true);
    };
    const auto Shown = [](TViewFixture &F) {
      std::map<QString, bool> Members;
      TDimensionState &S = *F.View->DimensionState(0);
      for (int P = 0; P < S.ViewSize(); ++P)
        Members[S.GetMemberCaption(P)] = S.IsMemberVisible(P);
      return Members;
    };
    TViewFixture Saved;
    Open(Saved);
    TDimensionState &S = *Saved.View->DimensionState(0);
    for (int P = 0; P < S.ViewSize(); ++P)
      if (S.GetMemberCaption(P) == QString::fromUtf16(C.Hide))
        S.SetMemberVisible(P, false);
    double Total = 0;
    ASSERT_TRUE(Saved.Value(std::vector<int32_t>(size_t(Saved.View->ActiveCount()), -1), 0, stSum, Total));
    ASSERT_EQ(Total, C.Total);
    TMemoryStream Image;
    Saved.View->SaveToStream(Image, TGridSection::CurrentState, false, {});
    TViewFixture Loaded;
    Open(Loaded);
    TNotices Notices;
    TBytesStream Read(Image.ToBytes());
    Loaded.View->LoadFromStream(Read);
    EXPECT_EQ(Shown(Loaded), Shown(Saved));
    EXPECT_TRUE(Loaded.Value(std::vector<int32_t>(size_t(Loaded.View->ActiveCount()), -1), 0, stSum, Total));
    EXPECT_EQ(Total, C.Total);
    EXPECT_EQ(Notices.Texts, QStringList());
  }
}

} // namespace
