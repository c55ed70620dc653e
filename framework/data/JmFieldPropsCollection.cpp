/*
 * Moves column settings between a data set's fields and collection items, in both directions.
 * Reading from a data set clears the items and adds one per field, in field order; applying finds
 * the field with each item's name and writes the item's values to it. Aggregate items add an
 * expression, an active flag and the name of a linked field, which is carried through the
 * aggregate's Tag as position + 1. Items and fields meet by name alone, so an item without a
 * matching field is skipped when applied.
 */
#include "framework/data/JmFieldPropsCollection.h"

#include "framework/data/JmFieldDefs.h"
#include "framework/data/JmFields.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/TextCompare.h"

namespace {

// The display format of the fields that have one the items keep.
bool GetFieldFormat(const TField *Field, QString &Format) {
  if (const auto *N = qobject_cast<const TNumericField *>(Field)) {
    Format = N->DisplayFormat();
    return true;
  }
  if (const auto *D = qobject_cast<const TDateTimeField *>(Field)) {
    Format = D->DisplayFormat();
    return true;
  }
  // Format is left as it was. ReadFromField ignores the result, so an item re-read from another
  // kind of field keeps the format it already had.
  return false;
}

void SetFieldFormat(TField *Field, const QString &Format) {
  if (auto *N = qobject_cast<TNumericField *>(Field))
    N->SetDisplayFormat(Format);
  else if (auto *D = qobject_cast<TDateTimeField *>(Field))
    D->SetDisplayFormat(Format);
}

} // namespace

TFieldPropsItem::TFieldPropsItem(TCollection *Collection) : TCollectionItem(Collection) {}

void TFieldPropsItem::SetFieldIndex(int Value) {
  if (Value == FFieldIndex)
    return;
  // Stored even when it is no position of the collection: among 3 items a value of 5 is kept and
  // the item stays put. The value is set before the move, and the early return above means that
  // setting the same value again never moves the item.
  FFieldIndex = Value;
  if (Collection() && Index() >= 0 && Value >= 0 && Value < Collection()->Count() && Value != Index())
    SetIndex(Value);
}

QString TFieldPropsItem::DisplayLabel() const { return RepairDisplayLabel(FDisplayLabel); }

void TFieldPropsItem::SetDisplayLabel(const QString &Value) { FDisplayLabel = RepairDisplayLabel(Value); }

void TFieldPropsItem::ReadFromField(TField *Field) {
  if (!Field)
    return;
  FFieldName = Field->FieldName();
  FReadOnly = Field->ReadOnly();
  FVisible = Field->Visible();
  FSize = Field->Size();
  // Written directly, since SetFieldIndex could move the item while ReadFromFields is still
  // filling the collection.
  FFieldIndex = Field->Index();
  FAlignment = Field->Alignment();
  SetDisplayLabel(Field->DisplayLabel());
  GetFieldFormat(Field, FDisplayFormat);
  FDisplayWidth = Field->DisplayWidth();
  FTag = Field->Tag();
  FIsNumeric = qobject_cast<const TNumericField *>(Field) != nullptr;
}

void TFieldPropsItem::ApplyToField(TField *Field) {
  if (!Field)
    return;
  Field->SetReadOnly(FReadOnly);
  Field->SetVisible(FVisible);
  Field->SetIndex(FFieldIndex);
  Field->SetAlignment(FAlignment);
  Field->SetDisplayLabel(DisplayLabel());
  Field->SetDisplayWidth(FDisplayWidth);
  SetFieldFormat(Field, FDisplayFormat);
  Field->SetTag(FTag);
}

void TFieldPropsItem::Assign(TPersistent *Source) {
  auto *S = qobject_cast<TFieldPropsItem *>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  TUpdateScope<TCollection> Update(Collection());
  FFieldName = S->FFieldName;
  // A direct write again: the copy takes over the stored position but the item keeps its place in
  // its own collection.
  FFieldIndex = S->FFieldIndex;
  FAlignment = S->FAlignment;
  FDisplayLabel = S->FDisplayLabel;
  FDisplayFormat = S->FDisplayFormat;
  FDisplayWidth = S->FDisplayWidth;
  FSize = S->FSize;
  FReadOnly = S->FReadOnly;
  FVisible = S->FVisible;
}

void TAggFieldPropsItem::ReadFromField(TField *Field) {
  TFieldPropsItem::ReadFromField(Field);
  auto *Agg = qobject_cast<TAggregateField *>(Field);
  if (!Agg || (Agg->FieldKind() != fkData && Agg->FieldKind() != fkAggregate))
    return;
  FAggExpression = Agg->Expression();
  FAggActive = Agg->Active();
  SetDisplayFormat(Agg->DisplayFormat());
  // Cleared first, so a Tag outside 1..FieldCount leaves no stale link. Tag 3 names Fields()[2]; 0
  // means no linked field.
  FLinkedFieldName.clear();
  if (TDataSet *D = Agg->DataSet(); D && Agg->Tag() >= 1 && Agg->Tag() <= D->FieldCount())
    FLinkedFieldName = D->Fields()[Agg->Tag() - 1]->FieldName();
}

