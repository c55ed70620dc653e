// The formula evaluator against python3's arithmetic on random well-formed
// formulas: numbers, + - * /, parentheses, a minus on a number where the language
// allows it, at most one comparison, and every function mapped one to one. Each
// formula is written twice from one random tree: in the formula language and as
// a Python expression in the same order, without added parentheses, so that
// Python's own precedence groups it; its values check every step for a finite
// result.

#include "cube/engine/xhFormula.h"
#include "platform/rtl/FormatSettings.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cmath>
#include <random>

namespace {

// Python side: F checks each operation for a finite result; comparisons give
// 1 or 0; IF takes its branches unevaluated.
const char *OracleScript = R"PY(
import math, sys
class NoValue(Exception): pass
def chk(x):
    if isinstance(x, complex) or not math.isfinite(x): raise NoValue()
    return F(x)
class F(float):
    def __add__(a, b): return chk(float(a) + float(b))
    def __sub__(a, b): return chk(float(a) - float(b))
    def __mul__(a, b): return chk(float(a) * float(b))
    def __truediv__(a, b): return chk(float(a) / float(b))
    def __neg__(a): return F(-float(a))
    def __lt__(a, b): return F(1.0 if float(a) < float(b) else 0.0)
    def __gt__(a, b): return F(1.0 if float(a) > float(b) else 0.0)
    def __le__(a, b): return F(1.0 if float(a) <= float(b) else 0.0)
    def __ge__(a, b): return F(1.0 if float(a) >= float(b) else 0.0)
    def __eq__(a, b): return F(1.0 if float(a) == float(b) else 0.0)
    def __ne__(a, b): return F(1.0 if float(a) != float(b) else 0.0)
    __hash__ = float.__hash__
def SIN(a): return chk(math.sin(a))
def COS(a): return chk(math.cos(a))
def EXP(a): return chk(math.exp(a))
def LOG(a, b): return chk(math.log2(a) / math.log2(b))
def POWER(a, b): return chk(math.pow(a, b))
def ROUND(a, s=F(1.0)): return chk(float(round(float(a) / float(s))) * float(s))
def TRUNC(a, s=F(1.0)): return chk(float(math.trunc(float(a) / float(s))) * float(s))
def IF(c, a, b=None):
    if float(c) == 1.0: return a()
    if b is None: raise NoValue()
    return b()
for line in sys.stdin:
    try:
        out = repr(float(eval(line)))
    except (NoValue, ZeroDivisionError, ValueError, OverflowError):
        out = "none"
    print(out)
)PY";

// Both texts have to grow together: a step that adds to one without the other would compare two
// different formulas.
struct TPair {
  QString Formula;
  QString Python;
};

// Writes random formulas with both spellings.
class TFormulaGenerator {
public:
  // The fixed seed repeats the same formulas from run to run. The standard leaves the algorithm of
  // uniform_int_distribution open, so another standard library may draw others.
  explicit TFormulaGenerator(uint32_t Seed) : FRandom(Seed) {}

  // The flag is cleared for each formula; otherwise the first comparison drawn would bar
  // comparisons from all later formulas. Depth 3 bounds the nesting.
  TPair Next() {
    FComparisonUsed = false;
    return Expression(3, true);
  }

private:
  // Gives 0 to N - 1, so N must be at least 1. Chance(30) is true for the draws 0 to 29.
  int Pick(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }
  bool Chance(int Percent) { return Pick(100) < Percent; }

  // Blanks are sprinkled in: the parser must ignore them.
  QString Blank() { return Chance(30) ? QStringLiteral(" ") : QString(); }

  // Zero can be drawn, so divisions by zero occur and test the case without a value. In the
  // decimal branch a draw of 12345 with two decimals gives 123.45.
  TPair Number(bool MayBeNegative) {
    QString Text;
    switch (Pick(4)) {
    case 0: Text = QString::number(1 + Pick(3)); break;
    case 1: Text = QString::number(Pick(21)); break;
    case 2: Text = QString::number(Pick(2001)); break;
    default: {
      const int Decimals = 1 + Pick(3);
      Text = QString::number(Pick(100000) / std::pow(10.0, Decimals), 'f', Decimals);
    }
    }
    // The minus goes inside F(...), as in F(-3), so in Python it belongs to the number alone. The
    // wrapper also makes Python use the checked operators of F instead of plain arithmetic.
    if (MayBeNegative && Chance(25))
      Text.prepend(u'-');
    return {Text, QStringLiteral("F(%1)").arg(Text)};
  }

