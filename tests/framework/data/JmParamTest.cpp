// Parameters with entered values and empty-value rules: published properties,
// entered texts, type changes, the rules for the editor and for SQL, macros.

#include "framework/data/JSql.h"
#include "framework/data/JSqlParams.h"

#include "platform/classes/PublishedProperty.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <QMetaProperty>

namespace {

// Starts at the first property of TPersistent, so QObject's own objectName is left out. The
// meta-object numbers inherited properties before those of a derived class, so the list has base
// class properties first and then follows declaration order.
QStringList PublishedNames(const QObject &Object) {
  QStringList Names;
  const QMetaObject *Meta = Object.metaObject();
  for (int I = TPersistent::staticMetaObject.propertyOffset(); I < Meta->propertyCount(); ++I)
    Names << QString::fromLatin1(Meta->property(I).name());
  return Names;
}

// Today fixed at 2024-03-07 14:30 for the rules' current date and time.
class FixedClock {
public:
  // SetClock hands back the clock it replaces. FOld keeps it until the destructor puts it back, so
  // the fixed time ends with the scope, also when a failed ASSERT leaves the test early.
  FixedClock() : FOld(SetClock([] { return EncodeDateTime(2024, 3, 7, 14, 30, 0, 0); })) {}
  ~FixedClock() { SetClock(FOld); }

private:
  TClockFunction FOld;
};

TEST(TJmParamPersist, PublishedPropertiesAndStoredRules) {
  TJmParamPersist P;
  // Compares the order as well as the names, so moving a property declaration or adding one breaks
  // this check.
  EXPECT_EQ(PublishedNames(P),
            (QStringList{u"DataType"_qs, u"Precision"_qs, u"NumericScale"_qs, u"Name"_qs, u"ParamType"_qs,
                         u"Size"_qs, u"Value"_qs, u"FieldType"_qs, u"InputValue"_qs, u"IfEditorEmptyValue"_qs,
                         u"IfSQLEmptyValue"_qs, u"ValueEditor"_qs, u"ValueSQL"_qs, u"FilterName"_qs,
                         u"FilterValueKind"_qs}));
  EXPECT_EQ(P.DataType(), ftString);
  EXPECT_EQ(P.ParamType(), ptInput);
  EXPECT_EQ(P.FilterValueKind(), pfvkFilterDownValue);
  // The value and the filter name are set before the table below asks what is stored, so those two
  // rows are checked on a parameter that holds something.
  P.SetInputValue(u"x"_qs);
  P.SetFilterName(u"F"_qs);
  // Value carries the data, while InputValue, ValueEditor and ValueSQL are other readings of it
  // and are not stored. FilterValueKind is left out here because it still has its initial
  // pfvkFilterDownValue.
  const struct {
    const char *Property;
    bool Stored;
  } Cases[] = {{"Value", true},          {"FieldType", false},          {"InputValue", false},
               {"ValueEditor", false},   {"ValueSQL", false},           {"FilterName", true},
               {"FilterValueKind", false}, {"IfEditorEmptyValue", true}, {"IfSQLEmptyValue", true}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Property);
    EXPECT_EQ(IsStoredProperty(&P, C.Property), C.Stored);
  }
  // Moving away from the initial kind is what makes the property stored, so a reader that finds no
  // FilterValueKind can rely on pfvkFilterDownValue.
  P.SetFilterValueKind(pfvkFilterUpValue);
  EXPECT_TRUE(IsStoredProperty(&P, "FilterValueKind"));
  // The same value x reads as 'x' with quotes through ValueSQL and without them through
  // InputValue.
  EXPECT_EQ(P.property("ValueSQL").toString(), u"'x'"_qs);
  EXPECT_EQ(P.property("InputValue").toString(), u"x"_qs);

