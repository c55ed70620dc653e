/*
 * Turns a tree of filter conditions into SQL text and a readable description, and exchanges its
 * bounds with parameters and stored text. A collection asks its items for their conditions and
 * joins them; an item with nested filters asks its own collection in turn. Building has side
 * effects: it rewrites the cached condition, derives an outer item's active state from its nested
 * filters and hands its field name down to them, so it has to run before the active state is read.
 * Lookup data sets supply display texts for the description. The container loads stored text into
 * a separate container first and then merges it by item name.
 */
#include "framework/data/JFilters.h"

#include "framework/core/JObjectText.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JSql.h"
#include "framework/data/JSqlLiteral.h"
#include "framework/data/JSqlParams.h"
#include "framework/data/JmFieldPropsCollection.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/rtl/FloatText.h"

#include <QStringList>
#include <QScopeGuard>
#include <QUuid>

// The words carry their own spaces because GetSQL() puts them directly between two conditions.
QString OrAndText(TOrAnd OrAnd) {
  switch (OrAnd) {
  case oaOR: return QStringLiteral(" OR ");
  case oaAND: return QStringLiteral(" AND ");
  case oaDelimiter: return QStringLiteral(", ");
  }
  return QString();
}

namespace {

// Zero, False and an empty text count as values; just Null and an unassigned variant do not.
bool FilterHasValue(const Variant &V) { return !VarIsNull(V) && !VarIsEmpty(V); }

bool IsFilterDateType(TFieldType T) { return T == FieldTypes::ftDate || T == FieldTypes::ftDateTime; }

bool IsFilterNumericType(TFieldType T) {
  using namespace FieldTypes;
  // The range relies on the declaration order of TFieldType; numeric types declared outside it are
  // named one by one.
  return (T >= ftSmallint && T <= ftBCD) || T == ftAutoInc || T == ftLargeint || T == ftFMTBcd;
}

// A value that is a number or a text reading as one.
bool IsNumberValue(const Variant &V) {
  // A Boolean is ruled out separately because the variant test counts it as numeric.
  if (VarIsNumeric(V) && !VarIsType(V, varBoolean))
    return true;
  double D = 0;
  return VarIsStr(V) && TryStrToFloat(V.AsString().trimmed(), D);
}

// A text as a date, today when it does not read.
TDateTime TextToDateOrToday(const Variant &V) {
  try {
    return VarToDateTime(V);
  } catch (const Exception &) {
    return Date();
  }
}

} // namespace

// ---- TFilterItem

TFilterItem::TFilterItem(TCollection *Collection)
    : TJCollectionItem(Collection), FSQLLookUp(std::make_unique<TStringList>()) {
  auto *Owner = qobject_cast<TFilterCollection *>(Collection);
  if (Owner) {
    const QString Field = QStringLiteral("Field%1").arg(Owner->Count() + 1);
    // The number comes from the item count, so after deletions the name may already be taken. The
    // check then leaves the item unnamed, where SetName() would throw.
    if (Owner->IndexOfName(Field) < 0)
      SetFieldName(Field);
  }
  FValueDown = Variant(QStringLiteral("a"));
  FValueUp = Variant(QStringLiteral("z"));
  // Nested filters lie one level below the owning collection, or at level 1 without one. The new
  // collection starts empty, so creating an item does not recurse.
  FNestedFilters = new TFilterCollection(this, Owner ? Owner->Level() + 1 : 1);
  FObjGUID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
  FEditTime = Now();
}

TFilterItem::~TFilterItem() {
  // Both are raw pointers owned by this item. FValueArrayIN is null until ValueArrayIN() is first
  // called, which delete accepts.
  delete FNestedFilters;
  delete FValueArrayIN;
}

TFilterCollection *TFilterItem::FilterCollection() const { return qobject_cast<TFilterCollection *>(Collection()); }

void TFilterItem::SetName(const QString &Value) {
  // A change of letter case alone skips the search, which ignores case and would find this very
  // item. Empty names are not checked, so several items may be unnamed.
  if (!Value.isEmpty() && Value.compare(FName, Qt::CaseInsensitive) != 0)
    if (const TFilterCollection *C = FilterCollection(); C && C->IndexOfName(Value) >= 0)
      throw EListError(QStringLiteral("String list does not allow duplicates"));
  FName = Value;
}

void TFilterItem::SetFieldName(const QString &Value) {
  FFieldName = Value;
  // The first field name also names the item: alias "t" and field "ID" give "t_ID". Once a name is
  // set, later field changes leave it alone.
  if (FName.isEmpty())
    SetName(FAliasName.isEmpty() ? Value : FAliasName + u'_' + Value);
}

Variant TFilterItem::NormalizedBound(const Variant &Value) const {
  if (!IsFilterDateType(FFieldType))
    return Value;
  // A plain number is taken as a day count and becomes a date variant, for both date types.
  if (VarIsNumeric(Value) && !VarIsType(Value, varBoolean))
    return Variant::FromDate(Value.AsDouble());
  // A text is converted here for ftDate alone. For ftDateTime it stays as entered until
  // BoundLiteral() reads it.
  if (FFieldType == FieldTypes::ftDate && VarIsStr(Value))
    return Variant::FromDate(TextToDateOrToday(Value));
  return Value;
}

void TFilterItem::SetValueDown(const Variant &Value) { FValueDown = NormalizedBound(Value); }
void TFilterItem::SetValueUp(const Variant &Value) { FValueUp = NormalizedBound(Value); }

