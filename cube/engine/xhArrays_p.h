#pragma once
// What the array sources share and nobody else needs.

#include "platform/rtl/Exception.h"
#include "platform/rtl/LargeBlock.h"

#include <cstddef>

// A block of items being read, before the array adopts it: freed unless released.
class TItemBlock {
public:
  TItemBlock() = default;
  // Bytes zeroed bytes; raises when the memory cannot be had.
  explicit TItemBlock(size_t Bytes) : FBytes(Bytes), FData(static_cast<char *>(LargeBlock::Allocate(Bytes, true))) {
    if (Bytes > 0 && !FData)
      throw EOutOfMemory(QStringLiteral("Out of memory while reading an array"));
  }
  TItemBlock(TItemBlock &&Other) noexcept : FBytes(Other.FBytes), FData(Other.Release()) {}
  TItemBlock &operator=(TItemBlock &&Other) noexcept {
    if (this != &Other) {
      LargeBlock::Free(FData, FBytes);
      FBytes = Other.FBytes;
      FData = Other.Release();
    }
    return *this;
  }
  ~TItemBlock() { LargeBlock::Free(FData, FBytes); }
  char *Get() const { return FData; }
  char *Release() {
    char *P = FData;
    FData = nullptr;
    return P;
  }

private:
  size_t FBytes = 0;
  char *FData = nullptr;
};
