// The walk of a run: pages, rows and cells, the preparation of each cell and header or
// footer, the events, the macros and the span owners.

#include "cube/export/xhExport.h"

#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatFloat.h"

#include <algorithm>

// Sizes and breaks are worked out first, ExportPages then walks pages, rows and cells, and
// EndExport frees the arrays; each cell or title is prepared in the one shared FCellArgs before a
// writer uses it. The arrays must exist before CalcCellSizes fills them, and CalcPageBreaks reads
// the sizes, so the order here is fixed. FSizesReady stays false until all is done.
void TVorantisGridExport::BeginExport() {
  FSizesReady = false;
  FColWidths = std::make_unique<TDoubleArray>();
  FRowHeights = std::make_unique<TDoubleArray>();
  FColPageBreaks = std::make_unique<TIntegerArray>();
  FRowPageBreaks = std::make_unique<TIntegerArray>();
  FEncoder.SetCharacterSet(UsesCharacterSet() ? FExportOptions->CharacterSet() : csWINDOWS);
  FEncoder.SetReferences(FEncodeReferences);
  // Sizes are taken with the whole range as the page, so span clipping never reads the
  // page of a previous run.
  FPageFirstCol = FFirstCol;
  FPageLastCol = FLastCol;
  FPageFirstRow = FFirstRow;
  FPageLastRow = FLastRow;
  CalcCellSizes();
  CalcPageBreaks();
  // The page macros hold 1 until ExportPages and ExportPage set them. Date and time are taken
  // once, so all pages of a run show the same moment.
  FMacros.Clear();
  FMacros.SetMacro(QStringLiteral("&[Page]"), QStringLiteral("1"));
  FMacros.SetMacro(QStringLiteral("&[Pages]"), QStringLiteral("1"));
  FMacros.SetMacro(QStringLiteral("&[Date]"), FormatDateTime(FormatSettings().ShortDateFormat, Date()));
  FMacros.SetMacro(QStringLiteral("&[Time]"), FormatDateTime(FormatSettings().LongTimeFormat, Time()));
  FSizesReady = true;
}

// From here on ColWidth and RowHeight answer with defaults and PageCount with 0, so work that
// needs the run's sizes must come earlier.
void TVorantisGridExport::EndExport() {
  FColWidths.reset();
  FRowHeights.reset();
  FColPageBreaks.reset();
  FRowPageBreaks.reset();
}

void TVorantisGridExport::ExportPages() {
  FMacros.SetMacro(QStringLiteral("&[Pages]"), QString::number(PageCount()));
  for (int I = 0; I < FColPageBreaks->Count(); ++I) {
    // Each first index comes from the page before, so the walk must go in order. With FFirstCol 1
    // and breaks 4 and 9, the pages hold columns 1 to 4 and 5 to 9.
    FPageFirstCol = I == 0 ? FFirstCol : FPageLastCol + 1;
    FPageLastCol = FColPageBreaks->Items(I);
    for (int J = 0; J < FRowPageBreaks->Count(); ++J) {
      FPageFirstRow = J == 0 ? FFirstRow : FPageLastRow + 1;
      FPageLastRow = FRowPageBreaks->Items(J);
      ExportPage(I, J);
    }
  }
}

void TVorantisGridExport::ExportPage(int ColPage, int RowPage) {
  // Numbers run down the row pages first: with 3 row pages, column page 1 and row page 0 give 1 *
  // 3 + 0 + 1 = 4. OnExportPage gets the number counted from zero, the macro from one.
  const int Number = ColPage * FRowPageBreaks->Count() + RowPage + 1;
  if (OnExportPage)
    OnExportPage(this, Number - 1);
  FMacros.SetMacro(QStringLiteral("&[Page]"), QString::number(Number));
  if (FPage->Header()->Visible())
    ExportPageHeader(Number - 1);
  // The grid header stands on the first row page of every column page and the grid footer on the
  // last, which is where CalcRowPageBreaks reserved their heights.
  if (RowPage == 0 && FGridHeader->Visible())
    ExportGridHeader();
  ExportPageRows(ColPage, RowPage);
  if (RowPage == FRowPageBreaks->Count() - 1 && FGridFooter->Visible())
    ExportGridFooter();
  if (FPage->Footer()->Visible())
    ExportPageFooter(Number - 1);
}

