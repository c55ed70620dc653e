// The one check of configuration files: a regular file (also through a link) is read
// whole up to the limit; a missing one, a pipe, a device, a folder and one beyond the
// limit are refused at once, naming the file.

#include "ErrorOf.h"
#include "SpecialFiles.h"

#include "platform/rtl/ConfigFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ConfigFile, RegularFilesAreReadWholeUpToTheLimit) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("a.ini"));
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  const QByteArray Bytes = QByteArray("[x]\r\nk=\xb9\r\n").repeated(10000);
  F.write(Bytes);
  F.close();
  EXPECT_EQ(ReadConfigFile(Path), Bytes);
  const QString Link = Dir.filePath(QStringLiteral("link.ini"));
  ASSERT_TRUE(QFile::link(Path, Link));
  EXPECT_EQ(ReadConfigFile(Link), Bytes);
  EXPECT_EQ(ReadConfigFile(Path, Bytes.size()), Bytes);
  EXPECT_EQ(ErrorOf([&] { ReadConfigFile(Path, Bytes.size() - 1); }),
            QStringLiteral("Cannot open file \"%1\". It holds %2 bytes, more than the %3 a configuration file may hold")
                .arg(Path)
                .arg(Bytes.size())
                .arg(Bytes.size() - 1));
  const QString Missing = Dir.filePath(QStringLiteral("missing.ini"));
  EXPECT_EQ(ErrorOf([&] { ReadConfigFile(Missing); }),
            QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(Missing));
}

TEST(ConfigFile, SpecialFilesAreRefusedAtOnce) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("special.ini"));
  EXPECT_EQ(SpecialFiles::CheckRefused([](const QString &P) { ReadConfigFile(P); }, Path), QString());
  EXPECT_EQ(SpecialFiles::CheckRefused([](const QString &P) { CheckConfigFile(P); }, Path), QString());
}

} // namespace
