/*
 * Builds, copies and streams two parallel lists of definitions, one for functions and one for
 * sub-functions, in which an item's place in the list decides its type. The item constructors
 * derive the default caption and permission from that place, so items are only appended or removed
 * at the end here. Both lists share the template helpers for saving, loading and measuring, which
 * differ only in the tag bases passed in. Loading replaces the whole list, writes the item fields
 * through TDefStreamAccess and then tops the list up with its standard items.
 */
#include "cube/engine/xhFunctionDefs.h"

#include "cube/engine/xhStream.h"
#include "platform/rtl/Scope.h"

// Loading fills an item's fields directly, without change notifications.
struct TDefStreamAccess {
  // Hands out a reference to the private field, so LoadItem can write straight into an item; both
  // item classes befriend this struct for that.
  template <class TDef> static QString &DisplayName(TDef *Def) { return Def->FDisplayName; }
  template <class TDef> static bool &UserAllowed(TDef *Def) { return Def->FUserAllowed; }
};

namespace {

// Tag bases of the list and item blocks.
constexpr uint16_t FunctionDefsTag = 0x1500;
constexpr uint16_t FunctionDefTag = 0x1400;
constexpr uint16_t SubFunctionDefsTag = 0x1700;
constexpr uint16_t SubFunctionDefTag = 0x1600;
// Offsets inside a block.
constexpr uint16_t CountTag = 1, ItemsTag = 2, DisplayNameTag = 1, UserAllowedTag = 2, EndTag = 255;

// The constructors need the position before Index() can supply it. With 11 items in the list, the
// item being made gets position 11, the same value Index() returns once it is appended.
int PositionOf(const TCollectionItem *Item) {
  // While an item is being made it is not in the list yet: its place is the end.
  const int Index = Item->Index();
  return Index >= 0 ? Index : (Item->Collection() ? Item->Collection()->Count() : 0);
}

// The 9 bytes besides the name are four two-byte tags (item, display name, permission, end) and
// one byte for the flag. Must change together with SaveList.
int32_t ItemSize(const QString &DisplayName) { return WideStringStreamSize(DisplayName) + 9; }

// Must match SaveList byte for byte, including 0 for a missing or empty list. The 8 is four
// two-byte tags: list, count, items and end. Eleven items thus take 8 + 11 * 9 = 107 bytes, plus
// the stored count and the names.
template <class TDefs> int32_t ListSize(TDefs *Defs) {
  if (!Defs || Defs->Count() == 0)
    return 0;
  int32_t Size = 8 + IntegerStreamSize(Defs->Count());
  for (int I = 0; I < Defs->Count(); ++I)
    Size += ItemSize(Defs->Items(I)->DisplayName());
  return Size;
}

// An empty list leaves no trace in the stream, not even its list tag, while LoadList starts by
// checking for that tag. The caller therefore has to know whether a list was written before
// loading one.
template <class TDefs> void SaveList(TStream &Stream, TDefs *Defs, uint16_t ListTag, uint16_t ItemTag) {
  if (!Defs || Defs->Count() == 0)
    return;
  WriteTag(Stream, ListTag);
  // The count has to precede the items: LoadList reads as many item blocks as the count it has
  // seen so far, which starts at 0.
  WriteTag(Stream, ListTag + CountTag);
  WriteInteger(Stream, Defs->Count());
  WriteTag(Stream, ListTag + ItemsTag);
  for (int I = 0; I < Defs->Count(); ++I) {
    const auto *Def = Defs->Items(I);
    WriteTag(Stream, ItemTag);
    WriteTag(Stream, ItemTag + DisplayNameTag);
    WriteWideString(Stream, Def->DisplayName());
    WriteTag(Stream, ItemTag + UserAllowedTag);
    WriteBoolean(Stream, Def->UserAllowed());
    WriteTag(Stream, ItemTag + EndTag);
  }
  WriteTag(Stream, ListTag + EndTag);
}

// Reads one item block into the fields directly.
void LoadItem(TStream &Stream, uint16_t ItemTag, QString &DisplayName, bool &UserAllowed) {
  CheckTag(Stream, ItemTag);
  // Fields may come in any order, and unknown tags are skipped along with their value. A field
  // absent from the block keeps the default its constructor chose for that position.
  for (;;) {
    const uint16_t Tag = ReadTag(Stream);
    if (Tag == ItemTag + EndTag)
      return;
    if (Tag == ItemTag + DisplayNameTag)
      DisplayName = ReadWideString(Stream);
    else if (Tag == ItemTag + UserAllowedTag)
      UserAllowed = ReadBoolean(Stream);
    else
      SkipValue(Stream);
  }
}

template <class TDefs>
void LoadList(TStream &Stream, TDefs *Defs, uint16_t ListTag, uint16_t ItemTag) {
  CheckTag(Stream, ListTag);
  int32_t Count = 0;
  for (;;) {
    const uint16_t Tag = ReadTag(Stream);
    if (Tag == ListTag + EndTag)
      break;
    if (Tag == ListTag + CountTag) {
      Count = ReadInteger(Stream);
      // More items than the list can hold is a damaged stream, not a reason to fail half way.
      if (Count < 0 || Count > TDefs::MaxCount)
        RaiseInvalidStreamFormat("function definition count");
    } else if (Tag == ListTag + ItemsTag) {
      // The list may already hold items, as a TSubFunctionDefs does from construction. Without
      // clearing, the loaded items would land behind them and take the wrong types.
      Defs->Clear();
      for (int I = 0; I < Count; ++I) {
        auto *Def = Defs->Add();
        LoadItem(Stream, ItemTag, TDefStreamAccess::DisplayName(Def), TDefStreamAccess::UserAllowed(Def));
      }
    } else {
      SkipValue(Stream);
    }
  }
  // A stream with fewer items than the standard set is completed here with defaults: 9 stored
  // functions, for example, get positions 9 and 10 added.
  Defs->EnsureItems();
}

} // namespace

