#pragma once
// Uninitialized storage for large transient arrays (per-cell value buffers of
// the aggregation, say). From a few megabytes on, the block is aligned to 2 MB
// and the system is asked to back it with huge pages, so that first touching
// it costs one page fault per 2 MB instead of one per 4 KB; smaller blocks
// come from the ordinary heap.

#include <cstddef>
#include <new>
#include <type_traits>

void *AllocateLargeBlock(size_t Bytes);
void FreeLargeBlock(void *Block, size_t Bytes) noexcept;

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
