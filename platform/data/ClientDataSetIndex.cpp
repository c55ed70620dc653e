// The client data set's orders: comparing keys, sorting, keeping built
// indexes current, the index properties and searching the current index.

#include "platform/data/ClientDataSet_p.h"

#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

// Turns field lists or index definitions into key parts and keeps slots of the store sorted by
// them. Two routes must agree on the order: CompareKeys reads record bytes and serves lookups,
// while SortSlots and its helpers read keys once into sortable form for building. Rows with equal
// keys stand in the order they were added, which lets a binary search find one exact row.
// IndexOrder builds an index at its first use and keeps it by definition ID; SelectOrder picks the
// order the index properties ask for, and SwitchOrder makes it current while holding on to the
// current row. Searches fill KeyBuffer in the set-key state, post it, then look for its position
// in the current order.
bool IsTextType(TFieldType Type) { return Type == ftString || Type == ftFixedChar || Type == ftWideString; }

// Each byte of the code page as its one UTF-16 unit (undefined bytes are C1
// controls), read once: texts convert without a call per character.
const char16_t *AnsiUnits() {
  // The static is filled by the first call and shared by later ones; the language makes that
  // initialisation happen once even when threads arrive together.
  static const std::array<char16_t, 256> Units = [] {
    std::array<char16_t, 256> U{};
    for (int B = 0; B < 256; ++B) {
      const char C = char(B);
      U[size_t(B)] = AnsiToWide(&C, 1).at(0).unicode();
    }
    return U;
  }();
  return Units.data();
}

// A text value of a record (not Null) into Out, which keeps its buffer.
void TextInto(const TCdsColumn &C, const uint8_t *Value, QString &Out) {
  if (C.Type == ftWideString) {
    uint16_t Bytes;
    memcpy(&Bytes, Value, 2);
    // The value starts with a two-byte count of bytes, not characters: a count of 6 gives 3 UTF-16
    // units, and the halving drops an odd last byte.
    Out.resize(qsizetype(Bytes / 2));
    memcpy(Out.data(), Value + 2, size_t(Bytes / 2) * 2);
    return;
  }
  const char *P = reinterpret_cast<const char *>(Value);
  const size_t N = AnsiFieldText::Length(P, C.Size);
  Out.resize(qsizetype(N));
  const char16_t *Units = AnsiUnits();
  char16_t *D = reinterpret_cast<char16_t *>(Out.data());
  for (size_t I = 0; I < N; ++I)
    D[I] = Units[uint8_t(P[I])];
}

QString TextOf(const TCdsColumn &C, const uint8_t *Value) {
  QString Text;
  TextInto(C, Value, Text);
  return Text;
}

// Values follow a one-byte flag in the record and may be unaligned, so they are copied out rather
// than read through a cast pointer. Comparing instead of subtracting keeps extremes such as
// INT32_MIN against 1 from overflowing.
template <class T> int CompareAs(const uint8_t *A, const uint8_t *B) {
  T X, Y;
  memcpy(&X, A, sizeof X);
  memcpy(&Y, B, sizeof Y);
  return X < Y ? -1 : (Y < X ? 1 : 0);
}

// Plain < calls NaN equal to every number, which would give a sort an inconsistent order. The
// ranking here must match OrderedDouble, or a built index and a later search in it would disagree.
int CompareDoubles(const uint8_t *A, const uint8_t *B) {
  double X, Y;
  memcpy(&X, A, 8);
  memcpy(&Y, B, 8);
  // A total order: NaN after every number.
  if (std::isnan(X) || std::isnan(Y))
    return std::isnan(X) == std::isnan(Y) ? 0 : (std::isnan(X) ? 1 : -1);
  return X < Y ? -1 : (Y < X ? 1 : 0);
}

// Library comparisons may return any int. Reducing them to -1, 0 or 1 lets CompareKeys negate the
// result for a descending part without overflow.
int Sign(int Value) { return Value < 0 ? -1 : (Value > 0 ? 1 : 0); }

// Two non-Null values of a column.
int CompareValues(const TCdsColumn &C, bool CaseInsensitive, const uint8_t *A, const uint8_t *B) {
  switch (C.Type) {
  case ftString:
  case ftFixedChar:
  case ftWideString: {
    // Two buffers kept for the thread: comparing allocates nothing.
    thread_local QString TA, TB;
    TextInto(C, A, TA);
    TextInto(C, B, TB);
    return Sign(CaseInsensitive ? WideCompareText(TA, TB) : WideCompareStr(TA, TB));
  }
  case ftSmallint:
  case ftBoolean: return CompareAs<int16_t>(A, B);
  case ftWord: return CompareAs<uint16_t>(A, B);
  case ftInteger:
  case ftAutoInc:
  case ftDate: return CompareAs<int32_t>(A, B);
  case ftLargeint:
  case ftTime: return CompareAs<int64_t>(A, B);
  case ftFloat:
  case ftCurrency:
  case ftDateTime:
  case ftTimeStamp: return CompareDoubles(A, B);
  case ftBCD:
  case ftFMTBcd: {
    TBcd X, Y;
    memcpy(&X, A, sizeof X);
    memcpy(&Y, B, sizeof Y);
    return CompareBcd(X, Y);
  }
  // Compares the full declared size as unsigned bytes, so trailing zero bytes count too.
  case ftBytes: return Sign(memcmp(A, B, size_t(C.Size)));
  // The two-byte length comes first and is not itself compared until the common bytes are equal:
  // {1,2} sorts before {1,2,0}, and {1,2,0} before {1,3}.
  case ftVarBytes: {
    uint16_t LA, LB;
    memcpy(&LA, A, 2);
    memcpy(&LB, B, 2);
    const int R = memcmp(A + 2, B + 2, std::min(LA, LB));
    return R != 0 ? Sign(R) : (LA < LB ? -1 : (LA > LB ? 1 : 0));
  }
  // Types without a case compare equal, so rows differing only in such a column fall back to the
  // order they were added.
  default: return 0;
  }
}

