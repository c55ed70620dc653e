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

// One row of the condition table: the settings of a single filter item and the exact SQL text they
// must give. An empty Extra or Alias means that the part is absent, and an empty Expected means
// that the item yields no condition.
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

// Each call makes its own collection, so no row sees settings left by another. The collection
// holds the item, so the text is taken while Filters is still alive and returned by value.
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

// Sends each row of the table through Build with the field name "f" and compares the whole text,
// so a changed space or bracket fails as well as a changed value.
TEST(TFilterItem, ConditionTexts) {
  // Under the decimal comma: every literal must still be MySQL's own.
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  const TDateTime Day = EncodeDate(2024, 1, 5);
  const Variant DayV = Variant::FromDate(Day);
  // The same day appears in several forms: as a date, as a date with a time, as text and as the
  // serial number 45296.5, whose whole part is the day and whose half is noon, hence '12:00:00'.
  const Variant At = Variant::FromDate(EncodeDateTime(2024, 1, 5, 13, 7, 0, 0));
  // Rows whose value gives no date, such as "abc" or Null, expect the current day, so that text
  // has to be computed at run time.
  const QString Today = QuoteSQLDate(Date());
  const Variant N = Variant::Null();
  // Quoting depends on the content: a lone quote is doubled, while a text with a backslash becomes
  // a hexadecimal literal, where the quote is one plain byte. In the AND row, "x;y'z;;" splits at
  // ";" into x, y'z and two empty parts. Each part kept is searched for with a ";" on both sides,
  // in a field wrapped the same way, so x does not match inside a longer entry such as "ax".
  const TBuildCase Cases[] = {
      // Strings are literals of QuoteSQLString; a missing value is the empty text.
      {ffEqu, ftString, Variant(u"O'Brien"), N, false, u"", u"", u"(f = 'O''Brien')"_qs},
      {ffEqu, ftString, Variant(u"O'Brien\\"), N, false, u"", u"", u"(f = _utf8mb4 X'4F27427269656E5C')"_qs},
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
      // Date-times keep their seconds and milliseconds (a bound made from a row finds it).
      {ffEqu, ftDateTime, At, N, false, u"", u"", u"(f = '2024-01-05 13:07:00')"_qs},
      {ffLess, ftDateTime, Variant::FromDate(EncodeDateTime(2018, 2, 14, 22, 33, 9, 0)), N, false, u"", u"",
       u"(f <= '2018-02-14 22:33:09')"_qs},
      {ffEqu, ftDateTime, Variant::FromDate(EncodeDateTime(2013, 12, 2, 22, 35, 21, 250)), N, false, u"", u"",
       u"(f = '2013-12-02 22:35:21.250')"_qs},
      {ffGreater, ftDateTime, Variant(45296.5), N, false, u"", u"", u"(f >= '2024-01-05 12:00:00')"_qs},
      {ffEqu, ftDateTime, Variant(u"2024-01-05 13:07:45"), N, false, u"", u"", u"(f = '2024-01-05 13:07:45')"_qs},
      // LIKE: contained, as the whole pattern when it holds wildcards, beginning;
      // the pattern declares its escape, so a backslash is itself and "!" is escaped.
      {ffLike, ftString, Variant(u"ab"), N, false, u"", u"", u"(f LIKE '%ab%' ESCAPE '!')"_qs},
      {ffLike, ftString, Variant(u"a%b"), N, false, u"", u"", u"(f LIKE 'a%b' ESCAPE '!')"_qs},
      {ffLike, ftString, Variant(u"a_b!"), N, false, u"", u"", u"(f LIKE 'a_b!!' ESCAPE '!')"_qs},
      {ffLike, ftString, Variant(u"O'B"), N, false, u"", u"", u"(f LIKE '%O''B%' ESCAPE '!')"_qs},
      {ffLike, ftString, Variant(u"O'B\\"), N, false, u"", u"", u"(f LIKE _utf8mb4 X'254F27425C25' ESCAPE '!')"_qs},
      {ffLike, ftString, Variant(u"ab"), N, true, u"", u"", u"not (f LIKE '%ab%' ESCAPE '!')"_qs},
      {ffLikeBegin, ftString, Variant(u"ab"), N, false, u"", u"", u"(f LIKE 'ab%' ESCAPE '!')"_qs},
      {ffLikeBegin, ftInteger, Variant(12), N, false, u"", u"", u"(f LIKE '12%' ESCAPE '!')"_qs},
      // Every part of an AND list is a literal; empty parts are skipped.
      {ffAND, ftString, Variant(u"x;y'z;;"), N, false, u"", u"",
       u"((Locate(';x;', CONCAT(';', f, ';')) > 0) AND (Locate(';y''z;', CONCAT(';', f, ';')) > 0))"_qs},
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
      {ffLike, ftString, Variant(u"x"), N, true, u"k", u"a.", u"(k AND not (a.f LIKE '%x%' ESCAPE '!'))"_qs},
  };
  for (const TBuildCase &C : Cases) {
    // The rows have no names, so the expected text identifies the failing one in the report.
    SCOPED_TRACE(C.Expected.toStdString());
    EXPECT_EQ(Build(C, u"f"), C.Expected);
  }
}

