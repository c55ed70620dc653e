/*
 * Tests TxhMemoDataSet, a data set that keeps its records in memory, first through the shared
 * DataSetConformance suite and then through cases of its own. Those cases follow one path: define
 * fields, set the capacity, open, append records, then read back through the fields of the current
 * record. They cover capacity and memory limits, positions and bookmarks, text storage, filtering,
 * events, and calculated and lookup fields. Most expected failures are checked by message through
 * ErrorText, together with the state the data set is left in.
 */
#include "cube/engine/xhDataSet.h"

#include "platform/data/DataSetConformance.h"
#include "platform/data/DataSource.h"
#include "platform/classes/PublishedProperty.h"
#include "tests/ResidentMemory.h"

#if defined(__SANITIZE_ADDRESS__)
// The out-of-memory test asks for far more than there is: the allocator must
// answer "no" instead of stopping the program.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

TDataSet *MakeStandard(TComponent *Owner, TConformanceTable Table,
                       const std::function<void(TDataSet *)> &Prepare = {}) {
  auto *D = new TxhMemoDataSet(Owner);
  // Growth must be allowed before the table is opened and filled: with no spare capacity and a
  // growth step of 0, an append is refused.
  D->SetIncCapacity(1);
  return OpenStandardTable(D, Table, Prepare);
}

// Describes to the conformance suite how this data set behaves where data sets may differ. Several
// of the answers are also pinned by tests below: an empty string reads as NULL, an insert lands at
// the end, and closing drops the records. A change in one of those behaviours needs both places
// updated.
TConformanceSubject MemorySubject() {
  TConformanceSubject S;
  S.Name = "TxhMemoDataSet";
  S.Open = [](TComponent *Owner, TConformanceTable Table) -> TDataSet * { return MakeStandard(Owner, Table); };
  S.OpenPrepared = [](TComponent *Owner, const std::function<void(TDataSet *)> &Prepare) -> TDataSet * {
    return MakeStandard(Owner, TConformanceTable::Standard, Prepare);
  };
  S.Editable = true;
  S.EmptyStringIsNull = true;
  // The events are another matter: OnFilterRecord does hide records, as the test with the filtered
  // bookmark relies on.
  S.FilteredRecordCount = 5; // the filter is ignored
  S.LocateTestsCurrentFirst = true;
  S.InsertsAtEnd = true;
  S.ReopenKeepsRecords = false;
  return S;
}

} // namespace


// The name generator returns a fixed string, which works for a single subject. Test names must be
// unique within a suite, so a second subject would need a name of its own.
INSTANTIATE_TEST_SUITE_P(Memory, DataSetConformance, ::testing::Values(MemorySubject()),
                         [](const auto &) { return std::string("TxhMemoDataSet"); });

namespace {

// Runs Fn and returns the message of the Exception it raises. When nothing is raised the marker
// text comes back, so comparing with an expected message also fails if the error did not occur.
// Exceptions of other types pass through to the test framework.
QString ErrorText(const std::function<void()> &Fn) {
  try {
    Fn();
  } catch (const Exception &E) {
    return E.Message();
  }
  return QStringLiteral("<no error>");
}

// Make hands each data set to FOwner, so tests do not delete it themselves. GoogleTest builds a
// new fixture for each test, so no records or handlers carry over from one to the next.
class xhDataSetTest : public ::testing::Test {
protected:
  // Returns the data set still closed, so that a test can add definitions or handlers before
  // calling Open. By default it starts without room and grows by one record at a time.
  TxhMemoDataSet *Make(int Capacity = 0, int Inc = 1) {
    auto *D = new TxhMemoDataSet(&FOwner);
    D->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    D->FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    D->SetCapacity(Capacity);
    D->SetIncCapacity(Inc);
    return D;
  }
  static void Add(TDataSet *D, int Id, const char16_t *Name = u"x") { D->AppendRecord({Id, Variant(Name)}); }
  // Reads the ID of the current record. It takes the base class so that filter handlers, which
  // receive a TDataSet, can call it too.
  static int Id(TDataSet *D) { return D->FieldByName(QStringLiteral("ID"))->AsInteger(); }
  TComponent FOwner;
};

} // namespace

TEST_F(xhDataSetTest, CapacityZeroWithoutGrowthCannotAppend) {
  TxhMemoDataSet *D = Make(0, 0);
  D->Open();
  EXPECT_EQ(ErrorText([&] { Add(D, 1); }), QStringLiteral("Cannot append records"));
  EXPECT_EQ(D->RecordCount(), 0);
  // The refused append must not leave the data set in insert mode, or the next operation would
  // meet a half-made record.
  EXPECT_EQ(D->State(), dsBrowse);
}

