// The field-properties collections and the data-set properties container:
// the items' edge cases, the container's written text, its edge cases and a
// round trip from one data set to a fresh container over a fresh data set.

#include "ErrorOf.h"

#include "framework/data/JDBSortAgent.h"
#include "framework/data/JDBUtils.h"
#include "framework/data/JDataSetProps.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// A client data set of four fields (persistent, so they exist while closed),
// one aggregate field, not open yet.
TClientDataSet *Orders(TComponent *Owner) {
  auto *D = new TClientDataSet(Owner);
  D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
  D->FieldDefs().Add(QStringLiteral("CREATED"), ftDate);
  D->FieldDefs().Add(QStringLiteral("AMOUNT"), ftFloat);
  CreateFieldsFromDefs(D, false);
  // Aggregates need this switch on the data set as well as the field's own Active flag. The
  // round-trip test reads a computed sum that depends on both.
  D->SetAggregatesActive(true);
  return D;
}

// By name: the fields may stand in another order.
void FillOrders(TClientDataSet *D) {
  // The amounts add up to 112.75 (10.5 + 2.25 + 100.0), with the null adding nothing. Rows 1 and 3
  // share a name but differ in the day, so a second sort key has a visible effect, and the null
  // amount shows where nulls sort. The orders and sums expected in the tests below are worked out
  // from these values.
  const struct {
    int Id;
    const char16_t *Name;
    int Day;
    Variant Amount;
  } Rows[] = {{1, u"Nowak", 1, 10.5}, {2, u"Adamski", 2, 2.25}, {3, u"Nowak", 3, 100.0}, {4, u"Żak", 1, Variant::Null()}};
  for (const auto &R : Rows) {
    D->Append();
    D->FieldByName(QStringLiteral("ID"))->SetAsInteger(R.Id);
    D->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromUtf16(R.Name));
    D->FieldByName(QStringLiteral("CREATED"))->SetAsDateTime(EncodeDate(2024, 5, R.Day));
    D->FieldByName(QStringLiteral("AMOUNT"))->SetAsVariant(R.Amount);
    D->Post();
  }
}

// Walks the data set in its current order, so the text shows which sort is in force: "2,1,3,4"
// means the record with ID 2 comes first. The cursor is left at the end.
QString Ids(TDataSet *D) {
  QStringList Result;
  for (D->First(); !D->Eof(); D->Next())
    Result << D->FieldByName(QStringLiteral("ID"))->AsString();
  return Result.join(u',');
}

// Skipping empty parts keeps the final line break from adding an empty item, so the last item is
// the closing "end".
QStringList Lines(const QString &Text) { return Text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }

TEST(FieldPropsCollection, ItemsKeepTheirEdgeCases) {
  TFieldPropsCollection C(nullptr);
  TFieldPropsItem *A = C.Add();
  TFieldPropsItem *B = C.Add();
  TFieldPropsItem *Third = C.Add();
  A->SetFieldName(QStringLiteral("Alpha"));
  B->SetFieldName(QStringLiteral("BETA"));
  A->SetDisplayLabel(QStringLiteral("Kr'ótki i d'ługi"));
  EXPECT_EQ(A->DisplayLabel(), QStringLiteral("Krótki i d'ługi")); // only the apostrophe before "ó" goes
  // A position beyond the collection is kept, and the item stays where it is.
  Third->SetFieldIndex(7);
  EXPECT_EQ(Third->FieldIndex(), 7);
  EXPECT_EQ(Third->Index(), 2);
  // Position 0 exists, so this time the item does move. The order becomes Third, Alpha, BETA,
  // which is why BETA is found at 2 below.
  Third->SetFieldIndex(0);
  EXPECT_EQ(Third->Index(), 0);
  // The search ignores case, and a name that no item has gives -1.
  EXPECT_EQ(C.IndexOfField(QStringLiteral("beta")), 2);
  EXPECT_EQ(C.IndexOfField(QStringLiteral("GAMMA")), -1);
  EXPECT_EQ(C.FindField(QStringLiteral("alpha")), A);
  // Third never received a field name, so a search for an empty name finds it.
  EXPECT_EQ(C.FindField(QString()), Third);
  // Assign copies all but the tag.
  A->SetTag(5);
  A->SetDisplayWidth(17);
  TFieldPropsItem *Copy = C.Add();
  Copy->Assign(A);
  EXPECT_EQ(Copy->FieldName(), QStringLiteral("Alpha"));
  EXPECT_EQ(Copy->DisplayWidth(), 17);
  EXPECT_EQ(Copy->Tag(), 0);
}

