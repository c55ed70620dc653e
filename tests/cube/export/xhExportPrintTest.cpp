/*
 * Checks the grid exporter's print path by printing to a PDF instead of a device. One test prints
 * a small fixture grid under several page setups and reads page count, title, sheet size and texts
 * back with pdfinfo and pdftotext. The other checks that a cancelled or aborted run leaves no file
 * and that the same exporter can print afterwards.
 */
#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportPrint.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatSettings.h"

#include <QDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>

using namespace ExportTest;

namespace {

class PrintExport : public GuiTest::Fixture {
protected:
  void SetUp() override {
    Exporter.SetGrid(&Grid);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Path);
  }
  QString Info() { return QString::fromLocal8Bit(RunProgram(Tool(u"pdfinfo"_qs), {Path}).Out); }

  TScreenPixelsPerInchScope Dpi{96};
  TFormatSettingsScope Polish{TFormatSettings::Polish()};
  TFixtureGrid Grid;
  TVorantisGridPrint Exporter;
  QTemporaryDir Dir;
  // Dir must stay declared above Path, and Path above use in SetUp, because members initialise in
  // declaration order.
  QString Path = Dir.filePath(u"print.pdf"_qs);
  QPrinter Printer{QPrinter::HighResolution};
};

} // namespace

// Printed to a PDF file: the pages, the sheet by paper code and orientation, or the page's
// own size for code 256, the job's title and every text.
TEST_F(PrintExport, Pages) {
  SKIP_WITHOUT_TOOL("pdfinfo");
  SKIP_WITHOUT_TOOL("pdftotext");
  struct {
    const char *Name;
    std::function<void(TxhPage &)> Set;
    int Pages;
    double Width, Height; // points
  } const Cases[] = {
      {"A4", [](TxhPage &) {}, 1, 595.3, 841.9},
      {"A4 landscape", [](TxhPage &P) { P.SetOrientation(poLandscape); }, 1, 841.9, 595.3},
      {"user size, two by two pages",
       [](TxhPage &P) {
         // 130 mm is 130 / 25.4 × 72 = 368.5 points. Less 40 mm of margins and the captions, two
         // of the three data columns and two of the three data rows fit, hence four pages.
         P.SetWidth(130);
         P.SetHeight(65);
         P.SetPaperCode(256);
       },
       4, 368.5, 184.3},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new exporter for each case keeps one case's page settings out of the next.
    TVorantisGridPrint E;
    E.SetGrid(&Grid);
    E.SetTitle(u"Sprzedaż 2024"_qs);
    C.Set(*E.Page());
    E.PrintTo(&Printer);
    EXPECT_EQ(E.Printer(), nullptr);
    const QString I = Info();
    EXPECT_TRUE(I.contains(QRegularExpression(u"Pages:\\s+%1\\n"_qs.arg(C.Pages)))) << I.toStdString();
    EXPECT_TRUE(I.contains(QRegularExpression(u"Title:\\s+Sprzedaż 2024\\n"_qs))) << I.toStdString();
    const auto M = QRegularExpression(u"Page size:\\s+([0-9.]+) x ([0-9.]+) pts"_qs).match(I);
    ASSERT_TRUE(M.hasMatch()) << I.toStdString();
    EXPECT_NEAR(M.captured(1).toDouble(), C.Width, 0.6);
    EXPECT_NEAR(M.captured(2).toDouble(), C.Height, 0.6);
    const QString Text = PdfText(Path);
    for (const char16_t *T : {u"Rok", u"Województwo", u"Małopolska", u"Kraków", u"Ząbki", u"1234,50", u"3,142", u"99"})
      EXPECT_TRUE(Text.contains(QString::fromUtf16(T))) << QString::fromUtf16(T).toStdString();
  }
}

// A cancelled print dialog prints nothing, nor does an export that fails half way.
TEST_F(PrintExport, NothingPrinted) {
  Exporter.SetShowDialog(true);
  // PrintTo blocks in the modal dialog, so the rejection is queued beforehand and runs in the
  // dialog's own event loop.
  QTimer::singleShot(0, [] {
    if (auto *D = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
      D->reject();
  });
  Exporter.PrintTo(&Printer);
  EXPECT_FALSE(QFile::exists(Path));

  Exporter.SetShowDialog(false);
  Exporter.OnExportDataCell = [](TObject *, int, int Row, double &, QString &, TFont &, TColor &, bool &) {
    // Data rows are 2 to 4, so the abort comes after row 2 has been handled.
    if (Row == 3)
      throw EAbort();
  };
  EXPECT_THROW(Exporter.PrintTo(&Printer), EAbort);
  EXPECT_FALSE(QFile::exists(Path));
  // The exporter prints again afterwards.
  Exporter.OnExportDataCell = nullptr;
  // This successful print must come last, since it creates the file whose absence is checked
  // above.
  Exporter.PrintTo(&Printer);
  EXPECT_GT(QFileInfo(Path).size(), 0);
}
