/*
 * Checks the XML exporter at three levels: its static text helpers on their own, whole documents
 * against golden files, and single fragments of a document. Most tests point an exporter at a
 * fixture grid, choose a specification, change some settings and collect the bytes through one
 * helper. The round trip writes files instead, and hands them to external programs whose JSON
 * answer is compared with the same grid structure the exporter read. Polish format settings are in
 * force throughout, so a decimal comma that leaked into an XML number would show.
 */
#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportXML.h"

#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <limits>

using namespace ExportTest;

namespace {

// Settings that reach every part of the document: grid header and an empty grid footer,
// a page header of two lines with macros, a footer, landscape, fonts of the cells, yellow
// labels, a cube name that needs escaping.
void XmlRichSettings(TVorantisGridExportToXML &E, TxhXMLSpecification Specification) {
  // The grid is not set here, so a caller has to call SetGrid itself before exporting.
  E.SetSpecification(Specification);
  E.SetHeader(u"Zestawienie R&D"_qs);
  // The footer is made visible without being given a text, which covers the empty footer row.
  E.GridFooter()->SetVisible(true);
  E.Page()->Header()->SetTextString(u"Strona &[Page] z &[Pages]\r\nDruga linia"_qs);
  E.Page()->Header()->SetMargin(10);
  E.Page()->Footer()->SetTextString(u"Łódź, &[Date]"_qs);
  E.Page()->SetOrientation(poLandscape);
  E.ExportOptions()->SetUseFontStyles(true);
  E.ExportOptions()->LabelFont()->SetStyle(fsBold);
  E.ExportOptions()->SetLabelColor(clYellow);
  E.ExportOptions()->SetCharacterSet(csUTF_8);
  E.SetCubeName(u"Sprzedaż <2024> & plan"_qs);
}

// Exports into memory and returns the raw bytes in the exporter's character set, so the caller has
// to pick the matching decoding. The grid must already be set.
QByteArray XmlExport(TVorantisGridExportToXML &E) {
  TMemoryStream S;
  E.ExportToStream(&S);
  return S.ToBytes();
}

// Members are built in the order they are declared and destroyed in reverse, so the resolution and
// the Polish settings are in force before the grid is made and until it is gone. Keep the two
// scopes above the grid.
class XmlTest : public ::testing::Test {
protected:
  TScreenPixelsPerInchScope Dpi{96};
  TFormatSettingsScope Polish{TFormatSettings::Polish()};
  TFixtureGrid Grid;
};

} // namespace

// The fixture as a workbook and as an XML for Analysis response, line by line.
TEST_F(XmlTest, FixtureDocuments) {
  for (const TxhXMLSpecification S : {xmlSpreadsheet, xmlAnalysis}) {
    SCOPED_TRACE(int(S));
    // A new exporter for each specification keeps settings of the first document out of the
    // second.
    TVorantisGridExportToXML E;
    E.SetGrid(&Grid);
    XmlRichSettings(E, S);
    const QByteArray Xml = XmlExport(E);
    const QString Name = S == xmlSpreadsheet ? u"fixture-spreadsheet.xml"_qs : u"fixture-analysis.xml"_qs;
    EXPECT_EQ(QString::fromUtf8(Xml), QString::fromUtf8(Golden(Name, Xml)));
  }
}

// The static helpers need no grid, so this test does without the fixture class and sets up the
// Polish settings itself.
TEST(XmlText, ColoursNumbersAndEscapes) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  EXPECT_EQ(TVorantisGridExportToXML::XMLColor(clRed), u"#FF0000");
  // The lowest byte of a colour value is red, while XML text puts red first: 0x00336699 has red
  // 99, green 66 and blue 33, hence #996633.
  EXPECT_EQ(TVorantisGridExportToXML::XMLColor(0x00336699), u"#996633");
  EXPECT_EQ(TVorantisGridExportToXML::XMLColor(clDefault), u"#000000");
  // The decimal separator must stay a point although Polish settings use a comma. The list also
  // fixes the exponent form, without plus sign or padding, and the limit of fifteen significant
  // digits, seen in one third.
  const std::pair<double, const char16_t *> Numbers[] = {
      {1234.5, u"1234.5"}, {-0.25, u"-0.25"}, {1e15, u"1E15"}, {1.5e-7, u"1.5E-7"}, {1.0 / 3, u"0.333333333333333"}};
  for (const auto &[X, Text] : Numbers)
    EXPECT_EQ(TVorantisGridExportToXML::FloatToXML(X), QStringView(Text)) << X;
  struct TCase {
    QString Text;
    bool Attribute;
    QString Escaped;
  };
  // An XML parser turns a raw tab or line feed in an attribute into a space, so those become
  // character references there but stay as they are in element text. A raw carriage return would
  // be read as a line feed, so it is escaped in both. Characters XML 1.0 forbids, such as 0x01, a
  // lone surrogate or U+FFFE, become "?", while a proper surrogate pair passes whole.
  const TCase Cases[] = {
      {u"Łódź"_qs, false, u"Łódź"_qs},
      {u"A<B & \"C\" > D"_qs, false, u"A&lt;B &amp; &quot;C&quot; &gt; D"_qs},
      {u"a\tb\nc\rd"_qs, false, u"a\tb\nc&#13;d"_qs},
      {u"a\tb\nc\rd"_qs, true, u"a&#9;b&#10;c&#13;d"_qs},
      {QStringLiteral("x\x01y\x1Fz"), false, u"x?y?z"_qs},
      {u"a"_qs + QChar(0xD800) + u"b"_qs + QChar(0xFFFE), false, u"a?b?"_qs},
      {u"\U0001F600"_qs, false, u"\U0001F600"_qs},
      {QString(), true, QString()},
  };
  for (const TCase &C : Cases)
    EXPECT_EQ(TVorantisGridExportToXML::XMLEscape(C.Text, C.Attribute), C.Escaped) << C.Text.toStdString();
}

