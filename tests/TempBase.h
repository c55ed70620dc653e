#pragma once
// The system's temporary folder pointed at a folder of the test for a scope, so
// tests that write fixed names under the private folder (kelmo-<uid>) do not meet
// each other when they run at once.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

class TTempBase {
public:
  TTempBase() : FHad(qEnvironmentVariableIsSet("TMPDIR")), FOld(qgetenv("TMPDIR")) {
    qputenv("TMPDIR", Dir.path().toUtf8());
  }
  ~TTempBase() {
    if (FHad)
      qputenv("TMPDIR", FOld);
    else
      qunsetenv("TMPDIR");
  }
  TTempBase(const TTempBase &) = delete;
  TTempBase &operator=(const TTempBase &) = delete;
  QString Private() const { return Dir.path() + QStringLiteral("/kelmo-%1").arg(getuid()); }
  QTemporaryDir Dir;

private:
  bool FHad;
  QByteArray FOld;
};
