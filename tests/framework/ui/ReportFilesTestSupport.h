#pragma once
// A program folder of a test's own: ProgramDir points at a temporary folder for the
// object's life, and files are put there by their relative paths.

#include "framework/core/JSysInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TReportProgramFolder {
public:
  TReportProgramFolder() : FOld(ProgramDir) { ProgramDir = FDir.path(); }
  ~TReportProgramFolder() { ProgramDir = FOld; }
  TReportProgramFolder(const TReportProgramFolder &) = delete;
  TReportProgramFolder &operator=(const TReportProgramFolder &) = delete;

  QString Root() const { return FDir.path(); }
  QString Path(const QString &Relative) const { return FDir.path() + QLatin1Char('/') + Relative; }
  // A file holding Content (its own relative path when none), or a folder for a name
  // ending with "/"; the folders on the way are made.
  void Put(const QString &Relative, const QString &Content = QString()) const {
    const QString Full = Path(Relative);
    if (Relative.endsWith(QLatin1Char('/'))) {
      ASSERT_TRUE(QDir().mkpath(Full)) << Full.toStdString();
      return;
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Full).absolutePath()));
    QFile F(Full);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Full.toStdString();
    F.write((Content.isNull() ? Relative : Content).toUtf8());
  }
  // The file's text; empty for a folder or nothing.
  QString Read(const QString &Relative) const {
    QFile F(Path(Relative));
    if (QFileInfo(F).isDir() || !F.open(QIODevice::ReadOnly))
      return QString();
    return QString::fromUtf8(F.readAll());
  }

private:
  QTemporaryDir FDir;
  QString FOld;
};
