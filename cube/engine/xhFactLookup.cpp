// The fact pass of a dimension with a lookup table: the row's key among the
// table's keys, with the NULL, missing-key and leaf rules.

#include "cube/engine/xhCubeBuilder_p.h"

namespace CubeBuild {

TLookupReader::TLookupReader(const TPassContext &Context)
    : FContext(Context), FKey(Context.DataSet->FieldByName(Context.Dimension->BaseFieldName)),
      FText(Context.Dimension->StringKeyed) {
  TDimension &D = *FContext.Dimension;
  FRule = FContext.MapItem ? FContext.MapItem->AvailableMembers() : byFactTable;
  FBaseCount = D.MemberCount();
  // The first of keys that are equal wins. The NULL member is no row's: a fact
  // key equal to its saved key is a key like any other.
  FNullMember = D.NullMember();
  if (FText) {
    for (int32_t M = D.StringKeys->Count() - 1; M >= 0; --M)
      if (M != FNullMember)
        FFolded.insert(Folded(D.StringKeys->Strings(M)), M);
  } else {
    for (int32_t M = 0; M < D.Keys.Count(); ++M)
      if (int32_t Seen; M != FNullMember && !FInts.Find(D.Keys.Items(M), Seen))
        FInts.Insert(D.Keys.Items(M), M);
  }
  if (FRule == byDimension)
    D.AvailableMemberSet.reset();
  FUsed.assign(size_t(FBaseCount), 0);
  if (FRule == byDBField && D.AvailableMemberSet)
    for (int32_t I = 0; I < D.AvailableMemberSet->Count(); ++I)
      FUsed[size_t(D.AvailableMemberSet->Items(I))] = 1;
  // Facts belong to leaf members only.
  FParent.assign(size_t(FBaseCount), 0);
  if (D.Hierarchical && D.HasChildren)
    for (int32_t M = 0; M < std::min(FBaseCount, D.HasChildren->Count()); ++M)
      FParent[size_t(M)] = D.HasChildren->Items(M) != 0;
}

// A key the table lacks.
int32_t TLookupReader::AddKey(const QString &Text, int32_t IntKey) {
  switch (FContext.MissingPolicy) {
  case lvIgnoreSumValue:
    if (!FText)
      FInts.Insert(IntKey, -1);
    return -1;
  case lvException:
    RaiseCubeError(CubeTexts::xhLookupHasntTheValueError,
                   {FContext.Dimension->DisplayName, FText ? Text : QString::number(IntKey)});
  case lvAddFactTableID:
    break;
  }
  const int32_t M = FBaseCount + int32_t(FText ? FAddedTexts.size() : FAddedInts.size());
  if (FText) {
    FAddedTexts.push_back(Text);
    FFolded.insert(Folded(Text), M);
  } else {
    FAddedInts.push_back(IntKey);
    FInts.Insert(IntKey, M);
  }
  return M;
}

// The member of the key read (HasValue) or of the empty key a NULL stands for.
int32_t TLookupReader::Resolve(bool HasValue) {
  int32_t M = -1;
  if (FText) {
    const QString Text = HasValue ? FKey.AsString() : QString();
    M = FFolded.value(Folded(Text), -1);
    if (M < 0)
      M = AddKey(Text, 0);
  } else {
    const int32_t Key = HasValue ? KeyInt32(FKey, FContext.Dimension->DisplayName) : 0;
    if (!FInts.Find(Key, M))
      M = AddKey(QString(), Key);
  }
  return M >= 0 && M < FBaseCount && FParent[size_t(M)] ? -1 : M;
}

int32_t TLookupReader::MemberOfRow() {
  if (FKey.Read()) {
    int32_t M;
    if (FText) {
      if (FBytes.Find(FKey.Key(), M))
        return M;
      M = Resolve(true);
      FBytes.Insert(FKey.Key(), M);
      return M;
    }
    const int32_t Key = KeyInt32(FKey, FContext.Dimension->DisplayName);
    if (!FInts.Find(Key, M))
      return Resolve(true);
    return M >= 0 && M < FBaseCount && FParent[size_t(M)] ? -1 : M;
  }
  switch (FContext.NullPolicy) {
  case dnIgnoreDimMember: return -1;
  case dnException: RaiseCubeError(CubeTexts::xhDimMemberIsNullError, {FContext.Dimension->DisplayName});
  case dnCreateEmptyMember:
    if (FNullMember >= 0) {
      FNullUsed = true;
      return FNullMember;
    }
    break;
  case dnTreatAsZero: break;
  }
  return Resolve(false);
}

void TLookupReader::RowAccepted(int32_t Member) {
  if (FRule == byDimension)
    return;
  if (size_t(Member) >= FUsed.size())
    FUsed.resize(size_t(Member) + 1, 0);
  FUsed[size_t(Member)] = 1;
}

void TLookupReader::Finish() {
  TDimension &D = *FContext.Dimension;
  // Added keys follow the table's, in order of appearance.
  const int32_t Added = int32_t(FText ? FAddedTexts.size() : FAddedInts.size());
  for (int32_t I = 0; I < Added; ++I) {
    const QString Text = FText ? FAddedTexts[size_t(I)] : QString::number(FAddedInts[size_t(I)]);
    const int32_t M = D.MemberCount();
    if (FText) {
      D.StringKeys->Insert(D.StringKeys->Count(), Text);
      D.Keys.Insert(D.Keys.Count(), M);
    } else {
      D.Keys.Insert(D.Keys.Count(), FAddedInts[size_t(I)]);
    }
    for (int32_t A = 0; A < D.Attributes.Count(); ++A) {
      TWideStringArray *V = D.Attributes.ValuesAt(A);
      V->Insert(V->Count(), V == D.Captions ? Text : QString());
    }
    D.DatabaseOrder.Insert(D.DatabaseOrder.Count(), M);
    if (D.ParentIndexes)
      D.ParentIndexes->Insert(D.ParentIndexes->Count(), -1);
    if (D.HasChildren)
      D.HasChildren->Insert(D.HasChildren->Count(), 0);
  }
  D.AvailableMemberSet = std::make_unique<TIntegerArray>();
  if (FRule == byDimension) {
    // Every member; the NULL member only when a fact used it.
    for (int32_t M = 0; M < D.MemberCount(); ++M)
      if (M != FNullMember || FNullUsed)
        D.AvailableMemberSet->Insert(D.AvailableMemberSet->Count(), M);
  } else {
    for (size_t M = 0; M < FUsed.size(); ++M)
      if (FUsed[M])
        D.AvailableMemberSet->Insert(D.AvailableMemberSet->Count(), int32_t(M));
  }
}

} // namespace CubeBuild
