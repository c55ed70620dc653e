// Metafiles read back by LibreOffice: the fixture as EMF and as WMF converted to PNG in one
// run and compared coarsely with the same grid drawn on an image: the fills, the border
// lines within a few pixels, and text in the cells that have one. A grid larger than its
// page converted to PDF in another run and its text read by pdftotext.

#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportMF.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/FormatSettings.h"

#include <QRegularExpression>
#include <QSet>

using namespace ExportTest;

namespace {

void SetColours(TVorantisGridExport &E) {
  E.ExportOptions()->SetCaptionColor(RGBColor(150, 255, 150));
  E.ExportOptions()->SetLabelColor(RGBColor(255, 255, 0));
  E.ExportOptions()->SetDataColor(RGBColor(0, 255, 255));
}

bool Dark(QRgb P) { return qGray(P) < 160; }

// The smallest rectangle holding every dark pixel.
QRect DarkBox(const QImage &Image) {
  int L = Image.width(), T = Image.height(), R = -1, B = -1;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      if (Dark(Image.pixel(X, Y))) {
        L = std::min(L, X);
        R = std::max(R, X);
        T = std::min(T, Y);
        B = std::max(B, Y);
      }
  return QRect(QPoint(L, T), QPoint(R, B));
}

class MetafileOffice : public GuiTest::Fixture {
protected:
  static void SetUpTestSuite() {
    GuiTest::App();
    Office = Tool(u"soffice"_qs);
    if (Office.isEmpty())
      return;
    Dir = new QTemporaryDir;
    TScreenPixelsPerInchScope Dpi(96);
    TFormatSettingsScope Polish(TFormatSettings::Polish());
    TFixtureGrid Grid;
    for (const bool Enhanced : {true, false}) {
      TVorantisGridExportToMF E;
      E.SetGrid(&Grid);
      SetColours(E);
      E.SetEnhanced(Enhanced);
      E.ExportToFile(Dir->filePath(Enhanced ? u"grid-emf.emf"_qs : u"grid-wmf.wmf"_qs));
    }
    TImageGraphic Graphic(96, 96);
    TImageExport E;
    E.SetGrid(&Grid);
    SetColours(E);
    E.SetGraphic(&Graphic);
    E.ExportToStream(nullptr);
    Drawn = new QImage(Graphic.Image);
    // The wide grid on an A4 page, read back as text.
    TFixtureGrid Wide;
    TWideGrid::Fill(Wide);
    for (const bool Enhanced : {true, false}) {
      TVorantisGridExportToMF E;
      E.SetGrid(&Wide);
      E.Page()->SetWidth(210);
      E.Page()->SetHeight(297);
      E.SetEnhanced(Enhanced);
      E.ExportToFile(Dir->filePath(Enhanced ? u"wide-emf.emf"_qs : u"wide-wmf.wmf"_qs));
    }
    Failure = OfficeConvert(Office, *Dir, u"png"_qs, Dir->path(),
                            {Dir->filePath(u"grid-emf.emf"_qs), Dir->filePath(u"grid-wmf.wmf"_qs)});
    if (Failure.isEmpty())
      Failure = OfficeConvert(Office, *Dir, u"pdf"_qs, Dir->path(),
                              {Dir->filePath(u"wide-emf.emf"_qs), Dir->filePath(u"wide-wmf.wmf"_qs)});
    Converted = Failure.isEmpty();
  }
  static void TearDownTestSuite() {
    delete Dir;
    delete Drawn;
  }
  void SetUp() override {
    if (Office.isEmpty())
      GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    ASSERT_TRUE(Converted) << Failure.toStdString();
  }

  static inline QString Office;
  static inline QTemporaryDir *Dir = nullptr;
  static inline QImage *Drawn = nullptr;
  static inline bool Converted = false;
  static inline QString Failure;
};

} // namespace

