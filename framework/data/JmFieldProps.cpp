#include "framework/data/JmFieldProps.h"

#include "framework/data/JmFieldDefs.h"

// --- By name ----------------------------------------------------------------------------

QObject *TFieldPropsProvider::NamedTarget(const char *Name, const TPropInfo *&Info) const {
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
  return Target ? GetStrProp(Target, *Info) : QString();
}

void TFieldPropsProvider::SetNamedText(const char *Name, const QString &Value) {
  const TPropInfo *Info;
  if (QObject *Target = NamedTarget(Name, Info))
    SetStrProp(Target, *Info, Value);
}

int TFieldPropsProvider::GetNamedInt(const char *Name) const {
  const TPropInfo *Info;
  QObject *Target = NamedTarget(Name, Info);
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
  if (FField)
    return FField->Alignment();
  if (FItem)
    return FItem->Alignment();
  return Default;
}

TAutoRefreshFlag TFieldPropsProvider::GetAutoGenerateValue(TAutoRefreshFlag Default) {
  if (FField)
    return FField->AutoGenerateValue();
  if (FItem)
    return FItem->AutoGenerateValue();
  return Default;
}

QString TFieldPropsProvider::GetConstraintErrorMessage() {
  return GetNamedText("ConstraintErrorMessage");
}

QString TFieldPropsProvider::GetCustomConstraint() {
  return GetNamedText("CustomConstraint");
}

QString TFieldPropsProvider::GetDefaultExpression() {
  return GetNamedText("DefaultExpression");
}

QString TFieldPropsProvider::GetDescr() {
  return GetNamedText("Descr");
}

QString TFieldPropsProvider::GetDisplayFormat() {
  return GetNamedText("DisplayFormat");
}

QString TFieldPropsProvider::GetDisplayLabel() {
  return GetNamedText("DisplayLabel");
}

QString TFieldPropsProvider::GetEditMask(const QString &Default) {
  if (FField)
    return FField->EditMask();
  if (FItem)
    return FItem->EditMask();
  return Default;
}

TFieldDefsEditorOptions *TFieldPropsProvider::GetEditorOptions() {
  return FItem ? FItem->EditorOptions() : nullptr;
}

TFieldDefsOptions *TFieldPropsProvider::GetExtOptions() {
  return FItem ? FItem->ExtOptions() : nullptr;
}

int TFieldPropsProvider::GetFieldIndex(int Default) {
  if (FField)
    return FField->Index();
  if (FItem)
    return FItem->FieldIndex();
  return Default;
}

TFieldKind TFieldPropsProvider::GetFieldKind(TFieldKind Default) {
  if (FField)
    return FField->FieldKind();
  if (FItem)
    return FItem->FieldKind();
  return Default;
}

QString TFieldPropsProvider::GetFieldName() {
  return GetNamedText("FieldName");
}

QString TFieldPropsProvider::GetImportedConstraint() {
  return GetNamedText("ImportedConstraint");
}

QString TFieldPropsProvider::GetKeyFields() {
  return GetNamedText("KeyFields");
}

bool TFieldPropsProvider::GetLookupCache() {
  return GetNamedBool("LookupCache");
}

TDataSet *TFieldPropsProvider::GetLookupDataSet() {
  if (FField)
    return FField->LookupDataSet();
  if (FItem)
    return FItem->LookupDataSet();
  return nullptr;
}

QString TFieldPropsProvider::GetLookupKeyFields() {
  return GetNamedText("LookupKeyFields");
}

QString TFieldPropsProvider::GetLookupResultField() {
  return GetNamedText("LookupResultField");
}

TFieldNotifyEvent TFieldPropsProvider::GetOnChange() {
  if (FField)
    return FField->OnChange;
  if (FItem)
    return FItem->OnChange;
  return {};
}

TFieldGetTextEvent TFieldPropsProvider::GetOnGetText() {
  if (FField)
    return FField->OnGetText;
  if (FItem)
    return FItem->OnGetText;
  return {};
}

TFieldSetTextEvent TFieldPropsProvider::GetOnSetText() {
  if (FField)
    return FField->OnSetText;
  if (FItem)
    return FItem->OnSetText;
  return {};
}

TFieldNotifyEvent TFieldPropsProvider::GetOnValidate() {
  if (FField)
    return FField->OnValidate;
  if (FItem)
    return FItem->OnValidate;
  return {};
}

QString TFieldPropsProvider::GetOrigin() {
  return GetNamedText("Origin");
}

TProviderFlags TFieldPropsProvider::GetProviderFlags(TProviderFlags Default) {
  if (FField)
    return FField->ProviderFlags();
  if (FItem)
    return FItem->ProviderFlags();
  return Default;
}

bool TFieldPropsProvider::GetRequired() {
  return GetNamedBool("Required");
}

int TFieldPropsProvider::GetSize() {
  return GetNamedInt("Size");
}

int TFieldPropsProvider::GetTag() {
  return GetNamedInt("Tag");
}

TTimeFieldController *TFieldPropsProvider::GetTimeOptions() {
  return FItem ? FItem->TimeOptions() : nullptr;
}

bool TFieldPropsProvider::GetVisible() {
  return GetNamedBool("Visible");
}

void TFieldPropsProvider::SetDisplayLabel(const QString &Value) {
  SetNamedText("DisplayLabel", Value);
}

void TFieldPropsProvider::SetEditorOptions(TFieldDefsEditorOptions * Value) {
  if (FItem)
    FItem->SetEditorOptions(Value);
}

