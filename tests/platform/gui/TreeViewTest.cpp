/*
 * Builds a small tree and checks its node order, hit testing, clicks, updates, painting, sorting
 * and model data. The fixture fills the image lists, adds five nodes, expands and shows the view
 * and lets the events run, so each test starts from a laid out tree. Tests change nodes through
 * the node objects or the model and compare what the other side then reports. Where painting
 * matters, node rectangles are turned into pixels of a screenshot, and updates are followed by
 * counting signals and paint events.
 */
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/TreeView.h"

#include <QStandardItemModel>

#include <vector>

namespace {

QPixmap FilledPixmap(QColor Colour, int Size) {
  QPixmap Image(Size, Size);
  Image.fill(Colour);
  return Image;
}

// Counts the paint events a widget gets.
class TPaintCounter : public QObject {
public:
  explicit TPaintCounter(QWidget *Widget) { Widget->installEventFilter(this); }
  int Count = 0;

protected:
  bool eventFilter(QObject *, QEvent *Event) override {
    // The comparison is a bool and adds 1 for a paint event, 0 for any other.
    Count += Event->type() == QEvent::Paint;
    // False lets the event go on to the widget, which still paints itself.
    return false;
  }
};

// Records the positions handed to Click, so that tests can count the calls and compare the points.
class TRecordingTreeView : public TCustomTreeView {
public:
  std::vector<QPoint> Clicks;

protected:
  void Click(const QPoint &Pos) override { Clicks.push_back(Pos); }
};

// Root (children A, B), A has A1; Leaf is a second top-level node without children.
class TreeViewTest : public GuiTest::Fixture {
protected:
  // Position 1 of the state images is red and every node uses it; only A gets a picture, the blue
  // one. AddChild puts a node under the given one, Add puts it beside: B becomes A's sibling and
  // Leaf Root's.
  TreeViewTest() : StateImages(10, 10), Images(16, 16) {
    StateImages.Add(FilledPixmap(Qt::black, 10));
    StateImages.Add(FilledPixmap(Qt::red, 10));
    Images.Add(FilledPixmap(Qt::blue, 16));
    View.SetStateImages(&StateImages);
    View.SetImages(&Images);
    Root = View.Items().AddChild(nullptr, QStringLiteral("Root"));
    A = View.Items().AddChildObject(Root, QStringLiteral("A"), &Tag);
    A1 = View.Items().AddChild(A, QStringLiteral("A1"));
    B = View.Items().Add(A, QStringLiteral("B"));
    Leaf = View.Items().Add(Root, QStringLiteral("Leaf"));
    for (TTreeNode *Node : {Root, A, A1, B, Leaf})
      Node->SetStateIndex(1);
    A->SetImageIndex(0);
    View.expandAll();
    View.resize(240, 160);
    View.show();
    // The pending show and layout events are handled here, before a test asks for node rectangles.
    QCoreApplication::processEvents();
  }

  QPoint Centre(const QRect &R) const { return R.center(); }
  TCustomTreeView::TNodeParts Parts(TTreeNode *Node) const { return View.NodeParts(*Node, View.NodeRect(Node)); }

  // Only its address matters: it is the data attached to A.
  int Tag = 0;
  // Both lists are declared before the view, which gets their addresses, so they are destroyed
  // after it.
  TImageList StateImages;
  TImageList Images;
  TRecordingTreeView View;
  TTreeNode *Root, *A, *A1, *B, *Leaf;
};

} // namespace

TEST_F(TreeViewTest, NodesInIndexOrder) {
  ASSERT_EQ(View.Items().Count(), 5);
  const TTreeNode *Expected[] = {Root, A, A1, B, Leaf};
  int Index = 0;
  // GetNext walks depth first, each node before its children and these before its next sibling,
  // and the same order gives the absolute index: A1 is 2 and comes before B at 3. Positions 5 and
  // -1 lie outside and give nullptr.
  for (TTreeNode *Node = View.Items().GetFirstNode(); Node; Node = Node->GetNext(), ++Index) {
    SCOPED_TRACE(Index);
    EXPECT_EQ(Node, Expected[Index]);
    EXPECT_EQ(View.Items().Item(Index), Node);
    EXPECT_EQ(Node->AbsoluteIndex(), Index);
  }
  EXPECT_EQ(Index, 5);
  EXPECT_EQ(View.Items().Item(5), nullptr);
  EXPECT_EQ(View.Items().Item(-1), nullptr);
  EXPECT_EQ(A->Parent(), Root);
  EXPECT_EQ(Root->Parent(), nullptr);
  EXPECT_EQ(A->GetNextSibling(), B);
  EXPECT_EQ(B->GetNextSibling(), nullptr);
  EXPECT_EQ(Root->GetNextSibling(), Leaf);
  EXPECT_EQ(A1->Level(), 2);
  EXPECT_EQ(B->Index(), 1);
  EXPECT_TRUE(A->HasChildren());
  EXPECT_FALSE(B->HasChildren());
  EXPECT_EQ(A->Data(), &Tag);
  EXPECT_EQ(A->TreeView(), &View);
}

