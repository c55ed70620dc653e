// The preferences editor's values: what the value column shows by type, and what typing
// stores.

#include "UiTestSupport.h"

#include "framework/ui/E_Upodobania.h"
#include "platform/gui/Color.h"
#include "platform/rtl/DateTime.h"

class Preferences : public UiFixture {};

TEST_F(Preferences, DisplayTextByType) {
  const QString List = u"pierwszy\r\ndrugi\r\ntrzeci"_qs;
  // 13 December 2026 is a Sunday ("N" in the Polish short day names).
  const QString Date = u"46369.5"_qs;
  ASSERT_EQ(EncodeDate(2026, 12, 13), 46369);
  const struct {
    int Type;
    Variant Value;
    QString List;
    QString Shown;
  } Cases[] = {
      {3, Variant(u"1"_qs), List, u"drugi"_qs},
      {3, Variant(u"7"_qs), List, u"7"_qs},
      {3, Variant(u"1"_qs), QString(), u"1"_qs},
      {7, Variant(Date), {}, u"N 13 grudnia 2026"_qs},
      {277, Variant(Date), {}, u"N 13 grudnia 2026"_qs},
      {11, Variant(u"1"_qs), {}, u"Tak"_qs},
      {11, Variant(u"0"_qs), {}, u"Nie"_qs},
      {11, Variant(u"tak"_qs), {}, u"Nie"_qs},
      {256, Variant(u"Arial"_qs), u"Arial\r\nTahoma"_qs, u"Arial"_qs},
      {266, Variant(), {}, u"<Text>"_qs},
      {267, Variant(), {}, u"<Binarne>"_qs},
      {279, Variant(QString::number(clRed)), {}, u"Red"_qs},
      {279, Variant(QString::number(clBtnFace)), {}, u"BtnFace"_qs},
      {279, Variant(u"1193046"_qs), {}, u"Kolor zdefin.:$00123456"_qs},
      {279, Variant(u"-1"_qs), {}, u"nieokreślony"_qs},
      {279, Variant(u"czerwony"_qs), {}, u"(nie znany)"_qs},
      {367, Variant(u"x"_qs), {}, u"<Obiekt>"_qs},
      {468, Variant(u"x"_qs), {}, u"<Czcionka>"_qs},
      {472, Variant(u"x"_qs), {}, u"<Grafika>"_qs},
      {473, Variant(u"x"_qs), {}, u"<Ikona>"_qs},
      {474, Variant(u"x"_qs), {}, u"<Bitmapa>"_qs},
      {475, Variant(u"x"_qs), {}, u"<Metaplik>"_qs},
      {1, Variant(u"zwykły"_qs), {}, u"zwykły"_qs},
      {1, Null(), {}, u"(Pusty)"_qs},
      {279, Null(), {}, u"(Pusty)"_qs},
      {3, Null(), List, u"(Pusty)"_qs},
      {266, Null(), {}, u"<Text>"_qs},
      {267, Null(), {}, u"<Binarne>"_qs},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Type);
    EXPECT_EQ(PreferenceDisplayText(C.Type, C.Value, C.List), C.Shown);
  }
}

TEST_F(Preferences, TypedTextStoredByType) {
  const struct {
    int Type;
    QString Typed, List, Stored;
  } Cases[] = {
      {11, u"tak"_qs, {}, u"1"_qs},     {11, u"TaK!"_qs, {}, u"1"_qs},        {11, u"nie"_qs, {}, u"0"_qs},
      {11, u""_qs, {}, u"0"_qs},        {3, u"trzeci"_qs, u"pierwszy\r\ndrugi\r\ntrzeci"_qs, u"2"_qs},
      {3, u"inny"_qs, u"a\r\nb"_qs, u"inny"_qs},
      // The short date of the Polish settings.
      {7, u"2026-12-13"_qs, {}, u"46369"_qs}, {277, u"2026-12-13"_qs, {}, u"46369"_qs},
      {7, u"jutro"_qs, {}, u"jutro"_qs}, {1, u" tekst "_qs, {}, u" tekst "_qs},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Typed.toStdString());
    EXPECT_EQ(PreferenceInputValue(C.Type, C.Typed, C.List), C.Stored);
  }
}
