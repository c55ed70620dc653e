// TClientDataSet: life cycle, the record-buffer interface, editing and the
// change log. Orders and searching are in ClientDataSetIndex.cpp, aggregates
// in ClientDataSetAggregates.cpp, the data packet in DataPacket.cpp.

#include "platform/data/ClientDataSet.h"

#include "platform/data/ClientDataSet_p.h"
#include "platform/data/Provider.h"
#include "platform/rtl/ReplacingFileStream.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// The private part as a view of the store

TClientDataSetPrivate::TClientDataSetPrivate(TClientDataSet *Q) : q(Q) {}

// Detach comes first because the orders, aggregates and verdicts hold slot numbers of the earlier
// store, which mean nothing in NewStore. Afterwards the default order shows; InternalOpen then
// picks the order the index settings ask for.
void TClientDataSetPrivate::Attach(std::shared_ptr<TClientDataStore> NewStore) {
  Detach();
  // Default is the same object for every store, so comparing the address in Current cannot tell a
  // refilled order from the old one. AcceptedPositions and RowsVersion compare this serial as
  // well.
  ++OrderSerial;
  Store = std::move(NewStore);
  // The store keeps a plain pointer to this object, so Detach must take it out again before this
  // object goes.
  Store->Listeners.push_back(this);
  if (!Store->TakeAppendedOrder(Default.Rows))
    Store->SlotsInOrder(true, Default.Rows);
  Current = &Default;
}

// Does no harm without a store, so Attach, InternalClose and the destructor can each call it. The
// listener is removed before the reference is let go, as this may be the last holder of the store.
void TClientDataSetPrivate::Detach() {
  if (Store)
    std::erase(Store->Listeners, this);
  Store.reset();
  Default.Rows.Clear();
  Indexes.clear();
  FieldNamesOrder.reset();
  // The order Current pointed to may have been owned by Indexes or FieldNamesOrder, both destroyed
  // just above.
  Current = &Default;
  Aggregates.clear();
  EditSide.clear();
  KeyBuffer.clear();
  KeyBufferSet = false;
  ForgetVerdicts();
}

void TClientDataSetPrivate::ForgetVerdicts() {
  // Their memory goes too: a filter switched off keeps nothing.
  std::vector<uint8_t>().swap(Verdicts);
  std::vector<uint32_t>().swap(Accepted);
  // The flag is needed beside the list: an empty list is also the right answer for a filter that
  // accepts no row.
  AcceptedValid = false;
}

// The positions come out ascending, which the binary search in RecNo relies on. The list holds for
// one order, one state of the store and one filter; a change of the first two shows in the values
// compared here, a change of the filter goes through ForgetVerdicts.
const std::vector<uint32_t> &TClientDataSetPrivate::AcceptedPositions() {
  if (AcceptedValid && AcceptedOrder == Current && AcceptedSerial == Store->ChangeSerial() &&
      AcceptedOrderSerial == OrderSerial)
    return Accepted;
  // Taken before the pass: a filter handler that changes the rows leaves them stale.
  AcceptedOrder = Current;
  AcceptedSerial = Store->ChangeSerial();
  AcceptedOrderSerial = OrderSerial;
  Accepted.clear();
  const int64_t Count = Current->Rows.Count();
  // The row count is read again at every step because a filter handler may remove rows during the
  // pass; rows it adds beyond the first count are left to the next pass.
  for (int64_t P = 0; P < Count && P < Current->Rows.Count(); ++P)
    if (q->IsAccepted(P))
      Accepted.push_back(uint32_t(P));
  AcceptedValid = true;
  return Accepted;
}

namespace {

// Relies on the order being sorted by Precedes: Partition answers how many leading slots come
// before Slot. If three do, Pos is 3 and the slot at 3 and those after it move up by one.
int64_t InsertInto(const TClientDataSetPrivate &D, TRowOrder &Order, uint32_t Slot) {
  const int64_t Pos = Order.Rows.Partition([&](uint32_t S) { return D.Precedes(Order, S, Slot); });
  Order.Rows.Insert(Pos, Slot);
  return Pos;
}

// Call it while the store still holds the values the row was sorted by, since PositionOf looks for
// the row in that order.
void EraseFrom(const TClientDataSetPrivate &D, TRowOrder &Order, uint32_t Slot) {
  int64_t Pos = D.PositionOf(Order, Slot);
  if (Pos < 0) {
    // Only a comparison that changed its mind could lose a row; find it anyway.
    for (Pos = 0; Pos < Order.Rows.Count() && Order.Rows.At(Pos) != Slot; ++Pos)
      ;
    // A slot that the order does not hold is passed over without an error.
    if (Pos == Order.Rows.Count())
      return;
  }
  Order.Rows.Erase(Pos);
}

} // namespace

// Must run before the store hides or removes the row: both the visibility test and the search in
// each order need its present state. A row that is not visible stands in no order and counts in no
// aggregate, so there is nothing to take out.
void TClientDataSetPrivate::RowLeaving(uint32_t Slot) {
  if (!Store->Visible(Slot))
    return;
  AggregatesChange(Slot, -1);
  for (auto &[Id, Order] : Indexes)
    EraseFrom(*this, *Order, Slot);
  if (FieldNamesOrder)
    EraseFrom(*this, *FieldNamesOrder, Slot);
  EraseFrom(*this, Default, Slot);
}

