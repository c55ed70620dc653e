// The raw-block base of the typed arrays: storage, growth, sorting and the raw
// tag block.

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhArrays_p.h"
#include "cube/engine/xhConsts.h"

#include <QtGlobal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "raw array blocks are streamed in memory order, little-endian");

namespace {

// Caps an array's block so that its byte size fits an int32_t; with 8-byte items that allows
// 268435455 of them.
constexpr int32_t MaxArrayBytes = 2147483647;

} // namespace

// Gives sorting a consistent order even with NaN, which sorts after every number and equals
// another NaN.
int CompareDoubles(double A, double B) {
  const bool NanA = std::isnan(A), NanB = std::isnan(B);
  if (NanA || NanB)
    return int(NanA) - int(NanB);
  if (A == B) // also equal infinities, whose difference is NaN
    return 0;
  const double D = A - B;
  // Values closer than 1e-100 count as equal, so 0 and 1e-101 compare as 0.
  if (std::fabs(D) < 1e-100)
    return 0;
  return D >= 0 ? 1 : -1;
}

// --- TBaseArray

TBaseArray::TBaseArray(TNoSlots, int32_t ItemSize)
    : FMaxCount(ItemSize > 0 ? MaxArrayBytes / ItemSize : 0), FItemSize(ItemSize) {
  Q_ASSERT(ItemSize > 0);
}

TBaseArray::TBaseArray(int32_t ItemSize) : TBaseArray(TNoSlots{}, ItemSize) { SetCapacity(32); }

TBaseArray::TBaseArray(TCreateSize Size, int32_t ItemSize) : TBaseArray(TNoSlots{}, ItemSize) {
  SetCount(Size.Count);
}

// The block is freed by its size, so FCapacity and FItemSize must describe the allocated block at
// all times.
TBaseArray::~TBaseArray() { LargeBlock::Free(FData, size_t(FCapacity) * size_t(FItemSize)); }

void TBaseArray::RaiseIndexError(int64_t Index) {
  throw EArrayError(GetLocalizedText(QStringLiteral("xhArrayIndexOutOfRange"),
                                     QStringLiteral("Array index out of range: %d"))
                        .replace(QLatin1String("%d"), QString::number(Index)));
}

void TBaseArray::RaiseDuplicateError() {
  throw EArrayError(GetLocalizedText(QStringLiteral("xhDupeItem"), QStringLiteral("Duplicated items in array.")));
}

void TBaseArray::RaiseAssignError() {
  throw EArrayError(GetLocalizedText(QStringLiteral("xhGeneralArrayError"), QStringLiteral("General array error.")));
}

// Empties the array before throwing, unlike RaiseAssignError, which leaves the items alone.
void TBaseArray::RaiseGeneralError() {
  Clear();
  RaiseAssignError();
}

void TBaseArray::ReallocItems(int32_t NewCapacity) {
  // A large block grows by remapping its pages, and its new part comes zeroed.
  char *P = static_cast<char *>(LargeBlock::Resize(FData, size_t(FCapacity) * size_t(FItemSize),
                                                   size_t(NewCapacity) * size_t(FItemSize)));
  // On failure FData and FCapacity still describe the old block. A null result for capacity 0 is
  // no error.
  if (!P && NewCapacity > 0)
    throw EOutOfMemory(QStringLiteral("Out of memory while growing an array to %1 items").arg(NewCapacity));
  FData = P;
}

void TBaseArray::SetCapacity(int32_t N) {
  // Capacity never drops below the items in use, which also rules out negative values.
  if (N < FCount || N > FMaxCount)
    RaiseIndexError(N);
  if (N != FCapacity) {
    ReallocItems(N);
    FCapacity = N;
  }
}

void TBaseArray::SetCount(int32_t N) {
  if (N < 0 || N > FMaxCount)
    RaiseIndexError(N);
  if (N > FCapacity)
    SetCapacity(N);
  // A smaller count keeps the capacity; slots gained by a larger one are not initialised here.
  FCount = N;
}

void TBaseArray::Grow() {
  // Adds 32 slots up to a capacity of 128, then a quarter: 128, 160, 200, 250, 312.
  int64_t N = FCapacity <= 128 ? int64_t(FCapacity) + 32 : int64_t(FCapacity) + FCapacity / 4;
  if (N > FMaxCount) // the last step stops at the limit instead of refusing the room left
    N = FMaxCount;
  // No growth means the array is already at FMaxCount.
  if (N == FCapacity)
    RaiseIndexError(int64_t(FCapacity) + 1);
  SetCapacity(int32_t(N));
}

