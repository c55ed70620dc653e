// The table-report builder under a fixed measurer (6 pixels a character, 12 a line):
// widths, places and page fitting, summed columns, the bands and memo texts it writes,
// the variables it answers and the running values it keeps.

#include "DBReportTestSupport.h"

#include "ErrorOf.h"
#include "framework/core/CoreTestSupport.h"
#include "framework/data/JDBCalc.h"
#include "framework/data/JDBClientShell.h"
#include "framework/ui/JfrxClass.h"
#include "platform/rtl/FormatFloat.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace DBReportTest;

namespace {

// Owner is declared last and so destroyed first, which frees the data sets while the measurer and
// the styles file are still in force. A TColumnList local to a test goes earlier still, so it does
// not outlive the data set it was given.
class DBFReport : public UiFixture {
protected:
  TStylesFileScope StylesFile;
  TTextMeasurerScope Measurer{std::make_unique<TFixedWidthMeasurer>(6, 12)};
  TComponent Owner;

  // A data set of string fields of these display widths.
  TClientDataSet *Fields(const std::vector<int> &Widths) {
    // The defs are named by position, F0, F1 and so on, and must be in place before CreateDataSet,
    // which makes the fields from them. Owner frees the set when the fixture ends.
    auto *D = new TClientDataSet(&Owner);
    for (size_t I = 0; I < Widths.size(); ++I)
      D->FieldDefs().Add(QStringLiteral("F%1").arg(I), ftString, Widths[I]);
    D->CreateDataSet();
    return D;
  }
};

// Converts at 96 pixels an inch and 25.4 mm an inch: 190 mm gives about 718.11 pixels, 180 mm
// about 680.31.
double Pixels(double Millimetres) { return Millimetres * 96 / 25.4; }

// The section lookup finds a name written in small letters. For an unknown name it returns
// ReportSectionCount, one past the last valid index, so a result has to be compared with the count
// before it is used as an index.
TEST_F(DBFReport, SectionTablesAndNames) {
  EXPECT_EQ(SectionStyleName(0), QStringLiteral("Title"));
  EXPECT_EQ(SectionDisplayName(1), QStringLiteral("Nagłowek inf. w tytule"));
  EXPECT_EQ(SectionIndexOf(QStringLiteral("pagefooter")), 5);
  EXPECT_EQ(SectionIndexOf(QStringLiteral("Nic")), ReportSectionCount);
  EXPECT_EQ(RepFrameKindName(TRepFrameKind::rfStyles), QStringLiteral("w zależności od stylu"));
  EXPECT_EQ(WordWrapMemoTypeName(TWordWrapMemoType::wwmtRow), QStringLiteral("całą linię (wiersz)"));
  TfrSectionParams P;
  // The kind names the direction of the lines, not the sides: horizontal lines are the top and
  // bottom edges, vertical ones the left and right.
  P.RepFrameKind = TRepFrameKind::rfkHorizontal;
  EXPECT_EQ(P.FrameSides(), ftTop | ftBottom);
  P.RepFrameKind = TRepFrameKind::rfkVertical;
  EXPECT_EQ(P.FrameSides(), ftLeft | ftRight);
}

// Columns too wide together are narrowed, the widest first, down to eight "0"s (48
// pixels here); only what does not fit even so is left out, and named.
TEST_F(DBFReport, ColumnsFitThePage) {
  // A4 is 210 mm wide, so two margins of 10 mm leave 190.
  const double A4 = Pixels(190);        // A4 portrait, margins of 10 mm
  // A5 on its side is 210 mm wide, so two margins of 15 mm leave 180.
  const double A5Landscape = Pixels(180); // A5 landscape, margins of 15 mm
  // The L.p. column takes 34 pixels, so three columns of 60 put the last at 34 + 120 = 154. Ten
  // columns of 102 need 1020 where 684.11 are free, so each gets 68.41. Twenty columns cannot all
  // have 48 pixels: 684.11 / 48 allows 14, which then share the room at 48.87 each. With widths of
  // 1200 and 60 only the first gives way, to 624.11.
  struct TCase {
    const char *Name;
    bool Landscape;
    std::vector<int> Widths; // characters of 6 pixels
    // FitLast stretches the last column to the right edge when there is room to spare. Once
    // columns have been narrowed the page is already full, so the option makes no difference to
    // those cases.
    bool ShowLP, FitLast;
    int Shown;
    double LastLeft, LastWidth;
  } const Cases[] = {
      {"all fit", false, {10, 10, 10}, true, true, 3, 154, A4 - 154},
      {"all fit, last kept", false, {10, 10, 10}, true, false, 3, 154, 60},
      {"all fit, no L.p.", false, {10, 10, 10}, false, true, 3, 120, A4 - 120},
      {"too wide even narrowed", false, std::vector<int>(20, 10), true, true, 14, 34 + 13 * (A4 - 34) / 14, (A4 - 34) / 14},
      {"narrowed to fit", false, std::vector<int>(10, 17), true, true, 10, 34 + 9 * (A4 - 34) / 10, (A4 - 34) / 10},
      {"narrowed to fit, last kept", false, std::vector<int>(10, 17), true, false, 10, 34 + 9 * (A4 - 34) / 10,
       (A4 - 34) / 10},
      {"narrowed, no L.p.", false, std::vector<int>(10, 17), false, true, 10, 9 * A4 / 10, A4 / 10},
      {"A5 landscape", true, std::vector<int>(10, 17), true, true, 10, 34 + 9 * (A5Landscape - 34) / 10,
       (A5Landscape - 34) / 10},
      {"the widest narrowed first", false, {200, 10}, true, true, 2, A4 - 60, 60},
      {"the widest narrowed first, kept", false, {200, 10}, true, false, 2, A4 - 60, 60},
      {"a few narrow ones kept as they are", false, {120, 5, 120, 5}, true, true, 4, A4 - 30, 30},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TColumnList L;
    // ResetReport comes first because it creates the report whose page is set below and whose
    // width the columns are fitted to.
    L.ResetReport();
    if (C.Landscape) {
      L.Report()->Page = {};
      // The paper is given upright and SetOrientation then turns it, which makes 210 mm the width.
      // Without the turn only 148 - 30 = 118 mm would be left for the columns.
      L.Report()->Page.PaperWidth = 148;
      L.Report()->Page.PaperHeight = 210;
      L.Report()->Page.SetOrientation(poLandscape);
      L.Report()->Page.LeftMargin = L.Report()->Page.RightMargin = 15;
    }
    // Both options have to be set before BuildColumns, which works out the places and widths from
    // them.
    L.ShowLP = C.ShowLP;
    L.FitLastColumn = C.FitLast;
    L.BuildColumns(Fields(C.Widths));
    ASSERT_EQ(L.Count(), int(C.Widths.size()));
    int Shown = 0;
    // X is where the next printed column must begin. Adding up the widths proves that the columns
    // join without gaps or overlaps.
    double X = C.ShowLP ? 34 : 0;
    for (int I = 0; I < L.Count(); ++I) {
      const TColumnInfo &Col = L.Column(I);
      if (!Col.Visible)
        continue;
      ++Shown;
      EXPECT_DOUBLE_EQ(Col.Left, X) << "column " << I;
      X += Col.Width;
    }
    EXPECT_EQ(Shown, C.Shown);
    QStringList LeftOut;
    // Starting at Shown is enough because the printed columns have to be an unbroken run from the
    // first one. That also makes Column(Shown - 1) the last printed column further down.
    for (int I = Shown; I < L.Count(); ++I) {
      EXPECT_FALSE(L.Column(I).Visible) << "every column after the last printed one";
      LeftOut << L.Column(I).DisplayLabel;
    }
    EXPECT_EQ(L.LeftOutColumns(), LeftOut);
    const TColumnInfo &Last = L.Column(Shown - 1);
    EXPECT_NEAR(Last.Left, C.LastLeft, 1e-9);
    EXPECT_NEAR(Last.Width, C.LastWidth, 1e-9);
    EXPECT_LE(X, A4 + 1e-9) << "nothing past the page";
    // A column may end up below 48 pixels only if it was narrower to begin with: 5 characters need
    // 30 and keep them, while 17 characters (102 pixels) may shrink to 48 but no further.
    for (int I = 0; I < Shown; ++I)
      EXPECT_GE(L.Column(I).Width, std::min(48.0, 6.0 * C.Widths[size_t(I)]) - 1e-9) << "column " << I;
    // The width of a "0" is the measurer's 6 pixels, which gives the lower limit of 8 * 6 = 48.
    // The height is the measured line of 12 plus 2.
    EXPECT_EQ(L.ZeroWidth(), 6);
    EXPECT_EQ(L.ZeroHeight(), 14);
  }
}

TEST_F(DBFReport, SummedColumnsAndTheirFunctions) {
  // Aggregate fields are in place before the data set opens.
  auto *D = new TClientDataSet(&Owner);
  for (const auto &[Name, Type] : std::initializer_list<std::pair<const char *, TFieldType>>{
           {"ID", ftInteger}, {"A", ftFloat}, {"B", ftFloat}, {"C", ftInteger}, {"E", ftFloat}, {"T", ftFloat}})
    D->FieldDefs().Add(QLatin1String(Name), Type);
  // The expressions differ in letter case and one starts with a space, yet the columns must report
  // MIN, COUNT, AVG and MAX: the function name is trimmed and put in capitals.
  const std::pair<const char *, const char *> Aggregates[] = {
      {"AG_B", "min(B)"}, {"AG_C", " Count(C)"}, {"AG_E", "Avg(E)"}, {"AG_A", "max(A)"}};
  std::map<QString, TField *> AggregateOf;
  for (const auto &[Name, Expr] : Aggregates) {
    auto *A = new TAggregateField(D);
    // Cutting off the three characters of "AG_" leaves the name of the summed field as the key, so
    // AG_B is found under B when the links are made.
    AggregateOf[QLatin1String(Name).mid(3)] = A;
    A->SetFieldName(QLatin1String(Name));
    A->SetExpression(QLatin1String(Expr));
    A->SetDataSet(D);
  }
  D->CreateDataSet();
  // Formats belong to the field objects, which can be looked up by name once the data set has been
  // created. A's "0.00" comes back from the column as "#,##0.00", while T's format is carried over
  // unchanged and marks the column as a duration.
  static_cast<TNumericField *>(D->FieldByName(QStringLiteral("A")))->SetDisplayFormat(QStringLiteral("0.00"));
  static_cast<TNumericField *>(D->FieldByName(QStringLiteral("T")))->SetDisplayFormat(QStringLiteral("TH#d\"0\"#Fmt2#pd"));
  auto *Shell = new TClientDataSetBrowseShell(&Owner);
  Shell->SetDataSet(D);
  // ID and T stay without a link on purpose of the table below: T must then be summed with plain
  // SUM because it is numeric, and ID must not be summed although it is an integer.
  for (const char *F : {"A", "B", "C", "E"})
    Shell->AggLinkFields()->LinkFields(D->FieldByName(QLatin1String(F)), AggregateOf[QLatin1String(F)]);
  struct TCase {
    const char *Field;
    bool Summed;
    const char *Function, *Format;
    bool Duration;
  } const Cases[] = {
      {"ID", false, "SUM", "", false},    {"A", true, "MAX", "#,##0.00", false}, {"B", true, "MIN", "", false},
      {"C", true, "COUNT", "", false},   {"E", true, "AVG", "", false},          {"T", true, "SUM", "TH#d\"0\"#Fmt2#pd", true},
  };
  TColumnList L;
  L.ResetReport();
  // The shell brings its data set along, so no SetDataSet is needed, and BuildColumns can be
  // called without an argument.
  L.SetShell(Shell);
  EXPECT_EQ(L.DataSet(), D);
  L.BuildColumns();
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Field);
    const TColumnInfo *Col = L.FindColumn(QLatin1String(C.Field));
    ASSERT_NE(Col, nullptr);
    EXPECT_EQ(Col->Summed, C.Summed);
    // The function counts only for a summed column, so the "SUM" in the row for ID is not
    // compared.
    if (C.Summed) {
      EXPECT_EQ(Col->AggFunction, QLatin1String(C.Function));
    }
    EXPECT_EQ(Col->DisplayFormat, QString::fromUtf8(C.Format));
    EXPECT_EQ(Col->IsDuration, C.Duration);
  }
  // Without the numeric option only linked columns are summed.
  TColumnList Plain;
  // The option must be off before BuildColumns decides which columns are summed. T then loses its
  // sum, while A keeps its own through the link.
  Plain.PrintNumericFieldAsSummary = false;
  Plain.ResetReport();
  Plain.SetShell(Shell);
  Plain.BuildColumns();
  EXPECT_FALSE(Plain.FindColumn(QStringLiteral("T"))->Summed);
  EXPECT_TRUE(Plain.FindColumn(QStringLiteral("A"))->Summed);

  // The sum cells: the COUNT form with the row flag, the others over the field.
  L.BuildBands();
  TReport &R = *L.Report();
  auto TextOf = [&](const TColumnInfo *Col, bool Running) {
    const TMemoView *M = Running ? Col->RunningSumMemo : Col->PageSumMemo;
    return M ? M->Text : QStringLiteral("<none>");
  };
  // The last argument separates the two sums: 1 for the page total, 2 for the running total. COUNT
  // takes no field, only the band whose rows it counts.
  EXPECT_EQ(TextOf(L.FindColumn(QStringLiteral("C")), true), QStringLiteral("[COUNT(MasterData1,2)]"));
  EXPECT_EQ(TextOf(L.FindColumn(QStringLiteral("C")), false), QStringLiteral("[COUNT(MasterData1,1)]"));
  EXPECT_EQ(TextOf(L.FindColumn(QStringLiteral("A")), false),
            QStringLiteral("[MAX(<frxDBDataset_Internal.\"A\">,MasterData1,1)]"));
  EXPECT_EQ(L.FindColumn(QStringLiteral("A"))->PageSumMemo->DisplayFormat.FormatStr, QStringLiteral("#,##0.00"));
  EXPECT_EQ(TextOf(L.FindColumn(QStringLiteral("ID")), false), QString());
  // The column holds a pointer to the report's own memo, not to a copy, so a change made through
  // either one shows in both.
  EXPECT_EQ(R.FindMemo(L.FindColumn(QStringLiteral("ID"))->PageSumMemo->Name), L.FindColumn(QStringLiteral("ID"))->PageSumMemo);
}

