// The data-set helper routines on the tests' own data set: the shared checks,
// detail data sets, refreshing, and making fields from definitions and from
// another data set.

#include "DBUtilsChecks.h"

#include "platform/data/MasterDataLink.h"
#include "platform/rtl/FormatSettings.h"

namespace {

// Makes the opener that the shared checks are given. This data set does not sort, so an order by
// AMOUNT is made by sorting the rows before they are added; with another OrderBy they stay as
// PeopleRows lists them. The owner frees the data set.
TDataSet *OpenTestPeople(TComponent *Owner, const char *OrderBy) {
  auto *D = new TTestDataSet(Owner);
  D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
  D->FieldDefs().Add(QStringLiteral("CITY"), ftString, 20);
  D->FieldDefs().Add(QStringLiteral("AMOUNT"), ftInteger);
  D->Open();
  std::vector<TPersonRow> Rows = PeopleRows();
  if (QLatin1String(OrderBy) == QLatin1String("AMOUNT"))
    std::sort(Rows.begin(), Rows.end(), [](const TPersonRow &A, const TPersonRow &B) { return A.Amount < B.Amount; });
  for (const TPersonRow &R : Rows)
    D->AppendRecord(
        {Variant(R.Id), Variant(QString::fromUtf8(R.Name)), Variant(QString::fromUtf8(R.City)), Variant(R.Amount)});
  // Adding leaves the cursor on the last record, so the checks are given a data set standing on
  // the first.
  D->First();
  return D;
}

// This and the next four tests hand the opener to shared checks, which keeps the checks free of
// the kind of data set they run on.
TEST(DBUtils, LocateSortedPrefix) { CheckLocateSortedPrefix(&OpenTestPeople); }
TEST(DBUtils, FindNextMatchingRecord) { CheckFindNextMatchingRecord(&OpenTestPeople); }
TEST(DBUtils, PositionsAndStates) { CheckPositionsAndStates(&OpenTestPeople); }
TEST(DBUtils, Copies) { CheckCopies(&OpenTestPeople); }
TEST(DBUtils, UniqueValues) { CheckUniqueValues(&OpenTestPeople); }

TEST(DBUtils, LocateSortedPrefixWalksADataSetWithoutRecordNumbers) {
  TComponent Owner;
  TDataSet *D = OpenTestPeople(&Owner, "ID");
  // The filter hides nothing. It is set because a filtered data set is not sequenced, and so the
  // search cannot jump by record number.
  D->SetOnFilterRecord([](TDataSet *, bool &Accept) { Accept = true; });
  D->SetFiltered(true);
  ASSERT_FALSE(D->IsSequenced());
  QString Found;
  for (const char *P : {"Ł", "Zen", "ż", "Ann"}) {
    SCOPED_TRACE(P);
    // The expected name comes from a separate helper, so the search is not measured against
    // itself.
    const QString Expected = FirstWithPrefix(D, QStringLiteral("NAME"), QString::fromUtf8(P), true);
    EXPECT_TRUE(LocateSortedPrefix(D, QString::fromUtf8(P), QStringLiteral("NAME"), Found, false));
    EXPECT_EQ(Found, Expected);
  }
  // Starts away from the first record, so that a failed search which moved the cursor would be
  // noticed.
  D->SetRecNo(2);
  const QString Start = NameOfRecord(D);
  EXPECT_FALSE(LocateSortedPrefix(D, QStringLiteral("Q"), QStringLiteral("NAME"), Found, false));
  EXPECT_EQ(NameOfRecord(D), Start);
}

// The saved record still exists when the position is restored, but the filter no longer shows it.
TEST(DBUtils, APositionThatCannotBeReachedFallsBackToTheFirstRecord) {
  TComponent Owner;
  TDataSet *D = OpenTestPeople(&Owner, "ID");
  D->SetRecNo(3);
  const TBookmark Mark = SaveDataSetPosition(D, false);
  const QString Hidden = NameOfRecord(D);
  // The record is there, but the filter hides it: going back to it fails.
  D->SetOnFilterRecord([&](TDataSet *Set, bool &Accept) { Accept = NameOfRecord(Set) != Hidden; });
  D->SetFiltered(true);
  // Moves to the other end, so that standing on the first record afterwards is the work of the
  // restore.
  D->Last();
  EXPECT_FALSE(RestoreDataSetPosition(D, Mark));
  // The failure must not leave the controls disabled.
  EXPECT_FALSE(D->ControlsDisabled());
  EXPECT_TRUE(D->Bof());
  EXPECT_EQ(NameOfRecord(D), QString::fromUtf8(PeopleRows()[0].Name));
}

TEST(DBUtils, LocateSortedPrefixFindsTenAmongNumbers) {
  // A binary search over the texts of 9, 10, 11, 100 would miss 10 for "1".
  TComponent Owner;
  TTestDataSet *D = DataSetWithFields(&Owner, {{"N", ftInteger}});
  D->Open();
  for (int N : {9, 10, 11, 100})
    D->AppendRecord({N});
  QString Found;
  EXPECT_TRUE(LocateSortedPrefix(D, QStringLiteral("1"), QStringLiteral("N"), Found, false));
  // 10, 11 and 100 all begin with "1"; the first in record order is wanted, which is record 2.
  EXPECT_EQ(Found, QStringLiteral("10"));
  EXPECT_EQ(D->RecNo(), 2);
}

// A detail data set following a master through a master link.
class TDetailSet : public TTestDataSet {
public:
  TDetailSet(TComponent *Owner, TDataSource *Master) : TTestDataSet(Owner) {
    FieldDefs().Add(QStringLiteral("X"), ftInteger);
    Link.SetDataSource(Master);
    Link.SetFieldNames(QStringLiteral("ID"));
    Link.OnMasterChange = [this](TMasterDataLink *) { ++Changes; };
  }
  TMasterDataLink Link{this};
  int Changes = 0;
};

TEST(DBUtils, DetailDataSetsAreClosedAndReopenedByPosition) {
  TComponent Owner;
  TDataSet *Master = OpenTestPeople(&Owner, "ID");
  auto *Source = new TDataSource(&Owner);
  Source->SetDataSet(Master);
  auto *Open1 = new TDetailSet(&Owner, Source);
  auto *Closed = new TDetailSet(&Owner, Source);
  auto *Open2 = new TDetailSet(&Owner, Source);
  Open1->Open();
  Open2->Open();
  // The details are listed in the order they were made, closed ones included. The positions in the
  // saved list rest on this.
  EXPECT_EQ(Master->GetDetailDataSets(), (std::vector<TDataSet *>{Open1, Closed, Open2}));
  Master->Next();
  // One move of the master reaches the open detail; the closed one is not told.
  EXPECT_EQ(Open1->Changes, 1);
  EXPECT_EQ(Closed->Changes, 0);

  TDetailDataSetList List;
  CloseDetailDataSets(Master, false, List);
  ASSERT_EQ(List.size(), 3u);
  EXPECT_EQ(List[0].data(), Open1);
  // A detail that was closed already keeps its place with a null entry, so the restore knows to
  // leave it closed.
  EXPECT_EQ(List[1].data(), nullptr);
  EXPECT_EQ(List[2].data(), Open2);
  EXPECT_FALSE(Open1->Active());
  EXPECT_FALSE(Open2->Active());
  RestoreDetailDataSets(Master, List);
  EXPECT_TRUE(Open1->Active());
  EXPECT_FALSE(Closed->Active());
  EXPECT_TRUE(Open2->Active());

  // A detail destroyed in between is passed over; the others keep their places.
  CloseDetailDataSets(Master, false, List);
  // Closed had a null entry, Open2 a real one. After both are gone the restore must skip the dead
  // entry and still open the detail at place 0.
  delete Closed;
  Open2->Free();
  RestoreDetailDataSets(Master, List);
  EXPECT_TRUE(Open1->Active());
  // Opening them all.
  Open1->Close();
  // True opens the details instead of closing them. The entry is null all the same, because it
  // tells how Open1 stood before the call.
  CloseDetailDataSets(Master, true, List);
  EXPECT_TRUE(Open1->Active());
  ASSERT_EQ(List.size(), 1u);
  EXPECT_EQ(List[0].data(), nullptr);
  // Without a master the list is emptied, so entries from the call before cannot be restored by
  // mistake.
  CloseDetailDataSets(nullptr, false, List);
  EXPECT_TRUE(List.empty());
}

// Counts the two events to tell a reopening from a refresh: an open data set without SQL is
// refreshed in place, a closed one is opened.
TEST(DBUtils, RefreshReopensOrRefreshes) {
  TComponent Owner;
  TDataSet *D = OpenTestPeople(&Owner, "ID");
  int Opens = 0, Refreshes = 0;
  D->AfterOpen = [&](TDataSet *) { ++Opens; };
  D->AfterRefresh = [&](TDataSet *) { ++Refreshes; };
  // Disabled before the call, to show that the routine undoes just its own disabling and not the
  // caller's.
  D->DisableControls();
  RefreshDataSet(D); // no SQL: refreshed
  EXPECT_EQ(Refreshes, 1);
  EXPECT_EQ(Opens, 0);
  EXPECT_TRUE(D->ControlsDisabled()); // as the caller left them
  D->EnableControls();
  D->Close();
  RefreshDataSet(D);
  EXPECT_EQ(Opens, 1);
  EXPECT_FALSE(D->ControlsDisabled());
  // A null data set is accepted and nothing is done.
  RefreshDataSet(nullptr);
}

TEST(DBUtils, FieldsFromDefinitionsLeaveHiddenAndObjectColumns) {
  TTestDataSet D;
  D.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  D.FieldDefs().Add(QStringLiteral("NAME"), ftString, 10);
  D.FieldDefs().Add(QStringLiteral("SECRET"), ftString, 10)->SetHiddenCol(true);
  D.FieldDefs().Add(QStringLiteral("OBJ"), ftADT);
  D.FieldDefs().Add(QStringLiteral("ARR"), ftArray);
  D.FieldDefs().Add(QStringLiteral("NONE"), ftUnknown);
  CreateFieldsFromDefs(&D, false);
  QStringList Names;
  for (int I = 0; I < D.FieldCount(); ++I)
    Names << D.Fields()[I]->FieldName();
  // SECRET is left out as a hidden column, OBJ and ARR for their object types, and NONE for having
  // no type.
  EXPECT_EQ(Names, (QStringList{QStringLiteral("ID"), QStringLiteral("NAME")}));
  EXPECT_EQ(D.Fields()[0]->Owner(), &D);
  CreateFieldsFromDefs(&D, false); // fields there: nothing
  EXPECT_EQ(D.FieldCount(), 2);
  // Hidden definitions take part once this is set. The call below then runs although fields exist,
  // and the count of 3 is ID, NAME and SECRET with none doubled.
  D.FieldDefs().SetHiddenFields(true);
  CreateFieldsFromDefs(&D, true);
  EXPECT_EQ(D.FieldCount(), 3);
  EXPECT_NE(D.FindField(QStringLiteral("SECRET")), nullptr);
  D.Open();
  // An open data set is refused before its fields are touched, so the count stays 3.
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { CreateFieldsFromDefs(&D, true); }),
            QStringLiteral("Cannot perform this operation on an open dataset"));
  EXPECT_EQ(D.FieldCount(), 3);
}

