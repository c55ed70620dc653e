#pragma once
// A statement as the SQL statement walker reads it: its tokens' kinds and texts, in
// order (a quoted text's token is its content).

#include "framework/data/JSqlAnalyser.h"

#include <QString>
#include <utility>
#include <vector>

inline std::vector<std::pair<int, QString>> StatementTokens(const QString &SQL) {
  std::vector<std::pair<int, QString>> Tokens;
  qsizetype Pos = 0;
  QString Token;
  int Section = 0;
  for (;;) {
    const qsizetype Before = Pos;
    int Reported = 0;
    bool Ended = false;
    const int Kind = NextStatementToken(SQL, Pos, Token, Section, sdMySQL, Reported, Ended);
    if (Kind == stkEnd || Pos <= Before)
      break;
    if (Kind >= stkSelect && Kind <= stkForUpdate)
      Section = Kind;
    Tokens.emplace_back(Kind, Token);
  }
  return Tokens;
}