TEST_F(xhDataSetTest, GrowthByOneFiresOnIncCapacityForEachAppend) {
  TxhMemoDataSet *D = Make(0, 1);
  std::vector<int> Seen;
  // The handler records the capacity as it stands when the event fires. The first append finds 0
  // and grows to 1, the second finds 1, the third finds 2.
  D->OnIncCapacity = [&](TObject *) { Seen.push_back(D->Capacity()); };
  D->Open();
  for (int I = 1; I <= 3; ++I)
    Add(D, I);
  EXPECT_EQ(Seen, (std::vector<int>{0, 1, 2})); // fired before each growth
  EXPECT_EQ(D->Capacity(), 3);
  D->SetIncCapacity(-5); // ignored
  EXPECT_EQ(D->IncCapacity(), 1);
}

TEST_F(xhDataSetTest, CapacityBounds) {
  TxhMemoDataSet *D = Make(10, 0);
  D->Open();
  for (int I = 1; I <= 3; ++I)
    Add(D, I, u"kept");
  // The record count is the lower bound, so 2 fails with 3 records present. The upper bound is
  // 0x7FFFFFF, and 0x8000000 is one above it. Both refusals leave the capacity at 10.
  EXPECT_EQ(ErrorText([&] { D->SetCapacity(2); }), QStringLiteral("List capacity out of bounds (2)"));
  EXPECT_EQ(ErrorText([&] { D->SetCapacity(0x8000000); }), QStringLiteral("List capacity out of bounds (134217728)"));
  EXPECT_EQ(D->Capacity(), 10);
  // Shrinking to the record count keeps every record (only the used part is copied).
  D->SetCapacity(3);
  std::vector<QString> Names;
  for (D->First(); !D->Eof(); D->Next())
    Names.push_back(D->FieldByName(QStringLiteral("NAME"))->AsString());
  EXPECT_EQ(Names, (std::vector<QString>(3, QStringLiteral("kept"))));
  // With capacity 3, three records and no growth step, the store is full.
  EXPECT_EQ(ErrorText([&] { Add(D, 4); }), QStringLiteral("Cannot append records"));
}

TEST_F(xhDataSetTest, OutOfMemoryReportsTheWholeByteCount) {
  auto *D = new TxhMemoDataSet(&FOwner);
  D->FieldDefs().Add(QStringLiteral("BIG"), ftBytes, 1000000);
  D->Open();
  // 1,000,001 bytes per record times 134,217,727 records: far beyond 32 bits.
  EXPECT_EQ(ErrorText([&] { D->SetCapacity(0x7FFFFFF); }), QStringLiteral("Out of memory (134217861217727)"));
  // A failed allocation must leave the old capacity in force, because it tells how many records
  // the existing block can hold.
  EXPECT_EQ(D->Capacity(), 0);
}

// A block the system would grant on credit but could not give when touched
// (more than it has available) is refused at once, before a record is written:
// granted, it ended the program as the records filled it.
TEST_F(xhDataSetTest, ABlockLargerThanTheMemoryLeftIsRefused) {
  // Reads the MemAvailable line, whose figure is in kB, and returns bytes: "MemAvailable: 8000000
  // kB" gives 8192000000. The result is -1 if the file cannot be opened or has no such line, and
  // the test is then skipped.
  const int64_t Available = [] {
    QFile Info(QStringLiteral("/proc/meminfo"));
    if (!Info.open(QIODevice::ReadOnly))
      return int64_t(-1);
    // Reads everything at once instead of relying on the file size, which the system reports as 0
    // for entries under /proc.
    for (const QByteArray &Line : Info.readAll().split('\n'))
      if (Line.startsWith("MemAvailable:"))
        return int64_t(Line.mid(13).trimmed().split(' ').value(0).toLongLong()) * 1024;
    return int64_t(-1);
  }();
  if (Available <= 0)
    GTEST_SKIP() << "the system does not say how much memory is available";
  TxhMemoDataSet *D = Make();
  D->FieldDefs().Add(QStringLiteral("B"), ftBytes, 1000); // about 1 KB a record with ID and NAME
  D->Open();
  Add(D, 1, u"kept");
  // Asks for 1 GiB more than is available, so that memory freed by other programs in the meantime
  // does not easily make the request fit.
  const int64_t Records = (Available + (int64_t(1) << 30)) / D->RecordDataSize();
  // Above this count the capacity bounds would be checked first and give a different message from
  // the one expected below.
  ASSERT_LE(Records, 0x7FFFFFF);
  EXPECT_EQ(ErrorText([&] { D->SetCapacity(int(Records)); }),
            QStringLiteral("Out of memory (%1)").arg(Records * D->RecordDataSize()));
  // The capacity is still the 1 reached by the single append, and the record written before the
  // refusal has to remain readable.
  EXPECT_EQ(D->Capacity(), 1);
  D->First();
  EXPECT_EQ(D->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("kept"));
}

