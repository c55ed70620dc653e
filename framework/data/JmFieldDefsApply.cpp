// Field definitions and fields: reading a field into its definition, applying
// a definition to a field, and the collections' work over a data set.

#include "framework/data/JmFieldDefs.h"

#include "framework/data/JmFields.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/StringList.h"

namespace {

// The display format of a numeric or date-time (or time-stamp) field; False
// for other fields.
bool FormatOf(TField *Field, QString &Format) {
  // Format is written only on a match, so for other kinds of field the caller's value stays.
  if (auto *N = qobject_cast<TNumericField *>(Field)) {
    Format = N->DisplayFormat();
    return true;
  }
  if (auto *D = qobject_cast<TDateTimeField *>(Field)) {
    Format = D->DisplayFormat();
    return true;
  }
  return false;
}

// Sets the display format of a numeric or date-time (or time-stamp) field;
// False for other fields.
bool SetFormatOf(TField *Field, const QString &Format) {
  // String fields are not covered here; ApplyFormatsToField handles the framework's string field
  // itself.
  if (auto *N = qobject_cast<TNumericField *>(Field)) {
    N->SetDisplayFormat(Format);
    return true;
  }
  if (auto *D = qobject_cast<TDateTimeField *>(Field)) {
    D->SetDisplayFormat(Format);
    return true;
  }
  return false;
}

// Never replaces a handler that is already set. ReadFromField uses it from field to item and
// ApplyToField from item to field, so in both directions the receiver's own handler wins.
template <class TEvent> void TakeIfEmpty(TEvent &Target, const TEvent &Source) {
  if (!Target && Source)
    Target = Source;
}

} // namespace

// --- TFieldDefsItem and fields ----------------------------------------------------------

void TFieldDefsItem::ReadFromField(TField *Field) {
  if (!Field)
    return;
  // Must come first: a change of type may write a default Size and DisplayFormat, which the
  // field's real values then replace below. In the other order the defaults would win.
  SetDataType(Field->DataType());
  FFieldName = Field->FieldName();
  FFieldKind = Field->FieldKind();
  FReadOnly = Field->ReadOnly();
  SetVisible(Field->Visible());
  FSize = Field->Size();
  // This can move the item within its collection, so a caller must not rely on item positions
  // while reading. ReadFromFields walks the fields and finds each item by name.
  SetFieldIndex(Field->Index());
  FAlignment = Field->Alignment();
  SetDisplayLabel(Field->DisplayLabel());
  QString Format;
  // A field without a numeric or date-time format leaves the item's DisplayFormat alone.
  if (FormatOf(Field, Format))
    FDisplayFormat = Format;
  FDisplayWidth = Field->DisplayWidth();
  FTag = Field->Tag();
  if (qobject_cast<TNumericField *>(Field))
    FIsNumeric = true;
  TakeIfEmpty(OnChange, Field->OnChange);
  TakeIfEmpty(OnGetText, Field->OnGetText);
  TakeIfEmpty(OnSetText, Field->OnSetText);
  TakeIfEmpty(OnValidate, Field->OnValidate);
  FLookupDataSet = Field->LookupDataSet();
  FKeyFields = Field->KeyFields();
  FLookupKeyFields = Field->LookupKeyFields();
  FLookupResultField = Field->LookupResultField();
  FLookupCache = Field->LookupCache();
  FEditMask = Field->EditMask();
  FCustomConstraint = Field->CustomConstraint();
  FConstraintErrorMessage = Field->ConstraintErrorMessage();
  FImportedConstraint = Field->ImportedConstraint();
  FDefaultExpression = Field->DefaultExpression();
  FOrigin = Field->Origin();
  FProviderFlags = Field->ProviderFlags();
  // The framework's options are reached through interfaces that only some field classes implement;
  // for a plain field the casts give null and the item keeps its own options.
  if (auto *Options = dynamic_cast<IFieldDefsOptions *>(Field)) {
    FExtOptions->Assign(Options->GetExtOptions());
    // The options' own flag is the grid's; a hidden field stays hidden.
    FExtOptions->SetVisibleFlag(FExtOptions->VisibleFlag() && Field->Visible());
  }
  if (auto *Editor = dynamic_cast<IFieldDefsEditorOptions *>(Field))
    FEditorOptions->Assign(Editor->GetEditorOptions());
  if (auto *Time = dynamic_cast<ITimeModeField *>(Field))
    FTimeOptions->Assign(Time->GetTimeOptions());
  if (auto *Holder = dynamic_cast<INumericCalculatorHolder *>(Field))
    FNumericCalculator->Assign(Holder->GetNumericCalculator());
}

