// libFuzzer target of the tagged-stream readers: every reader over the input
// bytes must return or reject them with EStreamError / EReadError. Anything
// else escapes and is reported as a crash. With KELMO_FUZZ_SEEDS set to a
// folder, the valid seed streams are written there first (use it as corpus).

#include "cube/engine/xhStreamFuzzDriver.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (const char *Folder = std::getenv("KELMO_FUZZ_SEEDS")) {
    QDir().mkpath(QString::fromLocal8Bit(Folder));
    int N = 0;
    for (const QByteArray &Seed : StreamFuzz::SeedStreams()) {
      QFile F(QString::fromLocal8Bit(Folder) + QStringLiteral("/seed%1").arg(N++));
      if (F.open(QIODevice::WriteOnly))
        F.write(Seed);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const QByteArray Bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
  std::vector<int64_t> Starts = {0};
  if (Size > 2)
    Starts.push_back(int64_t(Data[Size - 1] % Size)); // a second start chosen by the input itself
  StreamFuzz::TReaderOutcome Outcome;
  StreamFuzz::DriveReaders(Bytes, Starts, Outcome);
  return 0;
}
