// The message digests against the published test vectors of each algorithm (RFC 1319,
// 1320 and 1321, FIPS 180 and the RIPEMD-160 authors' list), against python's hashlib
// for the algorithms it has, in pieces across block boundaries, and their errors.

#include "framework/core/MessageDigests.h"

#include "ErrorOf.h"
#include "PythonModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace {

// One row per algorithm, so a test can loop over the table and compare an object's name and sizes
// with the values expected here. A nullptr in Hashlib makes the comparison with python pass over
// that row.
struct TAlgorithm {
  const char *Name;      // the algorithm's own name text
  const char *Hashlib;   // python's name, or nullptr where hashlib lacks it
  int BlockSize, DigestSize;
  // Each call builds a new object owned by the caller. It comes back as the base class, so the
  // tests that loop over the table work through the TMessageDigest interface alone.
  std::function<std::unique_ptr<TMessageDigest>()> Make;
};

const TAlgorithm Algorithms[] = {
    {"MD2", nullptr, 16, 16, [] { return std::make_unique<TMD2>(); }},
    {"MD4", nullptr, 64, 16, [] { return std::make_unique<TMD4>(); }},
    {"MD5", "md5", 64, 16, [] { return std::make_unique<TMD5>(); }},
    {"SHA-1", "sha1", 64, 20, [] { return std::make_unique<TSHA1>(); }},
    {"RIPEMD-160", "ripemd160", 64, 20, [] { return std::make_unique<TRIPEMD160>(); }},
};

// The match is exact and case-sensitive. An unknown name throws, so a misspelt row in a case table
// fails its test instead of being left out. The reference points into the static table and stays
// valid.
const TAlgorithm &Algorithm(const char *Name) {
  for (const TAlgorithm &A : Algorithms)
    if (qstrcmp(A.Name, Name) == 0)
      return A;
  throw std::logic_error(Name);
}

// The digest of Data given in pieces of Piece bytes (all at once with 0), in hex.
QByteArray HexDigest(TMessageDigest &D, const QByteArray &Data, qsizetype Piece = 0) {
  // Resetting first lets the callers reuse one object for many messages, whatever state the
  // previous one left it in.
  D.Reset();
  // The last piece may be shorter: 80 bytes in pieces of 63 go in as 63 and 17. Empty data with a
  // positive Piece makes no Update call at all, so Finish alone has to give the digest of the
  // empty message.
  if (Piece <= 0)
    D.Update(Data);
  else
    for (qsizetype At = 0; At < Data.size(); At += Piece)
      D.Update(Data.mid(At, Piece));
  D.Finish();
  return D.Digest().toHex();
}

const QByteArray AToZ = "abcdefghijklmnopqrstuvwxyz";
// 62 characters fit in one 64-byte block, but the padding byte and the 8-byte length do not (62 +
// 1 + 8 = 71), so the padding of the MD4-style digests runs into a second block.
const QByteArray Alnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// 80 bytes: one full 64-byte block and 16 bytes more.
const QByteArray Digits = QByteArray("1234567890").repeated(8);

