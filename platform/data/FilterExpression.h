#pragma once
// The compiled form of a data set's filter text (TDataSet::Filter). Compiling
// reads the text once and binds its field names to the data set's fields;
// Accepts then reads the values of the record being filtered through field
// readers, without parsing or looking anything up per record.
//
// The language (keywords in any letter case):
//   expression := term { OR term }      term := factor { AND factor }
//   factor     := NOT factor | "(" expression ")" | operand [ test ]
//   test       := ("=" | "<>" | "!=" | "<" | "<=" | ">" | ">=") operand
//              |  IS [NOT] NULL  |  [NOT] IN "(" operand { "," operand } ")"
//              |  [NOT] LIKE 'pattern'              (% any run, _ one character)
//   operand    := field | [field name] (]] for a "]") | 'text' ('' for a quote) | [-]digits[.digits]
// Comparisons follow SQL: a NULL on either side makes the test unknown and the
// record is not accepted (NOT unknown stays unknown). A quoted text compared with
// a number field is read as a number ("." decimal), with a date or time field as
// "yyyy-mm-dd[ hh:nn[:ss]]"; one that is no such value is an error when compiling.
// A text ending in "*" compared with "=" or "<>" matches every text that starts
// with what comes before it, unless foNoPartialCompare is set. Texts compare as
// the program's text comparison does, ignoring letter case with foCaseInsensitive.
//
// Errors raise EDatabaseError "Filter text error at position N: what" (N counts
// characters from 1).

#include "platform/data/DB.h"

#include <QFlags>
#include <QString>
#include <memory>

class TDataSet;

// Name as a bracketed field name of the language: "[" + Name with each "]"
// doubled + "]"; every writer of a bracketed name goes through it.
QString QuoteFilterName(const QString &Name);
// Text as a quoted text of the language: in apostrophes, each one doubled.
QString QuoteFilterText(const QString &Text);

enum TFilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFilterOptions)

class TFilterExpression {
public:
  // Compiles Text against the fields of the open DataSet.
  TFilterExpression(const QString &Text, TDataSet *DataSet, TFilterOptions Options);
  ~TFilterExpression();
  TFilterExpression(const TFilterExpression &) = delete;
  TFilterExpression &operator=(const TFilterExpression &) = delete;

  // Reads the text without binding it (a closed data set's filter): raises the
  // same syntax errors as compiling.
  static void CheckSyntax(const QString &Text);
  // The verdict on the record the data set's state selects (its filter buffer
  // while filtering).
  bool Accepts() const;

  struct TNode;

private:
  std::unique_ptr<TNode> FRoot;
};
