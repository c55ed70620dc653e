/*
 * Turns the text of a column value into an 8-byte slot, and UTF-8 text into UTF-16 units.
 * ParseValue picks the conversion by store kind and writes the slot only when it returns Value, so
 * after Null or OutOfRange the slot keeps its former bytes. The date and time parsers share a
 * cursor that they move forward as they read, which lets DateTime run ParseDate and then ParseTime
 * over one text.
 */
#include "platform/data/MySQLValues.h"

#include <charconv>
#include <cstring>
#include <limits>

namespace MySQLValues {

namespace {

// Day number of the date-time value (days since 1899-12-30) of a civil date.
int32_t DayNumber(int Y, int M, int D) {
  // January and February count as months of the year before, so a leap day falls at the end of the
  // counted year. 1970-01-01 becomes year 1969, Era 4, Yoe 369, Doy 306 and Doe 135080, which
  // gives 0 days since 1970 and the result 25569.
  Y -= M <= 2;
  const int Era = (Y >= 0 ? Y : Y - 399) / 400;
  const int Yoe = Y - Era * 400;
  const int Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
  const int DaysSince1970 = Era * 146097 + Doe - 719468;
  return DaysSince1970 + 25569;
}

// Reads exactly Count digits and leaves P behind them. On failure P stays at the offending
// character and Value holds a partial number, so callers must give up then.
bool Digits(const char *&P, const char *End, int Count, int &Value) {
  Value = 0;
  for (int I = 0; I < Count; ++I, ++P) {
    if (P >= End || *P < '0' || *P > '9')
      return false;
    Value = Value * 10 + (*P - '0');
  }
  return true;
}

// "YYYY-MM-DD"; False for the zero date and anything malformed.
bool ParseDate(const char *&P, const char *End, int32_t &Day) {
  int Y, M, D;
  // The order of the tests matters: each P >= End check comes before the read of the separator
  // that moves P on.
  if (!Digits(P, End, 4, Y) || P >= End || *P++ != '-' || !Digits(P, End, 2, M) || P >= End || *P++ != '-' ||
      !Digits(P, End, 2, D))
    return false;
  if (Y == 0 || M == 0 || D == 0 || M > 12 || D > 31)
    return false;
  Day = DayNumber(Y, M, D);
  return true;
}

// "[-]H...H:MM:SS[.ffffff]" in milliseconds. The server's TIME reaches 838
// hours; more than 9 hour digits is not a time.
bool ParseTime(const char *&P, const char *End, int64_t &MSecs) {
  bool Negative = false;
  if (P < End && *P == '-') {
    Negative = true;
    ++P;
  }
  int64_t H = 0;
  const char *Start = P;
  while (P < End && *P >= '0' && *P <= '9') {
    // Nine digits keep the hours below 1000000000, so their milliseconds, about 3.6e15, fit an
    // int64_t.
    if (P - Start == 9)
      return false;
    H = H * 10 + (*P++ - '0');
  }
  int M, S;
  if (P == Start || P >= End || *P++ != ':' || !Digits(P, End, 2, M) || P >= End || *P++ != ':' ||
      !Digits(P, End, 2, S) || M > 59 || S > 59)
    return false;
  int64_t Ms = 0;
  if (P < End && *P == '.') {
    ++P;
    int Scale = 100;
    while (P < End && *P >= '0' && *P <= '9') {
      // Scale runs 100, 10, 1 and then 0, so digits after the third add nothing: ".1234" gives 123
      // ms, cut and not rounded.
      Ms += (*P++ - '0') * Scale;
      Scale /= 10;
    }
  }
  MSecs = ((H * 60 + M) * 60 + S) * 1000 + Ms;
  // The sign is applied to the total because hours of zero cannot carry it: "-00:30:00" is
  // -1800000.
  if (Negative)
    MSecs = -MSecs;
  return true;
}

// Copies bytes because Slot promises no alignment. The size check makes callers widen a 32-bit day
// number first.
template <class T> void Store(uint8_t Slot[8], T Value) {
  static_assert(sizeof(T) == 8);
  std::memcpy(Slot, &Value, 8);
}

} // namespace

TParseResult ParseValue(TStoreKind Kind, const char *Text, size_t Length, uint8_t Slot[8]) {
  const char *End = Text + Length;
  switch (Kind) {
  case TStoreKind::Int: {
    int64_t X = 0;
    // Text without a leading number and a number beyond int64_t both end as Null here; only the
    // unsigned kinds report OutOfRange.
    if (std::from_chars(Text, End, X).ec != std::errc())
      return TParseResult::Null;
    Store(Slot, X);
    return TParseResult::Value;
  }
  case TStoreKind::UInt: {
    uint64_t X = 0;
    const auto R = std::from_chars(Text, End, X);
    // Too large for uint64_t is told apart from malformed text, so it gets the same answer as the
    // values refused below.
    if (R.ec == std::errc::result_out_of_range)
      return TParseResult::OutOfRange;
    if (R.ec != std::errc())
      return TParseResult::Null;
    if (X > uint64_t(std::numeric_limits<int64_t>::max()))
      return TParseResult::OutOfRange;
    Store(Slot, int64_t(X));
    return TParseResult::Value;
  }
  case TStoreKind::Bits: {
    // Up to 64 bits arrive as up to 8 raw bytes, most significant first.
    uint64_t X = 0;
    // More than 8 bytes keep their last 8, and no bytes give 0. The cast to uint8_t stops a byte
    // of 0x80 or more from being sign-extended over the bits already gathered: bytes 01 02 give
    // 258.
    for (const char *Q = Length > 8 ? End - 8 : Text; Q < End; ++Q)
      X = (X << 8) | uint8_t(*Q);
    // A BIT(64) is unsigned: beyond the largest 64-bit integer it is refused, as
    // BIGINT UNSIGNED is, never read as a negative number.
    if (X > uint64_t(std::numeric_limits<int64_t>::max()))
      return TParseResult::OutOfRange;
    Store(Slot, int64_t(X));
    return TParseResult::Value;
  }
  case TStoreKind::Double: {
    double X = 0;
    if (std::from_chars(Text, End, X).ec != std::errc())
      return TParseResult::Null;
    Store(Slot, X);
    return TParseResult::Value;
  }
  case TStoreKind::Date: {
    int32_t Day;
    const char *Q = Text;
    if (!ParseDate(Q, End, Day))
      return TParseResult::Null;
    Store(Slot, int64_t(Day));
    return TParseResult::Value;
  }
  case TStoreKind::Time: {
    int64_t Ms;
    const char *Q = Text;
    if (!ParseTime(Q, End, Ms))
      return TParseResult::Null;
    Store(Slot, Ms);
    return TParseResult::Value;
  }
  case TStoreKind::DateTime: {
    int32_t Day;
    int64_t Ms = 0;
    const char *Q = Text;
    // A date alone leaves Q at End and means midnight; otherwise a space and a time must follow.
    if (!ParseDate(Q, End, Day) || (Q != End && (*Q++ != ' ' || !ParseTime(Q, End, Ms))))
      return TParseResult::Null;
    // Before 1899-12-30 the day is negative and the time counts away from it,
    // as ComposeDateTime lays the value out (-1.25 is 1899-12-29 06:00).
    const double TimeOfDay = double(Ms) / 86400000.0;
    Store(Slot, Day < 0 ? Day - TimeOfDay : Day + TimeOfDay);
    return TParseResult::Value;
  }
  case TStoreKind::Bytes: break;
  }
  return TParseResult::Null;
}

// Takes one sequence per round, and stops when the input or the capacity runs out.
size_t Utf8ToUtf16(const char *Text, size_t Length, void *Out, size_t Capacity) {
  const auto *P = reinterpret_cast<const uint8_t *>(Text);
  const uint8_t *End = P + Length;
  size_t N = 0;
  const auto Put = [&](char16_t Unit) { std::memcpy(static_cast<uint8_t *>(Out) + 2 * N++, &Unit, 2); };
  // Checks the bound before reading, so a sequence cut off at the end counts as malformed.
  auto Continuation = [&](int I) { return P + I < End && (P[I] & 0xC0) == 0x80; };
  while (P < End && N < Capacity) {
    const uint8_t B = *P;
    // These defaults serve a byte that starts no complete sequence: it alone becomes U+FFFD and
    // decoding resumes at the next byte.
    char32_t C = 0xFFFD;
    int Len = 1;
    if (B < 0x80) {
      C = B;
    } else if (B >= 0xC2 && B < 0xE0 && Continuation(1)) {
      C = char32_t(B & 0x1F) << 6 | (P[1] & 0x3F);
      Len = 2;
    } else if (B >= 0xE0 && B < 0xF0 && Continuation(1) && Continuation(2)) {
      C = char32_t(B & 0x0F) << 12 | char32_t(P[1] & 0x3F) << 6 | (P[2] & 0x3F);
      // Overlong forms and encoded surrogates have the right shape but no valid meaning; all three
      // bytes become one U+FFFD.
      if (C < 0x800 || (C >= 0xD800 && C < 0xE000))
        C = 0xFFFD;
      Len = 3;
    } else if (B >= 0xF0 && B < 0xF5 && Continuation(1) && Continuation(2) && Continuation(3)) {
      C = char32_t(B & 0x07) << 18 | char32_t(P[1] & 0x3F) << 12 | char32_t(P[2] & 0x3F) << 6 | (P[3] & 0x3F);
      if (C < 0x10000 || C > 0x10FFFF)
        C = 0xFFFD;
      Len = 4;
    }
    if (C >= 0x10000) {
      // With one unit left, half a pair would be an invalid string, so decoding ends here.
      if (N + 2 > Capacity)
        break;
      // U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00.
      Put(char16_t(0xD800 + ((C - 0x10000) >> 10)));
      Put(char16_t(0xDC00 + ((C - 0x10000) & 0x3FF)));
    } else {
      Put(char16_t(C));
    }
    P += Len;
  }
  return N;
}

} // namespace MySQLValues
