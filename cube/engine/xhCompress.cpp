#include "cube/engine/xhCompress.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr int N = TCompressInfo::RingSize;
constexpr int F = TCompressInfo::MaxMatch;
constexpr int Nil = TCompressInfo::Nil;
constexpr int RingMask = N - 1;
constexpr int BufferSize = TCompressInfo::BufferSize;

// A group is one flag byte and at most eight two-byte items.
constexpr int MaxGroupBytes = 17;
constexpr int MaxGroupOutput = 8 * F;

// The decoder keeps the ring as the 4096 bytes in front of its output buffer
// (zeroed at the start, as the ring is), so a match is a copy from a distance of
// 1..4096 bytes back inside one flat buffer. The overflow area takes the group
// that fills the buffer; the slack lets match copies move whole words.
constexpr int WindowHistory = N;
constexpr int WindowSlack = 16;
constexpr int WindowSize = WindowHistory + BufferSize + MaxGroupOutput + WindowSlack;

inline uint64_t Load64(const uint8_t *P) {
  uint64_t V;
  std::memcpy(&V, P, 8);
  return V;
}

// Copies Len (3..18) bytes from Dist (1..4096) bytes back, byte by byte in
// effect, so a match overlapping its own output repeats the bytes it produced.
// May write up to 24 bytes; the window's slack takes the excess.
inline void CopyMatch(uint8_t *Dst, int64_t Dist, int Len) {
  const uint8_t *Src = Dst - Dist;
  if (Dist >= 8) {
    // Each word is read from bytes that are already final.
    std::memcpy(Dst, Src, 8);
    std::memcpy(Dst + 8, Src + 8, 8);
    if (Len > 16)
      std::memcpy(Dst + 16, Src + 16, 8);
  } else {
    for (int I = 0; I < Len; ++I)
      Dst[I] = Src[I];
  }
}

// Eight bytes from P as one number that orders like the bytes.
inline uint64_t Ordered64(const uint8_t *P) {
  const uint64_t V = Load64(P);
  if constexpr (std::endian::native == std::endian::little)
    return __builtin_bswap64(V);
  else
    return V;
}

} // namespace

// The ring with its mirror of the first F - 1 bytes (so an 18-byte string read
// at any position stays inside), then the trees: per position its two children
// (nodes N + 1 + byte are the roots, which use the right link only) and its
// parent. A node also keeps bytes 1..8 of its string, so that most steps of a
// search decide without touching the ring; a string never changes while its
// node is in a tree (the ring is only written at the oldest position, after its
// node has left). 16-bit links keep a node in 16 bytes.
struct TCompressInfo::TWorkBlock {
  struct alignas(16) TNode {
    uint64_t Prefix;
    uint16_t Son[2]; // left, right
  };
  uint8_t Ring[N + F - 1];
  TNode Node[N + 257];
  uint16_t Dad[N + 1];

  uint16_t &LSon(int P) { return Node[P].Son[0]; }
  uint16_t &RSon(int P) { return Node[P].Son[1]; }
  // Left link in bits 0..15, right link in 16..31 (one load).
  uint32_t Links(int P) const { return uint32_t(Node[P].Son[0]) | uint32_t(Node[P].Son[1]) << 16; }
};

TCompressInfo::TCompressInfo(TStream &Source, TStream &Dest) : FSource(Source), FDest(Dest) {}

TCompressInfo::~TCompressInfo() = default;

void TCompressInfo::RefillInput() {
  FInPos = 0;
  FInCount = 0;
  if (FInEnded)
    return;
  const int64_t Got = FSource.Read(FInBuf.get(), BufferSize);
  if (Got <= 0)
    FInEnded = true;
  else
    FInCount = int(Got);
}

inline int TCompressInfo::ReadByte() {
  if (FInPos == FInCount) {
    RefillInput();
    if (FInCount == 0)
      return -1;
  }
  return FInBuf[FInPos++];
}

