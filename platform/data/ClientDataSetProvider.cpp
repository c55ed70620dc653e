// TClientDataSet with a provider: opening from it, packets, applying the
// change log, re-reading a record, and clone cursors.

#include "platform/data/ClientDataSet.h"

#include "platform/data/ClientDataSet_p.h"
#include "platform/data/MySQL.h"
#include "platform/data/Provider.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/Scope.h"

#include <algorithm>
#include <cstring>

namespace {

// Error() puts the data set's name before each.
const char *const SNoProvider = "missing data provider";
const char *const SRecordGone = "the record is no longer on the server";
const char *const SEarlierUnknown =
    "Whether the server committed an earlier save (receipt %1) is still not known: %2";
const char *const SEarlierUnknownNoReceipt =
    "The server's answer to an earlier save of %1 record(s) was lost and no receipt tells whether it committed: "
    "refresh those records from the server before saving them again";

// Copies the values of Source's current record into a record of Layout
// (Bytes, and Side for blobs, memos and variants), by the fields in From (nil:
// left Null). Side values are written only for columns with a field.
void CopyRow(const TCdsLayout &Layout, const std::vector<const TField *> &From, TDataSet *Source, uint8_t *Bytes,
             TSideValue *Side) {
  memset(Bytes, 0, size_t(Layout.RecordSize));
  for (size_t I = 0; I < Layout.Columns.size(); ++I) {
    const TField *F = From[I];
    if (!F)
      continue;
    const TCdsColumn &C = Layout.Columns[I];
    if (C.Side >= 0) {
      TSideValue &Value = Side[size_t(C.Side)];
      Value = TSideValue();
      QByteArray Blob;
      if (C.Type == ftVariant || !Source->GetBlobData(F, Blob))
        continue;
      // A code-page memo is held in the program's code page, whatever the source's
      // is; a wide memo's bytes are already UTF-16 in every data set.
      Value.Bytes = C.Type == ftMemo || C.Type == ftFmtMemo ? WideToAnsi(Source->MemoText(F, Blob)) : std::move(Blob);
      Bytes[size_t(C.Offset)] = 1;
    } else if (Source->GetFieldData(F, Bytes + C.Offset + 1)) {
      Bytes[size_t(C.Offset)] = 1;
    }
  }
}

// An apply whose COMMIT answer was lost and whose outcome could not be learnt:
// the rows it sent, as it sent them, wait with the store they belong to until
// the next apply asks the server (a store shared by clone cursors shares it).
// Without a receipt nothing can be asked: those rows are not sent again until
// each was read again from the server (RefreshRecord) or left the log.
struct TPendingRow {
  uint32_t Slot = 0;
  int64_t Id = 0;
  TUpdateStatus Status = usUnmodified;
  TRowImage Sent;
};
struct TPendingCommit {
  std::weak_ptr<TClientDataStore> Store;
  TCommitReceipt Receipt;
  std::vector<TPendingRow> Rows;
};

std::vector<TPendingCommit> &PendingCommits() {
  static std::vector<TPendingCommit> Pending;
  return Pending;
}

TRowImage ImageOf(const TClientDataStore &S, uint32_t Slot) {
  TRowImage Image;
  const uint8_t *Bytes = S.Bytes(Slot);
  Image.Bytes.assign(Bytes, Bytes + S.RecordSize());
  Image.Side.assign(S.Side(Slot), S.Side(Slot) + S.SideCount());
  return Image;
}

bool SameImage(const TRowImage &A, const TRowImage &B) {
  if (A.Bytes != B.Bytes || A.Side.size() != B.Side.size())
    return false;
  for (size_t I = 0; I < A.Side.size(); ++I)
    if (A.Side[I].Bytes != B.Side[I].Bytes || !VarIsEmpty(A.Side[I].Value) || !VarIsEmpty(B.Side[I].Value))
      return false;
  return true;
}

// The server holds what Row sent: the store takes that as its rows' state on
// the server, and what changed locally since stays a change on top of it.
void TakeAsCommitted(TClientDataStore &S, const TPendingRow &Row) {
  if (!S.Live(Row.Slot) || S.Id(Row.Slot) != Row.Id)
    return; // an insert undone since: the server's row comes with the next refresh
  const TUpdateStatus Now = S.Status(Row.Slot);
  if (Row.Status == usDeleted) {
    if (Now == usDeleted)
      S.Accept({Row.Slot});
    return;
  }
  if (Now == usDeleted) {
    // Deleted since: the deletion finds the row as it was sent.
    S.SetOriginal(Row.Slot, Row.Sent);
    return;
  }
  const TRowImage Current = ImageOf(S, Row.Slot);
  const bool Unchanged = SameImage(Current, Row.Sent);
  if (!Unchanged)
    S.Modify(Row.Slot, {Row.Sent.Bytes.data(), Row.Sent.Side.data()}, false);
  S.Accept({Row.Slot});
  if (!Unchanged)
    S.Modify(Row.Slot, {Current.Bytes.data(), Current.Side.data()}, true);
}

// The pending apply without receipt of Store that holds Slot's row, if any.
std::pair<TPendingCommit *, TPendingRow *> UnknownRow(const TClientDataStore &Store, uint32_t Slot) {
  for (TPendingCommit &P : PendingCommits())
    if (P.Receipt.Token.isEmpty() && P.Store.lock().get() == &Store)
      for (TPendingRow &Row : P.Rows)
        if (Row.Slot == Slot && Store.Live(Slot) && Store.Id(Slot) == Row.Id)
          return {&P, &Row};
  return {nullptr, nullptr};
}

// Whether a row of an apply without receipt still waits: unchanged since, or
// gone, it is not sent again.
bool StillUnknown(const TClientDataStore &S, const TPendingRow &Row) {
  return S.Live(Row.Slot) && S.Id(Row.Slot) == Row.Id && S.Status(Row.Slot) != usUnmodified;
}

bool SameColumn(const TCdsColumn &C, const TRowImage &A, const TRowImage &B) {
  if (C.Side >= 0)
    return A.Bytes[size_t(C.Offset)] == B.Bytes[size_t(C.Offset)] &&
           A.Side[size_t(C.Side)].Bytes == B.Side[size_t(C.Side)].Bytes;
  return memcmp(A.Bytes.data() + C.Offset, B.Bytes.data() + C.Offset, size_t(C.NativeSize) + 1) == 0;
}

void CopyColumn(const TCdsColumn &C, const TRowImage &From, TRowImage &To) {
  memcpy(To.Bytes.data() + C.Offset, From.Bytes.data() + C.Offset, size_t(C.NativeSize) + 1);
  if (C.Side >= 0)
    To.Side[size_t(C.Side)] = From.Side[size_t(C.Side)];
}

std::vector<const TField *> SourceFields(const TCdsLayout &Layout, const TDataSet *Source) {
  std::vector<const TField *> From(Layout.Columns.size(), nullptr);
  for (size_t I = 0; I < Layout.Columns.size(); ++I) {
    const TField *F = Source->FindField(Layout.Columns[I].Name);
    if (F && F->FieldKind() == fkData && F->DataType() == Layout.Columns[I].Type)
      From[I] = F;
  }
  return From;
}

} // namespace

