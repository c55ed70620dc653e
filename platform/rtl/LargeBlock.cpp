#include "platform/rtl/LargeBlock.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t MapThreshold = size_t(1) << 20;
constexpr size_t HugePage = size_t(2) << 20;

bool Mapped(size_t Bytes) { return Bytes >= MapThreshold; }

size_t PageSize() {
  static const size_t Size = size_t(sysconf(_SC_PAGESIZE));
  return Size;
}

// Large blocks take whole 2 MB pages, so a block grown keeps using them.
size_t MapLength(size_t Bytes) {
  const size_t Unit = Bytes >= 2 * HugePage ? HugePage : PageSize();
  return (Bytes + Unit - 1) & ~(Unit - 1);
}

void AdviseHugePages(void *Block, size_t Length) {
  if (Length >= 2 * HugePage)
    madvise(Block, Length, MADV_HUGEPAGE);
}

// Blocks whose pages another thread is taking in, and when each is done. Never
// destroyed: a block may be freed by a static object's destructor at exit.
struct TPopulating {
  void *Block;
  std::shared_future<void> Done;
};
struct TPopulatingList {
  std::mutex Lock;
  std::vector<TPopulating> Blocks;
};
TPopulatingList &Populating() {
  static auto *List = new TPopulatingList;
  return *List;
}

// Waits until no thread takes in pages of Block any more (before its pages
// move or go).
void Settle(void *Block) {
  std::shared_future<void> Done;
  {
    TPopulatingList &List = Populating();
    const std::lock_guard<std::mutex> Lock(List.Lock);
    for (auto P = List.Blocks.begin(); P != List.Blocks.end(); ++P)
      if (P->Block == Block) {
        Done = P->Done;
        List.Blocks.erase(P);
        break;
      }
  }
  if (Done.valid())
    Done.wait();
}

// The pages are about to be written: taking them in one call is far cheaper
// than a fault for each (systems without the call fault them in as usual).
// A large block's pages are taken in by a thread of its own while the caller
// goes on filling it from the front: clearing fresh pages, the dearest part of
// a first fill, then runs beside the work instead of before it.
void Populate(void *Block, size_t Length) {
#ifdef MADV_POPULATE_WRITE
  if (Length >= 4 * HugePage) {
    try {
      std::promise<void> Finished;
      {
        TPopulatingList &List = Populating();
        const std::lock_guard<std::mutex> Lock(List.Lock);
        List.Blocks.push_back({Block, Finished.get_future().share()});
      }
      // A thread that cannot start drops the promise, which ends the wait too.
      std::thread([Block, Length, Finished = std::move(Finished)]() mutable {
        madvise(Block, Length, MADV_POPULATE_WRITE);
        Finished.set_value();
      }).detach();
      return;
    } catch (const std::exception &) {
      // No thread (or no room to note it): the pages are taken in here.
    }
  }
  madvise(Block, Length, MADV_POPULATE_WRITE);
#else
  (void)Block;
  (void)Length;
#endif
}

// A free stretch of addresses for Length bytes starting on a 2 MB boundary (so
// the system can back it with 2 MB pages), held by an inaccessible mapping;
// nil when there is none.
void *AlignedPlace(size_t Length) {
  void *Wide = mmap(nullptr, Length + HugePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (Wide == MAP_FAILED)
    return nullptr;
  const uintptr_t Start = uintptr_t(Wide), Aligned = (Start + HugePage - 1) & ~uintptr_t(HugePage - 1);
  if (Aligned > Start)
    munmap(Wide, Aligned - Start);
  if (const size_t Tail = Start + Length + HugePage - (Aligned + Length))
    munmap(reinterpret_cast<void *>(Aligned + Length), Tail);
  return reinterpret_cast<void *>(Aligned);
}

void *Map(size_t Bytes) {
  const size_t Length = MapLength(Bytes);
  void *Place = Length >= 2 * HugePage ? AlignedPlace(Length) : nullptr;
  void *P = mmap(Place, Length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | (Place ? MAP_FIXED : 0), -1, 0);
  if (P == MAP_FAILED) {
    if (Place)
      munmap(Place, Length);
    return nullptr;
  }
  AdviseHugePages(P, Length);
  Populate(P, Length);
  return P;
}

// Moves the pages of a mapped block into a longer mapping (on a 2 MB boundary
// when large); nil when the system refuses.
void *Remap(void *Block, size_t OldLength, size_t NewLength) {
  void *Place = NewLength >= 2 * HugePage ? AlignedPlace(NewLength) : nullptr;
  void *Moved = Place ? mremap(Block, OldLength, NewLength, MREMAP_MAYMOVE | MREMAP_FIXED, Place)
                      : mremap(Block, OldLength, NewLength, MREMAP_MAYMOVE);
  if (Moved == MAP_FAILED) {
    if (Place)
      munmap(Place, NewLength);
    return nullptr;
  }
  return Moved;
}

} // namespace

namespace LargeBlock {

void *Allocate(size_t Bytes, bool Zeroed) {
  if (Bytes == 0)
    return nullptr;
  if (Mapped(Bytes))
    return Map(Bytes); // zero from the system
  return Zeroed ? std::calloc(Bytes, 1) : std::malloc(Bytes);
}

void *Resize(void *Block, size_t OldBytes, size_t NewBytes) {
  if (!Block)
    return Allocate(NewBytes, true);
  if (NewBytes == 0) {
    Free(Block, OldBytes);
    return nullptr;
  }
  char *P = static_cast<char *>(Block);
  if (Mapped(OldBytes))
    Settle(Block);
  if (Mapped(OldBytes) && Mapped(NewBytes)) {
    const size_t OldLength = MapLength(OldBytes), NewLength = MapLength(NewBytes);
    // What lies past the new end on its last page must read as zero when the
    // block grows again into it.
    if (NewBytes < OldBytes)
      std::memset(P + NewBytes, 0, std::min(OldLength, NewLength) - NewBytes);
    if (OldLength == NewLength)
      return P;
    void *Moved = NewLength > OldLength ? Remap(P, OldLength, NewLength) : mremap(P, OldLength, NewLength, 0);
    if (!Moved || Moved == MAP_FAILED)
      return nullptr;
    // The new part is not populated: a block grows ahead of its use.
    if (NewLength > OldLength)
      AdviseHugePages(Moved, NewLength);
    return Moved;
  }
  if (!Mapped(OldBytes) && !Mapped(NewBytes)) {
    char *Q = static_cast<char *>(std::realloc(P, NewBytes));
    if (Q && NewBytes > OldBytes)
      std::memset(Q + OldBytes, 0, NewBytes - OldBytes);
    return Q;
  }
  // Across the threshold: the smaller part is copied once.
  char *Q = static_cast<char *>(Allocate(NewBytes, true));
  if (!Q)
    return nullptr;
  std::memcpy(Q, P, std::min(OldBytes, NewBytes));
  Free(P, OldBytes);
  return Q;
}

void Free(void *Block, size_t Bytes) {
  if (!Block)
    return;
  if (Mapped(Bytes)) {
    Settle(Block);
    munmap(Block, MapLength(Bytes));
  } else
    std::free(Block);
}

} // namespace LargeBlock
