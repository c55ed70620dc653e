// TDataSet: the buffer window, navigation and bookmarks.
//
// FBuffers[0 .. FBufferRecords - 1] hold consecutive records of the cursor, the
// current one at FActiveRecord; FBuffers[FBufferCount] is the spare that the
// next fetch goes into. FCurrentRecord is the buffer the descendant's cursor
// stands on (-1 when unknown, e.g. after a fetch that found nothing); before a
// relative fetch the cursor is brought back to the buffer it starts from.

#include "platform/data/DataSet.h"

#include "platform/data/DataSource.h"

#include <algorithm>

// Keeps a window of record buffers over the descendant's cursor and moves it. GetNextRecord and
// GetPriorRecord read one record into the buffer after the last used one and rotate it into place;
// MoveBy calls them only at the window's edges, while First, Last and Resync rebuild the window.
// Listeners hear of the result through DataEvent. FActiveRecord and FCurrentRecord are plain
// indexes, so code that shifts buffers or moves the cursor must adjust or reset them too.
void TDataSet::SetBufListSize(int Value) {
  if (Value == FBufferCount && int(FBuffers.size()) == Value + 1)
    return;
  if (Value == 0) {
    for (TRecordBuffer &B : FBuffers)
      FreeRecordBuffer(B);
    FBuffers.clear();
    if (FTempBuffer)
      FreeRecordBuffer(FTempBuffer);
    FTempBuffer = nullptr;
    FBufferCount = 0;
    FBufferRecords = 0;
    FActiveRecord = 0;
    FCurrentRecord = -1;
    return;
  }
  if (FBuffers.empty()) {
    FTempBuffer = AllocRecordBuffer();
    FBuffers.push_back(AllocRecordBuffer()); // the spare
    FBufferCount = 0;
  }
  // Shrinking keeps the active record inside the window: drop from the front
  // first when it lies beyond the new end.
  if (Value < FBufferCount && FBufferRecords > Value) {
    // Shrinking from 5 to 3 with FActiveRecord 4 gives Drop = 4 - 2 = 2: old buffers 2 to 4 become
    // 0 to 2 and the active record ends at 2.
    const int Drop = std::max(0, FActiveRecord - (Value - 1));
    for (int I = 0; I < Drop; ++I)
      MoveBuffer(0, FBufferCount);
    FActiveRecord -= Drop;
    // If the cursor stood on a dropped buffer its index is unknown now, and the next fetch has to
    // reposition it.
    FCurrentRecord = FCurrentRecord >= Drop ? FCurrentRecord - Drop : -1;
    FBufferRecords = std::min(FBufferRecords - Drop, Value);
    if (FCurrentRecord >= FBufferRecords)
      FCurrentRecord = -1;
  }
  const size_t Want = size_t(Value) + 1;
  while (FBuffers.size() > Want) {
    // The spare sits at the end; freed buffers come from just before it.
    FreeRecordBuffer(FBuffers[FBuffers.size() - 2]);
    FBuffers.erase(FBuffers.end() - 2);
  }
  while (FBuffers.size() < Want)
    FBuffers.insert(FBuffers.end() - 1, AllocRecordBuffer());
  FBufferCount = Value;
}

void TDataSet::SetBufferCount(int Value) {
  if (Value == FBufferCount)
    return;
  SetBufListSize(Value);
  if (!IsCursorOpen() || FInfoQuery)
    return;
  if (FBufferRecords > 0) {
    // Fills new room with following records first, then with earlier ones if the end comes too
    // soon. At FBOF there is nothing earlier to read.
    GetNextRecords();
    if (FBufferRecords < FBufferCount && !FBOF)
      GetPriorRecords();
  }
}

void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen())
    return;
  // A forward-only data set keeps no window of earlier records.
  int Count = 1;
  if (!FForwardOnly)
    for (TDataSource *Source : FDataSources)
      Count = std::max(Count, Source->MaxBufferCount());
  // Read before SetBufferCount allocates the buffers. On the first call FBufferRecords is 0, so
  // SetBufferCount fetches nothing and the first fill happens here.
  const bool WasEmpty = FBuffers.empty();
  SetBufferCount(Count);
  if (WasEmpty)
    GetNextRecords();
}

// Rotates the pointers and copies no record data: A B C D becomes B C D A for (0, 3) and D A B C
// for (3, 0). The caller must correct FActiveRecord and FCurrentRecord.
void TDataSet::MoveBuffer(int CurIndex, int NewIndex) {
  const auto At = FBuffers.begin();
  if (CurIndex < NewIndex)
    std::rotate(At + CurIndex, At + CurIndex + 1, At + NewIndex + 1);
  else if (CurIndex > NewIndex)
    std::rotate(At + NewIndex, At + CurIndex, At + CurIndex + 1);
}

