// TField: binding, native access, presentation and the base conversions.
// The typed descendants are in FieldTypes.cpp.

#include "platform/data/Fields.h"

#include "platform/data/DataSet.h"
#include "platform/rtl/AnsiCodePage.h"

#include <cstring>

namespace {
// "%1" takes DisplayName(). The calls that raise this have no data set to pass to DatabaseError,
// so the text alone must identify the field.
const char *const FieldNoDataSet = "Field '%1' has no dataset";
}

TField::TField(TComponent *AOwner) : TComponent(AOwner) {}

// The list keeps a plain pointer to the field, so it must be dropped here. CheckInactive is not
// called, because a destructor must not throw.
TField::~TField() {
  if (FDataSet)
    OwnList(FDataSet).Remove(this);
}

// The current FFieldKind picks the list, so the kind must be the same when a field is removed as
// when it was added. SetFieldKind orders its steps around this.
TFields &TField::OwnList(TDataSet *DataSet) const {
  return FFieldKind == fkAggregate ? DataSet->FAggFields : DataSet->FFields;
}

void TField::CheckInactive() const {
  if (FDataSet && FDataSet->Active())
    DatabaseError(QString::fromLatin1(DBText::DataSetOpen), FDataSet);
}

void TField::SetDataSet(TDataSet *ADataSet) {
  if (ADataSet == FDataSet)
    return;
  // All checks come before the first change, so a refused call leaves the field attached where it
  // was.
  CheckInactive();
  if (ADataSet) {
    if (ADataSet->Active())
      DatabaseError(QString::fromLatin1(DBText::DataSetOpen), ADataSet);
    // A field without a name skips the duplicate check, so several unnamed fields can be attached
    // to one data set.
    if (!FFieldName.isEmpty() && OwnList(ADataSet).FindField(FFieldName))
      DatabaseError(QString::fromLatin1(DBText::DuplicateFieldName).arg(FFieldName), ADataSet);
  }
  if (FDataSet)
    OwnList(FDataSet).Remove(this);
  FDataSet = ADataSet;
  if (FDataSet)
    OwnList(FDataSet).Add(this);
}

void TField::SetFieldName(const QString &Value) {
  CheckInactive();
  // A new name that differs only in case skips the search, which could otherwise find this very
  // field: "Id" may become "ID".
  if (FDataSet && Value.compare(FFieldName, Qt::CaseInsensitive) != 0 && OwnList(FDataSet).FindField(Value))
    DatabaseError(QString::fromLatin1(DBText::DuplicateFieldName).arg(Value), FDataSet);
  FFieldName = Value;
}

void TField::SetFieldKind(TFieldKind Value) {
  if (Value == FFieldKind)
    return;
  CheckInactive();
  // Detached, or staying on the same side of the aggregate divide (fkData to fkLookup, say), the
  // field keeps its list and only the kind changes.
  if (!FDataSet || (Value == fkAggregate) == (FFieldKind == fkAggregate)) {
    FFieldKind = Value;
    return;
  }
  // Into the other list, under the same duplicate-name rule as attaching.
  TDataSet *DataSet = FDataSet;
  // Detach while FFieldKind still holds the old kind, or OwnList would search the wrong list.
  SetDataSet(nullptr);
  const TFieldKind Old = FFieldKind;
  FFieldKind = Value;
  try {
    SetDataSet(DataSet);
  } catch (...) {
    // The old kind must be back before attaching again, so that the field returns to the list it
    // came from. The caller still gets the original exception.
    FFieldKind = Old;
    SetDataSet(DataSet);
    throw;
  }
}

void TField::SetAlignment(TAlignment Value) {
  if (FAlignment == Value)
    return;
  FAlignment = Value;
  PropertyChanged(false);
}

bool TField::IsValidChar(QChar C) const {
  const int Byte = WideCharToAnsi(C.unicode());
  return Byte >= 0 ? FValidChars.test(size_t(Byte)) : FValidChars.all();
}

