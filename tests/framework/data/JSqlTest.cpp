// Literals, conditions, simple SELECTs and the splicer.

#include "framework/data/JSql.h"
#include "framework/data/JSqlCases.h"

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"

#include <cmath>
#include <limits>

namespace {

// Compares generated SQL text with exact expected strings: literals made from numbers, dates and
// variants, conditions over one or several key fields, simple SELECTs, and finished statements
// whose clauses are found, added to or replaced. Spaces and line breaks count in these
// comparisons, so a change of spacing in a builder shows up here even where the SQL would mean the
// same. Tests that could be swayed by the user's locale install one of the two settings objects
// kept here. Those are function-local statics, so the returned reference stays valid after the
// call.
const TFormatSettings &Locale(bool Comma) {
  static const TFormatSettings Polish = TFormatSettings::Polish();
  static const TFormatSettings English = TFormatSettings::English();
  return Comma ? Polish : English;
}

TEST(SQLLiterals, NumbersUseAPointInEveryLocale) {
  for (const bool Comma : {true, false}) {
    SCOPED_TRACE(Comma ? "decimal comma" : "decimal point");
    TFormatSettingsScope Scope(Locale(Comma));
    // Every double reads back as itself: no digit is cut, none is made up.
    for (const double V : {1.5, -1234567.8915, 0.0, 1e-7, 0.1 + 0.2, 123456789.123456789, 1e20, -2.5e-300})
      for (const QString &Text : {FormatSQLFloat(V), QuoteSQLValue(V)}) {
        EXPECT_EQ(Text.toDouble(), V) << Text.toStdString();
        EXPECT_FALSE(Text.contains(u',')) << Text.toStdString();
      }
    EXPECT_EQ(FormatSQLFloat(1.5), u"1.5"_qs);
    // The binary sum is not 0.3, and it takes 17 significant digits to tell the two apart. Cutting
    // to 15 digits would give 0.3 and lose the value.
    EXPECT_EQ(FormatSQLFloat(0.1 + 0.2), u"0.30000000000000004"_qs);
    EXPECT_EQ(QuoteSQLValue(1.5), u"1.5"_qs);
    EXPECT_EQ(QuoteSQLValue(float(0.25f)), u"0.25"_qs);
    // Currency counts in ten-thousandths, so -125000 stands for -12.5, and the unused decimals are
    // not written.
    EXPECT_EQ(QuoteSQLValue(Currency::FromScaled(-125000)), u"-12.5"_qs);
    EXPECT_EQ(QuoteSQLValue(1e20), u"1E20"_qs);
    // The locale itself is untouched.
    EXPECT_EQ(FormatSettings().DecimalSeparator, Comma ? u',' : u'.');
  }
  // NaN and the infinities have no numeric literal, so both functions must raise instead of
  // putting a word such as nan into a statement.
  for (const double Bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(FormatSQLFloat(Bad), EConvertError);
    EXPECT_THROW(QuoteSQLValue(Bad), EConvertError);
  }
}

TEST(SQLLiterals, DatesAndTimes) {
  const TDateTime D = EncodeDateTime(2024, 1, 5, 13, 7, 9, 0);
  EXPECT_EQ(FormatSQLDate(D), u"2024-01-05"_qs);
  EXPECT_EQ(QuoteSQLDate(D), u"'2024-01-05'"_qs);
  EXPECT_EQ(FormatSQLDateTime(D), u"2024-01-05 13:07:09"_qs);
  EXPECT_EQ(QuoteSQLDateTime(D), u"'2024-01-05 13:07:09'"_qs);
  // Milliseconds are written only when they are not zero, and with three digits: 250 gives .250,
  // and 5 gives .005 in the time check below.
  EXPECT_EQ(FormatSQLDateTime(EncodeDateTime(2024, 1, 5, 13, 7, 9, 250)), u"2024-01-05 13:07:09.250"_qs);
  // Here the function called decides the form, so a pure date still gets 00:00:00. QuoteSQLValue
  // further down decides by the value instead.
  EXPECT_EQ(FormatSQLDateTime(EncodeDate(2024, 1, 5)), u"2024-01-05 00:00:00"_qs);
  EXPECT_EQ(FormatSQLTime(D), u"13:07:09"_qs);
  EXPECT_EQ(FormatSQLTime(EncodeDateTime(2024, 1, 5, 13, 7, 9, 5)), u"13:07:09.005"_qs);
  EXPECT_EQ(FormatSQLDate(EncodeDate(987, 12, 31)), u"0987-12-31"_qs);
  TFormatSettingsScope Scope(Locale(true)); // the locale's separators play no part
  // A date variant without a time part becomes a short date literal. Any time part brings the long
  // form, and 40 milliseconds past midnight are already enough.
  EXPECT_EQ(QuoteSQLValue(Variant::FromDate(EncodeDate(2024, 1, 5))), u"'2024-01-05'"_qs);
  EXPECT_EQ(QuoteSQLValue(Variant::FromDate(D)), u"'2024-01-05 13:07:09'"_qs);
  EXPECT_EQ(QuoteSQLValue(Variant::FromDate(EncodeDateTime(2024, 1, 5, 0, 0, 0, 40))),
            u"'2024-01-05 00:00:00.040'"_qs);
}

TEST(SQLLiterals, QuoteSQLValue) {
  const struct {
    const char *Name;
    Variant Value;
    QChar Quote;
    // The quote character in use is doubled inside the text, and the other kind is left alone.
    // Text with a backslash takes a different path: a\b is written as its bytes 61 5C 62 in
    // hexadecimal, because MySQL reads a backslash in a quoted string differently depending on the
    // SQL mode.
    QString Out;
  } Cases[] = {
      {"apostrophe", Variant(u"a'b"_qs), u'\'', u"'a''b'"_qs},
      {"never without quotes", Variant(u"a'b"_qs), QChar(), u"'a''b'"_qs},
      {"double quote", Variant(u"x\"y"_qs), u'"', u"\"x\"\"y\""_qs},
      {"any other quote is an apostrophe", Variant(u"x`y"_qs), u'`', u"'x`y'"_qs},
      {"hostile", Variant(u"'; DROP TABLE t; --"_qs), u'\'', u"'''; DROP TABLE t; --'"_qs},
      {"backslash", Variant(u"a\\b"_qs), u'\'', u"_utf8mb4 X'615C62'"_qs},
      {"polish", Variant(u"Zażółć"_qs), u'\'', u"'Zażółć'"_qs},
      {"integer", Variant(12), u'\'', u"12"_qs},
      {"int64", Variant(int64_t(-9007199254740993)), u'\'', u"-9007199254740993"_qs},
      {"boolean", Variant(true), u'\'', u"True"_qs},
      {"null", Null(), u'\'', u"NULL"_qs},
      {"empty is an empty text", Variant(), u'\'', u"''"_qs},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(QuoteSQLValue(C.Value, C.Quote), C.Out);
  }
}

TEST(SQLConditions, BuildFieldCondition) {
  EXPECT_EQ(BuildFieldCondition(u"f"_qs, 5, u"="_qs), u"f=5"_qs);
  EXPECT_EQ(BuildFieldCondition(u"f"_qs, Variant(u"a'b"_qs), u" LIKE "_qs), u"f LIKE 'a''b'"_qs);
  // Null cannot be compared with an equals sign, so the operator is swapped for IS NULL. With <>
  // the result is empty text, which callers have to treat as no condition at all.
  EXPECT_EQ(BuildFieldCondition(u"f"_qs, Null(), u"="_qs), u"f IS  NULL "_qs);
  EXPECT_EQ(BuildFieldCondition(u"f"_qs, Null(), u"<>"_qs), QString());
  EXPECT_EQ(BuildFieldCondition(u"f"_qs, Variant(u"x"_qs), u"="_qs, QChar()), u"f='x'"_qs);
}

TEST(SQLConditions, BuildKeyCondition) {
  const Variant Pair = VarArrayOf({1, Variant(u"x'"_qs)});
  QString Out;
  BuildKeyCondition(u"a;b"_qs, Pair, u"="_qs, Out);
  EXPECT_EQ(Out, u"(a=1) AND (b='x''')"_qs);
  Out = u"z=1"_qs;
  // Out is read as well as written: existing text is kept and the new conditions are joined to it.
  // Empty names in the list are skipped without using up a value, so a;;b; still pairs a with 1
  // and b with x'.
  BuildKeyCondition(u"a;;b;"_qs, Pair, u"="_qs, Out, u'\'', u"t."_qs, sjOr);
  EXPECT_EQ(Out, u"z=1 OR (t.a=1) OR (t.b='x''')"_qs);
  Out.clear();
  // The Null value under <> yields no condition for a, so that part is dropped together with its
  // joiner, while b keeps its own value 2 and its brackets.
  BuildKeyCondition(u"a;b"_qs, VarArrayOf({Null(), 2}), u"<>"_qs, Out);
  EXPECT_EQ(Out, u"(b<>2)"_qs);
  Out.clear();
  BuildKeyCondition(u"a;b"_qs, VarArrayOf({Null(), Null()}), u"<>"_qs, Out);
  EXPECT_EQ(Out, QString());
  Out = u"replaced"_qs;
  // With one field and a plain value, Out is overwritten instead of extended, and no brackets are
  // added. A caller collecting several conditions cannot rely on appending here.
  BuildKeyCondition(u"id"_qs, 7, u"="_qs, Out, u'\'', u"t."_qs);
  EXPECT_EQ(Out, u"t.id=7"_qs);
  // Too few values is an error, not a shorter condition.
  EXPECT_THROW(BuildKeyCondition(u"a;b;c"_qs, Pair, u"="_qs, Out), EVariantError);
}

TEST(SQLConditions, FieldListsAndSelects) {
  EXPECT_EQ(GetFieldPrefix(QString()), QString());
  EXPECT_EQ(GetFieldPrefix(u"t"_qs), u"t."_qs);
  EXPECT_EQ(GetFieldPrefix(u"t."_qs), u"t."_qs);
  // A name with a dot inside counts as already qualified and comes back unchanged, without a dot
  // at its end.
  EXPECT_EQ(GetFieldPrefix(u"s.t"_qs), u"s.t"_qs);
  EXPECT_EQ(BuildQualifiedFieldList(u"a;b"_qs, u"t"_qs), u"t.a,t.b"_qs);
  EXPECT_EQ(BuildQualifiedFieldList(u"a"_qs, QString()), u"a"_qs);
  EXPECT_EQ(CopyUpToSemicolon(u"a;b"_qs), u"a"_qs);
  EXPECT_EQ(CopyUpToSemicolon(u"ab"_qs), u"ab"_qs);
  TStringList L;
  SplitFieldList(u" a ; ;b;"_qs, &L);
  EXPECT_EQ(L.ToStringList(), QStringList({u"a"_qs, u"b"_qs}));
  // A null list is accepted; the call only has to return.
  SplitFieldList(u"c"_qs, nullptr);

  const struct {
    QString Table, Fields, Alias, Condition;
    bool Count;
    QString Out;
  } Cases[] = {
      {u"t"_qs, u"a;b"_qs, u"x"_qs, QString(), false, u"SELECT x.a,x.b FROM t x "_qs},
      {u"t"_qs, u"a;b"_qs, u"x"_qs, u"x.a=1"_qs, false, u"SELECT x.a,x.b FROM  t x WHERE x.a=1 "_qs},
      {u"t"_qs, QString(), u"x"_qs, QString(), true, u"SELECT COUNT(*) AS COUNT_VALUE FROM t x "_qs},
      {u"t x"_qs, u"a"_qs, u"x"_qs, QString(), false, u"SELECT x.a FROM t x "_qs},
      {u"t"_qs, u"a"_qs, u"x."_qs, QString(), false, u"SELECT x.a FROM t x "_qs},
      {u"t"_qs, u"a"_qs, QString(), QString(), false, u"SELECT a FROM t  "_qs},
      {QString(), u"a"_qs, u"x"_qs, QString(), false, QString()},
      {u"t"_qs, QString(), u"x"_qs, QString(), false, QString()},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Out.toStdString());
    // A missing table, or missing fields when no count is asked for, gives empty text. An alias
    // already present in the table text is not repeated, and a dot at its end is removed. The row
    // with a condition has the same doubled space after FROM that AddSQLCondition produces below.
    EXPECT_EQ(BuildSelectStatement(C.Table, C.Fields, C.Alias, C.Condition, C.Count), C.Out);
  }
}

