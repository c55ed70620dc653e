// Hostile member names through the exports, read back by readers nobody here wrote: the
// five characters Windows-1250 leaves undefined (U+0081, U+0083, U+0088, U+0090, U+0098),
// lone surrogates, brackets in XML for Analysis unique names, and captions a spreadsheet
// would take for formulas or numbers.

#include "PythonModule.h"

#include "cube/engine/HeaderTreesTestUtil.h"
#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportHTML.h"
#include "cube/export/xhExportPDF.h"
#include "cube/export/xhExportXLS.h"
#include "cube/export/xhExportXML.h"

#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/FormatSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

using namespace ExportTest;

namespace {

const QString Undefined1250 = QStringLiteral("a\u0081b\u0083c\u0088d\u0090e\u0098f");
const QString LoneSurrogates = u"x"_qs + QChar(0xD800) + u"y"_qs + QChar(0xDC00) + u"z"_qs;

// The fixture with the hostile names as row labels.
void MakeHostile(TFixtureGrid &Grid) {
  SetText(Grid.Structure, 1, 2, gckLabel, Undefined1250);
  SetText(Grid.Structure, 1, 3, gckLabel, LoneSurrogates);
}

bool HoldsUndefinedBytes(const QByteArray &Bytes) {
  for (const char B : Bytes)
    if (B == '\x81' || B == '\x83' || B == '\x88' || B == '\x90' || B == '\x98')
      return true;
  return false;
}

// Every text cell of the files as xlrd reads them, one list per file.
std::vector<QStringList> XlrdTexts(const QStringList &Files) {
  const QString Python = PythonWithModule(u"xlrd"_qs);
  QFile Script(ReaderScript(u"xls_cells.py"_qs));
  EXPECT_TRUE(Script.open(QIODevice::ReadOnly));
  const TPythonResult R = RunPython(Python, QString::fromUtf8(Script.readAll()), Files);
  EXPECT_EQ(R.ExitCode, 0) << R.Err.toStdString();
  std::vector<QStringList> Result;
  for (const QString &Line : R.Out.trimmed().split(u'\n')) {
    QStringList Texts;
    for (const QJsonValue Row : QJsonDocument::fromJson(Line.toUtf8()).object()[u"cells"_qs].toArray())
      for (const QJsonValue Cell : Row.toArray())
        if (Cell.toArray()[0].toInt() == 1)
          Texts << Cell.toArray()[1].toString();
    Result.push_back(Texts);
  }
  return Result;
}

class HostileText : public ::testing::Test {
protected:
  void SetUp() override { GuiTest::App(); }
  TScreenPixelsPerInchScope Dpi{96};
  TFormatSettingsScope Polish{TFormatSettings::Polish()};
  QTemporaryDir Dir;
};

} // namespace

// No Windows-1250 output holds a byte the code page leaves undefined: the XML workbook
// and XML for Analysis carry character references (read back exactly, and xmllint reads
// the whole file), the HTML references, BIFF4 and PDF the replacement "?"; BIFF8 keeps
// the characters and writes a lone surrogate as U+FFFD, so xlrd reads both workbooks.
TEST_F(HostileText, EveryByteIsDefinedInTheDeclaredEncoding) {
  TFixtureGrid Grid;
  MakeHostile(Grid);
  struct TOutput {
    const char *Name;
    std::function<void(const QString &)> Write;
  };
  const auto Xml = [&](TxhXMLSpecification Specification) {
    return [&Grid, Specification](const QString &Path) {
      TVorantisGridExportToXML E;
      E.SetGrid(&Grid);
      E.SetSpecification(Specification);
      E.SetCubeName(Undefined1250);
      E.ExportOptions()->SetCharacterSet(csWINDOWS);
      E.ExportToFile(Path);
    };
  };
  const auto Xls = [&](TBIFF_Version Version) {
    return [&Grid, Version](const QString &Path) {
      TVorantisGridExportToXLS E;
      E.SetGrid(&Grid);
      E.SetBiffVersion(Version);
      E.ExportToFile(Path);
    };
  };
  const TOutput Outputs[] = {
      {"workbook.xml", Xml(xmlSpreadsheet)},
      {"analysis.xml", Xml(xmlAnalysis)},
      {"page.html",
       [&](const QString &Path) {
         TVorantisGridExportToHTML E;
         E.SetGrid(&Grid);
         E.ExportOptions()->SetCharacterSet(csWINDOWS);
         E.ExportToFile(Path);
       }},
      {"biff4.xls", Xls(BIFF4)},
      {"biff8.xls", Xls(BIFF8)},
      {"document.pdf",
       [&](const QString &Path) {
         TTextMeasurerScope Fixed(std::make_unique<TFixedWidthMeasurer>(7, 13));
         TVorantisGridExportToPDF E;
         E.SetGrid(&Grid);
         E.ExportToFile(Path);
       }},
  };
  for (const TOutput &O : Outputs) {
    SCOPED_TRACE(O.Name);
    const QString Path = Dir.filePath(QString::fromLatin1(O.Name));
    O.Write(Path);
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Bytes = F.readAll();
    if (!Path.endsWith(u".xls"_qs)) { // record lengths and numbers may hold any byte
      EXPECT_FALSE(HoldsUndefinedBytes(Bytes));
    }
  }
  if (const QString XmlLint = Tool(u"xmllint"_qs); !XmlLint.isEmpty()) {
    const TRunResult Lint = RunProgram(XmlLint, {u"--noout"_qs, Dir.filePath(u"workbook.xml"_qs), Dir.filePath(u"analysis.xml"_qs)});
    EXPECT_EQ(Lint.ExitCode, 0) << Lint.Err.toStdString();
  }
  if (!Python().isEmpty()) {
    const TRunResult R = RunProgram(Python(), {ReaderScript(u"xml_cells.py"_qs), Dir.filePath(u"workbook.xml"_qs),
                                               Dir.filePath(u"analysis.xml"_qs)});
    ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
    const QList<QByteArray> Lines = R.Out.trimmed().split('\n');
    ASSERT_EQ(Lines.size(), 2);
    const QJsonArray Rows = QJsonDocument::fromJson(Lines[0]).object()[u"grid"_qs].toArray();
    EXPECT_EQ(Rows[2].toArray()[1].toArray()[1].toString(), Undefined1250);
    EXPECT_EQ(Rows[3].toArray()[1].toArray()[1].toString(), u"x?y?z"_qs) << "XML cannot hold a lone surrogate";
    EXPECT_EQ(QJsonDocument::fromJson(Lines[1]).object()[u"cube"_qs].toString(), Undefined1250);
  }
  if (!PythonWithModule(u"xlrd"_qs).isEmpty()) {
    const std::vector<QStringList> Texts = XlrdTexts({Dir.filePath(u"biff4.xls"_qs), Dir.filePath(u"biff8.xls"_qs)});
    ASSERT_EQ(Texts.size(), 2u);
    EXPECT_TRUE(Texts[0].contains(u"a?b?c?d?e?f"_qs)) << Texts[0].join(u'|').toStdString();
    EXPECT_TRUE(Texts[0].contains(u"x?y?z"_qs)) << Texts[0].join(u'|').toStdString();
    EXPECT_TRUE(Texts[1].contains(Undefined1250)) << Texts[1].join(u'|').toStdString();
    EXPECT_TRUE(Texts[1].contains(u"x\uFFFDy\uFFFDz"_qs)) << Texts[1].join(u'|').toStdString();
  }
  if (!Tool(u"pdftotext"_qs).isEmpty()) {
    EXPECT_TRUE(PdfText(Dir.filePath(u"document.pdf"_qs)).contains(u"a?b?c?d?e?f"_qs));
  }
}

