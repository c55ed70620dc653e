/*
 * Writes the grid into a new workbook of a spreadsheet application reached through automation
 * interfaces. ExportToApplication keeps the application and the origin cell for one run, and
 * ExportToFile wraps it with starting, saving and quitting. BeginExport makes the workbook and
 * formats whole blocks, ExportCell then touches a sheet cell only where it differs from its block
 * and collects the values in FDataArray, and EndExport writes them in one call before merging,
 * page setup and column widths. FApp, FWorkbook and FSheet are valid only during a run, so the
 * export methods depend on that order.
 */
#include "cube/export/xhExportExcel.h"

#include "cube/export/xhXLS.h"
#include "platform/automation/CalcAutomation.h"
#include "platform/rtl/Rounding.h"

#include <cmath>
#include <exception>

TVorantisGridExportToExcel::TVorantisGridExportToExcel(TComponent *AOwner) : TVorantisGridExport(AOwner) {}

TVorantisGridExportToExcel::~TVorantisGridExportToExcel() = default;

int TVorantisGridExportToExcel::ExcelAlignment(TAlignment Alignment) {
  switch (Alignment) {
  case taLeftJustify:
    return Spreadsheet::xlLeft;
  case taCenter:
    return Spreadsheet::xlCenter;
  case taRightJustify:
    // Right alignment shares the final return, which also covers a value outside the enumeration.
    break;
  }
  return Spreadsheet::xlRight;
}

// Names are compared without regard to case, and colours as stored, so a system colour and its RGB
// equivalent count as different.
bool TVorantisGridExportToExcel::FontsEqual(const TFont &A, const TFont &B) {
  return A.Name().compare(B.Name(), Qt::CaseInsensitive) == 0 && A.Color() == B.Color() && A.Size() == B.Size() &&
         A.Style() == B.Style();
}

// Runs at the end of EndExport and again from the guard in ExportToApplication; the second call
// finds everything already empty and does no harm.
void TVorantisGridExportToExcel::ReleaseRun() {
  FSheet.reset();
  FWorkbook.reset();
  FDataArray = TSheetValues();
}

void TVorantisGridExportToExcel::ExportToApplication(ISpreadsheetApplication *App, int Col, int Row) {
  // The application is borrowed for the run, not owned. The column comes before the row in the
  // parameters, while SheetRange and Cells take the row first.
  FApp = App;
  FOriginCol = Col;
  FOriginRow = Row;
  // The guard below leaves this flag alone, so ExportToFile can still ask after the run whether a
  // workbook was made.
  FWorkbookMade = false;
  // Every reference goes, failures included; the caller's workbook stays open.
  struct TRunGuard {
    TVorantisGridExportToExcel *Self;
    ~TRunGuard() {
      Self->FApp = nullptr;
      Self->ReleaseRun();
    }
  } Guard{this};
  Export();
}

void TVorantisGridExportToExcel::ExportToFile(const QString &AFileName) {
  SetFileName(AFileName);
  std::unique_ptr<ISpreadsheetApplication> Application = FStarter ? FStarter() : StartCalc();
  std::exception_ptr Error;
  try {
    // Column 1, row 1 puts the grid at the sheet's top left cell. By the time SaveAs runs, the
    // guard has let go of the sheet and workbook references.
    ExportToApplication(Application.get(), 1, 1);
    if (FWorkbookMade)
      Application->ActiveWorkbook()->SaveAs(AFileName);
  } catch (...) {
    Error = std::current_exception();
  }
  // The application this run started goes whatever happened; the first error is the one
  // reported.
  try {
    // Closing and quitting have a try block each, so a failing Close does not keep Quit from
    // running.
    Application->Workbooks()->Close();
  } catch (...) {
    if (!Error)
      Error = std::current_exception();
  }
  try {
    Application->Quit();
  } catch (...) {
    if (!Error)
      Error = std::current_exception();
  }
  // The last reference goes before the error is rethrown.
  Application.reset();
  if (Error)
    std::rethrow_exception(Error);
}

