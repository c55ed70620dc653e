/*
 * Binds one data set to its sort agent, tag tool, checked values and lookups, and runs the common
 * operations on it. SetDataSet is the single way in and out of a binding and drives the attach and
 * detach hooks. Opening goes from OpenSQL through SetSQLOrDefault to Open, with errors kept in the
 * LastError members. Operations that walk or refilter the shell's own records pair SavePosition
 * with RestorePosition, which share one bookmark and one saved AutoCalcFields value. Several
 * virtual operations are empty here, so packet fetching and record refreshing take effect only in
 * classes that override them.
 */
#include "framework/data/JDataSetShell.h"

#include "framework/data/JDBIntf.h"
#include "framework/data/JDBSortAgent.h"
#include "framework/data/JShellTools.h"
#include "framework/data/JSql.h"
#include "framework/data/JSqlItems.h"
#include "framework/data/JmFields.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/MySQL.h"
#include "platform/data/ProviderSupport.h"
#include "platform/rtl/Scope.h"

#include <QRegularExpression>
#include <algorithm>

QString BookmarkToText(const TBookmark &Bookmark) { return QString::fromLatin1(Bookmark.toHex()); }

// Accepts whole pairs of hex digits only: "0A1F" gives two bytes, while "0A1" and an empty text
// are refused and leave Bookmark untouched. The pattern is needed because QByteArray::fromHex
// skips invalid characters instead of failing.
bool TextToBookmark(const QString &Text, TBookmark &Bookmark) {
  static const QRegularExpression Hex(QStringLiteral("^(?:[0-9A-Fa-f]{2})+$"));
  if (!Hex.match(Text).hasMatch())
    return false;
  Bookmark = QByteArray::fromHex(Text.toLatin1());
  return true;
}

TPersistentDataSetShell::TPersistentDataSetShell(TComponent *AOwner)
    : TJmInterfacedComponent(AOwner), FCheckedValues(std::make_unique<TArrayIN>()),
      FTagTool(new TTagShellTool(this)), FSortAgent(std::make_unique<TDBSortAgent>()) {
  FHelper = CreateHelper();
  if (FHelper)
    FHelper->setParent(this);
  FServerLookups = std::make_unique<TLokupFieldsFromServerList>(this);
}

TPersistentDataSetShell::~TPersistentDataSetShell() {
  FServerLookups.reset();
  // Walks a copy of the list, so a filter that leaves through RemoveLocalFilter during the loop
  // cannot invalidate the iteration.
  for (TLocalFilterPersist *Filter : std::vector<TLocalFilterPersist *>(FLocalFilters))
    Filter->SetShell(nullptr);
  FSortAgent.reset();
  delete FTagTool;
  FTagTool = nullptr;
  // The sort agent is already gone here, which is why DetachDataSet tests for it. In a destructor
  // this call reaches this class's DetachDataSet, not an override in a derived class.
  SetDataSet(nullptr);
  SetLinkedComponent(nullptr);
  FCheckedValues.reset();
  delete FHelper;
  FHelper = nullptr;
}

void TPersistentDataSetShell::SetLinkedComponent(TComponent *Value) {
  if (Value == FLinkedComponent)
    return;
  if (FLinkedComponent)
    FLinkedComponent->RemoveFreeNotification(this);
  FLinkedComponent = Value;
  if (Value)
    Value->FreeNotification(this);
}

void TPersistentDataSetShell::AddLocalFilter(TLocalFilterPersist *Filter) {
  // Null and a filter already in the list are ignored, so each filter is held once and a single
  // erase in RemoveLocalFilter is enough.
  if (Filter && std::find(FLocalFilters.begin(), FLocalFilters.end(), Filter) == FLocalFilters.end()) {
    FLocalFilters.push_back(Filter);
    Filter->FreeNotification(this);
  }
}

void TPersistentDataSetShell::RemoveLocalFilter(TLocalFilterPersist *Filter) {
  auto It = std::find(FLocalFilters.begin(), FLocalFilters.end(), Filter);
  if (It != FLocalFilters.end())
    FLocalFilters.erase(It);
}

void TPersistentDataSetShell::Notification(TComponent *AComponent, TOperation Operation) {
  TJmInterfacedComponent::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  // Going through SetDataSet, rather than just clearing the pointer, also takes the data set away
  // from the sort agent.
  if (AComponent == FDataSet)
    SetDataSet(nullptr);
  if (AComponent == FLinkedComponent)
    FLinkedComponent = nullptr;
  if (auto *Filter = qobject_cast<TLocalFilterPersist *>(AComponent))
    RemoveLocalFilter(Filter);
}