TEST_F(xhDataSetTest, FieldDefinitionsThatCannotFitAreRejectedBeforeAllocating) {
  struct TCase {
    const char *Name;
    TFieldType Type;
    int Size;
    QString Error;
  };
  // The byte counts in the messages include overhead: 2147483000 + 2 for the string, and 40000 * 2
  // + 5 for the wide string with its two bytes per character.
  const TCase Cases[] = {
      {"string", ftString, 2147483000,
       QStringLiteral("Field 'F' of type ftString is too large for a record (2147483002 bytes)")},
      {"wide string over the 16-bit length", ftWideString, 40000,
       QStringLiteral("Field 'F' of type ftWideString is too large for a record (80005 bytes)")},
      {"negative size", ftBytes, -1, QStringLiteral("Field 'F' has an invalid size (-1)")},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    TxhMemoDataSet D;
    D.FieldDefs().Add(QStringLiteral("F"), C.Type, C.Size);
    EXPECT_EQ(ErrorText([&] { D.Open(); }), C.Error);
    EXPECT_FALSE(D.Active());
  }
}

// Uses fields created by hand instead of definitions. An unsupported stored field stops Open with
// a message that shows the display label, not the field name, and the same data set can be opened
// once the cause is removed.
TEST_F(xhDataSetTest, UnsupportedDataFieldIsAnUnknownType) {
  TxhMemoDataSet D;
  auto *Id = new TIntegerField(&D);
  Id->SetFieldName(QStringLiteral("ID"));
  Id->SetDataSet(&D);
  auto *Memo = new TMemoField(&D);
  Memo->SetFieldName(QStringLiteral("NOTE"));
  Memo->SetDisplayLabel(QStringLiteral("Note text"));
  Memo->SetDataSet(&D);
  EXPECT_EQ(ErrorText([&] { D.Open(); }), QStringLiteral("Field 'Note text' is of an unknown type"));
  // A calculated memo is not stored and does not count.
  Memo->SetFieldKind(fkCalculated);
  D.Open();
  EXPECT_TRUE(D.Active());
  EXPECT_FALSE(D.DefaultFields());
  EXPECT_EQ(D.FieldDefs().Count(), 1); // definitions made from the data fields
}

TEST_F(xhDataSetTest, InsertInTheMiddleAddsAtTheEndAndMakesItCurrent) {
  TxhMemoDataSet *D = Make();
  D->Open();
  for (int I = 1; I <= 3; ++I)
    Add(D, I);
  D->First();
  D->Next();
  // The cursor is on the second of three records, but the new record is stored as the fourth and
  // stays current after Post.
  D->Insert();
  D->FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
  D->Post();
  EXPECT_EQ(Id(D), 9);
  EXPECT_EQ(D->RecNo(), 4);
  // RecordTag counts from 0 while RecNo counts from 1, so index 3 is the record just inserted. A
  // new record starts with tag -1.
  EXPECT_EQ(D->RecordTag(3), -1);
}

TEST_F(xhDataSetTest, DeletingTheLastAndTheOnlyRecord) {
  TxhMemoDataSet *D = Make();
  D->Open();
  for (int I = 1; I <= 3; ++I)
    Add(D, I);
  D->Last();
  D->Delete();
  // After the last record is deleted the cursor moves back to the one before it; there is none
  // after it to move to.
  EXPECT_EQ(Id(D), 2);
  EXPECT_EQ(D->RecNo(), 2);
  D->Close();
  D->Open();
  Add(D, 1);
  D->Delete();
  EXPECT_TRUE(D->IsEmpty());
  // With no records left, Bof and Eof hold together, RecNo is 0 and the fields read as NULL
  // instead of showing the deleted values.
  EXPECT_TRUE(D->Bof() && D->Eof());
  EXPECT_EQ(D->RecNo(), 0);
  EXPECT_TRUE(D->FieldByName(QStringLiteral("ID"))->IsNull());
}

TEST_F(xhDataSetTest, AutoIncrementFieldsShareOneValuePerRecord) {
  TxhMemoDataSet D;
  D.FieldDefs().Add(QStringLiteral("A"), ftAutoInc);
  D.FieldDefs().Add(QStringLiteral("B"), ftAutoInc);
  D.FieldDefs().Add(QStringLiteral("NAME"), ftString, 5);
  D.SetIncCapacity(1);
  // The counter belongs to the data set, not to the field: A and B both get 1, then both get 2.
  // The second round shows that closing resets it along with the records.
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    D.Open();
    D.Append();
    D.Post();
    EXPECT_EQ(D.FieldByName(QStringLiteral("A"))->AsInteger(), 1);
    EXPECT_EQ(D.FieldByName(QStringLiteral("B"))->AsInteger(), 1);
    D.AppendRecord({});
    EXPECT_EQ(D.FieldByName(QStringLiteral("A"))->AsInteger(), 2);
    EXPECT_EQ(D.FieldByName(QStringLiteral("B"))->AsInteger(), 2);
    D.Close(); // reopening restarts at 1
  }
}

