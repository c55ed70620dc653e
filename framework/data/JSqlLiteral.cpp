// The one writer of text literals, and values placed inside a statement's literals.

#include "framework/data/JSqlLiteral.h"
#include "framework/data/JSqlAnalyser.h"
#include "framework/data/JSqlAnalyser_p.h"

#include "platform/rtl/Exception.h"

using namespace JSqlScan;

namespace {

// The characters a plain literal leaves out: the backslash (its reading depends
// on the mode), NUL (the server does not take it raw), and the line breaks and
// Ctrl-Z, so a literal stays on one line (it may stand in a line comment).
bool NeedsEscape(QChar C) {
  const char16_t U = C.unicode();
  return U == u'\\' || U == 0 || U == u'\n' || U == u'\r' || U == 26;
}

bool HoldsEscapedCharacter(QStringView Text) {
  for (const QChar C : Text)
    if (NeedsEscape(C))
      return true;
  return false;
}

// Only the given quote is doubled: for a single quote "it's" becomes "it''s", while a double quote
// in the same text stays single.
QString Doubled(QStringView Text, QChar Quote) {
  QString R;
  R.reserve(Text.size() + 2);
  for (const QChar C : Text) {
    if (C == Quote)
      R += Quote;
    R += C;
  }
  return R;
}

void CheckSurrogates(QStringView Text) {
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const QChar C = Text[I];
    if (!C.isSurrogate())
      continue;
    // A valid pair is passed over as a whole, or its second half would be reported as a lone
    // surrogate. The position in the message counts UTF-16 units from 1.
    if (C.isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate()) {
      ++I;
      continue;
    }
    throw EConvertError(QStringLiteral("The text holds a lone surrogate (U+%1) at position %2: no SQL literal can hold it")
                            .arg(QString::number(C.unicode(), 16).toUpper())
                            .arg(I + 1));
  }
}

// The value of a literal's body (or a piece of it) as the server reads it with
// backslash escapes on. A backslash at the very end stands for itself.
QString ReadBody(QStringView Body, QChar Quote) {
  QString R;
  R.reserve(Body.size());
  for (qsizetype I = 0; I < Body.size(); ++I) {
    const QChar C = Body[I];
    // A backslash is looked at before a quote, so an escaped quote is one character and cannot
    // pair with a quote after it. An unknown escape such as "\q" yields just the "q".
    if (C == u'\\' && I + 1 < Body.size()) {
      const QChar Next = Body[++I];
      switch (Next.unicode()) {
      case u'0': R += QChar(0); break;
      case u'b': R += QChar(8); break;
      case u'n': R += u'\n'; break;
      case u'r': R += u'\r'; break;
      case u't': R += u'\t'; break;
      case u'Z': R += QChar(26); break;
      case u'%': case u'_': R += u'\\'; R += Next; break; // LIKE's escapes stay for LIKE
      default: R += Next; break;
      }
    } else if (C == Quote && I + 1 < Body.size() && Body[I + 1] == Quote) {
      R += Quote;
      ++I;
    } else {
      R += C;
    }
  }
  return R;
}

// Whether a piece of source ends inside a backslash escape, which would take
// the first character after it.
bool EndsInEscape(QStringView Source) {
  // Backslashes pair off from the left, so a source ending in one backslash is inside an escape
  // and one ending in two is not.
  bool Escaping = false;
  for (const QChar C : Source)
    Escaping = !Escaping && C == u'\\';
  return Escaping;
}

// The escape character is escaped as well, or it would take the character after it in the pattern.
void AppendLikeLiteral(QString &Pattern, QChar C) {
  if (C == u'%' || C == u'_' || C == SQLLikeEscapeChar)
    Pattern += QChar(SQLLikeEscapeChar);
  Pattern += C;
}

// A pattern written for LIKE's default escape (the backslash) rewritten for SQLLikeEscapeChar.
void AppendLikeSource(QString &Pattern, QStringView Value) {
  for (qsizetype I = 0; I < Value.size(); ++I) {
    const QChar C = Value[I];
    // An escaped character becomes a literal one, so "\%" stays a percent sign while a bare "%"
    // stays a wildcard. A single backslash at the end matches itself.
    if (C == u'\\' && I + 1 < Value.size())
      AppendLikeLiteral(Pattern, Value[++I]);
    else if (C == u'%' || C == u'_')
      Pattern += C;
    else
      AppendLikeLiteral(Pattern, C);
  }
}

