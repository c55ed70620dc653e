/*
 * Checks the compound files that WriteCompoundFile produces, from three sides: a foreign reader
 * gets the stream back, bad requests are refused before anything is written, and a write that
 * fails midway is undone. CfbTestData supplies repeatable contents and CfbHeaderField looks into
 * the finished header, while TFillingStream provokes the failure at a chosen byte.
 */
#include "platform/rtl/CompoundFile.h"

#include "ErrorOf.h"
#include "PythonModule.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Bytes that differ from sector to sector, so a sector out of place shows.
QByteArray CfbTestData(int64_t Size) {
  QByteArray B(qsizetype(Size), Qt::Uninitialized);
  // A xorshift generator with a fixed start, so each run gets the same bytes. The start must not
  // be zero, because shifts and xors of zero stay zero and the data would be constant.
  uint32_t X = 2463534242u;
  for (int64_t I = 0; I < Size; ++I) {
    X ^= X << 13;
    X ^= X >> 17;
    X ^= X << 5;
    B[qsizetype(I)] = char(X >> 24);
  }
  return B;
}

uint32_t CfbHeaderField(const QByteArray &File, int Offset) {
  uint32_t V = 0;
  // Little-endian, so the highest byte is taken first: bytes 01 02 00 00 give 0x201. Without the
  // cast a char of 0x80 or more could be sign-extended and overwrite the upper bits.
  for (int I = 3; I >= 0; --I)
    V = V << 8 | uint8_t(File[Offset + I]);
  return V;
}

// A memory stream that takes only Limit bytes in all, like a disk that fills up.
class TFillingStream : public TMemoryStream {
public:
  explicit TFillingStream(int64_t Limit) : FLimit(Limit) {}
  int64_t Write(const void *Buffer, int64_t Count) override {
    // Takes what still fits and passes on a short count instead of raising an error itself. With
    // 91 bytes left, a write of 512 stores 91 and every later one stores nothing.
    const int64_t N = std::min(Count, FLimit);
    FLimit -= N;
    return TMemoryStream::Write(Buffer, N);
  }

private:
  int64_t FLimit;
};

} // namespace

// olefile, a reader nobody here wrote, opens each file without a parsing issue and
// returns the stream byte for byte: an empty stream, the largest one in the mini
// stream, the smallest one in sectors of its own, and files whose FAT needs one and
// two DIFAT sectors.
TEST(CompoundFile, OlefileReadsTheStreamBackInEveryPlacement) {
  const QString Python = PythonWithModule(QStringLiteral("olefile"));
  if (Python.isEmpty())
    GTEST_SKIP() << "python3-olefile is not installed (.ci/install-deps installs it)";
  struct TCase {
    int64_t Size;
    bool MiniStream;
    uint32_t DifatSectors;
  };
  // 4095 and 4096 lie on both sides of the mini stream limit. A FAT sector of 512 bytes maps 128
  // sectors and the header lists 109 FAT sectors. 7500000 bytes fill 14649 sectors and need at
  // least 115 FAT sectors, so one DIFAT sector with its 127 entries takes the rest. 16000000 bytes
  // need at least 245, and the 136 beyond the header no longer fit into one.
  const TCase Cases[] = {{0, false, 0},         {1, true, 0},          {4095, true, 0},
                         {4096, false, 0},      {7500000, false, 1},   {16000000, false, 2}};
  QTemporaryDir Dir;
  QStringList Files;
  QStringList Expected;
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Size);
    const QByteArray Data = CfbTestData(Case.Size);
    const QString Name = Dir.filePath(QStringLiteral("%1.xls").arg(Case.Size));
    {
      // The inner block ends the life of the writing stream before the file is loaded again and
      // handed to Python.
      TFileStream F(Name, fmCreate);
      WriteCompoundFile(F, QStringLiteral("Workbook"), Data);
    }
    TMemoryStream M;
    M.LoadFromFile(Name);
    const QByteArray File = M.ToBytes();
    EXPECT_EQ(File.size() % 512, 0);
    EXPECT_EQ(CfbHeaderField(File, 64) > 0, Case.MiniStream) << "mini FAT sectors";
    EXPECT_EQ(CfbHeaderField(File, 72), Case.DifatSectors) << "DIFAT sectors";
    Files << Name;
    // Must match the print call of the script field by field: length, MD5, number of parsing
    // issues, stream list and four times. None means that neither the stream nor the root entry
    // carries a creation or modification time.
    Expected << QStringLiteral("%1 %2 0 [['Workbook']] [None, None, None, None]")
                    .arg(Case.Size)
                    .arg(QString::fromLatin1(QCryptographicHash::hash(Data, QCryptographicHash::Md5).toHex()));
  }
  // One interpreter run reads all files, so the output lines come in the order of Files.
  // DEFECT_UNSURE makes olefile raise even on doubtful defects, which then shows as a nonzero exit
  // code.
  const TPythonResult R = RunPython(Python,
                                    QStringLiteral("import sys, hashlib, olefile\n"
                                                   "for p in sys.argv[1:]:\n"
                                                   "  f = olefile.OleFileIO(p, raise_defects=olefile.DEFECT_UNSURE)\n"
                                                   "  d = f.openstream('Workbook').read()\n"
                                                   "  t = [f.getctime('Workbook'), f.getmtime('Workbook'),\n"
                                                   "       f.root.getctime(), f.root.getmtime()]\n"
                                                   "  print(len(d), hashlib.md5(d).hexdigest(), len(f.parsing_issues),\n"
                                                   "        f.listdir(), t)\n"
                                                   "  f.close()\n"),
                                    Files);
  ASSERT_EQ(R.ExitCode, 0) << R.Err.toStdString();
  EXPECT_EQ(R.Out.trimmed().split(u'\n'), Expected);
}

