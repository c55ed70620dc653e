// The fact pass of a composite dimension: every distinct prefix of the
// component values is a member (the key: the display texts joined by ";"),
// child of the prefix one component shorter.

#include "cube/engine/xhCubeBuilder_p.h"

namespace CubeBuild {

TCompositeReader::TCompositeReader(const TPassContext &Context, TLookupFields *Names) : FContext(Context) {
  TDimension &D = *FContext.Dimension;
  UseOneAttribute(D);
  D.StringKeys = std::make_unique<TWideStringArray>();
  D.ParentIndexes = std::make_unique<TIntegerArray>();
  for (const QString &Name : FieldsRead(D)) {
    FParts.emplace_back(FContext.DataSet->FieldByName(Name));
    FPartNames.push_back(Names ? Names->Find(Name) : nullptr);
    FFixed = FFixed && FParts.back().FixedKey();
  }
  FFixed = FFixed && FParts.size() < 64;
  if (FFixed) {
    FTuple.assign(FParts.size() + 1, 0);
    FTuples64 = TTupleMemberMap(FTuple.size());
  }
}

int32_t TCompositeReader::MemberOfRow() {
  int32_t Member;
  if (FFixed) {
    uint64_t Nulls = 0;
    for (size_t K = 0; K < FParts.size(); ++K) {
      TFieldReader &P = FParts[K];
      if (P.Read())
        std::memcpy(&FTuple[K], P.Key().data(), 8);
      else {
        FTuple[K] = 0;
        Nulls |= uint64_t(1) << K;
      }
    }
    FTuple.back() = Nulls;
    if (FTuples64.Find(FTuple.data(), Member))
      return Member;
    Member = AddPath();
    FTuples64.Insert(FTuple.data(), Member);
    return Member;
  }
  // The key bytes of all parts (a NULL marked by its length) identify the row's member.
  FScratch.clear();
  for (TFieldReader &P : FParts) {
    const bool HasValue = P.Read();
    const std::string_view Key = P.Key();
    const uint32_t Length = HasValue ? uint32_t(Key.size()) : 0xFFFFFFFFu;
    FScratch.append(reinterpret_cast<const char *>(&Length), 4);
    FScratch.append(Key);
  }
  if (FRows.Find(FScratch, Member))
    return Member;
  Member = AddPath();
  FRows.Insert(FScratch, Member);
  return Member;
}

// The members of the row's prefixes, made where they are new; the last one.
// Texts equal without regard to case are one component value, as in a plain
// text dimension: the first spelling met names the member and its key.
int32_t TCompositeReader::AddPath() {
  int32_t Parent = -1;
  for (size_t K = 0; K < FParts.size(); ++K) {
    const TFieldReader &P = FParts[K];
    // NULL components give an empty text and have no policy of their own.
    const QString Text = P.IsNull() ? QString() : P.Field()->DisplayText();
    const QPair<int32_t, QString> Tuple(Parent, Folded(Text));
    if (auto T = FTuples.constFind(Tuple); T != FTuples.constEnd()) {
      Parent = *T;
      continue;
    }
    const int32_t Member = int32_t(FKeys.size());
    QString Caption;
    if (!FPartNames[K] || !FPartNames[K]->FindName(Text, Caption))
      Caption = Text;
    FKeys.push_back(Parent < 0 ? Text : FKeys[size_t(Parent)] + QLatin1Char(';') + Text);
    FCaptions.push_back(Caption);
    FParents.push_back(Parent);
    FTuples.insert(Tuple, Member);
    Parent = Member;
  }
  return Parent;
}

void TCompositeReader::Finish() {
  TDimension &D = *FContext.Dimension;
  const int32_t N = int32_t(FKeys.size());
  D.StringKeys->SetCount(N);
  D.Captions->SetCount(N);
  D.ParentIndexes->SetCount(N);
  for (int32_t M = 0; M < N; ++M) {
    D.StringKeys->SetStrings(M, FKeys[size_t(M)]);
    D.Captions->SetStrings(M, FCaptions[size_t(M)]);
    D.ParentIndexes->SetItems(M, FParents[size_t(M)]);
  }
  NumberMembers(D, N);
  D.Hierarchical = true;
  D.RebuildHasChildren();
}

} // namespace CubeBuild
