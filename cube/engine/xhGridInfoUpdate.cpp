// Update brackets and what their change codes rebuild, the relay of each
// change to the owner and the charts, the prefetch of the levels the header
// trees ask for first, and the display switches.

#include "cube/engine/xhGridInfo.h"

#include "cube/engine/xhCubeError.h"
#include "cube/engine/xhCubeProgress.h"
#include "cube/engine/xhSummaryStates.h"
#include "platform/classes/Component.h"

#include <QCoreApplication>

// The relay is posted to the view itself and handed to its receiver when the
// event loop delivers it, so that it is dropped with the view or the receiver.
class TGridInfo::TRelayEvent : public QEvent {
public:
  TRelayEvent(QObject *Target, quintptr WParam) : QEvent(RelayEventType()), Target(Target), WParam(WParam) {}
  QPointer<QObject> Target;
  quintptr WParam;
};

QEvent::Type TGridInfo::RelayEventType() {
  static const QEvent::Type Type = QEvent::Type(QEvent::registerEventType());
  return Type;
}

namespace {
void SendNow(QObject *Target, TMessageEvent &Message) {
  if (QCoreApplication::instance())
    QCoreApplication::sendEvent(Target, &Message);
  else
    Target->event(&Message);
}
} // namespace

void TGridInfo::PostRelay(QObject *Target, quintptr WParam) {
  if (Target)
    QCoreApplication::postEvent(this, new TRelayEvent(Target, WParam));
}

void TGridInfo::DeliverRelay(QEvent *Event) {
  auto *E = static_cast<TRelayEvent *>(Event);
  if (!E->Target)
    return;
  TMessageEvent Message(WM_GRIDINFOCHANGED, E->WParam, TLParam(this));
  SendNow(E->Target, Message);
}

bool TGridInfo::OwnerDestroying() const {
  const TComponent *Owner = ViewOwner();
  return Owner && (Owner->ComponentState() & csDestroying);
}

void TGridInfo::Relay(TViewChange Code, TRelayFlags Flags) {
  if (OwnerDestroying())
    return;
  const quintptr WParam = (quintptr(Code) & 0x7F) | quintptr(Flags.toInt());
  PostRelay(OwnerGrid(), WParam);
  for (const QPointer<QObject> &Chart : std::as_const(FCharts))
    PostRelay(Chart, WParam);
}

void TGridInfo::AddChart(QObject *Chart) {
  if (!Chart || HasChart(Chart))
    return;
  FCharts.append(Chart);
  TMessageEvent Message(WM_GRIDINFOCHANGED, 0, TLParam(this));
  SendNow(Chart, Message);
}

void TGridInfo::RemoveChart(QObject *Chart) {
  FCharts.removeAll(Chart);
  FCharts.removeAll(nullptr);
}

bool TGridInfo::HasChart(QObject *Chart) const { return Chart && FCharts.contains(Chart); }

// --- brackets

void TGridInfo::BeginUpdate() {
  if (FUpdateLevel++ > 0)
    return;
  const TComponent *Owner = ViewOwner();
  if (Owner && (Owner->ComponentState() & csDesigning))
    return;
  if (CubeUiHooks().BeginWait) {
    CubeUiHooks().BeginWait();
    FWaitShown = true;
  }
}

void TGridInfo::CancelUpdate() {
  if (FUpdateLevel > 1) {
    --FUpdateLevel;
    return;
  }
  FUpdateLevel = 0;
  if (FWaitShown) {
    FWaitShown = false;
    if (CubeUiHooks().EndWait)
      CubeUiHooks().EndWait();
  }
}

void TGridInfo::EndUpdate(TViewChange Code, TRelayFlags Flags) {
  if (FUpdateLevel > 1) {
    --FUpdateLevel;
    return;
  }
  {
    // The level stays 1 while the code is acted on, so that brackets opened
    // meanwhile only count; the cursor comes back however this ends.
    struct TClose {
      TGridInfo *View;
      ~TClose() {
        View->FUpdateLevel = 1;
        View->CancelUpdate();
      }
    } Close{this};
    FUpdateLevel = 1;
    ActOnChange(Code, Flags);
  }
  // What a restored layout left as it was, once the view shows the rest.
  if (!FRestoreNotes.isEmpty()) {
    QStringList Notes;
    Notes.swap(FRestoreNotes);
    Notes.removeDuplicates();
    if (CubeUiHooks().Notice)
      CubeUiHooks().Notice(CubeText(CubeTexts::xhLayoutMembersNotToldApart, {Notes.join(QStringLiteral("\r\n"))}));
  }
}

