/*
 * Keeps running totals (sum, average, product, minimum, maximum) over a data set's rows, for all
 * rows and for the checked ones beside them. A full recalculation clears the totals, looks the
 * fields up and walks the rows; an item settles on its first row whether it reads plain numbers or
 * variants. Tagging one row starts no new walk: the row is taken out before the change and put
 * back after it. A data link starts recalculations and passes on tag notices, which count only
 * while a check field is set. Lists of "field;aggregate" entries link fields to their aggregates
 * and can fill the items.
 */
#include "framework/data/JDBCalc.h"

#include "framework/core/JSysUtils.h"
#include "framework/data/JDBUtils.h"
#include "framework/data/JDataSetShell.h"
#include "framework/data/JParser.h"
#include "framework/data/JShellTools.h"
#include "platform/data/DataSet.h"
#include "platform/data/FieldReader.h"
#include "platform/data/Fields.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Scope.h"

#include <QMetaEnum>

// --- TAggItem -------------------------------------------------------------------

// How a field's value becomes the number its variant gives; None for the
// field classes whose variant is no plain number (texts, dates, booleans,
// decimals) or that have no native value (aggregates).
enum class TNumberRead : unsigned char { None, Integer, Float, Currency };

// Both the field class and its data type must fit. None sends the item down the slower way through
// variants, so a type may be added here only if its native value equals the number its variant
// gives.
static TNumberRead NumberReadOf(const TField *Field) {
  if (!Field || Field->FieldKind() == fkAggregate)
    return TNumberRead::None;
  if (qobject_cast<const TIntegerField *>(Field)) {
    switch (Field->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: return TNumberRead::Integer;
    default: return TNumberRead::None;
    }
  }
  if (qobject_cast<const TFloatField *>(Field)) {
    switch (Field->DataType()) {
    case ftFloat: return TNumberRead::Float;
    case ftCurrency: return TNumberRead::Currency;
    default: return TNumberRead::None;
    }
  }
  return TNumberRead::None;
}

// The fast way of reading a row: one reader per field, in the order of the expression's variables,
// and a buffer of the same length that the parser reads from.
struct TAggItem::TNumberRows {
  struct TSource {
    TFieldReader Reader;
    TNumberRead Kind;
  };
  std::vector<TSource> Sources;
  // The values of the expression's variables on the current row.
  std::vector<TParserNumber> Numbers;

  // All or nothing: one field that is no plain number refuses the whole set and leaves Sources
  // half filled, so Read may be called only after True. An empty list binds too, which lets an
  // expression of constants alone use the fast way.
  bool Bind(const std::vector<TField *> &Fields) {
    Sources.clear();
    for (TField *F : Fields) {
      const TNumberRead Kind = NumberReadOf(F);
      if (Kind == TNumberRead::None)
        return false;
      Sources.push_back({TFieldReader(F), Kind});
    }
    Numbers.resize(Sources.size());
    return true;
  }
  // The current row's value of source I; False for Null (Value the integer 0,
  // as an expression's variable takes a Null).
  bool Read(size_t I, TParserNumber &Value) {
    TSource &S = Sources[I];
    if (!S.Reader.Read()) {
      Value = TParserNumber::Integer(0);
      return false;
    }
    switch (S.Kind) {
    case TNumberRead::Integer: Value = TParserNumber::Integer(S.Reader.AsInt64()); break;
    case TNumberRead::Float: Value = TParserNumber::Double(S.Reader.AsDouble()); break;
    default: {
      // A currency field's variant is the value in currency when it fits.
      const double D = S.Reader.AsDouble();
      Currency C;
      Value = TParserNumber::Double(Currency::TryFromDouble(D, C) ? Variant(C).AsDouble() : D);
    }
    }
    return true;
  }
};

// The order decides what is minimum and maximum, and also which kept value a removal finds, so it
// must treat a value read again from the same row as equal to the one inserted.
bool TAggItem::TTotal::TLess::operator()(const Variant &A, const Variant &B) const {
  return CompareVariants(A, B, true) < 0;
}

