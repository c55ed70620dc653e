#include "ErrorOf.h"
#include "SaveRules.h"

#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportHTML.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace ExportTest;

namespace {

struct THtmlTable {
  std::vector<QStringList> Grid;
  QString Title;
  QStringList Errors;
};

// The table as python's html.parser reads it.
THtmlTable ParseHtml(const QByteArray &Bytes, const QString &Encoding) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(u"t.html"_qs);
  QFile F(Path);
  EXPECT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(Bytes);
  F.close();
  const TRunResult R = RunProgram(Python(), {ReaderScript(u"html_grid.py"_qs), Path, Encoding});
  EXPECT_EQ(R.ExitCode, 0) << R.Err.toStdString();
  const QJsonObject O = QJsonDocument::fromJson(R.Out).object();
  THtmlTable T;
  for (const QJsonValue Row : O[u"grid"_qs].toArray()) {
    QStringList L;
    for (const QJsonValue Cell : Row.toArray())
      L << (Cell.isNull() ? u"<none>"_qs : Cell.toString());
    T.Grid.push_back(L);
  }
  T.Title = O[u"title"_qs].toString();
  for (const QJsonValue E : O[u"errors"_qs].toArray())
    T.Errors << E.toString();
  return T;
}

// The fixture's texts as the table shows them: an empty cell is a no-break space.
std::vector<QStringList> ExpectedGrid() {
  auto Grid = FixtureTexts();
  for (QStringList &Row : Grid)
    for (QString &T : Row)
      if (T.isEmpty())
        T = QString(QChar(0xA0));
  return Grid;
}

class HtmlExport : public ::testing::Test {
protected:
  void SetUp() override {
    Exporter.SetGrid(&Grid);
    Exporter.SetTitle(u"Sprzedaż <2024>"_qs);
  }
  QByteArray Export() {
    TMemoryStream S;
    Exporter.ExportToStream(&S);
    return S.ToBytes();
  }

  TScreenPixelsPerInchScope Dpi{96};
  TFormatSettingsScope Polish{TFormatSettings::Polish()};
  TFixtureGrid Grid;
  TVorantisGridExportToHTML Exporter;
};

} // namespace

// Each variant of the fixture's document, byte for byte, and as python reads it: the rows
// and cells with their spans fill the grid and hold the fixture's texts.
TEST_F(HtmlExport, FixtureDocuments) {
  SKIP_WITHOUT_PYTHON();
  struct {
    const char *Name;
    std::function<void(TVorantisGridExportToHTML &)> Set;
    QString Encoding;
  } const Cases[] = {
      {"document", [](auto &) {}, u"windows-1250"_qs},
      {"table only", [](auto &E) { E.SetTableOnly(true); }, u"windows-1250"_qs},
      {"font styles",
       [](auto &E) {
         E.ExportOptions()->SetUseFontStyles(true);
         E.ExportOptions()->LabelFont()->SetStyle(fsBold | fsItalic);
         E.ExportOptions()->SetCaptionColor(clYellow);
       },
       u"windows-1250"_qs},
      {"utf-8", [](auto &E) { E.ExportOptions()->SetCharacterSet(csUTF_8); }, u"utf-8"_qs},
      {"koi8-r", [](auto &E) { E.ExportOptions()->SetCharacterSet(csKOI_8r); }, u"koi8-r"_qs},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TVorantisGridExportToHTML E;
    E.SetGrid(&Grid);
    E.SetTitle(u"Sprzedaż <2024>"_qs);
    E.SetFooter(u"Razem: &[Pages] str."_qs);
    C.Set(E);
    TMemoryStream S;
    E.ExportToStream(&S);
    const QByteArray Bytes = S.ToBytes();
    EXPECT_EQ(Bytes, Golden(QString::fromLatin1(C.Name).replace(u' ', u'-') + u".html"_qs, Bytes));
    const THtmlTable T = ParseHtml(Bytes, C.Encoding);
    EXPECT_EQ(T.Errors, QStringList());
    auto Expected = ExpectedGrid();
    Expected.push_back(QStringList(5, u"Razem: 1 str."_qs));
    EXPECT_EQ(T.Grid, Expected);
    EXPECT_EQ(T.Title, E.TableOnly() ? QString() : u"Sprzedaż <2024>"_qs);
  }
}

