/*
 * Checks how a collection numbers, orders and reports its items. The tests act on a
 * TTestCollection whose Log gathers each notification as a short mark: + for an added ID, - and x
 * for one leaving, U with an ID for one changed item, U* for the whole collection. Joined reads
 * and empties that log, so each expectation covers just the calls since the last one. Ids gives
 * the order by ID, which shows moves that a count would miss.
 */
#include "TestClasses.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

QString Ids(const TCollection &C) {
  QStringList L;
  for (int I = 0; I < C.Count(); ++I)
    L.append(QString::number(C.Items(I)->ID()));
  return L.join(QLatin1Char(' '));
}

QString Joined(QStringList &Log) {
  const QString Result = Log.join(QLatin1Char(' '));
  Log.clear();
  return Result;
}

} // namespace

TEST(Collection, AddInsertDeleteMoveKeepIdsAndNotify) {
  TTestCollection C;
  C.Add();
  C.Add();
  C.Add();
  EXPECT_EQ(Joined(C.Log), "+0 U* +1 U* +2 U*");
  TCollectionItem *Inserted = C.Insert(0);
  EXPECT_EQ(Inserted->ID(), 3);
  EXPECT_EQ(Inserted->Index(), 0);
  EXPECT_EQ(Ids(C), "3 0 1 2");
  EXPECT_EQ(Joined(C.Log), "+3 U* U*");

  // Index 1 of "3 0 1 2" holds ID 0, so the marks name 0 and not the index.
  C.Delete(1);
  EXPECT_EQ(Joined(C.Log), "-0 x0 U*");
  EXPECT_EQ(C.Add()->ID(), 4);  // IDs are never reused
  EXPECT_EQ(C.FindItemID(0), nullptr);
  EXPECT_EQ(C.FindItemID(4), C.Items(3));
  C.Log.clear();

  C.Items(3)->SetIndex(0);
  EXPECT_EQ(Ids(C), "4 3 1 2");
  C.Items(0)->SetIndex(0);  // no move, no change
  EXPECT_EQ(Joined(C.Log), "U*");

  // Only x3 is logged here, while Delete logs both - and x for the item.
  delete C.Items(1);  // an item freed directly leaves its collection
  EXPECT_EQ(Ids(C), "4 1 2");
  EXPECT_EQ(Joined(C.Log), "x3 U*");

  // Clear removes from the last item to the first, so "4 1 2" goes as 2, 1, 4, with a single U* at
  // the end. The ID counter is not reset: the next item gets 5.
  C.Clear();
  EXPECT_EQ(C.Count(), 0);
  EXPECT_EQ(Joined(C.Log), "-2 x2 -1 x1 -4 x4 U*");
  EXPECT_EQ(C.Add()->ID(), 5);
}

TEST(Collection, BadIndexesRaiseAndChangeNothing) {
  TTestCollection C;
  C.Add();
  C.Add();
  struct Case {
    const char *Name;
    std::function<void()> Call;
    int Index;
  };
  const Case Cases[] = {
      {"Items below", [&] { C.Items(-1); }, -1},
      {"Items at Count", [&] { C.Items(2); }, 2},
      {"Delete at Count", [&] { C.Delete(2); }, 2},
      {"Insert beyond Count", [&] { C.Insert(3); }, 3},
      {"Insert below", [&] { C.Insert(-1); }, -1},
      {"SetIndex at Count", [&] { C.Items(0)->SetIndex(2); }, 2},
  };
  for (const Case &K : Cases) {
    SCOPED_TRACE(K.Name);
    C.Log.clear();
    try {
      K.Call();
      ADD_FAILURE() << "no exception";
    } catch (const EListError &E) {
      EXPECT_EQ(E.Message(), QStringLiteral("List index out of bounds (%1)").arg(K.Index));
    }
    // All cases share one collection, so a call that changed it before raising would also spoil
    // the cases after it.
    EXPECT_EQ(Ids(C), "0 1");
    EXPECT_TRUE(C.Log.isEmpty());
  }
  EXPECT_EQ(C.Insert(2)->Index(), 2);  // inserting at Count appends
}

TEST(Collection, UpdateBracketsNestAndReportOnceAtTheEnd) {
  TTestCollection C;
  auto *Item = qobject_cast<TTestItem *>(C.Add());
  C.Log.clear();
  Item->Changed(false);
  Item->Changed(true);
  Item->SetDisplayName(QStringLiteral("x"));
  EXPECT_EQ(Joined(C.Log), "U0 U* U0");

  // Inside the bracket the added item is still reported at once (+1), but changes wait for the
  // outermost EndUpdate. Even the single-item change, U0 outside a bracket, is merged into one U*.
  C.BeginUpdate();
  C.BeginUpdate();
  C.Add();
  Item->Changed(false);
  Item->SetIndex(1);
  C.EndUpdate();
  EXPECT_EQ(Joined(C.Log), "+1");
  C.EndUpdate();
  EXPECT_EQ(Joined(C.Log), "U*");
  EXPECT_EQ(C.UpdateCount(), 0);
}

TEST(Collection, AssignCopiesItemsOfItsOwnClass) {
  TTestCollection Source;
  for (int V : {10, 20, 30})
    Source.Item(Source.Add()->Index())->Value = V;
  TTestCollection Dest;
  Dest.Add();
  Dest.Log.clear();
  Dest.Assign(&Source);
  ASSERT_EQ(Dest.Count(), 3);
  EXPECT_EQ(Dest.Item(2)->Value, 30);
  // Dest's old item had ID 0; the copies take Dest's next IDs and not those of Source, 0 1 2.
  EXPECT_EQ(Ids(Dest), "1 2 3");
  EXPECT_EQ(Joined(Dest.Log), "-0 x0 +1 +2 +3 U*");

  Dest.Assign(&Dest);  // assigning to itself keeps the items
  EXPECT_EQ(Dest.Count(), 3);

  TTestCollection Others(nullptr, TCollectionItemClass::Of<TOtherItem>());
  Others.Add();
  try {
    Dest.Assign(&Others);
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError &E) {
    EXPECT_EQ(E.Message(), "Cannot assign a TOtherItem to a TTestItem");
  }
  EXPECT_EQ(Dest.UpdateCount(), 0);  // the bracket is closed after the failure

  TPoint Point;
  EXPECT_THROW(Dest.Assign(&Point), EConvertError);
}

TEST(Collection, ItemsKnowTheirCollectionAndOwner) {
  TCollectionOwner Owner;
  TCollectionItem *Item = Owner.Items()->Add();
  EXPECT_EQ(Item->Collection(), Owner.Items());
  EXPECT_EQ(Item->GetOwner(), Owner.Items());
  EXPECT_EQ(Owner.Items()->GetOwner(), &Owner);
  EXPECT_EQ(Item->DisplayName(), "TTestItem");
  // An item is tied to its collection through Collection and GetOwner, not through the QObject
  // parent.
  EXPECT_EQ(Item->parent(), nullptr);
  EXPECT_EQ(Owner.Items()->ItemClass().Meta, &TTestItem::staticMetaObject);
}
