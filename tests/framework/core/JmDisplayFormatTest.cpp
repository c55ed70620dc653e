/*
 * Checks how numeric values are turned into text with a unit and read back, through a calculator
 * that owns a table of units for one quantity. Choosing the quantity fills the table, the output
 * and input units are then picked by name, and the table formats or parses values held in the base
 * unit, such as metres or kilograms. The parameterised tests run under each supplied set of format
 * settings, since separators change the text. The others cover unit selection, rebuilding the
 * table, creation and copying of calculators, and the date and template routines.
 */
#include "framework/core/JmDisplayFormat.h"

#include "CoreTestSupport.h"

namespace {

// FScope is a fixture member, so the settings are applied before a test body starts and the scope
// ends with the fixture. Dec and Thousands read the settings in force when called, which lets one
// expectation serve each locale.
class UnitTest : public ::testing::TestWithParam<TFormatSettings> {
protected:
  TFormatSettingsScope FScope{GetParam()};
  QString Dec() const { return QString(FormatSettings().DecimalSeparator); }
  QString Thousands() const { return QString(FormatSettings().ThousandSeparator); }

  // The quantity is set first because unit names are looked up in its table. An empty In leaves
  // the input unit as the calculator chose it.
  static std::unique_ptr<TNumericEditCalculator> Calculator(TMultiplyFormat Kind, const QString &Out,
                                                            const QString &In = QString()) {
    std::unique_ptr<TNumericEditCalculator> C(TNumericEditCalculator::Create());
    C->SetMultiplyFormat(Kind);
    C->SetDefaultCalcOutUnit(Out);
    if (!In.isEmpty())
      C->SetDefaultCalcInUnit(In);
    return C;
  }
};

} // namespace

TEST_P(UnitTest, LengthShrinksToTheFittingUnit) {
  auto C = Calculator(mfMetr, u"cm"_qs);
  // A reference into the calculator, so it is valid only while C lives, and the later
  // SetCalcShrink call shows through it.
  const TMultiplyFormatCalcCollection &T = C->Table();
  EXPECT_EQ(C->DefaultCalcUnit(), u"m"_qs);
  // With shrinking on, the unit follows the value and not the chosen cm. 1500 m reads well as 1.5
  // km, while 1550 m would need 1.55 km and is expected in metres. In the same way 0.505 m becomes
  // 505 mm and not 50.5 cm.
  EXPECT_EQ(T.FormatValue(QString(), 1500), u"1"_qs + Dec() + u"5km"_qs);
  EXPECT_EQ(T.FormatValue(QString(), 1550), u"1"_qs + Thousands() + u"550m"_qs);
  EXPECT_EQ(T.FormatValue(QString(), 2.5), u"250cm"_qs);
  EXPECT_EQ(T.FormatValue(QString(), 0.5), u"50cm"_qs);
  EXPECT_EQ(T.FormatValue(QString(), 0.505), u" 505mm"_qs);
  // Zero gives an empty text, without a digit or a unit.
  EXPECT_EQ(T.FormatValue(QString(), 0), QString());
  EXPECT_EQ(T.FormatValue(QString(), 7), u"7m"_qs);
  C->SetCalcShrink(false);
  // With shrinking off the output unit decides: 1500 m times 100 is 150000 cm.
  EXPECT_EQ(T.FormatValue(QString(), 1500), u"150"_qs + Thousands() + u"000cm"_qs);
  // A unit named in the call wins over the output unit, while an unknown name falls back to it, so
  // 2 m becomes 200 cm.
  EXPECT_EQ(T.FormatValue(u"km"_qs, 1234.5), u"1"_qs + Dec() + u"2345km"_qs);
  EXPECT_EQ(T.FormatInUnit(u"nieznana"_qs, 2), u"200cm"_qs);
}

