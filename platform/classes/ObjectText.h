#pragma once
// Object text: the human-readable form of a component's stored state, and the
// tree of values that stands between it and the objects (what the writer
// builds and the reader takes; nothing stores the tree itself).
//
//   object Form1: TForm1                 header: "object", "inherited" or "inline",
//     Caption = 'Zam'#243'wienia'          then Name: ClassName (or ClassName alone)
//     Font.Color = clRed                  and " [n]" for a child position
//     Lines.Strings = (                   a property: a dotted name, " = ", a value
//       'first'
//       'second')
//     Items = <                           a collection
//       item
//         Width = 20
//       end>
//     Data = {0A1B}                       binary data
//     object Grid1: TGrid                 children
//     end
//   end
//
// Values: integers (decimal or "$" hexadecimal), floats ("1.5", "1E-7"; suffix
// "s" single, "c" currency, "d" date), identifiers (dotted: references), False,
// True, nil, Null, strings (quoted runs with "''" for a quote, "#" + decimal code,
// joined by "+" across lines), sets "[a, b]", lists "( ... )", collections
// "< item [n] ... end ... >" and binary "{hex}". Keywords ignore case.
//
// Writing: two blanks of indentation per level, CR LF after every line, "." as
// the decimal separator in any locale. A string is written as quoted runs of the
// characters 32..127 but the quote, every other character as "#" + its code, so
// the text is plain ASCII; a string of more than 64 characters starts on a new
// line, and lines break after 64 characters with " +". Binary data is upper-case
// hexadecimal, 32 bytes a line once it holds 32 bytes or more.
//
// Reading: the whole object is parsed first; anything malformed (truncation, wrong
// nesting, an unknown token, a "#" code above 65535, an odd number of hexadecimal
// digits, a number out of range, nesting deeper than MaxObjectTextDepth) raises
// EParserError naming the line.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <vector>

// The deepest nesting of objects, collections and lists either direction accepts.
inline constexpr int MaxObjectTextDepth = 256;

namespace ObjectText {

enum class TValueKind : uint8_t {
  Integer,  // Int
  Extended, // Float
  Single,   // Float
  Currency, // Int: the value times 10000
  Date,     // Float: days since 1899-12-30
  Ident,    // Text (may hold dots)
  False,
  True,
  Nil,
  Null,
  String,     // Text
  Set,        // List of Ident values
  List,       // List
  Collection, // Items
  Binary,     // Bytes
};

struct TItem;

struct TValue {
  TValueKind Kind = TValueKind::Nil;
  int Line = 0;     // where the value starts in a parsed text; 0 when built by a writer
  bool Hex = false; // an Integer written "$...": it may spell the bits of a negative value
  union {
    int64_t Int = 0;
    double Float;
  };
  QString Text;
  QByteArray Bytes;
  std::vector<TValue> List;
  std::vector<TItem> Items;

  static TValue Integer(int64_t V);
  static TValue FloatOf(TValueKind Kind, double V);
  static TValue CurrencyScaled(int64_t Scaled);
  static TValue StringOf(QString S);
  static TValue IdentOf(QString S);
  static TValue Of(TValueKind Kind);
};

struct TProperty {
  QString Name; // dotted path
  TValue Value;
  int Line = 0;
};

struct TItem {
  bool HasIndex = false;
  int64_t Index = 0;
  int Line = 0;
  std::vector<TProperty> Properties;
};

enum TNodeFlag : uint8_t { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

struct TNode {
  uint8_t Flags = 0;
  int64_t Position = 0; // with ffChildPos
  QString ClassName;
  QString Name;
  int Line = 0;
  std::vector<TProperty> Properties;
  std::vector<TNode> Children;
};

// Parses the first object of Text (blank lines before it allowed); what follows
// its "end" is not read. End, when given, receives the position after that "end".
TNode Parse(QStringView Text, qsizetype *End = nullptr);

// Which objects and properties the text shows. The root object (the first one
// with a name) is always shown. An excluded object writes neither header nor
// properties nor "end", but its children are still visited, written at the level
// of the last included ancestor; a property left out is skipped whole (inside a
// shown collection, item properties are asked one by one).
struct TFilter {
  std::function<bool(const QString &ObjectName)> Object;     // nil: every object
  std::function<bool(const QString &PropertyName)> Property; // nil: every property
};

// The text of a tree (see above).
QString ToText(const TNode &Root, const TFilter &Filter = {});

// The texts of numbers as values show them ("." as the decimal separator):
// the shortest digits that read back as the same double (as the same single
// for Single), currency exactly.
QString FloatText(double Value);
QString SingleText(float Value);

} // namespace ObjectText
