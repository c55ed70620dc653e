/*
 * Keeps the dimensions, summaries and lookup names of a cube and moves them to and from streams of
 * tagged blocks. Saving writes a begin tag, the entries and an end tag; the size methods add up
 * the same entries, so both have to change together. Loading loops over the tags, skips unknown
 * ones and raises on a damaged format. A dimension reads its common block, then its own, derives
 * what is not stored (child flags, the caption link, keys beside string keys) and validates the
 * result. Its member data lies in parallel arrays indexed by member number, which is why the
 * counts have to agree.
 */
#include "cube/engine/xhDimensions.h"

#include "cube/engine/xhCubeError.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <vector>

namespace {

// TDimensionOrSummary
constexpr uint16_t tagCommon = 0x300, tagMapIndex = 0x305, tagBaseFieldName = 0x30A, tagDisplayName = 0x30F,
                   tagComposite = 0x314, tagComposedFields = 0x319, tagBaseFieldKind = 0x31E,
                   tagBaseFieldType = 0x323, tagCommonEnd = 0x3FF;
// TSummary's own entries inside the common block
constexpr uint16_t tagSumDefaultFormat = 0x328, tagSumFormats = 0x32D;
// TDimension
constexpr uint16_t tagDim = 0x400, tagAttributes = 0x405, tagParentIndexes = 0x40A, tagStringKeys = 0x40F,
                   tagKeys = 0x414, tagStringKeyed = 0x419, tagHierarchical = 0x41E, tagDimGroup = 0x423,
                   tagHasLookup = 0x428, tagAvailable = 0x42D, tagTotalAppearance = 0x432, tagComponents = 0x437,
                   tagDefaultAttribute = 0x441, tagDatabaseOrder = 0x446, tagSortType = 0x44B,
                   tagRangeBased = 0x450, tagRangeMemberCount = 0x455, tagRangeTransformMethod = 0x45A,
                   tagRangeValues = 0x45B, tagRangeRows = 0x45C, tagRangeValueIndex = 0x45D, tagDimEnd = 0x4FF;
// TAttributeList
constexpr uint16_t tagAttrList = 0x200, tagAttrNames = 0x205, tagAttrValues = 0x20A, tagAttrListEnd = 0x2FF;
// TDimComponent
constexpr uint16_t tagComponent = 0xE00, tagCompFieldName = 0xE05, tagCompFormat = 0xE0A, tagComponentEnd = 0xEFF;
// The object-array block
constexpr uint16_t tagArray = 256, tagArrayCount = 276, tagArrayItems = 281, tagArrayEnd = 511;

// The IfSet writers leave out a value equal to the default, and the loaders do not reset a missing
// entry; so an object has to be fresh when it is loaded, or it keeps its old value there.
void WriteStringIfSet(TStream &S, uint16_t Tag, const QString &V) {
  if (!V.isEmpty()) {
    WriteTag(S, Tag);
    WriteWideString(S, V);
  }
}
int64_t StringIfSetSize(const QString &V) { return V.isEmpty() ? 0 : 2 + WideStringStreamSize(V); }
void WriteIntIfSet(TStream &S, uint16_t Tag, int32_t V) {
  if (V) {
    WriteTag(S, Tag);
    WriteInteger(S, V);
  }
}
int32_t IntIfSetSize(int32_t V) { return V ? 2 + IntegerStreamSize(V) : 0; }
void WriteByteIfSet(TStream &S, uint16_t Tag, uint8_t V) {
  if (V) {
    WriteTag(S, Tag);
    WriteByteValue(S, V);
  }
}
int32_t ByteIfSetSize(uint8_t V) { return V ? 2 + ByteStreamSize : 0; }
void WriteBoolIfSet(TStream &S, uint16_t Tag, bool V) {
  if (V) {
    WriteTag(S, Tag);
    WriteBoolean(S, true);
  }
}
int32_t BoolIfSetSize(bool V) { return V ? 2 + BooleanStreamSize : 0; }

template <class TArr> void WriteNested(TStream &S, TArr *Obj, uint16_t Tag) { WriteObject(S, Obj, Tag); }
template <class TArr> int64_t NestedSize(TArr *Obj) { return ObjectStreamSize(Obj); }

// Reads a nested object into a fresh T and hands it over.
template <class T> std::unique_ptr<T> ReadNew(TStream &S) {
  // The object belongs to the pointer while it is read, so a read that raises frees it and the
  // caller's member keeps what it had.
  auto Obj = std::make_unique<T>();
  ReadObject(S, *Obj);
  return Obj;
}

// Reads an object-array block whose items are T, each item its own block.
template <class T, class TList> void ReadObjectArray(TStream &S, TList &List) {
  // Items are gathered apart and the list is replaced only after the whole block has been read, so
  // a damaged stream frees the new items and leaves the old ones.
  CheckTag(S, tagArray);
  std::vector<std::unique_ptr<T>> Items;
  int32_t Count = 0;
  bool HaveItems = false;
  for (;;) {
    const uint16_t Tag = ReadTag(S);
    if (Tag == tagArrayEnd)
      break;
    if (Tag == tagArrayCount) {
      // The count has to come before the items, as it drives their loop. The bound keeps a damaged
      // count from starting a long run of reads: a count of 1000 needs at least 4000 bytes left.
      Count = ReadInteger(S);
      // Every item block takes at least its begin and end tags.
      if (Count < 0 || int64_t(Count) * 4 > S.Remaining() || HaveItems)
        RaiseInvalidStreamFormat("object list count");
    } else if (Tag == tagArrayItems) {
      if (HaveItems)
        RaiseInvalidStreamFormat("object list items twice");
      for (int32_t I = 0; I < Count; ++I) {
        auto Item = std::make_unique<T>();
        Item->LoadFromStream(S);
        Items.push_back(std::move(Item));
      }
      HaveItems = true;
    } else
      SkipValue(S);
  }
  if (!HaveItems && Count != 0)
    RaiseInvalidStreamFormat("object list items missing");
  List.Clear();
  for (auto &Item : Items)
    List.Add(Item.release());
}

// A deep copy: source and destination do not share an array, and an absent source leaves the
// destination absent as well.
void CopyIntArray(std::unique_ptr<TIntegerArray> &Dest, const std::unique_ptr<TIntegerArray> &Source) {
  if (!Source) {
    Dest.reset();
    return;
  }
  Dest = std::make_unique<TIntegerArray>();
  Dest->Assign(*Source);
}

// Lo is allowed and Hi is not: parent links are checked with -1 and N, so -1 for a root and N-1
// pass while N raises.
void CheckRange(const TIntegerArray &A, int32_t Lo, int32_t Hi) {
  for (int32_t I = 0; I < A.Count(); ++I)
    if (A.Items(I) < Lo || A.Items(I) >= Hi)
      RaiseInvalidStreamFormat("a member index out of range");
}

} // namespace

