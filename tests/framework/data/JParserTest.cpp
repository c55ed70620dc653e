// The expression parser: values and exact messages for a table of expressions,
// the variable and function tables, and the limits of the compiled form.

#include "framework/data/JParser.h"

#include "LongExpressions.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// "I:14" integer, "D:2.5" double, "S:text" string, "B:1"/"B:0" boolean,
// "E:message" an EParseException from compiling or evaluating.
QString Outcome(TJParser &P, const QString &Expr) {
  try {
    P.SetEquation(Expr);
    const Variant V = P.Evaluate();
    switch (V.Type()) {
    case varInt64: return u"I:"_qs + QString::number(V.AsInt64());
    case varDouble: return u"D:"_qs + QString::number(V.AsDouble(), 'g', 12);
    case varBoolean: return V.AsBoolean() ? u"B:1"_qs : u"B:0"_qs;
    case varString: return u"S:"_qs + V.AsString();
    default: return u"?:"_qs + QString::number(V.Type());
    }
  } catch (const EParseException &E) {
    return u"E:"_qs + E.Message();
  }
}

QString Int(long long V) { return u"I:"_qs + QString::number(V); }
QString Dbl(double V) { return u"D:"_qs + QString::number(V, 'g', 12); }

struct TCase {
  const char16_t *Expr;
  QString Expected;
};

