/*
 * Gives one set of operations over a field, a field definition or both, with the field taking
 * precedence. Operations whose member is known at compile time go through the templates
 * TypedValue, Put, EventOf and PutEvent, which pick the target by whether a field is attached. The
 * others look a property up by name in NamedTarget, which also moves on to the definition when the
 * attached field lacks that property. Editor, grid and time options and the numeric calculator
 * come from the definition alone. With no target, reads give a default, empty or null value and
 * writes do nothing.
 */
#include "framework/data/JmFieldProps.h"

#include "framework/data/JmFieldDefs.h"

namespace {

// A typed operation: the field's value when a field is attached, else the
// definition's, else Default.
template <class T, class RF, class RI>
T TypedValue(TField *Field, TFieldDefsItem *Item, T Default, RF (TField::*OfField)() const,
        RI (TFieldDefsItem::*OfItem)() const) {
  // An attached field answers even if its value is empty or zero; neither the definition nor
  // Default is consulted then. RF and RI are deduced separately, so the two getters may differ in
  // return type as long as both convert to T.
  if (Field)
    return (Field->*OfField)();
  if (Item)
    return (Item->*OfItem)();
  return Default;
}

// Writes to one target at most: with a field attached the definition keeps its old value, so the
// two can differ afterwards. AF and AI let one setter take its argument by value and the other by
// reference.
template <class V, class AF, class AI>
void Put(TField *Field, TFieldDefsItem *Item, const V &Value, void (TField::*ToField)(AF),
         void (TFieldDefsItem::*ToItem)(AI)) {
  if (Field)
    (Field->*ToField)(Value);
  else if (Item)
    (Item->*ToItem)(Value);
}

// Events are public data members and not getter and setter pairs, hence pointers to members here.
// The handler is returned by value, so changing the result does not change the target; PutEvent
// does that. Without a target the result is a default-constructed E.
template <class E> E EventOf(TField *Field, TFieldDefsItem *Item, E TField::*OfField, E TFieldDefsItem::*OfItem) {
  if (Field)
    return Field->*OfField;
  return Item ? Item->*OfItem : E();
}

template <class E>
void PutEvent(TField *Field, TFieldDefsItem *Item, const E &Value, E TField::*ToField, E TFieldDefsItem::*ToItem) {
  // An empty Value is stored like any other, which clears the field's handler but leaves the
  // definition's in place.
  if (Field)
    Field->*ToField = Value;
  else if (Item)
    Item->*ToItem = Value;
}

} // namespace

// --- By name ----------------------------------------------------------------------------

QObject *TFieldPropsProvider::NamedTarget(const char *Name, const TPropInfo *&Info) const {
  // Finds the object that has the property Name, and its description in Info. Unlike TypedValue,
  // an attached field is passed over when it has no such property, so with both attached one name
  // may be served by the field and another by the definition. Every path sets Info, which is why
  // the callers can leave it uninitialised; it is null exactly when the result is null.
  const QString PropName = QLatin1String(Name);
  if (FField)
    if ((Info = GetPropInfo(FField.data(), PropName)))
      return FField.data();
  if (FItem)
    if ((Info = GetPropInfo(FItem, PropName)))
      return FItem;
  Info = nullptr;
  return nullptr;
}

QString TFieldPropsProvider::GetNamedText(const char *Name) const {
  const TPropInfo *Info;
  QObject *Target = NamedTarget(Name, Info);
  // A property that neither target has reads as empty, the same as one that is present but empty.
  return Target ? GetStrProp(Target, *Info) : QString();
}

void TFieldPropsProvider::SetNamedText(const char *Name, const QString &Value) {
  const TPropInfo *Info;
  // The write is dropped silently if neither target has the property. The lookup is the same as in
  // GetNamedText, so a value goes to the object it would be read from.
  if (QObject *Target = NamedTarget(Name, Info))
    SetStrProp(Target, *Info, Value);
}

int TFieldPropsProvider::GetNamedInt(const char *Name) const {
  const TPropInfo *Info;
  QObject *Target = NamedTarget(Name, Info);
  // The ordinal is narrowed to int. A result of 0 may also mean that no target has the property.
  return Target ? int(GetOrdProp(Target, *Info)) : 0;
}

