/*
 * Passes each notification of the data set on to the grid and keeps two things the grid needs for
 * it: the map from columns to field indexes, and the sorted list of selected records. FModified
 * says that the editor holds text not yet written; it is set from outside and cleared once the
 * text is written or the record is shown anew. The bookmark list is searched by halves, so it must
 * stay in the data set's order, and it answers questions about the current row only while active.
 */
#include "framework/controls/JDBGridEHLink.h"

#include "framework/controls/JDBGridEH.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Scope.h"

#include <algorithm>

// --- TGridDataLinkEH ----------------------------------------------------------------------

TGridDataLinkEH::TGridDataLinkEH(TCustomDBGridEH *Grid) : FGrid(Grid) { FFieldMap.reserve(8); }

TGridDataLinkEH::~TGridDataLinkEH() { ClearMapping(); }

bool TGridDataLinkEH::AddMapping(const QString &FieldName) {
  TDataSet *DS = DataSet();
  if (!DS)
    return false;
  // A sparse map follows customized columns: a name the data set lacks maps to -1.
  TField *Field = FSparseMap ? DS->FindField(FieldName) : DS->FieldByName(FieldName);
  // The index is stored instead of the pointer, and GetMappedField checks it against the data
  // set's present field count.
  FFieldMap.push_back(Field ? DS->Fields().IndexOf(Field) : -1);
  if (Field)
    FGrid->Component()->FreeNotification(Field);
  return true;
}

void TGridDataLinkEH::ClearMapping() { FFieldMap.clear(); }

TField *TGridDataLinkEH::GetMappedField(int Index) const {
  if (Index < 0 || Index >= FieldCount())
    return nullptr;
  const int FieldIndex = FFieldMap[size_t(Index)];
  TDataSet *DS = DataSet();
  if (FieldIndex < 0 || !DS || FieldIndex >= DS->FieldCount())
    return nullptr;
  return DS->Fields()[FieldIndex];
}

bool TGridDataLinkEH::DefaultFields() const {
  TDataSet *DS = DataSet();
  if (!DS)
    return true;
  if (!DS->DefaultFields())
    return false;
  // One entry of -1 is enough for False: 0, -1, 2 fails, 0, 1, 2 passes.
  if (FSparseMap)
    return std::all_of(FFieldMap.begin(), FFieldMap.end(), [](int I) { return I >= 0; });
  return true;
}

// RecordChanged also clears FModified, so a second call in a row cancels the data set's edit.
void TGridDataLinkEH::Reset() {
  if (FModified)
    RecordChanged(nullptr);
  else if (TDataSet *DS = DataSet())
    DS->Cancel();
}

void TGridDataLinkEH::ActiveChanged() { FGrid->LinkActive(Active()); }

void TGridDataLinkEH::DataSetChanged() {
  FGrid->DataChanged();
  FModified = false;
}

void TGridDataLinkEH::DataSetScrolled(int Distance) {
  FGrid->Scroll(Distance);
  if (FGrid->OnDataSetScroll)
    FGrid->OnDataSetScroll(DataSet());
}

void TGridDataLinkEH::LayoutChanged() {
  {
    // The flag is set for this one call, so the grid can tell a layout asked for by the link; it
    // is back to its old value before DataSetChanged runs.
    TValueScope<bool> FromLink(FGrid->FLayoutFromLink, true);
    FGrid->LayoutChanged();
  }
  DataSetChanged();
}

void TGridDataLinkEH::FocusControl(TField *Field) {
  bool Handled = false;
  FGrid->FocusField(Field, Handled);
}

void TGridDataLinkEH::EditingChanged() { FGrid->EditingChanged(); }

void TGridDataLinkEH::RecordChanged(TField *Field) {
  FGrid->RecordChanged(Field);
  FModified = false;
}

