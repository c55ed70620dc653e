/*
 * Values are read from the field on each call, while writes go through a null check, then
 * EditRecord, then the field. The field is held weakly: once it is destroyed the item shows empty
 * text, reads as unchecked and is read-only.
 */
#include "platform/dbgui/InspectorFields.h"

#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"

TInspectorFieldItem::TInspectorFieldItem(TField *Field) : TInspectorItem(Field ? Field->DisplayLabel() : QString()), FField(Field) {
  // Caption and check-box style are taken once, here; a later change of the field's label does not
  // reach the item.
  ShowAsCheckBox = Field && Field->DataType() == ftBoolean;
}

TField *TInspectorFieldItem::Field() const { return FField; }

QString TInspectorFieldItem::DisplayValue() const { return FField ? FField->DisplayText() : QString(); }

QString TInspectorFieldItem::EditValue() const { return FField ? FField->Text() : QString(); }

// Dereferences FField untested, so callers check it first. A record already in dsEdit or dsInsert
// stays as it is, keeping its pending changes.
void TInspectorFieldItem::EditRecord() const {
  TDataSet *DataSet = FField->DataSet();
  if (DataSet && DataSet->State() != dsEdit && DataSet->State() != dsInsert)
    DataSet->Edit();
}

void TInspectorFieldItem::SetDisplayValue(const QString &Text) {
  if (!FField)
    return;
  EditRecord();
  // Empty text goes to Clear, so SetText never receives an empty string.
  if (Text.isEmpty())
    FField->Clear();
  else
    FField->SetText(Text);
}

bool TInspectorFieldItem::IsReadOnly() const {
  if (!FField || FField->ReadOnly())
    return true;
  const TDataSet *DataSet = FField->DataSet();
  return !DataSet || !DataSet->Active() || !DataSet->CanModify();
}

// A Null field counts as unchecked, without AsBoolean being asked.
bool TInspectorFieldItem::Checked() const { return FField && !FField->IsNull() && FField->AsBoolean(); }

void TInspectorFieldItem::SetChecked(bool Value) {
  if (!FField)
    return;
  EditRecord();
  FField->SetAsBoolean(Value);
}

void RouteInspectorErrors(TInspector &Inspector) {
  Inspector.OnApplyError = [](const std::exception &) { ApplicationHandleException(); };
}