bool IsWordChar(QChar C) { return !IsBlank(C) && !IsLineBreak(C) && !IsSQLDelimiter(C) && !IsQuoteChar(C) && C != u'`'; }

// Everything but a double quote falls back to the single quote, so a literal is never opened with
// another character.
QChar LiteralQuote(QChar Quote) { return Quote == u'"' ? Quote : QChar(u'\''); }

} // namespace

// A plain text is quoted with its quotes doubled. One that holds a character NeedsEscape names is
// written as the hex of its UTF-8 bytes, which needs no backslash and cannot contain a quote: "A",
// line feed, "B" gives _utf8mb4 X'410A42'. Quote has no effect on that form.
QString QuoteSQLString(QStringView Text, QChar Quote) {
  Quote = LiteralQuote(Quote);
  if (!HoldsEscapedCharacter(Text))
    return Quote + Doubled(Text, Quote) + Quote;
  CheckSurrogates(Text);
  return QStringLiteral("_utf8mb4 X'") + QString::fromLatin1(Text.toUtf8().toHex().toUpper()) + u'\'';
}

QString SQLLikeEscapeClause() { return QStringLiteral(" ESCAPE '") + QChar(SQLLikeEscapeChar) + u'\''; }

// Returns a pattern, not a literal: it still has to be quoted and followed by SQLLikeEscapeClause.
// Keeping the wildcards leaves "%" and "_" active but still escapes the escape character.
QString EscapeSQLLikeText(QStringView Text, bool KeepWildcards) {
  QString R;
  R.reserve(Text.size() + 4);
  for (const QChar C : Text) {
    if (KeepWildcards && (C == u'%' || C == u'_'))
      R += C;
    else
      AppendLikeLiteral(R, C);
  }
  return R;
}

std::vector<TSQLTextPart> SplitSQLTextParts(QStringView Text) {
  std::vector<TSQLTextPart> Parts;
  const qsizetype N = Text.size();
  qsizetype CodeStart = 0;
  qsizetype Pos = 0;
  auto Push = [&](TSQLTextPartKind Kind, qsizetype Length, bool Closed = true) {
    // Code is added only when another part ends it, so a stretch of code forms one part and no
    // empty code part arises.
    if (Pos > CodeStart)
      Parts.push_back({TSQLTextPartKind::Code, CodeStart, Pos - CodeStart});
    Parts.push_back({Kind, Pos, Length, Closed});
    Pos += Length;
    CodeStart = Pos;
  };
  while (Pos < N) {
    const QChar C = Text[Pos];
    if (IsQuoteChar(C) || C == u'`') {
      bool Closed = false;
      const qsizetype Length = QuotedLength(Text, Pos, &Closed);
      Push(C == u'`' ? TSQLTextPartKind::Name : TSQLTextPartKind::Literal, Length, Closed);
    } else if (const qsizetype Macro = MacroLength(Text, Pos)) {
      // A macro is tested before a comment because "#" also starts a comment in MySQL. It stays
      // within the code part around it.
      Pos += Macro;
    } else if (const qsizetype Comment = CommentLength(Text, Pos, sdMySQL)) {
      Push(TSQLTextPartKind::Comment, Comment);
    } else {
      ++Pos;
    }
  }
  if (Pos > CodeStart)
    Parts.push_back({TSQLTextPartKind::Code, CodeStart, Pos - CodeStart});
  return Parts;
}

QStringView SQLWordBeforePart(QStringView Text, const std::vector<TSQLTextPart> &Parts, size_t Index) {
  for (size_t I = Index; I-- > 0;) {
    const TSQLTextPart &P = Parts[I];
    if (P.Kind == TSQLTextPartKind::Comment)
      continue;
    if (P.Kind != TSQLTextPartKind::Code)
      return {};
    qsizetype End = P.Start + P.Length;
    while (End > P.Start && (IsBlank(Text[End - 1]) || IsLineBreak(Text[End - 1])))
      --End;
    if (End == P.Start)
      continue;
    qsizetype Begin = End;
    while (Begin > P.Start && IsWordChar(Text[Begin - 1]))
      --Begin;
    return Text.mid(Begin, End - Begin);
  }
  return {};
}

