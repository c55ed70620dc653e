#pragma once
// The data link of a control that shows one field: it finds the field named
// FieldName in the linked data set whenever the data set opens or its layout
// changes (nil when closed or when there is no such field) and reports record
// changes that concern that field, or all fields, through OnDataChange.

#include "platform/data/DataSource.h"

#include <QString>
#include <functional>

class TFieldDataLink : public TDataLink {
public:
  TFieldDataLink() = default;

  const QString &FieldName() const { return FFieldName; }
  void SetFieldName(const QString &Value);
  TField *Field() const { return FField; }

  // The record or the field changed (also after the field was found again).
  std::function<void()> OnDataChange;
  std::function<void()> OnActiveChange;

protected:
  void ActiveChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField *Field) override;

private:
  void UpdateField();

  QString FFieldName;
  TField *FField = nullptr;
};
