// The stored query statement: its ".sqb" text against files written by hand
// (an empty and a full statement, and the other forms a reader must take),
// the order and rules of what is written, reading that never half-applies,
// the defaults, the clear and copy operations, the pivot flag and the
// upgrade of statements written in format "7.0".

#include "ErrorOf.h"
#include "HexBytes.h"
#include "SQBTestSupport.h"
#include "SaveRules.h"
#include "SpecialFiles.h"

#include "framework/core/JObjectText.h"
#include "framework/data/JSQB.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/AnsiCodePage.h"
#include "platform/rtl/Exception.h"
#include "platform/classes/PublishedProperty.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Serves as a snapshot: the tests compare two statements, or one statement before and after a
// call, by comparing these texts instead of going through the properties.
QString StatementText(TSQB &S) { return ComponentToObjectText(&S, true); }

// Saves under one fixed name in the test's directory, so a second call overwrites the file of the
// first; callers keep the returned bytes, not the path. Bytes are compared rather than decoded
// text so that encoding and line ends count too.
QByteArray SavedBytes(TSQB &S, const QTemporaryDir &Dir) {
  const QString Path = Dir.filePath(QStringLiteral("zapis.sqb"));
  S.SaveToFile(Path);
  return FileBytes(Path);
}

// The directory belongs to the fixture object, so each test writes into its own one and it goes
// away with the fixture. The hand-written files are read from elsewhere and nothing here writes to
// them.
class SQBFile : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so no test tries to save into a
  // directory that could not be made.
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
  QString Golden(const char *Name) { return SQBFilesDir() + QLatin1String(Name); }
  QTemporaryDir Dir;
};

// Checks two independent ways to the same bytes. Reading and writing back alone would also pass if
// the reader and the writer shared one mistake; the statement built in memory rules that out.
TEST_F(SQBFile, HandWrittenFilesReadAndWriteBackByteForByte) {
  struct Case {
    const char *File;
    bool Full;
  } Cases[] = {{"empty.sqb", false}, {"full.sqb", true}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.File);
    const QByteArray Expected = FileBytes(Golden(C.File));
    // Stops the test if the expected text has no content, since a comparison with nothing would
    // say little about the statement.
    ASSERT_FALSE(Expected.isEmpty());
    // Built in memory, the statement writes the hand-written bytes.
    TSQB Built;
    // The component's name goes into the "object" header of the file, so it has to be the one used
    // in the hand-written text or the bytes differ at once.
    Built.SetName(QStringLiteral("SQB"));
    if (C.Full)
      FillFullStatement(Built);
    EXPECT_EQ(SavedBytes(Built, Dir), Expected);
    // Read, it writes them again.
    TSQB Read;
    Read.SetName(QStringLiteral("SQB"));
    Read.LoadFromFile(Golden(C.File));
    EXPECT_EQ(SavedBytes(Read, Dir), Expected);
  }
}

TEST_F(SQBFile, FullFileReadsEveryPart) {
  TSQB S;
  S.LoadFromFile(Golden("full.sqb"));
  EXPECT_EQ(S.Title(), u"Sprzedaż wg regionów – żółć"_qs);
  EXPECT_EQ(S.Descryption(), u"Zestawienie 'roczne'"_qs);
  EXPECT_FALSE(S.UseDefaultDataBase());
  EXPECT_EQ(S.GetSQL()->Count(), 3);
  // The two quotes belong to the SQL itself. Object text doubles each quote once more, so a reader
  // that undoes the doubling twice, or not at all, fails here.
  EXPECT_TRUE(S.GetSQLText().contains(u"AS 'klient''s name'\r\nFROM"_qs));
  EXPECT_EQ(S.SQLInitText(), u"SET @x = 1;\r\nSET @y = 'a''b'\r\n"_qs);
  EXPECT_EQ(S.SQLFinalText(), u"DO 0\r\n"_qs);
  ASSERT_EQ(S.Params()->Count(), 1);
  EXPECT_EQ(S.Params()->Items(0)->DisplayLabel, u"Rok sprzedaży"_qs);
  EXPECT_EQ(S.Params()->Items(0)->IfSQLEmptyValue()->EmptyType(), svetNULL);
  ASSERT_EQ(S.ParamsHash()->Count(), 1);
  EXPECT_EQ(S.ParamsHash()->Items(0)->FilterName(), u"FStatus"_qs);
  ASSERT_EQ(S.Filters()->Count(), 1);
  EXPECT_EQ(S.Filters()->Items(0)->NestedFilters()->Count(), 2);
  EXPECT_EQ(S.Filters()->Items(0)->NestedFilters()->Items(1)->ValueDown().AsString(), u"x'y"_qs);
  ASSERT_EQ(S.PivotCollection()->Count(), 2);
  EXPECT_EQ(S.PivotCollection()->Items(0)->FmtCollection()->Items(1)->Color(), clRed);
  EXPECT_TRUE(S.PivotCollection()->Items(0)->FilterItem()->Active());
  ASSERT_EQ(S.ViewDimCollection()->Count(), 3);
  EXPECT_EQ(S.ViewDimCollection()->Items(1)->Composite()->Count(), 2);
  EXPECT_EQ(S.ViewDimCollection()->Items(0)->GetSQLText(),
            u"SELECT id, id_nadrzednego, nazwa, kod, opis\r\nFROM regiony\r\n"_qs);
  ASSERT_EQ(S.FieldDefsCollection()->Count(), 1);
  EXPECT_EQ(S.FieldDefsCollection()->GetItem(0)->DisplayLabel(), u"Kwota zł"_qs);
  QByteArray Bytes;
  // Rebuilds the 40 bytes that full.sqb holds as hexadecimal digits. The value wraps at 256: for I
  // = 32 it is 225, written E1, and for I = 39 it is 274, which leaves 18, the closing 12 of the
  // digits.
  for (int I = 0; I < 40; ++I)
    Bytes.append(char(I * 7 + 1));
  EXPECT_EQ(S.ExternalData().ToBytes(), Bytes);
  EXPECT_TRUE(S.GetPivotFlag()) << "a statement read needs a re-run";
}

