/*
 * Holds the records of a data set in memory as one block of fixed-size records, with an index
 * beside it that gives each row an id and a tag. Position N in the index describes record N of the
 * block, so whatever adds or removes a row must change both. Each field takes a null flag byte and
 * its value; texts and variants lie in separate stores, and the record holds their numbers.
 * Opening computes the layout and takes the block, appending grows it through SetCapacity and
 * Reallocate, and closing frees block, index and stores together. Values arrive either through the
 * edit buffer and a post, or straight into a record by position when the owner fills the set.
 */
#include "cube/engine/xhDataSet.h"

#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/LargeBlock.h"

#include <QFile>
#include "platform/rtl/TextCompare.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

const char *const SCannotAppend = "Cannot append records";
const char *const SCapacityError = "List capacity out of bounds (%1)";
const char *const SOutOfMemory = "Out of memory (%1)";
const char *const SNoDataFound = "No data found";
const char *const SListIndexError = "List index out of bounds (%1)";
const char *const STextTooLong = "Field '%1': the text of %2 characters is longer than the %3 the field holds";

// 134,217,727 records; AppendSlot and SetCapacity refuse to go beyond it.
constexpr int MaxCapacity = 0x7FFFFFF;

// Data bytes of a field definition's type; -1 for types the set cannot hold.
int64_t DataBytes(TFieldType Type, int64_t Size) {
  switch (Type) {
  case ftString:
  case ftFixedChar:
  case ftWideString:
    return 4; // the number of its text in the text store
  case ftSmallint:
  case ftWord:
  case ftBoolean:
    // Booleans take 16 bits, which is why CompareRecords reads them as int16_t.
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
    // Two bytes more than the data, for the 16-bit length in front of them; ComputeLayout caps the
    // size at 65535 for the same reason.
    return Size + 2;
  case ftADT:
    // No value bytes, yet not -1: the type is accepted and takes just its null flag in the record.
    return 0;
  case ftVariant:
    return 8; // index of the value in the variant store
  default:
    return -1;
  }
}

// Size 0 is enough here, as the size never turns a supported type into -1 unless it is negative.
bool IsStoredType(TFieldType Type) { return DataBytes(Type, 0) >= 0; }

// Bytes a string's value takes in a field buffer: the ANSI text and its end, or
// the wide text's 16-bit byte length and characters.
int64_t TextValueBytes(TFieldType Type, int64_t Size) { return Type == ftWideString ? 2 * Size + 4 : Size + 1; }
// For these types the record holds a text number, so its bytes mean nothing without the text
// store.
bool IsText(TFieldType Type) { return Type == ftString || Type == ftFixedChar || Type == ftWideString; }

// A number from a /proc or /sys file of lines "Name: value kB", or of one value; -1 when absent.
int64_t ReadNumber(const char *Path, const char *Name = nullptr) {
  // The "e" closes the file in any program this process starts.
  FILE *F = std::fopen(Path, "re");
  if (!F)
    return -1;
  char Line[256];
  int64_t Result = -1;
  // Without a name the length is 0, so the first line is taken and read from its start.
  const size_t NameLength = Name ? std::strlen(Name) : 0;
  while (std::fgets(Line, sizeof Line, F)) {
    if (Name && std::strncmp(Line, Name, NameLength) != 0)
      continue;
    char *End = nullptr;
    // Leading blanks are skipped and reading stops at the first non-digit. "MemAvailable:  2048
    // kB" gives 2048 and, with the unit found, 2097152 bytes; "max" has no digits, leaves End at
    // the start and the result at -1.
    const long long V = std::strtoll(Line + NameLength, &End, 10);
    if (End != Line + NameLength)
      Result = std::strstr(End, "kB") ? V * 1024 : V;
    break;
  }
  std::fclose(F);
  return Result;
}

