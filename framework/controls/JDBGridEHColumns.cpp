/*
 * Holds the display settings of database grid columns and their titles, many of which are either
 * assigned on the column or read live from a default in the grid or the dataset field. A column
 * keeps one set of assigned flags for itself and its title: getters test a flag to choose between
 * stored value and default, and setters store the value, raise the flag and then notify.
 * Passthrough columns write some settings back to the field while the data link is active. Change
 * notifications end in the collection, which asks the grid to lay itself out again unless the grid
 * is still loading.
 */
#include "framework/controls/JDBGridEHColumns.h"

#include "framework/controls/JDBGridEH.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/TextMeasurer.h"

#include <algorithm>

namespace {

// A font used where no grid gives one.
const TFont &StandaloneFont() {
  // Built on first use and kept for the rest of the program, so the returned reference outlives
  // any column or title that asks for it.
  static const TFont F;
  return F;
}

// Refreshes a font that follows its default, without counting it as assigned.
void FollowFont(TFont &Font, const TFont &Default, bool &Refreshing) {
  if (Font.SameAs(Default))
    return;
  // Assign fires the font's OnChange, and both FontChanged handlers return early while this flag
  // is up. Without it, merely reading a font would mark it assigned and it would stop following
  // the grid. The former value is put back rather than false, so a nested refresh does not lower
  // the flag too early.
  const bool Was = std::exchange(Refreshing, true);
  Font.Assign(Default);
  Refreshing = Was;
}

} // namespace

// --- TColumnTitleEH ---------------------------------------------------------------------

TColumnTitleEH::TColumnTitleEH(TColumnEH *Column) : FColumn(Column), FFont(std::make_unique<TFont>()) {
  // The handler captures this, so the font must not outlive the title or be handed to another
  // owner; the unique_ptr member keeps the two together.
  FFont->OnChange = [this](TObject *) { FontChanged(); };
}

TColumnTitleEH::~TColumnTitleEH() = default;

void TColumnTitleEH::Changed() {
  if (FColumn)
    FColumn->NotifyChanged();
}

void TColumnTitleEH::FontChanged() {
  if (FRefreshingFont)
    return;
  // The flag goes up before the notification, because a listener that calls Font() while it is
  // still down would have the new font overwritten by the default.
  if (FColumn)
    FColumn->SetAssigned(TColumnValue::TitleFont);
  Changed();
}

// Copies the four flagged settings only where the source has them assigned, so the rest keep
// following this title's own defaults. A source of another type is left to the base class.
void TColumnTitleEH::Assign(TPersistent *Source) {
  auto *From = qobject_cast<TColumnTitleEH *>(Source);
  if (!From) {
    TPersistent::Assign(Source);
    return;
  }
  // Title flags live in the owning column, so a source without a column counts as having nothing
  // assigned, and just the three unflagged settings below are copied from it.
  const TColumnValues V = From->FColumn ? From->FColumn->AssignedValues() : TColumnValues();
  if (V.testFlag(TColumnValue::TitleAlignment))
    SetAlignment(From->Alignment());
  if (V.testFlag(TColumnValue::TitleColor))
    SetColor(From->Color());
  if (V.testFlag(TColumnValue::TitleCaption))
    SetCaption(From->Caption());
  if (V.testFlag(TColumnValue::TitleFont))
    SetFont(From->Font());
  SetTitleButton(From->TitleButton());
  SetSortMarker(From->SortMarker());
  SetEndEllipsis(From->EndEllipsis());
}

// Lowers the title's flags in the column. The stored alignment, colour and font stay behind but
// are not read while their flags are down; the button, sort marker and ellipsis settings have no
// flag and are left alone.
void TColumnTitleEH::RestoreDefaults() {
  if (!FColumn)
    return;
  for (TColumnValue V : {TColumnValue::TitleCaption, TColumnValue::TitleColor, TColumnValue::TitleAlignment,
                         TColumnValue::TitleFont})
    FColumn->SetAssigned(V, false);
  FCaption.clear();
  Changed();
}

