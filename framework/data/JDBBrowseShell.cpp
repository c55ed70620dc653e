/*
 * Builds, marks, opens and refreshes the statement behind a browsed data set, and runs the insert,
 * edit, delete and save steps on its records. A refresh starts again from the base SQL, adds
 * filter and status conditions, and then either fetches changes by time or opens in full. SQLState
 * remembers how the text was built, OpenSQL turns that into trailing comments, and the next
 * refresh reads them back from LastOpenedSQL to see whether the statement changed. Cancelled and
 * SaveRefused are shared flags, tested again between steps so that a hook can stop the work. Scope
 * guards carry the closing notices and flag resets, so these also happen when a step raises.
 */
#include "framework/data/JDBBrowseShell.h"

#include "framework/core/JClasses.h"
#include "framework/core/JSysInfo.h"
#include "framework/core/JSysUtils.h"
#include "framework/core/JTempFolder.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JDBRights.h"
#include "framework/data/JDBUtils.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSql.h"
#include "platform/data/Fields.h"
#include "platform/data/ProviderSupport.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ReplacingFileStream.h"
#include "platform/rtl/Scope.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

// The fallback for shells whose FilterEditorOwner gives no editor. ShowFilterDialog takes its own
// reference before using it.
std::shared_ptr<IFiltersEditor> FiltersEditor;

namespace {

// MarkedSQL writes this marker ahead of its other comments and SQLUnchanged searches for it, so
// both must use the same text.
const QString BeforeFilterMarker = QStringLiteral("/* Data_PrepareSQLBeforeFilter */");
const QString AfterFilterMarker = QStringLiteral("/* Data_PrepareSQLAfterFilter */");

// Leading blanks stay. Only the end matters, because MarkedSQL puts a blank between the statement
// and its first comment.
QString TrimRight(const QString &Text) {
  qsizetype End = Text.size();
  while (End > 0 && Text.at(End - 1).isSpace())
    --End;
  return Text.left(End);
}

// Null and unassigned both count as "no key given".
bool HasValue(const Variant &V) { return !VarIsNull(V) && !VarIsEmpty(V); }

// Writes the statement as one line; a failure to write costs nothing but the
// debug copy.
void WriteDebugCopy(const QString &SQL) {
  try {
    // The copy is needed because replace works in place. A CR LF pair becomes two blanks, which
    // leaves the meaning of the SQL alone unless it holds a line comment.
    const QByteArray Bytes = QString(SQL).replace(u'\r', u' ').replace(u'\n', u' ').toUtf8();
    TReplacingFileStream::SaveBytes(BrowseShellDebugFileName(), Bytes.constData(), Bytes.size());
  } catch (const Exception &) {
    // The private folder was refused, or the copy could not be written: no copy.
  }
}

} // namespace

QString SQLCommentText(const QString &Text) { return QString(Text).replace(QStringLiteral("*/"), QStringLiteral("* /")); }

QString BrowseShellDebugFileName() {
  return QDir(PrivateTempFolder()).filePath(QStringLiteral("_DataSetBrowseShellSql.txt"));
}

TPersistentDataSetBrowseShell::TPersistentDataSetBrowseShell(TComponent *AOwner) : TPersistentDataSetShell(AOwner) {}

TPersistentDataSetBrowseShell::~TPersistentDataSetBrowseShell() {
  // Walks a copy, since RemoveListener erases from FListeners. Removing each one also withdraws
  // the free notification that AddListener asked for.
  for (TComponent *L : std::vector<TComponent *>(FListeners))
    RemoveListener(L);
}

// ---------------------------------------------------------------------------
// Listeners and notices

void TPersistentDataSetBrowseShell::AddListener(TComponent *Listener) {
  // Nil and repeated listeners are ignored, so each is held once. The free notification brings a
  // listener's destruction to Notification, which drops the pointer.
  if (Listener && std::find(FListeners.begin(), FListeners.end(), Listener) == FListeners.end()) {
    FListeners.push_back(Listener);
    Listener->FreeNotification(this);
  }
}

void TPersistentDataSetBrowseShell::RemoveListener(TComponent *Listener) {
  auto It = std::find(FListeners.begin(), FListeners.end(), Listener);
  if (It == FListeners.end())
    return;
  FListeners.erase(It);
  Listener->RemoveFreeNotification(this);
}

void TPersistentDataSetBrowseShell::Notification(TComponent *AComponent, TOperation Operation) {
  TPersistentDataSetShell::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  // The listener is being destroyed, so only the pointer is erased; NotifyListeners would
  // otherwise call into a dead object.
  FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), AComponent), FListeners.end());
}

