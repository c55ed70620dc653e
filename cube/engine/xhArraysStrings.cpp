// The string arrays: QString items with a parallel array of object pointers,
// case-insensitive order, text and text files, and their tag block.

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhArrays_p.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/ReplacingFileStream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"
#include "platform/rtl/TextFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

// Ends a line in SetText for wide arrays; in narrow arrays it is an ordinary character.
constexpr char16_t LineSeparator = 0x2028;

// Capacity that successive Grow steps from an empty array reach for N items.
int32_t GrownCapacity(int32_t N, int32_t MaxCount) {
  // For N = 201 the steps are 32, 64, 96, 128, 160, 200, 250, so the result is 250, or MaxCount if
  // that is smaller. N = 0 gives 0. The 64-bit sum cannot overflow before the limit is applied.
  int64_t Cap = 0;
  while (Cap < N)
    Cap = Cap <= 128 ? Cap + 32 : Cap + Cap / 4;
  return int32_t(std::min<int64_t>(Cap, MaxCount));
}

} // namespace

// The items in the base block are 4-byte slot numbers, not texts. Slot 0 means an empty text and
// slot K means FStore[K - 1]. FObjects runs parallel, with one pointer per item, so each change of
// count or order has to be made in both.
TCustomStringArray::TCustomStringArray(bool Wide) : TBaseArray(4), FWide(Wide) {}

// The base starts without slots, and SetCount then sizes the slots and the object pointers
// together.
TCustomStringArray::TCustomStringArray(bool Wide, TCreateSize Size) : TBaseArray(TNoSlots{}, 4), FWide(Wide) {
  SetCount(Size.Count);
}

TCustomStringArray::~TCustomStringArray() = default;

// One static string serves all arrays, so a reference to it stays valid after the call.
const QString &TCustomStringArray::EmptyString() {
  static const QString Empty;
  return Empty;
}

// Find and SortDefault both use this comparison, which keeps the search in step with the order the
// sort produces. Texts that differ only in case compare as 0.
int TCustomStringArray::CompareStrings(const QString &A, const QString &B) { return WideCompareText(A, B); }

// A narrow array keeps only what its ANSI code page can show: the round trip changes any other
// character here, on entry, rather than later when the text is saved.
QString TCustomStringArray::OwnKind(const QString &S) const { return FWide ? S : AnsiToWide(WideToAnsi(S)); }

// Returns the 1-based number to put in the item. With three stored texts and slot 2 free, the text
// goes to FStore[1] and the result is 2; with nothing free it is appended and the result is 4.
// Empty texts use no store entry.
int32_t TCustomStringArray::NewSlot(const QString &S) {
  if (S.isEmpty())
    return 0;
  if (!FFreeSlots.empty()) {
    const int32_t Slot = FFreeSlots.back();
    FStore[size_t(Slot) - 1] = S;
    FFreeSlots.pop_back();
    return Slot;
  }
  FStore.push_back(S);
  return int32_t(FStore.size());
}

void TCustomStringArray::ReleaseSlot(int32_t I) {
  const int32_t Slot = Slots()[I];
  if (Slot == 0)
    return;
  // The entry is emptied but not erased, since erasing would shift the texts behind it and
  // invalidate the slot numbers of other items.
  FStore[size_t(Slot) - 1] = QString();
  FFreeSlots.push_back(Slot);
  // With the item back at 0, a second release does nothing, so a slot cannot enter the free list
  // twice.
  Slots()[I] = 0;
}

// Replaces the whole content and moves the texts out of Strings. Capacity must be at least the
// number of strings, because a slot is written for each non-empty one.
void TCustomStringArray::Adopt(std::vector<QString> &Strings, int32_t Capacity, TDuplicates Duplicates,
                               bool IsSorted) {
  const int32_t N = int32_t(Strings.size());
  // Everything that can fail comes before the first change.
  TItemBlock Block(size_t(std::max(Capacity, 0)) * sizeof(int32_t));
  // The block comes zeroed, so the empty strings skipped below already have their slot 0.
  auto *Slots = reinterpret_cast<int32_t *>(Block.Get());
  std::vector<QString> Store;
  Store.reserve(Strings.size());
  for (int32_t I = 0; I < N; ++I)
    if (!Strings[size_t(I)].isEmpty()) {
      Store.push_back(std::move(Strings[size_t(I)]));
      Slots[I] = int32_t(Store.size());
    }
  if (FObjects.Capacity() < N)
    FObjects.SetCapacity(N);
  FObjects.Fill(nullptr);
  FObjects.SetCount(N);
  // All pointers start as null; Assign fills them in afterwards from its source.
  FObjects.Fill(nullptr);
  // The old block is freed with the size it was allocated with, so this must come before FCapacity
  // changes.
  LargeBlock::Free(FData, size_t(FCapacity) * size_t(FItemSize));
  // Release hands the block to the array; otherwise the destructor of Block would free it at the
  // end of this method.
  FData = Block.Release();
  FCapacity = Capacity;
  FCount = N;
  FStore.swap(Store);
  FFreeSlots.clear();
  FDuplicates = Duplicates;
  FSorted = IsSorted;
}