// Bytes this process can still take before the system or its limits refuse
// them, or before the kernel would have to end a process for them: what the
// system reports available, the address-space limit less what is mapped, and a
// control group's limit less its use. A block past it would be granted on
// credit and kill the program when first touched.
int64_t MemoryLeft() {
  int64_t Left = ReadNumber("/proc/meminfo", "MemAvailable:");
  // Keeps the smallest limit seen. A negative limit is unknown and ignored; a negative Left is
  // unknown too and gives way to the first known limit.
  const auto Within = [&](int64_t Limit) {
    if (Limit >= 0 && (Left < 0 || Limit < Left))
      Left = Limit;
  };
  rlimit Limit{};
  if (getrlimit(RLIMIT_AS, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY) {
    const int64_t Mapped = ReadNumber("/proc/self/status", "VmSize:");
    // An unreadable mapped size counts as 0, and a process already past its limit has 0 left, not
    // a negative number that Within would ignore.
    Within(std::max<int64_t>(0, int64_t(Limit.rlim_cur) - std::max<int64_t>(Mapped, 0)));
  }
  // The control group's limit: "0::/path" (unified) or "N:memory:/path" (memory controller).
  QFile Groups(QStringLiteral("/proc/self/cgroup"));
  if (Groups.open(QIODevice::ReadOnly))
    for (const QByteArray &Line : Groups.readAll().split('\n')) {
      // "0::/jobs/a" splits into "0", an empty part and "/jobs/a", which marks the unified form.
      const QList<QByteArray> Parts = Line.split(':');
      if (Parts.size() < 3)
        continue;
      const bool Unified = Parts[0] == "0" && Parts[1].isEmpty(), Memory = Parts[1] == "memory";
      if (!Unified && !Memory)
        continue;
      // The root group's path "/" is dropped, since the file names appended below bring their own
      // slash.
      const QByteArray Folder = (Unified ? QByteArray("/sys/fs/cgroup") : QByteArray("/sys/fs/cgroup/memory")) +
                                (Parts[2] == "/" ? QByteArray() : Parts[2]);
      // "max" (unified, no limit) reads as -1; the memory controller's "no limit" is a huge number.
      const int64_t Max = ReadNumber((Folder + (Unified ? "/memory.max" : "/memory.limit_in_bytes")).constData());
      const int64_t Used = ReadNumber((Folder + (Unified ? "/memory.current" : "/memory.usage_in_bytes")).constData());
      if (Max > 0 && Used >= 0)
        Within(std::max<int64_t>(0, Max - Used));
    }
  // When no source could be read, the answer is the largest number, so an unknown system never
  // causes a refusal.
  return Left < 0 ? std::numeric_limits<int64_t>::max() : Left;
}

// Blocks from this size on are measured against the memory left first.
constexpr int64_t CheckedBlockBytes = int64_t(64) << 20;

} // namespace

TxhMemoDataSet::TxhMemoDataSet(TComponent *AOwner) : TRowArrayDataSet(AOwner) {}

// Closing has to happen here: once the base destructor runs, virtual calls no longer reach this
// class's overrides.
TxhMemoDataSet::~TxhMemoDataSet() { CloseOnDestroy(); }

// ---------------------------------------------------------------------------
// Capacity and the data block

void TxhMemoDataSet::SetCapacity(int Value) {
  if (Value == FCapacity)
    return;
  // The capacity may shrink down to the rows present but never cut any off.
  if (Value < RecordCount() || Value > MaxCapacity)
    Error(QString::fromLatin1(SCapacityError).arg(Value));
  const int64_t Old = FCapacity;
  FCapacity = Value;
  // On a closed set the value is just remembered; InternalOpen takes the block for it.
  if (FCursorOpen)
    Reallocate(Old);
}

// A negative step is ignored without an error. Zero forbids growth, so AppendSlot raises once the
// set is full.
void TxhMemoDataSet::SetIncCapacity(int Value) {
  if (Value >= 0)
    FIncCapacity = Value;
}

