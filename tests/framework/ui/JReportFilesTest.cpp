// Report files found in a program folder made for each case, the temporary working folder
// and the folder history in a settings store of the test's own.

#include "framework/core/CoreTestSupport.h"
#include "framework/ui/ReportFilesTestSupport.h"
#include "FileSizeLimit.h"
#include "TempBase.h"

#include "framework/core/JStartup.h"
#include "framework/core/JSysInfo.h"
#include "framework/data/JDBIntf.h"
#include "framework/ui/JReportFiles.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Scope.h"
#include "platform/rtl/SettingsStore.h"
#include "platform/rtl/StringList.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// Looks up report files by name in folders filled for the case, and checks the path returned, the
// messages shown and the files left on disk. The two lookup tables make a new program folder for
// each row, while the tests of delivered templates use the fixture's own. Messages go to a
// recording GUI object shared by the rows, so it is emptied before each row's lookup. The later
// tests need no fixture: they cover temporary subfolders under a private base, path helpers with a
// replaceable list of drives, and the folder history from start-up to shutdown.
struct TLocateCase {
  const char *Name;          // as the caller passes it
  QStringList Files;         // relative to the program folder
  bool RegisterUse;
  bool ReportMissing;
  const char *Expected;      // relative path returned
  const char *Message;       // the one message shown, or nullptr
};

class ReportFiles : public ::testing::Test {
protected:
  TReportProgramFolder Program;
  // Declared before GuiScope, which takes it at construction; members are initialised in the order
  // they are declared.
  std::shared_ptr<TRecordingGuiSupport> Gui = std::make_shared<TRecordingGuiSupport>();
  TServiceScope<IGuiSupport> GuiScope{GuiSupport, Gui};
  TServiceScope<IConnectSupport> NoDatabase{ConnectSupport, nullptr};
};

} // namespace

