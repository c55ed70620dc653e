/*
 * Draws the grid's pages on FCanvas, turning lengths of the page model into device pixels through
 * the scales BeginExport takes from the canvas's device. For a page, ExportPageRows splits the
 * print area into corner, column captions, row captions and data, DrawBlock walks the cells of a
 * block, and DrawCell fills and writes one cell. Border lines gather in FPageLines, and ExportPage
 * draws them after the cells. The steps share the canvas font, FDrawRect, which limits the cells,
 * and FCurrentTop, which tells the grid footer where the rows ended, so their order matters.
 */
#include "cube/export/xhExportCanvas.h"

#include "platform/gui/Screen.h"
#include "platform/rtl/Rounding.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

TVorantisGridExportToCanvas::TVorantisGridExportToCanvas(TComponent *AOwner) : TVorantisGridExport(AOwner) {}

TVorantisGridExportToCanvas::~TVorantisGridExportToCanvas() = default;

void TVorantisGridExportToCanvas::InitDeviceMetrics() {
  // A canvas without a painter and a painter without a device both give a null Device, so the
  // export stops here before a scale is computed.
  const QPaintDevice *Device = FCanvas.Painter() ? FCanvas.Painter()->device() : nullptr;
  if (!Device)
    throw EInvalidOperation(QStringLiteral("The grid cannot be drawn: the canvas has no device"));
  InitDeviceMetrics(*Device);
}

void TVorantisGridExportToCanvas::InitDeviceMetrics(const QPaintDevice &Device) {
  const double Screen = ScreenPixelsPerInch();
  // A 600 dpi device beside a 96 dpi screen gets a scale of 6.25 and a pen 6 pixels wide. The
  // scales must be set before the page rectangle, since DeviceX and DeviceY read them.
  FScaleX = Device.logicalDpiX() / Screen;
  FScaleY = Device.logicalDpiY() / Screen;
  FPenWidth = std::max(1, int(Round((FScaleX + FScaleY) / 2)));
  // A page size of zero or less in either direction makes the device's own pixel size the page.
  if (PageWidth() > 0 && PageHeight() > 0)
    FPageRect = {0, 0, DeviceX(PageWidth()), DeviceY(PageHeight())};
  else
    FPageRect = {0, 0, Device.width(), Device.height()};
}

int TVorantisGridExportToCanvas::ToDeviceX(double X) const { return int(Round(X * FScaleX * FZoom / 100)); }

int TVorantisGridExportToCanvas::ToDeviceY(double Y) const { return int(Round(Y * FScaleY * FZoom / 100)); }

// The way back from DeviceX, without its rounding: at scale 6.25 and zoom 100, 125 device pixels
// are 20 screen pixels, which on a 96 dpi screen is 20/96 inch.
double TVorantisGridExportToCanvas::UnitsFromDeviceX(int D) const {
  return InchToUnits(D / FScaleX * 100 / FZoom / ScreenPixelsPerInch());
}

double TVorantisGridExportToCanvas::UnitsFromDeviceY(int D) const {
  return InchToUnits(D / FScaleY * 100 / FZoom / ScreenPixelsPerInch());
}

void TVorantisGridExportToCanvas::SetCanvasFont(const TFont &Font) {
  FCanvas.Font().Assign(Font);
  // The vertical scale alone sets the height, and the text scale corrects the width: at 600 × 300
  // dpi the ratio is 2, so letters take twice the pixels across and keep their shape.
  FCanvas.Font().SetHeight(int(Round(Font.Height() * FScaleY)));
  FCanvas.SetTextScaleX(FScaleX / FScaleY);
}

void TVorantisGridExportToCanvas::GetCellSize(int Col, int Row, double &Width, double &Height) {
  // The sizes from the base call are overwritten, and CellArgs() is read after it. The text is
  // measured in device pixels in the cell's own font, with a margin on both sides, then turned
  // back into Units. The canvas font stays changed.
  TVorantisGridExport::GetCellSize(Col, Row, Width, Height);
  SetCanvasFont(*CellArgs().Font);
  Width = UnitsFromDeviceX(FCanvas.TextWidth(CellArgs().Text) + 2 * FTextMargin);
  Height = UnitsFromDeviceY(FCanvas.TextHeight(CellArgs().Text) + 2 * FTextMargin);
}

