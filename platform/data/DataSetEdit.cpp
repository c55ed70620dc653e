// TDataSet: edit, insert, append, post, cancel, delete.

#include "platform/data/DataSet.h"

#include "platform/data/DataSource.h"

// Takes a data set through its editing states: Edit, Insert and Append enter dsEdit or dsInsert,
// and Post and Cancel lead back to dsBrowse. Changes to storage go through Internal* methods,
// which Edit, Post and Delete run under CheckOperation so that an error handler can ask for
// another attempt. Post, Cancel and Delete then call Resync to rebuild the buffer window from the
// cursor. After events come last, so an exception on the way skips them.
void TDataSet::CheckCanModify() const {
  if (!CanModify())
    Error(QString::fromLatin1(DBText::DataSetReadOnly));
}

void TDataSet::CheckBrowseModeOrInactive() {
  if (Active())
    CheckBrowseMode();
}

// Ends a pending edit before another operation starts. UpdateRecord sends deUpdateRecord before
// FModified is read, so a change made by a listener still counts: a modified record is posted, an
// untouched one cancelled.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode);
  switch (FState) {
  case dsEdit:
  case dsInsert:
    UpdateRecord();
    if (FModified)
      Post();
    else
      Cancel();
    break;
  case dsSetKey:
    Post();
    break;
  default:
    break;
  }
}

void TDataSet::UpdateRecord() {
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
    Error(QString::fromLatin1(DBText::NotEditing));
  DataEvent(deUpdateRecord);
}

// Repeats Operation until it succeeds or the handler gives up. daFail rethrows the original error,
// daAbort goes to Abort, and another value loops for a new attempt. Without a handler Action keeps
// daFail, so the first error reaches the caller.
void TDataSet::CheckOperation(void (TDataSet::*Operation)(), const TDataSetErrorEvent &ErrorEvent) {
  for (;;) {
    try {
      // Inside the loop because a handler may have moved the cursor before the next attempt.
      UpdateCursorPos();
      (this->*Operation)();
      return;
    } catch (EDatabaseError &E) {
      TDataAction Action = daFail;
      if (ErrorEvent)
        ErrorEvent(this, E, Action);
      if (Action == daFail)
        throw;
      if (Action == daAbort)
        Abort();
    }
  }
}

void TDataSet::InitRecord(TRecordBuffer Buffer) {
  InternalInitRecord(Buffer);
  ClearCalcFields(Buffer);
  // Overwrites the flag, so callers that need bfBOF or bfEOF must set it after InitRecord.
  SetBookmarkFlag(Buffer, bfInserted);
}

