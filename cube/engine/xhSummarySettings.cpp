#include "cube/engine/xhSummarySettings.h"

#include "cube/engine/xhCubeError.h"
#include "cube/engine/xhFormula.h"
#include "cube/engine/xhPivotStates.h"
#include "platform/classes/Component.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TextCompare.h"
#include "platform/rtl/WideText.h"

namespace {

const QString DefaultFormatString = QStringLiteral("0.00");

// Holds a change batch open for a scope (settings may be nil).
class TChangeBatch {
public:
  explicit TChangeBatch(TSummarySettings *Settings) : FSettings(Settings) {
    if (FSettings)
      FSettings->LockChanges();
  }
  ~TChangeBatch() noexcept(false) {
    if (FSettings)
      FSettings->UnlockChanges();
  }
  TChangeBatch(const TChangeBatch &) = delete;
  TChangeBatch &operator=(const TChangeBatch &) = delete;

private:
  TSummarySettings *FSettings;
};

void NotifyUnlessLocked(TSummarySettings *Settings) {
  if (Settings && !Settings->ChangesLocked())
    Settings->NotifyChanged();
}

} // namespace

TSummaryView::~TSummaryView() = default;

// --- TSubFunctionInfo ----------------------------------------------------------

TSubFunctionInfo::TSubFunctionInfo(TSummarySettings *Settings, QObject *Parent)
    : TPersistent(Parent), FSettings(Settings), FFormatString(DefaultFormatString) {}

TSubFunctionInfo::~TSubFunctionInfo() = default;

void TSubFunctionInfo::Changed() { NotifyUnlessLocked(FSettings); }

void TSubFunctionInfo::SetVisible(bool Value) {
  if (Value == FVisible)
    return;
  FVisible = Value;
  Changed();
}

void TSubFunctionInfo::SetFormatString(const QString &Value) {
  if (Value == FFormatString)
    return;
  FFormatString = Value;
  Changed();
}

void TSubFunctionInfo::SetAlignment(TAlignment Value) {
  if (Value == FAlignment)
    return;
  FAlignment = Value;
  Changed();
}

void TSubFunctionInfo::Assign(TPersistent *Source) {
  if (auto *From = qobject_cast<TSubFunctionInfo *>(Source)) {
    SetVisible(From->FVisible);
    SetFormatString(From->FFormatString);
    SetAlignment(From->FAlignment);
    return;
  }
  TPersistent::Assign(Source);
}

// --- TFunctionInfo -------------------------------------------------------------

TFunctionInfo::TFunctionInfo(TSummarySettings *Settings, QObject *Parent) : TPersistent(Parent), FSettings(Settings) {
  for (TSubFunctionInfo *&Sub : FSubFunctions)
    Sub = new TSubFunctionInfo(Settings, this);
}

TFunctionInfo::~TFunctionInfo() = default;

void TFunctionInfo::SetSubFunction(TSubFunction Index, TSubFunctionInfo *Value) {
  if (Value)
    FSubFunctions[Index]->Assign(Value);
}

bool TFunctionInfo::Visible() const {
  for (const TSubFunctionInfo *Sub : FSubFunctions)
    if (Sub->Visible())
      return true;
  return false;
}

void TFunctionInfo::SetVisible(bool Value) {
  if (Value == Visible())
    return;
  TChangeBatch Batch(FSettings);
  if (Value)
    FSubFunctions[sstValue]->SetVisible(true);
  else
    for (TSubFunctionInfo *Sub : FSubFunctions)
      Sub->SetVisible(false);
}

void TFunctionInfo::Assign(TPersistent *Source) {
  if (auto *From = qobject_cast<TFunctionInfo *>(Source)) {
    for (int J = 0; J < SubFunctionTypeCount; ++J)
      FSubFunctions[J]->Assign(From->FSubFunctions[J]);
    return;
  }
  TPersistent::Assign(Source);
}

// --- TSummaryInfo --------------------------------------------------------------

TSummaryInfo::TSummaryInfo(TCollection *Collection) : TCollectionItem(Collection) {
  TSummarySettings *Owner = Settings();
  FView = Owner ? Owner->View() : nullptr;
  for (TFunctionInfo *&Function : FFunctions)
    Function = new TFunctionInfo(Owner, this);
}

