// The opened header nodes a layout keeps: their tag block and copies.

#include "cube/engine/xhHeaderNodes.h"

#include "cube/engine/xhTagBlock_p.h"

namespace {
constexpr uint16_t tagOpenNode = 0x800, tagOpenChildren = 0x805, tagOpenPosition = 0x80A,
                   tagOpenOffset = 0x80F, tagOpenDimID = 0x814, tagOpenHierarchy = 0x819,
                   tagOpenNameHash = 0x81E, tagOpenNodeEnd = 0x8FF;

// Nesting of the node blocks being read: a damaged or hostile stream must not
// recurse until the stack runs out.
thread_local int OpenNodeDepth = 0;

struct TDepthGuard {
  TDepthGuard() {
    if (++OpenNodeDepth > TOpenDimNode::MaxDepth) {
      --OpenNodeDepth;
      RaiseInvalidStreamFormat();
    }
  }
  ~TDepthGuard() { --OpenNodeDepth; }
  TDepthGuard(const TDepthGuard &) = delete;
  TDepthGuard &operator=(const TDepthGuard &) = delete;
};
} // namespace

int64_t TOpenDimNode::Block(TStream *Stream) {
  TTagBlock B(Stream);
  B.Tag(tagOpenNode);
  B.Integer(tagOpenNameHash, NameHash);
  B.Integer(tagOpenOffset, HeaderOffsetPlus1, HeaderOffsetPlus1 != 0);
  B.Integer(tagOpenDimID, DimID, DimID != 0);
  B.Boolean(tagOpenHierarchy, true, HierarchyOpened);
  B.Object(tagOpenChildren, Children.get());
  B.Tag(tagOpenNodeEnd);
  return B.Size();
}

void TOpenDimNode::SaveToStream(TStream &Stream) { Block(&Stream); }

int64_t TOpenDimNode::GetStreamSize() { return Block(nullptr); }

void TOpenDimNode::LoadFromStream(TStream &S) {
  TDepthGuard Depth;
  CheckTag(S, tagOpenNode);
  auto Read = std::make_unique<TOpenDimNodes>();
  int32_t Hash = 0, Position = -1, Offset = 0, Dim = 0;
  bool HashRead = false, Hierarchy = false;
  for (;;) {
    switch (ReadTag(S)) {
    case tagOpenNodeEnd:
      Children = std::move(Read);
      for (int32_t I = 0; I < Children->Count(); ++I)
        Children->Items(I)->Parent = this;
      NameHash = Hash;
      NameHashValid = HashRead;
      Member = Position;
      HeaderOffsetPlus1 = Offset;
      DimID = Dim;
      HierarchyOpened = Hierarchy;
      return;
    case tagOpenNameHash:
      Hash = ReadInteger(S);
      HashRead = true;
      break;
    case tagOpenPosition: Position = ReadInteger(S); break;
    case tagOpenOffset: Offset = ReadInteger(S); break;
    case tagOpenDimID: Dim = ReadInteger(S); break;
    case tagOpenHierarchy: Hierarchy = ReadBoolean(S); break;
    case tagOpenChildren: ReadObject(S, *Read); break;
    default: SkipValue(S);
    }
  }
}

std::unique_ptr<TOpenDimNode> TOpenDimNode::Clone(TOpenDimNode *NewParent) const {
  auto Copy = std::make_unique<TOpenDimNode>();
  Copy->Parent = NewParent;
  Copy->Member = Member;
  Copy->HeaderOffsetPlus1 = HeaderOffsetPlus1;
  Copy->DimID = DimID;
  Copy->HierarchyOpened = HierarchyOpened;
  Copy->NameHashValid = NameHashValid;
  Copy->NameHash = NameHash;
  Copy->Children = Children->Clone(Copy.get());
  return Copy;
}

std::unique_ptr<TOpenDimNodes> TOpenDimNodes::Clone(TOpenDimNode *Parent) const {
  auto Copy = std::make_unique<TOpenDimNodes>();
  for (int32_t I = 0; I < Count(); ++I)
    Copy->Add(Items(I)->Clone(Parent).release());
  return Copy;
}

void TOpenDimNodes::LoadFromStream(TStream &Stream) { LoadItems(Stream, INT32_MAX); }
