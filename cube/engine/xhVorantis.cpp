// The cube component: activation, views, map synchronisation and helpers.

#include "cube/engine/xhVorantis.h"

#include "cube/engine/xhCubeBuilder_p.h"

#include "platform/rtl/TextCompare.h"

#include <QCoreApplication>

// --- hooks

ICubeProgress::~ICubeProgress() = default;

namespace {
// The slot is a function-local static, made on the first call, so it can be used even while other
// static objects are still being constructed. It is shared by every cube in the process.
TCubeProgressRunner &RunnerSlot() {
  static TCubeProgressRunner Runner;
  return Runner;
}
TCubeUiHooks &HooksSlot() {
  static TCubeUiHooks Hooks;
  return Hooks;
}

// Brackets a busy phase with the program's wait cursor.
class TWaitScope {
public:
  // Both ends of the scope look the hooks up afresh, so the installed hooks must stay the same
  // while a scope lives, or a begin may be left without its matching end.
  TWaitScope() {
    if (CubeUiHooks().BeginWait)
      CubeUiHooks().BeginWait();
  }
  // This also runs while an exception unwinds, so a build that throws still ends the wait.
  ~TWaitScope() {
    if (CubeUiHooks().EndWait)
      CubeUiHooks().EndWait();
  }
};

// Delivers the cube message at once (through the application's event
// filters when there is an application object).
void SendCubeMessage(QObject *View, TCubeChange Code, TCustomVorantis *Cube) {
  // The message can live on the stack because both ways of delivery below are synchronous: the
  // view has handled it before this function returns.
  TCubeMessage Msg(Code, Cube);
  if (QCoreApplication::instance())
    QCoreApplication::sendEvent(View, &Msg);
  else
    View->event(&Msg);
}

// CreateDimensions uses the answer to decide whether a dimension's members are keyed by strings.
bool IsStringKeyType(TFieldType T) {
  return T == ftString || IsMemoType(T) || T == ftFixedChar || T == ftWideString;
}

// Index counts characters from 1, so the last one is at List.size() and the loop runs up to and
// including it. NextListItem moves Index on past each item. An empty list gives no items.
QStringList ReadList(const QString &List) {
  QStringList Result;
  int Index = 1;
  while (Index <= List.size()) {
    QString Item;
    NextListItem(List, Index, Item);
    Result << Item;
  }
  return Result;
}
} // namespace

// An empty runner is allowed: RunBuild then works under the wait cursor without progress.
// References handed out by CubeProgressRunner see the new runner, as the slot itself is assigned.
void SetCubeProgressRunner(TCubeProgressRunner Runner) { RunnerSlot() = std::move(Runner); }
const TCubeProgressRunner &CubeProgressRunner() { return RunnerSlot(); }
void SetCubeUiHooks(TCubeUiHooks Hooks) { HooksSlot() = std::move(Hooks); }
const TCubeUiHooks &CubeUiHooks() { return HooksSlot(); }

// Without arguments the text bypasses Format, so nothing in it is read as a format directive.
QString CubeText(const TKeyedText &Text, std::initializer_list<TFormatArg> Args) {
  const QString T = Text.Localized();
  return Args.size() ? Format(T, Args) : T;
}

// This never returns. Callers rely on that and use the checked pointer or count right after the
// call.
void RaiseCubeError(const TKeyedText &Text, std::initializer_list<TFormatArg> Args) {
  throw ECubeError(CubeText(Text, Args));
}

TCubeData::TCubeData() = default;
TCubeData::~TCubeData() = default;
// The moves are noexcept, so putting a finished build into FData cannot fail halfway and leave a
// mix of old and new parts.
TCubeData::TCubeData(TCubeData &&) noexcept = default;
TCubeData &TCubeData::operator=(TCubeData &&) noexcept = default;

// --- TCustomVorantis

TCustomVorantis::TCustomVorantis(TComponent *AOwner)
    : TComponent(AOwner), FDimensionMap(std::make_unique<TDimSums>(this)),
      FOptions(std::make_unique<TVorantisOptions>(this)) {}

