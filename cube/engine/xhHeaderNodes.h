#pragma once
// The header trees of a pivot view. The row and the column tree hold a label
// node per shown member (or total) of the dimensions of their area; a node
// opens to the next dimension of the area or into its member's hierarchy. The
// sub-level tree hangs under the column tree's leaves: summaries, their
// functions and display variants, whose leaves are the data columns. Caption
// nodes stand for the shown dimensions in the header corner. The view model
// (TGridInfo) builds, opens, numbers and measures the trees; everything else
// reads them.
//
// Nodes carry the range of leaves below them (data rows, column leaves or data
// columns), so the grid places an opened node from its first and last leaf.
// The grid gives each node it paints a rectangle stamped with the paint
// generation of that frame: a node the current frame did not paint has no
// rectangle, and the hit tests only look at the painted band of each tree.

#include "cube/engine/xhArrays.h"
#include "cube/engine/xhConsts.h"
#include "cube/engine/xhSaveMember.h"
#include "platform/rtl/Rect.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class TDimensionState;
class TGridInfo;
class TLabelNode;
class TLabelNodes;
struct TMemberKeys;
class TSubLevelNode;
class TSubLevelNodes;
class TSummaryInfo;

// Where the grid last painted a node (client pixels, every bound included) and
// which frame did so; and where the export structure put it (cells, bounds included).
class THeaderRects {
public:
  const TRect &Rect() const { return FRect; }
  uint32_t PaintGeneration() const { return FGeneration; }
  bool PaintedIn(uint32_t Generation) const { return Generation != 0 && FGeneration == Generation; }
  // Painted in Generation and (X, Y) within the rectangle.
  bool Holds(int X, int Y, uint32_t Generation) const {
    return PaintedIn(Generation) && X >= FRect.Left && X <= FRect.Right && Y >= FRect.Top && Y <= FRect.Bottom;
  }
  TRect ExportRect;

protected:
  TRect FRect;
  uint32_t FGeneration = 0;
};

// The leaves a tree painted in one frame: the hit tests look no further.
struct TPaintBand {
  uint32_t Generation = 0;
  int32_t First = 0;
  int32_t Last = -1;

  void Note(int32_t Leaf, uint32_t Gen) {
    if (Gen != Generation) {
      Generation = Gen;
      First = Last = Leaf;
    } else {
      First = std::min(First, Leaf);
      Last = std::max(Last, Leaf);
    }
  }
};

// A clickable icon of a label node; the grid sets its rectangle and hot state.
class TGridButton {
public:
  explicit TGridButton(TLabelNode *Node) : Node(Node) {}
  TLabelNode *const Node;
  TRect Rect;
  bool Hot = false;
  // Within the rectangle, every bound included.
  bool Holds(int X, int Y) const { return X >= Rect.Left && X <= Rect.Right && Y >= Rect.Top && Y <= Rect.Bottom; }
};

// One header node: a member of a dimension, or the total of a sibling list.
class TLabelNode : public THeaderRects {
public:
  TLabelNode(TLabelNodes *Siblings, TDimensionState *State, int DimIndex, int Member, int Level);
  ~TLabelNode();
  TLabelNode(const TLabelNode &) = delete;
  TLabelNode &operator=(const TLabelNode &) = delete;

  // Member view position; -1 for a total node.
  int Member() const { return FMember; }
  // The cube member index of the node's member when it was made; -1 for a total.
  int MemberIndex() const { return FMemberIndex; }
  int DimID() const;
  TDimensionState *DimState() const { return FState; }
  // Position of the node's dimension in its area's dimension list.
  int DimIndex() const { return FDimIndex; }
  TLabelNode *Parent() const;
  TLabelNodes *Siblings() const { return FSiblings; }
  // Nil until the node is opened.
  TLabelNodes *Children() const { return FChildren.get(); }
  bool HasChildren() const;
  bool OpenedToNext() const { return FOpenedToNext; }
  bool HierarchyOpened() const { return FHierarchyOpened; }
  // Column label leaves: the summary nodes of the sub-level tree under it (not owned).
  const std::vector<TSubLevelNode *> &SubLevelNodes() const { return FSubLevelNodes; }
  // Hierarchy level, 1 = top.
  int Level() const { return FLevel; }
  // Header columns (rows) from the start of the header area to the node's level.
  int HeaderOffset() const { return FHeaderOffset; }
  TGridButton *NextButton() const { return FNextButton.get(); }
  TGridButton *HierarchyButton() const { return FHierarchyButton.get(); }
  // -1 for an opened node with children.
  int LeafNumber() const { return FLeafNumber; }
  bool IsLeaf() const { return FLeafNumber >= 0; }
  int PreOrder() const { return FPreOrder; }
  int Index() const { return FIndex; }
  // The leaves below the node (itself when it is a leaf).
  int FirstLeaf() const { return FFirstLeaf; }
  int LastLeaf() const { return FLastLeaf; }
  int32_t NameHash() const { return FNameHash; }

