// Output read back by others: the PDF file through pdftotext, pdfinfo, pdffonts and
// qpdf; printing on a PDF printer; the preview offscreen; printing without a printer;
// a failing preparation leaves an earlier file as it was.

#include "ReportTestSupport.h"

#include "ErrorOf.h"
#include "PdfWords.h"
#include "platform/gui/ModalDriver.h"
#include "platform/rtl/FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace ReportTest;

namespace {

// The standard output of a program (empty when it is missing or fails).
QString RunTool(const QString &Program, const QStringList &Args, int *ExitCode = nullptr) {
  QProcess P;
  // Waits up to two minutes for the program to end, then reads its whole output at once.
  P.start(QStandardPaths::findExecutable(Program), Args);
  P.waitForFinished(120000);
  // A crashed program has no meaningful exit code, so -1 stands for it.
  if (ExitCode)
    *ExitCode = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
  return QString::fromUtf8(P.readAllStandardOutput());
}

QString PdfText(const QString &File, int Page) {
  // The same page as first and last limits the output to that page, and "-" sends it to standard
  // output. The layout option keeps the cells of a row on one line, which the row patterns of the
  // tests rely on.
  return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(Page),
                                           QStringLiteral("-l"), QString::number(Page), File, QStringLiteral("-")});
}

QString PdfInfo(const QString &File, const QString &Key) {
  // The multiline option lets ^ and $ match at every line, so a line "Pages:   3" gives "3" for
  // the key Pages. A key that is not there gives an empty string. The key goes into the pattern as
  // it is.
  const QRegularExpression Line(QStringLiteral("^%1:\\s*(.*)$").arg(Key), QRegularExpression::MultilineOption);
  return Line.match(RunTool(QStringLiteral("pdfinfo"), {File})).captured(1).trimmed();
}

using PdfWords::TWord;

// Every page ends with its footer "Strona n z m" alone on its row and everything else
// above it.
void ExpectFootersClear(const std::vector<std::vector<TWord>> &Pages) {
  // The word "Strona" marks the footer. Words whose top is less than 1 from its top belong to the
  // footer's row, and any other word must end above it, with 0.5 of tolerance. On page 2 of 3 the
  // row has to read "Strona", "2", "z", "3" and nothing else.
  for (size_t P = 0; P < Pages.size(); ++P) {
    SCOPED_TRACE(P + 1);
    const auto Footer = std::find_if(Pages[P].begin(), Pages[P].end(), [](const TWord &W) { return W.Text == u"Strona"_qs; });
    // Without a footer the function ends here, because the loop below reads through the iterator.
    ASSERT_NE(Footer, Pages[P].end());
    QStringList FooterRow;
    for (const TWord &W : Pages[P])
      if (std::fabs(W.Top - Footer->Top) < 1)
        FooterRow << W.Text;
      else
        EXPECT_LE(W.Bottom, Footer->Top + 0.5) << W.Text.toStdString();
    EXPECT_EQ(FooterRow, (QStringList{u"Strona"_qs, QString::number(P + 1), u"z"_qs, QString::number(Pages.size())}));
  }
}

// The printable table of T with its rows named and the fonts of the section styles.
void UseFonts(TTableReport &T) {
  // This reaches only the memos that exist already, so a test calls it after adding its own.
  for (int B = 0; B < T.Report.BandCount(); ++B)
    for (int M = 0; M < T.Report.Band(B)->MemoCount(); ++M) {
      TMemoView *Memo = T.Report.Band(B)->Memo(M);
      Memo->Font.SetName(QStringLiteral("Sylfaen"));
      Memo->Font.SetHeight(-11);
    }
}

class ReportOutput : public ::testing::Test {
protected:
  // Amounts are written and compared in the Polish format as long as the fixture lives.
  TFormatSettingsScope Settings{TFormatSettings::Polish()};
  // Each test gets its own folder, which is removed with the fixture.
  QTemporaryDir Dir;
};

