#pragma once
// Internals of the client data set: the record layout, the store of rows with
// their statuses, original values and change log (a store that clone cursors
// can share: each view hears of every row that leaves or enters it), the
// orders (the default order and the indexes), the aggregate states and the
// data packet's reader and writer.

#include "platform/data/BlockList.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/RowStore.h"

#include <QPointer>
#include <bit>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// A value a record holds outside its bytes: a blob's or memo's bytes, or a variant.
struct TSideValue {
  QByteArray Bytes;
  Variant Value;
};

// One column of the record layout, per field definition (FieldNo - 1).
struct TCdsColumn {
  QString Name;
  TFieldType Type = ftUnknown;
  int Size = 0;
  int Precision = 0;
  bool Required = false;
  bool ReadOnly = false;
  bool InternalCalc = false;
  int Offset = 0;     // the flag byte (0: Null); the value follows
  int NativeSize = 0; // bytes of the value in the record
  int Side = -1;      // the side value's index; -1 for values in the record
};

// The columns of a record and where they lie.
struct TCdsLayout {
  std::vector<TCdsColumn> Columns;
  int RecordSize = 0;
  int SideCount = 0;

  // Places the columns; raises EDatabaseError (prefixed by Owner's name) for a
  // type the data set cannot hold, a size out of range or a record too large.
  void Compute(const TComponent *Owner);
  // The column named Name (ASCII letter case aside); -1 when none.
  int ColumnOf(const QString &Name) const;
  static bool IsSideType(TFieldType Type);
};

// The limits of a layout (checked on creating and on loading alike).
namespace CdsLimits {
inline constexpr int MaxColumns = 4096;
inline constexpr int MaxRecordSize = 16 * 1024 * 1024;
inline constexpr int MaxBcdPrecision = 64;
} // namespace CdsLimits

struct TRowImage {
  std::vector<uint8_t> Bytes;
  std::vector<TSideValue> Side;
};

// A row's values wherever they are kept.
struct TImageRef {
  const uint8_t *Bytes = nullptr;
  const TSideValue *Side = nullptr;
};

enum class TChangeKind : uint8_t { Insert, Modify, Delete };

struct TLogEntry {
  uint32_t Slot = 0;
  TChangeKind Kind = TChangeKind::Insert;
  // The row's status before the change.
  TUpdateStatus Before = usUnmodified;
  // Modify: the row's values before the change.
  std::unique_ptr<TRowImage> Previous;
};

// What a view of the store hears: a row is about to go or be replaced (still
// as it was), a row came or was replaced (as it is now), a row is about to
// take new values in place (what it keeps, such as its place in an order
// whose key stays, need not be done again) and took them, everything went.
class IRowListener {
public:
  virtual ~IRowListener() = default;
  virtual void RowLeaving(uint32_t Slot) = 0;
  virtual void RowEntering(uint32_t Slot) = 0;
  virtual void RowChanging(uint32_t Slot, const uint8_t *NewValues) = 0;
  virtual void RowChanged(uint32_t Slot) = 0;
  virtual void RowsReset() = 0;
};

// Rows in slots that are reused once freed; a row's id (its bookmark) joins
// the slot and how often the slot was used, so an old bookmark never finds a
// new row. Seq numbers rows in the order they were added.
//
// Slots lie in chunks that never move: a few small ones, each twice the one
// before (small data sets take little memory), then full chunks of whole huge
// pages taken from the pool the query rows use (a store filled again, or
// after another was let go, writes into memory the system handed out before
// instead of having every page faulted in and zeroed). A chunk holds its
// slots' headers, then their records; side values are in an array beside it.
class TClientDataStore {
public:
  explicit TClientDataStore(TCdsLayout Layout);
  TClientDataStore(const TClientDataStore &) = delete;
  TClientDataStore &operator=(const TClientDataStore &) = delete;
  ~TClientDataStore();

