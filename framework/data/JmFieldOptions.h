#pragma once
// The framework's options of one column, kept by a field definition
// (TFieldDefsItem) and by the framework's field classes: how grids treat the
// column (TFieldDefsOptions), which footer and group summaries they show
// (TFieldDefsSummaryOptions) and which editor edits it, with the editor's own
// settings (TFieldDefsEditorOptions). All are published sub-objects, stored
// as dotted properties of their owner's object text.

#include "platform/classes/Alignment.h"
#include "platform/classes/Component.h"
#include "platform/classes/Persistent.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/Interface.h"
#include "platform/rtl/StringList.h"

#include <QPointer>
#include <QStringList>

class TFieldDefsItem;
class TFieldDefsOptions;
class TFieldDefsEditorOptions;

namespace JmFieldEnums {
Q_NAMESPACE
enum TJmSummaryKind : uint8_t { jskNone, jskSum, jskMin, jskMax, jskCount, jskAverage };
Q_ENUM_NS(TJmSummaryKind)
enum TJmEditorProps : uint8_t {
  epNone,
  epBlob,
  epButtonEdit,
  epCalcEdit,
  epCheckBox,
  epCheckComboBox,
  epColorComboBox,
  epComboBox,
  epCurrencyEdit,
  epDateEdit,
  epExtLookUpComboBox,
  epFontNameComboBox,
  epHyperLink,
  epImage,
  epImageComboBox,
  epLabel,
  epLookUpComboBox,
  epMaskEdit,
  epMemo,
  epMRUEdit,
  epPopupEdit,
  epProgressBar,
  epRadioGroup,
  epRichEdit,
  epShellComboBox,
  epSpinEdit,
  epTextEdit,
  epTimeEdit,
  epTrackBar,
};
Q_ENUM_NS(TJmEditorProps)
enum TJmEditDropDownListStyle : uint8_t { jlsEditFixedList, jlsEditList, jlsFixedList };
Q_ENUM_NS(TJmEditDropDownListStyle)
} // namespace JmFieldEnums
using namespace JmFieldEnums;

// Whatever carries grid options: the options themselves, a definition's
// options, a framework field.
class IFieldDefsOptions : public virtual IInterface {
public:
  virtual TFieldDefsOptions *GetExtOptions() = 0;
  // Copies Value into the carrier's options.
  virtual void SetExtOptions(TFieldDefsOptions *Value) = 0;
};

// How grids treat a column. Hidden answers NeverVisible, which is set by its
// own flag or by IsSystemField. The visible flag is not published: a
// definition's Visible reads it (and not NeverVisible) and a field's GUI
// visibility keeps it.
class TFieldDefsOptions : public TPersistent, public IFieldDefsOptions {
  Q_OBJECT
  Q_PROPERTY(bool Customizing READ Customizing WRITE SetCustomizing)
  Q_PROPERTY(bool Hidden READ Hidden STORED false)
  Q_PROPERTY(bool Editing READ Editing WRITE SetEditing)
  Q_PROPERTY(bool Footer READ Footer WRITE SetFooter)
  Q_PROPERTY(bool Focusing READ Focusing WRITE SetFocusing)
  Q_PROPERTY(bool IncSearch READ IncSearch WRITE SetIncSearch)
  Q_PROPERTY(bool Moving READ Moving WRITE SetMoving)
  Q_PROPERTY(bool ShowEditButtons READ ShowEditButtons WRITE SetShowEditButtons)
  Q_PROPERTY(bool Sorting READ Sorting WRITE SetSorting)
  Q_PROPERTY(bool Grouping READ Grouping WRITE SetGrouping)
  Q_PROPERTY(bool NeverVisible READ NeverVisible WRITE SetNeverVisible)
  Q_PROPERTY(bool IsSystemField READ IsSystemField WRITE SetIsSystemField)
  Q_CLASSINFO("default:Customizing", "false")
  Q_CLASSINFO("default:Editing", "true")
  Q_CLASSINFO("default:Footer", "false")
  Q_CLASSINFO("default:Focusing", "true")
  Q_CLASSINFO("default:IncSearch", "true")
  Q_CLASSINFO("default:Moving", "true")
  Q_CLASSINFO("default:ShowEditButtons", "false")
  Q_CLASSINFO("default:Sorting", "true")
  Q_CLASSINFO("default:Grouping", "true")
  Q_CLASSINFO("default:NeverVisible", "false")
  Q_CLASSINFO("default:IsSystemField", "false")

public:
  explicit TFieldDefsOptions(QObject *Parent = nullptr) : TPersistent(Parent) {}

