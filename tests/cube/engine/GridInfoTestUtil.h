#pragma once
// A view over a cube for the view-model tests: an owner that records the
// relay it receives, and a reference that computes any cell straight from
// the fact rows, by the rules the view promises, to hold the aggregation to.

#include "SyntheticCube.h"
#include "xhVorantisTestUtil.h"

#include "cube/engine/xhCubeProgress.h"
#include "cube/engine/xhGridInfo.h"
#include "cube/engine/xhSummaryStates.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

// Posted events need an application object in this process.
inline void EnsureCoreApplication() {
  if (!QCoreApplication::instance()) {
    static int Argc = 1;
    static char Name[] = "test_cube_engine";
    static char *Argv[] = {Name, nullptr};
    new QCoreApplication(Argc, Argv);
  }
}

// Records the relay messages (WParam) in arrival order.
class TRelayRecorder : public TComponent {
public:
  std::vector<quintptr> Relays;
  bool event(QEvent *E) override {
    if (E->type() == TMessageEvent::EventType()) {
      TMessage &M = static_cast<TMessageEvent *>(E)->Message();
      if (M.Msg == WM_GRIDINFOCHANGED)
        Relays.push_back(M.WParam);
      return true;
    }
    return TComponent::event(E);
  }
};

// Delivers the posted relays.
inline void DeliverRelays() { QCoreApplication::sendPostedEvents(); }

struct TViewFixture {
  TComponent Owner;
  TRelayRecorder Grid;
  TVorantis *Cube = new TVorantis(&Owner);
  TGridInfo *View = new TGridInfo(&Grid);

  TViewFixture() {
    EnsureCoreApplication();
    Cube->Options()->SetShowProgressBar(false);
    View->SetCube(Cube);
  }
  explicit TViewFixture(const TSyntheticCube &Shape) : TViewFixture() { Shape.LoadInto(*Cube); }
  ~TViewFixture() {
    delete View;
    DeliverRelays();
  }

  TSummaryInfo *Summary(int I) const { return View->SummaryStates()->Items(I)->Info(); }
  // The value through the summary settings, as the shell asks for it.
  bool Value(const std::vector<int32_t> &Address, int Summary, TFunction F, double &V) {
    TIntegerArray A;
    for (int32_t P : Address)
      A.Add(P);
    return this->Summary(Summary)->GetValue(&A, F, V);
  }
  // The address with the member at Position of dimension DimID, -1 elsewhere.
  std::vector<int32_t> At(std::initializer_list<std::pair<int, int>> Members) const {
    std::vector<int32_t> A(size_t(View->ActiveCount()), -1);
    for (auto [Dim, Pos] : Members)
      A[size_t(View->ActivePosition(Dim))] = Pos;
    return A;
  }
};

// The notices a restored layout gives, while the scope lasts.
struct TNotices {
  QStringList Texts;
  TNotices() {
    TCubeUiHooks Hooks;
    Hooks.Notice = [this](const QString &Text) { Texts << Text; };
    SetCubeUiHooks(std::move(Hooks));
  }
  ~TNotices() { SetCubeUiHooks({}); }
};

// Every statistic of a list of values, as the view defines them.
struct TReferenceStats {
  std::vector<double> Values;

  bool Get(TFunction F, double &V) const {
    const size_t N = Values.size();
    if (N == 0)
      return false;
    double Sum = 0;
    for (double X : Values)
      Sum += X;
    const double Mean = Sum / double(N);
    double S1 = 0, S2 = 0, S3 = 0, S4 = 0, SA = 0;
    for (double X : Values) {
      const double D = X - Mean;
      S1 += D;
      S2 += D * D;
      S3 += D * D * D;
      S4 += D * D * D * D;
      SA += std::fabs(D);
    }
    const double Var = N > 1 ? (S2 - S1 * S1 / double(N)) / double(N - 1) : 0;
    std::vector<double> Sorted = Values;
    std::sort(Sorted.begin(), Sorted.end());
    switch (F) {
    case stSum: V = Sum; break;
    case stCount: V = double(N); break;
    case stAverage: V = Mean; break;
    case stMin: V = Sorted.front(); break;
    case stMax: V = Sorted.back(); break;
    case stVariance: V = Var; break;
    case stStdDev: V = std::sqrt(Var); break;
    case stMeanAbsDev: V = N > 1 ? SA / double(N) : 0; break;
    case stSkewness: V = N > 1 && Var != 0 ? S3 / (std::sqrt(Var) * (double(N) * Var)) : 0; break;
    case stKurtosis: V = N > 1 && Var != 0 ? S4 / (double(N) * Var * Var) - 3 : 0; break;
    case stMedian: V = N % 2 ? Sorted[N / 2] : (Sorted[N / 2 - 1] + Sorted[N / 2]) / 2; break;
    default: return false;
    }
    return true;
  }
};

// The values of a summary in a cell, straight from the fact rows: a row
// counts when each dimension's member is shown and included, and, for an
// active dimension addressed at a member, is that member or below it.
inline TReferenceStats ReferenceCell(TGridInfo &View, const std::vector<int32_t> &Address, int Summary) {
  TReferenceStats R;
  const TFactTable &Facts = *View.Cube()->FactTable();
  TDimensionStates &States = *View.DimensionStates();
  for (int32_t Row = 0; Row < Facts.Count(); ++Row) {
    bool In = true;
    for (int32_t D = 0; D < States.Count() && In; ++D) {
      const TDimensionState &S = *States.Items(D);
      const int P = S.PositionOfMember(Facts.GetMemberAt(Row, D));
      In = P >= 0 && S.IsIncluded(P);
      const int A = View.ActivePosition(D);
      if (In && A >= 0 && Address[size_t(A)] >= 0)
        In = P == Address[size_t(A)] || S.IsDescendant(P, Address[size_t(A)]);
    }
    const double V = Facts.GetValueAt(Row, Summary);
    if (In && !std::isnan(V))
      R.Values.push_back(V);
  }
  return R;
}

// Same within a relative (or, near 0, absolute) tolerance.
inline bool Near(double A, double B, double Relative) {
  return A == B || std::fabs(A - B) <= Relative * std::max({std::fabs(A), std::fabs(B), 1.0});
}