TSummaryInfo::~TSummaryInfo() = default;

TSummarySettings *TSummaryInfo::Settings() const { return qobject_cast<TSummarySettings *>(Collection()); }

void TSummaryInfo::SetSummaryState(TSummaryState *Value) {
  if (Value == FSummaryState)
    return;
  FSummaryState = Value;
  if (TSummarySettings *Owner = Settings())
    Owner->StatesRelinked();
}

void TSummaryInfo::SetFormula(const QString &Value) {
  const QString Trimmed = WideTrim(Value);
  if (Trimmed == FFormula)
    return;
  FFormula = Trimmed;
  ResetFormulaParser();
  NotifyUnlessLocked(Settings());
}

void TSummaryInfo::SetDisplayName(const QString &Value) {
  if (Value == FDisplayName)
    return;
  FDisplayName = Value;
  // Formulas name summaries by their display names.
  if (TSummarySettings *Owner = Settings())
    Owner->ResetFormulaParsers();
  NotifyUnlessLocked(Settings());
  Changed(false);
}

void TSummaryInfo::SetDefaultFormat(const QString &Value) {
  // The built-in mask is what a variant shows while no default is given, and what a
  // saved layout keeps of it: a variant showing it still shows the default.
  for (TFunctionInfo *Function : FFunctions)
    for (int J = 0; J < TFunctionInfo::SubFunctionTypeCount; ++J) {
      TSubFunctionInfo *Sub = Function->SubFunction(TSubFunction(J));
      if (Sub->FFormatString == FDefaultFormat || Sub->FFormatString == DefaultFormatString)
        Sub->FFormatString = Value;
    }
  FDefaultFormat = Value;
}

TFunctionInfo *TSummaryInfo::GetFunctionInfo(TFunction Index) const {
  if (Index != stSum && IsCalculated()) {
    const TComponent *Owner = FView ? FView->ViewOwner() : nullptr;
    if (!Owner || !(Owner->ComponentState() & (csLoading | csDesigning)))
      throw ECubeError(Format(GetLocalizedText(QStringLiteral("xhInvalidFunctionError"),
                                               QStringLiteral("Invalid function used (%s) for calculated summary "
                                                              "(%s)\r\nOnly Sum allowed")),
                              {SummaryTypeCaption(Index), FDisplayName}));
  }
  return FFunctions[Index];
}

void TSummaryInfo::SetFunctionInfo(TFunction Index, TFunctionInfo *Value) {
  if (Value)
    FFunctions[Index]->Assign(Value);
}

bool TSummaryInfo::Visible() const {
  for (const TFunctionInfo *Function : FFunctions)
    if (Function->Visible())
      return true;
  return false;
}

void TSummaryInfo::SetVisible(bool Value) {
  if (Value == Visible())
    return;
  TChangeBatch Batch(Settings());
  if (Value)
    FFunctions[stSum]->SubFunction(sstValue)->SetVisible(true);
  else
    for (TFunctionInfo *Function : FFunctions)
      Function->SetVisible(false);
}

void TSummaryInfo::InitFormats() {
  const QString Plain = FDefaultFormat.isEmpty() ? DefaultFormatString : FDefaultFormat;
  for (int I = 0; I < FunctionTypeCount; ++I)
    for (int J = 0; J < TFunctionInfo::SubFunctionTypeCount; ++J) {
      TSubFunctionInfo *Sub = FFunctions[I]->SubFunction(TSubFunction(J));
      if (J == sstPercentByRow || J == sstPercentByCol)
        Sub->FFormatString = QStringLiteral("0.0\"%\"");
      else if (I == stCount || J == sstRankByRow || J == sstRankByCol)
        Sub->FFormatString = QStringLiteral("0");
      else
        Sub->FFormatString = Plain;
      Sub->FVisible = I == stSum && J == sstValue;
    }
}

QStringList TSummaryInfo::Formats() const {
  QStringList Result;
  Result.reserve(FunctionTypeCount * TFunctionInfo::SubFunctionTypeCount);
  for (int I = 0; I < FunctionTypeCount; ++I)
    for (int J = 0; J < TFunctionInfo::SubFunctionTypeCount; ++J)
      Result.append(FFunctions[I]->SubFunction(TSubFunction(J))->FFormatString);
  return Result;
}