void TClientDataSet::SetProvider(TDataSetProvider *Value) {
  if (Value == FProvider)
    return;
  if (FProvider)
    FProvider->RemoveFreeNotification(this);
  FProvider = Value;
  if (FProvider)
    FProvider->FreeNotification(this);
}

void TClientDataSet::Notification(TComponent *AComponent, TOperation Operation) {
  TRowArrayDataSet::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FProvider)
    FProvider = nullptr;
}

std::shared_ptr<TClientDataStore> TClientDataSet::OpenFromProvider() {
  FProvider->OpenForClient(CommandText(), &FParams, FPacketRecords < 0);
  TDataSet *Source = FProvider->DataSet();
  FieldDefs().Clear();
  for (int I = 0; I < Source->FieldCount(); ++I) {
    const TField *F = Source->Fields()[I];
    if (F->FieldKind() != fkData)
      continue;
    const TFieldDef *From = Source->FieldDefs().Find(F->FieldName());
    TFieldDef *Def = FieldDefs().Add(F->FieldName(), F->DataType(), From ? From->Size() : F->Size(), false);
    // A decimal column may declare 65 digits (MariaDB's widest, a SUM of a wide
    // one): the store holds 64, and a value with more raises naming the field
    // when read, so the rest of such a column still opens.
    if (From)
      Def->SetPrecision(F->DataType() == ftBCD || F->DataType() == ftFMTBcd
                            ? std::min(From->Precision(), CdsLimits::MaxBcdPrecision)
                            : From->Precision());
  }
  std::shared_ptr<TClientDataStore> Store;
  {
    TCdsLayout L;
    for (int I = 0; I < FieldDefs().Count(); ++I) {
      const TFieldDef *Def = FieldDefs()[I];
      TCdsColumn C;
      C.Name = Def->Name();
      C.Type = Def->DataType();
      C.Size = Def->Size();
      C.Precision = Def->Precision();
      L.Columns.push_back(C);
    }
    L.Compute(this);
    Store = std::make_shared<TClientDataStore>(std::move(L));
  }
  FProviderEOF = false;
  FetchPacket(*Store, FPacketRecords, false);
  return Store;
}

