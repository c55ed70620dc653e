// Profile objects and the name/value store of the stored-components unit.

#include "framework/core/JProps.h"

#include "framework/core/JSysUtils.h"
#include "platform/data/DataSet.h"
#include "platform/rtl/Exception.h"

#include <cmath>

// --- TProfileStored ------------------------------------------------------------------

TProfileStored::TProfileStored() = default;
TProfileStored::~TProfileStored() = default;

void TProfileStored::SaveToStore(IProfile *Store) {
  if (Store)
    Store->SetProfileText(GetStoredText());
}

void TProfileStored::SetStoredText(const QString &Text) { FStoredText = Text; }

QString TProfileStored::GetStoredText() { return FStoredText; }

// An object with no version set reports "6.0", so callers do not get an empty version.
QString TProfileStored::GetStored_Version() const {
  return FVersion.isEmpty() ? QStringLiteral("6.0") : FVersion;
}

// --- TUpodobaniaPersistent -------------------------------------------------------------

TUpodobaniaPersistent::TUpodobaniaPersistent() : RWSupport(std::make_shared<TReadWriteDSSupport>()) {}

TUpodobaniaPersistent::~TUpodobaniaPersistent() = default;

// Hook for an editor of the stored text. While it is null, EditValues returns false. The editor
// changes the text in place and returns false to have the changes dropped.
bool (*PreferencesEditor)(QString &Text) = nullptr;

// The editor works on a local copy, so a cancelled edit leaves the stored text untouched. True
// means that the edited text was handed to SetStoredText.
bool TUpodobaniaPersistent::EditValues() {
  if (!PreferencesEditor)
    return false;
  QString Text = GetStoredText();
  if (!PreferencesEditor(Text))
    return false;
  SetStoredText(Text);
  return true;
}

// The stored text is the only state: it is parsed into Name=Value lines on each call, so a change
// made through SetStoredText is seen at once.
QString TUpodobaniaPersistent::GetValue(const QString &Name) {
  TStringList Values;
  Values.SetText(GetStoredText());
  return Values.Values(Name);
}

// Both arguments are checked before the stored text is read, so a rejected call changes nothing. A
// line break in either would split the entry into two lines, and a "=" in the name would move the
// point where name and value part. A value may hold "=": "x" with "a=b" is kept as "x=a=b".
void TUpodobaniaPersistent::SetValue(const QString &Name, const QString &Value) {
  auto HasLineBreak = [](const QString &S) {
    return S.contains(QLatin1Char('\r')) || S.contains(QLatin1Char('\n'));
  };
  if (Name.isEmpty() || Name.contains(QLatin1Char('=')) || HasLineBreak(Name))
    throw EConvertError(
        QStringLiteral("\"%1\" cannot name a preference: a name is not empty and holds no \"=\" and no line break")
            .arg(Name));
  if (HasLineBreak(Value))
    throw EConvertError(QStringLiteral("The value of the preference \"%1\" cannot hold a line break").arg(Name));
  TStringList Values;
  Values.SetText(GetStoredText());
  Values.SetValues(Name, Value);
  SetStoredText(Values.Text());
}

// --- TReadWriteDSSupport -----------------------------------------------------------------

int FieldTypeToVarType(TFieldType FieldType) {
  // A 16-bit word goes to varInteger because its top value, 65535, does not fit varSmallint, which
  // ends at 32767. Field types with no case here are treated as text.
  switch (FieldType) {
  case ftSmallint: return varSmallint;
  case ftInteger:
  case ftWord: return varInteger;
  case ftFloat: return varDouble;
  case ftCurrency: return varCurrency;
  case ftDate:
  case ftTime:
  case ftDateTime:
  case ftTimeStamp: return varDate;
  default: return varString;
  }
}

// Moves the data set to the record with this name, and callers read or edit that current record
// right afterwards. Reads and writes pass through here, so a missing data set raises an exception
// instead of a null access.
bool TReadWriteDSSupport::Locate(const QString &Name) {
  if (!FDataSet)
    throw EDatabaseError(QStringLiteral("The name/value store has no data set to find \"%1\" in").arg(Name));
  return FDataSet->Locate(QStringLiteral("Name"), Variant(Name), {});
}

