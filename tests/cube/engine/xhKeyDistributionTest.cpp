// Cubes opened from the in-memory data set over random facts of every key
// distribution, held cell by cell to a plain std::map aggregation.

#include "KeyDistributions.h"

namespace {

using V = std::vector<Variant>;

void OpenFromMemory(TViewFixture &F, const TKeyFacts &Facts) {
  std::vector<V> Rows, Table;
  for (int32_t R = 0; R < Facts.Rows(); ++R) {
    const size_t I = size_t(R);
    Rows.push_back({Facts.Plain[I], Facts.Leaf[I], Facts.Text[I], Facts.Part1[I], Facts.Part2[I], Facts.Range[I],
                    Facts.Value[I]});
  }
  for (size_t I = 0; I < Facts.TableKeys.size(); ++I)
    Table.push_back({Facts.TableKeys[I], QStringLiteral("n%1").arg(Facts.TableKeys[I]),
                     Facts.TableParents[I] == INT_MIN ? Variant::Null() : Variant(Facts.TableParents[I])});
  TDataSet *Fact = MakeTable(&F.Owner, QStringLiteral("Facts"),
                             {{u"Plain", ftInteger}, {u"Leaf", ftInteger}, {u"Text", ftWideString}, {u"Part1", ftInteger},
                              {u"Part2", ftInteger}, {u"Rng", ftFloat}, {u"Value", ftFloat}},
                             Rows);
  TDataSet *Lookup = MakeTable(&F.Owner, QStringLiteral("Lookup"),
                               {{u"Key", ftInteger}, {u"Name", ftWideString}, {u"Parent", ftInteger}}, Table);
  DefineKeyCube(*F.Cube, Fact, Lookup);
  F.Cube->SetActive(true);
}

TEST(KeyDistributions, EveryKeyIsOneMemberAndEveryCellMatchesAPlainMap) {
  for (const TKeyDistribution &D : KeyDistributions()) {
    SCOPED_TRACE(D.Name);
    const TKeyFacts Facts(D, 1234, KeyFactRows());
    TViewFixture F;
    OpenFromMemory(F, Facts);
    TKeyCubeCheck Check(Facts, F);
    ASSERT_TRUE(Check.CheckMembers());
    for (const TKeyCubeCheck::TLevel &L : TKeyCubeCheck::Levels())
      Check.Compare(L, Check.Reference(L));
  }
}

} // namespace
