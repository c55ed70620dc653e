/*
 * Keeps the fact rows as packed records on top of TRecordArray. Cursor moves go through SetCursor,
 * so the row number, the end flag and the record pointer change together. Saving puts a count
 * block on either side of the base class's array block, and loading checks both against the counts
 * the table was constructed with. GetStreamSize has to follow each change to what SaveToStream
 * writes.
 */
#include "cube/engine/xhFactTable.h"
#include "cube/engine/xhCubeError.h"

#include <algorithm>
#include <numeric>

namespace {
constexpr uint16_t tagCounts = 0xF00, tagDimCount = 0xF05, tagSumCount = 0xF0A, tagCountsEnd = 0xFFF;

// Runs while the base class is being initialized, so bad counts raise before a record size reaches
// it. The 64-bit sum keeps the limit test itself from overflowing. Two dimensions and one summary
// give 16 bytes.
int32_t CheckedRecordSize(int32_t Dims, int32_t Sums) {
  if (Dims < 0 || Sums < 0 || int64_t(Dims) * 4 + int64_t(Sums) * 8 > 0x7FFFFFF || Dims + Sums == 0)
    RaiseInvalidStreamFormat("fact table counts");
  return 4 * Dims + 8 * Sums;
}
} // namespace

TFactTable::TFactTable(int32_t DimensionCount, int32_t SummaryCount)
    : TRecordArray(CheckedRecordSize(DimensionCount, SummaryCount)), FDimensionCount(DimensionCount),
      FSummaryCount(SummaryCount), FRecordSize(4 * DimensionCount + 8 * SummaryCount),
      FValueOffset(4 * DimensionCount) {}

void TFactTable::First() { SetCursor(0); }

void TFactTable::Next() {
  if (!FEof)
    SetCursor(FRow + 1);
}

void TFactTable::GoToRow(int32_t Row) {
  CheckItemIndex(Row);
  SetCursor(Row);
}

void TFactTable::AppendRowGrowing() {
  if (FCount == MaxCount())
    RaiseCubeError(CubeTexts::xhCubeTooLarge,
                   {MaxCount(), FRecordSize, QString::number(int64_t(MaxCount()) * FRecordSize)});
  AddEmpty();
  // FCurrent points into the record block, which growing may move, so the cursor is set after the
  // append.
  SetCursor(FCount - 1);
}

TIntegerArray *TFactTable::SortedRowsBySummary(int32_t Summary) const {
  auto *Result = new TIntegerArray(TCreateSize{FCount});
  std::vector<int32_t> Rows(static_cast<size_t>(FCount));
  std::iota(Rows.begin(), Rows.end(), 0);
  // Rows with equal values keep their row order: 5, 3, 5 gives 1, 0, 2.
  std::stable_sort(Rows.begin(), Rows.end(), [this, Summary](int32_t A, int32_t B) {
    return CompareDoubles(GetValueAt(A, Summary), GetValueAt(B, Summary)) < 0;
  });
  for (int32_t I = 0; I < FCount; ++I)
    Result->SetItems(I, Rows[size_t(I)]);
  return Result;
}

void TFactTable::WriteCounts(TStream &Stream, bool Always) const {
  WriteTag(Stream, tagCounts);
  if (Always || FDimensionCount) {
    WriteTag(Stream, tagDimCount);
    WriteInteger(Stream, FDimensionCount);
  }
  if (Always || FSummaryCount) {
    WriteTag(Stream, tagSumCount);
    WriteInteger(Stream, FSummaryCount);
  }
  WriteTag(Stream, tagCountsEnd);
}

// Must mirror WriteCounts: 4 bytes for the opening and closing tags, then 2 for each inner tag
// plus its integer.
int32_t TFactTable::CountsSize(bool Always) const {
  int32_t Size = 4;
  if (Always || FDimensionCount)
    Size += 2 + IntegerStreamSize(FDimensionCount);
  if (Always || FSummaryCount)
    Size += 2 + IntegerStreamSize(FSummaryCount);
  return Size;
}

void TFactTable::SaveToStream(TStream &Stream) {
  WriteCounts(Stream, true);
  TRecordArray::SaveToStream(Stream);
  WriteCounts(Stream, false);
}

int64_t TFactTable::GetStreamSize() { return CountsSize(true) + TRecordArray::GetStreamSize() + CountsSize(false); }

// Expects the opening tag to be read already. A count the block leaves out keeps the caller's
// value, which is why callers preset both.
void TFactTable::ReadCounts(TStream &Stream, int32_t &Dims, int32_t &Sums) {
  for (;;) {
    const uint16_t Tag = ReadTag(Stream);
    if (Tag == tagCountsEnd)
      return;
    if (Tag == tagDimCount)
      Dims = ReadInteger(Stream);
    else if (Tag == tagSumCount)
      Sums = ReadInteger(Stream);
    else
      SkipValue(Stream);
  }
}

void TFactTable::LoadFromStream(TStream &Stream) {
  int32_t Dims = FDimensionCount, Sums = FSummaryCount;
  uint16_t Tag = ReadTag(Stream);
  if (Tag == tagCounts) {
    ReadCounts(Stream, Dims, Sums);
    Tag = ReadTag(Stream);
  }
  // The counts the stream states must be those the table was made for (the
  // dimension and summary lists read before it).
  if (Dims != FDimensionCount || Sums != FSummaryCount)
    RaiseInvalidStreamFormat("fact table counts differ from the lists");
  if (Tag == tagCounts) {
    // No array block: the table was written empty.
    TRecordArray::Clear();
  } else {
    // The tag just read opens the array block, and the base class reads it again itself.
    Stream.Seek(-2, TSeekOrigin::soCurrent);
    TRecordArray::LoadFromStream(Stream);
    if (FItemSize != FRecordSize)
      RaiseInvalidStreamFormat("fact record size");
    CheckTag(Stream, tagCounts);
  }
  // The trailing block states only the counts that are not 0.
  int32_t TrailDims = 0, TrailSums = 0;
  ReadCounts(Stream, TrailDims, TrailSums);
  if (TrailDims != FDimensionCount || TrailSums != FSummaryCount)
    RaiseInvalidStreamFormat("fact table trailing counts");
  // The records were replaced, so the cursor's pointer has to be worked out anew.
  First();
}