// Every output in every character set is well formed for xmllint, and python's parser
// reads back the grid's texts (Polish letters, < & ", a control character as "?"), the
// numbers with "." and a format string with quoted text.
TEST_F(XmlTest, ReadersInEveryCharacterSet) {
  SKIP_WITHOUT_PYTHON();
  const QString XmlLint = QStandardPaths::findExecutable(u"xmllint"_qs);
  if (XmlLint.isEmpty())
    GTEST_SKIP() << "xmllint is not installed (.ci/install-deps installs libxml2-utils)";
  // GetCell takes the column first, so this is column 1 of row 4, which the table of expected
  // texts below holds at [4][1].
  Grid.Structure.GetCell(1, 4).Text = QStringLiteral("Ząbki\x01");
  Grid.Structure.GetCell(3, 2).FormatString = u"0.00 \"zł\""_qs;
  QTemporaryDir Dir;
  QStringList Files;
  // The specification is the inner loop, so files alternate between spreadsheet and analysis. The
  // check of F % 2 further down relies on this order.
  for (const TCharacterSet C : {csUTF_8, csWINDOWS, csKOI_8r})
    for (const TxhXMLSpecification S : {xmlSpreadsheet, xmlAnalysis}) {
      TVorantisGridExportToXML E;
      E.SetGrid(&Grid);
      E.SetSpecification(S);
      E.SetCubeName(u"Kostka \"ż\" <&>"_qs);
      E.ExportOptions()->SetCharacterSet(C);
      Files << Dir.filePath(QStringLiteral("%1-%2.xml").arg(int(C)).arg(int(S)));
      E.ExportToFile(Files.last());
    }
  const TRunResult Lint = RunProgram(XmlLint, QStringList{u"--noout"_qs} + Files);
  EXPECT_EQ(Lint.ExitCode, 0) << Lint.Err.toStdString();
  const TRunResult R = RunProgram(Python(), QStringList{ReaderScript(u"xml_cells.py"_qs)} + Files);
  ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
  const QList<QByteArray> Lines = R.Out.trimmed().split('\n');
  // The script prints one line per file, in the order of the arguments. A mismatch must stop the
  // test here, because the loop below indexes Lines by file number.
  ASSERT_EQ(Lines.size(), Files.size());
  auto Texts = FixtureTexts();
  // The expected texts follow the two cells changed above: the control character comes back as
  // "?", and the format's point is shown as the Polish comma.
  Texts[4][1] = u"Ząbki?"_qs;
  Texts[2][3] = u"0,00 zł"_qs;
  const TGridExportStructure &St = Grid.Structure;
  for (int F = 0; F < Files.size(); ++F) {
    SCOPED_TRACE(Files[F].toStdString());
    const QJsonObject O = QJsonDocument::fromJson(Lines[F]).object();
    if (F % 2 == 0) { // spreadsheet
      EXPECT_EQ(O[u"sheet"_qs].toString(), u"Kostka \"ż\" <&>"_qs);
      const QJsonArray Rows = O[u"grid"_qs].toArray();
      ASSERT_EQ(Rows.size(), 5);
      for (int Row = 0; Row < 5; ++Row)
        for (int Col = 0; Col < 5; ++Col) {
          SCOPED_TRACE(QStringLiteral("%1, %2").arg(Row).arg(Col).toStdString());
          // A cell read back is an array of type, text and style name, or null where the sheet has
          // no cell.
          const QJsonValue Cell = Rows[Row].toArray()[Col];
          const TExportNode &N = St.GetCell(Col, Row);
          if (N.Kind == gckNone)
            EXPECT_TRUE(Cell.isNull());
          else if (N.Kind != gckData)
            EXPECT_EQ(Cell.toArray()[1].toString(), Texts[Row][Col]);
          else if (N.IsEmpty)
            EXPECT_TRUE(Cell.toArray()[0].isNull()) << "no data";
          else {
            EXPECT_EQ(Cell.toArray()[0].toString(), u"Number"_qs);
            // Compared as numbers, not as text, so the way the digits are written does not matter
            // here.
            EXPECT_EQ(Cell.toArray()[1].toString().toDouble(), N.Value);
          }
        }
      // Row 2, column 3 is the cell given the quoted format. Its style name leads to the number
      // format stored in the workbook.
      const QString QuotedStyle = Rows[2].toArray()[3].toArray()[2].toString();
      EXPECT_EQ(O[u"formats"_qs].toObject()[QuotedStyle].toString(), u"0.00 \"zł\""_qs);
    } else { // XML for Analysis: the data cells row by row
      EXPECT_EQ(O[u"cube"_qs].toString(), u"Kostka \"ż\" <&>"_qs);
      const QJsonArray Cells = O[u"cells"_qs].toArray();
      ASSERT_EQ(Cells.size(), 9);
      for (int I = 0; I < 9; ++I) {
        // The data block is three by three and starts at column 2, row 2. Ordinal 5, for example,
        // gives column 2 + 5 % 3 = 4 and row 2 + 5 / 3 = 3.
        const TExportNode &N = St.GetCell(2 + I % 3, 2 + I / 3);
        const QJsonArray C = Cells[I].toArray();
        EXPECT_EQ(C[0].toInt(), I);
        if (N.IsEmpty)
          EXPECT_TRUE(C[1].isNull()) << I;
        else
          EXPECT_EQ(C[1].toString().toDouble(), N.Value) << I;
        EXPECT_EQ(C[2].toString(), Texts[2 + I / 3][2 + I % 3]) << I;
        EXPECT_EQ(C[3].toString(), u"#FFFFFF"_qs);
      }
    }
  }
}

