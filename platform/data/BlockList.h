#pragma once
// A sequence kept in blocks of at most a thousand elements, for orders of
// many rows that take single rows in the middle: inserting or erasing moves
// at most one block, and position I is found by a binary search over the
// block starts (a run of nearby positions stays in the block found last).
// A million sorted rows take a new row in a few microseconds, where one
// contiguous array would move megabytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class T> class TBlockList {
public:
  int64_t Count() const { return FCount; }
  bool IsEmpty() const { return FCount == 0; }

  void Clear() {
    FBlocks.clear();
    FBacks.clear();
    FStarts.clear();
    FValid = 0;
    FCount = 0;
    FLast = 0;
  }

  // The elements of Items, in their order.
  void Assign(std::vector<T> Items) {
    Clear();
    const size_t N = Items.size();
    for (size_t At = 0; At < N; At += HalfBlock) {
      const size_t End = std::min(N, At + HalfBlock);
      FBlocks.emplace_back(std::make_move_iterator(Items.begin() + ptrdiff_t(At)),
                           std::make_move_iterator(Items.begin() + ptrdiff_t(End)));
      FBacks.push_back(FBlocks.back().back());
    }
    FCount = int64_t(N);
  }

  // Value after the last element (an order built front to back).
  void Append(const T &Value) {
    if (FBlocks.empty() || FBlocks.back().size() >= HalfBlock) {
      FBlocks.emplace_back();
      FBlocks.back().reserve(HalfBlock);
      FBacks.push_back(Value);
      // The new block's start is not known yet.
      FValid = std::min(FValid, FBlocks.size() - 1);
    }
    FBlocks.back().push_back(Value);
    FBacks.back() = Value;
    ++FCount;
  }

  const T &At(int64_t Pos) const {
    int64_t Offset;
    const size_t B = BlockOf(Pos, Offset);
    return FBlocks[B][size_t(Offset)];
  }

  // Pos: 0 .. Count.
  void Insert(int64_t Pos, const T &Value) {
    if (FBlocks.empty()) {
      FBlocks.emplace_back(1, Value);
      FBacks.assign(1, Value);
      FCount = 1;
      FValid = 0;
      return;
    }
    int64_t Offset;
    size_t B;
    if (Pos >= FCount) {
      B = FBlocks.size() - 1;
      Offset = int64_t(FBlocks[B].size());
    } else {
      B = BlockOf(Pos, Offset);
    }
    std::vector<T> &Block = FBlocks[B];
    Block.insert(Block.begin() + ptrdiff_t(Offset), Value);
    ++FCount;
    FBacks[B] = Block.back();
    if (Block.size() > MaxBlock) {
      std::vector<T> Tail(std::make_move_iterator(Block.begin() + ptrdiff_t(HalfBlock)),
                          std::make_move_iterator(Block.end()));
      Block.resize(HalfBlock);
      FBacks[B] = Block.back();
      FBacks.insert(FBacks.begin() + ptrdiff_t(B) + 1, Tail.back());
      FBlocks.insert(FBlocks.begin() + ptrdiff_t(B) + 1, std::move(Tail));
    }
    Invalidate(B);
  }

  void Erase(int64_t Pos) {
    int64_t Offset;
    size_t B = BlockOf(Pos, Offset);
    std::vector<T> &Block = FBlocks[B];
    Block.erase(Block.begin() + ptrdiff_t(Offset));
    --FCount;
    if (Block.empty()) {
      FBlocks.erase(FBlocks.begin() + ptrdiff_t(B));
      FBacks.erase(FBacks.begin() + ptrdiff_t(B));
      // The blocks from B on moved down: their starts are unknown.
      FValid = std::min(FValid, B);
      FLast = 0;
      return;
    }
    if (Block.size() < MinBlock && B + 1 < FBlocks.size() && Block.size() + FBlocks[B + 1].size() <= MaxBlock) {
      // Small neighbours join, so erasing many never leaves a crowd of tiny blocks.
      Block.insert(Block.end(), std::make_move_iterator(FBlocks[B + 1].begin()),
                   std::make_move_iterator(FBlocks[B + 1].end()));
      FBlocks.erase(FBlocks.begin() + ptrdiff_t(B) + 1);
      FBacks.erase(FBacks.begin() + ptrdiff_t(B) + 1);
    }
    FBacks[B] = Block.back();
    Invalidate(B);
  }

  // The first position whose element does not lie Before the searched place
  // (the elements for which Before holds are a prefix): Count when all do.
  template <class F> int64_t Partition(F Before) const {
    if (FBlocks.empty())
      return 0;
    EnsureStarts();
    // The first block whose last element is not before the place (the last
    // elements lie side by side: the search touches one array).
    size_t Lo = 0, Hi = FBlocks.size();
    while (Lo < Hi) {
      const size_t Mid = (Lo + Hi) / 2;
      if (Before(FBacks[Mid]))
        Lo = Mid + 1;
      else
        Hi = Mid;
    }
    if (Lo == FBlocks.size())
      return FCount;
    const std::vector<T> &Block = FBlocks[Lo];
    const auto It = std::partition_point(Block.begin(), Block.end(), Before);
    return FStarts[Lo] + int64_t(It - Block.begin());
  }

  // Fn(Element) for the Count elements from Pos on, in their order.
  template <class F> void ForEachFrom(int64_t Pos, int64_t Count, F Fn) const {
    if (Count <= 0)
      return;
    int64_t Offset;
    for (size_t B = BlockOf(Pos, Offset); Count > 0; ++B, Offset = 0) {
      const std::vector<T> &Block = FBlocks[B];
      const size_t End = std::min(Block.size(), size_t(Offset + Count));
      for (size_t I = size_t(Offset); I < End; ++I)
        Fn(Block[I]);
      Count -= int64_t(End) - Offset;
    }
  }

  // Fn(Element) front to back.
  template <class F> void ForEach(F Fn) const {
    for (const std::vector<T> &Block : FBlocks)
      for (const T &Item : Block)
        Fn(Item);
  }

