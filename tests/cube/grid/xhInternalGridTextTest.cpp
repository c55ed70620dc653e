#include "cube/grid/xhInternalGridText.h"
#include "platform/gui/TextMeasurer.h"

#include <functional>
#include <memory>
#include <random>

namespace {

// Every character 10 pixels wide, lines 13 pixels high.
class TextTest : public ::testing::Test {
protected:
  TTextMeasurerScope Fixed{std::make_unique<TFixedWidthMeasurer>(10, 13)};
  TCanvas Canvas;
};

} // namespace

TEST_F(TextTest, AlignedTextOrigin) {
  struct {
    TAlignment H;
    TVerticalPlacement V;
    TPoint Expected;
  } const Cases[] = {
      {taLeftJustify, vpTop, {10, 20}},   {taRightJustify, vpTop, {70, 20}}, {taCenter, vpTop, {40, 20}},
      {taLeftJustify, vpBottom, {10, 47}}, {taLeftJustify, vpCenter, {10, 33}},
      {taCenter, vpCenter, {40, 33}},    // (10 + 110 - 40) div 2, (20 + 60 - 13) div 2
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << int(C.H) << "/" << int(C.V));
    EXPECT_EQ(AlignedTextOrigin(Canvas, QStringLiteral("abcd"), {10, 20, 110, 60}, C.H, C.V), C.Expected);
  }
  // A text wider than the rectangle starts left of it when right-aligned.
  EXPECT_EQ(AlignedTextOrigin(Canvas, QStringLiteral("abcdefghijkl"), {10, 20, 110, 60}, taRightJustify, vpTop),
            (TPoint{-10, 20}));
}

TEST_F(TextTest, WrapText) {
  struct {
    const char *Name;
    const char16_t *Text;
    int Width;
    QStringList Expected;
  } const Cases[] = {
      {"words move to the next line", u"alpha beta gamma", 120, {"alpha beta", "gamma"}},
      {"narrower means strictly less", u"abcde abcde", 110, {"abcde", "abcde"}},
      {"a long word is broken inside", u"abcdefghijkl", 50, {"abcd", "efgh", "ijkl"}},
      {"a word after a break starts the next line", u"ab abcdefgh xy", 50, {"ab", "abcd", "efgh", "xy"}},
      {"blanks collapse", u"  a   b  ", 100, {"a b"}},
      {"wide text", u"żółć gęś", 50, {"żółć", "gęś"}},
      {"no width: no line", u"abc", 0, {}},
      {"negative width", u"abc", -5, {}},
      {"not one character fits: stop", u"ab cd", 10, {}},
      {"empty", u"", 100, {}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    QStringList Lines{QStringLiteral("old")};
    WrapText(Canvas, QString::fromUtf16(C.Text), C.Width, Lines);
    EXPECT_EQ(Lines, C.Expected);
  }
}

namespace {

// The wrapping as first written (the rest of the text measured again for every line):
// the reference the linear one must agree with.
QStringList ReferenceWrap(const std::function<int(const QString &)> &Measure, const QString &Text, int Width) {
  QStringList Lines;
  QString Current, Rest = Text;
  while (!Rest.isEmpty()) {
    const qsizetype Blank = Rest.indexOf(QLatin1Char(' '));
    const QString Word = Blank < 0 ? Rest : Rest.left(Blank);
    if (Measure(Word) < Width) {
      const QString Candidate = (Current + QLatin1Char(' ') + Word).trimmed();
      if (Measure(Candidate) < Width || Current.isEmpty()) {
        Current = Candidate;
        qsizetype Next = Word.size();
        while (Next < Rest.size() && Rest[Next] == QLatin1Char(' '))
          ++Next;
        Rest.remove(0, Next);
      } else {
        Lines << Current;
        Current.clear();
      }
      continue;
    }
    if (!Current.isEmpty()) {
      Lines << Current;
      Current.clear();
    }
    qsizetype Fits = 0;
    while (Fits < Word.size() && Measure(Word.left(Fits + 1)) < Width)
      ++Fits;
    if (Fits == 0)
      break;
    Lines << Word.left(Fits);
    Rest.remove(0, Fits);
  }
  if (!Current.isEmpty())
    Lines << Current;
  return Lines;
}

} // namespace

// Random texts of words, blanks and long runs wrap as the first version did, with
// characters of different widths; a 60,000-character name is measured in time linear
// in its length (it was measured 164 million characters' worth in an export).
TEST(WrapTextWork, AgreesWithTheReferenceAndStaysLinear) {
  int64_t Measured = 0;
  const auto Measure = [&](const QString &S) {
    Measured += S.size();
    int W = 0;
    for (const QChar C : S)
      W += C == u'i' ? 3 : C == u'm' ? 12 : 7;
    return W;
  };
  std::mt19937 Random(27);
  for (int Round = 0; Round < 2000; ++Round) {
    QString Text;
    const int Length = int(Random() % 90);
    for (int I = 0; I < Length; ++I)
      Text += QChar(u" imxa"[Random() % 5]);
    if (Round % 10 == 0)
      Text += QString(int(Random() % 200), u'x');
    const int Width = int(Random() % 120) - 5;
    QStringList Lines;
    WrapText(Measure, Text, Width, Lines);
    ASSERT_EQ(Lines, ReferenceWrap(Measure, Text, Width)) << Text.toStdString() << " / " << Width;
  }
  for (const QString &Name : {QString(60000, u'x'), QString(60000, u'x') + u" tail"_qs}) {
    Measured = 0;
    QStringList Lines;
    WrapText(Measure, Name, 100, Lines);
    EXPECT_EQ(Lines.size(), 60000 / 14 + 2 - (Name.size() == 60000 ? 1 : 0));
    EXPECT_LT(Measured, 40 * int64_t(Name.size())) << "characters measured";
  }
}

TEST_F(TextTest, LineBandsEndAtTheLastWholeBand) {
  EXPECT_EQ(TextLineBands({0, 0, 50, 45}, 13, 3, 5),
            (std::vector<TRect>{{0, 0, 50, 13}, {0, 16, 50, 29}, {0, 32, 50, 45}})); // the last one just fits
  EXPECT_EQ(TextLineBands({0, 0, 50, 44}, 13, 3, 5).size(), 2u);                     // no partial line
  EXPECT_EQ(TextLineBands({0, 0, 50, 100}, 13, 3, 2).size(), 2u);                    // the lines run out
  EXPECT_TRUE(TextLineBands({0, 0, 50, 12}, 13, 3, 2).empty());
}
