// Pivot states of the view: capturing the layout, applying a saved one, and
// the named list the toolbar saves, restores and deletes.

#include "cube/engine/xhGridInfo_p.h"

#include "cube/engine/xhCubeError.h"
#include "cube/engine/xhDimensions.h"
#include "cube/engine/xhHeaderNodes.h"
#include "cube/engine/xhPivotStates.h"
#include "cube/engine/xhSummaryStates.h"
#include "cube/engine/xhVorantis.h"
#include "platform/rtl/TextCompare.h"

namespace {
// The names come in the order of the area's list, which is also the nesting order of its
// dimensions. Two dimensions on one base field yield the same name twice; PlaceNames tells them
// apart later by the saved group.
std::unique_ptr<TWideStringArray> NamesOf(const TGridInfo &View, const TIntegerArray &Dims) {
  auto Names = std::make_unique<TWideStringArray>();
  for (int32_t I = 0; I < Dims.Count(); ++I)
    Names->Add(View.DimensionState(Dims.Items(I))->Dimension()->BaseFieldName);
  return Names;
}
} // namespace

// Returns null when there is no active view to describe, and SavePivotState then leaves the list
// alone.
std::unique_ptr<TPivotState> TGridInfo::CapturePivotState(TMemberSaveMode MemberMode) const {
  if (!IsActive() || !FDimensionStates)
    return nullptr;
  auto State = std::make_unique<TPivotState>();
  State->RowNames = NamesOf(*this, FRowDimensions);
  State->ColumnNames = NamesOf(*this, FColumnDimensions);
  State->DimStates = std::make_unique<TStreamedDimStates>();
  // Every dimension is written, those of the page area included, in dimension order.
  // ApplyPivotState relies on that order to tell apart two dimensions on one base field.
  for (int32_t I = 0; I < FDimensionStates->Count(); ++I) {
    const TDimensionState &D = *FDimensionStates->Items(I);
    auto *Saved = new TStreamedDimState;
    State->DimStates->Add(Saved);
    Saved->SavedValue = D.SavedValue();
    Saved->DisplayAttribute = D.DisplayAttribute();
    Saved->DimensionName = D.Dimension()->BaseFieldName;
    Saved->DisplayName = D.DisplayName();
    Saved->Group = D.Group();
    Saved->SortType = D.SortType();
    D.SaveMembers(Saved->Members, MemberMode);
    Saved->TotalAppearance = D.TotalAppearance();
    Saved->MemberTreeFlag = D.MemberTreeFlag();
  }
  State->SummarySettings = FSummarySettings->ToStreamed();
  // A layout restored but not yet built keeps the nodes it will re-open.
  const bool Pending = FKeepOpenNodes && FOpenRowNodes && FOpenColumnNodes;
  // While a restore is pending, the trees don't show its opened nodes yet, so reading them would
  // lose these. The lists are cloned because the view still needs its own for the next BuildTrees.
  State->OpenRows = Pending ? FOpenRowNodes->Clone() : OpenNodesOf(FRowTree.get());
  State->OpenColumns = Pending ? FOpenColumnNodes->Clone() : OpenNodesOf(FColumnTree.get());
  State->ValueSort = std::make_unique<TValueSortData>();
  State->ValueSort->Assign(FValueSort);
  return State;
}

