#include "cube/grid/xhDimValuesForm.h"

#include "DialogTestSupport.h"
#include "cube/engine/gui/xhTreeView.h"
#include "platform/gui/Button.h"
#include "tests/AllocationCount.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <map>
#include <random>

using namespace DialogTest;

KELMO_COUNT_ALLOCATIONS()

namespace {

TEST(MemberMask, MatchesPiecesInOrderIgnoringCase) {
  struct Case {
    const char *Mask, *Caption;
    bool Match;
  } Cases[] = {
      {"ab", "Abbey", true},  {"ab", "ABC", true},   {"ab", "Cab", false}, {"%ab", "Cab", true},
      {"a%c", "abc", true},   {"a%c", "a-c-d", true}, {"a%c", "AC", true},  {"a%c", "ca", false},
      {"", "anything", true}, {"%", "x", true},      {"a%b%b", "ab", false}, {"a%b%b", "abxb", true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::string(C.Mask) + " / " + C.Caption);
    EXPECT_EQ(MatchesMemberMask(QString::fromLatin1(C.Caption), QString::fromLatin1(C.Mask)), C.Match);
  }
}

// product on the rows: Fruit (Apple, Banana) and Veg (Carrot, Cabbage); region on the columns.
TSyntheticCube MembersCube() {
  TSyntheticCube C;
  C.Dims = {{u"product"_qs, 6, dgRow, {-1, -1, 0, 0, 1, 1}, dsDatabase,
             {u"Fruit"_qs, u"Veg"_qs, u"Apple"_qs, u"Banana"_qs, u"Carrot"_qs, u"Cabbage"_qs}},
            {u"region"_qs, 2, dgCol}};
  C.Summaries = {u"amount"_qs};
  C.Rows = 8;
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = 2 + R % 4;
    M[1] = R % 2;
    V[0] = R;
  };
  return C;
}

class DimValuesTest : public GuiTest::Fixture {
protected:
  DimValuesTest() {
    Codes(F.Grid);
    Form.resize(640, 480);
  }
  TDimensionState *State() { return F.View->DimensionState(0); }
  void Open() {
    Form.Init(State());
    Form.show();
    QApplication::processEvents();
  }
  TTreeNode *InTr(const char *Text) { return Find(Form.Tr, QString::fromLatin1(Text)); }
  TTreeNode *InGroups(const char *Text) { return Find(Form.GroupTree, QString::fromLatin1(Text)); }
  // The tree as text: captions with children in brackets, "-" before an unchecked node.
  static QString Shape(TCustomTreeView *Tree) {
    QString S;
    const auto Walk = [&](auto &Self, TTreeNode *N) -> void {
      if (static_cast<TxhTreeNode *>(N)->CheckState == cbUnchecked)
        S += u'-';
      S += N->Text();
      if (N->HasChildren()) {
        S += u'(';
        for (int I = 0; I < N->Count(); ++I)
          Self(Self, N->Item(I));
        S += u')';
      }
      S += u' ';
    };
    for (int I = 0; I < Tree->Items().TopLevelCount(); ++I)
      Walk(Walk, Tree->Items().TopLevelItem(I));
    return S.trimmed();
  }
  void Press(QToolButton *B) { GuiTest::Click(B, B->rect().center()); }

  TViewFixture F{MembersCube()};
  TDimValuesFRM Form;
};

TEST_F(DimValuesTest, TreesShowUngroupedMembersUnderTheirAncestorsAndTheGroups) {
  Open();
  EXPECT_EQ(Shape(Form.Tr), u"Fruit(Apple Banana ) Veg(Carrot Cabbage )"_qs);
  EXPECT_EQ(Shape(Form.GroupTree), u"Others"_qs);
  EXPECT_EQ(Form.SortCombo->count(), 4);
  EXPECT_EQ(Form.SortCombo->itemText(3), u"Custom sort"_qs);
  EXPECT_EQ(Form.windowTitle(), u"Dimension editor  -  product"_qs);
  Form.DisplayNameEdit->setText(u"Goods"_qs);
  EXPECT_EQ(Form.windowTitle(), u"Dimension editor  -  Goods"_qs);
}

