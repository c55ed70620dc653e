/*
 * Checks the text form of object trees in both directions: ToText writes a TNode tree, Parse reads
 * one back. Most tests pin the exact text and then parse it, so a change to the writer or the
 * reader alone shows up. Other tests feed texts the writer does not produce, malformed ones whose
 * error must name the line, and filters that leave parts of the tree out. StringLine and
 * ReadString wrap a single string value in a minimal object and take it out again.
 */
#include "TextClasses.h"

#include "platform/classes/ObjectText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

using namespace ObjectText;

namespace {

// The text of one string property value in a root object.
QString StringLine(const QString &S) {
  TNode Root;
  Root.ClassName = QStringLiteral("T");
  Root.Name = QStringLiteral("A");
  Root.Properties.push_back({QStringLiteral("S"), TValue::StringOf(S), 0});
  const QString Text = ToText(Root);
  // The header line holds no " = ", so the first one belongs to the property. What is cut off the
  // end is the line break after the value and the closing "end" line.
  return Text.mid(Text.indexOf(QLatin1String(" = ")) + 3).chopped(QStringLiteral("\r\nend\r\n").size());
}

// The checks in here make sure the whole text was taken as one string value and not as several
// properties or another kind.
QString ReadString(const QString &ValueText) {
  const TNode Node = Parse(QStringLiteral("object A: T\r\n  S = ") + ValueText + QStringLiteral("\r\nend"));
  EXPECT_EQ(Node.Properties.size(), 1u);
  EXPECT_EQ(Node.Properties[0].Value.Kind, TValueKind::String);
  return Node.Properties[0].Value.Text;
}

} // namespace

TEST(ObjectText, StringsAreWrittenAsPlainAsciiRuns) {
  // A line of a long string holds 64 characters, so 100 are split into 64 and 36, joined by +.
  const QString Hundred = QString(100, u'x');
  // A character written as a code counts as one: 60 letters, CR and LF leave room for two b on the
  // first line, and the other eight go to the next. Codes follow the quoted run directly, without
  // a +.
  const QString Long = QString(60, u'a') + QStringLiteral("\r\n") + QString(10, u'b');
  struct Case {
    const char *Name;
    QString Value;
    QString Text;
  } Cases[] = {
      {"empty", QString(), QStringLiteral("''")},
      {"plain", QStringLiteral("abc"), QStringLiteral("'abc'")},
      {"quote", QStringLiteral("it's"), QStringLiteral("'it'#39's'")},
      {"letter above 127", QStringLiteral("ab\u00F3c"), QStringLiteral("'ab'#243'c'")},
      {"letter above 255", QStringLiteral("\u0105"), QStringLiteral("#261")},
      {"line break", QStringLiteral("a\r\nb"), QStringLiteral("'a'#13#10'b'")},
      {"only codes", QStringLiteral("\t\u0001"), QStringLiteral("#9#1")},
      {"100 characters", Hundred,
       QStringLiteral("\r\n    '") + QString(64, u'x') + QStringLiteral("' +\r\n    '") + QString(36, u'x') +
           QLatin1Char('\'')},
      {"codes at the break", Long,
       QStringLiteral("\r\n    '") + QString(60, u'a') + QStringLiteral("'#13#10'") + QString(2, u'b') +
           QStringLiteral("' +\r\n    '") + QString(8, u'b') + QLatin1Char('\'')},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    const QString Text = StringLine(C.Value);
    EXPECT_EQ(Text, C.Text);
    // Everything outside ASCII has to come out as a # code, so the text survives whatever encoding
    // the file is saved in.
    for (QChar Ch : Text)
      ASSERT_LT(Ch.unicode(), 128);
    EXPECT_EQ(ReadString(Text), C.Value);
  }
}

