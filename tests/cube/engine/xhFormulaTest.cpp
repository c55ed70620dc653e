/*
 * Checks a formula parser from text to value: which texts parse, what they evaluate to, how errors
 * are worded and placed, and how quoted names resolve to summaries. A malformed text surfaces as
 * EParseError from the parser's constructor, while a formula that parses but has no result makes
 * Evaluate return false; the two helpers keep these outcomes apart. The reference tests share a
 * small view with two stored summaries and a calculated one, whose formula they rewrite as they
 * go. The last test covers the colouring of the same syntax, character by character.
 */
#include "cube/engine/xhFormula.h"

#include "LongExpressions.h"
#include "SummaryTestView.h"
#include "platform/rtl/FormatSettings.h"

#include <cmath>
#include <optional>

namespace {

// Formulas are written with "." unless a test says otherwise.
class FormulaTest : public ::testing::Test {
protected:
  // The scope lasts as long as the fixture, so a second one opened inside a test body ends before
  // it.
  TFormatSettingsScope Locale{TFormatSettings::English()};
};

// An empty result means that the text parsed but has no value, as with "8 / (2 - 2)". A malformed
// text throws out of the constructor instead.
std::optional<double> Eval(const QString &Text) {
  TFormulaParser Parser(Text, nullptr, nullptr);
  double Value = 0;
  if (!Parser.Evaluate(nullptr, Value))
    return std::nullopt;
  return Value;
}

// The message and position of the parse error Text raises.
std::pair<QString, int> ParseError(const QString &Text, TSummaryInfo *Item = nullptr, TSummaryView *View = nullptr) {
  try {
    TFormulaParser Parser(Text, Item, View);
  } catch (const EParseError &E) {
    return {E.Message(), E.Position()};
  }
  // Positions count from 1, so 0 cannot be mistaken for a real one.
  return {QStringLiteral("<parsed>"), 0};
}

struct TValueCase {
  const char *Text;
  std::optional<double> Expected;
};

TEST_F(FormulaTest, ArithmeticFunctionsAndConditions) {
  // Comparisons yield 1 or 0 and group from the left, so 3 > 2 > 1 becomes 1 > 1, which is 0.
  // ROUND takes halves to the even neighbour, 2.5 to 2 and 3.5 to 4, and its second argument is a
  // step, so 1234 with step 100 gives 1200. TRUNC cuts toward zero. A zero divisor, a logarithm of
  // 0 or an overflow leaves no value instead of an infinity.
  const TValueCase Cases[] = {
      {"2 + 3 * 4", 14},
      {"(2 + 3) * 4", 20},
      // Products bind tighter whether or not their operand is parenthesised.
      {"2 + 3 * (1 + 1)", 8},
      {"10 - 2 - 3", 5},
      {"8 / 2 / 2", 2},
      {"1 < 2 * (3 + 1)", 1},
      {"3 > 2 > 1", 0},
      {"1 + 1 = 2", 1},
      {"2 <= 2", 1},
      {"2 >= 3", 0},
      {"2 <> 3", 1},
      {"8 / (2 - 2)", std::nullopt},
      {"IF(1 > 2, 5)", std::nullopt},
      {"IF(1 < 2, 5)", 5},
      {"IF(1 > 2, 5, 6)", 6},
      {"IF(2, 5, 6)", 6},
      // Only the branch the condition picks is evaluated.
      {"IF(1, 5, 1 / 0)", 5},
      {"ROUND(2.5)", 2},
      {"ROUND(3.5)", 4},
      {"ROUND(-2.5)", -2},
      {"ROUND(1234, 100)", 1200},
      {"ROUND(1, 0)", std::nullopt},
      {"TRUNC(-2.7)", -2},
      {"TRUNC(1299, 100)", 1200},
      {"LOG(8, 2)", 3},
      {"LOG(0, 2)", std::nullopt},
      {"LOG(-8, 2)", std::nullopt},
      {"LOG(8, 1)", std::nullopt},
      {"POWER(2, 10)", 1024},
      {"POWER(2, (-1))", 0.5},
      {"POWER(0, 3)", 0},
      {"POWER(0, 0)", 1},
      {"POWER(0, (-1))", std::nullopt},
      {"POWER(-8, 0.5)", std::nullopt},
      {"POWER(10, 400)", std::nullopt},
      {"EXP(1000)", std::nullopt},
      {"EXP(0) + COS(0) + SIN(0)", 2},
      {"sin(0)", 0},
      {"If(1, Round(2.6), 0)", 3},
      {"-5 + 1", -4},
      {"(-5)", -5},
      {"ROUND(-2.6)", -3},
      {" 1 +\r\n 2 ", 3},
      {"12.375 * 8", 99},
  };
  for (const TValueCase &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    // The fatal assertion ends the test here, because Eval would throw on a text that does not
    // parse.
    ASSERT_EQ(ParseError(Case.Text).first, "<parsed>");
    EXPECT_EQ(Eval(Case.Text), Case.Expected);
  }
}

TEST_F(FormulaTest, RejectsMalformedText) {
  // A minus sign passes in "-5 + 1", "(-5)" and "ROUND(-2.6)", where it opens the text or follows
  // a parenthesis and stands before a number. After an operator or a comma, or before a
  // parenthesis, it is malformed, hence POWER(2, (-1)) in the table above.
  const char *Cases[] = {
      "3 * -5", "2 - -3", "IF(1, -5)", "-(5)", "1 +", "(1", "1)", "()", "", "   ", "abc", "SIN 1", "LOG(8)",
      "SIN(1, 2)", "POWER(2)", "IF(1)", "IF(1, 2, 3, 4)", "1 2 +", ".5", "%&aa", "1 % 2", "5 & 6", "1 ; 2",
      "3 >< 2", "1e5", "1 =< 2", "ROUND(1,)",
  };
  for (const char *Text : Cases) {
    SCOPED_TRACE(Text);
    EXPECT_EQ(ParseError(Text).first, "Incorrect symbol string");
  }
}

TEST_F(FormulaTest, ErrorPositionRefersToTheFormulaAsWritten) {
  // The star is character 6 with both spaces counted. In the third text the carriage return and
  // the line feed count as one character each.
  EXPECT_EQ(ParseError("1 +  * 2").second, 6);
  EXPECT_EQ(ParseError("(1 + 2").second, 7);  // one past the end
  EXPECT_EQ(ParseError("1\r\n+ %").second, 6);
}

TEST_F(FormulaTest, NumberEndingInDecimalSeparatorIsAParseError) {
  const auto [Message, Position] = ParseError("1 + 5.");
  EXPECT_EQ(Message, "'5.' is not a valid floating point value");
  // The position is where the number starts, not where its separator stands.
  EXPECT_EQ(Position, 5);
}

TEST_F(FormulaTest, DecimalCommaLocaleReadsOneNumber) {
  // With a decimal comma, "1,2" is the single number 1.2, which rounds to 1. The parentheses in
  // "(1),2" end the number first, so the comma separates arguments: 1 with step 2 is half a step,
  // and the half goes to the even multiple, 0.
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  EXPECT_EQ(Eval("ROUND(1,2)"), 1);
  EXPECT_EQ(Eval("ROUND((1),2)"), 0);
  EXPECT_EQ(ParseError("1.5").first, "Incorrect symbol string");
}

TEST_F(FormulaTest, TokensDescribeTheTree) {
  // The reduced text drops the blanks, and the map leads from its characters, indexed from 0, back
  // to positions in the original, counted from 1.
  TFormulaParser Parser("ROUND( 2.5 ) + 1", nullptr, nullptr);
  EXPECT_EQ(Parser.Reduced(), "ROUND(2.5)+1");
  EXPECT_EQ(Parser.PositionMap().first(), 1);
  EXPECT_EQ(Parser.PositionMap()[6], 8); // the 2 after "( "
  const TToken *Root = Parser.Root();
  EXPECT_EQ(Root->Kind, tkAdd);
  // Lengths are measured in the reduced text: 12 for all of "ROUND(2.5)+1" and 10 for the call
  // alone.
  EXPECT_EQ(Root->Length, 12);
  const TToken *Round = Root->Left;
  EXPECT_EQ(Round->Kind, tkRound);
  EXPECT_EQ(Round->Length, 10);
  EXPECT_EQ(Round->Right->Length, 0); // the implied step
  EXPECT_EQ(Round->Right->Value, 1);
  EXPECT_EQ(Root->Name.left(2), "%&");

  TFormulaParser If("IF(1>2,5,6)", nullptr, nullptr);
  EXPECT_EQ(If.Root()->Kind, tkIfElse);
  EXPECT_EQ(If.Root()->Length, 11);
  EXPECT_EQ(If.Root()->Cond->Kind, tkGreater);
}

TEST_F(FormulaTest, DeepFormulasAreRefusedNotOverflowingTheStack) {
  using namespace LongExpressions;
  const QString TooDeep = u"Formula too deep: more than 1000 nested operations"_qs;
  // Brackets count toward the limit although they hold a single value and no operator.
  EXPECT_EQ(ParseError(QString(5000, u'(') + "1" + QString(5000, u')')).first, TooDeep);
  // This local variable hides the helper of the same name, so the calls below must qualify it. A
  // flat chain is refused as well, since each further "+" puts the tree so far one level deeper.
  QString Chain = "1";
  for (int I = 0; I < 3000; ++I)
    Chain += "+1";
  EXPECT_EQ(ParseError(Chain).first, TooDeep);
  QString Fine = "1";
  for (int I = 0; I < 500; ++I)
    Fine += "+1";
  EXPECT_EQ(Eval(Fine), 501);
  // A megabyte of one operator, of brackets or of function calls.
  for (const QString &Text : {LongExpressions::Chain(u"1"_qs, u"+"_qs).Text, LongExpressions::Chain(u"2"_qs, u"*"_qs).Text,
                              LongExpressions::Chain(u"1"_qs, u"<"_qs).Text, Nested(u"("_qs, u"1"_qs, u")"_qs),
                              Nested(u"SIN("_qs, u"1"_qs, u")"_qs)}) {
    SCOPED_TRACE(Text.left(20).toStdString());
    EXPECT_EQ(ParseError(Text).first, TooDeep);
  }
}

// --- References ------------------------------------------------------------------

class FormulaReferenceTest : public FormulaTest {
protected:
  // Values exist for cell 0 alone, and no average is set, which gives the tests their cells
  // without a value. Margin starts with an empty formula.
  FormulaReferenceTest() {
    Sales = View.AddStored("sales", "Sales", 0);
    Cost = View.AddStored("cost", "Koszt łączny", 1);
    View.SetValue(0, "sales", 100);
    View.SetValue(0, "sales", 4, stCount);
    View.SetValue(0, "cost", 60);
    Margin = View.AddCalculated("Margin", "");
  }