// Brings index and block to FCapacity, which the caller has already set. FIndexCapacity still
// holds the last capacity that was granted until the end, so a refusal can put FCapacity back to
// it.
void TxhMemoDataSet::Reallocate(int64_t OldCapacity) {
  (void)OldCapacity;
  // Computed in 64 bits: 20,000,000 records of 200 bytes are 4,000,000,000 bytes, too many for a
  // 32-bit int.
  const int64_t Bytes = int64_t(FRecordDataSize) * FCapacity;
  const auto Refuse = [&] {
    FCapacity = int(FIndexCapacity);
    Error(QString::fromLatin1(SOutOfMemory).arg(Bytes));
  };
  // Only the growth counts, as the present block is already paid for: from 100 MB to 300 MB asks
  // for 200 MB plus the new index entries. Shrinking gives a negative number and passes.
  const int64_t Added = Bytes - int64_t(FDataBytes) +
                        int64_t(sizeof(TRecordEntry)) * std::max<int64_t>(0, FCapacity - FIndexCapacity);
  // MemoryLeft opens several system files, so it is asked only when the growth is large.
  if (Added >= CheckedBlockBytes && Added > MemoryLeft())
    Refuse();
  // The index grows first, so a failure leaves the old block in place.
  try {
    FIndex.reserve(size_t(FCapacity));
  } catch (const std::bad_alloc &) {
    Refuse();
  }
  // The block keeps its records (it may shrink to the record count); a large one
  // grows by moving its pages, not by copying them.
  void *Block = LargeBlock::Resize(FData, FDataBytes, size_t(std::max<int64_t>(Bytes, 0)));
  // With no bytes wanted (capacity 0 or no stored fields) a null block is a valid result.
  if (Bytes > 0 && !Block)
    Refuse();
  FData = static_cast<uint8_t *>(Block);
  FDataBytes = size_t(std::max<int64_t>(Bytes, 0));
  FIndexCapacity = FCapacity;
}

void TxhMemoDataSet::ReleaseData() {
  LargeBlock::Free(FData, FDataBytes);
  FData = nullptr;
  FDataBytes = 0;
}

// Adds an index entry and returns its position, growing the block when it is full. The record's
// bytes are left as they were, so each caller must fill the whole record. Growth may move the
// block: pointers from RecordData taken before this call must not be used after it.
int64_t TxhMemoDataSet::AppendSlot() {
  if (int64_t(FIndex.size()) >= FCapacity) {
    if (FIncCapacity == 0)
      Error(QString::fromLatin1(SCannotAppend));
    // Runs before the step is read, so a handler may still change IncCapacity or the capacity for
    // this growth.
    if (OnIncCapacity)
      OnIncCapacity(this);
    // Capacity 1000 with a step of 500 becomes 1500. A sum past the maximum is cut to one above
    // it, which fits an int and makes SetCapacity raise.
    SetCapacity(int(std::min<int64_t>(int64_t(FCapacity) + FIncCapacity, MaxCapacity + int64_t(1))));
  }
  // Ids only count up while the set is open, so the id of a deleted row is not given to a later
  // one. Tag -1 is the start value.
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
  // -1 marks a definition without storage; its fields read as NULL and writes to them are dropped.
  FOffsets.assign(size_t(FieldDefs().Count()), -1);
  for (int I = 0; I < FieldDefs().Count(); ++I) {
    const TFieldDef *Def = FieldDefs()[I];
    if (!IsStoredType(Def->DataType()))
      continue;
    if (Def->Size() < 0)
      Error(QString::fromLatin1(DBText::InvalidFieldSize).arg(Def->Name()).arg(Def->Size()));
    const int64_t Bytes = DataBytes(Def->DataType(), Def->Size());
    // A string's value still passes through a field buffer (a wide one with a 16-bit byte length).
    const int64_t ValueBytes = IsText(Def->DataType()) ? TextValueBytes(Def->DataType(), Def->Size()) : Bytes;
    // The 16-bit byte length limits wide texts: 32766 characters are 65532 bytes. The 1 added to
    // ValueBytes is the null flag.
    if ((Def->DataType() == ftWideString && Def->Size() > 32766) ||
        (Def->DataType() == ftVarBytes && Def->Size() > 65535) || ValueBytes + 1 > Limit)
      Error(QString::fromLatin1(DBText::FieldSizeTooLarge)
                .arg(Def->Name(), QString::fromLatin1(FieldTypeName(Def->DataType())))
                .arg(ValueBytes + 1));
    // An integer followed by a float gets offsets 0 and 5 and a record of 14 bytes (1 + 4, then 1
    // + 8). Values are not aligned, so they are read and written with memcpy.
    FOffsets[size_t(I)] = int32_t(Offset);
    Offset += Bytes + 1;
    // Checked after each field, so the next offset still fits its 32 bits when it is stored.
    if (Offset > Limit)
      Error(QString::fromLatin1(DBText::RecordTooLarge).arg(Offset).arg(Limit));
  }
  FRecordDataSize = int32_t(Offset);
}

