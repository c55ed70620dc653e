// Table reports of 1,000 rows read from MariaDB through a client-data-set shell with a
// check field, written to PDF and read back by pdftotext: every page's sums and running
// sums against the server's values of the rows that page shows, only the checked rows
// while some are checked, and each group's footer against the server's GROUP BY.

#include "framework/core/CoreTestSupport.h"
#include "framework/ui/DBReportTestSupport.h"
#include "framework/ui/db/ShellOnMariaDB.h"

#include "framework/ui/JDBReportModule.h"
#include "platform/rtl/FormatFloat.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <set>

using namespace DBReportTest;

namespace {

// Amounts are summed as whole cents, so no rounding builds up, and divided only here: 123456
// becomes 1234.56 before formatting. A no-break space from the thousand separator turns into a
// plain one for the search in the page text.
QString Money(int64_t Cents) {
  return FormatFloat(QStringLiteral("#,##0.00"), double(Cents) / 100).replace(QChar(0xA0), QLatin1Char(' '));
}

class DBReportOnMariaDB : public ShellOnMariaDB {
protected:
  TStylesFileScope StylesFile;
  // The fixture holds the report service itself, and TearDown lets it go before the shell it
  // prints from.
  std::shared_ptr<IDBReport> Service = GetInterface<IDBReport>(TDataModuleIntf::CreateRefCounted<TDMDBReport>());
  GuiTest::TDriverScope Driver;
  QTemporaryDir Dir;
  std::map<int, int64_t> Cents; // id -> amount, as the server holds it

  void SetUp() override {
    REQUIRE_TEST_SERVER();
    if (!HavePdfTools())
      GTEST_SKIP() << "pdftotext, pdfinfo or qpdf is missing";
    ConnectWork();
    Conn->ExecSQL(u"DROP TABLE IF EXISTS rep_items"_qs);
    Conn->ExecSQL(u"CREATE TABLE rep_items (id INT PRIMARY KEY, nazwa VARCHAR(40), kwota DOUBLE, kraj VARCHAR(20), "
                  "zazn INT) ENGINE=InnoDB"_qs);
    // The amounts run through negative and positive cents: seq 1 gives 7919 - 30000 = -22081, so
    // -220.81. The countries repeat every four rows, 250 rows each, and every third row is
    // checked, 333 in all.
    Conn->ExecSQL(u"INSERT INTO rep_items SELECT seq, CONCAT('Pozycja ', seq), (CAST(seq AS SIGNED) * 7919 % 100003 - 30000) / 100, "
                  "ELT(1 + seq % 4, 'Austria', 'Belgia', 'Czechy', 'Dania'), seq % 3 = 0 FROM seq_1_to_1000"_qs);
    TMySQLQuery Q;
    Q.SetConnection(Conn);
    // Hundredths are mostly inexact in a DOUBLE, so the server rounds to whole cents first.
    // Cutting the raw product to an integer could lose a cent.
    Q.SetSQL(u"SELECT id, ROUND(kwota * 100) FROM rep_items"_qs);
    Q.Open();
    for (; !Q.Eof(); Q.Next())
      Cents[Q.Fields()[0]->AsInteger()] = int64_t(Q.Fields()[1]->AsFloat());
    NewData(u"repItems"_qs);
    OpenShell(u"i"_qs, u"SELECT i.* FROM rep_items i ORDER BY i.id"_qs);
    ASSERT_EQ(Data->RecordCount(), 1000);
    static_cast<TNumericField *>(Data->FieldByName(u"kwota"_qs))->SetDisplayFormat(u"0.00"_qs);
    // Confirms each modal form the print opens; without a script the print would wait for a user.
    Driver->Script = [](TForm &F) { GuiTest::ClickButton(F, "btOK"); };
  }
  void TearDown() override {
    Service.reset();
    ShellOnMariaDB::TearDown();
  }

  // Prints through the shell to PDF; the pages' texts.
  QStringList Print(const QString &Title) {
    // The target is a folder with a closing slash. The file name comes from the title, so "grupy"
    // is read back as grupy_p1.pdf.
    Service->PrintShell(QStringLiteral("Baza"), Shell, 3, Variant(), Variant(Dir.path() + QLatin1Char('/')), nullptr,
                        Title, QString());
    const QString File = Dir.filePath(Title + QStringLiteral("_p1.pdf"));
    static const QRegularExpression PagesLine(QStringLiteral("^Pages:\\s*(\\d+)"), QRegularExpression::MultilineOption);
    // If pdfinfo prints no page line, the empty capture converts to 0 and the caller gets an empty
    // list.
    const int Pages = PagesLine.match(RunTool(QStringLiteral("pdfinfo"), {File})).captured(1).toInt();
    QStringList Texts;
    for (int P = 1; P <= Pages; ++P)
      Texts << PdfPageText(File, P);
    return Texts;
  }

