// Preparation: page breaks with the master header again on each page and the column
// footer under each page's rows, page and running sums, page totals, stretching in the
// three wrap modes, groups (sums, line numbers, a new page per group), events, the value
// request and the errors. Sums are checked against sums of the rows made here.

#include "ReportTestSupport.h"

#include "ErrorOf.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>
#include <numeric>

using namespace ReportTest;

namespace {

// Prepares table reports built in code and compares the printed texts and positions with values
// worked out from the rows that went in. A test builds its own TTableReport, alters bands, memos,
// data or events, and only then calls PrepareReport, since changes have to be in place when the
// pages are laid out. Results are read back by page and memo name through Items and Texts. Sums
// over rows from MakeRows are added here in whole cents, so the expected side gathers no rounding
// error. The fixture holds the text measurer and the number format for the length of a test, which
// makes exact pixel and text comparisons possible.
class ReportPrepare : public ::testing::Test {
protected:
  TTextMeasurerScope Measurer{std::make_unique<TFixedWidthMeasurer>(6, 12)};
  // Polish settings give the decimal comma that expected texts such as "0,00015" are written with.
  TFormatSettingsScope Settings{TFormatSettings::Polish()};
};

// An A4 page has 277 mm between its 10 mm margins, 1046.9 px at 96 dpi. Less the page footer (20),
// header (20) and column footer (32), 974.9 px remain, or 60 rows of 16 px. A5 landscape has 128
// mm, 483.8 px, which leaves 411.8 px and 25 rows. The counts 60 and 25 fill a page exactly and
// must not open an empty one; no rows at all still give one page with header and footers.
TEST_F(ReportPrepare, BreaksRepeatTheHeaderAndSumEachPage) {
  struct TCase {
    const char *Paper;
    bool Landscape;
    int Rows;
    std::vector<int> RowsPerPage; // worked out by hand from the paper, bands and margins
  } const Cases[] = {
      {"A4", false, 130, {60, 60, 10}}, {"A4", false, 60, {60}},          {"A4", false, 61, {60, 1}},
      {"A4", false, 0, {0}},             {"A5", true, 51, {25, 25, 1}},    {"A5", true, 25, {25}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Paper << (C.Landscape ? " landscape " : " portrait ") << C.Rows);
    const std::vector<TRow> Rows = MakeRows(C.Rows);
    TTableReport T(Rows);
    if (QLatin1String(C.Paper) == QLatin1String("A5")) {
      // The size is entered upright, before SetOrientation. The 25 rows expected in landscape need
      // the 148 mm side to end up as the height.
      T.Report.Page.PaperSize = 11;
      T.Report.Page.PaperWidth = 148;
      T.Report.Page.PaperHeight = 210;
    }
    T.Report.Page.SetOrientation(C.Landscape ? poLandscape : poPortrait);
    T.Report.PrepareReport();
    const int Pages = int(C.RowsPerPage.size());
    ASSERT_EQ(T.Report.PreparedPageCount(), Pages);
    // Positions count from the paper's edge: the 10 mm top margin is 37.8 px, and Bottom is the
    // lower end of the printable area.
    const double Top = 10 * 96 / 25.4, Bottom = Top + T.Report.Page.PrintableHeight();
    int64_t Running = 0;
    // Next is not reset between pages, so a row lost or printed twice at a page break shows as a
    // wrong ID.
    size_t Next = 0;
    for (int P = 0; P < Pages; ++P) {
      SCOPED_TRACE(P + 1);
      const auto Lines = T.Items(P, QStringLiteral("DLine"));
      ASSERT_EQ(int(Lines.size()), C.RowsPerPage[size_t(P)]);
      EXPECT_EQ(T.Texts(P, QStringLiteral("HName")), QStringList{QStringLiteral("Nazwa")});
      int64_t PageSum = 0;
      for (size_t I = 0; I < Lines.size(); ++I, ++Next) {
        EXPECT_EQ(Lines[I].Text, QString::number(Rows[Next].Id));
        EXPECT_NEAR(Lines[I].Top, Top + 20 + 16 * double(I), 1e-3);
        PageSum += Rows[Next].Cents;
      }
      // Running is raised before the footer checks because the running sum under a page includes
      // that page's own rows.
      Running += PageSum;
      const auto Sums = T.Items(P, QStringLiteral("S_A1"));
      ASSERT_EQ(Sums.size(), 1u);
      EXPECT_EQ(Sums[0].Text, Money(PageSum));
      // The column footer follows the last row directly. After the 10 rows of the third A4 page it
      // stands at Top + 180, not at the foot of the page.
      EXPECT_NEAR(Sums[0].Top, Top + 20 + 16 * double(Lines.size()), 1e-3);
      EXPECT_EQ(T.Texts(P, QStringLiteral("S_F1")), QStringList{Money(Running)});
      const auto Footer = T.Items(P, QStringLiteral("MPageCell"));
      ASSERT_EQ(Footer.size(), 1u);
      EXPECT_EQ(Footer[0].Text, QStringLiteral("Strona %1 z %2").arg(P + 1).arg(Pages));
      // The page footer, 20 px high, stays at the bottom of the printable area however few rows
      // the page has.
      EXPECT_NEAR(Footer[0].Top, Bottom - 20, 1e-3);
    }
    EXPECT_EQ(Next, Rows.size());
  }
}

TEST_F(ReportPrepare, SinglePassLeavesThePageTotalUnknown) {
  // 70 rows make two pages, 60 and 10.
  TTableReport T(MakeRows(70));
  T.Report.DoublePass = false;
  T.Report.PrepareReport();
  ASSERT_EQ(T.Report.PreparedPageCount(), 2);
  // The number of pages is known only once a whole pass has been laid out, so with a single pass
  // TotalPages# prints 0.
  EXPECT_EQ(T.Texts(1, QStringLiteral("MPageCell")), QStringList{QStringLiteral("Strona 2 z 0")});
}

TEST_F(ReportPrepare, StretchInTheThreeWrapModes) {
  // Inner width 196 px at 6 px a character: 32 characters a line; lines 12 px, gaps 1 px.
  const QString Long = QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj"); // 2 lines
  // Six words take 29 characters and a seventh would make 34, more than the 32 of a line. Long
  // therefore wraps as 6 + 4 words, and the 20 words of Longer as 6 + 6 + 6 + 2.
  const QString Longer = Long + QLatin1Char(' ') + Long;                                 // 4 lines
  struct TCase {
    const char *Mode;
    bool Stretched, WordWrap;
    TStretchMode Stretch;
    // NameHeight and AmountHeight belong to the first row's cells, RowAdvance to the distance to
    // the next row. Four lines and the two gaps make 4 * 12 + 2 = 50 px.
    double NameHeight, AmountHeight, RowAdvance;
  } const Cases[] = {
      {"no wrap", false, false, TStretchMode::None, 16, 16, 16},
      {"cell", true, true, TStretchMode::ActualHeight, 4 * 12 + 2, 16, 4 * 12 + 2},
      {"row", true, true, TStretchMode::MaxHeight, 4 * 12 + 2, 4 * 12 + 2, 4 * 12 + 2},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Mode);
    std::vector<TRow> Rows = MakeRows(3);
    Rows[0].Name = Longer;
    Rows[1].Name = Long;
    TTableReport T(Rows);
    // The band must stretch as well as the memos: the band's height moves the next row down, while
    // StretchMode decides which cells grow.
    T.Master->Stretched = C.Stretched;
    // Both cells get the same mode, so the amount shows the difference: its single line needs only
    // its own height under ActualHeight, but it takes the row's height under MaxHeight.
    for (const char *Name : {"DName", "DAmount"}) {
      TMemoView *M = T.Master->FindMemo(QString::fromLatin1(Name));
      M->WordWrap = C.WordWrap;
      M->StretchMode = C.Stretch;
    }
    T.Report.PrepareReport();
    const auto Names = T.Items(0, QStringLiteral("DName"));
    const auto Amounts = T.Items(0, QStringLiteral("DAmount"));
    ASSERT_EQ(Names.size(), 3u);
    EXPECT_EQ(Names[0].Height, C.NameHeight);
    EXPECT_EQ(Amounts[0].Height, C.AmountHeight);
    // Even where only the name cell grows, the next row starts below the tallest cell.
    EXPECT_NEAR(Names[1].Top - Names[0].Top, C.RowAdvance, 1e-3);
    // The second row needs two lines: 26 px, or its design height without wrapping.
    const double Second = C.Stretched ? 2 * 12 + 2 : 16;
    EXPECT_NEAR(Names[2].Top - Names[1].Top, Second, 1e-3);
    // One line would need 12 + 2 = 14 px, yet the cell keeps its design height of 16: stretching
    // never makes a cell smaller here.
    EXPECT_EQ(Names[2].Height, 16);
  }
}