int TClientDataSet::FetchPacket(TClientDataStore &Store, int Count, bool Live) {
  if (!FProvider || FProviderEOF || FFetching)
    return 0;
  const int64_t WasHanded = Live ? d->Handed : -1;
  if (WasHanded >= 0) {
    // The last fill handed its records to its sink: they come again, all at
    // once as at the fill (the sink stays, its records no longer the data
    // set's). Until all are in they stay handed: a failure leaves none, and
    // the next need fetches them again.
    FProvider->OpenForClient(CommandText(), &FParams, true);
    d->Handed = -1;
    Count = -1;
  }
  TDataSet *Source = FProvider->DataSet();
  if (!Source || !Source->Active()) {
    FProviderEOF = true;
    return 0;
  }
  FFetching = true;
  TScopeExit Done([this] { FFetching = false; });
  const TCdsLayout &L = Store.Layout();
  const std::vector<const TField *> From = SourceFields(L, Source);
  TRowImage Image;
  if (Live) {
    Image.Bytes.resize(size_t(L.RecordSize));
    Image.Side.resize(size_t(L.SideCount));
  }
  int N = 0;
  // A whole result of a query read as it comes goes straight into new rows,
  // without the query's cursor moving over each (values read as the cursor would).
  if (auto *Query = dynamic_cast<TMySQLQuery *>(Source);
      Query && Count < 0 && !Live && L.SideCount == 0 && Query->CanReadRestAndClose()) {
    std::vector<std::pair<const TField *, int>> Columns;
    for (size_t I = 0; I < L.Columns.size(); ++I)
      if (From[I])
        Columns.emplace_back(From[I], L.Columns[I].Offset);
    std::unique_ptr<TFillSink> Sink;
    if (d->FillFactory) {
      std::vector<TFillColumn> Described;
      for (const TCdsColumn &C : L.Columns)
        Described.push_back({C.Name, C.Offset, C.NativeSize, C.Side < 0, C.Type});
      Sink = d->FillFactory(Described);
    }
    // The sink hears of the rows a batch at a time. One that keeps what it
    // needs of them may have them alone, when nothing else here reads them as
    // they come: they pass through one batch's room and the store keeps none.
    constexpr int SinkBatch = 256;
    const uint8_t *Batch[SinkBatch];
    int InBatch = 0;
    const bool Hand = Sink && Sink->KeepsRecords() && FHandsFillToSink && FFetchOnDemand && !HasDataSources() &&
                      !Filtered() && !FAggregatesActive;
    std::vector<uint8_t> Passing(Hand ? size_t(SinkBatch) * size_t(L.RecordSize) : 0);
    Query->ReadRestAndClose([&](const uint8_t *Row) {
      const uint32_t Slot = Hand ? 0 : Store.AppendRow(usUnmodified);
      uint8_t *Bytes = Hand ? Passing.data() + size_t(InBatch) * size_t(L.RecordSize) : Store.Bytes(Slot);
      memset(Bytes, 0, size_t(L.RecordSize));
      try {
        for (const auto &[Field, Offset] : Columns)
          if (Query->RowFieldData(Row, Field, Bytes + Offset + 1))
            Bytes[Offset] = 1;
      } catch (...) {
        if (!Hand)
          Store.DiscardRow(Slot);
        throw;
      }
      ++N;
      if (Sink) {
        Batch[InBatch++] = Bytes;
        if (InBatch == SinkBatch) {
          Sink->Stored(Batch, InBatch);
          InBatch = 0;
        }
      }
    });
    if (Sink) {
      if (InBatch > 0)
        Sink->Stored(Batch, InBatch);
      Store.KeepFillSink(std::move(Sink));
    }
    // Handed over, the rows are still to be fetched, should the cursor need one.
    FProviderEOF = !Hand;
    d->Handed = Hand ? N : -1;
    Store.ReleaseSpareChunk();
    FProvider->CloseForClient();
    return Hand ? 0 : N;
  }
  TScopeExit Partial([&] {
    if (WasHanded < 0)
      return;
    Store.Empty();
    d->Handed = WasHanded;
    FProvider->CloseForClient();
  });
  FProviderEOF = FProvider->FetchRows(Count, [&](TDataSet *S) {
    if (Live) {
      CopyRow(L, From, S, Image.Bytes.data(), Image.Side.data());
      Store.Insert({Image.Bytes.data(), Image.Side.data()}, false);
    } else {
      // A store no view sees yet: the values go straight into the new row.
      const uint32_t Slot = Store.AppendRow(usUnmodified);
      try {
        CopyRow(L, From, S, Store.Bytes(Slot), Store.Side(Slot));
      } catch (...) {
        Store.DiscardRow(Slot);
        throw;
      }
    }
    ++N;
  });
  Partial.Release();
  // Every row is in: the source lets its copy go.
  if (FProviderEOF) {
    Store.ReleaseSpareChunk();
    FProvider->CloseForClient();
  }
  return N;
}