void TFieldPropsProvider::SetNamedInt(const char *Name, int Value) {
  const TPropInfo *Info;
  if (QObject *Target = NamedTarget(Name, Info))
    SetOrdProp(Target, *Info, Value);
}

bool TFieldPropsProvider::GetNamedBool(const char *Name) const {
  const TPropInfo *Info;
  QObject *Target = NamedTarget(Name, Info);
  if (!Target)
    return false;
  // A Variant property has a third state, unset, which must be told apart before conversion: an
  // invalid or null value counts as false. Other kinds are read as ordinals, where any nonzero
  // value is true.
  if (Info->Kind == TTypeKind::Variant) {
    const QVariant V = GetVariantProp(Target, *Info);
    return V.isValid() && !V.isNull() && V.toBool();
  }
  return GetOrdProp(Target, *Info) != 0;
}

void TFieldPropsProvider::SetNamedBool(const char *Name, bool Value) {
  const TPropInfo *Info;
  if (QObject *Target = NamedTarget(Name, Info))
    SetOrdProp(Target, *Info, Value ? 1 : 0);
}

// --- The operations ------------------------------------------------------------------------

TAlignment TFieldPropsProvider::GetAlignment(TAlignment Default) {
  // Default is returned when neither a field nor a definition is attached; the same holds for the
  // other getters here that take a Default.
  return TypedValue(FField.data(), FItem, Default, &TField::Alignment, &TFieldDefsItem::Alignment);
}

TAutoRefreshFlag TFieldPropsProvider::GetAutoGenerateValue(TAutoRefreshFlag Default) {
  return TypedValue(FField.data(), FItem, Default, &TField::AutoGenerateValue, &TFieldDefsItem::AutoGenerateValue);
}

// The text getters that pass a name have no Default to offer: they answer empty when the property
// is not found.
QString TFieldPropsProvider::GetConstraintErrorMessage() { return GetNamedText("ConstraintErrorMessage"); }

QString TFieldPropsProvider::GetCustomConstraint() { return GetNamedText("CustomConstraint"); }

QString TFieldPropsProvider::GetDefaultExpression() { return GetNamedText("DefaultExpression"); }

QString TFieldPropsProvider::GetDescr() { return GetNamedText("Descr"); }

QString TFieldPropsProvider::GetDisplayFormat() { return GetNamedText("DisplayFormat"); }

QString TFieldPropsProvider::GetDisplayLabel() { return GetNamedText("DisplayLabel"); }

QString TFieldPropsProvider::GetEditMask(const QString &Default) {
  // An attached field with an empty mask gives the empty mask and not Default.
  return TypedValue(FField.data(), FItem, Default, &TField::EditMask, &TFieldDefsItem::EditMask);
}

// Read from the definition even when a field is attached. The result is null without a definition,
// so callers must check it; it is the definition's own pointer as its getter gives it, not a copy
// made here.
TFieldDefsEditorOptions *TFieldPropsProvider::GetEditorOptions() { return FItem ? FItem->EditorOptions() : nullptr; }

TFieldDefsOptions *TFieldPropsProvider::GetExtOptions() { return FItem ? FItem->ExtOptions() : nullptr; }

int TFieldPropsProvider::GetFieldIndex(int Default) {
  // The two targets name this differently: Index on the field, FieldIndex on the definition.
  return TypedValue(FField.data(), FItem, Default, &TField::Index, &TFieldDefsItem::FieldIndex);
}

TFieldKind TFieldPropsProvider::GetFieldKind(TFieldKind Default) {
  return TypedValue(FField.data(), FItem, Default, &TField::FieldKind, &TFieldDefsItem::FieldKind);
}

QString TFieldPropsProvider::GetFieldName() { return GetNamedText("FieldName"); }

QString TFieldPropsProvider::GetImportedConstraint() { return GetNamedText("ImportedConstraint"); }

QString TFieldPropsProvider::GetKeyFields() { return GetNamedText("KeyFields"); }

bool TFieldPropsProvider::GetLookupCache() { return GetNamedBool("LookupCache"); }

TDataSet *TFieldPropsProvider::GetLookupDataSet() {
  // The cast gives T its type: a bare nullptr would make T std::nullptr_t, to which a data set
  // pointer does not convert.
  return TypedValue(FField.data(), FItem, static_cast<TDataSet *>(nullptr), &TField::LookupDataSet,
               &TFieldDefsItem::LookupDataSet);
}

