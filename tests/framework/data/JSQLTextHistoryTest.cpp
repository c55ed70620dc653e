// The SQL history: Current brought into the list, scripts split into entries,
// the document operations and a round trip through a ".sqh" file, damaged and
// missing files, and a save that cannot be written.

#include "ErrorOf.h"
#include "SpecialFiles.h"

#include "framework/data/JSQLTextHistory.h"
#include "platform/rtl/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Holds text and kind by value, so a list taken before a load can be compared with the list after
// it. The defaulted operator== compares both members, and comparing two vectors of entries relies
// on it.
struct TEntry {
  QString Text;
  TJSQLType Kind;
  bool operator==(const TEntry &) const = default;
};

// Reads the list through SQLTextCollection() and not through GetSQLText(), because that call adds
// an entry to an empty history. An empty result therefore means that the history has no entries.
std::vector<TEntry> Entries(const TSQLTextHistory &H) {
  std::vector<TEntry> R;
  for (int I = 0; I < H.SQLTextCollection()->Count(); ++I) {
    const TSQLTextItem *Item = H.SQLTextCollection()->GetItem(I);
    R.push_back({Item->GetText(), Item->SQLType()});
  }
  return R;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TEntry.
void PrintTo(const TEntry &E, std::ostream *Out) { *Out << E.Text.toStdString() << " / " << int(E.Kind); }

TEST(SQLTextHistory, CurrentIsBroughtIntoTheList) {
  {
    TSQLTextHistory H;
    // Current() has to be checked before GetSQLText() is called: the read adds the missing entry
    // and moves the index from -1 to 0.
    EXPECT_EQ(H.Current(), -1);
    EXPECT_EQ(H.GetSQLText(), QString());
    EXPECT_EQ(H.SQLTextCollection()->Count(), 1) << "reading an empty history adds an entry";
    EXPECT_EQ(H.Current(), 0);
  }
  const struct {
    const char *Name;
    int Current;
    int Expected;
  } Cases[] = {{"inside", 2, 2}, {"first", 0, 0}, {"past the end", 3, 0}, {"before the start", -1, 0}, {"far", 99, 0}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    TSQLTextHistory H;
    // Three entries make 0 to 2 the valid indexes, so 3 is the first one past the end.
    H.LoadFromText(u"SELECT 1; SELECT 2; SELECT 3;"_qs);
    EXPECT_EQ(H.Current(), 0);
    H.SetCurrent(C.Current);
    EXPECT_EQ(H.GetSQL()->Text(), QStringLiteral("SELECT %1\r\n").arg(C.Expected + 1));
    EXPECT_EQ(H.Current(), C.Expected);
    // After the read above the index is already in range, so it is set again to let the write
    // start from the same index.
    H.SetCurrent(C.Current);
    H.SetSQLText(u"SELECT 'nowy'"_qs);
    EXPECT_EQ(H.Current(), C.Expected);
    EXPECT_EQ(H.SQLTextCollection()->GetItem(C.Expected)->GetText(), u"SELECT 'nowy'\r\n"_qs);
    EXPECT_EQ(H.SQLTextCollection()->Count(), 3);
  }
}

TEST(SQLTextHistory, EveryKindIsTheCurrentEntry) {
  TSQLTextHistory H;
  H.LoadFromText(u"SELECT 1;\nSELECT 2;"_qs);
  // Entry 1 is made current so that entry 0 can show at the end that no kind wrote to another
  // place.
  H.SetCurrent(1);
  for (int Kind : {0, 1, 2, 3, -1}) {
    SCOPED_TRACE(Kind);
    const QString Text = QStringLiteral("SELECT %1").arg(Kind);
    H.SetSQLTextByKind(Text, Kind);
    EXPECT_EQ(H.GetSQLTextByKind(Kind), Text + u"\r\n"_qs);
    // This compares the returned pointers, not texts: a kind has no list of its own, it leads to
    // the lines of the current entry.
    EXPECT_EQ(H.GetSQLLines(Kind), H.GetSQL());
    TStringList Lines;
    Lines.Add(Text);
    Lines.Add(u"FROM t"_qs);
    H.SetSQLLines(Kind, Lines);
    // Setting lines replaces the whole text, and each line, the last one included, ends with CR
    // LF.
    EXPECT_EQ(H.GetSQLText(), Text + u"\r\nFROM t\r\n"_qs);
    H.SetSQL(Lines);
    EXPECT_TRUE(H.GetSQL()->Equals(Lines));
  }
  EXPECT_EQ(H.SQLTextCollection()->GetItem(0)->GetText(), u"SELECT 1\r\n"_qs);
}

TEST(SQLTextHistory, ScriptsAddOneEntryPerStatement) {
  TSQLTextHistory H;
  // The semicolons in the literal and in the comment do not split. The comment stays with the
  // statement after it, its LF becomes CR LF, the blank before the closing semicolon goes, and the
  // empty statements at the end add no entries.
  H.AddScript(u"SELECT 'a;b' FROM t; -- koniec;\nUPDATE t SET a = 1 ;\r\n\r\n;;  "_qs);
  H.AddScript(u"show tables"_qs);
  const std::vector<TEntry> Want = {{u"SELECT 'a;b' FROM t\r\n"_qs, sqlQuery},
                                    {u"-- koniec;\r\nUPDATE t SET a = 1\r\n"_qs, sqlExecute},
                                    {u"show tables\r\n"_qs, sqlMetaQuery}};
  EXPECT_EQ(Entries(H), Want);
  EXPECT_EQ(H.Current(), 0);
  H.AddScript(QString());
  EXPECT_EQ(Entries(H).size(), 3u);
  // LoadFromText replaces the entries where AddScript appends, so the three from above are gone.
  H.LoadFromText(u"INSERT INTO t VALUES (1)"_qs);
  EXPECT_EQ(Entries(H), std::vector<TEntry>({{u"INSERT INTO t VALUES (1)\r\n"_qs, sqlExecute}}));
  H.NewDocument();
  EXPECT_TRUE(Entries(H).empty());
}

TEST(SQLTextHistory, DocumentFilesEndInSqh) {
  TSQLTextHistory H;
  EXPECT_EQ(H.GetDefaultExt(), u".sqh"_qs);
  // Only the last extension counts, in any letter case, and its dot is needed: h.sqh.bak and a
  // bare sqh both give false.
  const struct {
    const char *Name;
    bool Is;
  } Cases[] = {{"historia.sqh", true}, {"HISTORIA.SQH", true}, {"/tmp/a.b/h.Sqh", true}, {"h.sqb", false},
               {"sqh", false},         {"h.sqh.bak", false},   {"h.", false},             {"", false}};
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(H.IsDocumentFile(QString::fromLatin1(C.Name)), C.Is);
  }
}

