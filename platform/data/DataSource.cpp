/*
 * Carries the events of one data set to the links of its controls. Events enter at
 * TDataSource::DataEvent, pass to the links through NotifyDataLinks and then reach the source's
 * own handlers; a link turns them into its virtual hooks. State is pulled, not passed: a source
 * reads it from its data set, a link from its source, and both report only a difference. Links
 * also keep a window over the buffered records, all measured against the data set's one
 * FActiveRecord. Source and link hold plain pointers to each other, so each destructor has to undo
 * the connection.
 */
#include "platform/data/DataSource.h"

#include "platform/data/DataSet.h"

#include <QVarLengthArray>

#include <algorithm>

// ---------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TComponent *AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  // The data set goes first, so the links turn inactive while they are still attached.
  SetDataSet(nullptr);
  // SetDataSource(nullptr) takes the link out of FLinks through RemoveDataLink, which is what ends
  // the loop.
  while (!FLinks.empty())
    FLinks.back()->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet *Value) {
  if (Value == FDataSet)
    return;
  if (FDataSet) {
    FDataSet->RemoveDataSource(this);
    FDataSet->RemoveFreeNotification(this);
  }
  FDataSet = Value;
  if (FDataSet) {
    FDataSet->FreeNotification(this);
    FDataSet->AddDataSource(this);
  }
  // Runs last, so that the links take their state from the new data set and not from the old one.
  UpdateState();
}

void TDataSource::SetEnabled(bool Value) {
  FEnabled = Value;
  UpdateState();
}

bool TDataSource::IsLinkedTo(const TDataSet *DataSet) const { return FDataSet == DataSet; }

void TDataSource::Edit() {
  // A state of dsBrowse implies a data set, since UpdateState gives dsInactive without one.
  if (FAutoEdit && FState == dsBrowse)
    FDataSet->Edit();
}

void TDataSource::Notification(TComponent *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) {
    // Still whole here: a data set destroyed without Free has detached its
    // sources itself before this notification comes.
    FDataSet->RemoveDataSource(this);
    // Cleared before UpdateState, which would otherwise ask the departing data set for its state.
    FDataSet = nullptr;
    UpdateState();
  }
}

void TDataSource::AddDataLink(TDataLink *Link) {
  FLinks.push_back(Link);
  // The flag is counted here and again on removal, so it must not change while the link is
  // attached.
  FMoveLinks += Link->FMovesIgnored ? 0 : 1;
  Link->UpdateState();
  if (FDataSet)
    FDataSet->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink *Link) {
  const auto Gone = std::remove(FLinks.begin(), FLinks.end(), Link);
  // A link that was not in the list leaves the count as it is.
  if (Gone != FLinks.end() && !Link->FMovesIgnored)
    --FMoveLinks;
  FLinks.erase(Gone, FLinks.end());
  if (FDataSet)
    FDataSet->UpdateBufferCount();
}

int TDataSource::MaxBufferCount() const {
  int Count = 1;
  for (const TDataLink *Link : FLinks)
    Count = std::max(Count, Link->BufferCount());
  return Count;
}

void TDataSource::SetState(TDataSetState Value) {
  if (FState == Value)
    return;
  FState = Value;
  // After a change the links hear deUpdateState twice, here and from UpdateState. The second finds
  // nothing to do in the base link, as SetActive and SetEditing return on equal values.
  NotifyDataLinks(deUpdateState, {});
  if (OnStateChange)
    OnStateChange(this);
}

void TDataSource::UpdateState() {
  SetState(FEnabled && FDataSet ? FDataSet->State() : dsInactive);
  // Links follow even when the state is the same (a new link, a new data set).
  NotifyDataLinks(deUpdateState, {});
}

void TDataSource::NotifyDataLinks(TDataEvent Event, TDataEventInfo Info) {
  // A copy, as a link may go while the others hear; on the stack, as every move of the
  // data set comes here.
  const bool Move = Event == deDataSetScroll || Event == deCheckBrowseMode;
  const QVarLengthArray<TDataLink *, 16> Links(FLinks.begin(), FLinks.end());
  for (TDataLink *Link : Links)
    if (!Move || !Link->FMovesIgnored)
      Link->DataEvent(Event, Info);
}

void TDataSource::DataEvent(TDataEvent Event, TDataEventInfo Info) {
  // Handled ahead of the inactive test, because this is the event that brings a source out of
  // dsInactive.
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (FState == dsInactive)
    return;
  // A walk over the records ends here when no link hears moves and, for a scroll, OnDataChange is
  // not set either.
  if ((Event == deCheckBrowseMode || Event == deDataSetScroll) && !HearsMove(Event))
    return;
  NotifyDataLinks(Event, Info);
  switch (Event) {
  case deFieldChange:
    if (OnDataChange)
      OnDataChange(this, Info.Field);
    break;
  case deRecordChange:
  case deDataSetChange:
  case deDataSetScroll:
  case deLayoutChange:
    if (OnDataChange)
      OnDataChange(this, nullptr);
    break;
  case deUpdateRecord:
    if (OnUpdateData)
      OnUpdateData(this);
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------------------
// TDataLink

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  // The derived part of the link is already destroyed, so its hooks can no longer be reached; only
  // the source is told.
  if (FDataSource)
    FDataSource->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource *Value) {
  if (Value == FDataSource)
    return;
  if (FDataSource) {
    // The link goes inactive first, so moving it between two active sources
    // reports both changes.
    FDataSource->RemoveDataLink(this);
    FDataSource = nullptr;
    UpdateState();
  }
  FDataSource = Value;
  if (FDataSource)
    FDataSource->AddDataLink(this);
  UpdateState();
}

TDataSet *TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool Value) {
  FReadOnly = Value;
  UpdateState();
}

