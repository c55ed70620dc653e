/*
 * Holds the editable definition of a cube: its options, its list of dimensions and summaries, and
 * the lookup data sets these draw on. Each object finds its cube through a stored pointer or its
 * owning collection, and copes with having none. Three of the options can change only while the
 * cube is inactive. Lookup data sets are referenced, not owned, and dropping one also clears the
 * field names that belong to it. The searches scan the list from the start, so the first match
 * wins.
 */
#include "cube/engine/xhDimMap.h"

#include "cube/engine/xhCubeError.h"
#include "cube/engine/xhVorantis.h"
#include "platform/rtl/TextCompare.h"

// --- TVorantisOptions

TVorantisOptions::TVorantisOptions(TCustomVorantis *Cube) : FCube(Cube) {}

// Options without a cube count as inactive, so they can be written freely.
bool TVorantisOptions::CubeActive() const { return FCube && FCube->Active(); }

// While the cube is active the new value is dropped silently; a caller that must know has to read
// the property back.
void TVorantisOptions::SetLookupHasntTheValue(TLookupHasntTheValue Value) {
  if (!CubeActive())
    FLookupHasntTheValue = Value;
}

void TVorantisOptions::SetDupDimensionTableID(TDupDimensionTableID Value) {
  if (!CubeActive())
    FDupDimensionTableID = Value;
}

void TVorantisOptions::SetEditable(bool Value) {
  if (!CubeActive())
    FEditable = Value;
}