  const TCdsLayout &Layout() const { return FLayout; }
  int RecordSize() const { return FLayout.RecordSize; }
  int SideCount() const { return FLayout.SideCount; }

  uint32_t SlotCount() const { return FSlotCount; }
  bool Live(uint32_t Slot) const { return Slot < FSlotCount && Header(Slot).Live; }
  // Shown in a view: live, and not deleted unless the store shows deleted rows.
  bool Visible(uint32_t Slot) const {
    if (Slot >= FSlotCount)
      return false;
    return Listed(Header(Slot), true);
  }
  uint8_t *Bytes(uint32_t Slot) {
    const TPlace P = PlaceOf(Slot);
    return FChunks[P.Chunk].Records + P.Index * size_t(FLayout.RecordSize);
  }
  const uint8_t *Bytes(uint32_t Slot) const { return const_cast<TClientDataStore *>(this)->Bytes(Slot); }
  TSideValue *Side(uint32_t Slot);
  const TSideValue *Side(uint32_t Slot) const { return const_cast<TClientDataStore *>(this)->Side(Slot); }
  TImageRef Image(uint32_t Slot) const { return {Bytes(Slot), Side(Slot)}; }
  int64_t Seq(uint32_t Slot) const { return Header(Slot).Seq; }
  TUpdateStatus Status(uint32_t Slot) const { return Header(Slot).Status; }
  int64_t Id(uint32_t Slot) const { return (int64_t(Header(Slot).Generation) << 32) | Slot; }
  bool SlotOfId(int64_t Id, uint32_t &Slot) const;
  // The live slots in the order they were added; VisibleOnly: those a view
  // shows (see Visible).
  std::vector<uint32_t> SlotsInOrder(bool VisibleOnly = false) const;
  // The same into Rows (emptied first), without a second copy when the slots
  // lie in order (a store filled and not changed since).
  void SlotsInOrder(bool VisibleOnly, TBlockList<uint32_t> &Rows) const;
  // The visible slots in order into Rows when the store was only appended to
  // (AppendRow) before any view saw it: that order was built while the rows
  // came, not in a pass after them. False (Rows untouched) otherwise; the
  // first view takes it, later ones build their own.
  bool TakeAppendedOrder(TBlockList<uint32_t> &Rows);

  // --- changes (the listeners hear of each)
  uint32_t Insert(TImageRef Values, bool Log);
  void Modify(uint32_t Slot, TImageRef Values, bool Log);
  void Remove(uint32_t Slot, bool Log);
  // The slot the undone change concerned (still live or not); false for an empty log.
  bool UndoLast(uint32_t &Slot);
  void Revert(uint32_t Slot);
  void CancelAll();
  void Merge();
  // Accepts the changes of these rows alone (written elsewhere): they leave
  // the log, deleted ones go, the rest become unmodified.
  void Accept(const std::vector<uint32_t> &Slots);
  void Empty();

  int ChangeCount() const { return int(FLog.size()); }
  const std::vector<TLogEntry> &Log() const { return FLog; }
  // The values before the logged changes: nil bytes for an inserted row.
  TImageRef OldImage(uint32_t Slot) const;
  const TRowImage *Original(uint32_t Slot) const;

  // --- filling a new store (the packet reader, a fetch): rows in order, then the log
  uint32_t AppendRow(TImageRef Values, TUpdateStatus Status);
  // A row whose record the caller writes whole at Bytes(Slot) (its side
  // values are empty); DiscardRow takes back the last one when its values
  // could not be read.
  uint32_t AppendRow(TUpdateStatus Status);
  // After a fill: the full chunk taken ahead for more rows goes back to the pool.
  void ReleaseSpareChunk();
  void DiscardRow(uint32_t Slot) { FreeSlot(Slot); }
  // Counts every change of a row (a slot taken or freed, values written, a
  // status changed), so a fill's sink knows whether the rows are still its own.
  uint64_t ChangeSerial() const { return FChangeSerial; }
  // The sink of the fill that made the rows, and the serial after it.
  void KeepFillSink(std::unique_ptr<TFillSink> Sink) {
    FFillSink = std::move(Sink);
    FFillSerial = FChangeSerial;
  }
  TFillSink *FillSink() const { return FFillSink && FFillSerial == FChangeSerial ? FFillSink.get() : nullptr; }
  void AppendLog(TLogEntry Entry) { FLog.push_back(std::move(Entry)); }
  void SetOriginal(uint32_t Slot, TRowImage Image) { FOriginals[Slot] = std::move(Image); }

