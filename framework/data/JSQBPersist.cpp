/*
 * Holds a statement's header with its three SQL lists, a statement parameter and its list, and the
 * component that owns one of each part. The list setters of TSQBInfo all pass through ChangeLines,
 * which compares, copies and then fires the callback; TSQBPersist installs that callback to reach
 * DoSQLChanged. Text setters, Reset and Assign write the lists directly and so stay silent. While
 * a state text is read, ReadGuard brackets the work as a component load unless an outer load is
 * already running.
 */
#include "framework/data/JSQBPersist.h"

#include "framework/core/JSysUtils.h"

#include <QScopeGuard>

// --- TSQBInfo -------------------------------------------------------------------------

TSQBInfo::TSQBInfo(TPersistent *Owner)
    : FOwner(Owner), FSQL(std::make_unique<TStringList>()), FSQLInit(std::make_unique<TStringList>()),
      FSQLFinal(std::make_unique<TStringList>()) {}

TSQBInfo::~TSQBInfo() = default;

// Replaces owner and callback together. An empty callback switches notification off, since
// ChangeLines tests it before calling.
void TSQBInfo::SetChangeCallback(TPersistent *Owner, std::function<void()> Callback) {
  FOwner = Owner;
  FOnChange = std::move(Callback);
}

// Not the constructor's state: there UseFilters, ShowFilters, ShowParams and UseDefaultDataBase
// start False, here they become True.
void TSQBInfo::Reset() {
  Descryption.clear();
  Title.clear();
  Version.clear();
  VersionGUI.clear();
  ExternalFileName.clear();
  InternalId = NewGUIDString();
  SQBReadOnly = false;
  UseFilters = true;
  ShowFilters = true;
  ShowParams = true;
  UseDefaultDataBase = true;
  SQBType = sqtQuery;
  FSQL->Clear();
  FSQLInit->Clear();
  FSQLFinal->Clear();
  View_Grouping = false;
  View_Filtered = false;
  View_Navigator = false;
  View_Indicator = false;
  View_Footer = false;
  View_Header = true;
}

// Hands out the live list, so edits made through the returned pointer bypass ChangeLines and fire
// no callback.
TStrings *TSQBInfo::ListOf(int Kind) const {
  switch (SQLTextKindOf(Kind)) {
  case sqkInit:
    return FSQLInit.get();
  case sqkFinal:
    return FSQLFinal.get();
  case sqkMain:
    break;
  }
  return FSQL.get();
}

void TSQBInfo::ChangeLines(TStrings &List, const TStrings &Lines) {
  // The identity test comes first because a caller may pass back the very list it got from GetSQL.
  if (&List == &Lines || List.Text() == Lines.Text())
    return;
  List.BeginUpdate();
  List.Assign(Lines);
  List.EndUpdate();
  // Fired after EndUpdate, so the callback already sees the complete new lines.
  if (FOnChange)
    FOnChange();
}

void TSQBInfo::SetSQL(const TStrings &Lines) { ChangeLines(*FSQL, Lines); }

void TSQBInfo::SetSQLInit(const TStrings &Lines) { ChangeLines(*FSQLInit, Lines); }

void TSQBInfo::SetSQLFinal(const TStrings &Lines) { ChangeLines(*FSQLFinal, Lines); }

void TSQBInfo::SetSQLLines(int Kind, const TStrings &Lines) { ChangeLines(*ListOf(Kind), Lines); }

void TSQBInfo::ChangeSQLText(const QString &Text) {
  // Compared as the lines the text makes: "SELECT 1" and "SELECT 1\r\n" are
  // the same statement and no reason to run it again.
  TStringList Lines;
  Lines.SetText(Text);
  ChangeLines(*FSQL, Lines);
}

void TSQBInfo::SetSQLInitText(const QString &Text) { FSQLInit->SetText(Text); }

void TSQBInfo::SetSQLFinalText(const QString &Text) { FSQLFinal->SetText(Text); }

void TSQBInfo::SetSQLList(const QStringList &Lines) { SetSQL(TStringList(Lines)); }

void TSQBInfo::SetSQLInitList(const QStringList &Lines) { SetSQLInit(TStringList(Lines)); }

void TSQBInfo::SetSQLFinalList(const QStringList &Lines) { SetSQLFinal(TStringList(Lines)); }

void TSQBInfo::Assign(TPersistent *Source) {
  auto *From = qobject_cast<TSQBInfo *>(Source);
  if (!From) {
    TPersistent::Assign(Source);
    return;
  }
  if (From == this)
    return;
  Descryption = From->Descryption;
  Title = From->Title;
  // The identity is copied as well: afterwards both headers carry the same InternalId, whereas
  // Reset draws a new one.
  InternalId = From->InternalId;
  Version = From->Version;
  VersionGUI = From->VersionGUI;
  SQBReadOnly = From->SQBReadOnly;
  UseFilters = From->UseFilters;
  ShowFilters = From->ShowFilters;
  ShowParams = From->ShowParams;
  ExternalFileName = From->ExternalFileName;
  SQBType = From->SQBType;
  UseDefaultDataBase = From->UseDefaultDataBase;
  View_Grouping = From->View_Grouping;
  View_Filtered = From->View_Filtered;
  View_Navigator = From->View_Navigator;
  View_Indicator = From->View_Indicator;
  View_Footer = From->View_Footer;
  View_Header = From->View_Header;
  FSQL->Assign(*From->FSQL);
  FSQLInit->Assign(*From->FSQLInit);
  FSQLFinal->Assign(*From->FSQLFinal);
}

