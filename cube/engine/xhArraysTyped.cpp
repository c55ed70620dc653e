// The typed arrays: integers, 64-bit integers, doubles and pointers.

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhArrays_p.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

// --- TIntegerArray

TIntegerArray::TIntegerArray() : TBaseArray(4) {}
TIntegerArray::TIntegerArray(TCreateSize Size) : TBaseArray(Size, 4) {}

// The shared binary search, written so the narrowing compiles to conditional
// moves: member lookups of the fact reader run through here once per row.
bool TIntegerArray::Find(int32_t Value, int32_t &Index) const {
  // Needs ascending items. An index below Lo holds a smaller value and one above Hi a greater
  // value, which is what makes Lo the insertion position at the end.
  const int32_t *L = List();
  int32_t Lo = 0, Hi = FCount - 1;
  while (Lo <= Hi) {
    // The sum is unsigned, so two large indexes cannot overflow it.
    int32_t Mid = int32_t((uint32_t(Lo) + uint32_t(Hi)) >> 1);
    const int32_t Item = L[Mid];
    if (Item == Value) [[unlikely]] {
      // With duplicates accepted the result is the first of the equal items: for 7 in 7, 7, 9 the
      // search hits index 1 and steps back to 0. The time grows with the length of the run.
      if (FDuplicates == dupAccept)
        while (Mid > 0 && L[Mid - 1] == Value)
          --Mid;
      Index = Mid;
      return true;
    }
    const int32_t Below = -int32_t(Item < Value); // all ones when the item is below Value
    // With all ones Lo becomes Mid + 1 and Hi stays; with zero Lo stays and Hi becomes Mid - 1.
    Lo = ((Mid + 1) & Below) | (Lo & ~Below);
    Hi = (Hi & Below) | ((Mid - 1) & ~Below);
  }
  // For 25 in 10, 20, 30: Mid 1 holds 20, so Lo becomes 2; Mid 2 holds 30, so Hi becomes 1. The
  // loop ends with Index 2, where 25 would be inserted.
  Index = Lo;
  return false;
}

int32_t TIntegerArray::Add(int32_t Value) { return SortedAdd(*this, Value); }

// In an unsorted array this is the first match from the front. Index needs no initial value, since
// it is used only when Find succeeds.
int32_t TIntegerArray::IndexOf(int32_t Value) const {
  if (FSorted) {
    int32_t Index;
    return Find(Value, Index) ? Index : -1;
  }
  const int32_t *L = List();
  for (int32_t I = 0, N = FCount; I < N; ++I)
    if (L[I] == Value)
      return I;
  return -1;
}

void TIntegerArray::Insert(int32_t Index, int32_t Value) { InsertItem(Index, Value); }

// Covers the items in use, not the spare capacity behind them.
void TIntegerArray::Fill(int32_t Value) { std::fill(List(), List() + FCount, Value); }

void TIntegerArray::FillIndexes() {
  for (int32_t I = 0; I < FCount; ++I)
    List()[I] = I;
}

void TIntegerArray::Exchange(int32_t Index1, int32_t Index2) {
  CheckItemIndex(Index1);
  CheckItemIndex(Index2);
  std::swap(List()[Index1], List()[Index2]);
}

// Unchecked counterpart of Exchange: both indexes must already be valid.
void TIntegerArray::ExchangeItems(int32_t Index1, int32_t Index2) { std::swap(List()[Index1], List()[Index2]); }

void TIntegerArray::SortDefault() {
  if (FSorted || FCount <= 1)
    return;
  int32_t *L = List();
  // Two comparisons instead of a subtraction, which would overflow for operands such as
  // -2147483648 and 1.
  QuickSort(
      0, FCount - 1, [L](int32_t I, int32_t J) { return L[I] < L[J] ? -1 : int(L[I] > L[J]); },
      [L](int32_t I, int32_t J) { std::swap(L[I], L[J]); });
}

void TIntegerArray::SaveToStream(TStream &Stream) {
  // Nothing at all is written for an empty array; GetStreamSize tests the same condition so that
  // both agree.
  if (FCount == 0 || !FData)
    return;
  WriteHeader(Stream, false);
  for (int32_t I = 0; I < FCount; ++I)
    WriteInteger(Stream, List()[I]);
  WriteTag(Stream, 511);
}

int64_t TIntegerArray::GetStreamSize() {
  if (FCount == 0 || !FData)
    return 0;
  int64_t Size = HeaderStreamSize(false);
  // The size of an integer in the stream depends on its value, so the items are summed one by one
  // instead of multiplying the count.
  for (int32_t I = 0; I < FCount; ++I)
    Size += IntegerStreamSize(List()[I]);
  return Size;
}

