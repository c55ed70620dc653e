// What fields carry for the layers above the model: the published presentation
// and provider properties and their stored defaults, the characters a control
// may type, aggregate fields apart from the data fields, SQL time stamps and
// FMT-BCD values, a data set's field classes and hidden columns, and master
// links to detail data sets.

#include "platform/data/TestDataSet.h"

#include "ErrorOf.h"

#include "platform/classes/ObjectText.h"
#include "platform/classes/PublishedProperty.h"
#include "platform/classes/Writer.h"
#include "platform/data/DataSource.h"
#include "platform/data/MasterDataLink.h"
#include "platform/rtl/DateTimeFormat.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// Both classes go through the same checks by way of TField pointers. The two Alignment defaults
// differ, yet neither counts as stored, so a value is measured against the default of its own
// class.
TEST(FieldProperties, DefaultsAreNotStoredAndSetValuesAre) {
  TIntegerField Number;
  TStringField Text;
  EXPECT_EQ(Number.Alignment(), taRightJustify);
  EXPECT_EQ(Text.Alignment(), taLeftJustify);
  for (TField *F : {static_cast<TField *>(&Number), static_cast<TField *>(&Text)}) {
    SCOPED_TRACE(F->metaObject()->className());
    EXPECT_EQ(F->ProviderFlags(), TProviderFlags(pfInUpdate) | pfInWhere);
    for (const char *Name : {"Alignment", "ProviderFlags", "AutoGenerateValue", "LookupCache", "FieldKind", "EditMask",
                             "Origin", "DisplayLabel", "CustomConstraint"})
      EXPECT_FALSE(IsStoredProperty(F, Name)) << Name;
  }
  // Right alignment is the integer field's default but not the string field's, so here it has to
  // count as stored.
  Text.SetAlignment(taRightJustify);
  Text.SetProviderFlags(pfInKey);
  Text.SetFieldKind(fkLookup);
  Text.SetOrigin(QStringLiteral("t.c"));
  Text.SetFieldName(QStringLiteral("C"));
  for (const char *Name : {"Alignment", "ProviderFlags", "FieldKind", "Origin"}) {
    EXPECT_TRUE(IsStoredProperty(&Text, Name)) << Name;
  }
  // The label follows the field name until one is set.
  EXPECT_EQ(Text.DisplayLabel(), QStringLiteral("C"));
  // The getter already answers "C", so a label that reads as non-empty is no proof that one was
  // set; only an explicit SetDisplayLabel makes it stored.
  EXPECT_FALSE(IsStoredProperty(&Text, "DisplayLabel"));
  Text.SetDisplayLabel(QStringLiteral("Kolumna"));
  EXPECT_TRUE(IsStoredProperty(&Text, "DisplayLabel"));
}

TEST(FieldProperties, ValidCharactersByKind) {
  // The accepted decimal separator comes from the format settings in force. Under the Polish ones
  // it is the comma, which is why the table lets ',' into the float and BCD fields and keeps '.'
  // out. The scope has to live as long as the checks.
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TIntegerField Integer;
  TFloatField Float;
  TBCDField Bcd;
  TStringField Text;
  struct TCase {
    char16_t C;
    bool Integer, Float, Bcd, Text;
  };
  // The columns are integer, float, BCD and text. 'E' separates the two fractional kinds: a float
  // may be typed with an exponent, a BCD value may not.
  const TCase Cases[] = {{u'5', 1, 1, 1, 1}, {u'-', 1, 1, 1, 1}, {u',', 0, 1, 1, 1},
                         {u'.', 0, 0, 0, 1}, {u'E', 0, 1, 0, 1}, {u'a', 0, 0, 0, 1},
                         {u'ń', 0, 0, 0, 1}, {u'€', 0, 0, 0, 1}, {u'日', 0, 0, 0, 1}};
  for (const TCase &C : Cases) {
    SCOPED_TRACE(QString(QChar(C.C)).toStdString());
    EXPECT_EQ(Integer.IsValidChar(QChar(C.C)), C.Integer);
    EXPECT_EQ(Float.IsValidChar(QChar(C.C)), C.Float);
    EXPECT_EQ(Bcd.IsValidChar(QChar(C.C)), C.Bcd);
    EXPECT_EQ(Text.IsValidChar(QChar(C.C)), C.Text);
  }
}