void TField::PropertyChanged(bool LayoutAffected) {
  if (FDataSet && FDataSet->Active())
    FDataSet->DataEvent(LayoutAffected ? deLayoutChange : dePropertyChange);
}

void TField::SetSize(int Value) {
  CheckInactive();
  FSize = Value;
}

// ---------------------------------------------------------------------------
// Lookup fields

void TField::SetLookupDataSet(TDataSet *Value) {
  if (Value == FLookupDataSet)
    return;
  CheckInactive();
  if (FLookupDataSet)
    FLookupDataSet->RemoveFreeNotification(this);
  FLookupDataSet = Value;
  if (FLookupDataSet)
    FLookupDataSet->FreeNotification(this);
}

void TField::SetKeyFields(const QString &Value) {
  CheckInactive();
  FKeyFields = Value;
}

void TField::SetLookupKeyFields(const QString &Value) {
  CheckInactive();
  FLookupKeyFields = Value;
}

void TField::SetLookupResultField(const QString &Value) {
  CheckInactive();
  FLookupResultField = Value;
}

// Clears the pointer without CheckInactive, since the lookup data set may be destroyed while this
// field's data set is open. CalcLookupValue then finds no source and returns.
void TField::Notification(TComponent *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FLookupDataSet)
    FLookupDataSet = nullptr;
}

void TField::CheckLookupInfo() const {
  const QStringList Keys = SplitFieldNames(FKeyFields);
  // The two key lists are paired by position, so their counts must match: "A;B" against "X" is
  // refused. A result field of blanks counts as missing.
  if (!FLookupDataSet || Keys.isEmpty() || FLookupResultField.trimmed().isEmpty() ||
      SplitFieldNames(FLookupKeyFields).size() != Keys.size())
    DatabaseError(QString::fromLatin1(DBText::LookupInfoIncomplete).arg(DisplayName()), FDataSet);
  if (FLookupDataSet == FDataSet)
    DatabaseError(QString::fromLatin1(DBText::CircularLookup).arg(DisplayName()), FDataSet);
  FDataSet->GetFieldList(FKeyFields); // every key field must exist
}

// Each early return writes nothing, so the field keeps what the calculation buffer already holds.
void TField::CalcLookupValue() {
  TDataSet *Source = FLookupDataSet;
  // A data set that is itself calculating (a lookup chain that comes back to
  // it) cannot move its cursor now: the value stays NULL.
  if (!Source || !Source->Active() || Source->FCalculating > 0)
    return;
  const std::vector<TField *> Keys = FDataSet->GetFieldList(FKeyFields);
  std::vector<Variant> Values;
  Values.reserve(Keys.size());
  for (const TField *K : Keys) {
    if (K->IsNull())
      return; // a NULL key matches nothing, not the records whose key is NULL
    Values.push_back(K->AsVariant());
  }
  // A single key goes as a plain value, two or more as one variant array in the order of
  // FKeyFields.
  const Variant Result = Source->Lookup(FLookupKeyFields, Values.size() == 1 ? Values[0] : VarArrayOf(Values),
                                        FLookupResultField);
  if (!VarIsNull(Result) && !VarIsEmpty(Result))
    SetAsVariant(Result);
}

int TField::Index() const { return FDataSet ? OwnList(FDataSet).IndexOf(this) : -1; }

// Unlike the name, kind or size, the position may change while the data set is open; the layout
// event then reports the move.
void TField::SetIndex(int Value) {
  if (!FDataSet)
    return;
  OwnList(FDataSet).SetFieldIndex(this, Value);
  if (FDataSet->Active())
    FDataSet->DataEvent(deLayoutChange);
}

void TField::SetVisible(bool Value) {
  if (FVisible == Value)
    return;
  FVisible = Value;
  if (FDataSet && FDataSet->Active())
    FDataSet->DataEvent(deLayoutChange);
}