TEST(ObjectText, BinaryDataIsHexadecimal32BytesALine) {
  QByteArray Bytes;
  // The values pass 255 and wrap, so the data covers high and low bytes alike: I = 37 gives 259,
  // stored as 3.
  for (int I = 0; I < 70; ++I)
    Bytes.append(char(I * 7));
  TNode Root;
  Root.ClassName = QStringLiteral("T");
  TValue Small = TValue::Of(TValueKind::Binary);
  // The explicit length keeps the array's closing zero out of the value.
  Small.Bytes = QByteArray("\x0A\xFF", 2);
  TValue Big = TValue::Of(TValueKind::Binary);
  Big.Bytes = Bytes;
  Root.Properties.push_back({QStringLiteral("Small"), Small, 0});
  Root.Properties.push_back({QStringLiteral("Big"), Big, 0});
  Root.Properties.push_back({QStringLiteral("None"), TValue::Of(TValueKind::Binary), 0});
  const QString Text = ToText(Root);
  const QString Hex = QString::fromLatin1(Bytes.toHex().toUpper());
  // 70 bytes make 140 digits: two lines of 64 and a rest of 12. A short value stays on the
  // property's line, and an empty one is just {}.
  EXPECT_EQ(Text, QStringLiteral("object T\r\n  Small = {0AFF}\r\n  Big = {\r\n    ") + Hex.left(64) +
                      QStringLiteral("\r\n    ") + Hex.mid(64, 64) + QStringLiteral("\r\n    ") + Hex.mid(128) +
                      QStringLiteral("}\r\n  None = {}\r\nend\r\n"));
  const TNode Back = Parse(Text);
  EXPECT_EQ(Back.Properties[1].Value.Bytes, Bytes);
  EXPECT_TRUE(Back.Properties[2].Value.Bytes.isEmpty());
}

TEST(ObjectText, HandWrittenFormsRead) {
  // Collects forms a person may type: blank lines, keywords in any case, doubled quotes,
  // lower-case hex, spaces and line breaks inside binary data, and an object without a name.
  const QString Text = QStringLiteral("\r\n\r\ninherited Form1: TForm1 [2]\r\n"
                                      "  Caption = 'Zażółć'#32'gęślą' + \r\n    ' jaźń'\r\n"
                                      "  Quote = 'ab''c'\r\n"
                                      "  Hex = $FF\r\n"
                                      "  Neg = -12\r\n"
                                      "  Float = 1.5E3\r\n"
                                      "  Single = 2.5S\r\n"
                                      "  Money = -0.0001C\r\n"
                                      "  When = 45000.25D\r\n"
                                      "  Wide = #$141'x'#322\r\n"
                                      "  Ref = Module1.Query1\r\n"
                                      "  Set = [ a , b ]\r\n"
                                      "  Empty = <>\r\n"
                                      "  Cols = <\r\n    item [0]\r\n      W = 1\r\n    end\r\n    ITEM\r\n    END>\r\n"
                                      "  List = ()\r\n"
                                      "  Data = { 0a 0B\r\n  ff }\r\n"
                                      "  Flags = [] \r\n"
                                      "  inline Frame1: TFrame1\r\n  END\r\n"
                                      "  object TUnnamed\r\n  end\r\n"
                                      "END\r\n"
                                      "garbage 'unterminated");
  qsizetype End = 0;
  const TNode N = Parse(Text, &End);
  // Parse stops behind the root's END and reports where. What follows is not even split into
  // tokens, or its open string would raise an error.
  EXPECT_EQ(Text.mid(End).trimmed(), QStringLiteral("garbage 'unterminated"));
  // The word "inherited" gives the first flag, the [2] after the class the second, along with the
  // position.
  EXPECT_EQ(N.Flags, ffInherited | ffChildPos);
  EXPECT_EQ(N.Position, 2);
  EXPECT_EQ(N.Name, "Form1");
  EXPECT_EQ(N.ClassName, "TForm1");
  EXPECT_EQ(N.Line, 3);
  const auto &P = N.Properties;
  ASSERT_EQ(P.size(), 16u);
  // Joins three pieces: a quoted run, the code 32 for the space and, after the +, a run on the
  // next line.
  EXPECT_EQ(P[0].Value.Text, QStringLiteral("Zażółć gęślą jaźń"));
  EXPECT_EQ(P[1].Value.Text, "ab'c");
  EXPECT_EQ(P[2].Value.Int, 255);
  EXPECT_EQ(P[3].Value.Int, -12);
  EXPECT_EQ(P[4].Value.Kind, TValueKind::Extended);
  EXPECT_EQ(P[4].Value.Float, 1500);
  EXPECT_EQ(P[5].Value.Kind, TValueKind::Single);
  EXPECT_EQ(P[6].Value.Kind, TValueKind::Currency);
  // Currency is kept as an integer in ten-thousandths, so -0.0001 is -1.
  EXPECT_EQ(P[6].Value.Int, -1);
  EXPECT_EQ(P[7].Value.Kind, TValueKind::Date);
  EXPECT_EQ(P[7].Value.Float, 45000.25);
  // Codes may be hexadecimal or decimal: $141 is 321, the letter before 322.
  EXPECT_EQ(P[8].Value.Text, QStringLiteral("Łxł"));
  EXPECT_EQ(P[9].Value.Text, "Module1.Query1");
  ASSERT_EQ(P[10].Value.List.size(), 2u);
  EXPECT_EQ(P[10].Value.List[1].Text, "b");
  EXPECT_TRUE(P[11].Value.Items.empty());
  ASSERT_EQ(P[12].Value.Items.size(), 2u);
  // The index in brackets is optional, and HasIndex keeps the difference so that writing back
  // gives the same form.
  EXPECT_TRUE(P[12].Value.Items[0].HasIndex);
  EXPECT_EQ(P[12].Value.Items[0].Properties[0].Name, "W");
  EXPECT_FALSE(P[12].Value.Items[1].HasIndex);
  EXPECT_TRUE(P[13].Value.List.empty());
  EXPECT_EQ(P[14].Value.Bytes, QByteArray("\x0A\x0B\xFF", 3));
  EXPECT_EQ(P[15].Value.Kind, TValueKind::Set);
  ASSERT_EQ(N.Children.size(), 2u);
  EXPECT_EQ(N.Children[0].Flags, ffInline);
  // A header without a colon names the class, not the object.
  EXPECT_EQ(N.Children[1].ClassName, "TUnnamed");
  EXPECT_TRUE(N.Children[1].Name.isEmpty());
  // Written back, the tree reads as the same tree.
  EXPECT_EQ(ToText(Parse(ToText(N))), ToText(N));
}

