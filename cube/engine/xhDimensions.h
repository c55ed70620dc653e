#pragma once
// The run-time objects of an active cube: one TDimension per dimension of the
// map with its per-member arrays (member index = position in every array),
// one TSummary per summary, the attribute list of a dimension, the components
// of a composite dimension and the name tables of those components. Each
// streamed class writes its own tag block; loading validates every count and
// link so that a damaged file cannot leave indexes that point outside arrays.

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhConsts.h"

#include <memory>

class TDataSet;
class TFactTable;

// What a dimension and a summary share: the map item they come from.
class TDimensionOrSummary : public TStreamedObject {
public:
  int32_t MapIndex = 0;
  QString BaseFieldName;
  QString DisplayName;
  bool Composite = false;
  QString ComposedFields;
  uint8_t BaseFieldKind = 0;
  uint8_t BaseFieldType = 0;

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;

protected:
  void CopyCommon(const TDimensionOrSummary &Source);
  // Entries of a descendant inside the common block (readers that do not know
  // them skip them, as every reader skips an unknown tag).
  virtual void WriteOwnEntries(TStream &) {}
  virtual int64_t OwnEntriesSize() { return 0; }
  // True when Tag was the descendant's and its value was read.
  virtual bool ReadOwnEntry(TStream &, uint16_t) { return false; }
};

class TSummary : public TDimensionOrSummary {
public:
  ~TSummary() override;
  // Display format of the map item; saved with the cube, so a loaded cube
  // formats its values as the built one did.
  QString DefaultFormat;
  // The format of every function's every display variant (function-major,
  // SummaryFormatCount entries) as a view showed them when the cube was
  // saved; empty when no view told them. Saved with the cube.
  static constexpr int SummaryFormatCount = (stCustom5 + 1) * (sstCustom5 + 1);
  QStringList Formats;
  // The fact rows ordered by this summary (attached by the aggregation on first need).
  TIntegerArray *SortedRows() const { return FSortedRows.get(); }
  void SetSortedRows(TIntegerArray *Rows) { FSortedRows.reset(Rows); }
  std::unique_ptr<TSummary> Clone() const;

protected:
  void WriteOwnEntries(TStream &Stream) override;
  int64_t OwnEntriesSize() override;
  bool ReadOwnEntry(TStream &Stream, uint16_t Tag) override;

private:
  std::unique_ptr<TIntegerArray> FSortedRows;
};

// A view that shows the cube's summaries in formats of its own (the pivot
// view): a saved cube carries the formats of its first such view, so it loads
// showing what it showed.
class ISummaryFormatsView {
public:
  virtual ~ISummaryFormatsView() = default;
  // Summary's format of every function and display variant, in the order of
  // TSummary::Formats; empty when the view does not show the summary.
  virtual QStringList SummaryFormats(const TSummary &Summary) const = 0;
};

// Attribute names (sorted case-insensitively, duplicates ignored), each with an
// owned array of its values per member in its object slot.
class TAttributeList : public TWideStringArray {
public:
  TAttributeList();
  ~TAttributeList() override;

  // The value array of Name (case-insensitive); nil when absent.
  TWideStringArray *Values(const QString &Name) const;
  TWideStringArray *ValuesAt(int32_t Index) const { return static_cast<TWideStringArray *>(Objects().Items(Index)); }
  // Adds Name with an empty value array (or returns the existing one).
  TWideStringArray *AddAttribute(const QString &Name);
  void CopyFrom(const TAttributeList &Source);

  void Clear() override;
  void Delete(int32_t Index) override;
  void ClearStrings() override;
  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;

private:
  void FreeValues();
};

// One component of a composite dimension.
class TDimComponent : public TStreamedObject {
public:
  QString ID_Field;
  QString Name_Field;
  TDataSet *LookupDataSet = nullptr;
  QString FormatString;
  QString FieldName;
  uint8_t FieldKind = 255;
  uint8_t DataType = 0;

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;
};

class TDimComponents : public TStreamedObjectArray<TDimComponent> {
public:
  void LoadFromStream(TStream &Stream) override;
};

class TDimension : public TDimensionOrSummary {
public:
  TDimension();
  ~TDimension() override;