// Builds up one item step by step, so each later text depends on the list, the subselect and the
// flag set before it.
TEST(TFilterItem, InListsAndRawConditions) {
  TFilterCollection Filters;
  Filters.Add(); // a parent-less collection: "#objGUID#" becomes ''
  TFilterItem *Item = Filters.Add();
  Item->SetFieldName(u"id"_qs);
  Item->SetFlag(ffIN);
  // An IN list without values gives no condition at all, since "id in ()" would not be valid
  // MySQL.
  EXPECT_EQ(Item->GetSQLCondition(), QString());
  Item->ValueArrayIN()->AddValue(Variant(1));
  Item->ValueArrayIN()->AddValue(Variant(u"x'y"_qs));
  // Each value is written by its own type: the number stays bare and the text is quoted, with its
  // quote doubled.
  EXPECT_EQ(Item->GetSQLCondition(), u"(id in (1, 'x''y'))"_qs);
  // The item's own condition takes the place of "#FilterItem#", so the finished text wraps the IN
  // list built above.
  Item->SetSubSelectSQL(u"exists (select 1 from d where d.p = '#objGUID#' and #FilterItem#)"_qs);
  EXPECT_EQ(Item->GetSQLCondition(), u"exists (select 1 from d where d.p = '' and (id in (1, 'x''y')))"_qs);
  // With this flag the lookup text is the entire condition. The field name, the IN list and the
  // subselect are still set on the item but no longer appear.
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
  // SQL is passed by reference: the handler receives the finished text, and whatever it leaves
  // there is the result. The kind had to go back to kfSQL first, because the two kinds tried in
  // the loop give an empty text.
  Item->OnCustomSQLStatement = [](TFilterItem *, const QString &Field, QString &SQL) { SQL = Field + u":"_qs + SQL; };
  EXPECT_EQ(Item->GetSQLCondition(), u"id:id in (select k from t)"_qs);
}

// Items join the text one by one as they become active, which shows that the separator stands only
// between conditions and that one more pair of brackets encloses the group.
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
  // This item is active for the rest of the test. It must add neither a condition nor a stray
  // separator to the joined texts.
  TFilterItem *Local = Filters.Add();
  Local->SetFieldName(u"c"_qs);
  Local->SetKindFilter(kfLocal);
  Local->SetActive(true);
  // A and B have values but are not active yet, and the active item is a local one, so there is
  // nothing to join and not even empty brackets appear.
  EXPECT_EQ(Filters.GetSQL(oaAND), QString());
  A->SetActive(true);
  EXPECT_EQ(Filters.GetSQL(oaAND), u"((a = 1))"_qs);
  B->SetActive(true);
  EXPECT_EQ(Filters.GetSQL(oaAND), u"((a = 1) AND (b = 'x'))"_qs);
  EXPECT_EQ(Filters.GetSQL(oaOR), u"((a = 1) OR (b = 'x'))"_qs);
  EXPECT_EQ(Filters.GetSQL(oaDelimiter), u"((a = 1), (b = 'x'))"_qs);
}

// A parent with nested items takes its condition from them instead of from its own value. The test
// changes the lookup text, the active items and the join in turn, and the order matters because
// reading the SQL also changes the parent's Active.
TEST(TFilterCollection, NestedItems) {
  TFilterCollection Filters;
  TFilterItem *Parent = Filters.Add();
  Parent->SetFieldName(u"id"_qs);
  Parent->SetAliasName(u"p"_qs);
  Parent->SetActive(true);
  // The text holds two percent signs with different fates: "%d" receives the number of active
  // nested items, while the wildcard in 'a%' must come through untouched.
  Parent->SetLookUpSQL(u"p.id in (select o from x where n LIKE 'a%' group by o having count(*) = %d)"_qs);
  TFilterCollection *Nested = Parent->NestedFilters();
  EXPECT_EQ(Nested->Level(), 1);
  // This item exists just to reach the second level. The Clear that follows removes it, so that
  // the loop starts from an empty collection and k1 to k4 get the indexes 0 to 3.
  EXPECT_EQ(Parent->NestedFilters()->Add()->NestedFilters()->Level(), 2);
  Nested->Clear();
  for (const char16_t *F : {u"k1", u"k2", u"k3", u"k4"}) {
    TFilterItem *N = Nested->Add();
    N->SetFieldName(QString::fromUtf16(F));
    // The value repeats the field name, so the joined text shows at once which item each part came
    // from.
    N->SetValueDown(Variant(QString::fromUtf16(F)));
  }
  // No nested item active: the parent turns inactive and adds nothing.
  EXPECT_EQ(Filters.GetSQL(oaAND), QString());
  // Reading the SQL wrote to the item: the parent had been switched on above and is now off.
  EXPECT_FALSE(Parent->Active());
  // The fourth item stays inactive, so the count put into the lookup text is 3 and not 4.
  for (int I = 0; I < 3; ++I)
    Nested->Items(I)->SetActive(true);
  Nested->Items(2)->SetFlag(ffIN);
  Nested->Items(2)->ValueArrayIN()->AddValue(Variant(7));
  // Inside a nested item "#objGUID#" becomes the parent's field with its alias, here p.id, which
  // gives (p.id = (k3 in (7))). For an item without a parent it was replaced by an empty text.
  Nested->Items(2)->SetSubSelectSQL(u"(#objGUID# = #FilterItem#)"_qs);
  Parent->SetNestedOrAnd(oaOR);
  // This is the text of the whole collection once the lookup text is gone. It has one pair of
  // brackets more than the parent's own condition, because GetSQL encloses its list too.
  const QString Joined = u"(((k1 = 'k1') OR (k2 = 'k2') OR (p.id = (k3 in (7)))))"_qs;
  // The expected text is built with AddSQLCondition as well. The check therefore covers what is
  // joined, namely the count of 3 and the nested group, and not where that function places the
  // condition.
  EXPECT_EQ(Parent->GetSQLCondition(),
            AddSQLCondition(u"p.id in (select o from x where n LIKE 'a%' group by o having count(*) = 3)"_qs,
                            u"((k1 = 'k1') OR (k2 = 'k2') OR (p.id = (k3 in (7))))"_qs, sjAnd));
  // Nobody called SetActive on the parent since it went off; its active nested items brought it
  // back.
  EXPECT_TRUE(Parent->Active());
  // "%d" at the very start stays.
  Parent->SetLookUpSQL(u"%d"_qs);
  EXPECT_TRUE(Parent->GetSQLCondition().startsWith(u"%d"_qs));
  Parent->SetLookUpSQL(QString());
  EXPECT_EQ(Filters.GetSQL(oaAND), Joined);
  // The search goes down into nested collections, ignores case, and finds the fourth item although
  // it is inactive.
  EXPECT_EQ(Filters.FindByGuid(Nested->Items(3)->ObjGUID().toLower()), Nested->Items(3));
  EXPECT_EQ(Filters.FindByGuid(u"{nothing}"_qs), nullptr);
}

