#pragma once
// How the data grid follows its data source: TGridDataLinkEH turns the data set's
// notifications into layout, scrolling and repainting and maps the grid's columns to
// the data set's fields; TBookmarkListEH holds the records the user selected (with
// dgMultiSelect) as bookmarks sorted by the data set's own comparison.

#include "platform/data/DataSource.h"

#include <QByteArray>
#include <vector>

class TCustomDBGridEH;
class TDataSet;
class TField;

class TGridDataLinkEH : public TDataLink {
public:
  explicit TGridDataLinkEH(TCustomDBGridEH *Grid);
  ~TGridDataLinkEH() override;

  TCustomDBGridEH *Grid() const { return FGrid; }
  // The editor changed the text since the field was last read.
  bool Modified() const { return FModified; }
  void SetModified() { FModified = true; }
  // Drops the pending text (the cell shows the field again), else cancels the data set.
  void Reset();
  // Writes pending text now (UpdateData as the data set asks for it).
  void UpdateDataNow() { UpdateData(); }

  // The field map: one entry per grid column (customized columns, the sparse map) or
  // per visible field (default columns): the field's index in the data set, -1 for a
  // column whose field the data set lacks.
  bool SparseMap() const { return FSparseMap; }
  void SetSparseMap(bool Value) { FSparseMap = Value; }
  int FieldCount() const { return int(FFieldMap.size()); }
  // A sparse map looks the name up (FindField), a dense one requires it (FieldByName);
  // the field tells the grid when it is freed. True when an entry was added.
  bool AddMapping(const QString &FieldName);
  void ClearMapping();
  // Nil outside the map and for entries without a field.
  TField *GetMappedField(int Index) const;
  // The data set uses default fields and every entry of a sparse map has a field; True
  // without a data set.
  bool DefaultFields() const;

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;
  void EditingChanged() override;
  void FocusControl(TField *Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField *Field) override;
  void UpdateData() override;

private:
  TCustomDBGridEH *FGrid;
  std::vector<int> FFieldMap;
  bool FSparseMap = false;
  bool FModified = false;
  bool FInUpdateData = false;
};

class TBookmarkListEH {
public:
  explicit TBookmarkListEH(TCustomDBGridEH *Grid);

  int Count() const { return int(FList.size()); }
  const TBookmark &Items(int Index) const { return FList[size_t(Index)]; }
  const TBookmark &operator[](int Index) const { return Items(Index); }
  // Empties the list; repaints the grid only when two or more rows were selected (a
  // single selected row is the current one, repainted anyway).
  void Clear();
  // The current record's bookmark.
  TBookmark CurrentRow() const;
  // Whether the current record is selected; setting adds or removes it in its sorted
  // place and repaints its row (an empty bookmark does nothing). Raises "Cannot
  // perform this operation on a closed dataset" while the data link is inactive.
  bool CurrentRowSelected() const;
  void SetCurrentRowSelected(bool Value);
  // Binary search by the data set's comparison (the last look-up is kept): True when
  // found; Index is where it is, or where it would go.
  bool Find(const TBookmark &Item, int &Index) const;
  // Deletes every selected record from the last to the first, with the data set's
  // controls disabled and the grid's layout held; the selection is empty afterwards
  // (entries of records that could not be deleted stay).
  void Delete();
  // The data set's comparison: -1, 0 or 1.
  int Compare(const TBookmark &A, const TBookmark &B) const;
  // Follows the data link: every change empties the list.
  void LinkActive(bool Value);
  bool Active() const { return FActive; }

private:
  void CheckActive() const;
  void Changed();
  TDataSet *DataSet() const;

  TCustomDBGridEH *FGrid;
  std::vector<TBookmark> FList;
  bool FActive = false;
  // The last look-up, answered again without a search.
  mutable TBookmark FCacheBookmark;
  mutable int FCacheIndex = -1;
  mutable bool FCacheFound = false;
  mutable bool FCacheValid = false;
};
