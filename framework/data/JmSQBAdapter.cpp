/*
 * Runs a stored SQL definition through a browse shell: it gathers parameters and macros, asks the
 * user for values, runs the initial statements, opens the main statement and later runs the final
 * ones. Setup prepares the shell and must succeed before RunInit and the refresh. Execute does the
 * whole round including the final statements, while OpenExecute leaves those to Close. Initial and
 * main statements must share one server session, because variables and temporary tables live
 * there. FStructureOnly is set for the length of an Execute call and switches off filters,
 * questions and aggregates, leaving the columns without rows.
 */
#include "framework/data/JmSQBAdapter.h"

#include "framework/core/JClasses.h"
#include "framework/data/JBrowseIntf.h"
#include "framework/data/JDBCalc.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JFilters.h"
#include "framework/data/JSQBPersist.h"
#include "framework/data/JSql.h"
#include "framework/data/JSqlAnalyser.h"
#include "framework/data/JSqlAnalyser_p.h"
#include "framework/data/JSqlItems.h"
#include "framework/data/JSqlParams.h"
#include "framework/data/JTempTables.h"
#include "framework/data/JmFieldDefs.h"
#include "framework/data/JmFieldOptions.h"
#include "framework/data/JmFieldPropsCollection.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/MySQL.h"
#include "platform/data/Params.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Scope.h"

namespace {

// A data set's fields go; an open data set keeps them (its next open
// replaces them anyway).
void FreeFieldList(TDataSet *DataSet) {
  if (!DataSet || DataSet->Active())
    return;
  // Freeing a field takes it out of the list, which is what ends the loop; going from the end
  // avoids shifting the remaining entries.
  while (DataSet->FieldCount() > 0)
    DataSet->Fields()[DataSet->FieldCount() - 1]->Free();
}

// Text with every "#name#" macro blanked out: the parameter parser would
// take its "#" for a comment to the line's end and miss a ":name" after it.
QString WithoutMacros(const QString &Text) {
  QString R = Text;
  for (qsizetype Pos = R.indexOf(u'#'); Pos >= 0; Pos = R.indexOf(u'#', Pos)) {
    const qsizetype Length = JSqlScan::MacroLength(R, Pos);
    if (Length == 0) {
      ++Pos;
      continue;
    }
    // The macro is replaced by as many spaces as it was long, so every other character keeps its
    // position: "a = #x# AND b = :y" keeps ":y" at the same offset. A "#" that opens no macro has
    // length 0 and is stepped over.
    R.replace(Pos, Length, QString(Length, u' '));
    Pos += Length;
  }
  return R;
}

// The ":name" parameters of Text, each new name appended to Params as a copy
// of the parsed parameter, captioned with its name. Unnamed "?" markers are
// no statement parameters and are left out.
void CollectColonParams(const QString &Text, TSQBParams *Params) {
  if (!Params || Text.trimmed().isEmpty())
    return;
  TParams Parsed;
  Parsed.ParseSQL(WithoutMacros(Text), true);
  for (int I = 0; I < Parsed.Count(); ++I) {
    TParam *P = Parsed.Items(I);
    // A name already in the list is left as it is, so its type, value and label survive a repeated
    // collection.
    if (P->Name().isEmpty() || Params->FindParam(P->Name()))
      continue;
    TSQBParamPersist *Added = Params->AddParam();
    Added->Assign(P);
    if (Added->DisplayLabel.isEmpty())
      Added->DisplayLabel = Added->Name();
  }
}

// The same for every statement of a script.
void CollectScriptParams(const QString &Text, TSQBParams *Params) {
  if (!Params || Text.trimmed().isEmpty())
    return;
  for (const TSQLStatement &S : SplitSQLStatements(Text))
    CollectColonParams(S.Text, Params);
}

// The names written between two "#" signs, in text order, without repeats.
void CollectMacroNames(const QString &Text, QStringList &Names) {
  const QStringView T(Text);
  for (qsizetype Pos = T.indexOf(u'#'); Pos >= 0 && Pos < T.size(); Pos = T.indexOf(u'#', Pos)) {
    const qsizetype Length = JSqlScan::MacroLength(T, Pos);
    if (Length == 0) {
      ++Pos;
      continue;
    }
    // The length counts both signs: "#Year#" has 6 characters, so 4 are taken from the one after
    // the first sign. Names differing just in case count as one, and the first spelling stays.
    const QString Name = T.mid(Pos + 1, Length - 2).toString();
    if (!Names.contains(Name, Qt::CaseInsensitive))
      Names << Name;
    Pos += Length;
  }
}

} // namespace