TEST_F(TreeViewTest, HitTestTellsThePartUnderThePoint) {
  const auto PartsA = Parts(A);
  const auto PartsB = Parts(B);
  const QRect RectA = View.NodeRect(A);
  const QRect RectLeaf = View.NodeRect(Leaf);
  ASSERT_FALSE(PartsA.StateIcon.isEmpty());
  ASSERT_FALSE(PartsA.Icon.isEmpty());
  EXPECT_TRUE(PartsB.Icon.isEmpty()); // B has no image
  EXPECT_LT(PartsA.StateIcon.right(), PartsA.Icon.left());
  EXPECT_LT(PartsA.Icon.right(), PartsA.Label.left());
  EXPECT_EQ(PartsB.StateIcon.right() + 3, PartsB.Label.left()); // the label follows the state image directly

  struct Case {
    const char *Name;
    QPoint Point;
    THitTests Expected;
  };
  const int Bottom = View.viewport()->height();
  // The points are in the viewport's coordinates. A node's rectangle starts right of its indent:
  // half an indentation to its left is the expand button of A, more than a whole one is plain
  // indent. Leaf has no children, so the place of its button counts as indent as well.
  const Case Cases[] = {
      {"state image", Centre(PartsA.StateIcon), THitTests(htOnStateIcon) | htOnItem},
      {"image", Centre(PartsA.Icon), THitTests(htOnIcon) | htOnItem},
      {"label", Centre(PartsA.Label), THitTests(htOnLabel) | htOnItem},
      {"right of the label", QPoint(PartsA.Label.right() + 20, RectA.center().y()), htOnRight},
      {"expand button of A", QPoint(RectA.left() - View.indentation() / 2, RectA.center().y()), htOnButton},
      {"indent of A", QPoint(RectA.left() - View.indentation() - 2, RectA.center().y()), htOnIndent},
      {"button place of a leaf", QPoint(RectLeaf.left() - 3, RectLeaf.center().y()), htOnIndent},
      {"below the last node", QPoint(20, Bottom - 2), htNowhere},
      {"above the view", QPoint(20, -5), htAbove},
      {"below the view", QPoint(20, Bottom + 5), htBelow},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(View.GetHitTestInfoAt(C.Point.x(), C.Point.y()), C.Expected);
  }
  EXPECT_EQ(View.GetNodeAt(Centre(PartsA.Label).x(), Centre(PartsA.Label).y()), A);
}

TEST_F(TreeViewTest, ClicksAreReportedWithTheirPositionOncePerDoubleClick) {
  const QPoint OnLabel = Centre(Parts(B).Label);
  GuiTest::Click(View.viewport(), OnLabel);
  // This has to stop the test on a wrong count, since the next line reads the first element.
  ASSERT_EQ(View.Clicks.size(), 1u);
  EXPECT_EQ(View.Clicks[0], OnLabel);
  EXPECT_EQ(View.Selected(), B); // the view's own handling ran too

  // The right button adds nothing, so the count is still the 1 from the left click.
  GuiTest::Click(View.viewport(), OnLabel, Qt::RightButton);
  EXPECT_EQ(View.Clicks.size(), 1u);

  View.Clicks.clear();
  GuiTest::DoubleClick(View.viewport(), Centre(Parts(Leaf).Label));
  EXPECT_EQ(View.Clicks.size(), 1u);
}

// Painting is switched off by the first BeginUpdate and comes back only with the EndUpdate that
// matches it, the second one here.
TEST_F(TreeViewTest, UpdatesNest) {
  View.Items().BeginUpdate();
  View.Items().BeginUpdate();
  EXPECT_FALSE(View.updatesEnabled());
  View.Items().EndUpdate();
  EXPECT_FALSE(View.updatesEnabled());
  View.Items().EndUpdate();
  EXPECT_TRUE(View.updatesEnabled());
  View.Items().EndUpdate(); // unbalanced: ignored
  EXPECT_EQ(View.Items().UpdateCount(), 0);
}

