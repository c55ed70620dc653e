/*
 * Pins down the binary blocks that the array types write and read, byte for byte, and the way they
 * answer damaged input. Arrays are saved to bytes, which are compared with hand-written hex or
 * loaded into another array; saving that one again compares settings and items in one go. A block
 * carries settings that differ from the defaults, then the count, then the items and an end mark.
 * The failure tests feed broken or randomly changed blocks and expect the reader's own exceptions,
 * with the target unchanged after a stream error.
 */
#include "cube/engine/xhArrays.h"

#include "ErrorOf.h"
#include "HexBytes.h"
#include "SavedBytes.h"
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace {


void Load(TStreamedObject &A, const QByteArray &Bytes) {
  TBytesStream S(Bytes);
  A.LoadFromStream(S);
  // The reader has to stop exactly behind the block, neither leaving bytes nor running on. When
  // loading raises, this line is not reached, so the error tests can use the helper too.
  EXPECT_EQ(S.Position(), S.Size());
}

const QString InvalidFormat = QStringLiteral("Invalid stream format");

} // namespace

TEST(ArrayStreams, EmptyArraysWriteNothing) {
  TIntegerArray I;
  TDoubleArray D;
  TWideStringArray W;
  TStringArray S;
  TRecordArray R(12);
  TStreamedObjectArray<> O;
  // Nothing is written even for an array with its own item size, such as the records of 12 bytes,
  // so an empty array leaves no trace of its settings.
  for (TStreamedObject *A : std::initializer_list<TStreamedObject *>{&I, &D, &W, &S, &R, &O}) {
    EXPECT_EQ(Saved(*A), QByteArray());
    EXPECT_EQ(A->GetStreamSize(), 0);
  }
  TIntegerArray Full;
  // Starts with an item so that the load has something to remove.
  Full.Add(3);
  Load(Full, Hex("0001" "14010400" "1901" "ff01")); // a block with Count 0
  EXPECT_EQ(Full.Count(), 0);
}

TEST(ArrayStreams, BlocksAreByteExact) {
  TIntegerArray Ints; // dupAccept, unsorted
  for (int32_t V : {1, 200, -5})
    Ints.Add(V);
  // Each integer takes the shortest form that holds it: 1 and -5 need one byte after 04, while 200
  // is beyond 127 and gets 05 with two bytes, low byte first. Being unsorted writes no tag.
  EXPECT_EQ(Saved(Ints).toHex(), QByteArray("0001"
                                            "0a010301"   // Duplicates = dupAccept
                                            "14010403"   // Count 3
                                            "1901"       // items
                                            "0401" "05c800" "04fb"
                                            "ff01"));

  TDoubleArray Doubles;
  Doubles.Add(1.5);
  Doubles.SetSorted(true);
  Doubles.SetDuplicates(dupError);
  // Doubles go out as one binary chunk instead of single values: 12, the length 8 in four bytes,
  // then the item itself. 1.5 is 3ff8000000000000 in IEEE form, stored low byte first.
  EXPECT_EQ(Saved(Doubles).toHex(), QByteArray("0001"
                                               "05010408"   // ItemSize 8
                                               "0a010302"   // dupError
                                               "0f0109"     // Sorted
                                               "14010401"   // Count 1
                                               "1901" "1208000000" "000000000000f83f"
                                               "ff01"));

  TWideStringArray Strings;
  Strings.Add(QStringLiteral("Ab"));
  Strings.Add(QString());
  Strings.SetDuplicates(dupIgnore);
  // dupIgnore is the default of the format and writes no tag. A string is 11, its length in
  // characters and two bytes for each, so Ab has length 2 and four bytes, and an empty string is
  // length 0 alone.
  EXPECT_EQ(Saved(Strings).toHex(), QByteArray("0001"
                                               "14010402"
                                               "1901" "110200000041006200" "1100000000"
                                               "ff01"));

  TStringArray Ansi; // the same ASCII strings write the same block
  Ansi.Add(QStringLiteral("Ab"));
  Ansi.Add(QString());
  Ansi.SetDuplicates(dupIgnore);
  EXPECT_EQ(Saved(Ansi), Saved(Strings));
}

