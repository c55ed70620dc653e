// The block list against a plain vector: a seeded run of inserts, erases,
// rebuilds and searches of every size, the blocks splitting, emptying and
// joining, and walks over ranges of it.

#include "platform/data/BlockList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

TEST(BlockList, FollowsAPlainVector) {
  std::mt19937 Rng(2901);
  TBlockList<int> List;
  std::vector<int> Reference;
  for (int Step = 0; Step < 40000; ++Step) {
    const uint32_t Op = Rng() % 10;
    if (Op < 6 || Reference.empty()) {
      // Sorted inserts, as the orders make them.
      const int Value = int(Rng() % 5000);
      const int64_t Pos = List.Partition([Value](int X) { return X < Value; });
      ASSERT_EQ(Pos, std::lower_bound(Reference.begin(), Reference.end(), Value) - Reference.begin());
      List.Insert(Pos, Value);
      Reference.insert(Reference.begin() + Pos, Value);
    } else if (Op < 9 || Step > 30000) {
      const size_t Pos = Rng() % Reference.size();
      List.Erase(int64_t(Pos));
      Reference.erase(Reference.begin() + ptrdiff_t(Pos));
    } else if (Step % 2) {
      std::vector<int> Items(Reference.begin(), Reference.end());
      List.Assign(Items);
    } else {
      // Built front to back, as a store's order is after a fill.
      List.Clear();
      for (int X : Reference)
        List.Append(X);
    }
    ASSERT_EQ(List.Count(), int64_t(Reference.size()));
    if (Step % 997 == 0 || Step > 39900) {
      for (size_t I = 0; I < Reference.size(); ++I)
        ASSERT_EQ(List.At(int64_t(I)), Reference[I]) << Step;
      std::vector<int> Walked;
      List.ForEach([&](int X) { Walked.push_back(X); });
      ASSERT_EQ(Walked, Reference);
      for (int Range = 0; Range < 20; ++Range) {
        const size_t From = Rng() % (Reference.size() + 1);
        const size_t Count = Rng() % (Reference.size() - From + 1);
        std::vector<int> Part;
        List.ForEachFrom(int64_t(From), int64_t(Count), [&](int X) { Part.push_back(X); });
        ASSERT_EQ(Part, std::vector<int>(Reference.begin() + ptrdiff_t(From), Reference.begin() + ptrdiff_t(From + Count)))
            << Step << " from " << From << " count " << Count;
      }
    }
  }
  while (!Reference.empty()) {
    List.Erase(0);
    Reference.erase(Reference.begin());
  }
  EXPECT_TRUE(List.IsEmpty());
  EXPECT_EQ(List.Partition([](int) { return true; }), 0);
}
