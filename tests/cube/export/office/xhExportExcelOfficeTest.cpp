// The grid put into a real LibreOffice Calc, one office started for all: a workbook saved
// as a template, a workbook made from it, a file name of no spreadsheet format, and last
// ExportToFile, which closes the workbooks and quits the office. The .xls files are read
// back with python's xlrd.

#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportExcel.h"
#include "platform/automation/CalcAutomation.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatSettings.h"
#include "PythonModule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ExportTest;

namespace {

void StyleFixture(TVorantisGridExportToExcel &E) {
  E.ExportOptions()->SetUseFontStyles(true);
  E.ExportOptions()->LabelFont()->SetStyle(fsBold);
  E.ExportOptions()->SetLabelColor(RGBColor(255, 255, 0));
  E.ExportOptions()->SetExportFormatString(true);
}

class ExcelOffice : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Reader = PythonWithModule(u"xlrd"_qs);
    if (CalcOfficePath().isEmpty() || CalcModulePath().isEmpty() || Reader.isEmpty())
      return;
    Ready = true;
    Dir = new QTemporaryDir;
    TScreenPixelsPerInchScope Dpi(96);
    TFormatSettingsScope Polish(TFormatSettings::Polish());
    TFixtureGrid Grid;
    try {
      const std::unique_ptr<ISpreadsheetApplication> App = StartCalc();
      TVorantisGridExportToExcel Model;
      Model.SetGrid(&Grid);
      Model.ExportToApplication(App.get(), 8, 1); // the template's own grid from column H
      App->ActiveWorkbook()->SaveAs(Dir->filePath(u"template.ods"_qs));
      TVorantisGridExportToExcel FromTemplate;
      FromTemplate.SetGrid(&Grid);
      FromTemplate.SetTemplate(Dir->filePath(u"template.ods"_qs));
      FromTemplate.ExportToApplication(App.get(), 1, 1);
      App->ActiveWorkbook()->SaveAs(Dir->filePath(u"from-template.xls"_qs));
      try {
        App->ActiveWorkbook()->SaveAs(Dir->filePath(u"grid.csv"_qs));
      } catch (const ESpreadsheetError &Error) {
        WrongFormat = Error.Message();
      }
      TVorantisGridExportToExcel E;
      E.SetGrid(&Grid);
      E.SetStarter([&] { return std::make_unique<TBorrowedApplication>(*App); });
      StyleFixture(E);
      E.SetHeader(u"Sprzedaż"_qs);
      E.SetFooter(u"Koniec"_qs);
      E.Page()->Header()->SetTextString(u"Strona &[Page] z &[Pages] & więcej"_qs);
      E.ExportToFile(Dir->filePath(u"styled.xls"_qs));
    } catch (const Exception &Error) {
      Failure = Error.Message();
      return;
    }
    QFile Script(ReaderScript(u"xls_cells.py"_qs));
    if (!Script.open(QIODevice::ReadOnly)) {
      Failure = Script.fileName() + u": "_qs + Script.errorString();
      return;
    }
    const TPythonResult R = RunPython(Reader, QString::fromUtf8(Script.readAll()),
                                      {Dir->filePath(u"styled.xls"_qs), Dir->filePath(u"from-template.xls"_qs)});
    if (R.ExitCode != 0)
      Failure = R.Err;
    const QStringList Lines = R.Out.trimmed().split(u'\n');
    for (int I = 0; I < 2 && I < Lines.size(); ++I)
      Read[I] = QJsonDocument::fromJson(Lines[I].toUtf8()).object();
  }
  static void TearDownTestSuite() { delete Dir; }
  void SetUp() override {
    if (!Ready)
      GTEST_SKIP() << "LibreOffice (soffice), its automation library (built with libreoffice-dev) or python3-xlrd "
                      "is not installed";
    ASSERT_TRUE(Failure.isEmpty()) << Failure.toStdString();
  }

  // The styled workbook (0) or the one made from the template (1), as xls_cells.py reads it.
  static const QJsonObject &Sheet(int File) { return Read[File]; }
  // A cell: [type, value, font name, weight, italic, fill pattern, fill index, border
  // styles, border colours, number format, fill colour].
  static QJsonArray Cell(const QJsonObject &Sheet, int Row, int Col) {
    return Sheet[u"cells"_qs].toArray()[Row].toArray()[Col].toArray();
  }

  static inline QString Reader;
  static inline bool Ready = false;
  static inline QTemporaryDir *Dir = nullptr;
  static inline QString Failure;
  static inline QString WrongFormat;
  static inline QJsonObject Read[2];
};

