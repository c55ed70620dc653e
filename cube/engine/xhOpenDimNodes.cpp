// The opened header nodes a layout keeps: their tag block and copies.

#include "cube/engine/xhHeaderNodes.h"

#include "cube/engine/xhStream.h"

#include <climits>
#include <cstdint>

#include <tuple>
#include <vector>

namespace {
constexpr uint16_t tagOpenNode = 0x800, tagOpenChildren = 0x805, tagOpenPosition = 0x80A,
                   tagOpenOffset = 0x80F, tagOpenDimID = 0x814, tagOpenHierarchy = 0x819,
                   tagOpenNameHash = 0x81E, tagOpenNodeEnd = 0x8FF;
// The list block of the children (TStreamedObjectArray's).
constexpr uint16_t tagListBegin = 256, tagListCount = 276, tagListItems = 281, tagListEnd = 511;

// A node's block is written and read with a stack of our own, never a recursion per
// level: opened hierarchies nest as deep as the hierarchy.
//
// The nodes of a subtree in pre-order, each with its depth (1 for the first) and the
// size of its block, found bottom-up first because every children list is stored
// behind its size. Nodes at MaxDepth are written without children: the reader takes
// MaxDepth levels, so every block written reads back.
struct TSizedNodes {
  struct TItem {
    const TOpenDimNode *Node;
    int Depth;
    bool WithChildren;
    int64_t ListSize; // the children's list block
    int64_t Size;     // the node's whole block
  };
  std::vector<TItem> Items;

  explicit TSizedNodes(const TOpenDimNode &Root) {
    std::vector<std::pair<const TOpenDimNode *, int>> Work{{&Root, 1}};
    while (!Work.empty()) {
      const auto [N, Depth] = Work.back();
      Work.pop_back();
      const bool WithChildren = Depth < TOpenDimNode::MaxDepth && N->Children && N->Children->Count() > 0;
      Items.push_back(TItem{N, Depth, WithChildren, 0, 0});
      if (WithChildren)
        for (int32_t I = N->Children->Count() - 1; I >= 0; --I)
          Work.emplace_back(N->Children->Items(I), Depth + 1);
    }
    // From the end of the pre-order every node's children come before it.
    std::vector<int64_t> ChildSum(Items.size(), 0);
    std::vector<size_t> Parents; // the open ancestors of the node at hand
    std::vector<size_t> ParentOf(Items.size(), SIZE_MAX);
    for (size_t I = 0; I < Items.size(); ++I) {
      while (!Parents.empty() && Items[Parents.back()].Depth >= Items[I].Depth)
        Parents.pop_back();
      if (!Parents.empty())
        ParentOf[I] = Parents.back();
      Parents.push_back(I);
    }
    for (size_t I = Items.size(); I-- > 0;) {
      TItem &T = Items[I];
      const TOpenDimNode &N = *T.Node;
      int64_t Size = TagSize + TagSize + IntegerStreamSize(N.NameHash) + TagSize;
      if (N.HeaderOffsetPlus1 != 0)
        Size += TagSize + IntegerStreamSize(N.HeaderOffsetPlus1);
      if (N.DimID != 0)
        Size += TagSize + IntegerStreamSize(N.DimID);
      if (N.HierarchyOpened)
        Size += TagSize + BooleanStreamSize;
      if (T.WithChildren) {
        T.ListSize = 4 * TagSize + IntegerStreamSize(N.Children->Count()) + ChildSum[I];
        Size += TagSize + 5 + T.ListSize;
      }
      T.Size = Size;
      if (ParentOf[I] != SIZE_MAX)
        ChildSum[ParentOf[I]] += Size;
    }
  }

  void Write(TStream &S) const {
    std::vector<size_t> Open; // nodes whose children are being written
    for (size_t I = 0; I < Items.size(); ++I) {
      const TItem &T = Items[I];
      for (; !Open.empty() && Items[Open.back()].Depth >= T.Depth; Open.pop_back())
        CloseList(S);
      const TOpenDimNode &N = *T.Node;
      WriteTag(S, tagOpenNode);
      WriteTag(S, tagOpenNameHash);
      WriteInteger(S, N.NameHash);
      if (N.HeaderOffsetPlus1 != 0) {
        WriteTag(S, tagOpenOffset);
        WriteInteger(S, N.HeaderOffsetPlus1);
      }
      if (N.DimID != 0) {
        WriteTag(S, tagOpenDimID);
        WriteInteger(S, N.DimID);
      }
      if (N.HierarchyOpened) {
        WriteTag(S, tagOpenHierarchy);
        WriteBoolean(S, true);
      }
      if (T.WithChildren) {
        WriteObjectHeader(S, tagOpenChildren, T.ListSize);
        WriteTag(S, tagListBegin);
        WriteTag(S, tagListCount);
        WriteInteger(S, N.Children->Count());
        WriteTag(S, tagListItems);
        Open.push_back(I);
      } else {
        WriteTag(S, tagOpenNodeEnd);
      }
    }
    for (; !Open.empty(); Open.pop_back())
      CloseList(S);
  }

  // The end of a children list and of the node that holds it.
  static void CloseList(TStream &S) {
    WriteTag(S, tagListEnd);
    WriteTag(S, tagOpenNodeEnd);
  }
};

} // namespace

void TOpenDimNode::SaveToStream(TStream &Stream) { TSizedNodes(*this).Write(Stream); }

int64_t TOpenDimNode::GetStreamSize() { return TSizedNodes(*this).Items.front().Size; }

