/*
 * Holds the description of a cube: dimension and measure items, their value ranges with colours,
 * and view items with their lookup tables. Several setters of the dimension items work in two
 * ways: while the owning component reads its object text they store the value alone, and at other
 * times they also bring dependent values into line, such as field type, format, filter label and
 * group mates. Assign copies the fields directly and calls a setter only where its side effect is
 * wanted. The display label and format are worked out at each read from the stored parts.
 */
#include "framework/data/JCube.h"
#include "framework/core/JSysUtils.h"
#include "framework/data/JDBClient.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JmFieldPropsCollection.h"
#include "platform/classes/Component.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/DB.h"

#include <QScopeGuard>

namespace {

using namespace FieldTypes;

// True while the component owning P (through items and collections) reads
// its object text.
bool IsBeingRead(const TPersistent *P) {
  // Climbs the owner chain, and the first component met decides. The limit of 64 steps ends the
  // walk even if the chain led back to itself; without a component the answer is false.
  for (int Depth = 0; P && Depth < 64; ++Depth) {
    if (const auto *C = qobject_cast<const TComponent *>(P))
      return C->ComponentState().testFlag(csReading);
    P = P->GetOwner();
  }
  return false;
}

// Runs Body inside an update bracket of Collection (when there is one).
template <class F> void InUpdate(TCollection *Collection, F &&Body) {
  if (!Collection) {
    Body();
    return;
  }
  Collection->BeginUpdate();
  // The guard ends the bracket on an exception too, so each BeginUpdate gets its EndUpdate however
  // Body leaves.
  auto End = qScopeGuard([Collection] { Collection->EndUpdate(); });
  Body();
}

} // namespace

QString DimTypeName(TDimType Type) {
  switch (Type) {
  case dtSimple: return QStringLiteral("zwykla");
  case dtMultiply: return QStringLiteral("przeliczana (zaokr.)");
  case dtDate: return QStringLiteral("okres (daty)");
  }
  return QString();
}

// The %s marks the place of the expression to aggregate. atInternal puts it in parentheses without
// an aggregate function, and atNone gives an empty text.
QString AggTypeSQL(TAggType Type) {
  switch (Type) {
  case atCount: return QStringLiteral("COUNT(%s)");
  case atSum: return QStringLiteral("SUM(%s)");
  case atMax: return QStringLiteral("MAX(%s)");
  case atMin: return QStringLiteral("MIN(%s)");
  case atAvg: return QStringLiteral("AVG(%s)");
  case atStdDev: return QStringLiteral("STD(%s)");
  case atBitOR: return QStringLiteral("BIT_OR(%s)");
  case atBitAND: return QStringLiteral("BIT_AND(%s)");
  case atInternal: return QStringLiteral("(%s)");
  case atNone: return QString();
  }
  return QString();
}

QString AggTypeName(TAggType Type) {
  switch (Type) {
  case atCount: return QStringLiteral("Licznik wystąpień");
  case atSum: return QStringLiteral("Sumowanie wartości");
  case atMax: return QStringLiteral("Wartość maksymalna");
  case atMin: return QStringLiteral("Wartość minimalna");
  case atAvg: return QStringLiteral("Wartość średnia");
  case atStdDev: return QStringLiteral("Odchylenie standardowe");
  case atBitOR: return QStringLiteral("Suma logiczna");
  case atBitAND: return QStringLiteral("Iloczyn logiczny");
  case atInternal: return QStringLiteral("Specjalna");
  case atNone: return QStringLiteral("(brak)");
  }
  return QString();
}

// SetSQLDateRangeType keeps this text as the label suffix: with sdrtYear a label Data reads "Data
// rocznie".
QString SQLDateRangeSuffix(TSQLDateRangeType Type) {
  switch (Type) {
  case sdrtWeek: return QStringLiteral("tygod.");
  case sdrtMonth: return QStringLiteral("miesięcz.");
  case sdrtKwartal: return QStringLiteral("kwart.");
  case sdrtYear: return QStringLiteral("rocznie");
  case sdrtDate: return QStringLiteral("na dzień");
  }
  return QString();
}

