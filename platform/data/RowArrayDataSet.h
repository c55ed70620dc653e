#pragma once
// The cursor of a data set whose records are the rows 0 .. n-1 of an array the
// descendant holds: navigation with the filter event, record numbers and
// bookmarks. The descendant fills a record buffer's first RecordDataSize bytes
// from a row; the base keeps after them the calculated fields and a tail with
// the row's bookmark id, its position when fetched (which spares a search) and
// the bookmark flag.
//
// A bookmark is the row's 64-bit id: its position unless the descendant keeps
// ids of its own (rows that can be deleted). A descendant that reads rows as
// they come (a streaming query) answers HasRow by fetching the next one.

#include "platform/data/DataSet.h"

class TRowArrayDataSet : public TDataSet {
  Q_OBJECT

public:
  using TDataSet::TDataSet;

  int RecNo() const override;
  void SetRecNo(int Value) override;
  bool BookmarkValid(const TBookmark &Value) const override;
  int CompareBookmarks(const TBookmark &A, const TBookmark &B) const override;
  bool IsSequenced() const override { return !Filtered(); }
  // The rows the cursor shows, read into the temporary buffer; the cursor's
  // row is left exactly where it was, also while a record is inserted.
  void ForEachRecord(const std::function<bool()> &Visit) override;

protected:
  static constexpr int64_t NoId = INT64_MIN;

  // --- what the descendant supplies
  // Rows known now.
  virtual int64_t RowCount() const = 0;
  // Whether row Position exists (0 <= Position); a streaming descendant reads
  // the next row here.
  virtual bool HasRow(int64_t Position) { return Position < RowCount(); }
  // Copies row Position into the first RecordDataSize bytes of Buffer.
  virtual void FillRecord(int64_t Position, TRecordBuffer Buffer) = 0;
  // Bookmark id of a row, and the row of an id (Hint: where it was; -1 when gone).
  virtual int64_t RowId(int64_t Position) const { return Position; }
  virtual int64_t FindRow(int64_t Id, int64_t Hint) const;
  // The text of the error when the current record is asked for and missing.
  virtual QString NoRecordText() const { return QString::fromLatin1(DBText::RecordNotFound); }
  virtual int RecordDataSize() const = 0;

  // --- the record-buffer interface
  int GetRecordSize() const override { return RecordDataSize(); }
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer &Buffer) override;
  void InitRecord(TRecordBuffer Buffer) override;
  void InternalInitRecord(TRecordBuffer Buffer) override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalFirst() override { FCurrent = -1; }
  void InternalLast() override;
  void InternalSetToRecord(TRecordBuffer Buffer) override;
  void InternalGotoBookmark(const TBookmark &Bookmark) override;
  void GetBookmarkData(TRecordBuffer Buffer, TBookmark &Bookmark) const override;
  void SetBookmarkData(TRecordBuffer Buffer, const TBookmark &Bookmark) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
  void ClearCalcFields(TRecordBuffer Buffer) override;

  // --- for descendants
  // A filter text or event decides which rows the cursor shows.
  bool FilterDecides() const { return Filtered() && (OnFilterRecord() || HasFilterText()); }
  // The filter's verdict on row Position (True without a filter); a
  // descendant that keeps verdicts answers from them.
  virtual bool IsAccepted(int64_t Position) { return EvaluateFilter(Position); }
  // The filter text and event asked about row Position now.
  bool EvaluateFilter(int64_t Position);
  // The cursor's row: -1 before the first, RowCount() after the last.
  int64_t Current() const { return FCurrent; }
  void SetCurrent(int64_t Position) { FCurrent = Position; }
  // Makes row Position current with the scroll events and resynchronises.
  void ScrollTo(int64_t Position);
  // The id and the position a buffer was filled from.
  int64_t BufferId(const uint8_t *Buffer) const { return Tail(Buffer)->Id; }
  int64_t BufferPosition(const uint8_t *Buffer) const { return Tail(Buffer)->Position; }
  // The row of a buffer now (its id searched when the hint is stale), -1 when gone.
  int64_t BufferRow(const uint8_t *Buffer) const;

private:
  struct TBufferTail {
    int64_t Id;
    int64_t Position;
    uint8_t Flag;
  };
  size_t TailOffset() const { return (size_t(RecordDataSize()) + size_t(CalcFieldsSize()) + 7) & ~size_t(7); }
  TBufferTail *Tail(const uint8_t *Buffer) const {
    return reinterpret_cast<TBufferTail *>(const_cast<uint8_t *>(Buffer) + TailOffset());
  }
  void Fill(int64_t Position, TRecordBuffer Buffer);

  int64_t FCurrent = -1;
};
