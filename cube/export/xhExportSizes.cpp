// Measures of a run: unit conversions, exported counts and indexes, column widths and
// row heights, and the cutting into column and row pages.

#include "cube/export/xhExport.h"

#include "platform/gui/Screen.h"

#include <algorithm>

// The run's measures are doubles in the unit named by FUnits. CalcCellSizes fills FColWidths and
// FRowHeights with printed captions first, ColWidth and RowHeight read them by grid index, and the
// page-break methods cut their sums against the printable area. So sizes must be ready before
// breaks, and breaks before PageCount. A dot is 1/72 inch: 36 dots give 36 / 72 * 25.4 = 12.7 mm.
double TVorantisGridExport::UnitsToMM(double X) const {
  switch (FUnits) {
  case muInch:
    return X * 25.4;
  case muDot:
    return X / 72 * 25.4;
  case muMM:
    break;
  }
  return X;
}

double TVorantisGridExport::UnitsToInch(double X) const {
  switch (FUnits) {
  case muInch:
    return X;
  case muDot:
    return X / 72;
  case muMM:
    break;
  }
  return X / 25.4;
}

double TVorantisGridExport::UnitsToPoints(double X) const { return FUnits == muDot ? X : UnitsToInch(X) * 72; }

double TVorantisGridExport::InchToUnits(double X) const {
  switch (FUnits) {
  case muInch:
    return X;
  case muDot:
    return X * 72;
  case muMM:
    break;
  }
  return X * 25.4;
}

double TVorantisGridExport::UnitsToPixels(double X) const { return UnitsToInch(X) * ScreenPixelsPerInch(); }

double TVorantisGridExport::MMToUnits(TMeasureUnits U, double X) {
  switch (U) {
  case muInch:
    return X / 25.4;
  case muDot:
    return X / 25.4 * 72;
  case muMM:
    break;
  }
  return X;
}

// Goes through millimetres, so one method serves every pair of units: 2 inches to dots is 50.8 mm,
// then 50.8 / 25.4 * 72 = 144.
double TVorantisGridExport::ConvertUnits(TMeasureUnits U, double X) const { return MMToUnits(U, UnitsToMM(X)); }

double TVorantisGridExport::DefaultColWidth() const { return InchToUnits(100.0 / ScreenPixelsPerInch()); }

double TVorantisGridExport::DefaultRowHeight() const { return InchToUnits(21.0 / ScreenPixelsPerInch()); }

// Landscape swaps the two stored sizes, so a 210 by 297 page is 297 wide. PageHeight makes the
// opposite choice, and the two must change together.
double TVorantisGridExport::PageWidth() const {
  return FPage->Orientation() == poLandscape ? FPage->Height() : FPage->Width();
}

double TVorantisGridExport::PageHeight() const {
  return FPage->Orientation() == poLandscape ? FPage->Width() : FPage->Height();
}

// Turns a grid column into its place in FColWidths, which must match the order CalcColWidths adds
// them in. With two printed fixed columns and FFirstCol 5, column 7 is at 7 - 5 + 2 = 4; without
// captions it is at 2.
int TVorantisGridExport::ExportedColIndex(int Col) const {
  if (Col < FixedCols())
    return Col;
  return Col - FFirstCol + (FExportOptions->PrintRowCaptions() ? FixedCols() : 0);
}

int TVorantisGridExport::ExportedRowIndex(int Row) const {
  if (Row < FixedRows())
    return Row;
  return Row - FFirstRow + (FExportOptions->PrintColCaptions() ? FixedRows() : 0);
}

// When the array is absent or the index falls outside it, the default width answers, so the sums
// below need no check of their own.
double TVorantisGridExport::ColWidth(int Col) const {
  const int I = ExportedColIndex(Col);
  return FColWidths && I >= 0 && I < FColWidths->Count() ? FColWidths->Items(I) : DefaultColWidth();
}

double TVorantisGridExport::RowHeight(int Row) const {
  const int I = ExportedRowIndex(Row);
  return FRowHeights && I >= 0 && I < FRowHeights->Count() ? FRowHeights->Items(I) : DefaultRowHeight();
}