int TClientDataSet::GetNextPacket() {
  CheckActive();
  if (!FProvider || FProviderEOF)
    return 0;
  CheckBrowseMode();
  const int N = FetchPacket(*d->Store, FPacketRecords, true);
  if (N > 0)
    Resync({});
  return N;
}

int TClientDataSet::AppendRowsFrom(TDataSet *Source, const std::function<bool(TDataSet *Source)> &Accept) {
  CheckActive();
  CheckBrowseMode();
  if (!Source || !Source->Active())
    return 0;
  const TCdsLayout &L = d->Store->Layout();
  const std::vector<const TField *> From = SourceFields(L, Source);
  TRowImage Image;
  Image.Bytes.resize(size_t(L.RecordSize));
  Image.Side.resize(size_t(L.SideCount));
  int N = 0;
  for (; !Source->Eof(); Source->Next()) {
    if (Accept && !Accept(Source))
      continue;
    CopyRow(L, From, Source, Image.Bytes.data(), Image.Side.data());
    d->Store->Insert({Image.Bytes.data(), Image.Side.data()}, false);
    ++N;
  }
  if (N > 0)
    Resync({});
  return N;
}

bool TClientDataSet::HasRow(int64_t Position) {
  // The open itself shows what the store holds: records handed over at the
  // fill are fetched again only when the open cursor needs one.
  if (d->Handed >= 0 && State() == dsInactive)
    return Position < RowCount();
  while (Position >= RowCount() && FFetchOnDemand && FProvider && !FProviderEOF && !FFetching && d->Store)
    if (FetchPacket(*d->Store, FPacketRecords, true) == 0)
      break;
  return Position < RowCount();
}

void TClientDataSet::InternalLast() {
  if (FFetchOnDemand && FProvider && d->Store)
    while (!FProviderEOF && FetchPacket(*d->Store, -1, true) > 0)
      ;
  TRowArrayDataSet::InternalLast();
}