TEST_F(xhDataSetTest, BookmarkOfADeletedRecordIsNoLongerValid) {
  TxhMemoDataSet *D = Make();
  D->Open();
  for (int I = 1; I <= 3; ++I)
    Add(D, I);
  D->First();
  D->Next();
  // The bookmark has to identify the record itself and not its position: after the delete,
  // position 2 holds ID 3, and a bookmark by position would wrongly go there.
  const TBookmark Second = D->GetBookmark();
  D->Delete();
  D->Last();
  EXPECT_FALSE(D->BookmarkValid(Second));
  EXPECT_EQ(ErrorText([&] { D->GotoBookmark(Second); }), QStringLiteral("Record not found"));
  // The failed jump leaves the current record unchanged.
  EXPECT_EQ(Id(D), 3);
}

TEST_F(xhDataSetTest, BookmarkOfAFilteredRecordLeavesThePositionAlone) {
  TxhMemoDataSet *D = Make();
  D->Open();
  for (int I = 1; I <= 3; ++I)
    Add(D, I);
  D->First();
  const TBookmark First = D->GetBookmark();
  D->SetOnFilterRecord([](TDataSet *DS, bool &Accept) { Accept = Id(DS) != 1; });
  D->SetFiltered(true);
  D->Last();
  // The record with ID 1 still exists and is only hidden, so its bookmark stays valid. Going to it
  // raises nothing and does not move the cursor, unlike the bookmark of a deleted record.
  EXPECT_TRUE(D->BookmarkValid(First));
  D->GotoBookmark(First);
  EXPECT_EQ(Id(D), 3);
}

TEST_F(xhDataSetTest, WideStringOf128CharactersReadsBack) {
  TxhMemoDataSet D;
  D.FieldDefs().Add(QStringLiteral("W"), ftWideString, 200);
  D.SetIncCapacity(1);
  D.Open();
  // 128 characters take 256 bytes, a number whose low byte is 0. A length cut to one byte would
  // read as 0, and so the text as NULL.
  const QString Text = QString(64, QChar(u'ż')) + QString(64, QLatin1Char('a'));
  D.AppendRecord({Variant(Text)});
  TField *W = D.FieldByName(QStringLiteral("W"));
  EXPECT_FALSE(W->IsNull());
  EXPECT_EQ(W->AsString(), Text);
  D.AppendRecord({Variant(u"")});
  EXPECT_TRUE(W->IsNull()); // a wide string of length 0 reads as NULL
}

// A string costs a record what it holds, not what its field's size allows:
// 100,000 records of a 2,000-character field took 200 MB (400 MB wide) before.
// Texts read back whole, equal texts included, also after an edit and a cancel.
TEST_F(xhDataSetTest, StringsCostWhatTheyHoldNotWhatTheirSizeAllows) {
  for (const TFieldType Type : {ftString, ftFixedChar, ftWideString}) {
    SCOPED_TRACE(FieldTypeName(Type));
    const int Records = 100000;
    // Measured before the data set exists, so the difference below includes its record block as
    // well as the texts.
    const double Before = ResidentNowMB();
    TxhMemoDataSet D;
    D.FieldDefs().Add(QStringLiteral("T"), Type, 2000);
    // Room for all records is set up front, since no growth step is given.
    D.SetCapacity(Records);
    D.Open();
    TField *T = D.Fields()[0];
    // The text has 1006 characters, far longer than the others but within the field size. It goes
    // into the record at I = 7, which is RecNo 8.
    const QString Long = QString(1000, u'ż') + QStringLiteral("koniec");
    for (int I = 0; I < Records; ++I)
      D.AppendRecord({I == 7 ? Variant(Long) : Variant(QStringLiteral("tekst %1").arg(I % 1000))});
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed blocks resident in its quarantine, so it says nothing of the store.
    EXPECT_LT(ResidentNowMB() - Before, 40.0);
#else
    (void)Before;
#endif
    D.SetRecNo(8);
    EXPECT_EQ(T->AsString(), Long);
    // RecNo 1002 was written with I = 1001, and 1001 % 1000 gives "tekst 1". The same text was
    // stored at I = 1 and in every further thousand, so an edit here must not disturb equal texts
    // elsewhere.
    D.SetRecNo(1002);
    EXPECT_EQ(T->AsString(), QStringLiteral("tekst 1"));
    D.Edit();
    T->SetAsString(QStringLiteral("zmieniony"));
    // Cancel has to bring back the stored text, so an edit may not overwrite it before Post.
    D.Cancel();
    EXPECT_EQ(T->AsString(), QStringLiteral("tekst 1"));
    D.Edit();
    T->SetAsString(QString());
    D.Post();
    EXPECT_TRUE(T->IsNull()); // an empty text reads as NULL
    EXPECT_TRUE(D.Locate(QStringLiteral("T"), Variant(Long), {}));
    EXPECT_EQ(D.RecNo(), 8);
  }
}