void TFilterItem::SetFieldType(TFieldType Value) {
  FFieldType = Value;
  // Bounds may have been set before the type was known. The initial "a" and "z", for instance, do
  // not read as dates and become today.
  if (Value == FieldTypes::ftDate) {
    FValueDown = NormalizedBound(FValueDown);
    FValueUp = NormalizedBound(FValueUp);
  }
}

void TFilterItem::SetAvaibleFlags(TSetFilterFlag Value) {
  // The set is never left empty, and ffLike brings ffLikeBegin with it.
  if (Value.IsEmpty())
    Value = {ffEqu};
  if (Value.Contains(ffLike))
    Value.Include(ffLikeBegin);
  FAvaibleFlags = Value;
  // The current flag must be one of the allowed ones; if it is not, the first allowed flag in
  // declaration order replaces it.
  if (!Value.Contains(FFlag))
    for (int F = ffEqu; F <= ffLogicSQL; ++F)
      if (Value.Contains(TFilterFlag(F))) {
        FFlag = TFilterFlag(F);
        break;
      }
}

bool TFilterItem::Visible() const {
  // With nested filters the item's own FVisible is ignored: it shows as long as one nested filter
  // does.
  if (FNestedFilters->Count() > 0) {
    for (int I = 0; I < FNestedFilters->Count(); ++I)
      if (FNestedFilters->Items(I)->Visible())
        return true;
    return false;
  }
  return FVisible;
}

TArrayIN *TFilterItem::ValueArrayIN() {
  // The list is created on first request, so code that reads FValueArrayIN directly has to expect
  // null.
  if (!FValueArrayIN) {
    const TFilterCollection *C = FilterCollection();
    FValueArrayIN = new TArrayINOwned(C ? C->GetOwner() : nullptr);
  }
  return FValueArrayIN;
}

QString TFilterItem::ValueAArrayStrIN() const {
  QStringList Values;
  // Values that are Null or unassigned are left out: 3, Null, 7 gives "3;7".
  for (int I = 0; FValueArrayIN && I < FValueArrayIN->Count(); ++I)
    if (const Variant V = FValueArrayIN->GetValue(I); FilterHasValue(V))
      Values << V.AsString();
  return Values.join(u';');
}

void TFilterItem::SetNestedFilters(TFilterCollection *Value) {
  // The filters are copied, so Value stays with the caller; null changes nothing.
  if (Value && Value != FNestedFilters)
    FNestedFilters->Assign(Value);
}

QString TFilterItem::DisplayLabel() const {
  // The item's own label wins over that of the data set's field, and the bare field name is the
  // last resort.
  if (!FDisplayLabel.isEmpty())
    return FDisplayLabel;
  if (const TFilterCollection *C = FilterCollection(); C && C->DataSet() && !FFieldName.isEmpty())
    if (TField *F = C->DataSet()->FindField(FFieldName))
      return F->DisplayLabel();
  return FFieldName;
}

QString TFilterItem::LookUpSQL() const {
  // The line list takes precedence over the single text. Its Text() closes the last line with a
  // line break, which is cut off so that a one-line statement comes back as it was set.
  if (FSQLLookUp->Count() == 0)
    return FLookUpSQL;
  QString Text = FSQLLookUp->Text();
  if (Text.endsWith(QLatin1String("\r\n")))
    Text.chop(2);
  return Text;
}

void TFilterItem::SetLookUpSQL(const QString &Value) {
  FLookUpSQL = Value;
  FSQLLookUp->SetText(Value);
}

void TFilterItem::SetSQLLookUpList(const QStringList &Value) {
  // FLookUpSQL is not touched here, so after setting an empty list LookUpSQL() returns the text
  // last given to SetLookUpSQL().
  FSQLLookUp->Clear();
  FSQLLookUp->AddStrings(Value);
}

bool TFilterItem::IsBoundStored(const Variant &Value, QChar Default) const {
  // Null is stored, an unassigned bound is not. The default text is left out for string fields
  // alone; under any other field type the same text is stored.
  if (VarIsEmpty(Value))
    return false;
  return !(FFieldType == FieldTypes::ftString && VarIsStr(Value) && Value.AsString() == QString(Default));
}

JFilterTypes::TSetFilterFlagBits TFilterItem::GetAvaibleFlagBits() const {
  return JFilterTypes::TSetFilterFlagBits::fromInt(FAvaibleFlags.Bits());
}

void TFilterItem::SetAvaibleFlagBits(JFilterTypes::TSetFilterFlagBits Value) {
  // Going through the setter applies its rules to a loaded set too, so the current flag is checked
  // against it.
  SetAvaibleFlags(TSetFilterFlag::FromBits(uint16_t(Value.toInt())));
}

void TFilterItem::DoCustomSettings() {
  if (OnCustomSettings)
    OnCustomSettings(this);
}

void TFilterItem::TakeNewItemNumber() {
  // The counter runs downwards, so an item numbered later sorts before earlier ones in
  // CompareItems().
  if (TFilterCollection *C = FilterCollection())
    FItemNumber = --C->FItemCounter;
}

void TFilterItem::MarkEdited() { FEditTime = Now(); }

QString TFilterItem::GetDisplayName() const {
  if (!FName.isEmpty())
    return FName;
  if (!FFieldName.isEmpty())
    return FFieldName;
  return TJCollectionItem::GetDisplayName();
}

