/*
 * Computes MD2, MD4, MD5, SHA-1 and RIPEMD-160 digests of data that arrives in pieces of any
 * length. Update counts the bytes and passes them to Absorb, which cuts the stream into whole
 * blocks for the algorithm's TransformBlocks and keeps the rest buffered. Finish sends the padding
 * through the same Absorb, copies the state to the digest buffer and closes the object, so Digest
 * has the result only after Finish, and Update throws until Reset. The four algorithms on 32-bit
 * words share byte order, padding and output in TMD4Family and differ in TransformWords, which
 * mixes one block into FChain.
 */
#include "framework/core/MessageDigests.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// --- TMessageDigest -------------------------------------------------------------------

TMessageDigest::TMessageDigest(int BlockSize, int DigestSize) {
  // Checked while the sizes are still signed: a negative one converted to size_t below would ask
  // for a huge buffer.
  if (BlockSize <= 0 || DigestSize <= 0)
    throw EMessageDigestError(
        QStringLiteral("Message digest sizes must be above 0: block %1, digest %2").arg(BlockSize).arg(DigestSize));
  FBlock.resize(size_t(BlockSize));
  FDigest.resize(size_t(DigestSize));
}

TMessageDigest::~TMessageDigest() = default;

void TMessageDigest::Update(const void *Data, size_t Length) {
  // The padding is already mixed into the state at this point, so more data could not continue the
  // same message.
  if (FCompleted)
    throw EMessageDigestError(QStringLiteral("Message digest already complete."));
  FTotalLength += Length;
  Absorb(static_cast<const uint8_t *>(Data), Length);
}

// Between calls FBuffered stays below the block size, as a full block is transformed at once.
// Example with 64-byte blocks, 10 bytes buffered and 200 arriving: 54 complete the open block, 128
// go through as two whole blocks, 18 stay buffered. FTotalLength is left alone, so the padding
// that Finish sends through here does not count as message length.
void TMessageDigest::Absorb(const uint8_t *Data, size_t Length) {
  const size_t Size = FBlock.size();
  if (FBuffered > 0) {
    const size_t Take = std::min(Length, Size - FBuffered);
    std::memcpy(FBlock.data() + FBuffered, Data, Take);
    FBuffered += Take;
    Data += Take;
    Length -= Take;
    // Still not a full block: all the input went into the buffer, and nothing may be transformed
    // yet.
    if (FBuffered < Size)
      return;
    TransformBlocks(FBlock.data(), 1);
    FBuffered = 0;
  }
  // Whole blocks straight from the caller's data.
  if (const size_t Whole = Length / Size; Whole > 0) {
    TransformBlocks(Data, Whole);
    Data += Whole * Size;
    Length -= Whole * Size;
  }
  if (Length > 0) {
    // The buffer is empty here, either from the start or because the open block was just
    // transformed, so the tail goes to its beginning.
    std::memcpy(FBlock.data(), Data, Length);
    FBuffered = Length;
  }
}

// Only closes the object. The overrides call it last, after padding and after writing the digest
// buffer.
void TMessageDigest::Finish() { FCompleted = true; }

// Clears the base part only; an override must also restore its own chaining state, or the next
// message would start from the state of the last one.
void TMessageDigest::Reset() {
  std::fill(FBlock.begin(), FBlock.end(), uint8_t(0));
  std::fill(FDigest.begin(), FDigest.end(), uint8_t(0));
  FBuffered = 0;
  FTotalLength = 0;
  FCompleted = false;
}

QByteArray TMessageDigest::Digest() const {
  return QByteArray(reinterpret_cast<const char *>(FDigest.data()), qsizetype(FDigest.size()));
}

// --- TMD2 -----------------------------------------------------------------------------