// --- TDimensionOrSummary

void TDimensionOrSummary::SaveToStream(TStream &S) {
  WriteTag(S, tagCommon);
  WriteIntIfSet(S, tagMapIndex, MapIndex);
  WriteStringIfSet(S, tagBaseFieldName, BaseFieldName);
  WriteStringIfSet(S, tagDisplayName, DisplayName);
  WriteBoolIfSet(S, tagComposite, Composite);
  WriteStringIfSet(S, tagComposedFields, ComposedFields);
  WriteByteIfSet(S, tagBaseFieldKind, BaseFieldKind);
  WriteByteIfSet(S, tagBaseFieldType, BaseFieldType);
  // The subclass's entries go inside the common block, ahead of its end tag, because
  // LoadFromStream offers unknown tags to ReadOwnEntry only until it meets that tag.
  WriteOwnEntries(S);
  WriteTag(S, tagCommonEnd);
}

int64_t TDimensionOrSummary::GetStreamSize() {
  return 4 + IntIfSetSize(MapIndex) + StringIfSetSize(BaseFieldName) + StringIfSetSize(DisplayName) +
         BoolIfSetSize(Composite) + StringIfSetSize(ComposedFields) + ByteIfSetSize(BaseFieldKind) +
         ByteIfSetSize(BaseFieldType) + OwnEntriesSize();
}

