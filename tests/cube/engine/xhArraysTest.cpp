/*
 * Exercises the typed dynamic arrays: growth, sorted insertion, searching, index checks, sorting,
 * ownership and assignment. Each test builds its own arrays, so no state passes from one test to
 * another. Refused calls are checked by the text of the EArrayError they raise, and often by
 * reading the items again afterwards. Sort order is compared with a separate quicksort on plain
 * vectors, because the placing of tied items counts as part of the result.
 */
#include "cube/engine/xhArrays.h"

#include "ErrorOf.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Copies through Count and Items, so a comparison sees only the live items and not the spare
// capacity behind them.
std::vector<int32_t> Items(const TIntegerArray &A) {
  std::vector<int32_t> R;
  for (int32_t I = 0; I < A.Count(); ++I)
    R.push_back(A.Items(I));
  return R;
}

// Values in the given order, then Sorted and Dup set.
void MakeSorted(TIntegerArray &A, std::initializer_list<int32_t> Values, TDuplicates Dup) {
  // The values go in while the array is still unsorted, so they are neither reordered nor checked
  // for duplicates. Callers that search or insert afterwards must therefore pass them in ascending
  // order.
  for (int32_t V : Values)
    A.Add(V);
  A.SetSorted(true);
  A.SetDuplicates(Dup);
}

// Counts its living instances in an int owned by the test. That int must outlive every instance,
// since the destructor writes to it.
struct TCounted {
  explicit TCounted(int *Alive) : FAlive(Alive) { ++*FAlive; }
  ~TCounted() { --*FAlive; }
  int *FAlive;
};

} // namespace

TEST(TypedArrays, CreationAndGrowth) {
  TIntegerArray A;
  EXPECT_EQ(A.Capacity(), 32);
  EXPECT_EQ(A.Count(), 0);
  EXPECT_EQ(A.Duplicates(), dupAccept);
  EXPECT_FALSE(A.Sorted());
  // The limit is in bytes: 2147483647 divided by the 4-byte item gives 536870911 items.
  EXPECT_EQ(A.MaxCount(), 2147483647 / 4);
  std::vector<int32_t> Seen{A.Capacity()};
  for (int32_t I = 0; I < 250; ++I) {
    A.Add(I);
    if (A.Capacity() != Seen.back())
      Seen.push_back(A.Capacity());
  }
  // Capacity grows by 32 or by a quarter, whichever is larger: 128 + 32 = 160, 160 + 40 = 200, 200
  // + 50 = 250. The next step adds 250 / 4 = 62 and gives the 312 expected below.
  EXPECT_EQ(Seen, (std::vector<int32_t>{32, 64, 96, 128, 160, 200, 250}));
  A.Add(250);
  EXPECT_EQ(A.Capacity(), 312);

  // An array created with a size gets exactly that capacity, not the usual 32, and its items start
  // at zero.
  TDoubleArray Sized(TCreateSize{5});
  EXPECT_EQ(Sized.Count(), 5);
  EXPECT_EQ(Sized.Capacity(), 5);
  for (int32_t I = 0; I < 5; ++I)
    EXPECT_EQ(Sized.Items(I), 0.0);

  A.Clear();
  EXPECT_EQ(A.Capacity(), 0);
  EXPECT_EQ(A.Data(), nullptr);
  A.Add(7); // grows again from nothing
  EXPECT_EQ(A.Capacity(), 32);
}

TEST(TypedArrays, SortedAddFollowsTheDuplicatesPolicy) {
  {
    TIntegerArray A;
    MakeSorted(A, {1, 5, 5, 9}, dupAccept);
    // The search yields the first equal item, so the new 5 goes in at index 1, ahead of the two
    // already there.
    EXPECT_EQ(A.Add(5), 1);
    EXPECT_EQ(Items(A), (std::vector<int32_t>{1, 5, 5, 5, 9}));
  }
  {
    TIntegerArray A;
    MakeSorted(A, {1, 5, 5, 9}, dupIgnore);
    // With dupIgnore the result is the index of the existing item, so a caller cannot tell from it
    // alone whether anything was added.
    EXPECT_EQ(A.Add(5), 1);
    EXPECT_EQ(A.Count(), 4);
  }
  {
    TIntegerArray A;
    MakeSorted(A, {1, 5, 5, 9}, dupError);
    EXPECT_EQ(ErrorOf<EArrayError>([&] { A.Add(5); }), QStringLiteral("Duplicated items in array."));
    EXPECT_EQ(Items(A), (std::vector<int32_t>{1, 5, 5, 9}));
  }
  TIntegerArray Unsorted;
  Unsorted.SetDuplicates(dupError);
  Unsorted.Add(3);
  EXPECT_EQ(Unsorted.Add(3), 1); // unsorted arrays append without looking
}

