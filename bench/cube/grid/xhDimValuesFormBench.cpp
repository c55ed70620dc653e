// The members dialog opening on a dimension of 100,000 members: both trees
// built (in order), the form shown with its first paint and closed. Flat
// members, and the same members under 1,000 parents. The anchors in the same
// run: the member tree copy alone (what a change of the trees' shape first
// does), a plain QTreeWidget filled with as many items of the same texts,
// shown and closed, and a plain QTreeView over a checkable list model of the
// same members. Each also as the first operation of a fresh process (the
// closing untimed there), with the peak memory it added.
//
// Its buttons on the flat 100,000 members, each the first press after opening
// (the dialog opened untimed before each) and repainted: check all, uncheck
// all, inverse, and uncheck all then OK. Their floors: the plain view's model
// checking, unchecking or inverting its rows, told to the view in one signal
// and repainted.

#include "bench/cube/engine/SalesCube.h"
#include "bench/FreshProcess.h"
#include "bench/cube/grid/GridBenchApp.h"

#include "cube/engine/gui/xhTreeView.h"
#include "cube/grid/xhDimValuesForm.h"
#include "platform/gui/Button.h"

#include "tests/ResidentMemory.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <chrono>
#include <memory>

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

int CountLeaves(TCustomTreeView &Tree) {
  int N = 0;
  for (TTreeNode *Node = Tree.Items().GetFirstNode(); Node; Node = Node->GetNext())
    N += !Node->HasChildren();
  return N;
}

// Opens the dialog, shows it and closes it; the milliseconds that took. The
// leaves it showed are counted while it is open, untimed: the plain view's
// answer is its row count, at no cost.
double OpenDialog(TMembersView &V, int &Leaves) {
  using TClock = std::chrono::steady_clock;
  const auto T0 = TClock::now();
  auto Form = std::make_unique<TDimValuesFRM>();
  Form->resize(640, 480);
  Form->Init(V.State());
  Form->show();
  QApplication::processEvents();
  const auto T1 = TClock::now();
  Leaves = CountLeaves(*Form->Tr);
  const auto T2 = TClock::now();
  Form.reset();
  const auto T3 = TClock::now();
  return std::chrono::duration<double, std::milli>((T1 - T0) + (T3 - T2)).count();
}

template <bool Hierarchy> void BM_OpenMembersDialog(benchmark::State &State) {
  TMembersView &V = MembersView<Hierarchy>();
  int Leaves = 0;
  static double FirstMs = OpenDialog(V, Leaves);
  for (auto _ : State)
    State.SetIterationTime(OpenDialog(V, Leaves) / 1000);
  if (Leaves != DialogMembers)
    State.SkipWithError("wrong member count");
  State.counters["first_ms"] = FirstMs;
  State.counters["members"] = DialogMembers;
}
BENCHMARK(BM_OpenMembersDialog<false>)->Name("BM_OpenMembersDialog/flat")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Repetitions(5);
BENCHMARK(BM_OpenMembersDialog<true>)->Name("BM_OpenMembersDialog/1000_parents")->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Repetitions(5);

