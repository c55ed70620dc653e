// Texts of the writers: the output encodings, the character-set helpers and the HTML
// entities.

#include "cube/export/xhExport.h"

#include "platform/rtl/AnsiCodePage.h"

#include <array>

namespace {

// Texts become bytes here: WriteText hands each one to TTextEncoder, which appends the encoded
// form to FBytes for the stream, while HTMLEncode works on characters and returns a string. This
// table and the next are joined into one lookup from character to KOI8-R byte. The index in both
// is the byte less 128, so they must keep the same order; a zero here marks a byte without a
// character.
const char16_t Windows1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415,
    0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431,
    0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F,
};

// Windows-1251 bytes 128 to 255 to KOI8-R: the Cyrillic letters, Ё, ё, the degree sign and
// the middle dot to their KOI8-R codes, twenty signs to look-alikes, the rest unchanged.
const uint8_t Windows1251ToKOI8R[128] = {
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x3C, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    0x90, 0x91, 0x92, 0x93, 0x94, 0xA9, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x3E, 0xB0, 0x9D, 0xB7, 0x9F,
    0xA0, 0xF6, 0xF7, 0x4A, 0xA4, 0xE7, 0xA6, 0xA7, 0xB3, 0xA9, 0xB4, 0x3C, 0xAC, 0xAD, 0xAE, 0xB7,
    0x9C, 0xB1, 0x49, 0x69, 0xC7, 0xB5, 0xB6, 0x9E, 0xA3, 0xBF, 0xA4, 0x3E, 0x6A, 0xBD, 0xBE, 0xA7,
    0xE1, 0xE2, 0xF7, 0xE7, 0xE4, 0xE5, 0xF6, 0xFA, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0,
    0xF2, 0xF3, 0xF4, 0xF5, 0xE6, 0xE8, 0xE3, 0xFE, 0xFB, 0xFD, 0xFF, 0xF9, 0xF8, 0xFC, 0xE0, 0xF1,
    0xC1, 0xC2, 0xD7, 0xC7, 0xC4, 0xC5, 0xD6, 0xDA, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0,
    0xD2, 0xD3, 0xD4, 0xD5, 0xC6, 0xC8, 0xC3, 0xDE, 0xDB, 0xDD, 0xDF, 0xD9, 0xD8, 0xDC, 0xC0, 0xD1,
};

// Characters to KOI8-R bytes (0: none), built once.
struct TKOI8RTable {
  // One byte for each UTF-16 unit, so a lookup is a plain index without a bounds test. The braces
  // zero the array, and zero means no KOI8-R byte.
  std::array<uint8_t, 0x10000> Bytes{};
  TKOI8RTable() {
    for (int B = 0; B < 128; ++B)
      if (Windows1251High[B] != 0)
        Bytes[Windows1251High[B]] = Windows1251ToKOI8R[B];
  }
};

const TKOI8RTable &KOI8RTable() {
  static const TKOI8RTable Table;
  return Table;
}

// Names for codes 161 to 255 in order, so the index is the code less 161; a missing or added entry
// would shift every later name.
const char *const LatinEntityNames[95] = {
    "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",   "laquo",
    "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",
    "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute",
    "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",
    "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute",
    "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash",
    "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

void AppendReference(QByteArray &Out, char32_t Code) {
  Out += "&#";
  Out += QByteArray::number(uint(Code));
  Out += ';';
}

// The code point at In[I] (a surrogate pair read as one), I moved past it.
char32_t NextCodePoint(QStringView In, qsizetype &I) {
  const char16_t C = In[I++].unicode();
  if (QChar::isHighSurrogate(C) && I < In.size() && QChar::isLowSurrogate(In[I].unicode()))
    return QChar::surrogateToUcs4(C, In[I++].unicode());
  return C;
}

} // namespace

int KOI8RByte(char16_t C) {
  if (C < 128)
    return C;
  // No entry of the conversion table is zero, so zero can stand for none. It becomes -1 because
  // Append takes B >= 0 as a byte to write.
  const uint8_t B = KOI8RTable().Bytes[C];
  return B == 0 ? -1 : B;
}