TEST_F(xhDataSetTest, RecordTags) {
  TxhMemoDataSet *D = Make();
  D->Open();
  Add(D, 1);
  Add(D, 2);
  EXPECT_EQ(D->RecordTag(1), -1);
  D->SetRecordTag(1, 42);
  EXPECT_EQ(D->RecordTag(1), 42);
  // Two records have the indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(ErrorText([&] { D->RecordTag(2); }), QStringLiteral("List index out of bounds (2)"));
}

TEST_F(xhDataSetTest, WritingFieldsChecksStateAndReadOnly) {
  TxhMemoDataSet *D = Make();
  auto *Calc = new TIntegerField(D);
  Calc->SetFieldName(QStringLiteral("TWICE"));
  Calc->SetFieldKind(fkCalculated);
  // Drops the definitions that Make added, so that the record is described by the fields created
  // here.
  D->FieldDefs().Clear();
  auto *IdField = new TIntegerField(D);
  IdField->SetFieldName(QStringLiteral("ID"));
  IdField->SetDataSet(D);
  Calc->SetDataSet(D);
  QString CalcError;
  // Runs while the fields are being calculated. Writing the calculated field is allowed then, but
  // a write to the stored ID is refused as outside edit or insert mode, and the message is kept
  // for the check below.
  D->OnCalcFields = [&](TDataSet *) {
    Calc->SetAsInteger(IdField->AsInteger() * 2);
    CalcError = ErrorText([&] { IdField->SetAsInteger(0); });
  };
  D->Open();
  // A calculated field has no place in the stored record, so it gets no positive field number.
  EXPECT_LE(Calc->FieldNo(), 0);
  D->AppendRecord({21});
  EXPECT_EQ(Calc->AsInteger(), 42);
  EXPECT_EQ(CalcError, QStringLiteral("Dataset not in edit or insert mode"));
  IdField->SetReadOnly(true);
  D->Edit();
  EXPECT_EQ(ErrorText([&] { IdField->SetAsInteger(1); }), QStringLiteral("Field 'ID' cannot be modified"));
  IdField->SetReadOnly(false);
  // The new value is visible to OnValidate; raising there keeps the old one.
  int Seen = 0;
  IdField->OnValidate = [&](TField *F) {
    Seen = F->AsInteger();
    if (Seen < 0)
      throw EDatabaseError(QStringLiteral("negative"));
  };
  IdField->SetAsInteger(5);
  EXPECT_EQ(Seen, 5);
  EXPECT_EQ(Calc->AsInteger(), 10); // AutoCalcFields recalculates on change
  // OnValidate raises after it has already seen -1 as the field's value; the previous 5 must be
  // back afterwards, and the edit stays open so that Post still works.
  EXPECT_THROW(IdField->SetAsInteger(-1), EDatabaseError);
  EXPECT_EQ(IdField->AsInteger(), 5);
  D->Post();
}

TEST_F(xhDataSetTest, FieldChangeReachesTheDataLinks) {
  TxhMemoDataSet *D = Make();
  D->Open();
  Add(D, 1);
  TDataSource Source;
  TRecordingLink Link;
  Link.SetDataSource(&Source);
  Source.SetDataSet(D);
  std::vector<QString> Changes;
  Source.OnDataChange = [&](TObject *, TField *F) { Changes.push_back(F ? F->FieldName() : QStringLiteral("-")); };
  // Attaching the data set has already produced notifications. Clearing the log leaves only those
  // of the edit that follows.
  Link.Log.clear();
  D->Edit();
  D->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("y"));
  D->Post();
  // Edit logs "editing" and "record", the assignment logs "field NAME", and Post logs "not
  // editing" and "changed". OnDataChange gets a field only for the assignment; the "-" entries are
  // changes that concern the whole record.
  EXPECT_EQ(Link.Log, (std::vector<std::string>{"editing", "record", "field NAME", "not editing", "changed"}));
  EXPECT_EQ(Changes, (std::vector<QString>{QStringLiteral("-"), QStringLiteral("NAME"), QStringLiteral("-")}));
}

TEST_F(xhDataSetTest, FilterExceptionGoesToTheApplicationHandler) {
  TxhMemoDataSet *D = Make();
  D->Open();
  Add(D, 1);
  Add(D, 2);
  std::vector<std::string> Reported;
  TExceptionHandler Old = SetApplicationExceptionHandler([&](const std::exception &E) { Reported.push_back(E.what()); });
  // The handler leaves Accept untouched, so each record keeps the default decision, including the
  // one for which an exception is raised.
  D->SetOnFilterRecord([](TDataSet *DS, bool &) {
    if (Id(DS) == 2)
      throw EDatabaseError(QStringLiteral("filter failed"));
  });
  D->SetFiltered(true);
  int Count = 0;
  for (D->First(); !D->Eof(); D->Next())
    ++Count;
  // Restored before any assertion can leave the test, because the handler writes to the local
  // Reported and must not outlive it.
  SetApplicationExceptionHandler(Old);
  EXPECT_EQ(Count, 2); // the default decision, accept, stands
  ASSERT_FALSE(Reported.empty());
  EXPECT_EQ(Reported[0], "filter failed");
}

