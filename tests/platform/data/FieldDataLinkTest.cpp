/*
 * Drives a field link over test data sets and counts its change callbacks: the link resolves its
 * field by name from the current source, reports changes of that field and follows the data set's
 * closing and reopening.
 */
#include "platform/data/TestDataSet.h"
#include "platform/data/FieldDataLink.h"

#include <gtest/gtest.h>

namespace {

// Two columns, two rows.
struct TCities {
  TTestDataSet DS;
  TDataSource Source;
  TCities() {
    DS.FieldDefs().Add(u"City"_qs, ftWideString, 20);
    DS.FieldDefs().Add(u"People"_qs, ftInteger);
    DS.Open();
    DS.AppendRecord({Variant(u"Kraków"_qs), Variant(800)});
    DS.AppendRecord({Variant(u"Gdańsk"_qs), Variant(470)});
    // Appending leaves the cursor on the last row, while the test expects to start on Kraków.
    DS.First();
    Source.SetDataSet(&DS);
  }
};

} // namespace

TEST(FieldDataLink, FindsItsFieldAndReportsItsChanges) {
  TCities A;
  TFieldDataLink Link;
  int Changes = 0;
  Link.OnDataChange = [&] { ++Changes; };
  // Lower case on purpose: the column is City, and the lookup ignores case.
  Link.SetFieldName(u"city"_qs);
  EXPECT_EQ(Link.Field(), nullptr) << "no data source yet";
  Link.SetDataSource(&A.Source);
  ASSERT_NE(Link.Field(), nullptr);
  EXPECT_EQ(Link.Field()->AsString(), u"Kraków"_qs);

  Changes = 0;
  A.DS.Next();
  EXPECT_GT(Changes, 0) << "scrolling";
  A.DS.Edit();
  // Cleared after Edit so that only the field writes below are counted.
  Changes = 0;
  A.DS.FieldByName(u"People"_qs)->SetAsInteger(1);
  EXPECT_EQ(Changes, 0) << "another field";
  A.DS.FieldByName(u"City"_qs)->SetAsString(u"Gdynia"_qs);
  EXPECT_EQ(Changes, 1);
  A.DS.Post();

  // Another active source: the field is the other data set's.
  TCities B;
  Link.SetDataSource(&B.Source);
  ASSERT_NE(Link.Field(), nullptr);
  EXPECT_EQ(Link.Field()->DataSet(), &B.DS);
  Link.SetFieldName(u"Missing"_qs);
  EXPECT_EQ(Link.Field(), nullptr);
  Link.SetFieldName(u"City"_qs);
  B.DS.Close();
  EXPECT_EQ(Link.Field(), nullptr) << "a closed data set has no fields to show";
  // The link finds its field again without SetFieldName being repeated.
  B.DS.Open();
  EXPECT_NE(Link.Field(), nullptr);
}