  // Finds the rows of a page by their names and returns the ids in text order. Duplicates are
  // kept, so a row printed twice raises the row count in the page test.
  static std::vector<int> Ids(const QString &Text) {
    static const QRegularExpression Row(QStringLiteral("Pozycja (\\d+)"));
    std::vector<int> Result;
    for (const auto &M : Row.globalMatch(Text))
      Result.push_back(M.captured(1).toInt());
    return Result;
  }
};

TEST_F(DBReportOnMariaDB, PageAndRunningSumsOfEveryPage) {
  const QStringList Pages = Print(QStringLiteral("wszystkie"));
  ASSERT_GT(Pages.size(), 10);
  // Running is carried from page to page, while Page restarts at zero on each.
  int64_t Running = 0;
  size_t Rows = 0;
  for (int P = 0; P < Pages.size(); ++P) {
    SCOPED_TRACE(P + 1);
    int64_t Page = 0;
    // Expected sums come from the ids found on the page itself, so the test needs no knowledge of
    // where pages break. An id the server never gave makes at() throw.
    for (int Id : Ids(Pages[P]))
      Page += Cents.at(Id);
    Running += Page;
    Rows += Ids(Pages[P]).size();
    EXPECT_TRUE(Pages[P].contains(Money(Page))) << Money(Page).toStdString();
    EXPECT_TRUE(Pages[P].contains(Money(Running))) << Money(Running).toStdString();
    EXPECT_TRUE(Pages[P].contains(QStringLiteral("Strona %1 z %2").arg(P + 1).arg(Pages.size())));
  }
  EXPECT_EQ(Rows, 1000u);
}

TEST_F(DBReportOnMariaDB, OnlyCheckedRowsWhileSomeAreChecked) {
  // OpenShell was given no check field here, so the shell learns it only in this test; the page
  // test prints all the rows although a third have zazn set.
  Shell->TagFieldName = u"zazn"_qs;
  std::set<int> Printed;
  for (const QString &Page : Print(QStringLiteral("zaznaczone")))
    for (int Id : Ids(Page))
      Printed.insert(Id);
  std::set<int> Checked;
  TMySQLQuery Q;
  Q.SetConnection(Conn);
  Q.SetSQL(u"SELECT id FROM rep_items WHERE zazn = 1"_qs);
  Q.Open();
  for (; !Q.Eof(); Q.Next())
    Checked.insert(Q.Fields()[0]->AsInteger());
  // Comparing whole sets catches both an unchecked row that was printed and a checked one left
  // out.
  EXPECT_EQ(Printed, Checked);
  EXPECT_FALSE(Data->Filtered());
}

TEST_F(DBReportOnMariaDB, GroupFootersEqualTheServersGroupBy) {
  Service->SetReportParams(true, true, true, true, false, u"kraj"_qs, QString(), u"id"_qs, Shell);
  // The pages are joined into one text because a group may start on one page and have its footer
  // on another.
  const QString All = Print(QStringLiteral("grupy")).join(u'\n');
  TMySQLQuery Q;
  Q.SetConnection(Conn);
  Q.SetSQL(u"SELECT kraj, ROUND(SUM(kwota) * 100) FROM rep_items GROUP BY kraj ORDER BY kraj"_qs);
  Q.Open();
  int Groups = 0;
  // The search position only moves forward: each header is sought after the previous footer, and
  // each footer after its own header. A group out of the server's order is therefore not found.
  qsizetype At = 0;
  for (; !Q.Eof(); Q.Next(), ++Groups) {
    SCOPED_TRACE(Q.Fields()[0]->AsString().toStdString());
    const qsizetype Header = All.indexOf(QStringLiteral("kraj: ") + Q.Fields()[0]->AsString(), At);
    ASSERT_GE(Header, 0) << "the groups in order";
    const QString Sum = Money(int64_t(Q.Fields()[1]->AsFloat()));
    const qsizetype Footer = All.indexOf(Sum, Header);
    ASSERT_GE(Footer, 0) << Sum.toStdString();
    At = Footer;
  }
  // Guards against a loop that passed because the server returned too few groups; ELT yields four
  // countries.
  EXPECT_EQ(Groups, 4);
}

} // namespace