TEST(ArrayStreams, StreamSizeMatchesTheBytesForEveryCombination) {
  // The values lie on both sides of the limits of one and two byte integers, where the written
  // width changes. The counts above are stored in the same forms: 127 fits one byte, 128 needs two
  // and 40000 four.
  const int32_t Boundaries[] = {0, 127, 128, -128, -129, 32767, 32768, -32768, -32769, INT32_MAX, INT32_MIN};
  for (TDuplicates Dup : {dupIgnore, dupAccept, dupError})
    for (bool IsSorted : {false, true})
      for (int32_t Count : {1, 127, 128, 40000}) {
        SCOPED_TRACE(testing::Message() << "dup " << int(Dup) << " sorted " << IsSorted << " count " << Count);
        TIntegerArray I;
        TInt64Array L;
        TDoubleArray D;
        TRecordArray R(3);
        TWideStringArray W;
        TStringArray S;
        for (int32_t K = 0; K < Count; ++K) {
          const int32_t V = Boundaries[size_t(K) % std::size(Boundaries)];
          I.Add(V);
          // Widened before multiplying, as INT32_MAX * 3 would overflow 32 bits.
          L.Add(int64_t(V) * 3);
          D.Add(V / 7.0);
          R.AddEmpty();
          // The string arrays stop at 200 items, so in the 40000 round they are shorter than the
          // others. Their lengths run from 0 to 4 and 0 to 2, which includes empty strings.
          if (K < 200) {
            W.Add(QString(K % 5, QChar(u'ż')));
            S.Add(QString(K % 3, QChar(u'a')));
          }
        }
        for (TBaseArray *A : std::initializer_list<TBaseArray *>{&I, &L, &D, &R, &W, &S}) {
          // Settings come after filling, because the values repeat: a sorted Add would drop the
          // repeats under dupIgnore and raise under dupError.
          A->SetDuplicates(Dup);
          A->SetSorted(IsSorted);
          Saved(*A);
        }
      }
}

TEST(ArrayStreams, ArraysReadBackWhatTheyWrote) {
  for (TDuplicates Dup : {dupIgnore, dupAccept, dupError})
    for (bool IsSorted : {false, true}) {
      SCOPED_TRACE(testing::Message() << "dup " << int(Dup) << " sorted " << IsSorted);
      TIntegerArray I;
      TDoubleArray D;
      TWideStringArray W;
      // Ascending, so sorting leaves the number arrays in this order and fixed positions can be
      // checked below. The strings may be reordered, which is why they are compared with the
      // source.
      for (int32_t V : {-40000, -1, 0, 5, 300, 70000}) {
        I.Add(V);
        D.Add(V * 0.25);
        W.AddObject(QString::number(V), &I);
      }
      TBaseArray *Sources[] = {&I, &D, &W};
      // Readers start from the opposite settings: absent tags must still read back as written.
      TIntegerArray I2;
      TDoubleArray D2;
      TWideStringArray W2;
      TBaseArray *Targets[] = {&I2, &D2, &W2};
      for (size_t K = 0; K < 3; ++K) {
        Sources[K]->SetDuplicates(Dup);
        Sources[K]->SetSorted(IsSorted);
        Targets[K]->SetDuplicates(Dup == dupIgnore ? dupError : dupIgnore);
        Targets[K]->SetSorted(!IsSorted);
        Load(*Targets[K], Saved(*Sources[K]));
        EXPECT_EQ(Targets[K]->Count(), 6);
        // Loading makes room for exactly the stored count, unlike Add, which starts from a
        // capacity of 32.
        EXPECT_EQ(Targets[K]->Capacity(), 6);
        EXPECT_EQ(Targets[K]->Duplicates(), Dup);
        EXPECT_EQ(Targets[K]->Sorted(), IsSorted);
        EXPECT_EQ(Saved(*Targets[K]), Saved(*Sources[K]));
      }
      EXPECT_EQ(I2.Items(0), -40000);
      // The last value, 70000 * 0.25.
      EXPECT_EQ(D2.Items(5), 17500.0);
      EXPECT_EQ(W2.Strings(4), W.Strings(4));
      EXPECT_EQ(W2.Objects().Count(), 6);
      EXPECT_EQ(W2.Objects().Items(4), nullptr); // objects are not streamed
    }
}

