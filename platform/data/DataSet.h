#pragma once
// The data set: a cursor over records with a state machine (browse, edit,
// insert, ...), field objects bound to its columns, navigation, bookmarks,
// filtering, Locate and Lookup, calculated fields, events and data links.
//
// Descendants supply the records through the record-buffer interface below
// (AllocRecordBuffer, GetRecord, InternalFirst, InternalPost, GetFieldData,
// ...). The data set keeps a window of record buffers: data links that show
// several records at once (grids) ask for a buffer count; a plain cursor uses
// one buffer. ActiveBuffer is the current record's buffer.
//
// Record buffers are plain bytes laid out by the descendant: its record data,
// then the calculated-fields area (CalcFieldsSize bytes: per calculated or
// lookup field one flag byte at the field's Offset, then its native value),
// then whatever the descendant keeps for bookmarks.

#include "platform/classes/Component.h"
#include "platform/classes/Object.h"
#include "platform/data/DB.h"
#include "platform/data/FieldDefs.h"
#include "platform/data/Fields.h"
#include "platform/data/FilterExpression.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/Variant.h"

#include <functional>
#include <memory>
#include <vector>

class TDataSource;
class TDataSet;

using TDataSetNotifyEvent = std::function<void(TDataSet *DataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet *DataSet, EDatabaseError &E, TDataAction &Action)>;
using TFilterRecordEvent = std::function<void(TDataSet *DataSet, bool &Accept)>;

// The fields of a data set in field order (not owned: a field belongs to its
// owner component, default fields to the data set).
class TFields {
public:
  explicit TFields(TDataSet *DataSet) : FDataSet(DataSet) {}
  int Count() const { return int(FList.size()); }
  TField *Fields(int Index) const;
  TField *operator[](int Index) const { return Fields(Index); }
  TField *FindField(const QString &Name) const;
  TField *FieldByName(const QString &Name) const;
  TField *FieldByNumber(int FieldNo) const;
  int IndexOf(const TField *Field) const;
  TDataSet *DataSet() const { return FDataSet; }

private:
  friend class TDataSet;
  friend class TField;
  void Add(TField *Field);
  void Remove(TField *Field);
  void SetFieldIndex(TField *Field, int Index);
  TDataSet *FDataSet;
  std::vector<TField *> FList;
};

class TDataSet : public TComponent {
  Q_OBJECT
  Q_PROPERTY(bool Active READ Active WRITE SetActive)
  Q_PROPERTY(bool AutoCalcFields READ AutoCalcFields WRITE SetAutoCalcFields)
  Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
  Q_CLASSINFO("default:Active", "false")
  Q_CLASSINFO("default:AutoCalcFields", "true")
  Q_CLASSINFO("default:Filtered", "false")

public:
  explicit TDataSet(TComponent *AOwner = nullptr);
  ~TDataSet() override;

