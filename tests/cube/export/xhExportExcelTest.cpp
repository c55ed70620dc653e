#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportExcel.h"
#include "platform/automation/RecordingSpreadsheet.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatSettings.h"

#include <cmath>

using namespace ExportTest;

namespace {

class ExcelExport : public ::testing::Test {
protected:
  void SetUp() override {
    Exporter.SetGrid(&Grid);
    Exporter.SetStarter([this] { return std::make_unique<TBorrowedApplication>(App); });
  }
  QStringList Run(int Col = 1, int Row = 1) {
    Exporter.ExportToApplication(&App, Col, Row);
    EXPECT_EQ(App.LiveObjects(), 0);
    return App.Calls();
  }
  QStringList Matching(const QString &Text) const {
    QStringList Result;
    for (const QString &C : App.Calls())
      if (C.contains(Text))
        Result << C;
    return Result;
  }

  TScreenPixelsPerInchScope Dpi{96};
  TFormatSettingsScope Polish{TFormatSettings::Polish()};
  TFixtureGrid Grid;
  TRecordingSpreadsheet App;
  TVorantisGridExportToExcel Exporter;
};

} // namespace

// The run's frame: a workbook, the ranges formatted, every value in one array at the end,
// merged captions, page setup and the column widths.
TEST_F(ExcelExport, CallSequence) {
  const QStringList Calls = Run();
  ASSERT_GE(Calls.size(), 3);
  EXPECT_EQ(Calls.mid(0, 3), (QStringList{u"Workbooks"_qs, u"Workbooks.Add()"_qs, u"ActiveSheet"_qs}));
  // Corner, column captions, row captions and data: colours read, and not written when white.
  EXPECT_EQ(Matching(u".Interior.Color?"_qs),
            (QStringList{u"Range(A1:B2).Interior.Color?"_qs, u"Range(C1:E2).Interior.Color?"_qs,
                         u"Range(A3:B5).Interior.Color?"_qs, u"Range(C3:E5).Interior.Color?"_qs}));
  EXPECT_TRUE(Matching(u".Interior.Color :="_qs).isEmpty());
  EXPECT_TRUE(Calls.contains(u"Range(A1:E5).HorizontalAlignment := -4152"_qs));
  EXPECT_EQ(Matching(u"Borders"_qs), (QStringList{u"Range(A1:E5).Borders"_qs, u"Range(A1:E5).Borders.Weight := 2"_qs}));
  // One Cells call per exported cell besides the ranges' corners; left-aligned labels.
  EXPECT_TRUE(Calls.contains(u"B4.HorizontalAlignment := -4131"_qs));
  EXPECT_FALSE(Calls.contains(u"C3.HorizontalAlignment := -4131"_qs));
  EXPECT_EQ(Matching(u"Value :="_qs), QStringList{u"Range(A1:E5).Value := [5x5]"_qs});
  EXPECT_LT(Calls.indexOf(u"B4.HorizontalAlignment := -4131"_qs), Calls.indexOf(u"Range(A1:E5).Value := [5x5]"_qs));
  // "Rok" over two columns, "2023" over two, "Małopolska" over three rows.
  EXPECT_EQ(Matching(u".Merge"_qs),
            (QStringList{u"Range(A1:B1).Merge"_qs, u"Range(C1:D1).Merge"_qs, u"Range(A3:A5).Merge"_qs}));
  EXPECT_EQ(Matching(u"PageSetup."_qs),
            (QStringList{u"PageSetup.LeftMargin := 56.69"_qs, u"PageSetup.RightMargin := 56.69"_qs,
                         u"PageSetup.TopMargin := 56.69"_qs, u"PageSetup.BottomMargin := 56.69"_qs,
                         u"PageSetup.HeaderMargin := 0.00"_qs, u"PageSetup.FooterMargin := 0.00"_qs,
                         u"PageSetup.Orientation := 1"_qs, u"PageSetup.PaperSize := 9"_qs}));
  // Widths of 80, 120 and 64 pixels: 60, 90 and 48 points in characters of 6 points.
  EXPECT_EQ(Matching(u".ColumnWidth"_qs),
            (QStringList{u"Columns(1).ColumnWidth := 10"_qs, u"Columns(2).ColumnWidth := 15"_qs,
                         u"Columns(3).ColumnWidth := 8"_qs, u"Columns(4).ColumnWidth := 8"_qs,
                         u"Columns(5).ColumnWidth := 8"_qs}));
  EXPECT_TRUE(Matching(u"Workbooks.Close"_qs).isEmpty()); // the caller's workbook stays open
  EXPECT_TRUE(Matching(u"Quit"_qs).isEmpty());
  EXPECT_EQ(Exporter.App(), nullptr);
}