// Index must lie in 0..FCount; it is not checked here. The opened slot still holds its old bytes,
// so the caller has to fill it.
void TBaseArray::OpenSlot(int32_t Index) {
  if (FCount == FCapacity)
    Grow();
  // Taken only after Grow, which may move the block.
  char *At = FData + int64_t(Index) * FItemSize;
  std::memmove(At + FItemSize, At, size_t(FCount - Index) * FItemSize);
  ++FCount;
}

void TBaseArray::Assign(const TBaseArray &Source) {
  // Without this, Clear would empty the source as well.
  if (&Source == this)
    return;
  // A string array is refused even if its item size matches, since the items are copied as raw
  // bytes.
  if (Source.FItemSize != FItemSize || dynamic_cast<const TCustomStringArray *>(&Source))
    RaiseAssignError();
  Clear();
  SetCount(Source.FCount);
  if (FCount > 0)
    std::memcpy(FData, Source.FData, size_t(FCount) * FItemSize);
  FDuplicates = Source.FDuplicates;
  FSorted = Source.FSorted;
}

// Only sets the flag and moves no items; once it is set, Sort returns at once.
void TBaseArray::SetSorted(bool Value) { FSorted = Value; }

void TBaseArray::Clear() {
  // The count goes first, because SetCapacity refuses a capacity below it.
  FCount = 0;
  SetCapacity(0);
}

void TBaseArray::Delete(int32_t Index) {
  CheckItemIndex(Index);
  char *At = FData + int64_t(Index) * FItemSize;
  std::memmove(At, At + FItemSize, size_t(FCount - Index - 1) * FItemSize);
  // Zeroes the vacated last slot, so a later SetCount that takes it in again does not bring back
  // the old item.
  std::memset(FData + int64_t(FCount - 1) * FItemSize, 0, size_t(FItemSize));
  --FCount;
}

void TBaseArray::Sort(TArrayCompare Compare, void *UserData) {
  if (FSorted || FCount <= 1)
    return;
  // Compare receives positions, not items, and has to read them from the array as it stands at
  // that moment. FSorted stays false afterwards.
  QuickSort(
      0, FCount - 1, [&](int32_t I, int32_t J) { return Compare(*this, I, J, UserData); },
      [this](int32_t I, int32_t J) { ExchangeItems(I, J); });
}

void TBaseArray::Exchange(int32_t Index1, int32_t Index2) {
  CheckItemIndex(Index1);
  CheckItemIndex(Index2);
  if (Index1 == Index2)
    return;
  char *A = FData + int64_t(Index1) * FItemSize;
  char *B = FData + int64_t(Index2) * FItemSize;
  for (int32_t I = 0; I < FItemSize; ++I)
    std::swap(A[I], B[I]);
}

void TBaseArray::ExchangeItems(int32_t Index1, int32_t Index2) { Exchange(Index1, Index2); }

void TBaseArray::SortDefault() {}

bool TBaseArray::AcceptsItemSize(int32_t Size) const { return Size > 0; }

// --- The tag block

void TBaseArray::WriteHeader(TStream &Stream, bool WithItemSize) const {
  WriteTag(Stream, 256);
  if (WithItemSize && FItemSize != 0) {
    WriteTag(Stream, 261);
    WriteInteger(Stream, FItemSize);
  }
  if (FDuplicates != 0) {
    WriteTag(Stream, 266);
    WriteByteValue(Stream, FDuplicates);
  }
  if (FSorted) {
    WriteTag(Stream, 271);
    WriteBoolean(Stream, true);
  }
  // The count, like the item size, must precede tag 281, because LoadFromStream sizes the block
  // from them when it meets that tag. The caller then writes the items and the closing 511.
  WriteTag(Stream, 276);
  WriteInteger(Stream, FCount);
  WriteTag(Stream, 281);
}

// Has to mirror the conditions of WriteHeader, or the announced size differs from what is written.
// It also counts the closing 511, which WriteHeader leaves to its caller.
int32_t TBaseArray::HeaderStreamSize(bool WithItemSize) const {
  // Tags 256, 276, 281 and 511, the count, then the optional values.
  int32_t Size = 4 * TagSize + IntegerStreamSize(FCount);
  if (WithItemSize && FItemSize != 0)
    Size += TagSize + IntegerStreamSize(FItemSize);
  if (FDuplicates != 0)
    Size += TagSize + ByteStreamSize;
  if (FSorted)
    Size += TagSize + BooleanStreamSize;
  return Size;
}

