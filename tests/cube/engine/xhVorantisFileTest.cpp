#include "xhVorantisTestUtil.h"

#include "HexBytes.h"

#include "cube/engine/xhCompress.h"
#include "cube/engine/xhSaveMember.h"

#include <QDir>
#include <QTemporaryDir>
#include <random>

namespace {

using V = std::vector<Variant>;

QByteArray Plain(TCustomVorantis &Cube, const QByteArray &UserData = {}) {
  TMemoryStream S;
  Cube.WriteContainer(S, UserData);
  return S.ToBytes();
}

// A cube with every kind of dimension: string lookup with a parent field,
// plain integer, composite, range; two summaries.
class CubeFile : public ::testing::Test {
protected:
  void SetUp() override {
    Cube.Options()->SetShowProgressBar(false);
    auto *Lookup = MakeTable(&Owner, QStringLiteral("Regions"),
                             {{u"Id", ftWideString}, {u"Name", ftWideString}, {u"Up", ftWideString}},
                             {{u"pl", u"Polska", Null()}, {u"maz", u"Mazowsze", u"pl"}, {u"WAW", u"Warszawa", u"maz"}});
    Cube.SetDataSet(MakeTable(&Owner, QStringLiteral("Facts"),
                              {{u"Region", ftWideString}, {u"Year", ftInteger}, {u"Month", ftInteger},
                               {u"Price", ftFloat}, {u"Amount", ftFloat}, {u"Qty", ftInteger}},
                              {{u"waw", 2024, 1, 9.5, 1.25, 3}, {u"WAW", 2023, 2, 3.0, Null(), 1},
                               {u"waw", 2024, 2, 7.0, 4.0, 2}}));
    Cube.SetLookupTable(AddItem(Cube, QStringLiteral("Region"), ftWideString, dsDimension), Lookup,
                        QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Up"));
    AddItem(Cube, QStringLiteral("Year"), ftInteger, dsDimension);
    AddItem(Cube, QStringLiteral("Month"), ftInteger, dsUnknown);
    Cube.AddCompositeDimension(QStringLiteral("Period"), dgCol);
    Cube.AddCompositeField(QStringLiteral("Period"), QStringLiteral("Year"));
    Cube.AddCompositeField(QStringLiteral("Period"), QStringLiteral("Month"));
    TDimSum *Price = AddItem(Cube, QStringLiteral("Price"), ftFloat, dsDimension);
    Price->SetRangeBased(true);
    Price->SetRangeMemberCount(2);
    AddItem(Cube, QStringLiteral("Amount"), ftFloat, dsSummary);
    AddItem(Cube, QStringLiteral("Qty"), ftInteger, dsSummary);
    Cube.SetActive(true);
  }
  TComponent Owner;
  TVorantis &Cube = *new TVorantis(&Owner);
};

// Two cubes hold the same data when their bodies write the same bytes.
QByteArray Body(TCustomVorantis &C) {
  TMemoryStream S;
  C.WriteBody(S, true);
  return S.ToBytes();
}

TEST_F(CubeFile, SaveAndLoadRoundTripsEveryMemberFactAndSetting) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("cube.vr"));
  Cube.SaveToFile(File, QByteArray("secret"));
  TVorantis Loaded;
  int Before = 0, After = 0;
  Loaded.BeforeOpen = [&](TObject *) { ++Before; };
  Loaded.AfterOpen = [&](TObject *) { ++After; };
  EXPECT_EQ(Loaded.LoadFromFile(File), QByteArray("secret"));
  EXPECT_TRUE(Loaded.Active());
  EXPECT_EQ(Before, 1);
  EXPECT_EQ(After, 1);
  EXPECT_EQ(Body(Loaded), Body(Cube));
  const TDimension &Region = *Loaded.Dimensions()->Items(0);
  EXPECT_EQ(CaptionsOf(Region), (QStringList{u"--- Null ---"_qs, u"Mazowsze"_qs, u"Polska"_qs, u"Warszawa"_qs}));
  EXPECT_EQ(Ints(*Region.HasChildren), (std::vector<int32_t>{0, 1, 1, 0}));
  EXPECT_EQ(Loaded.FactTable()->Count(), 3);
  EXPECT_EQ(Loaded.FactTable()->GetValueAt(0, 0), 1.25);
  EXPECT_EQ(Loaded.Dimensions()->Items(2)->Components->Items(1)->FieldName, u"Month");
  EXPECT_EQ(TCustomVorantis::ReadUserDataFromFile(File), QByteArray("secret"));
  // A loaded cube has no fact data set to refresh from.
  EXPECT_EQ(ErrorOf([&] { Loaded.RefreshFactTable(); }),
            u"The cube has no fact data set to read.\r\nSet DataSet property");
  EXPECT_TRUE(Loaded.Active());
}

