// Object text to tree: a tokenizer and a recursive-descent parser that checks
// everything before the reader sets anything.

#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ObjectText {
namespace {

// Integer covers decimal and "$" numbers; Float covers numbers with a point, an exponent or a type
// suffix, and -INF. INF and NAN without a sign arrive as Symbol. Char is a single character that
// starts none of the others.
enum class TToken : uint8_t { End, Symbol, Integer, Float, String, Char };

bool IsIdentStart(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || C == u'_'; }
bool IsIdentChar(char16_t C) { return IsIdentStart(C) || (C >= u'0' && C <= u'9'); }
bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
int HexDigit(char16_t C) {
  if (C >= u'0' && C <= u'9')
    return C - u'0';
  if (C >= u'a' && C <= u'f')
    return C - u'a' + 10;
  if (C >= u'A' && C <= u'F')
    return C - u'A' + 10;
  return -1;
}

// Keeps one current token, which Next replaces. A grammar method starts on the first token of its
// construct and leaves the current token just after the last one; the root object is the exception
// and stops on its "end". Symbol texts are views into the input, which must therefore outlive the
// parser.
class TParser {
public:
  explicit TParser(QStringView Text) : FText(Text), FP(reinterpret_cast<const char16_t *>(Text.data())) {
    FEnd = FP + Text.size();
    Next();
  }

  // Properties must come before the first child: once an object header is met, only further
  // objects or "end" are accepted.
  TNode ParseObject() {
    TNode Node;
    Node.Line = FTokenLine;
    if (IsSymbol(u"inherited"))
      Node.Flags |= ffInherited;
    else if (IsSymbol(u"inline"))
      Node.Flags |= ffInline;
    else if (!IsSymbol(u"object"))
      Error(QStringLiteral("'object' expected"));
    Enter();
    Next();
    ExpectKind(TToken::Symbol, QStringLiteral("class name"));
    Node.ClassName = FTokenText.toString();
    Next();
    // The first word is read as the class name and becomes the object's name once a colon follows:
    // "Form1: TForm1" moves Form1 to Name, while a lone "TForm1" stays the class and leaves Name
    // empty.
    if (IsChar(u':')) {
      Next();
      ExpectKind(TToken::Symbol, QStringLiteral("class name"));
      Node.Name = std::move(Node.ClassName);
      Node.ClassName = FTokenText.toString();
      Next();
    }
    if (IsChar(u'[')) {
      Next();
      ExpectKind(TToken::Integer, QStringLiteral("child position"));
      Node.Flags |= ffChildPos;
      Node.Position = FInt;
      Next();
      ExpectChar(u']');
    }
    while (!IsSymbol(u"end") && !IsObjectStart()) {
      ExpectNotEnd();
      Node.Properties.push_back(ParseProperty());
    }
    while (!IsSymbol(u"end")) {
      ExpectNotEnd();
      Node.Children.push_back(ParseObject());
    }
    // Must be taken while "end" is still the current token. Nested objects set it too, but the
    // root finishes last, so its value is the one AfterEnd reports.
    FAfterEnd = FTokenEnd;
    Leave();
    // What follows the root's "end" is not this object's: it is not read.
    if (FDepth > 0)
      Next();
    return Node;
  }

  qsizetype AfterEnd() const { return FAfterEnd - reinterpret_cast<const char16_t *>(FText.data()); }

private:
  // --- tokens ---------------------------------------------------------------------

  void SkipBlanks() {
    while (FP < FEnd) {
      const char16_t C = *FP;
      if (C == u'\n')
        ++FLine;
      else if (C != u' ' && C != u'\t' && C != u'\r' && C != u'\f' && C != u'\v')
        break;
      ++FP;
    }
  }