void TFieldDefsItem::ApplyToField(TField *Field, bool SetKind) {
  if (!Field)
    return;
  // Without SetKind the field keeps the kind it has.
  if (SetKind)
    Field->SetFieldKind(FFieldKind);
  Field->SetReadOnly(FReadOnly);
  Field->SetVisible(Visible());
  Field->SetIndex(FieldIndex());
  Field->SetAlignment(FAlignment);
  Field->SetDisplayLabel(DisplayLabel());
  Field->SetDisplayWidth(FDisplayWidth);
  // Has no effect on a string field, whose format is set only by ApplyFormatsToField.
  SetFormatOf(Field, FDisplayFormat);
  TakeIfEmpty(Field->OnChange, OnChange);
  TakeIfEmpty(Field->OnGetText, OnGetText);
  TakeIfEmpty(Field->OnSetText, OnSetText);
  TakeIfEmpty(Field->OnValidate, OnValidate);
  // Lookup settings are left alone while the data set is open. A field that belongs to no data set
  // yet does get them.
  if (!Field->DataSet() || !Field->DataSet()->Active()) {
    Field->SetLookupDataSet(FLookupDataSet);
    Field->SetKeyFields(FKeyFields);
    Field->SetLookupKeyFields(FLookupKeyFields);
    Field->SetLookupResultField(FLookupResultField);
    Field->SetLookupCache(FLookupCache);
  }
  Field->SetEditMask(FEditMask);
  Field->SetCustomConstraint(FCustomConstraint);
  Field->SetConstraintErrorMessage(FConstraintErrorMessage);
  Field->SetImportedConstraint(FImportedConstraint);
  Field->SetDefaultExpression(FDefaultExpression);
  Field->SetOrigin(FOrigin);
  Field->SetProviderFlags(FProviderFlags);
  Field->SetTag(FTag);
  if (auto *Time = dynamic_cast<ITimeModeField *>(Field)) {
    // The options go in before the mode, so the field already holds the new settings when the mode
    // is switched on or off.
    Time->SetTimeOptions(FTimeOptions);
    Time->SetTimeMode(FTimeOptions->Active());
  }
  if (auto *Holder = dynamic_cast<INumericCalculatorHolder *>(Field))
    Holder->SetNumericCalculator(FNumericCalculator);
  if (auto *Options = dynamic_cast<IFieldDefsOptions *>(Field))
    Options->SetExtOptions(FExtOptions);
  if (auto *Editor = dynamic_cast<IFieldDefsEditorOptions *>(Field))
    Editor->SetEditorOptions(FEditorOptions);
}

void TFieldDefsItem::ApplyFormatsToField(TField *Field) {
  if (!Field)
    return;
  // Tested first because SetFormatOf knows only numeric and date-time fields and would pass over a
  // string field.
  if (auto *Text = qobject_cast<TJStringField *>(Field))
    Text->SetDisplayFormat(FDisplayFormat);
  else
    SetFormatOf(Field, FDisplayFormat);
  Field->SetEditMask(FEditMask);
  if (auto *Time = dynamic_cast<ITimeModeField *>(Field)) {
    Time->SetTimeOptions(FTimeOptions);
    Time->SetTimeMode(FTimeOptions->Active());
  }
  if (auto *Holder = dynamic_cast<INumericCalculatorHolder *>(Field))
    Holder->SetNumericCalculator(FNumericCalculator);
}

// --- TPersistFieldDefsCollection --------------------------------------------------------------

TPersistFieldDefsCollection::TPersistFieldDefsCollection(TPersistent *AOwner, TCollectionItemClass ItemClass)
    : TCustomOwnedCollection(AOwner, std::move(ItemClass)) {}

// A linear search in which the first match wins. The empty name is refused up front, since unnamed
// items would otherwise match it.
TFieldDefsItem *TPersistFieldDefsCollection::FindByFieldName(const QString &Name) const {
  if (Name.isEmpty())
    return nullptr;
  for (int I = 0; I < Count(); ++I)
    if (GetItem(I)->FieldName().compare(Name, Qt::CaseInsensitive) == 0)
      return GetItem(I);
  return nullptr;
}