// Returns false for a tag it does not handle, with the value still unread, so the caller can read
// or skip it.
bool TBaseArray::ReadHeaderTag(TStream &Stream, uint16_t Tag, TBlockHeader &Header) const {
  switch (Tag) {
  case 261: {
    const int32_t Size = ReadInteger(Stream);
    // Once the items are read, a repeated size or count must agree with the block already
    // allocated.
    if (!AcceptsItemSize(Size) || (Header.HaveItems && Size != Header.ItemSize))
      RaiseInvalidStreamFormat("array item size");
    Header.ItemSize = Size;
    return true;
  }
  case 266: {
    const uint8_t Value = ReadByteValue(Stream);
    if (Value > dupError)
      RaiseInvalidStreamFormat("array duplicates policy");
    Header.Duplicates = TDuplicates(Value);
    return true;
  }
  case 271: Header.Sorted = ReadBoolean(Stream); return true;
  case 276: {
    const int32_t Count = ReadInteger(Stream);
    if (Count < 0 || (Header.HaveItems && Count != Header.Count))
      RaiseInvalidStreamFormat("array count");
    Header.Count = Count;
    return true;
  }
  default: return false;
  }
}

void TBaseArray::CheckCount(TStream &Stream, int64_t Count, int64_t MinItemBytes, int32_t MaxCount) {
  // Rejects an impossible count before memory is allocated for it: 1000 items of 8 bytes need at
  // least 8000 bytes left in the stream.
  if (Count < 0 || Count > MaxCount || Count * MinItemBytes > Stream.Remaining())
    RaiseInvalidStreamFormat("array count beyond the stream");
}

// Takes ownership of Data, which must be a block of exactly Count * ItemSize bytes, as the
// capacity is set to the count.
void TBaseArray::AdoptBlock(char *Data, const TBlockHeader &Header) {
  // Must come first, while the fields still give the old block's size.
  LargeBlock::Free(FData, size_t(FCapacity) * size_t(FItemSize));
  FData = Data;
  FItemSize = Header.ItemSize;
  FMaxCount = MaxArrayBytes / Header.ItemSize;
  FCapacity = FCount = Header.Count;
  FDuplicates = Header.Duplicates;
  FSorted = Header.Sorted;
}

void TBaseArray::SaveToStream(TStream &Stream) {
  // An empty array writes nothing at all, not even tag 256, which LoadFromStream insists on.
  if (FCount == 0 || !FData)
    return;
  WriteHeader(Stream, true);
  WriteBinary(Stream, FData, FCount * FItemSize);
  WriteTag(Stream, 511);
}

int64_t TBaseArray::GetStreamSize() {
  if (FCount == 0 || !FData)
    return 0;
  return HeaderStreamSize(true) + BinaryStreamSize(int64_t(FCount) * FItemSize);
}

// Reads into a local header and block and adopts them only at the end, so a malformed stream
// throws with the array unchanged.
void TBaseArray::LoadFromStream(TStream &Stream) {
  CheckTag(Stream, 256);
  TBlockHeader Header;
  Header.ItemSize = FItemSize;
  TItemBlock Block;
  for (;;) {
    const uint16_t Tag = ReadTag(Stream);
    if (Tag == 511)
      break;
    if (ReadHeaderTag(Stream, Tag, Header))
      continue;
    if (Tag != 281) {
      // Values under unknown tags are skipped rather than refused.
      SkipValue(Stream);
      continue;
    }
    CheckCount(Stream, Header.Count, Header.ItemSize, MaxArrayBytes / Header.ItemSize);
    const int64_t Bytes = int64_t(Header.Count) * Header.ItemSize;
    Block = TItemBlock(size_t(Bytes));
    if (ReadBinary(Stream, Block.Get(), Bytes) != Bytes)
      RaiseInvalidStreamFormat("array items shorter than their count");
    Header.HaveItems = true;
  }
  // Items may be absent only when the count is 0; the array then ends up empty.
  if (!Header.HaveItems && Header.Count != 0)
    RaiseInvalidStreamFormat("array items missing");
  AdoptBlock(Block.Release(), Header);
}