  bool Customizing() const { return FCustomizing; }
  void SetCustomizing(bool Value) { FCustomizing = Value; }
  bool Hidden() const { return FHidden; }
  bool Editing() const { return FEditing; }
  void SetEditing(bool Value) { FEditing = Value; }
  bool Footer() const { return FFooter; }
  void SetFooter(bool Value) { FFooter = Value; }
  bool Focusing() const { return FFocusing; }
  void SetFocusing(bool Value) { FFocusing = Value; }
  bool IncSearch() const { return FIncSearch; }
  void SetIncSearch(bool Value) { FIncSearch = Value; }
  bool Moving() const { return FMoving; }
  void SetMoving(bool Value) { FMoving = Value; }
  bool ShowEditButtons() const { return FShowEditButtons; }
  void SetShowEditButtons(bool Value) { FShowEditButtons = Value; }
  bool Sorting() const { return FSorting; }
  void SetSorting(bool Value) { FSorting = Value; }
  bool Grouping() const { return FGrouping; }
  void SetGrouping(bool Value) { FGrouping = Value; }
  bool NeverVisible() const { return FNeverVisible || FIsSystemField; }
  void SetNeverVisible(bool Value);
  bool IsSystemField() const { return FIsSystemField; }
  void SetIsSystemField(bool Value);
  bool VisibleFlag() const { return FVisible; }
  void SetVisibleFlag(bool Value) { FVisible = Value; }

  TFieldDefsOptions *GetExtOptions() override { return this; }
  void SetExtOptions(TFieldDefsOptions *Value) override { Assign(Value); }

  // Every flag; the visible flag as the source's visible flag and not its
  // NeverVisible.
  void Assign(TPersistent *Source) override;

private:
  void UpdateHidden() { FHidden = NeverVisible(); }

  bool FCustomizing = false;
  bool FHidden = false;
  bool FEditing = true;
  bool FFooter = false;
  bool FFocusing = true;
  bool FIncSearch = true;
  bool FMoving = true;
  bool FShowEditButtons = false;
  bool FSorting = true;
  bool FGrouping = true;
  bool FNeverVisible = false;
  bool FIsSystemField = false;
  bool FVisible = true;
};

// Footer, group-footer and group summaries of a column, and the aggregate the
// definition makes (AggActive, AggExpression).
class TFieldDefsSummaryOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool AggActive READ AggActive WRITE SetAggActive)
  Q_PROPERTY(QString AggExpression READ AggExpression WRITE SetAggExpression)
  Q_PROPERTY(QString FooterFormat READ FooterFormat WRITE SetFooterFormat)
  Q_PROPERTY(JmFieldEnums::TJmSummaryKind FooterKind READ FooterKind WRITE SetFooterKind)
  Q_PROPERTY(QString GroupFooterFormat READ GroupFooterFormat WRITE SetGroupFooterFormat)
  Q_PROPERTY(JmFieldEnums::TJmSummaryKind GroupFooterKind READ GroupFooterKind WRITE SetGroupFooterKind)
  Q_PROPERTY(QString GroupFormat READ GroupFormat WRITE SetGroupFormat)
  Q_PROPERTY(JmFieldEnums::TJmSummaryKind GroupKind READ GroupKind WRITE SetGroupKind)
  Q_PROPERTY(PlatformEnums::TAlignment AlignHorz READ AlignHorz WRITE SetAlignHorz)
  Q_PROPERTY(bool MultiLine READ MultiLine WRITE SetMultiLine)
  Q_CLASSINFO("default:AggActive", "false")
  Q_CLASSINFO("default:FooterKind", "jskNone")
  Q_CLASSINFO("default:GroupFooterKind", "jskNone")
  Q_CLASSINFO("default:GroupKind", "jskNone")
  Q_CLASSINFO("default:MultiLine", "false")

public:
  explicit TFieldDefsSummaryOptions(QObject *Parent = nullptr) : TPersistent(Parent) {}

  bool AggActive() const { return FAggActive; }
  void SetAggActive(bool Value) { FAggActive = Value; }
  const QString &AggExpression() const { return FAggExpression; }
  void SetAggExpression(const QString &Value) { FAggExpression = Value; }
  const QString &FooterFormat() const { return FFooterFormat; }
  void SetFooterFormat(const QString &Value) { FFooterFormat = Value; }
  TJmSummaryKind FooterKind() const { return FFooterKind; }
  void SetFooterKind(TJmSummaryKind Value) { FFooterKind = Value; }
  const QString &GroupFooterFormat() const { return FGroupFooterFormat; }
  void SetGroupFooterFormat(const QString &Value) { FGroupFooterFormat = Value; }
  TJmSummaryKind GroupFooterKind() const { return FGroupFooterKind; }
  void SetGroupFooterKind(TJmSummaryKind Value) { FGroupFooterKind = Value; }
  const QString &GroupFormat() const { return FGroupFormat; }
  void SetGroupFormat(const QString &Value) { FGroupFormat = Value; }
  TJmSummaryKind GroupKind() const { return FGroupKind; }
  void SetGroupKind(TJmSummaryKind Value) { FGroupKind = Value; }
  TAlignment AlignHorz() const { return FAlignHorz; }
  void SetAlignHorz(TAlignment Value) { FAlignHorz = Value; }
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value) { FMultiLine = Value; }

  void Assign(TPersistent *Source) override;