// --- Encoder

void TCompressInfo::PutCode() {
  int Done = 0;
  while (Done < FCodePos) {
    const int N1 = std::min(FCodePos - Done, BufferSize - FOutPos);
    std::memcpy(FOutBuf.get() + FOutPos, FCodeBuf + Done, size_t(N1));
    FOutPos += N1;
    Done += N1;
    if (FOutPos == BufferSize)
      FlushOutput();
  }
  FCodeBuf[0] = 0;
  FCodePos = 1;
}

void TCompressInfo::FlushOutput() {
  if (FOutPos > 0)
    FDest.WriteBuffer(FOutBuf.get(), FOutPos);
  FOutPos = 0;
}

void TCompressInfo::InsertNode(int R) {
  TWorkBlock &W = *FWork;
  const uint8_t *const Key = W.Ring + R;
  const uint64_t KeyPrefix = Ordered64(Key + 1);
  W.Node[R] = {KeyPrefix, {Nil, Nil}};
  int P = N + 1 + Key[0];
  int Dir = 1; // the tree hangs from the root's right link
  int MatchLength = 0, MatchPosition = FMatchPosition, Steps = 0;
  // Both links of a node are read with it, so the comparison selects the next
  // node without a further dependent load.
  uint32_t Links = W.Links(P);
  for (;;) {
    const int Next = int(Links >> (16 * Dir)) & 0xFFFF;
    if (Next == Nil) {
      W.Node[P].Son[Dir] = uint16_t(R);
      W.Dad[R] = uint16_t(P);
      break;
    }
    P = Next;
    ++Steps;
    Links = W.Links(P);
    // Equal leading bytes (the first byte is that of the whole tree) and the
    // side of the first difference; equal strings go right.
    int I;
    const uint64_t NodePrefix = W.Node[P].Prefix;
    if (KeyPrefix != NodePrefix) {
      I = 1 + (std::countl_zero(KeyPrefix ^ NodePrefix) >> 3);
      Dir = KeyPrefix > NodePrefix;
    } else {
      // Bytes 1..8 are equal: compare byte 9, then bytes 10..17 at once.
      const uint64_t A = Ordered64(Key + 10), B = Ordered64(W.Ring + P + 10);
      const uint8_t K9 = Key[9], N9 = W.Ring[P + 9];
      I = K9 != N9 ? 9 : A == B ? F : 10 + (std::countl_zero(A ^ B) >> 3);
      Dir = K9 != N9 ? K9 > N9 : A >= B;
    }
    MatchPosition = I > MatchLength ? P : MatchPosition;
    MatchLength = I > MatchLength ? I : MatchLength;
    if (I >= F) {
      // Same 18 bytes: R takes P's place, P leaves the tree.
      const int Parent = W.Dad[P];
      W.Dad[R] = uint16_t(Parent);
      W.Node[R].Son[0] = W.LSon(P);
      W.Node[R].Son[1] = W.RSon(P);
      W.Dad[W.LSon(P)] = uint16_t(R);
      W.Dad[W.RSon(P)] = uint16_t(R);
      if (W.RSon(Parent) == P)
        W.RSon(Parent) = uint16_t(R);
      else
        W.LSon(Parent) = uint16_t(R);
      W.Dad[P] = Nil;
      break;
    }
  }
  FMatchLength = MatchLength;
  FMatchPosition = MatchPosition;
  FSteps = Steps;
  // Long searches mean a degenerate tree (runs of one byte): lift R to the top.
  if (Steps >= 30)
    Splay(R);
}