TEST_F(ReportFiles, LocateByKindPlaceAndRegisterUse) {
  // Expected is a path even when nothing is found: "gone.fr3" gives the program folder plus that
  // name. Where a file is found or copied, the spelling on disk wins: asked for "N.fr3" with
  // "New/n.FR3" delivered, the lookup answers "Reports/n.FR3".
  const TLocateCase Cases[] = {
      // The folder part is never looked at; PL and QX come before the general folder.
      {"C:\\Other\\DBReport_.fr3", {"Reports/QX/DBReport_.fr3", "Reports/DBReport_.fr3"}, false, true,
       "Reports/QX/DBReport_.fr3", nullptr},
      {"elsewhere/DBReport_.fr3", {"Reports/DBReport_.fr3"}, false, true, "Reports/DBReport_.fr3", nullptr},
      // Without a kind the program folder comes first; templates look in the report folders first.
      {"T.fr3", {"T.fr3", "Reports/PL/T.fr3"}, false, false, "T.fr3", nullptr},
      {"T.fr3", {"T.fr3", "Reports/PL/T.fr3"}, true, false, "Reports/PL/T.fr3", nullptr},
      {"T.RTF", {"T.RTF", "Reports/T.RTF"}, true, false, "Reports/T.RTF", nullptr},
      {"T.fr3", {"T.fr3"}, true, false, "T.fr3", nullptr},
      {"a.xml", {"a.xml", "Reports/PL/a.xml"}, true, false, "a.xml", nullptr},
      {"p.jpg", {"p.jpg", "Reports/QX/p.jpg"}, true, false, "p.jpg", nullptr},
      {"x.bin", {"Reports/x.bin"}, true, false, "Reports/x.bin", nullptr},
      // A name absent exactly: its one match without case; two matches are none.
      {"Faktura.FR3", {"Reports/faktura.fr3"}, false, false, "Reports/faktura.fr3", nullptr},
      {"dup.txt", {"Reports/DUP.txt", "Reports/Dup.txt"}, false, false, "dup.txt", nullptr},
      // A folder of the name is no file.
      {"D.fr3", {"D.fr3/", "Reports/QX/D.fr3"}, false, false, "Reports/QX/D.fr3", nullptr},
      // Delivered only: copied into Reports.
      {"N.fr3", {"New/N.fr3"}, false, true, "Reports/N.fr3", nullptr},
      {"N.fr3", {"New/n.FR3"}, true, true, "Reports/n.FR3", nullptr},
      // Nowhere.
      {"gone.fr3", {}, false, false, "gone.fr3", nullptr},
      {"dir/gone.fr3", {}, true, true, "gone.fr3", "ShowMessage(Nie odnaleziono pliku raportu: gone.fr3)"},
      {"..", {}, false, true, "..", "ShowMessage(Nie odnaleziono pliku raportu: ..)"},
  };
  for (const TLocateCase &C : Cases) {
    SCOPED_TRACE(QStringLiteral("%1 in %2, register %3").arg(QLatin1String(C.Name), C.Files.join(u','), QString::number(C.RegisterUse)).toStdString());
    // A new folder for each row, or a file of an earlier row could be found in place of the one
    // expected.
    TReportProgramFolder Folder;
    Gui->Calls.clear();
    // Put without a text stores the file's own relative path as its content, which lets the checks
    // below tell one file from another. A name ending in a slash makes a folder.
    for (const QString &F : C.Files)
      Folder.Put(F);
    QString Path;
    LocateReportFile(QString::fromUtf8(C.Name), C.ReportMissing, C.RegisterUse, Path);
    EXPECT_EQ(Path, Folder.Path(QString::fromUtf8(C.Expected)));
    // The whole list is compared, so a second message fails the row as surely as a missing one.
    EXPECT_EQ(Gui->Calls, C.Message ? QStringList{QString::fromUtf8(C.Message)} : QStringList());
    // The lookup makes these folders whatever its outcome; the "gone.fr3" row puts no file at all
    // and still expects them.
    for (const char *Made : {"Reports", "Reports/PL", "Reports/QX"})
      EXPECT_TRUE(QFileInfo(Folder.Path(QLatin1String(Made))).isDir()) << Made;
    for (const QString &F : C.Files) // nothing moved or changed
      EXPECT_EQ(Folder.Read(F), F.endsWith(u'/') ? QString() : F) << F.toStdString();
    // For "New/N.fr3" the file Reports/N.fr3 must hold the text "New/N.fr3", which shows that the
    // content came from the delivery.
    if (C.Files.size() == 1 && C.Files[0].startsWith(u"New/")) { // the copy holds the delivery
      EXPECT_EQ(Folder.Read(QString::fromUtf8(C.Expected)), C.Files[0]);
    }
  }
}

TEST_F(ReportFiles, DeliveredTemplateIsCopiedOnceAndFoundThere) {
  Program.Put(u"New/R.fr3"_qs);
  QString First, Second;
  LocateReportFile(u"R.fr3"_qs, true, false, First);
  // The rest of the test depends on the copy having been made, so a failure here ends it.
  ASSERT_EQ(First, Program.Path(u"Reports/R.fr3"_qs));
  Program.Put(u"New/R.fr3"_qs, u"newer delivery"_qs); // a second lookup must not take it
  LocateReportFile(u"R.fr3"_qs, true, false, Second);
  EXPECT_EQ(Second, First);
  // The text that Put gave the first delivery, so Reports was searched before New and the copy was
  // not refreshed.
  EXPECT_EQ(Program.Read(u"Reports/R.fr3"_qs), u"New/R.fr3"_qs);
  EXPECT_EQ(Program.Read(u"New/R.fr3"_qs), u"newer delivery"_qs);
  EXPECT_TRUE(Gui->Calls.isEmpty());
}