int CompareColumn(const TCdsColumn &C, bool CaseInsensitive, const uint8_t *A, const uint8_t *B) {
  // The byte at the column's offset is its flag, 0 for Null, and the value follows it. Two Nulls
  // are equal, so a unique index takes only one row whose key is Null.
  const bool NullA = !A[C.Offset], NullB = !B[C.Offset];
  if (NullA || NullB)
    return NullA == NullB ? 0 : (NullA ? -1 : 1);
  return CompareValues(C, CaseInsensitive, A + C.Offset + 1, B + C.Offset + 1);
}

} // namespace

// A and B are whole records of Layout. The first part that differs decides, and a descending part
// turns its own result over, Nulls included. A Count above the number of parts is cut to it; a
// Count of 0 makes any two records equal.
int CompareKeys(const TCdsLayout &Layout, const std::vector<TKeyPart> &Parts, size_t Count, const uint8_t *A,
                const uint8_t *B) {
  Count = std::min(Count, Parts.size());
  for (size_t I = 0; I < Count; ++I) {
    const TKeyPart &K = Parts[I];
    const int R = CompareColumn(Layout.Columns[size_t(K.Column)], K.CaseInsensitive, A, B);
    if (R != 0)
      return K.Descending ? -R : R;
  }
  return 0;
}

// Parts come out in the order the names are listed, which is their weight in the comparison. Def
// may be null, as for a plain field list: the parts are then ascending and case-sensitive. An
// unknown name or a column whose type is kept beside the record raises an error.
std::vector<TKeyPart> KeyPartsOf(const TCdsLayout &Layout, const QString &Fields, const TIndexDef *Def,
                                 const TComponent *Owner) {
  std::vector<TKeyPart> Parts;
  for (const QString &Name : SplitFieldNames(Fields)) {
    const int Column = Layout.ColumnOf(Name);
    if (Column < 0)
      DatabaseError(QString::fromLatin1(DBText::FieldNotFound).arg(Name), Owner);
    if (TCdsLayout::IsSideType(Layout.Columns[size_t(Column)].Type))
      DatabaseError(QStringLiteral("Field '%1' of type %2 cannot be used in an index")
                        .arg(Name, QString::fromLatin1(FieldTypeName(Layout.Columns[size_t(Column)].Type))),
                    Owner);
    TKeyPart K;
    K.Column = Column;
    K.Descending = Def && Def->IsDescending(Name);
    K.CaseInsensitive = Def && Def->IsCaseInsensitive(Name);
    Parts.push_back(K);
  }
  return Parts;
}

namespace {

[[noreturn]] void KeyViolation(const QString &Index, const TComponent *Owner) {
  DatabaseError(QStringLiteral("Key violation: index '%1' already holds this key").arg(Index), Owner);
}

} // namespace