TEST_F(ReportPrepare, TallRowsBreakWhereTheyNoLongerFit) {
  // Rows of 4 lines (50 px): (1026.9 - 20 - 32) / 50 = 19 rows a page.
  std::vector<TRow> Rows = MakeRows(40);
  // 33 * 3 + 1 = 100 characters without a space: three lines of 32 hold 96, and the last 4 need a
  // fourth line.
  for (TRow &R : Rows)
    R.Name = QString(QStringLiteral("x")).repeated(33 * 3 + 1);
  TTableReport T(Rows);
  T.Master->Stretched = true;
  TMemoView *Name = T.Master->FindMemo(QStringLiteral("DName"));
  Name->StretchMode = TStretchMode::ActualHeight;
  Name->WordWrap = true; // one word: broken between characters
  T.Report.PrepareReport();
  // A row that does not fit moves to the next page whole. 974.9 px hold 19 rows of 50 px with 24.9
  // px left over, so 40 rows split into 19, 19 and 2.
  ASSERT_EQ(T.Report.PreparedPageCount(), 3);
  EXPECT_EQ(T.Items(0, QStringLiteral("DName")).size(), 19u);
  EXPECT_EQ(T.Items(1, QStringLiteral("DName")).size(), 19u);
  EXPECT_EQ(T.Items(2, QStringLiteral("DName")).size(), 2u);
}