// Three entries with Polish letters, quotes and line breaks; the third current.
void FillHistory(TSQLTextHistory &H) {
  // The damaged-file cases search the saved bytes for sqlExecute and the quoted SHOW TABLES.
  // Changing these statements can leave those cases with nothing to damage.
  H.LoadFromText(u"SELECT 'Łódź' AS \"miasto\" FROM t;\nUPDATE t\nSET a = 'ż''x'\nWHERE id = 5;\nSHOW TABLES"_qs);
  // Loading leaves Current at 0, so only a different index shows that it is really saved.
  H.SetCurrent(2);
}

TEST(SQLTextHistory, RoundTripsThroughAFile) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Path = Dir.filePath(u"historia.sqh"_qs);
  TSQLTextHistory H;
  FillHistory(H);
  H.SaveToFile(Path);

  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QByteArray Bytes = F.readAll();
  EXPECT_TRUE(Bytes.startsWith("object TSQLTextHistory")) << Bytes.constData();
  EXPECT_TRUE(Bytes.contains("\r\n  Current = 2\r\nend\r\n")) << Bytes.constData();

  TSQLTextHistory Loaded;
  // One entry is already there, so a load that appended would end with four entries and not three.
  Loaded.AddScript(u"SELECT 'było'"_qs);
  Loaded.LoadFromFile(Path);
  EXPECT_EQ(Entries(Loaded), Entries(H));
  EXPECT_EQ(Loaded.Current(), 2);
  EXPECT_EQ(Loaded.GetSQLText(), u"SHOW TABLES\r\n"_qs);

  // The state text is the same object text: a profile round trip.
  TSQLTextHistory Profiled;
  Profiled.SetStoredText(H.GetStoredText());
  EXPECT_EQ(Entries(Profiled), Entries(H));
  EXPECT_EQ(Profiled.Current(), 2);
}