void TDimensionOrSummary::LoadFromStream(TStream &S) {
  CheckTag(S, tagCommon);
  for (;;) {
    const uint16_t Tag = ReadTag(S);
    switch (Tag) {
    case tagCommonEnd: return;
    case tagMapIndex: MapIndex = ReadInteger(S); break;
    case tagBaseFieldName: BaseFieldName = ReadWideString(S); break;
    case tagDisplayName: DisplayName = ReadWideString(S); break;
    case tagComposite: Composite = ReadBoolean(S); break;
    case tagComposedFields: ComposedFields = ReadWideString(S); break;
    case tagBaseFieldKind: BaseFieldKind = ReadByteValue(S); break;
    case tagBaseFieldType: BaseFieldType = ReadByteValue(S); break;
    default:
      // ReadOwnEntry returns true once it has read the value. When it returns false it must leave
      // the stream where it was, since SkipValue then passes over that same value.
      if (!ReadOwnEntry(S, Tag))
        SkipValue(S);
    }
  }
}

// A field added to the base class needs a line here as well as in the save, size and load methods,
// or clones lose it.
void TDimensionOrSummary::CopyCommon(const TDimensionOrSummary &Source) {
  MapIndex = Source.MapIndex;
  BaseFieldName = Source.BaseFieldName;
  DisplayName = Source.DisplayName;
  Composite = Source.Composite;
  ComposedFields = Source.ComposedFields;
  BaseFieldKind = Source.BaseFieldKind;
  BaseFieldType = Source.BaseFieldType;
}

// --- TSummary

TSummary::~TSummary() = default;

std::unique_ptr<TSummary> TSummary::Clone() const {
  auto Result = std::make_unique<TSummary>();
  Result->CopyCommon(*this);
  Result->DefaultFormat = DefaultFormat;
  Result->Formats = Formats;
  return Result;
}

namespace {
void FillFormats(TWideStringArray &List, const QStringList &Formats) {
  for (const QString &F : Formats)
    List.Add(F);
}
} // namespace

void TSummary::WriteOwnEntries(TStream &S) {
  WriteStringIfSet(S, tagSumDefaultFormat, DefaultFormat);
  if (!Formats.isEmpty()) {
    TWideStringArray List;
    FillFormats(List, Formats);
    WriteNested(S, &List, tagSumFormats);
  }
}

int64_t TSummary::OwnEntriesSize() {
  int64_t Size = StringIfSetSize(DefaultFormat);
  if (!Formats.isEmpty()) {
    TWideStringArray List;
    FillFormats(List, Formats);
    Size += NestedSize(&List);
  }
  return Size;
}

bool TSummary::ReadOwnEntry(TStream &S, uint16_t Tag) {
  switch (Tag) {
  case tagSumDefaultFormat: DefaultFormat = ReadWideString(S); return true;
  case tagSumFormats: {
    TWideStringArray List;
    ReadObject(S, List);
    Formats.clear();
    // A list of another shape (a later set of functions) is left to the view's defaults.
    if (List.Count() == SummaryFormatCount)
      for (int32_t I = 0; I < List.Count(); ++I)
        Formats.append(List.Strings(I));
    return true;
  }
  default: return false;
  }
}

// --- TAttributeList

TAttributeList::TAttributeList() {
  // Names are kept sorted for Find, so the position of a name may change with an insertion; its
  // value array sits in the object slot of the same index.
  SetDuplicates(dupIgnore);
  SetSorted(true);
}

TAttributeList::~TAttributeList() { FreeValues(); }

// The list owns the value arrays through its object slots, so each way of removing names has to
// free them before the base class drops the slots. The slot is emptied so that no pointer to a
// freed array stays behind.
void TAttributeList::FreeValues() {
  for (int32_t I = 0; I < Count(); ++I) {
    delete ValuesAt(I);
    Objects().SetItems(I, nullptr);
  }
}

void TAttributeList::Clear() {
  FreeValues();
  TWideStringArray::Clear();
}

void TAttributeList::ClearStrings() {
  FreeValues();
  TWideStringArray::ClearStrings();
}

void TAttributeList::Delete(int32_t Index) {
  CheckItemIndex(Index);
  delete ValuesAt(Index);
  Objects().SetItems(Index, nullptr);
  TWideStringArray::Delete(Index);
}

TWideStringArray *TAttributeList::Values(const QString &Name) const {
  int32_t Index;
  return Find(Name, Index) ? ValuesAt(Index) : nullptr;
}