void TAggItem::TTotal::Take(TSumFunction F, const Variant &Value, bool Remove) {
  if (F == sfMin || F == sfMax) {
    TakeOrdered(Value, Remove);
    return;
  }
  // A text that is no number raises here, before anything changes.
  const double D = Value.AsDouble();
  // Whole numbers go in as 64-bit integers so that a sum can stay exact. A Boolean is ordinal too
  // but is taken as a double, which ends the integer sum.
  const bool Int = VarIsOrdinal(Value) && !VarIsType(Value, varBoolean);
  TakeNumber(F, Int ? TParserNumber::Integer(Value.AsInt64()) : TParserNumber::Double(D), Remove);
}

void TAggItem::TTotal::TakeOrdered(const Variant &Value, bool Remove) {
  // Values counts the values taken, not the rows; Result gives 0 when it is back at 0.
  Values += Remove ? -1 : 1;
  if (Remove) {
    // Erasing by iterator takes out one entry only, so other rows with an equal value keep theirs.
    // A value not found changes nothing but the count.
    const auto It = Ordered.find(Value);
    if (It != Ordered.end())
      Ordered.erase(It);
  } else
    Ordered.insert(Value);
}

void TAggItem::TTotal::TakeNumber(TSumFunction F, const TParserNumber &Value, bool Remove) {
  if (F == sfMin || F == sfMax) {
    // Expressions that give plain numbers come this way for minimum and maximum as well; a field's
    // own values do not, since SettleRows leaves those to variants.
    TakeOrdered(Value.IsInt ? Variant(static_cast<long long>(Value.Int)) : Variant(Value.Dbl), Remove);
    return;
  }
  const double D = Value.AsDouble();
  Values += Remove ? -1 : 1;
  if (F == sfMul) {
    // The product of the values other than 0 beside the count of zeros, so a
    // removed 0 or value divides nothing by 0.
    if (D == 0) {
      // For 2, 0, 5 the state is Values 3, Zeros 1, Sum 10 and the result 0. Removing the 0 leaves
      // Values 2, Zeros 0, and the result is 10 again.
      Zeros += Remove ? -1 : 1;
      return;
    }
    // Values already includes this step. The first value other than 0 starts the product afresh,
    // so removing the last one may leave an old Sum behind: with NonZero at 0 it is not divided,
    // and the next value overwrites it.
    const int NonZero = Values - Zeros;
    if (!Remove)
      Sum = NonZero == 1 ? D : Sum * D;
    else if (NonZero > 0)
      Sum /= D;
    return;
  }
  // The double sum is kept beside the integer one all the time, so it is complete at the moment
  // the integer sum has to be given up.
  Sum += Remove ? -D : D;
  if (IsInt && Value.IsInt) {
    // On overflow the built-in stores a wrapped number in IntSum, so IntSum must not be read once
    // IsInt is false. Nothing here sets IsInt back; only a fresh total does.
    if (Remove ? __builtin_sub_overflow(IntSum, Value.Int, &IntSum) : __builtin_add_overflow(IntSum, Value.Int, &IntSum))
      IsInt = false;
  } else
    IsInt = false;
}

// For an average this gives just the sum; the caller divides it by the row count. Without values
// the result is 0, not Null.
Variant TAggItem::TTotal::Result(TSumFunction F) const {
  if (Values <= 0)
    return Variant(0);
  switch (F) {
  case sfSUM:
  case sfAvg:
    return IsInt ? Variant(static_cast<long long>(IntSum)) : Variant(Sum);
  case sfMul:
    return Zeros > 0 ? Variant(0) : Variant(Sum);
  case sfMin:
    return Ordered.empty() ? Variant(0) : *Ordered.begin();
  case sfMax:
    return Ordered.empty() ? Variant(0) : *Ordered.rbegin();
  }
  return Variant(0);
}

TAggItem::TAggItem(TCollection *Collection) : TCollectionItem(Collection) {}
TAggItem::~TAggItem() = default;

TAggCollection *TAggItem::AggCollection() const { return static_cast<TAggCollection *>(Collection()); }

// With no rows the total itself is returned, which avoids a division by zero.
static Variant AverageOf(const Variant &Total, int Count) {
  return Count != 0 ? Variant(Total.AsDouble() / Count) : Total;
}

