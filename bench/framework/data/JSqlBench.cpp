// The SQL text layer on a 10 kB statement: every refresh of a data-set shell
// or a cube splices its filter into the stored SQL, so splitting, walking and
// splicing one large statement is what a refresh pays.

#include "framework/data/JSql.h"

#include <benchmark/benchmark.h>

namespace {

// A SELECT of about 10 kB: many columns, joins, sub-selects, CASE, literals,
// comments and line breaks.
QString LargeSelect() {
  QString S = QStringLiteral("SELECT /* report columns */\r\n  f.id,\r\n");
  // The text grows until it passes 6000 characters, so the column count follows from the text
  // length. The semicolon inside 'A;0' and the backslash-escaped quote in 'x\'y' are literal
  // content that must not end a statement or a string early.
  for (int I = 0; S.size() < 6000; ++I)
    S += QStringLiteral("  CASE WHEN f.kind%1 = 'A;%1' THEN SUM(f.amount%1) ELSE 0 END AS `col %1`, "
                        "(SELECT MAX(d.v) FROM dim%1 d WHERE d.id = f.dim%1 AND d.name <> 'x\\'y') AS dim%1,\r\n")
             .arg(I);
  // Each generated column ends in a comma, so this plain one closes the list.
  S += QStringLiteral("  f.last\r\nFROM facts f\r\n");
  for (int I = 0; I < 20; ++I)
    S += QStringLiteral("  LEFT JOIN dim%1 d%1 ON d%1.id = f.dim%1 -- join %1; keep\r\n").arg(I);
  S += QStringLiteral("WHERE f.day >= '2024-01-01' AND f.day < '2025-01-01'\r\n");
  // These conditions carry the #P0#, #P1#... macros; BM_SplitSelectStatement later looks for #P3#
  // in the WHERE part.
  for (int I = 0; S.size() < 9500; ++I)
    S += QStringLiteral("  AND (f.flag%1 IS NULL OR f.flag%1 IN (1, 2, 3, #P%1#))\r\n").arg(I);
  S += QStringLiteral("GROUP BY f.id, f.last\r\nHAVING COUNT(*) > 1\r\nORDER BY f.id DESC\r\nLIMIT 1000");
  // Single spaces bring the statement to exactly 10240 characters.
  while (S.size() < 10240)
    S += QStringLiteral(" ");
  return S;
}

// An UPDATE whose sub-selects each have their own WHERE, plus the word inside a literal, so a
// splice has to find the outer WHERE near the end of the text.
QString LargeUpdate() {
  QString S = QStringLiteral("UPDATE facts f SET ");
  for (int I = 0; S.size() < 9000; ++I)
    S += QStringLiteral("f.c%1 = (SELECT MAX(v) FROM dim%1 WHERE dim%1.id = f.d%1 AND x = 'WHERE'), ").arg(I);
  S += QStringLiteral("f.last = 0 -- all rows; careful\r\nWHERE f.day >= '2024-01-01'");
  while (S.size() < 10240)
    S += QStringLiteral(" AND f.k IS NOT NULL");
  return S;
}

void BM_WalkStatement(benchmark::State &State) {
  const QString S = LargeSelect();
  int Tokens = 0;
  for (auto _ : State) {
    qsizetype Pos = 0;
    int Section = 0;
    Tokens = 0;
    QString Token;
    for (;;) {
      int Reported;
      bool Ended;
      const int Kind = NextStatementToken(S, Pos, Token, Section, sdMySQL, Reported, Ended);
      if (Kind == stkEnd)
        break;
      // The caller keeps the section: a clause keyword's kind is stored here and handed to the
      // next NextStatementToken call, while other tokens leave it unchanged.
      if (Kind >= stkSelect && Kind <= stkForUpdate)
        Section = Kind;
      ++Tokens;
    }
    benchmark::DoNotOptimize(Tokens);
  }
  State.counters["tokens"] = Tokens;
  // A QString character takes two bytes, so 10240 characters count as 20480 bytes per iteration.
  State.SetBytesProcessed(State.iterations() * S.size() * 2);
}
BENCHMARK(BM_WalkStatement)->Unit(benchmark::kMicrosecond);

void BM_SplitSelectStatement(benchmark::State &State) {
  const QString S = LargeSelect();
  TSQLSelectParts P;
  for (auto _ : State)
    benchmark::DoNotOptimize(SplitSelectStatement(S, sdMySQL, P));
  if (!P.Where.contains(QStringLiteral("#P3#")) || !P.OrderBy.contains(QStringLiteral("DESC")))
    State.SkipWithError("wrong split");
  State.SetBytesProcessed(State.iterations() * S.size() * 2);
}
BENCHMARK(BM_SplitSelectStatement)->Unit(benchmark::kMicrosecond);

void BM_AddSQLConditionSelect(benchmark::State &State) {
  const QString S = LargeSelect();
  // The value ends in an apostrophe, which quoting doubles; with the closing quote that gives the
  // three in a row expected below.
  const QString Cond = BuildFieldCondition(QStringLiteral("f.region"), QStringLiteral("Mazowsze'"), QStringLiteral("="));
  QString Out;
  for (auto _ : State)
    benchmark::DoNotOptimize(Out = AddSQLCondition(S, Cond));
  // In a SELECT the condition is expected after the existing ones, just before GROUP BY.
  if (!Out.contains(QStringLiteral(" AND f.region='Mazowsze'''  GROUP BY")))
    State.SkipWithError("wrong splice");
  State.SetBytesProcessed(State.iterations() * S.size() * 2);
}
BENCHMARK(BM_AddSQLConditionSelect)->Unit(benchmark::kMicrosecond);

void BM_AddSQLConditionUpdate(benchmark::State &State) {
  const QString S = LargeUpdate();
  QString Out;
  for (auto _ : State)
    benchmark::DoNotOptimize(Out = AddSQLCondition(S, QStringLiteral("f.id=5")));
  // Here the new condition is expected first, directly after the outer WHERE and ahead of f.day.
  if (!Out.contains(QStringLiteral("\r\nWHERE f.id=5 AND   f.day")))
    State.SkipWithError("wrong splice");
  State.SetBytesProcessed(State.iterations() * S.size() * 2);
}
BENCHMARK(BM_AddSQLConditionUpdate)->Unit(benchmark::kMicrosecond);

void BM_ReplaceSQLWhere(benchmark::State &State) {
  const QString S = LargeSelect();
  QString Out;
  for (auto _ : State)
    benchmark::DoNotOptimize(Out = ReplaceSQLWhere(S, QStringLiteral("0=1")));
  if (!Out.contains(QStringLiteral(" WHERE 0=1  GROUP BY")))
    State.SkipWithError("wrong replace");
}
BENCHMARK(BM_ReplaceSQLWhere)->Unit(benchmark::kMicrosecond);

void BM_QuoteSQLString(benchmark::State &State) {
  QString S;
  // Each 24-character piece mixes quotes, a backslash, a line break and Polish letters; 427 pieces
  // make 10248 characters.
  while (S.size() < 10240)
    S += QStringLiteral("Zażółć 'gęślą' jaźń \\ \r\n");
  for (auto _ : State)
    benchmark::DoNotOptimize(QuoteSQLString(S));
  // The rate counts the input text, not the quoted result.
  State.SetBytesProcessed(State.iterations() * S.size() * 2);
}
BENCHMARK(BM_QuoteSQLString)->Unit(benchmark::kMicrosecond);

} // namespace
