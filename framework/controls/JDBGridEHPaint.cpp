// Painting the data grid: indicator cells, titles with sort markers and pressed title
// buttons, multi-level titles, data cells with their highlight and colours, footers and
// the focus rectangles.

#include "framework/controls/JDBGridEH.h"

#include "framework/controls/JDBGridEHEdit.h"
#include "framework/controls/JDBGridEHTitles_p.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/BitmapResource.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/rtl/Scope.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

namespace {

// Paints the cells of the data grid. DrawCell sorts cells by row and column into indicator, title,
// footer, blank and data cells and hands them to their painters, while Paint runs the base
// painting first and then adds what lies across several cells. The data link is moved to the
// record of the painted row for as long as its fields or bookmark are read, then moved back.
// Canvas brush and font carry state between the steps: a caller sets them, and the text writers
// fill and write with what they find.
enum TIndicatorImage { iiArrow, iiEdit, iiInsert, iiMultiDot, iiMultiArrow, iiCount };

// The images are loaded once, on the first call, and are looked up by position, so their order
// must stay that of TIndicatorImage. iiCount only sizes the array and is not a valid Index.
const QPixmap &IndicatorImage(TIndicatorImage Index) {
  static const QPixmap Images[iiCount] = {
      LoadBitmapResource(QStringLiteral("DBGARROWEH")),   LoadBitmapResource(QStringLiteral("DBEDITEH")),
      LoadBitmapResource(QStringLiteral("DBINSERTEH")),   LoadBitmapResource(QStringLiteral("DBMULTIDOTEH")),
      LoadBitmapResource(QStringLiteral("DBMULTIARROWEH")),
  };
  return Images[Index];
}

// Any marker but smDownEh yields the up image, smNoneEh included, so the caller must test for
// smNoneEh first.
const QPixmap &SortMarkerImage(TSortMarkerEH Marker) {
  static const QPixmap Down = LoadBitmapResource(QStringLiteral("DBSMDOWNEH"));
  static const QPixmap Up = LoadBitmapResource(QStringLiteral("DBSMUPEH"));
  return Marker == smDownEh ? Down : Up;
}

TDrawTextFlags AlignFlags(TAlignment A) { return A == taRightJustify ? dtRight : A == taCenter ? dtCenter : dtLeft; }

// Moves the data link to a record of its window while a cell of it is painted, and back.
class TActiveRecordScope {
public:
  TActiveRecordScope(TDataLink &Link, int Record) : FLink(Link), FOld(Link.ActiveRecord()) {
    FLink.SetActiveRecord(Record);
  }
  // Runs on every way out of the block, also when an event handler throws, so the link does not
  // stay on the painted row.
  ~TActiveRecordScope() { FLink.SetActiveRecord(FOld); }
  // A copy would set the old record a second time when it is destroyed.
  TActiveRecordScope(const TActiveRecordScope &) = delete;
  TActiveRecordScope &operator=(const TActiveRecordScope &) = delete;

private:
  TDataLink &FLink;
  int FOld;
};

} // namespace

void TCustomDBGridEH::Paint() {
  TCustomGrid::Paint();
  // Comes after the base painting because a spanning title covers the column lines and cell parts
  // already drawn beneath it.
  DrawSpanningTitles();
  // Whole-row selection shows the focus around the row.
  if (!FOptions.testFlag(dgRowSelect) || !FDefaultDrawing || !IsActiveControl() || !FDataLink->Active())
    return;
  const int R = Row();
  if (R < FTitleOffset || R >= FTitleOffset + DataRowCount())
    return;
  const TGridGeometry &G = Geometry();
  const TAxisMetrics H = G.Horz();
  // The focus starts at the first scrolled column in view, but not inside the fixed ones.
  int First = std::max(FixedCols(), LeftCol());
  TRect Left = CellBounds(First, R);
  int LastCol = First;
  // Stops at the first column that starts at or past the grid extent, so LastCol ends as the last
  // one at least partly in view, or as First if there is none.
  for (int C = First; C < ColCount() && H.Start(C) < H.GridExtent; ++C)
    LastCol = C;
  const TRect Right = CellBounds(LastCol, R);
  if (Left.IsEmpty() || Right.IsEmpty())
    return;
  // Joins the left edge of the first cell and the right edge of the last into one rectangle of a
  // single row's height.
  TRect Focus{Left.Left, Left.Top, Right.Right, Left.Bottom};
  if (First == FIndicatorOffset && HasCellGraphic())
    Focus.Left += CellGraphicWidth();
  Canvas().DrawFocusRect(Focus);
}

