// The report service: the PDF name and the checked-rows filter, reports of a data set
// and of a shell written to PDF and read back by others (pdftotext, pdfinfo, qpdf),
// the output modes, a cancelled dialog, and the settings kept through a profile store.

#include "DBReportServiceFixture.h"

#include "ErrorOf.h"
#include "framework/core/CoreTestSupport.h"
#include "framework/data/JDataSetShell.h"
#include "framework/ui/JDBFReportDialogs.h"
#include "framework/ui/JDBReportModule.h"
#include "platform/rtl/FormatFloat.h"

#include <QCheckBox>
#include <QDir>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace DBReportTest;

namespace {

// Forbidden characters are replaced one for one, never collapsed, and differently by place. In a
// title each becomes a blank, so "2026/01: raport" gives "2026 01  raport" with two blanks after
// 01, the colon's and the one already there. In the prefix only the part after the last slash
// changes, to "_": "/tmp/a,b;c/out-" stays as it is while "/tmp/r;" becomes "/tmp/r_". With an
// empty title "wynik," ends in two underscores, its own and that of "_p1.pdf".
TEST(DBReportNames, PdfFileName) {
  struct TCase {
    const char *Prefix, *Title, *Expected;
  } const Cases[] = {
      {"", "Sprzedaż 2026/01: raport", "Sprzedaż 2026 01  raport_p1.pdf"},
      {"/tmp/a,b;c/out-", "x+y~z|w", "/tmp/a,b;c/out-x y z w_p1.pdf"},
      {"/tmp/r;", "a,b\\c", "/tmp/r_a b c_p1.pdf"},
      {"wynik,", "", "wynik__p1.pdf"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Title);
    EXPECT_EQ(ReportPdfFileName(QString::fromUtf8(C.Prefix), QString::fromUtf8(C.Title)), QString::fromUtf8(C.Expected));
  }
  // Without an older filter the check stands alone, and the text is compared exactly, including
  // the missing blank before "=".
  EXPECT_EQ(CheckedRowsFilter(QString(), QStringLiteral("ZAZN")), QStringLiteral("ZAZN= 1"));
  // The older filter needs its parentheses because "and" binds tighter than "or": without them a
  // row with A = 1 would pass even when it is not checked.
  EXPECT_EQ(CheckedRowsFilter(QStringLiteral("A = 1 or B = 2"), QStringLiteral("ZAZN")),
            QStringLiteral("(A = 1 or B = 2) and ZAZN = 1"));
}

// Both helpers take their results from the written file through outside tools, not from the
// report's own prepared pages, so a page that was prepared but written wrongly still fails a test.
class DBReportModule : public ReportServiceFixture {
protected:
  // The rows ("Pozycja n") on each page of File.
  static std::vector<std::vector<int>> RowsByPage(const QString &File, int Pages) {
    std::vector<std::vector<int>> Result;
    static const QRegularExpression Row(QStringLiteral("Pozycja (\\d+)"));
    // Tools count pages from 1 and the result from 0. A page without rows still adds an empty
    // list, which keeps index P - 1 matched to page P.
    for (int P = 1; P <= Pages; ++P) {
      std::vector<int> Ids;
      for (const auto &M : Row.globalMatch(PdfPageText(File, P)))
        Ids.push_back(M.captured(1).toInt());
      Result.push_back(Ids);
    }
    return Result;
  }

