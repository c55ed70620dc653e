// The fast encoder of saved files: blocks of the input matched on all cores,
// then their items packed into flag groups in order on the calling thread.

#include "cube/engine/xhCompress.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace FastLzss {

constexpr int RingSize = TCompressInfo::RingSize;
constexpr int RingMask = RingSize - 1;
constexpr int MaxMatch = TCompressInfo::MaxMatch;
constexpr int MinMatch = TCompressInfo::Threshold + 1;
// The reference encoder reaches back at most the ring less its lookahead; so
// does this one, so no reader meets a distance it never saw.
constexpr int Window = RingSize - MaxMatch;
constexpr int BlockSize = FastBlockSize;
// A block starts at a multiple of the ring size, so the ring position of a byte
// follows from its place in the block alone.
static_assert(BlockSize % RingSize == 0);
// Past a block's input: match lengths are measured in 8-byte words without end checks.
constexpr int InputPadding = 32;
// Chains link positions by their first four bytes, so a chain holds few
// candidates that match only three; three-byte matches come from a table of the
// newest position per three bytes.
constexpr int ChainBytes = 4;
constexpr int HashBits = 14;
constexpr int Hash3Bits = 12;
// Candidates looked at per position, and the match length from which the next
// position is not tried for a longer one: on cube bodies the output comes out
// 1-3% smaller than the reference encoder's full search, at six to eight times
// its speed on one thread.
constexpr int ChainDepth = 16;
constexpr int LazyBelow = 10;

inline uint64_t Load64(const uint8_t *P) {
  uint64_t V;
  std::memcpy(&V, P, 8);
  return V;
}

// Number of equal leading bytes of two words loaded from memory.
inline int EqualBytes(uint64_t Difference) {
  if constexpr (std::endian::native == std::endian::little)
    return std::countr_zero(Difference) >> 3;
  else
    return std::countl_zero(Difference) >> 3;
}

// Equal leading bytes of A and B, at most Limit (<= 18); reads 24 bytes of each.
inline int MatchLength(const uint8_t *A, const uint8_t *B, int Limit) {
  uint64_t X = Load64(A) ^ Load64(B);
  if (X)
    return std::min(Limit, EqualBytes(X));
  X = Load64(A + 8) ^ Load64(B + 8);
  if (X)
    return std::min(Limit, 8 + EqualBytes(X));
  X = Load64(A + 16) ^ Load64(B + 16);
  return std::min(Limit, X ? 16 + EqualBytes(X) : 24);
}

// One block: its input, and after encoding its items (literal bytes and
// two-byte matches, in order) with one flag bit per item (1 = literal).
struct TBlock {
  std::unique_ptr<uint8_t[]> Input = std::make_unique<uint8_t[]>(BlockSize + InputPadding);
  std::unique_ptr<uint8_t[]> Items = std::make_unique<uint8_t[]>(BlockSize);
  // One spare byte: the packer reads the flags of eight items as two bytes.
  std::unique_ptr<uint8_t[]> Flags = std::make_unique<uint8_t[]>(BlockSize / 8 + 2);
  int Length = 0;
  int ItemCount = 0;
  int ItemBytes = 0;
  bool Encoded = false; // guarded by the pipeline's mutex
};

// Finds the matches of one block: hash chains over the first four bytes of
// every position with links as distances within the window, and the newest
// position of every three bytes.
class TBlockEncoder {
public:
  void Encode(TBlock &B);

private:
  struct TMatch {
    int Length = 0;
    int Distance = 0;
  };