// Follows three items through naming, flags and numbering. The steps build on one another: the
// names given to A and B decide what C can be called, and the numbers taken later decide the
// sorted order.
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
  // The length of a GUID in braces: 32 hexadecimal digits, four hyphens and the two braces.
  EXPECT_EQ(A->ObjGUID().size(), 38);
  A->SetName(u"Second"_qs);
  // The number in a new name counts items and does not look for a gap: the second item becomes
  // Field2 although A has already given up the name Field1.
  TFilterItem *B = Filters.Add();
  EXPECT_EQ(B->Name(), u"Field2"_qs);
  A->SetName(u"Field3"_qs);
  // "Field3" is taken, so the third item gets no field name and no name.
  TFilterItem *C = Filters.Add();
  EXPECT_EQ(C->FieldName(), QString());
  EXPECT_EQ(C->Name(), QString());
  try {
    // A holds this name as "Field3", so names that differ only in case count as duplicates. If
    // nothing is thrown, ADD_FAILURE marks the test as failed and lets it run on.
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

  // The set is completed and the flag follows it: ffLike brings ffLikeBegin along, and since ffEqu
  // is no longer available, the flag moves to ffLike.
  A->SetAvaibleFlags({ffLike});
  EXPECT_EQ(A->AvaibleFlags(), (TSetFilterFlag{ffLike, ffLikeBegin}));
  EXPECT_EQ(A->Flag(), ffLike);
  // An item is not left without an available flag: an empty set turns into one holding ffEqu, and
  // the flag moves there again.
  A->SetAvaibleFlags({});
  EXPECT_EQ(A->AvaibleFlags(), TSetFilterFlag{ffEqu});
  EXPECT_EQ(A->Flag(), ffEqu);

  // New numbers run -1, -2, ... and sort first.
  B->TakeNewItemNumber();
  C->TakeNewItemNumber();
  EXPECT_EQ(C->ItemNumber(), -2);
  // Sorting is by ascending number: C has -2, B has -1, and A, which has not taken a number yet,
  // comes last.
  Filters.Sort();
  EXPECT_EQ(Filters.Items(0), C);
  EXPECT_EQ(Filters.Items(1), B);
  EXPECT_EQ(Filters.Items(2), A);
  // After the reset the next number taken is -1 again, not -3.
  Filters.ResetItemCounter();
  A->TakeNewItemNumber();
  EXPECT_EQ(A->ItemNumber(), -1);
}

// Descriptions are meant for reading, so under the Polish settings 1.5 appears as "1,5", unlike
// the SQL literals, which keep the point.
TEST(TFilterCollection, CountsAndDescriptions) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  TFilterCollection Filters;
  // True here because the collection is empty. Further down it holds two inactive items and the
  // answer is false.
  EXPECT_TRUE(Filters.IsEmptyOrActive());
  struct TDescCase {
    TFilterFlag Flag;
    bool Neg;
    const char16_t *Expected;
  };
  // A negated item gets "neg. " before its label, ffBetween shows both bounds, and the two logic
  // flags show no value at all, since their condition does not compare with one.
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
  // The percent sign here, like the "%1" set further down, must be shown as typed and not be taken
  // for a placeholder when the line is put together.
  Item->SetValueUp(Variant(u"100%"_qs));
  for (const TDescCase &C : Cases) {
    Item->SetFlag(C.Flag);
    Item->SetNeg(C.Neg);
    EXPECT_EQ(Item->GetDescription(), QString::fromUtf16(C.Expected));
  }
  Item->SetFlag(ffEqu);
  Item->SetNeg(false);
  // The text given for the lower bound replaces the value in the description, so "1,5" no longer
  // appears.
  Item->SetValueDownText(u"Kowalski %1"_qs);
  EXPECT_EQ(Item->GetDescription(), u" • Kwota = \"Kowalski %1\""_qs);
  TFilterItem *Other = Filters.Add();
  // Without a label the line falls back to the field name, and a Null value shows as empty quotes:
  // Field2 = "".
  Other->SetValueDown(Variant::Null());
  Other->SetKindFilter(kfParam);
  EXPECT_FALSE(Filters.IsEmptyOrActive());
  // Both items exist but neither is active, so there is nothing to describe.
  EXPECT_EQ(Filters.GetDescription(u'\r', QString()), QString());
  Item->SetActive(true);
  Other->SetActive(true);
  EXPECT_EQ(Filters.GetDescription(u'\r', QString()), u" • Kwota = \"Kowalski %1\"\r • Field2 = \"\""_qs);
  // The second argument lists items to leave out, separated by ";" and matched without regard to
  // case. The unknown "x" is ignored, and with a single line left the separator does not appear.
  EXPECT_EQ(Filters.GetDescription(u'|', u"x;FIELD2"_qs), u" • Kwota = \"Kowalski %1\""_qs);
  // Asked with kfBoth, the count takes in the SQL item as well as the parameter item; asked with
  // kfParam, just the latter.
  EXPECT_EQ(Filters.CountActive(kfBoth), 2);
  EXPECT_EQ(Filters.CountActive(kfParam), 1);
  EXPECT_EQ(Filters.CountParam(), 1);
  EXPECT_EQ(Filters.CountNonParam(), 1);
  Other->SetVisible(false);
  EXPECT_EQ(Filters.CountVisible(kfBoth), 1);
  EXPECT_EQ(Filters.CountItems(kfSQL, 3), 1);
  // An item without a field name has no description, even though it is active and has a label and
  // a value.
  Item->SetFieldName(QString());
  EXPECT_EQ(Item->GetDescription(), QString());
}

} // namespace