// The copy of a delivered template keeps the rules of every save: a full disk leaves no
// cut copy (later lookups would take it for the template), a dangling link in its place
// does not make a file at the link's target.
TEST_F(ReportFiles, DeliveredTemplateIsCopiedWholeOrNotAtAll) {
  // At least 100,000 bytes against the limit of 32 * 1024 = 32,768 below, so the copy breaks off
  // partway instead of failing at its start.
  const QString Delivery(100000, u'r');
  Program.Put(u"New/R.fr3"_qs, Delivery);
  Program.Put(u"Reports/"_qs);
  // The folder of the link's target has to exist. Without it a write through the link would fail
  // for want of a folder, and the check on the target would prove nothing.
  Program.Put(u"Elsewhere/"_qs);
  const QString Copy = Program.Path(u"Reports/R.fr3"_qs);
  QString Path;
  {
    // The limit lasts only to the end of this block; the lookups after it must be able to write
    // the whole file.
    TFileSizeLimit Full(32 * 1024);
    LocateReportFile(u"R.fr3"_qs, false, false, Path);
  }
  // A failed copy must not be reported as the place of the template.
  EXPECT_NE(Path, Copy);
  // Hidden is there for temporary files with a leading dot; System makes QDir list broken links as
  // well.
  EXPECT_EQ(QDir(Program.Path(u"Reports"_qs)).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList())
      << "no cut copy, no temporary file";
  // The target does not exist, so the link dangles. Making it also needs the name to be free,
  // which the check above has just shown.
  ASSERT_TRUE(QFile::link(Program.Path(u"Elsewhere/R.fr3"_qs), Copy));
  LocateReportFile(u"R.fr3"_qs, false, false, Path);
  EXPECT_FALSE(QFileInfo::exists(Program.Path(u"Elsewhere/R.fr3"_qs)));
  // The link itself has to stay too: the copy neither follows it nor replaces it.
  EXPECT_TRUE(QFileInfo(Copy).isSymLink());
  // This removes the link, not its target. The last lookup then succeeds, which shows that the
  // limit and the link alone stopped the earlier ones.
  QFile::remove(Copy);
  LocateReportFile(u"R.fr3"_qs, false, false, Path);
  EXPECT_EQ(Path, Copy);
  EXPECT_EQ(Program.Read(u"Reports/R.fr3"_qs), Delivery);
}

TEST_F(ReportFiles, KindsOfExtensions) {
  // Case does not matter and only the last extension of the last path part counts: "x.fr3.bak" and
  // "dir.fr3/h" have no known kind. The answer has a fixed spelling, so "e.JPG" gives "jpg" and
  // "c.Xml" gives "XML".
  const std::pair<const char *, const char *> Cases[] = {
      {"a.fr3", "PRN"}, {"A.FR3", "PRN"}, {"b.frf", "FRF"}, {"c.Xml", "XML"}, {"d.rtf", "RTF"}, {"e.JPG", "jpg"},
      {"f.bmp", "bmp"}, {"g.jpeg", "???"}, {"noext", "???"}, {"dir.fr3/h", "???"}, {"x.fr3.bak", "???"}};
  for (const auto &[Name, Kind] : Cases)
    EXPECT_EQ(ReportFileKind(QString::fromUtf8(Name)), QString::fromUtf8(Kind)) << Name;
}