// Gives the focus rectangle of a single cell, or a default rectangle where none belongs. Row
// selection is excluded because Paint then draws one rectangle around the whole row.
TRect TCustomDBGridEH::FocusRectBounds(int ACol, int ARow, const TRect &Cell) {
  if (!FDefaultDrawing || FOptions.testFlag(dgRowSelect) || ComponentState().testFlag(csDesigning) ||
      FLayoutLock > 0 || !(Focused() || FOptions.testFlag(dgAlwaysShowSelection)))
    return {};
  if (ARow < FTitleOffset || ARow >= FTitleOffset + DataRowCount())
    return {};
  TRect R = Cell;
  if (ACol == FIndicatorOffset && HasCellGraphic())
    R.Left += 20;
  return R;
}

// The order of the tests matters. Indicator columns go first, so their cells in title and footer
// rows also reach DrawIndicatorCell, and footers go before the record test, which would otherwise
// blank them as rows past the last record.
void TCustomDBGridEH::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) {
  TCanvas &Cv = Canvas();
  // While the component is loading only the background is painted, and neither columns nor data
  // are touched.
  if (ComponentState().testFlag(csLoading)) {
    Cv.Brush = {Color(), bsSolid};
    Cv.FillRect(ARect);
    return;
  }
  if (ACol < FIndicatorOffset && FOptions.testFlag(dgIndicator)) {
    DrawIndicatorCell(ACol, ARow, ARect);
    return;
  }
  if (ARow < FTitleOffset) {
    DrawTitleCell(ACol, ARow, ARect, AState);
    return;
  }
  const int DataCol = RawToDataColumn(ACol);
  TColumnEH *Column = ColumnOfRaw(ACol);
  const int FirstFooter = FirstFooterRow();
  // A negative FirstFooter means that the grid has no footers.
  if (FirstFooter >= 0 && ARow >= FirstFooter) {
    Cv.Brush = {Column ? Column->Color() : Color(), bsSolid};
    Cv.FillRect(ARect);
    DrawFooterCell(ARect, DataCol, AState, Column, ARow - FirstFooter);
    return;
  }
  const int DataRow = ARow - FTitleOffset;
  // Beyond this test DrawDataCell can count on a column, an active link and a DataRow within the
  // records. With 5 records, data rows 0 to 4 pass and row 5 is painted blank. The spacer row
  // takes the grid's colour, other blank cells that of their column.
  if (!Column || !FDataLink->Active() || DataRow >= FDataLink->RecordCount() || ARow == SpacerRow()) {
    Cv.Brush = {Column && ARow != SpacerRow() ? Column->Color() : Color(), bsSolid};
    Cv.FillRect(ARect);
    return;
  }
  DrawDataCell(ARect, DataCol, AState, Column, DataRow);
}

