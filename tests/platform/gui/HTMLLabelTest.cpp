// The HTML label: the platform's blue-first colours become web colours, the rendered text
// really carries the colour, and only the simple markup it is for is rendered.

#include "GuiTestSupport.h"

#include "MutateText.h"

#include "platform/gui/HTMLLabel.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <random>

namespace {

using HTMLLabel = GuiTest::Fixture;

// Platform colours hold blue, green and red from the high byte down, so $00123456 has red 56,
// green 34 and blue 12 and becomes #563412. Bare text is translated as well as attributes, quoted
// or not. $80000005 is dropped, leaving the spaces on both sides of it, while $12 and $0012345,
// short of eight digits, stay as they are.
TEST_F(HTMLLabel, PlatformColoursReadAsWebColours) {
  struct TCase {
    const char *Text, *Html;
  } const Cases[] = {
      {R"(<FONT COLOR="$00510000">3</FONT>)", R"(<FONT COLOR="#000051">3</FONT>)"},
      {R"(<font color="$000000FF">x</font>)", R"(<font color="#FF0000">x</font>)"},
      {R"(<font color=$00a0b0c0>x</font>)", R"(<font color=#c0b0a0>x</font>)"},
      {"$00123456 and $00ABCDEF", "#563412 and #EFCDAB"},
      {"system $80000005 colour", "system  colour"},
      {"no colour, $12 $0012345", "no colour, $12 $0012345"},
      {"Pozycji: <b>12</b>", "Pozycji: <b>12</b>"},
      {"", ""},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(PlatformColorsToHtml(QString::fromUtf8(C.Text)), QString::fromUtf8(C.Html));
  }
}

// Kept tags come out in one written form: lower case, double quotes, no attribute but a font's
// color, and br the same in each of its spellings. Other tags, and a tag left unclosed like the
// last b, get their opening bracket escaped, so they show as text; the closing bracket stays. A
// color holding url(...) is dropped, but its font tag remains.
TEST_F(HTMLLabel, OnlySimpleMarkupIsKept) {
  struct TCase {
    const char *Html, *Kept;
  } const Cases[] = {
      {"Pozycji: <b>12</b>, <i>a</i> <u>b</u><br/>c", "Pozycji: <b>12</b>, <i>a</i> <u>b</u><br>c"},
      {R"(<b><FONT COLOR="#000051">3</FONT></b>)", R"(<b><font color="#000051">3</font></b>)"},
      {R"_(<font color='red' style="background-image:url(/tmp/a.png)">x</font>)_", R"(<font color="red">x</font>)"},
      {R"_(<font color="url(/tmp/a.png)">x</font>)_", "<font>x</font>"},
      {R"(<img src="/tmp/a.png" width="4000"><b>Suma</b>)", R"(&lt;img src="/tmp/a.png" width="4000"><b>Suma</b>)"},
      {R"(<a href="file:///etc">x</a>)", R"(&lt;a href="file:///etc">x&lt;/a>)"},
      {R"(<table background="/tmp/a.png"><tr><td>x)", R"(&lt;table background="/tmp/a.png">&lt;tr>&lt;td>x)"},
      {"a < b && c > d; <b", "a &lt; b && c > d; &lt;b"},
      {"a<br/>b</br>c<BR >", "a<br>b<br>c<br>"},
      {"", ""},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Html);
    EXPECT_EQ(SimpleHtml(QString::fromUtf8(C.Html)), QString::fromUtf8(C.Kept));
  }
}

TEST_F(HTMLLabel, TheShownTextHasTheTranslatedColour) {
  THTMLLabel Label;
  Label.SetCaption(QStringLiteral(R"(<b><FONT COLOR="$000000FF">888888</FONT></b>)"));
  EXPECT_EQ(Label.Caption(), QStringLiteral(R"(<b><FONT COLOR="$000000FF">888888</FONT></b>)"));
  Label.resize(200, 30);
  Label.show();
  const QImage Image = GuiTest::Grab(&Label);
  // $000000FF is pure red. Without the byte swap the digits would be blue, which the second count
  // catches. Only exact matches count, so blended glyph edges do not help reach ten.
  EXPECT_GT(GuiTest::CountPixels(Image, Image.rect(), QColor(255, 0, 0)), 10);
  EXPECT_EQ(GuiTest::CountPixels(Image, Image.rect(), QColor(0, 0, 255)), 0);
}

// Seeded damage of markup: whatever the text, every tag left is one the label renders,
// in the form it writes it, and Qt's own HTML reader asks the result for no resource.
TEST_F(HTMLLabel, HTMLLabelFuzzKeepsOnlySimpleMarkup) {
  // Counts the resources the reader asks for and answers with an empty value, so nothing is
  // loaded.
  class TRecordingDocument : public QTextDocument {
  public:
    int Asked = 0;

  protected:
    QVariant loadResource(int, const QUrl &) override {
      ++Asked;
      return QVariant();
    }
  };
  static const QRegularExpression KeptTag(
      QStringLiteral("^(<(/?)(b|i|u|font)>|<br>|<font color=\"#?[0-9A-Za-z]+\">)"));
  const QString Seed = QStringLiteral(
      R"(Pozycji: <b>12</b>, <FONT COLOR="$00510000">3</FONT> <img src="/tmp/a.png" width="4000">)"
      R"_(<font color='red' style="background:url(/tmp/a.png)">x</font><a href="file:///etc">y</a><br/>)_"
      R"(<table background="/tmp/a.png"><tr><td>z</td></tr></table><i><u>k</u></i>)");
  const char *const Inserts[] = {"<", ">", "<b>", "</", "<img src=\"/tmp/b.png\">", "<font color=", "\"", "'",
                                 "<br", "&lt;", "<style>td{background:url(/tmp/c.png)}</style>", "<!--", "<?xml"};
  std::mt19937 Rng(20260412);
  for (int Round = 0; Round < FuzzIterations(2000); ++Round) {
    const QString Text = MutateText(Seed, Rng, Inserts, QStringLiteral("<b>"), 20);
    SCOPED_TRACE(Text.toStdString());
    const QString Kept = SimpleHtml(PlatformColorsToHtml(Text));
    // The pattern is anchored, so each opening bracket left must itself start a permitted tag;
    // escaped ones are entities by now and are not found here.
    for (qsizetype At = Kept.indexOf(u'<'); At >= 0; At = Kept.indexOf(u'<', At + 1))
      ASSERT_TRUE(KeptTag.match(Kept.mid(At)).hasMatch()) << Kept.mid(At, 40).toStdString();
    // A second pass must change nothing: entities may not be escaped again.
    EXPECT_EQ(SimpleHtml(Kept), Kept);
    TRecordingDocument Document;
    Document.setHtml(Kept);
    // Qt can ask for images as late as layout, so the width and size() force one before the count
    // is read.
    Document.setTextWidth(300);
    (void)Document.size();
    EXPECT_EQ(Document.Asked, 0);
  }
}

} // namespace