// ---- TInitFinalSQLItem

TInitFinalSQLItem::TInitFinalSQLItem(TCollection *Collection)
    : TJCollectionItem(Collection), FSQL(std::make_unique<TStringList>()) {}

TInitFinalSQLItem::~TInitFinalSQLItem() = default;

void TInitFinalSQLItem::SetSQLList(const QStringList &Lines) {
  FSQL->Clear();
  FSQL->AddStrings(Lines);
}

// The result is a skeleton whose SELECT names no columns, so it has to be completed before it can
// run. The table name goes in as a quoted identifier.
QString InitFinalCreateTemplate(const QString &TableName) {
  return QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS %1 \r\n(\r\n  SELECT \r\n)").arg(QuoteMySQLIdentifier(TableName));
}

QString InitFinalDropStatement(const QString &TableName) {
  return QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(QuoteMySQLIdentifier(TableName));
}

// The template is filled in only when the item has no lines, so a written statement is never
// replaced. It uses the table name of this moment; a later change of TableName does not reach the
// text.
void TInitFinalSQLItem::SetTypeItem(TInitFinalSQLItemType Value) {
  if (Value == FTypeItem)
    return;
  FTypeItem = Value;
  if (Value == sqTempTable && FSQL->Count() == 0)
    FSQL->SetText(InitFinalCreateTemplate(TableName));
}

// A temporary table item takes part in both phases: Before gives its own text, After gives a drop
// statement built from TableName. The other types give their own text in whichever phase they run.
QString TInitFinalSQLItem::GetPhaseText(TInitFinalPhase Phase) const {
  return Phase == TInitFinalPhase::After && FTypeItem == sqTempTable ? InitFinalDropStatement(TableName)
                                                                     : FSQL->Text();
}

bool TInitFinalSQLItem::RunsIn(TInitFinalPhase Phase) const {
  switch (FTypeItem) {
  case sqTempTable: return true;
  case sqBeforeSQL: return Phase == TInitFinalPhase::Before;
  case sgAfterSQL: return Phase == TInitFinalPhase::After;
  }
  return false;
}

void TInitFinalSQLItem::Assign(TPersistent *Source) {
  auto *From = qobject_cast<TInitFinalSQLItem *>(Source);
  if (!From) {
    TJCollectionItem::Assign(Source);
    return;
  }
  TCollection *C = Collection();
  using TUpdateScope = TBracketScope<TCollection, &TCollection::BeginUpdate, &TCollection::EndUpdate>;
  // The collection's update bracket closes at scope exit, also when a copy step raises.
  TUpdateScope Update(C);
  TableName = From->TableName;
  FSQL->Assign(*From->FSQL);
  // The type comes after the name and the lines. If the type changes to a temporary table and the
  // copied lines are empty, the template is then written with the copied name and not the old one.
  SetTypeItem(From->FTypeItem);
  Active = From->Active;
  DropTableAfterSQD = From->DropTableAfterSQD;
}

// ---- TInitFinalSQLPersist

TInitFinalSQLPersist::TInitFinalSQLPersist(TPersistent *Owner)
    : TOwnedCollection(Owner, TCollectionItemClass::Of<TInitFinalSQLItem>()) {}

TInitFinalSQLPersist::~TInitFinalSQLPersist() = default;

void TInitFinalSQLPersist::RunPhase(TMySQLConnection *Connection, TInitFinalPhase Phase, const QString &Text,
                                    TParams *Macros, TParams *Params) {
  FExecutor.MacroParams = Macros;
  FExecutor.ExecParams = Params;
  // A phase text that is not blank replaces the items altogether; they run, in collection order,
  // only when the text is blank.
  if (!Text.trimmed().isEmpty()) {
    FExecutor.ExecuteText(Connection, Text);
    return;
  }
  for (int I = 0; I < Count(); ++I) {
    const TInitFinalSQLItem *Item = Items(I);
    if (!Item->Active || !Item->RunsIn(Phase))
      continue;
    const QString Statement = Item->GetPhaseText(Phase);
    if (!Statement.trimmed().isEmpty())
      FExecutor.ExecuteText(Connection, Statement);
  }
}

