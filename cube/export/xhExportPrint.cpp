/*
 * Prints a grid by first recording each export page into a picture and replaying the pictures on
 * the printer once the drawing is complete. PrintTo sets up the printer and calls Export;
 * BeginExport and ExportPage open the pages, and EndExport runs the job. The printer pointer is
 * set only while PrintTo runs, and the pictures last no longer than one Export.
 */
#include "cube/export/xhExportPrint.h"

#include "platform/gui/ModalRunner.h"
#include "platform/rtl/Rounding.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

TVorantisGridPrint::TVorantisGridPrint(TComponent *AOwner) : TVorantisGridExportToCanvas(AOwner) {}

TVorantisGridPrint::~TVorantisGridPrint() = default;

// A known paper code takes its size from the table. Otherwise the given size is rounded to a tenth
// of a millimetre: 209.96 becomes 2099.6, then 2100, then 210.0.
QPageSize TVorantisGridPrint::PaperPageSize(const TxhPage &Page, double WidthMM, double HeightMM) {
  double W = 0, H = 0;
  if (Page.PaperCode() != TxhPrinterInfo::UserPaper && TxhPrinterInfo().PaperSize(Page.PaperCode(), W, H))
    return QPageSize(QSizeF(W, H), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch); // named when standard
  W = double(Round(WidthMM * 10)) / 10;
  H = double(Round(HeightMM * 10)) / 10;
  return QPageSize(QSizeF(W, H), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// APrinter must not be null. Paper and orientation are set before the dialog, so what the user
// changes there stays in force for the export.
void TVorantisGridPrint::PrintTo(QPrinter *APrinter) {
  FPrinter = APrinter;
  // Clears FPrinter on every way out, a cancelled dialog and an exception included, so Export
  // refuses to run afterwards.
  struct TPrinterGuard {
    QPrinter *&Printer;
    ~TPrinterGuard() { Printer = nullptr; }
  } Guard{FPrinter};
  FPrinter->setDocName(FTitle);
  if (Page()->Width() != 0 && Page()->Height() != 0) {
    FPrinter->setPageSize(PaperPageSize(*Page(), UnitsToMM(Page()->Width()), UnitsToMM(Page()->Height())));
    FPrinter->setPageOrientation(Page()->Orientation() == poLandscape ? QPageLayout::Landscape
                                                                     : QPageLayout::Portrait);
  }
  if (FShowDialog && !ShowPrintDialog(*FPrinter))
    return;
  Export();
}

void TVorantisGridPrint::Export() {
  if (!FPrinter)
    throw EInvalidOperation(QStringLiteral("The grid is printed through PrintTo, on a printer"));
  // The recorder paints into the last picture, so it must be ended before the pictures are freed,
  // also when the export throws.
  struct TRecordingGuard {
    TVorantisGridPrint *Self;
    ~TRecordingGuard() {
      Self->EndRecording();
      Self->FPages.clear();
    }
  } Guard{this};
  TVorantisGridExportToCanvas::Export();
}

void TVorantisGridPrint::InitDeviceMetrics() {
  // Coordinates from the sheet's edge: the page model's margins are the only ones.
  FPrinter->setFullPage(true);
  FPrinter->setPageMargins(QMarginsF(0, 0, 0, 0));
  TVorantisGridExportToCanvas::InitDeviceMetrics(*FPrinter);
}

// Can be called repeatedly: EndExport calls it, and the guard in Export calls it again. The canvas
// lets go of the painter before the painter ends.
void TVorantisGridPrint::EndRecording() {
  Canvas().SetPainter(nullptr);
  if (FRecorder.isActive())
    FRecorder.end();
}

void TVorantisGridPrint::NewPage() {
  EndRecording();
  FPages.push_back(std::make_unique<QPicture>());
  FRecorder.begin(FPages.back().get());
  Canvas().SetPainter(&FRecorder);
}

void TVorantisGridPrint::BeginExport() {
  FPages.clear();
  FPagesStarted = 0;
  NewPage();
  TVorantisGridExportToCanvas::BeginExport();
}

void TVorantisGridPrint::ExportPage(int ColPage, int RowPage) {
  // BeginExport has already opened the first picture, so only the second page onwards opens
  // another.
  if (FPagesStarted++ > 0)
    NewPage();
  TVorantisGridExportToCanvas::ExportPage(ColPage, RowPage);
}

void TVorantisGridPrint::EndExport() {
  TVorantisGridExportToCanvas::EndExport();
  EndRecording();
  // The whole grid is drawn: now the job begins, and ends with its last page.
  QPainter Painter;
  if (!Painter.begin(FPrinter))
    throw EInvalidOperation(QStringLiteral("Printing on \"%1\" cannot start").arg(FPrinter->printerName()));
  // A picture plays scaled from its own resolution to the device's; it holds the
  // printer's pixels already.
  for (size_t I = 0; I < FPages.size(); ++I) {
    if (I > 0)
      FPrinter->newPage();
    const QPicture &Page = *FPages[I];
    Painter.save();
    // Undoes the enlargement drawPicture applies. With a 96 dpi picture and a 1200 dpi printer, 96
    // / 1200 = 0.08 cancels the factor 12.5.
    Painter.scale(double(Page.logicalDpiX()) / FPrinter->logicalDpiX(),
                  double(Page.logicalDpiY()) / FPrinter->logicalDpiY());
    Painter.drawPicture(0, 0, Page);
    Painter.restore();
  }
  Painter.end();
}
