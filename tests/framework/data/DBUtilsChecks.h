/*
 * Runs the data-set helper routines on a subject that the caller supplies and compares the outcome
 * with an answer worked out separately, often by a plain walk over the records. The check
 * functions take a factory that opens the people rows in a given order, owned by a component local
 * to the check. IDs are handed out in name order, so a data set ordered by ID is also ordered by
 * name. The copy checks write to separate test data sets and move just the cursor of the subject.
 */
#pragma once
// The checks of the data-set helper routines that any data set holding the
// people rows must pass: the tests' own data set here, a query over MariaDB in
// the database tests. A subject opens the rows ordered by ID (which is the
// order of the names in the platform's text comparison) or by AMOUNT.

#include "ErrorOf.h"
#include "FieldDefsTestSupport.h"

#include "framework/data/JDBUtils.h"
#include "platform/rtl/TextCompare.h"

#include <gtest/gtest.h>

#include <algorithm>

// Name and City point at UTF-8 literals, so they must be read with QString::fromUtf8. Id stays 0
// until PeopleRows has sorted the rows and numbers them.
struct TPersonRow {
  int Id;
  const char *Name;
  const char *City;
  int Amount;
};

// Polish names in every case; ID follows the names' order.
inline std::vector<TPersonRow> PeopleRows() {
  std::vector<TPersonRow> Rows = {
      {0, "Anna", "Kraków", 9},         {0, "ANNA", "Łódź", 10},        {0, "Ądam", "Kraków", 11},
      {0, "anna", "Kraków", 5},         {0, "Cezary", "Poznań", 100},   {0, "Ćwikła", "Łódź", 2},
      {0, "Lucyna", "Gdańsk", 25},      {0, "Ludwik", "Poznań", 30},    {0, "Łucja", "Kraków", 12},
      {0, "łukasz", "Gdańsk", 101},     {0, "Stanisław", "Łódź", 1},    {0, "Ścibor", "Kraków", 19},
      {0, "Zenon", "Poznań", 20},       {0, "Źdźisław", "Gdańsk", 200}, {0, "Żaneta", "Łódź", 1000},
      {0, "Zamówienie", "Poznań", 110},
  };
  // Letter case decides between equal names, so the order also holds with case.
  std::sort(Rows.begin(), Rows.end(), [](const TPersonRow &A, const TPersonRow &B) {
    const QString X = QString::fromUtf8(A.Name), Y = QString::fromUtf8(B.Name);
    // Three rows spell the same name in different letter case, and the text comparison gives 0 for
    // them. Without the second, case-sensitive comparison std::sort could leave them in any order;
    // with it "anna" becomes ID 1.
    const int Text = WideCompareText(X, Y);
    return Text != 0 ? Text < 0 : WideCompareStr(X, Y) < 0;
  });
  // IDs run from 1 without gaps, so in ID order a record's ID equals its record number. The checks
  // rely on this: after SetRecNo(2) the copied ID is expected to be 2.
  for (size_t I = 0; I < Rows.size(); ++I)
    Rows[I].Id = int(I) + 1;
  return Rows;
}

// Opens the people ordered by "ID" or "AMOUNT", owned by Owner.
using TOpenPeople = std::function<TDataSet *(TComponent *Owner, const char *OrderBy)>;

inline QString NameOfRecord(TDataSet *D) { return D->FieldByName(QStringLiteral("NAME"))->AsString(); }

// The first record in the data set's order whose field text starts with Prefix
// as LocateSortedPrefix compares, found by a plain walk; "" when none.
inline QString FirstWithPrefix(TDataSet *D, const QString &Field, const QString &Prefix, bool TextOrder) {
  // The walk moves the cursor and leaves it on the match or at the end, so callers must set their
  // starting record after this call.
  for (D->First(); !D->Eof(); D->Next()) {
    TField *F = D->FieldByName(Field);
    const QString Text = TextOrder ? F->AsString() : F->DisplayText();
    // Cutting the value to the length of the prefix turns a whole-text comparison into a prefix
    // test: "Lucyna" against "LU" compares "Lu" with "LU", which are equal when letter case is
    // ignored.
    if (TextOrder ? WideCompareText(Text.left(Prefix.size()), Prefix) == 0
                  : Text.startsWith(Prefix, Qt::CaseInsensitive))
      return Text;
  }
  // The empty text can stand for "none" because the rows hold no empty name.
  return QString();
}