TEST(ArrayStreams, RecordArraysKeepTheStoredItemSize) {
  TRecordArray Source(6);
  Source.AddEmpty();
  std::memcpy(Source.GetItemPtr(0), "abcdef", 6);
  TRecordArray Target(4);
  Load(Target, Saved(Source));
  EXPECT_EQ(Target.ItemSize(), 6);
  // The limit follows the loaded item size: 2147483647 / 6 is 357913941, where the old size of 4
  // would allow more.
  EXPECT_EQ(Target.MaxCount(), 2147483647 / 6);
  EXPECT_EQ(QByteArray(static_cast<const char *>(Target.GetItemPtr(0)), 6), QByteArray("abcdef"));
}

TEST(ArrayStreams, StringReaderAcceptsAnsiValuesAndConvertsKinds) {
  // Count 2: a short ANSI string and a wide one.
  const QByteArray Block = Hex("0001" "14010402" "1901" "0f02b9ea" "11010000004201" "ff01");
  TWideStringArray W;
  Load(W, Block);
  EXPECT_EQ(W.Strings(0), QStringLiteral("ąę"));
  EXPECT_EQ(W.Strings(1), QStringLiteral("ł"));
  // The block has no tag for duplicates, and an absent tag means dupIgnore.
  EXPECT_EQ(W.Duplicates(), dupIgnore);

  TWideStringArray Greek;
  Greek.Add(QStringLiteral("Ωmega"));
  TStringArray Ansi;
  // The block itself still holds the Greek letter; it is lost only when the ANSI array stores the
  // string, since its code page has no Ω.
  Load(Ansi, Saved(Greek));
  EXPECT_EQ(Ansi.Strings(0), QStringLiteral("?mega")); // through the code page
}

