/*
 * Converts between single-byte code page text and UTF-16, one byte for one UTF-16 unit in either
 * direction. Bytes below 128 map to themselves and the rest go through HighHalf; the way back uses
 * a full 65536-entry table filled from the same array, so the two directions agree. In that table
 * 0 stands for "no byte", which is why U+0000 gets its own test wherever the table is read.
 */
#include "platform/rtl/AnsiCodePage.h"

#include <array>

namespace {

// Indexed by the byte minus 128: byte 0x8A is entry 10, U+0160. The values must stay distinct,
// since the reverse table keeps one byte per character.
const char16_t HighHalf[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

struct TReverseTable {
  std::array<unsigned char, 0x10000> Bytes{}; // 0 = no byte (NUL is handled apart)
  TReverseTable() {
    for (int B = 1; B < 128; ++B)
      Bytes[B] = static_cast<unsigned char>(B);
    // HighHalf holds no value below 0x80, so this pass leaves the ASCII entries alone.
    for (int B = 0; B < 128; ++B)
      Bytes[HighHalf[B]] = static_cast<unsigned char>(B + 128);
  }
};

// The table is built on the first call; C++ runs a local static's initialiser once even when
// threads arrive together.
const TReverseTable &Reverse() {
  static const TReverseTable Table;
  return Table;
}

} // namespace

QString AnsiToWide(const char *Data, qsizetype Len) {
  QString Result(Len, Qt::Uninitialized);
  QChar *Out = Result.data();
  for (qsizetype I = 0; I < Len; ++I) {
    const unsigned char B = static_cast<unsigned char>(Data[I]);
    Out[I] = QChar(B < 128 ? char16_t(B) : HighHalf[B - 128]);
  }
  return Result;
}

namespace {

bool IsUndefinedByte(unsigned char B) { return B == 0x81 || B == 0x83 || B == 0x88 || B == 0x90 || B == 0x98; }

bool ConvertToAnsi(const QChar *In, qsizetype Len, char *Out, TUndefinedBytes Undefined) {
  const auto &Table = Reverse().Bytes;
  const bool Refused = Undefined == TUndefinedBytes::Refused;
  bool AllOk = true;
  for (qsizetype I = 0; I < Len; ++I) {
    const char16_t C = In[I].unicode();
    const unsigned char B = Table[C];
    // A surrogate has no entry, so a character outside the BMP becomes two '?' and the output
    // keeps the length of the input.
    if ((B == 0 && C != 0) || (Refused && IsUndefinedByte(B))) {
      AllOk = false;
      Out[I] = '?';
    } else
      Out[I] = static_cast<char>(B);
  }
  return AllOk;
}

} // namespace

QByteArray WideToAnsi(const QString &Text, bool *Ok, TUndefinedBytes Undefined) {
  QByteArray Result(Text.size(), Qt::Uninitialized);
  const bool AllOk = ConvertToAnsi(Text.constData(), Text.size(), Result.data(), Undefined);
  if (Ok)
    *Ok = AllOk;
  return Result;
}

bool AppendWideToAnsi(QByteArray &Out, QStringView Text, TUndefinedBytes Undefined) {
  const qsizetype Start = Out.size();
  Out.resize(Start + Text.size());
  // The pointer is taken after the resize, which may have moved the buffer.
  return ConvertToAnsi(Text.data(), Text.size(), Out.data() + Start, Undefined);
}

int WideCharToAnsi(char16_t C, TUndefinedBytes Undefined) {
  if (C == 0)
    return 0;
  const unsigned char B = Reverse().Bytes[C];
  // The byte comes back as 0 to 255, so 0xFF is not mistaken for -1.
  return B == 0 || (Undefined == TUndefinedBytes::Refused && IsUndefinedByte(B)) ? -1 : B;
}

bool IsAnsiRepresentable(const QString &Text) {
  bool Ok = false;
  WideToAnsi(Text, &Ok);
  return Ok;
}

char AnsiUpperChar(char C) {
  const QChar W = AnsiToWide(&C, 1).at(0).toUpper();
  const QByteArray B = WideToAnsi(QString(W));
  // A letter whose upper case has no byte stays as it is: 0xB5 (U+00B5) would become U+039C, which
  // converts to '?'.
  return B.isEmpty() || (B[0] == '?' && W != QLatin1Char('?')) ? C : B[0];
}
