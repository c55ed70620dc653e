// A dimension state's members and groups as a saved layout keeps them, and
// their re-application to a member tree built anew (after the fact data
// changed, or when a layout is restored).

#include "cube/engine/xhDimensionStates.h"

#include "cube/engine/xhDimensions.h"
#include "cube/engine/xhSaveMember.h"

#include <QHash>

#include <map>
#include <unordered_map>

namespace {

// 0 neither lookup table nor string keys, 1 lookup table with integer keys,
// 2 lookup table with string keys, 3 string keys without lookup table. A
// string-keyed dimension without a lookup table numbers its members by first
// appearance, which another fact table changes: its members go by name hash.
uint8_t KeyModeOf(const TDimension &D) {
  if (D.HasLookup)
    return D.StringKeyed && D.HasStringKeys() ? 2 : 1;
  return D.StringKeyed ? 3 : 0;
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

// The members by the key a snapshot names them by, the first in tree order as a walk
// from the top finds it: one look-up per entry instead of a walk per entry. A move
// into a group frees and copies members, so the index is made again after one.
struct TMemberIndex {
  TMemberIndex(const TDimMembers &Members, const TDimension &Dimension, uint8_t KeyMode)
      : Members(Members), Dimension(Dimension), KeyMode(KeyMode) {}
  const TDimMembers &Members;
  const TDimension &Dimension;
  uint8_t KeyMode;
  bool Stale = true;
  std::unordered_map<int64_t, TDimMember *> ByNumber; // integer keys, name hashes
  QHash<QString, TDimMember *> ByText;

  TDimMember *Find(const TSaveMember &E) {
    if (Stale)
      Build();
    if (KeyMode == 2)
      return ByText.value(E.StringKey, nullptr);
    const auto It = ByNumber.find(KeyMode == 3 ? E.NameHash : E.Key);
    return It == ByNumber.end() ? nullptr : It->second;
  }

  void Build() {
    Stale = false;
    ByNumber.clear();
    ByText.clear();
    const TWideStringArray *Strings = Dimension.StringKeys.get();
    const TIntegerArray &Keys = Dimension.Keys;
    ForEachDimMember(&Members, [&](TDimMember *M) {
      switch (KeyMode) {
      case 2:
        if (Strings && M->Index >= 0 && M->Index < Strings->Count() && !ByText.contains(Strings->Strings(M->Index)))
          ByText.insert(Strings->Strings(M->Index), M);
        break;
      case 3: ByNumber.emplace(M->NameHash, M); break;
      default:
        if (M->Index >= 0 && M->Index < Keys.Count())
          ByNumber.emplace(Keys.Items(M->Index), M);
      }
    });
  }
};

} // namespace

void TDimensionState::CaptureKeys() {
  const TDimension &D = *FDimension;
  FKeys.StringKeyed = D.StringKeyed && D.HasStringKeys();
  FKeys.Mode = KeyModeOf(D);
  FKeys.Integers.clear();
  FKeys.Strings.clear();
  if (FKeys.Mode == 2)
    for (int32_t I = 0; I < D.StringKeys->Count(); ++I)
      FKeys.Strings.push_back(D.StringKeys->Strings(I));
  else if (FKeys.Mode != 3)
    for (int32_t I = 0; I < D.Keys.Count(); ++I)
      FKeys.Integers.push_back(D.Keys.Items(I));
}

void TDimensionState::SaveMembers(TSaveMembers &Saved, TMemberSaveMode Mode) const {
  // The keys come from the state's own copy: the cube may have replaced the
  // dimension the tree was built from.
  Saved.Clear();
  Saved.StringKeyed = FKeys.StringKeyed;
  Saved.KeyMode = FKeys.Mode;
  auto Entry = [&](const TDimMember &M) {
    auto *E = new TSaveMember;
    Saved.Add(E);
    E->Hidden = !M.Visible;
    const size_t I = size_t(M.Index);
    switch (Saved.KeyMode) {
    case 2: E->StringKey = M.Index >= 0 && I < FKeys.Strings.size() ? FKeys.Strings[I] : QString(); break;
    case 3: E->NameHash = M.NameHash; break;
    default: E->Key = M.Index >= 0 && I < FKeys.Integers.size() ? FKeys.Integers[I] : 0;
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
  TMemberIndex Index(FMembers, *FDimension, Saved.KeyMode);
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
    // A member of a group the list does not hold is skipped whole.
    const auto Group = E->InGroup ? Groups.find(E->GroupNumber) : Groups.end();
    if (E->InGroup && Group == Groups.end())
      continue;
    TDimMember *M = Index.Find(*E);
    if (!M)
      continue;
    M->SetVisible(!E->Hidden);
    if (E->InGroup && FMembers.MoveToGroup(M, Group->second))
      Index.Stale = true;
  }
  FMembers.UpdateParentVisibility();
}

void TDimensionState::RestoreSettings(const QString &DisplayName, const QString &DisplayAttribute, uint8_t SortType,
                                      uint8_t TotalAppearance, int64_t SavedValue, bool MemberTreeFlag) {
  FDisplayName = DisplayName;
  FDisplayAttribute = DisplayAttribute;
  if (SortType <= dsCustom)
    FSortType = TDimSortType(SortType);
  if (TotalAppearance <= taInvisible)
    FTotalAppearance = TTotalAppearance(TotalAppearance);
  FSavedValue = SavedValue;
  FMemberTreeFlag = MemberTreeFlag;
}