// The counterpart of RowLeaving, run once the store holds the new state. EnteredAt gets the row's
// place in the current order, or stays -1 when the row is not visible; InternalAddRecord and
// InternalPost set the cursor by it.
void TClientDataSetPrivate::RowEntering(uint32_t Slot) {
  EnteredAt = -1;
  // Comes before the visibility test, so a verdict reached on earlier values is dropped for a
  // hidden row too.
  ForgetVerdict(Slot);
  if (!Store->Visible(Slot))
    return;
  const auto Insert = [&](TRowOrder &Order) {
    const int64_t Pos = InsertInto(*this, Order, Slot);
    if (&Order == Current)
      EnteredAt = Pos;
  };
  Insert(Default);
  for (auto &[Id, Order] : Indexes)
    Insert(*Order);
  if (FieldNamesOrder)
    Insert(*FieldNamesOrder);
  AggregatesChange(Slot, +1);
}

// First half of a change in place; RowChanged is the second. The row is taken out of the affected
// orders while its old key can still be found, and Moving remembers which orders those are. With
// one index on a name and one on a city, an edit of the city alone puts only the second order into
// Moving.
void TClientDataSetPrivate::RowChanging(uint32_t Slot, const uint8_t *NewValues) {
  Moving.clear();
  Recounting.clear();
  if (!Store->Visible(Slot))
    return;
  // Only the orders whose key the new values change move (the default
  // order's key, when the row came, never does).
  const uint8_t *Old = Store->Bytes(Slot);
  const auto Check = [&](TRowOrder &Order) {
    // An order without key parts has nothing the new values could change, so the row keeps its
    // place there.
    if (!Order.Parts.empty() && CompareKeys(Store->Layout(), Order.Parts, Order.Parts.size(), Old, NewValues) != 0) {
      EraseFrom(*this, Order, Slot);
      Moving.push_back(&Order);
    }
  };
  for (auto &[Id, Order] : Indexes)
    Check(*Order);
  if (FieldNamesOrder)
    Check(*FieldNamesOrder);
  // Called while the store still holds the old values, so both old and new are at hand.
  AggregatesChanging(Slot, NewValues);
}

// Puts the row back into the orders RowChanging took it out of. EnteredAt stays -1 when the
// current order is not among them, which tells InternalPost that the key shown did not change.
void TClientDataSetPrivate::RowChanged(uint32_t Slot) {
  EnteredAt = -1;
  ForgetVerdict(Slot);
  if (!Store->Visible(Slot))
    return;
  for (TRowOrder *Order : Moving) {
    const int64_t Pos = InsertInto(*this, *Order, Slot);
    if (Order == Current)
      EnteredAt = Pos;
  }
  Moving.clear();
  AggregatesChanged(Slot);
}

// Empties the orders but keeps the order objects, so Current still points to a live one. The
// raised serial marks lists of positions made before as stale.
void TClientDataSetPrivate::RowsReset() {
  ForgetVerdicts();
  ++OrderSerial;
  Default.Rows.Clear();
  for (auto &[Id, Order] : Indexes)
    Order->Rows.Clear();
  if (FieldNamesOrder)
    FieldNamesOrder->Rows.Clear();
  Aggregates.clear();
}

// Finds the values kept beside the record for a buffer: the edit copy for the record being edited,
// otherwise the store's own by the row id in the buffer. Null when no column is kept that way or
// the id is unknown to the store.
const TSideValue *TClientDataSetPrivate::SideOfBuffer(const uint8_t *Buffer) const {
  if (!Store || Store->SideCount() == 0 || !Buffer)
    return nullptr;
  // The record being edited keeps its side values apart until it is posted;
  // fields are calculated on the active buffer only while it is edited.
  const TDataSetState S = q->State();
  // The size test keeps EditSide from being indexed by column before InitRecord or InternalEdit
  // has filled it.
  if ((S == dsEdit || S == dsInsert || S == dsCalcFields || S == dsInternalCalc) && Buffer == q->ActiveBuffer() &&
      EditSide.size() == size_t(Store->SideCount()))
    return EditSide.data();
  uint32_t Slot;
  if (!Store->SlotOfId(q->BufferId(Buffer), Slot))
    return nullptr;
  return Store->Side(Slot);
}

// Chooses the record bytes and side values that a field read means in the present state;
// GetFieldData and GetBlobData both go through here. An image without bytes makes every field read
// as Null.
TImageRef TClientDataSetPrivate::StateImage() const {
  switch (q->State()) {
  case dsSetKey:
    // Until a key has been set there are no bytes, whatever KeyBuffer still holds.
    return {KeyBufferSet ? KeyBuffer.data() : nullptr, nullptr};
  case dsOldValue: {
    if (q->IsEmpty())
      return {};
    uint32_t Slot;
    // A record whose id the store does not know has no old image, so its old values read as Null.
    if (!Store->SlotOfId(q->BufferId(q->ActiveBuffer()), Slot))
      return {};
    return Store->OldImage(Slot);
  }
  default: {
    const uint8_t *Buffer = q->StateBuffer();
    return {Buffer, SideOfBuffer(Buffer)};
  }
  }
}

// ---------------------------------------------------------------------------
// Life cycle

TClientDataSet::TClientDataSet(TComponent *AOwner)
    : TRowArrayDataSet(AOwner), d(std::make_unique<TClientDataSetPrivate>(this)), FIndexDefs(new TIndexDefs(this)) {
  // Only an open data set drops an index name that has no definition; a closed one keeps it, so
  // the name may be set before its definition is added.
  FIndexDefs->OnChange = [this](TIndexDef *) {
    d->ValidateIndexes();
    if (Active() && !(FIndexName.isEmpty() || FIndexDefs->FindIndexDef(FIndexName))) {
      // The current index went: the default order shows.
      FIndexName.clear();
    }
    if (Active())
      SwitchOrder();
  };
  FIndexDefs->OnDeleting = [this](TIndexDef *Def) {
    if (SameText(Def->Name(), FIndexName)) {
      FIndexName.clear();
      if (Active())
        SwitchOrder();
    }
    // Must come after SwitchOrder: Current may point to this order, and Indexes owns it.
    d->Indexes.erase(Def->ID());
  };
}