void TCustomDBGridEH::DrawIndicatorCell(int, int ARow, const TRect &ARect) {
  TCanvas &Cv = Canvas();
  const int FirstFooter = FirstFooterRow();
  // With footers present, the spacer row already counts as footer area and takes the grid colour
  // instead of the fixed one.
  const bool FooterArea = FirstFooter >= 0 && ARow >= SpacerRow();
  Cv.Brush = {FooterArea ? Color() : FixedColor(), bsSolid};
  Cv.FillRect(ARect);
  if (ARow < FTitleOffset || FooterArea || !FDataLink->Active())
    return;
  const int DataRow = ARow - FTitleOffset;
  if (DataRow >= FDataLink->RecordCount())
    return;
  // Must be read before the link is moved below, because on the moved link every row would look
  // like the current one.
  const bool Current = DataRow == FDataLink->ActiveRecord();
  bool Selected = false;
  if (FOptions.testFlag(dgMultiSelect) && FBookmarks->Count() > 0) {
    // Bookmark is read with the link on the row being painted, so that the lookup concerns this
    // row and not the current one. The scope ends before State is read for the image.
    TActiveRecordScope Record(*FDataLink, DataRow);
    int Index;
    Selected = FBookmarks->Find(DataSet()->Bookmark(), Index);
  }
  // Selection wins over the edit state: a selected current row shows iiMultiArrow even in dsEdit
  // or dsInsert. A row neither selected nor current shows no image.
  TIndicatorImage Image;
  if (Selected)
    Image = Current ? iiMultiArrow : iiMultiDot;
  else if (!Current)
    return;
  else
    switch (DataSet()->State()) {
    case dsEdit: Image = iiEdit; break;
    case dsInsert: Image = iiInsert; break;
    default: Image = iiArrow; break;
    }
  const QPixmap &Pix = IndicatorImage(Image);
  // The image sits one pixel off the right edge and is centred in height: an 11 pixel image in an
  // 18 pixel row starts 3 pixels down. A taller one gets a negative offset and is cut by the clip.
  const int X = ARect.Right - Pix.width() - 1;
  const int Y = ARect.Top + (ARect.Height() - Pix.height()) / 2;
  TCanvasClip Clip(Cv, ARect);
  Cv.Draw(X, Y, Pix);
}

// The column's own setting is the starting value, false without a column, and passes through
// CheckTitleButton before it is returned.
bool TCustomDBGridEH::TitleIsButton(int ACol, TColumnEH *Column) {
  bool Enabled = Column && Column->Title()->TitleButton();
  CheckTitleButton(RawToDataColumn(ACol), Column, Enabled);
  return Enabled;
}

void TCustomDBGridEH::DrawTitleCell(int ACol, int ARow, const TRect &ARect, TGridDrawState) {
  TCanvas &Cv = Canvas();
  TColumnEH *Column = ColumnOfRaw(ACol);
  if (!Column) {
    Cv.Brush = {FixedColor(), bsSolid};
    Cv.FillRect(ARect);
    return;
  }
  TColumnTitleEH *Title = Column->Title();
  // A local copy, so that what an OnGetBtnParams handler does to the font stays with this one
  // painting and does not reach the title.
  TFont TitleFont;
  TitleFont.Assign(*Title->Font());
  TColor Background = Title->Color();
  TSortMarkerEH Marker = Title->SortMarker();
  // A column bound to a field passes its marker through GetSortMarker, starting from the title's
  // own marker.
  if (TField *F = Column->Field())
    GetSortMarker(F, Marker);
  const bool Down = FPressedTitleCol == ACol && FTitlePressedDown;
  // Called after the defaults are gathered and before anything is painted, so that its changes to
  // font, colour and marker take effect below.
  if (OnGetBtnParams)
    OnGetBtnParams(this, Column, &TitleFont, Background, Marker, Down);
  Cv.Brush = {Background, bsSolid};
  Cv.FillRect(ARect);
  // The cast turns a negative data column into a huge number, so this one test rejects both ends
  // of the range.
  if (!FTitleLayout->Empty() && size_t(RawToDataColumn(ACol)) < FTitleLayout->ColumnNodes.size()) {
    Cv.Font().Assign(TitleFont);
    DrawMultiTitle(ACol, ARect, Column);
  } else {
    TRect Text{ARect.Left + 2, ARect.Top + 2, ARect.Right - 2, ARect.Bottom - 1};
    // Keeps the caption clear of the marker: in a cell from 0 to 100 the text then ends at 82
    // instead of 98.
    if (Marker != smNoneEh)
      Text.Right -= 16;
    Cv.Font().Assign(TitleFont);
    TDrawTextFlags Flags = AlignFlags(Title->Alignment()) | dtNoPrefix;
    // Captions wrap only if the title row may be higher than one line, through a line count above
    // 1 or a set height.
    Flags |= FTitleLines > 1 || FTitleHeight > 0 ? TDrawTextFlags(dtWordBreak) : TDrawTextFlags(dtSingleLine);
    if (Title->EndEllipsis())
      Flags |= dtEndEllipsis;
    Cv.DrawText(Text, Title->Caption(), Flags);
  }
  if (Marker != smNoneEh) {
    const QPixmap &Pix = SortMarkerImage(Marker);
    TCanvasClip Clip(Cv, ARect);
    Cv.Draw(ARect.Right - 4 - Pix.width(), ARect.Top + (ARect.Height() - Pix.height()) / 2, Pix);
  }
  // The frame: a line where the grid draws none, then the button's edge.
  if (!FOptions.testFlag(dgColLines)) {
    Cv.Brush = {clWindowFrame, bsSolid};
    Cv.FillRect({ARect.Right - 1, ARect.Top, ARect.Right, ARect.Bottom});
  }
  if (!FOptions.testFlag(dgRowLines)) {
    Cv.Brush = {clWindowFrame, bsSolid};
    Cv.FillRect({ARect.Left, ARect.Bottom - 1, ARect.Right, ARect.Bottom});
  }
  // With multi-level titles each node gets its own edge in DrawTitleNode, and an edge around the
  // whole cell would cut across them.
  if (FTitleLayout->Empty())
    Cv.DrawEdge(ARect, Down ? TEdge::SunkenInner : TEdge::RaisedInner);
  (void)ARow;
}

