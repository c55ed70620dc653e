// The client data set's store: the record layout, rows in reusable slots,
// statuses, original values and the change log.

#include "platform/data/ClientDataSet_p.h"

#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <bit>
#include <cstring>

// ---------------------------------------------------------------------------
// Layout

bool TCdsLayout::IsSideType(TFieldType Type) {
  switch (Type) {
  case ftBlob:
  case ftMemo:
  case ftGraphic:
  case ftFmtMemo:
  case ftTypedBinary:
  case ftVariant:
    return true;
  default:
    return false;
  }
}

namespace {

// Bytes of a value in the record (none for a value kept beside it); -1 for a
// type the data set cannot hold.
int64_t NativeBytes(TFieldType Type, int64_t Size) {
  const int64_t Bytes = PlainDataSize(Type, Size);
  return Bytes >= 0 ? Bytes : (TCdsLayout::IsSideType(Type) ? 0 : -1);
}

// The largest Size of a sized type.
int64_t MaxSize(TFieldType Type) {
  switch (Type) {
  case ftWideString: return 32766; // a 16-bit byte length
  case ftString:
  case ftFixedChar:
  case ftBytes:
  case ftVarBytes: return 65535;
  case ftBCD:
  case ftFMTBcd: return 64;
  default: return INT32_MAX;
  }
}

} // namespace

void TCdsLayout::Compute(const TComponent *Owner) {
  if (Columns.empty())
    DatabaseError(QStringLiteral("Cannot create a client dataset without fields"), Owner);
  if (Columns.size() > size_t(CdsLimits::MaxColumns))
    DatabaseError(QStringLiteral("A client dataset holds at most %1 fields").arg(CdsLimits::MaxColumns), Owner);
  int64_t Offset = 0;
  SideCount = 0;
  for (size_t I = 0; I < Columns.size(); ++I) {
    TCdsColumn &C = Columns[I];
    if (C.Name.isEmpty())
      DatabaseError(QStringLiteral("Field definition %1 has no name").arg(I + 1), Owner);
    for (size_t J = 0; J < I; ++J)
      if (SameText(Columns[J].Name, C.Name))
        DatabaseError(QString::fromLatin1(DBText::DuplicateFieldName).arg(C.Name), Owner);
    const int64_t Bytes = NativeBytes(C.Type, C.Size);
    if (Bytes < 0)
      DatabaseError(QStringLiteral("Field '%1' is of a type a client dataset cannot hold (%2)")
                        .arg(C.Name, QString::fromLatin1(FieldTypeName(C.Type))),
                    Owner);
    if (C.Size < 0 || C.Size > MaxSize(C.Type) ||
        ((C.Type == ftBCD || C.Type == ftFMTBcd) && (C.Precision < 0 || C.Precision > 64)))
      DatabaseError(QString::fromLatin1(DBText::InvalidFieldSize).arg(C.Name).arg(C.Size), Owner);
    C.Offset = int(Offset);
    C.NativeSize = int(Bytes);
    C.Side = IsSideType(C.Type) ? SideCount++ : -1;
    Offset += 1 + Bytes;
    if (Offset > CdsLimits::MaxRecordSize)
      DatabaseError(QString::fromLatin1(DBText::RecordTooLarge).arg(Offset).arg(CdsLimits::MaxRecordSize), Owner);
  }
  RecordSize = int(Offset);
}

int TCdsLayout::ColumnOf(const QString &Name) const {
  for (size_t I = 0; I < Columns.size(); ++I)
    if (SameText(Columns[I].Name, Name))
      return int(I);
  return -1;
}

// ---------------------------------------------------------------------------
// Store

TClientDataStore::TClientDataStore(TCdsLayout Layout) : FLayout(std::move(Layout)) {}

TClientDataStore::~TClientDataStore() = default;

// Chunks grow from 64 rows, doubling up to 65,536 rows, then stay at that:
// small data sets take little memory and rows never move.
void TClientDataStore::ChunkOf(uint32_t Slot, size_t &Chunk, size_t &Index) {
  const uint64_t S = uint64_t(Slot) + 64;
  if (S < 131072) {
    Chunk = size_t(std::bit_width(S)) - 7;
    Index = size_t(S - (uint64_t(64) << Chunk));
  } else {
    Chunk = 11 + size_t((S - 131072) >> 16);
    Index = size_t((S - 131072) & 0xFFFF);
  }
}

uint8_t *TClientDataStore::Bytes(uint32_t Slot) {
  size_t Chunk, Index;
  ChunkOf(Slot, Chunk, Index);
  return FByteChunks[Chunk].get() + Index * size_t(FLayout.RecordSize);
}

