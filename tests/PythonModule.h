#pragma once
// Runs python3 programs that check exported files with a reader of their own
// (olefile, xlrd). Debian installs those readers for its own interpreter, which a
// python3 found first on the PATH may not see, so /usr/bin/python3 is tried first.

#include <QProcess>
#include <QString>
#include <QStringList>

// The interpreter that imports Module, or an empty string.
inline QString PythonWithModule(const QString &Module) {
  for (const QString &Python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
    QProcess P;
    P.start(Python, {QStringLiteral("-c"), QStringLiteral("import ") + Module});
    if (P.waitForFinished(60000) && P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0)
      return Python;
  }
  return QString();
}

struct TPythonResult {
  int ExitCode = -1;
  QString Out;
  QString Err;
};

// Runs Program with Args under Python and collects its output.
inline TPythonResult RunPython(const QString &Python, const QString &Program, const QStringList &Args) {
  QProcess P;
  P.start(Python, QStringList{QStringLiteral("-c"), Program} + Args);
  TPythonResult R;
  if (!P.waitForFinished(300000)) {
    R.Err = QStringLiteral("python3 did not finish: ") + P.errorString();
    return R;
  }
  R.ExitCode = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
  R.Out = QString::fromUtf8(P.readAllStandardOutput());
  R.Err = QString::fromUtf8(P.readAllStandardError());
  return R;
}
