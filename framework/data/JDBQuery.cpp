/*
 * Runs MySQL queries with logging and a single retry, filters the changes a client data set sends
 * to the server, and keeps a detail data set in step with its master. In the detail,
 * SetCommandText names the parameters, master changes arrive at MasterChanged, and MasterRefresh
 * closes and reopens the data set; during that open FireEvent copies the master's values into the
 * parameters before OpenCursor runs. FActiveWanted remembers that the detail should be open while
 * an empty master keeps it closed. The preferences class keeps its values as rows found by name.
 */
#include "framework/data/JDBQuery.h"

#include "framework/data/JSqlAnalyser.h"
#include "framework/data/JDBErrorLog.h"
#include "framework/data/JSql.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/ColumnValues.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Scope.h"

#include <QRegularExpression>

namespace {

// A type added to the enumeration later counts as plain through the default branch.
bool IsPlainType(TFieldType Type) {
  switch (Type) {
  case ftUnknown:
  case ftAutoInc:
  case ftCursor:
  case ftADT:
  case ftArray:
  case ftReference:
  case ftDataSet:
    return false;
  default:
    return true;
  }
}

// ftAutoInc counts as an integer here although IsPlainType refuses it, so the negative-key check
// has to exclude it by name.
bool IsIntegerType(TFieldType Type) {
  return Type == ftSmallint || Type == ftInteger || Type == ftWord || Type == ftLargeint || Type == ftAutoInc;
}

bool IsNumericType(TFieldType Type) {
  return IsIntegerType(Type) || Type == ftFloat || Type == ftCurrency || Type == ftBCD || Type == ftFMTBcd;
}

} // namespace

// ---------------------------------------------------------------------------
// Query components

void TJmSQLDataSetQuery::OpenCursor(bool InfoQuery) {
  try {
    TMySQLQuery::OpenCursor(InfoQuery);
  } catch (Exception &E) {
    // Logged before the decision to retry, so a query that succeeds the second time still leaves
    // an entry.
    LogStatementError(SQL(), E.Message(), this);
    if (!IsConnectionLost(E))
      throw;
    // Once more on the new connection; its error is the caller's.
    TMySQLQuery::OpenCursor(InfoQuery);
  }
}

int64_t TJmSQLDataSetQuery::ExecSQL() {
  try {
    return TMySQLQuery::ExecSQL();
  } catch (Exception &E) {
    LogStatementError(SQL(), E.Message(), this);
    // Only EMySQLError carries an error code, so M is tested for null before the code is read;
    // other exceptions go straight to the caller.
    const auto *M = dynamic_cast<const EMySQLError *>(&E);
    // A statement that may have run on the server is never sent again.
    if (!M || StatementMayHaveRun(M->ErrorCode()) || !IsConnectionLost(E))
      throw;
    return TMySQLQuery::ExecSQL();
  }
}

void TJSQLDataSet::InternalInitFieldDefs() {
  // The inherited call fills FieldDefs, so it has to come before the loop.
  TMySQLQuery::InternalInitFieldDefs();
  if (ClearRequired)
    for (int I = 0; I < FieldDefs().Count(); ++I)
      FieldDefs()[I]->SetRequired(false);
}

bool TJSQLDataSet::CheckFieldCompatibility(TField *Field, TFieldDef *Def) {
  const TFieldType F = Field->DataType(), D = Def->DataType();
  auto IsBlob = [](TFieldType T) { return T == ftBlob || T == ftMemo || T == ftWideMemo; };
  if ((D == ftTimeStamp && F == ftDateTime) || IsBlob(D) || IsBlob(F)) {
    // A blob or memo on just one side is left to the inherited check. Two blob kinds, such as
    // ftMemo and ftBlob, go on to the lines below, where the definition changes and the field
    // stays as it is.
    if (IsBlob(D) != IsBlob(F) && !(IsBlob(D) && IsBlob(F)))
      return TMySQLQuery::CheckFieldCompatibility(Field, Def);
    Def->SetDataType(F);
    return true;
  }
  return TMySQLQuery::CheckFieldCompatibility(Field, Def);
}