void TPersistentDataSetBrowseShell::SendNotify(TShellMessage Message) {
  if (OnNotify)
    OnNotify(this, Message);
  if (NotifyWindow) {
    // The event lives on the stack and is therefore delivered before returning. Posting it would
    // leave the queue with a dangling pointer.
    TShellNotifyEvent Event(Message, this);
    // Without an application object Qt delivers no event: hand it over directly.
    if (QCoreApplication::instance())
      QCoreApplication::sendEvent(NotifyWindow, &Event);
    else
      NotifyWindow->event(&Event);
  }
}

void TPersistentDataSetBrowseShell::NotifyListeners(const QString &Text) {
  // A copy again: a listener may register or unregister others while it is being told. Those
  // without IGUIPresent are passed over.
  for (TComponent *L : std::vector<TComponent *>(FListeners))
    if (auto *Present = dynamic_cast<IGUIPresent *>(L))
      Present->NotifyPresent(Text);
}

// ---------------------------------------------------------------------------
// Descriptions

void TPersistentDataSetBrowseShell::GetDataSetInfo(TDataSet *DataSet, TDataSetInfo &Info) {
  if (DataSetHasRecords(DataSet)) {
    // A format supplied by the caller is kept and has to accept one integer. The default turns 12
    // records into "Liczba pozycji 12".
    if (Info.CountFormat.isEmpty())
      Info.CountFormat = QStringLiteral("Liczba pozycji %d");
    Info.RecordCount = DataSet->RecordCount();
    Info.CountText = Format(Info.CountFormat, {Info.RecordCount});
  } else {
    Info.RecordCount = 0;
    Info.CountText = QStringLiteral("(Brak danych)");
  }
}

void TPersistentDataSetBrowseShell::GetSortDescription(TDataSet *DataSet, const QString &FieldNames, bool Ascending,
                                                       QString &Text) {
  // Text keeps what the caller put there when there is no data set or none of the names is a field
  // of it.
  if (!DataSet)
    return;
  for (const QString &Name : FieldNames.split(u';', Qt::SkipEmptyParts))
    if (TField *F = DataSet->FindField(Name.trimmed()))
      Text = QStringLiteral("Sortowanie wg pola \"%1\" (%2)")
                 .arg(F->DisplayLabel(), Ascending ? QStringLiteral("rosnąco") : QStringLiteral("malejąco"));
}

void TPersistentDataSetBrowseShell::DescribeDataSet(TDataSet *DataSet, const QString &FieldNames, bool Ascending,
                                                    TDataSetInfo &Info) {
  // Must come first, because it fills the CountText used below.
  GetDataSetInfo(DataSet, Info);
  QString Sort;
  GetSortDescription(DataSet, FieldNames, Ascending, Sort);
  // All four values go in through one arg call, so a "%1" inside a caption or filter text is not
  // expanded. Without a sort its line is simply blank.
  Info.Description = QStringLiteral("\"%1\"\r\n\r\n%2\r\n%3\r\n%4  ")
                         .arg(Info.Caption, Info.CountText, Sort, GetFilterDescription());
}

QString TPersistentDataSetBrowseShell::GetFilterDescription() {
  // No container gives an empty text, while a container with nothing to describe gives "(brak
  // filtru)". A lone line break counts as nothing.
  if (!FilterContainer)
    return QString();
  const QString Text = FilterContainer->Filters()->GetFiltersDescription();
  if (Text.isEmpty() || Text == QStringLiteral("\r\n"))
    return QStringLiteral("(brak filtru)");
  return QStringLiteral("Filtr:\r\n") + Text;
}

// ---------------------------------------------------------------------------
// Incremental refresh

QString TPersistentDataSetBrowseShell::TimeFieldName() const {
  // Cuts at the last dot: "db.t.stamp" gives "stamp". A dot in first position is not taken as a
  // qualifier, and the name is returned whole.
  const qsizetype Dot = TimeField.lastIndexOf(u'.');
  return Dot > 0 ? TimeField.mid(Dot + 1) : TimeField;
}

bool TPersistentDataSetBrowseShell::HasTimeField() const {
  // The data set must really carry the column, not just have it configured; otherwise there is
  // nothing to compare times on.
  const QString Name = TimeFieldName();
  return !Name.isEmpty() && GetDataSet() && GetDataSet()->FindField(Name);
}

QString TPersistentDataSetBrowseShell::TimeColumn() const {
  // Unquoted, LOCALTIME is an SQL function giving the current time, so the bare name is quoted to
  // mean the column. A qualified name such as "t.localtime" does not match and passes as it is.
  return TimeField.compare(QStringLiteral("LOCALTIME"), Qt::CaseInsensitive) == 0 ? QStringLiteral("`localtime`")
                                                                                  : TimeField;
}