// A data set that computes one aggregate: the number of its records.
class TCountingSet : public TTestDataSet {
public:
  using TTestDataSet::TTestDataSet;
  // Gives null unless the field is an active aggregate with the one known expression and the data
  // set is open. The cast also turns away other field classes and a null pointer, so the later
  // tests may use A freely.
  Variant AggregateValue(const TField *Field) const override {
    auto *A = qobject_cast<const TAggregateField *>(Field);
    if (!A || !A->Active() || A->Expression() != QStringLiteral("COUNT(*)") || !Active())
      return Variant::Null();
    return Variant(RecordCount());
  }
};

TEST(AggregateField, LivesApartAndAsksItsDataSet) {
  TCountingSet D;
  D.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  // The constructor argument alone does not put the field into a list; SetDataSet below does that.
  // The test deletes this object itself near its end, so Count must not be used after that point.
  auto *Count = new TAggregateField(&D);
  Count->SetFieldName(QStringLiteral("CNT"));
  Count->SetExpression(QStringLiteral("COUNT(*)"));
  Count->SetDisplayFormat(QStringLiteral("0 'rows'"));
  Count->SetDataSet(&D);
  // The attached aggregate shows up in AggFields only, and its Index counts within that list.
  EXPECT_EQ(D.FieldCount(), 0);
  EXPECT_EQ(D.AggFields().Count(), 1);
  EXPECT_EQ(Count->Index(), 0);
  D.Open();
  // An aggregate attached beforehand does not stop Open from creating default fields, as the one
  // for ID shows.
  EXPECT_EQ(D.FieldCount(), 1); // the default field of ID only
  D.AppendRecord({1});
  D.AppendRecord({2});
  // Two records exist by now, but AggregateValue answers null while the field's Active is false,
  // so the display text is empty too.
  EXPECT_TRUE(Count->IsNull()); // not active
  EXPECT_EQ(Count->DisplayText(), QString());
  Count->SetActive(true);
  EXPECT_FALSE(Count->IsNull());
  EXPECT_EQ(Count->AsInteger(), 2);
  // The display format shapes DisplayText only: the count 2 becomes "2 rows" there, while AsString
  // stays "2".
  EXPECT_EQ(Count->DisplayText(), QStringLiteral("2 rows"));
  EXPECT_EQ(Count->AsString(), QStringLiteral("2"));
  // The data set is put into edit state first, so the error below comes from the field being an
  // aggregate and not from a data set that is merely browsing.
  D.Edit();
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { Count->Clear(); }), QStringLiteral("Field 'CNT' cannot be modified"));
  D.Cancel();
  D.Close();
  // A kind changed while attached moves the field between the lists.
  Count->SetFieldKind(fkData);
  // The field is the same object throughout; only the list that finds it by name changes, and it
  // is never in both.
  EXPECT_EQ(D.AggFields().Count(), 0);
  EXPECT_EQ(D.FindField(QStringLiteral("CNT")), Count);
  Count->SetFieldKind(fkAggregate);
  EXPECT_EQ(D.AggFields().FindField(QStringLiteral("CNT")), Count);
  EXPECT_EQ(D.FindField(QStringLiteral("CNT")), nullptr);
  // A field destroyed leaves its list.
  delete Count;
  EXPECT_EQ(D.AggFields().Count(), 0);
  // With no data set to ask, the value is null and its number reads as 0 instead of raising an
  // error.
  TAggregateField Loose;
  EXPECT_TRUE(Loose.IsNull());
  EXPECT_EQ(Loose.AsFloat(), 0);
}

