#include "platform/rtl/LargeBlock.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

TEST(LargeBuffer, SmallAndLargeBlocksHoldTheirItems) {
  for (size_t Count : {size_t(0), size_t(10), size_t(3) << 20}) {
    SCOPED_TRACE(Count);
    TLargeBuffer<double> B(Count);
    ASSERT_EQ(B.Count(), Count);
    for (size_t I = 0; I < Count; I += 4097)
      B[I] = double(I);
    for (size_t I = 0; I < Count; I += 4097)
      EXPECT_EQ(B[I], double(I));
    if (Count * sizeof(double) >= size_t(4) << 20) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(B.Data()) % (size_t(2) << 20), 0u); // huge-page aligned
    }
  }
}

// Resizing keeps the contents up to the smaller size and gives a new part that
// reads as zero, also after shrinking first (the old bytes must not come back),
// on the heap, mapped and across the threshold between them.
TEST(LargeBlock, ResizingKeepsTheContentsAndZeroesTheNewPart) {
  const size_t K = 1024, M = K * K;
  const std::vector<std::vector<size_t>> Steps = {
      {100, 900},                   // heap
      {100, 3 * M},                 // heap to mapped
      {3 * M, 9 * M + 5},           // mapped, grown past 2 MB pages
      {9 * M, 5 * M + 3, 9 * M},    // shrunk, then grown back over the old bytes
      {9 * M, 700 * K, 2 * M},      // mapped to heap and back
  };
  for (const std::vector<size_t> &Sizes : Steps) {
    SCOPED_TRACE(::testing::PrintToString(Sizes));
    size_t Size = Sizes[0];
    auto *P = static_cast<uint8_t *>(LargeBlock::Allocate(Size, true));
    ASSERT_NE(P, nullptr);
    for (size_t I = 0; I < Size; ++I)
      ASSERT_EQ(P[I], 0) << I;
    std::memset(P, 0xA5, Size);
    size_t Kept = Size;
    for (size_t S = 1; S < Sizes.size(); ++S) {
      P = static_cast<uint8_t *>(LargeBlock::Resize(P, Size, Sizes[S]));
      ASSERT_NE(P, nullptr);
      Kept = std::min(Kept, Sizes[S]);
      Size = Sizes[S];
    }
    for (size_t I = 0; I < Size; I += (I < Kept ? 997 : 1))
      ASSERT_EQ(P[I], I < Kept ? 0xA5 : 0) << I;
    LargeBlock::Free(P, Size);
  }
  EXPECT_EQ(LargeBlock::Allocate(0, true), nullptr);
}

// A large block's pages are taken in beside its first writes: freeing or
// growing it at once must wait for that, and what was written stays.
TEST(LargeBlock, FreedOrGrownWhileItsPagesAreStillTakenIn) {
  const size_t M = size_t(1) << 20;
  for (int Round = 0; Round < 8; ++Round) {
    auto *P = static_cast<uint8_t *>(LargeBlock::Allocate(64 * M, true));
    ASSERT_NE(P, nullptr);
    P[0] = 1;
    P[64 * M - 1] = 2;
    if (Round % 2) {
      LargeBlock::Free(P, 64 * M);
      continue;
    }
    P = static_cast<uint8_t *>(LargeBlock::Resize(P, 64 * M, 96 * M));
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P[0], 1);
    EXPECT_EQ(P[64 * M - 1], 2);
    EXPECT_EQ(P[64 * M], 0);
    EXPECT_EQ(P[32 * M], 0);
    LargeBlock::Free(P, 96 * M);
  }
}
