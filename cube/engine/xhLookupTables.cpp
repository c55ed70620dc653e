// Opening a cube, first steps: every dimension's lookup table (keys,
// attributes, parent links, available members) and the name tables of
// composite-dimension components.

#include "cube/engine/xhCubeBuilder_p.h"

#include "platform/rtl/TextCompare.h"

#include <algorithm>

namespace {

using namespace CubeBuild;

// A data set read for one pass: opened (forward only when it can) when it was
// closed, closed again at the end; its controls disabled meanwhile.
class TPassScope {
public:
  // Whether the data set was open on entry decides both ends of the pass: one the caller had open
  // is neither opened nor closed here.
  explicit TPassScope(TDataSet *DataSet) : FDataSet(DataSet), FWasActive(DataSet->Active()) {
    if (!FWasActive)
      FDataSet->OpenForwardOnly();
  }
  TPassScope(const TPassScope &) = delete;
  TPassScope &operator=(const TPassScope &) = delete;
  ~TPassScope() {
    // Errors can be raised before DisableControls is reached, so only a disabling that took place
    // is undone.
    if (FDisabled)
      FDataSet->EnableControls();
    if (!FWasActive && FDataSet->Active()) {
      // The destructor also runs while a cube error unwinds the stack. A second exception leaving
      // it would end the program, so a failing Close is swallowed.
      try {
        FDataSet->Close();
      } catch (...) {
      }
    }
  }
  bool OpenedHere() const { return !FWasActive; }
  void DisableControls() {
    FDataSet->DisableControls();
    // Set after the call, so if disabling throws, the destructor makes no unmatched EnableControls
    // call.
    FDisabled = true;
  }

private:
  TDataSet *FDataSet;
  bool FWasActive;
  bool FDisabled = false;
};

} // namespace

// The rows of one lookup table in table order, the NULL member first.
struct TCubeBuilder::TLookupRows {
  // Only one of StrKeys and IntKeys is filled, chosen by the dimension's StringKeyed. The other
  // vectors are indexed by the same row number.
  std::vector<QString> StrKeys;
  std::vector<int32_t> IntKeys;
  std::vector<std::vector<QString>> Attributes;
  std::vector<TWideStringArray *> AttributeArrays;
  std::vector<QString> ParentStr;
  std::vector<int32_t> ParentInt;
  // Without a parent field ParentNull holds just the NULL member's entry, so it may be indexed by
  // row only for a hierarchical dimension.
  std::vector<uint8_t> ParentNull, Available;
  // Folding makes keys that differ only in case one key: after "ab", a row with "AB" is a
  // duplicate.
  QHash<QString, int32_t> SeenStr; // case-folded key -> row
  TIntMemberMap SeenInt;
  // Set when the members are stored: the member of every row.
  std::vector<int32_t> MemberOfRow;

  // One of the two vectors is empty, so the sum is the number of rows, the NULL member included.
  int32_t Count() const { return int32_t(StrKeys.size() + IntKeys.size()); }
  // Room for Rows rows (the table's own count), so reading them grows nothing.
  void Reserve(bool Text, size_t Rows, bool Parents) {
    if (Text)
      StrKeys.reserve(Rows);
    else
      IntKeys.reserve(Rows);
    for (auto &A : Attributes)
      A.reserve(Rows);
    if (Parents) {
      if (Text)
        ParentStr.reserve(Rows);
      else
        ParentInt.reserve(Rows);
      ParentNull.reserve(Rows);
    }
    Available.reserve(Rows);
  }
  // A table row's key; NullRow: the NULL member's, which no row's key finds
  // (a row may hold the very key it is saved with).
  void Add(bool Text, const QString &SKey, int32_t IKey, bool NullRow = false) {
    // The size before push_back is the number of the row being added, so the index entry has to be
    // made first.
    if (Text) {
      if (!NullRow)
        SeenStr.insert(Folded(SKey), int32_t(StrKeys.size()));
      StrKeys.push_back(SKey);
    } else {
      if (!NullRow)
        SeenInt.Insert(IKey, int32_t(IntKeys.size()));
      IntKeys.push_back(IKey);
    }
  }
};

void TCubeBuilder::ReadLookupTables() {
  for (int32_t I = 0; I < FData.Dimensions->Count(); ++I)
    ReadLookupTable(*FData.Dimensions->Items(I));
}

