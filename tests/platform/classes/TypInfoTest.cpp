/*
 * Checks the reflection layer over Q_PROPERTY: how a declared type and its class infos become a
 * TPropInfo, and how values are then read, written, named and judged stored through it. The tests
 * look a property up with Prop, act through the typed accessors and compare against the object's
 * public fields, which bypass that layer. The last test carries a redeclared property through
 * object text and back.
 */
#include "TestClasses.h"
#include "TextClasses.h"

#include "platform/classes/PublishedProperty.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

// Throws with the name when the property is missing, so a misspelling does not end in a null
// dereference. Callers keep the reference across later calls, so the information must outlive the
// lookup.
const TPropInfo &Prop(const QObject &O, const char *Name) {
  const TPropInfo *Info = GetPropInfo(&O, QString::fromLatin1(Name));
  if (!Info)
    throw Exception(QStringLiteral("no property ") + QLatin1String(Name));
  return *Info;
}

} // namespace

TEST(TypInfo, KindsFollowTheDeclaredType) {
  TTextAll All;
  // Float is set just for Float kinds and Class just for Class kinds. A bool counts as an
  // enumeration, and Scale and Stamp share a C++ type but differ in their float type.
  struct Case {
    const char *Name;
    TTypeKind Kind;
    TFloatType Float;
    TClassKind Class;
  } Cases[] = {
      {"Tag", TTypeKind::Integer, TFloatType::None, TClassKind::None},
      {"Big", TTypeKind::Int64, TFloatType::None, TClassKind::None},
      {"Separator", TTypeKind::Char, TFloatType::None, TClassKind::None},
      {"Enabled", TTypeKind::Enumeration, TFloatType::None, TClassKind::None},
      {"Align", TTypeKind::Enumeration, TFloatType::None, TClassKind::None},
      {"Ratio", TTypeKind::Float, TFloatType::Single, TClassKind::None},
      {"Scale", TTypeKind::Float, TFloatType::Double, TClassKind::None},
      {"Price", TTypeKind::Float, TFloatType::Currency, TClassKind::None},
      {"Stamp", TTypeKind::Float, TFloatType::DateTime, TClassKind::None},
      {"Caption", TTypeKind::String, TFloatType::None, TClassKind::None},
      {"Options", TTypeKind::Set, TFloatType::None, TClassKind::None},
      {"Value", TTypeKind::Variant, TFloatType::None, TClassKind::None},
      {"Lines", TTypeKind::Class, TFloatType::None, TClassKind::StringList},
      {"Font", TTypeKind::Class, TFloatType::None, TClassKind::Persistent},
      {"Columns", TTypeKind::Class, TFloatType::None, TClassKind::Collection},
      {"Link", TTypeKind::Class, TFloatType::None, TClassKind::Component},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const TPropInfo &Info = Prop(All, C.Name);
    EXPECT_EQ(Info.Kind, C.Kind);
    EXPECT_EQ(Info.FloatType, C.Float);
    EXPECT_EQ(Info.ClassKind, C.Class);
  }
  TTextControl Control;
  const TPropInfo &Shape = Prop(Control, "Shape");
  EXPECT_EQ(Shape.Kind, TTypeKind::Enumeration) << "the namespace's enumerator is found by the type's name";
  EXPECT_EQ(GetEnumName(Shape, shCircle), "shCircle");
  // The declared default "0" is shSquare, the initial value, so nothing needs storing until the
  // shape becomes shCircle, which is 1.
  EXPECT_FALSE(IsStoredProperty(&Control, "Shape"));
  Control.Shape = shCircle;
  EXPECT_TRUE(IsStoredProperty(&Control, "Shape"));
  // Declaration order, ancestors first; Name is QObject's objectName, not a published property.
  const std::vector<TPropInfo> &All1 = GetPropInfos(&TTextAll::staticMetaObject);
  // An assertion, because indexing a shorter list below would run past its end.
  ASSERT_GE(All1.size(), 3u);
  EXPECT_EQ(All1[0].Name, "Name");
  EXPECT_EQ(All1[1].Name, "Tag");
  EXPECT_EQ(All1[2].Name, "Count");
}

