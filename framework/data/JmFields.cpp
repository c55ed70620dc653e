/*
 * Implements field classes that turn a stored value into display or edit text and back, plus
 * helpers that create fields and copy their settings between data sets. Text output starts in
 * GetText, where a display format, a duration format or a unit calculator may replace the plain
 * text of the base class. For floats SetTextValue takes the same branches in the same order, so a
 * text is parsed by the rule that showed it. Time mode comes before the calculator, and both work
 * on the currency value.
 */
#include "framework/data/JmFields.h"

#include "framework/core/JmDisplayFormat.h"
#include "framework/core/JmTimeText.h"
#include "platform/data/DataSet.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Rounding.h"

namespace {

bool GBCDSwitch = false;

} // namespace

void SyncVisible(TField *Field, TFieldDefsOptions *Options) {
  if (!Field || !Options)
    return;
  if (Options->NeverVisible()) {
    Field->SetVisible(false);
    return;
  }
  // Here the field's own Visible wins and overwrites the flag in the options, the opposite
  // direction to the NeverVisible branch above.
  Options->SetVisibleFlag(Field->Visible());
  Field->PropertyChanged(false);
}

// --- TJStringField -------------------------------------------------------------------

TJStringField::TJStringField(TComponent *AOwner) : TStringField(AOwner), FExtOptions(new TFieldDefsOptions(this)) {}

// Setting the same text again returns early, so a visible flag changed by hand survives it; a
// different text overwrites that flag through SyncVisible.
void TJStringField::SetDisplayFormat(const QString &Value) {
  if (Value == FDisplayFormat)
    return;
  FDisplayFormat = Value;
  SyncVisible(this, FExtOptions);
}

void TJStringField::SetExtOptions(TFieldDefsOptions *Value) { FExtOptions->Assign(Value); }

// The base text goes into the template, so "No. %s" shows 15 as "No. 15". Edit texts stay bare,
// otherwise the template's words would be stored with the value, and a Null shows no lone "No. ".
void TJStringField::GetText(QString &Text, bool DisplayText) const {
  TStringField::GetText(Text, DisplayText);
  if (DisplayText && !FDisplayFormat.isEmpty() && !IsNull())
    Text = ApplyPercentTemplate(FDisplayFormat, Text);
}

// --- Date-times ---------------------------------------------------------------------------

TJDateTimeField::TJDateTimeField(TComponent *AOwner)
    : TDateTimeField(AOwner), FExtOptions(new TFieldDefsOptions(this)) {}

namespace {

// The display text of a date-time field with a display format; False otherwise.
bool MonthNameText(const TDateTimeField *Field, bool DisplayText, QString &Text) {
  // Edit texts, fields without a format and Null values answer False, and both callers then fall
  // back to the GetText of their own base class.
  if (!DisplayText || Field->DisplayFormat().isEmpty() || Field->IsNull())
    return false;
  Text = FormatDateWithMonthName(Field->DisplayFormat(), Field->AsDateTime());
  return true;
}

} // namespace

void TJDateTimeField::GetText(QString &Text, bool DisplayText) const {
  if (!MonthNameText(this, DisplayText, Text))
    TDateTimeField::GetText(Text, DisplayText);
}

TJSQLTimeStampField::TJSQLTimeStampField(TComponent *AOwner)
    : TSQLTimeStampField(AOwner), FExtOptions(new TFieldDefsOptions(this)) {}

void TJSQLTimeStampField::GetText(QString &Text, bool DisplayText) const {
  if (!MonthNameText(this, DisplayText, Text))
    TSQLTimeStampField::GetText(Text, DisplayText);
}

// --- TJFloatField -------------------------------------------------------------------------

TJFloatField::TJFloatField(TComponent *AOwner)
    : TFloatField(AOwner), FController(new TTimeFieldController(this, this)), FExtOptions(new TFieldDefsOptions(this)),
      FCalculator(TNumericEditCalculator::Create<TNumericFieldCalculator>(this)) {
  FCalculator->Bind(this);
  // Comes after Bind, whose recompute can set accepted characters of its own; the duration set is
  // the one a new field starts with.
  SetValidChars(TNumericFieldCalculator::DurationChars());
}

// The flag must be set before Bind, because the recompute picks the accepted characters by the
// field's mode. Activating the controller also puts its format in the refresh order.
void TJFloatField::SetTimeMode(bool Value) {
  FTimeMode = Value;
  FController->SetActive(Value);
  FCalculator->Bind(this);
}