  // An expression; AfterOpen: it starts the formula or follows "(" directly.
  TPair Expression(int Depth, bool AfterOpen) {
    TPair Left = Sum(Depth, AfterOpen);
    // The flag is tested after the left side is drawn, which may have used it up, and set before
    // the right side is drawn. So Python never sees a chain such as a < b < c, which it would read
    // as two comparisons joined by "and".
    if (!FComparisonUsed && Chance(15)) {
      FComparisonUsed = true;
      // The two arrays run in parallel: one index picks the same operator in both spellings.
      static const char *Formula[] = {"<", ">", "=", "<=", ">=", "<>"};
      static const char *Python[] = {"<", ">", "==", "<=", ">=", "!="};
      const int Op = Pick(6);
      const TPair Right = Sum(Depth, false);
      Left.Formula += Blank() + Formula[Op] + Blank() + Right.Formula;
      Left.Python = QStringLiteral("%1 %2 %3").arg(Left.Python, Python[Op], Right.Python);
    }
    return Left;
  }

  TPair Sum(int Depth, bool AfterOpen) {
    TPair Left = Product(Depth, AfterOpen);
    // At depth 3 or 2 one is subtracted from the draw, giving -1, 0 or 1, so a second term comes
    // in one of three cases. At depth 1 or 0 there are up to two more terms.
    for (int Terms = Pick(3) - Depth / 2; Terms > 0; --Terms) {
      const QString Op = Chance(50) ? "+" : "-";
      // False keeps a minus from directly following an operator. Only the leftmost operand
      // inherits AfterOpen.
      const TPair Right = Product(Depth, false);
      Left.Formula += Blank() + Op + Blank() + Right.Formula;
      Left.Python = QStringLiteral("%1 %2 %3").arg(Left.Python, Op, Right.Python);
    }
    return Left;
  }

  TPair Product(int Depth, bool AfterOpen) {
    TPair Left = Primary(Depth, AfterOpen);
    for (int Factors = Pick(3) - Depth / 2; Factors > 0; --Factors) {
      const QString Op = Chance(50) ? "*" : "/";
      const TPair Right = Primary(Depth, false);
      Left.Formula += Blank() + Op + Blank() + Right.Formula;
      Left.Python = QStringLiteral("%1 %2 %3").arg(Left.Python, Op, Right.Python);
    }
    return Left;
  }

  // Lower case is used in the formula only, where function names must be read without regard to
  // case. The Python text keeps the upper-case names the script defines.
  QString Name(const char *Upper) {
    QString Text = QString::fromLatin1(Upper);
    return Chance(20) ? Text.toLower() : Text;
  }

  TPair Primary(int Depth, bool AfterOpen) {
    // This ends the recursion: at depth 0 only numbers are left, and nested calls pass a smaller
    // depth.
    if (Depth <= 0 || Chance(55))
      return Number(AfterOpen);
    switch (Pick(5)) {
    case 0:
    case 1: {
      const TPair Inner = Expression(Depth - 1, true);
      return {"(" + Blank() + Inner.Formula + Blank() + ")", "(" + Inner.Python + ")"};
    }
    case 2: {
      // ROUND and TRUNC are also in the list of two-argument functions below. With one argument
      // the script takes a step of 1.
      static const char *One[] = {"SIN", "COS", "EXP", "ROUND", "TRUNC"};
      const char *F = One[Pick(5)];
      const TPair A = Expression(Depth - 1, true);
      return {Name(F) + "(" + A.Formula + ")", QString(F) + "(" + A.Python + ")"};
    }
    case 3: {
      static const char *Two[] = {"LOG", "ROUND", "POWER", "TRUNC"};
      const char *F = Two[Pick(4)];
      const TPair A = Expression(Depth - 1, true);
      // The second argument follows a comma and not "(", so it may not start with a minus.
      const TPair B = Expression(Depth - 1, false);
      return {Name(F) + "(" + A.Formula + "," + Blank() + B.Formula + ")",
              QString(F) + "(" + A.Python + ", " + B.Python + ")"};
    }
    default: {
      // A condition is mostly a comparison, so both branches get their turn.
      const bool Compare = !FComparisonUsed && Chance(80);
      TPair C = Expression(Depth - 1, true);
      // The flag is tested again because drawing the condition may have used it. If it is still
      // unset, C holds no comparison, and "<" can be appended without parentheses.
      if (Compare && !FComparisonUsed) {
        FComparisonUsed = true;
        const TPair Right = Sum(Depth - 1, false);
        C.Formula += "<" + Right.Formula;
        C.Python += " < " + Right.Python;
      }
      const TPair A = Expression(Depth - 1, false);
      // Without a third argument, a condition other than 1 leaves the formula without a value. The
      // lambdas delay the branches, so a division by zero in the branch not taken does no harm.
      if (Chance(50))
        return {Name("IF") + "(" + C.Formula + "," + A.Formula + ")",
                "IF(" + C.Python + ", lambda: " + A.Python + ")"};
      const TPair B = Expression(Depth - 1, false);
      return {Name("IF") + "(" + C.Formula + "," + A.Formula + "," + B.Formula + ")",
              "IF(" + C.Python + ", lambda: " + A.Python + ", lambda: " + B.Python + ")"};
    }
    }
  }

