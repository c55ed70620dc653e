#include "ErrorOf.h"

#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExport.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace ExportTest;

namespace {

// Records what the walk hands a writer: pages, cells and headers and footers in order.
class TRecordingExport : public TVorantisGridExport {
public:
  using TVorantisGridExport::TVorantisGridExport;

  QStringList Log;
  bool LogCells = true;
  std::function<void(int, int)> OnCell; // may raise, as a failing writer does

  // The prepared state of one cell, as the walk gives it.
  QString Cell(int Col, int Row) {
    PrepareCell(Col, Row);
    const TExportCellEventArgs &A = CellArgs();
    return QStringLiteral("%1 %2x%3").arg(A.Text).arg(A.ColSpan).arg(A.RowSpan);
  }
  using TVorantisGridExport::AutoSizeCells;

protected:
  void BeginExport() override {
    TVorantisGridExport::BeginExport();
    WriteLine(u"begin");
  }
  void ExportPage(int ColPage, int RowPage) override {
    Log << QStringLiteral("page %1,%2 cols %3-%4 rows %5-%6")
               .arg(ColPage)
               .arg(RowPage)
               .arg(PageFirstCol())
               .arg(PageLastCol())
               .arg(PageFirstRow())
               .arg(PageLastRow());
    TVorantisGridExport::ExportPage(ColPage, RowPage);
  }
  void ExportCell(int Col, int Row) override {
    TVorantisGridExport::ExportCell(Col, Row);
    if (OnCell)
      OnCell(Col, Row);
    WriteLine(CellArgs().Text);
    if (LogCells)
      Log << QStringLiteral("cell %1,%2 %3 %4x%5")
                 .arg(Col)
                 .arg(Row)
                 .arg(CellArgs().Text)
                 .arg(CellArgs().ColSpan)
                 .arg(CellArgs().RowSpan);
  }
  void ExportColontitle(TxhColontitle *C) override {
    TVorantisGridExport::ExportColontitle(C);
    const QString Which = C == GridHeader()         ? u"grid header"_qs
                          : C == GridFooter()       ? u"grid footer"_qs
                          : C == Page()->Header() ? u"page header"_qs
                                                    : u"page footer"_qs;
    Log << QStringLiteral("%1 '%2' %3").arg(Which, CellArgs().Text).arg(CellArgs().ColSpan);
  }
};

class ExportBase : public ::testing::Test {
protected:
  void SetUp() override {
    Exporter.SetGrid(&Grid);
    Exporter.SetStream(&Out);
  }
  TScreenPixelsPerInchScope Dpi{96};
  TFormatSettingsScope Polish{TFormatSettings::Polish()};
  TFixtureGrid Grid;
  TRecordingExport Exporter;
  TMemoryStream Out;
};

} // namespace