  // The rules: created with svetValue, which falls back to svetDefault without an own value.
  TEmptyValuesSQL *Rule = P.IfSQLEmptyValue();
  EXPECT_EQ(Rule->Param(), &P);
  EXPECT_EQ(Rule->EmptyType(), svetDefault);
  // The first nine published names come ahead of the rule's own, so mid(9) leaves the three
  // checked here.
  EXPECT_EQ(PublishedNames(*Rule).mid(9), (QStringList{u"EmptyType"_qs, u"EmptyValue"_qs, u"Example"_qs}));
  EXPECT_FALSE(IsStoredProperty(Rule, "EmptyType"));
  EXPECT_FALSE(IsStoredProperty(Rule, "Example"));
  // Giving the rule an own value makes its type read as svetValue, and from then on both the type
  // and the value are stored.
  Rule->SetEmptyValue(u"none"_qs);
  EXPECT_EQ(Rule->EmptyType(), svetValue);
  EXPECT_TRUE(IsStoredProperty(Rule, "EmptyType"));
  EXPECT_TRUE(IsStoredProperty(Rule, "EmptyValue"));
  // The entered text NULL counts as no own value, so the type falls back to svetDefault just as it
  // was before "none" was set.
  Rule->SetEmptyValue(u"NULL"_qs);
  EXPECT_EQ(Rule->EmptyType(), svetDefault);
}

TEST(TJmParamValue, EnteredTexts) {
  // Each row enters one text under one locale. With Polish settings 1.5 and 1,5 both give the
  // number 1.5, and both read back as 1,5. A text that does not fit its type gives Null, which
  // reads back as (NULL).
  const struct {
    const char *Name;
    TFieldType Type;
    QString Input;
    bool Polish;
    Variant Value;   // Null for none
    QString ReadBack; // InputValue afterwards
  } Cases[] = {
      {"integer", ftInteger, u"12"_qs, false, Variant(12LL), u"12"_qs},
      {"integer from abc", ftInteger, u"abc"_qs, false, Null(), u"(NULL)"_qs},
      {"float with a dot under a comma locale", ftFloat, u"1.5"_qs, true, Variant(1.5), u"1,5"_qs},
      {"float with the locale's comma", ftFloat, u"1,5"_qs, true, Variant(1.5), u"1,5"_qs},
      {"float with a dot under a dot locale", ftCurrency, u"2.25"_qs, false, Variant(2.25), u"2.25"_qs},
      {"float from text", ftFloat, u"1.5x"_qs, true, Null(), u"(NULL)"_qs},
      {"date", ftDate, u"2024-01-05"_qs, true, Variant::FromDate(EncodeDate(2024, 1, 5)), u"2024-01-05"_qs},
      {"date from text", ftDate, u"soon"_qs, true, Null(), u"(NULL)"_qs},
      {"NULL in any case", ftString, u"null"_qs, false, Null(), u"(NULL)"_qs},
      {"(NULL)", ftInteger, u"(NULL)"_qs, false, Null(), u"(NULL)"_qs},
      {"empty text stays a text", ftString, QString(), false, Variant(QString()), QString()},
      {"empty typed text is no value", ftInteger, QString(), false, Null(), u"(NULL)"_qs},
      {"boolean keeps the text", ftBoolean, u"True"_qs, false, Variant(u"True"_qs), u"True"_qs},
      {"blob", ftBlob, u"x'y"_qs, false, Variant(u"x'y"_qs), u"x'y"_qs},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Has to be in place before the text is entered and until it is read back, because both
    // parsing and formatting of floats follow the current settings.
    TFormatSettingsScope Scope(C.Polish ? TFormatSettings::Polish() : TFormatSettings::English());
    TJmParamValue P;
    // The type comes before the text because it decides how the text is read: an empty text is a
    // value for ftString but Null for ftInteger.
    P.SetFieldType(C.Type);
    P.SetInputValue(C.Input);
    // A refused text costs the parameter its value but not its type: abc leaves an ftInteger
    // parameter that is Null.
    EXPECT_EQ(P.DataType(), C.Type);
    EXPECT_EQ(VarIsNull(P.Value()), VarIsNull(C.Value));
    if (!VarIsNull(C.Value)) {
      // The variant kind is compared besides the value, so a number kept as text, or an integer of
      // another width than 12LL, does not pass.
      EXPECT_EQ(VarType(P.Value()), VarType(C.Value));
      EXPECT_EQ(P.Value(), C.Value);
    }
    EXPECT_EQ(P.GetInputValue(), C.ReadBack);
  }
}