// Null means that nothing was ever calculated; after a clearing the result is 0 even without rows.
// An average is divided by the count of rows, those without a value included: 10, Null and 20 give
// 30 / 3 = 10.
Variant TAggItem::VarResult() const {
  if (!FCleared)
    return Null();
  const Variant R = FAll.Result(FSumFunction);
  return FSumFunction == sfAvg ? AverageOf(R, FAll.Count) : R;
}

// As VarResult, but the average is divided by the count of checked rows.
Variant TAggItem::VarCheckedResult() const {
  if (!FCleared)
    return Null();
  const Variant R = FChecked.Result(FSumFunction);
  return FSumFunction == sfAvg ? AverageOf(R, FChecked.Count) : R;
}

// Empty without a data set or a value, so a footer shows nothing before the first calculation.
QString TAggItem::Display(const Variant &Value) const {
  const TAggCollection *C = AggCollection();
  if (!C || !C->DataSet() || VarIsNull(Value) || VarIsEmpty(Value))
    return QString();
  // Integer totals are 64-bit; the format routine formats only doubles and
  // 32-bit integers as numbers.
  if (VarIsOrdinal(Value) && !VarIsType(Value, varBoolean))
    return FormatVariant(Variant(Value.AsDouble()), FDisplayFormat);
  return FormatVariant(Value, FDisplayFormat);
}

QString TAggItem::DisplayResult() const { return Display(VarResult()); }
QString TAggItem::DisplayCheckedResult() const { return Display(VarCheckedResult()); }

// A text starting with AVG, in upper or lower case, also switches the function to sfAvg; other
// texts leave the function as it was. The way of reading rows depends on the text and is settled
// again on the next row.
void TAggItem::SetRowExpr(const QString &Value) {
  FRowExpr = Value;
  FRowRead = TRowRead::Unsettled;
  if (Value.trimmed().toUpper().startsWith(QLatin1String("AVG")))
    FSumFunction = sfAvg;
}

void TAggItem::SetSumFunction(TSumFunction Value) {
  if (Value == FSumFunction)
    return;
  // The kept partial state belongs to one function; the next recalculation
  // fills it again.
  FSumFunction = Value;
  FRowRead = TRowRead::Unsettled;
  // An item never calculated is left alone, because clearing sets FCleared and its result would
  // turn from Null into 0.
  if (FCleared)
    ClearResults();
}

QString TAggItem::GetDisplayName() const { return FName.isEmpty() ? TCollectionItem::GetDisplayName() : FName; }
void TAggItem::SetDisplayName(const QString &Value) { FName = Value; }

// Fresh totals also bring back the state in which a sum may be kept as an integer. FCleared tells
// the result methods that there is something to show.
void TAggItem::ClearResults() {
  FAll = TTotal();
  FChecked = TTotal();
  FCleared = true;
}

// Counts rows with and without a value alike, and after the totals have taken the value, so an
// exception there leaves the counts untouched.
void TAggItem::CountRow(bool Checked, bool Remove) {
  const int Step = Remove ? -1 : 1;
  FAll.Count += Step;
  if (Checked)
    FChecked.Count += Step;
}

void TAggItem::TakeRow(const Variant &Value, bool Checked, bool Remove) {
  FCleared = true;
  // A value that is no number raises before anything is counted.
  if (!VarIsNull(Value) && !VarIsEmpty(Value)) {
    FAll.Take(FSumFunction, Value, Remove);
    if (Checked)
      FChecked.Take(FSumFunction, Value, Remove);
  }
  CountRow(Checked, Remove);
}

// The counterpart of TakeRow for plain numbers; a null pointer stands for a row without a value,
// which is counted but not totalled.
void TAggItem::TakeNumber(const TParserNumber *Value, bool Checked, bool Remove) {
  FCleared = true;
  if (Value) {
    FAll.TakeNumber(FSumFunction, *Value, Remove);
    if (Checked)
      FChecked.TakeNumber(FSumFunction, *Value, Remove);
  }
  CountRow(Checked, Remove);
}

