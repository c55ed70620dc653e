#pragma once
// How a view shows each cube dimension: its name, area, total placement and
// member order, which members are visible and how members are gathered into
// groups. A dimension state keeps a member tree built from its dimension and
// the flat member view derived from it (positions in depth-first order, a
// member before its children), with per-position tables the view model, the
// aggregation and the dialogs read. Changes are reported to the states' list,
// which batches them and tells the view what to rebuild.
//
// A member counts in a view only when it and every ancestor is visible (its
// "inclusion"); the aggregation reads the inclusion tables, never the tree. A
// member with children is visible only while one of its children is, so a
// saved layout, which keeps the members without children, brings back what
// counted.

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhConsts.h"
#include "cube/engine/xhDimMembers.h"
#include "cube/engine/xhSaveMember.h"
#include "platform/classes/Persistent.h"

#include <QFlags>
#include <QHash>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

class TDimension;
class TGridInfo;
class TLabelNode;
enum class TPivotAction : uint8_t;

// What changed in a dimension state; the flags of one state are ORed while a
// change batch is open.
enum class TDimChange : uint32_t {
  DisplayName = 1,
  TotalAppearance = 8,
  SortType = 16,
  Groups = 32,
  PageVisibility = 64,
  ActiveVisibility = 128,
  Properties = 256,
};
Q_DECLARE_FLAGS(TDimChanges, TDimChange)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDimChanges)

// Which members a snapshot lists.
enum class TMemberSaveMode : uint8_t { All = 0, HiddenOnly = 1, VisibleOnly = 2 };
// What the listed members of a snapshot are: hidden ones (all others visible)
// or visible ones (all others hidden).
enum class TMemberRestoreMode : uint8_t { ListedHidden = 0, ListedVisible = 1 };

// The member keys of the dimension a state's tree was built from, copied
// (the cube frees the old dimension before it tells the views that the facts
// changed): what a snapshot names members by, and what a member is exactly
// while the program runs. A header tree keeps the copy its nodes were made
// with, so a tree rebuilt after the dimension changed still names the old
// tree's opened members rightly.
struct TMemberKeys {
  bool StringKeyed = false;
  // 0 neither lookup table nor string keys, 1 lookup table with integer keys,
  // 2 lookup table with string keys, 3 string keys without lookup table.
  uint8_t Mode = 0;
  int32_t Null = -1;
  std::vector<int32_t> Integers;
  // Key texts (mode 2), or the texts members are told apart by (mode 3).
  std::vector<QString> Strings;

  TMemberId IdOf(int32_t MemberIndex) const;
  // The member index of an identity, -1 when none.
  int32_t MemberOfId(const TMemberId &Id) const;

private:
  // Member indexes by identity, made when first asked for.
  struct TIndex {
    std::unordered_map<int64_t, int32_t> ByKey;
    QHash<QString, int32_t> ByText;
  };
  mutable std::shared_ptr<TIndex> FIndex;
};

class TDimensionState : public TPersistent {
  Q_OBJECT

public:
  // Member index of the default group "Others" (member groups made by the user have -1).
  static constexpr int32_t DefaultGroupIndex = -2;

  // A state for the cube dimension at DimID: its settings copied, the member
  // tree built with the default group, the member view made.
  TDimensionState(TGridInfo *View, int DimID, TDimension *Dimension);
  ~TDimensionState() override;

  TGridInfo *View() const { return FView; }
  int DimID() const { return FDimID; }
  TDimension *Dimension() const { return FDimension; }
  TDimGroup Group() const { return FGroup; }
  void SetGroup(TDimGroup Value) { FGroup = Value; }
  TTotalAppearance TotalAppearance() const { return FTotalAppearance; }
  // Notifies TotalAppearance on a change.
  void SetTotalAppearance(TTotalAppearance Value);
  QString DisplayName() const { return FDisplayName; }
  // Case-sensitive compare; notifies DisplayName on a change.
  void SetDisplayName(const QString &Value);
  QString DisplayAttribute() const { return FDisplayAttribute; }
  // With Update every member caption is taken anew: the attribute's value, else
  // the string key of a string-keyed dimension, else the integer key.
  void SetDisplayAttribute(const QString &Name, bool Update);
  TDimSortType SortType() const { return FSortType; }
  // On a change the display order is sorted again and SortType notified.
  void SetSortType(TDimSortType Value);
  // Kept for saved layouts; the view does not use them.
  int64_t SavedValue() const { return FSavedValue; }
  void SetSavedValue(int64_t Value) { FSavedValue = Value; }
  bool MemberTreeFlag() const { return FMemberTreeFlag; }
  void SetMemberTreeFlag(bool Value) { FMemberTreeFlag = Value; }

