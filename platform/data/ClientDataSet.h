#pragma once
// The client data set: records held in memory, with a change log, indexes,
// aggregate fields and a data packet file. Every framework list view keeps its
// rows in one.
//
// Records: CreateDataSet makes an empty data set from the field definitions
// (or the persistent fields); every field type with a field class is held,
// blobs, memos and variants included. Records are kept in the order they were
// added (the default order); Insert and Append both add at that end.
//
// Change log: while LogChanges is on (the default) every post, insertion and
// deletion is logged with what the record was before, so it can be undone
// step by step (UndoLastChange), per record (RevertRecord) or as a whole
// (CancelUpdates), or accepted (MergeChangeLog). Each record has its update
// status and its original values (TField::OldValue); CreateDelta hands the
// pending changes out as a read-only data set.
//
// Indexes: the definitions in IndexDefs are the indexes (adding one adds the
// index, deleting one deletes it); IndexName selects one, IndexFieldNames
// orders ascending by a ";"-list of fields instead. Sorting is stable (equal
// keys keep the default order) and compares texts the platform's way
// (WideCompareStr, WideCompareText for fields that ignore letter case); Null
// sorts first. An index once built follows every change; a unique index
// refuses a duplicate key on post ("Key violation"). Bookmarks stay valid
// across index changes. FindKey, FindNearest and the set-key state search the
// current index.
//
// Aggregate fields (AggFields) compute SUM, MIN, MAX, AVG, COUNT(*) and
// COUNT(x) over a field or an arithmetic expression of fields and numbers
// while AggregatesActive is on and the field is Active: Null over no records
// (COUNT 0), kept current through every change without a pass over the
// records. Sums of floating-point values are exact before their one rounding,
// so they never drift however often records change.
//
// The data packet (SaveToFile, LoadFromFile, the stream forms and XMLData) is
// the data set's own XML: field and index definitions, every record and the
// change log (see docs/ARCHITECTURE.md). Loading checks the whole packet
// before it touches the data set; a damaged packet is refused whole with
// EDatabaseError naming its line and the fault, and the data set stays as it was.

#include "platform/data/IndexDefs.h"
#include "platform/data/Params.h"
#include "platform/data/RowArrayDataSet.h"

#include <functional>
#include <memory>
#include <vector>

class TStream;
class TClientDataSetPrivate;
class TClientDataStore;
struct TRowImage;
struct TImageRef;
class TDataSetProvider;

enum TUpdateStatus : uint8_t { usUnmodified, usModified, usInserted, usDeleted };

// Reads the records of a whole result while a fill from the provider stores
// them (a query's rows streaming in), so that a pass over the data set after
// the fill can take what it gathered instead of reading every record again:
// the pass's work then runs while the server sends the rest. Stored must not
// throw; a sink that cannot go on keeps that to itself.
class TFillSink {
public:
  virtual ~TFillSink() = default;
  // Records just stored, in the order they were added, laid out as
  // FieldAccess describes once the data set is open (valid during the call).
  virtual void Stored(const uint8_t *const *Records, int Count) noexcept = 0;
  // Whether the sink keeps of every record all its user needs, so that a
  // data set told it may (SetHandsFillToSink) need not keep the records.
  virtual bool KeepsRecords() const { return false; }
};

// A column of the records a fill stores: its null flag at Offset (0: Null),
// its Size value bytes after it; InRecord false for values kept beside the
// record (blobs, memos, variants).
struct TFillColumn {
  QString Name;
  int Offset = 0;
  int Size = 0;
  bool InRecord = true;
  TFieldType Type = ftUnknown;
};
using TFillSinkFactory = std::function<std::unique_ptr<TFillSink>(const std::vector<TFillColumn> &Columns)>;

class TClientDataSet : public TRowArrayDataSet {
  Q_OBJECT
  Q_PROPERTY(bool AggregatesActive READ AggregatesActive WRITE SetAggregatesActive)
  Q_PROPERTY(QString CommandText READ CommandText WRITE SetCommandText)
  Q_PROPERTY(bool FetchOnDemand READ FetchOnDemand WRITE SetFetchOnDemand)
  Q_PROPERTY(TIndexDefs *IndexDefs READ IndexDefs WRITE SetIndexDefs)
  Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
  Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)
  Q_PROPERTY(int PacketRecords READ PacketRecords WRITE SetPacketRecords)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_CLASSINFO("default:AggregatesActive", "false")
  Q_CLASSINFO("default:FetchOnDemand", "true")
  Q_CLASSINFO("default:PacketRecords", "-1")
  Q_CLASSINFO("default:ReadOnly", "false")

