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

const char *const SNoProvider = "%1: missing data provider";
const char *const SApplyFirst = "%1: must apply updates before refreshing the record";
const char *const SRecordGone = "%1: the record is no longer on the server";
const char *const SEarlierUnknown =
    "Whether the server committed an earlier save (receipt %1) is still not known: %2";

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
    Error(QString::fromLatin1(SNoProvider).arg(Name()));
  TClientDataStore &S = *d->Store;
  // An earlier apply of these rows whose outcome is not known is asked about
  // first: sent again blindly, its inserts could land twice.
  std::vector<TPendingCommit> &Pending = PendingCommits();
  std::erase_if(Pending, [](const TPendingCommit &P) { return P.Store.expired(); });
  if (auto P = std::find_if(Pending.begin(), Pending.end(),
                            [this](const TPendingCommit &P) { return P.Store.lock() == d->Store; });
      P != Pending.end()) {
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
      for (const TPendingRow &Row : Resolved.Rows)
        TakeAsCommitted(S, Row);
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
  for (size_t I = 0; I < Slots.size() && I < Applied.size(); ++I)
    if (Applied[I])
      Accepted.push_back(Slots[I]);
  const int64_t Id = CurrentRowId();
  S.Accept(Accepted);
  ResyncTo(Id);
  return Errors;
}

void TClientDataSet::RefreshRecord() {
  CheckActive();
  CheckBrowseMode();
  if (!FProvider)
    Error(QString::fromLatin1(SNoProvider).arg(Name()));
  if (IsEmpty())
    return;
  if (UpdateStatus() != usUnmodified)
    Error(QString::fromLatin1(SApplyFirst).arg(Name()));
  uint32_t Slot;
  const int64_t Id = CurrentRowId();
  if (!d->Store->SlotOfId(Id, Slot))
    return;
  std::unique_ptr<TDataSet> Row = FProvider->ReadRecord(this);
  if (!Row)
    Error(QString::fromLatin1(SRecordGone).arg(Name()));
  TClientDataStore &S = *d->Store;
  const TCdsLayout &L = S.Layout();
  // Columns the server does not send keep their values.
  TRowImage Image;
  const uint8_t *Old = S.Bytes(Slot);
  Image.Bytes.assign(Old, Old + L.RecordSize);
  Image.Side.assign(S.Side(Slot), S.Side(Slot) + L.SideCount);
  TRowImage Fresh = Image;
  const std::vector<const TField *> From = SourceFields(L, Row.get());
  CopyRow(L, From, Row.get(), Fresh.Bytes.data(), Fresh.Side.data());
  for (size_t I = 0; I < L.Columns.size(); ++I) {
    if (!From[I])
      continue;
    const TCdsColumn &C = L.Columns[I];
    memcpy(Image.Bytes.data() + C.Offset, Fresh.Bytes.data() + C.Offset, size_t(C.NativeSize) + 1);
    if (C.Side >= 0)
      Image.Side[size_t(C.Side)] = Fresh.Side[size_t(C.Side)];
  }
  S.Modify(Slot, {Image.Bytes.data(), Image.Side.data()}, false);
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
