// The private temporary folder: made with mode 0700, narrowed when found wider,
// refused when it is a link, a file or another user's.

#include "framework/core/JTempFolder.h"
#include "platform/rtl/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat looks at the entry itself, so a link would report its own mode and not that of its target.
// The mask drops the file type but keeps the setuid, setgid and sticky bits, so a comparison with
// 0700 also fails when one of those is set. If lstat fails, the expectation is recorded and the
// zeroed Info gives 0.
mode_t ModeOf(const QString &Path) {
  struct stat Info {};
  EXPECT_EQ(lstat(QFile::encodeName(Path).constData(), &Info), 0);
  return Info.st_mode & 07777;
}

// Must build the same name as PrivateTempFolder. The first test compares the two, and the refusal
// cases plant their obstacle at this path, where a different name would leave it unnoticed.
QString FolderIn(const QTemporaryDir &Base) { return Base.filePath(QStringLiteral("kelmo-%1").arg(getuid())); }

} // namespace

TEST(PrivateTempFolder, IsMadeOnceWithModeOwnerOnly) {
  QTemporaryDir Base;
  ASSERT_TRUE(Base.isValid());
  const QString Path = PrivateTempFolder(Base.path());
  EXPECT_EQ(Path, FolderIn(Base));
  EXPECT_EQ(ModeOf(Path), 0700u);
  QFile Kept(QDir(Path).filePath(QStringLiteral("kept.txt")));
  ASSERT_TRUE(Kept.open(QIODevice::WriteOnly));
  Kept.close();
  EXPECT_EQ(PrivateTempFolder(Base.path()), Path);
  EXPECT_TRUE(Kept.exists()) << "a second call keeps what is in the folder";

  // chmod ignores the umask, so the folder really is 0777 before the next call has to narrow it.
  ASSERT_EQ(chmod(QFile::encodeName(Path).constData(), 0777), 0);
  PrivateTempFolder(Base.path());
  EXPECT_EQ(ModeOf(Path), 0700u) << "a folder found open to others is narrowed";
  // Without an argument the location depends on the machine, so only a non-empty answer is
  // checked.
  EXPECT_FALSE(PrivateTempFolder().isEmpty());
}

TEST(PrivateTempFolder, RefusesWhatItDoesNotOwnOutright) {
  struct TCase {
    const char *Name;
    std::function<bool(const QString &Path, const QString &Elsewhere)> Plant;
    const char *Reason;
  };
  const TCase Cases[] = {
      {"link to a folder",
       [](const QString &Path, const QString &Elsewhere) {
         return QDir().mkpath(Elsewhere) && symlink(QFile::encodeName(Elsewhere).constData(),
                                                    QFile::encodeName(Path).constData()) == 0;
       },
       "symbolic link"},
      {"dangling link",
       [](const QString &Path, const QString &Elsewhere) {
         // Elsewhere is not created here, so a check that follows links would find nothing at Path
         // and take the name for free.
         return symlink(QFile::encodeName(Elsewhere).constData(), QFile::encodeName(Path).constData()) == 0;
       },
       "symbolic link"},
      {"plain file",
       [](const QString &Path, const QString &) {
         QFile F(Path);
         return F.open(QIODevice::WriteOnly);
       },
       "not a folder"},
      {"another user's folder",
       [](const QString &Path, const QString &) {
         return QDir().mkpath(Path) && chown(QFile::encodeName(Path).constData(), 65534, 65534) == 0;
       },
       "belongs to user 65534"},
  };
  for (const TCase &C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case gets its own base, so what one case plants cannot block the next.
    QTemporaryDir Base;
    ASSERT_TRUE(Base.isValid());
    const QString Path = FolderIn(Base);
    const QString Elsewhere = Base.filePath(QStringLiteral("elsewhere"));
    // Only root can give a folder away.
    if (QByteArray(C.Name).startsWith("another") && geteuid() != 0)
      continue;
    ASSERT_TRUE(C.Plant(Path, Elsewhere));
    try {
      PrivateTempFolder(Base.path());
      ADD_FAILURE() << "accepted";
    } catch (const Exception &E) {
      // The message has to name the path as well as the reason, so that a user can find the entry
      // that is in the way.
      EXPECT_TRUE(E.Message().contains(Path)) << E.Message().toStdString();
      EXPECT_TRUE(E.Message().contains(QLatin1String(C.Reason))) << E.Message().toStdString();
    }
  }
}