  bool IsTotal() const { return FMember < 0; }
  bool IsGroup() const;
  bool HasGroupInPath() const;
  bool CanExpand() const { return FNextButton || FHierarchyButton; }
  bool IsExpanded() const { return FOpenedToNext || FHierarchyOpened; }
  // "Total" for a total node, else the member's caption.
  QString GetCaption() const;
  // The node whose member this one stands for: itself, or for a total inside
  // its dimension's hierarchy its parent; nil for any other total.
  const TLabelNode *MemberNode() const;
  TLabelNode *MemberNode() { return const_cast<TLabelNode *>(std::as_const(*this).MemberNode()); }

  // Set by the grid while painting; a painted leaf widens its tree's painted band.
  void SetRect(const TRect &R, uint32_t Generation);

private:
  friend class TGridInfo;
  TLabelNodes *FSiblings;
  TDimensionState *FState;
  int FDimIndex;
  int FMember;
  int FMemberIndex;
  int FLevel;
  std::unique_ptr<TLabelNodes> FChildren;
  bool FOpenedToNext = false;
  bool FHierarchyOpened = false;
  std::vector<TSubLevelNode *> FSubLevelNodes;
  int FHeaderOffset = 0;
  std::unique_ptr<TGridButton> FNextButton;
  std::unique_ptr<TGridButton> FHierarchyButton;
  int FLeafNumber = -1;
  int FPreOrder = 0;
  int FIndex = 0;
  int FFirstLeaf = 0;
  int FLastLeaf = -1;
  int32_t FNameHash = 0;
};

// A sibling list owning its nodes. The top-level list of a tree also records
// the number of nodes of the whole tree and the band painted last.
class TLabelNodes : public TObjectArray<TLabelNode> {
public:
  // A top-level list of the rows (dgRow) or the columns (dgCol).
  explicit TLabelNodes(TDimGroup Group);
  // The children of Parent.
  explicit TLabelNodes(TLabelNode *Parent);

  TLabelNode *Parent() const { return FParent; }
  TLabelNodes *Root() const { return FRoot; }
  TDimGroup Group() const { return FRoot->FGroup; }
  // Top-level list: by dimension id, the member keys its nodes were made with.
  const TMemberKeys *KeysOf(int DimID) const {
    return DimID >= 0 && size_t(DimID) < FRoot->FKeys.size() ? FRoot->FKeys[size_t(DimID)].get() : nullptr;
  }
  // Top-level list: nodes of the whole tree.
  int NodeCount() const { return FNodeCount; }
  TPaintBand &Band() { return FBand; }

  TLabelNode *const *begin() const { return static_cast<TLabelNode *const *>(Data()); }
  TLabelNode *const *end() const { return begin() + Count(); }

private:
  friend class TGridInfo;
  TLabelNode *FParent = nullptr;
  TLabelNodes *FRoot;
  TDimGroup FGroup = dgRow;
  int FNodeCount = 0;
  TPaintBand FBand;
  std::vector<std::shared_ptr<const TMemberKeys>> FKeys;
};

// One shown dimension in the header corner.
class TCaptionNode : public THeaderRects {
public:
  TCaptionNode(TDimensionState *State, int LevelCount, int Offset)
      : FState(State), FLevelCount(LevelCount), FOffset(Offset) {}

  int DimID() const;
  TDimensionState *DimState() const { return FState; }
  // Header levels of the dimension.
  int LevelCount() const { return FLevelCount; }
  // The level counts of the shown dimensions before this one.
  int Offset() const { return FOffset; }
  // The dimension's display name.
  QString GetCaption() const;
  void SetRect(const TRect &R, uint32_t Generation) {
    FRect = R;
    FGeneration = Generation;
  }

private:
  TDimensionState *FState;
  int FLevelCount;
  int FOffset;
};

class TCaptionNodes : public TObjectArray<TCaptionNode> {
public:
  TCaptionNode *const *begin() const { return static_cast<TCaptionNode *const *>(Data()); }
  TCaptionNode *const *end() const { return begin() + Count(); }
};

// A summary, function or display variant above the data columns. Every node
// knows the function and display variant its data columns show: a summary
// node its summary's first shown function, a function node that function's
// first shown variant.
class TSubLevelNode : public THeaderRects {
public:
  TSubLevelNode(TGridInfo *View, TSubLevelNodes *Siblings, TLabelNode *ColumnNode, TSubLevelNodeType Type,
                int SummaryIndex, TSummaryInfo *Summary, TFunction Function, TSubFunction SubFunction);
  ~TSubLevelNode();
  TSubLevelNode(const TSubLevelNode &) = delete;
  TSubLevelNode &operator=(const TSubLevelNode &) = delete;

