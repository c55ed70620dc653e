#pragma once
// The pivot panels in a window that stands for the pivot grid control: it lays the
// toolbar, the row, column and inactive panels out as the control does, answers the
// panels' questions (buttons 100 pixels wide and 20 high) and, like the control,
// rebuilds the dimension buttons when the view model reports a change (at once with
// RebuildAtOnce). The view model
// shows a cube with two row, three column and two inactive dimensions; every move
// and every view event is written to Log.

#include "cube/engine/SyntheticCube.h"

#include "cube/engine/xhGridInfo.h"
#include "cube/grid/xhPivotPanel.h"
#include "cube/grid/xhVisualSettings.h"
#include "platform/gui/GuiTestSupport.h"
#include "platform/gui/Messages.h"
#include "platform/gui/TextMeasurer.h"

class TPanelsHost : public TPanel, public IPivotPanelGrid {
public:
  TPanelsHost() {
    SetBevelOuter(bvNone);
    auto *Top = new TPanel(this);
    Top->SetBevelOuter(bvNone);
    Top->resize(10, 24);
    SetAlign(Top, alTop);
    Agg = new TAggPanel(Top, this);
    Panels[dgRow] = new TPivotPanel(this, this, dgRow);
    Panels[dgCol] = new TPivotPanel(Top, this, dgCol);
    Panels[dgPage] = new TPivotPanel(this, this, dgPage);
    Panels[dgPage]->resize(10, 24);
    // The inactive panel goes above the top strip.
    SetAlign(Panels[dgPage], alTop);
    View = new TGridInfo(this);
    Cube->Options()->SetShowProgressBar(false);
    View->SetCube(Cube);
    View->BeforeMoveDim = [this](TObject *, int DimID, TDimGroup Group, int Index, bool &) {
      Log << u"BeforeMoveDim %1 %2 %3"_qs.arg(DimID).arg(int(Group)).arg(Index);
    };
    View->AfterMoveDim = [this](TObject *, int DimID, TDimGroup Group, int Index) {
      Log << u"AfterMoveDim %1 %2 %3"_qs.arg(DimID).arg(int(Group)).arg(Index);
    };
    View->BeforePivot = [this](TObject *, TPivotEventArgs &) { Log << u"BeforePivot"_qs; };
    View->AfterPivot = [this](TObject *, TPivotEventArgs &) { Log << u"AfterPivot"_qs; };
    TSyntheticCube C;
    for (const char16_t *Name : {u"r0", u"r1"})
      C.Dims.push_back({QString::fromUtf16(Name), 2, dgRow});
    for (const char16_t *Name : {u"c0", u"c1", u"c2"})
      C.Dims.push_back({QString::fromUtf16(Name), 2, dgCol});
    for (const char16_t *Name : {u"p0", u"p1"})
      C.Dims.push_back({QString::fromUtf16(Name), 2, dgPage});
    C.Summaries = {u"amount"_qs};
    C.Rows = 2;
    C.Row = [](int32_t R, int32_t *M, double *V) {
      for (int D = 0; D < 7; ++D)
        M[D] = R;
      V[0] = 1;
    };
    C.LoadInto(*Cube);
    resize(600, 300);
    show();
    Flush();
  }

  // Messages delivered, buttons rebuilt and laid out.
  static void Flush() {
    for (int I = 0; I < 3; ++I)
      QApplication::processEvents();
  }

  // The dimension names of an area as the panel shows them, in order.
  QString Shown(TDimGroup Kind) const {
    QStringList Names;
    for (TDimPivotPanel *B : Panels[Kind]->Buttons())
      Names << B->DimCaption();
    return Names.join(u' ');
  }
  TDimPivotPanel *Button(TDimGroup Kind, int Index) const { return Panels[Kind]->Buttons().at(size_t(Index)); }