TEST(TJmParamPersist, FloatEnteredUnderTheCommaLocaleGoesToSQLWithADot) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  TJmParamPersist P;
  P.SetFieldType(ftFloat);
  // The dot is entered although the locale uses a comma. The number is kept as 1.5, so SQL gets
  // the locale-free form and the editor gets 1,5.
  P.SetInputValue(u"1.5"_qs);
  EXPECT_EQ(P.AsFloat(), 1.5);
  EXPECT_EQ(P.BuildValueSQL(), FormatSQLFloat(1.5));
  EXPECT_EQ(P.ValueEditor(), u"1,5"_qs);
}

TEST(TJmParamValue, FieldTypeConvertsTheValue) {
  const struct {
    const char *Name;
    TFieldType From, To;
    Variant Value, Expected; // Expected Null: conversion failed
  } Cases[] = {
      {"text to integer", ftString, ftInteger, Variant(u"12"_qs), Variant(12LL)},
      {"text abc to integer", ftString, ftInteger, Variant(u"abc"_qs), Null()},
      {"integer to text", ftInteger, ftString, Variant(7), Variant(u"7"_qs)},
      {"integer to float", ftInteger, ftFloat, Variant(7), Variant(7.0)},
      {"text to boolean", ftString, ftBoolean, Variant(u"maybe"_qs), Null()},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TJmParamPersist P;
    // The starting type is set first, so the value is in place when the second SetFieldType has to
    // convert it.
    P.SetFieldType(C.From);
    P.SetValue(C.Value);
    // Converts the value already held: the text 12 becomes 12LL, while abc to integer and maybe to
    // boolean end as Null. The new type stays in both cases.
    P.SetFieldType(C.To);
    EXPECT_EQ(P.DataType(), C.To);
    EXPECT_EQ(P.IfSQLEmptyValue()->DataType(), C.To); // the rules follow
    EXPECT_EQ(P.IfEditorEmptyValue()->DataType(), C.To);
    EXPECT_EQ(VarIsNull(P.Value()), VarIsNull(C.Expected));
    if (!VarIsNull(C.Expected)) {
      EXPECT_EQ(P.Value(), C.Expected);
    }
  }
  // Through the published property, as a reader of object text would set it.
  TJmParamPersist P;
  // setProperty returns false when the name is unknown or the value cannot be converted, and the
  // ASSERT then stops the test, since the next check would say nothing.
  ASSERT_TRUE(P.setProperty("FieldType", QVariant::fromValue(ftDate)));
  EXPECT_EQ(P.IfSQLEmptyValue()->DataType(), ftDate);
}