void TVorantisGridExportToCanvas::BeginExport() {
  // The metrics come first, so that any cell measured through GetCellSize while the base class
  // begins already uses the device's scales.
  InitDeviceMetrics();
  TVorantisGridExport::BeginExport();
  FPrintRect = Page()->PrintableRect();
  // A print area without width or height is stretched to the whole grid; a real one stays, and the
  // cells are cut at its edges.
  if (FPrintRect.Left >= FPrintRect.Right)
    FPrintRect.Right = FPrintRect.Left + TotalWidth();
  if (FPrintRect.Top >= FPrintRect.Bottom)
    FPrintRect.Bottom = FPrintRect.Top + TotalHeight();
  FDrawRect = FPrintRect;
  if (ExportOptions()->PrintRowCaptions())
    FDrawRect.Left += GetRowCaptionsWidth();
  if (ExportOptions()->PrintColCaptions())
    FDrawRect.Top += GetColCaptionsHeight();
}

void TVorantisGridExportToCanvas::GrowPrintRect(double Width, double Height) {
  // Right and Bottom only move outwards. FDrawRect takes over these two edges alone and keeps its
  // left and top, which may be shifted past the captions.
  FPrintRect.Right = std::max(FPrintRect.Right, FPrintRect.Left + Width);
  FPrintRect.Bottom = std::max(FPrintRect.Bottom, FPrintRect.Top + Height);
  FDrawRect.Right = FPrintRect.Right;
  FDrawRect.Bottom = FPrintRect.Bottom;
}

void TVorantisGridExportToCanvas::ExportPage(int ColPage, int RowPage) {
  FPageLines.clear();
  // Empties the list however the page ends, exceptions included.
  struct TLinesGuard {
    std::vector<int> &Lines;
    ~TLinesGuard() { Lines.clear(); }
  } Guard{FPageLines};
  TVorantisGridExport::ExportPage(ColPage, RowPage);
  // Lines come after the cells, because a neighbour's background filled later would cover a line
  // on the shared edge. Testing I + 3 instead of size() - 3 avoids unsigned wrap-around on an
  // empty list.
  for (size_t I = 0; I + 3 < FPageLines.size(); I += 4) {
    FCanvas.MoveTo(FPageLines[I], FPageLines[I + 1]);
    FCanvas.LineTo(FPageLines[I + 2], FPageLines[I + 3]);
  }
}

void TVorantisGridExportToCanvas::ExportPageRows(int, int RowPage) {
  FCanvas.Pen.Width = FPenWidth;
  FCanvas.Pen.Color = clBlack;
  FCanvas.Pen.Style = psSolid;
  FCanvas.Brush = {clWhite, bsSolid};
  TxhRect R = FPrintRect;
  if (RowPage == 0 && GridHeader()->Visible())
    R.Top += GetColontitleHeight(GridHeader());
  else if (RowPage == RowPageBreaks()->Count() - 1 && GridFooter()->Visible())
    R.Bottom -= GetColontitleHeight(GridFooter());
  // DrawCell cuts cells at FDrawRect's right and bottom, so it must hold this page's area before
  // the first block is drawn. Its top and left then move past the captions, and what remains is
  // the data area.
  FDrawRect = R;
  const bool Cols = ExportOptions()->PrintColCaptions(), Rows = ExportOptions()->PrintRowCaptions();
  const double CaptionsWidth = GetRowCaptionsWidth(), CaptionsHeight = GetColCaptionsHeight();
  if (Cols && Rows)
    DrawBlock(R, 0, FixedCols() - 1, 0, FixedRows() - 1);
  if (Cols) {
    TxhRect Area = R;
    Area.Left += CaptionsWidth;
    DrawBlock(Area, PageFirstCol(), PageLastCol(), 0, FixedRows() - 1);
    FDrawRect.Top += CaptionsHeight;
  }
  if (Rows) {
    TxhRect Area = R;
    Area.Top += CaptionsHeight;
    DrawBlock(Area, 0, FixedCols() - 1, PageFirstRow(), PageLastRow());
    FDrawRect.Left += CaptionsWidth;
  }
  // Drawn last, so that FCurrentTop ends at the bottom of the last data row, where
  // ExportColontitle puts the grid footer.
  DrawBlock(FDrawRect, PageFirstCol(), PageLastCol(), PageFirstRow(), PageLastRow());
}

