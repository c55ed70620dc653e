// The pivot grid control from a user's action to the repainted window (1920 x 1080):
// a press on the next-dimension button of a member with 1,000 children (opening, and
// closing again), and a dimension moved from the columns to the rows and back as a
// dimension button's drop does. The cube: as many facts as the sales cube, ten groups
// of 1,000 items on the rows (items nested under their group), twelve months on the
// columns, amount and qty. The anchor is the repaint of the same window alone; each
// first run in a fresh process is in first_ms.

#include "bench/cube/engine/SalesCube.h"
#include "bench/cube/grid/GridBenchApp.h"

#include "cube/engine/xhHeaderNodes.h"
#include "cube/grid/xhVorantisGrid.h"

#include <QMouseEvent>

namespace {

constexpr int CtlGroups = 10;
const int CtlPerGroup = int(BenchSize(1000, 20));
const int CtlRepetitions = int(BenchSize(5, 1));

struct TControlView {
  QApplication &App = GridBenchApp(); // before any widget
  TComponent Owner;
  TVorantis *Cube = new TVorantis(&Owner);
  QWidget Window;
  TVorantisGrid *Control;
  QImage Image{1920, 1080, QImage::Format_ARGB32_Premultiplied};

  TControlView() {
    Window.resize(1920, 1080);
    Control = new TVorantisGrid(&Window);
    Control->setGeometry(0, 0, 1920, 1080);
    Cube->Options()->SetShowProgressBar(false);
    QStringList Groups, Items;
    for (int G = 0; G < CtlGroups; ++G)
      Groups << QStringLiteral("Group %1").arg(G);
    for (int I = 0; I < CtlGroups * CtlPerGroup; ++I)
      Items << QStringLiteral("Item %1").arg(I);
    TSyntheticCube C;
    C.Dims = {{u"group"_qs, CtlGroups, dgRow, {}, dsDatabase, Groups},
              {u"item"_qs, CtlGroups * CtlPerGroup, dgRow, {}, dsDatabase, Items},
              {u"month"_qs, Months, dgCol}};
    C.Summaries = {u"amount"_qs, u"qty"_qs};
    C.Rows = SalesRows();
    C.Row = [](int32_t R, int32_t *M, double *V) {
      const uint64_t I = uint64_t(R) * 8;
      M[1] = int32_t(Mix(I) % uint64_t(CtlGroups * CtlPerGroup));
      M[0] = M[1] / CtlPerGroup;
      M[2] = int32_t(Mix(I + 1) % Months);
      V[0] = double(Mix(I + 4) % 1000000) / 100;
      V[1] = double(Mix(I + 5) % 100);
    };
    Control->SetVorantis(Cube);
    C.LoadInto(*Cube);
    Window.show();
    Deliver();
  }

  static void Deliver() {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  void Render() { Control->render(&Image); }
  TLabelNode *FirstGroup() const { return Control->GridInfo()->RowTree()->Items(0); }
  // A press and release on the first group's next-dimension button, the change
  // delivered and the window repainted.
  void ClickFirstGroup() {
    TInternalGrid *Grid = Control->InternalGrid();
    Grid->PlaceHeaderNodes();
    const TRect R = FirstGroup()->NextButton()->Rect;
    const QPointF P((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    for (const auto Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent E(Type, P, Grid->mapToGlobal(P), Qt::LeftButton,
                    Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(Grid, &E);
    }
    Deliver();
    Render();
  }
  bool Opened() const { return FirstGroup()->OpenedToNext(); }
  // The state the anchors paint: the month on the columns, the first group opened (its
  // items fill the window).
  void ScreenFull() {
    TGridInfo *View = Control->GridInfo();
    if (View->ColumnDimensions().Count() == 0)
      Control->MoveDimension(dgRow, dgCol, View->RowDimensions().Count() - 1, 0);
    Deliver();
    if (!Opened())
      ClickFirstGroup();
  }
  int Children() const { return FirstGroup()->Children() ? FirstGroup()->Children()->Count() : 0; }
};

TControlView &ControlView() {
  // Left to the end of the process with the application: widgets destroyed by the
  // exit handlers would outlive parts of Qt.
  static TControlView &V = *new TControlView;
  return V;
}

// Opening (arg 1) or closing (arg 0) the group by its button; the other way is untimed.
void BM_NodeButtonToRepaint(benchmark::State &State) {
  TControlView &V = ControlView();
  const bool Open = State.range(0) == 1;
  auto Toggle = [&] { V.ClickFirstGroup(); };
  auto Body = [&] {
    if (V.Opened() == Open) {
      State.PauseTiming();
      Toggle();
      State.ResumeTiming();
    }
    Toggle();
  };
  Open ? Run(State, Body) : Run(State, [&] { Body(); });
  if (V.Opened() != Open || (Open && V.Children() < CtlPerGroup))
    State.SkipWithError("wrong answer");
  State.counters["children"] = CtlPerGroup;
}
BENCHMARK(BM_NodeButtonToRepaint)->Arg(1)->Arg(0)->ArgName("open")->Unit(benchmark::kMillisecond)
    ->Repetitions(CtlRepetitions);

// The month moved from the columns to the end of the rows, or back, as a drop moves it.
void BM_DimensionDropToRepaint(benchmark::State &State) {
  TControlView &V = ControlView();
  TGridInfo *View = V.Control->GridInfo();
  V.ScreenFull();
  int Moves = 0;
  auto Drop = [&] {
    if (View->ColumnDimensions().Count() > 0)
      V.Control->MoveDimension(dgCol, dgRow, 0, View->RowDimensions().Count());
    else
      V.Control->MoveDimension(dgRow, dgCol, View->RowDimensions().Count() - 1, 0);
    ++Moves;
    V.Deliver();
    V.Render();
  };
  const bool OnColumns = View->ColumnDimensions().Count() > 0;
  Run(State, Drop);
  if ((View->ColumnDimensions().Count() > 0) != (OnColumns == (Moves % 2 == 0)))
    State.SkipWithError("wrong answer");
}
BENCHMARK(BM_DimensionDropToRepaint)->Unit(benchmark::kMillisecond)->Repetitions(CtlRepetitions);

// The anchors: the same window repainted with nothing changed, into the image alone
// and on the screen (the offscreen platform's window) as a change ends.
void BM_ControlRepaint(benchmark::State &State) {
  TControlView &V = ControlView();
  V.ScreenFull();
  Run(State, [&] { V.Render(); });
}
BENCHMARK(BM_ControlRepaint)->Unit(benchmark::kMillisecond)->Repetitions(CtlRepetitions);

// The inner grid alone rendered (the panels left out).
void BM_InnerGridRepaint(benchmark::State &State) {
  TControlView &V = ControlView();
  V.ScreenFull();
  Run(State, [&] { V.Control->InternalGrid()->render(&V.Image); });
}
BENCHMARK(BM_InnerGridRepaint)->Unit(benchmark::kMillisecond)->Repetitions(CtlRepetitions);

void BM_ControlScreenRepaint(benchmark::State &State) {
  TControlView &V = ControlView();
  V.ScreenFull();
  Run(State, [&] {
    V.Control->InternalGrid()->update();
    V.Deliver();
  });
}
BENCHMARK(BM_ControlScreenRepaint)->Unit(benchmark::kMillisecond)->Repetitions(CtlRepetitions);

} // namespace
