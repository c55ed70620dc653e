#include "GridInfoTestUtil.h"
#include "xhVorantisTestUtil.h"

#include "FileSizeLimit.h"
#include "HexBytes.h"

#include "cube/engine/xhCompress.h"
#include "cube/engine/xhSaveMember.h"

#include <QDir>
#include <QFileInfo>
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

// A damaged cube file names itself, also when only its user data is read.
TEST_F(CubeFile, ADamagedFileIsNamed) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("kostka.vr"));
  const QByteArray Half = Plain(Cube).left(200);
  TFileStream(File, fmCreate).WriteBuffer(Half.constData(), Half.size());
  const QString Expected = QStringLiteral("Invalid stream format: \"%1\"").arg(File);
  EXPECT_EQ(ErrorOf([&] { Cube.LoadFromFile(File); }), Expected);
  EXPECT_TRUE(Cube.Active());
  EXPECT_EQ(ErrorOf([&] { TCustomVorantis::ReadUserDataFromFile(File); }), Expected);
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

// Files written before saves took the fast encoder (the reference encoder's
// images) load as they did, and so do the fast encoder's.
TEST_F(CubeFile, ImagesOfBothEncodersLoad) {
  const QByteArray Container = Plain(Cube, "user");
  TBytesStream Source(Container);
  TMemoryStream Old;
  CompressStream(Source, Old);
  TMemoryStream New;
  Cube.SaveToStream(New, "user");
  ASSERT_NE(Old.ToBytes(), New.ToBytes());
  for (TMemoryStream *Image : {&Old, &New}) {
    Image->SetPosition(0);
    TVorantis Loaded;
    EXPECT_EQ(Loaded.LoadFromStream(*Image), QByteArray("user"));
    EXPECT_EQ(Body(Loaded), Body(Cube));
  }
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
      Codes.push_back(int(static_cast<TCubeMessage *>(E)->Code));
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

// A loaded cube shows its summaries in the formats the saved one showed: the
// map's default formats, and a format changed in the view.
TEST_F(CubeFile, SummaryFormatsTravelWithTheCube) {
  EnsureCoreApplication();
  for (int I = 0; I < Cube.DimensionMap()->Count(); ++I) {
    TDimSum *Item = Cube.DimensionMap()->Items(I);
    if (Item->BaseFieldName() == u"Amount")
      Item->SetDefaultFormat(QStringLiteral("#,##0.00"));
    if (Item->BaseFieldName() == u"Qty")
      Item->SetDefaultFormat(QStringLiteral("#,##0"));
  }
  Cube.SetActive(false);
  Cube.SetActive(true);
  TComponent Grids;
  auto *Shown = new TGridInfo(&Grids);
  Shown->SetCube(&Cube);
  ASSERT_EQ(Shown->SummarySettings()->Count(), 2);
  Shown->SummarySettings()->Items(1)->GetFunctionInfo(stAverage)->SubFunction(sstValue)->SetFormatString(
      QStringLiteral("0.000"));
  // A fresh view over Into, which then loads Image.
  auto LoadedView = [&](TMemoryStream &Image, TVorantis &Into) {
    auto *View = new TGridInfo(&Grids);
    View->SetCube(&Into);
    Image.SetPosition(0);
    Into.LoadFromStream(Image);
    return View;
  };
  TMemoryStream Saved;
  Cube.SaveToStream(Saved);
  TVorantis Loaded;
  TGridInfo *Restored = LoadedView(Saved, Loaded);
  ASSERT_EQ(Restored->SummarySettings()->Count(), 2);
  for (int I = 0; I < 2; ++I) {
    const TSummaryInfo &Before = *Shown->SummarySettings()->Items(I), &After = *Restored->SummarySettings()->Items(I);
    SCOPED_TRACE(Before.FieldName().toStdString());
    EXPECT_EQ(After.Formats(), Before.Formats());
    EXPECT_EQ(After.DefaultFormat(), Before.DefaultFormat());
  }
  const TSummaryInfo &Qty = *Restored->SummarySettings()->Items(1);
  EXPECT_EQ(Qty.GetFunctionInfo(stSum)->SubFunction(sstValue)->FormatString(), u"#,##0");
  EXPECT_EQ(Qty.GetFunctionInfo(stAverage)->SubFunction(sstValue)->FormatString(), u"0.000");
  EXPECT_EQ(Qty.GetFunctionInfo(stCount)->SubFunction(sstValue)->FormatString(), u"0");
  EXPECT_EQ(Restored->SummarySettings()->Items(0)->GetFunctionInfo(stSum)->SubFunction(sstValue)->FormatString(),
            u"#,##0.00");

  // Saved again without a view, the loaded cube keeps the formats it carries.
  Restored->SetCube(nullptr);
  TMemoryStream Again;
  Loaded.SaveToStream(Again);
  TVorantis Third;
  EXPECT_EQ(LoadedView(Again, Third)->SummarySettings()->Items(1)->Formats(), Shown->SummarySettings()->Items(1)->Formats());
}

// The formats are entries of the summary's common block: a reader that knows
// only the common entries (every reader before them) skips them and reads the
// rest; a file without them loads with the built-in format.
TEST(CubeFileFormat, SummaryFormatsAreSkippedByReadersThatDoNotKnowThem) {
  TSummary Sum;
  Sum.MapIndex = 4;
  Sum.BaseFieldName = QStringLiteral("kwota");
  Sum.DisplayName = QStringLiteral("Kwota");
  Sum.DefaultFormat = QStringLiteral("#,##0.00");
  for (int I = 0; I < TSummary::SummaryFormatCount; ++I)
    Sum.Formats.append(I % 2 ? QStringLiteral("0") : QStringLiteral("#,##0.0"));
  TMemoryStream S;
  Sum.SaveToStream(S);
  EXPECT_EQ(S.Size(), Sum.GetStreamSize());
  EXPECT_NE(S.ToBytes().indexOf(Hex("2803 11 08000000")), -1);

  struct TCommonOnly : TDimensionOrSummary {
  } Old;
  S.SetPosition(0);
  Old.LoadFromStream(S);
  EXPECT_EQ(S.Position(), S.Size());
  EXPECT_EQ(Old.MapIndex, 4);
  EXPECT_EQ(Old.DisplayName, u"Kwota");

  TSummary Read;
  S.SetPosition(0);
  Read.LoadFromStream(S);
  EXPECT_EQ(Read.DefaultFormat, Sum.DefaultFormat);
  EXPECT_EQ(Read.Formats, Sum.Formats);

  TSummary Bare;
  Bare.BaseFieldName = QStringLiteral("kwota");
  TMemoryStream Before;
  Bare.SaveToStream(Before);
  Before.SetPosition(0);
  TSummary FromBefore;
  FromBefore.LoadFromStream(Before);
  EXPECT_TRUE(FromBefore.DefaultFormat.isEmpty());
  EXPECT_TRUE(FromBefore.Formats.isEmpty());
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
    } catch (const EStreamError &E) {
      // The users' text, and for the logs the check that failed.
      if (E.Message() == u"Invalid stream format") {
        EXPECT_FALSE(E.Detail().isEmpty());
      }
      ++Refused;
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

// "Invalid stream format" tells which check failed.
TEST_F(CubeFile, InvalidStreamFormatNamesTheCheckThatFailed) {
  auto DetailOf = [](const QByteArray &Bytes) {
    TBytesStream S(Bytes);
    TVorantis Target;
    try {
      Target.LoadFromStream(S);
    } catch (const EStreamError &E) {
      return E.Message() + u": "_qs + E.Detail();
    }
    return QStringLiteral("<loaded>");
  };
  EXPECT_EQ(DetailOf(QByteArray("not a cube at all")), u"Invalid stream format: not a saved cube");
  Cube.FactTable()->SetMemberAt(0, 0, 999);
  EXPECT_EQ(DetailOf(Plain(Cube)), u"Invalid stream format: a fact's member index out of range");
  TMemoryStream Packed;
  Cube.FactTable()->SetMemberAt(0, 0, 0);
  Cube.SaveToStream(Packed);
  const QByteArray Image = Packed.ToBytes();
  // Cut inside its last group: somewhere a match is cut in half.
  bool SawCut = false;
  for (int Cut = 1; Cut <= 17 && !SawCut; ++Cut)
    SawCut = DetailOf(Image.left(Image.size() - Cut)) == u"Invalid stream format: the compressed image was cut";
  EXPECT_TRUE(SawCut);
}

// A failed load changes nothing: the cube stays active with the same data,
// and neither its events nor its views hear of the attempt.
TEST_F(CubeFile, FailedLoadsLeaveTheCubeAsItWas) {
  struct TView : QObject {
    int Messages = 0;
    bool event(QEvent *E) override {
      if (E->type() != TCubeMessage::MessageType)
        return QObject::event(E);
      ++Messages;
      return true;
    }
  } View;
  const QByteArray Before = Body(Cube);
  const QByteArray Good = Plain(Cube);
  TMemoryStream Packed;
  Cube.SaveToStream(Packed);
  const QByteArray Image = Packed.ToBytes();
  QByteArray OldVersion = Good; // the body's own version below 400
  const qsizetype At = OldVersion.indexOf(Hex("05 05 05 BD 01"));
  ASSERT_GT(At, 0);
  OldVersion.replace(At, 5, Hex("05 05 05 8F 01"));
  // The last fact record (4 member indexes, 2 values) ends 18 bytes before the
  // end (array end tag, trailing count block, body and container end tags):
  // its first member index now points far past the members.
  QByteArray BadMember = Good;
  BadMember[BadMember.size() - 18 - 32 + 3] = char(0x7F);
  struct TCase {
    const char *Name;
    QByteArray Bytes;
  };
  const TCase Cases[] = {
      {"cut inside the body", Good.left(Good.size() / 2)},
      {"cut before the end tag", Good.left(Good.size() - 1)},
      {"compressed image cut", Image.left(Image.size() / 2)},
      {"compressed image without its last byte", Image.left(Image.size() - 1)},
      {"body of an early version", OldVersion},
      {"member index out of range", BadMember},
  };
  Cube.AddGridInfo(&View);
  const int Registered = View.Messages;
  int Events = 0;
  Cube.BeforeOpen = Cube.AfterOpen = Cube.BeforeClose = Cube.AfterClose = [&](TObject *) { ++Events; };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TBytesStream S(C.Bytes);
    EXPECT_THROW(Cube.LoadFromStream(S), Exception);
    EXPECT_TRUE(Cube.Active());
    EXPECT_EQ(Body(Cube), Before);
  }
  QTemporaryDir Dir;
  EXPECT_THROW(Cube.LoadFromFile(Dir.path()), Exception);
  EXPECT_THROW(Cube.LoadFromFile(Dir.filePath(QStringLiteral("missing.vr"))), Exception);
  EXPECT_TRUE(Cube.Active());
  EXPECT_EQ(Body(Cube), Before);
  EXPECT_EQ(Events, 0);
  EXPECT_EQ(View.Messages, Registered);
}

// A body beyond what the format's 32-bit size holds is refused before a byte
// is written, and the old file stays. The values share one large text, so the
// cube's data take gigabytes on disk but not in memory.
TEST_F(CubeFile, CubeTooLargeForTheFormatIsNotSaved) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("cube.vr"));
  Cube.SaveToFile(File);
  QFile Old(File);
  ASSERT_TRUE(Old.open(QIODevice::ReadOnly));
  const QByteArray OldBytes = Old.readAll();
  Old.close();

  const QString Big(24 * 1024 * 1024, u'x'); // 48 MB of UTF-16, shared by every value
  TDimension &Region = *Cube.Dimensions()->Items(0);
  for (int A = 0; A < 12; ++A) {
    TWideStringArray *Values = Region.Attributes.AddAttribute(QStringLiteral("big%1").arg(A));
    for (int32_t M = 0; M < Region.MemberCount(); ++M)
      Values->Add(Big);
  }
  const int64_t Size = Cube.BodySize(true);
  EXPECT_GT(Size, int64_t(12) * 4 * 2 * Big.size()); // no 32-bit wrap
  const QString Expected = QStringLiteral(
      "The cube is too large to save: its data take %1 bytes, a saved cube holds at most 2147483647 bytes").arg(Size);
  EXPECT_EQ(ErrorOf([&] { Cube.SaveToFile(File); }), Expected);
  TMemoryStream S;
  EXPECT_EQ(ErrorOf([&] { Cube.WriteContainer(S); }), Expected);
  EXPECT_EQ(S.Size(), 0);
  ASSERT_TRUE(Old.open(QIODevice::ReadOnly));
  EXPECT_EQ(Old.readAll(), OldBytes);
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{u"cube.vr"_qs});
}

// File errors name the file and the system's reason.
TEST_F(CubeFile, FileErrorsNameTheFileAndTheReason) {
  QTemporaryDir Dir;
  EXPECT_EQ(ErrorOf([&] { Cube.LoadFromFile(Dir.path()); }),
            QStringLiteral("Cannot open file \"%1\". Is a directory").arg(Dir.path()));
  EXPECT_EQ(ErrorOf([&] { TCustomVorantis::ReadUserDataFromFile(Dir.path()); }),
            QStringLiteral("Cannot open file \"%1\". Is a directory").arg(Dir.path()));
  // A full disk, as a file-size limit makes it: the old file stays.
  const QString File = Dir.filePath(QStringLiteral("cube.vr"));
  Cube.SaveToFile(File);
  const int64_t OldSize = QFileInfo(File).size();
  TFileSizeLimit Limit(16);
  const QString Message = ErrorOf([&] { Cube.SaveToFile(File); });
  EXPECT_TRUE(Message.startsWith(QStringLiteral("Stream write error: \"%1\". ").arg(File))) << Message.toStdString();
  EXPECT_TRUE(Message.contains(QStringLiteral("File too large"))) << Message.toStdString();
  EXPECT_EQ(QFileInfo(File).size(), OldSize);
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