// Lifts X over its parent, keeping the in-order sequence of the tree.
void TCompressInfo::Rotate(int X) {
  TWorkBlock &W = *FWork;
  const int P = W.Dad[X];
  const int G = W.Dad[P];
  if (W.LSon(P) == X) {
    const int B = W.RSon(X);
    W.LSon(P) = B;
    W.Dad[B] = P;
    W.RSon(X) = P;
  } else {
    const int B = W.LSon(X);
    W.RSon(P) = B;
    W.Dad[B] = P;
    W.LSon(X) = P;
  }
  W.Dad[P] = X;
  W.Dad[X] = G;
  // A root (index above N) holds its tree in its right link only.
  if (W.RSon(G) == P)
    W.RSon(G) = X;
  else
    W.LSon(G) = X;
}

void TCompressInfo::Splay(int X) {
  TWorkBlock &W = *FWork;
  for (;;) {
    const int P = W.Dad[X];
    if (P > N)
      return; // X hangs directly under its root
    const int G = W.Dad[P];
    if (G > N) {
      Rotate(X);
      return;
    }
    if ((W.LSon(P) == X) == (W.LSon(G) == P)) {
      Rotate(P); // zig-zig
      Rotate(X);
    } else {
      Rotate(X); // zig-zag
      Rotate(X);
    }
  }
}

void TCompressInfo::DeleteNode(int P) {
  TWorkBlock &W = *FWork;
  if (W.Dad[P] == Nil)
    return;
  int Q;
  if (W.RSon(P) == Nil)
    Q = W.LSon(P);
  else if (W.LSon(P) == Nil)
    Q = W.RSon(P);
  else {
    Q = W.LSon(P);
    if (W.RSon(Q) != Nil) {
      do
        Q = W.RSon(Q);
      while (W.RSon(Q) != Nil);
      W.RSon(W.Dad[Q]) = W.LSon(Q);
      W.Dad[W.LSon(Q)] = W.Dad[Q];
      W.LSon(Q) = W.LSon(P);
      W.Dad[W.LSon(P)] = Q;
    }
    W.RSon(Q) = W.RSon(P);
    W.Dad[W.RSon(P)] = Q;
  }
  W.Dad[Q] = W.Dad[P];
  if (W.RSon(W.Dad[P]) == P)
    W.RSon(W.Dad[P]) = Q;
  else
    W.LSon(W.Dad[P]) = Q;
  W.Dad[P] = Nil;
}

void TCompressInfo::Compress() {
  FInBuf = std::make_unique<uint8_t[]>(BufferSize);
  FOutBuf = std::make_unique<uint8_t[]>(BufferSize);
  FWork = std::make_unique<TWorkBlock>(); // zeroed ring
  TWorkBlock &W = *FWork;
  for (int I = N + 1; I <= N + 256; ++I)
    W.RSon(I) = Nil;
  for (int I = 0; I <= N; ++I)
    W.Dad[I] = Nil;
  FCodeBuf[0] = 0;
  FCodePos = 1;
  uint8_t Mask = 1;
  int S = 0;
  int R = StartPosition;

  int Len = 0;
  for (int C; Len < F && (C = ReadByte()) >= 0; ++Len)
    W.Ring[R + Len] = uint8_t(C);
  if (Len == 0)
    return;
  for (int I = 1; I <= F; ++I)
    InsertNode(R - I);
  InsertNode(R);

  do {
    if (FMatchLength > Len)
      FMatchLength = Len;
    if (FMatchLength <= Threshold) {
      FMatchLength = 1;
      FCodeBuf[0] |= Mask;
      FCodeBuf[FCodePos++] = W.Ring[R];
    } else {
      FCodeBuf[FCodePos++] = uint8_t(FMatchPosition & 255);
      FCodeBuf[FCodePos++] = uint8_t(((FMatchPosition >> 8) << 4) + (FMatchLength - (Threshold + 1)));
    }
    Mask = uint8_t(Mask << 1);
    if (Mask == 0) {
      PutCode();
      Mask = 1;
    }
    FLastMatchLength = FMatchLength;
    int I = 0;
    for (int C; I < FLastMatchLength && (C = ReadByte()) >= 0; ++I) {
      DeleteNode(S);
      W.Ring[S] = uint8_t(C);
      if (S < F - 1)
        W.Ring[S + N] = uint8_t(C);
      S = (S + 1) & RingMask;
      R = (R + 1) & RingMask;
      InsertNode(R);
    }
    while (I++ < FLastMatchLength) {
      DeleteNode(S);
      S = (S + 1) & RingMask;
      R = (R + 1) & RingMask;
      if (--Len)
        InsertNode(R);
    }
  } while (Len > 0);

  if (FCodePos > 1)
    PutCode();
  FlushOutput();
}