int TClientDataSet::ApplyUpdates(int MaxErrors) {
  CheckActive();
  CheckBrowseMode();
  if (!FProvider)
    Error(QString::fromLatin1(SNoProvider));
  TClientDataStore &S = *d->Store;
  // An earlier apply of these rows whose outcome is not known is asked about
  // first: sent again blindly, its inserts could land twice.
  std::vector<TPendingCommit> &Pending = PendingCommits();
  std::erase_if(Pending, [](const TPendingCommit &P) { return P.Store.expired(); });
  if (auto P = std::find_if(Pending.begin(), Pending.end(),
                            [this](const TPendingCommit &P) { return P.Store.lock() == d->Store; });
      P != Pending.end() && P->Receipt.Token.isEmpty()) {
    std::erase_if(P->Rows, [&S](const TPendingRow &Row) { return !StillUnknown(S, Row); });
    // A deleted record is in no view to be read again: the server is asked
    // for it here (by its values before the change, or as it was inserted).
    // Gone, it is deleted; there, the deletion is sent (again).
    const int64_t Id = CurrentRowId();
    std::erase_if(P->Rows, [&](const TPendingRow &Row) {
      if (S.Status(Row.Slot) != usDeleted)
        return false;
      const TImageRef Old = S.OldImage(Row.Slot);
      std::unique_ptr<TClientDataSet> AsSent = RowsOf({Old.Bytes ? Old : TImageRef{Row.Sent.Bytes.data(), Row.Sent.Side.data()}});
      AsSent->First();
      if (const std::unique_ptr<TDataSet> Found = FProvider->ReadRecord(AsSent.get())) {
        if (!Old.Bytes) // an insert that landed, deleted since: the deletion finds it as the server holds it
          S.SetOriginal(Row.Slot, FreshImage(Row.Slot, Found.get()));
      } else {
        S.Accept({Row.Slot});
      }
      return true;
    });
    ResyncTo(Id);
    if (!P->Rows.empty())
      throw ECommitLost(QString::fromLatin1(SEarlierUnknownNoReceipt).arg(P->Rows.size()), TCommitOutcome::Unknown,
                        P->Receipt, 0);
    Pending.erase(P);
  } else if (P != Pending.end()) {
    bool Committed = false;
    try {
      Committed = FProvider->CommitReceived(P->Receipt);
    } catch (const EDatabaseError &E) {
      // Still not known: nothing is sent, the rows wait as they are.
      throw ECommitLost(QString::fromLatin1(SEarlierUnknown).arg(P->Receipt.Token, E.Message()),
                        TCommitOutcome::Unknown, P->Receipt, 0);
    }
    const TPendingCommit Resolved = std::move(*P);
    Pending.erase(P);
    FProvider->EarlierCommitOutcome = Committed ? TCommitOutcome::CommittedAfterLoss : TCommitOutcome::RolledBackAfterLoss;
    if (Committed) {
      const int64_t Id = CurrentRowId();
      // The rows that save wrote are read again as after any save, so values the
      // server set itself (ON UPDATE time stamps) do not meet the next save as a conflict.
      std::vector<std::pair<uint32_t, uint64_t>> Written;
      for (const TPendingRow &Row : Resolved.Rows) {
        TakeAsCommitted(S, Row);
        if (Row.Status != usDeleted && S.Live(Row.Slot) && S.Id(Row.Slot) == Row.Id)
          Written.emplace_back(Row.Slot, 0);
      }
      ReadBack(Written);
      ResyncTo(Id);
    }
  }
  if (S.ChangeCount() == 0)
    return 0;
  // The delta's records in the order CreateDelta gives them.
  std::vector<uint32_t> Slots, Never;
  {
    std::vector<uint8_t> Seen(S.SlotCount(), 0);
    for (const TLogEntry &E : S.Log()) {
      if (Seen[E.Slot] || !S.Live(E.Slot))
        continue;
      Seen[E.Slot] = 1;
      const TUpdateStatus Status = S.Status(E.Slot);
      if (Status == usUnmodified || (Status == usDeleted && !S.OldImage(E.Slot).Bytes))
        Never.push_back(E.Slot);
      else
        Slots.push_back(E.Slot);
    }
  }
  std::unique_ptr<TClientDataSet> Delta(CreateDelta());
  Delta->SetReadOnly(false);
  Delta->FEditableDelta = true;
  // The delta's fields carry what the user set on this data set's fields.
  for (int I = 0; I < Delta->FieldCount(); ++I)
    if (const TField *Own = FindField(Delta->Fields()[I]->FieldName())) {
      Delta->Fields()[I]->SetTag(Own->Tag());
      Delta->Fields()[I]->SetProviderFlags(Own->ProviderFlags());
    }
  std::vector<bool> Applied;
  int Errors = 0;
  try {
    Errors = FProvider->ApplyUpdates(Delta.get(), MaxErrors, Applied);
  } catch (const ECommitLost &E) {
    if (E.Outcome() == TCommitOutcome::Unknown) {
      TPendingCommit P{d->Store, E.Receipt(), {}};
      for (size_t I = 0; I < Slots.size() && I < Applied.size(); ++I)
        if (Applied[I])
          P.Rows.push_back({Slots[I], S.Id(Slots[I]), S.Status(Slots[I]), ImageOf(S, Slots[I])});
      PendingCommits().push_back(std::move(P));
    }
    throw;
  }
  std::vector<uint32_t> Accepted = std::move(Never);
  // The rows the save wrote (not deleted), with the number the server gave
  // an inserted one's AUTO_INCREMENT column.
  std::vector<std::pair<uint32_t, uint64_t>> Written;
  const std::vector<uint64_t> &InsertIds = FProvider->InsertIds();
  for (size_t I = 0; I < Slots.size() && I < Applied.size(); ++I)
    if (Applied[I]) {
      Accepted.push_back(Slots[I]);
      if (S.Status(Slots[I]) != usDeleted)
        Written.emplace_back(Slots[I], I < InsertIds.size() ? InsertIds[I] : 0);
    }
  const int64_t Id = CurrentRowId();
  S.Accept(Accepted);
  if (FProvider->LastCommitOutcome() == TCommitOutcome::Committed ||
      FProvider->LastCommitOutcome() == TCommitOutcome::CommittedAfterLoss)
    ReadBack(Written);
  ResyncTo(Id);
  return Errors;
}

