// TDatasetArray: a small in-memory table of typed records.

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhConsts.h"

#include <cstring>

namespace {

// Rows are kept as packed fixed-size byte records in one block, with two side stores: a vector of
// strings that wide-string cells refer to by number, and a bitmap telling set cells from NULL
// ones. AddField collects the fields, Activate turns them into a layout and an empty table, and
// Append adds a row and makes it current. The accessors work on the current row through Cell or
// StringCell, which check the access and return the address. FCurrent points into the record
// block, so it must be fetched again whenever that block may have moved.
constexpr char WideCode = 24;

int32_t WidthOf(char Code) { return Code == 6 || Code == 7 || Code == 11 ? 8 : 4; }

} // namespace

TDatasetArray::TDatasetArray() = default;

TDatasetArray::~TDatasetArray() { FreeRecords(); }

// Strings and flags go with the records, since they mean nothing without them; the field
// definitions stay, so Activate can build a new table.
void TDatasetArray::FreeRecords() {
  delete FRecords;
  FRecords = nullptr;
  FCurrent = nullptr;
  FStringStore.clear();
  FValueSet.clear();
}

void TDatasetArray::AddField(const QString &Name, TFieldType FieldType, const QString &Caption) {
  if (IsActive())
    throw EArrayError(QStringLiteral("Cannot add a new field on active dataset array"));
  if (FFieldNames.IndexOf(Name) >= 0)
    return;
  // The field type travels as a number in the name's object pointer, and GetFieldType casts it
  // back.
  FFieldNames.AddObject(Name, reinterpret_cast<void *>(uintptr_t(FieldType)));
  FCaptions.Add(Caption.isEmpty() ? Name : Caption);
}

int32_t TDatasetArray::BuildLayout() {
  FTypeCodes.clear();
  FOffsets.Clear();
  int32_t Size = 0;
  // Fields are packed without padding: integer, float, wide string get offsets 0, 4 and 12, and a
  // record size of 16.
  for (int32_t I = 0; I < FFieldNames.Count(); ++I) {
    const char Code = char(FieldTypeToCubeType(GetFieldType(I)));
    FTypeCodes.append(Code);
    FOffsets.Add(Size);
    Size += WidthOf(Code);
  }
  return Size;
}

void TDatasetArray::Activate() {
  if (FFieldNames.Count() == 0)
    return;
  FreeRecords();
  FRecordSize = BuildLayout();
  FFieldCount = FFieldNames.Count();
  // Rounded up to whole bytes: 8 fields need 1 byte, 9 need 2.
  FFlagBytes = (FFieldCount + 7) / 8;
  FRecords = new TRecordArray(FRecordSize);
  First();
}

void TDatasetArray::EmptyRecords() {
  if (!IsActive())
    return;
  FStringStore.clear();
  FValueSet.clear();
  FRecords->Clear();
  First();
}

// On an empty table FCurrent becomes null, which makes the cell accessors raise.
void TDatasetArray::First() {
  FRecNo = 0;
  FEof = RecordCount() == 0;
  FCurrent = FEof ? nullptr : static_cast<char *>(FRecords->GetItemPtr(0));
}

void TDatasetArray::Append() {
  if (!IsActive())
    TBaseArray::RaiseAssignError();
  // Growing may move the block, so FCurrent is taken afterwards. The zeroed bytes read as 0 or as
  // string number 0, and the zeroed flags make every cell NULL.
  FRecords->AddEmpty();
  FValueSet.resize(FValueSet.size() + size_t(FFlagBytes), 0);
  FRecNo = FRecords->Count() - 1;
  FCurrent = static_cast<char *>(FRecords->GetItemPtr(FRecNo));
  FEof = false;
}

void TDatasetArray::GoToRecord(int32_t N) {
  if (N < 0 || N >= RecordCount())
    return;
  FRecNo = N;
  FCurrent = static_cast<char *>(FRecords->GetItemPtr(N));
}

int32_t TDatasetArray::IndexOfField(const QString &Name) const { return FFieldNames.IndexOf(Name); }

char TDatasetArray::GetFieldTypeCode(int32_t I) const {
  if (I < 0 || I >= FTypeCodes.size())
    TBaseArray::RaiseIndexError(I);
  return FTypeCodes[I];
}

TFieldType TDatasetArray::GetFieldType(int32_t I) const {
  return TFieldType(reinterpret_cast<uintptr_t>(FFieldNames.Objects().Items(I)));
}

char *TDatasetArray::Cell(int32_t Field, int32_t Width) const {
  if (Field < 0 || Field >= FFieldCount)
    TBaseArray::RaiseIndexError(Field);
  if (!FCurrent)
    TBaseArray::RaiseIndexError(FRecNo);
  const char Code = FTypeCodes[Field];
  // Only widths are compared: AsFloat on an integer field raises (4 < 8), while codes 6, 7 and 11
  // are not told apart.
  if (Code == WideCode || WidthOf(Code) < Width)
    TBaseArray::RaiseAssignError();
  return FCurrent + FOffsets.Items(Field);
}