QString TFieldPropsProvider::GetLookupKeyFields() { return GetNamedText("LookupKeyFields"); }

QString TFieldPropsProvider::GetLookupResultField() { return GetNamedText("LookupResultField"); }

TFieldNotifyEvent TFieldPropsProvider::GetOnChange() {
  // An attached field without a handler gives an empty event, even if the definition has one.
  return EventOf(FField.data(), FItem, &TField::OnChange, &TFieldDefsItem::OnChange);
}

TFieldGetTextEvent TFieldPropsProvider::GetOnGetText() {
  return EventOf(FField.data(), FItem, &TField::OnGetText, &TFieldDefsItem::OnGetText);
}

TFieldSetTextEvent TFieldPropsProvider::GetOnSetText() {
  return EventOf(FField.data(), FItem, &TField::OnSetText, &TFieldDefsItem::OnSetText);
}

TFieldNotifyEvent TFieldPropsProvider::GetOnValidate() {
  return EventOf(FField.data(), FItem, &TField::OnValidate, &TFieldDefsItem::OnValidate);
}

QString TFieldPropsProvider::GetOrigin() { return GetNamedText("Origin"); }

TProviderFlags TFieldPropsProvider::GetProviderFlags(TProviderFlags Default) {
  return TypedValue(FField.data(), FItem, Default, &TField::ProviderFlags, &TFieldDefsItem::ProviderFlags);
}

bool TFieldPropsProvider::GetRequired() { return GetNamedBool("Required"); }

int TFieldPropsProvider::GetSize() { return GetNamedInt("Size"); }

int TFieldPropsProvider::GetTag() { return GetNamedInt("Tag"); }

TTimeFieldController *TFieldPropsProvider::GetTimeOptions() { return FItem ? FItem->TimeOptions() : nullptr; }

// False also when nothing is attached or the property is missing, so false alone does not prove
// that a column was hidden.
bool TFieldPropsProvider::GetVisible() { return GetNamedBool("Visible"); }

void TFieldPropsProvider::SetDisplayLabel(const QString &Value) { SetNamedText("DisplayLabel", Value); }

void TFieldPropsProvider::SetEditorOptions(TFieldDefsEditorOptions *Value) {
  // Without a definition the call has no effect, even if a field is attached, which matches
  // GetEditorOptions answering null.
  if (FItem)
    FItem->SetEditorOptions(Value);
}

void TFieldPropsProvider::SetExtOptions(TFieldDefsOptions *Value) {
  if (FItem)
    FItem->SetExtOptions(Value);
}

void TFieldPropsProvider::SetFieldIndex(int Value) {
  // With a field attached this sets the field's index and leaves the definition's FieldIndex as it
  // was.
  Put(FField.data(), FItem, Value, &TField::SetIndex, &TFieldDefsItem::SetFieldIndex);
}

void TFieldPropsProvider::SetTimeOptions(TTimeFieldController *Value) {
  if (FItem)
    FItem->SetTimeOptions(Value);
}

TNumericFieldCalculator *TFieldPropsProvider::GetNumericCalculator() {
  // Null without a definition, as with the option getters; an attached field is not asked.
  return FItem ? FItem->NumericCalculator() : nullptr;
}

void TFieldPropsProvider::SetNumericCalculator(TNumericFieldCalculator *Value) {
  if (FItem)
    FItem->SetNumericCalculator(Value);
}

// Goes by name as GetVisible does, so both settle on the same object while the attached targets
// stay the same.
void TFieldPropsProvider::SetVisible(bool Value) { SetNamedBool("Visible", Value); }

int TFieldPropsProvider::GetDisplayWidth(int Default) {
  return TypedValue(FField.data(), FItem, Default, &TField::DisplayWidth, &TFieldDefsItem::DisplayWidth);
}

void TFieldPropsProvider::SetAlignment(TAlignment Value) {
  Put(FField.data(), FItem, Value, &TField::SetAlignment, &TFieldDefsItem::SetAlignment);
}

void TFieldPropsProvider::SetAutoGenerateValue(TAutoRefreshFlag Value) {
  Put(FField.data(), FItem, Value, &TField::SetAutoGenerateValue, &TFieldDefsItem::SetAutoGenerateValue);
}