// Texts, images and state images changed inside an update reach the view as
// one repaint at its end, not a signal per node; what it paints then is new.
TEST_F(TreeViewTest, NodeChangesInsideAnUpdateAreShownOnceAtItsEnd) {
  // Green becomes position 2, behind black and red, and is the state index all nodes get below.
  StateImages.Add(FilledPixmap(Qt::green, 10));
  int Signals = 0;
  QObject::connect(View.model(), &QAbstractItemModel::dataChanged, [&] { ++Signals; });
  View.Items().BeginUpdate();
  for (TTreeNode *Node : {Root, A, A1, B, Leaf}) {
    Node->SetStateIndex(2);
    Node->SetText(Node->Text() + u'!');
  }
  A->SetImageIndex(-1);
  EXPECT_EQ(Signals, 0);
  // Paint events still waiting are used up before the counter is installed, so it counts only
  // those that follow EndUpdate.
  QCoreApplication::processEvents();
  TPaintCounter Paints(View.viewport());
  View.Items().EndUpdate();
  // Still no signal after the end: the changes are shown by repainting the viewport, not by
  // telling the model's listeners about each node.
  EXPECT_EQ(Signals, 0);
  // The repaint is only queued until the event loop runs.
  QCoreApplication::processEvents();
  EXPECT_GE(Paints.Count, 1) << "the view was told to repaint";
  const QImage Image = GuiTest::SaveScreenshot(&View, QStringLiteral("tree_view_after_update"));
  ASSERT_FALSE(Image.isNull());
  const QPoint Origin = View.viewport()->mapTo(&View, QPoint(0, 0));
  // Node parts are in viewport coordinates, but the screenshot shows the whole view, so the
  // viewport's origin is added and the sum scaled to device pixels: with origin (1, 1) and a ratio
  // of 2, (10, 10) is read at (22, 22).
  const auto PixelAt = [&](QPoint P) { return Image.pixelColor(((P + Origin) * Image.devicePixelRatio())); };
  for (TTreeNode *Node : {Root, A, A1, B, Leaf})
    EXPECT_EQ(PixelAt(Centre(Parts(Node).StateIcon)), QColor(Qt::green)) << Node->Text().toStdString();
  EXPECT_TRUE(Parts(A).Icon.isEmpty());
  EXPECT_EQ(View.model()->data(View.model()->index(0, 0)).toString(), u"Root!"_qs);
  // Outside an update each change is told at once.
  B->SetStateIndex(1);
  EXPECT_EQ(Signals, 1);
}

TEST_F(TreeViewTest, PaintsStateImageImageAndLabel) {
  const QImage Image = GuiTest::SaveScreenshot(&View, QStringLiteral("tree_view"));
  ASSERT_FALSE(Image.isNull());
  const QPoint Origin = View.viewport()->mapTo(&View, QPoint(0, 0));
  const qreal Ratio = Image.devicePixelRatio();
  const auto PixelAt = [&](QPoint P) { return Image.pixelColor(((P + Origin) * Ratio)); };
  EXPECT_EQ(PixelAt(Centre(Parts(A).StateIcon)), QColor(Qt::red));
  EXPECT_EQ(PixelAt(Centre(Parts(A).Icon)), QColor(Qt::blue));
  // Index 0 means none even though the list holds a black picture at that position.
  B->SetStateIndex(0); // no state image
  EXPECT_TRUE(Parts(B).StateIcon.isEmpty());
}

namespace {

// The nodes in index order as "text/level" pairs.
QString Outline(TCustomTreeView &View) {
  QStringList Parts;
  for (TTreeNode *Node = View.Items().GetFirstNode(); Node; Node = Node->GetNext())
    Parts << Node->Text() + u'/' + QString::number(Node->Level());
  return Parts.join(u' ');
}

} // namespace