TEST_F(SQBFile, WriteReadWriteIsAFixedPointAlsoOverAUsedStatement) {
  TSQB Full;
  FillFullStatement(Full);
  const QByteArray First = SavedBytes(Full, Dir);
  const QString Path = Dir.filePath(QStringLiteral("pierwszy.sqb"));
  // The bytes go under a name of their own because SavedBytes below writes its fixed file again
  // while this one is the input.
  WriteFileBytes(Path, First);
  TSQB Fresh;
  Fresh.SetName(QStringLiteral("SQB"));
  Fresh.LoadFromFile(Path);
  EXPECT_EQ(SavedBytes(Fresh, Dir), First);

  // A statement holding other content reads the empty file into the empty statement.
  Fresh.SetIndexInfo(QStringLiteral("kwota=1;"));
  // Fresh holds the full statement and an index text at this point, so whatever the read failed to
  // reset would still be there for the checks below.
  Fresh.LoadFromFile(Golden("empty.sqb"));
  // The title is emptied by hand, so the comparison below says nothing about what the read leaves
  // in it.
  Fresh.SetTitle(QString());
  EXPECT_EQ(Fresh.FieldDefsCollection()->Count(), 0);
  EXPECT_TRUE(Fresh.IndexInfo().isEmpty());
  EXPECT_EQ(Fresh.ExternalData().Size(), 0);
  TSQB Empty;
  Empty.SetName(QStringLiteral("SQB"));
  // From the cleared state the setters bring Empty to the values the empty file is expected to
  // give; a change of those values in empty.sqb has to be repeated here.
  Empty.ClearStored();
  Empty.SetDescryption(QStringLiteral("Zestawienia"));
  Empty.SetUseFilters(true);
  Empty.SetShowFilters(false);
  Empty.SetShowParams(false);
  // The identifier is emptied on both sides, so a difference in it cannot break the comparison of
  // the two texts.
  Empty.SetInternalId(QString());
  Fresh.SetInternalId(QString());
  EXPECT_EQ(StatementText(Fresh), StatementText(Empty));
}

TEST_F(SQBFile, EveryGrammarFormReads) {
  // A header naming another component, a text joined by " +" across lines,
  // raw Windows-1250 letters, "#" codes, one-line "<>" collections and
  // lower-case hexadecimal digits.
  TSQB S;
  // The name is set before the read because the check is that it survives: the header in the file
  // names another component, and the statement must not take that name over.
  S.SetName(QStringLiteral("Statement"));
  S.LoadFromFile(Golden("forms.sqb"));
  EXPECT_EQ(S.Name(), u"Statement"_qs);
  EXPECT_EQ(S.Title(), u"Sprzedaż wg regionów"_qs);
  EXPECT_EQ(S.Descryption(), u"Łódź\r\ndruga"_qs);
  EXPECT_FALSE(S.UseFilters());
  EXPECT_TRUE(S.SQBReadOnly());
  EXPECT_EQ(S.SQBType(), sqtExecute);
  EXPECT_EQ(S.GetSQLText(), u"SELECT 1\r\nFROM t\r\n"_qs);
  EXPECT_EQ(S.PivotCollection()->Count(), 0);
  ASSERT_EQ(S.ViewDimCollection()->Count(), 1);
  EXPECT_EQ(S.ViewDimCollection()->Items(0)->FieldName(), u"k"_qs);
  // The digits a to f are written in lower case in the file, and 0a0b must still give the two
  // bytes 10 and 11.
  EXPECT_EQ(S.ExternalData().ToBytes(), Hex("0a0b"));
  // Written back, the header is the statement's own and the letters are codes.
  const QByteArray Saved = SavedBytes(S, Dir);
  EXPECT_TRUE(Saved.startsWith("object Statement: TSQB\r\n"));
  // Printable ASCII stays in quotes and the other letters stand between the quoted parts as
  // Unicode numbers: ż is 380 and ó is 243. The Windows-1250 byte of ż would be 191, so a writer
  // that puts out code page bytes fails here.
  EXPECT_TRUE(Saved.contains("Title = 'Sprzeda'#380' wg region'#243'w'\r\n"));
}