// The texts of the memos of a band, left to right.
QStringList BandTexts(const TReport &R, const char *Band) {
  QStringList L;
  // Band must name a band the report has, since the result is used directly. Hidden memos are left
  // out, which is how a cell that is switched off disappears from the list.
  const TReportBand *B = R.FindBand(QLatin1String(Band));
  std::vector<const TMemoView *> Memos;
  for (int I = 0; I < B->MemoCount(); ++I)
    if (B->Memo(I)->Visible)
      Memos.push_back(B->Memo(I));
  // Sorting by Top first keeps rows of memos one after another when a band has more than one row.
  // Memos at the same place stay in the order the band holds them.
  std::stable_sort(Memos.begin(), Memos.end(), [](auto *A, auto *C) { return A->Top < C->Top || (A->Top == C->Top && A->Left < C->Left); });
  for (const TMemoView *M : Memos)
    L << M->Text;
  return L;
}

TEST_F(DBFReport, BandsWithAndWithoutGrouping) {
  const QString DS = QStringLiteral("frxDBDataset_Internal");
  // The grouped case with LocalLP numbers its rows with [LINE] where the ungrouped one has
  // [LINE#]. Empty strings in GroupFooter stand for cells that exist without text, so they keep
  // the count equal to the number of columns.
  struct TCase {
    const char *Name;
    bool Group, ShowLP, LocalLP, Label;
    QStringList Header, Data, GroupHeader, GroupFooter;
    bool PageSums;
  } const Cases[] = {
      {"no grouping", false, true, false, true,
       {"L.p.", "ID", "Nazwa", "Kwota", "Kraj"},
       {"[LINE#]", "[<frxDBDataset_Internal.\"ID\">]", "[<frxDBDataset_Internal.\"NAZWA\">]",
        "[<frxDBDataset_Internal.\"KWOTA\">]", "[<frxDBDataset_Internal.\"KRAJ\">]"},
       {}, {}, true},
      {"grouped by a field", true, true, true, true,
       {"L.p.", "ID", "Nazwa", "Kwota", "Kraj"},
       {"[LINE]", "[<frxDBDataset_Internal.\"ID\">]", "[<frxDBDataset_Internal.\"NAZWA\">]",
        "[<frxDBDataset_Internal.\"KWOTA\">]", "[<frxDBDataset_Internal.\"KRAJ\">]"},
       {"Kraj: [frxDBDataset_Internal.\"KRAJ\"]"},
       {"dla [Line]", "", "", "[sum(<frxDBDataset_Internal.\"KWOTA\">)]", ""}, false},
      {"grouped, no label, no L.p.", true, false, false, false,
       {"ID", "Nazwa", "Kwota", "Kraj"},
       {"[<frxDBDataset_Internal.\"ID\">]", "[<frxDBDataset_Internal.\"NAZWA\">]",
        "[<frxDBDataset_Internal.\"KWOTA\">]", "[<frxDBDataset_Internal.\"KRAJ\">]"},
       {"[frxDBDataset_Internal.\"KRAJ\"]"},
       {"", "", "[sum(<frxDBDataset_Internal.\"KWOTA\">)]", ""}, false},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TClientDataSet *D = MakeData(&Owner, MakeRows(5));
    // Each case needs its own list, because building with grouping clears SumFolio_Active in the
    // list and the next case would inherit that.
    TColumnList L;
    L.ResetReport();
    L.SetDataSet(D);
    L.ShowLP = C.ShowLP;
    L.LocalLP = C.LocalLP;
    L.Group_Active = C.Group;
    // Set after the data set, against which Group_Field() checks the name, and before the build,
    // which writes the field into the group bands.
    L.SetGroup_Field(QStringLiteral("KRAJ"));
    L.Group_ShowFieldLabelInHeader = C.Label;
    L.BuildColumns();
    L.BuildBands();
    const TReport &R = *L.Report();
    EXPECT_EQ(BandTexts(R, "MasterHeader1"), C.Header);
    EXPECT_EQ(BandTexts(R, "MasterData1"), C.Data);
    EXPECT_EQ(R.FindBand(QStringLiteral("MasterData1"))->DataSet, L.ReportDataSet());
    const TReportBand *GH = R.FindBand(QStringLiteral("GroupHeader1"));
    EXPECT_EQ(GH->Visible, C.Group);
    // The group header is not removed when grouping is off, only hidden. Its condition 1=0 has the
    // same value on every row, so no row can start a new group.
    EXPECT_EQ(GH->Condition, C.Group ? DS + QStringLiteral(".\"KRAJ\"") : QStringLiteral("1=0"));
    // The group texts are compared only when grouping is on, so the empty lists of the first case
    // make no claim about the hidden bands.
    if (C.Group) {
      EXPECT_EQ(BandTexts(R, "GroupHeader1"), C.GroupHeader);
      EXPECT_EQ(BandTexts(R, "GroupFooter1"), C.GroupFooter);
    }
    EXPECT_EQ(R.FindBand(QStringLiteral("GroupFooter1"))->Visible, C.Group);
    EXPECT_EQ(L.SumFolio_Active, C.PageSums) << "grouping switches page sums off for good";
    const QStringList Footer = BandTexts(R, "ColumnFooter1");
    // Both sums run over the same field and band and differ only in the final flag. The running
    // one must be there in each case, the page one only without grouping.
    const QString Page = QStringLiteral("[SUM(<%1.\"KWOTA\">,MasterData1,1)]").arg(DS);
    const QString Running = QStringLiteral("[SUM(<%1.\"KWOTA\">,MasterData1,2)]").arg(DS);
    EXPECT_EQ(Footer.contains(Page), C.PageSums);
    EXPECT_TRUE(Footer.contains(Running));
    EXPECT_EQ(Footer.first(), QStringLiteral("[SumText]"));
  }
}

