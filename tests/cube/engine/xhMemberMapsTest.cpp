// The structures the fact pass finds members in, against a plain map, on key
// sets that take each of their paths: dense keys in the array, far-apart keys
// in the table, outliers first (the array placed anew over the dense keys).

#include "cube/engine/xhCubeBuilder_p.h"
#include "cube/engine/xhMemberMaps_p.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <random>
#include <unordered_map>

using namespace CubeBuild;

TEST(MemberMaps, IntegerKeysFindWhatWasInserted) {
  struct TCase {
    const char *Name;
    std::function<int32_t(std::mt19937 &, int)> Key;
  };
  const TCase Cases[] = {
      {"dense ascending", [](std::mt19937 &, int I) { return I; }},
      {"dense shuffled", [](std::mt19937 &R, int) { return int32_t(R() % 5000) - 2500; }},
      {"far apart", [](std::mt19937 &R, int) { return int32_t(R()); }},
      {"outliers first", [](std::mt19937 &R, int I) { return I < 3 ? INT_MIN + I : int32_t(R() % 3000); }},
      {"two dense clusters", [](std::mt19937 &R, int I) { return (I % 2 ? 1000000000 : 0) + int32_t(R() % 2000); }},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    std::mt19937 Random(7);
    TIntMemberMap Map;
    std::map<int32_t, int32_t> Expected;
    for (int I = 0; I < 4000; ++I) {
      const int32_t Key = C.Key(Random, I);
      int32_t Found;
      ASSERT_EQ(Map.Find(Key, Found), Expected.count(Key) > 0) << Key;
      if (Expected.count(Key)) {
        ASSERT_EQ(Found, Expected[Key]);
        continue;
      }
      // A rejected key is remembered too.
      const int32_t Member = I % 11 == 0 ? -1 : int32_t(Expected.size());
      Map.Insert(Key, Member);
      Expected[Key] = Member;
    }
    for (const auto &[Key, Member] : Expected) {
      int32_t Found;
      ASSERT_TRUE(Map.Find(Key, Found)) << Key;
      EXPECT_EQ(Found, Member);
    }
    int32_t Found;
    EXPECT_FALSE(Map.Find(INT_MAX - 1, Found));
  }
}

TEST(MemberMaps, TuplesAndBytes) {
  TTupleMemberMap Tuples(3);
  TKeyCache Bytes;
  std::map<std::vector<uint64_t>, int32_t> ExpectedTuples;
  std::map<std::string, int32_t> ExpectedBytes;
  std::mt19937 Random(11);
  for (int I = 0; I < 3000; ++I) {
    const std::vector<uint64_t> Tuple{Random() % 20, Random() % 30, Random() % 2};
    int32_t Found;
    ASSERT_EQ(Tuples.Find(Tuple.data(), Found), ExpectedTuples.count(Tuple) > 0);
    if (!ExpectedTuples.count(Tuple)) {
      Tuples.Insert(Tuple.data(), I);
      ExpectedTuples[Tuple] = I;
    } else {
      EXPECT_EQ(Found, ExpectedTuples[Tuple]);
    }
    // Texts of every length around the word sizes, of one letter or of a few
    // (a zero byte among them: short keys are read as overlapping words, so a
    // byte left out would make two texts one), the same text twice in a row.
    std::string Text(Random() % 40, char('a' + Random() % 3));
    if (I % 2)
      for (char &C : Text)
        C = "ab\0"[Random() % 3];
    for (int Twice = 0; Twice < 2; ++Twice) {
      ASSERT_EQ(Bytes.Find(Text, Found), ExpectedBytes.count(Text) > 0) << Text;
      if (!ExpectedBytes.count(Text)) {
        Bytes.Insert(Text, I);
        ExpectedBytes[Text] = I;
      } else {
        EXPECT_EQ(Found, ExpectedBytes[Text]);
      }
    }
  }
}