TEST_F(DimValuesTest, SortComboShowsItsWholeTextsInAnyFontAndSize) {
  for (const int Points : {0, 16}) {
    SCOPED_TRACE(Points);
    if (Points > 0) {
      QFont Large = Form.font();
      Large.setPointSize(Points);
      Form.setFont(Large);
    }
    Open();
    Form.resize(200, 150); // the layout's minimum decides
    QApplication::processEvents();
    EXPECT_EQ(ClippedComboItems(Form.SortCombo), QStringList());
  }
}

TEST_F(DimValuesTest, MembersMoveIntoAGroupAndBackByDragging) {
  Open();
  DragOnto(Form.Tr, InTr("Apple"), Form.GroupTree, InGroups("Others"));
  EXPECT_EQ(Shape(Form.Tr), u"Fruit(Banana ) Veg(Carrot Cabbage )"_qs);
  EXPECT_EQ(Shape(Form.GroupTree), u"Others(Fruit(Apple ) )"_qs);
  DragOnto(Form.Tr, InTr("Banana"), Form.GroupTree, InGroups("Apple"));
  EXPECT_EQ(Shape(Form.Tr), u"Veg(Carrot Cabbage )"_qs) << "the emptied ancestor goes";
  EXPECT_EQ(Shape(Form.GroupTree), u"Others(Fruit(Apple Banana ) )"_qs);

  DragOnto(Form.GroupTree, InGroups("Others"), Form.Tr, InTr("Veg"));
  EXPECT_EQ(Shape(Form.GroupTree), u"Others(Fruit(Apple Banana ) )"_qs) << "a top-level group stays";
  DragOnto(Form.GroupTree, InGroups("Banana"), Form.Tr, InTr("Veg"));
  EXPECT_EQ(Shape(Form.Tr), u"Fruit(Banana ) Veg(Carrot Cabbage )"_qs);
  EXPECT_EQ(Shape(Form.GroupTree), u"Others(Fruit(Apple ) )"_qs);
  DragOnto(Form.Tr, InTr("Carrot"), Form.Tr, InTr("Veg"));
  EXPECT_EQ(Shape(Form.Tr), u"Fruit(Banana ) Veg(Carrot Cabbage )"_qs) << "no drop within one tree";
}

TEST_F(DimValuesTest, DeletingOthersMovesItsMembersBackAndKeepsItsNode) {
  State()->MoveMembersToGroup({State()->PositionOfMember(2), State()->PositionOfMember(4)}, 0);
  Open();
  EXPECT_EQ(Shape(Form.GroupTree), u"Others(Fruit(Apple ) Veg(Carrot ) )"_qs);
  Press(Form.tbNewGroup);
  ASSERT_TRUE(Form.GroupTree->IsEditing());
  GuiTest::PressKey(Form.GroupTree->Editor(), Qt::Key_Escape);
  ClickNode(Form.GroupTree, InGroups("Others"));
  Press(Form.tbDeleteItem);
  EXPECT_EQ(Shape(Form.Tr), u"Fruit(Apple Banana ) Veg(Carrot Cabbage )"_qs);
  EXPECT_EQ(Shape(Form.GroupTree), u"Others --- New group ---"_qs);
  ClickNode(Form.GroupTree, InGroups("--- New group ---"));
  Press(Form.tbDeleteItem);
  EXPECT_EQ(Shape(Form.GroupTree), u"Others"_qs);
}

TEST_F(DimValuesTest, ChecksSelectAllNoneAndInverse) {
  Open();
  GuiTest::Click(Form.Tr->viewport(), CheckPoint(Form.Tr, InTr("Apple")));
  EXPECT_EQ(Shape(Form.Tr), u"Fruit(-Apple Banana ) Veg(Carrot Cabbage )"_qs);
  Press(Form.tbInverse);
  // Fruit is partly checked: its member stays visible.
  EXPECT_EQ(Shape(Form.Tr), u"Fruit(Apple -Banana ) -Veg(-Carrot -Cabbage )"_qs);
  const auto Visible = [&](const char *Text) { return Form.MemberVisible(static_cast<TDimMember *>(InTr(Text)->Data())); };
  EXPECT_TRUE(Visible("Fruit"));
  EXPECT_FALSE(Visible("Veg"));
  EXPECT_FALSE(Visible("Banana"));
  Press(Form.tbSelectNone);
  EXPECT_FALSE(Visible("Fruit"));
  Press(Form.tbSelectAll);
  EXPECT_EQ(Shape(Form.Tr), u"Fruit(Apple Banana ) Veg(Carrot Cabbage )"_qs);
  EXPECT_TRUE(Visible("Cabbage"));
}

