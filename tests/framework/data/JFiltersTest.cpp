// Filter items and collections: the exact condition texts for each operator,
// field type and modifier, the joins with nesting, names, counts and the
// description lines.

#include "framework/data/JFilters.h"
#include "framework/data/JSql.h"
#include "framework/data/JSqlParams.h"
#include "platform/data/Params.h"

#include "platform/rtl/FormatSettings.h"

namespace {

using namespace FieldTypes;

struct TBuildCase {
  TFilterFlag Flag;
  TFieldType Type;
  Variant Down;
  Variant Up;
  bool Neg;
  const char16_t *Extra;
  const char16_t *Alias;
  QString Expected;
};

QString Build(const TBuildCase &C, const char16_t *Field) {
  TFilterCollection Filters;
  TFilterItem *Item = Filters.Add();
  Item->SetFieldName(QString::fromUtf16(Field));
  Item->SetAliasName(QString::fromUtf16(C.Alias));
  Item->SetFieldType(C.Type);
  Item->SetFlag(C.Flag);
  Item->SetValueDown(C.Down);
  Item->SetValueUp(C.Up);
  Item->SetNeg(C.Neg);
  Item->SetExtraAndStatement(QString::fromUtf16(C.Extra));
  return Item->GetSQLCondition();
}

TEST(TFilterItem, ConditionTexts) {
  // Under the decimal comma: every literal must still be MySQL's own.
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  const TDateTime Day = EncodeDate(2024, 1, 5);
  const Variant DayV = Variant::FromDate(Day);
  const Variant At = Variant::FromDate(EncodeDateTime(2024, 1, 5, 13, 7, 0, 0));
  const QString Today = QuoteSQLDate(Date());
  const Variant N = Variant::Null();
  const TBuildCase Cases[] = {
      // Strings are quoted and escaped; a missing value is the empty text.
      {ffEqu, ftString, Variant(u"O'Brien\\"), N, false, u"", u"", u"(f = 'O\\'Brien\\\\')"_qs},
      {ffEqu, ftString, N, N, false, u"", u"", u"(f = '')"_qs},
      {ffEqu, ftString, Variant(), N, false, u"", u"", u"(f = '')"_qs},
      {ffEqu, ftString, Variant(1.5), N, false, u"", u"", u"(f = 1.5)"_qs},
      {ffLess, ftString, Variant(u"m"), N, false, u"", u"", u"(f <= 'm')"_qs},
      {ffGreater, ftString, Variant(u"ż*/;"), N, false, u"", u"", u"(f >= 'ż*/;')"_qs},
      {ffBetween, ftString, Variant(u"a"), Variant(u"z"), false, u"", u"", u"(f between 'a' and 'z')"_qs},
      // Numbers with "." whatever the locale; typed text stays a quoted literal.
      {ffEqu, ftInteger, Variant(5), N, false, u"", u"", u"(f = 5)"_qs},
      {ffLess, ftInteger, Variant(u"5); DROP TABLE t; --"), N, false, u"", u"", u"(f <= '5); DROP TABLE t; --')"_qs},
      {ffGreater, ftFloat, Variant(1.5), N, false, u"", u"", u"(f >= 1.5)"_qs},
      {ffBetween, ftFloat, Variant(-1.25), Variant(1e6), false, u"", u"", u"(f between -1.25 and 1000000)"_qs},
      {ffEqu, ftFloat, N, N, false, u"", u"", u"(f = NULL)"_qs},
      // Dates: values, long texts, short texts (today), numbers as serials.
      {ffEqu, ftDate, DayV, N, false, u"", u"", u"(f = '2024-01-05')"_qs},
      {ffBetween, ftDate, Variant(u"2024-01-05"), Variant(u"2024-02-29"), false, u"", u"",
       u"(f between '2024-01-05' and '2024-02-29')"_qs},
      {ffEqu, ftDate, Variant(u"abc"), N, false, u"", u"", u"(f = "_qs + Today + u")"_qs},
      {ffLess, ftDate, N, N, false, u"", u"", u"(f <= "_qs + Today + u")"_qs},
      {ffEqu, ftDate, Variant(Day), N, false, u"", u"", u"(f = '2024-01-05')"_qs},
      {ffEqu, ftDateTime, At, N, false, u"", u"", u"(f = '2024-01-05 13:07')"_qs},
      {ffGreater, ftDateTime, Variant(45296.5), N, false, u"", u"", u"(f >= '2024-01-05 12:00')"_qs},
      {ffEqu, ftDateTime, Variant(u"2024-01-05 13:07"), N, false, u"", u"", u"(f = '2024-01-05 13:07')"_qs},
      // LIKE: contained, as the whole pattern when it holds wildcards, beginning.
      {ffLike, ftString, Variant(u"ab"), N, false, u"", u"", u"(f LIKE '%ab%')"_qs},
      {ffLike, ftString, Variant(u"a%b"), N, false, u"", u"", u"(f LIKE 'a%b')"_qs},
      {ffLike, ftString, Variant(u"a_b"), N, false, u"", u"", u"(f LIKE 'a_b')"_qs},
      {ffLike, ftString, Variant(u"O'B\\"), N, false, u"", u"", u"(f LIKE '%O\\'B\\\\\\\\%')"_qs},
      {ffLike, ftString, Variant(u"ab"), N, true, u"", u"", u"not (f LIKE '%ab%')"_qs},
      {ffLikeBegin, ftString, Variant(u"ab"), N, false, u"", u"", u"(f LIKE 'ab%')"_qs},
      {ffLikeBegin, ftInteger, Variant(12), N, false, u"", u"", u"(f LIKE '12%')"_qs},
      // Every part of an AND list is escaped; empty parts are skipped.
      {ffAND, ftString, Variant(u"x;y'z;;"), N, false, u"", u"",
       u"((Locate(';x;', CONCAT(';', f, ';')) > 0) AND (Locate(';y\\'z;', CONCAT(';', f, ';')) > 0))"_qs},
      {ffAND, ftString, Variant(u";;"), N, false, u"", u"", QString()},
      {ffLogic, ftString, N, N, false, u"", u"", u"(f)"_qs},
      // Aliases, negation and the extra condition.
      {ffEqu, ftInteger, Variant(5), N, false, u"", u"t", u"(t.f = 5)"_qs},
      {ffEqu, ftInteger, Variant(5), N, false, u"", u"db.t.", u"(db.t.f = 5)"_qs},
      {ffEqu, ftInteger, Variant(5), N, false, u"", u".t", u"(.t.f = 5)"_qs},
      {ffEqu, ftInteger, Variant(5), N, true, u"", u"", u"not (f = 5)"_qs},
      {ffEqu, ftInteger, Variant(5), N, false, u"t.k = 1", u"t", u"(t.k = 1 AND (t.f = 5))"_qs},
      {ffBetween, ftFloat, Variant(0.5), Variant(2.5), true, u"t.k = 1", u"t",
       u"(t.k = 1 AND not (t.f between 0.5 and 2.5))"_qs},
      {ffLike, ftString, Variant(u"x"), N, true, u"k", u"a.", u"(k AND not (a.f LIKE '%x%'))"_qs},
  };
  for (const TBuildCase &C : Cases) {
    SCOPED_TRACE(C.Expected.toStdString());
    EXPECT_EQ(Build(C, u"f"), C.Expected);
  }
}

TEST(TFilterItem, InListsAndRawConditions) {
  TFilterCollection Filters;
  Filters.Add(); // a parent-less collection: "#objGUID#" becomes ''
  TFilterItem *Item = Filters.Add();
  Item->SetFieldName(u"id"_qs);
  Item->SetFlag(ffIN);
  EXPECT_EQ(Item->GetSQLCondition(), QString());
  Item->ValueArrayIN()->AddValue(Variant(1));
  Item->ValueArrayIN()->AddValue(Variant(u"x'y"_qs));
  EXPECT_EQ(Item->GetSQLCondition(), u"(id in (1, 'x\\'y'))"_qs);
  Item->SetSubSelectSQL(u"exists (select 1 from d where d.p = '#objGUID#' and #FilterItem#)"_qs);
  EXPECT_EQ(Item->GetSQLCondition(), u"exists (select 1 from d where d.p = '' and (id in (1, 'x\\'y')))"_qs);
  Item->SetFlag(ffLogicSQL);
  Item->SetLookUpSQL(u"id in (select k from t)"_qs);
  EXPECT_EQ(Item->GetSQLCondition(), u"id in (select k from t)"_qs);
  // Local and parameter items never give SQL.
  for (TKindFilter K : {kfLocal, kfParam}) {
    Item->SetKindFilter(K);
    EXPECT_EQ(Item->GetSQLCondition(), QString());
  }
  // The last word belongs to the handler.
  Item->SetKindFilter(kfSQL);
  Item->OnCustomSQLStatement = [](TFilterItem *, const QString &Field, QString &SQL) { SQL = Field + u":"_qs + SQL; };
  EXPECT_EQ(Item->GetSQLCondition(), u"id:id in (select k from t)"_qs);
}

TEST(TFilterCollection, Joins) {
  TFilterCollection Filters;
  EXPECT_EQ(Filters.GetSQL(oaAND), QString());
  TFilterItem *A = Filters.Add();
  A->SetFieldName(u"a"_qs);
  A->SetFieldType(ftInteger);
  A->SetValueDown(Variant(1));
  TFilterItem *B = Filters.Add();
  B->SetFieldName(u"b"_qs);
  B->SetValueDown(Variant(u"x"_qs));
  TFilterItem *Local = Filters.Add();
  Local->SetFieldName(u"c"_qs);
  Local->SetKindFilter(kfLocal);
  Local->SetActive(true);
  EXPECT_EQ(Filters.GetSQL(oaAND), QString());
  A->SetActive(true);
  EXPECT_EQ(Filters.GetSQL(oaAND), u"((a = 1))"_qs);
  B->SetActive(true);
  EXPECT_EQ(Filters.GetSQL(oaAND), u"((a = 1) AND (b = 'x'))"_qs);
  EXPECT_EQ(Filters.GetSQL(oaOR), u"((a = 1) OR (b = 'x'))"_qs);
  EXPECT_EQ(Filters.GetSQL(oaDelimiter), u"((a = 1), (b = 'x'))"_qs);
}

TEST(TFilterCollection, NestedItems) {
  TFilterCollection Filters;
  TFilterItem *Parent = Filters.Add();
  Parent->SetFieldName(u"id"_qs);
  Parent->SetAliasName(u"p"_qs);
  Parent->SetActive(true);
  Parent->SetLookUpSQL(u"p.id in (select o from x where n LIKE 'a%' group by o having count(*) = %d)"_qs);
  TFilterCollection *Nested = Parent->NestedFilters();
  EXPECT_EQ(Nested->Level(), 1);
  EXPECT_EQ(Parent->NestedFilters()->Add()->NestedFilters()->Level(), 2);
  Nested->Clear();
  for (const char16_t *F : {u"k1", u"k2", u"k3", u"k4"}) {
    TFilterItem *N = Nested->Add();
    N->SetFieldName(QString::fromUtf16(F));
    N->SetValueDown(Variant(QString::fromUtf16(F)));
  }
  // No nested item active: the parent turns inactive and adds nothing.
  EXPECT_EQ(Filters.GetSQL(oaAND), QString());
  EXPECT_FALSE(Parent->Active());
  for (int I = 0; I < 3; ++I)
    Nested->Items(I)->SetActive(true);
  Nested->Items(2)->SetFlag(ffIN);
  Nested->Items(2)->ValueArrayIN()->AddValue(Variant(7));
  Nested->Items(2)->SetSubSelectSQL(u"(#objGUID# = #FilterItem#)"_qs);
  Parent->SetNestedOrAnd(oaOR);
  const QString Joined = u"(((k1 = 'k1') OR (k2 = 'k2') OR (p.id = (k3 in (7)))))"_qs;
  EXPECT_EQ(Parent->GetSQLCondition(),
            AddSQLCondition(u"p.id in (select o from x where n LIKE 'a%' group by o having count(*) = 3)"_qs,
                            u"((k1 = 'k1') OR (k2 = 'k2') OR (p.id = (k3 in (7))))"_qs, sjAnd));
  EXPECT_TRUE(Parent->Active());
  // "%d" at the very start stays.
  Parent->SetLookUpSQL(u"%d"_qs);
  EXPECT_TRUE(Parent->GetSQLCondition().startsWith(u"%d"_qs));
  Parent->SetLookUpSQL(QString());
  EXPECT_EQ(Filters.GetSQL(oaAND), Joined);
  EXPECT_EQ(Filters.FindByGuid(Nested->Items(3)->ObjGUID().toLower()), Nested->Items(3));
  EXPECT_EQ(Filters.FindByGuid(u"{nothing}"_qs), nullptr);
}

TEST(TFilterItem, CreationNamesAndFlags) {
  TFilterCollection Filters;
  TFilterItem *A = Filters.Add();
  EXPECT_EQ(A->FieldName(), u"Field1"_qs);
  EXPECT_EQ(A->Name(), u"Field1"_qs);
  EXPECT_EQ(A->ValueDown().AsString(), u"a"_qs);
  EXPECT_EQ(A->ValueUp().AsString(), u"z"_qs);
  EXPECT_EQ(A->AvaibleFlags().Bits(), 207);
  EXPECT_EQ(A->Flag(), ffEqu);
  EXPECT_EQ(A->KindFilter(), kfSQL);
  EXPECT_TRUE(A->Visible());
  EXPECT_EQ(A->ObjGUID().size(), 38);
  A->SetName(u"Second"_qs);
  TFilterItem *B = Filters.Add();
  EXPECT_EQ(B->Name(), u"Field2"_qs);
  A->SetName(u"Field3"_qs);
  // "Field3" is taken, so the third item gets no field name and no name.
  TFilterItem *C = Filters.Add();
  EXPECT_EQ(C->FieldName(), QString());
  EXPECT_EQ(C->Name(), QString());
  try {
    B->SetName(u"FIELD3"_qs);
    ADD_FAILURE() << "duplicate accepted";
  } catch (const Exception &E) {
    EXPECT_EQ(E.Message(), u"String list does not allow duplicates"_qs);
  }
  B->SetName(u"field2"_qs); // its own name in another case
  EXPECT_EQ(Filters.IndexOfName(u"FIELD2"_qs), 1);
  EXPECT_EQ(Filters.FindByName(u"nope"_qs), nullptr);
  // An item without a name takes alias and field.
  C->SetAliasName(u"t"_qs);
  C->SetFieldName(u"x"_qs);
  EXPECT_EQ(C->Name(), u"t_x"_qs);

  A->SetAvaibleFlags({ffLike});
  EXPECT_EQ(A->AvaibleFlags(), (TSetFilterFlag{ffLike, ffLikeBegin}));
  EXPECT_EQ(A->Flag(), ffLike);
  A->SetAvaibleFlags({});
  EXPECT_EQ(A->AvaibleFlags(), TSetFilterFlag{ffEqu});
  EXPECT_EQ(A->Flag(), ffEqu);

  // New numbers run -1, -2, ... and sort first.
  B->TakeNewItemNumber();
  C->TakeNewItemNumber();
  EXPECT_EQ(C->ItemNumber(), -2);
  Filters.Sort();
  EXPECT_EQ(Filters.Items(0), C);
  EXPECT_EQ(Filters.Items(1), B);
  EXPECT_EQ(Filters.Items(2), A);
  Filters.ResetItemCounter();
  A->TakeNewItemNumber();
  EXPECT_EQ(A->ItemNumber(), -1);
}

TEST(TFilterCollection, CountsAndDescriptions) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  TFilterCollection Filters;
  EXPECT_TRUE(Filters.IsEmptyOrActive());
  struct TDescCase {
    TFilterFlag Flag;
    bool Neg;
    const char16_t *Expected;
  };
  const TDescCase Cases[] = {
      {ffEqu, false, u" • Kwota = \"1,5\""},          {ffLess, true, u" • neg. Kwota <= \"1,5\""},
      {ffGreater, false, u" • Kwota >= \"1,5\""},     {ffBetween, false, u" • Kwota od \"1,5\" do \"100%\""},
      {ffIN, false, u" • Kwota zawiera \"1,5\""},     {ffAND, false, u" • Kwota i \"1,5\""},
      {ffLike, false, u" • Kwota zawiera się w \"1,5\""}, {ffLikeBegin, true, u" • neg. Kwota zaczyna się na \"1,5\""},
      {ffLogic, false, u" • Kwota spełnia warunek "}, {ffLogicSQL, false, u" • Kwota spełnia warunek "},
  };
  TFilterItem *Item = Filters.Add();
  Item->SetDisplayLabel(u"Kwota"_qs);
  Item->SetValueDown(Variant(1.5));
  Item->SetValueUp(Variant(u"100%"_qs));
  for (const TDescCase &C : Cases) {
    Item->SetFlag(C.Flag);
    Item->SetNeg(C.Neg);
    EXPECT_EQ(Item->GetDescription(), QString::fromUtf16(C.Expected));
  }
  Item->SetFlag(ffEqu);
  Item->SetNeg(false);
  Item->SetValueDownText(u"Kowalski %1"_qs);
  EXPECT_EQ(Item->GetDescription(), u" • Kwota = \"Kowalski %1\""_qs);
  TFilterItem *Other = Filters.Add();
  Other->SetValueDown(Variant::Null());
  Other->SetKindFilter(kfParam);
  EXPECT_FALSE(Filters.IsEmptyOrActive());
  EXPECT_EQ(Filters.GetDescription(u'\r', QString()), QString());
  Item->SetActive(true);
  Other->SetActive(true);
  EXPECT_EQ(Filters.GetDescription(u'\r', QString()), u" • Kwota = \"Kowalski %1\"\r • Field2 = \"\""_qs);
  EXPECT_EQ(Filters.GetDescription(u'|', u"x;FIELD2"_qs), u" • Kwota = \"Kowalski %1\""_qs);
  EXPECT_EQ(Filters.CountActive(kfBoth), 2);
  EXPECT_EQ(Filters.CountActive(kfParam), 1);
  EXPECT_EQ(Filters.CountParam(), 1);
  EXPECT_EQ(Filters.CountNonParam(), 1);
  Other->SetVisible(false);
  EXPECT_EQ(Filters.CountVisible(kfBoth), 1);
  EXPECT_EQ(Filters.CountItems(kfSQL, 3), 1);
  Item->SetFieldName(QString());
  EXPECT_EQ(Item->GetDescription(), QString());
}

} // namespace

