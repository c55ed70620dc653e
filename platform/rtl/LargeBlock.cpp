#include "platform/rtl/LargeBlock.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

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

// The pages are about to be written: taking them in one call is far cheaper
// than a fault for each (systems without the call fault them in as usual).
void Populate(void *Block, size_t Length) {
#ifdef MADV_POPULATE_WRITE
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
  if (Mapped(Bytes))
    munmap(Block, MapLength(Bytes));
  else
    std::free(Block);
}

} // namespace LargeBlock