int TVorantisGridExport::ExportedColCount() const {
  return std::max(FLastCol - FFirstCol + 1, 0) + (FExportOptions->PrintRowCaptions() ? FixedCols() : 0);
}

int TVorantisGridExport::ExportedRowCount() const {
  return std::max(FLastRow - FFirstRow + 1, 0) + (FExportOptions->PrintColCaptions() ? FixedRows() : 0);
}

int TVorantisGridExport::ExportedRowCountWithTitles() const {
  return ExportedRowCount() + (FGridHeader->Visible() ? 1 : 0) + (FGridFooter->Visible() ? 1 : 0);
}

int TVorantisGridExport::CaptionColCount() const { return FExportOptions->PrintRowCaptions() ? FixedCols() : 0; }

int TVorantisGridExport::CaptionRowCount() const { return FExportOptions->PrintColCaptions() ? FixedRows() : 0; }

// Each column page is cut into the same row pages, so 2 column pages and 3 row pages make 6. The
// count is 0 while the break arrays do not exist, as after EndExport.
int TVorantisGridExport::PageCount() const {
  return FColPageBreaks && FRowPageBreaks ? FColPageBreaks->Count() * FRowPageBreaks->Count() : 0;
}

TGridInfo *TVorantisGridExport::GridInfo() const {
  IExportGrid *G = Grid();
  return G ? G->GridInfo() : nullptr;
}

double TVorantisGridExport::TotalWidth() {
  double W = GetRowCaptionsWidth();
  for (int C = FFirstCol; C <= FLastCol; ++C)
    W += ColWidth(C);
  return W;
}

double TVorantisGridExport::TotalHeight() {
  double H = GetColCaptionsHeight();
  for (int R = FFirstRow; R <= FLastRow; ++R)
    H += RowHeight(R);
  return H;
}

int TVorantisGridExport::PageColumnCount(int ColPage) const {
  int Count = FColPageBreaks->Items(ColPage) + 1;
  if (ColPage > 0)
    Count -= FColPageBreaks->Items(ColPage - 1);
  if (FExportOptions->PrintRowCaptions())
    Count += FixedCols() + 1;
  return Count;
}

// Cells fall into three groups: data, corner, and the remaining captions, which take the label
// font. GetCellColor sorts them the same way.
TFont &TVorantisGridExport::GetCellFont(int Col, int Row) const {
  if (IsDataCell(Col, Row))
    return *FExportOptions->DataFont();
  return IsCornerCell(Col, Row) ? *FExportOptions->CaptionFont() : *FExportOptions->LabelFont();
}

TColor TVorantisGridExport::GetCellColor(int Col, int Row) const {
  TColor C = IsDataCell(Col, Row)     ? FExportOptions->DataColor()
             : IsCornerCell(Col, Row) ? FExportOptions->CaptionColor()
                                      : FExportOptions->LabelColor();
  return C == clDefault ? DefaultColor : C;
}

QString TVorantisGridExport::DefaultFontName() const {
  IExportGrid *G = Grid();
  return G ? G->Font().Name() : QStringLiteral("Arial");
}

int TVorantisGridExport::DefaultFontSize() const {
  IExportGrid *G = Grid();
  return G ? G->Font().Size() : 12;
}

TColor TVorantisGridExport::DefaultFontColor() const {
  IExportGrid *G = Grid();
  return G ? G->Font().Color() : clBlack;
}

int TVorantisGridExport::DefaultFontCharset() const {
  IExportGrid *G = Grid();
  return G ? G->Font().Charset() : 1;
}

void TVorantisGridExport::GetCellSize(int Col, int Row, double &Width, double &Height) {
  PrepareCell(Col, Row);
  FCellArgs.Text = FormatCellText();
  Width = DefaultColWidth();
  Height = DefaultRowHeight();
}

double TVorantisGridExport::GetGridColWidth(int Index) {
  return InchToUnits(double(Grid()->ColWidth(Index)) / ScreenPixelsPerInch());
}

