#pragma once
// The grid every exporter test runs on, built by hand: 2 caption rows and columns and
// 3 × 3 data cells, with a caption spanning 2 columns, a row label spanning 3 rows, an
// empty data cell, Polish texts and a text with < & " \ {. Also running the outside
// readers (python3, LibreOffice) that judge the written files.

#include "cube/export/xhExportGraphic.h"
#include "cube/export/xhExportGrid.h"
#include "platform/automation/SpreadsheetAutomation.h"
#include "platform/gui/Font.h"
#include "platform/rtl/FormatFloat.h"

#include <QByteArray>
#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace ExportTest {

inline void SetText(TGridExportStructure &S, int Col, int Row, TGridCellKind Kind, const QString &Text, int ColSpan = 1,
                    int RowSpan = 1) {
  TExportNode &N = S.GetCell(Col, Row);
  N.Kind = Kind;
  N.Text = Text;
  N.ColSpan = ColSpan;
  N.RowSpan = RowSpan;
}

inline void SetData(TGridExportStructure &S, int Col, int Row, double Value, const QString &Format, bool Empty = false) {
  TExportNode &N = S.GetCell(Col, Row);
  N.Kind = gckData;
  N.ColSpan = N.RowSpan = 1;
  N.DataCol = Col - S.FixedCols();
  N.DataRow = Row - S.FixedRows();
  N.Value = Value;
  N.IsEmpty = Empty;
  N.FormatString = Format;
  N.Alignment = taRightJustify;
}

inline const QString TrickyText = QStringLiteral("A<B & \"C\" \\ {x}");

inline TGridExportStructure FixtureStructure() {
  TGridExportStructure S(5, 5, 2, 2);
  SetText(S, 0, 0, gckDimensionCaption, QStringLiteral("Rok"), 2);
  SetText(S, 2, 0, gckLabel, QStringLiteral("2023"), 2);
  SetText(S, 4, 0, gckLabel, QStringLiteral("2024"));
  SetText(S, 0, 1, gckDimensionCaption, QStringLiteral("Województwo"));
  SetText(S, 1, 1, gckDimensionCaption, QStringLiteral("Miasto"));
  SetText(S, 2, 1, gckSummaryCaption, QStringLiteral("Kwota\tnetto"));
  SetText(S, 3, 1, gckSummaryCaption, QStringLiteral("Ilość"));
  SetText(S, 4, 1, gckSubFunctionCaption, QStringLiteral("Udział é Ó"));
  SetText(S, 0, 2, gckLabel, QStringLiteral("Małopolska"), 1, 3);
  SetText(S, 1, 2, gckLabel, QStringLiteral("Kraków"));
  SetText(S, 1, 3, gckLabel, TrickyText);
  SetText(S, 1, 4, gckLabel, QStringLiteral("Ząbki"));
  SetData(S, 2, 2, 1234.5, QStringLiteral("0.00"));
  SetData(S, 3, 2, 0, QStringLiteral("0.00"));
  SetData(S, 4, 2, -7.25, QString());
  SetData(S, 2, 3, 0, QStringLiteral("0.00"), true);
  SetData(S, 3, 3, 42, QStringLiteral("0"));
  SetData(S, 4, 3, 3.14159, QStringLiteral("0.000"));
  SetData(S, 2, 4, 1000000, QString());
  SetData(S, 3, 4, 12.5, QStringLiteral("0.0"));
  SetData(S, 4, 4, 99, QString());
  return S;
}

// The texts of the fixture under the default options (Polish number format), each
// position holding the text of the cell that covers it.
inline std::vector<QStringList> FixtureTexts() {
  return {{u"Rok"_qs, u"Rok"_qs, u"2023"_qs, u"2023"_qs, u"2024"_qs},
          {u"Województwo"_qs, u"Miasto"_qs, u"Kwota\tnetto"_qs, u"Ilość"_qs, u"Udział é Ó"_qs},
          {u"Małopolska"_qs, u"Kraków"_qs, u"1234,50"_qs, u"0,00"_qs, u"-7,25"_qs},
          {u"Małopolska"_qs, TrickyText, QString(), u"42"_qs, u"3,142"_qs},
          {u"Małopolska"_qs, u"Ząbki"_qs, u"1000000"_qs, u"12,5"_qs, u"99"_qs}};
}

// A grid over a copy of a structure: columns 80, 120, 64, 64, 64 pixels wide, rows 21 high.
class TFixtureGrid : public QObject, public IExportGrid {
public:
  TFixtureGrid() : Structure(FixtureStructure()) {
    GridFont.SetName(QStringLiteral("Arial"));
    GridFont.SetSize(10);
  }