// ---- TFmtRangeItem, TFmtCollection

TFmtRangeItem::TFmtRangeItem(TCollection *Collection) : TCollectionItem(Collection) {}

// Converts the stored bound at each read, so the result follows a later change of the collection's
// value type while FFrom keeps what was given. Empty and null pass unchanged. Without an owning
// TFmtCollection the bound is read as a float; types the switch does not name are read as text.
Variant TFmtRangeItem::From() const {
  if (VarIsEmpty(FFrom) || VarIsNull(FFrom))
    return FFrom;
  const auto *Owner = qobject_cast<const TFmtCollection *>(Collection());
  const TFieldType Type = Owner ? Owner->ValueType() : ftFloat;
  TVarType Target = varUString;
  switch (Type) {
  case ftSmallint: Target = varSmallint; break;
  case ftInteger:
  case ftWord: Target = varInteger; break;
  case ftFloat: Target = varDouble; break;
  case ftCurrency: Target = varCurrency; break;
  case ftDate:
  case ftTime:
  case ftDateTime: Target = varDate; break;
  default: break;
  }
  try {
    if (Target == varCurrency)
      return Variant(FFrom.AsCurrency());
    return VarAsType(FFrom, Target);
  } catch (const std::exception &) {
    // A bound that is no value of the type has no range: no dialog inside a getter.
    return Null();
  }
}

void TFmtRangeItem::SetFrom(const Variant &Value) {
  bool Same = false;
  try {
    // The types are compared before the values, so the text 5 replaces the number 5 even where the
    // two would compare equal. A pair whose comparison raises counts as different and the new
    // value is stored.
    Same = VarType(Value) == VarType(FFrom) && Value == FFrom;
  } catch (const std::exception &) {
    Same = false;
  }
  if (!Same)
    FFrom = Value;
}

void TFmtRangeItem::Assign(TPersistent *Source) {
  if (auto *S = qobject_cast<TFmtRangeItem *>(Source)) {
    // FFrom is copied as stored, not through From, so a bound that does not fit the source's value
    // type is not turned into Null on the way.
    InUpdate(Collection(), [&] {
      FColor = S->FColor;
      FFrom = S->FFrom;
    });
    return;
  }
  TCollectionItem::Assign(Source);
}

TFmtCollection::TFmtCollection(TPersistent *Owner) : TOwnedCollection(Owner, TCollectionItemClass::Of<TFmtRangeItem>()) {}

void TFmtCollection::Assign(TPersistent *Source) {
  if (auto *S = qobject_cast<TFmtCollection *>(Source)) {
    // Taken over before the inherited Assign, so a range read during that call already converts to
    // the new type.
    FValueType = S->FValueType;
    FDefaultColor = S->FDefaultColor;
  }
  TOwnedCollection::Assign(Source);
}

// ---- TPivotCollection

TPivotCollection::TPivotCollection(TPersistent *Owner)
    : TOwnedCollection(Owner, TCollectionItemClass::Of<TDimItem>()), FStrings(std::make_unique<TStringList>()) {}

TPivotCollection::~TPivotCollection() = default;

// The cast relies on the constructor naming TDimItem as the collection's item class.
TDimItem *TPivotCollection::Items(int Index) const { return static_cast<TDimItem *>(TCollection::Items(Index)); }

TDimItem *TPivotCollection::Add() { return static_cast<TDimItem *>(TCollection::Add()); }

// The comparison is case-sensitive and the first match wins; nullptr when no item has the name.
TDimItem *TPivotCollection::FindByFieldNameAs(const QString &Name) const {
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->FieldNameAs() == Name)
      return Items(I);
  return nullptr;
}

void TPivotCollection::Assign(TPersistent *Source) {
  if (auto *S = qobject_cast<TPivotCollection *>(Source); S && S != this) {
    FStrings->Assign(*S->FStrings);
    FPivotChanged = S->FPivotChanged;
  }
  TOwnedCollection::Assign(Source);
}

// ---- TDimItem