  bool LogChanges = true;
  bool ShowDeleted = false;
  std::vector<IRowListener *> Listeners;

private:
  // Every field is set when a slot is taken (a chunk's memory may be reused).
  struct THeader {
    int64_t Seq;
    uint32_t Generation;
    TUpdateStatus Status;
    bool Live;
  };
  struct TChunk {
    std::unique_ptr<uint8_t[]> Heap;  // a small chunk's memory
    std::optional<TPageBlock> Pooled; // a full chunk's
    THeader *Headers = nullptr;
    uint8_t *Records = nullptr;
    std::unique_ptr<TSideValue[]> Side;
  };
  struct TPlace {
    size_t Chunk;
    size_t Index;
  };

  TPlace PlaceOf(uint32_t Slot) const {
    if (Slot < FSmallSlots) {
      const uint32_t S = Slot + 64;
      const size_t Chunk = size_t(std::bit_width(S)) - 7;
      return {Chunk, size_t(S - (uint32_t(64) << Chunk))};
    }
    // Slot / FFullRows by a multiplication (exact for every 32-bit dividend).
    const uint32_t T = Slot - FSmallSlots;
    const uint32_t Q = uint32_t((static_cast<unsigned __int128>(FFullMagic) * T) >> 64);
    return {FSmallChunks + Q, size_t(T - Q * FFullRows)};
  }
  const THeader &Header(uint32_t Slot) const {
    const TPlace P = PlaceOf(Slot);
    return FChunks[P.Chunk].Headers[P.Index];
  }
  THeader &Header(uint32_t Slot) { return const_cast<THeader &>(std::as_const(*this).Header(Slot)); }
  size_t RowsOfChunk(size_t Chunk) const { return Chunk < FSmallChunks ? size_t(64) << Chunk : FFullRows; }
  void AddChunk();
  // Whether an order of the live slots (VisibleOnly: of those a view shows) lists H's slot.
  bool Listed(const THeader &H, bool VisibleOnly) const {
    return H.Live && !(VisibleOnly && !ShowDeleted && H.Status == usDeleted);
  }
  // Calls F(Slot, Header) for every slot taken so far, in slot order.
  template <class F> void ForEachHeader(F &&Fn) const;

  uint32_t NewSlot();
  void FreeSlot(uint32_t Slot);
  void ForgetAppendedOrder();
  void ReserveLogEntry();
  void Write(uint32_t Slot, TImageRef Values);
  TRowImage Snapshot(uint32_t Slot) const;
  void Restore(uint32_t Slot, const TRowImage &Image);
  // Undoes one entry (not taken out of the log); the listeners hear of it.
  void UndoEntry(const TLogEntry &Entry);
  void Leaving(uint32_t Slot);
  void Entering(uint32_t Slot);