// Two column pages by three row pages: numbered down first, the grid header on the first
// row page of each column and the grid footer on the last, macros expanded per page;
// headers and footers span every exported column.
TEST_F(ExportBase, TwoColumnPagesByThreeRowPages) {
  Exporter.LogCells = false;
  // 40 mm of margins, 52.9 mm of row captions and 11.1 mm of caption rows leave room for
  // two data columns of 16.9 mm and one row of 5.6 mm.
  Exporter.Page()->SetWidth(133);
  Exporter.Page()->SetHeight(59);
  Exporter.SetHeader(u"Strona &[Page] z &[Pages]"_qs);
  Exporter.SetFooter(u"Koniec"_qs);
  Exporter.Page()->Header()->SetTextString(u"Nagłówek &[page]"_qs);
  QList<int> PageEvents;
  Exporter.OnExportPage = [&](TObject *, int PageIndex) { PageEvents << PageIndex; };
  Exporter.Export();
  EXPECT_EQ(Exporter.Log, QStringList({
                              u"page 0,0 cols 2-3 rows 2-2"_qs, u"page header 'Nagłówek 1' 5"_qs,
                              u"grid header 'Strona 1 z 6' 5"_qs, u"page 0,1 cols 2-3 rows 3-3"_qs,
                              u"page header 'Nagłówek 2' 5"_qs, u"page 0,2 cols 2-3 rows 4-4"_qs,
                              u"page header 'Nagłówek 3' 5"_qs, u"grid footer 'Koniec' 5"_qs,
                              u"page 1,0 cols 4-4 rows 2-2"_qs, u"page header 'Nagłówek 4' 5"_qs,
                              u"grid header 'Strona 4 z 6' 5"_qs, u"page 1,1 cols 4-4 rows 3-3"_qs,
                              u"page header 'Nagłówek 5' 5"_qs, u"page 1,2 cols 4-4 rows 4-4"_qs,
                              u"page header 'Nagłówek 6' 5"_qs, u"grid footer 'Koniec' 5"_qs,
                          }));
  EXPECT_EQ(PageEvents, QList<int>({0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Exporter.Macros().GetValue(Exporter.Macros().IndexOf(u"&[Pages]"_qs)), u"6");
  // The run's arrays and structure are gone; the macros keep their last values.
  EXPECT_EQ(Exporter.ExportStructure(), nullptr);
  EXPECT_EQ(Exporter.ColWidths(), nullptr);
}

// The cells of one page: the captions, then the page's columns; a span begun on an earlier
// page goes on at the page's first column or row with what remains of it (merged), or
// every covered cell repeats its owner (not merged).
TEST_F(ExportBase, SpansContinueOnTheNextPage) {
  Exporter.Page()->SetWidth(100); // one data column a page beside the row headers, narrowed to half
  Exporter.Page()->SetHeight(59); // one data row a page
  Exporter.Export();
  const QStringList Page4 = Exporter.Log.mid(Exporter.Log.indexOf(u"page 1,1 cols 3-3 rows 3-3"_qs) + 1, 9);
  EXPECT_EQ(Page4, QStringList({u"cell 0,0 Rok 2x1"_qs, u"cell 1,0  0x0"_qs, u"cell 3,0 2023 1x1"_qs,
                                u"cell 0,1 Województwo 1x1"_qs, u"cell 1,1 Miasto 1x1"_qs,
                                u"cell 3,1 Ilość 1x1"_qs, u"cell 0,3 Małopolska 1x1"_qs,
                                u"cell 1,3 "_qs + TrickyText + u" 1x1"_qs, u"cell 3,3 42 1x1"_qs}));
  Exporter.Log.clear();
  Exporter.ExportOptions()->SetMergeCells(false);
  Exporter.Export();
  const QStringList Unmerged = Exporter.Log.mid(Exporter.Log.indexOf(u"page 1,1 cols 3-3 rows 3-3"_qs) + 1, 9);
  EXPECT_EQ(Unmerged.mid(0, 3), QStringList({u"cell 0,0 Rok 0x0"_qs, u"cell 1,0 Rok 0x0"_qs, u"cell 3,0 2023 0x0"_qs}));
  EXPECT_EQ(Unmerged[6], u"cell 0,3 Małopolska 0x0");
}

// A column wider than the printable width gets a page of its own, without an empty page
// before it; without a page width everything is one column page.
TEST_F(ExportBase, ColumnPagesByWidth) {
  struct {
    const char *Name;
    int WideColumnPixels;
    double PageWidth;
    QStringList Pages;
  } const Cases[] = {
      {"first column too wide", 2000, 133, {u"page 0,0 cols 2-2 rows 2-4"_qs, u"page 1,0 cols 3-4 rows 2-4"_qs}},
      {"no page width", 2000, 0, {u"page 0,0 cols 2-4 rows 2-4"_qs}},
      {"all fit", 64, 200, {u"page 0,0 cols 2-4 rows 2-4"_qs}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Grid.ColWidths[2] = C.WideColumnPixels;
    Exporter.Page()->SetWidth(C.PageWidth);
    Exporter.Page()->SetHeight(0);
    Exporter.Log.clear();
    Exporter.LogCells = false;
    double DocWidth = 0;
    Exporter.OnBeforeExportData = [&](TObject *) { DocWidth = Exporter.DocPageWidth(); };
    Exporter.Export();
    EXPECT_EQ(Exporter.Log, C.Pages);
    if (C.PageWidth == 0) { // margins and every column: 40 + (80 + 120 + 2000 + 64 + 64) px
      EXPECT_NEAR(DocWidth, 40 + 2328 / 96.0 * 25.4, 1e-9);
    }
  }
}

// Row pages keep room for the grid header on the first and the grid footer on the last;
// one more page is cut when the footer does not fit under the last rows.
TEST_F(ExportBase, RowPagesReserveGridHeaderAndFooter) {
  struct {
    const char *Name;
    double Header, Footer;
    QStringList Pages;
  } const Cases[] = {
      {"none", 0, 0, {u"rows 2-4"_qs}},
      {"header", 8, 0, {u"rows 2-2"_qs, u"rows 3-4"_qs}},
      {"footer", 0, 8, {u"rows 2-3"_qs, u"rows 4-4"_qs}},
      {"both", 8, 8, {u"rows 2-2"_qs, u"rows 3-3"_qs, u"rows 4-4"_qs}},
  };
  Exporter.LogCells = false;
  Exporter.Page()->SetWidth(300);
  Exporter.Page()->SetHeight(40 + 2 * 21 / 96.0 * 25.4 + 17); // 17 mm: three rows of 5.6 mm
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Exporter.SetHeader(C.Header > 0 ? u"H"_qs : QString());
    Exporter.SetFooter(C.Footer > 0 ? u"F"_qs : QString());
    Exporter.GridHeader()->SetMargin(C.Header);
    Exporter.GridFooter()->SetMargin(C.Footer);
    Exporter.Log.clear();
    Exporter.Export();
    QStringList Rows;
    for (const QString &L : Exporter.Log)
      if (L.startsWith(u"page"))
        Rows << L.section(u' ', 4);
    EXPECT_EQ(Rows, C.Pages);
  }
}

// eaCustom and eaSelectedRange are clamped to the data area.
TEST_F(ExportBase, RangesAreClampedToTheDataArea) {
  struct {
    const char *Name;
    TExportArea Area;
    TGridRect Range;
    TGridRect Expected;
  } const Cases[] = {
      {"entire grid", eaEntireGrid, {3, 3, 3, 3}, {2, 2, 4, 4}},
      {"custom inside", eaCustom, {3, 3, 3, 3}, {3, 3, 3, 3}},
      {"custom over the edges", eaCustom, {0, 0, 99, 1}, {2, 2, 4, 4}},
      {"custom reversed", eaCustom, {3, 4, 2, 9}, {3, 4, 4, 4}},
      {"selection", eaSelectedRange, {3, 2, 4, 3}, {3, 2, 4, 3}},
      {"selection in the headers", eaSelectedRange, {0, 0, 1, 1}, {2, 2, 4, 4}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    Exporter.ExportOptions()->SetExportArea(C.Area);
    Exporter.SetStartDataCol(C.Range.Left);
    Exporter.SetStartDataRow(C.Range.Top);
    Exporter.SetFinishDataCol(C.Range.Right);
    Exporter.SetFinishDataRow(C.Range.Bottom);
    Grid.Selected = C.Range;
    TGridRect Seen{-1, -1, -1, -1};
    Exporter.OnBeforeExportData = [&](TObject *) {
      Seen = {Exporter.FirstCol(), Exporter.FirstRow(), Exporter.LastCol(), Exporter.LastRow()};
    };
    Exporter.Export();
    EXPECT_EQ(Seen, C.Expected);
  }
}

// Nothing is written, and no event fires, without a grid, for an inactive one, or for a
// range with no column.
TEST_F(ExportBase, EmptyRunsWriteNothing) {
  int Events = 0;
  Exporter.OnBeforeExportData = [&](TObject *) { ++Events; };
  Grid.Active = false;
  Exporter.Export();
  Grid.Active = true;
  Exporter.ExportOptions()->SetExportArea(eaCustom);
  Exporter.SetStartDataCol(10);
  Exporter.ExportOptions()->SetPrintRowCaptions(false);
  Exporter.Export();
  {
    TRecordingExport Unlinked;
    Unlinked.SetStream(&Out);
    Unlinked.Export();
  }
  {
    auto Gone = std::make_unique<TFixtureGrid>();
    Exporter.SetGrid(Gone.get());
    Gone.reset(); // the link ends with the grid
    EXPECT_EQ(Exporter.Grid(), nullptr);
    Exporter.Export();
  }
  EXPECT_EQ(Events, 0);
  EXPECT_EQ(Out.Size(), 0);
  EXPECT_EQ(Grid.Made, 2);
}

// A zero or empty data cell under PrintEmptyWhenZero and FormatNulls.
TEST_F(ExportBase, ZeroAndEmptyCells) {
  struct {
    bool EmptyWhenZero, FormatNulls;
    const char *Zero, *Empty;
  } const Cases[] = {
      {false, false, "0,00", ""}, {true, false, "", ""}, {false, true, "0,00", "0,00"}, {true, true, "0,00", "0,00"}};
  Exporter.Export(); // sizes and the structure are made per run; prepare inside one
  for (const auto &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.EmptyWhenZero << C.FormatNulls);
    Exporter.ExportOptions()->SetPrintEmptyWhenZero(C.EmptyWhenZero);
    Exporter.ExportOptions()->SetFormatNulls(C.FormatNulls);
    QString Zero, Empty;
    Exporter.OnBeforeExportData = [&](TObject *) {
      Zero = Exporter.Cell(3, 2);
      Empty = Exporter.Cell(2, 3);
    };
    Exporter.Export();
    EXPECT_EQ(Zero, QString::fromUtf8(C.Zero) + u" 1x1"_qs);
    EXPECT_EQ(Empty, QString::fromUtf8(C.Empty) + u" 1x1"_qs);
  }
}

// The options' decimal separator replaces the system's, in formatted and general texts;
// one that is empty after trimming is refused.
TEST_F(ExportBase, DecimalSeparatorOfTheOptions) {
  TExportOptions *O = Exporter.ExportOptions();
  EXPECT_EQ(O->DecimalSeparator(), u",");
  O->SetDecimalSeparator(u" . "_qs);
  EXPECT_EQ(O->DecimalSeparator(), u".");
  O->SetDecimalSeparator(u"  "_qs);
  EXPECT_EQ(O->DecimalSeparator(), u".");
  QStringList Texts;
  Exporter.OnBeforeExportData = [&](TObject *) {
    Texts << Exporter.Cell(2, 2) << Exporter.Cell(4, 2) << Exporter.Cell(4, 3) << Exporter.Cell(2, 4);
  };
  Exporter.Export();
  EXPECT_EQ(Texts, QStringList({u"1234.50 1x1"_qs, u"-7.25 1x1"_qs, u"3.142 1x1"_qs, u"1000000 1x1"_qs}));
}

// Events see the prepared cell and may change it; OnExportCell replaces the per-kind events.
TEST_F(ExportBase, CellEventsChangeThePreparedCell) {
  QStringList Seen;
  Exporter.OnExportDataCell = [&](TObject *Sender, int Col, int Row, double &Value, QString &, TFont &Font, TColor &Color,
                                  bool &DrawBorders) {
    EXPECT_EQ(Sender, &Exporter);
    if (Col == 2 && Row == 2) {
      Seen << QStringLiteral("data %1").arg(Value);
      Font.SetName(u"Courier"_qs);
      Color = clRed;
      DrawBorders = false;
    }
  };
  Exporter.OnExportLabelCell = [&](TObject *, QString &Value, TFont &, TColor &, bool &, TLabelNode *) {
    if (Value == u"Kraków")
      Value = u"KRAKÓW"_qs;
  };
  Exporter.OnExportCaptionCell = [&](TObject *, QString &Value, TFont &, TColor &, bool &, TCaptionNode *) {
    Seen << u"caption "_qs + Value;
  };
  uint8_t Borders = 99;
  QString Font;
  Exporter.OnCell = [&](int Col, int Row) {
    if (Col == 2 && Row == 2) {
      Borders = Exporter.CellArgs().Borders;
      Font = Exporter.CellArgs().Font->Name();
    }
  };
  Exporter.Export();
  EXPECT_EQ(Seen, QStringList({u"caption Rok"_qs, u"caption Województwo"_qs, u"caption Miasto"_qs, u"data 1234.5"_qs}));
  EXPECT_EQ(Borders, 0);
  EXPECT_EQ(Font, u"Courier");
  EXPECT_TRUE(Exporter.Log.contains(u"cell 1,2 KRAKÓW 1x1"_qs));
  int General = 0;
  Exporter.OnExportCell = [&](TObject *, TExportCellEventArgs *Args) {
    ++General;
    Args->SetText(u"x"_qs);
  };
  Seen.clear();
  Exporter.Log.clear();
  Exporter.Export();
  EXPECT_TRUE(Seen.isEmpty());
  EXPECT_EQ(General, 25);
  EXPECT_EQ(Exporter.Log.filter(u" x "_qs).size(), 25);
}

// Macro names are found without regard to case; date and time come from the clock.
TEST_F(ExportBase, MacrosIgnoreCase) {
  const auto Old = SetClock([] { return EncodeDateTime(2024, 3, 5, 14, 7, 9, 0); });
  Exporter.SetHeader(u"&[page]/&[PAGES] &[date] &[Time] &[Other]"_qs);
  Exporter.Export();
  SetClock(Old);
  EXPECT_TRUE(Exporter.Log.contains(u"grid header '1/1 2024-03-05 14:07:09 &[Other]' 5"_qs)) << Exporter.Log.join(u'\n').toStdString();
}

// A writer that fails leaves the old file as it was and frees the run's structure and arrays.
TEST_F(ExportBase, FailingWriterKeepsTheOldFile) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(u"out.txt"_qs);
  Exporter.ExportToFile(Path);
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QByteArray Old = F.readAll();
  F.close();
  EXPECT_TRUE(Old.startsWith("begin\r\nRok\r\n\r\n2023")) << Old.toStdString();
  EXPECT_EQ(Exporter.FileName(), Path);
  Exporter.OnCell = [](int Col, int Row) {
    if (Col == 3 && Row == 3)
      throw Exception(u"disk gone"_qs);
  };
  EXPECT_EQ(ErrorOf([&] { Exporter.ExportToFile(Path); }), u"disk gone");
  EXPECT_EQ(Exporter.ExportStructure(), nullptr);
  EXPECT_EQ(Exporter.ColWidths(), nullptr);
  EXPECT_EQ(Exporter.ColPageBreaks(), nullptr);
  EXPECT_EQ(Exporter.Stream(), nullptr);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(F.readAll(), Old);
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{u"out.txt"_qs});
}