// One title node in Node: its face, centred text, the line under an upper title and
// the raised (or pressed) edge.
void TCustomDBGridEH::DrawTitleNode(const TRect &Node, const QString &Text, bool Leaf, bool Down) {
  TCanvas &Cv = Canvas();
  TRect R{Node.Left + 2, Node.Top + 2, Node.Right - 2, Node.Bottom - 1};
  const TDrawTextFlags Flags = dtCenter | dtWordBreak | dtNoPrefix;
  // dtCalcRect writes the measured size into the rectangle it gets, so a copy is measured and R
  // keeps its width for the real drawing.
  TRect Measure = R;
  const int H = Cv.DrawText(Measure, Text, Flags | dtCalcRect);
  // Centres the text in height: 16 pixels of text in a 40 pixel node start 12 down. Text higher
  // than the node would start above it, so the maximum keeps its first line visible.
  R.Top = std::max(R.Top, Node.Top + (Node.Height() - H) / 2);
  Cv.DrawText(R, Text, Flags);
  if (!Leaf) {
    Cv.Brush = {clBtnShadow, bsSolid};
    Cv.FillRect({Node.Left, Node.Bottom - 1, Node.Right, Node.Bottom});
  }
  Cv.DrawEdge(Node, Leaf && Down ? TEdge::SunkenInner : TEdge::RaisedInner);
}

// Finds the whole node from any one of its columns, by adding the widths of the node's other
// columns to that cell. With columns 1 to 3 each 50 wide, lines of 1 and column 2 at 100 to 150,
// Left becomes 100 - 51 = 49 and Right 151 + 51 = 202, returned as 201. The result may reach
// outside the view, so callers clip.
TRect TCustomDBGridEH::TitleNodeRect(int NodeIndex, int ACol, const TRect &Cell) const {
  const TTitleLayout::TNode &N = FTitleLayout->Nodes[size_t(NodeIndex)];
  const int DataCol = RawToDataColumn(ACol);
  const int Line = Geometry().Cols.LineWidth();
  int Left = Cell.Left, Right = Cell.Right + Line;
  for (int C = N.FirstCol; C < DataCol; ++C)
    Left -= ColWidths(DataToRawColumn(C)) + Line;
  for (int C = DataCol + 1; C <= N.LastCol; ++C)
    Right += ColWidths(DataToRawColumn(C)) + Line;
  const int Top = Cell.Top + FTitleLayout->LevelTop(N.FirstLevel);
  // A node on the bottom level ends with the cell, not with the sum of the level heights, so no
  // gap stays below it in a higher title row.
  const int Bottom = N.LastLevel + 1 >= FTitleLayout->Levels() ? Cell.Bottom
                                                               : Cell.Top + FTitleLayout->LevelTop(N.LastLevel + 1);
  // A node over one column ends at its cell; a wider one covers the lines between.
  return {Left, Top, N.FirstCol == N.LastCol ? Cell.Right : Right - Line, Bottom};
}