TEST_F(TreeViewTest, SortingOrdersEveryLevelStablyAndKeepsExpansionAndSelection) {
  // The new children are added against the order of their texts, so that the third and fourth
  // level have something to sort.
  View.Items().AddChild(A1, QStringLiteral("z"));
  View.Items().AddChild(A1, QStringLiteral("y"));
  View.Items().AddChild(B, QStringLiteral("Bb"));
  View.Items().AddChild(B, QStringLiteral("Ba"));
  B->SetExpanded(false);
  View.SetSelected(A1);
  struct Case {
    const char *Name;
    TCustomTreeView::TNodeCompare Compare;
    const char *Outline;
  };
  // The cases run on the same tree, each starting from the order the one before left. The second
  // subtracts the last letters: for Root and Leaf that is 'f' minus 't', which is negative, so
  // Root comes first. The third calls all nodes equal and therefore has to keep the second's
  // result.
  const Case Cases[] = {
      // A level already in order (A, B under Root) still has its deeper levels sorted.
      {"by text", [](TTreeNode *X, TTreeNode *Y) { return QString::compare(X->Text(), Y->Text()); },
       "Leaf/0 Root/0 A/1 A1/2 y/3 z/3 B/1 Ba/2 Bb/2"},
      {"by the last letter, descending",
       [](TTreeNode *X, TTreeNode *Y) { return int(Y->Text().back().unicode()) - int(X->Text().back().unicode()); },
       "Root/0 B/1 Bb/2 Ba/2 A/1 A1/2 z/3 y/3 Leaf/0"},
      {"equal nodes keep their order", [](TTreeNode *, TTreeNode *) { return 0; },
       "Root/0 B/1 Bb/2 Ba/2 A/1 A1/2 z/3 y/3 Leaf/0"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    View.CustomSort(C.Compare);
    EXPECT_EQ(Outline(View), QString::fromLatin1(C.Outline));
    EXPECT_TRUE(A1->Expanded());
    EXPECT_FALSE(B->Expanded());
    EXPECT_EQ(View.Selected(), A1);
  }

  // Inside an update, as large trees are built: the same result, told to the view once.
  int Layouts = 0;
  // layoutChanged tells the view that nodes have moved; it must not come before the update ends,
  // and then once.
  QObject::connect(View.model(), &QAbstractItemModel::layoutChanged, &View, [&] { ++Layouts; });
  View.Items().BeginUpdate();
  View.CustomSort([](TTreeNode *X, TTreeNode *Y) { return QString::compare(X->Text(), Y->Text()); });
  EXPECT_EQ(Layouts, 0);
  View.Items().EndUpdate();
  EXPECT_EQ(Layouts, 1);
  EXPECT_EQ(Outline(View), u"Leaf/0 Root/0 A/1 A1/2 y/3 z/3 B/1 Ba/2 Bb/2"_qs);
  EXPECT_TRUE(A1->Expanded());
  EXPECT_EQ(View.Selected(), A1);
}

TEST_F(TreeViewTest, TheLabelIsTheItemsDisplayAndEditData) {
  const QModelIndex Index = View.IndexOfNode(B);
  EXPECT_EQ(Index.data(Qt::DisplayRole).toString(), u"B"_qs);
  int Changes = 0;
  QObject::connect(View.model(), &QAbstractItemModel::dataChanged, &View, [&] { ++Changes; });
  // The model's edits reach the node, and the node's changes reach the view.
  ASSERT_TRUE(View.model()->setData(Index, u"Bravo"_qs, Qt::EditRole));
  EXPECT_EQ(B->Text(), u"Bravo"_qs);
  // The search starts at the first top-level node and needs the recursive flag to reach B below
  // it. If nothing is found, value(0) gives an invalid index and the check fails without reading
  // past the list.
  const QModelIndexList Found =
      View.model()->match(View.model()->index(0, 0), Qt::DisplayRole, u"Bravo"_qs, 1, Qt::MatchExactly | Qt::MatchRecursive);
  EXPECT_EQ(View.NodeFromIndex(Found.value(0)), B);
  B->SetText(u"Beta"_qs);
  EXPECT_EQ(Index.data(Qt::EditRole).toString(), u"Beta"_qs);
  B->SetText(u"Beta"_qs); // unchanged: no notice
  B->SetStateIndex(0);
  B->SetImageIndex(0);
  // The four are the model's edit, the text "Beta", the state index and the image index; setting
  // "Beta" again adds none.
  EXPECT_EQ(Changes, 4);
  // The image is the node's image from the view's list; roles the nodes do not hold are empty.
  EXPECT_EQ(Index.data(Qt::DecorationRole).value<QPixmap>().toImage(), Images.Image(0).toImage());
  EXPECT_FALSE(Index.data(Qt::ToolTipRole).isValid());
  EXPECT_FALSE(View.IndexOfNode(Leaf).data(Qt::DecorationRole).isValid()); // no image index

  // Indexes of other models, and no index, stand for no node.
  QStandardItemModel Other(1, 1);
  // This index is valid in its own model, so a test for validity alone would not be enough to turn
  // it away.
  EXPECT_EQ(View.NodeFromIndex(Other.index(0, 0)), nullptr);
  EXPECT_EQ(View.NodeFromIndex(QModelIndex()), nullptr);
  EXPECT_EQ(View.NodeFromIndex(Index), B);
  EXPECT_EQ(View.IndexOfNode(nullptr), QModelIndex());
}
