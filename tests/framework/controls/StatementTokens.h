#pragma once
// A statement as the SQL statement walker reads it: its tokens' kinds and texts, in
// order (a quoted text's token is its content). A hexadecimal text literal with its
// character set (_utf8mb4 X'..', the walker's three tokens) counts as the one literal
// it is, so a text written either way gives the same shape.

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
    const size_t N = Tokens.size();
    if (Kind == stkValue && N >= 3 && Tokens[N - 2].second == u"X" &&
        Tokens[N - 3].second.endsWith(u"_utf8mb4", Qt::CaseInsensitive)) {
      // The character set may be glued to what stood before the literal (a "\").
      QString &Before = Tokens[N - 3].second;
      Before.chop(8);
      const size_t Keep = Before.isEmpty() ? N - 3 : N - 2;
      Tokens[Keep] = {stkValue, Token};
      Tokens.resize(Keep + 1);
    }
  }
  return Tokens;
}
