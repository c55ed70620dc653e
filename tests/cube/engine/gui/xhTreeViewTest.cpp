/*
 * Builds a small tree of check box nodes in a shown view, clicks on it at computed points or sets
 * states directly, and compares the whole tree afterwards as one line of text. The fixture owns
 * the view and keeps pointers to its nodes; node geometry supplies the click points, and States()
 * reads the result back. In tree mode a click carries down to the subtree and up to the ancestors,
 * while single mode changes the clicked node alone. Parents set up through leaves need a recompute
 * in tree mode before their state means anything.
 */
#include "cube/engine/gui/xhTreeView.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/ImageList.h"

#include <QPainter>
#include <map>
#include <string>

namespace {

// Root
//   P: C1 C2 C3
//   Q: D1
//   S
class CheckTreeTest : public GuiTest::Fixture {
protected:
  CheckTreeTest() {
    Root = Add(nullptr, "Root");
    P = Add(Root, "P");
    C1 = Add(P, "C1");
    C2 = Add(P, "C2");
    C3 = Add(P, "C3");
    Q = Add(Root, "Q");
    D1 = Add(Q, "D1");
    S = Add(Root, "S");
    // Click points come from row rectangles, so the rows have to be expanded, sized, shown and
    // laid out before a test asks for one.
    View.expandAll();
    View.resize(220, 220);
    View.show();
    QCoreApplication::processEvents();
  }

  TxhTreeNode *Add(TxhTreeNode *Parent, const char *Text) {
    TxhTreeNode *Node = TxhTreeNode::FromNode(View.Items().AddChild(Parent, QString::fromLatin1(Text)));
    // Setting the state also sets the image index to CheckState + 1, which States() checks for
    // each node.
    SetCheckState(Node, cbUnchecked);
    // The text is the key, so a second node with the same text would replace the first in the map.
    Nodes[Text] = Node;
    return Node;
  }

  // Sets the leaves one by one, then lets the view recompute the parents.
  void SetLeaves(std::initializer_list<std::pair<TxhTreeNode *, TCheckBoxState>> Leaves) {
    for (const auto &[Node, State] : Leaves)
      SetCheckState(Node, State);
    // Does nothing while the view is in single mode; a test that sets leaves there has to call it
    // again after switching to tree mode.
    UpdateParentCheckStates(&View);
  }

  QPoint StateIconOf(TxhTreeNode *Node) const {
    // Worked out afresh on each call and given in viewport coordinates, as ClickAt expects.
    return View.NodeParts(*Node, View.NodeRect(Node)).StateIcon.center();
  }
  QPoint LabelOf(TxhTreeNode *Node) const { return View.NodeParts(*Node, View.NodeRect(Node)).Label.center(); }
  void ClickAt(QPoint Pos) { GuiTest::Click(View.viewport(), Pos); }

  // The states of all nodes as "Root=g P=c ..." in index order, checking that
  // every state image index is CheckState + 1.
  std::string States() const {
    // Indexed by CheckState, so it relies on unchecked, checked and grayed being 0, 1 and 2.
    static const char Letter[] = {'u', 'c', 'g'};
    std::string Result;
    for (int I = 0; I < View.Items().Count(); ++I) {
      const TxhTreeNode *Node = View.Node(I);
      EXPECT_EQ(Node->StateIndex(), Node->CheckState + 1) << Node->Text().toStdString();
      if (I)
        Result += ' ';
      Result += Node->Text().toStdString();
      Result += '=';
      Result += Letter[Node->CheckState];
    }
    return Result;
  }

  TxhTreeView View;
  std::map<std::string, TxhTreeNode *> Nodes;
  // Borrowed from the view's items; after Items().Clear() they must not be used.
  TxhTreeNode *Root, *P, *C1, *C2, *C3, *Q, *D1, *S;
};

} // namespace

TEST_F(CheckTreeTest, StartsInTreeModeWithFourStateImages) {
  EXPECT_EQ(View.CheckMode(), cmTree);
  ASSERT_NE(View.StateImages(), nullptr);
  EXPECT_EQ(View.StateImages()->Count(), 4);
  EXPECT_EQ(View.StateImages()->Width(), 13);
  EXPECT_EQ(View.StateImages()->Height(), 13);
  // The placeholder 0 and index 1 are the same unchecked box; 2 checked and 3 grayed differ from it.
  const QImage Unchecked = View.StateImages()->Image(1).toImage();
  EXPECT_EQ(View.StateImages()->Image(0).toImage(), Unchecked);
  EXPECT_NE(View.StateImages()->Image(2).toImage(), Unchecked);
  EXPECT_NE(View.StateImages()->Image(3).toImage(), View.StateImages()->Image(2).toImage());
  EXPECT_EQ(States(), "Root=u P=u C1=u C2=u C3=u Q=u D1=u S=u");
}