// The clipboard's block: the framing header with its offsets, then the document. The
// start offsets point 2 bytes early, as the format's receivers have always had them; the
// document they delimit parses, and text/html offers exactly that document.
TEST_F(HtmlExport, ClipboardBlock) {
  SKIP_WITHOUT_PYTHON();
  GuiTest::App();
  Exporter.ExportToClipboard();
  EXPECT_FALSE(Exporter.IsClipboardExport());
  const QByteArray Block = GetClipboardData(u"application/x-kelmo-html-format"_qs);
  EXPECT_EQ(Block, Golden(u"clipboard.html"_qs, Block));
  const QByteArray Body = Export();
  ASSERT_TRUE(Block.startsWith(QByteArrayLiteral("Version:1.0\r\nStartHTML:0000000105\r\nEndHTML:")));
  EXPECT_EQ(Block.mid(107), Body);
  const auto Offset = [&](const char *Name) {
    const qsizetype At = Block.indexOf(Name) + qsizetype(strlen(Name));
    return Block.mid(At, 10).toLongLong();
  };
  EXPECT_EQ(Offset("EndHTML:"), Block.size());
  EXPECT_EQ(Block.mid(Offset("StartFragment:") + 2).left(4), "<TR>");
  EXPECT_TRUE(Block.left(Offset("EndFragment:")).endsWith("</TR>\r\n"));
  const QByteArray Document = Block.mid(Offset("StartHTML:"), Offset("EndHTML:") - Offset("StartHTML:"));
  EXPECT_EQ(ParseHtml(Document, u"windows-1250"_qs).Grid, ExpectedGrid());
  const QByteArray Offered = GetClipboardData(u"text/html"_qs);
  EXPECT_EQ(Offered, Document);
  EXPECT_EQ(ParseHtml(Offered, u"windows-1250"_qs).Errors, QStringList());
  // Table only: the header still surrounds it.
  Exporter.SetTableOnly(true);
  Exporter.ExportToClipboard();
  const QByteArray Table = GetClipboardData(u"application/x-kelmo-html-format"_qs);
  EXPECT_TRUE(Table.contains("StartHTML:0000000105\r\n"));
  EXPECT_TRUE(Table.mid(107).startsWith("<TABLE  BORDER=\"1\"  CELLSPACING=\"1\"  CELLPADDING=\"1\"  BGCOLOR=#FFFFFF>\r\n"));
  EXPECT_TRUE(Table.endsWith("</TABLE>\r\n"));
}

// A page template: the marker's line becomes the table alone, every other byte of the
// template stays (its own code page, line ends and a second marker), and the page parses
// to the fixture's grid. Without the marker the export refuses and the stream is kept.
TEST_F(HtmlExport, PageTemplate) {
  SKIP_WITHOUT_PYTHON();
  const QByteArray Head = "<HTML><HEAD><TITLE>Raport \xb9\xea</TITLE></HEAD>\r\n<BODY><IMG SRC=\"logo.gif\">\r\n";
  const QByteArray Tail = "<P>Koniec</P>\n<!--GRID TABLE-->\n</BODY></HTML>";
  TMemoryStream S;
  const QByteArray Page = Head + "  <!--GRID TABLE-->  \r\n" + Tail;
  S.WriteBuffer(Page.constData(), Page.size());
  Exporter.ExportToTemplateStream(&S);
  EXPECT_FALSE(Exporter.TableOnly());
  Exporter.SetTableOnly(true);
  const QByteArray Table = Export();
  const QByteArray Out = S.ToBytes();
  EXPECT_EQ(Out, Head + Table + Tail);
  const THtmlTable T = ParseHtml(Out, u"windows-1250"_qs);
  EXPECT_EQ(T.Errors, QStringList());
  EXPECT_EQ(T.Grid, ExpectedGrid());
  EXPECT_EQ(T.Title, u"Raport ąę"_qs);

  TMemoryStream Plain;
  const QByteArray NoMarker = "<HTML><!--GRID TABLE--> inline</HTML>";
  Plain.WriteBuffer(NoMarker.constData(), NoMarker.size());
  EXPECT_EQ(ErrorOf<Exception>([&] { Exporter.ExportToTemplateStream(&Plain); }),
            u"The HTML template holds no line \"<!--GRID TABLE-->\" for the table"_qs);
  EXPECT_EQ(Plain.ToBytes(), NoMarker);
}