namespace {

// The permutation of 0..255 built from the digits of pi.
constexpr std::array<uint8_t, 256> MD2Sbox = {
    41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,   243, 192, 199,
    115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212, 224, 22,  103, 66,  111, 24,
    138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160, 251, 245, 142, 187, 47,  238, 122, 169, 104,
    121, 145, 21,  178, 7,   63,  148, 194, 16,  137, 11,  34,  95,  33,  128, 127, 93,  154, 90,  144, 50,  39,
    53,  62,  204, 231, 191, 247, 151, 3,   255, 25,  48,  179, 72,  165, 181, 209, 215, 94,  146, 42,  172, 86,
    170, 198, 79,  184, 56,  210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,
    100, 113, 135, 32,  134, 91,  207, 101, 230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246, 28,  70,
    97,  105, 52,  64,  126, 15,  85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249, 206, 186, 197, 234, 38,
    44,  83,  13,  110, 133, 40,  132, 9,   211, 223, 205, 244, 65,  129, 77,  82,  106, 220, 55,  200, 108, 193,
    171, 250, 36,  225, 123, 8,   12,  189, 177, 74,  120, 136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254,
    59,  0,   29,  57,  242, 239, 183, 14,  102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,  49,  68,
    80,  180, 143, 237, 31,  26,  219, 153, 141, 51,  159, 17,  131, 20};

// With 256 entries and 256 possible values, no duplicate means that each value occurs exactly
// once. A mistyped entry therefore stops the build, though two swapped entries would still pass.
constexpr bool IsPermutation(const std::array<uint8_t, 256> &Table) {
  std::array<bool, 256> Seen{};
  for (uint8_t V : Table) {
    if (Seen[V])
      return false;
    Seen[V] = true;
  }
  return true;
}
static_assert(IsPermutation(MD2Sbox));

} // namespace

TMD2::TMD2() : TMessageDigest(16, 16) {}

// FState is 48 bytes: the running state in 0..15, the block in 16..31 and the XOR of both in
// 32..47. Only the first 16 bytes carry over to the next block, as the other two parts are
// refilled here.
void TMD2::TransformBlocks(const uint8_t *Data, size_t Count) {
  for (; Count > 0; --Count, Data += 16) {
    for (int J = 0; J < 16; ++J) {
      FState[size_t(16 + J)] = Data[J];
      FState[size_t(32 + J)] = uint8_t(FState[size_t(J)] ^ Data[J]);
    }
    // T links the bytes: each changed byte selects the table entry for the next one, across the
    // end of a round too. The mask keeps it a valid index after the round number is added.
    unsigned T = 0;
    for (int Round = 0; Round < 18; ++Round) {
      for (uint8_t &B : FState)
        T = B ^= MD2Sbox[T];
      T = (T + unsigned(Round)) & 0xFF;
    }
    // The checksum runs on from its own last byte, so it depends on all earlier blocks and on
    // their order.
    uint8_t L = FChecksum[15];
    for (int J = 0; J < 16; ++J)
      L = FChecksum[size_t(J)] ^= MD2Sbox[Data[J] ^ L];
  }
}

void TMD2::Finish() {
  if (Completed())
    return;
  // i bytes of value i complete the last block, a whole block of 16 when none is open.
  const uint8_t Pad = uint8_t(16 - BufferedLength());
  // With 3 bytes buffered, 13 bytes of value 13 follow; with none, 16 bytes of value 16. Either
  // way the buffer is empty afterwards.
  uint8_t Padding[16];
  std::fill(std::begin(Padding), std::end(Padding), Pad);
  Absorb(Padding, Pad);
  // The checksum is absorbed as a final block of its own. A copy is passed because Absorb hands
  // whole blocks on without buffering them, and TransformBlocks rewrites FChecksum while it reads
  // its input.
  const std::array<uint8_t, 16> Checksum = FChecksum;
  Absorb(Checksum.data(), Checksum.size());
  std::memcpy(DigestBuffer(), FState.data(), 16);
  TMessageDigest::Finish();
}

void TMD2::Reset() {
  TMessageDigest::Reset();
  FState.fill(0);
  FChecksum.fill(0);
}

// --- TMD4Family -----------------------------------------------------------------------

namespace {

// N must be 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit value.
constexpr uint32_t Rotl(uint32_t X, int N) { return (X << N) | (X >> (32 - N)); }

// Built byte by byte, so neither the host's byte order nor the alignment of P matters. Bytes 01 02
// 03 04 give 0x04030201 in little endian and 0x01020304 in big endian.
uint32_t LoadWord(const uint8_t *P, TDigestByteOrder Order) {
  return Order == TDigestByteOrder::LittleEndian
             ? uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24
             : uint32_t(P[3]) | uint32_t(P[2]) << 8 | uint32_t(P[1]) << 16 | uint32_t(P[0]) << 24;
}

void StoreWord(uint8_t *P, uint32_t V, TDigestByteOrder Order) {
  for (int I = 0; I < 4; ++I)
    P[Order == TDigestByteOrder::LittleEndian ? I : 3 - I] = uint8_t(V >> (8 * I));
}

} // namespace

