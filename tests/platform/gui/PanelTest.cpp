/*
 * Checks how a panel places aligned children inside its bevels, how it sizes itself to them, and
 * what it paints. Children are given an alignment one by one and then laid out together by
 * Realign, whose result is read at once without running the event loop. The painting test grabs
 * the panel into an image and compares single pixels, first with the flat face and then with the
 * glass one.
 */
#include "platform/gui/Panel.h"

#include "platform/gui/GuiTestSupport.h"

namespace {

class PanelTest : public GuiTest::Fixture {};

TEST_F(PanelTest, AlignedChildrenDockInsideTheBevels) {
  // Raised outer and lowered inner bevel: children go 2 pixels inside.
  TPanel Panel;
  Panel.SetBevelInner(bvLowered);
  Panel.resize(200, 100);
  struct Child {
    TAlign Align;
    QSize Size;
    QRect Expected;
  };
  // Aligned in this order; a later child of an edge goes before the earlier ones.
  const Child Children[] = {
      {alTop, {10, 20}, {2, 22, 196, 20}},   {alTop, {10, 20}, {2, 2, 196, 20}},
      {alBottom, {10, 6}, {2, 92, 196, 6}},  {alLeft, {30, 5}, {2, 42, 30, 50}},
      {alRight, {40, 5}, {158, 42, 40, 50}}, {alClient, {1, 1}, {32, 42, 126, 50}},
      {alNone, {7, 7}, {0, 0, 7, 7}},
  };
  std::vector<QWidget *> Widgets;
  for (const Child &C : Children) {
    auto *W = new QWidget(&Panel);
    W->resize(C.Size);
    SetAlign(W, C.Align);
    Widgets.push_back(W);
  }
  Panel.Realign();
  for (size_t I = 0; I < Widgets.size(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(Widgets[I]->geometry(), Children[I].Expected);
  }
  // A hidden child leaves its room to the others.
  Widgets[1]->hide();
  // The panel is never shown here, so what counts is the child's own hidden state, not whether it
  // can be seen on screen.
  Panel.Realign();
  EXPECT_EQ(Widgets[0]->geometry(), QRect(2, 2, 196, 20));
}

TEST_F(PanelTest, AutoSizeTakesTheExtentOfStackedChildren) {
  struct Case {
    TAlign Align;
    QSize Expected;
  };
  // Three children of 30 by 20: stacked at the top they need 3 * 20 = 60 in height and keep the
  // width of 300, at the left 3 * 30 = 90 in width. Unaligned, the last one ends at (60 + 30, 40 +
  // 20).
  const Case Cases[] = {{alTop, {300, 60}}, {alLeft, {90, 300}}, {alNone, {90, 60}}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(int(C.Align));
    TPanel Host;
    Host.SetBevelOuter(bvNone);
    Host.resize(300, 300);
    for (int I = 0; I < 3; ++I) {
      auto *W = new QWidget(&Host);
      W->setGeometry(0, 0, 30, 20);
      SetAlign(W, C.Align);
    }
    if (C.Align == alNone) {
      Host.findChildren<QWidget *>()[1]->move(30, 20);
      Host.findChildren<QWidget *>()[2]->move(60, 40);
    }
    Host.SetAutoSize(true);
    EXPECT_EQ(Host.size(), C.Expected);
    QCoreApplication::processEvents();
    EXPECT_EQ(Host.size(), C.Expected) << "a posted realign keeps the size";
  }
}

TEST_F(PanelTest, BevelsAndTheGlassFace) {
  TxhPanel Panel;
  // A blank caption, so that no letters cover the sampled pixels.
  Panel.SetCaption(u" "_qs);
  Panel.SetBevelInner(bvLowered);
  Panel.SetColor(clSilver);
  Panel.resize(40, 30);
  QImage Plain = GuiTest::Grab(&Panel);
  EXPECT_EQ(Plain.pixelColor(0, 0), ColorToQColor(clBtnHighlight)) << "raised outer bevel";
  EXPECT_EQ(Plain.pixelColor(39, 29), ColorToQColor(clBtnShadow));
  EXPECT_EQ(Plain.pixelColor(1, 1), ColorToQColor(clBtnShadow)) << "lowered inner bevel";
  EXPECT_EQ(Plain.pixelColor(20, 3), ColorToQColor(clSilver));
  EXPECT_EQ(Plain.pixelColor(20, 26), ColorToQColor(clSilver));
  Panel.SetXPStyle(true);
  QImage Glass = GuiTest::Grab(&Panel);
  EXPECT_EQ(Glass.pixelColor(0, 0), ColorToQColor(clBtnHighlight));
  EXPECT_GT(Glass.pixelColor(20, 3).lightness(), Glass.pixelColor(20, 26).lightness()) << "light top, dark bottom";
}

} // namespace
