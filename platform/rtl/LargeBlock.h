#pragma once
// Memory for blocks that may grow large (the cube's arrays, memory streams).
// Blocks below 1 MB come from the heap. Larger ones are mapped from the system:
// growing one remaps its pages instead of copying them (no second copy alive at
// the peak), its new part arrives zeroed without being written, and 2 MB pages
// are used where the system offers them, so first touching it takes far fewer
// faults. Whether a block is mapped follows from its size, so every call names
// the block's size in bytes.

#include <cstddef>

namespace LargeBlock {

// Nil for 0 bytes; nil when the memory cannot be had.
void *Allocate(size_t Bytes, bool Zeroed);
// The block with NewBytes (the contents up to the smaller size kept, a new part
// zeroed); nil when the memory cannot be had, the old block then unchanged.
void *Resize(void *Block, size_t OldBytes, size_t NewBytes);
void Free(void *Block, size_t Bytes);

} // namespace LargeBlock
