// Deep hierarchies: a parent chain at the depth limit opens, opens level by level down to
// its last member, is numbered, exported, captured, saved and loaded, and its members
// are hidden, grouped and found by full name, all on a stack far too small for any
// recursion per level. A deeper chain is refused at once, naming the dimension and the
// limit, from a saved cube and from a data set.

#include "DeepChain.h"
#include "HeaderTreesTestUtil.h"
#include "xhVorantisTestUtil.h"

#include "cube/engine/xhPivotStates.h"

#include <QElapsedTimer>

#include <functional>
#include <pthread.h>
#include <sys/resource.h>

namespace {

constexpr int32_t Limit = TDimension::MaxHierarchyDepth;

// Runs Body on a thread of its own whose stack holds StackBytes: 2,048 levels of any
// recursion per level do not fit into a few hundred kilobytes.
void OnSmallStack(size_t StackBytes, const std::function<void()> &Body) {
  EnsureCoreApplication(); // on the main thread
  pthread_attr_t Attr;
  pthread_attr_init(&Attr);
  pthread_attr_setstacksize(&Attr, StackBytes);
  pthread_t Thread;
  auto Run = [](void *Arg) -> void * {
    (*static_cast<const std::function<void()> *>(Arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&Thread, &Attr, Run, const_cast<std::function<void()> *>(&Body)), 0);
  pthread_join(Thread, nullptr);
  pthread_attr_destroy(&Attr);
}

// Sanitizers make every frame several times larger.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t SmallStack = 1024 * 1024;
#else
constexpr size_t SmallStack = 256 * 1024;
#endif

int64_t PeakMegabytes() {
  rusage Usage;
  getrusage(RUSAGE_SELF, &Usage);
  return Usage.ru_maxrss / 1024;
}

} // namespace

TEST(DeepHierarchy, AChainAtTheLimitWorksWithoutRecursion) {
  const int64_t Before = PeakMegabytes();
  OnSmallStack(SmallStack, [] {
    TViewFixture F(DeepChain(Limit));
    TDimensionState *S = F.View->DimensionState(0);
    ASSERT_EQ(S->Depth(), Limit);
    F.View->ExpandAllNodes(S);
    DeliverRelays();
    EXPECT_EQ(int(F.View->RowLeaves().size()), Limit + 1) << "the last member and a total per level";
    EXPECT_EQ(F.View->GetRowHeaderWidth(), Limit);
    EXPECT_EQ(FirstPathDepth(F.View->RowTree()), Limit);
    // The grand total counts every level's fact.
    double Total = 0;
    ASSERT_TRUE(F.Value({-1, -1}, 0, stSum, Total));
    EXPECT_EQ(Total, Limit);
    const auto Structure = F.View->CreateExportStructure();
    EXPECT_EQ(Structure->FixedCols(), Limit);
    EXPECT_EQ(Structure->RowCount(), Limit + 1 + Structure->FixedRows());

    // The layout keeps the openings down to the level its reader takes, and comes back.
    std::unique_ptr<TPivotState> Layout = F.View->CapturePivotState(TMemberSaveMode::All);
    TMemoryStream Saved;
    Layout->SaveToStream(Saved);
    Saved.SetPosition(0);
    TPivotState Read;
    Read.LoadFromStream(Saved);
    F.View->CollapseAllNodes(S);
    EXPECT_EQ(F.View->RowLeaves().size(), 2u) << "the top member and the total";
    F.View->ApplyPivotState(Read, TMemberRestoreMode::ListedHidden);
    DeliverRelays();
    EXPECT_EQ(FirstPathDepth(F.View->RowTree()), TOpenDimNode::MaxDepth + 1);

    // A grid file with the cube and the layout, loaded into another view.
    TMemoryStream File;
    F.View->SaveToStream(File, TGridSection::Cube | TGridSection::CurrentState, true);
    File.SetPosition(0);
    TViewFixture G;
    G.View->LoadFromStream(File, TMemberRestoreMode::ListedHidden);
    DeliverRelays();
    EXPECT_EQ(G.View->DimensionState(0)->Depth(), Limit);
    EXPECT_EQ(FirstPathDepth(G.View->RowTree()), TOpenDimNode::MaxDepth + 1);

    // Member operations on the whole chain: full names, visibility, groups.
    QString Deepest; // "[level 1].[level 2]. ... .[level 2048]"
    for (int32_t I = 0; I < Limit; ++I)
      Deepest += (I ? u".[level "_qs : u"[level "_qs) + QString::number(I + 1) + u']';
    EXPECT_TRUE(S->MemberAt(Limit - 1)->FullName() == Deepest);
    EXPECT_EQ(S->PositionOfFullName(Deepest), Limit - 1);
    EXPECT_EQ(S->PositionOfFullName(Deepest.chopped(1) + u"x]"_qs), -1);
    EXPECT_EQ(S->MemberAt(Limit - 1)->NameHash, WideStringHash(Deepest));
    S->SetMemberVisible(0, false);
    EXPECT_FALSE(S->IsMemberVisible(Limit - 1));
    S->ShowAllMembers();
    S->MoveMemberToGroup(Limit - 1, S->AddGroup(u"deep"_qs));
    EXPECT_TRUE(S->MemberAt(S->ViewSize() - 1)->FullName() == Deepest) << "the copy under the group keeps its chain";
    DeliverRelays();
  });
  const int64_t After = PeakMegabytes();
  RecordProperty("PeakMegabytes", int(After));
  std::printf("peak memory: %lld MB before, %lld MB after the %d-level chain\n", (long long)Before, (long long)After,
              Limit);
}

// A chain one level deeper than the limit, and one of 250,000, are refused when the
// saved cube is read, naming the dimension, its depth and the limit; the cube stays
// as it was.
TEST(DeepHierarchy, ADeeperChainIsRefusedFromASavedCube) {
  for (const int32_t Depth : {Limit + 1, 250000}) {
    SCOPED_TRACE(Depth);
    TViewFixture F(DeepChain(3));
    const QString Error = ErrorOf([&] { DeepChain(Depth).LoadInto(*F.Cube); });
    EXPECT_EQ(Error, QStringLiteral("The hierarchy of the dimension is too deep.\r\nDimension: chain\r\nLevels: %1\r\n"
                                    "At most 2048 levels are supported")
                         .arg(Depth));
    EXPECT_EQ(F.View->DimensionState(0)->Depth(), 3);
  }
}

// From a data set: the lookup table's parent links are read and the depth checked before
// the fact pass reads a row. 2,048 levels open; 250,000 are refused, and quickly.
TEST(DeepHierarchy, FromTheInMemoryDataSet) {
  struct TCase {
    int32_t Depth;
    bool Opens;
  };
  for (const TCase C : {TCase{Limit, true}, TCase{250000, false}}) {
    SCOPED_TRACE(C.Depth);
    TComponent Owner;
    auto *Lookup = MakeTable(&Owner, u"Chain"_qs, {{u"Id", ftInteger}, {u"Name", ftWideString}, {u"Up", ftInteger}}, {});
    auto *Facts = MakeTable(&Owner, u"Facts"_qs, {{u"Id", ftInteger}, {u"Amount", ftFloat}}, {});
    if (!C.Opens) // a row the fact pass refuses: the depth must be refused before it
      Facts->AppendRecord({Variant::Null(), 1.0});
    for (int32_t I = 0; I < C.Depth; ++I) {
      Lookup->AppendRecord({I + 1, QStringLiteral("level %1").arg(I + 1), I == 0 ? Variant::Null() : Variant(I)});
      if (C.Opens)
        Facts->AppendRecord({I + 1, 1.0});
    }
    TVorantis Cube(&Owner);
    Cube.Options()->SetShowProgressBar(false);
    Cube.Options()->SetDimMemberIsNull(dnException);
    Cube.SetDataSet(Facts);
    Cube.SetLookupTable(AddItem(Cube, u"Id"_qs, ftInteger, dsDimension), Lookup, u"Id"_qs, u"Name"_qs, u"Up"_qs);
    AddItem(Cube, u"Amount"_qs, ftFloat, dsSummary);
    QElapsedTimer Timer;
    Timer.start();
    const QString Error = ErrorOf([&] { Cube.SetActive(true); });
    const qint64 Ms = Timer.elapsed();
    std::printf("%d levels from the in-memory data set: %lld ms, peak %lld MB\n", C.Depth, (long long)Ms,
                (long long)PeakMegabytes());
    if (C.Opens) {
      ASSERT_EQ(Error, u"<no error>"_qs);
      EXPECT_EQ(Cube.Dimensions()->Items(0)->HierarchyDepth(), Limit);
      TGridInfo View(&Owner);
      View.SetCube(&Cube);
      View.ExpandAllNodes(View.DimensionState(0));
      EXPECT_EQ(int(View.RowLeaves().size()), Limit + 1);
    } else {
      EXPECT_EQ(Error, QStringLiteral("The hierarchy of the dimension is too deep.\r\nDimension: Id\r\nLevels: 250000\r\n"
                                      "At most 2048 levels are supported"));
      EXPECT_FALSE(Cube.Active());
    }
  }
}