  static int PdfPages(const QString &File) {
    // pdfinfo prints one property a line, so "^" has to match at each line start. If the line is
    // not found, the empty capture converts to 0 pages.
    static const QRegularExpression Line(QStringLiteral("^Pages:\\s*(\\d+)"), QRegularExpression::MultilineOption);
    return Line.match(RunTool(QStringLiteral("pdfinfo"), {File})).captured(1).toInt();
  }
};

// An amount as pdftotext reads it (the thousands' non-breaking space as a blank).
QString Money(int64_t Cents) {
  // Sums stay in whole cents until this division, so adding many rows brings no rounding error
  // into the expected text.
  return FormatFloat(QStringLiteral("#,##0.00"), double(Cents) / 100).replace(QChar(0xA0), QLatin1Char(' '));
}

TEST_F(DBReportModule, PdfOfADataSetReadByOthers) {
  if (!HavePdfTools())
    GTEST_SKIP() << "pdftotext, pdfinfo or qpdf is missing";
  const std::vector<TRow> Rows = MakeRows(250);
  TClientDataSet *D = MakeData(&Owner, Rows);
  EXPECT_FALSE(Service->PrintDataSet(QStringLiteral("Test"), D, 3, Variant(), Variant(Prefix()), nullptr,
                                     QStringLiteral("Zestawienie: kwoty"), QString()))
      << "False also after a print";
  EXPECT_EQ(Driver->Forms, 1) << "the settings dialog";
  // The title's colon becomes a blank beside the one already there, hence the two blanks in the
  // name.
  const QString File = Prefix() + QStringLiteral("Zestawienie  kwoty_p1.pdf");
  ASSERT_TRUE(QFile::exists(File)) << QDir(Dir.path()).entryList().join(u',').toStdString();
  const int Pages = PdfPages(File);
  // Three pages or more give a page between the first and the last, and running sums that cover
  // more than their own page.
  ASSERT_GE(Pages, 3);
  EXPECT_EQ(Pages, Module.ColumnList()->Report()->PreparedPageCount());
  // Starts at -1 so that a run which reports no exit code cannot pass for success.
  int Exit = -1;
  RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), File}, &Exit);
  EXPECT_EQ(Exit, 0);
  const QString First = PdfPageText(File, 1);
  for (const QString &Label : {QStringLiteral("L.p."), QStringLiteral("Nazwa"), QStringLiteral("Kwota"),
                               QStringLiteral("Kraj"), QStringLiteral("Zestawienie: kwoty"),
                               QStringLiteral("Strona 1 z %1").arg(Pages)})
    EXPECT_TRUE(First.contains(Label)) << Label.toStdString();
  EXPECT_FALSE(First.contains(QStringLiteral("ZAZN"))) << "a hidden field does not print";
  // Every page's page sum and running sum against the rows that page shows.
  const auto ByPage = RowsByPage(File, Pages);
  // The expected sums are built from the row numbers read off each page: number n is looked up as
  // Rows[n - 1], so MakeRows must number its rows from 1 without gaps. Page starts again at 0 on
  // every page, while Running carries on.
  int64_t Running = 0;
  size_t Seen = 0;
  for (int P = 0; P < Pages; ++P) {
    SCOPED_TRACE(P + 1);
    int64_t Page = 0;
    for (int Id : ByPage[size_t(P)])
      Page += Rows[size_t(Id - 1)].Cents;
    Running += Page;
    Seen += ByPage[size_t(P)].size();
    const QString Text = PdfPageText(File, P + 1);
    EXPECT_TRUE(Text.contains(Money(Page))) << Money(Page).toStdString();
    EXPECT_TRUE(Text.contains(Money(Running))) << Money(Running).toStdString();
  }
  // The sums agree with whatever rows a page shows, so a row lost between two pages would go
  // unnoticed there; the total count catches it.
  EXPECT_EQ(Seen, Rows.size());
}

// A shell over the data with the check field, the data set filtered beforehand.
struct TShellCase {
  // Also serves as the report title, and so as the file name, which keeps the two cases' PDFs
  // apart.
  const char *Name;
  bool AnyChecked;
};

TEST_F(DBReportModule, OnlyCheckedRowsPrintWhileSomeAreChecked) {
  if (!HavePdfTools())
    GTEST_SKIP() << "pdftotext, pdfinfo or qpdf is missing";
  // The "or" matters: the check has to be combined with the whole condition, not only with its
  // second half.
  const QString OldFilter = QStringLiteral("KRAJ = 'Austria' or KRAJ = 'Dania'");
  for (const TShellCase &C : {TShellCase{"some checked", true}, TShellCase{"none checked", false}}) {
    SCOPED_TRACE(C.Name);
    std::vector<TRow> Rows = MakeRows(60);
    // With every check cleared, the check field must not narrow the report, or it would come out
    // empty.
    if (!C.AnyChecked)
      for (TRow &R : Rows)
        R.Checked = 0;
    TClientDataSet *D = MakeData(&Owner, Rows);
    D->SetFilter(OldFilter);
    D->SetFiltered(true);
    auto *Shell = new TPersistentDataSetShell(&Owner);
    Shell->SetDataSet(D);
    Shell->TagFieldName = QStringLiteral("ZAZN");
    Service->PrintShell(QStringLiteral("Zaznaczone"), Shell, 3, Variant(), Variant(Prefix()), nullptr,
                        QString::fromLatin1(C.Name), QString());
    const QString File = Prefix() + QString::fromLatin1(C.Name) + QStringLiteral("_p1.pdf");
    ASSERT_TRUE(QFile::exists(File));
    // Sets compare which rows were printed, regardless of order, page or repetition.
    std::set<int> Printed;
    for (const auto &Page : RowsByPage(File, PdfPages(File)))
      Printed.insert(Page.begin(), Page.end());
    std::set<int> Expected;
    for (const TRow &R : Rows)
      if ((R.Country == QLatin1String("Austria") || R.Country == QLatin1String("Dania")) && (!C.AnyChecked || R.Checked))
        Expected.insert(R.Id);
    EXPECT_EQ(Printed, Expected);
    // Printing may change the filter while it runs, but the caller's text and its active state
    // must both be back afterwards.
    EXPECT_EQ(D->Filter(), OldFilter);
    EXPECT_TRUE(D->Filtered());
    EXPECT_EQ(Module.ColumnList()->Shell(), Shell) << "the shell stays the column list's";
  }
}