void TGridDataLinkEH::UpdateData() {
  // Writing a field can make the data set ask for the data again; the flag ends such a nested
  // call. If the write throws, the line that clears FModified is not reached.
  if (FInUpdateData || !FModified)
    return;
  TValueScope<bool> InUpdate(FInUpdateData, true);
  FGrid->UpdateData();
  FModified = false;
}

// --- TBookmarkListEH ----------------------------------------------------------------------

TBookmarkListEH::TBookmarkListEH(TCustomDBGridEH *Grid) : FGrid(Grid) {}

TDataSet *TBookmarkListEH::DataSet() const { return FGrid->DataLink()->DataSet(); }

// Must follow every change to FList, because the kept look-up holds an index into it.
void TBookmarkListEH::Changed() { FCacheValid = false; }

void TBookmarkListEH::CheckActive() const {
  if (!FActive)
    throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TBookmarkListEH::Clear() {
  if (FList.empty())
    return;
  const bool Several = FList.size() > 1;
  FList.clear();
  Changed();
  if (Several)
    FGrid->Invalidate();
}

TBookmark TBookmarkListEH::CurrentRow() const {
  CheckActive();
  return DataSet()->Bookmark();
}

bool TBookmarkListEH::CurrentRowSelected() const {
  const TBookmark Current = CurrentRow();
  int Index;
  return !Current.isEmpty() && Find(Current, Index);
}

void TBookmarkListEH::SetCurrentRowSelected(bool Value) {
  const TBookmark Current = CurrentRow();
  if (Current.isEmpty())
    return;
  int Index;
  // For a missing bookmark Index is its insertion place: in 10, 20, 40 the value 30 gives 2 and
  // goes before 40, so the list stays sorted.
  const bool Found = Find(Current, Index);
  if (Found == Value)
    return;
  if (Value)
    FList.insert(FList.begin() + Index, Current);
  else
    FList.erase(FList.begin() + Index);
  Changed();
  FGrid->InvalidateRow(FGrid->Row());
}

int TBookmarkListEH::Compare(const TBookmark &A, const TBookmark &B) const {
  TDataSet *DS = DataSet();
  const int R = DS ? DS->CompareBookmarks(A, B) : (A < B ? -1 : B < A ? 1 : 0);
  return R < 0 ? -1 : R > 0 ? 1 : 0;
}

// Needs a sorted list. A miss is kept as well as a hit.
bool TBookmarkListEH::Find(const TBookmark &Item, int &Index) const {
  if (FCacheValid && Item == FCacheBookmark) {
    Index = FCacheIndex;
    return FCacheFound;
  }
  int Lo = 0, Hi = Count() - 1;
  bool Found = false;
  while (Lo <= Hi) {
    const int Mid = Lo + (Hi - Lo) / 2;
    const int C = Compare(FList[size_t(Mid)], Item);
    if (C < 0) {
      Lo = Mid + 1;
    } else {
      // The search goes on to the left after a match and so ends at the first of equal entries: 20
      // in 10, 20, 20, 30 gives index 1.
      Hi = Mid - 1;
      if (C == 0)
        Found = true;
    }
  }
  Index = Lo;
  FCacheBookmark = Item;
  FCacheIndex = Index;
  FCacheFound = Found;
  FCacheValid = true;
  return Found;
}

void TBookmarkListEH::Delete() {
  TDataSet *DS = DataSet();
  if (!DS || FList.empty())
    return;
  // Controls come back and the layout is released also when a delete fails.
  FGrid->BeginLayout();
  TScopeExit EndLayout([this] { FGrid->EndLayout(); });
  // Declared after EndLayout and so undone before it: the controls are enabled while the layout is
  // still held.
  TControlsScope Controls(DS);
  for (int I = Count() - 1; I >= 0; --I) {
    DS->GotoBookmark(FList[size_t(I)]);
    DS->Delete();
    // Removed only after the record is deleted, so a failure leaves this entry and those before
    // it.
    FList.erase(FList.begin() + I);
    Changed();
  }
}

void TBookmarkListEH::LinkActive(bool Value) {
  FList.clear();
  Changed();
  FActive = Value;
}
