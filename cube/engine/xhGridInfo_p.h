#pragma once
// What the view model's sources share and nobody else needs.

#include "cube/engine/xhGridInfo.h"

// Runs the view's own changes of the summary settings without their
// notification coming back as a rebuild.
class TGridInfo::TSettingsScope {
public:
  explicit TSettingsScope(TGridInfo *View) : FView(View) {
    ++FView->FSettingsGuard;
    FView->FSummarySettings->LockChanges();
  }
  ~TSettingsScope() noexcept(false) {
    struct TLeave {
      TGridInfo *V;
      ~TLeave() { --V->FSettingsGuard; }
    } Leave{FView};
    FView->FSummarySettings->UnlockChanges();
  }

private:
  TGridInfo *FView;
};