  // Opening and closing.
  bool Active() const { return FState != dsInactive && FState != dsOpening; }
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return FState; }
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  bool CanModify() const { return GetCanModify(); }

  // Navigation. Bof: on the first record after First or a Prior that could not
  // move; Eof: the same at the end. An empty data set is both.
  void First();
  void Last();
  void Next();
  void Prior();
  // Moves by Distance records; returns how many it moved (negative backwards).
  int MoveBy(int Distance);
  bool Bof() const { return FBOF; }
  bool Eof() const { return FEOF; }
  bool IsEmpty() const { return FActiveRecord >= FBufferRecords; }
  virtual int RecordCount() const { return -1; }
  virtual int RecNo() const { return -1; }
  virtual void SetRecNo(int Value) { (void)Value; }
  void Refresh();

  // Editing.
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  // A new record with the values in field order (a Null or Empty element
  // leaves its field alone), posted at once.
  void InsertRecord(const std::vector<Variant> &Values);
  void AppendRecord(const std::vector<Variant> &Values);
  // Posts or cancels a pending edit (an edit without changes is cancelled).
  void CheckBrowseMode();
  // Asks the data links to write their pending edits into the fields.
  void UpdateRecord();
  void ClearFields();

  // Bookmarks.
  TBookmark GetBookmark() const;
  TBookmark Bookmark() const { return GetBookmark(); }
  void SetBookmark(const TBookmark &Value) { GotoBookmark(Value); }
  // Raises "Record not found" when the bookmark's record is gone.
  void GotoBookmark(const TBookmark &Value);
  virtual bool BookmarkValid(const TBookmark &Value) const;
  virtual int CompareBookmarks(const TBookmark &A, const TBookmark &B) const;

  // Controls.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }
  bool HasDataSources() const { return !FDataSources.empty(); }

  // Opens for one pass front to back. A data set that can (a query) then reads
  // its rows as they come and keeps only the latest, so a result of any size
  // takes the memory of one row; going back (Prior, Last, bookmarks, First once
  // the first row is gone) raises. Data links see one record. Other data sets
  // open as usual. The mode lasts until the data set closes.
  void OpenForwardOnly();
  bool ForwardOnly() const { return FForwardOnly; }

  // Filtering.
  bool Filtered() const { return FFiltered; }
  // An open data set re-reads from its first record when filtering changes.
  virtual void SetFiltered(bool Value);
  const TFilterRecordEvent &OnFilterRecord() const { return FOnFilterRecord; }
  virtual void SetOnFilterRecord(const TFilterRecordEvent &Value);
  // The filter text (FilterExpression.h): while Filtered, a row-array data set
  // shows the records it accepts that OnFilterRecord accepts too. A text that
  // cannot be read (or, on an open data set, names no field of it) raises
  // EDatabaseError naming the position, and the filter in force stays.
  const QString &Filter() const { return FFilterText; }
  void SetFilter(const QString &Value);
  TFilterOptions FilterOptions() const { return FFilterOptions; }
  void SetFilterOptions(TFilterOptions Value);

  // Searching. KeyFields is a ";"-list; several fields take a variant array.
  virtual bool Locate(const QString &KeyFields, const Variant &KeyValues, TLocateOptions Options);
  virtual Variant Lookup(const QString &KeyFields, const Variant &KeyValues, const QString &ResultFields);
  // Reads every record the cursor shows, in its order, without moving the
  // cursor: Bof, Eof, the current record, the state and the records data links
  // see stay as they are, and no data event is sent. Visit sees each record
  // through the fields (calculated and lookup fields computed) and returns
  // False to stop; it must not move, search or change this data set. A
  // forward-only data set raises.
  virtual void ForEachRecord(const std::function<bool()> &Visit);
  // Counts the changes of the records the cursor shows: opened or closed, a
  // record posted or deleted, refreshed, the filter changed, and what
  // descendants add (another order, rows fetched, a change made through a
  // second cursor). A control that keeps a copy of the records reads them
  // again only when this moved, never on a scroll.
  virtual uint64_t RowsVersion() const { return FRowsVersion; }

  // Fields.
  TFields &Fields() { return FFields; }
  const TFields &Fields() const { return FFields; }
  int FieldCount() const { return FFields.Count(); }
  TField *FieldByName(const QString &Name) const { return FFields.FieldByName(Name); }
  TField *FindField(const QString &Name) const { return FFields.FindField(Name); }
  // Several fields of a ";"-list; raises the field-not-found error for a missing one.
  std::vector<TField *> GetFieldList(const QString &Names) const;
  TFieldDefs &FieldDefs() { return FFieldDefs; }
  // The aggregate fields (kind fkAggregate), kept apart from Fields.
  TFields &AggFields() { return FAggFields; }
  const TFields &AggFields() const { return FAggFields; }
  // The value of an aggregate field; Null in the base (no data set computes
  // aggregates unless it says so).
  virtual Variant AggregateValue(const TField *Field) const;
  // The field class a field definition of Type creates (the hook of data sets
  // with field classes of their own); DefaultFieldClass in the base.
  virtual TFieldFactory GetFieldClass(TFieldType Type) const { return DefaultFieldClass(Type); }
  // The data sets linked to this one as details (through a detail data link
  // on one of its data sources), in the order of the sources and their links.
  std::vector<TDataSet *> GetDetailDataSets() const;
  // True while the fields were made from the definitions at open.
  bool DefaultFields() const { return FDefaultFields; }
  bool AutoCalcFields() const { return FAutoCalcFields; }
  void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }
  int CalcFieldsSize() const { return FCalcFieldsSize; }
  virtual bool IsSequenced() const { return true; }
  virtual bool GetBlobData(const TField *Field, QByteArray &Value) const;
  // Writes a blob or memo field's whole value (nil: Null) into the record
  // being edited; data sets that hold no blobs raise "Field '%s' cannot be
  // modified".
  virtual void SetBlobData(TField *Field, const QByteArray *Value);
  // The text of a memo field's bytes: Windows-1250 unless the data set's
  // source says otherwise.
  virtual QString MemoText(const TField *Field, const QByteArray &Bytes) const;
  // The values a data field may hold when its column lists them (an ENUM or SET column);
  // nil when any text goes (the default).
  virtual const TFieldValueList *FieldValueList(const TField *Field);

  // Events.
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;
  TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;

  // Field access for the field objects: the value of the buffer the current
  // state selects. GetFieldData(Field, nullptr) only reports whether there is one.
  virtual bool GetFieldData(const TField *Field, void *Buffer) const = 0;
  virtual void SetFieldData(TField *Field, const void *Buffer) = 0;
  // Sends a data event to the data sources and their links.
  void DataEvent(TDataEvent Event, TDataEventInfo Info = {});
  // Where the field's value lies in the record buffers (TFieldReader). The
  // default knows the calculated-fields area and leaves data fields to
  // GetFieldData.
  virtual TFieldAccess FieldAccess(const TField *Field) const;
  // The buffer of the current record (nil when there is none).
  TRecordBuffer ActiveBuffer() const {
    return FBufferRecords > 0 ? FBuffers[size_t(FActiveRecord)] : nullptr;
  }