QString TFilterItem::FieldSQLName() const {
  // Alias "t" and field "ID" give "t.ID". An alias that already has a dot after its first
  // character is joined as it is, so "t." gives "t.ID" as well.
  if (FAliasName.isEmpty())
    return FFieldName;
  if (FAliasName.indexOf(u'.') > 0)
    return FAliasName + FFieldName;
  return FAliasName + u'.' + FFieldName;
}

QString TFilterItem::BoundLiteral(const Variant &Value) const {
  // A missing string bound is written as an empty text, so the comparison is made with '' and not
  // with NULL.
  if (FFieldType == FieldTypes::ftString)
    return FilterHasValue(Value) ? QuoteSQLValue(Value) : QStringLiteral("''");
  if (IsFilterDateType(FFieldType)) {
    TDateTime D;
    // A number is a day count. A text under 7 characters is not tried as a date: "1.5.24" has 6
    // and gives today, as does a missing bound.
    if (VarIsType(Value, varDate) || (VarIsNumeric(Value) && !VarIsType(Value, varBoolean)))
      D = Value.AsDouble();
    else if (VarIsStr(Value) && Value.AsString().size() >= 7)
      D = TextToDateOrToday(Value);
    else
      D = Date();
    // A date-time keeps its seconds and milliseconds: a bound made from a row's
    // 22:35:21 must find that row.
    return FFieldType == FieldTypes::ftDate ? QuoteSQLDate(D) : QuoteSQLValue(Variant::FromDate(D));
  }
  // A decimal bound kept as its exact text is written as a bare decimal literal,
  // which the server compares with a DECIMAL column exactly.
  if (TBcd Bcd; (FFieldType == FieldTypes::ftBCD || FFieldType == FieldTypes::ftFMTBcd) && VarIsStr(Value) &&
                TryStrToBcd(Value.AsString(), Bcd))
    return QString::fromLatin1(BcdToBytes(Bcd));
  // A value that does not convert becomes NULL, and a comparison with NULL holds for no row. Other
  // exceptions pass on to the caller.
  try {
    return QuoteSQLValue(Value);
  } catch (const EConvertError &) {
    return QStringLiteral("NULL");
  }
}

QString TFilterItem::BoundText(const Variant &Value, const QString &DisplayText) const {
  // The looked-up text wins over the raw value, so a description can show a name in place of a
  // key.
  if (!DisplayText.isEmpty())
    return DisplayText;
  return FilterHasValue(Value) ? Value.AsString() : QString();
}

void TFilterItem::BuildSQL() {
  FSQL.clear();
  // These kinds add nothing to the SQL. Parameter filters hand over their bounds through
  // CopyBoundsToParams().
  if (FKindFilter == kfLocal || FKindFilter == kfParam)
    return;
  const QString Field = FieldSQLName();
  if (FNestedFilters->Count() > 0) {
    const int N = FNestedFilters->CountActive(kfBoth);
    // The outer item has no active state of its own: whatever was set before is overwritten by
    // what its nested filters say.
    FActive = N > 0;
    if (N == 0)
      return;
    // This must come before GetSQL() below, because nested items insert the parent field for
    // #objGUID# while they build.
    FNestedFilters->FParentField = Field;
    QString SQL = LookUpSQL();
    // The statement can ask how many nested filters are active: with 3 of them "count(*) = %d"
    // becomes "count(*) = 3". A "%d" at the very start of the text is not replaced.
    if (SQL.indexOf(QStringLiteral("%d")) > 0)
      SQL.replace(QStringLiteral("%d"), QString::number(N));
    const QString Nested = FNestedFilters->GetSQL(FNestedOrAnd);
    FSQL = SQL.isEmpty() ? Nested : AddSQLCondition(SQL, Nested, sjAnd);
  } else {
    const QString Down = BoundLiteral(FValueDown);
    switch (FFlag) {
    // Both texts go into a single arg() call. With chained calls, a "%2" inside the field text or
    // a value could be taken for a placeholder.
    case ffEqu: FSQL = QStringLiteral("(%1 = %2)").arg(Field, Down); break;
    // ffLess and ffGreater include the bound itself.
    case ffLess: FSQL = QStringLiteral("(%1 <= %2)").arg(Field, Down); break;
    case ffGreater: FSQL = QStringLiteral("(%1 >= %2)").arg(Field, Down); break;
    case ffBetween: FSQL = QStringLiteral("(%1 between %2 and %3)").arg(Field, Down, BoundLiteral(FValueUp)); break;
    case ffIN: {
      const QString List = GetSQLList(FValueArrayIN);
      // Without values the item gives no condition at all, so an empty list does not restrict the
      // result and no "in ()" is written.
      if (List.isEmpty())
        break;
      FSQL = QStringLiteral("(%1 in (%2))").arg(Field, List);
      if (!FSubSelectSQL.isEmpty()) {
        // The finished "in" condition replaces #FilterItem# inside the subselect. #objGUID# then
        // becomes the field name of the outer item, or nothing when the item has no collection.
        QString Sub = FSubSelectSQL;
        Sub.replace(QStringLiteral("#FilterItem#"), FSQL);
        const TFilterCollection *C = FilterCollection();
        Sub.replace(QStringLiteral("#objGUID#"), C ? C->ParentField() : QString());
        FSQL = Sub;
      }
      break;
    }
    case ffAND: {
      QStringList Parts;
      const QString Text = BoundText(FValueDown, FValueDownText);
      // The text "a;b" gives two tests that must both hold. The separators around the entry and
      // the column make whole entries match: ";ab;c;" does not contain ";a;", while ";a;c;" does.
      for (const QString &P : Text.split(u';', Qt::SkipEmptyParts))
        Parts << QStringLiteral("(Locate(%1, CONCAT(';', %2, ';')) > 0)").arg(QuoteSQLString(u';' + P + u';'), Field);
      if (!Parts.isEmpty())
        FSQL = u'(' + Parts.join(QStringLiteral(" AND ")) + u')';
      break;
    }
    case ffLike:
    case ffLikeBegin: {
      // The user's "%" and "_" are wildcards; the pattern declares its own
      // escape, so a backslash is an ordinary character under every session mode.
      const QString Value = FilterHasValue(FValueDown) ? FValueDown.AsString() : QString();
      const QString T = EscapeSQLLikeText(Value, true);
      QString Pattern;
      // The text "ab" becomes "ab%" for ffLikeBegin and "%ab%" for ffLike. Under ffLike a text
      // with its own wildcard, such as "a%b", is not wrapped. An empty value leaves just
      // wildcards, which match any text that is not NULL.
      if (FFlag == ffLikeBegin)
        Pattern = T + u'%';
      else if (Value.contains(u'%') || Value.contains(u'_'))
        Pattern = T;
      else
        Pattern = u'%' + T + u'%';
      FSQL = QStringLiteral("(%1 LIKE %2%3)").arg(Field, QuoteSQLString(Pattern), SQLLikeEscapeClause());
      break;
    }
    // The field is itself the condition here, and no bound is used.
    case ffLogic: FSQL = u'(' + Field + u')'; break;
    // With this flag the lookup text is a condition and not a query, which is why
    // GetLookUpDataSet() does not open it.
    case ffLogicSQL: FSQL = LookUpSQL(); break;
    }
  }
  // An empty condition has to stay empty: GetSQL() skips it by that test, and a "not " or an extra
  // statement added here would defeat it.
  if (FSQL.isEmpty())
    return;
  if (FNeg)
    FSQL = QStringLiteral("not ") + FSQL;
  // The extra statement is joined after the negation, so FNeg does not reverse it: "(extra AND not
  // (F = 1))".
  if (!FExtraAndStatement.isEmpty())
    FSQL = u'(' + FExtraAndStatement + QStringLiteral(" AND ") + FSQL + u')';
  // Called last, so the handler gets the text with negation and extra statement in place; an empty
  // condition does not reach it.
  if (OnCustomSQLStatement)
    OnCustomSQLStatement(this, FFieldName, FSQL);
}