double TVorantisGridExport::GetGridRowHeight(int Index) {
  return InchToUnits(double(Grid()->RowHeight(Index)) / ScreenPixelsPerInch());
}

// Adds printed captions first and the data range after them. ExportedColIndex counts on this
// order, and CalcColPageBreaks on the captions holding the first places.
void TVorantisGridExport::CalcColWidths() {
  FColWidths->Clear();
  if (FExportOptions->PrintRowCaptions())
    for (int C = 0; C < FixedCols(); ++C)
      FColWidths->Add(GetGridColWidth(C));
  for (int C = FFirstCol; C <= FLastCol; ++C)
    FColWidths->Add(GetGridColWidth(C));
}

void TVorantisGridExport::CalcRowHeights() {
  FRowHeights->Clear();
  if (FExportOptions->PrintColCaptions())
    for (int R = 0; R < FixedRows(); ++R)
      FRowHeights->Add(GetGridRowHeight(R));
  for (int R = FFirstRow; R <= FLastRow; ++R)
    FRowHeights->Add(GetGridRowHeight(R));
}

void TVorantisGridExport::AutoSizeCells() {
  FColWidths->Clear();
  FRowHeights->Clear();
  std::vector<int> Cols, Rows;
  if (FExportOptions->PrintRowCaptions())
    for (int C = 0; C < FixedCols(); ++C)
      Cols.push_back(C);
  for (int C = FFirstCol; C <= FLastCol; ++C)
    Cols.push_back(C);
  if (FExportOptions->PrintColCaptions())
    for (int R = 0; R < FixedRows(); ++R)
      Rows.push_back(R);
  for (int R = FFirstRow; R <= FLastRow; ++R)
    Rows.push_back(R);
  // The arrays grow when an index is met for the first time and are raised to the maximum
  // afterwards: the first column adds every row's height, and each column's first row adds its
  // width. With no rows or no columns both stay empty.
  for (size_t CI = 0; CI < Cols.size(); ++CI)
    for (size_t RI = 0; RI < Rows.size(); ++RI) {
      double W = 0, H = 0;
      GetCellSize(Cols[CI], Rows[RI], W, H);
      if (int(CI) >= FColWidths->Count())
        FColWidths->Add(W);
      else
        FColWidths->SetItems(int(CI), std::max(FColWidths->Items(int(CI)), W));
      if (int(RI) >= FRowHeights->Count())
        FRowHeights->Add(H);
      else
        FRowHeights->SetItems(int(RI), std::max(FRowHeights->Items(int(RI)), H));
    }
}

void TVorantisGridExport::CalcCellSizes() {
  if (FAutoSize)
    AutoSizeCells();
  else {
    CalcColWidths();
    CalcRowHeights();
  }
}

double TVorantisGridExport::GetColontitleHeight(TxhColontitle *Colontitle) { return Colontitle->Margin(); }

// Breaks after the last column (row) of each page: a page takes what fits into Available;
// a column (row) wider than that gets a page of its own. FirstReserve is kept free on the
// first page, LastReserve under the last (one more page is cut when it does not fit).
void TVorantisGridExport::AddPageBreaks(TIntegerArray &Breaks, int First, int Last, double Available,
                                        double FirstReserve, double LastReserve, bool Columns) {
  const auto Size = [&](int I) { return Columns ? ColWidth(I) : RowHeight(I); };
  double Sum = FirstReserve;
  int PageStart = First;
  for (int I = First; I <= Last; ++I) {
    Sum += Size(I);
    // The test I > PageStart lets an oversized item stay alone on its page without an empty page
    // before it. With Available 100 and sizes 40, 40, 40 from index 1, the sum reaches 120 at 3,
    // so 2 is stored as a last index and the sum restarts at 40.
    if (Sum > Available && I > PageStart) {
      Breaks.Add(I - 1);
      PageStart = I;
      Sum = Size(I);
    }
  }
  // When the footer does not fit, the last item moves with it to a new page, unless it is already
  // alone on its page. The end of the last page is not stored here; the callers add it.
  if (LastReserve > 0 && Sum + LastReserve > Available && Last > PageStart)
    Breaks.Add(Last - 1);
}