TEST(TypedArrays, FindAndIndexOf) {
  TIntegerArray A;
    MakeSorted(A, {1, 5, 9}, dupAccept);
  int32_t Index = -1;
  EXPECT_FALSE(A.Find(7, Index));
  // On a miss Find still sets Index, to the place where the value would keep the order: 7 belongs
  // between 5 and 9, at 2. A value above all items gives Count.
  EXPECT_EQ(Index, 2);
  EXPECT_FALSE(A.Find(-3, Index));
  EXPECT_EQ(Index, 0);
  EXPECT_FALSE(A.Find(10, Index));
  EXPECT_EQ(Index, 3);

  TIntegerArray Dups;
    MakeSorted(Dups, {2, 2, 2, 2, 2, 2, 2}, dupAccept);
  EXPECT_TRUE(Dups.Find(2, Index));
  EXPECT_EQ(Index, 0); // the first of the equal items

  TIntegerArray Plain;
  for (int32_t V : {4, 8, 4})
    Plain.Add(V);
  EXPECT_EQ(Plain.IndexOf(4), 0);
  EXPECT_EQ(Plain.IndexOf(8), 1);
  EXPECT_EQ(Plain.IndexOf(5), -1);
  EXPECT_EQ(A.IndexOf(9), 2);
  // Unlike Find, IndexOf reports a miss as -1 even in a sorted array, where the search has an
  // insertion position at hand.
  EXPECT_EQ(A.IndexOf(8), -1);
}

TEST(TypedArrays, DoublesCompareWithTolerance) {
  // The tolerance lies between 1e-101 and 1e-99, so it only merges values that are practically
  // zero apart.
  EXPECT_EQ(CompareDoubles(0.0, 1e-101), 0);
  EXPECT_EQ(CompareDoubles(0.0, 1e-99), -1);
  EXPECT_EQ(CompareDoubles(1e-99, 0.0), 1);
  const double Inf = std::numeric_limits<double>::infinity();
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  // Infinities and NaN need cases of their own: Inf - Inf is NaN, and a NaN fails every ordinary
  // comparison. Here NaN equals itself and ranks above +Inf, which gives sorting a total order.
  EXPECT_EQ(CompareDoubles(Inf, Inf), 0);
  EXPECT_EQ(CompareDoubles(-Inf, Inf), -1);
  EXPECT_EQ(CompareDoubles(NaN, NaN), 0);
  EXPECT_EQ(CompareDoubles(NaN, Inf), 1);
  EXPECT_EQ(CompareDoubles(-Inf, NaN), -1);

  TDoubleArray A;
  // Set before the first Add, so each value is searched for on insertion and the tolerance decides
  // what counts as a duplicate.
  A.SetSorted(true);
  A.SetDuplicates(dupIgnore);
  EXPECT_EQ(A.Add(0.0), 0);
  EXPECT_EQ(A.Add(1e-101), 0);
  EXPECT_EQ(A.Count(), 1);
  EXPECT_EQ(A.Add(1e-99), 1);
  EXPECT_EQ(A.Count(), 2);
}

TEST(TypedArrays, NaNSortsLastAndConsistently) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  TDoubleArray A;
  for (double V : {3.0, NaN, -1.0, NaN, 2.0, -std::numeric_limits<double>::infinity(), NaN, 0.0})
    A.Add(V);
  A.SortDefault();
  ASSERT_EQ(A.Count(), 8);
  EXPECT_EQ(A.Items(0), -std::numeric_limits<double>::infinity());
  // The first five items are -Inf, -1, 0, 2 and 3, strictly rising; the three NaN fill indexes 5
  // to 7.
  for (int32_t I = 1; I < 5; ++I)
    EXPECT_LT(A.Items(I - 1), A.Items(I));
  for (int32_t I = 5; I < 8; ++I)
    EXPECT_TRUE(std::isnan(A.Items(I)));
}