void TFieldPropsProvider::SetConstraintErrorMessage(const QString &Value) {
  SetNamedText("ConstraintErrorMessage", Value);
}

void TFieldPropsProvider::SetCustomConstraint(const QString &Value) { SetNamedText("CustomConstraint", Value); }

void TFieldPropsProvider::SetDefaultExpression(const QString &Value) { SetNamedText("DefaultExpression", Value); }

void TFieldPropsProvider::SetDescr(const QString &Value) { SetNamedText("Descr", Value); }

void TFieldPropsProvider::SetDisplayFormat(const QString &Value) { SetNamedText("DisplayFormat", Value); }

void TFieldPropsProvider::SetDisplayWidth(int Value) {
  // Reaches the same target as GetDisplayWidth. With nothing attached the value is lost, and a
  // later read gives the caller's Default.
  Put(FField.data(), FItem, Value, &TField::SetDisplayWidth, &TFieldDefsItem::SetDisplayWidth);
}

void TFieldPropsProvider::SetEditMask(const QString &Value) {
  Put(FField.data(), FItem, Value, &TField::SetEditMask, &TFieldDefsItem::SetEditMask);
}

void TFieldPropsProvider::SetFieldKind(TFieldKind Value) {
  Put(FField.data(), FItem, Value, &TField::SetFieldKind, &TFieldDefsItem::SetFieldKind);
}

void TFieldPropsProvider::SetFieldName(const QString &Value) { SetNamedText("FieldName", Value); }

void TFieldPropsProvider::SetImportedConstraint(const QString &Value) { SetNamedText("ImportedConstraint", Value); }

void TFieldPropsProvider::SetKeyFields(const QString &Value) { SetNamedText("KeyFields", Value); }

void TFieldPropsProvider::SetLookupCache(bool Value) { SetNamedBool("LookupCache", Value); }

void TFieldPropsProvider::SetLookupDataSet(TDataSet *Value) {
  // A null Value is passed on to the target's setter and not treated as a missing argument.
  Put(FField.data(), FItem, Value, &TField::SetLookupDataSet, &TFieldDefsItem::SetLookupDataSet);
}

void TFieldPropsProvider::SetOnChange(const TFieldNotifyEvent &Value) {
  PutEvent(FField.data(), FItem, Value, &TField::OnChange, &TFieldDefsItem::OnChange);
}

void TFieldPropsProvider::SetOnGetText(const TFieldGetTextEvent &Value) {
  PutEvent(FField.data(), FItem, Value, &TField::OnGetText, &TFieldDefsItem::OnGetText);
}

void TFieldPropsProvider::SetOnSetText(const TFieldSetTextEvent &Value) {
  PutEvent(FField.data(), FItem, Value, &TField::OnSetText, &TFieldDefsItem::OnSetText);
}

void TFieldPropsProvider::SetOnValidate(const TFieldNotifyEvent &Value) {
  // Replaces the target's handler; it is not combined with one already set.
  PutEvent(FField.data(), FItem, Value, &TField::OnValidate, &TFieldDefsItem::OnValidate);
}

void TFieldPropsProvider::SetOrigin(const QString &Value) { SetNamedText("Origin", Value); }

void TFieldPropsProvider::SetProviderFlags(TProviderFlags Value) {
  Put(FField.data(), FItem, Value, &TField::SetProviderFlags, &TFieldDefsItem::SetProviderFlags);
}

void TFieldPropsProvider::SetReadOnly(bool Value) { SetNamedBool("ReadOnly", Value); }

void TFieldPropsProvider::SetRequired(bool Value) { SetNamedBool("Required", Value); }

// Found by name, so if the attached field has no Size property the value goes to the definition
// instead.
void TFieldPropsProvider::SetSize(int Value) { SetNamedInt("Size", Value); }

void TFieldPropsProvider::SetTag(int Value) { SetNamedInt("Tag", Value); }

void TFieldPropsProvider::SetLookupKeyFields(const QString &Value) { SetNamedText("LookupKeyFields", Value); }

void TFieldPropsProvider::SetLookupResultField(const QString &Value) { SetNamedText("LookupResultField", Value); }

// Shares the name lookup with SetReadOnly; false when neither target has the property.
bool TFieldPropsProvider::GetReadOnly() { return GetNamedBool("ReadOnly"); }
