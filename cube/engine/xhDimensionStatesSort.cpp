// Member orders of a dimension state (by database order, caption, key or the
// user's comparison), the comparisons offered to custom orders, the value
// sort of the rows and the coloured-cell set.

#include "cube/engine/xhDimensionStates.h"

#include "cube/engine/xhDimensions.h"
#include "cube/engine/xhGridInfo.h"
#include "platform/rtl/TextCompare.h"

namespace {

int Sign(int64_t V) { return V < 0 ? -1 : V > 0 ? 1 : 0; }

// Member groups (no member index) first, then the integer key.
int CompareByKey(const TDimensionState *State, int P1, int P2, bool Descending) {
  const int32_t I1 = State->MemberIndexAt(P1), I2 = State->MemberIndexAt(P2);
  // Two groups tie, and a group precedes a member whatever Descending says: indexes -1 and 4 give
  // -1 in both directions.
  if (I1 < 0 || I2 < 0)
    return I1 < 0 && I2 < 0 ? 0 : I1 < 0 ? -1 : 1;
  const TIntegerArray &Keys = State->Dimension()->Keys;
  const int64_t K1 = I1 < Keys.Count() ? Keys.Items(I1) : 0, K2 = I2 < Keys.Count() ? Keys.Items(I2) : 0;
  return Descending ? Sign(K2 - K1) : Sign(K1 - K2);
}

struct TSortContext {
  const TDimensionState *State;
  TDimSortType Type;
};

// Index1 and Index2 are slots of the order array being sorted; the view positions stored in those
// slots are what the state is asked about.
int CompareForSort(TBaseArray &Array, int32_t Index1, int32_t Index2, void *UserData) {
  const auto &C = *static_cast<const TSortContext *>(UserData);
  const auto &Order = static_cast<TIntegerArray &>(Array);
  const int P1 = Order.Items(Index1), P2 = Order.Items(Index2);
  const TDimensionState *S = C.State;
  switch (C.Type) {
  case dsDatabase: return Sign(int64_t(S->MemberAt(P1)->DBOrder) - S->MemberAt(P2)->DBOrder);
  // Names of dimensions with captions are sorted by SortByCaption.
  case dsNameAsc: return CompareByKey(S, P1, P2, false);
  case dsNameDesc: return CompareByKey(S, P1, P2, true);
  case dsCustom: {
    // Members of different levels are settled here, the lower level number first, so the user's
    // comparison only has to rank members of one level.
    if (const int L = Sign(S->GetMemberLevel(P1) - S->GetMemberLevel(P2)))
      return L;
    TGridInfo *View = S->View();
    return View->OnCompareDimensionMembers(View->OwnerGrid(), const_cast<TDimensionState *>(S), P1, P2);
  }
  }
  return 0;
}

// Order (positions 0..N-1) sorted by the members' captions, as the array's
// quicksort sorts them through CompareMembersByCaption, each caption's
// collation weights taken once: a large dimension's first layout is mostly
// this sort.
void SortByCaption(const std::vector<TDimMember *> &Members, bool Descending, int32_t *Order, int32_t N) {
  // Where one caption's weights lie in the shared Weights array. The place is an offset, not a
  // pointer, because Weights may move its storage while later captions are appended.
  struct TKey {
    const QString *Caption;
    size_t Offset, Length;
    bool Weighed;
  };
  std::vector<TKey> Keys(static_cast<size_t>(N));
  std::vector<uint16_t> Weights;
  Weights.reserve(size_t(N) * 16);
  for (int32_t P = 0; P < N; ++P) {
    TKey &K = Keys[size_t(P)];
    K.Caption = &Members[size_t(P)]->Caption;
    K.Offset = Weights.size();
    K.Weighed = AppendCollationWeights(*K.Caption, Weights);
    K.Length = Weights.size() - K.Offset;
  }
  const auto Compare = [&Keys, &Weights](int32_t P1, int32_t P2) {
    const TKey &A = Keys[size_t(P1)], &B = Keys[size_t(P2)];
    // Weights decide only when both captions have them; a run that is a prefix of the other comes
    // first, so {5, 7} precedes {5, 7, 2}. Equal runs, and pairs with an unweighed caption, go on
    // to WideCompareStr.
    if (A.Weighed && B.Weighed) {
      const uint16_t *WA = Weights.data() + A.Offset, *WB = Weights.data() + B.Offset;
      const size_t Common = std::min(A.Length, B.Length);
      for (size_t I = 0; I < Common; ++I)
        if (WA[I] != WB[I])
          return WA[I] < WB[I] ? -1 : 1;
      if (A.Length != B.Length)
        return A.Length < B.Length ? -1 : 1;
    }
    return WideCompareStr(*A.Caption, *B.Caption);
  };
  const int Direction = Descending ? -1 : 1;
  TBaseArray::SortItems(
      N, [&](int32_t I, int32_t J) { return Direction * Compare(Order[I], Order[J]); },
      [Order](int32_t I, int32_t J) { std::swap(Order[I], Order[J]); });
}

} // namespace