  std::unique_ptr<TGridExportStructure> GetExportStructure() override {
    ++Made;
    return Active ? std::make_unique<TGridExportStructure>(Structure) : nullptr;
  }
  int ColWidth(int Col) override { return Col < int(ColWidths.size()) ? ColWidths[Col] : 64; }
  int RowHeight(int) override { return RowHeights; }
  TGridRect Selection() override { return Selected; }
  const TFont &Font() override { return GridFont; }
  TGridInfo *GridInfo() override { return nullptr; }
  QString NodeCaption(const TExportNode &Cell) override { return Cell.Text; }
  QObject *GridObject() override { return this; }

  TGridExportStructure Structure;
  std::vector<int> ColWidths{80, 120, 64, 64, 64};
  int RowHeights = 21; // every row
  TGridRect Selected{2, 2, 4, 4};
  TFont GridFont;
  bool Active = true;
  int Made = 0;
};

// A grid wider and taller than the print area of an A4 page at 96 pixels per inch:
// customers × months on the rows (each customer with its total, then the grand total),
// the years 2023 to 2025 and the total, each with an amount and a quantity, on 8 data
// columns. Every amount is above 10,000 and differs from the others in its first digits,
// so a text cut on its left reads as no amount of the grid.
struct TWideGrid {
  static constexpr int Customers = 5, Months = 12, DataCols = 8;
  static constexpr int Rows = Customers * (Months + 1) + 1;

  static TGridExportStructure Structure() {
    TGridExportStructure S(2 + DataCols, 2 + Rows, 2, 2);
    SetText(S, 0, 0, gckDimensionCaption, QStringLiteral("Klient"));
    SetText(S, 1, 0, gckDimensionCaption, QStringLiteral("Miesiąc"));
    const QString Years[] = {u"2023"_qs, u"2024"_qs, u"2025"_qs, u"Total"_qs};
    for (int Y = 0; Y < 4; ++Y) {
      SetText(S, 2 + 2 * Y, 0, gckLabel, Years[Y], 2);
      SetText(S, 2 + 2 * Y, 1, gckSummaryCaption, QStringLiteral("Kwota"));
      SetText(S, 3 + 2 * Y, 1, gckSummaryCaption, QStringLiteral("Ilość"));
    }
    for (int C = 0; C < Customers; ++C) {
      const int First = 2 + C * (Months + 1);
      SetText(S, 0, First, gckLabel, QStringLiteral("Hurtownia Spożywcza nr %1").arg(C + 1), 1, Months + 1);
      for (int M = 0; M <= Months; ++M)
        SetText(S, 1, First + M, gckLabel, M < Months ? QLocale(QLocale::Polish).standaloneMonthName(M + 1) : u"Total"_qs);
    }
    SetText(S, 0, 2 + Rows - 1, gckLabel, QStringLiteral("Total"), 2);
    for (int R = 0; R < Rows; ++R)
      for (int C = 0; C < DataCols; ++C)
        SetData(S, 2 + C, 2 + R, Value(C, R), C % 2 == 0 ? QStringLiteral("0.00") : QStringLiteral("0"));
    return S;
  }
  static double Value(int Col, int Row) {
    return Col % 2 == 0 ? 10000 + 1013.27 * Row + 97.5 * Col : 100 + 3 * Row + Col;
  }
  // The texts of the data cells (Polish decimal comma), row by row.
  static QStringList DataTexts() {
    const TGridExportStructure S = Structure();
    QStringList Texts;
    for (int R = 0; R < Rows; ++R)
      for (int C = 0; C < DataCols; ++C)
        Texts << FormatFloat(S.GetCell(2 + C, 2 + R).FormatString, Value(C, R));
    return Texts;
  }
  // The grid over the structure: label columns 190 and 80 pixels, data columns 100.
  static void Fill(TFixtureGrid &Grid);
};

inline void TWideGrid::Fill(TFixtureGrid &Grid) {
  Grid.Structure = Structure();
  Grid.ColWidths = {190, 80};
  Grid.ColWidths.resize(2 + DataCols, 100);
}