  std::mt19937 FRandom;
  bool FComparisonUsed = false;
};

TEST(FormulaOracleTest, EvaluatorAgreesWithPython) {
  const QString Python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (Python.isEmpty())
    GTEST_SKIP() << "python3 is not installed";
  // The formulas are written with a decimal point and with commas between arguments, whatever the
  // machine's own settings are.
  TFormatSettingsScope Locale(TFormatSettings::English());

  constexpr int Count = 4000;
  TFormulaGenerator Generator(20261212);
  QList<TPair> Formulas;
  QByteArray Input;
  for (int I = 0; I < Count; ++I) {
    Formulas.append(Generator.Next());
    Input += Formulas.back().Python.toUtf8() + '\n';
  }

  QProcess Process;
  // Passing the script with -c leaves standard input free for the formulas, one on each line.
  Process.start(Python, {QStringLiteral("-c"), QString::fromLatin1(OracleScript)});
  ASSERT_TRUE(Process.waitForStarted(30000));
  Process.write(Input);
  // The script reads until its input ends. Without closing the channel it would wait for more
  // lines, and the wait below would run into its timeout.
  Process.closeWriteChannel();
  ASSERT_TRUE(Process.waitForFinished(120000));
  ASSERT_EQ(Process.exitCode(), 0) << Process.readAllStandardError().toStdString();
  const QStringList Results = QString::fromUtf8(Process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  // Results are matched to formulas by position, so one line too few or too many would pair them
  // wrongly.
  ASSERT_EQ(Results.size(), Count);

  int WithValue = 0;
  for (int I = 0; I < Count; ++I) {
    const TPair &Pair = Formulas[I];
    SCOPED_TRACE(Pair.Formula.toStdString() + "  |  " + Pair.Python.toStdString());
    std::optional<double> Ours;
    try {
      TFormulaParser Parser(Pair.Formula, nullptr, nullptr);
      double Value = 0;
      if (Parser.Evaluate(nullptr, Value))
        Ours = Value;
    } catch (const EParseError &E) {
      ADD_FAILURE() << "does not parse: " << E.Message().toStdString();
      continue;
    }
    if (Results[I] == u"none") {
      // The message reads *Ours only when the check fails, which is exactly when Ours holds a
      // value.
      EXPECT_FALSE(Ours.has_value()) << "value " << *Ours << " where Python has none";
      continue;
    }
    bool Ok = false;
    const double Theirs = Results[I].toDouble(&Ok);
    ASSERT_TRUE(Ok) << Results[I].toStdString();
    if (!Ours) {
      ADD_FAILURE() << "no value where Python has " << Theirs;
      continue;
    }
    ++WithValue;
    // The tolerance is relative to the larger magnitude: around 1000 it is 1e-9. Two zeros give a
    // tolerance of 0, which is why the check allows equality.
    const double Tolerance = 1e-12 * std::max(std::fabs(Theirs), std::fabs(*Ours));
    EXPECT_LE(std::fabs(*Ours - Theirs), Tolerance) << *Ours << " vs " << Theirs;
  }
  // The set must exercise values, not only failures.
  EXPECT_GT(WithValue, Count / 2);
}

} // namespace
