#pragma once
// The data source joins a data set to data-aware controls: it relays the data
// set's data events to its data links and fires OnDataChange, OnStateChange and
// OnUpdateData. A data link is a control's view of the data set: whether it is
// active, which record of its window is current (ActiveRecord), how many
// records it shows (BufferCount), and hooks for each kind of change.

#include "platform/classes/Component.h"
#include "platform/classes/Object.h"
#include "platform/data/DB.h"

#include <functional>
#include <vector>

class TDataSet;
class TDataLink;
class TField;

using TDataChangeEvent = std::function<void(TObject *Sender, TField *Field)>;

class TDataSource : public TComponent {
  Q_OBJECT

public:
  explicit TDataSource(TComponent *AOwner = nullptr);
  ~TDataSource() override;

  TDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet *Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool AutoEdit() const { return FAutoEdit; }
  void SetAutoEdit(bool Value) { FAutoEdit = Value; }
  // The data set's state; dsInactive without an enabled data set.
  TDataSetState State() const { return FState; }
  // Puts the data set in edit state when AutoEdit and browsing.
  void Edit();
  bool IsLinkedTo(const TDataSet *DataSet) const;
  int LinkCount() const { return int(FLinks.size()); }

  TDataChangeEvent OnDataChange;
  TNotifyEvent OnStateChange;
  TNotifyEvent OnUpdateData;

protected:
  void Notification(TComponent *AComponent, TOperation Operation) override;

private:
  friend class TDataSet;
  friend class TDataLink;
  void AddDataLink(TDataLink *Link);
  void RemoveDataLink(TDataLink *Link);
  void DataEvent(TDataEvent Event, TDataEventInfo Info);
  void NotifyDataLinks(TDataEvent Event, TDataEventInfo Info);
  void NotifyLinkTypes(TDataEvent Event, TDataEventInfo Info, bool LinkType);
  void SetState(TDataSetState Value);
  void UpdateState();
  int MaxBufferCount() const;
  // Whether anyone hears a move of the data set (a scroll or the check before one).
  bool HearsMove(TDataEvent Event) const {
    return FState != dsInactive && (FMoveLinks > 0 || (Event == deDataSetScroll && OnDataChange));
  }

  TDataSet *FDataSet = nullptr;
  std::vector<TDataLink *> FLinks;
  int FMoveLinks = 0; // links that hear moves (not SetMovesIgnored)
  TDataSetState FState = dsInactive;
  bool FEnabled = true;
  bool FAutoEdit = true;
};

class TDataLink {
public:
  TDataLink();
  virtual ~TDataLink();
  TDataLink(const TDataLink &) = delete;
  TDataLink &operator=(const TDataLink &) = delete;

  TDataSource *DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource *Value);
  TDataSet *DataSet() const;
  bool Active() const { return FActive; }
  bool Editing() const { return FEditing; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  // The current record's place in this link's window (0 .. BufferCount - 1).
  int ActiveRecord() const;
  // Moves the data set's current record within this link's window (painting a
  // row reads its fields, then moves back).
  void SetActiveRecord(int Value);
  int BufferCount() const { return FBufferCount; }
  void SetBufferCount(int Value);
  // Records available in the window (at most BufferCount).
  int RecordCount() const;
  // A link whose data source its control must not change (a data-control
  // grid's panels).
  bool DataSourceFixed() const { return FDataSourceFixed; }
  void SetDataSourceFixed(bool Value) { FDataSourceFixed = Value; }
  bool Edit();
  void UpdateRecord();
  bool Eof() const;
  bool Bof() const;
  int MoveBy(int Distance);

protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int Distance) { (void)Distance; DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void FocusControl(TField *Field) { (void)Field; }
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField *Field) { (void)Field; }
  virtual void UpdateData() {}
  // Every event of the data source; a link that listens for codes (Info.Code)
  // overrides it and calls the base.
  virtual void DataEvent(TDataEvent Event, TDataEventInfo Info);
  // Said once, before the link is bound, by a link that shows no window of records,
  // does nothing when the data set moves and edits nothing (a list that keeps a copy
  // of the records): its source spares it every scroll and every check before a move
  // (deCheckBrowseMode), so a walk over the records costs it nothing. Its
  // ActiveRecord and RecordCount then mean nothing.
  void SetMovesIgnored() { FMovesIgnored = true; }

private:
  friend class TDataSource;
  void SetActive(bool Value);
  void SetEditing(bool Value);
  void UpdateState();
  void UpdateRange();
  int FirstRecordLimit() const;

  TDataSource *FDataSource = nullptr;
  int FFirstRecord = 0;
  int FBufferCount = 1;
  bool FActive = false;
  bool FEditing = false;
  bool FReadOnly = false;
  bool FUpdating = false;
  bool FDataSourceFixed = false;
  bool FMovesIgnored = false;
};