// Names come in collection order, and an item without a name adds an empty string.
void TPersistFieldDefsCollection::GetFieldNames(TStrings &List) const {
  for (int I = 0; I < Count(); ++I)
    List.Add(GetItem(I)->FieldName());
}

// The null answer makes ReadFromFields skip a field that has no item, so this class only updates
// definitions it already holds.
TFieldDefsItem *TPersistFieldDefsCollection::FindOrAdd(const QString &Name) {
  (void)Name;
  return nullptr;
}

// With StructureOnly a missing item may still be added through FindOrAdd, but no item takes any
// values from its field.
void TPersistFieldDefsCollection::ReadFromFields(TFields &Fields, bool StructureOnly) {
  for (int I = 0; I < Fields.Count(); ++I) {
    TField *Field = Fields[I];
    TFieldDefsItem *Item = FindByFieldName(Field->FieldName());
    if (!Item)
      Item = FindOrAdd(Field->FieldName());
    if (Item && !StructureOnly)
      Item->ReadFromField(Field);
  }
}

// The loop shared by ApplyFormats and ApplyToFields, which differ only in the call made for each
// matching pair.
template <class TApply> void TPersistFieldDefsCollection::ApplyEach(TFields &Fields, TApply Apply) {
  TDataSet *DataSet = Fields.DataSet();
  if (DataSet)
    DataSet->DisableControls();
  // Enables the controls again on every way out, so an exception from Apply does not leave the
  // data set's controls disabled.
  TScopeExit Enable([DataSet] {
    if (DataSet)
      DataSet->EnableControls();
  });
  // ApplyToField moves each field to its item's position, starting with the highest. With items A,
  // B, C and fields standing C, A, B, moving C to 2 gives A, B, C, and the moves of B to 1 and A
  // to 0 then change nothing.
  for (int I = Count() - 1; I >= 0; --I) {
    TFieldDefsItem *Item = GetItem(I);
    // An item without a name is not looked up and is marked like one whose field is missing.
    TField *Field = Item->FieldName().isEmpty() ? nullptr : Fields.FindField(Item->FieldName());
    if (!Field) {
      Item->SetNoExists(1);
      continue;
    }
    Apply(Item, Field);
    // Set only after Apply has returned; if it throws, the item keeps its earlier mark.
    Item->SetNoExists(0);
  }
}

void TPersistFieldDefsCollection::ApplyFormats(TFields &Fields) {
  ApplyEach(Fields, [](TFieldDefsItem *Item, TField *Field) { Item->ApplyFormatsToField(Field); });
}

void TPersistFieldDefsCollection::ApplyToFields(TFields &Fields, bool SetKind) {
  ApplyEach(Fields, [SetKind](TFieldDefsItem *Item, TField *Field) { Item->ApplyToField(Field, SetKind); });
}

// Does nothing at this level; TFieldDefsCollection overrides it with the real work.
void TPersistFieldDefsCollection::ReadFromDataSet(TDataSet *DataSet, bool Clear) {
  (void)DataSet;
  (void)Clear;
}

void TPersistFieldDefsCollection::ApplyToDataSet(TDataSet *DataSet) { (void)DataSet; }

void TPersistFieldDefsCollection::ApplyToFieldsAuto(TFields &Fields, bool SetKind) {
  TDataSet *DataSet = Fields.DataSet();
  // Here the kinds are applied whatever SetKind says; the argument matters only for persistent
  // fields.
  if (DataSet && DataSet->DefaultFields()) {
    ApplyToFields(Fields, true);
    return;
  }
  // SetKind is passed as StructureOnly and so decides which side wins. Take an item of width 30
  // and a field of width 10: with true the item is not read and the field becomes 30; with false
  // the item first takes 10 and the field stays at 10.
  ReadFromFields(Fields, SetKind);
  ApplyToFields(Fields, false);
}