// Returns the array of an existing name, or an empty one inserted at the sorted place Find gave.
// The list keeps ownership, so the caller fills the array but must not delete it.
TWideStringArray *TAttributeList::AddAttribute(const QString &Name) {
  int32_t Index;
  if (Find(Name, Index))
    return ValuesAt(Index);
  Insert(Index, Name);
  auto *Values = new TWideStringArray;
  Objects().SetItems(Index, Values);
  return Values;
}

void TAttributeList::CopyFrom(const TAttributeList &Source) {
  // Source has to be another list, because this one is emptied before anything is copied.
  Clear();
  for (int32_t I = 0; I < Source.Count(); ++I)
    AddAttribute(Source.Strings(I))->Assign(*Source.ValuesAt(I));
}

// An empty list writes no block at all, and GetStreamSize returns 0 for it. The value arrays carry
// no names of their own; they are matched to the names by position alone.
void TAttributeList::SaveToStream(TStream &S) {
  if (Count() == 0)
    return;
  WriteTag(S, tagAttrList);
  WriteTag(S, tagAttrNames);
  TWideStringArray::SaveToStream(S);
  WriteTag(S, tagAttrValues);
  for (int32_t I = 0; I < Count(); ++I)
    ValuesAt(I)->SaveToStream(S);
  WriteTag(S, tagAttrListEnd);
}

int64_t TAttributeList::GetStreamSize() {
  if (Count() == 0)
    return 0;
  int64_t Size = 8 + TWideStringArray::GetStreamSize();
  for (int32_t I = 0; I < Count(); ++I)
    Size += ValuesAt(I)->GetStreamSize();
  return Size;
}

void TAttributeList::LoadFromStream(TStream &S) {
  CheckTag(S, tagAttrList);
  TWideStringArray Names;
  std::vector<std::unique_ptr<TWideStringArray>> Values;
  for (;;) {
    const uint16_t Tag = ReadTag(S);
    if (Tag == tagAttrListEnd)
      break;
    if (Tag == tagAttrNames) {
      Names.LoadFromStream(S);
    } else if (Tag == tagAttrValues) {
      // One value block per name; value arrays left out because they were
      // empty simply end the run early (the next tag is not an array begin).
      Values.clear();
      // The names have to be read before the values, since their count limits this loop.
      while (int32_t(Values.size()) < Names.Count()) {
        if (S.Remaining() < 2)
          RaiseInvalidStreamFormat("attribute values cut");
        const uint16_t Next = ReadTag(S);
        // The tag is only peeked at: stepping back 2 bytes lets the array's LoadFromStream, or the
        // outer loop, read it again.
        S.Seek(-2, TSeekOrigin::soCurrent);
        if (Next != tagArray)
          break;
        auto V = std::make_unique<TWideStringArray>();
        V->LoadFromStream(S);
        Values.push_back(std::move(V));
      }
    } else
      SkipValue(S);
  }
  Clear();
  for (int32_t I = 0; I < Names.Count(); ++I) {
    int32_t Index;
    if (Find(Names.Strings(I), Index))
      RaiseInvalidStreamFormat("an attribute name twice");
    Insert(Index, Names.Strings(I));
    // Names without a value block get an empty array, so each slot filled here holds one: three
    // names and two blocks leave the third name with an empty array.
    auto *V = I < int32_t(Values.size()) ? Values[size_t(I)].release() : new TWideStringArray;
    Objects().SetItems(Index, V);
  }
}

// --- TDimComponent

void TDimComponent::SaveToStream(TStream &S) {
  WriteTag(S, tagComponent);
  WriteStringIfSet(S, tagCompFieldName, FieldName);
  WriteStringIfSet(S, tagCompFormat, FormatString);
  WriteTag(S, tagComponentEnd);
}

int64_t TDimComponent::GetStreamSize() { return 4 + StringIfSetSize(FieldName) + StringIfSetSize(FormatString); }

void TDimComponent::LoadFromStream(TStream &S) {
  CheckTag(S, tagComponent);
  for (;;) {
    switch (ReadTag(S)) {
    case tagComponentEnd: return;
    case tagCompFieldName: FieldName = ReadWideString(S); break;
    case tagCompFormat: FormatString = ReadWideString(S); break;
    default: SkipValue(S);
    }
  }
}

void TDimComponents::LoadFromStream(TStream &S) { ReadObjectArray<TDimComponent>(S, *this); }

// --- TDimension

TDimension::TDimension() = default;
TDimension::~TDimension() = default;