TEST(TJParser, ExpressionTable) {
  const QString Syntax = u"E:Błąd składni"_qs;
  const QString Types = u"E:Przestawienie typów"_qs;
  const TCase Cases[] = {
      // Precedence and association, checked against the compiler's own arithmetic.
      {u"2 + 3 * 4", Int(2 + 3 * 4)},
      {u"(2 + 3) * 4", Int((2 + 3) * 4)},
      {u"2 - 3 - 4", Int(2 - 3 - 4)},
      {u"100 / 10 / 4", Dbl(100.0 / 10 / 4)},
      {u"17 % 5 * 2", Int(17 % 5 * 2)},
      {u"1 + 2 = 3", u"B:1"_qs},
      {u"1 < 2 AND 3 < 2", u"B:0"_qs},
      {u"1 < 2 or 3 < 2", u"B:1"_qs},
      {u"TRUE XOR FALSE", u"B:1"_qs},
      {u"true xor TRUE", u"B:0"_qs},
      {u"NOT 1 = 2", u"B:1"_qs},
      {u"NOT 1 = 2 AND FALSE", u"B:0"_qs},
      {u"6 AND 3", Int(6 & 3)},
      // Power and minus.
      {u"-2 ^ 3", Dbl(-8)},
      {u"-2 ^ 2", Dbl(4)},
      {u"2 ^ 3 ^ 2", Dbl(64)},
      {u"2 ^ -1", Dbl(0.5)},
      {u"2 * -3", Int(-6)},
      {u"--3", Int(3)},
      {u"+3", Int(3)},
      {u"- -2.5", Dbl(2.5)},
      // Mixed numbers meet in doubles; "/" divides in doubles.
      {u"3 * 2.5", Dbl(7.5)},
      {u"7 / 2", Dbl(3.5)},
      {u"2 = 2.0", u"B:1"_qs},
      {u"2 = 2.5", u"B:0"_qs},
      {u"2.5 > 2", u"B:1"_qs},
      {u"9223372036854775807 + 1", Dbl(9223372036854775808.0)},
      {u"7.5 % 2", Dbl(1.5)},
      // Division by zero anywhere gives "-".
      {u"1 / 0", u"S:-"_qs},
      {u"5 + 1 / 0 * 3", u"S:-"_qs},
      {u"5 % 0", u"S:-"_qs},
      {u"1.5 / 0.0", u"S:-"_qs},
      {u"IIF(1 / 0 > 1, 1, 2)", u"S:-"_qs},
      // So does any other operation with no finite result: it never shows or sums as a number.
      {u"LN(0)", u"S:-"_qs},
      {u"LN(-1)", u"S:-"_qs},
      {u"SQRT(-1)", u"S:-"_qs},
      {u"SUM(1, SQRT(-4), 2)", u"S:-"_qs},
      {u"LN(0) + 1 > 0", u"S:-"_qs},
      {u"EXP(1000)", u"S:-"_qs},
      {u"0 ^ -1", u"S:-"_qs},
      {u"(-8) ^ 0.5", u"S:-"_qs},
      {u"(-8) ^ (1 / 3) + 1", u"S:-"_qs},
      {u"(-2) ^ 3", Dbl(-8)},
      {u"(-2) ^ -3", Dbl(-0.125)},
      {u"(-2) ^ 0", Dbl(1)},
      {u"10 ^ 400", u"S:-"_qs},
      {u"10 ^ 200 * 10 ^ 200", u"S:-"_qs},
      {u"-(10 ^ 308) - 10 ^ 308", u"S:-"_qs},
      {u"10 ^ 308 * 10 - 10 ^ 308 * 10", u"S:-"_qs},
      {u"10 ^ 300 / 0.000000001", u"S:-"_qs},
      {u"SQRT(0) + LN(EXP(2))", Dbl(2)},
      {u"10 ^ 200 * 10 ^ 100", Dbl(std::pow(10.0, 200) * std::pow(10.0, 100))},
      // Strings: the right operand takes the left one's type.
      {u"'ab' + 'cd'", u"S:abcd"_qs},
      {u"'ab' + 3", u"S:ab3"_qs},
      {u"3 + '4,5'", Dbl(7.5)},
      {u"3 + 'x'", Int(3)},
      {u"'it\\'s'", u"S:it's"_qs},
      {u"\"x\" = 'x'", u"B:1"_qs},
      {u"'b' > 'a'", u"B:1"_qs},
      {u"'a' * 2", Types},
      {u"TRUE + 1", Types},
      {u"-TRUE", Types},
      // LIKE: whole text, any case, wildcard mask.
      {u"'Kowalski' LIKE 'kow*'", u"B:1"_qs},
      {u"'Kowalski' like '?ow*i'", u"B:1"_qs},
      {u"'Kowalski' LIKE 'kow'", u"B:0"_qs},
      {u"'b1' LIKE '[a-c]1'", u"B:1"_qs},
      {u"1 + 1 LIKE '2'", u"B:1"_qs},
      // Functions.
      {u"MAX(3, 9.5, -1)", Dbl(9.5)},
      {u"MIN(3, 9.5, -1)", Int(-1)},
      {u"max('b', 'c', 'a')", u"S:c"_qs},
      {u"SUM(1, 2, 3.5)", Dbl(6.5)},
      {u"SUM(4)", Int(4)},
      {u"AVG(1, 2, 6)", Dbl(3)},
      {u"AVG(1, 2)", Dbl(1.5)},
      {u"IIF(5 > 1, 10, 20)", Int(10)},
      {u"IIF(0, 10, 20)", Int(20)},
      {u"ABS(-4)", Dbl(4)},
      {u"SQRT(16)", Dbl(4)},
      {u"EXP(0) + LN(1)", Dbl(1)},
      {u"SIN(0) + COS(0) + TAN(0)", Dbl(1)},
      {u"sum ( 1 , 2 )", Int(3)},
      {u"MAX()", u"E:Błędne argumenty funkcji \"MAX\""_qs},
      {u"MIN()", u"E:Błędne argumenty funkcji \"MIN\""_qs},
      {u"SUM()", u"E:Błędne argumenty funkcji \"SUM\""_qs},
      {u"AVG()", u"E:Błędne argumenty funkcji \"AVG\""_qs},
      {u"IIF(1, 2)", u"E:Błędne argumenty funkcji \"IIF\""_qs},
      {u"IIF(1, 2, 3, 4)", u"E:Błędne argumenty funkcji \"IIF\""_qs},
      {u"SQRT(1, 2)", u"E:Błędne argumenty funkcji \"SQRT\""_qs},
      {u"sin()", u"E:Błędne argumenty funkcji \"SIN\""_qs},
      {u"NOW(1)", u"E:Błędne argumenty funkcji \"NOW\""_qs},
      {u"Foo(1)", u"E:Nie znaleziono funkcji \"FOO\""_qs},
      // Syntax errors.
      {u"2 +", Syntax},
      {u"2 3", Syntax},
      {u"* 2", Syntax},
      {u"(2 + 3", Syntax},
      {u"2 + 3)", Syntax},
      {u"MAX(1 2)", Syntax},
      {u"MAX(1,", Syntax},
      {u"a NOT b", Syntax},
      {u"2 . 3", Syntax},
      {u"12ab", Syntax},
      {u"[open", Syntax},
      {u"2 >", Syntax},
      // Two-character operators.
      {u"2 >= 2", u"B:1"_qs},
      {u"2 <= 1", u"B:0"_qs},
      {u"2 <> 1", u"B:1"_qs},
      {u"2\r\n+\n3", Int(5)},
      // The empty expression leaves no value.
      {u"", u"E:Błędne oszacowanie"_qs},
  };
  TJParser P;
  for (const TCase &C : Cases) {
    const QString Expr = QString::fromUtf16(C.Expr);
    SCOPED_TRACE(Expr.toStdString());
    EXPECT_EQ(Outcome(P, Expr), C.Expected);
  }
}

