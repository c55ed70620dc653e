/*
 * Builds and edits the tree of members shown for a dimension. BuildFromDimension makes members
 * from the dimension's keys and attributes, links them by parent index and ends with
 * UpdateNameHashes; searches, visibility changes and moves into groups then work on the result. A
 * member is reachable through its Owner list and knows its Parent separately, so code that moves
 * one must keep both right. Walks use an explicit stack or a loop, which keeps deep parent chains
 * from exhausting the call stack.
 */
#include "cube/engine/xhDimMembers.h"

#include "cube/engine/xhConsts.h"
#include "cube/engine/xhDimensions.h"

#include <algorithm>
#include <vector>

// Index stays -1, so key searches pass the group by. Name and NameHash are filled by the next
// UpdateNameHashes.
TDimMember::TDimMember(const QString &GroupCaption) : Caption(GroupCaption), IsGroup(true) {}

TDimMember::~TDimMember() {
  // The subtree goes list by list: freeing it member by member would recurse once a level.
  if (!Children)
    return;
  std::vector<TDimMembers *> Lists{Children};
  Children = nullptr;
  while (!Lists.empty()) {
    TDimMembers *List = Lists.back();
    Lists.pop_back();
    for (int32_t I = 0; I < List->Count(); ++I)
      if (TDimMember *M = List->Items(I); M->Children) {
        Lists.push_back(M->Children);
        // Unhooked before the list is deleted: the member's own destructor then finds no children
        // and returns at once, and no list is freed twice.
        M->Children = nullptr;
      }
    delete List;
  }
}

// NameHash is copied as it stands, so it is right only where the copy has the same chain of names
// above it as the source.
void TDimMember::Assign(const TDimMember &Source) {
  Index = Source.Index;
  Visible = Source.Visible;
  Position = Source.Position;
  DBOrder = Source.DBOrder;
  IsGroup = Source.IsGroup;
  Caption = Source.Caption;
  Name = Source.Name;
  NameHash = Source.NameHash;
}

TDimMember *TDimMember::Clone() const {
  auto *M = new TDimMember;
  M->Assign(*this);
  return M;
}

// The new member is blank, with Index -1 and hash 0; the caller fills it in, as MoveToGroup does
// with Assign.
TDimMember *TDimMember::AddChild() {
  if (!Children)
    Children = new TDimMembers;
  auto *M = new TDimMember;
  M->Parent = this;
  Children->Add(M);
  return M;
}

TDimMember *TDimMember::Detach() {
  if (!Owner)
    return nullptr;
  // From the end: lists taken apart member by member go from their end, so
  // neither the search nor the removal walks the whole list.
  int32_t I = Owner->Count() - 1;
  while (I >= 0 && Owner->Items(I) != this)
    --I;
  if (I < 0)
    return nullptr;
  // From here the caller must free the member or add it to another list. Its Parent pointer is
  // left as it was, and an emptied list stays with the parent, unlike in Remove.
  Owner->Delete(I); // Delete does not free
  Owner = nullptr;
  return this;
}

namespace {

// The member whose full name lies in Text before End ends with Parent's: the start
// of its own name there, -1 when Text does not end so.
qsizetype FullNameStart(const TDimMember &M, QStringView Text, qsizetype End) {
  const qsizetype Start = End - M.Name.size();
  return Start >= 0 && Text.mid(Start, M.Name.size()) == M.Name ? Start : -1;
}

// False for a group, a top member and a direct child of a group, which is where a full name
// begins. FullName, HasFullName and UpdateNameHashes share this test so that text and hashes
// describe the same name.
bool ContinuesFullName(const TDimMember &M) { return !M.IsGroup && M.Parent && !M.Parent->IsGroup; }

} // namespace

// Works downwards only; ancestors keep their flag until UpdateParentVisibility runs.
void TDimMember::SetVisible(bool Value) {
  Visible = Value;
  ForEachDimMember(Children, [Value](TDimMember *M) { M->Visible = Value; });
}

QString TDimMember::FullName() const {
  std::vector<const TDimMember *> Chain{this};
  while (ContinuesFullName(*Chain.back()))
    Chain.push_back(Chain.back()->Parent);
  QString Result;
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) {
    if (!Result.isEmpty())
      Result += QLatin1Char('.');
    Result += (*It)->Name;
  }
  return Result;
}

