// The framework's field classes: the duration controller's format rewrites,
// durations and measured values of the float field (expected texts from the
// duration and unit routines), text formats, visibility, reading from object
// text, and the helpers that create and copy fields.

#include "ErrorOf.h"
#include "FieldDefsTestSupport.h"

#include "framework/core/JmTimeText.h"
#include "framework/data/JmFields.h"
#include "platform/classes/PublishedProperty.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// --- The duration controller ------------------------------------------------------------

struct TRewriteCase {
  // Shown in the trace of a failing case; it plays no part in the check.
  const char *Name;
  const char *Format;
  // Makes exactly one setter call, so a wrong text points to that setter.
  std::function<void(TTimeFieldController &)> Set;
  const char *Expected;
};

// The controller keeps its options inside the format text, and each setter edits that text. The
// cases fix the rules: the hour or minute tag goes to the front, a new option is added at the end,
// one already there stays in place, and switching off removes each occurrence.
TEST(TimeFieldController, EachSetterRewritesTheFormat) {
  // Two cases traced: "#dTM" set to hours loses "TM" and gets "TH" in front, giving "TH#d";
  // "TH#d#w#d" without days loses both "#d" and leaves "TH#w". Tags that look alike are separate:
  // removing "#w" keeps "#pw", and adding "#d" keeps "TH" first.
  const TRewriteCase Cases[] = {
      {"minutes", "TH", [](auto &C) { C.SetTimeStore(tsMinute); }, "TM"},
      {"minutes again", "TM", [](auto &C) { C.SetTimeStore(tsMinute); }, "TM"},
      {"hours", "TM#d", [](auto &C) { C.SetTimeStore(tsHour); }, "TH#d"},
      {"hours put first", "#dTM", [](auto &C) { C.SetTimeStore(tsHour); }, "TH#d"},
      {"hours kept", "TH#d", [](auto &C) { C.SetTimeStore(tsHour); }, "TH#d"},
      {"days on", "TH", [](auto &C) { C.SetIncludeDays(true); }, "TH#d"},
      {"days on kept in place", "#dTH", [](auto &C) { C.SetIncludeDays(true); }, "#dTH"},
      {"days off everywhere", "TH#d#w#d", [](auto &C) { C.SetIncludeDays(false); }, "TH#w"},
      {"weeks", "TH", [](auto &C) { C.SetIncludeWeeks(true); }, "TH#w"},
      {"weeks off", "TH#w#pw", [](auto &C) { C.SetIncludeWeeks(false); }, "TH#pw"},
      {"work weeks", "TH", [](auto &C) { C.SetUseIntervalWeeks(true); }, "TH#pw"},
      {"work days", "TH#d", [](auto &C) { C.SetUseIntervalDays(true); }, "TH#d#pd"},
      {"work days off", "TH#pd#d", [](auto &C) { C.SetUseIntervalDays(false); }, "TH#d"},
      {"digits", "TH", [](auto &C) { C.SetEditOnlyDigits(true); }, "TH#v"},
      {"zero text replaced", "TH\"brak\"#d", [](auto &C) { C.SetZeroText(QStringLiteral("zero")); }, "TH\"zero\"#d"},
      {"zero text added", "TH", [](auto &C) { C.SetZeroText(QStringLiteral("nic")); }, "TH\"nic\""},
      {"zero text emptied", "TH\"x\"", [](auto &C) { C.SetZeroText(QString()); }, "TH\"\""},
  };
  for (const TRewriteCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Never activated, so only the setter's own edit is seen. "#dTH" stays as it is here, whereas
    // activation would reorder it.
    TTimeFieldController C;
    C.SetTimeFormat(QString::fromUtf8(Case.Format));
    Case.Set(C);
    EXPECT_EQ(C.TimeFormat(), QString::fromUtf8(Case.Expected));
  }
  // The getters read the same text back. This format has "#pd" without "#d" and "#w" without
  // "#pw", so it shows that neither member of a pair is mistaken for the other.
  TTimeFieldController C;
  C.SetTimeFormat(QStringLiteral("TM#w#pd\"brak\"#v"));
  EXPECT_EQ(C.TimeStore(), tsMinute);
  EXPECT_FALSE(C.IncludeDays());
  EXPECT_TRUE(C.IncludeWeeks());
  EXPECT_TRUE(C.UseIntervalDays());
  EXPECT_FALSE(C.UseIntervalWeeks());
  EXPECT_TRUE(C.EditOnlyDigits());
  // The zero text comes back without its quotes.
  EXPECT_EQ(C.ZeroText(), QStringLiteral("brak"));
}

