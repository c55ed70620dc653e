/*
 * Turns an expression text into postfix tokens and computes their value on a stack. SetEquation
 * cuts the text into lexemes with Lex, and TCompiler orders them into FTokens, adding unknown
 * variables as it meets them. Evaluate then runs the tokens over Variants, and function routines
 * take their arguments off the same stack through PopArgCount and Pop. For purely numeric
 * equations IsNumeric builds a second form, FNumeric, which EvaluateNumbers runs without Variants;
 * it has to return true before EvaluateNumbers is called. Both ways share the arithmetic helpers,
 * so a result with no number is the text "-" in one and false in the other.
 */
#include "framework/data/JParser.h"

#include "framework/core/JSysUtils.h"
#include "framework/data/JSqlAnalyser.h"
#include "framework/data/JSqlAnalyser_p.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// The order matters: IsComparison tests the range Eq to Ne, so the six comparisons must stay
// together with Eq first and Ne last.
enum class TJParser::TOp : unsigned char { None, Or, And, Xor, Not, Eq, Lt, Gt, Le, Ge, Ne, Add, Sub, Like, Mul, Div, Mod, Pow, Neg };
using TOp = TJParser::TOp;

namespace JParserEval {

[[noreturn]] void Fail(const QString &Msg) { throw EParseException(Msg); }
[[noreturn]] void SyntaxError() { Fail(QStringLiteral("Błąd składni")); }
[[noreturn]] void TypeError() { Fail(QStringLiteral("Przestawienie typów")); }

// Thrown by an operation with no numeric result (a division by zero, LN(0),
// SQRT(-1), an overflow to infinity); Evaluate turns it into the text "-", so
// it never shows or sums as a number.
struct TNoNumber {};

enum class TKind { Int, Dbl, Str, Bool };

// Reduces the variant types to the four kinds the operators know. Null and date variants raise a
// type error here, which is why NormalisedValue turns them into 0 and text before they are stored
// in a variable.
TKind KindOf(const Variant &V) {
  switch (V.Type()) {
  case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
    return TKind::Int;
  case varSingle: case varDouble: case varCurrency:
    return TKind::Dbl;
  case varBoolean:
    return TKind::Bool;
  case varString: case varUString: case varOleStr:
    return TKind::Str;
  default:
    TypeError();
  }
}

// A number read from text as tolerantly as typed numbers are read elsewhere:
// an integer when it is whole and fits, else a double.
Variant NumberOfText(const QString &Text) {
  const double D = TextToFloatDef0(Text);
  // The bound of 9.0e18 lies just below the largest 64-bit integer (about 9.22e18), so the cast
  // cannot overflow. "12.0" becomes the integer 12 and "12.5" stays a double; NaN fails the first
  // test and infinity the second.
  if (D == std::trunc(D) && std::fabs(D) < 9.0e18)
    return Variant(static_cast<long long>(D));
  return Variant(D);
}

// Integer or double of any value (booleans as the runtime counts them).
Variant AsNumber(const Variant &V) {
  // The result is either a 64-bit integer or a double, which NumberOf relies on: it tests for
  // varInt64 and reads anything else as a double.
  switch (KindOf(V)) {
  case TKind::Int: return Variant(static_cast<long long>(V.AsInt64()));
  case TKind::Dbl: return Variant(V.AsDouble());
  case TKind::Bool: return Variant(static_cast<long long>(V.AsInt64()));
  case TKind::Str: return NumberOfText(V.AsString());
  }
  TypeError();
}

// Numbers are true when they are not zero, and text is judged by the number read from it, so the
// text "0" is false and "2" is true.
bool AsBool(const Variant &V) {
  switch (KindOf(V)) {
  case TKind::Bool: return V.AsBoolean();
  case TKind::Int: return V.AsInt64() != 0;
  case TKind::Dbl: return V.AsDouble() != 0;
  case TKind::Str: return TextToFloatDef0(V.AsString()) != 0;
  }
  TypeError();
}

double AsDbl(const Variant &V) { return AsNumber(V).AsDouble(); }

// NaN is neither less nor greater, so it gives 0 like an equal pair; CompareNumbers reports that
// case separately through Unordered.
template <class T> int Order(T A, T B) { return A < B ? -1 : (B < A ? 1 : 0); }

bool IsComparison(TOp Op) { return Op >= TOp::Eq && Op <= TOp::Ne; }

// C is the sign of the comparison. With a NaN operand C means nothing, and only "<>" holds.
Variant CompareResult(TOp Op, int C, bool Unordered = false) {
  if (Unordered)
    return Variant(Op == TOp::Ne);
  switch (Op) {
  case TOp::Eq: return Variant(C == 0);
  case TOp::Lt: return Variant(C < 0);
  case TOp::Gt: return Variant(C > 0);
  case TOp::Le: return Variant(C <= 0);
  case TOp::Ge: return Variant(C >= 0);
  default: return Variant(C != 0);
  }
}

using TNumber = TParserNumber;

// An integer or double variant as a number, and back.
TNumber NumberOf(const Variant &V) {
  return V.Type() == varInt64 ? TNumber::Integer(V.AsInt64()) : TNumber::Double(V.AsDouble());
}
Variant VariantOf(const TNumber &N) { return N.IsInt ? Variant(static_cast<long long>(N.Int)) : Variant(N.Dbl); }

// + - * / % of two numbers, shared by both evaluations: two integers stay
// integers unless the result overflows or the operator is "/". False when
// there is no numeric result: a division by zero, an infinity or NaN.
bool Arithmetic(TOp Op, TNumber L, TNumber R, TNumber &Result) {
  // Integer division goes straight to the doubles below, so 7 / 2 is 3.5. An addition, subtraction
  // or multiplication that overflows breaks out of the switch and is repeated in doubles, so
  // 9223372036854775807 + 1 gives about 9.22e18 instead of wrapping round.
  if (L.IsInt && R.IsInt && Op != TOp::Div) {
    const int64_t A = L.Int, B = R.Int;
    long long X;
    switch (Op) {
    case TOp::Add: if (!__builtin_add_overflow(A, B, &X)) { Result = TNumber::Integer(X); return true; } break;
    case TOp::Sub: if (!__builtin_sub_overflow(A, B, &X)) { Result = TNumber::Integer(X); return true; } break;
    case TOp::Mul: if (!__builtin_mul_overflow(A, B, &X)) { Result = TNumber::Integer(X); return true; } break;
    case TOp::Mod:
      if (B == 0)
        return false;
      // The lowest 64-bit integer % -1 is undefined in C++ because its quotient does not fit, so a
      // divisor of -1 gives the remainder 0 directly.
      Result = TNumber::Integer(B == -1 ? 0 : A % B);
      return true;
    default: break;
    }
  }
  const double A = L.AsDouble(), B = R.AsDouble();
  double X;
  switch (Op) {
  case TOp::Add: X = A + B; break;
  case TOp::Sub: X = A - B; break;
  case TOp::Mul: X = A * B; break;
  case TOp::Div:
    if (B == 0)
      return false;
    X = A / B;
    break;
  case TOp::Mod:
    if (B == 0)
      return false;
    X = std::fmod(A, B);
    break;
  default: TypeError();
  }
  // One test covers both an overflow to infinity and a NaN; Result is left as it was when there is
  // no number.
  if (!std::isfinite(X))
    return false;
  Result = TNumber::Double(X);
  return true;
}

// -1, 0 or 1: integers as integers, else in doubles; Unordered when either is NaN.
int CompareNumbers(TNumber L, TNumber R, bool &Unordered) {
  // Doubles cannot tell 9007199254740993 from 9007199254740992, so two integers are compared
  // without conversion.
  if (L.IsInt && R.IsInt) {
    Unordered = false;
    return Order(L.Int, R.Int);
  }
  const double A = L.AsDouble(), B = R.AsDouble();
  Unordered = std::isnan(A) || std::isnan(B);
  return Order(A, B);
}

// The order MIN and MAX go by: greater, less, else equal.
int CompareForExtreme(TNumber L, TNumber R) {
  // An unordered pair counts as equal, so a NaN neither replaces the current extreme nor is
  // replaced by a later value. CompareValues gives the same answer on the Variant side.
  bool Unordered;
  const int C = CompareNumbers(L, R, Unordered);
  return Unordered ? 0 : C;
}

TNumber NegateNumber(TNumber N) {
  // The lowest 64-bit integer has no positive counterpart in that type, so it is negated as a
  // double.
  if (N.IsInt && N.Int != std::numeric_limits<int64_t>::min())
    return TNumber::Integer(-N.Int);
  return TNumber::Double(-N.AsDouble());
}

// A negative base has a real power only for a whole exponent (negative when
// it is odd, also for a negative exponent); otherwise there is no number.
double PowerOf(double B, double E) {
  // The power is taken of the absolute base and the sign put back afterwards. For (-2)^3 the power
  // is 8 and fmod(3, 2) is 1, so the result is -8; for (-2)^-3 fmod gives -1, and the outer fabs
  // makes the result -0.125. (-4)^0.5 becomes NaN, which the callers turn into "no number".
  const double X = std::pow(std::fabs(B), E);
  if (B >= 0 || std::isnan(B))
    return X;
  if (std::trunc(E) != E)
    return std::numeric_limits<double>::quiet_NaN();
  return std::fabs(std::fmod(E, 2)) == 1 ? -X : X;
}

// A result of a power or a function that is no finite number has no value.
bool Finite(double X, TNumber &Result) {
  if (!std::isfinite(X))
    return false;
  Result = TNumber::Double(X);
  return true;
}
// The throwing counterpart of Finite: the Variant evaluation leaves through TNoNumber, while
// EvaluateNumbers returns false.
double FiniteOrThrow(double X) {
  if (!std::isfinite(X))
    throw TNoNumber{};
  return X;
}

// Arithmetic and comparisons of two numbers (integer or double variants).
Variant NumericOp(TOp Op, const Variant &L, const Variant &R) {
  const TNumber A = NumberOf(L), B = NumberOf(R);
  if (IsComparison(Op)) {
    bool Unordered;
    const int C = CompareNumbers(A, B, Unordered);
    return CompareResult(Op, C, Unordered);
  }
  TNumber X;
  if (!Arithmetic(Op, A, B, X))
    throw TNoNumber{};
  return VariantOf(X);
}

// Arithmetic and comparisons: the right operand takes the left one's type,
// except that two numbers meet in doubles when either is one.
Variant BinaryOp(TOp Op, const Variant &L, const Variant &R) {
  // The left operand decides what the operator means: "1" + 2 joins texts to "12", while 2 + "1"
  // adds numbers to 3. Texts compare character by character, so "2" is greater than "10".
  switch (KindOf(L)) {
  case TKind::Str: {
    const QString A = L.AsString();
    const QString B = KindOf(R) == TKind::Str ? R.AsString() : R.AsString();
    if (Op == TOp::Add)
      return Variant(A + B);
    if (IsComparison(Op))
      return CompareResult(Op, A.compare(B));
    TypeError();
  }
  // Booleans can only be compared, with false below true; the right operand is turned into a
  // boolean first.
  case TKind::Bool: {
    const bool A = L.AsBoolean(), B = AsBool(R);
    if (IsComparison(Op))
      return CompareResult(Op, Order(int(A), int(B)));
    TypeError();
  }
  case TKind::Int:
  case TKind::Dbl:
    return NumericOp(Op, AsNumber(L), AsNumber(R));
  }
  TypeError();
}

// Two integers combine bit by bit, other operands as truth values: 1 AND 2 is 0, but TRUE AND 2 is
// true. Both operands are already on the stack by now, so neither is skipped.
Variant LogicalOp(TOp Op, const Variant &L, const Variant &R) {
  if (KindOf(L) == TKind::Int && KindOf(R) == TKind::Int) {
    const int64_t A = L.AsInt64(), B = R.AsInt64();
    return Variant(static_cast<long long>(Op == TOp::And ? (A & B) : Op == TOp::Or ? (A | B) : (A ^ B)));
  }
  const bool A = AsBool(L), B = AsBool(R);
  return Variant(Op == TOp::And ? (A && B) : Op == TOp::Or ? (A || B) : (A != B));
}

// Text is read as a number first, so minus "5" is -5; a boolean has no negative and raises a type
// error.
Variant Negate(const Variant &V) {
  if (KindOf(V) == TKind::Bool)
    TypeError();
  return VariantOf(NegateNumber(NumberOf(AsNumber(V))));
}

Variant Power(const Variant &L, const Variant &R) { return Variant(FiniteOrThrow(PowerOf(AsDbl(L), AsDbl(R)))); }

// Built from two BinaryOp calls so that it follows the same type rule: the kind of L decides
// whether texts, booleans or numbers are compared.
int CompareValues(const Variant &L, const Variant &R) {
  if (BinaryOp(TOp::Gt, L, R).AsBoolean())
    return 1;
  return BinaryOp(TOp::Lt, L, R).AsBoolean() ? -1 : 0;
}

// ---- Built-in functions

std::vector<Variant> PopArgs(TJParser &P, const QString &Name, int Min, int Max) {
  // Takes the argument count off the stack, then the arguments. The last argument lies on top, so
  // the vector is filled from its end and comes out in the order written. A Max of -1 sets no
  // upper limit.
  const int N = P.PopArgCount(Name, Min, Max);
  std::vector<Variant> Args(static_cast<size_t>(N));
  for (int I = N - 1; I >= 0; --I)
    Args[size_t(I)] = P.Pop();
  return Args;
}

// The time is returned as text of fixed width with the year first, so comparing two such texts
// also orders them by time.
void FnNow(TJParser &P, Variant &Result) {
  PopArgs(P, QStringLiteral("NOW"), 0, 0);
  Result = Variant(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Sign is 1 for MAX and -1 for MIN. Only a strictly better argument replaces the current one, so
// the first of several equal values is kept, along with its type.
void Extreme(TJParser &P, Variant &Result, const QString &Name, int Sign) {
  const auto Args = PopArgs(P, Name, 1, -1);
  Result = Args[0];
  for (size_t I = 1; I < Args.size(); ++I)
    if (CompareValues(Args[I], Result) * Sign > 0)
      Result = Args[I];
}
void FnMax(TJParser &P, Variant &Result) { Extreme(P, Result, QStringLiteral("MAX"), 1); }
void FnMin(TJParser &P, Variant &Result) { Extreme(P, Result, QStringLiteral("MIN"), -1); }

// Both branches have been computed before this runs. IIF(X = 0, 0, 1 / X) with X = 0 therefore
// still gives "-", because the division fails before the choice is made.
void FnIif(TJParser &P, Variant &Result) {
  const auto Args = PopArgs(P, QStringLiteral("IIF"), 3, 3);
  Result = AsBool(Args[0]) ? Args[1] : Args[2];
}

// Adds from left to right by BinaryOp's rule, so a text in first place makes the sum a joined
// text: SUM("a", 1) is "a1". The callers ask for at least one argument, which Args[0] needs.
Variant SumOf(const std::vector<Variant> &Args) {
  Variant S = Args[0];
  for (size_t I = 1; I < Args.size(); ++I)
    S = BinaryOp(TOp::Add, S, Args[I]);
  return S;
}
void FnSum(TJParser &P, Variant &Result) { Result = SumOf(PopArgs(P, QStringLiteral("SUM"), 1, -1)); }
void FnAvg(TJParser &P, Variant &Result) {
  const auto Args = PopArgs(P, QStringLiteral("AVG"), 1, -1);
  Result = Variant(AsDbl(SumOf(Args)) / double(Args.size()));
}

// Converts the one argument to a double, so the result is a double even for a whole argument:
// ABS(-3) is 3 as a double. LN(0) is minus infinity and leaves through FiniteOrThrow.
template <double (*F)(double)> void Unary(TJParser &P, Variant &Result, const QString &Name) {
  Result = Variant(FiniteOrThrow(F(AsDbl(PopArgs(P, Name, 1, 1)[0]))));
}
// Plain functions around the overloaded standard ones, so that each has a single address. Unary
// takes it as a template argument and BuildNumeric stores it in its table.
double Sin(double X) { return std::sin(X); }
double Cos(double X) { return std::cos(X); }
double Tan(double X) { return std::tan(X); }
double Exp(double X) { return std::exp(X); }
double Ln(double X) { return std::log(X); }
double Abs(double X) { return std::fabs(X); }
double Sqrt(double X) { return std::sqrt(X); }
void FnSin(TJParser &P, Variant &R) { Unary<Sin>(P, R, QStringLiteral("SIN")); }
void FnCos(TJParser &P, Variant &R) { Unary<Cos>(P, R, QStringLiteral("COS")); }
void FnTan(TJParser &P, Variant &R) { Unary<Tan>(P, R, QStringLiteral("TAN")); }
void FnExp(TJParser &P, Variant &R) { Unary<Exp>(P, R, QStringLiteral("EXP")); }
void FnLn(TJParser &P, Variant &R) { Unary<Ln>(P, R, QStringLiteral("LN")); }
void FnAbs(TJParser &P, Variant &R) { Unary<Abs>(P, R, QStringLiteral("ABS")); }
void FnSqrt(TJParser &P, Variant &R) { Unary<Sqrt>(P, R, QStringLiteral("SQRT")); }

// ---- Lexer

enum class TLex { End, Op, BadOp, Ident, Literal, LParen, RParen, Comma };

// The default kind is End, so an empty lexeme marks the end of the list. BadOp stands for a
// character that is no operator; the compiler accepts it nowhere, so it ends as a syntax error.
struct TLexeme {
  TLex Kind = TLex::End;
  TOp Op = TOp::None;
  QString Text;          // identifier
  bool Call = false;     // identifier followed by "("
  TParserTokenKind LiteralKind = TParserTokenKind::ptkInteger;
  Variant Value;
};

bool AllDigits(QStringView S) {
  for (const QChar C : S)
    if (C.unicode() < u'0' || C.unicode() > u'9')
      return false;
  return !S.isEmpty();
}

// The first character is the quote mark, and a missing closing quote is tolerated. A backslash or
// a quote inside the body is dropped and the character after it taken as it is: 'it''s' gives
// it's. A lone backslash at the end of the body stays.
QString UnquoteLiteral(QStringView Token) {
  const QChar Q = Token[0];
  QStringView Body = Token.mid(1);
  if (!Body.isEmpty() && Body.back() == Q)
    Body.chop(1);
  QString R;
  R.reserve(Body.size());
  for (qsizetype I = 0; I < Body.size(); ++I) {
    if ((Body[I] == u'\\' || Body[I] == Q) && I + 1 < Body.size())
      ++I;
    R += Body[I];
  }
  return R;
}

TOp WordOp(QStringView W) {
  using JSqlScan::SameWord;
  if (SameWord(W, u"AND")) return TOp::And;
  if (SameWord(W, u"OR")) return TOp::Or;
  if (SameWord(W, u"XOR")) return TOp::Xor;
  if (SameWord(W, u"NOT")) return TOp::Not;
  if (SameWord(W, u"LIKE")) return TOp::Like;
  return TOp::None;
}

TOp DelimiterOp(QChar C) {
  switch (C.unicode()) {
  case u'=': return TOp::Eq;
  case u'<': return TOp::Lt;
  case u'>': return TOp::Gt;
  case u'+': return TOp::Add;
  case u'-': return TOp::Sub;
  case u'*': return TOp::Mul;
  case u'/': return TOp::Div;
  case u'%': return TOp::Mod;
  case u'^': return TOp::Pow;
  default: return TOp::None;
  }
}

// Each scanner call moves Pos past one token. Where a lexeme is longer than that token, as with a
// bracketed name, a two-character operator or a fraction, Pos is moved on here so that the next
// call starts after it.
std::vector<TLexeme> Lex(QStringView Text) {
  std::vector<TLexeme> R;
  qsizetype Pos = 0;
  for (;;) {
    qsizetype Start;
    const int Type = JSqlScan::ScanSQLToken(Text, Pos, Start);
    if (Type == sttNone)
      break;
    const QStringView T = Text.mid(Start, Pos - Start);
    TLexeme L;
    if (Type == sttDelimiter) {
      const QChar C = T[0];
      if (JSqlScan::IsLineBreak(C))
        continue;
      // Everything up to the next "]" is one identifier, blanks included. It does not pass through
      // WordOp, so [AND] is a variable name and not the operator.
      if (C == u'[') {
        const qsizetype Close = Text.indexOf(u']', Pos);
        if (Close < 0)
          SyntaxError();
        L.Kind = TLex::Ident;
        L.Text = Text.mid(Pos, Close - Pos).toString();
        Pos = Close + 1;
      } else if (C == u'(') {
        L.Kind = TLex::LParen;
      } else if (C == u')') {
        L.Kind = TLex::RParen;
      } else if (C == u',') {
        L.Kind = TLex::Comma;
      } else {
        L.Op = DelimiterOp(C);
        L.Kind = L.Op == TOp::None ? TLex::BadOp : TLex::Op;
        // Delimiters are read one character at a time, so the second character of ">=", "<=" and
        // "<>" is looked up here and skipped. For "<>" C is "<" and Next is ">", which gives Ne.
        // At the end of the text Next is a null character and matches nothing.
        const QChar Next = Pos < Text.size() ? Text[Pos] : QChar();
        if ((C == u'>' && Next == u'=') || (C == u'<' && (Next == u'=' || Next == u'>'))) {
          L.Op = Next == u'>' ? TOp::Ne : C == u'>' ? TOp::Ge : TOp::Le;
          ++Pos;
        }
      }
    } else if (Type == sttQuoted) {
      L.Kind = TLex::Literal;
      L.LiteralKind = TParserTokenKind::ptkString;
      L.Value = Variant(UnquoteLiteral(T));
    } else if (Type == sttNumber) {
      if (!AllDigits(T))
        SyntaxError();
      QString Number = T.toString();
      bool Float = false;
      // The number token holds only the digits before the point. For "12.5" Number grows from "12"
      // to "12." and then "12.5"; a point with no digits after it still makes the literal a float.
      if (Pos < Text.size() && Text[Pos] == u'.') {
        Float = true;
        Number += u'.';
        ++Pos;
        qsizetype Digits = Pos;
        while (Digits < Text.size() && Text[Digits].unicode() >= u'0' && Text[Digits].unicode() <= u'9')
          ++Digits;
        Number += Text.mid(Pos, Digits - Pos);
        Pos = Digits;
      }
      bool Ok = false;
      const long long I = Float ? 0 : Number.toLongLong(&Ok);
      L.Kind = TLex::Literal;
      // Ok stays false for a literal with a point and for a whole number too large for 64 bits, so
      // both become doubles.
      if (Ok) {
        L.Value = Variant(I);
      } else {
        L.LiteralKind = TParserTokenKind::ptkFloat;
        L.Value = Variant(Number.toDouble());
      }
    } else {
      L.Op = WordOp(T);
      if (L.Op != TOp::None) {
        L.Kind = TLex::Op;
      } else if (JSqlScan::SameWord(T, u"TRUE") || JSqlScan::SameWord(T, u"FALSE")) {
        L.Kind = TLex::Literal;
        L.LiteralKind = TParserTokenKind::ptkBoolean;
        L.Value = Variant(JSqlScan::SameWord(T, u"TRUE"));
      } else {
        L.Kind = TLex::Ident;
        L.Text = T.toString();
      }
    }
    if (L.Kind == TLex::Ident) {
      // Blanks and line breaks may stand between a function name and its bracket, so "SUM (1)" is
      // a call too. Pos is not moved, and "(" still becomes a lexeme of its own, which
      // TCompiler::Call steps over.
      qsizetype Next = Pos;
      while (Next < Text.size() && (JSqlScan::IsBlank(Text[Next]) || JSqlScan::IsLineBreak(Text[Next])))
        ++Next;
      L.Call = Next < Text.size() && Text[Next] == u'(';
    }
    R.push_back(std::move(L));
  }
  // The closing End lexeme lets the compiler read the current lexeme without a bounds check.
  R.emplace_back();
  return R;
}

// Higher numbers bind tighter, and 0 means the operator cannot stand between two operands. AND, OR
// and XOR share one level, so A OR B AND C is (A OR B) AND C. NOT reads its operand from level 3,
// so NOT A = B negates the whole comparison.
int BinaryPrecedence(TOp Op) {
  switch (Op) {
  case TOp::Or: case TOp::And: case TOp::Xor: return 1;
  case TOp::Eq: case TOp::Lt: case TOp::Gt: case TOp::Le: case TOp::Ge: case TOp::Ne: return 3;
  case TOp::Add: case TOp::Sub: case TOp::Like: return 4;
  case TOp::Mul: case TOp::Div: case TOp::Mod: return 5;
  case TOp::Pow: return 6;
  default: return 0;
  }
}

} // namespace JParserEval

// Precedence climbing into postfix order.
class TJParser::TCompiler {
public:
  TCompiler(TJParser &Parser, std::vector<JParserEval::TLexeme> Lexemes) : P(Parser), L(std::move(Lexemes)) {}

  void Compile() {
    // An empty text compiles to no tokens without an error; it is Evaluate that then fails,
    // because no value is left on its stack.
    if (L[0].Kind == JParserEval::TLex::End)
      return;
    Expression(1);
    // Catches lexemes left after a complete expression, as in "1 2" or "(1))".
    if (L[Pos].Kind != JParserEval::TLex::End)
      JParserEval::SyntaxError();
  }

private:
  const JParserEval::TLexeme &Cur() const { return L[Pos]; }

  void Emit(TParserTokenKind Kind, TOp Op, int Index, Variant Value) {
    if (int(P.FTokens.size()) >= TJParser::MaxTokens)
      JParserEval::SyntaxError();
    P.FTokens.push_back(TToken{Kind, Op, Index, std::move(Value)});
  }
  void EmitOp(TOp Op) { Emit(TParserTokenKind::ptkOperator, Op, -1, Variant()); }

  // Nesting is bounded like the token count, so deep brackets cannot exhaust the stack.
  void Enter() {
    // Brackets and a leading "+" emit no token, so the token limit alone would not bound the
    // recursion. Depth is not restored after an error, because the compiler object ends with it.
    if (++Depth > 4 * TJParser::MaxTokens)
      JParserEval::SyntaxError();
  }

  // Reads an operand, then every operator that binds at least as tightly as MinPrecedence. The
  // right side is read one level higher, which groups equal operators from the left: 8 - 3 - 2
  // becomes 8 3 - 2 - and gives 3. In 1 + 2 * 3 the "*" is taken by the inner call, giving 1 2 3 *
  // +.
  void Expression(int MinPrecedence) {
    Enter();
    Operand();
    for (;;) {
      const int Prec = Cur().Kind == JParserEval::TLex::Op ? JParserEval::BinaryPrecedence(Cur().Op) : 0;
      if (Prec == 0 || Prec < MinPrecedence)
        break;
      // Copied before the recursion, which moves Pos on to other lexemes.
      const TOp Op = Cur().Op;
      ++Pos;
      Expression(Prec + 1);
      EmitOp(Op);
    }
    --Depth;
  }

  void Operand() {
    Enter();
    // The reference stays valid while Pos moves, because the lexeme list does not change during
    // compilation.
    const JParserEval::TLexeme &T = Cur();
    switch (T.Kind) {
    case JParserEval::TLex::Op:
      ++Pos;
      // The sign applies to the next operand only and is emitted before a following operator is
      // seen, so -2 ^ 2 is (-2) ^ 2, which is 4.
      if (T.Op == TOp::Sub) {
        Operand();
        EmitOp(TOp::Neg);
      } else if (T.Op == TOp::Add) {
        Operand();
      } else if (T.Op == TOp::Not) {
        Expression(3);
        EmitOp(TOp::Not);
      } else {
        JParserEval::SyntaxError();
      }
      break;
    case JParserEval::TLex::LParen:
      ++Pos;
      Expression(1);
      if (Cur().Kind != JParserEval::TLex::RParen)
        JParserEval::SyntaxError();
      ++Pos;
      break;
    case JParserEval::TLex::Literal:
      Emit(T.LiteralKind, TOp::None, -1, T.Value);
      ++Pos;
      break;
    case JParserEval::TLex::Ident:
      if (T.Call)
        Call();
      else
        Variable();
      break;
    default:
      JParserEval::SyntaxError();
    }
    --Depth;
  }

  // The token carries the variable's index, not its value, so values set later take effect without
  // compiling again. A name not known yet is added with the value 0; the name in the token serves
  // the error message.
  void Variable() {
    const QString Name = Cur().Text.toUpper();
    ++Pos;
    int Index = P.VariableIndex(Name);
    if (Index < 0)
      Index = P.AddVariable(Name);
    Emit(TParserTokenKind::ptkVariable, TOp::None, Index, Variant(Name));
  }

  void Call() {
    const QString Name = Cur().Text.toUpper();
    Pos += 2; // the name and "("
    long long Count = 0;
    if (Cur().Kind == JParserEval::TLex::RParen) {
      ++Pos;
    } else {
      for (;;) {
        Expression(1);
        ++Count;
        if (Cur().Kind == JParserEval::TLex::Comma) {
          ++Pos;
          continue;
        }
        if (Cur().Kind != JParserEval::TLex::RParen)
          JParserEval::SyntaxError();
        ++Pos;
        break;
      }
    }
    // The argument count is emitted after the arguments, so it lies on top of the stack when the
    // function runs: MAX(5, 7) becomes 5 7 2 MAX. An unknown function gets the index -1 and is
    // looked up again by Evaluate, so it may be registered after the equation is set.
    Emit(TParserTokenKind::ptkInteger, TOp::None, -1, Variant(Count));
    Emit(TParserTokenKind::ptkFunction, TOp::None, P.FunctionIndex(Name), Variant(Name));
  }

  TJParser &P;
  std::vector<JParserEval::TLexeme> L;
  size_t Pos = 0;
  int Depth = 0;
};

// BuildNumeric recognises the numeric built-ins by these routine addresses, not by their names, so
// an equation using a replaced SUM is no longer numeric.
TJParser::TJParser(TComponent *AOwner) : TComponent(AOwner) {
  RegisterFunction(QStringLiteral("NOW"), JParserEval::FnNow);
  RegisterFunction(QStringLiteral("MAX"), JParserEval::FnMax);
  RegisterFunction(QStringLiteral("MIN"), JParserEval::FnMin);
  RegisterFunction(QStringLiteral("IIF"), JParserEval::FnIif);
  RegisterFunction(QStringLiteral("SUM"), JParserEval::FnSum);
  RegisterFunction(QStringLiteral("AVG"), JParserEval::FnAvg);
  RegisterFunction(QStringLiteral("SIN"), JParserEval::FnSin);
  RegisterFunction(QStringLiteral("COS"), JParserEval::FnCos);
  RegisterFunction(QStringLiteral("TAN"), JParserEval::FnTan);
  RegisterFunction(QStringLiteral("EXP"), JParserEval::FnExp);
  RegisterFunction(QStringLiteral("LN"), JParserEval::FnLn);
  RegisterFunction(QStringLiteral("ABS"), JParserEval::FnAbs);
  RegisterFunction(QStringLiteral("SQRT"), JParserEval::FnSqrt);
}

TJParser::~TJParser() = default;

// FNumeric belongs to the old tokens, so its state is reset first. If compiling fails, no tokens
// remain, but FEquation already holds the new text and variables added before the error stay.
void TJParser::SetEquation(const QString &Text) {
  FEquation = Text;
  FTokens.clear();
  FNumericState = TNumericState::Unknown;
  try {
    TCompiler(*this, JParserEval::Lex(Text)).Compile();
  } catch (...) {
    FTokens.clear();
    throw;
  }
}

void TJParser::Push(const Variant &Value) {
  if (FTop >= StackSize)
    JParserEval::Fail(QStringLiteral("Przepełniony stos"));
  FStack[size_t(FTop++)] = Value;
}

Variant TJParser::Pop() {
  if (FTop <= 0)
    JParserEval::Fail(QStringLiteral("Pusty stos"));
  return std::move(FStack[size_t(--FTop)]);
}

int TJParser::PopArgCount(const QString &Name, int Min, int Max) {
  const Variant Count = Pop();
  const int64_t N = JParserEval::KindOf(Count) == JParserEval::TKind::Int ? Count.AsInt64() : -1;
  // FTop no longer includes the count itself, so it bounds how many arguments can be there. A
  // count that is no integer becomes -1 and fails the first test.
  if (N < Min || (Max >= 0 && N > Max) || N > FTop)
    JParserEval::Fail(QStringLiteral("Błędne argumenty funkcji \"%1\"").arg(Name));
  return int(N);
}

// Runs the tokens in order; operands are pushed, and operators and functions replace theirs with
// one result. Result is written only on success or as "-", and FTop is back at 0 on every way out.
void TJParser::Evaluate(Variant &Result) {
  FTop = 0;
  try {
    for (const TToken &T : FTokens) {
      switch (T.Kind) {
      case TParserTokenKind::ptkVariable:
        if (T.Index < 0 || T.Index >= int(FVariables.size()))
          JParserEval::Fail(QStringLiteral("Nie znaleziono zmiennej \"%1\"").arg(T.Value.AsString()));
        Push(FVariables[size_t(T.Index)].Value);
        break;
      case TParserTokenKind::ptkFunction: {
        int Index = T.Index >= 0 ? T.Index : FunctionIndex(T.Value.AsString());
        if (Index < 0 || !FFunctions[size_t(Index)].Routine)
          JParserEval::Fail(QStringLiteral("Nie znaleziono funkcji \"%1\"").arg(T.Value.AsString()));
        Variant R;
        // The routine must take the argument count and the arguments off the stack itself, as
        // PopArgs does; its result is pushed here.
        FFunctions[size_t(Index)].Routine(*this, R);
        Push(R);
        break;
      }
      case TParserTokenKind::ptkOperator: {
        if (T.Op == TOp::Not || T.Op == TOp::Neg) {
          const Variant V = Pop();
          Push(T.Op == TOp::Not ? Variant(!JParserEval::AsBool(V)) : JParserEval::Negate(V));
          break;
        }
        // The right operand was pushed last, so it comes off first: for 7 - 2, R is 2 and L is 7.
        const Variant R = Pop();
        const Variant L = Pop();
        switch (T.Op) {
        case TOp::And: case TOp::Or: case TOp::Xor: Push(JParserEval::LogicalOp(T.Op, L, R)); break;
        case TOp::Like: Push(Variant(MatchesWildcard(R.AsString(), L.AsString()))); break;
        case TOp::Pow: Push(JParserEval::Power(L, R)); break;
        case TOp::Eq: case TOp::Lt: case TOp::Gt: case TOp::Le: case TOp::Ge: case TOp::Ne:
        case TOp::Add: case TOp::Sub: case TOp::Mul: case TOp::Div: case TOp::Mod:
          Push(JParserEval::BinaryOp(T.Op, L, R));
          break;
        default: JParserEval::Fail(QStringLiteral("Błędna operacja"));
        }
        break;
      }
      default:
        Push(T.Value);
      }
    }
  } catch (const JParserEval::TNoNumber &) {
    // A part without a number makes the whole result "-", so 1 + 1 / 0 is "-" as well.
    FTop = 0;
    Result = Variant(QStringLiteral("-"));
    return;
  } catch (const EVariantError &) {
    FTop = 0;
    JParserEval::TypeError();
  } catch (...) {
    FTop = 0;
    throw;
  }
  if (FTop != 1) {
    FTop = 0;
    JParserEval::Fail(QStringLiteral("Błędne oszacowanie"));
  }
  Result = Pop();
}

Variant TJParser::Evaluate() {
  Variant R;
  Evaluate(R);
  return R;
}

// The answer is kept until SetEquation or RegisterFunction resets it. Variable values play no
// part, since EvaluateNumbers gets its numbers from the caller.
bool TJParser::IsNumeric() {
  if (FNumericState == TNumericState::Unknown)
    FNumericState = BuildNumeric() ? TNumericState::Numeric : TNumericState::Other;
  return FNumericState == TNumericState::Numeric;
}

// The numeric form of the tokens, refused wherever Evaluate could meet
// anything but numbers or raise: strings, booleans, comparisons, other
// functions, wrong argument counts, or a stack Evaluate would find too
// small or too full.
bool TJParser::BuildNumeric() {
  using namespace JParserEval;
  static const struct {
    TParserFunction Routine;
    TNumericCode Code;
    double (*Unary)(double);
  } Builtins[] = {
      {FnSum, TNumericCode::Sum, nullptr},   {FnAvg, TNumericCode::Avg, nullptr},
      {FnMin, TNumericCode::Min, nullptr},   {FnMax, TNumericCode::Max, nullptr},
      {FnSin, TNumericCode::Unary, Sin},     {FnCos, TNumericCode::Unary, Cos},
      {FnTan, TNumericCode::Unary, Tan},     {FnExp, TNumericCode::Unary, Exp},
      {FnLn, TNumericCode::Unary, Ln},       {FnAbs, TNumericCode::Unary, Abs},
      {FnSqrt, TNumericCode::Unary, Sqrt},
  };
  FNumeric.clear();
  int Depth = 0, Deepest = 0;
  // Depth follows Evaluate's own stack, argument counts included.
  const auto Pushed = [&] {
    // Deepest becomes the size of FNumericStack. It counts the argument counts too, although
    // FNumeric drops them, so that an equation too deep for Evaluate is refused here as well.
    Deepest = std::max(Deepest, ++Depth);
    return Depth <= StackSize;
  };
  for (size_t I = 0; I < FTokens.size(); ++I) {
    const TToken &T = FTokens[I];
    switch (T.Kind) {
    case TParserTokenKind::ptkInteger:
      FNumeric.push_back({TNumericCode::Constant, TOp::None, 0, nullptr, TNumber::Integer(T.Value.AsInt64())});
      if (!Pushed())
        return false;
      break;
    case TParserTokenKind::ptkFloat:
      FNumeric.push_back({TNumericCode::Constant, TOp::None, 0, nullptr, TNumber::Double(T.Value.AsDouble())});
      if (!Pushed())
        return false;
      break;
    case TParserTokenKind::ptkVariable:
      if (T.Index < 0 || T.Index >= int(FVariables.size()))
        return false;
      FNumeric.push_back({TNumericCode::Variable, TOp::None, T.Index, nullptr, TNumber()});
      if (!Pushed())
        return false;
      break;
    case TParserTokenKind::ptkOperator:
      switch (T.Op) {
      case TOp::Neg:
        if (Depth < 1)
          return false;
        FNumeric.push_back({TNumericCode::Negate, T.Op, 0, nullptr, TNumber()});
        break;
      case TOp::Add: case TOp::Sub: case TOp::Mul: case TOp::Div: case TOp::Mod: case TOp::Pow:
        if (Depth < 2)
          return false;
        --Depth;
        FNumeric.push_back({T.Op == TOp::Pow ? TNumericCode::Power : TNumericCode::Arithmetic, T.Op, 0, nullptr, TNumber()});
        break;
      default:
        return false;
      }
      break;
    case TParserTokenKind::ptkFunction: {
      // The compiler puts the argument count just before the call.
      if (T.Index < 0 || I == 0 || FTokens[I - 1].Kind != TParserTokenKind::ptkInteger || FNumeric.empty())
        return false;
      const TParserFunction Routine = FFunctions[size_t(T.Index)].Routine;
      const auto *B = std::find_if(std::begin(Builtins), std::end(Builtins), [&](const auto &E) { return E.Routine == Routine; });
      if (B == std::end(Builtins))
        return false;
      // The count was just added as a constant step; it is removed again and kept inside the
      // function step. SUM(1, 2) * 3 has the tokens 1 2 2 SUM 3 * and becomes 1, 2, Sum of 2, 3,
      // multiply, while Depth runs 1, 2, 3, 1, 2, 1.
      const int64_t Count = FNumeric.back().Value.Int;
      FNumeric.pop_back();
      --Depth;
      if (Count < 1 || (B->Code == TNumericCode::Unary && Count != 1) || Count > Depth)
        return false;
      FNumeric.push_back({B->Code, TOp::None, int(Count), B->Unary, TNumber()});
      Depth -= int(Count);
      Pushed();
      break;
    }
    default:
      return false;
    }
  }
  if (Depth != 1)
    return false;
  // Sized once here, so EvaluateNumbers can index the stack without checks.
  FNumericStack.resize(size_t(Deepest));
  return true;
}

// Needs a true IsNumeric for the current equation, and Variables must hold a number at every
// variable index the equation uses. Each call overwrites FNumericStack, so two calls on one parser
// must not overlap.
bool TJParser::EvaluateNumbers(const TParserNumber *Variables, TParserNumber &Result) {
  using namespace JParserEval;
  TNumber *S = FNumericStack.data();
  int Top = 0;
  for (const TNumericStep &T : FNumeric) {
    switch (T.Code) {
    case TNumericCode::Constant: S[Top++] = T.Value; break;
    // For a variable step Count holds the variable's index, not a number of arguments.
    case TNumericCode::Variable: S[Top++] = Variables[T.Count]; break;
    case TNumericCode::Arithmetic:
      --Top;
      // The result goes into the slot of the left operand. That works because Arithmetic takes its
      // operands by value.
      if (!Arithmetic(T.Op, S[Top - 1], S[Top], S[Top - 1]))
        return false;
      break;
    case TNumericCode::Power:
      --Top;
      if (!Finite(PowerOf(S[Top - 1].AsDouble(), S[Top].AsDouble()), S[Top - 1]))
        return false;
      break;
    case TNumericCode::Negate: S[Top - 1] = NegateNumber(S[Top - 1]); break;
    case TNumericCode::Sum:
    case TNumericCode::Avg: {
      // Top moves down to the first argument, so the arguments are S[Top] to S[Top + Count - 1];
      // the result then takes the first one's place.
      Top -= T.Count;
      TNumber X = S[Top];
      for (int I = 1; I < T.Count; ++I)
        if (!Arithmetic(TOp::Add, X, S[Top + I], X))
          return false;
      S[Top++] = T.Code == TNumericCode::Sum ? X : TNumber::Double(X.AsDouble() / double(T.Count));
      break;
    }
    case TNumericCode::Min:
    case TNumericCode::Max: {
      const int Sign = T.Code == TNumericCode::Max ? 1 : -1;
      Top -= T.Count;
      TNumber X = S[Top];
      for (int I = 1; I < T.Count; ++I)
        if (CompareForExtreme(S[Top + I], X) * Sign > 0)
          X = S[Top + I];
      S[Top++] = X;
      break;
    }
    case TNumericCode::Unary:
      if (!Finite(T.Unary(S[Top - 1].AsDouble()), S[Top - 1]))
        return false;
      break;
    }
  }
  Result = S[0];
  return true;
}

// Brings a value into one of the kinds KindOf accepts: null becomes 0, whole numbers 64-bit
// integers, other numbers doubles and dates text. Any other type raises a type error.
static Variant NormalisedValue(const Variant &Value) {
  Variant V;
  switch (Value.Type()) {
  case varNull: V = Variant(0LL); break;
  case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
    V = Variant(static_cast<long long>(Value.AsInt64()));
    break;
  case varSingle: case varDouble: case varCurrency: V = Variant(Value.AsDouble()); break;
  case varDate: case varOleStr: case varString: case varUString: V = Variant(Value.AsString()); break;
  case varBoolean: V = Value; break;
  default: JParserEval::TypeError();
  }
  return V;
}

// Sets by index without a name search. Unlike SetVariable on an existing name, a null is stored
// here, as 0.
void TJParser::SetVariableAt(int Index, const Variant &Value) {
  FVariables.at(size_t(Index)).Value = NormalisedValue(Value);
}

void TJParser::SetVariable(const QString &Name, const Variant &Value) {
  // Converted before anything is changed, so an unsupported type raises with the variables
  // untouched.
  Variant V = NormalisedValue(Value);
  const QString Upper = Name.toUpper();
  const int Index = VariableIndex(Upper);
  if (Index >= 0) {
    // A null leaves an existing variable at its old value; only a variable new to the list starts
    // at 0 from it.
    if (!VarIsNull(Value))
      FVariables[size_t(Index)].Value = std::move(V);
    return;
  }
  FVariables.push_back(TVariable{Upper, std::move(V)});
}

// An unknown name gives null, which tells it apart from a variable holding 0.
void TJParser::GetVariable(const QString &Name, Variant &Value) const {
  const int Index = VariableIndex(Name.toUpper());
  Value = Index >= 0 ? FVariables[size_t(Index)].Value : Variant::Null();
}

Variant TJParser::GetVariable(const QString &Name) const {
  Variant V;
  GetVariable(Name, V);
  return V;
}

QString TJParser::GetVariableName(int Index) const {
  if (Index < 0 || Index >= int(FVariables.size()))
    JParserEval::Fail(QStringLiteral("Błędny indeks zmiennej"));
  return FVariables[size_t(Index)].Name;
}

// For a known name a routine replaces the old one and a null one is ignored. A new name is passed
// over without an error once MaxFunctions is reached. The numeric form is rebuilt because it
// depends on the routines.
void TJParser::RegisterFunction(const QString &Name, TParserFunction Routine) {
  const QString Upper = Name.toUpper();
  const int Index = FunctionIndex(Upper);
  FNumericState = TNumericState::Unknown;
  if (Index >= 0) {
    if (Routine)
      FFunctions[size_t(Index)].Routine = Routine;
  } else if (int(FFunctions.size()) < MaxFunctions) {
    FFunctions.push_back(TFunction{Upper, Routine});
  }
}

TParserFunction TJParser::FindFunction(const QString &Name) const {
  const int Index = FunctionIndex(Name.toUpper());
  return Index >= 0 ? FFunctions[size_t(Index)].Routine : nullptr;
}

// Compares names exactly, so the caller passes the name in upper case, as it is stored.
int TJParser::VariableIndex(const QString &UpperName) const {
  for (size_t I = 0; I < FVariables.size(); ++I)
    if (FVariables[I].Name == UpperName)
      return int(I);
  return -1;
}

// Does not look for an existing variable of that name; the compiler calls it only after
// VariableIndex has found none.
int TJParser::AddVariable(const QString &UpperName) {
  FVariables.push_back(TVariable{UpperName, Variant(0LL)});
  return int(FVariables.size()) - 1;
}

int TJParser::FunctionIndex(const QString &UpperName) const {
  for (size_t I = 0; I < FFunctions.size(); ++I)
    if (FFunctions[I].Name == UpperName)
      return int(I);
  return -1;
}
