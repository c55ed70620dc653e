/*
 * Checks four ways of keeping state outside a component: a profile with its text and identity,
 * preferences as name=value lines, the mapping of field types to variant codes, and a name/value
 * store on a data set. The last gets most of the attention. Its fixture opens a six-field table
 * and prints the rows as joined text, so a case shows both the value and the type code written
 * with it. Reading can write too, since a default is stored for an absent name, and several tests
 * therefore check the rows after a read.
 */
#include "platform/data/TestDataSet.h"
#include "ErrorOf.h"
#include "StoredTestClasses.h"

#include <gtest/gtest.h>

TEST(ProfileStored, KeepsItsTextAndIdentity) {
  auto P = std::make_shared<TProfileStored>();
  EXPECT_EQ(P->GetStored_Name(), QString());
  EXPECT_EQ(P->GetStored_Guid(), QString());
  EXPECT_EQ(P->GetStored_IdStored(), QString());
  EXPECT_EQ(P->GetStored_Type(), 0);
  EXPECT_EQ(P->GetStored_Version(), u"6.0"_qs);
  EXPECT_TRUE(P->GetSupportLastUsed());
  P->SetStored_Version(u"7.1"_qs);
  EXPECT_EQ(P->GetStored_Version(), u"7.1"_qs);

  // An empty store takes the text and is saved; a filled one gives its text.
  TMemoryProfile Store;
  P->SetStoredText(u"mine"_qs);
  P->ExchangeWithStore(&Store);
  EXPECT_EQ(Store.Text, u"mine"_qs);
  EXPECT_EQ(Store.Saves, 1);
  Store.Text = u"theirs"_qs;
  P->ExchangeWithStore(&Store);
  EXPECT_EQ(P->GetStoredText(), u"theirs"_qs);
  // SaveToStore hands over the text without triggering a save, so the counter stays at 1, whereas
  // the exchange with an empty store saved at once.
  P->SetStoredText(u"again"_qs);
  P->SaveToStore(&Store);
  EXPECT_EQ(Store.Pending, u"again"_qs);
  EXPECT_EQ(Store.Saves, 1) << "the caller saves";
  // Both calls must accept a null store; getting past them without an exception is the whole
  // check.
  P->ExchangeWithStore(nullptr);
  P->SaveToStore(nullptr);
}

TEST(Upodobania, PreferencesAreNameValueLines) {
  auto U = std::make_shared<TUpodobaniaPersistent>();
  std::shared_ptr<IUpodobania> Intf = U;
  Intf->SetValue(u"Width"_qs, u"100"_qs);
  // The first "=" in a line ends the name, so a value may contain more of them: "Caption=a = b"
  // reads back as "a = b".
  Intf->SetValue(u"Caption"_qs, u"a = b"_qs);
  EXPECT_EQ(U->GetStoredText(), u"Width=100\r\nCaption=a = b\r\n"_qs);
  EXPECT_EQ(Intf->GetValue(u"caption"_qs), u"a = b"_qs) << "names are found without regard to case";
  Intf->SetValue(u"Width"_qs, u"5"_qs);
  Intf->SetValue(u"Caption"_qs, QString());
  EXPECT_EQ(U->GetStoredText(), u"Width=5\r\n"_qs) << "an empty value removes the line";
  EXPECT_EQ(Intf->GetValue(u"Missing"_qs), QString());
  EXPECT_FALSE(Intf->EditValues());
  ASSERT_TRUE(Intf->GetRWSupport());
  EXPECT_EQ(Intf->GetRWSupport()->GetDataSet(), nullptr);

  // These inputs would break the line format. The value "1\nEvil=2", for example, would come back
  // as a second preference named Evil.
  const struct {
    const char *Name;
    QString Key, Value;
    const char *Error;
  } Refused[] = {
      {"empty name", QString(), u"x"_qs,
       "\"\" cannot name a preference: a name is not empty and holds no \"=\" and no line break"},
      {"name with =", u"a=b"_qs, u"x"_qs,
       "\"a=b\" cannot name a preference: a name is not empty and holds no \"=\" and no line break"},
      {"name with a line break", u"a\r\nEvil"_qs, u"x"_qs,
       "\"a\r\nEvil\" cannot name a preference: a name is not empty and holds no \"=\" and no line break"},
      {"value with a line break", u"Width"_qs, u"1\nEvil=2"_qs,
       "The value of the preference \"Width\" cannot hold a line break"},
  };
  for (const auto &C : Refused) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ErrorOf<EConvertError>([&] { Intf->SetValue(C.Key, C.Value); }), QString::fromUtf8(C.Error));
    // A refused call must change nothing: Width keeps its 5 even when the name was valid and just
    // the value was refused.
    EXPECT_EQ(U->GetStoredText(), u"Width=5\r\n"_qs);
  }
}