inline void CheckLocateSortedPrefix(const TOpenPeople &Open) {
  TComponent Owner;
  TDataSet *ByName = Open(&Owner, "ID");
  // The list mixes letters with and without diacritics, both letter cases and prefixes of one to
  // four characters. Some, such as "zz" and "B", match no row and so exercise the miss branch
  // below.
  const char *const Prefixes[] = {"Ł",    "ł",  "L", "Lu", "LU",   "luc", "Z", "Ż", "Ź",
                                  "Ś",    "S",  "A", "Ą",  "anna", "Ann", "Ć", "C", "Zam'",
                                  "Zamó", "zz", "B", "Ża", "Źdź",  "Łuk", "Ó", "a", "żb"};
  for (const char *P : Prefixes) {
    const QString Prefix = QString::fromUtf8(P);
    SCOPED_TRACE(P);
    const QString Expected = FirstWithPrefix(ByName, QStringLiteral("NAME"), Prefix, true);
    // Working out the expected name has moved the cursor, so it is put on record 3 to give a known
    // place to compare with after a miss.
    ByName->SetRecNo(3);
    const QString Start = NameOfRecord(ByName);
    // The marker shows whether the out parameter was written: after a miss it must still be "-".
    QString Found = QStringLiteral("-");
    const bool Ok = LocateSortedPrefix(ByName, Prefix, QStringLiteral("NAME"), Found, false);
    EXPECT_EQ(Ok, !Expected.isEmpty());
    if (Ok) {
      EXPECT_EQ(Found, Expected);
      EXPECT_EQ(NameOfRecord(ByName), Expected);
    } else {
      EXPECT_EQ(Found, QStringLiteral("-"));
      EXPECT_EQ(NameOfRecord(ByName), Start);
    }
    // Checked after hits and misses alike, since a search that left the controls disabled would
    // freeze whatever is bound to the data set.
    EXPECT_FALSE(ByName->ControlsDisabled());
  }
  // Letter case counts when asked: "anna" is before "Anna" and "ANNA".
  QString Found;
  // Of the three spellings only "ANNA" starts with "ANN" in that letter case, and none starts with
  // "aNN".
  EXPECT_TRUE(LocateSortedPrefix(ByName, QStringLiteral("ANN"), QStringLiteral("NAME"), Found, true));
  EXPECT_EQ(Found, QStringLiteral("ANNA"));
  EXPECT_FALSE(LocateSortedPrefix(ByName, QStringLiteral("aNN"), QStringLiteral("NAME"), Found, true));
  // An empty prefix is found where the cursor stands.
  ByName->SetRecNo(2);
  EXPECT_TRUE(LocateSortedPrefix(ByName, QString(), QStringLiteral("NAME"), Found, false));
  // Found receives the whole value of record 2, not the empty prefix that was asked for.
  EXPECT_EQ(Found, NameOfRecord(ByName));

  // Numbers: their text order is not their order, so a walk.
  TDataSet *ByAmount = Open(&Owner, "AMOUNT");
  // In numeric order the amounts begin 1, 2, 5, 9, 10, so those starting with "1" are not next to
  // each other and a binary search by text would go astray. Here "3" must find 30 and "100" must
  // find 100, while "4" and "7" find nothing.
  for (const char *P : {"1", "2", "20", "3", "100", "10", "9", "4", "7"}) {
    SCOPED_TRACE(P);
    const QString Prefix = QLatin1String(P);
    const QString Expected = FirstWithPrefix(ByAmount, QStringLiteral("AMOUNT"), Prefix, false);
    // Starting on the last record shows that the search covers the records before the cursor as
    // well.
    ByAmount->Last();
    const bool Ok = LocateSortedPrefix(ByAmount, Prefix, QStringLiteral("AMOUNT"), Found, false);
    EXPECT_EQ(Ok, !Expected.isEmpty());
    if (Ok) {
      EXPECT_EQ(ByAmount->FieldByName(QStringLiteral("AMOUNT"))->DisplayText(), Expected);
    } else {
      // After a miss the cursor must still be at the end; either sign of that is accepted.
      EXPECT_TRUE(ByAmount->Eof() || ByAmount->RecNo() == ByAmount->RecordCount());
    }
  }
  EXPECT_TRUE(LocateSortedPrefix(ByAmount, QStringLiteral("1"), QStringLiteral("AMOUNT"), Found, false));
  EXPECT_EQ(Found, QStringLiteral("1"));
  // 100, 101 and 1000 fit the prefix too, but they come later in numeric order, so 10 is the one
  // to return.
  EXPECT_TRUE(LocateSortedPrefix(ByAmount, QStringLiteral("10"), QStringLiteral("AMOUNT"), Found, false));
  EXPECT_EQ(Found, QStringLiteral("10"));
  // An unknown field must raise an error and not pass for a prefix that was not found.
  EXPECT_EQ(ErrorOf<EDatabaseError>(
                [&] { LocateSortedPrefix(ByAmount, QStringLiteral("1"), QStringLiteral("NONE"), Found, false); }),
            QStringLiteral("Field 'NONE' not found"));
}