// ---- TSQBAdapter

TSQBAdapter::TSQBAdapter(QObject *Parent) : TPersistent(Parent) {}

TSQBAdapter::~TSQBAdapter() = default;

QString TSQBAdapter::ExecuteErrorText() { return QStringLiteral("Błąd przetwarzania SQB"); }

QString TSQBAdapter::OpenExecuteErrorText() {
  return QStringLiteral("Błąd przetwarzania /JmSQBAdapter/TSQBAdapter.OpenExecute");
}

QString TSQBAdapter::Title() const { return Info ? Info->Title : QString(); }

QString TSQBAdapter::NoShellText() const {
  return QStringLiteral("Powłoka zbioru danych jest niezainicjowana\r\nSQB: \"%1\"").arg(Title());
}

// GuiSupport is needed to show anything; without it the return value is what remains to tell a
// failed open.
void TSQBAdapter::Report(const QString &Text, const Exception *E) const {
  if (GuiSupport)
    GuiSupport->ReportError(Text, E);
}

// The fallback counts only while there is no shell. It lets Execute and OpenExecute past their
// first check, but Setup then raises because it needs the shell.
TDataSet *TSQBAdapter::GetDataSet() const {
  if (FShell)
    return FShell->GetDataSet();
  return FFallback;
}

// The fallback is taken over even when the shell stays the same. A different shell gets its closed
// data set emptied of fields, so that fields of an earlier statement do not mix with the next one.
void TSQBAdapter::SetShell(TPersistentDataSetBrowseShell *Shell, TDataSet *Fallback) {
  FFallback = Fallback;
  if (Shell == FShell)
    return;
  FShell = Shell;
  if (Shell)
    FreeFieldList(GetDataSet());
}

// Nil when there is no shell or its inner data set is not a MySQL query; the phases then send
// nothing.
TMySQLConnection *TSQBAdapter::Connection() const {
  if (!FShell)
    return nullptr;
  auto *Inner = dynamic_cast<TMySQLQuery *>(FShell->GetInnerSQLDataSet());
  return Inner ? Inner->Connection() : nullptr;
}

bool TSQBAdapter::Execute(bool StructureOnly) {
  TDataSet *DataSet = GetDataSet();
  if (!DataSet)
    return false;
  FStructureOnly = StructureOnly;
  auto ClearFlag = [this] { FStructureOnly = false; };
  TScopeExit<decltype(ClearFlag)> Cleared(ClearFlag);
  bool Opened = false;
  try {
    Opened = OpenStatement(DataSet);
  } catch (const EAbort &) {
  } catch (const Exception &E) {
    Report(ExecuteErrorText(), &E);
  }
  // The final statements run even if the open failed or was cancelled, so that what the initial
  // ones left in the session can be cleared. An error here is reported but does not change the
  // result, and EAbort ends either step silently.
  try {
    RunFinal();
  } catch (const EAbort &) {
  } catch (const Exception &E) {
    Report(ExecuteErrorText(), &E);
  }
  return Opened;
}

// Does not run the final statements, whether the open succeeds or not: temporary tables stay until
// Close is called.
bool TSQBAdapter::OpenExecute() {
  TDataSet *DataSet = GetDataSet();
  if (!DataSet)
    return false;
  try {
    return OpenStatement(DataSet);
  } catch (const EAbort &) {
  } catch (const Exception &E) {
    Report(OpenExecuteErrorText(), &E);
  }
  return false;
}

QString TSQBAdapter::SessionLostText() const {
  return QStringLiteral("Sesja serwera, w której wykonano instrukcje początkowe zapytania \"%1\", została utracona "
                        "(połączenie nawiązano ponownie), a ponowna próba również jej nie utrzymała; zapytanie nie "
                        "zostało otwarte.")
      .arg(Title());
}

