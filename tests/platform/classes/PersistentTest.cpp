/*
 * Checks how persistent objects copy into each other, how they build the path that names them, and
 * how they offer extra values to a filer. The assignment test runs a table over objects that keep
 * their state from row to row, while the path test builds a small owner tree. The last test writes
 * a value through one recorded callback and reads it into a second object through another.
 */
#include "TestClasses.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

TEST(Persistent, AssignCopiesThroughAssignOrAssignToElseRaises) {
  TPoint Source, Dest;
  Source.X = 3;
  Source.Y = 4;
  TPolarPoint Polar;
  Polar.Radius = 7;
  TStoredProps Unrelated;

  struct Case {
    const char *Name;
    TPersistent *Dest, *Source;
    QString Error;  // empty: success
    int X, Y;       // Dest's values afterwards (TPoint destinations)
  };
  // The rows run in order on one shared Dest: the first leaves 3 and 4, the second puts Polar's
  // Radius 7 in X and 0 in Y, and the failing rows must leave that 7 and 0 alone.
  const Case Cases[] = {
      {"same class", &Dest, &Source, {}, 3, 4},
      {"source knows the destination", &Dest, &Polar, {}, 7, 0},
      {"nobody knows the other", &Dest, &Unrelated, "Cannot assign a TStoredProps to a TPoint", 7, 0},
      {"nil source", &Dest, nullptr, "Cannot assign a nil to a TPoint", 7, 0},
      {"destination without Assign", &Unrelated, &Source, "Cannot assign a TPoint to a TStoredProps", 0, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    try {
      C.Dest->Assign(C.Source);
      EXPECT_TRUE(C.Error.isEmpty());
    } catch (const EConvertError &E) {
      EXPECT_EQ(E.Message(), C.Error);
    }
    if (C.Dest == &Dest) {
      EXPECT_EQ(Dest.X, C.X);
      EXPECT_EQ(Dest.Y, C.Y);
    }
  }
}

TEST(Persistent, NamePathFollowsOwners) {
  TComponent Form;
  Form.SetName(QStringLiteral("Form1"));
  auto *Owner = new TCollectionOwner(&Form);
  Owner->SetName(QStringLiteral("Cube1"));
  Owner->Items()->Add();
  TCollectionItem *Second = Owner->Items()->Add();
  TTestCollection Loose;
  TTestCollection Unpublished(Owner);  // owned, but no property of the owner holds it
  TCollectionItem *LooseItem = Loose.Add();
  TOtherItem Orphan(nullptr);

  EXPECT_EQ(Form.GetNamePath(), "Form1");
  EXPECT_EQ(Owner->GetNamePath(), "Cube1");  // a component's path is its name alone
  EXPECT_EQ(Owner->Items()->GetNamePath(), "Cube1.Items");
  EXPECT_EQ(Second->GetNamePath(), "Cube1.Items[1]");
  // With no owner to lead the path, the class name takes its place, and the index is still added.
  EXPECT_EQ(LooseItem->GetNamePath(), "TTestCollection[0]");
  EXPECT_EQ(Unpublished.GetNamePath(), "TTestCollection");
  EXPECT_EQ(Orphan.GetNamePath(), "TOtherItem");
  EXPECT_EQ(TPoint().GetNamePath(), "TPoint");
}

TEST(Persistent, DefinePropertiesRegistersCustomValuesWithTheFiler) {
  TCubeLike Cube;
  TRecordingFiler Empty;
  Cube.DefineProperties(Empty);
  ASSERT_EQ(Empty.Definitions.size(), 2u);
  EXPECT_EQ(Empty.Definitions[0].Name, "VarFields");
  EXPECT_FALSE(Empty.Definitions[0].Binary);
  EXPECT_FALSE(Empty.Definitions[0].HasData);
  EXPECT_EQ(Empty.Definitions[1].Name, "Blob");
  EXPECT_TRUE(Empty.Definitions[1].Binary);
  EXPECT_FALSE(Empty.Definitions[1].HasData);

  Cube.VarFields = QStringLiteral("Region;Year");
  // The length is passed because the first byte is zero, which would end a plain C string at once.
  Cube.Blob = QByteArray("\x00\x01\xff", 3);
  TRecordingFiler Writer;
  Cube.DefineProperties(Writer);
  EXPECT_TRUE(Writer.Definitions[0].HasData);
  ASSERT_TRUE(Writer.Definitions[1].HasData);
  TMemoryStream Stream;
  Writer.Definitions[1].WriteBinary(Stream);
  EXPECT_EQ(Stream.ToBytes(), Cube.Blob);

  TCubeLike Copy;
  TRecordingFiler Reader;
  Copy.DefineProperties(Reader);
  // Writing left the position at the end, so without the rewind the read would start after the
  // three bytes.
  Stream.SetPosition(0);
  Reader.Definitions[1].ReadBinary(Stream);
  EXPECT_EQ(Copy.Blob, Cube.Blob);
}
