#pragma once
// Delphi-style Format: "%" [index ":"] ["-"] [width] ["." precision] type, with
// types d u x (integers), e f g n m (floats), s (text), p (pointer) and "%%".
// Width and precision may be "*" (taken from the next integer argument). Floats
// must be passed as floats and integers as integers; a mismatch or a malformed
// format raises EConvertError "Format '...' invalid or incompatible with argument",
// a missing argument EConvertError "No argument for format '...'".
//
//   Format(QStringLiteral("Rows read: %.0n"), {double(Count)})  -> "Rows read: 1 234 567"
//   Format(QStringLiteral("%s(%d)"), {Name, N})

#include "platform/rtl/FormatSettings.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <span>

// One argument of Format. It refers to strings it was built from, so it lives
// only for the call it is written in.
class TFormatArg {
public:
  enum class TKind : uint8_t { Int, Int64, Double, String, CString, Char, Pointer };

  TFormatArg(int V) : FKind(TKind::Int), FInt(V) {}
  TFormatArg(unsigned V) : FKind(TKind::Int64), FInt(int64_t(V)) {}
  TFormatArg(long V) : FKind(TKind::Int64), FInt(int64_t(V)) {}
  TFormatArg(unsigned long V) : FKind(TKind::Int64), FInt(int64_t(V)) {}
  TFormatArg(long long V) : FKind(TKind::Int64), FInt(int64_t(V)) {}
  TFormatArg(unsigned long long V) : FKind(TKind::Int64), FInt(int64_t(V)) {}
  TFormatArg(double V) : FKind(TKind::Double), FDouble(V) {}
  TFormatArg(const QString &S) : FKind(TKind::String), FString(&S) {}
  TFormatArg(const char *S) : FKind(TKind::CString), FCString(S) {} // UTF-8
  TFormatArg(char *S) : FKind(TKind::CString), FCString(S) {}
  TFormatArg(QChar C) : FKind(TKind::Char), FInt(C.unicode()) {}
  template <class T>
  TFormatArg(T *P) : FKind(TKind::Pointer), FPointer(P) {}
  TFormatArg(std::nullptr_t) : FKind(TKind::Pointer), FPointer(nullptr) {}
  TFormatArg(bool) = delete; // neither a number nor a text

  TKind Kind() const { return FKind; }
  bool IsInteger() const { return FKind == TKind::Int || FKind == TKind::Int64; }
  bool IsText() const { return FKind == TKind::String || FKind == TKind::CString || FKind == TKind::Char; }
  int64_t AsInt64() const { return FInt; }
  double AsDouble() const { return FDouble; }
  QString AsText() const;
  const void *AsPointer() const { return FPointer; }

private:
  TKind FKind;
  union {
    int64_t FInt;
    double FDouble;
    const QString *FString;
    const char *FCString;
    const void *FPointer;
  };
};

QString Format(const QString &Fmt, std::initializer_list<TFormatArg> Args);
QString Format(const QString &Fmt, std::initializer_list<TFormatArg> Args, const TFormatSettings &Settings);
QString Format(const QString &Fmt, std::span<const TFormatArg> Args, const TFormatSettings &Settings);