// The sink factory set in SetDataSet captures this cube, so it is withdrawn first; a later fill of
// the data set would otherwise call into a destroyed object.
TCustomVorantis::~TCustomVorantis() {
  if (auto *Fills = qobject_cast<TClientDataSet *>(FDataSet))
    Fills->ClearFillSinkFactory(this);
  if (FDataSet)
    FDataSet->Close();
  // The data are freed directly and not through DoClose, so destruction fires no close events and
  // sends the views no message.
  FreeCubeData();
  FActive = false;
}

void TCustomVorantis::Fire(const TNotifyEvent &Event) {
  if (Event)
    Event(this);
}

// The contents are copied into the cube's own map, which stays the same object; the caller keeps
// Value. Nil and the map itself are ignored.
void TCustomVorantis::SetDimensionMap(TDimSums *Value) {
  if (Value && Value != FDimensionMap.get())
    FDimensionMap->Assign(Value);
}

void TCustomVorantis::SetOptions(TVorantisOptions *Value) {
  if (Value && Value != FOptions.get())
    FOptions->Assign(Value);
}

// While the component is being loaded the value is only remembered, because the data set and the
// map may not be set yet; Loaded applies it. Setting the current value again does nothing, so True
// on an open cube does not rebuild it.
void TCustomVorantis::SetActive(bool Value) {
  if (ComponentState() & (csLoading | csReading)) {
    FStreamedActive = Value;
    return;
  }
  if (Value == FActive)
    return;
  if (Value)
    DoOpen();
  else
    DoClose();
}

// The old data set loses the factory while FDataSet still points to it. FreeNotification makes the
// new one report its destruction to Notification, which then drops the pointer.
void TCustomVorantis::SetDataSet(TDataSet *Value) {
  if (Value == FDataSet)
    return;
  if (auto *Fills = qobject_cast<TClientDataSet *>(FDataSet))
    Fills->ClearFillSinkFactory(this);
  if (Value)
    Value->FreeNotification(this);
  FDataSet = Value;
  // A client data set's fills hand the cube their rows as they come.
  if (auto *Fills = qobject_cast<TClientDataSet *>(Value))
    Fills->SetFillSinkFactory(this, [this](const std::vector<TFillColumn> &Columns) { return MakeFillSink(Columns); });
  // What the cube holds was built from the previous data set, so an open cube is closed. It is not
  // opened again on the new one.
  SetActive(false);
}

// The base call comes first, since SetActive would merely store the value again if the loading
// state were still on. The flag is cleared before opening, so an open that throws leaves no
// request behind.
void TCustomVorantis::Loaded() {
  TComponent::Loaded();
  if (FStreamedActive) {
    FStreamedActive = false;
    SetActive(true);
  }
}

void TCustomVorantis::Notification(TComponent *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent)
    return;
  // Only the pointer is compared: the data set may be half destroyed.
  if (AComponent == FDataSet) {
    if (ComponentState() & csDestroying) {
      FDataSet = nullptr;
    } else {
      // The pointer is cleared before closing, so nothing on the way can reach the dying data set.
      // SetDataSet(nullptr) would not do here: it casts the old pointer and calls the object.
      FDataSet = nullptr;
      SetActive(false);
    }
  }
  // These checks run whether or not the component was the cube's main data set, since one data set
  // may also serve as a lookup for several dimensions and composite components.
  for (int I = 0; I < FDimensionMap->Count(); ++I) {
    TDimSum *Item = FDimensionMap->Items(I);
    if (Item->LookupDataSet() == AComponent)
      Item->SetLookupDataSet(nullptr);
    if (TDimCollection *C = Item->DimCollectionIfAny())
      for (int J = 0; J < C->Count(); ++J)
        if (C->Items(J)->LookupDataSet() == AComponent)
          C->Items(J)->SetLookupDataSet(nullptr);
  }
  // The run-time components keep no pointer to a data set that is gone.
  if (TDimensions *Dims = FData.Dimensions.get())
    for (int32_t I = 0; I < Dims->Count(); ++I)
      if (TDimComponents *Comps = Dims->Items(I)->Components.get())
        for (int32_t J = 0; J < Comps->Count(); ++J)
          if (Comps->Items(J)->LookupDataSet == AComponent)
            Comps->Items(J)->LookupDataSet = nullptr;
}