TEST(ObjectText, MalformedTextNamesTheLine) {
  struct Case {
    const char *Name;
    const char *Text;
    const char *Message;
  } Cases[] = {
      {"truncated", "object A: T\r\n  X = 1\r\n", "'end' expected but end of text found on line 3"},
      {"truncated string", "object A: T\r\n  X = 'abc\r\nend", "Unterminated string on line 2"},
      {"wrong nesting", "object A: T\r\n  X = (1 2>\r\nend", "value expected but '>' found on line 2"},
      {"bad token", "object A: T\r\n  X = @\r\nend", "value expected but '@' found on line 2"},
      {"no equals", "object A: T\r\n  X 1\r\nend", "'=' expected but a number found on line 2"},
      {"code above 65535", "object A: T\r\n\r\n  X = #65536\r\nend", "Character code above 65535 on line 3"},
      {"odd hex digits", "object A: T\r\n  X = {ABC}\r\nend",
       "Odd number of hexadecimal digits in binary data on line 2"},
      {"bad hex digit", "object A: T\r\n  X = {AG}\r\nend", "Invalid hexadecimal digit in binary data on line 2"},
      {"integer overflow", "object A: T\r\n  X = 9223372036854775808\r\nend", "Number out of range on line 2"},
      {"float overflow", "object A: T\r\n  X = 1E999\r\nend", "Number out of range on line 2"},
      {"dangling plus", "object A: T\r\n  X = 'a' +\r\nend", "string expected but 'end' found on line 3"},
      {"item without end", "object A: T\r\n  X = <item Y = 1>\r\nend",
       "property name expected but '>' found on line 2"},
      {"not an object", "garbage", "'object' expected on line 1"},
      {"empty", "", "'object' expected on line 1"},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    try {
      Parse(QString::fromUtf8(C.Text));
      // Reached only when Parse accepts the text; without it such a case would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const EParserError &E) {
      EXPECT_EQ(E.Message(), QString::fromUtf8(C.Message));
    }
  }
}

TEST(ObjectText, NestingIsLimited) {
  // Opens Depth lists inside one another in a single property. The object around them takes one
  // level too, so 255 lists reach the limit of 256 and are accepted, while 256 lists go past it.
  const auto Nested = [](int Depth) {
    return QStringLiteral("object A: T\r\n  X = ") + QString(Depth, u'(') + QString(Depth, u')') +
           QStringLiteral("\r\nend");
  };
  EXPECT_NO_THROW(Parse(Nested(MaxObjectTextDepth - 1)));
  try {
    Parse(Nested(MaxObjectTextDepth));
    ADD_FAILURE() << "no error";
  } catch (const EParserError &E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Object text nested deeper than 256 levels on line 2"));
  }
}