TEST(ArrayStreams, MalformedBlocksAreInvalidStreamFormat) {
  struct Case {
    const char *Name;
    std::function<TBaseArray *()> Make;
    const char *Bytes;
  };
  const auto Ints = [] { return new TIntegerArray; };
  const auto Doubles = [] { return new TDoubleArray; };
  // With 4-byte items MaxCount is 536870911. The case above it claims 2147483647 items, and
  // 2147483647 * 4 cut to 32 bits is fcffffff in stream order, so the chunk length would match a
  // product that had wrapped. The count therefore has to be checked before it is multiplied.
  const auto Records = [] { return new TRecordArray(4); };
  const auto Wide = [] { return new TWideStringArray; };
  const Case Cases[] = {
      {"binary shorter than Count*ItemSize", Doubles, "0001" "14010402" "1901" "1208000000" "0000000000000000" "ff01"},
      {"binary longer than Count*ItemSize", Records, "0001" "14010401" "1901" "120800000000000000" "00000000" "ff01"},
      {"negative count", Ints, "0001" "140104ff" "1901" "ff01"},
      {"count larger than the stream", Ints, "0001" "1401067f000000" "1901" "0401" "ff01"},
      {"count larger than the stream (strings)", Wide, "0001" "140106ffffff00" "1901" "ff01"},
      {"count over MaxCount", Records, "0001" "140106ffffff7f" "1901" "12fcffffff" "ff01"},
      {"count without items", Ints, "0001" "14010402" "ff01"},
      {"count changed after the items", Ints, "0001" "14010401" "1901" "0401" "14010402" "ff01"},
      {"item size 0", Records, "0001" "05010400" "14010400" "1901" "1200000000" "ff01"},
      {"negative item size", Records, "0001" "050104fe" "ff01"},
      {"item size of another type", Doubles, "0001" "05010404" "14010401" "1901" "1204000000" "00000000" "ff01"},
      {"item size of another type (integers)", Ints, "0001" "05010408" "ff01"},
      {"item size changed after the items", Records,
       "0001" "14010401" "1901" "1204000000" "01020304" "05010402" "ff01"},
      {"duplicates out of range", Ints, "0001" "0a010303" "ff01"},
      {"stream ends inside the block", Ints, "0001" "14010402" "1901" "0401"},
      {"binary length larger than the stream", Records, "0001" "14010401" "1901" "12ffffff7f" "ff01"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new array for each case, so no case starts from what an earlier one left behind.
    std::unique_ptr<TBaseArray> A(C.Make());
    EXPECT_EQ(ErrorOf<EStreamError>([&] { Load(*A, Hex(C.Bytes)); }), InvalidFormat);
  }
}

TEST(ArrayStreams, AFailedReadLeavesTheArrayAsItWas) {
  TIntegerArray A;
  A.Add(7);
  A.SetSorted(true);
  const QByteArray Before = Saved(A);
  // Both items, 1 and 2, can be read and only the closing ff01 is missing. The error comes after
  // the items, so they must not have gone into the array yet.
  EXPECT_EQ(ErrorOf<EStreamError>([&] { Load(A, Hex("0001" "14010402" "1901" "04010402")); }), InvalidFormat);
  EXPECT_EQ(Saved(A), Before);
  // Still the initial capacity, not the 2 that the block asked for.
  EXPECT_EQ(A.Capacity(), 32);
}

TEST(ArrayStreams, ObjectArraysNeverLoadPointers) {
  TPointerArray Pointers;
  Pointers.Add(&Pointers);
  const QByteArray Block = Saved(Pointers);
  EXPECT_EQ(Block.size(), 13 + 2 + 8 + 4 + 4); // ItemSize 8 of this platform's pointers
  TObjectArray<TIntegerArray> Owner;
  // A pointer array streams raw addresses. An array that owns its objects must refuse them, since
  // an address from a stream names no object it could own.
  EXPECT_EQ(ErrorOf<EStreamError>([&] { Load(Owner, Block); }), InvalidFormat);
  EXPECT_EQ(Owner.Count(), 0);
}

TEST(ArrayStreams, StreamedObjectArraysWriteEachElementsBlock) {
  TStreamedObjectArray<TIntegerArray> A;
  A.Add(new TIntegerArray);
  A.Items(0)->Add(5);
  A.Add(new TIntegerArray); // empty: writes nothing
  A.Add(new TIntegerArray);
  A.Items(2)->Add(-1);
  const QByteArray Element0 = Saved(*A.Items(0));
  const QByteArray Element2 = Saved(*A.Items(2));
  // The count stays 3 while only two blocks follow, because the empty element adds no bytes. Each
  // element block is complete with its own start and end marks.
  EXPECT_EQ(Saved(A), Hex("0001" "14010403" "1901") + Element0 + Element2 + Hex("ff01"));
}

namespace {

// Make and Fill of one entry must agree on the type, as Fill casts without a check. Both serve the
// source and the target, so the target holds items before the damaged block arrives.
struct TFuzzTarget {
  const char *Name;
  std::function<TBaseArray *()> Make;
  std::function<void(TBaseArray &)> Fill;
};

} // namespace

// Random damage to valid blocks: readers may only raise their own errors, must
// not crash or hang, and leave the array untouched when they raise.
TEST(ArrayStreams, MutatedBlocksOnlyRaiseReaderErrors) {
  const TFuzzTarget Targets[] = {
      {"integers", [] { return new TIntegerArray; },
       [](TBaseArray &A) {
         for (int32_t V : {0, -1, 127, 128, -129, 40000, -70000})
           static_cast<TIntegerArray &>(A).Add(V);
       }},
      {"int64", [] { return new TInt64Array; },
       [](TBaseArray &A) {
         for (int64_t V : {int64_t(1), int64_t(-1), INT64_MAX})
           static_cast<TInt64Array &>(A).Add(V);
       }},
      {"doubles", [] { return new TDoubleArray; },
       [](TBaseArray &A) {
         for (double V : {0.5, -2.0, 1e300})
           static_cast<TDoubleArray &>(A).Add(V);
         A.SetSorted(true);
       }},
      {"records", [] { return new TRecordArray(5); },
       [](TBaseArray &A) {
         for (int I = 0; I < 4; ++I)
           A.AddEmpty();
       }},
      {"pointers", [] { return new TPointerArray; },
       [](TBaseArray &A) { static_cast<TPointerArray &>(A).Add(&A); }},
      {"objects", [] { return new TObjectArray<TIntegerArray>; },
       [](TBaseArray &A) { static_cast<TObjectArray<TIntegerArray> &>(A).Add(new TIntegerArray); }},
      {"wide strings", [] { return new TWideStringArray; },
       [](TBaseArray &A) {
         for (const char *S : {"alpha", "", "łódź"})
           static_cast<TWideStringArray &>(A).Add(QString::fromUtf8(S));
         A.SetDuplicates(dupError);
       }},
      {"ansi strings", [] { return new TStringArray; },
       [](TBaseArray &A) {
         for (const char *S : {"x", "yz"})
           static_cast<TStringArray &>(A).Add(QString::fromUtf8(S));
       }},
  };
  // The fixed seed makes a reported round repeatable. The targets share the generator, so adding
  // or reordering them changes the damage that later ones get.
  std::mt19937 Random(1102);
  for (const TFuzzTarget &T : Targets) {
    SCOPED_TRACE(T.Name);
    std::unique_ptr<TBaseArray> Source(T.Make());
    T.Fill(*Source);
    const QByteArray Valid = Saved(*Source);
    int Rejected = 0;
    for (int Round = 0; Round < 3000; ++Round) {
      QByteArray Bytes = Valid;
      const int Damage = 1 + int(Random() % 4);
      // A truncation can leave nothing, and the position below is taken modulo the size, which
      // must not be 0.
      for (int K = 0; K < Damage && !Bytes.isEmpty(); ++K) {
        const qsizetype At = qsizetype(Random() % uint32_t(Bytes.size()));
        // Overwrites a byte, flips one bit, cuts the tail, inserts a byte or removes one to four.
        // An overwrite may hit the same value, so a round can end with a valid block.
        switch (Random() % 5) {
        case 0: Bytes[At] = char(Random()); break;
        case 1: Bytes[At] = char(Bytes[At] ^ (1 << (Random() % 8))); break;
        case 2: Bytes.truncate(At); break;
        case 3: Bytes.insert(At, char(Random())); break;
        // QByteArray stops at its end when asked to remove more bytes than are left.
        case 4: Bytes.remove(At, 1 + qsizetype(Random() % 4)); break;
        }
      }
      std::unique_ptr<TBaseArray> Target(T.Make());
      T.Fill(*Target);
      // Saved form of the target before the load, compared after a stream error.
      const QByteArray Before = Saved(*Target);
      TBytesStream S(Bytes);
      // Other exception types are not caught here and fail the test.
      try {
        Target->LoadFromStream(S);
        Saved(*Target); // whatever was accepted is consistent
      } catch (const EStreamError &) {
        ++Rejected;
        ASSERT_EQ(Saved(*Target), Before) << "round " << Round;
      } catch (const EArrayError &) {
        ++Rejected;
      } catch (const EReadError &) {
        ++Rejected;
      }
    }
    // At least a third of the 3000 rounds must be refused; fewer would mean that the damage rarely
    // matters.
    EXPECT_GT(Rejected, 1000); // the damage does reach the readers' checks
  }
}