TEST(TypInfo, PropInfoListIsSortedAndFindsIgnoringCase) {
  TTextFont Font;
  const TPropInfoList List(&Font, TTypeKinds::Properties());
  QStringList Names;
  for (int I = 0; I < List.Count(); ++I)
    Names << List.Items(I)->Name;
  EXPECT_EQ(Names, QStringList({"Color", "Name", "Size", "Style"}));
  // Has to stop the test on failure, since the next line dereferences the result.
  ASSERT_NE(List.Find(u"sTyLe"), nullptr);
  EXPECT_EQ(List.Find(u"sTyLe")->Name, "Style");
  EXPECT_EQ(List.Find(u"Colour"), nullptr);
  // Color and Size are the font's two int properties.
  EXPECT_EQ(TPropInfoList(&Font, {TTypeKind::Integer}).Count(), 2);
  // A null object gives an empty list rather than an error.
  EXPECT_EQ(TPropInfoList(nullptr, TTypeKinds::Properties()).Count(), 0);
}

TEST(TypInfo, TypedAccessRoundTrips) {
  TTextAll All;
  SetOrdProp(&All, Prop(All, "Align"), TTextAll::alRight);
  EXPECT_EQ(All.Align, TTextAll::alRight);
  SetOrdProp(&All, Prop(All, "Separator"), u'x');
  EXPECT_EQ(All.Separator, QChar(u'x'));
  // The scaled value counts ten-thousandths, so 123456 reads back as 12.3456.
  SetCurrencyProp(&All, Prop(All, "Price"), Currency::FromScaled(123456));
  EXPECT_EQ(All.Price.Scaled, 123456);
  EXPECT_DOUBLE_EQ(GetFloatProp(&All, Prop(All, "Price")), 12.3456);
  // 0.25 is a power of two and passes through float without rounding, so the exact comparison
  // holds.
  SetFloatProp(&All, Prop(All, "Ratio"), 0.25);
  EXPECT_EQ(All.Ratio, 0.25f);
  SetStringsProp(&All, Prop(All, "Lines"), {"a", "b"});
  EXPECT_EQ(All.Lines, QStringList({"a", "b"}));
  SetVariantProp(&All, Prop(All, "Value"), QVariant(QStringLiteral("v")));
  EXPECT_EQ(All.Value, QVariant(QStringLiteral("v")));
  TComponent Other;
  SetObjectProp(&All, Prop(All, "Link"), &Other);
  EXPECT_EQ(All.Link, &Other);
  TTextFont NotAComponent;
  // A font is a TPersistent but not a TComponent, so the declared pointer type refuses it.
  EXPECT_THROW(SetObjectProp(&All, Prop(All, "Link"), &NotAComponent), EConvertError);
  // A Char property takes a single character.
  EXPECT_THROW(SetStrProp(&All, Prop(All, "Separator"), QStringLiteral("ab")), EConvertError);
}

TEST(TypInfo, EnumerationsAndSetsByText) {
  TTextAll All;
  const TPropInfo &Align = Prop(All, "Align");
  EXPECT_TRUE(SetEnumProp(&All, Align, u" ALRIGHT "));
  EXPECT_EQ(GetEnumProp(&All, Align), "alRight");
  // An unknown name is reported by the result and leaves the earlier value in place. Case and
  // surrounding blanks did not matter above.
  EXPECT_FALSE(SetEnumProp(&All, Align, u"alMiddle"));
  EXPECT_EQ(All.Align, TTextAll::alRight);
  const TPropInfo &Enabled = Prop(All, "Enabled");
  EXPECT_TRUE(SetEnumProp(&All, Enabled, u"false"));
  // The name comes back as "False" although "false" was given.
  EXPECT_EQ(GetEnumProp(&All, Enabled), "False");

  const TPropInfo &Options = Prop(All, "Options");
  // Unlike a single enumeration, a set skips a name it does not know, here opNone. Reading back
  // follows the declared order, opFirst before opThird, not the order of the text.
  SetSetProp(&All, Options, u"[ opThird ,opFirst, opNone]");
  EXPECT_EQ(All.Options, TTextAll::TOptions(TTextAll::opFirst | TTextAll::opThird));
  EXPECT_EQ(GetSetProp(&All, Options), "[opFirst,opThird]");
  SetSetProp(&All, Options, u"[]");
  EXPECT_EQ(GetSetProp(&All, Options), "[]");
}