// Going from inactive to active rebuilds the format in a fixed order, whatever order it was
// written in.
TEST(TimeFieldController, ActivatingRewritesTheTagsInTheirOrder) {
  struct TCase {
    const char *Format;
    const char *Expected;
  };
  // The order is hour or minute tag, zero text, "#v", "#d", "#w", then "#pd"; "#pw" also follows
  // "#d". In the second case "TM" moves from the middle to the front and the quoted "z" follows
  // it. An empty format becomes "TH", so hours are the default.
  const TCase Cases[] = {
      {"#dTH", "TH#d"},
      {"#w#v\"z\"TM#d#pd", "TM\"z\"#v#d#w#pd"},
      {"", "TH"},
      {"#pw#d", "TH#d#pw"},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Format);
    TTimeFieldController C;
    C.SetTimeFormat(QString::fromUtf8(Case.Format));
    C.SetActive(true);
    EXPECT_EQ(C.TimeFormat(), QString::fromUtf8(Case.Expected));
    // Active already: no refresh; again after a pause: the same format.
    C.SetTimeFormat(QString::fromUtf8(Case.Format));
    // Active is already true, so nothing changes state and the unordered text must survive.
    C.SetActive(true);
    EXPECT_EQ(C.TimeFormat(), QString::fromUtf8(Case.Format));
    C.SetActive(false);
    C.SetActive(true);
    EXPECT_EQ(C.TimeFormat(), QString::fromUtf8(Case.Expected));
  }
}

// Both the text and the active state must pass to the copy.
TEST(TimeFieldController, AssignCopiesTheWholeFormat) {
  TTimeFieldController A, B;
  A.SetTimeFormat(QStringLiteral("TH#d\"brak\""));
  A.SetActive(true);
  B.Assign(&A);
  EXPECT_EQ(B.TimeFormat(), A.TimeFormat());
  EXPECT_TRUE(B.Active());
  // A copy made through the options' setters would lose "TH", which the
  // duration routines read only at the start: a value typed as 2 would be read
  // as 2 minutes.
  EXPECT_EQ(ParseDurationByFormat(QStringLiteral("2"), B.TimeFormat()), 20000);
}

// --- The float field ------------------------------------------------------------------------

struct TFloatFixture : ::testing::Test {
  // Declared first, so the Polish settings are in force before the data set exists and until after
  // it is gone. Expected texts such as "1,5" depend on the decimal comma.
  TFormatSettingsScope Polish{TFormatSettings::Polish()};
  TTestDataSet Data;
  // Created in SetUp with Data passed as its owner, so the fixture does not delete it.
  TJFloatField *F = nullptr;
  void SetUp() override {
    F = static_cast<TJFloatField *>(FieldClassOf<TJFloatField>(&Data));
    F->SetFieldName(QStringLiteral("T"));
    // The field is named and attached before the data set opens, and Append then gives a new
    // record whose value the tests can assign. Tests that change the field's set-up first undo
    // this with Cancel and Close.
    F->SetDataSet(&Data);
    Data.Open();
    Data.Append();
  }
  // The text for showing, with units and masks; Edit below gives the text a user would start
  // typing from. Both are expected to be empty for Null.
  QString Display() const { return F->DisplayText(); }
  QString Edit() const { return F->Text(); }
};