QString TFilterItem::GetSQLCondition() {
  BuildSQL();
  return FSQL;
}

QString TFilterItem::CachedSQLCondition() {
  // The cached text does not follow later changes of bounds or flags; GetSQLCondition() builds it
  // anew. An empty result is not remembered and is built again on each call.
  if (FSQL.isEmpty())
    BuildSQL();
  return FSQL;
}

QString TFilterItem::GetDescription() const {
  if (FFieldName.isEmpty())
    return QString();
  // FFlag is the index, so the entries must keep the order of TFilterFlag and there must be one
  // for each flag.
  static const char16_t *const Formats[] = {
      u" • %1%2 = \"%3\"",      u" • %1%2 <= \"%3\"",         u" • %1%2 >= \"%3\"",
      u" • %1%2 od \"%3\" do \"%4\"", u" • %1%2 zawiera \"%3\"", u" • %1%2 i \"%3\"",
      u" • %1%2 zawiera się w \"%3\"", u" • %1%2 zaczyna się na \"%3\"", u" • %1%2 spełnia warunek ",
      u" • %1%2 spełnia warunek "};
  const QString Neg = FNeg ? QStringLiteral("neg. ") : QString();
  QString S = QString::fromUtf16(Formats[FFlag]);
  // One pass, so a "%" in a label or a bound is never read as a placeholder.
  QString R;
  for (qsizetype I = 0; I < S.size(); ++I) {
    if (S[I] == u'%' && I + 1 < S.size()) {
      switch (S[I + 1].unicode()) {
      case u'1': R += Neg; break;
      case u'2': R += DisplayLabel(); break;
      case u'3': R += BoundText(FValueDown, FValueDownText); break;
      case u'4': R += BoundText(FValueUp, FValueUpText); break;
      // An unknown placeholder keeps its "%". The continue belongs to the for loop and passes over
      // the extra step below, so the next character is copied in the next round.
      default: R += S[I]; continue;
      }
      ++I;
      continue;
    }
    R += S[I];
  }
  return R;
}

