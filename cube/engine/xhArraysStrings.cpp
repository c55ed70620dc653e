// The string arrays: QString items with a parallel array of object pointers,
// case-insensitive order, text and text files, and their tag block.

#include "cube/engine/xhArrays.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/TextCompare.h"
#include "platform/rtl/TextFile.h"

#include <algorithm>
#include <exception>

namespace {

constexpr char16_t LineSeparator = 0x2028;

// Capacity that successive Grow steps from an empty array reach for N items.
int32_t GrownCapacity(int32_t N, int32_t MaxCount) {
  int64_t Cap = 0;
  while (Cap < N)
    Cap = Cap <= 128 ? Cap + 32 : Cap + Cap / 4;
  return int32_t(std::min<int64_t>(Cap, MaxCount));
}

} // namespace

TCustomStringArray::TCustomStringArray(bool Wide, int32_t InitialCapacity)
    : TBaseArray(TNoSlots{}, 4), FWide(Wide) {
  if (InitialCapacity > 0)
    SetCapacity(InitialCapacity);
}

TCustomStringArray::~TCustomStringArray() = default;

int TCustomStringArray::CompareStrings(const QString &A, const QString &B) { return WideCompareText(A, B); }

QString TCustomStringArray::OwnKind(const QString &S) const { return FWide ? S : AnsiToWide(WideToAnsi(S)); }

void TCustomStringArray::ReallocItems(int32_t NewCapacity) {
  if (NewCapacity == 0) {
    FStrings.reset();
    return;
  }
  std::unique_ptr<QString[]> Items(new QString[size_t(NewCapacity)]);
  for (int32_t I = 0; I < FCount; ++I)
    Items[I] = std::move(FStrings[I]);
  FStrings = std::move(Items);
}

void TCustomStringArray::SetCount(int32_t N) {
  if (N < 0 || N > FMaxCount)
    RaiseIndexError(N);
  if (FObjects.Capacity() < N)
    FObjects.SetCapacity(N);
  const int32_t Old = FCount;
  TBaseArray::SetCount(N);
  // Dropped strings and objects are released, so growing again shows empty items.
  for (int32_t I = N; I < Old; ++I) {
    FStrings[I] = QString();
    FObjects.SetItems(I, nullptr);
  }
  FObjects.SetCount(N);
}

bool TCustomStringArray::Find(const QString &S, int32_t &Index) const {
  const QString *L = FStrings.get();
  return BinaryFind(FCount, FDuplicates == dupAccept, Index,
                    [L, &S](int32_t I) { return CompareStrings(L[I], S); });
}

int32_t TCustomStringArray::Add(const QString &S) {
  int32_t Pos = FCount;
  if (FSorted && Find(S, Pos)) {
    if (FDuplicates == dupIgnore)
      return Pos;
    if (FDuplicates == dupError)
      RaiseDuplicateError();
  }
  Insert(Pos, S);
  return Pos;
}

void TCustomStringArray::Insert(int32_t Index, const QString &S) {
  CheckIndex(Index);
  if (FCount == FCapacity)
    Grow();
  FObjects.Insert(Index, nullptr);
  // Slots from Count on are empty; moving swaps the empty one down to Index.
  std::move_backward(FStrings.get() + Index, FStrings.get() + FCount, FStrings.get() + FCount + 1);
  FStrings[Index] = S;
  ++FCount;
}

void TCustomStringArray::SetStrings(int32_t Index, const QString &S) {
  CheckItemIndex(Index);
  FStrings[Index] = S;
}

void TCustomStringArray::Delete(int32_t Index) {
  CheckItemIndex(Index);
  FStrings[Index] = QString();
  std::move(FStrings.get() + Index + 1, FStrings.get() + FCount, FStrings.get() + Index);
  FStrings[FCount - 1] = QString();
  FObjects.Delete(Index);
  --FCount;
}

void TCustomStringArray::Exchange(int32_t Index1, int32_t Index2) {
  CheckItemIndex(Index1);
  CheckItemIndex(Index2);
  ExchangeItems(Index1, Index2);
}

