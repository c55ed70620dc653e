/*
 * Exercises TCustomControl by sending it Qt events and comparing the hooks it calls with an
 * expected log. A recording subclass writes one line of text per hook, and its public switches let
 * a test decide how it answers. The tests cover the link to the component system, mouse, wheel and
 * paint, keys, focus, and scrolling with hint, cursor and font. The last one grabs images to check
 * the hint window and the line overlay by their pixels.
 */
#include "platform/gui/CustomControl.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/HintWindow.h"
#include "platform/gui/LineOverlay.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

namespace {

// Records every hook as a line of text.
class TRecordingControl : public TCustomControl {
public:
  using TCustomControl::TCustomControl;

  QStringList Log;
  bool WantEnter = true;
  // KeyDown sets a key equal to this to 0; the default of 0 therefore changes nothing.
  TKey ConsumeKey = 0;
  TComponent *Removed = nullptr;

protected:
  // Logs whether the brush already has the control's colour before changing it. The first fill
  // uses the brush as received, the second paints a red square over pixels 2 to 5, so 3,3 is red
  // and 20,20 keeps the background.
  void Paint() override {
    Log << QStringLiteral("Paint %1").arg(Canvas().Brush.Color == Color());
    Canvas().FillRect(ClientRect());
    Canvas().Brush.Color = clRed;
    Canvas().FillRect({2, 2, 6, 6});
  }
  void MouseDown(TMouseButton B, TShiftState S, int X, int Y) override {
    Log << QStringLiteral("Down %1 %2 %3,%4").arg(B).arg(S.toInt()).arg(X).arg(Y);
  }
  void MouseMove(TShiftState S, int X, int Y) override {
    Log << QStringLiteral("Move %1 %2,%3").arg(S.toInt()).arg(X).arg(Y);
  }
  void MouseUp(TMouseButton B, TShiftState S, int X, int Y) override {
    Log << QStringLiteral("Up %1 %2 %3,%4").arg(B).arg(S.toInt()).arg(X).arg(Y);
  }
  void DblClick() override { Log << QStringLiteral("DblClick"); }
  bool DoMouseWheel(TShiftState, int Delta, TPoint) override {
    Log << QStringLiteral("Wheel %1").arg(Delta);
    // Returning true reports the wheel as handled, which is why the test finds the event accepted.
    return true;
  }
  void KeyDown(TKey &Key, TShiftState Shift) override {
    // The inherited call comes first, so the line logged shows the key as the OnKeyDown handler
    // left it.
    TCustomControl::KeyDown(Key, Shift);
    Log << QStringLiteral("KeyDown %1").arg(Key, 0, 16);
    if (Key == ConsumeKey)
      Key = 0;
  }
  void KeyPress(QChar &Key) override {
    TCustomControl::KeyPress(Key);
    Log << QStringLiteral("KeyPress %1").arg(Key.unicode());
  }
  void KeyUp(TKey &Key, TShiftState Shift) override {
    TCustomControl::KeyUp(Key, Shift);
    Log << QStringLiteral("KeyUp %1").arg(Key, 0, 16);
  }
  bool WantsKey(TKey Key, TShiftState) const override {
    // With WantEnter off, both Return and the keypad's Enter are declined and any other key is
    // still wanted.
    return WantEnter || (Key != Qt::Key_Return && Key != Qt::Key_Enter);
  }
  void DoEnter() override { Log << QStringLiteral("Enter"); }
  // Now is the widget taking the focus; "-" stands in the log when there is none.
  void DoExit(QWidget *Now) override { Log << QStringLiteral("Exit %1").arg(Now ? Now->objectName() : "-"); }
  void CancelMode() override { Log << QStringLiteral("CancelMode"); }
  // Logs the csLoading flag as it stands inside the hook, so "Loaded 0" proves that loading had
  // already ended.
  void Loaded() override { Log << QStringLiteral("Loaded %1").arg(ComponentState().testFlag(csLoading)); }
  void Notification(TComponent *C, TOperation Op) override {
    if (Op == opRemove)
      Removed = C;
  }
  void FontChanged() override { Log << QStringLiteral("FontChanged"); }
};

class CustomControlTest : public GuiTest::Fixture {};

} // namespace

