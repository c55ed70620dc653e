#pragma once
// What the program checks and prepares before Qt starts: a display to open its window
// on, and a private runtime folder when the environment names none.

#include <QString>
#include <QStringList>
#include <QApplication>
#include <QTemporaryDir>
#include <QTranslator>
#include <memory>

// Empty when a window can open (DISPLAY or WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM
// names a platform); else one line saying what is missing and how to run the program.
QString MissingDisplayText();

// When XDG_RUNTIME_DIR is not set, a new private folder (mode 0700) named in it for
// this process; removed when the returned object goes. Nil when it was set already.
std::unique_ptr<QTemporaryDir> EnsureRuntimeDir();

// The start options (the raw arguments, the program's name first): "--connections FILE"
// (the connections file to read), "--connection NAME" (applied at the start without the
// choice dialog), "--open FILE" (a statement opened once connected); "=VALUE" may join an
// option to its value. "-linux" (any case) is left to the units that read it. Anything
// else, or an option without its value, raises naming it.
struct TProgramOptions {
  QString ConnectionsFile;
  QString Connection;
  QString OpenFile;
};
TProgramOptions ReadProgramOptions(const QStringList &Arguments);

// The framework's units and the application module in their start-up slots, in order.
void InstallProgramUnits();

// A file of the application's tables: in the current directory, else in the program's
// data folder (beside the executable); empty when neither has it.
QString ApplicationDataFile(const QString &Name);

// "cores.cds" into the application module (no file: the module is released), then
// "Images.xml" into its image lists while the module is there. A table that cannot be
// read is left out, the module released for "cores.cds", and one line naming the file
// and the error returned for it; the program starts without it.
QStringList LoadApplicationTables();

// Qt's own Polish texts (its file, print and preview dialogs: "Zapisz jako", "Drukuj do
// pliku (PDF)"), read from Folder, by default Qt's translations folder; null when the
// file is missing or cannot be read: the toolkit's dialogs then stay English and the
// program starts all the same. The caller installs it in the application.
std::unique_ptr<QTranslator> ToolkitTranslations(const QString &Folder = QString());

// The title of the application.
inline constexpr const char *ProgramTitle = "Kelmo Analiza danych 1.2";

class QWidget;
class TMainFRMQX;

// The program's application object: an exception that leaves an event handler goes to
// the application's exception handler (shown) and the program goes on.
class TProgramApplication : public QApplication {
public:
  TProgramApplication(int &Argc, char **Argv) : QApplication(Argc, Argv) {}
  bool notify(QObject *Receiver, QEvent *Event) override;
};

// The main block after the units are installed, up to the shown main form: the plain-text
// policy of labels and rich texts (TextFormatPolicy.h), the units' initialisations, the
// title, the exception display, the options' connections file, the application tables (a
// failure shown naming file and error), the five forms (the main form first), the start
// connection and file handed to the main form, which is shown. The caller owns the main
// form; FinalizeUnits ends what this started.
std::unique_ptr<TMainFRMQX> StartProgram(const TProgramOptions &Options);