// The order matters: closing and detaching need d, and d outlives this body, so a handler of
// FIndexDefs that runs during the delete still finds it.
TClientDataSet::~TClientDataSet() {
  CloseOnDestroy();
  d->Detach();
  delete FIndexDefs;
}

void TClientDataSet::CreateDataSet() {
  CheckInactive();
  Open();
}

// Without a store the definitions stay as they were set, since InternalOpen builds the layout from
// them. With one they are rewritten in column order, so that field number N means column N - 1.
void TClientDataSet::InternalInitFieldDefs() {
  if (!d->Store)
    return;
  FieldDefs().Clear();
  for (const TCdsColumn &C : d->Store->Layout().Columns) {
    TFieldDef *Def = FieldDefs().Add(C.Name, C.Type, C.Size, C.Required);
    Def->SetPrecision(C.Precision);
    Def->SetReadOnly(C.ReadOnly);
    Def->SetInternalCalcField(C.InternalCalc);
  }
  FieldDefs().SetUpdated(true);
}

namespace {

TCdsLayout LayoutOf(const TFieldDefs &Defs, const TComponent *Owner) {
  TCdsLayout L;
  for (int I = 0; I < Defs.Count(); ++I) {
    const TFieldDef *Def = Defs[I];
    TCdsColumn C;
    C.Name = Def->Name();
    C.Type = Def->DataType();
    C.Size = Def->Size();
    C.Precision = Def->Precision();
    C.Required = Def->Required();
    C.ReadOnly = Def->ReadOnly();
    C.InternalCalc = Def->InternalCalcField();
    L.Columns.push_back(C);
  }
  // Runs once all columns are in, as the place of a column depends on those before it.
  L.Compute(Owner);
  return L;
}

// A persistent data field must read and write its column's value as it lies.
void CheckFieldFits(const TField *F, const TCdsColumn &C, const TComponent *Owner) {
  const bool Text = F->DataType() == ftString || F->DataType() == ftFixedChar;
  const bool ColumnText = C.Type == ftString || C.Type == ftFixedChar;
  const bool SameType = F->DataType() == C.Type || (Text && ColumnText);
  // In-record values are copied as NativeSize bytes straight into the caller's buffer, so an
  // 8-byte field over a 4-byte column is refused. Columns kept beside the record have no such size
  // to match, and the two text types may stand for each other.
  if (!SameType || (C.Side < 0 && F->DataSize() != C.NativeSize))
    DatabaseError(QStringLiteral("Field '%1' (%2, size %3) does not fit its definition (%4, size %5)")
                      .arg(F->FieldName(), QString::fromLatin1(FieldTypeName(F->DataType())))
                      .arg(F->Size())
                      .arg(QString::fromLatin1(FieldTypeName(C.Type)))
                      .arg(C.Size),
                  Owner);
}

} // namespace

// The store comes from the first source that has one: a store prepared by DoLoad or CreateDelta,
// then the provider, then the field definitions. Prepared is moved out, so a later open does not
// show the same store again.
void TClientDataSet::InternalOpen() {
  std::shared_ptr<TClientDataStore> S = std::move(d->Prepared);
  if (!S && FProvider)
    S = OpenFromProvider();
  if (!S) {
    if (FieldDefs().Count() == 0 && FieldCount() > 0)
      InitFieldDefsFromFields();
    if (FieldDefs().Count() == 0)
      Error(QStringLiteral("Missing data provider or data packet"));
    S = std::make_shared<TClientDataStore>(LayoutOf(FieldDefs(), this));
  }
  d->Attach(std::move(S));
  // From Attach on IsCursorOpen answers true, so any failure below has to be undone through
  // InternalClose before it is passed on.
  try {
    InternalInitFieldDefs();
    if (DefaultFields())
      CreateFields();
    BindFields(true);
    const TCdsLayout &L = d->Store->Layout();
    for (int I = 0; I < FieldCount(); ++I) {
      const TField *F = Fields()[I];
      // Field numbers start at 1; a field without a column in the store is not checked.
      if (F->FieldNo() >= 1 && size_t(F->FieldNo()) <= L.Columns.size())
        CheckFieldFits(F, L.Columns[size_t(F->FieldNo() - 1)], this);
    }
    d->Current = d->SelectOrder();
  } catch (...) {
    InternalClose();
    throw;
  }
  SetCurrent(-1);
}

// Also the clean-up of a failed InternalOpen, so it must cope with fields that were not bound yet.
// The fields are let go before the store they read from.
void TClientDataSet::InternalClose() {
  BindFields(false);
  if (DefaultFields())
    DestroyFields();
  d->Detach();
  d->Prepared.reset();
  d->Handed = -1;
  if (FProvider && !FProviderEOF) {
    // Set before the call, so that a close reached again from the provider does not tell it a
    // second time.
    FProviderEOF = true;
    FProvider->CloseForClient();
  }
}

bool TClientDataSet::IsCursorOpen() const { return d->Store != nullptr; }