// ---------------------------------------------------------------------------
// Binding

void TPersistentDataSetShell::SetDataSet(TDataSet *Value) {
  // Setting the same data set again runs none of the hooks.
  if (Value == FDataSet)
    return;
  if (FDataSet) {
    // DetachDataSet runs while FDataSet still points to the old data set. AttachDataSet and
    // AfterDataSetBound run when it already points to the new one, and AfterDataSetBound comes
    // last so that it finds the attachment complete.
    DetachDataSet(FDataSet);
    FDataSet->RemoveFreeNotification(this);
  }
  FDataSet = Value;
  if (Value) {
    Value->FreeNotification(this);
    AttachDataSet(Value);
    AfterDataSetBound();
  }
}

void TPersistentDataSetShell::DetachDataSet(TDataSet *DataSet) {
  (void)DataSet;
  if (FSortAgent)
    FSortAgent->SetDataSet(nullptr);
}

void TPersistentDataSetShell::AttachDataSet(TDataSet *DataSet) {
  if (FSortAgent)
    FSortAgent->SetDataSet(DataSet);
}

// ---------------------------------------------------------------------------
// Navigation and fields

void TPersistentDataSetShell::First() {
  if (FDataSet)
    FDataSet->First();
}

void TPersistentDataSetShell::Next() {
  if (FDataSet)
    FDataSet->Next();
}

void TPersistentDataSetShell::Prior() {
  if (FDataSet)
    FDataSet->Prior();
}

bool TPersistentDataSetShell::IsEof() const { return !FDataSet || FDataSet->Eof(); }

bool TPersistentDataSetShell::HasRecords() const { return DataSetHasRecords(FDataSet); }

void TPersistentDataSetShell::Edit() {
  if (FDataSet && !IsDataSetEditing(FDataSet))
    FDataSet->Edit();
}

TField *TPersistentDataSetShell::FieldByName(const QString &Name) const {
  return FDataSet ? FDataSet->FieldByName(Name) : nullptr;
}

TField *TPersistentDataSetShell::FindField(const QString &Name) const {
  return FDataSet ? FDataSet->FindField(Name) : nullptr;
}

// ---------------------------------------------------------------------------
// Positions

QString TPersistentDataSetShell::SavePosition(bool SwitchOffAutoCalc) {
  if (!FDataSet)
    return QString();
  // Every call with a data set disables the controls once and RestorePosition enables them once,
  // so the two must be paired.
  FDataSet->DisableControls();
  if (SwitchOffAutoCalc) {
    // Only the first call records the setting. With AutoCalcFields on, a second SavePosition(true)
    // before the restore would otherwise record the False set by the first, and the calculation
    // would stay off.
    if (!AutoCalcSaved) {
      SavedAutoCalc = FDataSet->AutoCalcFields();
      AutoCalcSaved = true;
    }
    FDataSet->SetAutoCalcFields(false);
  }
  // There is one bookmark slot, so a nested save replaces the outer position. An inactive data set
  // stores an empty text, which RestorePosition treats as no bookmark.
  SavedBookmark = FDataSet->Active() ? BookmarkToText(FDataSet->GetBookmark()) : QString();
  return SavedBookmark;
}

bool TPersistentDataSetShell::RestorePosition() {
  if (!FDataSet)
    return false;
  // The local copy makes sure that the controls are enabled on the data set this call started
  // with, even if the shell is bound to another one meanwhile.
  TDataSet *DS = FDataSet;
  TScopeExit Enable([DS] { DS->EnableControls(); });
  bool Result = false;
  try {
    if (AutoCalcSaved) {
      DS->SetAutoCalcFields(SavedAutoCalc);
      AutoCalcSaved = false;
    }
    TBookmark Bookmark;
    if (DS->Active() && TextToBookmark(SavedBookmark, Bookmark) && DS->BookmarkValid(Bookmark)) {
      DS->GotoBookmark(Bookmark);
      Result = true;
    } else if (DS->Active()) {
      DS->First();
    }
  } catch (const std::exception &) {
    // An error may come after Result was prepared or from the move itself, so the answer is reset
    // before a last attempt to reach the first record.
    Result = false;
    try {
      if (DS->Active())
        DS->First();
    } catch (const std::exception &) {
      // Nothing more to do: the data set stays where it is.
    }
  }
  return Result;
}