// The spreadsheet's edge cases, each by what its document holds and lacks.
TEST_F(XmlTest, SpreadsheetEdgeCases) {
  struct TCase {
    const char *Name;
    std::function<void(TFixtureGrid &, TVorantisGridExportToXML &)> Set;
    QStringList Holds;
    QStringList Lacks;
    // The default lets a case that counts nothing leave this field out.
    std::vector<std::pair<QString, int>> Counts = {};
  };
  const TCase Cases[] = {
      // Cells of the default style without text are skipped; the next cell names its column.
      {"default cells skipped",
       [](TFixtureGrid &G, auto &E) {
         // Borders, a font of its own or a number format would each give a cell a style. With all
         // of them removed the empty cell is left out, and ss:Index, which counts from 1, names
         // column 3 as "4".
         E.ExportOptions()->SetDrawBorders(false);
         E.ExportOptions()->DataFont()->Assign(G.GridFont);
         G.Structure.GetCell(2, 3).FormatString.clear();
         G.Structure.GetCell(3, 3).FormatString.clear();
       },
       {u"    <Cell ss:Index=\"2\" ss:StyleID=\"s1\">\r\n     <Data ss:Type=\"String\">A&lt;B"_qs,
        u"</Cell>\r\n    <Cell ss:Index=\"4\">\r\n     <Data ss:Type=\"Number\">42</Data>"_qs},
       {}},
      {"merged across three columns",
       [](TFixtureGrid &G, auto &) {
         // MergeAcross counts the extra columns, so a span of three is written as 2. The node at
         // column 4 is cleared because the span now covers it.
         SetText(G.Structure, 2, 0, gckLabel, u"2023-2024"_qs, 3);
         G.Structure.GetCell(4, 0) = TExportNode();
       },
       {u"<Cell ss:MergeAcross=\"2\" ss:Index=\"3\""_qs},
       {u">2024<"_qs}},
      {"bold without font styles",
       [](TFixtureGrid &, auto &E) { E.ExportOptions()->LabelFont()->SetStyle(fsBold); },
       {},
       {u"ss:Bold"_qs}},
      {"bold with font styles",
       [](TFixtureGrid &, auto &E) {
         E.ExportOptions()->LabelFont()->SetStyle(fsBold);
         E.ExportOptions()->SetUseFontStyles(true);
       },
       {u"<Font ss:FontName=\"DejaVu Sans\" ss:Size=\"8\" ss:Bold=\"1\"/>"_qs},
       {}},
      {"auto size",
       [](TFixtureGrid &, auto &E) { E.SetAutoSize(true); },
       {u"<Column ss:Index=\"1\" ss:AutoFitWidth=\"1\"/>"_qs},
       {u"ss:Width"_qs}},
      {"named after the component", [](TFixtureGrid &, auto &E) { E.setObjectName(u"Eksport1"_qs); },
       {u"<Worksheet ss:Name=\"Eksport1\">"_qs}, {}},
      {"no name", [](TFixtureGrid &, auto &) {}, {u"<Worksheet ss:Name=\"VorantisGrid\">"_qs}, {}},
      {"a name Excel refuses", [](TFixtureGrid &, auto &E) { E.SetCubeName(u"Kraj/Region: [2024]"_qs); },
       {u"<Worksheet ss:Name=\"Kraj_Region_ _2024_\">"_qs}, {}},
      {"user paper", [](TFixtureGrid &, auto &E) { E.Page()->SetPaperCode(256); }, {}, {u"<Print>"_qs}},
      {"page header of two lines",
       [](TFixtureGrid &, auto &E) { E.Page()->Header()->SetTextString(u"R&D\r\n&[page] / &[PAGES]"_qs); },
       {u"<Header x:Margin=\"0\" x:Data=\"R&amp;&amp;D&#10;&amp;P / &amp;N\"/>"_qs},
       {u"<Footer"_qs}},
      {"empty cells as blank", [](TFixtureGrid &, auto &) {}, {}, {},
       {{u"<Data ss:Type=\"Number\">"_qs, 8}, {u"<Data ss:Type=\"Number\">0</Data>"_qs, 1}}},
      {"empty cells as zero", [](TFixtureGrid &, auto &E) { E.ExportOptions()->SetFormatNulls(true); }, {}, {},
       {{u"<Data ss:Type=\"Number\">"_qs, 9}, {u"<Data ss:Type=\"Number\">0</Data>"_qs, 2}}},
      {"a value that is no number",
       [](TFixtureGrid &G, auto &) { G.Structure.GetCell(3, 3).Value = std::numeric_limits<double>::infinity(); },
       {},
       {u"INF"_qs},
       {{u"<Data ss:Type=\"Number\">"_qs, 7}}},
      {"separator of the cells' texts", [](TFixtureGrid &, auto &E) { E.ExportOptions()->SetDecimalSeparator(u";"_qs); },
       {u"<Data ss:Type=\"Number\">1234.5</Data>"_qs}, {u"1234;5"_qs}},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TFixtureGrid G;
    TVorantisGridExportToXML E;
    E.SetGrid(&G);
    E.SetSpecification(xmlSpreadsheet);
    // The case runs after SetGrid and edits the structure in place, so its changes count only
    // because the export reads the grid when it runs.
    Case.Set(G, E);
    // Latin-1 maps each byte to one character, so decoding cannot fail in any character set. This
    // works because the fragments searched for are plain ASCII.
    const QString Xml = QString::fromLatin1(XmlExport(E));
    for (const QString &S : Case.Holds)
      EXPECT_TRUE(Xml.contains(S)) << S.toStdString() << "\n" << Xml.toStdString();
    for (const QString &S : Case.Lacks)
      EXPECT_FALSE(Xml.contains(S)) << S.toStdString();
    for (const auto &[S, N] : Case.Counts)
      EXPECT_EQ(Xml.count(S), N) << S.toStdString();
  }
}