TEST(TJParser, NowIsTheCurrentTimeAsText) {
  TJParser P;
  const QString Before = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_qs);
  P.SetEquation(u"NOW()"_qs);
  const QString Now = P.Evaluate().AsString();
  const QString After = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_qs);
  EXPECT_TRUE(Before <= Now && Now <= After) << Now.toStdString();
}

TEST(TJParser, Variables) {
  TJParser P;
  P.SetEquation(u"IIF(a > 1, 10, 20) + [Net value] * qty"_qs);
  // Compiling registers the names it meets, upper-cased, with 0.
  ASSERT_EQ(P.VariableCount(), 3);
  EXPECT_EQ(P.GetVariableName(0), u"A"_qs);
  EXPECT_EQ(P.GetVariableName(1), u"NET VALUE"_qs);
  EXPECT_EQ(P.GetVariableName(2), u"QTY"_qs);
  EXPECT_EQ(P.Evaluate().AsInt64(), 20);
  P.SetVariable(u"A"_qs, Variant(5));
  P.SetVariable(u"net Value"_qs, Variant(2.25));
  P.SetVariable(u"Qty"_qs, Variant(static_cast<short>(3)));
  EXPECT_EQ(P.Evaluate().AsDouble(), 10 + 2.25 * 3);
  // Null keeps an existing value and starts a new one at 0.
  P.SetVariable(u"qty"_qs, Variant::Null());
  EXPECT_EQ(P.GetVariable(u"QTY"_qs).AsInt64(), 3);
  P.SetVariable(u"fresh"_qs, Variant::Null());
  EXPECT_EQ(P.GetVariable(u"FRESH"_qs).Type(), varInt64);
  EXPECT_TRUE(VarIsNull(P.GetVariable(u"unknown"_qs)));
  // Normalised kinds.
  P.SetVariable(u"d"_qs, Variant::FromDate(EncodeDate(2024, 2, 29)));
  EXPECT_EQ(P.GetVariable(u"D"_qs).Type(), varString);
  P.SetVariable(u"c"_qs, Variant(Currency::FromScaled(12500)));
  EXPECT_EQ(P.GetVariable(u"C"_qs).Type(), varDouble);
  P.SetVariable(u"b"_qs, Variant(true));
  EXPECT_EQ(P.GetVariable(u"B"_qs).Type(), varBoolean);
  for (const Variant &Bad : {Variant(), VarArrayOf({Variant(1)})}) {
    try {
      P.SetVariable(u"x"_qs, Bad);
      ADD_FAILURE() << "accepted type " << Bad.Type();
    } catch (const EParseException &E) {
      EXPECT_EQ(E.Message(), u"Przestawienie typów"_qs);
    }
  }
  for (int Index : {-1, P.VariableCount()}) {
    try {
      P.GetVariableName(Index);
      ADD_FAILURE() << Index;
    } catch (const EParseException &E) {
      EXPECT_EQ(E.Message(), u"Błędny indeks zmiennej"_qs);
    }
  }
}