TEST(SQLSplicer, AddSQLClauseCondition) {
  for (const TSpliceCase &C : SpliceCases()) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(AddSQLClauseCondition(C.Text, C.Condition, C.Clause, C.Joiner), C.Out);
  }
  EXPECT_EQ(AddSQLCondition(u"SELECT a FROM t"_qs, u"b=1"_qs), u"SELECT a FROM  t WHERE b=1 "_qs);
}

TEST(SQLSplicer, ReplaceAndGetWhere) {
  const QString Text = u"SELECT a FROM t WHERE b=1 ORDER BY a"_qs;
  // An empty condition removes the whole clause, keyword included, and leaves ORDER BY in place.
  EXPECT_EQ(ReplaceSQLWhere(Text, QString()), u"SELECT a FROM  t ORDER BY  a"_qs);
  EXPECT_EQ(ReplaceSQLWhere(Text, u"c=2"_qs), u"SELECT a FROM  t WHERE c=2  ORDER BY  a"_qs);
  EXPECT_EQ(ReplaceSQLClause(Text, u"b"_qs, stkOrderBy), u"SELECT a FROM  t WHERE  b=1 ORDER BY b "_qs);
  EXPECT_EQ(ReplaceSQLClause(u"SELECT a FROM t GROUP BY a HAVING x>1"_qs, u"y>2"_qs, stkHaving),
            u"SELECT a FROM  t GROUP BY  a\r\nHAVING \r\n y>2 "_qs);
  // An UPDATE comes back untouched although it has a WHERE, and GetWherePart likewise finds
  // nothing in a DELETE. FindSQLClause, tested next, does look into an UPDATE.
  EXPECT_EQ(ReplaceSQLWhere(u"UPDATE t SET a=1 WHERE b=1"_qs, u"c=2"_qs), u"UPDATE t SET a=1 WHERE b=1"_qs);
  EXPECT_EQ(GetWherePart(Text), u" b=1"_qs);
  EXPECT_EQ(GetWherePart(u"DELETE FROM t WHERE b=1"_qs), QString());
}