void TFilterItem::Assign(TPersistent *Source) {
  auto *Src = qobject_cast<TFilterItem *>(Source);
  if (!Src) {
    // A field description supplies just the field name and label; the field type and bounds stay
    // as they are.
    if (auto *Props = qobject_cast<TFieldPropsItem *>(Source)) {
      SetFieldName(Props->FieldName());
      FDisplayLabel = Props->DisplayLabel();
      return;
    }
    TJCollectionItem::Assign(Source);
    return;
  }
  if (Src == this)
    return;
  TCollection *Owner = Collection();
  if (Owner)
    Owner->BeginUpdate();
  // The guard closes the update even when one of the copies below throws, so the collection does
  // not stay locked.
  auto EndUpdate = qScopeGuard([Owner] {
    if (Owner)
      Owner->EndUpdate();
  });
  FActive = Src->FActive;
  // The fields are written directly. The setters would reject a name already present in the target
  // collection and convert the bounds by the old field type.
  FName = Src->FName;
  FValueDown = Src->FValueDown;
  FValueUp = Src->FValueUp;
  FAvaibleFlags = Src->FAvaibleFlags;
  FFieldName = Src->FFieldName;
  FDisplayLabel = Src->FDisplayLabel;
  FAliasName = Src->FAliasName;
  FLookUpFieldName = Src->FLookUpFieldName;
  FLookUpResultFieldName = Src->FLookUpResultFieldName;
  FLookUpSQL = Src->FLookUpSQL;
  FSQLLookUp->Assign(*Src->FSQLLookUp);
  FSubSelectSQL = Src->FSubSelectSQL;
  FFlag = Src->FFlag;
  FNeg = Src->FNeg;
  FLookUpEdited = Src->FLookUpEdited;
  FVisible = Src->FVisible;
  FCaseSensitive = Src->FCaseSensitive;
  FFieldType = Src->FFieldType;
  FKindFilter = Src->FKindFilter;
  FUseCustomSettings = Src->FUseCustomSettings;
  FIsTab_String = Src->FIsTab_String;
  FLookUpDropDownWidth = Src->FLookUpDropDownWidth;
  FExtraAndStatement = Src->FExtraAndStatement;
  FNestedOrAnd = Src->FNestedOrAnd;
  FValueDownText = Src->FValueDownText;
  FValueUpText = Src->FValueUpText;
  FItemNumber = Src->FItemNumber;
  // The copy takes over the identity of the source; a caller that needs the old one has to put it
  // back, as LoadProps() does.
  FObjGUID = Src->FObjGUID;
  FEditTime = Src->FEditTime;
  OnGetLookUpDataSet = Src->OnGetLookUpDataSet;
  OnCustomSQLStatement = Src->OnCustomSQLStatement;
  OnBtnChoiceClick = Src->OnBtnChoiceClick;
  OnCustomSettings = Src->OnCustomSettings;
  // Calling the accessor creates the list when needed, so the loop below can use FValueArrayIN
  // without a test.
  ValueArrayIN()->Clear();
  if (Src->FValueArrayIN)
    for (int I = 0; I < Src->FValueArrayIN->Count(); ++I)
      FValueArrayIN->AddValue(Src->FValueArrayIN->GetValue(I));
  FNestedFilters->Clear();
  // Each nested item is copied by this same method, so the whole depth of the tree is copied.
  for (int I = 0; I < Src->FNestedFilters->Count(); ++I)
    FNestedFilters->Add()->Assign(Src->FNestedFilters->Items(I));
}

// ---- Lookups

TClientDataSet *TFilterItem::GetLookUpDataSet() {
  if (FLookUpDataSet && FLookUpDataSet->Active())
    return FLookUpDataSet.get();
  TClientDataSet *Supplied = nullptr;
  if (OnGetLookUpDataSet)
    OnGetLookUpDataSet(this, FFieldName, Supplied);
  // A data set supplied by the handler is passed on without being kept, so the handler is asked
  // again next time.
  if (Supplied)
    return Supplied;
  const QString SQL = LookUpSQL();
  // With nested filters the lookup text is the frame around their conditions, and with ffLogicSQL
  // it is a condition, so neither is opened as a list.
  if (FNestedFilters->Count() > 0 || SQL.trimmed().isEmpty() || FFlag == ffLogicSQL || !ConnectSupport)
    return nullptr;
  // A statement that fails leaves its data set closed (the data set logs why).
  std::unique_ptr<TClientDataSet> Opened(ConnectSupport->OpenClientDataSet(SQL, nullptr));
  if (!Opened || !Opened->Active())
    return nullptr;
  // Just an open data set is kept; after a failure the next call tries again.
  FLookUpDataSet = std::move(Opened);
  return FLookUpDataSet.get();
}

int TFilterItem::GetEditorKind() {
  using namespace FieldTypes;
  // The result is 4 for the logic flags, otherwise 3 for a usable lookup, 2 for a number, 1 for a
  // date or time and 0 for the rest. UpdateLookupText() relies on the 3.
  if (FFlag == ffLogic || FFlag == ffLogicSQL)
    return 4;
  int Kind = 0;
  if (FFieldType >= ftSmallint && FFieldType <= ftCurrency)
    Kind = 2;
  else if (FFieldType == ftDate || FFieldType == ftTime || FFieldType == ftDateTime)
    Kind = 1;
  if (!FLookUpFieldName.isEmpty() && !FLookUpResultFieldName.isEmpty()) {
    bool Open = false;
    try {
      const TDataSet *D = GetLookUpDataSet();
      Open = D && D->Active();
    } catch (const std::exception &) {
      // A lookup that does not open is no open lookup; LookUpSQL still decides.
    }
    // A lookup overrides the kind chosen by the field type, so an integer field with lookup fields
    // and a statement goes from 2 to 3.
    if (Open || !LookUpSQL().isEmpty())
      Kind = 3;
  }
  return Kind;
}