private:
  bool FAggActive = false;
  QString FAggExpression;
  QString FFooterFormat;
  TJmSummaryKind FFooterKind = jskNone;
  QString FGroupFooterFormat;
  TJmSummaryKind FGroupFooterKind = jskNone;
  QString FGroupFormat;
  TJmSummaryKind FGroupKind = jskNone;
  TAlignment FAlignHorz = taLeftJustify;
  bool FMultiLine = false;
};

// Whatever carries editor options, with the editor's settings (InitProps, one
// "name=value" line each) read as typed values: the value of Name converted,
// or Default when the name is missing, its value empty or not of the type.
// Numbers read with the locale's decimal separator; Booleans are "True" or
// "False" (any case) or a number (0 is False).
class IFieldDefsEditorOptions : public virtual IInterface {
public:
  virtual QString GetInitPropText(const QString &Name, const QString &Default) = 0;
  virtual bool GetInitPropBool(const QString &Name, bool Default) = 0;
  virtual int GetInitPropInt(const QString &Name, int Default) = 0;
  virtual double GetInitPropFloat(const QString &Name, double Default) = 0;
  virtual TFieldDefsEditorOptions *GetEditorOptions() = 0;
  // Copies Value into the carrier's editor options.
  virtual void SetEditorOptions(TFieldDefsEditorOptions *Value) = 0;
};

// The editor of a column and its settings. The lookup data set and source are
// references: a destroyed one reads as none. LookupSource reads the stored
// source as the owning definition's OnGetListSource may replace it, and
// LookupDataSet the stored data set, else the data set of LookupSource.
class TFieldDefsEditorOptions : public TPersistent, public IFieldDefsEditorOptions {
  Q_OBJECT
  Q_PROPERTY(JmFieldEnums::TJmEditorProps EditorProps READ EditorProps WRITE SetEditorProps)
  Q_PROPERTY(QStringList InitProps READ InitPropsList WRITE SetInitPropsList)
  Q_PROPERTY(bool AutoSelect READ AutoSelect WRITE SetAutoSelect)
  Q_PROPERTY(bool ImmediatePost READ ImmediatePost WRITE SetImmediatePost)
  Q_PROPERTY(JmFieldEnums::TJmEditDropDownListStyle DropDownListStyle READ DropDownListStyle WRITE SetDropDownListStyle)
  Q_PROPERTY(int DropDownWidth READ DropDownWidth WRITE SetDropDownWidth)
  Q_PROPERTY(int DropDownRows READ DropDownRows WRITE SetDropDownRows)
  Q_PROPERTY(bool DropDownSizeable READ DropDownSizeable WRITE SetDropDownSizeable)
  Q_PROPERTY(bool DropDownAutoWidth READ DropDownAutoWidth WRITE SetDropDownAutoWidth)
  Q_PROPERTY(QStringList ComboItems READ ComboItemsList WRITE SetComboItemsList)
  Q_PROPERTY(QStringList ComboValues READ ComboValuesList WRITE SetComboValuesList)
  Q_PROPERTY(QString LookupKeyFields READ LookupKeyFields WRITE SetLookupKeyFields)
  Q_PROPERTY(QString LookupListFieldNames READ LookupListFieldNames WRITE SetLookupListFieldNames)
  Q_PROPERTY(TDataSet *LookupDataSet READ LookupDataSet WRITE SetLookupDataSet)
  Q_PROPERTY(TDataSource *LookupSource READ LookupSource WRITE SetLookupSource)
  Q_PROPERTY(QString LookupImageIndexField READ LookupImageIndexField WRITE SetLookupImageIndexField)
  Q_PROPERTY(TComponent *ImageList READ ImageList WRITE SetImageList)
  Q_CLASSINFO("default:EditorProps", "epNone")
  Q_CLASSINFO("default:AutoSelect", "true")
  Q_CLASSINFO("default:ImmediatePost", "false")
  Q_CLASSINFO("default:DropDownListStyle", "jlsEditFixedList")
  Q_CLASSINFO("default:DropDownWidth", "0")
  Q_CLASSINFO("default:DropDownRows", "8")
  Q_CLASSINFO("default:DropDownSizeable", "false")
  Q_CLASSINFO("default:DropDownAutoWidth", "true")

public:
  explicit TFieldDefsEditorOptions(TFieldDefsItem *Item = nullptr, QObject *Parent = nullptr)
      : TPersistent(Parent), FItem(Item) {}