void TVorantisGridExport::ExportPageRows(int, int) {
  if (FExportOptions->PrintColCaptions())
    for (int R = 0; R < FixedRows(); ++R)
      ExportRow(R);
  for (int R = FPageFirstRow; R <= FPageLastRow; ++R)
    ExportRow(R);
}

void TVorantisGridExport::ExportRow(int Row) {
  if (FExportOptions->PrintRowCaptions())
    for (int C = 0; C < FixedCols(); ++C)
      ExportCell(C, Row);
  for (int C = FPageFirstCol; C <= FPageLastCol; ++C)
    ExportCell(C, Row);
}

void TVorantisGridExport::ExportColumn(int Col) {
  if (FExportOptions->PrintColCaptions())
    for (int R = 0; R < FixedRows(); ++R)
      ExportCell(Col, R);
  for (int R = FFirstRow; R <= FLastRow; ++R)
    ExportCell(Col, R);
}

void TVorantisGridExport::ExportColWidth(int) { throw EInvalidOperation(QStringLiteral("Abstract Error")); }

void TVorantisGridExport::ExportColWidths() {
  if (!FColWidths || FColWidths->Count() == 0)
    return;
  if (FExportOptions->PrintRowCaptions())
    for (int C = 0; C < FixedCols(); ++C)
      ExportColWidth(C);
  for (int C = FFirstCol; C <= FLastCol; ++C)
    ExportColWidth(C);
}

// The grid is asked for a caption only when the cell has the node belonging to its kind; otherwise
// the cell's stored text is used.
QString TVorantisGridExport::CellCaption(const TExportNode &Cell) {
  IExportGrid *G = Grid();
  bool HasNode = false;
  switch (Cell.Kind) {
  case gckLabel:
    HasNode = Cell.ColNode != nullptr;
    break;
  case gckDimensionCaption:
    HasNode = Cell.CaptionNode != nullptr;
    break;
  case gckFunctionCaption:
  case gckSubFunctionCaption:
  case gckSummaryCaption:
    HasNode = Cell.SubLevelNode != nullptr;
    break;
  default:
    break;
  }
  return HasNode && G ? G->NodeCaption(Cell) : Cell.Text;
}