// Each button changes all 100,000 members; the member tree's model tells its view
// of that in a signal or two, not one per member (a look-up of the member's row each,
// seconds on a large dimension).
class DimValuesLarge : public GuiTest::Fixture {
protected:
  // Members leaves, under Parents parents when there are any (leaf I under parent I % Parents).
  static TSyntheticCube MembersCube(int Members, int Parents = 0) {
    TSyntheticCube C;
    std::vector<int32_t> ParentOf(size_t(Parents), -1);
    QStringList Captions;
    for (int I = 0; I < Parents; ++I)
      Captions << QStringLiteral("Group %1").arg(I);
    for (int I = 0; I < Members; ++I) {
      Captions << QStringLiteral("Customer %1").arg(I);
      if (Parents)
        ParentOf.push_back(I % Parents);
    }
    C.Dims = {{u"customer"_qs, Parents + Members, dgRow, ParentOf, dsDatabase, Captions}};
    C.Summaries = {u"amount"_qs};
    C.Rows = Members;
    C.Row = [Parents](int32_t R, int32_t *M, double *V) {
      M[0] = Parents + R;
      V[0] = R;
    };
    return C;
  }
  // The texts of the tree's nodes in index order.
  static QStringList Texts(TCustomTreeView *Tree) {
    QStringList Result;
    for (TTreeNode *Node = Tree->Items().GetFirstNode(); Node; Node = Node->GetNext())
      Result << Node->Text();
    return Result;
  }
};

// Opening on 100,000 members makes no heap block per member: no Qt item (an
// item and its private part per member made opening ten times slower than a
// plain view of the same members), no node of its own block, and no copy of
// the member tree before the first change.
TEST_F(DimValuesLarge, OpeningOnAHundredThousandMembersMakesNoBlockPerMember) {
  if (!TAllocationCount::Active())
    GTEST_SKIP() << "the sanitizer owns the heap: nothing to count";
  constexpr int Members = 100000;
  TViewFixture F(MembersCube(Members));
  TDimensionState *State = F.View->DimensionState(0);
  TDimValuesFRM Form;
  const TAllocationCount Count;
  Form.Init(State);
  EXPECT_LT(Count.Made(), size_t(Members) / 20);
  const QStringList Shown = Texts(Form.Tr);
  ASSERT_EQ(Shown.size(), Members);
  for (int I = 0; I < Members; I += 9973)
    EXPECT_EQ(Shown[I], QStringLiteral("Customer %1").arg(I));
}

// Dragging a parent of 2,000 members into a group moves them all, and each tree
// hears of it once, not once a member (a row inserted or removed each).
TEST_F(DimValuesLarge, DraggingManyMembersIntoAGroupTellsEachTreeOnce) {
  constexpr int Members = 2000;
  TViewFixture F(MembersCube(Members, 2));
  TDimValuesFRM Form;
  Form.resize(640, 480);
  Form.Init(F.View->DimensionState(0));
  Form.show();
  QApplication::processEvents();
  const QStringList Before = Texts(Form.Tr);
  int Signals = 0;
  for (TCustomTreeView *Tree : {static_cast<TCustomTreeView *>(Form.Tr), static_cast<TCustomTreeView *>(Form.GroupTree)}) {
    QAbstractItemModel *Model = Tree->model();
    QObject::connect(Model, &QAbstractItemModel::rowsInserted, [&] { ++Signals; });
    QObject::connect(Model, &QAbstractItemModel::rowsRemoved, [&] { ++Signals; });
    QObject::connect(Model, &QAbstractItemModel::dataChanged, [&] { ++Signals; });
    QObject::connect(Model, &QAbstractItemModel::layoutChanged, [&] { ++Signals; });
    QObject::connect(Model, &QAbstractItemModel::modelReset, [&] { ++Signals; });
  }
  DragOnto(Form.Tr, Find(Form.Tr, u"Group 0"_qs), Form.GroupTree, Find(Form.GroupTree, u"Others"_qs));
  EXPECT_LE(Signals, 4);
  // Group 0's members (the even customers) left the member tree for the group, in their order.
  QStringList Moved, Stayed;
  for (const QString &Text : Before)
    (Text == u"Group 0"_qs || (Text.startsWith(u"Customer "_qs) && Text.mid(9).toInt() % 2 == 0) ? Moved : Stayed) << Text;
  EXPECT_EQ(Texts(Form.Tr), Stayed);
  EXPECT_EQ(Texts(Form.GroupTree), QStringList{u"Others"_qs} + Moved);
}

