/*
 * Parses a summary's formula into a token tree, evaluates the tree for a cell, and colours formula
 * text. The parser's constructor strips blanks while remembering source positions, then TBuilder
 * splits the rest into lexemes and parses them. Tokens are stored children before parents, so the
 * last one is the root from which Evaluate descends. FormulaHighlight works on the raw text
 * without the parser, so it can also colour a formula that does not parse, but it shares the
 * summary and function lookups.
 */
#include "cube/engine/xhFormula.h"

#include "cube/engine/xhSummarySettings.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TextCompare.h"

#include <QHash>
#include <cmath>

using namespace CubeTexts;

namespace {

// OneArgument allows a call with one argument, the second then being ImpliedArgument; TwoArguments
// allows a second to be written. So ROUND(7) is read as ROUND(7,1), LOG needs both, and SIN
// accepts only one.
struct TFunctionEntry {
  const char16_t *Name;
  TTokenKind Kind;
  bool OneArgument;
  double ImpliedArgument;
  bool TwoArguments;
};

constexpr TFunctionEntry FunctionTable[] = {
    {u"SIN", tkSin, true, 0, false},     {u"COS", tkCos, true, 0, false},
    {u"EXP", tkExp, true, 0, false},     {u"LOG", tkLog, false, 0, true},
    {u"ROUND", tkRound, true, 1, true},  {u"POWER", tkPower, false, 0, true},
    {u"TRUNC", tkTrunc, true, 1, true},
};

// Deeper formulas are refused (xhfTooDeep): parsing and evaluation recurse once per
// level, and an operator joins its operands as one more level, so this bounds a flat
// chain of operators as well as brackets.
constexpr int MaxFormulaDepth = 1000;

// The name must already be in upper case. IF is not in the table, so the lexer and the parser test
// for it separately.
const TFunctionEntry *FindFunction(const QString &UpperName) {
  for (const TFunctionEntry &Entry : FunctionTable)
    if (UpperName == QStringView(Entry.Name))
      return &Entry;
  return nullptr;
}

bool IsAsciiDigit(QChar C) { return C >= u'0' && C <= u'9'; }
bool IsAsciiLetter(QChar C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
bool IsBlank(QChar C) { return C == u' ' || C == u'\t'; }
bool IsLineBreak(QChar C) { return C == u'\r' || C == u'\n'; }

QString WithoutLineBreaks(QString S) {
  S.remove(u'\r');
  S.remove(u'\n');
  return S;
}

// Item itself is passed over, so a formula that names its own summary finds nothing unless another
// summary has the same display name. The first match wins.
TSummaryInfo *FindSummary(TSummarySettings *Summaries, TSummaryInfo *Item, const QString &Name) {
  if (!Summaries)
    return nullptr;
  for (int I = 0; I < Summaries->Count(); ++I) {
    TSummaryInfo *Info = Summaries->Items(I);
    if (Info != Item && WideSameText(Info->DisplayName(), Name))
      return Info;
  }
  return nullptr;
}

// Relies on the enumeration running without gaps from stSum to stCustom5. Function is left
// untouched when no caption matches.
bool FindFunctionCaption(const QString &Caption, TFunction &Function) {
  for (int F = stSum; F <= stCustom5; ++F)
    if (WideSameText(SummaryTypeCaption(TFunction(F)), Caption)) {
      Function = TFunction(F);
      return true;
    }
  return false;
}

QString ErrorText(const TKeyedText &Text, const QString &Detail) {
  return Text.Localized() + QStringLiteral(": ") + Detail;
}

} // namespace

// The item's own settings win and the view is the fallback. With neither the result is null, and
// then no reference resolves.
TSummarySettings *FormulaSummaries(TSummaryInfo *Item, TSummaryView *View) {
  if (Item && Item->Settings())
    return Item->Settings();
  return View ? View->SummarySettings() : nullptr;
}

// --- Parsing ---------------------------------------------------------------

// Splits the blank-free formula into lexemes (numbers and references become
// tokens at once) and builds the token tree by recursive descent.
class TFormulaParser::TBuilder {
public:
  explicit TBuilder(TFormulaParser &Parser) : P(Parser), R(Parser.FReduced) {}

