/*
 * Works on a data set through its shell: tags records, copies looked-up server rows into a target,
 * and builds one filter out of several. Tagging fetches the data set and tag field anew for each
 * operation and reports changes as data events. A lookup opens a statement for its key and copies
 * fields only when the row is found. Filters register with the shell, and applying one rebuilds
 * the data set's filter from those that are active.
 */
#include "framework/data/JShellTools.h"

#include "framework/core/JSysUtils.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDBUtils.h"
#include "framework/data/JDataSetShell.h"
#include "framework/data/JSql.h"
#include "platform/rtl/Scope.h"

// ---------------------------------------------------------------------------
// Tag tool

TTagShellTool::TTagShellTool(TPersistentDataSetShell *Shell) : TComponent(nullptr), FShell(Shell) {}

void TTagShellTool::Refresh() {
  // Without a shell both values become empty, so Active() is false and the callers return before
  // touching the data set.
  FDataSet = FShell ? FShell->GetDataSet() : nullptr;
  FTagFieldName = FShell ? FShell->TagFieldName : QString();
}

// Uses FDataSet without a check, so callers must have passed Active() or set the pointer
// themselves.
void TTagShellTool::Send(int Code) { FDataSet->DataEvent(deCheckBrowseMode, TDataEventInfo::Coded(Code)); }

void TTagShellTool::SetTag(bool Tag, bool WithEvents) {
  Refresh();
  if (!Active())
    return;
  TField *Field = FDataSet->FieldByName(FTagFieldName);
  // Any number but 0 counts as tagged: on a value of 5, tagging writes nothing and untagging
  // writes 0.
  const bool Tagged = Field->AsFloat() != 0;
  if (Tag == Tagged)
    return;
  if (WithEvents)
    Send(Tag ? tecBeforeTag : tecBeforeUntag);
  FDataSet->Edit();
  Field->SetAsFloat(Tag ? 1.0 : 0.0);
  FDataSet->Post();
  if (WithEvents)
    Send(Tag ? tecAfterTag : tecAfterUntag);
}

void TTagShellTool::TagRecord(bool MoveNext) {
  Refresh();
  if (!Active())
    return;
  SetTag(true, SendEvents);
  // The move happens even when the record was already tagged and SetTag wrote nothing.
  if (MoveNext)
    FDataSet->Next();
}

void TTagShellTool::UntagRecord(bool MoveNext) {
  Refresh();
  if (!Active())
    return;
  SetTag(false, SendEvents);
  if (MoveNext)
    FDataSet->Next();
}

void TTagShellTool::ToggleTag(bool MoveNext) {
  Refresh();
  if (!Active())
    return;
  // Uses the same zero test as SetTag, so the requested state differs from the present one and
  // SetTag goes on to write.
  SetTag(FDataSet->FieldByName(FTagFieldName)->AsFloat() == 0, SendEvents);
  if (MoveNext)
    FDataSet->Next();
}

void TTagShellTool::SetAll(bool Tag) {
  Refresh();
  if (!Active())
    return;
  TDataSet *DS = FDataSet;
  Send(Tag ? tecBeforeTagAll : tecBeforeUntagAll);
  // Each SetTag of the pass runs Refresh, which may change FDataSet. Putting DS back sends the
  // closing event to the data set that got the opening one.
  TScopeExit After([this, DS, Tag] {
    FDataSet = DS;
    Send(Tag ? tecAfterTagAll : tecAfterUntagAll);
  });
  TDetailDataSetList Details;
  CloseDetailDataSets(DS, false, Details);
  TScopeExit Reopen([DS, &Details] { RestoreDetailDataSets(DS, Details); });
  FShell->SavePosition(true);
  // The scope guards run in reverse order, also on an exception: first the position is restored,
  // then the details reopen, and last the closing event goes out.
  TScopeExit Restore([this] { FShell->RestorePosition(); });
  for (DS->First(); !DS->Eof(); DS->Next())
    SetTag(Tag, false);
}

void TTagShellTool::TagAll() { SetAll(true); }

void TTagShellTool::UntagAll() { SetAll(false); }

// ---------------------------------------------------------------------------
// Server lookups

TLookupFieldFromServer::~TLookupFieldFromServer() { delete ConnectionDataSet; }