// Seeded random check marks on a member tree under parents (leaves and parents
// clicked, check all, uncheck all and inverse pressed, the trees built again)
// land after OK on the state's members exactly as a plain map of the clicks
// says; with the state's member positions in date (the marks wait by
// position) and out of date, and with a drag into a group first or among the
// clicks (the marks so far go into the copy the drag makes).
TEST_F(DimValuesLarge, RandomChecksAgreeWithAPlainMapOfTheClicks) {
  constexpr int Members = 240, Parents = 6;
  for (uint32_t Seed = 1; Seed <= 12; ++Seed) {
    SCOPED_TRACE(Seed);
    std::mt19937 Random(Seed);
    TViewFixture F(MembersCube(Members, Parents));
    TDimensionState *State = F.View->DimensionState(0);
    const bool Stale = Seed % 2 == 0, DragFirst = Seed % 3 == 0, DragAmong = Seed % 4 < 2;
    if (Stale)
      State->Members().Items(0)->Position = -1;
    TDimValuesFRM Form;
    Form.resize(640, 480);
    Form.Init(State);
    Form.show();
    QApplication::processEvents();
    // Every member's visibility by caption, as the clicks make it.
    std::map<QString, bool> Visible;
    for (int I = 0; I < Parents; ++I)
      Visible[QStringLiteral("Group %1").arg(I)] = true;
    for (int I = 0; I < Members; ++I)
      Visible[QStringLiteral("Customer %1").arg(I)] = true;
    const auto DragOneAway = [&] {
      DragOnto(Form.Tr, Find(Form.Tr, QStringLiteral("Customer %1").arg(Random() % Members)), Form.GroupTree,
               Find(Form.GroupTree, u"Others"_qs));
    };
    if (DragFirst)
      DragOneAway();
    const auto LeavesUnder = [](TTreeNode *Node) {
      std::vector<TTreeNode *> Leaves;
      for (int I = 0; I < Node->Count(); ++I)
        Leaves.push_back(Node->Item(I));
      return Leaves;
    };
    for (int Step = 0; Step < 60; ++Step) {
      std::vector<TTreeNode *> Nodes;
      for (TTreeNode *N = Form.Tr->Items().GetFirstNode(); N; N = N->GetNext())
        Nodes.push_back(N);
      // Mostly single clicks, parents among them; with DragAmong a drag half way
      // and only clicks after it (a button would set every member again).
      const uint32_t Pick = !DragAmong || Step < 30 ? Random() % 40 : Step == 30 ? 3 : 5 + Random() % 35;
      switch (Pick) {
      case 0:
      case 1: {
        const bool On = Pick == 0;
        (On ? Form.tbSelectAll : Form.tbSelectNone)->click();
        for (TTreeNode *N : Nodes)
          Visible[N->Text()] = On;
        break;
      }
      case 2:
        Form.tbInverse->click();
        for (TTreeNode *N : Nodes)
          if (!N->HasChildren())
            Visible[N->Text()] = !Visible[N->Text()];
        // A parent stays visible while any of its leaves is.
        for (TTreeNode *N : Nodes)
          if (N->HasChildren()) {
            bool Any = false;
            for (TTreeNode *Leaf : LeavesUnder(N))
              Any = Any || Visible[Leaf->Text()];
            Visible[N->Text()] = Any;
          }
        break;
      case 4:
        // The trees built again, their marks taken from the members as the dialog has them.
        Form.tbApplyFilter->click();
        break;
      case 3:
        if (DragAmong) {
          DragOneAway();
          break;
        }
        [[fallthrough]];
      default: {
        std::vector<TTreeNode *> Candidates;
        for (TTreeNode *N : Nodes)
          if (N->HasChildren() == (Pick < 12))
            Candidates.push_back(N);
        TTreeNode *N = Candidates[Random() % Candidates.size()];
        GuiTest::Click(Form.Tr->viewport(), CheckPoint(Form.Tr, N));
        if (!N->HasChildren()) {
          Visible[N->Text()] = !Visible[N->Text()];
          break;
        }
        // A parent unchecks when all its leaves are checked, else checks; its leaves follow.
        bool All = true;
        for (TTreeNode *Leaf : LeavesUnder(N))
          All = All && Visible[Leaf->Text()];
        Visible[N->Text()] = !All;
        for (TTreeNode *Leaf : LeavesUnder(N))
          Visible[Leaf->Text()] = !All;
      }
      }
    }
    Form.btnOK->click();
    ASSERT_EQ(Form.ModalResult(), mrOk);
    // Every leaf (moved into a group or not) and every parent outside the groups.
    int Compared = 0;
    for (int P = 0; P < State->ViewSize(); ++P) {
      const TDimMember *M = State->MemberAt(P);
      if (const auto It = Visible.find(M->Caption); It != Visible.end() && (M->ChildCount() == 0 || !M->Parent)) {
        EXPECT_EQ(State->IsMemberVisible(P), It->second) << M->Caption.toStdString();
        ++Compared;
      }
    }
    EXPECT_EQ(Compared, Members + Parents);
  }
}