// One search: where it starts, which way it goes, and the record and field it must stop on. Record
// numbers start at 1, so a StartRecNo of 0 is free to mean the last record. With an empty Record
// the Field is not looked at.
struct TMatchCase {
  const char *Name;
  int StartRecNo;
  bool Forward;
  bool SkipCurrent;
  TMatchOptions Options;
  const char *Text;
  const char *Record; // the matching record's NAME; "" for none
  const char *Field;  // the matching field
};

inline void CheckFindNextMatchingRecord(const TOpenPeople &Open) {
  TComponent Owner;
  TDataSet *D = Open(&Owner, "ID");
  // Looks a start position up by name, so the table does not depend on counting rows by hand. A
  // name that is not there gives -1, which the loop below treats like 0 and starts from the last
  // record.
  auto RecNoOf = [&](const char *Name) {
    for (D->First(); !D->Eof(); D->Next())
      if (NameOfRecord(D) == QString::fromUtf8(Name))
        return D->RecNo();
    return -1;
  };
  const int Anna = RecNoOf("Anna"), Lucyna = RecNoOf("Lucyna");
  // Without moContained the whole field text must match, so "Kraków" stops at record 1 through
  // CITY. The backward case leaves Lucyna out and stops at the nearest earlier match, Ćwikła,
  // whose city Łódź contains "dź". AMOUNT does hold 100, but numeric fields are not searched, so
  // that case finds nothing.
  const TMatchCase Cases[] = {
      {"whole, with case", 1, true, false, {}, "Kraków", "anna", "CITY"},
      {"whole, with case, misses", 1, true, false, {}, "kraków", "", ""},
      {"whole, letter case aside", 1, true, false, moCaseInsensitive, "kraków", "anna", "CITY"},
      {"contained", 1, true, false, moContained, "dań", "Lucyna", "CITY"},
      {"contained, letter case aside", 1, true, false, moContained | moCaseInsensitive, "UCJ", "Łucja", "NAME"},
      {"contained, with case, misses", 1, true, false, moContained, "UCJ", "", ""},
      {"the current record counts", Lucyna, true, false, {}, "Lucyna", "Lucyna", "NAME"},
      {"the current record skipped", Lucyna, true, true, moContained, "ucyn", "", ""},
      {"backward", Lucyna, false, true, moContained, "dź", "Ćwikła", "CITY"},
      {"backward from the first", 1, false, false, {}, "anna", "anna", "NAME"},
      {"skipping the last", 0, true, true, moContained, "a", "", ""},
      {"a number is not searched", 1, true, false, moContained, "100", "", ""},
  };
  (void)Anna;
  for (const TMatchCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.StartRecNo > 0)
      D->SetRecNo(C.StartRecNo);
    else
      D->Last();
    // Taken after positioning, so a miss must bring the cursor back to exactly this record.
    const TBookmark Start = D->GetBookmark();
    TField *Found = FindNextMatchingRecord(D, C.Forward, C.SkipCurrent, C.Options, QString::fromUtf8(C.Text));
    if (*C.Record) {
      // ASSERT_NE leaves the function on a null result, which the next line would otherwise
      // dereference.
      ASSERT_NE(Found, nullptr);
      EXPECT_EQ(Found->FieldName(), QLatin1String(C.Field));
      EXPECT_EQ(NameOfRecord(D), QString::fromUtf8(C.Record));
    } else {
      EXPECT_EQ(Found, nullptr);
      EXPECT_EQ(D->CompareBookmarks(D->GetBookmark(), Start), 0);
    }
    EXPECT_FALSE(D->ControlsDisabled());
  }
}

