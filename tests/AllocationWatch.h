#pragma once
// Under AddressSanitizer, records the largest single allocation made while a
// watch lives, so mutation tests can check that a damaged input never makes a
// reader allocate what a stored count or length claims. Inactive elsewhere.

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*Malloc)(const volatile void *, size_t),
                                                         void (*Free)(const volatile void *));
namespace AllocationWatchDetail {
inline std::atomic<bool> Watching{false};
inline std::atomic<size_t> Largest{0};
inline void OnMalloc(const volatile void *, size_t Size) {
  if (Watching.load(std::memory_order_relaxed) && Size > Largest.load(std::memory_order_relaxed))
    Largest.store(Size, std::memory_order_relaxed);
}
inline void OnFree(const volatile void *) {}
} // namespace AllocationWatchDetail

class TAllocationWatch {
public:
  TAllocationWatch() {
    static const bool Installed = __sanitizer_install_malloc_and_free_hooks(AllocationWatchDetail::OnMalloc,
                                                                            AllocationWatchDetail::OnFree) != 0;
    FActive = Installed;
    AllocationWatchDetail::Largest = 0;
    AllocationWatchDetail::Watching = true;
  }
  ~TAllocationWatch() { AllocationWatchDetail::Watching = false; }
  bool Active() const { return FActive; }
  size_t Largest() const { return AllocationWatchDetail::Largest; }

private:
  bool FActive = false;
};
#else
class TAllocationWatch {
public:
  bool Active() const { return false; }
  size_t Largest() const { return 0; }
};
#endif
