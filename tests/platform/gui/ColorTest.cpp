/*
 * Checks how colour values pack their channels, how system colours are told apart from ordinary
 * ones, and what they resolve to. The first test runs without the GUI fixture and compares
 * constants. The second takes the application's palette and expects each listed system colour to
 * resolve to the palette entry paired with it.
 */
#include "platform/gui/Color.h"
#include "platform/gui/GuiTestSupport.h"

#include <QPalette>

TEST(Color, ChannelsAndSystemColours) {
  // Red sits in the low byte and blue in the high one: 0x12 + (0x34 << 8) + (0x56 << 16) =
  // 0x563412.
  EXPECT_EQ(RGBColor(0x12, 0x34, 0x56), 0x563412);
  EXPECT_EQ(GetRValue(0x563412), 0x12);
  EXPECT_EQ(GetGValue(0x563412), 0x34);
  EXPECT_EQ(GetBValue(0x563412), 0x56);
  EXPECT_EQ(clBtnFace, TColor(0x8000000F));
  EXPECT_TRUE(IsSystemColor(clInfoBk));
  EXPECT_FALSE(IsSystemColor(clWhite));
  EXPECT_FALSE(IsSystemColor(clDefault));
  // Ordinary colours and clDefault pass through; an index outside the table is black.
  for (TColor C : {clRed, clWhite, clBlack, TColor(0x123456), clDefault})
    EXPECT_EQ(ColorToRGB(C), C);
  EXPECT_EQ(ColorToRGB(SystemColor(200)), clBlack);
  EXPECT_EQ(SystemColorFallback(clWindow), clWhite);
  EXPECT_EQ(SystemColorFallback(clInfoBk), RGBColor(255, 255, 225));
  EXPECT_EQ(QColorToColor(ColorToQColor(clRed)), clRed);
  EXPECT_EQ(ColorToQColor(clBlue), QColor(0, 0, 255));
}

class ColorWithApplication : public GuiTest::Fixture {};

TEST_F(ColorWithApplication, SystemColoursFollowThePalette) {
  struct {
    const char *Name;
    TColor Color;
    // The group matters as well as the role: clGrayText and clWindowText share the Text role and
    // differ only by Disabled against Active.
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
  } const Cases[] = {
      {"clBtnFace", clBtnFace, QPalette::Active, QPalette::Button},
      {"clWindow", clWindow, QPalette::Active, QPalette::Base},
      {"clWindowText", clWindowText, QPalette::Active, QPalette::Text},
      {"clHighlight", clHighlight, QPalette::Active, QPalette::Highlight},
      {"clHighlightText", clHighlightText, QPalette::Active, QPalette::HighlightedText},
      {"clBtnShadow", clBtnShadow, QPalette::Active, QPalette::Dark},
      {"clBtnHighlight", clBtnHighlight, QPalette::Active, QPalette::Light},
      {"clInfoBk", clInfoBk, QPalette::Active, QPalette::ToolTipBase},
      {"clGrayText", clGrayText, QPalette::Disabled, QPalette::Text},
  };
  const QPalette Palette = QGuiApplication::palette();
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ColorToRGB(C.Color), QColorToColor(Palette.color(C.Group, C.Role)));
    // The result must be a plain colour, so that one call resolves it fully.
    EXPECT_FALSE(IsSystemColor(ColorToRGB(C.Color)));
  }
}