void TGridInfo::ActOnChange(TViewChange Code, TRelayFlags Flags) {
  if (IsActive() && FDimensionStates) {
    switch (Code) {
    case TViewChange::Relayout:
    case TViewChange::SubLevels: break;
    case TViewChange::NodeToggled:
    case TViewChange::SortRows:
    case TViewChange::SortColumns:
    case TViewChange::SortAll: ApplyMemberSorts(); break;
    case TViewChange::MembersChanged:
    case TViewChange::TotalsChanged:
      // A rebuilt member view starts in view order.
      ApplyMemberSorts();
      Prefetch();
      break;
    default:
      RebuildActiveList(false);
      if (!FDimensionStates)
        break; // the cube was closed meanwhile
      ApplyMemberSorts();
      Prefetch();
    }
    if (FDimensionStates)
      UpdateHeaderTrees(Code);
  }
  Relay(Code, Flags);
}

TGridUpdate::TGridUpdate(TGridInfo *View, TViewChange Code, TRelayFlags Flags)
    : FView(View), FCode(Code), FFlags(Flags), FExceptions(std::uncaught_exceptions()) {
  FView->BeginUpdate();
}

TGridUpdate::~TGridUpdate() noexcept(false) {
  if (std::uncaught_exceptions() > FExceptions)
    FView->CancelUpdate();
  else
    FView->EndUpdate(FCode, FFlags);
}

// --- what the codes rebuild

void TGridInfo::ApplyMemberSorts() {
  for (const TIntegerArray *Group : {&FRowDimensions, &FColumnDimensions})
    for (int32_t I = 0; I < Group->Count(); ++I)
      if (TDimensionState *S = DimensionState(Group->Items(I)))
        S->ApplySortType();
}

void TGridInfo::Prefetch() {
  const int A = ActiveCount();
  if (A == 0 || !FSummaryStates || FSummaryStates->Count() == 0)
    return;
  // What the closed trees show, nothing finer: the cells of the first row and
  // column dimensions' top nodes, then each alone (usually derived from those
  // cells) for the nodes themselves.
  int32_t Top[MaxActiveDimensions];
  for (int I = 0; I < A; ++I)
    Top[I] = 1;
  const uint32_t All = A == 32 ? 0xFFFFFFFFu : (1u << A) - 1;
  const int Row = FRowDimensions.Count() ? ActivePosition(FRowDimensions.Items(0)) : -1;
  const int Column = FColumnDimensions.Count() ? ActivePosition(FColumnDimensions.Items(0)) : -1;
  auto Except = [All](int P) { return P >= 0 ? All & ~(1u << P) : All; };
  if (Row >= 0 && Column >= 0)
    FSummaryStates->FetchLevel(Except(Row) & Except(Column), Top);
  if (Row >= 0)
    FSummaryStates->FetchLevel(Except(Row), Top);
  if (Column >= 0)
    FSummaryStates->FetchLevel(Except(Column), Top);
}

void TGridInfo::DimensionStatesChanged(TDimChanges All, bool RowSortChanged, bool ColumnSortChanged) {
  if (!All)
    return;
  const TDimChanges Members =
      TDimChange::Groups | TDimChange::PageVisibility | TDimChange::ActiveVisibility | TDimChange::Properties;
  if (All & Members) {
    // View sizes may have changed: weights and every cached level go.
    TGridUpdate Update(this, TViewChange::MembersChanged);
    RebuildActiveList(true);
  } else if (All & TDimChange::TotalAppearance) {
    TGridUpdate Update(this, TViewChange::TotalsChanged);
  } else if ((All & TDimChange::SortType) && (RowSortChanged || ColumnSortChanged)) {
    TGridUpdate Update(this, RowSortChanged && ColumnSortChanged ? TViewChange::SortAll
                             : RowSortChanged                    ? TViewChange::SortRows
                                                                 : TViewChange::SortColumns);
  } else if (All.toInt() & 7) {
    TGridUpdate Update(this, TViewChange::Relayout, TRelayFlag::KeepScrollPosition | TRelayFlag::KeepCurrentCell);
  }
}

// --- display switches

void TGridInfo::SetSubLevelDepth(int Value) {
  Value = std::clamp(Value, 0, 2);
  if (Value == FSubLevelDepth)
    return;
  FSubLevelDepth = Value;
  TGridUpdate Update(this, TViewChange::SubLevels);
}

void TGridInfo::SetWordWrap(bool Value) {
  if (Value == FWordWrap)
    return;
  FWordWrap = Value;
  TGridUpdate Update(this, TViewChange::Relayout, TRelayFlag::KeepScrollPosition);
}
