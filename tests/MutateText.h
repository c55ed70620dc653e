#pragma once
// Seeded damage for the mutation tests of text formats: one to three of a
// flipped bit, a cut, a repeated range (up to 300 characters), a removed range,
// one of the texts of Inserts, or Repeated up to MaxRepeat times in a row.

#include <QString>
#include <QtGlobal>
#include <random>
#include <span>

// The rounds of a mutation test: KELMO_FUZZ_ITERATIONS when set, else Default.
inline int FuzzIterations(int Default) {
  const int Asked = qEnvironmentVariableIntValue("KELMO_FUZZ_ITERATIONS");
  return Asked > 0 ? Asked : Default;
}

inline uint32_t RandomBelow(std::mt19937 &Rng, qsizetype N) { return N > 0 ? uint32_t(Rng() % uint32_t(N)) : 0; }

inline QString MutateText(QString T, std::mt19937 &Rng, std::span<const char *const> Inserts, const QString &Repeated,
                          int MaxRepeat) {
  for (uint32_t Count = 1 + RandomBelow(Rng, 3); Count > 0; --Count) {
    const qsizetype At = RandomBelow(Rng, T.size());
    switch (RandomBelow(Rng, 6)) {
    case 0:
      if (!T.isEmpty())
        T[At] = QChar(char16_t(T[At].unicode() ^ (1u << RandomBelow(Rng, 8))));
      break;
    case 1: T.truncate(RandomBelow(Rng, T.size() + 1)); break;
    case 2: T.insert(At, T.mid(RandomBelow(Rng, T.size()), 1 + RandomBelow(Rng, 300))); break;
    case 3: T.remove(At, 1 + RandomBelow(Rng, 40)); break;
    case 4: T.insert(At, QString::fromLatin1(Inserts[RandomBelow(Rng, qsizetype(Inserts.size()))])); break;
    case 5: T.insert(At, Repeated.repeated(1 + RandomBelow(Rng, MaxRepeat))); break;
    }
  }
  return T;
}