TEST(FieldTypeToVarType, MapsFieldTypesToVariantCodes) {
  // Types without a code of their own here fall to 256, text, and that includes Boolean and 64-bit
  // integers. A word maps to 3 because values up to 65535 do not fit the 16-bit signed code 2.
  const struct {
    TFieldType Type;
    int Code;
  } Cases[] = {{ftSmallint, 2},  {ftInteger, 3}, {ftWord, 3},      {ftFloat, 5},     {ftCurrency, 6},
               {ftDate, 7},      {ftTime, 7},    {ftDateTime, 7},  {ftTimeStamp, 7}, {ftString, 256},
               {ftWideString, 256}, {ftLargeint, 256}, {ftBCD, 256}, {ftBoolean, 256}, {ftMemo, 256}};
  for (const auto &C : Cases)
    EXPECT_EQ(FieldTypeToVarType(C.Type), C.Code) << int(C.Type);
}

namespace {

// The store's data set; the type field is named in capitals to show it is
// found without regard to case.
class ReadWriteDSSupport : public ::testing::Test {
protected:
  void SetUp() override {
    // The order of these definitions is the order of the columns in the expected row texts, so a
    // field added or moved here changes them all.
    DS.FieldDefs().Add(u"Name"_qs, ftWideString, 40);
    DS.FieldDefs().Add(u"Value"_qs, ftWideString, 100);
    DS.FieldDefs().Add(u"ValueList"_qs, ftWideString, 100);
    DS.FieldDefs().Add(u"ValueMemo"_qs, ftWideString, 2000);
    DS.FieldDefs().Add(u"TYPE"_qs, ftInteger);
    DS.FieldDefs().Add(u"Adres"_qs, ftWideString, 40);
    DS.Open();
  }

  // Every row as "Name|Value|ValueList|ValueMemo|type|Adres" (unfiltered).
  QStringList Rows() {
    // The filter is lifted so that hidden rows are listed too, and then put back. The loop moves
    // the current row, and that is not restored.
    const bool WasFiltered = DS.Filtered();
    DS.SetFiltered(false);
    QStringList R;
    for (DS.First(); !DS.Eof(); DS.Next()) {
      QStringList Fields;
      for (int I = 0; I < DS.FieldCount(); ++I)
        Fields << DS.Fields()[I]->AsString();
      R << Fields.join(QLatin1Char('|'));
    }
    DS.SetFiltered(WasFiltered);
    return R;
  }

  TTestDataSet DS;
  // Declared after DS, so the data set exists when the store is built and outlives it.
  TReadWriteDSSupport Store{&DS};
};

} // namespace

