// Step lines on a shown progress wizard: a process reports 10,000 steps with AddStep
// (each line added, pending events processed, the last line selected and the list
// repainted with its owner-drawn symbols), beside the floor of the same work, a bare
// QListWidget of the same size shown offscreen, fed, selected and repainted alike.
// The floor's rows have one height, as the wizard's have (uniform item sizes): without
// that every added line lays out the whole list again, and the floor would grow with the
// square of the lines. Both check their answer: 10,000 lines (plus the wizard's first step), the last one
// selected and holding the last text.
//
//   WizardAddStep          10,000 AddStep lines on a started wizard
//   ListWidgetFloor        the same lines in a bare QListWidget
//   WizardAddStep/fresh    the first 10,000 lines of a fresh process (the wizard made
//                          and started first, as the program's kept instance is)
// Target: at most 2x the floor.
// Run: build/bench/framework/ui/bench_framework_ui

#include "bench/BenchSize.h"
#include "bench/FreshProcess.h"
#include "bench/framework/ui/BenchApp.h"

#include "framework/ui/F_ProgressWizard.h"
#include "platform/gui/ListBox.h"

#include <QApplication>
#include <QListWidget>
#include <cstdlib>
#include <memory>

namespace {

const int Lines = int(BenchSize(10000, 200));

const QStringList &StepTexts() {
  static const QStringList Texts = [] {
    QStringList T;
    T.reserve(Lines);
    for (int I = 0; I < Lines; ++I)
      T << QStringLiteral("Przetworzono plik %1 z %2: faktury_%3.xml").arg(I + 1).arg(Lines).arg(I * 7919 % 100000);
    return T;
  }();
  return Texts;
}

// Feeds every step line; False when the list does not end as it should.
bool FeedWizard(TFProgressWizard &W) {
  for (const QString &T : StepTexts())
    W.AddStep(T);
  return W.StepList->count() == Lines + 1 && W.StepList->currentRow() == Lines &&
         W.StepList->item(Lines)->text() == StepTexts().last();
}

void StartWizard(TFProgressWizard &W) { W.Start(true, true, QStringLiteral("Import faktur"), QStringLiteral("Start")); }

void BM_WizardAddStep(benchmark::State &State) {
  BenchApp();
  TFProgressWizard W;
  int Wrong = 0;
  for (auto _ : State) {
    State.PauseTiming();
    StartWizard(W);
    QApplication::processEvents();
    State.ResumeTiming();
    Wrong += FeedWizard(W) ? 0 : 1;
  }
  W.Stop();
  if (Wrong)
    State.SkipWithError("the wizard's list did not end with the last step selected");
  State.SetItemsProcessed(State.iterations() * Lines);
}
BENCHMARK(BM_WizardAddStep)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

void BM_ListWidgetFloor(benchmark::State &State) {
  BenchApp();
  QListWidget List;
  List.setUniformItemSizes(true);
  {
    // The size of the wizard's own list.
    TFProgressWizard W;
    StartWizard(W);
    QApplication::processEvents();
    List.resize(W.StepList->size());
    W.Stop();
  }
  List.show();
  int Wrong = 0;
  for (auto _ : State) {
    State.PauseTiming();
    List.clear();
    List.addItem(QStringLiteral("Start"));
    QApplication::processEvents();
    State.ResumeTiming();
    for (const QString &T : StepTexts()) {
      List.addItem(T);
      QApplication::processEvents();
      List.setCurrentRow(List.count() - 1);
      List.viewport()->repaint();
    }
    Wrong += List.count() == Lines + 1 && List.currentRow() == Lines && List.item(Lines)->text() == StepTexts().last()
                 ? 0
                 : 1;
  }
  if (Wrong)
    State.SkipWithError("the list did not end with the last line selected");
  State.SetItemsProcessed(State.iterations() * Lines);
}
BENCHMARK(BM_ListWidgetFloor)->Unit(benchmark::kMillisecond)->Repetitions(BenchSmoke() ? 1 : 5);

KELMO_FRESH_BENCHMARK(BM_WizardAddStep, [](TFreshTimer &Timer) {
  BenchApp();
  StepTexts();
  auto W = std::make_unique<TFProgressWizard>();
  StartWizard(*W);
  QApplication::processEvents();
  Timer.Start();
  const bool Ok = FeedWizard(*W);
  Timer.Stop();
  Timer.Items = Lines;
  W->Stop();
  if (!Ok)
    Timer = TFreshTimer(); // a wrong answer reports no time: the parent fails
});

} // namespace
