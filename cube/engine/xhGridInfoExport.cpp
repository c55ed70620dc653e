// The visible grid as one matrix of export cells: dimension captions, row and
// column labels with the sub-level captions, and the data cells with their
// values, texts and formats. Every exporter walks this matrix.

#include "cube/engine/xhGridInfo.h"

#include "cube/engine/xhGridExportStructure.h"
#include "cube/engine/xhGridSummaryArray.h"
#include "cube/engine/xhHeaderNodes.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/WideText.h"

namespace {

// Writes a cell of its own at (Col, Row) covering the given spans, and
// records the cells on the node.
TExportNode &PlaceCell(TGridExportStructure &S, THeaderRects *Node, int Col, int Row, int ColSpan, int RowSpan,
                       TGridCellKind Kind) {
  TExportNode &Cell = S.GetCell(Col, Row);
  Cell.Kind = Kind;
  Cell.ColSpan = ColSpan;
  Cell.RowSpan = RowSpan;
  if (Node)
    Node->ExportRect = TRect{Col, Row, Col + ColSpan - 1, Row + RowSpan - 1};
  return Cell;
}

TGridCellKind KindOf(TSubLevelNodeType Type) {
  switch (Type) {
  case ltSummary: return gckSummaryCaption;
  case ltFunction: return gckFunctionCaption;
  default: return gckSubFunctionCaption;
  }
}

void ForEachSubLevelNode(const TSubLevelNodes *List, const std::function<void(TSubLevelNode *)> &Fn) {
  if (!List)
    return;
  for (TSubLevelNode *N : *List) {
    Fn(N);
    ForEachSubLevelNode(N->Children(), Fn);
  }
}

} // namespace

std::unique_ptr<TGridExportStructure> TGridInfo::CreateExportStructure() {
  if (!IsActive() || !FDimensionStates)
    return nullptr;
  const TGridSize G = CalcGridSize();
  auto S = std::make_unique<TGridExportStructure>(G.ColCount, G.RowCount, G.FixedCols, G.FixedRows);
  const int R = G.HeaderCols, E = G.ExtraCol, C = G.HeaderRows, K = G.SubLevelRows;

  // Dimension captions.
  auto Caption = [&](TCaptionNode *N, int Col, int Row, int ColSpan, int RowSpan) {
    TExportNode &Cell = PlaceCell(*S, N, Col, Row, ColSpan, RowSpan, gckDimensionCaption);
    Cell.Text = N->GetCaption();
    Cell.CaptionNode = N;
    Cell.DimState = N->DimState();
  };
  if (R > 0 && FRowCaptions)
    for (TCaptionNode *N : *FRowCaptions)
      Caption(N, N->Offset(), C, N->LevelCount(), K);
  if (C > 0 && FColumnCaptions)
    for (TCaptionNode *N : *FColumnCaptions)
      Caption(N, 0, N->Offset(), R + E, N->LevelCount());

  auto Label = [&](TLabelNode *N, int Col, int Row, int ColSpan, int RowSpan) {
    TExportNode &Cell = PlaceCell(*S, N, Col, Row, ColSpan, RowSpan, gckLabel);
    Cell.Text = WideTrim(N->GetCaption());
    Cell.ColNode = Cell.RowNode = N;
    Cell.DimState = N->DimState();
  };
  // Row labels: a leaf to the end of the header columns, an opened node up to
  // its first child, over the rows of its leaves.
  if (R > 0)
    for (TLabelNode *N : FRowNodes) {
      const int Right = N->IsLeaf() ? R + E - 1 : N->Children()->Items(0)->HeaderOffset() - 1;
      Label(N, N->HeaderOffset(), C + K + N->FirstLeaf(), Right - N->HeaderOffset() + 1,
            N->LastLeaf() - N->FirstLeaf() + 1);
    }

  // Sub-level captions over their data columns, then the column labels: a
  // leaf down to the last column header row, an opened node down to its first child.
  ForEachSubLevelNode(FSubLevelTree.get(), [&](TSubLevelNode *N) {
    TExportNode &Cell = PlaceCell(*S, N, G.FixedCols + N->FirstLeaf(), G.FixedRows - K + N->Type(),
                                  N->LastLeaf() - N->FirstLeaf() + 1, 1, KindOf(N->Type()));
    Cell.Text = N->GetCaption();
    Cell.SubLevelNode = N;
    Cell.ColNode = Cell.RowNode = N->ColumnNode();
    Cell.DimState = N->ColumnNode() ? N->ColumnNode()->DimState() : nullptr;
  });
  if (C > 0)
    for (TLabelNode *N : FColumnNodes) {
      const int First = FirstDataColumn(N);
      if (First < 0)
        continue;
      const int Bottom = N->IsLeaf() ? C - 1 : N->Children()->Items(0)->HeaderOffset() - 1;
      Label(N, G.FixedCols + First, N->HeaderOffset(), DataColumnCount(N), Bottom - N->HeaderOffset() + 1);
    }

  // Data cells.
  const int Rows = DataRowCount();
  for (int Col = 0; Col < int(FDataColumns.size()); ++Col) {
    TSubLevelNode *Column = FDataColumns[size_t(Col)];
    const TSubFunctionInfo *Info = Column->Summary()->GetFunctionInfo(Column->Function())->SubFunction(
        Column->SubFunction());
    const QString Format = Info->FormatString();
    const QString Zero = FFormatNulls ? FormatFloat(Format, 0) : QString();
    for (int Row = 0; Row < Rows; ++Row) {
      TExportNode &Cell = PlaceCell(*S, nullptr, G.FixedCols + Col, G.FixedRows + Row, 1, 1, gckData);
      Cell.DataRow = Row;
      Cell.DataCol = Col;
      Cell.RowNode = GetRowNode(Row);
      Cell.ColNode = Column->ColumnNode();
      Cell.SubLevelNode = Column;
      Cell.FormatString = Format;
      Cell.Alignment = Info->Alignment();
      double Value = 0;
      Cell.IsEmpty = !GetCellValue(Cell.RowNode, Cell.ColNode, Column->SummaryIndex(), Column->Function(),
                                   Column->SubFunction(), Value);
      Cell.Value = Cell.IsEmpty ? 0 : Value;
      Cell.Text = Cell.IsEmpty ? Zero : FormatFloat(Format, Value);
    }
  }

  // The lowest cell of column 0 reaches down to the last row.
  for (int Row = G.RowCount - 1; Row >= 0; --Row)
    if (TExportNode &Cell = S->GetCell(0, Row); Cell.Kind != gckNone) {
      Cell.RowSpan = G.RowCount - Row;
      break;
    }
  return S;
}
