#pragma once
// Counts the heap blocks this thread takes (malloc, calloc and realloc, so
// operator new and Qt's strings and containers too), so a check can tell
// whether an operation's allocations follow what it shows or its rows and
// members: a block or two per row is what makes a large operation slow. One
// source file of a test executable puts KELMO_COUNT_ALLOCATIONS() at global
// scope; it hands every call on to the C library's own allocator. Under
// AddressSanitizer, which owns malloc, nothing is counted (Active is false).
//
//   const TAllocationCount Count;
//   Operation();
//   EXPECT_LT(Count.Made(), Rows / 10);

#include <cstddef>

inline thread_local size_t ThreadAllocations = 0;

class TAllocationCount {
public:
  TAllocationCount() : FStart(ThreadAllocations) {}
  size_t Made() const { return ThreadAllocations - FStart; }
#if defined(__SANITIZE_ADDRESS__)
  static bool Active() { return false; }
#else
  static bool Active() { return true; }
#endif

private:
  size_t FStart;
};

#if defined(__SANITIZE_ADDRESS__)
#define KELMO_COUNT_ALLOCATIONS()
#else
extern "C" {
void *__libc_malloc(size_t Size);
void *__libc_calloc(size_t Count, size_t Size);
void *__libc_realloc(void *Block, size_t Size);
void __libc_free(void *Block);
}
#define KELMO_COUNT_ALLOCATIONS()                                                                                      \
  extern "C" void *malloc(size_t Size) noexcept {                                                                      \
    ++ThreadAllocations;                                                                                               \
    return __libc_malloc(Size);                                                                                        \
  }                                                                                                                    \
  extern "C" void *calloc(size_t Count, size_t Size) noexcept {                                                        \
    ++ThreadAllocations;                                                                                               \
    return __libc_calloc(Count, Size);                                                                                 \
  }                                                                                                                    \
  extern "C" void *realloc(void *Block, size_t Size) noexcept {                                                        \
    ++ThreadAllocations;                                                                                               \
    return __libc_realloc(Block, Size);                                                                                \
  }                                                                                                                    \
  extern "C" void free(void *Block) noexcept { __libc_free(Block); }
#endif