void TPersistentDataSetShell::ToggleFiltered() {
  if (!FDataSet || !FDataSet->Active())
    return;
  // Changing the filter can hide the current record. RestorePosition then finds the bookmark
  // invalid and goes to the first record.
  SavePosition(false);
  TScopeExit Restore([this] { RestorePosition(); });
  FDataSet->SetFiltered(!FDataSet->Filtered());
}

// ---------------------------------------------------------------------------
// Keys

bool TPersistentDataSetShell::LocateKeyValues(const QString &KeyNames, const Variant &Values,
                                              TLocateOptions Options) {
  return FDataSet && FDataSet->Active() && FDataSet->Locate(KeyNames, Values, Options);
}

bool TPersistentDataSetShell::LocateKey(const Variant &Value) { return LocateKeyValues(KeyFieldNames, Value, {}); }

Variant TPersistentDataSetShell::GetKeyValue() const {
  if (!FDataSet || KeyFieldNames.isEmpty())
    return Null();
  // A single key field gives its plain value. Key fields such as "ID;LINE" give an array with one
  // element per field, in the order of GetFieldList.
  if (IsSingleKey())
    return FDataSet->FieldByName(KeyFieldNames)->Value();
  std::vector<Variant> Values;
  for (TField *F : FDataSet->GetFieldList(KeyFieldNames))
    Values.push_back(F->Value());
  return VarArrayOf(Values);
}

QString TPersistentDataSetShell::GetKeyCondition(const Variant &Value, QChar Quote) const {
  const Variant Key = VarIsNull(Value) || VarIsEmpty(Value) ? GetKeyValue() : Value;
  QString Out;
  // Only FromKey compares with ">="; both Equal and NewKey use "=". Conditions on several key
  // fields are joined with sjAnd.
  BuildKeyCondition(KeyFieldNames, Key, KeyMode == TKeyMode::FromKey ? QStringLiteral(">=") : QStringLiteral("="),
                    Out, Quote, GetFieldPrefix(TableAlias), sjAnd);
  return Out;
}

bool TPersistentDataSetShell::LocateKeyFetching(const Variant &Value) {
  // A Null or Empty key returns before any search, so the current record does not change.
  if (VarIsNull(Value) || VarIsEmpty(Value))
    return false;
  const bool ProviderEOF = GetProviderEOF();
  TScopeExit Restore([this, ProviderEOF] { SetProviderEOF(ProviderEOF); });
  // The provider is marked as finished during each LocateKey and gets its earlier flag back just
  // for the fetch.
  SetProviderEOF(true);
  bool Found = LocateKey(Value);
  // A fetch that brings nothing ends the search too: the provider may never
  // report its end.
  for (bool AtEnd = ProviderEOF; !Found && !AtEnd;) {
    SetProviderEOF(ProviderEOF);
    const int Fetched = FetchNextPacket();
    AtEnd = GetProviderEOF() || Fetched <= 0;
    SetProviderEOF(true);
    Found = LocateKey(Value);
  }
  if (!Found)
    First();
  return Found;
}

// ---------------------------------------------------------------------------
// Statement

void TPersistentDataSetShell::SetSQLOrDefault(const QString &Text) { SetSQL(Text.isEmpty() ? SQL : Text); }

QString TPersistentDataSetShell::GetSQL() { return GetSQLText(); }

void TPersistentDataSetShell::SetSQL(const QString &Text) {
  // Skips the assignment when the text is already in force. Without an inner data set in use
  // GetSQLText answers '', so any text except an empty one is passed on.
  if (Text != GetSQL())
    SetSQLText(Text);
}

QString TPersistentDataSetShell::GetSQLText() {
  if (UseInnerSQLDataSet && GetInnerSQLDataSet())
    return GetInnerSQLText();
  return QString();
}

void TPersistentDataSetShell::SetSQLText(const QString &Text) {
  // An inner data set in use takes the statement alone: ConnectSupport is not asked, even when the
  // inner one offers no IProviderSupport.
  TDataSet *Inner = UseInnerSQLDataSet ? GetInnerSQLDataSet() : nullptr;
  if (Inner) {
    if (auto *Provider = dynamic_cast<IProviderSupport *>(Inner))
      Provider->PSSetCommandText(Text);
    return;
  }
  if (ConnectSupport && FDataSet)
    ConnectSupport->SetDataSetSQL(FDataSet, Text);
}

