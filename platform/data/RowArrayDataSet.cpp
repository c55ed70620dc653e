/*
 * Serves rows held by position to the TDataSet buffer machinery. Each record buffer ends in a tail
 * with the row's id, its position and a bookmark flag, and a bookmark is the raw bytes of that id.
 * FCurrent is the shared cursor: GetRecord steps it over rows the filter rejects and fills the
 * buffer from it, while bookmarks and buffers lead back to it through FindRow. It rests at -1
 * before the first row and at RowCount() after InternalLast.
 */
#include "platform/data/RowArrayDataSet.h"

#include <algorithm>
#include <cstring>

// Takes the id as the position itself, so the hint is not needed; an id outside the rows gives -1.
int64_t TRowArrayDataSet::FindRow(int64_t Id, int64_t Hint) const {
  (void)Hint;
  return Id >= 0 && Id < RowCount() ? Id : -1;
}

int64_t TRowArrayDataSet::BufferRow(const uint8_t *Buffer) const {
  const TBufferTail *T = Tail(Buffer);
  return T->Id == NoId ? -1 : FindRow(T->Id, T->Position);
}

// ---------------------------------------------------------------------------
// Record buffers

TRecordBuffer TRowArrayDataSet::AllocRecordBuffer() {
  // operator new aligns for the 64-bit fields of the tail.
  return new uint8_t[TailOffset() + sizeof(TBufferTail)]();
}

void TRowArrayDataSet::FreeRecordBuffer(TRecordBuffer &Buffer) {
  delete[] Buffer;
  Buffer = nullptr;
}

void TRowArrayDataSet::InternalInitRecord(TRecordBuffer Buffer) { memset(Buffer, 0, TailOffset() + sizeof(TBufferTail)); }

void TRowArrayDataSet::InitRecord(TRecordBuffer Buffer) {
  TDataSet::InitRecord(Buffer);
  TBufferTail *T = Tail(Buffer);
  // An Id of 0 would lead FindRow to the first row; BufferRow answers NoId with -1 instead.
  T->Id = NoId;
  T->Position = -1;
  T->Flag = bfInserted;
}

void TRowArrayDataSet::ClearCalcFields(TRecordBuffer Buffer) {
  // The calculated fields lie directly behind the record data, so the data and the tail stay
  // untouched.
  memset(Buffer + RecordDataSize(), 0, size_t(CalcFieldsSize()));
}

void TRowArrayDataSet::GetBookmarkData(TRecordBuffer Buffer, TBookmark &Bookmark) const {
  const int64_t Id = BufferId(Buffer);
  Bookmark = QByteArray(reinterpret_cast<const char *>(&Id), sizeof Id);
}

void TRowArrayDataSet::SetBookmarkData(TRecordBuffer Buffer, const TBookmark &Bookmark) {
  TBufferTail *T = Tail(Buffer);
  int64_t Id = NoId;
  // A bookmark of any other length leaves NoId, and the buffer then leads to no row.
  if (Bookmark.size() == sizeof Id)
    memcpy(&Id, Bookmark.constData(), sizeof Id);
  T->Id = Id;
  T->Position = -1;
}

TBookmarkFlag TRowArrayDataSet::GetBookmarkFlag(TRecordBuffer Buffer) const { return TBookmarkFlag(Tail(Buffer)->Flag); }

void TRowArrayDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) { Tail(Buffer)->Flag = uint8_t(Value); }

// ---------------------------------------------------------------------------
// The cursor

void TRowArrayDataSet::Fill(int64_t Position, TRecordBuffer Buffer) {
  FillRecord(Position, Buffer);
  TBufferTail *T = Tail(Buffer);
  T->Id = RowId(Position);
  T->Position = Position;
}

bool TRowArrayDataSet::EvaluateFilter(int64_t Position) {
  // Without a deciding filter, or for a position outside the rows, the answer is true; callers
  // check separately that the row exists.
  if (!FilterDecides() || Position < 0 || Position >= RowCount())
    return true;
  const TFilterExpression *Text = HasFilterText() ? &FilterExpression() : nullptr;
  // This overwrites TempBuffer(), so nothing a caller keeps there survives a filter test.
  Fill(Position, TempBuffer());
  TTempState Filtering(this, dsFilter);
  bool Accept = !Text || Text->Accepts();
  // The handler sees only rows the filter text accepted, with Accept already true, so it can only
  // narrow the result.
  if (Accept && OnFilterRecord()) {
    try {
      OnFilterRecord()(this, Accept);
    } catch (...) {
      InternalHandleException();
    }
  }
  return Accept;
}

