#pragma once
// The record buffer of the XLS writer: BIFF records (identifier, body length, body, all
// little-endian) appended to memory, with the lengths and positions patched in place.

#include <QStringView>
#include <cstdint>

#include "platform/rtl/LargeBlock.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

class TXLSCells;
class TXLSSST;

class TXLSRecordWriter {
public:
  explicit TXLSRecordWriter(int MaxRecordData) : MaxRecordData(MaxRecordData) {}
  ~TXLSRecordWriter() { FreeLargeBlock(FData, size_t(FCapacity)); }
  TXLSRecordWriter(const TXLSRecordWriter &) = delete;
  TXLSRecordWriter &operator=(const TXLSRecordWriter &) = delete;

  int64_t Position() const { return FSize; }
  const char *Data() const { return FData; }
  QByteArray ToBytes() const { return QByteArray(FData, qsizetype(FSize)); }
  void Reserve(int64_t Bytes) {
    if (Bytes > FCapacity)
      Realloc(Bytes);
  }

  // A record of a body written in pieces: its header with length 0, patched by End.
  void Begin(uint16_t Id) {
    FRecordStart = FSize;
    char *P = Grow(4);
    Store16(P, Id);
    Store16(P + 2, 0);
  }
  // The length of the record Begin started: the bytes written since its header.
  void End() { Patch16(FRecordStart + 2, uint16_t(FSize - FRecordStart - 4)); }
  int64_t RecordStart() const { return FRecordStart; }

  // A record of a fixed body.
  void Record(uint16_t Id, const void *Body, uint16_t Length) {
    Put16(Id);
    Put16(Length);
    PutBytes(Body, Length);
  }
  void Record16(uint16_t Id, uint16_t Value) {
    Put16(Id);
    Put16(2);
    Put16(Value);
  }
  void RecordDouble(uint16_t Id, double Value) {
    Put16(Id);
    Put16(8);
    PutDouble(Value);
  }

  void Put8(uint8_t V) { *Grow(1) = char(V); }
  void Put16(uint16_t V) { Store16(Grow(2), V); }
  void Put32(uint32_t V) {
    char *P = Grow(4);
    Store16(P, uint16_t(V));
    Store16(P + 2, uint16_t(V >> 16));
  }
  void PutDouble(double V) {
    uint64_t Bits;
    std::memcpy(&Bits, &V, 8);
    Put32(uint32_t(Bits));
    Put32(uint32_t(Bits >> 32));
  }
  void PutBytes(const void *Data, qsizetype Length) {
    if (Length > 0)
      std::memcpy(Grow(Length), Data, size_t(Length));
  }
  // Characters as UTF-16LE.
  // Characters From .. From + Count - 1 of Text (all by default); a surrogate without
  // its partner in Text goes as U+FFFD (readers refuse the whole workbook otherwise),
  // a pair split between two calls stays a pair.
  void PutUTF16(QStringView Text, qsizetype From = 0, qsizetype Count = -1) {
    if (Count < 0)
      Count = Text.size() - From;
    char *P = Grow(Count * 2);
    for (qsizetype I = From; I < From + Count; ++I) {
      char16_t C = Text[I].unicode();
      if (QChar::isHighSurrogate(C) ? I + 1 >= Text.size() || !Text[I + 1].isLowSurrogate()
                                    : QChar::isLowSurrogate(C) && (I == 0 || !Text[I - 1].isHighSurrogate()))
        C = 0xFFFD;
      Store16(P, C);
      P += 2;
    }
  }
  // The low byte of each character (texts without characters above U+00FF).
  void PutLatin1(QStringView Text) {
    char *P = Grow(Text.size());
    for (const QChar C : Text)
      *P++ = char(C.unicode());
  }

  void Patch16(int64_t At, uint16_t V) { Store16(FData + At, V); }
  void Patch32(int64_t At, uint32_t V) {
    Patch16(At, uint16_t(V));
    Patch16(At + 2, uint16_t(V >> 16));
  }

  const int MaxRecordData; // the largest body: 8224 in BIFF8, 2080 in BIFF4

private:
  static void Store16(char *P, uint16_t V) {
    P[0] = char(V);
    P[1] = char(V >> 8);
  }
  // Room for Bytes more at the end; the buffer grows by half its size at least.
  char *Grow(int64_t Bytes) {
    if (FSize + Bytes > FCapacity)
      Realloc(std::max(FSize + Bytes, FCapacity + FCapacity / 2 + 4096));
    char *P = FData + FSize;
    FSize += Bytes;
    return P;
  }
  // A large buffer lies in huge pages: first touching it costs few page faults.
  void Realloc(int64_t Capacity) {
    char *P = static_cast<char *>(AllocateLargeBlock(size_t(Capacity)));
    if (FSize > 0)
      std::memcpy(P, FData, size_t(FSize));
    FreeLargeBlock(FData, size_t(FCapacity));
    FData = P;
    FCapacity = Capacity;
  }

  char *FData = nullptr;
  int64_t FSize = 0;
  int64_t FCapacity = 0;
  int64_t FRecordStart = 0;
};

// The RK form of X (a 30-bit integer or the high 32 bits of a double, either possibly
// times 100) when one reads back as exactly X.
bool XLSEncodeRK(double X, uint32_t &RK);

// A text of at most 255 characters as the bytes of BIFF4's code page (Windows-1250).
QByteArray XLSBytes8(QStringView Text);

// SST with its CONTINUE records, then EXTSST (BIFF8).
void XLSWriteSST(TXLSRecordWriter &W, TXLSSST &SST);

// The cell records in the order of the cells: blanks side by side in runs (MULBLANK),
// strings as LABELSST (BIFF8) or LABEL (BIFF4), numbers side by side that have an RK form
// in runs (MULRK, BIFF8), other numbers as NUMBER.
void XLSWriteCells(TXLSRecordWriter &W, TXLSCells &Cells, bool BIFF8);
