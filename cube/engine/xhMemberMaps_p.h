#pragma once
// Internal to the cube's build: members found by their keys in the cheapest
// structure for the key. Integer keys that lie close together index an array
// directly; other integer keys go into an open-addressing table of 64-bit
// words; texts and tuples are bytes in one shared buffer, hashed. None of them
// allocates per look-up. Member -1 may be stored: "this key rejects the row".

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace CubeBuild {

inline uint64_t Mix64(uint64_t X) {
  X ^= X >> 33;
  X *= 0xff51afd7ed558ccdULL;
  X ^= X >> 33;
  X *= 0xc4ceb9fe1a85ec53ULL;
  X ^= X >> 33;
  return X;
}

// Equality of short byte strings without a call: two words a step.
inline bool SameBytes(const char *A, const char *B, size_t N) {
  uint64_t Diff = 0;
  for (; N >= 16; A += 16, B += 16, N -= 16) {
    uint64_t X0, X1, Y0, Y1;
    std::memcpy(&X0, A, 8);
    std::memcpy(&X1, A + 8, 8);
    std::memcpy(&Y0, B, 8);
    std::memcpy(&Y1, B + 8, 8);
    Diff |= (X0 ^ Y0) | (X1 ^ Y1);
  }
  if (N >= 8) {
    uint64_t X, Y;
    std::memcpy(&X, A, 8);
    std::memcpy(&Y, B, 8);
    Diff |= X ^ Y;
    A += 8, B += 8, N -= 8;
  }
  if (N) {
    uint64_t X = 0, Y = 0;
    std::memcpy(&X, A, N);
    std::memcpy(&Y, B, N);
    Diff |= X ^ Y;
  }
  return Diff == 0;
}

// The 128-bit product of A and B, its halves folded into one word.
inline uint64_t FoldedProduct(uint64_t A, uint64_t B) {
  const unsigned __int128 P = static_cast<unsigned __int128>(A) * B;
  return uint64_t(P) ^ uint64_t(P >> 64);
}

// A key of at most 16 bytes as two words that together hold every byte (they
// overlap when it is shorter) and its length: equal keys, equal words.
struct TShortKey {
  static constexpr size_t MaxBytes = 16;
  uint64_t A = 0, B = 0;
  uint32_t Length = UINT32_MAX; // UINT32_MAX: no key
  TShortKey() = default;
  TShortKey(const char *P, size_t N) : Length(uint32_t(N)) {
    if (N >= 8) {
      std::memcpy(&A, P, 8);
      std::memcpy(&B, P + N - 8, 8);
    } else if (N >= 4) {
      uint32_t X, Y;
      std::memcpy(&X, P, 4);
      std::memcpy(&Y, P + N - 4, 4);
      A = X;
      B = Y;
    } else if (N > 0) {
      A = uint64_t(uint8_t(P[0])) << 16 | uint64_t(uint8_t(P[N >> 1])) << 8 | uint8_t(P[N - 1]);
    }
  }
  bool operator==(const TShortKey &O) const { return A == O.A && B == O.B && Length == O.Length; }
  uint64_t Hash() const {
    const uint64_t H = FoldedProduct(A ^ 0xa0761d6478bd642fULL, B ^ Length ^ 0xe7037ed1a0b428dbULL);
    return FoldedProduct(H ^ 0x8ebc6af09c88c6e3ULL, Length ^ 0x589965cc75374cc3ULL);
  }
};

// Keys of up to 16 bytes (most member texts) hash as their two words; longer
// ones by two independent lanes of multiply-and-fold over 16 bytes a step,
// one full mix at the end.
inline uint64_t HashBytes(std::string_view S) {
  const char *P = S.data();
  size_t N = S.size();
  if (N <= TShortKey::MaxBytes)
    return TShortKey(P, N).Hash();
  uint64_t H0 = 0x9E3779B97F4A7C15ULL * (S.size() + 1), H1 = 0xC2B2AE3D27D4EB4FULL;
  for (; N >= 16; P += 16, N -= 16) {
    uint64_t W0, W1;
    std::memcpy(&W0, P, 8);
    std::memcpy(&W1, P + 8, 8);
    H0 = (H0 ^ W0) * 0xbf58476d1ce4e5b9ULL;
    H1 = (H1 ^ W1) * 0x94d049bb133111ebULL;
  }
  uint64_t W0 = 0, W1 = 0;
  if (N > 8) {
    std::memcpy(&W0, P, 8);
    std::memcpy(&W1, P + 8, N - 8);
  } else if (N) {
    std::memcpy(&W0, P, N);
  }
  return Mix64((H0 ^ W0) + Mix64(H1 ^ W1));
}

// An open-addressing table with linear probing, at most half full. A slot says
// whether it is used and gives its hash.
template <class TSlot> class TSlotTable {
public:
  // The first used slot along Hash's probe sequence for which Same holds; nil.
  template <class F> const TSlot *Find(uint64_t Hash, F &&Same) const {
    if (FSlots.empty())
      return nullptr;
    for (size_t I = Hash & FMask;; I = (I + 1) & FMask) {
      const TSlot &S = FSlots[I];
      if (!S.Used())
        return nullptr;
      if (Same(S))
        return &S;
    }
  }
  void Insert(const TSlot &New) {
    if ((FCount + 1) * 2 > FSlots.size())
      Grow();
    Place(New);
    ++FCount;
  }
  size_t Count() const { return FCount; }
  template <class F> void ForEach(F &&Visit) const {
    for (const TSlot &S : FSlots)
      if (S.Used())
        Visit(S);
  }

private:
  void Place(const TSlot &New) {
    size_t I = New.Hash() & FMask;
    while (FSlots[I].Used())
      I = (I + 1) & FMask;
    FSlots[I] = New;
  }
  void Grow() {
    std::vector<TSlot> Old(std::max<size_t>(16, FSlots.size() * 2));
    Old.swap(FSlots);
    FMask = FSlots.size() - 1;
    for (const TSlot &S : Old)
      if (S.Used())
        Place(S);
  }
  std::vector<TSlot> FSlots;
  size_t FMask = 0;
  size_t FCount = 0;
};

// Fixed-width keys (64-bit words).
class TWordMemberMap {
public:
  bool Find(uint64_t Key, int32_t &Member) const {
    const TSlot *S = FTable.Find(Mix64(Key), [Key](const TSlot &S) { return S.Key == Key; });
    if (S)
      Member = S->Member;
    return S != nullptr;
  }
  // Key must not be present yet.
  void Insert(uint64_t Key, int32_t Member) { FTable.Insert({Key, Member, true}); }
  size_t Count() const { return FTable.Count(); }
  template <class F> void ForEach(F &&Visit) const {
    FTable.ForEach([&Visit](const TSlot &S) { Visit(S.Key, S.Member); });
  }

private:
  struct TSlot {
    uint64_t Key = 0;
    int32_t Member = 0;
    bool IsUsed = false;
    bool Used() const { return IsUsed; }
    uint64_t Hash() const { return Mix64(Key); }
  };
  TSlotTable<TSlot> FTable;
};

// 32-bit integer keys: an array indexed by the key for the keys that lie close
// together (their span at most four times their number, plus some room), the
// word table for the rest. Each key has exactly one place: whenever the array
// is placed anew it takes over every key of the table it now reaches, so a
// key inside the array's range is found there or is absent. When most keys
// end up in the table (the first keys were outliers, like the NULL member's
// key), the array is placed anew over the densest stretch of all keys.
class TIntMemberMap {
public:
  bool Find(int32_t Key, int32_t &Member) const {
    const uint64_t Offset = uint64_t(int64_t(Key) - FMin);
    if (Offset < FDirect.size()) {
      Member = FDirect[Offset];
      return Member != Absent;
    }
    return FOther.Count() && FOther.Find(uint64_t(uint32_t(Key)), Member);
  }
  // Key must not be present yet; Member is not INT32_MIN.
  void Insert(int32_t Key, int32_t Member) {
    ++FCount;
    if (Cover(Key)) {
      Store(Key, Member);
      return;
    }
    FOther.Insert(uint64_t(uint32_t(Key)), Member);
    if (FOther.Count() >= FRebuildAt)
      Rebuild();
  }

private:
  static constexpr int32_t Absent = INT32_MIN;
  static constexpr int64_t Room = 4096;
  static constexpr int64_t MaxSpan = int64_t(1) << 24;

  static bool Dense(int64_t Span, int64_t Keys) { return Span <= MaxSpan && Span <= 4 * Keys + Room; }

  bool InArray(int64_t Key) const { return uint64_t(Key - FMin) < FDirect.size(); }
  void Store(int64_t Key, int32_t Member) {
    FDirect[size_t(Key - FMin)] = Member;
    FLo = FDirectCount ? std::min(FLo, Key) : Key;
    FHi = FDirectCount ? std::max(FHi, Key) : Key;
    ++FDirectCount;
  }
  // Makes the array reach Key when the keys it holds stay dense with it;
  // False otherwise.
  bool Cover(int32_t Key) {
    if (InArray(Key))
      return true;
    const int64_t Lo = FDirectCount ? std::min<int64_t>(FLo, Key) : Key;
    const int64_t Hi = FDirectCount ? std::max<int64_t>(FHi, Key) : Key;
    if (!Dense(Hi - Lo + 1, int64_t(FDirectCount) + 1))
      return false;
    Place(Lo, Hi);
    return true;
  }
  // The array over Lo..Hi with room on both sides in proportion to the span,
  // so keys arriving in order make it grow a logarithmic number of times; the
  // entries kept, and the table's keys it now reaches moved in.
  void Place(int64_t Lo, int64_t Hi) {
    const int64_t Span = Hi - Lo + 1;
    const int64_t Pad = std::clamp(Span / 2, Room, std::max(Room, (MaxSpan - Span) / 2));
    const int64_t NewLo = std::max<int64_t>(INT32_MIN, Lo - Pad);
    const int64_t NewHi = std::min<int64_t>(INT32_MAX, Hi + Pad);
    std::vector<int32_t> Grown(size_t(NewHi - NewLo + 1), Absent);
    for (size_t I = 0; I < FDirect.size(); ++I)
      if (FDirect[I] != Absent)
        Grown[size_t(FMin + int64_t(I) - NewLo)] = FDirect[I];
    FDirect.swap(Grown);
    FMin = NewLo;
    bool Reached = false;
    FOther.ForEach([&](uint64_t Word, int32_t) { Reached = Reached || InArray(int32_t(uint32_t(Word))); });
    if (!Reached)
      return;
    TWordMemberMap Rest;
    FOther.ForEach([&](uint64_t Word, int32_t Member) {
      const int32_t Key = int32_t(uint32_t(Word));
      if (InArray(Key))
        Store(Key, Member);
      else
        Rest.Insert(Word, Member);
    });
    FOther = std::move(Rest);
  }
  void Rebuild() {
    std::vector<std::pair<int32_t, int32_t>> All;
    All.reserve(FCount);
    for (size_t I = 0; I < FDirect.size(); ++I)
      if (FDirect[I] != Absent)
        All.emplace_back(int32_t(FMin + int64_t(I)), FDirect[I]);
    FOther.ForEach([&All](uint64_t Key, int32_t Member) { All.emplace_back(int32_t(uint32_t(Key)), Member); });
    std::sort(All.begin(), All.end());
    // The window of sorted keys holding the most keys while staying dense.
    size_t Best = 0, BestEnd = 0;
    for (size_t First = 0, Last = 0; Last < All.size(); ++Last) {
      while (!Dense(int64_t(All[Last].first) - All[First].first + 1, int64_t(Last - First + 1)))
        ++First;
      if (Last + 1 - First > BestEnd - Best) {
        Best = First;
        BestEnd = Last + 1;
      }
    }
    FDirect.clear();
    FDirectCount = 0;
    FOther = TWordMemberMap();
    if (BestEnd > Best)
      Place(All[Best].first, All[BestEnd - 1].first);
    // By the array's reach, not the window: its room may take in keys beside the window.
    for (const auto &[Key, Member] : All) {
      if (InArray(Key))
        Store(Key, Member);
      else
        FOther.Insert(uint64_t(uint32_t(Key)), Member);
    }
    FRebuildAt = 2 * FOther.Count() + 64;
  }

  std::vector<int32_t> FDirect;
  int64_t FMin = 0;
  // The least and greatest key the array holds (FDirectCount > 0).
  int64_t FLo = 0, FHi = 0;
  size_t FCount = 0;
  size_t FDirectCount = 0;
  size_t FRebuildAt = 64;
  TWordMemberMap FOther;
};

// Tuples of a fixed number of 64-bit words (the fixed-width values of a
// composite's parts and a word of their NULL flags), kept in one array.
class TTupleMemberMap {
public:
  explicit TTupleMemberMap(size_t Words = 1) : FWords(Words) {}
  bool Find(const uint64_t *Key, int32_t &Member) const {
    const uint64_t H = Hash(Key);
    const TSlot *S = FTable.Find(H, [&](const TSlot &S) { return S.HashValue == H && Same(&FArena[S.Offset], Key); });
    if (S)
      Member = S->Member;
    return S != nullptr;
  }
  // Key must not be present yet; Member is not INT32_MIN.
  void Insert(const uint64_t *Key, int32_t Member) {
    FTable.Insert({Hash(Key), uint32_t(FArena.size()), Member});
    FArena.insert(FArena.end(), Key, Key + FWords);
  }

private:
  struct TSlot {
    uint64_t HashValue = 0;
    uint32_t Offset = 0;
    int32_t Member = INT32_MIN;
    bool Used() const { return Member != INT32_MIN; }
    uint64_t Hash() const { return HashValue; }
  };
  // Independent multiplies per word, one mix at the end.
  uint64_t Hash(const uint64_t *Key) const {
    uint64_t H = 0x9E3779B97F4A7C15ULL;
    for (size_t I = 0; I < FWords; ++I)
      H ^= (Key[I] + I) * 0xbf58476d1ce4e5b9ULL + (Key[I] >> 32);
    return Mix64(H);
  }
  bool Same(const uint64_t *A, const uint64_t *B) const {
    for (size_t I = 0; I < FWords; ++I)
      if (A[I] != B[I])
        return false;
    return true;
  }
  size_t FWords;
  TSlotTable<TSlot> FTable;
  std::vector<uint64_t> FArena;
};

// Byte-string keys kept in one buffer.
class TBytesMemberMap {
public:
  // Offset: where the key's bytes are kept (see Kept).
  bool Find(std::string_view Key, int32_t &Member, size_t &Offset) const {
    const uint64_t H = HashBytes(Key);
    const TSlot *S = FTable.Find(H, [&](const TSlot &S) {
      return S.HashValue == H && S.Length == Key.size() && SameBytes(FArena.data() + S.Offset, Key.data(), Key.size());
    });
    if (!S)
      return false;
    Member = S->Member;
    Offset = S->Offset;
    return true;
  }
  // Key must not be present yet; where its bytes are kept.
  size_t Insert(std::string_view Key, int32_t Member) {
    const size_t Offset = FArena.size();
    FTable.Insert({HashBytes(Key), Offset, uint32_t(Key.size()), Member});
    FArena.append(Key);
    return Offset;
  }
  // The bytes of a key kept at Offset (valid until the next Insert).
  const char *Kept(size_t Offset) const { return FArena.data() + Offset; }

private:
  struct TSlot {
    uint64_t HashValue = 0;
    size_t Offset = 0;
    uint32_t Length = UINT32_MAX;
    int32_t Member = 0;
    bool Used() const { return Length != UINT32_MAX; }
    uint64_t Hash() const { return HashValue; }
  };
  TSlotTable<TSlot> FTable;
  std::string FArena;
};

// Keys of at most 16 bytes, compared as their words.
class TShortMemberMap {
public:
  bool Find(const TShortKey &Key, int32_t &Member) const {
    const TSlot *S = FTable.Find(Key.Hash(), [&Key](const TSlot &S) { return S.Key == Key; });
    if (S)
      Member = S->Member;
    return S != nullptr;
  }
  // Key must not be present yet.
  void Insert(const TShortKey &Key, int32_t Member) { FTable.Insert({Key, Member}); }

private:
  struct TSlot {
    TShortKey Key;
    int32_t Member = 0;
    bool Used() const { return Key.Length != UINT32_MAX; }
    uint64_t Hash() const { return Key.Hash(); }
  };
  TSlotTable<TSlot> FTable;
};

// The member already found for a value's key bytes (TFieldReader::Key): the
// previous row's key first, then the table (keys of at most 16 bytes, the
// fixed 8-byte ones among them, as two words; others as bytes).
class TKeyCache {
public:
  bool Find(std::string_view Key, int32_t &Member) {
    if (Key.size() <= TShortKey::MaxBytes) {
      const TShortKey Short(Key.data(), Key.size());
      if (Short == FLastShort) {
        Member = FLastMember;
        return true;
      }
      if (!FShort.Find(Short, Member))
        return false;
      Remember(Short, Member);
      return true;
    }
    if (FLastLength == Key.size() && SameBytes(Key.data(), FBytes.Kept(FLastOffset), Key.size())) {
      Member = FLastMember;
      return true;
    }
    size_t Offset;
    if (!FBytes.Find(Key, Member, Offset))
      return false;
    Remember(Offset, Key.size(), Member);
    return true;
  }
  void Insert(std::string_view Key, int32_t Member) {
    if (Key.size() <= TShortKey::MaxBytes) {
      const TShortKey Short(Key.data(), Key.size());
      FShort.Insert(Short, Member);
      Remember(Short, Member);
    } else {
      Remember(FBytes.Insert(Key, Member), Key.size(), Member);
    }
  }

private:
  // The last key: a short one (FLastShort's length set) or a long one
  // (FLastLength above 16, where the table keeps its bytes).
  void Remember(const TShortKey &Key, int32_t Member) {
    FLastShort = Key;
    FLastLength = 0;
    FLastMember = Member;
  }
  void Remember(size_t Offset, size_t Length, int32_t Member) {
    FLastShort = TShortKey();
    FLastOffset = Offset;
    FLastLength = Length;
    FLastMember = Member;
  }

  TShortKey FLastShort;
  size_t FLastOffset = 0, FLastLength = 0;
  int32_t FLastMember = -1;
  TShortMemberMap FShort;
  TBytesMemberMap FBytes;
};

} // namespace CubeBuild