TSideValue *TClientDataStore::Side(uint32_t Slot) {
  if (FLayout.SideCount == 0)
    return nullptr;
  size_t Chunk, Index;
  ChunkOf(Slot, Chunk, Index);
  return FSideChunks[Chunk].get() + Index * size_t(FLayout.SideCount);
}

bool TClientDataStore::SlotOfId(int64_t Id, uint32_t &Slot) const {
  const uint64_t S = uint64_t(Id) & 0xFFFFFFFFu;
  if (Id < 0 || S >= FHeaders.size() || !FHeaders[S].Live || FHeaders[S].Generation != uint64_t(Id) >> 32)
    return false;
  Slot = uint32_t(S);
  return true;
}

std::vector<uint32_t> TClientDataStore::SlotsInOrder() const {
  std::vector<uint32_t> Slots;
  Slots.reserve(FHeaders.size() - FFree.size());
  for (uint32_t S = 0; S < FHeaders.size(); ++S)
    if (FHeaders[S].Live)
      Slots.push_back(S);
  const auto BySeq = [this](uint32_t A, uint32_t B) { return FHeaders[A].Seq < FHeaders[B].Seq; };
  // Slots are in order unless freed ones were taken again.
  if (!std::is_sorted(Slots.begin(), Slots.end(), BySeq))
    std::sort(Slots.begin(), Slots.end(), BySeq);
  return Slots;
}

uint32_t TClientDataStore::NewSlot() {
  uint32_t Slot;
  if (!FFree.empty()) {
    Slot = FFree.back();
    FFree.pop_back();
  } else {
    if (FHeaders.size() >= 0xFFFFFFF0u)
      throw EDatabaseError(QStringLiteral("A client dataset holds at most 4,294,967,280 records"));
    Slot = uint32_t(FHeaders.size());
    size_t Chunk, Index;
    ChunkOf(Slot, Chunk, Index);
    if (Chunk >= FByteChunks.size()) {
      const size_t Rows = Chunk <= 10 ? size_t(64) << Chunk : 65536;
      FByteChunks.emplace_back(new uint8_t[Rows * size_t(FLayout.RecordSize)]);
      if (FLayout.SideCount > 0)
        FSideChunks.emplace_back(new TSideValue[Rows * size_t(FLayout.SideCount)]);
    }
    FHeaders.emplace_back();
  }
  THeader &H = FHeaders[Slot];
  H.Seq = ++FLastSeq;
  ++H.Generation;
  H.Status = usUnmodified;
  H.Live = true;
  return Slot;
}

void TClientDataStore::FreeSlot(uint32_t Slot) {
  THeader &H = FHeaders[Slot];
  H.Live = false;
  H.Status = usUnmodified;
  TSideValue *Side = this->Side(Slot);
  for (int I = 0; I < FLayout.SideCount; ++I)
    Side[I] = TSideValue();
  FOriginals.erase(Slot);
  FFree.push_back(Slot);
}

void TClientDataStore::Write(uint32_t Slot, TImageRef Values) {
  memcpy(Bytes(Slot), Values.Bytes, size_t(FLayout.RecordSize));
  TSideValue *Side = this->Side(Slot);
  for (int I = 0; I < FLayout.SideCount; ++I)
    Side[I] = Values.Side ? Values.Side[I] : TSideValue();
}

TRowImage TClientDataStore::Snapshot(uint32_t Slot) const {
  TRowImage Image;
  const uint8_t *B = Bytes(Slot);
  Image.Bytes.assign(B, B + FLayout.RecordSize);
  const TSideValue *Side = this->Side(Slot);
  Image.Side.assign(Side, Side + FLayout.SideCount);
  return Image;
}

void TClientDataStore::Restore(uint32_t Slot, const TRowImage &Image) {
  Write(Slot, {Image.Bytes.data(), Image.Side.data()});
}

void TClientDataStore::Leaving(uint32_t Slot) {
  for (IRowListener *L : Listeners)
    L->RowLeaving(Slot);
}

void TClientDataStore::Entering(uint32_t Slot) {
  for (IRowListener *L : Listeners)
    L->RowEntering(Slot);
}

// Room for one more entry before anything changes, so a change is either
// logged or not made (growing by half keeps appending cheap).
void TClientDataStore::ReserveLogEntry() {
  if (FLog.size() == FLog.capacity())
    FLog.reserve(FLog.capacity() + FLog.capacity() / 2 + 16);
}

uint32_t TClientDataStore::Insert(TImageRef Values, bool Log) {
  if (Log)
    ReserveLogEntry();
  const uint32_t Slot = NewSlot();
  Write(Slot, Values);
  if (Log) {
    FHeaders[Slot].Status = usInserted;
    FLog.push_back({Slot, TChangeKind::Insert, usUnmodified, nullptr});
  }
  Entering(Slot);
  return Slot;
}