TEST(SQLSplicer, FindSQLClause) {
  // The quoted word WHERE starts at offset 16 and the real keyword at 23, so a plain text search
  // would stop too early. The body then runs from 28 up to ORDER BY, with the blanks at both ends
  // kept.
  const QString Text = u"UPDATE t SET n='WHERE' WHERE b=2 ORDER BY c"_qs;
  qsizetype Pos, BodyStart;
  QString Body;
  ASSERT_TRUE(FindSQLClause(Text, SQLClauseBit(stkWhere), Pos, Body, BodyStart));
  EXPECT_EQ(Pos, 23);
  EXPECT_EQ(BodyStart, 28);
  EXPECT_EQ(Body, u" b=2 "_qs);
  ASSERT_TRUE(FindSQLClause(Text, SQLClauseBit(stkOrderBy), Pos, Body, BodyStart));
  EXPECT_EQ(Text.mid(Pos, BodyStart - Pos), u"ORDER BY"_qs);
  EXPECT_EQ(Body, u" c"_qs);
  // Nothing of the set: nothing found, unless the end is in the set.
  EXPECT_FALSE(FindSQLClause(Text, SQLClauseBit(stkHaving), Pos, Body, BodyStart));
  // The outputs still hold the ORDER BY result from the search before, so these checks show that a
  // failed search resets them.
  EXPECT_EQ(Pos, -1);
  EXPECT_EQ(BodyStart, -1);
  EXPECT_EQ(Body, QString());
  // The end marker matches when nothing else in the set does, with an empty body at the text's
  // length, 43 here. That gives a caller a place to insert a clause.
  ASSERT_TRUE(FindSQLClause(Text, SQLClauseBit(stkHaving) | SQLClauseBit(stkEnd), Pos, Body, BodyStart));
  EXPECT_EQ(Pos, Text.size());
  EXPECT_EQ(Body, QString());
}

TEST(SQLSubSelects, HasNestedSelect) {
  const struct {
    const char *Text;
    // A second SELECT joined by UNION counts as nested too, while the word inside quotes,
    // backticks or a comment does not. Case, line breaks and comments after the bracket make no
    // difference.
    bool Nested;
  } Cases[] = {
      {"SELECT * FROM t WHERE a = ?", false},
      {"SELECT * FROM t WHERE a in (select b from u where c = ?)", true},
      {"select * from t where a IN(\r\n\tSeLeCt b FROM u)", true},
      {"SELECT * FROM t WHERE EXISTS(/* x */ SELECT 1)", true},
      {"SELECT a FROM t UNION SELECT b FROM u", true},
      {"SELECT ' (select ' FROM t -- (select\n WHERE `(select` = \"select\"", false},
      {"SELECT * FROM t WHERE a = #select#", false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(HasNestedSelect(QString::fromUtf8(C.Text)), C.Nested);
  }
}

} // namespace