// FChain is copied from FInitial, not from Initial, which has been moved from by then. Members are
// initialised in declaration order, so FInitial has to be declared before FChain. Initial needs at
// least DigestSize / 4 words, as Finish writes out that many.
TMD4Family::TMD4Family(int DigestSize, std::vector<uint32_t> Initial, TDigestByteOrder Order)
    : TMessageDigest(64, DigestSize), FInitial(std::move(Initial)), FChain(FInitial), FByteOrder(Order) {}

void TMD4Family::TransformBlocks(const uint8_t *Data, size_t Count) {
  uint32_t X[16];
  for (; Count > 0; --Count, Data += 64) {
    for (int I = 0; I < 16; ++I)
      X[I] = LoadWord(Data + 4 * I, FByteOrder);
    TransformWords(X);
  }
}

void TMD4Family::Finish() {
  if (Completed())
    return;
  // The length counts modulo 2^64 bits.
  const uint64_t Bits = TotalLength() * 8;
  // 0x80, zeros up to 8 bytes before a block's end, then the length in bits.
  uint8_t Padding[72] = {0x80};
  const size_t Open = BufferedLength();
  // The 0x80 byte is required, so PadLength is at least 1. With 3 bytes open it is 53, and 3 + 53
  // + 8 fill one block. With 56 open the length no longer fits, so it is 64, and 56 + 64 + 8 fill
  // two blocks. That is the longest case and sets the 72 bytes of Padding.
  const size_t PadLength = (Open < 56 ? 56 : 120) - Open;
  uint8_t *Length = Padding + PadLength;
  for (int I = 0; I < 8; ++I)
    Length[FByteOrder == TDigestByteOrder::LittleEndian ? I : 7 - I] = uint8_t(Bits >> (8 * I));
  Absorb(Padding, PadLength + 8);
  for (size_t I = 0; I < size_t(DigestSize()) / 4; ++I)
    StoreWord(DigestBuffer() + 4 * I, FChain[I], FByteOrder);
  TMessageDigest::Finish();
}

void TMD4Family::Reset() {
  TMessageDigest::Reset();
  FChain = FInitial;
}

// --- TMD4 -----------------------------------------------------------------------------

TMD4::TMD4()
    : TMD4Family(16, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}, TDigestByteOrder::LittleEndian) {}

// Instead of moving values between the variables, the calls rotate their roles in the order A, D,
// C, B. Each step uses the result of the one before, so the calls cannot be reordered. Additions
// wrap modulo 2^32 on purpose.
void TMD4::TransformWords(const uint32_t *X) {
  uint32_t A = FChain[0], B = FChain[1], C = FChain[2], D = FChain[3];
  auto Step = [](uint32_t &W, uint32_t F, uint32_t K, int S) { W = Rotl(W + F + K, S); };
  static constexpr int S1[4] = {3, 7, 11, 19}, S2[4] = {3, 5, 9, 13}, S3[4] = {3, 9, 11, 15};
  for (int I = 0; I < 16; I += 4) {
    Step(A, (B & C) | (~B & D), X[I], S1[0]);
    Step(D, (A & B) | (~A & C), X[I + 1], S1[1]);
    Step(C, (D & A) | (~D & B), X[I + 2], S1[2]);
    Step(B, (C & D) | (~C & A), X[I + 3], S1[3]);
  }
  auto G = [](uint32_t U, uint32_t V, uint32_t W) { return (U & V) | (U & W) | (V & W); };
  // The second round takes the words by columns: 0, 4, 8, 12, then 1, 5, 9, 13 and so on.
  for (int I = 0; I < 4; ++I) {
    Step(A, G(B, C, D), X[I] + 0x5A827999, S2[0]);
    Step(D, G(A, B, C), X[I + 4] + 0x5A827999, S2[1]);
    Step(C, G(D, A, B), X[I + 8] + 0x5A827999, S2[2]);
    Step(B, G(C, D, A), X[I + 12] + 0x5A827999, S2[3]);
  }
  // Gives the third round's word order 0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15.
  static constexpr int Order3[4] = {0, 2, 1, 3};
  for (int I : Order3) {
    Step(A, B ^ C ^ D, X[I] + 0x6ED9EBA1, S3[0]);
    Step(D, A ^ B ^ C, X[I + 8] + 0x6ED9EBA1, S3[1]);
    Step(C, D ^ A ^ B, X[I + 4] + 0x6ED9EBA1, S3[2]);
    Step(B, C ^ D ^ A, X[I + 12] + 0x6ED9EBA1, S3[3]);
  }
  // Adding to the old chain value, rather than replacing it, is part of the algorithm: it keeps
  // the step function from simply being run backwards.
  FChain[0] += A;
  FChain[1] += B;
  FChain[2] += C;
  FChain[3] += D;
}

