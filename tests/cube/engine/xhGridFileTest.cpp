// Saved grid files: sections written and read back, the errors of inactive
// views, member snapshots under every save and restore mode with members
// added since, atomic files, the layout an OnInitPivotState handler hands
// over, and damaged files that change nothing.

#include "HeaderTreesTestUtil.h"

#include "FileSizeLimit.h"
#include "HexBytes.h"
#include "SavedBytes.h"

#include "cube/engine/xhCompress.h"
#include "cube/engine/xhPivotStates.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <random>

namespace {

QByteArray Save(TGridInfo &View, TGridSections Sections, const QByteArray &UserData = {}, bool Facts = true) {
  TMemoryStream S;
  View.SaveToStream(S, Sections, Facts, UserData);
  return S.ToBytes();
}

QByteArray Unpacked(const QByteArray &Image) {
  TBytesStream In(Image);
  TMemoryStream Out;
  EXPECT_TRUE(DecompressStream(In, Out));
  return Out.ToBytes();
}

QByteArray Load(TGridInfo &View, const QByteArray &Image,
                TMemberRestoreMode Mode = TMemberRestoreMode::ListedHidden) {
  TBytesStream S(Image);
  return View.LoadFromStream(S, Mode);
}

// Everything a load may change: the cube's data, the layout, the states with
// the current name (unless left out: a file does not hold it), the definitions.
QByteArray Snapshot(TGridInfo &View, bool WithName = true) {
  QByteArray Out;
  if (View.Cube() && View.Cube()->Active()) {
    TMemoryStream Body;
    View.Cube()->WriteBody(Body, true);
    Out += Body.ToBytes();
  }
  std::unique_ptr<TPivotState> Layout = View.CapturePivotState(TMemberSaveMode::All);
  Out += Saved(Layout.get()) + "|" + Saved(View.PivotStates()) + "|" + (WithName ? View.CurrentPivotStateName().toUtf8() : "");
  TMemoryStream Defs;
  SaveFunctionDefs(Defs, View.FunctionDefs());
  SaveSubFunctionDefs(Defs, View.SubFunctionDefs());
  return Out + "|" + Defs.ToBytes();
}

// Equal bytes, or where they part.
::testing::AssertionResult SameBytes(const QByteArray &A, const QByteArray &B) {
  if (A == B)
    return ::testing::AssertionSuccess();
  qsizetype At = 0;
  while (At < A.size() && At < B.size() && A[At] == B[At])
    ++At;
  return ::testing::AssertionFailure() << "sizes " << A.size() << " and " << B.size() << ", first difference at "
                                       << At << ": " << A.mid(At, 24).toHex(' ').toStdString() << " / "
                                       << B.mid(At, 24).toHex(' ').toStdString();
}

// The tiny view with a layout of its own, two named states and renamed functions.
void Arrange(TTinyView &F) {
  F.Open({u"North:h"_qs});
  F.View->HideNode(F.Row(u"South"_qs));
  F.View->SavePivotState(u"Pierwszy"_qs);
  F.View->MoveDim(Year, dgRow, 0);
  F.Summary(1)->GetFunctionInfo(stAverage)->SubFunction(sstValue)->SetVisible(true);
  F.View->SavePivotState(u"Drugi"_qs);
  F.View->FunctionDefs()->Items(stAverage)->SetDisplayName(u"Średnia"_qs);
  F.View->SubFunctionDefs()->Items(sstRankByRow)->SetUserAllowed(false);
}

constexpr TGridSections Layout =
    TGridSection::PivotStates | TGridSection::CurrentState | TGridSection::FunctionDefs | TGridSection::SubFunctionDefs;
constexpr TGridSections Everything = Layout | TGridSection::Cube;

TEST(GridFile, EverySectionRoundTripsIntoAViewWithAnEmptyCube) {
  TTinyView F;
  Arrange(F);
  const QByteArray Image = Save(*F.View, Everything, QByteArray("pass\0word", 9));
  // Compressed: the container starts after the first flag byte.
  ASSERT_NE(Image[0], 0);
  EXPECT_TRUE(Unpacked(Image).startsWith(Hex("0012 1E12 05BD01 0512 13")));

  TViewFixture G;
  ASSERT_FALSE(G.View->IsActive());
  EXPECT_EQ(Load(*G.View, Image), QByteArray("pass\0word", 9));
  EXPECT_TRUE(G.View->IsActive());
  EXPECT_TRUE(SameBytes(Snapshot(*G.View), Snapshot(*F.View, false)));
  EXPECT_EQ(G.View->FunctionDefs()->Items(stAverage)->DisplayName(), u"Średnia"_qs);
  G.View->RestorePivotState(u"pierwszy"_qs);
  EXPECT_EQ(DumpTree(G.View->RowTree()),
            u"North@0[h]{N-East@1[n]#0 N-West@1[n]#1 Total@1#2} Total@0#3"_qs);

  // Files: the same bytes, and the old file replaced only when saving works.
  QTemporaryDir Dir;
  const QString File = Dir.filePath(u"grid.vr"_qs);
  F.View->SaveToFile(File, Everything);
  TViewFixture H;
  EXPECT_TRUE(H.View->LoadFromFile(File).isEmpty());
  EXPECT_TRUE(SameBytes(Snapshot(*H.View), Snapshot(*F.View, false)));
}

TEST(GridFile, ALayoutWithoutTheCubeRestoresIntoAFreshlyOpenedCubeOfTheSameData) {
  TTinyView F;
  Arrange(F);
  const QByteArray Image = Save(*F.View, Layout);
  EXPECT_EQ(Unpacked(Image).indexOf(Hex("0512 13")), -1);
  TTinyView G;
  Load(*G.View, Image);
  EXPECT_EQ(G.Rows(), F.Rows());
  EXPECT_EQ(G.Cols(), F.Cols());
  EXPECT_TRUE(SameBytes(Saved(G.View->PivotStates()), Saved(F.View->PivotStates())));
  std::unique_ptr<TPivotState> A = F.View->CapturePivotState(TMemberSaveMode::All);
  std::unique_ptr<TPivotState> B = G.View->CapturePivotState(TMemberSaveMode::All);
  EXPECT_TRUE(SameBytes(Saved(B.get()), Saved(A.get())));
}

TEST(GridFile, StatesIntoAClosedCubeAreRefusedAndAnEmptyListWritesNoSection) {
  TTinyView F;
  const QByteArray NoStates = Unpacked(Save(*F.View, TGridSection::PivotStates | TGridSection::CurrentState));
  EXPECT_EQ(NoStates.indexOf(Hex("0A12 13")), -1);
  EXPECT_GT(NoStates.indexOf(Hex("0F12 13")), 0);
  F.View->SavePivotState(u"a"_qs);
  const QByteArray Image = Save(*F.View, TGridSection::PivotStates | TGridSection::CurrentState);
  EXPECT_GT(Unpacked(Image).indexOf(Hex("0A12 13")), 0);
  // Into the open cube: read.
  F.View->DeletePivotState(u"a"_qs);
  Load(*F.View, Image);
  EXPECT_EQ(F.View->PivotStates()->Count(), 1);
  // Into a closed one: refused, nothing changes.
  F.Cube->SetActive(false);
  const QByteArray Before = Snapshot(*F.View);
  EXPECT_EQ(ErrorOf([&] { Load(*F.View, Image); }), u"Cannot restore pivot state for inactive grid");
  EXPECT_TRUE(SameBytes(Snapshot(*F.View), Before));
  EXPECT_FALSE(F.Cube->Active());
}

TEST(GridFile, NothingToWriteWritesNothingAnInactiveViewRaisesAndOldFilesStay) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(u"grid.vr"_qs);
  TTinyView F;
  F.View->SaveToFile(File, Layout);
  const int64_t Old = QFileInfo(File).size();
  ASSERT_GT(Old, 0);
  F.Cube->SetActive(false);
  // Without sections 1-16: nothing, not even the error of the inactive view.
  for (TGridSections None : {TGridSections(), TGridSection::HiddenMembersOnly | TGridSection::VisibleMembersOnly}) {
    EXPECT_TRUE(Save(*F.View, None).isEmpty());
    F.View->SaveToFile(File, None);
    EXPECT_EQ(QFileInfo(File).size(), Old);
  }
  EXPECT_EQ(ErrorOf([&] { F.View->SaveToFile(File, TGridSection::PivotStates); }),
            u"Cannot save inactive grid to the stream");
  EXPECT_EQ(QFileInfo(File).size(), Old);
  // A full disk.
  TinyCube().LoadInto(*F.Cube);
  TFileSizeLimit Limit(16);
  EXPECT_TRUE(ErrorOf([&] { F.View->SaveToFile(File, Everything); }).contains(u"File too large"_qs));
  EXPECT_EQ(QFileInfo(File).size(), Old);
}

