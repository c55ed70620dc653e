#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportPDF.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/FormatSettings.h"

#include <QImage>
#include <QRegularExpression>

using namespace ExportTest;

namespace {

struct TPdfLayout {
  int Objects = 0; // as the cross-reference table counts them, entry 0 aside
  int Root = 0;
  QStringList Errors;
};

// The document's cross-reference table and stream lengths checked against its bytes: every
// entry is 20 bytes and points at "n 0 obj", every stream is as long as its length object says.
TPdfLayout PdfLayout(const QByteArray &Pdf) {
  TPdfLayout L;
  const auto Fail = [&](const QString &E) { L.Errors << E; };
  static const QRegularExpression Tail(u"startxref\\r\\n(\\d+)\\r\\n%%EOF\\r\\n$"_qs);
  const auto T = Tail.match(QString::fromLatin1(Pdf.right(40)));
  if (!T.hasMatch()) {
    Fail(u"no startxref at the end"_qs);
    return L;
  }
  const qsizetype X = T.captured(1).toLongLong();
  static const QRegularExpression Head(u"^xref\\r\\n0 (\\d+)\\r\\n0000000000 65535 f\\r\\n"_qs);
  const auto H = Head.match(QString::fromLatin1(Pdf.mid(X, 40)));
  if (!H.hasMatch()) {
    Fail(u"no cross-reference table at %1"_qs.arg(X));
    return L;
  }
  L.Objects = H.captured(1).toInt() - 1;
  const qsizetype Entries = X + H.capturedLength(0);
  for (int N = 1; N <= L.Objects; ++N) {
    const QByteArray Entry = Pdf.mid(Entries + (N - 1) * 20, 20);
    if (!Entry.endsWith(" 00000 n\r\n"))
      Fail(u"entry %1 is not 20 bytes: %2"_qs.arg(N).arg(QString::fromLatin1(Entry)));
    const qsizetype Offset = Entry.left(10).toLongLong();
    if (!Pdf.mid(Offset).startsWith(QByteArray::number(N) + " 0 obj\r\n"))
      Fail(u"object %1 is not at %2"_qs.arg(N).arg(Offset));
  }
  static const QRegularExpression Stream(u"(\\d+) 0 obj\\r\\n<< /Length (\\d+) 0 R >>\\r\\nstream\\r\\n"_qs);
  const QString Text = QString::fromLatin1(Pdf);
  for (auto It = Stream.globalMatch(Text); It.hasNext();) {
    const auto M = It.next();
    const qsizetype Start = M.capturedEnd(0);
    const qsizetype End = Text.indexOf(u"endstream\r\n"_qs, Start);
    const QString LengthObject = M.captured(2) + u" 0 obj\r\n"_qs;
    const qsizetype At = Text.indexOf(LengthObject);
    if (At < 0 || Text.mid(At + LengthObject.size()).section(u"\r\n"_qs, 0, 0).trimmed().toLongLong() != End - Start)
      Fail(u"length of stream %1 is not %2"_qs.arg(M.captured(1)).arg(End - Start));
  }
  static const QRegularExpression Root(u"/Root (\\d+) 0 R"_qs);
  L.Root = Root.match(Text).captured(1).toInt();
  return L;
}

class PdfExport : public ::testing::Test {
protected:
  void SetUp() override { Exporter.SetGrid(&Grid); }
  QByteArray Export(TVorantisGridExportToPDF &E) {
    TMemoryStream S;
    E.ExportToStream(&S);
    const QByteArray Pdf = S.ToBytes();
    const TPdfLayout L = PdfLayout(Pdf);
    EXPECT_TRUE(L.Errors.isEmpty()) << L.Errors.join(u'\n').toStdString();
    return Pdf;
  }
  QByteArray Export() { return Export(Exporter); }