Variant TFilterItem::LookUpValue(TDataSet *DataSet, const QString &KeyField, const QString &ResultField,
                                 const Variant &Key) {
  // A missing field, a closed data set or an empty key gives Null, which callers treat as "no
  // text".
  if (!DataSet || !DataSet->Active() || !FilterHasValue(Key) || !DataSet->FindField(KeyField) ||
      !DataSet->FindField(ResultField))
    return Variant::Null();
  return DataSet->Lookup(KeyField, Key, ResultField);
}

void TFilterItem::UpdateLookupText() {
  if (FFlag != ffIN && FFlag != ffEqu && FFlag != ffLike && FFlag != ffLikeBegin)
    return;
  try {
    if (GetEditorKind() != 3)
      return;
    TDataSet *D = GetLookUpDataSet();
    std::unique_ptr<TClientDataSet> Transient;
    // GetLookUpDataSet() declines some items, such as those with nested filters. Their statement
    // is opened just for this call and released on return.
    if (!D && ConnectSupport && !LookUpSQL().trimmed().isEmpty()) {
      Transient.reset(ConnectSupport->OpenClientDataSet(LookUpSQL(), nullptr));
      D = Transient.get();
    }
    if (!D || !D->Active())
      return;
    // The result may name several fields separated by semicolons; the first one supplies the text,
    // so "Name;City" uses Name.
    const QString Result = FLookUpResultFieldName.section(u';', 0, 0).trimmed();
    if (FFlag == ffIN) {
      if (!FValueArrayIN || FValueArrayIN->Count() == 0)
        return;
      QStringList Texts;
      // At most the first 25 values are looked up, which limits the text alone: the SQL condition
      // still takes its values from the full list. Keys without a text are skipped.
      for (int I = 0; I < FValueArrayIN->Count() && I < 25; ++I) {
        const Variant V = LookUpValue(D, FLookUpFieldName, Result, FValueArrayIN->GetValue(I));
        if (FilterHasValue(V) && !V.AsString().isEmpty())
          Texts << V.AsString();
      }
      FValueDownText = Texts.join(u',');
    } else {
      const Variant V = LookUpValue(D, FLookUpFieldName, Result, FValueDown);
      // An unknown key clears the text, so BoundText() falls back to the bound itself.
      FValueDownText = FilterHasValue(V) ? V.AsString() : QString();
    }
  } catch (const std::exception &) {
    // The description then shows the bounds themselves.
  }
}

void TFilterItem::LocateBoundInLookUp(bool Lower) {
  TDataSet *D = nullptr;
  try {
    D = GetLookUpDataSet();
  } catch (const std::exception &) {
    return;
  }
  if (!D || FLookUpFieldName.isEmpty() || !D->FindField(FLookUpFieldName))
    return;
  // Only the lookup list moves: the editor calls this whenever it shows the item, so a
  // bound written here would change the condition merely by looking at it.
  const Variant Bound = Lower ? FValueDown : FValueUp;
  try {
    // Without a locate factory there is no search, and the list goes straight to its edge.
    std::shared_ptr<IDBLocate> Locate = CreateDBLocate ? CreateDBLocate() : nullptr;
    bool Found = false;
    // A bound that is no number finds nothing in a numeric key: the list goes to its edge.
    if (Locate && (!IsFilterNumericType(D->FindField(FLookUpFieldName)->DataType()) || IsNumberValue(Bound))) {
      Locate->SetOptionFlag(true);
      Locate->SetDataSet(D);
      Found = Locate->LocateOrEdge(FLookUpFieldName, Variant(FilterHasValue(Bound) ? Bound.AsString() : QString()), !Lower,
                                   false, true);
    }
    // When nothing was found, a lower bound goes to the first row and an upper bound to the last.
    if (!Found && D->Active()) {
      if (Lower)
        D->First();
      else
        D->Last();
    }
  } catch (const std::exception &) {
    // The data set stays where the search left it.
  }
}

// ---- TFilterCollection

TFilterCollection::TFilterCollection(TPersistent *Owner, int Level)
    : TCustomSortCollection(TCollectionItemClass::Of<TFilterItem>()), FOwner(Owner), FLevel(Level) {
  // An owner that is no data set, such as the item holding nested filters, leaves FDataSet as it
  // is.
  if (auto *D = qobject_cast<TDataSet *>(Owner))
    FDataSet = D;
}

void TFilterCollection::Assign(TPersistent *Source) {
  // The level has to be set before the items are copied, because the constructor of a new item
  // derives the level of its nested collection from it.
  if (auto *S = qobject_cast<TFilterCollection *>(Source); S && S != this)
    FLevel = S->FLevel;
  TCustomSortCollection::Assign(Source);
}

TFilterCollection::~TFilterCollection() { Clear(); }

TFilterItem *TFilterCollection::Items(int Index) const {
  return static_cast<TFilterItem *>(TCollection::Items(Index));
}

TFilterItem *TFilterCollection::Add() { return static_cast<TFilterItem *>(TCollection::Add()); }

QString TFilterCollection::GetSQL(TOrAnd OrAnd) {
  QString R;
  for (int I = 0; I < Count(); ++I) {
    TFilterItem *Item = Items(I);
    // Building comes before the test of Active(), since it updates that state from the nested
    // filters. The text is then taken from the cache below.
    Item->GetSQLCondition();
    if (!Item->Active() || Item->KindFilter() == kfLocal)
      continue;
    if (Item->NestedFilters()->Count() > 0 && Item->NestedFilters()->CountActive(kfBoth) == 0)
      continue;
    const QString C = Item->CachedSQLCondition();
    if (C.isEmpty())
      continue;
    if (!R.isEmpty())
      R += OrAndText(OrAnd);
    R += C;
  }
  // The outer brackets let the result stand inside a larger condition: "(a = 1)" and "(b = 2)"
  // joined by oaOR give "((a = 1) OR (b = 2))". An empty result gets no brackets.
  return R.isEmpty() ? R : u'(' + R + u')';
}