TEST_F(TFloatFixture, TimeModeShowsAndParsesDurations) {
  F->TimeOptions()->SetTimeFormat(QStringLiteral("TH#d#pd"));
  // Switching the mode on also activates the controller, which the next line checks.
  F->SetTimeMode(true);
  EXPECT_TRUE(F->TimeOptions()->Active());
  EXPECT_EQ(Display(), QString()); // Null: the plain text
  for (double Hours : {20.0, 1.5, 0.25, 100.0, 0.0}) {
    SCOPED_TRACE(Hours);
    F->SetAsFloat(Hours);
    // Hours times 10000: 1.5 becomes 15000 and 0.25 becomes 2500. The cast cuts off any further
    // decimals, and none of the values in the loop has more than two.
    const int64_t Scaled = Currency::FromScaled(int64_t(Hours * 10000)).Scaled;
    // The second argument chooses between the display text (true) and the edit text (false).
    EXPECT_EQ(Display(), FormatDurationByFormat(F->TimeOptions()->TimeFormat(), true, true, Scaled));
    EXPECT_EQ(Edit(), FormatDurationByFormat(F->TimeOptions()->TimeFormat(), false, true, Scaled));
  }
  F->SetAsFloat(20);
  EXPECT_EQ(Display(), QStringLiteral("20 godz.")); // no days: the field's texts leave intervals out
  F->SetAsFloat(1.5);
  // Two spaces stand before the unit here, while the whole hours above have one.
  EXPECT_EQ(Display(), QStringLiteral("1,5  godz."));

  struct TParse {
    const char *Text;
    double Hours;
  };
  // "0,33333" is cut to the four decimals kept, 0.3333. "1d 2h" gives 10 because a day counts as 8
  // hours under this format: 8 + 2.
  const TParse Texts[] = {{"2h 30m", 2.5}, {"1,5", 1.5}, {"0,33333", 0.3333}, {"1d 2h", 10}};
  for (const TParse &P : Texts) {
    SCOPED_TRACE(P.Text);
    F->SetText(QString::fromUtf8(P.Text));
    EXPECT_DOUBLE_EQ(F->AsFloat(), P.Hours);
    // Compared as scaled integers, so rounding in a double cannot blur the result.
    EXPECT_EQ(F->AsCurrency().Scaled, ParseDurationByFormat(QString::fromUtf8(P.Text), F->TimeOptions()->TimeFormat()));
  }
  // An empty text means Null, not zero. It also sets the state that the refused texts below must
  // leave alone.
  F->SetText(QString());
  EXPECT_TRUE(F->IsNull());
  // The first number is already too large for 64 bits. The second would fit, but not once it is
  // multiplied by 10000. Both must raise the error and store nothing.
  for (const char *Huge : {"99999999999999999999", "9999999999999999 h"}) {
    SCOPED_TRACE(Huge);
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { F->SetText(QLatin1String(Huge)); }),
              QStringLiteral("'%1' nie jest poprawną liczbą dla pola 'T'").arg(QLatin1String(Huge)));
    EXPECT_TRUE(F->IsNull());
  }
  // Digits only in edit texts.
  F->TimeOptions()->SetEditOnlyDigits(true);
  // The option takes the unit out of the edit text only; the display text keeps it, and letters
  // may still be typed.
  F->SetAsFloat(2.5);
  EXPECT_EQ(Edit(), QStringLiteral("2,5"));
  EXPECT_EQ(Display(), QStringLiteral("2,5  godz."));
  EXPECT_TRUE(F->IsValidChar(QLatin1Char('g')));
  EXPECT_TRUE(F->IsValidChar(QLatin1Char('H')));
}

TEST_F(TFloatFixture, MinutesParseByTheMinutesFormat) {
  F->TimeOptions()->SetTimeFormat(QStringLiteral("TM"));
  F->SetTimeMode(true);
  // With "TM" the digits after the comma are minutes: "1,30" is 1 hour 30 minutes, stored as 90,
  // or 900000 scaled. Under "TH" a text such as "1,5" is a decimal fraction of an hour instead.
  F->SetText(QStringLiteral("1,30"));
  EXPECT_DOUBLE_EQ(F->AsFloat(), 90);
  EXPECT_EQ(Display(), FormatDurationByFormat(QStringLiteral("TM"), true, true, 900000));
}