// Expects the fetched record in FBuffers[0] and the cursor standing on it.
void TDataSet::ActivateBuffers() {
  FBufferRecords = 1;
  FActiveRecord = 0;
  FCurrentRecord = 0;
  FBOF = false;
  FEOF = false;
}

void TDataSet::ClearBuffers() {
  FBufferRecords = 0;
  FActiveRecord = 0;
  FCurrentRecord = -1;
  // Both flags set at once describe an empty data set.
  FBOF = true;
  FEOF = true;
}

// Index must name a buffer that holds a record. A buffer flagged bfBOF or bfEOF has no record to
// return to, so the cursor goes to that end instead.
void TDataSet::SetCurrentRecord(int Index) {
  if (FCurrentRecord == Index)
    return;
  TRecordBuffer Buffer = FBuffers[size_t(Index)];
  switch (GetBookmarkFlag(Buffer)) {
  case bfCurrent:
  case bfInserted:
    InternalSetToRecord(Buffer);
    break;
  case bfBOF:
    InternalFirst();
    break;
  case bfEOF:
    InternalLast();
    break;
  }
  FCurrentRecord = Index;
}

void TDataSet::UpdateCursorPos() {
  if (FBufferRecords > 0)
    SetCurrentRecord(FActiveRecord);
}

bool TDataSet::GetNextRecord() {
  TGetMode Mode = gmNext;
  if (FBufferRecords > 0) {
    SetCurrentRecord(FBufferRecords - 1);
    // The inserted record is not in the cursor yet: its successor is the
    // record the cursor stands on.
    if (FState == dsInsert && FCurrentRecord == FActiveRecord && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
      Mode = gmCurrent;
  }
  // FBufferRecords is at most FBufferCount, so this slot exists; in a full window it is the spare.
  const bool Ok = GetRecord(FBuffers[size_t(FBufferRecords)], Mode, true) == grOK;
  if (Ok) {
    if (FBufferRecords == 0) {
      ActivateBuffers();
    } else if (FBufferRecords < FBufferCount) {
      ++FBufferRecords;
    } else {
      // In a full window A B C with D fetched, the order becomes B C D A and A's buffer is the new
      // spare. FActiveRecord drops by one to follow its record, unless that was A itself.
      MoveBuffer(0, FBufferRecords);
      if (FActiveRecord > 0)
        --FActiveRecord;
    }
    FCurrentRecord = FBufferRecords - 1;
  } else {
    // A failed fetch leaves the cursor position unknown, so the index is forgotten and the next
    // fetch positions afresh.
    CursorPosChanged();
  }
  return Ok;
}

bool TDataSet::GetPriorRecord() {
  if (FBufferRecords > 0)
    SetCurrentRecord(0);
  const bool Ok = GetRecord(FBuffers[size_t(FBufferRecords)], gmPrior, true) == grOK;
  if (Ok) {
    if (FBufferRecords == 0) {
      ActivateBuffers();
    } else {
      // The new record goes in front, which moves the others up by one. In a full window the last
      // one lands in the spare, and the index is capped at the last buffer still in use.
      MoveBuffer(FBufferRecords, 0);
      if (FBufferRecords < FBufferCount)
        ++FBufferRecords;
      FActiveRecord = std::min(FActiveRecord + 1, FBufferRecords - 1);
    }
    FCurrentRecord = 0;
  } else {
    CursorPosChanged();
  }
  return Ok;
}

int TDataSet::GetNextRecords() {
  int Count = 0;
  // Stops once the window is full, so it only fills free buffers and does not scroll records out.
  while (FBufferRecords < FBufferCount && GetNextRecord())
    ++Count;
  return Count;
}

int TDataSet::GetPriorRecords() {
  int Count = 0;
  while (FBufferRecords < FBufferCount && GetPriorRecord())
    ++Count;
  return Count;
}

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  {
    // Listeners are told even if a fetch throws, as the old window is already gone. FBOF is set
    // again because ActivateBuffers cleared it.
    TScopeExit Changed([this] {
      FBOF = true;
      DataEvent(deDataSetChange);
    });
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  }
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  {
    TScopeExit Changed([this] {
      FEOF = true;
      DataEvent(deDataSetChange);
    });
    InternalLast();
    GetPriorRecord();
    GetPriorRecords();
    // Earlier records were stacked in front, so the last record has the highest index; max keeps 0
    // for an empty data set.
    FActiveRecord = std::max(FBufferRecords - 1, 0);
  }
  DoAfterScroll();
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// Returns the signed number of records moved, which can fall short of Distance. In a full window
// of 5 with FActiveRecord 3 and two records beyond it, MoveBy(5) takes one step inside, fetches
// two and then fails: the result is 3, Scrolled is 2 and FEOF is set. Reaching the last record
// does not set FEOF; trying to pass it does.
int TDataSet::MoveBy(int Distance) {
  CheckBrowseMode();
  int Result = 0;
  if ((Distance > 0 && !FEOF) || (Distance < 0 && !FBOF)) {
    FBOF = false;
    FEOF = false;
    DoBeforeScroll();
    // How far the window moved: data links shift their own windows by it.
    int Scrolled = 0;
    if (Distance > 0) {
      while (Distance > 0) {
        if (FActiveRecord < FBufferRecords - 1) {
          ++FActiveRecord;
        } else {
          const int Before = FBufferRecords;
          if (!GetNextRecord()) {
            FEOF = true;
            break;
          }
          // An unchanged count means a record fell out at the front. If the count grew, the
          // existing buffers kept their places and nothing scrolled.
          if (FBufferRecords == Before)
            ++Scrolled;
          FActiveRecord = FBufferRecords - 1;
        }
        --Distance;
        ++Result;
      }
    } else {
      while (Distance < 0) {
        if (FActiveRecord > 0) {
          --FActiveRecord;
        } else {
          if (!GetPriorRecord()) {
            FBOF = true;
            break;
          }
          // Counted even while the window grows, since a record put in front shifts the indexes of
          // the others.
          --Scrolled;
          FActiveRecord = 0;
        }
        ++Distance;
        --Result;
      }
    }
    DataEvent(deDataSetScroll, TDataEventInfo::Scrolled(Scrolled));
    DoAfterScroll();
  }
  return Result;
}

// Rebuilds the window around the cursor. rmExact raises an error if the current record is gone;
// otherwise the next or prior one takes its place, and if neither exists the window is emptied.
void TDataSet::Resync(TResyncMode Mode) {
  if (!IsCursorOpen() || FBuffers.empty())
    return;
  TRecordBuffer Spare = FBuffers[size_t(FBufferRecords)];
  if (Mode & rmExact) {
    CursorPosChanged();
    if (GetRecord(Spare, gmCurrent, true) != grOK)
      Error(QString::fromLatin1(DBText::RecordNotFound));
  } else if (GetRecord(Spare, gmCurrent, false) != grOK && GetRecord(Spare, gmNext, false) != grOK &&
             GetRecord(Spare, gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange);
    return;
  }
  // The number of records wanted ahead of the current one: 5 of 11 buffers with rmCenter,
  // otherwise the old index, so the record keeps its row. It must be read before ActivateBuffers
  // sets FActiveRecord to 0.
  int Count = (Mode & rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
  MoveBuffer(FBufferRecords, 0);
  ActivateBuffers();
  TScopeExit Changed([this] { DataEvent(deDataSetChange); });
  while (Count > 0 && GetPriorRecord())
    --Count;
  GetNextRecords();
  // Uses buffers left free when the end of the data was near.
  GetPriorRecords();
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  FireEvent(BeforeRefresh);
  // The refresh starts from the active record, wherever earlier fetches left the cursor.
  UpdateCursorPos();
  InternalRefresh();
  FilterChanged();
  Resync(TResyncMode());
  FireEvent(AfterRefresh);
}

// ---------------------------------------------------------------------------
// Bookmarks

TBookmark TDataSet::GetBookmark() const {
  TBookmark Result;
  // An empty data set or a record still being inserted gives an empty bookmark, which GotoBookmark
  // ignores.
  if (FBufferRecords > 0 && FActiveRecord < FBufferRecords && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
    GetBookmarkData(ActiveBuffer(), Result);
  return Result;
}

void TDataSet::GotoBookmark(const TBookmark &Value) {
  if (Value.isEmpty())
    return;
  // Runs before the validity test because posting a pending edit can change the rows.
  CheckBrowseMode();
  if (!BookmarkValid(Value))
    Error(QString::fromLatin1(DBText::RecordNotFound));
  DoBeforeScroll();
  UpdateCursorPos();
  InternalGotoBookmark(Value);
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark &Value) const {
  (void)Value;
  // Until a descendant overrides this, GotoBookmark raises RecordNotFound for a bookmark that is
  // not empty.
  return false;
}

int TDataSet::CompareBookmarks(const TBookmark &A, const TBookmark &B) const {
  if (A.isEmpty() && B.isEmpty())
    return 0;
  if (A.isEmpty())
    return -1;
  if (B.isEmpty())
    return 1;
  // Empty bookmarks sort first. The result follows record order only where the bookmark values
  // themselves do.
  return A < B ? -1 : (B < A ? 1 : 0);
}