protected:
  // --- the record-buffer interface of descendants ---
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer &Buffer) = 0;
  virtual void InitRecord(TRecordBuffer Buffer);
  virtual void InternalInitRecord(TRecordBuffer Buffer) = 0;
  // Fetches into Buffer the current, next or prior record of the cursor.
  virtual TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) = 0;
  virtual int GetRecordSize() const = 0;
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalSetToRecord(TRecordBuffer Buffer) = 0;
  virtual void InternalGotoBookmark(const TBookmark &Bookmark) = 0;
  virtual void GetBookmarkData(TRecordBuffer Buffer, TBookmark &Bookmark) const = 0;
  virtual void SetBookmarkData(TRecordBuffer Buffer, const TBookmark &Bookmark) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const = 0;
  virtual void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) = 0;
  virtual void InternalAddRecord(TRecordBuffer Buffer, bool Append);
  virtual void InternalDelete();
  virtual void InternalPost();
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalCancel() {}
  virtual void InternalRefresh() {}
  // The records shown changed in a way the base does not see (RowsVersion).
  void RowsChanged() { ++FRowsVersion; }
  // The filter changed: its text, options or handler, Filtered, or a Refresh
  // (after which a handler's verdicts are asked again). Verdicts a descendant
  // keeps are stale; the base counts a change of the rows shown.
  virtual void FilterChanged() { RowsChanged(); }
  // Called when an exception escapes an event handler the model reports.
  virtual void InternalHandleException();
  virtual void ClearCalcFields(TRecordBuffer Buffer) { (void)Buffer; }
  virtual bool GetCanModify() const { return true; }
  virtual void OpenCursor(bool InfoQuery);
  // True when the data set can read its rows forward only (OpenForwardOnly).
  virtual bool CanReadForwardOnly() const { return false; }
  virtual void CloseCursor();
  virtual void DoOnNewRecord();
  // Default fields: one per definition, except unknown and object types and
  // hidden columns (unless FieldDefs().HiddenFields()).
  virtual void CreateFields();
  virtual void DestroyFields();
  virtual void BindFields(bool Binding);
  // Whether a persistent field may read a column of Def's type (it may adjust
  // Def to the field); by default the types must be equal (fixed and
  // variable-length strings aside).
  virtual bool CheckFieldCompatibility(TField *Field, TFieldDef *Def);
  // Runs one of the data set's own events (BeforeOpen, AfterPost, ...; a
  // descendant tells which by its address) when it is assigned.
  virtual void FireEvent(const TDataSetNotifyEvent &Event);
  virtual void InitFieldDefs();
  virtual void InitFieldDefsFromFields();
  // Computes the lookup fields, then OnCalcFields, for Buffer (state dsCalcFields).
  virtual void CalculateFields(TRecordBuffer Buffer);
  // Runs OnCalcFields in the state dsInternalCalc for Buffer, where the handler
  // gives the internally calculated fields (fkInternalCalc) their values. A data
  // field's change calls it; data sets that keep such values with the record
  // call it before they store the record.
  virtual void RefreshInternalCalcFields(TRecordBuffer Buffer);

  // Helpers for descendants.
  void CheckActive() const;
  void CheckInactive() const;
  void CheckBrowseModeOrInactive();
  void SetState(TDataSetState Value);
  TDataSetState SetTempState(TDataSetState Value);
  void RestoreState(TDataSetState Value);
  // SetTempState now, RestoreState at the end of the scope.
  class TTempState {
  public:
    TTempState(TDataSet *DataSet, TDataSetState State) : FDataSet(DataSet), FOld(DataSet->SetTempState(State)) {}
    TTempState(const TTempState &) = delete;
    TTempState &operator=(const TTempState &) = delete;
    ~TTempState() { FDataSet->RestoreState(FOld); }

  private:
    TDataSet *FDataSet;
    TDataSetState FOld;
  };
  void Resync(TResyncMode Mode);
  void CursorPosChanged() { FCurrentRecord = -1; }
  void UpdateCursorPos();
  void ClearBuffers();
  void GetCalcFields(TRecordBuffer Buffer);
  TRecordBuffer CalcBuffer() const { return FCalcBuffer; }
  // The buffer fields read and write in the current state: the active buffer
  // when browsing (nil when empty), editing or setting a new value, the
  // calculation buffer while calculating, the temporary buffer while filtering
  // or searching; nil in other states (fields read as NULL).
  TRecordBuffer StateBuffer() const {
    switch (FState) {
    case dsBrowse: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue: return ActiveBuffer();
    case dsCalcFields:
    case dsInternalCalc: return FCalcBuffer;
    case dsFilter: return FTempBuffer;
    default: return nullptr;
    }
  }
  TRecordBuffer TempBuffer() const { return FTempBuffer; }
  // The calculated-fields area of a buffer (after GetRecordSize() bytes).
  bool GetCalcFieldData(const uint8_t *CalcArea, const TField *Field, void *Buffer) const;
  void SetCalcFieldData(uint8_t *CalcArea, const TField *Field, const void *Buffer);
  // Raises EDatabaseError for the model's text (the component's name first).
  [[noreturn]] void Error(const QString &Message) const { DatabaseError(Message, this); }
  bool InfoQuery() const { return FInfoQuery; }
  bool IsDestroying() const { return FDestroying; }
  // Closes without events while the descendant part still exists; the
  // destructors of descendants that open a cursor call it first.
  void CloseOnDestroy();
  // A filter text is set.
  bool HasFilterText() const { return !FFilterText.isEmpty(); }
  // The filter text compiled for the open data set's fields (made on first
  // use after opening, kept until the data set closes).
  const TFilterExpression &FilterExpression();
  // Fields matching KeyValues (a single value or an array) as Locate does.
  bool RecordMatches(const std::vector<TField *> &Fields, const Variant &KeyValues, TLocateOptions Options) const;
  int BufferCount() const { return FBufferCount; }
  int ActiveRecord() const { return FActiveRecord; }
  void DoBeforeScroll();
  void DoAfterScroll();
  void Notification(TComponent *AComponent, TOperation Operation) override;
  void Loaded() override;