// Without a column there is no flag to test, so the default is returned even after a value was
// stored. Caption and Color work the same way.
TAlignment TColumnTitleEH::Alignment() const {
  return FColumn && FColumn->AssignedValues().testFlag(TColumnValue::TitleAlignment) ? FAlignment
                                                                                     : DefaultAlignment();
}

void TColumnTitleEH::SetAlignment(TAlignment Value) {
  // Equality counts only once the value is assigned. Before that, FAlignment may hold a leftover
  // equal to Value while the getter still reports the default, and returning early would lose the
  // assignment.
  if (FColumn && FColumn->AssignedValues().testFlag(TColumnValue::TitleAlignment) && Value == FAlignment)
    return;
  FAlignment = Value;
  if (FColumn)
    FColumn->SetAssigned(TColumnValue::TitleAlignment);
  Changed();
}

// Prefers the field's display name and falls back to the plain field name while no field can be
// found, for instance when the dataset is closed.
QString TColumnTitleEH::DefaultCaption() const {
  if (!FColumn)
    return {};
  if (TField *F = FColumn->Field())
    return F->DisplayName();
  return FColumn->FieldName();
}

QString TColumnTitleEH::Caption() const {
  return FColumn && FColumn->AssignedValues().testFlag(TColumnValue::TitleCaption) ? FCaption : DefaultCaption();
}

void TColumnTitleEH::SetCaption(const QString &Value) {
  if (FColumn && FColumn->AssignedValues().testFlag(TColumnValue::TitleCaption) && Value == FCaption)
    return;
  FCaption = Value;
  if (FColumn)
    FColumn->SetAssigned(TColumnValue::TitleCaption);
  Changed();
}

TColor TColumnTitleEH::DefaultColor() const {
  const TCustomDBGridEH *Grid = FColumn ? FColumn->Grid() : nullptr;
  return Grid ? Grid->FixedColor() : clBtnFace;
}

TColor TColumnTitleEH::Color() const {
  return FColumn && FColumn->AssignedValues().testFlag(TColumnValue::TitleColor) ? FColor : DefaultColor();
}

void TColumnTitleEH::SetColor(TColor Value) {
  if (FColumn && FColumn->AssignedValues().testFlag(TColumnValue::TitleColor) && Value == FColor)
    return;
  FColor = Value;
  if (FColumn)
    FColumn->SetAssigned(TColumnValue::TitleColor);
  Changed();
}

// Falls back in steps: the grid's title font, then the column's own font when there is no grid,
// then the shared standalone font when there is no column either.
const TFont &TColumnTitleEH::DefaultFont() const {
  if (FColumn) {
    if (const TCustomDBGridEH *Grid = FColumn->Grid())
      return *Grid->TitleFont();
    return *FColumn->Font();
  }
  return StandaloneFont();
}

// An unassigned font is brought up to date here, on reading, rather than when the grid's font
// changes; the const_cast exists for that refresh. The title keeps ownership of the returned font,
// and a change made through the pointer reaches FontChanged and makes the font assigned.
TFont *TColumnTitleEH::Font() const {
  auto *Self = const_cast<TColumnTitleEH *>(this);
  if (!(FColumn && FColumn->AssignedValues().testFlag(TColumnValue::TitleFont)))
    FollowFont(*Self->FFont, DefaultFont(), Self->FRefreshingFont);
  return FFont.get();
}

// Null copies nothing but still marks the current font as assigned.
void TColumnTitleEH::SetFont(TFont *Value) {
  if (Value)
    FFont->Assign(*Value);
  // An equal font changes nothing but still counts as set.
  if (FColumn && !FColumn->AssignedValues().testFlag(TColumnValue::TitleFont))
    FontChanged();
}

void TColumnTitleEH::SetTitleButton(bool Value) {
  if (Value == FTitleButton)
    return;
  FTitleButton = Value;
  Changed();
}

void TColumnTitleEH::SetSortMarker(TSortMarkerEH Value) {
  if (Value == FSortMarker)
    return;
  FSortMarker = Value;
  Changed();
}

void TColumnTitleEH::SetEndEllipsis(bool Value) {
  if (Value == FEndEllipsis)
    return;
  FEndEllipsis = Value;
  Changed();
}