TEST_F(TFloatFixture, UnitsShowAndParseMeasuredValuesWithFourDecimals) {
  TNumericFieldCalculator *C = F->NumericCalculator();
  // The field holds metres and shows kilometres, so 1500 is displayed as "1,5km".
  C->SetMultiplyFormat(mfMetr);
  C->SetDefaultCalcUnit(QStringLiteral("m"));
  C->SetDefaultCalcOutUnit(QStringLiteral("km"));
  C->SetCalcShrink(false);
  F->SetAsFloat(1500);
  EXPECT_EQ(Display(), C->Table().FormatValue(QString(), 1500));
  EXPECT_EQ(Display(), QStringLiteral("1,5km"));
  // In kilometres this is 1234.5675, long enough to need a thousands separator. The check for the
  // separator keeps the comparison of edit texts from passing without testing its removal.
  F->SetAsFloat(1234567.5);
  const QString Shown = C->Table().FormatValue(QString(), 1234567.5);
  EXPECT_EQ(Display(), Shown);
  EXPECT_TRUE(Shown.contains(FormatSettings().ThousandSeparator));
  // The edit text is the display text without thousands separators and spaces.
  EXPECT_EQ(Edit(), QString(Shown).remove(FormatSettings().ThousandSeparator).remove(QLatin1Char(' ')));

  F->Clear();
  EXPECT_EQ(Display(), QString()); // Null is no zero
  EXPECT_EQ(Edit(), QString());
  // A typed unit is converted to the one the field holds: 250 cm become 2.5 m.
  F->SetText(QStringLiteral("250 cm"));
  EXPECT_DOUBLE_EQ(F->AsFloat(), C->Table().ParseValue(QStringLiteral("250 cm"), QString()));
  EXPECT_DOUBLE_EQ(F->AsFloat(), 2.5);
  F->SetText(QStringLiteral("12,34567"));
  // The unit table keeps all five decimals, so the rounding to 12.3457 happens in the field and
  // not in the parser.
  EXPECT_DOUBLE_EQ(C->Table().ParseValue(QStringLiteral("12,34567"), QString()), 12.34567);
  EXPECT_DOUBLE_EQ(F->AsFloat(), 12.3457);
  // The raw value in edit texts when asked.
  C->SetShowRawValue(true);
  // With the raw value asked for, the edit text is the stored number, neither converted nor given
  // a unit.
  EXPECT_EQ(Edit(), F->AsString());
  C->Reset();
  EXPECT_FALSE(C->ShowRawValue());
  // Unit letters are accepted, others not.
  EXPECT_TRUE(F->IsValidChar(QLatin1Char('K')));
  EXPECT_TRUE(F->IsValidChar(QLatin1Char('5')));
  // The same letter is accepted in the duration tests, so the set of valid characters follows the
  // kind of unit in use.
  EXPECT_FALSE(F->IsValidChar(QLatin1Char('g')));
}

TEST_F(TFloatFixture, DurationUnitsGoThroughTheCalculatorsTool) {
  TNumericFieldCalculator *C = F->NumericCalculator();
  // Time mode is not switched on here. Choosing mfDuration is enough to send display, edit and
  // parsing through the calculator's own tool, not through TimeOptions.
  C->SetMultiplyFormat(mfDuration);
  // Borrowed from the calculator; the test does not free it.
  TTimeFmtToolPersist *Tool = C->DurationTool();
  EXPECT_EQ(Tool->CustomFormatText(), QStringLiteral("#TH;#pd;d;H.#;MM;\"(brak)\""));
  EXPECT_EQ(Tool->DisplayFormatMode(), dftCustom);
  F->SetAsFloat(26.5);
  // 26.5 hours are passed to the tool as 265000, the same scaling by 10000 as in time mode.
  EXPECT_EQ(Display(), Tool->FormatDuration(true, 265000));
  EXPECT_EQ(Edit(), Tool->FormatDuration(false, 265000));
  F->SetText(QStringLiteral("3,25"));
  EXPECT_EQ(F->AsCurrency().Scaled, Tool->ParseDuration(QStringLiteral("3,25")));
  EXPECT_TRUE(F->IsValidChar(QLatin1Char('g')));
}

TEST_F(TFloatFixture, ADisplayFormatWithTHReadFromObjectTextBecomesTimeMode) {
  // Cancel drops the record appended in SetUp, and Close follows, so the field is read from text
  // while its data set is closed.
  Data.Cancel();
  Data.Close();
  // Reading moves the format out of DisplayFormat and into TimeOptions, then turns time mode on.
  // That activates the controller, which reorders the tags, so "#dTH" arrives as "TH#d".
  ObjectTextToComponent(F, QStringLiteral("object T: TJFloatField\r\n  DisplayFormat = '#dTH'\r\nend\r\n"));
  EXPECT_EQ(F->DisplayFormat(), QString());
  EXPECT_EQ(F->TimeOptions()->TimeFormat(), QStringLiteral("TH#d"));
  EXPECT_TRUE(F->TimeMode());
  EXPECT_TRUE(F->TimeOptions()->Active());
  // A format without "TH" stays a number mask.
  TJFloatField Plain;
  ObjectTextToComponent(&Plain, QStringLiteral("object P: TJFloatField\r\n  DisplayFormat = '0.00'\r\nend\r\n"));
  EXPECT_EQ(Plain.DisplayFormat(), QStringLiteral("0.00"));
  EXPECT_FALSE(Plain.TimeMode());
}

