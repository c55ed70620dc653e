// The application items, the fixed-size icon, the icon holder, the drop
// target and the identity flag.

#include "framework/core/AppCenter.h"
#include "framework/core/JAppIdentity.h"
#include "framework/core/JDropTarget.h"
#include "framework/core/JGraphics.h"
#include "framework/core/JIconsList.h"
#include "platform/gui/GuiTestSupport.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// Adds nothing to the base; it only gives the tests below their suite name.
class SmallComponents : public GuiTest::Fixture {};

QPixmap Filled(QColor Color, int Size = 16) {
  QPixmap P(Size, Size);
  P.fill(Color);
  return P;
}

// One pixel is enough because the test images are a single colour, and the centre stays clear of
// edges changed by scaling.
QColor CentreOf(const QIcon &Icon) { return Icon.pixmap(16, 16).toImage().pixelColor(8, 8); }

} // namespace

TEST_F(SmallComponents, AppItemsAreFoundByCoreAndShowTheirImage) {
  // The global is still null, so the lookups below are given their collection explicitly.
  EXPECT_EQ(AppItems, nullptr) << "nothing registers a collection";
  TPersistent Owner;
  TAppItems Items(&Owner);
  EXPECT_EQ(Items.GetOwner(), &Owner);
  // Each list gets one image of its own colour, so the colour of the resulting icon tells which
  // list it came from. Index 0 is the only valid one.
  TImageList Shared(16, 16), Own(16, 16);
  Shared.Add(Filled(Qt::red));
  Own.Add(Filled(Qt::green));
  Items.ImageList = &Shared;
  TAppItem *A = Items.Add();
  A->CoreID = 7;
  // Shares its CoreID with A to show that the lookup returns the first match. It never gets an
  // icon, which the last check of this test needs.
  TAppItem *B = Items.Add();
  B->CoreID = 7;
  EXPECT_EQ(FindAppItemByCoreID(&Items, 7), A) << "the first";
  EXPECT_EQ(FindAppItemByCoreID(&Items, 8), nullptr);
  EXPECT_EQ(FindAppItemByCoreID(nullptr, 7), nullptr);

  A->Icon().SetHandle(QIcon(Filled(Qt::blue)));
  // The order tried is the item's own list, the collection's list, then the item's icon. An index
  // outside the list or of -1 falls through to the blue icon.
  const struct {
    const char *Name;
    TImageList *ItemList;
    int Index;
    QColor Expected;
  } Cases[] = {
      {"the collection's image", nullptr, 0, Qt::red},
      {"the item's own list first", &Own, 0, Qt::green},
      {"an index beyond the list: the icon", &Own, 1, Qt::blue},
      {"no index: the icon", nullptr, -1, Qt::blue},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    A->ImageList = C.ItemList;
    A->ImageIndex = C.Index;
    EXPECT_EQ(CentreOf(GetAppItemIcon(A)), C.Expected);
  }
  Items.ImageList = nullptr;
  A->ImageList = nullptr;
  A->ImageIndex = 0;
  EXPECT_EQ(CentreOf(GetAppItemIcon(A)), QColor(Qt::blue)) << "no list at all";
  EXPECT_TRUE(GetAppItemIcon(B).isNull()) << "no icon either";
}

TEST_F(SmallComponents, ALIconReportsItsSize) {
  TILIcon Icon;
  Icon.SetHandle(QIcon(Filled(Qt::red, 48)));
  // The source image is 48 pixels, so the smaller sizes show that the pixmap is scaled to exactly
  // the size set, not returned as it was loaded.
  for (int Size : {16, 24, 32, 48}) {
    Icon.SetIconSize(Size);
    EXPECT_EQ(Icon.Width(), Size);
    EXPECT_EQ(Icon.Height(), Size);
    EXPECT_EQ(Icon.Pixmap().size(), QSize(Size, Size));
  }
}

TEST_F(SmallComponents, TheIconHolderFiresItsEventsAndCopiesItsIcons) {
  TIconsList List;
  EXPECT_EQ(List.CurrentIndex, -1);
  // The handlers write to one shared log, so a single comparison checks the arguments, the order
  // and that nothing fired twice.
  QStringList Log;
  List.OnClick = [&](TObject *S, TMouseButton B, TShiftState Sh, int X, int Y) {
    Log << u"click %1 %2 %3,%4"_qs.arg(int(B)).arg(int(Sh)).arg(X).arg(Y);
    EXPECT_EQ(S, &List);
  };
  List.OnDblClick = [&](TObject *) { Log << u"double"_qs; };
  List.OnMouseDown = [&](TObject *, TMouseButton B, TShiftState, int X, int Y) {
    Log << u"down %1 %2,%3"_qs.arg(int(B)).arg(X).arg(Y);
  };
  List.OnMouseMove = [&](TObject *, TShiftState Sh, int X, int Y) {
    Log << u"move %1 %2,%3"_qs.arg(int(Sh)).arg(X).arg(Y);
  };
  List.OnMouseUp = [&](TObject *, TMouseButton B, TShiftState, int X, int Y) {
    Log << u"up %1 %2,%3"_qs.arg(int(B)).arg(X).arg(Y);
  };
  // The methods are called directly, without a window. MouseUp adds only its own entry: a click is
  // reported only when Click is called.
  List.MouseDown(mbRight, ssRight, 1, 2);
  List.MouseMove(ssShift, 3, 4);
  List.MouseUp(mbRight, {}, 5, 6);
  List.Click(mbLeft, ssCtrl, 7, 8);
  List.DblClick();
  EXPECT_EQ(Log, QStringList({u"down 1 1,2"_qs, u"move 1 3,4"_qs, u"up 1 5,6"_qs, u"click 0 4 7,8"_qs, u"double"_qs}));

  TIcon Source;
  Source.SetHandle(QIcon(Filled(Qt::red)));
  List.SetIcon(&Source);
  // Emptying the source afterwards proves the copy: a holder that shared the icon would now be
  // empty too.
  Source.SetHandle(QIcon());
  EXPECT_FALSE(List.Icon()->Empty()) << "assigning copies";
  TIconList Icons;
  // Source has been emptied by now, yet it still counts as one entry of the list.
  Icons.Add(&Source);
  List.SetIcons(&Icons);
  EXPECT_EQ(List.Icons()->Count(), 1);
}