TEST_F(MetafileOffice, ReadBackLikeTheCanvas) {
  // The grid's edges on the image: 20 mm margins, columns and rows in pixels.
  const int Margin = int(std::lround(20 / 25.4 * 96));
  const int Cols[] = {0, 80, 200, 264, 328, 392};
  const int Rows[] = {0, 21, 42, 63, 84, 105};
  const QRect Own = DarkBox(*Drawn);
  ASSERT_EQ(Own, QRect(QPoint(Margin, Margin), QPoint(Margin + 392, Margin + 105)));
  for (const char *Name : {"grid-emf.png", "grid-wmf.png"}) {
    SCOPED_TRACE(Name);
    const QImage Read(Dir->filePath(QString::fromLatin1(Name)));
    ASSERT_FALSE(Read.isNull());
    const QRect Box = DarkBox(Read);
    ASSERT_GT(Box.width(), 100);
    // A point of the drawn grid where the reader put it.
    const auto Map = [&](int X, int Y) {
      return QPoint(Box.left() + int(std::lround(double(X - Own.left()) * Box.width() / Own.width())),
                    Box.top() + int(std::lround(double(Y - Own.top()) * Box.height() / Own.height())));
    };
    const auto DarkNear = [&](QPoint P, bool AlongX) {
      for (int D = -3; D <= 3; ++D) {
        const QPoint Q = AlongX ? P + QPoint(D, 0) : P + QPoint(0, D);
        if (Read.rect().contains(Q) && Dark(Read.pixel(Q)))
          return true;
      }
      return false;
    };
    // Vertical lines at the bottom of each data row, horizontal ones across a data column.
    for (int R = 2; R < 5; ++R)
      for (const int C : Cols)
        EXPECT_TRUE(DarkNear(Map(Margin + C, Margin + Rows[R + 1] - 3), true)) << "line x " << C << " row " << R;
    for (const int R : Rows)
      EXPECT_TRUE(DarkNear(Map(Margin + 232, Margin + R), false)) << "line y " << R;
    // Fills and texts cell by cell.
    for (int R = 0; R < 5; ++R)
      for (int C = 0; C < 5; ++C) {
        SCOPED_TRACE(testing::Message() << "cell " << C << ", " << R);
        const QPoint Probe(Margin + Cols[C] + 4, Margin + Rows[R + 1] - 4);
        const QRgb Want = Drawn->pixel(Probe), Got = Read.pixel(Map(Probe.x(), Probe.y()));
        EXPECT_LT(std::abs(qRed(Want) - qRed(Got)) + std::abs(qGreen(Want) - qGreen(Got)) +
                      std::abs(qBlue(Want) - qBlue(Got)),
                  60)
            << std::hex << Want << " " << Got;
        const QPoint From = Map(Margin + Cols[C] + 3, Margin + Rows[R] + 3);
        const QPoint To = Map(Margin + Cols[C + 1] - 3, Margin + Rows[R + 1] - 3);
        int DrawnDark = 0, Found = 0;
        for (int Y = Margin + Rows[R] + 3; Y < Margin + Rows[R + 1] - 3; ++Y)
          for (int X = Margin + Cols[C] + 3; X < Margin + Cols[C + 1] - 3; ++X)
            DrawnDark += Dark(Drawn->pixel(X, Y));
        for (int Y = From.y(); Y < To.y(); ++Y)
          for (int X = From.x(); X < To.x(); ++X)
            Found += Dark(Read.pixel(X, Y));
        EXPECT_EQ(DrawnDark > 0, Found > 0) << DrawnDark << " " << Found;
      }
  }
}

// A grid wider and taller than its A4 page: every amount and quantity of every row reads
// whole, the last column (the total's quantity) and the last row (the grand total) too.
TEST_F(MetafileOffice, WholeGridOnALargerPage) {
  if (Tool(u"pdftotext"_qs).isEmpty())
    GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
  const QStringList Expected = TWideGrid::DataTexts();
  for (const char *Name : {"wide-emf", "wide-wmf"}) {
    SCOPED_TRACE(Name);
    const QString Text = PdfText(Dir->filePath(QString::fromLatin1(Name) + u".pdf"_qs));
    const QStringList Words = Text.split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts);
    const QSet<QString> Read(Words.begin(), Words.end());
    QStringList Missing;
    for (const QString &T : Expected)
      if (!Read.contains(T))
        Missing << T;
    EXPECT_TRUE(Missing.isEmpty()) << Missing.size() << " of " << Expected.size() << " missing, e.g. "
                                   << Missing.mid(0, 8).join(u' ').toStdString();
    EXPECT_EQ(Text.count(u"Hurtownia"_qs), TWideGrid::Customers);
  }
}
