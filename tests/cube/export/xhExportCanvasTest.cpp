#include "cube/export/ExportTestSupport.h"
#include "cube/export/xhExportCanvas.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/FormatSettings.h"

#include <QPainter>

using namespace ExportTest;

namespace {

// The grid drawn on one image per page, as a printer of that resolution would print it.
class TImagePages : public TVorantisGridExportToCanvas {
public:
  TImagePages(int DpiX, int DpiY) : FDpiX(DpiX), FDpiY(DpiY) {}
  std::vector<QImage> Pages;
  using TVorantisGridExportToCanvas::DeviceX;
  using TVorantisGridExportToCanvas::DeviceY;

protected:
  void BeginExport() override {
    Pages.clear();
    FStarted = 0;
    NewPage();
    TVorantisGridExportToCanvas::BeginExport();
  }
  void ExportPage(int ColPage, int RowPage) override {
    if (FStarted++ > 0)
      NewPage();
    TVorantisGridExportToCanvas::ExportPage(ColPage, RowPage);
  }
  void EndExport() override {
    TVorantisGridExportToCanvas::EndExport();
    FPainter.end();
  }

private:
  void NewPage() {
    FPainter.end();
    QImage Page(int(std::lround(UnitsToInch(PageWidth()) * FDpiX)), int(std::lround(UnitsToInch(PageHeight()) * FDpiY)),
                QImage::Format_RGB32);
    Page.setDotsPerMeterX(int(std::lround(FDpiX / 0.0254)));
    Page.setDotsPerMeterY(int(std::lround(FDpiY / 0.0254)));
    Page.fill(Qt::white);
    Pages.push_back(Page);
    FPainter.begin(&Pages.back());
    Canvas().SetPainter(&FPainter);
  }

  int FDpiX, FDpiY;
  int FStarted = 0;
  QPainter FPainter;
};

bool CanvasDark(QRgb P) { return qGray(P) < 128; }

bool CanvasNear(QRgb A, QRgb B) {
  return std::abs(qRed(A) - qRed(B)) < 40 && std::abs(qGreen(A) - qGreen(B)) < 40 && std::abs(qBlue(A) - qBlue(B)) < 40;
}

// Dark pixels inside the rectangle (Right and Bottom outside it).
int DarkPixels(const QImage &Image, const TRect &R) {
  int N = 0;
  for (int Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Image.height()); ++Y)
    for (int X = std::max(R.Left, 0); X < std::min(R.Right, Image.width()); ++X)
      N += CanvasDark(Image.pixel(X, Y));
  return N;
}

class CanvasExport : public GuiTest::Fixture {
protected:
  void SetUp() override {
    Exporter.SetGrid(&Grid);
    Exporter.Page()->SetWidth(160);
    Exporter.Page()->SetHeight(100);
    Exporter.Page()->SetPaperCode(256);
  }
  // A length of screen pixels right of (below) the left (top) margin, on the device.
  int X(int Pixels) const { return int(std::lround((20 / 25.4 * 96 + Pixels) * 300 / 96)); }
  int Y(int Pixels) const { return int(std::lround((20 / 25.4 * 96 + Pixels) * 600 / 96)); }

  TScreenPixelsPerInchScope Dpi{96};
  TFormatSettingsScope Polish{TFormatSettings::Polish()};
  TFixtureGrid Grid;
  TImagePages Exporter{300, 600};
};

} // namespace