  // The member tree (member groups are members of it) and the group list, the
  // default group first.
  TDimMembers &Members() { return FMembers; }
  int GroupCount() const { return int(FGroups.size()); }
  TDimMember *Groups(int Index) const { return FGroups[size_t(Index)]; }

  // The member view: positions 0 .. ViewSize - 1.
  int ViewSize() const { return int(FViewMembers.size()); }
  // Changes whenever the member view is built again: a position noted under
  // one version may name another member under the next.
  uint64_t MemberViewVersion() const { return FMemberViewVersion; }
  TDimMember *MemberAt(int Position) const { return FViewMembers[size_t(Position)]; }
  int MemberIndexAt(int Position) const { return FViewMembers[size_t(Position)]->Index; }
  int ParentPosition(int Position) const { return FParentAt[size_t(Position)]; }
  int ChildCount(int Position) const { return FChildStart[size_t(Position) + 1] - FChildStart[size_t(Position)]; }
  int ChildPosition(int Position, int I) const { return FChildList[size_t(FChildStart[size_t(Position)] + I)]; }
  const std::vector<int32_t> &TopLevelPositions() const { return FTopLevel; }
  // Position of a member index, -1 when the view does not show it.
  int PositionOfMember(int MemberIndex) const;
  // Deepest hierarchy level of the view, at least 1.
  int Depth() const { return FDepth; }
  // Positions in display order, and the rank of each position in it.
  const TIntegerArray &DisplayOrder() const { return FDisplayOrder; }
  int Rank(int Position) const { return FRank[size_t(Position)]; }
  // Look-ups by the members' unique names (case-sensitive); -1 when none.
  int PositionOfName(const QString &Name) const;
  int PositionOfFullName(const QString &FullName) const;

  // 1 = top.
  int GetMemberLevel(int Position) const { return FLevelAt[size_t(Position)]; }
  QString GetMemberCaption(int Position) const;
  bool IsMemberVisible(int Position) const { return FViewMembers[size_t(Position)]->Visible; }
  // True when Ancestor lies on the path above Position (not Position itself).
  bool IsDescendant(int Position, int Ancestor) const;
  // Some member of the view is not visible.
  bool HasHiddenMembers() const { return FHasHiddenMembers; }
  // The member and every ancestor are visible.
  bool IsIncluded(int Position) const { return FIncluded[size_t(Position)] != 0; }
  // Every member of the dimension is shown and included.
  bool IncludesAllMembers() const { return FIncludesAll; }
  // Header levels the trees give the dimension (set by the header trees).
  int HeaderLevelCount() const { return FHeaderLevelCount; }
  void SetHeaderLevelCount(int Value) { FHeaderLevelCount = Value; }

  // The member and its descendants take Visible (when different); then
  // PageVisibility or ActiveVisibility is notified and AfterPivot raised.
  // Hiding the last visible child of a parent hides the parent when the change
  // applies (UpdateVisibility); showing a member never shows its ancestors.
  void SetMemberVisible(int Position, bool Visible);
  // Moves the member into the group of that index (0 = "Others"); a group
  // index outside the list does nothing.
  void MoveMemberToGroup(int Position, int Group);
  // Moves the members at these positions (none inside a group) into the group
  // of that index; when any moved, the member view is rebuilt and Groups
  // notified once (no AfterPivot).
  void MoveMembersToGroup(const std::vector<int32_t> &Positions, int Group);
  // Only the member, its descendants and its ancestors stay visible;
  // PageVisibility or ActiveVisibility is notified (no AfterPivot).
  void ShowOnlyMember(int Position);
  // Adds a member group with that caption at the end of the tree; returns its group index.
  int AddGroup(const QString &Caption);
  // Every member and group visible; PageVisibility or ActiveVisibility is notified.
  void ShowAllMembers();
  void NotifyPropertiesChanged();