// The Is...Stored methods are true when a value is assigned and also differs from the present
// default. They compare the stored member, not the getter, and the answer can change when the grid
// or field changes.
bool TColumnTitleEH::IsAlignmentStored() const {
  return FColumn && FColumn->AssignedValues().testFlag(TColumnValue::TitleAlignment) &&
         FAlignment != DefaultAlignment();
}

bool TColumnTitleEH::IsCaptionStored() const {
  return FColumn && FColumn->AssignedValues().testFlag(TColumnValue::TitleCaption) && FCaption != DefaultCaption();
}

bool TColumnTitleEH::IsColorStored() const {
  return FColumn && FColumn->AssignedValues().testFlag(TColumnValue::TitleColor) && FColor != DefaultColor();
}

bool TColumnTitleEH::IsFontStored() const {
  return FColumn && FColumn->AssignedValues().testFlag(TColumnValue::TitleFont) && !FFont->SameAs(DefaultFont());
}

// --- TColumnEH --------------------------------------------------------------------------

TColumnEH::TColumnEH(TCollection *Collection)
    : TCollectionItem(Collection), FFont(std::make_unique<TFont>()), FTitle(std::make_unique<TColumnTitleEH>(this)) {
  // The title was given this pointer during construction, but its constructor just keeps it and
  // does not call back into the unfinished column.
  FFont->OnChange = [this](TObject *) { FontChanged(); };
}

TColumnEH::~TColumnEH() = default;

// Null when the column has no collection or sits in one of another type; the default getters below
// have a fallback for that case.
TCustomDBGridEH *TColumnEH::Grid() const {
  auto *Columns = qobject_cast<TDBGridColumnsEH *>(Collection());
  return Columns ? Columns->Grid() : nullptr;
}

bool TColumnEH::LinkActive() const {
  const TCustomDBGridEH *G = Grid();
  return G && G->DataLink()->Active();
}

// Takes ownership and destroys the former title, so pointers to it become invalid. Assigned title
// flags survive, because they belong to the column.
void TColumnEH::SetTitleObject(std::unique_ptr<TColumnTitleEH> Title) { FTitle = std::move(Title); }

// Looks the field up by name on first need and caches it. A failed lookup leaves FField null, so
// the next call tries again. A closed dataset is searched only when it does not use default
// fields.
TField *TColumnEH::Field() const {
  if (!FField && !FFieldName.isEmpty()) {
    if (const TCustomDBGridEH *G = Grid())
      if (TDataSet *DS = G->DataLink()->DataSet())
        if (DS->Active() || !DS->DefaultFields())
          FField = DS->FindField(FFieldName);
  }
  return FField;
}

// Null drops the cached field but keeps FFieldName, so a later Field() call may find the field
// again by name.
void TColumnEH::SetField(TField *Value) {
  if (Value == FField)
    return;
  FField = Value;
  if (Value)
    FFieldName = Value->FieldName();
  Changed(false);
}

// Changes the flag without notifying; callers do that themselves once value and flag agree.
void TColumnEH::SetAssigned(TColumnValue Value, bool On) { FAssigned.setFlag(Value, On); }

QString TColumnEH::GetDisplayName() const {
  const QString Caption = FTitle->Caption();
  return Caption.isEmpty() ? TCollectionItem::GetDisplayName() : Caption;
}

void TColumnEH::FontChanged() {
  if (FRefreshingFont)
    return;
  // Marked first for the same reason as in the title: Font() would replace an unassigned font with
  // the default during the notification.
  SetAssigned(TColumnValue::Font);
  Changed(false);
}