// Random insert/find sequences against std::unordered_map, many seeds and key
// spreads: the array widening over keys that were first placed in the table
// must not hide them (a missed key becomes a second member of the same key).
TEST(MemberMaps, IntegerKeysMatchAnUnorderedMapOnRandomSequences) {
#if defined(__SANITIZE_ADDRESS__)
  const uint32_t Seeds = 40;
#else
  const uint32_t Seeds = 300;
#endif
  struct TSpread {
    const char *Name;
    std::function<int32_t(std::mt19937 &)> Key;
  };
  const TSpread Spreads[] = {
      {"0..9999", [](std::mt19937 &R) { return int32_t(R() % 10000); }},
      {"0..99999", [](std::mt19937 &R) { return int32_t(R() % 100000); }},
      {"negative", [](std::mt19937 &R) { return -int32_t(R() % 50000); }},
      {"around the array's limit", [](std::mt19937 &R) { return int32_t(R() % 40000) + (R() % 2 ? (1 << 24) : 0); }},
      {"with huge outliers",
       [](std::mt19937 &R) { return R() % 50 == 0 ? int32_t(R()) : int32_t(R() % 20000) - 10000; }},
      {"extremes", [](std::mt19937 &R) { return R() % 3 == 0 ? INT_MIN + int32_t(R() % 100) : INT_MAX - int32_t(R() % 5000); }},
  };
  for (const TSpread &S : Spreads) {
    SCOPED_TRACE(S.Name);
    for (uint32_t Seed = 0; Seed < Seeds; ++Seed) {
      std::mt19937 Random(Seed);
      TIntMemberMap Map;
      std::unordered_map<int32_t, int32_t> Expected;
      const int Steps = 200 + int(Random() % 3000);
      for (int I = 0; I < Steps; ++I) {
        const int32_t Key = S.Key(Random);
        int32_t Found = 0;
        const auto It = Expected.find(Key);
        ASSERT_EQ(Map.Find(Key, Found), It != Expected.end()) << "seed " << Seed << " step " << I << " key " << Key;
        if (It != Expected.end()) {
          ASSERT_EQ(Found, It->second);
        } else {
          const int32_t Member = Random() % 13 == 0 ? -1 : int32_t(Expected.size());
          Map.Insert(Key, Member);
          Expected.emplace(Key, Member);
        }
      }
    }
  }
}

// A fill numbers each dimension's raw key bytes: on seeded random keys of every
// form (one field of four value bytes, two words, longer) the ids and first
// rows are those a plain map gives by first appearance. Keys whose first byte
// is zero (a NULL first field) differ in their other bytes, as a composite's
// do: only a one-field key may take them for one NULL.
TEST(MemberMaps, KeyIdsNumberRawKeysAsAPlainMap) {
  struct TCase {
    const char *Name;
    int KeyBytes;
    bool OneWord;
  };
  const TCase Cases[] = {
      {"one field of four bytes", 5, true},
      {"a composite of five bytes", 5, false},
      {"two fields of four bytes", 10, false},
      {"sixteen bytes", 16, false},
      {"a text", 42, false},
  };
  std::mt19937 Random(20261214);
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TKeyIds Ids(C.KeyBytes, C.OneWord);
    std::map<std::string, std::pair<int32_t, int32_t>> Reference; // key -> id, first row
    for (int32_t Row = 0; Row < 20000; ++Row) {
      std::string Key(size_t(C.KeyBytes), '\0');
      // Few distinct values, so keys come back; a NULL first field now and then.
      const bool Null = Random() % 8 == 0;
      Key[0] = Null ? 0 : 1;
      for (size_t B = (C.OneWord && Null) ? Key.size() : 1; B < Key.size(); ++B)
        Key[B] = char(Random() % 3);
      const int32_t Id = Ids.Id(reinterpret_cast<const uint8_t *>(Key.data()), Row);
      const auto [At, New] = Reference.try_emplace(Key, int32_t(Reference.size()), Row);
      ASSERT_EQ(Id, At->second.first) << "row " << Row;
      (void)New;
    }
    ASSERT_EQ(Ids.Count(), int32_t(Reference.size()));
    for (const auto &[Key, Seen] : Reference)
      EXPECT_EQ(Ids.FirstRow(Seen.first), Seen.second);
  }
}