void TSummaryInfo::SetFormats(const QStringList &Value) {
  if (Value.size() != FunctionTypeCount * TFunctionInfo::SubFunctionTypeCount)
    return;
  for (int I = 0; I < FunctionTypeCount; ++I)
    for (int J = 0; J < TFunctionInfo::SubFunctionTypeCount; ++J)
      FFunctions[I]->SubFunction(TSubFunction(J))->FFormatString =
          Value[I * TFunctionInfo::SubFunctionTypeCount + J];
}

void TSummaryInfo::ResetFormulaParser() {
  FFormulaParser.reset();
  FFormulaError.clear();
  FFormulaParsed = false;
}

bool TSummaryInfo::EnsureFormulaParser() {
  if (!FFormulaParsed) {
    FFormulaParsed = true;
    FFormulaError.clear();
    if (!FFormula.isEmpty()) {
      try {
        FFormulaParser = std::make_shared<TFormulaParser>(FFormula, this, FView);
      } catch (const EParseError &E) {
        FFormulaError = E.Message();
      }
    }
  }
  return FFormulaParser != nullptr;
}

QString TSummaryInfo::FormulaError() {
  EnsureFormulaParser();
  return FFormulaError;
}

bool TSummaryInfo::GetValue(const TIntegerArray *CellAddress, TFunction Function, double &Value) {
  if (!IsCalculated())
    return FView && FView->GetAggregateValue(CellAddress, this, Function, Value);
  // A summary met again while it is being evaluated is part of a cycle.
  if (FEvaluating || !EnsureFormulaParser())
    return false;
  // Kept alive even when the formula is reset while it is being evaluated.
  const std::shared_ptr<TFormulaParser> Parser = FFormulaParser;
  FEvaluating = true;
  struct TClear {
    bool &Flag;
    ~TClear() { Flag = false; }
  } Clear{FEvaluating};
  return Parser->Evaluate(CellAddress, Value);
}

int TSummaryInfo::GetSummaryIndex() const {
  return FSummaryState && FView ? FView->SummaryStateIndex(FSummaryState) : -1;
}

void TSummaryInfo::MoveTo(int Index) {
  TChangeBatch Batch(Settings());
  const int Count = Collection() ? Collection()->Count() : 0;
  if (Index < 0 || Index >= Count)
    Index = Count - 1;
  SetIndex(Index);
}

void TSummaryInfo::Assign(TPersistent *Source) {
  auto *From = qobject_cast<TSummaryInfo *>(Source);
  if (!From) {
    TCollectionItem::Assign(Source);
    return;
  }
  if (From == this)
    return;
  TChangeBatch Batch(Settings());
  SetFormula(From->FFormula);
  FFieldName = From->FFieldName;
  SetDisplayName(From->FDisplayName);
  FDefaultFormat = From->FDefaultFormat;
  FSummaryState = From->FSummaryState;
  FSourceIndex = From->FSourceIndex;
  FDimensionMapIndex = From->FDimensionMapIndex;
  for (int I = 0; I < FunctionTypeCount; ++I)
    FFunctions[I]->Assign(From->FFunctions[I]);
}

// --- TSummarySettings ----------------------------------------------------------

TSummarySettings::TSummarySettings(TSummaryView *View)
    : TOwnedCollection(dynamic_cast<TPersistent *>(View), TCollectionItemClass::Of<TSummaryInfo>()), FView(View) {}

TSummarySettings::~TSummarySettings() = default;

TSummaryInfo *TSummarySettings::Add() {
  auto *Item = static_cast<TSummaryInfo *>(TOwnedCollection::Add());
  Item->FView = FView;
  return Item;
}

TSummaryInfo *TSummarySettings::Items(int Index) const {
  return static_cast<TSummaryInfo *>(TOwnedCollection::Items(Index));
}

TSummaryInfo *TSummarySettings::FindByDisplayName(const QString &Text) const {
  for (int I = 0; I < Count(); ++I)
    if (WideSameText(Items(I)->DisplayName(), Text))
      return Items(I);
  return nullptr;
}

