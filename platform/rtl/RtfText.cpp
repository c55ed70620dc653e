/*
 * Turns RTF into plain text in one forward pass. Read looks at each byte: braces push and pop
 * group state, a backslash hands over to ControlWord, and other bytes gather in FBytes. FlushBytes
 * decodes them in the current code page, so anything that appends text directly or changes the
 * code page has to flush first. The top of FStack tells whether text is being kept.
 */
#include "platform/rtl/RtfText.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Destinations whose text is not part of the document's text.
bool SkippedDestination(const QByteArray &Word) {
  static const char *const Names[] = {"fonttbl", "colortbl", "stylesheet", "info",     "pict",    "header",
                                      "footer",  "headerl",  "headerr",    "footerl",  "footerr", "fldinst",
                                      "object",  "listtable", "listoverridetable", "rsidtbl", "generator",
                                      "themedata", "datastore", "latentstyles", "xmlnstbl", "filetbl"};
  for (const char *N : Names)
    if (Word == N)
      return true;
  return false;
}

struct TGroup {
  bool Skip = false;
  int UnicodeSkip = 1;
};

class TRtfReader {
public:
  explicit TRtfReader(const QByteArray &Rtf) : FData(Rtf) {}

  QString Read() {
    // A base entry below the document's own braces, so FStack.back() exists for text outside any
    // group too.
    FStack.push_back({});
    const qsizetype N = FData.size();
    while (FPos < N) {
      const char C = FData[FPos];
      if (C == '{') {
        ++FPos;
        FlushBytes();
        // Deep nesting is read flat rather than growing without bound.
        FStack.push_back(FStack.size() < 4096 ? FStack.back() : TGroup{true, 1});
      } else if (C == '}') {
        ++FPos;
        FlushBytes();
        // The base entry is never popped, so surplus closing braces do no harm.
        if (FStack.size() > 1)
          FStack.pop_back();
      } else if (C == '\\') {
        ++FPos;
        ControlWord();
      } else if (C == '\r' || C == '\n') {
        // Raw line breaks only lay out the source; breaks in the text come from control words.
        ++FPos;
      } else {
        ++FPos;
        if (!FStack.back().Skip)
          FBytes += C;
      }
    }
    FlushBytes();
    return FText;
  }

private:
  void FlushBytes() {
    if (FBytes.isEmpty())
      return;
    QStringDecoder Decoder(FCodePage.constData());
    if (!Decoder.isValid())
      Decoder = QStringDecoder("windows-1250");
    FText += Decoder.decode(FBytes);
    FBytes.clear();
  }

  void Put(const QString &S) {
    if (FStack.back().Skip)
      return;
    // Bytes gathered earlier stand before S in the document, so they must be decoded first to keep
    // the order.
    FlushBytes();
    FText += S;
  }

