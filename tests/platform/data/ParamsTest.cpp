// Parameters as collection items: published properties, stored rules, the
// item class chosen by the owner, copying.

#include "platform/classes/ListError.h"
#include "platform/classes/PublishedProperty.h"
#include "platform/data/Params.h"
#include "ParamsTestClasses.h"

#include <QMetaProperty>

namespace {

// Starts at the first property index of TPersistent, which leaves out objectName from QObject, and
// runs to the end so that inherited properties are listed before those of the class itself.
QStringList PublishedNames(const QObject &Object) {
  QStringList Names;
  const QMetaObject *Meta = Object.metaObject();
  for (int I = TPersistent::staticMetaObject.propertyOffset(); I < Meta->propertyCount(); ++I)
    Names << QString::fromLatin1(Meta->property(I).name());
  return Names;
}

TEST(TParam, PublishedPropertiesInOrderWithEnumNames) {
  TParam P;
  EXPECT_EQ(PublishedNames(P), (QStringList{u"DataType"_qs, u"Precision"_qs, u"NumericScale"_qs, u"Name"_qs,
                                            u"ParamType"_qs, u"Size"_qs, u"Value"_qs}));
  const QMetaObject *Meta = P.metaObject();
  const QMetaProperty DataType = Meta->property(Meta->indexOfProperty("DataType"));
  ASSERT_TRUE(DataType.isEnumType());
  EXPECT_STREQ(DataType.enumerator().valueToKey(ftFMTBcd), "ftFMTBcd");
  // Written through the meta-object system as a streaming reader would.
  ASSERT_TRUE(DataType.write(&P, QVariant::fromValue(ftLargeint)));
  EXPECT_EQ(P.DataType(), ftLargeint);
  EXPECT_EQ(DataType.read(&P).value<TFieldType>(), ftLargeint);
  const QMetaProperty ParamType = Meta->property(Meta->indexOfProperty("ParamType"));
  ASSERT_TRUE(ParamType.isEnumType());
  EXPECT_STREQ(ParamType.enumerator().valueToKey(ptInputOutput), "ptInputOutput");
  // For a name that is not a declared property, setProperty would add a dynamic one and return
  // false, so the assertion also proves that Value is declared.
  ASSERT_TRUE(P.setProperty("Value", QVariant(5)));
  EXPECT_EQ(P.Value(), Variant(5));
}

TEST(TParam, StoredRules) {
  TParam P;
  const struct {
    const char *Property;
    bool Stored;
  } Fresh[] = {{"DataType", true}, {"Precision", false}, {"NumericScale", false}, {"Name", false},
               {"ParamType", true}, {"Size", false},      {"Value", false}};
  // DataType and ParamType are stored even on a fresh parameter; the others only once something is
  // set.
  for (const auto &C : Fresh) {
    SCOPED_TRACE(C.Property);
    EXPECT_EQ(IsStoredProperty(&P, C.Property), C.Stored);
  }
  P.SetPrecision(10);
  P.SetNumericScale(2);
  P.SetSize(4);
  P.SetName(u"id"_qs);
  // Zero still counts as a stored value: what matters is that a value was set, not which one.
  P.SetValue(0);
  for (const char *Property : {"Precision", "NumericScale", "Size", "Name", "Value"}) {
    SCOPED_TRACE(Property);
    EXPECT_TRUE(IsStoredProperty(&P, Property));
  }
}

TEST(TParams, ItemClassFindAndAssign) {
  TParams Plain;
  TParam *A = Plain.CreateParam(ftInteger, u"Alpha"_qs, ptInput);
  A->SetValue(3);
  A->SetPrecision(9);
  Plain.CreateParam(ftString, u"beta"_qs);
  // Names are matched without regard to case. For an unknown name FindParam returns null, while
  // ParamByName throws.
  EXPECT_EQ(Plain.FindParam(u"ALPHA"_qs), A);
  EXPECT_EQ(Plain.FindParam(u"gamma"_qs), nullptr);
  EXPECT_THROW(Plain.ParamByName(u"gamma"_qs), EDatabaseError);
  // With two items the last index is 1, so 2 is the first one out of range.
  EXPECT_THROW(Plain.Items(2), EListError);
  EXPECT_EQ(A->DisplayName(), u"Alpha"_qs);
  EXPECT_EQ(A->GetNamePath(), u"TParams[0]"_qs);

  // The collection is told its item class, and Assign creates items of that class even though the
  // source holds plain TParam items.
  TParams Tagged(nullptr, TCollectionItemClass::Of<TTaggedParam>());
  Tagged.Assign(&Plain);
  ASSERT_EQ(Tagged.Count(), 2);
  ASSERT_NE(qobject_cast<TTaggedParam *>(Tagged[0]), nullptr);
  const TParam *Copy = Tagged[0];
  EXPECT_EQ(Copy->Name(), u"Alpha"_qs);
  EXPECT_EQ(Copy->DataType(), ftInteger);
  EXPECT_EQ(Copy->ParamType(), ptInput);
  EXPECT_EQ(Copy->Precision(), 9);
  EXPECT_EQ(Copy->Size(), 0); // copied over the class's own default
  EXPECT_EQ(Copy->Value(), Variant(3));
  EXPECT_TRUE(Copy->Bound());
  // The second parameter never had a value set, and the copy keeps that state.
  EXPECT_FALSE(Tagged[1]->Bound());

  // Deleting an item directly takes it out of its collection.
  delete Tagged[0];
  // Copy pointed at the deleted item and must not be read from here on; "beta" has moved down to
  // index 0.
  ASSERT_EQ(Tagged.Count(), 1);
  EXPECT_EQ(Tagged[0]->Name(), u"beta"_qs);
}

TEST(TParams, AssignValuesKeepsValuesOfNamesThatStay) {
  TParams Old, New;
  Old.CreateParam(ftInteger, u"a"_qs)->SetValue(1);
  Old.CreateParam(ftString, u"b"_qs);
  New.CreateParam(ftUnknown, u"A"_qs);
  New.CreateParam(ftUnknown, u"b"_qs);
  New.CreateParam(ftUnknown, u"c"_qs);
  New.AssignValues(Old);
  // Matching ignores case, so "A" takes the value of "a".
  EXPECT_EQ(New[0]->Value(), Variant(1));
  // An unbound match still passes on its data type without becoming bound; "c" has no match in Old
  // and stays as it was created.
  EXPECT_EQ(New[1]->DataType(), ftString);
  EXPECT_FALSE(New[1]->Bound());
  EXPECT_EQ(New[2]->DataType(), ftUnknown);
}

} // namespace