public:
  Q_INVOKABLE explicit TClientDataSet(TComponent *AOwner = nullptr);
  ~TClientDataSet() override;

  // --- records
  // Opens an empty data set with the field definitions (made from the
  // persistent fields when there are none). Open does the same for a data set
  // without records; closing lets the records go.
  void CreateDataSet();
  // Deletes every record and empties the change log (not logged).
  void EmptyDataSet();
  // The records of the current view: under a filter, those it lets through.
  int RecordCount() const override;
  // Every record held (fetched so far), whatever the filter lets through.
  int UnfilteredRecordCount() const;
  // Under a filter the numbers count the records the filter lets through.
  int RecNo() const override;
  void SetRecNo(int Value) override;
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }

  // --- change log
  bool LogChanges() const;
  void SetLogChanges(bool Value);
  // Changes in the log: one per logged post, insertion and deletion.
  int ChangeCount() const;
  // The current record's status; usUnmodified without one.
  TUpdateStatus UpdateStatus() const;
  // Undoes the last logged change; with FollowChange the record it restored
  // becomes current. False when the log is empty.
  bool UndoLastChange(bool FollowChange);
  // Undoes every logged change of the current record.
  void RevertRecord();
  // Undoes the whole log.
  void CancelUpdates();
  // Accepts the log: the records become unmodified, deleted ones go.
  void MergeChangeLog();
  // The pending changes as an open, read-only client data set owned by Owner:
  // one record per changed record (in the order of its first change), its
  // update status, the new values (a deleted record's last ones) and, as
  // OldValue, the original ones (Null for an inserted record).
  TClientDataSet *CreateDelta(TComponent *Owner = nullptr) const;

  // --- indexes
  TIndexDefs *IndexDefs() const { return FIndexDefs; }
  void SetIndexDefs(TIndexDefs *Value);
  QString IndexName() const { return FIndexName; }
  // Raises "Index 'X' not found" on an open data set; clears IndexFieldNames.
  void SetIndexName(const QString &Value);
  QString IndexFieldNames() const { return FIndexFieldNames; }
  // Ascending by the ";"-listed fields (letter case counts); clears IndexName.
  void SetIndexFieldNames(const QString &Value);
  // The fields of the current index.
  int IndexFieldCount() const;
  TField *IndexFields(int Index) const;
  // Adds a definition (and so the index); a unique index over records that
  // already hold a duplicate key raises "Key violation" and is not added.
  void AddIndex(const QString &Name, const QString &Fields, TIndexOptions Options,
                const QString &DescFields = QString(), const QString &CaseInsFields = QString(),
                int GroupingLevel = 0);
  // Deletes the definition and its index; "Index 'X' not found" when none.
  void DeleteIndex(const QString &Name);

  // --- searching the current index
  // The set-key state: the fields write into the search key.
  void SetKey();
  // The same, keeping the key last set.
  void EditKey();
  // The record whose first KeyFieldCount index fields equal the key (compared
  // as the index compares); False (cursor unchanged) when none.
  bool GotoKey();
  // The first record whose key is at or after the search key, else the last.
  void GotoNearest();
  // SetKey with the values for the first index fields, then GotoKey/GotoNearest.
  bool FindKey(const std::vector<Variant> &KeyValues);
  void FindNearest(const std::vector<Variant> &KeyValues);
  // How many index fields the key counts; 0 (the default): all of them.
  int KeyFieldCount() const { return FKeyFieldCount; }
  void SetKeyFieldCount(int Value) { FKeyFieldCount = Value; }

  // --- aggregates
  bool AggregatesActive() const { return FAggregatesActive; }
  void SetAggregatesActive(bool Value);
  // Raises EDatabaseError naming the field for an expression it cannot compute.
  Variant AggregateValue(const TField *Field) const override;

  // --- the provider
  // With a provider, Open takes the field definitions and the first packet of
  // rows (PacketRecords, -1: all) from it; further packets come with
  // GetNextPacket, and by themselves while FetchOnDemand is on and the cursor
  // goes past the last row read (Last reads them all). ProviderEOF tells that
  // every row is in.
  TDataSetProvider *Provider() const { return FProvider; }
  void SetProvider(TDataSetProvider *Value);
  bool FetchOnDemand() const { return FFetchOnDemand; }
  void SetFetchOnDemand(bool Value) { FFetchOnDemand = Value; }
  int PacketRecords() const { return FPacketRecords; }
  void SetPacketRecords(int Value) { FPacketRecords = Value; }
  bool ProviderEOF() const { return FProviderEOF; }
  void SetProviderEOF(bool Value) { FProviderEOF = Value; }
  // The statement the provider's data set runs instead of its own (the
  // provider must allow it); "" keeps the data set's.
  virtual QString CommandText() const { return FCommandText; }
  virtual void SetCommandText(const QString &Value) { FCommandText = Value; }
  // Values for the provider's data set's parameters, by name.
  TParams &Params() { return FParams; }
  // Reads the next packet; the number of records it brought.
  int GetNextPacket();
  // Adds the rows of Source, from its current row to its end, that Accept lets
  // through (it sees Source on the row), as unmodified records outside the
  // change log; fields are matched by name and type. Answers their count.
  int AppendRowsFrom(TDataSet *Source, const std::function<bool(TDataSet *Source)> &Accept = {});
  // Writes the change log through the provider; the records applied leave the
  // log, the failed ones stay. Returns the number of errors; beyond MaxErrors
  // (-1: no limit) nothing is applied.
  virtual int ApplyUpdates(int MaxErrors);
  // Reads the current record again from the server by its key. A record with
  // pending changes keeps them on top of the server's row (what the user
  // changed stays changed, the rest takes the server's values), so a save
  // refused as a conflict can be tried again; a deleted record is deleted as
  // the server holds it, or taken as deleted when it is gone. A record gone
  // from the server otherwise raises.
  void RefreshRecord();
  // Opens this data set as a second cursor over Source's records: both see
  // every change either makes. Reset leaves this data set's own index, filter
  // and range as they are; otherwise (and with KeepSettings off) it takes
  // Source's index.
  void CloneCursor(TClientDataSet *Source, bool Reset, bool KeepSettings = false);

  // --- reading the records without moving the cursor (a pass over them all)
  // True when the cursor shows exactly the records of its order, all in: open
  // and browsing, no filter to evaluate, no rows left to fetch.
  bool ShowsWholeOrder() const;
  // The records of the cursor's order, and the bytes of the Count from
  // Position (0-based) on, laid out as FieldAccess describes (valid until the
  // records change).
  int64_t OrderCount() const { return RowCount(); }
  void OrderRecords(int64_t Position, int64_t Count, const uint8_t **Records) const;
  // Whether Field's value lies in those bytes (not calculated, looked up, nor
  // kept beside the record as blobs and variants are).
  bool InOrderRecord(const TField *Field) const;
  // Factory is asked for a sink when a fill from the provider is about to
  // store a whole result as it streams (nil: none). One factory at a time;
  // ClearFillSinkFactory takes it away only for the Owner that set it.
  void SetFillSinkFactory(const void *Owner, TFillSinkFactory Factory);
  void ClearFillSinkFactory(const void *Owner);
  // The sink of the fill that stored the records the cursor shows, while they
  // are still exactly those records in that order (none changed, added or
  // removed since, the default order shown, nothing filtered); nil otherwise.
  // After a fill handed to its sink: that sink while no record came since.
  TFillSink *FilledSink() const;
  // With Value, a fill of a whole streamed result whose sink keeps what it
  // needs of every record (a bound cube's) hands the records over instead of
  // holding them, when nothing else reads this data set's rows as they come
  // (no data source, filter or aggregate, fetching on demand): the data set
  // then holds no record, like one whose rows are still to be fetched, and
  // fetches them again from its provider when its cursor needs one. The road
  // from a statement to its cube sets it: the rows are the cube's.
  void SetHandsFillToSink(bool Value) { FHandsFillToSink = Value; }
  bool HandsFillToSink() const { return FHandsFillToSink; }
  // The records the last fill handed to its sink; -1 when it kept them (or
  // they were fetched again since).
  int64_t HandedRecordCount() const;
  // While it lasts, the fields read the record bytes last given to Show (laid
  // out as FieldAccess describes) in place of the cursor's record, as a
  // filter's evaluation reads its candidate: a pass over records kept
  // elsewhere asks a field of one of them (its display text).
  class TShownRecord {
  public:
    explicit TShownRecord(TClientDataSet &DataSet);
    ~TShownRecord();
    TShownRecord(const TShownRecord &) = delete;
    TShownRecord &operator=(const TShownRecord &) = delete;
    // The first Bytes of the record (no more than the data set's record size).
    void Show(const uint8_t *Record, int Bytes);

  private:
    TClientDataSet &FDataSet;
    TDataSetState FOld;
  };

  // --- the data packet
  // A pending edit is posted first. The file is replaced only once the whole
  // packet is written.
  void SaveToFile(const QString &FileName);
  void SaveToStream(TStream &Stream);
  QString XMLData();
  // The data set (open or closed) takes the packet's definitions, records and
  // change log and is open afterwards.
  void LoadFromFile(const QString &FileName);
  void LoadFromStream(TStream &Stream);
  void SetXMLData(const QString &Text);

  // Also counts every change of the records held (through any cursor, rows
  // fetched) and of the order shown.
  uint64_t RowsVersion() const override;

  // --- the record-buffer interface
  bool GetFieldData(const TField *Field, void *Buffer) const override;
  void SetFieldData(TField *Field, const void *Buffer) override;
  bool GetBlobData(const TField *Field, QByteArray &Value) const override;
  void SetBlobData(TField *Field, const QByteArray *Value) override;
  TFieldAccess FieldAccess(const TField *Field) const override;
  int CompareBookmarks(const TBookmark &A, const TBookmark &B) const override;