// The NULL member is the one whose database order is 0, and only a dimension with a lookup table
// has one: an order of {1, 0, 2} gives member 1.
int32_t TDimension::NullMember() const {
  if (!HasLookup)
    return -1;
  for (int32_t M = 0; M < DatabaseOrder.Count(); ++M)
    if (DatabaseOrder.Items(M) == 0)
      return M;
  return -1;
}

// The NULL member is passed over because its key may equal that of a real row, which is the one
// meant. Of equal keys the first wins; -1 means none.
int32_t TDimension::MemberOfKey(int32_t Key) const {
  const int32_t Null = NullMember();
  for (int32_t M = 0; M < Keys.Count(); ++M)
    if (Keys.Items(M) == Key && M != Null)
      return M;
  return -1;
}

int32_t TDimension::MemberOfStringKey(const QString &Key) const {
  if (!StringKeys)
    return -1;
  const int32_t Null = NullMember();
  for (int32_t M = 0; M < StringKeys->Count(); ++M)
    if (M != Null && WideSameText(StringKeys->Strings(M), Key))
      return M;
  return -1;
}

// Captions is a borrowed pointer into Attributes, so this has to run again whenever Attributes is
// refilled or DefaultAttribute changes. It is null without a default attribute or when no
// attribute has that name.
void TDimension::LinkCaptions() { Captions = DefaultAttribute.isEmpty() ? nullptr : Attributes.Values(DefaultAttribute); }

// Marks with 1 every member that another one names as its parent: the links {-1, 0, 0} mark member
// 0 alone.
void TDimension::RebuildHasChildren() {
  const int32_t N = MemberCount();
  HasChildren = std::make_unique<TIntegerArray>(TCreateSize{N});
  if (!ParentIndexes)
    return;
  // LoadFromStream runs this before Validate, so neither the number of links nor their values can
  // be relied on yet.
  for (int32_t I = 0; I < ParentIndexes->Count() && I < N; ++I) {
    const int32_t P = ParentIndexes->Items(I);
    if (P >= 0 && P < N)
      HasChildren->SetItems(P, 1);
  }
}

// The number of levels on the longest path, 1 for a dimension without links. The links must be
// free of cycles: levels are filled in only after a climb has ended, and in a cycle it would not
// end.
int32_t TDimension::HierarchyDepth() const {
  const int32_t N = ParentIndexes ? std::min(ParentIndexes->Count(), MemberCount()) : 0;
  if (N == 0)
    return 1;
  // Each member's level once: climb to a member whose level is known, then fill the
  // climbed chain downwards.
  std::vector<int32_t> Level(size_t(N), 0), Climb;
  int32_t Deepest = 1;
  for (int32_t I = 0; I < N; ++I) {
    int32_t M = I;
    while (M >= 0 && M < N && Level[size_t(M)] == 0) {
      Climb.push_back(M);
      M = ParentIndexes->Items(M);
    }
    int32_t Above = M >= 0 && M < N ? Level[size_t(M)] : 0;
    // Unwinds from the topmost climbed member down. With links {1, 2, -1} the climb from 0
    // collects 0, 1, 2 and stops at -1, so member 2 gets level 1, member 1 level 2 and member 0
    // level 3.
    for (auto It = Climb.rbegin(); It != Climb.rend(); ++It)
      Level[size_t(*It)] = ++Above;
    Climb.clear();
    Deepest = std::max(Deepest, Level[size_t(I)]);
  }
  return Deepest;
}

void TDimension::CheckHierarchyDepth() const {
  if (!Hierarchical || !ParentIndexes)
    return;
  if (const int32_t Depth = HierarchyDepth(); Depth > MaxHierarchyDepth)
    RaiseCubeError(CubeTexts::xhecHierarchyTooDeep, {DisplayName, Depth, MaxHierarchyDepth});
}