// The steps build on each other: reading fills the rows, storing sorts them and sets MemberOfRow,
// and resolving the parents needs that mapping. HasLookup is set last, so an error on the way
// never reaches it.
void TCubeBuilder::ReadLookupTable(TDimension &D) {
  TDimSum *Item = MapItem(D);
  if (!Item || !Item->LookupDataSet())
    return;
  TDataSet *DS = Item->LookupDataSet();
  TPassScope Scope(DS);
  // An empty table the cube opened is an error; one that was open is read as it is.
  if (Scope.OpenedHere() && DS->IsEmpty())
    RaiseCubeError(CubeTexts::xhecEmptyLookupTable, {DS->Name()});
  if (Item->ID_Field().isEmpty() || !DS->FindField(Item->ID_Field()))
    RaiseCubeError(CubeTexts::xhecWrongLookupField, {DS->Name(), Item->ID_Field()});
  TLookupRows Rows;
  Scope.DisableControls();
  ReadLookupRows(D, *Item, *DS, Rows);
  StoreLookupMembers(D, Rows);
  ResolveParents(D, Rows);
  D.HasLookup = true;
}

void TCubeBuilder::ReadLookupRows(TDimension &D, TDimSum &Item, TDataSet &DS, TLookupRows &Rows) {
  TFieldReader Key(DS.FieldByName(Item.ID_Field()));
  // A parent field that is unnamed or not found raises no error; the dimension is then read as a
  // flat one.
  TField *ParentField = Item.ParentID_Field().isEmpty() ? nullptr : DS.FindField(Item.ParentID_Field());
  TFieldReader Parent;
  if (ParentField)
    Parent.Bind(ParentField);
  D.Hierarchical = ParentField != nullptr;

  // One value array per attribute name (repeated names once).
  D.Attributes.Clear();
  std::vector<TFieldReader> AttributeFields;
  for (const QString &Name : ListItems(Item.Attributes())) {
    // A skipped name adds to neither list, so AttributeArrays, AttributeFields and Rows.Attributes
    // keep matching positions.
    if (int32_t Seen; D.Attributes.Find(Name, Seen))
      continue;
    Rows.AttributeArrays.push_back(D.Attributes.AddAttribute(Name));
    AttributeFields.emplace_back(DS.FieldByName(Name));
  }
  Rows.Attributes.resize(AttributeFields.size());
  StartPhase(CubeText(CubeTexts::xhReadingLookupSource, {D.DisplayName}));

  TFieldReader Available;
  if (Item.AvailableMembers() == byDBField) {
    TField *F = Item.AvailableMembers_Field().isEmpty() ? nullptr : DS.FindField(Item.AvailableMembers_Field());
    if (!F)
      RaiseCubeError(CubeTexts::xhecWrongDatasetField, {DS.Name(), Item.AvailableMembers_Field()});
    Available.Bind(F);
  }

  const bool Text = D.StringKeyed;
  // The count is only a hint for reserving memory; when it is not positive the vectors simply
  // grow. The extra one is for the NULL member.
  if (const int Expected = DS.RecordCount(); Expected > 0)
    Rows.Reserve(Text, size_t(Expected) + 1, ParentField != nullptr);
  // The NULL member takes row 0 in every vector before the table is read, so the first stored
  // table row is row 1. It has no parent and is marked not available.
  Rows.Add(Text, NullStringKey(), NullIntKey, true);
  for (auto &A : Rows.Attributes)
    A.push_back(CubeText(CubeTexts::xhEmptyDimensionMemberCaption));
  Rows.ParentStr.emplace_back();
  Rows.ParentInt.push_back(0);
  Rows.ParentNull.push_back(1);
  Rows.Available.push_back(0);

  const TDimMemberIsNull NullPolicy = FCube.Options()->DimMemberIsNull();
  const TDupDimensionTableID DupPolicy = FCube.Options()->DupDimensionTableID();
  for (DS.First(); !DS.Eof(); DS.Next()) {
    bool Skip = false;
    QString SKey;
    int32_t IKey = 0;
    // Under the remaining policy a row with a null key is kept with the default key, 0 for
    // integers. It then goes through the duplicate check like any other: a second such row, or a
    // real key 0 after it, counts as a duplicate.
    if (!Key.Read()) {
      if (NullPolicy == dnIgnoreDimMember)
        Skip = true;
      else if (NullPolicy == dnException)
        RaiseCubeError(CubeTexts::xhDimMemberIsNullError, {D.DisplayName});
    } else if (Text) {
      SKey = Key.AsString();
    } else {
      IKey = KeyInt32(Key, D.DisplayName);
    }
    if (!Skip) {
      int32_t Seen;
      const bool Dup = Text ? Rows.SeenStr.contains(Folded(SKey)) : Rows.SeenInt.Find(IKey, Seen);
      if (Dup) {
        if (DupPolicy == diException)
          RaiseCubeError(CubeTexts::xhecDupDimensionKey,
                         {D.DisplayName, Item.ID_Field(), Text ? SKey : QString::number(IKey)});
        Skip = true; // the first row wins
      }
    }
    if (!Skip) {
      Rows.Add(Text, SKey, IKey);
      for (size_t A = 0; A < AttributeFields.size(); ++A) {
        AttributeFields[A].Read();
        Rows.Attributes[A].push_back(AttributeFields[A].AsString());
      }
      if (ParentField) {
        // Nullness is kept apart from the value, because the 0 stored for a null parent could also
        // be a real key.
        const bool Null = !Parent.Read();
        Rows.ParentNull.push_back(Null);
        if (Text)
          Rows.ParentStr.push_back(Null ? QString() : Parent.AsString());
        else
          Rows.ParentInt.push_back(Null ? 0 : KeyInt32(Parent, D.DisplayName));
      }
      // Without a bound field each row gets 0, which StoreLookupMembers does not look at in that
      // case.
      Rows.Available.push_back(Available.Field() ? Available.Read() : 0);
    }
    // Skipped rows count as progress too.
    Step();
  }
}