// A sheet is not cut into pages: a single break at the last column and one at the last row make
// the whole grid one page.
void TVorantisGridExportToExcel::CalcPageBreaks() {
  ColPageBreaks()->Clear();
  RowPageBreaks()->Clear();
  AddColPageBreak(LastCol());
  AddRowPageBreak(LastRow());
}

// A visible grid header takes the origin row and pushes the grid one down: with origin row 1 the
// cells start at row 2.
int TVorantisGridExportToExcel::DataTopRow() const { return FOriginRow + (GridHeader()->Visible() ? 1 : 0); }

// The order is top, left, bottom, right, unlike MergeArea, which takes left before top; swapping
// them compiles without complaint.
std::unique_ptr<ISheetRange> TVorantisGridExportToExcel::SheetRange(int Top, int Left, int Bottom, int Right) {
  const std::unique_ptr<ISheetRange> First = FSheet->Cells(Top, Left);
  const std::unique_ptr<ISheetRange> Last = FSheet->Cells(Bottom, Right);
  return FSheet->Range(*First, *Last);
}

// Each property is read first and written only when it differs. A clDefault colour leaves the
// target's colour as it is.
void TVorantisGridExportToExcel::SetFont(ISheetFont &Target, const TFont &Font) {
  if (Target.Name() != Font.Name())
    Target.SetName(Font.Name());
  if (Target.Size() != Font.Size())
    Target.SetSize(Font.Size());
  const bool Bold = Font.Style().testFlag(fsBold), Italic = Font.Style().testFlag(fsItalic);
  const bool Underline = Font.Style().testFlag(fsUnderline);
  if (Target.Bold() != Bold)
    Target.SetBold(Bold);
  if (Target.Italic() != Italic)
    Target.SetItalic(Italic);
  if (Target.Underline() != Underline)
    Target.SetUnderline(Underline);
  if (Font.Color() != clDefault) {
    const TColor C = ColorToRGB(Font.Color());
    if (Target.Color() != C)
      Target.SetColor(C);
  }
}

void TVorantisGridExportToExcel::FormatRange(int Top, int Left, int Bottom, int Right, const TFont &Font,
                                             TColor Color) {
  // An empty block (no caption rows, say) is no range: the application would turn it round.
  if (Top > Bottom || Left > Right)
    return;
  const std::unique_ptr<ISheetRange> R = SheetRange(Top, Left, Bottom, Right);
  if (ExportOptions()->UseFontStyles())
    SetFont(*R->Font(), Font);
  // A clDefault colour means no fill, so the cells keep what the workbook or its template gave
  // them.
  if (Color != clDefault) {
    const TColor C = ColorToRGB(Color);
    const std::unique_ptr<ISheetInterior> Interior = R->Interior();
    if (Interior->Color() != C)
      Interior->SetColor(C);
  }
}

