// Seeded mutation test of reading a stored filter set: the object text of a
// container with nested items, IN lists and extra values, and an older INI
// text, are cut, flipped, repeated and salted with unknown names, duplicate
// items and hostile values. Loading either takes over the items of the same
// name or fails and leaves every item as it was; it never adds or removes an
// item and never crashes. Run it under -DKELMO_SANITIZE=ON as well.

#include "AllocationWatch.h"
#include "MutateText.h"

#include "framework/core/JObjectText.h"
#include "framework/data/JFilters.h"
#include "platform/data/DataSet.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>
#include <random>

namespace {

using namespace FieldTypes;

void AddItems(TFilterConteners &C) {
  TFilterItem *A = C.Filters()->Add();
  A->SetName(QStringLiteral("Nazwa"));
  A->SetFieldName(QStringLiteral("name"));
  A->SetActive(true);
  A->SetFlag(ffLike);
  A->SetValueDown(Variant(QStringLiteral("Zażółć 'x' \\ %")));
  A->SetLookUpSQL(QStringLiteral("select id, name\r\nfrom t"));
  TFilterItem *B = C.Filters()->Add();
  B->SetName(QStringLiteral("Grupa"));
  B->SetFieldName(QStringLiteral("id"));
  TFilterItem *N = B->NestedFilters()->Add();
  N->SetFieldType(ftInteger);
  N->SetFlag(ffIN);
  N->SetActive(true);
  N->ValueArrayIN()->AddValue(Variant(4));
  TFilterItem *D = C.Filters()->Add();
  D->SetName(QStringLiteral("Dzien"));
  D->SetFieldType(ftDate);
  D->SetFlag(ffBetween);
  D->SetValueDown(Variant::FromDate(45000));
}

QString Snapshot(TFilterConteners &C) { return ComponentToObjectText(&C, true); }

QString ObjectSeed() {
  TFilterConteners C;
  C.SetName(QStringLiteral("Flt"));
  AddItems(C);
  C.Filters()->Add()->SetName(QStringLiteral("Obcy"));
  C.ExtraValues()->AddValueItem(Variant(1.5), QStringLiteral("Próg"), QString(), QString(), 0);
  C.SetEditorPagePosition(1);
  return C.GetStoredText();
}

QString IniSeed() {
  TFilterConteners C;
  C.SetName(QStringLiteral("Flt"));
  AddItems(C);
  TCustomStoreProps &P = C.StoreList();
  P.Clear();
  P.AddProp(QStringLiteral("Tag"));
  P.AddProp(QStringLiteral("Filters"));
  P.StoreProps();
  return P.GetIniText();
}

QString Mutate(const QString &T, std::mt19937 &Rng) {
  static const char *const Inserts[] = {
      "      Flag = ffNoSuch\r\n",
      "      Flag = 200\r\n",
      "      FieldType = ftNothing\r\n",
      "      AvaibleFlags = [ffLike, ffBogus]\r\n",
      "      AvaibleFlags = []\r\n",
      "      KindFilter = 77\r\n",
      "      NestedOrAnd = oaXor\r\n",
      "      Name = 'Grupa'\r\n",
      "      Name = ''\r\n",
      "      ValueDown = 1e999\r\n",
      "      ValueUp = 'z'#0'z'\r\n",
      "      LookUpDropDownWidth = 99999999999\r\n",
      "      NestedFilters = <item end>\r\n",
      "      ValueArrayIN = <item Value = 'x' end item Value = 'x' end>\r\n",
      "      SQLLookUp.Strings = (\r\n'a' 'b')\r\n",
      "  EditorPagePosition = -5\r\n",
      "  DataSet = NoSuchDataSet\r\n",
      "[StoredSection]\r\n",
      "Flt_Filters.Count=99999\r\n",
      "Flt_Filters.Count=-1\r\n",
      "Item0_Name=Dzien\r\n",
      "Item1_Flag=ffNoSuch\r\n",
      "Item0_NestedFilters.Count=3\r\n",
      "    item\r\n",
      "    end>\r\n",
      "end\r\n",
      "'",
      "#65536",
      "<",
      "(",
  };
  return MutateText(T, Rng, Inserts, QStringLiteral("    item\r\n      Name = 'Nazwa'\r\n    end\r\n"), 200);
}

TEST(FiltersFuzz, DamagedStoredSetsMergeWholeOrNotAtAll) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  const QString Seeds[] = {ObjectSeed(), IniSeed()};
  const int Iterations = qEnvironmentVariableIntValue("KELMO_FUZZ_ITERATIONS") > 0
                             ? qEnvironmentVariableIntValue("KELMO_FUZZ_ITERATIONS")
                             : 1200;
  std::mt19937 Rng(0xf117e45u); // fixed: every run reads the same texts
  TAllocationWatch Watch;
  int Read = 0, Refused = 0;
  for (int I = 0; I < Iterations; ++I) {
    const QString Text = Mutate(Seeds[I % 2], Rng);
    TFilterConteners Target;
    Target.SetName(QStringLiteral("Flt"));
    AddItems(Target);
    Target.Filters()->Add()->SetName(QStringLiteral("Tylko"));
    const QString Before = Snapshot(Target);
    const QStringList Names = {QStringLiteral("Nazwa"), QStringLiteral("Grupa"), QStringLiteral("Dzien"),
                               QStringLiteral("Tylko")};
    Target.RawText = Text;
    try {
      Target.LoadProps();
      ++Read;
    } catch (const std::exception &) {
      ++Refused;
      ASSERT_EQ(Snapshot(Target), Before) << "iteration " << I << "\n" << Text.toStdString();
    }
    ASSERT_EQ(Target.Filters()->Count(), 4) << "iteration " << I;
    for (int K = 0; K < 4; ++K)
      ASSERT_EQ(Target.Filters()->Items(K)->Name().compare(Names[K], Qt::CaseInsensitive), 0) << "iteration " << I;
    // Whatever was taken over still builds its conditions and writes again.
    Target.GetFiltersSQL();
    Target.Filters()->GetDescription(u'\r', QString());
    EXPECT_FALSE(Target.GetStoredText().isEmpty());
  }
  // Both outcomes occur, so the test reads damage and reads through it.
  EXPECT_GT(Read, Iterations / 20);
  EXPECT_GT(Refused, Iterations / 20);
  if (Watch.Active()) {
    EXPECT_LT(Watch.Largest(), size_t(64) << 20);
  }
}

} // namespace
