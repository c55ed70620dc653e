/*
 * Holds stored SQL statements together with their parameters, filters, field definitions and pivot
 * layout, and runs them through adapters. Loading fills the definition from text; CreateAdapter
 * then lends pointers to its parts to a TSQBAdapter, which opens the data and calls back once it
 * is open. TSQB also tracks whether its result is stale: loading a definition sets the flag and a
 * successful Execute clears it. TSQB2Persist keeps its adapter as a member from Open to Close, and
 * can take over a TSQB's definition with AssignFromSQB.
 */
#include "framework/data/JSQB.h"

#include "framework/core/JObjectText.h"
#include "framework/data/JDBBrowseShell.h"
#include "framework/data/JDBClientShell.h"
#include "framework/data/JDataSetShell.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Reader.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/ConfigFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <exception>

namespace {

// The persistent fields of a closed data set are freed: a statement's result
// gets the fields of its own columns.
void ClearFieldList(TDataSet *DataSet) {
  if (!DataSet || DataSet->Active())
    return;
  // Deleting a field also takes it out of the list, so the next one moves to index 0; the loop
  // ends only because of that.
  while (DataSet->Fields().Count() > 0)
    delete DataSet->Fields()[0];
}

} // namespace

// --- TSQBStoredParams ---------------------------------------------------------------

TSQBStoredParams::TSQBStoredParams(TComponent *AOwner) : TComponent(AOwner), FParams(new TSQBParams(this)) {}

TSQBStoredParams::~TSQBStoredParams() = default;

// Copies the contents into the own object instead of taking the pointer, so pointers already
// handed out by Params() stay valid. Null and the object itself are ignored.
void TSQBStoredParams::SetParams(TSQBParams *Value) {
  if (Value && Value != FParams.get())
    FParams->Assign(Value);
}

// --- TSQB -----------------------------------------------------------------------------

TSQB::TSQB(TComponent *AOwner)
    : TDataSetPropsContainer(AOwner), FInfo(std::make_unique<TSQBInfo>(this)),
      FFilterConteners(new TFilterConteners(this)), FParams(new TSQBStoredParams(this)),
      FParamsHash(new TSQBStoredParams(this)), FPivotCollection(std::make_unique<TPivotCollection>(this)),
      FViewDimCollection(std::make_unique<TViewDimCollection>(this)),
      FFieldDefsCollection(std::make_unique<TFieldDefsCollection>(this)) {
  FFilterConteners->SetName(QStringLiteral("SQBFilters"));
  FParams->SetName(QStringLiteral("SQBParams"));
  FParamsHash->SetName(QStringLiteral("SQBParamsHash"));
  FInfo->SetChangeCallback(this, [this] { FNeedsRerun = true; });
  // The data set is asked for at each call, so the pivot collection follows one attached after
  // construction.
  FPivotCollection->OnGetDataSet = [this] { return DataSet(); };
  FInfo->SQBReadOnly = false;
  FInfo->ShowFilters = false;
  FInfo->UseFilters = true;
  FInfo->ShowParams = false;
  FInfo->UseDefaultDataBase = true;
  FInfo->Descryption = QStringLiteral("Zestawienia");
}

// These parts are released in the body, while the other members and the base class still exist:
// the change callback and the pivot collection's lambda both capture this.
TSQB::~TSQB() {
  FFieldDefsCollection.reset();
  FPivotCollection.reset();
  FViewDimCollection.reset();
  FInfo.reset();
}

void TSQB::SetSQLList(const QStringList &Lines) { FInfo->SetSQL(TStringList(Lines)); }
void TSQB::SetSQLInitList(const QStringList &Lines) { FInfo->SetSQLInit(TStringList(Lines)); }
void TSQB::SetSQLFinalList(const QStringList &Lines) { FInfo->SetSQLFinal(TStringList(Lines)); }

