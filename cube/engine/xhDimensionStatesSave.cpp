// A dimension state's members and groups as a saved layout keeps them, and
// their re-application to a member tree built anew (after the fact data
// changed, or when a layout is restored).

#include "cube/engine/xhDimensionStates.h"

#include "cube/engine/xhDimensions.h"
#include "cube/engine/xhSaveMember.h"

#include <map>

namespace {

// 0 neither lookup table nor string keys, 1 lookup table with integer keys,
// 2 lookup table with string keys, 3 string keys without lookup table.
uint8_t KeyModeOf(const TDimension &D) {
  const bool Strings = D.StringKeyed && D.HasStringKeys();
  if (D.HasLookup)
    return Strings ? 2 : 1;
  return Strings ? 3 : 0;
}

template <class TFn> void ForEachLeaf(const TDimMembers *List, bool SkipGroups, TFn &&Fn) {
  if (!List)
    return;
  std::vector<std::pair<const TDimMembers *, int32_t>> Stack{{List, 0}};
  while (!Stack.empty()) {
    auto &[L, Next] = Stack.back();
    if (Next >= L->Count()) {
      Stack.pop_back();
      continue;
    }
    TDimMember *M = L->Items(Next++);
    if (SkipGroups && M->IsGroup)
      continue;
    if (M->Children && M->Children->Count() > 0)
      Stack.emplace_back(M->Children, 0);
    else if (!M->IsGroup)
      Fn(M);
  }
}

} // namespace


void TDimensionState::SaveMembers(TSaveMembers &Saved, TMemberSaveMode Mode) const {
  const TDimension &D = *FDimension;
  Saved.Clear();
  Saved.StringKeyed = D.StringKeyed && D.HasStringKeys();
  Saved.KeyMode = KeyModeOf(D);
  auto Entry = [&](const TDimMember &M) {
    auto *E = new TSaveMember;
    Saved.Add(E);
    E->Hidden = !M.Visible;
    const int32_t I = M.Index;
    switch (Saved.KeyMode) {
    case 2: E->StringKey = I >= 0 && I < D.StringKeys->Count() ? D.StringKeys->Strings(I) : QString(); break;
    case 3: E->NameHash = M.NameHash; break;
    default: E->Key = I >= 0 && I < D.Keys.Count() ? D.Keys.Items(I) : 0;
    }
    return E;
  };
  for (size_t G = 0; G < FGroups.size(); ++G) {
    auto *E = new TSaveMember;
    Saved.Add(E);
    E->IsGroup = true;
    E->GroupCaption = FGroups[G]->Caption;
    E->GroupNumber = int32_t(G);
    E->Hidden = !FGroups[G]->Visible;
  }
  for (size_t G = 0; G < FGroups.size(); ++G)
    ForEachLeaf(FGroups[G]->Children, false, [&](const TDimMember *M) {
      TSaveMember *E = Entry(*M);
      E->InGroup = true;
      E->GroupNumber = int32_t(G);
    });
  ForEachLeaf(&FMembers, true, [&](const TDimMember *M) {
    if (Mode == TMemberSaveMode::All || (Mode == TMemberSaveMode::HiddenOnly) == !M->Visible)
      Entry(*M);
  });
}

void TDimensionState::RestoreMembers(const TSaveMembers &Saved, TMemberRestoreMode Mode) {
  const bool ListedHidden = Mode == TMemberRestoreMode::ListedHidden;
  FMembers.SetAllVisible(ListedHidden);
  std::map<int32_t, TDimMember *> Groups;
  for (int32_t I = 0; I < Saved.Count(); ++I) {
    const TSaveMember *E = Saved.Items(I);
    if (!E->IsGroup)
      continue;
    TDimMember *Group;
    if (E->GroupNumber == 0) {
      Group = FGroups.front();
      Group->Caption = E->GroupCaption;
    } else {
      Group = FGroups[size_t(AddGroup(E->GroupCaption))];
    }
    Group->SetVisible(!E->Hidden);
    Groups[E->GroupNumber] = Group;
  }
  for (int32_t I = 0; I < Saved.Count(); ++I) {
    const TSaveMember *E = Saved.Items(I);
    if (E->IsGroup || !(E->InGroup || ListedHidden == E->Hidden))
      continue;
    TDimMember *M = nullptr;
    switch (Saved.KeyMode) {
    case 2: M = FMembers.FindByStringKey(E->StringKey, *FDimension); break;
    case 3: M = FMembers.FindByHash(E->NameHash); break;
    default: M = FMembers.FindByKey(E->Key, *FDimension);
    }
    if (!M)
      continue;
    M->SetVisible(!E->Hidden);
    if (E->InGroup) {
      auto It = Groups.find(E->GroupNumber);
      if (It != Groups.end())
        FMembers.MoveToGroup(M, It->second);
    }
  }
  FMembers.UpdateParentVisibility();
}
