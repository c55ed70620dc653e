// A dimension state's members and groups as a saved layout keeps them, and
// their re-application to a member tree built anew (after the fact data
// changed, or when a layout is restored).

#include "cube/engine/xhDimensionStates.h"

#include "cube/engine/xhDimensions.h"
#include "cube/engine/xhSaveMember.h"

#include <QHash>

#include <algorithm>
#include <climits>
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

// Calls Fn(Leaf, Included) for every member without children below List, in
// tree order; Included: the leaf and every ancestor are visible (AboveVisible
// tells whether those above List are).
template <class TFn> void ForEachLeaf(const TDimMembers *List, bool SkipGroups, bool AboveVisible, TFn &&Fn) {
  if (!List)
    return;
  struct TFrame {
    const TDimMembers *List;
    int32_t Next;
    bool Visible; // every member above the list
  };
  std::vector<TFrame> Stack{{List, 0, AboveVisible}};
  while (!Stack.empty()) {
    TFrame &F = Stack.back();
    if (F.Next >= F.List->Count()) {
      Stack.pop_back();
      continue;
    }
    TDimMember *M = F.List->Items(F.Next++);
    const bool Included = F.Visible && M->Visible;
    if (SkipGroups && M->IsGroup)
      continue;
    if (M->Children && M->Children->Count() > 0)
      Stack.push_back(TFrame{M->Children, 0, Included});
    else if (!M->IsGroup)
      Fn(M, Included);
  }
}

// Members by cube member index, the first in tree order as a walk from the top
// finds it: one look-up per entry instead of a walk per entry. A move into a
// group frees and copies members, so the index is made again after one.
struct TMemberIndex {
  explicit TMemberIndex(const TDimMembers &Members) : Members(Members) {}
  const TDimMembers &Members;
  bool Stale = true;
  std::unordered_map<int32_t, TDimMember *> ByIndex;

  TDimMember *Find(int32_t Index) {
    if (Stale) {
      Stale = false;
      ByIndex.clear();
      ForEachDimMember(&Members, [&](TDimMember *M) {
        if (M->Index >= 0)
          ByIndex.emplace(M->Index, M);
      });
    }
    const auto It = ByIndex.find(Index);
    return It == ByIndex.end() ? nullptr : It->second;
  }
};

// The key a saved entry names its member by in a list of that key mode.
int64_t SavedKey(const TSaveMember &E, uint8_t Mode) { return Mode == 3 ? E.NameHash : E.Key; }

// Whether two entries ask the same of their members (any of them may take either).
bool SameRequest(const TSaveMember &A, const TSaveMember &B) {
  return A.Hidden == B.Hidden && A.InGroup == B.InGroup && (!A.InGroup || A.GroupNumber == B.GroupNumber);
}

} // namespace

void TDimensionState::CaptureKeys() {
  const TDimension &D = *FDimension;
  auto Keys = std::make_shared<TMemberKeys>();
  Keys->StringKeyed = D.StringKeyed && D.HasStringKeys();
  Keys->Mode = KeyModeOf(D);
  Keys->Null = D.NullMember();
  if (Keys->Mode == 2) {
    for (int32_t I = 0; I < D.StringKeys->Count(); ++I)
      Keys->Strings.push_back(D.StringKeys->Strings(I));
  } else if (Keys->Mode == 3) {
    // A composite's key texts, a plain text dimension's names: one member each
    // without regard to case, and the same whatever order the facts come in.
    const TWideStringArray *Texts = D.HasStringKeys() ? D.StringKeys.get() : D.Captions;
    for (int32_t I = 0; Texts && I < Texts->Count(); ++I)
      Keys->Strings.push_back(Texts->Strings(I));
  } else {
    for (int32_t I = 0; I < D.Keys.Count(); ++I)
      Keys->Integers.push_back(D.Keys.Items(I));
  }
  FKeys = std::move(Keys);
}

TMemberId TMemberKeys::IdOf(int32_t Index) const {
  TMemberId Id;
  if (Index < 0)
    return Id;
  const size_t I = size_t(Index);
  if (Index == Null) {
    Id.Known = Id.Null = true;
  } else if (Mode == 2 || Mode == 3) {
    Id.Known = I < Strings.size();
    Id.IsText = true;
    Id.Text = Id.Known ? Strings[I].toCaseFolded() : QString();
  } else {
    Id.Known = I < Integers.size();
    Id.Key = Id.Known ? Integers[I] : 0;
  }
  return Id;
}

int32_t TMemberKeys::MemberOfId(const TMemberId &Id) const {
  if (!Id.Known)
    return -1;
  if (Id.Null)
    return Null;
  if (!FIndex) {
    // The first of equal keys wins.
    auto Index = std::make_shared<TIndex>();
    for (int32_t M = int32_t(std::max(Strings.size(), Integers.size())) - 1; M >= 0; --M) {
      if (M == Null)
        continue;
      if (M < int32_t(Strings.size()))
        Index->ByText.insert(Strings[size_t(M)].toCaseFolded(), M);
      if (M < int32_t(Integers.size()))
        Index->ByKey[Integers[size_t(M)]] = M;
    }
    FIndex = std::move(Index);
  }
  if (Id.IsText)
    return FIndex->ByText.value(Id.Text, -1);
  const auto It = FIndex->ByKey.find(Id.Key);
  return It == FIndex->ByKey.end() ? -1 : It->second;
}