  TCdsLayout FLayout;
  // Chunks 0 .. FSmallChunks - 1 hold 64 << Chunk slots, FSmallSlots in all;
  // every later one FFullRows (FFullMagic = 2^64 / FFullRows, rounded up).
  size_t FSmallChunks = 0;
  uint32_t FSmallSlots = 0;
  uint32_t FFullRows = 0;
  uint64_t FFullMagic = 0;
  size_t FFullBytes = 0;
  uint32_t FSlotCount = 0;
  std::vector<TChunk> FChunks;
  std::vector<uint32_t> FFree;
  std::unordered_map<uint32_t, TRowImage> FOriginals;
  std::vector<TLogEntry> FLog;
  int64_t FLastSeq = 0;
  uint64_t FChangeSerial = 0;
  std::unique_ptr<TFillSink> FFillSink;
  uint64_t FFillSerial = 0;
  // Every slot, in order, while the store has only been appended to with rows
  // a view shows and no view is attached (FAppendedWhole).
  TBlockList<uint32_t> FAppended;
  bool FAppendedWhole = true;
  // The next full chunk, taken while rows fill the one before it: a thread of
  // its own takes in its pages (FSpareReady), so a long fill does not stop at
  // each chunk to have fresh pages cleared. Declared last: the thread is
  // waited for before the chunk goes.
  std::optional<TPageBlock> FSpare;
  std::future<void> FSpareReady;
  void TakeSpareChunk(size_t Bytes);
};

// --- orders

struct TKeyPart {
  int Column = 0;
  bool Descending = false;
  bool CaseInsensitive = false;
};

// Compares two records' bytes by Parts (the first Count of them): Null first,
// texts the platform's way. <0, 0, >0.
int CompareKeys(const TCdsLayout &Layout, const std::vector<TKeyPart> &Parts, size_t Count, const uint8_t *A,
                const uint8_t *B);
// The key parts of a ";"-list of fields; raises for a field the layout lacks
// or one that cannot be sorted (blobs, memos, variants).
std::vector<TKeyPart> KeyPartsOf(const TCdsLayout &Layout, const QString &Fields, const TIndexDef *Def,
                                 const TComponent *Owner);

// The visible rows in a key's order (ties in the order rows were added).
class TRowOrder {
public:
  QString Name;
  std::vector<TKeyPart> Parts;
  bool Unique = false;
  // The definition this index was built from (its collection ID) and how it
  // read then; -1 for the default order and IndexFieldNames.
  int DefId = -1;
  QString KeyText;
  TBlockList<uint32_t> Rows;
};

// Sorts Slots (rows of Store, in the order they were added) by Parts, stably;
// with Unique raises a key violation naming the index for two equal keys.
void SortSlots(const TClientDataStore &Store, const std::vector<TKeyPart> &Parts, std::vector<uint32_t> &Slots,
               bool Unique, const TComponent *Owner, const QString &IndexName);

// --- the data packet

struct TLoadedPacket {
  std::shared_ptr<TClientDataStore> Store;
  std::unique_ptr<TIndexDefs> IndexDefs;
};

// The packet of Store's rows and change log with the index definitions;
// raises EDatabaseError (prefixed by Owner's name) for a value it cannot write.
QByteArray WriteDataPacket(const TClientDataStore &Store, const TIndexDefs &IndexDefs, const TComponent *Owner);
// Reads and checks a whole packet from its bytes or its text; raises
// EDatabaseError "line N: fault" for a packet that is damaged anywhere.
TLoadedPacket ReadDataPacket(const QByteArray *Bytes, const QString *Text);

// --- aggregates

class TAggregateState;

// --- the data set's private part

class TClientDataSetPrivate : public IRowListener {
public:
  explicit TClientDataSetPrivate(TClientDataSet *Q);
  ~TClientDataSetPrivate() override;

  TClientDataSet *q;
  std::shared_ptr<TClientDataStore> Store;
  // A store made before the data set opens (CreateDataSet, a loaded packet).
  std::shared_ptr<TClientDataStore> Prepared;
  TRowOrder Default;
  std::map<int, std::unique_ptr<TRowOrder>> Indexes; // built indexes by definition ID
  std::unique_ptr<TRowOrder> FieldNamesOrder;
  TRowOrder *Current = &Default;
  std::vector<TSideValue> EditSide;
  std::vector<uint8_t> KeyBuffer;
  bool KeyBufferSet = false;
  std::vector<std::unique_ptr<TAggregateState>> Aggregates;
  bool LogChanges = true;
  const void *FillOwner = nullptr;
  TFillSinkFactory FillFactory;
  // The records the last fill handed to its sink instead of keeping them
  // (the store holds none of them); -1 when it kept them.
  int64_t Handed = -1;

