#pragma once
// The inspector's value items bound to fields of a data set: an item shows its field's
// display text, opens its editor on the field's edit text (the text the field reads
// back) and writes typed text into the current record (putting the data set into edit
// state first). Boolean fields show as check boxes; a read-only field or a data
// set that cannot be modified gives a read-only item.

#include "platform/gui/Inspector.h"

#include <QPointer>

class TField;

class TInspectorFieldItem : public TInspectorItem {
public:
  explicit TInspectorFieldItem(TField *Field);

  TField *Field() const;

  QString DisplayValue() const override;
  QString EditValue() const override;
  // Through the field's text; a refused value raises the field's error.
  void SetDisplayValue(const QString &Text) override;
  bool IsReadOnly() const override;
  bool Checked() const override;
  void SetChecked(bool Value) override;

private:
  void EditRecord() const;
  QPointer<TField> FField;
};

// Refused values of the inspector go to the application's exception handler.
void RouteInspectorErrors(TInspector &Inspector);
