#pragma once
// The grid printed: one printed page per export page on a QPrinter, the page's paper
// (its code's size from the paper table, code 256 by the page's own size), orientation
// and the job's title given to the printer first, optionally after the print dialog. The
// printer's device covers the whole sheet (full page), so the page margins are measured
// from the paper's edge.
//
// The pages are drawn as the printer's pixels into recorded pictures and handed to the
// printer only when the whole export has succeeded: a failing export starts no print job,
// so nothing half-printed comes out (the printers of this platform cannot take a job
// back once it has begun).

#include "cube/export/xhExportCanvas.h"

#include <QPainter>
#include <QPicture>
#include <memory>
#include <vector>

class QPageSize;
class QPrinter;

class TVorantisGridPrint : public TVorantisGridExportToCanvas {
  Q_OBJECT
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)
  Q_PROPERTY(bool ShowDialog READ ShowDialog WRITE SetShowDialog)
  Q_CLASSINFO("default:Title", "")
  Q_CLASSINFO("default:ShowDialog", "false")

public:
  explicit TVorantisGridPrint(TComponent *AOwner = nullptr);
  ~TVorantisGridPrint() override;

  QString Title() const { return FTitle; }
  void SetTitle(const QString &Value) { FTitle = Value; }
  bool ShowDialog() const { return FShowDialog; }
  void SetShowDialog(bool Value) { FShowDialog = Value; }
  // The printer of the running PrintTo.
  QPrinter *Printer() const { return FPrinter; }

  // Prints on APrinter: the title and, when the page has a size, its paper and
  // orientation go to the printer; with ShowDialog the print dialog runs first and
  // nothing is printed when it is cancelled.
  void PrintTo(QPrinter *APrinter);
  // EInvalidOperation outside PrintTo.
  void Export() override;

  // The printer's page size for the page: its paper code's size from the paper table, or
  // for code 256 its own size (portrait, millimetres) to a tenth of a millimetre.
  static QPageSize PaperPageSize(const TxhPage &Page, double WidthMM, double HeightMM);

protected:
  // The printer's resolution and sheet.
  void InitDeviceMetrics() override;
  void BeginExport() override;
  void EndExport() override;
  void ExportPage(int ColPage, int RowPage) override;

private:
  void NewPage();
  void EndRecording();

  QString FTitle;
  bool FShowDialog = false;
  QPrinter *FPrinter = nullptr;
  std::vector<std::unique_ptr<QPicture>> FPages;
  QPainter FRecorder;
  int FPagesStarted = 0;
};