TEST_F(DBFReport, PageFooterTexts) {
  // The total number of pages is known only after a first pass, so the "z [TotalPages#]" part is
  // written only for a double-pass report.
  struct TCase {
    bool DoublePass;
    const char *PageCell;
  } const Cases[] = {{true, "Strona [Page#] z [TotalPages#]"}, {false, "Strona [Page]"}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.DoublePass);
    TColumnList L;
    L.ResetReport();
    // BuildBands chooses the page text by this flag, so it has to be set before the build.
    L.Report()->DoublePass = C.DoublePass;
    L.SetDataSet(MakeData(&Owner, MakeRows(3)));
    L.BuildColumns();
    L.BuildBands();
    const TReport &R = *L.Report();
    // A footer row is 0.38 cm, about 14.36 pixels. The page cell is 3.5 cm, about 132.28, so with
    // one pixel kept free at the right edge the footer text is left 718.11 - 132.28 - 1 = 584.83.
    const double W = Pixels(190), H = 0.38 * 96 / 2.54;
    const TMemoView *Footer = R.FindMemo(QStringLiteral("MFooterText"));
    const TMemoView *Cell = R.FindMemo(QStringLiteral("MPageCell"));
    const TMemoView *Signature = R.FindMemo(QStringLiteral("MReport_Signature"));
    ASSERT_TRUE(Footer && Cell && Signature);
    EXPECT_EQ(Footer->Text, QStringLiteral("[FooterText]"));
    EXPECT_NEAR(Footer->Width, W - 3.5 * 96 / 2.54 - 1, 1e-9);
    EXPECT_NEAR(Cell->Left, Footer->Width, 1e-9);
    EXPECT_NEAR(Cell->Left + Cell->Width, W - 1, 1e-9);
    EXPECT_EQ(Cell->Text, QLatin1String(C.PageCell));
    EXPECT_EQ(Cell->HAlign, THAlign::Right);
    EXPECT_EQ(Cell->Font.Name(), QStringLiteral("Tahoma"));
    EXPECT_NEAR(Signature->Top, H + 2, 1e-9);
    EXPECT_EQ(Signature->Font.Name(), QStringLiteral("Times New Roman"));
    for (const TMemoView *M : {Footer, Cell, Signature}) {
      EXPECT_FALSE(M->WordWrap);
      EXPECT_EQ(M->GapX, 4);
    }
    // Two rows, the footer text with the page number and the signature under it, each with 2
    // pixels added: about 32.72 in all.
    EXPECT_NEAR(R.FindBand(QStringLiteral("PageFooter1"))->Height, H + 2 + H + 2, 1e-9);
    const TMemoView *Last = R.FindMemo(QStringLiteral("MLastPageText"));
    EXPECT_NEAR(Last->Left, W - Last->Width - 1, 1e-9);
    EXPECT_NEAR(R.FindMemo(QStringLiteral("MSumText"))->Width, W - Last->Width, 1e-9);
  }
}