// A tree built in an order comes out as sorting it again leaves it, whichever
// levels the members' own order already keeps (the parents do by name, their
// leaves "Customer 0", "Customer 6", "Customer 12" do not; a lookup
// dimension sorts by caption).
TEST_F(DimValuesLarge, BuiltTreesComeOutSorted) {
  TSyntheticCube C = MembersCube(60, 6);
  C.Dims[0].Lookup = true;
  TViewFixture F(C);
  TDimValuesFRM Form;
  Form.resize(640, 480);
  Form.Init(F.View->DimensionState(0));
  Form.show();
  QApplication::processEvents();
  const auto BuildEachWay = [&] {
    for (TDimSortType Sort : {dsDatabase, dsNameAsc, dsNameDesc}) {
      SCOPED_TRACE(Sort);
      Form.SortCombo->setCurrentIndex(Sort);
      Form.tbApplyFilter->click();
      const QStringList Built = Texts(Form.Tr);
      Form.Sort();
      EXPECT_EQ(Built, Texts(Form.Tr));
    }
  };
  BuildEachWay();
  // Into a group and back: the member returns under a copy of its parent, at
  // the end of the member list, and joins its parent's node late.
  DragOnto(Form.Tr, Find(Form.Tr, u"Customer 6"_qs), Form.GroupTree, Find(Form.GroupTree, u"Others"_qs));
  DragOnto(Form.GroupTree, Find(Form.GroupTree, u"Customer 6"_qs), Form.Tr, Find(Form.Tr, u"Group 3"_qs));
  ASSERT_TRUE(Find(Form.Tr, u"Customer 6"_qs));
  BuildEachWay();
}

