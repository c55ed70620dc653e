/*
 * Copies the option groups of a column and turns the editor's textual settings into typed values.
 * Each Assign takes a source of its own class and passes other sources to TPersistent. Hidden is a
 * cached result, so code that changes the flags behind it must refresh it afterwards. Typed reads
 * go from the stored lines through InitValue to a parser, and fall back to the caller's Default.
 */
#include "framework/data/JmFieldOptions.h"

#include "framework/data/JmFieldDefs.h"
#include "platform/rtl/FloatText.h"

// --- TFieldDefsOptions --------------------------------------------------------------

void TFieldDefsOptions::SetNeverVisible(bool Value) {
  // Hidden can stay true after this is cleared: with IsSystemField set, NeverVisible() still
  // answers true.
  FNeverVisible = Value;
  UpdateHidden();
}

void TFieldDefsOptions::SetIsSystemField(bool Value) {
  FIsSystemField = Value;
  UpdateHidden();
}

void TFieldDefsOptions::Assign(TPersistent *Source) {
  auto *Other = qobject_cast<TFieldDefsOptions *>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // Without this exit, a never-visible column assigned to itself would lose its visible flag
  // below.
  if (Other == this)
    return;
  FCustomizing = Other->FCustomizing;
  FEditing = Other->FEditing;
  FFooter = Other->FFooter;
  FFocusing = Other->FFocusing;
  FIncSearch = Other->FIncSearch;
  FMoving = Other->FMoving;
  FShowEditButtons = Other->FShowEditButtons;
  FSorting = Other->FSorting;
  FGrouping = Other->FGrouping;
  FNeverVisible = Other->FNeverVisible;
  FIsSystemField = Other->FIsSystemField;
  FVisible = Other->FVisible && !Other->NeverVisible();
  // Must follow the copies of FNeverVisible and FIsSystemField, which bypass the setters and from
  // which Hidden is computed.
  UpdateHidden();
}

// --- TFieldDefsSummaryOptions ----------------------------------------------------------

void TFieldDefsSummaryOptions::Assign(TPersistent *Source) {
  auto *Other = qobject_cast<TFieldDefsSummaryOptions *>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  FAggActive = Other->FAggActive;
  FAggExpression = Other->FAggExpression;
  FFooterFormat = Other->FFooterFormat;
  FFooterKind = Other->FFooterKind;
  FGroupFooterFormat = Other->FGroupFooterFormat;
  FGroupFooterKind = Other->FGroupFooterKind;
  FGroupFormat = Other->FGroupFormat;
  FGroupKind = Other->FGroupKind;
  FAlignHorz = Other->FAlignHorz;
  FMultiLine = Other->FMultiLine;
}

// --- TFieldDefsEditorOptions -----------------------------------------------------------

void TFieldDefsEditorOptions::SetLines(TStringList &List, const QStringList &Lines) {
  // AddStrings appends, so the old lines have to go first.
  List.Clear();
  List.AddStrings(Lines);
}

TDataSet *TFieldDefsEditorOptions::LookupDataSet() const {
  // A stored data set wins, and OnGetListSource is then not called.
  if (FLookupDataSet)
    return FLookupDataSet;
  TDataSource *Source = LookupSource();
  return Source ? Source->DataSet() : nullptr;
}

void TFieldDefsEditorOptions::SetLookupDataSet(TDataSet *Value) { FLookupDataSet = Value; }

TDataSource *TFieldDefsEditorOptions::LookupSource() const {
  TDataSource *Source = FLookupSource;
  // The handler works on the local Source, so its replacement is returned but not stored, and it
  // runs again at the next read.
  if (FItem && FItem->OnGetListSource)
    FItem->OnGetListSource(FItem, FItem, Source);
  return Source;
}

void TFieldDefsEditorOptions::SetLookupSource(TDataSource *Value) { FLookupSource = Value; }

QString TFieldDefsEditorOptions::InitValue(const QString &Name) const {
  const int Index = FInitProps.IndexOfName(Name);
  return Index < 0 ? QString() : FInitProps.ValueFromIndex(Index);
}

QString TFieldDefsEditorOptions::GetInitPropText(const QString &Name, const QString &Default) {
  const QString Value = InitValue(Name);
  // A line with a name but no value gives Default too, since InitValue answers empty in both
  // cases.
  return Value.isEmpty() ? Default : Value;
}

bool TFieldDefsEditorOptions::GetInitPropBool(const QString &Name, bool Default) {
  return TextToBoolDef(InitValue(Name), Default);
}

int TFieldDefsEditorOptions::GetInitPropInt(const QString &Name, int Default) {
  int Value;
  // Value is uninitialised until the parse succeeds, so it may be read only then. " 12 " gives 12,
  // "abc" gives Default.
  return TryStrToInt(InitValue(Name).trimmed(), Value) ? Value : Default;
}

double TFieldDefsEditorOptions::GetInitPropFloat(const QString &Name, double Default) {
  double Value;
  return TryStrToFloat(InitValue(Name), Value) ? Value : Default;
}

void TFieldDefsEditorOptions::Assign(TPersistent *Source) {
  auto *Other = qobject_cast<TFieldDefsEditorOptions *>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // Assigning to itself would otherwise store the resolved lookup data set and source over the
  // stored ones.
  if (Other == this)
    return;
  FEditorProps = Other->FEditorProps;
  FInitProps.Assign(Other->FInitProps);
  FAutoSelect = Other->FAutoSelect;
  FImmediatePost = Other->FImmediatePost;
  FDropDownListStyle = Other->FDropDownListStyle;
  FDropDownWidth = Other->FDropDownWidth;
  FDropDownRows = Other->FDropDownRows;
  FDropDownSizeable = Other->FDropDownSizeable;
  FDropDownAutoWidth = Other->FDropDownAutoWidth;
  FComboItems.Assign(Other->FComboItems);
  FComboValues.Assign(Other->FComboValues);
  FLookupKeyFields = Other->FLookupKeyFields;
  FLookupListFieldNames = Other->FLookupListFieldNames;
  // Stores the resolved data set: if the source had just a lookup source, the copy now holds that
  // source's current data set and no longer follows a later change of it. FItem is not copied, so
  // this object's own definition keeps answering its later reads.
  FLookupDataSet = Other->LookupDataSet();
  FLookupSource = Other->LookupSource();
  FLookupImageIndexField = Other->FLookupImageIndexField;
  FImageList = Other->FImageList;
}

bool TextToBoolDef(const QString &Text, bool Default) {
  const QString T = Text.trimmed();
  // The words are tried before the number: " true " gives true, "0" false, "2" true, and "yes"
  // gives Default.
  if (T.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  if (T.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    return false;
  double Number;
  if (TryStrToFloat(T, Number))
    return Number != 0;
  return Default;
}