// ---------------------------------------------------------------------------
// Provider

TJmDataSetProvider::TJmDataSetProvider(TComponent *AOwner) : TDataSetProvider(AOwner) {
  // A save whose answer to COMMIT is lost learns its outcome from its receipt.
  CommitReceiptTable = QStringLiteral("_apply_receipts");
  // Both rules of this provider hang on this event, so assigning another handler to
  // BeforeUpdateRecord switches them off.
  BeforeUpdateRecord = [this](TObject *, TDataSet *SourceDS, TClientDataSet *DeltaDS, TUpdateKind Kind,
                              bool &Applied) { HandleBeforeUpdateRecord(SourceDS, DeltaDS, Kind, Applied); };
}

void TJmDataSetProvider::HandleBeforeUpdateRecord(TDataSet *SourceDS, TClientDataSet *DeltaDS, TUpdateKind Kind,
                                                  bool &Applied) {
  // Inserts and deletes skip this filter. One field worth sending is enough to send the record, so
  // the loop stops at the first.
  if (NoApplyUnUpdateFields && Kind == ukModify) {
    bool Send = false;
    for (int I = 0; I < DeltaDS->FieldCount() && !Send; ++I) {
      // The delta's fields carry the client's settings (Tag, flags).
      const TField *F = DeltaDS->Fields()[I];
      const TField *S = SourceDS ? SourceDS->FindField(F->FieldName()) : nullptr;
      const bool Changed = (F->ProviderFlags() & pfInUpdate) && IsPlainType(F->DataType()) &&
                           !(S && S->ReadOnly()) && F->FieldKind() == fkData && !(F->ProviderFlags() & pfHidden) &&
                           F->Tag() != 1 && ColumnValues::Changed(F);
      // The field must be in the update twice over: by the delta field's own flags and by what
      // FlagsOf gives for its name.
      Send = Changed && (FlagsOf(F->FieldName()) & pfInUpdate);
    }
    if (!Send)
      Applied = true;
  }
  // Runs even when the filter above has set Applied, so a changed key still raises its error.
  if (CheckNegativeKeys && (Kind == ukModify || Kind == ukInsert) && !KeepNegativeKeyField.isEmpty()) {
    TField *F = DeltaDS->FindField(KeepNegativeKeyField);
    if (!F || !IsNumericType(F->DataType()) || F->DataType() == ftAutoInc)
      return;
    if (Kind == ukInsert) {
      // A key of -5 becomes 0; Null, 0 and positive keys stay as they are.
      if (!F->IsNull() && F->AsFloat() < 0) {
        DeltaDS->Edit();
        F->SetAsInteger(0);
        DeltaDS->Post();
      }
    } else if (ColumnValues::Changed(F)) {
      // The sign plays no part here: a change from 5 to 7 is refused just like one from -5 to 7.
      throw EUpdateError(QStringLiteral("The key field \"%1\" cannot be changed (%2 to %3)")
                             .arg(F->FieldName(), VarToStr(F->OldValue()), VarToStr(F->Value())),
                         0);
    }
  }
}

// ---------------------------------------------------------------------------
// Detail data set