TEST(TJmParamPersist, EmptyValueRules) {
  // The editor texts of the date rules depend on today. With the clock at 2024-03-07 14:30 the
  // current year gives 2024, the current month 3 and the date-time 2024-03-07 14:30:00. SQL gets
  // the server's expressions instead, such as CURRENT_DATE, so those do not depend on the clock.
  FixedClock Clock;
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  // A rule that does not suit the type ends as NULL, such as the current year for a text or an
  // empty string for an integer. Zero for a text is quoted in SQL as '0' but shown as 0 in the
  // editor.
  const struct {
    const char *Name;
    TFieldType Type;
    TValueEmptyType Rule; // the same for the editor and for SQL
    QString Own;          // the rules' own value as entered text
    QString Sql, Editor;  // BuildValueSQL and GetEditorText of the empty parameter
  } Cases[] = {
      {"default text", ftString, svetDefault, {}, u"''"_qs, u""_qs},
      {"default kind none", ftUnknown, svetDefault, {}, u"''"_qs, u""_qs},
      {"default date", ftDate, svetDefault, {}, u"CURRENT_DATE"_qs, u"2024-03-07"_qs},
      {"default date-time", ftDateTime, svetDefault, {}, u"NOW()"_qs, u"2024-03-07 14:30:00"_qs},
      {"default time", ftTime, svetDefault, {}, u"NOW()"_qs, u"2024-03-07 14:30:00"_qs},
      {"default integer", ftInteger, svetDefault, {}, u"0"_qs, u"0"_qs},
      {"default boolean", ftBoolean, svetDefault, {}, u"NULL"_qs, u"NULL"_qs},
      {"default boolean with an own value", ftBoolean, svetDefault, u"1"_qs, u"True"_qs, u"True"_qs},
      {"own text", ftString, svetValue, u"O'Neil"_qs, u"'O''Neil'"_qs, u"O'Neil"_qs},
      {"own integer", ftInteger, svetValue, u"42"_qs, u"42"_qs, u"42"_qs},
      {"own float with a dot", ftFloat, svetValue, u"2.5"_qs, FormatSQLFloat(2.5), u"2,5"_qs},
      {"own date", ftDate, svetValue, u"2020-02-29"_qs, u"'2020-02-29'"_qs, u"2020-02-29"_qs},
      {"svetValue without a value is the default", ftDate, svetValue, {}, u"CURRENT_DATE"_qs, u"2024-03-07"_qs},
      {"empty string for text", ftMemo, svetEmptyString, {}, u"''"_qs, u""_qs},
      {"empty string for a number", ftInteger, svetEmptyString, {}, u"NULL"_qs, u"NULL"_qs},
      {"zero", ftFloat, svetZero, {}, u"0"_qs, u"0"_qs},
      {"zero for a text is quoted", ftString, svetZero, {}, u"'0'"_qs, u"0"_qs},
      {"current date", ftDate, svetCurrentDate, {}, u"CURRENT_DATE"_qs, u"2024-03-07"_qs},
      {"current date for a time", ftTime, svetCurrentDate, {}, u"NULL"_qs, u"NULL"_qs},
      {"current date-time", ftDateTime, svetCurrentDateTime, {}, u"NOW()"_qs, u"2024-03-07 14:30:00"_qs},
      {"current year", ftSmallint, svetCurrentYear, {}, u"YEAR(CURRENT_DATE)"_qs, u"2024"_qs},
      {"current month", ftFloat, svetCurrentMonth, {}, u"MONTH(CURRENT_DATE)"_qs, u"3"_qs},
      {"current year for a text", ftString, svetCurrentYear, {}, u"NULL"_qs, u"NULL"_qs},
      {"NULL", ftString, svetNULL, {}, u"NULL"_qs, u"NULL"_qs},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TJmParamPersist P;
    P.SetFieldType(C.Type);
    for (TJmEmptyValues *Rule :
         {static_cast<TJmEmptyValues *>(P.IfSQLEmptyValue()), static_cast<TJmEmptyValues *>(P.IfEditorEmptyValue())}) {
      // The own value goes in before the type because setting it turns the type into svetValue. In
      // the reverse order the row "default boolean with an own value" would no longer test
      // svetDefault. An empty Own leaves the rule without a value.
      if (!C.Own.isEmpty())
        Rule->SetEmptyValue(C.Own);
      Rule->SetEmptyType(C.Rule);
    }
    // The rules apply to a parameter without a value, so it is made Null before either text is
    // built.
    P.SetNull();
    EXPECT_EQ(P.BuildValueSQL(), C.Sql);
    EXPECT_EQ(P.GetEditorText(), C.Editor);
    // The example of a rule equals the text the empty parameter really yields, so what a user is
    // shown and what is run cannot drift apart.
    EXPECT_EQ(P.IfSQLEmptyValue()->GetExample(), C.Sql);
    EXPECT_EQ(P.IfEditorEmptyValue()->GetExample(), C.Editor);
    // An empty text of a typed parameter is no value either.
    if (ParamIsTyped(P.ValueKind())) {
      P.SetValue(Variant(QString()));
      EXPECT_EQ(P.BuildValueSQL(), C.Sql);
    }
  }
}

TEST(TJmParamPersist, ValuesAsSQLAndForTheEditor) {
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  TJmParamPersist P;
  P.SetFieldType(ftBoolean);
  // A boolean parameter keeps the entered text as it is, so the text is first checked when SQL is
  // built. There it raises EVariantError instead of being written out.
  P.SetInputValue(u"1 OR 1=1"_qs);
  EXPECT_THROW(P.BuildValueSQL(), EVariantError); // never written into SQL as it stands
  P.SetFieldType(ftTime);
  P.SetAsDateTime(EncodeDateTime(2024, 1, 5, 13, 7, 9, 0));
  // The type is set to ftTime again after the value, so SQL gets the time alone: 2024-01-05
  // 13:07:09 becomes '13:07:09'.
  P.SetDataType(ftTime);
  EXPECT_EQ(P.BuildValueSQL(), u"'13:07:09'"_qs);
  bool Quotes = false;
  // The editor gets the time as a date variant, not as formatted text.
  EXPECT_EQ(VarType(P.GetEditorValue(Quotes)), varDate);
  P.SetFieldType(ftString);
  P.SetValue(Variant(u"a\\'"_qs));
  // A text with a backslash is written as a hexadecimal literal: a is 61, the backslash 5C and the
  // quote 27. Its meaning then does not depend on whether the server treats a backslash as an
  // escape. Without a backslash, doubling the quote is enough, as in 'O''Neil'.
  EXPECT_EQ(P.BuildValueSQL(), u"_utf8mb4 X'615C27'"_qs);
  EXPECT_EQ(P.GetEditorText(), u"a\\'"_qs);
}