TEST_F(DBFReport, WithoutPageNumbersThePageCellIsBlank) {
  TColumnList L;
  L.ResetReport();
  // The cell is kept and given a single space, so code that looks it up by name still finds it.
  L.PrintPageNo = false;
  L.SetDataSet(MakeData(&Owner, MakeRows(3)));
  L.BuildColumns();
  L.BuildBands();
  EXPECT_EQ(L.Report()->FindMemo(QStringLiteral("MPageCell"))->Text, QStringLiteral(" "));
}

class TFixedSignature : public IReportSignature {
public:
  QString GetSignatureText() override { return QStringLiteral("Klient: ACME"); }
};

TEST_F(DBFReport, Variables) {
  // Declared before the list so that the signature stays in place for as long as the list may ask
  // for it.
  TServiceScope<IReportSignature> Sig(ReportSignature, std::make_shared<TFixedSignature>());
  TClientDataSet *D = MakeData(&Owner, MakeRows(4));
  TColumnList L;
  L.ResetReport();
  L.SetDataSet(D);
  L.BuildColumns();
  L.BuildBands();
  L.Report()->PrepareReport(); // the running values over all four rows
  // Summing whole cents as integers keeps the expected total exact; it is divided by 100 only
  // once, for the text.
  int64_t Total = 0;
  for (const TRow &R : MakeRows(4))
    Total += R.Cents;
  const QString Money = FormatFloat(QStringLiteral("#,##0.00"), double(Total) / 100);
  // The signature ends with the current year, so the expected text takes it from the clock too.
  const QString Year = QString::number(QDate::currentDate().year());
  // The rows are asked in order of one and the same list. report_signature is answered in small
  // letters here and in capitals below, while sumtext, asked after SumText, gets no value. AGG
  // before a field name gives its total so far and AGGF the total of the current page; for a name
  // that is no column there is no answer.
  struct TCase {
    const char *Name;
    QString Value; // "<none>": no value
  } const Cases[] = {
      {"pageclientinfo", QStringLiteral("Klient: ACME")},
      {"SUMTEXT_VISIBLE", QStringLiteral("True")},
      {"report_signature", QStringLiteral("Raport tabelaryczny/6 wer. 6.0.0.0/wydruk: Quistra ") + Year},
      {"FilterMemo1", QString()},
      {"SumText", QStringLiteral("Suma folio i narastająco ")},
      {"sumtext", QStringLiteral("<none>")},
      {"Title", QStringLiteral("Raport tabelaryczny")},
      {"RECNO#", QStringLiteral("4")},
      {"RECNO", QStringLiteral("4")},
      {"AGGKWOTA", Money},
      {"AGGFKWOTA", QStringLiteral("0,00")}, // cleared after the last page footer
      {"AGGNIC", QStringLiteral("<none>")},
      {"Nieznana", QStringLiteral("<none>")},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // V is new for each row, so a value left from the row before cannot pass for an answer.
    // VarIsEmpty then separates "no value" from an empty text such as that of FilterMemo1.
    Variant V;
    L.GetValue(QLatin1String(C.Name), V);
    EXPECT_EQ(VarIsEmpty(V) ? QStringLiteral("<none>") : V.AsString(), C.Value);
  }
  // The title is read when it is asked for, so a change made after the bands are built still
  // counts.
  L.Title = QStringLiteral("Sprzedaż");
  Variant V;
  L.GetValue(QStringLiteral("Title"), V);
  EXPECT_EQ(V.AsString(), QStringLiteral("Sprzedaż"));
  // Place markers in the report's own name are text, not places.
  L.Report()->Name = QStringLiteral("Zysk %3 na %1");
  // Had the text been put together by chained QString::arg calls, the %1 and %3 inside the name
  // would be taken for places by the next call and be replaced.
  L.GetValue(QStringLiteral("REPORT_SIGNATURE"), V);
  EXPECT_EQ(V.AsString(), QStringLiteral("Zysk %3 na %1/6 wer. 6.0.0.0/wydruk: Quistra ") + Year);
}