  TScreenPixelsPerInchScope Dpi{96};
  TFormatSettingsScope Polish{TFormatSettings::Polish()};
  TTextMeasurerScope Measurer{std::make_unique<TFixedWidthMeasurer>(7, 16)};
  TFixtureGrid Grid;
  TVorantisGridExportToPDF Exporter;
};

// Two data cells side by side, or a caption over three columns above three data cells.
TGridExportStructure TwoCells() {
  TGridExportStructure S(2, 1, 0, 0);
  SetData(S, 0, 0, 1, QString());
  SetData(S, 1, 0, 2, QString());
  return S;
}

TGridExportStructure CaptionOverThree() {
  TGridExportStructure S(3, 2, 0, 1);
  SetText(S, 0, 0, gckSummaryCaption, u"Suma"_qs, 3);
  for (int C = 0; C < 3; ++C)
    SetData(S, C, 1, C, QString());
  return S;
}

QStringList Segments(const QByteArray &Pdf) {
  static const QRegularExpression Segment(u"1 w \\r\\n(\\d+ \\d+ m \\r\\n\\d+ \\d+ l )\\r\\nS\\r\\n"_qs);
  QStringList Result;
  for (auto It = Segment.globalMatch(QString::fromLatin1(Pdf)); It.hasNext();)
    Result << It.next().captured(1).replace(u"\r\n"_qs, u"| "_qs);
  return Result;
}

} // namespace

// The fixture byte for byte on A4 portrait in millimetres, and its sheet in points.
TEST_F(PdfExport, FixtureDocument) {
  const QByteArray Pdf = Export();
  EXPECT_EQ(Pdf, Golden(u"document.pdf"_qs, Pdf));
  EXPECT_TRUE(Pdf.contains("/MediaBox [0 0 594 840]\r\n"));
  EXPECT_TRUE(Pdf.contains("/TrimBox [57 55 539 783]\r\n")); // the printable area, from the bottom up
  EXPECT_EQ(PdfLayout(Pdf).Objects, 8); // one page, one base font
}

// With P pages and F base fonts: contents and lengths 1 .. 2P, outlines, fonts, resources,
// pages, page objects and the catalog last.
TEST_F(PdfExport, ObjectNumbering) {
  Exporter.Page()->SetWidth(140); // two column pages
  Exporter.Page()->SetPaperCode(256);
  Exporter.ExportOptions()->DataFont()->SetName(u"Arial"_qs);
  Exporter.ExportOptions()->LabelFont()->SetName(u"Courier New"_qs);
  const QByteArray Pdf = Export();
  const TPdfLayout L = PdfLayout(Pdf);
  EXPECT_EQ(L.Objects, 13);
  EXPECT_EQ(L.Root, 13);
  EXPECT_TRUE(Pdf.contains("xref\r\n0 14\r\n"));
  EXPECT_TRUE(Pdf.contains("/Kids [11 0 R 12 0 R ]\r\n"));
  EXPECT_TRUE(Pdf.contains("<< /Font <</F0 6 0 R /F1 7 0 R /F2 8 0 R  >> /ProcSet [ /PDF /Text ] >>\r\n"));
  EXPECT_TRUE(Pdf.contains("/Contents 3 0 R\r\n"));
}

// Object offsets count from the document's first byte, also behind earlier data.
TEST_F(PdfExport, OffsetsFromDocumentStart) {
  TMemoryStream S;
  S.WriteBuffer("prefix", 6);
  Exporter.ExportToStream(&S);
  const QByteArray Pdf = S.ToBytes().mid(6);
  EXPECT_TRUE(PdfLayout(Pdf).Errors.isEmpty()) << PdfLayout(Pdf).Errors.join(u'\n').toStdString();
  EXPECT_EQ(Pdf, Export());
}