void TxhMemoDataSet::InternalOpen() {
  // Fields that already exist decide the layout: their types are checked and the definitions are
  // made from them. Otherwise the definitions stand and CreateFields makes the fields from them.
  if (FieldCount() > 0) {
    for (int I = 0; I < FieldCount(); ++I) {
      TField *F = Fields()[I];
      if (F->FieldKind() == fkData && !IsStoredType(F->DataType()))
        Error(QString::fromLatin1(DBText::UnknownFieldType).arg(F->DisplayName()));
    }
    FIndexFields.clear();
    InitFieldDefsFromFields();
  }
  // Comes before anything is marked open or allocated, so a size error here leaves nothing to
  // undo.
  ComputeLayout();
  FCursorOpen = true;
  try {
    FLastId = NoId;
    if (DefaultFields())
      CreateFields();
    // Fields are bound once they exist, whether made just now or before.
    BindFields(true);
    SetCurrent(-1);
    FIndex.clear();
    ReleaseData();
    FIndexCapacity = 0;
    FTexts.Clear();
    FAnsiTexts.Clear();
    Reallocate(0);
  } catch (...) {
    // A failure halfway releases what was taken and resets the open flag before the error goes on.
    InternalClose();
    throw;
  }
}

// Also the clean-up for a failed open, so it must cope with a set that is only partly built.
// FCapacity stays, and the next open takes a block of the same capacity.
void TxhMemoDataSet::InternalClose() {
  FIndex.clear();
  FIndex.shrink_to_fit();
  SetCurrent(-1);
  FAutoIncValue = 1;
  // Unbinding comes first, while the fields still exist; the index field pointers are dropped
  // after that so that none outlives its field.
  BindFields(false);
  if (DefaultFields())
    DestroyFields();
  FIndexFields.clear();
  ReleaseData();
  FIndexCapacity = 0;
  FOffsets.clear();
  FVariants.clear();
  FTexts.Clear();
  FAnsiTexts.Clear();
  FCursorOpen = false;
}

// ---------------------------------------------------------------------------
// The rows of the cursor

void TxhMemoDataSet::FillRecord(int64_t Position, TRecordBuffer Buffer) {
  // Copies the stored fields only; the calculated fields lie behind FRecordDataSize in the buffer
  // and are not touched.
  memcpy(Buffer, RecordData(Position), size_t(FRecordDataSize));
}

// Tries the hinted position first, which answers at once if the row has not moved. Otherwise it
// scans all rows, so a stale hint costs time in proportion to the row count; -1 means the row is
// gone.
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
  // All auto-increment fields of a record get the same number, replacing any value already there,
  // and the counter moves on once per record, not once per field.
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
  // An edit overwrites the record in place; any other state appends at the end, wherever the
  // insert was started.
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
  // The slot comes first, so a refused append uses up no auto-increment number.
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
  // Closes the gap so that positions and index stay in step: deleting position 1 of 5 moves 3
  // records down by one. The ranges overlap, hence memmove.
  if (P + 1 < Count)
    memmove(RecordData(P), RecordData(P + 1), size_t(Count - P - 1) * size_t(FRecordDataSize));
  FIndex.erase(FIndex.begin() + P);
  // The row that followed the deleted one becomes current, or the new last row, or -1 when the set
  // is now empty.
  P = std::min(P, int64_t(FIndex.size()) - 1);
  // Under a filter the current row then moves back to the nearest accepted one, or to -1.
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
  // Field numbers start at 1 and FOffsets at 0; a number outside the definitions has no storage.
  if (No < 1 || No > int(FOffsets.size()))
    return -1;
  return FOffsets[size_t(No - 1)];
}