// No filter handler is set, so every record stays visible. The edit was on record 3: after the
// switch the cursor is on record 1, and Locate finds the posted text back in record 3.
TEST_F(xhDataSetTest, SettingFilteredPostsTheEditAndGoesToTheFirstRecord) {
  TxhMemoDataSet *D = Make();
  D->Open();
  for (int I = 1; I <= 3; ++I)
    Add(D, I);
  D->Edit();
  D->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("posted"));
  D->SetFiltered(true);
  EXPECT_EQ(D->State(), dsBrowse);
  EXPECT_EQ(Id(D), 1);
  EXPECT_TRUE(D->Locate(QStringLiteral("NAME"), Variant(u"posted"), {}));
  EXPECT_EQ(Id(D), 3);
}

TEST_F(xhDataSetTest, VariantAndOtherTypesRoundTrip) {
  // The Polish settings must last for the whole test: they supply the decimal comma in the BCD
  // text and the language of the range message.
  TFormatSettingsScope Settings(TFormatSettings::Polish());
  TxhMemoDataSet D;
  D.FieldDefs().Add(QStringLiteral("V"), ftVariant);
  D.FieldDefs().Add(QStringLiteral("B"), ftBoolean);
  D.FieldDefs().Add(QStringLiteral("C"), ftCurrency);
  D.FieldDefs().Add(QStringLiteral("D"), ftBCD, 2)->SetPrecision(20);
  D.FieldDefs().Add(QStringLiteral("T"), ftTime);
  D.FieldDefs().Add(QStringLiteral("DT"), ftDateTime);
  D.FieldDefs().Add(QStringLiteral("L"), ftLargeint);
  D.FieldDefs().Add(QStringLiteral("S"), ftSmallint);
  D.FieldDefs().Add(QStringLiteral("BY"), ftVarBytes, 4);
  D.FieldDefs().Add(QStringLiteral("A"), ftADT);
  D.SetIncCapacity(1);
  D.Open();
  EXPECT_EQ(D.FieldCount(), 9); // no field for the ADT definition
  const TDateTime When = EncodeDateTime(2024, 2, 29, 13, 45, 10, 500);
  // One value for each of the nine fields, in the order of the definitions. The BCD number has 19
  // significant digits, more than a double can hold, so it is passed as text; 1 shifted by 40 does
  // not fit 32 bits, and 32767 is the largest smallint.
  D.AppendRecord({Variant(u"tekst"), true, 12.3456, Variant(u"12345678901234567,25"),
                  Variant::FromDate(EncodeTime(13, 45, 10, 500)), Variant::FromDate(When),
                  Variant(static_cast<long long>(1) << 40), 32767, Variant(u"abcd")});
  EXPECT_EQ(D.FieldByName(QStringLiteral("V"))->AsString(), QStringLiteral("tekst"));
  EXPECT_TRUE(D.FieldByName(QStringLiteral("B"))->AsBoolean());
  EXPECT_EQ(D.FieldByName(QStringLiteral("B"))->AsString(), QStringLiteral("True"));
  // Currency is kept as an integer scaled by 10000, so 12.3456 becomes 123456 without rounding.
  EXPECT_EQ(D.FieldByName(QStringLiteral("C"))->AsCurrency().Scaled, 123456);
  EXPECT_EQ(D.FieldByName(QStringLiteral("D"))->DisplayText(), QStringLiteral("12345678901234567,25"));
  EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("D"))->AsFloat(), 12345678901234567.25);
  EXPECT_EQ(D.FieldByName(QStringLiteral("T"))->DisplayText(), QStringLiteral("13:45:10"));
  EXPECT_EQ(D.FieldByName(QStringLiteral("DT"))->AsDateTime(), When);
  EXPECT_EQ(D.FieldByName(QStringLiteral("L"))->AsLargeInt(), int64_t(1) << 40);
  EXPECT_EQ(static_cast<TBytesField *>(D.FieldByName(QStringLiteral("BY")))->AsBytes(), QByteArray("abcd"));
  D.Edit();
  // Bytes longer than the field are refused, not cut.
  EXPECT_EQ(ErrorText([&] { D.FieldByName(QStringLiteral("BY"))->SetAsString(QStringLiteral("abcdef")); }),
            QStringLiteral("Field 'BY': the value of 6 bytes is longer than the 4 the field holds"));
  // One above the largest smallint is refused instead of wrapping to -32768.
  EXPECT_EQ(ErrorText([&] { D.FieldByName(QStringLiteral("S"))->SetAsInteger(32768); }),
            QStringLiteral("32768 nie jest poprawną wartością dla pola 'S'. Dozwolony zakres: od -32768 do 32767"));
  D.FieldByName(QStringLiteral("V"))->SetAsVariant(Variant::Null());
  D.Post();
  EXPECT_TRUE(D.FieldByName(QStringLiteral("V"))->IsNull());
}