// Fills FCellArgs for one cell. With merging on, spans are clipped to the page, so the page's
// bounds must be set first: column 4 with span 5 on a page ending at 6 gets min(5, 3) = 3. With
// merging off, a covered cell repeats its owner and all spans are 0.
void TVorantisGridExport::PrepareCell(int Col, int Row) {
  const TExportNode &Cell = FExportStructure->GetCell(Col, Row);
  TExportCellEventArgs &A = FCellArgs;
  A.Reset();
  A.CellKind = Cell.Kind;
  if (FExportOptions->MergeCells()) {
    A.ColSpan = std::min(Cell.ColSpan, FPageLastCol - Col + 1);
    A.RowSpan = std::min(Cell.RowSpan, FPageLastRow - Row + 1);
    // Only the page's first column or row can hold the start of what is left from a span begun on
    // an earlier page; a covered cell elsewhere skips this search.
    if (Cell.Kind == gckNone && ((Col == FPageFirstCol && Col > FixedCols()) || (Row == FPageFirstRow && Row > FixedRows()))) {
      // A span begun before the page continues here with what remains of it.
      int OwnerCol = Col, OwnerRow = Row;
      for (int C = Col - 1; C >= FixedCols(); --C) {
        const TExportNode &N = FExportStructure->GetCell(C, Row);
        if (N.ColSpan >= 2) {
          if (C + N.ColSpan > Col)
            OwnerCol = C;
          break;
        }
      }
      for (int R = Row - 1; R >= FixedRows(); --R) {
        const TExportNode &N = FExportStructure->GetCell(OwnerCol, R);
        if (N.RowSpan >= 2) {
          if (R + N.RowSpan > Row)
            OwnerRow = R;
          break;
        }
      }
      if (OwnerCol != Col || OwnerRow != Row) {
        // The owner's content only: a writer's own step runs once, for this cell.
        TVorantisGridExport::PrepareCell(OwnerCol, OwnerRow);
        const TExportNode &Owner = FExportStructure->GetCell(OwnerCol, OwnerRow);
        // An owner at column 2 with span 6 covers 2 to 7, so a page starting at 5 gets 6 - (5 - 2)
        // = 3 of it. The owner's call has filled this same record, so spans and position must be
        // overwritten after it.
        A.ColSpan = std::min(Owner.ColSpan - (Col - OwnerCol), FPageLastCol - Col + 1);
        A.RowSpan = std::min(Owner.RowSpan - (Row - OwnerRow), FPageLastRow - Row + 1);
        A.Col = Col;
        A.Row = Row;
        return;
      }
    }
  } else {
    int OwnerCol, OwnerRow;
    if (Cell.Kind == gckNone && FindSpanOwner(Col, Row, OwnerCol, OwnerRow)) {
      // Every covered cell repeats its owner's content.
      TVorantisGridExport::PrepareCell(OwnerCol, OwnerRow);
      A.ColSpan = 0;
      A.RowSpan = 0;
      A.Col = Col;
      A.Row = Row;
      return;
    }
    A.ColSpan = 0;
    A.RowSpan = 0;
  }
  A.Col = Col;
  A.Row = Row;
  A.Color = GetCellColor(Col, Row);
  A.Alignment = Cell.Alignment;
  A.DimState = Cell.DimState;
  A.SubLevelNode = Cell.SubLevelNode;
  A.ColNode = Cell.ColNode;
  A.RowNode = Cell.RowNode;
  A.Borders = FExportOptions->DrawBorders() ? cbAll : 0;
  switch (Cell.Kind) {
  case gckData:
    A.Format = Cell.FormatString;
    A.Value = Cell.Value;
    A.IsEmpty = Cell.IsEmpty;
    A.Text.resize(0);
    break;
  case gckNone:
    break;
  default:
    A.Text = CellCaption(Cell);
    break;
  }
  // Must be set before FormatCellText, which returns text cells as they are and formats a number
  // only when IsText is false.
  A.IsText = Cell.Kind != gckData;
  A.Font->Assign(GetCellFont(Col, Row));
  A.Text = FormatCellText();
}

QString TVorantisGridExport::FormatCellText() {
  TExportCellEventArgs &A = FCellArgs;
  if (A.CellKind != gckData || A.IsText)
    return A.Text;
  // The zero is marked in the record itself, so later readers of IsEmpty see it too. With
  // FormatNulls on, such a cell still gets a formatted 0 and not an empty text.
  if (A.Value == 0 && FExportOptions->PrintEmptyWhenZero())
    A.IsEmpty = true;
  QString Result;
  if (A.IsEmpty) {
    if (FExportOptions->FormatNulls())
      Result = FormatFloat(A.Format, 0);
  } else if (!A.Format.isEmpty())
    Result = FormatFloat(A.Format, A.Value);
  else
    Result = FloatToStr(A.Value);
  const QChar System = FormatSettings().DecimalSeparator;
  const QString &Own = FExportOptions->DecimalSeparator();
  if (!Result.isEmpty() && !(Own.size() == 1 && Own[0] == System) && Result.contains(System))
    Result.replace(System, Own);
  return Result;
}