TFieldAccess TxhMemoDataSet::FieldAccess(const TField *Field) const {
  const int Offset = Field->IsCalcArea() ? -1 : FieldOffset(Field);
  // Texts and variants are only numbers in the record and calculated fields lie outside it, so
  // these go through the base class's access.
  if (Offset < 0 || Field->DataType() == ftVariant || Field->DataType() == ftADT || IsText(Field->DataType()))
    return TRowArrayDataSet::FieldAccess(Field);
  TFieldAccess A;
  A.Form = TFieldAccess::Native;
  // Points past the null flag to the value itself.
  A.Offset = Offset + 1;
  A.EmptyTextIsNull = true;
  return A;
}

// False means NULL. A null Buffer asks only whether there is a value, so nothing is copied then.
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
  case ftFixedChar: {
    const QByteArray &Text = FAnsiTexts.At(P + 1);
    if (Text.isEmpty())
      return false; // an empty text reads as NULL
    // A text longer than the field is cut to the field's size.
    if (Buffer)
      AnsiFieldText::Write(static_cast<char *>(Buffer), Field->Size(), Text.constData(),
                           std::min<size_t>(size_t(Text.size()), size_t(Field->Size())));
    return true;
  }
  case ftWideString: {
    const QString &Text = FTexts.At(P + 1);
    if (Text.isEmpty())
      return false; // a wide string of length 0 reads as NULL
    if (Buffer) {
      // The field's buffer holds no more than its size.
      const uint16_t Chars = uint16_t(std::min<qsizetype>(Text.size(), Field->Size()));
      // The buffer starts with the length in bytes, not characters: "abc" gives 6, followed by 6
      // bytes.
      const uint16_t Bytes = uint16_t(Chars * 2);
      memcpy(Buffer, &Bytes, 2);
      memcpy(static_cast<uint8_t *>(Buffer) + 2, Text.constData(), Bytes);
    }
    return true;
  }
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
  // Relies on the field's DataSize matching the bytes ComputeLayout reserved; a larger one would
  // read into the next field.
  if (Buffer)
    memcpy(Buffer, P + 1, size_t(Field->DataSize()));
  return true;
}

void TxhMemoDataSet::SetFieldData(TField *Field, const void *Buffer) {
  // While FPutPosition is set, values go straight into that stored record, with no edit state
  // needed and no change event sent.
  if (FPutPosition >= 0 && Field->DataSet() == this && Field->FieldKind() == fkData) {
    if (Field->ReadOnly())
      Error(QString::fromLatin1(DBText::FieldReadOnly).arg(Field->DisplayName()));
    // Validation comes before the write, so a rejected value leaves the record unchanged.
    Field->Validate(Buffer);
    if (const int Offset = FieldOffset(Field); Offset >= 0)
      StoreFieldData(RecordData(FPutPosition) + Offset, Field, Buffer);
    return;
  }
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
  // Stored fields may not be changed while calculated fields or a filter are being evaluated.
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
    if (!DataField)
      SetCalcFieldData(Rec + FRecordDataSize, Field, Buffer);
    else if (const int Offset = FieldOffset(Field); Offset >= 0)
      StoreFieldData(Rec + Offset, Field, Buffer);
  }
  // Values written during calculation, filtering or a new-value read send no change event.
  if (S != dsCalcFields && S != dsFilter && S != dsNewValue)
    DataEvent(deFieldChange, Field);
}