int TFilterCollection::CountItems(TKindFilter Kind, int Flags) const {
  int N = 0;
  for (int I = 0; I < Count(); ++I) {
    const TFilterItem *Item = Items(I);
    // Flags adds 1 for visible items and 2 for active ones, so 3 asks for both. Nested filters are
    // not counted themselves; their outer item counts once.
    if (Kind != kfBoth && Item->KindFilter() != Kind)
      continue;
    if ((Flags & 1) && !Item->Visible())
      continue;
    if ((Flags & 2) && !Item->Active())
      continue;
    ++N;
  }
  return N;
}

int TFilterCollection::CountParam() const {
  int N = 0;
  for (int I = 0; I < Count(); ++I)
    N += Items(I)->KindFilter() == kfParam;
  return N;
}

int TFilterCollection::CountNonParam() const { return Count() - CountParam(); }

int TFilterCollection::IndexOfName(const QString &Name) const {
  // Case is ignored, the first match wins, and an empty Name finds the first unnamed item.
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->Name().compare(Name, Qt::CaseInsensitive) == 0)
      return I;
  return -1;
}

TFilterItem *TFilterCollection::FindByName(const QString &Name) const {
  const int I = IndexOfName(Name);
  return I >= 0 ? Items(I) : nullptr;
}

TFilterItem *TFilterCollection::FindByGuid(const QString &Guid) const {
  for (int I = 0; I < Count(); ++I) {
    TFilterItem *Item = Items(I);
    if (Item->ObjGUID().compare(Guid, Qt::CaseInsensitive) == 0)
      return Item;
    // An item's nested filters are searched before its next sibling, to any depth.
    if (TFilterItem *Nested = Item->NestedFilters()->FindByGuid(Guid))
      return Nested;
  }
  return nullptr;
}

bool TFilterCollection::IsEmptyOrActive() const { return Count() == 0 || CountActive(kfBoth) > 0; }

bool TFilterCollection::IsFiltering() const {
  // Switching off Filtered on the data set suspends the filters unless
  // FFilterWhenDataSetUnfiltered is set. Without a data set the active items alone decide.
  if (FDataSet && !FDataSet->Filtered() && !FFilterWhenDataSetUnfiltered)
    return false;
  return CountActive(kfBoth) > 0;
}

void TFilterCollection::RefreshLookupTexts() {
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->Active())
      Items(I)->UpdateLookupText();
}

QString TFilterCollection::GetFiltersDescription() {
  if (!IsFiltering())
    return QString();
  // The texts must be refreshed first, because GetDescription() merely reads the ones already
  // stored in the items.
  RefreshLookupTexts();
  return GetDescription(QChar(13), QString());
}

QString TFilterCollection::GetDescription(QChar Separator, const QString &Excluded) const {
  // Names are separated by semicolons and compared without case: "date;shop" leaves out the items
  // Date and Shop.
  const QStringList Skip = Excluded.split(u';', Qt::SkipEmptyParts);
  QStringList Lines;
  for (int I = 0; I < Count(); ++I) {
    const TFilterItem *Item = Items(I);
    if (Item->Active() && !Skip.contains(Item->Name(), Qt::CaseInsensitive))
      Lines << Item->GetDescription();
  }
  return Lines.join(Separator);
}

void TFilterCollection::FillBoundsFromParams(TParams *Params) {
  for (int I = 0; Params && I < Params->Count(); ++I) {
    auto *P = qobject_cast<TJmParamPersist *>(Params->Items(I));
    TFilterItem *Item = P ? FindByName(P->FilterName()) : nullptr;
    if (!Item)
      continue;
    const bool Up = P->FilterValueKind() == pfvkFilterUpValue;
    // A bound that has a value is kept. The "a" and "z" a new item starts with count as values
    // too.
    if (FilterHasValue(Up ? Item->ValueUp() : Item->ValueDown()))
      continue;
    bool NeedsQuotes = false;
    const Variant V = P->GetTypedValue(true, NeedsQuotes);
    // The setters turn the value into a date where the field type asks for it.
    if (Up)
      Item->SetValueUp(V);
    else
      Item->SetValueDown(V);
  }
}

void TFilterCollection::CopyBoundsToParams(TParams *Params) const {
  for (int I = 0; Params && I < Params->Count(); ++I) {
    auto *P = qobject_cast<TJmParamPersist *>(Params->Items(I));
    const TFilterItem *Item = P ? FindByName(P->FilterName()) : nullptr;
    if (!Item)
      continue;
    // An inactive item sends Null, so a value from an earlier run does not stay in the parameter.
    const Variant V = !Item->Active()                               ? Variant::Null()
                      : P->FilterValueKind() == pfvkFilterUpValue ? Item->ValueUp()
                                                                    : Item->ValueDown();
    P->SetValue(FilterHasValue(V) ? V : Variant::Null());
  }
}