TEST(FieldProperties, TimeStampsAndFmtBcdKeepTheirValues) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TTestDataSet D;
  D.FieldDefs().Add(QStringLiteral("T"), ftTimeStamp);
  // Size 4 is the number of digits after the decimal point, and the precision is set apart from
  // it. Both have to reach the field that Open creates from the definition.
  D.FieldDefs().Add(QStringLiteral("B"), ftFMTBcd, 4)->SetPrecision(30);
  D.Open();
  TField *T = D.FieldByName(QStringLiteral("T"));
  auto *B = qobject_cast<TFMTBCDField *>(D.FieldByName(QStringLiteral("B")));
  EXPECT_STREQ(T->metaObject()->className(), "TSQLTimeStampField");
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->Precision(), 30);
  EXPECT_EQ(B->Size(), 4);
  // The last millisecond of a leap day: a value rounded to whole seconds would move into March and
  // fail the comparisons below.
  const TDateTime When = EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999);
  // The decimal has 20 digits before the point and 4 after it, more than a double or a 64-bit
  // integer can hold, so only a true decimal store returns the same text. It goes in with a point
  // and comes out with the Polish comma.
  D.AppendRecord({Variant::FromDate(When), Variant(u"12345678901234567890.1234")});
  EXPECT_DOUBLE_EQ(T->AsDateTime(), When);
  EXPECT_DOUBLE_EQ(T->AsFloat(), When);
  EXPECT_EQ(T->AsString(), DateTimeToStr(When));
  EXPECT_EQ(B->AsString(), QStringLiteral("12345678901234567890,1234"));
  D.Edit();
  T->SetAsFloat(1.5);
  // 1.5 has an exact binary form, so plain equality is enough here, unlike the comparisons of When
  // above.
  EXPECT_EQ(T->AsDateTime(), 1.5);
  // An empty text clears the field to null; it is not taken as zero or refused.
  B->SetAsString(QString());
  EXPECT_TRUE(B->IsNull());
  D.Post();
  // The factory is called with no owner, so the unique_ptr has to free the field. The type is
  // known without a data set or a definition.
  EXPECT_EQ(std::unique_ptr<TField>(DefaultFieldClass(ftTimeStamp)(nullptr))->DataType(), ftTimeStamp);
}

// A text or a variant that is no date names the field it was meant for and
// leaves the field's value as it was.
TEST(FieldProperties, DateConversionErrorsNameTheField) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TTestDataSet D;
  D.FieldDefs().Add(QStringLiteral("Dzien"), ftDate);
  D.FieldDefs().Add(QStringLiteral("Godzina"), ftTime);
  D.FieldDefs().Add(QStringLiteral("Chwila"), ftDateTime);
  D.Open();
  const TDateTime Kept = EncodeDate(2024, 2, 29);
  // Each column starts with a real value, noon for the time, so that a refused write has something
  // it could damage.
  D.AppendRecord({Variant::FromDate(Kept), Variant::FromDate(0.5), Variant::FromDate(Kept + 0.5)});
  struct TCase {
    const char *Field;
    Variant Value;
    QString Error;
  };
  // The texts cover a day missing from the calendar, a plain word, a time out of range, and a
  // valid date and time with a trailing "x", which must not be accepted for its readable
  // beginning.
  const TCase Cases[] = {
      {"Dzien", Variant(u"2024-02-30"), u"'2024-02-30' nie jest poprawną datą ani godziną dla pola 'Dzien'"_qs},
      {"Dzien", Variant(u"jutro"), u"'jutro' nie jest poprawną datą ani godziną dla pola 'Dzien'"_qs},
      {"Godzina", Variant(u"25:61"), u"'25:61' nie jest poprawną datą ani godziną dla pola 'Godzina'"_qs},
      {"Chwila", Variant(u"2024-02-29 12:00 x"),
       u"'2024-02-29 12:00 x' nie jest poprawną datą ani godziną dla pola 'Chwila'"_qs},
      {"Chwila", Variant(u"; DROP"), u"'; DROP' nie jest poprawną datą ani godziną dla pola 'Chwila'"_qs},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + " " + C.Value.AsString().toStdString());
    TField *F = D.FieldByName(QString::fromLatin1(C.Field));
    const TDateTime Before = F->AsDateTime();
    // Both ways of writing are tried within one edit, so the second also shows that a refusal
    // leaves the field ready for another attempt.
    D.Edit();
    EXPECT_EQ(ErrorOf([&] { F->SetAsString(C.Value.AsString()); }), C.Error);
    EXPECT_EQ(ErrorOf([&] { F->SetAsVariant(C.Value); }), C.Error);
    // Posting, not cancelling, is what makes the next check count: a refused write that had
    // touched the record would be saved here and differ from Before.
    D.Post();
    EXPECT_DOUBLE_EQ(F->AsDateTime(), Before);
  }
  // A valid text still reads through both ways.
  D.Edit();
  D.FieldByName(QStringLiteral("Dzien"))->SetAsString(QStringLiteral("2024-03-01"));
  D.FieldByName(QStringLiteral("Chwila"))->SetAsVariant(Variant(u"2024-03-01 06:00:00"));
  D.Post();
  EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("Dzien"))->AsDateTime(), EncodeDate(2024, 3, 1));
  // 06:00 is a quarter of a day, hence the 0.25 added to the date.
  EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("Chwila"))->AsDateTime(), EncodeDate(2024, 3, 1) + 0.25);
}

