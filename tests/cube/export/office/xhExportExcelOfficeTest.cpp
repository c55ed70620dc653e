// The grid put into a real LibreOffice Calc, one office started for all: a workbook saved
// as a template, a workbook made from it, a file name of no spreadsheet format, and last
// ExportToFile, which closes the workbooks and quits the office. The .xls files are read
// back with python's xlrd.

#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportExcel.h"
#include "platform/automation/CalcAutomation.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ExportTest;

namespace {

// A python that has xlrd; empty when none does.
QString XlrdPython() {
  for (const QString &P : {Python(), u"/usr/bin/python3"_qs})
    if (!P.isEmpty() && RunProgram(P, {u"-c"_qs, u"import xlrd"_qs}).ExitCode == 0)
      return P;
  return QString();
}

void StyleFixture(TVorantisGridExportToExcel &E) {
  E.ExportOptions()->SetUseFontStyles(true);
  E.ExportOptions()->LabelFont()->SetStyle(fsBold);
  E.ExportOptions()->SetLabelColor(RGBColor(255, 255, 0));
  E.ExportOptions()->SetExportFormatString(true);
}

class ExcelOffice : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Reader = XlrdPython();
    if (Tool(u"soffice"_qs).isEmpty() || CalcModulePath().isEmpty() || Reader.isEmpty())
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
    const TRunResult R = RunProgram(Reader, {ReaderScript(u"xls_cells.py"_qs), Dir->filePath(u"styled.xls"_qs),
                                             Dir->filePath(u"from-template.xls"_qs)});
    if (R.ExitCode != 0)
      Failure = QString::fromLocal8Bit(R.Err);
    Read = QJsonDocument::fromJson(R.Out).object();
  }
  static void TearDownTestSuite() { delete Dir; }
  void SetUp() override {
    if (!Ready)
      GTEST_SKIP() << "LibreOffice (soffice), its automation library (built with libreoffice-dev) or python3-xlrd "
                      "is not installed";
    ASSERT_TRUE(Failure.isEmpty()) << Failure.toStdString();
  }

  static QJsonObject Sheet(const QString &Name) { return Read[Dir->filePath(Name)].toObject(); }
  static QJsonObject Cell(const QJsonObject &Sheet, int Row, int Col) {
    return Sheet[u"cells"_qs].toObject()[u"%1,%2"_qs.arg(Row).arg(Col)].toObject();
  }

  static inline QString Reader;
  static inline bool Ready = false;
  static inline QTemporaryDir *Dir = nullptr;
  static inline QString Failure;
  static inline QString WrongFormat;
  static inline QJsonObject Read;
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
  const QJsonObject S = Sheet(u"styled.xls"_qs);
  struct {
    int Row, Col;
    const char *Type;
    QJsonValue Value;
    const char *Format;
  } const Cells[] = {
      {0, 0, "text", u"Sprzedaż"_qs, nullptr},    {1, 0, "text", u"Rok"_qs, nullptr},
      {2, 3, "text", u"Ilość"_qs, nullptr},        {3, 0, "text", u"Małopolska"_qs, nullptr},
      {4, 1, "text", TrickyText, nullptr},         {5, 1, "text", u"Ząbki"_qs, nullptr},
      {3, 2, "number", 1234.5, "0.00"},            {3, 3, "number", 0, "0.00"},
      {3, 4, "number", -7.25, "General"},          {4, 2, "blank", u""_qs, nullptr},
      {4, 3, "number", 42, "0"},                   {5, 2, "number", 1000000, "General"},
      {6, 0, "text", u"Koniec"_qs, nullptr},
  };
  for (const auto &C : Cells) {
    SCOPED_TRACE(testing::Message() << C.Row << "," << C.Col);
    const QJsonObject Got = Cell(S, C.Row, C.Col);
    EXPECT_EQ(Got[u"type"_qs].toString(), QLatin1String(C.Type));
    EXPECT_EQ(Got[u"value"_qs], C.Value);
    if (C.Format) {
      EXPECT_EQ(Got[u"format"_qs].toString(), QLatin1String(C.Format));
    }
  }
  const QJsonArray Merged = S[u"merged"_qs].toArray();
  for (const auto &M : {Json({0, 0, 0, 4}), Json({1, 1, 0, 1}), Json({1, 1, 2, 3}), Json({3, 5, 0, 0}), Json({6, 6, 0, 4})})
    EXPECT_TRUE(Merged.contains(M)) << QJsonDocument(M.toArray()).toJson().toStdString();
  EXPECT_EQ(Merged.size(), 5) << QJsonDocument(Merged).toJson().toStdString();
  EXPECT_TRUE(Cell(S, 2, 2)[u"bold"_qs].toBool()); // a label
  EXPECT_FALSE(Cell(S, 3, 2)[u"bold"_qs].toBool()); // data
  EXPECT_EQ(Cell(S, 2, 2)[u"fill"_qs], Json({255, 255, 0}));
  EXPECT_TRUE(Cell(S, 3, 2)[u"fill"_qs].isNull() || Cell(S, 3, 2)[u"fill"_qs] == Json({255, 255, 255}));

  const QJsonObject T = Sheet(u"from-template.xls"_qs);
  EXPECT_EQ(Cell(T, 0, 0)[u"value"_qs].toString(), u"Rok"_qs);
  EXPECT_EQ(Cell(T, 0, 7)[u"value"_qs].toString(), u"Rok"_qs); // the template's grid
  EXPECT_EQ(Cell(T, 2, 9)[u"value"_qs].toDouble(), 1234.5);
  EXPECT_TRUE(T[u"merged"_qs].toArray().contains(Json({0, 0, 7, 8})));
  EXPECT_TRUE(WrongFormat.contains(u"grid.csv\": a workbook is saved as .xls, .xlsx or .ods"_qs))
      << WrongFormat.toStdString();
}
