#pragma once
// A small infix expression language compiled once into postfix order and
// evaluated many times against named variables; the data-set aggregates use it
// for their per-row expressions, setting one variable per field before each
// evaluation.
//
// Values are integers (64-bit), doubles, strings and booleans. An integer meets
// a double in doubles and "/" always divides in doubles, so QTY * PRICE keeps
// PRICE's fraction; otherwise the right operand takes the left one's type.
// A division by zero anywhere makes the whole result the text "-".
//
// An expression of numbers alone (see IsNumeric) also evaluates on plain
// integers and doubles, with the same arithmetic, for loops over many rows.

#include "platform/classes/Component.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

KELMO_EXCEPTION(EParseException, Exception)

// A value of the evaluation without variants: a 64-bit integer or a double.
// Sixteen bytes, so that loops over rows move each in one piece.
struct TParserNumber {
  bool IsInt = true;
  union {
    int64_t Int = 0; // while IsInt
    double Dbl;      // otherwise
  };
  static TParserNumber Integer(int64_t Value) {
    TParserNumber N;
    N.Int = Value;
    return N;
  }
  static TParserNumber Double(double Value) {
    TParserNumber N;
    N.IsInt = false;
    N.Dbl = Value;
    return N;
  }
  double AsDouble() const { return IsInt ? double(Int) : Dbl; }
};

class TJParser;
// A function pops its argument count (an integer) and then its arguments from
// the parser's stack and leaves its result in Result.
using TParserFunction = void (*)(TJParser &Parser, Variant &Result);

enum class TParserTokenKind : int {
  ptkFunction = 0,
  ptkVariable = 1,
  ptkOperator = 2,
  ptkString = 3,
  ptkInteger = 4,
  ptkFloat = 5,
  ptkBoolean = 6,
};

class TJParser : public TComponent {
  Q_OBJECT
  Q_PROPERTY(QString Equation READ Equation WRITE SetEquation)

public:
  // The expression holds at most this many tokens; a longer one is a syntax error.
  static constexpr int MaxTokens = 301;
  static constexpr int StackSize = 300;
  static constexpr int MaxFunctions = 20;

  Q_INVOKABLE explicit TJParser(TComponent *AOwner = nullptr);
  ~TJParser() override;

  const QString &Equation() const { return FEquation; }
  // Stores the text and compiles it; on a syntax error the compiled expression
  // stays empty and EParseException is raised.
  void SetEquation(const QString &Text);
  // Evaluates the compiled expression; the result is the one value left.
  void Evaluate(Variant &Result);
  Variant Evaluate();

  // True when the compiled expression takes and gives numbers alone: numeric
  // literals, variables, + - * / % ^ and the sign, and the built-in SUM, AVG,
  // MIN, MAX, SIN, COS, TAN, EXP, LN, ABS and SQRT with argument counts they
  // accept (replaced routines excluded).
  bool IsNumeric();
  // For an expression IsNumeric accepts: the value Evaluate gives when the
  // variable at each index I holds Variables[I] (a Null variable is the
  // integer 0), without variants. False where Evaluate gives "-".
  bool EvaluateNumbers(const TParserNumber *Variables, TParserNumber &Result);

  // Upper-cases the name. Null becomes the integer 0; other values are
  // normalised to integer, double, string or boolean (Empty and arrays fail).
  // An existing variable keeps its value when given Null.
  void SetVariable(const QString &Name, const Variant &Value);
  // The variable at Index (0 .. VariableCount - 1) takes the value, Null as 0;
  // for callers that resolved the names once.
  void SetVariableAt(int Index, const Variant &Value);
  // Null when the name is unknown.
  void GetVariable(const QString &Name, Variant &Value) const;
  Variant GetVariable(const QString &Name) const;
  QString GetVariableName(int Index) const;
  int VariableCount() const { return int(FVariables.size()); }

  // An existing entry takes the routine when one is given; a new entry is
  // added while fewer than MaxFunctions exist.
  void RegisterFunction(const QString &Name, TParserFunction Routine);
  TParserFunction FindFunction(const QString &Name) const;

  // The evaluation stack, for function routines.
  void Push(const Variant &Value);
  Variant Pop();
  // Pops the argument count and checks it lies in [Min, Max] (Max < 0: no
  // limit); raises the wrong-arguments message naming Name otherwise.
  int PopArgCount(const QString &Name, int Min, int Max);

  // The compiled tokens, for tests: kind and value of each.
  int TokenCount() const { return int(FTokens.size()); }
  TParserTokenKind TokenKind(int Index) const { return FTokens.at(size_t(Index)).Kind; }
  const Variant &TokenValue(int Index) const { return FTokens.at(size_t(Index)).Value; }

  enum class TOp : unsigned char;

private:
  struct TToken {
    TParserTokenKind Kind;
    TOp Op;
    int Index; // variable index, or the function's index (-1: look up by name)
    Variant Value;
  };
  struct TVariable {
    QString Name;
    Variant Value;
  };
  struct TFunction {
    QString Name;
    TParserFunction Routine;
  };
  class TCompiler;
  friend class TCompiler;
  // One step of the numeric form of the compiled expression.
  enum class TNumericCode : unsigned char { Constant, Variable, Arithmetic, Power, Negate, Sum, Avg, Min, Max, Unary };
  struct TNumericStep {
    TNumericCode Code;
    TOp Op;
    int Count; // variable index, or the function's argument count
    double (*Unary)(double);
    TParserNumber Value;
  };
  enum class TNumericState : unsigned char { Unknown, Numeric, Other };
  bool BuildNumeric();

  int VariableIndex(const QString &UpperName) const;
  int AddVariable(const QString &UpperName);
  int FunctionIndex(const QString &UpperName) const;

  QString FEquation;
  std::vector<TToken> FTokens;
  std::vector<TVariable> FVariables;
  std::vector<TFunction> FFunctions;
  std::array<Variant, StackSize> FStack;
  int FTop = 0;
  TNumericState FNumericState = TNumericState::Unknown;
  std::vector<TNumericStep> FNumeric;
  std::vector<TParserNumber> FNumericStack;
};
