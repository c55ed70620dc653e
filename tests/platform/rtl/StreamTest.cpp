#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include "SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(MemoryStream, ReadWriteSeekAndShortReads) {
  TMemoryStream S;
  S.WriteBuffer("abcdef", 6);
  EXPECT_EQ(S.Size(), 6);
  EXPECT_EQ(S.Position(), 6);
  S.SetPosition(4);
  char Buf[8] = {};
  EXPECT_EQ(S.Read(Buf, 8), 2);
  EXPECT_EQ(QByteArray(Buf, 2), "ef");
  S.SetPosition(5);
  EXPECT_THROW(S.ReadBuffer(Buf, 2), EReadError);
  EXPECT_EQ(S.Seek(-2, TSeekOrigin::soEnd), 4);
  S.SetSize(2);
  EXPECT_EQ(S.Position(), 2);
  EXPECT_EQ(S.ToBytes(), "ab");
}

TEST(MemoryStream, PositionsBeyondFourGigabytesAreNotTruncated) {
  TMemoryStream S;
  // Seeking is arithmetic only; no memory is taken for the far position.
  EXPECT_EQ(S.Seek(int64_t(5) << 30, TSeekOrigin::soBeginning), int64_t(5) << 30);
  EXPECT_EQ(S.Remaining(), -(int64_t(5) << 30));
}

TEST(FileStream, CreateWriteReopenAndErrors) {
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("żółw.bin"));
  {
    TFileStream F(Name, fmCreate);
    F.WriteBuffer("0123456789", 10);
    F.SetSize(4);
  }
  TFileStream F(Name, fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(F.Size(), 4);
  TMemoryStream M;
  M.CopyFrom(F, 0);
  EXPECT_EQ(M.ToBytes(), "0123");
  try {
    TFileStream Missing(Dir.filePath(QStringLiteral("missing")), fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError &E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("missing"))) << E.what();
  }
  EXPECT_THROW(TFileStream(Dir.filePath(QStringLiteral("no/such/dir/x")), fmCreate), EFCreateError);
}

// Failing system calls name the file and the system's reason.
TEST(FileStream, SystemErrorsNameTheFileAndTheReason) {
  QTemporaryDir Dir;
  auto Message = [](const std::function<void()> &Fn) {
    try {
      Fn();
    } catch (const Exception &E) {
      return E.Message();
    }
    return QStringLiteral("<no error>");
  };
  EXPECT_EQ(Message([&] { TFileStream F(Dir.path(), fmOpenRead); }),
            QStringLiteral("Cannot open file \"%1\". Is a directory").arg(Dir.path()));
  if (!QFile::exists(QStringLiteral("/dev/full")))
    GTEST_SKIP() << "no /dev/full to stand for a full disk";
  TFileStream Full(QStringLiteral("/dev/full"), fmOpenWrite);
  const char Bytes[16] = {};
  EXPECT_EQ(Message([&] { Full.WriteBuffer(Bytes, sizeof Bytes); }),
            QStringLiteral("Stream write error: \"/dev/full\". No space left on device"));
}

// Every reader of a file goes through TFileStream: a named pipe (an open that waits
// for a writer) and a link to /dev/zero (a read that never ends) are refused at the
// open, also when the name was checked before and swapped since.
TEST(FileStream, PipesAndDevicesAreRefusedForReading) {
  QTemporaryDir Dir;
  EXPECT_EQ(SpecialFiles::CheckRefused([](const QString &P) { TFileStream F(P, fmOpenRead | fmShareDenyWrite); },
                                       Dir.filePath(QStringLiteral("special.bin")), SpecialFiles::Devices),
            QString());
}