TEST_F(DBReportModule, ModesWithoutOutputAndACancelledDialog) {
  TClientDataSet *D = MakeData(&Owner, MakeRows(10));
  // These modes build the columns but write no file, unlike 3, which writes a PDF.
  for (int Mode : {7, 8, 9}) {
    SCOPED_TRACE(Mode);
    EXPECT_FALSE(Service->PrintDataSet(QStringLiteral("T"), D, Mode, Variant(), Variant(Prefix()), nullptr,
                                       QStringLiteral("nic"), QString()));
    EXPECT_TRUE(QDir(Dir.path()).isEmpty());
    EXPECT_GT(Module.ColumnList()->Count(), 0) << "the report is built";
  }
  // Cancel: nothing output, filter and settings as they were.
  auto Profile = std::make_shared<TStoredProfile>();
  TServiceScope<IProfile> Scope(ProfileService, Profile);
  // The filter is set but left inactive, so the checks below can tell a restored state from one
  // merely switched on.
  D->SetFilter(QStringLiteral("ID > 2"));
  Driver->Script = [](TForm &F) {
    GuiTest::ClickButton(F, "btCancel");
  };
  // The count is compared with its value just before the call, since the earlier prints may have
  // shown forms too.
  const int Forms = Driver->Forms;
  EXPECT_FALSE(Service->PrintDataSet(QStringLiteral("T"), D, 3, Variant(), Variant(Prefix()), nullptr,
                                     QStringLiteral("anulowany"), QString()));
  EXPECT_EQ(Driver->Forms, Forms + 1);
  EXPECT_TRUE(QDir(Dir.path()).isEmpty());
  EXPECT_EQ(D->Filter(), QStringLiteral("ID > 2"));
  EXPECT_FALSE(D->Filtered());
  EXPECT_EQ(Profile->StoredSaves, 0);
}

TEST_F(DBReportModule, PrintingWithoutAPrinterRaisesSayingSo) {
  // With a printer present the call below would really print.
  if (!QPrinterInfo::availablePrinters().isEmpty())
    GTEST_SKIP() << "a printer is installed";
  TClientDataSet *D = MakeData(&Owner, MakeRows(3));
  const QString Error = ErrorOf([&] {
    Service->PrintDataSet(QStringLiteral("T"), D, 0, Variant(), Variant(), nullptr, QStringLiteral("x"), QString());
  });
  EXPECT_TRUE(Error.contains(QStringLiteral("No printer is installed"))) << Error.toStdString();
  // The error leaves in the middle of printing, so the controls must be enabled on that way out as
  // well.
  EXPECT_FALSE(D->ControlsDisabled()) << "the controls are enabled again";
}