TEST(ObjectText, NumbersUseAPointInAnyLocale) {
  // Polish settings write a decimal comma, so a writer or reader that used the current settings
  // would fail here.
  TFormatSettingsScope Polish(TFormatSettings::Polish());
  TNode Root;
  Root.ClassName = QStringLiteral("T");
  // 0.1 + 0.2 is not the double nearest to 0.3, so all 17 digits are needed to read the same value
  // back.
  Root.Properties.push_back({QStringLiteral("A"), TValue::FloatOf(TValueKind::Extended, 0.1 + 0.2), 0});
  // Written with the digits a float needs, 0.1, and not those of the float widened to double,
  // 0.10000000149.
  Root.Properties.push_back({QStringLiteral("B"), TValue::FloatOf(TValueKind::Single, 0.1f), 0});
  Root.Properties.push_back({QStringLiteral("C"), TValue::CurrencyScaled(-1234567), 0});
  Root.Properties.push_back({QStringLiteral("D"), TValue::FloatOf(TValueKind::Date, 1e-7), 0});
  Root.Properties.push_back({QStringLiteral("E"), TValue::FloatOf(TValueKind::Extended, 1e300), 0});
  const QString Text = ToText(Root);
  EXPECT_EQ(Text, CrLfLines({"object T", "  A = 0.30000000000000004", "  B = 0.1s", "  C = -123.4567c", "  D = 1E-7d",
                             "  E = 1E300", "end"}));
  const TNode Back = Parse(Text);
  EXPECT_EQ(Back.Properties[0].Value.Float, 0.1 + 0.2);
  // The value is held as a double, so it is narrowed before the comparison: 0.1 as a double
  // differs from 0.1f.
  EXPECT_EQ(float(Back.Properties[1].Value.Float), 0.1f);
  EXPECT_EQ(Back.Properties[2].Value.Int, -1234567);
  EXPECT_EQ(Back.Properties[4].Value.Float, 1e300);
}

TEST(ObjectText, FilterLeavesOutObjectsAndProperties) {
  // Form1 holds Grid1, Panel1 and Label1 inside Panel1.
  const QString Text = CrLfLines(
      {"object Form1: TForm", "  Width = 5", "  Wid = 6", "  Height = 7", "  Items = <", "    item", "      Width = 1",
       "      Height = 2", "    end>", "  object Grid1: TGrid", "    Width = 8", "  end", "  object Panel1: TPanel",
       "    Width = 9", "    Data = {00FF}", "    object Label1: TLabel", "    end", "  end", "end"});
  const TNode Tree = Parse(Text);
  TFilter Objects;
  // The root is written without matching the filter. Panel1 is left out but its child Label1 is
  // not: it moves up to the place of its parent, directly under Form1.
  Objects.Object = [](const QString &Name) { return QStringLiteral("Grid1;Label1").contains(Name); };
  EXPECT_EQ(ToText(Tree, Objects),
            CrLfLines({"object Form1: TForm", "  Width = 5", "  Wid = 6", "  Height = 7", "  Items = <", "    item",
                       "      Width = 1", "      Height = 2", "    end>", "  object Grid1: TGrid", "    Width = 8",
                       "  end", "  object Label1: TLabel", "  end", "end"}));
  TFilter Props;
  // The test is whether "Width" contains the name, so Wid passes as well. Items does not, and it
  // goes with everything in it, even though its item has a Width.
  Props.Property = [](const QString &Name) { return QStringLiteral("Width").contains(Name); };
  EXPECT_EQ(ToText(Tree, Props), CrLfLines({"object Form1: TForm", "  Width = 5", "  Wid = 6", "  object Grid1: TGrid",
                                            "    Width = 8", "  end", "  object Panel1: TPanel", "    Width = 9",
                                            "    object Label1: TLabel", "    end", "  end", "end"}));
  // With Items let through, the filter is applied again to the properties of each item: Height
  // stays and Width goes.
  Props.Property = [](const QString &Name) {
    return Name == QLatin1String("Items") || Name == QLatin1String("Height");
  };
  EXPECT_EQ(ToText(Tree, Props).section(QStringLiteral("\r\n"), 1, 6),
            QStringLiteral(
                "  Height = 7\r\n  Items = <\r\n    item\r\n      Height = 2\r\n    end>\r\n  object Grid1: TGrid"));
}
