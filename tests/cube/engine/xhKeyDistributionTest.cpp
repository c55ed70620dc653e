// Cubes opened over random facts of every key distribution, held cell by cell
// to a plain std::map aggregation, with every member shown and then with
// members hidden in four dimensions: from the in-memory data set (read through
// its cursor) and from a client data set (whose records the pass reads from
// its store a batch at a time, dimension by dimension).

#include "KeyDistributions.h"

#include "platform/data/ClientDataSet.h"

namespace {

using V = std::vector<Variant>;

void Open(TViewFixture &F, const TKeyFacts &Facts, bool InStore) {
  std::vector<V> Rows, Table, Words;
  for (int32_t R = 0; R < Facts.Rows(); ++R) {
    const size_t I = size_t(R);
    Rows.push_back({Facts.Plain[I], Facts.Leaf[I], Facts.Text[I], Facts.Part1[I], Facts.Part2[I], Facts.Word[I],
                    Facts.Range[I], Facts.Value[I]});
  }
  for (size_t I = 0; I < Facts.TableKeys.size(); ++I)
    Table.push_back({Facts.TableKeys[I], QStringLiteral("n%1").arg(Facts.TableKeys[I]),
                     Facts.TableParents[I] == INT_MIN ? Variant::Null() : Variant(Facts.TableParents[I])});
  for (const QString &W : Facts.WordKeys)
    Words.push_back({W, u"w "_qs + W});
  TDataSet *Fact;
  if (InStore) {
    auto *Client = new TClientDataSet(&F.Owner);
    Client->SetName(QStringLiteral("Facts"));
    for (const auto &[Name, Type] :
         {std::pair{u"Plain", ftInteger}, {u"Leaf", ftInteger}, {u"Text", ftWideString}, {u"Part1", ftInteger},
          {u"Part2", ftInteger}, {u"Word", ftWideString}, {u"Rng", ftFloat}, {u"Value", ftFloat}})
      Client->FieldDefs().Add(QString::fromUtf16(Name), Type, Type == ftWideString ? 20 : 0);
    Client->CreateDataSet();
    for (const V &Row : Rows)
      Client->AppendRecord(Row);
    Fact = Client;
  } else {
    Fact = MakeTable(&F.Owner, QStringLiteral("Facts"),
                     {{u"Plain", ftInteger}, {u"Leaf", ftInteger}, {u"Text", ftWideString}, {u"Part1", ftInteger},
                      {u"Part2", ftInteger}, {u"Word", ftWideString}, {u"Rng", ftFloat}, {u"Value", ftFloat}},
                     Rows);
  }
  TDataSet *Lookup = MakeTable(&F.Owner, QStringLiteral("Lookup"),
                               {{u"Key", ftInteger}, {u"Name", ftWideString}, {u"Parent", ftInteger}}, Table);
  TDataSet *WordTable =
      MakeTable(&F.Owner, QStringLiteral("Words"), {{u"WordKey", ftWideString}, {u"Name", ftWideString}}, Words);
  DefineKeyCube(*F.Cube, Fact, Lookup, WordTable);
  F.Cube->SetActive(true);
}

TEST(KeyDistributions, EveryKeyIsOneMemberAndEveryCellMatchesAPlainMap) {
  for (const bool InStore : {false, true})
    for (const TKeyDistribution &D : KeyDistributions()) {
      SCOPED_TRACE(std::string(D.Name) + (InStore ? " in a client data set" : " in memory"));
      const TKeyFacts Facts(D, 1234, KeyFactRows());
      TViewFixture F;
      Open(F, Facts, InStore);
      TKeyCubeCheck Check(Facts, F);
      ASSERT_TRUE(Check.CheckMembers());
      // Hiding members changes which rows the aggregation reads, not how the
      // pass read them: once, over the store.
      for (const bool Hidden : {false, true}) {
        if (Hidden && !InStore)
          break;
        SCOPED_TRACE(Hidden ? "members hidden" : "every member shown");
        if (Hidden)
          Check.HideMembers();
        for (const TKeyCubeCheck::TLevel &L : TKeyCubeCheck::Levels())
          Check.Compare(L, Check.Reference(L));
      }
    }
}

} // namespace
