#pragma once
// The rules every save of the program keeps, run against one save function: a new file
// gets 0666 less the umask, a replaced one keeps its mode; a read-only target is
// refused (also for a privileged user, also for a normal one); a link is followed and
// its target replaced, a dangling link refused; a 250-byte file name works; on a full
// file system the old file stays. A failed save names the file, leaves the old bytes
// and no temporary file.
//
// Each check returns what went wrong (empty: nothing), so the same checks also run in a
// child process: one that became the user "nobody", or one with a file system of its
// own (a 256 KB tmpfs in a private mount namespace, gone with the child, or a file size
// limit, which any user may set).

#include "ChildProcess.h"
#include "ErrorOf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace SaveRules {

// Writes Path; Big asks for at least 64 KB more than a small save (bytes that do not
// compress away).
using TSave = std::function<void(const QString &Path, bool Big)>;

// Bytes that do not compress: Big gives 80 KB more.
inline QByteArray Noise(bool Big) {
  QByteArray Result(Big ? 80 * 1024 + 16 : 16, Qt::Uninitialized);
  uint32_t X = Big ? 2463534242u : 88172645u;
  for (char &B : Result) {
    X ^= X << 13;
    X ^= X >> 17;
    X ^= X << 5;
    B = char(X);
  }
  return Result;
}