// Draws the nodes that belong to this column alone, with the font DrawTitleCell has put on the
// canvas. Clipping to the cell keeps long words out of the neighbours.
void TCustomDBGridEH::DrawMultiTitle(int ACol, const TRect &ARect, TColumnEH *) {
  TCanvasClip Clip(Canvas(), ARect);
  const bool Down = FPressedTitleCol == ACol && FTitlePressedDown;
  for (int NodeIndex : FTitleLayout->ColumnNodes[size_t(RawToDataColumn(ACol))]) {
    const TTitleLayout::TNode &N = FTitleLayout->Nodes[size_t(NodeIndex)];
    if (N.FirstCol != N.LastCol)
      continue; // drawn whole after the lines (DrawSpanningTitles)
    // Only a node that reaches the bottom level is a leaf and can look pressed. For a lone caption
    // "A|B", A is drawn as an upper title and B as the leaf.
    DrawTitleNode(TitleNodeRect(NodeIndex, ACol, ARect), N.Text, N.LastLevel + 1 >= FTitleLayout->Levels(), Down);
  }
}

void TCustomDBGridEH::DrawSpanningTitles() {
  if (FTitleLayout->Empty() || FTitleOffset == 0)
    return;
  TCanvas &Cv = Canvas();
  const TAxisMetrics H = Geometry().Horz();
  for (size_t I = 0; I < FTitleLayout->Nodes.size(); ++I) {
    const TTitleLayout::TNode &N = FTitleLayout->Nodes[I];
    if (N.FirstCol == N.LastCol)
      continue;
    // Placed from its first shown column.
    int Shown = -1;
    // Leading columns scrolled out of view have empty bounds and are skipped, and TitleNodeRect
    // adds their widths back on the left.
    for (int C = N.FirstCol; C <= N.LastCol && Shown < 0; ++C)
      if (!CellBounds(DataToRawColumn(C), 0).IsEmpty())
        Shown = DataToRawColumn(C);
    if (Shown < 0)
      continue;
    const TRect Cell = CellBounds(Shown, 0);
    const TRect Node = TitleNodeRect(int(I), Shown, Cell);
    // Scrolled columns do not paint over the fixed ones.
    TRect Clip{Shown < FixedCols() ? 0 : int(H.FixedBoundary), 0, ClientWidth(), Cell.Bottom};
    TCanvasClip Scope(Cv, Clip);
    TColumnEH *Column = ColumnOfRaw(Shown);
    // Face and font come from the first shown column. The fixed colour and FTitleFont serve where
    // there is no column.
    Cv.Brush = {Column ? Column->Title()->Color() : FixedColor(), bsSolid};
    Cv.FillRect(Node);
    Cv.Font().Assign(*FTitleFont);
    if (Column)
      Cv.Font().Assign(*Column->Title()->Font());
    DrawTitleNode(Node, N.Text, false, false);
  }
}

// Needs the data link on the painted record, because CurrentRowSelected asks about the link's
// record. A row in the bookmark selection is highlighted in full, with or without focus. Otherwise
// only the selected cell counts, or its whole row under dgRowSelect, and only with focus or
// dgAlwaysShowSelection.
bool TCustomDBGridEH::HighlightCell(int DataCol, int, TGridDrawState State, const QString &) {
  bool Result = false;
  if (FOptions.testFlag(dgMultiSelect) && FDataLink->Active() && FBookmarks->Count() > 0)
    Result = FBookmarks->CurrentRowSelected();
  if (!Result)
    Result = State.testFlag(gdSelected) && (FOptions.testFlag(dgAlwaysShowSelection) || GridFocused()) &&
             (FOptions.testFlag(dgRowSelect) || DataCol == SelectedIndex());
  return Result;
}