void TAggItem::PrepareExpression(TDataSet *DataSet) {
  if (!FParser)
    FParser = std::make_unique<TJParser>();
  bool Lookup = false;
  // Compiled again only when the text changed (shared text compares at once).
  if (FParser->Equation() != FRowExpr || FParser->TokenCount() == 0) {
    FParser->SetEquation(FRowExpr);
    Lookup = true;
  }
  // Resolve empties FVarFields, which forces a new lookup here. If FieldByName raises halfway, the
  // list stays shorter than the variable count, so the next call looks the fields up again.
  if (Lookup || int(FVarFields.size()) != FParser->VariableCount()) {
    FVarFields.clear();
    for (int I = 0; I < FParser->VariableCount(); ++I)
      FVarFields.push_back(DataSet->FieldByName(FParser->GetVariableName(I)));
  }
}

// Variables are set by position, so FVarFields must keep the parser's own order of variables.
Variant TAggItem::Evaluate(TDataSet *DataSet) {
  PrepareExpression(DataSet);
  for (int I = 0; I < int(FVarFields.size()); ++I)
    FParser->SetVariableAt(I, FVarFields[size_t(I)]->AsVariant());
  Variant R = FParser->Evaluate();
  // A division by zero gives the text "-": a row without a value.
  if (VarIsStr(R) && R.AsString() == QLatin1String("-"))
    return Null();
  return R;
}

// Chooses the way of reading once, so the rows that follow need no checks of field types. If it
// raises, the item stays unsettled and the next row tries again.
void TAggItem::SettleRows(TDataSet *DataSet, bool FieldValues) {
  std::vector<TField *> Fields;
  if (FieldValues) {
    // Minimums and maximums keep the field's own variants; a field not found
    // yet raises on each row, as the variants' way does.
    if (FValueField && FSumFunction != sfMin && FSumFunction != sfMax)
      Fields.push_back(FValueField);
  } else {
    // Raises (leaving the rows unsettled) for an expression that does not
    // compile or names no field.
    PrepareExpression(DataSet);
    if (FParser->IsNumeric())
      Fields = FVarFields;
  }
  if (!FNumberRows)
    FNumberRows = std::make_unique<TNumberRows>();
  // An empty field list means two things: for field values nothing usable was found and variants
  // are used, while a numeric expression without variables still counts as numbers.
  const bool Numbers = (FieldValues ? !Fields.empty() : FParser->IsNumeric()) && FNumberRows->Bind(Fields);
  FSettledFieldValues = FieldValues;
  FRowRead = Numbers ? TRowRead::Numbers : TRowRead::Variants;
}

void TAggItem::TakeCurrentRow(TDataSet *DataSet, bool FieldValues, bool Checked, bool Remove) {
  // A change of UseFieldValues between two rows is noticed here and the way is settled again.
  if (FRowRead == TRowRead::Unsettled || FSettledFieldValues != FieldValues)
    SettleRows(DataSet, FieldValues);
  if (FRowRead == TRowRead::Numbers) {
    TParserNumber Value;
    bool HasValue;
    if (FieldValues)
      HasValue = FNumberRows->Read(0, Value);
    else {
      // The result of Read is ignored on purpose: inside an expression Null counts as 0, so a
      // product with a Null factor gives 0 as a value, whereas a Null field read directly leaves
      // the row without one.
      for (size_t I = 0; I < FNumberRows->Numbers.size(); ++I)
        FNumberRows->Read(I, FNumberRows->Numbers[I]);
      // False on a division by zero: a row without a value.
      HasValue = FParser->EvaluateNumbers(FNumberRows->Numbers.data(), Value);
    }
    TakeNumber(HasValue ? &Value : nullptr, Checked, Remove);
    return;
  }
  Variant Value;
  if (FieldValues) {
    if (!FAssociateField.isEmpty())
      Value = (FValueField ? FValueField : DataSet->FieldByName(FAssociateField))->AsVariant();
    else
      Value = Null();
  } else
    Value = Evaluate(DataSet);
  // A value that is no number becomes 0 here, which still counts as a value; otherwise a text
  // would raise when it is converted for a sum.
  if (NumericOnly && !VarIsNull(Value) && !VarIsEmpty(Value) && !VarIsNumeric(Value))
    Value = Variant(0);
  TakeRow(Value, Checked, Remove);
}

