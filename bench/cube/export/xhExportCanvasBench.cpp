// The 100,000-cell grid drawn on a canvas page by page, each A4 page on one reused image of
// 96 pixels per inch (as a printer draws it), in cells per second, with a first export in
// a fresh process. Floor in the same run: the same fills, texts and border lines drawn
// straight through QPainter on the same image, without the exporter.

#include "ExportBenchGrid.h"

#include "cube/export/xhExportCanvas.h"
#include "platform/gui/Screen.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>

using namespace ExportBench;

namespace {

// Every page onto one image, cleared for each.
class TImagePageExport : public TVorantisGridExportToCanvas {
public:
  TImagePageExport() : Image(794, 1123, QImage::Format_RGB32) {}
  QImage Image;
  int Pages = 0;

protected:
  void BeginExport() override {
    Pages = 0;
    Image.fill(Qt::white);
    FPainter.begin(&Image);
    Canvas().SetPainter(&FPainter);
    TVorantisGridExportToCanvas::BeginExport();
  }
  void ExportPage(int ColPage, int RowPage) override {
    if (Pages++ > 0)
      FPainter.fillRect(Image.rect(), Qt::white);
    TVorantisGridExportToCanvas::ExportPage(ColPage, RowPage);
  }
  void EndExport() override {
    TVorantisGridExportToCanvas::EndExport();
    Canvas().SetPainter(nullptr);
    FPainter.end();
  }

private:
  QPainter FPainter;
};

void BM_Canvas(benchmark::State &State) {
  GuiBenchApp();
  TScreenPixelsPerInchScope Dpi(96);
  TImagePageExport E;
  E.SetGrid(&Grid());
  for (auto _ : State)
    E.ExportToStream(nullptr);
  State.SetItemsProcessed(State.iterations() * Cells());
  State.counters["cells/s"] = benchmark::Counter(double(Cells()), benchmark::Counter::kIsIterationInvariantRate);
  State.counters["pages"] = E.Pages;
  if (E.Pages < 1 || qGray(E.Image.pixel(76, 76)) > 128) // the grid's corner line
    State.SkipWithError("nothing drawn");
}

void BM_CanvasFirst(benchmark::State &State) {
  GuiBenchApp();
  TScreenPixelsPerInchScope Dpi(96);
  static double Seconds = -1;
  if (Seconds < 0) {
    const auto Start = std::chrono::steady_clock::now();
    TImagePageExport E;
    E.SetGrid(&Grid());
    E.ExportToStream(nullptr);
    Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }
  for (auto _ : State)
    State.SetIterationTime(Seconds);
  State.counters["cells/s"] = double(Cells()) / Seconds;
}

// Floor: per cell a fill, its text clipped to it and two border lines, straight through
// QPainter on pages of the same size (cells of 64 × 21 pixels, 10 columns and 45 rows a page).
void BM_CanvasFloor(benchmark::State &State) {
  GuiBenchApp();
  QImage Image(794, 1123, QImage::Format_RGB32);
  QFont Font(QStringLiteral("DejaVu Sans"));
  Font.setPixelSize(11);
  const TGridExportStructure &S = Grid().Structure;
  for (auto _ : State) {
    QPainter P(&Image);
    P.setFont(Font);
    int N = 0;
    for (int R = 0; R < S.RowCount(); ++R)
      for (int C = 0; C < S.ColCount(); ++C) {
        if (N++ % 450 == 0)
          P.fillRect(Image.rect(), Qt::white);
        const QRect Cell(76 + (C % 10) * 64, 76 + (R % 45) * 21, 64, 21);
        P.fillRect(Cell, Qt::white);
        const TExportNode &Node = S.GetCell(C, R);
        const QString Text = Node.Kind == gckData ? QString::number(Node.Value, 'f', 2) : Node.Text;
        P.setClipRect(Cell);
        P.drawText(Cell.adjusted(2, 2, -2, -2), Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, Text);
        P.setClipping(false);
        P.fillRect(QRect(Cell.right(), Cell.top(), 1, 21), Qt::black);
        P.fillRect(QRect(Cell.left(), Cell.bottom(), 64, 1), Qt::black);
      }
  }
  State.SetItemsProcessed(State.iterations() * Cells());
}

} // namespace

BENCHMARK(BM_CanvasFirst)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Canvas)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CanvasFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