TEST_F(DimValuesLarge, ButtonsOnAHundredThousandMembersSendNoSignalPerMember) {
  constexpr int Members = 100000;
  TSyntheticCube C;
  C.Dims = {{u"customer"_qs, Members, dgRow}};
  C.Summaries = {u"amount"_qs};
  C.Rows = Members;
  C.Row = [](int32_t R, int32_t *M, double *V) {
    M[0] = R;
    V[0] = R;
  };
  TViewFixture F(C);
  TDimensionState *State = F.View->DimensionState(0);
  struct TCase {
    const char *Name;
    bool VisibleBefore;
    QToolButton *TDimValuesFRM::*Button;
    bool VisibleAfter;
  } Cases[] = {{"check all", false, &TDimValuesFRM::tbSelectAll, true},
               {"uncheck all", true, &TDimValuesFRM::tbSelectNone, false},
               {"inverse", true, &TDimValuesFRM::tbInverse, false}};
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    State->Members().SetAllVisible(Case.VisibleBefore);
    TDimValuesFRM Form;
    Form.resize(640, 480);
    Form.Init(State);
    Form.show();
    QApplication::processEvents();
    int Signals = 0;
    QObject::connect(Form.Tr->model(), &QAbstractItemModel::dataChanged, [&] { ++Signals; });
    QObject::connect(Form.Tr->model(), &QAbstractItemModel::layoutChanged, [&] { ++Signals; });
    (Form.*Case.Button)->click();
    QApplication::processEvents();
    EXPECT_LE(Signals, 2);
    int Agreeing = 0;
    for (TTreeNode *N = Form.Tr->Items().GetFirstNode(); N; N = N->GetNext())
      Agreeing += (static_cast<TxhTreeNode *>(N)->CheckState == cbChecked) == Case.VisibleAfter;
    EXPECT_EQ(Agreeing, Members);
    Form.btnOK->click();
    int Applied = 0;
    for (int P = 0; P < State->ViewSize(); ++P)
      Applied += State->MemberAt(P)->Index >= 0 && State->IsMemberVisible(P) == Case.VisibleAfter;
    EXPECT_EQ(Applied, Members);
  }
}

TEST_F(DimValuesTest, SortsAndTheFilterMask) {
  Open();
  struct Case {
    TDimSortType Sort;
    const char *Shape;
  } Cases[] = {{dsNameDesc, "Veg(Cabbage Carrot ) Fruit(Banana Apple )"},
               {dsCustom, "Veg(Cabbage Carrot ) Fruit(Banana Apple )"}, // no handler: unchanged
               {dsNameAsc, "Fruit(Apple Banana ) Veg(Carrot Cabbage )"}, // integer keys: by key
               {dsDatabase, "Fruit(Apple Banana ) Veg(Carrot Cabbage )"}};
  for (const Case &C : Cases) {
    Form.SortCombo->setCurrentIndex(C.Sort);
    Form.Sort();
    EXPECT_EQ(Shape(Form.Tr), QString::fromLatin1(C.Shape)) << C.Sort;
    // Built anew from the members (in database order), the tree comes out the same,
    // but for the custom order, which without a handler leaves the members' own.
    Form.tbApplyFilter->click();
    EXPECT_EQ(Shape(Form.Tr), QString::fromLatin1(C.Sort == dsCustom ? Cases[3].Shape : C.Shape)) << C.Sort;
  }
  Form.tbSwitchFilterPanel->click();
  EXPECT_TRUE(Form.FilterPanel->isVisible());
  Form.FilterEdit->setText(u"%a%e"_qs);
  GuiTest::PressKey(Form.FilterEdit, Qt::Key_Return);
  EXPECT_EQ(Shape(Form.Tr), u"Fruit(Apple ) Veg(Cabbage )"_qs);
}

// Runs the dialog as the grid opens it, with Steps on the open form.
TModalResult RunDialog(TDimensionState *State, const std::function<void(TDimValuesFRM &)> &Steps) {
  QTimer::singleShot(0, [&] {
    auto *Form = qobject_cast<TDimValuesFRM *>(QApplication::activeModalWidget());
    ASSERT_TRUE(Form);
    Steps(*Form);
    if (Form->isVisible())
      Form->SetModalResult(mrAbort);
  });
  return ShowDimensionMembersDialog(State);
}

