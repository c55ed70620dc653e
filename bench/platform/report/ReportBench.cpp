// The report engine beside the floors of the same work, in the same run:
// - preparing a table of 10 columns without wrapping (page and running sums of four
//   columns, page numbers of two passes) beside one pass reading the same fields as text,
//   warm (the report prepared again keeps its pages' memory) and first in a fresh process;
// - the PDF file of 10,000 rows (preparation included) beside QPainter drawing the same
//   texts and frames into QPdfWriter directly, and the same PDF first in a fresh process.

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

// Creates the application on the first call and leaves it alive until the process ends; later
// calls find the instance. The last argument of setenv is 0, so a platform already chosen in the
// environment wins.
QApplication &BenchApp() {
  if (!QApplication::instance()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps a reference to the argument count and uses the argument array for as long
    // as it lives, so both are static.
    static int Argc = 1;
    static char Name[] = "bench_platform_report";
    static char *Argv[] = {Name, nullptr};
    new QApplication(Argc, Argv);
  }
  return *qApp;
}

// Column 0 is the integer, 1 to 5 the texts and 6 to 9 the amounts. The tests for 5 and 6 below
// depend on this split, so a change here must move them too.
constexpr int Columns = 10;

// Rows of an integer, five texts and four amounts.
std::unique_ptr<TClientDataSet> MakeData(int64_t Rows) {
  auto D = std::make_unique<TClientDataSet>();
  D->FieldDefs().Add(QStringLiteral("F0"), ftInteger);
  for (int C = 1; C < Columns; ++C)
    D->FieldDefs().Add(QStringLiteral("F%1").arg(C), C <= 5 ? ftString : ftFloat, C <= 5 ? 24 : 0);
  D->CreateDataSet();
  static const char *const Words[] = {"Gdańsk", "Kraków", "Łódź", "Poznań", "Wrocław", "Szczecin", "Lublin"};
  for (int64_t R = 0; R < Rows; ++R) {
    std::vector<Variant> V{Variant(int(R))};
    // The word moves on with both row and column: row 1234, column 3 takes index 1237 % 7 = 5 and
    // gives "Szczecin234".
    for (int C = 1; C <= 5; ++C)
      V.emplace_back(QString::fromUtf8(Words[(R + C) % 7]) + QString::number(R % 1000));
    // Amounts stay between 0.00 and 999.99: row 3000, column 6 gives 111006 % 100000 = 11006, so
    // 110.06.
    for (int C = 6; C < Columns; ++C)
      V.emplace_back(double((R * 37 + C) % 100000) / 100);
    D->AppendRecord(V);
  }
  return D;
}

// Keeps one data set per row count until the process ends, so benchmarks of the same size share
// the rows and also the cursor. The reference stays valid when other sizes are added, as the map
// holds pointers.
TClientDataSet &Data(int64_t Rows) {
  static std::map<int64_t, std::unique_ptr<TClientDataSet>> Sets;
  auto &D = Sets[Rows];
  if (!D)
    D = MakeData(Rows);
  return *D;
}

// The table report over D, as the table-report builder lays it out.
struct TBenchReport {
  // Declared before Report, which keeps its address: members are destroyed in reverse order, so
  // the report goes first.
  TReportDataSet ReportData{QStringLiteral("ds")};
  TReport Report;