TEST_F(ReportFiles, FindReportFileTable) {
  struct TCase {
    const char *Name;
    QStringList Files;
    bool ReportsExisted;
    bool ReportMissing;
    const char *Expected; // relative, or "=" for the name unchanged
    bool Result;
    QStringList Calls;    // "%P" stands for the program folder
    // Compared with Gui->Messages, which is kept apart from Calls. Of the two rows that find
    // nothing, only the one with ReportMissing set expects a text here.
    QStringList Texts;
  };
  const TCase Cases[] = {
      {"=", {"x/Given.fr3"}, false, true, "=", true, {}, {}},
      {"C:\\a\\T.fr3", {"T.fr3"}, false, true, "T.fr3", true, {}, {}},
      {"T.fr3", {"Reports/T.fr3"}, true, true, "Reports/T.fr3", true, {}, {}},
      {"t.FR3", {"Reports/T.fr3"}, true, true, "Reports/T.fr3", true, {}, {}},
      {"T.fr3", {"New/T.fr3"}, false, true, "Reports/T.fr3", true, {}, {}},
      // PL and QX are not searched; the message names the full path whatever ReportMissing says.
      {"T.fr3", {"Reports/PL/T.fr3"}, true, false, "T.fr3", false,
       {"ShowMessage(Nie odnaleziono pliku raportu: %P/T.fr3)"}, {}},
      {"T.fr3", {"Reports/QX/T.fr3"}, true, true, "T.fr3", false,
       {"ShowMessage(Nie odnaleziono pliku raportu: %P/T.fr3)"}, {"Nie odnaleziono pliku \r\n\"%P/T.fr3\""}},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(QStringLiteral("%1 in %2").arg(QLatin1String(C.Name), C.Files.join(u',')).toStdString());
    TReportProgramFolder Folder;
    Gui->Calls.clear();
    Gui->Messages.clear();
    if (C.ReportsExisted)
      QDir().mkpath(Folder.Path(u"Reports"_qs));
    for (const QString &F : C.Files)
      Folder.Put(F);
    // "=" stands for the full path of the row's first file, which is known only once the folder
    // has been made.
    const bool Given = QLatin1String(C.Name) == QLatin1String("=");
    QString FileName = Given ? Folder.Path(C.Files[0]) : QString::fromUtf8(C.Name);
    // FindReportFile changes its argument in place, so the given name is kept for the comparison.
    const QString Before = FileName;
    EXPECT_EQ(FindReportFile(FileName, C.ReportMissing), C.Result);
    EXPECT_EQ(FileName, Given ? Before : Folder.Path(QString::fromUtf8(C.Expected)));
    // Copies, because the table is constant and each row has another folder to put in for "%P".
    QStringList Calls = C.Calls, Texts = C.Texts;
    Calls.replaceInStrings(u"%P"_qs, Folder.Root());
    Texts.replaceInStrings(u"%P"_qs, Folder.Root());
    EXPECT_EQ(Gui->Calls, Calls);
    EXPECT_EQ(Gui->Messages, Texts);
    EXPECT_EQ(QFileInfo(Folder.Path(u"Reports"_qs)).isDir(), !Given); // a name found as given touches nothing
  }
}

namespace {


// A failed ASSERT leaves only this helper, not the calling test. The file is closed, and so
// written out, when F goes out of scope.
void WriteFile(const QString &Path, const QByteArray &Bytes = "x") {
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly)) << Path.toStdString();
  F.write(Bytes);
}

} // namespace