// Puts a point before the last two digits: a StreamVersion of 310 would read "3.10".
QString TCustomVorantis::GetVersionText() const {
  const QString V = QString::number(StreamVersion);
  return V.left(V.size() - 2) + QLatin1Char('.') + V.right(2);
}

// The list holds guarded pointers and owns no view. The new view gets its first message at once,
// with a null cube, unlike those sent by NotifyViews, so a handler has to accept a null pointer. A
// view added twice is listed twice; RemoveGridInfo takes out both entries.
void TCustomVorantis::AddGridInfo(QObject *View) {
  if (!View)
    return;
  FViews.append(View);
  SendCubeMessage(View, TCubeChange::ActiveChanged, nullptr);
}

void TCustomVorantis::RemoveGridInfo(QObject *View) {
  FViews.removeAll(View);
}

void TCustomVorantis::NotifyViews(TCubeChange Code) {
  if (ComponentState() & csDestroying)
    return;
  // A copy: a view may leave the list while it handles the message.
  const QList<QPointer<QObject>> Views = FViews;
  for (const QPointer<QObject> &View : Views) {
    // The guarded pointer is null if an earlier handler destroyed the view; the lookup in FViews
    // catches one that is alive but was removed meanwhile. Views added during the loop are not in
    // the copy and miss this message.
    if (!View || !FViews.contains(View))
      continue;
    SendCubeMessage(View, Code, this);
  }
  // Drops the entries of views that were destroyed without being removed.
  FViews.removeAll(nullptr);
}

// Leaves null pointers behind, which ReadFactTable, BuildRangeMembers and Notification test for,
// so it may be called on a cube that holds nothing.
void TCustomVorantis::FreeCubeData() {
  FData.LookupFields.reset();
  FData.Dimensions.reset();
  FData.Summaries.reset();
  FData.SourceRows.reset();
  FData.FactTable.reset();
}

// Runs Work under the installed progress runner if the options ask for it, else under the wait
// cursor with a null progress, which Work must accept. A failure or a cancel reaches the caller as
// an exception in either case, so callers replace FData only after this returns.
void TCustomVorantis::RunBuild(const std::function<void(ICubeProgress *)> &Work) {
  const TCubeProgressRunner &Runner = CubeProgressRunner();
  if (FOptions->ShowProgressBar() && Runner) {
    const TProgressOutcome Outcome = Runner(CubeText(CubeTexts::xhBuildingCube), [&](ICubeProgress &P) {
      // A cancel asked for while the work ran (a statement the server was told to
      // stop fails with the server's own message) is the user's cancel, and one asked
      // for at its very end still keeps what was there.
      try {
        Work(&P);
      } catch (...) {
        if (P.CancelRequested())
          RaiseCubeError(CubeTexts::xhUserCanceledError);
        throw;
      }
      // Work has finished here, but a late cancel still counts: the throw keeps the caller from
      // taking over the new data.
      if (P.CancelRequested())
        RaiseCubeError(CubeTexts::xhUserCanceledError);
    });
    // The exception goes on as it was raised, its class kept.
    if (Outcome.Error)
      std::rethrow_exception(Outcome.Error);
    // Here the runner reports a failure without an exception object, so only its text is left to
    // raise.
    if (Outcome.Failed)
      throw ECubeError(Outcome.ErrorText);
    return;
  }
  TWaitScope Wait;
  Work(nullptr);
}