  static bool IsAlpha(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
  static bool IsDigit(char C) { return C >= '0' && C <= '9'; }

  // Skips Count characters of a \u fallback: plain bytes, \'hh or one control word each.
  void SkipFallback(int Count) {
    while (Count-- > 0 && FPos < FData.size()) {
      const char C = FData[FPos];
      // A brace ends the fallback early and is left for Read, or the group stack would lose its
      // balance.
      if (C == '{' || C == '}')
        return;
      if (C != '\\') {
        ++FPos;
        continue;
      }
      if (FPos + 1 < FData.size() && FData[FPos + 1] == '\'') {
        FPos = std::min(FData.size(), FPos + 4);
        continue;
      }
      ++FPos;
      while (FPos < FData.size() && IsAlpha(FData[FPos]))
        ++FPos;
      if (FPos < FData.size() && FData[FPos] == '-')
        ++FPos;
      while (FPos < FData.size() && IsDigit(FData[FPos]))
        ++FPos;
      if (FPos < FData.size() && FData[FPos] == ' ')
        ++FPos;
    }
  }

  // Entered with FPos just past the backslash. A non-letter is a one-character symbol; letters
  // form a word with an optional number.
  void ControlWord() {
    const qsizetype N = FData.size();
    if (FPos >= N)
      return;
    const char C = FData[FPos];
    if (!IsAlpha(C)) {
      ++FPos;
      switch (C) {
      case '\\':
      case '{':
      case '}':
        if (!FStack.back().Skip)
          FBytes += C;
        break;
      case '~': Put(QString(QChar(0x00A0))); break;
      case '_': Put(QStringLiteral("-")); break;
      // Skip holds until the group's closing brace, and nested groups inherit it.
      case '*': FStack.back().Skip = true; break;
      case '\'': {
        if (FPos + 2 <= N) {
          bool Ok = false;
          const int Byte = FData.mid(FPos, 2).toInt(&Ok, 16);
          FPos += 2;
          // Two bytes that are not hexadecimal are consumed without adding text.
          if (Ok && !FStack.back().Skip)
            FBytes += char(Byte);
        } else {
          FPos = N;
        }
        break;
      }
      case '\r':
      case '\n': Put(QStringLiteral("\n")); break;
      default: break;
      }
      return;
    }
    const qsizetype Start = FPos;
    while (FPos < N && IsAlpha(FData[FPos]) && FPos - Start < 32)
      ++FPos;
    const QByteArray Word = FData.mid(Start, FPos - Start);
    bool HasParam = false;
    long long Param = 0;
    bool Negative = false;
    // A minus is a sign only before a digit; otherwise it stays in the input as text.
    if (FPos < N && FData[FPos] == '-' && FPos + 1 < N && IsDigit(FData[FPos + 1])) {
      Negative = true;
      ++FPos;
    }
    while (FPos < N && IsDigit(FData[FPos])) {
      HasParam = true;
      // Further digits are consumed but not added, so Param stays below 1000000000 however long
      // the number is.
      if (Param < 100000000)
        Param = Param * 10 + (FData[FPos] - '0');
      ++FPos;
    }
    if (Negative)
      Param = -Param;
    // One space merely ends the control word and is swallowed; a second one is text.
    if (FPos < N && FData[FPos] == ' ')
      ++FPos;

    if (Word == "par" || Word == "line" || Word == "sect" || Word == "page")
      Put(QStringLiteral("\n"));
    else if (Word == "tab")
      Put(QStringLiteral("\t"));
    else if (Word == "emdash")
      Put(QString(QChar(0x2014)));
    else if (Word == "endash")
      Put(QString(QChar(0x2013)));
    else if (Word == "lquote")
      Put(QString(QChar(0x2018)));
    else if (Word == "rquote")
      Put(QString(QChar(0x2019)));
    else if (Word == "ldblquote")
      Put(QString(QChar(0x201C)));
    else if (Word == "rdblquote")
      Put(QString(QChar(0x201D)));
    else if (Word == "bullet")
      Put(QString(QChar(0x2022)));
    else if (Word == "uc" && HasParam)
      FStack.back().UnicodeSkip = int(std::clamp(Param, 0LL, 16LL));
    else if (Word == "u" && HasParam) {
      const char16_t Unit = char16_t(Param < 0 ? Param + 65536 : Param);
      Put(QString(QChar(Unit)));
      SkipFallback(FStack.back().UnicodeSkip);
    } else if (Word == "ansicpg" && HasParam && Param > 0) {
      // Bytes gathered so far belong to the previous code page.
      FlushBytes();
      FCodePage = "windows-" + QByteArray::number(Param);
    } else if (Word == "bin" && HasParam) {
      // The binary bytes may contain braces or backslashes, so they are jumped over unread, at
      // most to the end of the data.
      FPos = std::min<qsizetype>(N, FPos + qsizetype(std::max(0LL, Param)));
    } else if (SkippedDestination(Word)) {
      FlushBytes();
      FStack.back().Skip = true;
    }
  }

  // Held by reference: the bytes must outlive the reader, which in RtfToText lives for one
  // expression.
  const QByteArray &FData;
  qsizetype FPos = 0;
  std::vector<TGroup> FStack;
  QByteArray FBytes;
  QByteArray FCodePage = "windows-1250";
  QString FText;
};

} // namespace

QString RtfToText(const QByteArray &Rtf) { return TRtfReader(Rtf).Read(); }

bool LooksLikeRtf(const QByteArray &Bytes) { return Bytes.startsWith("{\\rtf"); }