namespace {

// The types OrderedKey can turn into 64 bits. A type added here without its own case there would
// be read as a double. BCD values stay out and are compared from the record.
bool IsNumericType(TFieldType Type) {
  switch (Type) {
  case ftSmallint:
  case ftBoolean:
  case ftWord:
  case ftInteger:
  case ftAutoInc:
  case ftDate:
  case ftLargeint:
  case ftTime:
  case ftFloat:
  case ftCurrency:
  case ftDateTime:
  case ftTimeStamp: return true;
  default: return false;
  }
}

template <class T> T ReadAs(const uint8_t *P) {
  T Value;
  memcpy(&Value, P, sizeof Value);
  return Value;
}

constexpr uint64_t SignBit = uint64_t(1) << 63;

// Flipping the sign bit moves negatives below positives in unsigned order: -1 becomes
// 0x7FFFFFFFFFFFFFFF, 0 becomes 0x8000000000000000 and 1 the number after that.
uint64_t OrderedInt(int64_t Value) { return uint64_t(Value) ^ SignBit; }

uint64_t OrderedDouble(double Value) {
  if (std::isnan(Value))
    return UINT64_MAX; // every NaN one key, after every number (+inf included)
  if (Value == 0)
    Value = 0; // -0.0 is 0.0
  uint64_t Bits;
  memcpy(&Bits, &Value, sizeof Bits);
  // The bits of a negative double grow with its magnitude, so they are inverted; a positive one
  // just gets the top bit. Thus -2.0 gives 0x3FFFFFFFFFFFFFFF, -1.0 gives 0x400FFFFFFFFFFFFF and
  // 1.0 gives 0xBFF0000000000000, in rising order.
  return Bits & SignBit ? ~Bits : Bits | SignBit;
}

// A numeric value (not Null) as an unsigned number in the order CompareValues
// gives the values: comparing two of them is one instruction, not a switch over
// the type and two reads from the rows.
uint64_t OrderedKey(TFieldType Type, const uint8_t *Value) {
  switch (Type) {
  case ftSmallint:
  case ftBoolean: return OrderedInt(ReadAs<int16_t>(Value));
  case ftWord: return OrderedInt(ReadAs<uint16_t>(Value));
  case ftInteger:
  case ftAutoInc:
  case ftDate: return OrderedInt(ReadAs<int32_t>(Value));
  case ftLargeint:
  case ftTime: return OrderedInt(ReadAs<int64_t>(Value));
  // What is left after the integer cases are the four types stored as doubles; callers check
  // IsNumericType first, so no other type gets here.
  default: return OrderedDouble(ReadAs<double>(Value));
  }
}

struct TNumberKey {
  uint64_t Key;
  uint32_t Slot;
};

// Stable: a byte at a time from the lowest, each pass keeping the order of the
// one before; a byte every key shares needs no pass.
void RadixSort(std::vector<TNumberKey> &Items) {
  const size_t N = Items.size();
  if (N < 2)
    return;
  // All eight histograms are taken in one walk. They hold for each pass because a pass reorders
  // the items but never changes their keys.
  std::array<std::array<size_t, 256>, 8> Counts{};
  for (const TNumberKey &E : Items)
    for (size_t B = 0; B < 8; ++B)
      ++Counts[B][(E.Key >> (8 * B)) & 0xFF];
  std::vector<TNumberKey> Other(N);
  for (size_t B = 0; B < 8; ++B) {
    std::array<size_t, 256> &At = Counts[B];
    // If the first item's byte value occurs N times, all items share it. Integers from 0 to 65535
    // differ only in the two lowest bytes, so at most two passes run.
    if (At[(Items[0].Key >> (8 * B)) & 0xFF] == N)
      continue;
    // Turns counts into starting positions: counts 2, 0, 3 become 0, 2, 2.
    size_t Sum = 0;
    for (size_t &Count : At)
      Sum += std::exchange(Count, Sum);
    // Items are taken in their present order and each bucket's position moves up by one, so equal
    // bytes keep their sequence. The later passes depend on that.
    for (const TNumberKey &E : Items)
      Other[At[(E.Key >> (8 * B)) & 0xFF]++] = E;
    Items.swap(Other);
  }
}

// Slots from the sorted non-Null keys and the Null rows: Null first ascending,
// last descending (a Null is below every value).
template <class TKeyed> void PlaceSorted(std::vector<uint32_t> &Slots, const std::vector<TKeyed> &Keyed,
                                         const std::vector<uint32_t> &Nulls, bool Descending) {
  // Overwrites Slots in place, so the keyed and Null rows together must be exactly as many as
  // Slots holds.
  size_t At = 0;
  if (!Descending)
    for (uint32_t S : Nulls)
      Slots[At++] = S;
  for (const TKeyed &E : Keyed)
    Slots[At++] = E.Slot;
  if (Descending)
    for (uint32_t S : Nulls)
      Slots[At++] = S;
}

// A key of one numeric field: sorting it afresh costs less than turning a
// built order, which compares neighbours scattered over the store.
bool SortsByNumber(const TCdsLayout &Layout, const std::vector<TKeyPart> &Parts) {
  return Parts.size() == 1 && IsNumericType(Layout.Columns[size_t(Parts[0].Column)].Type);
}

// One numeric column: each key read once as an ordered number (turned over
// when descending, so equal keys keep the order rows were added) and the pairs
// radix-sorted.
void SortByNumber(const TClientDataStore &Store, const TKeyPart &K, std::vector<uint32_t> &Slots, bool Unique,
                  const TComponent *Owner, const QString &IndexName) {
  const TCdsColumn &C = Store.Layout().Columns[size_t(K.Column)];
  std::vector<TNumberKey> Keyed;
  std::vector<uint32_t> Nulls;
  Keyed.reserve(Slots.size());
  for (uint32_t S : Slots) {
    const uint8_t *Row = Store.Bytes(S);
    if (!Row[C.Offset]) {
      Nulls.push_back(S);
      continue;
    }
    const uint64_t Key = OrderedKey(C.Type, Row + C.Offset + 1);
    Keyed.push_back({K.Descending ? ~Key : Key, S});
  }
  RadixSort(Keyed);
  if (Unique) {
    // Nulls count as equal keys, so a second one already breaks uniqueness. Both checks come
    // before Slots is written, and a violation leaves it as it was.
    if (Nulls.size() > 1)
      KeyViolation(IndexName, Owner);
    // After the sort equal keys are neighbours, so comparing adjacent pairs finds any duplicate.
    for (size_t I = 1; I < Keyed.size(); ++I)
      if (Keyed[I - 1].Key == Keyed[I].Key)
        KeyViolation(IndexName, Owner);
  }
  PlaceSorted(Slots, Keyed, Nulls, K.Descending);
}

// One text column: the keys sorted as they are (no indirection in the
// comparisons), Null keys apart, first ascending and last descending.
void SortByText(const TClientDataStore &Store, const TKeyPart &K, std::vector<uint32_t> &Slots, bool Unique,
                const TComponent *Owner, const QString &IndexName) {
  const TCdsColumn &C = Store.Layout().Columns[size_t(K.Column)];
  struct TKeyed {
    QString Key;
    uint32_t Slot;
  };
  std::vector<TKeyed> Keyed;
  std::vector<uint32_t> Nulls;
  Keyed.reserve(Slots.size());
  for (uint32_t S : Slots) {
    const uint8_t *Row = Store.Bytes(S);
    if (Row[C.Offset])
      Keyed.push_back({TextOf(C, Row + C.Offset + 1), S});
    else
      Nulls.push_back(S);
  }
  const auto Compare = [&K](const QString &A, const QString &B) {
    return K.CaseInsensitive ? WideCompareText(A, B) : WideCompareStr(A, B);
  };
  // Descending swaps the operands instead of reversing the sorted result: a reversal would also
  // turn round rows with equal text, which must stay in the order they were added.
  if (K.Descending)
    std::stable_sort(Keyed.begin(), Keyed.end(),
                     [&](const TKeyed &A, const TKeyed &B) { return Compare(B.Key, A.Key) < 0; });
  else
    std::stable_sort(Keyed.begin(), Keyed.end(),
                     [&](const TKeyed &A, const TKeyed &B) { return Compare(A.Key, B.Key) < 0; });
  if (Unique) {
    if (Nulls.size() > 1)
      KeyViolation(IndexName, Owner);
    for (size_t I = 1; I < Keyed.size(); ++I)
      if (Compare(Keyed[I - 1].Key, Keyed[I].Key) == 0)
        KeyViolation(IndexName, Owner);
  }
  PlaceSorted(Slots, Keyed, Nulls, K.Descending);
}

} // namespace

