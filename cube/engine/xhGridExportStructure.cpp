/*
 * Keeps the export matrix in one raw block and constructs, copies and destroys its cells by hand,
 * since the QString members need real construction. FCellCount gives both the number of cells to
 * destroy and the byte size to free, so it has to change together with FCells. Exporters reach the
 * cells through the range-checked GetCell.
 */
#include "cube/engine/xhGridExportStructure.h"

#include "platform/classes/ListError.h"
#include "platform/rtl/LargeBlock.h"

#include <algorithm>
#include <memory>

TGridExportStructure::TGridExportStructure(int32_t ColCount, int32_t RowCount, int32_t FixedCols, int32_t FixedRows)
    : FColCount(std::max(ColCount, 0)), FRowCount(std::max(RowCount, 0)),
      FFixedCols(std::clamp(FixedCols, 0, FColCount)), FFixedRows(std::clamp(FixedRows, 0, FRowCount)) {
  // Widened before multiplying: 70000 columns by 70000 rows make 4,900,000,000 cells, more than
  // int32_t holds.
  FCellCount = size_t(FColCount) * size_t(FRowCount);
  FCells = static_cast<TExportNode *>(AllocateLargeBlock(FCellCount * sizeof(TExportNode)));
  std::uninitialized_value_construct_n(FCells, FCellCount);
}

TGridExportStructure::TGridExportStructure(const TGridExportStructure &Source)
    : FColCount(Source.FColCount), FRowCount(Source.FRowCount), FFixedCols(Source.FFixedCols),
      FFixedRows(Source.FFixedRows) {
  FCellCount = Source.FCellCount;
  FCells = static_cast<TExportNode *>(AllocateLargeBlock(FCellCount * sizeof(TExportNode)));
  std::uninitialized_copy_n(Source.FCells, FCellCount, FCells);
}

TGridExportStructure &TGridExportStructure::operator=(const TGridExportStructure &Source) {
  if (this != &Source) {
    // The copy is complete before anything changes, so an exception leaves this matrix as it was;
    // after the swap, Copy frees the old cells with their own count.
    TGridExportStructure Copy(Source);
    std::swap(FCells, Copy.FCells);
    std::swap(FCellCount, Copy.FCellCount);
    FColCount = Source.FColCount;
    FRowCount = Source.FRowCount;
    FFixedCols = Source.FFixedCols;
    FFixedRows = Source.FFixedRows;
  }
  return *this;
}

TGridExportStructure::~TGridExportStructure() {
  std::destroy_n(FCells, FCellCount);
  FreeLargeBlock(FCells, FCellCount * sizeof(TExportNode));
}

TExportNode &TGridExportStructure::GetCell(int32_t Col, int32_t Row) {
  if (Col < 0 || Col >= FColCount)
    ListIndexError(Col);
  if (Row < 0 || Row >= FRowCount)
    ListIndexError(Row);
  // With 5 columns, cell (2, 1) is at 2 + 1 * 5 = 7.
  return FCells[size_t(Col) + size_t(Row) * size_t(FColCount)];
}

const TExportNode &TGridExportStructure::GetCell(int32_t Col, int32_t Row) const {
  return const_cast<TGridExportStructure *>(this)->GetCell(Col, Row);
}
