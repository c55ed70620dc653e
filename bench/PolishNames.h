#pragma once
// Names of Polish syllables, letter case mixed, sorted as the platform sorts texts
// (WideCompareText): the keys of the benchmarks that search a list by its first letters.

#include "platform/rtl/TextCompare.h"

#include <QString>
#include <algorithm>
#include <random>
#include <vector>

inline std::vector<QString> SortedPolishNames(int Count) {
  static const char16_t *const Parts[] = {u"ka", u"Ło", u"zię", u"ść", u"ba", u"Żu",  u"nó", u"rą", u"st", u"wi",
                                          u"Ań", u"dź", u"ge",  u"mi", u"Pę", u"cha", u"ły", u"ź",  u"or", u"es"};
  std::mt19937 Rng(20240229u);
  std::vector<QString> Names;
  Names.reserve(size_t(Count));
  for (int I = 0; I < Count; ++I) {
    QString N;
    const int Syllables = 2 + int(Rng() % 4);
    for (int P = 0; P < Syllables; ++P)
      N += QString::fromUtf16(Parts[Rng() % 20]);
    Names.push_back(N);
  }
  std::sort(Names.begin(), Names.end(), [](const QString &A, const QString &B) { return WideCompareText(A, B) < 0; });
  return Names;
}