// At 300 × 600 dots per inch: every cell's fill covers its rectangle, its text lies inside
// it, and the border lines lie on the rectangles' edges (merged areas without inner lines).
TEST_F(CanvasExport, CellsLineUp) {
  Exporter.ExportOptions()->SetCaptionColor(RGBColor(150, 255, 150));
  Exporter.ExportOptions()->SetLabelColor(RGBColor(255, 255, 0));
  Exporter.ExportOptions()->SetDataColor(RGBColor(0, 255, 255));
  Exporter.ExportToStream(nullptr);
  ASSERT_EQ(Exporter.Pages.size(), 1u);
  const QImage &Page = Exporter.Pages[0];
  EXPECT_EQ(Exporter.PenWidth(), 5); // (3.125 + 6.25) / 2
  const int Left[] = {0, 80, 200, 264, 328, 392};
  for (int R = 0; R < 5; ++R)
    for (int C = 0; C < 5; ++C) {
      SCOPED_TRACE(testing::Message() << "cell " << C << ", " << R);
      const TRect Cell{X(Left[C]), Y(21 * R), X(Left[C + 1]), Y(21 * (R + 1))};
      const QRgb Fill = C >= 2 && R >= 2 ? qRgb(0, 255, 255) : C < 2 && R < 2 ? qRgb(150, 255, 150) : qRgb(255, 255, 0);
      EXPECT_TRUE(CanvasNear(Page.pixel(Cell.Left + 8, Cell.Bottom - 8), Fill));
      const bool InsideRow = R == 0 && (C == 1 || C == 3), InsideColumn = C == 0 && R >= 3;
      const int MidX = (Cell.Left + Cell.Right) / 2, MidY = (Cell.Top + Cell.Bottom) / 2;
      EXPECT_EQ(CanvasDark(Page.pixel(Cell.Left, MidY)), !InsideRow);
      EXPECT_EQ(CanvasDark(Page.pixel(MidX, Cell.Top)), !InsideColumn);
    }
  // Texts in their cells: "1234,50" right-aligned in its cell's upper part, nothing in the
  // empty data cell (2, 3) but its borders.
  const TRect Value{X(200) + 6, Y(42) + 6, X(264) - 6, Y(63) - 6};
  EXPECT_GT(DarkPixels(Page, {Value.Left + Value.Width() / 2, Value.Top, Value.Right, Value.Bottom}), 100);
  EXPECT_EQ(DarkPixels(Page, {X(200) + 6, Y(63) + 6, X(264) - 6, Y(84) - 6}), 0);
  // Nothing right of the grid or below it.
  EXPECT_EQ(DarkPixels(Page, {X(392) + 6, 0, Page.width(), Page.height()}), 0);
  EXPECT_EQ(DarkPixels(Page, {0, Y(105) + 6, Page.width(), Page.height()}), 0);
}

// A row label wider than its cell is wrapped at blanks and drawn line under line from the
// top; a line that would reach below the cell is not drawn.
TEST_F(CanvasExport, WrappedRowHeaders) {
  // 30 device pixels a character (the device is half as fine across as down), lines of 40.
  TTextMeasurerScope Fixed(std::make_unique<TFixedWidthMeasurer>(60, 40));
  Grid.Structure.GetCell(1, 2).Text = u"aaa bbb ccc"_qs;
  Grid.ColWidths[1] = 40; // 125 device pixels: "aaa" (90) and its margins fit, "aaa bbb" does not
  struct {
    int RowHeight; // screen pixels; the label's row starts at twice that
    int Bands;     // lines of 40 + 2 device pixels that fit
  } const Cases[] = {{10, 1}, {21, 3}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.RowHeight);
    Grid.RowHeights = C.RowHeight;
    Exporter.ExportToStream(nullptr);
    ASSERT_EQ(Exporter.Pages.size(), 1u);
    EXPECT_EQ(Exporter.WrapText(u"aaa bbb ccc"_qs, X(120) - X(80)), (QStringList{u"aaa"_qs, u"bbb"_qs, u"ccc"_qs}));
    const TRect Cell{X(80), Y(2 * C.RowHeight), X(120), Y(3 * C.RowHeight)};
    for (int Band = 0; Band < 3; ++Band) {
      const TRect Inside{Cell.Left + 4, Cell.Top + 42 * Band + 4, Cell.Right - 4,
                         std::min(Cell.Top + 42 * Band + 40, Cell.Bottom - 4)};
      if (Inside.IsEmpty())
        continue;
      EXPECT_EQ(DarkPixels(Exporter.Pages[0], Inside) > 0, Band < C.Bands) << Band;
    }
  }
}