  // The line is noted after the blanks are skipped, so it is the one the token starts on. FHex is
  // cleared for each new token, so that a decimal number after a "$" number does not inherit it.
  void Next() {
    SkipBlanks();
    FHex = false;
    FTokenLine = FLine;
    const char16_t *Start = FP;
    if (FP >= FEnd) {
      FToken = TToken::End;
      FTokenEnd = FP;
      return;
    }
    const char16_t C = *FP;
    if (IsIdentStart(C)) {
      while (FP < FEnd && IsIdentChar(*FP))
        ++FP;
      FToken = TToken::Symbol;
      FTokenText = QStringView(Start, FP - Start);
    } else if (C == u'\'' || C == u'#') {
      ReadString();
    } else if (C == u'$') {
      ReadHex();
    } else if (IsDigit(C) || (C == u'-' && FP + 1 < FEnd && (IsDigit(FP[1]) || FP[1] == u'I' || FP[1] == u'i'))) {
      ReadNumber();
    } else {
      FToken = TToken::Char;
      FChar = C;
      ++FP;
    }
    FTokenEnd = FP;
  }

  // Quoted runs and character codes that touch form one token: 'Zam'#243'wienia' is read in a
  // single call. A blank ends the token, which is why pieces on separate lines need "+": in a
  // list, two strings without it are two items. Each code is one UTF-16 unit, so a character above
  // 65535 takes two codes.
  void ReadString() {
    FString.clear();
    while (FP < FEnd) {
      if (*FP == u'\'') {
        ++FP;
        for (;;) {
          if (FP >= FEnd || *FP == u'\r' || *FP == u'\n')
            Error(QStringLiteral("Unterminated string"));
          if (*FP == u'\'') {
            ++FP;
            // A second quote right after the first stands for one quote in the text, so 'it''s'
            // gives it's; otherwise the run is closed.
            if (FP < FEnd && *FP == u'\'') {
              FString += QLatin1Char('\'');
              ++FP;
              continue;
            }
            break;
          }
          FString += QChar(*FP++);
        }
      } else if (*FP == u'#') {
        ++FP;
        uint32_t Code = 0;
        bool Any = false;
        if (FP < FEnd && *FP == u'$') {
          ++FP;
          for (int D; FP < FEnd && (D = HexDigit(*FP)) >= 0; ++FP) {
            Code = Code * 16 + uint32_t(D);
            Any = true;
            // Checked after every digit, so Code is at most 65535 before the next one is added and
            // cannot overflow.
            if (Code > 0xFFFF)
              Error(QStringLiteral("Character code above 65535"));
          }
        } else {
          for (; FP < FEnd && IsDigit(*FP); ++FP) {
            Code = Code * 10 + uint32_t(*FP - u'0');
            Any = true;
            if (Code > 0xFFFF)
              Error(QStringLiteral("Character code above 65535"));
          }
        }
        if (!Any)
          Error(QStringLiteral("Character code expected after '#'"));
        FString += QChar(char16_t(Code));
      } else
        break;
    }
    FToken = TToken::String;
  }

  // Accepts up to 16 digits, leading zeros included, and keeps the 64 bits as they are:
  // $FFFFFFFFFFFFFFFF becomes -1, with FHex set to tell it from a written -1.
  void ReadHex() {
    ++FP;
    uint64_t V = 0;
    int Digits = 0;
    for (int D; FP < FEnd && (D = HexDigit(*FP)) >= 0; ++FP) {
      if (++Digits > 16)
        Error(QStringLiteral("Number out of range"));
      V = V * 16 + uint64_t(D);
    }
    if (Digits == 0)
      Error(QStringLiteral("Hexadecimal digits expected after '$'"));
    if (FP < FEnd && IsIdentChar(*FP))
      Error(QStringLiteral("Invalid number"));
    FToken = TToken::Integer;
    FInt = int64_t(V);
    FHex = true;
  }