inline void CheckPositionsAndStates(const TOpenPeople &Open) {
  // The helpers accept a null data set: it counts as empty, yields an empty bookmark and cannot be
  // restored.
  EXPECT_EQ(GetDataSetStatus(nullptr), TDataSetStatus::NoDataSet);
  EXPECT_TRUE(IsDataSetEmpty(nullptr));
  EXPECT_FALSE(DataSetHasRecords(nullptr));
  EXPECT_EQ(SaveDataSetPosition(nullptr, true), TBookmark());
  EXPECT_FALSE(RestoreDataSetPosition(nullptr, TBookmark("x")));
  TComponent Owner;
  TDataSet *D = Open(&Owner, "ID");
  EXPECT_EQ(GetDataSetStatus(D), TDataSetStatus::HasRecords);
  EXPECT_TRUE(DataSetHasRecords(D));
  EXPECT_FALSE(IsDataSetEditing(D));
  D->SetRecNo(4);
  // Saving and restoring work as a pair: saving returns the bookmark and disables the controls,
  // and restoring goes back and enables them. A true second argument also switches the calculation
  // of fields off, while the call with false further down leaves it on.
  const TBookmark Mark = SaveDataSetPosition(D, true);
  EXPECT_TRUE(D->ControlsDisabled());
  EXPECT_FALSE(D->AutoCalcFields());
  EXPECT_TRUE(IsBookmarkValid(D, Mark));
  D->Last();
  EXPECT_TRUE(RestoreDataSetPosition(D, Mark));
  EXPECT_EQ(D->RecNo(), 4);
  EXPECT_FALSE(D->ControlsDisabled());
  // A bookmark that leads nowhere: the first record, controls enabled again.
  D->SetAutoCalcFields(true);
  D->Last();
  // The bookmark is not needed here; the call disables the controls, so that the failed restore
  // below has something to enable again.
  SaveDataSetPosition(D, false);
  EXPECT_TRUE(D->AutoCalcFields());
  // Bad has the same length as a real bookmark, so it must be turned down for its content and not
  // for its size.
  const TBookmark Bad = TBookmark(Mark.size(), char(0x7f));
  EXPECT_FALSE(IsBookmarkValid(D, Bad));
  EXPECT_FALSE(IsBookmarkValid(D, TBookmark()));
  EXPECT_FALSE(RestoreDataSetPosition(D, Bad));
  EXPECT_FALSE(D->ControlsDisabled());
  D->Close();
  EXPECT_EQ(GetDataSetStatus(D), TDataSetStatus::Closed);
  EXPECT_TRUE(IsDataSetEmpty(D));
  // The first item is the text before the first semicolon, the whole text when there is none, and
  // empty when the list starts with one.
  EXPECT_EQ(ExtractFirstListItem(QStringLiteral("ID;NAME")), QStringLiteral("ID"));
  EXPECT_EQ(ExtractFirstListItem(QStringLiteral("ID")), QStringLiteral("ID"));
  EXPECT_EQ(ExtractFirstListItem(QStringLiteral(";x")), QString());
}

// A data set of the people's columns to copy into.
inline TTestDataSet *PeopleCopy(TComponent *Owner, bool Extra) {
  auto *D = new TTestDataSet(Owner);
  D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
  D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
  D->FieldDefs().Add(QStringLiteral("CITY"), ftString, 20);
  D->FieldDefs().Add(QStringLiteral("AMOUNT"), ftInteger);
  if (Extra) {
    // NR and DISPLAY have no counterpart in the people rows, so the copy routines also meet
    // destination columns without a source.
    D->FieldDefs().Add(QStringLiteral("NR"), ftAutoInc);
    D->FieldDefs().Add(QStringLiteral("DISPLAY"), ftString, 40);
  }
  CreateFieldsFromDefs(D, false);
  D->Open();
  return D;
}