TEST_F(ReportOutput, PdfReadByOthers) {
  const std::vector<TRow> Rows = MakeRows(130); // pages of 60, 60 and 10 rows on A4
  struct TCase {
    bool Landscape;
    int Pages;
    const char *Size;
  } const Cases[] = {{false, 3, "595 x 842 pts (A4)"}, {true, 4, "842 x 595 pts (A4)"}};
  // A portrait page takes 60 rows and a landscape one 40, so 130 rows fill 60, 60, 10 or 40, 40,
  // 40, 10. The page size swaps its two numbers with the orientation.
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Landscape);
    TTableReport T(Rows);
    UseFonts(T);
    T.Report.Page.SetOrientation(C.Landscape ? poLandscape : poPortrait);
    const QString File = Dir.filePath(QStringLiteral("raport %1.pdf").arg(C.Landscape));
    T.Report.ExportToPdf(File);
    EXPECT_EQ(PdfInfo(File, QStringLiteral("Pages")), QString::number(C.Pages));
    EXPECT_EQ(PdfInfo(File, QStringLiteral("Page size")), QString::fromLatin1(C.Size));
    EXPECT_EQ(PdfInfo(File, QStringLiteral("Title")), QStringLiteral("Tabela"));
    int Exit = -1;
    RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), File}, &Exit);
    EXPECT_EQ(Exit, 0);
    // Every font is embedded (the "emb" column).
    const QStringList Fonts = RunTool(QStringLiteral("pdffonts"), {File}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(Fonts.isEmpty());
    // The first two lines of the table are headings and were dropped. The pattern is tied to the
    // end of the line, where "yes yes yes 12 0" would be embedded, subset, unicode and the two
    // numbers of the object; only the first has to be yes.
    for (const QString &F : Fonts)
      EXPECT_TRUE(F.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$")))) << F.toStdString();
    // Running adds up all pages so far and Next is the first row not yet seen. Both carry over
    // from page to page, while the page's own sum starts at zero.
    int64_t Running = 0;
    size_t Next = 0;
    for (int P = 1; P <= C.Pages; ++P) {
      SCOPED_TRACE(P);
      // Non-breaking spaces become plain ones here and in the expected amounts, so that the two
      // can be compared.
      const QString Text = PdfText(File, P).replace(QChar(0xA0), QLatin1Char(' '));
      EXPECT_TRUE(Text.contains(QRegularExpression(QStringLiteral("Nazwa\\s+Kwota")))) << Text.toStdString();
      EXPECT_TRUE(Text.contains(QStringLiteral("Strona %1 z %2").arg(P).arg(C.Pages)));
      const int PerPage = C.Landscape ? 40 : 60;
      int64_t PageSum = 0;
      for (int I = 0; I < PerPage && Next < Rows.size(); ++I, ++Next) {
        const TRow &R = Rows[Next];
        // The pattern covers a whole line: number, name and amount. The amount is in units with a
        // decimal comma and without trailing zeros, so 1250 cents is looked for as "12,5". Name
        // and amount are escaped, since they may hold characters with a meaning in a pattern.
        const QRegularExpression Row(QStringLiteral("^\\s*%1\\s+%2\\s+%3\\s*$")
                                         .arg(R.Id)
                                         .arg(QRegularExpression::escape(R.Name),
                                              QRegularExpression::escape(QString::number(double(R.Cents) / 100).replace(QLatin1Char('.'), QLatin1Char(',')))),
                                     QRegularExpression::MultilineOption);
        EXPECT_TRUE(Text.contains(Row)) << R.Id;
        PageSum += R.Cents;
      }
      Running += PageSum;
      const auto Shown = [](int64_t Cents) { return Money(Cents).replace(QChar(0xA0), QLatin1Char(' ')); };
      EXPECT_TRUE(Text.contains(Shown(PageSum))) << Shown(PageSum).toStdString() << "\n" << Text.toStdString();
      EXPECT_TRUE(Text.contains(Shown(Running))) << Shown(Running).toStdString();
    }
    // All rows were looked for, none is left over behind the last page.
    EXPECT_EQ(Next, Rows.size());
  }
}