TEST_F(xhDataSetTest, TextThatCodePage1250CannotHoldIsRejected) {
  TxhMemoDataSet *D = Make();
  D->Open();
  D->Append();
  // The euro sign exists in code page 1250, the two Japanese characters do not. A single such
  // character rejects the whole text; nothing is replaced or cut.
  EXPECT_EQ(ErrorText([&] { D->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("€ ok, 日本 not")); }),
            QStringLiteral("Field 'NAME': the text holds characters that code page 1250 cannot store"));
  D->Cancel();
}

TEST_F(xhDataSetTest, DestroyingTheDataSetNotifiesItsWatchers) {
  auto *D = Make();
  TDataSource Source;
  Source.SetDataSet(D);
  D->Open();
  // Freed while a data source still points to it and while FOwner owns it. The source must drop
  // its pointer, and the owner must forget the data set, or it would be destroyed a second time at
  // the end of the test.
  D->Free();
  EXPECT_EQ(Source.DataSet(), nullptr);
  EXPECT_EQ(Source.State(), dsInactive);
}

TEST_F(xhDataSetTest, CapacityPropertiesArePublishedWithTheirDefaults) {
  TxhMemoDataSet D;
  const QMetaObject *Meta = D.metaObject();
  const QMetaProperty Capacity = Meta->property(Meta->indexOfProperty("Capacity"));
  ASSERT_TRUE(Capacity.isValid());
  // A property that still has its default value is not stored. Setting Capacity to 25 through the
  // meta-object system changes that, as checked below.
  EXPECT_FALSE(IsStoredProperty(&D, Capacity));
  D.setProperty("Capacity", 25);
  D.setProperty("IncCapacity", 5);
  EXPECT_EQ(D.Capacity(), 25);
  EXPECT_EQ(D.IncCapacity(), 5);
  EXPECT_TRUE(IsStoredProperty(&D, Capacity));
  EXPECT_TRUE(D.property("AutoCalcFields").toBool());
}

TEST_F(xhDataSetTest, CapacitySetBeforeOpeningHolds) {
  TxhMemoDataSet *D = Make(0, 0);
  D->setProperty("Capacity", 3); // as a stored form sets it, before Active
  int Grown = 0;
  D->OnIncCapacity = [&](TObject *) { ++Grown; };
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round); // closing forgets the records, not the capacity
    D->Open();
    EXPECT_EQ(D->Capacity(), 3);
    for (int I = 1; I <= 3; ++I)
      Add(D, I);
    EXPECT_EQ(ErrorText([&] { Add(D, 4); }), QStringLiteral("Cannot append records"));
    EXPECT_EQ(D->RecordCount(), 3);
    D->Close();
  }
  // With a growth step of 0 the event does not fire, not even for the refused fourth append.
  EXPECT_EQ(Grown, 0);
}

namespace {

// A data set with persistent ID and NAME fields; Extra adds more before opening.
TxhMemoDataSet *MakeWithFields(TComponent *Owner, const QString &Name, const std::function<void(TDataSet *)> &Extra = {}) {
  auto *D = new TxhMemoDataSet(Owner);
  // The name matters to the tests on error messages: for a named data set they start with it, as
  // in "Main: Field ...".
  D->SetName(Name);
  D->SetIncCapacity(1);
  auto *Key = new TIntegerField(Owner);
  Key->SetFieldName(QStringLiteral("ID"));
  Key->SetDataSet(D);
  auto *Text = new TStringField(Owner);
  Text->SetFieldName(QStringLiteral("NAME"));
  Text->SetSize(20);
  Text->SetDataSet(D);
  if (Extra)
    Extra(D);
  // Opened last, because the record layout is made from the fields attached by then, those added
  // by Extra included.
  D->Open();
  return D;
}

// Attaches F as a field whose value is worked out and not stored as data, and returns it so that a
// caller can chain a setting such as SetReadOnly.
TField *AddComputed(TDataSet *D, TField *F, const QString &Name, TFieldKind Kind) {
  F->SetFieldName(Name);
  F->SetFieldKind(Kind);
  F->SetDataSet(D);
  return F;
}

// The new field takes the ID of D's record, finds the same ID in Source and shows the NAME found
// there: with ID 7 and a source record 7, "siedem", the field reads "siedem".
TField *AddLookup(TDataSet *D, TComponent *Owner, const QString &Name, TDataSet *Source) {
  auto *F = new TStringField(Owner);
  F->SetSize(20);
  F->SetLookupDataSet(Source);
  F->SetKeyFields(QStringLiteral("ID"));
  F->SetLookupKeyFields(QStringLiteral("ID"));
  F->SetLookupResultField(QStringLiteral("NAME"));
  return AddComputed(D, F, Name, fkLookup);
}

} // namespace