TEST(DBUtils, CloneFieldsCopiesClassesAndSettings) {
  // The value "12,34" further down needs the decimal comma of these settings, both when it is read
  // and when it is written.
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TComponent Owner;
  TFieldDefsHolder Holder;
  auto *Source = new TTestDataSet(&Owner);
  Source->FieldDefs().Add(QStringLiteral("ID"), ftAutoInc);
  Source->FieldDefs().Add(QStringLiteral("Cena netto"), ftFloat);
  Source->FieldDefs().Add(QStringLiteral("KWOTA"), ftFMTBcd, 2)->SetPrecision(18);
  Source->FieldDefs().Add(QStringLiteral("OPIS"), ftString, 12);
  // OPIS is hidden and gets no field in the source either, so it does not count among the fields
  // to be copied.
  Source->FieldDefs()[3]->SetHiddenCol(true);
  Source->FieldDefs()[0]->CreateField(Source)->SetAutoGenerateValue(arAutoInc);
  // Made from the class and not from its definition, so that the copy can be checked for keeping
  // this very class.
  auto *Float = static_cast<TJFloatField *>(FieldClassOf<TJFloatField>(Source));
  Float->SetFieldName(QStringLiteral("Cena netto"));
  Float->SetProviderFlags(pfInKey);
  Float->SetAlignment(taCenter);
  Float->SetDisplayLabel(QStringLiteral("Cena"));
  Float->SetDisplayWidth(9);
  Float->SetReadOnly(true);
  Float->SetLookupDataSet(Holder.Lookup);
  Float->SetLookupCache(true);
  Float->SetKeyFields(QStringLiteral("ID"));
  Float->SetDataSet(Source);
  Source->FieldDefs()[2]->CreateField(Source);
  auto *Calc = new TIntegerField(Source);
  Calc->SetFieldName(QStringLiteral("CALC"));
  // A calculated field, put there to show that it is not copied.
  Calc->SetFieldKind(fkCalculated);
  Calc->SetDataSet(Source);

  auto *Dest = new TTestDataSet(&Owner);
  Dest->SetName(QStringLiteral("Copy"));
  // A field the target already has. It must be gone after the copy, which replaces the fields and
  // does not add to them.
  CreateDataSetField(&FieldClassOf<TStringField>, Dest, QStringLiteral("OLD"), {}, fkData, {});
  CloneFields(&Owner, Source, Dest);
  // The three are ID, "Cena netto" and KWOTA.
  ASSERT_EQ(Dest->FieldCount(), 3);
  EXPECT_EQ(Dest->FindField(QStringLiteral("OLD")), nullptr);
  EXPECT_EQ(Dest->FindField(QStringLiteral("CALC")), nullptr);
  TField *Id = Dest->Fields()[0];
  EXPECT_STREQ(Id->metaObject()->className(), "TAutoIncField");
  EXPECT_EQ(Id->AutoGenerateValue(), arAutoInc);
  auto *F = qobject_cast<TJFloatField *>(Dest->Fields()[1]);
  ASSERT_NE(F, nullptr);
  // The component name is the target's name followed by the field name, with the blank turned into
  // an underscore because a component name cannot hold one.
  EXPECT_EQ(F->Name(), QStringLiteral("CopyCena_netto"));
  // The copies belong to the owner passed in, not to the data set they are attached to.
  EXPECT_EQ(F->Owner(), &Owner);
  EXPECT_EQ(F->ProviderFlags(), TProviderFlags(pfInKey));
  EXPECT_EQ(F->Alignment(), taCenter);
  EXPECT_EQ(F->DisplayLabel(), QStringLiteral("Cena"));
  EXPECT_EQ(F->DisplayWidth(), 9);
  EXPECT_TRUE(F->ReadOnly());
  // The copy refers to the same lookup data set; that one is not cloned.
  EXPECT_EQ(F->LookupDataSet(), Holder.Lookup);
  EXPECT_TRUE(F->LookupCache());
  EXPECT_EQ(F->KeyFields(), QStringLiteral("ID"));
  auto *Bcd = qobject_cast<TFMTBCDField *>(Dest->Fields()[2]);
  ASSERT_NE(Bcd, nullptr);
  EXPECT_EQ(Bcd->Precision(), 18);
  EXPECT_EQ(Bcd->Size(), 2);
  // The copy opens and holds values.
  Dest->Open();
  Dest->Append();
  F->SetAsFloat(2.5);
  Bcd->SetAsString(QStringLiteral("12,34"));
  Dest->Post();
  EXPECT_EQ(Bcd->AsString(), QStringLiteral("12,34"));
  // The target is open since the lines above and is refused. The text begins with its name, which
  // the unnamed data set in the test before lacks.
  EXPECT_EQ(ErrorOf<EDatabaseError>([&] { CloneFields(&Owner, Source, Dest); }),
            QStringLiteral("Copy: Cannot perform this operation on an open dataset"));
}

TEST(DBUtils, FindOrCreateFieldTakesTheExistingField) {
  TComponent Owner;
  TTestDataSet *D = DataSetWithFields(&Owner, {{"ID", ftInteger}});
  TField *Id = D->FieldByName(QStringLiteral("ID"));
  // "id" finds ID whatever the case, and the existing integer field is returned although a string
  // field was asked for.
  EXPECT_EQ(FindOrCreateField(&FieldClassOf<TStringField>, D, QStringLiteral("id"), fkData, {}, {}), Id);
  TField *New = FindOrCreateField(&FieldClassOf<TStringField>, D, QStringLiteral("NAME"), fkCalculated,
                                  TProviderFlags(pfHidden), QStringLiteral("Nazwa"));
  EXPECT_STREQ(New->metaObject()->className(), "TStringField");
  EXPECT_EQ(New->FieldKind(), fkCalculated);
  // The new field is added behind the existing one.
  EXPECT_EQ(New->Index(), 1);
  // Without a data set there is nothing to search or add to, and the answer is null.
  EXPECT_EQ(FindOrCreateField(&FieldClassOf<TStringField>, nullptr, QStringLiteral("X"), fkData, {}, {}), nullptr);
}

} // namespace