TDimItem::TDimItem(TCollection *Collection)
    : TJCollectionItem(Collection), FFilterItem(std::make_unique<TFilterItem>(nullptr)),
      FFmtCollection(std::make_unique<TFmtCollection>(this)),
      FSimpleCompositeMembers(std::make_unique<TStringList>()) {
  FFilterItem->SetKindFilter(kfSQL);
  FFilterItem->SetFlag(ffEqu);
}

TDimItem::~TDimItem() = default;

bool TDimItem::Reading() const { return IsBeingRead(this); }

// Null when the item has no collection or sits in one of another class, so callers check the
// result.
TPivotCollection *TDimItem::Pivot() const { return qobject_cast<TPivotCollection *>(Collection()); }

// Keeps at most this item included in its group. With three items in group 2, including one puts
// the other two out; a group of 0 or below excludes nothing. The mates' flag is cleared directly,
// because SetInclude would also mark the pivot as changed for each of them.
void TDimItem::ExcludeGroupMates() {
  TCollection *C = Collection();
  if (!C || FGroup <= 0)
    return;
  for (int I = 0; I < C->Count(); ++I)
    if (auto *Other = qobject_cast<TDimItem *>(C->Items(I)); Other && Other != this && Other->FGroup == FGroup)
      Other->FInclude = false;
}

void TDimItem::SetAggType(TAggType Value) {
  FAggType = Value;
  // While reading, the derived type and precision are left alone, so values already read are not
  // overwritten by the function that follows them.
  if (Reading())
    return;
  UpdateFieldType();
  if (IsIntegerAgg())
    FPrecision = 0;
}

void TDimItem::SetGroup(int Value) {
  if (Value == FGroup)
    return;
  FGroup = Value;
  // An included item moving into a group puts the others there out; an excluded one joins without
  // changing them.
  if (FInclude && !Reading())
    ExcludeGroupMates();
}

// A date dimension has no mask of its own. A measure with an integer aggregate gets the mask for
// precision 0, another measure its stored format or, without one, a mask from the precision and
// separator flag. A numeric dimension gets the computed mask even if a format is stored. The
// suffix is appended in each case, also to an empty format.
QString TDimItem::DisplayFormat() const {
  QString Result;
  if (FDimention && FDimType == dtDate)
    Result.clear();
  else if (!FDimention) {
    if (IsIntegerAgg())
      Result = NumericMask(0, true);
    else if (!FStoredDisplayFormat.isEmpty())
      Result = FStoredDisplayFormat;
    else
      Result = NumericMask(FPrecision, FTousandSep);
  } else if (FFieldType == ftInteger || FFieldType == ftFloat || FFieldType == ftCurrency)
    Result = NumericMask(FPrecision, FTousandSep);
  return Result + FPostFix;
}

void TDimItem::SetPostFix(const QString &Value) {
  FPostFix = Value;
  // The written format is the getter's text, which ends with the suffix the
  // getter appends again: the read format loses it once.
  if (Reading() && !Value.isEmpty() && FStoredDisplayFormat.endsWith(Value))
    FStoredDisplayFormat.chop(Value.size());
}

void TDimItem::SetFieldType(TFieldType Value) {
  FFieldType = Value;
  if (Reading())
    return;
  // The filter item has to follow the field's type, and the stored format is worked out again.
  // UpdateFieldType reaches both through this setter.
  FFilterItem->SetFieldType(Value);
  UpdateDisplayFormat();
}

void TDimItem::SetFieldName(const QString &Value) {
  FFieldName = Value;
  // The filter takes the name only while it has none, so a filter set to another field keeps it,
  // and a later rename of the item does not reach a filter already named.
  if (!Reading() && FFilterItem->FieldName().isEmpty())
    FFilterItem->SetFieldName(Value);
}

// A filter label that counts as stored is kept; otherwise the filter gets the item's present
// label, suffix included.
void TDimItem::SyncFilterLabel() {
  if (!Reading() && !FFilterItem->IsDisplayLabelStored())
    FFilterItem->SetDisplayLabel(DisplayLabel());
}

