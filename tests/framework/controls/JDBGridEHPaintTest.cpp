// The data grid's pixels, offscreen: indicator images, the highlight, the red rule,
// the sort marker, the footer line and the focus rectangles.

#include "DBGridTestSupport.h"

#include "platform/data/Fields.h"
#include "platform/gui/BitmapResource.h"

#include <QPainter>

namespace {

// Each check reads a grabbed image at positions taken from the grid's current CellBounds, so the
// image must be grabbed after the last change that moves cells; an older one would be read in the
// wrong places.
class DBGridPaint : public DBGridFixture {
protected:
  QImage Shot(const char *Name) { return GuiTest::SaveScreenshot(Grid, QString::fromLatin1(Name)); }

  // The indicator image Name as the grid draws it: at the right edge of the cell of Row,
  // one pixel in, centred, on the fixed colour.
  bool IndicatorShows(const QImage &Image, int Row, const char *Name) {
    const QPixmap Pix = LoadBitmapResource(QString::fromLatin1(Name));
    const TRect Cell = Grid->CellBounds(0, Row);
    QImage Expected(Pix.size(), QImage::Format_ARGB32_Premultiplied);
    Expected.fill(ColorToQColor(Grid->FixedColor()));
    {
      // The painter has its own block so that it is finished with Expected before the comparison
      // below reads the pixels.
      QPainter P(&Expected);
      P.drawPixmap(0, 0, Pix);
    }
    // Right lies just outside the cell: with Right at 12 and an image 6 wide, X is 5, the image
    // covers 5 to 10 and pixel 11 stays free.
    const int X = Cell.Right - Pix.width() - 1, Y = Cell.Top + (Cell.Height() - Pix.height()) / 2;
    // Images of different formats never compare equal, so the cut-out is first brought to the
    // format of Expected.
    return Image.copy(X, Y, Pix.width(), Pix.height()).convertToFormat(Expected.format()) == Expected;
  }

