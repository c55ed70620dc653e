/*
 * Moves a data set's presentation between the live data set, a group of properties and one object
 * text. ReadFromDataSet fills the properties from the attached data set and its sort agent, and
 * StoreProps then writes them into RawText. LoadProps goes the other way: it parses RawText into
 * the properties and ends in ApplyToDataSet. Without an attached data set the text is still
 * written and read, but nothing is captured or applied.
 */
#include "framework/data/JDataSetProps.h"

#include "framework/core/JObjectText.h"
#include "framework/data/JDBSortAgent.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/Scope.h"

TDataSetPropsContainer::TDataSetPropsContainer(TComponent *AOwner)
    : TStoredComponent(AOwner), FFields(new TFieldPropsCollection(this)), FAggFields(new TAggFieldPropsCollection(this)),
      FIndexDefs(new TIndexDefs()) {
  RawTextMode = true;
  SetStored_Type(201);
  FAggFields->ApplyAggActive = false;
  SetDescryption(QStringLiteral("Description"));
}

TDataSetPropsContainer::~TDataSetPropsContainer() {
  delete FIndexDefs;
  delete FAggFields;
  delete FFields;
}

void TDataSetPropsContainer::SetFields(TFieldPropsCollection *Value) {
  if (Value && Value != FFields)
    FFields->Assign(Value);
}

void TDataSetPropsContainer::SetAggFields(TAggFieldPropsCollection *Value) {
  if (Value && Value != FAggFields)
    FAggFields->Assign(Value);
}

void TDataSetPropsContainer::SetIndexDefs(TIndexDefs *Value) {
  if (Value && Value != FIndexDefs)
    FIndexDefs->Assign(Value);
}

TDataSetPropsContainer *TDataSetPropsContainer::AttachDataSet(TDataSet *DataSet) {
  FDataSet = DataSet;
  return this;
}

void TDataSetPropsContainer::ReadFromDataSet() {
  TDataSet *D = FDataSet;
  if (!D)
    return;
  FFields->ReadFromDataSet(D);
  FAggFields->ReadFromDataSet(D);
  TDBSortAgent *Agent = SortAgentFor(D);
  if (TIndexDefs *Defs = Agent->GetIndexDefs()) {
    FIndexDefs->Assign(Defs);
    TUpdateScope<TCollection> Update(FIndexDefs);
    for (int I = 0; I < FIndexDefs->Count() && I < Defs->Count(); ++I)
      FIndexDefs->GetItem(I)->SetDescFields(Defs->GetItem(I)->DescFields());
  }
  FIndexName = Agent->GetIndexName();
  FIndexFieldNames = Agent->GetIndexFieldNames();
  Agent->ReadCurrentSort();
  // Each entry gets its own closing semicolon, so one entry "NAME=0" gives "NAME=0;". No sort
  // leaves the text empty, which lets ApplyToDataSet fall through to the other two sources.
  FIndexInfo.clear();
  for (const QString &Entry : Agent->SortList())
    FIndexInfo += Entry + u';';
}

void TDataSetPropsContainer::ApplyToDataSet() {
  TDataSet *D = FDataSet;
  if (!D)
    return;
  FFields->ApplyToDataSet(D);
  FAggFields->ApplyToDataSet(D);
  auto *Client = qobject_cast<TClientDataSet *>(D);
  const bool FetchOnDemand = Client && Client->FetchOnDemand();
  if (Client)
    Client->SetFetchOnDemand(false);
  // Puts the remembered setting back on every way out, also when restoring the sort throws.
  TScopeExit Restore([&] {
    if (Client)
      Client->SetFetchOnDemand(FetchOnDemand);
  });
  EnsureFieldIndexes(FIndexDefs, D);
  TDBSortAgent *Agent = SortAgentFor(D);
  if (!FIndexInfo.isEmpty()) {
    Agent->SetSortText(FIndexInfo);
  } else if (!FIndexFieldNames.isEmpty()) {
    Agent->SortByFields(FIndexFieldNames, TSortDirection::Ascending, false);
  } else if (!FIndexName.isEmpty()) {
    // A name that is neither an index nor a field leaves the current sort alone.
    TIndexDefs *Defs = Agent->GetIndexDefs();
    if (Defs && Defs->FindIndexDef(FIndexName))
      Agent->SetIndexName(FIndexName);
    else if (D->FindField(FIndexName))
      Agent->SortByFields(FIndexName, TSortDirection::Ascending, false);
  }
}

void TDataSetPropsContainer::StoreProps() {
  TStoredComponent::StoreProps();
  // The snapshot must come before the text is written, because the text is made from the
  // properties.
  ReadFromDataSet();
  RawText = WriteComponentText(Name(), this, true);
}

void TDataSetPropsContainer::LoadProps() {
  TStoredComponent::LoadProps();
  // Both names are written only when set, so a text without them would otherwise leave the values
  // of an earlier layout in place.
  FIndexFieldNames.clear();
  FIndexName.clear();
  if (!RawText.isEmpty()) {
    RawText = FixObjectHeader(RawText, this);
    ReadComponentFromText(RawText, QString(), this);
  }
  ApplyToDataSet();
}

// Copies the properties only: the attached data set and RawText stay as they are, and nothing is
// applied until ApplyToDataSet runs.
void TDataSetPropsContainer::Assign(TPersistent *Source) {
  auto *S = qobject_cast<TDataSetPropsContainer *>(Source);
  if (!S || S == this)
    return;
  FFields->Assign(S->FFields);
  FAggFields->Assign(S->FAggFields);
  FIndexDefs->Assign(S->FIndexDefs);
  FIndexName = S->FIndexName;
  FIndexFieldNames = S->FIndexFieldNames;
  FVisual_LineHorizontal = S->FVisual_LineHorizontal;
  FVisual_LineVertical = S->FVisual_LineVertical;
  FVisual_Color = S->FVisual_Color;
  FVisual_ColorTag = S->FVisual_ColorTag;
  FIndexInfo = S->FIndexInfo;
}
