// Parameter value rules, macros from parameters and the executor's splitting.

#include "framework/data/JSqlExecutor.h"
#include "framework/data/JSqlParams.h"

#include "platform/rtl/FormatSettings.h"

namespace {

// Follows a parameter from its field type to finished SQL. ParamValueKind turns the type into a
// kind, the kind decides about quotes, BuildParamValueSQL writes the value, and the macro
// functions put that text in place of #name#. The executor test has no connection, so it covers
// splitting and the -1 result.
TEST(ParamValueKind, KindsQuotesAndTyping) {
  // Quotes and Typed are independent: dates and times have both. ftUnknown falls to pvkNone, which
  // still needs quotes, so a value of unknown type is written as text and not as code.
  const struct {
    TFieldType Type;
    TParamValueKind Kind;
    bool Quotes, Typed;
  } Cases[] = {
      {ftUnknown, pvkNone, true, false},     {ftDataSet, pvkNone, true, false},
      {ftString, pvkText, true, false},      {ftGuid, pvkText, true, false},
      {ftMemo, pvkMemo, true, false},        {ftOraClob, pvkMemo, true, false},
      {ftWideMemo, pvkMemo, true, false},
      {ftInteger, pvkInteger, false, true},  {ftLargeint, pvkInteger, false, true},
      {ftAutoInc, pvkInteger, false, true},  {ftBCD, pvkFloat, false, true},
      {ftCurrency, pvkFloat, false, true},   {ftDate, pvkDate, true, true},
      {ftTime, pvkTime, true, true},         {ftTimeStamp, pvkDateTime, true, true},
      {ftBoolean, pvkBoolean, false, true},  {ftTypedBinary, pvkBlob, true, false},
      {ftGraphic, pvkGraphic, true, false},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(int(C.Type));
    EXPECT_EQ(ParamValueKind(C.Type), C.Kind);
    EXPECT_EQ(ParamNeedsQuotes(C.Kind), C.Quotes);
    EXPECT_EQ(ParamIsTyped(C.Kind), C.Typed);
  }
}

// The caller owns the parameter. The default name serves tests that build a value and substitute
// nothing.
std::unique_ptr<TParam> Make(TFieldType Type, const Variant &Value, const QString &Name = u"P"_qs) {
  auto P = std::make_unique<TParam>();
  P->SetName(Name);
  P->SetDataType(Type);
  P->SetValue(Value);
  return P;
}

TEST(BuildParamValueSQL, ValuesAndEmptyValues) {
  // Values must come out in SQL form whatever the locale; with a decimal comma, 1.5 would end as
  // two values.
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  // One moment serves three types: ftDate drops the time, ftTime drops the date and ftDateTime
  // keeps both.
  const TDateTime D = EncodeDateTime(2024, 1, 5, 13, 7, 9, 0);
  // An empty value still gives valid SQL: 0 for numbers, CURRENT_DATE or NOW() for dates and
  // times, '' for text and NULL for a boolean. Empty text in a float counts as empty too.
  const struct {
    const char *Name;
    TFieldType Type;
    Variant Value;
    QString Sql;
  } Cases[] = {
      {"integer", ftInteger, 12, u"12"_qs},
      {"empty integer", ftInteger, Null(), u"0"_qs},
      {"float in a comma locale", ftFloat, 1.5, u"1.5"_qs},
      {"float as empty text", ftFloat, Variant(QString()), u"0"_qs},
      {"date", ftDate, Variant::FromDate(D), u"'2024-01-05'"_qs},
      {"empty date", ftDate, Null(), u"CURRENT_DATE"_qs},
      {"time without a base date", ftTime, Variant::FromDate(D), u"'13:07:09'"_qs},
      {"empty time", ftTime, Null(), u"NOW()"_qs},
      {"date-time", ftDateTime, Variant::FromDate(D), u"'2024-01-05 13:07:09'"_qs},
      {"text", ftString, Variant(u"O'Neil"_qs), u"'O''Neil'"_qs},
      {"backslash", ftString, Variant(u"a\\'"_qs), u"_utf8mb4 X'615C27'"_qs},
      {"empty text", ftString, Null(), u"''"_qs},
      {"kind none is text", ftUnknown, Variant(u"1; DROP TABLE t"_qs), u"'1; DROP TABLE t'"_qs},
      {"boolean", ftBoolean, true, u"True"_qs},
      {"boolean from text", ftBoolean, Variant(u"0"_qs), u"False"_qs},
      {"empty boolean", ftBoolean, Null(), u"NULL"_qs},
      {"blob", ftBlob, Variant(u"x'y"_qs), u"'x''y'"_qs},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(BuildParamValueSQL(*Make(C.Type, C.Value)), C.Sql);
  }
  // A boolean parameter never writes arbitrary text into SQL.
  EXPECT_THROW(BuildParamValueSQL(*Make(ftBoolean, Variant(u"1 OR 1=1"_qs))), EVariantError);
}

TEST(SubstituteParamMacros, QuotedFormsAndOnePass) {
  const auto Name = Make(ftString, Variant(u"O'Neil"_qs), u"N"_qs);
  EXPECT_EQ(SubstituteParamMacro(u"WHERE n='#N#' OR m=#n# OR k=\"#N#\""_qs, *Name),
            u"WHERE n='O''Neil' OR m='O''Neil' OR k='O''Neil'"_qs);
  // A null date becomes an expression, so the quotes around the macro must go with it; '#D#' would
  // otherwise send the word CURRENT_DATE as text.
  const auto Day = Make(ftDate, Null(), u"D"_qs);
  EXPECT_EQ(SubstituteParamMacro(u"d='#D#' AND e=#D#"_qs, *Day), u"d=CURRENT_DATE AND e=CURRENT_DATE"_qs);
  // A number is written bare, and quotes already around the macro stay: '#I#' gives '5'.
  const auto Count = Make(ftInteger, 5, u"I"_qs);
  EXPECT_EQ(SubstituteParamMacro(u"'#I#' #I#"_qs, *Count), u"'5' 5"_qs);

  TParams Params;
  // A's value looks like the macro B. Replacing parameters one after another would turn it into 7;
  // a single pass keeps it as '#B#'.
  Params.CreateParam(ftString, u"A"_qs)->SetValue(Variant(u"#B#"_qs));
  Params.CreateParam(ftInteger, u"B"_qs)->SetValue(7);
  EXPECT_EQ(SubstituteParamMacros(u"#A# #B# '#a#'"_qs, &Params), u"'#B#' 7 '#B#'"_qs);
  EXPECT_EQ(SubstituteParamMacros(u"#A#"_qs, nullptr), u"#A#"_qs);
}

TEST(TSQLStatementExecutor, SplitsAndNeedsAConnection) {
  TSQLStatementExecutor E;
  EXPECT_TRUE(E.Split);
  // The text is split before the missing connection ends the call with -1, so the statements can
  // still be inspected.
  EXPECT_EQ(E.ExecuteText(nullptr, u"UPDATE t SET a=1; SELECT 1; DELETE FROM t"_qs), -1);
  ASSERT_EQ(E.Statements().Count(), 3);
  EXPECT_EQ(E.Statements().GetItem(1)->SQLType(), sqlQuery);
  // Split is read when the statements are prepared. Preparing again replaces the earlier three
  // items with one, whose kind comes from the leading UPDATE.
  E.Split = false;
  E.PrepareStatements();
  ASSERT_EQ(E.Statements().Count(), 1);
  EXPECT_EQ(E.Statements().GetItem(0)->SQLType(), sqlExecute); // the whole text, still executed
  E.Text.clear();
  E.PrepareStatements(); // nothing for an empty text
  EXPECT_EQ(E.Statements().Count(), 1);
  EXPECT_EQ(TSQLStatementExecutor::ExecuteScript(nullptr, u"SELECT 1"_qs, nullptr, nullptr), -1);
}

} // namespace
