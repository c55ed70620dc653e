// The client data set's store: the record layout, rows in reusable slots,
// statuses, original values and the change log.

#include "platform/data/ClientDataSet_p.h"

#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

// ---------------------------------------------------------------------------
// Layout

bool TCdsLayout::IsSideType(TFieldType Type) {
  switch (Type) {
  case ftBlob:
  case ftMemo:
  case ftGraphic:
  case ftFmtMemo:
  case ftWideMemo:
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
  // The size wins when the type has a plain form. Otherwise a side type takes 0 bytes and anything
  // else gives -1, which Compute reports as an unsupported type.
  const int64_t Bytes = PlainDataSize(Type, Size);
  return Bytes >= 0 ? Bytes : (TCdsLayout::IsSideType(Type) ? 0 : -1);
}

// The largest Size of a sized type.
int64_t MaxSize(TFieldType Type) {
  switch (Type) {
  case ftWideString: return 32767; // a 16-bit byte length
  case ftString:
  case ftFixedChar:
  case ftBytes:
  case ftVarBytes: return 65535;
  case ftBCD:
  case ftFMTBcd: return CdsLimits::MaxBcdPrecision;
  default: return INT32_MAX;
  }
}

} // namespace

void TCdsLayout::Compute(const TComponent *Owner) {
  if (Columns.empty())
    DatabaseError(QStringLiteral("Cannot create a client dataset without fields"), Owner);
  if (Columns.size() > size_t(CdsLimits::MaxColumns))
    DatabaseError(QStringLiteral("A client dataset holds at most %1 fields").arg(CdsLimits::MaxColumns), Owner);
  // Kept in 64 bits so that a column's size can be added and the sum checked against the limit
  // before RecordSize is narrowed to int.
  int64_t Offset = 0;
  SideCount = 0;
  for (size_t I = 0; I < Columns.size(); ++I) {
    TCdsColumn &C = Columns[I];
    if (C.Name.isEmpty())
      DatabaseError(QStringLiteral("Field definition %1 has no name").arg(I + 1), Owner);
    // Compared with SameText, as in ColumnOf, so a name that ColumnOf looks up matches one column
    // at most.
    for (size_t J = 0; J < I; ++J)
      if (SameText(Columns[J].Name, C.Name))
        DatabaseError(QString::fromLatin1(DBText::DuplicateFieldName).arg(C.Name), Owner);
    const int64_t Bytes = NativeBytes(C.Type, C.Size);
    if (Bytes < 0)
      DatabaseError(QStringLiteral("Field '%1' is of a type a client dataset cannot hold (%2)")
                        .arg(C.Name, QString::fromLatin1(FieldTypeName(C.Type))),
                    Owner);
    if (C.Size < 0 || C.Size > MaxSize(C.Type))
      DatabaseError(QString::fromLatin1(DBText::InvalidFieldSize).arg(C.Name).arg(C.Size), Owner);
    if ((C.Type == ftBCD || C.Type == ftFMTBcd) && (C.Precision < 0 || C.Precision > CdsLimits::MaxBcdPrecision))
      DatabaseError(QStringLiteral("Field '%1' has an invalid precision (%2)").arg(C.Name).arg(C.Precision), Owner);
    // The offset is that of the column's leading byte, which precedes its native bytes. Columns of
    // 4 and 2 native bytes start at 0 and 5 and make a record of 8 bytes. A side column takes the
    // leading byte alone.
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

TClientDataStore::TClientDataStore(TCdsLayout Layout) : FLayout(std::move(Layout)) {
  // Full chunks of at least 4 MB (and 64 slots), whole huge pages; small
  // chunks up to half of that.
  const size_t SlotBytes = sizeof(THeader) + size_t(std::max(FLayout.RecordSize, 0));
  const size_t Page = TPageBlock::HugePage;
  // At least 64 slots fit in a full chunk, so FFullRows is neither 0 nor 1 and the reciprocal
  // below cannot overflow.
  FFullBytes = (std::max(size_t(4) << 20, 64 * SlotBytes) + Page - 1) / Page * Page;
  FFullRows = uint32_t(std::min<size_t>(FFullBytes / SlotBytes, UINT32_MAX / 2));
  // 2^64 / FFullRows rounded up: the reciprocal with which a multiplication can stand in for
  // dividing a 32-bit slot offset by FFullRows.
  FFullMagic = UINT64_MAX / FFullRows + 1;
  // Small chunks double from 64 slots. With 1024-byte slots and full chunks of 4 MB the loop stops
  // at 6 chunks, the last of 2048 slots (2 MB), and FSmallSlots becomes 64 * 63 = 4032.
  while ((size_t(64) << FSmallChunks) * SlotBytes * 2 <= FFullBytes)
    ++FSmallChunks;
  FSmallSlots = uint32_t(64 * ((size_t(1) << FSmallChunks) - 1));
}

TClientDataStore::~TClientDataStore() = default;

void TClientDataStore::AddChunk() {
  const size_t Chunk = FChunks.size();
  const size_t Rows = RowsOfChunk(Chunk);
  const size_t Bytes = Rows * (sizeof(THeader) + size_t(FLayout.RecordSize));
  TChunk C;
  uint8_t *Base;
  if (Chunk < FSmallChunks) {
    // Left uninitialised: every slot's header and record are written when taken.
    C.Heap.reset(new uint8_t[Bytes]);
    Base = C.Heap.get();
  } else {
    // The task started by TakeSpareChunk works on the block through a pointer into FSpare, so it
    // must end before the block is moved out.
    if (FSpare) {
      if (FSpareReady.valid())
        FSpareReady.wait();
      C.Pooled = std::move(FSpare);
      // A moved-from optional still counts as filled. Without the reset the next call would take
      // an empty shell for a spare.
      FSpare.reset();
    } else {
      C.Pooled.emplace(Bytes);
    }
    Base = C.Pooled->get();
  }
  // The headers of a chunk lie together ahead of its records, so ForEachHeader can walk them
  // without touching row data.
  C.Headers = reinterpret_cast<THeader *>(Base);
  C.Records = Base + Rows * sizeof(THeader);
  if (FLayout.SideCount > 0)
    C.Side.reset(new TSideValue[Rows * size_t(FLayout.SideCount)]);
  // Added once all its memory is there, so a failed allocation above leaves the list of chunks as
  // it was.
  FChunks.push_back(std::move(C));
  // Full chunks are all of one size, so a spare of this size fits whichever chunk comes next.
  // Small chunks differ and get no spare.
  if (Chunk >= FSmallChunks)
    TakeSpareChunk(Bytes);
}

void TClientDataStore::TakeSpareChunk(size_t Bytes) {
  try {
    FSpare.emplace(Bytes);
    const TPageBlock *Spare = &*FSpare;
    // The task holds the address of the block inside this object, so FSpare must stay in place
    // until FSpareReady has been waited for. If no thread starts, FSpareReady keeps its earlier
    // state, and waiting on that returns at once.
    FSpareReady = std::async(std::launch::async, [Spare] { Spare->TakeInPages(); });
  } catch (const std::exception &) {
    // No memory or no thread: the next chunk is taken when needed, or its
    // pages come in as they are written.
  }
}

void TClientDataStore::ReleaseSpareChunk() {
  if (FSpareReady.valid())
    FSpareReady.wait();
  FSpare.reset();
}

// Calls Fn for each slot handed out so far, freed ones included, so callers must filter. Going
// chunk by chunk saves working out the place of every slot.
template <class F> void TClientDataStore::ForEachHeader(F &&Fn) const {
  uint32_t Slot = 0;
  for (size_t Chunk = 0; Slot < FSlotCount; ++Chunk) {
    const THeader *H = FChunks[Chunk].Headers;
    const uint32_t End = uint32_t(std::min<size_t>(FSlotCount, Slot + RowsOfChunk(Chunk)));
    for (; Slot < End; ++Slot, ++H)
      Fn(Slot, *H);
  }
}

TSideValue *TClientDataStore::Side(uint32_t Slot) {
  if (FLayout.SideCount == 0)
    return nullptr;
  const TPlace P = PlaceOf(Slot);
  return FChunks[P.Chunk].Side.get() + P.Index * size_t(FLayout.SideCount);
}

// An id holds the generation in its upper 32 bits and the slot in the lower 32. Id (3 << 32) | 7
// finds slot 7 while it is live in generation 3; once the slot is taken again its generation is 4
// and the old id fails.
bool TClientDataStore::SlotOfId(int64_t Id, uint32_t &Slot) const {
  const uint64_t S = uint64_t(Id) & 0xFFFFFFFFu;
  if (Id < 0 || S >= FSlotCount)
    return false;
  const THeader &H = Header(uint32_t(S));
  if (!H.Live || H.Generation != uint64_t(Id) >> 32)
    return false;
  Slot = uint32_t(S);
  return true;
}

// Order means ascending Seq. If slots 0, 1, 2 have Seq 1, 2, 3 and slot 1 is freed and taken
// again, it gets Seq 4; the walk then meets 1, 4, 3 and the sort gives slots 0, 2, 1.
std::vector<uint32_t> TClientDataStore::SlotsInOrder(bool VisibleOnly) const {
  std::vector<uint32_t> Slots;
  Slots.reserve(FSlotCount - FFree.size());
  bool InOrder = true;
  int64_t Last = 0;
  ForEachHeader([&](uint32_t Slot, const THeader &H) {
    if (!Listed(H, VisibleOnly))
      return;
    Slots.push_back(Slot);
    InOrder = InOrder && H.Seq > Last;
    Last = H.Seq;
  });
  // Slots are in order unless freed ones were taken again.
  if (!InOrder)
    std::sort(Slots.begin(), Slots.end(), [this](uint32_t A, uint32_t B) { return Seq(A) < Seq(B); });
  return Slots;
}

// Fills Rows directly while Seq ascends. At the first step back the remaining headers are skipped
// and the sorting overload supplies the whole list.
void TClientDataStore::SlotsInOrder(bool VisibleOnly, TBlockList<uint32_t> &Rows) const {
  Rows.Clear();
  bool InOrder = true;
  int64_t Last = 0;
  ForEachHeader([&](uint32_t Slot, const THeader &H) {
    if (!InOrder || !Listed(H, VisibleOnly))
      return;
    InOrder = H.Seq > Last;
    Last = H.Seq;
    if (InOrder)
      Rows.Append(Slot);
  });
  if (!InOrder)
    Rows.Assign(SlotsInOrder(VisibleOnly));
}

// Returns a live slot whose record and side values are not set yet: the caller must write them
// before the row is read.
uint32_t TClientDataStore::NewSlot() {
  uint32_t Slot;
  THeader *H;
  if (!FFree.empty()) {
    Slot = FFree.back();
    FFree.pop_back();
    H = &Header(Slot);
    ++H->Generation;
  } else {
    if (FSlotCount >= 0xFFFFFFF0u)
      throw EDatabaseError(QStringLiteral("A client dataset holds at most 4,294,967,280 records"));
    Slot = FSlotCount;
    const TPlace P = PlaceOf(Slot);
    // May throw for lack of memory, so FSlotCount is raised only afterwards.
    if (P.Chunk >= FChunks.size())
      AddChunk();
    H = &FChunks[P.Chunk].Headers[P.Index];
    H->Generation = 1;
    ++FSlotCount;
  }
  ++FChangeSerial;
  H->Seq = ++FLastSeq;
  H->Status = usUnmodified;
  H->Live = true;
  return Slot;
}

// Leaves the log alone: callers must remove the row's entries themselves, or they would apply to
// the next row that takes this slot. The generation stays until then; Live being false already
// makes SlotOfId refuse the old id.
void TClientDataStore::FreeSlot(uint32_t Slot) {
  ++FChangeSerial;
  ForgetAppendedOrder();
  THeader &H = Header(Slot);
  H.Live = false;
  H.Status = usUnmodified;
  TSideValue *Side = this->Side(Slot);
  for (int I = 0; I < FLayout.SideCount; ++I)
    Side[I] = TSideValue();
  FOriginals.erase(Slot);
  FFree.push_back(Slot);
}

// Copies values only; status, log and listeners are the caller's business. Values.Bytes must not
// overlap the slot's own record, because of memcpy. Without Values.Side the side values are
// cleared, so none remain from an earlier row.
void TClientDataStore::Write(uint32_t Slot, TImageRef Values) {
  ++FChangeSerial;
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

// Called while the row still has its old status and values, and Entering once the new ones are in
// place, so listeners can read the row in both calls.
void TClientDataStore::Leaving(uint32_t Slot) {
  ++FChangeSerial;
  for (IRowListener *L : Listeners)
    L->RowLeaving(Slot);
}

void TClientDataStore::Entering(uint32_t Slot) {
  ++FChangeSerial;
  for (IRowListener *L : Listeners)
    L->RowEntering(Slot);
}

// Room for one more entry before anything changes, so a change is either
// logged or not made (growing by half keeps appending cheap).
void TClientDataStore::ReserveLogEntry() {
  // The capacity goes 0, 16, 40, 76 and so on.
  if (FLog.size() == FLog.capacity())
    FLog.reserve(FLog.capacity() + FLog.capacity() / 2 + 16);
}

uint32_t TClientDataStore::Insert(TImageRef Values, bool Log) {
  if (Log)
    ReserveLogEntry();
  const uint32_t Slot = NewSlot();
  Write(Slot, Values);
  if (Log) {
    Header(Slot).Status = usInserted;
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
    // The log keeps the values before each change, FOriginals those before the first. Changing 5
    // to 6 and then 7 logs 5 and 6, while the original stays 5. An inserted row gets no original.
    Entry = {Slot, TChangeKind::Modify, Header(Slot).Status, std::make_unique<TRowImage>(Snapshot(Slot))};
    if (Header(Slot).Status == usUnmodified)
      FOriginals[Slot] = *Entry.Previous;
  }
  // Listeners hear of the change while the row still holds its old values, with the new bytes
  // passed along. RowChanged follows when values, status and log all agree.
  for (IRowListener *L : Listeners)
    L->RowChanging(Slot, Values.Bytes);
  Write(Slot, Values);
  if (Log) {
    if (Header(Slot).Status == usUnmodified)
      Header(Slot).Status = usModified;
    FLog.push_back(std::move(Entry));
  }
  for (IRowListener *L : Listeners)
    L->RowChanged(Slot);
}

void TClientDataStore::Remove(uint32_t Slot, bool Log) {
  ForgetAppendedOrder();
  if (Log)
    ReserveLogEntry();
  Leaving(Slot);
  if (Log) {
    // A logged delete keeps the slot and its values, so undoing it takes no more than the former
    // status. The row enters again so that listeners can place it by its deleted status.
    FLog.push_back({Slot, TChangeKind::Delete, Header(Slot).Status, nullptr});
    Header(Slot).Status = usDeleted;
    Entering(Slot);
    return;
  }
  // Not logged: the row never was, its logged changes go with it.
  std::erase_if(FLog, [Slot](const TLogEntry &E) { return E.Slot == Slot; });
  FreeSlot(Slot);
}

// The entry must already be out of the log, and a row's entries must be undone newest first, since
// each restores the state just before it.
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
  Header(Slot).Status = Entry.Before;
  // Back at usUnmodified the row holds its original values again, so the copy goes. At usModified
  // earlier changes remain and the copy is still needed.
  if (Entry.Before == usUnmodified || Entry.Before == usInserted)
    FOriginals.erase(Slot);
  Entering(Slot);
}

bool TClientDataStore::UndoLast(uint32_t &Slot) {
  if (FLog.empty())
    return false;
  // Undoing an insert frees the slot, so the slot handed back may no longer be live.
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
  ++FChangeSerial;
  // A slot may have several entries. Once freed it is no longer live, so the check keeps it from
  // entering the free list twice.
  for (const TLogEntry &E : FLog)
    if (Live(E.Slot) && Header(E.Slot).Status == usDeleted) {
      // Deleted rows are in no view: they go without a word.
      FreeSlot(E.Slot);
    }
  for (uint32_t Slot = 0, Chunk = 0; Slot < FSlotCount; ++Chunk) {
    THeader *H = FChunks[Chunk].Headers;
    for (const uint32_t End = uint32_t(std::min<size_t>(FSlotCount, Slot + RowsOfChunk(Chunk))); Slot < End; ++Slot)
      (H++)->Status = usUnmodified;
  }
  FOriginals.clear();
  FLog.clear();
}

void TClientDataStore::Accept(const std::vector<uint32_t> &Slots) {
  if (Slots.empty())
    return;
  ++FChangeSerial;
  // One flag per slot lets a single pass clear the log, instead of a search through Slots for
  // every entry. The entries that stay keep their order.
  std::vector<uint8_t> Taken(FSlotCount, 0);
  for (uint32_t Slot : Slots)
    if (Slot < Taken.size())
      Taken[Slot] = 1;
  std::erase_if(FLog, [&Taken](const TLogEntry &E) { return E.Slot < Taken.size() && Taken[E.Slot]; });
  for (uint32_t Slot : Slots) {
    if (!Live(Slot))
      continue;
    if (Header(Slot).Status == usDeleted) {
      FreeSlot(Slot);
      continue;
    }
    Header(Slot).Status = usUnmodified;
    FOriginals.erase(Slot);
  }
}

// Listeners are told first, while the chunks still exist. The appended order can start afresh only
// if there are none.
void TClientDataStore::Empty() {
  ++FChangeSerial;
  for (IRowListener *L : Listeners)
    L->RowsReset();
  FChunks.clear();
  FSlotCount = 0;
  FFree.clear();
  FOriginals.clear();
  FLog.clear();
  FAppended.Clear();
  FAppendedWhole = Listeners.empty();
}

// Gives an empty reference for a row with no values before the log. An unmodified row, or one
// deleted without being modified, still holds its old values in its slot. The result points into
// the store and lasts only until the row changes or goes.
TImageRef TClientDataStore::OldImage(uint32_t Slot) const {
  if (!Live(Slot) || Header(Slot).Status == usInserted)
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
  const uint32_t Slot = AppendRow(Status);
  Write(Slot, Values);
  return Slot;
}

// Adds a row without logging it or telling listeners; the caller writes its values. FAppended goes
// on only while slots come as 0, 1, 2 and so on. One deleted row, reused slot or listener drops
// it, and it stays dropped until Empty.
uint32_t TClientDataStore::AppendRow(TUpdateStatus Status) {
  const uint32_t Slot = NewSlot();
  Header(Slot).Status = Status;
  if (FAppendedWhole && Listeners.empty() && Status != usDeleted && FAppended.Count() == int64_t(Slot) &&
      Slot + 1 == FSlotCount)
    FAppended.Append(Slot);
  else
    ForgetAppendedOrder();
  return Slot;
}

void TClientDataStore::ForgetAppendedOrder() {
  if (!FAppendedWhole)
    return;
  FAppendedWhole = false;
  FAppended.Clear();
}

bool TClientDataStore::TakeAppendedOrder(TBlockList<uint32_t> &Rows) {
  // Insert does not add to FAppended, so a row put in that way makes the counts differ and the
  // list is refused.
  const bool Whole = FAppendedWhole && FFree.empty() && FAppended.Count() == int64_t(FSlotCount);
  // Hands the list over without copying. The former contents of Rows are cleared with FAppended
  // below, and a second call returns false and leaves Rows untouched.
  if (Whole)
    std::swap(Rows, FAppended);
  ForgetAppendedOrder();
  return Whole;
}