void TDimensionState::SaveMembers(TSaveMembers &Saved, TMemberSaveMode Mode) const {
  // The keys come from the state's own copy: the cube may have replaced the
  // dimension the tree was built from.
  Saved.Clear();
  Saved.StringKeyed = FKeys->StringKeyed;
  Saved.KeyMode = FKeys->Mode;
  // A leaf is written as it counts: hidden also when an ancestor is. The
  // parents are left out and take their children's visibility when read, so a
  // child shown under a hidden parent stays out there too.
  auto Entry = [&](const TDimMember &M, bool Included) {
    auto *E = new TSaveMember;
    Saved.Add(E);
    E->Hidden = !Included;
    E->Id = IdOf(M.Index);
    const size_t I = size_t(M.Index);
    switch (Saved.KeyMode) {
    case 2: E->StringKey = M.Index >= 0 && I < FKeys->Strings.size() ? FKeys->Strings[I] : QString(); break;
    case 3: E->NameHash = M.NameHash; break;
    default: E->Key = M.Index >= 0 && I < FKeys->Integers.size() ? FKeys->Integers[I] : 0;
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
    ForEachLeaf(FGroups[G]->Children, false, FGroups[G]->Visible, [&](const TDimMember *M, bool Included) {
      TSaveMember *E = Entry(*M, Included);
      E->InGroup = true;
      E->GroupNumber = int32_t(G);
    });
  ForEachLeaf(&FMembers, true, true, [&](const TDimMember *M, bool Included) {
    if (Mode == TMemberSaveMode::All || (Mode == TMemberSaveMode::HiddenOnly) == !Included)
      Entry(*M, Included);
  });
}

std::vector<int32_t> TDimensionState::ResolveSavedMembers(const TSaveMembers &Saved, QStringList *Unresolved) const {
  // Entries known exactly (kept in memory) name their member. Read from a
  // stream, an entry has only its key, or its name hash, which members may
  // share (and the NULL member shares its key with a row that holds it).
  // Entries of one key are written in tree order, so the k-th belongs to the
  // k-th member of that key when the members of that key are the ones saved;
  // when their number differs the state cannot tell them apart, and says so
  // rather than apply it to the wrong one. Entries that ask the same of their
  // members fit any of them.
  std::vector<int32_t> Member(size_t(Saved.Count()), -1);
  const uint8_t Mode = Saved.KeyMode;
  std::map<int64_t, std::vector<int32_t>> Entries; // by saved key, in saved order
  QHash<QString, std::vector<int32_t>> TextEntries;
  for (int32_t I = 0; I < Saved.Count(); ++I) {
    const TSaveMember &E = *Saved.Items(I);
    if (E.IsGroup)
      continue;
    if (E.Id.Known)
      Member[size_t(I)] = MemberOfId(E.Id);
    else if (Mode == 2)
      TextEntries[E.StringKey.toCaseFolded()].push_back(I);
    else
      Entries[SavedKey(E, Mode)].push_back(I);
  }
  if (Entries.empty() && TextEntries.isEmpty())
    return Member;
  // The members of each key, in tree order: under hashes the members without
  // children (only those are saved), else every member as its key finds it.
  std::map<int64_t, std::vector<const TDimMember *>> Members;
  QHash<QString, std::vector<const TDimMember *>> TextMembers;
  ForEachDimMember(&FMembers, [&](const TDimMember *M) {
    const size_t I = size_t(M->Index);
    if (M->Index < 0 || (Mode == 3 && M->Children && M->Children->Count() > 0))
      return;
    if (Mode == 2) {
      if (const QString Key = I < FKeys->Strings.size() ? FKeys->Strings[I].toCaseFolded() : QString();
          TextEntries.contains(Key))
        TextMembers[Key].push_back(M);
    } else {
      const int64_t Key = Mode == 3 ? M->NameHash : (I < FKeys->Integers.size() ? FKeys->Integers[I] : INT64_MIN);
      if (Entries.count(Key))
        Members[Key].push_back(M);
    }
  });
  const auto Resolve = [&](const std::vector<int32_t> &Listed, const std::vector<const TDimMember *> &Found) {
    if (Found.empty())
      return;
    const bool Alike = std::all_of(Listed.begin(), Listed.end(), [&](int32_t I) {
      return SameRequest(*Saved.Items(I), *Saved.Items(Listed.front()));
    });
    const bool Grouped = std::any_of(Listed.begin(), Listed.end(), [&](int32_t I) { return Saved.Items(I)->InGroup; });
    if (Listed.size() == Found.size() && (Alike || !Grouped)) {
      for (size_t K = 0; K < Listed.size(); ++K)
        Member[size_t(Listed[K])] = Found[K]->Index;
      return;
    }
    if (Unresolved)
      for (const TDimMember *M : Found)
        Unresolved->append(M->Caption);
  };
  for (const auto &[Key, Listed] : Entries)
    if (const auto It = Members.find(Key); It != Members.end())
      Resolve(Listed, It->second);
  for (auto It = TextEntries.cbegin(); It != TextEntries.cend(); ++It)
    if (const auto Found = TextMembers.constFind(It.key()); Found != TextMembers.cend())
      Resolve(It.value(), Found.value());
  return Member;
}

void TDimensionState::RestoreMembers(const TSaveMembers &Saved, TMemberRestoreMode Mode, QStringList *Unresolved) {
  const bool ListedHidden = Mode == TMemberRestoreMode::ListedHidden;
  const std::vector<int32_t> Resolved = ResolveSavedMembers(Saved, Unresolved);
  TMemberIndex Index(FMembers);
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
    TDimMember *M = Resolved[size_t(I)] < 0 ? nullptr : Index.Find(Resolved[size_t(I)]);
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