// --- TMD5 -----------------------------------------------------------------------------

namespace {

// The integer parts of 2^32 * |sin(i + 1)|.
const std::array<uint32_t, 64> &MD5Constants() {
  // Filled once, on the first call. The absolute sine is below 1, so each product fits in 32 bits;
  // I = 0 gives 0xD76AA478. The argument is in radians.
  static const std::array<uint32_t, 64> Table = [] {
    std::array<uint32_t, 64> T{};
    for (size_t I = 0; I < T.size(); ++I)
      T[I] = uint32_t(std::floor(std::fabs(std::sin(double(I + 1))) * 4294967296.0));
    return T;
  }();
  return Table;
}

} // namespace

TMD5::TMD5()
    : TMD4Family(16, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}, TDigestByteOrder::LittleEndian) {}

void TMD5::TransformWords(const uint32_t *X) {
  static constexpr int Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
  const std::array<uint32_t, 64> &K = MD5Constants();
  uint32_t A = FChain[0], B = FChain[1], C = FChain[2], D = FChain[3];
  for (int I = 0; I < 64; ++I) {
    uint32_t F;
    int G;
    // Each group of 16 steps has its own function and visits all 16 words in its own order: I =
    // 16, 17 take words 1 and 6, I = 32 takes word 5, and I = 48, 49 take words 0 and 7.
    switch (I / 16) {
    case 0:
      F = (B & C) | (~B & D);
      G = I;
      break;
    case 1:
      F = (D & B) | (~D & C);
      G = (5 * I + 1) % 16;
      break;
    case 2:
      F = B ^ C ^ D;
      G = (3 * I + 5) % 16;
      break;
    default:
      F = C ^ (B | ~D);
      G = (7 * I) % 16;
      break;
    }
    // Taken before the variables shift, since it needs the old A, B, C and D. B still has its old
    // value when the rotated sum is added to it.
    const uint32_t Sum = A + F + K[size_t(I)] + X[G];
    A = D;
    D = C;
    C = B;
    B += Rotl(Sum, Shifts[I / 16][I % 4]);
  }
  FChain[0] += A;
  FChain[1] += B;
  FChain[2] += C;
  FChain[3] += D;
}

// --- TSHA1 ----------------------------------------------------------------------------

TSHA1::TSHA1()
    : TMD4Family(20, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}, TDigestByteOrder::BigEndian) {}

void TSHA1::TransformWords(const uint32_t *X) {
  uint32_t W[80];
  std::copy(X, X + 16, W);
  // Stretches the 16 message words to 80, each from four earlier ones; W[16] uses W[13], W[8],
  // W[2] and W[0]. The rotation by 1 is what sets SHA-1 apart from its predecessor SHA-0.
  for (int T = 16; T < 80; ++T)
    W[T] = Rotl(W[T - 3] ^ W[T - 8] ^ W[T - 14] ^ W[T - 16], 1);
  uint32_t A = FChain[0], B = FChain[1], C = FChain[2], D = FChain[3], E = FChain[4];
  for (int T = 0; T < 80; ++T) {
    uint32_t F, K;
    if (T < 20) {
      F = (B & C) | (~B & D);
      K = 0x5A827999;
    } else if (T < 40) {
      F = B ^ C ^ D;
      K = 0x6ED9EBA1;
    } else if (T < 60) {
      F = (B & C) | (B & D) | (C & D);
      K = 0x8F1BBCDC;
    } else {
      F = B ^ C ^ D;
      K = 0xCA62C1D6;
    }
    // Needs all five old values, so it is computed before the shift; the assignments then run from
    // E back to A so that none is overwritten before it is copied.
    const uint32_t Temp = Rotl(A, 5) + F + E + K + W[T];
    E = D;
    D = C;
    C = Rotl(B, 30);
    B = A;
    A = Temp;
  }
  FChain[0] += A;
  FChain[1] += B;
  FChain[2] += C;
  FChain[3] += D;
  FChain[4] += E;
}