  // ARow counts the title as row 0, so the first record is row 1. The default offset of 3 stays
  // clear of the cell's edge, where a focus rectangle would change the colour.
  QColor At(const QImage &Image, int ACol, int ARow, int DX = 3, int DY = 3) {
    const TRect R = Grid->CellBounds(ACol, ARow);
    return Image.pixelColor(R.Left + DX, R.Top + DY);
  }
};

TEST_F(DBGridPaint, IndicatorImagesByState) {
  MakeData(5);
  MakeGrid();
  Grid->SetOptions(Grid->Options() | dgMultiSelect);
  struct TCase {
    const char *Name;
    std::function<void()> Step;
    int Row;
    const char *Image;
  };
  // The steps build on each other and can't be reordered: each starts in the state the previous
  // one left. The last only moves to the next record, so row 1 keeps its selection but is no
  // longer current.
  const TCase Cases[] = {
      {"browsing", [] {}, 1, "DBGARROWEH"},
      {"editing", [this] { Data->Edit(); }, 1, "DBEDITEH"},
      {"inserting", [this] { Data->Cancel(); Data->Insert(); }, 1, "DBINSERTEH"},
      {"selected and current",
       [this] {
         Data->Cancel();
         Data->First();
         Grid->SelectedRows().SetCurrentRowSelected(true);
       },
       1, "DBMULTIARROWEH"},
      {"selected elsewhere", [this] { Data->Next(); }, 1, "DBMULTIDOTEH"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Step();
    Deliver();
    const QImage Image = GuiTest::Grab(Grid);
    EXPECT_TRUE(IndicatorShows(Image, C.Row, C.Image));
  }
  // No image on rows neither current nor selected.
  const QImage Image = GuiTest::Grab(Grid);
  // After the last step row 1 is selected and row 2 current, so row 4 is neither. One pixel is cut
  // from each side to leave out the cell's border: a cell of 12 by 17 must give 10 * 15 = 150
  // pixels of the fixed colour.
  const TRect Empty = Grid->CellBounds(0, 4);
  EXPECT_EQ(GuiTest::CountPixels(Image, Empty.Inflated(-1, -1).ToQRect(), ColorToQColor(Grid->FixedColor())),
            (Empty.Width() - 2) * (Empty.Height() - 2));
}

TEST_F(DBGridPaint, HighlightFocusedAndNot) {
  MakeData(3);
  QLineEdit Other(&Window);
  // Placed below the grid, which is 270 high, so that the edit can take the focus without covering
  // any cell that is read.
  Other.setGeometry(0, 280, 50, 20);
  MakeGrid(400, 270);
  QImage Image = Shot("DBGridFocused");
  EXPECT_EQ(At(Image, 1, 1), ColorToQColor(clHighlight)) << "the current cell of the focused grid";
  EXPECT_EQ(At(Image, 2, 1), ColorToQColor(clWindow));

  Other.setFocus();
  QApplication::processEvents();
  Image = GuiTest::Grab(Grid);
  EXPECT_EQ(At(Image, 1, 1), ColorToQColor(clWindow)) << "without focus no highlight";
  Grid->SetOptions(Grid->Options() | dgAlwaysShowSelection);
  Image = Shot("DBGridUnfocused");
  EXPECT_EQ(At(Image, 1, 1), ColorToQColor(clInactiveCaption)) << "unless always shown";
}

TEST_F(DBGridPaint, RedStaysVisibleOnTheHighlight) {
  MakeData(3);
  MakeGrid();
  struct TCase {
    const char *Name;
    bool RedFont;
    int Row;
    QColor Background;
    QColor Text;
  };
  // Column 1 of row 1 is the current cell and so highlighted; row 2 shows the same red without the
  // highlight. An invalid Text colour means that only the background is checked.
  const TCase Cases[] = {
      {"red font, highlighted: red cell", true, 1, ColorToQColor(clRed), ColorToQColor(clHighlightText)},
      {"red background, highlighted: red text", false, 1, ColorToQColor(clHighlight), ColorToQColor(clRed)},
      {"red font elsewhere", true, 2, ColorToQColor(clWindow), ColorToQColor(clRed)},
      {"red background elsewhere", false, 2, ColorToQColor(clRed), QColor()},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // The handler reddens whatever cell it is asked about; C.Row alone decides whether the
    // highlighted or a plain one is examined.
    Grid->OnGetCellParams = [&](TObject *, TColumnEH *, TFont *F, TColor &Background, TGridDrawState) {
      if (C.RedFont)
        F->SetColor(clRed);
      else
        Background = clRed;
    };
    Grid->Invalidate();
    const QImage Image = GuiTest::Grab(Grid);
    EXPECT_EQ(At(Image, 1, C.Row), C.Background);
    if (C.Text.isValid()) {
      const TRect R = Grid->CellBounds(1, C.Row);
      // Glyph edges blend into the background, so the text is looked for as several pixels near
      // its colour anywhere in the cell, not as one exact pixel.
      EXPECT_GT(CountNear(Image, R.ToQRect(), C.Text, 60), 3);
    }
  }
}

TEST_F(DBGridPaint, SortMarkerAndShortenedTitle) {
  MakeData(3);
  MakeGrid();
  // Data column 1 is grid column 2, because the indicator takes column 0; hence CellBounds(2, 0)
  // below. The caption has to be too long for the cell, or the gap before the marker would be
  // empty without any shortening.
  TColumnEH *Name = Grid->Columns()->Items(1);
  Name->Title()->SetCaption(QStringLiteral("A very long title that does not fit"));
  Name->Title()->SetSortMarker(smDownEh);
  const QImage Image = Shot("DBGridSortMarker");
  const TRect Cell = Grid->CellBounds(2, 0);
  const QPixmap Marker = LoadBitmapResource(QStringLiteral("DBSMDOWNEH"));
  const QRect Where(Cell.Right - 4 - Marker.width(), Cell.Top + (Cell.Height() - Marker.height()) / 2,
                    Marker.width(), Marker.height());
  const QColor Face = ColorToQColor(Name->Title()->Color());
  const QRect Ink = GuiTest::InkBounds(Image, Where, Face);
  ASSERT_FALSE(Ink.isNull()) << "the marker";
  // QRect's right() is the last pixel inside: with Cell.Right at 200, ink may reach 195, leaving
  // 196 to 199 free.
  EXPECT_LE(Ink.right(), Cell.Right - 5) << "4 pixels from the right edge";
  // The caption ends 16 pixels earlier than it would without the marker.
  const QRect Text = GuiTest::InkBounds(
      Image, QRect(Cell.Left + 2, Cell.Top + 2, Cell.Width() - 4 - 16 - 4, Cell.Height() - 4), Face);
  // The strip starts 18 pixels before the right edge and ends exactly where the marker begins: for
  // a marker 8 wide it is 6 wide, from Right - 18 up to Right - 12.
  const QRect Gap = GuiTest::InkBounds(
      Image, QRect(Cell.Right - 16 - 2, Cell.Top + 2, 16 - 4 - Marker.width() + 2, Cell.Height() - 4), Face);
  EXPECT_FALSE(Text.isNull());
  EXPECT_TRUE(Gap.isNull()) << "nothing between the text and the marker";
}

TEST_F(DBGridPaint, FooterLineAndFooterEvent) {
  MakeData(3);
  MakeGrid();
  std::vector<int> FooterRows;
  // Rows arrive counted from 0 within the footer, not as grid rows. The list grows with every
  // paint, so the exact comparison below also requires that the footer was painted just once by
  // then.
  Grid->OnDrawFotterCell = [&](TObject *, int DataCol, int Row, TColumnEH *, const TRect &, TGridDrawState) {
    if (DataCol == 1)
      FooterRows.push_back(Row);
  };
  Grid->SetFooterRowCount(2);
  const QImage Image = Shot("DBGridFooter");
  EXPECT_EQ(FooterRows, (std::vector<int>{0, 1}));
  const TRect F = Grid->CellBounds(2, Grid->FirstFooterRow());
  EXPECT_EQ(Image.pixelColor(F.Left + 5, F.Top), ColorToQColor(clBtnFace)) << "a line in the title colour";
  EXPECT_EQ(Image.pixelColor(F.Left + 5, F.Top + 3), ColorToQColor(clWindow));
}

TEST_F(DBGridPaint, FocusRectangles) {
  MakeData(3);
  MakeGrid();
  // A focus rectangle inverts every other pixel of the cell's frame.
  auto FrameChanged = [&](const QImage &Image, int ACol, int ARow) {
    // Counts the pixels of the cell's top line that differ from Face, which is taken two pixels
    // lower, inside the frame. Without a rectangle the line is uniform and gives 0; with one, a
    // cell 100 wide gives about 50.
    const TRect R = Grid->CellBounds(ACol, ARow);
    int Odd = 0;
    const QColor Face = Image.pixelColor(R.Left + 1, R.Top + 2);
    for (int X = R.Left; X < R.Right; ++X)
      Odd += Image.pixelColor(X, R.Top) != Face ? 1 : 0;
    return Odd;
  };
  QImage Image = GuiTest::Grab(Grid);
  EXPECT_GT(FrameChanged(Image, 1, 1), 0) << "the focused cell";
  EXPECT_EQ(FrameChanged(Image, 2, 1), 0);

  Grid->SetOptions(Grid->Options() | dgRowSelect);
  Image = Shot("DBGridRowSelect");
  const TRect Second = Grid->CellBounds(3, 1);
  const QColor Highlight = ColorToQColor(clHighlight);
  EXPECT_EQ(Image.pixelColor(Second.Left + 5, Second.Top + 5), Highlight) << "the whole row";
  EXPECT_GT(FrameChanged(Image, 1, 1), 0) << "the row's focus rectangle";
  // Column 3 is not the current cell, so its top line can only change if the rectangle surrounds
  // the row instead of the single cell.
  EXPECT_GT(FrameChanged(Image, 3, 1), 0) << "along the whole row";
}

} // namespace