void TVorantisGridExportToExcel::BeginExport() {
  if (!FApp)
    throw EInvalidOperation(QStringLiteral("The grid goes to a spreadsheet application through ExportToApplication "
                                           "or ExportToFile"));
  // The base class begins first, before the row and column counts below are asked for.
  TVorantisGridExport::BeginExport();
  {
    const std::unique_ptr<IWorkbooks> Books = FApp->Workbooks();
    FWorkbook = FTemplate.isEmpty() ? Books->Add() : Books->Add(FTemplate);
  }
  FWorkbookMade = true;
  // Taken right after the workbook is added, relying on the new workbook's sheet being the active
  // one.
  FSheet = FApp->ActiveSheet();
  const TExportOptions &O = *ExportOptions();
  // With origin 1, 1, a visible header, two caption rows and one caption column, Top is 2: the
  // corner is rows 2 to 3 of column 1, the column captions start at column 2, the row captions at
  // row 4, and the data at row 4, column 2.
  const int Top = DataTopRow(), Bottom = Top + ExportedRowCount() - 1;
  const int Right = FOriginCol + ExportedColCount() - 1;
  if (O.PrintColCaptions() && O.PrintRowCaptions())
    FormatRange(Top, FOriginCol, Top + FixedRows() - 1, FOriginCol + FixedCols() - 1, *O.CaptionFont(),
                O.CaptionColor());
  if (O.PrintColCaptions())
    FormatRange(Top, FOriginCol + CaptionColCount(), Top + FixedRows() - 1, Right, *O.LabelFont(), O.LabelColor());
  if (O.PrintRowCaptions())
    FormatRange(Top + CaptionRowCount(), FOriginCol, Bottom, FOriginCol + FixedCols() - 1, *O.LabelFont(),
                O.LabelColor());
  FormatRange(Top + CaptionRowCount(), FOriginCol + CaptionColCount(), Bottom, Right, *O.DataFont(), O.DataColor());
  // The block also spans the grid header and footer rows. Its alignment and borders have to be in
  // place before the cells are exported, as ExportCell and ExportColontitle write just the
  // deviations from them.
  const std::unique_ptr<ISheetRange> Block =
      SheetRange(FOriginRow, FOriginCol, Bottom + (GridFooter()->Visible() ? 1 : 0), Right);
  Block->SetHorizontalAlignment(ExcelAlignment(DefaultAlignment));
  if (O.DrawBorders())
    Block->Borders()->SetWeight(O.BordersWeightValue());
  // Holds the grid's cells only; the header and footer rows lie outside it and are written
  // directly by ExportColontitle.
  FDataArray = TSheetValues(ExportedRowCount(), ExportedColCount());
}

void TVorantisGridExportToExcel::ExportCell(int Col, int Row) {
  TVorantisGridExport::ExportCell(Col, Row);
  const TExportCellEventArgs &A = CellArgs();
  const int C = ExportedColIndex(Col) + FOriginCol, R = ExportedRowIndex(Row) + DataTopRow();
  const std::unique_ptr<ISheetRange> Cell = FSheet->Cells(R, C);
  // A reference into the array, so the assignments below store the value without touching the
  // sheet.
  TSheetValue &Value = FDataArray.At(R - DataTopRow(), C - FOriginCol);
  if (IsDataCell(Col, Row) && !A.IsText) {
    // An empty cell (or a value that is no number) stays empty; with FormatNulls it is 0.
    if (A.IsEmpty || !std::isfinite(A.Value))
      Value = ExportOptions()->FormatNulls() ? TSheetValue::OfNumber(0) : TSheetValue();
    else
      Value = TSheetValue::OfNumber(A.Value);
    // An empty cell turned into 0 by FormatNulls is a number too and gets the format; one left
    // empty does not.
    if (Value.Kind == TSheetValue::Number && ExportOptions()->ExportFormatString() && !A.Format.isEmpty())
      Cell->SetNumberFormat(A.Format);
  } else
    Value = TSheetValue::OfText(A.Text);
  // The block already carries the standard font, so a cell is written only if its own font departs
  // from it. The colour below works alike, and clDefault leaves the block's fill.
  if (!FontsEqual(*A.Font, GetCellFont(Col, Row)))
    SetFont(*Cell->Font(), *A.Font);
  if (A.Color != GetCellColor(Col, Row) && A.Color != clDefault)
    Cell->Interior()->SetColor(ColorToRGB(A.Color));
  if (A.Alignment != DefaultAlignment)
    Cell->SetHorizontalAlignment(ExcelAlignment(A.Alignment));
  if (ExportOptions()->DrawBorders()) {
    // The block carries every border; a cell whose handler took some off loses them.
    static constexpr struct {
      uint8_t Side;
      int Index;
    } Sides[] = {{cbLeft, Spreadsheet::xlEdgeLeft},
                 {cbTop, Spreadsheet::xlEdgeTop},
                 {cbRight, Spreadsheet::xlEdgeRight},
                 {cbBottom, Spreadsheet::xlEdgeBottom}};
    for (const auto &S : Sides)
      if (!(A.Borders & S.Side))
        Cell->Borders(S.Index)->SetLineStyle(Spreadsheet::xlNone);
  }
}