TEST_F(CustomControlTest, ComponentBridge) {
  QWidget Owner;
  auto *Control = new TRecordingControl(&Owner);
  EXPECT_EQ(Control->Owner(), &Owner);
  Control->setObjectName(QStringLiteral("Grid1"));
  EXPECT_EQ(Owner.findChild<TCustomControl *>(QStringLiteral("Grid1")), Control);

  // A component the control watches: its removal is heard while it is whole.
  auto *Watched = new TComponent;
  Control->FreeNotification(Watched);
  Watched->Free();
  EXPECT_EQ(Control->Removed, Watched);

  // A component watching the control, and one the control owns.
  auto *Watcher = new TComponent;
  Control->Component()->FreeNotification(Watcher);
  // A QPointer turns null when its object is destroyed, which lets the test see that the component
  // goes with the control.
  QPointer<TComponent> Owned = new TComponent(Control->Component());
  // Setting the state on the control must also reach the components it owns.
  Control->SetDesigning(true);
  EXPECT_TRUE(Control->ComponentState().testFlag(csDesigning));
  EXPECT_TRUE(Owned->ComponentState().testFlag(csDesigning));
  Control->SetDesigning(false);

  Control->BeginLoading();
  EXPECT_TRUE(Control->ComponentState().testFlag(csLoading));
  Control->EndLoading();
  EXPECT_EQ(Control->Log, QStringList({"Loaded 0"})); // after the inherited Loaded, which ends loading
  EXPECT_FALSE(Control->ComponentState().testFlag(csLoading));

  // Takes the owned component with it, while Watcher is merely linked and has to be deleted
  // separately.
  delete Control;
  EXPECT_TRUE(Owned.isNull());
  delete Watcher; // its link to the removed part is gone: no dangling pointer
}

TEST_F(CustomControlTest, MouseWheelAndPaintReachTheHooks) {
  TRecordingControl C;
  C.resize(50, 40);
  C.SetColor(clWhite);
  C.show();
  GuiTest::Click(&C, QPoint(5, 6), Qt::LeftButton, Qt::ShiftModifier);
  GuiTest::DoubleClick(&C, QPoint(7, 8));
  // A move has no button of its own, so the right button is passed as held and appears in the
  // shift state as ssRight.
  QMouseEvent Move = GuiTest::MouseEvent(QEvent::MouseMove, &C, QPoint(9, 10), Qt::NoButton, Qt::RightButton,
                                         Qt::ControlModifier);
  QApplication::sendEvent(&C, &Move);
  // The angle delta of -120, one notch towards the user, must reach the hook unchanged.
  QWheelEvent Wheel(QPointF(3, 3), QPointF(C.mapToGlobal(QPoint(3, 3))), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&C, &Wheel);
  EXPECT_TRUE(Wheel.isAccepted());
  const QString Shift = QString::number(int(ssShift)), Left = QString::number(int(ssLeft));
  // The pressed button is part of the shift state on the way down and missing on the way up. A
  // double click gives a full click first, then DblClick ahead of the second Down, and that Down
  // carries ssDouble.
  EXPECT_EQ(C.Log, QStringList({
                       "Down 0 " + QString::number(int(ssShift | ssLeft)) + " 5,6",
                       "Up 0 " + Shift + " 5,6",
                       "Down 0 " + Left + " 7,8",
                       "Up 0 0 7,8",
                       "DblClick",
                       "Down 0 " + QString::number(int(ssLeft | ssDouble)) + " 7,8",
                       "Up 0 0 7,8",
                       "Move " + QString::number(int(ssCtrl | ssRight)) + " 9,10",
                       "Wheel -120",
                   }));
  // Emptied so that the Paint line looked for next must come from the grab.
  C.Log.clear();
  const QImage Image = GuiTest::Grab(&C);
  EXPECT_TRUE(C.Log.contains(QStringLiteral("Paint 1"))); // the canvas starts with the control's colour
  EXPECT_EQ(Image.pixelColor(3, 3), QColor(Qt::red));
  EXPECT_EQ(Image.pixelColor(20, 20), QColor(Qt::white));
}