// --- Decoder

// Decodes one group byte by byte from wherever the input stands, refilling the
// input between bytes; tells how the input ended when it did.
TCompressInfo::TTail TCompressInfo::DecodeTail(int64_t &Out) {
  uint8_t *Win = FOutBuf.get();
  const int Flags = ReadByte();
  if (Flags < 0)
    return TTail::CleanEnd;
  for (int Bit = 0; Bit < 8; ++Bit) {
    const int B1 = ReadByte();
    if (B1 < 0)
      return Bit > 0 && (Flags >> Bit) == 0 ? TTail::CleanEnd : TTail::CutEnd;
    if (Flags & (1 << Bit)) {
      Win[Out++] = uint8_t(B1);
      continue;
    }
    const int B2 = ReadByte();
    if (B2 < 0)
      return TTail::CutEnd;
    const int Pos = B1 | ((B2 & 0xF0) << 4);
    const int Len = (B2 & 15) + Threshold + 1;
    CopyMatch(Win + Out, ((Out - F - Pos - 1) & RingMask) + 1, Len);
    Out += Len;
  }
  return TTail::Group;
}

bool TCompressInfo::Decompress() {
  FInBuf = std::make_unique<uint8_t[]>(BufferSize);
  FOutBuf = std::make_unique<uint8_t[]>(WindowSize); // zeroed history = zeroed ring
  uint8_t *const Win = FOutBuf.get();
  // Out - WindowHistory counts the output modulo the buffer size, a multiple of
  // the ring size, so the ring's write position is (Out - F) and RingMask.
  int64_t Out = WindowHistory;
  TTail Tail = TTail::Group;
  for (;;) {
    if (Out >= WindowHistory + BufferSize) {
      FDest.WriteBuffer(Win + WindowHistory, BufferSize);
      std::memmove(Win, Win + BufferSize, size_t(Out - BufferSize));
      Out -= BufferSize;
    }
    if (FInCount - FInPos < MaxGroupBytes) {
      if ((Tail = DecodeTail(Out)) != TTail::Group)
        break;
      continue;
    }
    // A whole group is in the input buffer: no end checks per byte.
    const uint8_t *In = FInBuf.get() + FInPos;
    unsigned Flags = *In++;
    if (Flags == 0xFF) {
      std::memcpy(Win + Out, In, 8);
      In += 8;
      Out += 8;
    } else {
      for (int Bit = 0; Bit < 8; ++Bit, Flags >>= 1) {
        if (Flags & 1) {
          Win[Out++] = *In++;
        } else {
          const int Pos = In[0] | ((In[1] & 0xF0) << 4);
          const int Len = (In[1] & 15) + Threshold + 1;
          In += 2;
          CopyMatch(Win + Out, ((Out - F - Pos - 1) & RingMask) + 1, Len);
          Out += Len;
        }
      }
    }
    FInPos = int(In - FInBuf.get());
  }
  if (Out > WindowHistory)
    FDest.WriteBuffer(Win + WindowHistory, Out - WindowHistory);
  return Tail == TTail::CleanEnd;
}

void CompressStream(TStream &Source, TStream &Dest) {
  TCompressInfo Info(Source, Dest);
  Info.Compress();
}

bool DecompressStream(TStream &Source, TStream &Dest) {
  TCompressInfo Info(Source, Dest);
  return Info.Decompress();
}
