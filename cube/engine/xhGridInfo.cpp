// The view model's life with its cube: linking, the cube's notifications,
// the reset on activation, the summary settings and states it keeps in step
// with the cube, and what the summary settings and formulas ask of it.

#include "cube/engine/xhGridInfo.h"

#include "cube/engine/xhGridInfo_p.h"
#include "cube/engine/xhDataSet.h"
#include "cube/engine/xhGridSummaryArray.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhPivotStates.h"
#include "cube/engine/xhSaveMember.h"
#include "cube/engine/xhSummaryStates.h"
#include "cube/engine/xhVorantis.h"
#include "platform/rtl/TextCompare.h"

void TPivotEventArgs::Reset() {
  DimState = nullptr;
  Reserved = 0;
  Allow = false;
  Action = TPivotAction::MoveDimension;
  TargetPosition = -1;
  TargetGroup = dgNone;
  Node = nullptr;
  MemberPosition = -1;
  MemberFullName.clear();
  SecondIndex = -1;
}

void TPivotEventArgs::Assign(const TEventArgs &Source) {
  const auto *From = dynamic_cast<const TPivotEventArgs *>(&Source);
  // A source of another type leaves all fields as they are. DimState and Node are copied as
  // borrowed pointers.
  if (!From || From == this)
    return;
  DimState = From->DimState;
  Reserved = From->Reserved;
  Allow = From->Allow;
  Action = From->Action;
  TargetPosition = From->TargetPosition;
  TargetGroup = From->TargetGroup;
  Node = From->Node;
  MemberPosition = From->MemberPosition;
  MemberFullName = From->MemberFullName;
  SecondIndex = From->SecondIndex;
}

TInitPivotStateArgs::~TInitPivotStateArgs() {
  // A handler that goes on using its stream has to clear OwnsStream, or the stream is deleted with
  // the arguments.
  if (OwnsStream)
    delete Stream;
}

TGridInfo::TGridInfo(QObject *Owner) : TPersistent(Owner) {
  // Made here, not in the member initializers: the settings ask what this view is.
  FSummarySettings = std::make_unique<TSummarySettings>(this);
  FFunctionDefs = std::make_unique<TFunctionDefs>(this);
  FFunctionDefs->EnsureItems();
  FSubFunctionDefs = std::make_unique<TSubFunctionDefs>(this);
  FPivotStates = std::make_unique<TPivotStates>();
  FPivotArgs.Reset();
}

TGridInfo::~TGridInfo() {
  // Unregistered first, so the cube no longer reaches this view while its states are being freed.
  if (FCube)
    FCube->RemoveGridInfo(this);
  ReleaseViewData();
  // Comes after ReleaseViewData, which still walks the settings to clear their state pointers.
  FSummarySettings.reset();
}

TCustomVorantis *TGridInfo::Cube() const { return FCube; }

// FCube is a QPointer and turns null when the cube is destroyed, so this is then False instead of
// following a dead pointer.
bool TGridInfo::IsActive() const { return FCube && FCube->Active(); }

TComponent *TGridInfo::ViewOwner() const { return qobject_cast<TComponent *>(parent()); }

void TGridInfo::SetCube(TCustomVorantis *Value) {
  if (Value == FCube)
    return;
  // Sent while the old cube is still linked, so listeners can drop their copies before the states
  // behind them go.
  emit CubeDataReplaced();
  if (FCube) {
    FCube->RemoveGridInfo(this);
    // Removes the destroyed connection made below; otherwise the old cube's later end would
    // release what the view has read from the new one.
    disconnect(FCube, nullptr, this, nullptr);
  }
  FCube = Value;
  if (FCube) {
    // A cube that goes away says nothing: the view lets go of what it read from it.
    connect(FCube, &QObject::destroyed, this, [this] {
      emit CubeDataReplaced();
      ReleaseViewData();
      Relay(TViewChange::Reset, {});
    });
    FCube->AddGridInfo(this); // tells its state at once
  } else {
    // Without a cube no message will arrive to trigger the reset, so it is done directly.
    Reset();
  }
  const TComponent *Owner = ViewOwner();
  // An owner that is not a TComponent gives null and counts as not loading, so CubeLinked is
  // relayed.
  if (!Owner || !(Owner->ComponentState() & (csLoading | csReading)))
    Relay(TViewChange::CubeLinked, {});
}

bool TGridInfo::event(QEvent *E) {
  // The type is tested before the static_cast, which does no check of its own. Returning True
  // marks the message as handled.
  if (E->type() == TCubeMessage::MessageType) {
    CubeMessage(static_cast<TCubeMessage *>(E)->Code);
    return true;
  }
  if (E->type() == RelayEventType()) {
    DeliverRelay(E);
    return true;
  }
  return TPersistent::event(E);
}