protected:
  int64_t RowCount() const override;
  // A filter decides which rows the view shows.
  bool ViewFiltered() const;
  // The filter's verdicts are kept per row until the row or the filter changes, and
  // the positions of the rows it accepts per order: record numbers, counts and moves
  // under a filter cost what they cost without one.
  bool IsAccepted(int64_t Position) override;
  void FilterChanged() override;
  void FillRecord(int64_t Position, TRecordBuffer Buffer) override;
  int64_t RowId(int64_t Position) const override;
  int64_t FindRow(int64_t Id, int64_t Hint) const override;
  int RecordDataSize() const override;

  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override;
  void InternalInitFieldDefs() override;
  void InternalLast() override;
  bool HasRow(int64_t Position) override;
  void Notification(TComponent *AComponent, TOperation Operation) override;
  void InitRecord(TRecordBuffer Buffer) override;
  void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalEdit() override;
  void InternalInsert() override;
  bool GetCanModify() const override;

private:
  friend class TClientDataSetPrivate;

  // Makes the index current again after a change of definitions or names,
  // keeping the current record.
  void SwitchOrder();
  // IndexName and IndexFieldNames together (one of them empty).
  void SetIndex(const QString &Name, const QString &Fields);
  // The set-key state with KeyValues in the first index fields.
  void AssignSearchKey(const std::vector<Variant> &KeyValues);
  // Ends the set-key state; the first position of the current index at or
  // after the key, and how many index fields the key counts.
  int64_t KeyStart(size_t &Count);
  // Goes to the record of row Id when it is shown, else keeps the position in
  // range, and fills the buffers again.
  void ResyncTo(int64_t Id);
  // A data set of its own over copies of these rows' values as unmodified
  // records (old values are the current ones: what a read by key needs).
  std::unique_ptr<TClientDataSet> RowsAsTheyAre(const std::vector<uint32_t> &Slots) const;
  std::unique_ptr<TClientDataSet> RowsOf(const std::vector<TImageRef> &Images) const;
  // After a save: the rows it wrote (with the number the server gave an
  // inserted one's AUTO_INCREMENT key) are read again by their key, so the
  // store holds what the server set itself (defaults, ON UPDATE time stamps).
  void ReadBack(const std::vector<std::pair<uint32_t, uint64_t>> &Written);
  // Slot's values with those of the server's Row (columns it does not send kept).
  TRowImage FreshImage(uint32_t Slot, TDataSet *Row) const;
  // The current record's row id; NoId without one.
  int64_t CurrentRowId() const;
  // Loads the packet of Bytes (or Text); Source names the file in errors.
  void DoLoad(const QByteArray &Bytes, const QString *Text, const QString &Source);
  // The store of the provider's rows: the field definitions taken from its
  // data set and the first packet read.
  std::shared_ptr<TClientDataStore> OpenFromProvider();
  // Reads up to Count rows (-1: all) into Store; Live: the store is the open one.
  int FetchPacket(TClientDataStore &Store, int Count, bool Live);

  std::unique_ptr<TClientDataSetPrivate> d;
  TDataSetProvider *FProvider = nullptr;
  TParams FParams;
  bool FFetching = false;
  // A delta handed to the provider: its records may be changed on the way.
  bool FEditableDelta = false;
  TIndexDefs *FIndexDefs;
  QString FIndexName;
  QString FIndexFieldNames;
  QString FCommandText;
  int FPacketRecords = -1;
  int FKeyFieldCount = 0;
  bool FFetchOnDemand = true;
  bool FProviderEOF = true;
  bool FHandsFillToSink = false;
  bool FAggregatesActive = false;
  bool FReadOnly = false;
};