void TPersistentDataSetBrowseShell::ResetMaxTime() {
  // Cleared before the query, so that a failed read leaves 0 and not the time of an earlier
  // statement.
  MaxTime = 0;
  if (HasTimeField())
    ComputeMaxTime();
}

void TPersistentDataSetBrowseShell::ComputeMaxTime() {
  if (!ConnectSupport)
    return;
  // The alias may be kept with its dot, as in "t.", but the FROM clause needs it bare.
  QString Alias = TableAlias;
  Alias.remove(u'.');
  // Asks for the newest time of the whole table; the filters of the browsed statement are not
  // applied here.
  const QString Statement = QStringLiteral("SELECT MAX(%1) as maxtime FROM %2 %3")
                                .arg(TimeColumn(), GetTableNameFromSQL(QString()), Alias);
  Variant Value;
  if (!ConnectSupport->TryGetValue(Statement, QStringLiteral("maxtime"), Value, nullptr))
    return;
  // A value that arrives as a date is used directly. Other forms are read as text below.
  if (VarType(Value) == varDate) {
    MaxTime = Value.AsDateTime();
    return;
  }
  // An SQL time stamp, whichever separators its date carries.
  static const QRegularExpression Stamp(
      QStringLiteral("^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?"));
  // Missing time parts are captured empty and toInt makes them 0: "2020-3-5 7:04" is read as
  // 07:04:00, a date alone as midnight. The pattern is open at its end, so fractions of a second
  // are dropped. A date that cannot exist fails to encode and leaves MaxTime as it was.
  const QRegularExpressionMatch M = Stamp.match(VarToStr(Value));
  TDateTime Read = 0;
  if (M.hasMatch() && TryEncodeDateTime(M.captured(1).toInt(), M.captured(2).toInt(), M.captured(3).toInt(),
                                        M.captured(4).toInt(), M.captured(5).toInt(), M.captured(6).toInt(), 0, Read))
    MaxTime = Read;
}

QString TPersistentDataSetBrowseShell::TimeCondition() const {
  // A TimeField that already names its table gets no second prefix.
  const QString Prefix = TimeField.contains(u'.') ? QString() : GetFieldPrefix(TableAlias);
  // The text stops at whole seconds, so ">=" takes in records stamped in the same second as
  // MaxTime. With ">" a later change within that second could be missed; the price is that known
  // records come again.
  return BuildFieldCondition(Prefix + TimeColumn(), FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), MaxTime),
                             QStringLiteral(">="), u'\'');
}

void TPersistentDataSetBrowseShell::ComputeMaxTimeLocally() {
  const QString Name = TimeFieldName();
  if (!HasTimeField())
    return;
  // Only raises MaxTime: it starts from the value held, skips nulls and never lowers it.
  ForEachRecord(nullptr, [this, &Name](bool &, TDataSet *DS) {
    TField *F = DS->FieldByName(Name);
    if (!F->IsNull() && F->AsDateTime() > MaxTime)
      MaxTime = F->AsDateTime();
  });
}

bool TPersistentDataSetBrowseShell::SQLUnchanged() const {
  const qsizetype At = LastOpenedSQL.indexOf(BeforeFilterMarker);
  const QString Before = At < 0 ? QString() : TrimRight(LastOpenedSQL.left(At));
  return Before == TrimRight(SQL) && HasTimeField();
}

// ---------------------------------------------------------------------------
// Statement

QString TPersistentDataSetBrowseShell::GetBaseSQL() {
  // Asking for the base text also resets the state, so a caller that wants another state sets it
  // afterwards.
  SQLState = TSQLState::Base;
  return BaseSQL;
}

void TPersistentDataSetBrowseShell::ResetSQLToBase() {
  // This call leaves the state at Base; Reset has to be assigned after it or the "before" marker
  // would not be written.
  SQL = GetBaseSQL();
  SQLState = TSQLState::Reset;
}

void TPersistentDataSetBrowseShell::ApplyFiltersToSQL() {
  // Meant for one call per reset. A second one would add the same conditions again and turn
  // ResetFiltered into Filtered, losing the marker that SQLUnchanged needs.
  SQL = AddFiltersToSQL(SQL);
  SQLState = SQLState == TSQLState::Reset ? TSQLState::ResetFiltered : TSQLState::Filtered;
}

