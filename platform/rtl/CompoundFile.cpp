#include "platform/rtl/CompoundFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Sector layout, in file order after the 512-byte header: the stream's own sectors (or
// the mini stream's), the mini FAT, the directory, the FAT, the DIFAT. The data thus
// goes out in one piece straight from the caller's buffer.

namespace {

constexpr uint32_t CfbFreeSect = 0xFFFFFFFF;
constexpr uint32_t CfbEndOfChain = 0xFFFFFFFE;
constexpr uint32_t CfbFatSect = 0xFFFFFFFD;
constexpr uint32_t CfbDifSect = 0xFFFFFFFC;
constexpr uint32_t CfbNoStream = 0xFFFFFFFF;

constexpr int64_t CfbSectorSize = 512;
constexpr int64_t CfbMiniSectorSize = 64;
constexpr int64_t CfbMiniStreamCutoff = 4096;
constexpr int64_t CfbIdsPerSector = CfbSectorSize / 4;          // FAT and mini FAT entries
constexpr int64_t CfbHeaderDifatIds = 109;                      // FAT sectors the header lists
constexpr int64_t CfbDifatIdsPerSector = CfbIdsPerSector - 1;   // the last one links the next
constexpr int64_t CfbDirEntrySize = 128;
constexpr int64_t CfbMaxStreamSize = int64_t(0x7FFFFFFF);       // version 3 keeps sizes in 31 bits
constexpr int CfbMaxNameLength = 31;

void CfbPut16(char *P, uint16_t V) {
  P[0] = char(V);
  P[1] = char(V >> 8);
}

void CfbPut32(char *P, uint32_t V) {
  CfbPut16(P, uint16_t(V));
  CfbPut16(P + 2, uint16_t(V >> 16));
}

int64_t CfbCeilDiv(int64_t A, int64_t B) { return (A + B - 1) / B; }

// One 128-byte directory entry; the unused ones are zero with no siblings or child.
void CfbPutDirEntry(char *P, const QString &Name, uint8_t Type, uint32_t Child, uint32_t Start, uint32_t Size) {
  for (int I = 0; I < Name.size(); ++I)
    CfbPut16(P + 2 * I, Name[I].unicode());
  CfbPut16(P + 64, Name.isEmpty() ? 0 : uint16_t(2 * (Name.size() + 1)));
  P[66] = char(Type);
  P[67] = Type == 0 ? 0 : 1; // black: the tree of one stream is one black node
  CfbPut32(P + 68, CfbNoStream);
  CfbPut32(P + 72, CfbNoStream);
  CfbPut32(P + 76, Child);
  CfbPut32(P + 116, Start);
  CfbPut32(P + 120, Size);
}

struct TCfbLayout {
  int64_t DataSectors = 0;    // the stream's sectors, or the mini stream's
  int64_t MiniSectors = 0;    // 0 when the stream lies in sectors of its own
  int64_t MiniFatSectors = 0;
  int64_t FatSectors = 0;
  int64_t DifatSectors = 0;