inline void CheckCopies(const TOpenPeople &Open) {
  TComponent Owner;
  TDataSet *Source = Open(&Owner, "ID");
  TTestDataSet *Dest = PeopleCopy(&Owner, true);
  Source->SetRecNo(2);
  // "GUID;NAME" excludes NAME, not ID; read-only and auto-increment fields are left.
  Dest->FieldByName(QStringLiteral("CITY"))->SetReadOnly(true);
  Dest->FieldByName(QStringLiteral("AMOUNT"))->SetAutoGenerateValue(arAutoInc);
  // With true the values go into a new record, so the call itself moves Dest from browsing to
  // inserting. The excluded names ignore letter case, and only whole list items count: "name"
  // drops NAME, while "GUID" does not drop ID although it ends in those letters.
  CopyRecordValues(Source, Dest, QStringLiteral("GUID;name"), true);
  EXPECT_EQ(Dest->State(), dsInsert);
  EXPECT_EQ(Dest->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
  EXPECT_TRUE(Dest->FieldByName(QStringLiteral("NAME"))->IsNull());
  EXPECT_TRUE(Dest->FieldByName(QStringLiteral("CITY"))->IsNull());
  EXPECT_TRUE(Dest->FieldByName(QStringLiteral("AMOUNT"))->IsNull());
  Dest->FieldByName(QStringLiteral("AMOUNT"))->SetAutoGenerateValue(arNone);
  // AMOUNT was left null by the first call; now that it is no longer marked as auto-increment, the
  // same exclusion list lets it through.
  CopyRecordValues(Source, Dest, QStringLiteral("GUID;name"), false);
  EXPECT_EQ(Dest->FieldByName(QStringLiteral("AMOUNT"))->AsInteger(),
            Source->FieldByName(QStringLiteral("AMOUNT"))->AsInteger());
  EXPECT_EQ(PostDataSet(Dest), Dest);
  EXPECT_EQ(Dest->State(), dsBrowse);
  // Into the current record (Edit).
  Dest->FieldByName(QStringLiteral("CITY"))->SetReadOnly(false);
  Source->SetRecNo(3);
  // With false and Dest browsing, the current record is edited. Source stands on ID 3, but ID is
  // excluded, so the record keeps ID 2 and takes the name of record 3.
  CopyRecordValues(Source, Dest, QStringLiteral("ID"), false);
  EXPECT_EQ(Dest->State(), dsEdit);
  EXPECT_EQ(Dest->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
  EXPECT_EQ(Dest->FieldByName(QStringLiteral("NAME"))->AsString(), NameOfRecord(Source));
  EXPECT_EQ(CancelDataSet(Dest), Dest);
  EXPECT_EQ(Dest->State(), dsBrowse);
  EditDataSet(Dest);
  EXPECT_TRUE(IsDataSetEditing(Dest));
  EditDataSet(Dest); // already editing: nothing
  CancelDataSet(Dest);

  // Field by field.
  Dest->Append();
  // The two lists pair up by position, so NAME lands in CITY and CITY in NAME.
  CopyFieldValuesByLists(Source, Dest, QStringLiteral("NAME;CITY"), QStringLiteral("CITY;NAME"));
  EXPECT_EQ(Dest->FieldByName(QStringLiteral("CITY"))->AsString(), NameOfRecord(Source));
  CopyFieldValuesByLists(Source, Dest, QStringLiteral("NAME"), QStringLiteral("CITY;NAME")); // counts differ
  EXPECT_EQ(
      ErrorOf<EDatabaseError>([&] { CopyFieldValuesByLists(Source, Dest, QStringLiteral("X"), QStringLiteral("ID")); }),
      QStringLiteral("Field 'X' not found"));
  // Source still stands on record 3, so its ID gives AMOUNT the value 3.
  CopyFieldValue(Source->FieldByName(QStringLiteral("ID")), Dest->FieldByName(QStringLiteral("AMOUNT")));
  EXPECT_EQ(Dest->FieldByName(QStringLiteral("AMOUNT"))->AsInteger(), 3);
  TTestDataSet *Template = PeopleCopy(&Owner, false);
  Dest->FieldByName(QStringLiteral("DISPLAY"))->SetAsString(QStringLiteral("kept"));
  // The columns to copy come from Template, which has no DISPLAY, so the text set just before
  // survives.
  CopyFieldValuesByTemplate(Dest, Source, Template);
  EXPECT_EQ(Dest->FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
  EXPECT_EQ(Dest->FieldByName(QStringLiteral("DISPLAY"))->AsString(), QStringLiteral("kept"));
  Dest->Cancel();

  // Distinct values of a column in the source's order, with their display text.
  TTestDataSet *Cities = PeopleCopy(&Owner, true);
  TField *City = Source->FieldByName(QStringLiteral("CITY"));
  // The brackets tell the display text from the raw value: for "Kraków", CITY must receive
  // "Kraków" and DISPLAY "<Kraków>".
  City->OnGetText = [](TField *F, QString &Text, bool) { Text = QStringLiteral("<") + F->AsString() + u'>'; };
  Source->SetRecNo(5);
  CopyDistinctFieldValues(Source, Cities, QStringLiteral("CITY"), QStringLiteral("DISPLAY"));
  EXPECT_EQ(Source->RecNo(), 5);
  QStringList Expected, Got, Shown;
  // The starting value equals no city, so the first record is always listed. Only neighbouring
  // repeats are dropped: the list begins Kraków, Łódź, Kraków, because the city comes back after
  // another one.
  QString Last = QStringLiteral("\x01");
  for (Source->First(); !Source->Eof(); Source->Next())
    if (City->AsString() != Last)
      Expected << (Last = City->AsString());
  for (Cities->First(); !Cities->Eof(); Cities->Next()) {
    Got << Cities->FieldByName(QStringLiteral("CITY"))->AsString();
    Shown << Cities->FieldByName(QStringLiteral("DISPLAY"))->AsString();
  }
  EXPECT_EQ(Got, Expected);
  EXPECT_EQ(Shown.first(), QStringLiteral("<") + Expected.first() + u'>');
  // The display handler of the source column must have been handed to the copy's column as well.
  EXPECT_TRUE(bool(Cities->FieldByName(QStringLiteral("CITY"))->OnGetText));
  City->OnGetText = nullptr;
}

inline void CheckUniqueValues(const TOpenPeople &Open) {
  TComponent Owner;
  TDataSet *D = Open(&Owner, "ID");
  TTestDataSet *Copy = PeopleCopy(&Owner, false);
  for (const char *Name : {"Anna(1)", "anna(2)", "Ewa"})
    Copy->AppendRecord({Variant(), Variant(QString::fromUtf8(Name))});
  Copy->SetRecNo(2);
  TField *Name = Copy->FieldByName(QStringLiteral("NAME"));
  QString Result = QStringLiteral("-");
  // Letter case does not matter for a taken name: "Anna(1)" and "anna(2)" block 1 and 2, which
  // leaves 3. The cursor must stay on record 2.
  EXPECT_TRUE(MakeUniqueFieldValue(Copy, Name, QStringLiteral("Anna"), Result));
  EXPECT_EQ(Result, QStringLiteral("Anna(3)"));
  EXPECT_EQ(Copy->RecNo(), 2);
  EXPECT_TRUE(MakeUniqueFieldValue(Copy, Name, QStringLiteral("Ewa"), Result));
  EXPECT_EQ(Result, QStringLiteral("Ewa(1)"));
  // In six characters: "Ann(1)" to "Ann(9)" are taken and "Ann(10)" does not fit.
  Copy->Close();
  Name->SetSize(6);
  Copy->Open();
  for (int N = 1; N <= 9; ++N)
    Copy->AppendRecord({Variant(), Variant(QStringLiteral("Ann(%1)").arg(N))});
  Result = QStringLiteral("-");
  EXPECT_FALSE(MakeUniqueFieldValue(Copy, Name, QStringLiteral("Ann"), Result));
  // "Anna(1)" needs seven characters, so not even the first number fits, whereas "Ab(1)" takes
  // five. A failure leaves Result as it was.
  EXPECT_FALSE(MakeUniqueFieldValue(Copy, Name, QStringLiteral("Anna"), Result));
  EXPECT_EQ(Result, QStringLiteral("-"));
  EXPECT_TRUE(MakeUniqueFieldValue(Copy, Name, QStringLiteral("Ab"), Result));
  EXPECT_EQ(Result, QStringLiteral("Ab(1)"));
  // An integer field cannot hold a text with a number in parentheses, so the request is refused.
  EXPECT_FALSE(MakeUniqueFieldValue(Copy, Copy->FieldByName(QStringLiteral("ID")), QStringLiteral("1"), Result));
  // On the subject: a name no record holds.
  TField *SubjectName = D->FieldByName(QStringLiteral("NAME"));
  EXPECT_TRUE(MakeUniqueFieldValue(D, SubjectName, QStringLiteral("Łucja"), Result));
  // The bare name is in the rows, but no record holds it with a number, so counting starts at 1.
  EXPECT_EQ(Result, QStringLiteral("Łucja(1)"));
}