TEST(PdfText, BaseFontNames) {
  struct {
    const char *Name;
    TFontStyles Style;
    const char *Base;
  } const Cases[] = {
      {"Arial", fsBold, "Helvetica-Bold"},
      {"Arial Narrow", fsItalic, "Helvetica-Oblique"},
      {"arial", TFontStyles(fsBold | fsItalic), "Helvetica-BoldOblique"},
      {"Courier New", {}, "Courier"},
      {"Courier", fsBold | fsItalic, "Courier-BoldOblique"},
      {"Times New Roman", fsItalic, "Times-Italic"},
      {"DejaVu Sans", fsBold, "Times-Roman"},
      {"Wingdings", fsBold, "ZapfDingbats"},
      {"Arial Times", {}, "Times-Roman"}, // a later hit wins
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TFont F;
    F.SetName(QString::fromLatin1(C.Name));
    F.SetStyle(C.Style);
    EXPECT_EQ(TVorantisGridExportToPDF::BaseFontName(F), QLatin1String(C.Base));
  }
}

TEST(PdfText, EscapeAndWidths) {
  EXPECT_EQ(TVorantisGridExportToPDF::EscapeText(u"a(b)c\\d"), u"a\\(b\\)c\\\\d"_qs);
  EXPECT_EQ(TVorantisGridExportToPDF::EscapeText(u"Ząbki"), u"Ząbki"_qs);
  TVorantisGridExportToPDF E;
  struct {
    const char16_t *Text;
    int Size, Width;
  } const Cases[] = {
      {u"", 10, 0},       {u" ", 10, 2},        {u"0123456789", 10, 55}, {u"AMW", 12, 30},
      {u"aim", 10, 15},   {u"\t", 100, 30},     {u"MMMM", 1, 3},         {u"ą", 10, 4},
      {u"\u4e2d", 10, 5}, // a character the code page lacks counts as "?"
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Text).toStdString());
    EXPECT_EQ(TVorantisGridExportToPDF::TextWidth(QString::fromUtf16(C.Text), C.Size), C.Width);
  }
  // The average width of 123990 / 256 thousandths.
  EXPECT_EQ(E.Pad(8), 3);
  EXPECT_EQ(E.Pad(10), 4);
  EXPECT_EQ(E.Pad(100), 48);
}

