/*
 * Checks the rules that decide whether a property's value has to be stored. The tests first look
 * up the default text declared for a property, including defaults that a derived class inherits or
 * replaces. A table then changes one property of a new object per row and asks for the stored
 * verdict. The last test covers defaults and property names that do not fit, which raise an error
 * instead of giving a verdict.
 */
#include "TestClasses.h"

#include "platform/classes/PublishedProperty.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

TEST(PublishedProperty, DeclaredDefaultsAreInheritedAndOverridable) {
  EXPECT_EQ(PropertyDefault(&TStoredProps::staticMetaObject, "Left"), QStringLiteral("20"));
  // An empty declared default is still a default: the optional holds an empty string here, whereas
  // for Width below it holds nothing at all.
  EXPECT_EQ(PropertyDefault(&TStoredProps::staticMetaObject, "Anchors"), QString());
  EXPECT_FALSE(PropertyDefault(&TStoredProps::staticMetaObject, "Width").has_value());
  EXPECT_EQ(PropertyDefault(&TStoredProps::staticMetaObject, "Count"), QStringLiteral("0"));
  EXPECT_EQ(PropertyDefault(&TStoredPropsEx::staticMetaObject, "Count"), QStringLiteral("5"));
  EXPECT_EQ(PropertyDefault(&TStoredPropsEx::staticMetaObject, "Left"), QStringLiteral("20"));
}

TEST(PublishedProperty, StoredRules) {
  using P = TStoredProps;
  struct Case {
    const char *Name;
    const char *Property;
    std::function<void(P &)> Change;  // applied to a fresh object
    bool Stored;
  };
  // The "object set" row captures this by reference, so it has to outlive the loop.
  TPoint Target;
  // Where no default is declared, the type decides: an int such as Width is stored even untouched,
  // while a double or int64 at 0, an empty string, a nil object and an empty variant are not. A
  // stored method that returns true does not force storing, since MinValue at 0 is still left out.
  // A variant holding 0 or null is stored because it is no longer empty.
  const Case Cases[] = {
      {"enum at default", "Orientation", [](P &) {}, false},
      {"enum changed", "Orientation", [](P &O) { O.Orientation = P::poLandscape; }, true},
      {"set at default", "FrameKinds", [](P &) {}, false},
      {"set with one more element", "FrameKinds", [](P &O) { O.FrameKinds |= P::fkLeft; }, true},
      {"set emptied", "FrameKinds", [](P &O) { O.FrameKinds = {}; }, true},
      {"empty set default", "Anchors", [](P &) {}, false},
      {"empty set default, set not empty", "Anchors", [](P &O) { O.Anchors = P::fkRight; }, true},
      {"int at default", "Count", [](P &) {}, false},
      {"int changed", "Count", [](P &O) { O.Count = 1; }, true},
      {"int without default is always stored", "Width", [](P &) {}, true},
      {"bool default true", "Visible", [](P &) {}, false},
      {"bool changed", "Visible", [](P &O) { O.Visible = false; }, true},
      {"double default 20", "Left", [](P &) {}, false},
      {"double changed", "Left", [](P &O) { O.Left = 0; }, true},
      {"double without default at 0", "Height", [](P &) {}, false},
      {"double without default not 0", "Height", [](P &O) { O.Height = 0.5; }, true},
      {"string without default empty", "Caption", [](P &) {}, false},
      {"string without default set", "Caption", [](P &O) { O.Caption = QStringLiteral("x"); }, true},
      {"string at declared default", "Format", [](P &) {}, false},
      {"string emptied from default", "Format", [](P &O) { O.Format.clear(); }, true},
      {"stored method false", "MinValue", [](P &O) { O.MinValue = 3; }, false},
      {"stored method true, value not 0", "MinValue", [](P &O) { O.UseMinValue = true; O.MinValue = 3; }, true},
      {"stored method true, value 0", "MinValue", [](P &O) { O.UseMinValue = true; }, false},
      {"STORED false", "Secret", [](P &O) { O.Secret = 9; }, false},
      {"int64 without default at 0", "Big", [](P &) {}, false},
      {"int64 without default not 0", "Big", [](P &O) { O.Big = qint64(1) << 40; }, true},
      {"object nil", "Link", [](P &) {}, false},
      {"object set", "Link", [&Target](P &O) { O.Link = &Target; }, true},
      {"variant empty", "LastValue", [](P &) {}, false},
      {"variant set", "LastValue", [](P &O) { O.LastValue = 0; }, true},
      {"variant null", "LastValue", [](P &O) { O.LastValue = QVariant::fromValue(nullptr); }, true},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    P Object;
    C.Change(Object);
    EXPECT_EQ(IsStoredProperty(&Object, C.Property), C.Stored);
  }
}

TEST(PublishedProperty, RedeclaredDefaultAndComponentProperties) {
  TStoredPropsEx Ex;
  EXPECT_TRUE(IsStoredProperty(&Ex, "Count"));  // 0 is not the redeclared default 5
  Ex.Count = 5;
  EXPECT_FALSE(IsStoredProperty(&Ex, "Count"));

  TComponent C;
  C.SetName(QStringLiteral("Button1"));
  EXPECT_FALSE(IsStoredProperty(&C, "Name"));  // the name is written in the object header
  EXPECT_FALSE(IsStoredProperty(&C, "Tag"));
  C.SetTag(-1);
  EXPECT_TRUE(IsStoredProperty(&C, "Tag"));
}

TEST(PublishedProperty, MistakesInDeclarationsRaise) {
  TBadDefault Bad;
  try {
    IsStoredProperty(&Bad, "Orientation");
    FAIL() << "no exception";
  } catch (const EConvertError &E) {
    // The object is a TBadDefault, yet the message names TStoredProps: the class given is the
    // property's, not the object's.
    EXPECT_EQ(E.Message(), "Default \"poSideways\" of property TStoredProps.Orientation is not a value of its type");
  }
  TStoredProps Good;
  EXPECT_THROW(IsStoredProperty(&Good, "NoSuchProperty"), EConvertError);
  const QMetaProperty Visible = Good.metaObject()->property(Good.metaObject()->indexOfProperty("Visible"));
  EXPECT_THROW(PropertyDefaultValue(Visible, QStringLiteral("yes")), EConvertError);
  const QMetaProperty Kinds = Good.metaObject()->property(Good.metaObject()->indexOfProperty("FrameKinds"));
  // The names are separated by | and their bits combined: 0xA is 8 plus 2, one bit for each of the
  // two elements.
  EXPECT_EQ(PropertyDefaultValue(Kinds, QStringLiteral("fkTop|fkBottom")).toInt(), 0xA);
}