void TPersistFieldDefsCollection::AdjustFieldDefs(TFieldDefs &FieldDefs) {
  // Without this return an empty collection would match no definition, and every column would be
  // hidden.
  if (Count() == 0)
    return;
  // An item named "*" acts as a wildcard: columns without an item of their own are then not
  // hidden.
  const bool AllVisible = FindByFieldName(QStringLiteral("*")) != nullptr;
  for (int I = FieldDefs.Count() - 1; I >= 0; --I) {
    TFieldDef *Def = FieldDefs[I];
    TFieldDefsItem *Item = FindByFieldName(Def->Name());
    if (!Item) {
      if (!AllVisible)
        Def->SetHiddenCol(true);
      continue;
    }
    // The type as it is: the item's other values stay.
    Item->FDataType = Def->DataType();
    // Sizes only grow. With an item Size of 50, a definition of 30 is raised to 50 while one of 80
    // stays at 80; an item Size of 0 or less changes nothing.
    if ((Def->DataType() == ftString || Def->DataType() == ftWideString) && Item->Size() > 0 &&
        Def->Size() < Item->Size())
      Def->SetSize(Item->Size());
  }
}

// --- TFieldDefsCollection --------------------------------------------------------------------

TFieldDefsItem *TFieldDefsCollection::FindOrAdd(const QString &Name) {
  // Looking first keeps names unique, letter case aside. An empty name is never found, so each
  // call with one adds another item.
  if (TFieldDefsItem *Item = FindByFieldName(Name))
    return Item;
  TFieldDefsItem *Item = Add();
  Item->SetFieldName(Name);
  return Item;
}

void TFieldDefsCollection::ReadFromDataSet(TDataSet *DataSet, bool Clear) {
  if (!DataSet)
    return;
  // The parameter hides the method of the same name, hence the explicit this. Clearing drops the
  // items with all their settings and handlers; without it, items whose fields are gone remain and
  // matching ones are updated in place.
  if (Clear)
    this->Clear();
  ReadFromFields(DataSet->Fields(), false);
}

// Passes false for the kinds, so the fields of the data set keep theirs.
void TFieldDefsCollection::ApplyToDataSet(TDataSet *DataSet) {
  if (DataSet)
    ApplyToFields(DataSet->Fields(), false);
}

void TFieldDefsCollection::CreateAggregateFields(TDataSet *DataSet) {
  if (!DataSet || DataSet->Active())
    return;
  // The count is read again on each round, and the loop ends because a freed field leaves the
  // list. Existing aggregate fields go first, so their names are free for the new ones.
  while (DataSet->AggFields().Count() > 0)
    DataSet->AggFields()[DataSet->AggFields().Count() - 1]->Free();
  // Looks among the ordinary and the aggregate fields, so names given earlier in the loop below
  // count as taken too.
  auto Taken = [DataSet](const QString &Name) {
    return DataSet->FindField(Name) || DataSet->AggFields().FindField(Name);
  };
  for (int I = 0; I < Count(); ++I) {
    TFieldDefsItem *Item = GetItem(I);
    const TFieldDefsSummaryOptions *Summary = Item->SummaryOptions();
    if (Item->FieldName().isEmpty() || !Summary->AggActive())
      continue;
    // The prefix is the same for every footer kind. An item "Price" gives "SUMPrice", or "_Price"
    // if that is taken, even when the expression is an average.
    QString Name = QStringLiteral("SUM") + Item->FieldName();
    if (Taken(Name)) {
      Name = QLatin1Char('_') + Item->FieldName();
      if (Taken(Name))
        continue;
    }
    // An explicit expression wins, and the footer kind is then not looked at.
    QString Expression = Summary->AggExpression();
    if (Expression.isEmpty()) {
      switch (Summary->FooterKind()) {
      case jskSum:
        Expression = QStringLiteral("SUM(%1)").arg(Item->FieldName());
        break;
      case jskMin:
        Expression = QStringLiteral("MIN(%1)").arg(Item->FieldName());
        break;
      case jskMax:
        Expression = QStringLiteral("MAX(%1)").arg(Item->FieldName());
        break;
      case jskCount:
        // Counts records, so the item's field name plays no part in the expression.
        Expression = QStringLiteral("COUNT(*)");
        break;
      case jskAverage:
        Expression = QStringLiteral("AVG(%1)").arg(Item->FieldName());
        break;
      case jskNone:
        break;
      }
    }
    // Reached with an empty text when there is neither an explicit expression nor a footer kind
    // that supplies one; no field is created then.
    if (Expression.isEmpty())
      continue;
    TAggregateField *Field = CreateAggregateField(DataSet, Name, Item->DisplayLabel(), Expression);
    Field->SetDisplayFormat(Summary->FooterFormat().isEmpty() ? Item->DisplayFormat() : Summary->FooterFormat());
    // Switched on last, once the expression and the format are in place.
    Field->SetActive(true);
  }
}