// Edits the record of this name or appends one, so repeated writes do not add duplicates. Only the
// column given by Field is set, which lets one record hold a value, a memo, a value list and an
// address side by side. A negative TypeCode leaves the "type" column alone.
void TReadWriteDSSupport::PostValue(const QString &Name, const QString &Field, const QString &Value, int TypeCode) {
  if (Locate(Name))
    FDataSet->Edit();
  else {
    FDataSet->Append();
    FDataSet->FieldByName(QStringLiteral("Name"))->SetAsString(Name);
  }
  try {
    FDataSet->FieldByName(Field)->SetAsString(Value);
    if (TypeCode >= 0)
      FDataSet->FieldByName(QStringLiteral("type"))->SetAsInteger(TypeCode);
    FDataSet->Post();
  } catch (...) {
    // Takes the data set out of edit or insert mode, so that a half-filled record is not left
    // pending for the next operation; the caller still gets the original error.
    FDataSet->Cancel();
    throw;
  }
}

QString TReadWriteDSSupport::ReadString(const QString &Name) {
  return Locate(Name) ? FDataSet->FieldByName(QStringLiteral("Value"))->AsString() : QString();
}

void TReadWriteDSSupport::WriteString(const QString &Name, const QString &Value) {
  PostValue(Name, QStringLiteral("Value"), Value);
}

// A missing record is created with the default and then read back, so the caller gets what the
// data set holds. A record that exists with an empty value returns the empty text, unlike in
// ReadOrStore.
QString TReadWriteDSSupport::ReadStringDef(const QString &Name, const QString &Default) {
  if (!Locate(Name))
    WriteString(Name, Default);
  return ReadString(Name);
}

void TReadWriteDSSupport::WriteStringTyped(const QString &Name, const QString &Value) {
  PostValue(Name, QStringLiteral("Value"), Value, rwtString);
}

// Also replaces an empty value with the default, since the number readers built on it cannot use
// empty text. Such a record arises when only another column, such as the memo, was written for the
// name.
QString TReadWriteDSSupport::ReadOrStore(const QString &Name, const QString &Default) {
  if (!Locate(Name))
    WriteString(Name, Default);
  QString Text = ReadString(Name);
  if (Text.isEmpty()) {
    WriteString(Name, Default);
    Text = ReadString(Name);
  }
  return Text;
}

// A missing or empty value is stored as the default, but text that is no integer only yields the
// default and stays in the store. With a default of 5, no record gives 5 and stores "5", while
// "abc" gives 5 and remains "abc".
int TReadWriteDSSupport::ReadInteger(const QString &Name, int Default) {
  bool Ok = false;
  const int Value = ReadOrStore(Name, QString::number(Default)).trimmed().toInt(&Ok);
  return Ok ? Value : Default;
}

void TReadWriteDSSupport::WriteInteger(const QString &Name, int Value) {
  PostValue(Name, QStringLiteral("Value"), QString::number(Value), rwtInteger);
}

// Any integer other than 0 counts as true. Words are not understood: a stored "true" fails the
// integer conversion and gives the default.
bool TReadWriteDSSupport::ReadBool(const QString &Name, bool Default) { return ReadInteger(Name, Default ? 1 : 0) != 0; }

void TReadWriteDSSupport::WriteBool(const QString &Name, bool Value) {
  PostValue(Name, QStringLiteral("Value"), Value ? QStringLiteral("1") : QStringLiteral("0"), rwtBoolean);
}

TDateTime TReadWriteDSSupport::ReadDate(const QString &Name, TDateTime Default) {
  return ReadInteger(Name, int(std::trunc(Default)));
}

void TReadWriteDSSupport::WriteDate(const QString &Name, TDateTime Value) {
  PostValue(Name, QStringLiteral("Value"), QString::number(int(std::trunc(Value))), rwtDate);
}

int TReadWriteDSSupport::ReadInteger2(const QString &Name, int Default) { return ReadInteger(Name, Default); }

void TReadWriteDSSupport::WriteInteger2(const QString &Name, int Value) {
  PostValue(Name, QStringLiteral("Value"), QString::number(Value), rwtInteger2);
}

// Loads the object from its memo. If the record is missing or its memo is empty, the object's
// present state is written instead and serves as the stored value from then on. Store is only a
// temporary wrapper that turns the object into text and back.
void TReadWriteDSSupport::ReadObject(const QString &Name, TPersistent *Object) {
  TPersistStoreComponent Store;
  Store.SetSomeObject(Object);
  Store.Text = ReadMemo(Name, QString());
  if (!Store.Text.isEmpty()) {
    Store.LoadFromText();
    return;
  }
  Store.SaveToText();
  WriteMemo(Name, Store.Text);
}

// The object text goes to the "ValueMemo" column, where ReadObject looks for it. A TypeCode of 0
// stands for rwtObject.
void TReadWriteDSSupport::WriteObject(const QString &Name, int TypeCode, TPersistent *Object) {
  TPersistStoreComponent Store;
  Store.SetSomeObject(Object);
  Store.SaveToText();
  PostValue(Name, QStringLiteral("ValueMemo"), Store.Text, TypeCode == 0 ? int(rwtObject) : TypeCode);
}