// XML for Analysis without a cube name has no CubeInfo; the cells are counted row by row
// over the data cells only.
TEST_F(XmlTest, AnalysisWithoutCubeName) {
  // No specification is set, so this also fixes XML for Analysis as the default.
  TVorantisGridExportToXML E;
  E.SetGrid(&Grid);
  const QString Xml = QString::fromLatin1(XmlExport(E));
  EXPECT_FALSE(Xml.contains(u"CubeInfo"));
  EXPECT_EQ(Xml.count(u"<Cell CellOrdinal="_qs), 9);
  // Ordinals start at 0, so the last of nine cells is 8.
  EXPECT_TRUE(Xml.contains(u"<Cell CellOrdinal=\"8\">\r\n        <Value xsi:type=\"xsd:double\">99</Value>"_qs));
}

// The workbook goes to the clipboard as "XML Spreadsheet"; the bytes are the file's.
TEST_F(XmlTest, SpreadsheetOnTheClipboard) {
  // Qt's clipboard needs a GUI application object, so it has to exist before the export.
  GuiTest::App();
  TVorantisGridExportToXML E;
  E.SetGrid(&Grid);
  E.SetSpecification(xmlSpreadsheet);
  EXPECT_EQ(ClipboardFormatName(CF_XMLSPREADSHEET), u"XML Spreadsheet"_qs);
  E.ExportToClipboard();
  // The exporter runs a second time for the comparison, so two exports with the same settings must
  // give identical bytes.
  EXPECT_EQ(GetClipboardData(u"application/x-kelmo-xml-spreadsheet"_qs), XmlExport(E));
}