void TDimItem::SetFieldNameAs(const QString &Value) {
  // The getter falls back to FieldName, so the read-back of an unaliased
  // item never reaches here; an alias equal to the field name stays one.
  FFieldNameAs = Value;
  SyncFilterLabel();
}

void TDimItem::SetInclude(bool Value) {
  if (Value == FInclude)
    return;
  FInclude = Value;
  // While reading, neither the group mates nor the pivot's changed mark are touched, so the flags
  // come out as written whatever the order of the items.
  if (Reading())
    return;
  if (Value)
    ExcludeGroupMates();
  if (TPivotCollection *P = Pivot())
    P->SetPivotChanged(true);
}

void TDimItem::SetSQLDateRangeType(TSQLDateRangeType Value) {
  if (Value == FSQLDateRangeType && !Reading()) {
    FLabelSuffix.clear();
    return;
  }
  FSQLDateRangeType = Value;
  FLabelSuffix = SQLDateRangeSuffix(Value);
}

// The explicit label comes first, then the label of the field that OnGetDataSet's data set has
// under FieldNameAs, then that name itself. Without a pivot, a handler or a data set the name is
// used. The suffix goes behind whichever was chosen, so it must not be part of FOnlyDisplayLabel.
QString TDimItem::DisplayLabel() const {
  QString Result = FOnlyDisplayLabel;
  if (Result.isEmpty()) {
    const QString Name = FieldNameAs();
    TDataSet *Data = nullptr;
    if (const TPivotCollection *P = Pivot(); P && P->OnGetDataSet)
      Data = P->OnGetDataSet();
    if (TField *F = Data && !Name.isEmpty() ? Data->FindField(Name) : nullptr)
      Result = F->DisplayLabel();
    else
      Result = Name;
  }
  if (!FLabelSuffix.isEmpty())
    Result += QLatin1Char(' ') + FLabelSuffix;
  return Result;
}

void TDimItem::SetDisplayLabel(const QString &Value) {
  if (Reading()) {
    // The written label is the getter's text; the explicit label that
    // follows it tells which suffix it carried.
    FReadDisplayLabel = Value;
    FOnlyDisplayLabel = Value;
    return;
  }
  FOnlyDisplayLabel = Value;
  SyncFilterLabel();
}

// Recovers the suffix while reading by comparing two labels: a written label "Data kwart."
// followed by the explicit label "Data" leaves "kwart.", and two equal labels mean no suffix. When
// neither fits, the suffix stays as it was. The remembered label is then set to null, which means
// none is waiting, so it serves one comparison.
void TDimItem::SetOnlyDisplayLabel(const QString &Value) {
  FOnlyDisplayLabel = Value;
  if (!Reading() || FReadDisplayLabel.isNull())
    return;
  if (FReadDisplayLabel == Value)
    FLabelSuffix.clear();
  else if (const QString Head = Value + QLatin1Char(' '); FReadDisplayLabel.startsWith(Head))
    FLabelSuffix = FReadDisplayLabel.mid(Head.size());
  FReadDisplayLabel = QString();
}

// Copies into the item's own filter; Value stays with the caller, and nil or the item's own filter
// is ignored. SetFmtCollection works the same way.
void TDimItem::SetFilterItem(TFilterItem *Value) {
  if (Value && Value != FFilterItem.get())
    FFilterItem->Assign(Value);
}

void TDimItem::SetFmtCollection(TFmtCollection *Value) {
  if (Value && Value != FFmtCollection.get())
    FFmtCollection->Assign(Value);
}

bool TDimItem::IsFmtCollectionStored() const { return FFmtCollection->Count() > 0; }

// Outside reading the group decides the item's role: rows and columns make it a dimension, while
// jdgField makes it a measure and clears FOnlyNotNull. Another group leaves the role as it was.
void TDimItem::SetDimGroup(TJDimGroup Value) {
  if (Value == FDimGroup)
    return;
  FDimGroup = Value;
  if (Reading())
    return;
  if (Value == jdgRow || Value == jdgCol)
    FDimention = true;
  else if (Value == jdgField) {
    FDimention = false;
    FOnlyNotNull = false;
  }
}

