/*
 * Resolves report files by bare name through an ordered list of folders, copying a newly delivered
 * file into the reports folder when no searched folder has it. The lookups share the same helpers
 * for cutting the name, matching it in one folder and copying, and one of them can also record the
 * use in the database. The rest manages a temporary subfolder confined to the private one, and a
 * global folder history that is loaded at start-up, then saved and freed at the end.
 */
#include "framework/ui/JReportFiles.h"

#include "framework/core/JClasses.h"
#include "framework/core/JStartup.h"
#include "framework/core/JSysInfo.h"
#include "framework/core/JSysUtils.h"
#include "framework/core/JTempFolder.h"
#include "framework/data/JDBIntf.h"
#include "framework/data/JSqlItems.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/ConfigFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ProcessInfo.h"
#include "platform/rtl/ReplacingFileStream.h"
#include "platform/rtl/SettingsStore.h"
#include "platform/rtl/StringList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QString MissingReportText = QStringLiteral("Nie odnaleziono pliku raportu: ");
const QString HistorySection = QStringLiteral("FolderList\\History");
const QString HistoryIdent = QStringLiteral("HistoryFolderList");

// Owned here: LoadFolderHistory makes it, SaveFolderHistory frees it, and it is null before and
// after.
TStringList *History = nullptr;

// The function-local static is built on first use, so a source can be set whatever the order of
// static initialisation.
std::function<QStringList()> &DrivesSource() {
  static std::function<QStringList()> Source;
  return Source;
}

QString BareName(const QString &Name) {
  // A missing separator gives -1, so a plain name is returned whole. For "C:\a/b.fr3" the
  // separators are at 2 and 4, the larger wins and "b.fr3" remains.
  const qsizetype Cut = std::max(Name.lastIndexOf(QLatin1Char('/')), Name.lastIndexOf(QLatin1Char('\\')));
  return Name.mid(Cut + 1);
}

bool IsFile(const QString &Path) {
  const QFileInfo Info(Path);
  return Info.exists() && !Info.isDir();
}

// The path of Bare in Folder: the exact name, else the folder's one file whose name
// matches without case; empty when neither.
QString FileIn(const QString &Folder, const QString &Bare) {
  if (Bare.isEmpty() || IsDotEntry(Bare))
    return QString();
  const QString Exact = Folder + QLatin1Char('/') + Bare;
  if (IsFile(Exact))
    return Exact;
  QString Found;
  const QStringList Names = QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString &N : Names) {
    // The second test follows links, so a listed link whose target is gone does not count as a
    // candidate.
    if (N.compare(Bare, Qt::CaseInsensitive) != 0 || !IsFile(Folder + QLatin1Char('/') + N))
      continue;
    if (!Found.isEmpty())
      return QString(); // two candidates: neither is the one meant
    Found = Folder + QLatin1Char('/') + N;
  }
  return Found;
}

void ShowMissing(const QString &Text) {
  if (GuiSupport)
    GuiSupport->ShowMessage(MissingReportText + Text);
}

// Copies Source into Folder under its own name, replacing the old copy whole; the
// copy's path, or empty.
QString CopyInto(const QString &Source, const QString &Folder) {
  const QString Target = Folder + QLatin1Char('/') + QFileInfo(Source).fileName();
  // A failed read and a failed write end alike, in an empty result, so the callers need only one
  // test and keep the path they had already set.
  try {
    const QByteArray Bytes = ReadConfigFile(Source);
    TReplacingFileStream::SaveBytes(Target, Bytes.constData(), Bytes.size());
  } catch (const Exception &) {
    return QString();
  }
  return IsFile(Target) ? Target : QString();
}

void RecordUse(const QString &Bare, const QString &Kind) {
  if (!ConnectSupport)
    return;
  try {
    // The select decides the statement that follows: no row leads to an insert, an existing row to
    // an update. A null data set ends the step without either.
    std::unique_ptr<TClientDataSet> Found(ConnectSupport->OpenClientDataSet(ReportFileSelectSQL(Bare), nullptr));
    if (!Found)
      return;
    if (Found->IsEmpty())
      ConnectSupport->ExecSQL(ReportFileInsertSQL(Bare, Kind), false);
    else
      ConnectSupport->ExecSQL(ReportFileUpdateSQL(Bare), false);
  } catch (...) {
    // A use that cannot be recorded never stops the lookup.
  }
}

bool HasControlCharacter(QStringView Line) {
  for (const QChar C : Line)
    if (C.unicode() < 0x20 || C.unicode() == 0x7F)
      return true;
  return false;
}

} // namespace

QString ReportProgramFolder() {
  if (!ProgramDir.isEmpty())
    return ProgramDir;
  return QFileInfo(ExecutablePath()).absolutePath();
}