namespace {

// The source lives in an inner block and is destroyed before the last checks. A copy that merely
// pointed at the source's nested items or lists would not survive them.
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
    // Adding an item and clearing again leaves a nested collection that exists but is empty. Such
    // an item must still use its own IN list, so the copy has to keep "(k in (3))".
    S->NestedFilters()->Items(0)->NestedFilters()->Add();
    S->NestedFilters()->Items(0)->NestedFilters()->Clear();
    S->SetNestedOrAnd(oaOR);
    const QString SQL = S->GetSQLCondition();
    Copy = Target.Add();
    Copy->Assign(S);
    EXPECT_EQ(Copy->GetSQLCondition(), SQL);
    // Assign takes over the identity and the item number along with the settings. Loading from a
    // stored text is different: there the target item keeps its own GUID.
    EXPECT_EQ(Copy->ObjGUID(), S->ObjGUID());
    EXPECT_EQ(Copy->ItemNumber(), -1);
    EXPECT_EQ(Copy->GetDescription(), S->GetDescription());
  }
  // The copy owns what it copied.
  EXPECT_EQ(Copy->GetSQLCondition(), u"not ((k in (3)))"_qs);
  EXPECT_EQ(Copy->NestedFilters()->Level(), 1);
}

// Values move both ways between one filter item and three parameters. Low and High name the item
// and differ in the bound they stand for; Loose names no existing item and must stay untouched.
TEST(TFilterCollection, BoundsAndParameters) {
  TFilterCollection Filters;
  TFilterItem *Item = Filters.Add();
  Item->SetName(u"qty"_qs);
  Item->SetFieldType(FieldTypes::ftInteger);
  Item->SetValueDown(Variant::Null());
  Item->SetValueUp(Variant(9));
  // The collection is told to create TJmParamPersist items; the static_cast in the helper below
  // relies on that.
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
  // The filter name is written "QTY" while the item is called "qty", so the match must ignore
  // case.
  TJmParamPersist *Low = Add(u"low", u"QTY", pfvkFilterDownValue, Variant(2));
  TJmParamPersist *High = Add(u"high", u"qty", pfvkFilterUpValue, Variant(5));
  TJmParamPersist *Loose = Add(u"loose", u"none", pfvkFilterDownValue, Variant(7));
  // Only a bound without a value is filled.
  Filters.FillBoundsFromParams(&Params);
  // The lower bound was Null and takes the 2. The upper bound already held 9, so the 5 offered by
  // High is not used.
  EXPECT_EQ(Item->ValueDown().AsInteger(), 2);
  EXPECT_EQ(Item->ValueUp().AsInteger(), 9);
  // An inactive item clears its parameters; an active one gives its bounds.
  Filters.CopyBoundsToParams(&Params);
  EXPECT_TRUE(VarIsNull(Low->Value()));
  EXPECT_TRUE(VarIsNull(High->Value()));
  // Neither direction touches this one, as its filter name matches no item: it is not even
  // cleared.
  EXPECT_EQ(Loose->Value().AsInteger(), 7);
  Item->SetActive(true);
  // An active item passes on an empty bound too, so Low ends up Null while High receives the 9.
  Item->SetValueDown(Variant());
  Filters.CopyBoundsToParams(&Params);
  EXPECT_TRUE(VarIsNull(Low->Value()));
  EXPECT_EQ(High->Value().AsInteger(), 9);
}

} // namespace

#include "framework/core/JObjectText.h"
#include "framework/core/JmStoreUtils.h"
#include "framework/data/JmFieldPropsCollection.h"
#include "platform/classes/PublishedProperty.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

