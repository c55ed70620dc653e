#pragma once
// Three helpers every data-set shell owns: the record-tag tool that marks
// records through a numeric tag field, the fields whose lookup data is read
// from the server, and local filters that combine into the data set's filter
// text.

#include "framework/core/JClasses.h"
#include "platform/rtl/StringList.h"

#include <QPointer>

class TPersistentDataSetShell;

// The codes the tag tool sends with deCheckBrowseMode (aggregates hear them).
enum TTagEventCode : int {
  tecBeforeTag = 2001,
  tecAfterTag = 2002,
  tecBeforeUntag = 2004,
  tecAfterUntag = 2008,
  tecBeforeTagAll = 2016,
  tecAfterTagAll = 2032,
  tecBeforeUntagAll = 2064,
  tecAfterUntagAll = 2128,
};

// Marks records by writing 1 or 0 into the shell's tag field. Each operation
// first takes the data set and the field name from the shell and does nothing
// without both.
class TTagShellTool : public TComponent {
  Q_OBJECT

public:
  explicit TTagShellTool(TPersistentDataSetShell *Shell);

  TPersistentDataSetShell *Shell() const { return FShell; }
  TDataSet *DataSet() const { return FDataSet; }
  const QString &TagFieldName() const { return FTagFieldName; }
  bool Active() const { return FDataSet && !FTagFieldName.isEmpty(); }
  bool SendEvents = true;

  // Tagging a record whose tag is 0 writes 1, untagging one whose tag is not 0
  // writes 0, each between its two events; any other record is left as it is.
  void SetTag(bool Tag, bool WithEvents);
  void TagRecord(bool MoveNext);
  void UntagRecord(bool MoveNext);
  void ToggleTag(bool MoveNext);
  // Every record, without events of their own, between the two events of the
  // whole pass (the closing one also after an error); details closed and the
  // position kept meanwhile.
  void TagAll();
  void UntagAll();

private:
  void Refresh();
  void SetAll(bool Tag);
  void Send(int Code);

  TPersistentDataSetShell *FShell;
  TDataSet *FDataSet = nullptr;
  QString FTagFieldName;
};

// One field whose values come from a server table: the key field's value
// selects the row, its SourceFields go into the target's DestFields.
class TLookupFieldFromServer {
public:
  ~TLookupFieldFromServer();
  TDataSet *ConnectionDataSet = nullptr; // made on demand, owned
  QPointer<TDataSet> AssignedDataSet;
  QString Schema;
  QString KeyField;
  QString SQL; // used as it is when set
  QString DestFields, SourceFields;
  Variant KeyValue;
  QString Table;
  QPointer<TDataSet> Target; // nil: the shell's data set
  TPersistentDataSetShell *Shell = nullptr;

  // Opens the statement for KeyValue on DataSet; when the key's row is there,
  // copies its values into the target (else Default) in edit state. True when found.
  bool Fill(TDataSet *DataSet, TDataSet *Default);
};

// The lookups by field name; the list owns its items.
class TLokupFieldsFromServerList : public TStringList {
public:
  explicit TLokupFieldsFromServerList(TPersistentDataSetShell *Shell);
  ~TLokupFieldsFromServerList() override;

  TPersistentDataSetShell *Shell() const { return FShell; }
  // A new item under FieldName (the one there replaced).
  TLookupFieldFromServer *AddLookup(const QString &FieldName);
  TLookupFieldFromServer *Find(const QString &FieldName) const;

private:
  TPersistentDataSetShell *FShell;
};

// A filter text that joins its shell's list; the active ones combine into the
// data set's Filter, each in brackets, joined by " and ".
class TLocalFilterPersist : public TJmInterfacedComponent {
  Q_OBJECT

public:
  Q_INVOKABLE explicit TLocalFilterPersist(TComponent *AOwner = nullptr);
  ~TLocalFilterPersist() override;

  TPersistentDataSetShell *Shell() const { return FShell; }
  // Leaves the old shell's list and joins the new one's.
  void SetShell(TPersistentDataSetShell *Value);
  bool Active = false;
  QString FilterText;

  // Joins the shell's list if needed, syncs every filter of it and sets the
  // data set's Filter to the combined text (Filtered exactly when it is not
  // ''), the position kept.
  virtual void Apply();
  // The combined text of the shell's active filters.
  static QString CombinedText(const TPersistentDataSetShell *Shell);

protected:
  virtual void Sync() {}
  virtual void ShellChanged() {}
  void Notification(TComponent *AComponent, TOperation Operation) override;

private:
  TPersistentDataSetShell *FShell = nullptr;
};
