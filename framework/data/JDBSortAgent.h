#pragma once
// The sort agent: reads and changes the sort of any data set through the
// properties the data set publishes (IndexDefs, IndexName, IndexFieldNames),
// found by the property reflection, so the client data sets and any other
// data set publishing them are served alike. It reads the current sort as a
// list of "FIELD=0" (ascending) and "FIELD=1" (descending) entries, sorts by
// one field (turning its direction on a repeated request) or by several, and
// applies a whole sort by adding an index named CURRENT_SORT_n; at most four
// of those are kept.
//
// One agent serves the whole program (DBSortAgent, made and freed by the
// "SortAgent" entry of the "DataAccess" start-up slot); callers point it at
// a data set before each call.

#include "platform/classes/Persistent.h"
#include "platform/data/DataSet.h"
#include "platform/data/IndexDefs.h"

#include <QPointer>
#include <QStringList>

// A sort entry's direction.
enum class TSortDirection : int { None = -1, Ascending = 0, Descending = 1 };

class TDBSortAgent : public TPersistent {
  Q_OBJECT

public:
  explicit TDBSortAgent(TDataSet *DataSet = nullptr) : FDataSet(DataSet) {}

  // The data set worked on (not owned; a freed one reads as none).
  TDataSet *DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet *Value) { FDataSet = Value; }
  // The sort as last read: "FIELD=0" / "FIELD=1" in sort order, and the
  // names sorted ascending and descending.
  const QStringList &SortList() const { return FSortList; }
  const QStringList &AscList() const { return FAscList; }
  const QStringList &DescList() const { return FDescList; }

  // --- the data set's properties (nil or '' when it publishes none; a write
  // to a property it does not publish does nothing)
  TIndexDefs *GetIndexDefs() const;
  QString GetIndexName() const;
  void SetIndexName(const QString &Name);
  void ClearIndexName() { SetIndexName(QString()); }
  QString GetIndexFieldNames() const;
  void SetIndexFieldNames(const QString &Text);
  // The definition of that name in IndexDefs (the data set's by default),
  // after updating the list; nil when none.
  TIndexDef *FindIndexDef(const QString &Name, TIndexDefs *IndexDefs = nullptr) const;
  // The definition IndexName names; nil when the name is empty.
  TIndexDef *GetCurrentIndexDef() const;
  // The first definition whose Fields text equals Fields (letter case aside).
  TIndexDef *FindIndexDefByFields(const QString &Fields, TIndexDefs *IndexDefs = nullptr) const;

  // --- reading the sort
  // Fills the three lists from the current index (or IndexFieldNames for a
  // data set without IndexDefs: the whole text as one ascending entry).
  // False without a data set or a sort.
  bool ReadCurrentSort();
  // Entry Index of the sort list: the name before "=" and the number after it
  // (-1 when it is none); a bare entry is the name, its direction its number
  // or 0. False outside the list.
  bool GetSortEntry(int Index, QString &Name, int &Direction) const;
  TSortDirection GetFieldSortDirection(const QString &FieldName, bool ReRead);
  // The same for a grid column (an object publishing FieldName); None without one.
  TSortDirection GetColumnSortDirection(const QObject *Column, bool ReRead);
  bool GetSortField(QString &Name);
  QString GetSortFieldOrIndexFieldNames();
  bool GetSortFieldAndDirection(QString &Name, TSortDirection &Direction);
  // The first entry of the sort as last read is ascending; True before any
  // sort was read.
  bool IsSortAscending() const;
  void SetSortAscending(bool Ascending);

  // --- sorting
  // Fields: a ";"-list. Several fields all take Direction. One field: with
  // Toggle and the field in the sort it turns; a field not in the sort sorts
  // ascending; a sort by that field alone in Direction stays as it is.
  void SortByFields(const QString &Fields, TSortDirection Direction, bool Toggle);
  // Entries "FIELD=0"/"FIELD=1" (a bare name ascending) joined by ";"; an
  // empty text clears IndexName.
  void SetSortText(const QString &Text);
  // Adds the index CURRENT_SORT_n for the entries and makes it current (only
  // for a data set publishing IndexDefs); a lookup field sorts by its key
  // fields, an unknown name by the first field. An index that cannot be made
  // current goes again and the error passes.
  void ApplySortList(const QStringList &List);
  // Deletes the definition (and with it the client data set's index); clears
  // IndexName when it names it. False when there is no such definition.
  bool DeleteIndex(const QString &Name, TIndexDefs *IndexDefs = nullptr);

private:
  void AddEntry(const QString &Name, TSortDirection Direction);

  QPointer<TDataSet> FDataSet;
  QStringList FSortList;
  QStringList FAscList;
  QStringList FDescList;
};

// The program's agent; nil outside the run of the "DataAccess" start-up slot.
TDBSortAgent *DBSortAgent();
void SortAgentInitialization();
void SortAgentFinalization();
// Puts the "SortAgent" entry into the "DataAccess" start-up slot (its only
// entry while slots hold one unit each).
void InstallSortAgentUnit();

// The shared agent pointed at DataSet; before start-up an agent of the unit's
// own stands in.
TDBSortAgent *SortAgentFor(TDataSet *DataSet);

// --- helpers: each points the shared agent at the data set first
TIndexDefs *GetDataSetIndexDefs(TDataSet *DataSet);
QString GetDataSetIndexName(TDataSet *DataSet);
QString GetDataSetIndexFieldNames(TDataSet *DataSet);
void SetDataSetIndexFieldNames(TDataSet *DataSet, const QString &Text);
// Over the data set the list belongs to.
TIndexDef *FindIndexDefByFields(TIndexDefs *IndexDefs, const QString &Fields);
// The part of Text before the first ";" (the whole text without one).
QString ExtractFirstFieldName(const QString &Text);
// For every text, integer, float, currency, date, time, date-time and time
// stamp field of DataSet: a definition of IndexDefs over exactly that field
// loses its options; without one, "IDX_" + the field's component name (its
// field name when it has none) is added over the field unless that name is taken.
void EnsureFieldIndexes(TIndexDefs *IndexDefs, TDataSet *DataSet);