void TCustomStringArray::ExchangeItems(int32_t Index1, int32_t Index2) {
  std::swap(FStrings[Index1], FStrings[Index2]);
  FObjects.ExchangeItems(Index1, Index2);
}

void TCustomStringArray::SortDefault() {
  if (FSorted || FCount <= 1)
    return;
  const QString *L = FStrings.get();
  QuickSort(
      0, FCount - 1, [L](int32_t I, int32_t J) { return CompareStrings(L[I], L[J]); },
      [this](int32_t I, int32_t J) { ExchangeItems(I, J); });
}

void TCustomStringArray::SetSorted(bool Value) {
  if (Value == FSorted)
    return;
  if (Value)
    SortDefault();
  FSorted = Value;
}

void TCustomStringArray::ClearStrings() {
  for (int32_t I = 0; I < FCount; ++I)
    FStrings[I] = QString();
  FObjects.Fill(nullptr);
}

void TCustomStringArray::Clear() {
  ClearStrings();
  FObjects.Clear();
  TBaseArray::Clear();
}

void TCustomStringArray::AppendFrom(const TCustomStringArray &Source) {
  const int32_t Old = FCount;
  const int32_t N = Source.FCount; // Source may be this array
  try {
    for (int32_t I = 0; I < N; ++I) {
      if (FCount == FCapacity)
        Grow();
      FObjects.Add(Source.FObjects.Items(I));
      FStrings[FCount] = FWide == Source.FWide ? Source.FStrings[I] : OwnKind(Source.FStrings[I]);
      ++FCount;
    }
  } catch (const std::exception &) {
    for (int32_t I = Old; I < FCount; ++I)
      FStrings[I] = QString();
    FCount = Old;
    for (int32_t I = Old; I < FObjects.Count(); ++I)
      FObjects.SetItems(I, nullptr);
    FObjects.SetCount(Old);
    RaiseAssignError();
  }
}

void TCustomStringArray::AddFromStringArray(const TStringArray &Source) { AppendFrom(Source); }

void TCustomStringArray::AddFromWideStringArray(const TWideStringArray &Source) { AppendFrom(Source); }

void TCustomStringArray::Assign(const TBaseArray &Source) {
  if (&Source == this)
    return;
  const auto *Src = dynamic_cast<const TCustomStringArray *>(&Source);
  if (!Src)
    RaiseAssignError();
  const int32_t N = Src->FCount;
  // The copy is built aside: a failure leaves both arrays as they were.
  std::unique_ptr<QString[]> Items;
  int32_t Cap = 0;
  try {
    if (N > FMaxCount)
      RaiseIndexError(N);
    Cap = GrownCapacity(N, FMaxCount);
    if (Cap > 0)
      Items.reset(new QString[size_t(Cap)]);
    for (int32_t I = 0; I < N; ++I)
      Items[I] = FWide == Src->FWide ? Src->FStrings[I] : OwnKind(Src->FStrings[I]);
    if (FObjects.Capacity() < N)
      FObjects.SetCapacity(N);
  } catch (const std::exception &) {
    RaiseAssignError();
  }
  FObjects.Fill(nullptr);
  FObjects.SetCount(N);
  for (int32_t I = 0; I < N; ++I)
    FObjects.SetItems(I, Src->FObjects.Items(I));
  FStrings = std::move(Items);
  FCapacity = Cap;
  FCount = N;
  FDuplicates = Src->FDuplicates;
  FSorted = Src->FSorted;
}

// --- Text

QString TCustomStringArray::GetText() const {
  qsizetype Size = 0;
  for (int32_t I = 0; I < FCount; ++I)
    Size += FStrings[I].size() + 2;
  QString Text;
  Text.reserve(Size);
  for (int32_t I = 0; I < FCount; ++I) {
    Text += FStrings[I];
    Text += QLatin1String("\r\n");
  }
  return Text;
}

