/*
 * Checks a file stream that writes beside its target and replaces it only when Commit is called.
 * The tests cover the replaced contents and permissions, a stream dropped without Commit, and
 * failures that must leave the old file and no leftovers. The shared save rules then run against
 * this stream and against saving a memory stream, each wrapped in a function taking a path and a
 * size flag.
 */
#include "ErrorOf.h"
#include "FileSizeLimit.h"
#include "SaveRules.h"

#include "platform/rtl/ReplacingFileStream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray FileBytes(const QString &Path) {
  QFile F(Path);
  // The marker keeps a missing file apart from an empty one.
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

} // namespace

// The target changes only at Commit, keeps its permissions, and no temporary file is left.
TEST(ReplacingFileStream, ReplacesTheTargetOnlyAtCommit) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("out.txt"));
  {
    TReplacingFileStream New(Path);
    New.WriteBuffer("first", 5);
    New.Commit();
  }
  EXPECT_EQ(FileBytes(Path), "first");
  QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner);
  {
    TReplacingFileStream Dropped(Path);
    // The block ends without Commit, so these bytes must never reach the target.
    Dropped.WriteBuffer("never", 5);
  }
  EXPECT_EQ(FileBytes(Path), "first");
  {
    // More than the buffer holds, a seek back and the position in between.
    TReplacingFileStream Big(Path);
    const QByteArray Block(100000, 'x');
    Big.WriteBuffer(Block.constData(), Block.size());
    Big.WriteBuffer("tail", 4);
    EXPECT_EQ(Big.Position(), 100004);
    // Going back overwrites without truncating: the first x becomes y and the size stays 100004.
    Big.SetPosition(0);
    Big.WriteBuffer("y", 1);
    Big.Commit();
  }
  const QByteArray Bytes = FileBytes(Path);
  EXPECT_EQ(Bytes.size(), 100004);
  EXPECT_TRUE(Bytes.startsWith("yx") && Bytes.endsWith("xtail"));
  // Qt reports the current user's rights beside the owner's, so the two flags set above read back
  // as four.
  EXPECT_EQ(QFile::permissions(Path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{u"out.txt"_qs});
}

TEST(ReplacingFileStream, FailuresNameTheFileAndKeepTheOldOne) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("out.txt"));
  // A missing directory is already reported by the constructor, before anything is written.
  EXPECT_EQ(ErrorOf([&] { TReplacingFileStream S(Dir.filePath(QStringLiteral("no/such/out.txt"))); }),
            QStringLiteral("Cannot create file \"%1\". No such file or directory").arg(Dir.filePath(u"no/such/out.txt"_qs)));
  {
    TReplacingFileStream Old(Path);
    Old.WriteBuffer("old", 3);
    Old.Commit();
  }
  {
    // Declared before the stream, so the limit still applies while the stream is being destroyed.
    TFileSizeLimit Limit(16);
    TReplacingFileStream Full(Path);
    const QByteArray Block(1000, 'x');
    // Both calls are inside because buffered bytes may reach the disk only at Commit, so either
    // one may raise the error.
    const QString Message = ErrorOf([&] {
      Full.WriteBuffer(Block.constData(), Block.size());
      Full.Commit();
    });
    EXPECT_TRUE(Message.startsWith(QStringLiteral("Stream write error: \"%1\". ").arg(Path))) << Message.toStdString();
  }
  EXPECT_EQ(FileBytes(Path), "old");
  // The failed stream must have removed its temporary file as well.
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{u"out.txt"_qs});
}

namespace {

void SaveThroughStream(const QString &Path, bool Big) {
  const QByteArray Bytes = SaveRules::Noise(Big);
  TReplacingFileStream File(Path);
  File.WriteBuffer(Bytes.constData(), Bytes.size());
  File.Commit();
}

void SaveMemoryStream(const QString &Path, bool Big) { TBytesStream(SaveRules::Noise(Big)).SaveToFile(Path); }

} // namespace

// Both savers have the same signature, so one set of rules can test them under separate suite
// names.
KELMO_SAVE_RULES_TESTS(ReplacingFileStreamRules, SaveThroughStream)
KELMO_SAVE_RULES_TESTS(MemoryStreamSaveRules, SaveMemoryStream)