void TVorantisGridExport::CalcColPageBreaks() {
  FColPageBreaks->Clear();
  // Without widths no break is added, so PageCount is 0 and ExportPages writes no page.
  if (FColWidths->Count() == 0)
    return;
  if (PageWidth() > 0) {
    FDocPageWidth = PageWidth();
    const TxhRect R = FPage->PrintableRect();
    const double Printable = R.Right - R.Left;
    // The row headers repeat on every column page: wider than half the printable width
    // (labels of four levels fitted to their texts) they would leave room for one data
    // column or none, each page showing one column at best, cut at the page's edge.
    // They are narrowed to half the width, each in its proportion.
    const double Captions = GetRowCaptionsWidth();
    // Captions was read once before the loop, since scaling changes what GetRowCaptionsWidth
    // returns. Widths 80 and 40 on 200 printable make 120, over the limit of 100, and become 66.7
    // and 33.3.
    if (Printable > 0 && Captions > Printable / 2)
      for (int C = 0; C < CaptionColCount(); ++C)
        FColWidths->SetItems(C, FColWidths->Items(C) * (Printable / 2) / Captions);
    // The captions' width is asked for again, now narrowed, and taken off every page because they
    // repeat on each.
    AddPageBreaks(*FColPageBreaks, FFirstCol, FLastCol, Printable - GetRowCaptionsWidth(), 0, 0, true);
  } else
    FDocPageWidth = FPage->Margins()->Left() + TotalWidth() + FPage->Margins()->Right();
  // Closes the last page. With no page width set this is the only break, and the document page
  // grows to hold the whole range and its margins.
  FColPageBreaks->Add(FLastCol);
}

void TVorantisGridExport::CalcRowPageBreaks() {
  FRowPageBreaks->Clear();
  if (FRowHeights->Count() == 0)
    return;
  if (PageHeight() > 0) {
    FDocPageHeight = PageHeight();
    const TxhRect R = FPage->PrintableRect();
    const double Header = FGridHeader->Visible() ? GetColontitleHeight(FGridHeader) : 0;
    const double Footer = FGridFooter->Visible() ? GetColontitleHeight(FGridFooter) : 0;
    // Column captions repeat and so reduce the room of every page, while the grid header takes
    // room on the first row page and the grid footer on the last.
    AddPageBreaks(*FRowPageBreaks, FFirstRow, FLastRow, R.Bottom - R.Top - GetColCaptionsHeight(), Header, Footer,
                  false);
  } else
    FDocPageHeight = FPage->Margins()->Top() + TotalHeight() + FPage->Margins()->Bottom();
  FRowPageBreaks->Add(FLastRow);
}

void TVorantisGridExport::CalcPageBreaks() {
  CalcColPageBreaks();
  CalcRowPageBreaks();
}

double TVorantisGridExport::GetRowCaptionsWidth() {
  double W = 0;
  if (FExportOptions->PrintRowCaptions())
    for (int C = 0; C < FixedCols(); ++C)
      W += ColWidth(C);
  return W;
}

double TVorantisGridExport::GetColCaptionsHeight() {
  double H = 0;
  if (FExportOptions->PrintColCaptions())
    for (int R = 0; R < FixedRows(); ++R)
      H += RowHeight(R);
  return H;
}

// Unlike TotalWidth this adds the data columns of the current page, so the result follows
// FPageFirstCol and FPageLastCol, which ExportPages moves.
double TVorantisGridExport::GetPageWidth() {
  double W = GetRowCaptionsWidth();
  for (int C = FPageFirstCol; C <= FPageLastCol; ++C)
    W += ColWidth(C);
  return W;
}

double TVorantisGridExport::GetPageHeight() {
  double H = GetColCaptionsHeight();
  for (int R = FPageFirstRow; R <= FPageLastRow; ++R)
    H += RowHeight(R);
  return H;
}
