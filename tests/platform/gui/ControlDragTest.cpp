/*
 * Drives drags between a source and a target control with synthetic mouse and key events, and
 * checks the order of the calls they hear. Both controls append to one shared log, which each test
 * compares with the expected sequence. A left press on the source calls BeginDrag, later moves
 * reach whatever target lies under the mouse, and a release, a key or another button finishes the
 * drag. The position of the drag picture is checked through DragImageWidget.
 */
#include "platform/gui/ControlDrag.h"
#include "platform/gui/CustomControl.h"

#include "platform/gui/MouseDrag.h"

namespace {

// Shared by source and target so that the order of calls across both is visible. The fixture
// clears it before each test, and the table test clears it again for each case.
QStringList Log;

// Starts a drag from every left press and tells what it hears.
class TSource : public TCustomControl, public IDragSource {
public:
  // The 10 by 8 picture with its hot spot at 5,4 fixes the rectangle that the drop test expects.
  explicit TSource(QWidget *Owner) : TCustomControl(Owner), Images(10, 8) {
    QPixmap Picture(10, 8);
    Picture.fill(Qt::red);
    Images.Add(Picture);
    Images.SetDragHotspot(QPoint(5, 4));
  }
  // Handed to BeginDrag: true starts the drag at the press itself, false waits until the mouse has
  // moved past the threshold.
  bool Immediate = false;
  TDragImageList Images;