private:
  friend class TDataSource;
  friend class TDataLink;
  friend class TFieldDefs;
  friend class TField;
  friend class TFieldReader;

  void DetachDataSources();
  void DoInternalOpen();
  void SetBufListSize(int Value);
  void SetBufferCount(int Value);
  void UpdateBufferCount();
  void SetCurrentRecord(int Index);
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();
  void ActivateBuffers();
  void MoveBuffer(int CurIndex, int NewIndex);
  void BeginInsertAppend();
  void EndInsertAppend();
  void DoInsertAppendRecord(const std::vector<Variant> &Values, bool Append);
  void CheckOperation(void (TDataSet::*Operation)(), const TDataSetErrorEvent &ErrorEvent);
  void CheckCanModify() const;
  void AddDataSource(TDataSource *Source);
  void RemoveDataSource(TDataSource *Source);
  void CalculateLookupFields();

  TFields FFields;
  TFields FAggFields;
  TFieldDefs FFieldDefs;
  std::vector<TDataSource *> FDataSources;
  TDataSetState FState = dsInactive;
  bool FModified = false;
  bool FBOF = true;
  bool FEOF = true;
  bool FFiltered = false;
  bool FAutoCalcFields = true;
  bool FDefaultFields = false;
  bool FInfoQuery = false;
  bool FInternalCalcFields = false;
  bool FDestroying = false;
  bool FStreamedActive = false;
  bool FForwardOnly = false;
  int FCalculating = 0; // nesting of CalculateFields
  TFilterRecordEvent FOnFilterRecord;
  QString FFilterText;
  TFilterOptions FFilterOptions;
  std::unique_ptr<TFilterExpression> FFilterExpression;

  // The buffer window: FBuffers holds FBufferCount buffers and one spare.
  std::vector<TRecordBuffer> FBuffers;
  int FBufferCount = 0;
  int FBufferRecords = 0; // buffers holding records
  int FActiveRecord = 0;
  int FCurrentRecord = -1; // the buffer the cursor stands on, -1 unknown
  TRecordBuffer FTempBuffer = nullptr;
  TRecordBuffer FCalcBuffer = nullptr;
  int FCalcFieldsSize = 0;
  int FDisableCount = 0;
  uint64_t FRowsVersion = 0;
  TDataEvent FEnableEvent = deDataSetChange;
  bool FPendingEnableEvent = false;
  bool FPendingStateEvent = false;
};

// DisableControls now, EnableControls at the end of the scope.
using TControlsScope = TBracketScope<TDataSet, &TDataSet::DisableControls, &TDataSet::EnableControls>;

// The application object's exception handler: event handlers' exceptions that
// the model reports instead of raising go here. The default writes the message
// with qWarning; the user interface installs its own. EAbort is never reported.
using TExceptionHandler = std::function<void(const std::exception &E)>;
TExceptionHandler SetApplicationExceptionHandler(TExceptionHandler Handler);
// Call inside a catch block: hands the current exception to the handler.
void ApplicationHandleException();