// Resets this column, then copies the source's assigned values through the setters, so unassigned
// ones go on following this column's own grid and field. The setters without a flag run
// unconditionally.
void TColumnEH::Assign(TPersistent *Source) {
  auto *From = qobject_cast<TColumnEH *>(Source);
  if (!From) {
    TCollectionItem::Assign(Source);
    return;
  }
  // Assigning a column to itself must stop here, since RestoreDefaults would wipe the values about
  // to be copied.
  if (From == this)
    return;
  if (Collection())
    Collection()->BeginUpdate();
  // Closes the update on leaving the function, even by an exception, so BeginUpdate and EndUpdate
  // stay paired and the many setters lead to one combined update. C is null for a column without a
  // collection.
  struct TEnd {
    TCollection *C;
    ~TEnd() {
      if (C)
        C->EndUpdate();
    }
  } End{Collection()};
  RestoreDefaults();
  // The field comes before the other values because defaults such as the width depend on it, and
  // SetWidth compares against that default.
  SetFieldName(From->FieldName());
  const TColumnValues V = From->AssignedValues();
  if (V.testFlag(TColumnValue::Color))
    SetColor(From->Color());
  if (V.testFlag(TColumnValue::Width))
    SetWidth(From->Width());
  if (V.testFlag(TColumnValue::Font))
    SetFont(From->Font());
  if (V.testFlag(TColumnValue::ImeMode))
    SetImeMode(From->ImeMode());
  if (V.testFlag(TColumnValue::ImeName))
    SetImeName(From->ImeName());
  if (V.testFlag(TColumnValue::Alignment))
    SetAlignment(From->Alignment());
  if (V.testFlag(TColumnValue::ReadOnly))
    SetReadOnly(From->ReadOnly());
  if (V.testFlag(TColumnValue::WordWrap))
    SetWordWrap(From->WordWrap());
  if (V.testFlag(TColumnValue::LookupDisplayFields))
    SetLookupDisplayFields(From->LookupDisplayFields());
  FTitle->Assign(From->Title());
  SetDropDownRows(From->DropDownRows());
  SetButtonStyle(From->ButtonStyle());
  SetPickList(From->PickList());
  SetPickValues(From->PickValues());
  SetPopupMenu(From->PopupMenu());
  // Must follow SetFieldName, which has just put this column's earlier width into FFitWidth.
  FFitWidth = From->FFitWidth;
  SetAutoFitColWidth(From->AutoFitColWidth());
  SetEndEllipsis(From->EndEllipsis());
  SetDropDownWidth(From->DropDownWidth());
  SetAutoDropDown(From->AutoDropDown());
  SetAlwaysShowEditButton(From->AlwaysShowEditButton());
  SetDisableEdit(From->DisableEdit());
}

// Clears the flags of column and title together, as they share one set. Pick lists and button
// style have no flag and are reset directly; other unflagged settings, such as the drop-down row
// count, keep their values.
void TColumnEH::RestoreDefaults() {
  FAssigned = {};
  FTitle->RestoreDefaults();
  FPickList.clear();
  FPickValues.clear();
  FButtonStyle = cbsAuto;
  Changed(false);
}

// Unlike SetWidth, this neither clamps nor compares nor notifies, so the caller must pass a usable
// width and decide when the grid hears of it.
void TColumnEH::SetLayoutWidth(int Value) {
  FWidth = Value;
  FAssigned |= TColumnValue::Width;
}

TAlignment TColumnEH::DefaultAlignment() const {
  const TField *F = Field();
  return F ? F->Alignment() : taLeftJustify;
}

TAlignment TColumnEH::Alignment() const {
  return FAssigned.testFlag(TColumnValue::Alignment) ? FAlignment : DefaultAlignment();
}

void TColumnEH::SetAlignment(TAlignment Value) {
  if (FAssigned.testFlag(TColumnValue::Alignment) && Value == FAlignment)
    return;
  FAlignment = Value;
  FAssigned |= TColumnValue::Alignment;
  Changed(false);
}

void TColumnEH::SetButtonStyle(TColumnButtonStyle Value) {
  if (Value == FButtonStyle)
    return;
  FButtonStyle = Value;
  Changed(false);
}

TColor TColumnEH::DefaultColor() const {
  const TCustomDBGridEH *G = Grid();
  return G ? G->Color() : clWindow;
}

TColor TColumnEH::Color() const { return FAssigned.testFlag(TColumnValue::Color) ? FColor : DefaultColor(); }

void TColumnEH::SetColor(TColor Value) {
  // Example: after red was assigned and RestoreDefaults ran, FColor is still red but the getter
  // returns the grid's colour. SetColor with red must then go through to raise the flag again.
  if (FAssigned.testFlag(TColumnValue::Color) && Value == FColor)
    return;
  FColor = Value;
  FAssigned |= TColumnValue::Color;
  Changed(false);
}