// As the plain view's: the opening timed, its closing not.
template <bool Hierarchy> void FreshOpenDialog(TFreshTimer &Timer) {
  TMembersView &V = MembersView<Hierarchy>();
  const TPeakWatch Peak;
  Timer.Start();
  TDimValuesFRM Form;
  Form.resize(640, 480);
  Form.Init(V.State());
  Form.show();
  QApplication::processEvents();
  Timer.Stop();
  Timer.Counters["peak added MB"] = Peak.AddedMB();
  if (CountLeaves(*Form.Tr) == DialogMembers)
    Timer.Items = DialogMembers;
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
BENCHMARK(BM_MemberTreeCopy)->Unit(benchmark::kMillisecond)->Repetitions(5);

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
BENCHMARK(BM_PlainTreeWidgetFloor)->Unit(benchmark::kMillisecond)->Repetitions(5);

KELMO_FRESH_BENCHMARK(BM_PlainTreeWidgetFloor, [](TFreshTimer &Timer) {
  TMembersView &V = MembersView<false>();
  Timer.Start();
  const int Leaves = ShowPlainTree(V.Names);
  Timer.Stop();
  if (Leaves == DialogMembers)
    Timer.Items = Leaves;
});


// --- the buttons

// Checked of the member tree's leaves are checked; the fault found, or empty.
// (The members themselves change on OK, checked by the OK benchmark.)
std::string CheckedLeaves(TDimValuesFRM &Form, int Checked) {
  int N = 0;
  for (TTreeNode *Leaf = Form.Tr->Items().GetFirstNode(); Leaf; Leaf = Leaf->GetNext())
    N += !Leaf->HasChildren() && static_cast<TxhTreeNode *>(Leaf)->CheckState == cbChecked;
  return N == Checked ? std::string() : "wrong number of checked members";
}

enum class TPress { CheckAll, UncheckAll, Inverse };

QToolButton *ButtonOf(TDimValuesFRM &Form, TPress B) {
  return B == TPress::CheckAll ? Form.tbSelectAll : B == TPress::UncheckAll ? Form.tbSelectNone : Form.tbInverse;
}

// Every member is checked when the dialog opens, but for check all: none, so
// that every press changes every member.
bool CheckedBefore(TPress B) { return B != TPress::CheckAll; }
int CheckedAfter(TPress B) { return B == TPress::CheckAll ? DialogMembers : 0; }

// The dialog opened for pressing B (the members shown as CheckedBefore says),
// and the members shown again when it goes.
struct TDialogFor {
  TMembersView &V;
  TDimValuesFRM Form;
  TDialogFor(TMembersView &View, TPress B) : V(View) {
    V.State()->Members().SetAllVisible(CheckedBefore(B));
    Form.resize(640, 480);
    Form.Init(V.State());
    Form.show();
    QApplication::processEvents();
  }
  ~TDialogFor() { V.State()->ShowAllMembers(); }
};

// Presses B on a dialog opened for it (untimed) and repaints; the seconds the press took.
double PressFirst(TMembersView &V, TPress B, std::string &Fault) {
  TDialogFor D(V, B);
  const auto T0 = std::chrono::steady_clock::now();
  ButtonOf(D.Form, B)->click();
  QApplication::processEvents();
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
  Fault = CheckedLeaves(D.Form, CheckedAfter(B));
  return Seconds;
}

template <TPress B> void BM_MembersDialogButton(benchmark::State &State) {
  TMembersView &V = MembersView<false>();
  std::string Fault;
  for (auto _ : State) {
    State.SetIterationTime(PressFirst(V, B, Fault));
    if (!Fault.empty())
      State.SkipWithError(Fault.c_str());
  }
}
BENCHMARK(BM_MembersDialogButton<TPress::CheckAll>)->Name("BM_MembersDialogButton/check_all")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_MembersDialogButton<TPress::UncheckAll>)->Name("BM_MembersDialogButton/uncheck_all")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_MembersDialogButton<TPress::Inverse>)->Name("BM_MembersDialogButton/inverse")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

// The same presses repeated on one open dialog: uncheck all and check all in turn.
void BM_MembersDialogButtonWarm(benchmark::State &State) {
  TMembersView &V = MembersView<false>();
  TDimValuesFRM Form;
  Form.resize(640, 480);
  Form.Init(V.State());
  Form.show();
  QApplication::processEvents();
  int Turn = 0;
  for (auto _ : State) {
    const TPress B = Turn++ % 2 ? TPress::CheckAll : TPress::UncheckAll;
    ButtonOf(Form, B)->click();
    QApplication::processEvents();
  }
  if (const std::string Fault = CheckedLeaves(Form, Turn % 2 ? 0 : DialogMembers); !Fault.empty())
    State.SkipWithError(Fault.c_str());
}
BENCHMARK(BM_MembersDialogButtonWarm)->Unit(benchmark::kMillisecond)->Repetitions(5);

template <TPress B> void FreshPress(TFreshTimer &Timer) {
  TDialogFor D(MembersView<false>(), B);
  const TPeakWatch Peak;
  Timer.Start();
  ButtonOf(D.Form, B)->click();
  QApplication::processEvents();
  Timer.Stop();
  Timer.Counters["peak added MB"] = Peak.AddedMB();
  if (CheckedLeaves(D.Form, CheckedAfter(B)).empty())
    Timer.Items = DialogMembers;
}
KELMO_FRESH_BENCHMARK(BM_MembersDialogCheckAll, FreshPress<TPress::CheckAll>);
KELMO_FRESH_BENCHMARK(BM_MembersDialogUncheckAll, FreshPress<TPress::UncheckAll>);

// Uncheck all, then OK: the hidden members written back to the view.
double UncheckAllThenOk(TMembersView &V, std::string &Fault) {
  TDimValuesFRM Form;
  Form.resize(640, 480);
  Form.Init(V.State());
  Form.show();
  QApplication::processEvents();
  const auto T0 = std::chrono::steady_clock::now();
  Form.tbSelectNone->click();
  Form.btnOK->click();
  QApplication::processEvents();
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
  TDimensionState *S = V.State();
  int Hidden = 0;
  for (int P = 0; P < S->ViewSize(); ++P)
    Hidden += !S->IsMemberVisible(P);
  // Every member hidden (the view also holds the group "Others", which stays).
  Fault = Form.ModalResult() == mrOk && Hidden == DialogMembers ? std::string() : "the members were not hidden";
  // Back to every member shown, for the next round.
  S->ShowAllMembers();
  return Seconds;
}