// A picture on a QImage of a given resolution (what a printer or a screen of that many
// dots per inch shows); it is saved as PNG.
class TImageGraphic : public TGraphic {
public:
  TImageGraphic(int DpiX, int DpiY) : FDpiX(DpiX), FDpiY(DpiY) { SetSize(1, 1); }
  int Width() const override { return Image.width(); }
  int Height() const override { return Image.height(); }
  void SetSize(int W, int H) override {
    Image = QImage(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    Image.setDotsPerMeterX(int(std::lround(FDpiX / 0.0254)));
    Image.setDotsPerMeterY(int(std::lround(FDpiY / 0.0254)));
    Image.fill(Qt::white);
  }
  QPaintDevice *PaintDevice() override { return &Image; }
  void SaveToStream(TStream &S) override {
    const QByteArray Png = ClipboardData();
    S.WriteBuffer(Png.constData(), Png.size());
  }
  TClipboardFormat ClipboardFormat() const override { return CF_PICTURE; }
  QByteArray ClipboardData() override {
    QByteArray Png;
    QBuffer B(&Png);
    B.open(QIODevice::WriteOnly);
    Image.save(&B, "PNG");
    return Png;
  }

  QImage Image;

private:
  int FDpiX, FDpiY;
};

// The picture exporter drawing on a picture of the test's.
class TImageExport : public TVorantisGridExportToGraphic {
public:
  using TVorantisGridExportToGraphic::SetGraphic;
};

// A spreadsheet application of the test's handed to ExportToFile, which ends what it is
// given: the calls go through, the application stays the test's.
class TBorrowedApplication : public ISpreadsheetApplication {
public:
  explicit TBorrowedApplication(ISpreadsheetApplication &App) : FApp(App) {}
  std::unique_ptr<IWorkbooks> Workbooks() override { return FApp.Workbooks(); }
  std::unique_ptr<IWorkbook> ActiveWorkbook() override { return FApp.ActiveWorkbook(); }
  std::unique_ptr<ISheet> ActiveSheet() override { return FApp.ActiveSheet(); }
  void SetVisible(bool Value) override { FApp.SetVisible(Value); }
  void Quit() override { FApp.Quit(); }
  int64_t CallCount() const override { return FApp.CallCount(); }

private:
  ISpreadsheetApplication &FApp;
};

struct TRunResult {
  int ExitCode = -1;
  QByteArray Out;
  QByteArray Err;
};

inline TRunResult RunProgram(const QString &Program, const QStringList &Args, const QByteArray &Input = {}, int TimeoutMs = 120000) {
  QProcess P;
  P.start(Program, Args);
  TRunResult R;
  if (!P.waitForStarted())
    return R;
  P.write(Input);
  P.closeWriteChannel();
  P.waitForFinished(TimeoutMs);
  R.ExitCode = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
  R.Out = P.readAllStandardOutput();
  R.Err = P.readAllStandardError();
  return R;
}

// LibreOffice (Office) converting Files to Target in OutDir, headless, with a profile of
// its own in Dir; the failure's output when it fails, else an empty string.
inline QString OfficeConvert(const QString &Office, const QTemporaryDir &Dir, const QString &Target,
                             const QString &OutDir, const QStringList &Files) {
  const TRunResult R =
      RunProgram(Office, QStringList{u"-env:UserInstallation=file://"_qs + Dir.filePath(u"profile"_qs),
                                     u"--headless"_qs, u"--convert-to"_qs, Target, u"--outdir"_qs, OutDir} +
                             Files);
  if (R.ExitCode == 0)
    return QString();
  const QString Output = QString::fromLocal8Bit(R.Out + R.Err);
  return Output.isEmpty() ? Office + u" failed"_qs : Output;
}

inline QString SourceDir() { return qEnvironmentVariable("KELMO_SOURCE_DIR", QStringLiteral(".")); }

// A checking script of tests/cube/export/readers.
inline QString ReaderScript(const QString &Name) { return SourceDir() + QStringLiteral("/tests/cube/export/readers/") + Name; }

inline QString GoldenPath(const QString &Name) { return SourceDir() + QStringLiteral("/tests/cube/export/golden/") + Name; }

// The stored expected bytes of an output; with KELMO_WRITE_GOLDEN set the output is
// stored instead (to renew them after a deliberate change, then read the difference).
inline QByteArray Golden(const QString &Name, const QByteArray &Actual) {
  QFile F(GoldenPath(Name));
  if (qEnvironmentVariableIsSet("KELMO_WRITE_GOLDEN")) {
    if (F.open(QIODevice::WriteOnly))
      F.write(Actual);
    return Actual;
  }
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing golden file>");
}

inline QString Python() { return QStandardPaths::findExecutable(QStringLiteral("python3")); }

// The path of an outside program; empty when it is not installed.
inline QString Tool(const QString &Name) { return QStandardPaths::findExecutable(Name); }

// Bytes written to the file Name of Dir; its path.
inline QString WriteFile(const QTemporaryDir &Dir, const QString &Name, const QByteArray &Bytes) {
  const QString Path = Dir.filePath(Name);
  QFile F(Path);
  if (F.open(QIODevice::WriteOnly))
    F.write(Bytes);
  return Path;
}

// The text pdftotext reads from a PDF file, laid out as on the page (Page 0: all pages).
inline QString PdfText(const QString &Path, int Page = 0) {
  QStringList Args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
  if (Page > 0)
    Args << QStringLiteral("-f") << QString::number(Page) << QStringLiteral("-l") << QString::number(Page);
  return QString::fromUtf8(RunProgram(Tool(QStringLiteral("pdftotext")), Args << Path << QStringLiteral("-")).Out);
}

} // namespace ExportTest

#define SKIP_WITHOUT_TOOL(Name)                                                                                        \
  if (ExportTest::Tool(QStringLiteral(Name)).isEmpty())                                                                \
  GTEST_SKIP() << Name " is not installed"

#define SKIP_WITHOUT_PYTHON()                                                                                          \
  if (ExportTest::Python().isEmpty())                                                                                  \
  GTEST_SKIP() << "python3 is not installed"
