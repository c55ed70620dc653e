// The colour and font dialogs behind their hooks, and a font kept as text: every
// attribute comes back from the text, and damaged texts are refused with the font left
// as it was.

#include "GuiTestSupport.h"
#include "MutateText.h"

#include "platform/gui/ColorDialog.h"
#include "platform/gui/Font.h"
#include "platform/gui/FontDialog.h"
#include "platform/rtl/Exception.h"

#include <random>

namespace {

// One font as plain values, so that the same row can fill a TFont and then be compared with what
// was read back.
struct TFontSpec {
  QString Name;
  int Size;
  TFontStyles Style;
  TColor Color;
  int Charset;
  TFontPitch Pitch;
};

void SetFont(TFont &F, const TFontSpec &S) {
  F.SetName(S.Name);
  F.SetSize(S.Size);
  F.SetStyle(S.Style);
  F.SetColor(S.Color);
  F.SetCharset(S.Charset);
  F.SetPitch(S.Pitch);
}

} // namespace

TEST(FontText, EveryAttributeComesBack) {
  // The rows stretch what the text has to carry: both kinds of quotes and non-ASCII letters in a
  // name, empty and combined styles, named colours beside a plain RGB value, and charsets at both
  // ends of a byte.
  const TFontSpec Cases[] = {
      {u"DejaVu Sans"_qs, 8, {}, clWindowText, 1, fpDefault},
      {u"Liberation Serif"_qs, 12, fsBold | fsItalic, clNavy, 238, fpVariable},
      {u"Zażółć 'gęślą' \"jaźń\""_qs, 72, fsUnderline | fsStrikeOut, RGBColor(1, 2, 3), 0, fpFixed},
      {u"A"_qs, 1, fsBold, clBtnFace, 255, fpDefault},
  };
  for (const TFontSpec &Spec : Cases) {
    SCOPED_TRACE(Spec.Name.toStdString());
    TFont Font;
    SetFont(Font, Spec);
    const QString Text = FontToText(Font);
    TFont Back;
    TextToFont(Text, Back);
    // SameAs covers the font as a whole; the getters below tell which attribute was lost when it
    // fails.
    EXPECT_TRUE(Back.SameAs(Font)) << Text.toStdString();
    EXPECT_EQ(Back.Name(), Spec.Name);
    EXPECT_EQ(Back.Size(), Spec.Size);
    EXPECT_EQ(Back.Style(), Spec.Style);
    EXPECT_EQ(Back.Color(), Spec.Color);
    EXPECT_EQ(Back.Charset(), Spec.Charset);
    EXPECT_EQ(Back.Pitch(), Spec.Pitch);
  }
}

TEST(FontText, DamagedTextsLeaveTheFontAsItWas) {
  TFont Start;
  SetFont(Start, {u"Liberation Serif"_qs, 12, fsBold, clNavy, 238, fpVariable});
  TFont SeedFont;
  // The seed font differs from Start in all six attributes, so a text that was applied only in
  // part before being refused shows up in SameAs, whichever attribute it had reached.
  SetFont(SeedFont, {u"Tahoma"_qs, 9, fsItalic, clRed, 1, fpFixed});
  const QString Seed = FontToText(SeedFont);
  const char *const Inserts[] = {"'", "#", "end\r\n", "object", "Font.Size = 99999999999", "Font.Style = [fsBold",
                                 "(", "<", "Font.Name = 'x'#0'y'", "Font.Color = clNoSuch"};
  // The fixed seed makes each run go through the same 2000 texts, so a failure can be repeated.
  std::mt19937 Rng(4620);
  int Refused = 0;
  for (int I = 0; I < 2000; ++I) {
    const QString Text = MutateText(Seed, Rng, Inserts, u"item\r\n"_qs, 200);
    TFont F;
    F.Assign(Start);
    // A mutated text may still be readable, and then nothing is checked. Only an Exception counts
    // as a refusal; anything else thrown escapes and fails the test.
    try {
      TextToFont(Text, F);
    } catch (const Exception &) {
      ++Refused;
      ASSERT_TRUE(F.SameAs(Start)) << Text.toStdString();
    }
  }
  // If no text were refused, the comparison in the catch block would never have run and the loop
  // would prove nothing.
  EXPECT_GT(Refused, 0);
}

TEST(DialogHooks, ScriptedAnswersReachTheCaller) {
  TColor Color = clRed;
  {
    // The hook answers in place of the dialog until the scope ends. Each block has its own scope,
    // so one block's answer does not reach the next.
    TColorDialogHookScope Scope([](TColor &C) {
      EXPECT_EQ(C, clRed);
      C = RGBColor(9, 8, 7);
      return true;
    });
    EXPECT_TRUE(ExecuteColorDialog(Color));
    EXPECT_EQ(Color, RGBColor(9, 8, 7));
  }
  {
    TColorDialogHookScope Scope([](TColor &C) {
      C = clBlue; // a cancelled dialog's changes do not count
      return false;
    });
    EXPECT_FALSE(ExecuteColorDialog(Color));
    EXPECT_EQ(Color, RGBColor(9, 8, 7));
  }
  TFont Font;
  SetFont(Font, {u"Tahoma"_qs, 9, {}, clBlack, 1, fpDefault});
  {
    TFontDialogHookScope Scope([](TFont &F) {
      EXPECT_EQ(F.Name(), u"Tahoma"_qs);
      F.SetSize(14);
      F.SetStyle(fsBold);
      return true;
    });
    EXPECT_TRUE(ExecuteFontDialog(Font));
  }
  EXPECT_EQ(Font.Size(), 14);
  EXPECT_EQ(Font.Style(), TFontStyles(fsBold));
  {
    TFontDialogHookScope Scope([](TFont &F) {
      F.SetName(u"Inna"_qs);
      return false;
    });
    EXPECT_FALSE(ExecuteFontDialog(Font));
  }
  // The hook renamed its font to "Inna" but answered false, so the caller's font keeps its name,
  // as the colour did above.
  EXPECT_EQ(Font.Name(), u"Tahoma"_qs);
}
