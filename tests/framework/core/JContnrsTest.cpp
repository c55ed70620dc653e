/*
 * Exercises sorting, lookup by display name and interface access on a collection of small integer
 * items. The collection counts comparisons and finished update brackets, so a test can check how a
 * sort behaved as well as the order it produced. Filling it through AddValues resets the update
 * count, which leaves only the updates caused by the operation under test.
 */
#include "framework/core/JContnrs.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <random>

namespace {

class IKeyed : public virtual IInterface {
public:
  virtual int Key() const = 0;
};

// Q_OBJECT in a source file needs the moc output included at the end of that same file; without
// that line the class has no meta-object code and doesn't link.
class TKeyItem : public TJCollectionItem, public IKeyed {
  Q_OBJECT
public:
  explicit TKeyItem(TCollection *C) : TJCollectionItem(C) {}
  int Value = 0;
  QString Name;
  int Key() const override { return Value; }

protected:
  // This is the text FindItemByDisplayName compares, so tests set Name to decide what it finds.
  QString GetDisplayName() const override { return Name; }
};

// Counts the comparisons and the ends of update brackets (Update with nil).
class TKeyCollection : public TCustomSortCollection {
  Q_OBJECT
public:
  TKeyCollection() : TCustomSortCollection(TCollectionItemClass::Of<TKeyItem>()) {}
  int Compared = 0;
  int Updates = 0;
  // The cast holds because the constructor registers TKeyItem as the item class, so Add creates
  // nothing else.
  TKeyItem *Item(int I) const { return static_cast<TKeyItem *>(Items(I)); }
  void AddValues(std::initializer_list<int> Values) {
    for (int V : Values)
      static_cast<TKeyItem *>(Add())->Value = V;
    // Adding items may itself trigger updates, so the counter starts again from zero here.
    Updates = 0;
  }
  QList<int> Values() const {
    QList<int> R;
    for (int I = 0; I < Count(); ++I)
      R << Item(I)->Value;
    return R;
  }
  // The sign of the difference gives the order: 3 against 1 gives 2, so the first item goes later.
  // Values in these tests are between 0 and 100, so the subtraction can't overflow.
  int CompareItems(TCollectionItem *A, TCollectionItem *B) override {
    ++Compared;
    return static_cast<TKeyItem *>(A)->Value - static_cast<TKeyItem *>(B)->Value;
  }

protected:
  // A null item means that the collection changed as a whole, which is how a closed bracket
  // reports; calls for a single item aren't counted.
  void Update(TCollectionItem *Item) override {
    if (!Item)
      ++Updates;
  }
};

} // namespace