  int64_t MiniFatStart() const { return DataSectors; }
  int64_t DirSector() const { return DataSectors + MiniFatSectors; }
  int64_t FatStart() const { return DirSector() + 1; }
  int64_t DifatStart() const { return FatStart() + FatSectors; }
  int64_t TotalSectors() const { return DifatStart() + DifatSectors; }
};

TCfbLayout CfbPlan(int64_t Size) {
  TCfbLayout L;
  if (Size > 0 && Size < CfbMiniStreamCutoff) {
    L.MiniSectors = CfbCeilDiv(Size, CfbMiniSectorSize);
    L.DataSectors = CfbCeilDiv(L.MiniSectors * CfbMiniSectorSize, CfbSectorSize);
    L.MiniFatSectors = CfbCeilDiv(L.MiniSectors, CfbIdsPerSector);
  } else {
    L.DataSectors = CfbCeilDiv(Size, CfbSectorSize);
  }
  // The FAT covers every sector, its own and the DIFAT's included: grow both until
  // they cover themselves (the counts only rise, so this ends after a few rounds).
  const int64_t Others = L.DataSectors + L.MiniFatSectors + 1;
  for (;;) {
    const int64_t Difat = std::max<int64_t>(0, CfbCeilDiv(L.FatSectors - CfbHeaderDifatIds, CfbDifatIdsPerSector));
    const int64_t Fat = CfbCeilDiv(Others + L.FatSectors + Difat, CfbIdsPerSector);
    if (Fat == L.FatSectors && Difat == L.DifatSectors)
      return L;
    L.FatSectors = Fat;
    L.DifatSectors = Difat;
  }
}

void CfbCheck(const QString &StreamName, int64_t Size) {
  if (StreamName.isEmpty() || StreamName.size() > CfbMaxNameLength)
    throw ECompoundFileError(QStringLiteral("Compound file: the stream name \"%1\" must have 1 to %2 characters")
                                 .arg(StreamName)
                                 .arg(CfbMaxNameLength));
  for (const QChar C : StreamName)
    if (C == u'/' || C == u'\\' || C == u':' || C == u'!')
      throw ECompoundFileError(
          QStringLiteral("Compound file: the stream name \"%1\" contains \"%2\"").arg(StreamName, QString(C)));
  if (Size < 0 || Size > CfbMaxStreamSize)
    throw ECompoundFileError(QStringLiteral("Compound file: the stream \"%1\" of %2 bytes is larger than the %3 bytes "
                                            "a compound file can hold")
                                 .arg(StreamName)
                                 .arg(Size)
                                 .arg(CfbMaxStreamSize));
}

// A chain of Count sectors from First in a FAT (or mini FAT) of 32-bit entries.
void CfbChain(char *Table, int64_t First, int64_t Count) {
  for (int64_t I = 0; I < Count; ++I)
    CfbPut32(Table + 4 * (First + I), I + 1 < Count ? uint32_t(First + I + 1) : CfbEndOfChain);
}

QByteArray CfbHeader(const TCfbLayout &L) {
  QByteArray H(CfbSectorSize, '\0');
  char *P = H.data();
  static const unsigned char Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(P, Signature, 8);
  CfbPut16(P + 24, 0x003E); // minor version
  CfbPut16(P + 26, 0x0003); // major version 3: 512-byte sectors
  CfbPut16(P + 28, 0xFFFE); // little-endian
  CfbPut16(P + 30, 9);      // sector shift
  CfbPut16(P + 32, 6);      // mini sector shift
  CfbPut32(P + 44, uint32_t(L.FatSectors));
  CfbPut32(P + 48, uint32_t(L.DirSector()));
  CfbPut32(P + 56, uint32_t(CfbMiniStreamCutoff));
  CfbPut32(P + 60, L.MiniFatSectors > 0 ? uint32_t(L.MiniFatStart()) : CfbEndOfChain);
  CfbPut32(P + 64, uint32_t(L.MiniFatSectors));
  CfbPut32(P + 68, L.DifatSectors > 0 ? uint32_t(L.DifatStart()) : CfbEndOfChain);
  CfbPut32(P + 72, uint32_t(L.DifatSectors));
  for (int64_t I = 0; I < CfbHeaderDifatIds; ++I)
    CfbPut32(P + 76 + 4 * I, I < L.FatSectors ? uint32_t(L.FatStart() + I) : CfbFreeSect);
  return H;
}

// Everything after the data: its padding, the mini FAT, the directory, the FAT, the DIFAT.
QByteArray CfbTail(const TCfbLayout &L, const QString &StreamName, int64_t Size) {
  const int64_t Padding = L.DataSectors * CfbSectorSize - Size;
  QByteArray T(Padding + (L.TotalSectors() - L.DataSectors) * CfbSectorSize, '\0');
  char *MiniFat = T.data() + Padding;
  char *Dir = MiniFat + L.MiniFatSectors * CfbSectorSize;
  char *Fat = Dir + CfbSectorSize;
  char *Difat = Fat + L.FatSectors * CfbSectorSize;

  std::memset(MiniFat, 0xFF, L.MiniFatSectors * CfbSectorSize);
  CfbChain(MiniFat, 0, L.MiniSectors);

  const bool InMini = L.MiniSectors > 0;
  const uint32_t RootStart = InMini ? 0 : CfbEndOfChain;
  const uint32_t StreamStart = Size == 0 ? CfbEndOfChain : 0; // sector 0 or mini sector 0
  CfbPutDirEntry(Dir, QStringLiteral("Root Entry"), 5, 1, RootStart, uint32_t(L.MiniSectors * CfbMiniSectorSize));
  CfbPutDirEntry(Dir + CfbDirEntrySize, StreamName, 2, CfbNoStream, StreamStart, uint32_t(Size));
  for (int I = 2; I < CfbSectorSize / CfbDirEntrySize; ++I)
    CfbPutDirEntry(Dir + I * CfbDirEntrySize, QString(), 0, CfbNoStream, 0, 0);

  std::memset(Fat, 0xFF, (L.FatSectors + L.DifatSectors) * CfbSectorSize);
  CfbChain(Fat, 0, L.DataSectors);
  CfbChain(Fat, L.MiniFatStart(), L.MiniFatSectors);
  CfbChain(Fat, L.DirSector(), 1);
  for (int64_t I = 0; I < L.FatSectors; ++I)
    CfbPut32(Fat + 4 * (L.FatStart() + I), CfbFatSect);
  for (int64_t I = 0; I < L.DifatSectors; ++I)
    CfbPut32(Fat + 4 * (L.DifatStart() + I), CfbDifSect);

  // The FAT sectors the header could not list, 127 a DIFAT sector, each linking the next.
  for (int64_t I = CfbHeaderDifatIds; I < L.FatSectors; ++I) {
    const int64_t K = I - CfbHeaderDifatIds;
    CfbPut32(Difat + (K / CfbDifatIdsPerSector) * CfbSectorSize + 4 * (K % CfbDifatIdsPerSector),
             uint32_t(L.FatStart() + I));
  }
  for (int64_t S = 0; S < L.DifatSectors; ++S)
    CfbPut32(Difat + S * CfbSectorSize + 4 * CfbDifatIdsPerSector,
             S + 1 < L.DifatSectors ? uint32_t(L.DifatStart() + S + 1) : CfbEndOfChain);
  return T;
}

} // namespace

void WriteCompoundFile(TStream &Target, const QString &StreamName, const char *Data, int64_t Size) {
  CfbCheck(StreamName, Size);
  const TCfbLayout Layout = CfbPlan(Size);
  const QByteArray Header = CfbHeader(Layout);
  const QByteArray Tail = CfbTail(Layout, StreamName, Size);

  const int64_t StartSize = Target.Size();
  try {
    Target.WriteBuffer(Header.constData(), Header.size());
    Target.WriteBuffer(Data, Size);
    Target.WriteBuffer(Tail.constData(), Tail.size());
  } catch (...) {
    try {
      if (Target.Size() > StartSize)
        Target.SetSize(StartSize);
    } catch (const Exception &) {
      // A stream that cannot be cut keeps what was written; the first error is the one reported.
    }
    throw;
  }
}
