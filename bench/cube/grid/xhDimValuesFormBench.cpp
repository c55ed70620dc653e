// The members dialog opening on a dimension of 100,000 members: the member tree
// copied, both trees built and sorted, the form shown with its first paint and
// closed. Flat members, and the same members under 1,000 parents. The anchors in
// the same run: the member tree copy alone, and a plain QTreeWidget filled with
// as many items of the same texts, shown and closed. Each also as the first
// operation of a fresh process.

#include "bench/cube/engine/SalesCube.h"
#include "bench/FreshProcess.h"
#include "bench/cube/grid/GridBenchApp.h"

#include "cube/engine/gui/xhTreeView.h"
#include "cube/grid/xhDimValuesForm.h"

#include <QApplication>
#include <QTreeWidget>

namespace {

const int DialogMembers = int(BenchSize(100000, 1000));

// One dimension of DialogMembers leaves, flat or under a parent per 100 of them.
struct TMembersView {
  QApplication &App = GridBenchApp();
  TComponent Owner;
  TComponent Grid;
  TVorantis *Cube = new TVorantis(&Owner);
  TGridInfo *View = new TGridInfo(&Grid);
  QStringList Names;

  explicit TMembersView(bool Hierarchy) {
    Cube->Options()->SetShowProgressBar(false);
    View->SetCube(Cube);
    const int Parents = Hierarchy ? DialogMembers / 100 : 0;
    TSyntheticCube C;
    std::vector<int32_t> ParentOf;
    for (int I = 0; I < Parents; ++I) {
      Names << QStringLiteral("Group %1").arg(I);
      ParentOf.push_back(-1);
    }
    for (int I = 0; I < DialogMembers; ++I) {
      Names << QStringLiteral("Customer %1").arg(I);
      if (Hierarchy)
        ParentOf.push_back(I % Parents);
    }
    C.Dims = {{u"customer"_qs, int32_t(Names.size()), dgRow, ParentOf, dsDatabase, Names}};
    C.Summaries = {u"amount"_qs};
    C.Rows = DialogMembers;
    C.Row = [Parents](int32_t R, int32_t *M, double *V) {
      M[0] = Parents + R;
      V[0] = R;
    };
    C.LoadInto(*Cube);
    QCoreApplication::sendPostedEvents();
  }
  TDimensionState *State() const { return View->DimensionState(0); }
};

template <bool Hierarchy> TMembersView &MembersView() {
  static TMembersView V(Hierarchy);
  return V;
}

int CountLeaves(QTreeWidget &Tree) {
  int N = 0;
  for (QTreeWidgetItemIterator It(&Tree, QTreeWidgetItemIterator::NoChildren); *It; ++It)
    ++N;
  return N;
}

// Opens the dialog, shows it and closes it; the number of leaves it showed.
int OpenDialog(TMembersView &V) {
  TDimValuesFRM Form;
  Form.resize(640, 480);
  Form.Init(V.State());
  Form.show();
  QApplication::processEvents();
  return CountLeaves(*Form.Tr);
}

template <bool Hierarchy> void BM_OpenMembersDialog(benchmark::State &State) {
  TMembersView &V = MembersView<Hierarchy>();
  int Leaves = 0;
  Run(State, [&] { Leaves = OpenDialog(V); });
  if (Leaves != DialogMembers)
    State.SkipWithError("wrong member count");
  State.counters["members"] = DialogMembers;
}
BENCHMARK(BM_OpenMembersDialog<false>)->Name("BM_OpenMembersDialog/flat")->Unit(benchmark::kMillisecond)
    ->Repetitions(3);
BENCHMARK(BM_OpenMembersDialog<true>)->Name("BM_OpenMembersDialog/1000_parents")->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

template <bool Hierarchy> void FreshOpenDialog(TFreshTimer &Timer) {
  TMembersView &V = MembersView<Hierarchy>();
  Timer.Start();
  const int Leaves = OpenDialog(V);
  Timer.Stop();
  if (Leaves == DialogMembers)
    Timer.Items = Leaves;
}
KELMO_FRESH_BENCHMARK(BM_OpenMembersDialogFlat, FreshOpenDialog<false>);
KELMO_FRESH_BENCHMARK(BM_OpenMembersDialog1000Parents, FreshOpenDialog<true>);

void BM_MemberTreeCopy(benchmark::State &State) {
  TMembersView &V = MembersView<false>();
  int32_t Count = 0;
  Run(State, [&] {
    TDimMembers Copy;
    Copy.Assign(V.State()->Members());
    Count = Copy.Count();
  });
  if (Count < DialogMembers)
    State.SkipWithError("wrong member count");
}
BENCHMARK(BM_MemberTreeCopy)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The floor: as many plain items of the same texts in a tree widget, shown and closed.
int ShowPlainTree(const QStringList &Names) {
  QTreeWidget Tree;
  Tree.resize(320, 400);
  QList<QTreeWidgetItem *> Items;
  Items.reserve(DialogMembers);
  for (int I = 0; I < DialogMembers; ++I)
    Items.push_back(new QTreeWidgetItem(QStringList(Names[I])));
  Tree.addTopLevelItems(Items);
  Tree.show();
  QApplication::processEvents();
  return CountLeaves(Tree);
}

void BM_PlainTreeWidgetFloor(benchmark::State &State) {
  TMembersView &V = MembersView<false>();
  int Leaves = 0;
  Run(State, [&] { Leaves = ShowPlainTree(V.Names); });
  if (Leaves != DialogMembers)
    State.SkipWithError("wrong member count");
}
BENCHMARK(BM_PlainTreeWidgetFloor)->Unit(benchmark::kMillisecond)->Repetitions(3);

KELMO_FRESH_BENCHMARK(BM_PlainTreeWidgetFloor, [](TFreshTimer &Timer) {
  TMembersView &V = MembersView<false>();
  Timer.Start();
  const int Leaves = ShowPlainTree(V.Names);
  Timer.Stop();
  if (Leaves == DialogMembers)
    Timer.Items = Leaves;
});

} // namespace