bool TField::CanModify() const {
  if (FReadOnly || !FDataSet)
    return false;
  if (FFieldKind != fkData && FFieldKind != fkInternalCalc)
    return false;
  return FDataSet->CanModify();
}

// During Validate the answer comes from the buffer being written, otherwise from the data set. For
// ftVariant, Buffer must point to a constructed Variant, because it is assigned to and not copied
// as bytes.
bool TField::GetData(void *Buffer) const {
  if (FValidating) {
    if (!FValidateBuffer)
      return false;
    if (Buffer) {
      if (FDataType == ftVariant)
        *static_cast<Variant *>(Buffer) = *static_cast<const Variant *>(FValidateBuffer);
      else
        memcpy(Buffer, FValidateBuffer, size_t(DataSize()));
    }
    return true;
  }
  // Tested before the data set check below, so an aggregate without a data set reads as NULL,
  // while any other field raises.
  if (FFieldKind == fkAggregate) {
    // No native form: only whether the data set has a value (none without one).
    if (Buffer || !FDataSet)
      return false;
    const Variant V = FDataSet->AggregateValue(this);
    return !VarIsNull(V) && !VarIsEmpty(V);
  }
  if (!FDataSet)
    DatabaseError(QString::fromLatin1(FieldNoDataSet).arg(DisplayName()));
  return FDataSet->GetFieldData(this, Buffer);
}

// CanModify is not consulted here: it is false for lookup fields, whose values CalcLookupValue
// still has to store. Only aggregates are refused by kind.
void TField::SetData(const void *Buffer) {
  if (!FDataSet)
    DatabaseError(QString::fromLatin1(FieldNoDataSet).arg(DisplayName()));
  if (FFieldKind == fkAggregate)
    DatabaseError(QString::fromLatin1(DBText::FieldReadOnly).arg(DisplayName()), FDataSet);
  FDataSet->SetFieldData(this, Buffer);
}

bool TField::IsNull() const { return !GetData(nullptr); }

void TField::Validate(const void *Buffer) {
  if (!OnValidate)
    return;
  // A null Buffer means NULL is being written. FValidating tells that case from no validation at
  // all, so IsNull answers True inside the handler.
  TValueScope<const void *> Value(FValidateBuffer, Buffer);
  TValueScope<bool> Validating(FValidating, true);
  OnValidate(this);
}

void TField::Change() {
  if (OnChange)
    OnChange(this);
}

bool TField::GetBlobBytes(QByteArray &Value) const {
  if (!FDataSet)
    DatabaseError(QString::fromLatin1(FieldNoDataSet).arg(DisplayName()));
  return FDataSet->GetBlobData(this, Value);
}

Variant TField::OldValue() const {
  if (!FDataSet || !FDataSet->Active())
    return Variant::Null();
  // The return value is computed before Old is destroyed, so GetAsVariant still runs in the
  // dsOldValue state.
  TDataSet::TTempState Old(FDataSet, dsOldValue);
  return GetAsVariant();
}

void TField::ReadOld(const std::function<void()> &Read) const {
  if (!FDataSet || !FDataSet->Active())
    return;
  TDataSet::TTempState Old(FDataSet, dsOldValue);
  Read();
}

// An assigned OnGetText replaces GetText entirely, and Text stays empty if the handler leaves it
// so. The handler should read the value through AsString or the like: calling DisplayText or Text
// on the same field would enter it again.
QString TField::DisplayText() const {
  QString Text;
  if (OnGetText)
    OnGetText(const_cast<TField *>(this), Text, true);
  else
    GetText(Text, true);
  return Text;
}

QString TField::Text() const {
  QString Text;
  if (OnGetText)
    OnGetText(const_cast<TField *>(this), Text, false);
  else
    GetText(Text, false);
  return Text;
}

void TField::SetText(const QString &Value) {
  if (OnSetText)
    OnSetText(this, Value);
  else
    SetTextValue(Value);
}