TEST(FieldPropsCollection, ReadAndApplyFieldsAndAggregates) {
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  TComponent Owner;
  TClientDataSet *D = Orders(&Owner);
  TAggregateField *Sum = CreateAggregateField(D, QStringLiteral("SUMA"), QStringLiteral("Suma"), QStringLiteral("SUM(AMOUNT)"));
  Sum->SetActive(true);
  Sum->SetDisplayFormat(QStringLiteral("0.0"));
  Sum->SetTag(4); // beside AMOUNT, the fourth field
  D->CreateDataSet();
  FillOrders(D);
  // The cast is unchecked and rests on AMOUNT being defined as ftFloat in Orders.
  static_cast<TFloatField *>(D->FieldByName(QStringLiteral("AMOUNT")))->SetDisplayFormat(QStringLiteral("0.00"));
  D->FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(QStringLiteral("Nazwisko"));
  D->FieldByName(QStringLiteral("CREATED"))->SetVisible(false);

  TFieldPropsCollection Fields(nullptr);
  Fields.ReadFromDataSet(D);
  // The aggregate field is not counted among these four. The assertion ends the test on a shorter
  // list, because the lines below index up to item 3.
  ASSERT_EQ(Fields.Count(), 4);
  EXPECT_EQ(Fields.GetItem(1)->DisplayLabel(), QStringLiteral("Nazwisko"));
  EXPECT_FALSE(Fields.GetItem(2)->Visible());
  EXPECT_EQ(Fields.GetItem(3)->DisplayFormat(), QStringLiteral("0.00"));
  EXPECT_TRUE(Fields.GetItem(3)->IsNumeric());
  EXPECT_FALSE(Fields.GetItem(1)->IsNumeric());
  EXPECT_EQ(Fields.GetItem(3)->FieldIndex(), 3);
  EXPECT_EQ(Fields.GetItem(1)->Size(), 20);

  TAggFieldPropsCollection Aggs(nullptr);
  Aggs.ReadFromDataSet(D);
  ASSERT_EQ(Aggs.Count(), 1);
  EXPECT_EQ(Aggs.GetItem(0)->AggExpression(), QStringLiteral("SUM(AMOUNT)"));
  // The link is taken from the field's Tag, a position counted from 1: Tag 4 is index 3 of the
  // field list, which is AMOUNT.
  EXPECT_EQ(Aggs.GetItem(0)->LinkedFieldName(), QStringLiteral("AMOUNT"));
  EXPECT_EQ(Aggs.GetItem(0)->DisplayFormat(), QStringLiteral("0.0"));
  EXPECT_TRUE(Aggs.GetItem(0)->AggActive());
  // Reading again keeps the link: the linked field's position goes to the Tag first.
  Sum->SetTag(0);
  // With the Tag at 0 the field no longer says what it belongs to. The name AMOUNT, kept in the
  // item since the first reading, is turned back into position 4 and written to the Tag before the
  // items are read.
  Aggs.ReadFromDataSet(D);
  EXPECT_EQ(Sum->Tag(), 4);
  EXPECT_EQ(Aggs.GetItem(0)->LinkedFieldName(), QStringLiteral("AMOUNT"));

  // Applying: AMOUNT moves first, labels and widths come back.
  Fields.GetItem(3)->SetFieldIndex(0);
  Fields.GetItem(0)->SetDisplayWidth(44);
  Fields.GetItem(0)->SetFieldIndex(0); // AMOUNT's item is first now: it goes to position 0
  Fields.ApplyToDataSet(D);
  EXPECT_EQ(D->Fields()[0]->FieldName(), QStringLiteral("AMOUNT"));
  EXPECT_EQ(D->FieldByName(QStringLiteral("AMOUNT"))->DisplayWidth(), 44);

  // An open data set keeps its aggregate fields; a closed one gets them anew.
  Aggs.GetItem(0)->SetAggActive(false);
  Aggs.ApplyToDataSet(D);
  // The field is the same object and stays active although its item was just switched off, so
  // applying to an open data set leaves aggregate fields alone.
  EXPECT_EQ(D->AggFields()[0], Sum);
  EXPECT_TRUE(Sum->Active());
  D->Close();
  // This pointer becomes null when the field is destroyed, which is how the test sees that
  // applying to the closed data set replaced it. Sum dangles after the next call and must not be
  // used below it.
  QPointer<TAggregateField> Old(Sum);
  Aggs.ApplyToDataSet(D);
  EXPECT_TRUE(Old.isNull());
  ASSERT_EQ(D->AggFields().Count(), 1);
  auto *Made = static_cast<TAggregateField *>(D->AggFields()[0]);
  EXPECT_TRUE(Made->Active()); // the collection's ApplyAggActive is off
  EXPECT_EQ(Made->DisplayLabel(), QStringLiteral("Suma"));
  EXPECT_EQ(Made->DisplayFormat(), QStringLiteral("0.0"));
  Aggs.ApplyAggActive = true;
  Aggs.ApplyToDataSet(D);
  // The field is fetched again instead of going through Made, because each application to a closed
  // data set creates the aggregate fields anew.
  EXPECT_FALSE(static_cast<TAggregateField *>(D->AggFields()[0])->Active());
}