// P points to the field's null flag, with the value behind it; a null Buffer stores NULL.
void TxhMemoDataSet::StoreFieldData(uint8_t *P, const TField *Field, const void *Buffer) {
  if (Field->DataType() == ftVariant) {
    const Variant *V = static_cast<const Variant *>(Buffer);
    if (V && !VarIsNull(*V) && !VarIsEmpty(*V)) {
      // Every write adds a new entry, even over an old value; replaced variants stay in the store
      // until the set is closed.
      const int64_t Index = int64_t(FVariants.size());
      FVariants.push_back(*V);
      P[0] = 1;
      memcpy(P + 1, &Index, sizeof Index);
    } else {
      memset(P, 0, 1 + sizeof(int64_t));
    }
  } else if (Field->DataType() == ftWideString) {
    int32_t Id = 0;
    if (Buffer) {
      uint16_t Bytes;
      memcpy(&Bytes, Buffer, 2);
      // The incoming length is in bytes, so it is halved, and then limited to the field's size.
      const qsizetype Chars = std::min<qsizetype>(Bytes / 2, Field->Size());
      Id = TextId(QString(reinterpret_cast<const QChar *>(static_cast<const uint8_t *>(Buffer) + 2), Chars));
    }
    // The flag tells NULL from a given value, but text number 0 reads as NULL as well, whatever
    // the flag says.
    P[0] = Buffer ? 1 : 0;
    memcpy(P + 1, &Id, 4);
  } else if (IsText(Field->DataType())) {
    int32_t Id = 0;
    if (Buffer) {
      const char *Text = static_cast<const char *>(Buffer);
      Id = FAnsiTexts.Id(QByteArray(Text, qsizetype(AnsiFieldText::Length(Text, Field->Size()))));
    }
    P[0] = Buffer ? 1 : 0;
    memcpy(P + 1, &Id, 4);
  } else if (Field->DataType() != ftADT) {
    const size_t Bytes = size_t(Field->DataSize());
    P[0] = Buffer ? 1 : 0;
    if (Buffer)
      memcpy(P + 1, Buffer, Bytes);
    else
      memset(P + 1, 0, Bytes);
  }
}

// ---------------------------------------------------------------------------
// Texts and filling by the owner

template <class TText> int32_t TxhMemoDataSet::TTextStore<TText>::Id(const TText &Text) {
  // Each distinct text is stored once and found again by its exact content; the empty text is 0
  // and is not entered. With the empty entry in place, Rome, Oslo, Rome give 1, 2, 1.
  if (Text.isEmpty())
    return 0;
  const auto It = Ids.constFind(Text);
  if (It != Ids.constEnd())
    return It.value();
  // The number is the text's index in Items, so both containers must grow together and entries
  // must not be removed singly.
  const int32_t Result = int32_t(Items.size());
  Items.push_back(Text);
  Ids.insert(Text, Result);
  return Result;
}

template <class TText> const TText &TxhMemoDataSet::TTextStore<TText>::At(const uint8_t *Data) const {
  int32_t Id;
  memcpy(&Id, Data, 4);
  // Any number out of range falls back to the first entry, so Items must hold at least that one,
  // even after Clear.
  return Id > 0 && Id < int32_t(Items.size()) ? Items[size_t(Id)] : Items.front();
}

// A number is valid only until the set is closed or reopened, as both clear the store.
int32_t TxhMemoDataSet::TextId(const QString &Text) { return FCursorOpen ? FTexts.Id(Text) : 0; }

// Adds a row without an insert state and without moving the current row. The position returned
// shifts when an earlier row is deleted.
int TxhMemoDataSet::AppendBlank(int Tag) {
  CheckBrowseMode();
  const int64_t P = AppendSlot();
  uint8_t *Record = RecordData(P);
  // Zero flags make every field NULL; without this, bytes left from a deleted record could show
  // through.
  memset(Record, 0, size_t(FRecordDataSize));
  FillAutoIncFields(Record);
  FIndex[size_t(P)].Tag = Tag;
  return int(P);
}

int64_t TxhMemoDataSet::CheckedPosition(int Position) const {
  if (Position < 0 || Position >= RecordCount())
    PositionError(Position);
  return Position;
}

// Gives the address of a field's null flag in a stored record after checking position, owner and
// type. The type check keeps a caller from writing 8 bytes into a 4-byte slot. The pointer is good
// until the block next grows or a row is deleted.
uint8_t *TxhMemoDataSet::FieldData(int Position, const TField *Field, TFieldType Type) {
  CheckedPosition(Position);
  const int Offset = Field->DataSet() == this && !Field->IsCalcArea() ? FieldOffset(Field) : -1;
  if (Offset < 0 || Field->DataType() != Type)
    Error(QString::fromLatin1(DBText::FieldAccessError)
              .arg(Field->DisplayName(), QString::fromLatin1(FieldTypeName(Type))));
  return RecordData(Position) + Offset;
}