// UTF-8, and Windows text without references, are converted whole. The rest goes character by
// character, since a character without a byte needs its own answer: a decimal reference when
// FReferences is set, else question marks.
void TTextEncoder::Append(QByteArray &Out, QStringView Text) const {
  switch (FCharacterSet) {
  case csUTF_8:
    Out += Text.toUtf8();
    return;
  case csWINDOWS:
    if (!FReferences) {
      AppendWideToAnsi(Out, Text, TUndefinedBytes::Refused);
      return;
    }
    break;
  case csKOI_8r:
    break;
  }
  for (qsizetype I = 0; I < Text.size();) {
    const qsizetype At = I;
    const char32_t C = NextCodePoint(Text, I);
    int B = -1;
    // A code point from 0x10000 up must not reach the casts, which would cut it down to an
    // unrelated character. B stays -1, and without references a pair gives two question marks, as
    // I - At counts UTF-16 units.
    if (C < 0x10000)
      B = FCharacterSet == csKOI_8r ? KOI8RByte(char16_t(C)) : WideCharToAnsi(char16_t(C), TUndefinedBytes::Refused);
    if (B >= 0)
      Out += char(B);
    else if (FReferences)
      AppendReference(Out, C);
    else
      Out.append(I - At, '?');
  }
}

void TVorantisGridExport::WriteText(QStringView Text) {
  // FBytes is shared by all calls and emptied here, so its content holds only until the next
  // WriteText.
  FBytes.resize(0);
  FEncoder.Append(FBytes, Text);
  if (!FBytes.isEmpty())
    FStream->WriteBuffer(FBytes.constData(), FBytes.size());
}

void TVorantisGridExport::WriteLine(QStringView Text) {
  WriteText(Text);
  WriteText(u"\r\n");
}

QString CharsetName(TCharacterSet CharacterSet) {
  switch (CharacterSet) {
  case csKOI_8r:
    return QStringLiteral("koi8-r");
  case csUTF_8:
    return QStringLiteral("utf-8");
  case csWINDOWS:
    break;
  }
  return QStringLiteral("windows-1250");
}

// Each encoded byte becomes one character of the result, so the string can grow: é is two bytes in
// UTF-8 and comes back as two characters. Windows text is returned unencoded.
QString ConvertCharset(const QString &Text, TCharacterSet CharacterSet) {
  if (CharacterSet == csWINDOWS)
    return Text;
  TTextEncoder Encoder;
  Encoder.SetCharacterSet(CharacterSet);
  QByteArray Bytes;
  Encoder.Append(Bytes, Text);
  return QString::fromLatin1(Bytes);
}

QString HTMLEntity(QChar Ch) {
  switch (Ch.unicode()) {
  case u' ':
    return QStringLiteral("&nbsp;");
  case u'"':
    return QStringLiteral("&quot;");
  case u'&':
    return QStringLiteral("&amp;");
  case u'<':
    return QStringLiteral("&lt;");
  case u'>':
    return QStringLiteral("&gt;");
  default:
    break;
  }
  // For é, code 233, the index is 233 - 161 = 72, the name eacute. An empty result below means
  // that the character has no entity here.
  if (Ch.unicode() >= 161 && Ch.unicode() <= 255)
    return QLatin1Char('&') + QLatin1String(LatinEntityNames[Ch.unicode() - 161]) + QLatin1Char(';');
  return QString();
}

QString HTMLEncode(const QString &Text, TCharacterSet CharacterSet) {
  if (Text.isEmpty())
    return QStringLiteral("&nbsp;");
  // The Latin-1 names are used with csWINDOWS only; for the other sets those letters stay as
  // characters.
  const bool Named = CharacterSet == csWINDOWS;
  qsizetype I = 0;
  for (; I < Text.size(); ++I) { // most texts need nothing
    const char16_t C = Text[I].unicode();
    if (C == u'"' || C == u'&' || C == u'<' || C == u'>' || (Named && C >= 161 && C <= 255))
      break;
  }
  if (I == Text.size())
    return Text;
  QString Result = Text.left(I);
  for (; I < Text.size(); ++I) {
    const QChar Ch = Text[I];
    const char16_t C = Ch.unicode();
    if (C == u'"' || C == u'&' || C == u'<' || C == u'>' || (Named && C >= 161 && C <= 255))
      Result += HTMLEntity(Ch);
    else
      Result += Ch;
  }
  return Result;
}
