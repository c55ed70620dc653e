#include "platform/gui/HTMLLabel.h"

#include <QRegularExpression>

QString PlatformColorsToHtml(const QString &Text) {
  static const QRegularExpression Color(QStringLiteral("\\$([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})"));
  QString Result;
  qsizetype From = 0;
  for (auto It = Color.globalMatch(Text); It.hasNext();) {
    const QRegularExpressionMatch M = It.next();
    Result += QStringView(Text).mid(From, M.capturedStart() - From);
    if (M.capturedView(1) == u"00")
      Result += u'#' + M.captured(4) + M.captured(3) + M.captured(2);
    From = M.capturedEnd();
  }
  Result += QStringView(Text).mid(From);
  return Result;
}

THTMLLabel::THTMLLabel(QWidget *Parent) : QLabel(Parent) { setTextFormat(Qt::RichText); }

void THTMLLabel::SetCaption(const QString &Value) {
  FCaption = Value;
  setText(PlatformColorsToHtml(Value));
}
