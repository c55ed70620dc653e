// Hostile member names read back by LibreOffice: captions a spreadsheet would take for
// formulas or numbers stay texts in the HTML export, and the workbooks with characters
// Windows-1250 leaves undefined and lone surrogates open whole.

#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportHTML.h"
#include "cube/export/xhExportXLS.h"
#include "cube/export/xhExportXML.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatSettings.h"

#include <QTemporaryDir>

using namespace ExportTest;

namespace {

const QString Formula = u"=1+1"_qs;
const QString Link = u"=HYPERLINK(\"http://example.com\";\"x\")"_qs;
const QString Undefined1250 = QStringLiteral("a\u0081b\u0083c\u0088d\u0090e\u0098f");
const QString LoneSurrogate = u"x"_qs + QChar(0xD800) + u"y"_qs;

// The fixture with hostile names in the dimension caption and the row labels.
void MakeHostile(TFixtureGrid &Grid, bool Encodings) {
  SetText(Grid.Structure, 0, 1, gckDimensionCaption, u"0012"_qs);
  SetText(Grid.Structure, 0, 2, gckLabel, u"1e5"_qs, 1, 3);
  SetText(Grid.Structure, 1, 2, gckLabel, Formula);
  SetText(Grid.Structure, 1, 3, gckLabel, Encodings ? Undefined1250 : Link);
  SetText(Grid.Structure, 1, 4, gckLabel, Encodings ? LoneSurrogate : u"12,5"_qs);
}

// The cells of the first sheet LibreOffice made of File, as CSV fields.
QStringList Fields(const QString &Csv) {
  QFile F(Csv);
  if (!F.open(QIODevice::ReadOnly))
    return {u"<missing "_qs + Csv + u'>'};
  QStringList Result;
  for (const QString &Line : QString::fromUtf8(F.readAll()).split(u'\n'))
    Result << Line.trimmed();
  return Result;
}

} // namespace

TEST(HostileTextOffice, CaptionsStayTextsAndWorkbooksOpen) {
  const QString Office = Tool(u"soffice"_qs);
  if (Office.isEmpty())
    GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  TScreenPixelsPerInchScope Dpi(96);
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  QTemporaryDir Dir;
  {
    TFixtureGrid Grid;
    MakeHostile(Grid, false);
    TVorantisGridExportToHTML E;
    E.SetGrid(&Grid);
    E.ExportToFile(Dir.filePath(u"captions.html"_qs));
  }
  QStringList Workbooks;
  {
    TFixtureGrid Grid;
    MakeHostile(Grid, true);
    for (const TBIFF_Version V : {BIFF8, BIFF4}) {
      TVorantisGridExportToXLS E;
      E.SetGrid(&Grid);
      E.SetBiffVersion(V);
      Workbooks << Dir.filePath(V == BIFF8 ? u"biff8.xls"_qs : u"biff4.xls"_qs);
      E.ExportToFile(Workbooks.last());
    }
    TVorantisGridExportToXML E;
    E.SetGrid(&Grid);
    E.SetSpecification(xmlSpreadsheet);
    E.ExportOptions()->SetCharacterSet(csWINDOWS);
    Workbooks << Dir.filePath(u"windows-1250.xml"_qs);
    E.ExportToFile(Workbooks.last());
  }
  const QString Csv = u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false"_qs;
  // The HTML opened as a spreadsheet, as Calc opens it.
  const TRunResult R = RunProgram(
      Office, {u"-env:UserInstallation=file://"_qs + Dir.filePath(u"profile"_qs), u"--headless"_qs,
               u"--infilter=HTML (StarCalc)"_qs, u"--convert-to"_qs, Csv, u"--outdir"_qs, Dir.filePath(u"csv"_qs),
               Dir.filePath(u"captions.html"_qs)});
  ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
  ASSERT_EQ(OfficeConvert(Office, Dir, Csv, Dir.filePath(u"csv"_qs), Workbooks), QString());
  const QStringList Html = Fields(Dir.filePath(u"csv/captions.csv"_qs));
  ASSERT_GE(Html.size(), 5);
  EXPECT_TRUE(Html[1].startsWith(u"0012,"_qs)) << Html[1].toStdString();
  EXPECT_TRUE(Html[2].startsWith(u"1e5,=1+1,"_qs)) << Html[2].toStdString();
  EXPECT_TRUE(Html[3].startsWith(u",\"=HYPERLINK(\"\"http://example.com\"\";\"\"x\"\")\","_qs)) << Html[3].toStdString();
  EXPECT_TRUE(Html[4].startsWith(u",\"12,5\","_qs)) << Html[4].toStdString();
  // LibreOffice reads the XML workbook's references to C1 controls as other characters
  // (xmllint and python read them exactly): there the rest of the row must be whole.
  struct TWorkbook {
    const char *Csv;
    QString Undefined, Lone;
  } const Expected[] = {
      {"biff8.csv", Undefined1250, u"x\uFFFDy"_qs},
      {"biff4.csv", u"a?b?c?d?e?f"_qs, u"x?y"_qs},
      {"windows-1250.csv", QString(), u"x?y"_qs},
  };
  for (const TWorkbook &W : Expected) {
    SCOPED_TRACE(W.Csv);
    const QStringList Rows = Fields(Dir.filePath(u"csv/"_qs + QString::fromLatin1(W.Csv)));
    ASSERT_GE(Rows.size(), 5);
    EXPECT_TRUE(Rows[3].endsWith(u",,42,3.14159"_qs)) << Rows[3].toStdString();
    if (!W.Undefined.isEmpty()) {
      EXPECT_TRUE(Rows[3].startsWith(u","_qs + W.Undefined + u',')) << Rows[3].toStdString();
    }
    EXPECT_TRUE(Rows[4].startsWith(u","_qs + W.Lone + u',')) << Rows[4].toStdString();
  }
}