void TAggItem::Assign(TPersistent *Source) {
  if (auto *S = qobject_cast<TAggItem *>(Source)) {
    FAll = S->FAll;
    FChecked = S->FChecked;
    FCleared = S->FCleared;
    FRowExpr = S->FRowExpr;
    FSumFunction = S->FSumFunction;
    // The parser and the readers are not copied. They may be bound to another expression or other
    // fields, so they have to be settled again for this item.
    FRowRead = TRowRead::Unsettled;
    return;
  }
  TCollectionItem::Assign(Source);
}

// --- TAggCollection ---------------------------------------------------------------

TAggCollection::TAggCollection(TAggConteners *Owner)
    : TCollection(TCollectionItemClass::Of<TAggItem>()), FOwner(Owner) {}
TAggCollection::~TAggCollection() = default;

void TAggCollection::SetDataSet(TDataSet *Value) {
  FDataSet = Value;
  FDataSetGuard = Value;
}

// The casts here and in Add hold because the constructor gives the base collection TAggItem as its
// item class.
TAggItem *TAggCollection::Items(int Index) const { return static_cast<TAggItem *>(TCollection::Items(Index)); }
TAggItem *TAggCollection::Add() { return static_cast<TAggItem *>(TCollection::Add()); }
TPersistent *TAggCollection::GetOwner() const { return FOwner; }

void TAggCollection::ClearResults() {
  for (int I = 0; I < Count(); ++I)
    Items(I)->ClearResults();
}

// Needs FCheckField to be set already. Dropping the cached fields and the settled way keeps
// pointers from an earlier opening of the data set from being used.
void TAggCollection::Resolve(TDataSet *DataSet) {
  // Looked up once per recalculation or single row; a missing field raises
  // only when a row needs it.
  for (int I = 0; I < Count(); ++I) {
    TAggItem *Item = Items(I);
    Item->FVarFields.clear();
    Item->FRowRead = TAggItem::TRowRead::Unsettled;
    Item->FValueField = Item->AssociateField().isEmpty() ? nullptr : DataSet->FindField(Item->AssociateField());
  }
  FCheck = FCheckField.isEmpty() ? nullptr : DataSet->FindField(FCheckField);
  // NumberReadOf gives None for a missing field as well, so the reader exists only for a check
  // field that is a plain number.
  FCheckReader.reset(NumberReadOf(FCheck) != TNumberRead::None ? new TFieldReader(FCheck) : nullptr);
}

// Adds or removes the current row in each item. The checked state is read once per row from the
// check field, where anything but 0 is checked; without the test no row counts as checked.
void TAggCollection::Calculate(TDataSet *DataSet, bool Remove, bool TestChecked) {
  bool Checked = false;
  if (TestChecked && !FCheckField.isEmpty()) {
    // A number field's AsFloat is its stored number, 0 for Null.
    if (FCheckReader)
      Checked = FCheckReader->Read() && FCheckReader->AsDouble() != 0;
    else
      Checked = (FCheck ? FCheck : DataSet->FieldByName(FCheckField))->AsFloat() != 0;
  }
  for (int I = 0; I < Count(); ++I)
    Items(I)->TakeCurrentRow(DataSet, UseFieldValues, Checked, Remove);
}

void TAggCollection::CalculateAndNotify(TDataSet *DataSet, bool Remove, bool TestChecked) {
  // A single row: the fields are looked up again, the data set may have been
  // reopened since.
  Resolve(DataSet);
  Calculate(DataSet, Remove, TestChecked);
  if (OnCalcEvent)
    OnCalcEvent(DataSet);
}