QString TPersistentDataSetBrowseShell::AddFiltersToSQL(const QString &Text) {
  QString Result = Text;
  if (FilterContainer) {
    // An empty condition is not added, so a container without active filters leaves the statement
    // unchanged.
    const QString Condition = FilterContainer->GetFiltersSQL();
    if (!Condition.isEmpty())
      Result = AddSQLCondition(Result, Condition, sjAnd);
  }
  // The status condition is independent of the filters and applies even without a container.
  // StatusNotZero chooses between records whose status differs from 0 and those where it equals 0.
  if (!StatusField.isEmpty())
    Result = AddSQLCondition(Result,
                             BuildFieldCondition(GetFieldPrefix(TableAlias) + StatusField, 0,
                                                 StatusNotZero ? QStringLiteral("<>") : QStringLiteral("="), u'\''),
                             sjAnd);
  return Result;
}

QString TPersistentDataSetBrowseShell::MarkedSQL(const QString &Text) const {
  QString Result = Text;
  // Base writes neither marker, Reset the first, Filtered the second and ResetFiltered both. All
  // comments are appended, never inserted, which keeps the statement before them intact for
  // comparison.
  if (SQLState == TSQLState::Reset || SQLState == TSQLState::ResetFiltered)
    Result += u' ' + BeforeFilterMarker + u' ';
  if (SQLState == TSQLState::Filtered || SQLState == TSQLState::ResetFiltered)
    Result += u' ' + AfterFilterMarker + u' ';
  if (UserRights)
    Result += QStringLiteral(" /* User ") + SQLCommentText(UserRights->GetUserText()) + QStringLiteral(" */ ");
  // Colons in the file time become dots ("14:05" gives "14.05"), since a colon in SQL text can be
  // taken for the start of a parameter.
  if (!ProgramVersion.FileVersion.isEmpty())
    Result += QStringLiteral(" /* ") + SQLCommentText(ProgramVersion.FileVersion) +
              QStringLiteral(" wersja z dnia ") +
              SQLCommentText(DateTimeToStr(ProgramVersion.FileDate).replace(u':', u'.')) + QStringLiteral(" */ ");
  if (GetDataSet())
    Result += QStringLiteral(" /* ") + SQLCommentText(GetDataSet()->Name()) + QStringLiteral(" */ ");
  return Result;
}

void TPersistentDataSetBrowseShell::OpenSQL(const QString &Text) {
  // The state describes one open only; left standing, it would put markers on the next statement.
  TScopeExit Reset([this] { SQLState = TSQLState::Base; });
  const QString Source = Text.isEmpty() ? SQL : Text;
  // Neither a text nor an SQL to open: the inherited method decides what that means, and nothing
  // is marked.
  if (Source.isEmpty()) {
    TPersistentDataSetShell::OpenSQL(Text);
    return;
  }
  if (ApplicationSupport && ApplicationSupport->IsDebuggerPresent())
    WriteDebugCopy(Source);
  const QString Marked = MarkedSQL(Source);
  // When the shell's own SQL is opened, the marked text is stored back into it, and OpenChecked
  // then copies it to LastOpenedSQL. An explicit Text is marked for this open only and leaves SQL
  // alone.
  if (Text.isEmpty()) {
    SQL = Marked;
    TPersistentDataSetShell::OpenSQL(QString());
  } else {
    TPersistentDataSetShell::OpenSQL(Marked);
  }
}

// ---------------------------------------------------------------------------
// Refresh and opening

void TPersistentDataSetBrowseShell::Refresh(bool AskFilters) {
  if (!GetDataSet())
    return;
  Cancelled = false;
  // Starting from the base keeps conditions of the previous refresh from piling up.
  ResetSQLToBase();
  if (AskFilters && ShowFilterDialog() != 0 && !SuppressFilterDialog) {
    // Returning here leaves the data set as it was, and no refresh notices are sent because
    // RefreshStart comes later.
    Cancelled = true;
    return;
  }
  if (NotifyFlags & snfRefresh)
    SendNotify(TShellMessage::RefreshStart);
  // Pairs RefreshStart with RefreshEnd even when the open raises.
  TScopeExit End([this] {
    if (NotifyFlags & snfRefresh)
      SendNotify(TShellMessage::RefreshEnd);
  });
  ApplyFiltersToSQL();
  // An unchanged statement keeps its records loaded, which OpenChecked requires for the refresh by
  // time.
  if (!SQLUnchanged())
    Close();
  RecordOperation = TRecordKind::None;
  if (!Cancelled) {
    OpenChecked();
    NotifyListeners(QStringLiteral("REFRESH"));
  }
}

