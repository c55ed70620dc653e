#pragma once
// The member tree a view's dimension state builds from a run-time dimension:
// members with captions, unique names, positions and visibility, member groups
// made by the user, and the operations the dimension states use on the tree.
// Members are plain objects (no published properties), owned by their list.

#include "cube/engine/xhArrays.h"

#include <functional>
#include <vector>

class TDimension;
class TDimMembers;

class TDimMember {
public:
  TDimMember() = default;
  // A member group with that caption.
  explicit TDimMember(const QString &GroupCaption);
  ~TDimMember();
  TDimMember(const TDimMember &) = delete;
  TDimMember &operator=(const TDimMember &) = delete;

  int32_t Index = -1;
  TDimMembers *Children = nullptr;
  TDimMember *Parent = nullptr;
  QString Caption;
  bool Visible = true;
  int32_t Position = -1;
  bool IsGroup = false;
  int32_t DBOrder = -1;
  QString Name;
  // The hash of the full name, the names from the top (or the member group) down
  // joined by ".": kept with the member, the name itself made only when asked for
  // (for a parent chain thousands deep every full name would be megabytes).
  int32_t NameHash = 0;
  TDimMembers *Owner = nullptr;

  // Copies the member's own values (not parent, children or owner).
  void Assign(const TDimMember &Source);
  TDimMember *Clone() const;
  TDimMember *AddChild();
  // Takes the member out of its owner list without freeing it; nil when the
  // list does not hold it.
  TDimMember *Detach();
  // Sets it and every descendant.
  void SetVisible(bool Value);
  bool IsInGroup() const { return OwnerGroup() != nullptr; }
  // The nearest member group, the member itself first; nil when none.
  TDimMember *OwnerGroup() const;
  int32_t ChildCount() const;
  // "[Region].[Country].[City]": the names from the top, or from below the member
  // group, down to this member; a group's own name.
  QString FullName() const;
  bool HasFullName(QStringView Text) const;
};

class TDimMembers : public TObjectArray<TDimMember> {
public:
  int32_t Add(TDimMember *Member);
  // Empties the list and copies the whole tree.
  void Assign(const TDimMembers &Source);
  // The same, telling OnCopy each source member with its copy.
  void AssignTellingCopies(const TDimMembers &Source,
                           const std::function<void(const TDimMember *, TDimMember *)> &OnCopy);
  void BuildFromDimension(const TDimension &Dimension, const QString &AttributeName);
  // Every walk over the tree keeps its own stack (parent chains may be deep).
  // Depth-first, a member before its children; negative indexes never match a key.
  TDimMember *FindByStringKey(const QString &Key, const TDimension &Dimension) const;
  TDimMember *FindByKey(int32_t Key, const TDimension &Dimension) const;
  TDimMember *FindByHash(int32_t Hash) const;
  void Remove(TDimMember *Member, bool AlsoGroups);
  void SetAllVisible(bool Value);
  // Bottom-up: a member with children is visible exactly when a child is.
  // Returns whether any member of the list is visible.
  bool UpdateParentVisibility();
  void NumberPositions();
  // Names of member groups from their captions, and every member's NameHash.
  void UpdateNameHashes();
  bool MoveToGroup(TDimMember *Member, TDimMember *Group);

private:
  template <class TPred> TDimMember *FindFirst(TPred Pred) const;
};

// The first member of List and below, depth first, a member before its children, for
// which Stop is true; nil when none is.
template <class TFn> TDimMember *WalkDimMembers(const TDimMembers *List, TFn Stop) {
  struct TFrame {
    const TDimMembers *List;
    int32_t Next;
  };
  std::vector<TFrame> Stack;
  if (List)
    Stack.push_back(TFrame{List, 0});
  while (!Stack.empty()) {
    TFrame &F = Stack.back();
    if (F.Next >= F.List->Count()) {
      Stack.pop_back();
      continue;
    }
    TDimMember *M = F.List->Items(F.Next++);
    if (Stop(M))
      return M;
    if (M->Children && M->Children->Count() > 0)
      Stack.push_back(TFrame{M->Children, 0});
  }
  return nullptr;
}

template <class TFn> void ForEachDimMember(const TDimMembers *List, TFn Fn) {
  WalkDimMembers(List, [&](TDimMember *M) {
    Fn(M);
    return false;
  });
}