// A store that shows deleted records holds a delta, which can be changed only while FEditableDelta
// is on. ReadOnly overrules both.
bool TClientDataSet::GetCanModify() const {
  return !FReadOnly && (FEditableDelta || !(d->Store && d->Store->ShowDeleted));
}

int TClientDataSet::UnfilteredRecordCount() const { return Active() ? int(d->Current->Rows.Count()) : 0; }

bool TClientDataSet::ViewFiltered() const {
  // Inside the filter's own test the view is not known yet: the rows held stand for it.
  return FilterDecides() && State() != dsFilter;
}

// Verdicts are kept by slot and not by position, so they outlast a change of the order shown. A
// position outside the order answers true, as does any row when no filter decides.
bool TClientDataSet::IsAccepted(int64_t Position) {
  if (!FilterDecides() || !d->Store || Position < 0 || Position >= d->Current->Rows.Count())
    return true;
  const uint32_t Slot = d->Current->Rows.At(Position);
  if (Slot < d->Verdicts.size() && d->Verdicts[Slot] != TClientDataSetPrivate::NotAsked)
    return d->Verdicts[Slot] == TClientDataSetPrivate::Accepts;
  const uint64_t Serial = d->Store->ChangeSerial();
  const uint64_t Filter = d->FilterSerial;
  const bool Accept = EvaluateFilter(Position);
  // A handler that changed the rows or the filter meanwhile leaves nothing kept.
  if (d->Store && Serial == d->Store->ChangeSerial() && Filter == d->FilterSerial) {
    // Grown to the store's slot count at once, so a pass over many rows does not enlarge it at
    // every row.
    if (d->Verdicts.size() <= Slot)
      d->Verdicts.resize(d->Store->SlotCount(), TClientDataSetPrivate::NotAsked);
    d->Verdicts[Slot] = Accept ? TClientDataSetPrivate::Accepts : TClientDataSetPrivate::Refuses;
  }
  return Accept;
}

// Turns several marks, which may go back when another store is attached, into a count that only
// grows. With 5 from the base class and 2 changes seen the answer is 7; after a switch of the
// order it is 8. Changes between two calls count as one, which is enough to notice them.
uint64_t TClientDataSet::RowsVersion() const {
  const TClientDataStore *S = d->Store.get();
  const uint64_t Serial = S ? S->ChangeSerial() : 0;
  if (S != d->SeenStore || Serial != d->SeenSerial || d->Current != d->SeenOrder ||
      d->OrderSerial != d->SeenOrderSerial) {
    d->SeenStore = S;
    d->SeenSerial = Serial;
    d->SeenOrder = d->Current;
    d->SeenOrderSerial = d->OrderSerial;
    ++d->SeenChanges;
  }
  // Both only grow: their sum moves whenever either does.
  return TRowArrayDataSet::RowsVersion() + d->SeenChanges;
}

// The verdicts go before the base class is told, so rows it asks about from there on are judged by
// the new filter. The raised serial stops an evaluation still running from storing its verdict.
void TClientDataSet::FilterChanged() {
  ++d->FilterSerial;
  d->ForgetVerdicts();
  TRowArrayDataSet::FilterChanged();
}

int TClientDataSet::RecordCount() const {
  if (!Active() || !ViewFiltered())
    return UnfilteredRecordCount();
  return int(d->AcceptedPositions().size());
}

int TClientDataSet::RecNo() const {
  const int Row = TRowArrayDataSet::RecNo();
  if (Row <= 0 || !ViewFiltered())
    return Row;
  // The records the view shows up to the cursor's row; before the first one, the first.
  const std::vector<uint32_t> &Accepted = d->AcceptedPositions();
  // Positions count from 0, record numbers from 1. With accepted positions 1, 4 and 6 and the
  // cursor on row 5, the search is for 4 and gives 2: the second record shown. On row 1 it gives
  // 0, which the next line turns into 1.
  const int Number = int(std::upper_bound(Accepted.begin(), Accepted.end(), uint32_t(Row - 1)) - Accepted.begin());
  return Number > 0 ? Number : (Accepted.empty() ? 0 : 1);
}

void TClientDataSet::SetRecNo(int Value) {
  if (!ViewFiltered()) {
    TRowArrayDataSet::SetRecNo(Value);
    return;
  }
  // Comes before the positions are taken, as ending a pending edit can change which rows are
  // accepted.
  CheckBrowseMode();
  const std::vector<uint32_t> &Accepted = d->AcceptedPositions();
  // With accepted positions 1, 4 and 6, record number 2 scrolls to position 4. A number out of
  // range leaves the cursor where it is.
  if (Value >= 1 && size_t(Value) <= Accepted.size())
    ScrollTo(Accepted[size_t(Value) - 1]);
}

void TClientDataSet::EmptyDataSet() {
  CheckActive();
  // A pending edit is dropped and not posted, as its record is about to go.
  Cancel();
  d->Store->Empty();
  SetCurrent(-1);
  Resync(TResyncMode());
}

// ---------------------------------------------------------------------------
// Rows of the cursor

int64_t TClientDataSet::RowCount() const { return d->Store ? d->Current->Rows.Count() : 0; }

// Copies the record's own bytes only; the calculated fields lie behind them in the buffer and are
// not touched.
void TClientDataSet::FillRecord(int64_t Position, TRecordBuffer Buffer) {
  memcpy(Buffer, d->Store->Bytes(d->Current->Rows.At(Position)), size_t(d->Store->RecordSize()));
}

bool TClientDataSet::ShowsWholeOrder() const {
  if (!Active() || !d->Store || State() != dsBrowse || FilterDecides())
    return false;
  // Rows the provider still has count as missing only while they would be fetched by themselves;
  // with FetchOnDemand off the rows read so far are the whole order.
  return !(FFetchOnDemand && FProvider && !FProviderEOF);
}