TEST(TJParser, ManyVariablesAllCount) {
  // Aggregates set one variable per field; none may be dropped past the 60th.
  TJParser P;
  QString Expr = u"0"_qs;
  long long Expected = 0;
  for (int I = 0; I < 100; ++I) {
    P.SetVariable(u"V"_qs + QString::number(I), Variant(I));
    Expected += I;
  }
  for (int I = 0; I < 100; I += 2)
    Expr += u" + V"_qs + QString::number(I) + u" + V"_qs + QString::number(I + 1);
  P.SetEquation(Expr);
  EXPECT_EQ(P.VariableCount(), 100);
  EXPECT_EQ(P.Evaluate().AsInt64(), Expected);
}

void Twice(TJParser &P, Variant &Result) {
  P.PopArgCount(u"TWICE"_qs, 1, 1);
  Result = Variant(P.Pop().AsDouble() * 2);
}
void PopsTooMuch(TJParser &P, Variant &Result) {
  P.Pop();
  P.Pop();
  P.Pop();
  Result = Variant(1);
}

TEST(TJParser, RegisteredFunctions) {
  TJParser P;
  EXPECT_EQ(P.FindFunction(u"twice"_qs), nullptr);
  P.SetEquation(u"twice(21)"_qs);
  EXPECT_EQ(Outcome(P, u"twice(21)"_qs), u"E:Nie znaleziono funkcji \"TWICE\""_qs);
  // A function registered after compiling is found when evaluating.
  P.SetEquation(u"twice(21)"_qs);
  P.RegisterFunction(u"Twice"_qs, Twice);
  EXPECT_EQ(P.FindFunction(u"TWICE"_qs), &Twice);
  EXPECT_EQ(P.Evaluate().AsDouble(), 42);
  // An existing name takes a new routine, but not a missing one.
  P.RegisterFunction(u"max"_qs, Twice);
  P.RegisterFunction(u"max"_qs, nullptr);
  EXPECT_EQ(Outcome(P, u"MAX(4)"_qs), Dbl(8));
  P.RegisterFunction(u"pop3"_qs, PopsTooMuch);
  EXPECT_EQ(Outcome(P, u"pop3()"_qs), u"E:Pusty stos"_qs);
  // The table holds 20 functions: the 13 built in and 7 more.
  for (int I = 0; I < 10; ++I)
    P.RegisterFunction(u"F"_qs + QString::number(I), Twice);
  EXPECT_NE(P.FindFunction(u"F4"_qs), nullptr);
  EXPECT_EQ(P.FindFunction(u"F5"_qs), nullptr);
}

TEST(TJParser, Limits) {
  TJParser P;
  // 301 tokens compile; one more is a syntax error that leaves nothing compiled.
  QString Sum = u"1"_qs;
  for (int I = 0; I < 150; ++I)
    Sum += u"+1"_qs;
  EXPECT_EQ(Outcome(P, Sum), Int(151));
  EXPECT_EQ(P.TokenCount(), 301);
  EXPECT_EQ(Outcome(P, Sum + u"+1"_qs), u"E:Błąd składni"_qs);
  EXPECT_EQ(P.TokenCount(), 0);
  EXPECT_EQ(P.Equation(), Sum + u"+1"_qs);
  // Deep brackets and long prefix chains fail cleanly instead of exhausting the stack.
  EXPECT_EQ(Outcome(P, QString(100000, u'(') + u"1"_qs + QString(100000, u')')), u"E:Błąd składni"_qs);
  EXPECT_EQ(Outcome(P, QString(100000, u'-') + u"1"_qs), u"E:Błąd składni"_qs);
  EXPECT_EQ(Outcome(P, QString(200, u'(') + u"1"_qs + QString(200, u')')), Int(1));
  // The stack holds 300 values: a call with 299 arguments plus its count fits.
  QString Args = u"SUM(1"_qs;
  for (int I = 1; I < 299; ++I)
    Args += u",1"_qs;
  EXPECT_EQ(Outcome(P, Args + u")"_qs), Int(299));
}