// Matches from the end without building the name. For "[EU].[France]" (13 characters) the member
// France starts at 5, the dot is at 4, and the parent "[EU]" starts at 0, which gives true.
bool TDimMember::HasFullName(QStringView Text) const {
  qsizetype End = Text.size();
  for (const TDimMember *M = this;; M = M->Parent) {
    End = FullNameStart(*M, Text, End);
    if (End < 0)
      return false;
    if (!ContinuesFullName(*M))
      return End == 0;
    if (End == 0 || Text[--End] != u'.')
      return false;
  }
}

// Starts at the member itself, so IsInGroup is true for a group as well.
TDimMember *TDimMember::OwnerGroup() const {
  for (const TDimMember *M = this; M; M = M->Parent)
    if (M->IsGroup)
      return const_cast<TDimMember *>(M);
  return nullptr;
}

int32_t TDimMember::ChildCount() const { return Children ? Children->Count() : 0; }

// --- TDimMembers

int32_t TDimMembers::Add(TDimMember *Member) {
  // Detach depends on this link. Parent is not set here; the caller does that.
  Member->Owner = this;
  return TObjectArray<TDimMember>::Add(Member);
}

namespace {

// "[Text]", in one allocation (a large dimension names thousands of members).
QString BracketedName(const QString &Text) {
  QString Name;
  Name.reserve(Text.size() + 2);
  Name.append(u'[').append(Text).append(u']');
  return Name;
}

// Copies the lists below Source into Dest (a stack of its own, as every walk here).
void CopyTree(const TDimMembers &Source, TDimMembers &Dest, TDimMember *Parent,
              const std::function<void(const TDimMember *, TDimMember *)> &OnCopy = {}) {
  struct TFrame {
    const TDimMembers *Source;
    TDimMembers *Dest;
    TDimMember *Parent;
    int32_t Next;
  };
  std::vector<TFrame> Stack{{&Source, &Dest, Parent, 0}};
  while (!Stack.empty()) {
    TFrame &F = Stack.back();
    if (F.Next >= F.Source->Count()) {
      Stack.pop_back();
      continue;
    }
    const TDimMember *S = F.Source->Items(F.Next++);
    TDimMember *D = S->Clone();
    D->Parent = F.Parent;
    F.Dest->Add(D);
    // Called when the copy is already in its list with its parent set, but before its children
    // exist.
    if (OnCopy)
      OnCopy(S, D);
    if (S->Children) {
      D->Children = new TDimMembers;
      // Must come last in the loop: the push may reallocate the stack and leave F dangling.
      Stack.push_back(TFrame{S->Children, D->Children, D, 0});
    }
  }
}

} // namespace

void TDimMembers::Assign(const TDimMembers &Source) {
  // Without this test, Clear would empty the source before it is copied.
  if (&Source == this)
    return;
  Clear();
  CopyTree(Source, *this, nullptr);
}

void TDimMembers::AssignTellingCopies(const TDimMembers &Source,
                                      const std::function<void(const TDimMember *, TDimMember *)> &OnCopy) {
  if (&Source == this)
    return;
  Clear();
  CopyTree(Source, *this, nullptr, OnCopy);
}

