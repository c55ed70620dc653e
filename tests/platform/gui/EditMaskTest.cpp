/*
 * Checks that a mask text is parsed into a Qt input mask, a save-literals flag and a blank
 * character, and that Value uses the flag to keep or strip the literals. The last test gives a
 * mask to a TCustomMaskEdit and types into it, so it needs the GUI fixture and the keyboard focus;
 * the others work on the parsed value alone.
 */
#include "platform/gui/EditMask.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/MaskEdit.h"
#include "platform/rtl/FormatSettings.h"

TEST(EditMask, TranslatesOntoQtInputMasks) {
  struct {
    const char *Mask;
    const char *InputMask;
    bool SaveLiterals;
    char Blank;
  } const Cases[] = {
      {"", "", true, '_'},
      {"000", "999;_", true, '_'},                   // required digits are Qt's 9
      {"999", "000;_", true, '_'},                   // optional digits are Qt's 0
      {"LlAaCc#", "AaNnXx#;_", true, '_'},
      {"!99/99/0000;1;_", "00-00-9999;_", true, '_'}, // "/" is the date separator ("-" here)
      {"90:00;0;*", "09:99;*", false, '*'},
      {">L<ll<>L", ">A<aa!A;_", true, '_'},
      {"\\A\\9-0", "\\A\\9-9;_", true, '_'},          // escaped platform characters stay literal
      {"DD_x", "\\D\\D \\x;_", true, '_'},            // Qt's own mask characters escaped
      {"0\\;0;0; ", "9\\;9; ", false, ' '},
  };
  // "/" in a mask turns into the current date separator, so the separators are pinned for the
  // whole loop. Without this the expected "00-00-9999" would depend on the settings in force.
  TFormatSettingsScope Scope([] {
    TFormatSettings S = FormatSettings();
    S.DateSeparator = QLatin1Char('-');
    S.TimeSeparator = QLatin1Char(':');
    return S;
  }());
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Mask);
    const TEditMask M = TEditMask::Parse(QString::fromUtf8(C.Mask));
    EXPECT_EQ(M.InputMask, QString::fromUtf8(C.InputMask));
    EXPECT_EQ(M.SaveLiterals, C.SaveLiterals);
    EXPECT_EQ(M.Blank, QLatin1Char(C.Blank));
  }
}

TEST(EditMask, ValueWithoutLiterals) {
  const TEditMask Keep = TEditMask::Parse(QStringLiteral("00-00"));
  EXPECT_EQ(Keep.Value(QStringLiteral("12-34")), QStringLiteral("12-34"));
  const TEditMask Drop = TEditMask::Parse(QStringLiteral("00-\\A00;0"));
  EXPECT_EQ(Drop.Value(QStringLiteral("12-A34")), QStringLiteral("1234"));
  // An incomplete text is taken as well: the literals drop out and the three digits remain, with
  // nothing put in for the missing fourth.
  EXPECT_EQ(Drop.Value(QStringLiteral("12-A3")), QStringLiteral("123"));
}

class MaskEditTest : public GuiTest::Fixture {};

TEST_F(MaskEditTest, TypedTextFollowsTheMaskAndStaysWide) {
  TCustomMaskEdit Edit;
  Edit.SetEditMask(QStringLiteral(">LL-000;1;_"));
  EXPECT_EQ(Edit.inputMask(), QStringLiteral(">AA-999;_"));
  Edit.show();
  Edit.setFocus();
  Edit.setCursorPosition(0);
  // The "-" is never typed: the edit steps over the literal by itself. The ">" raises both
  // letters, and ą has to count as a letter for the "A" position.
  for (QChar C : QStringLiteral("ąb1x23")) // the x is refused: a digit is wanted there
    GuiTest::PressKey(&Edit, 0, Qt::NoModifier, QString(C));
  EXPECT_EQ(Edit.text(), QStringLiteral("ĄB-123"));
  Edit.SetEditMask(QString());
  EXPECT_TRUE(Edit.inputMask().isEmpty());
}
