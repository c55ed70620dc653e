/*
 * Clicks, presses and paints speed buttons and checks which of them stay down, which clicks are
 * reported and how the edge and the glyph look. The fixture puts three buttons into one parent
 * window; their handlers append the button's number to one string, and the down states are read as
 * another, so a test compares two short strings. The painting test reads single pixels from a
 * grabbed image instead.
 */
#include "platform/gui/SpeedButton.h"

#include "platform/gui/GuiTestSupport.h"

namespace {

class SpeedButtonTest : public GuiTest::Fixture {
protected:
  SpeedButtonTest() {
    for (int I = 0; I < 3; ++I) {
      Buttons[I] = new TxhSpeedButton(&Parent);
      // The buttons are 25 wide and 30 apart, so the point (5, 5) the tests click lies inside each
      // of them.
      Buttons[I]->setGeometry(I * 30, 0, 25, 25);
      Buttons[I]->OnClick = [this, I](TObject *) { Clicks += QString::number(I); };
    }
    Parent.show();
  }
  // One character for each button, left to right: "-D-" means only the middle one is down.
  QString Downs() const {
    QString S;
    for (auto *B : Buttons)
      S += B->Down() ? u'D' : u'-';
    return S;
  }

  QWidget Parent;
  TxhSpeedButton *Buttons[3];
  QString Clicks;
};

TEST_F(SpeedButtonTest, GroupsByClicks) {
  struct Case {
    const char *Name;
    int Groups[3];
    bool AllowAllUp;
    std::vector<int> Clicks;
    const char *Downs;
  };
  const Case Cases[] = {
      {"group 0 never stays down", {0, 0, 0}, false, {0, 1}, "---"},
      {"one down in a group", {1, 1, 0}, false, {0, 1}, "-D-"},
      {"a down button stays down", {1, 1, 0}, false, {1, 1}, "-D-"},
      {"all up allowed", {1, 1, 0}, true, {1, 1}, "---"},
      {"groups are apart", {1, 2, 2}, false, {0, 1, 2}, "D-D"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    for (int I = 0; I < 3; ++I) {
      // The order matters: a group that does not allow all up would refuse SetDown(false), so that
      // is allowed first, and the new group is set only when the button is up.
      Buttons[I]->SetAllowAllUp(true);
      Buttons[I]->SetDown(false);
      Buttons[I]->SetGroupIndex(C.Groups[I]);
    }
    Buttons[0]->SetAllowAllUp(C.AllowAllUp);
    Clicks.clear();
    QString Expected;
    for (int I : C.Clicks) {
      GuiTest::Click(Buttons[I], {5, 5});
      // A click on a button that is already down is reported too: clicks on 1 and 1 give "11".
      Expected += QString::number(I);
    }
    EXPECT_EQ(Downs(), QLatin1String(C.Downs));
    EXPECT_EQ(Clicks, Expected);
  }
}

TEST_F(SpeedButtonTest, DownSetInCodeAndReleaseOutside) {
  for (auto *B : Buttons)
    B->SetGroupIndex(4);
  Buttons[2]->SetDown(true);
  Buttons[0]->SetDown(true);
  EXPECT_EQ(Downs(), u"D--"_qs);
  Buttons[0]->SetDown(false);
  EXPECT_EQ(Downs(), u"D--"_qs) << "the group does not allow all up";
  Buttons[1]->SetAllowAllUp(true);
  EXPECT_TRUE(Buttons[0]->AllowAllUp()) << "shared by the group";
  Buttons[0]->SetDown(false);
  EXPECT_EQ(Downs(), u"---"_qs);

  // A press released away from the button is no click.
  QMouseEvent Press = GuiTest::MouseEvent(QEvent::MouseButtonPress, Buttons[1], {5, 5}, Qt::LeftButton,
                                          Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Buttons[1], &Press);
  EXPECT_TRUE(Buttons[1]->Pressed());
  // The release goes to the same button, at x 50 in its own coordinates, beyond its width of 25.
  QMouseEvent Release = GuiTest::MouseEvent(QEvent::MouseButtonRelease, Buttons[1], {50, 5}, Qt::LeftButton,
                                            Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Buttons[1], &Release);
  EXPECT_FALSE(Buttons[1]->Pressed());
  EXPECT_TRUE(Clicks.isEmpty());
  // Disabled buttons take no clicks; the right button clicks nothing.
  Buttons[2]->setEnabled(false);
  GuiTest::Click(Buttons[2], {5, 5});
  GuiTest::Click(Buttons[0], {5, 5}, Qt::RightButton);
  EXPECT_TRUE(Clicks.isEmpty());
}

TEST_F(SpeedButtonTest, FlatEdgeHintAndGlyph) {
  TxhSpeedButton *B = Buttons[0];
  QPixmap Glyph(9, 9);
  Glyph.fill(Qt::blue);
  B->SetGlyph(Glyph);
  B->SetFlat(true);
  B->SetHint(u"Summary settings"_qs);
  B->SetShowHint(true);
  EXPECT_EQ(B->toolTip(), u"Summary settings"_qs);
  QImage Image = GuiTest::Grab(B);
  EXPECT_EQ(Image.pixelColor(0, 0), ColorToQColor(clBtnFace)) << "a flat button away from the mouse has no edge";
  EXPECT_EQ(Image.pixelColor(12, 12), QColor(Qt::blue)) << "the glyph in the middle";
  QEvent Enter(QEvent::Enter);
  QApplication::sendEvent(B, &Enter);
  EXPECT_EQ(GuiTest::Grab(B).pixelColor(0, 0), ColorToQColor(clBtnHighlight)) << "raised under the mouse";
  // The group comes first, because a button of group 0 does not stay down.
  B->SetGroupIndex(1);
  B->SetDown(true);
  EXPECT_EQ(GuiTest::Grab(B).pixelColor(0, 0), ColorToQColor(clBtnShadow)) << "sunken while down";
  EXPECT_EQ(GuiTest::Grab(B).pixelColor(13, 13), QColor(Qt::blue)) << "the glyph one pixel down and right";
}

} // namespace
