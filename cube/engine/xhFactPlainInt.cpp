// The fact pass of an integer dimension without a lookup table: members in
// order of first appearance; a NULL is the key 0 unless the options say
// otherwise.

#include "cube/engine/xhCubeBuilder_p.h"

namespace CubeBuild {

TPlainIntReader::TPlainIntReader(const TPassContext &Context)
    : FContext(Context), FKey(Context.DataSet->FieldByName(Context.Dimension->BaseFieldName)) {}

int32_t TPlainIntReader::MemberOfRow() {
  int32_t Key = 0;
  if (FKey.Read())
    Key = KeyInt32(FKey, FContext.Dimension->DisplayName);
  else if (!KeepNullRow(FContext))
    return -1;
  int32_t Member;
  if (FMembers.Find(Key, Member))
    return Member;
  Member = int32_t(FKeys.size());
  FKeys.push_back(Key);
  FMembers.Insert(Key, Member);
  return Member;
}

void TPlainIntReader::Finish() {
  TDimension &D = *FContext.Dimension;
  const int32_t N = int32_t(FKeys.size());
  D.Keys.Clear();
  D.Keys.SetCount(N);
  for (int32_t M = 0; M < N; ++M)
    D.Keys.SetItems(M, FKeys[size_t(M)]);
  D.DatabaseOrder.Clear();
  D.DatabaseOrder.SetCount(N);
  D.DatabaseOrder.FillIndexes();
}

} // namespace CubeBuild