  void Run() {
    Lex();
    Pos = 0;
    ParseExpression(); // the root is the last token made
    // Anything left after a complete expression is an error, such as the 2 in (1)2.
    if (Current().Kind != TLex::End)
      Fail(Current().Start);
  }

private:
  enum class TLex { Number, Summary, Name, Operator, Open, Close, Comma, End };
  struct TLexeme {
    TLex Kind;
    int Start;
    int Length;
    QString Text;
    TToken *Token = nullptr;
  };

  // --- errors

  int SourcePosition(int ReducedIndex) const {
    // Errors carry 1-based positions in the text as typed. For "1 +" the map holds 1 and 3, so an
    // error at the end of the formula reports 4; an empty formula reports 1.
    if (ReducedIndex < P.FPositionMap.size())
      return P.FPositionMap[ReducedIndex];
    return P.FPositionMap.isEmpty() ? 1 : P.FPositionMap.back() + 1;
  }
  [[noreturn]] void Fail(int ReducedIndex, const QString &Message) const {
    throw EParseError(Message, SourcePosition(ReducedIndex));
  }
  [[noreturn]] void Fail(int ReducedIndex) const { Fail(ReducedIndex, xhfUnknownSymbols.Localized()); }

  // --- tokens

  TToken *MakeToken(TTokenKind Kind, int Length, std::initializer_list<TToken *> Children = {}) {
    auto Token = std::make_unique<TToken>();
    const int N = int(P.FTokens.size());
    Token->Name = QStringLiteral("%&") + QChar(u'a' + N / 26) + QChar(u'a' + N % 26);
    Token->Kind = Kind;
    Token->Length = Length;
    // A leaf has height 1 and a parent one more than its tallest child, so 1+2+3 has height 3. A
    // missing Else arrives as null and is skipped.
    int Height = 1;
    for (TToken *Child : Children)
      if (Child)
        Height = std::max(Height, FHeights.value(Child) + 1);
    if (Height > MaxFormulaDepth)
      Fail(size_t(Pos) < FLexemes.size() ? Current().Start : int(R.size()), xhfTooDeep.Localized());
    TToken *Result = Token.get();
    FHeights.insert(Result, Height);
    P.FTokens.push_back(std::move(Token));
    return Result;
  }

  // --- lexing

  void Lex() {
    const int N = int(R.size());
    int I = 0;
    while (I < N) {
      const QChar C = R[I];
      if (C == u'"') {
        I = LexReference(I);
      } else if (IsAsciiDigit(C) ||
                 (C == u'-' && (I == 0 || R[I - 1] == u'(') && I + 1 < N && IsAsciiDigit(R[I + 1]))) {
        // A minus belongs to the number only at the start or right after an opening bracket, as in
        // (-2). Elsewhere, as in 5-2 or after a comma, it is an operator.
        I = LexNumber(I);
      } else if (IsAsciiLetter(C)) {
        int J = I;
        while (J < N && IsAsciiLetter(R[J]))
          ++J;
        const QString Name = R.mid(I, J - I).toUpper();
        // A name must be IF or a table function with its bracket directly behind it. ParseIf and
        // ParseFunction rely on this when they step over both lexemes unchecked.
        if ((Name != u"IF" && !FindFunction(Name)) || J >= N || R[J] != u'(')
          Fail(I);
        FLexemes.push_back({TLex::Name, I, J - I, Name});
        I = J;
      } else if (C == u'(' || C == u')' || C == u',') {
        FLexemes.push_back({C == u'(' ? TLex::Open : C == u')' ? TLex::Close : TLex::Comma, I, 1, QString(C)});
        ++I;
      } else if (C == u'*' || C == u'/' || C == u'+' || C == u'-' || C == u'=') {
        FLexemes.push_back({TLex::Operator, I, 1, QString(C)});
        ++I;
      } else if (C == u'<' || C == u'>') {
        int Length = 1;
        if (I + 1 < N && (R[I + 1] == u'=' || (C == u'<' && R[I + 1] == u'>')))
          Length = 2;
        FLexemes.push_back({TLex::Operator, I, Length, R.mid(I, Length)});
        I += Length;
      } else {
        Fail(I);
      }
    }
    // The end lexeme is never consumed, so Current can index the list without a bounds check.
    FLexemes.push_back({TLex::End, N, 0, QString()});
  }