// Starts from the identity order and sorts it in place. With a custom sort but no
// OnCompareDimensionMembers handler, or with fewer than two members, that identity order stays.
// Name sorts go by caption when the dimension has a lookup table or is string-keyed, otherwise by
// integer key through CompareForSort.
void TDimensionState::ApplySortType() {
  const int32_t N = ViewSize();
  FDisplayOrder.SetCount(N);
  FDisplayOrder.FillIndexes();
  const bool ByName = FSortType == dsNameAsc || FSortType == dsNameDesc;
  if (N > 1 && ByName && (FDimension->HasLookup || FDimension->StringKeyed)) {
    SortByCaption(FViewMembers, FSortType == dsNameDesc, static_cast<int32_t *>(FDisplayOrder.Data()), N);
  } else if (N > 1 && (FSortType != dsCustom || FView->OnCompareDimensionMembers)) {
    TSortContext Context{this, FSortType};
    FDisplayOrder.Sort(CompareForSort, &Context);
  }
  // FRank is the inverse of FDisplayOrder, from view position to display place: the order {2, 0,
  // 1} gives the ranks {1, 2, 0}. It has to be rebuilt with every change of the order.
  FRank.resize(size_t(N));
  for (int32_t I = 0; I < N; ++I)
    FRank[size_t(FDisplayOrder.Items(I))] = I;
}

int CompareMembersByCaption(const TDimensionState *State, int Index1, int Index2) {
  return WideCompareStr(State->GetMemberCaption(Index1), State->GetMemberCaption(Index2));
}

int CompareMembersByMonth(const TDimensionState *State, int Index1, int Index2) {
  return Sign(MonthNumberFromName(State->GetMemberCaption(Index1)) -
              MonthNumberFromName(State->GetMemberCaption(Index2)));
}

int CompareMembersByOrder(const TDimensionState *State, int Index1, int Index2) {
  return CompareByKey(State, Index1, Index2, false);
}

int CompareMembersByOrderDesc(const TDimensionState *State, int Index1, int Index2) {
  return CompareByKey(State, Index1, Index2, true);
}

// --- TValueSortData

namespace {
constexpr uint16_t tagSort = 0x1300, tagPath = 0x1305, tagField = 0x130A, tagFunction = 0x130F,
                   tagSortSubFunction = 0x1314, tagSortState = 0x1319, tagSortEnd = 0x13FF;
} // namespace

void TValueSortData::Assign(const TValueSortData &Source) {
  if (&Source == this)
    return;
  ColumnPath.Assign(Source.ColumnPath);
  SubFunction = Source.SubFunction;
  Function = Source.Function;
  State = Source.State;
  FieldName = Source.FieldName;
}

