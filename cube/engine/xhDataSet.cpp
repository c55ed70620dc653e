#include "cube/engine/xhDataSet.h"

#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

const char *const SCannotAppend = "Cannot append records";
const char *const SCapacityError = "List capacity out of bounds (%1)";
const char *const SOutOfMemory = "Out of memory (%1)";
const char *const SNoDataFound = "No data found";
const char *const SListIndexError = "List index out of bounds (%1)";

constexpr int MaxCapacity = 0x7FFFFFF;

// Data bytes of a field definition's type; -1 for types the set cannot hold.
int64_t DataBytes(TFieldType Type, int64_t Size) {
  switch (Type) {
  case ftString:
  case ftFixedChar:
    return Size + 1;
  case ftSmallint:
  case ftWord:
  case ftBoolean:
    return 2;
  case ftInteger:
  case ftDate:
  case ftAutoInc:
    return 4;
  case ftFloat:
  case ftCurrency:
  case ftDateTime:
  case ftTime:
  case ftLargeint:
    return 8;
  case ftBCD:
    return 34;
  case ftBytes:
    return Size;
  case ftVarBytes:
    return Size + 2;
  case ftWideString:
    return 2 * Size + 4;
  case ftADT:
    return 0;
  case ftVariant:
    return 8; // index of the value in the variant store
  default:
    return -1;
  }
}

bool IsStoredType(TFieldType Type) { return DataBytes(Type, 0) >= 0; }

} // namespace

TxhMemoDataSet::TxhMemoDataSet(TComponent *AOwner) : TRowArrayDataSet(AOwner) {}

TxhMemoDataSet::~TxhMemoDataSet() { CloseOnDestroy(); }

// ---------------------------------------------------------------------------
// Capacity and the data block

void TxhMemoDataSet::SetCapacity(int Value) {
  if (Value == FCapacity)
    return;
  if (Value < RecordCount() || Value > MaxCapacity)
    Error(QString::fromLatin1(SCapacityError).arg(Value));
  const int64_t Old = FCapacity;
  FCapacity = Value;
  if (FCursorOpen)
    Reallocate(Old);
}

void TxhMemoDataSet::SetIncCapacity(int Value) {
  if (Value >= 0)
    FIncCapacity = Value;
}

void TxhMemoDataSet::Reallocate(int64_t OldCapacity) {
  (void)OldCapacity;
  const int64_t Bytes = int64_t(FRecordDataSize) * FCapacity;
  std::unique_ptr<uint8_t[]> Block;
  if (Bytes > 0) {
    Block.reset(new (std::nothrow) uint8_t[size_t(Bytes)]);
    if (!Block) {
      FCapacity = int(FIndexCapacity);
      Error(QString::fromLatin1(SOutOfMemory).arg(Bytes));
    }
  }
  // The index grows first, so a failure leaves the old block in place.
  try {
    FIndex.reserve(size_t(FCapacity));
  } catch (const std::bad_alloc &) {
    FCapacity = int(FIndexCapacity);
    Error(QString::fromLatin1(SOutOfMemory).arg(Bytes));
  }
  // Only the records in use are copied: the block may shrink to the record count.
  if (FData && !FIndex.empty())
    memcpy(Block.get(), FData.get(), size_t(FIndex.size()) * size_t(FRecordDataSize));
  FData = std::move(Block);
  FIndexCapacity = FCapacity;
}

int64_t TxhMemoDataSet::AppendSlot() {
  if (int64_t(FIndex.size()) >= FCapacity) {
    if (FIncCapacity == 0)
      Error(QString::fromLatin1(SCannotAppend));
    if (OnIncCapacity)
      OnIncCapacity(this);
    SetCapacity(int(std::min<int64_t>(int64_t(FCapacity) + FIncCapacity, MaxCapacity + int64_t(1))));
  }
  FIndex.push_back({++FLastId, -1});
  return int64_t(FIndex.size()) - 1;
}

int TxhMemoDataSet::RecordTag(int Position) const {
  if (Position < 0 || Position >= RecordCount())
    PositionError(Position);
  return FIndex[size_t(Position)].Tag;
}

void TxhMemoDataSet::SetRecordTag(int Position, int Tag) {
  if (Position < 0 || Position >= RecordCount())
    PositionError(Position);
  FIndex[size_t(Position)].Tag = Tag;
}

void TxhMemoDataSet::PositionError(int Position) const {
  throw EListError(QString::fromLatin1(SListIndexError).arg(Position));
}

// ---------------------------------------------------------------------------
// Opening and closing

