#pragma once
// The cube's in-memory copy of the accepted fact rows: fixed-size records of
// one 32-bit member index per dimension (dimension-list order) followed by one
// double per summary (summary-list order), with a cursor. The aggregation and
// drill-through read it; opening and loading fill it.
//
// Stream form: a count block (0xF00..0xFFF) with both counts, the record-array
// block, then the count block again with each count only when not 0. An empty
// table writes no array block; the reader takes its absence as no rows.

#include "cube/engine/xhArrays.h"

#include <cstring>

class TFactTable : public TRecordArray {
public:
  TFactTable(int32_t DimensionCount, int32_t SummaryCount);

  int32_t DimensionCount() const { return FDimensionCount; }
  int32_t SummaryCount() const { return FSummaryCount; }
  int32_t RecordSize() const { return FRecordSize; }

  // Cursor.
  void First();
  void Next();
  void GoToRow(int32_t Row);
  // Appends a zero-filled record and puts the cursor on it. The records live in
  // one block of at most 2 GiB: a full table raises ECubeError naming the limit
  // (MaxCount() rows).
  void AppendRow() {
    // Room reserved up front (the build's case): no calls per row.
    if (FCount < FCapacity) {
      ++FCount;
      SetCursor(FCount - 1);
    } else {
      AppendRowGrowing();
    }
  }
  int32_t RowNo() const { return FRow; }
  bool Eof() const { return FEof; }

  int32_t GetMember(int32_t Dimension) const { return MemberOf(FCurrent, Dimension); }
  void SetMember(int32_t Dimension, int32_t MemberIndex) { std::memcpy(FCurrent + 4 * Dimension, &MemberIndex, 4); }
  double GetValue(int32_t Summary) const { return ValueOf(FCurrent, Summary); }
  void SetValue(int32_t Summary, double Value) {
    std::memcpy(FCurrent + FValueOffset + 8 * Summary, &Value, 8);
  }

  int32_t GetMemberAt(int32_t Row, int32_t Dimension) const { return MemberOf(RowPtr(Row), Dimension); }
  void SetMemberAt(int32_t Row, int32_t Dimension, int32_t MemberIndex) {
    std::memcpy(RowPtr(Row) + 4 * Dimension, &MemberIndex, 4);
  }
  double GetValueAt(int32_t Row, int32_t Summary) const { return ValueOf(RowPtr(Row), Summary); }
  void SetValueAt(int32_t Row, int32_t Summary, double Value) {
    std::memcpy(RowPtr(Row) + FValueOffset + 8 * Summary, &Value, 8);
  }

  // Every row number ordered by the summary's value, ascending (CompareDoubles).
  // The caller owns the result.
  TIntegerArray *SortedRowsBySummary(int32_t Summary) const;

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;

protected:
  bool AcceptsItemSize(int32_t Size) const override { return Size == FRecordSize; }

private:
  char *RowPtr(int32_t Row) const { return static_cast<char *>(GetItemPtr(Row)); }
  int32_t MemberOf(const char *Record, int32_t Dimension) const {
    int32_t V;
    std::memcpy(&V, Record + 4 * Dimension, 4);
    return V;
  }
  double ValueOf(const char *Record, int32_t Summary) const {
    double V;
    std::memcpy(&V, Record + FValueOffset + 8 * Summary, 8);
    return V;
  }
  void SetCursor(int32_t Row) {
    FRow = Row;
    FEof = Row >= FCount;
    FCurrent = FEof ? nullptr : FData + int64_t(Row) * FItemSize;
  }
  void AppendRowGrowing();
  void WriteCounts(TStream &Stream, bool Always) const;
  int32_t CountsSize(bool Always) const;
  void ReadCounts(TStream &Stream, int32_t &Dims, int32_t &Sums);

  int32_t FDimensionCount;
  int32_t FSummaryCount;
  int32_t FRow = 0;
  char *FCurrent = nullptr;
  bool FEof = true;
  int32_t FRecordSize;
  int32_t FValueOffset;
};
