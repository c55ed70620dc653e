#include "SyntheticCube.h"

#include "cube/engine/xhCompress.h"
#include "platform/rtl/Exception.h"

#include "HexBytes.h"
#include <gtest/gtest.h>

namespace {


QByteArray Compressed(const QByteArray &Data) {
  TBytesStream Source(Data);
  TMemoryStream Dest;
  CompressStream(Source, Dest);
  return Dest.ToBytes();
}

struct TDecoded {
  QByteArray Bytes;
  bool EndedCleanly;
};

TDecoded Decompressed(const QByteArray &Image) {
  TBytesStream Source(Image);
  TMemoryStream Dest;
  const bool Clean = DecompressStream(Source, Dest);
  return {Dest.ToBytes(), Clean};
}

// The format read the plain way: a zeroed 4096-byte ring, r from 4078, one item
// per flag bit.
TDecoded ReferenceDecode(const QByteArray &In) {
  uint8_t Ring[4096] = {};
  int R = 4078;
  unsigned FlagByte = 0;
  int Bit = 8;
  qsizetype I = 0;
  TDecoded Result{{}, false};
  auto Put = [&](uint8_t C) {
    Result.Bytes.append(char(C));
    Ring[R] = C;
    R = (R + 1) & 4095;
  };
  for (;; ++Bit) {
    if (Bit == 8) {
      if (I == In.size()) {
        Result.EndedCleanly = true;
        return Result;
      }
      FlagByte = uint8_t(In[I++]);
      Bit = 0;
    }
    if (I == In.size()) {
      // Clean when at least one item of the group was read and no more were announced.
      Result.EndedCleanly = Bit > 0 && (FlagByte >> Bit) == 0;
      return Result;
    }
    const uint8_t B1 = uint8_t(In[I++]);
    if ((FlagByte >> Bit) & 1) {
      Put(B1);
      continue;
    }
    if (I == In.size())
      return Result;
    const uint8_t B2 = uint8_t(In[I++]);
    const int Pos = B1 + 256 * (B2 >> 4);
    for (int K = 0; K < (B2 & 15) + 3; ++K)
      Put(Ring[(Pos + K) & 4095]);
  }
}

struct TItem {
  bool Literal;
  int Position; // matches only
  int Length;
};

// Items of a well-formed image, in order.
std::vector<TItem> Items(const QByteArray &Image) {
  std::vector<TItem> Result;
  qsizetype I = 0;
  while (I < Image.size()) {
    const uint8_t Flags = uint8_t(Image[I++]);
    for (int Bit = 0; Bit < 8 && I < Image.size(); ++Bit) {
      if (Flags & (1 << Bit)) {
        Result.push_back({true, 0, 1});
        ++I;
      } else {
        const uint8_t B1 = uint8_t(Image[I]), B2 = uint8_t(Image[I + 1]);
        Result.push_back({false, B1 + 256 * (B2 >> 4), (B2 & 15) + 3});
        I += 2;
      }
    }
  }
  return Result;
}

// Deterministic generator (splitmix64), independent of the standard library's distributions.
class TRandom {
public:
  explicit TRandom(uint64_t Seed) : FState(Seed) {}
  uint64_t Next() {
    uint64_t Z = (FState += 0x9E3779B97F4A7C15ull);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    return Z ^ (Z >> 31);
  }
  int Below(int N) { return int(Next() % uint64_t(N)); }

private:
  uint64_t FState;
};

enum class TKind { Random, Runs, Text, ShortPeriods, Counters, Sparse };

QByteArray MakeData(TKind Kind, int Size, uint64_t Seed) {
  TRandom Rnd(Seed);
  QByteArray D(Size, '\0');
  const QString Words[] = {QStringLiteral("Łódź "),         QStringLiteral("Gdańsk "),
                           QStringLiteral("źródło "),       QStringLiteral("sprzedaż "),
                           QStringLiteral("Kraków 2024 "), QStringLiteral("ŻÓŁW ")};
  QByteArray Text;
  if (Kind == TKind::Text) {
    while (Text.size() < Size) {
      const QString &W = Words[Rnd.Below(6)];
      Text.append(reinterpret_cast<const char *>(W.utf16()), W.size() * 2);
    }
  }
  for (int I = 0; I < Size; ++I) {
    char &C = D[I];
    switch (Kind) {
    case TKind::Random: C = char(Rnd.Next()); break;
    case TKind::Runs: C = Rnd.Below(40) == 0 || I == 0 ? char(Rnd.Next()) : D[I - 1]; break;
    case TKind::Text: C = Text[I]; break;
    case TKind::ShortPeriods: C = I < 7 ? char(Rnd.Below(3)) : D[I - 1 - (I / 512) % 7]; break;
    case TKind::Counters: C = char((uint32_t(I / 4) >> (8 * (3 - I % 4))) & 255); break;
    case TKind::Sparse: C = I % (20 + (I / 997) % 40) == 0 ? char(1) : char(0); break;
    }
  }
  return D;
}

const char *KindName(TKind Kind) {
  const char *Names[] = {"random", "runs", "text", "short periods", "counters", "sparse"};
  return Names[int(Kind)];
}

// Returns at most a few bytes per read, as a pipe or a slow device may.
class TTrickleStream : public TStream {
public:
  explicit TTrickleStream(const QByteArray &Bytes) : FBytes(Bytes) {}
  int64_t Read(void *Buffer, int64_t Count) override {
    const int64_t N = std::min<int64_t>({Count, FBytes.size() - FPos, 1 + FPos % 7});
    std::memcpy(Buffer, FBytes.constData() + FPos, size_t(N));
    FPos += N;
    return N;
  }
  int64_t Write(const void *, int64_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin) override { return FPos = Offset; }

private:
  QByteArray FBytes;
  int64_t FPos = 0;
};

// Data compressed from a source that holds four other bytes before it (and
// stands after them) into a destination that holds four bytes already.
QByteArray CompressedBetweenMarks(const QByteArray &Data, void (*Encode)(TStream &, TStream &)) {
  TMemoryStream Source;
  Source.WriteBuffer("skip", 4);
  Source.WriteBuffer(Data.constData(), Data.size());
  Source.SetPosition(4);
  TMemoryStream Dest;
  Dest.WriteBuffer("head", 4);
  Encode(Source, Dest);
  return Dest.ToBytes();
}

uint64_t Fnv1a(const QByteArray &B) {
  uint64_t H = 0xCBF29CE484222325ull;
  for (char C : B)
    H = (H ^ uint8_t(C)) * 0x100000001B3ull;
  return H;
}

} // namespace