void TDimItem::SetSimpleCompositeMembers(const TStrings &Value) {
  if (Value.Text() != FSimpleCompositeMembers->Text())
    FSimpleCompositeMembers->Assign(Value);
}

void TDimItem::SetSimpleCompositeMembersList(const QStringList &Value) {
  TStringList L;
  L.AddStrings(Value);
  SetSimpleCompositeMembers(L);
}

// Dimensions other than dates, and items in jdgField, get a newly computed mask at each call,
// replacing a stored one. A measure outside jdgField gets one only when it has none, so a format
// set earlier survives a change of type.
void TDimItem::UpdateDisplayFormat() {
  if (FDimention && FDimType == dtDate)
    FStoredDisplayFormat.clear();
  else if (FDimention || FDimGroup == jdgField)
    FStoredDisplayFormat = NumericMask(FPrecision, FTousandSep);
  else if (FStoredDisplayFormat.isEmpty())
    FStoredDisplayFormat = IsIntegerAgg() ? NumericMask(0, true) : NumericMask(FPrecision, FTousandSep);
}

// For a dimension or an item in jdgField only dtMultiply and dtDate fix the type; a simple one
// keeps what it has. Other measures become integer or float by their aggregate.
void TDimItem::UpdateFieldType() {
  if (FDimention || FDimGroup == jdgField) {
    if (FDimType == dtMultiply)
      SetFieldType(ftFloat);
    else if (FDimType == dtDate)
      SetFieldType(ftDate);
  } else
    SetFieldType(IsIntegerAgg() ? ftInteger : ftFloat);
}

void TDimItem::Assign(TPersistent *Source) {
  auto *S = qobject_cast<TDimItem *>(Source);
  if (!S) {
    TJCollectionItem::Assign(Source);
    return;
  }
  if (S == this)
    return;
  InUpdate(Collection(), [&] {
    // The fields are copied past their setters, which would derive values over the copied ones:
    // SetAggType, for instance, could set the precision to 0.
    FFiltered = S->FFiltered;
    FInclude = S->FInclude;
    FOnlyNotNull = S->FOnlyNotNull;
    FLookup = S->FLookup;
    FRoundValue = S->FRoundValue;
    FFieldName = S->FFieldName;
    FFieldNameAs = S->FFieldNameAs;
    FTableName = S->FTableName;
    FAliasTableName = S->FAliasTableName;
    FDimType = S->FDimType;
    FSQLDateRangeType = S->FSQLDateRangeType;
    FDimention = S->FDimention;
    FSubString = S->FSubString;
    FLookupMasterField = S->FLookupMasterField;
    FLookupMasterAliasTableName = S->FLookupMasterAliasTableName;
    FKeyField = S->FKeyField;
    FExtJoinConditions = S->FExtJoinConditions;
    FOnlyDisplayLabel = S->FOnlyDisplayLabel;
    FStoredDisplayFormat = S->FStoredDisplayFormat;
    FTousandSep = S->FTousandSep;
    FPrecision = S->FPrecision;
    FPostFix = S->FPostFix;
    FAggType = S->FAggType;
    // FInclude has been copied by now, so SetGroup can put the new group's other items out if this
    // one is included; called earlier it would go by the old flag.
    SetGroup(S->FGroup);
    FLabelSuffix = S->FLabelSuffix;
    FFieldType = S->FFieldType;
    // The filter item as its source holds it: giving it this item's label would freeze
    // a label the source leaves to follow the column, and write one more line.
    FFilterItem->Assign(S->FFilterItem.get());
    // A source filter without a field name would leave this one without a field, so the item's own
    // name fills in.
    if (FFilterItem->FieldName().isEmpty())
      FFilterItem->SetFieldName(FFieldName);
    FFmtCollection->Assign(S->FFmtCollection.get());
    FFormula = S->FFormula;
    // Comes after FDimention and FOnlyNotNull are copied, since a change of group may set both
    // again and has the last word.
    SetDimGroup(S->FDimGroup);
    FActive = S->FActive;
    SetSimpleCompositeMembers(*S->FSimpleCompositeMembers);
  });
}

