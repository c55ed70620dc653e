#pragma once
// One way to read and change the properties of one column, whether it is a
// live field or its stored definition (TFieldDefsItem). TFieldPropsProvider
// works on a pair (field, definition): an operation goes to the field when
// one is attached, else to the definition.
//
// Three kinds of operation:
// - by name (the texts ConstraintErrorMessage, CustomConstraint,
//   DefaultExpression, Descr, DisplayFormat, DisplayLabel, FieldName,
//   ImportedConstraint, KeyFields, LookupKeyFields, LookupResultField, Origin;
//   the integers Size and Tag; the Booleans LookupCache, ReadOnly, Required,
//   Visible): the attached field's published property of that name through
//   the property reflection, else the definition's, else a read gives '', 0 or
//   False and a write does nothing (a field without DisplayFormat, such as a
//   plain string field, falls back to the definition);
// - typed with fallback (Alignment, AutoGenerateValue, DisplayWidth,
//   EditMask, FieldIndex, FieldKind, LookupDataSet, ProviderFlags and the four
//   field events): the field, else the definition, else the getter's Default;
//   writes go to the field when attached, else to the definition;
// - definition only (EditorOptions, ExtOptions, TimeOptions,
//   NumericCalculator): the definition's option object (nil without one);
//   setting copies into it.
//
// A definition owns a provider bound to itself (TFieldDefsItem::PropsProvider;
// the definition's own published setters carry the same names, so it hands
// out its provider rather than being one).

#include "framework/data/JmFieldOptions.h"
#include "framework/data/JmFieldTime.h"
#include "platform/classes/TypInfo.h"
#include "platform/data/Fields.h"

#include <QPointer>

class TDataSet;
class TFieldDefsItem;

class IFieldPropsProvider : public virtual IInterface {
public:
  virtual TAlignment GetAlignment(TAlignment Default = taLeftJustify) = 0;
  virtual TAutoRefreshFlag GetAutoGenerateValue(TAutoRefreshFlag Default = arNone) = 0;
  virtual QString GetConstraintErrorMessage() = 0;
  virtual QString GetCustomConstraint() = 0;
  virtual QString GetDefaultExpression() = 0;
  virtual QString GetDescr() = 0;
  virtual QString GetDisplayFormat() = 0;
  virtual QString GetDisplayLabel() = 0;
  virtual QString GetEditMask(const QString &Default = QString()) = 0;
  virtual TFieldDefsEditorOptions *GetEditorOptions() = 0;
  virtual TFieldDefsOptions *GetExtOptions() = 0;
  virtual int GetFieldIndex(int Default = -1) = 0;
  virtual TFieldKind GetFieldKind(TFieldKind Default = fkData) = 0;
  virtual QString GetFieldName() = 0;
  virtual QString GetImportedConstraint() = 0;
  virtual QString GetKeyFields() = 0;
  virtual bool GetLookupCache() = 0;
  virtual TDataSet *GetLookupDataSet() = 0;
  virtual QString GetLookupKeyFields() = 0;
  virtual QString GetLookupResultField() = 0;
  virtual TFieldNotifyEvent GetOnChange() = 0;
  virtual TFieldGetTextEvent GetOnGetText() = 0;
  virtual TFieldSetTextEvent GetOnSetText() = 0;
  virtual TFieldNotifyEvent GetOnValidate() = 0;
  virtual QString GetOrigin() = 0;
  virtual TProviderFlags GetProviderFlags(TProviderFlags Default = TProviderFlags()) = 0;
  virtual bool GetRequired() = 0;
  virtual int GetSize() = 0;
  virtual int GetTag() = 0;
  virtual TTimeFieldController *GetTimeOptions() = 0;
  virtual bool GetVisible() = 0;
  virtual void SetDisplayLabel(const QString &Value) = 0;
  virtual void SetEditorOptions(TFieldDefsEditorOptions *Value) = 0;
  virtual void SetExtOptions(TFieldDefsOptions *Value) = 0;
  virtual void SetFieldIndex(int Value) = 0;
  virtual void SetTimeOptions(TTimeFieldController *Value) = 0;
  virtual TNumericFieldCalculator *GetNumericCalculator() = 0;
  virtual void SetNumericCalculator(TNumericFieldCalculator *Value) = 0;
  virtual void SetVisible(bool Value) = 0;
  virtual int GetDisplayWidth(int Default = 0) = 0;
  virtual void SetAlignment(TAlignment Value) = 0;
  virtual void SetAutoGenerateValue(TAutoRefreshFlag Value) = 0;
  virtual void SetConstraintErrorMessage(const QString &Value) = 0;
  virtual void SetCustomConstraint(const QString &Value) = 0;
  virtual void SetDefaultExpression(const QString &Value) = 0;
  virtual void SetDescr(const QString &Value) = 0;
  virtual void SetDisplayFormat(const QString &Value) = 0;
  virtual void SetDisplayWidth(int Value) = 0;
  virtual void SetEditMask(const QString &Value) = 0;
  virtual void SetFieldKind(TFieldKind Value) = 0;
  virtual void SetFieldName(const QString &Value) = 0;
  virtual void SetImportedConstraint(const QString &Value) = 0;
  virtual void SetKeyFields(const QString &Value) = 0;
  virtual void SetLookupCache(bool Value) = 0;
  virtual void SetLookupDataSet(TDataSet *Value) = 0;
  virtual void SetOnChange(const TFieldNotifyEvent &Value) = 0;
  virtual void SetOnGetText(const TFieldGetTextEvent &Value) = 0;
  virtual void SetOnSetText(const TFieldSetTextEvent &Value) = 0;
  virtual void SetOnValidate(const TFieldNotifyEvent &Value) = 0;
  virtual void SetOrigin(const QString &Value) = 0;
  virtual void SetProviderFlags(TProviderFlags Value) = 0;
  virtual void SetReadOnly(bool Value) = 0;
  virtual void SetRequired(bool Value) = 0;
  virtual void SetSize(int Value) = 0;
  virtual void SetTag(int Value) = 0;
  virtual void SetLookupKeyFields(const QString &Value) = 0;
  virtual void SetLookupResultField(const QString &Value) = 0;
  virtual bool GetReadOnly() = 0;
};