TEST(CustomSortCollection, SortsByTheComparison) {
  const struct {
    const char *Name;
    std::initializer_list<int> Values;
  } Cases[] = {
      {"two reversed", {2, 1}},
      {"already sorted", {1, 2, 3, 4, 5}},
      {"reversed", {9, 7, 5, 3, 1, 0}},
      {"duplicates", {3, 1, 3, 2, 1, 3, 0, 3}},
      {"all equal", {4, 4, 4, 4}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TKeyCollection Items;
    Items.AddValues(C.Values);
    QList<int> Expected(C.Values);
    std::sort(Expected.begin(), Expected.end());
    Items.Sort();
    EXPECT_EQ(Items.Values(), Expected);
    EXPECT_EQ(Items.Updates, 1) << "one bracket, one update";
  }
  // The fixed seed repeats the same data on each run. With 500 items and only 100 possible values,
  // duplicates are certain.
  std::mt19937 Rng(7);
  TKeyCollection Many;
  for (int I = 0; I < 500; ++I)
    static_cast<TKeyItem *>(Many.Add())->Value = int(Rng() % 100);
  Many.Sort();
  const QList<int> Sorted = Many.Values();
  EXPECT_TRUE(std::is_sorted(Sorted.begin(), Sorted.end()));
}

TEST(CustomSortCollection, FewItemsAreNotSortedAtAll) {
  TKeyCollection Empty;
  Empty.Sort();
  EXPECT_EQ(Empty.Updates, 0) << "no update bracket for an empty collection";
  TKeyCollection One;
  One.AddValues({5});
  One.Sort();
  // With one item there is nothing to compare, and no bracket is opened either, so listeners
  // aren't told of a change.
  EXPECT_EQ(One.Compared, 0);
  EXPECT_EQ(One.Updates, 0);
  // The base order is the index order; an item equals itself.
  TCustomSortCollection Plain(TCollectionItemClass::Of<TKeyItem>());
  TCollectionItem *A = Plain.Add();
  TCollectionItem *B = Plain.Add();
  EXPECT_EQ(Plain.CompareItems(A, B), -1);
  EXPECT_EQ(Plain.CompareItems(B, A), 1);
  EXPECT_EQ(Plain.CompareItems(A, A), 0);
  Plain.Sort();
  EXPECT_EQ(Plain.Items(0), A);
}

// These comparisons contradict themselves, so no order can be expected. The sort must still end
// and neither lose nor repeat an item.
TEST(CustomSortCollection, AnyComparisonEndsWithEveryItemKept) {
  std::mt19937 Rng(11);
  const struct {
    const char *Name;
    TCollectionCompare Compare;
  } Cases[] = {
      {"always less", [](TCollectionItem *, TCollectionItem *) { return -1; }},
      {"always greater", [](TCollectionItem *, TCollectionItem *) { return 1; }},
      {"random", [&Rng](TCollectionItem *, TCollectionItem *) { return int(Rng() % 3) - 1; }},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    for (int N : {2, 3, 10, 101}) {
      TKeyCollection Items;
      for (int I = 0; I < N; ++I)
        static_cast<TKeyItem *>(Items.Add())->Value = I;
      Items.SortBy(C.Compare);
      // Sorted with std::sort, the values must be exactly 0 to N - 1; a lost or doubled item would
      // break the sequence.
      QList<int> Values = Items.Values();
      std::sort(Values.begin(), Values.end());
      for (int I = 0; I < N; ++I)
        ASSERT_EQ(Values[I], I);
    }
  }
  // A comparison that raises still closes the bracket.
  TKeyCollection Items;
  Items.AddValues({2, 1});
  EXPECT_THROW(Items.SortBy([](TCollectionItem *, TCollectionItem *) -> int { throw EListError(u"x"_qs); }),
               EListError);
  // The count is back to 0 although the exception left the sort early, and the closing still sent
  // its one update.
  EXPECT_EQ(Items.UpdateCount(), 0);
  EXPECT_EQ(Items.Updates, 1);
}

TEST(JContnrs, DisplayNamesAreFoundFromTheEnd) {
  TKeyCollection Items;
  Items.AddValues({1, 2, 3});
  Items.Item(0)->Name = u"Łódź"_qs;
  Items.Item(1)->Name = u"Other"_qs;
  Items.Item(2)->Name = u"ŁÓDŹ"_qs;
  // Items 0 and 2 both match when case is ignored, also for the Polish letters, and the search
  // from the end returns 2. Accents do count, so "lodz" finds nothing.
  EXPECT_EQ(FindItemByDisplayName(&Items, u"łódź"_qs), 2);
  EXPECT_EQ(FindItemByDisplayName(&Items, u"other"_qs), 1);
  EXPECT_EQ(FindItemByDisplayName(&Items, u"lodz"_qs), -1);
  EXPECT_EQ(FindItemByDisplayName(nullptr, u"x"_qs), -1);
}

TEST(JContnrs, ItemsHandOutInterfacesWithoutCounting) {
  TKeyCollection Items;
  Items.AddValues({42});
  QPointer<TCollectionItem> Guard(Items.Items(0));
  {
    std::shared_ptr<IKeyed> Keyed = GetInterface<IKeyed>(Items.Item(0));
    ASSERT_TRUE(Keyed);
    EXPECT_EQ(Keyed->Key(), 42);
    // The result -1 means that the item keeps no count; its collection owns it and decides when it
    // is freed.
    EXPECT_EQ(Items.Item(0)->_AddRef(), -1);
    EXPECT_EQ(Items.Item(0)->_Release(), -1);
  }
  EXPECT_TRUE(Guard) << "the last reference does not free the item";
  // Receives the interface as a plain pointer. The item is passed as its base class
  // TCollectionItem, so the support has to be found from the object's real type.
  IRefCounted *NotKeyed = nullptr;
  EXPECT_TRUE(Supports(Items.Items(0), NotKeyed));
}

#include "JContnrsTest.moc"