// The field keeps its own calculator object and takes over just the settings, so the caller still
// owns Value. With nil or the field's own calculator nothing is copied, and the binding is merely
// renewed.
void TJFloatField::SetNumericCalculator(TNumericFieldCalculator *Value) {
  if (Value && Value != FCalculator)
    FCalculator->Assign(Value);
  FCalculator->Bind(this);
}

void TJFloatField::ChangeDataType(TFieldType Value) {
  if (Value != ftFloat && Value != ftCurrency)
    DatabaseError(QStringLiteral("Field '%1' keeps a float and cannot take the type %2")
                      .arg(DisplayName(), QString::fromLatin1(FieldTypeName(Value))),
                  DataSet());
  CheckInactive();
  SetDataTypeInternal(Value);
}

void TJFloatField::GetText(QString &Text, bool DisplayText) const {
  TFloatField::GetText(Text, DisplayText);
  if (FTimeMode) {
    if (!IsNull())
      Text = FormatDurationByFormat(FController->TimeFormat(), DisplayText, true, AsCurrency().Scaled);
    return;
  }
  if (FCalculator->MultiplyFormat() != mfNone)
    Text = FCalculator->FieldText(DisplayText);
}

// A blank text in time mode stores Null instead of being parsed. Both special branches return
// early, so the base class parses the text just when neither mode applies, and its own errors pass
// through unchanged because that call stands outside the try.
void TJFloatField::SetTextValue(const QString &Text) {
  try {
    if (FTimeMode) {
      if (Text.trimmed().isEmpty())
        Clear();
      else
        SetAsCurrency(Currency::FromScaled(ParseDurationByFormat(Text, FController->TimeFormat())));
      return;
    }
    if (FCalculator->MultiplyFormat() != mfNone) {
      FCalculator->SetFieldText(Text);
      return;
    }
  } catch (const EInvalidOp &) {
    // A number beyond what a duration or a currency holds.
    DatabaseError(QString::fromUtf8(DBText::InvalidFloatValue).arg(Text, DisplayName()));
  }
  TFloatField::SetTextValue(Text);
}

// Runs once the properties are read, so the whole DisplayFormat is known. A text "#dTH" moves to
// the controller and is rewritten as "TH#d". The display format is then emptied, so it no longer
// acts as a number format, and time mode is switched on last, when the controller already has its
// format.
void TJFloatField::Loaded() {
  TFloatField::Loaded();
  if (!DisplayFormat().contains(QLatin1String("TH")))
    return;
  // Older texts kept the duration format in the display format.
  FController->SetTimeFormat(DisplayFormat());
  FController->Refresh();
  SetDisplayFormat(QString());
  SetTimeMode(true);
}

// --- TJFMTBCDField --------------------------------------------------------------------------

TJFMTBCDField::TJFMTBCDField(TComponent *AOwner) : TFMTBCDField(AOwner), FExtOptions(new TFieldDefsOptions(this)) {}

// --- Helpers ----------------------------------------------------------------------------------

QString FieldComponentName(const QString &Base, const TComponent *Owner) {
  // Characters other than ASCII letters and digits become "_" one for one, and a leading digit
  // gets a "_" before it: "1st-Row" gives "_1st_Row". An empty base stays empty.
  QString Name;
  Name.reserve(Base.size());
  for (QChar C : Base) {
    const char16_t U = C.unicode();
    const bool Ascii = (U >= u'a' && U <= u'z') || (U >= u'A' && U <= u'Z') || (U >= u'0' && U <= u'9');
    Name += Ascii ? C : QLatin1Char('_');
  }
  if (Name.isEmpty())
    return Name;
  if (Name[0].isDigit())
    Name.prepend(QLatin1Char('_'));
  if (!Owner || !Owner->FindComponent(Name))
    return Name;
  // Numbering starts at 2: with "OrdersTotal" taken the next tries are "OrdersTotal_2" and
  // "OrdersTotal_3". The loop ends because an owner has a finite number of components.
  for (int N = 2;; ++N) {
    const QString Candidate = Name + QLatin1Char('_') + QString::number(N);
    if (!Owner->FindComponent(Candidate))
      return Candidate;
  }
}