// A row taller than a page continues on the next pages, each of its lines once; a
// column footer that grows keeps its room: nothing is drawn over the page footer.
TEST_F(ReportOutput, NothingRunsOverThePageFooter) {
  const std::vector<TRow> Rows = MakeRows(130);
  QString Tall;
  // The lines run from "t001" to "t150", each a single word that can be found again in the file.
  for (int I = 1; I <= 150; ++I)
    Tall += QStringLiteral("%1t%2").arg(I > 1 ? u"\n"_qs : QString()).arg(I, 3, 10, QLatin1Char('0'));
  QString Note;
  for (int I = 1; I <= 12; ++I)
    Note += QStringLiteral("%1Uwaga%2").arg(I > 1 ? u"\n"_qs : QString()).arg(I);
  for (const bool TallRow : {true, false}) {
    SCOPED_TRACE(TallRow ? "a row taller than a page" : "a growing column footer");
    TTableReport T(Rows);
    if (TallRow) {
      T.Master->Stretched = true;
      T.Memo(T.Master, "DNote", "[NOTE]", 334, 150)->StretchMode = TStretchMode::ActualHeight;
      // Only the row with ID 3 gets the tall text, the others an empty one. The handler does not
      // look at the name it is asked for.
      T.Report.OnGetValue = [&](const QString &, Variant &V) {
        V = Variant(T.Data->FieldByName(u"ID"_qs)->AsInteger() == 3 ? Tall : QString());
      };
    } else {
      // The band and the memo are both set to grow, so the twelve lines of the note need more room
      // than the footer was laid out with.
      T.ColumnFooter->Stretched = true;
      TMemoView *M = T.Memo(T.ColumnFooter, "CNote", "", 0, 200);
      M->Text = Note;
      M->Top = 32;
      M->StretchMode = TStretchMode::ActualHeight;
    }
    UseFonts(T);
    const QString File = Dir.filePath(QStringLiteral("stopka %1.pdf").arg(TallRow));
    T.Report.ExportToPdf(File);
    const auto Pages = PdfWords::Words(File);
    ASSERT_GE(Pages.size(), 3u);
    EXPECT_EQ(QString::number(Pages.size()), PdfInfo(File, QStringLiteral("Pages")));
    ExpectFootersClear(Pages);
    // Every row's name and every line of the tall text once, in order.
    QStringList Names, Order;
    for (size_t P = 0; P < Pages.size(); ++P) {
      // The lowest edge of the row names met so far on this page; a line of the note must not
      // start above it.
      double LastRow = 0;
      int Notes = 0;
      for (size_t I = 0; I < Pages[P].size(); ++I) {
        const TWord &W = Pages[P][I];
        // A small t at the start marks the lines of the tall text. In the case without it this
        // list has to stay empty.
        if (W.Text.startsWith(u't'))
          Order << W.Text;
        // A name is two words in the file, "Pozycja" and the one after it, and is put together
        // again here.
        if (W.Text == u"Pozycja"_qs && I + 1 < Pages[P].size())
          Names << W.Text + u' ' + Pages[P][I + 1].Text;
        if (W.Text == u"Pozycja"_qs)
          LastRow = std::max(LastRow, W.Bottom);
        if (W.Text.startsWith(u"Uwaga"_qs)) {
          ++Notes;
          EXPECT_GE(W.Top, LastRow) << W.Text.toStdString();
        }
      }
      // The column footer is repeated, so every page shows the whole note of twelve lines.
      EXPECT_EQ(Notes, TallRow ? 0 : 12);
    }
    QStringList Expected;
    for (const TRow &R : Rows)
      Expected << R.Name;
    // Comparing the full lists finds rows that are lost, doubled or out of order, and also a name
    // repeated where the tall row continues on the next page.
    EXPECT_EQ(Names, Expected);
    Expected.clear();
    if (TallRow)
      Expected = Tall.split(u'\n');
    EXPECT_EQ(Order, Expected);
  }
}