namespace {

using namespace FieldTypes;

TEST(TFilterItem, PublishedPropertiesKeepTheirDefaultsOutOfTheText) {
  TFilterCollection Filters;
  TFilterItem *Item = Filters.Add();
  // Every property the stored form names, in its order.
  const char *const Names[] = {"Active", "Name", "ValueAArrayStrIN", "ValueDown", "ValueUp", "AvaibleFlags",
                               "FieldName", "DisplayLabel", "AliasName", "LookUpFieldName", "LookUpResultFieldName",
                               "LookUpSQL", "SQLLookUp", "SubSelectSQL", "Flag", "Neg", "LookUpEdited", "Visible",
                               "CaseSensitive", "FieldType", "KindFilter", "UseCustomSettings", "ValueArrayIN",
                               "IsTab_String", "LookUpDropDownWidth", "IdnCechyDef", "NestedFilters",
                               "ExtraAndStatement", "NestedOrAnd"};
  // Each index must be greater than the one before. A missing property, for which Qt returns -1,
  // fails this check just as a property declared out of order does.
  const QMetaObject *Meta = Item->metaObject();
  int Previous = -1;
  for (const char *N : Names) {
    SCOPED_TRACE(N);
    const int At = Meta->indexOfProperty(N);
    ASSERT_GT(At, Previous);
    Previous = At;
  }
  // A new item stores only what names it.
  const QStringList StoredNew = {u"Name"_qs, u"FieldName"_qs, u"ValueArrayIN"_qs, u"NestedFilters"_qs};
  for (const char *N : Names)
    EXPECT_EQ(IsStoredProperty(Item, N), StoredNew.contains(QLatin1String(N))) << N;

  // One property and a change that moves it off its default, after which it has to be stored.
  struct TCase {
    const char *Property;
    std::function<void(TFilterItem *)> Set;
  };
  const TCase Cases[] = {
      {"Active", [](TFilterItem *I) { I->SetActive(true); }},
      {"ValueDown", [](TFilterItem *I) { I->SetValueDown(Variant::Null()); }},
      {"ValueUp", [](TFilterItem *I) { I->SetValueUp(Variant(u"zz"_qs)); }},
      {"AvaibleFlags", [](TFilterItem *I) { I->SetAvaibleFlags({ffEqu, ffIN}); }},
      {"DisplayLabel", [](TFilterItem *I) { I->SetDisplayLabel(u"Etykieta"_qs); }},
      {"LookUpSQL", [](TFilterItem *I) { I->SetLookUpSQL(u"select 1"_qs); }},
      {"Flag", [](TFilterItem *I) { I->SetFlag(ffLike); }},
      {"Visible", [](TFilterItem *I) { I->SetVisible(false); }},
      {"FieldType", [](TFilterItem *I) { I->SetFieldType(ftFloat); }},
      {"KindFilter", [](TFilterItem *I) { I->SetKindFilter(kfBoth); }},
      {"LookUpDropDownWidth", [](TFilterItem *I) { I->SetLookUpDropDownWidth(300); }},
      {"NestedOrAnd", [](TFilterItem *I) { I->SetNestedOrAnd(oaOR); }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Property);
    // Each case gets a fresh item, so one changed property cannot make another look changed.
    TFilterCollection Own;
    TFilterItem *I = Own.Add();
    C.Set(I);
    EXPECT_TRUE(IsStoredProperty(I, C.Property));
  }
  // The bounds "a" and "z" are defaults of a string field only; Empty is never stored.
  Item->SetFieldType(ftInteger);
  // The value is still the "a" the item was created with. Only the field type changed, and that
  // alone makes it worth storing.
  EXPECT_TRUE(IsStoredProperty(Item, "ValueDown"));
  Item->SetValueDown(Variant());
  EXPECT_FALSE(IsStoredProperty(Item, "ValueDown"));
  EXPECT_FALSE(IsStoredProperty(Item, "IdnCechyDef"));
  // What is written under this name arrives in LookUpDropDownWidth, while the name itself is not
  // stored.
  Item->setProperty("IdnCechyDef", 77);
  EXPECT_EQ(Item->LookUpDropDownWidth(), 77);
}

// Covers the values an item works out from something else: its type, its list, its SQL text, its
// data set or its handler. Several checks change the source and then read the derived value again.
TEST(TFilterItem, DerivedPropertiesAndTheLookupText) {
  TFilterCollection Filters;
  TFilterItem *Item = Filters.Add();
  Item->SetFieldName(u"kod"_qs);
  // LookUpEdited holds only for a string field.
  Item->SetLookUpEdited(true);
  EXPECT_TRUE(Item->LookUpEdited());
  // The switch was set to true above; changing the type is enough to make it read false.
  Item->SetFieldType(ftInteger);
  EXPECT_FALSE(Item->LookUpEdited());
  // The IN values that hold one, joined with ";"; writing changes nothing.
  Item->ValueArrayIN()->AddValue(Variant(3));
  Item->ValueArrayIN()->AddValue(Variant(u"b;c"_qs));
  Item->ValueArrayIN()->AddValue(Variant::Null());
  // The ";" inside the second value is not marked in any way, so "3;b;c" looks like three values
  // although the list holds two. The Null was not taken into the list.
  EXPECT_EQ(Item->ValueAArrayStrIN(), u"3;b;c"_qs);
  Item->setProperty("ValueAArrayStrIN", u"9"_qs);
  EXPECT_EQ(Item->ValueArrayIN()->Count(), 2);
  // One SQL text behind LookUpSQL, SQLLookUp and the SQL holder.
  Item->SetLookUpSQL(u"select k, n\r\nfrom t"_qs);
  EXPECT_EQ(Item->SQLLookUp()->Count(), 2);
  EXPECT_EQ(Item->LookUpSQL(), u"select k, n\r\nfrom t"_qs);
  ISQLHolder *Holder = nullptr;
  // Supports is given the item as a TPersistent and fills in Holder, which the following lines
  // use; ASSERT stops the test here if that fails.
  ASSERT_TRUE(Supports(static_cast<TPersistent *>(Item), Holder));
  // The text read through the holder ends with a line break that LookUpSQL does not have. This
  // item has one SQL text, so sqkFinal here and sqkInit below reach the same one.
  EXPECT_EQ(Holder->GetSQLTextByKind(sqkFinal), u"select k, n\r\nfrom t\r\n"_qs);
  Holder->SetSQLTextByKind(u"select 2"_qs, sqkInit);
  EXPECT_EQ(Item->LookUpSQL(), u"select 2"_qs);
  EXPECT_EQ(Holder->GetSQL(), Item->SQLLookUp());
  // The write through the holder changed the list alone. With the list cleared, the text given to
  // SetLookUpSQL comes back and "select 2" is gone.
  Item->SQLLookUp()->Clear();
  EXPECT_EQ(Item->LookUpSQL(), u"select k, n\r\nfrom t"_qs) << "the plain text when the list is empty";
  // The IN list names the owner of the item's collection.
  TFilterConteners Container;
  TFilterItem *Owned = Container.Filters()->Add();
  // The two owners differ: the IN list is owned by the container, while the nested collection is
  // owned by its item, which is how levels can be followed upwards.
  EXPECT_EQ(Owned->ValueArrayIN()->GetOwner(), &Container);
  EXPECT_EQ(Owned->NestedFilters()->GetOwner(), Owned);
  // The label: own, else the data set's field's, else the field name.
  TClientDataSet Data;
  Data.FieldDefs().Add(u"kod"_qs, ftInteger);
  Data.CreateDataSet();
  Data.FieldByName(u"kod"_qs)->SetDisplayLabel(u"Kod towaru"_qs);
  // Item belongs to a collection without a data set, so the field's label is out of its reach and
  // it shows its field name. B, bound to the data set, finds "Kod towaru".
  EXPECT_EQ(Item->DisplayLabel(), u"kod"_qs);
  TFilterCollection Bound(&Data);
  TFilterItem *B = Bound.Add();
  B->SetFieldName(u"kod"_qs);
  EXPECT_EQ(B->DisplayLabel(), u"Kod towaru"_qs);
  // A label borrowed from the data set is not the item's own and is therefore not stored.
  EXPECT_FALSE(IsStoredProperty(B, "DisplayLabel"));
  B->SetDisplayLabel(u"Własna"_qs);
  EXPECT_EQ(B->DisplayLabel(), u"Własna"_qs);
  // From a field-properties item: the field name and the label only.
  TFieldPropsCollection Props(nullptr);
  auto *P = static_cast<TFieldPropsItem *>(Props.Add());
  P->SetFieldName(u"cena"_qs);
  P->SetDisplayLabel(u"Cena netto"_qs);
  // Set before Assign to show that copying from a field-properties item leaves the other settings
  // alone.
  B->SetFlag(ffLike);
  B->Assign(P);
  EXPECT_EQ(B->FieldName(), u"cena"_qs);
  EXPECT_EQ(B->DisplayLabel(), u"Cena netto"_qs);
  EXPECT_EQ(B->Flag(), ffLike);
  // Editor kinds without a lookup.
  const std::pair<TFieldType, int> Kinds[] = {{ftString, 0}, {ftSmallint, 2}, {ftCurrency, 2}, {ftBCD, 0},
                                              {ftDate, 1},   {ftTime, 1},     {ftDateTime, 1}, {ftMemo, 0}};
  // The flag must be a plain one and the lookup names still empty here, so that the field type
  // alone decides the kind.
  B->SetFlag(ffEqu);
  for (auto [Type, Kind] : Kinds) {
    B->SetFieldType(Type);
    EXPECT_EQ(B->GetEditorKind(), Kind) << int(Type);
  }
  // The type is still ftMemo from the last round of the loop, which gave 0; this flag takes
  // precedence over it.
  B->SetFlag(ffLogicSQL);
  EXPECT_EQ(B->GetEditorKind(), 4);
  // Both lookup names and a lookup text make a lookup, without opening anything here.
  B->SetFlag(ffEqu);
  B->SetLookUpFieldName(u"id"_qs);
  // One lookup name is not enough: the kind stays 0 until the result field and the lookup text are
  // there as well.
  EXPECT_EQ(B->GetEditorKind(), 0);
  B->SetLookUpResultFieldName(u"name"_qs);
  B->SetLookUpSQL(u"select id, name from t"_qs);
  EXPECT_EQ(B->GetEditorKind(), 3);
  bool Fired = false;
  B->OnCustomSettings = [&](TObject *) { Fired = true; };
  // A handler alone does not count; the item must also be switched to custom settings.
  EXPECT_FALSE(B->HasCustomSettings());
  B->SetUseCustomSettings(true);
  EXPECT_TRUE(B->HasCustomSettings());
  B->DoCustomSettings();
  EXPECT_TRUE(Fired);
}

// A container with two items (one with a nested item and an IN list), extra
// values and a page position.
void FillContainer(TFilterConteners &C) {
  TFilterItem *A = C.Filters()->Add();
  A->SetName(u"Nazwa"_qs);
  A->SetFieldName(u"name"_qs);
  A->SetAliasName(u"t"_qs);
  A->SetActive(true);
  A->SetFlag(ffLike);
  // Letters outside ASCII, quotes, a backslash and a wildcard in one value: each has to survive
  // the writing and reading of both the object text and the XML.
  A->SetValueDown(Variant(u"Zażółć 'gęślą' \\ %"_qs));
  A->SetLookUpSQL(u"select id, name\r\nfrom t where name like 'a%'"_qs);
  A->SetNeg(true);
  TFilterItem *B = C.Filters()->Add();
  B->SetName(u"Grupa"_qs);
  B->SetFieldName(u"id"_qs);
  // The parent itself is not activated; its active nested items are what bring it into the SQL.
  B->SetNestedOrAnd(oaOR);
  TFilterItem *N = B->NestedFilters()->Add();
  N->SetFieldName(u"k"_qs);
  N->SetFieldType(ftInteger);
  N->SetFlag(ffIN);
  N->SetActive(true);
  N->ValueArrayIN()->AddValue(Variant(4));
  N->ValueArrayIN()->AddValue(Variant(u"x'y"_qs));
  TFilterItem *D = B->NestedFilters()->Add();
  D->SetFieldName(u"day"_qs);
  D->SetFieldType(ftDate);
  D->SetFlag(ffBetween);
  D->SetActive(true);
  // One bound is a date and the other a text. Both must end up as the same kind of literal,
  // '2024-02-29' and '2024-03-31'.
  D->SetValueDown(Variant::FromDate(EncodeDate(2024, 2, 29)));
  D->SetValueUp(Variant(u"2024-03-31"_qs));
  C.ExtraValues()->AddValueItem(Variant(12.5), u"Próg"_qs, QString(), QString(), 0);
  C.SetEditorPagePosition(2);
  C.SetSaveProfileAfterDlg(true);
}

QString FiltersText(TFilterConteners &C) { return ComponentToObjectText(&C, true); }

// Loads one text into two containers, first with other names and another order, then with the
// source's own order, and finally takes the same state through XML. Items are made beforehand
// because loading does not create them.
TEST(TFilterConteners, ObjectTextAndXmlRoundTrips) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  TFilterConteners Source;
  Source.SetName(u"Flt"_qs);
  FillContainer(Source);
  const QString SQL = Source.GetFiltersSQL();
  const QString Text = Source.GetStoredText();
  EXPECT_TRUE(Text.startsWith(u"object Flt: TFilterConteners"_qs)) << Text.toStdString();