// Group header with the country, group footer with its sum; the line number restarts.
void AddGroups(TTableReport &T, bool NewPage) {
  // The group bands add 18 + 18 px around the rows of each group. A change in the value of
  // Condition ends one group and begins the next.
  TReportBand *GH = T.Report.AddBand(TBandKind::GroupHeader, QStringLiteral("GroupHeader1"));
  GH->Height = 18;
  GH->Condition = QStringLiteral("ds.\"COUNTRY\"");
  GH->StartNewPage = NewPage;
  // The design width of 10 px is too small on purpose of the check: AutoWidth has to replace it
  // with the width of the text.
  T.Memo(GH, "GName", "Kraj: [ds.\"COUNTRY\"]", 0, 10)->AutoWidth = true;
  TReportBand *GF = T.Report.AddBand(TBandKind::GroupFooter, QStringLiteral("GroupFooter1"));
  GF->Height = 18;
  // Printed after the group's last row, Line still holds that row's number and so gives the
  // group's row count.
  T.Memo(GF, "GLine", "dla [Line]", 0, 34);
  // Without a band and a flag, the sum in a group footer runs over the rows of its group.
  T.Sum(T.Memo(GF, "GSum", "[sum(<ds.\"AMOUNT\">)]", 234, 100));
  // LINE restarts with each group, unlike the LINE# the memo starts out with, which the page test
  // above finds running on across pages.
  T.Master->FindMemo(QStringLiteral("DLine"))->Text = QStringLiteral("[LINE]");
}