  static int Hash(uint32_t Bytes, int Bits) { return int((Bytes * 2654435761u) >> (32 - Bits)); }
  static uint32_t Load32(const uint8_t *P) {
    return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
  }
  // Links Pos (with ChainBytes bytes left in the block) into its chain and the
  // three-byte table; the distances to the newest earlier position of each,
  // beyond the window when there is none.
  struct TLinks {
    int Chain;
    int Three;
  };
  TLinks Link(const uint8_t *In, int Pos) {
    const uint32_t Bytes = Load32(In + Pos);
    const int H = Hash(Bytes, HashBits), H3 = Hash(Bytes & 0xFFFFFF, Hash3Bits);
    const TLinks Result{Pos - FHead[H], Pos - FHead3[H3]};
    FPrev[Pos & RingMask] = Result.Chain <= Window ? uint16_t(Result.Chain) : 0;
    FHead[H] = Pos;
    FHead3[H3] = Pos;
    return Result;
  }
  void Insert(const uint8_t *In, int Pos, int End) {
    if (Pos + ChainBytes <= End)
      Link(In, Pos);
  }
  // Links Pos and finds its longest match within the window (the nearest among
  // equals, among the candidates looked at).
  TMatch FindAndInsert(const uint8_t *In, int Pos, int End);

  int32_t FHead[1 << HashBits];
  int32_t FHead3[1 << Hash3Bits];
  // Distance to the previous position of the same chain, 0 at its end; a
  // position's slot is reused only after it left the window.
  uint16_t FPrev[RingSize];
};

TBlockEncoder::TMatch TBlockEncoder::FindAndInsert(const uint8_t *In, int Pos, int End) {
  TMatch Best;
  if (Pos + ChainBytes > End)
    return Best;
  const TLinks Links = Link(In, Pos);
  const uint8_t *const Key = In + Pos;
  if (Links.Three <= Window && std::memcmp(Key, Key - Links.Three, MinMatch) == 0)
    Best = {MinMatch, Links.Three};
  const int Limit = std::min(MaxMatch, End - Pos);
  int Distance = Links.Chain;
  for (int Depth = ChainDepth; Depth > 0 && Distance <= Window; --Depth) {
    const uint8_t *const Candidate = Key - Distance;
    // Only a candidate that also matches the byte after the best length can beat it.
    if (Candidate[Best.Length] == Key[Best.Length]) {
      const int Length = MatchLength(Key, Candidate, Limit);
      if (Length > Best.Length) {
        Best = {Length, Distance};
        if (Length == Limit)
          break;
      }
    }
    const int Step = FPrev[(Pos - Distance) & RingMask];
    if (Step == 0)
      break;
    Distance += Step;
  }
  return Best;
}

void TBlockEncoder::Encode(TBlock &B) {
  std::fill(std::begin(FHead), std::end(FHead), -RingSize);
  std::fill(std::begin(FHead3), std::end(FHead3), -RingSize);
  const uint8_t *const In = B.Input.get();
  const int End = B.Length;
  uint8_t *const Items = B.Items.get();
  uint8_t *const Flags = B.Flags.get();
  std::memset(Flags, 0, size_t(End / 8 + 2));
  int Count = 0, Bytes = 0;
  const auto Literal = [&](int Pos) {
    Flags[Count >> 3] |= uint8_t(1 << (Count & 7));
    ++Count;
    Items[Bytes++] = In[Pos];
  };
  const auto Match = [&](int Pos, TMatch M) {
    const int RingPos = (TCompressInfo::StartPosition + Pos - M.Distance) & RingMask;
    ++Count;
    Items[Bytes++] = uint8_t(RingPos & 255);
    Items[Bytes++] = uint8_t(((RingPos >> 8) << 4) + (M.Length - MinMatch));
  };

  int Pos = 0;
  TMatch Current = FindAndInsert(In, Pos, End);
  while (Pos < End) {
    if (Current.Length < MinMatch) {
      Literal(Pos);
      Current = FindAndInsert(In, ++Pos, End);
      continue;
    }
    // Lazy step: a longer match one byte on wins over this one.
    int Linked = Pos + 1;
    if (Current.Length < LazyBelow) {
      const TMatch Next = FindAndInsert(In, Pos + 1, End);
      if (Next.Length > Current.Length) {
        Literal(Pos);
        ++Pos;
        Current = Next;
        continue;
      }
      Linked = Pos + 2;
    }
    Match(Pos, Current);
    for (int P = Linked; P < Pos + Current.Length; ++P)
      Insert(In, P, End);
    Pos += Current.Length;
    Current = FindAndInsert(In, Pos, End);
  }
  B.ItemCount = Count;
  B.ItemBytes = Bytes;
}