TEST_F(TFloatFixture, TypeChangesOnlyBetweenFloatTypes) {
  Data.Cancel();
  Data.Close();
  // The change is made while the data set is closed; ftCurrency is accepted as another type kept
  // as a float.
  F->ChangeDataType(ftCurrency);
  EXPECT_EQ(F->DataType(), ftCurrency);
  // A refused change must leave the previous type in place, as the check after it shows.
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { F->ChangeDataType(ftBCD); }),
            QStringLiteral("Field 'T' keeps a float and cannot take the type ftBCD"));
  EXPECT_EQ(F->DataType(), ftCurrency);
}

// --- Texts, dates and visibility ------------------------------------------------------------

TEST(JStringField, PercentFormatsAndVisibility) {
  TTestDataSet Data;
  auto *S = static_cast<TJStringField *>(FieldClassOf<TJStringField>(&Data));
  S->SetFieldName(QStringLiteral("S"));
  S->SetDataSet(&Data);
  Data.Open();
  Data.Append();
  S->SetAsString(QStringLiteral("12"));
  struct TCase {
    const char *Format;
    const char *Shown;
  };
  // Each %s takes the value, so "%s-%s" gives "12-12". A format without a placeholder, such as
  // "bez", is ignored and the value is shown alone.
  const TCase Cases[] = {{"", "12"}, {"Nr %s", "Nr 12"}, {"bez", "12"}, {"%s-%s", "12-12"}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Format);
    S->SetDisplayFormat(QString::fromUtf8(C.Format));
    EXPECT_EQ(S->DisplayText(), QString::fromUtf8(C.Shown));
    EXPECT_EQ(S->DisplayText(), ApplyPercentTemplate(S->DisplayFormat(), QStringLiteral("12")));
    // The edit text never takes the format on.
    EXPECT_EQ(S->Text(), QStringLiteral("12"));
  }
  // A new format takes the field's visibility into the options.
  S->SetVisible(false);
  // Setting the format is the step that carries Visible over to GUI_Visible.
  S->SetDisplayFormat(QStringLiteral("x %s"));
  EXPECT_FALSE(S->GUI_Visible());
  // The property is stored only when it is true.
  EXPECT_FALSE(IsStoredProperty(S, "GUI_Visible"));
  S->SetGUI_Visible(true);
  EXPECT_TRUE(IsStoredProperty(S, "GUI_Visible"));
  // Never visible: the field is hidden, the options stay.
  S->SetVisible(true);
  // Now the effect runs the other way: the next format change switches Visible off and leaves
  // GUI_Visible true.
  S->ExtOptions()->SetNeverVisible(true);
  S->SetDisplayFormat(QStringLiteral("y %s"));
  EXPECT_FALSE(S->Visible());
  EXPECT_TRUE(S->GUI_Visible());
}

