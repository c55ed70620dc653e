#pragma once
// Expressions of about a megabyte for every expression language of the program: a flat
// chain of one binary operator and a deep nesting of brackets or prefixes. Each must
// give the right answer or a clear error, never overflow the stack.

#include <QString>

namespace LongExpressions {

inline constexpr qsizetype Megabyte = 1024 * 1024;

struct TChain {
  QString Text;
  qsizetype Terms = 0;
};

// Term, then Op + Term until the text holds about Size characters, then Last (with
// the operator before it) when given: "1+1+...+1+QTY".
inline TChain Chain(const QString &Term, const QString &Op, const QString &Last = QString(),
                    qsizetype Size = Megabyte) {
  TChain C;
  const QString Step = Op + Term;
  const qsizetype Steps = std::max<qsizetype>(0, (Size - Term.size()) / Step.size());
  C.Text.reserve(Term.size() + Steps * Step.size() + Op.size() + Last.size());
  C.Text += Term;
  for (qsizetype I = 0; I < Steps; ++I)
    C.Text += Step;
  C.Terms = 1 + Steps;
  if (!Last.isEmpty()) {
    C.Text += Op + Last;
    ++C.Terms;
  }
  return C;
}

// Open repeated, Inner, Close repeated as often: about Size characters in all.
inline QString Nested(const QString &Open, const QString &Inner, const QString &Close, qsizetype Size = Megabyte) {
  const qsizetype Levels = std::max<qsizetype>(1, (Size - Inner.size()) / (Open.size() + Close.size()));
  return Open.repeated(Levels) + Inner + Close.repeated(Levels);
}

} // namespace LongExpressions
