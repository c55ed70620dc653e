#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportRTF.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/FormatSettings.h"

#include <QRegularExpression>

using namespace ExportTest;

namespace {

class RtfExport : public GuiTest::Fixture {
protected:
  void SetUp() override { Exporter.SetGrid(&Grid); }
  QByteArray Export() {
    TMemoryStream S;
    Exporter.ExportToStream(&S);
    return S.ToBytes();
  }

  TScreenPixelsPerInchScope Dpi{96};
  TFormatSettingsScope Polish{TFormatSettings::Polish()};
  // Texts 4 pixels a character wide on any machine: the fixture's columns hold them.
  TTextMeasurerScope Measurer{std::make_unique<TFixedWidthMeasurer>(4, 13)};
  TFixtureGrid Grid;
  TVorantisGridExportToRTF Exporter;
};

} // namespace

TEST(RtfText, Encode) {
  struct {
    const char16_t *Text;
    const char *Encoded;
  } const Cases[] = {
      {u"abc", "abc"},
      {u"a\tb\nc\rd", "a\\tab b\\par c\rd"},
      {u"\\{}", "\\\\\\{\\}"},
      {u"é\u00ff\u0080", "\\u233_\\u255_\\u128_"},
      {u"ął", "\\u261_\\u322_"},
      {u"\uffff\u8000", "\\u-1_\\u-32768_"},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(TVorantisGridExportToRTF::RTFEncode(QString::fromUtf16(C.Text)), QLatin1String(C.Encoded));
}

// The fixture's documents byte for byte: one column page, and two column pages with page
// header and footer (page numbers as fields), grid header and footer and font styles.
TEST_F(RtfExport, FixtureDocuments) {
  EXPECT_EQ(Export(), Golden(u"document.rtf"_qs, Export()));
  Exporter.Page()->SetWidth(133); // two column pages; the reader paginates the rows
  Exporter.Page()->SetOrientation(poLandscape);
  Exporter.Page()->SetWidth(59);
  Exporter.Page()->SetHeight(133);
  Exporter.Page()->Header()->SetTextString(u"Strona &[Page] z &[Pages]\r\n{Raport}"_qs);
  Exporter.Page()->Header()->SetMargin(10);
  Exporter.Page()->Footer()->SetTextString(u"Stopka"_qs);
  Exporter.SetHeader(u"Sprzedaż"_qs);
  Exporter.SetFooter(u"Koniec"_qs);
  Exporter.ExportOptions()->SetUseFontStyles(true);
  Exporter.ExportOptions()->DataFont()->SetStyle(fsBold);
  Exporter.ExportOptions()->DataFont()->SetColor(clRed);
  const QByteArray Paged = Export();
  EXPECT_EQ(Paged, Golden(u"pages.rtf"_qs, Paged));
  EXPECT_EQ(Paged.count("{\\pard\\page\\par }\r\n"), 1);
  EXPECT_TRUE(Paged.contains("{\\header\\pard\\plain \\fs16\\f0\\cf1\\cb2\\qc {Strona {\\field{\\*\\fldinst PAGE }{\\fldrslt 1}} "
                             "z {\\field{\\*\\fldinst NUMPAGES }{\\fldrslt 1}} \\par \\{Raport\\}\\par }}\r\n"));
}

// Merged header cells: a caption over two columns is one cell definition as wide as both;
// a row label over three rows is a column of cells with borders only around the whole.
TEST_F(RtfExport, MergedCells) {
  const QString Rtf = QString::fromLatin1(Export());
  const QStringList Rows = Rtf.split(u"\\trowd"_qs).mid(1);
  ASSERT_EQ(Rows.size(), 5);
  // Row 0: "Rok" over 80 + 120 pixels, "2023" over 2 × 64, "2024".
  EXPECT_EQ(Rows[0].count(u"\\cellx"_qs), 3);
  EXPECT_TRUE(Rows[0].contains(u"\\cellx3000\r\n"_qs)); // 200 px = 3000 twips
  EXPECT_TRUE(Rows[0].contains(u"\\cellx4920\r\n"_qs));
  EXPECT_EQ(Rows[0].count(u"\\cell}"_qs), 3);
  // Column 0 of rows 2 to 4: top border on the first only, bottom border on the last only.
  const auto FirstCellDefinition = [](const QString &Row) { return Row.section(u"\\cellx"_qs, 0, 0); };
  EXPECT_TRUE(FirstCellDefinition(Rows[2]).contains(u"\\clbrdrt"_qs));
  EXPECT_FALSE(FirstCellDefinition(Rows[2]).contains(u"\\clbrdrb"_qs));
  EXPECT_FALSE(FirstCellDefinition(Rows[3]).contains(u"\\clbrdrt"_qs));
  EXPECT_FALSE(FirstCellDefinition(Rows[3]).contains(u"\\clbrdrb"_qs));
  EXPECT_TRUE(FirstCellDefinition(Rows[4]).contains(u"\\clbrdrb"_qs));
  EXPECT_TRUE(Rows[3].contains(u"\\pard\\intbl{\\qc\\fs16\\f0\\cb2 \\cell}\r\n"_qs)); // the empty cell under the label
  EXPECT_TRUE(Rows[3].contains(u"\\pard\\intbl{\\ql\\sb12\\sa12\\fs16\\f0\\cb2 A<B & \"C\" \\\\ \\{x\\}\\cell}"_qs));
  EXPECT_TRUE(Rows[2].contains(u"\\pard\\intbl{\\qr\\sb12\\sa12\\fs16\\f0\\cb2 1234,50\\cell}"_qs));
  // Every row has as many cells as cell definitions, also with an empty corner cell.
  Grid.Structure.GetCell(1, 1) = TExportNode();
  for (const QString &Row : QString::fromLatin1(Export()).split(u"\\trowd"_qs).mid(1))
    EXPECT_EQ(Row.count(u"\\cellx"_qs), Row.count(u"\\cell}"_qs)) << Row.toStdString();
}

// Columns as wide as the grid's while their texts fit them; with texts 10 pixels a character
// wide, each column at least as wide as its widest text that spans no other column, with
// the row's gaps (40 twips) on both sides.
TEST_F(RtfExport, ColumnsFitTheirTexts) {
  const int GridTwips[] = {1200, 1800, 960, 960, 960}; // 80, 120, 64, 64, 64 pixels
  for (const int CharWidth : {4, 10}) {
    SCOPED_TRACE(CharWidth);
    TTextMeasurerScope Wide(std::make_unique<TFixedWidthMeasurer>(CharWidth, 13));
    // The second header row spans nothing: its cell edges are the columns' edges.
    const QString Row = QString::fromLatin1(Export()).split(u"\\trowd"_qs).value(2);
    const QRegularExpression Edge(u"\\\\cellx(\\d+)"_qs);
    std::vector<int> Widths;
    int Left = 0;
    for (auto It = Edge.globalMatch(Row); It.hasNext();) {
      const int Right = It.next().captured(1).toInt();
      Widths.push_back(Right - Left);
      Left = Right;
    }
    ASSERT_EQ(Widths.size(), 5u);
    const std::vector<QStringList> Texts = FixtureTexts();
    for (int C = 0; C < 5; ++C) {
      qsizetype Longest = 0;
      for (int R = 1; R < 5; ++R) // row 0 holds the spanning captions
        Longest = std::max(Longest, Texts[size_t(R)][C].size());
      const int Needed = int(Longest) * CharWidth * 15 + 80;
      if (CharWidth == 4)
        EXPECT_EQ(Widths[size_t(C)], GridTwips[C]) << C;
      else
        EXPECT_GE(Widths[size_t(C)], std::max(Needed, GridTwips[C])) << C;
    }
  }
}

// The page line: size, paper code, orientation and margins in twips.
TEST_F(RtfExport, PageLine) {
  struct {
    const char *Name;
    std::function<void(TxhPage &)> Set;
    const char *Line;
  } const Cases[] = {
      {"A4", [](TxhPage &) {}, "\\paperw11906\\paperh16838\\psz9\\vertdoc\\margl1134\\margr1134\\margt1134\\margb1134"},
      {"A4 landscape", [](TxhPage &P) { P.SetOrientation(poLandscape); },
       "\\paperw16838\\paperh11906\\psz9\\lndscpsxn\\horzdoc\\margl1134\\margr1134\\margt1134\\margb1134"},
      {"no size", [](TxhPage &P) {
         P.SetWidth(0);
         P.SetHeight(0);
         P.SetPaperCode(256);
         P.Margins()->SetLeft(-1);
       },
       "\\vertdoc\\margr1134\\margt1134\\margb1134"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TVorantisGridExportToRTF E;
    E.SetGrid(&Grid);
    C.Set(*E.Page());
    TMemoryStream S;
    E.ExportToStream(&S);
    EXPECT_TRUE(S.ToBytes().contains(QByteArray("}\r\n") + C.Line + "\r\n")) << S.ToBytes().left(300).toStdString();
  }
}