TEST_F(SQBFile, WhatIsWrittenFollowsTheRules) {
  TSQB S;
  S.SetName(QStringLiteral("SQB"));
  // The statement has only a name; everything else is as at creation. This text is also the
  // reference for the events check at the end.
  const QString Empty = QString::fromLatin1(SavedBytes(S, Dir));
  // No pivot items, view dimensions, field definitions, SQL, title or ExternalData.
  for (const char *Absent : {"PivotCollection", "ViewDimCollection", "FieldDefsCollection", "SQL", "Title",
                             "ExternalData", "CoreID", "SQLInitText", "SQBFilters\r\n  object"}) {
    SCOPED_TRACE(Absent);
    // This is a plain search through the whole file, so "SQL" also rules out longer property names
    // that contain it, and "Title" rules out the word anywhere in the text.
    EXPECT_FALSE(Empty.contains(QLatin1String(Absent)));
  }
  // Not all empty collections are left out: these three are written as "<>", while the pivot, view
  // dimension and field definition collections above disappear when empty.
  for (const char *Present : {"  Params = <>\r\n", "  ParamsHash = <>\r\n", "  Filters = <>\r\n",
                              "  FilterConteners = SQBFilters\r\n", "  ShowParams = False\r\n"}) {
    SCOPED_TRACE(Present);
    EXPECT_TRUE(Empty.contains(QLatin1String(Present)));
  }
  // Events are never written, whatever is assigned.
  S.OnBeforeSave = [](TObject *) {};
  S.OnNeedParamsDialog = [](TObject *) {};
  // Saving now runs the assigned OnBeforeSave handler, which does nothing, so the bytes must equal
  // those saved before any handler was set.
  EXPECT_EQ(QString::fromLatin1(SavedBytes(S, Dir)), Empty);
}

TEST_F(SQBFile, DamagedFilesRaiseNamingTheFileAndChangeNothing) {
  // The damage is done on decoded text and turned back into Windows-1250 bytes for the file, so
  // the replacements can be written as ordinary strings.
  const QString Full = AnsiToWide(FileBytes(Golden("full.sqb")));
  // Most entries change one place of the full file. A pattern that no longer matches leaves a
  // valid file, which loads without an error and so fails the test. In the hexadecimal case 16 of
  // the 80 digits give way to 3, which leaves 67, an odd count.
  struct Case {
    const char *What;
    QByteArray Bytes;
  } Cases[] = {
      {"empty file", QByteArray()},
      {"blanks only", QByteArray("  \r\n\r\n")},
      {"no object text", QByteArray("to nie jest zestawienie")},
      {"cut in the middle", WideToAnsi(Full.left(Full.size() / 2))},
      {"no last end", WideToAnsi(Full.left(Full.lastIndexOf(u"end"_qs)))},
      {"a number for a boolean", WideToAnsi(QString(Full).replace(u"UseFilters = True"_qs, u"UseFilters = 7"_qs))},
      {"an unknown enumeration", WideToAnsi(QString(Full).replace(u"sqtQuery"_qs, u"sqtNothing"_qs))},
      {"odd hexadecimal digits", WideToAnsi(QString(Full).replace(u"E1E8EFF6FD040B12}"_qs, u"E1E}"_qs))},
      {"an object inside", WideToAnsi(QString(Full).replace(u"  Params = <"_qs,
                                                             u"  object X: TSQBStoredParams\r\n  end\r\n  Params = <"_qs))},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.What);
    const QString Path = Dir.filePath(QStringLiteral("uszkodzony.sqb"));
    WriteFileBytes(Path, C.Bytes);
    // Declared before the statement, so it is destroyed after it and the attached pointer stays
    // valid for the statement's whole life.
    TClientDataSet Data;
    TSQB S;
    S.SetName(QStringLiteral("SQB"));
    S.AttachDataSet(&Data);
    // Starts from real content, because an empty statement could not show that a failed read
    // cleared or half filled something.
    S.LoadFromFile(Golden("forms.sqb"));
    // A successful read switches the flag on, so it is switched off here; otherwise a failed read
    // that raised it would go unnoticed.
    S.SetPivotFlag(false);
    const QString Before = StatementText(S);
    const QByteArray External = S.ExternalData().ToBytes();
    // ErrorOf hands back the message of the exception, and "<no error>" when nothing was raised,
    // which cannot contain the path.
    const QString Message = ErrorOf<EReadError>([&] { S.LoadFromFile(Path); });
    EXPECT_TRUE(Message.contains(Path)) << Message.toStdString();
    EXPECT_EQ(StatementText(S), Before);
    EXPECT_EQ(S.ExternalData().ToBytes(), External);
    EXPECT_FALSE(S.GetPivotFlag());
    EXPECT_EQ(S.DataSet(), &Data);
  }
  TSQB S;
  // A file that does not exist raises EFOpenError, not the EReadError of damaged content, so a
  // caller can tell the two apart. The wording is left open; the check is that something was
  // raised.
  EXPECT_NE(ErrorOf<EFOpenError>([&] { S.LoadFromFile(Dir.filePath(QStringLiteral("brak.sqb"))); }),
            u"<no error>"_qs);
}

