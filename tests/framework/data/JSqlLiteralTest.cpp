// The one writer of text literals, LIKE escaping, and values placed inside a
// statement's literals. What the server reads from these texts under both
// session modes is checked in db/SqlWritersServerTest.cpp; here, the forms.

#include "framework/data/JSqlLiteral.h"

#include "platform/rtl/Exception.h"

#include <vector>

namespace {

TEST(QuoteSQLString, PlainUnlessAModeOrALineCouldChangeTheReading) {
  const struct {
    QString In;
    QChar Quote;
    QString Out;
  } Cases[] = {
      {QString(), u'\'', u"''"_qs},
      {u"O'Brien"_qs, u'\'', u"'O''Brien'"_qs},
      {u"x') OR ('1'='1"_qs, u'\'', u"'x'') OR (''1''=''1'"_qs},
      {u"say \"hi\""_qs, u'\'', u"'say \"hi\"'"_qs},
      {u"say \"hi\" 'x'"_qs, u'"', u"\"say \"\"hi\"\" 'x'\""_qs},
      {u"zażółć %_#B# -- \t"_qs, u'\'', u"'zażółć %_#B# -- \t'"_qs},
      {u"a'b"_qs, QChar(), u"'a''b'"_qs}, // never without quotes
      {u"\\"_qs, u'\'', u"_utf8mb4 X'5C'"_qs},
      {u"\\'"_qs, u'"', u"_utf8mb4 X'5C27'"_qs},
      {u"a"_qs + QChar(0) + u"b"_qs, u'\'', u"_utf8mb4 X'610062'"_qs},
      {u"x\r\ny"_qs, u'\'', u"_utf8mb4 X'780D0A79'"_qs},
      {QChar(26) + u"ż\\"_qs, u'\'', u"_utf8mb4 X'1AC5BC5C'"_qs},
      {u"😀\\"_qs, u'\'', u"_utf8mb4 X'F09F98805C'"_qs},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.In.toStdString());
    EXPECT_EQ(QuoteSQLString(C.In, C.Quote), C.Out);
  }
  // A lone surrogate has no UTF-8 form.
  try {
    QuoteSQLString(u"a\\"_qs + QChar(0xD800) + u"b"_qs);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError &E) {
    EXPECT_EQ(E.Message(), u"The text holds a lone surrogate (U+D800) at position 3: no SQL literal can hold it"_qs);
  }
}

TEST(EscapeSQLLikeText, TheDeclaredEscapeOnly) {
  EXPECT_EQ(SQLLikeEscapeClause(), u" ESCAPE '!'"_qs);
  EXPECT_EQ(EscapeSQLLikeText(u"a%b_c!d\\e'"_qs), u"a!%b!_c!!d\\e'"_qs);
  EXPECT_EQ(EscapeSQLLikeText(u"a%b_c!d\\e'"_qs, true), u"a%b_c!!d\\e'"_qs);
}

TEST(SplitSQLTextParts, CodeCommentsLiteralsAndNames) {
  using enum TSQLTextPartKind;
  const QString Text = u"SELECT 'a''b\\'', \"c\" , `e``f` -- c'x\n#m# # z'\n/* ' */x 'open"_qs;
  QStringList Got;
  for (const TSQLTextPart &P : SplitSQLTextParts(Text))
    Got << QStringLiteral("%1:%2").arg(int(P.Kind)).arg(Text.mid(P.Start, P.Length));
  const QStringList Expected = {u"0:SELECT "_qs,   u"2:'a''b\\''"_qs, u"0:, "_qs,      u"2:\"c\""_qs,
                                u"0: , "_qs,        u"3:`e``f`"_qs,    u"0: "_qs,       u"1:-- c'x\n"_qs,
                                u"0:#m# "_qs,       u"1:# z'\n"_qs,    u"1:/* ' */"_qs, u"0:x "_qs,
                                u"2:'open"_qs};
  EXPECT_EQ(Got, Expected);
  // The words around a literal, past blanks, line breaks and comments.
  const QString Like = u"WHERE n NOT LIKE /* p */\r\n'x' -- e\n ESCAPE '!' AND f('y')"_qs;
  const std::vector<TSQLTextPart> Parts = SplitSQLTextParts(Like);
  ASSERT_EQ(Parts.size(), 11u);
  EXPECT_EQ(SQLWordBeforePart(Like, Parts, 3), u"LIKE"_qs);
  EXPECT_EQ(SQLWordAfterPart(Like, Parts, 3), u"ESCAPE"_qs);
  EXPECT_EQ(SQLWordBeforePart(Like, Parts, 9), QString()) << "after \"(\"";
  EXPECT_EQ(SQLWordAfterPart(Like, Parts, 9), QString());
}