TEST(DataSetPropsContainer, WritesItsKeyLines) {
  TComponent Owner;
  TClientDataSet *D = Orders(&Owner);
  D->CreateDataSet();
  FillOrders(D);
  TDBSortAgent Agent(D);
  // The sort is set before the container reads the data set, so there is an index to report. A
  // name without a number sorts ascending and 1 means descending, hence 'NAME=0;CREATED=1;' in the
  // written text.
  Agent.SetSortText(QStringLiteral("NAME;CREATED=1"));
  // Declared after Owner, so it is destroyed first and leaves Owner's list. In the opposite order
  // Owner would try to free an object that lives on the stack.
  TDataSetPropsContainer C(&Owner);
  C.SetName(QStringLiteral("Layout1"));
  C.SetStored_IdStored(QStringLiteral("L7"));
  C.SetStored_Name(QStringLiteral("Układ"));
  C.AttachDataSet(D);
  const QStringList Text = Lines(C.GetPropsText());
  // Guards the fixed positions read below, which would be out of range on a shorter text.
  ASSERT_GE(Text.size(), 5);
  EXPECT_EQ(Text[0], QStringLiteral("object Layout1: TDataSetPropsContainer"));
  EXPECT_EQ(Text[1], QStringLiteral("  Stored_IdStored = 'L7'"));
  // A character outside ASCII is written by its code between quoted parts: "ł" is 322, so "Układ"
  // becomes 'Uk'#322'ad'.
  EXPECT_EQ(Text[2], QStringLiteral("  Stored_Name = 'Uk'#322'ad'"));
  EXPECT_EQ(Text[3], QStringLiteral("  Stored_Type = 201"));
  EXPECT_TRUE(Text.contains(QStringLiteral("  Descryption = 'Description'")));
  EXPECT_TRUE(Text.contains(QStringLiteral("  IndexName = 'CURRENT_SORT_0'")));
  EXPECT_TRUE(Text.contains(QStringLiteral("  IndexInfo = 'NAME=0;CREATED=1;'")));
  // The grid settings are written even when they hold nothing.
  const qsizetype Info = Text.indexOf(QStringLiteral("  IndexInfo = 'NAME=0;CREATED=1;'"));
  EXPECT_EQ(Text.mid(Info + 1, 4), QStringList({u"  Visual_LineHorizontal = False"_qs, u"  Visual_LineVertical = False"_qs,
                                                u"  Visual_Color = 0"_qs, u"  Visual_ColorTag = 0"_qs}));
  EXPECT_EQ(Text.last(), QStringLiteral("end"));
  EXPECT_FALSE(C.GetPropsText().contains(QStringLiteral("IndexDefs")));
  EXPECT_FALSE(C.GetPropsText().contains(QStringLiteral("IndexFieldNames")));
  EXPECT_EQ(C.IndexDefs()->Count(), 1); // read from the data set, kept, not written
}