TEST_F(DBReportModule, SettingsKeptThroughTheProfileStore) {
  TClientDataSet *D = MakeData(&Owner, MakeRows(10));
  {
    // Without a profile store nothing is loaded or saved; the settings stay.
    Module.ColumnList()->ShowLP = false;
    Service->PrintDataSet(QStringLiteral("Bez"), D, 7, Variant(), Variant(), nullptr, QStringLiteral("x"), QString());
    EXPECT_FALSE(Module.ColumnList()->ShowLP);
  }
  auto Profile = std::make_shared<TStoredProfile>();
  TServiceScope<IProfile> Scope(ProfileService, Profile);
  Driver->Script = [](TForm &F) {
    auto *Group = F.findChild<QCheckBox *>(QStringLiteral("chGroupActive"));
    // A click flips the box, so this relies on grouping being off beforehand; the field to group
    // by is set before the dialog opens.
    GuiTest::Click(Group, Group->rect().center()); // grouping on, by KRAJ
    auto *Local = F.findChild<QCheckBox *>(QStringLiteral("chLocalLP"));
    GuiTest::Click(Local, Local->rect().center());
    GuiTest::ClickButton(F, "btOK");
  };
  Module.ColumnList()->SetGroup_Field(QStringLiteral("KRAJ"));
  Module.ColumnList()->StyleSetName = Module.ColumnList()->StyleSheet.Sets[3].Name;
  Service->PrintDataSet(QStringLiteral("Ustawienia"), D, 7, Variant(), Variant(), nullptr, QStringLiteral("x"), QString());
  // The settings are stored under the report's name, the style sheet under a separate key that
  // does not contain it.
  ASSERT_TRUE(Profile->Entries.count(QStringLiteral("DBReport_Ustawienia")));
  ASSERT_TRUE(Profile->Entries.count(QStringLiteral("DBReport_Styles")));

  // A fresh service reads them back.
  auto Other = GetInterface<IDBReport>(TDataModuleIntf::CreateRefCounted<TDMDBReport>());
  auto &M = *dynamic_cast<TDMDBReport *>(Other.get());
  M.ColumnList()->SetDataSet(D);
  M.LoadSettings(QStringLiteral("Ustawienia"));
  const TColumnList &L = *M.ColumnList();
  EXPECT_TRUE(L.Group_Active);
  EXPECT_TRUE(L.LocalLP);
  // ShowLP was switched off before the store existed; it gets here because the later print saved
  // the current settings.
  EXPECT_FALSE(L.ShowLP);
  EXPECT_EQ(L.Group_Field(), QStringLiteral("KRAJ"));
  EXPECT_EQ(L.StyleSetName, Module.ColumnList()->StyleSheet.Sets[3].Name);
  EXPECT_EQ(L.Styles, Module.ColumnList()->StyleSheet.Sets[3]);
  EXPECT_EQ(L.StyleSheet, Module.ColumnList()->StyleSheet);
}

TEST_F(DBReportModule, ResetAndSetReportParams) {
  TClientDataSet *D = MakeData(&Owner, MakeRows(3));
  auto *Shell = new TPersistentDataSetShell(&Owner);
  Shell->SetDataSet(D);
  Service->SetReportParams(false, false, true, true, true, QStringLiteral("KRAJ"), QStringLiteral("x"),
                           QStringLiteral("ID"), Shell);
  const TColumnList &L = *Module.ColumnList();
  EXPECT_EQ(L.Shell(), Shell);
  // Only the shell was passed in; the data set comes from it.
  EXPECT_EQ(L.DataSet(), D);
  EXPECT_TRUE(L.Group_Active && L.Group_ShowFooter && L.Group_BreakPage);
  EXPECT_EQ(L.Group_Field(), QStringLiteral("KRAJ"));
  EXPECT_EQ(L.GroupSortFields, QStringLiteral("ID"));
  Service->ResetReportParams();
  // Reset does not simply clear everything: the two sum settings end up on, while grouping ends up
  // off with its field and expression empty.
  EXPECT_TRUE(L.SumAgg_Active && L.SumFolio_Active);
  EXPECT_FALSE(L.Group_Active || L.Group_ShowFooter || L.Group_BreakPage);
  EXPECT_EQ(L.Group_Field(), QString());
  EXPECT_EQ(L.Group_Expr, QString());
  EXPECT_EQ(L.Shell(), Shell) << "kept when none is given";
}

TEST_F(DBReportModule, StartUpStoresTheService) {
  // Cleared first, so that a non-null value later can only come from the initialization.
  DBReport = nullptr;
  DBFReportInitialization();
  EXPECT_TRUE(ReportStylesFileName.endsWith(QStringLiteral("/DBReportStyles.XML")));
  // Set after DBFReportInitialization and before the module starts, so the service starts with the
  // sheet from the source tree.
  ReportStylesFileName = SourceFile("DBReportStyles.XML");
  DBReportModuleInitialization();
  ASSERT_NE(DBReport, nullptr);
  DBReportModuleFinalization();
  EXPECT_EQ(DBReport, nullptr);
}

} // namespace