// Widths and heights in units from the grid's pixels (96 per inch), or the default size
// of 100 × 21 pixels per cell when sized by the cells; index mappings and counts.
TEST_F(ExportBase, SizesAndIndexes) {
  Exporter.SetUnits(muInch);
  Exporter.Page()->SetWidth(0);
  Exporter.Page()->SetHeight(0);
  QList<double> Widths;
  int Count = 0, Index = 0, RowIndex = 0, Columns = 0;
  Exporter.OnBeforeExportData = [&](TObject *) {
    for (int I = 0; I < Exporter.ColWidths()->Count(); ++I)
      Widths << Exporter.ColWidths()->Items(I);
    Count = Exporter.ExportedColCount();
    Index = Exporter.ExportedColIndex(4);
    RowIndex = Exporter.ExportedRowIndex(1);
    Columns = Exporter.PageColumnCount(0);
  };
  Exporter.Export();
  EXPECT_EQ(Widths, QList<double>({80 / 96.0, 120 / 96.0, 64 / 96.0, 64 / 96.0, 64 / 96.0}));
  EXPECT_EQ(Count, 5);
  EXPECT_EQ(Index, 4);
  EXPECT_EQ(RowIndex, 1);
  EXPECT_EQ(Columns, 4 + 1 + 2 + 1);
  Exporter.ExportOptions()->SetPrintRowCaptions(false);
  Exporter.SetAutoSize(true);
  Widths.clear();
  Exporter.Export();
  EXPECT_EQ(Widths, QList<double>({100 / 96.0, 100 / 96.0, 100 / 96.0}));
  EXPECT_EQ(Count, 3);
  EXPECT_EQ(Index, 2);
}