// Builds into a separate TCubeData and moves it into the cube at the end. If anything in the build
// throws, the cube ends up closed and empty, and neither AfterOpen nor the view message is sent.
// BeforeOpen fires outside the try, so a handler that throws there prevents the open and leaves
// the state as it was.
void TCustomVorantis::DoOpen() {
  Fire(BeforeOpen);
  try {
    TCubeData Fresh;
    RunBuild([&](ICubeProgress *Progress) {
      // First with what the fill of the data set gathered; when the pass
      // cannot take it after all, again from the start without it.
      for (const bool TakeFill : {true, false}) {
        // A first round that gave up may have left members and rows behind; the second must start
        // from empty data. The builder refers to Fresh, so it too is made anew in each round.
        Fresh = TCubeData();
        CreateDimensions(Fresh);
        TCubeBuilder Builder(*this, Fresh, Progress);
        Builder.TakeFill = TakeFill;
        try {
          Builder.ReserveFactTable();
          Builder.ReadLookupTables();
          Builder.ReadLookupFields();
          Builder.ReadFactTable();
        } catch (const CubeBuild::TFillNotTaken &) {
          continue;
        }
        break;
      }
      // Member counts are known only after the pass. The check is made inside the work so that its
      // error takes the same way out through the runner as any other.
      CheckMemberLimit(Fresh);
    });
    FData = std::move(Fresh);
  } catch (...) {
    FActive = false;
    FreeCubeData();
    throw;
  }
  FActive = true;
  Fire(AfterOpen);
  NotifyViews(TCubeChange::ActiveChanged);
}

// BeforeClose still sees the open cube with its data; AfterClose and the views see it inactive and
// empty. During destruction the events are left out here, and NotifyViews returns by itself.
void TCustomVorantis::DoClose() {
  const bool Destroying = bool(ComponentState() & csDestroying);
  if (!Destroying)
    Fire(BeforeClose);
  FActive = false;
  FreeCubeData();
  if (!Destroying)
    Fire(AfterClose);
  NotifyViews(TCubeChange::ActiveChanged);
}

// If the read throws, the views are not told and the cube keeps its former data, whereas a failed
// DoOpen empties it.
void TCustomVorantis::RefreshFactTable() {
  ReadFactTable();
  NotifyViews(TCubeChange::DataChanged);
}

void TCustomVorantis::ReadFactTable() {
  if (!FData.Dimensions || !FData.Summaries)
    RaiseCubeError(CubeTexts::xhecNoDimensionsDefined);
  // The pass works on copies of the dimensions (lookup members, added keys
  // included) and replaces the cube's only when it completes.
  TCubeData Fresh;
  Fresh.Dimensions = std::make_unique<TDimensions>();
  // The clones are added in the same order, so a dimension keeps its index across a refresh. The
  // list takes over the released pointer.
  for (int32_t I = 0; I < FData.Dimensions->Count(); ++I)
    Fresh.Dimensions->Add(FData.Dimensions->Items(I)->Clone().release());
  Fresh.Summaries = std::make_unique<TSummaries>();
  for (int32_t I = 0; I < FData.Summaries->Count(); ++I)
    Fresh.Summaries->Add(FData.Summaries->Items(I)->Clone().release());
  RunBuild([&](ICubeProgress *Progress) {
    TCubeBuilder Builder(*this, Fresh, Progress);
    // Lookup fields are read only if the cube had them; otherwise the fresh data have none either.
    if (FData.LookupFields)
      Builder.ReadLookupFields(); // links follow the fresh dimensions
    Builder.ReadFactTable();
    CheckMemberLimit(Fresh);
  });
  // Replaces everything at once, the old fact table and source rows included. FActive is not
  // touched.
  FData = std::move(Fresh);
}

// Works on the cube's live data, not on a copy, and without progress. It needs the fact table, so
// before a build it does nothing.
void TCustomVorantis::BuildRangeMembers(int DimensionIndex) {
  if (!FData.Dimensions || !FData.FactTable)
    return;
  TCubeBuilder Builder(*this, FData, nullptr);
  Builder.BuildRangeMembers(DimensionIndex);
}