TEST(JDateTimeFields, DisplayFormatsWithMonthNames) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TTestDataSet Data;
  auto *D = static_cast<TJDateTimeField *>(FieldClassOf<TJDateTimeField>(&Data));
  D->SetFieldName(QStringLiteral("D"));
  D->SetDataSet(&Data);
  auto *S = static_cast<TJSQLTimeStampField *>(FieldClassOf<TJSQLTimeStampField>(&Data));
  S->SetFieldName(QStringLiteral("S"));
  S->SetDataSet(&Data);
  Data.Open();
  Data.Append();
  // A date is a whole number of days and a time a fraction of one, so the two can be added; 13:45
  // is about 0.573.
  const TDateTime When = EncodeDate(2024, 1, 5) + EncodeTime(13, 45, 0, 0);
  D->SetAsDateTime(When);
  // The time stamp field is filled through its float value, and reading it back as a date must
  // give the same moment.
  S->SetAsFloat(When);
  EXPECT_DOUBLE_EQ(S->AsDateTime(), When);
  EXPECT_EQ(S->DataType(), ftTimeStamp);
  for (TDateTimeField *F : {static_cast<TDateTimeField *>(D), static_cast<TDateTimeField *>(S)}) {
    SCOPED_TRACE(F->FieldName().toStdString());
    // With no format set, the text is that of DateTimeToStr.
    EXPECT_EQ(F->DisplayText(), DateTimeToStr(When));
    // Five m's ask for the month's name in the form used after a day number, "stycznia", and "nn"
    // stands for minutes.
    F->SetDisplayFormat(QStringLiteral("d mmmmm yyyy, hh:nn"));
    EXPECT_EQ(F->DisplayText(), FormatDateWithMonthName(F->DisplayFormat(), When));
    EXPECT_EQ(F->DisplayText(), QStringLiteral("5 stycznia 2024, 13:45"));
  }
}

TEST(FieldOptions, EveryFrameworkFieldCarriesGridOptions) {
  // Passed to each factory as the owner, so the fields are freed with it at the end of the test.
  TComponent Owner;
  for (TFieldFactory Class :
       {&FieldClassOf<TJStringField>, &FieldClassOf<TJDateTimeField>, &FieldClassOf<TJSQLTimeStampField>,
        &FieldClassOf<TJFloatField>, &FieldClassOf<TJFMTBCDField>}) {
    TField *F = Class(&Owner);
    SCOPED_TRACE(F->metaObject()->className());
    // A cross-cast: TField itself does not offer the interface, so it is looked up in the object's
    // real class at run time.
    auto *I = dynamic_cast<IFieldDefsOptions *>(F);
    // Asserted and not merely expected, because the lines below dereference the pointer.
    ASSERT_NE(I, nullptr);
    TFieldDefsOptions Source;
    Source.SetFooter(true);
    I->SetExtOptions(&Source);
    EXPECT_TRUE(I->GetExtOptions()->Footer());
    EXPECT_EQ(PropText(F, "ExtOptions"), QString()); // an unnamed sub-object
  }
}

// --- Creating and copying fields ------------------------------------------------------------

TEST(FieldHelpers, CreateDataSetFieldNamesPlacesAndAttaches) {
  TComponent Owner;
  auto *Data = new TTestDataSet(&Owner);
  Data->SetName(QStringLiteral("Query1"));
  // Pins down what the helper does in one call: create through the factory, name, attach, and set
  // flags, kind and label.
  TField *First = CreateDataSetField(&FieldClassOf<TIntegerField>, Data, QStringLiteral("ID"), pfInKey, fkData,
                                     QStringLiteral("Numer"));
  TField *Second = CreateDataSetField(&FieldClassOf<TJStringField>, Data, QStringLiteral("Cena netto ł"),
                                      TProviderFlags(pfInUpdate), fkCalculated, QString());
  // Without a data set the helper creates nothing and answers null.
  EXPECT_EQ(CreateDataSetField(&FieldClassOf<TIntegerField>, nullptr, QStringLiteral("X"), {}, fkData, {}), nullptr);
  // The field belongs to the data set's owner, not to the data set.
  EXPECT_EQ(First->Owner(), &Owner);
  EXPECT_EQ(First->Name(), QStringLiteral("Query1ID"));
  EXPECT_EQ(First->DataSet(), Data);
  EXPECT_EQ(First->Index(), 0);
  EXPECT_EQ(First->DisplayLabel(), QStringLiteral("Numer"));
  EXPECT_EQ(First->ProviderFlags(), TProviderFlags(pfInKey));
  EXPECT_EQ(Second->Index(), 1);
  EXPECT_EQ(Second->FieldKind(), fkCalculated);
  // Characters that cannot stand in a component name each become an underscore: the two spaces and
  // the final ł account for the three seen here.
  EXPECT_EQ(Second->Name(), QStringLiteral("Query1Cena_netto__"));
  // A component name taken gets a number.
  EXPECT_EQ(FieldComponentName(QStringLiteral("Query1ID"), &Owner), QStringLiteral("Query1ID_2"));
  // A name may not begin with a digit, so an underscore goes in front. With a null owner there are
  // no names to collide with.
  EXPECT_EQ(FieldComponentName(QStringLiteral("1st"), nullptr), QStringLiteral("_1st"));
  // An owner-less data set owns its fields.
  TTestDataSet Alone;
  EXPECT_EQ(CreateDataSetField(&FieldClassOf<TFloatField>, &Alone, QStringLiteral("F"), {}, fkData, {})->Owner(),
            &Alone);
}