TEST(CompoundFile, RefusesWhatItCannotHoldBeforeWriting) {
  struct TCase {
    const char *Name;
    int64_t Size;
    const char *Error;
  };
  // The limits are missed by one where possible: the second name has 32 characters, and 1 << 31 is
  // one byte more than the largest size.
  const TCase Cases[] = {
      {"", 0, "Compound file: the stream name \"\" must have 1 to 31 characters"},
      {"WorkbookWorkbookWorkbookWorkbook", 0,
       "Compound file: the stream name \"WorkbookWorkbookWorkbookWorkbook\" must have 1 to 31 characters"},
      {"Book/1", 0, "Compound file: the stream name \"Book/1\" contains \"/\""},
      {"Book!", 0, "Compound file: the stream name \"Book!\" contains \"!\""},
      {"Workbook", int64_t(1) << 31,
       "Compound file: the stream \"Workbook\" of 2147483648 bytes is larger than the 2147483647 bytes a compound "
       "file can hold"},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TMemoryStream Target;
    // The size check comes first, so no data is read for the oversized stream.
    EXPECT_EQ(ErrorOf<ECompoundFileError>(
                  [&] { WriteCompoundFile(Target, QString::fromLatin1(Case.Name), nullptr, Case.Size); }),
              QString::fromUtf8(Case.Error));
    EXPECT_EQ(Target.Size(), 0);
  }
}

TEST(CompoundFile, AFailingWriteLeavesTheTargetAsItWas) {
  const QByteArray Data = CfbTestData(10000);
  // The room runs out after 3 bytes, shortly after the first 512-byte sector, and at the size of
  // the data. Even the last is too little, because the header and the other sectors come on top of
  // the 10000 bytes.
  for (const int64_t Limit : {int64_t(3), int64_t(600), int64_t(10000)}) {
    SCOPED_TRACE(Limit);
    // The extra 3 bytes pay for the "abc" written first, so Limit is what remains for the compound
    // file.
    TFillingStream Target(Limit + 3);
    Target.WriteBuffer("abc", 3);
    EXPECT_EQ(ErrorOf<EWriteError>([&] { WriteCompoundFile(Target, QStringLiteral("Workbook"), Data); }),
              QStringLiteral("Stream write error"));
    // Some bytes of the file were already accepted at this point, so stopping is not enough: the
    // writer has to take them back and keep what stood before.
    EXPECT_EQ(Target.ToBytes(), "abc");
  }
}