// Sorts Slots in place and raises a key violation if Unique finds two equal keys. Ties keep their
// incoming order, so Slots must arrive in the order rows were added; Precedes breaks ties by that
// sequence, and PositionOf would miss rows if the two differed.
void SortSlots(const TClientDataStore &Store, const std::vector<TKeyPart> &Parts, std::vector<uint32_t> &Slots,
               bool Unique, const TComponent *Owner, const QString &IndexName) {
  const TCdsLayout &L = Store.Layout();
  if (Parts.size() == 1 && IsTextType(L.Columns[size_t(Parts[0].Column)].Type)) {
    SortByText(Store, Parts[0], Slots, Unique, Owner, IndexName);
    return;
  }
  if (SortsByNumber(L, Parts)) {
    SortByNumber(Store, Parts[0], Slots, Unique, Owner, IndexName);
    return;
  }
  const size_t N = Slots.size();
  // Texts and numbers are read once: converting them on every comparison
  // would cost more than the sort itself.
  std::vector<std::vector<QString>> Texts(Parts.size());
  std::vector<std::vector<uint64_t>> Numbers(Parts.size());
  // A part whose Nulls stay empty was not read ahead; Compare takes that as the sign to go back to
  // the record, as for BCD and byte columns.
  std::vector<std::vector<uint8_t>> Nulls(Parts.size());
  for (size_t P = 0; P < Parts.size(); ++P) {
    const TCdsColumn &C = L.Columns[size_t(Parts[P].Column)];
    const bool Text = IsTextType(C.Type);
    if (!Text && !IsNumericType(C.Type))
      continue;
    if (Text)
      Texts[P].resize(N);
    else
      Numbers[P].resize(N);
    Nulls[P].resize(N);
    for (size_t I = 0; I < N; ++I) {
      const uint8_t *Row = Store.Bytes(Slots[I]);
      Nulls[P][I] = Row[C.Offset] == 0;
      if (Nulls[P][I])
        continue;
      if (Text)
        Texts[P][I] = TextOf(C, Row + C.Offset + 1);
      else
        Numbers[P][I] = OrderedKey(C.Type, Row + C.Offset + 1);
    }
  }
  // A and B are positions in the original Slots, not slots: the arrays read ahead are indexed that
  // way. The ranking has to give the same answer as CompareKeys.
  auto Compare = [&](uint32_t A, uint32_t B) {
    for (size_t P = 0; P < Parts.size(); ++P) {
      const TKeyPart &K = Parts[P];
      int R;
      if (!Nulls[P].empty()) {
        const bool NullA = Nulls[P][A], NullB = Nulls[P][B];
        if (NullA || NullB)
          R = NullA == NullB ? 0 : (NullA ? -1 : 1);
        else if (!Numbers[P].empty())
          R = Numbers[P][A] < Numbers[P][B] ? -1 : (Numbers[P][B] < Numbers[P][A] ? 1 : 0);
        else
          R = K.CaseInsensitive ? WideCompareText(Texts[P][A], Texts[P][B]) : WideCompareStr(Texts[P][A], Texts[P][B]);
      } else {
        R = CompareColumn(L.Columns[size_t(K.Column)], K.CaseInsensitive, Store.Bytes(Slots[A]), Store.Bytes(Slots[B]));
      }
      if (R != 0)
        return K.Descending ? -R : R;
    }
    return 0;
  };
  // Positions are sorted while Slots stays put, since Compare still looks up rows and keys through
  // it. With Slots {7, 3, 9} and a sorted Perm of {2, 0, 1} the result is {9, 7, 3}.
  std::vector<uint32_t> Perm(N);
  std::iota(Perm.begin(), Perm.end(), 0u);
  std::stable_sort(Perm.begin(), Perm.end(), [&](uint32_t A, uint32_t B) { return Compare(A, B) < 0; });
  if (Unique)
    for (size_t I = 1; I < N; ++I)
      if (Compare(Perm[I - 1], Perm[I]) == 0)
        KeyViolation(IndexName, Owner);
  std::vector<uint32_t> Sorted(N);
  for (size_t I = 0; I < N; ++I)
    Sorted[I] = Slots[Perm[I]];
  Slots.swap(Sorted);
}