  // The value array of DefaultAttribute inside Attributes (not owned); nil when none.
  TWideStringArray *Captions = nullptr;
  TAttributeList Attributes;
  std::unique_ptr<TIntegerArray> ParentIndexes;
  bool StringKeyed = false;
  std::unique_ptr<TWideStringArray> StringKeys;
  bool HasLookup = false;
  uint8_t DimGroup = 0;
  uint8_t TotalAppearance = 0;
  bool Hierarchical = false;
  // Sorted, no duplicates; nil means every member.
  std::unique_ptr<TIntegerArray> AvailableMemberSet;
  std::unique_ptr<TDimComponents> Components;
  QString DefaultAttribute;
  TIntegerArray DatabaseOrder;
  TIntegerArray Keys;
  uint8_t SortType = 0;
  bool RangeBased = false;
  uint8_t RangeTransformMethod = 0;
  int32_t RangeMemberCount = 0;
  std::unique_ptr<TDoubleArray> RangeValues;
  std::unique_ptr<TIntegerArray> RangeRows;
  std::unique_ptr<TIntegerArray> RangeValueIndex;
  std::unique_ptr<TIntegerArray> HasChildren;

  bool HasStringKeys() const { return StringKeys && StringKeys->Count() > 0; }
  // StringKeys' count for a string-keyed dimension that has string keys, else Keys' count.
  int32_t MemberCount() const {
    return StringKeyed && HasStringKeys() ? StringKeys->Count() : Keys.Count();
  }
  // The member a lookup table's NULL key stands for: the one made before the
  // table's first row (DatabaseOrder 0); -1 without a lookup table. It is known
  // by that place, not by its key (-2147483648, or ". " for text keys, as saved
  // files have it), which a row of the table may hold as well.
  int32_t NullMember() const;
  // The member of a key (texts compared without regard to case): the first
  // that holds it, the NULL member left out; -1 when none.
  int32_t MemberOfKey(int32_t Key) const;
  int32_t MemberOfStringKey(const QString &Key) const;
  // Points Captions at the default attribute's values.
  void LinkCaptions();
  // HasChildren := 1 at every member that is some member's parent.
  void RebuildHasChildren();
  // The levels of the deepest parent chain (1 for a flat dimension), in one pass over
  // acyclic parent links.
  int32_t HierarchyDepth() const;
  // Deeper hierarchies are refused when a cube is built or loaded (xhecHierarchyTooDeep):
  // a fully opened hierarchy takes a header level per level, so its header area grows
  // with the square of the depth (2,048 levels opened are about 550 MB in an export).
  static constexpr int32_t MaxHierarchyDepth = 2048;
  // Raises xhecHierarchyTooDeep for a hierarchy deeper than MaxHierarchyDepth.
  void CheckHierarchyDepth() const;
  // A deep copy (the lookup data sets of components are shared references).
  std::unique_ptr<TDimension> Clone() const;
  // Checks that every per-member array, link and set fits the member count and
  // that parent links are acyclic; "Invalid stream format" otherwise. A hierarchy
  // deeper than MaxHierarchyDepth raises xhecHierarchyTooDeep.
  void Validate() const;

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;

private:
  void ReadOwnBlock(TStream &Stream);
};

// The dimension list and the summary list of an active cube.
class TDimensions : public TStreamedObjectArray<TDimension> {
public:
  // Index of the dimension of that base field (case-insensitive), -1 when none.
  int32_t IndexOfField(const QString &BaseFieldName) const;
  void LoadFromStream(TStream &Stream) override;
};

class TSummaries : public TStreamedObjectArray<TSummary> {
public:
  void LoadFromStream(TStream &Stream) override;
};

// The name table of one composite-dimension component: IDs (sorted,
// case-insensitive, the first of equal IDs wins) with their names at the same
// positions; or a link to the cube dimension of the same field, whose captions
// serve as names.
class TLookupField {
public:
  TLookupField();
  ~TLookupField();

  TWideStringArray Names;
  TWideStringArray IDs;
  TDimension *Dimension = nullptr;

  // Adds an ID with its name unless the ID is already present.
  void AddName(const QString &ID, const QString &Name);
  // The name of the value text, or False.
  bool FindName(const QString &Text, QString &Name) const;
};

// Name tables by component field name (sorted, duplicates ignored); owns them.
class TLookupFields : public TWideStringArray {
public:
  TLookupFields();
  ~TLookupFields() override;
  TLookupField *Find(const QString &FieldName) const;
  TLookupField *Add(const QString &FieldName);
  void Clear() override;
};