void TDataLink::UpdateState() {
  const TDataSetState State = FDataSource ? FDataSource->State() : dsInactive;
  SetActive(State != dsInactive);
  // A read-only link stays out of editing even when another control has put the data set in an
  // edit state.
  SetEditing((State == dsEdit || State == dsInsert || State == dsSetKey) && !FReadOnly);
}

void TDataLink::SetActive(bool Value) {
  if (FActive == Value)
    return;
  FActive = Value;
  // The window is placed before ActiveChanged, so the hook can already use ActiveRecord and
  // RecordCount.
  if (Value)
    UpdateRange();
  else
    FFirstRecord = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
  if (FEditing == Value)
    return;
  FEditing = Value;
  EditingChanged();
}

void TDataLink::UpdateRange() {
  TDataSet *DS = DataSet();
  if (!DS)
    return;
  // The window keeps the active record inside it and starts no earlier than
  // needed. Plain values: std::clamp and std::max hand back references.
  const int Active = DS->FActiveRecord;
  // With 5 rows and active record 7, Lo is 3 and Hi is 7: a window starting at 0 moves to 3, one
  // at 9 moves to 7, and one at 5 stays.
  const int Lo = Active - FBufferCount + 1 > 0 ? Active - FBufferCount + 1 : 0;
  const int Hi = Active > Lo ? Active : Lo;
  if (FFirstRecord < Lo)
    FFirstRecord = Lo;
  else if (FFirstRecord > Hi)
    FFirstRecord = Hi;
}

int TDataLink::ActiveRecord() const {
  TDataSet *DS = DataSet();
  return FActive && DS ? DS->FActiveRecord - FFirstRecord : 0;
}

void TDataLink::SetActiveRecord(int Value) {
  TDataSet *DS = DataSet();
  if (!FActive || !DS)
    return;
  const int Index = FFirstRecord + Value;
  // A row outside the buffered records is ignored, and the window itself does not move.
  if (Index >= 0 && Index < DS->FBufferRecords)
    DS->FActiveRecord = Index;
}

void TDataLink::SetBufferCount(int Value) {
  Value = std::max(1, Value);
  if (FBufferCount == Value)
    return;
  FBufferCount = Value;
  if (TDataSet *DS = DataSet()) {
    // The data set hears of the new count first, so UpdateRange works with the active record as it
    // is afterwards.
    DS->UpdateBufferCount();
    if (FActive)
      UpdateRange();
  }
}

int TDataLink::RecordCount() const {
  TDataSet *DS = DataSet();
  if (!FActive || !DS)
    return 0;
  // With 10 buffered records and a window of 5 rows starting at 7, only 3 are shown.
  const int Shown = DS->FBufferRecords - FFirstRecord;
  return Shown < 0 ? 0 : (Shown > FBufferCount ? FBufferCount : Shown);
}

bool TDataLink::Edit() {
  if (!FReadOnly && FDataSource)
    FDataSource->Edit();
  // True also when the data set was being edited before the call, as the answer is the link's own
  // flag.
  return FEditing;
}

void TDataLink::UpdateRecord() {
  // While the control writes its value, FUpdating keeps DataEvent from sending field and record
  // changes back to it.
  TValueScope<bool> Updating(FUpdating, true);
  UpdateData();
}

bool TDataLink::Eof() const {
  TDataSet *DS = DataSet();
  // The data set's end is not enough: the active record must also be on the last filled row of
  // this window.
  return !FActive || !DS || (DS->Eof() && ActiveRecord() == RecordCount() - 1);
}

bool TDataLink::Bof() const {
  TDataSet *DS = DataSet();
  return !FActive || !DS || DS->Bof();
}

int TDataLink::MoveBy(int Distance) {
  TDataSet *DS = DataSet();
  return FActive && DS ? DS->MoveBy(Distance) : 0;
}

void TDataLink::DataEvent(TDataEvent Event, TDataEventInfo Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive)
    return;
  switch (Event) {
  case deFieldChange:
  case deRecordChange:
    if (!FUpdating)
      RecordChanged(Event == deFieldChange ? Info.Field : nullptr);
    break;
  case deDataSetChange:
  case deDataSetScroll:
  case deLayoutChange: {
    // The scroll distance is taken off the window start first, and the hook hears what UpdateRange
    // had to add back. With start 4 and distance 1, Before is 3; if the active record forces the
    // start to 4 again, the rows scrolled by 1. Before may be negative until UpdateRange lifts it.
    const int Before = FFirstRecord - (Event == deDataSetScroll ? Info.Distance : 0);
    FFirstRecord = Before;
    UpdateRange();
    if (Event == deDataSetScroll)
      DataSetScrolled(FFirstRecord - Before);
    else if (Event == deLayoutChange)
      LayoutChanged();
    else
      DataSetChanged();
    break;
  }
  case deUpdateRecord:
    UpdateRecord();
    break;
  case deCheckBrowseMode:
    CheckBrowseMode();
    break;
  case deFocusControl:
    FocusControl(Info.Field);
    break;
  default:
    break;
  }
}