// ---------------------------------------------------------------------------
// Orders of the private part

bool TClientDataSetPrivate::Precedes(const TRowOrder &Order, uint32_t A, uint32_t B) const {
  // An order without parts is the order rows were added. With parts, the sequence number settles
  // equal keys, so two different rows never tie and each has one place.
  if (!Order.Parts.empty()) {
    const int R = CompareKeys(Store->Layout(), Order.Parts, Order.Parts.size(), Store->Bytes(A), Store->Bytes(B));
    if (R != 0)
      return R < 0;
  }
  return Store->Seq(A) < Store->Seq(B);
}

// Binary search for the first row not before Slot, then a check that it is Slot itself; -1 means
// the order does not hold it. The search relies on Rows still being sorted by the keys now in the
// store.
int64_t TClientDataSetPrivate::PositionOf(const TRowOrder &Order, uint32_t Slot) const {
  const int64_t Pos = Order.Rows.Partition([&](uint32_t S) { return Precedes(Order, S, Slot); });
  return Pos < Order.Rows.Count() && Order.Rows.At(Pos) == Slot ? Pos : -1;
}

// Looks for a built order with the same columns and case rules in the same sequence but every
// direction opposite. For A ascending, B descending that is A descending, B ascending; a single
// part with the same direction rules an order out. Returns null if none fits or Parts is empty.
const TRowOrder *TClientDataSetPrivate::MirrorOf(const std::vector<TKeyPart> &Parts) const {
  const auto Mirrors = [&Parts](const TRowOrder &Order) {
    if (Parts.empty() || Order.Parts.size() != Parts.size())
      return false;
    for (size_t I = 0; I < Parts.size(); ++I)
      if (Order.Parts[I].Column != Parts[I].Column || Order.Parts[I].CaseInsensitive != Parts[I].CaseInsensitive ||
          Order.Parts[I].Descending == Parts[I].Descending)
        return false;
    return true;
  };
  for (const auto &[Id, Order] : Indexes)
    if (Mirrors(*Order))
      return Order.get();
  return FieldNamesOrder && Mirrors(*FieldNamesOrder) ? FieldNamesOrder.get() : nullptr;
}

void TClientDataSetPrivate::Build(TRowOrder &Order) {
  ++OrderSerial;
  std::vector<uint32_t> Slots;
  Slots.reserve(size_t(Default.Rows.Count()));
  // Reading a mirror saves the key sort for texts and composite keys. The mirror must stay alive
  // until its rows are copied, which is why SelectOrder replaces the old field-names order only
  // after this returns.
  const TRowOrder *Mirror = SortsByNumber(Store->Layout(), Order.Parts) ? nullptr : MirrorOf(Order.Parts);
  if (Mirror) {
    // The same keys the other way (a second click on a title): the built
    // order read backwards, each run of equal keys turned back to the order
    // its rows were added, as a sort gives it.
    Mirror->Rows.ForEach([&](uint32_t S) { Slots.push_back(S); });
    std::reverse(Slots.begin(), Slots.end());
    const TCdsLayout &L = Store->Layout();
    const size_t N = Slots.size();
    // Rows a and b with key 1 and c with key 2 stand as a, b, c ascending. Reversed they are c, b,
    // a; the run b, a is then turned to give c, a, b.
    for (size_t Begin = 0, End; Begin < N; Begin = End) {
      for (End = Begin + 1; End < N; ++End)
        if (CompareKeys(L, Order.Parts, Order.Parts.size(), Store->Bytes(Slots[End - 1]), Store->Bytes(Slots[End])) != 0)
          break;
      if (End - Begin < 2)
        continue;
      // This branch never calls SortSlots, so it has to check uniqueness itself: a run of two or
      // more is a duplicate key.
      if (Order.Unique)
        KeyViolation(Order.Name, q);
      std::reverse(Slots.begin() + ptrdiff_t(Begin), Slots.begin() + ptrdiff_t(End));
    }
  } else {
    Default.Rows.ForEach([&](uint32_t S) { Slots.push_back(S); });
    if (!Order.Parts.empty())
      SortSlots(*Store, Order.Parts, Slots, Order.Unique, q, Order.Name);
  }
  // Rows are assigned last, so a key violation above leaves Order.Rows untouched.
  Order.Rows.Assign(std::move(Slots));
}