TField *CreateDataSetField(TFieldFactory FieldClass, TDataSet *DataSet, const QString &FieldName,
                           TProviderFlags ProviderFlags, TFieldKind FieldKind, const QString &DisplayLabel) {
  if (!DataSet || !FieldClass)
    return nullptr;
  // The component name below is tested against this same owner, since names must be unique among
  // its components.
  TComponent *Owner = DataSet->Owner() ? DataSet->Owner() : DataSet;
  TField *Field = FieldClass(Owner);
  try {
    Field->SetFieldName(FieldName);
    Field->SetFieldKind(FieldKind);
    Field->SetDisplayLabel(DisplayLabel);
    Field->SetName(FieldComponentName(DataSet->Name() + FieldName, Owner));
    Field->SetProviderFlags(ProviderFlags);
    // Attaching comes last, so the data set receives a field that already has its name, kind and
    // flags. If a setter raises, the half-made field is deleted and the error goes on to the
    // caller.
    Field->SetDataSet(DataSet);
  } catch (...) {
    delete Field;
    throw;
  }
  return Field;
}

TAggregateField *CreateAggregateField(TDataSet *DataSet, const QString &FieldName, const QString &DisplayLabel,
                                      const QString &Expression) {
  if (!DataSet)
    return nullptr;
  auto *Field = new TAggregateField(DataSet);
  try {
    Field->SetFieldName(FieldName);
    Field->SetDisplayLabel(DisplayLabel);
    Field->SetDisplayFormat(QString());
    Field->SetName(FieldComponentName(DataSet->Name() + FieldName, DataSet));
    Field->SetExpression(Expression);
    Field->SetDataSet(DataSet);
  } catch (...) {
    delete Field;
    throw;
  }
  return Field;
}

namespace {

// Both fields must belong to the same family; a numeric source with a date-time target copies
// nothing. Time-stamp fields count as date-times here.
void CopyDisplayFormat(TField *Source, TField *Dest) {
  if (auto *S = qobject_cast<TNumericField *>(Source))
    if (auto *D = qobject_cast<TNumericField *>(Dest))
      D->SetDisplayFormat(S->DisplayFormat());
  if (auto *S = qobject_cast<TDateTimeField *>(Source))
    if (auto *D = qobject_cast<TDateTimeField *>(Dest))
      D->SetDisplayFormat(S->DisplayFormat());
}

} // namespace

void CopyFieldSettings(TDataSet *Source, TDataSet *Dest, bool WithFormats) {
  if (!Source || !Dest)
    return;
  try {
    for (int I = 0; I < Source->FieldCount(); ++I) {
      TField *S = Source->Fields()[I];
      // Calculated and lookup fields of Source are passed over; just its data fields hand on
      // settings.
      if (S->FieldKind() != fkData)
        continue;
      TField *D = Dest->FindField(S->FieldName());
      if (!D)
        continue;
      if (S->FieldName().compare(QLatin1String("GUID"), Qt::CaseInsensitive) == 0)
        D->SetFieldKind(S->FieldKind());
      D->SetProviderFlags(S->ProviderFlags());
      D->SetReadOnly(S->ReadOnly());
      // These settings shape how the field is built and bound, so an open Dest keeps its own.
      const bool Closed = !Dest->Active();
      if (Closed) {
        D->SetAutoGenerateValue(S->AutoGenerateValue());
        D->SetSize(S->Size());
        D->SetLookupDataSet(S->LookupDataSet());
        D->SetLookupCache(S->LookupCache());
        D->SetLookupKeyFields(S->LookupKeyFields());
        D->SetLookupResultField(S->LookupResultField());
        D->SetKeyFields(S->KeyFields());
      }
      if (WithFormats)
        CopyDisplayFormat(S, D);
      D->SetDefaultExpression(S->DefaultExpression());
      // The kind is touched only when the lookup flags disagree, so a calculated field of Dest
      // that is no lookup on either side keeps its kind here.
      if (Closed && D->Lookup() != S->Lookup())
        D->SetFieldKind(S->Lookup() ? fkLookup : fkData);
      D->SetAlignment(S->Alignment());
      D->SetDisplayLabel(S->DisplayLabelProperty());
      D->SetDisplayWidth(S->DisplayWidth());
    }
  } catch (const std::exception &) {
    // The copy is a convenience: what was copied stays, the rest is left.
  }
}

bool BCDSwitch() { return GBCDSwitch; }

void SetBCDSwitch(bool Value) { GBCDSwitch = Value; }