class TFieldPropsProvider : public TPersistent, public IFieldPropsProvider {
  Q_OBJECT

public:
  explicit TFieldPropsProvider(TFieldDefsItem *Item = nullptr, QObject *Parent = nullptr)
      : TPersistent(Parent), FItem(Item) {}

  // Not owned; a destroyed field reads as none.
  TField *Field() const { return FField; }
  void SetField(TField *Value) { FField = Value; }
  TFieldDefsItem *Item() const { return FItem; }
  void SetItem(TFieldDefsItem *Value) { FItem = Value; }

  TAlignment GetAlignment(TAlignment Default = taLeftJustify) override;
  TAutoRefreshFlag GetAutoGenerateValue(TAutoRefreshFlag Default = arNone) override;
  QString GetConstraintErrorMessage() override;
  QString GetCustomConstraint() override;
  QString GetDefaultExpression() override;
  QString GetDescr() override;
  QString GetDisplayFormat() override;
  QString GetDisplayLabel() override;
  QString GetEditMask(const QString &Default = QString()) override;
  TFieldDefsEditorOptions *GetEditorOptions() override;
  TFieldDefsOptions *GetExtOptions() override;
  int GetFieldIndex(int Default = -1) override;
  TFieldKind GetFieldKind(TFieldKind Default = fkData) override;
  QString GetFieldName() override;
  QString GetImportedConstraint() override;
  QString GetKeyFields() override;
  bool GetLookupCache() override;
  TDataSet *GetLookupDataSet() override;
  QString GetLookupKeyFields() override;
  QString GetLookupResultField() override;
  TFieldNotifyEvent GetOnChange() override;
  TFieldGetTextEvent GetOnGetText() override;
  TFieldSetTextEvent GetOnSetText() override;
  TFieldNotifyEvent GetOnValidate() override;
  QString GetOrigin() override;
  TProviderFlags GetProviderFlags(TProviderFlags Default = TProviderFlags()) override;
  bool GetRequired() override;
  int GetSize() override;
  int GetTag() override;
  TTimeFieldController *GetTimeOptions() override;
  bool GetVisible() override;
  void SetDisplayLabel(const QString &Value) override;
  void SetEditorOptions(TFieldDefsEditorOptions *Value) override;
  void SetExtOptions(TFieldDefsOptions *Value) override;
  void SetFieldIndex(int Value) override;
  void SetTimeOptions(TTimeFieldController *Value) override;
  TNumericFieldCalculator *GetNumericCalculator() override;
  void SetNumericCalculator(TNumericFieldCalculator *Value) override;
  void SetVisible(bool Value) override;
  int GetDisplayWidth(int Default = 0) override;
  void SetAlignment(TAlignment Value) override;
  void SetAutoGenerateValue(TAutoRefreshFlag Value) override;
  void SetConstraintErrorMessage(const QString &Value) override;
  void SetCustomConstraint(const QString &Value) override;
  void SetDefaultExpression(const QString &Value) override;
  void SetDescr(const QString &Value) override;
  void SetDisplayFormat(const QString &Value) override;
  void SetDisplayWidth(int Value) override;
  void SetEditMask(const QString &Value) override;
  void SetFieldKind(TFieldKind Value) override;
  void SetFieldName(const QString &Value) override;
  void SetImportedConstraint(const QString &Value) override;
  void SetKeyFields(const QString &Value) override;
  void SetLookupCache(bool Value) override;
  void SetLookupDataSet(TDataSet *Value) override;
  void SetOnChange(const TFieldNotifyEvent &Value) override;
  void SetOnGetText(const TFieldGetTextEvent &Value) override;
  void SetOnSetText(const TFieldSetTextEvent &Value) override;
  void SetOnValidate(const TFieldNotifyEvent &Value) override;
  void SetOrigin(const QString &Value) override;
  void SetProviderFlags(TProviderFlags Value) override;
  void SetReadOnly(bool Value) override;
  void SetRequired(bool Value) override;
  void SetSize(int Value) override;
  void SetTag(int Value) override;
  void SetLookupKeyFields(const QString &Value) override;
  void SetLookupResultField(const QString &Value) override;
  bool GetReadOnly() override;

private:
  // The object a by-name operation reads or writes and its property; nil
  // when neither the field nor the definition publishes it.
  QObject *NamedTarget(const char *Name, const TPropInfo *&Info) const;
  QString GetNamedText(const char *Name) const;
  void SetNamedText(const char *Name, const QString &Value);
  int GetNamedInt(const char *Name) const;
  void SetNamedInt(const char *Name, int Value);
  bool GetNamedBool(const char *Name) const;
  void SetNamedBool(const char *Name, bool Value);

  QPointer<TField> FField;
  TFieldDefsItem *FItem;
};