// A fingerprint of what decides an index's content, used by ValidateIndexes to spot a changed
// definition. The line breaks keep the lists apart, so a field moved from one list to the next
// changes the text. The name is left out: renaming needs no rebuild.
QString TClientDataSetPrivate::KeyTextOf(const TIndexDef &Def) {
  return Def.Fields() + QLatin1Char('\n') + Def.DescFields() + QLatin1Char('\n') + Def.CaseInsFields() +
         QLatin1Char('\n') + QString::number(int(Def.Options()));
}

std::unique_ptr<TRowOrder> TClientDataSetPrivate::OrderOfDef(const TIndexDef &Def) {
  auto Order = std::make_unique<TRowOrder>();
  Order->Name = Def.Name();
  Order->Parts = KeyPartsOf(Store->Layout(), Def.Fields(), &Def, q);
  if (Order->Parts.empty())
    DatabaseError(QStringLiteral("Index '%1' has no fields").arg(Def.Name()), q);
  Order->Unique = Def.IsUnique();
  Order->DefId = Def.ID();
  Order->KeyText = KeyTextOf(Def);
  return Order;
}

// Returns the built order of Def, building it if needed. It is stored only after Build succeeds,
// so a bad field or duplicate key leaves no entry behind. The order lives on the heap, so pointers
// such as Current stay good until its entry is erased.
TRowOrder &TClientDataSetPrivate::IndexOrder(const TIndexDef &Def) {
  const auto It = Indexes.find(Def.ID());
  if (It != Indexes.end())
    return *It->second;
  std::unique_ptr<TRowOrder> Order = OrderOfDef(Def);
  Build(*Order);
  return *Indexes.emplace(Def.ID(), std::move(Order)).first->second;
}

// Raises a key violation if a row other than ExceptSlot already has the key in Values, a whole
// record. ExceptSlot is the row being changed, which may match itself; a negative number excepts
// none. Unique indexes not built yet are built here, which can itself raise the violation.
void TClientDataSetPrivate::CheckUnique(const uint8_t *Values, int64_t ExceptSlot) {
  TIndexDefs *Defs = q->IndexDefs();
  for (int I = 0; I < Defs->Count(); ++I) {
    const TIndexDef *Def = Defs->GetItem(I);
    if (!Def->IsUnique())
      continue;
    const TRowOrder &Order = IndexOrder(*Def);
    const TCdsLayout &L = Store->Layout();
    const size_t N = Order.Parts.size();
    const int64_t Pos = Order.Rows.Partition(
        [&](uint32_t S) { return CompareKeys(L, Order.Parts, N, Store->Bytes(S), Values) < 0; });
    // Equal keys are adjacent, so the look starts at the first candidate and goes at most one
    // further, past the excepted row.
    for (int64_t P = Pos; P < Order.Rows.Count() && P <= Pos + 1; ++P) {
      const uint32_t S = Order.Rows.At(P);
      if (CompareKeys(L, Order.Parts, N, Store->Bytes(S), Values) != 0)
        break;
      if (int64_t(S) != ExceptSlot)
        KeyViolation(Def->Name(), q);
    }
  }
}

// Drops built orders whose definition is gone or sorts differently now; IndexOrder builds them
// again when asked. A definition that was only renamed keeps its order and passes on the new name,
// which error messages use.
void TClientDataSetPrivate::ValidateIndexes() {
  TIndexDefs *Defs = q->IndexDefs();
  for (auto It = Indexes.begin(); It != Indexes.end();) {
    const auto *Def = static_cast<const TIndexDef *>(Defs->FindItemID(It->first));
    if (Def && KeyTextOf(*Def) == It->second->KeyText) {
      It->second->Name = Def->Name();
      ++It;
      continue;
    }
    // Current must leave the order before erase destroys it, or it would point to freed memory.
    if (Current == It->second.get())
      Current = &Default;
    It = Indexes.erase(It);
  }
}