  // A number grows while it reads as one in the current locale, or ends with
  // the one decimal separator it holds.
  int LexNumber(int Start) {
    const QChar Separator = FormatSettings().DecimalSeparator;
    const int N = int(R.size());
    const int Digits = R[Start] == u'-' ? Start + 1 : Start;
    int End = Digits + 1;
    // With a point as separator, 12.5+1 is tried as 1, 12, 12. and 12.5; the candidate 12.5+ no
    // longer reads as a number and stops the loop.
    for (int K = Digits + 1; K <= N; ++K) {
      const QString Candidate = R.mid(Digits, K - Digits);
      double Dummy;
      if (TryStrToFloat(Candidate, Dummy) || (Candidate.endsWith(Separator) && Candidate.count(Separator) == 1))
        End = K;
      else
        break;
    }
    const QString Text = R.mid(Digits, End - Digits);
    double Value = 0;
    // A trailing separator is tolerated only while the number grows; 12. on its own is refused
    // here.
    if (Text.endsWith(Separator) || !TryStrToFloat(Text, Value))
      Fail(Start, QStringLiteral("'%1' is not a valid floating point value").arg(Text));
    TToken *Token = MakeToken(tkNumber, End - Start);
    Token->Value = Digits > Start ? -Value : Value;
    FLexemes.push_back({TLex::Number, Start, End - Start, QString(), Token});
    return End;
  }

  // "Name" or "Name"."Function caption".
  int LexReference(int Start) {
    const int N = int(R.size());
    const int Close = int(R.indexOf(u'"', Start + 1));
    if (Close < 0)
      Fail(Start, ErrorText(xhfUnknownSymbols, R.mid(Start + 1)));
    const QString Name = R.mid(Start + 1, Close - Start - 1);
    TSummaryInfo *Summary = FindSummary(FormulaSummaries(P.FItem, P.FView), P.FItem, Name);
    if (!Summary)
      Fail(Start, ErrorText(xhfUnknownSummary, Name));
    // A reference without a function caption means the sum.
    TFunction Function = stSum;
    int End = Close + 1;
    // Blanks outside quotes are already gone, so a dot belonging to the reference can only stand
    // right here.
    if (End < N && R[End] == u'.') {
      if (End + 1 >= N || R[End + 1] != u'"')
        Fail(End, ErrorText(xhfUnknownFunction, QStringLiteral("\"\"")));
      const int FunctionClose = int(R.indexOf(u'"', End + 2));
      if (FunctionClose < 0)
        Fail(End + 1, ErrorText(xhfUnknownFunction, R.mid(End + 2)));
      const QString Caption = R.mid(End + 2, FunctionClose - End - 2);
      if (!FindFunctionCaption(Caption, Function))
        Fail(End + 1, ErrorText(xhfUnknownFunction, Caption));
      End = FunctionClose + 1;
    }
    TToken *Token = MakeToken(tkSummary, End - Start);
    Token->Summary = Summary;
    Token->Function = Function;
    FLexemes.push_back({TLex::Summary, Start, End - Start, QString(), Token});
    return End;
  }

  // --- grammar

