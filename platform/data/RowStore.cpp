/*
 * Hands out memory for query rows and takes it back into a process-wide pool. A store asks for a
 * block when its last chunk or value block is full; the block looks in the pool first and turns to
 * the system when none of its size waits there. Emptying the store destroys its blocks, whose
 * destructors give the memory back.
 */
#include "platform/data/RowStore.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace {

constexpr size_t HugePage = TPageBlock::HugePage;
constexpr size_t PoolLimit = size_t(512) << 20;

struct TPool {
  std::mutex Lock;
  std::vector<std::pair<size_t, uint8_t *>> Free;
  size_t Bytes = 0;

  ~TPool() {
    for (auto &[Size, P] : Free)
      std::free(P);
  }
  uint8_t *Take(size_t Size) {
    std::lock_guard<std::mutex> Guard(Lock);
    for (size_t I = Free.size(); I-- > 0;)
      if (Free[I].first == Size) {
        uint8_t *P = Free[I].second;
        Free.erase(Free.begin() + I);
        Bytes -= Size;
        return P;
      }
    return nullptr;
  }
  void Give(size_t Size, uint8_t *P) {
    {
      std::lock_guard<std::mutex> Guard(Lock);
      if (Bytes + Size <= PoolLimit) {
        Free.emplace_back(Size, P);
        Bytes += Size;
        return;
      }
    }
    std::free(P);
  }
};

TPool &Pool() {
  static TPool P;
  return P;
}

} // namespace

// The rounding also meets aligned_alloc's rule that the size be a multiple of the alignment: 1
// byte gives 2 MiB, 2 MiB + 1 gives 4 MiB.
TPageBlock::TPageBlock(size_t Bytes) : FSize((Bytes + HugePage - 1) / HugePage * HugePage) {
  FData = Pool().Take(FSize);
  if (FData)
    return;
  // Reserved here, committed when first written: a chunk for a few rows costs little.
  FData = static_cast<uint8_t *>(std::aligned_alloc(HugePage, FSize));
  if (!FData)
    throw std::bad_alloc();
  madvise(FData, FSize, MADV_HUGEPAGE);
}

void TPageBlock::TakeInPages() const {
#ifdef MADV_POPULATE_WRITE
  madvise(FData, FSize, MADV_POPULATE_WRITE);
#endif
}

TPageBlock &TPageBlock::operator=(TPageBlock &&Other) noexcept {
  std::swap(FData, Other.FData);
  std::swap(FSize, Other.FSize);
  return *this;
}

TPageBlock::~TPageBlock() {
  if (FData)
    Pool().Give(FSize, FData);
}

void TRowStore::Reset(size_t RowSize) {
  FChunks.clear();
  FBlocks.clear();
  FBlockUsed = BlockSize;
  FCount = 0;
  FRowSize = RowSize;
}

uint8_t *TRowStore::AppendRow() {
  const size_t Chunk = size_t(FCount >> ChunkShift);
  // Row 70000 lies in chunk 1 at row 4464. A row size of 0 counts as 1 here, so the block asked
  // for is never empty.
  if (Chunk == FChunks.size())
    FChunks.emplace_back(size_t(ChunkRows) * std::max<size_t>(FRowSize, 1));
  uint8_t *P = FChunks[Chunk].get() + size_t(FCount & (ChunkRows - 1)) * FRowSize;
  ++FCount;
  return P;
}

const uint8_t *TRowStore::AddBytes(const char *Data, uint32_t Length) {
  const size_t Need = size_t(Length) + 4;
  uint8_t *P;
  if (Need > BlockSize / 4) {
    // A large value gets a block of its own, kept before the current one.
    TPageBlock Own(Need);
    P = Own.get();
    // FBlockUsed describes the last block, so the current one must stay last. In an empty store
    // Own becomes the last, but FBlockUsed is still BlockSize, so the next small value opens a new
    // block.
    if (FBlocks.empty())
      FBlocks.push_back(std::move(Own));
    else
      FBlocks.insert(FBlocks.end() - 1, std::move(Own));
  } else {
    if (FBlockUsed + Need > BlockSize) {
      FBlocks.emplace_back(BlockSize);
      FBlockUsed = 0;
    }
    P = FBlocks.back().get() + FBlockUsed;
    // Rounded up to 4 so that each length starts aligned: 5 bytes need 9 and take 12.
    FBlockUsed += (Need + 3) & ~size_t(3);
  }
  memcpy(P, &Length, 4);
  memcpy(P + 4, Data, Length);
  return P;
}