  TGridInfo *ViewModel() const override { return View; }
  TVisualSettings *VisualSettings() const override { return Settings; }
  int ButtonHeight() const override { return Height; }
  int PivotWidth() const override { return 100; }
  bool CubeActive() const override { return Active; }
  void SetPanelsEnabled(bool Value) override {
    for (TPivotPanel *P : Panels)
      for (QWidget *Parent : {static_cast<QWidget *>(P), static_cast<QWidget *>(P->ButtonHost())})
        for (QObject *O : Parent->children())
          if (auto *W = qobject_cast<QWidget *>(O))
            W->setEnabled(Value);
    Log << u"enabled %1"_qs.arg(Value);
  }
  void MoveDimension(TDimGroup From, TDimGroup To, int FromIndex, int ToIndex) override {
    Log << u"move %1 %2 %3 %4"_qs.arg(int(From)).arg(int(To)).arg(FromIndex).arg(ToIndex);
    View->MoveDimAt(From, To, FromIndex, ToIndex);
    if (RebuildAtOnce) {
      // The view posts to itself first and then to its owner.
      QCoreApplication::sendPostedEvents(View);
      QCoreApplication::sendPostedEvents(this, TMessageEvent::EventType());
      Log << u"rebuilt, dragging %1"_qs.arg(Dragging());
    }
  }
  int ShowDimensionMembersAt(TDimensionState *State, QPoint Screen) override {
    const QPoint P = mapFromGlobal(Screen);
    Log << u"members %1 at %2,%3"_qs.arg(State->DisplayName()).arg(P.x()).arg(P.y());
    if (OnMembers)
      OnMembers(State);
    return 1;
  }
  void ShowDimMapEditor() override { Log << u"dimension map"_qs; }
  bool ShowSummariesDialog() override {
    Log << u"summaries"_qs;
    return true;
  }
  void ShowPivotStatesAt(QPoint Screen) override {
    const QPoint P = mapFromGlobal(Screen);
    Log << u"pivot states at %1,%2"_qs.arg(P.x()).arg(P.y());
  }

  TTextMeasurerScope Fixed{std::make_unique<TFixedWidthMeasurer>(7, 13)};
  TComponent CubeOwner;
  TVorantis *Cube = new TVorantis(&CubeOwner);
  TGridInfo *View;
  TVisualSettings *Settings = nullptr;
  int Height = 20;
  bool Active = true;
  // The view's change reaches the panels inside the drop, as a synchronous relay does.
  bool RebuildAtOnce = false;
  TAggPanel *Agg;
  TPivotPanel *Panels[3];
  QStringList Log;
  std::function<void(TDimensionState *)> OnMembers;

protected:
  // The control's rebuild: each area from the view model's list, last dimension first.
  bool event(QEvent *E) override {
    if (E->type() != TMessageEvent::EventType())
      return TPanel::event(E);
    const TIntegerArray *Lists[3] = {&View->RowDimensions(), &View->ColumnDimensions(), &View->PageDimensions()};
    for (int K = 0; K < 3; ++K) {
      Panels[K]->ClearButtons();
      if (!View->IsActive())
        continue;
      for (int I = Lists[K]->Count() - 1; I >= 0; --I) {
        auto *B = new TDimPivotPanel(Panels[K]);
        B->SetDimension(Lists[K]->Items(I), View->DimensionState(Lists[K]->Items(I)));
        B->show();
      }
      Panels[K]->ButtonHost()->Realign();
    }
    return true;
  }
};

// A component publishing visual settings, as the pivot grid control does.
class TSettingsHolder : public TComponent {
  Q_OBJECT
  Q_PROPERTY(TVisualSettings *VisualSettings READ VisualSettings)

public:
  explicit TSettingsHolder(TVisualSettings *Settings) : FSettings(Settings) { setObjectName(u"Grid"_qs); }
  TVisualSettings *VisualSettings() const { return FSettings; }

private:
  TVisualSettings *FSettings;
};