TEST_F(DBFReport, RunningValuesCountEveryRowAndPageTotalsRestart) {
  // Enough rows to run over more than one page; with a single page the restart of the page totals
  // could not be seen.
  const std::vector<TRow> Rows = MakeRows(150);
  TClientDataSet *D = MakeData(&Owner, Rows);
  TColumnList L;
  L.ResetReport();
  L.SetDataSet(D);
  L.BuildColumns();
  L.BuildBands();
  // The page totals as each page footer prints, against the rows of that page.
  std::vector<QString> PageTotals;
  // The handler already in place is kept and called last. The page total has to be read before it
  // runs, since the total starts again once the footer has been printed.
  auto After = L.Report()->OnAfterPrint;
  L.Report()->OnAfterPrint = [&](TReportObject *Sender) {
    // The event comes for other report objects as well, so the cast and the kind pick out the page
    // footers.
    if (auto *B = dynamic_cast<TReportBand *>(Sender); B && B->Kind == TBandKind::PageFooter) {
      Variant V;
      L.GetValue(QStringLiteral("AGGFKWOTA"), V);
      PageTotals.push_back(V.AsString());
    }
    After(Sender);
  };
  L.Report()->PrepareReport();
  const int Pages = L.Report()->PreparedPageCount();
  ASSERT_GT(Pages, 1);
  ASSERT_EQ(int(PageTotals.size()), Pages * 2) << "two passes";
  // Rows per page from the prepared data cells (the ordinal column's memo).
  const QString LineMemo = L.Report()->FindBand(QStringLiteral("MasterData1"))->Memo(0)->Name;
  // Row runs on across the pages: each page takes up the source rows where the one before stopped,
  // and at the end it must equal the number of rows.
  size_t Row = 0;
  for (int P = 0; P < Pages; ++P) {
    int64_t Sum = 0;
    for (const TPreparedItem &It : L.Report()->PreparedItems(P))
      if (L.Report()->PreparedMemo(It.Memo)->Name == LineMemo)
        Sum += Rows[Row++].Cents;
    // The first Pages entries come from the first pass, so page P of the second pass is entry
    // Pages + P. With three pages, page 0 is entry 3.
    EXPECT_EQ(PageTotals[size_t(Pages + P)], FormatFloat(QStringLiteral("#,##0.00"), double(Sum) / 100)) << "page " << P;
  }
  EXPECT_EQ(Row, Rows.size());
  // 150 and not 300, although the report ran twice: the passes do not add up.
  EXPECT_EQ(L.RecordCounter(), 150) << "the first record counts too";
  int64_t Total = 0;
  for (const TRow &R : Rows)
    Total += R.Cents;
  EXPECT_NEAR(double(L.FindColumn(QStringLiteral("KWOTA"))->Total), double(Total) / 100, 1e-6);
}

