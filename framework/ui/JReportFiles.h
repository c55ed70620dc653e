#pragma once
// Report templates and the files reports use, found by their bare name in a fixed tree
// under the program's folder; the temporary working folder of screenshots and printed
// pictures; and the folder history kept in the settings store.
//
// The tree, under the program folder: the folder itself, "Reports" (receives templates
// delivered in "New" on their first use), "Reports/PL" and "Reports/QX". A file is looked
// up by its bare name (any folder part, "/" or "\", is dropped); when a folder holds no
// file of exactly that name, its one file whose name matches without regard to case is
// taken (two or more such files: none). No lookup raises.

#include <QString>
#include <QStringList>
#include <functional>

class TStrings;
class TStringList;

// The folder the tree hangs under: ProgramDir of JSysInfo, else the executable's folder.
QString ReportProgramFolder();

// Path = the file's full path, or ProgramFolder + "/" + the bare name when it is found
// nowhere. RegisterUse records the use in the table system_files through ConnectSupport
// (skipped without it; every error of that step is swallowed) and chooses the search
// order by the file's kind: report templates (.fr3, .rtf) in "Reports/PL",
// "Reports/QX", "Reports", then the program folder; everything else (and any file when
// RegisterUse is clear) in the program folder first. A file found only in "New" is
// copied into "Reports" and the copy returned; else ReportMissing shows
// "Nie odnaleziono pliku raportu: " + bare name.
void LocateReportFile(const QString &Name, bool ReportMissing, bool RegisterUse, QString &Path);

// The application support's simpler lookup: FileName as given when it exists, else in the
// program folder, "Reports" or (copied from) "New". A file found nowhere is announced as
// "Nie odnaleziono pliku raportu: " + its program-folder path, whatever ReportMissing
// says; ReportMissing adds the general missing-file warning. True when FileName, as it
// comes back, names an existing file.
bool FindReportFile(QString &FileName, bool ReportMissing);

// The kind text recorded for a file: "PRN" (.fr3), "FRF", "XML", "RTF", "jpg", "bmp",
// "???" for anything else; the extension compared without case.
QString ReportFileKind(const QString &FileName);

// The statements that record a use of Bare (literals escaped).
QString ReportFileSelectSQL(const QString &Bare);
QString ReportFileInsertSQL(const QString &Bare, const QString &Kind);
QString ReportFileUpdateSQL(const QString &Bare);

// Path = the per-user private temporary folder (PrivateTempFolder) joined with Subfolder
// ("\" taken as "/"), ending with "/", made with its missing parents. An empty Subfolder
// gives the private folder itself. Raises an Exception naming the folder when it cannot
// be made, or when Subfolder is absolute or leads out of the private folder.
void TempSubfolder(const QString &Subfolder, QString &Path);
// Deletes every entry ListFolderFiles lists in TempSubfolder(Subfolder) that can be
// deleted; folders and files that cannot be deleted stay, silently. A link is deleted as
// a link, never followed.
void ClearTempSubfolder(const QString &Subfolder);
// Appends Folder + name for every entry of Folder (which ends with "/"): files, hidden
// ones too, folders and links, never "." and ".."; sorted by name. Nothing for nil.
void ListFolderFiles(const QString &Folder, TStrings *List);
bool IsDotEntry(const QString &Name);
// Paths here have no short form: LongPath = Path.
void GetLongPath(const QString &Path, QString &LongPath);

// Appends the root, ending with "/", of every mounted file system that is ready; nothing
// for nil. SetLogicalDrivesSource replaces the list of roots (tests); nullptr restores it.
void AddLogicalDrives(TStrings *List);
void SetLogicalDrivesSource(std::function<QStringList()> Source);

// The folder history: one folder name per line, stored under the program's key in
// "FolderList\History", value "HistoryFolderList" (lines joined by CR LF). Nil outside
// the start-up entry.
TStringList *FolderHistory();
// The stored text read as lines: CR, LF or CR LF end a line; empty lines and lines
// holding control characters (no folder name has them) are dropped.
QStringList FolderHistoryLines(const QString &Text);
// Made and filled from the store (the drives when it holds nothing), and written back
// and freed.
void LoadFolderHistory();
void SaveFolderHistory();

// Appends "FolderHistory" to the "UIServices" start-up slot; the program calls it after
// the entries of the progress wizard.
void InstallFolderHistoryStartupUnit();