  // The filter's verdicts, kept while a filter decides: per slot 0 not asked yet,
  // 1 accepted, 2 refused. A row that comes or takes new values is asked again; a
  // change of the filter (or a Refresh) forgets them all.
  enum : uint8_t { NotAsked = 0, Accepts = 1, Refuses = 2 };
  std::vector<uint8_t> Verdicts;
  uint64_t FilterSerial = 0; // counts the filter's changes
  // The positions of the accepted rows in the current order, made when first asked and
  // kept while the store, the order and the verdicts are those they were made from.
  std::vector<uint32_t> Accepted;
  bool AcceptedValid = false;
  const TRowOrder *AcceptedOrder = nullptr;
  uint64_t AcceptedSerial = 0;
  uint64_t AcceptedOrderSerial = 0;
  // Counts the orders built and the stores attached: an order's rows can change
  // without the store's serial moving.
  uint64_t OrderSerial = 0;
  void ForgetVerdicts();
  void ForgetVerdict(uint32_t Slot) {
    if (Slot < Verdicts.size())
      Verdicts[Slot] = NotAsked;
  }
  // The accepted positions, made now when they are stale.
  const std::vector<uint32_t> &AcceptedPositions();
  // What RowsVersion saw last (the store, its serial, the order) and the changes it counted.
  const TClientDataStore *SeenStore = nullptr;
  uint64_t SeenSerial = 0;
  const TRowOrder *SeenOrder = nullptr;
  uint64_t SeenOrderSerial = 0;
  uint64_t SeenChanges = 0;

  // IRowListener
  void RowLeaving(uint32_t Slot) override;
  void RowEntering(uint32_t Slot) override;
  void RowChanging(uint32_t Slot, const uint8_t *NewValues) override;
  void RowChanged(uint32_t Slot) override;
  void RowsReset() override;
  // Between RowChanging and RowChanged: the orders and aggregates the change moves.
  std::vector<TRowOrder *> Moving;
  std::vector<TAggregateState *> Recounting;
  // Where the last row entering the current order went; -1 when it did not move.
  int64_t EnteredAt = -1;

  void Attach(std::shared_ptr<TClientDataStore> NewStore);
  void Detach();

  // Orders
  bool Precedes(const TRowOrder &Order, uint32_t A, uint32_t B) const;
  int64_t PositionOf(const TRowOrder &Order, uint32_t Slot) const;
  // A built order of the same key parts with every direction turned; none when no such order is built.
  const TRowOrder *MirrorOf(const std::vector<TKeyPart> &Parts) const;
  void Build(TRowOrder &Order);
  std::unique_ptr<TRowOrder> OrderOfDef(const TIndexDef &Def);
  static QString KeyTextOf(const TIndexDef &Def);
  // The built order of Def (building it now when needed).
  TRowOrder &IndexOrder(const TIndexDef &Def);
  // Raises "Key violation" when Values' key is held by another visible row of
  // a unique index (every unique definition is built for it).
  void CheckUnique(const uint8_t *Values, int64_t ExceptSlot);
  // Drops built indexes whose definitions changed or went.
  void ValidateIndexes();
  // The order IndexName / IndexFieldNames select (built when needed).
  TRowOrder *SelectOrder();

  // The values of a buffer in the current state.
  TImageRef StateImage() const;
  const TSideValue *SideOfBuffer(const uint8_t *Buffer) const;

  // Aggregates
  void AggregatesChange(uint32_t Slot, int Sign);
  // Takes out of the aggregates what NewValues changes; AggregatesChanged adds
  // the row's new part to them.
  void AggregatesChanging(uint32_t Slot, const uint8_t *NewValues);
  void AggregatesChanged(uint32_t Slot);
};