// The values: texts as texts, numbers as numbers, an empty or non-finite data cell empty
// (0 with FormatNulls).
TEST_F(ExcelExport, Values) {
  Grid.Structure.GetCell(4, 4).Value = std::nan("");
  Grid.Structure.GetCell(1, 4).Text = u"=1+1"_qs;
  struct {
    bool FormatNulls;
    TSheetValue Empty;
  } const Cases[] = {{false, TSheetValue()}, {true, TSheetValue::OfNumber(0)}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.FormatNulls);
    Exporter.ExportOptions()->SetFormatNulls(C.FormatNulls);
    Run();
    const TSheetValues &V = App.LastValues();
    ASSERT_EQ(V.Rows(), 5);
    ASSERT_EQ(V.Cols(), 5);
    EXPECT_EQ(V.At(0, 0), TSheetValue::OfText(u"Rok"_qs));
    EXPECT_EQ(V.At(0, 1), TSheetValue::OfText(QString())); // covered by "Rok"
    EXPECT_EQ(V.At(2, 2), TSheetValue::OfNumber(1234.5));
    EXPECT_EQ(V.At(2, 3), TSheetValue::OfNumber(0));
    EXPECT_EQ(V.At(3, 2), C.Empty);
    EXPECT_EQ(V.At(4, 4), C.Empty);
    EXPECT_EQ(V.At(4, 1), TSheetValue::OfText(u"=1+1"_qs));
  }
}