  // The same items, made by hand: the text gives them everything else.
  TFilterConteners Target;
  Target.SetName(u"Other"_qs);
  // The items stand in the reverse order and one name differs in case, so matching by position or
  // exact spelling would fail. The SQL below follows the target's order, with Grupa first.
  Target.Filters()->Add()->SetName(u"Grupa"_qs);
  Target.Filters()->Add()->SetName(u"NAZWA"_qs);
  const QString GuidBefore = Target.Filters()->Items(0)->ObjGUID();
  Target.SetStoredText(Text);
  ASSERT_EQ(Target.Filters()->Count(), 2);
  EXPECT_EQ(Target.GetFiltersSQL(), u"(((k in (4, 'x''y')) OR (day between '2024-02-29' and '2024-03-31')) AND "
                                    "not (t.name LIKE "_qs +
                                        QuoteSQLString(u"Zażółć 'gęślą' \\ %"_qs) + u" ESCAPE '!'))"_qs);
  EXPECT_EQ(Target.Filters()->Items(0)->ObjGUID(), GuidBefore) << "the item keeps its identity";
  EXPECT_EQ(Target.EditorPagePosition(), 2);
  ASSERT_EQ(Target.ExtraValues()->Count(), Source.ExtraValues()->Count());
  // The value stands at index 2 because adding it to an empty collection first created its page
  // and its section.
  EXPECT_EQ(Target.ExtraValues()->GetValue(2).AsDouble(), 12.5);
  // Written again in the source's order, the text is the source's.
  TFilterConteners Again;
  Again.SetName(u"Flt"_qs);
  Again.Filters()->Add()->SetName(u"Nazwa"_qs);
  Again.Filters()->Add()->SetName(u"Grupa"_qs);
  Again.SetStoredText(Text);
  // Set by hand, so that the comparison of the two texts does not depend on this switch being read
  // back.
  Again.SetSaveProfileAfterDlg(true);
  EXPECT_EQ(Again.GetStoredText(), Text);
  EXPECT_EQ(Again.GetFiltersSQL(), SQL);

