// Text typed into fields: a decimal of a server's precision and scale holds what the
// server would store or refuses naming the field; a number's edit text is one its field
// reads back; a column with a value list (ENUM, SET) takes only its values.

#include "ErrorOf.h"
#include "TestDataSet.h"

#include "platform/data/Fields.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// One record of DECIMAL(10,2) "kwota", DECIMAL(2,2) "ulamek" and DECIMAL(20,0) "duza",
// in edit.
class TDecimals {
public:
  TDecimals() {
    Add(QStringLiteral("kwota"), 10, 2);
    Add(QStringLiteral("ulamek"), 2, 2);
    Add(QStringLiteral("duza"), 20, 0);
    Data.Open();
    Data.Append();
  }
  TField *Field(const char *Name) { return Data.FieldByName(QString::fromLatin1(Name)); }
  TTestDataSet Data;

private:
  void Add(const QString &Name, int Precision, int Scale) {
    Data.FieldDefs().Add(Name, ftBCD, Scale)->SetPrecision(Precision);
  }
};

TEST(FieldEntry, DecimalsHoldWhatTheServerStores) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  struct TCase {
    const char *Field, *Typed;
    const char *Held; // the exact text held ('.' as the point); nullptr: refused
  } const Cases[] = {
      {"kwota", "12,5", "12.50"},          {"kwota", "12.5", "12.50"},       // either point is read
      {"kwota", "12", "12.00"},            {"kwota", "12,345", "12.35"},     // half away from zero
      {"kwota", "-12,345", "-12.35"},      {"kwota", "12,344", "12.34"},
      {"kwota", "0,005", "0.01"},          {"kwota", "-0,004", "0.00"},
      {"kwota", "99999999,994", "99999999.99"},
      {"kwota", "99999999,995", nullptr},  // rounds up into a ninth integer digit
      {"kwota", "123456789,123", nullptr}, {"kwota", "100000000", nullptr},
      {"kwota", "00000012,5", "12.50"},    {"kwota", "1e5", nullptr},
      {"kwota", "1 234,5", nullptr},       {"kwota", "12,5,1", nullptr},
      {"ulamek", "0,995", nullptr},        {"ulamek", ",5", "0.50"},
      {"ulamek", "-0,99", "-0.99"},        {"ulamek", "1", nullptr},
      {"duza", "12345678901234567890", "12345678901234567890"},
      {"duza", "0,5", "1"},                {"duza", "123456789012345678901", nullptr},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + " " + C.Typed);
    TDecimals D;
    TField *F = D.Field(C.Field);
    const QString Error = ErrorOf([&] { F->SetAsString(QString::fromUtf8(C.Typed)); });
    if (!C.Held) {
      EXPECT_TRUE(Error.contains(QStringLiteral("'%1'").arg(QString::fromLatin1(C.Field)))) << Error.toStdString();
      EXPECT_TRUE(F->IsNull()) << "a refused value leaves the field as it was";
      continue;
    }
    EXPECT_EQ(Error, QStringLiteral("<no error>"));
    TBcd V;
    ASSERT_TRUE(static_cast<TBCDField *>(F)->GetValue(V));
    EXPECT_EQ(BcdToBytes(V), QByteArray(C.Held));
    // What the field shows is what it holds.
    EXPECT_EQ(F->DisplayText(), QString::fromLatin1(C.Held).replace(u'.', u','));
  }
  // The DECIMAL(10,2) range names its ends.
  TDecimals D;
  EXPECT_EQ(ErrorOf([&] { D.Field("kwota")->SetAsString(QStringLiteral("100000000")); }),
            QStringLiteral("100000000 nie jest poprawną wartością dla pola 'kwota'. Dozwolony zakres: od "
                           "-99999999,99 do 99999999,99"));
}

TEST(FieldEntry, EveryDecimalSetterFitsTheColumn) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TDecimals D;
  TField *Amount = D.Field("kwota");
  Amount->SetAsFloat(12.345);
  EXPECT_EQ(Amount->AsString(), QStringLiteral("12,35"));
  Amount->SetAsInteger(7);
  EXPECT_EQ(Amount->AsString(), QStringLiteral("7,00"));
  Amount->SetValue(Variant(-0.125));
  EXPECT_EQ(Amount->AsString(), QStringLiteral("-0,13"));
  EXPECT_NE(ErrorOf([&] { Amount->SetAsLargeInt(100000000); }), QStringLiteral("<no error>"));
  EXPECT_NE(ErrorOf([&] { Amount->SetAsFloat(1e9); }), QStringLiteral("<no error>"));
  // An infinity would have become 0.
  EXPECT_NE(ErrorOf([&] { Amount->SetAsFloat(std::numeric_limits<double>::infinity()); }), QStringLiteral("<no error>"));
  EXPECT_NE(ErrorOf([&] { Amount->SetAsFloat(std::nan("")); }), QStringLiteral("<no error>"));
  EXPECT_EQ(Amount->AsString(), QStringLiteral("-0,13"));
  // A 64-bit integer keeps its digits (through a double it lost the last ones).
  TField *Big = D.Field("duza");
  Big->SetValue(Variant(static_cast<long long>(9007199254740993LL)));
  EXPECT_EQ(Big->AsString(), QStringLiteral("9007199254740993"));
  // Without a precision (no server column) a decimal is taken as it is.
  TTestDataSet Loose;
  Loose.FieldDefs().Add(QStringLiteral("v"), ftBCD, 2);
  Loose.Open();
  Loose.Append();
  Loose.Fields()[0]->SetAsString(QStringLiteral("123456789012,34567"));
  EXPECT_EQ(Loose.Fields()[0]->AsString(), QStringLiteral("123456789012,34567"));
}