int TFilterCollection::CompareItems(TCollectionItem *Item1, TCollectionItem *Item2) {
  const int A = static_cast<TFilterItem *>(Item1)->ItemNumber();
  const int B = static_cast<TFilterItem *>(Item2)->ItemNumber();
  // The numbers are compared and not subtracted, as a difference could overflow.
  return A < B ? -1 : (A > B ? 1 : 0);
}

// ---- TFilterConteners

TFilterConteners::TFilterConteners(TComponent *AOwner)
    : TStoredComponent(AOwner), FFilters(std::make_unique<TFilterCollection>(this)) {
  RawTextMode = true;
  KeepInitialState = true;
  SetStored_Type(200);
  InitialText.clear();
  // The list is still empty here, so the override below does nothing at this point.
  SaveInitialProps();
}

TFilterConteners::~TFilterConteners() = default;

void TFilterConteners::SetFilters(TFilterCollection *Value) {
  if (Value && Value != FFilters.get())
    FFilters->Assign(Value);
}

TDataSet *TFilterConteners::DataSet() const { return FFilters->DataSet(); }

void TFilterConteners::SetDataSet(TDataSet *Value) {
  // Setting the same data set again keeps its notification; an old one that is replaced must no
  // longer report to this component.
  if (TDataSet *Old = FFilters->DataSet(); Old && Old != Value)
    Old->RemoveFreeNotification(this);
  FFilters->SetDataSet(Value);
  if (Value)
    Value->FreeNotification(this);
}

void TFilterConteners::Notification(TComponent *AComponent, TOperation Operation) {
  TStoredComponent::Notification(AComponent, Operation);
  // When the data set is destroyed, its pointer is dropped here; otherwise the filters would keep
  // using a freed object.
  if (Operation == opRemove && AComponent == FFilters->DataSet())
    FFilters->SetDataSet(nullptr);
}

TEditVariants *TFilterConteners::ExtraValues() {
  // Created on first request, which lets LoadProps() tell by the pointer whether the stored text
  // held extra values.
  if (!FExtraValues)
    FExtraValues = std::make_unique<TEditVariants>();
  return FExtraValues.get();
}

void TFilterConteners::SetExtraValues(TEditVariants *Value) {
  if (Value && Value != FExtraValues.get())
    ExtraValues()->Assign(Value);
}

std::unique_ptr<TFilterConteners> TFilterConteners::CloneFilterConteners(const TFilterConteners *Source) {
  auto Clone = std::make_unique<TFilterConteners>();
  // The filters are copied with their identities and handlers. Name, data set and extra values are
  // not, and a null Source gives an empty container.
  if (Source)
    Clone->Filters()->Assign(Source->Filters());
  return Clone;
}

void TFilterConteners::AssignFiltersTo(TFilterConteners *Dest) const {
  if (Dest && Dest != this)
    Dest->Filters()->Assign(FFilters.get());
}

void TFilterConteners::SaveInitialProps() {
  if (FFilters->Count() > 0)
    TStoredComponent::SaveInitialProps();
}

void TFilterConteners::StoreProps() { RawText = WriteComponentText(Name(), this, true); }

void TFilterConteners::LoadProps() {
  const QString Text = RawText;
  if (Text.trimmed().isEmpty())
    return;
  const qsizetype Section = Text.indexOf(QLatin1String("[StoredSection]"));
  // A section header within the first 100 characters marks the ini form. One found at position
  // 250, say, counts as content, and the text is read in object form.
  const bool ObjectForm = Section < 0 || Section >= 100;
  // Read aside: a text that does not read leaves every item as it was.
  auto Stored = std::make_unique<TFilterConteners>();
  if (ObjectForm) {
    Stored->SetName(Name() + Name());
    ObjectTextToComponent(Stored.get(), Text);
  } else {
    Stored->SetName(Name());
    // The ini form is read over a copy of the present filters, while the object form starts from
    // an empty container.
    Stored->Filters()->Assign(FFilters.get());
    TCustomStoreProps &Props = Stored->StoreList();
    Props.Clear();
    Props.NameText = Name();
    Props.AddProp(QStringLiteral("Tag"));
    Props.AddProp(QStringLiteral("Filters"));
    Props.SetIniText(Text);
    Props.LoadProps();
  }
  // The present items lead the merge: one that the text does not name stays as it is, and a stored
  // item without a counterpart here is ignored.
  for (int I = 0; I < FFilters->Count(); ++I) {
    TFilterItem *Item = FFilters->Items(I);
    TFilterItem *From = Stored->Filters()->FindByName(Item->Name());
    if (!From)
      continue;
    // Assign() copies handlers as well, so the present ones are put on the stored item first;
    // otherwise the load would replace them.
    From->OnGetLookUpDataSet = Item->OnGetLookUpDataSet;
    From->OnCustomSettings = Item->OnCustomSettings;
    From->OnCustomSQLStatement = Item->OnCustomSQLStatement;
    // The text keeps neither the item's identity nor its place in the order.
    const QString Guid = Item->ObjGUID();
    const int Number = Item->ItemNumber();
    Item->Assign(From);
    Item->FObjGUID = Guid;
    Item->FItemNumber = Number;
  }
  // The ini branch reads just Tag and Filters, so the editor position and extra values are taken
  // from the object form alone.
  if (ObjectForm) {
    FEditorPagePosition = Stored->FEditorPagePosition;
    if (Stored->FExtraValues)
      ExtraValues()->Assign(Stored->FExtraValues.get());
  }
}