TEST(FieldHelpers, CopyFieldSettingsByNameWhileClosed) {
  TComponent Owner;
  TFieldDefsHolder Holder;
  // The two data sets list their fields in different orders, and ID and ONLY each exist on one
  // side only. Copying by position would therefore give wrong results.
  TTestDataSet *Source = DataSetWithFields(&Owner, {{"ID", ftInteger}, {"GUID", ftString}, {"P", ftFloat}});
  TTestDataSet *Dest = DataSetWithFields(&Owner, {{"P", ftFloat}, {"GUID", ftString}, {"ONLY", ftInteger}});
  TField *P = Source->FieldByName(QStringLiteral("P"));
  P->SetProviderFlags(pfInKey);
  P->SetReadOnly(true);
  P->SetAutoGenerateValue(arDefault);
  P->SetLookupDataSet(Holder.Lookup);
  P->SetLookupCache(true);
  P->SetDefaultExpression(QStringLiteral("0"));
  P->SetAlignment(taCenter);
  P->SetDisplayLabel(QStringLiteral("Cena"));
  P->SetDisplayWidth(9);
  static_cast<TFloatField *>(P)->SetDisplayFormat(QStringLiteral("0.00"));
  // Given another kind than the source's, so that the copy has something to change.
  Dest->FieldByName(QStringLiteral("GUID"))->SetFieldKind(fkInternalCalc);
  // The last argument says whether display formats are copied too; the second call passes true and
  // brings "0.00" across.
  CopyFieldSettings(Source, Dest, false);
  TField *Q = Dest->FieldByName(QStringLiteral("P"));
  EXPECT_EQ(Q->ProviderFlags(), TProviderFlags(pfInKey));
  EXPECT_TRUE(Q->ReadOnly());
  EXPECT_EQ(Q->AutoGenerateValue(), arDefault);
  EXPECT_EQ(Q->LookupDataSet(), Holder.Lookup);
  EXPECT_TRUE(Q->LookupCache());
  EXPECT_EQ(Q->DefaultExpression(), QStringLiteral("0"));
  EXPECT_EQ(Q->Alignment(), taCenter);
  EXPECT_EQ(Q->DisplayLabel(), QStringLiteral("Cena"));
  EXPECT_EQ(Q->DisplayWidth(), 9);
  EXPECT_EQ(static_cast<TFloatField *>(Q)->DisplayFormat(), QString()); // no formats asked
  // GUID takes the source's kind.
  EXPECT_EQ(Dest->FieldByName(QStringLiteral("GUID"))->FieldKind(), fkData);
  CopyFieldSettings(Source, Dest, true);
  EXPECT_EQ(static_cast<TFloatField *>(Q)->DisplayFormat(), QStringLiteral("0.00"));

  // While Dest is open, only what an open data set allows.
  P->SetLookupCache(false);
  P->SetAutoGenerateValue(arNone);
  P->SetDisplayLabel(QStringLiteral("Cena netto"));
  Dest->Open();
  // The label arrives while LookupCache and AutoGenerateValue keep their old values, which shows
  // that the copy ran and left out just those two.
  CopyFieldSettings(Source, Dest, false);
  EXPECT_TRUE(Q->LookupCache());
  EXPECT_EQ(Q->AutoGenerateValue(), arDefault);
  EXPECT_EQ(Q->DisplayLabel(), QStringLiteral("Cena netto"));
}

TEST(FieldHelpers, BCDSwitchIsOffAtStart) {
  // The switch is shared by the whole program, so this check relies on no earlier test having left
  // it on.
  EXPECT_FALSE(BCDSwitch());
  SetBCDSwitch(true);
  EXPECT_TRUE(BCDSwitch());
  // Puts the starting state back for tests that run later in the same process.
  SetBCDSwitch(false);
}

} // namespace