void TSQB::SetFilterConteners(TFilterConteners *Value) {
  // The text names the own container: reading it changes nothing.
  if (!Value || Value == FFilterConteners || ComponentState().testFlag(csReading))
    return;
  // Only the filters are copied. The container itself stays, as adapters are given its pointer.
  FFilterConteners->Filters()->Assign(Value->Filters());
}

void TSQB::SetPivotCollection(TPivotCollection *Value) {
  if (Value && Value != FPivotCollection.get())
    FPivotCollection->Assign(Value);
}

void TSQB::SetViewDimCollection(TViewDimCollection *Value) {
  if (Value && Value != FViewDimCollection.get())
    FViewDimCollection->Assign(Value);
}

void TSQB::SetFilters(TFilterCollection *Value) {
  if (Value && Value != Filters())
    Filters()->Assign(Value);
}

void TSQB::SetFieldDefsCollection(TFieldDefsCollection *Value) {
  if (Value && Value != FFieldDefsCollection.get())
    FFieldDefsCollection->Assign(Value);
}

// Adds the binary block to the properties the base streams. The last argument is the condition for
// writing it, so a statement without external data leaves no such entry in its text.
void TSQB::DefineProperties(TFiler &Filer) {
  TDataSetPropsContainer::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      QStringLiteral("ExternalData"),
      [this](TStream &Stream) {
        FExternalData.Clear();
        FExternalData.LoadFromStream(Stream);
      },
      [this](TStream &Stream) {
        if (FExternalData.Size() > 0)
          Stream.WriteBuffer(FExternalData.Memory(), FExternalData.Size());
      },
      FExternalData.Size() > 0);
}

bool TSQB::IsDocumentFile(const QString &FileName) { return SQLDocumentFileMatches(FileName, GetDefaultExt()); }

void TSQB::SaveToFile(const QString &FileName) { TStoredComponent::SaveToFile(FileName); }

// Reads the file in two stages: everything that can be refused is tried on Check, and only then is
// this statement cleared and filled. Failures of the first stage are raised as EReadError with the
// file name and the original message.
void TSQB::LoadFromFile(const QString &FileName) {
  // The file holds ANSI bytes; all later steps work on the widened text.
  const QString Text = AnsiToWide(ReadConfigFile(FileName));
  // Read into a scratch statement first, so a text that does not read whole
  // leaves this one as it was.
  try {
    if (Text.trimmed().isEmpty())
      throw EReadError(QStringLiteral("plik nie zawiera tekstu zestawienia"));
    TSQB Check;
    Check.SetName(Name());
    Check.ClearStored();
    Check.SetInternalId(QString());
    // A property the statement does not have is refused here, naming it and its
    // line: a damaged name ("Titne") would otherwise lose its value without a word.
    // Texts read from elsewhere (profiles, the statement document) still skip them.
    QString Checked = FixObjectHeader(Text, &Check);
    NormalizeObjectTextO(Checked);
    TReader(TUnknownProperties::Refused).ReadRoot(&Check, ObjectText::Parse(Checked));
    // After the strict read, the text also goes through LoadProps, the path the real load takes
    // below, so its refusal of child objects shows up here too.
    Check.RawText = Text;
    Check.LoadProps();
  } catch (const std::exception &E) {
    // The platform's own exceptions carry their text in Message(); for others what() is read as
    // UTF-8.
    const auto *Known = dynamic_cast<const Exception *>(&E);
    throw EReadError(QStringLiteral("Nie można odczytać zestawienia \"%1\": %2")
                         .arg(FileName, Known ? Known->Message() : QString::fromUtf8(E.what())));
  }
  // Clearing comes first because a text need not mention each property: one it leaves out ends up
  // at its cleared value, not at that of the previous statement.
  ClearStored();
  // The identity is the file's: one without it is not given a new one.
  FInfo->InternalId.clear();
  // Must be set before LoadProps, which works from RawText.
  RawText = Text;
  LoadProps();
  DoAfterLoad();
}

void TSQB::NewStored() {
  TDataSetPropsContainer::NewStored();
  FInfo->Title = QStringLiteral("Nowe zestawienie SQB");
  FInfo->Descryption = QStringLiteral("Zestawienie SQB");
}