// ---- TViewDimItem

TViewDimItem::TViewDimItem(TCollection *Collection)
    : TJCollectionItem(Collection), FComposite(std::make_unique<TViewDimCollection>(this)),
      FSQLDimensionTable(std::make_unique<TStringList>()) {}

TViewDimItem::~TViewDimItem() = default;

void TViewDimItem::SetComposite(TViewDimCollection *Value) {
  if (Value && Value != FComposite.get())
    FComposite->Assign(Value);
}

void TViewDimItem::SetSQLDimensionTableList(const QStringList &Value) {
  // Cleared first because AddStrings appends to what is there.
  FSQLDimensionTable->Clear();
  FSQLDimensionTable->AddStrings(Value);
}

QString TViewDimItem::GetDisplayName() const {
  if (!FDisplayName.isEmpty())
    return FDisplayName;
  if (!FFieldName.isEmpty())
    return FFieldName;
  return TJCollectionItem::GetDisplayName();
}

TClientDataSet *TViewDimItem::DataSet() const { return FDataSet.get(); }

// An item without SQL returns at once, and a data set opened earlier then stays as it is.
// Otherwise a repeated call reuses the data set and reads the rows again, closing it first so that
// the command text changes on a closed set.
void TViewDimItem::OpenDimensionTable() {
  const QString SQL = FSQLDimensionTable->Text();
  if (SQL.trimmed().isEmpty())
    return;
  if (FDataSet)
    FDataSet->Close();
  else {
    // Checked before the data set is created, so a missing connection leaves FDataSet empty and a
    // later call tries again.
    if (!ConnectSupport || !ConnectSupport->GetConnection())
      throw EDatabaseError(QStringLiteral("Dimension table of \"%1\": no connection").arg(GetDisplayName()));
    FDataSet = std::make_unique<TJSQLClientDataSet>();
    FDataSet->SetSQLConnection(ConnectSupport->GetConnection());
  }
  FDataSet->SetCommandText(SQL);
  FDataSet->Open();
  // The client data set logs a failed open and stays closed: a cube would
  // take the closed set for an empty lookup.
  if (!FDataSet->Active())
    throw EDatabaseError(QStringLiteral("Dimension table of \"%1\" does not open: %2")
                             .arg(GetDisplayName(), FDataSet->LastErrorText()));
}

// Accepts two kinds of source: another view item, or a field description that gives only name,
// label and format and leaves the rest unchanged. The data set is not copied; the target opens its
// own through OpenDimensionTable.
void TViewDimItem::Assign(TPersistent *Source) {
  if (auto *S = qobject_cast<TViewDimItem *>(Source)) {
    if (S == this)
      return;
    InUpdate(Collection(), [&] {
      FInclude = S->FInclude;
      FViewDimPane = S->FViewDimPane;
      FFieldName = S->FFieldName;
      FDisplayName = S->FDisplayName;
      FDisplayFormat = S->FDisplayFormat;
      FID_Field = S->FID_Field;
      FParentID_Field = S->FParentID_Field;
      FName_Field = S->FName_Field;
      FGroup = S->FGroup;
      FSQLDimensionTable->Assign(*S->FSQLDimensionTable);
      // The composite holds view items of the same class, so this copy goes down through their own
      // composites as well.
      FComposite->Assign(S->FComposite.get());
      FAttributeFields = S->FAttributeFields;
    });
    return;
  }
  if (auto *P = qobject_cast<TFieldPropsItem *>(Source)) {
    FFieldName = P->FieldName();
    FDisplayName = P->DisplayLabel();
    FDisplayFormat = P->DisplayFormat();
    return;
  }
  TJCollectionItem::Assign(Source);
}

TViewDimCollection::TViewDimCollection(TPersistent *Owner)
    : TOwnedCollection(Owner, TCollectionItemClass::Of<TViewDimItem>()) {}