QString ReportFileKind(const QString &FileName) {
  const QString Bare = BareName(FileName);
  const qsizetype Dot = Bare.lastIndexOf(QLatin1Char('.'));
  const QString Ext = Dot < 0 ? QString() : Bare.mid(Dot).toLower();
  if (Ext == QLatin1String(".fr3"))
    return QStringLiteral("PRN");
  if (Ext == QLatin1String(".frf"))
    return QStringLiteral("FRF");
  if (Ext == QLatin1String(".xml"))
    return QStringLiteral("XML");
  if (Ext == QLatin1String(".rtf"))
    return QStringLiteral("RTF");
  if (Ext == QLatin1String(".jpg"))
    return QStringLiteral("jpg");
  if (Ext == QLatin1String(".bmp"))
    return QStringLiteral("bmp");
  return QStringLiteral("???");
}

QString ReportFileSelectSQL(const QString &Bare) {
  return QStringLiteral("SELECT * FROM system_files WHERE FileName=%1  ").arg(QuoteSQLString(Bare));
}

QString ReportFileInsertSQL(const QString &Bare, const QString &Kind) {
  const QString Name = QuoteSQLString(Bare);
  // The name fills both GUID and FileName. Passing both values in one arg call matters: a name
  // that itself contains "%2" is not expanded a second time.
  return QStringLiteral("INSERT INTO system_files SET GUID=%1, FileName=%1, Type=%2").arg(Name, QuoteSQLString(Kind));
}

QString ReportFileUpdateSQL(const QString &Bare) {
  const QString Name = QuoteSQLString(Bare);
  return QStringLiteral("UPDATE system_files SET GUID=%1, Last_Use=NOW(), FileName=%1 WHERE FileName=%1  ").arg(Name);
}

void LocateReportFile(const QString &Name, bool ReportMissing, bool RegisterUse, QString &Path) {
  const QString Bare = BareName(Name);
  const QString Program = ReportProgramFolder();
  const QString Reports = Program + QStringLiteral("/Reports");
  const QString PL = Reports + QStringLiteral("/PL"), QX = Reports + QStringLiteral("/QX");
  // The fallback result is set before the search, so each path that finds nothing can simply leave
  // it. Name is no longer read from here on, so a caller may pass the same string as Name and
  // Path.
  Path = Program + QLatin1Char('/') + Bare;
  for (const QString &Folder : {Reports, PL, QX})
    QDir().mkpath(Folder); // a failure shows only in the path returned

  QString Kind;
  if (RegisterUse) {
    Kind = ReportFileKind(Bare);
    RecordUse(Bare, Kind);
  }
  // Kind stays empty when the use is not registered, so the same "a.fr3" is then looked for in the
  // program folder first. An .frf file has the kind "FRF" and also starts there.
  const bool ReportsFirst = Kind == QLatin1String("RTF") || Kind == QLatin1String("PRN");
  const QStringList Order = ReportsFirst ? QStringList{PL, QX, Reports, Program} : QStringList{Program, PL, QX, Reports};
  for (const QString &Folder : Order) {
    const QString Found = FileIn(Folder, Bare);
    if (!Found.isEmpty()) {
      Path = Found;
      return;
    }
  }
  // Reached only when all four folders failed, so a copy already in use takes precedence over a
  // delivered one.
  const QString Delivered = FileIn(Program + QStringLiteral("/New"), Bare);
  if (!Delivered.isEmpty()) {
    const QString Copy = CopyInto(Delivered, Reports);
    if (!Copy.isEmpty())
      Path = Copy;
  } else if (ReportMissing) {
    ShowMissing(Bare);
  }
}

bool FindReportFile(QString &FileName, bool ReportMissing) {
  // The name is tried as given, with its folder part, before that part is dropped.
  if (IsFile(FileName))
    return true;
  const QString Bare = BareName(FileName);
  const QString Program = ReportProgramFolder();
  const QString Reports = Program + QStringLiteral("/Reports");
  FileName = Program + QLatin1Char('/') + Bare;
  // True only when the folder was made just now; it is then empty and the search in it below is
  // skipped.
  const bool ReportsCreated = !QFileInfo(Reports).isDir() && QDir().mkpath(Reports);
  if (const QString Found = FileIn(Program, Bare); !Found.isEmpty()) {
    FileName = Found;
    return true;
  }
  const QString InReports = ReportsCreated ? QString() : FileIn(Reports, Bare);
  if (!InReports.isEmpty()) {
    FileName = InReports;
  } else if (const QString Delivered = FileIn(Program + QStringLiteral("/New"), Bare); !Delivered.isEmpty()) {
    if (const QString Copy = CopyInto(Delivered, Reports); !Copy.isEmpty())
      FileName = Copy;
  } else {
    ShowMissing(FileName);
  }
  // Asks the disk again instead of trusting the branch taken above, so a failed copy, which leaves
  // the program folder path, is tested like any other result.
  if (IsFile(FileName))
    return true;
  if (ReportMissing)
    FileExistsOrWarn(FileName);
  return false;
}