TEST(TJmParamPersist, AssignCopiesRulesAndFilter) {
  // The collection creates items of the class given here, which is what makes the static_cast of
  // CreateParam and Add below valid.
  TParams Params(nullptr, TCollectionItemClass::Of<TJmParamPersist>());
  auto *Source = static_cast<TJmParamPersist *>(Params.CreateParam(ftInteger, u"N"_qs));
  Source->IfSQLEmptyValue()->SetEmptyValue(u"5"_qs);
  Source->IfEditorEmptyValue()->SetEmptyType(svetZero);
  Source->SetFilterName(u"Year"_qs);
  Source->SetFilterValueKind(pfvkFilterUpValue);
  // Left without a value so that the SQL of the copy has to come from the copied rule, which gives
  // 5.
  Source->SetNull();
  auto *Copy = static_cast<TJmParamPersist *>(Params.Add());
  Copy->Assign(Source);
  EXPECT_EQ(Copy->Name(), u"N"_qs);
  EXPECT_EQ(Copy->DataType(), ftInteger);
  // The two rules are copied separately: the SQL rule arrives with its own value, the editor rule
  // with svetZero.
  EXPECT_EQ(Copy->IfSQLEmptyValue()->EmptyType(), svetValue);
  EXPECT_EQ(Copy->IfEditorEmptyValue()->EmptyType(), svetZero);
  EXPECT_EQ(Copy->FilterName(), u"Year"_qs);
  EXPECT_EQ(Copy->FilterValueKind(), pfvkFilterUpValue);
  EXPECT_EQ(Copy->BuildValueSQL(), u"5"_qs);
  EXPECT_EQ(SubstituteParamMacros(u"n=#N#"_qs, &Params), u"n=5"_qs); // the first of two equal names

  // From a plain parameter: the default rules in its type.
  TParam Plain;
  Plain.SetName(u"D"_qs);
  Plain.SetDataType(ftDate);
  TJmParamPersist FromPlain;
  FromPlain.Assign(&Plain);
  // A new persistent parameter starts as ptInput. Assign overwrites that with the ptUnknown of the
  // plain one, so the source wins over the initial value.
  EXPECT_EQ(FromPlain.ParamType(), ptUnknown);
  EXPECT_EQ(FromPlain.IfSQLEmptyValue()->DataType(), ftDate);
  EXPECT_EQ(FromPlain.BuildValueSQL(), u"CURRENT_DATE"_qs);
}

TEST(SubstituteParamMacro, UsesTheRulesOfAPersistentParameter) {
  TJmParamPersist Day;
  Day.SetName(u"D"_qs);
  Day.SetFieldType(ftDate);
  // Empty with the default rule: the quoted macro becomes the bare CURRENT_DATE.
  EXPECT_EQ(SubstituteParamMacro(u"d='#D#' OR e=\"#d#\" OR f=#D#"_qs, Day),
            u"d=CURRENT_DATE OR e=CURRENT_DATE OR f=CURRENT_DATE"_qs);
  // The changed rule shows in the next substitution without touching the value. NULL replaces the
  // quotes around the macro too, since 'NULL' would be a text.
  Day.IfSQLEmptyValue()->SetEmptyType(svetNULL);
  EXPECT_EQ(SubstituteParamMacro(u"d='#D#'"_qs, Day), u"d=NULL"_qs);
  Day.SetInputValue(u"2024-01-05"_qs);
  // The date brings its own quotes, so those around the macro are taken away with it. Both the
  // quoted and the bare macro end as '2024-01-05' with one pair of quotes.
  EXPECT_EQ(SubstituteParamMacro(u"d='#D#' OR d=#D#"_qs, Day), u"d='2024-01-05' OR d='2024-01-05'"_qs);
}

} // namespace