TEST_F(CheckTreeTest, ClickingTheStateImageOfAGrayedNodeChecksItsSubtreeAndRecomputesAncestors) {
  SetLeaves({{C1, cbChecked}, {D1, cbChecked}, {S, cbChecked}});
  // P is grayed because one of three children is checked, and that one grayed child makes Root
  // grayed although Q and S are checked.
  ASSERT_EQ(States(), "Root=g P=g C1=c C2=u C3=u Q=c D1=c S=c");
  // A grayed box goes to checked, not to unchecked. C2 and C3 follow, and Root then has three
  // checked children.
  ClickAt(StateIconOf(P));
  EXPECT_EQ(States(), "Root=c P=c C1=c C2=c C3=c Q=c D1=c S=c");
}

TEST_F(CheckTreeTest, ParentsFollowTheirChildren) {
  SetLeaves({{C1, cbChecked}, {C2, cbChecked}, {D1, cbChecked}, {S, cbChecked}});
  ClickAt(StateIconOf(C3)); // the last unchecked child
  EXPECT_EQ(States(), "Root=c P=c C1=c C2=c C3=c Q=c D1=c S=c");
  ClickAt(StateIconOf(C2)); // one child of a fully checked parent
  // C2 alone turns off: P becomes grayed rather than unchecked, Root follows, and the Q branch
  // keeps its state.
  EXPECT_EQ(States(), "Root=g P=g C1=c C2=u C3=c Q=c D1=c S=c");
}

TEST_F(CheckTreeTest, HandlerMayChangeTheStateAClickSets) {
  TxhCustomTreeView *SeenSender = nullptr;
  TxhTreeNode *SeenItem = nullptr;
  // Both start as cbGrayed, which differs from the expected cbChecked, so a handler that never ran
  // would show up.
  TCheckBoxState StateOnNode = cbGrayed, Proposed = cbGrayed;
  View.OnCheckTreeItem = [&](TxhCustomTreeView *Sender, TxhTreeNode *Item, TCheckBoxState &State) {
    SeenSender = Sender;
    SeenItem = Item;
    StateOnNode = Item->CheckState;
    Proposed = State;
    // State is a reference: the value left in it replaces the proposed one and is what spreads to
    // the children and the ancestors.
    State = cbGrayed;
  };
  ClickAt(StateIconOf(P));
  EXPECT_EQ(SeenSender, &View);
  EXPECT_EQ(SeenItem, P);
  EXPECT_EQ(Proposed, cbChecked);
  EXPECT_EQ(StateOnNode, cbChecked); // the node holds the new state before the handler runs
  EXPECT_EQ(States(), "Root=g P=g C1=g C2=g C3=g Q=u D1=u S=u");

  View.SetCheckMode(cmSingle);
  ClickAt(StateIconOf(Q));
  // The handler is still installed, so Q ends grayed as well, but in single mode D1 stays
  // unchecked.
  EXPECT_EQ(States(), "Root=g P=g C1=g C2=g C3=g Q=g D1=u S=u");
}

TEST_F(CheckTreeTest, OnlyAClickOnTheStateImageChangesState) {
  const QRect Row = View.NodeRect(P);
  const struct {
    const char *Name;
    QPoint Point;
  } Cases[] = {
      {"label", LabelOf(P)},
      {"right of the label", QPoint(Row.right() - 2, Row.center().y())},
      {"expand button", QPoint(Row.left() - View.indentation() / 2, Row.center().y())},
      {"below the nodes", QPoint(20, View.viewport()->height() - 2)},
  };
  // The cases share one view without a reset, so each must leave the boxes untouched for the next.
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    ClickAt(C.Point);
    EXPECT_EQ(States(), "Root=u P=u C1=u C2=u C3=u Q=u D1=u S=u");
  }
  // A double click on the state image is one click: the box toggles once.
  GuiTest::DoubleClick(View.viewport(), StateIconOf(S));
  // If both presses toggled the box, S would be unchecked again.
  EXPECT_EQ(S->CheckState, cbChecked);
}

TEST_F(CheckTreeTest, SingleModeTouchesOnlyTheClickedNode) {
  View.SetCheckMode(cmSingle);
  ClickAt(StateIconOf(P));
  EXPECT_EQ(States(), "Root=u P=c C1=u C2=u C3=u Q=u D1=u S=u");
  ClickAt(StateIconOf(C1));
  // P stays checked with one checked child of three and Root stays unchecked, since nothing is
  // derived from children in this mode.
  EXPECT_EQ(States(), "Root=u P=c C1=c C2=u C3=u Q=u D1=u S=u");
  UpdateParentCheckStates(&View); // nothing in single mode
  EXPECT_EQ(States(), "Root=u P=c C1=c C2=u C3=u Q=u D1=u S=u");
}

TEST_F(CheckTreeTest, ALeafKeepsItsStateWhenUpdatedFromChildren) {
  SetCheckState(S, cbGrayed);
  UpdateCheckStateFromChildren(S);
  EXPECT_EQ(S->CheckState, cbGrayed);
  // One grayed child is enough for a grayed Root, even with P and Q unchecked.
  EXPECT_EQ(Root->CheckState, cbGrayed);
}