// Copies through the setters, so an active target cube keeps its own values for the guarded
// options.
void TVorantisOptions::Assign(TPersistent *Source) {
  if (auto *S = qobject_cast<TVorantisOptions *>(Source)) {
    SetShowProgressBar(S->ShowProgressBar());
    SetLookupHasntTheValue(S->LookupHasntTheValue());
    SetDupDimensionTableID(S->DupDimensionTableID());
    SetDimMemberIsNull(S->DimMemberIsNull());
    SetEditable(S->Editable());
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent *TVorantisOptions::GetOwner() const { return FCube; }

// --- TDimCollectionItem

TDimCollectionItem::TDimCollectionItem(TCollection *Collection) : TCollectionItem(Collection) {}

// Asks the cube to be notified when the data set is freed, since only a plain pointer is kept
// here. Null clears the field names; switching to another data set keeps them.
void TDimCollectionItem::SetLookupDataSet(TDataSet *Value) {
  if (Value) {
    if (auto *C = qobject_cast<TDimCollection *>(Collection()); C && C->Cube())
      Value->FreeNotification(C->Cube());
  } else {
    FID_Field.clear();
    FName_Field.clear();
  }
  FLookupDataSet = Value;
}

void TDimCollectionItem::Assign(TPersistent *Source) {
  if (auto *S = qobject_cast<TDimCollectionItem *>(Source)) {
    // Must come before the field names: a null data set clears them, which would wipe values
    // already copied.
    SetLookupDataSet(S->LookupDataSet());
    FID_Field = S->FID_Field;
    FName_Field = S->FName_Field;
    FFormatString = S->FFormatString;
    FFieldName = S->FFieldName;
    return;
  }
  TCollectionItem::Assign(Source);
}

TDimCollection::TDimCollection(TCustomVorantis *Cube)
    : TOwnedCollection(Cube, TCollectionItemClass::Of<TDimCollectionItem>()), FCube(Cube) {}

// --- TDimSum

TDimSum::TDimSum(TCollection *Collection) : TCollectionItem(Collection) {}

TDimSum::~TDimSum() { delete FDimCollection; }

// Null when the item is not in a TDimSums collection.
TCustomVorantis *TDimSum::Cube() const {
  auto *Sums = qobject_cast<TDimSums *>(Collection());
  return Sums ? Sums->Cube() : nullptr;
}

void TDimSum::SetLookupDataSet(TDataSet *Value) {
  if (Value) {
    if (TCustomVorantis *C = Cube())
      Value->FreeNotification(C);
  } else {
    FID_Field.clear();
    FParentID_Field.clear();
    FDefaultAttribute.clear();
    FAttributes.clear();
  }
  FLookupDataSet = Value;
}

// Created on first call and deleted by the destructor; callers must not free it.
TDimCollection *TDimSum::DimCollection() {
  if (!FDimCollection)
    FDimCollection = new TDimCollection(Cube());
  return FDimCollection;
}

void TDimSum::SetDefaultAttribute(const QString &Value) {
  if (Value == FDefaultAttribute)
    return;
  FDefaultAttribute = Value;
  // Keeps the default in the attribute list by putting a missing one in front: with "City; Zip"
  // and the new default "Region" the list becomes "Region; City; Zip". An empty value clears the
  // default but leaves the list alone.
  if (!Value.isEmpty() && ListItemPosition(Value, FAttributes) < 0)
    FAttributes = FAttributes.isEmpty() ? Value : Value + QStringLiteral("; ") + FAttributes;
}

void TDimSum::Assign(TPersistent *Source) {
  auto *S = qobject_cast<TDimSum *>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  FBaseFieldName = S->FBaseFieldName;
  FBaseFieldType = S->FBaseFieldType;
  FBaseFieldKind = S->FBaseFieldKind;
  FDisplayName = S->FDisplayName;
  FDimSumType = S->FDimSumType;
  // Precedes the key and attribute fields because a null data set clears them.
  SetLookupDataSet(S->FLookupDataSet);
  FID_Field = S->FID_Field;
  FParentID_Field = S->FParentID_Field;
  FDimGroup = S->FDimGroup;
  FTotalAppearance = S->FTotalAppearance;
  FComposite = S->FComposite;
  FComposedFields = S->FComposedFields;
  FAttributes = S->FAttributes;
  // Written directly, since the setter could add to the list just copied.
  FDefaultAttribute = S->FDefaultAttribute;
  FSortType = S->FSortType;
  FRangeBased = S->FRangeBased;
  FRangeMemberCount = S->FRangeMemberCount;
  FRangeTransformMethod = S->FRangeTransformMethod;
  FDefaultFormat = S->FDefaultFormat;
  FAvailableMembers = S->FAvailableMembers;
  FAvailableMembers_Field = S->FAvailableMembers_Field;
}

// --- TDimSums

TDimSums::TDimSums(TCustomVorantis *Cube)
    : TOwnedCollection(Cube, TCollectionItemClass::Of<TDimSum>()), FCube(Cube) {}

// Skips composite and range-based entries, which may carry the same base field name.
TDimSum *TDimSums::FindPlainField(const QString &BaseFieldName) const {
  for (int I = 0; I < Count(); ++I) {
    TDimSum *D = Items(I);
    if (!D->Composite() && !D->RangeBased() && WideSameText(D->BaseFieldName(), BaseFieldName))
      return D;
  }
  return nullptr;
}

// Name and type must both match; -1 if none does.
int TDimSums::IndexOfField(const QString &BaseFieldName, TFieldType FieldType) const {
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->BaseFieldType() == FieldType && WideSameText(Items(I)->BaseFieldName(), BaseFieldName))
      return I;
  return -1;
}

TDimSum *TDimSums::FindSummary(const QString &BaseFieldName) const {
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->DimSumType() == dsSummary && WideSameText(Items(I)->BaseFieldName(), BaseFieldName))
      return Items(I);
  return nullptr;
}

// Composites are matched by display name, not by base field.
TDimSum *TDimSums::FindComposite(const QString &DisplayName) const {
  for (int I = 0; I < Count(); ++I) {
    TDimSum *D = Items(I);
    if (D->DimSumType() == dsDimension && D->Composite() && WideSameText(D->DisplayName(), DisplayName))
      return D;
  }
  return nullptr;
}

int TDimSums::DimensionCount() const {
  int N = 0;
  for (int I = 0; I < Count(); ++I)
    N += Items(I)->DimSumType() == dsDimension;
  return N;
}

int TDimSums::SummaryCount() const {
  int N = 0;
  for (int I = 0; I < Count(); ++I)
    N += Items(I)->DimSumType() == dsSummary;
  return N;
}