// An editor opens on the field's edit text; the field must read that text back as the
// value it holds, whatever its display format groups, rounds or appends.
TEST(FieldEntry, ANumbersEditTextIsReadBack) {
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TTestDataSet D;
  D.FieldDefs().Add(QStringLiteral("ilosc"), ftInteger);
  D.FieldDefs().Add(QStringLiteral("cena"), ftFloat);
  D.FieldDefs().Add(QStringLiteral("kwota"), ftBCD, 2)->SetPrecision(12);
  D.Open();
  D.Append();
  struct TCase {
    const char *Field, *Format, *Value, *Shown;
  } const Cases[] = {
      {"ilosc", "###,##0;-###,##0;\"\"", "1234567", "1\u00a0234\u00a0567"},
      {"cena", "###,##0.00;-###,##0.00;\"(brak)\"", "3,14159", "3,14"},
      {"cena", "0.00 zł", "-1234,5", "-1234,50 zł"},
      {"kwota", "###,##0.##", "1234567,25", "1\u00a0234\u00a0567,25"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Format);
    auto *F = static_cast<TNumericField *>(D.FieldByName(QString::fromLatin1(C.Field)));
    F->SetDisplayFormat(QString::fromUtf8(C.Format));
    F->SetAsString(QString::fromUtf8(C.Value));
    const Variant Held = F->Value();
    EXPECT_EQ(F->DisplayText(), QString::fromUtf8(C.Shown));
    const QString Edit = F->Text();
    EXPECT_EQ(Edit, QString::fromUtf8(C.Value));
    F->SetText(Edit);
    EXPECT_EQ(F->Value(), Held);
    // An edit format, when given, is the edit text.
    F->SetEditFormat(QStringLiteral("0.000"));
    EXPECT_EQ(F->Text(), FormatFloat(QStringLiteral("0.000"), F->AsFloat()));
    F->SetEditFormat(QString());
  }
}

// A data set whose text column "en" lists its values as a server's ENUM or SET column.
class TListingSet : public TTestDataSet {
public:
  using TTestDataSet::TTestDataSet;
  TFieldValueList List;
  const TFieldValueList *FieldValueList(const TField *Field) override {
    return Field->FieldName() == QStringLiteral("en") ? &List : nullptr;
  }
};

TEST(FieldEntry, AListedColumnTakesOnlyItsValues) {
  struct TCase {
    const char *Name;
    bool Set, Nullable, CaseInsensitive;
    const char *Typed;
    const char *Held; // "<null>" for Null; nullptr: refused
  } const Cases[] = {
      {"listed", false, true, true, "b", "b"},
      {"listed but for case", false, true, true, "B", "b"},
      {"case counts in a binary collation", false, true, false, "B", nullptr},
      {"not listed", false, true, true, "x", nullptr},
      {"a prefix of a value", false, true, true, "Ża", nullptr},
      {"cleared, nullable", false, true, true, "", "<null>"},
      {"cleared, not null", false, false, true, "", nullptr},
      {"Polish letters", false, true, true, "żółw", "Żółw"},
      {"set: listed items in the list's order, once", true, true, true, "c,a,A", "a,c"},
      {"set: the empty set", true, true, true, "", ""},
      {"set: an item not listed", true, true, true, "a,x", nullptr},
      {"set: an empty item", true, true, true, "a,,b", nullptr},
  };
  for (const bool Wide : {false, true})
    for (const TCase &C : Cases) {
      SCOPED_TRACE(std::string(C.Name) + (Wide ? " (wide)" : ""));
      TListingSet D;
      D.FieldDefs().Add(QStringLiteral("en"), Wide ? ftWideString : ftString, 20);
      D.FieldDefs().Add(QStringLiteral("vc"), ftString, 20);
      D.List.Values = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("Żółw")};
      D.List.Set = C.Set;
      D.List.Nullable = C.Nullable;
      D.List.CaseInsensitive = C.CaseInsensitive;
      D.Open();
      D.Append();
      TField *F = D.FieldByName(QStringLiteral("en"));
      F->SetAsString(QStringLiteral("a"));
      const QString Error = ErrorOf([&] { F->SetText(QString::fromUtf8(C.Typed)); });
      if (!C.Held) {
        EXPECT_TRUE(Error.contains(QStringLiteral("'en'")) && Error.contains(QStringLiteral("'a', 'b', 'c', 'Żółw'")))
            << Error.toStdString();
        EXPECT_EQ(F->AsString(), QStringLiteral("a")) << "a refused value leaves the field as it was";
        continue;
      }
      EXPECT_EQ(Error, QStringLiteral("<no error>"));
      EXPECT_EQ(F->IsNull() ? QStringLiteral("<null>") : F->AsString(), QString::fromUtf8(C.Held));
      // A column without a list takes any text.
      D.FieldByName(QStringLiteral("vc"))->SetAsString(QString::fromUtf8(C.Typed) + QStringLiteral("x"));
    }
}

} // namespace