  TSubLevelNode *Parent() const;
  TSubLevelNodes *Siblings() const { return FSiblings; }
  // Nil for a data column.
  TSubLevelNodes *Children() const { return FChildren.get(); }
  // The column label leaf above; nil without column dimensions.
  TLabelNode *ColumnNode() const { return FColumnNode; }
  TSubLevelNodeType Type() const { return FType; }
  int SummaryIndex() const { return FSummaryIndex; }
  TSummaryInfo *Summary() const { return FSummary; }
  TFunction Function() const { return FFunction; }
  TSubFunction SubFunction() const { return FSubFunction; }
  // The data columns below the node (itself when it is one).
  int FirstLeaf() const { return FFirstLeaf; }
  int LastLeaf() const { return FLastLeaf; }
  bool IsLeaf() const { return !FChildren; }

  // The summary's display name (its field name when that is empty), the
  // function's or the display variant's name; "Calculated" for the function of
  // a calculated summary.
  QString GetCaption() const;
  // Set by the grid while painting; a painted data column widens the tree's painted band.
  void SetRect(const TRect &R, uint32_t Generation);

private:
  friend class TGridInfo;
  TGridInfo *FView;
  TSubLevelNodes *FSiblings;
  std::unique_ptr<TSubLevelNodes> FChildren;
  TLabelNode *FColumnNode;
  TSubLevelNodeType FType;
  int FSummaryIndex;
  TSummaryInfo *FSummary;
  TFunction FFunction;
  TSubFunction FSubFunction;
  int FFirstLeaf = 0;
  int FLastLeaf = -1;
};

class TSubLevelNodes : public TObjectArray<TSubLevelNode> {
public:
  // The top-level list of the tree.
  TSubLevelNodes() : FRoot(this) {}
  // The children of Parent.
  explicit TSubLevelNodes(TSubLevelNode *Parent);

  TSubLevelNode *Parent() const { return FParent; }
  TSubLevelNodes *Root() const { return FRoot; }
  TPaintBand &Band() { return FBand; }

  TSubLevelNode *const *begin() const { return static_cast<TSubLevelNode *const *>(Data()); }
  TSubLevelNode *const *end() const { return begin() + Count(); }

private:
  TSubLevelNode *FParent = nullptr;
  TSubLevelNodes *FRoot;
  TPaintBand FBand;
};

// For each node from Node up to the top, its member view position at its
// header offset (-1 elsewhere); empty for nil.
void ColumnPathOf(const TLabelNode *Node, TIntegerArray &Path);

class TOpenDimNodes;

// An opened header node as remembered across a rebuild of the trees (and
// saved with a layout): matched again by its member exactly while in memory
// (Id), else by its member's name hash, else by its member view position.
// Saved blocks keep the name hash, not the position, each list in tree order
// (the k-th block of a hash stands for the k-th sibling of that hash); a block
// without a hash (but with a position) is matched by the position.
class TOpenDimNode : public TStreamedObject {
public:
  TOpenDimNode();
  ~TOpenDimNode() override;

  std::unique_ptr<TOpenDimNodes> Children;
  TOpenDimNode *Parent = nullptr;
  // Only in memory: the node's member exactly (not streamed).
  TMemberId Id;
  int32_t Member = -1;
  int32_t HeaderOffsetPlus1 = 0;
  int32_t DimID = -1;
  bool HierarchyOpened = false;
  // Made from a tree or read with its hash: match by NameHash.
  bool NameHashValid = false;
  int32_t NameHash = 0;

  // A deep copy (parents linked within the copy).
  std::unique_ptr<TOpenDimNode> Clone(TOpenDimNode *NewParent) const;

  void SaveToStream(TStream &Stream) override;
  // Nesting deeper than MaxDepth levels is "Invalid stream format"; writing leaves out
  // what lies deeper.
  void LoadFromStream(TStream &Stream) override;
  int64_t GetStreamSize() override;

  static constexpr int MaxDepth = 1024;
};

// The opened nodes of a tree (empty for nil), to be re-opened in a rebuilt one.
std::unique_ptr<TOpenDimNodes> OpenNodesOf(const TLabelNodes *Tree);

class TOpenDimNodes : public TStreamedObjectArray<TOpenDimNode> {
public:
  std::unique_ptr<TOpenDimNodes> Clone(TOpenDimNode *Parent = nullptr) const;
  void LoadFromStream(TStream &Stream) override;
};