// Hidden and visible members saved under each member-save mode and read back
// under each restore mode into a cube that has a member more (2025, first in
// member order, so every member index moved).
TEST(GridFile, MemberModesWithMembersAddedSince) {
  struct TCase {
    TGridSections SaveMode;
    TMemberRestoreMode RestoreMode;
    const char *Visible; // of 2023, 2024, 2025
  } Cases[] = {
      {{}, TMemberRestoreMode::ListedHidden, "011"},
      {{}, TMemberRestoreMode::ListedVisible, "010"},
      {TGridSection::HiddenMembersOnly, TMemberRestoreMode::ListedHidden, "011"},
      {TGridSection::HiddenMembersOnly, TMemberRestoreMode::ListedVisible, "000"},
      {TGridSection::VisibleMembersOnly, TMemberRestoreMode::ListedHidden, "111"},
      {TGridSection::VisibleMembersOnly, TMemberRestoreMode::ListedVisible, "010"},
      {TGridSection::HiddenMembersOnly | TGridSection::VisibleMembersOnly, TMemberRestoreMode::ListedVisible, "010"},
  };
  TSyntheticCube Grown = TinyCube();
  Grown.Dims[Year].Members = 3;
  Grown.Dims[Year].Captions = {u"2025"_qs, u"2023"_qs, u"2024"_qs};
  Grown.Dims[Year].Keys = {2025, 2023, 2024};
  const auto Facts = Grown.Row;
  Grown.Row = [Facts](int32_t R, int32_t *M, double *V) {
    Facts(R, M, V);
    M[Year] += 1;
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(QStringLiteral("save %1, restore %2").arg(C.SaveMode.toInt()).arg(int(C.RestoreMode)).toStdString());
    TTinyView F;
    F.View->HideNode(F.Col(u"2023"_qs));
    const QByteArray Image = Save(*F.View, C.SaveMode | TGridSection::CurrentState);
    Grown.LoadInto(*F.Cube);
    Load(*F.View, Image, C.RestoreMode);
    QString Visible;
    for (int32_t Key : {2023, 2024, 2025}) {
      const int P = F.Dim(Year)->PositionOfName(QStringLiteral("[%1]").arg(Key));
      ASSERT_GE(P, 0) << Key;
      Visible += F.Dim(Year)->IsMemberVisible(P) ? u'1' : u'0';
    }
    EXPECT_EQ(Visible, QString::fromLatin1(C.Visible));
  }
}