TEST_P(UnitTest, MassAreaVolumeAndSpeed) {
  auto Mass = Calculator(mfWeight, u"kg"_qs);
  EXPECT_EQ(Mass->Table().FormatValue(QString(), 2500), u"2"_qs + Dec() + u"5t"_qs);
  EXPECT_EQ(Mass->Table().FormatValue(QString(), 0.25), u"25dag"_qs);
  EXPECT_EQ(Mass->Table().FormatValue(QString(), 0.2505), u"250"_qs + Dec() + u"5g"_qs);
  // Values are in square metres and one ar is 100 of them, so 500 gives 5 ar. 0.5 is too small for
  // that and goes down to 50 dm2.
  auto Area = Calculator(mfMetr2, u"ar"_qs);
  EXPECT_EQ(Area->Table().FormatValue(QString(), 2000000), u"2km2"_qs);
  EXPECT_EQ(Area->Table().FormatValue(QString(), 500), u"5ar"_qs);
  EXPECT_EQ(Area->Table().FormatValue(QString(), 0.5), u"50dm2"_qs);
  auto Capacity = Calculator(mfVolume, u"l"_qs);
  EXPECT_EQ(Capacity->Table().FormatValue(QString(), 6000), u"6m3"_qs);
  EXPECT_EQ(Capacity->Table().FormatValue(QString(), 0.25), u"25cl"_qs);
  // The base unit is m/s, so 10 is multiplied by 3.6.
  auto Speed = Calculator(mfSpeed, u"km/h"_qs);
  EXPECT_EQ(Speed->Table().FormatValue(QString(), 10), u"36km/h"_qs);
}

TEST_P(UnitTest, ParsingTypedValues) {
  auto C = Calculator(mfMetr, u"m"_qs, u"cm"_qs);
  const TMultiplyFormatCalcCollection &T = C->Table();
  // Results are in metres. A bare number takes the input unit, so "250" is 250 cm or 2.5, but a
  // number with an unknown unit is taken as it stands, so "5 xyz" is 5 and not 0.05. Point and
  // comma both work as the decimal sign in either locale, plain and no-break spaces may group
  // digits, unit names ignore case, and text without a number gives 0.
  struct TCase {
    const char16_t *Text;
    double Expected;
  } Cases[] = {
      {u"2 km", 2000},   {u"250", 2.5},        {u"1.5 km", 1500},      {u"1,5 km", 1500}, {u"1 000 km", 1000000},
      {u"1\u00A0000 m", 1000}, {u"5 xyz", 5},  {u"-3mm", -0.003},      {u"+2 M", 2},      {u"abc", 0},
      {u"12 ft", 12 / 3.2808},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(QString::fromUtf16(Case.Text).toStdString());
    EXPECT_DOUBLE_EQ(T.ParseValue(QString::fromUtf16(Case.Text), QString()), Case.Expected);
  }
  // The second argument stands in for a missing unit and goes before the cm input unit, hence 3000
  // and not 0.03.
  EXPECT_DOUBLE_EQ(T.ParseValue(u"3"_qs, u"km"_qs), 3000);
  auto Speed = Calculator(mfSpeed, u"m/s"_qs);
  EXPECT_DOUBLE_EQ(Speed->Table().ParseValue(u"36 km/h"_qs, QString()), 10);
}

TEST_P(UnitTest, FormatNumberMask) {
  // For a whole number the bracketed decimals become underscores, after a literal comma in both
  // locales. Once there is a fraction, both digits appear after the locale's own separator.
  EXPECT_EQ(FormatNumberMask(u"0.[00]"_qs, 12), u"12,__"_qs);
  EXPECT_EQ(FormatNumberMask(u"0.[00]"_qs, 12.5), u"12"_qs + Dec() + u"50"_qs);
  EXPECT_EQ(FormatNumberMask(u"0.00"_qs, 12), u"12"_qs + Dec() + u"00"_qs);
  EXPECT_EQ(FormatNumberMask(QString(), 2.5), u"2"_qs + Dec() + u"5"_qs);
}

// LocaleName supplies the test name suffix, so it must give a different name for each setting,
// made only of characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Locales, UnitTest, ::testing::ValuesIn(BothLocales()),
                         [](const auto &Info) { return LocaleName(Info.param); });