void TColumnEH::SetDropDownRows(int Value) {
  // Negative counts become 0 before the comparison, so setting -5 on a column that already has 0
  // rows does nothing.
  Value = std::max(0, Value);
  if (Value == FDropDownRows)
    return;
  FDropDownRows = Value;
  Changed(false);
}

// While the grid is loading, or with an empty name, no lookup is made and the cached field is
// cleared; Field() can resolve a non-empty name later. Setting the same name again still refreshes
// the cache and notifies.
void TColumnEH::SetFieldName(const QString &Value) {
  TField *AField = nullptr;
  const TCustomDBGridEH *G = Grid();
  if (G && !G->ComponentState().testFlag(csLoading) && !Value.isEmpty())
    if (TDataSet *DS = G->DataLink()->DataSet())
      AField = DS->FindField(Value);
  // The width before the new field's comes back when fitting.
  FFitWidth = Width();
  FFieldName = Value;
  FField = AField;
  Changed(false);
}

const TFont &TColumnEH::DefaultFont() const {
  if (TCustomDBGridEH *G = Grid())
    return G->Font();
  return StandaloneFont();
}

// Refreshes an unassigned font from the grid on each read, with the refresh flag raised so that
// reading does not count as assigning.
TFont *TColumnEH::Font() const {
  auto *Self = const_cast<TColumnEH *>(this);
  if (!FAssigned.testFlag(TColumnValue::Font))
    FollowFont(*Self->FFont, DefaultFont(), Self->FRefreshingFont);
  return FFont.get();
}

void TColumnEH::SetFont(TFont *Value) {
  if (Value)
    FFont->Assign(*Value);
  // Covers the case where Assign found no difference and so raised no change, and the case of a
  // null Value, which makes the current font the assigned one.
  if (!FAssigned.testFlag(TColumnValue::Font))
    FontChanged();
}

TImeMode TColumnEH::DefaultImeMode() const {
  const TCustomDBGridEH *G = Grid();
  return G ? G->ImeMode() : imDontCare;
}

TImeMode TColumnEH::ImeMode() const { return FAssigned.testFlag(TColumnValue::ImeMode) ? FImeMode : DefaultImeMode(); }

void TColumnEH::SetImeMode(TImeMode Value) {
  // A first value equal to the default is not recorded, so the column keeps following the grid.
  // Once assigned, a value is stored even if it matches the default. SetImeName follows the same
  // rule.
  if (FAssigned.testFlag(TColumnValue::ImeMode) || Value != DefaultImeMode()) {
    FImeMode = Value;
    FAssigned |= TColumnValue::ImeMode;
  }
  Changed(false);
}

QString TColumnEH::DefaultImeName() const {
  const TCustomDBGridEH *G = Grid();
  return G ? G->ImeName() : QString();
}

QString TColumnEH::ImeName() const { return FAssigned.testFlag(TColumnValue::ImeName) ? FImeName : DefaultImeName(); }

void TColumnEH::SetImeName(const QString &Value) {
  if (FAssigned.testFlag(TColumnValue::ImeName) || Value != DefaultImeName()) {
    FImeName = Value;
    FAssigned |= TColumnValue::ImeName;
  }
  Changed(false);
}

void TColumnEH::SetPickList(const QStringList &Value) {
  if (Value == FPickList)
    return;
  FPickList = Value;
  Changed(false);
}

void TColumnEH::SetPickValues(const QStringList &Value) {
  if (Value == FPickValues)
    return;
  FPickValues = Value;
  Changed(false);
}

bool TColumnEH::DefaultReadOnly() const {
  const TCustomDBGridEH *G = Grid();
  const TField *F = Field();
  // Either source is enough to make the column read-only by default; an assigned value replaces
  // this result altogether.
  return (G && G->ReadOnly()) || (F && F->ReadOnly());
}

bool TColumnEH::ReadOnly() const {
  return FAssigned.testFlag(TColumnValue::ReadOnly) ? FReadOnly : DefaultReadOnly();
}

