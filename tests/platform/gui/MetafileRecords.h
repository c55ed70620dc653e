#pragma once
// Reads the records of an enhanced metafile (EMF) or of a classic one behind its
// placeable header (WMF) and checks the framing the formats require: sizes and counts in
// the headers, the placeable header's checksum, records that add up to the file, and the
// end-of-file record last.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace MetafileTest {

struct TRecord {
  uint32_t Type = 0;  // the EMF record type or the WMF function number
  QByteArray Params;  // the bytes after the type and size
};

struct TPicture {
  bool Enhanced = false;
  int Left = 0, Top = 0, Right = 0, Bottom = 0; // EMF bounds (inclusive), WMF bounding box
  int Inch = 0;                                 // WMF: logical units per inch
  std::vector<TRecord> Records;
  QStringList Errors;

  std::vector<const TRecord *> OfType(uint32_t Type) const {
    std::vector<const TRecord *> Result;
    for (const TRecord &R : Records)
      if (R.Type == Type)
        Result.push_back(&R);
    return Result;
  }
};

inline uint32_t U32(const QByteArray &B, qsizetype At) {
  return uint32_t(uint8_t(B[At])) | uint32_t(uint8_t(B[At + 1])) << 8 | uint32_t(uint8_t(B[At + 2])) << 16 |
         uint32_t(uint8_t(B[At + 3])) << 24;
}
inline int32_t I32(const QByteArray &B, qsizetype At) { return int32_t(U32(B, At)); }
inline uint16_t U16(const QByteArray &B, qsizetype At) { return uint16_t(uint8_t(B[At]) | uint8_t(B[At + 1]) << 8); }
inline int16_t I16(const QByteArray &B, qsizetype At) { return int16_t(U16(B, At)); }

inline TPicture ReadMetafile(const QByteArray &Bytes) {
  TPicture P;
  const auto Fail = [&](const QString &E) { P.Errors << E; };
  if (Bytes.size() >= 4 && U32(Bytes, 0) == 0x9AC6CDD7) {
    if (Bytes.size() < 40) {
      Fail(u"too short for the headers"_qs);
      return P;
    }
    uint16_t Sum = 0;
    for (int I = 0; I < 20; I += 2)
      Sum ^= U16(Bytes, I);
    if (Sum != U16(Bytes, 20))
      Fail(u"placeable header checksum"_qs);
    P.Left = I16(Bytes, 6);
    P.Top = I16(Bytes, 8);
    P.Right = I16(Bytes, 10);
    P.Bottom = I16(Bytes, 12);
    P.Inch = U16(Bytes, 14);
    if (U16(Bytes, 22) != 1 || U16(Bytes, 24) != 9 || U16(Bytes, 26) != 0x0300)
      Fail(u"metafile header"_qs);
    if (qsizetype(U32(Bytes, 28)) * 2 != Bytes.size() - 22)
      Fail(u"metafile size %1 words for %2 bytes"_qs.arg(U32(Bytes, 28)).arg(Bytes.size() - 22));
    uint32_t MaxRecord = 0;
    for (qsizetype At = 40; At < Bytes.size();) {
      if (At + 6 > Bytes.size()) {
        Fail(u"record cut at %1"_qs.arg(At));
        break;
      }
      const uint32_t Words = U32(Bytes, At);
      if (Words < 3 || At + qsizetype(Words) * 2 > Bytes.size()) {
        Fail(u"record size %1 at %2"_qs.arg(Words).arg(At));
        break;
      }
      MaxRecord = std::max(MaxRecord, Words);
      P.Records.push_back({U16(Bytes, At + 4), Bytes.mid(At + 6, qsizetype(Words) * 2 - 6)});
      At += qsizetype(Words) * 2;
    }
    if (MaxRecord != U32(Bytes, 34))
      Fail(u"largest record %1, header says %2"_qs.arg(MaxRecord).arg(U32(Bytes, 34)));
    if (P.Records.empty() || P.Records.back().Type != 0)
      Fail(u"no end-of-file record last"_qs);
    return P;
  }
  P.Enhanced = true;
  if (Bytes.size() < 108 || U32(Bytes, 0) != 1 || U32(Bytes, 40) != 0x464D4520) {
    Fail(u"no EMF header"_qs);
    return P;
  }
  P.Left = I32(Bytes, 8);
  P.Top = I32(Bytes, 12);
  P.Right = I32(Bytes, 16);
  P.Bottom = I32(Bytes, 20);
  if (qsizetype(U32(Bytes, 48)) != Bytes.size())
    Fail(u"header counts %1 bytes of %2"_qs.arg(U32(Bytes, 48)).arg(Bytes.size()));
  for (qsizetype At = 0; At < Bytes.size();) {
    const uint32_t Size = At + 8 <= Bytes.size() ? U32(Bytes, At + 4) : 0;
    if (Size < 8 || Size % 4 != 0 || At + qsizetype(Size) > Bytes.size()) {
      Fail(u"record size %1 at %2"_qs.arg(Size).arg(At));
      break;
    }
    P.Records.push_back({U32(Bytes, At), Bytes.mid(At + 8, Size - 8)});
    At += Size;
  }
  if (qsizetype(U32(Bytes, 52)) != qsizetype(P.Records.size()))
    Fail(u"header counts %1 records of %2"_qs.arg(U32(Bytes, 52)).arg(P.Records.size()));
  if (P.Records.empty() || P.Records.back().Type != 14)
    Fail(u"no end-of-file record last"_qs);
  return P;
}

} // namespace MetafileTest