void TVorantisGridExportToExcel::WithPageCodes(const std::function<void()> &Run) {
  // GetMacroValue reads this flag. The guard lowers it even when Run throws; otherwise later grid
  // texts would keep their page macros unreplaced. It sets false and not the earlier value, so
  // calls must not be nested.
  FPageColontitle = true;
  struct TFlagGuard {
    bool &Flag;
    ~TFlagGuard() { Flag = false; }
  } Guard{FPageColontitle};
  Run();
}

void TVorantisGridExportToExcel::ExportPageHeader(int PageIndex) {
  WithPageCodes([&] { TVorantisGridExport::ExportPageHeader(PageIndex); });
}

void TVorantisGridExportToExcel::ExportPageFooter(int PageIndex) {
  WithPageCodes([&] { TVorantisGridExport::ExportPageFooter(PageIndex); });
}

QString TVorantisGridExportToExcel::GetMacroValue(const QString &Name, const QString &Value) {
  // In a page header or footer the page macros stay, for the application's page fields.
  static const QLatin1String PageMacros[] = {QLatin1String("&[Page]"), QLatin1String("&[Pages]"),
                                             QLatin1String("&[Date]"), QLatin1String("&[Time]")};
  // Returning the name puts the macro back into the text as it was written. Grid headers and
  // footers are exported with the flag down and get the value.
  if (FPageColontitle)
    for (const QLatin1String M : PageMacros)
      if (Name.compare(M, Qt::CaseInsensitive) == 0)
        return Name;
  return Value;
}

void TVorantisGridExportToExcel::ExportColontitle(TxhColontitle *Colontitle) {
  TVorantisGridExport::ExportColontitle(Colontitle);
  const TExportCellEventArgs &A = CellArgs();
  if (Colontitle == Page()->Header() || Colontitle == Page()->Footer()) {
    // Page headers and footers live in the page setup, not in cells, so only the text is passed on
    // and the font and alignment are not.
    const std::unique_ptr<ISheetPageSetup> Setup = FSheet->PageSetup();
    if (Colontitle == Page()->Header())
      Setup->SetCenterHeader(XLSColontitleText(A.Text));
    else
      Setup->SetCenterFooter(XLSColontitleText(A.Text));
    return;
  }
  // The footer row must be the one EndExport merges: with origin row 3 and 12 rows including
  // titles it is row 14.
  const int R = Colontitle == GridHeader() ? FOriginRow : ExportedRowCountWithTitles() + FOriginRow - 1;
  const std::unique_ptr<ISheetRange> Cell = FSheet->Cells(R, FOriginCol);
  if (ExportOptions()->UseFontStyles())
    SetFont(*Cell->Font(), *A.Font);
  if (A.Alignment != DefaultAlignment)
    Cell->SetHorizontalAlignment(ExcelAlignment(A.Alignment));
  Cell->SetValue(TSheetValue::OfText(A.Text));
}

void TVorantisGridExportToExcel::MergeArea(int Left, int Top, int Right, int Bottom) {
  if (!ExportOptions()->MergeCells())
    return;
  for (int I = Left; I <= Right; ++I)
    for (int J = Top; J <= Bottom; ++J) {
      const TExportNode &Node = ExportStructure()->GetCell(I, J);
      int ColSpan = Node.ColSpan, RowSpan = Node.RowSpan;
      // A covered cell at the area's first column or row continues a span begun before it.
      if (Node.Kind == gckNone && I == Left && I > FixedCols()) {
        int Owner = I;
        FindSpanLeft(Owner, J, ColSpan, RowSpan);
        if (ColSpan > 0)
          ColSpan -= I - Owner;
      } else if (Node.Kind == gckNone && J == Top && J > FixedRows()) {
        int Owner = J;
        FindSpanUp(I, Owner, ColSpan, RowSpan);
        if (RowSpan > 0)
          RowSpan -= J - Owner;
      }
      ColSpan = std::min(ColSpan, Right - I + 1);
      RowSpan = std::min(RowSpan, Bottom - J + 1);
      if (ColSpan > 1 || RowSpan > 1) {
        const int C = ExportedColIndex(I) + FOriginCol, R = ExportedRowIndex(J) + DataTopRow();
        // The max keeps a span of 0 in one direction from turning the range round when the other
        // direction has a real span.
        SheetRange(R, C, R + std::max(RowSpan, 1) - 1, C + std::max(ColSpan, 1) - 1)->Merge();
      }
    }
}

