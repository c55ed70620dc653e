/*
 * Checks the size a label takes from its caption, where it places the text, how it looks when
 * disabled, and what shows through when it is transparent. Sizes are exact because a fixed-width
 * measurer replaces the real font metrics. Painting is judged from grabbed pixels instead, by ink
 * bounds and colour counts.
 */
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"
#include "platform/gui/TextMeasurer.h"

#include <memory>

namespace {

class LabelTest : public GuiTest::Fixture {
protected:
  TTextMeasurerScope Fixed{std::make_unique<TFixedWidthMeasurer>(7, 14)};
};

} // namespace

TEST_F(LabelTest, AutoSizeTakesTheSizeOfTheText) {
  TCustomLabel L;
  L.SetCaption(u"abcd\nef"_qs);
  EXPECT_EQ(L.size(), QSize(28, 28));
  L.SetCaption(QString());
  EXPECT_EQ(L.size(), QSize(7, 14)) << "an empty label keeps one line";
  L.SetAutoSize(false);
  L.SetCaption(u"a much longer caption"_qs);
  EXPECT_EQ(L.size(), QSize(7, 14));
  // Word wrap keeps the width and grows downwards.
  L.resize(50, 10);
  L.SetWordWrap(true);
  L.SetAutoSize(true);
  // 50 pixels hold seven characters: "a much" takes 42, and adding "longer" would need 91.
  EXPECT_EQ(L.size(), QSize(50, 14 * 3)) << "a much / longer / caption";
}

TEST_F(LabelTest, LayoutPlacesTheTextAndDisabledTextIsEmbossed) {
  // One 14-pixel line in a height of 60 leaves 46 free: none above for top, half for centre, all
  // for bottom.
  const struct {
    TTextLayout Layout;
    int Top;
  } Cases[] = {{tlTop, 0}, {tlCenter, 23}, {tlBottom, 46}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(int(C.Layout));
    TCustomLabel L;
    L.SetAutoSize(false);
    L.resize(60, 60);
    L.SetColor(clWhite);
    L.SetCaption(u"ll"_qs);
    L.SetLayout(C.Layout);
    const QImage Image = GuiTest::Grab(&L);
    const QRect Ink = GuiTest::InkBounds(Image, Image.rect(), Qt::white);
    ASSERT_FALSE(Ink.isNull());
    EXPECT_GE(Ink.top(), C.Top);
    EXPECT_LT(Ink.bottom(), C.Top + 14);
  }
  TCustomLabel L;
  L.SetAutoSize(false);
  L.resize(60, 30);
  L.SetColor(clYellow);
  L.Font().SetHeight(-20);
  L.SetCaption(u"HH"_qs);
  const QColor Highlight = ColorToQColor(clBtnHighlight), Shadow = ColorToQColor(clBtnShadow);
  QImage Image = GuiTest::Grab(&L);
  EXPECT_EQ(GuiTest::CountPixels(Image, Image.rect(), Shadow), 0);
  L.setEnabled(false);
  Image = GuiTest::Grab(&L);
  EXPECT_GT(GuiTest::CountPixels(Image, Image.rect(), Shadow), 10);
  EXPECT_GT(GuiTest::CountPixels(Image, Image.rect(), Highlight), 0) << "the raised copy one pixel down and right";
  // A transparent label leaves its background unpainted.
  L.SetTransparent(true);
  L.SetCaption(QString());
  QWidget Parent;
  Parent.setAutoFillBackground(true);
  QPalette P;
  P.setColor(QPalette::Window, Qt::red);
  Parent.setPalette(P);
  L.setParent(&Parent);
  L.move(0, 0);
  Parent.resize(60, 30);
  Image = GuiTest::Grab(&Parent);
  EXPECT_EQ(Image.pixelColor(30, 15), QColor(Qt::red));
  // Parent was declared after L and is destroyed first; it would delete L, which is on the stack,
  // if L were still its child.
  L.setParent(nullptr);
}

TEST_F(LabelTest, ATransparentLabelShowsItsParent) {
  TPanel Parent;
  Parent.SetBevelOuter(bvNone);
  Parent.SetColor(clRed);
  Parent.resize(100, 40);
  auto *L = new TCustomLabel(&Parent);
  L->SetAutoSize(false);
  L->setGeometry(10, 10, 80, 20);
  L->SetColor(clBlue);
  Parent.show(); // a shown window paints through its backing store
  QApplication::processEvents();
  const QImage Opaque = GuiTest::Grab(&Parent);
  // The label covers x 10 to 89 and y 10 to 29, so this point lies inside it.
  EXPECT_EQ(Opaque.pixelColor(85, 15), QColor(Qt::blue));
  L->SetTransparent(true);
  QApplication::processEvents();
  const QImage Transparent = GuiTest::Grab(&Parent);
  EXPECT_EQ(Transparent.pixelColor(85, 15), QColor(Qt::red));
}