TEST(DataSetPropsContainer, RoundTripToAFreshDataSet) {
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  TComponent Owner;
  TClientDataSet *D = Orders(&Owner);
  TAggregateField *Sum = CreateAggregateField(D, QStringLiteral("SUMA"), QStringLiteral("Suma zamówień"),
                                              QStringLiteral("SUM(AMOUNT)"));
  Sum->SetActive(true);
  Sum->SetDisplayFormat(QStringLiteral("#,##0.00"));
  D->CreateDataSet();
  FillOrders(D);
  D->FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(QStringLiteral("Nazwisko"));
  D->FieldByName(QStringLiteral("NAME"))->SetDisplayWidth(31);
  D->FieldByName(QStringLiteral("CREATED"))->SetVisible(false);
  // Moving AMOUNT to the front gives the field order AMOUNT, ID, NAME, CREATED, which the text has
  // to carry over.
  D->FieldByName(QStringLiteral("AMOUNT"))->SetIndex(0);
  // The agent is a temporary that is gone after this statement. The sort stays, since it lives in
  // the data set's index.
  TDBSortAgent(D).SetSortText(QStringLiteral("NAME;CREATED=1"));
  TDataSetPropsContainer Source(&Owner);
  Source.SetName(QStringLiteral("Layout1"));
  Source.AttachDataSet(D);
  // Producing the text reads the attached data set first, so no separate ReadFromDataSet call is
  // needed.
  const QString Text = Source.GetPropsText();

  TComponent Other;
  TClientDataSet *Fresh = Orders(&Other);
  TDataSetPropsContainer Target(&Other);
  // The name is part of the header line, so it must equal the source's for the two texts to match
  // at the end.
  Target.SetName(QStringLiteral("Layout1"));
  Target.AttachDataSet(Fresh);
  // The text is loaded while the data set is still closed, because aggregate fields are only
  // created on a closed one. Opening and filling it come afterwards.
  Target.SetPropsText(Text);
  Fresh->CreateDataSet();
  FillOrders(Fresh);
  for (TClientDataSet *Each : {D, Fresh}) {
    SCOPED_TRACE(Each == D ? "source" : "fresh");
    QStringList Shown;
    for (int I = 0; I < Each->FieldCount(); ++I) {
      const TField *F = Each->Fields()[I];
      Shown << F->FieldName() + u'/' + F->DisplayLabel() + u'/' + QString::number(F->DisplayWidth()) +
                   (F->Visible() ? QString() : QStringLiteral("/hidden"));
    }
    // Only the width 31 was set by hand; the other widths are the fields' defaults.
    EXPECT_EQ(Shown, QStringList({u"AMOUNT/AMOUNT/10"_qs, u"ID/ID/11"_qs, u"NAME/Nazwisko/31"_qs,
                                  u"CREATED/CREATED/18/hidden"_qs}));
    ASSERT_EQ(Each->AggFields().Count(), 1);
    const TField *Agg = Each->AggFields()[0];
    EXPECT_EQ(Agg->DisplayLabel(), QStringLiteral("Suma zamówień"));
    // The sum 112.75 is shown with a decimal comma, which comes from the Polish settings in force
    // for this test.
    EXPECT_EQ(Agg->DisplayText(), QStringLiteral("112,75"));
    // Adamski (2) comes first, then the two Nowak rows with the later day ahead (3, then 1), then
    // Żak (4).
    EXPECT_EQ(Ids(Each), QStringLiteral("2,3,1,4"));
  }
  EXPECT_EQ(Target.GetPropsText(), Text); // and it writes the same text again
}

