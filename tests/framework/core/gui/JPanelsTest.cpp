/*
 * Checks where a captioned frame control paints its lines and its caption, and which area it
 * leaves to its children. The fixture builds yellow boxes of 120 x 80 under a fixed-width text
 * measurer; the tests grab them as images and compare single pixels, or count pixels of one
 * colour, against positions worked out from that size. The last test is separate and only looks at
 * a default property of a tool button.
 */
#include "framework/core/JPanels.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/TextMeasurer.h"

#include <memory>

namespace {

// Lines 14 pixels high, characters 7 wide: the frame rectangle is
// (4, 7, Width - 4, Height - 4).
class ControlBoxTest : public GuiTest::Fixture {
protected:
  TTextMeasurerScope Fixed{std::make_unique<TFixedWidthMeasurer>(7, 14)};
  const QColor Back = ColorToQColor(clYellow);
  const QColor Shadow = ColorToQColor(clBtnShadow);
  const QColor Highlight = ColorToQColor(clBtnHighlight);

  // With this size the frame rectangle runs from (4, 7) to (116, 76), the basis of the coordinates
  // in the tests. The caller owns the box.
  std::unique_ptr<TControlBox> Box(TFrameKinds Kinds, const QString &Caption = QString()) {
    auto B = std::make_unique<TControlBox>();
    B->resize(120, 80);
    B->SetColor(clYellow);
    B->SetFrameKinds(Kinds);
    B->SetCaption(Caption);
    return B;
  }
};

} // namespace