// Span owners as the later writers look for them.
TEST_F(ExportBase, SpanOwners) {
  struct {
    int Col, Row;
    int OwnerCol, OwnerRow;
  } const Owners[] = {{1, 0, 0, 0}, {3, 0, 2, 0}, {0, 4, 0, 2}, {3, 3, 3, 3}};
  Exporter.OnBeforeExportData = [&](TObject *) {
    for (const auto &O : Owners) {
      SCOPED_TRACE(testing::Message() << O.Col << "," << O.Row);
      int C = 0, R = 0;
      EXPECT_EQ(Exporter.FindSpanOwner(O.Col, O.Row, C, R), O.OwnerCol >= 0);
      EXPECT_EQ(C, O.OwnerCol);
      EXPECT_EQ(R, O.OwnerRow);
    }
    int Col = 3, Spans[2];
    Exporter.FindSpanLeft(Col, 0, Spans[0], Spans[1]);
    EXPECT_EQ(Col, 2);
    EXPECT_EQ(Spans[0], 2);
    int Row = 4;
    Exporter.FindSpanUp(0, Row, Spans[0], Spans[1]);
    EXPECT_EQ(Row, 2);
    EXPECT_EQ(Spans[1], 3);
    Col = 4;
    Exporter.FindSpanLeft(Col, 2, Spans[0], Spans[1]);
    EXPECT_EQ(Col, 4);
    EXPECT_EQ(Spans[0], 0);
    EXPECT_TRUE(Exporter.IsCoveredCell(1, 0));
    EXPECT_FALSE(Exporter.IsCoveredCell(2, 0));
  };
  Exporter.Export();
}