  // The report stores the address of a member of this object, so the object must stay where it was
  // built, and D must outlive it.
  explicit TBenchReport(TDataSet &D) {
    ReportData.DataSet = &D;
    Report.Name = QStringLiteral("Bench");
    // The page footer prints the total page count, which is known only after a pass has laid out
    // the whole report.
    Report.DoublePass = true;
    Report.DataSets = {&ReportData};
    TReportBand *H = Report.AddBand(TBandKind::MasterHeader, QStringLiteral("MasterHeader1"));
    TReportBand *M = Report.AddBand(TBandKind::MasterData, QStringLiteral("MasterData1"));
    TReportBand *CF = Report.AddBand(TBandKind::ColumnFooter, QStringLiteral("ColumnFooter1"));
    TReportBand *PF = Report.AddBand(TBandKind::PageFooter, QStringLiteral("PageFooter1"));
    H->Height = 18;
    M->Height = 14;
    M->DataSet = &ReportData;
    CF->Height = 28;
    PF->Height = 16;
    for (int C = 0; C < Columns; ++C) {
      // The cells lie edge to edge, 70 wide: the last column starts at 630 and ends at 700.
      const double Left = 70.0 * C;
      Memo(H, Left, QStringLiteral("Kolumna %1").arg(C));
      Memo(M, Left, QStringLiteral("[<ds.\"F%1\">]").arg(C))->WordWrap = false;
      if (C >= 6)
        for (int Flag : {1, 2}) {
          // The two sums of an amount column differ only in the last argument and are stacked:
          // flag 1 at top 0, flag 2 at 14, together filling the band's height of 28.
          TMemoView *S = Memo(CF, Left, QStringLiteral("[SUM(<ds.\"F%1\">,MasterData1,%2)]").arg(C).arg(Flag));
          S->Top = 14 * (Flag - 1);
          S->DisplayFormat = {TFormatKind::Numeric, QStringLiteral("#,##0.00")};
        }
    }
    Memo(PF, 0, QStringLiteral("Strona [Page#] z [TotalPages#]"))->Width = 200;
    Report.Page.SetOrientation(poLandscape);
  }

  // Gives all memos the same font and frame; callers adjust the returned memo where a band
  // differs. BM_PdfPainterFloor relies on the shared font, as it takes that of Memo1 for every
  // text.
  TMemoView *Memo(TReportBand *B, double Left, const QString &Text) {
    TMemoView *M = B->AddMemo(Report.UniqueName(QStringLiteral("Memo")));
    M->Left = Left;
    M->Width = 70;
    M->Height = 14;
    M->Text = Text;
    M->Font.SetName(QStringLiteral("Sylfaen"));
    M->Font.SetHeight(-9);
    M->Frame.Sides = ftAll;
    M->Frame.Width = 0.5;
    return M;
  }

  // Items of the data rows laid out: every cell once.
  int64_t DataCells() const {
    // Each prepared item leads back to its memo and that memo's band; the comparison adds 1 for a
    // data cell and 0 for headers and footers.
    int64_t N = 0;
    for (int P = 0; P < Report.PreparedPageCount(); ++P)
      for (const TPreparedItem &It : Report.PreparedItems(P))
        N += Report.PreparedMemo(It.Memo)->Band()->Kind == TBandKind::MasterData;
    return N;
  }
};

