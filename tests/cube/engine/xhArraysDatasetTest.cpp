/*
 * Exercises an in-memory table of typed records and the lookup of translated texts. A dataset
 * array collects its fields first, Activate then fixes the record layout, and after that records
 * are appended and accessed through the current record. Misuse ends in an EArrayError whose text
 * is compared, while moving to a record that does not exist is ignored. Translations hang on one
 * global table pointer, which also changes the error texts as long as it is set.
 */
#include "cube/engine/xhArrays.h"
#include "cube/engine/xhConsts.h"

#include "ErrorOf.h"
#include <gtest/gtest.h>

namespace {

// One field of every storage class.
void AddEveryKind(TDatasetArray &D) {
  // The tests address fields by their position here, so reordering them breaks the expected
  // offsets, type codes and values. An empty caption falls back to the field name; only Done has
  // its own.
  D.AddField(QStringLiteral("Id"), ftInteger, QString());
  D.AddField(QStringLiteral("Done"), ftBoolean, QStringLiteral("Finished"));
  D.AddField(QStringLiteral("Price"), ftFloat, QString());
  D.AddField(QStringLiteral("Cost"), ftCurrency, QString());
  D.AddField(QStringLiteral("When"), ftDateTime, QString());
  D.AddField(QStringLiteral("Name"), ftString, QString());
  D.AddField(QStringLiteral("Big"), ftLargeint, QString());
}

} // namespace

TEST(DatasetArray, FieldsAndLayout) {
  TDatasetArray D;
  AddEveryKind(D);
  D.AddField(QStringLiteral("NAME"), ftInteger, QString()); // same name ignoring case: ignored
  EXPECT_EQ(D.FieldNames().Count(), 7);
  EXPECT_EQ(D.GetCaption(0), QStringLiteral("Id"));
  EXPECT_EQ(D.GetCaption(1), QStringLiteral("Finished"));
  EXPECT_EQ(D.IndexOfField(QStringLiteral("price")), 2);
  EXPECT_EQ(D.IndexOfField(QStringLiteral("nope")), -1);
  EXPECT_EQ(D.GetFieldType(5), ftString);
  EXPECT_FALSE(D.IsActive());

  D.Activate();
  ASSERT_TRUE(D.IsActive());
  EXPECT_EQ(D.TypeCodes(), QByteArray("\x03\x05\x06\x07\x0b\x18\x06"));
  // Each offset is the previous one plus that field's room: 4, 4, 8, 8, 8, 4 and 8 bytes make 44.
  // Big starts at 36, so fields are packed and not aligned to 8. The string takes a 4-byte slot,
  // not its text.
  const int32_t Offsets[] = {0, 4, 8, 16, 24, 32, 36};
  for (int32_t I = 0; I < 7; ++I)
    EXPECT_EQ(D.Offsets().Items(I), Offsets[I]);
  EXPECT_EQ(D.RecordSize(), 44);
  EXPECT_EQ(D.FieldCount(), 7);
  EXPECT_EQ(D.Records()->ItemSize(), 44);
  EXPECT_EQ(D.GetFieldTypeCode(5), 24);
  EXPECT_TRUE(D.Eof());

  // The offsets are fixed once the array is active, so a late field has no place in the record.
  EXPECT_EQ(ErrorOf<EArrayError>([&] { D.AddField(QStringLiteral("Late"), ftInteger, QString()); }),
            QStringLiteral("Cannot add a new field on active dataset array"));

  TDatasetArray Empty;
  Empty.Activate(); // no fields: stays inactive
  EXPECT_FALSE(Empty.IsActive());
}