// Lines of single cells and of the table, as the settings shape them.
TEST_F(HtmlExport, CellsAndAttributes) {
  Exporter.SetAutoSize(false);
  Exporter.SetTitle(u"   "_qs);
  Exporter.SetBorder(0);
  Exporter.SetBGColor(clSilver);
  Exporter.SetHeader(u"Nagłówek"_qs);
  Exporter.ExportOptions()->SetDataColor(clDefault);
  const QString Html = QString::fromLatin1(Export());
  EXPECT_FALSE(Html.contains(u"<TITLE>"));
  EXPECT_TRUE(Html.contains(u"<TABLE  BORDER=\"0\"  CELLSPACING=\"1\"  CELLPADDING=\"1\"  BGCOLOR=#C0C0C0>\r\n"));
  // A header row has no width of its own; cells have their column's width in pixels.
  EXPECT_TRUE(Html.contains(u"<TR>\r\n<TD COLSPAN=\"5\" ALIGN=\"CENTER\" BGCOLOR=#FFFFFF>Nag\xb3&oacute;wek</TD>\r\n</TR>"_qs));
  EXPECT_TRUE(Html.contains(u"<TD COLSPAN=\"2\" ALIGN=\"LEFT\" WIDTH=\"80\" BGCOLOR=#FFFFFF SDNUM=\"1033;0;@\">Rok</TD>\r\n"_qs));
  EXPECT_TRUE(Html.contains(u"<TD ALIGN=\"RIGHT\" WIDTH=\"64\" BGCOLOR=#FFFFFF>1234,50</TD>\r\n"_qs));
  EXPECT_TRUE(Html.contains(u"<TD ALIGN=\"RIGHT\" WIDTH=\"64\" BGCOLOR=#FFFFFF>&nbsp;</TD>\r\n"_qs));
  EXPECT_EQ(TVorantisGridExportToHTML::ColorHex(clRed), u"FF0000");
  EXPECT_EQ(TVorantisGridExportToHTML::ColorHex(clDefault), u"000000");
  // The event may change the text and the three strings.
  Exporter.OnExportHTMLCell = [](TObject *, QString &Value, PExportNode Node, QString &Attrs, QString &Begin, QString &End) {
    if (Node->Kind == gckData && Node->Value == 42) {
      Value = u"czterdzieści dwa"_qs;
      Attrs = u"CLASS=\"x\""_qs;
      Begin = u"<EM>"_qs;
      End = u"</EM>"_qs;
    }
  };
  EXPECT_TRUE(QString::fromLatin1(Export()).contains(u"<TD CLASS=\"x\"><EM>czterdzie\x9c\x63i dwa</EM></TD>\r\n"_qs));
}

// A corner cell that no span covers keeps its place as an empty cell, so the rows stay
// aligned; a character the output encoding lacks is written as a reference.
TEST_F(HtmlExport, EmptyCornerAndUnencodableCharacters) {
  SKIP_WITHOUT_PYTHON();
  Grid.Structure.GetCell(1, 1) = TExportNode();
  SetText(Grid.Structure, 1, 2, gckLabel, u"Kraków 日本 €"_qs);
  const QByteArray Bytes = Export();
  EXPECT_TRUE(Bytes.contains("<TD ALIGN=\"LEFT\">&nbsp;</TD>\r\n"));
  EXPECT_TRUE(Bytes.contains("<TD ALIGN=\"LEFT\" SDNUM=\"1033;0;@\">Krak&oacute;w &#26085;&#26412; \x80</TD>\r\n"));
  const THtmlTable T = ParseHtml(Bytes, u"windows-1250"_qs);
  EXPECT_EQ(T.Errors, QStringList());
  EXPECT_EQ(T.Grid[1][1], QString(QChar(0xA0)));
  EXPECT_EQ(T.Grid[2][1], u"Kraków 日本 €");
}

