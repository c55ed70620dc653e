// RTF documents read back by LibreOffice: all of them converted to text in one run and to
// PDF in another, then checked with pdfinfo, pdftotext and a page rendered by pdftoppm.

#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportRTF.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace ExportTest;

namespace {

struct TVariant {
  const char *Name;
  std::function<void(TVorantisGridExportToRTF &)> Set;
};

const TVariant Variants[] = {
    {"plain", [](auto &) {}},
    {"styles",
     [](auto &E) {
       E.ExportOptions()->SetUseFontStyles(true);
       E.ExportOptions()->LabelFont()->SetStyle(fsBold);
     }},
    // Two column pages on a sheet of 133 × 297 mm.
    {"pages",
     [](auto &E) {
       E.Page()->SetWidth(133);
       E.Page()->SetPaperCode(256);
     }},
    {"landscape", [](auto &E) { E.Page()->SetOrientation(poLandscape); }},
};

double BigAmount(int Col, int Row) { return 1122208.89 + 15157332.93 * (Col - 2) + 1000000 * (Row - 2); }

class RtfOffice : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    GuiTest::App(); // texts are measured in their fonts
    Office = QStandardPaths::findExecutable(u"soffice"_qs);
    if (Office.isEmpty() || QStandardPaths::findExecutable(u"pdfinfo"_qs).isEmpty())
      return;
    Dir = new QTemporaryDir;
    TScreenPixelsPerInchScope Dpi(96);
    TFormatSettingsScope Polish(TFormatSettings::Polish());
    TFixtureGrid Grid;
    QStringList Files;
    for (const TVariant &V : Variants) {
      TVorantisGridExportToRTF E;
      E.SetGrid(&Grid);
      V.Set(E);
      Files << Dir->filePath(QString::fromLatin1(V.Name) + u".rtf"_qs);
      E.ExportToFile(Files.last());
    }
    // Large amounts in the fixture's narrow columns, as a user's grid holds them.
    TFixtureGrid Numbers;
    for (int R = 2; R < 5; ++R)
      for (int C = 2; C < 5; ++C)
        SetData(Numbers.Structure, C, R, BigAmount(C, R), QStringLiteral("0.00"));
    {
      TVorantisGridExportToRTF E;
      E.SetGrid(&Numbers);
      Files << Dir->filePath(u"numbers.rtf"_qs);
      E.ExportToFile(Files.last());
    }
    for (const QString &Target : {u"txt:Text (encoded):UTF8"_qs, u"pdf"_qs}) {
      Failure = OfficeConvert(Office, *Dir, Target, Dir->path(), Files);
      Converted = Failure.isEmpty();
      if (!Converted)
        return;
    }
  }
  static void TearDownTestSuite() { delete Dir; }
  void SetUp() override {
    if (Office.isEmpty())
      GTEST_SKIP() << "LibreOffice (soffice) or poppler-utils (pdfinfo) is not installed";
    ASSERT_TRUE(Converted) << Failure.toStdString();
  }

  static QString Read(const QString &Name) {
    QFile F(Dir->filePath(Name));
    return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()).remove(QChar(0xFEFF)) : u"<missing>"_qs;
  }
  static QString PdfInfo(const char *Name) {
    return QString::fromLocal8Bit(RunProgram(u"pdfinfo"_qs, {Dir->filePath(QString::fromLatin1(Name) + u".pdf"_qs)}).Out);
  }

  static inline QString Office;
  static inline QTemporaryDir *Dir = nullptr;
  static inline bool Converted = false;
  static inline QString Failure;
};

// The cells one per line as the reader lays out the table, row by row.
QStringList ExpectedLines() {
  return {u"Rok"_qs,   u"2023"_qs,    u"2024"_qs,    u"Województwo"_qs, u"Miasto"_qs, u"Kwota\tnetto"_qs, u"Ilość"_qs,
          u"Udział é Ó"_qs, u"Małopolska"_qs, u"Kraków"_qs, u"1234,50"_qs, u"0,00"_qs, u"-7,25"_qs, QString(),
          TrickyText,  QString(),     u"42"_qs,      u"3,142"_qs,       QString(),    u"Ząbki"_qs,        u"1000000"_qs,
          u"12,5"_qs,  u"99"_qs};
}

} // namespace

// One case, so LibreOffice converts once: every cell text in order, with Polish letters, é
// and Ó, the tab and the escaped characters intact, whether the document names fonts or
// not; two column pages are two pages; the sheet's size and orientation reach the reader.
TEST_F(RtfOffice, DocumentsReadBack) {
  for (const char *Name : {"plain", "styles", "landscape"}) {
    SCOPED_TRACE(Name);
    QStringList Lines = Read(QString::fromLatin1(Name) + u".txt"_qs).split(u'\n');
    while (!Lines.isEmpty() && Lines.last().isEmpty())
      Lines.removeLast();
    EXPECT_EQ(Lines, ExpectedLines());
  }
  const QString Styled = QString::fromUtf8(
      RunProgram(u"pdftotext"_qs, {Dir->filePath(u"styles.pdf"_qs), u"-"_qs}).Out);
  for (const char16_t *Word : {u"Ząbki", u"Małopolska", u"Udział", u"é", u"Ó", u"Województwo"})
    EXPECT_TRUE(Styled.contains(QString::fromUtf16(Word))) << Styled.toStdString();
  const QRegularExpression Size(u"Page size:\\s+([0-9.]+) x ([0-9.]+) pts"_qs);
  struct {
    const char *Name;
    int Pages;
    double Width, Height;
  } const Cases[] = {{"plain", 1, 595.3, 841.9}, {"pages", 2, 377.0, 841.9}, {"landscape", 1, 841.9, 595.3}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Info = PdfInfo(C.Name);
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(C.Pages)))) << Info.toStdString();
    const auto M = Size.match(Info);
    ASSERT_TRUE(M.hasMatch()) << Info.toStdString();
    EXPECT_NEAR(M.captured(1).toDouble(), C.Width, 0.5);
    EXPECT_NEAR(M.captured(2).toDouble(), C.Height, 0.5);
  }
  // The cells show their own colours (white here): on the small page the table fills,
  // only texts and lines are dark. A cell background the reader takes for black darkens
  // about a fifth of the page.
  const QString Page = Dir->filePath(u"pages-1"_qs);
  RunProgram(u"pdftoppm"_qs, {u"-r"_qs, u"50"_qs, u"-png"_qs, u"-singlefile"_qs, u"-f"_qs, u"1"_qs, u"-l"_qs,
                              u"1"_qs, Dir->filePath(u"pages.pdf"_qs), Page});
  const QImage Image(Page + u".png"_qs);
  ASSERT_FALSE(Image.isNull());
  qint64 Dark = 0;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      Dark += qGray(Image.pixel(X, Y)) < 96;
  EXPECT_LT(double(Dark) / (qint64(Image.width()) * Image.height()), 0.08);
}

// Amounts of eight digits and more in columns narrower than their texts: the columns grow
// to the texts, so the reader lays every amount out whole on one line.
TEST_F(RtfOffice, AmountsStayWhole) {
  const QString Text = QString::fromUtf8(RunProgram(u"pdftotext"_qs, {Dir->filePath(u"numbers.pdf"_qs), u"-"_qs}).Out);
  const QStringList Words = Text.split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts);
  for (int R = 2; R < 5; ++R)
    for (int C = 2; C < 5; ++C) {
      const QString Amount = FormatFloat(u"0.00"_qs, BigAmount(C, R));
      EXPECT_TRUE(Words.contains(Amount)) << Amount.toStdString() << " in:\n" << Text.toStdString();
    }
}