// Two column pages by two row pages: the grid header on each page of the first row page,
// the footer on each page of the last, with their texts drawn; every row drawn once per
// column page.
TEST_F(CanvasExport, PagesKeepEveryRow) {
  Exporter.Page()->SetWidth(130);
  Exporter.Page()->SetHeight(72);
  Exporter.SetHeader(u"Nagłówek"_qs);
  Exporter.GridHeader()->SetMargin(8);
  Exporter.SetFooter(u"Stopka"_qs);
  Exporter.GridFooter()->SetMargin(8);
  int Page = -1;
  std::vector<std::vector<int>> Rows;
  std::vector<int> Headers, Footers;
  Exporter.OnExportPage = [&](TObject *, int Index) { Page = Index; };
  Exporter.OnExportHeader = [&](TObject *, int, QString &, TFont *) { Headers.push_back(Page); };
  Exporter.OnExportFooter = [&](TObject *, int, QString &, TFont *) { Footers.push_back(Page); };
  Exporter.OnExportDataCell = [&](TObject *, int Col, int Row, double &, QString &, TFont &, TColor &, bool &) {
    Rows.resize(std::max(Rows.size(), size_t(Page) + 1));
    if (Col == Exporter.PageFirstCol())
      Rows[size_t(Page)].push_back(Row);
  };
  Exporter.ExportToStream(nullptr);
  EXPECT_EQ(Rows, (std::vector<std::vector<int>>{{2, 3}, {4}, {2, 3}, {4}}));
  ASSERT_EQ(Exporter.Pages.size(), 4u);
  EXPECT_EQ(Headers, (std::vector<int>{0, 2}));
  EXPECT_EQ(Footers, (std::vector<int>{1, 3}));
  // The header's band above the captions and the footer's below the last row hold text.
  const int Header = int(std::lround(8 / 25.4 * 600));
  for (const int P : {0, 2})
    EXPECT_GT(DarkPixels(Exporter.Pages[size_t(P)], {X(0) + 6, Y(0) + 6, X(200), Y(0) + Header - 6}), 0) << P;
  for (const int P : {1, 3})
    EXPECT_GT(DarkPixels(Exporter.Pages[size_t(P)], {X(0) + 6, Y(63) + 6, X(200), Y(63) + Header - 6}), 0) << P;
}

// The bare picture exporter has nothing to draw on.
TEST_F(CanvasExport, GraphicNeedsAPicture) {
  TVorantisGridExportToGraphic E;
  E.SetGrid(&Grid);
  try {
    E.ExportToStream(nullptr);
    FAIL() << "no error";
  } catch (const EInvalidOperation &Error) {
    EXPECT_EQ(Error.Message(), u"The grid's picture export has no picture to draw on"_qs);
  }
}


// A grid wider and taller than its A4 page: the picture grows to hold all of it, every data
// cell with its text, the last column's border line at the grid's right edge; the page's
// size stays the least (a grid that fits keeps the page's picture, as the metafile tests
// show).
TEST_F(CanvasExport, PictureHoldsTheWholeGrid) {
  TWideGrid::Fill(Grid);
  TImageGraphic Picture(96, 96);
  TImageExport E;
  E.SetGrid(&Grid);
  E.Page()->SetWidth(210);
  E.Page()->SetHeight(297);
  E.SetGraphic(&Picture);
  E.ExportToStream(nullptr);
  const QImage &Image = Picture.Image;
  const int Margin = int(std::lround(20 / 25.4 * 96));
  const int Width = 190 + 80 + 100 * TWideGrid::DataCols, Height = 21 * (2 + TWideGrid::Rows);
  EXPECT_NEAR(Image.width(), Margin + Width + Margin + 1, 2);
  EXPECT_NEAR(Image.height(), Margin + Height + Margin + 1, 2);
  int Empty = 0;
  for (int R = 0; R < TWideGrid::Rows; ++R)
    for (int C = 0; C < TWideGrid::DataCols; ++C) {
      const int Left = Margin + 270 + 100 * C, Top = Margin + 21 * (2 + R);
      Empty += DarkPixels(Image, {Left + 3, Top + 3, Left + 97, Top + 18}) == 0;
    }
  EXPECT_EQ(Empty, 0) << "data cells without text";
  int Border = 0;
  for (int Y = Margin + 3; Y < Margin + Height - 3; ++Y)
    Border += DarkPixels(Image, {Margin + Width - 1, Y, Margin + Width + 1, Y + 1}) > 0;
  EXPECT_GT(Border, (Height - 6) * 9 / 10);
}
