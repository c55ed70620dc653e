#pragma once
// The formula language of calculated summaries: numbers, references to other
// summaries of the view ("Name" or "Name"."Function caption"), + - * /,
// parentheses, the comparisons < > = <= >= <>, SIN, COS, EXP, LOG, ROUND, POWER,
// TRUNC and IF. TFormulaParser parses a formula once into a tree of tokens and
// evaluates it for any cell; FormulaHighlight colours a formula as the editors
// show it.
//
// Precedence: * and / bind tighter than + and -, comparisons loosest; operators
// of one level group from the left. A minus belongs to a number only at the start
// of the formula or right after "(" ("3 * -5" is an error). Blanks outside double
// quotes and line breaks anywhere are ignored; names of functions are matched
// without regard to case; numbers use the current decimal separator.

#include "cube/engine/xhConsts.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class TIntegerArray;
class TSummaryInfo;
class TSummarySettings;
class TSummaryView;

// A formula that does not parse. Position is the 1-based character of the
// formula as written where the error was found (one past the end for a formula
// that ends too early).
class EParseError : public Exception {
public:
  EParseError(const QString &Msg, int Position) : Exception(Msg), FPosition(Position) {}
  int Position() const { return FPosition; }

private:
  int FPosition;
};

enum TTokenKind : int {
  tkNumber = -1,
  tkSummary = 0,
  tkMultiply, tkDivide, tkAdd, tkSubtract, tkParentheses,
  tkSin, tkCos, tkExp, tkLog, tkRound, tkPower, tkTrunc,
  tkLess, tkGreater, tkEqual, tkLessEqual, tkGreaterEqual, tkNotEqual,
  tkIf, tkIfElse,
};

// One node of a parsed formula. Operands and arguments are Left and Right, the
// condition of IF is Cond; a summary reference names its summary and function.
struct TToken {
  QString Name;         // "%&" and two letters, unique in its formula
  int Length = 0;       // characters of the blank-free formula it stands for
  TToken *Right = nullptr;
  TToken *Left = nullptr;
  TToken *Cond = nullptr;
  double Value = 0;     // a constant, or the value last fetched for a reference
  TTokenKind Kind = tkNumber;
  QPointer<TSummaryInfo> Summary; // gone when the summary was freed
  TFunction Function = stSum;
};

// The summaries a formula of Item may name: those of Item's own settings, or of
// View's when Item belongs to none (Item itself is never one of them).
TSummarySettings *FormulaSummaries(TSummaryInfo *Item, TSummaryView *View);

class TFormulaParser {
public:
  // Parses Text at once; EParseError when it is no formula.
  TFormulaParser(const QString &Text, TSummaryInfo *Item, TSummaryView *View);
  ~TFormulaParser();
  TFormulaParser(const TFormulaParser &) = delete;
  TFormulaParser &operator=(const TFormulaParser &) = delete;

  // The formula's value in a cell. A referenced stored summary without a value
  // in the cell counts as 0. False (no value) for a division by zero, an IF
  // without a branch for its condition, any undefined or non-finite result, a
  // reference to a summary that no longer exists, and a calculated summary
  // without value (a cyclic reference among them).
  bool Evaluate(const TIntegerArray *CellAddress, double &Value);

  const QString &Source() const { return FSource; }
  // The formula without blanks and line breaks.
  const QString &Reduced() const { return FReduced; }
  // For each character of Reduced its 1-based position in Source.
  const QList<int> &PositionMap() const { return FPositionMap; }
  TSummaryInfo *Item() const { return FItem; }
  TSummaryView *View() const { return FView; }
  int TokenCount() const { return int(FTokens.size()); }
  const TToken *Tokens(int Index) const { return FTokens[size_t(Index)].get(); }
  // The last token made: the whole formula.
  const TToken *Root() const { return FTokens.empty() ? nullptr : FTokens.back().get(); }

private:
  class TBuilder;
  bool EvaluateToken(TToken *Token, const TIntegerArray *CellAddress, double &Value);

  QList<int> FPositionMap;
  QString FSource;
  QString FReduced;
  TSummaryInfo *FItem;
  TSummaryView *FView;
  std::vector<std::unique_ptr<TToken>> FTokens;
};

// Colours of formula text in the editors.
enum class TFormulaColor : uint8_t { Plain, Reference, Error, Function };

struct TFormulaCharStyle {
  TFormulaColor Color = TFormulaColor::Plain;
  bool Bold = false;
  bool operator==(const TFormulaCharStyle &) const = default;
};

struct TFormulaHighlight {
  QList<TFormulaCharStyle> Styles; // one per character of the text
  bool HasError = false;           // a reference that does not resolve, or unbalanced parentheses
};

// Parentheses bold; references purple when they resolve among the summaries a
// formula of Item may name, red otherwise; surplus parentheses red; function
// names before "(" blue; IF bold.
TFormulaHighlight FormulaHighlight(const QString &Text, TSummaryInfo *Item, TSummaryView *View);

namespace CubeTexts {
inline constexpr TKeyedText xhfUnknownSymbols{u"xhfUnknownSymbols", u"Incorrect symbol string"};
inline constexpr TKeyedText xhfUnknownSummary{u"xhfUnknownSummary", u"Unknown summary"};
inline constexpr TKeyedText xhfUnknownFunction{u"xhfUnknownFunction", u"Incorrect function"};
inline constexpr TKeyedText xhfTooDeep{u"xhfTooDeep", u"Formula too deep: more than 1000 nested operations"};
} // namespace CubeTexts