void TGridInfo::CubeMessage(TCubeChange Code) {
  // Sent before the switch, because each branch below may free or rebuild the states that
  // listeners hold.
  emit CubeDataReplaced();
  switch (Code) {
  case TCubeChange::StructureChanged:
    // The settings are matched to the dimension map before Reset, which links them to the
    // summaries and deletes the stored ones left without a summary.
    SyncSettingsWithCube();
    Reset();
    break;
  case TCubeChange::ActiveChanged:
    if (FCube && FCube->Summaries())
      SyncSettingsWithCube();
    Reset();
    if (OnInitPivotState && IsActive()) {
      FInitPivotStateArgs = std::make_unique<TInitPivotStateArgs>();
      OnInitPivotState(OwnerGrid(), *FInitPivotStateArgs);
      // The handler only fills the arguments; they stay in the member until the posted relay leads
      // the owner to ApplyInitPivotState, after this reset is over.
      PostRelay(OwnerGrid(), quintptr(TViewChange::PivotStateInit));
    }
    break;
  case TCubeChange::Restored:
    // A restored cube brings its own names and formats, so the settings are made from its
    // summaries before Reset links them.
    RebuildSettingsFromSummaries();
    Reset();
    break;
  case TCubeChange::DataChanged: FactDataEdited(); break;
  }
}

void TGridInfo::ReleaseViewData() {
  // The nodes point at the dimension states: they go first.
  ReleaseTrees();
  FOpenRowNodes.reset();
  FOpenColumnNodes.reset();
  FKeepOpenNodes = false;
  FRowDimensions.Clear();
  FColumnDimensions.Clear();
  FPageDimensions.Clear();
  FActiveDimensions.Clear();
  FActiveStates.clear();
  FActivePosition.clear();
  FCellAddress.Clear();
  // The product over no active dimensions is 1: a single cell holding the grand total.
  FCapacity = 1;
  FSummaryStates.reset();
  FDimensionStates.reset();
  // The settings outlive the summary states just freed, so their pointers are cleared rather than
  // left dangling.
  if (FSummarySettings)
    for (int I = 0; I < FSummarySettings->Count(); ++I)
      FSummarySettings->Items(I)->SetSummaryState(nullptr);
}

void TGridInfo::Reset() {
  // Closes at every exit, the early return included, so a view that became empty is rebuilt and
  // relayed too.
  TGridUpdate Update(this, TViewChange::Reset);
  ReleaseViewData();
  // An open cube without dimensions or without summaries is treated like a closed one, and the
  // named layouts are dropped with the rest. IsActive comes first because it also guards FCube.
  if (!IsActive() || FCube->Dimensions()->Count() == 0 || FCube->Summaries()->Count() == 0) {
    FPivotStates->Clear();
    FCurrentPivotStateName.clear();
    return;
  }
  TDimensions &Dims = *FCube->Dimensions();
  FDimensionStates = std::make_unique<TDimensionStates>(this);
  for (int32_t I = 0; I < Dims.Count(); ++I) {
    // A state's place in the list is its dimension ID: DimensionState looks it up by that index
    // and the area lists store it, so states are added in the cube's order.
    auto *State = new TDimensionState(this, I, Dims.Items(I));
    FDimensionStates->Add(State);
    if (TIntegerArray *List = GroupList(State->Group()))
      List->Add(I);
  }
  // Each area in dimension-map order (a stable exchange sort).
  for (TIntegerArray *List : {&FRowDimensions, &FColumnDimensions, &FPageDimensions})
    for (int32_t I = 0; I < List->Count(); ++I)
      for (int32_t J = 0; J + 1 < List->Count() - I; ++J)
        if (Dims.Items(List->Items(J))->MapIndex > Dims.Items(List->Items(J + 1))->MapIndex)
          List->Exchange(J, J + 1);
  LinkSummaryStates();
  // The area lists were filled directly here, so the active list derived from them is marked stale
  // and made anew when the bracket closes.
  FActiveListDirty = true;
}