int TPersistentDataSetBrowseShell::ShowFilterDialog() {
  // 0 means go on; any other result is a cancel for the caller. A handler replaces the built-in
  // dialog completely, and its Result is passed on as it stands.
  if (FilterContainer && OnFilterDialog) {
    int Result = 0;
    OnFilterDialog(this, Result);
    return Result;
  }
  // With no filters besides parameters there is nothing to ask, which counts as consent.
  if (!FilterContainer || FilterContainer->Filters()->CountNonParam() <= 0)
    return 0;
  IFiltersEditor *Editor = nullptr;
  std::shared_ptr<IFiltersEditor> Keep;
  if (FilterEditorOwner)
    Editor = dynamic_cast<IFiltersEditor *>(FilterEditorOwner.data());
  if (!Editor) {
    // The reference held in Keep keeps the shared editor alive during the dialog, even if the
    // global is replaced meanwhile.
    Keep = FiltersEditor;
    Editor = Keep.get();
  }
  // A missing editor is treated like a declined dialog, so a refresh that asks for filters stops.
  if (!Editor || !Editor->EditFilters(FilterContainer))
    return -1;
  if (FilterContainer->SaveProfileAfterDlg() && ProfileService) {
    if (GuiSupport)
      GuiSupport->SetProcessInfo(QStringLiteral("TPersistentDataSetBrowseShell.Filters_SaveCurrent;"), this);
    FilterContainer->SaveToStore(ProfileService.get());
  }
  return 0;
}

void TPersistentDataSetBrowseShell::OpenChecked() {
  TDataSet *DS = GetDataSet();
  if (!DS || Cancelled)
    return;
  // The question is put only when NoFilterWarning is on and filters exist but none is active.
  // Without GuiSupport the open goes ahead unasked.
  if (FilterContainer && NoFilterWarning && !FilterContainer->Filters()->IsEmptyOrActive() && GuiSupport &&
      !GuiSupport->Confirm(QStringLiteral("Nie został włączony żaden filtr! Czy kontynuować otwieranie karoteki?"),
                           false)) {
    // The guard below is not set up yet, so this exit clears Opening itself. LastOpenedSQL keeps
    // its previous value.
    Opening = false;
    return;
  }
  if (DBScreenCursor)
    DBScreenCursor->BeginBusy(TDBCursorKind::SQLWait);
  // LastOpenedSQL is taken on the way out, because OpenSQL puts the markers into SQL only while
  // opening.
  TScopeExit Always([this] {
    LastOpenedSQL = SQL;
    if (DBScreenCursor)
      DBScreenCursor->EndBusy();
    Opening = false;
  });
  // Runs ahead of the choice below, so its effects are in place for a refresh by time as well as
  // for a full open.
  ExecuteBeforeOpenSQL();
  if (SQLUnchanged() && DataSetHasRecords(DS)) {
    RefreshWithMaxTime();
  } else {
    // The time is read after the open because ResetMaxTime looks for the time field in the data
    // set.
    OpenSQL(QString());
    ResetMaxTime();
  }
}

void TPersistentDataSetBrowseShell::ExecuteBeforeOpenSQL() {
  const QString Text = GetBeforeOpenSQL();
  if (Text.isEmpty() || !ConnectSupport)
    return;
  try {
    ConnectSupport->ExecSQL(Text, false);
  } catch (const std::exception &) {
    // A preparatory statement may fail without stopping the open.
  }
}

void TPersistentDataSetBrowseShell::CloseIfAuto() {
  // With AutoOpen off this and OpenIfAuto do nothing, and record operations work on the data set
  // in whatever state the caller left it.
  if (AutoOpen)
    Close();
}

void TPersistentDataSetBrowseShell::OpenIfAuto() {
  if (AutoOpen)
    OpenChecked();
}

void TPersistentDataSetBrowseShell::OpenIfClosed() {
  // Goes through Refresh, so the statement is rebuilt with its filters and not just reopened.
  if (!GetDataSet() || !GetDataSet()->Active())
    Refresh(RefreshAskFilters);
}

void TPersistentDataSetBrowseShell::RefreshKeepingKey() {
  TDataSet *DS = GetDataSet();
  // The key is read before anything moves the cursor. The order then matters: save the position,
  // refresh, let KeepLocatedKey replace the saved bookmark, and restore from it when the guard
  // runs.
  const Variant Key = DS && DS->Active() ? GetKeyValue() : Variant();
  SavePosition(false);
  TScopeExit Restore([this] { RestorePosition(); });
  Refresh(true);
  KeepLocatedKey(Key);
}

void TPersistentDataSetBrowseShell::ReopenKeepingKey() {
  TDataSet *DS = GetDataSet();
  const Variant Key = DS && DS->Active() ? GetKeyValue() : Variant();
  SavePosition(false);
  TScopeExit Restore([this] { RestorePosition(); });
  // Closing first removes the loaded records and so forces a full open, even if the statement is
  // the same. The filter dialog is not shown.
  Close();
  Refresh(false);
  KeepLocatedKey(Key);
}