void TSQB::ClearStored() {
  TDataSetPropsContainer::ClearStored();
  FInfo->Reset();
  Fields()->Clear();
  AggFields()->Clear();
  IndexDefs()->Clear();
  // Written only when set: a text without them must not keep the old ones.
  SetIndexInfo(QString());
  FFieldDefsCollection->Clear();
  Params()->Clear();
  ParamsHash()->Clear();
  Filters()->Clear();
  FViewDimCollection->Clear();
  FPivotCollection->Clear();
}

// The handler runs ahead of the base step, so what it changes is in place by then. DoAfterLoad has
// the reverse order: its handler sees the base step finished.
void TSQB::DoBeforeSave() {
  if (OnBeforeSave)
    OnBeforeSave(this);
  TDataSetPropsContainer::DoBeforeSave();
}

void TSQB::DoAfterLoad() {
  TDataSetPropsContainer::DoAfterLoad();
  if (OnAfterLoad)
    OnAfterLoad(this);
}

// The check for child objects comes before anything is changed, so a refused text leaves the
// external data and the properties as they were. An empty RawText skips the check.
void TSQB::LoadProps() {
  if (!RawText.isEmpty()) {
    // A statement's text holds no child objects; one that does would make
    // components of whatever classes it names.
    const ObjectText::TNode Node = ObjectText::Parse(FixObjectHeader(RawText, this));
    if (!Node.Children.empty())
      throw EReadError(QStringLiteral("line %1 holds an object inside the statement").arg(Node.Children.front().Line));
  }
  // The block is written only when it has bytes, so a text without one would otherwise leave the
  // previous statement's data here.
  FExternalData.Clear();
  TDataSetPropsContainer::LoadProps();
  FNeedsRerun = true;
}

// A source that is not a TSQB, or is this object, is ignored without an error.
void TSQB::Assign(TPersistent *Source) {
  auto *S = qobject_cast<TSQB *>(Source);
  if (!S || S == this)
    return;
  // Taken before the info is overwritten, to tell below whether the SQL really differs.
  const QString OldSQL = FInfo->GetSQLText();
  FFieldDefsCollection->Assign(S->FFieldDefsCollection.get());
  Filters()->Assign(S->Filters());
  FPivotCollection->Assign(S->FPivotCollection.get());
  FViewDimCollection->Assign(S->FViewDimCollection.get());
  FInfo->Assign(S->FInfo.get());
  if (FInfo->GetSQLText() != OldSQL)
    FNeedsRerun = true;
  Params()->Assign(S->Params());
  ParamsHash()->Assign(S->ParamsHash());
  FExternalData.Clear();
  if (S->FExternalData.Size() > 0)
    FExternalData.WriteBuffer(S->FExternalData.Memory(), S->FExternalData.Size());
  // Writing leaves the position at the end; rewinding lets the next read start at the first byte.
  FExternalData.Seek(0, TSeekOrigin::soBeginning);
  TDataSetPropsContainer::Assign(Source);
}

// Setting the same shell again does nothing, so its fields are not cleared a second time. A null
// shell only drops the pointer and leaves the attached data set alone.
void TSQB::SetShell(TPersistentDataSetBrowseShell *Shell) {
  if (Shell == FShell)
    return;
  FShell = Shell;
  if (!Shell)
    return;
  AttachDataSet(Shell->GetDataSet());
  ClearFieldList(Shell->GetDataSet());
}

TPersistentDataSetBrowseShell *TSQB::Shell() const { return FShell; }

// Returns false without a data set. The adapter lives for this call only, and an exception from it
// leaves FNeedsRerun as it was, just as a false result does.
bool TSQB::Execute(bool StructureOnly) {
  if (!DataSet())
    return false;
  const std::unique_ptr<TSQBAdapter> Adapter = CreateAdapter();
  const bool Opened = Adapter->Execute(StructureOnly);
  // A statement that did not open still needs its run.
  if (Opened)
    FNeedsRerun = false;
  return Opened;
}

