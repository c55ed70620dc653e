// The command-line split under seeded damage, against Python's shlex: every damaged line
// splits into the same words or is rejected alike, with no crash or hang.

#include "MutateText.h"
#include "ShlexReference.h"

#include "platform/gui/ProgramRun.h"

#include <gtest/gtest.h>
#include <random>

TEST(ArgumentSplitFuzz, SeededDamageSplitsAsShlexDoes) {
  const QString Seeds[] = {
      QStringLiteral("-o \"Raport roczny.pdf\" --title='Zażółć gęślą' a\\ b c"),
      QStringLiteral("'it'\"'\"'s' \"a\\\"b\\\\c\\d\" x\"\"y ''"),
      QStringLiteral("/usr/bin/prog\t--flag=\"v 1\"\r\n$HOME * `id`"),
  };
  static const char *const Inserts[] = {"\"", "'", "\\", " ", "\t", "\n", "\\\"", "'\"'", "\"\\\\\"", "\\ "};
  std::mt19937 Rng(20261213);
  QStringList Lines;
  for (int I = 0; I < 3000; ++I) {
    QString Line = MutateText(Seeds[I % std::size(Seeds)], Rng, Inserts, QStringLiteral("\\\""), 50);
    // Lone surrogates do not survive JSON both ways; they are checked for crashes only.
    bool Lone = false;
    for (qsizetype K = 0; K < Line.size(); ++K) {
      if (Line[K].isHighSurrogate() && K + 1 < Line.size() && Line[K + 1].isLowSurrogate())
        ++K;
      else if (Line[K].isSurrogate())
        Lone = true;
    }
    if (Lone)
      (void)SplitCommandLine(Line);
    else
      Lines << Line;
  }
  const std::vector<std::optional<QStringList>> Expected = ShlexSplit(Lines);
  if (Expected.empty())
    GTEST_SKIP() << "no python3 with shlex";
  ASSERT_EQ(Expected.size(), size_t(Lines.size()));
  int Rejected = 0;
  for (qsizetype I = 0; I < Lines.size(); ++I) {
    const std::optional<QStringList> Words = SplitCommandLine(Lines[I]);
    EXPECT_EQ(Words, Expected[size_t(I)]) << Lines[I].toStdString();
    Rejected += !Words;
  }
  // The damage reaches both outcomes.
  EXPECT_GT(Rejected, 100);
  EXPECT_LT(Rejected, int(Lines.size()) - 100);
}