void TxhMemoDataSet::ComputeLayout() {
  // Every size is checked before any memory is taken; offsets are 32-bit.
  const int64_t Limit = std::numeric_limits<int32_t>::max() - 32 - 65536;
  int64_t Offset = 0;
  FOffsets.assign(size_t(FieldDefs().Count()), -1);
  for (int I = 0; I < FieldDefs().Count(); ++I) {
    const TFieldDef *Def = FieldDefs()[I];
    if (!IsStoredType(Def->DataType()))
      continue;
    if (Def->Size() < 0)
      Error(QString::fromLatin1(DBText::InvalidFieldSize).arg(Def->Name()).arg(Def->Size()));
    const int64_t Bytes = DataBytes(Def->DataType(), Def->Size());
    if ( (Def->DataType() == ftWideString && Def->Size() > 32766) ||
        (Def->DataType() == ftVarBytes && Def->Size() > 65535) || Bytes + 1 > Limit)
      Error(QString::fromLatin1(DBText::FieldSizeTooLarge)
                .arg(Def->Name(), QString::fromLatin1(FieldTypeName(Def->DataType())))
                .arg(Bytes + 1));
    FOffsets[size_t(I)] = int32_t(Offset);
    Offset += Bytes + 1;
    if (Offset > Limit)
      Error(QString::fromLatin1(DBText::RecordTooLarge).arg(Offset).arg(Limit));
  }
  FRecordDataSize = int32_t(Offset);
}

void TxhMemoDataSet::InternalOpen() {
  if (FieldCount() > 0) {
    for (int I = 0; I < FieldCount(); ++I) {
      TField *F = Fields()[I];
      if (F->FieldKind() == fkData && !IsStoredType(F->DataType()))
        Error(QString::fromLatin1(DBText::UnknownFieldType).arg(F->DisplayName()));
    }
    FIndexFields.clear();
    InitFieldDefsFromFields();
  }
  ComputeLayout();
  FCursorOpen = true;
  try {
    FLastId = NoId;
    if (DefaultFields())
      CreateFields();
    BindFields(true);
    SetCurrent(-1);
    FIndex.clear();
    FData.reset();
    FIndexCapacity = 0;
    Reallocate(0);
  } catch (...) {
    InternalClose();
    throw;
  }
}

void TxhMemoDataSet::InternalClose() {
  FIndex.clear();
  FIndex.shrink_to_fit();
  SetCurrent(-1);
  FAutoIncValue = 1;
  BindFields(false);
  if (DefaultFields())
    DestroyFields();
  FIndexFields.clear();
  FData.reset();
  FIndexCapacity = 0;
  FOffsets.clear();
  FVariants.clear();
  FCursorOpen = false;
}

// ---------------------------------------------------------------------------
// The rows of the cursor

void TxhMemoDataSet::FillRecord(int64_t Position, TRecordBuffer Buffer) {
  memcpy(Buffer, RecordData(Position), size_t(FRecordDataSize));
}

int64_t TxhMemoDataSet::FindRow(int64_t Id, int64_t Hint) const {
  if (Hint >= 0 && Hint < int64_t(FIndex.size()) && FIndex[size_t(Hint)].Id == Id)
    return Hint;
  for (size_t I = 0; I < FIndex.size(); ++I)
    if (FIndex[I].Id == Id)
      return int64_t(I);
  return -1;
}

QString TxhMemoDataSet::NoRecordText() const { return QString::fromLatin1(SNoDataFound); }

void TxhMemoDataSet::InternalHandleException() { ApplicationHandleException(); }

// ---------------------------------------------------------------------------
// Posting and deleting

void TxhMemoDataSet::FillAutoIncFields(TRecordBuffer Buffer) {
  bool Filled = false;
  for (int I = 0; I < FieldCount(); ++I) {
    const TField *F = Fields()[I];
    if (F->FieldKind() != fkData || F->DataType() != ftAutoInc)
      continue;
    const int Offset = FieldOffset(F);
    if (Offset < 0)
      continue;
    Buffer[Offset] = 1;
    const int32_t V = FAutoIncValue;
    memcpy(Buffer + Offset + 1, &V, 4);
    Filled = true;
  }
  if (Filled)
    ++FAutoIncValue;
}

void TxhMemoDataSet::InternalPost() {
  if (State() == dsEdit) {
    memcpy(RecordData(Current()), ActiveBuffer(), size_t(FRecordDataSize));
    return;
  }
  FillAutoIncFields(ActiveBuffer());
  const int64_t P = AppendSlot();
  memcpy(RecordData(P), ActiveBuffer(), size_t(FRecordDataSize));
  SetCurrent(P);
}

void TxhMemoDataSet::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
  (void)Append;
  const int64_t P = AppendSlot();
  FillAutoIncFields(Buffer);
  memcpy(RecordData(P), Buffer, size_t(FRecordDataSize));
  SetCurrent(P);
}

