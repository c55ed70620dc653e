// Entered values: pages, sections and value items.

#include "framework/data/JEditVariants.h"
#include "platform/rtl/Scope.h"

namespace {

// An empty name and "*" lead to the same page or section, so the lookups below never search for an
// empty name on behalf of GetOrAddPage() or GetOrAddSection().
QString StarIfEmpty(const QString &Name) { return Name.isEmpty() ? QStringLiteral("*") : Name; }

// The field type of a variant type code.
TFieldType FieldTypeOfVarType(int Type) {
  // The code is compared as a whole, so any code not listed here gives ftUnknown.
  switch (Type) {
  case varSmallint: case varShortInt: case varByte: return ftSmallint;
  case varInteger: return ftInteger;
  case varWord: return ftWord;
  case varLongWord: case varInt64: return ftLargeint;
  case varSingle: case varDouble: return ftFloat;
  case varCurrency: return ftCurrency;
  case varDate: return ftDateTime;
  case varBoolean: return ftBoolean;
  case varOleStr: case varString: case varUString: return ftString;
  case varVariant: return ftVariant;
  default: return ftUnknown;
  }
}

} // namespace

// ---- TEditVarItem

TEditVarItem::TEditVarItem(TCollection *Collection) : TVarItem(Collection) {}

void TEditVarItem::SetVarId(const QString &Value) {
  FVarId = Value;
  Changed(false);
}

void TEditVarItem::SetVarEditItemType(TVarEditItemType Value) {
  FVarEditItemType = Value;
  Changed(false);
}

// A page without an id text is named by its VarLabel, because VarId() falls back to it.
QString TEditVarItem::PageName() const { return FVarEditItemType == eitPage ? VarId() : FPageName; }

void TEditVarItem::SetPageName(const QString &Value) {
  // The type at the moment of the call decides where the name goes, so set VarEditItemType before
  // the name.
  if (FVarEditItemType == eitPage)
    FVarId = Value;
  else
    FPageName = Value;
  Changed(false);
}

QString TEditVarItem::SectionName() const { return FVarEditItemType == eitSection ? VarId() : FSectionName; }

void TEditVarItem::SetSectionName(const QString &Value) {
  if (FVarEditItemType == eitSection)
    FVarId = Value;
  else
    FSectionName = Value;
  Changed(false);
}

void TEditVarItem::SetPosition(int Value) {
  FPosition = Value;
  Changed(false);
}

void TEditVarItem::SetVisible(bool Value) {
  FVisible = Value;
  Changed(false);
}

void TEditVarItem::SetVarPageType(TVarEditItemPageType Value) {
  FVarPageType = Value;
  Changed(false);
}

void TEditVarItem::SetEditDataType(TEditDataType Value) {
  FEditDataType = Value;
  Changed(false);
}

void TEditVarItem::Assign(TPersistent *Source) {
  auto *S = qobject_cast<TEditVarItem *>(Source);
  if (!S) {
    TVarItem::Assign(Source);
    return;
  }
  TUpdateScope<TCollection> Update(Collection());
  TVarItem::Assign(Source);
  FVarId = S->FVarId;
  // On a newly added item the type is still eitValue here, so both names go to FSectionName and
  // FPageName and leave the id text copied above untouched. The links to the section and page
  // items are not copied.
  SetSectionName(S->SectionName());
  SetPageName(S->PageName());
  FVarEditItemType = S->FVarEditItemType;
  FPosition = S->FPosition;
  FVisible = S->FVisible;
  FVarPageType = S->FVarPageType;
  FEditDataType = S->FEditDataType;
}

// ---- TEditVariants

TEditVariants::TEditVariants() : TArrayIN(TCollectionItemClass::Of<TEditVarItem>(), true) {}

int TEditVariants::IndexOfPage(const QString &Name) const {
  for (int I = Count() - 1; I >= 0; --I)
    if (GetItem(I)->VarEditItemType() == eitPage && GetItem(I)->PageName() == Name)
      return I;
  return -1;
}