TEST(DatasetArray, RecordsHoldTypedValues) {
  TDatasetArray D;
  AddEveryKind(D);
  D.Activate();
  for (int I = 0; I < 3; ++I) {
    // The new record becomes the current one, which the setters below write to.
    D.Append();
    EXPECT_EQ(D.RecNo(), I);
    EXPECT_FALSE(D.Eof());
    D.SetAsInteger(0, 100 + I);
    D.SetAsBoolean(1, I % 2 == 1);
    D.SetAsFloat(2, I + 0.5);
    D.SetAsCurrency(3, Currency::FromScaled(123456789012LL * (I + 1)));
    D.SetAsDateTime(4, 45000.25 + I);
    D.SetAsWideString(5, QStringLiteral("wiersz %1").arg(I));
    D.SetAsWideString(5, QStringLiteral("żółw %1").arg(I)); // replaced in place
  }
  EXPECT_EQ(D.RecordCount(), 3);
  // Record 1 was filled with 100 + 1, true, 1 + 0.5 and 2 * 123456789012 scaled units.
  D.GoToRecord(1);
  EXPECT_EQ(D.RecNo(), 1);
  EXPECT_EQ(D.AsInteger(0), 101);
  EXPECT_TRUE(D.AsBoolean(1));
  EXPECT_EQ(D.AsFloat(2), 1.5);
  EXPECT_EQ(D.AsCurrency(3).Scaled, 246913578024LL);
  EXPECT_EQ(D.AsDateTime(4), 45001.25);
  EXPECT_EQ(D.AsWideString(5), QStringLiteral("żółw 1"));
  // Valid numbers are 0 to 2; -1 and 3 leave the position at 1 without an error.
  D.GoToRecord(-1);
  EXPECT_EQ(D.RecNo(), 1);
  D.GoToRecord(3);
  EXPECT_EQ(D.RecNo(), 1);
  D.First();
  EXPECT_EQ(D.AsWideString(5), QStringLiteral("żółw 0"));
  EXPECT_FALSE(D.AsBoolean(1));

  D.EmptyRecords();
  EXPECT_EQ(D.RecordCount(), 0);
  EXPECT_TRUE(D.Eof());
  // Emptying keeps the layout, so no second Activate is needed, and the new record starts with
  // zero and an empty string instead of old contents.
  D.Append();
  EXPECT_EQ(D.AsWideString(5), QString());
  EXPECT_EQ(D.AsInteger(0), 0);
}

TEST(DatasetArray, AccessorsRejectWhatWouldLeaveTheRecord) {
  TDatasetArray D;
  D.AddField(QStringLiteral("Count"), ftInteger, QString());
  D.AddField(QStringLiteral("Name"), ftWideString, QString());
  D.Activate();
  EXPECT_EQ(ErrorOf<EArrayError>([&] { D.AsInteger(0); }), QStringLiteral("Array index out of range: 0")); // no record
  D.Append();
  const QString General = QStringLiteral("General array error.");
  EXPECT_EQ(ErrorOf<EArrayError>([&] { D.AsInteger(2); }), QStringLiteral("Array index out of range: 2"));
  EXPECT_EQ(ErrorOf<EArrayError>([&] { D.SetAsFloat(0, 1.0); }), General);   // 8 bytes into a 4-byte field
  EXPECT_EQ(ErrorOf<EArrayError>([&] { D.SetAsInteger(1, 5); }), General);   // a string slot is no number
  EXPECT_EQ(ErrorOf<EArrayError>([&] { D.AsWideString(0); }), General);
  D.SetAsBoolean(0, true); // narrower values fit
  EXPECT_EQ(D.AsInteger(0), 1);
}

TEST(TranslationTable, KeyedTextsUseAnInstalledTable) {
  EXPECT_EQ(GetLocalizedText(QStringLiteral("xhDupeItem"), QStringLiteral("Duplicated items in array.")),
            QStringLiteral("Duplicated items in array."));
  TWideStringArray Keys, Texts;
  Keys.SetSorted(true);
  for (const char *K : {"xhDupeItem", "xhArrayIndexOutOfRange", "xhEmpty"}) {
    // Add returns where the key landed in sorted order, and inserting the text at that index keeps
    // both arrays parallel. xhDupeItem first gets 0 and moves to 1 when xhArrayIndexOutOfRange is
    // added.
    const int32_t At = Keys.Add(QString::fromUtf8(K));
    Texts.Insert(At, QString());
  }
  // Positions shift while keys are being added, so the texts are filled in afterwards by lookup.
  Texts.SetStrings(Keys.IndexOf(QStringLiteral("xhDupeItem")), QStringLiteral("Powtórzone elementy."));
  Texts.SetStrings(Keys.IndexOf(QStringLiteral("xhArrayIndexOutOfRange")),
                   QStringLiteral("Indeks poza zakresem: %d"));
  TTranslationTable Table{&Keys, &Texts};
  TranslationTable = &Table;
  EXPECT_EQ(GetLocalizedText(QStringLiteral("XHDUPEITEM"), QStringLiteral("x")), QStringLiteral("Powtórzone elementy."));
  // An empty translation counts as none, just like a missing key below.
  EXPECT_EQ(GetLocalizedText(QStringLiteral("xhEmpty"), QStringLiteral("English")), QStringLiteral("English"));
  EXPECT_EQ(GetLocalizedText(QStringLiteral("xhMissing"), QStringLiteral("English")), QStringLiteral("English"));
  TIntegerArray A;
  EXPECT_EQ(ErrorOf<EArrayError>([&] { A.Items(5); }), QStringLiteral("Indeks poza zakresem: 5"));
  // The table and its arrays are local, so the global pointer must be cleared before they go;
  // later tests also expect English messages.
  TranslationTable = nullptr;
}