int32_t *TDatasetArray::StringCell(int32_t Field) const {
  if (Field < 0 || Field >= FFieldCount)
    TBaseArray::RaiseIndexError(Field);
  if (!FCurrent)
    TBaseArray::RaiseIndexError(FRecNo);
  if (FTypeCodes[Field] != WideCode)
    TBaseArray::RaiseAssignError();
  return reinterpret_cast<int32_t *>(FCurrent + FOffsets.Items(Field));
}

namespace {

// Copying bytes avoids misaligned access, as packing can put an 8-byte value at offset 4.
template <class T> T Load(const char *P) {
  T V;
  std::memcpy(&V, P, sizeof V);
  return V;
}

template <class T> void Store(char *P, T V) { std::memcpy(P, &V, sizeof V); }

} // namespace

// Unchecked, so callers must pass through Cell or StringCell first. With 2 flag bytes per record,
// field 9 of record 3 is bit 1 of byte 7.
void TDatasetArray::MarkSet(int32_t Field) {
  FValueSet[size_t(FRecNo) * size_t(FFlagBytes) + size_t(Field / 8)] |= uint8_t(1u << (Field % 8));
}

bool TDatasetArray::IsNull(int32_t Field) const {
  if (Field < 0 || Field >= FFieldCount)
    TBaseArray::RaiseIndexError(Field);
  if (!FCurrent)
    TBaseArray::RaiseIndexError(FRecNo);
  return !(FValueSet[size_t(FRecNo) * size_t(FFlagBytes) + size_t(Field / 8)] & (1u << (Field % 8)));
}

void TDatasetArray::SetNull(int32_t Field) {
  if (GetFieldTypeCode(Field) == WideCode)
    SetAsWideString(Field, QString());
  else
    std::memset(Cell(Field, 1), 0, size_t(WidthOf(FTypeCodes[Field])));
  // Cleared last, because SetAsWideString has just marked the cell as set.
  FValueSet[size_t(FRecNo) * size_t(FFlagBytes) + size_t(Field / 8)] &= uint8_t(~(1u << (Field % 8)));
}

bool TDatasetArray::AsBoolean(int32_t Field) const { return *Cell(Field, 1) != 0; }
void TDatasetArray::SetAsBoolean(int32_t Field, bool Value) {
  *Cell(Field, 1) = Value ? 1 : 0;
  MarkSet(Field);
}
int32_t TDatasetArray::AsInteger(int32_t Field) const { return Load<int32_t>(Cell(Field, 4)); }
void TDatasetArray::SetAsInteger(int32_t Field, int32_t Value) {
  Store(Cell(Field, 4), Value);
  MarkSet(Field);
}
double TDatasetArray::AsFloat(int32_t Field) const { return Load<double>(Cell(Field, 8)); }
void TDatasetArray::SetAsFloat(int32_t Field, double Value) {
  Store(Cell(Field, 8), Value);
  MarkSet(Field);
}
double TDatasetArray::AsDateTime(int32_t Field) const { return Load<double>(Cell(Field, 8)); }
void TDatasetArray::SetAsDateTime(int32_t Field, double Value) {
  Store(Cell(Field, 8), Value);
  MarkSet(Field);
}
Currency TDatasetArray::AsCurrency(int32_t Field) const { return Currency::FromScaled(Load<int64_t>(Cell(Field, 8))); }
void TDatasetArray::SetAsCurrency(int32_t Field, Currency Value) {
  Store(Cell(Field, 8), Value.Scaled);
  MarkSet(Field);
}

QString TDatasetArray::AsWideString(int32_t Field) const { return WideStringAt(Field); }

const QString &TDatasetArray::WideStringAt(int32_t Field) const {
  static const QString Empty;
  const int32_t Slot = Load<int32_t>(reinterpret_cast<const char *>(StringCell(Field)));
  return Slot > 0 && size_t(Slot) <= FStringStore.size() ? FStringStore[size_t(Slot) - 1] : Empty;
}

// A cell keeps its store entry once it has one, so later values overwrite it in place. A first
// value is appended and the new store size becomes its 1-based number: the fifth string gets 5 and
// sits at index 4.
void TDatasetArray::SetAsWideString(int32_t Field, const QString &Value) {
  char *P = reinterpret_cast<char *>(StringCell(Field));
  MarkSet(Field);
  const int32_t Slot = Load<int32_t>(P);
  if (Slot > 0 && size_t(Slot) <= FStringStore.size()) {
    FStringStore[size_t(Slot) - 1] = Value;
    return;
  }
  FStringStore.push_back(Value);
  Store(P, int32_t(FStringStore.size()));
}