TEST(GridFile, ACubeWithoutItsFactTableLoadsWithoutRowsAndAViewWithoutACubeRefusesOne) {
  TTinyView F;
  const QByteArray Image = Save(*F.View, TGridSection::Cube, {}, false);
  TViewFixture G;
  Load(*G.View, Image);
  ASSERT_TRUE(G.Cube->Active());
  EXPECT_EQ(G.Cube->FactTable()->Count(), 0);
  EXPECT_EQ(G.Cube->Dimensions()->Count(), 3);
  double V;
  EXPECT_FALSE(G.View->GetCellValue(nullptr, nullptr, 0, stSum, sstValue, V));

  TRelayRecorder Grid;
  TGridInfo Lone(&Grid);
  Lone.SetSubLevelDepth(1);
  const QByteArray Before = Snapshot(Lone);
  EXPECT_EQ(ErrorOf([&] { Load(Lone, Image); }),
            u"The stream holds a cube, but the grid has no cube to load it into");
  EXPECT_TRUE(SameBytes(Snapshot(Lone), Before));
}

// The shell's road: the handler of OnInitPivotState hands over a layout when
// the cube opens; the grid loads it on code 12, and the stream goes with the
// arguments even when the load fails.
TEST(GridFile, TheLayoutAnInitHandlerHandsOverIsLoadedOnCode12) {
  struct TWatched : TBytesStream {
    bool *Freed;
    TWatched(const QByteArray &B, bool *F) : TBytesStream(B), Freed(F) {}
    ~TWatched() override { *Freed = true; }
  };
  QByteArray Image;
  for (const bool Damaged : {false, false, true}) {
    TViewFixture F;
    F.Cube->SetDataSet(MakeTable(&F.Owner, u"Facts"_qs, {{u"Region", ftInteger}, {u"Year", ftInteger}, {u"V", ftFloat}},
                                 {{1, 2023, 1.5}, {2, 2024, 2.5}}));
    AddItem(*F.Cube, u"Region"_qs, ftInteger, dsDimension);
    AddItem(*F.Cube, u"Year"_qs, ftInteger, dsDimension)->SetDimGroup(dgCol);
    AddItem(*F.Cube, u"V"_qs, ftFloat, dsSummary);
    bool Freed = false;
    if (!Image.isEmpty())
      F.View->OnInitPivotState = [&](TObject *, TInitPivotStateArgs &Args) {
        Args.Stream = new TWatched(Damaged ? Image.left(Image.size() / 2) : Image, &Freed);
      };
    F.Grid.Relays.clear();
    F.Cube->SetActive(true);
    if (Image.isEmpty()) {
      // The first round makes the layout: Year in the page area.
      F.View->MoveDim(1, dgPage, 0);
      Image = Save(*F.View, Layout);
      continue;
    }
    SCOPED_TRACE(Damaged);
    DeliverRelays();
    ASSERT_FALSE(F.Grid.Relays.empty());
    EXPECT_EQ(F.Grid.Relays.back() & 0x7F, 12u);
    ASSERT_NE(F.View->InitPivotStateArgs(), nullptr);
    if (Damaged)
      EXPECT_THROW(F.View->ApplyInitPivotState(), Exception);
    else
      F.View->ApplyInitPivotState();
    EXPECT_TRUE(Freed);
    EXPECT_EQ(F.View->InitPivotStateArgs(), nullptr);
    EXPECT_EQ(F.View->PageDimensions().Count(), Damaged ? 0 : 1);
  }
}