void TxhMemoDataSet::InternalDelete() {
  const int64_t Count = int64_t(FIndex.size());
  int64_t P = Current();
  if (P < 0 || P >= Count)
    Error(QString::fromLatin1(SNoDataFound));
  if (P + 1 < Count)
    memmove(RecordData(P), RecordData(P + 1), size_t(Count - P - 1) * size_t(FRecordDataSize));
  FIndex.erase(FIndex.begin() + P);
  P = std::min(P, int64_t(FIndex.size()) - 1);
  if (Filtered())
    while (P >= 0 && !IsAccepted(P))
      --P;
  SetCurrent(P);
}

// ---------------------------------------------------------------------------
// Field data

TRecordBuffer TxhMemoDataSet::GetActiveRecBuf() const { return StateBuffer(); }

int TxhMemoDataSet::FieldOffset(const TField *Field) const {
  const int No = Field->FieldNo();
  if (No < 1 || No > int(FOffsets.size()))
    return -1;
  return FOffsets[size_t(No - 1)];
}

TFieldAccess TxhMemoDataSet::FieldAccess(const TField *Field) const {
  const int Offset = Field->IsCalcArea() ? -1 : FieldOffset(Field);
  if (Offset < 0 || Field->DataType() == ftVariant || Field->DataType() == ftADT)
    return TRowArrayDataSet::FieldAccess(Field);
  TFieldAccess A;
  A.Form = TFieldAccess::Native;
  A.Offset = Offset + 1;
  A.EmptyTextIsNull = true;
  return A;
}

bool TxhMemoDataSet::GetFieldData(const TField *Field, void *Buffer) const {
  const uint8_t *Rec = GetActiveRecBuf();
  if (!Rec)
    return false;
  if (Field->IsCalcArea())
    return GetCalcFieldData(Rec + FRecordDataSize, Field, Buffer);
  const int Offset = FieldOffset(Field);
  if (Offset < 0)
    return false;
  const uint8_t *P = Rec + Offset;
  if (!P[0])
    return false;
  switch (Field->DataType()) {
  case ftString:
  case ftFixedChar:
    if (AnsiFieldText::Empty(reinterpret_cast<const char *>(P + 1), Field->Size()))
      return false; // an empty text reads as NULL
    break;
  case ftWideString:
    if (P[1] == 0 && P[2] == 0)
      return false;
    break;
  case ftVariant: {
    int64_t Index;
    memcpy(&Index, P + 1, sizeof Index);
    if (Buffer)
      *static_cast<Variant *>(Buffer) = FVariants[size_t(Index)];
    return true;
  }
  case ftADT:
    return false;
  default:
    break;
  }
  if (Buffer)
    memcpy(Buffer, P + 1, size_t(Field->DataSize()));
  return true;
}

void TxhMemoDataSet::SetFieldData(TField *Field, const void *Buffer) {
  const TDataSetState S = State();
  switch (S) {
  case dsEdit:
  case dsInsert:
  case dsSetKey:
  case dsCalcFields:
  case dsFilter:
  case dsNewValue:
  case dsInternalCalc:
    break;
  default:
    Error(QString::fromLatin1(DBText::NotEditing));
  }
  const bool DataField = !Field->IsCalcArea();
  if (DataField && (S == dsCalcFields || S == dsFilter))
    Error(QString::fromLatin1(DBText::NotEditing));
  // Computed values are written while they are computed, read-only or not:
  // a read-only lookup or calculated field must not make every fetch fail.
  const bool Computing = (S == dsCalcFields && !DataField) ||
                         (S == dsInternalCalc && Field->FieldKind() == fkInternalCalc);
  if (Field->ReadOnly() && S != dsSetKey && !Computing)
    Error(QString::fromLatin1(DBText::FieldReadOnly).arg(Field->DisplayName()));
  Field->Validate(Buffer);
  if (Field->FieldKind() != fkInternalCalc) {
    uint8_t *Rec = GetActiveRecBuf();
    if (!DataField) {
      SetCalcFieldData(Rec + FRecordDataSize, Field, Buffer);
    } else if (const int Offset = FieldOffset(Field); Offset >= 0) {
      uint8_t *P = Rec + Offset;
      if (Field->DataType() == ftVariant) {
        const Variant *V = static_cast<const Variant *>(Buffer);
        if (V && !VarIsNull(*V) && !VarIsEmpty(*V)) {
          const int64_t Index = int64_t(FVariants.size());
          FVariants.push_back(*V);
          P[0] = 1;
          memcpy(P + 1, &Index, sizeof Index);
        } else {
          memset(P, 0, 1 + sizeof(int64_t));
        }
      } else if (Field->DataType() != ftADT) {
        const size_t Bytes = size_t(Field->DataSize());
        P[0] = Buffer ? 1 : 0;
        if (Buffer)
          memcpy(P + 1, Buffer, Bytes);
        else
          memset(P + 1, 0, Bytes);
      }
    }
  }
  if (S != dsCalcFields && S != dsFilter && S != dsNewValue)
    DataEvent(deFieldChange, Field);
}