namespace {

// The names of a unique name "[a].[b]]c]": a "]" inside a name is doubled; nothing else
// may follow a closing bracket but "." and the next "[".
QStringList UniqueNameParts(const QString &Name, bool &Valid) {
  QStringList Parts;
  Valid = true;
  qsizetype I = 0;
  while (I < Name.size()) {
    if (Name[I] != u'[') {
      Valid = false;
      return Parts;
    }
    QString Part;
    for (++I;; ++I) {
      if (I >= Name.size()) {
        Valid = false;
        return Parts;
      }
      if (Name[I] == u']') {
        if (I + 1 < Name.size() && Name[I + 1] == u']') {
          Part += u']';
          ++I;
          continue;
        }
        break;
      }
      Part += Name[I];
    }
    Parts << Part;
    ++I;
    if (I < Name.size() && Name[I++] != u'.')
      Valid = false;
  }
  return Parts;
}

} // namespace

// Captions with "]" and "].[" give unique names that split back into the hierarchy and
// the captions on the member's path, and level names into the hierarchies.
TEST_F(HostileText, XmlaUniqueNamesDoubleClosingBrackets) {
  TSyntheticCube C = TinyCube();
  C.Dims[Region].Captions = {u"No]rth"_qs, u"[South]"_qs, u"N-East].[x"_qs, u"N]]West"_qs, u"S-East"_qs};
  TTinyView V(C);
  V.Open({u"No]rth:h"_qs});
  struct TExportGrid : QObject, IExportGrid {
    TGridInfo *View;
    TFont GridFont;
    explicit TExportGrid(TGridInfo *V) : View(V) {}
    std::unique_ptr<TGridExportStructure> GetExportStructure() override { return View->CreateExportStructure(); }
    int ColWidth(int) override { return 64; }
    int RowHeight(int) override { return 21; }
    TGridRect Selection() override { return {0, 0, 0, 0}; }
    const TFont &Font() override { return GridFont; }
    TGridInfo *GridInfo() override { return View; }
    QString NodeCaption(const TExportNode &Cell) override { return Cell.Text; }
    QObject *GridObject() override { return this; }
  } Grid(V.View);
  TVorantisGridExportToXML E;
  E.SetGrid(&Grid);
  E.ExportOptions()->SetCharacterSet(csUTF_8);
  TMemoryStream S;
  E.ExportToStream(&S);
  QXmlStreamReader R(S.ToBytes());
  QStringList Path; // the captions of the tuple's members so far
  QString Hierarchy, UName, LName;
  int Members = 0;
  while (!R.atEnd()) {
    if (R.readNext() != QXmlStreamReader::StartElement)
      continue;
    if (R.name() == u"Tuple")
      Path.clear();
    else if (R.name() == u"Member")
      Hierarchy = R.attributes().value(u"Hierarchy"_qs).toString();
    else if (R.name() == u"UName" && !Hierarchy.isEmpty())
      UName = R.readElementText();
    else if (R.name() == u"Caption" && !Hierarchy.isEmpty()) {
      Path << R.readElementText();
      bool Valid = false;
      EXPECT_EQ(UniqueNameParts(UName, Valid), QStringList{Hierarchy} + Path) << UName.toStdString();
      EXPECT_TRUE(Valid) << UName.toStdString();
      ++Members;
    } else if (R.name() == u"LName" && !Hierarchy.isEmpty()) {
      bool Valid = false;
      EXPECT_EQ(UniqueNameParts(R.readElementText(), Valid).value(0), Hierarchy);
      EXPECT_TRUE(Valid);
      Hierarchy.clear();
    }
  }
  EXPECT_FALSE(R.hasError()) << R.errorString().toStdString();
  EXPECT_GT(Members, 6);
}