TEST_F(CubeFile, ContainerStartAndProbe) {
  const QByteArray Bytes = Plain(Cube);
  EXPECT_TRUE(Bytes.startsWith(Hex("00 12 1E 12 05 BD 01")));
  TBytesStream Uncompressed(Bytes);
  EXPECT_EQ(ProbeSavedStream(Uncompressed), 445);
  TMemoryStream Packed;
  Cube.SaveToStream(Packed);
  EXPECT_NE(Packed.Memory()[0], 0);
  Packed.SetPosition(0);
  EXPECT_EQ(ProbeSavedStream(Packed), 0x40000000 + 445);
  EXPECT_EQ(Packed.Position(), 0);
  for (const char *Short : {"00 12 1E 12", "00 13 1E 12 05", ""}) {
    TBytesStream S(Hex(Short));
    EXPECT_EQ(ProbeSavedStream(S), -1) << Short;
  }
  TBytesStream Garbage(Hex("00 13 1E 12 05 BD 01"));
  EXPECT_EQ(ErrorOf([&] { Cube.LoadFromStream(Garbage); }), u"Invalid stream format");
}

TEST_F(CubeFile, VersionsFrom400AreRead) {
  for (int Version : {399, 400, 445}) {
    SCOPED_TRACE(Version);
    QByteArray Bytes = Plain(Cube);
    const int16_t V16 = int16_t(Version);
    Bytes.replace(5, 2, reinterpret_cast<const char *>(&V16), 2);
    TBytesStream S(Bytes);
    TVorantis Loaded;
    const QString Error = ErrorOf([&] { Loaded.LoadFromStream(S); });
    EXPECT_EQ(Error, Version < 400 ? u"Cannot read from the stream of an early version"_qs : u"<no error>"_qs);
  }
}

TEST_F(CubeFile, LoadingIntoAnActiveCubeSendsDeactivationThenRestore) {
  struct TView : QObject {
    std::vector<int> Codes;
    bool event(QEvent *E) override {
      if (E->type() != TCubeMessage::MessageType)
        return QObject::event(E);
      Codes.push_back(static_cast<TCubeMessage *>(E)->Code);
      return true;
    }
  } View;
  TBytesStream S(Plain(Cube));
  Cube.AddGridInfo(&View);
  Cube.LoadFromStream(S);
  EXPECT_EQ(View.Codes, (std::vector<int>{2, 2, 3}));
  EXPECT_EQ(Cube.DataSet() != nullptr, true);
}

TEST_F(CubeFile, EmptyUserDataWritesNoSectionAndEmptyFactTableRoundTrips) {
  Cube.DataSet()->First();
  while (!Cube.DataSet()->IsEmpty())
    Cube.DataSet()->Delete();
  Cube.RefreshFactTable();
  ASSERT_EQ(Cube.FactTable()->Count(), 0);
  const QByteArray Bytes = Plain(Cube);
  EXPECT_EQ(Bytes.indexOf(Hex("14 12 12")), -1);
  TBytesStream S(Bytes);
  TVorantis Loaded;
  EXPECT_TRUE(Loaded.LoadFromStream(S).isEmpty());
  EXPECT_EQ(Body(Loaded), Body(Cube));
  EXPECT_EQ(Loaded.FactTable()->Count(), 0);
}

TEST(CubeFileFormat, InactiveCubeCannotBeSaved) {
  TVorantis Cube;
  TMemoryStream S;
  EXPECT_EQ(ErrorOf([&] { Cube.WriteContainer(S); }), u"Cannot save inactive cube");
}

// Fact table stream without the leading count block.
TEST(CubeFileFormat, FactTableWithoutLeadingCountBlock) {
  TFactTable Facts(1, 1);
  Facts.AppendRow();
  Facts.SetMember(0, 0);
  Facts.SetValue(0, 2.5);
  TMemoryStream S;
  Facts.SaveToStream(S);
  const QByteArray Bytes = S.ToBytes().mid(12);
  TBytesStream In(Bytes);
  TFactTable Read(1, 1);
  Read.LoadFromStream(In);
  EXPECT_EQ(Read.Count(), 1);
  EXPECT_EQ(Read.GetValueAt(0, 0), 2.5);
  EXPECT_EQ(In.Position(), In.Size());
}

// One plain integer dimension Id (key 7), one summary A (1.5), one fact row;
// the bytes worked out from the container, body and block layouts.
TEST(CubeFileFormat, GoldenBytesOfASmallCube) {
  TComponent Owner;
  auto &Cube = *new TVorantis(&Owner);
  Cube.Options()->SetShowProgressBar(false);
  Cube.SetDataSet(MakeTable(&Owner, QStringLiteral("Facts"), {{u"Id", ftInteger}, {u"A", ftFloat}}, {{7, 1.5}}));
  AddItem(Cube, QStringLiteral("Id"), ftInteger, dsDimension);
  AddItem(Cube, QStringLiteral("A"), ftFloat, dsSummary);
  Cube.SetActive(true);
  const QByteArray Expected = Hex(
      "0012 1E12 05BD01 0512 13 E3000000"                       // container, version, cube section
      "0005 0505 05BD01"                                        // body, version
      "1905 13 62000000"                                        // dimension list (98 bytes)
      "0001 1401 0401 1901"                                     // array block: count 1, items
      "0003 0A03 11 02000000 49006400 0F03 11 02000000 49006400 2303 0303 FF03" // Id, Id, ftInteger
      "0004 1404 13 10000000 0001 0A01 0301 1401 0401 1901 0407 FF01"          // Keys [7]
      "3204 0301"                                               // TotalAppearance taLast
      "4604 13 10000000 0001 0A01 0301 1401 0401 1901 0400 FF01"              // DatabaseOrder [0]
      "4B04 0301 FF04"                                          // SortType dsNameAsc
      "FF01"
      "1E05 13 28000000 0001 1401 0401 1901"                    // summary list (40 bytes)
      "0003 0503 0401 0A03 11 01000000 4100 0F03 11 01000000 4100 2303 0306 FF03"
      "FF01"
      "1405 13 3B000000"                                        // fact table (59 bytes)
      "000F 050F 0401 0A0F 0401 FF0F"
      "0001 0501 040C 0A01 0301 1401 0401 1901 12 0C000000 00000000 000000000000F83F FF01"
      "000F 050F 0401 0A0F 0401 FF0F"
      "FF05"
      "FF12");
  EXPECT_EQ(Plain(Cube).toHex(' '), Expected.toHex(' '));
}