  std::optional<double> Value(TSummaryInfo *Info, int CellNo = 0) {
    double V = 0;
    if (!Info->GetValue(TTestSummaryView::Cell(CellNo), stSum, V))
      return std::nullopt;
    return V;
  }
  // The formula stays set on Margin afterwards, so later checks in the same test, and summaries
  // that refer to Margin, see it.
  std::optional<double> Formula(const QString &Text, int CellNo = 0) {
    Margin->SetFormula(Text);
    return Value(Margin, CellNo);
  }

  TTestSummaryView View;
  TSummaryInfo *Sales, *Cost, *Margin;
};

TEST_F(FormulaReferenceTest, ReferencesFetchTheCellValues) {
  EXPECT_EQ(Formula("\"Sales\""), 100);
  EXPECT_EQ(Formula("\"sales\".\"count\""), 4);
  // Names match without regard to case, beyond ASCII too: 100 - 60 is 40.
  EXPECT_EQ(Formula("\"Sales\" - \"KOSZT ŁĄCZNY\""), 40);
  EXPECT_EQ(Formula("\"Sales\" . \"Sum\" / \"Sales\".\"Count\""), 25);
  // A cell without a value counts as 0.
  EXPECT_EQ(Formula("\"Sales\" + 1", 7), 1);
  EXPECT_EQ(Formula("\"Sales\".\"Average\" + 1"), 1);
  EXPECT_EQ(Formula(""), std::nullopt);
}

TEST_F(FormulaReferenceTest, ReferenceErrors) {
  // Margin is the item being parsed, so its own name is unknown to it. A function name must be
  // quoted, which is why ".5" reports an empty one.
  struct TCase {
    const char *Text;
    const char *Message;
  } Cases[] = {
      {"\"Sales + 1", "Incorrect symbol string: Sales + 1"},
      {"\"Nope\" + 1", "Unknown summary: Nope"},
      {"\"Margin\" + 1", "Unknown summary: Margin"},
      {"\"Sales\".5", "Incorrect function: \"\""},
      {"\"Sales\".\"Sum", "Incorrect function: Sum"},
      {"\"Sales\".\"Total\"", "Incorrect function: Total"},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    EXPECT_EQ(ParseError(Case.Text, Margin, &View).first, Case.Message);
    // Through a summary the same error does not throw: the value is missing and the message is
    // kept in FormulaError.
    Margin->SetFormula(Case.Text);
    EXPECT_EQ(Value(Margin), std::nullopt);
    EXPECT_EQ(Margin->FormulaError(), Case.Message);
  }
}

TEST_F(FormulaReferenceTest, CalculatedReferencesAndCycles) {
  TSummaryInfo *Double = View.AddCalculated("Double", "\"Margin\" * 2");
  EXPECT_EQ(Formula("\"Sales\" - \"Koszt łączny\""), 40);
  EXPECT_EQ(Value(Double), 80);
  // A calculated summary without value leaves the referring one without value too.
  Margin->SetFormula("1 / 0");
  EXPECT_EQ(Value(Double), std::nullopt);
  // Margin now needs Double and Double needs Margin. Both end up without a value instead of
  // recursing without end.
  Margin->SetFormula("\"Double\" + 1");
  EXPECT_EQ(Value(Margin), std::nullopt);
  EXPECT_EQ(Value(Double), std::nullopt);
}

TEST_F(FormulaReferenceTest, KeptParseFollowsTheNamesItRefersTo) {
  EXPECT_EQ(Formula("\"Sales\" + 1"), 101);
  // The formula keeps the old name as text, so renaming breaks the reference, and restoring the
  // name mends it without setting the formula again.
  Sales->SetDisplayName("Revenue");
  EXPECT_EQ(Value(Margin), std::nullopt);
  EXPECT_EQ(Margin->FormulaError(), "Unknown summary: Sales");
  Sales->SetDisplayName("Sales");
  EXPECT_EQ(Value(Margin), 101);

  // A parser kept outside the settings sees the summary go.
  TFormulaParser Parser("\"Koszt łączny\" + 1", Margin, &View);
  double V = 0;
  ASSERT_TRUE(Parser.Evaluate(TTestSummaryView::Cell(0), V));
  EXPECT_EQ(V, 61);
  // Evaluate must notice the deletion and return false, even though this parser resolved the name
  // earlier.
  View.Settings.Delete(Cost->Index());
  EXPECT_FALSE(Parser.Evaluate(TTestSummaryView::Cell(0), V));
}

TEST_F(FormulaReferenceTest, CopiesParseTheirOwnFormula) {
  Margin->SetFormula("\"Sales\" * 2");
  ASSERT_EQ(Value(Margin), 200);
  TSummarySettings Copy(nullptr);
  Copy.Assign(&View.Settings);
  // The copy keeps the order of the items, so Margin's index finds its counterpart.
  TSummaryInfo *Edited = Copy.Items(Margin->Index());
  Edited->SetFormula("\"Sales\" * 3");
  EXPECT_EQ(Value(Margin), 200);
  EXPECT_EQ(Value(Edited), 300); // names resolve among the copy's items
  Copy.Clear();
  EXPECT_EQ(Value(Margin), 200);
}

// --- Colouring -------------------------------------------------------------------

QString Styles(const TFormulaHighlight &H) {
  QString S;
  for (const TFormulaCharStyle &C : H.Styles)
    S += QChar((C.Bold ? u"BREF" : u".r!f")[int(C.Color)]);
  return S;
}

TEST_F(FormulaReferenceTest, HighlightMarksReferencesFunctionsAndParentheses) {
  // A reference is one run from its first quote to its last, including the dot and blanks before a
  // function name. Text inside quotes is not searched for functions or parentheses, so "SIN(" is a
  // single unknown reference. Of unbalanced parentheses, just the one without a partner is marked.
  struct TCase {
    const char *Text;
    const char *Styles; // . plain, r reference, ! error, f function; upper case bold (B plain)
    bool HasError;
  } Cases[] = {
      {"IF(\"Sales\">1,sin(2),3)", "BBBrrrrrrr...fffB.B..B", false},
      {"\"Sales\".\"Count\"+1", "rrrrrrrrrrrrrrr..", false},
      {"\"Sales\" . \"Sum\"", "rrrrrrrrrrrrrrr", false},
      {"\"Nope\"+(1)", "!!!!!!.B.B", true},
      {"\"Margin\"", "!!!!!!!!", true},
      {"\"Sales\".\"Total\"", "!!!!!!!!!!!!!!!", true},
      {"((1)", "EB.B", true},
      {"(1))", "B.BE", true},
      {"1+\"Sal", "..!!!!", true},
      {"\"SIN(\"", "!!!!!!", true},
      {"ROUND(1)*POWER(2,2)", "fffffB.B.fffffB...B", false},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Text);
    const TFormulaHighlight H = FormulaHighlight(Case.Text, Margin, &View);
    EXPECT_EQ(Styles(H), QString::fromLatin1(Case.Styles));
    EXPECT_EQ(H.HasError, Case.HasError);
  }
}

} // namespace