void TCustomVorantis::BuildAllRangeMembers() {
  if (!FData.Dimensions)
    return;
  for (int32_t I = 0; I < FData.Dimensions->Count(); ++I)
    BuildRangeMembers(I);
}

// Exactly MaxMembers members are still allowed. Both callers check before they replace FData, so a
// cube over the limit is never installed.
void TCustomVorantis::CheckMemberLimit(const TCubeData &Data) const {
  for (int32_t I = 0; I < Data.Dimensions->Count(); ++I) {
    const TDimension *D = Data.Dimensions->Items(I);
    const int32_t N = D->MemberCount();
    if (N > MaxMembers)
      RaiseCubeError(CubeTexts::xhTooLongDimensionError, {D->DisplayName, N});
  }
}

// Turns the design-time map into empty run-time dimensions and summaries, which the builder then
// fills. Items of any type other than dimension or summary are passed over.
void TCustomVorantis::CreateDimensions(TCubeData &Data) const {
  if (FDimensionMap->Count() == 0)
    RaiseCubeError(CubeTexts::xhecDimMapIsntDefined);
  if (FDimensionMap->DimensionCount() == 0)
    RaiseCubeError(CubeTexts::xhecNoDimensionsDefined);
  if (FDimensionMap->SummaryCount() == 0)
    RaiseCubeError(CubeTexts::xhecNoSummariesDefined);
  Data.Dimensions = std::make_unique<TDimensions>();
  Data.Summaries = std::make_unique<TSummaries>();
  for (int I = 0; I < FDimensionMap->Count(); ++I) {
    TDimSum *Item = FDimensionMap->Items(I);
    // A composite without fields has nothing to take its members from; AddCompositeDimension
    // creates one in that state.
    if (Item->Composite() && Item->ComposedFields().trimmed().isEmpty())
      continue;
    TDimensionOrSummary *Target = nullptr;
    if (Item->DimSumType() == dsDimension) {
      auto *D = new TDimension;
      // The list owns the object from here on, so an exception while its properties are copied
      // does not leak it.
      Data.Dimensions->Add(D);
      D->StringKeyed = IsStringKeyType(Item->BaseFieldType());
      D->DimGroup = Item->DimGroup();
      D->TotalAppearance = Item->TotalAppearance();
      D->DefaultAttribute = Item->DefaultAttribute();
      D->SortType = Item->SortType();
      D->RangeBased = Item->RangeBased();
      D->RangeMemberCount = Item->RangeMemberCount();
      D->RangeTransformMethod = Item->RangeTransformMethod();
      if (Item->Composite() && Item->DimCollectionIfAny() && Item->DimCollectionIfAny()->Count() > 0) {
        D->Components = std::make_unique<TDimComponents>();
        TDimCollection *C = Item->DimCollectionIfAny();
        for (int J = 0; J < C->Count(); ++J) {
          auto *Comp = new TDimComponent;
          Comp->ID_Field = C->Items(J)->ID_Field();
          Comp->Name_Field = C->Items(J)->Name_Field();
          Comp->LookupDataSet = C->Items(J)->LookupDataSet();
          Comp->FormatString = C->Items(J)->FormatString();
          Comp->FieldName = C->Items(J)->FieldName();
          // A component has no type of its own in the map; it takes kind and type from the plain
          // item of the same field. When there is none, the component's initial values stay.
          if (TDimSum *Plain = FDimensionMap->FindPlainField(Comp->FieldName)) {
            Comp->FieldKind = uint8_t(Plain->BaseFieldKind());
            Comp->DataType = uint8_t(Plain->BaseFieldType());
          }
          D->Components->Add(Comp);
        }
      }
      Target = D;
    } else if (Item->DimSumType() == dsSummary) {
      auto *S = new TSummary;
      Data.Summaries->Add(S);
      S->DefaultFormat = Item->DefaultFormat();
      Target = S;
    } else
      continue;
    Target->BaseFieldName = Item->BaseFieldName();
    Target->DisplayName = Item->DisplayName();
    // Kind and type are kept in one byte each, so the enumeration values must stay below 256.
    Target->BaseFieldKind = uint8_t(Item->BaseFieldKind());
    Target->BaseFieldType = uint8_t(Item->BaseFieldType());
    Target->Composite = Item->Composite();
    Target->ComposedFields = Item->ComposedFields();
    // Links back to the map, as positions differ once items are passed over: a map of dimension,
    // unknown, summary, dimension gives dimensions 0 and 1 with MapIndex 0 and 3, and summary 0
    // with MapIndex 2.
    Target->MapIndex = I;
  }
}