TEST(PdfText, Wrapping) {
  TScreenPixelsPerInchScope Dpi(96);
  TTextMeasurerScope Fixed(std::make_unique<TFixedWidthMeasurer>(96, 16)); // a character is one inch
  TVorantisGridExportToPDF E;
  E.SetUnits(muInch);
  TFont F;
  struct {
    const char *Text;
    int Width;
    QStringList Lines;
  } const Cases[] = {
      {"ab cd ef", 6, {u"ab cd"_qs, u"ef"_qs}},
      {"ab cd ef", 5, {u"ab"_qs, u"cd"_qs, u"ef"_qs}},
      {"abcdefgh ij", 4, {u"abc"_qs, u"def"_qs, u"gh"_qs, u"ij"_qs}},
      {"ab   cd", 9, {u"ab cd"_qs}},
      {"abc", 1, {}}, // not one character fits
      {"ab abcdef", 3, {u"ab"_qs, u"ab"_qs, u"cd"_qs, u"ef"_qs}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(E.WrapText(QString::fromLatin1(C.Text), C.Width, F), C.Lines);
  }
}

// Shared edges of neighbouring cells are drawn once; a merged caption gets one rectangle
// around its three cells.
TEST_F(PdfExport, BorderSegments) {
  Exporter.ExportOptions()->SetPrintRowCaptions(false);
  struct {
    const char *Name;
    TGridExportStructure Structure;
    QStringList Expected;
  } const Cases[] = {
      {"two cells",
       TwoCells(),
       {u"57 783 m | 57 768 l "_qs, u"57 783 m | 105 783 l "_qs, u"57 768 m | 105 768 l "_qs,
        u"105 783 m | 105 768 l "_qs, u"105 783 m | 153 783 l "_qs, u"105 768 m | 153 768 l "_qs,
        u"153 783 m | 153 768 l "_qs}},
      {"caption over three",
       CaptionOverThree(),
       {u"57 783 m | 57 768 l "_qs, u"57 783 m | 105 783 l "_qs, u"57 768 m | 105 768 l "_qs,
        u"105 783 m | 153 783 l "_qs, u"105 768 m | 153 768 l "_qs, u"153 783 m | 201 783 l "_qs,
        u"153 768 m | 201 768 l "_qs, u"201 783 m | 201 768 l "_qs,
        // the data row: its top edges are the caption's bottom, already drawn
        u"57 768 m | 57 752 l "_qs, u"57 752 m | 105 752 l "_qs, u"105 768 m | 105 752 l "_qs,
        u"105 752 m | 153 752 l "_qs, u"153 768 m | 153 752 l "_qs, u"153 752 m | 201 752 l "_qs,
        u"201 768 m | 201 752 l "_qs}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Grid.Structure = C.Structure;
    Grid.ColWidths = {64, 64, 64};
    EXPECT_EQ(Segments(Export()), C.Expected);
  }
}

// Colours: a white cell writes no fill, black text on black writes no colour; colours come
// out as fractions of 255 with a point, system colours resolved first.
TEST_F(PdfExport, Colours) {
  Grid.Structure = TwoCells();
  Exporter.ExportOptions()->SetPrintRowCaptions(false);
  Exporter.ExportOptions()->DataFont()->SetColor(clBlack);
  QByteArray Pdf = Export();
  EXPECT_FALSE(Pdf.contains(" re f"));
  EXPECT_FALSE(Pdf.contains(" rg"));
  Exporter.ExportOptions()->SetDataColor(RGBColor(255, 128, 0));
  Exporter.ExportOptions()->DataFont()->SetColor(clWindowText);
  Pdf = Export();
  // Fill, text, fill, text: the colour changes each time; the text's system colour is black.
  EXPECT_EQ(Pdf.count(" re f\r\n"), 2);
  EXPECT_EQ(Pdf.count("1.00 0.50 0.00 rg\r\n"), 2);
  EXPECT_EQ(Pdf.count("0.00 0.00 0.00 rg\r\n"), 2);
}

// Texts: escaped, placed by alignment with the width table, Polish letters as code-page
// bytes named by each font's encoding; a caption wider than its cell wrapped, the lines
// that do not fit the row's height left out.
TEST_F(PdfExport, Texts) {
  QByteArray Pdf = Export();
  EXPECT_TRUE(Pdf.contains("120 727 Td (A<B & \"C\" \\\\ {x}) Tj\r\n")); // left: 117 + Pad 3
  EXPECT_TRUE(Pdf.contains("224 743 Td (1234,50) Tj\r\n")); // right: 255 - Pad 3 - width 28
  EXPECT_TRUE(Pdf.contains(QByteArray("(Z\xb9") + "bki) Tj\r\n"));
  EXPECT_EQ(Pdf.count("/BaseEncoding /WinAnsiEncoding"), 1);
  EXPECT_TRUE(Pdf.contains("/Differences [140 /Sacute /Tcaron 143 /Zacute 156 /sacute /tcaron 159 /zacute 161 /caron "
                           "/breve /Lslash 165 /Aogonek 170 /Scedilla 175 /Zdotaccent 178 /ogonek /lslash 185 /aogonek "));
  // "Mi asto ab" in a column of 40 pixels is three lines; two fit a row of 42 pixels.
  Grid.ColWidths[1] = 40;
  Grid.Structure.GetCell(1, 1).Text = u"Mi asto ab"_qs;
  Grid.Structure.GetCell(1, 1).Kind = gckDimensionCaption;
  Grid.RowHeights = 42;
  Pdf = Export();
  EXPECT_TRUE(Pdf.contains("(Mi) Tj\r\n"));
  EXPECT_TRUE(Pdf.contains("(asto) Tj\r\n"));
  EXPECT_FALSE(Pdf.contains("(ab) Tj\r\n"));
  EXPECT_FALSE(Pdf.contains("(Mi asto ab) Tj\r\n"));
}

// Every variant read by outside readers: qpdf finds no error, pdftotext every text with its
// Polish letters.
TEST_F(PdfExport, ReadersAcceptEveryVariant) {
  SKIP_WITHOUT_TOOL("qpdf");
  SKIP_WITHOUT_TOOL("pdftotext");
  struct {
    const char *Name;
    std::function<void(TVorantisGridExportToPDF &)> Set;
    bool Texts;
  } const Cases[] = {
      {"plain", [](auto &) {}, true},
      {"styles",
       [](auto &E) {
         E.ExportOptions()->LabelFont()->SetName(u"Arial"_qs);
         E.ExportOptions()->LabelFont()->SetStyle(fsBold | fsItalic);
         E.ExportOptions()->DataFont()->SetName(u"Courier New"_qs);
         E.ExportOptions()->DataColor();
         E.ExportOptions()->SetLabelColor(clBtnFace);
       },
       true},
      {"wingdings", [](auto &E) { E.ExportOptions()->CaptionFont()->SetName(u"Wingdings"_qs); }, false},
      {"landscape", [](auto &E) { E.Page()->SetOrientation(poLandscape); }, true},
      {"no page size",
       [](auto &E) {
         E.Page()->SetWidth(0);
         E.Page()->SetHeight(0);
         E.Page()->SetPaperCode(256);
       },
       true},
      {"inches", [](auto &E) { E.SetUnits(muInch); }, true},
      {"points", [](auto &E) { E.SetUnits(muDot); }, true},
      {"auto size", [](auto &E) { E.SetAutoSize(true); }, true},
      {"no merging", [](auto &E) { E.ExportOptions()->SetMergeCells(false); }, true},
      {"no borders", [](auto &E) { E.ExportOptions()->SetDrawBorders(false); }, true},
  };
  const QStringList Texts{u"Rok"_qs,    u"2023"_qs,    u"2024"_qs,    u"Województwo"_qs, u"Miasto"_qs, u"Ilość"_qs,
                          u"Małopolska"_qs, u"Kraków"_qs,  u"Ząbki"_qs,   u"1234,50"_qs,     u"0,00"_qs,   u"-7,25"_qs,
                          u"42"_qs,     u"3,142"_qs,   u"1000000"_qs, u"12,5"_qs,        u"99"_qs,     TrickyText};
  QTemporaryDir Dir;
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TVorantisGridExportToPDF E;
    E.SetGrid(&Grid);
    C.Set(E);
    const QString Path = WriteFile(Dir, QString::fromLatin1(C.Name) + u".pdf"_qs, Export(E));
    const TRunResult Check = RunProgram(Tool(u"qpdf"_qs), {u"--check"_qs, Path});
    EXPECT_EQ(Check.ExitCode, 0) << Check.Out.toStdString() << Check.Err.toStdString();
    EXPECT_FALSE(Check.Out.contains("WARNING")) << Check.Out.toStdString();
    if (!C.Texts)
      continue;
    const QString Text = PdfText(Path);
    for (const QString &T : Texts)
      EXPECT_TRUE(Text.contains(T)) << T.toStdString() << "\n" << Text.toStdString();
  }
}

// The page drawn at 72 pixels per inch (a pixel a point): each cell's fill fills its
// rectangle, and the border lines lie on the rectangles' edges.
TEST_F(PdfExport, RenderedCells) {
  SKIP_WITHOUT_TOOL("pdftoppm");
  Exporter.ExportOptions()->SetCaptionColor(RGBColor(150, 255, 150));
  Exporter.ExportOptions()->SetLabelColor(RGBColor(255, 255, 0));
  Exporter.ExportOptions()->SetDataColor(RGBColor(0, 255, 255));
  QTemporaryDir Dir;
  const QString Path = WriteFile(Dir, u"cells.pdf"_qs, Export());
  ASSERT_EQ(RunProgram(Tool(u"pdftoppm"_qs), {u"-r"_qs, u"72"_qs, u"-png"_qs, u"-singlefile"_qs, Path,
                                              Dir.filePath(u"cells"_qs)})
                .ExitCode,
            0);
  const QImage Page(Dir.filePath(u"cells.png"_qs));
  ASSERT_EQ(Page.size(), QSize(594, 840));
  // Edges in points: 20 mm margins, columns of 60, 90, 48, 48, 48 and rows of 15.75 points.
  const int X[] = {57, 117, 207, 255, 303, 351};
  const int Y[] = {57, 72, 88, 104, 120, 135};
  const auto Near = [](QRgb A, QRgb B) {
    return std::abs(qRed(A) - qRed(B)) < 40 && std::abs(qGreen(A) - qGreen(B)) < 40 && std::abs(qBlue(A) - qBlue(B)) < 40;
  };
  const auto Dark = [](QRgb P) { return qGray(P) < 128; };
  for (int R = 0; R < 5; ++R)
    for (int C = 0; C < 5; ++C) {
      SCOPED_TRACE(testing::Message() << "cell " << C << ", " << R);
      const QRgb Fill = C >= 2 && R >= 2 ? qRgb(0, 255, 255) : C < 2 && R < 2 ? qRgb(150, 255, 150) : qRgb(255, 255, 0);
      EXPECT_TRUE(Near(Page.pixel(X[C] + 2, Y[R + 1] - 2), Fill)) << std::hex << Page.pixel(X[C] + 2, Y[R + 1] - 2);
      const int MidY = (Y[R] + Y[R + 1]) / 2, MidX = (X[C] + X[C + 1]) / 2;
      // Edges inside a merged area are not drawn: "Rok" and "2023" span two columns,
      // "Małopolska" three rows.
      const bool InsideRow = R == 0 && (C == 1 || C == 3), InsideColumn = C == 0 && R >= 3;
      EXPECT_EQ(Dark(Page.pixel(X[C], MidY)) || Dark(Page.pixel(X[C] - 1, MidY)), !InsideRow);
      EXPECT_EQ(Dark(Page.pixel(MidX, Y[R])) || Dark(Page.pixel(MidX, Y[R] - 1)), !InsideColumn);
    }
  EXPECT_TRUE(Near(Page.pixel(X[5] + 3, Y[2]), qRgb(255, 255, 255))); // nothing beyond the grid
}

// Two column pages by two row pages: the page header with its numbers on every page, the
// grid header on the first row page of each column page, the footer on the last, every row
// exactly once per column page.
TEST_F(PdfExport, Pages) {
  SKIP_WITHOUT_TOOL("pdftotext");
  Exporter.Page()->SetWidth(140);
  Exporter.Page()->SetHeight(72);
  Exporter.Page()->SetPaperCode(256);
  Exporter.Page()->Header()->SetTextString(u"Strona &[Page] z &[Pages]"_qs);
  Exporter.Page()->Header()->SetMargin(5);
  Exporter.Page()->Footer()->SetTextString(u"Stopka"_qs);
  Exporter.Page()->Footer()->SetMargin(5);
  Exporter.SetHeader(u"Sprzedaż"_qs);
  Exporter.GridHeader()->SetMargin(8);
  Exporter.SetFooter(u"Koniec"_qs);
  Exporter.GridFooter()->SetMargin(8);
  QTemporaryDir Dir;
  const QString Path = WriteFile(Dir, u"pages.pdf"_qs, Export());
  EXPECT_TRUE(PdfText(Path, 5).trimmed().isEmpty());
  struct {
    int Page;
    bool Header, Footer;
    QStringList Rows;
  } const Cases[] = {{1, true, false, {u"Kraków"_qs, TrickyText}},
                     {2, false, true, {u"Ząbki"_qs}},
                     {3, true, false, {u"Kraków"_qs, TrickyText}},
                     {4, false, true, {u"Ząbki"_qs}}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Page);
    const QString Text = PdfText(Path, C.Page);
    EXPECT_TRUE(Text.contains(u"Strona %1 z 4"_qs.arg(C.Page))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(u"Stopka"_qs));
    EXPECT_EQ(Text.contains(u"Sprzedaż"_qs), C.Header);
    EXPECT_EQ(Text.contains(u"Koniec"_qs), C.Footer);
    for (const QString &Row : {u"Kraków"_qs, TrickyText, u"Ząbki"_qs})
      EXPECT_EQ(Text.count(Row), C.Rows.contains(Row) ? 1 : 0) << Row.toStdString();
  }
}