int TEditVariants::IndexOfSection(const QString &Name) const {
  for (int I = Count() - 1; I >= 0; --I)
    if (GetItem(I)->VarEditItemType() == eitSection && GetItem(I)->SectionName() == Name)
      return I;
  return -1;
}

TEditVarItem *TEditVariants::FindPage(const QString &Name) const {
  const int I = IndexOfPage(Name);
  return I < 0 ? nullptr : GetItem(I);
}

TEditVarItem *TEditVariants::GetOrAddPage(const QString &Name) {
  const QString PageName = StarIfEmpty(Name);
  const int I = IndexOfPage(PageName);
  TEditVarItem *Page = I < 0 ? Add() : GetItem(I);
  // A new item starts as eitValue. Setting the type first makes the next call write the name into
  // the id text, where IndexOfPage() looks for it.
  Page->SetVarEditItemType(eitPage);
  Page->SetPageName(PageName);
  return Page;
}

TEditVarItem *TEditVariants::GetOrAddSection(TEditVarItem *PageItem, const QString &Name) {
  const QString SectionName = StarIfEmpty(Name);
  // The page plays no part in the search. After AddSection("A", "S"), a call of AddSection("B",
  // "S") adds page B but returns the section S that is still linked to A.
  const int I = IndexOfSection(SectionName);
  TEditVarItem *Section = I < 0 ? Add() : GetItem(I);
  Section->SetVarEditItemType(eitSection);
  Section->SetSectionName(SectionName);
  if (!Section->PageItem())
    Section->SetPageItem(PageItem);
  // The name comes from the linked page, which can differ from the PageItem argument when the
  // section already had one.
  if (Section->PageItem())
    Section->SetPageName(Section->PageItem()->PageName());
  return Section;
}

TEditVarItem *TEditVariants::AddSection(const QString &PageName, const QString &SectionName) {
  return GetOrAddSection(GetOrAddPage(PageName), SectionName);
}

TEditVarItem *TEditVariants::AddValueItem(const Variant &Value, const QString &Label, const QString &ItemValues,
                                          const QString &ItemList, int Type) {
  // Page and section are made before the value, so they stay in the list even when AddItem() adds
  // nothing.
  TEditVarItem *Section = AddSection(QString(), QString());
  auto *Item = static_cast<TEditVarItem *>(AddItem(Value, Label, ItemValues, ItemList, Type));
  if (!Item)
    return nullptr;
  Item->SetSectionItem(Section);
  Item->SetSectionName(Section->SectionName());
  Item->SetPageName(Section->PageItem() ? Section->PageItem()->PageName() : Section->PageName());
  return Item;
}

void TEditVariants::CopySections(const TEditVariants &Source, const QString &PageName) {
  const QString Page = StarIfEmpty(PageName);
  TUpdateScope<TCollection> Update(this);
  // Source must be another list, since this one is emptied before Source is read. The copied
  // sections carry their page name but have no page item until GetOrAddSection() links them.
  Clear();
  for (int I = 0; I < Source.Count(); ++I) {
    TEditVarItem *S = Source.GetItem(I);
    if (S->VarEditItemType() == eitSection && S->PageName() == Page)
      Add()->Assign(S);
  }
}

TFieldType TEditVariants::GetVarItemFieldType(const TEditVarItem *Item) {
  const int Type = Item->VarType();
  // The negative codes are settled before the variant codes. For example -7 lies within -8 .. -5
  // and gives ftString, while -9 falls through to the switch and gives ftUnknown.
  if (Type == -256)
    return ftMemo;
  if (Type == -13 || (Type >= -8 && Type <= -5))
    return ftString;
  return FieldTypeOfVarType(Type);
}

void TEditVariants::Update(TCollectionItem *Item) {
  TArrayIN::Update(Item);
  // A null Item stands for a change of the whole list, so a change reported for one item does not
  // reach VariantsChanged().
  if (!Item)
    VariantsChanged();
}