// Stored types are returned as they are. Otherwise they are worked out from the map, one byte per
// name in FVarFields.
QByteArray TCustomVorantis::StreamedVarFieldTypes() const {
  if (!FVarFieldTypes.isEmpty())
    return FVarFieldTypes;
  QByteArray Types;
  for (const QString &Name : ReadList(FVarFields)) {
    char Code = 0;
    for (int I = 0; I < FDimensionMap->Count(); ++I) {
      TDimSum *Item = FDimensionMap->Items(I);
      if (!Item->Composite() && WideSameText(Item->BaseFieldName(), Name)) {
        Code = char(Item->BaseFieldType());
        break;
      }
    }
    // A name without a plain item still adds its 0 byte, so byte N keeps belonging to name N.
    Types.append(Code);
  }
  return Types;
}

// Refills FSourceFields from the data set. The result is true whenever it returns; failures are
// raised. The list is cleared first, so it stays empty if the field definitions cannot be read.
bool TCustomVorantis::ReadSourceFields() {
  if (!FDataSet)
    RaiseCubeError(CubeTexts::xhecDataSetNotAssigned);
  TWaitScope Wait;
  FSourceFields.Clear();
  auto Add = [this](const QString &Name, const QString &Display, TFieldType Type, TFieldKind Kind, bool Visible,
                    bool ReadOnly) {
    auto *S = new TSourceField;
    S->FieldName = Name;
    S->DisplayName = Display;
    S->DataType = Type;
    S->FieldKind = Kind;
    S->Visible = Visible;
    S->ReadOnly = ReadOnly;
    FSourceFields.Add(S);
  };
  // A closed data set is never opened for its field list: persistent fields
  // are there already, and default ones are read as field definitions (a
  // query describes its columns without running).
  if (!FDataSet->Active() && FDataSet->FieldCount() == 0) {
    try {
      FDataSet->FieldDefs().Update();
    } catch (const Exception &E) {
      throw ECubeError(CubeText(CubeTexts::xhSourceOpenError) + E.Message());
    }
    const TFieldDefs &Defs = FDataSet->FieldDefs();
    // A definition whose type has no default field class is left out. The others carry no display
    // name or kind here, so the field name serves for both names and the kind is plain data.
    for (int I = 0; I < Defs.Count(); ++I)
      if (DefaultFieldClass(Defs[I]->DataType()))
        Add(Defs[I]->Name(), Defs[I]->Name(), Defs[I]->DataType(), fkData, true, Defs[I]->ReadOnly());
    return true;
  }
  for (int I = 0; I < FDataSet->FieldCount(); ++I) {
    TField *F = FDataSet->Fields().Fields(I);
    Add(F->FieldName(), F->DisplayName(), F->DataType(), F->FieldKind(), F->Visible(), F->ReadOnly());
  }
  return true;
}