  void ReadNumber() {
    const char16_t *Start = FP;
    if (*FP == u'-')
      ++FP;
    if (FP < FEnd && (*FP == u'I' || *FP == u'i')) {
      const QStringView Word(FP, std::min<qsizetype>(3, FEnd - FP));
      if (Word.compare(QLatin1String("INF"), Qt::CaseInsensitive) != 0 || (FP + 3 < FEnd && IsIdentChar(FP[3])))
        Error(QStringLiteral("Invalid number"));
      FP += 3;
      FToken = TToken::Float;
      FFloatType = 0;
      FFloat = -std::numeric_limits<double>::infinity();
      return;
    }
    bool IsFloat = false;
    while (FP < FEnd && IsDigit(*FP))
      ++FP;
    if (FP < FEnd && *FP == u'.') {
      IsFloat = true;
      ++FP;
      while (FP < FEnd && IsDigit(*FP))
        ++FP;
    }
    if (FP < FEnd && (*FP == u'e' || *FP == u'E')) {
      IsFloat = true;
      ++FP;
      if (FP < FEnd && (*FP == u'+' || *FP == u'-'))
        ++FP;
      if (FP >= FEnd || !IsDigit(*FP))
        Error(QStringLiteral("Invalid number"));
      while (FP < FEnd && IsDigit(*FP))
        ++FP;
    }
    const QStringView Digits(Start, FP - Start);
    FFloatType = 0;
    if (FP < FEnd) {
      // Setting bit 0x20 turns an upper-case letter into lower case, so 1.5C and 1.5c are alike.
      // Digits was cut before the suffix and holds the number alone.
      const char16_t S = *FP | 0x20;
      if (S == u's' || S == u'c' || S == u'd') {
        FFloatType = char(S);
        IsFloat = true;
        ++FP;
      }
    }
    // Without this check 12abc would become the number 12 and a separate word, which a list would
    // take as two items.
    if (FP < FEnd && (IsIdentChar(*FP) || *FP == u'.'))
      Error(QStringLiteral("Invalid number"));
    const QByteArray Ascii = Digits.toLatin1();
    // Currency is converted from its decimal text, not by way of a double, so that it stays exact.
    // The token kind is still Float, but the result goes to FInt as the amount times 10000: 1.5c
    // gives 15000.
    if (FFloatType == 'c') {
      Currency C;
      if (!TryStrToCurr(Digits.toString(), C, DotCurrencySettings()))
        Error(QStringLiteral("Number out of range"));
      FToken = TToken::Float;
      FInt = C.Scaled;
      return;
    }
    if (IsFloat) {
      double V = 0;
      const auto R = std::from_chars(Ascii.constData(), Ascii.constData() + Ascii.size(), V);
      // The conversion has to use up all the characters, and a number too large for a double, such
      // as 1E999, is an error, not infinity.
      if (R.ec != std::errc() || R.ptr != Ascii.constData() + Ascii.size() || !std::isfinite(V))
        Error(QStringLiteral("Number out of range"));
      FToken = TToken::Float;
      FFloat = V;
      return;
    }
    int64_t V = 0;
    const auto R = std::from_chars(Ascii.constData(), Ascii.constData() + Ascii.size(), V);
    if (R.ec != std::errc() || R.ptr != Ascii.constData() + Ascii.size())
      Error(QStringLiteral("Number out of range"));
    FToken = TToken::Integer;
    FInt = V;
  }

  static const TFormatSettings &DotCurrencySettings() {
    static const TFormatSettings S = TFormatSettings::English();
    return S;
  }

  bool IsSymbol(const char16_t *Word) const {
    return FToken == TToken::Symbol && FTokenText.compare(QStringView(Word), Qt::CaseInsensitive) == 0;
  }
  bool IsChar(char16_t C) const { return FToken == TToken::Char && FChar == C; }
  bool IsObjectStart() const { return IsSymbol(u"object") || IsSymbol(u"inherited") || IsSymbol(u"inline"); }

  QString Describe() const {
    switch (FToken) {
    case TToken::End: return QStringLiteral("end of text");
    case TToken::Symbol: return QLatin1Char('\'') + FTokenText.toString() + QLatin1Char('\'');
    case TToken::Char: return QLatin1Char('\'') + QString(QChar(FChar)) + QLatin1Char('\'');
    case TToken::String: return QStringLiteral("a string");
    default: return QStringLiteral("a number");
    }
  }