void TAggFieldPropsItem::ApplyToField(TField *Field) {
  TFieldPropsItem::ApplyToField(Field);
  auto *Agg = qobject_cast<TAggregateField *>(Field);
  // On an open data set just the common properties above are applied. An aggregate without a data
  // set counts as closed.
  if (!Agg || (Agg->DataSet() && Agg->DataSet()->Active()))
    return;
  Agg->SetExpression(FAggExpression);
  auto *Owner = qobject_cast<TPersistFieldPropsCollection *>(Collection());
  // With ApplyAggActive off, or in another kind of collection, Active stays as it is; fields newly
  // made by TAggFieldPropsCollection::ApplyToDataSet then remain active whatever FAggActive says.
  if (Owner && Owner->ApplyAggActive)
    Agg->SetActive(FAggActive);
  Agg->SetDisplayFormat(DisplayFormat());
}

void TAggFieldPropsItem::Assign(TPersistent *Source) {
  // The own values go first, so they are in place when the base's update scope closes. A plain
  // TFieldPropsItem as source still supplies the common ones.
  if (auto *S = qobject_cast<TAggFieldPropsItem *>(Source)) {
    FAggActive = S->FAggActive;
    FAggExpression = S->FAggExpression;
    FLinkedFieldName = S->FLinkedFieldName;
  }
  TFieldPropsItem::Assign(Source);
}

// ---------------------------------------------------------------------------
// Collections

int TPersistFieldPropsCollection::IndexOfField(const QString &Name) const {
  for (int I = 0; I < Count(); ++I)
    if (SameText(GetItem(I)->FieldName(), Name))
      return I;
  return -1;
}

TFieldPropsItem *TPersistFieldPropsCollection::FindField(const QString &Name) const {
  const int I = IndexOfField(Name);
  return I < 0 ? nullptr : GetItem(I);
}

// Appends without clearing: a second call gives two items per name, of which IndexOfField finds
// the first. ReadFromField is virtual, so aggregate items read their extra values here too.
void TPersistFieldPropsCollection::ReadFromFields(TFields &Fields) {
  TUpdateScope<TCollection> Update(this);
  for (int I = 0; I < Fields.Count(); ++I)
    Add()->ReadFromField(Fields[I]);
}

void TPersistFieldPropsCollection::ApplyToFields(TFields &Fields) {
  TControlsScope Controls(Fields.DataSet());
  // Setting a field's position shifts its neighbours. When the items cover the fields in position
  // order, going backwards fixes the highest position first and later moves stay below it: C,B,A
  // becomes B,A,C after placing C at 2, then A,B,C after placing B at 1.
  for (int I = Count() - 1; I >= 0; --I)
    if (TField *F = Fields.FindField(GetItem(I)->FieldName()))
      GetItem(I)->ApplyToField(F);
}

void TPersistFieldPropsCollection::ReadFromDataSet(TDataSet *DataSet) {
  if (!DataSet)
    return;
  TUpdateScope<TCollection> Update(this);
  Clear();
  ReadFromFields(DataSet->Fields());
}

void TPersistFieldPropsCollection::ApplyToDataSet(TDataSet *DataSet) {
  if (DataSet)
    ApplyToFields(DataSet->Fields());
}

void TAggFieldPropsCollection::ReadFromDataSet(TDataSet *DataSet) {
  if (!DataSet)
    return;
  for (int I = 0; I < Count(); ++I) {
    const TAggFieldPropsItem *Item = GetItem(I);
    const TField *Linked = Item->LinkedFieldName().isEmpty() ? nullptr : DataSet->FindField(Item->LinkedFieldName());
    // The old items must stamp the Tags before Clear drops their link names. If the linked field
    // moved from position 2 to 5, Tag becomes 6 and the re-read finds Fields()[5]; the old Tag 3
    // would name whichever field now stands at 2.
    if (TField *Agg = Linked ? DataSet->AggFields().FindField(Item->FieldName()) : nullptr)
      Agg->SetTag(Linked->Index() + 1);
  }
  TUpdateScope<TCollection> Update(this);
  Clear();
  ReadFromFields(DataSet->AggFields());
}

void TAggFieldPropsCollection::ApplyToDataSet(TDataSet *DataSet) {
  if (!DataSet)
    return;
  if (!DataSet->Active()) {
    // The pointers are gathered first because a freed field leaves AggFields, which would shift
    // the indexes during the walk.
    std::vector<TField *> Fields;
    for (int I = 0; I < DataSet->AggFields().Count(); ++I)
      Fields.push_back(DataSet->AggFields()[I]);
    for (TField *F : Fields)
      F->Free();
    for (int I = 0; I < Count(); ++I) {
      const TAggFieldPropsItem *Item = GetItem(I);
      if (Item->FieldName().isEmpty())
        continue;
      if (TAggregateField *F =
              CreateAggregateField(DataSet, Item->FieldName(), Item->DisplayLabel(), Item->AggExpression()))
        F->SetActive(true);
    }
  }
  ApplyToFields(DataSet->AggFields());
}