void TFieldPropsProvider::SetExtOptions(TFieldDefsOptions * Value) {
  if (FItem)
    FItem->SetExtOptions(Value);
}

void TFieldPropsProvider::SetFieldIndex(int Value) {
  if (FField)
    FField->SetIndex(Value);
  else if (FItem)
    FItem->SetFieldIndex(Value);
}

void TFieldPropsProvider::SetTimeOptions(TTimeFieldController * Value) {
  if (FItem)
    FItem->SetTimeOptions(Value);
}

TNumericFieldCalculator *TFieldPropsProvider::GetNumericCalculator() {
  return FItem ? FItem->NumericCalculator() : nullptr;
}

void TFieldPropsProvider::SetNumericCalculator(TNumericFieldCalculator * Value) {
  if (FItem)
    FItem->SetNumericCalculator(Value);
}

void TFieldPropsProvider::SetVisible(bool Value) {
  SetNamedBool("Visible", Value);
}

int TFieldPropsProvider::GetDisplayWidth(int Default) {
  if (FField)
    return FField->DisplayWidth();
  if (FItem)
    return FItem->DisplayWidth();
  return Default;
}

void TFieldPropsProvider::SetAlignment(TAlignment Value) {
  if (FField)
    FField->SetAlignment(Value);
  else if (FItem)
    FItem->SetAlignment(Value);
}

void TFieldPropsProvider::SetAutoGenerateValue(TAutoRefreshFlag Value) {
  if (FField)
    FField->SetAutoGenerateValue(Value);
  else if (FItem)
    FItem->SetAutoGenerateValue(Value);
}

void TFieldPropsProvider::SetConstraintErrorMessage(const QString &Value) {
  SetNamedText("ConstraintErrorMessage", Value);
}

void TFieldPropsProvider::SetCustomConstraint(const QString &Value) {
  SetNamedText("CustomConstraint", Value);
}

void TFieldPropsProvider::SetDefaultExpression(const QString &Value) {
  SetNamedText("DefaultExpression", Value);
}

void TFieldPropsProvider::SetDescr(const QString &Value) {
  SetNamedText("Descr", Value);
}

void TFieldPropsProvider::SetDisplayFormat(const QString &Value) {
  SetNamedText("DisplayFormat", Value);
}

void TFieldPropsProvider::SetDisplayWidth(int Value) {
  if (FField)
    FField->SetDisplayWidth(Value);
  else if (FItem)
    FItem->SetDisplayWidth(Value);
}

void TFieldPropsProvider::SetEditMask(const QString &Value) {
  if (FField)
    FField->SetEditMask(Value);
  else if (FItem)
    FItem->SetEditMask(Value);
}

void TFieldPropsProvider::SetFieldKind(TFieldKind Value) {
  if (FField)
    FField->SetFieldKind(Value);
  else if (FItem)
    FItem->SetFieldKind(Value);
}

void TFieldPropsProvider::SetFieldName(const QString &Value) {
  SetNamedText("FieldName", Value);
}

void TFieldPropsProvider::SetImportedConstraint(const QString &Value) {
  SetNamedText("ImportedConstraint", Value);
}

void TFieldPropsProvider::SetKeyFields(const QString &Value) {
  SetNamedText("KeyFields", Value);
}

void TFieldPropsProvider::SetLookupCache(bool Value) {
  SetNamedBool("LookupCache", Value);
}

void TFieldPropsProvider::SetLookupDataSet(TDataSet * Value) {
  if (FField)
    FField->SetLookupDataSet(Value);
  else if (FItem)
    FItem->SetLookupDataSet(Value);
}

void TFieldPropsProvider::SetOnChange(const TFieldNotifyEvent &Value) {
  if (FField)
    FField->OnChange = Value;
  else if (FItem)
    FItem->OnChange = Value;
}

void TFieldPropsProvider::SetOnGetText(const TFieldGetTextEvent &Value) {
  if (FField)
    FField->OnGetText = Value;
  else if (FItem)
    FItem->OnGetText = Value;
}

void TFieldPropsProvider::SetOnSetText(const TFieldSetTextEvent &Value) {
  if (FField)
    FField->OnSetText = Value;
  else if (FItem)
    FItem->OnSetText = Value;
}

void TFieldPropsProvider::SetOnValidate(const TFieldNotifyEvent &Value) {
  if (FField)
    FField->OnValidate = Value;
  else if (FItem)
    FItem->OnValidate = Value;
}

void TFieldPropsProvider::SetOrigin(const QString &Value) {
  SetNamedText("Origin", Value);
}

void TFieldPropsProvider::SetProviderFlags(TProviderFlags Value) {
  if (FField)
    FField->SetProviderFlags(Value);
  else if (FItem)
    FItem->SetProviderFlags(Value);
}

void TFieldPropsProvider::SetReadOnly(bool Value) {
  SetNamedBool("ReadOnly", Value);
}

void TFieldPropsProvider::SetRequired(bool Value) {
  SetNamedBool("Required", Value);
}

void TFieldPropsProvider::SetSize(int Value) {
  SetNamedInt("Size", Value);
}

void TFieldPropsProvider::SetTag(int Value) {
  SetNamedInt("Tag", Value);
}

void TFieldPropsProvider::SetLookupKeyFields(const QString &Value) {
  SetNamedText("LookupKeyFields", Value);
}

void TFieldPropsProvider::SetLookupResultField(const QString &Value) {
  SetNamedText("LookupResultField", Value);
}

bool TFieldPropsProvider::GetReadOnly() {
  return GetNamedBool("ReadOnly");
}