// --- TFunctionDef ----------------------------------------------------------------

TFunctionDef::TFunctionDef(TCollection *Collection) : TCollectionItem(Collection) {
  // Count() does not include the item being made, so the 16th item still sees 15 and passes, while
  // a 17th sees 16 and is refused.
  if (Collection && Collection->Count() > 15)
    throw Exception(GetLocalizedText(QStringLiteral("xhOverCalcFunctions"), QStringLiteral("Too many calculated functions")));
  const TFunction Type = TFunction(PositionOf(this));
  // Positions 0 to 10, the standard functions, start out open to users; the later ones stay closed
  // until someone allows them.
  FUserAllowed = Type <= stMedian;
  FDisplayName = SummaryTypeCaption(Type);
}

TFunctionDef::~TFunctionDef() = default;

void TFunctionDef::SetDisplayName(const QString &Value) {
  if (Value == FDisplayName)
    return;
  FDisplayName = Value;
  Changed(false);
}

void TFunctionDef::Assign(TPersistent *Source) {
  if (auto *From = qobject_cast<TFunctionDef *>(Source)) {
    // Going through the setter means Changed is called only if the name really differs; the
    // permission is copied without a notification.
    SetDisplayName(From->FDisplayName);
    FUserAllowed = From->FUserAllowed;
    return;
  }
  TCollectionItem::Assign(Source);
}

// --- TFunctionDefs ---------------------------------------------------------------

TFunctionDefs::TFunctionDefs(TPersistent *Owner) : TOwnedCollection(Owner, TCollectionItemClass::Of<TFunctionDef>()) {}

TFunctionDefs::~TFunctionDefs() = default;

TFunctionDef *TFunctionDefs::Add() { return static_cast<TFunctionDef *>(TOwnedCollection::Add()); }

TFunctionDef *TFunctionDefs::Items(int Index) const {
  return static_cast<TFunctionDef *>(TOwnedCollection::Items(Index));
}

TFunctionDef *TFunctionDefs::FindByFunction(TFunction F) const { return int(F) < Count() ? Items(F) : nullptr; }

// Only appends, so existing items keep their position and type, and a list that is already longer
// is left alone.
void TFunctionDefs::EnsureItems() {
  while (Count() < StandardCount)
    Add();
}

void TFunctionDefs::Assign(TPersistent *Source) {
  auto *From = qobject_cast<TFunctionDefs *>(Source);
  if (!From || From == this)
    return;
  // Held for the whole copy, so that the deletions, additions and renames below happen within one
  // update.
  TUpdateScope<TCollection> Update(this);
  // Surplus items go from the end, which leaves the positions of the others untouched. Shrinking
  // from 16 to 11 deletes 15 down to 11.
  while (Count() > From->Count())
    Delete(Count() - 1);
  // Existing items are overwritten in place and new ones are added only past the current end. The
  // standard set is not enforced, so a shorter source gives an equally short list.
  for (int I = 0; I < From->Count(); ++I)
    (I < Count() ? Items(I) : Add())->Assign(From->Items(I));
}

