// Table reports of edge values printed to PDF through the report service and read back
// by others: every word pdftotext finds lies wholly inside the cell that drew it (a cell
// clips what runs past it), numbers keep every digit and their sign and are drawn
// (pdftoppm's picture has ink where each number starts), texts cut at a cell's edge end
// with "…", a line break does not silently drop the lines after it, large and tiny sums
// print, and columns too wide for the page are narrowed or named, never dropped silently.

#include "DBReportServiceFixture.h"

#include "PdfWords.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatFloat.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace DBReportTest;

namespace {

constexpr int Dpi = 144;

class DBReportEdgeValues : public ReportServiceFixture {
protected:
  void SetUp() override {
    if (!HavePdfTools() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
      GTEST_SKIP() << "pdftotext, pdfinfo, qpdf or pdftoppm is missing";
  }

  // Prints D to PDF; the file's name.
  QString Print(TDataSet *D, const QString &Title) {
    Service->PrintDataSet(QStringLiteral("Skrajne"), D, 3, Variant(), Variant(Prefix()), nullptr, Title, QString());
    return Prefix() + Title + QStringLiteral("_p1.pdf");
  }

  TReport &Report() { return *Module.ColumnList()->Report(); }

  // A prepared item's box in points.
  struct TCell {
    QString Memo, Text;
    double Left, Top, Right, Bottom;
    bool Number;
  };
  std::vector<TCell> Cells(int Page) {
    std::vector<TCell> Result;
    for (const TPreparedItem &It : Report().PreparedItems(Page))
      Result.push_back({Report().PreparedMemo(It.Memo)->Name, Report().PreparedText(Page, It), It.Left * 0.75,
                        It.Top * 0.75, (It.Left + It.Width) * 0.75, (It.Top + It.Height) * 0.75, It.Number});
    return Result;
  }

  // The words pdftotext finds inside Cell, in reading order, joined by blanks.
  static QString WordsIn(const std::vector<PdfWords::TWord> &Words, const TCell &Cell) {
    QStringList L;
    for (const PdfWords::TWord &W : Words)
      if (Inside(W, Cell))
        L << W.Text;
    return L.join(u' ');
  }

  static bool Inside(const PdfWords::TWord &W, const TCell &C) {
    const double Slack = 0.75; // a pixel
    return W.Left >= C.Left - Slack && W.Right <= C.Right + Slack && W.Top >= C.Top - Slack && W.Bottom <= C.Bottom + Slack;
  }

  // Every word of every page lies wholly inside a cell of its page, and every number
  // cell's first quarter holds ink in the rendered page.
  void ExpectNothingCut(const QString &File) {
    const auto Pages = PdfWords::Words(File);
    ASSERT_EQ(int(Pages.size()), Report().PreparedPageCount());
    for (size_t P = 0; P < Pages.size(); ++P) {
      SCOPED_TRACE(P + 1);
      const std::vector<TCell> Page = Cells(int(P));
      for (const PdfWords::TWord &W : Pages[P])
        EXPECT_TRUE(std::any_of(Page.begin(), Page.end(), [&](const TCell &C) { return Inside(W, C); }))
            << "\"" << W.Text.toStdString() << "\" runs past its cell at " << W.Left << ", " << W.Top;
      if (P > 0)
        continue;
      const QImage Picture = PdfWords::Picture(File, 1, Dpi);
      ASSERT_FALSE(Picture.isNull());
      static const QRegularExpression NumberWord(QStringLiteral("^-?[0-9][0-9,.]{3,}$"));
      for (const PdfWords::TWord &W : Pages[P]) {
        if (NumberWord.match(W.Text).hasMatch()) {
          EXPECT_GT(PdfWords::Ink(Picture, Dpi, W.Left, W.Top, W.Left + (W.Right - W.Left) / 4, W.Bottom), 0)
              << "\"" << W.Text.toStdString() << "\" is not drawn where it starts";
        }
      }
    }
  }
};

TEST_F(DBReportEdgeValues, NumbersAreNeverCutAndTextsSaySoWhenTheyAre) {
  auto *D = new TClientDataSet(&Owner);
  for (const TFieldSpec &F : {TFieldSpec{"ID", ftInteger}, TFieldSpec{"NAZWA", ftString, 60}, TFieldSpec{"KWOTA", ftFloat},
                              TFieldSpec{"DUZA", ftFloat}, TFieldSpec{"MALA", ftFloat}, TFieldSpec{"DOKLADNA", ftFMTBcd, 10}})
    D->FieldDefs().Add(QLatin1String(F.Name), F.Type, F.Size);
  D->FieldDefs().Find(u"DOKLADNA"_qs)->SetPrecision(38); // DECIMAL(38,10)
  D->CreateDataSet();
  D->FieldByName(u"NAZWA"_qs)->SetDisplayWidth(14);
  static_cast<TNumericField *>(D->FieldByName(u"KWOTA"_qs))->SetDisplayFormat(u"0.00"_qs);
  static_cast<TNumericField *>(D->FieldByName(u"DUZA"_qs))->SetDisplayFormat(u"0.00"_qs);
  static_cast<TNumericField *>(D->FieldByName(u"MALA"_qs))->SetDisplayFormat(u"0.00000"_qs);
  struct TRowCase {
    const char16_t *Name;
    double Amount, Large, Small;
    const char16_t *Exact;
  } const Rows[] = {
      {u"Krótka", 123456789.25, 1e15, 0.00005, u"1234567890123456789012345678,1234567890"},
      {u"Bardzo długa nazwa pozycji", -98765432.5, 1, 0.00005, u"-0,1234567890"},
      {u"Pierwsza\nDruga linia", 0.5, -2, 0.00005, u"7"},
      {u"Zwykła", -7, 3, 0, u"-98765432109876543,21"},
  };
  for (const TRowCase &R : Rows)
    D->AppendRecord({Variant(1), Variant(QString::fromUtf16(R.Name)), Variant(R.Amount), Variant(R.Large), Variant(R.Small),
                     Variant(QString::fromUtf16(R.Exact))});
  const QString File = Print(D, u"skrajne"_qs);
  ASSERT_TRUE(QFile::exists(File)) << "a large value does not stop the report";
  ExpectNothingCut(File);

  const auto Words = PdfWords::Words(File).front();
  const auto Page = Cells(0);
  const auto Column = [&](const char *Field) {
    return Module.ColumnList()->FindColumn(QLatin1String(Field))->DataMemo->Name;
  };
  // Each value of a number column whole, with its sign, as the field gives it.
  QStringList Amounts, Exacts, Names;
  for (const TCell &C : Page) {
    if (C.Memo == Column("KWOTA")) {
      EXPECT_TRUE(C.Number);
      Amounts << WordsIn(Words, C);
    }
    if (C.Memo == Column("DOKLADNA"))
      Exacts << WordsIn(Words, C);
    if (C.Memo == Column("NAZWA"))
      Names << WordsIn(Words, C);
  }
  QStringList Expected;
  for (const TRowCase &R : Rows)
    Expected << FloatToStr(R.Amount);
  EXPECT_EQ(Amounts, Expected);
  // Every digit of a DECIMAL(38,10) as the field gives it, or the overflow mark.
  ASSERT_EQ(Exacts.size(), 4);
  int Row = 0;
  for (D->First(); !D->Eof(); D->Next(), ++Row) {
    const QString Text = D->FieldByName(u"DOKLADNA"_qs)->AsString();
    EXPECT_TRUE(Exacts[Row] == Text || Exacts[Row] == ReportOverflowMark) << Exacts[Row].toStdString() << " for " << Text.toStdString();
  }
  EXPECT_TRUE(Exacts.contains(u"-0,123456789"_qs) || Exacts.contains(u"-0,1234567890"_qs)) << Exacts.join(u'|').toStdString();
  // A text that does not fit ends with "…"; so does one whose next lines have no room.
  ASSERT_EQ(Names.size(), 4);
  EXPECT_EQ(Names[0], u"Krótka"_qs);
  EXPECT_TRUE(Names[1].endsWith(QChar(0x2026)) && Names[1].startsWith(u"Bardzo"_qs)) << Names[1].toStdString();
  EXPECT_TRUE(Names[2].endsWith(QChar(0x2026)) && Names[2].startsWith(u"Pierwsza"_qs)) << Names[2].toStdString();
  // The sums: rounded to no value before adding, a large one printed (whole or as the
  // overflow mark), the rest of the row as well.
  const auto SumTexts = [&](const char *Field) {
    QStringList L;
    const TColumnInfo *C = Module.ColumnList()->FindColumn(QLatin1String(Field));
    for (const TCell &Cell : Page)
      if (Cell.Memo == C->PageSumMemo->Name || Cell.Memo == C->RunningSumMemo->Name)
        L << Cell.Text;
    return L;
  };
  EXPECT_EQ(SumTexts("MALA"), (QStringList{u"0,00015"_qs, u"0,00015"_qs}));
  EXPECT_EQ(SumTexts("KWOTA"), QStringList(2, FormatFloat(u"#,##0.00"_qs, 123456789.25 - 98765432.5 + 0.5 - 7)));
  EXPECT_EQ(SumTexts("DUZA"), QStringList(2, FormatFloat(u"#,##0.00"_qs, 1e15 + 2)));
}

// A wide text column takes the room of the others: they are narrowed rather than left
// out, and what does not fit even so is named on the page.
TEST_F(DBReportEdgeValues, ColumnsTooWideForThePageAreNarrowedOrNamed) {
  const std::vector<TRow> Rows = MakeRows(120);
  TClientDataSet *D = MakeData(&Owner, Rows);
  D->FieldByName(u"NAZWA"_qs)->SetDisplayWidth(124); // about 620 pixels of the page's 718
  D->FieldByName(u"ID"_qs)->SetDisplayLabel(u"Numer"_qs);
  const QString File = Print(D, u"szeroka"_qs);
  ExpectNothingCut(File);
  const QString First = PdfPageText(File, 1);
  for (const char *Label : {"Numer", "Nazwa", "Kwota", "Kraj"})
    EXPECT_TRUE(First.contains(QLatin1String(Label))) << Label;
  int64_t Total = 0;
  for (const TRow &R : Rows)
    Total += R.Cents;
  const int Pages = Report().PreparedPageCount();
  EXPECT_TRUE(PdfPageText(File, Pages).contains(
      FormatFloat(u"#,##0.00"_qs, double(Total) / 100).replace(QChar(0xA0), QLatin1Char(' '))))
      << "the amounts' running total";
  EXPECT_TRUE(Module.ColumnList()->LeftOutColumns().isEmpty());

  // Forty columns: as many as fit at eight "0"s each, the others named on the first page.
  auto *Wide = new TClientDataSet(&Owner);
  for (int I = 0; I < 40; ++I)
    Wide->FieldDefs().Add(QStringLiteral("K%1").arg(I), ftString, 20);
  Wide->CreateDataSet();
  Wide->AppendRecord({Variant(u"a"_qs)});
  const QString WideFile = Print(Wide, u"czterdziesci"_qs);
  ExpectNothingCut(WideFile);
  const QStringList LeftOut = Module.ColumnList()->LeftOutColumns();
  ASSERT_FALSE(LeftOut.isEmpty());
  EXPECT_LT(LeftOut.size(), 40);
  EXPECT_EQ(LeftOut.back(), u"K39"_qs);
  const QString Text = PdfPageText(WideFile, 1).simplified();
  EXPECT_TRUE(Text.contains(u"Kolumny pominięte (brak miejsca na stronie): "_qs + LeftOut.join(u", "_qs))) << Text.toStdString();
}

} // namespace