void TDataSet::Edit() {
  if (FState == dsEdit || FState == dsInsert)
    return;
  if (FBufferRecords == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  FireEvent(BeforeEdit);
  // The state changes only once InternalEdit has succeeded; a failure leaves the data set out of
  // dsEdit.
  CheckOperation(&TDataSet::InternalEdit, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange);
  FireEvent(AfterEdit);
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  FireEvent(BeforeInsert);
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    // The new buffer's flag or bookmark leads the cursor back to where the insert began; Resync
    // then refetches the window without the rejected record.
    UpdateCursorPos();
    SetState(dsBrowse);
    Resync(TResyncMode());
    throw;
  }
  // Values assigned by DoOnNewRecord count as defaults, not as changes, so CheckBrowseMode cancels
  // a new record nobody has touched.
  FModified = false;
  DataEvent(deDataSetChange);
  FireEvent(AfterInsert);
  DoAfterScroll();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  // Taken before the buffers move. The new buffer carries this bookmark, so positioning on it
  // finds the record it displaced. With 3 records and FActiveRecord 1, buffer 3 moves to 1 and the
  // old 1 and 2 become 2 and 3; if FBufferCount is 3, the last one drops into the spare place.
  const TBookmark OldCurrent = GetBookmark();
  // The spare buffer takes the active place; the records below move down.
  MoveBuffer(FBufferRecords, FActiveRecord);
  TRecordBuffer Buffer = ActiveBuffer();
  if (FBufferRecords == 0)
    Buffer = FBuffers[0];
  InitRecord(Buffer);
  if (FBufferRecords == 0)
    SetBookmarkFlag(Buffer, bfBOF);
  else
    SetBookmarkData(Buffer, OldCurrent);
  if (FBufferRecords < FBufferCount)
    ++FBufferRecords;
  FBOF = false;
  FEOF = false;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer Buffer = FBuffers[0];
  InitRecord(Buffer);
  // With bfEOF, SetCurrentRecord calls InternalLast, so GetPriorRecords reads backwards from the
  // end and stacks those records in front of the new one.
  SetBookmarkFlag(Buffer, bfEOF);
  FBufferRecords = 1;
  FActiveRecord = 0;
  FBOF = false;
  FEOF = false;
  GetPriorRecords();
  FActiveRecord = FBufferRecords - 1;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Post() {
  UpdateRecord();
  switch (FState) {
  case dsEdit:
  case dsInsert:
    DataEvent(deCheckBrowseMode);
    FireEvent(BeforePost);
    // Checked after BeforePost so that its handler can still fill in missing values. An error here
    // leaves the record in its editing state.
    for (TField *F : FFields.FList)
      if (F->Required() && !F->ReadOnly() && F->FieldKind() == fkData && F->IsNull())
        Error(QString::fromLatin1(DBText::FieldRequired).arg(F->DisplayName()));
    CheckOperation(&TDataSet::InternalPost, OnPostError);
    RowsChanged();
    SetState(dsBrowse);
    Resync(TResyncMode());
    FireEvent(AfterPost);
    break;
  case dsSetKey:
    SetState(dsBrowse);
    break;
  default:
    break;
  }
}

void TDataSet::Cancel() {
  switch (FState) {
  case dsEdit:
  case dsInsert: {
    DataEvent(deCheckBrowseMode);
    FireEvent(BeforeCancel);
    // Read before SetState overwrites it. An insert needs no InternalCancel here, since Resync
    // drops its buffer.
    const bool WasEdit = FState == dsEdit;
    UpdateCursorPos();
    if (WasEdit)
      InternalCancel();
    SetState(dsBrowse);
    Resync(TResyncMode());
    FireEvent(AfterCancel);
    break;
  }
  case dsSetKey:
    SetState(dsBrowse);
    break;
  default:
    break;
  }
}

void TDataSet::Delete() {
  CheckActive();
  // A record not yet stored is cancelled instead of deleted.
  if (FState == dsInsert || FState == dsSetKey) {
    Cancel();
    return;
  }
  if (FBufferRecords == 0)
    Error(QString::fromLatin1(DBText::DataSetEmpty));
  DataEvent(deCheckBrowseMode);
  FireEvent(BeforeDelete);
  DoBeforeScroll();
  CheckOperation(&TDataSet::InternalDelete, OnDeleteError);
  RowsChanged();
  SetState(dsBrowse);
  // Resync tries the current, then the next, then the prior record, so deleting the last row can
  // still land on one.
  Resync(TResyncMode());
  FireEvent(AfterDelete);
  DoAfterScroll();
}

// These three defaults refuse with DataSetReadOnly; a descendant that allows changes has to
// override them.
void TDataSet::InternalDelete() { Error(QString::fromLatin1(DBText::DataSetReadOnly)); }
void TDataSet::InternalPost() { Error(QString::fromLatin1(DBText::DataSetReadOnly)); }
void TDataSet::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
  (void)Buffer;
  (void)Append;
  Error(QString::fromLatin1(DBText::DataSetReadOnly));
}

void TDataSet::ClearFields() {
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
    Error(QString::fromLatin1(DBText::NotEditing));
  for (TField *F : FFields.FList)
    if (F->FieldKind() == fkData)
      F->Clear();
}

// Adds a row in one call without Post, so there is no required-field check and no OnPostError.
// Append affects only InternalAddRecord; the buffer is placed as in Insert either way.
void TDataSet::DoInsertAppendRecord(const std::vector<Variant> &Values, bool Append) {
  BeginInsertAppend();
  const TBookmark OldCurrent = GetBookmark();
  const bool WasEmpty = FBufferRecords == 0;
  MoveBuffer(FBufferRecords, FActiveRecord);
  TRecordBuffer Buffer = FBuffers[size_t(FActiveRecord)];
  InitRecord(Buffer);
  if (WasEmpty)
    SetBookmarkFlag(Buffer, bfBOF);
  else
    SetBookmarkData(Buffer, OldCurrent);
  if (FBufferRecords < FBufferCount)
    ++FBufferRecords;
  FBOF = false;
  FEOF = false;
  SetState(dsInsert);
  {
    bool Added = false;
    // Runs on success and on failure. Only a failure returns the cursor to the active buffer's
    // position; after success that would undo the place InternalAddRecord gave it.
    TScopeExit Browse([&] {
      SetState(dsBrowse);
      if (!Added)
        UpdateCursorPos();
      Resync(TResyncMode());
    });
    DoOnNewRecord();
    // Surplus values are ignored: 5 values for 3 fields give N = 3. Null and empty values are
    // skipped, so they cannot clear a default.
    const int N = std::min<int>(int(Values.size()), FieldCount());
    for (int I = 0; I < N; ++I) {
      const Variant &V = Values[size_t(I)];
      if (!VarIsNull(V) && !VarIsEmpty(V))
        FFields[I]->SetAsVariant(V);
    }
    FireEvent(BeforePost);
    InternalAddRecord(Buffer, Append);
    RowsChanged();
    Added = true;
  }
  FireEvent(AfterPost);
}

void TDataSet::InsertRecord(const std::vector<Variant> &Values) { DoInsertAppendRecord(Values, false); }
void TDataSet::AppendRecord(const std::vector<Variant> &Values) { DoInsertAppendRecord(Values, true); }