  // The XML writer of stored components takes the same properties.
  TObjReaderWriter RW;
  ASSERT_TRUE(RW.WriteObject(&Source));
  const QString Xml = VarToStr(RW.GetText());
  EXPECT_FALSE(Xml.contains(u"<AvaibleFlags>"_qs)) << "a default set is left out";
  TFilterConteners FromXml;
  FromXml.SetName(u"Flt"_qs);
  TObjReaderWriter Reader;
  Reader.SetText(Variant(Xml));
  ASSERT_TRUE(Reader.ReadObject(&FromXml));
  FromXml.SetSaveProfileAfterDlg(true);
  EXPECT_EQ(FiltersText(FromXml), FiltersText(Source));
}

// A stored text changes the items that have a partner of the same name. Items found on one side
// only are neither added nor removed.
TEST(TFilterConteners, LoadingMergesByNameOnly) {
  TFilterConteners Source;
  Source.SetName(u"Flt"_qs);
  FillContainer(Source);
  Source.Filters()->Add()->SetName(u"OnlyInText"_qs);
  const QString Text = Source.GetStoredText();

  TFilterConteners Target;
  Target.SetName(u"Flt"_qs);
  TFilterItem *Kept = Target.Filters()->Add();
  Kept->SetName(u"OnlyHere"_qs);
  Kept->SetFieldName(u"x"_qs);
  Kept->SetActive(true);
  TFilterItem *Merged = Target.Filters()->Add();
  Merged->SetName(u"nazwa"_qs);
  int Calls = 0;
  // A handler is not part of the text. That it is still called after loading shows that the item
  // was updated in place and not replaced.
  Merged->OnCustomSQLStatement = [&](TFilterItem *, const QString &, QString &) { ++Calls; };
  Target.SetStoredText(Text);
  ASSERT_EQ(Target.Filters()->Count(), 2) << "loading adds and removes nothing";
  EXPECT_EQ(Target.Filters()->Items(0)->Name(), u"OnlyHere"_qs);
  EXPECT_EQ(Target.Filters()->Items(0)->GetSQLCondition(), u"(x = 'a')"_qs);
  EXPECT_EQ(Merged->FieldName(), u"name"_qs);
  EXPECT_TRUE(Merged->Neg());
  Merged->GetSQLCondition();
  EXPECT_EQ(Calls, 1) << "the item keeps its handler";

  // A text written by hand (as an older program wrote it) reads through the same setters.
  Target.SetStoredText(u"object Flt: TFilterConteners\r\n  Filters = <\r\n    item\r\n      Active = True\r\n"
                       "      Name = 'NAZWA'\r\n      ValueDown = 'Kowal'#347'ki'\r\n      AvaibleFlags = [ffLike]\r\n"
                       "      FieldName = 'nazwisko'\r\n      AliasName = 'k.'\r\n      Flag = ffLikeBegin\r\n"
                       "      FieldType = ftWideString\r\n    end>\r\n  EditorPagePosition = 3\r\nend\r\n"_qs);
  // The text does not mention Neg, which the first load had set, and the "not" is gone: properties
  // missing from the text return to their defaults. #347 is the letter ś, and the alias "k."
  // already ends in a dot, so no second one is added.
  EXPECT_EQ(Merged->GetSQLCondition(), u"(k.nazwisko LIKE 'Kowalśki%' ESCAPE '!')"_qs);
  // The text names ffLike alone, and ffLikeBegin is added on reading. Without that, the flag
  // ffLikeBegin in the same text would not be among the available ones.
  EXPECT_EQ(Merged->AvaibleFlags(), (TSetFilterFlag{ffLike, ffLikeBegin}));
  EXPECT_EQ(Target.EditorPagePosition(), 3);
  EXPECT_EQ(Target.Filters()->Count(), 2);

  // A text that does not read changes nothing.
  const QString Before = FiltersText(Target);
  // Half of the text ends in the middle of the object. The error must reach the caller of
  // LoadProps, and the comparison below would show an item that had been changed halfway.
  Target.RawText = Text.left(Text.size() / 2);
  EXPECT_ANY_THROW(Target.LoadProps());
  EXPECT_EQ(FiltersText(Target), Before);
}