TEST_F(ReportOutput, PrintsOnAPdfPrinter) {
  // 70 rows make a full page of 60 and a second one with 10.
  TTableReport T(MakeRows(70));
  QPrinter Printer(QPrinter::HighResolution);
  Printer.setOutputFormat(QPrinter::PdfFormat);
  const QString File = Dir.filePath(QStringLiteral("drukarka.pdf"));
  Printer.setOutputFileName(File);
  T.Report.Print(Printer);
  EXPECT_EQ(PdfInfo(File, QStringLiteral("Pages")), QStringLiteral("2"));
  EXPECT_EQ(PdfInfo(File, QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
  EXPECT_TRUE(PdfText(File, 2).contains(QStringLiteral("Strona 2 z 2")));
}

TEST_F(ReportOutput, PrintingWithoutAPrinterRaisesSayingSo) {
  TTableReport T(MakeRows(3));
  T.Report.Printer.PrinterName = QStringLiteral("Brak-takiej-drukarki");
  EXPECT_FALSE(T.Report.Printer.Available());
  EXPECT_EQ(ErrorOf([&] { T.Report.Print(); }),
            QStringLiteral("The printer \"Brak-takiej-drukarki\" is not installed: the report cannot be printed"));
  // With no name set the default printer is meant, which may exist on the machine running the
  // test, hence the condition below.
  T.Report.Printer.PrinterName.clear();
  if (!T.Report.Printer.Available()) { // a machine without printers: the default is missing too
    EXPECT_EQ(ErrorOf([&] { T.Report.Print(); }), QStringLiteral("No printer is installed: the report cannot be printed"));
  }
  // Set again so that the paper list does not depend on the printers of the machine.
  T.Report.Printer.PrinterName = QStringLiteral("Brak-takiej-drukarki");
  // Without a printer the paper list is the program's paper table, a size of one's own first.
  const auto Papers = T.Report.Printer.Papers();
  ASSERT_EQ(Papers.size(), 67u);
  EXPECT_EQ(Papers[0].Code, 256);
  EXPECT_EQ(T.Report.Printer.PaperCode(QStringLiteral("A4 210 x 297 mm")), 9);
  // Two different values, so that an output left untouched would be noticed.
  double W = 1, H = 2;
  // Landscape swaps the sides: 148 x 210 becomes 210 x 148.
  T.Report.Printer.PaperSizeOf(11, poLandscape, W, H);
  EXPECT_EQ(std::pair(W, H), std::pair(210.0, 148.0));
  // W and H still hold 210 x 148 from the call before, and the same pair is expected for code 256.
  T.Report.Printer.PaperSizeOf(256, poLandscape, W, H);
  EXPECT_EQ(std::pair(W, H), std::pair(210.0, 148.0));
}

TEST_F(ReportOutput, PreviewShowsThePagesAndTurnsThem) {
  TTableReport T(MakeRows(130));
  auto Driver = std::make_shared<GuiTest::TModalDriver>();
  QStringList Seen;
  // The driver runs this script in place of a user while ShowReport has its form open, so it has
  // to be set before the report is shown.
  Driver->Script = [&](TForm &Form) {
    auto *Preview = Form.findChild<QPrintPreviewWidget *>(QStringLiteral("Preview"));
    auto *Label = Form.findChild<QLabel *>(QStringLiteral("LblPage"));
    ASSERT_TRUE(Preview && Label);
    EXPECT_EQ(Preview->pageCount(), 3);
    Seen << Label->text();
    for (const char *Button : {"BtnNext", "BtnNext", "BtnNext", "BtnPrior"}) {
      auto *B = Form.findChild<QPushButton *>(QString::fromLatin1(Button));
      // On the last page the label is noted again whether or not the button could be clicked.
      // Three times next and once back therefore give pages 2, 3, 3 and 2 after the first.
      if (B->isEnabled())
        B->click();
      Seen << Label->text();
    }
    EXPECT_EQ(Preview->currentPage(), 2);
    Form.findChild<QPushButton *>(QStringLiteral("BtnClose"))->click();
    EXPECT_FALSE(Form.isVisible());
  };
  // The runner is in place until the end of the test and has to exist before ShowReport is called.
  TModalRunnerScope Scope(Driver);
  T.Report.ShowReport();
  EXPECT_EQ(Driver->Forms, 1);
  EXPECT_EQ(Seen, (QStringList{QStringLiteral("Strona 1 z 3"), QStringLiteral("Strona 2 z 3"), QStringLiteral("Strona 3 z 3"),
                               QStringLiteral("Strona 3 z 3"), QStringLiteral("Strona 2 z 3")}));
}

TEST_F(ReportOutput, AFailureLeavesAnEarlierFileAsItWas) {
  const QString File = Dir.filePath(QStringLiteral("raport.pdf"));
  QFile F(File);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("earlier");
  F.close();
  TTableReport T(MakeRows(3));
  // The memo now asks for a field the data does not have, so the export fails while the report is
  // being prepared.
  T.Master->FindMemo(QStringLiteral("DName"))->Text = QStringLiteral("[<ds.\"BRAK\">]");
  EXPECT_FALSE(ErrorOf([&] { T.Report.ExportToPdf(File); }).isEmpty());
  // A damaged template is refused before anything is written.
  const QString Template = Dir.filePath(QStringLiteral("zly.fr3"));
  QFile Bad(Template);
  ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
  // The elements are never closed, so this is not well-formed XML.
  Bad.write("<report><page>");
  Bad.close();
  EXPECT_TRUE(ErrorOf([&] { T.Report.LoadFromFile(Template); }).startsWith(QStringLiteral("The report template \"%1\" is damaged").arg(Template)));
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  EXPECT_EQ(F.readAll(), QByteArray("earlier"));
  // The two are the earlier PDF and the template: a failed export must not leave a partial or
  // temporary file behind.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files).size(), 2);
  // A folder that is not there: the error names the file.
  const QString Nowhere = Dir.filePath(QStringLiteral("brak/raport.pdf"));
  // The field is a valid one again, so that only the folder can make the export fail.
  T.Master->FindMemo(QStringLiteral("DName"))->Text = QStringLiteral("[<ds.\"NAME\">]");
  EXPECT_TRUE(ErrorOf([&] { T.Report.ExportToPdf(Nowhere); }).contains(Nowhere));
}

} // namespace