  TFieldDefsItem *Item() const { return FItem; }

  TJmEditorProps EditorProps() const { return FEditorProps; }
  void SetEditorProps(TJmEditorProps Value) { FEditorProps = Value; }
  TStringList &InitProps() { return FInitProps; }
  const TStringList &InitProps() const { return FInitProps; }
  QStringList InitPropsList() const { return FInitProps.ToStringList(); }
  void SetInitPropsList(const QStringList &Value) { SetLines(FInitProps, Value); }
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  bool ImmediatePost() const { return FImmediatePost; }
  void SetImmediatePost(bool Value) { FImmediatePost = Value; }
  TJmEditDropDownListStyle DropDownListStyle() const { return FDropDownListStyle; }
  void SetDropDownListStyle(TJmEditDropDownListStyle Value) { FDropDownListStyle = Value; }
  int DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(int Value) { FDropDownWidth = Value; }
  int DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(int Value) { FDropDownRows = Value; }
  bool DropDownSizeable() const { return FDropDownSizeable; }
  void SetDropDownSizeable(bool Value) { FDropDownSizeable = Value; }
  bool DropDownAutoWidth() const { return FDropDownAutoWidth; }
  void SetDropDownAutoWidth(bool Value) { FDropDownAutoWidth = Value; }
  TStringList &ComboItems() { return FComboItems; }
  QStringList ComboItemsList() const { return FComboItems.ToStringList(); }
  void SetComboItemsList(const QStringList &Value) { SetLines(FComboItems, Value); }
  TStringList &ComboValues() { return FComboValues; }
  QStringList ComboValuesList() const { return FComboValues.ToStringList(); }
  void SetComboValuesList(const QStringList &Value) { SetLines(FComboValues, Value); }
  const QString &LookupKeyFields() const { return FLookupKeyFields; }
  void SetLookupKeyFields(const QString &Value) { FLookupKeyFields = Value; }
  const QString &LookupListFieldNames() const { return FLookupListFieldNames; }
  void SetLookupListFieldNames(const QString &Value) { FLookupListFieldNames = Value; }
  TDataSet *LookupDataSet() const;
  void SetLookupDataSet(TDataSet *Value);
  TDataSource *LookupSource() const;
  void SetLookupSource(TDataSource *Value);
  const QString &LookupImageIndexField() const { return FLookupImageIndexField; }
  void SetLookupImageIndexField(const QString &Value) { FLookupImageIndexField = Value; }
  TComponent *ImageList() const { return FImageList; }
  void SetImageList(TComponent *Value) { FImageList = Value; }

  QString GetInitPropText(const QString &Name, const QString &Default) override;
  bool GetInitPropBool(const QString &Name, bool Default) override;
  int GetInitPropInt(const QString &Name, int Default) override;
  double GetInitPropFloat(const QString &Name, double Default) override;
  TFieldDefsEditorOptions *GetEditorOptions() override { return this; }
  void SetEditorOptions(TFieldDefsEditorOptions *Value) override { Assign(Value); }

  // From other editor options: every published value, the lookup data set
  // and source as their getters read them.
  void Assign(TPersistent *Source) override;

private:
  static void SetLines(TStringList &List, const QStringList &Lines);
  // The value of Name in InitProps; empty when missing.
  QString InitValue(const QString &Name) const;

  TFieldDefsItem *FItem;
  TJmEditorProps FEditorProps = epNone;
  TStringList FInitProps;
  bool FAutoSelect = true;
  bool FImmediatePost = false;
  TJmEditDropDownListStyle FDropDownListStyle = jlsEditFixedList;
  int FDropDownWidth = 0;
  int FDropDownRows = 8;
  bool FDropDownSizeable = false;
  bool FDropDownAutoWidth = true;
  TStringList FComboItems;
  TStringList FComboValues;
  QString FLookupKeyFields;
  QString FLookupListFieldNames;
  QPointer<TDataSet> FLookupDataSet;
  QPointer<TDataSource> FLookupSource;
  QString FLookupImageIndexField;
  QPointer<TComponent> FImageList;
};

// "True"/"False" (any case) or a number (0 is False); Default otherwise.
bool TextToBoolDef(const QString &Text, bool Default);