void TPersistentDataSetBrowseShell::KeepLocatedKey(const Variant &Key) {
  // The position to go back to is the record of the key, else the first: a
  // bookmark from before a reopen may name another record.
  SavedBookmark.clear();
  if (HasValue(Key) && LocateKey(Key) && GetDataSet())
    SavedBookmark = BookmarkToText(GetDataSet()->GetBookmark());
}

void TPersistentDataSetBrowseShell::RefreshByMode(int Mode, const TArrayIN *First, const TArrayIN *Second,
                                                  const TArrayIN *Third) {
  (void)First;
  (void)Second;
  (void)Third;
  // Mode comes as a plain number; values other than these three do nothing.
  switch (static_cast<TRefreshMode>(Mode)) {
  case TRefreshMode::ReopenKeepingKey: ReopenKeepingKey(); break;
  case TRefreshMode::RefreshKeepingKey: RefreshKeepingKey(); break;
  case TRefreshMode::WithMaxTime: RefreshWithMaxTime(); break;
  default: break;
  }
}

void TPersistentDataSetBrowseShell::SetRefreshMode(int Value, bool RefreshNow) {
  // Setting the mode already held does nothing at all, even when RefreshNow is given.
  if (Value == RefreshMode)
    return;
  RefreshMode = Value;
  if (!RefreshNow)
    return;
  // While this is set, a non-zero answer from ShowFilterDialog does not cancel the refresh. The
  // guard clears it even if the refresh raises.
  SuppressFilterDialog = true;
  TScopeExit Clear([this] { SuppressFilterDialog = false; });
  Refresh(RefreshAskFilters);
}

// ---------------------------------------------------------------------------
// Record operations

void TPersistentDataSetBrowseShell::DoBeforeRecordOperation() {
  if (OnBeforeRecordOperation)
    OnBeforeRecordOperation(this, RecordOperation);
}

void TPersistentDataSetBrowseShell::DoAfterRecordOperation() {
  if (OnAfterRecordOperation)
    OnAfterRecordOperation(this, RecordOperation);
}

bool TPersistentDataSetBrowseShell::OpenForRecord(const Variant &AKey, TRecordKind Kind) {
  TDataSet *DS = GetDataSet();
  if (!DS)
    return false;
  // A local copy, since preparing the key or drawing a new one may change it. LastKey holds the
  // requested key first and the final one further down.
  Variant Key = AKey;
  LastKey = Key;
  SavedChangesTotal = 0;
  Cancelled = false;
  Saved = false;
  RecordOperation = Kind;
  if (RestrictToKey) {
    ResetSQLToBase();
    PrepareRecordKey(Key);
    if (AskFiltersOnRecordOp && ShowFilterDialog() != 0 && !SuppressFilterDialog) {
      Cancelled = true;
      // Every way out from here on turns this back on, so a caller's false holds for one operation
      // only.
      NewKeyOnInsert = true;
      return false;
    }
    ApplyFiltersToSQL();
  }
  if (KeyMode == TKeyMode::FromKey || KeyMode == TKeyMode::NewKey) {
    // A new key is drawn only for inserts in NewKey mode. It has to precede the key condition, so
    // that the statement is restricted to the new key and not the one passed in.
    if (Kind == TRecordKind::Insert && KeyMode == TKeyMode::NewKey && NewKeyOnInsert)
      NewKeyValue(Key);
    if (RestrictToKey)
      SQL = AddSQLCondition(SQL, GetKeyCondition(Key, u'\''), sjAnd);
  }
  LastKey = Key;
  CloseIfAuto();
  bool Result = false;
  // Runs after success and after an exception alike. Result is worked out again after the handler,
  // because the handler may still cancel.
  auto After = [&] {
    Result = true;
    if (!Cancelled && CheckBrowseShellRights(this, false))
      DoAfterRecordOperation();
    Result = Result && !Cancelled;
    NewKeyOnInsert = true;
  };
  try {
    // Cancelled is tested anew after this hook and after the open, as either may set it. On a
    // cancel the later steps are skipped but the closing step still runs.
    if (CheckBrowseShellRights(this, true))
      DoBeforeRecordOperation();
    if (!Cancelled)
      OpenIfAuto();
    if (!Cancelled) {
      if (Kind == TRecordKind::Insert) {
        DS->Append();
        // The key is written only when it is a single field, as a composite value cannot go into
        // one column. Without RestrictToKey an empty key leaves the field alone.
        if (KeyMode == TKeyMode::NewKey && (RestrictToKey || HasValue(Key)) && IsSingleKey())
          DS->FieldByName(KeyFieldNames)->SetValue(Key);
      } else if (HasValue(Key)) {
        // A record that is not found cancels a delete, since the cursor would still stand on some
        // other record. With RestrictToKey the statement itself is already narrowed to the key.
        if (RestrictToKey)
          LocateKeyFetching(Key);
        else if (!LocateKey(Key) && Kind == TRecordKind::Delete)
          Cancelled = true;
      }
    }
  } catch (...) {
    After();
    throw;
  }
  After();
  return Result;
}

