/*
 * Translates a caller's caption into the small part of HTML that the label shows. SetCaption keeps
 * the original text and passes it through two steps in a fixed order: PlatformColorsToHtml
 * rewrites the colours, then SimpleHtml filters the tags. The order matters because SimpleHtml
 * accepts a colour of letters and digits with an optional "#", so a value still starting with "$"
 * would be dropped.
 */
#include "platform/gui/HTMLLabel.h"

#include <QRegularExpression>

QString PlatformColorsToHtml(const QString &Text) {
  static const QRegularExpression Color(QStringLiteral("\\$([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})"));
  QString Result;
  qsizetype From = 0;
  for (auto It = Color.globalMatch(Text); It.hasNext();) {
    const QRegularExpressionMatch M = It.next();
    Result += QStringView(Text).mid(From, M.capturedStart() - From);
    // "$000000FF" becomes "#FF0000"; with any other top byte nothing is added, so the colour
    // vanishes from the text.
    if (M.capturedView(1) == u"00")
      Result += u'#' + M.captured(4) + M.captured(3) + M.captured(2);
    From = M.capturedEnd();
  }
  Result += QStringView(Text).mid(From);
  return Result;
}

QString SimpleHtml(const QString &Html) {
  static const QRegularExpression Tag(QStringLiteral("<(/?)([A-Za-z]+)\\b([^<>]*)>"));
  static const QRegularExpression Color(
      QStringLiteral("\\bcolor\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression ColorValue(QStringLiteral("^#?[0-9A-Za-z]+$"));
  static const QStringList Kept = {QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("u"),
                                   QStringLiteral("br"), QStringLiteral("font")};
  QString Result;
  Result.reserve(Html.size());
  for (qsizetype I = 0; I < Html.size();) {
    if (Html[I] != u'<') {
      Result += Html[I++];
      continue;
    }
    // Anchored at I, so a tag further on cannot match for this "<".
    const QRegularExpressionMatch M =
        Tag.match(Html, I, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    const QString Name = M.hasMatch() ? M.captured(2).toLower() : QString();
    if (!Kept.contains(Name)) {
      // Not ours to render: shown as the characters it is.
      Result += QStringLiteral("&lt;");
      // Steps over the "<" alone; the rest of the tag is copied as ordinary characters in the next
      // rounds.
      ++I;
      continue;
    }
    // A line break has no end: "</br>" breaks the line as "<br>" does.
    const bool Closing = !M.captured(1).isEmpty() && Name != u"br";
    QString Attributes;
    if (Name == u"font" && !Closing) {
      const QRegularExpressionMatch C = Color.match(M.captured(3));
      // At most one of the three quoting forms captures, so joining them gives the value.
      const QString Value = C.hasMatch() ? C.captured(1) + C.captured(2) + C.captured(3) : QString();
      if (ColorValue.match(Value).hasMatch())
        Attributes = QStringLiteral(" color=\"%1\"").arg(Value);
    }
    Result += u'<' + (Closing ? QStringLiteral("/") : QString()) + Name + Attributes + u'>';
    I += M.capturedLength(0);
  }
  return Result;
}

THTMLLabel::THTMLLabel(QWidget *Parent) : QLabel(Parent) { setTextFormat(Qt::RichText); }

void THTMLLabel::SetCaption(const QString &Value) {
  FCaption = Value;
  setText(SimpleHtml(PlatformColorsToHtml(Value)));
}