// A time field's value read through a variant keeps its sign and its days:
// a time of day is a date, a duration the signed number of days; either,
// written into another time field, gives the same value and text.
TEST(FieldProperties, TimeVariantsKeepSignAndDays) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TTestDataSet D;
  D.FieldDefs().Add(QStringLiteral("T"), ftTime);
  D.FieldDefs().Add(QStringLiteral("Copy"), ftTime);
  D.Open();
  struct TCase {
    // The raw content of a time field: signed milliseconds, which may pass 24 hours or lie below
    // zero.
    int64_t MSecs;
    QString Text;
    TVarType Type;
  };
  // Values from 0 up to but not including 24 hours come back as varDate, the rest as varDouble.
  // The text drops the fraction of a second: -5400500 ms is -1:30:00.5 and shows as -1:30:00. At
  // -1 ms every shown digit is zero, but the sign stays.
  const TCase Cases[] = {
      {-5400500, u"-1:30:00"_qs, varDouble},
      {-(838 * 3600 + 59 * 60 + 59) * 1000LL, u"-838:59:59"_qs, varDouble},
      {-1, u"-0:00:00"_qs, varDouble},
      {30 * 3600 * 1000LL, u"30:00:00"_qs, varDouble},
      {24 * 3600 * 1000LL, u"24:00:00"_qs, varDouble},
      {(13 * 3600 + 45 * 60 + 10) * 1000LL, u"13:45:10"_qs, varDate},
      {0, u"00:00:00"_qs, varDate},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Text.toStdString());
    D.Append();
    TField *T = D.FieldByName(QStringLiteral("T"));
    // SetData writes the milliseconds directly, without the conversions under test, and GetData
    // below reads them back the same way.
    T->SetData(&C.MSecs);
    EXPECT_EQ(T->AsString(), C.Text);
    const Variant V = T->AsVariant();
    EXPECT_EQ(V.Type(), C.Type);
    // The variant counts days of 86400000 ms, so 30 hours become 1.25. Writing it to Copy has to
    // round back to the very same millisecond, even for -1.
    EXPECT_DOUBLE_EQ(V.AsDouble(), double(C.MSecs) / 86400000.0);
    TField *Copy = D.FieldByName(QStringLiteral("Copy"));
    Copy->SetAsVariant(V);
    D.Post();
    int64_t Back = 0;
    // GetData returns false for a null field, in which case Back would hold no answer worth
    // comparing.
    ASSERT_TRUE(Copy->GetData(&Back));
    EXPECT_EQ(Back, C.MSecs);
    EXPECT_EQ(Copy->AsString(), C.Text);
  }
  // A date-time written into a time still keeps only its time of day.
  D.Append();
  // The type of the variant decides: as a date, the whole days are dropped and 0.75 gives
  // 18:00:00, whereas a varDouble of 1.25 keeps its day and gives 30:00:00.
  D.FieldByName(QStringLiteral("T"))->SetAsVariant(Variant::FromDate(EncodeDate(2024, 2, 29) + 0.75));
  D.Post();
  EXPECT_EQ(D.FieldByName(QStringLiteral("T"))->AsString(), u"18:00:00"_qs);
  D.Edit();
  // So many days have no count of milliseconds in 64 bits; the write has to fail with the field's
  // name before any such conversion.
  EXPECT_EQ(ErrorOf([&] { D.FieldByName(QStringLiteral("T"))->SetAsVariant(Variant(1e300)); }),
            u"'1E300' nie jest poprawną datą ani godziną dla pola 'T'"_qs);
  D.Cancel();
}

