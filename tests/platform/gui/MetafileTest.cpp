#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/MetafileRecords.h"
#include "platform/gui/Screen.h"

#include <QPainter>

using namespace MetafileTest;

namespace {

// A fill, a thick blue line, then inside a clip rectangle a fill running over it and a
// green text with Polish letters.
QByteArray DrawSample(bool Enhanced, int Width = 200, int Height = 100) {
  TMetafile M(Enhanced);
  M.SetSize(Width, Height);
  QPainter P(&M);
  P.fillRect(QRect(10, 20, 30, 40), QColor(255, 0, 0));
  P.setPen(QPen(QColor(0, 0, 255), 3));
  P.drawLine(0, 0, 50, 70);
  P.setClipRect(QRect(100, 10, 60, 30));
  P.fillRect(QRect(90, 0, 100, 100), QColor(255, 255, 0));
  QFont F(u"DejaVu Sans"_qs);
  F.setPixelSize(20);
  P.setFont(F);
  P.setPen(QColor(0, 128, 0));
  P.drawText(QPoint(105, 30), u"Ząbki"_qs);
  P.end();
  return M.Bytes();
}

std::vector<int> Ints32(const QByteArray &B, qsizetype From, int Count) {
  std::vector<int> R;
  for (int I = 0; I < Count; ++I)
    R.push_back(I32(B, From + 4 * I));
  return R;
}

std::vector<int> Ints16(const QByteArray &B, qsizetype From, int Count) {
  std::vector<int> R;
  for (int I = 0; I < Count; ++I)
    R.push_back(I16(B, From + 2 * I));
  return R;
}

class Metafile : public GuiTest::Fixture {
protected:
  TScreenPixelsPerInchScope Dpi{96};
};

} // namespace

TEST_F(Metafile, EnhancedRecords) {
  const TPicture P = ReadMetafile(DrawSample(true));
  ASSERT_TRUE(P.Errors.isEmpty()) << P.Errors.join(u'\n').toStdString();
  EXPECT_TRUE(P.Enhanced);
  EXPECT_EQ(std::vector<int>({P.Left, P.Top, P.Right, P.Bottom}), std::vector<int>({0, 0, 199, 99}));
  // Fills: the brush's colour, then a polygon around the pixels; the second cut by the clip.
  const auto Polygons = P.OfType(3);
  ASSERT_EQ(Polygons.size(), 2u);
  EXPECT_EQ(Ints32(Polygons[0]->Params, 16, 9), std::vector<int>({4, 10, 20, 40, 20, 40, 60, 10, 60}));
  EXPECT_EQ(Ints32(Polygons[1]->Params, 16, 9), std::vector<int>({4, 100, 10, 160, 10, 160, 40, 100, 40}));
  const auto Brushes = P.OfType(39);
  ASSERT_EQ(Brushes.size(), 2u);
  EXPECT_EQ(Ints32(Brushes[0]->Params, 4, 2), std::vector<int>({0, 0x0000FF})); // solid, red as BGR
  // The line: a pen 3 wide in blue, from (0, 0) to (50, 70).
  const auto Pens = P.OfType(38);
  ASSERT_EQ(Pens.size(), 1u);
  EXPECT_EQ(Ints32(Pens[0]->Params, 4, 4), std::vector<int>({0, 3, 0, 0xFF0000}));
  EXPECT_EQ(Ints32(P.OfType(27).at(0)->Params, 0, 2), std::vector<int>({0, 0}));
  EXPECT_EQ(Ints32(P.OfType(54).at(0)->Params, 0, 2), std::vector<int>({50, 70}));
  // The text: its font, colour, baseline origin, clip rectangle and UTF-16 characters.
  const auto Fonts = P.OfType(82);
  ASSERT_EQ(Fonts.size(), 1u);
  EXPECT_EQ(I32(Fonts[0]->Params, 4), -20);
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(Fonts[0]->Params.constData() + 32), 11),
            u"DejaVu Sans"_qs);
  EXPECT_EQ(U32(P.OfType(24).at(0)->Params, 0), 0x008000u);
  const auto Texts = P.OfType(84);
  ASSERT_EQ(Texts.size(), 1u);
  const QByteArray &T = Texts[0]->Params;
  EXPECT_EQ(Ints32(T, 28, 3), std::vector<int>({105, 30, 5}));
  EXPECT_EQ(U32(T, 44), 4u); // clipped
  EXPECT_EQ(Ints32(T, 48, 4), std::vector<int>({100, 10, 160, 40}));
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(T.constData() + U32(T, 40) - 8), 5), u"Ząbki"_qs);
  int Advance = 0;
  for (int I = 0; I < 5; ++I)
    Advance += I32(T, U32(T, 64) - 8 + 4 * I);
  QFont F(u"DejaVu Sans"_qs);
  F.setPixelSize(20);
  EXPECT_NEAR(Advance, QFontMetricsF(F).horizontalAdvance(u"Ząbki"_qs), 1.0);
  // Transparent text background, text placed by its baseline.
  EXPECT_EQ(U32(P.OfType(18).at(0)->Params, 0), 1u);
  EXPECT_EQ(U32(P.OfType(22).at(0)->Params, 0), 24u);
}