// Every single-byte change and every cut of a saved container either loads
// a valid cube or raises; nothing crashes or hangs (run under the sanitizers).
TEST_F(CubeFile, DamagedContainersAreRejectedCleanly) {
  const QByteArray Good = Plain(Cube);
  std::mt19937 Random(12345);
  int Loaded = 0, Refused = 0;
  auto Try = [&](const QByteArray &Bytes) {
    TBytesStream S(Bytes);
    TVorantis Target;
    try {
      Target.LoadFromStream(S);
      ++Loaded;
      // Whatever loaded must be consistent enough to write again.
      if (Target.Active()) {
        TMemoryStream Out;
        Target.WriteContainer(Out);
      }
    } catch (const Exception &) {
      ++Refused;
    }
  };
  for (int Cut = 0; Cut < Good.size(); Cut += 3)
    Try(Good.left(Cut));
  for (int I = 0; I < 3000; ++I) {
    QByteArray Bad = Good;
    const int Changes = 1 + int(Random() % 3);
    for (int C = 0; C < Changes; ++C)
      Bad[int(Random() % uint32_t(Bad.size()))] = char(Random() % 256);
    Try(Bad);
  }
  // Compressed images: damaged flag and data bytes.
  TMemoryStream Packed;
  Cube.SaveToStream(Packed);
  const QByteArray Image = Packed.ToBytes();
  for (int I = 0; I < 1000; ++I) {
    QByteArray Bad = Image;
    Bad[int(1 + Random() % uint32_t(Bad.size() - 1))] = char(Random() % 256);
    Try(Bad);
  }
  EXPECT_GT(Refused, 0);
  EXPECT_GT(Loaded + Refused, 4000);
}

TEST(CubeFileFormat, CyclicParentLinksAreRefused) {
  TDimension D;
  D.Keys.SetCount(2);
  D.Keys.FillIndexes();
  D.DatabaseOrder.SetCount(2);
  D.Hierarchical = true;
  D.ParentIndexes = std::make_unique<TIntegerArray>(TCreateSize{2});
  D.ParentIndexes->SetItems(0, 1);
  D.ParentIndexes->SetItems(1, 0);
  TMemoryStream S;
  D.SaveToStream(S);
  S.SetPosition(0);
  TDimension Read;
  EXPECT_EQ(ErrorOf([&] { Read.LoadFromStream(S); }), u"Invalid stream format");
}

} // namespace

namespace {

TEST(SaveMembers, BlocksRoundTripAndSizesMatch) {
  TSaveMembers List;
  List.StringKeyed = true;
  List.KeyMode = 2;
  auto *Group = new TSaveMember;
  Group->IsGroup = true;
  Group->GroupCaption = QStringLiteral("Północ");
  Group->GroupNumber = 3;
  List.Add(Group);
  auto *Member = new TSaveMember;
  Member->StringKey = QStringLiteral("WAW");
  Member->Key = 128;
  Member->Hidden = true;
  Member->InGroup = true;
  Member->NameHash = WideStringHash(QStringLiteral("[WAW]"));
  List.Add(Member);
  TMemoryStream S;
  List.SaveToStream(S);
  EXPECT_EQ(S.Size(), List.GetStreamSize());
  S.SetPosition(0);
  TSaveMembers Read;
  Read.LoadFromStream(S);
  ASSERT_EQ(Read.Count(), 2);
  EXPECT_EQ(Read.Items(0)->GroupCaption, u"Północ");
  EXPECT_EQ(Read.Items(1)->Key, 128);
  EXPECT_EQ(Read.Items(1)->NameHash, Member->NameHash);
  EXPECT_TRUE(Read.StringKeyed);
  EXPECT_EQ(Read.KeyMode, 2);
  // An empty list writes only its trailer and reads back empty.
  TSaveMembers Empty;
  TMemoryStream E;
  Empty.SaveToStream(E);
  EXPECT_EQ(E.ToBytes(), Hex("000B FF0B"));
  E.SetPosition(0);
  Read.LoadFromStream(E);
  EXPECT_EQ(Read.Count(), 0);
}

} // namespace