TEST(Units, UnitSelection) {
  std::unique_ptr<TNumericEditCalculator> C(TNumericEditCalculator::Create());
  C->SetMultiplyFormat(mfMetr);
  // The lookup ignores case and the table's spelling is what reads back. A name missing from the
  // table, like the one below, leaves the earlier choice in place.
  C->SetDefaultCalcOutUnit(u"CM"_qs);
  EXPECT_EQ(C->DefaultCalcOutUnit(), u"cm"_qs);
  EXPECT_EQ(C->Table().OutUnit(), 3);
  C->SetDefaultCalcOutUnit(u"parsek"_qs);
  EXPECT_EQ(C->DefaultCalcOutUnit(), u"cm"_qs);
  EXPECT_EQ(C->Table().OutUnit(), 3);
  EXPECT_EQ(C->Table().IndexOfUnit(u"KM"_qs), 1);
  EXPECT_EQ(C->Table().IndexOfUnit(u"mile"_qs), -1);
  // An unknown unit converts nothing, so 4 comes back as 4.
  EXPECT_DOUBLE_EQ(C->Table().ToCalcByName(u"mile"_qs, 4), 4);
  // Index 1 is km and index 4 is mm, and one kilometre is 1,000,000 millimetres.
  EXPECT_DOUBLE_EQ(C->Table().Convert(1, 4, 1), 1000000);
}

TEST(Units, RebuildFallsBackToTheBaseUnit) {
  std::unique_ptr<TNumericEditCalculator> C(TNumericEditCalculator::Create());
  C->SetMultiplyFormat(mfMetr);
  C->SetDefaultCalcOutUnit(u"ft"_qs);  // index 9
  C->SetDefaultCalcInUnit(u"mm"_qs);   // index 4
  // Covers both kinds of stale index. 9 lies beyond the five weight units, while 4 is still a
  // valid position but would silently mean another unit. Both must go back to kg.
  C->SetMultiplyFormat(mfWeight);      // five units, neither name among them
  EXPECT_EQ(C->DefaultCalcUnit(), u"kg"_qs);
  EXPECT_EQ(C->DefaultCalcOutUnit(), u"kg"_qs);
  EXPECT_EQ(C->DefaultCalcInUnit(), u"kg"_qs);
  EXPECT_EQ(C->Table().FormatValue(QString(), 3), u"3kg"_qs);
  C->SetMultiplyFormat(mfMetr3);
  C->SetDefaultCalcOutUnit(u"l"_qs);
  // The choice is carried over by name, so a unit known to both quantities survives the rebuild.
  C->SetMultiplyFormat(mfVolume); // "l" exists in both tables
  EXPECT_EQ(C->DefaultCalcOutUnit(), u"l"_qs);
  // Without a quantity the table is empty and the output index is -1, so formatting has to manage
  // without a unit and give the plain number.
  C->SetMultiplyFormat(mfNone);
  EXPECT_EQ(C->Table().Count(), 0);
  EXPECT_EQ(C->Table().OutUnit(), -1);
  EXPECT_EQ(C->DefaultCalcUnit(), QString());
  EXPECT_EQ(C->Table().FormatValue(QString(), 2.5), FormatNumberMask(QString(), 2.5));
}

TEST(Units, NamesReadBeforeTheQuantityAreKept) {
  // Published order: the unit names come before MultiplyFormat.
  std::unique_ptr<TNumericEditCalculator> C(TNumericEditCalculator::Create());
  // setProperty goes through the property system, as a form loader would. The names arrive before
  // the table that could confirm them, so they must be held until MultiplyFormat is set and not
  // dropped as unknown.
  C->setProperty("DefaultCalcUnit", u"m"_qs);
  C->setProperty("DefaultCalcOutUnit", u"km"_qs);
  C->setProperty("DefaultCalcInUnit", u"cm"_qs);
  C->setProperty("MultiplyFormat", QVariant::fromValue(mfMetr));
  EXPECT_EQ(C->DefaultCalcUnit(), u"m"_qs);
  EXPECT_EQ(C->DefaultCalcOutUnit(), u"km"_qs);
  EXPECT_EQ(C->DefaultCalcInUnit(), u"cm"_qs);
  // Shows that the kept input unit is really used and not just stored: 250 cm is 2.5 m.
  EXPECT_DOUBLE_EQ(C->Table().ParseValue(u"250"_qs, QString()), 2.5);
}

TEST(Units, AddUnit) {
  TMultiplyFormatCalcCollection T;
  // A multiplier of zero is refused, since no value could be converted back from such a unit.
  T.AddUnit(u"x"_qs, QString(), 0);
  EXPECT_EQ(T.Count(), 0);
  T.AddUnit(u"x"_qs, u"0.0"_qs, 2);
  // The name matches "x" without regard to case, so the existing entry takes the new multiplier
  // and format and no second one appears.
  T.AddUnit(u"X"_qs, u"0.00"_qs, 3);
  ASSERT_EQ(T.Count(), 1);
  EXPECT_DOUBLE_EQ(T.Units(0)->Multiplier(), 3);
  EXPECT_EQ(T.Units(0)->DisplayFormat(), u"0.00"_qs);
}