TEST(MessageDigests, PublishedTestVectors) {
  // The digests are in lower case because they are compared as text with the output of toHex().
  struct TCase {
    const char *Algorithm;
    QByteArray Input;
    const char *Digest;
  } const Cases[] = {
      {"MD2", "", "8350e5a3e24c153df2275c9f80692773"},
      {"MD2", "a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
      {"MD2", "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
      {"MD2", "message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
      {"MD2", AToZ, "4e8ddff3650292ab5a4108c3aa47940b"},
      {"MD2", Alnum, "da33def2a42df13975352846c30338cd"},
      {"MD2", Digits, "d5976f79d83d3a0dc9806c3c66f3efd8"},
      {"MD2", QByteArray(1000000, 'a'), "8c0a09ff1216ecaf95c8130953c62efd"},
      {"MD4", "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
      {"MD4", "a", "bde52cb31de33e46245e05fbdbd6fb24"},
      {"MD4", "abc", "a448017aaf21d8525fc10ae87aa6729d"},
      {"MD4", "message digest", "d9130a8164549fe818874806e1c7014b"},
      {"MD4", AToZ, "d79e1c308aa5bbcdeea8ed63df412da9"},
      {"MD4", Alnum, "043f8582f241db351ce627e153e7f0e4"},
      {"MD4", Digits, "e33b4ddc9c38f2199c3e7b164fcc0536"},
      {"MD4", QByteArray(1000000, 'a'), "bbce80cc6bb65e5c6745e30d4eeca9a4"},
      {"MD5", "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"MD5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"MD5", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"MD5", Digits, "57edf4a22be3c955ac49da2e2107b67a"},
      {"MD5", QByteArray(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
      {"SHA-1", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"SHA-1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"SHA-1", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"SHA-1", QByteArray(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {"RIPEMD-160", "", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
      {"RIPEMD-160", "abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
      {"RIPEMD-160", "message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
      {"RIPEMD-160", Alnum, "b0e20b6e3116640286ed3a87a5713079b21f5189"},
      {"RIPEMD-160", Digits, "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
      {"RIPEMD-160", QByteArray(1000000, 'a'), "52783243c1697bdbe16d37f97f68f08325dc1528"},
  };
  for (const TCase &C : Cases) {
    // Only the first 20 bytes go into the trace, or a failure on the million-byte input would
    // print all of it.
    SCOPED_TRACE(testing::Message() << C.Algorithm << " of " << C.Input.size() << " bytes "
                                    << C.Input.left(20).toStdString());
    std::unique_ptr<TMessageDigest> D = Algorithm(C.Algorithm).Make();
    EXPECT_EQ(HexDigest(*D, C.Input), QByteArray(C.Digest));
    // The same message in pieces that cross the block boundaries at every offset.
    for (const qsizetype Piece : {1, 7, 63, 65}) {
      // Only the million-byte input is too long for single bytes, which would take a million
      // Update calls. It still runs in pieces of 7, 63 and 65.
      if (C.Input.size() <= 1000 || Piece > 1) {
        EXPECT_EQ(HexDigest(*D, C.Input, Piece), QByteArray(C.Digest)) << "pieces of " << Piece;
      }
    }
    // D has hashed the message several times by now. The total must be that of the last run only,
    // so this also checks that Reset clears the count.
    EXPECT_EQ(D->TotalLength(), uint64_t(C.Input.size()));
  }
}

TEST(MessageDigests, NamesSizesAndTheCompletedDigest) {
  for (const TAlgorithm &A : Algorithms) {
    SCOPED_TRACE(A.Name);
    std::unique_ptr<TMessageDigest> D = A.Make();
    EXPECT_EQ(D->GetAlgorithmName(), QString::fromLatin1(A.Name));
    EXPECT_EQ(D->BlockSize(), A.BlockSize);
    EXPECT_EQ(D->DigestSize(), A.DigestSize);
    // Before Finish the digest already has its full size, filled with zero bytes, and is not an
    // empty array.
    EXPECT_EQ(D->Digest(), QByteArray(A.DigestSize, '\0'));
    D->Update(QByteArray("abc"));
    EXPECT_FALSE(D->Completed());
    D->Finish();
    EXPECT_TRUE(D->Completed());
    const QByteArray Done = D->Digest();
    // A finished digest takes nothing more and keeps its value.
    EXPECT_EQ(ErrorOf<EMessageDigestError>([&] { D->Update(QByteArray("d")); }), "Message digest already complete.");
    // A second Finish has to do nothing: padding the data again would change the value.
    D->Finish();
    EXPECT_EQ(D->Digest(), Done);
    // Only message bytes count: neither the padding nor the refused "d" is in the total.
    EXPECT_EQ(D->TotalLength(), 3u);
    D->Reset();
    EXPECT_FALSE(D->Completed());
    EXPECT_EQ(D->TotalLength(), 0u);
    D->Update(QByteArray("abc"));
    D->Finish();
    // Equal digests show that Reset restores the starting state of the calculation, not just the
    // flag and the length checked above.
    EXPECT_EQ(D->Digest(), Done);
  }
  // The cast gives nullptr for a digest outside TMD4Family, as expected of TMD2. The arguments
  // below are temporaries, so the returned pointer may be used only within the same full
  // expression.
  const auto Family = [](const TMessageDigest &D) { return dynamic_cast<const TMD4Family *>(&D); };
  EXPECT_EQ(Family(TMD2()), nullptr);
  EXPECT_EQ(Family(TSHA1())->ByteOrder(), TDigestByteOrder::BigEndian);
  EXPECT_EQ(TMD4().ByteOrder(), TDigestByteOrder::LittleEndian);
  EXPECT_EQ(TMD5().ByteOrder(), TDigestByteOrder::LittleEndian);
  EXPECT_EQ(TRIPEMD160().ByteOrder(), TDigestByteOrder::LittleEndian);
}

TEST(MessageDigests, SizesMustBeAboveZero) {
  // The smallest class that can be instantiated: it inherits the constructor to pass the sizes
  // through and does no hashing.
  struct TZeroDigest : TMessageDigest {
    using TMessageDigest::TMessageDigest;
    QString GetAlgorithmName() const override { return QString(); }
    void TransformBlocks(const uint8_t *, size_t) override {}
  };
  // Each of the two calls breaks one size, and the message names both values. The -1 below must
  // show as -1, so the size has to stay signed on its way into the text.
  EXPECT_EQ(ErrorOf<EMessageDigestError>([] { TZeroDigest(0, 16); }),
            "Message digest sizes must be above 0: block 0, digest 16");
  EXPECT_EQ(ErrorOf<EMessageDigestError>([] { TZeroDigest(64, -1); }),
            "Message digest sizes must be above 0: block 64, digest -1");
}

// Every length around the block and padding boundaries, random bytes in random pieces,
// against python's hashlib.
TEST(MessageDigests, SameAsPythonsHashlib) {
  const QString Python = PythonWithModule(QStringLiteral("hashlib"));
  if (Python.isEmpty())
    GTEST_SKIP() << "python3 is not installed";
  // The fixed seed gives the same bytes and piece sizes on each run, so a failure can be repeated.
  std::mt19937 Random(26);
  QList<QByteArray> Inputs;
  // Up to 200 bytes covers three full 64-byte blocks (192) and the lengths where padding needs
  // another block: 55 bytes still fit with 1 + 8 more, 56 do not.
  for (int Length = 0; Length <= 200; ++Length) {
    QByteArray Data(Length, '\0');
    for (char &C : Data)
      C = char(Random() & 0xFF);
    Inputs << Data;
  }
  // The messages travel as hex because raw bytes, zeros among them, cannot be passed as arguments.
  // One python run per algorithm then handles all 201 of them.
  QStringList Args;
  for (const QByteArray &Data : Inputs)
    Args << QString::fromLatin1(Data.toHex());
  for (const TAlgorithm &A : Algorithms) {
    if (!A.Hashlib)
      continue;
    SCOPED_TRACE(A.Name);
    // The script takes the algorithm from argv[1] and the messages from there on, so the name must
    // come first in the list. It prints one digest a line, in the order of Inputs.
    const TPythonResult R = RunPython(
        Python, QStringLiteral("import hashlib, sys\n"
                               "for a in sys.argv[2:]: print(hashlib.new(sys.argv[1], bytes.fromhex(a)).hexdigest())"),
        QStringList{QString::fromLatin1(A.Hashlib)} + Args);
    ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
    // The output ends with a newline; skipping empty parts drops the empty string after it, so the
    // number of lines can equal the number of inputs.
    const QStringList Expected = R.Out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(Expected.size(), Inputs.size());
    std::unique_ptr<TMessageDigest> D = A.Make();
    // The piece size is 1 to 70 (0 to 69, plus 1). It is never 0, which would mean all at once,
    // and it can exceed a 64-byte block.
    for (qsizetype I = 0; I < Inputs.size(); ++I)
      EXPECT_EQ(QString::fromLatin1(HexDigest(*D, Inputs[I], qsizetype(1 + Random() % 70))), Expected[I])
          << "length " << I;
  }
}

} // namespace