bool TLookupFieldFromServer::Fill(TDataSet *DataSet, TDataSet *Default) {
  DataSet->Close();
  QString Statement = SQL;
  if (Statement.isEmpty()) {
    QString Key = KeyField;
    // Schema "dbo" with key "ID" gives "dbo.ID". A schema that contains a dot is put in front
    // unchanged, so it has to bring its own closing dot, as in "dbo.T.".
    if (!Schema.isEmpty())
      Key = (Schema.contains(u'.') ? Schema : Schema + u'.') + KeyField;
    // A Null KeyValue turns into an IS NULL condition here.
    Statement = ReplaceSQLWhere(QStringLiteral("SELECT * FROM %1 ").arg(Table),
                                BuildFieldCondition(Key, KeyValue, QStringLiteral("="), u'\''));
  }
  if (ConnectSupport)
    ConnectSupport->SetDataSetSQL(DataSet, Statement);
  DataSet->Open();
  bool Found = false;
  if (TField *Key = DataSet->FindField(KeyField); Key && !DataSet->IsEmpty()) {
    // When the row the data set opens on already has the key, the search ends without moving.
    Found = VarCompareValue(Key->Value(), KeyValue) == vrEqual;
    if (!Found && DataSet->ForwardOnly()) {
      for (; !DataSet->Eof() && !Found; DataSet->Next())
        Found = VarCompareValue(Key->Value(), KeyValue) == vrEqual;
    } else if (!Found) {
      Found = DataSet->Locate(KeyField, KeyValue, {});
    }
  }
  // Target is a QPointer, so a target destroyed meanwhile reads as null and Default is used. With
  // neither, nothing is copied but the result still tells whether the key was found.
  TDataSet *Into = Target ? Target.data() : Default;
  if (Found && Into) {
    EditDataSet(Into);
    CopyFieldValuesByLists(DataSet, Into, SourceFields, DestFields);
  }
  return Found;
}

TLokupFieldsFromServerList::TLokupFieldsFromServerList(TPersistentDataSetShell *Shell) : FShell(Shell) {
  // Items are held as untyped pointers; the cast is what makes delete run the item's destructor,
  // which frees its ConnectionDataSet.
  ObjectDeleter = [](void *Obj) { delete static_cast<TLookupFieldFromServer *>(Obj); };
}

TLokupFieldsFromServerList::~TLokupFieldsFromServerList() { Clear(); }

TLookupFieldFromServer *TLokupFieldsFromServerList::AddLookup(const QString &FieldName) {
  // The item already under this name is deleted, so a pointer obtained for it earlier must not be
  // used afterwards.
  const int Old = IndexOf(FieldName);
  if (Old >= 0)
    Delete(Old);
  auto *Item = new TLookupFieldFromServer;
  Item->Shell = FShell;
  AddObject(FieldName, Item);
  return Item;
}

TLookupFieldFromServer *TLokupFieldsFromServerList::Find(const QString &FieldName) const {
  const int I = IndexOf(FieldName);
  return I >= 0 ? static_cast<TLookupFieldFromServer *>(Objects(I)) : nullptr;
}

// ---------------------------------------------------------------------------
// Local filters

TLocalFilterPersist::TLocalFilterPersist(TComponent *AOwner) : TJmInterfacedComponent(AOwner) {}

// Takes this filter off the shell's list before the object goes. Inside a destructor the
// ShellChanged call reaches this class's empty version, not a subclass's.
TLocalFilterPersist::~TLocalFilterPersist() { SetShell(nullptr); }

void TLocalFilterPersist::SetShell(TPersistentDataSetShell *Value) {
  if (Value == FShell)
    return;
  if (FShell) {
    FShell->RemoveLocalFilter(this);
    FShell->RemoveFreeNotification(this);
  }
  FShell = Value;
  if (Value) {
    Value->AddLocalFilter(this);
    Value->FreeNotification(this);
  }
  ShellChanged();
}

void TLocalFilterPersist::Notification(TComponent *AComponent, TOperation Operation) {
  TJmInterfacedComponent::Notification(AComponent, Operation);
  // Only the pointer is dropped. Going through SetShell would call RemoveLocalFilter on a shell
  // that is being destroyed.
  if (Operation == opRemove && AComponent == FShell)
    FShell = nullptr;
}

QString TLocalFilterPersist::CombinedText(const TPersistentDataSetShell *Shell) {
  QString Text;
  if (!Shell)
    return Text;
  // Active texts "A=1 or A=2" and "B=3" give "(A=1 or A=2) and (B=3)"; without the brackets the
  // "or" would bind differently.
  for (TLocalFilterPersist *Filter : Shell->LocalFilters())
    if (Filter->Active && !Filter->FilterText.isEmpty())
      Text = JoinNonEmpty(Text, u'(' + Filter->FilterText + u')', QStringLiteral(" and "));
  return Text;
}

void TLocalFilterPersist::Apply() {
  if (!FShell)
    return;
  FShell->AddLocalFilter(this);
  // Walks a copy of the list, so a Sync override that adds or removes filters does not upset the
  // loop.
  for (TLocalFilterPersist *Filter : std::vector<TLocalFilterPersist *>(FShell->LocalFilters()))
    Filter->Sync();
  TDataSet *DS = FShell->GetDataSet();
  if (!DS)
    return;
  // Built after the Sync calls, as an override may change its FilterText or Active.
  const QString Text = CombinedText(FShell);
  FShell->SavePosition(false);
  TScopeExit Restore([this] { FShell->RestorePosition(); });
  DS->SetFilter(Text);
  DS->SetFiltered(!Text.isEmpty());
}