private:
  static constexpr size_t MaxBlock = 1024;
  static constexpr size_t HalfBlock = MaxBlock / 2;
  static constexpr size_t MinBlock = MaxBlock / 8;

  void Invalidate(size_t Block) {
    FValid = std::min(FValid, Block + 1);
    if (FLast >= FBlocks.size())
      FLast = 0;
  }

  void EnsureStarts() const {
    if (FStarts.size() != FBlocks.size())
      FStarts.resize(FBlocks.size());
    if (FValid >= FBlocks.size())
      return;
    size_t B = FValid;
    int64_t Start = B == 0 ? 0 : FStarts[B - 1] + int64_t(FBlocks[B - 1].size());
    for (; B < FBlocks.size(); ++B) {
      FStarts[B] = Start;
      Start += int64_t(FBlocks[B].size());
    }
    FValid = FBlocks.size();
  }

  size_t BlockOf(int64_t Pos, int64_t &Offset) const {
    EnsureStarts();
    size_t B = FLast;
    if (B >= FBlocks.size() || Pos < FStarts[B] || Pos >= FStarts[B] + int64_t(FBlocks[B].size())) {
      // The last block that starts at or before Pos.
      B = size_t(std::upper_bound(FStarts.begin(), FStarts.end(), Pos) - FStarts.begin()) - 1;
      FLast = B;
    }
    Offset = Pos - FStarts[B];
    return B;
  }

  std::vector<std::vector<T>> FBlocks;
  std::vector<T> FBacks; // each block's last element
  mutable std::vector<int64_t> FStarts; // where each block starts, valid below FValid
  mutable size_t FValid = 0;
  mutable size_t FLast = 0;
  int64_t FCount = 0;
};