  // The line is where the current token starts, so a wrong digit deep inside a long binary block
  // is reported at its opening brace.
  [[noreturn]] void Error(const QString &What) const {
    throw EParserError(QStringLiteral("%1 on line %2").arg(What).arg(FTokenLine == 0 ? FLine : FTokenLine));
  }
  [[noreturn]] void Expected(const QString &What) const {
    Error(QStringLiteral("%1 expected but %2 found").arg(What, Describe()));
  }
  void ExpectKind(TToken Kind, const QString &What) const {
    if (FToken != Kind)
      Expected(What);
  }
  void ExpectChar(char16_t C) {
    if (!IsChar(C))
      Expected(QLatin1Char('\'') + QString(QChar(C)) + QLatin1Char('\''));
    Next();
  }

  void ExpectNotEnd() const {
    if (FToken == TToken::End)
      Expected(QStringLiteral("'end'"));
  }

  // Objects, lists, collections and their items take one level each, so a collection with an open
  // item counts two. The limit bounds the recursion. No Leave runs after an error, as the
  // exception ends the whole parse.
  void Enter() {
    if (++FDepth > MaxObjectTextDepth)
      Error(QStringLiteral("Object text nested deeper than %1 levels").arg(MaxObjectTextDepth));
  }
  void Leave() { --FDepth; }

  // --- grammar --------------------------------------------------------------------

  QString ParseDottedName(const QString &What) {
    ExpectKind(TToken::Symbol, What);
    QString Name = FTokenText.toString();
    Next();
    while (IsChar(u'.')) {
      Next();
      ExpectKind(TToken::Symbol, What);
      Name += QLatin1Char('.');
      Name += FTokenText;
      Next();
    }
    return Name;
  }

  TProperty ParseProperty() {
    TProperty P;
    P.Line = FTokenLine;
    P.Name = ParseDottedName(QStringLiteral("property name"));
    ExpectChar(u'=');
    P.Value = ParseValue();
    return P;
  }

  TValue ParseValue() {
    TValue V;
    V.Line = FTokenLine;
    switch (FToken) {
    case TToken::Integer:
      V.Kind = TValueKind::Integer;
      V.Int = FInt;
      V.Hex = FHex;
      Next();
      return V;
    case TToken::Float:
      switch (FFloatType) {
      case 's':
        V.Kind = TValueKind::Single;
        V.Float = double(float(FFloat));
        break;
      case 'c':
        V.Kind = TValueKind::Currency;
        V.Int = FInt;
        break;
      case 'd':
        V.Kind = TValueKind::Date;
        V.Float = FFloat;
        break;
      default:
        V.Kind = TValueKind::Extended;
        V.Float = FFloat;
        break;
      }
      // A finite number that turned infinite was too large for a single, as 1E39s is. The test
      // comes before Next so that the error names this number's line.
      if (FFloatType == 's' && !std::isfinite(V.Float) && std::isfinite(FFloat))
        Error(QStringLiteral("Number out of range"));
      Next();
      return V;
    case TToken::String: {
      V.Kind = TValueKind::String;
      V.Text = FString;
      Next();
      while (IsChar(u'+')) {
        Next();
        ExpectKind(TToken::String, QStringLiteral("string"));
        V.Text += FString;
        Next();
      }
      return V;
    }
    case TToken::Symbol: {
      if (IsSymbol(u"False"))
        V.Kind = TValueKind::False;
      else if (IsSymbol(u"True"))
        V.Kind = TValueKind::True;
      else if (IsSymbol(u"nil"))
        V.Kind = TValueKind::Nil;
      else if (IsSymbol(u"Null"))
        V.Kind = TValueKind::Null;
      else if (IsSymbol(u"NAN") || IsSymbol(u"INF")) {
        V.Kind = TValueKind::Extended;
        V.Float = IsSymbol(u"NAN") ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
      } else {
        V.Kind = TValueKind::Ident;
        // ParseDottedName already moves past the identifier, so this branch returns without the
        // Next that the keywords need.
        V.Text = ParseDottedName(QStringLiteral("identifier"));
        return V;
      }
      Next();
      return V;
    }
    case TToken::Char: break;
    case TToken::End: Expected(QStringLiteral("value"));
    }
    switch (FChar) {
    case u'[': {
      V.Kind = TValueKind::Set;
      Next();
      // An empty set "[]" skips the loop; inside it a comma must be followed by another element,
      // so "[a,]" is an error.
      if (!IsChar(u']'))
        for (;;) {
          ExpectKind(TToken::Symbol, QStringLiteral("set element"));
          TValue E = TValue::IdentOf(FTokenText.toString());
          E.Line = FTokenLine;
          V.List.push_back(std::move(E));
          Next();
          if (IsChar(u']'))
            break;
          ExpectChar(u',');
        }
      Next();
      return V;
    }
    case u'(': {
      V.Kind = TValueKind::List;
      Enter();
      Next();
      // Items have no separator. Text that ends inside the list is caught by ParseValue, which
      // raises on the End token, so the loop cannot run on.
      while (!IsChar(u')'))
        V.List.push_back(ParseValue());
      Leave();
      Next();
      return V;
    }
    case u'<': {
      V.Kind = TValueKind::Collection;
      Enter();
      Next();
      while (!IsChar(u'>')) {
        if (!IsSymbol(u"item"))
          Expected(QStringLiteral("'item'"));
        TItem Item;
        Item.Line = FTokenLine;
        Enter();
        Next();
        if (IsChar(u'[')) {
          Next();
          ExpectKind(TToken::Integer, QStringLiteral("item index"));
          Item.HasIndex = true;
          Item.Index = FInt;
          Next();
          ExpectChar(u']');
        }
        while (!IsSymbol(u"end")) {
          ExpectNotEnd();
          Item.Properties.push_back(ParseProperty());
        }
        Leave();
        Next();
        V.Items.push_back(std::move(Item));
      }
      Leave();
      Next();
      return V;
    }
    case u'{':
      V.Kind = TValueKind::Binary;
      // Next took the brace alone, so FP stands just behind it. The bytes are read as raw
      // characters because they would fail as tokens: 0A1B would be an invalid number.
      ParseBinary(V.Bytes);
      return V;
    default: break;
    }
    Expected(QStringLiteral("value"));
  }