// Entities by character set: named ones only for the code page; markup is always escaped.
TEST(HtmlText, EncodeByCharacterSet) {
  SKIP_WITHOUT_PYTHON();
  struct {
    TCharacterSet Set;
    const char16_t *Text;
    const char16_t *Encoded;
  } const Cases[] = {
      {csWINDOWS, u"", u"&nbsp;"},
      {csWINDOWS, u"a b<c>&\"é\u00a0ą", u"a b&lt;c&gt;&amp;&quot;&eacute;\u00a0ą"},
      {csUTF_8, u"", u"&nbsp;"},
      {csUTF_8, u"<é>", u"&lt;é&gt;"},
      {csKOI_8r, u"\"Ё&é\"", u"&quot;Ё&amp;é&quot;"},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(HTMLEncode(QString::fromUtf16(C.Text), C.Set), QString::fromUtf16(C.Encoded));
  // The Latin-1 entity names are python's.
  QString Names;
  for (int Code = 161; Code <= 255; ++Code)
    Names += HTMLEntity(QChar(Code));
  const TRunResult R = RunProgram(Python(), {u"-c"_qs, u"import html.entities as e;print(''.join('&%s;' % e.codepoint2name[c] for c in range(161, 256)))"_qs});
  EXPECT_EQ(Names, QString::fromLatin1(R.Out.trimmed()));
  EXPECT_EQ(HTMLEntity(QChar(u' ')), u"&nbsp;");
}

// UTF-8 and KOI8-R bytes agree with python's codecs (KOI8-R by way of Windows-1251: the
// Cyrillic letters, Ё, ё, the degree sign and the middle dot); the helper keeps its
// bytes-as-characters contract.
TEST(HtmlText, CharacterSetsAgreeWithPython) {
  SKIP_WITHOUT_PYTHON();
  const QString Cyrillic = u"Привет, мир! Ёё°· АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя"_qs;
  const QString Polish = u"Zażółć gęślą jaźń € 😀"_qs;
  const auto Python = [](const QString &Text, const char *Codec) {
    const TRunResult R = RunProgram(ExportTest::Python(), {u"-c"_qs, QStringLiteral("import sys;sys.stdout.buffer.write(sys.stdin.buffer.read().decode('utf-8').encode('%1'))").arg(QLatin1String(Codec))}, Text.toUtf8());
    return R.Out;
  };
  EXPECT_EQ(ConvertCharset(Cyrillic, csKOI_8r).toLatin1(), Python(Cyrillic, "koi8_r"));
  EXPECT_EQ(ConvertCharset(Polish, csUTF_8).toLatin1(), Python(Polish, "utf-8"));
  EXPECT_EQ(ConvertCharset(Polish, csWINDOWS), Polish);
  // Signs the table maps to look-alikes, and a letter Windows-1251 lacks.
  EXPECT_EQ(ConvertCharset(u"«»Ђ™ą"_qs, csKOI_8r).toLatin1(), QByteArray("<>\x80\x99?"));
  EXPECT_EQ(KOI8RByte(u'ą'), -1);
  EXPECT_EQ(CharsetName(csWINDOWS), u"windows-1250");
  EXPECT_EQ(CharsetName(csKOI_8r), u"koi8-r");
  EXPECT_EQ(CharsetName(csUTF_8), u"utf-8");
}

namespace {

// A file export keeps the program's one rule for saves.
void SaveHtmlExport(const QString &Path, bool Big) {
  TFixtureGrid Grid;
  if (Big)
    SetText(Grid.Structure, 1, 4, gckLabel, SaveRules::NoiseText(true));
  TVorantisGridExportToHTML Exporter;
  Exporter.SetGrid(&Grid);
  Exporter.ExportToFile(Path);
}

} // namespace

KELMO_SAVE_RULES_TESTS(HtmlExportSaveRules, SaveHtmlExport)
