#pragma once
// The visible pivot grid as a rectangular matrix of export cells, header area first:
// what every exporter walks. The view model fills it (TGridInfo::CreateExportStructure);
// the structure owns only its matrix, never what the cells point to.

#include "platform/classes/Alignment.h"

#include <QString>
#include <cstdint>

class TCaptionNode;
class TDimensionState;
class TLabelNode;
class TSubLevelNode;

// The kind of a grid or export cell; the numbers are the ones the events hand out.
enum TGridCellKind : uint8_t {
  gckNone = 0,               // no cell of its own: covered by a span, or an empty corner
  gckData = 1,               // a data cell
  gckLabel = 2,              // a member label: a row or column header node
  gckDimensionCaption = 3,   // a dimension caption
  gckFunctionCaption = 4,    // a function caption
  gckSubFunctionCaption = 5, // a sub-function (display variant) caption
  gckSummaryCaption = 6,     // a summary caption
};

// One export cell.
struct TExportNode {
  int32_t Reserved = 0;
  TGridCellKind Kind = gckNone;
  int32_t ColSpan = 0; // at least 1 for a cell of its own
  int32_t RowSpan = 0;
  QString Text;
  int32_t DataRow = 0; // data cells: 0-based data row and column
  int32_t DataCol = 0;
  double Value = 0;
  bool IsEmpty = false;
  QString FormatString;
  TAlignment Alignment = taLeftJustify;
  TCaptionNode *CaptionNode = nullptr;
  TDimensionState *DimState = nullptr;
  TSubLevelNode *SubLevelNode = nullptr;
  TLabelNode *ColNode = nullptr;
  TLabelNode *RowNode = nullptr;
};
using PExportNode = TExportNode *;

class TGridExportStructure {
public:
  // A zero-filled matrix of RowCount rows of ColCount cells; the data area starts at
  // column FixedCols and row FixedRows. Negative counts are taken as 0 and the fixed
  // counts are kept within the matrix.
  TGridExportStructure(int32_t ColCount, int32_t RowCount, int32_t FixedCols, int32_t FixedRows);
  ~TGridExportStructure();
  TGridExportStructure(const TGridExportStructure &Source);
  TGridExportStructure &operator=(const TGridExportStructure &Source);

  int32_t ColCount() const { return FColCount; }
  int32_t RowCount() const { return FRowCount; }
  int32_t FixedCols() const { return FFixedCols; }
  int32_t FixedRows() const { return FFixedRows; }

  // The cell at (Col, Row), writable in place. A position outside the matrix raises
  // EListError (a writer's mistake must not write past the matrix).
  TExportNode &GetCell(int32_t Col, int32_t Row);
  const TExportNode &GetCell(int32_t Col, int32_t Row) const;

private:
  // Row by row: cell (Col, Row) is Col + Row * ColCount. A whole grid takes tens of
  // megabytes: the block comes in huge pages where the system has them.
  TExportNode *FCells = nullptr;
  size_t FCellCount = 0;
  int32_t FColCount;
  int32_t FRowCount;
  int32_t FFixedCols;
  int32_t FFixedRows;
};