void TCustomStringArray::SetCount(int32_t N) {
  // N may be 0 up to and including FMaxCount; nothing has changed yet when the error is raised.
  if (N < 0 || N > FMaxCount)
    RaiseIndexError(N);
  if (FObjects.Capacity() < N) {
    FObjects.SetCapacity(N);
    // Room for a text per item: an array sized, then filled, grows its store once.
    FStore.reserve(size_t(N));
  }
  // Dropped strings and objects are released, so growing again shows empty items.
  for (int32_t I = N; I < FCount; ++I) {
    ReleaseSlot(I);
    FObjects.SetItems(I, nullptr);
  }
  TBaseArray::SetCount(N);
  FObjects.SetCount(N);
}

// The result is meaningful only while the items stand in CompareStrings order.
bool TCustomStringArray::Find(const QString &S, int32_t &Index) const {
  return BinaryFind(FCount, FDuplicates == dupAccept, Index, [this, &S](int32_t I) { return CompareStrings(At(I), S); });
}

int32_t TCustomStringArray::Add(const QString &S) { return SortedAdd(*this, S); }

void TCustomStringArray::Insert(int32_t Index, const QString &S) {
  // Index may equal FCount, which appends; AppendFrom uses it that way.
  CheckIndex(Index);
  if (FCount == FCapacity)
    Grow();
  const int32_t Slot = NewSlot(S);
  try {
    FObjects.Insert(Index, nullptr);
  } catch (...) {
    // The item block is still untouched here, so giving the new slot back restores the array. Slot
    // 0 took nothing from the store.
    if (Slot != 0) {
      FStore[size_t(Slot) - 1] = QString();
      FFreeSlots.push_back(Slot);
    }
    throw;
  }
  OpenSlot(Index); // room is there: nothing can fail from here
  Slots()[Index] = Slot;
}

void TCustomStringArray::SetStrings(int32_t Index, const QString &S) {
  CheckItemIndex(Index);
  const int32_t Slot = Slots()[Index];
  // An item that has a slot keeps it even when S is empty, so a non-zero slot does not prove a
  // non-empty text. The item also keeps its position: nothing is sorted again.
  if (Slot != 0)
    FStore[size_t(Slot) - 1] = S;
  else
    Slots()[Index] = NewSlot(S);
}

void TCustomStringArray::Delete(int32_t Index) {
  CheckItemIndex(Index);
  // Must come before the base removes the item, because the slot number would be lost with it and
  // its text would stay in the store.
  ReleaseSlot(Index);
  FObjects.Delete(Index);
  TBaseArray::Delete(Index);
}

void TCustomStringArray::Exchange(int32_t Index1, int32_t Index2) {
  CheckItemIndex(Index1);
  CheckItemIndex(Index2);
  ExchangeItems(Index1, Index2);
}

// Swaps slot numbers and object pointers while the texts stay where they are in FStore. The
// indexes are not checked; Exchange does that, and the sort stays within the items.
void TCustomStringArray::ExchangeItems(int32_t Index1, int32_t Index2) {
  std::swap(Slots()[Index1], Slots()[Index2]);
  FObjects.ExchangeItems(Index1, Index2);
}

// Leaves FSorted as it is; SetSorted is what turns the flag on.
void TCustomStringArray::SortDefault() {
  if (FSorted || FCount <= 1)
    return;
  QuickSort(
      0, FCount - 1, [this](int32_t I, int32_t J) { return CompareStrings(At(I), At(J)); },
      [this](int32_t I, int32_t J) { ExchangeItems(I, J); });
}

void TCustomStringArray::SetSorted(bool Value) {
  if (Value == FSorted)
    return;
  // Sorting comes before the flag is set, because SortDefault returns at once when FSorted is
  // true.
  if (Value)
    SortDefault();
  FSorted = Value;
}

// Empties the items but keeps their number. The slots must be zeroed together with the store, or
// they would point at texts that no longer exist.
void TCustomStringArray::ClearStrings() {
  if (FCount > 0)
    std::memset(FData, 0, size_t(FCount) * sizeof(int32_t));
  FStore.clear();
  FFreeSlots.clear();
  FObjects.Fill(nullptr);
}