std::unique_ptr<TClientDataSet> TClientDataSet::RowsAsTheyAre(const std::vector<uint32_t> &Slots) const {
  std::vector<TImageRef> Images;
  for (uint32_t Slot : Slots)
    Images.push_back(d->Store->Image(Slot));
  return RowsOf(Images);
}

std::unique_ptr<TClientDataSet> TClientDataSet::RowsOf(const std::vector<TImageRef> &Images) const {
  auto Copy = std::make_shared<TClientDataStore>(d->Store->Layout());
  for (const TImageRef &Image : Images)
    Copy->AppendRow(Image, usUnmodified);
  auto Rows = std::make_unique<TClientDataSet>();
  Rows->d->Prepared = std::move(Copy);
  Rows->Open();
  return Rows;
}

void TClientDataSet::ReadBack(const std::vector<std::pair<uint32_t, uint64_t>> &Written) {
  if (Written.empty() || !FProvider->HasKeyFields())
    return;
  TClientDataStore &S = *d->Store;
  std::vector<uint32_t> Slots;
  for (const auto &[Slot, InsertId] : Written)
    Slots.push_back(Slot);
  std::unique_ptr<TClientDataSet> Rows;
  try {
    Rows = RowsAsTheyAre(Slots);
    // An inserted row's key the server numbered is looked up by that number.
    TField *Numbered = nullptr;
    for (int I = 0; I < Rows->FieldCount() && !Numbered; ++I)
      if (FProvider->IsAutoIncrement(Rows->Fields()[I]->FieldName()))
        Numbered = Rows->Fields()[I];
    if (Numbered) {
      size_t I = 0;
      for (Rows->First(); !Rows->Eof(); Rows->Next(), ++I)
        if (Written[I].second != 0) {
          Rows->Edit();
          Numbered->SetAsLargeInt(int64_t(Written[I].second));
          Rows->Post();
        }
      Rows->MergeChangeLog();
    }
  } catch (const Exception &) {
    return; // the rows stay as they were sent
  }
  size_t I = 0;
  for (Rows->First(); !Rows->Eof(); Rows->Next(), ++I) {
    const uint32_t Slot = Slots[I];
    if (!S.Live(Slot) || S.Status(Slot) != usUnmodified)
      continue;
    std::unique_ptr<TDataSet> Row;
    try {
      Row = FProvider->ReadRecord(Rows.get());
    } catch (const Exception &) {
      // The changes are on the server; a row that cannot be read keeps what was sent.
      continue;
    }
    if (!Row)
      continue;
    const TRowImage Fresh = FreshImage(Slot, Row.get());
    S.Modify(Slot, {Fresh.Bytes.data(), Fresh.Side.data()}, false);
  }
}

TRowImage TClientDataSet::FreshImage(uint32_t Slot, TDataSet *Row) const {
  const TClientDataStore &S = *d->Store;
  const TCdsLayout &L = S.Layout();
  // Columns the server does not send keep their values.
  TRowImage Image = ImageOf(S, Slot);
  TRowImage Fresh = Image;
  const std::vector<const TField *> From = SourceFields(L, Row);
  CopyRow(L, From, Row, Fresh.Bytes.data(), Fresh.Side.data());
  for (size_t I = 0; I < L.Columns.size(); ++I)
    if (From[I])
      CopyColumn(L.Columns[I], Fresh, Image);
  return Image;
}