// The builder's own totals add the values as they are: a large total is kept, small
// values are not rounded away, and one beyond the numbers shown is the overflow mark.
TEST_F(DBFReport, TotalsKeepTheColumnsValues) {
  // 0.00005 three times is 0.00015, which would vanish if the values were rounded to cents on the
  // way. 1e308 twice is beyond the largest double, about 1.8e308, and must show the mark instead
  // of a number.
  struct TCase {
    std::vector<double> Values;
    const char *Format;
    QString Text;
  } const Cases[] = {
      {{1e15, 1e15}, "0.00", FormatFloat(u"#,##0.00"_qs, 2e15)}, // "0.00" sums as "#,##0.00"
      {{0.00005, 0.00005, 0.00005}, "0.00000", u"0,00015"_qs},
      {{1e308, 1e308}, "0.00", ReportOverflowMark},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text.toStdString());
    TClientDataSet *D = MakeClientDataSet(&Owner, {{"DUZA", ftFloat}});
    for (double V : C.Values)
      D->AppendRecord({Variant(V)});
    static_cast<TNumericField *>(D->Fields()[0])->SetDisplayFormat(QLatin1String(C.Format));
    TColumnList L;
    L.ResetReport();
    L.SetDataSet(D);
    L.BuildColumns();
    L.BuildBands();
    L.Report()->PrepareReport();
    Variant V;
    L.GetValue(u"AGGDUZA"_qs, V);
    EXPECT_EQ(V.AsString(), C.Text);
    // The sum cells of the page show the same.
    QStringList Sums;
    for (const TPreparedItem &It : L.Report()->PreparedItems(0))
      if (L.Report()->PreparedMemo(It.Memo)->Name.startsWith(u"S_"))
        Sums << L.Report()->PreparedText(0, It);
    EXPECT_EQ(Sums, (QStringList{C.Text, C.Text}));
  }
}