TGetResult TRowArrayDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  TGetResult Result = grOK;
  const bool Filtering = FilterDecides();
  switch (GetMode) {
  case gmCurrent:
    if (FCurrent < 0 || !HasRow(FCurrent) || (Filtering && !IsAccepted(FCurrent)))
      Result = grError;
    break;
  case gmNext:
    // None left: the cursor stays on the last row.
    for (int64_t P = std::max<int64_t>(FCurrent, -1) + 1;; ++P) {
      if (!HasRow(P)) {
        FCurrent = RowCount() - 1;
        Result = grEOF;
        break;
      }
      if (!Filtering || IsAccepted(P)) {
        FCurrent = P;
        break;
      }
    }
    break;
  case gmPrior:
    // The clamp keeps the walk inside the rows if the cursor lies beyond RowCount().
    for (int64_t P = std::min(FCurrent, RowCount()) - 1;; --P) {
      if (P < 0) {
        // From -1 the next gmNext starts at row 0 again.
        FCurrent = -1;
        Result = grBOF;
        break;
      }
      if (HasRow(P) && (!Filtering || IsAccepted(P))) {
        FCurrent = P;
        break;
      }
    }
    break;
  }
  // Only grError raises; the end and the beginning are ordinary results for the caller.
  if (Result == grError && DoCheck)
    Error(NoRecordText());
  if (Result != grOK)
    return Result;
  Fill(FCurrent, Buffer);
  Tail(Buffer)->Flag = bfCurrent;
  GetCalcFields(Buffer);
  return grOK;
}

// Visits the accepted rows in order without moving FCurrent, until Visit returns false.
void TRowArrayDataSet::ForEachRecord(const std::function<bool()> &Visit) {
  CheckActive();
  if (ForwardOnly())
    Error(QString::fromLatin1(DBText::NotBidirectional));
  TRecordBuffer Buffer = TempBuffer();
  for (int64_t P = 0; HasRow(P); ++P) {
    // Tested before Fill, because EvaluateFilter loads its row into the same temp buffer.
    if (!IsAccepted(P))
      continue;
    Fill(P, Buffer);
    Tail(Buffer)->Flag = bfCurrent;
    GetCalcFields(Buffer);
    TTempState Reading(this, dsFilter);
    if (!Visit())
      break;
  }
}

void TRowArrayDataSet::InternalLast() {
  // The end of a stream is not known before it is read.
  if (ForwardOnly())
    Error(QString::fromLatin1(DBText::NotBidirectional));
  // One past the last row, so that gmPrior lands on it: with 5 rows the cursor is 5 and the walk
  // starts at 4.
  FCurrent = RowCount();
}

void TRowArrayDataSet::InternalSetToRecord(TRecordBuffer Buffer) {
  const int64_t P = BufferRow(Buffer);
  // A row that is gone or filtered out leaves the cursor where it was.
  if (P >= 0 && IsAccepted(P))
    FCurrent = P;
}

void TRowArrayDataSet::InternalGotoBookmark(const TBookmark &Bookmark) {
  int64_t Id = NoId;
  if (Bookmark.size() == sizeof Id)
    memcpy(&Id, Bookmark.constData(), sizeof Id);
  const int64_t P = Id == NoId ? -1 : FindRow(Id, -1);
  if (P >= 0 && IsAccepted(P))
    FCurrent = P;
}

bool TRowArrayDataSet::BookmarkValid(const TBookmark &Value) const {
  if (!IsCursorOpen() || Value.size() != sizeof(int64_t))
    return false;
  int64_t Id;
  memcpy(&Id, Value.constData(), sizeof Id);
  // A deleted record's bookmark leads nowhere: it is not valid any more.
  return Id != NoId && FindRow(Id, -1) >= 0;
}

// Orders by id; a bookmark of the wrong length sorts before a proper one, and two such are equal.
int TRowArrayDataSet::CompareBookmarks(const TBookmark &A, const TBookmark &B) const {
  const bool HasA = A.size() == sizeof(int64_t), HasB = B.size() == sizeof(int64_t);
  if (!HasA || !HasB)
    return HasA == HasB ? 0 : (HasA ? 1 : -1);
  int64_t IdA, IdB;
  memcpy(&IdA, A.constData(), sizeof IdA);
  memcpy(&IdB, B.constData(), sizeof IdB);
  return IdA < IdB ? -1 : (IdA > IdB ? 1 : 0);
}

int TRowArrayDataSet::RecNo() const {
  if (!IsCursorOpen())
    return -1;
  // Reading ahead for the buffers can leave FCurrent off the active record, so it is brought back
  // first.
  const_cast<TRowArrayDataSet *>(this)->UpdateCursorPos();
  const int64_t Count = RowCount();
  if (Count == 0)
    return 0;
  // Counts from 1 and includes rows the filter hides; with 5 rows, a cursor of -1 gives 1 and one
  // of 5 gives 5.
  return int(std::clamp<int64_t>(FCurrent, 0, Count - 1) + 1);
}

void TRowArrayDataSet::SetRecNo(int Value) {
  CheckBrowseMode();
  // A number outside 1 to RowCount() is ignored without an error.
  if (Value < 1 || Value > RowCount())
    return;
  ScrollTo(Value - 1);
}

void TRowArrayDataSet::ScrollTo(int64_t Position) {
  DoBeforeScroll();
  FCurrent = Position;
  // Reloads the record buffers around the new FCurrent; without it they would still hold the old
  // rows.
  Resync(TResyncMode());
  DoAfterScroll();
}