// A text longer than the string field is refused, naming the field, rather
// than cut to its size; the field keeps its value.
TEST(FieldProperties, TextsLongerThanTheFieldAreRefused) {
  TTestDataSet D;
  D.FieldDefs().Add(QStringLiteral("useridn"), ftString, 5);
  D.FieldDefs().Add(QStringLiteral("OwnerGUID"), ftWideString, 5);
  D.Open();
  D.AppendRecord({Variant(u"abc"), Variant(u"xyz")});
  struct TCase {
    const char *Field;
    QString Text;
    QString Error; // empty: stored
  };
  // Length is counted in UTF-16 units, not in bytes or visible characters. "ąbcdę" is 5 units
  // though 7 bytes in UTF-8; the emoji takes 2, so it fits after two letters and before the euro
  // sign (2 + 2 + 1 = 5) but not after four (4 + 2 = 6).
  const TCase Cases[] = {
      {"useridn", u"ąbcdę"_qs, QString()},
      {"useridn", u"ąbcdęf"_qs, u"Za długi tekst dla pola 'useridn' (długość: 6, dozwolona: 5)"_qs},
      {"useridn", QString(300, u'x'),
       u"Za długi tekst dla pola 'useridn' (długość: 300, dozwolona: 5)"_qs},
      {"OwnerGUID", u"ąż\U0001F600\u20ac"_qs, QString()},
      {"OwnerGUID", u"abcd\U0001F600"_qs,
       u"Za długi tekst dla pola 'OwnerGUID' (długość: 6, dozwolona: 5)"_qs},
      {"OwnerGUID", u"123456"_qs, u"Za długi tekst dla pola 'OwnerGUID' (długość: 6, dozwolona: 5)"_qs},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + " " + C.Text.toStdString());
    TField *F = D.FieldByName(QString::fromLatin1(C.Field));
    // The cases share one record, so this is what the previous accepted case left: "ąbcdę" for
    // both refused useridn texts, no longer "abc".
    const QString Before = F->AsString();
    D.Edit();
    // ErrorOf answers "<no error>" when nothing is thrown, so an empty Error in the table has to
    // be translated before comparing.
    EXPECT_EQ(ErrorOf([&] { F->SetAsString(C.Text); }), C.Error.isEmpty() ? u"<no error>"_qs : C.Error);
    EXPECT_EQ(ErrorOf([&] { F->SetAsVariant(Variant(C.Text)); }), C.Error.isEmpty() ? u"<no error>"_qs : C.Error);
    D.Post();
    EXPECT_EQ(F->AsString(), C.Error.isEmpty() ? C.Text : Before);
  }
}

// A data set whose string columns are wide-string fields and whose hidden
// columns may be shown.
class TOwnClassesSet : public TTestDataSet {
public:
  using TTestDataSet::TTestDataSet;
  // Open asks this hook for the class of each field. Float columns get the currency class; other
  // types fall through to the inherited choice.
  TFieldFactory GetFieldClass(TFieldType Type) const override {
    return Type == ftFloat ? &FieldClassOf<TCurrencyField> : TTestDataSet::GetFieldClass(Type);
  }
};