void TColumnEH::SetReadOnly(bool Value) {
  if (FAssigned.testFlag(TColumnValue::ReadOnly) && Value == FReadOnly)
    return;
  FReadOnly = Value;
  FAssigned |= TColumnValue::ReadOnly;
  Changed(false);
}

void TColumnEH::SetDisableEdit(bool Value) {
  if (Value == FDisableEdit)
    return;
  FDisableEdit = Value;
  Changed(false);
}

// Copies the values into the existing title instead of taking the pointer, so the caller keeps
// ownership of Value. Null and the column's own title are ignored.
void TColumnEH::SetTitle(TColumnTitleEH *Value) {
  if (Value && Value != FTitle.get())
    FTitle->Assign(Value);
}

// Sizes the column for the field's display width in digits of the column font, plus the overhang
// once and 4 pixels. With a digit 8 wide, an overhang of 1 and a display width of 10, that is (8 -
// 1) * 10 + 1 + 4 = 75.
int TColumnEH::DefaultWidth() const {
  TCustomDBGridEH *G = Grid();
  if (!G)
    return 64;
  const TField *F = Field();
  if (!F)
    return G->DefaultColWidth();
  TFont &Font = *this->Font();
  const TTextMetric M = TextMeasurer().Metrics(Font);
  // Multiplied in 64 bits, because a very large display width could overflow an int before the
  // clamp below brings the result into range.
  const int64_t W = int64_t(TextMeasurer().TextWidth(Font, QStringLiteral("0")) - M.Overhang) * F->DisplayWidth() +
                    M.Overhang + 4;
  return int(std::clamp<int64_t>(W, 0, TCustomDBGridEH::MaxExtent));
}

int TColumnEH::Width() const { return FAssigned.testFlag(TColumnValue::Width) ? FWidth : DefaultWidth(); }

void TColumnEH::SetWidth(int Value) {
  Value = std::clamp(Value, 0, TCustomDBGridEH::MaxExtent);
  // An unassigned width equal to the default stays unassigned, so it goes on tracking the font and
  // field; Changed is still called for it. An assigned width that is set again to the same value
  // returns without notifying.
  if (FAssigned.testFlag(TColumnValue::Width) || Value != DefaultWidth()) {
    if (FAssigned.testFlag(TColumnValue::Width) && Value == FWidth)
      return;
    FWidth = Value;
    FAssigned |= TColumnValue::Width;
  }
  Changed(false);
}

void TColumnEH::SetAlwaysShowEditButton(bool Value) {
  if (Value == FAlwaysShowEditButton)
    return;
  FAlwaysShowEditButton = Value;
  Changed(false);
}

void TColumnEH::SetAutoFitColWidth(bool Value) {
  if (Value == FAutoFitColWidth)
    return;
  FAutoFitColWidth = Value;
  Changed(false);
}

// Text and memo fields wrap by default; other types, and a column without a field, do not.
bool TColumnEH::DefaultWordWrap() const {
  const TField *F = Field();
  if (!F)
    return false;
  switch (F->DataType()) {
  case ftString:
  case ftWideString:
  case ftFixedChar:
  case ftMemo:
  case ftFmtMemo:
  case ftWideMemo: return true;
  default: return false;
  }
}

bool TColumnEH::WordWrap() const { return FAssigned.testFlag(TColumnValue::WordWrap) ? FWordWrap : DefaultWordWrap(); }

void TColumnEH::SetWordWrap(bool Value) {
  if (FAssigned.testFlag(TColumnValue::WordWrap) && Value == FWordWrap)
    return;
  FWordWrap = Value;
  FAssigned |= TColumnValue::WordWrap;
  Changed(false);
}

void TColumnEH::SetEndEllipsis(bool Value) {
  if (Value == FEndEllipsis)
    return;
  FEndEllipsis = Value;
  Changed(false);
}

void TColumnEH::SetDropDownWidth(int Value) {
  if (Value == FDropDownWidth)
    return;
  FDropDownWidth = Value;
  Changed(false);
}

QString TColumnEH::DefaultLookupDisplayFields() const {
  const TField *F = Field();
  // Only a lookup field supplies a default here; for other fields the result is empty.
  return F && F->Lookup() ? F->LookupResultField() : QString();
}