void TempSubfolder(const QString &Subfolder, QString &Path) {
  // Cleaning removes a trailing slash, which the comparison with Base and the added "/" below
  // depend on.
  const QString Base = QDir::cleanPath(PrivateTempFolder());
  QString Sub = Subfolder;
  Sub.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString Full = QDir::cleanPath(Base + QLatin1Char('/') + Sub);
  // The slash after Base keeps sibling folders out: with Base "/tmp/x", the subfolder "../xy"
  // becomes "/tmp/xy", which begins with "/tmp/x" but not with "/tmp/x/". A path such as "a/../b"
  // is accepted because its cleaned form stays inside.
  if (Sub.startsWith(QLatin1Char('/')) || (Full != Base && !Full.startsWith(Base + QLatin1Char('/'))))
    throw Exception(QStringLiteral("The temporary subfolder \"%1\" lies outside \"%2\"").arg(Subfolder, Base));
  if (!QDir().mkpath(Full) || !QFileInfo(Full).isDir())
    throw Exception(QStringLiteral("Unable to create directory \"%1\"").arg(Full));
  Path = Full + QLatin1Char('/');
}

void ClearTempSubfolder(const QString &Subfolder) {
  QString Folder;
  // Makes the folder if it is not there yet, and its exceptions pass to the caller before anything
  // is deleted. The returned path ends with "/", as ListFolderFiles needs to build full names.
  TempSubfolder(Subfolder, Folder);
  TStringList Entries;
  ListFolderFiles(Folder, &Entries);
  for (int I = 0; I < Entries.Count(); ++I) {
    // remove(2) takes files and links (never what a link names) and refuses folders.
    (void)std::remove(QFile::encodeName(Entries.Strings(I)).constData());
  }
}

void ListFolderFiles(const QString &Folder, TStrings *List) {
  if (!List)
    return;
  const QStringList Names =
      QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString &N : Names)
    if (!IsDotEntry(N))
      List->Add(Folder + N);
}

bool IsDotEntry(const QString &Name) { return Name == QLatin1String(".") || Name == QLatin1String(".."); }

void GetLongPath(const QString &Path, QString &LongPath) { LongPath = Path; }

void SetLogicalDrivesSource(std::function<QStringList()> Source) { DrivesSource() = std::move(Source); }

void AddLogicalDrives(TStrings *List) {
  if (!List)
    return;
  QStringList Roots;
  if (DrivesSource()) {
    Roots = DrivesSource()();
  } else {
    for (const QStorageInfo &Volume : QStorageInfo::mountedVolumes())
      if (Volume.isValid() && Volume.isReady())
        Roots << Volume.rootPath();
  }
  // Taken by value so that the slash can be added: "/mnt/a" becomes "/mnt/a/", while "/" stays as
  // it is.
  for (QString Root : Roots) {
    if (!Root.endsWith(QLatin1Char('/')))
      Root += QLatin1Char('/');
    List->Add(Root);
  }
}

TStringList *FolderHistory() { return History; }

QStringList FolderHistoryLines(const QString &Text) {
  QStringList Lines;
  qsizetype Start = 0;
  const qsizetype N = Text.size();
  // Runs one step past the last character so that a final line without a terminator is taken too.
  // In "a" CR LF "b", I = 1 yields "a", the LF is skipped and Start becomes 3; I = 4 equals N and
  // yields "b".
  for (qsizetype I = 0; I <= N; ++I) {
    if (I < N && Text[I] != QLatin1Char('\r') && Text[I] != QLatin1Char('\n'))
      continue;
    const QStringView Line = QStringView(Text).mid(Start, I - Start);
    if (!Line.isEmpty() && !HasControlCharacter(Line))
      Lines << Line.toString();
    if (I + 1 < N && Text[I] == QLatin1Char('\r') && Text[I + 1] == QLatin1Char('\n'))
      ++I;
    Start = I + 1;
  }
  return Lines;
}

void LoadFolderHistory() {
  // Loading again replaces the list, so a pointer obtained earlier from FolderHistory is no longer
  // valid.
  delete History;
  History = new TStringList();
  QString Text;
  if (ReadSettingsText(RegistryRoot + QLatin1Char('\\') + HistorySection, HistoryIdent, Text))
    for (const QString &Line : FolderHistoryLines(Text))
      History->Add(Line);
  // Also applies when a text was stored but each of its lines was dropped.
  if (History->Count() == 0)
    AddLogicalDrives(History);
}

void SaveFolderHistory() {
  if (!History)
    return;
  // Ownership moves to a local first: the list is freed even if writing raises, and a second call
  // finds null and does nothing.
  const std::unique_ptr<TStringList> Owned(History);
  History = nullptr;
  WriteSettingsText(RegistryRoot + QLatin1Char('\\') + HistorySection, HistoryIdent, Owned->Text());
}

void InstallFolderHistoryStartupUnit() {
  InstallStartupUnit(QStringLiteral("UIServices"), QStringLiteral("FolderHistory"), LoadFolderHistory,
                     SaveFolderHistory);
}