void TAggCollection::Recalculate(TDataSet *DataSet) {
  // Clearing comes before the test of the data set, so a closed one leaves totals of 0 rather than
  // old ones.
  ClearResults();
  if (!DataSet || !DataSet->Active())
    return;
  for (int I = 0; I < Count(); ++I) {
    TAggItem *Item = Items(I);
    // An item's own format wins; only an empty one is filled from its numeric field.
    if (!Item->DisplayFormat().isEmpty())
      continue;
    if (auto *F = qobject_cast<TNumericField *>(DataSet->FindField(Item->AssociateField())))
      if (!F->DisplayFormat().isEmpty())
        Item->SetDisplayFormat(F->DisplayFormat());
  }
  const bool TestChecked = Shell && OnlyChecked && !Shell->TagFieldName.isEmpty();
  // The name stays set after the walk. When it is empty, the data link passes no tag notices on.
  FCheckField = TestChecked ? Shell->TagFieldName : QString();
  const TBookmark Position = SaveDataSetPosition(DataSet, false);
  TDetailDataSetList Details;
  // Set up before the detail data sets are closed, so that they and the position come back even if
  // a row raises during the walk.
  TScopeExit Restore([&] {
    RestoreDetailDataSets(DataSet, Details);
    RestoreDataSetPosition(DataSet, Position);
  });
  // Open detail data sets would follow the master through each row of the walk.
  CloseDetailDataSets(DataSet, false, Details);
  Resolve(DataSet);
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    Calculate(DataSet, false, TestChecked);
    if (OnCalcEvent)
      OnCalcEvent(DataSet);
  }
}

// A single tag is a removal and an addition around the change. With a total of 100, a checked
// total of 40 and an unchecked row of 10, the step before gives 90 and 40, the step after 100 and
// 50.
void TAggCollection::HandleDataEvent(TDataSet *DataSet, int Code) {
  switch (Code) {
  case tecBeforeTag:
  case tecBeforeUntag:
    // While this is set, the data link does not answer the change of the tag field with a full
    // recalculation, which would count the row and then have it added again.
    FInTagOperation = true;
    CalculateAndNotify(DataSet, true, true);
    break;
  case tecAfterTag:
  case tecAfterUntag:
    FInTagOperation = false;
    CalculateAndNotify(DataSet, false, true);
    break;
  case tecBeforeTagAll:
  case tecBeforeUntagAll:
    FInTagOperation = true;
    break;
  case tecAfterTagAll:
    FInTagOperation = false;
    // With every row tagged the checked total equals the full one, counts included, so no walk is
    // needed.
    for (int I = 0; I < Count(); ++I)
      Items(I)->FChecked = Items(I)->FAll;
    break;
  case tecAfterUntagAll:
    FInTagOperation = false;
    for (int I = 0; I < Count(); ++I)
      Items(I)->FChecked = TAggItem::TTotal();
    break;
  default:
    break;
  }
}

void TAggCollection::LoadFromAggregateFields(const TStringList &List) {
  TDataSet *Data = DataSet();
  if (!Data)
    return;
  for (int I = 0; I < List.Count(); ++I) {
    const QString Entry = List.Strings(I);
    // For "PRICE;SUM_PRICE" the separator is at 5: the left part names the field, the rest from 6
    // on the aggregate. Entries without a separator or with an unknown name are skipped. Items
    // already in the collection stay.
    const int Sep = Entry.indexOf(u';');
    if (Sep < 0)
      continue;
    auto *Agg = qobject_cast<TAggregateField *>(Data->AggFields().FindField(Entry.mid(Sep + 1)));
    TField *Field = Data->FindField(Entry.left(Sep));
    if (!Agg || !Field)
      continue;
    TAggItem *Item = Add();
    Item->FieldIndex = Field->Index();
    Item->FieldVisible = Field->Visible();
    Item->SetRowExpr(Agg->Expression());
    Item->SetAssociateField(Field->FieldName());
    Item->SetDisplayLabel(Field->DisplayLabel());
    auto *Numeric = qobject_cast<TNumericField *>(Field);
    Item->NumericOnly = Numeric != nullptr;
    if (Numeric)
      Item->SetDisplayFormat(Numeric->DisplayFormat());
  }
}

// --- TAggConteners ------------------------------------------------------------------

