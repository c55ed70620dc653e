/*
 * Scrolls a host widget longer than its page scroller, by arrow buttons, along either axis. Each
 * step moves the host to a negative coordinate by the increment, clamped to the host's length less
 * the scroller's, and an arrow shows only while there is room to scroll its way. The host is set
 * and the window shown before any arrow is checked, as a child of an unshown window is never
 * visible.
 */
#include "platform/gui/PageScroller.h"

#include "platform/gui/GuiTestSupport.h"

#include <QToolButton>

namespace {

class PageScrollerTest : public GuiTest::Fixture {};

TEST_F(PageScrollerTest, ArrowsScrollTheHostWithinItsLength) {
  struct Case {
    TPageScrollerOrientation Orientation;
    QSize Host;
    QRect FirstPlace;
  };
  const Case Cases[] = {{soHorizontal, {250, 5}, {0, 0, 250, 40}}, {soVertical, {5, 250}, {0, 0, 100, 250}}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(int(C.Orientation));
    QWidget Window;
    auto *Scroller = new TPageScroller(&Window);
    Scroller->SetOrientation(C.Orientation);
    Scroller->setGeometry(0, 0, 100, 40);
    // Makes the scroller 100 long on this axis too, so both cases end at 250 - 100 = 150.
    if (C.Orientation == soVertical)
      Scroller->resize(100, 100);
    auto *Host = new QWidget;
    Host->resize(C.Host);
    Scroller->SetControl(Host);
    Scroller->SetIncrement(70);
    Window.show();
    EXPECT_EQ(Host->geometry(), C.FirstPlace) << "across the axis the host takes the scroller's size";
    const int Max = C.Orientation == soHorizontal ? 150 : 150;
    EXPECT_EQ(Scroller->MaxPosition(), Max);
    EXPECT_FALSE(Scroller->BackButton()->isVisible());
    ASSERT_TRUE(Scroller->ForwardButton()->isVisible());
    auto Offset = [&] { return C.Orientation == soHorizontal ? -Host->x() : -Host->y(); };
    // The third step would reach 210 and stops at 150; one step back then gives 150 - 70 = 80.
    const int Forward[] = {70, 140, 150};
    for (int Expected : Forward) {
      Scroller->ForwardButton()->click();
      EXPECT_EQ(Scroller->Position(), Expected);
      EXPECT_EQ(Offset(), Expected);
    }
    EXPECT_FALSE(Scroller->ForwardButton()->isVisible());
    EXPECT_TRUE(Scroller->BackButton()->isVisible());
    GuiTest::Click(Scroller->BackButton(), {3, 3});
    EXPECT_EQ(Offset(), 80);
    // A host that shrinks within the scroller goes back to the start; no arrows.
    Host->resize(C.Orientation == soHorizontal ? QSize(60, 40) : QSize(100, 60));
    EXPECT_EQ(Offset(), 0);
    EXPECT_FALSE(Scroller->BackButton()->isVisible());
    EXPECT_FALSE(Scroller->ForwardButton()->isVisible());
  }
}

} // namespace