// --- TRIPEMD160 -----------------------------------------------------------------------

TRIPEMD160::TRIPEMD160()
    : TMD4Family(20, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}, TDigestByteOrder::LittleEndian) {}

void TRIPEMD160::TransformWords(const uint32_t *X) {
  // Word selection and rotation of the left and the right line, round by round.
  static constexpr uint8_t R[80] = {0, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 7,  4,  13, 1,
                                    10, 6, 15, 3,  12, 0,  9,  5,  2,  14, 11, 8,  3,  10, 14, 4,  9,  15, 8,  1,
                                    2,  7, 0,  6,  13, 11, 5,  12, 1,  9,  11, 10, 0,  8,  12, 4,  13, 3,  7,  15,
                                    14, 5, 6,  2,  4,  0,  5,  9,  7,  12, 2,  10, 14, 1,  3,  8,  11, 6,  15, 13};
  static constexpr uint8_t RR[80] = {5,  14, 7,  0,  9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12, 6,  11, 3,  7,
                                     0,  13, 5,  10, 14, 15, 8, 12, 4,  9,  1,  2,  15, 5,  1,  3,  7,  14, 6,  9,
                                     11, 8,  12, 2,  10, 0,  4, 13, 8,  6,  4,  1,  3,  11, 15, 0,  5,  12, 2,  13,
                                     9,  7,  10, 14, 12, 15, 10, 4, 1,  5,  8,  7,  6,  2,  13, 14, 0,  3,  9,  11};
  static constexpr uint8_t S[80] = {11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,  7,  6,  8,  13,
                                    11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12, 11, 13, 6,  7,  14, 9,  13, 15,
                                    14, 8,  13, 6,  5,  12, 7,  5,  11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,
                                    8,  6,  5,  12, 9,  15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
  static constexpr uint8_t SR[80] = {8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,  9,  13, 15, 7,
                                     12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11, 9,  7,  15, 11, 8,  6,  6,  14,
                                     12, 13, 5,  14, 13, 13, 7,  5,  15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,
                                     12, 5,  15, 8,  8,  5,  12, 9,  12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
  static constexpr uint32_t K[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
  static constexpr uint32_t KR[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};
  // The left line uses these functions in the order 0 to 4, the right line in reverse through 4 -
  // Round.
  auto F = [](int Round, uint32_t U, uint32_t V, uint32_t W) -> uint32_t {
    switch (Round) {
    case 0: return U ^ V ^ W;
    case 1: return (U & V) | (~U & W);
    case 2: return (U | ~V) ^ W;
    case 3: return (U & W) | (V & ~W);
    default: return U ^ (V | ~W);
    }
  };
  uint32_t A = FChain[0], B = FChain[1], C = FChain[2], D = FChain[3], E = FChain[4];
  // Both lines start from the same chain value and read the same 16 words, but never mix until the
  // end of the block.
  uint32_t AR = A, BR = B, CR = C, DR = D, ER = E;
  for (int J = 0; J < 80; ++J) {
    const int Round = J / 16;
    uint32_t T = Rotl(A + F(Round, B, C, D) + X[R[J]] + K[Round], S[J]) + E;
    A = E;
    E = D;
    D = Rotl(C, 10);
    C = B;
    B = T;
    T = Rotl(AR + F(4 - Round, BR, CR, DR) + X[RR[J]] + KR[Round], SR[J]) + ER;
    AR = ER;
    ER = DR;
    DR = Rotl(CR, 10);
    CR = BR;
    BR = T;
  }
  // The two lines are combined crosswise, each chain word taking its neighbour's old value. The
  // new first word waits in T because FChain[0] is still needed for FChain[4], and it is computed
  // first because FChain[1] is overwritten next.
  const uint32_t T = FChain[1] + C + DR;
  FChain[1] = FChain[2] + D + ER;
  FChain[2] = FChain[3] + E + AR;
  FChain[3] = FChain[4] + A + BR;
  FChain[4] = FChain[0] + B + CR;
  FChain[0] = T;
}