// Used for the grid header and footer, which are merged across the full width whatever MergeCells
// says. A single cell is left alone.
void TVorantisGridExportToExcel::MergeRange(int Top, int Left, int Bottom, int Right) {
  if (Bottom > Top || Right > Left)
    SheetRange(Top, Left, Bottom, Right)->Merge();
}

void TVorantisGridExportToExcel::EndExport() {
  const TExportOptions &O = *ExportOptions();
  const int Top = DataTopRow(), Right = FOriginCol + ExportedColCount() - 1;
  // The values go in while the cells are still unmerged, so the array and the sheet range match
  // cell for cell.
  SheetRange(Top, FOriginCol, Top + ExportedRowCount() - 1, Right)->SetValues(FDataArray);
  if (O.PrintColCaptions() && O.PrintRowCaptions())
    MergeArea(0, 0, FixedCols() - 1, FixedRows() - 1);
  if (O.PrintColCaptions())
    MergeArea(FirstCol(), 0, LastCol(), FixedRows() - 1);
  if (O.PrintRowCaptions())
    MergeArea(0, FirstRow(), FixedCols() - 1, LastRow());
  if (GridHeader()->Visible())
    MergeRange(FOriginRow, FOriginCol, FOriginRow, Right);
  if (GridFooter()->Visible())
    MergeRange(Top + ExportedRowCount(), FOriginCol, Top + ExportedRowCount(), Right);
  {
    const std::unique_ptr<ISheetPageSetup> Setup = FSheet->PageSetup();
    const TxhPageMargins &M = *Page()->Margins();
    Setup->SetLeftMargin(UnitsToPoints(M.Left()));
    Setup->SetRightMargin(UnitsToPoints(M.Right()));
    Setup->SetTopMargin(UnitsToPoints(M.Top()));
    Setup->SetBottomMargin(UnitsToPoints(M.Bottom()));
    Setup->SetHeaderMargin(UnitsToPoints(Page()->Header()->Margin()));
    Setup->SetFooterMargin(UnitsToPoints(Page()->Footer()->Margin()));
    Setup->SetOrientation(Page()->Orientation() == poLandscape ? Spreadsheet::xlLandscape : Spreadsheet::xlPortrait);
    double W = 0, H = 0;
    // The paper is left as it is for a user-defined size and for a code whose dimensions PaperSize
    // cannot give.
    if (Page()->PaperCode() != TxhPrinterInfo::UserPaper && TxhPrinterInfo().PaperSize(Page()->PaperCode(), W, H))
      Setup->SetPaperSize(Page()->PaperCode(), W, H);
  }
  // Fitting comes after the values are written, because it measures what the columns contain.
  if (AutoSize())
    FSheet->Columns()->AutoFit();
  else
    ExportColWidths();
  TVorantisGridExport::EndExport();
  // The sheet is released only after the base class has finished, so whatever it still calls here
  // can use it.
  ReleaseRun();
}

void TVorantisGridExportToExcel::ExportColWidth(int Col) {
  // Points are divided by 6 and rounded half to even: 72 points give 12, 75 give 12.5 and so 12,
  // and 81 give 13.5 and so 14.
  FSheet->Columns(ExportedColIndex(Col) + FOriginCol)
      ->SetColumnWidth(int(RoundHalfEven(UnitsToPoints(ColWidth(Col)) / 6)));
}
