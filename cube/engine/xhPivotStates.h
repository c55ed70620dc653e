#pragma once
// Pivot states: named snapshots of a view's layout (the dimensions on the
// rows and the columns, the opened header nodes, every dimension state with
// its members and groups, the summary display settings and the value sort),
// as the view keeps them and as saved grid files store them. Each class
// writes its own tag block of the tagged stream; readers skip unknown tags and
// refuse values outside their lists ("Invalid stream format").

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhSaveMember.h"

#include <memory>

class TOpenDimNodes;
class TValueSortData;

// One display variant of one function of a summary: shown, format, alignment.
class TStreamedSubFunction : public TStreamedObject {
public:
  bool Visible = false;
  QString FormatString;
  uint8_t Alignment = 0; // TAlignment

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;
};

// The display variants of one function, one per TSubFunction (at most 14).
class TStreamedFunction : public TStreamedObjectArray<TStreamedSubFunction> {
public:
  void LoadFromStream(TStream &Stream) override;
};

// One summary setting: its functions (one per TFunction, at most 16), whether
// it is calculated, its formula (calculated) or field name (stored), and its
// display name.
class TStreamedSumInfo : public TStreamedObjectArray<TStreamedFunction> {
public:
  bool Calculated = false;
  QString Formula;
  QString FieldName;
  QString DisplayName;

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;
};

// The summary settings of a view, in settings order.
class TStreamedSummarySettings : public TStreamedObjectArray<TStreamedSumInfo> {
public:
  void LoadFromStream(TStream &Stream) override;
};

// One dimension state: the dimension's name (its BaseFieldName), display
// name and attribute, area, member order, total placement, members and
// groups, and the two values the view keeps for the member tree.
class TStreamedDimState : public TStreamedObject {
public:
  int64_t SavedValue = 0;
  QString DisplayAttribute;
  QString DimensionName;
  QString DisplayName;
  uint8_t Group = 0;     // TDimGroup
  uint8_t SortType = 0;  // TDimSortType
  TSaveMembers Members;
  uint8_t TotalAppearance = 0; // TTotalAppearance
  bool MemberTreeFlag = false;

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;
};

class TStreamedDimStates : public TStreamedObjectArray<TStreamedDimState> {
public:
  void LoadFromStream(TStream &Stream) override;
};

// A named layout of a view. Any part may be missing (nil).
class TPivotState : public TStreamedObject {
public:
  TPivotState();
  ~TPivotState() override;

  std::unique_ptr<TWideStringArray> RowNames;
  std::unique_ptr<TWideStringArray> ColumnNames;
  std::unique_ptr<TOpenDimNodes> OpenRows;
  std::unique_ptr<TOpenDimNodes> OpenColumns;
  std::unique_ptr<TStreamedDimStates> DimStates;
  std::unique_ptr<TStreamedSummarySettings> SummarySettings;
  std::unique_ptr<TValueSortData> ValueSort;

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;
};

// The named states of a view; names are compared ignoring case and stay
// parallel to the states.
class TPivotStates : public TStreamedObjectArray<TPivotState> {
public:
  TPivotStates();
  ~TPivotStates() override;

  const TWideStringArray &Names() const { return FNames; }
  QString Name(int32_t Index) const { return FNames.Strings(Index); }
  // -1 when no state has that name.
  int32_t IndexOfName(const QString &Name) const;
  // Appends State under Name; returns its index.
  int32_t Add(const QString &Name, std::unique_ptr<TPivotState> State);
  // Puts State in place of the state at Index (its name stays).
  void Replace(int32_t Index, std::unique_ptr<TPivotState> State);
  // False when no state has that name.
  bool Delete(const QString &Name);
  void Clear() override;

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;

private:
  int64_t NamesBlock(TStream *Stream);
  using TStreamedObjectArray<TPivotState>::Add;
  using TStreamedObjectArray<TPivotState>::Delete;

  TWideStringArray FNames;
};