TEST_F(CustomControlTest, KeysArriveAsDownPressUpWithTheControlAsSender) {
  QWidget Window;
  auto *C = new TRecordingControl(&Window);
  int Pressed = 0, Up = 0;
  TObject *Sender = nullptr;
  C->OnKeyDown = [&](TObject *S, TKey &Key, TShiftState) {
    Sender = S;
    if (Key == Qt::Key_F5)
      Key = Qt::Key_F6; // a handler may change the key
  };
  C->OnKeyPress = [&](TObject *, QChar &Key) {
    ++Pressed;
    if (Key == QLatin1Char('a'))
      Key = QLatin1Char('b');
  };
  C->OnKeyUp = [&](TObject *, TKey &, TShiftState) { ++Up; };
  // Setting the key to 0 in KeyDown does not hold back the character: KeyPress for "a" still
  // arrives.
  C->ConsumeKey = Qt::Key_A;
  GuiTest::PressKey(C, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  GuiTest::PressKey(C, Qt::Key_F5);
  GuiTest::PressKey(C, Qt::Key_Escape); // no text from the event: the platform's character is made
  EXPECT_EQ(Sender, C);
  EXPECT_EQ(Pressed, 2);
  EXPECT_EQ(Up, 3);
  // The A key gives character 98 because the handler turned "a" into "b". F5 goes down as F6
  // (1000035) but comes up as F5 (1000034), and has no character. Escape yields character 27, so
  // there are two presses and three releases.
  EXPECT_EQ(C->Log, QStringList({"KeyDown 41", "KeyPress 98", "KeyUp 41", "KeyDown 1000035", "KeyUp 1000034",
                                 "KeyDown 1000000", "KeyPress 27", "KeyUp 1000000"}));
  // A control that does not want Enter leaves it to its parent.
  C->WantEnter = false;
  // Built by hand so that its accepted flag can be read after sending; unaccepted, Qt passes the
  // key on to the parent.
  QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(C, &Enter);
  EXPECT_FALSE(Enter.isAccepted());
}

TEST_F(CustomControlTest, FocusEnterExitAndCancelMode) {
  QWidget Window;
  auto *Layout = new QVBoxLayout(&Window);
  auto *C = new TRecordingControl(&Window);
  auto *Inner = new QLineEdit(C);
  auto *Other = new QLineEdit(&Window);
  Other->setObjectName(QStringLiteral("Other"));
  Layout->addWidget(C);
  Layout->addWidget(Other);
  Window.show();
  // Focus changes take effect only in an active window, so it is activated and the pending events
  // are run first.
  Window.activateWindow();
  QApplication::processEvents();
  C->setFocus();
  Inner->setFocus(); // moving inside the control is neither
  EXPECT_TRUE(C->IsActiveControl());
  Other->setFocus();
  EXPECT_FALSE(C->IsActiveControl());
  // One Enter covers both the control and its inner edit. On leaving, CancelMode comes before
  // Exit, which names the widget that took the focus.
  EXPECT_EQ(C->Log, QStringList({"Enter", "CancelMode", "Exit Other"}));
  C->Log.clear();
  C->SendCancelMode();
  EXPECT_EQ(C->Log, QStringList({"CancelMode"}));
}

TEST_F(CustomControlTest, ScrollingContentsMovesPixelsNotChildren) {
  TRecordingControl C;
  C.SetColor(clWhite);
  C.resize(40, 40);
  auto *Child = new QWidget(&C);
  Child->setGeometry(30, 30, 5, 5);
  C.show();
  QApplication::processEvents();
  // The child lies inside the scrolled rectangle and must still keep its position.
  C.ScrollContents(10, 0, {0, 0, 40, 40});
  EXPECT_EQ(Child->pos(), QPoint(30, 30));
  C.InvalidateRect({0, 0, 0, 10}); // empty: nothing
  // The text is held back until hints are switched on, and only then becomes the Qt tool tip.
  C.SetHint(QStringLiteral("tip"));
  EXPECT_TRUE(C.toolTip().isEmpty());
  C.SetShowHint(true);
  EXPECT_EQ(C.toolTip(), QStringLiteral("tip"));
  C.SetCursor(crHSplit);
  EXPECT_EQ(C.cursor().shape(), Qt::SplitHCursor);
  C.SetCursor(crDefault);
  EXPECT_EQ(C.cursor().shape(), Qt::ArrowCursor);
  C.Font().SetSize(14);
  // One size change must give exactly one notice, and the widget's own Qt font must follow it.
  EXPECT_EQ(C.Log.count(QStringLiteral("FontChanged")), 1);
  EXPECT_EQ(C.font().pixelSize(), C.Font().Handle().pixelSize());
}

TEST_F(CustomControlTest, HintWindowAndLineOverlay) {
  QWidget Owner;
  auto *Hint = new THintWindow(&Owner);
  Hint->ActivateAt(QPoint(100, 120), 60, 30);
  EXPECT_TRUE(Hint->isVisible());
  EXPECT_EQ(Hint->geometry(), QRect(100, 120, 60, 30));
  EXPECT_TRUE(Hint->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(QColorToColor(GuiTest::Grab(Hint).pixelColor(30, 15)), ColorToRGB(clInfoBk));

  TRecordingControl C;
  C.SetColor(clWhite);
  C.resize(40, 40);
  auto *Overlay = new TLineOverlay(&C);
  C.show();
  // Right and bottom are exclusive, so 10 to 11 is a single column: 11,0 stays white. Dotted, it
  // inverts 10,0 and leaves 10,1 alone.
  Overlay->ShowLine({10, 0, 11, 40}, true);
  QImage Image = GuiTest::Grab(&C);
  EXPECT_EQ(Image.pixelColor(10, 0), QColor(Qt::black)); // inverted white
  EXPECT_EQ(Image.pixelColor(10, 1), QColor(Qt::white)); // dotted
  EXPECT_EQ(Image.pixelColor(11, 0), QColor(Qt::white));
  // Rows 3 to 7 are covered, so 24,7 lies in the last one. Pixel 3,3 belongs to the red square,
  // which shows that the line inverts what is painted below it.
  Overlay->ShowLine({0, 3, 40, 8}, false);
  Image = GuiTest::Grab(&C);
  EXPECT_EQ(Image.pixelColor(10, 0), QColor(Qt::white)); // the previous line is gone
  EXPECT_EQ(Image.pixelColor(24, 7), QColor(Qt::black));
  EXPECT_EQ(Image.pixelColor(3, 3), QColor(Qt::cyan)); // red inverted
  Overlay->HideLine();
  EXPECT_EQ(GuiTest::Grab(&C).pixelColor(24, 7), QColor(Qt::white));
}