TEST_F(ReportPrepare, GroupsSumTheirRowsAndRestartTheLineNumber) {
  for (const bool NewPage : {false, true}) {
    SCOPED_TRACE(NewPage ? "a new page per group" : "groups run on");
    // MakeRows gives country number I * 5 / 151, so rows 1 to 30 get the first, 31 to 60 the
    // second, and so on: five groups of 30.
    const std::vector<TRow> Rows = MakeRows(150);
    // The maps are sorted by name, and the countries come in alphabetical order in the rows, so
    // walking the maps later gives the order of printing.
    std::map<QString, int64_t> Sums;
    std::map<QString, int> Counts;
    for (const TRow &R : Rows) {
      Sums[R.Country] += R.Cents;
      ++Counts[R.Country];
    }
    TTableReport T(Rows);
    AddGroups(T, NewPage);
    T.Report.PrepareReport();
    // Collected over all pages before comparing, because a group that runs on may have its header
    // on one page and its footer on the next. Exactly one header per group is expected, so a
    // continued group must not repeat it.
    QStringList Headers, Footers, LineCounts;
    std::vector<int> HeaderPages;
    for (int P = 0; P < T.Report.PreparedPageCount(); ++P) {
      for (const TItem &I : T.Items(P, QStringLiteral("GName"))) {
        Headers << I.Text;
        HeaderPages.push_back(P);
        // The text at 6 px a character plus 4 px for the side gaps: "Kraj: Austria" has 13
        // characters and comes to 82 px.
        EXPECT_EQ(I.Width, I.Text.size() * 6 + 4);
      }
      Footers << T.Texts(P, QStringLiteral("GSum"));
      LineCounts << T.Texts(P, QStringLiteral("GLine"));
      // The first number on a page is not checked, since a page may begin in the middle of a
      // group; the comparison starts with the second.
      const QStringList Lines = T.Texts(P, QStringLiteral("DLine"));
      // Line numbers on a page run on by one, or start again at 1 with a group.
      for (qsizetype I = 1; I < Lines.size(); ++I)
        EXPECT_TRUE(Lines[I].toInt() == Lines[I - 1].toInt() + 1 || Lines[I] == QLatin1String("1")) << Lines.join(',').toStdString();
      // Page sums stay page sums with groups.
      EXPECT_EQ(T.Texts(P, QStringLiteral("S_A1")).size(), 1);
    }
    QStringList WantHeaders, WantFooters, WantCounts;
    for (const auto &[Country, Sum] : Sums) {
      WantHeaders << QStringLiteral("Kraj: ") + Country;
      WantFooters << Money(Sum);
      WantCounts << QStringLiteral("dla %1").arg(Counts[Country]);
    }
    EXPECT_EQ(Headers, WantHeaders);
    EXPECT_EQ(Footers, WantFooters);
    EXPECT_EQ(LineCounts, WantCounts);
    if (NewPage) {
      // 30 rows a group fit a page: each group starts on the next page, under the header.
      EXPECT_EQ(HeaderPages, (std::vector<int>{0, 1, 2, 3, 4}));
      // Run on, the groups need 150 * 16 + 5 * 36 = 2580 px, three pages of 974.9. On pages of
      // their own they need 516 px each, which makes five.
      EXPECT_EQ(T.Report.PreparedPageCount(), 5);
      for (int P = 0; P < 5; ++P)
        EXPECT_NEAR(T.Items(P, QStringLiteral("GName"))[0].Top, 10 * 96 / 25.4 + 20, 1e-3);
    } else
      EXPECT_EQ(T.Report.PreparedPageCount(), 3);
  }
}

TEST_F(ReportPrepare, FunctionsOverPageAndRunningRows) {
  const std::vector<TRow> Rows = MakeRows(75); // pages of 60 and 15 rows
  TTableReport T(Rows);
  // Flag 1 takes the rows of the current page, flag 2 those from the start of the report to the
  // end of the page. The mixed spelling shows that function names ignore case.
  struct TCase {
    const char *Expr;
    int Flag;
  } const Cases[] = {{"MIN", 1}, {"MAX", 1}, {"AVG", 1}, {"COUNT", 1}, {"min", 2}, {"Max", 2}, {"AVG", 2}, {"COUNT", 2}};
  int K = 0;
  for (const TCase &C : Cases) {
    // COUNT takes no field, so its call starts with the band: "[COUNT(MasterData1,1)]" beside
    // "[MIN(<ds."AMOUNT">,MasterData1,1)]".
    const QString Arg = QLatin1String(C.Expr).compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0
                            ? QString()
                            : QStringLiteral("<ds.\"AMOUNT\">,");
    TMemoView *M = T.Memo(T.ColumnFooter, "", "", 0, 10);
    // The number in the memo's name is its index in Cases, which the checks use to find it again.
    M->Name = QStringLiteral("F%1").arg(K++);
    M->Text = QStringLiteral("[%1(%2MasterData1,%3)]").arg(QLatin1String(C.Expr), Arg).arg(C.Flag);
    // Four decimals, because an average of amounts in cents seldom ends on a whole cent.
    M->DisplayFormat = {TFormatKind::Numeric, QStringLiteral("0.0000")};
  }
  T.Report.PrepareReport();
  ASSERT_EQ(T.Report.PreparedPageCount(), 2);
  for (int P = 0; P < 2; ++P) {
    SCOPED_TRACE(P);
    for (size_t I = 0; I < std::size(Cases); ++I) {
      SCOPED_TRACE(Cases[I].Expr);
      // Half-open range of row indexes. On the second page flag 1 gives 60 to 75 and flag 2 gives
      // 0 to 75; on the first page both give 0 to 60.
      const size_t From = Cases[I].Flag == 1 ? size_t(P) * 60 : 0, To = P == 0 ? 60 : 75;
      std::vector<int64_t> V;
      for (size_t R = From; R < To; ++R)
        V.push_back(Rows[R].Cents);
      const QString Name = QString::fromLatin1(Cases[I].Expr).toUpper();
      double Want = 0;
      if (Name == QLatin1String("MIN"))
        Want = double(*std::min_element(V.begin(), V.end())) / 100;
      else if (Name == QLatin1String("MAX"))
        Want = double(*std::max_element(V.begin(), V.end())) / 100;
      else if (Name == QLatin1String("AVG"))
        Want = double(std::accumulate(V.begin(), V.end(), int64_t(0))) / 100 / double(V.size());
      else
        Want = double(V.size());
      EXPECT_EQ(T.Texts(P, QStringLiteral("F%1").arg(I)), QStringList{FormatFloat(QStringLiteral("0.0000"), Want)});
    }
  }
}

