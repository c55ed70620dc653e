// TFieldDefsItem: properties, type defaults, naming and Assign. Reading from
// and applying to fields, and the collections, are in JmFieldDefsApply.cpp.

#include "framework/data/JmFieldDefs.h"

#include "platform/rtl/Scope.h"

#include <memory>

namespace {

// Positive, negative and zero sections, split by semicolons. SetDataType puts it in only where the
// item has no format yet.
const QString FloatMask = QStringLiteral("###,##0.00;-###,##0.00;\"\"");

} // namespace

// Text is taken by value, so the replacement works on a copy and the caller's string stays as it
// was. For example "Kr'ól" becomes "Król"; an apostrophe before another letter is kept.
QString RepairDisplayLabel(QString Text) { return Text.replace(QStringLiteral("'\u00F3"), QStringLiteral("\u00F3")); }

// The helper objects are created once here and their pointers are not replaced later: the setters
// and Assign copy contents into them, so a pointer handed out by a getter keeps pointing at this
// item's object.
TFieldDefsItem::TFieldDefsItem(TCollection *Collection)
    : TJCollectionItem(Collection), FExtOptions(new TFieldDefsOptions(this)),
      FEditorOptions(new TFieldDefsEditorOptions(this, this)), FSummaryOptions(new TFieldDefsSummaryOptions(this)),
      FTimeOptions(new TTimeFieldController(nullptr, this)),
      FNumericCalculator(TNumericEditCalculator::Create<TNumericFieldCalculator>(this)),
      FProvider(new TFieldPropsProvider(this, this)) {}

TFieldDefsItem::~TFieldDefsItem() = default;

// Climbs the owner chain from the collection's owner to the first component and lets that one
// decide. A chain without a component counts as not reading. The limit of 64 steps ends the walk
// even if the owners form a ring.
bool TFieldDefsItem::OwnerReading() const {
  TPersistent *Owner = Collection() ? Collection()->GetOwner() : nullptr;
  for (int Depth = 0; Owner && Depth < 64; ++Depth) {
    if (auto *C = qobject_cast<TComponent *>(Owner))
      return (C->ComponentState() & csReading) != 0;
    Owner = Owner->GetOwner();
  }
  return false;
}

// Setting the type the item already has changes nothing, so it cannot be used to bring the
// defaults back.
void TFieldDefsItem::SetDataType(TFieldType Value) {
  if (Value == FDataType)
    return;
  FDataType = Value;
  // The type is already stored at this point; only the defaults are skipped, so values loaded
  // before DataType are not overwritten.
  if (OwnerReading())
    return;
  if (TFieldFactory Class = DefaultFieldClass(Value)) {
    // A throwaway field without an owner, created only to ask its class for the defaults and
    // destroyed at the end of the block.
    std::unique_ptr<TField> Sample(Class(nullptr));
    // Size is replaced on each change of type, but the width only when below 1: a new item starts
    // at 20 and so keeps 20.
    FSize = Sample->Size();
    if (FDisplayWidth < 1)
      FDisplayWidth = Sample->DisplayWidth();
  }
  switch (Value) {
  case ftFloat:
  case ftCurrency:
  case ftBCD:
    if (FDisplayFormat.isEmpty())
      FDisplayFormat = FloatMask;
    break;
  case ftDate:
  case ftTime:
  case ftDateTime:
    if (!FDisplayFormat.isEmpty())
      FDisplayFormat = QStringLiteral("YYYY-MM-DD");
    break;
  default:
    break;
  }
}

// With three items, a value of 5 is stored but moves nothing, and FieldIndex() goes on answering
// the real position while the item has one.
void TFieldDefsItem::SetFieldIndex(int Value) {
  FFieldIndex = Value;
  if (Collection() && Index() >= 0 && Value >= 0 && Value < Collection()->Count() && Value != Index())
    SetIndex(Value);
}

QString TFieldDefsItem::DisplayLabel() const { return RepairDisplayLabel(FDisplayLabel); }

void TFieldDefsItem::SetDisplayLabel(const QString &Value) { FDisplayLabel = RepairDisplayLabel(Value); }

// The handler gets a local variable by reference, so what it puts there reaches the caller but
// never changes FListSource.
TDataSource *TFieldDefsItem::ListSource() const {
  TDataSource *Source = FListSource;
  if (OnGetListSource)
    OnGetListSource(const_cast<TFieldDefsItem *>(this), const_cast<TFieldDefsItem *>(this), Source);
  return Source;
}