void TGridInfo::LinkSummaryStates() {
  // Keeps the edits below from coming back through SummarySettingsChanged and starting a rebuild
  // within this one.
  TSettingsScope Scope(this);
  TSummarySettings &Settings = *FSummarySettings;
  // Cleared before the assignment below frees the old states these pointers refer to.
  for (int I = 0; I < Settings.Count(); ++I)
    Settings.Items(I)->SetSummaryState(nullptr);
  FSummaryStates = std::make_unique<TSummaryStates>(this);
  if (!IsActive())
    return;
  TSummaries &Sums = *FCube->Summaries();
  for (int32_t I = 0; I < Sums.Count(); ++I) {
    TSummary *Sum = Sums.Items(I);
    TSummaryInfo *Info = nullptr;
    // Takes the first setting on the same base field, ignoring case. Calculated settings are
    // passed over, since they stand for no summary of the cube.
    for (int K = 0; K < Settings.Count() && !Info; ++K)
      if (!Settings.Items(K)->IsCalculated() && WideSameText(Settings.Items(K)->FieldName(), Sum->BaseFieldName))
        Info = Settings.Items(K);
    // Only a summary without a setting takes its name and format from the cube; a setting that was
    // found keeps its own.
    if (!Info) {
      Info = Settings.Add();
      Info->SetFieldName(Sum->BaseFieldName);
      Info->SetDisplayName(Sum->DisplayName);
      Info->SetDefaultFormat(Sum->DefaultFormat);
      Info->InitFormats();
    }
    auto *State = new TSummaryState(this, Sum, I, Info);
    FSummaryStates->Add(State);
    Info->SetSummaryState(State);
    Info->SetDimensionMapIndex(Sum->MapIndex);
  }
  // Stored settings still without a state belong to no summary and go; calculated ones stay. The
  // loop runs backwards because Delete moves later items down: after item 2 is deleted, the old
  // item 3 sits at 2 but has already been checked.
  for (int I = Settings.Count() - 1; I >= 0; --I)
    if (!Settings.Items(I)->IsCalculated() && !Settings.Items(I)->SummaryState())
      Settings.Delete(I);
}

void TGridInfo::SyncSettingsWithCube() {
  TSettingsScope Scope(this);
  FSummarySettings->SyncWithDimensionMap();
}

void TGridInfo::RebuildSettingsFromSummaries() {
  if (!FCube || !FCube->Summaries())
    return;
  TSettingsScope Scope(this);
  TSummarySettings &Settings = *FSummarySettings;
  // Unlike LinkSummaryStates, which keeps matching settings, this starts from nothing, so
  // calculated settings go as well.
  Settings.Clear();
  TSummaries &Sums = *FCube->Summaries();
  for (int32_t I = 0; I < Sums.Count(); ++I) {
    TSummary *Sum = Sums.Items(I);
    TSummaryInfo *Info = Settings.Add();
    Info->SetFieldName(Sum->BaseFieldName);
    Info->SetDisplayName(Sum->DisplayName);
    Info->SetDefaultFormat(Sum->DefaultFormat);
    Info->InitFormats();
    // Set after InitFormats, so the defaults do not overwrite the formats stored with the summary.
    Info->SetFormats(Sum->Formats);
    Info->SetDimensionMapIndex(Sum->MapIndex);
    Info->SetSourceIndex(I);
  }
}

void TGridInfo::FactDataEdited() {
  TGridUpdate Update(this, TViewChange::Reset, TRelayFlag::KeepCurrentCell);
  // Only the counts are compared; when they match, each old state is paired with the new dimension
  // or summary at the same index.
  const bool SameShape = IsActive() && FDimensionStates && FSummaryStates &&
                         FDimensionStates->Count() == FCube->Dimensions()->Count() &&
                         FSummaryStates->Count() == FCube->Summaries()->Count();
  if (!SameShape) {
    Reset();
    return;
  }
  // The cube's dimension and summary objects were replaced: every state is
  // built again on its new dimension, keeping its hidden members and groups.
  FActiveListDirty = true;
  for (int32_t I = 0; I < FDimensionStates->Count(); ++I) {
    TDimensionState *State = FDimensionStates->Items(I);
    TSaveMembers Snapshot;
    // Taken before RebuildMemberTree, which replaces the members the hidden marks and groups sit
    // on.
    State->SaveMembers(Snapshot, TMemberSaveMode::HiddenOnly);
    State->RebuildMemberTree(FCube->Dimensions()->Items(I));
    State->RestoreMembers(Snapshot, TMemberRestoreMode::ListedHidden);
    // Comes last, so the view positions are worked out from the members as restored.
    State->RebuildMemberView();
  }
  for (int32_t I = 0; I < FSummaryStates->Count(); ++I)
    FSummaryStates->Items(I)->SetSummary(FCube->Summaries()->Items(I));
  // The cached levels were aggregated from the old fact data and would go on answering with old
  // values.
  FSummaryStates->ClearLevels();
}

