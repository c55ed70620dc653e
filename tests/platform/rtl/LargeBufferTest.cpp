/*
 * Writes and reads back every 4097th double of an empty, a small and a large TLargeBuffer, and
 * checks that large blocks start on a 2 MB boundary.
 */
#include "platform/rtl/LargeBuffer.h"

#include <cstdint>
#include <gtest/gtest.h>

TEST(LargeBuffer, SmallAndLargeBlocksHoldTheirItems) {
  for (size_t Count : {size_t(0), size_t(10), size_t(3) << 20}) {
    SCOPED_TRACE(Count);
    TLargeBuffer<double> B(Count);
    ASSERT_EQ(B.Count(), Count);
    for (size_t I = 0; I < Count; I += 4097)
      B[I] = double(I);
    for (size_t I = 0; I < Count; I += 4097)
      EXPECT_EQ(B[I], double(I));
    // Only the largest count gets here: 3 * 2^20 doubles take 24 MB.
    if (Count * sizeof(double) >= size_t(4) << 20) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(B.Data()) % (size_t(2) << 20), 0u); // huge-page aligned
    }
  }
}