TEST_F(SmallComponents, TheDropTargetKeepsTheDropAndAsksItsCallbacks) {
  // Held by a shared pointer because the same object is registered on a widget later, while the
  // test goes on changing its callbacks.
  auto Target = std::make_shared<TSysDropTargetObject>();
  EXPECT_EQ(Target->Formats, QStringList({u"text/plain"_qs}));
  Qt::DropActions Effect = Qt::CopyAction | Qt::MoveAction;
  // Two local files with a web address between them: FileNames must hold just the two local paths,
  // in order, while the mime data passed to the callback still has all three.
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(u"/tmp/a.sqb"_qs), QUrl(u"https://example.org/x"_qs),
                QUrl::fromLocalFile(u"/tmp/b c.sqd"_qs)});
  // Without callbacks: S_OK everywhere; entering keeps the effect, a drop clears it.
  EXPECT_EQ(Target->DragEnter(&Data, {}, QPoint(1, 1), Effect), S_OK);
  EXPECT_EQ(Effect, Qt::CopyAction | Qt::MoveAction);
  EXPECT_EQ(Target->DragOver({}, QPoint(2, 2), Effect), S_OK);
  EXPECT_EQ(Target->DragLeave(), S_OK);
  EXPECT_EQ(Target->Drop(&Data, ssCtrl | ssLeft, QPoint(3, 4), Effect), S_OK);
  EXPECT_EQ(Effect, Qt::IgnoreAction);
  EXPECT_EQ(Target->KeyState, ssCtrl | ssLeft);
  EXPECT_EQ(Target->Point, QPoint(3, 4));
  EXPECT_EQ(Target->FileNames, QStringList({u"/tmp/a.sqb"_qs, u"/tmp/b c.sqd"_qs}));

  // Through a widget, driven by drag events: the callbacks decide.
  QWidget W;
  RegisterDragDrop(&W, Target);
  QStringList Log;
  // The callback answers through E, which comes in as the offered actions and goes back to Qt as
  // the drop action of the event.
  Target->OnDragOver = [&](TShiftState, QPoint P, Qt::DropActions &E) {
    Log << u"over %1,%2"_qs.arg(P.x()).arg(P.y());
    E = Qt::MoveAction;
    return S_OK;
  };
  Target->OnDrop = [&](const QMimeData *D, TShiftState, QPoint P, Qt::DropActions &E) {
    Log << u"drop %1,%2 %3"_qs.arg(P.x()).arg(P.y()).arg(D->urls().size());
    E = Qt::CopyAction;
    return S_OK;
  };
  const Qt::DropActions Offered = Qt::CopyAction | Qt::MoveAction;
  // The events are sent in the order of a real drag: enter, move, drop. No callback is set for
  // entering, so the log starts with the move.
  QDragEnterEvent Enter(QPoint(5, 5), Offered, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&W, &Enter);
  EXPECT_TRUE(Enter.isAccepted());
  QDragMoveEvent Move(QPoint(6, 7), Offered, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&W, &Move);
  EXPECT_EQ(Move.dropAction(), Qt::MoveAction);
  QDropEvent Drop(QPointF(8, 9), Offered, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&W, &Drop);
  EXPECT_TRUE(Drop.isAccepted());
  EXPECT_EQ(Drop.dropAction(), Qt::CopyAction);
  EXPECT_EQ(Log, QStringList({u"over 6,7"_qs, u"drop 8,9 3"_qs}));
  // A drop the callback leaves at none is refused.
  Target->OnDrop = nullptr;
  QDragEnterEvent Again(QPoint(5, 5), Offered, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&W, &Again);
  QDropEvent Refused(QPointF(8, 9), Offered, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&W, &Refused);
  EXPECT_FALSE(Refused.isAccepted());
}

// Reads the flag without setting it first, so it holds only as long as no earlier test in the same
// process changes it.
TEST(AppIdentity, RestoringInitialStatesIsAllowedFromStart) { EXPECT_TRUE(AllowRestoreInitialProps); }