// Accepts ftFloat fields only; currency and date-time fields raise although they are also 8 bytes.
void TxhMemoDataSet::PutFloat(int Position, const TField *Field, double Value) {
  uint8_t *P = FieldData(Position, Field, ftFloat);
  P[0] = 1;
  memcpy(P + 1, &Value, sizeof Value);
}

void TxhMemoDataSet::PutText(int Position, const TField *Field, int32_t Text) {
  uint8_t *P = FieldData(Position, Field, ftWideString);
  // Text should be a number from TextId; one outside the store becomes the empty text.
  if (Text < 0 || Text >= int32_t(FTexts.Items.size()))
    Text = 0;
  const qsizetype Chars = FTexts.Items[size_t(Text)].size();
  // Unlike SetFieldData, which cuts a long text, this raises, and it does so before the record is
  // changed.
  if (Chars > Field->Size())
    Error(QString::fromLatin1(STextTooLong).arg(Field->DisplayName()).arg(Chars).arg(Field->Size()));
  P[0] = 1;
  memcpy(P + 1, &Text, 4);
}

void TxhMemoDataSet::CopyFieldValue(int From, int To, const TField *Field) {
  const uint8_t *Source = FieldData(From, Field, Field->DataType());
  // Copies the flag and the slot; for texts and variants that is the number, so both records then
  // share one stored value.
  memcpy(FieldData(To, Field, Field->DataType()), Source, size_t(DataBytes(Field->DataType(), Field->Size())) + 1);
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
    // The search starts at the first row, not after the current one, and passes over rows the
    // filter rejects.
    for (int64_t P = 0; P < Count && !Found; ++P) {
      if (!IsAccepted(P))
        continue;
      // The candidate is compared from the temporary buffer, with the filter state making field
      // reads go there, so the active record stays as it is during the search.
      memcpy(TempBuffer(), RecordData(P), size_t(FRecordDataSize));
      TTempState Filtering(this, dsFilter);
      Found = RecordMatches(Fields, KeyValues, Options);
      if (Found)
        SetCurrent(P);
    }
    // Runs after the loop, when the temporary state has ended, and reloads the buffers around the
    // row found.
    if (Found)
      Resync(rmExact | rmCenter);
    else {
      // Nothing matched: the cursor goes back to the active record.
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

// Stores the sort order for CompareRecords and moves no rows. Missing entries in Descending count
// as ascending.
void TxhMemoDataSet::SetIndexFields(const std::vector<TField *> &Fields, const std::vector<bool> &Descending,
                                    bool CaseInsensitive) {
  FIndexFields = Fields;
  FIndexDescending = Descending;
  FIndexDescending.resize(Fields.size(), false);
  FIndexCaseInsensitive = CaseInsensitive;
}

// Compares two records field by field in index order; the first difference decides.
int TxhMemoDataSet::CompareRecords(const uint8_t *A, const uint8_t *B) const {
  for (size_t I = 0; I < FIndexFields.size(); ++I) {
    const TField *F = FIndexFields[I];
    const int Offset = FieldOffset(F);
    if (Offset < 0)
      continue;
    const uint8_t *PA = A + Offset, *PB = B + Offset;
    int R = 0;
    if (!PA[0] || !PB[0]) {
      // NULL sorts before any value and two NULLs are equal: NULL against a value gives 0 - 1 =
      // -1. A descending field turns this round and puts NULLs last.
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
        const QString SA = AnsiToWide(FAnsiTexts.At(DA)), SB = AnsiToWide(FAnsiTexts.At(DB));
        R = FIndexCaseInsensitive ? WideCompareText(SA, SB) : WideCompareStr(SA, SB);
        break;
      }
      case ftWideString: {
        const QString &SA = FTexts.At(DA), &SB = FTexts.At(DB);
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
        // Times are compared as 64-bit integers here, while date-times above are doubles.
        R = Num(int64_t());
        break;
      default:
        // Types without a case count as equal, so the next index field decides.
        break;
      }
    }
    if (R != 0)
      return FIndexDescending[I] ? -R : R;
  }
  // Records equal in all index fields are ordered by address, which for records in the block means
  // their position, and Descending does not affect it. Records must therefore stay where they are
  // while a sort compares them.
  return A < B ? -1 : (A > B ? 1 : 0);
}