TSummaryInfo *TSummarySettings::FindByFieldName(const QString &Text) const {
  for (int I = 0; I < Count(); ++I)
    if (WideSameText(Items(I)->FieldName(), Text))
      return Items(I);
  return nullptr;
}

TSummaryInfo *TSummarySettings::FindBySourceIndex(int N) const {
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->SourceIndex() == N)
      return Items(I);
  return nullptr;
}

void TSummarySettings::UnlockChanges() {
  if (--FUpdateCount <= 0)
    NotifyChanged();
}

void TSummarySettings::NotifyChanged() {
  FUpdateCount = 0;
  ResetFormulaParsers();
  if (FView)
    FView->SummarySettingsChanged(FStructureChanged);
  FStructureChanged = false;
}

void TSummarySettings::ResetFormulaParsers() {
  for (int I = 0; I < Count(); ++I)
    Items(I)->ResetFormulaParser();
}

void TSummarySettings::Notify(TCollectionItem *Item, TCollectionNotification Action) {
  TOwnedCollection::Notify(Item, Action);
  // Formulas may name the item arriving or leaving; the leaving one may be half
  // destroyed already and is not touched.
  for (int I = 0; I < Count(); ++I)
    if (TOwnedCollection::Items(I) != Item)
      Items(I)->ResetFormulaParser();
}

void TSummarySettings::Assign(TPersistent *Source) {
  auto *From = qobject_cast<TSummarySettings *>(Source);
  if (!From) {
    TOwnedCollection::Assign(Source);
    return;
  }
  if (From == this)
    return;
  FCopyOf = From;
  FCopyGeneration = From->FLinkGeneration;
  TChangeBatch Batch(this);
  if (Count() != From->Count()) {
    Clear();
    for (int I = 0; I < From->Count(); ++I)
      Add();
  }
  for (int I = 0; I < Count(); ++I) {
    TSummaryInfo *Target = Items(I);
    const TSummaryInfo *Source = From->Items(I);
    Target->FFormula = Source->FFormula;
    Target->FFieldName = Source->FFieldName;
    Target->FDisplayName = Source->FDisplayName;
    Target->FDefaultFormat = Source->FDefaultFormat;
    Target->FSummaryState = Source->FSummaryState;
    Target->FSourceIndex = Source->FSourceIndex;
    Target->FDimensionMapIndex = Source->FDimensionMapIndex;
    Target->FView = Source->FView;
    Target->ResetFormulaParser();
    const int Functions = Target->IsCalculated() ? 1 : TSummaryInfo::FunctionTypeCount;
    for (int F = 0; F < Functions; ++F)
      for (int J = 0; J < TFunctionInfo::SubFunctionTypeCount; ++J) {
        TSubFunctionInfo *To = Target->FFunctions[F]->SubFunction(TSubFunction(J));
        const TSubFunctionInfo *Sub = Source->FFunctions[F]->SubFunction(TSubFunction(J));
        To->SetVisible(Sub->Visible());
        To->SetFormatString(Sub->FormatString());
        To->SetAlignment(Sub->Alignment());
      }
  }
}

void TSummarySettings::ApplyTo(TSummarySettings *Target) {
  if (FCopyOf && (FCopyOf != Target || FCopyGeneration != Target->FLinkGeneration))
    RaiseCubeError(CubeTexts::xhecSummariesChanged);
  TChangeBatch Batch(Target);
  FStructureChanged = false;
  // The target item each edited item went to, in edited order.
  QList<TSummaryInfo *> Placed;
  for (int I = 0; I < Count(); ++I) {
    TSummaryInfo *Edited = Items(I);
    TSummaryInfo *Live = nullptr;
    if (Edited->SourceIndex() == NoSourceIndex) {
      Live = Target->Add();
      FStructureChanged = true;
    } else {
      Live = Target->FindBySourceIndex(Edited->SourceIndex());
      if (!Live)
        FStructureChanged = true;
    }
    if (Live) {
      Live->Assign(Edited);
      Placed.append(Live);
    }
  }
  for (int I = Target->Count() - 1; I >= 0; --I) {
    TSummaryInfo *Live = Target->Items(I);
    if (Live->SourceIndex() != NoSourceIndex && !Placed.contains(Live)) {
      Target->Delete(I);
      FStructureChanged = true;
    }
  }
  for (int I = 0; I < Placed.size(); ++I)
    Placed[I]->MoveTo(I);
  if (FStructureChanged)
    for (int I = 0; I < Target->Count(); ++I)
      Target->Items(I)->SetSourceIndex(I);
  Target->FStructureChanged = FStructureChanged;
}