void TDimMembers::BuildFromDimension(const TDimension &Dimension, const QString &AttributeName) {
  const TWideStringArray *Requested = Dimension.Attributes.Values(AttributeName);
  const TWideStringArray *Default = Dimension.Attributes.Values(Dimension.DefaultAttribute);
  // An empty attribute column counts as absent, so the fallbacks in Make apply.
  if (Requested && Requested->Count() == 0)
    Requested = nullptr;
  if (Default && Default->Count() == 0)
    Default = nullptr;
  Clear();
  const int32_t N = Dimension.Keys.Count();
  const bool UseStringKeys = Dimension.StringKeyed && Dimension.HasStringKeys();
  // The name text comes from the default attribute, then the string key, then the number. Key 7
  // without attributes gets Name "[7]" and Caption "7".
  auto Make = [&](int32_t Index, int32_t Position) {
    auto *M = new TDimMember;
    M->Index = Index;
    M->DBOrder = Index < Dimension.DatabaseOrder.Count() ? Dimension.DatabaseOrder.Items(Index) : -1;
    QString Text;
    if (Default && Index < Default->Count())
      Text = Default->Strings(Index);
    else if (UseStringKeys)
      Text = Dimension.StringKeys->Strings(Index);
    else
      Text = QString::number(Dimension.Keys.Items(Index));
    M->Name = BracketedName(Text);
    M->Caption = Requested && Index < Requested->Count() ? Requested->Strings(Index) : Text;
    M->Position = Position;
    return M;
  };
  std::vector<int32_t> Indexes;
  if (Dimension.AvailableMemberSet) {
    for (int32_t I = 0; I < Dimension.AvailableMemberSet->Count(); ++I)
      Indexes.push_back(Dimension.AvailableMemberSet->Items(I));
    if (Dimension.Hierarchical && Dimension.ParentIndexes) {
      // Every ancestor of an available member is shown too.
      const size_t Direct = Indexes.size();
      // (Each ancestor once: the climb stops at one already added.)
      std::vector<uint8_t> Added(size_t(N), 0);
      for (size_t I = 0; I < Direct; ++I)
        Added[size_t(Indexes[I])] = 1;
      // Stopping at a marked member loses nothing. With parents 5 to 2 to 0 and members 5 and 2
      // available, the climb from 5 stops at 2, and the climb from 2 adds 0.
      for (size_t I = 0; I < Direct; ++I)
        for (int32_t P = Dimension.ParentIndexes->Items(Indexes[I]); P >= 0 && !Added[size_t(P)];
             P = Dimension.ParentIndexes->Items(P)) {
          Added[size_t(P)] = 1;
          Indexes.push_back(P);
        }
      // Ancestors were appended at the end; sorting puts them back in index order, from which
      // positions are taken.
      std::sort(Indexes.begin(), Indexes.end());
      Indexes.erase(std::unique(Indexes.begin(), Indexes.end()), Indexes.end());
    }
  } else {
    Indexes.resize(size_t(N));
    for (int32_t I = 0; I < N; ++I)
      Indexes[size_t(I)] = I;
  }
  if (Dimension.Hierarchical && Dimension.ParentIndexes) {
    std::vector<TDimMember *> ByIndex(size_t(N), nullptr);
    std::vector<TDimMember *> Made;
    for (size_t P = 0; P < Indexes.size(); ++P) {
      TDimMember *M = Make(Indexes[P], int32_t(P));
      ByIndex[size_t(Indexes[P])] = M;
      Made.push_back(M);
    }
    // Linking waits until all members exist, because a parent may have a higher index than its
    // child.
    for (TDimMember *M : Made) {
      const int32_t PI = Dimension.ParentIndexes->Items(M->Index);
      TDimMember *Parent = PI >= 0 ? ByIndex[size_t(PI)] : nullptr;
      if (Parent) {
        if (!Parent->Children)
          Parent->Children = new TDimMembers;
        M->Parent = Parent;
        Parent->Children->Add(M);
      } else
        Add(M);
    }
  } else {
    for (size_t P = 0; P < Indexes.size(); ++P)
      Add(Make(Indexes[P], int32_t(P)));
  }
  UpdateNameHashes();
}

template <class TPred> TDimMember *TDimMembers::FindFirst(TPred Pred) const { return WalkDimMembers(this, Pred); }

TDimMember *TDimMembers::FindByStringKey(const QString &Key, const TDimension &Dimension) const {
  if (!Dimension.StringKeys)
    return nullptr;
  const TWideStringArray &Keys = *Dimension.StringKeys;
  return FindFirst([&](TDimMember *M) { return M->Index >= 0 && M->Index < Keys.Count() && Keys.Strings(M->Index) == Key; });
}

TDimMember *TDimMembers::FindByKey(int32_t Key, const TDimension &Dimension) const {
  const TIntegerArray &Keys = Dimension.Keys;
  return FindFirst([&](TDimMember *M) { return M->Index >= 0 && M->Index < Keys.Count() && Keys.Items(M->Index) == Key; });
}

// Different names can share a 32-bit hash; HasFullName can confirm a hit.
TDimMember *TDimMembers::FindByHash(int32_t Hash) const {
  return FindFirst([&](TDimMember *M) { return M->NameHash == Hash; });
}