void TCustomStringArray::SetText(const QString &Text) {
  Clear();
  const QChar *P = Text.constData();
  const QChar *End = P + Text.size();
  const auto EndsLine = [this](char16_t C) { return C == 0 || C == 13 || C == 10 || (FWide && C == LineSeparator); };
  while (P < End && P->unicode() != 0) {
    const QChar *Start = P;
    while (P < End && !EndsLine(P->unicode()))
      ++P;
    Add(QString(Start, P - Start));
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
  TFileStream File(FileName, fmCreate);
  SaveText(File, FWide);
}

void TCustomStringArray::LoadFromFile(const QString &FileName) {
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  LoadTextFromStream(File, true);
}

void TCustomStringArray::LoadTextFromStream(TStream &Stream, bool DetectMark) {
  const QString Text = ReadTextFromStream(Stream, DetectMark, FWide ? TTextEncoding::Utf16LE : TTextEncoding::Ansi);
  SetText(OwnKind(Text));
}

// --- The tag block

void TCustomStringArray::SaveToStream(TStream &Stream) {
  if (FCount == 0)
    return;
  WriteHeader(Stream, false);
  for (int32_t I = 0; I < FCount; ++I)
    WriteWideString(Stream, FStrings[I]);
  WriteTag(Stream, 511);
}

int32_t TCustomStringArray::GetStreamSize() {
  if (FCount == 0)
    return 0;
  int64_t Size = HeaderStreamSize(false);
  for (int32_t I = 0; I < FCount; ++I)
    Size += WideStringStreamSize(FStrings[I]);
  return int32_t(Size);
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
    if (Tag != 261 && ReadHeaderTag(Stream, Tag, Header))
      continue;
    if (Tag != 281) {
      SkipValue(Stream);
      continue;
    }
    // The shortest string value (an empty short string) takes two bytes.
    CheckCount(Stream, Header.Count, 2, FMaxCount);
    Items.clear();
    for (int32_t I = 0; I < Header.Count; ++I)
      Items.push_back(FWide ? ReadWideString(Stream) : ReadAnsiString(Stream));
    Header.HaveItems = true;
  }
  if (!Header.HaveItems && Header.Count != 0)
    RaiseInvalidStreamFormat();
  const int32_t N = Header.Count;
  std::unique_ptr<QString[]> Strings(N > 0 ? new QString[size_t(N)] : nullptr);
  for (int32_t I = 0; I < N; ++I)
    Strings[I] = std::move(Items[size_t(I)]);
  if (FObjects.Capacity() < N)
    FObjects.SetCapacity(N);
  FObjects.Fill(nullptr);
  FObjects.SetCount(N);
  FObjects.Fill(nullptr);
  FStrings = std::move(Strings);
  FCapacity = FCount = N;
  FDuplicates = Header.Duplicates;
  FSorted = Header.Sorted;
}

// --- TStringArray

TStringArray::TStringArray() : TCustomStringArray(false, 32) {}

void TStringArray::SaveTextToStream(TStream &Stream) { SaveText(Stream, false); }

// --- TWideStringArray

TWideStringArray::TWideStringArray() : TCustomStringArray(true, 32) {}

TWideStringArray::TWideStringArray(TCreateSize Size) : TCustomStringArray(true, 0) { SetCount(Size.Count); }

int32_t TWideStringArray::AddObject(const QString &S, void *Obj) {
  const int32_t Index = Add(S);
  Objects().SetItems(Index, Obj);
  return Index;
}

int32_t TWideStringArray::IndexOf(const QString &S) const {
  if (FSorted) {
    int32_t Index;
    return Find(S, Index) ? Index : -1;
  }
  for (int32_t I = 0; I < FCount; ++I) {
    const QString &Item = Strings(I);
    if (Item == S || CompareStrings(Item, S) == 0)
      return I;
  }
  return -1;
}

bool TWideStringArray::Equals(const TWideStringArray &Other) const {
  if (FCount != Other.FCount)
    return false;
  for (int32_t I = 0; I < FCount; ++I)
    if (Strings(I) != Other.Strings(I))
      return false;
  return true;
}

void TWideStringArray::SaveTextToStream(TStream &Stream, bool WithMark) { SaveText(Stream, WithMark); }
