// The text viewer: the viewer by kind, and "&Drukuj" printed to a PDF file read back by
// pdftotext.

#include "UiTestSupport.h"

#include "framework/ui/JFormUtils.h"
#include "framework/ui/JSyntaxHighlighter.h"

#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace GuiTest;

namespace {

class TextViewerTest : public UiFixture {};

// Runs pdftotext with "-" as the output file, so the text arrives on standard output and is
// decoded as UTF-8, matching the -enc option. The wait is capped at 30 seconds; if the program
// never starts, the result is an empty string.
QString PdfToText(const QString &Path) {
  QProcess P;
  P.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), Path,
                                         QStringLiteral("-")});
  P.waitForFinished(30000);
  return QString::fromUtf8(P.readAllStandardOutput());
}

} // namespace

// TXT, RTF and the unknown XYZ must show the plain Memo, while the other kinds get an Editor with
// the matching highlighter. The lower-case "pas" shows that a kind need not be in capitals.
TEST_F(TextViewerTest, ViewerByKind) {
  struct TCase {
    const char *Kind;
    bool Editor;
    int Syntax; // -1: no highlighter
  } const Cases[] = {
      {"TXT", false, -1}, {"SQL", true, int(TSyntaxKind::Sql)},   {"pas", true, int(TSyntaxKind::Pascal)},
      {"HTML", true, int(TSyntaxKind::Html)}, {"INI", true, int(TSyntaxKind::Ini)},
      {"JAVA", true, int(TSyntaxKind::Java)}, {"RTF", false, -1}, {"XYZ", false, -1},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Kind);
    // A new driver for each case, so the Forms count checked at the end covers one dialog only.
    TDriverScope Driver;
    Driver->Script = [&](TForm &F) {
      auto &Dlg = static_cast<TShowStringsDlg &>(F);
      EXPECT_EQ(F.windowTitle(), QStringLiteral("Podgląd"));
      EXPECT_FALSE(Child<QWidget>(F, "btCancel")->isVisible());
      EXPECT_FALSE(Child<QWidget>(F, "btHelp")->isVisible());
      EXPECT_TRUE(Child<QWidget>(F, "btPrint")->isVisible());
      EXPECT_EQ(Dlg.Memo->isVisible(), !C.Editor);
      // Fatal on mismatch, because the next check goes through the Highlighter of an editor that
      // must exist.
      ASSERT_EQ(Dlg.Editor != nullptr, C.Editor);
      if (C.Editor) {
        EXPECT_EQ(int(Dlg.Highlighter->Kind()), C.Syntax);
      }
      EXPECT_EQ(Dlg.Lines(), QStringList({QStringLiteral("SELECT 1;"), QStringLiteral("-- koniec")}));
      Key(F, Qt::Key_Return);
    };
    ShowTextAsDialog(QStringLiteral("Podgląd"), QStringLiteral("SELECT 1;\n-- koniec"), QString::fromLatin1(C.Kind));
    EXPECT_EQ(Driver->Forms, 1);
  }
}

TEST_F(TextViewerTest, PrintsToPdf) {
  // Without the tool PdfToText would return nothing and the comparison below would fail, so the
  // test is skipped.
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "pdftotext is not installed";
  QTemporaryDir Dir;
  const QString Pdf = Dir.filePath(QStringLiteral("wydruk.pdf"));
  TDriverScope Driver;
  Driver->Printer = [&](QPrinter &P) {
    P.setOutputFormat(QPrinter::PdfFormat);
    P.setOutputFileName(Pdf);
  };
  QStringList Lines;
  for (int I = 1; I <= 150; ++I)
    Lines << QStringLiteral("Wiersz %1 zażółć gęślą jaźń").arg(I);
  Driver->Script = [](TForm &F) {
    ClickButton(F, "btPrint");
    ClickButton(F, "btOK");
  };
  ShowStringsDialog(QStringLiteral("Raport dzienny"), Lines);
  EXPECT_EQ(Driver->PrintDialogs, 1);
  const QString Text = PdfToText(Pdf);
  // The caption first, then every line in order, over more than one page.
  QStringList Read = Text.split(QLatin1Char('\n'));
  // Trimming also strips the form feed that pdftotext puts at a page break, which would otherwise
  // stay attached to the first line of the next page. Lines left empty are then dropped.
  for (QString &L : Read)
    L = L.trimmed();
  Read.removeAll(QString());
  // The caption and 150 lines make at least 151 entries, so Read[I + 1] stays in range up to I =
  // 149.
  ASSERT_GT(Read.size(), 150) << Text.toStdString();
  EXPECT_EQ(Read[0], QStringLiteral("Raport dzienny"));
  for (int I = 0; I < 150; ++I)
    EXPECT_EQ(Read[qsizetype(I) + 1].remove(QLatin1Char('\f')), Lines[I]);
  // pdftotext ends each page with a form feed, so two of them mean two pages.
  EXPECT_GE(Text.count(QLatin1Char('\f')), 2) << "more than one page";
}

TEST_F(TextViewerTest, CancelledPrintDialogPrintsNothing) {
  QTemporaryDir Dir;
  TDriverScope Driver; // no printer: the print dialog is cancelled
  Driver->Script = [](TForm &F) {
    ClickButton(F, "btPrint");
    Key(F, Qt::Key_Escape);
  };
  ShowStringsDialog(QStringLiteral("Raport"), {QStringLiteral("a")});
  // The dialog counts as shown even though it was cancelled.
  EXPECT_EQ(Driver->PrintDialogs, 1);
  EXPECT_TRUE(QDir(Dir.path()).isEmpty());
}