TEST(TypedArrays, Int64OrderIsSigned64Bit) {
  TInt64Array A;
  A.SetSorted(true);
  // The values straddle the 32-bit limits. Cut to 32 bits, 2147483648 would turn negative, and
  // INT64_MAX minus INT64_MIN overflows, so neither a narrowed comparison nor a subtraction would
  // give this order.
  for (int64_t V : {int64_t(2147483648LL), int64_t(0), int64_t(2147483647), int64_t(-1), INT64_MIN, INT64_MAX})
    A.Add(V);
  const std::vector<int64_t> Expected{INT64_MIN, -1, 0, 2147483647, 2147483648LL, INT64_MAX};
  for (int32_t I = 0; I < A.Count(); ++I)
    EXPECT_EQ(A.Items(I), Expected[size_t(I)]);
  EXPECT_EQ(A.IndexOf(2147483648LL), 4);
  EXPECT_EQ(A.IndexOf(5), -1);
}

TEST(TypedArrays, IndexChecks) {
  TIntegerArray A;
  A.Add(1);
  A.Add(2);
  A.Insert(2, 3); // Count is the append position
  EXPECT_EQ(Items(A), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ErrorOf<EArrayError>([&] { A.Insert(4, 9); }), QStringLiteral("Array index out of range: 4"));
  EXPECT_EQ(ErrorOf<EArrayError>([&] { A.Insert(-1, 9); }), QStringLiteral("Array index out of range: -1"));
  // Item access and Delete stop at the last item.
  EXPECT_EQ(ErrorOf<EArrayError>([&] { A.Items(3); }), QStringLiteral("Array index out of range: 3"));
  EXPECT_EQ(ErrorOf<EArrayError>([&] { A.SetItems(3, 0); }), QStringLiteral("Array index out of range: 3"));
  EXPECT_EQ(ErrorOf<EArrayError>([&] { A.Delete(3); }), QStringLiteral("Array index out of range: 3"));
  EXPECT_EQ(ErrorOf<EArrayError>([&] { A.GetItemPtr(3); }), QStringLiteral("Array index out of range: 3"));
  EXPECT_EQ(ErrorOf<EArrayError>([&] { A.Exchange(0, 3); }), QStringLiteral("Array index out of range: 3"));
  // Capacity may not fall below Count, which is 3 here; the message carries the refused capacity.
  EXPECT_EQ(ErrorOf<EArrayError>([&] { A.SetCapacity(2); }), QStringLiteral("Array index out of range: 2"));
  EXPECT_EQ(ErrorOf<EArrayError>([&] { A.SetCount(-1); }), QStringLiteral("Array index out of range: -1"));
  EXPECT_EQ(ErrorOf<EArrayError>([&] { A.SetCount(A.MaxCount() + 1); }),
            QStringLiteral("Array index out of range: %1").arg(A.MaxCount() + 1));
  EXPECT_EQ(Items(A), (std::vector<int32_t>{1, 2, 3}));

  TRecordArray Base(3);
  // The 3 is the item size, so the array is empty and index 0 is already out of range. Exchange
  // checks its indexes even when both are the same.
  EXPECT_EQ(ErrorOf<EArrayError>([&] { Base.Exchange(0, 0); }), QStringLiteral("Array index out of range: 0"));
  EXPECT_EQ(ErrorOf<EArrayError>([&] { TPointerArray().Delete(0); }), QStringLiteral("Array index out of range: 0"));
}

TEST(TypedArrays, DeleteZeroesTheFreedSlotAndShrinkingKeepsItems) {
  TIntegerArray A;
  for (int32_t V : {10, 20, 30})
    A.Add(V);
  A.Delete(0);
  EXPECT_EQ(Items(A), (std::vector<int32_t>{20, 30}));
  // Deleting moves 20 and 30 down one place and leaves slot 2 free. The slot is past Count, so it
  // has to be read through Data.
  EXPECT_EQ(static_cast<const int32_t *>(A.Data())[2], 0);
  A.SetCount(1);
  A.SetCount(2); // shrinking does not clear the dropped item
  EXPECT_EQ(A.Items(1), 30);
  A.SetCount(40); // beyond the capacity: exactly that capacity, new items zero
  EXPECT_EQ(A.Capacity(), 40);
  EXPECT_EQ(A.Items(39), 0);
}