TEST(TypInfo, IdentifierMapsNameIntegers) {
  // The colour names must be registered before the lookups below can find them.
  RegisterTextClasses();
  TTextFont Font;
  const TPropInfo &Color = Prop(Font, "Color");
  QString Ident;
  EXPECT_TRUE(IntToIdent(Color, 0xFF, Ident));
  EXPECT_EQ(Ident, "clRed");
  // TestColors has no entry for 0x123456.
  EXPECT_FALSE(IntToIdent(Color, 0x123456, Ident));
  int Value = 0;
  EXPECT_TRUE(IdentToInt(Color, u"CLWHITE", Value));
  EXPECT_EQ(Value, 0xFFFFFF);
  EXPECT_FALSE(IdentToInt(Prop(Font, "Size"), u"clRed", Value)) << "only properties of the type have names";
}

TEST(TypInfo, StoredSpecifierIgnoresTheValue) {
  TStoredProps Props;
  // An unchanged value is not stored, but its specifier admits it.
  EXPECT_FALSE(IsStoredProperty(&Props, "Visible"));
  EXPECT_TRUE(IsStoredSpecifier(&Props, Props.metaObject()->property(Props.metaObject()->indexOfProperty("Visible"))));
  const QMetaProperty Secret = Props.metaObject()->property(Props.metaObject()->indexOfProperty("Secret"));
  EXPECT_FALSE(IsStoredSpecifier(&Props, Secret));
  const QMetaProperty Min = Props.metaObject()->property(Props.metaObject()->indexOfProperty("MinValue"));
  EXPECT_FALSE(IsStoredSpecifier(&Props, Min));
  // The answer comes from calling IsMinValueStored on the object, so the same QMetaProperty gives
  // another result once the flag changes.
  Props.UseMinValue = true;
  EXPECT_TRUE(IsStoredSpecifier(&Props, Min));
}

TEST(TypInfo, RedeclaredPropertyKeepsItsPlaceWithTheDescendantsAccessors) {
  QStringList Names;
  for (const TPropInfo &Info : GetPropInfos(&TCaptionHeld::staticMetaObject))
    Names << Info.Name;
  // Caption appears once, before Width, where the base declared it, although the descendant
  // declares it again beside Height.
  EXPECT_EQ(Names, QStringList({"Name", "Tag", "Caption", "Width", "Height"}));

  TCaptionHeld Held;
  Held.SetName(u"Held"_qs);
  SetStrProp(&Held, Prop(Held, "Caption"), u"nowy"_qs);
  EXPECT_EQ(Held.HeldCaption, "nowy");
  // The write went through the descendant's setter alone.
  EXPECT_TRUE(Held.BaseCaption.isEmpty());
  Held.Width = 3;
  Held.Height = 4;
  // Written at the ancestor's place by the descendant's stored rule; read back the same way.
  const QString Text = ComponentToText(&Held);
  // The base's STORED false would have kept Caption out of the text; the redeclaration lifts that.
  EXPECT_EQ(Text, u"object Held: TCaptionHeld\r\n  Caption = 'nowy'\r\n  Width = 3\r\n  Height = 4\r\nend\r\n"_qs);
  TCaptionHeld Copy;
  TextToComponent(Text, &Copy);
  EXPECT_EQ(Copy.HeldCaption, "nowy");
  EXPECT_TRUE(Copy.BaseCaption.isEmpty());
  EXPECT_EQ(Copy.Height, 4);
}