void BM_ReadFieldsFloor(benchmark::State &State) {
  TClientDataSet &D = Data(State.range(0));
  int64_t Chars = 0;
  for (auto _ : State) {
    // Starts again for each pass, so the check after the loop judges the last pass alone.
    Chars = 0;
    // The field pointers are fetched once per pass, which keeps the lookup by index out of the
    // cost per row.
    std::vector<TField *> Fields;
    for (int C = 0; C < Columns; ++C)
      Fields.push_back(D.Fields()[C]);
    for (D.First(); !D.Eof(); D.Next())
      for (TField *F : Fields)
        Chars += F->AsString().size();
    benchmark::DoNotOptimize(Chars);
  }
  if (Chars == 0)
    State.SkipWithError("no text read");
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_Prepare(benchmark::State &State) {
  BenchApp();
  TClientDataSet &D = Data(State.range(0));
  // One report over the repetitions, as a preview prepares again what it printed: the
  // first preparation in a fresh process is BM_Prepare/fresh.
  static std::map<int64_t, std::unique_ptr<TBenchReport>> Reports;
  // The call to Data above creates its static map before this one, so at exit the kept reports are
  // destroyed before the data sets they point to.
  auto &Kept = Reports[State.range(0)];
  if (!Kept)
    Kept = std::make_unique<TBenchReport>(D);
  TBenchReport &R = *Kept;
  for (auto _ : State)
    R.Report.PrepareReport();
  // Checked after timing, on the last preparation: 1,000,000 rows must leave 10,000,000 data
  // cells, so a lost or repeated row shows.
  if (R.DataCells() != State.range(0) * Columns)
    State.SkipWithError("rows lost in preparation");
  State.counters["pages"] = R.Report.PreparedPageCount();
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

// The report, its painter floor and the fresh run all take their size from here, which keeps their
// rates comparable.
int64_t PdfRows() { return BenchSize(10000, 300); }

void CheckPdf(benchmark::State &State, const QString &File) {
  QFile F(File);
  if (!F.open(QIODevice::ReadOnly) || !F.readAll().startsWith("%PDF"))
    State.SkipWithError("no PDF written");
}

void BM_ReportPdf(benchmark::State &State) {
  BenchApp();
  TBenchReport R(Data(PdfRows()));
  // Deletes the directory with the file when the function returns, so the check and the size must
  // be read before that.
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("raport.pdf"));
  for (auto _ : State)
    R.Report.ExportToPdf(File);
  CheckPdf(State, File);
  State.counters["bytes"] = double(QFile(File).size());
  State.SetItemsProcessed(State.iterations() * PdfRows());
}

// Floor: the prepared texts and frames drawn by QPainter into QPdfWriter directly.
void BM_PdfPainterFloor(benchmark::State &State) {
  BenchApp();
  TBenchReport R(Data(PdfRows()));
  // Preparation and the copying of texts and rectangles happen before the timed loop, so the floor
  // pays for drawing and writing only.
  R.Report.PrepareReport();
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("floor.pdf"));
  const QFont Font = R.Report.FindMemo(QStringLiteral("Memo1"))->Font.Handle();
  std::vector<std::vector<std::pair<QRectF, QString>>> Pages;
  for (int Pg = 0; Pg < R.Report.PreparedPageCount(); ++Pg) {
    auto &Cells = Pages.emplace_back();
    for (const TPreparedItem &It : R.Report.PreparedItems(Pg))
      Cells.emplace_back(QRectF(It.Left, It.Top, It.Width, It.Height), R.Report.PreparedText(Pg, It));
  }
  for (auto _ : State) {
    QFile Out(File);
    Out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QPdfWriter W(&Out);
    W.setResolution(600);
    W.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    // Declared last, so at the end of each iteration the painter finishes first, then the writer,
    // then the file; completing the PDF is therefore part of the measured time.
    QPainter P(&W);
    // Prepared coordinates count 96 to the inch and the writer 600, a factor of 6.25: a 70 wide
    // column becomes 437.5 dots.
    P.scale(600 / 96.0, 600 / 96.0);
    P.setFont(Font);
    for (size_t Pg = 0; Pg < Pages.size(); ++Pg) {
      // The writer begins with a page already open; a call before the first one would leave a
      // blank page in front.
      if (Pg > 0)
        W.newPage();
      for (const auto &[Rect, Text] : Pages[Pg]) {
        // Set again for each cell, because the frame of the cell before left its own pen in the
        // painter.
        P.setPen(Qt::black);
        // The text is inset by 2 at the sides and 1 above and below, so a 70 by 14 cell leaves it
        // 66 by 12.
        P.drawText(Rect.adjusted(2, 1, -2, -1), int(Qt::AlignLeft | Qt::AlignTop), Text);
        QPen Pen(Qt::black);
        Pen.setWidthF(0.5);
        P.setPen(Pen);
        P.drawRect(Rect);
      }
    }
  }
  CheckPdf(State, File);
  State.counters["bytes"] = double(QFile(File).size());
  State.SetItemsProcessed(State.iterations() * PdfRows());
}

} // namespace

KELMO_FRESH_BENCHMARK(BM_Prepare, [](TFreshTimer &Timer) {
  BenchApp();
  const int64_t Rows = BenchSize(1000000, 1000);
  TBenchReport R(Data(Rows));
  // The application, the rows and the report's layout are made before the clock starts, so only
  // the first preparation is measured.
  Timer.Start();
  R.Report.PrepareReport();
  Timer.Stop();
  Timer.Items = double(Rows);
});

KELMO_FRESH_BENCHMARK(BM_ReportPdf, [](TFreshTimer &Timer) {
  BenchApp();
  TBenchReport R(Data(PdfRows()));
  QTemporaryDir Dir;
  Timer.Start();
  R.Report.ExportToPdf(Dir.filePath(QStringLiteral("raport.pdf")));
  Timer.Stop();
  Timer.Items = double(PdfRows());
});

BENCHMARK(BM_ReadFieldsFloor)->Apply(BenchArgs<1000000>)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Prepare)->Apply(BenchArgs<1000000>)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PdfPainterFloor)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