// ---------------------------------------------------------------------------
// Checked records

Variant TPersistentDataSetShell::IdentityValue(TCheckMode Mode, const QString &FieldName) const {
  if (!FDataSet)
    return Null();
  switch (Mode) {
  case TCheckMode::Key: return GetKeyValue();
  case TCheckMode::Bookmark: return Variant(BookmarkToText(FDataSet->GetBookmark()));
  // Serves the Field mode; ChangeCheck and IsRecordChecked handle Tag before they come here. A
  // field that does not exist gives Null.
  default: {
    TField *F = FDataSet->FindField(FieldName);
    return F ? F->Value() : Null();
  }
  }
}

// The sign of Change selects the action: positive checks, negative unchecks, zero toggles. Tag
// mode hands everything to the tag tool, including the move to the next record, and leaves
// FCheckedValues alone.
void TPersistentDataSetShell::ChangeCheck(TCheckMode Mode, const QString &FieldName, bool MoveNext, int Change) {
  if (!FDataSet)
    return;
  if (Mode == TCheckMode::Tag) {
    if (Change > 0)
      FTagTool->TagRecord(MoveNext);
    else if (Change < 0)
      FTagTool->UntagRecord(MoveNext);
    else
      FTagTool->ToggleTag(MoveNext);
    return;
  }
  const Variant V = IdentityValue(Mode, FieldName);
  if (Change > 0)
    FCheckedValues->AddValue(V);
  else if (Change < 0)
    FCheckedValues->Remove(V);
  else if (TArrayIN::HasValue(V))
    FCheckedValues->Toggle(V);
  // The move happens even when the toggle was skipped for lack of a value, so a loop over the
  // records still advances.
  if (MoveNext)
    FDataSet->Next();
}

void TPersistentDataSetShell::CheckRecord(TCheckMode Mode, const QString &FieldName, bool MoveNext) {
  ChangeCheck(Mode, FieldName, MoveNext, 1);
}

void TPersistentDataSetShell::UncheckRecord(TCheckMode Mode, const QString &FieldName, bool MoveNext) {
  ChangeCheck(Mode, FieldName, MoveNext, -1);
}

void TPersistentDataSetShell::ToggleRecordCheck(TCheckMode Mode, const QString &FieldName, bool MoveNext) {
  ChangeCheck(Mode, FieldName, MoveNext, 0);
}

void TPersistentDataSetShell::CheckAllRecords(TCheckMode Mode, const QString &FieldName) {
  if (!FDataSet)
    return;
  if (Mode == TCheckMode::Tag) {
    FTagTool->TagAll();
    return;
  }
  // Automatic calculation is off during the walk and comes back with the position, also when a
  // record throws.
  SavePosition(true);
  TScopeExit Restore([this] { RestorePosition(); });
  // The loop has no step of its own: the True passed as MoveNext is what advances it, and with
  // False it would not end.
  for (FDataSet->First(); !FDataSet->Eof();)
    CheckRecord(Mode, FieldName, true);
}

void TPersistentDataSetShell::UncheckAllRecords(TCheckMode Mode, const QString &FieldName) {
  if (!FDataSet)
    return;
  if (Mode == TCheckMode::Tag) {
    FTagTool->UntagAll();
    return;
  }
  SavePosition(true);
  TScopeExit Restore([this] { RestorePosition(); });
  for (FDataSet->First(); !FDataSet->Eof();)
    UncheckRecord(Mode, FieldName, true);
}

bool TPersistentDataSetShell::IsRecordChecked(TCheckMode Mode, const QString &FieldName) const {
  if (!FDataSet)
    return false;
  if (Mode != TCheckMode::Tag)
    return FCheckedValues->IndexOf(IdentityValue(Mode, FieldName)) >= 0;
  // Tag mode looks at the record itself: a missing field, an empty text or a zero counts as
  // unchecked, a value of 1 as checked. The empty text is tested before the conversion to a
  // number.
  TField *F = FDataSet->FindField(FieldName);
  return F && !F->AsString().isEmpty() && F->AsFloat() != 0;
}