// Hands out pointers into the store, not copies. Records must have room for Count of them.
void TClientDataSet::OrderRecords(int64_t Position, int64_t Count, const uint8_t **Records) const {
  const TClientDataStore &Store = *d->Store;
  d->Current->Rows.ForEachFrom(Position, Count, [&](uint32_t Slot) { *Records++ = Store.Bytes(Slot); });
}

int64_t TClientDataSet::RowId(int64_t Position) const { return d->Store->Id(d->Current->Rows.At(Position)); }

int64_t TClientDataSet::FindRow(int64_t Id, int64_t Hint) const {
  if (!d->Store)
    return -1;
  const TRowOrder &Order = *d->Current;
  // The hint is usually still right after a small change, and testing it costs no search; -1 means
  // there is none.
  if (Hint >= 0 && Hint < Order.Rows.Count() && d->Store->Id(Order.Rows.At(Hint)) == Id)
    return Hint;
  uint32_t Slot;
  if (!d->Store->SlotOfId(Id, Slot) || !d->Store->Visible(Slot))
    return -1;
  return d->PositionOf(Order, Slot);
}

int TClientDataSet::RecordDataSize() const { return d->Store ? d->Store->RecordSize() : 0; }

int TClientDataSet::CompareBookmarks(const TBookmark &A, const TBookmark &B) const {
  // Bookmarks compare by where their records stand in the current order.
  int64_t IdA, IdB;
  // A bookmark of this class is the row's 64-bit id. One of another size, or one whose row is not
  // shown, is left to the base class.
  if (A.size() != sizeof IdA || B.size() != sizeof IdB)
    return TRowArrayDataSet::CompareBookmarks(A, B);
  // Copied out because the bytes of a QByteArray need not be aligned for an int64_t.
  memcpy(&IdA, A.constData(), sizeof IdA);
  memcpy(&IdB, B.constData(), sizeof IdB);
  const int64_t PA = FindRow(IdA, -1), PB = FindRow(IdB, -1);
  if (PA < 0 || PB < 0)
    return TRowArrayDataSet::CompareBookmarks(A, B);
  return PA < PB ? -1 : (PA > PB ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Field values

namespace {

const TCdsColumn *ColumnOfField(const TClientDataStore *Store, const TField *Field) {
  if (!Store)
    return nullptr;
  const int No = Field->FieldNo();
  const std::vector<TCdsColumn> &Columns = Store->Layout().Columns;
  return No >= 1 && size_t(No) <= Columns.size() ? &Columns[size_t(No - 1)] : nullptr;
}

} // namespace

// Replaces any factory set before. Owner is only ever compared here, so it need not be a live
// object.
void TClientDataSet::SetFillSinkFactory(const void *Owner, TFillSinkFactory Factory) {
  d->FillOwner = Owner;
  d->FillFactory = std::move(Factory);
}

void TClientDataSet::ClearFillSinkFactory(const void *Owner) {
  // An owner whose factory has been replaced cannot take away its successor's.
  if (d->FillOwner != Owner)
    return;
  d->FillOwner = nullptr;
  d->FillFactory = nullptr;
}

TFillSink *TClientDataSet::FilledSink() const {
  if (d->Handed >= 0) {
    // No record since the fill: the store still holds none.
    if (!Active() || State() != dsBrowse || FilterDecides() || d->Current != &d->Default ||
        d->Store->SlotCount() != 0)
      return nullptr;
    return d->Store->FillSink();
  }
  if (!ShowsWholeOrder() || d->Current != &d->Default)
    return nullptr;
  // An unchanged store of N appended rows lists slot P at place P.
  const TClientDataStore &Store = *d->Store;
  // Equal counts mean that no slot is hidden. With 1000 slots and one record deleted the order
  // holds 999, and the answer is null.
  return int64_t(Store.SlotCount()) == d->Default.Rows.Count() ? Store.FillSink() : nullptr;
}

int64_t TClientDataSet::HandedRecordCount() const { return d->Handed; }

TClientDataSet::TShownRecord::TShownRecord(TClientDataSet &DataSet)
    : FDataSet(DataSet), FOld(DataSet.SetTempState(dsFilter)) {}

// Puts back the state found at construction, so objects of this class that overlap must end in the
// reverse order of their start.
TClientDataSet::TShownRecord::~TShownRecord() { FDataSet.RestoreState(FOld); }

void TClientDataSet::TShownRecord::Show(const uint8_t *Record, int Bytes) {
  // With a record size of 40, 64 bytes given copy 40 and a negative count copies none. A null
  // Record leaves the one shown before.
  if (Record && FDataSet.TempBuffer())
    memcpy(FDataSet.TempBuffer(), Record, size_t(std::clamp(Bytes, 0, FDataSet.RecordDataSize())));
}

bool TClientDataSet::InOrderRecord(const TField *Field) const {
  const TCdsColumn *C = ColumnOfField(d->Store.get(), Field);
  return C && C->Side < 0 && Field->FieldKind() == fkData && !Field->IsCalcArea();
}

bool TClientDataSet::GetFieldData(const TField *Field, void *Buffer) const {
  // Calculated values lie behind the record data in the buffer. The search key and the old image
  // have no such part, so these fields read as Null there.
  if (Field->IsCalcArea()) {
    const TDataSetState S = State();
    const uint8_t *Rec = StateBuffer();
    if (!Rec || S == dsSetKey || S == dsOldValue)
      return false;
    return GetCalcFieldData(Rec + RecordDataSize(), Field, Buffer);
  }
  const TCdsColumn *C = ColumnOfField(d->Store.get(), Field);
  const TImageRef Image = d->StateImage();
  // The byte at Offset is the null flag and the value follows it: with Offset 8 and a size of 4,
  // the flag is byte 8 and the value bytes 9 to 12.
  if (!C || !Image.Bytes || !Image.Bytes[C->Offset])
    return false;
  // A null Buffer asks only whether there is a value.
  if (!Buffer)
    return true;
  if (C->Type == ftVariant)
    *static_cast<Variant *>(Buffer) = Image.Side ? Image.Side[C->Side].Value : Variant::Null();
  else if (C->Side < 0)
    memcpy(Buffer, Image.Bytes + C->Offset + 1, size_t(C->NativeSize));
  return true;
}

// The answer tells Null from empty: true with an empty Value is a blob that is set but holds
// nothing.
bool TClientDataSet::GetBlobData(const TField *Field, QByteArray &Value) const {
  Value.clear();
  const TCdsColumn *C = ColumnOfField(d->Store.get(), Field);
  if (!C || C->Side < 0 || Field->IsCalcArea())
    return false;
  const TImageRef Image = d->StateImage();
  if (!Image.Bytes || !Image.Bytes[C->Offset])
    return false;
  if (Image.Side)
    Value = Image.Side[C->Side].Bytes;
  return true;
}

void TClientDataSet::SetFieldData(TField *Field, const void *Buffer) {
  const TDataSetState S = State();
  const TCdsColumn *C = ColumnOfField(d->Store.get(), Field);
  // Calculated values are written without Validate and without a change event, and the other kinds
  // of field are left alone in these states.
  if (S == dsCalcFields || S == dsInternalCalc) {
    uint8_t *Rec = CalcBuffer();
    if (Field->IsCalcArea()) {
      SetCalcFieldData(Rec + RecordDataSize(), Field, Buffer);
    } else if (S == dsInternalCalc && C && C->Side < 0 && Field->FieldKind() == fkInternalCalc) {
      Rec[C->Offset] = Buffer ? 1 : 0;
      if (Buffer)
        memcpy(Rec + C->Offset + 1, Buffer, size_t(C->NativeSize));
      else
        memset(Rec + C->Offset + 1, 0, size_t(C->NativeSize));
    }
    return;
  }
  uint8_t *Rec;
  if (S == dsSetKey) {
    Rec = d->KeyBuffer.data();
  } else if (S == dsEdit || S == dsInsert) {
    if (Field->IsCalcArea())
      return;
    // Runs before the buffer is touched, so a value refused by an exception leaves the record as
    // it was.
    Field->Validate(Buffer);
    Rec = ActiveBuffer();
  } else {
    Error(QString::fromLatin1(DBText::NotEditing));
  }
  if (!C)
    Error(QString::fromLatin1(DBText::FieldNotFound).arg(Field->DisplayName()));
  // KeyBuffer holds record bytes only, with no place for values kept beside the record.
  if (C->Side >= 0 && S == dsSetKey)
    Error(QStringLiteral("Field '%1' of type %2 cannot be used in an index")
              .arg(Field->DisplayName(), QString::fromLatin1(FieldTypeName(C->Type))));
  Rec[C->Offset] = Buffer ? 1 : 0;
  if (C->Type == ftVariant) {
    d->EditSide[size_t(C->Side)].Value = Buffer ? *static_cast<const Variant *>(Buffer) : Variant();
  } else if (C->Side >= 0) {
    // Only the null flag can be set this way for a blob; its content comes through SetBlobData.
    d->EditSide[size_t(C->Side)].Bytes.clear();
  } else if (Buffer) {
    memcpy(Rec + C->Offset + 1, Buffer, size_t(C->NativeSize));
  } else {
    memset(Rec + C->Offset + 1, 0, size_t(C->NativeSize));
  }
  DataEvent(deFieldChange, Field);
}

// A null pointer makes the field Null, while a pointer to an empty array makes it an empty value
// that is not Null.
void TClientDataSet::SetBlobData(TField *Field, const QByteArray *Value) {
  const TCdsColumn *C = ColumnOfField(d->Store.get(), Field);
  if (!C || C->Side < 0 || C->Type == ftVariant) {
    TRowArrayDataSet::SetBlobData(Field, Value);
    return;
  }
  if (State() != dsEdit && State() != dsInsert)
    Error(QString::fromLatin1(DBText::NotEditing));
  uint8_t *Rec = ActiveBuffer();
  Rec[C->Offset] = Value ? 1 : 0;
  d->EditSide[size_t(C->Side)].Bytes = Value ? *Value : QByteArray();
  DataEvent(deFieldChange, Field);
}

TFieldAccess TClientDataSet::FieldAccess(const TField *Field) const {
  const TCdsColumn *C = ColumnOfField(d->Store.get(), Field);
  if (Field->IsCalcArea() || !C || C->Side >= 0)
    return TRowArrayDataSet::FieldAccess(Field);
  TFieldAccess A;
  A.Form = TFieldAccess::Native;
  // Skips the null flag: a column at Offset 8 has its value at 9.
  A.Offset = C->Offset + 1;
  return A;
}

// ---------------------------------------------------------------------------
// Editing

void TClientDataSet::InitRecord(TRecordBuffer Buffer) {
  TRowArrayDataSet::InitRecord(Buffer);
  // Starts every new record with empty side values, so nothing of the record edited before gets
  // into it.
  if (d->Store)
    d->EditSide.assign(size_t(d->Store->SideCount()), TSideValue());
}

// Takes a copy of the stored side values, because InternalPost hands the store a whole image:
// columns the user does not touch must be in it too, and a cancelled edit must leave the store
// alone.
void TClientDataSet::InternalEdit() {
  uint32_t Slot;
  d->EditSide.assign(size_t(d->Store->SideCount()), TSideValue());
  if (d->Store->SideCount() > 0 && d->Store->SlotOfId(BufferId(ActiveBuffer()), Slot)) {
    const TSideValue *Side = d->Store->Side(Slot);
    d->EditSide.assign(Side, Side + d->Store->SideCount());
  }
}

void TClientDataSet::InternalInsert() {}

void TClientDataSet::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
  (void)Append;
  // Checked before the store is touched, so a duplicate key leaves nothing to undo. A new record
  // has no slot yet, hence -1, where an edit passes its own.
  d->CheckUnique(Buffer, -1);
  const uint32_t Slot =
      d->Store->Insert({Buffer, d->EditSide.empty() ? nullptr : d->EditSide.data()}, d->LogChanges);
  SetCurrent(d->EnteredAt >= 0 ? d->EnteredAt : d->PositionOf(*d->Current, Slot));
}

void TClientDataSet::InternalPost() {
  uint8_t *Values = ActiveBuffer();
  const TImageRef Image{Values, d->EditSide.empty() ? nullptr : d->EditSide.data()};
  if (State() == dsEdit) {
    uint32_t Slot;
    // The store may be shared with another cursor, which can have deleted the record since the
    // edit began.
    if (!d->Store->SlotOfId(BufferId(Values), Slot) || !d->Store->Visible(Slot))
      Error(QString::fromLatin1(DBText::RecordNotFound));
    d->CheckUnique(Values, Slot);
    // Where the cursor stood before the change. When the row did not move in the current order
    // this is checked against the slot and searched for only if it no longer fits.
    const int64_t Pos = Current();
    d->Store->Modify(Slot, Image, d->LogChanges);
    // The record stays where it was unless its key in the current order changed.
    if (d->EnteredAt >= 0)
      SetCurrent(d->EnteredAt);
    else if (Pos < 0 || Pos >= RowCount() || d->Current->Rows.At(Pos) != Slot)
      SetCurrent(d->PositionOf(*d->Current, Slot));
  } else {
    InternalAddRecord(Values, true);
  }
}

void TClientDataSet::InternalDelete() {
  const int64_t Pos = Current();
  if (Pos < 0 || Pos >= RowCount())
    Error(QString::fromLatin1(DBText::RecordNotFound));
  d->Store->Remove(d->Current->Rows.At(Pos), d->LogChanges);
  // The row after the deleted one moves into its place and becomes current. Deleting at position 4
  // of five rows gives min(4, 3) = 3, the new last row; deleting the only row gives -1.
  SetCurrent(std::min(Pos, RowCount() - 1));
}

// ---------------------------------------------------------------------------
// The change log

bool TClientDataSet::LogChanges() const { return d->LogChanges; }
void TClientDataSet::SetLogChanges(bool Value) { d->LogChanges = Value; }
int TClientDataSet::ChangeCount() const { return d->Store ? d->Store->ChangeCount() : 0; }

TUpdateStatus TClientDataSet::UpdateStatus() const {
  if (!Active() || IsEmpty())
    return usUnmodified;
  // A record being inserted has no slot until it is posted, so its status cannot come from the
  // store.
  if (State() == dsInsert)
    return usInserted;
  uint32_t Slot;
  return d->Store->SlotOfId(BufferId(ActiveBuffer()), Slot) ? d->Store->Status(Slot) : usUnmodified;
}

bool TClientDataSet::UndoLastChange(bool FollowChange) {
  CheckActive();
  Cancel();
  // Remembered as an id, since undoing may shift positions.
  const int64_t Keep = CurrentRowId();
  uint32_t Slot;
  if (!d->Store->UndoLast(Slot))
    return false;
  // Undoing an insertion hides the record, so there is nothing to follow and the cursor stays with
  // the one it was on.
  ResyncTo(FollowChange && d->Store->Visible(Slot) ? d->Store->Id(Slot) : Keep);
  return true;
}

void TClientDataSet::RevertRecord() {
  CheckActive();
  Cancel();
  const int64_t Keep = CurrentRowId();
  uint32_t Slot;
  if (Keep == NoId || !d->Store->SlotOfId(Keep, Slot))
    return;
  d->Store->Revert(Slot);
  ResyncTo(Keep);
}

void TClientDataSet::CancelUpdates() {
  CheckActive();
  Cancel();
  const int64_t Keep = CurrentRowId();
  d->Store->CancelAll();
  ResyncTo(Keep);
}

void TClientDataSet::MergeChangeLog() {
  CheckActive();
  // Ends a pending edit the normal way, so a posted change is accepted with the rest, where the
  // undoing methods cancel it.
  CheckBrowseMode();
  d->Store->Merge();
  Resync(TResyncMode());
}

// Walks the log in order and gives each changed record one row, at the place of its first entry:
// entries for slots 3, 1, 3 give a row for 3 and then one for 1. The result has a store of its own
// and does not depend on this data set afterwards.
TClientDataSet *TClientDataSet::CreateDelta(TComponent *Owner) const {
  CheckActive();
  const TClientDataStore &S = *d->Store;
  auto Delta = std::make_shared<TClientDataStore>(S.Layout());
  Delta->ShowDeleted = true;
  std::vector<uint8_t> Seen(S.SlotCount(), 0);
  for (const TLogEntry &E : S.Log()) {
    if (Seen[E.Slot] || !S.Live(E.Slot))
      continue;
    Seen[E.Slot] = 1;
    const TUpdateStatus Status = S.Status(E.Slot);
    const TImageRef Old = S.OldImage(E.Slot);
    // A record inserted and deleted again never was.
    if (Status == usUnmodified || (Status == usDeleted && !Old.Bytes))
      continue;
    const uint32_t Row = Delta->AppendRow(S.Image(E.Slot), Status);
    if (Status == usModified || (Status == usDeleted && S.Original(E.Slot))) {
      TRowImage Original;
      // Copied, because Old points into this data set's store, which the delta may outlive.
      Original.Bytes.assign(Old.Bytes, Old.Bytes + S.RecordSize());
      if (Old.Side)
        Original.Side.assign(Old.Side, Old.Side + S.SideCount());
      else
        Original.Side.resize(size_t(S.SideCount()));
      Delta->SetOriginal(Row, std::move(Original));
    }
  }
  auto *Result = new TClientDataSet(Owner);
  try {
    Result->SetReadOnly(true);
    // InternalOpen takes a prepared store ahead of any other source.
    Result->d->Prepared = std::move(Delta);
    Result->Open();
  } catch (...) {
    delete Result;
    throw;
  }
  return Result;
}

// ---------------------------------------------------------------------------
// The data packet

void TClientDataSet::SaveToStream(TStream &Stream) {
  CheckActive();
  CheckBrowseMode();
  const QByteArray Bytes = WriteDataPacket(*d->Store, *FIndexDefs, this);
  Stream.WriteBuffer(Bytes.constData(), Bytes.size());
}

void TClientDataSet::SaveToFile(const QString &FileName) {
  CheckActive();
  CheckBrowseMode();
  // Built whole before the file is opened, so an error while writing the packet does not reach the
  // file.
  const QByteArray Bytes = WriteDataPacket(*d->Store, *FIndexDefs, this);
  TReplacingFileStream File(FileName);
  File.WriteBuffer(Bytes.constData(), Bytes.size());
  File.Commit();
}

QString TClientDataSet::XMLData() {
  CheckActive();
  CheckBrowseMode();
  return QString::fromLatin1(WriteDataPacket(*d->Store, *FIndexDefs, this));
}

void TClientDataSet::LoadFromStream(TStream &Stream) {
  // Reads from the stream's present position to its end; a count below zero is taken as no data.
  const int64_t Count = Stream.Remaining();
  QByteArray Bytes(qsizetype(std::max<int64_t>(Count, 0)), Qt::Uninitialized);
  if (!Bytes.isEmpty())
    Stream.ReadBuffer(Bytes.data(), Bytes.size());
  DoLoad(Bytes, nullptr, QString());
}

void TClientDataSet::LoadFromFile(const QString &FileName) {
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  const int64_t Count = File.Size();
  QByteArray Bytes(qsizetype(std::max<int64_t>(Count, 0)), Qt::Uninitialized);
  if (!Bytes.isEmpty())
    File.ReadBuffer(Bytes.data(), Bytes.size());
  DoLoad(Bytes, nullptr, FileName);
}

void TClientDataSet::SetXMLData(const QString &Text) { DoLoad(QByteArray(), &Text, QString()); }

// The packet comes either as Bytes or, when Text is not null, as Text. Everything that can be
// checked is checked while the present records are still open, so a packet refused in that part
// leaves them in place.
void TClientDataSet::DoLoad(const QByteArray &Bytes, const QString *Text, const QString &Source) {
  TLoadedPacket Packet;
  try {
    Packet = ReadDataPacket(Text ? nullptr : &Bytes, Text);
    // Persistent fields must fit the packet's definitions before anything
    // changes (default fields go with the close).
    const TCdsLayout &L = Packet.Store->Layout();
    for (int I = 0; I < (DefaultFields() ? 0 : FieldCount()); ++I) {
      const TField *F = Fields()[I];
      if (F->FieldKind() != fkData && F->FieldKind() != fkInternalCalc)
        continue;
      const int Column = L.ColumnOf(F->FieldName());
      if (Column < 0)
        DatabaseError(QStringLiteral("the packet has no field '%1'").arg(F->FieldName()));
      // No owner is passed, as the handler below raises the error again in this data set's name
      // with the source added.
      CheckFieldFits(F, L.Columns[size_t(Column)], nullptr);
    }
  } catch (const EDatabaseError &E) {
    const QString Where = Source.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(Source);
    Error(QStringLiteral("Cannot load the data packet%1: %2").arg(Where, E.Message()));
  }
  if (Active())
    Close();
  // Must follow Close, because InternalClose throws away a prepared store.
  d->Prepared = Packet.Store;
  d->Store.reset();
  // The definitions of the packet; field definitions follow at open.
  FIndexDefs->Assign(Packet.IndexDefs.get());
  if (!FIndexName.isEmpty() && !FIndexDefs->FindIndexDef(FIndexName))
    FIndexName.clear();
  // One field missing from the packet drops the whole list, not just that name.
  for (const QString &Name : SplitFieldNames(FIndexFieldNames))
    if (Packet.Store->Layout().ColumnOf(Name) < 0) {
      FIndexFieldNames.clear();
      break;
    }
  // Open fills the definitions again from the packet's layout, through InternalInitFieldDefs.
  FieldDefs().Clear();
  Open();
}