// Gives the clone arrays of its own, so either dimension can be changed or destroyed without
// touching the other. A new data member has to be copied here too.
std::unique_ptr<TDimension> TDimension::Clone() const {
  auto D = std::make_unique<TDimension>();
  D->CopyCommon(*this);
  D->Attributes.CopyFrom(Attributes);
  CopyIntArray(D->ParentIndexes, ParentIndexes);
  D->StringKeyed = StringKeyed;
  if (StringKeys) {
    D->StringKeys = std::make_unique<TWideStringArray>();
    D->StringKeys->Assign(*StringKeys);
  }
  D->HasLookup = HasLookup;
  D->DimGroup = DimGroup;
  D->TotalAppearance = TotalAppearance;
  D->Hierarchical = Hierarchical;
  CopyIntArray(D->AvailableMemberSet, AvailableMemberSet);
  if (Components) {
    D->Components = std::make_unique<TDimComponents>();
    for (int32_t I = 0; I < Components->Count(); ++I)
      D->Components->Add(new TDimComponent(*Components->Items(I)));
  }
  D->DefaultAttribute = DefaultAttribute;
  D->DatabaseOrder.Assign(DatabaseOrder);
  D->Keys.Assign(Keys);
  D->SortType = SortType;
  D->RangeBased = RangeBased;
  D->RangeTransformMethod = RangeTransformMethod;
  D->RangeMemberCount = RangeMemberCount;
  if (RangeValues) {
    D->RangeValues = std::make_unique<TDoubleArray>();
    D->RangeValues->Assign(*RangeValues);
  }
  CopyIntArray(D->RangeRows, RangeRows);
  CopyIntArray(D->RangeValueIndex, RangeValueIndex);
  CopyIntArray(D->HasChildren, HasChildren);
  // Runs after Attributes and DefaultAttribute are copied, and makes Captions point into the
  // clone's own attributes; copying the pointer would tie it to the source.
  D->LinkCaptions();
  return D;
}

void TDimension::SaveToStream(TStream &S) {
  // The common block comes first and the dimension's own second, the order LoadFromStream reads
  // them in. HasChildren and Captions are not written, as loading derives them again.
  TDimensionOrSummary::SaveToStream(S);
  WriteTag(S, tagDim);
  WriteNested(S, &Attributes, tagAttributes);
  WriteNested(S, ParentIndexes.get(), tagParentIndexes);
  WriteBoolIfSet(S, tagStringKeyed, StringKeyed);
  if (StringKeyed && HasStringKeys())
    WriteNested(S, StringKeys.get(), tagStringKeys);
  else
    WriteNested(S, &Keys, tagKeys);
  WriteBoolIfSet(S, tagHasLookup, HasLookup);
  WriteByteIfSet(S, tagDimGroup, DimGroup);
  WriteByteIfSet(S, tagTotalAppearance, TotalAppearance);
  WriteBoolIfSet(S, tagHierarchical, Hierarchical);
  WriteNested(S, AvailableMemberSet.get(), tagAvailable);
  WriteNested(S, Components.get(), tagComponents);
  WriteStringIfSet(S, tagDefaultAttribute, DefaultAttribute);
  WriteNested(S, &DatabaseOrder, tagDatabaseOrder);
  WriteByteIfSet(S, tagSortType, SortType);
  WriteBoolIfSet(S, tagRangeBased, RangeBased);
  WriteIntIfSet(S, tagRangeMemberCount, RangeMemberCount);
  WriteByteIfSet(S, tagRangeTransformMethod, RangeTransformMethod);
  WriteNested(S, RangeValues.get(), tagRangeValues);
  WriteNested(S, RangeRows.get(), tagRangeRows);
  WriteNested(S, RangeValueIndex.get(), tagRangeValueIndex);
  WriteTag(S, tagDimEnd);
}

int64_t TDimension::GetStreamSize() {
  int64_t Size = TDimensionOrSummary::GetStreamSize() + 4;
  Size += NestedSize(&Attributes) + NestedSize(ParentIndexes.get()) + BoolIfSetSize(StringKeyed);
  Size += StringKeyed && HasStringKeys() ? NestedSize(StringKeys.get()) : NestedSize(&Keys);
  Size += BoolIfSetSize(HasLookup) + ByteIfSetSize(DimGroup) + ByteIfSetSize(TotalAppearance) +
          BoolIfSetSize(Hierarchical) + NestedSize(AvailableMemberSet.get()) + NestedSize(Components.get()) +
          StringIfSetSize(DefaultAttribute) + NestedSize(&DatabaseOrder) + ByteIfSetSize(SortType) +
          BoolIfSetSize(RangeBased) + IntIfSetSize(RangeMemberCount) + ByteIfSetSize(RangeTransformMethod) +
          NestedSize(RangeValues.get()) + NestedSize(RangeRows.get()) + NestedSize(RangeValueIndex.get());
  return Size;
}