TEST_F(ReadWriteDSSupport, WritesValuesWithTheirTypeCodes) {
  // Polish settings use a decimal comma, yet 2.5 is expected with a point: stored numbers do not
  // depend on the locale.
  TFormatSettingsScope Locale(TFormatSettings::Polish());
  // Plain WriteString leaves the type empty, and the typed writers set it. WriteVariant folds
  // related codes into one: a 64-bit integer is stored as 3, currency as 5, 277 as 7 and 267 as
  // 266. Dates lose their time, so 45000.75 becomes 45000.
  const struct {
    const char *Name;
    std::function<void(IRWSupport &)> Write;
    const char *Row;
  } Cases[] = {
      {"WriteString", [](IRWSupport &S) { S.WriteString(u"N"_qs, u"text"_qs); }, "N|text||||"},
      {"WriteStringTyped", [](IRWSupport &S) { S.WriteStringTyped(u"N"_qs, u"text"_qs); }, "N|text|||256|"},
      {"WriteInteger", [](IRWSupport &S) { S.WriteInteger(u"N"_qs, -12); }, "N|-12|||3|"},
      {"WriteInteger2", [](IRWSupport &S) { S.WriteInteger2(u"N"_qs, 7); }, "N|7|||279|"},
      {"WriteBool", [](IRWSupport &S) { S.WriteBool(u"N"_qs, true); }, "N|1|||11|"},
      {"WriteDate", [](IRWSupport &S) { S.WriteDate(u"N"_qs, 45000.75); }, "N|45000|||7|"},
      {"WriteFloat", [](IRWSupport &S) { S.WriteFloat(u"N"_qs, 2.5); }, "N|2.5|||5|"},
      {"WriteMemo", [](IRWSupport &S) { S.WriteMemo(u"N"_qs, u"line 1\r\nline 2"_qs); }, "N|||line 1\r\nline 2|266|"},
      {"WriteValueList", [](IRWSupport &S) { EXPECT_TRUE(S.WriteValueList(u"N"_qs, u"a;b"_qs, 42)); }, "N||a;b||42|"},
      {"WriteVariant text", [](IRWSupport &S) { S.WriteVariant(u"N"_qs, varString, Variant::Null()); }, "N||||256|"},
      {"WriteVariant integer", [](IRWSupport &S) { S.WriteVariant(u"N"_qs, varInt64, Variant(9)); }, "N|9|||3|"},
      {"WriteVariant float", [](IRWSupport &S) { S.WriteVariant(u"N"_qs, varCurrency, Variant(1.25)); },
       "N|1.25|||5|"},
      {"WriteVariant date", [](IRWSupport &S) { S.WriteVariant(u"N"_qs, 277, Variant::FromDate(3.5)); },
       "N|3|||7|"},
      {"WriteVariant Boolean", [](IRWSupport &S) { S.WriteVariant(u"N"_qs, varBoolean, Variant(false)); },
       "N|0|||11|"},
      {"WriteVariant memo", [](IRWSupport &S) { S.WriteVariant(u"N"_qs, 267, Variant(u"m"_qs)); }, "N|||m|266|"},
      {"WriteVariant integer 2", [](IRWSupport &S) { S.WriteVariant(u"N"_qs, 279, Variant(4)); }, "N|4|||279|"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Reopening is relied on to empty the table, because each case expects exactly one row.
    DS.Close();
    DS.Open();
    C.Write(Store);
    EXPECT_EQ(Rows(), QStringList({QString::fromUtf8(C.Row)}));
  }
  // Null and Empty write nothing but texts; codes 0 and 1 nothing at all.
  DS.Close();
  DS.Open();
  for (int Code : {int(varEmpty), int(varNull), int(varInteger), int(varDouble), int(varDate), int(varBoolean), 266, 279})
    Store.WriteVariant(u"N"_qs, Code, Variant::Null());
  EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(ReadWriteDSSupport, ReadingAMissingOrEmptyNameStoresTheDefault) {
  // Reading an absent name adds a row with the default and no type code, so later reads find it.
  EXPECT_EQ(Store.ReadInteger(u"Width"_qs, 100), 100);
  EXPECT_EQ(Rows(), QStringList({u"Width|100||||"_qs}));
  // An empty value counts as absent, so the new default 50 is stored over it.
  Store.WriteString(u"Width"_qs, QString());
  EXPECT_EQ(Store.ReadInteger(u"Width"_qs, 50), 50);
  EXPECT_EQ(Rows(), QStringList({u"Width|50||||"_qs}));
  Store.WriteString(u"Width"_qs, u"wide"_qs);
  EXPECT_EQ(Store.ReadInteger(u"Width"_qs, 7), 7) << "a text that is no number gives the default";
  // The 0 also shows that the failed integer read left "wide" in place; had it stored its default,
  // this would read 7.
  EXPECT_EQ(Store.ReadFloat(u"Width"_qs, 7), 0) << "and 0 for a float";

  // Defaults are stored in the same form the writers use: true as 1, and a date without its time.
  // An unknown code such as 999 is handled as text.
  const struct {
    const char *Name;
    std::function<Variant(IRWSupport &)> Read;
    Variant Expected;
    const char *Row;
  } Cases[] = {
      {"ReadBool", [](IRWSupport &S) { return Variant(S.ReadBool(u"B"_qs, true)); }, Variant(true), "B|1||||"},
      {"ReadDate", [](IRWSupport &S) { return Variant::FromDate(S.ReadDate(u"D"_qs, 45000.9)); },
       Variant::FromDate(45000), "D|45000||||"},
      {"ReadFloat", [](IRWSupport &S) { return Variant(S.ReadFloat(u"F"_qs, 0.5)); }, Variant(0.5), "F|0.5||||"},
      {"ReadInteger2", [](IRWSupport &S) { return Variant(S.ReadInteger2(u"I"_qs, -3)); }, Variant(-3),
       "I|-3||||"},
      {"ReadStringDef", [](IRWSupport &S) { return Variant(S.ReadStringDef(u"S"_qs, u"def"_qs)); },
       Variant(u"def"_qs), "S|def||||"},
      {"ReadVariant float", [](IRWSupport &S) {
         Variant V;
         S.ReadVariant(u"V"_qs, varSingle, Variant(1.5), V);
         return V;
       }, Variant(1.5), "V|1.5||||"},
      {"ReadVariant text", [](IRWSupport &S) {
         Variant V;
         S.ReadVariant(u"V"_qs, 999, Variant(u"x"_qs), V);
         return V;
       }, Variant(u"x"_qs), "V|x||||"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    DS.Close();
    DS.Open();
    EXPECT_EQ(C.Read(Store), C.Expected);
    EXPECT_EQ(Rows(), QStringList({QString::fromUtf8(C.Row)}));
  }
  // Reading a memo or Null writes nothing.
  DS.Close();
  DS.Open();
  EXPECT_EQ(Store.ReadMemo(u"M"_qs, u"def"_qs), u"def"_qs);
  // Starts as 1, so the Null found afterwards must have been assigned by the call.
  Variant V = Variant(1);
  Store.ReadVariant(u"M"_qs, varNull, Variant(2), V);
  EXPECT_TRUE(VarIsNull(V));
  Store.ReadVariant(u"M"_qs, 266, Variant(u"d"_qs), V);
  EXPECT_EQ(V, Variant(u"d"_qs));
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_EQ(Store.GetSampleText(), u"Cos XXX"_qs);
}

TEST_F(ReadWriteDSSupport, RowsAreFoundByTheExactName) {
  Store.WriteString(u"Width"_qs, u"1"_qs);
  Store.WriteString(u"width"_qs, u"2"_qs);
  // An existing row is updated and gains type 3; no second row appears. Names differing in case
  // stay separate rows, unlike the preferences above.
  Store.WriteInteger(u"Width"_qs, 3);
  EXPECT_EQ(Rows(), QStringList({u"Width|3|||3|"_qs, u"width|2||||"_qs}));
  // This read takes no default and adds no row, as the final row list confirms.
  EXPECT_EQ(Store.ReadString(u"WIDTH"_qs), QString());
  EXPECT_FALSE(Store.WriteAddress(u"Height"_qs, u"a"_qs)) << "no row, no address";
  EXPECT_TRUE(Store.WriteAddress(u"width"_qs, u"here"_qs));
  EXPECT_EQ(Rows(), QStringList({u"Width|3|||3|"_qs, u"width|2||||here"_qs}));
}

TEST_F(ReadWriteDSSupport, TheTypeGoesToTheNamedRowOfAFilteredDataSet) {
  Store.WriteString(u"A"_qs, u"a"_qs);
  Store.WriteString(u"B"_qs, u"b"_qs);
  // New rows are hidden once posted: the current row is then another one.
  DS.SetOnFilterRecord([](TDataSet *D, bool &Accept) { Accept = D->FieldByName(u"Name"_qs)->AsString() != u"W"_qs; });
  DS.SetFiltered(true);
  // The filter hides W as soon as it is posted. A type code written to whatever row is then
  // current would land on A or B, so B with its empty type is the telling row.
  Store.WriteInteger(u"W"_qs, 5);
  Store.WriteDate(u"A"_qs, 2);
  EXPECT_EQ(Rows(), QStringList({u"A|2|||7|"_qs, u"B|b||||"_qs, u"W|5|||3|"_qs}));
}

TEST_F(ReadWriteDSSupport, ObjectsAreKeptAsObjectText) {
  TTextFont Font;
  Font.Name = u"Serif"_qs;
  Font.Size = 12;
  // Without a row the object's state is stored.
  Store.ReadObject(u"Font"_qs, &Font);
  const QString Text = Store.ReadMemo(u"Font"_qs, QString());
  EXPECT_TRUE(Text.contains(u"SomeObject.Name = 'Serif'"_qs)) << Text.toStdString();
  EXPECT_TRUE(Rows().first().endsWith(u"|266|"_qs));
  // With one the object takes it.
  TTextFont Other;
  Store.ReadObject(u"Font"_qs, &Other);
  EXPECT_EQ(Other.Name, u"Serif"_qs);
  EXPECT_EQ(Other.Size, 12);
  Font.Size = 14;
  // A code of 0 stands for the default 367; another code is stored as given. The later read shows
  // that even a row typed 12 still gives back the object.
  Store.WriteObject(u"Font"_qs, 0, &Font);
  EXPECT_TRUE(Rows().first().endsWith(u"|367|"_qs));
  Store.WriteObject(u"Font"_qs, 12, &Font);
  EXPECT_TRUE(Rows().first().endsWith(u"|12|"_qs));
  Store.ReadObject(u"Font"_qs, &Other);
  EXPECT_EQ(Other.Size, 14);
}

TEST_F(ReadWriteDSSupport, TheDataSetsErrorsPass) {
  TReadWriteDSSupport None;
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { None.ReadString(u"x"_qs); }),
            u"The name/value store has no data set to find \"x\" in"_qs);
  TTestDataSet Narrow;
  Narrow.FieldDefs().Add(u"Name"_qs, ftWideString, 10);
  Narrow.Open();
  TReadWriteDSSupport S(&Narrow);
  // The row edit begins before the lack of a Value field is noticed, so it has to be cancelled;
  // otherwise the data set would stay in an edit state or keep a half-filled row.
  EXPECT_THROW(S.WriteInteger(u"x"_qs, 1), EDatabaseError) << "no Value field";
  EXPECT_EQ(Narrow.State(), dsBrowse) << "the failed edit is cancelled";
  EXPECT_EQ(Narrow.RecordCount(), 0);
  S.SetDataSet(&DS);
  EXPECT_EQ(S.GetDataSet(), &DS);
}