TRowOrder *TClientDataSetPrivate::SelectOrder() {
  if (!q->FIndexFieldNames.isEmpty()) {
    // The same field list as last time reuses the built order instead of sorting again.
    if (FieldNamesOrder && FieldNamesOrder->Name == q->FIndexFieldNames)
      return FieldNamesOrder.get();
    auto Order = std::make_unique<TRowOrder>();
    Order->Name = q->FIndexFieldNames;
    Order->Parts = KeyPartsOf(Store->Layout(), q->FIndexFieldNames, nullptr, q);
    Build(*Order);
    // The assignment below destroys the old order, so Current is moved off it first. Until then
    // nothing has changed, and a failed Build keeps the old order in use.
    if (Current == FieldNamesOrder.get())
      Current = &Default;
    FieldNamesOrder = std::move(Order);
    return FieldNamesOrder.get();
  }
  if (!q->FIndexName.isEmpty())
    return &IndexOrder(*q->FIndexDefs->Find(q->FIndexName));
  return &Default;
}

// ---------------------------------------------------------------------------
// The data set's index properties

void TClientDataSet::SetIndexDefs(TIndexDefs *Value) {
  if (Value && Value != FIndexDefs)
    FIndexDefs->Assign(Value);
}

// NoId when the data set is closed or empty, or when the active buffer does not stand on a stored
// row.
int64_t TClientDataSet::CurrentRowId() const {
  if (!Active() || IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent)
    return NoId;
  return BufferId(ActiveBuffer());
}

// Goes back to the row with this Id wherever it now stands. If it is gone, the old position is
// kept but cut to the last row: position 7 among 5 rows becomes 4, and no rows at all give -1.
void TClientDataSet::ResyncTo(int64_t Id) {
  const int64_t Pos = Id == NoId ? -1 : FindRow(Id, -1);
  if (Pos >= 0)
    SetCurrent(Pos);
  else
    SetCurrent(std::min(Current(), RowCount() - 1));
  Resync(TResyncMode());
}

void TClientDataSet::SwitchOrder() {
  if (!Active())
    return;
  TRowOrder *Order = d->SelectOrder();
  if (Order == d->Current)
    return;
  // The Id is taken before the order changes, because a position means a different row in the new
  // order.
  const int64_t Id = CurrentRowId();
  d->Current = Order;
  ResyncTo(Id);
}

// On a closed data set the names are only stored. On an open one the new order is built and made
// current at once, and pending edits are dealt with first by CheckBrowseMode.
void TClientDataSet::SetIndex(const QString &Name, const QString &Fields) {
  if (Active())
    CheckBrowseMode();
  const QString OldName = FIndexName, OldFields = FIndexFieldNames;
  FIndexName = Name;
  FIndexFieldNames = Fields;
  if (!Active())
    return;
  try {
    SwitchOrder();
  } catch (...) {
    // A refused order leaves the old one.
    FIndexName = OldName;
    FIndexFieldNames = OldFields;
    throw;
  }
  // Done only after SwitchOrder has moved Current to another order; dropping it earlier would free
  // the one in use.
  if (Fields.isEmpty())
    d->FieldNamesOrder.reset();
}

// The two properties exclude each other: setting either passes an empty string for the other and
// so clears it.
void TClientDataSet::SetIndexName(const QString &Value) { SetIndex(Value, QString()); }

void TClientDataSet::SetIndexFieldNames(const QString &Value) { SetIndex(QString(), Value); }

int TClientDataSet::IndexFieldCount() const { return Active() ? int(d->Current->Parts.size()) : 0; }

TField *TClientDataSet::IndexFields(int Index) const {
  if (Index < 0 || Index >= IndexFieldCount())
    Error(QString::fromLatin1(DBText::FieldIndexError));
  const int Column = d->Current->Parts[size_t(Index)].Column;
  // Layout columns count from 0 and field numbers from 1. A column may have no field object, which
  // is reported by the column's name.
  TField *Field = Fields().FieldByNumber(Column + 1);
  if (!Field)
    Error(QString::fromLatin1(DBText::FieldNotFound).arg(d->Store->Layout().Columns[size_t(Column)].Name));
  return Field;
}

void TClientDataSet::AddIndex(const QString &Name, const QString &Fields, TIndexOptions Options,
                              const QString &DescFields, const QString &CaseInsFields, int GroupingLevel) {
  if (Name.isEmpty())
    Error(QStringLiteral("An index needs a name"));
  if (FIndexDefs->IndexOf(Name) >= 0)
    Error(QStringLiteral("Index '%1' already exists").arg(Name));
  if (Active())
    CheckBrowseMode();
  // The definition is filled in property by property, so updates are held until it is complete.
  // Both the normal and the failing path must end the update.
  FIndexDefs->BeginUpdate();
  TIndexDef *Def = nullptr;
  try {
    Def = FIndexDefs->AddIndexDef();
    Def->SetName(Name);
    Def->SetFields(Fields);
    Def->SetDescFields(DescFields);
    Def->SetCaseInsFields(CaseInsFields);
    Def->SetOptions(Options);
    Def->SetGroupingLevel(GroupingLevel);
    // Built at once on an open data set: a bad field or a duplicate key is
    // reported here, and the definition goes again.
    if (Active())
      d->IndexOrder(*Def);
  } catch (...) {
    // Def is still null if creating the definition itself failed.
    if (Def)
      delete Def;
    FIndexDefs->EndUpdate();
    throw;
  }
  FIndexDefs->EndUpdate();
}