// A damaged property name lost its value without a word ("Titne": an empty title); the
// statement's read refuses it, naming the property and its line, and keeps the statement.
TEST_F(SQBFile, UnknownPropertiesAreRefusedNamingTheLine) {
  const QString Full = AnsiToWide(FileBytes(Golden("full.sqb")));
  struct Case {
    const char *From, *To, *Error;
  } Cases[] = {
      {"  Title = ", "  Titne = ", "Property SQB.Titne on line 3: TSQB has no such property"},
      {"  SQL.Strings = (", "  SQL.Stringz = (", "Property SQB.SQL.Stringz on line 21: TSQB has no such property"},
      {"      FilterItem.ValueUp = ", "      FilterItem.ValueUpp = ",
       "Property SQB.PivotCollection[0].FilterItem.ValueUpp on line 49: TFilterItem has no such property"},
      {"  UseFilters = True", "  UseFilters = True\r\n  Nieznana = 1", "Property SQB.Nieznana on line 17: TSQB has no such property"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.To);
    // Ends the test when the pattern is gone from full.sqb, with a clearer failure than an
    // undamaged file loading without an error.
    ASSERT_TRUE(Full.contains(QLatin1String(C.From)));
    const QString Path = Dir.filePath(QStringLiteral("nazwa.sqb"));
    // The damaged text goes through WideToAnsi so that the Polish letters around the change still
    // read correctly and the property name is the only thing wrong.
    WriteFileBytes(Path, WideToAnsi(QString(Full).replace(QLatin1String(C.From), QString::fromLatin1(C.To))));
    TSQB S;
    S.SetName(QStringLiteral("SQB"));
    S.LoadFromFile(Golden("forms.sqb"));
    const QString Before = StatementText(S);
    // The whole message is compared, not just a part. Both values go in with one arg call, so a
    // percent sign with a digit in the path is not taken for a place marker.
    EXPECT_EQ(ErrorOf<EReadError>([&] { S.LoadFromFile(Path); }),
              QStringLiteral("Nie można odczytać zestawienia \"%1\": %2").arg(Path, QLatin1String(C.Error)));
    EXPECT_EQ(StatementText(S), Before);
  }
  // Other readers of object text still skip what they do not know.
  TSQB Skipping;
  Skipping.SetName(QStringLiteral("SQB"));
  ObjectTextToComponent(&Skipping, QString(Full).replace(u"  Title = "_qs, u"  Titne = "_qs));
  // The value under the unknown name is dropped, so the title stays as it was at creation, which
  // is empty.
  EXPECT_EQ(Skipping.Title(), QString());
}

TEST_F(SQBFile, SpecialFilesAreRefusedAtOnce) {
  // Each attempt loads into a temporary statement, so nothing carries over from one to the next.
  // The test passes on an empty result, and any text that comes back appears in the failure
  // message.
  EXPECT_EQ(SpecialFiles::CheckRefused([](const QString &Path) { TSQB().LoadFromFile(Path); },
                                       Dir.filePath(QStringLiteral("zestawienie.sqb"))),
            QString());
}

// A statement of noise text written to Path (Big: 80 KB more).
void SaveStatement(const QString &Path, bool Big) {
  TSQB S;
  // The noise goes in as the SQL text, so the size of the saved file follows Big.
  S.SetSQLText(SaveRules::NoiseText(Big));
  S.SaveToFile(Path);
}

} // namespace

// Stands between two unnamed namespaces, so what the macro defines is not local to them;
// SaveStatement can still be named here because it belongs to the same source file.
KELMO_SAVE_RULES_TESTS(StatementFileSaveRules, SaveStatement)

namespace {

// Creation and NewStored give different defaults. Filters and parameters are hidden in a created
// statement and shown in a new one, and the title and description differ too, so the two sets must
// be changed separately.
TEST(SQB, DefaultsAtCreationNewAndClear) {
  TSQB Created;
  EXPECT_TRUE(Created.Title().isEmpty());
  EXPECT_EQ(Created.Descryption(), u"Zestawienia"_qs);
  EXPECT_EQ(Created.GetStored_Type(), 201);
  EXPECT_TRUE(Created.UseFilters());
  EXPECT_TRUE(Created.UseDefaultDataBase());
  EXPECT_FALSE(Created.ShowFilters());
  EXPECT_FALSE(Created.ShowParams());
  EXPECT_FALSE(Created.SQBReadOnly());
  EXPECT_FALSE(Created.GetPivotFlag());

  TSQB New;
  // Filled first, so that the zero counts below prove that NewStored removes content and does not
  // merely leave an empty statement empty.
  FillFullStatement(New);
  New.NewStored();
  EXPECT_EQ(New.Title(), u"Nowe zestawienie SQB"_qs);
  EXPECT_EQ(New.Descryption(), u"Zestawienie SQB"_qs);
  EXPECT_TRUE(New.ShowFilters());
  EXPECT_TRUE(New.ShowParams());
  // Only the opening brace is checked, because the rest of the identifier is not fixed.
  EXPECT_TRUE(New.InternalId().startsWith(u'{'));
  EXPECT_EQ(New.GetSQL()->Count(), 0);
  // Counts are not negative, so a sum of 0 means that each of the collections is empty.
  EXPECT_EQ(New.Params()->Count() + New.ParamsHash()->Count() + New.Filters()->Count(), 0);
  EXPECT_EQ(New.PivotCollection()->Count() + New.ViewDimCollection()->Count(), 0);
  EXPECT_EQ(New.FieldDefsCollection()->Count(), 0);
  EXPECT_EQ(New.ExternalData().Size(), 40) << "the bytes go only when a text is read";
}

TEST(SQB, HooksFireAroundSavingAndReading) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("a.sqb"));
  QStringList Log;
  TSQB S;
  S.OnBeforeSave = [&](TObject *) { Log << QStringLiteral("before save"); };
  S.OnAfterLoad = [&](TObject *Sender) {
    Log << QStringLiteral("after load");
    EXPECT_EQ(Sender, &S);
  };
  S.SetTitle(QStringLiteral("T"));
  S.SaveToFile(Path);
  S.LoadFromFile(Path);
  // The exact list also shows that each handler ran once, that setting the title called neither,
  // and that reading did not call the save handler.
  EXPECT_EQ(Log, QStringList({u"before save"_qs, u"after load"_qs}));
}