TEST_F(DBFReport, StyleSheetAndStyleSets) {
  TColumnList L;
  ASSERT_EQ(L.StyleSheet.Sets.size(), 7u);
  EXPECT_EQ(L.StyleSheet.Sets[0].Name, QStringLiteral("Standardowy Quistra"));
  EXPECT_EQ(L.Styles.Name, QStringLiteral("Standardowy Quistra"));
  for (int I = 0; I < ReportSectionCount; ++I)
    EXPECT_NE(L.Styles.Find(SectionStyleName(I)), nullptr) << I;
  // A set named "Domyślny" leaves the sheet once applied; an unknown name takes the first.
  TReportStyles Default = L.StyleSheet.Sets[1];
  Default.Name = QStringLiteral("Domyślny");
  L.StyleSheet.Sets.push_back(Default);
  L.StyleSetName = QStringLiteral("Nie ma takiego");
  // Applying does two things: it drops the "Domyślny" set from the sheet and copies the chosen
  // set, or the first if the name is unknown, into Styles.
  L.ApplyStyleSet();
  EXPECT_EQ(L.Styles.Name, QStringLiteral("Standardowy Quistra"));
  EXPECT_EQ(L.StyleSheet.IndexOf(QStringLiteral("Domyślny")), -1);
  L.StyleSetName = L.StyleSheet.Sets[2].Name;
  L.ApplyStyleSet();
  EXPECT_EQ(L.Styles, L.StyleSheet.Sets[2]);
}

TEST_F(DBFReport, AMissingOrDamagedStyleFileLeavesTheSheetEmptyWithTheBox) {
  QTemporaryDir Dir;
  const QString Damaged = Dir.filePath(QStringLiteral("DBReportStyles.XML"));
  QFile F(Damaged);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("<styleSheet><styleSet name=\"x\"><style");
  // Closing writes out the buffered text, so the list reads the broken XML rather than an empty
  // file.
  F.close();
  for (const QString &Name : {Dir.filePath(QStringLiteral("brak.XML")), Damaged}) {
    SCOPED_TRACE(Name.toStdString());
    // Both scopes must stand before the list is made, since its constructor reads the file and
    // shows the box.
    TStylesFileScope File(Name);
    auto Gui = std::make_shared<TRecordingGuiSupport>();
    TServiceScope<IGuiSupport> GuiScope(GuiSupport, Gui);
    TColumnList L;
    EXPECT_TRUE(L.StyleSheet.Sets.empty());
    ASSERT_EQ(Gui->Calls.size(), 1);
    // A damaged file is reported with the same message as a missing one, with its full path.
    EXPECT_TRUE(Gui->Calls[0].startsWith(QStringLiteral("ShowInfoHelp(Brak pliku: ") + Name)) << Gui->Calls[0].toStdString();
    EXPECT_NE(L.Styles.Find(QStringLiteral("Header")), nullptr) << "the styles of the constructor stay";
  }
}