TEST(TFilterConteners, OlderIniTextsAndWhereTheirHeaderStands) {
  TFilterConteners Target;
  Target.SetName(u"Flt"_qs);
  TFilterItem *Qty = Target.Filters()->Add();
  Qty->SetName(u"qty"_qs);
  Qty->SetFieldName(u"qty"_qs);
  TFilterItem *Kept = Target.Filters()->Add();
  Kept->SetName(u"kept"_qs);
  Kept->SetFieldName(u"kept"_qs);
  // Written by an older version: three items, one of them unknown here.
  const QString Ini = u"[StoredSection]\r\nFlt_Tag=7\r\nFlt_Filters.Count=3\r\n\r\n"
                      "[StoredSection.Flt_Filters]\r\n"
                      "Item0_Name=other\r\nItem0_FieldName=o\r\nItem0_Active=True\r\n"
                      "Item1_Name=QTY\r\nItem1_FieldName=t_qty\r\nItem1_AliasName=t\r\nItem1_Active=True\r\n"
                      "Item1_FieldType=ftInteger\r\nItem1_Flag=ffBetween\r\nItem1_ValueDown=2\r\nItem1_ValueUp=9\r\n"
                      "Item2_Name=new\r\nItem2_Active=True\r\n"_qs;
  // Only "QTY" has a partner here, at position 1 in the text and 0 in the target, so the item
  // numbers in the text do not decide where values go.
  Target.SetStoredText(Ini);
  ASSERT_EQ(Target.Filters()->Count(), 2);
  // The bounds are quoted although the field type is an integer, because the INI text gives them
  // as text and typed text stays a literal.
  EXPECT_EQ(Target.GetFiltersSQL(), u"((t.t_qty between '2' and '9'))"_qs);
  // The item takes over the spelling of its name from the text, not just the values.
  EXPECT_EQ(Target.Filters()->Items(0)->Name(), u"QTY"_qs);
  EXPECT_EQ(Target.Filters()->Items(1)->FieldName(), u"kept"_qs);
  EXPECT_FALSE(Target.Filters()->Items(1)->Active());

  // "[StoredSection]" past the 100th character is part of an object text.
  TFilterConteners Source;
  Source.SetName(u"Flt"_qs);
  TFilterItem *Odd = Source.Filters()->Add();
  Odd->SetName(u"kept"_qs);
  Odd->SetFlag(ffLogicSQL);
  Odd->SetLookUpSQL(u"[StoredSection]"_qs);
  Odd->SetActive(true);
  const QString Text = Source.GetStoredText();
  // Guards the setup: if the header stood nearer the start, the case below would no longer test
  // what it is meant to.
  ASSERT_GE(Text.indexOf(u"[StoredSection]"_qs), 100);
  Target.SetStoredText(Text);
  EXPECT_EQ(Target.Filters()->Items(1)->GetSQLCondition(), u"[StoredSection]"_qs);
  EXPECT_EQ(Target.Filters()->Items(0)->Name(), u"QTY"_qs);
}

TEST(TFilterConteners, InitialStateCopiesAndTheDataSet) {
  TFilterConteners C;
  EXPECT_EQ(C.GetStoredKind(), 2);
  EXPECT_FALSE(C.GetSupportLastUsed());
  EXPECT_EQ(C.GetStored_Type(), 200);
  C.SaveInitialProps();
  EXPECT_TRUE(C.InitialText.isEmpty()) << "no initial state without items";
  FillContainer(C);
  C.SaveInitialProps();
  const QString Initial = C.InitialText;
  EXPECT_FALSE(Initial.isEmpty());
  const QString SQL = C.GetFiltersSQL();
  // One change is made at the top level and one in a nested item, so restoring has to reach both.
  C.Filters()->Items(0)->SetActive(false);
  C.Filters()->Items(1)->NestedFilters()->Items(0)->SetActive(false);
  EXPECT_NE(C.GetFiltersSQL(), SQL);
  C.RestoreInitialProps();
  EXPECT_EQ(C.GetFiltersSQL(), SQL);

  // The clone has no owner; the unique_ptr alone is responsible for freeing it.
  std::unique_ptr<TFilterConteners> Clone = TFilterConteners::CloneFilterConteners(&C);
  EXPECT_EQ(Clone->Owner(), nullptr);
  EXPECT_EQ(Clone->GetFiltersSQL(), SQL);
  EXPECT_EQ(Clone->Filters()->Items(1)->NestedFilters()->Level(), 1);
  TFilterConteners Dest;
  // Changed after the initial state was saved, so the destination must receive the current state
  // and not the saved one.
  C.Filters()->Items(0)->SetActive(false);
  C.AssignFiltersTo(&Dest);
  EXPECT_EQ(Dest.GetFiltersSQL(), C.GetFiltersSQL());
  // Dest started without items. Unlike loading a text, this call creates them.
  EXPECT_EQ(Dest.Filters()->Count(), 2);

  // The collection filters while its data set is filtered, or always with the switch on.
  auto *Data = new TClientDataSet;
  Data->FieldDefs().Add(u"id"_qs, ftInteger);
  Data->CreateDataSet();
  Dest.SetDataSet(Data);
  EXPECT_EQ(Dest.Filters()->DataSet(), Data);
  EXPECT_TRUE(Dest.Filters()->IsFiltering());
  // With the switch off, the answer depends on the data set, which is not filtered yet, and the
  // description is empty as well.
  Dest.Filters()->SetFilterWhenDataSetUnfiltered(false);
  EXPECT_FALSE(Dest.Filters()->IsFiltering());
  EXPECT_EQ(Dest.Filters()->GetFiltersDescription(), QString());
  Data->SetFiltered(true);
  EXPECT_TRUE(Dest.Filters()->IsFiltering());
  EXPECT_EQ(Dest.Filters()->GetFiltersDescription(), Dest.Filters()->GetDescription(QChar(13), QString()));
  delete Data;
  // Deleting the data set must clear the reference, or Dest would keep a dangling pointer. Without
  // a data set the collection filters again, even though the switch is still off.
  EXPECT_EQ(Dest.DataSet(), nullptr);
  EXPECT_TRUE(Dest.Filters()->IsFiltering());
}

} // namespace