void TPersistentDataSetShell::ForEachRecord(TDataSet *DataSet, const TRecordCallback &Callback) {
  if (!Callback)
    return;
  TDataSet *DS = DataSet ? DataSet : FDataSet;
  if (!DS || !DS->Active())
    return;
  // The position is kept in a local variable, not in SavedBookmark, so Callback may itself use
  // SavePosition and RestorePosition.
  const TBookmark Position = SaveDataSetPosition(DS, false);
  TScopeExit Restore([DS, &Position] { RestoreDataSetPosition(DS, Position); });
  bool Stop = false;
  for (DS->First(); !DS->Eof() && !Stop; DS->Next()) {
    // Skip starts afresh for each record, so one skipped record does not affect the next. After
    // Stop the data set still moves once before the loop ends, and the restore undoes that.
    bool Skip = false;
    SkipRecord(Skip, DS);
    if (!Skip)
      Callback(Stop, DS);
  }
}

void TPersistentDataSetShell::SkipRecord(bool &Skip, TDataSet *DataSet) {
  (void)DataSet;
  Skip = false;
}

// ---------------------------------------------------------------------------
// Tag table

namespace {

// A name with other characters, such as my-table, is put in backticks, and a backtick inside it is
// doubled, as MySQL requires.
QString IdentifierText(const QString &Name) {
  static const QRegularExpression Plain(QStringLiteral("^[A-Za-z0-9_]+$"));
  if (Plain.match(Name).hasMatch())
    return Name;
  QString Quoted = Name;
  Quoted.replace(u'`', QStringLiteral("``"));
  return u'`' + Quoted + u'`';
}

} // namespace

QString TPersistentDataSetShell::GetTagTableName() {
  if (!TagTableName.isEmpty())
    return TagTableName;
  // Only the part after the last dot is used, so a statement on shop.orders gives
  // temp_checked_orders. The computed name is not stored here; a preset TagTableName is returned
  // as it stands, without quoting.
  const QString Table = GetTableNameFromSQL(QString());
  return IdentifierText(QStringLiteral("temp_checked_") + Table.section(u'.', -1));
}

void TPersistentDataSetShell::CreateTagTable() {
  // The statement has no IF NOT EXISTS, so an existing table of this name must be dropped with
  // DropTagTable first. MySQL shows a temporary table only to the connection that made it, and the
  // unique key admits each GUID once.
  const QString Name = GetTagTableName();
  if (ConnectSupport)
    ConnectSupport->ExecSQL(
        QStringLiteral("create temporary table %1 (GUID varchar(38) NOT NULL  default '',UNIQUE KEY GUID (GUID));")
            .arg(Name),
        false);
  // Storing the name lets DropTagTable find the same table after the shell's statement has
  // changed.
  TagTableName = Name;
}

void TPersistentDataSetShell::DropTagTable() {
  if (ConnectSupport)
    ConnectSupport->ExecSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(GetTagTableName()), false);
}

// ---------------------------------------------------------------------------
// Opening

void TPersistentDataSetShell::Open() {
  if (!FDataSet)
    return;
  TDataSet *Inner = GetInnerSQLDataSet();
  // Fields are cloned only while the inner data set has none, but the field settings are copied on
  // each such open. Both steps come before the data set is opened.
  if (RebuildFieldsOnOpen && UseInnerSQLDataSet && Inner) {
    if (Inner->FieldCount() == 0)
      CloneFields(Inner, FDataSet, Inner);
    CopyFieldSettings(FDataSet, Inner, false);
  }
  FDataSet->Open();
}

void TPersistentDataSetShell::Close() {
  if (FDataSet)
    FDataSet->Close();
}

int TPersistentDataSetShell::OpenOrFetchSQL(const QString &Text) {
  if (!FDataSet)
    return 0;
  if (FDataSet->Active()) {
    SetSQLOrDefault(Text);
    // Clears the finished flag left by the previous statement so that the fetch can ask for rows
    // of the new one.
    SetProviderEOF(false);
    return FetchNextPacket();
  }
  OpenSQL(Text);
  // OpenSQL may have absorbed an error, so a 0 can mean a failed open as well as an empty result;
  // LastErrorCode tells them apart.
  return DataSetHasRecords(FDataSet) ? FDataSet->RecordCount() : 0;
}