// ---------------------------------------------------------------------------
// Locate and record comparison

bool TxhMemoDataSet::Locate(const QString &KeyFields, const Variant &KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  DoBeforeScroll();
  const std::vector<TField *> Fields = GetFieldList(KeyFields);
  // The current record first: when it matches it stays current.
  if (!IsEmpty() && RecordMatches(Fields, KeyValues, Options)) {
    DataEvent(deDataSetChange);
    DoAfterScroll();
    return true;
  }
  bool Found = false;
  {
    TControlsScope Controls(this);
    const int64_t Count = int64_t(FIndex.size());
    for (int64_t P = 0; P < Count && !Found; ++P) {
      if (!IsAccepted(P))
        continue;
      memcpy(TempBuffer(), RecordData(P), size_t(FRecordDataSize));
      TTempState Filtering(this, dsFilter);
      Found = RecordMatches(Fields, KeyValues, Options);
      if (Found)
        SetCurrent(P);
    }
    if (Found)
      Resync(rmExact | rmCenter);
    else {
      CursorPosChanged();
      UpdateCursorPos();
    }
  }
  if (Found) {
    DataEvent(deDataSetChange);
    DoAfterScroll();
  }
  return Found;
}

bool TxhMemoDataSet::IsIndexField(const TField *Field) const {
  return std::find(FIndexFields.begin(), FIndexFields.end(), Field) != FIndexFields.end();
}

void TxhMemoDataSet::SetIndexFields(const std::vector<TField *> &Fields, const std::vector<bool> &Descending,
                                    bool CaseInsensitive) {
  FIndexFields = Fields;
  FIndexDescending = Descending;
  FIndexDescending.resize(Fields.size(), false);
  FIndexCaseInsensitive = CaseInsensitive;
}

int TxhMemoDataSet::CompareRecords(const uint8_t *A, const uint8_t *B) const {
  for (size_t I = 0; I < FIndexFields.size(); ++I) {
    const TField *F = FIndexFields[I];
    const int Offset = FieldOffset(F);
    if (Offset < 0)
      continue;
    const uint8_t *PA = A + Offset, *PB = B + Offset;
    int R = 0;
    if (!PA[0] || !PB[0]) {
      R = int(PA[0] != 0) - int(PB[0] != 0);
    } else {
      const uint8_t *DA = PA + 1, *DB = PB + 1;
      // Native values may sit unaligned in the record: read them by copy.
      auto Num = [DA, DB]<class T>(T) {
        T X, Y;
        memcpy(&X, DA, sizeof X);
        memcpy(&Y, DB, sizeof Y);
        return X < Y ? -1 : (X > Y ? 1 : 0);
      };
      switch (F->DataType()) {
      case ftString:
      case ftFixedChar: {
        const auto *CA = reinterpret_cast<const char *>(DA), *CB = reinterpret_cast<const char *>(DB);
        const QString SA = AnsiToWide(CA, qsizetype(AnsiFieldText::Length(CA, F->Size())));
        const QString SB = AnsiToWide(CB, qsizetype(AnsiFieldText::Length(CB, F->Size())));
        R = FIndexCaseInsensitive ? WideCompareText(SA, SB) : WideCompareStr(SA, SB);
        break;
      }
      case ftWideString: {
        uint16_t LA, LB;
        memcpy(&LA, DA, 2);
        memcpy(&LB, DB, 2);
        const QString SA(reinterpret_cast<const QChar *>(DA + 2), LA / 2);
        const QString SB(reinterpret_cast<const QChar *>(DB + 2), LB / 2);
        R = FIndexCaseInsensitive ? WideCompareText(SA, SB) : WideCompareStr(SA, SB);
        break;
      }
      case ftSmallint:
      case ftBoolean:
        R = Num(int16_t());
        break;
      case ftWord:
        R = Num(uint16_t());
        break;
      case ftInteger:
      case ftDate:
      case ftAutoInc:
        R = Num(int32_t());
        break;
      case ftFloat:
      case ftCurrency:
      case ftDateTime:
        R = Num(double());
        break;
      case ftLargeint:
      case ftTime:
        R = Num(int64_t());
        break;
      default:
        break;
      }
    }
    if (R != 0)
      return FIndexDescending[I] ? -R : R;
  }
  return A < B ? -1 : (A > B ? 1 : 0);
}
