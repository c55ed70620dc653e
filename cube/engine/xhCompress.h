#pragma once
// LZSS compression of saved cubes and grids: one stream compressed into another
// and back. A 4096-byte ring that starts zeroed with the write position at 4078,
// matches of 3 to 18 bytes addressed by absolute ring position, one flag byte per
// eight items (bit 0 first, 1 = literal byte, 0 = two-byte match), and binary
// search trees as the reference encoder's match finder; saved files are written
// by a faster encoder of the same format (CompressStreamFast). The compressed
// form has no header, length or end marker: it runs to the end of its stream.
//
// Decompression never trusts its input: every ring position is masked, so
// arbitrary bytes decode into some output without reading or writing outside the
// buffers. Its result tells whether the data ended as the encoder ends them.

#include "platform/rtl/Stream.h"

#include <cstdint>
#include <memory>

// The state of one run: the two streams (not owned), the 64 KB input and output
// buffers, the encoder's code buffer and match state, and the work block of ring
// and match-finder trees. All buffers live exactly as long as the object.
class TCompressInfo {
public:
  static constexpr int RingSize = 4096;          // N
  static constexpr int MaxMatch = 18;            // F
  static constexpr int Threshold = 2;            // longest match still sent as a literal
  static constexpr int StartPosition = RingSize - MaxMatch;
  static constexpr int BufferSize = 65536;
  static constexpr int Nil = RingSize;           // "no node" in the tree arrays

  TCompressInfo(TStream &Source, TStream &Dest);
  ~TCompressInfo();
  TCompressInfo(const TCompressInfo &) = delete;
  TCompressInfo &operator=(const TCompressInfo &) = delete;

  // Compresses Source from its position to its end, appending to Dest.
  void Compress();
  // Decompresses Source from its position to its end, appending to Dest; the
  // result is that of DecompressStream.
  bool Decompress();

private:
  struct TWorkBlock;
  enum class TTail { Group, CleanEnd, CutEnd };

  int ReadByte();
  void RefillInput();
  void PutCode();
  void FlushOutput();
  void InsertNode(int R);
  void DeleteNode(int P);
  void Splay(int X);
  void Rotate(int X);
  TTail DecodeTail(int64_t &Out);

  TStream &FSource;
  TStream &FDest;
  std::unique_ptr<uint8_t[]> FInBuf;
  int FInCount = 0;
  int FInPos = 0;
  bool FInEnded = false;
  std::unique_ptr<uint8_t[]> FOutBuf;
  int FOutPos = 0;
  uint8_t FCodeBuf[17] = {};
  int FCodePos = 0;
  int FMatchPosition = 0;
  int FMatchLength = 0;
  int FLastMatchLength = 0;
  int FSteps = 0;
  std::unique_ptr<TWorkBlock> FWork;
};

// Compresses everything from Source's position to its end and appends the
// result to Dest at its position. An empty source writes nothing.
void CompressStream(TStream &Source, TStream &Dest);

// The encoder of saved cube and grid files: the same format (ring, positions,
// match lengths, flag bytes), so DecompressStream and every other reader of the
// format give back the same bytes, but other matches than CompressStream's. It
// cuts the input into blocks of FastBlockSize bytes whose matches never reach
// before their block, compresses them on Threads threads (0: one per hardware
// thread) with hash chains, a bounded search and one step of lazy matching, and
// packs them into the one stream in order. Its bytes depend on the input alone,
// never on the number of threads. An empty source writes nothing; the first item
// is always a literal, so the image starts with a non-zero flag byte.
inline constexpr int FastBlockSize = 1 << 17;
void CompressStreamFast(TStream &Source, TStream &Dest, int Threads = 0);

// Decompresses everything from Source's position to its end and appends the
// output to Dest at its position. Truncated or damaged data never raise: the
// output stops at the last complete item. The result is true when the data ended
// the way the encoder ends them: after a whole group, or inside the last group
// after a complete item with all unused flag bits 0. False means the data were
// cut (half a match, a flag byte without items, a literal announced but missing);
// the container readers then find the image incomplete.
bool DecompressStream(TStream &Source, TStream &Dest);
