/*
 * Turns the master's events into calls for the detail: ActiveChanged resolves the fields that
 * RecordChanged later checks, and nothing is passed on unless the detail is active.
 */
#include "platform/data/MasterDataLink.h"

#include "platform/data/DataSet.h"

#include <algorithm>

void TMasterDataLink::SetFieldNames(const QString &Value) {
  if (FFieldNames == Value)
    return;
  FFieldNames = Value;
  ActiveChanged();
}

void TMasterDataLink::ActiveChanged() {
  // Emptied before the lookup, so a GetFieldList that raises leaves no stale field pointers.
  FFields.clear();
  if (Active())
    FFields = DataSet()->GetFieldList(FFieldNames);
  if (!FDetail || !FDetail->Active() || (FDetail->ComponentState() & csDestroying))
    return;
  if (Active() && !FFields.empty()) {
    if (OnMasterChange)
      OnMasterChange(this);
  } else if (OnMasterDisable) {
    OnMasterDisable(this);
  }
}

void TMasterDataLink::CheckBrowseMode() {
  if (FDetail && FDetail->Active())
    FDetail->CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField *Field) {
  if (!FDetail || !FDetail->Active() || FFields.empty() || !OnMasterChange)
    return;
  if (DataSource() && DataSource()->State() == dsSetKey)
    return;
  // A null Field skips this test and counts as a change of the whole record.
  if (Field && std::find(FFields.begin(), FFields.end(), Field) == FFields.end())
    return;
  OnMasterChange(this);
}