// This base version writes no output: it prepares the cell and lets handlers change it, leaving
// the result in FCellArgs. A handler in OnExportCell takes the place of the events for single
// kinds.
void TVorantisGridExport::ExportCell(int Col, int Row) {
  PrepareCell(Col, Row);
  TExportCellEventArgs &A = FCellArgs;
  if (OnExportCell) {
    OnExportCell(this, &A);
    return;
  }
  const bool Draw = FExportOptions->DrawBorders();
  bool DrawBorders = Draw;
  const TExportNode &Cell = FExportStructure->GetCell(Col, Row);
  switch (A.CellKind) {
  case gckData:
    if (OnExportDataCell)
      OnExportDataCell(this, Col, Row, A.Value, A.Format, *A.Font, A.Color, DrawBorders);
    break;
  case gckLabel:
    if (OnExportLabelCell)
      OnExportLabelCell(this, A.Text, *A.Font, A.Color, DrawBorders, Cell.ColNode);
    break;
  case gckDimensionCaption:
    if (OnExportCaptionCell)
      OnExportCaptionCell(this, A.Text, *A.Font, A.Color, DrawBorders, Cell.CaptionNode);
    break;
  default:
    if (OnExportSummaryCell)
      OnExportSummaryCell(this, A.Text, *A.Font, A.Color, DrawBorders,
                          A.CellKind == gckNone ? nullptr : Cell.SubLevelNode);
    break;
  }
  // An unchanged flag leaves A.Borders as it was prepared; only a handler's change rewrites it.
  if (DrawBorders != Draw)
    A.Borders = DrawBorders ? cbAll : 0;
}

QString TVorantisGridExport::GetMacroValue(const QString &, const QString &Value) { return Value; }

QString TVorantisGridExport::ExpandMacros(const QString &Text) {
  QString Result = Text;
  // Macros are replaced one after another, whatever their case. &[Page] does not hit &[Pages], as
  // the closing bracket is part of the name. GetMacroValue lets a writer put something else in a
  // macro's place.
  for (int I = 0; I < FMacros.Count(); ++I) {
    const QString Name = FMacros.GetName(I);
    if (Result.contains(Name, Qt::CaseInsensitive))
      Result.replace(Name, GetMacroValue(Name, FMacros.GetValue(I)), Qt::CaseInsensitive);
  }
  return Result;
}

void TVorantisGridExport::PrepareColontitle(int PageIndex, TxhColontitle *Colontitle,
                                            const TExportColontitleEvent &Event) {
  TExportCellEventArgs &A = FCellArgs;
  A.Reset();
  A.Text = Colontitle->GetText();
  A.Color = clWhite;
  A.Alignment = taCenter;
  A.Margin = Colontitle->Margin();
  A.Visible = Colontitle->Visible();
  A.Font->Assign(*Colontitle->Font());
  A.Borders = FExportOptions->DrawBorders() && (Colontitle == FGridHeader || Colontitle == FGridFooter) ? cbAll : 0;
  // Macros are expanded before the event, so a handler sees the finished text, and a macro name it
  // adds itself is not expanded.
  A.Text = ExpandMacros(A.Text);
  if (Event)
    Event(this, PageIndex, A.Text, A.Font);
}

void TVorantisGridExport::ExportColontitle(TxhColontitle *) {
  FCellArgs.ColSpan = ExportedColCount();
  FCellArgs.RowSpan = 1;
}

void TVorantisGridExport::ExportGridHeader() {
  PrepareColontitle(1, FGridHeader, OnExportHeader);
  ExportColontitle(FGridHeader);
}

void TVorantisGridExport::ExportGridFooter() {
  PrepareColontitle(PageCount(), FGridFooter, OnExportFooter);
  ExportColontitle(FGridFooter);
}

void TVorantisGridExport::ExportPageHeader(int PageIndex) {
  PrepareColontitle(PageIndex, FPage->Header(), OnExportPageHeader);
  ExportColontitle(FPage->Header());
}

void TVorantisGridExport::ExportPageFooter(int PageIndex) {
  PrepareColontitle(PageIndex, FPage->Footer(), OnExportPageFooter);
  ExportColontitle(FPage->Footer());
}