void TVorantisGridExportToCanvas::DrawBlock(const TxhRect &Area, int FirstCol, int LastCol, int FirstRow,
                                            int LastRow) {
  // Set before the early return, so an empty block leaves its own top here and not the position of
  // the block before it.
  FCurrentTop = Area.Top;
  const int Cols = LastCol - FirstCol + 1, Rows = LastRow - FirstRow + 1;
  if (Cols <= 0 || Rows <= 0)
    return;
  // The cells a drawn cell's span covers are not drawn; a span begun before the page comes
  // prepared with what remains of it at the block's first column or row.
  FCovered.assign(size_t(Cols) * size_t(Rows), 0);
  const bool Merge = ExportOptions()->MergeCells();
  for (int R = FirstRow; R <= LastRow && FCurrentTop < Area.Bottom; ++R) {
    const double Bottom = std::min(FCurrentTop + RowHeight(R), Area.Bottom);
    double Left = Area.Left;
    for (int C = FirstCol; C <= LastCol && Left < Area.Right; ++C) {
      const double Right = Left + ColWidth(C);
      // Cells are indexed row by row: in a block of columns 2 to 5 with rows from 3, column 4 of
      // row 5 is at 2 × 4 + 2 = 10.
      const size_t At = size_t(R - FirstRow) * size_t(Cols) + size_t(C - FirstCol);
      if (!FCovered[At]) {
        DrawCell({Left, FCurrentTop, Right, Bottom}, C, R, LastCol, LastRow);
        // Read after DrawCell, which exports this cell. The loops below cut the spans at the
        // block's end, which keeps the marks inside FCovered.
        const TExportCellEventArgs &A = CellArgs();
        if (Merge && (A.ColSpan > 1 || A.RowSpan > 1))
          for (int RR = R; RR < std::min(R + std::max(A.RowSpan, 1), LastRow + 1); ++RR)
            for (int CC = C; CC < std::min(C + std::max(A.ColSpan, 1), LastCol + 1); ++CC)
              FCovered[size_t(RR - FirstRow) * size_t(Cols) + size_t(CC - FirstCol)] = 1;
      }
      // A covered cell still moves Left on, so the cells after it keep their place.
      Left = Right;
    }
    FCurrentTop = Bottom;
  }
}

void TVorantisGridExportToCanvas::DrawCell(const TxhRect &Rect, int Col, int Row, int LastCol, int LastRow) {
  ExportCell(Col, Row);
  const TExportCellEventArgs &A = CellArgs();
  TxhRect U = Rect;
  if (A.CellKind != gckNone) {
    // A cell of another kind than data grows over the part of its span inside the block: with
    // ColSpan 3 at column 4 and LastCol 5, just column 5 is added.
    if (A.CellKind != gckData) {
      for (int C = Col + 1; C < Col + A.ColSpan && C <= LastCol; ++C)
        U.Right += ColWidth(C);
      for (int R = Row + 1; R < Row + A.RowSpan && R <= LastRow; ++R)
        U.Bottom += RowHeight(R);
    }
    U.Right = std::min(U.Right, FDrawRect.Right);
    U.Bottom = std::min(U.Bottom, FDrawRect.Bottom);
  }
  // Edges are rounded from absolute positions and not from widths, so a cell's right edge and its
  // neighbour's left edge fall on the same pixel and rounding errors do not add up.
  const TRect D = DeviceRect(U);
  if (A.CellKind != gckNone) {
    SetCanvasFont(*A.Font);
    FCanvas.Brush = {A.Color == clDefault ? clWhite : A.Color, bsSolid};
    FCanvas.FillRect(D);
    const QString &Text = A.GetText();
    if (!Text.isEmpty()) {
      const bool RowHeader = Col < FixedCols() && Row >= FixedRows();
      // The limit matches WrapText's: with a margin of 2 and a cell 100 pixels wide, a row header
      // of 96 pixels or more is wrapped. Other texts are clipped at the cell.
      if (A.CellKind != gckData && RowHeader && FCanvas.TextWidth(Text) + 2 * FTextMargin >= D.Width())
        DrawTextLines(WrapText(Text, D.Width()), D, A.Alignment);
      else
        DrawCellText(D, vpTop, A.Alignment, FTextMargin, FTextMargin, Text);
    }
  }
  AddBorders(D, A.Borders);
}

void TVorantisGridExportToCanvas::AddBorders(const TRect &R, uint8_t Borders) {
  const struct {
    uint8_t Side;
    int X1, Y1, X2, Y2;
  } Sides[] = {{cbLeft, R.Left, R.Bottom, R.Left, R.Top},
               {cbTop, R.Left, R.Top, R.Right, R.Top},
               {cbRight, R.Right, R.Top, R.Right, R.Bottom},
               {cbBottom, R.Right, R.Bottom, R.Left, R.Bottom}};
  for (const auto &S : Sides)
    if (Borders & S.Side)
      FPageLines.insert(FPageLines.end(), {S.X1, S.Y1, S.X2, S.Y2});
}