void TDimension::LoadFromStream(TStream &S) {
  TDimensionOrSummary::LoadFromStream(S);
  ReadOwnBlock(S);
  // Integer keys are not stored beside string keys, so they are numbered again by position: three
  // string keys give 0, 1, 2.
  if (StringKeys) {
    Keys.SetCount(StringKeys->Count());
    Keys.FillIndexes();
  }
  // Files without a database order sort as their member order.
  if (DatabaseOrder.Count() == 0 && MemberCount() > 0) {
    DatabaseOrder.SetCount(MemberCount());
    DatabaseOrder.FillIndexes();
  }
  // Waits until the whole block is read, because the attributes and the default attribute's name
  // may come in either order.
  LinkCaptions();
  if (Hierarchical)
    RebuildHasChildren();
  // Comes last so that the keys and database order filled in above are checked as well.
  Validate();
}

void TDimension::ReadOwnBlock(TStream &S) {
  CheckTag(S, tagDim);
  for (;;) {
    switch (ReadTag(S)) {
    case tagDimEnd: return;
    case tagAttributes: ReadObject(S, Attributes); break;
    case tagParentIndexes: ParentIndexes = ReadNew<TIntegerArray>(S); break;
    case tagStringKeyed: StringKeyed = ReadBoolean(S); break;
    case tagStringKeys: StringKeys = ReadNew<TWideStringArray>(S); break;
    case tagKeys: ReadObject(S, Keys); break;
    case tagHasLookup: HasLookup = ReadBoolean(S); break;
    case tagDimGroup: DimGroup = ReadByteValue(S); break;
    case tagTotalAppearance: TotalAppearance = ReadByteValue(S); break;
    case tagHierarchical: Hierarchical = ReadBoolean(S); break;
    case tagAvailable: AvailableMemberSet = ReadNew<TIntegerArray>(S); break;
    case tagComponents: Components = ReadNew<TDimComponents>(S); break;
    case tagDefaultAttribute: DefaultAttribute = ReadWideString(S); break;
    case tagDatabaseOrder: ReadObject(S, DatabaseOrder); break;
    case tagSortType: SortType = ReadByteValue(S); break;
    case tagRangeBased: RangeBased = ReadBoolean(S); break;
    case tagRangeMemberCount: RangeMemberCount = ReadInteger(S); break;
    case tagRangeTransformMethod: RangeTransformMethod = ReadByteValue(S); break;
    case tagRangeValues: RangeValues = ReadNew<TDoubleArray>(S); break;
    case tagRangeRows: RangeRows = ReadNew<TIntegerArray>(S); break;
    case tagRangeValueIndex: RangeValueIndex = ReadNew<TIntegerArray>(S); break;
    default: SkipValue(S);
    }
  }
}

void TDimension::Validate() const {
  const int32_t N = MemberCount();
  if (N > 0x40000 || Keys.Count() != N || DatabaseOrder.Count() != N)
    RaiseInvalidStreamFormat("member count of keys or database order");
  if (StringKeys && StringKeys->Count() != N && StringKeys->Count() != 0)
    RaiseInvalidStreamFormat("member count of string keys");
  for (int32_t I = 0; I < Attributes.Count(); ++I)
    if (Attributes.ValuesAt(I)->Count() != N)
      RaiseInvalidStreamFormat("member count of an attribute");
  if (Hierarchical && N > 0 && !ParentIndexes)
    RaiseInvalidStreamFormat("a hierarchy without parent links");
  if (ParentIndexes) {
    if (ParentIndexes->Count() != N)
      RaiseInvalidStreamFormat("member count of parent links");
    // Has to precede the walks below, which use each link as an index into State.
    CheckRange(*ParentIndexes, -1, N);
    // Acyclic: every chain must reach -1. State 0 unknown, 1 on the current
    // walk, 2 known to reach a root.
    std::vector<uint8_t> State(size_t(N), 0);
    std::vector<int32_t> Walk;
    for (int32_t I = 0; I < N; ++I) {
      Walk.clear();
      int32_t M = I;
      // Each member is walked through once, as a later walk stops at state 2. With links {1, 0}
      // the walk from 0 marks 0 and 1 and returns to 0 in state 1, which is a cycle.
      while (M >= 0 && State[size_t(M)] == 0) {
        State[size_t(M)] = 1;
        Walk.push_back(M);
        M = ParentIndexes->Items(M);
      }
      if (M >= 0 && State[size_t(M)] == 1)
        RaiseInvalidStreamFormat("parent links in a cycle");
      for (int32_t W : Walk)
        State[size_t(W)] = 2;
    }
    // Only now can the depth be taken, because HierarchyDepth needs links without cycles.
    CheckHierarchyDepth();
  }
  if (AvailableMemberSet) {
    CheckRange(*AvailableMemberSet, 0, N);
    // Strictly ascending, so a repeated index is refused too: {1, 3, 3} raises.
    for (int32_t I = 1; I < AvailableMemberSet->Count(); ++I)
      if (AvailableMemberSet->Items(I - 1) >= AvailableMemberSet->Items(I))
        RaiseInvalidStreamFormat("available members not sorted");
  }
  const int32_t Values = RangeValues ? RangeValues->Count() : 0;
  if ((RangeRows ? RangeRows->Count() : 0) != Values)
    RaiseInvalidStreamFormat("range rows and values of different counts");
  if (RangeValueIndex)
    CheckRange(*RangeValueIndex, 0, Values);
}