void TCustomStringArray::Clear() {
  // Runs while FCount still tells how many slots to zero.
  ClearStrings();
  FObjects.Clear();
  TBaseArray::Clear();
}

void TCustomStringArray::AppendFrom(const TCustomStringArray &Source) {
  const int32_t Old = FCount;
  const int32_t N = Source.FCount; // Source may be this array
  try {
    for (int32_t I = 0; I < N; ++I) {
      // A copy, not a reference: when Source is this array, Insert may move the store that the
      // text lives in.
      const QString S = Source.At(I);
      void *Obj = Source.FObjects.Items(I);
      const int32_t Index = FCount;
      // Goes in at the end through Insert instead of Add, so the source order is kept.
      Insert(Index, FWide == Source.FWide ? S : OwnKind(S));
      FObjects.SetItems(Index, Obj);
    }
  } catch (const std::exception &) {
    // Removes the items appended so far, so a failed append leaves the earlier items alone.
    SetCount(Old);
    RaiseAssignError();
  }
}

void TCustomStringArray::AddFromStringArray(const TStringArray &Source) { AppendFrom(Source); }

void TCustomStringArray::AddFromWideStringArray(const TWideStringArray &Source) { AppendFrom(Source); }

void TCustomStringArray::Assign(const TBaseArray &Source) {
  if (&Source == this)
    return;
  // Narrow and wide arrays can be assigned to each other; any other kind of array is refused.
  const auto *Src = dynamic_cast<const TCustomStringArray *>(&Source);
  if (!Src)
    RaiseAssignError();
  const int32_t N = Src->FCount;
  // The copy is built aside: a failure leaves both arrays as they were.
  try {
    if (N > FMaxCount)
      RaiseIndexError(N);
    std::vector<QString> Strings;
    Strings.reserve(size_t(N));
    for (int32_t I = 0; I < N; ++I)
      Strings.push_back(FWide == Src->FWide ? Src->At(I) : OwnKind(Src->At(I)));
    // The source's duplicates setting and sorted flag come along with its texts.
    Adopt(Strings, GrownCapacity(N, FMaxCount), Src->FDuplicates, Src->FSorted);
  } catch (const std::exception &) {
    RaiseAssignError();
  }
  // Done last because Adopt sets the pointers to null. The pointers themselves are copied, so both
  // arrays then refer to the same objects.
  for (int32_t I = 0; I < N; ++I)
    FObjects.SetItems(I, Src->FObjects.Items(I));
}

void TCustomStringArray::AssignTo(TStrings &Dest) const {
  Dest.Clear();
  if (auto *List = dynamic_cast<TStringList *>(&Dest)) {
    // The list gets its rules before the texts, so they are in force while the texts are added.
    List->SetDuplicates(FDuplicates);
    List->SetSorted(FSorted);
  }
  for (int32_t I = 0; I < FCount; ++I)
    Dest.Add(FWide ? AnsiToWide(WideToAnsi(At(I))) : At(I));
}

// --- Text

QString TCustomStringArray::GetText() const {
  // Counts the two line-end characters per item so the text is allocated once: "a" and "bc" need 3
  // + 4 = 7. The last line gets its end too, and SetText reads that back without an extra empty
  // item.
  qsizetype Size = 0;
  for (int32_t I = 0; I < FCount; ++I)
    Size += At(I).size() + 2;
  QString Text;
  Text.reserve(Size);
  for (int32_t I = 0; I < FCount; ++I) {
    Text += At(I);
    Text += QLatin1String("\r\n");
  }
  return Text;
}

void TCustomStringArray::SetText(const QString &Text) {
  Clear();
  const QChar *P = Text.constData();
  const QChar *End = P + Text.size();
  const auto EndsLine = [this](char16_t C) { return C == 0 || C == 13 || C == 10 || (FWide && C == LineSeparator); };
  // A zero character ends the whole text, not just the line.
  while (P < End && P->unicode() != 0) {
    const QChar *Start = P;
    while (P < End && !EndsLine(P->unicode()))
      ++P;
    Add(QString(Start, P - Start));
    // One line end is an optional 13, then an optional 10, then for wide arrays an optional
    // separator. So "a", 13, 10, 13, 10, "b" gives "a", "" and "b", while 10 followed by 13 counts
    // as two ends.
    if (P < End && P->unicode() == 13)
      ++P;
    if (P < End && P->unicode() == 10)
      ++P;
    if (FWide && P < End && P->unicode() == LineSeparator)
      ++P;
  }
}

