/*
 * Keeps rows as byte vectors whose layout is worked out on opening: InternalOpen gives each field
 * definition an offset, and reading, writing and direct field access all go through that table.
 * SetFieldData changes just the active buffer; the row list follows when InternalPost copies the
 * buffer back or adds a new row, and FillRecord copies the other way. Closing empties the list, so
 * records must be added after each Open, while the id counter runs on.
 */
#pragma once
// A small editable data set for the tests of the data-set model and the layers
// above it: records of the field definitions' native forms (a flag byte, then
// the value) kept in a list, inserted and appended at the end, ids never
// reused. Any type with a plain native form works (not variants or blobs).
//
//   TTestDataSet D;
//   D.FieldDefs().Add("ID", ftInteger);
//   D.Open();
//   D.AppendRecord({1});

#include "platform/data/RowArrayDataSet.h"

#include <algorithm>
#include <cstring>
#include <vector>

class TTestDataSet : public TRowArrayDataSet {
public:
  explicit TTestDataSet(TComponent *AOwner = nullptr) : TRowArrayDataSet(AOwner) {}
  // Closing has to start here, while the overrides and the rows of this class still exist; from
  // the base destructor a virtual call would no longer reach InternalClose below.
  ~TTestDataSet() override { CloseOnDestroy(); }

  int RecordCount() const override { return int(FRows.size()); }

  bool GetFieldData(const TField *Field, void *Buffer) const override {
    const uint8_t *Rec = StateBuffer();
    if (!Rec)
      return false;
    // Calculated values lie behind the stored ones, starting at FRecordSize in the same buffer.
    if (Field->IsCalcArea())
      return GetCalcFieldData(Rec + FRecordSize, Field, Buffer);
    const int Offset = FieldOffset(Field);
    // A zero flag means null, and a negative offset means the field has no place in the record;
    // both answer false.
    if (Offset < 0 || !Rec[Offset])
      return false;
    // Without a buffer the call just asks whether there is a value.
    if (Buffer)
      memcpy(Buffer, Rec + Offset + 1, size_t(Field->DataSize()));
    return true;
  }

  void SetFieldData(TField *Field, const void *Buffer) override {
    const TDataSetState S = State();
    // During calculation only calculated fields take a value, written to CalcBuffer; a write to a
    // stored field is dropped without an error.
    if (S == dsCalcFields || S == dsInternalCalc) {
      if (Field->IsCalcArea())
        SetCalcFieldData(CalcBuffer() + FRecordSize, Field, Buffer);
      return;
    }
    if (S != dsEdit && S != dsInsert)
      Error(QString::fromLatin1(DBText::NotEditing));
    // Comes before the buffer is touched, so a value refused by an exception leaves the record as
    // it was.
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
    DataEvent(deFieldChange, Field);
  }

  TFieldAccess FieldAccess(const TField *Field) const override {
    const int Offset = Field->IsCalcArea() ? -1 : FieldOffset(Field);
    if (Offset < 0)
      return TRowArrayDataSet::FieldAccess(Field);
    TFieldAccess A;
    A.Form = TFieldAccess::Native;
    A.Offset = Offset + 1;
    return A;
  }

protected:
  int64_t RowCount() const override { return int64_t(FRows.size()); }
  void FillRecord(int64_t Position, TRecordBuffer Buffer) override {
    memcpy(Buffer, FRows[size_t(Position)].Data.data(), size_t(FRecordSize));
  }
  int64_t RowId(int64_t Position) const override { return FRows[size_t(Position)].Id; }
  // Tries the hinted position first, then searches by id. With ids 1, 2, 3 and 2 deleted, id 3
  // with the old hint 2 is out of range and is found at position 1.
  int64_t FindRow(int64_t Id, int64_t Hint) const override {
    if (Hint >= 0 && Hint < RowCount() && FRows[size_t(Hint)].Id == Id)
      return Hint;
    // Rows are added at the end with growing ids, so the ids ascend.
    auto It = std::lower_bound(FRows.begin(), FRows.end(), Id, [](const TRow &R, int64_t V) { return R.Id < V; });
    return It != FRows.end() && It->Id == Id ? int64_t(It - FRows.begin()) : -1;
  }
  int RecordDataSize() const override { return FRecordSize; }

  void InternalOpen() override {
    // Fields made beforehand define the layout, so the definitions are taken from them before the
    // offsets are counted.
    if (FieldCount() > 0)
      InitFieldDefsFromFields();
    FOffsets.assign(size_t(FieldDefs().Count()), -1);
    int Offset = 0;
    for (int I = 0; I < FieldDefs().Count(); ++I) {
      const TFieldDef *Def = FieldDefs()[I];
      FOffsets[size_t(I)] = Offset;
      // One flag byte plus the value: two 4-byte fields get offsets 0 and 5, and the record is 10
      // bytes long.
      Offset += 1 + NativeSize(Def->DataType(), Def->Size());
    }
    FRecordSize = Offset;
    FCursorOpen = true;
    if (DefaultFields())
      CreateFields();
    BindFields(true);
    SetCurrent(-1);
  }
  void InternalClose() override {
    BindFields(false);
    if (DefaultFields())
      DestroyFields();
    FRows.clear();
    FCursorOpen = false;
  }
  bool IsCursorOpen() const override { return FCursorOpen; }
  void InternalInitFieldDefs() override {}
  void InternalAddRecord(TRecordBuffer Buffer, bool Append) override {
    (void)Append;
    FRows.push_back({++FLastId, std::vector<uint8_t>(Buffer, Buffer + FRecordSize)});
    SetCurrent(RowCount() - 1);
  }
  void InternalPost() override {
    if (State() == dsEdit) {
      // An edit replaces the bytes and keeps the row's id and place, so FindRow still finds it.
      memcpy(FRows[size_t(Current())].Data.data(), ActiveBuffer(), size_t(FRecordSize));
      return;
    }
    InternalAddRecord(ActiveBuffer(), true);
  }
  void InternalDelete() override {
    FRows.erase(FRows.begin() + Current());
    // The position now holds the following row; after the last row it steps back one, and deleting
    // the single row gives -1.
    SetCurrent(std::min(Current(), RowCount() - 1));
  }

private:
  struct TRow {
    int64_t Id;
    std::vector<uint8_t> Data;
  };
  static int NativeSize(TFieldType Type, int Size) {
    // Types without a plain native form keep 8 bytes nobody reads.
    const int64_t Bytes = PlainDataSize(Type, Size);
    return Bytes < 0 ? 8 : int(Bytes);
  }
  // Field numbers start at 1; one outside the table gives -1, which callers treat as not stored
  // here.
  int FieldOffset(const TField *Field) const {
    const int No = Field->FieldNo();
    return No >= 1 && No <= int(FOffsets.size()) ? FOffsets[size_t(No - 1)] : -1;
  }

  std::vector<TRow> FRows;
  std::vector<int> FOffsets;
  int FRecordSize = 0;
  int64_t FLastId = 0;
  bool FCursorOpen = false;
};