bool TSQBAdapter::OpenStatement(TDataSet *DataSet) {
  DataSet->Close();
  // Raises without a shell, so FShell can be used from here on. False means the user refused the
  // filter question.
  if (!Setup())
    return false;
  // Its failure reaches the report here, said once.
  const bool Absorb = FShell->AbsorbOpenErrors;
  FShell->AbsorbOpenErrors = false;
  TScopeExit RestoreAbsorb([this, Absorb] {
    if (FShell)
      FShell->AbsorbOpenErrors = Absorb;
  });
  TMySQLConnection *Conn = Connection();
  // A session the server let go while the program stood idle is replaced
  // before the init text runs (nothing has been sent on it yet).
  if (Conn)
    Conn->AssertCharacterSet();
  // Read before the initial statements, so a reconnect in the middle of them also counts as a lost
  // session. With serial 7 here and 8 after the refresh, 8 is noted and the statements run again;
  // if the serial then reads 9, the open is given up with an error.
  uint64_t Session = Conn ? Conn->SessionSerial() : 0;
  const bool Init = RunInit();
  // The refresh that asks for the filters; refusing them cancels the open.
  FShell->Refresh(true);
  if (FShell->Cancelled)
    return false;
  // The init text's session state (variables, temporary tables) lives in the
  // session it ran in. A new one since (the server closed the idle session
  // while the question was open, and a read connected again) would give the
  // main statement a wrong result: the init text runs again with the
  // statement, once.
  if (Init && Conn && Conn->SessionSerial() != Session) {
    DataSet->Close();
    Session = Conn->SessionSerial();
    RunInit();
    // False keeps the filter question from being asked a second time.
    FShell->Refresh(false);
    if (Conn->SessionSerial() != Session) {
      DataSet->Close();
      throw EDatabaseError(SessionLostText());
    }
  }
  if (!DataSet->Active()) {
    // The data set and the shell keep an open's failure instead of raising
    // it; the user learns here what failed.
    auto *Client = qobject_cast<TJClientDataSet *>(DataSet);
    // The client data set's own message goes first, the shell's is the substitute. If both are
    // empty the open simply counts as not done.
    const QString Error = Client && !Client->LastErrorText().isEmpty() ? Client->LastErrorText() : FShell->LastErrorText;
    if (!Error.isEmpty())
      throw EDatabaseError(Error);
    return false;
  }
  // Setup linked the aggregates right after emptying the field lists, so they are linked again now
  // that the open data set has its fields. This follows OnAfterOpen, so changes made by the
  // handler are seen. SuppressAfterOpen skips both steps.
  if (!SuppressAfterOpen) {
    if (OnAfterOpen)
      OnAfterOpen(this);
    if (!FStructureOnly)
      LinkAggregates();
  }
  // Asked again because the handler may have closed the data set.
  return DataSet->Active();
}

void TSQBAdapter::Close() {
  // The shell closes also when the final statements fail; their error goes on.
  auto CloseShell = [this] {
    FStructureOnly = false;
    if (FShell)
      FShell->Close();
  };
  TScopeExit<decltype(CloseShell)> Closing(CloseShell);
  // Runs while the shell is still open; the scope exit closes it afterwards.
  RunFinal();
}

// The order matters: fields are cleared first, parameters are collected before the dialogs that
// show them, and values are applied after the dialogs that change them. Returns False solely when
// the filter question is refused.
bool TSQBAdapter::Setup() {
  if (!FShell)
    throw Exception(QStringLiteral("Błąd przy próbie ustawień powłoki!\r\n") + NoShellText());
  TDataSet *DataSet = FShell->GetDataSet();
  FreeFieldList(DataSet);
  FreeFieldList(FShell->GetInnerSQLDataSet());
  auto *Client = dynamic_cast<TClientDataSet *>(DataSet);
  if (!FStructureOnly && Client && qobject_cast<TClientDataSetBrowseShell *>(FShell))
    Client->IndexDefs()->Clear();
  // This text still holds its macros; ApplyMacros replaces it once the answers are known.
  FShell->BaseSQL = Info ? Info->GetSQLText() : QString();
  if (auto *Brelo = qobject_cast<TBreloSQLClientDataSet *>(DataSet); Brelo && !FStructureOnly) {
    Brelo->FieldDefsCollection()->Clear();
    if (FieldDefs)
      Brelo->SetFieldDefsCollection(FieldDefs);
  }
  FShell->FilterContainer = FStructureOnly ? nullptr : FilterContainer;
  MergeParams();
  if (!AskFilterParams())
    return false;
  AskParams();
  if (!FStructureOnly) {
    LinkAggregates();
    if (AggFields && DataSet)
      AggFields->ApplyToDataSet(DataSet);
  }
  ApplyParams(DataSet);
  ApplyMacros();
  // Must follow ApplyMacros, which rebuilds BaseSQL and would drop the condition. "0=1" is never
  // true, so the server returns the columns and no rows.
  if (FStructureOnly)
    FShell->BaseSQL = AddSQLCondition(FShell->GetBaseSQL(), QStringLiteral("0=1"), sjAnd);
  UpdateAggregatesActive(DataSet);
  return true;
}

