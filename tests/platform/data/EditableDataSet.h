/*
 * Keeps rows in memory as byte vectors and serves them to TDataSet through its record-buffer
 * overrides. InternalOpen lays out the fields, and the field accessors, Fill and InternalPost rely
 * on that layout. FCurrent is the cursor shared by navigation, posting and deletion: -1 stands
 * before the first row, the row count after the last. Rows are found again by id, which doubles as
 * the bookmark, so a deletion may shift positions.
 */
#pragma once
// A small editable data set of the platform's model for the framework core's
// tests: rows of the fields' native forms kept in a list (appended at the end,
// ids never reused), with filtering through OnFilterRecord. Types with a plain
// native form only (no blobs).
//
// A record buffer: the row id (8 bytes), the bookmark flag, per field a null
// flag and the field's native bytes, then the calculated fields' area.

#include "platform/data/DataSet.h"

#include <cstring>
#include <vector>

class TEditableDataSet : public TDataSet {
public:
  explicit TEditableDataSet(TComponent *AOwner = nullptr) : TDataSet(AOwner) {}
  // Closes here because virtual calls reach this class's overrides only until its destructor ends.
  ~TEditableDataSet() override { CloseOnDestroy(); }

  // Counts the rows a filter hides as well.
  int RecordCount() const override { return int(FRows.size()); }

  bool GetFieldData(const TField *Field, void *Buffer) const override {
    const uint8_t *Rec = StateBuffer();
    if (!Rec)
      return false;
    if (Field->IsCalcArea())
      return GetCalcFieldData(Rec + GetRecordSize(), Field, Buffer);
    const int Offset = FieldOffset(Field);
    if (Offset < 0 || !Rec[Offset])
      return false;
    if (Buffer)
      memcpy(Buffer, Rec + Offset + 1, size_t(Field->DataSize()));
    return true;
  }

  void SetFieldData(TField *Field, const void *Buffer) override {
    const TDataSetState S = State();
    if (S == dsCalcFields || S == dsInternalCalc) {
      // While fields are being calculated, a write to a field outside the calculated area is
      // dropped without an error.
      if (Field->IsCalcArea())
        SetCalcFieldData(CalcBuffer() + GetRecordSize(), Field, Buffer);
      return;
    }
    if (S != dsEdit && S != dsInsert)
      Error(QString::fromLatin1(DBText::NotEditing));
    // Runs before the buffer is touched, so an exception from it leaves the old value in place.
    Field->Validate(Buffer);
    uint8_t *Rec = ActiveBuffer();
    const int Offset = FieldOffset(Field);
    if (Offset >= 0) {
      Rec[Offset] = Buffer ? 1 : 0;
      if (Buffer)
        memcpy(Rec + Offset + 1, Buffer, size_t(Field->DataSize()));
      else
        memset(Rec + Offset + 1, 0, size_t(Field->DataSize()));
    }
    DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
  }

protected:
  TRecordBuffer AllocRecordBuffer() override { return new uint8_t[size_t(GetRecordSize() + CalcFieldsSize())](); }
  void FreeRecordBuffer(TRecordBuffer &Buffer) override {
    delete[] Buffer;
    Buffer = nullptr;
  }
  // The id -1 matches no row, since stored ids start at 1; the zeroed null flags make the fields
  // null.
  void InternalInitRecord(TRecordBuffer Buffer) override {
    memset(Buffer, 0, size_t(GetRecordSize()));
    const int64_t None = -1;
    memcpy(Buffer, &None, 8);
  }
  void ClearCalcFields(TRecordBuffer Buffer) override {
    memset(Buffer + GetRecordSize(), 0, size_t(CalcFieldsSize()));
  }
  int GetRecordSize() const override { return 9 + FDataSize; }

  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override {
    const int64_t Count = int64_t(FRows.size());
    TGetResult Result = grOK;
    switch (GetMode) {
    case gmCurrent:
      if (FCurrent < 0 || FCurrent >= Count || !IsAccepted(FCurrent))
        Result = grError;
      break;
    case gmNext:
      // With three rows of which only the last passes the filter, a cursor at -1 steps over 0 and
      // 1 and stops at 2; the next call reaches 3 and reports grEOF.
      do
        ++FCurrent;
      while (FCurrent < Count && !IsAccepted(FCurrent));
      if (FCurrent >= Count) {
        // Holds the cursor just past the last row however often gmNext is repeated, the same place
        // InternalLast puts it.
        FCurrent = Count;
        Result = grEOF;
      }
      break;
    case gmPrior:
      FCurrent = std::min(FCurrent, Count);
      do
        --FCurrent;
      while (FCurrent >= 0 && !IsAccepted(FCurrent));
      if (FCurrent < 0) {
        FCurrent = -1;
        Result = grBOF;
      }
      break;
    }
    if (Result == grError && DoCheck)
      Error(QString::fromLatin1(DBText::RecordNotFound));
    if (Result != grOK)
      return Result;
    Fill(Buffer, FCurrent);
    GetCalcFields(Buffer);
    return grOK;
  }