// --- lists

int32_t TDimensions::IndexOfField(const QString &BaseFieldName) const {
  for (int32_t I = 0; I < Count(); ++I)
    if (WideSameText(Items(I)->BaseFieldName, BaseFieldName))
      return I;
  return -1;
}

void TDimensions::LoadFromStream(TStream &S) { ReadObjectArray<TDimension>(S, *this); }
void TSummaries::LoadFromStream(TStream &S) { ReadObjectArray<TSummary>(S, *this); }

// --- name tables

TLookupField::TLookupField() {
  // Only IDs is sorted; Names follows it by position and must not be sorted itself.
  IDs.SetDuplicates(dupIgnore);
  IDs.SetSorted(true);
}
TLookupField::~TLookupField() = default;

void TLookupField::AddName(const QString &ID, const QString &Name) {
  int32_t Index;
  if (IDs.Find(ID, Index))
    return; // the first row of an ID keeps its name
  // Both inserts use the same index, which keeps the pairs together: B added to the IDs {A, C}
  // goes to place 1 in both arrays.
  IDs.Insert(Index, ID);
  Names.Insert(Index, Name);
}

bool TLookupField::FindName(const QString &Text, QString &Name) const {
  // With a Dimension set, its members and captions answer and the table's own IDs and Names are
  // not consulted. Name is written only when the result is true.
  if (Dimension) {
    if (!Dimension->Captions)
      return false;
    int32_t Member = -1;
    if (Dimension->StringKeyed && Dimension->StringKeys) {
      Member = Dimension->MemberOfStringKey(Text);
    } else {
      bool Ok = false;
      const int32_t Key = Text.toInt(&Ok);
      if (!Ok)
        return false;
      Member = Dimension->MemberOfKey(Key);
    }
    if (Member < 0 || Member >= Dimension->Captions->Count())
      return false;
    Name = Dimension->Captions->Strings(Member);
    return true;
  }
  int32_t Index;
  if (!IDs.Find(Text, Index))
    return false;
  Name = Names.Strings(Index);
  return true;
}

TLookupFields::TLookupFields() {
  SetDuplicates(dupIgnore);
  SetSorted(true);
}

TLookupFields::~TLookupFields() { Clear(); }

TLookupField *TLookupFields::Find(const QString &FieldName) const {
  int32_t Index;
  return TWideStringArray::Find(FieldName, Index) ? static_cast<TLookupField *>(Objects().Items(Index)) : nullptr;
}

// Returns the field already there, or a new one owned by the list; callers must not delete it.
TLookupField *TLookupFields::Add(const QString &FieldName) {
  if (TLookupField *Existing = Find(FieldName))
    return Existing;
  auto *Field = new TLookupField;
  AddObject(FieldName, Field);
  return Field;
}

// The fields are deleted before the base class's Clear drops the pointers to them; the destructor
// relies on this too.
void TLookupFields::Clear() {
  for (int32_t I = 0; I < Count(); ++I)
    delete static_cast<TLookupField *>(Objects().Items(I));
  TWideStringArray::Clear();
}