void TGridInfo::ApplyPivotState(const TPivotState &State, TMemberRestoreMode RestoreMode) {
  if (!IsActive() || !FDimensionStates)
    return;
  // UpdateHeaderTrees has no case of its own for this code, so it takes the default branch, which
  // builds both trees anew and then sorts them.
  TGridUpdate Update(this, TViewChange::PivotStateApplied);
  TDimensionStates &States = *FDimensionStates;
  const int32_t N = States.Count();
  auto BaseName = [&](int32_t D) -> const QString & { return States.Items(D)->Dimension()->BaseFieldName; };

  // The k-th saved state of a name belongs to the k-th dimension on that base
  // field (two dimensions may share one); surplus states are skipped.
  std::vector<const TStreamedDimState *> Saved(size_t(N), nullptr);
  if (State.DimStates)
    for (int32_t I = 0; I < State.DimStates->Count(); ++I) {
      const TStreamedDimState *S = State.DimStates->Items(I);
      // With dimensions Date, City, Date and saved states Date, Date, City, the first Date goes to
      // dimension 0, the second to 2 and City to 1. Without the break one saved state would fill
      // both Date dimensions.
      for (int32_t D = 0; D < N; ++D)
        if (!Saved[size_t(D)] && WideSameText(BaseName(D), S->DimensionName)) {
          Saved[size_t(D)] = S;
          break;
        }
    }

  // Each dimension stands where a name list names it, whatever its saved
  // group says; of two dimensions on one base field a name takes the one
  // saved in that area first. Unknown and surplus names are skipped.
  std::vector<TDimGroup> Place(size_t(N), dgPage);
  FRowDimensions.Clear();
  FColumnDimensions.Clear();
  FPageDimensions.Clear();
  auto PlaceNames = [&](const TWideStringArray *Names, TDimGroup Group, TIntegerArray &List) {
    for (int32_t I = 0; Names && I < Names->Count(); ++I) {
      int32_t Chosen = -1;
      // Say dimensions 0 and 1 are both on Date, saved as column and row. For the row name Date, 0
      // is taken as a fallback, then 1 matches the group and replaces it; the column name Date
      // later finds only 0 free.
      for (int32_t D = 0; D < N; ++D) {
        // dgPage here means not yet placed, so a dimension is put in one area at most.
        if (Place[size_t(D)] != dgPage || !WideSameText(BaseName(D), Names->Strings(I)))
          continue;
        if (Chosen < 0)
          Chosen = D;
        if (Saved[size_t(D)] && Saved[size_t(D)]->Group == Group) {
          Chosen = D;
          break;
        }
      }
      if (Chosen >= 0) {
        Place[size_t(Chosen)] = Group;
        List.Add(Chosen);
      }
    }
  };
  // Rows go first: a name in both lists with a single dimension to match ends up in the rows.
  PlaceNames(State.RowNames.get(), dgRow, FRowDimensions);
  PlaceNames(State.ColumnNames.get(), dgCol, FColumnDimensions);

  for (int32_t D = 0; D < N; ++D) {
    TDimensionState *S = States.Items(D);
    S->SetGroup(Place[size_t(D)]);
    if (Place[size_t(D)] == dgPage)
      FPageDimensions.Add(D);
    // A dimension without a saved state still gets its new area but keeps its settings and
    // members.
    if (const TStreamedDimState *From = Saved[size_t(D)]) {
      S->RestoreSettings(From->DisplayName, From->DisplayAttribute, From->SortType, From->TotalAppearance,
                         From->SavedValue, From->MemberTreeFlag);
      S->RebuildMemberTree(S->Dimension());
      QStringList Unresolved;
      S->RestoreMembers(From->Members, RestoreMode, &Unresolved);
      for (const QString &Caption : std::as_const(Unresolved))
        FRestoreNotes << S->DisplayName() + QStringLiteral(": ") + Caption;
      S->RebuildMemberView();
    }
  }

  // A state without summary settings leaves the present summaries as they are, calculated ones
  // included.
  if (const TStreamedSummarySettings *Sums = State.SummarySettings.get()) {
    TSettingsScope Scope(this);
    TSummarySettings &Settings = *FSummarySettings;
    // Calculated summaries are replaced by those of the state, while the others are kept and
    // matched by field name below. Going backwards keeps the indexes still to be visited valid
    // after a deletion.
    for (int I = Settings.Count() - 1; I >= 0; --I)
      if (Settings.Items(I)->IsCalculated())
        Settings.Delete(I);
    for (int32_t I = 0; I < Sums->Count(); ++I) {
      const TStreamedSumInfo &From = *Sums->Items(I);
      TSummaryInfo *Info = nullptr;
      if (From.Calculated) {
        Info = Settings.Add();
      } else {
        for (int K = 0; K < Settings.Count() && !Info; ++K)
          if (!Settings.Items(K)->IsCalculated() && WideSameText(Settings.Items(K)->FieldName(), From.FieldName))
            Info = Settings.Items(K);
        // A saved summary whose field the view doesn't have is skipped, not created.
        if (!Info)
          continue;
      }
      Info->FromStreamed(From);
      Info->MoveTo(I);
    }
    // Positions are final only after the last move, so the source indexes are renumbered here.
    for (int I = 0; I < Settings.Count(); ++I)
      Settings.Items(I)->SetSourceIndex(I);
    Settings.ResetFormulaParsers();
  }

  // A missing list becomes an empty one, not null: BuildTrees, finding either list null, would
  // save the nodes of the old trees and re-open those. Cloning leaves the saved state intact for
  // another restore.
  FOpenRowNodes = State.OpenRows ? State.OpenRows->Clone() : std::make_unique<TOpenDimNodes>();
  FOpenColumnNodes = State.OpenColumns ? State.OpenColumns->Clone() : std::make_unique<TOpenDimNodes>();
  KeepOpenNodes();
  // Without a saved value sort the default is assigned, so the sort of the previous layout doesn't
  // carry over.
  if (State.ValueSort)
    FValueSort.Assign(*State.ValueSort);
  else
    FValueSort.Assign(TValueSortData());

  ClearAggregates();
  for (int32_t D = 0; D < N; ++D)
    States.Items(D)->UpdateVisibility();
  FActiveListDirty = true;
}

void TGridInfo::SavePivotState(const QString &Name, TMemberSaveMode MemberMode) {
  // A state named so could never be chosen again, in the dialog or the drop-down.
  if (Name.trimmed().isEmpty())
    throw ECubeError(CubeTexts::xhecBlankPivotStateName.Localized());
  // Captured before the list is touched, so a null result changes neither the list nor the current
  // name.
  std::unique_ptr<TPivotState> State = CapturePivotState(MemberMode);
  if (!State)
    return;
  const int32_t Index = FPivotStates->IndexOfName(Name);
  if (Index < 0) {
    FPivotStates->Add(Name, std::move(State));
    FCurrentPivotStateName = Name;
  } else {
    FPivotStates->Replace(Index, std::move(State));
    // Read back from the list, so the current name has the spelling stored there, should it differ
    // from the argument.
    FCurrentPivotStateName = FPivotStates->Name(Index);
  }
  if (OnSavePivotState)
    OnSavePivotState(this, FCurrentPivotStateName);
}

void TGridInfo::DeletePivotState(const QString &Name) {
  const bool Removed = FPivotStates->Delete(Name);
  // The current name is cleared even if the list had no such state; the event below needs an
  // actual removal.
  if (WideSameText(Name, FCurrentPivotStateName))
    FCurrentPivotStateName.clear();
  if (Removed && OnDeletePivotState)
    OnDeletePivotState(this, Name);
}

void TGridInfo::RestorePivotState(const QString &Name) {
  // An empty name only deselects the current state; the layout stays as it is.
  if (Name.isEmpty()) {
    FCurrentPivotStateName.clear();
    return;
  }
  const int32_t Index = FPivotStates->IndexOfName(Name);
  if (Index < 0)
    return;
  FCurrentPivotStateName = FPivotStates->Name(Index);
  ApplyPivotState(*FPivotStates->Items(Index), TMemberRestoreMode::ListedHidden);
}