  TDragObject *DoStartDrag() override {
    Log << u"start"_qs;
    // With null returned, the target still receives a TDragControlObject whose Control is this
    // source, as the "from source" entries show.
    return nullptr;
  }
  TDragImageList *GetDragImages() override { return &Images; }
  void DoEndDrag(QWidget *Target, int X, int Y) override {
    // A drag that drops nowhere arrives with a null Target and is logged as "end none 0,0".
    Log << u"end %1 %2,%3"_qs.arg(Target ? Target->objectName() : u"none"_qs).arg(X).arg(Y);
  }

protected:
  void MouseDown(TMouseButton Button, TShiftState, int X, int Y) override {
    if (Button == mbLeft)
      BeginDrag(this, QPoint(X, Y), Immediate);
  }
};

class TTarget : public TCustomControl, public IDragTarget {
public:
  using TCustomControl::TCustomControl;
  bool Accepts = true;
  void DragOver(TDragObject *Source, int X, int Y, TDragState State, bool &Accept) override {
    // Indexed directly by State, so the order here must match the values of TDragState.
    static const char *Names[] = {"enter", "leave", "move"};
    auto *Object = dynamic_cast<TDragControlObject *>(Source);
    Log << u"%1 %2 %3,%4 from %5"_qs.arg(objectName(), QLatin1String(Names[State])).arg(X).arg(Y).arg(
               Object ? Object->Control()->objectName() : u"?"_qs);
    Accept = Accepts;
  }
  void DragDrop(TDragObject *, int X, int Y) override { Log << u"drop %1 %2,%3"_qs.arg(objectName()).arg(X).arg(Y); }
};

class ControlDragTest : public GuiTest::Fixture {
protected:
  // In window coordinates the source covers x 0 to 49, the target x 100 to 199, and Cover the
  // target's left half. Points with x below 50 in the target therefore hit Cover, and 60,10 hits
  // the target itself.
  ControlDragTest() {
    Window.resize(300, 100);
    Source = new TSource(&Window);
    Source->setObjectName(u"source"_qs);
    Source->setGeometry(0, 0, 50, 50);
    Target = new TTarget(&Window);
    Target->setObjectName(u"target"_qs);
    Target->setGeometry(100, 0, 100, 100);
    Cover = new QWidget(Target);
    Cover->setGeometry(0, 0, 50, 100);
    SetDisplayDragImage(Target, true);
    Window.show();
    Log.clear();
  }
  // The body runs before Window is destroyed, so a drag left over from a test ends while its
  // widgets still exist.
  ~ControlDragTest() override { CancelDrag(); }

public:
  // Public because the lambdas of the table test reach these through a ControlDragTest reference,
  // which protected access would not allow from the derived test class.
  QWidget Window;
  TSource *Source;
  TTarget *Target;
  QWidget *Cover;
};

TEST_F(ControlDragTest, AMoveWithinTheThresholdStartsNothing) {
  GuiTest::Press(Source, {10, 10});
  // Five pixels on each axis are not enough to start a drag; the next test moves six, from 10 to
  // 16, and it starts.
  GuiTest::MoveHeld(Source, Source, {15, 5});
  EXPECT_FALSE(Dragging());
  GuiTest::ReleaseHeld(Source, Source, {15, 5});
  EXPECT_TRUE(Log.isEmpty()) << Log.join(u'|').toStdString();
}

TEST_F(ControlDragTest, DropOnAnAcceptingTargetAndTheDisabledChildIsLookedThrough) {
  Cover->setEnabled(false);
  GuiTest::Press(Source, {10, 10});
  GuiTest::MoveHeld(Source, Source, {16, 10});
  EXPECT_TRUE(Dragging());
  GuiTest::MoveHeld(Source, Target, {20, 30});
  // The picture follows the mouse with its hot spot under it, over the target only.
  ASSERT_NE(DragImageWidget(), nullptr);
  // The target's 20,30 is 120,30 in the window; less the hot spot 5,4 that gives 115,26. The point
  // lies on Cover, which is disabled, so the target hears the drag.
  EXPECT_EQ(DragImageWidget()->geometry(), QRect(115, 26, 10, 8));
  GuiTest::MoveHeld(Source, Target, {22, 31});
  // The release reports one more move at its position before the drop, hence two equal move
  // entries in the log.
  GuiTest::ReleaseHeld(Source, Target, {22, 31});
  EXPECT_FALSE(Dragging());
  EXPECT_EQ(Log, (QStringList{u"start"_qs, u"target enter 20,30 from source"_qs, u"target move 22,31 from source"_qs,
                              u"target move 22,31 from source"_qs, u"drop target 22,31"_qs, u"end target 22,31"_qs}));
}

TEST_F(ControlDragTest, DragsThatDropNowhere) {
  struct Case {
    const char *Name;
    bool Accepts;
    bool CoverEnabled;
    std::function<void(ControlDragTest &)> Finish;
    QStringList Expected;
  };
  // A refused release still sends its final move, then a leave in place of a drop; Escape and the
  // right button go straight to the leave.
  auto Release = [](ControlDragTest &T) { GuiTest::ReleaseHeld(T.Source, T.Target, {60, 10}); };
  auto Escape = [](ControlDragTest &T) { GuiTest::PressKey(T.Source, Qt::Key_Escape); };
  auto RightPress = [](ControlDragTest &T) { GuiTest::Press(T.Source, {1, 1}, Qt::RightButton); };
  const Case Cases[] = {
      {"refused", false, false, Release,
       {u"start"_qs, u"target enter 60,10 from source"_qs, u"target move 60,10 from source"_qs,
        u"target leave 60,10 from source"_qs, u"end none 0,0"_qs}},
      {"escape", true, false, Escape,
       {u"start"_qs, u"target enter 60,10 from source"_qs, u"target leave 60,10 from source"_qs,
        u"end none 0,0"_qs}},
      {"right button", true, false, RightPress,
       {u"start"_qs, u"target enter 60,10 from source"_qs, u"target leave 60,10 from source"_qs,
        u"end none 0,0"_qs}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Log.clear();
    Target->Accepts = C.Accepts;
    GuiTest::Press(Source, {10, 10});
    // One long move both passes the threshold and enters the target, so "start" and "enter" come
    // from the same event.
    GuiTest::MoveHeld(Source, Target, {60, 10});
    C.Finish(*this);
    EXPECT_FALSE(Dragging());
    EXPECT_EQ(Log, C.Expected);
  }
}

TEST_F(ControlDragTest, AnEnabledChildThatIsNoTargetHidesTheTarget) {
  Source->Immediate = true;
  GuiTest::Press(Source, {10, 10});
  EXPECT_TRUE(Dragging());
  EXPECT_EQ(DragImageWidget(), nullptr) << "the source does not display the drag image";
  GuiTest::MoveHeld(Source, Target, {60, 10});
  EXPECT_NE(DragImageWidget(), nullptr);
  // 10,10 lies on the enabled Cover, which is no drag target, so the target hears a leave and the
  // release there drops nothing.
  GuiTest::MoveHeld(Source, Target, {10, 10});
  GuiTest::ReleaseHeld(Source, Target, {10, 10});
  EXPECT_EQ(Log, (QStringList{u"start"_qs, u"target enter 60,10 from source"_qs, u"target leave 10,10 from source"_qs,
                              u"end none 0,0"_qs}));
}

TEST_F(ControlDragTest, ASourceDestroyedDuringItsDragEndsIt) {
  GuiTest::Press(Source, {10, 10});
  GuiTest::MoveHeld(Source, Target, {60, 10});
  ASSERT_TRUE(Dragging());
  // The log must stop after the enter: the deleted source cannot hear an end, and the target gets
  // neither a leave nor a drop.
  delete Source;
  GuiTest::MoveHeld(Target, Target, {62, 10});
  EXPECT_FALSE(Dragging());
  EXPECT_EQ(DragImageWidget(), nullptr);
  GuiTest::ReleaseHeld(Target, Target, {62, 10});
  EXPECT_EQ(Log, (QStringList{u"start"_qs, u"target enter 60,10 from source"_qs}));
}

} // namespace