// Uses a passing adapter that works on this statement's own Params and ParamsHash. Unlike Execute,
// it does not ask for a data set first.
void TSQB::RefreshParams() { CreateAdapter()->CollectParams(); }

// The adapter borrows the parts set here and its callback captures this, so it must not outlive
// the statement.
std::unique_ptr<TSQBAdapter> TSQB::CreateAdapter() {
  auto Adapter = std::make_unique<TSQBAdapter>();
  Adapter->SetShell(FShell, DataSet());
  Adapter->Info = FInfo.get();
  // Set anew for each adapter, so the id follows a changed title: "Nowe zestawienie SQB" gives
  // "Nowe_zestawienie_SQB".
  FFilterConteners->SetStored_IdStored(QString(FInfo->Title).replace(u' ', u'_'));
  Adapter->FilterContainer = FFilterConteners;
  Adapter->Params = Params();
  Adapter->ParamsHash = ParamsHash();
  Adapter->Fields = Fields();
  Adapter->AggFields = AggFields();
  Adapter->FieldDefs = FFieldDefsCollection.get();
  Adapter->OnNeedParamsDialog = OnNeedParamsDialog;
  Adapter->OnAfterOpen = [this](TSQBAdapter *) { ApplyToDataSet(); };
  return Adapter;
}

bool TSQB::HasPivotDefinition() const { return FViewDimCollection->Count() > 0 || FPivotCollection->Count() > 0; }

// A rerun is due when the statement itself is stale or, if it has a pivot definition, when the
// pivot has changed. Without a definition the pivot's own flag is not consulted.
bool TSQB::GetPivotFlag() const {
  return FNeedsRerun || (HasPivotDefinition() && FPivotCollection->PivotChanged());
}

void TSQB::SetPivotFlag(bool Value) {
  FNeedsRerun = Value;
  if (HasPivotDefinition())
    FPivotCollection->SetPivotChanged(Value);
}

// Works for version "7.0" alone, in two passes. The first builds view dimensions from the pivot
// items, but only when there are none; the second runs in either case and carries the views'
// Include flags back to the pivot items.
void TSQB::UpgradeViewDims() {
  if (FInfo->Version != QLatin1String("7.0"))
    return;
  if (FViewDimCollection->Count() == 0) {
    for (int I = 0; I < FPivotCollection->Count(); ++I) {
      const TDimItem *Pivot = FPivotCollection->Items(I);
      if (Pivot->DimGroup() == jdgField || !Pivot->Include())
        continue;
      TViewDimItem *View = FViewDimCollection->Add();
      View->SetFieldName(Pivot->FieldNameAs());
      View->SetDisplayName(Pivot->DisplayLabel());
      View->SetGroup(Pivot->Group());
      // An item that is no dimension goes to the sum pane; a dimension goes to the columns for
      // jdgCol and to the rows for any other group.
      if (!Pivot->Dimention())
        View->SetViewDimPane(dvpSum);
      else
        View->SetViewDimPane(Pivot->DimGroup() == jdgCol ? dvpCol : dvpRow);
      // Dimensions in jdgPage or jdgNone get a view that is switched off. For example, a dimension
      // in jdgPage lands in dvpRow with Include false, while a non-dimension in jdgPage lands in
      // dvpSum with Include true.
      View->SetInclude(!(Pivot->Dimention() && (Pivot->DimGroup() == jdgPage || Pivot->DimGroup() == jdgNone)));
      for (const QString &Member : Pivot->SimpleCompositeMembers()->ToStringList())
        View->Composite()->Add()->SetFieldName(Member);
    }
  }
  for (int I = 0; I < FViewDimCollection->Count(); ++I) {
    TViewDimItem *View = FViewDimCollection->Items(I);
    TDimItem *Pivot = FPivotCollection->FindByFieldNameAs(View->FieldName());
    // A view whose field has no pivot item cannot be shown, so it is switched off but stays in the
    // collection.
    if (!Pivot) {
      View->SetInclude(false);
      continue;
    }
    Pivot->SetInclude(View->Include());
    // Members of a composite are only ever switched on here, whatever the view's own flag is; a
    // member without a pivot item is passed over.
    for (int C = 0; C < View->Composite()->Count(); ++C)
      if (TDimItem *Member = FPivotCollection->FindByFieldNameAs(View->Composite()->Items(C)->FieldName()))
        Member->SetInclude(true);
  }
}

