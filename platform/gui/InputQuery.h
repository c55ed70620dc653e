#pragma once
// The platform's wide input box: a caption, a prompt, an edit holding Value,
// OK and Cancel. True with the edited text in Value when confirmed; Value is
// unchanged otherwise. Font, when given, is the box's font.

#include <QString>

class QFont;
class QWidget;

bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value, QWidget *Owner = nullptr,
                const QFont *Font = nullptr);
