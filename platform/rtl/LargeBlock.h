#pragma once
// Memory for blocks that may grow large (the cube's arrays, memory streams).
// Blocks below 1 MB come from the heap. Larger ones are mapped from the system:
// growing one remaps its pages instead of copying them (no second copy alive at
// the peak), its new part arrives zeroed without being written, and 2 MB pages
// are used where the system offers them, so first touching it takes far fewer
// faults. Whether a block is mapped follows from its size, so every call names
// the block's size in bytes.

#include <cstddef>
#include <new>
#include <type_traits>

namespace LargeBlock {

// Nil for 0 bytes; nil when the memory cannot be had.
void *Allocate(size_t Bytes, bool Zeroed);
// The block with NewBytes (the contents up to the smaller size kept, a new part
// zeroed); nil when the memory cannot be had, the old block then unchanged.
void *Resize(void *Block, size_t OldBytes, size_t NewBytes);
void Free(void *Block, size_t Bytes);

} // namespace LargeBlock

// The same for callers that want an exception: raises std::bad_alloc when the
// memory cannot be had; the contents are not initialised.
inline void *AllocateLargeBlock(size_t Bytes) {
  void *P = LargeBlock::Allocate(Bytes, false);
  if (Bytes > 0 && !P)
    throw std::bad_alloc();
  return P;
}
inline void FreeLargeBlock(void *Block, size_t Bytes) noexcept { LargeBlock::Free(Block, Bytes); }

// Uninitialised storage for a large transient array (per-cell value buffers of
// the aggregation, say).
template <class T> class TLargeBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  TLargeBuffer() = default;
  explicit TLargeBuffer(size_t Count) : FData(static_cast<T *>(AllocateLargeBlock(Count * sizeof(T)))), FCount(Count) {}
  ~TLargeBuffer() { FreeLargeBlock(FData, FCount * sizeof(T)); }
  TLargeBuffer(const TLargeBuffer &) = delete;
  TLargeBuffer &operator=(const TLargeBuffer &) = delete;

  T *Data() { return FData; }
  const T *Data() const { return FData; }
  size_t Count() const { return FCount; }
  T &operator[](size_t I) { return FData[I]; }
  const T &operator[](size_t I) const { return FData[I]; }

private:
  T *FData = nullptr;
  size_t FCount = 0;
};