namespace {

// Overrides the calculator's virtual hooks to make their calls visible. A base class constructor
// cannot reach overrides in C++, so objects are made through Create, and the test expects the
// defaults and the duration tool to be in place when it returns.
class TFieldCalculator : public TNumericEditCalculator {
public:
  using TNumericEditCalculator::TNumericEditCalculator;
  int ValidCharUpdates = 0;

protected:
  void UpdateValidChars() override { ++ValidCharUpdates; }
  void InitDefaults() override { SetMultiplyFormat(mfWeight); }
  TTimeFmtToolPersist *CreateDurationTool() override {
    auto *Tool = new TTimeFmtToolPersist();
    Tool->SetEditFormatMode(eftPointHM);
    return Tool;
  }
};

} // namespace

TEST(Units, CalculatorCreationAndAssign) {
  std::unique_ptr<TFieldCalculator> C(TNumericEditCalculator::Create<TFieldCalculator>());
  EXPECT_EQ(C->MultiplyFormat(), mfWeight);
  ASSERT_NE(C->DurationTool(), nullptr);
  EXPECT_EQ(C->DurationTool()->EditFormatMode(), eftPointHM);
  // Counted from here because creation may already have caused updates. Each of the two setters
  // must add exactly one.
  const int Before = C->ValidCharUpdates;
  C->SetDefaultCalcOutUnit(u"g"_qs);
  C->SetCalcShrink(false);
  EXPECT_EQ(C->ValidCharUpdates, Before + 2);

  // The copy is a plain calculator without the overrides, so the weight table and the eftPointHM
  // mode found in it can only have come from Assign.
  std::unique_ptr<TNumericEditCalculator> Copy(TNumericEditCalculator::Create());
  C->SetDisplayFormatWithUnits(false);
  Copy->Assign(C.get());
  EXPECT_EQ(Copy->MultiplyFormat(), mfWeight);
  EXPECT_EQ(Copy->DefaultCalcOutUnit(), u"g"_qs);
  EXPECT_FALSE(Copy->CalcShrink());
  EXPECT_FALSE(Copy->DisplayFormatWithUnits());
  EXPECT_EQ(Copy->Table().Count(), 5);
  EXPECT_EQ(Copy->DurationTool()->EditFormatMode(), eftPointHM);
}

TEST(Units, TextRoutines) {
  // The month names and the "-" that replaces "/" below come from these settings.
  TFormatSettingsScope Scope(TFormatSettings::Polish());
  // Each %s is replaced, not just the first. An empty template, or one without %s, gives the value
  // alone.
  EXPECT_EQ(ApplyPercentTemplate(u"%s zł (%s)"_qs, u"5"_qs), u"5 zł (5)"_qs);
  EXPECT_EQ(ApplyPercentTemplate(QString(), u"5"_qs), u"5"_qs);
  EXPECT_EQ(ApplyPercentTemplate(u"bez"_qs, u"5"_qs), u"5"_qs);
  const TDateTime Day = EncodeDate(2021, 1, 3);
  // Five m's give the month in the form used after a day number, "stycznia" and not "styczeń".
  // Upper and lower case mean the same.
  EXPECT_EQ(FormatDateWithMonthName(u"d mmmmm yyyy"_qs, Day), u"3 stycznia 2021"_qs);
  EXPECT_EQ(FormatDateWithMonthName(u"d MMMMM"_qs, EncodeDate(2021, 10, 9)), u"9 października"_qs);
  // ISO weeks: 3 January 2021 belongs to week 53 of 2020.
  EXPECT_EQ(FormatDateTimeExt(u"iiii-ww"_qs, Day), u"2020-53"_qs);
  // Quoted text is copied as it is, and a single w has no leading zero. 1 January 2026 is a
  // Thursday, so week 1 ends on 4 January and the 5th opens week 2.
  EXPECT_EQ(FormatDateTimeExt(u"\"tydzień\" w, yyyy"_qs, EncodeDate(2026, 1, 5)), u"tydzień 2, 2026"_qs);
  // "/" is the date separator.
  EXPECT_EQ(FormatDateTimeExt(u"WW/IIII"_qs, EncodeDate(2024, 12, 30)), u"01-2025"_qs);
}