TEST(TypedArrays, SortingLeavesSortedArraysAlone) {
  TIntegerArray A;
  for (int32_t V : {3, 1, 2})
    A.Add(V);
  A.SetSorted(true); // only the flag
  EXPECT_EQ(Items(A), (std::vector<int32_t>{3, 1, 2}));
  A.SortDefault();
  EXPECT_EQ(Items(A), (std::vector<int32_t>{3, 1, 2}));
  // This comparer would upset any order, so unchanged items show that Sort returns early when the
  // Sorted flag is set.
  A.Sort([](TBaseArray &, int32_t, int32_t, void *) { return 1; }, nullptr);
  EXPECT_EQ(Items(A), (std::vector<int32_t>{3, 1, 2}));
  A.SetSorted(false);
  A.SortDefault();
  EXPECT_EQ(Items(A), (std::vector<int32_t>{1, 2, 3}));

  TDoubleArray D;
  for (double V : {2.5, -1.0, 2.5, 0.0})
    D.Add(V);
  D.SortDefault();
  EXPECT_EQ(D.Items(0), -1.0);
  EXPECT_EQ(D.Items(3), 2.5);

  TPointerArray P; // no natural order
  int X, Y;
  P.Add(&Y);
  P.Add(&X);
  P.SortDefault();
  EXPECT_EQ(P.Items(0), &Y);
}