  const TLexeme &Current() const { return FLexemes[size_t(Pos)]; }
  bool IsOperator(std::initializer_list<const char16_t *> Operators) const {
    if (Current().Kind != TLex::Operator)
      return false;
    for (const char16_t *Op : Operators)
      if (Current().Text == QStringView(Op))
        return true;
    return false;
  }
  void Expect(TLex Kind) {
    if (Current().Kind != Kind)
      Fail(Current().Start);
    ++Pos;
  }
  TToken *Binary(TTokenKind Kind, TToken *Left, TToken *Right, int OperatorLength) {
    // Length counts characters of the blank-free formula, operator and brackets included: 1+2 has
    // length 3.
    TToken *Token = MakeToken(Kind, Left->Length + OperatorLength + Right->Length, {Left, Right});
    Token->Left = Left;
    Token->Right = Right;
    return Token;
  }

  // Comparisons, loosest, from the left.
  TToken *ParseExpression() {
    // Token heights are known only on the way back up. This counter stops deeply nested brackets
    // on the way down, before the recursion itself gets too deep.
    if (++FDepth > MaxFormulaDepth)
      Fail(Current().Start, xhfTooDeep.Localized());
    TToken *Left = ParseSum();
    while (IsOperator({u"<", u">", u"=", u"<=", u">=", u"<>"})) {
      const QString Op = Current().Text;
      ++Pos;
      const TTokenKind Kind = Op == u"<"    ? tkLess
                              : Op == u">"  ? tkGreater
                              : Op == u"="  ? tkEqual
                              : Op == u"<=" ? tkLessEqual
                              : Op == u">=" ? tkGreaterEqual
                                            : tkNotEqual;
      // Grouping from the left makes 1<2<3 mean (1<2)<3, which compares the result 1 with 3.
      Left = Binary(Kind, Left, ParseSum(), int(Op.size()));
    }
    --FDepth;
    return Left;
  }

  // Sums are built from products, so 2+3*4 is 14, and the loop groups from the left, so 8-3-2 is
  // 3.
  TToken *ParseSum() {
    TToken *Left = ParseProduct();
    while (IsOperator({u"+", u"-"})) {
      const TTokenKind Kind = Current().Text == u"+" ? tkAdd : tkSubtract;
      ++Pos;
      Left = Binary(Kind, Left, ParseProduct(), 1);
    }
    return Left;
  }

  TToken *ParseProduct() {
    TToken *Left = ParsePrimary();
    while (IsOperator({u"*", u"/"})) {
      const TTokenKind Kind = Current().Text == u"*" ? tkMultiply : tkDivide;
      ++Pos;
      Left = Binary(Kind, Left, ParsePrimary(), 1);
    }
    return Left;
  }

  TToken *ParsePrimary() {
    const TLexeme &Lexeme = Current();
    switch (Lexeme.Kind) {
    case TLex::Number:
    case TLex::Summary:
      ++Pos;
      // Numbers and references got their tokens while lexing, so only the position moves on.
      return Lexeme.Token;
    case TLex::Open: {
      ++Pos;
      TToken *Inner = ParseExpression();
      Expect(TLex::Close);
      TToken *Token = MakeToken(tkParentheses, Inner->Length + 2, {Inner});
      Token->Left = Inner;
      return Token;
    }
    case TLex::Name:
      return Lexeme.Text == u"IF" ? ParseIf() : ParseFunction();
    default:
      Fail(Lexeme.Start);
    }
  }

  TToken *ParseIf() {
    Pos += 2; // IF (
    TToken *Cond = ParseExpression();
    Expect(TLex::Comma);
    TToken *Then = ParseExpression();
    TToken *Else = nullptr;
    if (Current().Kind == TLex::Comma) {
      ++Pos;
      Else = ParseExpression();
    }
    Expect(TLex::Close);
    // Without Else, 5 covers the two letters, both brackets and one comma, so IF(1,2) has length
    // 7. Else adds a second comma.
    const int Length = Cond->Length + Then->Length + (Else ? Else->Length + 6 : 5);
    TToken *Token = MakeToken(Else ? tkIfElse : tkIf, Length, {Cond, Then, Else});
    Token->Cond = Cond;
    Token->Left = Then;
    Token->Right = Else;
    return Token;
  }