TEST(SQB, AssignCopiesAStatementAndFlagsAChangedSQL) {
  TSQB Source;
  FillFullStatement(Source);
  TSQB Target;
  Target.Assign(&Source);
  // The target had no SQL, so the copied text is a change and asks for a re-run.
  EXPECT_TRUE(Target.GetPivotFlag());
  EXPECT_EQ(Target.Title(), Source.Title());
  EXPECT_EQ(Target.GetSQLText(), Source.GetSQLText());
  EXPECT_EQ(Target.Params()->Count(), 1);
  EXPECT_EQ(Target.ParamsHash()->Count(), 1);
  EXPECT_EQ(Target.Filters()->Items(0)->NestedFilters()->Count(), 2);
  EXPECT_EQ(Target.ViewDimCollection()->Count(), 3);
  EXPECT_EQ(Target.PivotCollection()->Count(), 2);
  EXPECT_EQ(Target.FieldDefsCollection()->Count(), 1);
  EXPECT_EQ(Target.ExternalData().ToBytes(), Source.ExternalData().ToBytes());

  // The same SQL again leaves the flag off; another class changes nothing.
  Target.SetPivotFlag(false);
  Target.Assign(&Source);
  EXPECT_FALSE(Target.GetPivotFlag());
  TDataSetPropsContainer Other;
  const QString Before = StatementText(Target);
  // A source of another class is passed over quietly: no exception and no partial copy, which the
  // unchanged text shows.
  Target.Assign(&Other);
  EXPECT_EQ(StatementText(Target), Before);
}

TEST(SQB, SQLByKindAndTheReRunFlag) {
  TSQB S;
  // The last two entries set the same text twice: the first time it replaces "SELECT 1" and
  // notifies, the second time nothing changes and the flag stays off.
  struct Case {
    int Kind;
    const char *Text;
    bool Notifies;
  } Cases[] = {{sqkInit, "SET @a = 1", true}, {sqkFinal, "DO 1", true}, {sqkMain, "SELECT 1", true},
               {7, "SELECT 2", true}, {7, "SELECT 2", false}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Text);
    // Reset in each turn, or the flag left by the entry before would hide a setter that does not
    // notify.
    S.SetPivotFlag(false);
    S.SetSQLLines(C.Kind, TStringList(QStringList{QString::fromLatin1(C.Text)}));
    // The lines come back joined with a line end after the last one too, so one line without an
    // end is read as that line plus CR LF.
    EXPECT_EQ(S.GetSQLTextByKind(C.Kind), QString::fromLatin1(C.Text) + u"\r\n"_qs);
    EXPECT_EQ(S.GetPivotFlag(), C.Notifies);
  }
  // Kind 7 landed in the main SQL: its text replaced the "SELECT 1" written under sqkMain.
  EXPECT_EQ(S.GetSQLText(), u"SELECT 2\r\n"_qs);
  S.SetPivotFlag(false);
  S.SetSQLText(QStringLiteral("SELECT 3"));
  EXPECT_FALSE(S.GetPivotFlag()) << "the text setter does not notify";
  S.ChangeSQLText(QStringLiteral("SELECT 4"));
  EXPECT_TRUE(S.GetPivotFlag());
}

TEST(SQB, PivotFlagFollowsThePivotItemsOnlyWithADefinition) {
  TSQB S;
  S.PivotCollection()->SetPivotChanged(true);
  EXPECT_FALSE(S.HasPivotDefinition());
  EXPECT_FALSE(S.GetPivotFlag()) << "without a definition the pivot items' flag does not count";
  // One view dimension is enough to count as a definition. The flag set on the pivot items
  // beforehand was kept all along and becomes visible now.
  S.ViewDimCollection()->Add();
  EXPECT_TRUE(S.HasPivotDefinition());
  EXPECT_TRUE(S.GetPivotFlag());
  // Setting the flag works through to the pivot items in both directions. If it left their own
  // mark in place, the statement would still report a needed re-run after being told otherwise.
  S.SetPivotFlag(false);
  EXPECT_FALSE(S.PivotCollection()->PivotChanged());
  EXPECT_FALSE(S.GetPivotFlag());
  S.SetPivotFlag(true);
  EXPECT_TRUE(S.PivotCollection()->PivotChanged());
}

TEST(SQB, DocumentFileNames) {
  TSQB S;
  EXPECT_EQ(S.GetDefaultExt(), u".SQB"_qs);
  // Only the last extension counts, in any letter case and with its dot: "sqb" is a bare name
  // without an extension, and "a.sqb.bak" ends in another one.
  struct Case {
    const char *Name;
    bool Is;
  } Cases[] = {{"a.sqb", true}, {"A.SqB", true}, {"/x/y.SQB", true}, {"a.sqd", false}, {"sqb", false},
               {"a.sqb.bak", false}};
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(S.IsDocumentFile(QString::fromLatin1(C.Name)), C.Is);
  }
}