TEST(SQLTextHistory, AFileThatDoesNotReadChangesNothing) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Good = Dir.filePath(u"dobra.sqh"_qs);
  TSQLTextHistory Source;
  FillHistory(Source);
  Source.SaveToFile(Good);
  QFile G(Good);
  ASSERT_TRUE(G.open(QIODevice::ReadOnly));
  const QByteArray Saved = G.readAll();
  G.close();

  // QByteArray::replace changes the array it is called on, so each damaged version starts from its
  // own copy of Saved.
  const struct {
    const char *Name;
    QByteArray Bytes;
  } Cases[] = {
      {"cut short", Saved.left(Saved.size() / 2)},
      {"a text that is no string", QByteArray(Saved).replace("'SHOW TABLES'", "SHOW TABLES")},
      {"unknown kind", QByteArray(Saved).replace("sqlExecute", "sqlNothing")},
      {"no object text", "SELECT 1;\r\nSELECT 2;\r\n"},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Path = Dir.filePath(u"zla.sqh"_qs);
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(C.Bytes);
    // Closing writes out what QFile still buffers, so the load below meets the complete bytes.
    F.close();
    TSQLTextHistory H;
    H.LoadFromText(u"SELECT 'zostaje'; SELECT 2"_qs);
    // Index 1 differs from the 0 of a fresh load and from the 2 in the saved file, so a
    // half-applied load would show.
    H.SetCurrent(1);
    const std::vector<TEntry> Before = Entries(H);
    const QString Message = ErrorOf<EReadError>([&] { H.LoadFromFile(Path); });
    EXPECT_TRUE(Message.contains(Path)) << Message.toStdString();
    EXPECT_EQ(Entries(H), Before);
    EXPECT_EQ(H.Current(), 1);
  }

  TSQLTextHistory H;
  H.AddScript(u"SELECT 1"_qs);
  const QString Missing = Dir.filePath(u"brak.sqh"_qs);
  // A file that cannot be opened raises EFOpenError, while unreadable contents raise EReadError;
  // both messages name the path.
  EXPECT_TRUE(ErrorOf<EFOpenError>([&] { H.LoadFromFile(Missing); }).contains(Missing));
  EXPECT_EQ(Entries(H).size(), 1u);

  // An empty file is an empty history.
  const QString Empty = Dir.filePath(u"pusta.sqh"_qs);
  QFile E(Empty);
  ASSERT_TRUE(E.open(QIODevice::WriteOnly));
  E.close();
  H.LoadFromFile(Empty);
  EXPECT_TRUE(Entries(H).empty());
}

TEST(SQLTextHistory, ASaveReplacesTheWholeFile) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString Path = Dir.filePath(u"historia.sqh"_qs);
  TSQLTextHistory Long;
  FillHistory(Long);
  // The fourth entry makes this file longer than the next one saved to the same path, so a save
  // that did not cut off the old end would be noticed.
  Long.AddScript(u"SELECT '中文', 'ąę' FROM dluga_nazwa_tabeli"_qs);
  Long.SaveToFile(Path);
  TSQLTextHistory Short;
  Short.AddScript(u"SELECT 1"_qs);
  Short.SaveToFile(Path);
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList({u"historia.sqh"_qs})) << "nothing left beside it";
  TSQLTextHistory Loaded;
  Loaded.LoadFromFile(Path);
  EXPECT_EQ(Entries(Loaded), Entries(Short));
  Loaded.LoadFromFile(Path);
  Long.SaveToFile(Path);
  Loaded.LoadFromFile(Path);
  EXPECT_EQ(Entries(Loaded), Entries(Long)) << "characters beyond the code page survive";

  // The directory brak does not exist, so the file cannot be created there.
  const QString Elsewhere = Dir.filePath(u"brak/historia.sqh"_qs);
  EXPECT_TRUE(ErrorOf<EStreamIOError>([&] { Short.SaveToFile(Elsewhere); }).contains(Elsewhere));
}

} // namespace

TEST(SQLTextHistory, SpecialFilesAreRefusedAtOnce) {
  QTemporaryDir Dir;
  // The loader makes a new history for each call, so no attempt starts with entries left by
  // another.
  EXPECT_EQ(SpecialFiles::CheckRefused([](const QString &P) { TSQLTextHistory().LoadFromFile(P); },
                                       Dir.filePath(u"historia.sqh"_qs)),
            QString());
}
