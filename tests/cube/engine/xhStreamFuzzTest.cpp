// Seeded mutation test of the tagged-stream readers: valid streams are damaged
// (bit flips, random and type bytes, truncation, huge stored lengths, removed
// and repeated ranges) and every reader must return or reject the bytes with
// EStreamError / EReadError, never crash, loop or allocate beyond the stream.
// Under AddressSanitizer the largest single allocation is watched as well.

#include "AllocationWatch.h"
#include "xhStreamFuzzDriver.h"

#include <atomic>
#include <gtest/gtest.h>
#include <random>

// Named one by one: the driver's TReader would clash with the object-text reader in a
// unity batch.
using StreamFuzz::DriveReaders;
using StreamFuzz::SeedStreams;
using StreamFuzz::TFuzzRecord;
using StreamFuzz::TReaderOutcome;

namespace {

uint32_t Below(std::mt19937 &Rng, qsizetype N) { return N > 0 ? uint32_t(Rng() % uint32_t(N)) : 0; }

void PutLE32(QByteArray &B, qsizetype At, uint32_t V) {
  for (int I = 0; I < 4; ++I)
    B[At + I] = char(V >> (8 * I));
}

QByteArray Mutate(QByteArray B, std::mt19937 &Rng) {
  static const uint8_t TypeBytes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 15, 16, 17, 18, 19, 20, 127, 128, 255};
  const auto HugeLength = [&] {
    const uint32_t Lengths[] = {0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0x40000000,      0x01000000,
                                0x00100000, 0x7FFFFFFE, uint32_t(B.size() + 1), uint32_t(Rng())};
    return Lengths[Below(Rng, std::size(Lengths))];
  };
  for (uint32_t Count = 1 + Below(Rng, 3); Count > 0; --Count) {
    const qsizetype At = Below(Rng, B.size());
    switch (Below(Rng, 8)) {
    case 0:
      if (!B.isEmpty())
        B[At] = char(B[At] ^ (1 << Below(Rng, 8)));
      break;
    case 1:
      if (!B.isEmpty())
        B[At] = char(Rng());
      break;
    case 2:
      if (!B.isEmpty())
        B[At] = char(TypeBytes[Below(Rng, std::size(TypeBytes))]);
      break;
    case 3: B.truncate(Below(Rng, B.size() + 1)); break;
    case 4:
      if (B.size() >= 4)
        PutLE32(B, Below(Rng, B.size() - 3), HugeLength());
      break;
    case 5: {
      QByteArray Value(5, '\0');
      Value[0] = char(15 + Below(Rng, 5)); // a string, binary or object type with a huge length
      PutLE32(Value, 1, HugeLength());
      B.insert(At, Value);
      break;
    }
    case 6: B.remove(At, 1 + Below(Rng, 8)); break;
    case 7: B.insert(At, B.mid(Below(Rng, B.size()), 1 + Below(Rng, 16))); break;
    }
  }
  return B;
}

} // namespace

TEST(TaggedStreamFuzz, SeedStreamsAreValid) {
  const std::vector<QByteArray> Seeds = SeedStreams();
  ASSERT_EQ(Seeds.size(), 3u);
  for (const QByteArray &Seed : Seeds) {
    SCOPED_TRACE(Seed.toHex().toStdString());
    TBytesStream S(Seed);
    TFuzzRecord R;
    R.LoadFromStream(S);
    EXPECT_EQ(S.Position(), Seed.size());
    if (&Seed != &Seeds[0]) {
      EXPECT_EQ(R.Big, int64_t(1) << 40);
      EXPECT_EQ(R.Wide, QStringLiteral("Łódź €"));
      EXPECT_EQ(R.Ansi, QStringLiteral("ąę"));
      ASSERT_TRUE(R.Child && R.Child->Child);
      EXPECT_EQ(R.Child->Int, 70000);
      EXPECT_EQ(R.Child->Child->Bin, QByteArray("ab"));
    }
  }
}

TEST(TaggedStreamFuzz, DamagedStreamsAreReadOrRejected) {
  const std::vector<QByteArray> Seeds = SeedStreams();
  std::mt19937 Rng(0x5eed2024u); // fixed: every run reads the same byte strings
  constexpr int Mutations = 4000;
  TReaderOutcome Outcome;
  TAllocationWatch Watch;
  for (int I = 0; I < Mutations; ++I) {
    const QByteArray Bytes = Mutate(Seeds[I % Seeds.size()], Rng);
    const std::vector<int64_t> Starts = {0, Below(Rng, Bytes.size()), Below(Rng, Bytes.size())};
    try {
      DriveReaders(Bytes, Starts, Outcome);
    } catch (const std::exception &E) {
      FAIL() << "mutation " << I << ": " << E.what() << "\nbytes: " << Bytes.toHex().toStdString();
    }
  }
  // Both outcomes must occur, or the damage missed the readers.
  EXPECT_GT(Outcome.Returned, 10000);
  EXPECT_GT(Outcome.Rejected, 10000);
  if (Watch.Active()) {
    EXPECT_LT(Watch.Largest(), size_t(1) << 20) << "a stored length was allocated before it was checked";
  }
}

#if defined(__SANITIZE_ADDRESS__)
TEST(TaggedStreamFuzz, AllocationWatchSeesLargeAllocations) {
  TAllocationWatch Watch;
  if (!Watch.Active())
    GTEST_SKIP() << "allocation hooks unavailable";
  const QByteArray Big(4 << 20, Qt::Uninitialized);
  EXPECT_GE(Watch.Largest(), size_t(4) << 20);
}
#endif