// Header values and items are gathered in locals until tag 511. If reading raises before that, the
// destructor of Block frees the memory and the array keeps its old items.
void TIntegerArray::LoadFromStream(TStream &Stream) {
  CheckTag(Stream, 256);
  TBlockHeader Header;
  Header.ItemSize = 4;
  TItemBlock Block;
  for (;;) {
    const uint16_t Tag = ReadTag(Stream);
    if (Tag == 511)
      break;
    if (ReadHeaderTag(Stream, Tag, Header))
      continue;
    if (Tag != 281) {
      SkipValue(Stream);
      continue;
    }
    // Every integer value takes at least two bytes.
    CheckCount(Stream, Header.Count, 2, FMaxCount);
    // Assigning frees the block of an earlier items tag, so the last one counts.
    Block = TItemBlock(size_t(Header.Count) * 4);
    auto *Items = reinterpret_cast<int32_t *>(Block.Get());
    for (int32_t I = 0; I < Header.Count; ++I)
      Items[I] = ReadInteger(Stream);
    Header.HaveItems = true;
  }
  // A count of 0 needs no items tag; any other count does.
  if (!Header.HaveItems && Header.Count != 0)
    RaiseInvalidStreamFormat("array items missing");
  // Release passes ownership of the block to the array.
  AdoptBlock(Block.Release(), Header);
}

// --- TInt64Array

TInt64Array::TInt64Array() : TBaseArray(8) {}
TInt64Array::TInt64Array(TCreateSize Size) : TBaseArray(Size, 8) {}

bool TInt64Array::Find(int64_t Value, int32_t &Index) const {
  const int64_t *L = List();
  // The comparison yields -1, 0 or 1, since the difference of two 64-bit values may not fit the
  // int result.
  return BinaryFind(FCount, FDuplicates == dupAccept, Index,
                    [L, Value](int32_t I) { return L[I] < Value ? -1 : int(L[I] > Value); });
}

int32_t TInt64Array::Add(int64_t Value) { return SortedAdd(*this, Value); }

// Uses the binary search only while FSorted is set; otherwise it scans from the front. The result
// is -1 when the value is absent.
int32_t TInt64Array::IndexOf(int64_t Value) const {
  if (FSorted) {
    int32_t Index;
    return Find(Value, Index) ? Index : -1;
  }
  const int64_t *L = List();
  for (int32_t I = 0, N = FCount; I < N; ++I)
    if (L[I] == Value)
      return I;
  return -1;
}

void TInt64Array::Insert(int32_t Index, int64_t Value) { InsertItem(Index, Value); }

// --- TDoubleArray

TDoubleArray::TDoubleArray() : TBaseArray(8) {}
TDoubleArray::TDoubleArray(TCreateSize Size) : TBaseArray(Size, 8) {}

bool TDoubleArray::Find(double Value, int32_t &Index) const {
  const double *L = List();
  // Uses the same CompareDoubles as SortDefault. The two have to stay the same, or the search
  // would take wrong turns in a sorted array.
  return BinaryFind(FCount, FDuplicates == dupAccept, Index,
                    [L, Value](int32_t I) { return CompareDoubles(L[I], Value); });
}

int32_t TDoubleArray::Add(double Value) { return SortedAdd(*this, Value); }

void TDoubleArray::Insert(int32_t Index, double Value) { InsertItem(Index, Value); }

void TDoubleArray::Exchange(int32_t Index1, int32_t Index2) {
  CheckItemIndex(Index1);
  CheckItemIndex(Index2);
  std::swap(List()[Index1], List()[Index2]);
}

void TDoubleArray::ExchangeItems(int32_t Index1, int32_t Index2) { std::swap(List()[Index1], List()[Index2]); }

void TDoubleArray::SortDefault() {
  // A set flag is taken as proof of order, so the items are not looked at again.
  if (FSorted || FCount <= 1)
    return;
  double *L = List();
  QuickSort(
      0, FCount - 1, [L](int32_t I, int32_t J) { return CompareDoubles(L[I], L[J]); },
      [L](int32_t I, int32_t J) { std::swap(L[I], L[J]); });
}

// --- TPointerArray

TPointerArray::TPointerArray() : TBaseArray(int32_t(sizeof(void *))) {}
TPointerArray::TPointerArray(TCreateSize Size) : TBaseArray(Size, int32_t(sizeof(void *))) {}

// Appends in every case, without the sorted insertion that the numeric arrays' Add goes through.
int32_t TPointerArray::Add(void *Value) {
  const int32_t Pos = FCount;
  Insert(Pos, Value);
  return Pos;
}

// Compares addresses, not what they point to, so null can be searched for as well.
int32_t TPointerArray::IndexOf(const void *Value) const {
  void **L = List();
  for (int32_t I = 0, N = FCount; I < N; ++I)
    if (L[I] == Value)
      return I;
  return -1;
}

void TPointerArray::Insert(int32_t Index, void *Value) { InsertItem(Index, Value); }

// Overwrites the pointers without freeing what they referred to; that remains with the caller.
void TPointerArray::Fill(void *Value) { std::fill(List(), List() + FCount, Value); }

// Both indexes are checked before the swap, so a bad second index leaves the array unchanged.
void TPointerArray::Exchange(int32_t Index1, int32_t Index2) {
  CheckItemIndex(Index1);
  CheckItemIndex(Index2);
  std::swap(List()[Index1], List()[Index2]);
}

void TPointerArray::ExchangeItems(int32_t Index1, int32_t Index2) { std::swap(List()[Index1], List()[Index2]); }