TEST_F(ControlBoxTest, EachSideIsAnEtchedLine) {
  // Across each line come two shadow pixels and then one highlight pixel. Left and top start on
  // the frame's edge (4 and 7); right and bottom end on it (116 and 76).
  const struct {
    const char *Name;
    TFrameKind Kind;
    QPoint ShadowAt[2], HighlightAt;
  } Cases[] = {
      {"left", fkLeft, {{4, 40}, {5, 40}}, {6, 40}},
      {"top", fkTop, {{60, 7}, {60, 8}}, {60, 9}},
      {"right", fkRight, {{114, 40}, {115, 40}}, {116, 40}},
      {"bottom", fkBottom, {{60, 74}, {60, 75}}, {60, 76}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    auto B = Box(C.Kind);
    const QImage Image = GuiTest::Grab(B.get());
    for (QPoint P : C.ShadowAt)
      EXPECT_EQ(Image.pixelColor(P), Shadow) << P.x() << "," << P.y();
    EXPECT_EQ(Image.pixelColor(C.HighlightAt), Highlight);
    // Nothing else is drawn: the shadow pixels are exactly one 2-pixel line.
    const int Long = C.Kind == fkLeft || C.Kind == fkRight ? 80 - 4 - 7 : 120 - 8;
    // A vertical side is 80 - 4 - 7 = 69 long and a horizontal one 120 - 8 = 112, which gives 138
    // or 224 shadow pixels.
    EXPECT_EQ(GuiTest::CountPixels(Image, Image.rect(), Shadow), 2 * Long);
  }
  // Without the 3-D look one colour draws the line.
  auto B = Box(fkTop);
  // The flat line is only two pixels thick: the row at 9, highlighted in the 3-D look, keeps the
  // background.
  B->SetCtl3D(false);
  B->SetColorNoCtrl3D(clRed);
  const QImage Image = GuiTest::Grab(B.get());
  EXPECT_EQ(Image.pixelColor(60, 7), QColor(Qt::red));
  EXPECT_EQ(Image.pixelColor(60, 8), QColor(Qt::red));
  EXPECT_EQ(Image.pixelColor(60, 9), Back);
  EXPECT_EQ(GuiTest::CountPixels(Image, Image.rect(), Shadow), 0);
}

TEST_F(ControlBoxTest, TheCaptionBoxCoversTheFrame) {
  // Blanks draw no glyph: the box shows as the control's colour over the line.
  auto B = Box(fkTop, u" "_qs);
  QImage Image = GuiTest::Grab(B.get());
  // The box begins at 16 and is three characters wide for a caption of one: x 16 to 36. The frame
  // line at y 7 must break off there and show again at 15 and 37.
  const QRect Caption(16, 0, 3 * 7, 14);
  EXPECT_EQ(GuiTest::CountPixels(Image, Caption, Back), Caption.width() * Caption.height());
  EXPECT_EQ(Image.pixelColor(15, 7), Shadow);
  EXPECT_EQ(Image.pixelColor(16 + 21, 7), Shadow);
  // Right to left, the box ends 16 pixels before the frame's right end.
  B->setLayoutDirection(Qt::RightToLeft);
  Image = GuiTest::Grab(B.get());
  // The mirrored box covers x 116 - 16 - 21 = 79 to 99, so the line goes on at 100.
  EXPECT_EQ(GuiTest::CountPixels(Image, QRect(116 - 16 - 21, 0, 21, 14), Back), 21 * 14);
  EXPECT_EQ(Image.pixelColor(116 - 16, 7), Shadow);
  // No sides: only the caption.
  auto Bare = Box({}, u"W"_qs);
  Bare->Font().SetHeight(-14);
  Image = GuiTest::Grab(Bare.get());
  const QRect Ink = GuiTest::InkBounds(Image, Image.rect(), Back);
  ASSERT_FALSE(Ink.isNull());
  EXPECT_TRUE(QRect(16, 0, 3 * 7, 14).contains(Ink)) << Ink.x() << "," << Ink.y() << " " << Ink.width() << "x"
                                                    << Ink.height();
}

TEST_F(ControlBoxTest, ADisabledCaptionIsEmbossed) {
  auto B = Box({}, u"HH"_qs);
  B->Font().SetHeight(-20);
  const QRect Caption(0, 0, 120, 30);
  QImage Image = GuiTest::Grab(B.get());
  // The box has no sides, so shadow or highlight pixels could come only from the caption. The
  // enabled state must have none of either.
  EXPECT_EQ(GuiTest::CountPixels(Image, Caption, Shadow), 0);
  EXPECT_EQ(GuiTest::CountPixels(Image, Caption, Highlight), 0);
  B->setEnabled(false);
  Image = GuiTest::Grab(B.get());
  EXPECT_GT(GuiTest::CountPixels(Image, Caption, Shadow), 10);
  EXPECT_GT(GuiTest::CountPixels(Image, Caption, Highlight), 0) << "the raised copy one pixel down and right";
}

TEST_F(ControlBoxTest, ChildrenLieInsideTheFrame) {
  auto B = Box(fkTop);
  // That is (6, 18, 108, 56): 6 pixels are kept free at the left, right and bottom, and 4 below
  // the 14-pixel caption line at the top. The flat look keeps one pixel less on each side: (5, 17,
  // 110, 58).
  EXPECT_EQ(B->contentsRect(), QRect(6, 14 + 6 - 2, 120 - 12, 80 - 14 - 10));
  B->SetCtl3D(false);
  EXPECT_EQ(B->contentsRect(), QRect(5, 14 + 5 - 2, 120 - 10, 80 - 14 - 8));
  B->SetCtl3D(true);
  B->SetFrameKinds(fkLeft | fkTop | fkRight | fkBottom);
  B->SetCaption(u"Ustawienia"_qs);
  EXPECT_FALSE(GuiTest::SaveScreenshot(B.get(), u"ControlBox"_qs).isNull());
  // FrameKind is separate from FrameKinds: turning on all four sides leaves it at bsTopLine.
  EXPECT_EQ(B->FrameKind(), bsTopLine);
  EXPECT_EQ(B->ColorNoCtrl3D(), TColor(0x808000));
}

TEST(JvxSpeedButton, IsAFlatToolButton) {
  // A plain TEST has no fixture to prepare the application, and Qt needs one before the first
  // widget is made.
  GuiTest::App();
  TJvxSpeedButton Button;
  EXPECT_TRUE(Button.autoRaise());
}