// The in-place editor takes the focus from the grid widget, so it is counted too. Without that the
// selection would turn to its inactive colours during editing.
bool TCustomDBGridEH::GridFocused() const { return hasFocus() || (Editor() && Editor()->hasFocus()); }

void TCustomDBGridEH::DrawDataCell(const TRect &ARect, int DataCol, TGridDrawState State, TColumnEH *Column,
                                   int DataRow) {
  TCanvas &Cv = Canvas();
  // Lives to the end of the method, so that GetCellParams and the draw events below also read the
  // fields of the painted row.
  TActiveRecordScope Record(*FDataLink, DataRow);
  TField *Field = Column->Field();
  QString Text;
  if (Field) {
    // A field that fails to give its text leaves the cell blank, and the painting of the other
    // cells goes on.
    try {
      Text = Field->IsBlob() && FDrawMemoText && IsMemoType(Field->DataType())
                 ? Field->AsString()
                 : Field->DisplayText();
    } catch (...) {
      Text.clear();
    }
  }
  const bool Highlight = HighlightCell(DataCol, DataRow, State, Text);
  const bool Focus = GridFocused();
  TFont &CellFont = Cv.Font();
  // The canvas font still holds what the previous cell left there, so it is set anew before the
  // highlight and GetCellParams change it.
  CellFont.Assign(*Column->Font());
  TColor Background = Column->Color();
  if (Highlight) {
    Background = Focus ? clHighlight : clInactiveCaption;
    CellFont.SetColor(clHighlightText);
  }
  // Called with the highlight colours already in place, so the test for red below sees the colours
  // as they stand after it.
  GetCellParams(Column, &CellFont, Background, State);
  if (Highlight) {
    // On a highlighted cell red stays visible: a red font turns the cell red, a red
    // background the text.
    if (CellFont.Color() == clRed) {
      Background = clRed;
      CellFont.SetColor(clHighlightText);
    } else {
      CellFont.SetColor(Focus ? clHighlightText : clInactiveCaptionText);
      if (Background == clRed)
        CellFont.SetColor(clRed);
      // Apart from red, a background chosen in GetCellParams gives way to the highlight colour.
      Background = Focus ? clHighlight : clInactiveCaption;
    }
  }
  Cv.Brush = {Background, bsSolid};
  if (FDefaultDrawing) {
    TRect TextRect = ARect;
    const bool Button = Column->AlwaysShowEditButton() && ColumnEditStyle(Column) != 0;
    const int ButtonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The text gives up the button's width. In a column narrower than the button the maximum stops
    // the text area at zero width, and the button gets the whole cell.
    if (Button)
      TextRect.Right = std::max(TextRect.Left, TextRect.Right - ButtonWidth);
    // Text wraps only if both the column and the grid allow it. The brush and font set above are
    // what the method paints with.
    WriteCellText(TextRect, DataToRawColumn(DataCol), !(Column->WordWrap() && FWordWrapAllowed), Text, State, Column);
    if (Button)
      DrawEditButton({TextRect.Right, ARect.Top, ARect.Right, ARect.Bottom}, ColumnEditStyle(Column) == 1, false,
                     true);
  }
  // Only columns in their default state raise this event, whereas the column event after it comes
  // for every data cell, also when default drawing is off.
  if (FColumns->State() == csDefault)
    DrawDataCellEvent(ARect, Field, State);
  DrawColumnCellEvent(ARect, DataCol, Column, State);
}

// Fills the cell with the current brush and writes with the current font. It sets neither, so the
// caller must have prepared both.
void TCustomDBGridEH::WriteCellText(const TRect &ARect, int, bool SingleLine, const QString &Text, TGridDrawState,
                                    TColumnEH *Column) {
  TCanvas &Cv = Canvas();
  Cv.FillRect(ARect);
  TRect R{ARect.Left + 2, ARect.Top + 2, ARect.Right - 2, ARect.Bottom};
  TDrawTextFlags Flags = AlignFlags(Column->Alignment()) | dtNoPrefix;
  Flags |= SingleLine ? TDrawTextFlags(dtSingleLine) : TDrawTextFlags(dtWordBreak);
  if (Column->EndEllipsis())
    Flags |= dtEndEllipsis;
  Cv.DrawText(R, Text, Flags);
}