TEST(FieldDefs, FieldClassHookAndHiddenColumns) {
  TOwnClassesSet D;
  D.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  D.FieldDefs().Add(QStringLiteral("P"), ftFloat);
  D.FieldDefs().Add(QStringLiteral("H"), ftString, 5)->SetHiddenCol(true);
  D.Open();
  // Three columns are defined, but the hidden H gets no field until hidden fields are asked for.
  EXPECT_EQ(D.FieldCount(), 2);
  EXPECT_STREQ(D.FieldByName(QStringLiteral("P"))->metaObject()->className(), "TCurrencyField");
  // The hook replaces the class only; the field still reports the type of its definition.
  EXPECT_EQ(D.FieldByName(QStringLiteral("P"))->DataType(), ftFloat);
  D.Close();
  // Default fields are made during Open, so the switch is set while closed and shows its effect at
  // the next Open.
  D.FieldDefs().SetHiddenFields(true);
  D.Open();
  EXPECT_EQ(D.FieldCount(), 3);
  D.Close();
  TTestDataSet Copy;
  Copy.FieldDefs().Assign(D.FieldDefs());
  EXPECT_TRUE(Copy.FieldDefs().Find(QStringLiteral("H"))->HiddenCol());
}

TEST(MasterDataLink, FollowsTheMastersRecordAndListsDetails) {
  // The data sets are declared before the source and the link, so they are destroyed after them,
  // and neither is left pointing at a dead data set.
  TTestDataSet Master, Detail, Other;
  Master.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  Master.Open();
  Master.AppendRecord({1});
  Master.AppendRecord({2});
  Master.First();
  Detail.FieldDefs().Add(QStringLiteral("X"), ftInteger);
  Detail.Open();
  TDataSource Source;
  Source.SetDataSet(&Master);
  TMasterDataLink Link(&Detail);
  QStringList Events;
  Link.OnMasterChange = [&](TMasterDataLink *L) {
    // Logs the key's value at the moment of the event, or -1 when the link has no fields, so the
    // list shows both the order of events and what a detail would see.
    Events << QStringLiteral("change %1").arg(L->Fields().empty() ? -1 : L->Fields()[0]->AsInteger());
  };
  Link.OnMasterDisable = [&](TMasterDataLink *) { Events << QStringLiteral("disable"); };
  Link.SetDataSource(&Source);
  EXPECT_EQ(Events, QStringList{QStringLiteral("disable")}); // active, but no fields yet
  // Naming the fields while the master is open counts as a master change by itself, which gives
  // the first "change 1".
  Link.SetFieldNames(QStringLiteral("ID"));
  Master.Next();
  Master.Edit();
  Master.FieldByName(QStringLiteral("ID"))->SetAsInteger(5);
  Master.Cancel();
  Master.Close();
  // Next, Edit (a record change), the key's change, Cancel, Close.
  EXPECT_EQ(Events, (QStringList{QStringLiteral("disable"), QStringLiteral("change 1"), QStringLiteral("change 2"),
                                 QStringLiteral("change 2"), QStringLiteral("change 5"), QStringLiteral("change 2"),
                                 QStringLiteral("disable")}));
  // Details are listed through their links even though the master is closed by now.
  EXPECT_EQ(Master.GetDetailDataSets(), std::vector<TDataSet *>{&Detail});
  TDataLink Plain;
  Plain.SetDataSource(&Source);
  // A plain link on the same source has no detail data set to offer, so the count stays at 1.
  EXPECT_EQ(Master.GetDetailDataSets().size(), 1u);
  EXPECT_EQ(Other.GetDetailDataSets().size(), 0u);
  // The master was closed above and is opened again first; the comma operator keeps both steps in
  // one lambda, and the expected error is the one from the unknown name.
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { Master.Open(), Link.SetFieldNames(QStringLiteral("NOPE")); }),
            QStringLiteral("Field 'NOPE' not found"));
  // After the failed lookup the link holds no fields at all, not the ID field of the earlier
  // names.
  EXPECT_TRUE(Link.Fields().empty());
}

} // namespace
