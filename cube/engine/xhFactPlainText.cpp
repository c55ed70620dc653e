// The fact pass of a text dimension without a lookup table: members in order
// of first appearance; texts equal without regard to case are one member, the
// caption as first met.

#include "cube/engine/xhCubeBuilder_p.h"

namespace CubeBuild {

TPlainTextReader::TPlainTextReader(const TPassContext &Context)
    : FContext(Context), FKey(Context.DataSet->FieldByName(Context.Dimension->BaseFieldName)) {
  UseOneAttribute(*FContext.Dimension);
}

int32_t TPlainTextReader::MemberOfRow() {
  QString Text;
  const bool HasValue = FKey.Read();
  if (HasValue) {
    if (int32_t Member; FBytes.Find(FKey.Key(), Member))
      return Member;
    Text = FKey.AsString();
  } else {
    if (!KeepNullRow(FContext))
      return -1;
    if (FNullMember >= 0)
      return FNullMember;
    Text = CubeText(CubeTexts::xhEmptyDimensionMemberCaption);
  }
  const QString F = Folded(Text);
  int32_t Member = FFolded.value(F, -1);
  if (Member < 0) {
    Member = int32_t(FCaptions.size());
    FCaptions.push_back(Text);
    FFolded.insert(F, Member);
  }
  if (HasValue)
    FBytes.Insert(FKey.Key(), Member);
  else
    FNullMember = Member;
  return Member;
}

void TPlainTextReader::Finish() {
  TDimension &D = *FContext.Dimension;
  const int32_t N = int32_t(FCaptions.size());
  D.Captions->SetCount(N);
  for (int32_t M = 0; M < N; ++M)
    D.Captions->SetStrings(M, FCaptions[size_t(M)]);
  NumberMembers(D, N);
}

} // namespace CubeBuild