TEST_F(CheckTreeTest, UpdateParentCheckStatesRecomputesEveryLevel) {
  // M mixes leaves and a parent: M: L1, N (L2, L3), L4; then R's other child L5.
  View.Items().Clear();
  // The map still points at the removed nodes and States() needs only the new ones, so it is
  // emptied too.
  Nodes.clear();
  TxhTreeNode *R = Add(nullptr, "R");
  TxhTreeNode *M = Add(R, "M");
  TxhTreeNode *L1 = Add(M, "L1");
  TxhTreeNode *N = Add(M, "N");
  TxhTreeNode *L2 = Add(N, "L2");
  TxhTreeNode *L3 = Add(N, "L3");
  TxhTreeNode *L4 = Add(M, "L4");
  TxhTreeNode *L5 = Add(R, "L5");
  struct Case {
    const char *Name;
    TCheckBoxState L1, L2, L3, L4, L5;
    const char *Expected;
  };
  const Case Cases[] = {
      {"all checked", cbChecked, cbChecked, cbChecked, cbChecked, cbChecked,
       "R=c M=c L1=c N=c L2=c L3=c L4=c L5=c"},
      {"one deep leaf off", cbChecked, cbChecked, cbUnchecked, cbChecked, cbChecked,
       "R=g M=g L1=c N=g L2=c L3=u L4=c L5=c"},
      {"the deep parent off, the rest on", cbChecked, cbUnchecked, cbUnchecked, cbChecked, cbChecked,
       "R=g M=g L1=c N=u L2=u L3=u L4=c L5=c"},
      {"all off but a grayed leaf", cbUnchecked, cbUnchecked, cbUnchecked, cbUnchecked, cbGrayed,
       "R=g M=u L1=u N=u L2=u L3=u L4=u L5=g"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Stale parent states first, so the update has to replace them.
    for (TxhTreeNode *Parent : {R, M, N}) {
      // Written directly rather than through SetCheckState, so that no other node changes along
      // with the parent.
      Parent->CheckState = cbGrayed;
      Parent->SetStateIndex(cbGrayed + 1);
    }
    // In tree mode setting a leaf could already refresh its parents and hide the stale states from
    // the call under test.
    View.SetCheckMode(cmSingle); // the leaves alone
    SetLeaves({{L1, C.L1}, {L2, C.L2}, {L3, C.L3}, {L4, C.L4}, {L5, C.L5}});
    View.SetCheckMode(cmTree);
    // Children have to be settled before their parents. In the third case N gets u from L2 and L3,
    // M sees c, u, c and becomes g, and so does R. Reading N's stale gray first would turn M gray
    // even in the all checked case.
    UpdateParentCheckStates(&View);
    EXPECT_EQ(States(), C.Expected);
  }
}

TEST_F(CheckTreeTest, NodeOutsideAViewTakesTheStateAlone) {
  TxhTreeNode Loose;
  SetCheckState(&Loose, cbChecked);
  EXPECT_EQ(Loose.CheckState, cbChecked);
  // The index is still CheckState + 1, here 1 + 1, without any view.
  EXPECT_EQ(Loose.StateIndex(), 2);
  UpdateCheckStateFromChildren(&Loose); // no children: keeps its state
  EXPECT_EQ(Loose.CheckState, cbChecked);
}

TEST_F(CheckTreeTest, PaintsTheThreeStates) {
  SetLeaves({{C1, cbChecked}});
  const QImage Image = GuiTest::SaveScreenshot(&View, QStringLiteral("check_tree_view"));
  ASSERT_FALSE(Image.isNull());
  // The screenshot covers the whole widget and counts device pixels, so viewport points are
  // shifted by Origin and then scaled. With Origin (1, 1) and ratio 2 the point (30, 40) reads
  // pixel (62, 82).
  const QPoint Origin = View.viewport()->mapTo(&View, QPoint(0, 0));
  const qreal Ratio = Image.devicePixelRatio();
  // The box's field just inside its frame (top left), away from the tick.
  const auto Field = [&](TxhTreeNode *Node) {
    const QRect Box = View.NodeParts(*Node, View.NodeRect(Node)).StateIcon;
    return Image.pixelColor((Box.topLeft() + QPoint(2, 2) + Origin) * Ratio);
  };
  const auto Centre = [&](TxhTreeNode *Node) { return Image.pixelColor((StateIconOf(Node) + Origin) * Ratio); };
  // The field tells grayed from the other two states and the centre tells checked from unchecked;
  // neither pixel alone separates all three.
  EXPECT_EQ(Field(C2), QColor(Qt::white));
  EXPECT_EQ(Centre(C2), QColor(Qt::white));
  EXPECT_EQ(Field(C1), QColor(Qt::white));
  EXPECT_EQ(Centre(C1), QColor(Qt::black));
  EXPECT_EQ(Field(P), QColor(0xe0, 0xe0, 0xe0));
}
