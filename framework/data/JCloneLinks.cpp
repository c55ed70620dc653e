/*
 * Keeps the two-way links between a master shell and its clone shells and passes the master's open
 * or closed state on to the clones. SetMaster works from the clone's side and ends in the master's
 * RemoveClone or AddClone. Both directions of a link are written together in AddClone and cleared
 * together in Unlink, while Notification drops a side whose component is being removed.
 */
#include "framework/data/JCloneLinks.h"

#include "framework/data/JDBClientShell.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DB.h"

#include <algorithm>
#include <exception>

namespace {

QString ShellName(const TClientDataSetBrowseShell *Shell) {
  return Shell->Name().isEmpty() ? QStringLiteral("(unnamed)") : Shell->Name();
}

// Clone may not become a clone of Master when Master is Clone or one of its
// clones, however deep: the post and cancel loops would run in a circle.
void CheckNoCycle(TClientDataSetBrowseShell *Master, TClientDataSetBrowseShell *Clone) {
  // Walks from Master up through its own masters. With A the master of B and B the master of C,
  // making A a clone of C visits C, B and A, and raises.
  for (TClientDataSetBrowseShell *S = Master; S; S = S->CloneLinks()->Master())
    if (S == Clone)
      DatabaseError(QStringLiteral("Shell '%1' cannot be a clone of shell '%2': the link would lead back to itself")
                        .arg(ShellName(Clone), ShellName(Master)));
}

} // namespace

TCloneLinks::TCloneLinks(TClientDataSetBrowseShell *Shell) : TComponent(Shell), FShell(Shell) {}

TCloneLinks::~TCloneLinks() {
  // A side destroyed earlier has already been dropped (Notification); the
  // shells still here forget this one. Clones keep their rows open.
  for (const TLink &Clone : FClones)
    Clone.Shell->CloneLinks()->FMaster = TLink();
  if (FMaster.Shell)
    std::erase_if(FMaster.Shell->CloneLinks()->FClones, [this](const TLink &L) { return L.Shell == FShell; });
}

TCloneLinks::TLink TCloneLinks::LinkTo(TClientDataSetBrowseShell *Shell) { return TLink{Shell, Shell}; }

bool TCloneLinks::Listed(const TClientDataSetBrowseShell *Clone) const {
  return std::ranges::any_of(FClones, [Clone](const TLink &L) { return L.Shell == Clone; });
}

std::vector<TClientDataSetBrowseShell *> TCloneLinks::Clones() const {
  std::vector<TClientDataSetBrowseShell *> List;
  List.reserve(FClones.size());
  for (const TLink &L : FClones)
    List.push_back(L.Shell);
  return List;
}

std::vector<QPointer<TClientDataSetBrowseShell>> TCloneLinks::GuardedClones() const {
  std::vector<QPointer<TClientDataSetBrowseShell>> List;
  List.reserve(FClones.size());
  for (const TLink &L : FClones)
    List.emplace_back(L.Shell);
  return List;
}

void TCloneLinks::AddClone(TClientDataSetBrowseShell *Clone) {
  if (!Clone || Listed(Clone))
    return;
  // Checked before anything changes, so a refused link leaves the clone with the master it had.
  CheckNoCycle(FShell, Clone);
  TCloneLinks *Other = Clone->CloneLinks();
  // The old master is left through Unlink, not RemoveClone, so the clone is not closed before Sync
  // brings it to the new master's state.
  if (Other->FMaster.Shell)
    Other->FMaster.Shell->CloneLinks()->Unlink(Clone);
  FClones.push_back(LinkTo(Clone));
  Other->FMaster = LinkTo(FShell);
  // Each side asks to hear of the other's removal, so Notification works whichever goes first.
  FreeNotification(Clone);
  Other->FreeNotification(FShell);
  TDataSet *Source = FShell->GetDataSet();
  Sync(Clone, Source && Source->Active());
}

void TCloneLinks::RemoveClone(TClientDataSetBrowseShell *Clone) {
  if (!Clone || !Listed(Clone))
    return;
  Unlink(Clone);
  Clone->Close();
}

// Clears both directions and both removal notices but does not touch the clone's data set; closing
// it is RemoveClone's part.
void TCloneLinks::Unlink(TClientDataSetBrowseShell *Clone) {
  std::erase_if(FClones, [Clone](const TLink &L) { return L.Shell == Clone; });
  TCloneLinks *Other = Clone->CloneLinks();
  Other->FMaster = TLink();
  RemoveFreeNotification(Clone);
  Other->RemoveFreeNotification(FShell);
}

void TCloneLinks::SyncAll(bool Active) {
  // A clone's handlers may unlink or destroy clones meanwhile.
  std::exception_ptr First;
  for (const QPointer<TClientDataSetBrowseShell> &Clone : GuardedClones()) {
    if (!Clone || !Listed(Clone))
      continue;
    try {
      Sync(Clone, Active);
    } catch (...) {
      if (!First)
        First = std::current_exception();
    }
  }
  if (First)
    std::rethrow_exception(First);
}

void TCloneLinks::Sync(TClientDataSetBrowseShell *Clone, bool Active) {
  if (Active) {
    TClientDataSet *Source = FShell->ClientDataSet();
    // When either client data set is missing or the master's is closed, no cursor is made, yet
    // CloneSynchronized still follows.
    if (Source && Source->Active() && Clone->ClientDataSet()) {
      Clone->CloneCursorFrom(Source, Reset, KeepSettings);
      // The new cursor shows every row; the clone's own filter chooses again.
      if (TDataSet *D = Clone->GetDataSet(); D->Active() && D->Filtered()) {
        D->SetFiltered(false);
        D->SetFiltered(true);
      }
    }
  } else {
    Clone->Close();
  }
  Clone->CloneSynchronized();
}

void TCloneLinks::SetMaster(TClientDataSetBrowseShell *Value) {
  if (Value == FMaster.Shell)
    return;
  if (Value)
    CheckNoCycle(Value, FShell);
  // RemoveClone closes this shell; AddClone then opens it again if the new master's data set is
  // open. With nil it stays closed.
  if (FMaster.Shell)
    FMaster.Shell->CloneLinks()->RemoveClone(FShell);
  if (Value) {
    Value->CloneLinks()->AddClone(FShell);
    Value->CloneAttached();
  }
}

void TCloneLinks::Notification(TComponent *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent)
    return;
  if (AComponent == FMaster.Component)
    FMaster = TLink();
  std::erase_if(FClones, [AComponent](const TLink &L) { return L.Component == AComponent; });
}