void TSummarySettings::SyncWithDimensionMap() {
  if (!FView)
    return;
  TChangeBatch Batch(this);
  const int MapCount = FView->DimensionMapCount();
  QStringList SummaryFields;
  for (int I = 0; I < MapCount; ++I) {
    const TDimensionMapEntry Entry = FView->DimensionMapItem(I);
    if (Entry.Type != dsSummary)
      continue;
    SummaryFields.append(Entry.FieldName);
    TSummaryInfo *Info = nullptr;
    for (int K = 0; K < Count() && !Info; ++K)
      if (!Items(K)->IsCalculated() && WideSameText(Items(K)->FieldName(), Entry.FieldName))
        Info = Items(K);
    if (Info) {
      Info->SetDisplayName(Entry.DisplayName);
      Info->FSummaryState = nullptr;
    } else {
      Info = Add();
      Info->FFieldName = Entry.FieldName;
      Info->SetDisplayName(Entry.DisplayName);
      Info->FDefaultFormat = Entry.DefaultFormat;
      Info->InitFormats();
    }
    Info->FDimensionMapIndex = I;
  }
  for (int I = Count() - 1; I >= 0; --I) {
    TSummaryInfo *Info = Items(I);
    if (Info->IsCalculated())
      continue;
    bool Named = false;
    for (const QString &Field : std::as_const(SummaryFields))
      Named = Named || WideSameText(Field, Info->FieldName());
    if (!Named)
      Delete(I);
  }
  for (int I = 0; I < Count(); ++I) {
    Items(I)->FSourceIndex = I;
    Items(I)->FView = FView;
  }
}

// --- saved layouts

std::unique_ptr<TStreamedSumInfo> TSummaryInfo::ToStreamed() const {
  auto Saved = std::make_unique<TStreamedSumInfo>();
  Saved->Calculated = IsCalculated();
  Saved->DisplayName = FDisplayName;
  if (Saved->Calculated)
    Saved->Formula = FFormula;
  else
    Saved->FieldName = FFieldName;
  for (const TFunctionInfo *Function : FFunctions) {
    auto *F = new TStreamedFunction;
    Saved->Add(F);
    for (int J = 0; J < TFunctionInfo::SubFunctionTypeCount; ++J) {
      const TSubFunctionInfo *Info = Function->SubFunction(TSubFunction(J));
      auto *Sub = new TStreamedSubFunction;
      F->Add(Sub);
      Sub->Visible = Info->Visible();
      Sub->FormatString = Info->FormatString();
      Sub->Alignment = uint8_t(Info->Alignment());
    }
  }
  return Saved;
}

void TSummaryInfo::FromStreamed(const TStreamedSumInfo &Saved) {
  TChangeBatch Batch(Settings());
  SetDisplayName(Saved.DisplayName);
  if (IsCalculated()) {
    SetFieldName(Saved.DisplayName);
    SetFormula(Saved.Formula);
  }
  const int Functions = std::min<int>(Saved.Count(), FunctionTypeCount);
  for (int I = 0; I < Functions; ++I) {
    const TStreamedFunction &F = *Saved.Items(I);
    const int Subs = std::min<int>(F.Count(), TFunctionInfo::SubFunctionTypeCount);
    for (int J = 0; J < Subs; ++J) {
      const TStreamedSubFunction &Sub = *F.Items(J);
      TSubFunctionInfo *Info = FFunctions[I]->SubFunction(TSubFunction(J));
      Info->SetVisible(Sub.Visible);
      Info->SetFormatString(Sub.FormatString);
      Info->SetAlignment(Sub.Alignment <= taCenter ? TAlignment(Sub.Alignment) : taRightJustify);
    }
  }
}

std::unique_ptr<TStreamedSummarySettings> TSummarySettings::ToStreamed() const {
  auto Saved = std::make_unique<TStreamedSummarySettings>();
  for (int I = 0; I < Count(); ++I)
    Saved->Add(Items(I)->ToStreamed().release());
  return Saved;
}