// --- TSQB2Persist ----------------------------------------------------------------------

TSQB2Persist::TSQB2Persist(TComponent *AOwner)
    : TSQBPersist(AOwner), FFilterConteners(new TFilterConteners(this)),
      FViewDimCollection(std::make_unique<TViewDimCollection>(this)),
      FInitFinalSQL(std::make_unique<TInitFinalSQL>(this)), FTempTables(std::make_unique<TTempTables>(this)) {
  FFilterConteners->SetName(QStringLiteral("SQBFilters"));
}

TSQB2Persist::~TSQB2Persist() {
  FInitFinalSQL.reset();
  FTempTables.reset();
  FViewDimCollection.reset();
  FreeAdapter();
}

void TSQB2Persist::SetFilterConteners(TFilterConteners *Value) {
  if (Value && Value != FFilterConteners)
    FFilterConteners->Filters()->Assign(Value->Filters());
}

void TSQB2Persist::SetViewDimCollection(TViewDimCollection *Value) {
  if (Value && Value != FViewDimCollection.get())
    FViewDimCollection->Assign(Value);
}

void TSQB2Persist::SetInitFinalSQL(TInitFinalSQL *Value) {
  if (Value && Value != FInitFinalSQL.get())
    FInitFinalSQL->Assign(Value);
}

void TSQB2Persist::SetTempTables(TTempTables *Value) {
  if (Value && Value != FTempTables.get())
    FTempTables->Assign(Value);
}

void TSQB2Persist::FreeAdapter() { FAdapter.reset(); }

// Empties the definition only; an adapter kept by Open is not released here.
void TSQB2Persist::ClearDefinition() {
  Properties()->Reset();
  Params()->Clear();
  ParamsHash()->Clear();
  FFilterConteners->Filters()->Clear();
  FViewDimCollection->Clear();
  FInitFinalSQL->Clear();
  FTempTables->Clear();
  FieldDefsCollection()->Clear();
}

// The previous adapter is released before a new one is made. The new one is stored before it
// opens, so Close still finds it when opening fails or raises.
bool TSQB2Persist::Open() {
  FreeAdapter();
  FAdapter = CreateAdapter();
  return FAdapter->OpenExecute();
}

// The shell is closed first, then the adapter, which is detached from the shell before it is
// freed. Without a preceding Open only the shell is closed.
void TSQB2Persist::Close() {
  // The adapter goes whatever closing raised.
  TScopeExit Free([this] { FreeAdapter(); });
  if (FShell)
    FShell->Close();
  if (FAdapter) {
    FAdapter->Close();
    FAdapter->SetShell(nullptr);
  }
}