TEST_F(ReportPrepare, EventsAndTheValueRequest) {
  TTableReport T(MakeRows(70));
  T.Memo(T.Header, "HTitle", "[Title] / [Nothing] / [PAGE] / [totalpages#]", 400, 100);
  int Firsts = 0, Nexts = 0, PageFooters = 0, BeforeBands = 0;
  QStringList Asked;
  // The data set must already stand on its first record when OnFirst is called, so the handler can
  // read the fields.
  T.ReportData.OnFirst = [&](TReportDataSet *S) {
    EXPECT_EQ(S, &T.ReportData);
    EXPECT_EQ(T.Data->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    ++Firsts;
  };
  T.ReportData.OnNext = [&](TReportDataSet *) { ++Nexts; };
  // The event passes a general report object; the cast yields null for one that is not a band,
  // which then adds nothing.
  T.Report.OnBeforePrint = [&](TReportObject *O) { BeforeBands += dynamic_cast<TReportBand *>(O) != nullptr; };
  T.Report.OnAfterPrint = [&](TReportObject *O) { PageFooters += O->Name == QLatin1String("PageFooter1"); };
  // A name the report cannot resolve is asked for here. Leaving V alone, as for "Nothing", prints
  // empty text and raises no error.
  T.Report.OnGetValue = [&](const QString &Name, Variant &V) {
    Asked << Name;
    if (Name == QLatin1String("Title"))
      V = Variant(QStringLiteral("Zestawienie"));
  };
  T.Report.PrepareReport();
  ASSERT_EQ(T.Report.PreparedPageCount(), 2);
  EXPECT_EQ(T.Texts(1, QStringLiteral("HTitle")), QStringList{QStringLiteral("Zestawienie /  / 2 / 2")});
  // Two passes: each goes through the data once and prints two page footers.
  EXPECT_EQ(Firsts, 2);
  // Moving past the last row counts too: 70 steps in each of the two passes.
  EXPECT_EQ(Nexts, 140);
  EXPECT_EQ(PageFooters, 4);
  // Bands of a pass: 2 headers, 70 rows, 2 column footers, 2 page footers.
  EXPECT_EQ(BeforeBands, 2 * 76);
  EXPECT_TRUE(Asked.contains(QStringLiteral("Nothing")));
}

TEST_F(ReportPrepare, ErrorsNameWhatFailed) {
  struct TCase {
    const char *Text;
    const char *Message;
  } const Cases[] = {
      {"[<ds.\"NOPE\">]", "The memo \"DName\" names the field \"NOPE\" of \"ds\", which the report's data sets lack"},
      {"[<other.\"NAME\">]", "The memo \"DName\" names the field \"NAME\" of \"other\", which the report's data sets lack"},
      {"[SUM(<ds.\"AMOUNT\">,MasterData9,1)]", "The memo \"DName\": the expression \"SUM(<ds.\"AMOUNT\">,MasterData9,1)\" names no data band"},
      {"[SUM(<ds.\"AMOUNT\">,MasterData1,3)]", "The memo \"DName\": the expression \"SUM(<ds.\"AMOUNT\">,MasterData1,3)\" has a flag other than 1 or 2"},
      {"[SUM(ID)]", "The memo \"DName\": the expression \"SUM(ID)\" does not name a field"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text);
    TTableReport T(MakeRows(3));
    T.Master->FindMemo(QStringLiteral("DName"))->Text = QString::fromUtf8(C.Text);
    // The whole message is compared, so it has to name the memo and repeat the field or expression
    // as written.
    EXPECT_EQ(ErrorOf([&] { T.Report.PrepareReport(); }), QString::fromUtf8(C.Message));
    // An error part way must not leave pages behind that look like a finished report.
    EXPECT_EQ(T.Report.PreparedPageCount(), 0);
  }
}

// Totals add the values as they are: nothing is rounded before adding, a large total
// prints, and one beyond the numbers shown is the overflow mark while the rest prints.
TEST_F(ReportPrepare, TotalsHoldTheColumnsValues) {
  // 9.3e14 and 2e15 are totals past the point where amounts kept as 64-bit ten-thousandths would
  // overflow. Three times 0.00005 gives 0.00015, where rounding each value to four places first
  // would give 0.0003. 0.1 + 0.2 - 0.3 leaves about 5.6e-17 in doubles, which must print as zero.
  // 1e308 twice exceeds the range of a double.
  struct TCase {
    std::vector<double> Values;
    const char *Format;
    QString Total;
  } const Cases[] = {
      {{4.6e14, 4.7e14}, "#,##0.00", FormatFloat(u"#,##0.00"_qs, 9.3e14)},
      {{1e15, 1e15}, "0.00", u"2000000000000000,00"_qs},
      {{0.00005, 0.00005, 0.00005}, "0.00000", u"0,00015"_qs},
      {{0.1, 0.2, -0.3}, "0.0000", u"0,0000"_qs},
      {{1e308, 1e308}, "#,##0.00", ReportOverflowMark},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Total.toStdString());
    // The report starts without rows and gets its records directly, because TRow holds whole cents
    // and could not carry 0.00005 or 1e308.
    TTableReport T({});
    for (size_t I = 0; I < C.Values.size(); ++I)
      T.Data->AppendRecord({Variant(int(I)), Variant(u"a"), Variant(C.Values[I]), Variant(u"x")});
    for (const char *Name : {"S_A1", "S_F1"})
      T.ColumnFooter->FindMemo(QLatin1String(Name))->DisplayFormat.FormatStr = QLatin1String(C.Format);
    T.Report.PrepareReport();
    ASSERT_EQ(T.Report.PreparedPageCount(), 1);
    // Everything fits on one page, so the running sum and the page sum must agree.
    EXPECT_EQ(T.Texts(0, u"S_F1"_qs), QStringList{C.Total});
    EXPECT_EQ(T.Texts(0, u"S_A1"_qs), QStringList{C.Total});
    EXPECT_EQ(T.Texts(0, u"DName"_qs).size(), qsizetype(C.Values.size())) << "the rows print";
  }
}

} // namespace

namespace {

TEST_F(ReportPrepare, DeletingAMemoDropsThePreparedPages) {
  TTableReport T(MakeRows(3));
  T.Report.PrepareReport();
  // Makes sure that there are pages to lose, or the check after the deletion would prove nothing.
  ASSERT_EQ(T.Report.PreparedPageCount(), 1);
  T.Master->DeleteMemo(T.Master->FindMemo(QStringLiteral("DName")));
  // Prepared items refer back to their memo, as Items does when it looks up the name, so pages
  // made with the deleted memo cannot be kept.
  EXPECT_EQ(T.Report.PreparedPageCount(), 0);
  // Preparing again has to work without the memo: its column is gone and the other cells of the
  // three rows still print.
  T.Report.PrepareReport();
  EXPECT_TRUE(T.Items(0, QStringLiteral("DName")).empty());
  EXPECT_EQ(T.Texts(0, QStringLiteral("DAmount")).size(), 3);
}

} // namespace