void TGridInfo::Rebuild(bool Full) {
  if (!Full) {
    // The empty bracket is the whole work: closing it with this code makes the active list and the
    // trees anew.
    TGridUpdate Update(this, TViewChange::DimensionMoved);
    return;
  }
  TGridUpdate Update(this, TViewChange::Reset);
  // An inactive view has no states to link, but the bracket still closes with its Reset code.
  if (IsActive() && FDimensionStates)
    LinkSummaryStates();
}

void TGridInfo::ClearAggregates() {
  if (FSummaryStates)
    FSummaryStates->ClearLevels();
}

// --- what the summary settings and formulas use

void TGridInfo::SummarySettingsChanged(bool StructureChanged) {
  // A guard above 0 means the view itself is changing the settings and will do the rebuilding.
  if (FSettingsGuard > 0 || !IsActive() || !FDimensionStates)
    return;
  Rebuild(StructureChanged);
}

bool TGridInfo::GetAggregateValue(const TIntegerArray *CellAddress, const TSummaryInfo *Summary, TFunction Function,
                                  double &Value) {
  if (!IsActive() || !FSummaryStates || !Summary)
    return false;
  // Edit copies of the settings may still point at states of an earlier reset.
  TSummaryState *State = Summary->SummaryState();
  // The pointer is looked up in the current list before it is followed, so a state from an earlier
  // reset gives False.
  if (!State || FSummaryStates->IndexOf(State) < 0)
    return false;
  // An address needs exactly one entry per active dimension. Without active dimensions there is
  // just one cell, and a null address is accepted.
  const int A = ActiveCount();
  if (A > 0 && (!CellAddress || CellAddress->Count() != A))
    return false;
  return FSummaryStates->GetAggregate(*State, A > 0 ? static_cast<const int32_t *>(CellAddress->Data()) : nullptr,
                                      Function, Value);
}

int TGridInfo::SummaryStateIndex(const TSummaryState *State) const { return State ? State->Index() : -1; }

QStringList TGridInfo::SummaryFormats(const TSummary &Summary) const {
  for (int I = 0; I < FSummarySettings->Count(); ++I) {
    const TSummaryInfo *Info = FSummarySettings->Items(I);
    // Compared by address: only the cube's own summary object is recognized, and a copy of it gets
    // an empty list.
    if (Info->SummaryState() && Info->SummaryState()->Summary() == &Summary)
      return Info->Formats();
  }
  return {};
}

int TGridInfo::DimensionMapCount() const { return FCube ? FCube->DimensionMap()->Count() : 0; }

// The caller keeps Index within 0 .. DimensionMapCount() - 1; that count is 0 without a cube, so
// FCube is then not reached.
TDimensionMapEntry TGridInfo::DimensionMapItem(int Index) const {
  const TDimSum *Item = FCube->DimensionMap()->Items(Index);
  return TDimensionMapEntry{Item->DimSumType(), Item->BaseFieldName(), Item->DisplayName(), Item->DefaultFormat()};
}

bool TGridInfo::HasData(const int32_t *Address) {
  if (!IsActive() || !FSummaryStates)
    return false;
  // Only receives the count; the answer is whether GetAggregate finds a value, and the first
  // summary that has one ends the search.
  double Value;
  for (int32_t I = 0; I < FSummaryStates->Count(); ++I)
    if (FSummaryStates->GetAggregate(*FSummaryStates->Items(I), Address, stCount, Value))
      return true;
  return false;
}

QString TGridInfo::GetDimensionName(int DimID) const {
  const TDimensionState *State = IsActive() ? DimensionState(DimID) : nullptr;
  return State ? State->Dimension()->BaseFieldName : QString();
}

// Gives null for a negative or too large ID and while no states exist, so callers can pass an
// unchecked ID.
TDimensionState *TGridInfo::DimensionState(int DimID) const {
  return FDimensionStates && DimID >= 0 && DimID < FDimensionStates->Count() ? FDimensionStates->Items(DimID)
                                                                              : nullptr;
}

void TGridInfo::ShowAllMembers(TDimensionState *State) {
  if (!State || !FDimensionStates)
    return;
  // Collects the changes to the members, so the view reacts once when the batch ends and not
  // member by member.
  TDimensionStatesBatch Batch(FDimensionStates.get());
  State->ShowAllMembers();
}

bool TGridInfo::FireBeforePivot() {
  if (BeforePivot)
    BeforePivot(OwnerGrid(), FPivotArgs);
  // Without a handler this is the value the caller put into Allow beforehand.
  return FPivotArgs.Allow;
}

void TGridInfo::FireAfterPivot() {
  if (AfterPivot)
    AfterPivot(OwnerGrid(), FPivotArgs);
}