class TAggConteners::TAggDataLink : public TDataLink {
public:
  explicit TAggDataLink(TAggConteners *Owner) : FOwner(Owner) {}

protected:
  void ActiveChanged() override {
    // A data set being closed also comes here; without the test its totals would be cleared.
    if (Active() && FOwner->AutoRecalc())
      FOwner->Recalculate();
  }
  void RecordChanged(TField *Field) override {
    // Only a change of a particular field starts a new walk; a notice without a field does not.
    if (Field && FOwner->AutoRecalc() && !FOwner->FAggCollection->FInTagOperation)
      FOwner->Recalculate();
  }
  void DataEvent(TDataEvent Event, TDataEventInfo Info) override {
    TDataLink::DataEvent(Event, Info);
    TAggCollection *C = FOwner->FAggCollection.get();
    // Tag notices travel as deCheckBrowseMode with a code above 0, so the plain event with code 0
    // is left to the base class.
    if (Event == deCheckBrowseMode && Info.Code > 0 && !C->CheckField().isEmpty() && DataSet())
      C->HandleDataEvent(DataSet(), Info.Code);
  }

private:
  TAggConteners *FOwner;
};

TAggConteners::TAggConteners(TComponent *AOwner)
    : TComponent(AOwner), FAggCollection(std::make_unique<TAggCollection>(this)),
      FDataLink(std::make_unique<TAggDataLink>(this)) {}

// Detaching first keeps data events from reaching the collection while it is being destroyed.
TAggConteners::~TAggConteners() { FDataLink->SetDataSource(nullptr); }

// Copies through Assign; this object keeps its own collection and the caller keeps Value.
void TAggConteners::SetAggCollection(TAggCollection *Value) { FAggCollection->Assign(Value); }

TDataSource *TAggConteners::DataSource() const { return FDataLink->DataSource(); }

void TAggConteners::SetDataSource(TDataSource *Value) {
  if (FDataLink->DataSourceFixed())
    return;
  FDataLink->SetDataSource(Value);
  TDataSet *DataSet = Value ? Value->DataSet() : nullptr;
  // Asks to be told when the data set is destroyed; Notification then drops the pointer from the
  // collection.
  if (DataSet)
    DataSet->FreeNotification(this);
  FAggCollection->SetDataSet(DataSet);
}

bool TAggConteners::Active() const { return FActive && FAggCollection->Count() > 0; }

void TAggConteners::SetActive(bool Value) {
  // Switching on an empty collection stores False, so items added afterwards need another
  // SetActive(true) before anything is calculated.
  FActive = Value && FAggCollection->Count() > 0;
  Recalculate();
}

// Takes effect at the next recalculation; the present totals are not touched.
void TAggConteners::SetOnlyChecked(bool Value) {
  FOnlyChecked = Value;
  FAggCollection->OnlyChecked = Value;
}

void TAggConteners::Recalculate() {
  if (Active())
    FAggCollection->Recalculate(FDataLink->DataSet());
}

void TAggConteners::Notification(TComponent *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && FAggCollection->IsDataSet(AComponent))
    FAggCollection->SetDataSet(nullptr);
}

// --- TAggLinkFieldList ----------------------------------------------------------------

static QString DisplayFormatOf(const TField *Field) {
  if (auto *N = qobject_cast<const TNumericField *>(Field))
    return N->DisplayFormat();
  if (auto *D = qobject_cast<const TDateTimeField *>(Field))
    return D->DisplayFormat();
  if (auto *A = qobject_cast<const TAggregateField *>(Field))
    return A->DisplayFormat();
  return QString();
}

void TAggLinkFieldList::LinkFields(TField *Field, TField *AggregateField) {
  Add(Field->FieldName() + u';' + AggregateField->FieldName());
  // The index is stored plus one, so the field at index 0 gives tag 1 and can be told from a tag
  // of 0.
  AggregateField->SetTag(Field->Index() + 1);
  AggregateField->SetDisplayLabel(Field->DisplayLabel());
  const QString Format = DisplayFormatOf(Field);
  if (Format.isEmpty())
    return;
  // The format goes to whatever class the aggregate has; the edit format follows only when both
  // fields are numeric.
  if (auto *N = qobject_cast<TNumericField *>(AggregateField)) {
    N->SetDisplayFormat(Format);
    if (auto *Source = qobject_cast<TNumericField *>(Field))
      N->SetEditFormat(Source->EditFormat());
  } else if (auto *D = qobject_cast<TDateTimeField *>(AggregateField))
    D->SetDisplayFormat(Format);
  else if (auto *A = qobject_cast<TAggregateField *>(AggregateField))
    A->SetDisplayFormat(Format);
}