TEST_F(DBFReport, GroupFieldAndCandidates) {
  TClientDataSet *D = MakeData(&Owner, MakeRows(8));
  TColumnList L;
  L.ResetReport();
  L.SetDataSet(D);
  QStringList Labels;
  // The labels are what the user sees, the fields what is stored. ZAZN is offered for grouping
  // although the bands print no column for it.
  for (const auto &[Label, Field] : L.GroupFieldCandidates())
    Labels << Label;
  EXPECT_EQ(Labels, (QStringList{"ID", "Nazwa", "Kwota", "Kraj", "ZAZN"}));
  L.SetGroup_Field(QStringLiteral("NIE_MA"));
  EXPECT_EQ(L.Group_Field(), QString()) << "a field the data set lacks reads as empty";
  // Set before the group field, because choosing the field is what sorts the data; nothing is
  // built or printed before the order is checked below.
  L.GroupSortFields = QStringLiteral("KWOTA");
  L.SetGroup_Field(QStringLiteral("KRAJ"));
  EXPECT_EQ(L.Group_Field(), QStringLiteral("KRAJ"));
  // Sorted by the country, then the amount.
  QString PrevCountry;
  double PrevAmount = 0;
  for (D->First(); !D->Eof(); D->Next()) {
    const QString Country = D->FieldByName(QStringLiteral("KRAJ"))->AsString();
    const double Amount = D->FieldByName(QStringLiteral("KWOTA"))->AsFloat();
    EXPECT_TRUE(PrevCountry < Country || (PrevCountry == Country && PrevAmount <= Amount));
    PrevCountry = Country;
    PrevAmount = Amount;
  }
}

TEST_F(DBFReport, TheShippedTemplateIsTheBuiltInOne) {
  QFile F(SourceFile("DBReport_.fr3"));
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  // The two texts must agree character for character, so an edit to the file has to be made in the
  // built-in text as well, and the other way round.
  EXPECT_EQ(QString::fromUtf8(F.readAll()), BuiltInReportTemplate());
  TReport R;
  R.LoadFromText(BuiltInReportTemplate());
  // The builder and these tests find bands and memos by name, so a template that renames one of
  // them breaks the lookup.
  for (const char *Band : {"MasterHeader1", "MasterData1", "GroupHeader1", "GroupFooter1", "ColumnFooter1", "PageFooter1"})
    EXPECT_NE(R.FindBand(QLatin1String(Band)), nullptr) << Band;
  for (const char *Memo : {"MSumText", "MLastPageText", "MTitle", "MFilterMemo", "MPageClientInfo"})
    EXPECT_NE(R.FindMemo(QLatin1String(Memo)), nullptr) << Memo;
}

TEST_F(DBFReport, ADamagedTemplateRaisesNamingTheFile) {
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("zly.fr3"));
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("<report><page><band kind=\"nic\"");
  F.close();
  TColumnList L;
  // ResetReport is what loads the template, so the file name has to be set before it, and the
  // error comes from there.
  L.TemplateFile = Name;
  const QString Error = ErrorOf([&] { L.ResetReport(); });
  EXPECT_TRUE(Error.contains(Name)) << Error.toStdString();
}

TEST_F(DBFReport, MemoClassFormattedEvent) {
  JfrxClassInitialization();
  EXPECT_TRUE(IsMemoClassRegistered(QStringLiteral("tjmfrxmemoview")));
  // Finalization takes the registration back. The name is found in any letter case while it is
  // registered.
  JfrxClassFinalization();
  EXPECT_FALSE(IsMemoClassRegistered(QStringLiteral("TjmfrxMemoView")));
  // Duration sums show as durations, or "(brak)" without a value.
  TClientDataSet *D = MakeClientDataSet(&Owner, {{"CZAS", ftFloat}});
  static_cast<TNumericField *>(D->FieldByName(QStringLiteral("CZAS")))->SetDisplayFormat(QStringLiteral("TH#Fmt2"));
  TColumnList L;
  L.ResetReport();
  L.SetDataSet(D);
  L.BuildColumns();
  L.BuildBands();
  // The cast relies on the list making its sum memos of this class, even though the class is no
  // longer registered at this point.
  auto *Memo = static_cast<TjmfrxMemoView *>(L.Column(0).RunningSumMemo);
  QString Text = QStringLiteral("1,5");
  // Text comes in already formatted and is changed in place. The empty Variant means there was no
  // value, so "1,5" must give way to "(brak)".
  Memo->ValueFormatted(Variant(), Text, Memo->DisplayFormat);
  EXPECT_EQ(Text, QStringLiteral("(brak)"));
}

} // namespace