void TCustomStringArray::SaveText(TStream &Stream, bool WithMark) const {
  if (FWide)
    WriteTextToStream(Stream, GetText(), TTextEncoding::Utf16LE, WithMark);
  else
    WriteTextToStream(Stream, GetText(), TTextEncoding::Ansi, false);
}

void TCustomStringArray::SaveToFile(const QString &FileName) {
  TReplacingFileStream File(FileName);
  SaveText(File, FWide);
  // Reached only after the whole text has been written without an exception.
  File.Commit();
}

void TCustomStringArray::LoadFromFile(const QString &FileName) {
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  LoadTextFromStream(File, true);
}

void TCustomStringArray::LoadTextFromStream(TStream &Stream, bool DetectMark) {
  const QString Text = ReadTextFromStream(Stream, DetectMark, FWide ? TTextEncoding::Utf16LE : TTextEncoding::Ansi);
  // A narrow array may meet a file whose mark announces Unicode, so the text is brought to the
  // array's own kind before it is split.
  SetText(OwnKind(Text));
}

// --- The tag block

void TCustomStringArray::SaveToStream(TStream &Stream) {
  // An empty array writes nothing, not even the tags, and GetStreamSize gives 0 to match. The two
  // methods must be changed together.
  if (FCount == 0)
    return;
  WriteHeader(Stream, false);
  for (int32_t I = 0; I < FCount; ++I)
    WriteWideString(Stream, At(I));
  WriteTag(Stream, 511);
}

int64_t TCustomStringArray::GetStreamSize() {
  if (FCount == 0)
    return 0;
  int64_t Size = HeaderStreamSize(false);
  for (int32_t I = 0; I < FCount; ++I)
    Size += WideStringStreamSize(At(I));
  return Size;
}

void TCustomStringArray::LoadFromStream(TStream &Stream) {
  CheckTag(Stream, 256);
  TBlockHeader Header;
  Header.ItemSize = 4;
  std::vector<QString> Items;
  for (;;) {
    const uint16_t Tag = ReadTag(Stream);
    if (Tag == 511)
      break;
    // Tag 261 is kept from the header reader and falls through to be skipped as an unknown value.
    if (Tag != 261 && ReadHeaderTag(Stream, Tag, Header))
      continue;
    if (Tag != 281) {
      SkipValue(Stream);
      continue;
    }
    // The shortest string value (an empty short string) takes two bytes.
    CheckCount(Stream, Header.Count, 2, FMaxCount);
    // If the items tag occurs again, the later items replace the earlier ones.
    Items.clear();
    for (int32_t I = 0; I < Header.Count; ++I)
      Items.push_back(FWide ? ReadWideString(Stream) : ReadAnsiString(Stream));
    Header.HaveItems = true;
  }
  // A block without items is accepted only when its count is 0.
  if (!Header.HaveItems && Header.Count != 0)
    RaiseInvalidStreamFormat("string array items missing");
  // The array changes only here, after the end tag, so a stream that fails halfway leaves the old
  // content in place.
  Adopt(Items, Header.Count, Header.Duplicates, Header.Sorted);
}

// --- TStringArray

TStringArray::TStringArray() : TCustomStringArray(false) {}

void TStringArray::SaveTextToStream(TStream &Stream) { SaveText(Stream, false); }

// --- TWideStringArray

TWideStringArray::TWideStringArray() : TCustomStringArray(true) {}

TWideStringArray::TWideStringArray(TCreateSize Size) : TCustomStringArray(true, Size) {}

int32_t TWideStringArray::AddObject(const QString &S, void *Obj) {
  const int32_t Index = Add(S);
  // The pointer goes to the index Add returned, which in a sorted array need not be the last one.
  Objects().SetItems(Index, Obj);
  return Index;
}

int32_t TWideStringArray::IndexOf(const QString &S) const {
  if (FSorted) {
    int32_t Index;
    return Find(S, Index) ? Index : -1;
  }
  for (int32_t I = 0; I < FCount; ++I) {
    const QString &Item = At(I);
    // Exact equality is the quick test; the comparison then also accepts a difference in case, as
    // the sorted search does.
    if (Item == S || CompareStrings(Item, S) == 0)
      return I;
  }
  return -1;
}

// Stricter than IndexOf: texts that differ in case are unequal here. Object pointers, duplicates
// setting and sorted flag are not compared.
bool TWideStringArray::Equals(const TWideStringArray &Other) const {
  if (FCount != Other.FCount)
    return false;
  for (int32_t I = 0; I < FCount; ++I)
    if (At(I) != Other.At(I))
      return false;
  return true;
}

void TWideStringArray::SaveTextToStream(TStream &Stream, bool WithMark) { SaveText(Stream, WithMark); }