// Packs the items of the blocks, in block order, into groups of a flag byte
// and eight items; a group may span blocks.
class TGroupPacker {
public:
  // The bytes of Block's items that complete groups, in Out (room for
  // BlockSize + BlockSize / 8 + 17 bytes); the rest waits for the next block.
  int Pack(const TBlock &Block, uint8_t *Out);
  // The last group, when it holds an item (its unused flag bits 0).
  int Finish(uint8_t *Out);

private:
  void AddItem(const TBlock &Block, int Item, int &ByteAt) {
    const bool IsLiteral = (Block.Flags[Item >> 3] >> (Item & 7)) & 1;
    const int Size = IsLiteral ? 1 : 2;
    FGroup[0] |= uint8_t(IsLiteral << FGroupItems);
    std::memcpy(FGroup + FGroupBytes, Block.Items.get() + ByteAt, size_t(Size));
    FGroupBytes += Size;
    ByteAt += Size;
    ++FGroupItems;
  }
  int TakeGroup(uint8_t *Out) {
    const int Size = FGroupBytes;
    std::memcpy(Out, FGroup, size_t(Size));
    FGroup[0] = 0;
    FGroupBytes = 1;
    FGroupItems = 0;
    return Size;
  }

  uint8_t FGroup[17] = {};
  int FGroupBytes = 1;
  int FGroupItems = 0;
};

int TGroupPacker::Pack(const TBlock &Block, uint8_t *Out) {
  uint8_t *const Start = Out;
  int Item = 0, ByteAt = 0;
  if (FGroupItems > 0) {
    while (FGroupItems < 8 && Item < Block.ItemCount)
      AddItem(Block, Item++, ByteAt);
    if (FGroupItems == 8)
      Out += TakeGroup(Out);
  }
  const uint8_t *const Flags = Block.Flags.get();
  const uint8_t *const Items = Block.Items.get();
  for (; Item + 8 <= Block.ItemCount; Item += 8) {
    const int Shift = Item & 7;
    const uint8_t *const F = Flags + (Item >> 3);
    const uint8_t Group = uint8_t((F[0] >> Shift) | (F[1] << (8 - Shift)));
    const int Size = 16 - std::popcount(Group);
    *Out++ = Group;
    std::memcpy(Out, Items + ByteAt, size_t(Size));
    Out += Size;
    ByteAt += Size;
  }
  while (Item < Block.ItemCount)
    AddItem(Block, Item++, ByteAt);
  return int(Out - Start);
}

int TGroupPacker::Finish(uint8_t *Out) { return FGroupItems > 0 ? TakeGroup(Out) : 0; }

// Reads blocks ahead into a ring of slots, has them encoded by the workers and
// by the calling thread while it waits, and packs and writes them in order.
// Only the calling thread touches the streams, so their errors pass out of
// CompressStreamFast as they are, after the workers stopped.
class TPipeline {
public:
  TPipeline(TStream &Source, TStream &Dest, int Threads)
      : FSource(Source), FDest(Dest), FThreads(Threads), FSlots(size_t(2 * Threads + 1)) {}
  ~TPipeline() { StopWorkers(); }
  TPipeline(const TPipeline &) = delete;
  TPipeline &operator=(const TPipeline &) = delete;

  void Run();

private:
  TBlock &Slot(int64_t Block) { return *FSlots[size_t(Block % int64_t(FSlots.size()))]; }
  // Reads the next block into its slot; false when the input had ended.
  bool ReadBlock(TBlock &B);
  void ReadAhead();
  void StartWorkers(int Count);
  void StopWorkers();
  void Work(TBlockEncoder &Encoder);

  TStream &FSource;
  TStream &FDest;
  const int FThreads;
  bool FSourceEnded = false;
  std::vector<std::unique_ptr<TBlock>> FSlots;
  int64_t FPacked = 0; // blocks written; their slots are free
  std::vector<std::unique_ptr<TBlockEncoder>> FEncoders;
  std::vector<std::thread> FWorkers;