// Member index = the row's place in the sorted key list.
void TCubeBuilder::StoreLookupMembers(TDimension &D, TLookupRows &Rows) {
  const bool Text = D.StringKeyed;
  const int32_t N = Rows.Count();
  // Order gives the row of each member, MemberOfRow the reverse. If sorting yields Order = {2, 0,
  // 1}, row 2 is member 0 and MemberOfRow becomes {1, 2, 0}.
  std::vector<int32_t> Order(static_cast<size_t>(N));
  for (int32_t I = 0; I < N; ++I)
    Order[size_t(I)] = I;
  // The sort is stable, so rows whose keys compare equal stay in table order. A row that holds the
  // NULL member's own key therefore comes after the NULL member, which is row 0.
  if (Text)
    std::stable_sort(Order.begin(), Order.end(), [&](int32_t A, int32_t B) {
      return WideCompareText(Rows.StrKeys[size_t(A)], Rows.StrKeys[size_t(B)]) < 0;
    });
  else
    std::stable_sort(Order.begin(), Order.end(),
                     [&](int32_t A, int32_t B) { return Rows.IntKeys[size_t(A)] < Rows.IntKeys[size_t(B)]; });
  Rows.MemberOfRow.assign(size_t(N), 0);
  for (int32_t M = 0; M < N; ++M)
    Rows.MemberOfRow[size_t(Order[size_t(M)])] = M;

  D.Keys.Clear();
  D.DatabaseOrder.Clear();
  D.DatabaseOrder.SetCount(N);
  D.Keys.SetCount(N);
  if (Text) {
    D.StringKeys = std::make_unique<TWideStringArray>(TCreateSize{N});
    D.Keys.FillIndexes();
  } else {
    D.StringKeys.reset();
  }
  // The arrays get their full size first because the loop below writes by member index, not in
  // ascending order.
  for (auto *A : Rows.AttributeArrays)
    A->SetCount(N);
  for (int32_t Row = 0; Row < N; ++Row) {
    const int32_t M = Rows.MemberOfRow[size_t(Row)];
    if (Text)
      D.StringKeys->SetStrings(M, Rows.StrKeys[size_t(Row)]);
    else
      D.Keys.SetItems(M, Rows.IntKeys[size_t(Row)]);
    // Keeps the table's order after sorting: the NULL member has 0, the first stored table row 1.
    D.DatabaseOrder.SetItems(M, Row);
    for (size_t A = 0; A < Rows.AttributeArrays.size(); ++A)
      Rows.AttributeArrays[A]->SetStrings(M, Rows.Attributes[A][size_t(Row)]);
  }
  D.LinkCaptions();

  TDimSum *Item = MapItem(D);
  if (Item && Item->AvailableMembers() == byDBField) {
    D.AvailableMemberSet = std::make_unique<TIntegerArray>();
    // Going through the members in order makes the set ascending; Available is indexed by row,
    // hence the detour through Order. If no row is available the set exists but is empty.
    for (int32_t M = 0; M < N; ++M)
      if (Rows.Available[size_t(Order[size_t(M)])])
        D.AvailableMemberSet->Add(M);
  }
}