TEST(SQB, FilterContainerSetterCopiesFiltersOfAnotherOnly) {
  TSQB S;
  S.Filters()->Add()->SetFieldName(QStringLiteral("a"));
  // Neither null nor the statement's own container may touch the filters. For its own container
  // this matters because a copy that first empties the target would empty its source as well.
  S.SetFilterConteners(nullptr);
  S.SetFilterConteners(S.FilterConteners());
  EXPECT_EQ(S.Filters()->Count(), 1);
  TFilterConteners Other;
  Other.Filters()->Add()->SetFieldName(QStringLiteral("b"));
  Other.Filters()->Add()->SetFieldName(QStringLiteral("c"));
  S.SetFilterConteners(&Other);
  // The filters are replaced, not added to: one existing plus two copied would make three.
  ASSERT_EQ(S.Filters()->Count(), 2);
  EXPECT_EQ(S.Filters()->Items(1)->FieldName(), u"c"_qs);
  // The container keeps its own name after the copy. Files refer to it by that name, as in
  // "FilterConteners = SQBFilters".
  EXPECT_EQ(S.FilterConteners()->Name(), u"SQBFilters"_qs);
  // Both parameter lists live in child objects of the same class, so the name alone tells them
  // apart; the accessors must return the lists of the right child.
  EXPECT_EQ(S.Params(), S.findChild<TSQBStoredParams *>(u"SQBParams"_qs)->Params());
  EXPECT_EQ(S.ParamsHash(), S.findChild<TSQBStoredParams *>(u"SQBParamsHash"_qs)->Params());
}

// A pivot item of the older column definitions.
struct PivotRow {
  const char *Field;
  TJDimGroup Group;
  bool Dimension;
  bool Include;
  // Names separated by line feeds, the form in which TStringList takes its text; an empty string
  // means that the item has no composite members.
  const char *Members;
};

// What a view dimension made by the upgrade holds.
struct ViewRow {
  const char *Field;
  TViewDimPane Pane;
  bool Include;
  // Names joined with commas in the order of the composite's items, to match the joined list built
  // in the test.
  const char *Composite;
};

TEST(SQB, UpgradeViewDimsBuildsViewDimensionsFromFormat70) {
  // The rows cover the pane groups, a sum, and the items that get no view dimension. "kwota" is in
  // the row group but is not a dimension, so it must become a sum; "pole" is left out for its
  // field group, "pominiety" and "id_produktu" because they are not included.
  const PivotRow Pivots[] = {
      {"region", jdgRow, true, true, ""},       {"rok", jdgCol, true, true, ""},
      {"klient", jdgPage, true, true, ""},      {"stan", jdgNone, true, true, ""},
      {"kwota", jdgRow, false, true, ""},       {"pole", jdgField, true, true, ""},
      {"pominiety", jdgRow, true, false, ""},   {"produkt", jdgRow, true, true, "id_produktu\nkategoria"},
      {"id_produktu", jdgRow, true, false, ""},
  };
  // Six of the nine pivot items remain, in their order. The page item "klient" and the item
  // without a group, "stan", both go to the row pane but switched off.
  const ViewRow Expected[] = {
      {"region", dvpRow, true, ""},  {"rok", dvpCol, true, ""},   {"klient", dvpRow, false, ""},
      {"stan", dvpRow, false, ""},   {"kwota", dvpSum, true, ""}, {"produkt", dvpRow, true, "id_produktu,kategoria"},
  };
  TSQB S;
  for (const PivotRow &P : Pivots) {
    TDimItem *Item = S.PivotCollection()->Add();
    Item->SetFieldName(QString::fromLatin1(P.Field));
    Item->SetDimGroup(P.Group);
    Item->SetDimention(P.Dimension);
    Item->SetInclude(P.Include);
    // The label is the field name in capitals, so the expected display name can be worked out
    // without another column in the tables.
    Item->SetDisplayLabel(QString::fromLatin1(P.Field).toUpper());
    TStringList Members;
    if (*P.Members)
      Members.SetText(QString::fromLatin1(P.Members));
    Item->SetSimpleCompositeMembers(Members);
  }
  // Any version but exactly "7.0" changes nothing.
  for (const char *Version : {"", "7", "7.0 ", "7.01", "8.0"}) {
    SCOPED_TRACE(Version);
    S.SetVersion(QString::fromLatin1(Version));
    // These calls leave the collection empty, so the same statement can go on to the real upgrade
    // afterwards.
    S.UpgradeViewDims();
    EXPECT_EQ(S.ViewDimCollection()->Count(), 0);
  }
  S.SetVersion(QStringLiteral("7.0"));
  S.UpgradeViewDims();
  // A fatal check, because the loop below uses the collection's index to read Expected and would
  // run past its end if there were more items.
  ASSERT_EQ(S.ViewDimCollection()->Count(), int(std::size(Expected)));
  for (int I = 0; I < S.ViewDimCollection()->Count(); ++I) {
    const ViewRow &E = Expected[I];
    SCOPED_TRACE(E.Field);
    const TViewDimItem *V = S.ViewDimCollection()->Items(I);
    EXPECT_EQ(V->FieldName(), QString::fromLatin1(E.Field));
    EXPECT_EQ(V->StoredDisplayName(), QString::fromLatin1(E.Field).toUpper());
    EXPECT_EQ(V->ViewDimPane(), E.Pane);
    EXPECT_EQ(V->Include(), E.Include);
    QStringList Parts;
    for (int C = 0; C < V->Composite()->Count(); ++C)
      Parts << V->Composite()->Items(C)->FieldName();
    EXPECT_EQ(Parts.join(u','), QString::fromLatin1(E.Composite));
  }
  // Then the pivot items follow: excluded page items, the composite's members included.
  EXPECT_FALSE(S.PivotCollection()->FindByFieldNameAs(u"klient"_qs)->Include());
  // "id_produktu" came in switched off and is on now as a member of the composite of "produkt".
  // "pominiety" was off as well but belongs to no composite, so it stays off.
  EXPECT_TRUE(S.PivotCollection()->FindByFieldNameAs(u"id_produktu"_qs)->Include());
  EXPECT_FALSE(S.PivotCollection()->FindByFieldNameAs(u"pominiety"_qs)->Include());
}