bool TVorantisGridExport::FindSpanOwner(int Col, int Row, int &OwnerCol, int &OwnerRow) const {
  // Goes from Col leftwards, starting at the cell itself, and climbs each column to its nearest
  // cell of its own. For column 4, row 2, a cell at column 2, row 1 with spans 3 and 2 is the
  // owner, as 2 + 3 > 4 and 1 + 2 > 2.
  for (int C = Col; C >= 0; --C)
    for (int R = Row; R >= 0; --R) {
      const TExportNode &N = FExportStructure->GetCell(C, R);
      if (N.Kind == gckNone)
        continue;
      if (C + N.ColSpan > Col && R + N.RowSpan > Row) {
        OwnerCol = C;
        OwnerRow = R;
        return true;
      }
      break; // only the nearest cell of its own in each column
    }
  OwnerCol = OwnerRow = -1;
  return false;
}

void TVorantisGridExport::FindSpanLeft(int &Col, int Row, int &ColSpan, int &RowSpan) const {
  int C = Col, Span = 0, Rows = 0;
  do {
    --C;
    if (C < 0)
      break;
    const TExportNode &N = FExportStructure->GetCell(C, Row);
    Span = N.ColSpan;
    Rows = N.RowSpan;
  } while (Span < 2 && C > FixedCols());
  // Col changes only when the span found reaches it: from column 6, a cell at 3 with span 4 covers
  // 3 to 6, so Col becomes 3. Otherwise Col stays and both spans are 0.
  if (C >= 0 && Span >= 2 && C + Span > Col) {
    Col = C;
    ColSpan = Span;
    RowSpan = Rows;
  } else
    ColSpan = RowSpan = 0;
}

void TVorantisGridExport::FindSpanUp(int Col, int &Row, int &ColSpan, int &RowSpan) const {
  int R = Row, Span = 0, Cols = 0;
  do {
    --R;
    if (R < 0)
      break;
    const TExportNode &N = FExportStructure->GetCell(Col, R);
    Span = N.RowSpan;
    Cols = N.ColSpan;
  } while (Span < 2 && R > FixedRows());
  // The same rule upwards: Row moves to the owner's row only if the span reaches it, and zero
  // spans tell the caller that none did.
  if (R >= 0 && Span >= 2 && R + Span > Row) {
    Row = R;
    ColSpan = Cols;
    RowSpan = Span;
  } else
    ColSpan = RowSpan = 0;
}

bool TVorantisGridExport::IsCoveredCell(int Col, int Row) {
  const TGridExportStructure &S = *FExportStructure;
  // The map is built on the first call and then only read, so each further question costs one
  // lookup.
  if (FCovered.empty()) {
    // One pass over the matrix marks what every cell's span covers.
    FCovered.assign(size_t(S.ColCount()) * size_t(S.RowCount()), 0);
    for (int R = 0; R < S.RowCount(); ++R)
      for (int C = 0; C < S.ColCount(); ++C) {
        const TExportNode &N = S.GetCell(C, R);
        if (N.Kind == gckNone || (N.ColSpan <= 1 && N.RowSpan <= 1))
          continue;
        // Spans are cut at the matrix edge so the marks stay inside FCovered, and a span below 1
        // counts as 1. The owner does not mark itself: a cell at column 1 with column span 3 marks
        // columns 2 and 3 of its row.
        const int LastR = std::min(R + std::max(N.RowSpan, 1), S.RowCount());
        const int LastC = std::min(C + std::max(N.ColSpan, 1), S.ColCount());
        for (int RR = R; RR < LastR; ++RR)
          for (int CC = C; CC < LastC; ++CC)
            if (RR != R || CC != C)
              FCovered[size_t(CC) + size_t(RR) * size_t(S.ColCount())] = 1;
      }
  }
  return FCovered[size_t(Col) + size_t(Row) * size_t(S.ColCount())] != 0;
}