// Tells whether the sort is on that very column: the path must agree element by element, the field
// name without regard to case. State is left out, so a sort that is switched off still matches and
// Choose can step it on.
bool TValueSortData::Names(const TIntegerArray &Path, const QString &Field, TFunction F, TSubFunction Sub) const {
  if (Path.Count() != ColumnPath.Count() || F != Function || Sub != SubFunction || !WideSameText(Field, FieldName))
    return false;
  for (int32_t I = 0; I < Path.Count(); ++I)
    if (Path.Items(I) != ColumnPath.Items(I))
      return false;
  return true;
}

// Choosing the same column again steps State through 0, 1, 2 and back to 0, where 2 is the sort
// switched off; another column starts at 0.
void TValueSortData::Choose(const TIntegerArray &Path, const QString &Field, TFunction F, TSubFunction Sub) {
  if (Names(Path, Field, F, Sub)) {
    State = uint8_t((State + 1) % 3);
    return;
  }
  ColumnPath.Assign(Path);
  FieldName = Field;
  Function = F;
  SubFunction = Sub;
  State = 0;
}

void TValueSortData::SaveToStream(TStream &S) {
  WriteTag(S, tagSort);
  WriteObject(S, &ColumnPath, tagPath);
  if (!FieldName.isEmpty()) {
    WriteTag(S, tagField);
    WriteWideString(S, FieldName);
  }
  // Values outside their enumerations (set through the view's accessor) sort
  // nothing; they are stored as the sort switched off, which the reader accepts.
  const bool Valid = Function <= stCustom5 && SubFunction <= sstCustom5 && State <= 2;
  WriteTag(S, tagFunction);
  WriteByteValue(S, Valid ? Function : stSum);
  WriteTag(S, tagSortSubFunction);
  WriteByteValue(S, Valid ? SubFunction : sstValue);
  WriteTag(S, tagSortState);
  WriteByteValue(S, Valid ? State : 2);
  WriteTag(S, tagSortEnd);
}

// Has to count just what SaveToStream writes: 4 bytes for the begin and end tags, 2 for the tag of
// a field name that is present, and three byte entries with a 2-byte tag each.
int64_t TValueSortData::GetStreamSize() {
  return 4 + ObjectStreamSize(&ColumnPath) + (FieldName.isEmpty() ? 0 : 2 + WideStringStreamSize(FieldName)) +
         3 * (2 + ByteStreamSize);
}

void TValueSortData::LoadFromStream(TStream &S) {
  CheckTag(S, tagSort);
  // Entries go into locals and reach the members only at the end tag, so a read that raises leaves
  // the sort as it was. An entry left out keeps the default given here, with the sort off.
  TIntegerArray Path;
  QString Field;
  uint8_t F = stSum, Sub = sstValue, St = 2;
  for (;;) {
    switch (ReadTag(S)) {
    case tagSortEnd:
      // A value outside its enumeration is a damaged stream.
      if (F > stCustom5 || Sub > sstCustom5 || St > 2)
        RaiseInvalidStreamFormat();
      ColumnPath.Assign(Path);
      FieldName = Field;
      Function = TFunction(F);
      SubFunction = TSubFunction(Sub);
      State = St;
      return;
    case tagPath: ReadObject(S, Path); break;
    case tagField: Field = ReadWideString(S); break;
    case tagFunction: F = ReadByteValue(S); break;
    case tagSortSubFunction: Sub = ReadByteValue(S); break;
    case tagSortState: St = ReadByteValue(S); break;
    default: SkipValue(S);
    }
  }
}

// --- TColoredCells

TColoredCells::TColoredCells() {
  SetSorted(true);
  SetDuplicates(dupIgnore);
}

// Column and row are packed into one 64-bit key, so cells have to be added with the same packing
// to be found.
bool TColoredCells::FindCell(int32_t Col, int32_t Row) const {
  int32_t Index;
  return Find(MakeInt64(Col, Row), Index);
}
