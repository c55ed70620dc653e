/*
 * Colours text in one of several languages, one text block at a time. The constructor turns the
 * chosen language into an ordered list of patterns with formats, plus an optional pair of patterns
 * for comments that span lines. Highlighting applies the list in order, so a later rule paints
 * over an earlier one, and then lays the multi-line comments on top. The block state carries an
 * open comment to the next block: 1 means still inside, 0 means outside.
 */
#include "framework/ui/JSyntaxHighlighter.h"

#include <QRegularExpression>

namespace {

// Turns a list separated by single spaces into one alternation: "select from" becomes
// \b(select|from)\b. The word boundaries keep "selected" from matching.
QString Words(const char *List) {
  return QStringLiteral("\\b(") + QString::fromLatin1(List).replace(QLatin1Char(' '), QLatin1Char('|')) + QStringLiteral(")\\b");
}

QTextCharFormat Format(const QColor &Color, bool Bold = false, bool Italic = false) {
  QTextCharFormat F;
  F.setForeground(Color);
  if (Bold)
    F.setFontWeight(QFont::Bold);
  F.setFontItalic(Italic);
  return F;
}

} // namespace

TJSyntaxHighlighter::TJSyntaxHighlighter(TSyntaxKind Kind, QTextDocument *Document)
    : QSyntaxHighlighter(Document), FKind(Kind) {
  const QTextCharFormat Keyword = Format(QColor(0x00, 0x00, 0x80), true);
  const QTextCharFormat String = Format(QColor(0x80, 0x00, 0x00));
  const QTextCharFormat Number = Format(QColor(0x00, 0x80, 0x80));
  // Must be set before the switch, since the comment rules there copy it.
  FCommentFormat = Format(QColor(0x00, 0x80, 0x00), false, true);
  // Appends to FRules, so the order of the calls below is the order of painting. Numbers come
  // before strings for that reason: the 12 in 'a 12' is first painted as a number and then covered
  // by the string format.
  const auto Rule = [this](const QString &Pattern, const QTextCharFormat &F,
                           QRegularExpression::PatternOptions Options = QRegularExpression::NoPatternOption) {
    FRules.push_back({QRegularExpression(Pattern, Options), F});
  };
  const auto CaseFree = QRegularExpression::CaseInsensitiveOption;
  switch (Kind) {
  case TSyntaxKind::Sql:
    Rule(Words("select from where and or not in is null like between join left right inner outer on group by order "
               "having union all distinct as insert into values update set delete create table drop alter index view "
               "procedure function begin end if then else case when limit asc desc exists primary key"),
         Keyword, CaseFree);
    Rule(QStringLiteral("\\b\\d+(\\.\\d+)?\\b"), Number);
    Rule(QStringLiteral("'([^'\\\\]|\\\\.|'')*'|\"([^\"\\\\]|\\\\.)*\""), String);
    Rule(QStringLiteral("(--|#).*$"), FCommentFormat);
    FBlockStart = QRegularExpression(QStringLiteral("/\\*"));
    FBlockEnd = QRegularExpression(QStringLiteral("\\*/"));
    break;
  case TSyntaxKind::Pascal:
    Rule(Words("and array as begin case class const constructor destructor div do downto else end except finally for "
               "function if implementation in inherited interface is mod nil not of or procedure program property "
               "raise record repeat then to try type unit until uses var while with"),
         Keyword, CaseFree);
    Rule(QStringLiteral("\\b\\d+(\\.\\d+)?\\b|\\$[0-9A-Fa-f]+"), Number);
    Rule(QStringLiteral("'([^']|'')*'"), String);
    Rule(QStringLiteral("//.*$"), FCommentFormat);
    FBlockStart = QRegularExpression(QStringLiteral("\\{|\\(\\*"));
    FBlockEnd = QRegularExpression(QStringLiteral("\\}|\\*\\)"));
    break;
  case TSyntaxKind::Html:
    Rule(QStringLiteral("</?[A-Za-z][A-Za-z0-9]*|/?>"), Keyword);
    // The lookahead requires a following "=" without taking it in, so in width="5" only the name
    // is coloured.
    Rule(QStringLiteral("\\b[A-Za-z-]+(?==)"), Number);
    Rule(QStringLiteral("\"[^\"]*\"|'[^']*'"), String);
    Rule(QStringLiteral("&[A-Za-z#0-9]+;"), Number);
    FBlockStart = QRegularExpression(QStringLiteral("<!--"));
    FBlockEnd = QRegularExpression(QStringLiteral("-->"));
    break;
  // Sets no block patterns, which highlightBlock recognises by the empty start pattern.
  case TSyntaxKind::Ini:
    Rule(QStringLiteral("^\\s*\\[[^\\]]*\\]"), Keyword);
    // Colours from the start of the line up to the first "=". The excluded characters keep section
    // and comment lines out.
    Rule(QStringLiteral("^[^=;#\\[]+(?==)"), Number);
    Rule(QStringLiteral("^\\s*[;#].*$"), FCommentFormat);
    break;
  case TSyntaxKind::Java:
    Rule(Words("abstract boolean break byte case catch char class continue default do double else enum extends final "
               "finally float for if implements import instanceof int interface long new null package private "
               "protected public return short static super switch this throw throws try void volatile while true false"),
         Keyword);
    Rule(QStringLiteral("\\b\\d+(\\.\\d+)?[fFdDlL]?\\b"), Number);
    Rule(QStringLiteral("\"([^\"\\\\]|\\\\.)*\"|'([^'\\\\]|\\\\.)*'"), String);
    Rule(QStringLiteral("//.*$"), FCommentFormat);
    FBlockStart = QRegularExpression(QStringLiteral("/\\*"));
    FBlockEnd = QRegularExpression(QStringLiteral("\\*/"));
    break;
  }
}

void TJSyntaxHighlighter::highlightBlock(const QString &Text) {
  for (const TRule &R : FRules)
    for (auto It = R.Pattern.globalMatch(Text); It.hasNext();) {
      const auto M = It.next();
      if (M.capturedLength() > 0)
        setFormat(int(M.capturedStart()), int(M.capturedLength()), R.Format);
    }
  // Set before the early return below, so a block ends as closed unless an open comment is found.
  // A changed state makes Qt highlight the following block as well.
  setCurrentBlockState(0);
  // A default-constructed expression is valid but empty and would match at each position, hence
  // the test of the pattern text.
  if (!FBlockStart.isValid() || FBlockStart.pattern().isEmpty())
    return;
  qsizetype Start = 0, From = 0;
  // After an unclosed comment both positions stay 0: the block begins inside it, and the end is
  // sought from the first character.
  if (previousBlockState() != 1) {
    const auto M = FBlockStart.match(Text);
    Start = M.hasMatch() ? M.capturedStart() : -1;
    From = M.hasMatch() ? M.capturedEnd() : 0;
  }
  while (Start >= 0) {
    const auto End = FBlockEnd.match(Text, From);
    qsizetype Length;
    if (!End.hasMatch()) {
      setCurrentBlockState(1);
      Length = Text.size() - Start;
    } else {
      Length = End.capturedEnd() - Start;
    }
    setFormat(int(Start), int(Length), FCommentFormat);
    const auto Next = FBlockStart.match(Text, Start + Length);
    Start = Next.hasMatch() && Length > 0 ? Next.capturedStart() : -1;
    From = Next.hasMatch() ? Next.capturedEnd() : 0;
  }
}