void TDimMembers::Remove(TDimMember *Member, bool AlsoGroups) {
  if (!Member)
    return;
  TDimMember *Parent = Member->Parent;
  // Top members are looked up in this list, so call Remove on the root list.
  TDimMembers *List = Parent ? Parent->Children : this;
  if (!List)
    return;
  const int32_t I = List->IndexOf(Member);
  if (I < 0)
    return;
  List->Delete(I);
  delete Member;
  // A group keeps its empty list unless AlsoGroups is set; other parents become leaves.
  if (Parent && Parent->Children->Count() == 0 && (AlsoGroups || !Parent->IsGroup)) {
    delete Parent->Children;
    Parent->Children = nullptr;
  }
}

void TDimMembers::SetAllVisible(bool Value) {
  ForEachDimMember(this, [Value](TDimMember *M) { M->Visible = Value; });
}

bool TDimMembers::UpdateParentVisibility() {
  // Children before their parents: the members in tree order, taken from the end.
  std::vector<TDimMember *> Order;
  ForEachDimMember(this, [&](TDimMember *M) { Order.push_back(M); });
  for (auto It = Order.rbegin(); It != Order.rend(); ++It) {
    TDimMember *M = *It;
    // Leaves and empty groups keep their own flag.
    if (M->Children && M->Children->Count() > 0) {
      bool Any = false;
      for (int32_t I = 0; I < M->Children->Count() && !Any; ++I)
        Any = M->Children->Items(I)->Visible;
      M->Visible = Any;
    }
  }
  for (int32_t I = 0; I < Count(); ++I)
    if (Items(I)->Visible)
      return true;
  return false;
}

void TDimMembers::NumberPositions() {
  int32_t N = 0;
  // Numbers in tree order, whereas BuildFromDimension numbers by index: a child with index 0 under
  // a parent with index 1 changes from position 0 to 1.
  ForEachDimMember(this, [&N](TDimMember *M) { M->Position = N++; });
}

void TDimMembers::UpdateNameHashes() {
  // Parents come first, so each hash continues the parent's over "." and the name:
  // time and memory linear in the members, however deep the tree.
  ForEachDimMember(this, [](TDimMember *M) {
    // A group's name follows its caption, so this must run again after a caption changes.
    if (M->IsGroup)
      M->Name = BracketedName(M->Caption);
    M->NameHash = ContinuesFullName(*M)
                      ? WideStringHashFrom(WideStringHashFrom(M->Parent->NameHash, u"."), M->Name)
                      : WideStringHash(M->Name);
  });
}

// Moves the leaves of Member and rebuilds their parents under Group. Full names start below the
// group, so copied hashes stay valid. A Member that is not a group is freed by the move; the
// caller must not use it after true is returned.
bool TDimMembers::MoveToGroup(TDimMember *Member, TDimMember *Group) {
  if (!Member || !Group || !Group->IsGroup || Member->OwnerGroup() == Group)
    return false;
  std::vector<TDimMember *> Leaves;
  if (!Member->Children || Member->Children->Count() == 0)
    Leaves.push_back(Member);
  else
    ForEachDimMember(Member->Children, [&](TDimMember *M) {
      if (!M->Children || M->Children->Count() == 0)
        Leaves.push_back(M);
    });
  for (TDimMember *Leaf : Leaves) {
    std::vector<TDimMember *> Chain;
    for (TDimMember *M = Leaf; M && !M->IsGroup; M = M->Parent)
      Chain.push_back(M);
    TDimMember *Under = Group;
    for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) {
      TDimMember *Found = nullptr;
      // Matching by Index lets leaves share rebuilt parents: Paris and Lyon end up under one
      // France.
      if (Under->Children)
        for (int32_t I = 0; I < Under->Children->Count(); ++I)
          if (Under->Children->Items(I)->Index == (*It)->Index) {
            Found = Under->Children->Items(I);
            break;
          }
      if (!Found) {
        Found = Under->AddChild();
        Found->Assign(**It);
      }
      Under = Found;
    }
  }
  // Originals are removed only after all copies are made, since the chains above read their
  // parents.
  for (TDimMember *Leaf : Leaves) {
    TDimMember *M = Leaf;
    for (;;) {
      // Read before Remove frees M. Emptied parents are then removed in turn, up to a group or one
      // that still has children.
      TDimMember *Parent = M->Parent;
      Remove(M, false);
      if (!Parent || Parent->IsGroup || Parent->ChildCount() > 0)
        break;
      M = Parent;
    }
  }
  return true;
}
