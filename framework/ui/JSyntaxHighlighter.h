#pragma once
// Highlighters of the text viewer: keywords, comments, strings and numbers (tags and
// attributes for HTML, sections and keys for INI) of SQL, Pascal, HTML, INI and Java.

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <vector>

enum class TSyntaxKind { Sql, Pascal, Html, Ini, Java };

class TJSyntaxHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

public:
  TJSyntaxHighlighter(TSyntaxKind Kind, QTextDocument *Document);
  TSyntaxKind Kind() const { return FKind; }

protected:
  void highlightBlock(const QString &Text) override;

private:
  struct TRule {
    QRegularExpression Pattern;
    QTextCharFormat Format;
  };
  TSyntaxKind FKind;
  std::vector<TRule> FRules;
  // A comment spanning lines: its start and end; block state 1 while inside.
  QRegularExpression FBlockStart, FBlockEnd;
  QTextCharFormat FCommentFormat;
};