// The mirror of SQLWordBeforePart, with the same stops; an index at the last part gives an empty
// view.
QStringView SQLWordAfterPart(QStringView Text, const std::vector<TSQLTextPart> &Parts, size_t Index) {
  for (size_t I = Index + 1; I < Parts.size(); ++I) {
    const TSQLTextPart &P = Parts[I];
    if (P.Kind == TSQLTextPartKind::Comment)
      continue;
    if (P.Kind != TSQLTextPartKind::Code)
      return {};
    const qsizetype Stop = P.Start + P.Length;
    qsizetype Begin = P.Start;
    while (Begin < Stop && (IsBlank(Text[Begin]) || IsLineBreak(Text[Begin])))
      ++Begin;
    if (Begin == Stop)
      continue;
    qsizetype End = Begin;
    while (End < Stop && IsWordChar(Text[End]))
      ++End;
    return Text.mid(Begin, End - Begin);
  }
  return {};
}

QString PlaceInSQLLiteral(QChar Quote, const std::vector<TSQLLiteralPiece> &Pieces) {
  Quote = LiteralQuote(Quote);
  // The source pieces can keep their spelling only if no placed text needs the hex form and no
  // source piece ends in an open escape before a placed one. Such an escape would take the first
  // of two doubled quotes and let the second close the literal.
  bool AsWritten = true;
  for (size_t I = 0; I < Pieces.size() && AsWritten; ++I) {
    const TSQLLiteralPiece &P = Pieces[I];
    if (P.Placed)
      AsWritten = !HoldsEscapedCharacter(P.Text);
    else if (I + 1 < Pieces.size() && Pieces[I + 1].Placed)
      AsWritten = !EndsInEscape(P.Text);
  }
  QString R;
  if (AsWritten) {
    R += Quote;
    for (const TSQLLiteralPiece &P : Pieces)
      R += P.Placed ? Doubled(P.Text, Quote) : P.Text;
    R += Quote;
    return R;
  }
  // One literal cannot mix both forms, so the source pieces are decoded to their value, joined
  // with the placed texts and quoted as one text.
  for (const TSQLLiteralPiece &P : Pieces)
    R += P.Placed ? P.Text : ReadBody(P.Text, Quote);
  return QuoteSQLString(R, Quote);
}

// Source pieces pass two levels of escapes: ReadBody undoes those of the literal, then
// AppendLikeSource rewrites those of the pattern. The result carries its own ESCAPE clause, so the
// caller must not add one.
QString PlaceInSQLLikePattern(QChar Quote, const std::vector<TSQLLiteralPiece> &Pieces) {
  Quote = LiteralQuote(Quote);
  QString Pattern;
  for (const TSQLLiteralPiece &P : Pieces) {
    if (P.Placed)
      Pattern += EscapeSQLLikeText(P.Text);
    else
      AppendLikeSource(Pattern, ReadBody(P.Text, Quote));
  }
  return QuoteSQLString(Pattern, Quote) + SQLLikeEscapeClause();
}

void AppendSQLPart(QString &Text, QStringView Part) {
  auto InWord = [](QChar C) { return C.isLetterOrNumber() || C == u'_' || C == u'$'; };
  // Keeps two words from running together: "IN" and "x" give "IN x", while "(" and "x" are joined
  // directly. The hex literal starts with "_" and so is parted from a word before it too.
  if (!Text.isEmpty() && !Part.isEmpty() && InWord(Text.back()) && InWord(Part.front()))
    Text += u' ';
  Text += Part;
}

// Doubling the backquote is enough, as a name knows no backslash escapes: a placed a`b becomes
// `a``b`. Source pieces keep the doubling they already have.
QString PlaceInSQLName(const std::vector<TSQLLiteralPiece> &Pieces) {
  QString R(1, u'`');
  for (const TSQLLiteralPiece &P : Pieces)
    R += P.Placed ? Doubled(P.Text, u'`') : P.Text;
  return R + u'`';
}