// Cut and flipped images of a grid file, compressed and not: each loads or
// raises; a failed load leaves the view, its states, its definitions and the
// cube exactly as they were (run under the sanitizers too).
TEST(GridFile, DamagedFilesChangeNothing) {
  TTinyView F;
  Arrange(F);
  const QByteArray Image = Save(*F.View, Everything, QByteArray("user"));
  const QByteArray Plain = Unpacked(Image);
  // The target: another layout over the same cube, with a state of its own.
  TTinyView T;
  T.View->MoveDim(Region, dgCol, 0);
  T.View->SavePivotState(u"own"_qs);
  const QByteArray Own = Save(*T.View, Everything);
  const QByteArray Before = Snapshot(*T.View);
  std::mt19937 Random(4711);
  int Loaded = 0, Refused = 0;
  auto Try = [&](const QByteArray &Bytes) {
    try {
      Load(*T.View, Bytes);
      ++Loaded;
      // Whatever loaded is whole enough to be written again; then the target is set back.
      Snapshot(*T.View);
      Load(*T.View, Own);
      T.View->SavePivotState(u"own"_qs);
    } catch (const Exception &) {
      ++Refused;
    }
    ASSERT_TRUE(SameBytes(Snapshot(*T.View), Before));
  };
  const qsizetype Step = std::max<qsizetype>(1, Plain.size() / 400);
  for (qsizetype Cut = 0; Cut < Plain.size(); Cut += Step)
    Try(Plain.left(Cut));
  for (int I = 0; I < 2000; ++I) {
    QByteArray Bad = Plain;
    const int Changes = 1 + int(Random() % 3);
    for (int C = 0; C < Changes; ++C)
      Bad[int(Random() % uint32_t(Bad.size()))] = char(Random() % 256);
    Try(Bad);
  }
  for (int I = 0; I < 500; ++I) {
    QByteArray Bad = Image;
    Bad[int(1 + Random() % uint32_t(Bad.size() - 1))] = char(Random() % 256);
    Try(Bad);
  }
  EXPECT_GT(Refused, 500);
  EXPECT_GT(Loaded, 0);
}

// A damaged file loaded into an open view: refused naming the file, the view as it was.
TEST(GridFile, ADamagedFileIsNamedAndChangesNothing) {
  TTinyView F;
  Arrange(F);
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(u"układ.grd"_qs);
  F.View->SaveToFile(Path, Everything);
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::ReadWrite));
  ASSERT_TRUE(File.resize(File.size() / 2));
  File.close();
  const QByteArray Before = Snapshot(*F.View);
  EXPECT_EQ(ErrorOf([&] { F.View->LoadFromFile(Path); }), QStringLiteral("Invalid stream format: \"%1\"").arg(Path));
  EXPECT_TRUE(SameBytes(Snapshot(*F.View), Before));
}

} // namespace