// The same as letters and digits (any code page holds them).
inline QString NoiseText(bool Big) {
  QString Result;
  for (const char B : Noise(Big))
    Result += QLatin1Char("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[uint8_t(B) % 64]);
  return Result;
}

inline QByteArray Bytes(const QString &Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

inline QStringList Entries(const QString &Dir) {
  return QDir(Dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

inline mode_t ModeOf(const QString &Path) {
  struct stat Info;
  return ::stat(QFile::encodeName(Path).constData(), &Info) == 0 ? Info.st_mode & 07777 : mode_t(-1);
}

class TUmask {
public:
  explicit TUmask(mode_t Mask) : FOld(::umask(Mask)) {}
  ~TUmask() { ::umask(FOld); }
  TUmask(const TUmask &) = delete;
  TUmask &operator=(const TUmask &) = delete;

private:
  mode_t FOld;
};

inline QString Octal(mode_t Mode) { return QString::number(Mode, 8); }

// A save that must fail: the message names the file, the old bytes stay and the
// folder holds what it held.
inline QString ExpectRefused(const TSave &Save, const QString &Path, const QString &Folder, bool Big = true) {
  const QByteArray Before = Bytes(Path);
  const QStringList Listed = Entries(Folder);
  const QString Message = ErrorOf([&] { Save(Path, Big); });
  if (Message == u"<no error>"_qs)
    return QStringLiteral("saving %1 succeeded").arg(Path);
  if (!Message.contains(u'"' + Path + u'"'))
    return QStringLiteral("the error does not name %1: %2").arg(Path, Message);
  if (Bytes(Path) != Before)
    return QStringLiteral("%1 changed").arg(Path);
  if (Entries(Folder) != Listed)
    return QStringLiteral("the folder holds %1, before %2").arg(Entries(Folder).join(u' '), Listed.join(u' '));
  return QString();
}

// Modes under a umask, a replaced file's mode, a read-only target.
inline QString CheckModes(const TSave &Save, const QString &Dir) {
  struct TCase {
    mode_t Umask;
    mode_t Expected;
  };
  for (const TCase &C : {TCase{077, 0600}, TCase{022, 0644}, TCase{002, 0664}}) {
    const QString Path = Dir + QStringLiteral("/new-%1.out").arg(Octal(C.Umask));
    {
      TUmask Mask(C.Umask);
      Save(Path, false);
    }
    if (ModeOf(Path) != C.Expected)
      return QStringLiteral("a new file under umask %1 has mode %2").arg(Octal(C.Umask), Octal(ModeOf(Path)));
  }
  const QString Kept = Dir + u"/kept.out"_qs;
  Save(Kept, false);
  ::chmod(QFile::encodeName(Kept).constData(), 0640);
  const QByteArray Small = Bytes(Kept);
  {
    TUmask Mask(0);
    Save(Kept, true);
  }
  if (ModeOf(Kept) != 0640)
    return QStringLiteral("a replaced 0640 file has mode %1").arg(Octal(ModeOf(Kept)));
  if (Bytes(Kept) == Small)
    return u"the replaced file kept its old bytes"_qs;
  const QString ReadOnly = Dir + u"/read-only.out"_qs;
  Save(ReadOnly, false);
  ::chmod(QFile::encodeName(ReadOnly).constData(), 0444);
  if (QString Fault = ExpectRefused(Save, ReadOnly, Dir); !Fault.isEmpty())
    return u"read-only target: "_qs + Fault;
  if (ModeOf(ReadOnly) != 0444)
    return u"the read-only target's mode changed"_qs;
  return QString();
}

// Links followed (also across folders), dangling links refused, long names.
inline QString CheckLinksAndNames(const TSave &Save, const QString &Dir) {
  const QString Here = Dir + u"/here"_qs, There = Dir + u"/there"_qs;
  QDir().mkpath(Here);
  QDir().mkpath(There);
  const QString Target = There + u"/target.out"_qs, Link = Here + u"/link.out"_qs;
  Save(Target, false);
  ::chmod(QFile::encodeName(Target).constData(), 0604);
  const QByteArray Small = Bytes(Target);
  QFile::link(u"../there/target.out"_qs, Link); // relative to the link's folder
  const QString Chain = Here + u"/chain.out"_qs;
  QFile::link(Link, Chain);
  for (const QString &Via : {Link, Chain}) {
    Save(Target, false);
    Save(Via, true);
    if (!QFileInfo(Via).isSymLink())
      return QStringLiteral("%1 is no longer a link").arg(Via);
    if (Bytes(Target) == Small || Bytes(Target) != Bytes(Via))
      return QStringLiteral("the link's target does not hold the save through %1").arg(Via);
    if (ModeOf(Target) != 0604)
      return QStringLiteral("the link's target has mode %1").arg(Octal(ModeOf(Target)));
  }
  if (Entries(Here) != QStringList{u"chain.out"_qs, u"link.out"_qs} || Entries(There) != QStringList{u"target.out"_qs})
    return QStringLiteral("left: %1 | %2").arg(Entries(Here).join(u' '), Entries(There).join(u' '));
  const QString Dangling = Here + u"/dangling.out"_qs;
  QFile::link(u"../there/missing.out"_qs, Dangling);
  if (QString Fault = ExpectRefused(Save, Dangling, There); !Fault.isEmpty())
    return u"dangling link: "_qs + Fault;
  if (!QFileInfo(Dangling).isSymLink() || QFileInfo::exists(There + u"/missing.out"_qs))
    return u"the dangling link was replaced or its target made"_qs;
  const QString Long = Dir + u'/' + QString(246, u'n') + u".out"_qs; // 250 bytes, NAME_MAX 255
  Save(Long, false);
  Save(Long, true);
  if (Bytes(Long).size() < 64 * 1024)
    return u"the 250-byte name was not saved"_qs;
  const QString Folder = Dir + u"/folder.out"_qs;
  QDir().mkpath(Folder);
  if (QString Fault = ExpectRefused(Save, Folder, Dir); !Fault.isEmpty())
    return u"folder as target: "_qs + Fault;
  return QString();
}

// Empty when a privileged test process can become "nobody" in a child, else why not.
inline QString NormalUserUnavailable() {
  if (::geteuid() != 0)
    return QString(); // already a normal user: the checks run in the process itself
  if (!::getpwnam("nobody"))
    return u"running as root and there is no user \"nobody\" to become"_qs;
  return QString();
}

// The checks a normal user sees: as such a user (a privileged process becomes "nobody"
// in a child), modes and read-only targets, and a folder it may not write.
inline QString CheckAsNormalUser(const TSave &Save, const QString &Dir) {
  const auto Check = [&]() -> QString {
    if (QString Fault = CheckModes(Save, Dir + u"/modes"_qs); !Fault.isEmpty())
      return Fault;
    const QString Locked = Dir + u"/locked"_qs;
    QDir().mkpath(Locked);
    const QString Old = Locked + u"/old.out"_qs;
    Save(Old, false);
    ::chmod(QFile::encodeName(Locked).constData(), 0555);
    QString Fault = ExpectRefused(Save, Old, Locked);
    if (Fault.isEmpty())
      Fault = ExpectRefused(Save, Locked + u"/new.out"_qs, Locked, false);
    ::chmod(QFile::encodeName(Locked).constData(), 0755);
    return Fault.isEmpty() ? Fault : u"folder that may not be written: "_qs + Fault;
  };
  QDir().mkpath(Dir + u"/modes"_qs);
  if (::geteuid() != 0)
    return Check();
  const passwd *Nobody = ::getpwnam("nobody");
  const uid_t Uid = Nobody->pw_uid;
  const gid_t Gid = Nobody->pw_gid;
  return InChild(
      [&]() -> QString {
        for (const QString &Path : {Dir, Dir + u"/modes"_qs})
          if (::chown(QFile::encodeName(Path).constData(), Uid, Gid) != 0)
            return u"cannot give the folder to nobody"_qs;
        if (::setgroups(0, nullptr) != 0 || ::setgid(Gid) != 0 || ::setuid(Uid) != 0)
          return u"cannot become nobody"_qs;
        if (::access(QFile::encodeName(Dir).constData(), W_OK | X_OK) != 0)
          return u"nobody cannot reach the test folder"_qs;
        return QString();
      },
      Check);
}

// A full disk for any user: in a child whose files may not grow beyond 32 KB
// (RLIMIT_FSIZE: a write past it fails with EFBIG, as one on a full disk fails with
// ENOSPC), a big save over an old file and a big new file are refused.
inline QString CheckFileSizeLimit(const TSave &Save, const QString &Dir) {
  const QString Old = Dir + u"/limited.out"_qs;
  Save(Old, false);
  return InChild(
      []() -> QString {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit Limit;
        ::getrlimit(RLIMIT_FSIZE, &Limit);
        Limit.rlim_cur = 32 * 1024;
        return ::setrlimit(RLIMIT_FSIZE, &Limit) == 0 ? QString() : u"cannot limit the file size"_qs;
      },
      [&]() -> QString {
        if (QString Fault = ExpectRefused(Save, Old, Dir); !Fault.isEmpty())
          return u"replacing: "_qs + Fault;
        if (QString Fault = ExpectRefused(Save, Dir + u"/new.out"_qs, Dir); !Fault.isEmpty())
          return u"a new file: "_qs + Fault;
        return QString();
      });
}

// Empty when a child may mount a small file system of its own, else why not.
inline QString FullDiskUnavailable() {
  if (::geteuid() != 0)
    return u"mounting a small tmpfs needs root (the test runs as a normal user)"_qs;
  return QString();
}

// On a 256 KB file system filled up: the old file stays, a new one is not left half.
inline QString CheckFullDisk(const TSave &Save, const QString &Dir) {
  return InChild(
      [&]() -> QString {
        const QByteArray Path = QFile::encodeName(Dir);
        if (::unshare(CLONE_NEWNS) != 0)
          return u"SKIP no private mount namespace"_qs;
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", Path.constData(), "tmpfs", 0, "size=256k,mode=0755") != 0)
          return u"SKIP cannot mount a tmpfs"_qs;
        return QString();
      },
      [&]() -> QString {
        const QString Old = Dir + u"/old.out"_qs;
        Save(Old, false);
        QFile Filler(Dir + u"/filler"_qs);
        if (!Filler.open(QIODevice::WriteOnly))
          return u"no filler"_qs;
        const QByteArray Block(4096, 'f');
        while (Filler.write(Block) == Block.size() && Filler.flush()) {
        }
        Filler.close();
        if (QString Fault = ExpectRefused(Save, Old, Dir); !Fault.isEmpty())
          return u"replacing: "_qs + Fault;
        if (QString Fault = ExpectRefused(Save, Dir + u"/new.out"_qs, Dir); !Fault.isEmpty())
          return u"a new file: "_qs + Fault;
        return QString();
      });
}

} // namespace SaveRules

// The three groups of checks for one save function, as tests of a fixture.
#define KELMO_SAVE_RULES_TESTS(Suite, SaveFunction)                                                                   \
  TEST(Suite, KeepsModesRefusesReadOnlyFollowsLinks) {                                                                 \
    QTemporaryDir Dir;                                                                                                 \
    EXPECT_EQ(SaveRules::CheckModes(SaveFunction, Dir.path()), QString());                                            \
    EXPECT_EQ(SaveRules::CheckLinksAndNames(SaveFunction, Dir.path()), QString());                                    \
  }                                                                                                                    \
  TEST(Suite, AsANormalUser) {                                                                                         \
    if (const QString Why = SaveRules::NormalUserUnavailable(); !Why.isEmpty())                                       \
      GTEST_SKIP() << Why.toStdString();                                                                               \
    QTemporaryDir Dir;                                                                                                 \
    EXPECT_EQ(SaveRules::CheckAsNormalUser(SaveFunction, Dir.path()), QString());                                     \
  }                                                                                                                    \
  TEST(Suite, BeyondTheFileSizeLimit) {                                                                                \
    QTemporaryDir Dir;                                                                                                 \
    EXPECT_EQ(SaveRules::CheckFileSizeLimit(SaveFunction, Dir.path()), QString());                                    \
  }                                                                                                                    \
  TEST(Suite, OnAFullFileSystem) {                                                                                     \
    if (const QString Why = SaveRules::FullDiskUnavailable(); !Why.isEmpty())                                         \
      GTEST_SKIP() << Why.toStdString();                                                                               \
    QTemporaryDir Dir;                                                                                                 \
    const QString Fault = SaveRules::CheckFullDisk(SaveFunction, Dir.path());                                         \
    if (Fault.startsWith(u"SKIP "_qs))                                                                                 \
      GTEST_SKIP() << Fault.mid(5).toStdString();                                                                      \
    EXPECT_EQ(Fault, QString());                                                                                       \
  }