void BM_MembersDialogUncheckAllOk(benchmark::State &State) {
  TMembersView &V = MembersView<false>();
  std::string Fault;
  for (auto _ : State) {
    State.SetIterationTime(UncheckAllThenOk(V, Fault));
    if (!Fault.empty())
      State.SkipWithError(Fault.c_str());
  }
}
BENCHMARK(BM_MembersDialogUncheckAllOk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)
    ->Repetitions(5);

// --- the floor: a plain view over a checkable list model of the same members

class TCheckListModel : public QAbstractListModel {
public:
  TCheckListModel(const QStringList &Names, int Count, bool Checked)
      : FNames(Names), FChecked(size_t(Count), Checked) {}
  int rowCount(const QModelIndex &Parent) const override { return Parent.isValid() ? 0 : int(FChecked.size()); }
  QVariant data(const QModelIndex &Index, int Role) const override {
    if (Role == Qt::DisplayRole)
      return FNames[Index.row()];
    if (Role == Qt::CheckStateRole)
      return FChecked[size_t(Index.row())] ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex &) const override {
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
  }
  void Press(TPress B) {
    for (uint8_t &C : FChecked)
      C = B == TPress::CheckAll ? 1 : B == TPress::UncheckAll ? 0 : !C;
    emit dataChanged(index(0), index(rowCount({}) - 1), {Qt::CheckStateRole});
  }
  int Checked() const { return int(std::count(FChecked.begin(), FChecked.end(), 1)); }

private:
  const QStringList &FNames;
  std::vector<uint8_t> FChecked;
};

// Rows of one height, as the dialog's are: the view need not measure each row.
struct TPlainCheckList {
  TCheckListModel Model;
  QTreeView View;
  explicit TPlainCheckList(const QStringList &Names, bool Checked = true) : Model(Names, DialogMembers, Checked) {
    View.setHeaderHidden(true);
    View.setUniformRowHeights(true);
    View.resize(320, 400);
    View.setModel(&Model);
    View.show();
    QApplication::processEvents();
  }
};

void BM_PlainCheckListViewFloor(benchmark::State &State) {
  TMembersView &V = MembersView<false>();
  int Rows = 0;
  Run(State, [&] {
    TPlainCheckList Plain(V.Names);
    Rows = Plain.Model.rowCount({});
  });
  if (Rows != DialogMembers)
    State.SkipWithError("wrong member count");
}
BENCHMARK(BM_PlainCheckListViewFloor)->Unit(benchmark::kMillisecond)->Repetitions(5);

KELMO_FRESH_BENCHMARK(BM_PlainCheckListViewFloor, [](TFreshTimer &Timer) {
  TMembersView &V = MembersView<false>();
  const TPeakWatch Peak;
  Timer.Start();
  TPlainCheckList Plain(V.Names);
  Timer.Stop();
  Timer.Counters["peak added MB"] = Peak.AddedMB();
  if (Plain.Model.rowCount({}) == DialogMembers)
    Timer.Items = DialogMembers;
});

double PlainPressFirst(TMembersView &V, TPress B, std::string &Fault) {
  TPlainCheckList Plain(V.Names, CheckedBefore(B));
  const auto T0 = std::chrono::steady_clock::now();
  Plain.Model.Press(B);
  QApplication::processEvents();
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
  Fault = Plain.Model.Checked() == CheckedAfter(B) ? std::string() : "wrong number of checked rows";
  return Seconds;
}

template <TPress B> void BM_PlainCheckListButtonFloor(benchmark::State &State) {
  TMembersView &V = MembersView<false>();
  std::string Fault;
  for (auto _ : State) {
    State.SetIterationTime(PlainPressFirst(V, B, Fault));
    if (!Fault.empty())
      State.SkipWithError(Fault.c_str());
  }
}
BENCHMARK(BM_PlainCheckListButtonFloor<TPress::CheckAll>)->Name("BM_PlainCheckListButtonFloor/check_all")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_PlainCheckListButtonFloor<TPress::UncheckAll>)->Name("BM_PlainCheckListButtonFloor/uncheck_all")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_PlainCheckListButtonFloor<TPress::Inverse>)->Name("BM_PlainCheckListButtonFloor/inverse")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

template <TPress B> void FreshPlainPress(TFreshTimer &Timer) {
  TMembersView &V = MembersView<false>();
  TPlainCheckList Plain(V.Names, CheckedBefore(B));
  const TPeakWatch Peak;
  Timer.Start();
  Plain.Model.Press(B);
  QApplication::processEvents();
  Timer.Stop();
  Timer.Counters["peak added MB"] = Peak.AddedMB();
  if (Plain.Model.Checked() == CheckedAfter(B))
    Timer.Items = DialogMembers;
}
KELMO_FRESH_BENCHMARK(BM_PlainCheckListCheckAllFloor, FreshPlainPress<TPress::CheckAll>);
KELMO_FRESH_BENCHMARK(BM_PlainCheckListUncheckAllFloor, FreshPlainPress<TPress::UncheckAll>);

} // namespace
