/*
 * Keeps index definitions and reports edits through the list's callbacks. A setter that really
 * alters a value calls Changed(false), which reaches the list's Update(Item) and from there
 * OnChange; a removal goes through Notify to OnDeleting. Add and Assign make several edits inside
 * BeginUpdate and EndUpdate, so the listener gets one report for the list instead of one per
 * field.
 */
#include "platform/data/IndexDefs.h"

#include "platform/data/DB.h"
#include "platform/data/Fields.h"
#include "platform/rtl/TextCompare.h"

namespace {

// Compares whole names: in "LastName;City", "city" is found but "Name" is not.
bool ListHolds(const QString &List, const QString &Name) {
  for (const QString &Item : SplitFieldNames(List))
    if (SameText(Item, Name))
      return true;
  return false;
}

} // namespace

TIndexDef::TIndexDef(TCollection *Collection) : TCollectionItem(Collection) {}

void TIndexDef::SetName(const QString &Value) {
  if (FName == Value)
    return;
  FName = Value;
  Changed(false);
}

void TIndexDef::SetFields(const QString &Value) {
  if (FFields == Value)
    return;
  FFields = Value;
  Changed(false);
}

void TIndexDef::SetDescFields(const QString &Value) {
  if (FDescFields == Value)
    return;
  FDescFields = Value;
  Changed(false);
}

void TIndexDef::SetCaseInsFields(const QString &Value) {
  if (FCaseInsFields == Value)
    return;
  FCaseInsFields = Value;
  Changed(false);
}

void TIndexDef::SetExpression(const QString &Value) {
  if (FExpression == Value)
    return;
  FExpression = Value;
  Changed(false);
}

void TIndexDef::SetOptions(TIndexOptions Value) {
  if (FOptions == Value)
    return;
  FOptions = Value;
  Changed(false);
}

// The option decides for every field, even one missing from FDescFields; the list is read only
// when the flag is clear.
bool TIndexDef::IsDescending(const QString &FieldName) const {
  return (FOptions & ixDescending) || ListHolds(FDescFields, FieldName);
}

bool TIndexDef::IsCaseInsensitive(const QString &FieldName) const {
  return (FOptions & ixCaseInsensitive) || ListHolds(FCaseInsFields, FieldName);
}

void TIndexDef::Assign(TPersistent *Source) {
  auto *S = qobject_cast<TIndexDef *>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  if (S == this)
    return;
  // The values are copied past the setters, so the single Changed call below does the reporting; a
  // definition without a collection has no bracket to open.
  TCollection *C = Collection();
  if (C)
    C->BeginUpdate();
  FName = S->FName;
  FFields = S->FFields;
  FDescFields = S->FDescFields;
  FCaseInsFields = S->FCaseInsFields;
  FExpression = S->FExpression;
  FSource = S->FSource;
  FOptions = S->FOptions;
  FGroupingLevel = S->FGroupingLevel;
  Changed(false);
  if (C)
    C->EndUpdate();
}

TIndexDefs::TIndexDefs(TPersistent *Owner) : TOwnedCollection(Owner, TCollectionItemClass::Of<TIndexDef>()) {}

TIndexDefs::~TIndexDefs() {
  // The owner is going too: it must hear nothing more.
  OnChange = nullptr;
  OnDeleting = nullptr;
}

TIndexDef *TIndexDefs::Add(const QString &Name, const QString &Fields, TIndexOptions Options) {
  BeginUpdate();
  TIndexDef *Def = nullptr;
  try {
    Def = AddIndexDef();
    Def->SetName(Name);
    Def->SetFields(Fields);
    Def->SetOptions(Options);
  } catch (...) {
    // The bracket is closed on failure too, otherwise the list would stay in its update state and
    // stop reporting changes.
    EndUpdate();
    throw;
  }
  EndUpdate();
  return Def;
}

int TIndexDefs::IndexOf(const QString &Name) const {
  for (int I = 0; I < Count(); ++I)
    if (SameText(GetItem(I)->Name(), Name))
      return I;
  return -1;
}

TIndexDef *TIndexDefs::FindIndexDef(const QString &Name) const {
  const int I = IndexOf(Name);
  return I < 0 ? nullptr : GetItem(I);
}

TIndexDef *TIndexDefs::Find(const QString &Name) const {
  TIndexDef *Def = FindIndexDef(Name);
  if (!Def)
    DatabaseError(QStringLiteral("Index '%1' not found").arg(Name), qobject_cast<const TComponent *>(GetOwner()));
  return Def;
}

TIndexDef *TIndexDefs::GetIndexForFields(const QString &Fields, bool CaseInsensitive) const {
  for (int I = 0; I < Count(); ++I) {
    TIndexDef *Def = GetItem(I);
    // The lists are compared as whole texts, so "A;B" does not match "B;A".
    if (!SameText(Def->Fields(), Fields))
      continue;
    // Only the option counts here, not CaseInsFields; without CaseInsensitive, a definition that
    // ignores letter case still matches.
    if (CaseInsensitive && !(Def->Options() & ixCaseInsensitive))
      continue;
    return Def;
  }
  return nullptr;
}

void TIndexDefs::Update() { FUpdated = true; }

void TIndexDefs::Update(TCollectionItem *Item) {
  // A reported change drops the mark even when nobody listens; a nil Item stays nil through the
  // cast.
  FUpdated = false;
  if (OnChange)
    OnChange(static_cast<TIndexDef *>(Item));
}

void TIndexDefs::Notify(TCollectionItem *Item, TCollectionNotification Action) {
  if (Action == cnDeleting && OnDeleting)
    OnDeleting(static_cast<TIndexDef *>(Item));
  TOwnedCollection::Notify(Item, Action);
}