TEST(SQB, UpgradeViewDimsKeepsExistingViewDimensions) {
  TSQB S;
  S.SetVersion(QStringLiteral("7.0"));
  TDimItem *Kept = S.PivotCollection()->Add();
  Kept->SetFieldName(QStringLiteral("a"));
  TDimItem *Member = S.PivotCollection()->Add();
  Member->SetFieldName(QStringLiteral("m"));
  Member->SetInclude(false);
  // With view dimensions already present the upgrade builds no new ones, as the count of 2 shows;
  // it only brings the two collections into agreement.
  TViewDimItem *Off = S.ViewDimCollection()->Add();
  Off->SetFieldName(QStringLiteral("a"));
  Off->SetInclude(false);
  Off->Composite()->Add()->SetFieldName(QStringLiteral("m"));
  TViewDimItem *Orphan = S.ViewDimCollection()->Add();
  Orphan->SetFieldName(QStringLiteral("brak"));
  // Switched on explicitly, so that the upgrade turning it off can be seen.
  Orphan->SetInclude(true);
  S.UpgradeViewDims();
  EXPECT_EQ(S.ViewDimCollection()->Count(), 2);
  EXPECT_FALSE(Kept->Include());
  // The member is switched on although the view dimension that lists it is itself off, so being in
  // a composite is enough.
  EXPECT_TRUE(Member->Include());
  EXPECT_FALSE(Orphan->Include()) << "no pivot item of its name";
}

TEST(SQB2Persist, AssignFromSQBMakesDefinitionsAndSums) {
  TSQB S;
  S.SetTitle(QStringLiteral("Kwoty"));
  S.SetSQLText(QStringLiteral("SELECT a, b FROM t"));
  S.Params()->AddParam()->SetName(QStringLiteral("p"));
  S.Filters()->Add()->SetFieldName(QStringLiteral("a"));
  S.ViewDimCollection()->Add()->SetFieldName(QStringLiteral("a"));
  // One table feeds the presentation fields and later serves as the expected field definitions,
  // with the two rows differing in each column so that a swapped or fixed value shows.
  struct FieldRow {
    const char *Name;
    TAlignment Alignment;
    const char *Label;
    const char *Format;
    int Width;
    bool ReadOnly;
    bool Visible;
  } Fields[] = {{"a", taRightJustify, "Kwota", "0.00", 12, true, true}, {"b", taCenter, "Opis", "", 30, false, false}};
  for (const FieldRow &F : Fields) {
    TFieldPropsItem *Item = S.Fields()->Add();
    Item->SetFieldName(QString::fromLatin1(F.Name));
    // Add has already counted the new item, so Count less one is its own position: 0 for "a" and 1
    // for "b".
    Item->SetFieldIndex(S.Fields()->Count() - 1);
    Item->SetAlignment(F.Alignment);
    Item->SetDisplayLabel(QString::fromLatin1(F.Label));
    Item->SetDisplayFormat(QString::fromLatin1(F.Format));
    Item->SetDisplayWidth(F.Width);
    Item->SetReadOnly(F.ReadOnly);
    Item->SetVisible(F.Visible);
  }
  auto *Sum = static_cast<TAggFieldPropsItem *>(S.AggFields()->Add());
  Sum->SetFieldName(QStringLiteral("SUMa"));
  Sum->SetLinkedFieldName(QStringLiteral("a"));
  Sum->SetAggExpression(QStringLiteral("SUM(a)"));
  Sum->SetDisplayFormat(QStringLiteral("#,##0.00"));
  // Linked to a field that does not exist; it must not produce a definition of its own, so the
  // count below stays at 2.
  static_cast<TAggFieldPropsItem *>(S.AggFields()->Add())->SetLinkedFieldName(QStringLiteral("brak"));
  S.AggFields()->Add(); // no linked field: skipped

  TSQB2Persist Doc;
  Doc.AssignFromSQB(&S);
  EXPECT_EQ(Doc.Properties()->Title, u"Kwoty"_qs);
  EXPECT_EQ(Doc.Properties()->GetSQLText(), S.GetSQLText());
  EXPECT_EQ(Doc.Params()->Count(), 1);
  EXPECT_EQ(Doc.FilterConteners()->Filters()->Count(), 1);
  EXPECT_EQ(Doc.ViewDimCollection()->Count(), 1);
  ASSERT_EQ(Doc.FieldDefsCollection()->Count(), 2);
  for (int I = 0; I < 2; ++I) {
    const FieldRow &F = Fields[I];
    SCOPED_TRACE(F.Name);
    const TFieldDefsItem *Def = Doc.FieldDefsCollection()->GetItem(I);
    EXPECT_EQ(Def->FieldName(), QString::fromLatin1(F.Name));
    EXPECT_EQ(Def->Alignment(), F.Alignment);
    EXPECT_EQ(Def->DisplayLabel(), QString::fromLatin1(F.Label));
    EXPECT_EQ(Def->DisplayWidth(), F.Width);
    EXPECT_EQ(Def->ReadOnly(), F.ReadOnly);
    EXPECT_EQ(Def->Visible(), F.Visible);
    // Only "a" has an aggregate linked to it, so only the first definition has its summary
    // switched on.
    EXPECT_EQ(Def->SummaryOptions()->AggActive(), I == 0);
  }
  const TFieldDefsSummaryOptions *Summary = Doc.FieldDefsCollection()->GetItem(0)->SummaryOptions();
  EXPECT_EQ(Summary->AggExpression(), u"SUM(a)"_qs);
  // The source sets one expression and one format and no kind. The footer, group footer and group
  // kinds and both formats all have to come from that single aggregate.
  EXPECT_EQ(Summary->FooterKind(), jskSum);
  EXPECT_EQ(Summary->GroupFooterKind(), jskSum);
  EXPECT_EQ(Summary->GroupKind(), jskSum);
  EXPECT_EQ(Summary->FooterFormat(), u"#,##0.00"_qs);
  EXPECT_EQ(Summary->GroupFormat(), u"#,##0.00"_qs);

  // Field definitions of the statement win over its presentation.
  TFieldDefsItem *Own = S.FieldDefsCollection()->Add();
  Own->SetFieldName(QStringLiteral("x"));
  Doc.AssignFromSQB(&S);
  // Doc still held the two definitions of the first call, so a count of 1 shows that they were
  // replaced and that the presentation fields were not added beside the statement's own.
  ASSERT_EQ(Doc.FieldDefsCollection()->Count(), 1);
  EXPECT_EQ(Doc.FieldDefsCollection()->GetItem(0)->FieldName(), u"x"_qs);
}