QString TColumnEH::LookupDisplayFields() const {
  return FAssigned.testFlag(TColumnValue::LookupDisplayFields) ? FLookupDisplayFields : DefaultLookupDisplayFields();
}

void TColumnEH::SetLookupDisplayFields(const QString &Value) {
  if (FAssigned.testFlag(TColumnValue::LookupDisplayFields) && Value == FLookupDisplayFields)
    return;
  FLookupDisplayFields = Value;
  FAssigned |= TColumnValue::LookupDisplayFields;
  Changed(false);
}

// Unlike most setters here, this one and SetPopupMenu store the value without notifying, so they
// cause no new layout.
void TColumnEH::SetAutoDropDown(bool Value) { FAutoDropDown = Value; }

void TColumnEH::SetPopupMenu(TPopupMenu *Value) { FPopupMenu = Value; }

bool TColumnEH::IsAlignmentStored() const {
  return FAssigned.testFlag(TColumnValue::Alignment) && FAlignment != DefaultAlignment();
}
bool TColumnEH::IsColorStored() const { return FAssigned.testFlag(TColumnValue::Color) && FColor != DefaultColor(); }
bool TColumnEH::IsFontStored() const {
  // Reads FFont directly; the flag test comes first, so an unassigned copy that may be out of date
  // is never compared.
  return FAssigned.testFlag(TColumnValue::Font) && !FFont->SameAs(DefaultFont());
}
bool TColumnEH::IsImeModeStored() const {
  return FAssigned.testFlag(TColumnValue::ImeMode) && FImeMode != DefaultImeMode();
}
bool TColumnEH::IsImeNameStored() const {
  return FAssigned.testFlag(TColumnValue::ImeName) && FImeName != DefaultImeName();
}
bool TColumnEH::IsReadOnlyStored() const {
  return FAssigned.testFlag(TColumnValue::ReadOnly) && FReadOnly != DefaultReadOnly();
}
bool TColumnEH::IsWidthStored() const { return FAssigned.testFlag(TColumnValue::Width) && FWidth != DefaultWidth(); }
bool TColumnEH::IsWordWrapStored() const {
  return FAssigned.testFlag(TColumnValue::WordWrap) && FWordWrap != DefaultWordWrap();
}
bool TColumnEH::IsLookupDisplayFieldsStored() const {
  return FAssigned.testFlag(TColumnValue::LookupDisplayFields) &&
         FLookupDisplayFields != DefaultLookupDisplayFields();
}

// --- Passthrough columns -------------------------------------------------------------------

void TPassthroughColumnTitle::SetCaption(const QString &Value) {
  TColumnEH *C = Column();
  TField *F = C ? C->Field() : nullptr;
  // With an active link the caption goes to the field's display label and no flag is raised, so an
  // unassigned caption is read back through DefaultCaption. Otherwise it is stored on the column
  // like an ordinary title's.
  if (F && C->Grid() && C->Grid()->DataLink()->Active()) {
    F->SetDisplayLabel(Value);
    Changed();
    return;
  }
  TColumnTitleEH::SetCaption(Value);
}

TPassthroughColumn::TPassthroughColumn(TCollection *Collection) : TColumnEH(Collection) {
  // Replaces the ordinary title made by the base constructor, so that caption changes can reach
  // the field.
  SetTitleObject(std::make_unique<TPassthroughColumnTitle>(this));
}

// While the link is active the field holds the value and the column's flag is left as it is, so an
// unassigned column picks the change up through its default. SetReadOnly does the same.
void TPassthroughColumn::SetAlignment(TAlignment Value) {
  TField *F = Field();
  if (F && LinkActive()) {
    F->SetAlignment(Value);
    NotifyChanged();
    return;
  }
  TColumnEH::SetAlignment(Value);
}

void TPassthroughColumn::SetReadOnly(bool Value) {
  TField *F = Field();
  if (F && LinkActive()) {
    F->SetReadOnly(Value);
    NotifyChanged();
    return;
  }
  TColumnEH::SetReadOnly(Value);
}