namespace {

// The quicksort exactly as the library defines it, on plain vectors.
void ReferenceQuickSort(std::vector<std::pair<int, int>> &V, int L, int R) {
  int I, J, P;
  do {
    I = L;
    J = R;
    P = (L + R) / 2;
    do {
      // The strict comparisons stop on keys equal to the pivot, so ties are swapped as well: two
      // items with equal keys a, b come out as b, a. Using <= here would change the order of ties.
      while (V[size_t(I)].first < V[size_t(P)].first)
        ++I;
      while (V[size_t(J)].first > V[size_t(P)].first)
        --J;
      if (I <= J) {
        std::swap(V[size_t(I)], V[size_t(J)]);
        // The pivot is tracked by index, not by value, so P has to follow its item when the swap
        // moves it. For keys 2, 1 the pivot starts at 0 and is at 1 after the swap.
        if (P == I)
          P = J;
        else if (P == J)
          P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J)
      ReferenceQuickSort(V, L, J);
    // Only the left part recurses; the right part is handled by going round the outer loop with a
    // new L.
    L = I;
  } while (I < R);
}

struct TKeyed {
  int32_t Key, Id;
};

} // namespace

TEST(TypedArrays, SortKeepsTheLibrarysOrderOfTiedItems) {
  std::mt19937 Random(20240611);
  for (int Round = 0; Round < 50; ++Round) {
    const int N = 2 + int(Random() % 300);
    std::vector<std::pair<int, int>> Expected;
    TRecordArray A(sizeof(TKeyed));
    for (int I = 0; I < N; ++I) {
      // Seven possible keys over 2 to 301 items make ties common, and Id records the original
      // position so that tied items can be told apart.
      const TKeyed Item{int32_t(Random() % 7), I};
      A.AddEmpty();
      *static_cast<TKeyed *>(A.GetItemPtr(I)) = Item;
      Expected.emplace_back(Item.Key, Item.Id);
    }
    ReferenceQuickSort(Expected, 0, N - 1);
    A.Sort(
        [](TBaseArray &Array, int32_t I, int32_t J, void *) {
          const int32_t X = static_cast<TKeyed *>(Array.GetItemPtr(I))->Key;
          const int32_t Y = static_cast<TKeyed *>(Array.GetItemPtr(J))->Key;
          return X < Y ? -1 : int(X > Y);
        },
        nullptr);
    for (int I = 0; I < N; ++I)
      ASSERT_EQ(static_cast<TKeyed *>(A.GetItemPtr(I))->Id, Expected[size_t(I)].second) << "round " << Round;
  }
}

TEST(TypedArrays, SortSurvivesAnInconsistentCompare) {
  TIntegerArray A;
  for (int32_t I = 0; I < 1000; ++I)
    A.Add(I);
  // A comparer that always answers -1 never stops the upward scan, and one that always answers 1
  // never stops the downward scan, so Sort has to bound both itself.
  A.Sort([](TBaseArray &, int32_t, int32_t, void *) { return -1; }, nullptr);
  A.Sort([](TBaseArray &, int32_t, int32_t, void *) { return 1; }, nullptr);
  std::vector<int32_t> V = Items(A);
  std::sort(V.begin(), V.end());
  for (int32_t I = 0; I < 1000; ++I)
    ASSERT_EQ(V[size_t(I)], I); // a permutation: nothing read or written outside the block
}

TEST(TypedArrays, FillAndPointers) {
  TIntegerArray A(TCreateSize{4});
  A.FillIndexes();
  EXPECT_EQ(Items(A), (std::vector<int32_t>{0, 1, 2, 3}));
  A.Fill(-7);
  EXPECT_EQ(Items(A), (std::vector<int32_t>{-7, -7, -7, -7}));

  int X = 0, Y = 0;
  TPointerArray P;
  EXPECT_EQ(P.ItemSize(), int32_t(sizeof(void *)));
  EXPECT_EQ(P.Add(&X), 0);
  EXPECT_EQ(P.Add(&Y), 1);
  EXPECT_EQ(P.Add(&X), 2);
  EXPECT_EQ(P.IndexOf(&X), 0);
  EXPECT_EQ(P.IndexOf(nullptr), -1);
  P.Insert(0, nullptr);
  EXPECT_EQ(P.IndexOf(nullptr), 0);
  // The items are null, X, Y, X before the exchange, which brings Y to the front.
  P.Exchange(0, 2);
  EXPECT_EQ(P.Items(0), &Y);
  P.Fill(&Y);
  EXPECT_EQ(P.IndexOf(&X), -1);
}

TEST(TypedArrays, ObjectArraysOwnTheirObjects) {
  int Alive = 0;
  {
    TObjectArray<TCounted> A;
    for (int I = 0; I < 5; ++I)
      A.Add(new TCounted(&Alive));
    EXPECT_EQ(Alive, 5);
    TCounted *Kept = A.Items(1);
    // Delete hands the object back to the caller, who must free it. The pointer is fetched first
    // because the array no longer holds it afterwards.
    A.Delete(1); // not freed
    EXPECT_EQ(Alive, 5);
    delete Kept;
    A.Clear();
    EXPECT_EQ(Alive, 0);
    A.Add(new TCounted(&Alive));
    A.Add(new TCounted(&Alive));
  }
  EXPECT_EQ(Alive, 0); // destruction frees the rest
}

TEST(TypedArrays, AssignCopiesSameSizedArraysAndRefusesTheRest) {
  TIntegerArray Source;
    // Deliberately out of order: Assign must copy the items as they stand along with the flags,
    // without sorting them again.
    MakeSorted(Source, {4, 1, 9}, dupError);
  TIntegerArray Dest;
  Dest.Add(100);
  Dest.Assign(Source);
  EXPECT_EQ(Items(Dest), (std::vector<int32_t>{4, 1, 9}));
  EXPECT_TRUE(Dest.Sorted());
  EXPECT_EQ(Dest.Duplicates(), dupError);

  const QString General = QStringLiteral("General array error.");
  TDoubleArray Doubles;
  Doubles.Add(1.5);
  EXPECT_EQ(ErrorOf<EArrayError>([&] { Dest.Assign(Doubles); }), General);
  // The refusal comes before anything is changed, so Dest keeps its earlier items and does not end
  // up empty as after RaiseGeneralError.
  EXPECT_EQ(Items(Dest), (std::vector<int32_t>{4, 1, 9}));

  TWideStringArray Strings; // same nominal item size, but no raw items
  Strings.Add(QStringLiteral("x"));
  EXPECT_EQ(ErrorOf<EArrayError>([&] { Dest.Assign(Strings); }), General);
  EXPECT_EQ(Dest.Count(), 3);

  int Alive = 0;
  TObjectArray<TCounted> Owner;
  Owner.Add(new TCounted(&Alive));
  TPointerArray Pointers;
  Pointers.Add(&Alive);
  // An owning array frees what it holds, so taking plain pointers would make it delete objects
  // that are not its own, here the int Alive.
  EXPECT_EQ(ErrorOf<EArrayError>([&] { Owner.Assign(Pointers); }), General);
  EXPECT_EQ(Owner.Count(), 1);
  Pointers.Assign(Owner); // a pointer array may copy them: it owns nothing
  EXPECT_EQ(Pointers.Items(0), Owner.Items(0));
}

TEST(TypedArrays, GeneralErrorEmptiesTheArray) {
  TIntegerArray A;
  A.Add(1);
  EXPECT_EQ(ErrorOf<EArrayError>([&] { A.RaiseGeneralError(); }), QStringLiteral("General array error."));
  EXPECT_EQ(A.Count(), 0);
}
