#pragma once
// TxhMemoDataSet: a data set whose records live only in memory, used by
// drill-through for the display, editing and edit-result sets of a cell's fact
// rows. Besides the data-set model's behaviour each record carries a 32-bit
// tag (drill-through keeps the fact row number there).
//
// Storage: one contiguous block of Capacity records of RecordDataSize bytes,
// in record order, grown by IncCapacity when an append finds it full; an index
// of (record id, tag) per record. Inserting and appending both add at the end.
// Each field takes one flag byte (1 = has a value) and its data bytes; an empty
// string reads as NULL. Record ids are 64-bit and never reused while open; a
// bookmark is the id. Supported field types: strings (ANSI and wide), the
// integer types, boolean, float, currency, BCD, date, time, date-time, bytes,
// var-bytes, ADT (no room) and variant; any other data field makes Open raise
// "Field '%s' is of an unknown type".

#include "platform/data/RowArrayDataSet.h"

#include <memory>
#include <vector>

class TxhMemoDataSet : public TRowArrayDataSet {
  Q_OBJECT
  Q_PROPERTY(int Capacity READ Capacity WRITE SetCapacity)
  Q_PROPERTY(int IncCapacity READ IncCapacity WRITE SetIncCapacity)
  Q_CLASSINFO("default:Capacity", "0")
  Q_CLASSINFO("default:IncCapacity", "0")

public:
  explicit TxhMemoDataSet(TComponent *AOwner = nullptr);
  ~TxhMemoDataSet() override;

  // Records the block can hold. Raises "List capacity out of bounds (%d)"
  // below the record count or above 134,217,727; reallocates when open.
  int Capacity() const { return FCapacity; }
  void SetCapacity(int Value);
  // Growth when an append finds the block full; 0 makes such an append raise
  // "Cannot append records". Negative values are ignored.
  int IncCapacity() const { return FIncCapacity; }
  void SetIncCapacity(int Value);
  TNotifyEvent OnIncCapacity;

  // The tag of the record at Position (0-based, filter ignored); -1 for records
  // added through the data set until a tag is written.
  int RecordTag(int Position) const;
  void SetRecordTag(int Position, int Tag);
  // Bytes of one record's data (flag bytes included).
  int RecordDataSize() const override { return FRecordDataSize; }

  int RecordCount() const override { return int(FIndex.size()); }
  bool Locate(const QString &KeyFields, const Variant &KeyValues, TLocateOptions Options) override;
  bool GetFieldData(const TField *Field, void *Buffer) const override;
  void SetFieldData(TField *Field, const void *Buffer) override;
  TFieldAccess FieldAccess(const TField *Field) const override;

protected:
  int64_t RowCount() const override { return int64_t(FIndex.size()); }
  void FillRecord(int64_t Position, TRecordBuffer Buffer) override;
  int64_t RowId(int64_t Position) const override { return FIndex[size_t(Position)].Id; }
  // The hint first, then a search from the first record.
  int64_t FindRow(int64_t Id, int64_t Hint) const override;
  QString NoRecordText() const override;

  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FCursorOpen; }
  void InternalInitFieldDefs() override {}
  void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
  void InternalDelete() override;
  void InternalPost() override;
  void InternalHandleException() override;

  // The buffer fields use in the current state.
  TRecordBuffer GetActiveRecBuf() const;
  // Gives every auto-increment data field of the buffer the next value.
  void FillAutoIncFields(TRecordBuffer Buffer);
  // Orders two record buffers by the index fields (NULL first; a descending
  // field reverses); equal records are ordered by their addresses.
  int CompareRecords(const uint8_t *A, const uint8_t *B) const;
  // A field is an index field when it is in the index-field list.
  bool IsIndexField(const TField *Field) const;
  void SetIndexFields(const std::vector<TField *> &Fields, const std::vector<bool> &Descending,
                      bool CaseInsensitive);

private:
  struct TRecordEntry {
    int64_t Id;
    int32_t Tag;
  };

  void ComputeLayout();
  void Reallocate(int64_t OldCapacity);
  int64_t AppendSlot();
  uint8_t *RecordData(int64_t Position) const { return FData.get() + Position * FRecordDataSize; }
  int FieldOffset(const TField *Field) const;
  [[noreturn]] void PositionError(int Position) const;

  std::vector<TRecordEntry> FIndex;
  int FCapacity = 0;
  int FIncCapacity = 0;
  int64_t FIndexCapacity = 0;
  int64_t FLastId = 0;
  int32_t FRecordDataSize = 0;
  std::vector<int32_t> FOffsets; // per field definition; -1 for types that take no room
  int FAutoIncValue = 1;
  bool FCursorOpen = false;
  std::unique_ptr<uint8_t[]> FData;
  // Variant values: a record holds the index of its value here. Written
  // values are appended, never changed, so copies of a record stay valid.
  std::vector<Variant> FVariants;
  std::vector<TField *> FIndexFields;
  std::vector<bool> FIndexDescending;
  bool FIndexCaseInsensitive = false;
};