// Brings the map in line with the data set's fields in three steps: plain items without a field
// are deleted, new fields are added, and composites are trimmed last, because they look their
// names up in the map the first two steps leave.
bool TCustomVorantis::SyncDimensionMap() {
  if (!FDataSet)
    throw Exception(CubeText(CubeTexts::xhecDataSetNotAssigned));
  ReadSourceFields();
  // The type has to match as well as the name. A field that changed from integer to string
  // therefore loses its item and comes back as a new one of unknown type, without its former
  // settings.
  auto Matches = [this](TDimSum *Item) {
    for (int32_t I = 0; I < FSourceFields.Count(); ++I) {
      TSourceField *F = FSourceFields.Items(I);
      if (F->DataType == Item->BaseFieldType() && WideSameText(F->FieldName, Item->BaseFieldName()))
        return true;
    }
    return false;
  };
  // Goes backwards because a deletion shifts the items after it.
  for (int I = FDimensionMap->Count() - 1; I >= 0; --I)
    if (!FDimensionMap->Items(I)->Composite() && !Matches(FDimensionMap->Items(I)))
      FDimensionMap->Delete(I);
  for (int32_t I = 0; I < FSourceFields.Count(); ++I) {
    TSourceField *F = FSourceFields.Items(I);
    if (FDimensionMap->IndexOfField(F->FieldName, F->DataType) < 0) {
      TDimSum *Item = FDimensionMap->Add();
      Item->SetBaseFieldName(F->FieldName);
      Item->SetDisplayName(F->DisplayName);
      Item->SetBaseFieldType(F->DataType);
      Item->SetBaseFieldKind(F->FieldKind);
      // An unknown item stays out of the cube until it is made a dimension or a summary.
      Item->SetDimSumType(dsUnknown);
    } else {
      for (int J = 0; J < FDimensionMap->Count(); ++J) {
        TDimSum *Item = FDimensionMap->Items(J);
        // The field is already mapped, so only its kind is refreshed; display name, role and
        // lookup settings stay as the user made them.
        if (!Item->Composite() && WideSameText(Item->BaseFieldName(), F->FieldName))
          Item->SetBaseFieldKind(F->FieldKind);
      }
    }
  }
  for (int I = 0; I < FDimensionMap->Count(); ++I) {
    TDimSum *Item = FDimensionMap->Items(I);
    if (!Item->Composite() || Item->ComposedFields().trimmed().isEmpty())
      continue;
    QStringList Kept;
    for (const QString &Name : ReadList(Item->ComposedFields()))
      if (!Name.isEmpty() && FDimensionMap->FindPlainField(Name))
        Kept << Name;
    // If no name is left the list becomes empty, and CreateDimensions then skips the composite. A
    // composite's base field name repeats its list, so both are set together.
    Item->SetComposedFields(Kept.join(QStringLiteral("; ")));
    Item->SetBaseFieldName(Item->ComposedFields());
  }
  return true;
}

// --- TVorantis map helpers

TVorantis::TVorantis(TComponent *AOwner) : TCustomVorantis(AOwner) {}

namespace {
// Without an unknown item this gives the last index, and -1 for an empty map. Callers have already
// found an item, so for them the map is not empty.
int FirstUnknown(TDimSums *Map) {
  for (int I = 0; I < Map->Count(); ++I)
    if (Map->Items(I)->DimSumType() == dsUnknown)
      return I;
  return Map->Count() - 1;
}

void AppendToList(TDimSum *Item, const QString &Name) {
  const QString Old = Item->Attributes();
  Item->SetAttributes(Old.isEmpty() ? Name : Old + QStringLiteral("; ") + Name);
}
} // namespace

TDimSum *TVorantis::SetFieldAsDimension(const QString &BaseFieldName, TDimGroup DimGroup) {
  TDimSum *Item = DimensionMap()->FindPlainField(BaseFieldName);
  if (!Item)
    return nullptr;
  // The place is looked up before the type changes, so the item itself can be the first unknown
  // one and then stays put. With dimension A and unknown B and C, making C a dimension moves it to
  // index 1: A, C, B.
  Item->SetIndex(FirstUnknown(DimensionMap()));
  Item->SetDimSumType(dsDimension);
  Item->SetDimGroup(DimGroup);
  Item->SetTotalAppearance(taLast);
  return Item;
}

TDimSum *TVorantis::SetFieldAsSummary(const QString &BaseFieldName) {
  TDimSum *Item = DimensionMap()->FindPlainField(BaseFieldName);
  if (!Item)
    return nullptr;
  Item->SetDimSumType(dsSummary);
  Item->SetIndex(FirstUnknown(DimensionMap()));
  return Item;
}