QStringList MarkerFieldNames(const QString &CommandText) {
  // The pattern is tied to the end of the text, so just the comparison directly before the marker
  // counts. "t.a >= ?" gives a; in "a in (?, ?)" the second marker follows a comma and gives an
  // empty name.
  static const QRegularExpression Before(
      QStringLiteral("([A-Za-z_][A-Za-z0-9_$]*)`?\\s*(=|<>|!=|<=|>=|<|>|\\blike\\b|\\bin\\s*\\()\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  TParams Scratch;
  QStringList Names;
  for (const TParams::TPlace &P : Scratch.ParseSQL(CommandText, false)) {
    if (P.Position < 0)
      continue;
    // Only the text just before the marker matters (a bounded look back).
    const int From = std::max(0, P.Start - 200);
    // A marker at position 350 is matched against characters 150 to 349, one at 40 against 0 to
    // 39.
    const QRegularExpressionMatch M = Before.match(CommandText.mid(From, P.Start - From));
    Names << (M.hasMatch() ? M.captured(1) : QString());
  }
  return Names;
}

TJMasterDataLink::TJMasterDataLink(TDetailSQLClientDataSet *Detail) : TMasterDataLink(Detail), FDetail(Detail) {}

void TJMasterDataLink::ActiveChanged() {
  // The IsDestroying test keeps MasterChanged from working on a detail that is being torn down.
  if (!Active() && FDetail->ActiveWanted() && !FDetail->IsDestroying()) {
    FDetail->MasterChanged();
    return;
  }
  TMasterDataLink::ActiveChanged();
}

TDetailSQLClientDataSet::TDetailSQLClientDataSet(TComponent *AOwner)
    : TSQLClientDataSet(AOwner), FLink(std::make_unique<TJMasterDataLink>(this)) {
  // Done in the body because FMasterLinkFields is declared after FLink and so has no value yet
  // when the link is created.
  FLink->SetFieldNames(FMasterLinkFields);
  FLink->OnMasterChange = [this](TMasterDataLink *) { MasterChanged(); };
  FLink->OnMasterDisable = [this](TMasterDataLink *) { MasterChanged(); };
}

TDetailSQLClientDataSet::~TDetailSQLClientDataSet() {
  // The data set closes first, then the link lets go of its source, so no master event reaches a
  // destroyed detail.
  CloseOnDestroy();
  FLink->SetDataSource(nullptr);
}

TDataSet *TDetailSQLClientDataSet::MasterDataSet() const {
  return FMasterLinkSource ? FMasterLinkSource->DataSet() : nullptr;
}

void TDetailSQLClientDataSet::SetMasterLinkSource(TDataSource *Value) {
  // Climbs from master to master until one is not a detail. The check precedes the assignment, so
  // a refused source leaves the old link in place.
  for (TDataSource *S = Value; S && S->DataSet();) {
    TDataSet *D = S->DataSet();
    if (D == this)
      throw EDatabaseError(QStringLiteral("Circular datalinks are not allowed"));
    auto *Detail = qobject_cast<TDetailSQLClientDataSet *>(D);
    S = Detail ? Detail->MasterLinkSource() : nullptr;
  }
  FMasterLinkSource = Value;
  FLink->SetDataSource(Value);
}

void TDetailSQLClientDataSet::SetMasterLinkFields(const QString &Value) {
  FMasterLinkFields = Value;
  FLink->SetFieldNames(Value);
}

void TDetailSQLClientDataSet::SetCommandText(const QString &Value) {
  TSQLClientDataSet::SetCommandText(Value);
  // Cleared before the early returns, so the names of the previous statement do not stay beside
  // the new one.
  FDetailParams.ParamNames.clear();
  if (!Connection() || FParamsBusy)
    return;
  FParamsBusy = true;
  TScopeExit Done([this] { FParamsBusy = false; });
  // A nested select would name its markers after another table's fields.
  if (HasNestedSelect(Value))
    return;
  TParams Scratch;
  const std::vector<TParams::TPlace> Places = Scratch.ParseSQL(Value, false);
  const QStringList Names = MarkerFieldNames(Value);
  if (Names.isEmpty())
    return;
  // The types of the named fields, from the table itself.
  std::vector<TFieldType> Types(size_t(Names.size()), ftUnknown);
  try {
    const QString Table = GetTableNameFromSQL(Value);
    if (!Table.isEmpty()) {
      TMySQLQuery Probe;
      Probe.SetConnection(Connection());
      // Each part is quoted by itself: shop.orders has to become two identifiers, not one name
      // with a dot in it.
      QStringList Parts = Table.split(QLatin1Char('.'));
      for (QString &Part : Parts)
        Part = QuoteMySQLIdentifier(Part);
      // The condition is false for every row, so the probe brings column types without data. If it
      // fails, the error is dropped and the parameters still get names, but no new data types.
      Probe.SetSQL(QStringLiteral("select * from %1 where 0 = 1").arg(Parts.join(QLatin1Char('.'))));
      Probe.Open();
      for (qsizetype I = 0; I < Names.size(); ++I)
        if (const TField *F = Probe.FindField(Names[I]))
          Types[size_t(I)] = F->DataType() == ftWideString ? ftString : F->DataType();
    }
  } catch (...) {
  }
  int Marker = 0;
  for (const TParams::TPlace &P : Places) {
    if (P.Position < 0 || P.Position >= Params().Count())
      continue;
    TParam *Param = Params()[P.Position];
    // With "select * from items where order_id = ?" the parameter becomes order_id, the name
    // FireEvent later looks up among the master's fields.
    Param->SetName(Names[Marker]);
    if (Types[size_t(Marker)] != ftUnknown)
      Param->SetDataType(Types[size_t(Marker)]);
    ++Marker;
  }
  FDetailParams.ParamNames = Names;
}

void TDetailSQLClientDataSet::OpenCursor(bool InfoQuery) {
  if (!InfoQuery) {
    const TDataSet *M = MasterDataSet();
    // Without master records there is nothing to follow: the detail stays closed.
    if (!M || !M->Active() || M->IsEmpty())
      return;
  }
  TSQLClientDataSet::OpenCursor(InfoQuery);
}

void TDetailSQLClientDataSet::FireEvent(const TDataSetNotifyEvent &Event) {
  // The event is recognised by its address, so the member itself must be passed, not a copy.
  if (&Event == &BeforeOpen) {
    FActiveWanted = true;
    // Each parameter has its own try, so one that fails does not stop the others from being
    // filled.
    if (TDataSet *M = MasterDataSet(); M && M->Active())
      for (int I = 0; I < Params().Count(); ++I)
        try {
          if (const TField *F = M->FindField(Params()[I]->Name()))
            Params()[I]->SetValue(F->Value());
        } catch (...) {
        }
    RefreshPending = true;
  } else if (&Event == &BeforeClose && !FRefreshing) {
    // A close made by MasterRefresh does not get here, as it is no wish to stay closed.
    FActiveWanted = false;
  }
  TSQLClientDataSet::FireEvent(Event);
}

void TDetailSQLClientDataSet::MasterChanged() {
  if (!Active() && !FActiveWanted)
    return;
  TDataSet *M = MasterDataSet();
  if (!M) {
    Close();
    return;
  }
  // An inactive master empties the detail but does not close it, so the master's next opening
  // finds it active and refreshes it.
  if (!M->Active()) {
    if (Active())
      EmptyDataSet();
    return;
  }
  // While the master takes search keys, its fields hold those keys and not a record, so they must
  // not reach the parameters.
  if (M->State() == dsSetKey)
    return;
  // Deferred mode reads nothing here; the read waits for RefreshIfPending.
  if (DeferredRefresh) {
    RefreshPending = !M->ControlsDisabled();
    return;
  }
  RefreshPending = true;
  MasterRefresh();
}

void TDetailSQLClientDataSet::MasterRefresh() {
  // Since the controls are disabled further down, this test also stops a master event during the
  // reopening from starting a second refresh.
  if (ControlsDisabled())
    return;
  // A QPointer turns null when its object is destroyed, so dead frames are dropped before the test
  // for an empty list.
  std::erase_if(FFrames, [](const QPointer<QObject> &F) { return F.isNull(); });
  if (UseVisualControls && FFrames.empty())
    return;
  TDataSet *M = MasterDataSet();
  if (!M || !M->Active() || M->State() == dsSetKey)
    return;
  DisableControls();
  TScopeExit Enable([this] { EnableControls(); });
  FRefreshing = true;
  TScopeExit Refreshed([this] { FRefreshing = false; });
  InnerDataSet()->Close();
  Close();
  // Called between close and open, so the handler can act before the rows are read again.
  if (!M->IsEmpty() && DeferredRefresh && RefreshPending && OnMasterRefresh)
    OnMasterRefresh(this);
  RefreshPending = !Active();
  FActiveWanted = true;
  // With an empty master OpenCursor returns early and the data set stays closed; FActiveWanted
  // lets the next MasterChanged try again.
  Open();
}

void TDetailSQLClientDataSet::RefreshIfPending() {
  if ((Active() || FActiveWanted) && DeferredRefresh && RefreshPending && FMasterLinkSource)
    MasterRefresh();
}

void TDetailSQLClientDataSet::AddVisualControl(QObject *Frame) {
  if (!UseVisualControls || !Frame)
    return;
  for (const QPointer<QObject> &F : FFrames)
    if (F == Frame)
      return;
  FFrames.emplace_back(Frame);
  // Catches up on a read refused while no frame was registered; RefreshIfPending acts on it only
  // in deferred mode.
  if (TDataSet *M = MasterDataSet(); M && M->Active()) {
    RefreshPending = true;
    RefreshIfPending();
  }
}

void TDetailSQLClientDataSet::RemoveVisualControl(QObject *Frame) {
  // Once the last frame is gone, MasterRefresh reads nothing while UseVisualControls is set.
  std::erase_if(FFrames, [Frame](const QPointer<QObject> &F) { return F.isNull() || F == Frame; });
}

// ---------------------------------------------------------------------------
// Preferences in a client data set

TUpodobaniaCDS::TUpodobaniaCDS() : FData(std::make_unique<TClientDataSet>()) {
  struct TColumn {
    const char *Name;
    TFieldType Type;
    int Size;
  };
  static const TColumn Columns[] = {
      {"Name", ftString, 50},     {"Value", ftString, 250},  {"Type", ftInteger, 0},
      {"ValueList", ftMemo, 0},   {"ValueList2", ftString, 250}, {"EditType", ftInteger, 0},
      {"ValueMemo", ftMemo, 0},   {"ValueBlob", ftBlob, 0},  {"Adres", ftString, 38},
  };
  for (const TColumn &C : Columns)
    FData->FieldDefs().Add(QString::fromLatin1(C.Name), C.Type, C.Size, false);
  FData->CreateDataSet();
  // With the log merged and switched off, later edits change the rows directly and leave no change
  // history in the packet.
  FData->MergeChangeLog();
  FData->SetLogChanges(false);
}

TUpodobaniaCDS::~TUpodobaniaCDS() = default;

QString TUpodobaniaCDS::GetValue(const QString &Name) {
  // An unknown name gives an empty string, which matches SetValue: setting an empty value deletes
  // the row or creates none.
  if (FData->Locate(QStringLiteral("Name"), Variant(Name), {loCaseInsensitive}))
    return FData->FieldByName(QStringLiteral("Value"))->AsString();
  return QString();
}

void TUpodobaniaCDS::SetValue(const QString &Name, const QString &Value) {
  // The checks of the text form hold here too, so both forms keep the same rows.
  TUpodobaniaPersistent::SetValue(Name, Value);
  if (FData->Locate(QStringLiteral("Name"), Variant(Name), {loCaseInsensitive})) {
    if (Value.isEmpty()) {
      FData->Delete();
      return;
    }
    FData->Edit();
  } else {
    if (Value.isEmpty())
      return;
    FData->Append();
    FData->FieldByName(QStringLiteral("Name"))->SetAsString(Name);
  }
  // Both branches arrive here with the right row in an edit or insert state, so one assignment and
  // one Post serve both.
  FData->FieldByName(QStringLiteral("Value"))->SetAsString(Value);
  FData->Post();
}

QString TUpodobaniaCDS::GetStoredText() {
  // A pending edit is ended first, so the packet is not taken in the middle of a change.
  FData->CheckBrowseMode();
  FData->MergeChangeLog();
  return FData->XMLData();
}

void TUpodobaniaCDS::SetStoredText(const QString &Text) {
  try {
    FData->SetXMLData(Text);
    FData->CheckBrowseMode();
    FData->MergeChangeLog();
    // Loaded data gets the constructor's settings again, so edits after a load are not logged
    // either.
    FData->SetLogChanges(false);
  } catch (...) {
  }
}