void TClientDataSet::DeleteIndex(const QString &Name) {
  TIndexDef *Def = FIndexDefs->Find(Name);
  if (Active())
    CheckBrowseMode();
  FIndexDefs->Delete(Def->Index());
}

// ---------------------------------------------------------------------------
// Searching the current index

void TClientDataSet::SetKey() {
  CheckBrowseMode();
  // A zeroed record has every column flag at 0, so fields not assigned afterwards search as Null.
  d->KeyBuffer.assign(size_t(d->Store->RecordSize()), 0);
  d->KeyBufferSet = true;
  SetState(dsSetKey);
  DataEvent(deDataSetChange);
}

// Unlike SetKey this keeps the values of the last search key, so one field can be changed; a
// zeroed buffer is made only if there was no key before.
void TClientDataSet::EditKey() {
  CheckBrowseMode();
  if (!d->KeyBufferSet)
    d->KeyBuffer.assign(size_t(d->Store->RecordSize()), 0);
  d->KeyBufferSet = true;
  SetState(dsSetKey);
  DataEvent(deDataSetChange);
}

namespace {

// The first position of Order whose row is not before Key (its first Count parts).
int64_t KeyPosition(const TClientDataStore &Store, const TRowOrder &Order, size_t Count, const uint8_t *Key) {
  const TCdsLayout &L = Store.Layout();
  return Order.Rows.Partition([&](uint32_t S) { return CompareKeys(L, Order.Parts, Count, Store.Bytes(S), Key) < 0; });
}

} // namespace

// Common start of GotoKey and GotoNearest: posts a key still being entered, then returns the first
// position not before it and sets Count to the parts that take part. KeyBuffer must hold a record
// by then, as SetKey and EditKey arrange.
int64_t TClientDataSet::KeyStart(size_t &Count) {
  CheckActive();
  if (State() == dsSetKey)
    Post();
  CheckBrowseMode();
  const TRowOrder &Order = *d->Current;
  if (Order.Parts.empty())
    Error(QStringLiteral("No index currently active"));
  // 0 or less means the whole key. A smaller number searches by the leading fields only.
  Count = FKeyFieldCount > 0 ? size_t(FKeyFieldCount) : Order.Parts.size();
  return KeyPosition(*d->Store, Order, Count, d->KeyBuffer.data());
}

// Walks the run of rows whose leading Count parts equal the key and stops at the first that
// IsAccepted lets through. The cursor moves only on success.
bool TClientDataSet::GotoKey() {
  size_t Count;
  const TRowOrder &Order = *d->Current;
  for (int64_t P = KeyStart(Count); P < Order.Rows.Count(); ++P) {
    if (CompareKeys(d->Store->Layout(), Order.Parts, Count, d->Store->Bytes(Order.Rows.At(P)), d->KeyBuffer.data()) != 0)
      break;
    if (IsAccepted(P)) {
      ScrollTo(P);
      return true;
    }
  }
  return false;
}

void TClientDataSet::GotoNearest() {
  size_t Count;
  const TRowOrder &Order = *d->Current;
  for (int64_t P = KeyStart(Count); P < Order.Rows.Count(); ++P)
    if (IsAccepted(P)) {
      ScrollTo(P);
      return;
    }
  // No accepted row is at or after the key, so the nearest is the last one.
  Last();
}

namespace {

// Writes the values into the first index fields in the set-key state.
void AssignKey(TClientDataSet *D, const std::vector<Variant> &KeyValues) {
  if (int(KeyValues.size()) > D->IndexFieldCount() && D->IndexFieldCount() > 0)
    throw EDatabaseError(QStringLiteral("%1 key values given for an index of %2 fields")
                             .arg(KeyValues.size())
                             .arg(D->IndexFieldCount()));
  // Values go to the index fields in key order, as ordinary field assignments in the set-key
  // state; fewer values than fields leave the rest Null.
  for (size_t I = 0; I < KeyValues.size(); ++I)
    D->IndexFields(int(I))->SetAsVariant(KeyValues[I]);
}

} // namespace

void TClientDataSet::AssignSearchKey(const std::vector<Variant> &KeyValues) {
  CheckBrowseMode();
  // Checked before SetKey, so the refusal leaves the data set in browse state.
  if (IndexFieldCount() == 0)
    Error(QStringLiteral("No index currently active"));
  SetKey();
  try {
    AssignKey(this, KeyValues);
  } catch (...) {
    // A value a field refuses must not leave the data set in the set-key state.
    Cancel();
    throw;
  }
}

bool TClientDataSet::FindKey(const std::vector<Variant> &KeyValues) {
  // Limits the comparison to the values given: two values on a three-field index match on the
  // first two fields. An empty list gives 0, which KeyStart takes as the whole key, all Null.
  TValueScope<int> Count(FKeyFieldCount, int(KeyValues.size()));
  AssignSearchKey(KeyValues);
  return GotoKey();
}

void TClientDataSet::FindNearest(const std::vector<Variant> &KeyValues) {
  TValueScope<int> Count(FKeyFieldCount, int(KeyValues.size()));
  AssignSearchKey(KeyValues);
  GotoNearest();
}
