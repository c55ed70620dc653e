/*
 * Turns a filter text such as "Price > 10 AND Name LIKE 'A%'" into a tree of nodes and evaluates
 * it against the current field values of a data set. The text is first split into tokens, then a
 * recursive-descent parser resolves names to fields, converts constants and builds the nodes,
 * throwing EDatabaseError with a position on bad input. Evaluation walks the tree with
 * three-valued logic, so a NULL operand gives Unknown, and a record passes only on True. The nodes
 * keep raw field pointers, so the fields must outlive the expression. Without a data set the
 * parser checks grammar only.
 */
#include "platform/data/FilterExpression.h"

#include "platform/data/DataSet.h"
#include "platform/data/FieldReader.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TextCompare.h"

#include <QDateTime>
#include <QStringView>
#include <cmath>
#include <vector>

namespace {

// Three-valued verdicts, as SQL's.
enum class TTri : uint8_t { False, True, Unknown };

// Unknown stays Unknown, so a NULL operand rejects the record under NOT as well: with Price NULL
// neither "Price = 5" nor "NOT Price = 5" accepts it.
TTri Not(TTri V) { return V == TTri::Unknown ? V : (V == TTri::True ? TTri::False : TTri::True); }

enum class TTokenKind : uint8_t { End, Name, Text, Number, Operator, LeftBracket, RightBracket, Comma };

struct TToken {
  TTokenKind Kind = TTokenKind::End;
  QString Text; // a name or text without its quotes, a number or operator as written
  // Counted from 1, for error messages.
  int Position = 0;
  bool Bracketed = false; // a name in brackets is never a keyword
};

// Marked noreturn, so parser branches that end here need no return value of their own.
[[noreturn]] void Fail(int Position, const QString &What) {
  throw EDatabaseError(QStringLiteral("Filter text error at position %1: %2").arg(Position).arg(What));
}

// Cuts the whole text before any parsing, so a bad character late in the text is reported ahead of
// a grammar error early in it. The result always closes with one End token, which the parser's
// lookahead relies on.
std::vector<TToken> Tokenize(const QString &Text) {
  std::vector<TToken> Tokens;
  const qsizetype N = Text.size();
  qsizetype I = 0;
  while (true) {
    while (I < N && Text[I].isSpace())
      ++I;
    TToken T;
    T.Position = int(I) + 1;
    if (I >= N) {
      Tokens.push_back(T);
      return Tokens;
    }
    const QChar C = Text[I];
    if (C == u'\'') {
      T.Kind = TTokenKind::Text;
      ++I;
      while (true) {
        if (I >= N)
          Fail(T.Position, QStringLiteral("the quoted text has no closing quote"));
        // A doubled quote stands for one quote and does not end the text: 'O''Brien' becomes
        // O'Brien.
        if (Text[I] == u'\'') {
          if (I + 1 < N && Text[I + 1] == u'\'') {
            T.Text += u'\'';
            I += 2;
            continue;
          }
          ++I;
          break;
        }
        T.Text += Text[I++];
      }
    } else if (C == u'[') {
      T.Kind = TTokenKind::Name;
      T.Bracketed = true;
      // "]]" inside the brackets is one "]" of the name.
      for (++I;; ++I) {
        if (I >= N)
          Fail(T.Position, QStringLiteral("the field name has no closing \"]\""));
        if (Text[I] == u']') {
          if (I + 1 < N && Text[I + 1] == u']')
            ++I;
          else
            break;
        }
        T.Text += Text[I];
      }
      if (T.Text.trimmed().isEmpty())
        Fail(T.Position, QStringLiteral("the field name in brackets is empty"));
      ++I;
    } else if (C.isDigit()) {
      T.Kind = TTokenKind::Number;
      const qsizetype Start = I;
      while (I < N && Text[I].isDigit())
        ++I;
      // The dot belongs to the number only when a digit follows. In "1." it is left over and the
      // next check rejects it.
      if (I + 1 < N && Text[I] == u'.' && Text[I + 1].isDigit()) {
        ++I;
        while (I < N && Text[I].isDigit())
          ++I;
      }
      // Stops "12ab" from being read as the number 12 followed by a name; the error points at the
      // "a", position 3. Exponents such as 1e5 are refused the same way.
      if (I < N && (Text[I].isLetter() || Text[I] == u'_' || Text[I] == u'.'))
        Fail(int(I) + 1, QStringLiteral("\"%1\" is no number").arg(Text[I]));
      T.Text = Text.mid(Start, I - Start);
    } else if (C.isLetter() || C == u'_') {
      T.Kind = TTokenKind::Name;
      const qsizetype Start = I;
      // Dots are part of an unquoted name, so "Orders.Id" reaches the field lookup as one name.
      while (I < N && (Text[I].isLetterOrNumber() || Text[I] == u'_' || Text[I] == u'.'))
        ++I;
      T.Text = Text.mid(Start, I - Start);
    } else if (C == u'(' || C == u')' || C == u',') {
      T.Kind = C == u'(' ? TTokenKind::LeftBracket : C == u')' ? TTokenKind::RightBracket : TTokenKind::Comma;
      T.Text = C;
      ++I;
    } else if (C == u'<' || C == u'>' || C == u'=' || C == u'!' || C == u'-') {
      T.Kind = TTokenKind::Operator;
      T.Text = C;
      ++I;
      // "=" and "-" stay single so that "a=-5" gives "=", "-" and "5". The minus is joined to its
      // number later, in Operand.
      if (I < N && Text[I] == u'=' && C != u'=' && C != u'-')
        T.Text += Text[I++];
      else if (C == u'<' && I < N && Text[I] == u'>')
        T.Text += Text[I++];
      if (T.Text == QLatin1String("!"))
        Fail(T.Position, QStringLiteral("\"!\" without \"=\""));
    } else {
      Fail(T.Position, QStringLiteral("\"%1\" is not allowed here").arg(C));
    }
    Tokens.push_back(std::move(T));
  }
}

// The "%" and "_" pattern of LIKE, on case-folded texts when asked.
bool LikeMatch(QStringView S, QStringView P) {
  // StarP is the place of the last "%" met, or -1, and StarS is where the text not yet swallowed
  // by that "%" begins.
  qsizetype Si = 0, Pi = 0, StarP = -1, StarS = 0;
  while (Si < S.size()) {
    // A "%" in the pattern is excluded from the literal comparison, because a "%" in the text
    // would otherwise use up the wildcard as one plain character.
    if (Pi < P.size() && (P[Pi] == u'_' || (P[Pi] != u'%' && P[Pi] == S[Si]))) {
      ++Si;
      ++Pi;
    } else if (Pi < P.size() && P[Pi] == u'%') {
      StarP = Pi++;
      StarS = Si;
    } else if (StarP >= 0) {
      // On a mismatch the last "%" swallows one more character and matching resumes behind it. For
      // "abcb" against "%b" the first "b" matches too early, the pattern runs out at "c", and the
      // retry ends on the last "b". Going back to the last "%" is enough, since an earlier one
      // could gain nothing more.
      Pi = StarP + 1;
      Si = ++StarS;
    } else {
      return false;
    }
  }
  // The text is used up, so what remains of the pattern may only be "%", each matching nothing.
  while (Pi < P.size() && P[Pi] == u'%')
    ++Pi;
  return Pi == P.size();
}

bool ReadNumber(const QString &Text, double &Value) {
  bool Ok = false;
  Value = Text.trimmed().toDouble(&Ok); // "." decimal whatever the locale
  return Ok && std::isfinite(Value);
}

// Gives the value on the same scale as a temporal field's number. The kind picks the accepted
// formats: a Time field takes a time alone, while the other temporal kinds need a date with an
// optional time.
bool ReadDateTime(const QString &Text, TValueKind Kind, double &Value) {
  const QString T = Text.trimmed();
  if (Kind == TValueKind::Time) {
    for (const char *Format : {"hh:mm:ss", "hh:mm", "hh:mm:ss.zzz"}) {
      const QTime Time = QTime::fromString(T, QLatin1String(Format));
      if (Time.isValid()) {
        // A time is the fraction of a day, so "12:00" becomes 0.5.
        Value = Time.msecsSinceStartOfDay() / double(MSecsPerDay);
        return true;
      }
    }
    return false;
  }
  for (const char *Format : {"yyyy-MM-dd", "yyyy-MM-dd hh:mm", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz"}) {
    const QDateTime DT = QDateTime::fromString(T, QLatin1String(Format));
    if (DT.isValid()) {
      Value = QDateTimeToDateTime(DT);
      return true;
    }
  }
  return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Nodes

struct TFilterExpression::TNode {
  virtual ~TNode() = default;
  virtual TTri Eval() = 0;
};

namespace {

using TNode = TFilterExpression::TNode;
using TNodePtr = std::unique_ptr<TNode>;

// An operand: a field read through its reader, or a constant.
struct TOperand {
  enum class TClass : uint8_t { Number, Temporal, Text, NumberConst, TextConst };
  TClass Class = TClass::TextConst;
  TField *Field = nullptr;
  // Bound once while parsing, so evaluating a record needs no lookup by name.
  TFieldReader Reader;
  TValueKind Kind = TValueKind::Other;
  // Value of a numeric constant, or of a text constant converted for a numeric or temporal field.
  double Number = 0;
  // For a field its name as written, used in messages; for a constant its text, which ReadText
  // returns even for a number.
  QString Text;
  int Position = 0;

  bool IsField() const { return Field != nullptr; }
  bool IsNumeric() const { return Class == TClass::Number || Class == TClass::Temporal || Class == TClass::NumberConst; }
  // False for NULL.
  bool ReadNumber(double &Value) {
    if (!Field) {
      Value = Number;
      return true;
    }
    if (!Reader.Read())
      return false;
    Value = Reader.AsDouble();
    return true;
  }
  bool ReadText(QString &Value) {
    if (!Field) {
      Value = Text;
      return true;
    }
    // A kind the reader has no specific form for is read from the field itself, NULL check
    // included.
    if (Kind == TValueKind::Other) {
      if (Field->IsNull())
        return false;
      Value = Field->AsString();
      return true;
    }
    if (!Reader.Read())
      return false;
    Value = Reader.AsString();
    return true;
  }
};

enum class TCompare : uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// Order counts by its sign only, as a comparison function returns it.
TTri FromOrder(TCompare Op, int Order) {
  bool R = false;
  switch (Op) {
  case TCompare::Equal: R = Order == 0; break;
  case TCompare::NotEqual: R = Order != 0; break;
  case TCompare::Less: R = Order < 0; break;
  case TCompare::LessEqual: R = Order <= 0; break;
  case TCompare::Greater: R = Order > 0; break;
  case TCompare::GreaterEqual: R = Order >= 0; break;
  }
  return R ? TTri::True : TTri::False;
}

struct TCompareNode : TNode {
  TCompare Op = TCompare::Equal;
  std::shared_ptr<TOperand> L, R;
  // Set when both sides have a number; otherwise both are compared as texts. A text field against
  // the constant 5 is therefore compared with "5".
  bool Numeric = false;
  bool CaseInsensitive = false;
  bool Prefix = false; // R is a constant text matched as a prefix
  // Buffers filled anew by each evaluation, so Eval changes the node.
  QString LText, RText;

  TTri Eval() override {
    if (Numeric) {
      double A, B;
      // A NULL on either side makes the verdict Unknown, for "<>" just as for "=".
      if (!L->ReadNumber(A) || !R->ReadNumber(B))
        return TTri::Unknown;
      return FromOrder(Op, A < B ? -1 : (A > B ? 1 : 0));
    }
    if (!L->ReadText(LText) || !R->ReadText(RText))
      return TTri::Unknown;
    if (Prefix) {
      const bool Match = LText.startsWith(RText, CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
      // Comparing the match with "is the operator =" covers both operators: for "<>" a failed
      // match gives false == false, hence True.
      return (Match == (Op == TCompare::Equal)) ? TTri::True : TTri::False;
    }
    if (Op == TCompare::Equal || Op == TCompare::NotEqual) {
      const bool Same = CaseInsensitive ? WideSameText(LText, RText) : LText == RText;
      return (Same == (Op == TCompare::Equal)) ? TTri::True : TTri::False;
    }
    return FromOrder(Op, CaseInsensitive ? WideCompareText(LText, RText) : WideCompareStr(LText, RText));
  }
};

struct TIsNullNode : TNode {
  std::shared_ptr<TOperand> Operand;
  bool Negate = false;
  QString Scratch;
  // Gives True or False, never Unknown, which makes IS NULL the way to select records with a NULL
  // field.
  TTri Eval() override {
    bool Null;
    if (Operand->IsNumeric()) {
      double V;
      Null = !Operand->ReadNumber(V);
    } else {
      Null = !Operand->ReadText(Scratch);
    }
    return Null != Negate ? TTri::True : TTri::False;
  }
};

struct TLikeNode : TNode {
  std::shared_ptr<TOperand> Operand;
  QString Pattern; // case-folded when CaseInsensitive
  bool CaseInsensitive = false;
  bool Negate = false;
  QString Value;
  TTri Eval() override {
    if (!Operand->ReadText(Value))
      return TTri::Unknown;
    // The pattern was folded once by the parser; the value has to be folded for every record.
    if (CaseInsensitive)
      Value = Value.toCaseFolded();
    // Negate flips a match only. A NULL value has already left as Unknown, so NOT LIKE does not
    // accept it either.
    return LikeMatch(Value, Pattern) != Negate ? TTri::True : TTri::False;
  }
};

struct TNotNode : TNode {
  TNodePtr Inner;
  TTri Eval() override { return Not(Inner->Eval()); }
};

struct TLogicNode : TNode {
  bool IsAnd = true;
  std::vector<TNodePtr> Items;
  TTri Eval() override {
    // The result for no items, and the start value that a deciding item or an Unknown replaces.
    TTri Result = IsAnd ? TTri::True : TTri::False;
    for (const TNodePtr &Item : Items) {
      const TTri V = Item->Eval();
      // False settles an AND and True settles an OR, so the remaining items are skipped. Unknown
      // settles neither and the loop goes on: Unknown AND False is False, Unknown OR True is True.
      if (IsAnd ? V == TTri::False : V == TTri::True)
        return V;
      if (V == TTri::Unknown)
        Result = TTri::Unknown;
    }
    return Result;
  }
};

// ---------------------------------------------------------------------------
// Parser

constexpr int MaxDepth = 200;

class TParser {
public:
  TParser(const QString &Text, TDataSet *DataSet, TFilterOptions Options)
      : FTokens(Tokenize(Text)), FDataSet(DataSet), FOptions(Options) {}

  // Returns null for an empty or blank text, which Accepts takes as no condition. Tokens left
  // after a complete condition are an error, so "a = 1 b" is not cut short silently.
  TNodePtr Parse() {
    if (Peek().Kind == TTokenKind::End)
      return nullptr;
    TNodePtr Root = Expression(0);
    if (Peek().Kind != TTokenKind::End)
      Fail(Peek().Position, QStringLiteral("\"%1\" after the end of the condition").arg(Peek().Text));
    return Root;
  }

private:
  // Looking past the end yields the End token again, so callers need no bounds check.
  const TToken &Peek(int Ahead = 0) const {
    const size_t I = std::min(FPos + size_t(Ahead), FTokens.size() - 1);
    return FTokens[I];
  }
  TToken Take() {
    TToken T = Peek();
    // The End token is never consumed, which keeps FPos valid however often this is called.
    if (FPos < FTokens.size() - 1)
      ++FPos;
    return T;
  }
  bool IsKeyword(const TToken &T, const char *Word) const {
    return T.Kind == TTokenKind::Name && T.Text.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0 &&
           !T.Bracketed;
  }
  // These words cannot name a field unless bracketed: a field called Like is written [Like].
  bool IsKeywordAny(const TToken &T) const {
    for (const char *W : {"AND", "OR", "NOT", "IS", "NULL", "IN", "LIKE"})
      if (IsKeyword(T, W))
        return true;
    return false;
  }

  TNodePtr Expression(int Depth) {
    // Brackets and NOT each add one to the depth, which bounds the recursion of the parser and
    // later of Eval. Long AND or OR chains are loops here and cost no depth.
    if (Depth > MaxDepth)
      Fail(Peek().Position, QStringLiteral("the condition is nested too deeply"));
    auto Node = std::make_unique<TLogicNode>();
    Node->IsAnd = false;
    Node->Items.push_back(Term(Depth));
    while (IsKeyword(Peek(), "OR")) {
      Take();
      Node->Items.push_back(Term(Depth));
    }
    // A single term is handed up without its wrapper, so a plain comparison carries no logic node.
    if (Node->Items.size() == 1)
      return std::move(Node->Items.front());
    return Node;
  }

  // Sits below Expression and so binds tighter: "a = 1 OR b = 2 AND c = 3" groups as "a = 1 OR (b
  // = 2 AND c = 3)".
  TNodePtr Term(int Depth) {
    auto Node = std::make_unique<TLogicNode>();
    Node->Items.push_back(Factor(Depth));
    while (IsKeyword(Peek(), "AND")) {
      Take();
      Node->Items.push_back(Factor(Depth));
    }
    if (Node->Items.size() == 1)
      return std::move(Node->Items.front());
    return Node;
  }

  TNodePtr Factor(int Depth) {
    if (Depth > MaxDepth)
      Fail(Peek().Position, QStringLiteral("the condition is nested too deeply"));
    if (IsKeyword(Peek(), "NOT")) {
      Take();
      auto Node = std::make_unique<TNotNode>();
      // Takes one factor only, so "NOT a = 1 AND b = 2" negates just the first comparison.
      Node->Inner = Factor(Depth + 1);
      return Node;
    }
    if (Peek().Kind == TTokenKind::LeftBracket) {
      Take();
      TNodePtr Inner = Expression(Depth + 1);
      Expect(TTokenKind::RightBracket, "\")\"");
      return Inner;
    }
    std::shared_ptr<TOperand> Left = Operand();
    // The reference stays valid across Take, because the token list does not change after
    // construction.
    const TToken &T = Peek();
    if (T.Kind == TTokenKind::Operator) {
      const TToken OpToken = Take();
      TCompare Op;
      if (OpToken.Text == QLatin1String("="))
        Op = TCompare::Equal;
      else if (OpToken.Text == QLatin1String("<>") || OpToken.Text == QLatin1String("!="))
        Op = TCompare::NotEqual;
      else if (OpToken.Text == QLatin1String("<"))
        Op = TCompare::Less;
      else if (OpToken.Text == QLatin1String("<="))
        Op = TCompare::LessEqual;
      else if (OpToken.Text == QLatin1String(">"))
        Op = TCompare::Greater;
      else if (OpToken.Text == QLatin1String(">="))
        Op = TCompare::GreaterEqual;
      else
        Fail(OpToken.Position, QStringLiteral("\"%1\" is no comparison").arg(OpToken.Text));
      return Compare(Op, Left, Operand());
    }
    if (IsKeyword(T, "IS")) {
      Take();
      auto Node = std::make_unique<TIsNullNode>();
      if (IsKeyword(Peek(), "NOT")) {
        Take();
        Node->Negate = true;
      }
      if (!IsKeyword(Peek(), "NULL"))
        Fail(Peek().Position, QStringLiteral("NULL was expected after IS"));
      Take();
      Node->Operand = Left;
      return Node;
    }
    bool Negate = false;
    // Looks one token further before consuming NOT, so that "a NOT 5" is reported at the NOT
    // itself.
    if (IsKeyword(T, "NOT") && (IsKeyword(Peek(1), "IN") || IsKeyword(Peek(1), "LIKE"))) {
      Take();
      Negate = true;
    }
    if (IsKeyword(Peek(), "IN")) {
      Take();
      Expect(TTokenKind::LeftBracket, "\"(\" after IN");
      // IN becomes an OR of equality comparisons that share the left operand. Each constant is
      // thereby converted to the field's type on its own, and a trailing "*" works as a prefix
      // here too.
      auto Any = std::make_unique<TLogicNode>();
      Any->IsAnd = false;
      // At least one value is required: "IN ()" and "IN (1,)" both fail when Operand meets the
      // closing bracket.
      do {
        Any->Items.push_back(Compare(TCompare::Equal, Left, Operand()));
      } while (Peek().Kind == TTokenKind::Comma && (Take(), true));
      Expect(TTokenKind::RightBracket, "\")\" or \",\"");
      if (!Negate)
        return Any;
      // NOT IN negates the whole OR, so a NULL in the list keeps an unmatched record Unknown and
      // thus rejected.
      auto Node = std::make_unique<TNotNode>();
      Node->Inner = std::move(Any);
      return Node;
    }
    if (IsKeyword(Peek(), "LIKE")) {
      Take();
      const TToken P = Take();
      if (P.Kind != TTokenKind::Text)
        Fail(P.Position, QStringLiteral("LIKE takes a quoted text"));
      if (Left->IsNumeric())
        Fail(Left->Position, QStringLiteral("LIKE compares texts, not numbers or dates"));
      auto Node = std::make_unique<TLikeNode>();
      Node->Operand = Left;
      Node->CaseInsensitive = FOptions & foCaseInsensitive;
      Node->Pattern = Node->CaseInsensitive ? P.Text.toCaseFolded() : P.Text;
      Node->Negate = Negate;
      return Node;
    }
    Fail(Peek().Position, Peek().Kind == TTokenKind::End
                              ? QStringLiteral("the condition ends without a comparison")
                              : QStringLiteral("a comparison was expected, not \"%1\"").arg(Peek().Text));
  }

  void Expect(TTokenKind Kind, const char *What) {
    if (Peek().Kind != Kind)
      Fail(Peek().Position, QStringLiteral("%1 was expected").arg(QString::fromUtf8(What)));
    Take();
  }

  std::shared_ptr<TOperand> Operand() {
    auto Op = std::make_shared<TOperand>();
    TToken T = Take();
    Op->Position = T.Position;
    bool Minus = false;
    if (T.Kind == TTokenKind::Operator && T.Text == QLatin1String("-") && Peek().Kind == TTokenKind::Number) {
      Minus = true;
      T = Take();
    }
    switch (T.Kind) {
    case TTokenKind::Number:
      Op->Class = TOperand::TClass::NumberConst;
      // The sign goes into the text as well, because a comparison with a text field uses the text
      // and not the number.
      Op->Text = (Minus ? QStringLiteral("-") : QString()) + T.Text;
      if (!ReadNumber(Op->Text, Op->Number))
        Fail(T.Position, QStringLiteral("%1 is out of range").arg(Op->Text.left(20)));
      return Op;
    case TTokenKind::Text:
      Op->Class = TOperand::TClass::TextConst;
      Op->Text = T.Text;
      return Op;
    case TTokenKind::Name:
      if (IsKeywordAny(T))
        Fail(T.Position, QStringLiteral("a value was expected, not %1").arg(T.Text.toUpper()));
      Op->Text = T.Text;
      Op->Class = TOperand::TClass::Text;
      // Without a data set a name is left unresolved and counts as text. Such a tree serves the
      // syntax check and is not meant to be evaluated.
      if (FDataSet) {
        TField *Field = FDataSet->FindField(T.Text.trimmed());
        if (!Field)
          Fail(T.Position, QStringLiteral("field '%1' not found").arg(T.Text));
        Op->Field = Field;
        // Must come before Kind is asked, since the kind is that of the bound field.
        Op->Reader.Bind(Field);
        Op->Kind = Op->Reader.Kind();
        switch (Op->Kind) {
        case TValueKind::Integer:
        case TValueKind::Float:
        case TValueKind::Decimal: Op->Class = TOperand::TClass::Number; break;
        case TValueKind::Date:
        case TValueKind::Time:
        case TValueKind::DateTime: Op->Class = TOperand::TClass::Temporal; break;
        default: Op->Class = TOperand::TClass::Text; break;
        }
      }
      return Op;
    default:
      Fail(T.Position, T.Kind == TTokenKind::End ? QStringLiteral("a value was expected at the end")
                                                 : QStringLiteral("a value was expected, not \"%1\"").arg(T.Text));
    }
  }

  // A text constant read as the value of the field on the other side.
  std::shared_ptr<TOperand> Converted(const std::shared_ptr<TOperand> &Constant, const TOperand &Field) {
    // Works on a copy and leaves the caller's constant unchanged.
    auto Op = std::make_shared<TOperand>(*Constant);
    if (Field.Class == TOperand::TClass::Number) {
      if (!ReadNumber(Constant->Text, Op->Number))
        Fail(Constant->Position, QStringLiteral("'%1' is no number").arg(Constant->Text));
    } else if (!ReadDateTime(Constant->Text, Field.Kind, Op->Number)) {
      Fail(Constant->Position, QStringLiteral("'%1' is no date or time").arg(Constant->Text));
    }
    // As a numeric constant it makes the comparison numeric and escapes the prefix rule for "*":
    // '12*' against a number field has already failed as no number.
    Op->Class = TOperand::TClass::NumberConst;
    return Op;
  }

  // Settles the types once, while parsing, so that Eval needs only the flags. A numeric or
  // temporal field converts a text constant on either side and refuses a text field. Without a
  // data set the field types are unknown and these checks are skipped.
  TNodePtr Compare(TCompare Op, std::shared_ptr<TOperand> L, std::shared_ptr<TOperand> R) {
    using C = TOperand::TClass;
    auto Node = std::make_unique<TCompareNode>();
    Node->Op = Op;
    Node->CaseInsensitive = FOptions & foCaseInsensitive;
    const bool Bound = FDataSet != nullptr;
    if (Bound) {
      const bool LFieldNum = L->Class == C::Number || L->Class == C::Temporal;
      const bool RFieldNum = R->Class == C::Number || R->Class == C::Temporal;
      if (LFieldNum && R->Class == C::TextConst)
        R = Converted(R, *L);
      else if (RFieldNum && L->Class == C::TextConst)
        L = Converted(L, *R);
      else if ((LFieldNum && R->Class == C::Text) || (RFieldNum && L->Class == C::Text))
        Fail(L->Position, QStringLiteral("\"%1\" and \"%2\" cannot be compared").arg(L->Text, R->Text));
    }
    Node->Numeric = L->IsNumeric() && R->IsNumeric();
    // A trailing "*" of a text compared for (in)equality with a text is a prefix.
    if (!Node->Numeric && R->Class == C::TextConst && !(FOptions & foNoPartialCompare) &&
        (Op == TCompare::Equal || Op == TCompare::NotEqual) && R->Text.endsWith(u'*')) {
      // The star is cut from a copy, so 'Ab*' is kept as the prefix "Ab".
      R = std::make_shared<TOperand>(*R);
      R->Text.chop(1);
      Node->Prefix = true;
    }
    Node->L = std::move(L);
    Node->R = std::move(R);
    return Node;
  }

  std::vector<TToken> FTokens;
  size_t FPos = 0;
  TDataSet *FDataSet;
  TFilterOptions FOptions;
};

} // namespace

// The parser is a temporary; the nodes own their operands and need neither the text nor the tokens
// afterwards. A faulty text throws, so no half-built expression exists.
TFilterExpression::TFilterExpression(const QString &Text, TDataSet *DataSet, TFilterOptions Options)
    : FRoot(TParser(Text, DataSet, Options).Parse()) {}

// Defined here because destroying the tree needs the complete node type.
TFilterExpression::~TFilterExpression() = default;

// Finds errors of grammar and malformed tokens. Unknown fields and constants that do not suit a
// field's type show up only with a data set.
void TFilterExpression::CheckSyntax(const QString &Text) { TParser(Text, nullptr, {}).Parse(); }

// Unknown counts as rejection. Although const, this makes the nodes overwrite their text buffers,
// so one expression must not be evaluated by two threads at once.
bool TFilterExpression::Accepts() const { return !FRoot || FRoot->Eval() == TTri::True; }

// Doubles only the closing bracket, matching the tokenizer: a]b becomes [a]]b]. An opening bracket
// inside needs no escape.
QString QuoteFilterName(const QString &Name) {
  return u'[' + QString(Name).replace(u']', QStringLiteral("]]")) + u']';
}

// Wildcards pass through unchanged: a trailing "*" in an equality, or "%" and "_" after LIKE, keep
// their special meaning.
QString QuoteFilterText(const QString &Text) {
  return u'\'' + QString(Text).replace(u'\'', QStringLiteral("''")) + u'\'';
}