TEST_F(Metafile, ClassicRecords) {
  const TPicture P = ReadMetafile(DrawSample(false));
  ASSERT_TRUE(P.Errors.isEmpty()) << P.Errors.join(u'\n').toStdString();
  EXPECT_FALSE(P.Enhanced);
  EXPECT_EQ(std::vector<int>({P.Left, P.Top, P.Right, P.Bottom, P.Inch}), std::vector<int>({0, 0, 200, 100, 96}));
  const auto Polygons = P.OfType(0x0324);
  ASSERT_EQ(Polygons.size(), 2u);
  EXPECT_EQ(Ints16(Polygons[0]->Params, 0, 9), std::vector<int>({4, 10, 20, 40, 20, 40, 60, 10, 60}));
  EXPECT_EQ(Ints16(Polygons[1]->Params, 0, 9), std::vector<int>({4, 100, 10, 160, 10, 160, 40, 100, 40}));
  // Pens: the empty one made first, then the blue one 3 wide.
  const auto Pens = P.OfType(0x02FA);
  ASSERT_EQ(Pens.size(), 2u);
  EXPECT_EQ(Ints16(Pens[1]->Params, 0, 2), std::vector<int>({0, 3}));
  EXPECT_EQ(U32(Pens[1]->Params, 6), 0xFF0000u);
  EXPECT_EQ(Ints16(P.OfType(0x0213).at(0)->Params, 0, 2), std::vector<int>({70, 50})); // LINETO y, x
  // The font: 20 pixels, the central European character set; the text as Windows-1250 bytes.
  const auto Fonts = P.OfType(0x02FB);
  ASSERT_EQ(Fonts.size(), 1u);
  EXPECT_EQ(I16(Fonts[0]->Params, 0), -20);
  EXPECT_EQ(uint8_t(Fonts[0]->Params[13]), 238);
  EXPECT_TRUE(Fonts[0]->Params.mid(18).startsWith("DejaVu Sans\0"));
  const auto Texts = P.OfType(0x0A32);
  ASSERT_EQ(Texts.size(), 1u);
  EXPECT_EQ(Ints16(Texts[0]->Params, 0, 8), std::vector<int>({30, 105, 5, 4, 100, 10, 160, 40}));
  EXPECT_EQ(Texts[0]->Params.mid(16, 5), QByteArray("Z\xb9" "bki"));
}

// Above 32,767 pixels a classic picture counts in units of several pixels (a divisor of
// the pixels per inch) instead of wrapping around: the picture keeps its size in inches.
TEST_F(Metafile, LargeClassicPicture) {
  struct {
    int Height, Unit;
  } const Cases[] = {{32767, 1}, {32768, 2}, {70000, 3}, {200000, 8}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Height);
    TMetafile M(false);
    M.SetSize(100, C.Height);
    QPainter Painter(&M);
    Painter.fillRect(QRect(0, C.Height - 48, 96, 48), Qt::black);
    Painter.end();
    const TPicture P = ReadMetafile(M.Bytes());
    ASSERT_TRUE(P.Errors.isEmpty()) << P.Errors.join(u'\n').toStdString();
    EXPECT_EQ(P.Inch, 96 / C.Unit);
    EXPECT_EQ(P.Bottom, int(std::lround(double(C.Height) / C.Unit)));
    const auto Polygons = P.OfType(0x0324);
    ASSERT_EQ(Polygons.size(), 1u);
    EXPECT_EQ(I16(Polygons[0]->Params, 2 + 4 * 2 + 2), P.Bottom); // the fill ends at the picture's bottom
  }
}