// The Part's edge cases as call tables: each setting and the calls that must and must not be made.
TEST_F(ExcelExport, Settings) {
  struct {
    const char *Name;
    std::function<void(TVorantisGridExportToExcel &)> Set;
    QStringList Present;
    QStringList Absent;
  } const Cases[] = {
      {"template", [](auto &E) { E.SetTemplate(u"wzór.ots"_qs); }, {u"Workbooks.Add(wzór.ots)"_qs}, {u"Workbooks.Add()"_qs}},
      {"grid header and footer",
       [](auto &E) {
         E.SetHeader(u"Sprzedaż"_qs);
         E.SetFooter(u"Koniec"_qs);
       },
       {u"A1.HorizontalAlignment := -4108"_qs, u"A1.Value := \"Sprzedaż\""_qs, u"Range(A2:E6).Value := [5x5]"_qs,
        u"A7.Value := \"Koniec\""_qs, u"Range(A1:E1).Merge"_qs, u"Range(A7:E7).Merge"_qs,
        u"Range(A1:E7).HorizontalAlignment := -4152"_qs},
       {u"A1.Font"_qs, u"A7.Font"_qs}},
      {"header fonts with font styles",
       [](auto &E) {
         E.SetHeader(u"Sprzedaż"_qs);
         E.ExportOptions()->SetUseFontStyles(true);
       },
       {u"A1.Font.Name?"_qs, u"Range(C4:E6).Font.Name?"_qs},
       {}},
      {"no borders", [](auto &E) { E.ExportOptions()->SetDrawBorders(false); }, {}, {u"Borders"_qs}},
      {"medium borders",
       [](auto &E) { E.ExportOptions()->SetBordersWeight(bwMedium); },
       {u"Range(A1:E5).Borders.Weight := -4138"_qs},
       {u"LineStyle"_qs}},
      {"number formats",
       [](auto &E) { E.ExportOptions()->SetExportFormatString(true); },
       {u"C3.NumberFormat := 0.00"_qs, u"D4.NumberFormat := 0"_qs},
       {u"E3.NumberFormat"_qs, u"C4.NumberFormat"_qs}},
      {"no number formats", [](auto &) {}, {}, {u"NumberFormat"_qs}},
      {"page header of two lines",
       [](auto &E) {
         E.Page()->Header()->SetTextString(u"Strona &[Page] z &[Pages]\r\nA & B, &[Date] &[Time]"_qs);
         E.Page()->Footer()->SetTextString(u"Stopka"_qs);
       },
       {u"PageSetup.CenterHeader := Strona &P z &N\nA && B, &D &T"_qs, u"PageSetup.CenterFooter := Stopka"_qs},
       {}},
      {"user paper, landscape",
       [](auto &E) {
         E.Page()->SetPaperCode(256);
         E.Page()->SetOrientation(poLandscape);
       },
       {u"PageSetup.Orientation := 2"_qs},
       {u"PaperSize"_qs}},
      {"auto size",
       [](auto &E) { E.SetAutoSize(true); },
       {u"Columns.EntireColumn.AutoFit"_qs},
       {u"ColumnWidth"_qs}},
      {"no merging",
       [](auto &E) {
         E.ExportOptions()->SetMergeCells(false);
         E.SetHeader(u"Sprzedaż"_qs);
       },
       {u"Range(A1:E1).Merge"_qs},
       {u"Range(A2:B2).Merge"_qs, u"Range(C2:D2).Merge"_qs, u"Range(A4:A6).Merge"_qs}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TRecordingSpreadsheet Fresh;
    TVorantisGridExportToExcel E;
    E.SetGrid(&Grid);
    C.Set(E);
    E.ExportToApplication(&Fresh, 1, 1);
    EXPECT_EQ(Fresh.LiveObjects(), 0);
    const QString All = Fresh.Calls().join(u'\n');
    for (const QString &P : C.Present)
      EXPECT_TRUE(Fresh.Calls().contains(P)) << P.toStdString() << "\n" << All.toStdString();
    for (const QString &A : C.Absent)
      EXPECT_FALSE(All.contains(A)) << A.toStdString();
  }
}

// A handler that takes a cell's borders off makes that cell, and only it, lose them.
TEST_F(ExcelExport, BordersTakenOff) {
  Exporter.OnExportDataCell = [](TObject *, int Col, int Row, double &, QString &, TFont &, TColor &, bool &Draw) {
    Draw = !(Col == 3 && Row == 3);
  };
  Run();
  EXPECT_EQ(Matching(u"LineStyle"_qs),
            (QStringList{u"D4.Borders(7).LineStyle := -4142"_qs, u"D4.Borders(8).LineStyle := -4142"_qs,
                         u"D4.Borders(10).LineStyle := -4142"_qs, u"D4.Borders(9).LineStyle := -4142"_qs}));
}

// Placed at column 3, row 5: the first cell in C5 (C6 under a grid header), the column
// widths from column C on; a grid of one exported column has a header of one cell, unmerged.
TEST_F(ExcelExport, Origin) {
  Exporter.SetHeader(u"Sprzedaż"_qs);
  Run(3, 5);
  EXPECT_EQ(App.LastValuesArea(), (TSheetArea{6, 3, 10, 7}));
  EXPECT_TRUE(App.Calls().contains(u"C5.Value := \"Sprzedaż\""_qs));
  EXPECT_EQ(Matching(u".ColumnWidth"_qs).first(), u"Columns(3).ColumnWidth := 10"_qs);
  TRecordingSpreadsheet Narrow;
  Exporter.ExportOptions()->SetPrintRowCaptions(false);
  Exporter.ExportOptions()->SetExportArea(eaCustom);
  Exporter.SetStartDataCol(4);
  Exporter.SetFinishDataCol(4);
  Exporter.ExportToApplication(&Narrow, 1, 1);
  EXPECT_FALSE(Narrow.Calls().join(u'\n').contains(u"Range(A1:A1).Merge"_qs));
  EXPECT_TRUE(Narrow.Calls().contains(u"A1.Value := \"Sprzedaż\""_qs));
}

// ExportToFile: saved, then the workbooks closed and the application ended; a failing call
// still closes and quits, clears the application and releases every object; with nothing
// to export nothing is saved and nothing raised.
TEST_F(ExcelExport, ExportToFile) {
  Exporter.ExportToFile(u"/tmp/grid.xls"_qs);
  EXPECT_EQ(App.Calls().mid(App.Calls().size() - 5),
            (QStringList{u"ActiveWorkbook"_qs, u"ActiveWorkbook.SaveAs(/tmp/grid.xls)"_qs, u"Workbooks"_qs,
                         u"Workbooks.Close"_qs, u"Quit"_qs}));
  EXPECT_EQ(Exporter.FileName(), u"/tmp/grid.xls"_qs);

  struct {
    const char *Name;
    std::function<void()> Set;
    bool Raises;
  } const Cases[] = {
      {"a failing merge", [this] { App.SetFailOn(u"Merge"_qs); }, true},
      {"a failing first call", [this] { App.SetFailAt(int(App.Calls().size()) + 1); }, true},
      {"an inactive grid", [this] { Grid.Active = false; }, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    App.SetFailOn(QString());
    App.SetFailAt(0);
    Grid.Active = true;
    C.Set();
    const int Before = int(App.Calls().size());
    if (C.Raises)
      EXPECT_THROW(Exporter.ExportToFile(u"/tmp/grid.xls"_qs), ESpreadsheetError);
    else
      EXPECT_NO_THROW(Exporter.ExportToFile(u"/tmp/grid.xls"_qs));
    const QStringList Calls = App.Calls().mid(Before);
    EXPECT_EQ(Calls.mid(Calls.size() - 3), (QStringList{u"Workbooks"_qs, u"Workbooks.Close"_qs, u"Quit"_qs}));
    EXPECT_FALSE(Calls.join(u'\n').contains(u"SaveAs"_qs));
    EXPECT_EQ(Exporter.App(), nullptr);
    EXPECT_EQ(App.LiveObjects(), 0);
  }
}

// A cell whose handler changed its font or colour gets its own calls; system colours and
// font colours go as RGB.
TEST_F(ExcelExport, CellOwnFormat) {
  Exporter.ExportOptions()->SetLabelColor(clBtnFace);
  Exporter.OnExportDataCell = [](TObject *, int Col, int Row, double &, QString &, TFont &Font, TColor &Color, bool &) {
    if (Col == 2 && Row == 2) {
      Font.SetStyle(fsBold);
      Font.SetColor(clRed);
      Color = clYellow;
    }
  };
  Run();
  const QString Face = QString::number(ColorToRGB(clBtnFace));
  EXPECT_TRUE(App.Calls().contains(u"Range(C1:E2).Interior.Color := "_qs + Face));
  EXPECT_TRUE(App.Calls().contains(u"C3.Font.Bold := True"_qs));
  EXPECT_TRUE(App.Calls().contains(u"C3.Font.Color := 255"_qs));
  EXPECT_TRUE(App.Calls().contains(u"C3.Interior.Color := 65535"_qs));
  EXPECT_EQ(Matching(u".Font.Bold :="_qs).size(), 1);
}

TEST(SpreadsheetAddress, A1) {
  struct {
    TSheetArea Area;
    const char *Text;
  } const Cases[] = {{{1, 1, 1, 1}, "A1"}, {{5, 3, 9, 5}, "C5:E9"}, {{2, 26, 2, 27}, "Z2:AA2"}, {{1, 703, 1, 703}, "AAA1"}};
  for (const auto &C : Cases)
    EXPECT_EQ(TRecordingSpreadsheet::Address(C.Area), QLatin1String(C.Text));
}