// Returns Item in every case, null included, so calls can be chained. Without an item, a data set
// or an ID field nothing is changed. NameField becomes the dimension's default attribute.
TDimSum *TVorantis::SetLookupTable(TDimSum *Item, TDataSet *LookupDataSet, const QString &IDField,
                                   const QString &NameField, const QString &ParentIDField) {
  if (!Item || !LookupDataSet || IDField.isEmpty())
    return Item;
  if (Item->DimSumType() != dsDimension)
    RaiseCubeError(CubeTexts::xhecUnableSetLookupForNotDimension);
  Item->SetLookupDataSet(LookupDataSet);
  Item->SetID_Field(IDField);
  Item->SetDefaultAttribute(NameField);
  Item->SetParentID_Field(ParentIDField);
  return Item;
}

// Null when the map has no plain item for the field. The attribute names are appended to those
// already there without a check for duplicates, and also when no lookup data set was given.
TDimSum *TVorantis::AddDimensionWithLookup(const QString &BaseFieldName, TDimGroup DimGroup, const QString &IDField,
                                           const QString &ParentIDField, const QString &NameField,
                                           TDataSet *LookupDataSet, const QStringList &AttributeNames) {
  TDimSum *Item = SetFieldAsDimension(BaseFieldName, DimGroup);
  if (!Item)
    return nullptr;
  SetLookupTable(Item, LookupDataSet, IDField, NameField, ParentIDField);
  for (const QString &Name : AttributeNames)
    AppendToList(Item, Name);
  return Item;
}

TDimSum *TVorantis::AddLookupDimension(const QString &BaseFieldName, const QString &DisplayName, TDimGroup DimGroup,
                                       const QString &IDField, const QString &ParentIDField,
                                       const QString &NameField, TDataSet *LookupDataSet,
                                       const QStringList &AttributeNames) {
  TDimSum *Item =
      AddDimensionWithLookup(BaseFieldName, DimGroup, IDField, ParentIDField, NameField, LookupDataSet, AttributeNames);
  if (Item)
    Item->SetDisplayName(DisplayName);
  return Item;
}

// The string type makes CreateDimensions mark the dimension as string-keyed. The composite has no
// fields yet and is left out of the cube until AddCompositeField or AddCompositeLookupField adds
// one.
TDimSum *TVorantis::AddCompositeDimension(const QString &DisplayName, TDimGroup DimGroup) {
  TDimSum *Item = DimensionMap()->Add();
  Item->SetDisplayName(DisplayName);
  Item->SetBaseFieldType(ftString);
  Item->SetDimSumType(dsDimension);
  Item->SetDimGroup(DimGroup);
  Item->SetComposite(true);
  return Item;
}

TDimSum *TVorantis::AddCompositeField(const QString &CompositeDisplayName, const QString &FieldName) {
  return AddCompositeLookupField(CompositeDisplayName, FieldName, nullptr, QString(), QString());
}

// The composite is found by its display name, so it has to be created first; otherwise the result
// is null and nothing is added.
TDimSum *TVorantis::AddCompositeLookupField(const QString &CompositeDisplayName, const QString &FieldName,
                                            TDataSet *LookupDataSet, const QString &IDField,
                                            const QString &NameField) {
  TDimSum *Item = DimensionMap()->FindComposite(CompositeDisplayName);
  if (!Item)
    return nullptr;
  const QString Old = Item->ComposedFields();
  // The text list and the collection below must grow together, one entry each per call. Adding
  // Year and then Month gives "Year; Month" and two collection items in that order.
  Item->SetComposedFields(Old.isEmpty() ? FieldName : Old + QStringLiteral("; ") + FieldName);
  Item->SetBaseFieldName(Item->ComposedFields());
  TDimCollectionItem *C = Item->DimCollection()->Add();
  C->SetFieldName(FieldName);
  C->SetLookupDataSet(LookupDataSet);
  C->SetID_Field(IDField);
  C->SetName_Field(NameField);
  return Item;
}
