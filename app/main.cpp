// The program's start: the demo sales cube in the pivot grid (the application shell
// takes this place later). ./run starts the local server, fills the demo database and
// calls this with the server's socket.

#include "app/DemoSales.h"
#include "app/ProgramStart.h"
#include "cube/engine/gui/xhCubeProgressDialog.h"
#include "platform/rtl/Exception.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char *argv[]) {
  // Qt ends the process when it finds no display: say what is missing first.
  if (const QString Missing = MissingDisplayText(); !Missing.isEmpty()) {
    fprintf(stderr, "kelmo: %s\n", Missing.toLocal8Bit().constData());
    return 2;
  }
  const std::unique_ptr<QTemporaryDir> RuntimeDir = EnsureRuntimeDir();
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kelmo Analiza danych"));
  QCommandLineParser Parser;
  Parser.setApplicationDescription(QStringLiteral("Shows the demo sales cube of a local MariaDB server."));
  Parser.addHelpOption();
  const QCommandLineOption SocketOption(QStringLiteral("socket"), QStringLiteral("The server's socket."),
                                        QStringLiteral("path"));
  const QCommandLineOption DatabaseOption(QStringLiteral("database"), QStringLiteral("The demo database."),
                                          QStringLiteral("name"), TDemoServer().Database);
  Parser.addOption(SocketOption);
  Parser.addOption(DatabaseOption);
  Parser.process(App);
  if (!Parser.isSet(SocketOption)) {
    fputs("kelmo: --socket is missing (./run starts the server and passes it)\n", stderr);
    return 2;
  }
  InstallCubeProgressDialog();

  TComponent Owner;
  TVorantis *Cube = nullptr;
  TDemoWindow *Window = nullptr;
  try {
    TMySQLConnection *Connection =
        ConnectDemoServer(&Owner, TDemoServer{Parser.value(SocketOption), Parser.value(DatabaseOption)});
    Cube = CreateDemoCube(&Owner, Connection);
    Window = new TDemoWindow(Cube);
    Window->setAttribute(Qt::WA_DeleteOnClose);
    Window->resize(1280, 600);
    Window->show();
    Cube->SetActive(true);
    Window->ArrangeView();
  } catch (const Exception &E) {
    fprintf(stderr, "kelmo: %s\n", E.what());
    QMessageBox::critical(Window, QApplication::applicationName(), E.Message());
    return 1;
  }
  return App.exec();
}