  TToken *ParseFunction() {
    const TFunctionEntry &Entry = *FindFunction(Current().Text);
    const int NameLength = Current().Length;
    Pos += 2; // NAME (
    TToken *First = ParseExpression();
    TToken *Second = nullptr;
    int Length = NameLength + 2 + First->Length;
    if (Current().Kind == TLex::Comma) {
      if (!Entry.TwoArguments)
        Fail(Current().Start);
      ++Pos;
      Second = ParseExpression();
      Length += 1 + Second->Length;
    } else if (Entry.OneArgument) {
      // The implied argument is a real token, so evaluation sees two operands. Its length is 0
      // because it is not in the text.
      Second = MakeToken(tkNumber, 0);
      Second->Value = Entry.ImpliedArgument;
    } else {
      // A required second argument is missing: LOG(8) fails at its closing bracket.
      Fail(Current().Start);
    }
    Expect(TLex::Close);
    TToken *Token = MakeToken(Entry.Kind, Length, {First, Second});
    Token->Left = First;
    Token->Right = Second;
    return Token;
  }

  TFormulaParser &P;
  const QString &R;
  std::vector<TLexeme> FLexemes;
  QHash<const TToken *, int> FHeights;
  int Pos = 0;
  int FDepth = 0;
};

TFormulaParser::TFormulaParser(const QString &Text, TSummaryInfo *Item, TSummaryView *View)
    : FSource(Text), FItem(Item), FView(View) {
  // Blanks inside quotes stay because names may contain them, while line breaks are dropped
  // everywhere. A formula that does not parse throws EParseError from this constructor, so a
  // parser that exists holds a complete tree.
  bool InQuotes = false;
  for (int I = 0; I < Text.size(); ++I) {
    const QChar C = Text[I];
    if (IsLineBreak(C) || (!InQuotes && IsBlank(C)))
      continue;
    if (C == u'"')
      InQuotes = !InQuotes;
    FReduced.append(C);
    FPositionMap.append(I + 1);
  }
  TBuilder(*this).Run();
}

TFormulaParser::~TFormulaParser() = default;

// --- Evaluation --------------------------------------------------------------

bool TFormulaParser::Evaluate(const TIntegerArray *CellAddress, double &Value) {
  if (FTokens.empty())
    return false;
  double Result = 0;
  if (!EvaluateToken(FTokens.back().get(), CellAddress, Result))
    return false;
  // The caller's Value is written only on success. EvaluateToken may leave an infinity or NaN in
  // its own argument before returning false.
  Value = Result;
  return true;
}

// False means the cell has no value. It passes up through every parent, so one undefined operand
// leaves the whole result undefined, unless it sits in an IF branch that is not taken.
bool TFormulaParser::EvaluateToken(TToken *Token, const TIntegerArray *CellAddress, double &Value) {
  double A = 0, B = 0;
  const auto Operands = [&] {
    return EvaluateToken(Token->Left, CellAddress, A) && EvaluateToken(Token->Right, CellAddress, B);
  };
  switch (Token->Kind) {
  case tkNumber:
    Value = Token->Value;
    break;
  case tkSummary: {
    TSummaryInfo *Summary = Token->Summary;
    if (!Summary)
      return false;
    double Fetched = 0;
    if (!Summary->GetValue(CellAddress, Token->Function, Fetched)) {
      // An empty cell of a stored summary counts as 0; a calculated summary
      // without value (undefined, or part of a cycle) leaves this one undefined.
      if (Summary->IsCalculated())
        return false;
      Fetched = 0;
    }
    // The fetched number is also kept in the token, so evaluating changes the tree.
    Token->Value = Fetched;
    Value = Fetched;
    break;
  }
  case tkMultiply:
    if (!Operands())
      return false;
    Value = A * B;
    break;
  case tkDivide:
    if (!Operands() || B == 0)
      return false;
    Value = A / B;
    break;
  case tkAdd:
    if (!Operands())
      return false;
    Value = A + B;
    break;
  case tkSubtract:
    if (!Operands())
      return false;
    Value = A - B;
    break;
  case tkParentheses:
    if (!EvaluateToken(Token->Left, CellAddress, Value))
      return false;
    break;
  case tkSin:
  case tkCos:
  case tkExp:
    // The implied second argument of these functions plays no part here.
    if (!EvaluateToken(Token->Left, CellAddress, A))
      return false;
    Value = Token->Kind == tkSin ? std::sin(A) : Token->Kind == tkCos ? std::cos(A) : std::exp(A);
    break;
  case tkLog:
    // A is the argument and B the base: LOG(8,2) is 3. Base 1 is excluded because its logarithm is
    // 0 and would be the divisor.
    if (!Operands() || A <= 0 || B <= 0 || B == 1)
      return false;
    Value = std::log2(A) / std::log2(B);
    break;
  case tkRound:
  case tkTrunc: {
    if (!Operands() || B == 0)
      return false;
    // Rounds to a multiple of B: ROUND(7,5) takes 1.4 to 1 and gives 5, and TRUNC(1234,100) gives
    // 1200. With the implied 1, ROUND(2.5) gives 2.
    const double Quotient = A / B;
    if (!std::isfinite(Quotient))
      return false;
    // nearbyint rounds half to even in the default rounding mode.
    Value = B * (Token->Kind == tkRound ? std::nearbyint(Quotient) : std::trunc(Quotient));
    break;
  }
  case tkPower:
    if (!Operands())
      return false;
    // Any base to the power 0 is 1, including 0 itself. Zero to a negative power goes to pow, and
    // the finite check at the end turns the infinity into no value.
    if (B == 0)
      Value = 1;
    else if (A == 0 && B > 0)
      Value = 0;
    else
      Value = std::pow(A, B); // NaN for a negative base with a fractional power
    break;
  case tkLess:
  case tkGreater:
  case tkEqual:
  case tkLessEqual:
  case tkGreaterEqual:
  case tkNotEqual: {
    if (!Operands())
      return false;
    bool Holds = false;
    switch (Token->Kind) {
    case tkLess: Holds = A < B; break;
    case tkGreater: Holds = A > B; break;
    case tkEqual: Holds = A == B; break;
    case tkLessEqual: Holds = A <= B; break;
    case tkGreaterEqual: Holds = A >= B; break;
    default: Holds = A != B; break;
    }
    // Comparisons yield exactly 1 or 0, the form the IF case tests for.
    Value = Holds ? 1 : 0;
    break;
  }
  case tkIf:
  case tkIfElse: {
    double Cond = 0;
    if (!EvaluateToken(Token->Cond, CellAddress, Cond))
      return false;
    // Only exactly 1 counts as true; a condition of 2 takes the Else branch. The other branch is
    // not evaluated, so a division by zero there does no harm.
    if (Cond == 1)
      return EvaluateToken(Token->Left, CellAddress, Value);
    // An IF without Else has no value when its condition does not hold.
    if (Token->Kind == tkIf)
      return false;
    return EvaluateToken(Token->Right, CellAddress, Value);
  }
  }
  // Overflow and NaN become no value here: EXP(1000) is infinite and returns false.
  return std::isfinite(Value);
}

// --- Colouring -----------------------------------------------------------------

TFormulaHighlight FormulaHighlight(const QString &Text, TSummaryInfo *Item, TSummaryView *View) {
  TFormulaHighlight Result;
  const int N = int(Text.size());
  Result.Styles.resize(N);
  // Marks quoted text, so that a function name inside a summary's name is not coloured as a
  // function later.
  QList<bool> InReference(N, false);
  TSummarySettings *Summaries = FormulaSummaries(Item, View);
  const auto SkipBlanks = [&](int I) {
    while (I < N && (IsBlank(Text[I]) || IsLineBreak(Text[I])))
      ++I;
    return I;
  };
  const auto Paint = [&](int From, int To, TFormulaColor Color) {
    for (int I = From; I < To; ++I) {
      Result.Styles[I].Color = Color;
      InReference[I] = true;
    }
  };

  QList<int> Opens, Closes;
  int I = 0;
  while (I < N) {
    const QChar C = Text[I];
    if (C == u'"') {
      const int Close = int(Text.indexOf(u'"', I + 1));
      if (Close < 0) {
        // With no closing quote the rest of the text is one error and the scan ends, so brackets
        // behind it are not counted.
        Paint(I, N, TFormulaColor::Error);
        Result.HasError = true;
        break;
      }
      // Line breaks are removed as the parser does it, so a name broken across lines still
      // resolves.
      bool Resolved = FindSummary(Summaries, Item, WithoutLineBreaks(Text.mid(I + 1, Close - I - 1))) != nullptr;
      int End = Close + 1;
      // The parser drops blanks and line breaks around the dot, so they are stepped over here too.
      const int Dot = SkipBlanks(End);
      if (Dot < N && Text[Dot] == u'.') {
        const int Quote = SkipBlanks(Dot + 1);
        if (Quote < N && Text[Quote] == u'"') {
          const int FunctionClose = int(Text.indexOf(u'"', Quote + 1));
          TFunction Function;
          if (FunctionClose < 0) {
            Resolved = false;
            End = N;
          } else {
            Resolved = Resolved && FindFunctionCaption(
                                       WithoutLineBreaks(Text.mid(Quote + 1, FunctionClose - Quote - 1)), Function);
            End = FunctionClose + 1;
          }
        }
      }
      Paint(I, End, Resolved ? TFormulaColor::Reference : TFormulaColor::Error);
      Result.HasError = Result.HasError || !Resolved;
      I = End;
      continue;
    }
    if (C == u'(' || C == u')') {
      Result.Styles[I].Bold = true;
      (C == u'(' ? Opens : Closes).append(I);
    }
    ++I;
  }

  if (Opens.size() != Closes.size())
    Result.HasError = true;
  // Surplus opening brackets are marked from the front and surplus closing ones from the back: in
  // ((1) the first bracket turns red as an error. The sizes are signed, so the loop for the side
  // without a surplus does not run.
  for (qsizetype K = 0; K < Opens.size() - Closes.size(); ++K)
    Result.Styles[Opens[K]].Color = TFormulaColor::Error;
  for (qsizetype K = 0; K < Closes.size() - Opens.size(); ++K)
    Result.Styles[Closes[Closes.size() - 1 - K]].Color = TFormulaColor::Error;

  const auto OutsideReferences = [&](int From, int Length) {
    for (int K = From; K < From + Length; ++K)
      if (InReference[K])
        return false;
    return true;
  };
  const auto MarkName = [&](QStringView Name, bool IsIf) {
    // The bracket is part of the pattern so that only calls match, but just the name gets the
    // style.
    const QString Pattern = Name.toString() + u'(';
    for (int From = 0;;) {
      const int At = int(Text.indexOf(Pattern, From, Qt::CaseInsensitive));
      if (At < 0)
        break;
      if (OutsideReferences(At, int(Pattern.size())))
        for (int K = At; K < At + int(Name.size()); ++K) {
          if (IsIf)
            Result.Styles[K].Bold = true;
          else
            Result.Styles[K].Color = TFormulaColor::Function;
        }
      From = At + 1;
    }
  };
  for (const TFunctionEntry &Entry : FunctionTable)
    MarkName(Entry.Name, false);
  // IF is set in bold, while the table's functions get a colour.
  MarkName(u"IF", true);
  return Result;
}
