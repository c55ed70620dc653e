#pragma once
// What the view model's sources share and nobody else needs.

#include "cube/engine/xhGridInfo.h"

class TDatasetArray;
class TField;

// Sets a data-set field to the value a source row keeps in Field (the current
// row of Source), by the kind of value kept; a NULL is left alone.
void SetFieldFromSourceRow(TField *To, const TDatasetArray &Source, int32_t Field);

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