void TField::GetText(QString &Text, bool DisplayText) const {
  (void)DisplayText;
  Text = GetAsString();
}

// True means NULL has been written and the caller must not store Value as well. Blanks are not
// trimmed, so " " is not empty.
bool TField::SetEmptyAsNull(const QString &Value) {
  if (!Value.isEmpty())
    return false;
  Clear();
  return true;
}

void TField::AccessError(const char *TypeName) const {
  DatabaseError(QString::fromLatin1(DBText::FieldAccessError).arg(DisplayName(), QString::fromLatin1(TypeName)));
}

// Fifteen significant digits print the 32-bit limits whole, as -2147483648 and not with an
// exponent. The arguments are filled in by one arg call, so a "%1" inside a label is not replaced
// in turn.
void TField::RangeError(double Value, double Min, double Max) const {
  DatabaseError(QString::fromUtf8(DBText::FieldRangeError)
                    .arg(QString::number(Value, 'g', 15), DisplayName(), QString::number(Min, 'g', 15),
                         QString::number(Max, 'g', 15)));
}

// The base conversions refuse by raising, and a descendant overrides those its type supports.
// AccessError does not return, so no value is needed here.
QString TField::GetAsString() const { AccessError("String"); }
void TField::SetAsStringValue(const QString &) { AccessError("String"); }
int TField::GetAsInteger() const { AccessError("Integer"); }
void TField::SetAsIntegerValue(int) { AccessError("Integer"); }
void TField::SetAsLargeIntValue(int64_t Value) {
  // Checked before narrowing: 2147483647 passes, 2147483648 raises instead of wrapping to a
  // negative number.
  if (Value < INT32_MIN || Value > INT32_MAX)
    RangeError(double(Value), INT32_MIN, INT32_MAX);
  SetAsIntegerValue(int(Value));
}
double TField::GetAsFloat() const { AccessError("Float"); }
void TField::SetAsFloatValue(double) { AccessError("Float"); }
// Goes through GetAsFloat, so a field that has no float form raises the "Float" error; "Currency"
// is named only when the double does not convert.
Currency TField::GetAsCurrency() const {
  Currency C;
  if (!Currency::TryFromDouble(GetAsFloat(), C))
    AccessError("Currency");
  return C;
}
TDateTime TField::GetAsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTimeValue(TDateTime) { AccessError("DateTime"); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBooleanValue(bool) { AccessError("Boolean"); }
Variant TField::GetAsVariant() const { AccessError("Variant"); }
void TField::SetAsVariantValue(const Variant &) { AccessError("Variant"); }

QStringList SplitFieldNames(const QString &Names) {
  QStringList Result;
  for (const QString &Part : Names.split(QLatin1Char(';'))) {
    const QString Name = Part.trimmed();
    // Empty parts are dropped: "ID; ;NAME" gives ID and NAME, and an empty string gives an empty
    // list, which CheckLookupInfo relies on.
    if (!Name.isEmpty())
      Result << Name;
  }
  return Result;
}

// Computed in 64 bits, so doubling a large Size does not overflow an int.
int64_t PlainDataSize(TFieldType Type, int64_t Size) {
  switch (Type) {
  case ftString:
  case ftFixedChar: return Size + 1;
  // Size counts UTF-16 units: 20 of them give 44 bytes, two for the length, 40 for the text and
  // two more.
  case ftWideString: return 2 * Size + 4;
  case ftSmallint:
  case ftWord:
  case ftBoolean: return 2;
  case ftInteger:
  case ftAutoInc:
  case ftDate: return 4;
  case ftLargeint:
  case ftTime:
  case ftDateTime:
  case ftTimeStamp:
  case ftFloat:
  case ftCurrency: return 8;
  case ftBCD:
  case ftFMTBcd: return int64_t(sizeof(TBcd));
  case ftBytes: return Size;
  case ftVarBytes: return Size + 2;
  default: return -1;
  }
}