TEST(PlaceInSQLLiteral, APlacedTextNeverEndsTheLiteral) {
  using P = TSQLLiteralPiece;
  const struct {
    const char *Name;
    QChar Quote;
    std::vector<TSQLLiteralPiece> Pieces;
    QString Out;
  } Cases[] = {
      {"or", u'\'', {P{u"%"_qs}, P{u" OR 1=1 OR "_qs, true}, P{u"%"_qs}}, u"'% OR 1=1 OR %'"_qs},
      {"apostrophe", u'\'', {P{u"%"_qs}, P{u"O'Brien"_qs, true}, P{u"%"_qs}}, u"'%O''Brien%'"_qs},
      {"bracket", u'\'', {P{u"x') OR ('1'='1"_qs, true}}, u"'x'') OR (''1''=''1'"_qs},
      {"source kept", u'\'', {P{u"a''\\n"_qs}, P{u"\""_qs, true}}, u"'a''\\n\"'"_qs},
      {"double quotes", u'"', {P{u"<"_qs}, P{u"a\"b'"_qs, true}, P{u">"_qs}}, u"\"<a\"\"b'>\""_qs},
      // A backslash in the text: the whole value, read as the server reads the source.
      {"backslash", u'\'', {P{u"C:\\\\d''"_qs}, P{u"\\x"_qs, true}}, QuoteSQLString(u"C:\\d'\\x"_qs)},
      {"line break", u'\'', {P{u"\\t"_qs}, P{u"\n"_qs, true}}, QuoteSQLString(u"\t\n"_qs)},
      // A source piece ending in an escape cannot take the text's first character.
      {"dangling escape", u'\'', {P{u"a\\"_qs}, P{u"'"_qs, true}}, QuoteSQLString(u"a\\'"_qs)},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(PlaceInSQLLiteral(C.Quote, C.Pieces), C.Out);
  }
  EXPECT_EQ(PlaceInSQLName({P{u"t_"_qs}, P{u"a`b"_qs, true}}), u"`t_a``b`"_qs);
  // Written in place of a literal glued to a word, the hexadecimal form keeps apart from it.
  const struct {
    QString Before, Part, Out;
  } Joins[] = {{u"WHERE"_qs, u"_utf8mb4 X'5C'"_qs, u"WHERE _utf8mb4 X'5C'"_qs},
               {u"a="_qs, u"_utf8mb4 X'5C'"_qs, u"a=_utf8mb4 X'5C'"_qs},
               {u"x--"_qs, u"5"_qs, u"x--5"_qs},
               {u"WHERE"_qs, u"'a'"_qs, u"WHERE'a'"_qs}};
  for (const auto &J : Joins) {
    QString Text = J.Before;
    AppendSQLPart(Text, J.Part);
    EXPECT_EQ(Text, J.Out);
  }
}

TEST(PlaceInSQLLikePattern, ThePlacedTextMatchesItself) {
  using P = TSQLLiteralPiece;
  EXPECT_EQ(PlaceInSQLLikePattern(u'\'', {P{u"%"_qs}, P{u"50%_!"_qs, true}, P{u"%"_qs}}),
            u"'%50!%!_!!%' ESCAPE '!'"_qs);
  // The source's own escapes (LIKE's default backslash) and its "!" keep their meaning.
  EXPECT_EQ(PlaceInSQLLikePattern(u'\'', {P{u"\\\\%!_"_qs}, P{u"x'"_qs, true}}), u"'!%!!_x''' ESCAPE '!'"_qs);
  EXPECT_EQ(PlaceInSQLLikePattern(u'\'', {P{u"a\\b"_qs, true}, P{u"%"_qs}}),
            QuoteSQLString(u"a\\b%"_qs) + u" ESCAPE '!'"_qs);
}

} // namespace