TEST_F(DimValuesTest, OkAppliesEverythingInOneChange) {
  const TModalResult R = RunDialog(State(), [&](TDimValuesFRM &D) {
    GuiTest::Click(D.Tr->viewport(), CheckPoint(D.Tr, Find(D.Tr, "Carrot")));
    DragOnto(D.Tr, Find(D.Tr, "Apple"), D.GroupTree, Find(D.GroupTree, "Others"));
    GuiTest::Click(D.tbNewGroup, D.tbNewGroup->rect().center());
    D.GroupTree->Editor()->setText(u"Mine"_qs);
    GuiTest::PressKey(D.GroupTree->Editor(), Qt::Key_Return);
    DragOnto(D.Tr, Find(D.Tr, "Banana"), D.GroupTree, Find(D.GroupTree, "Mine"));
    D.DisplayNameEdit->setText(u"Goods"_qs);
    D.SortCombo->setCurrentIndex(dsNameAsc);
    GuiTest::Click(D.btnOK, D.btnOK->rect().center());
  });
  EXPECT_EQ(R, mrOk);
  EXPECT_EQ(Codes(F.Grid).size(), 1u);
  TDimensionState *S = State();
  EXPECT_EQ(S->DisplayName(), u"Goods"_qs);
  EXPECT_EQ(S->SortType(), dsNameAsc);
  ASSERT_EQ(S->GroupCount(), 2);
  EXPECT_EQ(S->Groups(1)->Caption, u"Mine"_qs);
  EXPECT_FALSE(S->IsMemberVisible(S->PositionOfMember(4)));
  EXPECT_TRUE(S->MemberAt(S->PositionOfMember(2))->IsInGroup());
  EXPECT_EQ(S->MemberAt(S->PositionOfMember(3))->OwnerGroup()->Caption, u"Mine"_qs);
}

// Marks set in the group tree alone wait too, and land on OK.
TEST_F(DimValuesTest, GroupTreeMarksLandOnOk) {
  ASSERT_TRUE(State()->Groups(0)->Visible);
  const TModalResult R = RunDialog(State(), [&](TDimValuesFRM &D) {
    D.tbSelectNone2->click();
    GuiTest::Click(D.btnOK, D.btnOK->rect().center());
  });
  EXPECT_EQ(R, mrOk);
  EXPECT_FALSE(State()->Groups(0)->Visible);
  EXPECT_TRUE(State()->IsMemberVisible(State()->PositionOfMember(2)));
}

// A mark waits by its member's position; when the state's member view is built
// again in between (other positions), the marks still land on their members.
TEST_F(DimValuesTest, MarksSurviveTheMemberViewBuiltAgain) {
  Open();
  const auto MemberIn = [&](const char *Text) { return static_cast<TDimMember *>(InTr(Text)->Data()); };
  TDimMember *Carrot = MemberIn("Carrot"), *Apple = MemberIn("Apple");
  GuiTest::Click(Form.Tr->viewport(), CheckPoint(Form.Tr, InTr("Carrot")));
  // Fruit and Veg change places: Apple takes the position Carrot had.
  TDimMembers &Top = State()->Members();
  int32_t Fruit = -1, Veg = -1;
  for (int32_t I = 0; I < Top.Count(); ++I)
    (Top.Items(I)->Caption == u"Fruit"_qs ? Fruit : Top.Items(I)->Caption == u"Veg"_qs ? Veg : I) = I;
  const int32_t CarrotWas = Carrot->Position;
  Top.Exchange(Fruit, Veg);
  State()->RebuildMemberView();
  ASSERT_EQ(Apple->Position, CarrotWas);
  EXPECT_FALSE(Form.MemberVisible(Carrot));
  // Built anew, the trees show the mark.
  Form.tbApplyFilter->click();
  EXPECT_EQ(Shape(Form.Tr), u"Fruit(Apple Banana ) Veg(-Carrot Cabbage )"_qs);
  GuiTest::Click(Form.Tr->viewport(), CheckPoint(Form.Tr, InTr("Apple")));
  Form.btnOK->click();
  ASSERT_EQ(Form.ModalResult(), mrOk);
  QStringList Hidden;
  for (int P = 0; P < State()->ViewSize(); ++P)
    if (!State()->IsMemberVisible(P))
      Hidden << State()->MemberAt(P)->Caption;
  EXPECT_EQ(Hidden, (QStringList{u"Carrot"_qs, u"Apple"_qs}));
}