void TClientDataSet::RefreshRecord() {
  CheckActive();
  CheckBrowseMode();
  if (!FProvider)
    Error(QString::fromLatin1(SNoProvider));
  if (IsEmpty())
    return;
  uint32_t Slot;
  const int64_t Id = CurrentRowId();
  if (!d->Store->SlotOfId(Id, Slot))
    return;
  TClientDataStore &S = *d->Store;
  const TCdsLayout &L = S.Layout();
  const TUpdateStatus Status = S.Status(Slot);
  // An inserted record is looked for by the key it was given.
  std::unique_ptr<TClientDataSet> AsInserted = Status == usInserted ? RowsAsTheyAre({Slot}) : nullptr;
  if (AsInserted)
    AsInserted->First();
  std::unique_ptr<TDataSet> Row = FProvider->ReadRecord(AsInserted ? static_cast<TDataSet *>(AsInserted.get()) : this);
  // Plain names, not a structured binding: lambdas capture them.
  const std::pair<TPendingCommit *, TPendingRow *> Pending = ::UnknownRow(S, Slot);
  TPendingCommit *const Unknown = Pending.first;
  const TPendingRow *const UnknownRow = Pending.second;
  const auto Answered = [&] {
    if (Unknown)
      std::erase_if(Unknown->Rows, [&](const TPendingRow &R) { return &R == UnknownRow; });
  };
  if (!Row) {
    if (Status == usDeleted) {
      // Gone already: the deletion is done.
      Answered();
      S.Accept({Slot});
      ResyncTo(Id);
      return;
    }
    // Not there: an insert stays to be sent, unless the server numbers its
    // key (the row it made cannot be looked for by the number not yet known).
    if (Status == usInserted) {
      for (int I = 0; I < FieldCount(); ++I)
        if ((Fields()[I]->ProviderFlags() & pfInKey) && FProvider->IsAutoIncrement(Fields()[I]->FieldName()))
          Error(QString::fromLatin1(SRecordGone));
      Answered();
      return;
    }
    Error(QString::fromLatin1(SRecordGone));
  }
  const TRowImage Current = ImageOf(S, Slot);
  const TRowImage Server = FreshImage(Slot, Row.get());
  Answered();
  switch (Status) {
  case usUnmodified: S.Modify(Slot, {Server.Bytes.data(), Server.Side.data()}, false); break;
  case usDeleted:
    // The deletion finds the row as the server holds it.
    S.SetOriginal(Slot, Server);
    break;
  case usModified:
  case usInserted: {
    // The server's row, and on top of it what the user changed: against the
    // values read (an edit), against what was sent (a save whose outcome is
    // not known), or every value that differs (an insert of a key the server holds).
    TRowImage Base;
    if (UnknownRow && Status == usInserted)
      Base = UnknownRow->Sent;
    else if (const TImageRef Old = S.OldImage(Slot); Old.Bytes) {
      Base.Bytes.assign(Old.Bytes, Old.Bytes + L.RecordSize);
      Base.Side.assign(Old.Side, Old.Side + L.SideCount);
    } else {
      Base = Server;
    }
    TRowImage Merged = Server;
    const std::vector<const TField *> From = SourceFields(L, Row.get());
    for (size_t I = 0; I < L.Columns.size(); ++I)
      if (From[I] && (Status == usInserted && !UnknownRow ? !SameColumn(L.Columns[I], Current, Server)
                                                          : !SameColumn(L.Columns[I], Current, Base)))
        CopyColumn(L.Columns[I], Current, Merged);
    S.Modify(Slot, {Server.Bytes.data(), Server.Side.data()}, false);
    S.Accept({Slot});
    if (!SameImage(Merged, Server))
      S.Modify(Slot, {Merged.Bytes.data(), Merged.Side.data()}, true);
    break;
  }
  }
  ResyncTo(Id);
}

void TClientDataSet::CloneCursor(TClientDataSet *Source, bool Reset, bool KeepSettings) {
  if (!Source || Source == this)
    return;
  Source->CheckActive();
  Close();
  if (!Reset && !KeepSettings) {
    FIndexDefs->Assign(Source->FIndexDefs);
    FIndexName = Source->FIndexName;
    FIndexFieldNames = Source->FIndexFieldNames;
  }
  d->Prepared = Source->d->Store;
  Open();
}