void TFieldDefsItem::SetExtOptions(TFieldDefsOptions *Value) {
  if (Value && Value != FExtOptions)
    FExtOptions->Assign(Value);
}

void TFieldDefsItem::SetEditorOptions(TFieldDefsEditorOptions *Value) {
  if (Value && Value != FEditorOptions)
    FEditorOptions->Assign(Value);
}

void TFieldDefsItem::SetSummaryOptions(TFieldDefsSummaryOptions *Value) {
  if (Value && Value != FSummaryOptions)
    FSummaryOptions->Assign(Value);
}

void TFieldDefsItem::SetTimeOptions(TTimeFieldController *Value) {
  if (Value && Value != FTimeOptions)
    FTimeOptions->Assign(Value);
}

void TFieldDefsItem::SetNumericCalculator(TNumericFieldCalculator *Value) {
  if (Value && Value != FNumericCalculator)
    FNumericCalculator->Assign(Value);
}

// The name is compared with the current one first, so changing only its letter case needs no
// lookup. The error is raised before anything is written, which leaves the old name in place.
void TFieldDefsItem::SetDisplayName(const QString &Value) {
  if (!Value.isEmpty() && Value.compare(FFieldName, Qt::CaseInsensitive) != 0)
    if (auto *Defs = qobject_cast<TPersistFieldDefsCollection *>(Collection()))
      if (TFieldDefsItem *Other = Defs->FindByFieldName(Value); Other && Other != this)
        DatabaseError(QStringLiteral("A component named %1 already exists").arg(Value));
  FFieldName = Value;
  TJCollectionItem::SetDisplayName(Value);
}

void TFieldDefsItem::Assign(TPersistent *Source) {
  auto *S = qobject_cast<TFieldDefsItem *>(Source);
  if (!S) {
    TJCollectionItem::Assign(Source);
    return;
  }
  if (S == this)
    return;
  TCollection *Owner = Collection();
  if (Owner)
    Owner->BeginUpdate();
  // Runs on every way out, also when one of the copies below throws, so BeginUpdate is always
  // matched.
  TScopeExit End([Owner] {
    if (Owner)
      Owner->EndUpdate();
  });
  // Members are written directly, not through the setters: SetDataType would replace the copied
  // sizes and formats with defaults, and SetDisplayName would refuse a copy within the same
  // collection.
  FFieldName = S->FFieldName;
  FFieldIndex = S->FieldIndex();
  FDataType = S->FDataType;
  FAlignment = S->FAlignment;
  FNoExists = S->FNoExists;
  FDisplayLabel = S->DisplayLabel();
  FDisplayLabel2 = S->FDisplayLabel2.isEmpty() ? S->DisplayLabel() : S->FDisplayLabel2;
  FDescr = S->FDescr;
  FDisplayFormat = S->FDisplayFormat;
  FDisplayWidth = S->FDisplayWidth;
  FSize = S->FSize;
  FReadOnly = S->FReadOnly;
  FCheckUpr = S->FCheckUpr;
  FVersion = S->FVersion;
  FAutoGenerateValue = S->FAutoGenerateValue;
  FFieldKind = S->FFieldKind;
  FRequired = S->FRequired;
  FEditMask = S->FEditMask;
  FLookupDataSet = S->FLookupDataSet;
  FKeyFields = S->FKeyFields;
  FLookupKeyFields = S->FLookupKeyFields;
  FLookupResultField = S->FLookupResultField;
  FLookupCache = S->FLookupCache;
  // Stores the source as the other item's handler answers it now, not its raw member; the handler
  // itself is taken over further down.
  FListSource = S->ListSource();
  FCustomConstraint = S->FCustomConstraint;
  FConstraintErrorMessage = S->FConstraintErrorMessage;
  FImportedConstraint = S->FImportedConstraint;
  FDefaultExpression = S->FDefaultExpression;
  FOrigin = S->FOrigin;
  FProviderFlags = S->FProviderFlags;
  // Tag is the holder's own mark, not part of the definition: it stays.
  FIsNumeric = S->FIsNumeric;
  FTimeOptions->Assign(S->FTimeOptions);
  FNumericCalculator->Assign(S->FNumericCalculator);
  FExtOptions->Assign(S->FExtOptions);
  FEditorOptions->Assign(S->FEditorOptions);
  FSummaryOptions->Assign(S->FSummaryOptions);
  OnChange = S->OnChange;
  OnGetText = S->OnGetText;
  OnSetText = S->OnSetText;
  OnValidate = S->OnValidate;
  OnGetListSource = S->OnGetListSource;
}