// Reads the text from the link's current record and uses the canvas as it stands, so it fits a
// call from a draw event, while DrawDataCell holds the link on the row. Right-aligned text 40 wide
// in a cell ending at 100 starts at 57.
void TCustomDBGridEH::DefaultDrawColumnCell(const TRect &Rect, int, TColumnEH *Column, TGridDrawState) {
  TCanvas &Cv = Canvas();
  TField *Field = Column ? Column->Field() : nullptr;
  QString Text;
  if (Field) {
    try {
      Text = Field->DisplayText();
    } catch (...) {
      Text.clear();
    }
  }
  const TAlignment A = Column ? Column->Alignment() : taLeftJustify;
  const int Width = Cv.TextWidth(Text);
  int X = Rect.Left + 2;
  if (A == taRightJustify)
    X = Rect.Right - Width - 3;
  else if (A == taCenter)
    X = Rect.Left + (Rect.Width() - Width) / 2;
  Cv.TextRect(Rect, X, Rect.Top + 2, Text);
}

// DrawCell has already filled the background. The handler runs first, and the one pixel line along
// the top is then drawn over its output.
void TCustomDBGridEH::DrawFooterCell(const TRect &ARect, int DataCol, TGridDrawState State, TColumnEH *Column,
                                     int FooterRow) {
  if (OnDrawFotterCell)
    OnDrawFotterCell(this, DataCol, FooterRow, Column, ARect, State);
  TCanvas &Cv = Canvas();
  Cv.Brush = {Column ? Column->Title()->Color() : FixedColor(), bsSolid};
  Cv.FillRect({ARect.Left, ARect.Top, ARect.Right, ARect.Top + 1});
}

void TCustomDBGridEH::DrawEditButton(const TRect &R, bool Ellipsis, bool Pressed, bool Active) {
  TCanvas &Cv = Canvas();
  DrawEditButtonOn(*Cv.Painter(), R.ToQRect(), Ellipsis, Pressed, Active, style());
}

// Works on any painter, not only the grid's canvas. The painter's state is saved and restored
// around the drawing, so pen, brush and font changes do not leak to the caller.
void DrawEditButtonOn(QPainter &P, const QRect &R, bool Ellipsis, bool Pressed, bool Active, QStyle *Style) {
  P.save();
  P.fillRect(R, ColorToQColor(clBtnFace));
  if (Ellipsis) {
    // A raised frame (flat while pressed) with three dots.
    TCanvas Cv(&P);
    if (!Pressed)
      Cv.DrawEdge(TRect::FromQRect(R), TEdge::RaisedOuter);
    Cv.Frame3D(TRect::FromQRect(R), Pressed ? clBtnShadow : clBtnHighlight, clBtnShadow);
    const int Y = R.top() + R.height() / 2;
    // The dots move one pixel right while pressed. In a 16 wide button at 0 they start at 4, 7 and
    // 10, pressed at 5, 8 and 11.
    const int X = R.left() + R.width() / 2 + (Pressed ? 1 : 0);
    P.fillRect(QRect(X - 4, Y, 2, 2), Qt::black);
    P.fillRect(QRect(X - 1, Y, 2, 2), Qt::black);
    P.fillRect(QRect(X + 2, Y, 2, 2), Qt::black);
  } else {
    // The scroll-down frame control, pushed and flat while pressed.
    QStyleOption Option;
    Option.rect = R;
    Option.state = QStyle::State_Enabled;
    // Without State_Enabled the style draws the arrow as disabled.
    if (!Active)
      Option.state = QStyle::State_None;
    if (Pressed)
      Option.state |= QStyle::State_Sunken;
    TCanvas Cv(&P);
    Cv.Frame3D(TRect::FromQRect(R), Pressed ? clBtnShadow : clBtnHighlight, clBtnShadow);
    Style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &Option, &P);
  }
  P.restore();
}
