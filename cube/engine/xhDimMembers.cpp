#include "cube/engine/xhDimMembers.h"

#include "cube/engine/xhConsts.h"
#include "cube/engine/xhDimensions.h"

#include <algorithm>
#include <vector>

TDimMember::TDimMember(const QString &GroupCaption) : Caption(GroupCaption), IsGroup(true) {}

TDimMember::~TDimMember() { delete Children; }

void TDimMember::Assign(const TDimMember &Source) {
  Index = Source.Index;
  Visible = Source.Visible;
  Position = Source.Position;
  DBOrder = Source.DBOrder;
  IsGroup = Source.IsGroup;
  Caption = Source.Caption;
  Name = Source.Name;
  FullName = Source.FullName;
  NameHash = Source.NameHash;
}

TDimMember *TDimMember::Clone() const {
  auto *M = new TDimMember;
  M->Assign(*this);
  return M;
}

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
  const int32_t I = Owner->IndexOf(this);
  if (I < 0)
    return nullptr;
  Owner->Delete(I); // Delete does not free
  Owner = nullptr;
  return this;
}

void TDimMember::SetVisible(bool Value) {
  Visible = Value;
  if (Children)
    for (int32_t I = 0; I < Children->Count(); ++I)
      Children->Items(I)->SetVisible(Value);
}

TDimMember *TDimMember::OwnerGroup() const {
  for (const TDimMember *M = this; M; M = M->Parent)
    if (M->IsGroup)
      return const_cast<TDimMember *>(M);
  return nullptr;
}

int32_t TDimMember::ChildCount() const { return Children ? Children->Count() : 0; }

// --- TDimMembers

int32_t TDimMembers::Add(TDimMember *Member) {
  Member->Owner = this;
  return TObjectArray<TDimMember>::Add(Member);
}

namespace {
void CopyTree(const TDimMembers &Source, TDimMembers &Dest, TDimMember *Parent) {
  for (int32_t I = 0; I < Source.Count(); ++I) {
    const TDimMember *S = Source.Items(I);
    TDimMember *D = S->Clone();
    D->Parent = Parent;
    Dest.Add(D);
    if (S->Children) {
      D->Children = new TDimMembers;
      CopyTree(*S->Children, *D->Children, D);
    }
  }
}

template <class TFn> void ForEachMember(const TDimMembers *List, TFn Fn) {
  if (!List)
    return;
  for (int32_t I = 0; I < List->Count(); ++I) {
    TDimMember *M = List->Items(I);
    Fn(M);
    ForEachMember(M->Children, Fn);
  }
}
} // namespace

void TDimMembers::Assign(const TDimMembers &Source) {
  if (&Source == this)
    return;
  Clear();
  CopyTree(Source, *this, nullptr);
}

void TDimMembers::BuildFromDimension(const TDimension &Dimension, const QString &AttributeName) {
  const TWideStringArray *Requested = Dimension.Attributes.Values(AttributeName);
  const TWideStringArray *Default = Dimension.Attributes.Values(Dimension.DefaultAttribute);
  if (Requested && Requested->Count() == 0)
    Requested = nullptr;
  if (Default && Default->Count() == 0)
    Default = nullptr;
  Clear();
  const int32_t N = Dimension.Keys.Count();
  const bool UseStringKeys = Dimension.StringKeyed && Dimension.HasStringKeys();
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
    M->Name = QLatin1Char('[') + Text + QLatin1Char(']');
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
      for (size_t I = 0; I < Direct; ++I)
        for (int32_t P = Dimension.ParentIndexes->Items(Indexes[I]); P >= 0; P = Dimension.ParentIndexes->Items(P))
          Indexes.push_back(P);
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
  UpdateFullNames();
}

template <class TPred> TDimMember *TDimMembers::FindFirst(TPred Pred) const {
  for (int32_t I = 0; I < Count(); ++I) {
    TDimMember *M = Items(I);
    if (Pred(M))
      return M;
    if (M->Children)
      if (TDimMember *Found = M->Children->FindFirst(Pred))
        return Found;
  }
  return nullptr;
}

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

TDimMember *TDimMembers::FindByHash(int32_t Hash) const {
  return FindFirst([&](TDimMember *M) { return M->NameHash == Hash; });
}

void TDimMembers::Remove(TDimMember *Member, bool AlsoGroups) {
  if (!Member)
    return;
  TDimMember *Parent = Member->Parent;
  TDimMembers *List = Parent ? Parent->Children : this;
  if (!List)
    return;
  const int32_t I = List->IndexOf(Member);
  if (I < 0)
    return;
  List->Delete(I);
  delete Member;
  if (Parent && Parent->Children->Count() == 0 && (AlsoGroups || !Parent->IsGroup)) {
    delete Parent->Children;
    Parent->Children = nullptr;
  }
}

void TDimMembers::SetAllVisible(bool Value) {
  ForEachMember(this, [Value](TDimMember *M) { M->Visible = Value; });
}

bool TDimMembers::UpdateParentVisibility() {
  bool Any = false;
  for (int32_t I = 0; I < Count(); ++I) {
    TDimMember *M = Items(I);
    if (M->Children && M->Children->Count() > 0)
      M->Visible = M->Children->UpdateParentVisibility();
    Any = Any || M->Visible;
  }
  return Any;
}

void TDimMembers::NumberPositions() {
  int32_t N = 0;
  ForEachMember(this, [&N](TDimMember *M) { M->Position = N++; });
}

void TDimMembers::UpdateFullNames() {
  ForEachMember(this, [](TDimMember *M) {
    if (M->IsGroup) {
      M->Name = QLatin1Char('[') + M->Caption + QLatin1Char(']');
      M->FullName = M->Name;
    } else {
      QString Full = M->Name;
      for (TDimMember *A = M->Parent; A && !A->IsGroup; A = A->Parent)
        Full = A->Name + QLatin1Char('.') + Full;
      M->FullName = Full;
    }
    M->NameHash = WideStringHash(M->FullName);
  });
}

bool TDimMembers::MoveToGroup(TDimMember *Member, TDimMember *Group) {
  if (!Member || !Group || !Group->IsGroup || Member->OwnerGroup() == Group)
    return false;
  std::vector<TDimMember *> Leaves;
  if (!Member->Children || Member->Children->Count() == 0)
    Leaves.push_back(Member);
  else
    ForEachMember(Member->Children, [&](TDimMember *M) {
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
  for (TDimMember *Leaf : Leaves) {
    TDimMember *M = Leaf;
    for (;;) {
      TDimMember *Parent = M->Parent;
      Remove(M, false);
      if (!Parent || Parent->IsGroup || Parent->ChildCount() > 0)
        break;
      M = Parent;
    }
  }
  return true;
}