  // The display order by the sort type (the view order for dsCustom without a
  // comparison handler).
  void ApplySortType();
  // Flattens the tree again: positions, per-position tables, group list; the
  // display order becomes the view order.
  void RebuildMemberView();
  // After visibility changed in the tree: hides every member whose children
  // are all hidden, then recomputes the hidden-member flag and the inclusion tables.
  void UpdateVisibility();

  // Snapshot of members and groups (the member entries of a saved layout);
  // each entry also knows its member exactly while in memory. A member is
  // written hidden when it does not count (it or an ancestor is hidden).
  void SaveMembers(TSaveMembers &Saved, TMemberSaveMode Mode) const;
  // Applies a snapshot to the current tree: visibility by Mode, the default
  // group renamed, the other groups made, grouped members moved into them,
  // parents visible exactly when a child is. The member view is not rebuilt.
  // Entries read from a stream whose key (or name hash) several members share
  // in a way the list cannot tell apart are left out; the captions of those
  // members are added to Unresolved.
  void RestoreMembers(const TSaveMembers &Saved, TMemberRestoreMode Mode, QStringList *Unresolved = nullptr);
  // The member of a cube member index as the running program knows it
  // exactly, and the member index of such an identity (-1 when none).
  TMemberId IdOf(int32_t MemberIndex) const { return FKeys->IdOf(MemberIndex); }
  int32_t MemberOfId(const TMemberId &Id) const { return FKeys->MemberOfId(Id); }
  // The keys the member tree was built with.
  const std::shared_ptr<const TMemberKeys> &MemberKeys() const { return FKeys; }
  // The member tree built anew from Dimension (captions from the display
  // attribute) with a fresh default group; the member view is not rebuilt.
  void RebuildMemberTree(TDimension *Dimension);
  // The settings of a saved layout, taken without notification (the layout
  // is applied in one bracket). Values past an enumeration's end keep the current one.
  void RestoreSettings(const QString &DisplayName, const QString &DisplayAttribute, uint8_t SortType,
                       uint8_t TotalAppearance, int64_t SavedValue, bool MemberTreeFlag);

  // Per position of the view: the position of its ancestor at Level (itself
  // when at Level, -1 when it stands above Level).
  void AncestorsAtLevel(int Level, std::vector<int32_t> &Result) const;
  // Per member index: its position in the view, -1 when not shown.
  const std::vector<int32_t> &PositionsOfMembers() const { return FPositionOfMember; }

  // Weights of the dimension's digit in a cell key and of its level in a level
  // offset; valid while the dimension is active.
  uint64_t DigitWeight() const { return FDigitWeight; }
  uint64_t LevelWeight() const { return FLevelWeight; }
  void SetWeights(uint64_t Digit, uint64_t Level) {
    FDigitWeight = Digit;
    FLevelWeight = Level;
  }

private:
  void NotifyChange(TDimChanges Flags);
  void RaiseAfterPivot(TPivotAction Action, int Position, const QString &FullName, int Second);
  void AddDefaultGroup();
  // Copies the member keys a snapshot names members by.
  void CaptureKeys();
  // The member index each entry of a snapshot stands for (-1: none, or not told apart).
  std::vector<int32_t> ResolveSavedMembers(const TSaveMembers &Saved, QStringList *Unresolved) const;
  QString CaptionOf(const TDimMember &Member) const;

  TGridInfo *FView;
  int FDimID;
  TDimension *FDimension;
  TDimGroup FGroup;
  TTotalAppearance FTotalAppearance;
  QString FDisplayName;
  QString FDisplayAttribute;
  TDimSortType FSortType;
  int64_t FSavedValue = 0;
  bool FMemberTreeFlag = false;
  TDimMembers FMembers;
  std::vector<TDimMember *> FGroups;
  std::shared_ptr<const TMemberKeys> FKeys;