// Replaces this definition's shared parts with the statement's. InitFinalSQL and the temporary
// tables are not touched, as nothing is copied into them here.
void TSQB2Persist::AssignFromSQB(TSQB *Statement) {
  if (!Statement)
    return;
  Properties()->Assign(Statement->Info());
  Params()->Assign(Statement->Params());
  ParamsHash()->Assign(Statement->ParamsHash());
  FFilterConteners->Filters()->Assign(Statement->Filters());
  TFieldDefsCollection *Defs = FieldDefsCollection();
  Defs->Assign(Statement->FieldDefsCollection());
  // The statement's own field definitions win; its field properties are turned into definitions
  // only when it has none.
  if (Defs->Count() == 0) {
    for (int I = 0; I < Statement->Fields()->Count(); ++I) {
      const TFieldPropsItem *Field = Statement->Fields()->GetItem(I);
      TFieldDefsItem *Def = Defs->Add();
      Def->SetFieldName(Field->FieldName());
      Def->SetFieldIndex(Field->FieldIndex());
      Def->SetAlignment(Field->Alignment());
      Def->SetDisplayLabel(Field->DisplayLabel());
      Def->SetDisplayFormat(Field->DisplayFormat());
      Def->SetDisplayWidth(Field->DisplayWidth());
      Def->SetReadOnly(Field->ReadOnly());
      Def->SetVisible(Field->Visible());
    }
  }
  FViewDimCollection->Assign(Statement->ViewDimCollection());
  // Moves each aggregate onto the definition of the field it is linked to; one without a link, or
  // linked to a field with no definition, is dropped. Two aggregates linked to the same field
  // share one set of options, so the later one stays.
  for (int I = 0; I < Statement->AggFields()->Count(); ++I) {
    const TAggFieldPropsItem *Agg = Statement->AggFields()->GetItem(I);
    if (Agg->LinkedFieldName().isEmpty())
      continue;
    TFieldDefsItem *Def = Defs->FindByFieldName(Agg->LinkedFieldName());
    if (!Def)
      continue;
    TFieldDefsSummaryOptions *Summary = Def->SummaryOptions();
    Summary->SetAggActive(true);
    Summary->SetAggExpression(Agg->AggExpression());
    // The footer, group footer and group all get the sum kind, whatever the expression is, and
    // below they share the aggregate's one display format.
    Summary->SetFooterKind(jskSum);
    Summary->SetGroupFooterKind(jskSum);
    Summary->SetGroupKind(jskSum);
    Summary->SetFooterFormat(Agg->DisplayFormat());
    Summary->SetGroupFooterFormat(Agg->DisplayFormat());
    Summary->SetGroupFormat(Agg->DisplayFormat());
  }
}

void TSQB2Persist::Assign(TPersistent *Source) {
  auto *S = qobject_cast<TSQB2Persist *>(Source);
  if (!S || S == this)
    return;
  FFilterConteners->Filters()->Assign(S->FFilterConteners->Filters());
  FViewDimCollection->Assign(S->FViewDimCollection.get());
  FInitFinalSQL->Assign(S->FInitFinalSQL.get());
  FTempTables->Assign(S->FTempTables.get());
  TSQBPersist::Assign(Source);
}

// Only stores the pointer: unlike TSQB::SetShell, it attaches no data set and clears no fields.
void TSQB2Persist::SetShell(TClientDataSetBrowseShell *Shell) { FShell = Shell; }

TClientDataSetBrowseShell *TSQB2Persist::Shell() const { return FShell; }

// Runs on an adapter of its own, so one kept by Open stays in place.
bool TSQB2Persist::RunAdapter(bool StructureOnly) { return CreateAdapter()->Execute(StructureOnly); }

// Lends this object's parts as TSQB::CreateAdapter does, but adds the InitFinalSQL and temporary
// tables and passes no Fields or AggFields: here the field definitions carry the display settings
// and summaries.
std::unique_ptr<TSQBAdapter> TSQB2Persist::CreateAdapter() {
  auto Adapter = std::make_unique<TSQBAdapter>();
  Adapter->SetShell(FShell);
  Adapter->Info = Properties();
  FFilterConteners->SetStored_IdStored(QString(Properties()->Title).replace(u' ', u'_'));
  Adapter->FilterContainer = FFilterConteners;
  Adapter->Params = Params();
  Adapter->ParamsHash = ParamsHash();
  Adapter->FieldDefs = FieldDefsCollection();
  Adapter->InitFinalSQL = FInitFinalSQL.get();
  Adapter->TempTables = FTempTables.get();
  Adapter->OnNeedParamsDialog = OnNeedParamsDialog;
  Adapter->OnAfterOpen = [this](TSQBAdapter *) { DoAfterOpen(); };
  return Adapter;
}