void TClientDataStore::Modify(uint32_t Slot, TImageRef Values, bool Log) {
  TLogEntry Entry;
  if (Log) {
    // Everything that can fail comes before the row changes.
    ReserveLogEntry();
    Entry = {Slot, TChangeKind::Modify, FHeaders[Slot].Status, std::make_unique<TRowImage>(Snapshot(Slot))};
    if (FHeaders[Slot].Status == usUnmodified)
      FOriginals[Slot] = *Entry.Previous;
  }
  for (IRowListener *L : Listeners)
    L->RowChanging(Slot, Values.Bytes);
  Write(Slot, Values);
  if (Log) {
    if (FHeaders[Slot].Status == usUnmodified)
      FHeaders[Slot].Status = usModified;
    FLog.push_back(std::move(Entry));
  }
  for (IRowListener *L : Listeners)
    L->RowChanged(Slot);
}

void TClientDataStore::Remove(uint32_t Slot, bool Log) {
  if (Log)
    ReserveLogEntry();
  Leaving(Slot);
  if (Log) {
    FLog.push_back({Slot, TChangeKind::Delete, FHeaders[Slot].Status, nullptr});
    FHeaders[Slot].Status = usDeleted;
    Entering(Slot);
    return;
  }
  // Not logged: the row never was, its logged changes go with it.
  std::erase_if(FLog, [Slot](const TLogEntry &E) { return E.Slot == Slot; });
  FreeSlot(Slot);
}

void TClientDataStore::UndoEntry(const TLogEntry &Entry) {
  const uint32_t Slot = Entry.Slot;
  Leaving(Slot);
  switch (Entry.Kind) {
  case TChangeKind::Insert:
    FreeSlot(Slot);
    return;
  case TChangeKind::Modify:
    Restore(Slot, *Entry.Previous);
    break;
  case TChangeKind::Delete:
    break;
  }
  FHeaders[Slot].Status = Entry.Before;
  if (Entry.Before == usUnmodified || Entry.Before == usInserted)
    FOriginals.erase(Slot);
  Entering(Slot);
}

bool TClientDataStore::UndoLast(uint32_t &Slot) {
  if (FLog.empty())
    return false;
  Slot = FLog.back().Slot;
  const TLogEntry Entry = std::move(FLog.back());
  FLog.pop_back();
  UndoEntry(Entry);
  return true;
}

void TClientDataStore::Revert(uint32_t Slot) {
  for (size_t I = FLog.size(); I-- > 0;) {
    if (FLog[I].Slot != Slot)
      continue;
    const TLogEntry Entry = std::move(FLog[I]);
    FLog.erase(FLog.begin() + ptrdiff_t(I));
    UndoEntry(Entry);
  }
}

void TClientDataStore::CancelAll() {
  while (!FLog.empty()) {
    const TLogEntry Entry = std::move(FLog.back());
    FLog.pop_back();
    UndoEntry(Entry);
  }
}

void TClientDataStore::Merge() {
  for (const TLogEntry &E : FLog)
    if (FHeaders[E.Slot].Live && FHeaders[E.Slot].Status == usDeleted) {
      // Deleted rows are in no view: they go without a word.
      FreeSlot(E.Slot);
    }
  for (THeader &H : FHeaders)
    H.Status = usUnmodified;
  FOriginals.clear();
  FLog.clear();
}

void TClientDataStore::Empty() {
  for (IRowListener *L : Listeners)
    L->RowsReset();
  FHeaders.clear();
  FByteChunks.clear();
  FSideChunks.clear();
  FFree.clear();
  FOriginals.clear();
  FLog.clear();
}

TImageRef TClientDataStore::OldImage(uint32_t Slot) const {
  if (!Live(Slot) || FHeaders[Slot].Status == usInserted)
    return {};
  if (const TRowImage *O = Original(Slot))
    return {O->Bytes.data(), O->Side.data()};
  // A deleted row that was inserted first has no values before the log.
  for (const TLogEntry &E : FLog)
    if (E.Slot == Slot && E.Kind == TChangeKind::Insert)
      return {};
  return Image(Slot);
}

const TRowImage *TClientDataStore::Original(uint32_t Slot) const {
  const auto It = FOriginals.find(Slot);
  return It == FOriginals.end() ? nullptr : &It->second;
}

uint32_t TClientDataStore::AppendRow(TImageRef Values, TUpdateStatus Status) {
  const uint32_t Slot = NewSlot();
  Write(Slot, Values);
  FHeaders[Slot].Status = Status;
  return Slot;
}
