#pragma once
// Wide-text case and trimming as the platform defines them: trimming removes
// blanks and control characters (code units up to U+0020) at either end.

#include <QString>

QString WideUpperCase(const QString &S);
QString WideLowerCase(const QString &S);
QString WideTrim(const QString &S);
QString WideTrimLeft(const QString &S);
QString WideTrimRight(const QString &S);
// The place of the first code unit of Text that is half of a surrogate pair standing
// alone (no character: UTF-8 and the server have no form for it); -1 when none.
qsizetype LoneSurrogateAt(QStringView Text);
