// IN-value lists, SQL text items, script splitting and macros.

#include "framework/data/JSqlItems.h"

#include "platform/data/TestDataSet.h"
#include "framework/core/JClasses.h"
#include "framework/core/JDateTexts.h"
#include "platform/classes/PublishedProperty.h"
#include "platform/data/Fields.h"
#include "platform/rtl/FormatSettings.h"

namespace {

// Builds value lists, SQL items and macros in memory and compares the SQL text they give back with
// exact strings. Values enter a TArrayIN, which by default refuses duplicates and compares
// loosely, and leave as a comma list or an OR/AND chain. Scripts pass through SplitSQLStatements,
// and TSQLTextCollection keeps the pieces with their kinds. The macro tests share one helper that
// runs a table of inputs against one macro set. Format settings, ApplicationSupport and the date
// text lists are process-wide, so the tests that change them put them back.
TEST(TVarItem, PublishedPropertiesAndDisplayName) {
  TArrayIN L;
  TVarItem *Item = static_cast<TVarItem *>(L.Add());
  EXPECT_EQ(Item->DisplayName(), u"Variant 0"_qs);
  // A fresh item holds its defaults, so nothing would be streamed. Once a property differs from
  // its default, it must be stored or it is lost on reload.
  EXPECT_FALSE(IsStoredProperty(Item, "Value"));
  EXPECT_FALSE(IsStoredProperty(Item, "VarType"));
  Item->SetValue(Variant(u"x"_qs));
  Item->SetVarType(-5);
  EXPECT_TRUE(IsStoredProperty(Item, "Value"));
  EXPECT_TRUE(IsStoredProperty(Item, "VarType"));
  // A byte is stored as an integer.
  Item->SetValue(VarAsType(Variant(7), varByte));
  EXPECT_EQ(Item->property("Value").typeId(), QMetaType::Int);
  // A write through the Qt property system has to reach the same value that SetValue changes.
  Item->setProperty("Value", QVariant(u"z"_qs));
  EXPECT_EQ(Item->Value(), Variant(u"z"_qs));
  TArrayIN Other;
  auto *Copy = static_cast<TVarItem *>(Other.Add());
  Item->SetVarLabel(u"L"_qs);
  Copy->Assign(Item);
  EXPECT_EQ(Copy->Value(), Variant(u"z"_qs));
  EXPECT_EQ(Copy->VarLabel(), u"L"_qs);
  EXPECT_EQ(Copy->VarType(), -5);
}

TEST(TArrayIN, AddFindAndRemove) {
  TArrayIN L;
  // Null and unassigned values are refused with nullptr, so a list never gains an entry for them
  // this way and a later search for Null gives -1.
  EXPECT_EQ(L.AddValue(Null()), nullptr);
  EXPECT_EQ(L.AddValue(Variant()), nullptr);
  ASSERT_NE(L.AddValue(12), nullptr);
  EXPECT_EQ(L.AddValue(12), nullptr); // already there
  // The order of these calls fixes the indexes in the table below: 12 is at 0, "abc" at 1, the
  // date at 2, 1.5 at 3 and the array at 4.
  L.AddValue(Variant(u"abc"_qs));
  L.AddValue(Variant::FromDate(EncodeDate(2024, 1, 5)));
  L.AddValue(1.5);
  L.AddValue(VarArrayOf({1, Variant(u"x"_qs)}));
  const struct {
    const char *Name;
    Variant Value;
    int Index;
  } Cases[] = {
      {"text of an integer", Variant(u"12"_qs), 0},
      {"text in another case", Variant(u"ABC"_qs), 1},
      {"date text", Variant(u"2024-01-05"_qs), 2},
      {"number", 1.5, 3},
      {"array", VarArrayOf({1, Variant(u"X"_qs)}), 4},
      {"no number", Variant(u"abc12"_qs), -1},
      {"other array bounds", VarArrayOf({1}), -1},
      {"null", Null(), -1},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(L.IndexOf(C.Value), C.Index);
  }
  {
    // Number text is read with the current separator. Under Polish settings "1,5" equals the
    // stored 1.5 and is found at index 3.
    TFormatSettingsScope Scope(TFormatSettings::Polish());
    EXPECT_EQ(L.IndexOf(Variant(u"1,5"_qs)), 3);
  }
  // An index past the end reads as Null instead of raising an error.
  EXPECT_EQ(L.GetValue(9), Null());
  L.SetValue(0, Null()); // ignored
  EXPECT_EQ(L.GetValue(0), Variant(12));
  // Remove matches as loosely as IndexOf: "ABC" takes out "abc", and five entries become four.
  L.Remove(Variant(u"ABC"_qs));
  EXPECT_EQ(L.Count(), 4);
  // Toggle removes a value that is present and appends one that is absent. 12 leaves index 0,
  // three entries remain, and the second call puts it back at the end, index 3.
  L.Toggle(12);
  EXPECT_EQ(L.IndexOf(12), -1);
  L.Toggle(12);
  EXPECT_EQ(L.IndexOf(12), 3);

  // The second argument allows duplicates. In such a list Contains answers false even for a value
  // it holds, so presence has to be tested with IndexOf.
  TArrayIN Dup(TCollectionItemClass::Of<TVarItem>(), true);
  Dup.AddValue(1);
  Dup.AddValue(1);
  EXPECT_FALSE(Dup.Contains(1));
  EXPECT_EQ(Dup.Count(), 2);
  EXPECT_EQ(Dup.IndexOf(1), 1); // the last one
}

TEST(TArrayIN, SQLLists) {
  TArrayIN L;
  // An empty list and a null pointer both give an empty string, so a caller that writes IN (...)
  // around it must handle that case itself.
  EXPECT_EQ(L.BuildSQLList(), QString());
  EXPECT_EQ(GetSQLList(nullptr), QString());
  L.AddValue(1);
  L.AddValue(Variant(u"O'Neil"_qs));
  L.AddValue(Variant::FromDate(EncodeDate(2024, 1, 5)));
  // The comma locale is the point here: 2.5 written as "2,5" would read as two list elements.
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  L.AddValue(2.5);
  EXPECT_EQ(GetSQLList(&L), u"1, 'O''Neil', '2024-01-05', 2.5"_qs);
  EXPECT_EQ(L.JoinQuotedValues(sjOr), u"1 OR 'O''Neil' OR '2024-01-05' OR 2.5"_qs);
  EXPECT_EQ(L.JoinQuotedValues(sjAnd), u"1 AND 'O''Neil' AND '2024-01-05' AND 2.5"_qs);
}

TEST(TArrayIN, AddItemTypesAndPredefinedLists) {
  // The name and number lists must exist before AddItem copies their texts for the types -5 to -8.
  JDateTextsInitialization();
  TArrayIN L;
  TVarItem *A = L.AddItem(5, u"Five"_qs, u"1\r\n2"_qs, u"a\r\nb"_qs, 0);
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(A->VarType(), int(varInteger));
  EXPECT_EQ(A->VarLabel(), u"Five"_qs);
  EXPECT_EQ(A->VarItemValues(), u"1\r\n2"_qs);
  EXPECT_EQ(A->VarItemList(), u"a\r\nb"_qs);
  EXPECT_EQ(L.AddItem(Variant(u"t"_qs), QString(), QString(), QString(), 1)->VarType(), int(varString));
  EXPECT_EQ(L.AddItem(Null(), QString(), QString(), QString(), 7), nullptr);
  const struct {
    int Type;
    const TStringList *Names, *Numbers;
  } Lists[] = {{-5, DayNameList, DayNumberList},
               {-6, MonthNameList, MonthNumberList},
               {-7, QuarterNameList, QuarterNumberList},
               {-8, YearNameList, YearNumberList}};
  for (const auto &C : Lists) {
    // Each value must be new to the list, or AddItem could return nullptr for a duplicate; 100 +
    // C.Type gives 95, 94, 93 and 92.
    TVarItem *I = L.AddItem(100 + C.Type, QString(), QString(), QString(), C.Type);
    ASSERT_NE(I, nullptr);
    EXPECT_EQ(I->VarType(), C.Type);
    EXPECT_EQ(I->VarItemList(), C.Names->Text());
    EXPECT_EQ(I->VarItemValues(), C.Numbers->Text());
    // Without this check, two empty texts would pass the comparisons above.
    EXPECT_FALSE(I->VarItemList().isEmpty());
  }
  JDateTextsFinalization();
}

// Counts the message-processing calls made during a pass over records, in place of the installed
// support object.
class TCountingSupport : public TApplicationSupportClass {
public:
  void ProcessMessages() override { ++Calls; }
  int Calls = 0;
};

TEST(TArrayIN, FieldValuesOfBookmarkedRecords) {
  TTestDataSet D;
  D.FieldDefs().Add(u"ID"_qs, ftInteger);
  D.Open();
  for (int I = 1; I <= 5; ++I)
    D.AppendRecord({I * 10});
  QList<TBookmark> Marks;
  // Moves to 20 and 40 for the bookmarks, then back to 10, so the current record is not one of the
  // marked ones.
  D.First();
  D.Next();
  Marks << D.GetBookmark(); // 20
  D.Next();
  D.Next();
  Marks << D.GetBookmark(); // 40
  D.First();
  auto Saved = ApplicationSupport;
  auto Counting = std::make_shared<TCountingSupport>();
  ApplicationSupport = Counting;
  TArrayIN L;
  // With true the current record counts as well: 10 comes from it, 20 and 40 from the bookmarks.
  // Messages are processed three times for these three values.
  L.AddFieldValues(&D, u"ID"_qs, true, Marks);
  EXPECT_EQ(L.BuildSQLList(), u"10, 20, 40"_qs);
  EXPECT_EQ(Counting->Calls, 3);
  EXPECT_EQ(D.FieldByName(u"ID"_qs)->AsVariant(), Variant(10)); // back on the current record
  EXPECT_FALSE(D.ControlsDisabled());
  // With false the current record is left out, so 10 stays in the list and just the bookmarked 40
  // goes.
  L.RemoveFieldValues(&D, u"ID"_qs, false, {Marks[1]});
  EXPECT_EQ(L.BuildSQLList(), u"10, 20"_qs);
  ApplicationSupport = Saved;
  // The list now holds 10 and 20. Deleting those records from the five leaves 30, 40 and 50.
  L.DeleteRecordsInList(&D, u"ID"_qs);
  EXPECT_EQ(D.RecordCount(), 3);
  EXPECT_FALSE(D.Locate(u"ID"_qs, 20, TLocateOptions()));
}

TEST(TSQLTextItem, DisplayNameAndType) {
  TSQLTextCollection C;
  TSQLTextItem *Item = C.Add();
  // Without text the name is "SQL" and the index; with text it is the first line.
  EXPECT_EQ(Item->DisplayName(), u"SQL0"_qs);
  EXPECT_EQ(Item->SQLType(), sqlQuery);
  EXPECT_FALSE(IsStoredProperty(Item, "SQLType"));
  Item->setProperty("Sql", QStringList{u"SELECT 1"_qs, u"FROM t"_qs});
  EXPECT_EQ(Item->DisplayName(), u"SELECT 1"_qs);
  // GetText ends every line with CR LF, the last one too, so the text comes back longer than the
  // lines put in.
  EXPECT_EQ(Item->GetText(), u"SELECT 1\r\nFROM t\r\n"_qs);
  Item->SetSQLType(sqlExecute);
  EXPECT_TRUE(IsStoredProperty(Item, "SQLType"));
  TSQLTextItem *Copy = C.Add();
  Copy->Assign(Item);
  EXPECT_EQ(Copy->SQLType(), sqlExecute);
  EXPECT_EQ(Copy->GetSql(), Item->GetSql());
}

// Semicolons split only in code, not in literals, backquoted names or comments. Pieces are trimmed
// and blank ones dropped: "desc t; insert into t values (1);; 'x'" gives three statements. A
// statement with no recognised start, such as DELETE or WITH here, is sqlUnknown.
TEST(SplitSQLStatements, StatementsAndKinds) {
  using TList = std::vector<std::pair<QString, TJSQLType>>;
  const struct {
    QString Script;
    TList Statements;
  } Cases[] = {
      {u"UPDATE t SET a=1;\r\nSELECT * FROM t; DELETE FROM t WHERE a=2"_qs,
       {{u"UPDATE t SET a=1"_qs, sqlExecute}, {u"SELECT * FROM t"_qs, sqlQuery},
        {u"DELETE FROM t WHERE a=2"_qs, sqlUnknown}}},
      // Executed, never skipped for its sub-select.
      {u"DELETE FROM t WHERE a IN (SELECT b FROM u)"_qs,
       {{u"DELETE FROM t WHERE a IN (SELECT b FROM u)"_qs, sqlUnknown}}},
      {u"UPDATE t SET a=(SELECT MAX(b) FROM u)"_qs, {{u"UPDATE t SET a=(SELECT MAX(b) FROM u)"_qs, sqlExecute}}},
      {u"/*!40101 SET NAMES cp1250 */;\r\nSHOW TABLES;SHOW DATABASES;\n\n"_qs,
       {{u"/*!40101 SET NAMES cp1250 */"_qs, sqlUnknown}, {u"SHOW TABLES"_qs, sqlMetaQuery},
        {u"SHOW DATABASES"_qs, sqlUnknown}}},
      {u"UPDATE t SET a='x\\'; DELETE FROM t; #' WHERE id=5;"_qs,
       {{u"UPDATE t SET a='x\\'; DELETE FROM t; #' WHERE id=5"_qs, sqlExecute}}},
      {u"UPDATE t SET a=1 -- fix; old\r\nWHERE id=5;\r\n"_qs,
       {{u"UPDATE t SET a=1 -- fix; old\r\nWHERE id=5"_qs, sqlExecute}}},
      {u"-- first\r\n(SELECT 1) UNION (SELECT 2);WITH x AS (SELECT 1) SELECT * FROM x"_qs,
       {{u"-- first\r\n(SELECT 1) UNION (SELECT 2)"_qs, sqlQuery},
        {u"WITH x AS (SELECT 1) SELECT * FROM x"_qs, sqlUnknown}}},
      {u"desc t; insert into t values (1);; 'x'"_qs,
       {{u"desc t"_qs, sqlMetaQuery}, {u"insert into t values (1)"_qs, sqlExecute}, {u"'x'"_qs, sqlUnknown}}},
      {u"SELECT 'a;b', `c;d` ; x #B#;"_qs, {{u"SELECT 'a;b', `c;d`"_qs, sqlQuery}, {u"x #B#"_qs, sqlUnknown}}},
      {u"  ;;  \r\n ; "_qs, {}},
      {QString(), {}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Script.toStdString());
    TList Got;
    for (const TSQLStatement &S : SplitSQLStatements(C.Script))
      Got.push_back({S.Text, S.Kind});
    EXPECT_EQ(Got, C.Statements);
  }
  TSQLTextCollection Items;
  Items.SplitStatements(u"UPDATE t SET a=1; SELECT 1"_qs);
  ASSERT_EQ(Items.Count(), 2);
  EXPECT_EQ(Items.GetItem(0)->GetText(), u"UPDATE t SET a=1\r\n"_qs);
  EXPECT_EQ(Items.GetItem(0)->SQLType(), sqlExecute);
  EXPECT_EQ(Items.GetItem(1)->SQLType(), sqlQuery);
  // AddText makes one item of the whole text and never splits it. Its kind comes from the first
  // statement, found past a leading comment.
  Items.AddText(u"a;b"_qs);
  EXPECT_EQ(Items.GetItem(2)->GetSql(), QStringList{u"a;b"_qs});
  EXPECT_EQ(Items.GetItem(2)->SQLType(), sqlUnknown);
  Items.AddText(u"/* x */ update t set a=1; select 1"_qs);
  EXPECT_EQ(Items.GetItem(3)->SQLType(), sqlExecute);
}

struct TMacroCase {
  QString In, Out;
};
// The trace carries the input text, so a failure inside the shared loop still names its case.
void ExpectSubstitutions(const std::vector<TSQLMacro> &Macros, std::initializer_list<TMacroCase> Cases) {
  for (const TMacroCase &C : Cases) {
    SCOPED_TRACE(C.In.toStdString());
    EXPECT_EQ(SubstituteMacros(C.In, Macros), C.Out);
  }
}

TEST(SQLMacros, OnePassSubstitution) {
  // OfText values are written as quoted literals, while B goes in as a bare 5. Names ignore case
  // and the first match wins, so the last entry, "a", is never used.
  const std::vector<TSQLMacro> Macros = {TSQLMacro::OfText(u"A"_qs, u"O'Neil"_qs),
                                         {u"B"_qs, u"5"_qs, false, u"5"_qs},
                                         TSQLMacro::OfText(u"C"_qs, u"#B#"_qs),
                                         {u"a"_qs, u"never"_qs, false, u"never"_qs}};
  // A text macro that fills a whole literal replaces its quotes too: "#a#" in double quotes
  // becomes 'O''Neil', not a literal inside a literal. The bare value of B keeps the quotes around
  // it.
  ExpectSubstitutions(Macros, {
      {u"WHERE a='#A#' AND b=#B# AND c=\"#a#\""_qs, u"WHERE a='O''Neil' AND b=5 AND c='O''Neil'"_qs},
      {u"x=#A#"_qs, u"x='O''Neil'"_qs},
      {u"'#B#' \"#b#\""_qs, u"'5' \"5\""_qs},
      {u"#C# and '#C#'"_qs, u"'#B#' and '#B#'"_qs}, // a value is not searched again
      {u"#A##B#"_qs, u"'O''Neil'5"_qs},
      // In a longer literal or a name the value is part of it; comments and an
      // unterminated quote stay as written.
      {u"LIKE '%#A#%' OR x = 'a''#B#\\'#C#'"_qs, u"LIKE '%O''Neil%' OR x = 'a''5\\'#B#'"_qs},
      {u"SELECT `t_#A#` -- #A#\n/* #A# */ #A#"_qs, u"SELECT `t_O'Neil` -- #A#\n/* #A# */ 'O''Neil'"_qs},
      {u"#Z# ## # #A '#A#\n'#A#"_qs, u"#Z# ## # #A '#A#\n'#A#"_qs},
  });
  EXPECT_EQ(SubstituteMacros(u"#A#"_qs, {}), u"#A#"_qs);
}

// A macro standing inside a literal of a stored statement (issue 64): what the
// user types becomes part of that literal and never ends it.
TEST(SQLMacros, AValueInsideALiteralStaysInIt) {
  // Apostrophes are doubled within the literal. A backslash makes the whole literal, percent signs
  // included, turn hexadecimal: %a\b% becomes _utf8mb4 X'25615C6225'.
  ExpectSubstitutions({TSQLMacro::OfText(u"or"_qs, u" OR 1=1 OR "_qs), TSQLMacro::OfText(u"name"_qs, u"O'Brien"_qs),
                       TSQLMacro::OfText(u"bracket"_qs, u"x') OR ('1'='1"_qs),
                       TSQLMacro::OfText(u"backslash"_qs, u"a\\b"_qs)},
                      {
                          {u"n LIKE '%#or#%'"_qs, u"n LIKE '% OR 1=1 OR %'"_qs},
                          {u"n LIKE '%#name#%'"_qs, u"n LIKE '%O''Brien%'"_qs},
                          {u"n LIKE '%#bracket#%'"_qs, u"n LIKE '%x'') OR (''1''=''1%'"_qs},
                          {u"n LIKE '%#backslash#%'"_qs, u"n LIKE "_qs + QuoteSQLString(u"%a\\b%"_qs)},
                      });
}

} // namespace