QJsonValue Json(std::initializer_list<int> Values) {
  QJsonArray A;
  for (const int V : Values)
    A.append(V);
  return A;
}

} // namespace

// Values, texts, merges, bold labels, their fill and the data's number formats; a workbook
// made from a template keeps the template's content beside the new grid; a file of no
// spreadsheet format is refused by name. One case, so the office starts once.
TEST_F(ExcelOffice, WorkbooksReadBack) {
  enum { Blank = 6, Text = 1, Number = 2 }; // xlrd's cell types
  const QJsonObject &S = Sheet(0);
  struct {
    int Row, Col;
    int Type;
    QJsonValue Value;
    const char *Format;
  } const Cells[] = {
      {0, 0, Text, u"Sprzedaż"_qs, nullptr},    {1, 0, Text, u"Rok"_qs, nullptr},
      {2, 3, Text, u"Ilość"_qs, nullptr},        {3, 0, Text, u"Małopolska"_qs, nullptr},
      {4, 1, Text, TrickyText, nullptr},         {5, 1, Text, u"Ząbki"_qs, nullptr},
      {3, 2, Number, 1234.5, "0.00"},            {3, 3, Number, 0, "0.00"},
      {3, 4, Number, -7.25, "General"},          {4, 2, Blank, u""_qs, nullptr},
      {4, 3, Number, 42, "0"},                   {5, 2, Number, 1000000, "General"},
      {6, 0, Text, u"Koniec"_qs, nullptr},
  };
  for (const auto &C : Cells) {
    SCOPED_TRACE(testing::Message() << C.Row << "," << C.Col);
    const QJsonArray Got = Cell(S, C.Row, C.Col);
    EXPECT_EQ(Got[0].toInt(), C.Type);
    EXPECT_EQ(Got[1], C.Value);
    if (C.Format) {
      EXPECT_EQ(Got[9].toString(), QLatin1String(C.Format));
    }
  }
  // First row, last row + 1, first column, last column + 1.
  EXPECT_EQ(QJsonDocument(S[u"merged"_qs].toArray()).toJson(QJsonDocument::Compact),
            QByteArray("[[0,1,0,5],[1,2,0,2],[1,2,2,4],[3,6,0,1],[6,7,0,5]]"));
  EXPECT_GE(Cell(S, 2, 2)[3].toInt(), 700); // a label is bold
  EXPECT_LT(Cell(S, 3, 2)[3].toInt(), 700); // data is not
  EXPECT_EQ(Cell(S, 2, 2)[10], Json({255, 255, 0}));
  EXPECT_TRUE(Cell(S, 3, 2)[5].toInt() == 0 || Cell(S, 3, 2)[10] == Json({255, 255, 255}));

  const QJsonObject &T = Sheet(1);
  EXPECT_EQ(Cell(T, 0, 0)[1].toString(), u"Rok"_qs);
  EXPECT_EQ(Cell(T, 0, 7)[1].toString(), u"Rok"_qs); // the template's grid
  EXPECT_EQ(Cell(T, 2, 9)[1].toDouble(), 1234.5);
  EXPECT_TRUE(T[u"merged"_qs].toArray().contains(Json({0, 1, 7, 9})));
  EXPECT_TRUE(WrongFormat.contains(u"grid.csv\": a workbook is saved as .xls, .xlsx or .ods"_qs))
      << WrongFormat.toStdString();
}