TEST(SQB2Persist, ClearAssignAndWhatIsStored) {
  TSQB2Persist Doc;
  // Every part gets some content first, so that both the copy and the later clearing have
  // something to show.
  Doc.Properties()->SetSQLText(QStringLiteral("SELECT 1"));
  Doc.Params()->AddParam();
  Doc.FilterConteners()->Filters()->Add();
  Doc.ViewDimCollection()->Add();
  Doc.InitFinalSQL()->Add()->TableName = QStringLiteral("t");
  Doc.TempTables()->Add()->TableName = QStringLiteral("u");
  Doc.FieldDefsCollection()->Add()->SetFieldName(QStringLiteral("a"));
  // Whether these three are written depends on their content: they are stored while filled, and
  // the same check after ClearDefinition expects the opposite.
  for (const char *Name : {"ViewDimCollection", "InitFinalSQL", "TempTables"}) {
    SCOPED_TRACE(Name);
    EXPECT_TRUE(IsStoredProperty(&Doc, Name));
  }
  TSQB2Persist Copy;
  Copy.Assign(&Doc);
  EXPECT_EQ(Copy.InitFinalSQL()->Items(0)->TableName, u"t"_qs);
  EXPECT_EQ(Copy.TempTables()->Count(), 1);
  EXPECT_EQ(Copy.ViewDimCollection()->Count(), 1);
  EXPECT_EQ(Copy.FilterConteners()->Filters()->Count(), 1);
  EXPECT_EQ(Copy.Properties()->GetSQLText(), u"SELECT 1\r\n"_qs);
  TDataSetPropsContainer Other;
  Copy.Assign(&Other);
  EXPECT_EQ(Copy.TempTables()->Count(), 1) << "another class changes nothing";

  Doc.ClearDefinition();
  EXPECT_TRUE(Doc.Properties()->GetSQLText().isEmpty());
  // Unlike the rest, the identifier is not left empty by clearing.
  EXPECT_FALSE(Doc.Properties()->InternalId.isEmpty());
  EXPECT_EQ(Doc.Params()->Count() + Doc.FilterConteners()->Filters()->Count() + Doc.ViewDimCollection()->Count() +
                Doc.InitFinalSQL()->Count() + Doc.TempTables()->Count() + Doc.FieldDefsCollection()->Count(),
            0);
  for (const char *Name : {"ViewDimCollection", "InitFinalSQL", "TempTables"}) {
    SCOPED_TRACE(Name);
    EXPECT_FALSE(IsStoredProperty(&Doc, Name));
  }
  // Without a shell, closing frees what there is and raises nothing.
  Doc.Close();
  // Close must leave the document object itself alive: it stands on the stack, is still asked for
  // its adapter here and is destroyed at the end of the test.
  EXPECT_EQ(Doc.Adapter(), nullptr);
}

} // namespace