TEST(Lzss, EncoderOutputOfShortInputs) {
  struct Case { const char *Name; const char *Data; const char *Image; };
  const Case Cases[] = {
      {"empty source", "", ""},
      {"one byte", "58", "0158"},
      {"two bytes", "4142", "034142"},
      // Three zero bytes match the zeroed ring at the last string inserted before r.
      {"three zeros", "000000", "00dcf0"},
      {"container start", "00121e1205bd01", "7f00121e1205bd01"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QByteArray Image = Compressed(Hex(C.Data));
    EXPECT_EQ(Image.toHex(), QByteArray(C.Image));
    const TDecoded Back = Decompressed(Image);
    EXPECT_EQ(Back.Bytes, Hex(C.Data));
    EXPECT_TRUE(Back.EndedCleanly);
  }
}

TEST(Lzss, DataStartingWithATagStartsWithALiteral) {
  // The saved-file probe tells compressed images by a non-zero first byte
  // followed by the literal start of the container.
  QByteArray Data = Hex("00121e1205bd01");
  Data += MakeData(TKind::Text, 5000, 1);
  const QByteArray Image = Compressed(Data);
  ASSERT_GE(Image.size(), 3);
  EXPECT_NE(Image[0], '\0');
  EXPECT_EQ(Image.mid(1, 2), Hex("0012"));
  EXPECT_EQ(Decompressed(Image).Bytes, Data);
}

TEST(Lzss, ThousandZerosAreEighteenByteMatches) {
  const QByteArray Zeros(1000, '\0');
  const QByteArray Image = Compressed(Zeros);
  const std::vector<TItem> List = Items(Image);
  ASSERT_EQ(List.size(), 56u); // 55 x 18 + 10
  EXPECT_EQ(Image.left(3).toHex(), "00dcff");
  for (size_t I = 0; I < List.size(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_FALSE(List[I].Literal);
    EXPECT_EQ(List[I].Length, I + 1 < List.size() ? 18 : 10);
  }
  EXPECT_EQ(Decompressed(Image).Bytes, Zeros);
}

TEST(Lzss, DecoderFollowsTheRingModel) {
  const QByteArray Twenty = "ABCDEFGHIJKLMNOPQRST";
  struct Case { const char *Name; QByteArray Image; QByteArray Output; };
  const Case Cases[] = {
      {"match at r - 1 overlapping its output", Hex("0141eeff"), QByteArray(19, 'A')},
      {"absolute position, not a distance", Hex("07414243eef0"), "ABCABC"},
      {"positions never written read zero", Hex("0041f1"), QByteArray(4, '\0')},
      // Twenty literals fill 4078..4095, 0, 1: position 4094 reads Q, R, S.
      {"positions wrap", Hex("ff") + Twenty.left(8) + Hex("ff") + Twenty.mid(8, 8) + Hex("0f") +
                             Twenty.mid(16) + Hex("fef0"),
       Twenty + "QRS"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const TDecoded D = Decompressed(C.Image);
    EXPECT_EQ(D.Bytes, C.Output);
    EXPECT_TRUE(D.EndedCleanly);
  }
}

TEST(Lzss, TruncatedDataStopAtTheLastCompleteItem) {
  struct Case { const char *Name; const char *Image; QByteArray Output; bool Clean; };
  const Case Cases[] = {
      {"empty", "", "", true},
      {"flag byte without items", "01", "", false},
      {"one literal", "0141", "A", true},
      {"announced literal missing", "0341", "A", false},
      {"half a match", "00ee", "", false},
      {"whole group", "ff4142434445464748", "ABCDEFGH", true},
      {"group then flag byte", "ff414243444546474801", "ABCDEFGH", false},
      {"group then half a match", "ff414243444546474800ee", "ABCDEFGH", false},
      {"group then match", "ff414243444546474800eef0", "ABCDEFGHABC", true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const TDecoded D = Decompressed(Hex(C.Image));
    EXPECT_EQ(D.Bytes, C.Output);
    EXPECT_EQ(D.EndedCleanly, C.Clean);
  }
}

TEST(Lzss, EveryCutOfAnImageDecodesToAPrefix) {
  const QByteArray Data = MakeData(TKind::Text, 600, 3) + MakeData(TKind::Random, 100, 4);
  const QByteArray Image = Compressed(Data);
  int Clean = 0;
  for (qsizetype Cut = 0; Cut <= Image.size(); ++Cut) {
    SCOPED_TRACE(Cut);
    const QByteArray Part = Image.left(Cut);
    const TDecoded D = Decompressed(Part);
    const TDecoded Ref = ReferenceDecode(Part);
    EXPECT_EQ(D.Bytes, Ref.Bytes);
    EXPECT_TRUE(Data.startsWith(D.Bytes));
    EXPECT_EQ(D.EndedCleanly, Ref.EndedCleanly);
    Clean += D.EndedCleanly;
  }
  EXPECT_TRUE(Decompressed(Image).EndedCleanly);
  // Most cuts fall inside an item or before an announced literal.
  EXPECT_LT(Clean, Image.size() / 2);
}

TEST(Lzss, RoundTripOfVariedData) {
  const TKind Kinds[] = {TKind::Random, TKind::Runs,     TKind::Text,
                         TKind::ShortPeriods, TKind::Counters, TKind::Sparse};
  // Around the 64 KB input block; random data also makes outputs cross the 64 KB
  // output buffer of the encoder, compressible data that of the decoder.
  const int Sizes[] = {0, 1, 2, 3, 17, 18, 19, 4096, 65535, 65536, 65537, 200003};
  for (TKind Kind : Kinds)
    for (int Size : Sizes) {
      SCOPED_TRACE(testing::Message() << KindName(Kind) << ' ' << Size);
      const QByteArray Data = MakeData(Kind, Size, uint64_t(Size) * 7 + int(Kind));
      const QByteArray Image = Compressed(Data);
      const TDecoded D = Decompressed(Image);
      EXPECT_EQ(D.Bytes, Data);
      EXPECT_TRUE(D.EndedCleanly);
      if (Kind == TKind::Random) {
        EXPECT_LE(Image.size(), Size + (Size + 7) / 8); // at worst all literals
      } else if (Size > 4096) {
        EXPECT_LT(Image.size(), Size - Size / 8);
      }
    }
  const QByteArray Long(3 << 20, 'x');
  EXPECT_EQ(Decompressed(Compressed(Long)).Bytes, Long);
}

TEST(Lzss, StreamsAreUsedFromTheirPositionsAndReadUntilAnEmptyRead) {
  const QByteArray Data = MakeData(TKind::Text, 70000, 9);
  const QByteArray Image = CompressedBetweenMarks(Data, CompressStream);
  EXPECT_EQ(Image.left(4), "head");
  EXPECT_EQ(Image.mid(4), Compressed(Data));

  // Short reads are not the end of the input; only an empty one is.
  TTrickleStream TrickleData(Data);
  TMemoryStream FromTrickle;
  CompressStream(TrickleData, FromTrickle);
  EXPECT_EQ(FromTrickle.ToBytes(), Image.mid(4));
  TTrickleStream TrickleImage(FromTrickle.ToBytes());
  TMemoryStream Out;
  Out.WriteBuffer("head", 4);
  EXPECT_TRUE(DecompressStream(TrickleImage, Out));
  EXPECT_EQ(Out.ToBytes(), "head" + Data);
}

TEST(Lzss, FailedWritesRaise) {
  TTrickleStream Sink({}); // accepts no bytes
  TBytesStream Data(MakeData(TKind::Runs, 100000, 5));
  EXPECT_THROW(CompressStream(Data, Sink), EWriteError);
  TBytesStream Image(Compressed(MakeData(TKind::Runs, 100000, 5)));
  EXPECT_THROW(DecompressStream(Image, Sink), EWriteError);
}

TEST(Lzss, CompressedBytesAreStable) {
  // Pins the encoder's choices (tree order, splaying of deep searches, cut
  // matches at the end) so that faster code cannot change the bytes written.
  QByteArray Data;
  for (TKind Kind : {TKind::Counters, TKind::Text, TKind::Sparse, TKind::Runs, TKind::ShortPeriods})
    Data += MakeData(Kind, 50000, 11);
  const QByteArray Image = Compressed(Data);
  EXPECT_EQ(Image.size(), 66478);
  EXPECT_EQ(Fnv1a(Image), 17424860541071331049ull);
  EXPECT_EQ(Decompressed(Image).Bytes, Data);
}

TEST(LzssFuzz, RandomAndMutatedImagesDecodeLikeTheReference) {
  TRandom Rnd(20240611);
  const QByteArray Base = Compressed(MakeData(TKind::Text, 3000, 2) + MakeData(TKind::Runs, 3000, 3));
  for (int Round = 0; Round < 3000; ++Round) {
    QByteArray Image;
    if (Round % 3 == 0) {
      // Now and then past the 64 KB input block.
      Image.resize(Round % 600 == 0 ? 150000 + Rnd.Below(1000) : Rnd.Below(2000));
      for (char &C : Image)
        C = char(Rnd.Next());
    } else {
      Image = Base.left(Rnd.Below(int(Base.size()) + 1));
      for (int K = Rnd.Below(8); K > 0 && !Image.isEmpty(); --K) {
        const int At = Rnd.Below(int(Image.size()));
        switch (Rnd.Below(3)) {
        case 0: Image[At] = char(Rnd.Next()); break;
        case 1: Image.remove(At, 1 + Rnd.Below(4)); break;
        case 2: Image.insert(At, char(Rnd.Next())); break;
        }
      }
    }
    const TDecoded D = Decompressed(Image);
    const TDecoded Ref = ReferenceDecode(Image);
    ASSERT_EQ(D.Bytes, Ref.Bytes) << "round " << Round;
    ASSERT_EQ(D.EndedCleanly, Ref.EndedCleanly) << "round " << Round;
  }
}

// --- The fast encoder of saved files

namespace {

QByteArray CompressedFast(const QByteArray &Data, int Threads = 0) {
  TBytesStream Source(Data);
  TMemoryStream Dest;
  CompressStreamFast(Source, Dest, Threads);
  return Dest.ToBytes();
}

// What the fast encoder promises beyond decoding right: the first item is a
// literal, and every match reaches back 1..4078 bytes (the reference encoder's
// window) and never before the start of its block. Empty when all hold.
std::string ItemFaults(const QByteArray &Image) {
  const std::vector<TItem> List = Items(Image);
  if (!List.empty() && !List.front().Literal)
    return "the first item is a match";
  int64_t Out = 0;
  for (const TItem &Item : List) {
    if (!Item.Literal) {
      const int64_t Distance = ((Out + 4078 - Item.Position) & 4095) == 0 ? 4096 : (Out + 4078 - Item.Position) & 4095;
      if (Distance > 4078)
        return "a match " + std::to_string(Distance) + " bytes back at " + std::to_string(Out);
      if (Out - Distance < Out / FastBlockSize * FastBlockSize)
        return "a match before its block at " + std::to_string(Out);
    }
    Out += Item.Length;
  }
  return {};
}

// A cube of Rows facts as the program saves it: uniform members and values like
// the benchmarks' sales cube, or skewed members under parents with captions.
QByteArray CubeBody(bool Uniform, int32_t Rows) {
  TSyntheticCube C;
  if (Uniform) {
    C.Dims = {{u"product"_qs, 10000}, {u"customer"_qs, 5000}, {u"year"_qs, 10}, {u"month"_qs, 12}};
  } else {
    std::vector<int32_t> Parents;
    QStringList Captions;
    for (int32_t M = 0; M < 3000; ++M) {
      Parents.push_back(M < 30 ? -1 : M % 30);
      Captions << (M < 30 ? u"Grupa %1"_qs.arg(M) : u"Klient żółty %1"_qs.arg(M, 5, 10, QLatin1Char('0')));
    }
    C.Dims = {{u"customer"_qs, 3000, dgRow, Parents, dsNameAsc, Captions}, {u"store"_qs, 200}, {u"day"_qs, 1461}};
  }
  C.Summaries = {u"amount"_qs, u"qty"_qs};
  C.Rows = Rows;
  TRandom Rnd(uint64_t(Rows) + Uniform);
  C.Row = [&](int32_t R, int32_t *M, double *V) {
    if (Uniform) {
      M[0] = Rnd.Below(10000), M[1] = Rnd.Below(5000), M[2] = Rnd.Below(10), M[3] = Rnd.Below(12);
      V[0] = double(Rnd.Below(1000000)) / 100;
      V[1] = Rnd.Below(100);
    } else {
      const int Skew = Rnd.Below(2970);
      M[0] = 30 + Skew * Skew / 2970, M[1] = Rnd.Below(8) == 0 ? Rnd.Below(200) : R % 7, M[2] = int(int64_t(R) * 1461 / Rows);
      V[1] = 1 + Rnd.Below(12);
      V[0] = V[1] * (M[0] % 2 ? 9.99 : 24.5);
    }
  };
  TVorantis Cube;
  Cube.Options()->SetShowProgressBar(false);
  C.LoadInto(Cube);
  TMemoryStream Plain;
  Cube.WriteContainer(Plain);
  return Plain.ToBytes();
}

// Fails once the given number of bytes was read.
class TFailingSource : public TBytesStream {
public:
  TFailingSource(const QByteArray &Bytes, int64_t FailAt) : TBytesStream(Bytes), FFailAt(FailAt) {}
  int64_t Read(void *Buffer, int64_t Count) override {
    if (Position() + Count > FFailAt)
      throw EReadError(QStringLiteral("Stream read error"));
    return TBytesStream::Read(Buffer, Count);
  }

private:
  int64_t FFailAt;
};

} // namespace

TEST(LzssFast, DecodesToItsInputAroundBlockAndWindowEdges) {
  const int B = FastBlockSize;
  std::vector<int> Sizes = {0,    1,    2,    3,    4,     5,     17,        18,        19,       4077,
                            4078, 4079, 4095, 4096, 4097,  8192,  B - 1,     B,         B + 1,    B + 4077,
                            B + 4078, 2 * B - 3, 2 * B + 4079, 3 * B + 1};
  // Fuzzed: sizes a few bytes around block and ring multiples.
  TRandom Rnd(25);
  for (int I = 0; I < 24; ++I)
    Sizes.push_back(std::max(0, (I % 2 ? Rnd.Below(4) * B : Rnd.Below(40) * 4096) + Rnd.Below(81) - 40));
  const TKind Kinds[] = {TKind::Random, TKind::Runs,     TKind::Text,
                         TKind::ShortPeriods, TKind::Counters, TKind::Sparse};
  for (size_t I = 0; I < Sizes.size(); ++I)
    for (TKind Kind : Kinds) {
      // Every kind for the small sizes, one in turn for the large ones.
      if (Sizes[I] > 8192 && Kind != Kinds[I % std::size(Kinds)])
        continue;
      SCOPED_TRACE(testing::Message() << KindName(Kind) << ' ' << Sizes[I]);
      const QByteArray Data = MakeData(Kind, Sizes[I], I * 31 + uint64_t(Kind));
      const QByteArray Image = CompressedFast(Data);
      const TDecoded D = Decompressed(Image);
      EXPECT_EQ(D.Bytes, Data);
      EXPECT_TRUE(D.EndedCleanly);
      if (Sizes[I] <= 8192) {
        EXPECT_EQ(ReferenceDecode(Image).Bytes, Data);
      }
      EXPECT_EQ(ItemFaults(Image), "");
      EXPECT_LE(Image.size(), Data.size() + (Data.size() + 7) / 8); // at worst all literals
      if (!Data.isEmpty()) {
        EXPECT_NE(Image[0], '\0');
      }
    }
}

TEST(LzssFast, SameBytesWhateverTheThreadsAndTheReads) {
  QByteArray Data;
  for (TKind Kind : {TKind::Text, TKind::Random, TKind::Runs, TKind::Counters, TKind::ShortPeriods})
    Data += MakeData(Kind, FastBlockSize + 777, 12);
  const QByteArray Image = CompressedFast(Data, 1);
  for (int Threads : {2, 3, 8, 0}) {
    SCOPED_TRACE(Threads);
    EXPECT_EQ(CompressedFast(Data, Threads), Image);
  }
  // From the source's position, appended at the destination's; short reads are
  // not the end of the input.
  EXPECT_EQ(CompressedBetweenMarks(Data, [](TStream &S, TStream &D) { CompressStreamFast(S, D); }), "head" + Image);
  TTrickleStream Trickle(Data.left(3 * FastBlockSize / 2));
  TMemoryStream FromTrickle;
  CompressStreamFast(Trickle, FromTrickle, 4);
  EXPECT_EQ(FromTrickle.ToBytes(), CompressedFast(Data.left(3 * FastBlockSize / 2)));
  EXPECT_EQ(Decompressed(Image).Bytes, Data);
}

// Real saved cubes: the body decodes back and the image stays within 3% of
// the reference encoder's.
TEST(LzssFast, CubeBodiesDecodeBackAndStayNearTheReferenceSize) {
  for (bool Uniform : {true, false}) {
    SCOPED_TRACE(Uniform ? "uniform" : "skewed");
    const QByteArray Body = CubeBody(Uniform, 30000);
    ASSERT_GT(Body.size(), 3 * FastBlockSize);
    const QByteArray Image = CompressedFast(Body);
    const TDecoded D = Decompressed(Image);
    EXPECT_TRUE(D.Bytes == Body);
    EXPECT_TRUE(D.EndedCleanly);
    EXPECT_EQ(ItemFaults(Image), "");
    EXPECT_LE(double(Image.size()), 1.03 * double(Compressed(Body).size()));
  }
}

TEST(LzssFast, StreamErrorsPassOutAfterTheWorkersStopped) {
  const QByteArray Data = MakeData(TKind::Text, 6 * FastBlockSize, 5);
  for (int Threads : {1, 8}) {
    SCOPED_TRACE(Threads);
    TBytesStream Source(Data);
    TTrickleStream Sink({}); // accepts no bytes
    EXPECT_THROW(CompressStreamFast(Source, Sink, Threads), EWriteError);
    for (int64_t FailAt : {int64_t(0), int64_t(FastBlockSize) * 4 + 5}) {
      TFailingSource Failing(Data, FailAt);
      TMemoryStream Dest;
      EXPECT_THROW(CompressStreamFast(Failing, Dest, Threads), EReadError);
    }
  }
}