void TOpenDimNode::LoadFromStream(TStream &S) {
  // One level per node being read: its values, and while inside its children's object
  // the list block's count and the nodes read so far. A node is set only from a whole
  // block; deeper than MaxDepth is "Invalid stream format".
  struct TLevel {
    TOpenDimNode *Target = nullptr;
    int32_t Hash = 0, Position = -1, Offset = 0, Dim = 0;
    bool HashRead = false, Hierarchy = false;
    std::unique_ptr<TOpenDimNodes> Children = std::make_unique<TOpenDimNodes>();
    bool InList = false;
    int64_t ListEnd = 0;
    int32_t Count = 0, Left = 0;
    bool HaveCount = false, HaveItems = false;
    std::vector<std::unique_ptr<TOpenDimNode>> Items;
  };
  std::vector<TLevel> Levels;
  const auto Enter = [&](TOpenDimNode *Target) {
    if (int(Levels.size()) >= MaxDepth)
      RaiseInvalidStreamFormat();
    CheckTag(S, tagOpenNode);
    Levels.emplace_back();
    Levels.back().Target = Target;
  };
  Enter(this);
  while (!Levels.empty()) {
    TLevel &L = Levels.back();
    if (L.InList) {
      if (L.Left > 0) {
        --L.Left;
        L.Items.push_back(std::make_unique<TOpenDimNode>());
        Enter(L.Items.back().get());
        continue;
      }
      switch (const uint16_t Tag = ReadTag(S)) {
      case tagListEnd:
        if (!L.HaveItems && L.Count != 0)
          RaiseInvalidStreamFormat();
        L.Children->Clear();
        for (auto &Item : L.Items)
          L.Children->Add(Item.release());
        L.Items.clear();
        EndReadObject(S, L.ListEnd);
        L.InList = false;
        break;
      case tagListCount:
        L.Count = ReadInteger(S);
        if (L.HaveItems || L.Count < 0 || int64_t(L.Count) * 4 > S.Remaining())
          RaiseInvalidStreamFormat();
        L.HaveCount = true;
        break;
      case tagListItems:
        if (L.HaveItems || !L.HaveCount)
          RaiseInvalidStreamFormat();
        L.HaveItems = true;
        L.Left = L.Count;
        break;
      default:
        (void)Tag;
        SkipValue(S);
      }
      continue;
    }
    switch (ReadTag(S)) {
    case tagOpenNodeEnd: {
      TOpenDimNode &N = *L.Target;
      N.Children = std::move(L.Children);
      for (int32_t I = 0; I < N.Children->Count(); ++I)
        N.Children->Items(I)->Parent = &N;
      N.NameHash = L.Hash;
      N.NameHashValid = L.HashRead;
      N.Member = L.Position;
      N.HeaderOffsetPlus1 = L.Offset;
      N.DimID = L.Dim;
      N.HierarchyOpened = L.Hierarchy;
      Levels.pop_back();
      break;
    }
    case tagOpenNameHash:
      L.Hash = ReadInteger(S);
      L.HashRead = true;
      break;
    case tagOpenPosition: L.Position = ReadInteger(S); break;
    case tagOpenOffset: L.Offset = ReadInteger(S); break;
    case tagOpenDimID: L.Dim = ReadInteger(S); break;
    case tagOpenHierarchy: L.Hierarchy = ReadBoolean(S); break;
    case tagOpenChildren:
      L.ListEnd = BeginReadObject(S);
      CheckTag(S, tagListBegin);
      L.InList = true;
      L.Count = L.Left = 0;
      L.HaveCount = L.HaveItems = false;
      L.Items.clear();
      break;
    default: SkipValue(S);
    }
  }
}

namespace {

// A copy of one node without its children.
TOpenDimNode *CopyOfNode(const TOpenDimNode &Source, TOpenDimNode *NewParent) {
  auto *Copy = new TOpenDimNode;
  Copy->Parent = NewParent;
  Copy->Id = Source.Id;
  Copy->Member = Source.Member;
  Copy->HeaderOffsetPlus1 = Source.HeaderOffsetPlus1;
  Copy->DimID = Source.DimID;
  Copy->HierarchyOpened = Source.HierarchyOpened;
  Copy->NameHashValid = Source.NameHashValid;
  Copy->NameHash = Source.NameHash;
  return Copy;
}

// Copies the lists below Source into Dest, list by list (no recursion per level).
void CopyLists(const TOpenDimNodes &Source, TOpenDimNodes &Dest, TOpenDimNode *Parent) {
  std::vector<std::tuple<const TOpenDimNodes *, TOpenDimNodes *, TOpenDimNode *>> Work{{&Source, &Dest, Parent}};
  while (!Work.empty()) {
    const auto [From, To, Under] = Work.back();
    Work.pop_back();
    for (int32_t I = 0; I < From->Count(); ++I) {
      const TOpenDimNode &S = *From->Items(I);
      TOpenDimNode *Copy = CopyOfNode(S, Under);
      To->Add(Copy);
      if (S.Children)
        Work.emplace_back(S.Children.get(), Copy->Children.get(), Copy);
    }
  }
}

} // namespace

std::unique_ptr<TOpenDimNode> TOpenDimNode::Clone(TOpenDimNode *NewParent) const {
  std::unique_ptr<TOpenDimNode> Copy(CopyOfNode(*this, NewParent));
  if (Children)
    CopyLists(*Children, *Copy->Children, Copy.get());
  return Copy;
}

std::unique_ptr<TOpenDimNodes> TOpenDimNodes::Clone(TOpenDimNode *Parent) const {
  auto Copy = std::make_unique<TOpenDimNodes>();
  CopyLists(*this, *Copy, Parent);
  return Copy;
}

void TOpenDimNodes::LoadFromStream(TStream &Stream) { LoadItems(Stream, INT32_MAX); }
