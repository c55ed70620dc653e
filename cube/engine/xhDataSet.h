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
// string reads as NULL. A string (ANSI or wide) takes 4 bytes: the number of
// its text in the set's text store, where equal texts are kept once; so a
// record costs what its texts hold, not what its fields' sizes allow (replaced:
// Size + 1 or 2 x Size + 4 bytes per field and record, 600 MB for a drill of
// 500,000 rows). A block too
// large for the memory left is refused ("Out of memory (%d)") before it is
// taken. Record ids are 64-bit and never reused while open; a
// bookmark is the id. Supported field types: strings (ANSI and wide), the
// integer types, boolean, float, currency, BCD, date, time, date-time, bytes,
// var-bytes, ADT (no room) and variant; any other data field makes Open raise
// "Field '%s' is of an unknown type".

#include "platform/data/RowArrayDataSet.h"
#include "platform/rtl/Scope.h"

#include <QHash>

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

  // --- filling by the owner, without the cursor's work per record
  // The number Text is kept under while the set is open (equal texts share one).
  int32_t TextId(const QString &Text);
  // Appends a record of NULLs tagged Tag (the set open and browsing) and
  // returns its position; Put then writes its data fields. The cursor does not
  // follow: the owner moves it (First) when done.
  int AppendBlank(int Tag);
  // A float field's value; a wide-string field's text by its TextId (raises the
  // field's error for a text longer than the field holds).
  void PutFloat(int Position, const TField *Field, double Value);
  void PutText(int Position, const TField *Field, int32_t Text);
  // Runs Write, which sets fields of this set through their own setters, onto
  // the record at Position: every conversion and check of the fields holds,
  // without the cursor's work and events per record.
  template <class TWrite> void PutThroughFields(int Position, TWrite &&Write) {
    const TValueScope<int64_t> Put(FPutPosition, CheckedPosition(Position));
    Write();
  }
  // Copies Field's value (or NULL) of the record at From into the record at To.
  void CopyFieldValue(int From, int To, const TField *Field);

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
  uint8_t *RecordData(int64_t Position) const { return FData + Position * FRecordDataSize; }
  void ReleaseData();
  int FieldOffset(const TField *Field) const;
  // The data bytes of Field in the record at Position (its flag byte first).
  uint8_t *FieldData(int Position, const TField *Field, TFieldType Type);
  [[noreturn]] void PositionError(int Position) const;
  int64_t CheckedPosition(int Position) const;
  // Writes a field's value from its field buffer (nullptr: NULL) at P, its flag byte.
  void StoreFieldData(uint8_t *P, const TField *Field, const void *Buffer);

  std::vector<TRecordEntry> FIndex;
  int FCapacity = 0;
  int FIncCapacity = 0;
  int64_t FIndexCapacity = 0;
  int64_t FLastId = 0;
  int32_t FRecordDataSize = 0;
  std::vector<int32_t> FOffsets; // per field definition; -1 for types that take no room
  int FAutoIncValue = 1;
  // The record PutThroughFields writes; -1 outside it.
  int64_t FPutPosition = -1;
  bool FCursorOpen = false;
  // Capacity records (LargeBlock memory).
  uint8_t *FData = nullptr;
  size_t FDataBytes = 0;
  // Variant values: a record holds the index of its value here. Written
  // values are appended, never changed, so copies of a record stay valid.
  std::vector<Variant> FVariants;
  // String values: a record holds the number of its text in the store of its
  // kind (0: the empty text). Texts are added, never changed, while open, so
  // copies of a record stay valid.
  template <class TText> struct TTextStore {
    std::vector<TText> Items{TText()};
    QHash<TText, int32_t> Ids;
    int32_t Id(const TText &Text);
    const TText &At(const uint8_t *Data) const;
    void Clear() { *this = TTextStore(); }
  };
  TTextStore<QString> FTexts;
  TTextStore<QByteArray> FAnsiTexts;
  std::vector<TField *> FIndexFields;
  std::vector<bool> FIndexDescending;
  bool FIndexCaseInsensitive = false;
};