// Sorts two kinds of names: ":name" goes to Params and "#name#" to ParamsHash. The main statement
// is read first, so new parameters of its text come before those of the initial and final ones.
// Without Params the macros are still collected.
void TSQBAdapter::CollectParams() {
  const QString Init = Info ? Info->SQLInitText() : QString();
  const QString Final = Info ? Info->SQLFinalText() : QString();
  const QString Main = Info ? Info->GetSQLText() : QString();
  QStringList MacroTexts{Main, Init, Final};
  CollectColonParams(Main, Params);
  CollectScriptParams(Init, Params);
  CollectScriptParams(Final, Params);
  // Items count whether or not they are active, so their parameters can be asked for as well.
  if (InitFinalSQL)
    for (int I = 0; I < InitFinalSQL->Count(); ++I) {
      const QString Text = InitFinalSQL->Items(I)->GetSQLText();
      CollectScriptParams(Text, Params);
      MacroTexts << Text;
    }
  if (TempTables)
    for (int I = 0; I < TempTables->Count(); ++I) {
      const QString Text = TempTables->Items(I)->GetSQLText();
      CollectScriptParams(Text, Params);
      MacroTexts << Text;
    }
  if (!ParamsHash)
    return;
  QStringList Names;
  for (const QString &Text : MacroTexts)
    CollectMacroNames(Text, Names);
  for (const QString &Name : Names) {
    if (ParamsHash->FindParam(Name))
      continue;
    // A macro has no type of its own, so a new one starts as a string input labelled with its
    // name; one already listed keeps its settings.
    TSQBParamPersist *P = ParamsHash->AddParam();
    P->SetName(Name);
    P->SetDataType(ftString);
    P->SetParamType(ptInput);
    if (P->DisplayLabel.isEmpty())
      P->DisplayLabel = Name;
  }
}

void TSQBAdapter::MergeParams() {
  if (!Params) {
    CollectParams();
    return;
  }
  // The copy holds the settings from before the collection. Names found in it get them back, while
  // names new to the list stay as they were parsed. Setup comes here twice, the second time
  // through ApplyParams after the dialogs, so the values entered there are in the copy too.
  TSQBParams Copy;
  Copy.Assign(Params);
  CollectParams();
  for (int I = 0; I < Params->Count(); ++I) {
    TSQBParamPersist *P = Params->Items(I);
    auto *From = qobject_cast<TSQBParamPersist *>(Copy.FindParam(P->Name()));
    if (!From)
      continue;
    P->SetDataType(From->DataType());
    P->SetParamType(From->ParamType());
    P->SetValue(From->Value());
    P->SetBound(From->Bound());
    P->DisplayLabel = From->DisplayLabel;
    P->SyncValue();
  }
}

