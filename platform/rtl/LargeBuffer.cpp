/*
 * Takes blocks under 4 MB from malloc and larger ones from aligned_alloc on 2 MB boundaries; free
 * releases both kinds, so FreeLargeBlock ignores the size.
 */
#include "platform/rtl/LargeBuffer.h"

#include <cstdlib>
#include <sys/mman.h>

namespace {
constexpr size_t HugePage = size_t(2) << 20;
constexpr size_t LargeFrom = size_t(4) << 20;
} // namespace

void *AllocateLargeBlock(size_t Bytes) {
  if (Bytes == 0)
    return nullptr;
  if (Bytes < LargeFrom) {
    void *P = std::malloc(Bytes);
    if (!P)
      throw std::bad_alloc();
    return P;
  }
  // Rounds up to whole 2 MB units: 5 MB becomes 6 MB.
  const size_t Rounded = (Bytes + HugePage - 1) / HugePage * HugePage;
  void *P = std::aligned_alloc(HugePage, Rounded);
  if (!P)
    throw std::bad_alloc();
  // Only advice: without huge pages the block works the same.
  madvise(P, Rounded, MADV_HUGEPAGE);
  return P;
}

void FreeLargeBlock(void *Block, size_t) noexcept { std::free(Block); }