void TCubeBuilder::ResolveParents(TDimension &D, const TLookupRows &Rows) {
  // Clears what an earlier hierarchical build may have left. The return is also needed because the
  // parent vectors hold nothing beyond row 0 here.
  if (!D.Hierarchical) {
    D.ParentIndexes.reset();
    D.HasChildren.reset();
    return;
  }
  const int32_t N = Rows.Count();
  // -1 means a root. Row 0 is left out below, so the NULL member is a root.
  std::vector<int32_t> Parent(static_cast<size_t>(N), -1);
  for (int32_t Row = 1; Row < N; ++Row) {
    if (Rows.ParentNull[size_t(Row)])
      continue;
    // P stays -1 when no row has the parent key, so a member with an unknown parent becomes a root
    // instead of raising an error.
    int32_t P = -1, Seen;
    if (D.StringKeyed) {
      auto It = Rows.SeenStr.constFind(Folded(Rows.ParentStr[size_t(Row)]));
      if (It != Rows.SeenStr.constEnd())
        P = Rows.MemberOfRow[size_t(*It)];
    } else if (Rows.SeenInt.Find(Rows.ParentInt[size_t(Row)], Seen)) {
      P = Rows.MemberOfRow[size_t(Seen)];
    }
    // Both sides are member indexes; the row numbers end here.
    Parent[size_t(Rows.MemberOfRow[size_t(Row)])] = P;
  }
  // A chain that loops: walking from each member in table order, the first
  // member whose parent is already on the walk becomes a root.
  std::vector<uint8_t> State(static_cast<size_t>(N), 0);
  std::vector<int32_t> Walk;
  for (int32_t Row = 0; Row < N; ++Row) {
    Walk.clear();
    int32_t M = Rows.MemberOfRow[size_t(Row)];
    // Stopping at a finished member is enough, since its chain is known to end in a root. Each
    // member is walked once, so the time stays linear in the rows.
    while (M >= 0 && State[size_t(M)] == 0) {
      State[size_t(M)] = 1;
      Walk.push_back(M);
      const int32_t P = Parent[size_t(M)];
      if (P >= 0 && State[size_t(P)] == 1) {
        Parent[size_t(M)] = -1;
        break;
      }
      M = P;
    }
    // Must happen before the next walk, which would otherwise take these members for its own and
    // cut a valid parent link.
    for (int32_t W : Walk)
      State[size_t(W)] = 2;
  }
  D.ParentIndexes = std::make_unique<TIntegerArray>(TCreateSize{N});
  for (int32_t M = 0; M < N; ++M)
    D.ParentIndexes->SetItems(M, Parent[size_t(M)]);
  D.CheckHierarchyDepth(); // before the fact pass reads a row
  D.RebuildHasChildren();
}

// --- component name tables

void TCubeBuilder::ReadLookupFields() {
  // Needs the HasLookup flags, so ReadLookupTables has to run first.
  FData.LookupFields = std::make_unique<TLookupFields>();
  for (int32_t I = 0; I < FData.Dimensions->Count(); ++I) {
    TDimension *D = FData.Dimensions->Items(I);
    if (!D->Composite || !D->Components)
      continue;
    for (int32_t J = 0; J < D->Components->Count(); ++J) {
      TDimComponent *C = D->Components->Items(J);
      // A component's own data set takes precedence. Without one it shares the lookup of the
      // dimension on the same field; if there is none, no entry is added for it.
      if (C->LookupDataSet) {
        ReadLookupFieldTable(*FData.LookupFields->Add(C->FieldName), *C);
      } else {
        const int32_t Linked = FData.Dimensions->IndexOfField(C->FieldName);
        if (Linked >= 0 && FData.Dimensions->Items(Linked)->HasLookup)
          FData.LookupFields->Add(C->FieldName)->Dimension = FData.Dimensions->Items(Linked);
      }
    }
  }
}

// Both the ID and the name field are required here, and either one missing raises an error before
// any row is read.
void TCubeBuilder::ReadLookupFieldTable(TLookupField &Target, TDimComponent &C) {
  TDataSet *DS = C.LookupDataSet;
  TPassScope Scope(DS);
  if (Scope.OpenedHere() && DS->IsEmpty())
    RaiseCubeError(CubeTexts::xhecEmptyLookupDataset, {DS->Name()});
  TField *ID = C.ID_Field.isEmpty() ? nullptr : DS->FindField(C.ID_Field);
  if (!ID)
    RaiseCubeError(CubeTexts::xhecWrongLookupField, {DS->Name(), C.ID_Field});
  TField *Name = C.Name_Field.isEmpty() ? nullptr : DS->FindField(C.Name_Field);
  if (!Name)
    RaiseCubeError(CubeTexts::xhecWrongLookupField, {DS->Name(), C.Name_Field});
  StartPhase(CubeText(CubeTexts::xhReadingLookupSource, {C.FieldName}));
  TFieldReader IDs(ID), Names(Name);
  Scope.DisableControls();
  // Every row is passed on, with the ID as text whatever its field type; the null and duplicate
  // policies of the dimension tables are not applied here.
  for (DS->First(); !DS->Eof(); DS->Next()) {
    IDs.Read();
    Names.Read();
    Target.AddName(IDs.AsString(), Names.AsString());
    Step();
  }
}