// A megabyte of one operator, of brackets or of signs: a syntax error at once (an
// expression holds at most 301 tokens), the compiled expression left empty.
TEST(TJParser, MegabyteExpressionsFailCleanly) {
  using namespace LongExpressions;
  const QString Cases[] = {
      Chain(u"1"_qs, u"+"_qs).Text,
      Chain(u"QTY"_qs, u" * "_qs).Text,
      Chain(u"1"_qs, u" OR "_qs).Text,
      Nested(u"("_qs, u"1"_qs, u")"_qs),
      Nested(u"-"_qs, u"1"_qs, QString()),
      Nested(u"NOT "_qs, u"1"_qs, QString()),
      u"SUM("_qs + Chain(u"1"_qs, u","_qs).Text + u")"_qs,
  };
  TJParser P;
  for (const QString &Text : Cases) {
    SCOPED_TRACE(Text.left(20).toStdString());
    EXPECT_EQ(Outcome(P, Text), u"E:Błąd składni"_qs);
    EXPECT_EQ(P.TokenCount(), 0);
  }
}

TEST(TJParser, CompiledTokens) {
  TJParser P;
  P.SetEquation(u"max(x, 1.5) > 'a' OR NOT true"_qs);
  const TParserTokenKind Kinds[] = {TParserTokenKind::ptkVariable, TParserTokenKind::ptkFloat,
                                    TParserTokenKind::ptkInteger,  TParserTokenKind::ptkFunction,
                                    TParserTokenKind::ptkString,   TParserTokenKind::ptkOperator,
                                    TParserTokenKind::ptkBoolean,  TParserTokenKind::ptkOperator,
                                    TParserTokenKind::ptkOperator};
  ASSERT_EQ(P.TokenCount(), int(std::size(Kinds)));
  for (int I = 0; I < P.TokenCount(); ++I)
    EXPECT_EQ(P.TokenKind(I), Kinds[I]) << I;
  EXPECT_EQ(P.TokenValue(3).AsString(), u"MAX"_qs);
  EXPECT_EQ(P.TokenValue(2).AsInt64(), 2);
}

// The numeric form against the variant form: with the variables set to the
// same numbers, EvaluateNumbers fails exactly where Evaluate gives "-", and
// otherwise gives the same kind (integer or double) and the same bits.
void ExpectBothWaysAgree(TJParser &P, const std::vector<Variant> &Values) {
  std::vector<TParserNumber> Numbers;
  for (int I = 0; I < P.VariableCount(); ++I) {
    const Variant &V = Values[size_t(I) % Values.size()];
    P.SetVariableAt(I, V);
    Numbers.push_back(V.Type() == varDouble ? TParserNumber::Double(V.AsDouble()) : TParserNumber::Integer(V.AsInt64()));
  }
  const Variant Expected = P.Evaluate();
  TParserNumber N;
  if (!P.EvaluateNumbers(Numbers.data(), N)) {
    EXPECT_EQ(Expected.Type(), varString);
    EXPECT_EQ(Expected.AsString(), u"-"_qs);
    return;
  }
  if (N.IsInt) {
    ASSERT_EQ(Expected.Type(), varInt64) << N.Int;
    EXPECT_EQ(Expected.AsInt64(), N.Int);
  } else {
    ASSERT_EQ(Expected.Type(), varDouble) << N.Dbl;
    const double E = Expected.AsDouble();
    EXPECT_TRUE(std::memcmp(&E, &N.Dbl, sizeof E) == 0 || (std::isnan(E) && std::isnan(N.Dbl))) << E << " " << N.Dbl;
  }
}