TEST_F(xhDataSetTest, ReadOnlyComputedFieldsAreStillComputed) {
  TxhMemoDataSet *Names = MakeWithFields(&FOwner, QStringLiteral("Names"));
  Names->AppendRecord({7, Variant(u"siedem")});
  TxhMemoDataSet *D = MakeWithFields(&FOwner, QStringLiteral("Main"), [&](TDataSet *D) {
    AddComputed(D, new TIntegerField(&FOwner), QStringLiteral("DOUBLED"), fkCalculated)->SetReadOnly(true);
    AddLookup(D, &FOwner, QStringLiteral("SHOWN"), Names)->SetReadOnly(true);
    // Assigned before MakeWithFields opens the data set, so the handler is in place for the first
    // calculation.
    D->OnCalcFields = [](TDataSet *D) {
      D->FieldByName(QStringLiteral("DOUBLED"))->SetAsInteger(2 * D->FieldByName(QStringLiteral("ID"))->AsInteger());
    };
  });
  D->AppendRecord({7, Variant(u"x")});
  EXPECT_EQ(D->FieldByName(QStringLiteral("DOUBLED"))->AsInteger(), 14);
  EXPECT_EQ(D->FieldByName(QStringLiteral("SHOWN"))->AsString(), QStringLiteral("siedem"));
  // Outside the calculation they stay read-only.
  D->Edit();
  EXPECT_EQ(ErrorText([&] { D->FieldByName(QStringLiteral("DOUBLED"))->SetAsInteger(1); }),
            QStringLiteral("Main: Field 'DOUBLED' cannot be modified"));
  D->Cancel();
}

TEST_F(xhDataSetTest, LookupsThatComeBackToTheirDataSetStayNull) {
  TxhMemoDataSet *B = nullptr;
  TField *AName = nullptr;
  // The lambda parameters hide the outer A and B on purpose of use: while these lambdas run, the
  // outer pointers are not set yet, and B receives its value only when the inner MakeWithFields
  // returns. B is also opened and filled while A is still closed.
  TxhMemoDataSet *A = MakeWithFields(&FOwner, QStringLiteral("A"), [&](TDataSet *A) {
    B = MakeWithFields(&FOwner, QStringLiteral("B"), [&](TDataSet *B) { AName = AddLookup(B, &FOwner, QStringLiteral("A_NAME"), A); });
    B->AppendRecord({1, Variant(u"b1")});
    AddLookup(A, &FOwner, QStringLiteral("B_NAME"), B);
  });
  A->AppendRecord({1, Variant(u"a1")});
  // Fetches B's record again, now that A is open and holds ID 1, so that A_NAME is looked up anew.
  B->First();
  A->First();
  // A's own value is found; inside that search B's lookup into A (busy) is NULL.
  EXPECT_EQ(A->FieldByName(QStringLiteral("B_NAME"))->AsString(), QStringLiteral("b1"));
  EXPECT_EQ(AName->AsString(), QStringLiteral("a1")); // B's buffer fetched by B->First above: A was open then
  // Called from outside any search of A, so A is not busy and the lookup through B finds its name.
  EXPECT_EQ(B->Lookup(QStringLiteral("ID"), 1, QStringLiteral("A_NAME")).AsString(), QStringLiteral("a1"));
}

TEST_F(xhDataSetTest, DataChangesRunTheInternalCalculation) {
  std::vector<TDataSetState> States;
  TxhMemoDataSet *D = MakeWithFields(&FOwner, QStringLiteral("Main"), [&](TDataSet *D) {
    AddComputed(D, new TIntegerField(&FOwner), QStringLiteral("INNER"), fkInternalCalc)->SetReadOnly(true);
    D->OnCalcFields = [&](TDataSet *D) {
      States.push_back(D->State());
      // OnCalcFields serves both the ordinary and the internal calculation, so the handler asks
      // for the state before writing INNER. The write works although the field is read-only.
      if (D->State() == dsInternalCalc)
        D->FieldByName(QStringLiteral("INNER"))->SetAsInteger(D->FieldByName(QStringLiteral("ID"))->AsInteger());
    };
  });
  D->Append();
  // Forgets the calculations that Append itself may have started, leaving only those caused by the
  // assignment below.
  States.clear();
  D->FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
  EXPECT_EQ(States, std::vector<TDataSetState>{dsInternalCalc}); // one round; INNER's own change starts none
  D->Post();
  EXPECT_EQ(D->RecordCount(), 1);
}