void TPassthroughColumn::SetWidth(int Value) {
  TField *F = Field();
  if (F && LinkActive()) {
    TFont &Font = *this->Font();
    const TTextMetric M = TextMeasurer().Metrics(Font);
    // At least 1, because the next line divides by it.
    const int Digit = std::max(1, TextMeasurer().TextWidth(Font, QStringLiteral("0")));
    // Turns pixels back into a count of digits, rounding by half an average character. With a
    // digit 7 wide, an average width of 6, no overhang and Value 74, this gives (74 + 3 - 0 - 3) /
    // 7 = 10.
    F->SetDisplayWidth(std::max(0, (Value + M.AveCharWidth / 2 - M.Overhang - 3) / Digit));
  }
  // Runs after the field is updated, so the comparison uses the new default. Continuing the
  // example, 10 digits give a default of 10 * 7 + 4 = 74, so an unassigned column stays
  // unassigned; a Value of 76 also gives 10 digits but is stored as assigned.
  TColumnEH::SetWidth(Value);
}

// Moves the field to the place of the field shown at the target position, then moves the column
// itself. The field part is skipped for an inactive link, a locked layout, an index out of range
// or a target without a field; the column move is requested regardless.
void TPassthroughColumn::SetIndex(int Value) {
  const TCustomDBGridEH *G = Grid();
  TField *F = Field();
  // The grid's own layout puts columns in field order already.
  if (G && F && G->DataLink()->Active() && G->LayoutLock() == 0 && Value >= 0 && Value < Collection()->Count())
    if (TField *Target = static_cast<TColumnEH *>(Collection()->Items(Value))->Field())
      F->SetIndex(Target->Index());
  // Comes last because the target column has to be read from its position before this column
  // moves.
  TColumnEH::SetIndex(Value);
}

// --- TDBGridColumnsEH ---------------------------------------------------------------------

TDBGridColumnsEH::TDBGridColumnsEH(TCustomDBGridEH *Grid, TCollectionItemClass ItemClass)
    : TCollection(std::move(ItemClass)), FGrid(Grid) {}

TDBGridColumnsEH::~TDBGridColumnsEH() = default;

TDBGridColumnsState TDBGridColumnsEH::State() const {
  // The first column decides for the whole collection: an empty one, or one starting with a
  // passthrough column, counts as default.
  return Count() == 0 || qobject_cast<TPassthroughColumn *>(Items(0)) ? csDefault : csCustomized;
}

// Emptying the collection is enough to reach csDefault, since State() is derived from the contents
// and not stored.
void TDBGridColumnsEH::SetState(TDBGridColumnsState Value) {
  if (Value == State())
    return;
  if (Value == csDefault)
    Clear();
  else
    RebuildColumns();
}

// Resets the columns inside one update, which the local struct ends on return, so the grid is not
// told separately for each column.
void TDBGridColumnsEH::RestoreDefaults() {
  BeginUpdate();
  struct TEnd {
    TCollection *C;
    ~TEnd() { C->EndUpdate(); }
  } End{this};
  for (int I = 0; I < Count(); ++I)
    Items(I)->RestoreDefaults();
}

// Replaces the present columns with one per dataset field, in field order. Without a grid or
// dataset the collection is left empty, which State() reports as csDefault.
void TDBGridColumnsEH::RebuildColumns() {
  TDataSet *DS = FGrid ? FGrid->DataLink()->DataSet() : nullptr;
  BeginUpdate();
  // Ends the update on the early return below as well as at the normal end.
  struct TEnd {
    TCollection *C;
    ~TEnd() { C->EndUpdate(); }
  } End{this};
  Clear();
  if (!DS)
    return;
  for (int I = 0; I < DS->FieldCount(); ++I)
    Add()->SetFieldName(DS->Fields()[I]->FieldName());
}

// Ignores which item changed, since one column's change can shift the others, and has the grid
// redo its whole layout. Nothing is done while the grid is loading.
void TDBGridColumnsEH::Update(TCollectionItem *) {
  if (!FGrid || FGrid->ComponentState().testFlag(csLoading))
    return;
  FGrid->LayoutChanged();
}
