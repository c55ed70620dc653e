#pragma once
// Memory for the rows a query reads: fixed-size rows in chunks that never
// move (growing never copies), and variable-length values in blocks beside
// them. The memory is asked for in huge pages, and freed blocks are kept in a
// bounded process-wide pool: reading a result again (a cube refresh reopens
// its fact query) reuses memory the system has already handed out instead of
// having every page zeroed anew. The client data set's store takes its full
// chunks from the same pool.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Memory in whole huge pages, taken from the pool when a block of the same
// size is there and given back to it when freed; its bytes are not
// initialised (a reused block holds what its last owner left).
class TPageBlock {
public:
  explicit TPageBlock(size_t Bytes);
  TPageBlock(TPageBlock &&Other) noexcept : FData(Other.FData), FSize(Other.FSize) { Other.FData = nullptr; }
  TPageBlock &operator=(TPageBlock &&Other) noexcept;
  ~TPageBlock();
  uint8_t *get() const { return FData; }
  // The bytes it holds: the size asked for, rounded up to whole huge pages.
  size_t size() const { return FSize; }
  static constexpr size_t HugePage = size_t(2) << 20;
  // Has the system take in every page now, in one call (where it can), rather
  // than one fault at a time when first written.
  void TakeInPages() const;

private:
  uint8_t *FData;
  size_t FSize;
};

class TRowStore {
public:
  TRowStore() = default;
  TRowStore(const TRowStore &) = delete;
  TRowStore &operator=(const TRowStore &) = delete;

  // Empties the store for rows of RowSize bytes.
  void Reset(size_t RowSize);
  void Clear() { Reset(0); }
  int64_t Count() const { return FCount; }
  // A new row at the end; its bytes are not initialised.
  uint8_t *AppendRow();
  const uint8_t *Row(int64_t Index) const {
    return FChunks[size_t(Index >> ChunkShift)].get() + size_t(Index & (ChunkRows - 1)) * FRowSize;
  }
  // Copies Length bytes after a 32-bit length; returns where the length is.
  const uint8_t *AddBytes(const char *Data, uint32_t Length);

  static uint32_t BytesLength(const uint8_t *P) {
    uint32_t N;
    memcpy(&N, P, 4);
    return N;
  }
  static const char *BytesData(const uint8_t *P) { return reinterpret_cast<const char *>(P + 4); }

private:
  static constexpr int ChunkShift = 16;
  static constexpr int64_t ChunkRows = int64_t(1) << ChunkShift;
  static constexpr size_t BlockSize = size_t(4) << 20;

  size_t FRowSize = 0;
  int64_t FCount = 0;
  std::vector<TPageBlock> FChunks;
  std::vector<TPageBlock> FBlocks;
  size_t FBlockUsed = BlockSize; // of the last block
};