// A read-only shell answers -1 without touching the pending updates.
int TPersistentDataSetBrowseShell::ApplyChecked(int MaxErrors) { return ReadOnly ? -1 : ApplyUpdates(MaxErrors); }

void TPersistentDataSetBrowseShell::CancelChanges() {
  CancelUpdates();
  Saved = false;
}

int TPersistentDataSetBrowseShell::Save(int MaxErrors) {
  SaveRefused = false;
  Saved = false;
  LastSaveResult = 0;
  BeginUpdate();
  if (NotifyFlags & snfSaveCancel)
    SendNotify(TShellMessage::SaveStart);
  // Set up after BeginUpdate so that EndUpdate always matches it. It runs at return, when Saved
  // and LastSaveResult are already set for OnAfterSave to read.
  TScopeExit Always([this] {
    EndUpdate();
    if (OnAfterSave)
      OnAfterSave(this);
    AfterSave();
    if (NotifyFlags & snfSaveCancel)
      SendNotify(TShellMessage::SaveEnd);
  });
  int Result = 0;
  int Changes = 0;
  // A receiver of SaveStart may have refused already, and CanSave must not overwrite that.
  if (!SaveRefused)
    SaveRefused = !CanSave();
  if (SaveRefused) {
    Result = -1;
  } else {
    if (OnBeforeSave)
      OnBeforeSave(this);
    // OnBeforeSave has the last chance to refuse; Result then stays 0, but Saved remains false.
    if (!SaveRefused) {
      // Counted before applying, because applied changes leave the change log.
      Changes = GetChangeCount();
      Result = ApplyChecked(MaxErrors);
    }
  }
  // With MaxErrors 2, a result of 2 still counts as saved and 3 does not. With -1 only a result of
  // 0 does.
  LastSaveResult = Result;
  // -1 from a read-only shell never counts as saved.
  Saved = !SaveRefused && Result >= 0 && (MaxErrors == -1 ? Result == 0 : Result <= MaxErrors);
  if (Saved)
    SavedChangesTotal += Changes;
  return Result;
}

void TPersistentDataSetBrowseShell::CancelChangesWithEvents() {
  // Cancelling shares SaveRefused with Save: OnBeforeCancel can set it to keep the changes. The
  // notices are also the same SaveStart and SaveEnd.
  SaveRefused = false;
  Saved = false;
  if (NotifyFlags & snfSaveCancel)
    SendNotify(TShellMessage::SaveStart);
  TScopeExit Always([this] {
    if (OnAfterCancel)
      OnAfterCancel(this);
    AfterCancel();
    if (NotifyFlags & snfSaveCancel)
      SendNotify(TShellMessage::SaveEnd);
  });
  if (OnBeforeCancel)
    OnBeforeCancel(this);
  if (!SaveRefused)
    CancelChanges();
  Saved = false;
}

void TPersistentDataSetBrowseShell::ExecuteNavigation(TNavigationCode Code, bool &Handled) {
  TDataSet *DS = GetDataSet();
  if (!DS)
    return;
  // Assumed handled until the switch finds no case. Without a data set the caller's value is left
  // untouched.
  Handled = true;
  switch (Code) {
  case TNavigationCode::First: DS->First(); break;
  case TNavigationCode::Prior: DS->Prior(); break;
  case TNavigationCode::Next: DS->Next(); break;
  case TNavigationCode::Last: DS->Last(); break;
  case TNavigationCode::Edit: DS->Edit(); break;
  case TNavigationCode::Append: DS->Append(); break;
  case TNavigationCode::Delete: DS->Delete(); break;
  case TNavigationCode::Cancel: DS->Cancel(); break;
  case TNavigationCode::Post: PostEdits(); break;
  // This is the data set's own refresh: no statement is rebuilt and no filter dialog appears,
  // unlike the shell's Refresh.
  case TNavigationCode::Refresh: DS->Refresh(); break;
  case TNavigationCode::ToggleFiltered: ToggleFiltered(); break;
  case TNavigationCode::Reserved17: ReservedNavigation17(); break;
  case TNavigationCode::Reserved18: ReservedNavigation18(); break;
  case TNavigationCode::Undo: UndoLastChange(); break;
  default: Handled = false; break;
  }
}