  std::vector<TDimMember *> FViewMembers;
  uint64_t FMemberViewVersion = 0;
  std::vector<int32_t> FParentAt;
  std::vector<int32_t> FLevelAt;
  std::vector<int32_t> FChildStart;
  std::vector<int32_t> FChildList;
  std::vector<int32_t> FTopLevel;
  std::vector<int32_t> FPositionOfMember;
  std::vector<int32_t> FByName;
  std::vector<int32_t> FByNameHash;
  std::vector<uint8_t> FIncluded;
  TIntegerArray FDisplayOrder;
  std::vector<int32_t> FRank;
  int FDepth = 1;
  bool FHasHiddenMembers = false;
  bool FIncludesAll = true;
  int FHeaderLevelCount = 1;
  uint64_t FDigitWeight = 0;
  uint64_t FLevelWeight = 0;
};

// The states of a view, one per cube dimension at its id (owned), and the
// change batch: changes notified while a batch is open are applied together
// when the outermost batch closes.
class TDimensionStates : public TObjectArray<TDimensionState> {
public:
  explicit TDimensionStates(TGridInfo *View);

  TGridInfo *View() const { return FView; }
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  // Records Flags for State; applied at once when no batch is open.
  void NotifyChange(TDimensionState *State, TDimChanges Flags);
  // The state whose dimension's BaseFieldName equals Name ignoring case; nil when none.
  TDimensionState *FindByName(const QString &Name) const;

private:
  void ApplyChanges();

  TGridInfo *FView;
  int FUpdateCount = 0;
  std::vector<std::pair<TDimensionState *, TDimChanges>> FPending;
};

// Holds a change batch of the states open for a scope.
class TDimensionStatesBatch {
public:
  explicit TDimensionStatesBatch(TDimensionStates *States) : FStates(States) { FStates->BeginUpdate(); }
  ~TDimensionStatesBatch() noexcept(false) { FStates->EndUpdate(); }
  TDimensionStatesBatch(const TDimensionStatesBatch &) = delete;
  TDimensionStatesBatch &operator=(const TDimensionStatesBatch &) = delete;

private:
  TDimensionStates *FStates;
};

// Member comparisons for custom member orders (Index1 and Index2 are member
// view positions): by caption (case-sensitive), by month name of the caption,
// and by integer key ascending or descending with member groups first.
int CompareMembersByCaption(const TDimensionState *State, int Index1, int Index2);
int CompareMembersByMonth(const TDimensionState *State, int Index1, int Index2);
int CompareMembersByOrder(const TDimensionState *State, int Index1, int Index2);
int CompareMembersByOrderDesc(const TDimensionState *State, int Index1, int Index2);

// The row order by the values of one data column: the column's path (member
// view positions by header offset), its summary's field name, function and
// display variant, and the state 0 ascending, 1 descending, 2 (or above) off.
class TValueSortData : public TStreamedObject {
public:
  TIntegerArray ColumnPath;
  TSubFunction SubFunction = sstValue;
  TFunction Function = stSum;
  uint8_t State = 2;
  QString FieldName;

  void Assign(const TValueSortData &Source);
  // The column path names Node (a column label node; nil: no column dimensions).
  bool MatchesNode(const TLabelNode *Node) const;
  // Same path, same field name (ignoring case), function and display variant.
  bool Names(const TIntegerArray &Path, const QString &Field, TFunction F, TSubFunction Sub) const;
  // Clicking a column: the same column cycles 0 -> 1 -> 2 -> 0, another one starts at 0.
  void Choose(const TIntegerArray &Path, const QString &Field, TFunction F, TSubFunction Sub);

  void SaveToStream(TStream &Stream) override;
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;
};

// The data cells compared with the current one, as (data column, data row)
// pairs, with the smallest and largest of their values.
class TColoredCells : public TInt64Array {
public:
  TColoredCells();
  double MinValue = 0;
  double MaxValue = 0;

  void AddCell(int32_t Col, int32_t Row) { Add(MakeInt64(Col, Row)); }
  bool FindCell(int32_t Col, int32_t Row) const;
};
