// Spreadsheets read back by LibreOffice: the XLS workbooks (BIFF8 and BIFF4) and the XML
// workbooks (Windows-1250, and KOI8-R where Polish letters are character references)
// converted to CSV in one run, and compared with the grid cell by cell.

#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportXLS.h"
#include "cube/export/xhExportXML.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatSettings.h"

#include <QTemporaryDir>

using namespace ExportTest;

namespace {

// Name is the file written to the temporary directory, and its part before the last dot also names
// the CSV read back, so these parts must differ between entries: two workbooks called a.xls and
// a.xml would both be looked up as a.csv.
struct TSpreadsheetFile {
  const char *Name;
  std::function<void(TFixtureGrid &, const QString &Path)> Write;
};

void WriteXls(TFixtureGrid &Grid, const QString &Path, TBIFF_Version Version) {
  TVorantisGridExportToXLS E;
  E.SetGrid(&Grid);
  E.SetBiffVersion(Version);
  E.ExportToFile(Path);
}

void WriteXml(TFixtureGrid &Grid, const QString &Path, TCharacterSet CharacterSet) {
  TVorantisGridExportToXML E;
  E.SetGrid(&Grid);
  E.SetSpecification(xmlSpreadsheet);
  E.ExportOptions()->SetCharacterSet(CharacterSet);
  E.ExportToFile(Path);
}

// A new entry here is written, converted and compared without further changes, since both the
// suite's setup and the test loop over this table.
const TSpreadsheetFile SpreadsheetFiles[] = {
    {"biff8.xls", [](TFixtureGrid &G, const QString &P) { WriteXls(G, P, BIFF8); }},
    {"biff4.xls", [](TFixtureGrid &G, const QString &P) { WriteXls(G, P, BIFF4); }},
    {"windows-1250.xml", [](TFixtureGrid &G, const QString &P) { WriteXml(G, P, csWINDOWS); }},
    {"koi8-r.xml", [](TFixtureGrid &G, const QString &P) { WriteXml(G, P, csKOI_8r); }},
};

// The fields of a CSV text (comma, double quotes doubled inside quoted fields), row by row.
std::vector<QStringList> ParseCsv(const QString &Text) {
  std::vector<QStringList> Rows;
  QStringList Row;
  QString Field;
  bool Quoted = false;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const QChar C = Text[I];
    if (Quoted) {
      // A doubled quote has to be recognised before a single one, or the field would end at its
      // first half. The extra step over the second half makes "a""b" read as a"b.
      if (C == u'"' && I + 1 < Text.size() && Text[I + 1] == u'"') {
        Field += C;
        ++I;
      } else if (C == u'"')
        Quoted = false;
      else
        Field += C;
    } else if (C == u'"')
      Quoted = true;
    else if (C == u',') {
      Row << Field;
      Field.clear();
    } else if (C == u'\n') {
      // Reached only outside quotes, so a line break within a quoted field stays part of its text.
      Row << Field;
      Field.clear();
      Rows.push_back(Row);
      Row.clear();
    } else if (C != u'\r')
      Field += C;
  }
  // Keeps a last row that has no line break after it. For "a,b" the field b is still pending here,
  // while after "a,b\n" both are empty and no blank row is added.
  if (!Field.isEmpty() || !Row.isEmpty()) {
    Row << Field;
    Rows.push_back(Row);
  }
  return Rows;
}

class SpreadsheetOffice : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Office = QStandardPaths::findExecutable(u"soffice"_qs);
    if (Office.isEmpty())
      return;
    Dir = new QTemporaryDir;
    // Both scopes must outlive the loop below, so that each file is written at the same resolution
    // and with the same number formats whatever the machine's settings.
    TScreenPixelsPerInchScope Dpi(96);
    TFormatSettingsScope Polish(TFormatSettings::Polish());
    TFixtureGrid Grid;
    QStringList Files;
    for (const TSpreadsheetFile &F : SpreadsheetFiles) {
      Files << Dir->filePath(QString::fromLatin1(F.Name));
      F.Write(Grid, Files.last());
    }
    // Comma, double quote, UTF-8, numbers as stored (not as shown).
    Failure = OfficeConvert(Office, *Dir, u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false"_qs,
                            Dir->filePath(u"csv"_qs), Files);
    Converted = Failure.isEmpty();
  }
  static void TearDownTestSuite() { delete Dir; }
  void SetUp() override {
    // Checked first because Converted is also false when the setup returned early; a missing
    // program then skips the test, while a failed conversion fails it.
    if (Office.isEmpty())
      GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    ASSERT_TRUE(Converted) << Failure.toStdString();
  }

  // A CSV that can't be opened gives no rows, which the test's row count then reports.
  static std::vector<QStringList> Csv(const char *File) {
    QString Name = QString::fromLatin1(File);
    Name = Name.left(Name.lastIndexOf(u'.')) + u".csv"_qs;
    QFile F(Dir->filePath(u"csv/"_qs + Name));
    return F.open(QIODevice::ReadOnly) ? ParseCsv(QString::fromUtf8(F.readAll())) : std::vector<QStringList>{};
  }

  static inline QString Office;
  static inline QTemporaryDir *Dir = nullptr;
  static inline bool Converted = false;
  static inline QString Failure;
};

} // namespace

// Every cell as LibreOffice reads it: the texts (Polish letters, a tab, < & " \ {), the
// numbers as numbers, nothing in covered and empty cells.
TEST_F(SpreadsheetOffice, CellsEqualTheGrid) {
  const TGridExportStructure Structure = FixtureStructure();
  const auto Texts = FixtureTexts();
  for (const TSpreadsheetFile &F : SpreadsheetFiles) {
    SCOPED_TRACE(F.Name);
    const auto Rows = Csv(F.Name);
    ASSERT_EQ(Rows.size(), 5u);
    for (int R = 0; R < 5; ++R) {
      ASSERT_EQ(Rows[R].size(), 5) << R;
      for (int C = 0; C < 5; ++C) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(R).arg(C).toStdString());
        // GetCell takes the column first, whereas the parsed rows and Texts are indexed by row
        // first.
        const TExportNode &N = Structure.GetCell(C, R);
        const QString &Cell = Rows[R][C];
        if (N.Kind == gckData && !N.IsEmpty) {
          bool Ok = false;
          // Compared exactly and with a decimal point, so the CSV must carry the stored value:
          // 1234.5, not the displayed 1234,50.
          EXPECT_EQ(Cell.toDouble(&Ok), N.Value) << Cell.toStdString();
          // A text that is no number converts to 0, so without this check it would pass for a cell
          // holding 0.
          EXPECT_TRUE(Ok);
        } else if (N.Kind == gckData || N.Kind == gckNone)
          EXPECT_EQ(Cell, QString());
        else
          EXPECT_EQ(Cell, Texts[R][C]);
      }
    }
  }
}