// --- TSubFunctionDef -------------------------------------------------------------

TSubFunctionDef::TSubFunctionDef(TCollection *Collection) : TCollectionItem(Collection) {
  // Same rule as for functions with a limit of 14: the 14th item sees 13 and passes, a 15th sees
  // 14 and is refused.
  if (Collection && Collection->Count() > 13)
    throw Exception(
        GetLocalizedText(QStringLiteral("xhOverCalcSubFunctions"), QStringLiteral("Too many calculated sub-functions")));
  const int Position = PositionOf(this);
  // Positions 0 to 8 are the standard variants and start out allowed; 9 to 13 do not.
  FUserAllowed = Position < TSubFunctionDefs::StandardCount;
  FDisplayName = SecondarySummaryTypeCaption(TSubFunction(Position));
}

TSubFunctionDef::~TSubFunctionDef() = default;

void TSubFunctionDef::SetDisplayName(const QString &Value) {
  if (Value == FDisplayName)
    return;
  FDisplayName = Value;
  Changed(false);
}

void TSubFunctionDef::Assign(TPersistent *Source) {
  if (auto *From = qobject_cast<TSubFunctionDef *>(Source)) {
    FDisplayName = From->FDisplayName;
    FUserAllowed = From->FUserAllowed;
    return;
  }
  TCollectionItem::Assign(Source);
}

// --- TSubFunctionDefs ------------------------------------------------------------

TSubFunctionDefs::TSubFunctionDefs(TPersistent *Owner)
    : TOwnedCollection(Owner, TCollectionItemClass::Of<TSubFunctionDef>()) {
  // Unlike TFunctionDefs, which starts empty until EnsureItems or a load fills it, this list is
  // complete from construction.
  EnsureItems();
}

TSubFunctionDefs::~TSubFunctionDefs() = default;

TSubFunctionDef *TSubFunctionDefs::Add() { return static_cast<TSubFunctionDef *>(TOwnedCollection::Add()); }

TSubFunctionDef *TSubFunctionDefs::Items(int Index) const {
  return static_cast<TSubFunctionDef *>(TOwnedCollection::Items(Index));
}

void TSubFunctionDefs::EnsureItems() {
  while (Count() < StandardCount)
    Add();
}

void TSubFunctionDefs::Assign(TPersistent *Source) {
  auto *From = qobject_cast<TSubFunctionDefs *>(Source);
  // A source of another type is passed to the base class here, whereas TFunctionDefs ignores it.
  if (!From) {
    TOwnedCollection::Assign(Source);
    return;
  }
  if (From == this)
    return;
  TUpdateScope<TCollection> Update(this);
  while (Count() > From->Count())
    Delete(Count() - 1);
  // Reuses the items already present and appends the rest, so each copied item has the same
  // position, and with it the same type, as in the source.
  for (int I = 0; I < From->Count(); ++I)
    (I < Count() ? Items(I) : Add())->Assign(From->Items(I));
}

// --- Streams -------------------------------------------------------------------

void SaveFunctionDefs(TStream &Stream, TFunctionDefs *Defs) {
  SaveList(Stream, Defs, FunctionDefsTag, FunctionDefTag);
}

void LoadFunctionDefs(TStream &Stream, TFunctionDefs *Defs) {
  LoadList(Stream, Defs, FunctionDefsTag, FunctionDefTag);
}

int32_t FunctionDefsStreamSize(TFunctionDefs *Defs) { return ListSize(Defs); }

void SaveSubFunctionDefs(TStream &Stream, TSubFunctionDefs *Defs) {
  SaveList(Stream, Defs, SubFunctionDefsTag, SubFunctionDefTag);
}

void LoadSubFunctionDefs(TStream &Stream, TSubFunctionDefs *Defs) {
  LoadList(Stream, Defs, SubFunctionDefsTag, SubFunctionDefTag);
}

int32_t SubFunctionDefsStreamSize(TSubFunctionDefs *Defs) { return ListSize(Defs); }
