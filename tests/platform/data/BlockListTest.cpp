// The block list against a plain vector: a seeded run of inserts, erases and
// searches of every size, the blocks splitting, emptying and joining.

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
    } else {
      std::vector<int> Items(Reference.begin(), Reference.end());
      List.Assign(Items);
    }
    ASSERT_EQ(List.Count(), int64_t(Reference.size()));
    if (Step % 997 == 0 || Step > 39900) {
      for (size_t I = 0; I < Reference.size(); ++I)
        ASSERT_EQ(List.At(int64_t(I)), Reference[I]) << Step;
      std::vector<int> Walked;
      List.ForEach([&](int X) { Walked.push_back(X); });
      ASSERT_EQ(Walked, Reference);
    }
  }
  while (!Reference.empty()) {
    List.Erase(0);
    Reference.erase(Reference.begin());
  }
  EXPECT_TRUE(List.IsEmpty());
  EXPECT_EQ(List.Partition([](int) { return true; }), 0);
}