std::vector<std::vector<Variant>> ValueGrid() {
  const Variant Values[] = {Variant(0LL), Variant(3LL), Variant(-7LL), Variant(2.5), Variant(-0.5), Variant(0.0),
                            Variant(static_cast<long long>(std::numeric_limits<int64_t>::max())),
                            Variant(static_cast<long long>(std::numeric_limits<int64_t>::min())), Variant(1e300)};
  std::vector<std::vector<Variant>> Grid;
  for (const Variant &A : Values)
    for (const Variant &B : Values)
      for (const Variant &C : Values)
        Grid.push_back({A, B, C});
  return Grid;
}

// A power in both forms against the library's own: a number where it has a
// finite real result, else "-" (a negative base to a fraction, 0 to a negative).
TEST(TJParser, PowerMatchesLibraryPower) {
  const double Bases[] = {-8, -2, -0.5, 0, 0.5, 2, 10};
  const double Exponents[] = {-3, -2, -1, -0.5, 0, 0.5, 1.0 / 3, 2, 3, 7, 400};
  TJParser P;
  P.SetEquation(u"A ^ B"_qs);
  ASSERT_TRUE(P.IsNumeric());
  for (double B : Bases)
    for (double E : Exponents) {
      SCOPED_TRACE(std::to_string(B) + " ^ " + std::to_string(E));
      P.SetVariableAt(0, Variant(B));
      P.SetVariableAt(1, Variant(E));
      const double Reference = std::pow(B, E);
      const Variant V = P.Evaluate();
      const TParserNumber Numbers[] = {TParserNumber::Double(B), TParserNumber::Double(E)};
      TParserNumber N;
      const bool HasNumber = P.EvaluateNumbers(Numbers, N);
      if (std::isfinite(Reference)) {
        ASSERT_EQ(V.Type(), varDouble) << V.AsString().toStdString();
        EXPECT_EQ(V.AsDouble(), Reference);
        ASSERT_TRUE(HasNumber);
        EXPECT_EQ(N.AsDouble(), Reference);
      } else {
        EXPECT_EQ(V.AsString(), u"-"_qs);
        EXPECT_FALSE(HasNumber);
      }
    }
}

TEST(TJParser, NumericFormAgreesWithVariants) {
  const struct {
    const char16_t *Expr;
    bool Numeric;
  } Cases[] = {
      {u"A", true},
      {u"A + B - C", true},
      {u"A * B", true},
      {u"A / C", true},
      {u"A % C", true},
      {u"B % C - A % 2.5", true},
      {u"-A", true},
      {u"-(A * B) + --C", true},
      {u"A ^ B", true},
      {u"-A ^ 3 + 2 ^ -C", true},
      {u"SUM(A)", true},
      {u"SUM(A, B, C, 9223372036854775807)", true},
      {u"AVG(A, C)", true},
      {u"avg(A)", true},
      {u"MIN(A, B, C)", true},
      {u"MAX(B, A, 0)", true},
      {u"MAX(SQRT(B), 1) + MIN(LN(C), A)", true},
      {u"ABS(B - A) + SIN(A) + COS(B) * TAN(C) - EXP(C)", true},
      {u"9223372036854775807 + A", true},
      {u"A * 4611686018427387904 - C", true},
      {u"2.5 * (A + 1) / (C - 1)", true},
      {u"1 / 0 + A", true},
      {u"B + 1 / (A - A)", true},
      {u"", false},
      {u"A > 1", false},
      {u"A = B", false},
      {u"IIF(A > 1, A, B)", false},
      {u"'a' + A", false},
      {u"TRUE", false},
      {u"NOT A", false},
      {u"A AND B", false},
      {u"A LIKE 'x'", false},
      {u"NOW()", false},
      {u"SUM()", false},
      {u"SIN(A, B)", false},
      {u"TWICE(A)", false},
  };
  const auto Grid = ValueGrid();
  for (const auto &C : Cases) {
    SCOPED_TRACE(QString::fromUtf16(C.Expr).toStdString());
    TJParser P;
    try {
      P.SetEquation(QString::fromUtf16(C.Expr));
    } catch (const EParseException &) {
    }
    ASSERT_EQ(P.IsNumeric(), C.Numeric);
    if (!C.Numeric)
      continue;
    for (const auto &Values : Grid) {
      ExpectBothWaysAgree(P, Values);
      if (HasFailure())
        return;
    }
  }
  // A replaced built-in is no longer computed by the numeric form, and a new
  // routine under another name does not make a call numeric.
  TJParser P;
  P.SetEquation(u"AVG(A, 2)"_qs);
  EXPECT_TRUE(P.IsNumeric());
  P.RegisterFunction(u"avg"_qs, Twice);
  EXPECT_FALSE(P.IsNumeric());
  P.SetEquation(u"TWICE(A)"_qs);
  P.RegisterFunction(u"TWICE"_qs, Twice);
  EXPECT_FALSE(P.IsNumeric());
  // The stack limit: a call with 299 arguments fits with its count, 300 do not.
  QString Args = u"SUM(A"_qs;
  for (int I = 1; I < 299; ++I)
    Args += u",1"_qs;
  P.SetEquation(Args + u")"_qs);
  EXPECT_TRUE(P.IsNumeric());
  ExpectBothWaysAgree(P, {Variant(5LL)});
}

