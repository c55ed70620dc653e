/*
 * Keeps a control's field pointer in step with the field name, the active state and the layout,
 * and narrows record changes to those that concern that field.
 */
#include "platform/data/FieldDataLink.h"

#include "platform/data/DataSet.h"

void TFieldDataLink::SetFieldName(const QString &Value) {
  if (Value == FFieldName)
    return;
  FFieldName = Value;
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  TField *Found = nullptr;
  if (Active() && !FFieldName.isEmpty())
    Found = DataSet()->FindField(FFieldName);
  // Stored before OnDataChange, so the handler sees the new field.
  FField = Found;
  if (OnDataChange)
    OnDataChange();
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange)
    OnActiveChange();
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField *Field) {
  if ((!Field || Field == FField) && OnDataChange)
    OnDataChange();
}