TEST_F(DimValuesTest, CancelEscapeAndClosingLeaveTheStateAsItWas) {
  const QString Before = Dump(*F.View);
  const std::function<void(TDimValuesFRM &)> Ends[] = {
      [](TDimValuesFRM &D) { GuiTest::Click(D.btnCancel, D.btnCancel->rect().center()); },
      [](TDimValuesFRM &D) { GuiTest::PressKey(D.Tr, Qt::Key_Escape); },
      [](TDimValuesFRM &D) { D.close(); },
  };
  for (const auto &End : Ends) {
    const TModalResult R = RunDialog(State(), [&](TDimValuesFRM &D) {
      GuiTest::Click(D.Tr->viewport(), CheckPoint(D.Tr, Find(D.Tr, "Carrot")));
      DragOnto(D.Tr, Find(D.Tr, "Apple"), D.GroupTree, Find(D.GroupTree, "Others"));
      D.DisplayNameEdit->setText(u"Goods"_qs);
      End(D);
    });
    EXPECT_EQ(R, mrCancel);
    EXPECT_EQ(Dump(*F.View), Before);
    EXPECT_TRUE(Codes(F.Grid).empty());
  }
}

// The trees show the state's own members until the first change of their shape
// copies them, and check marks wait beside them: whichever change comes first,
// Cancel leaves the state untouched, and the dialog's later changes land in
// the copy or the marks too.
TEST_F(DimValuesTest, EveryFirstChangeWorksOnTheDialogsCopy) {
  const QString Before = Dump(*F.View);
  struct TCase {
    const char *Name;
    std::function<void(TDimValuesFRM &)> Change;
  } Cases[] = {
      {"check mark", [](TDimValuesFRM &D) { GuiTest::Click(D.Tr->viewport(), CheckPoint(D.Tr, Find(D.Tr, "Carrot"))); }},
      {"uncheck all", [](TDimValuesFRM &D) { D.tbSelectNone->click(); }},
      {"inverse", [](TDimValuesFRM &D) { D.tbInverse->click(); }},
      {"uncheck all groups", [](TDimValuesFRM &D) { D.tbSelectNone2->click(); }},
      {"new group", [](TDimValuesFRM &D) { D.tbNewGroup->click(); }},
      {"drag into a group", [](TDimValuesFRM &D) { DragOnto(D.Tr, Find(D.Tr, "Apple"), D.GroupTree, Find(D.GroupTree, "Others")); }},
      {"rename a group",
       [](TDimValuesFRM &D) {
         D.GroupTree->StartEdit(Find(D.GroupTree, "Others"));
         D.GroupTree->Editor()->setText(u"Rest"_qs);
         GuiTest::PressKey(D.GroupTree->Editor(), Qt::Key_Return);
       }},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TModalResult R = RunDialog(State(), [&](TDimValuesFRM &D) {
      Case.Change(D);
      D.tbInverse->click();
      GuiTest::Click(D.btnCancel, D.btnCancel->rect().center());
    });
    EXPECT_EQ(R, mrCancel);
    EXPECT_EQ(Dump(*F.View), Before);
  }
}

TEST_F(DimValuesTest, TheDisplayAttributeStaysWhenNoItemIsChosen) {
  struct Case {
    const char *Stored;
    const char *Chosen; // nullptr: no item
    const char *After;
  } Cases[] = {{"Gone", nullptr, "Gone"}, {"Gone", "Name", "Name"}};
  for (const Case &C : Cases) {
    State()->SetDisplayAttribute(QString::fromLatin1(C.Stored), false);
    RunDialog(State(), [&](TDimValuesFRM &D) {
      EXPECT_EQ(D.AttributeCombo->currentIndex(), -1);
      if (C.Chosen)
        D.AttributeCombo->setCurrentText(QString::fromLatin1(C.Chosen));
      GuiTest::PressKey(D.Tr, Qt::Key_Return);
    });
    EXPECT_EQ(State()->DisplayAttribute(), QString::fromLatin1(C.After));
  }
}

} // namespace
