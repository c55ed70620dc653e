/*
 * Translates an edit mask into Qt's syntax and later strips literals from the shown text. Parse
 * splits the mask into fields, then converts the first one character by character, escaping
 * literals that Qt would read as mask characters. Value walks the converted mask beside the text,
 * so it relies on exactly the escapes Parse writes.
 */
#include "platform/gui/EditMask.h"

#include "platform/rtl/FormatSettings.h"

#include <QList>

namespace {

// Characters Qt's input masks give a meaning; as literals they are escaped.
bool QtSpecial(QChar C) { return QStringLiteral("AaNnXx90DdHhBb#><!\\[]{};").contains(C); }

// The platform's mask characters that have a Qt counterpart, and that counterpart.
const char *MaskCharacter(QChar C) {
  // Digits swap: "0" becomes "9" and "9" becomes "0". Rows have no terminating zero, so a caller
  // may read just the one character.
  static constexpr char Map[][2] = {{'L', 'A'}, {'l', 'a'}, {'A', 'N'}, {'a', 'n'}, {'C', 'X'}, {'c', 'x'},
                                    {'0', '9'}, {'9', '0'}, {'#', '#'}, {'>', '>'}};
  for (const auto &Row : Map)
    if (C == QLatin1Char(Row[0]))
      return &Row[1];
  return nullptr;
}

// Splits at ";" that are not escaped by "\".
QList<QString> Fields(const QString &Mask) {
  // Starts with one empty field, so F[0] exists for any mask.
  QList<QString> Result{QString()};
  for (qsizetype I = 0; I < Mask.size(); ++I) {
    const QChar C = Mask[I];
    if (C == QLatin1Char('\\') && I + 1 < Mask.size()) {
      // The backslash stays with its character, for Parse to interpret; "\;" therefore does not
      // split.
      Result.back() += C;
      Result.back() += Mask[++I];
    } else if (C == QLatin1Char(';')) {
      Result.append(QString());
    } else {
      Result.back() += C;
    }
  }
  return Result;
}

} // namespace

// With "/" as date separator, "!99/99/0000;0;_" gives "00/00/9999;_" with SaveLiterals off.
TEditMask TEditMask::Parse(const QString &Mask) {
  TEditMask Result;
  if (Mask.isEmpty())
    return Result;
  const QList<QString> F = Fields(Mask);
  if (F.size() > 1)
    Result.SaveLiterals = F[1].trimmed() != QLatin1String("0");
  if (F.size() > 2 && !F[2].isEmpty())
    Result.Blank = F[2][0];

  QString Out;
  auto Literal = [&](QChar C) {
    if (QtSpecial(C))
      Out += QLatin1Char('\\');
    Out += C;
  };
  const QString &M = F[0];
  for (qsizetype I = 0; I < M.size(); ++I) {
    const QChar C = M[I];
    switch (C.unicode()) {
    case '\\':
      if (I + 1 < M.size())
        Literal(M[++I]);
      break;
    case '<':
      // Looks ahead for "<>" before treating "<" as lower case; Qt's sign for no case change is
      // "!".
      if (I + 1 < M.size() && M[I + 1] == QLatin1Char('>')) {
        Out += QLatin1Char('!');
        ++I;
      } else {
        Out += C;
      }
      break;
    case '!':
      break;
    case ':':
      Literal(FormatSettings().TimeSeparator);
      break;
    case '/':
      Literal(FormatSettings().DateSeparator);
      break;
    case '_':
      Literal(QLatin1Char(' '));
      break;
    default:
      if (const char *To = MaskCharacter(C))
        Out += QLatin1Char(*To);
      else
        Literal(C);
    }
  }
  if (Out.isEmpty())
    return Result;
  Result.InputMask = Out + QLatin1Char(';') + Result.Blank;
  return Result;
}

QString TEditMask::Value(const QString &DisplayText) const {
  const QString &Text = DisplayText;
  if (SaveLiterals || IsEmpty())
    return Text;
  // Walk the mask: literal positions are dropped, the rest kept.
  QString Result;
  qsizetype Pos = 0;
  // The last ";" is the separator before the blank; escaped literal ones come earlier.
  const qsizetype End = InputMask.lastIndexOf(QLatin1Char(';'));
  for (qsizetype I = 0; I < End && Pos < Text.size(); ++I) {
    const QChar C = InputMask[I];
    if (C == QLatin1Char('>') || C == QLatin1Char('<') || C == QLatin1Char('!'))
      continue;
    if (C == QLatin1Char('\\')) {
      ++I;
      ++Pos;
      continue;
    }
    if (QtSpecial(C)) {
      Result += Text[Pos++];
      continue;
    }
    ++Pos;
  }
  return Result;
}