// --- TSQBParamPersist -----------------------------------------------------------------

TSQBParamPersist::TSQBParamPersist(TCollection *Collection) : TJmParamPersist(Collection) {}

void TSQBParamPersist::SetParamValue(const QString &Text) {
  if (Text == GetInputValue()) {
    // A null parameter given the text it already shows stays null.
    if (IsNullOrEmpty())
      return;
    // The same text still sets a value of the kind the text gives (a text
    // parameter read back as the number 12 becomes the text "12" again).
    TJmParamValue Probe;
    // The type goes in before the text, so the probe converts the text under this parameter's own
    // type. If the value 1.23456789 were shown as 1.2346, the probe would give the same kind of
    // value, and the return below keeps all the digits.
    Probe.SetDataType(DataType());
    Probe.SetInputValue(Text);
    if (VarType(Probe.Value()) == VarType(Value()))
      return;
  }
  SetInputValue(Text);
}

void TSQBParamPersist::Assign(TPersistent *Source) {
  auto *From = qobject_cast<TSQBParamPersist *>(Source);
  if (!From || From == this) {
    TJmParamPersist::Assign(Source);
    return;
  }
  TCollection *C = Collection();
  if (C)
    C->BeginUpdate();
  // The guard closes the update bracket on every way out, including an exception from the copying
  // below.
  const auto End = qScopeGuard([C] {
    if (C)
      C->EndUpdate();
  });
  TJmParamPersist::Assign(Source);
  // Runs after the inherited copy, so the text is compared with the value that copy left behind.
  SetParamValue(From->ParamValue());
  DisplayLabel = From->DisplayLabel;
}

// --- TSQBParamsPersist ----------------------------------------------------------------

TSQBParamsPersist::TSQBParamsPersist(TPersistent *Owner)
    : TParams(Owner, TCollectionItemClass::Of<TSQBParamPersist>()) {}

// Of five items, two with a FilterName, this gives 2 and CountUnflaggedParams the remaining 3.
int TSQBParamsPersist::CountFilterParams() const {
  int Result = 0;
  for (int I = 0; I < Count(); ++I)
    if (!Items(I)->FilterName().isEmpty())
      ++Result;
  return Result;
}

// --- TSQBPersist ----------------------------------------------------------------------

TSQBPersist::TSQBPersist(TComponent *AOwner)
    : TJStoredComponentPersist(AOwner), FProperties(std::make_unique<TSQBInfo>(this)),
      FFieldDefsCollection(std::make_unique<TFieldDefsCollection>(this)),
      FParams(std::make_unique<TSQBParams>(this)), FParamsHash(std::make_unique<TSQBParams>(this)) {
  // Capturing this is sound because the header is owned here and does not outlive the component.
  FProperties->SetChangeCallback(this, [this] { DoSQLChanged(); });
}

// Fixes the order of release: field definitions first, ParamsHash last. Left to the members,
// destruction would run against their declaration and begin with ParamsHash.
TSQBPersist::~TSQBPersist() {
  FFieldDefsCollection.reset();
  FProperties.reset();
  FParams.reset();
  FParamsHash.reset();
}

void TSQBPersist::SetProperties(TSQBInfo *Value) { FProperties->Assign(Value); }

void TSQBPersist::SetFieldDefsCollection(TFieldDefsCollection *Value) { FFieldDefsCollection->Assign(Value); }

void TSQBPersist::SetParams(TSQBParams *Value) { FParams->Assign(Value); }

void TSQBPersist::SetParamsHash(TSQBParams *Value) { FParamsHash->Assign(Value); }

// Copying the header is silent, so DoSQLChanged is not called for SQL taken over this way.
void TSQBPersist::Assign(TPersistent *Source) {
  auto *From = qobject_cast<TSQBPersist *>(Source);
  if (!From) {
    TJStoredComponentPersist::Assign(Source);
    return;
  }
  FProperties->Assign(From->Properties());
  FFieldDefsCollection->Assign(From->FieldDefsCollection());
  FParams->Assign(From->Params());
  FParamsHash->Assign(From->ParamsHash());
}

// FLoadingHere records that this object opened the bracket. When an owner is already reading, it
// stays False and the closing call leaves the owner's loading state alone.
bool TSQBPersist::ReadGuard(bool Active) {
  // A read inside a larger load (an owner's) leaves the bracket to the owner.
  if (Active && !(ComponentState() & csReading)) {
    BeginLoading();
    FLoadingHere = true;
  } else if (!Active && FLoadingHere) {
    FLoadingHere = false;
    EndLoading();
  }
  return TJStoredComponentPersist::ReadGuard(Active);
}