namespace {

TEST(TFilterItem, AssignCopiesNestedItemsAndLists) {
  TFilterItem *Copy = nullptr;
  TFilterCollection Target;
  {
    TFilterCollection Source;
    TFilterItem *S = Source.Add();
    S->SetFieldName(u"id"_qs);
    S->SetAliasName(u"t"_qs);
    S->SetActive(true);
    S->SetNeg(true);
    S->SetValueDownText(u"Kowalski"_qs);
    S->TakeNewItemNumber();
    S->NestedFilters()->Add()->SetFieldName(u"k"_qs);
    S->NestedFilters()->Items(0)->SetFlag(ffIN);
    S->NestedFilters()->Items(0)->ValueArrayIN()->AddValue(Variant(3));
    S->NestedFilters()->Items(0)->SetActive(true);
    S->NestedFilters()->Items(0)->NestedFilters()->Add();
    S->NestedFilters()->Items(0)->NestedFilters()->Clear();
    S->SetNestedOrAnd(oaOR);
    const QString SQL = S->GetSQLCondition();
    Copy = Target.Add();
    Copy->Assign(S);
    EXPECT_EQ(Copy->GetSQLCondition(), SQL);
    EXPECT_EQ(Copy->ObjGUID(), S->ObjGUID());
    EXPECT_EQ(Copy->ItemNumber(), -1);
    EXPECT_EQ(Copy->GetDescription(), S->GetDescription());
  }
  // The copy owns what it copied.
  EXPECT_EQ(Copy->GetSQLCondition(), u"not ((k in (3)))"_qs);
  EXPECT_EQ(Copy->NestedFilters()->Level(), 1);
}

TEST(TFilterCollection, BoundsAndParameters) {
  TFilterCollection Filters;
  TFilterItem *Item = Filters.Add();
  Item->SetName(u"qty"_qs);
  Item->SetFieldType(FieldTypes::ftInteger);
  Item->SetValueDown(Variant::Null());
  Item->SetValueUp(Variant(9));
  TParams Params(nullptr, TCollectionItemClass::Of<TJmParamPersist>());
  auto Add = [&](const char16_t *Name, const char16_t *Filter, TParamFilterValueKind Kind, const Variant &V) {
    auto *P = static_cast<TJmParamPersist *>(Params.Add());
    P->SetName(QString::fromUtf16(Name));
    P->SetDataType(FieldTypes::ftInteger);
    P->SetFilterName(QString::fromUtf16(Filter));
    P->SetFilterValueKind(Kind);
    P->SetValue(V);
    return P;
  };
  TJmParamPersist *Low = Add(u"low", u"QTY", pfvkFilterDownValue, Variant(2));
  TJmParamPersist *High = Add(u"high", u"qty", pfvkFilterUpValue, Variant(5));
  TJmParamPersist *Loose = Add(u"loose", u"none", pfvkFilterDownValue, Variant(7));
  // Only a bound without a value is filled.
  Filters.FillBoundsFromParams(&Params);
  EXPECT_EQ(Item->ValueDown().AsInteger(), 2);
  EXPECT_EQ(Item->ValueUp().AsInteger(), 9);
  // An inactive item clears its parameters; an active one gives its bounds.
  Filters.CopyBoundsToParams(&Params);
  EXPECT_TRUE(VarIsNull(Low->Value()));
  EXPECT_TRUE(VarIsNull(High->Value()));
  EXPECT_EQ(Loose->Value().AsInteger(), 7);
  Item->SetActive(true);
  Item->SetValueDown(Variant());
  Filters.CopyBoundsToParams(&Params);
  EXPECT_TRUE(VarIsNull(Low->Value()));
  EXPECT_EQ(High->Value().AsInteger(), 9);
}

} // namespace