void TPersistentDataSetShell::OpenSQL(const QString &Text) {
  // Cleared first, so that 0 and an empty text afterwards mean that this open succeeded.
  LastErrorCode = 0;
  LastErrorText.clear();
  try {
    SetSQLOrDefault(Text);
    // The handlers go from specific to general: EMySQLError comes first because the others record
    // just -1 and would lose the server's number. Each one stores the error before it rethrows, so
    // the members are filled in either case.
    Open();
  } catch (const EMySQLError &E) {
    LastErrorCode = E.ErrorCode();
    LastErrorText = E.Message();
    if (!AbsorbOpenErrors)
      throw;
  } catch (const Exception &E) {
    LastErrorCode = -1;
    LastErrorText = E.Message();
    if (!AbsorbOpenErrors)
      throw;
  } catch (const std::exception &E) {
    LastErrorCode = -1;
    LastErrorText = QString::fromLocal8Bit(E.what());
    if (!AbsorbOpenErrors)
      throw;
  }
}

void TPersistentDataSetShell::RefreshKeepingDetails() {
  if (!FDataSet)
    return;
  TDetailDataSetList Details;
  CloseDetailDataSets(FDataSet, false, Details);
  // The detail data sets are restored even when the refresh throws.
  TScopeExit Reopen([this, &Details] { RestoreDetailDataSets(FDataSet, Details); });
  RefreshDataSet(FDataSet);
}

bool TPersistentDataSetShell::TryRefreshRecord() {
  try {
    RefreshRecord();
    return true;
  } catch (const std::exception &) {
    // An error raised by RevertRecord itself is not caught and reaches the caller.
    RevertRecord();
    return false;
  }
}

TField *TPersistentDataSetShell::GetIndexField(int Index) {
  (void)Index;
  return nullptr;
}

void TPersistentDataSetShell::SetIndexField(int Index, TField *Field) {
  (void)Index;
  (void)Field;
}

bool TPersistentDataSetShell::FindKeyText(const QString &Key, QString &Text) {
  // Text is filled whether or not the key was found, from the first index field of the record the
  // data set then stands on. Here GetIndexField answers nil and FindKey False, so the result is
  // False with an empty text.
  const bool Found = FindKey({Variant(Key)});
  TField *F = GetIndexField(0);
  Text = F ? F->AsString() : QString();
  return Found;
}

void TPersistentDataSetShell::CancelEdits() {
  if (IsDataSetEditing(FDataSet))
    FDataSet->Cancel();
}

void TPersistentDataSetShell::PostEdits() {
  if (IsDataSetEditing(FDataSet))
    FDataSet->Post();
}

// Works on the statement in force and does not fall back to the stored SQL when that is empty,
// unlike GetTableNameFromSQL.
QString TPersistentDataSetShell::GetTableName() { return ::GetTableNameFromSQL(GetSQL()); }

QString TPersistentDataSetShell::GetTableNameFromSQL(const QString &Text) {
  // The leading :: selects the free function; without it the method would call itself.
  return ::GetTableNameFromSQL(Text.isEmpty() ? SQL : Text);
}

// ---------------------------------------------------------------------------
// Server lookups

void TPersistentDataSetShell::FillLookupFieldFromServer(TField *Field, bool Fill) {
  // Item is nil when Fill is off, Field is nil or no lookup is registered for the field. Both
  // hooks still run then, but Allow and the data set chosen by the first are ignored.
  TLookupFieldFromServer *Item = Fill && Field ? FServerLookups->Find(Field->FieldName()) : nullptr;
  if (!Item) {
    TDataSet *None = nullptr;
    bool Allow = true;
    BeforeServerLookup(Field, nullptr, Allow, None);
    AfterServerLookup(Field, nullptr, FDataSet);
    return;
  }
  TDataSet *DataSet = Item->AssignedDataSet;
  // An assigned data set is used first; otherwise the item's connection data set, which is created
  // once and then reused.
  if (!DataSet) {
    if (!Item->ConnectionDataSet && ConnectSupport)
      Item->ConnectionDataSet = ConnectSupport->CreateClientDataSet();
    DataSet = Item->ConnectionDataSet;
  }
  bool Allow = true;
  // The hook can replace DataSet or refuse the fill through Allow. Its choice is kept as
  // AssignedDataSet only when the fill goes ahead, and later calls then start from it.
  BeforeServerLookup(Field, Item, Allow, DataSet);
  if (Allow && DataSet) {
    Item->AssignedDataSet = DataSet;
    // Cleared before Fill, so that a target found afterwards was set during this fill and is not
    // left from an earlier one.
    Item->Target = nullptr;
    Item->KeyValue = Field->Value();
    Item->Fill(DataSet, FDataSet);
  }
  // Runs after a refused fill too. Without a target the shell's own data set is reported as the
  // one filled.
  AfterServerLookup(Field, DataSet, Item->Target ? Item->Target.data() : FDataSet);
}