  // Reads hexadecimal digits (blanks and line breaks between them) from the
  // position after "{" to "}".
  void ParseBinary(QByteArray &Bytes) {
    // High holds the first digit of a pair, or -1 between pairs: in 0A1B, 0 waits for A and gives
    // 10, then 1 and B give 27. A line break may split a pair.
    int High = -1;
    for (;;) {
      SkipBlanks();
      if (FP >= FEnd)
        Error(QStringLiteral("Binary data without '}'"));
      if (*FP == u'}') {
        ++FP;
        break;
      }
      const int D = HexDigit(*FP);
      if (D < 0)
        Error(QStringLiteral("Invalid hexadecimal digit in binary data"));
      ++FP;
      if (High < 0)
        High = D;
      else {
        Bytes.append(char(High * 16 + D));
        High = -1;
      }
    }
    if (High >= 0)
      Error(QStringLiteral("Odd number of hexadecimal digits in binary data"));
    Next();
  }

  QStringView FText;
  const char16_t *FP;
  const char16_t *FEnd;
  const char16_t *FTokenEnd = nullptr;
  const char16_t *FAfterEnd = nullptr;
  int FLine = 1;
  int FTokenLine = 0;
  int FDepth = 0;
  TToken FToken = TToken::End;
  QStringView FTokenText;
  QString FString;
  char16_t FChar = 0;
  // Holds the value of an Integer token, and also that of a Float token with the suffix "c", for
  // which FFloat is not set.
  int64_t FInt = 0;
  double FFloat = 0;
  // 0 for no suffix, else 's', 'c' or 'd' in lower case; it has a meaning only while FToken is
  // Float.
  char FFloatType = 0;
  bool FHex = false;
};

} // namespace

// End counts UTF-16 units from the start of Text, leading blanks included, so a caller can go on
// from there. On an error the exception leaves End unchanged.
TNode Parse(QStringView Text, qsizetype *End) {
  TParser Parser(Text);
  TNode Node = Parser.ParseObject();
  if (End)
    *End = Parser.AfterEnd();
  return Node;
}

} // namespace ObjectText