bool TPersistentDataSetBrowseShell::SetRecordStatus(const Variant &Key, int Status) {
  if (StatusField.isEmpty())
    return false;
  // Without a key the current record is meant.
  const Variant TheKey = HasValue(Key) ? Key : GetKeyValue();
  if (!CanSetRecordStatus())
    return false;
  const QString Table = GetTableNameFromSQL(QString());
  if (Table.isEmpty() || !ConnectSupport)
    return false;
  QString KeyCondition;
  BuildKeyCondition(KeyFieldNames, TheKey, QStringLiteral("="), KeyCondition, u'\'', QString(), sjAnd);
  // Table "doc", field "st" and status 1 give "UPDATE doc SET st = 1", to which the key condition
  // is then added.
  const QString Statement =
      AddSQLCondition(QStringLiteral("UPDATE %1 SET %2 = %3").arg(Table, StatusField).arg(Status), KeyCondition, sjAnd);
  try {
    // True needs a result above 0; a failing statement is reported as false and not raised.
    return ConnectSupport->ExecSQL(Statement, false) > 0;
  } catch (const std::exception &) {
    return false;
  }
}

int64_t TPersistentDataSetBrowseShell::ExecSQL(const QString &Text, const TParams *Params, TDataSet *&DataSet) {
  // The out parameter is cleared on every path. The inner data set is preferred when it can
  // execute statements itself; with no connection either, the result is -1.
  DataSet = nullptr;
  if (auto *Provider = dynamic_cast<IProviderSupport *>(GetInnerSQLDataSet()))
    return Provider->PSExecuteStatement(Text, Params);
  return ConnectSupport ? ConnectSupport->ExecSQLText(Text) : -1;
}

void TPersistentDataSetBrowseShell::BindDataSet(TDataSet *DataSet, TDataSet *AInnerSQLDataSet, TKeyMode AKeyMode,
                                                const QString &ATableAlias, const QString &AKeyFieldNames) {
  // The key mode, alias and key names are in place before SetDataSet runs, so anything it triggers
  // sees the new binding.
  InnerSQLDataSet = AInnerSQLDataSet;
  KeyMode = AKeyMode;
  TableAlias = ATableAlias;
  KeyFieldNames = AKeyFieldNames;
  SetDataSet(DataSet);
  RebuildFieldsOnOpen = true;
}

QString TPersistentDataSetBrowseShell::GetMasterLinkCondition() {
  // No master or no link field means no condition. The master's key is read at the moment of the
  // call, so the text is out of date once the master moves.
  if (!MasterShell || MasterLinkField.isEmpty())
    return QString();
  return BuildFieldCondition(GetFieldPrefix(TableAlias) + MasterLinkField, MasterShell->GetKeyValue(),
                             QStringLiteral("="), u'\'');
}

void TPersistentDataSetBrowseShell::RightsChanged(QObject *Sender, const QString &Event, const Variant &Param,
                                                  bool &Handled) {
  (void)Sender;
  (void)Param;
  (void)Handled;
  // Other events are ignored, and Handled is left as received.
  if (Event == QStringLiteral("UPDATEUPRAWNIENIA")) {
    RightsRefreshBefore();
    RightsRefreshAfter();
  }
}

void TPersistentDataSetBrowseShell::BuildNeighbourCondition(const QString &Alias, int Distance, QString &Cond,
                                                            const QString &Operator) {
  TDataSet *DS = GetDataSet();
  if (!DS)
    return;
  // The field is the current sort field, else the default one, else the first key field: "ID;NO"
  // gives "ID". Cond stays untouched when the field is unknown or the data set closed.
  QString Field = GetSortField();
  if (Field.isEmpty())
    Field = DefaultSortField;
  if (Field.isEmpty())
    Field = CopyUpToSemicolon(KeyFieldNames);
  TField *F = Field.isEmpty() ? nullptr : DS->FindField(Field);
  if (!F || !DS->Active())
    return;
  Variant Value;
  {
    // The cursor is moved only to read the neighbour's value, and the block's end puts it back. A
    // negative Distance goes backwards; a move past either end stops at the last record reached,
    // whose value is then used.
    SavePosition(false);
    TScopeExit Restore([this] { RestorePosition(); });
    DS->MoveBy(Distance);
    Value = F->Value();
  }
  Cond = BuildFieldCondition(GetFieldPrefix(Alias) + Field, Value, Operator, u'\'');
}
