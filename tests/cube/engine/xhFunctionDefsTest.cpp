/*
 * Checks the lists of aggregate functions and sub-functions: their standard items, their limits,
 * copying, and their binary form. An item's place in the list ties it to its function, so standard
 * items come first and custom ones follow. The function list starts empty until EnsureItems or a
 * load fills it, whereas the sub-function list is filled on construction. Saving appends at the
 * stream's position, so a test has to rewind before it loads.
 */
#include "cube/engine/xhFunctionDefs.h"

#include "cube/engine/xhStream.h"
#include "platform/classes/PublishedProperty.h"

namespace {

// Leaves the stream rewound, which lets a load follow directly.
QByteArray Bytes(TMemoryStream &Stream) {
  QByteArray Data(int(Stream.Size()), '\0');
  Stream.SetPosition(0);
  Stream.ReadBuffer(Data.data(), Data.size());
  Stream.SetPosition(0);
  return Data;
}

TEST(FunctionDefsTest, StandardItemsAndLimits) {
  TFunctionDefs Defs(nullptr);
  EXPECT_EQ(Defs.Count(), 0);
  Defs.EnsureItems();
  // The 11 standard items sit at the index of their function type, with stMedian last at 10.
  ASSERT_EQ(Defs.Count(), 11);
  EXPECT_EQ(Defs.Items(0)->DisplayName(), "Sum");
  EXPECT_EQ(Defs.Items(6)->DisplayName(), "Standard deviation");
  EXPECT_TRUE(Defs.Items(10)->UserAllowed());
  EXPECT_EQ(Defs.Items(10)->FunctionType(), stMedian);
  EXPECT_EQ(Defs.FindByFunction(stMedian), Defs.Items(10));
  EXPECT_EQ(Defs.FindByFunction(stCustom1), nullptr);
  EXPECT_FALSE(IsStoredProperty(Defs.Items(0), "FunctionType"));

  // The first item past the standard ones takes stCustom1 and, unlike them, starts out not allowed
  // to the user.
  TFunctionDef *Custom = Defs.Add();
  EXPECT_EQ(Custom->FunctionType(), stCustom1);
  EXPECT_FALSE(Custom->UserAllowed());
  EXPECT_EQ(Custom->DisplayName(), "Custom aggregate function");
  // 11 standard and 5 custom items make the limit of 16.
  while (Defs.Count() < 16)
    Defs.Add();
  try {
    Defs.Add();
    // Without this line a missing exception would pass unnoticed.
    FAIL() << "no error";
  } catch (const Exception &E) {
    EXPECT_EQ(E.Message(), "Too many calculated functions");
  }
  // The refused Add must not leave an extra item behind.
  EXPECT_EQ(Defs.Count(), 16);

  TSubFunctionDefs Subs(nullptr);
  ASSERT_EQ(Subs.Count(), 9);
  EXPECT_EQ(Subs.Items(3)->DisplayName(), "% ROW");
  EXPECT_EQ(Subs.Items(8)->SubFunction(), sstCumulativeSumByCol);
  TSubFunctionDef *SubCustom = Subs.Add();
  EXPECT_FALSE(SubCustom->UserAllowed());
  EXPECT_EQ(SubCustom->DisplayName(), "Custom sub-function");
  // Here the limit is 14: 9 standard items and 5 custom ones.
  while (Subs.Count() < 14)
    Subs.Add();
  try {
    Subs.Add();
    FAIL() << "no error";
  } catch (const Exception &E) {
    EXPECT_EQ(E.Message(), "Too many calculated sub-functions");
  }
}

TEST(FunctionDefsTest, AssignCopiesNamesPermissionsAndCount) {
  TFunctionDefs Source(nullptr), Target(nullptr);
  Source.EnsureItems();
  Source.Items(2)->SetDisplayName("Mean");
  Source.Items(3)->SetUserAllowed(false);
  // The target starts with more items than the source, so Assign has to shrink it from 14 to 11.
  // The second Assign has to grow it to 12.
  for (int I = 0; I < 14; ++I)
    Target.Add();
  Target.Assign(&Source);
  ASSERT_EQ(Target.Count(), 11);
  EXPECT_EQ(Target.Items(2)->DisplayName(), "Mean");
  EXPECT_FALSE(Target.Items(3)->UserAllowed());
  Source.Add()->SetDisplayName("Mode");
  Target.Assign(&Source);
  EXPECT_EQ(Target.Items(11)->DisplayName(), "Mode");

  TSubFunctionDefs SubSource(nullptr), SubTarget(nullptr);
  SubSource.Items(0)->SetDisplayName("Value");
  SubSource.Add()->SetUserAllowed(true);
  SubTarget.Assign(&SubSource);
  ASSERT_EQ(SubTarget.Count(), 10);
  EXPECT_EQ(SubTarget.Items(0)->DisplayName(), "Value");
  EXPECT_TRUE(SubTarget.Items(9)->UserAllowed());
}

TEST(FunctionDefsTest, StreamRoundTripAndBytes) {
  TFunctionDefs Defs(nullptr);
  Defs.EnsureItems();
  Defs.Items(0)->SetDisplayName("Suma");
  Defs.Items(4)->SetUserAllowed(false);
  TMemoryStream Stream;
  SaveFunctionDefs(Stream, &Defs);
  // The size is computed apart from the writing, so a change to the layout has to be made in both
  // places.
  EXPECT_EQ(Stream.Size(), FunctionDefsStreamSize(&Defs));
  // Tags are written low byte first, so 0x1500 appears as 00 15. The name is its length, 4,
  // followed by two bytes for each character.
  const QByteArray Data = Bytes(Stream);
  // Begin, count 11, items marker, then the first item: begin, name "Suma", allowed, end.
  EXPECT_EQ(Data.left(30), QByteArray::fromHex("0015" "0115" "040b" "0215"
                                                "0014" "0114" "11" "04000000" "530075006d006100" "0214" "09" "ff14"));
  EXPECT_EQ(Data.right(2), QByteArray::fromHex("ff15"));

  TFunctionDefs Loaded(nullptr);
  LoadFunctionDefs(Stream, &Loaded);
  ASSERT_EQ(Loaded.Count(), 11);
  for (int I = 0; I < 11; ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(Loaded.Items(I)->DisplayName(), Defs.Items(I)->DisplayName());
    EXPECT_EQ(Loaded.Items(I)->UserAllowed(), Defs.Items(I)->UserAllowed());
  }
  // The load must consume exactly what was saved, so that data after the list could still be read.
  EXPECT_EQ(Stream.Position(), Stream.Size());

  TSubFunctionDefs Subs(nullptr);
  Subs.Add()->SetDisplayName("Udział");
  TMemoryStream SubStream;
  SaveSubFunctionDefs(SubStream, &Subs);
  EXPECT_EQ(SubStream.Size(), SubFunctionDefsStreamSize(&Subs));
  // The sub-function list opens with a tag of its own, 0x1700 instead of 0x1500.
  EXPECT_EQ(Bytes(SubStream).left(2), QByteArray::fromHex("0017"));
  TSubFunctionDefs SubLoaded(nullptr);
  SubStream.SetPosition(0);
  LoadSubFunctionDefs(SubStream, &SubLoaded);
  ASSERT_EQ(SubLoaded.Count(), 10);
  EXPECT_EQ(SubLoaded.Items(9)->DisplayName(), "Udział");
  EXPECT_FALSE(SubLoaded.Items(9)->UserAllowed());
}

TEST(FunctionDefsTest, EmptyListWritesNothing) {
  TFunctionDefs Defs(nullptr);
  TMemoryStream Stream;
  // Not even the begin tag is written, and the computed size has to agree.
  SaveFunctionDefs(Stream, &Defs);
  EXPECT_EQ(Stream.Size(), 0);
  EXPECT_EQ(FunctionDefsStreamSize(&Defs), 0);
}

// A short list written elsewhere still leaves every standard definition in place.
TEST(FunctionDefsTest, LoadedListHoldsTheStandardItems) {
  TFunctionDefs Short(nullptr);
  // Saved items are matched by place: "Total" replaces the name of item 0, and the load adds the
  // standard items from index 2 up to 10.
  Short.Add()->SetDisplayName("Total");
  Short.Add();
  TMemoryStream Stream;
  SaveFunctionDefs(Stream, &Short);
  Stream.SetPosition(0);
  TFunctionDefs Loaded(nullptr);
  LoadFunctionDefs(Stream, &Loaded);
  ASSERT_EQ(Loaded.Count(), 11);
  EXPECT_EQ(Loaded.Items(0)->DisplayName(), "Total");
  EXPECT_EQ(Loaded.Items(10)->DisplayName(), "Median");
}

TEST(FunctionDefsTest, DamagedCountIsAFormatError) {
  TMemoryStream Stream;
  WriteTag(Stream, 0x1500);
  WriteTag(Stream, 0x1501);
  // One more than the 16 items a list can hold. The header is otherwise well formed, and the
  // failure must be reported as a stream error, not as the message Add gives.
  WriteInteger(Stream, 17);
  WriteTag(Stream, 0x1502);
  Stream.SetPosition(0);
  TFunctionDefs Loaded(nullptr);
  try {
    LoadFunctionDefs(Stream, &Loaded);
    FAIL() << "no error";
  } catch (const EStreamError &E) {
    EXPECT_EQ(E.Message(), "Invalid stream format");
  }
}

} // namespace