TEST(DataSetPropsContainer, EdgeCases) {
  TComponent Owner;
  TClientDataSet *D = Orders(&Owner);
  D->CreateDataSet();
  FillOrders(D);
  // By day and then ID this index gives 1,4,2,3. The container cases below select it by name.
  D->AddIndex(QStringLiteral("BYDATE"), QStringLiteral("CREATED;ID"), {});

  {
    SCOPED_TRACE("no data set: written as it stands, nothing applied");
    TDataSetPropsContainer C;
    C.SetName(QStringLiteral("C1"));
    C.SetIndexInfo(QStringLiteral("X=0;"));
    C.IndexDefs()->Add(QStringLiteral("KEPT"), QStringLiteral("X"), {});
    EXPECT_TRUE(C.GetPropsText().contains(QStringLiteral("  IndexInfo = 'X=0;'")));
    C.SetPropsText(QStringLiteral("object C1: TDataSetPropsContainer\r\n  IndexName = 'Y'\r\nend\r\n"));
    EXPECT_EQ(C.IndexName(), QStringLiteral("Y"));
    EXPECT_EQ(C.IndexInfo(), QStringLiteral("X=0;")); // the text holds none: the earlier one stays
    EXPECT_EQ(C.IndexDefs()->Count(), 1);             // the index list holds what it held
  }
  {
    SCOPED_TRACE("another component's header still loads");
    TDataSetPropsContainer C;
    C.SetName(QStringLiteral("Mine"));
    C.AttachDataSet(D);
    C.SetPropsText(QStringLiteral("object Other: TSomethingElse\r\n  IndexFieldNames = 'NAME'\r\nend\r\n"));
    EXPECT_EQ(C.IndexFieldNames(), QStringLiteral("NAME"));
    // Loading the text applies it at once, with no call to ApplyToDataSet. By name the order is
    // Adamski, the two Nowak rows, Żak.
    EXPECT_EQ(Ids(D), QStringLiteral("2,1,3,4"));
  }
  struct TCase {
    const char *Name;
    const char *Info, *FieldNames, *IndexName;
    const char *Order;
    const char *DataSetIndexName;
  };
  // The cases share one data set, so their order matters. Each new sort takes the next
  // CURRENT_SORT number, while choosing BYDATE takes none, which is why 3 follows 2. The last case
  // expects exactly what the one before it left. AMOUNT=1 sorts descending (100, 10.5, 2.25,
  // null), giving 3,1,2,4; ascending puts the null first, giving 4,2,1,3.
  const TCase Cases[] = {
      {"IndexInfo first", "AMOUNT=1;", "NAME", "BYDATE", "3,1,2,4", "CURRENT_SORT_1"},
      {"then IndexFieldNames", "", "NAME", "BYDATE", "2,1,3,4", "CURRENT_SORT_2"},
      {"then an index of IndexName", "", "", "BYDATE", "1,4,2,3", "BYDATE"},
      {"IndexName naming a field sorts by it ascending", "", "", "amount", "4,2,1,3", "CURRENT_SORT_3"},
      {"IndexName naming nothing changes nothing", "", "", "NOPE", "4,2,1,3", "CURRENT_SORT_3"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TDataSetPropsContainer P;
    P.AttachDataSet(D);
    P.SetIndexInfo(QString::fromLatin1(C.Info));
    P.SetIndexFieldNames(QString::fromLatin1(C.FieldNames));
    P.SetIndexName(QString::fromLatin1(C.IndexName));
    // The first letter of the case name picks the setting, so both values occur among the cases.
    // Renaming a case can change what it covers.
    D->SetFetchOnDemand(C.Name[0] == 'I');
    const bool Fetch = D->FetchOnDemand();
    P.ApplyToDataSet();
    EXPECT_EQ(D->FetchOnDemand(), Fetch);
    EXPECT_EQ(Ids(D), QString::fromLatin1(C.Order));
    EXPECT_EQ(D->IndexName(), QString::fromLatin1(C.DataSetIndexName));
  }
  {
    SCOPED_TRACE("an empty state text holds nothing: the container applies as it stands");
    TDataSetPropsContainer C;
    C.AttachDataSet(D);
    C.SetIndexInfo(QStringLiteral("ID=1;"));
    C.SetIndexName(QStringLiteral("gone"));
    C.SetIndexFieldNames(QStringLiteral("gone"));
    C.SetPropsText(QString());
    // Even an empty text clears IndexName and IndexFieldNames. IndexInfo survives and is applied:
    // ID=1 sorts descending, giving 4,3,2,1.
    EXPECT_TRUE(C.IndexName().isEmpty());
    EXPECT_TRUE(C.IndexFieldNames().isEmpty());
    EXPECT_EQ(Ids(D), QStringLiteral("4,3,2,1"));
  }
  {
    SCOPED_TRACE("a freed data set reads as none");
    TDataSetPropsContainer C;
    auto *Gone = new TClientDataSet(&Owner);
    C.AttachDataSet(Gone);
    // The container is still attached at this point and has to drop its pointer when the data set
    // goes, or the calls below would use freed memory.
    Gone->Free();
    EXPECT_EQ(C.DataSet(), nullptr);
    C.ReadFromDataSet();
    C.ApplyToDataSet();
    EXPECT_EQ(C.Fields()->Count(), 0);
  }
  {
    SCOPED_TRACE("Assign from a container only");
    TDataSetPropsContainer A, B;
    A.AttachDataSet(D);
    A.ReadFromDataSet();
    A.SetVisual_Color(0xff00);
    A.SetVisual_LineVertical(true);
    B.Assign(&A);
    EXPECT_EQ(B.Fields()->Count(), 4);
    EXPECT_EQ(B.IndexInfo(), A.IndexInfo());
    EXPECT_EQ(B.IndexDefs()->Count(), A.IndexDefs()->Count());
    EXPECT_EQ(B.Visual_Color(), 0xff00);
    EXPECT_TRUE(B.Visual_LineVertical());
    TFieldPropsCollection Other(nullptr);
    B.Assign(&Other); // not a container: nothing happens, no error
    EXPECT_EQ(B.Fields()->Count(), 4);
    // Assign copies the settings but not the binding: A is attached to D, B stays without a data
    // set.
    EXPECT_EQ(B.DataSet(), nullptr);
  }
}

} // namespace