void TVorantisGridExportToCanvas::DrawCellText(const TRect &Rect, TVerticalPlacement VAlign, TAlignment HAlign, int MarginY,
                                               int MarginX, const QString &Text) {
  QString Block = Text;
  // Without the carriage returns, a CR LF pair counts as one line break.
  Block.remove(QLatin1Char('\r'));
  const QStringList Lines = Block.split(QLatin1Char('\n'));
  const int LineHeight = FCanvas.TextHeight(Text);
  const int Height = LineHeight * int(Lines.size());
  // Centring leaves MarginY out: between 10 and 50, a block 20 high starts at (10 + 50 - 20) / 2 =
  // 20.
  int Y = Rect.Top + MarginY;
  if (VAlign == vpBottom)
    Y = Rect.Bottom - Height - MarginY;
  else if (VAlign == vpCenter)
    Y = (Rect.Top + Rect.Bottom - Height) / 2;
  const TBrushStyle Saved = FCanvas.Brush.Style;
  FCanvas.Brush.Style = bsClear;
  for (const QString &Line : Lines) {
    const TRect Inner{Rect.Left + MarginX, Y, Rect.Right - MarginX, Y + LineHeight};
    // The margins steer the alignment only; clipping is at Rect, so a long line may run into them.
    const TPoint P = AlignedTextOrigin(FCanvas, Line, Inner, HAlign, vpTop);
    FCanvas.TextRect(Rect, P.X, P.Y, Line);
    Y += LineHeight;
  }
  FCanvas.Brush.Style = Saved;
}

// Measures in whatever font the canvas has now, so SetCanvasFont must have run for this text.
QStringList TVorantisGridExportToCanvas::WrapText(const QString &Text, int Width) {
  QStringList Lines;
  ::WrapText(FCanvas, Text, Width - 2 * FTextMargin, Lines);
  return Lines;
}

void TVorantisGridExportToCanvas::DrawTextLines(const QStringList &Lines, const TRect &Rect, TAlignment HAlign) {
  const int LineHeight = FCanvas.TextHeight(QStringLiteral("Gg")) + FTextMargin;
  const std::vector<TRect> Bands = TextLineBands(Rect, LineHeight, 0, int(Lines.size()));
  for (size_t I = 0; I < Bands.size(); ++I)
    DrawCellText(Bands[I], vpTop, HAlign, FTextMargin, FTextMargin, Lines[qsizetype(I)]);
}

int TVorantisGridExportToCanvas::ColontitleDeviceHeight(TxhColontitle *Colontitle) {
  if (!AutoSize())
    return DeviceY(Colontitle->Margin());
  const QString Text = Colontitle->GetText();
  if (Text.isEmpty())
    return 0;
  SetCanvasFont(*Colontitle->Font());
  // Three lines of 15 pixels with a margin of 2 give 3 × 15 + 4 = 49.
  return FCanvas.TextHeight(Text) * int(Text.count(QLatin1Char('\n')) + 1) + 2 * FTextMargin;
}

double TVorantisGridExportToCanvas::GetColontitleHeight(TxhColontitle *Colontitle) {
  // The stored margin is returned as it is, without a detour through whole pixels that would round
  // it.
  return AutoSize() ? UnitsFromDeviceY(ColontitleDeviceHeight(Colontitle)) : Colontitle->Margin();
}

void TVorantisGridExportToCanvas::ExportColontitle(TxhColontitle *Colontitle) {
  TVorantisGridExport::ExportColontitle(Colontitle);
  const TExportCellEventArgs &A = CellArgs();
  if (A.GetText().isEmpty())
    return;
  TRect R = DeviceRect(FPrintRect);
  const int H = ColontitleDeviceHeight(Colontitle);
  TVerticalPlacement VAlign = vpCenter;
  if (Colontitle == Page()->Header()) {
    R.Top = FPageRect.Top + H;
    VAlign = vpTop;
  } else if (Colontitle == Page()->Footer()) {
    R.Bottom = FPageRect.Bottom - H;
    VAlign = vpBottom;
  } else {
    // A grid header or footer is no wider than the page's columns and ends at the print area's
    // bottom at the latest. The footer starts at FCurrentTop, so the rows must have been drawn
    // before it.
    R.Right = std::min(R.Right, R.Left + DeviceX(GetPageWidth()));
    if (Colontitle == GridFooter())
      R.Top = DeviceY(FCurrentTop);
    R.Bottom = std::min(R.Top + H, DeviceY(FPrintRect.Bottom));
  }
  // With no room left, the text and its borders are both skipped.
  if (R.Top >= R.Bottom)
    return;
  TFont Saved;
  Saved.Assign(FCanvas.Font());
  SetCanvasFont(*A.Font);
  DrawCellText(R, VAlign, A.Alignment, FTextMargin, FTextMargin, A.GetText());
  FCanvas.Font().Assign(Saved);
  if (A.Borders != 0)
    AddBorders(R, A.Borders);
}