// Random expressions of the numeric form's operators, functions, literals and
// variables, each checked both ways over random numbers.
class TNumericExpressions {
public:
  explicit TNumericExpressions(unsigned Seed) : Rng(Seed) {}
  QString Next(int Depth = 0) {
    const unsigned Pick = Depth > 4 ? Rng() % 3 : Rng() % 12;
    switch (Pick) {
    case 0: return QString(QChar(u'A' + int(Rng() % 3)));
    case 1: return QString::number(int(Rng() % 5));
    case 2: return u"2.5"_qs;
    case 3: return u"-"_qs + Next(Depth + 1);
    case 4: case 5: case 6: case 7: {
      static const char16_t *const Ops[] = {u" + ", u" - ", u" * ", u" / ", u" % ", u" ^ "};
      return u"("_qs + Next(Depth + 1) + QString::fromUtf16(Ops[Rng() % std::size(Ops)]) + Next(Depth + 1) + u")"_qs;
    }
    default: {
      static const char16_t *const Functions[] = {u"SUM", u"AVG", u"MIN", u"MAX", u"ABS", u"SQRT", u"LN", u"EXP"};
      const int F = int(Rng() % std::size(Functions));
      const int Count = F < 4 ? 1 + int(Rng() % 3) : 1;
      QString Call = QString::fromUtf16(Functions[F]) + u"("_qs;
      for (int I = 0; I < Count; ++I)
        Call += (I ? u", "_qs : QString()) + Next(Depth + 1);
      return Call + u")"_qs;
    }
    }
  }
  Variant Value() {
    switch (Rng() % 4) {
    case 0: return Variant(static_cast<long long>(Rng() % 7) - 3);
    case 1: return Variant(static_cast<long long>(std::numeric_limits<int64_t>::max() - int64_t(Rng() % 3)));
    case 2: return Variant(double(int(Rng() % 9) - 4) / 4);
    default: return Variant(std::ldexp(double(Rng() % 1000), int(Rng() % 80)));
    }
  }

private:
  std::mt19937 Rng;
};

TEST(TJParser, RandomNumericExpressionsAgreeWithVariants) {
  TNumericExpressions Gen(20261213);
  int Failures = 0;
  for (int Round = 0; Round < 3000; ++Round) {
    const QString Expr = Gen.Next();
    SCOPED_TRACE(Expr.toStdString());
    TJParser P;
    P.SetEquation(Expr);
    ASSERT_TRUE(P.IsNumeric());
    for (int I = 0; I < 8; ++I) {
      ExpectBothWaysAgree(P, {Gen.Value(), Gen.Value(), Gen.Value()});
      if (HasFailure() && ++Failures > 3)
        return;
    }
  }
}

} // namespace

