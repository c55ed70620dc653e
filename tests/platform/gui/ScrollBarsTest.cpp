/*
 * Exercises a pair of scroll bars laid along the edges of a host widget. An action on a bar is
 * turned into a kind, a code and a proposed position and handed to OnScroll; the bar then stays
 * where the control puts it, not where its own step would lead. The fixture plays that control and
 * records every call, so the tests can compare both the sequence of codes and the final position.
 */
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/ScrollBars.h"

#include <QScrollBar>
#include <vector>

namespace {

class ScrollBarsTest : public GuiTest::Fixture {
protected:
  ScrollBarsTest() : Bars(&Host) {
    Host.resize(200, 100);
    // Stands in for the control: only line down and page down set a position, read from Settled at
    // the time of the call, while other codes leave the bar where it was.
    Bars.OnScroll = [this](TScrollBarKind Kind, TScrollCode Code, int Pos) {
      Calls.push_back({Kind, Code, Pos});
      if (Code == scLineDown || Code == scPageDown)
        Bars.SetPosition(Kind, Settled);
    };
    Host.show();
  }

  struct TCall {
    TScrollBarKind Kind;
    TScrollCode Code;
    int Pos;
    bool operator==(const TCall &) const = default;
  };
  // Declared before Bars, which is constructed on it and so has to be destroyed first.
  QWidget Host;
  TControlScrollBars Bars;
  std::vector<TCall> Calls;
  int Settled = 40;
};

} // namespace

TEST_F(ScrollBarsTest, ShownOnlyWhereTheStyleAllowsAndHiddenAtZero) {
  const int T = Bars.Thickness(sbVertical);
  EXPECT_EQ(Bars.ClientRect(), (TRect{0, 0, 200, 100}));
  Bars.SetShown(sbVertical, true);
  Bars.SetPosition(sbVertical, 50);
  EXPECT_EQ(Bars.Position(sbVertical), 50);
  EXPECT_EQ(Bars.ClientRect(), (TRect{0, 0, 200 - T, 100}));
  EXPECT_EQ(Bars.Bar(sbVertical)->geometry(), QRect(200 - T, 0, T, 100));
  Bars.SetShown(sbHorizontal, true);
  // With both bars shown each stops short of the shared corner, so this one is 200 - T wide.
  EXPECT_EQ(Bars.Bar(sbHorizontal)->geometry(), QRect(0, 100 - T, 200 - T, T));
  EXPECT_EQ(Bars.Bar(sbVertical)->maximum(), 127);

  Bars.SetStyle(ssHorizontal); // the vertical bar may not show: hidden with position 0
  EXPECT_FALSE(Bars.Shown(sbVertical));
  EXPECT_FALSE(Bars.Bar(sbVertical)->isVisible());
  EXPECT_EQ(Bars.Position(sbVertical), 0);
  // A position set while the bar may not show is dropped, not kept for later.
  Bars.SetPosition(sbVertical, 30);
  EXPECT_EQ(Bars.Position(sbVertical), 0);
  Bars.SetStyle(ssBoth);
  // The style only overrides the earlier request to show the bar, so allowing both again brings it
  // back without another SetShown.
  EXPECT_TRUE(Bars.Shown(sbVertical));
  Bars.SetShown(sbVertical, false);
  EXPECT_EQ(Bars.ClientRect(), (TRect{0, 0, 200, 100 - T}));
}

TEST_F(ScrollBarsTest, ActionsBecomeCodesAndTheControlSettlesThePosition) {
  Bars.SetShown(sbHorizontal, true);
  int Pressed = 0;
  Bars.OnPressed = [&] { ++Pressed; };
  QScrollBar *B = Bars.Bar(sbHorizontal);
  // A real press on the groove right of the thumb: one page down.
  const QPoint Groove(B->width() - 40, B->height() / 2);
  GuiTest::Click(B, Groove);
  EXPECT_EQ(Pressed, 1);
  ASSERT_FALSE(Calls.empty());
  // The expected position is copied from the call itself, so only the kind and the code are
  // checked; the size of a page step is left open.
  EXPECT_EQ(Calls.front(), (TCall{sbHorizontal, scPageDown, Calls.front().Pos}));
  EXPECT_EQ(B->value(), Settled); // the control's position, not the bar's own step
  Calls.clear();
  Settled = 41;
  // Proposes 40 + 1 = 41, which Settled now confirms. The next three actions propose 40, 0 and 127
  // but set nothing, so the value is still 41 after them.
  B->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  B->triggerAction(QAbstractSlider::SliderSingleStepSub); // the control leaves the position: it stays
  B->triggerAction(QAbstractSlider::SliderToMinimum);
  B->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(B->value(), 41);
  B->setSliderDown(true);
  B->setSliderPosition(90); // dragging the thumb
  Bars.SetPosition(sbHorizontal, 10); // ignored while dragging
  // Letting go reports the final position and then the end of the scroll, both with 90; a 10 there
  // would mean that the SetPosition above had moved the thumb during the drag.
  B->setSliderDown(false);
  const std::vector<TCall> Expected{{sbHorizontal, scLineDown, 41}, {sbHorizontal, scLineUp, 40},
                                    {sbHorizontal, scTop, 0},      {sbHorizontal, scBottom, 127},
                                    {sbHorizontal, scTrack, 90},   {sbHorizontal, scPosition, 90},
                                    {sbHorizontal, scEndScroll, 90}};
  EXPECT_EQ(Calls, Expected);
}

TEST_F(ScrollBarsTest, BarsFollowTheEdgesWhenTheControlIsResized) {
  const int T = Bars.Thickness(sbVertical);
  Bars.SetShown(sbHorizontal, true);
  Bars.SetShown(sbVertical, true);
  // Enlarged and shrunk as a window manager does it, with the bars shown all along.
  for (const QSize Size : {QSize(320, 180), QSize(150, 90)}) {
    SCOPED_TRACE(Size.width());
    Host.resize(Size);
    // Lets pending resize handling finish before the geometry is read; the size is then asserted,
    // as the expected rectangles are worked out from it.
    QCoreApplication::processEvents();
    ASSERT_EQ(Host.size(), Size);
    EXPECT_EQ(Bars.ClientRect(), (TRect{0, 0, Size.width() - T, Size.height() - T}));
    EXPECT_EQ(Bars.Bar(sbVertical)->geometry(), QRect(Size.width() - T, 0, T, Size.height() - T));
    EXPECT_EQ(Bars.Bar(sbHorizontal)->geometry(), QRect(0, Size.height() - T, Size.width() - T, T));
  }
}
