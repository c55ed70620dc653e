#pragma once
// Reading back what the XLS writer wrote: the "Workbook" stream out of a compound file (a
// reader of our own, independent of the writer's layout) and the BIFF records of a stream.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace XLSTest {

inline uint32_t Le32(const QByteArray &B, qsizetype At) {
  return uint32_t(uint8_t(B[At])) | uint32_t(uint8_t(B[At + 1])) << 8 | uint32_t(uint8_t(B[At + 2])) << 16 |
         uint32_t(uint8_t(B[At + 3])) << 24;
}

inline uint16_t Le16(const QByteArray &B, qsizetype At) { return uint16_t(uint8_t(B[At]) | uint8_t(B[At + 1]) << 8); }

// The stream named Name in the root storage of a compound file (version 3: 512-byte
// sectors); empty when the file holds none.
inline QByteArray CompoundStream(const QByteArray &File, const QString &Name = QStringLiteral("Workbook")) {
  constexpr uint32_t EndOfChain = 0xFFFFFFFE;
  if (File.size() < 512 || !File.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
    return {};
  const auto Sector = [&](uint32_t S) { return File.mid(512 + qsizetype(S) * 512, 512); };
  // The FAT sectors: 109 in the header, the rest in the DIFAT chain.
  std::vector<uint32_t> FatSectors;
  const uint32_t FatCount = Le32(File, 44);
  for (int I = 0; I < 109 && FatSectors.size() < FatCount; ++I)
    FatSectors.push_back(Le32(File, 76 + 4 * I));
  for (uint32_t D = Le32(File, 68); FatSectors.size() < FatCount && D != EndOfChain;) {
    const QByteArray S = Sector(D);
    for (int I = 0; I < 127 && FatSectors.size() < FatCount; ++I)
      FatSectors.push_back(Le32(S, 4 * I));
    D = Le32(S, 508);
  }
  QByteArray Fat;
  for (uint32_t S : FatSectors)
    Fat += Sector(S);
  const auto Chain = [&](uint32_t First, const QByteArray &Table, const auto &Read) {
    QByteArray Out;
    for (uint32_t S = First; S != EndOfChain && 4 * qsizetype(S) + 4 <= Table.size(); S = Le32(Table, 4 * qsizetype(S)))
      Out += Read(S);
    return Out;
  };
  const QByteArray Directory = Chain(Le32(File, 48), Fat, Sector);
  const QByteArray MiniFat = Chain(Le32(File, 60), Fat, Sector);
  const QByteArray MiniStream = Chain(Le32(Directory, 116), Fat, Sector); // the root entry's stream
  for (qsizetype E = 128; E + 128 <= Directory.size(); E += 128) {
    const int NameBytes = Le16(Directory, E + 64);
    if (NameBytes < 2 || Directory[E + 66] != 2)
      continue;
    const QString EntryName = QString::fromUtf16(reinterpret_cast<const char16_t *>(Directory.constData() + E),
                                                 NameBytes / 2 - 1);
    if (EntryName != Name)
      continue;
    const uint32_t Start = Le32(Directory, E + 116), Size = Le32(Directory, E + 120);
    const QByteArray Data = Size < 4096 ? Chain(Start, MiniFat, [&](uint32_t S) { return MiniStream.mid(qsizetype(S) * 64, 64); })
                                        : Chain(Start, Fat, Sector);
    return Data.left(Size);
  }
  return {};
}

struct TBiffRecord {
  uint16_t Id;
  QByteArray Body;
};

// The records of a BIFF stream; a record cut short ends the list with Id 0xFFFF.
inline std::vector<TBiffRecord> BiffRecords(const QByteArray &Stream) {
  std::vector<TBiffRecord> Records;
  qsizetype At = 0;
  while (At + 4 <= Stream.size()) {
    const uint16_t Id = Le16(Stream, At), Length = Le16(Stream, At + 2);
    if (At + 4 + Length > Stream.size()) {
      Records.push_back({0xFFFF, Stream.mid(At)});
      break;
    }
    Records.push_back({Id, Stream.mid(At + 4, Length)});
    At += 4 + Length;
  }
  return Records;
}

// One line per record: identifier and body in hexadecimal.
inline QByteArray BiffDump(const QByteArray &Stream) {
  QByteArray Out;
  for (const TBiffRecord &R : BiffRecords(Stream))
    Out += QByteArray::number(R.Id, 16).rightJustified(4, '0') + ' ' + R.Body.toHex(' ') + '\n';
  return Out;
}

// The strings of the SST record and its CONTINUE records, each string's rest after a
// record boundary starting with its option byte again.
inline QStringList BiffSST(const std::vector<TBiffRecord> &Records) {
  QByteArray Data;                  // the bodies joined
  std::vector<qsizetype> Boundaries; // where a CONTINUE body starts in Data
  bool InSST = false;
  for (const TBiffRecord &R : Records) {
    if (R.Id == 0x00FC) {
      InSST = true;
      Data = R.Body;
    } else if (InSST && R.Id == 0x003C) {
      Boundaries.push_back(Data.size());
      Data += R.Body;
    } else if (InSST)
      break;
  }
  QStringList Strings;
  if (Data.size() < 8)
    return Strings;
  const uint32_t Count = Le32(Data, 4);
  qsizetype At = 8;
  const auto NextBoundary = [&](qsizetype From) {
    for (qsizetype B : Boundaries)
      if (B > From)
        return B;
    return Data.size();
  };
  for (uint32_t I = 0; I < Count && At + 3 <= Data.size(); ++I) {
    const uint16_t Length = Le16(Data, At);
    bool Wide = Data[At + 2] & 1;
    At += 3;
    QString S;
    while (S.size() < Length && At < Data.size()) {
      const qsizetype End = NextBoundary(At);
      while (S.size() < Length && At + (Wide ? 2 : 1) <= End) {
        S += QChar(Wide ? Le16(Data, At) : uint8_t(Data[At]));
        At += Wide ? 2 : 1;
      }
      if (S.size() < Length) { // the rest follows its option byte in the next record
        At = End;
        Wide = Data[At] & 1;
        ++At;
      }
    }
    Strings << S;
  }
  return Strings;
}

// A cell as its record gives it.
struct TBiffCell {
  char Kind = 0; // 'b' blank, 'n' number, 's' string
  double Value = 0;
  QString Text;
  uint16_t XF = 0;
};

inline double RKValue(uint32_t RK) {
  double V;
  if (RK & 2)
    V = double(int32_t(RK) >> 2);
  else {
    const uint64_t Bits = uint64_t(RK & ~3u) << 32;
    std::memcpy(&V, &Bits, 8);
  }
  return RK & 1 ? V / 100 : V;
}

// The cells of the records by (row, column); strings of LABELSST from the SST, of LABEL
// read as Windows-1250 by Decode.
template <class TDecode>
std::map<std::pair<int, int>, TBiffCell> BiffCells(const std::vector<TBiffRecord> &Records, TDecode Decode) {
  const QStringList SST = BiffSST(Records);
  std::map<std::pair<int, int>, TBiffCell> Cells;
  for (const TBiffRecord &R : Records) {
    const QByteArray &B = R.Body;
    if (B.size() < 6)
      continue;
    const int Row = Le16(B, 0), Col = Le16(B, 2);
    switch (R.Id) {
    case 0x0201:
      Cells[{Row, Col}] = {'b', 0, {}, Le16(B, 4)};
      break;
    case 0x00BE:
      for (int I = 0; 4 + 2 * I + 2 < B.size(); ++I)
        Cells[{Row, Col + I}] = {'b', 0, {}, Le16(B, 4 + 2 * I)};
      break;
    case 0x0203: {
      double V;
      std::memcpy(&V, B.constData() + 6, 8);
      Cells[{Row, Col}] = {'n', V, {}, Le16(B, 4)};
      break;
    }
    case 0x027E:
      Cells[{Row, Col}] = {'n', RKValue(Le32(B, 6)), {}, Le16(B, 4)};
      break;
    case 0x00BD:
      for (int I = 0; 4 + 6 * I + 6 < B.size(); ++I)
        Cells[{Row, Col + I}] = {'n', RKValue(Le32(B, 6 + 6 * I)), {}, Le16(B, 4 + 6 * I)};
      break;
    case 0x00FD:
      Cells[{Row, Col}] = {'s', 0, SST.value(qsizetype(Le32(B, 6))), Le16(B, 4)};
      break;
    case 0x0204:
      Cells[{Row, Col}] = {'s', 0, Decode(B.mid(8, Le16(B, 6))), Le16(B, 4)};
      break;
    default:
      break;
    }
  }
  return Cells;
}

} // namespace XLSTest