// True means go on, also when there is nothing to ask or no editor to ask with.
bool TSQBAdapter::AskFilterParams() {
  if (FStructureOnly || !Info || !Info->ShowParams || !ParamsHash || ParamsHash->CountFilterParams() == 0 || !FilterContainer ||
      FilterContainer->Filters()->CountParam() == 0)
    return true;
  if (!FiltersEditor)
    return true;
  // The editor works on a copy, so a refusal leaves the real filters and the parameters as they
  // were.
  std::unique_ptr<TFilterConteners> Copy = TFilterConteners::CloneFilterConteners(FilterContainer);
  Copy->ParamsOnly = true;
  TFilterCollection *Filters = Copy->Filters();
  for (int I = 0; I < ParamsHash->Count(); ++I) {
    TSQBParamPersist *P = ParamsHash->Items(I);
    TFilterItem *Item = P->FilterName().isEmpty() ? nullptr : Filters->FindByName(P->FilterName());
    if (!Item)
      continue;
    const bool Up = P->FilterValueKind() == pfvkFilterUpValue;
    const Variant &Bound = Up ? Item->ValueUp() : Item->ValueDown();
    // A bound that already holds a value wins. Null, an unset value and an empty text count as
    // missing and take the parameter's value: a lower bound of 10 stays, an empty one is filled.
    if (!VarIsNull(Bound) && !VarIsEmpty(Bound) && !VarToStr(Bound).isEmpty())
      continue;
    bool NeedsQuotes = false;
    const Variant Value = P->GetEditorValue(NeedsQuotes);
    if (Up)
      Item->SetValueUp(Value);
    else
      Item->SetValueDown(Value);
  }
  if (!FiltersEditor->EditFilters(Copy.get()))
    return false;
  // The accepted answers go two ways: into the macro parameters tied to a filter, which are then
  // synchronised, and back into the real filter container.
  Filters->CopyBoundsToParams(ParamsHash);
  for (int I = 0; I < ParamsHash->Count(); ++I)
    if (!ParamsHash->Items(I)->FilterName().isEmpty())
      ParamsHash->Items(I)->SyncValue();
  Copy->AssignFiltersTo(FilterContainer);
  return true;
}

// There is no result, so the handler can stop the open only by raising. An EAbort raised there
// ends the open without a report.
void TSQBAdapter::AskParams() {
  if (!OnNeedParamsDialog || FStructureOnly || !Info || !Info->ShowParams)
    return;
  if ((Params && Params->Count() > 0) || (ParamsHash && ParamsHash->Count() > 0))
    OnNeedParamsDialog(this);
}

// A nil data set stands for the shell's own, and without a shell that raises. The parameters are
// merged again first, so a direct call also works with a complete list.
void TSQBAdapter::ApplyParams(TDataSet *DataSet) {
  if (!DataSet) {
    if (!FShell)
      throw Exception(QStringLiteral("Błąd ładowania parametrów!\r\n") + NoShellText());
    DataSet = FShell->GetDataSet();
  }
  MergeParams();
  if (!DataSet || !Params)
    return;
  if (auto *Client = dynamic_cast<TClientDataSet *>(DataSet)) {
    // The provider hands over a list as long as the statement's own by
    // place, so the main SQL's parameters go first, in the order its text
    // names them; the others (of the init and final SQL) follow.
    TParams &To = Client->Params();
    To.Clear();
    TParams Order;
    Order.ParseSQL(WithoutMacros(Info ? Info->GetSQLText() : QString()), true);
    auto AddCopy = [&To](TParam *From) {
      auto *P = static_cast<TParam *>(To.Add());
      P->Assign(From);
    };
    // With Params holding a, b, c and a main text that names :b and then :a, the list becomes b,
    // a, c. A name is added here as often as Order lists it, since places count; the second loop
    // adds just the names still absent.
    for (int I = 0; I < Order.Count(); ++I)
      if (TParam *From = Order.Items(I)->Name().isEmpty() ? nullptr : Params->FindParam(Order.Items(I)->Name()))
        AddCopy(From);
    for (int I = 0; I < Params->Count(); ++I)
      if (!To.FindParam(Params->Items(I)->Name()))
        AddCopy(Params->Items(I));
    UpdateAggregatesActive(DataSet);
  } else if (auto *Query = dynamic_cast<TMySQLQuery *>(DataSet)) {
    Query->Params().AssignValues(*Params);
  }
}

// Starts from the definition's text and not from the current BaseSQL, so it can be repeated with
// new macro values. Whatever was added to BaseSQL before is lost.
void TSQBAdapter::ApplyMacros() {
  if (FShell)
    FShell->BaseSQL = SubstituteParamMacros(Info ? Info->GetSQLText() : QString(), ParamsHash);
}