  std::mutex FMutex;
  std::condition_variable FWorkReady;
  std::condition_variable FBlockDone;
  int64_t FRead = 0;    // blocks read into their slots
  int64_t FClaimed = 0; // blocks an encoder took
  bool FStop = false;
};

bool TPipeline::ReadBlock(TBlock &B) {
  B.Length = 0;
  // A read of no bytes ends the input; a short one does not.
  while (!FSourceEnded && B.Length < BlockSize) {
    const int64_t Got = FSource.Read(B.Input.get() + B.Length, BlockSize - B.Length);
    if (Got <= 0)
      FSourceEnded = true;
    else
      B.Length += int(Got);
  }
  return B.Length > 0;
}

void TPipeline::ReadAhead() {
  int64_t Read = FRead; // only this thread changes it
  while (!FSourceEnded && Read - FPacked < int64_t(FSlots.size())) {
    std::unique_ptr<TBlock> &S = FSlots[size_t(Read % int64_t(FSlots.size()))];
    if (!S)
      S = std::make_unique<TBlock>();
    if (!ReadBlock(*S))
      break;
    S->Encoded = false;
    ++Read;
    {
      std::lock_guard Lock(FMutex);
      FRead = Read;
    }
    FWorkReady.notify_one();
  }
}

void TPipeline::StartWorkers(int Count) {
  for (int I = 0; I < Count; ++I) {
    FEncoders.push_back(std::make_unique<TBlockEncoder>());
    try {
      FWorkers.emplace_back([this, E = FEncoders.back().get()] { Work(*E); });
    } catch (const std::system_error &) {
      break; // fewer threads: the calling thread encodes too
    }
  }
}

void TPipeline::StopWorkers() {
  {
    std::lock_guard Lock(FMutex);
    FStop = true;
  }
  FWorkReady.notify_all();
  for (std::thread &T : FWorkers)
    T.join();
  FWorkers.clear();
}

void TPipeline::Work(TBlockEncoder &Encoder) {
  std::unique_lock Lock(FMutex);
  for (;;) {
    FWorkReady.wait(Lock, [this] { return FStop || FClaimed < FRead; });
    if (FStop)
      return;
    TBlock &B = Slot(FClaimed++);
    Lock.unlock();
    Encoder.Encode(B);
    Lock.lock();
    B.Encoded = true;
    FBlockDone.notify_one();
  }
}

void TPipeline::Run() {
  ReadAhead();
  if (FRead == 0)
    return;
  auto Own = std::make_unique<TBlockEncoder>();
  StartWorkers(int(std::min<int64_t>(FThreads - 1, FRead - 1)));
  auto Out = std::make_unique<uint8_t[]>(BlockSize + BlockSize / 8 + 17);
  TGroupPacker Packer;
  while (FPacked < FRead) {
    TBlock &B = Slot(FPacked);
    {
      std::unique_lock Lock(FMutex);
      while (!B.Encoded) {
        if (FClaimed < FRead) {
          TBlock &Next = Slot(FClaimed++);
          Lock.unlock();
          Own->Encode(Next);
          Lock.lock();
          Next.Encoded = true;
        } else {
          FBlockDone.wait(Lock);
        }
      }
    }
    FDest.WriteBuffer(Out.get(), Packer.Pack(B, Out.get()));
    // The slot is free now: read the next block into it.
    ++FPacked;
    ReadAhead();
  }
  if (const int Size = Packer.Finish(Out.get()))
    FDest.WriteBuffer(Out.get(), Size);
}

} // namespace FastLzss

void CompressStreamFast(TStream &Source, TStream &Dest, int Threads) {
  // Each thread keeps two blocks in flight: bound the memory on large machines.
  constexpr int MaxThreads = 64;
  if (Threads <= 0)
    Threads = int(std::max(1u, std::thread::hardware_concurrency()));
  Threads = std::min(Threads, MaxThreads);
  FastLzss::TPipeline Pipeline(Source, Dest, Threads);
  Pipeline.Run();
}