TEST(TempFolders, SubfoldersLieInThePrivateFolder) {
  TTempBase Base;
  // Backslashes count as separators, the result ends in one slash, and ".." is allowed while the
  // path stays inside: "a/../b/" becomes "/b/".
  const std::pair<const char *, const char *> Made[] = {
      {"Quistra_Prn\\", "/Quistra_Prn/"}, {"", "/"}, {"a/b/c/", "/a/b/c/"}, {"x\\y", "/x/y/"}, {"a/../b/", "/b/"}};
  for (const auto &[Sub, Expected] : Made) {
    QString Path;
    TempSubfolder(QString::fromUtf8(Sub), Path);
    EXPECT_EQ(Path, Base.Private() + QLatin1String(Expected)) << Sub;
    EXPECT_TRUE(QFileInfo(Path).isDir()) << Sub;
  }
  // Only the read bits of group and others are looked at; neither may be set.
  EXPECT_EQ(QFileInfo(Base.Private()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
  // Each of these leaves the private folder or starts at the root. In "a/../../b" the first ".."
  // cancels "a" and the second steps out. The caller's variable must keep its old value after the
  // refusal.
  for (const char *Outside : {"../escape/", "..", "a/../../b", "/etc/", "\\tmp\\"}) {
    QString Path = u"kept"_qs;
    EXPECT_THROW(TempSubfolder(QString::fromUtf8(Outside), Path), Exception) << Outside;
    EXPECT_EQ(Path, u"kept"_qs);
  }
  // Raising is not enough: the refusal has to come before any folder is made.
  EXPECT_FALSE(QFileInfo::exists(Base.Dir.path() + u"/escape"_qs));
  // A plain file named like the first part of the path, so no folder can be made beneath it.
  WriteFile(Base.Private() + u"/plainfile"_qs);
  QString Path;
  try {
    TempSubfolder(u"plainfile/sub/"_qs, Path);
    ADD_FAILURE() << "a file in the way must raise";
  } catch (const Exception &E) {
    EXPECT_TRUE(E.Message().contains(u"Unable to create directory"_qs)) << E.what();
    EXPECT_TRUE(E.Message().contains(u"plainfile/sub"_qs)) << E.what();
  }
}

TEST(TempFolders, ListAndClear) {
  TTempBase Base;
  QTemporaryDir Outside;
  QString Folder;
  TempSubfolder(u"Quistra_Prn/"_qs, Folder);
  WriteFile(Folder + u"shot.jpg"_qs);
  WriteFile(Folder + u".hidden"_qs);
  ASSERT_TRUE(QDir().mkpath(Folder + u"sub"_qs));
  WriteFile(Folder + u"sub/inner.txt"_qs);
  WriteFile(Outside.path() + u"/target.txt"_qs);
  ASSERT_TRUE(QFile::link(Outside.path() + u"/target.txt"_qs, Folder + u"link.txt"_qs));
  // A link to a folder: clearing must remove the link without going into the folder behind it.
  ASSERT_TRUE(QFile::link(Outside.path(), Folder + u"dirlink"_qs));

  TStringList List;
  // An entry put in beforehand shows that listing appends to the list and does not replace it.
  List.Add(u"kept"_qs);
  ListFolderFiles(Folder, &List);
  QStringList Listed;
  for (int I = 0; I < List.Count(); ++I)
    Listed << List.Strings(I);
  // Full paths in name order, hidden files and links included. The subfolder is listed, but not
  // sub/inner.txt within it.
  const QStringList Expected{u"kept"_qs, Folder + u".hidden"_qs, Folder + u"dirlink"_qs, Folder + u"link.txt"_qs,
                             Folder + u"shot.jpg"_qs, Folder + u"sub"_qs};
  EXPECT_EQ(Listed, Expected);
  ListFolderFiles(Folder, nullptr);

  // Removes files and links of the top level only; the subfolder and its content stay.
  ClearTempSubfolder(u"Quistra_Prn/"_qs);
  EXPECT_EQ(QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{u"sub"_qs});
  EXPECT_TRUE(QFileInfo::exists(Folder + u"sub/inner.txt"_qs));
  EXPECT_TRUE(QFileInfo::exists(Outside.path() + u"/target.txt"_qs)); // links go, never what they name
}

TEST(PathHelpers, DotEntriesLongPathsAndDrives) {
  for (const auto &[Name, Dot] : std::initializer_list<std::pair<const char *, bool>>{
           {".", true}, {"..", true}, {"...", false}, {".x", false}, {"", false}, {"a.", false}})
    EXPECT_EQ(IsDotEntry(QString::fromUtf8(Name)), Dot) << Name;
  QString Long = u"old"_qs;
  // The path need not exist and comes back unchanged, replacing the old value.
  GetLongPath(u"/tmp/Some Folder/x.txt"_qs, Long);
  EXPECT_EQ(Long, u"/tmp/Some Folder/x.txt"_qs);

  TStringList Real;
  AddLogicalDrives(&Real);
  ASSERT_GE(Real.Count(), 1);
  EXPECT_GE(Real.IndexOf(u"/"_qs), 0);
  for (int I = 0; I < Real.Count(); ++I)
    EXPECT_TRUE(Real.Strings(I).endsWith(u'/') && QFileInfo(Real.Strings(I)).isDir()) << Real.Strings(I).toStdString();

  // "/" already ends in a slash and "/mnt/data" does not, so the expected text shows that a slash
  // is added only where it is missing.
  SetLogicalDrivesSource([] { return QStringList{u"/"_qs, u"/mnt/data"_qs}; });
  // The source is global; it is reset even when a failed ASSERT leaves the test early.
  const TScopeExit Restore([] { SetLogicalDrivesSource(nullptr); });
  TStringList Two;
  Two.Add(u"first"_qs);
  AddLogicalDrives(&Two);
  EXPECT_EQ(Two.Text(), u"first\r\n/\r\n/mnt/data/\r\n"_qs);
  AddLogicalDrives(nullptr);
}

TEST(FolderHistoryStore, StartUpReadsAndShutdownWrites) {
  QTemporaryDir Dir;
  SetSettingsStoreFileName(Dir.path() + u"/settings.ini"_qs);
  const QString OldRoot = RegistryRoot;
  RegistryRoot = u"Programy Quistra\\kelmo_test"_qs;
  SetLogicalDrivesSource([] { return QStringList{u"/"_qs, u"/home"_qs}; });
  // Declared after Dir and so run before it: the store lets go of its file name before the folder
  // is deleted.
  const TScopeExit Restore([&] {
    SetSettingsStoreFileName(QString());
    RegistryRoot = OldRoot;
    SetLogicalDrivesSource(nullptr);
    ClearStartupSlot(u"UIServices"_qs);
  });
  InstallFolderHistoryStartupUnit();
  // Entry points into the registered units, so it may be used only until the slot is cleared at
  // the end of the test.
  const TStartupEntry *Entry = nullptr;
  for (const TStartupUnit &U : StartupUnits())
    for (const TStartupEntry &E : U.Entries)
      if (U.Name == u"UIServices"_qs && E.Name == u"FolderHistory"_qs)
        Entry = &E;
  ASSERT_NE(Entry, nullptr);
  // Reads the file through a QSettings of its own, not through the code under test. The
  // backslashes of RegistryRoot are group separators, written here as "/".
  const auto StoredText = [&] {
    QSettings Store(Dir.path() + u"/settings.ini"_qs, QSettings::IniFormat);
    return Store.value(u"Programy Quistra/kelmo_test/FolderList/History/HistoryFolderList"_qs);
  };

  // Nothing stored: the drives, written back at shutdown.
  Entry->Initialization();
  ASSERT_NE(FolderHistory(), nullptr);
  EXPECT_EQ(FolderHistory()->Text(), u"/\r\n/home/\r\n"_qs);
  Entry->Finalization();
  EXPECT_EQ(FolderHistory(), nullptr);
  EXPECT_EQ(StoredText().toString(), u"/\r\n/home/\r\n"_qs);

  // A stored list is read as it stands; damaged lines are dropped.
  WriteSettingsText(RegistryRoot + u"\\FolderList\\History"_qs, u"HistoryFolderList"_qs,
                    u"/data/a b\r\n\r\n/x\ny\rz\u0001w\r\n/ł/"_qs);
  Entry->Initialization();
  EXPECT_EQ(FolderHistory()->Text(), u"/data/a b\r\n/x\r\ny\r\n/ł/\r\n"_qs);
  FolderHistory()->Add(u"/new"_qs);
  Entry->Finalization();
  EXPECT_EQ(StoredText().toString(), u"/data/a b\r\n/x\r\ny\r\n/ł/\r\n/new\r\n"_qs);
}