// Ties a column to the aggregate field shown for it. The links are rebuilt from nothing on each
// call, so a repeat leaves no doubles. Explicit AggFields win; without them the pairs are found by
// name from the field definitions.
void TSQBAdapter::LinkAggregates() {
  auto *Shell = qobject_cast<TClientDataSetBrowseShell *>(FShell);
  if (FStructureOnly || !Shell)
    return;
  TAggLinkFieldList *Links = Shell->AggLinkFields();
  Links->Clear();
  TDataSet *DataSet = Shell->GetDataSet();
  if (!DataSet)
    return;
  if (AggFields) {
    for (int I = 0; I < AggFields->Count(); ++I) {
      TAggFieldPropsItem *Item = AggFields->GetItem(I);
      TField *Aggregate = DataSet->AggFields().FindField(Item->FieldName());
      // An item is linked only if both its aggregate and its column exist in the data set;
      // otherwise it is passed over.
      TField *Field = Aggregate ? DataSet->FindField(Item->LinkedFieldName()) : nullptr;
      if (Field)
        Links->LinkFields(Field, Aggregate);
    }
    return;
  }
  auto *Brelo = qobject_cast<TBreloSQLClientDataSet *>(DataSet);
  if (!Brelo)
    return;
  TFieldDefsCollection *Defs = Brelo->FieldDefsCollection();
  for (int I = 0; I < Defs->Count(); ++I) {
    TFieldDefsItem *Def = Defs->GetItem(I);
    if (!Def->SummaryOptions()->AggActive())
      continue;
    TField *Field = DataSet->FindField(Def->FieldName());
    if (!Field)
      continue;
    // For a field "Amount" the names tried are "SAmount", "SumAmount" and "_Amount"; the first one
    // that exists is linked and the rest are not looked at.
    for (const QString &Prefix : {QStringLiteral("S"), QStringLiteral("Sum"), QStringLiteral("_")})
      if (TField *Aggregate = DataSet->AggFields().FindField(Prefix + Def->FieldName())) {
        Links->LinkFields(Field, Aggregate);
        break;
      }
  }
  UpdateAggregatesActive(DataSet);
}

void TSQBAdapter::UpdateAggregatesActive(TDataSet *DataSet) {
  if (!DataSet)
    DataSet = GetDataSet();
  auto *Client = dynamic_cast<TClientDataSet *>(DataSet);
  // Aggregates are switched on only if there are aggregate fields, and off otherwise. A structure
  // run leaves the setting alone.
  if (!FStructureOnly && Client)
    Client->SetAggregatesActive(Client->AggFields().Count() > 0);
}

// One source serves a phase: the InitFinalSQL items if there are any, else TempTables, else the
// plain text. The first two also receive the text. True means that the phase had something set up,
// not that a statement was sent: it is also returned without a connection. OpenStatement uses it
// to decide whether a lost session needs a repeat.
bool TSQBAdapter::RunPhase(TInitFinalPhase Phase) {
  const bool Before = Phase == TInitFinalPhase::Before;
  const QString Text = Info ? (Before ? Info->SQLInitText() : Info->SQLFinalText()) : QString();
  TMySQLConnection *Conn = Connection();
  if (InitFinalSQL && InitFinalSQL->Count() > 0) {
    if (Conn)
      InitFinalSQL->RunPhase(Conn, Phase, Text, ParamsHash, Params);
    return true;
  }
  if (TempTables) {
    if (Conn) {
      if (Before)
        TempTables->CreateTempTables(Conn, ParamsHash, Text, Params);
      else
        TempTables->DropTempTables(Conn, ParamsHash, Text, Params);
    }
    return true;
  }
  return RunStatementText(Text);
}

bool TSQBAdapter::RunInit() { return RunPhase(TInitFinalPhase::Before); }

bool TSQBAdapter::RunFinal() { return RunPhase(TInitFinalPhase::After); }

// False stands for a blank text. True says there was a script, even if no connection was there to
// run it.
bool TSQBAdapter::RunStatementText(const QString &Text) {
  if (Text.trimmed().isEmpty())
    return false;
  if (TMySQLConnection *Conn = Connection())
    TSQLStatementExecutor::ExecuteScript(Conn, Text, ParamsHash, Params);
  return true;
}