double TReadWriteDSSupport::ReadFloat(const QString &Name, double Default) {
  return TextToFloatDef0(ReadOrStore(Name, FloatToDotText(Default)));
}

// Uses the same FloatToDotText as the default in ReadFloat, so both kinds of stored text are
// parsed alike.
void TReadWriteDSSupport::WriteFloat(const QString &Name, double Value) {
  PostValue(Name, QStringLiteral("Value"), FloatToDotText(Value), rwtFloat);
}

// Unlike ReadStringDef, a missing record gives the default without being created.
QString TReadWriteDSSupport::ReadMemo(const QString &Name, const QString &Default) {
  return Locate(Name) ? FDataSet->FieldByName(QStringLiteral("ValueMemo"))->AsString() : Default;
}

void TReadWriteDSSupport::WriteMemo(const QString &Name, const QString &Value) {
  PostValue(Name, QStringLiteral("ValueMemo"), Value, rwtMemo);
}

// The result is true whenever the call returns; a failed write shows up as an exception from
// PostValue.
bool TReadWriteDSSupport::WriteValueList(const QString &Name, const QString &ValueList, int TypeCode) {
  PostValue(Name, QStringLiteral("ValueList"), ValueList, TypeCode);
  return true;
}

// Only adds an address to a record that already exists, and returns false rather than create one.
bool TReadWriteDSSupport::WriteAddress(const QString &Name, const QString &Address) {
  if (!Locate(Name))
    return false;
  PostValue(Name, QStringLiteral("Adres"), Address);
  return true;
}

namespace {

bool IsIntegerVarType(int VarType) { return VarType == varSmallint || VarType == varInteger || (VarType >= 16 && VarType <= 20); }
// This range relies on the numeric order of the constants, with varDouble lying between the two
// ends.
bool IsFloatVarType(int VarType) { return VarType >= varSingle && VarType <= varCurrency; }
bool IsDateVarType(int VarType) { return VarType == varDate || VarType == 277 || VarType == 278 || VarType == 280; }
bool IsMemoVarType(int VarType) { return VarType == 266 || VarType == 267; }

} // namespace

// The type code, not the type of Default, picks the reader. Reading can write: except for memos
// and the empty types, a missing record is created from Default. Empty and null types give Null
// without touching the store, and unknown codes are read as text.
void TReadWriteDSSupport::ReadVariant(const QString &Name, int VarType, const Variant &Default, Variant &Value) {
  if (VarType == varEmpty || VarType == varNull)
    Value = Variant::Null();
  else if (IsIntegerVarType(VarType))
    Value = ReadInteger(Name, Default.AsInteger());
  else if (IsFloatVarType(VarType))
    Value = ReadFloat(Name, Default.AsDouble());
  else if (IsDateVarType(VarType))
    Value = Variant::FromDate(ReadDate(Name, Default.AsDateTime()));
  else if (VarType == varBoolean)
    Value = ReadBool(Name, Default.AsBoolean());
  else if (IsMemoVarType(VarType))
    Value = ReadMemo(Name, VarToStr(Default));
  else if (VarType == rwtInteger2)
    Value = ReadInteger2(Name, Default.AsInteger());
  else
    Value = ReadStringDef(Name, VarToStr(Default));
}

// Mirrors the type choice of ReadVariant, so both must change together. For the typed branches a
// Value without content is skipped, which keeps the stored value and avoids converting nothing to
// a number or date. The text branch has no such test and writes whatever VarToStr gives.
void TReadWriteDSSupport::WriteVariant(const QString &Name, int VarType, const Variant &Value) {
  const bool HasValue = VarHasValue(Value);
  if (VarType == varEmpty || VarType == varNull)
    return;
  if (IsIntegerVarType(VarType)) {
    if (HasValue)
      WriteInteger(Name, Value.AsInteger());
  } else if (IsFloatVarType(VarType)) {
    if (HasValue)
      WriteFloat(Name, Value.AsDouble());
  } else if (IsDateVarType(VarType)) {
    if (HasValue)
      WriteDate(Name, Value.AsDateTime());
  } else if (VarType == varBoolean) {
    if (HasValue)
      WriteBool(Name, Value.AsBoolean());
  } else if (IsMemoVarType(VarType)) {
    if (HasValue)
      WriteMemo(Name, VarToStr(Value));
  } else if (VarType == rwtInteger2) {
    if (HasValue)
      WriteInteger2(Name, Value.AsInteger());
  } else
    WriteStringTyped(Name, VarToStr(Value));
}