QString TAggLinkFieldList::GetLinkedFieldName(const TField *Field) const {
  if (!Field)
    return QString();
  // The separator belongs to the prefix, so PRICE does not match an entry "PRICE2;SUM2". The
  // search runs from the end, which lets the link added last win.
  const QString Prefix = Field->FieldName() + u';';
  for (int I = Count() - 1; I >= 0; --I) {
    const QString Entry = Strings(I);
    if (Entry.startsWith(Prefix, Qt::CaseInsensitive))
      return Entry.mid(Prefix.size());
  }
  return QString();
}

// A field in the data set's ordinary list is preferred to an aggregate of the same name. A null
// Field gives an empty name, so it is never dereferenced.
TField *TAggLinkFieldList::FindLinkedField(const TField *Field) const {
  const QString Name = GetLinkedFieldName(Field);
  if (Name.isEmpty() || !Field->DataSet())
    return nullptr;
  if (TField *F = Field->DataSet()->FindField(Name))
    return F;
  return Field->DataSet()->AggFields().FindField(Name);
}

// --- Unit helpers ---------------------------------------------------------------------

void ListFieldTypeNames(TStringList &List) {
  // Names go in by type number, so in a list that was empty an entry's index is the type's number.
  for (int I = 0; I < FieldTypeCount; ++I)
    List.Add(QString::fromLatin1(FieldTypeName(TFieldType(I))));
}

void ListFieldKindNames(TStringList &List) {
  const QMetaEnum Kinds = QMetaEnum::fromType<FieldKinds::TFieldKind>();
  for (int I = 0; I < Kinds.keyCount(); ++I)
    List.Add(QString::fromLatin1(Kinds.key(I)));
}

// Wider than NumberReadOf: decimals, dates and times belong here too, though totals read them as
// variants.
bool IsNumericOrDateFieldType(TFieldType Type) {
  switch (Type) {
  case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftDate: case ftTime:
  case ftDateTime: case ftAutoInc: case ftLargeint: case ftTimeStamp: case ftFMTBcd:
    return true;
  default:
    return false;
  }
}

// Fixed-point with thousands separators and the given decimals.
static QString NumberMask(int Decimals) {
  // 2 decimals give "#,##0.00"; 0 or fewer give "#,##0" without a point.
  return Decimals > 0 ? QStringLiteral("#,##0.") + QString(Decimals, u'0') : QStringLiteral("#,##0");
}

// Field supplies the value, while NumericField supplies the data type, the format and the data set
// that must be open.
QString GetFieldFooterText(TField *Field, TField *NumericField) {
  if (!Field || !NumericField || !NumericField->DataSet() || !NumericField->DataSet()->Active())
    return QString();
  const auto *Target = qobject_cast<const TNumericField *>(NumericField);
  const QString Format = Target ? Target->DisplayFormat() : QString();
  switch (NumericField->DataType()) {
  // A DECIMAL column's sum takes its column's format as a float column's does.
  case ftBCD:
  case ftFMTBcd:
  case ftCurrency:
  case ftFloat: {
    QString Text = Field->DisplayText();
    // The field's own display text comes first; the mask is used only when that is empty though
    // there is a value. A Null therefore shows as empty text.
    if (Text.isEmpty() && !Field->IsNull())
      Text = FormatFloat(Format.isEmpty() ? NumberMask(FormatSettings().CurrencyDecimals) : Format, Field->AsFloat());
    return Text;
  }
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftLargeint:
  case ftAutoInc:
    // Unlike the decimal types above, an integer column shows Null as 0, and the field's display
    // text is not consulted.
    return FormatFloat(Format.isEmpty() ? NumberMask(0) : Format, Field->IsNull() ? 0.0 : Field->AsFloat());
  default:
    return Field->Text();
  }
}