  void InternalOpen() override {
    if (DefaultFields())
      CreateFields();
    BindFields(true);
    FOffsets.clear();
    FDataSize = 0;
    // Offsets are kept by FieldNo - 1, with -1 for numbers that have no slot. Two 4-byte fields
    // numbered 1 and 2 get offsets 9 and 14, each a null flag followed by the value, which gives
    // FDataSize 10 and a record of 19 bytes.
    for (int I = 0; I < Fields().Count(); ++I) {
      const TField *F = Fields()[I];
      if (F->IsCalcArea() || F->FieldNo() < 1)
        continue;
      if (int(FOffsets.size()) < F->FieldNo())
        FOffsets.resize(size_t(F->FieldNo()), -1);
      FOffsets[size_t(F->FieldNo() - 1)] = 9 + FDataSize;
      FDataSize += 1 + F->DataSize();
    }
    FCursorOpen = true;
    FCurrent = -1;
  }
  void InternalClose() override {
    BindFields(false);
    if (DefaultFields())
      DestroyFields();
    // FLastId is not reset, so after reopening a bookmark taken earlier matches no row instead of
    // a wrong one.
    FRows.clear();
    FCursorOpen = false;
  }
  bool IsCursorOpen() const override { return FCursorOpen; }
  void InternalInitFieldDefs() override {}
  void InternalFirst() override { FCurrent = -1; }
  void InternalLast() override { FCurrent = int64_t(FRows.size()); }
  void InternalSetToRecord(TRecordBuffer Buffer) override {
    // An id that is no longer stored leaves the cursor where it was.
    if (const int64_t Row = IndexOf(IdOf(Buffer)); Row >= 0)
      FCurrent = Row;
  }
  void InternalGotoBookmark(const TBookmark &Bookmark) override {
    if (Bookmark.size() == 8)
      InternalSetToRecord(reinterpret_cast<TRecordBuffer>(const_cast<char *>(Bookmark.constData())));
  }
  void GetBookmarkData(TRecordBuffer Buffer, TBookmark &Bookmark) const override {
    Bookmark = QByteArray(reinterpret_cast<const char *>(Buffer), 8);
  }
  void SetBookmarkData(TRecordBuffer Buffer, const TBookmark &Bookmark) override {
    if (Bookmark.size() == 8)
      memcpy(Buffer, Bookmark.constData(), 8);
  }
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const override { return TBookmarkFlag(Buffer[8]); }
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override { Buffer[8] = uint8_t(Value); }

  void InternalAddRecord(TRecordBuffer Buffer, bool) override {
    // The new id goes into the row alone; Buffer keeps the id it came with. Data leaves out the 9
    // leading bytes, so a field sits 9 bytes earlier there than in a record buffer.
    FRows.push_back({++FLastId, std::vector<uint8_t>(Buffer + 9, Buffer + 9 + FDataSize)});
    FCurrent = int64_t(FRows.size()) - 1;
  }
  void InternalPost() override {
    if (State() == dsEdit) {
      // The row is found by the buffer's id rather than by FCurrent, which then moves to it.
      const int64_t Row = IndexOf(IdOf(ActiveBuffer()));
      memcpy(FRows[size_t(Row)].Data.data(), ActiveBuffer() + 9, size_t(FDataSize));
      FCurrent = Row;
      return;
    }
    InternalAddRecord(ActiveBuffer(), true);
  }
  void InternalDelete() override {
    FRows.erase(FRows.begin() + FCurrent);
    // The cursor ends on the following row or on the new last one: deleting index 2 of three rows
    // leaves 1, deleting the sole row leaves -1.
    FCurrent = std::min<int64_t>(FCurrent, int64_t(FRows.size()) - 1);
  }

private:
  struct TRow {
    int64_t Id;
    std::vector<uint8_t> Data;
  };

  static int64_t IdOf(const uint8_t *Buffer) {
    int64_t Id;
    memcpy(&Id, Buffer, 8);
    return Id;
  }
  int64_t IndexOf(int64_t Id) const {
    for (size_t I = 0; I < FRows.size(); ++I)
      if (FRows[I].Id == Id)
        return int64_t(I);
    return -1;
  }
  void Fill(TRecordBuffer Buffer, int64_t Row) const {
    memcpy(Buffer, &FRows[size_t(Row)].Id, 8);
    Buffer[8] = bfCurrent;
    memcpy(Buffer + 9, FRows[size_t(Row)].Data.data(), size_t(FDataSize));
  }
  bool IsAccepted(int64_t Row) {
    if (!Filtered() || !OnFilterRecord())
      return true;
    Fill(TempBuffer(), Row);
    const TDataSetState Old = SetTempState(dsFilter);
    // A handler that does not set Accept keeps the row.
    bool Accept = true;
    try {
      OnFilterRecord()(this, Accept);
    } catch (...) {
      InternalHandleException();
    }
    RestoreState(Old);
    return Accept;
  }
  int FieldOffset(const TField *Field) const {
    const int No = Field->FieldNo();
    return No >= 1 && No <= int(FOffsets.size()) ? FOffsets[size_t(No - 1)] : -1;
  }

  std::vector<TRow> FRows;
  std::vector<int> FOffsets;
  int FDataSize = 0;
  int64_t FCurrent = -1;
  int64_t FLastId = 0;
  bool FCursorOpen = false;
};
