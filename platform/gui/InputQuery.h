#pragma once
// The input query: a modal dialog with a caption, a prompt and one line of wide text.
// True when the user confirmed; Value then holds the text entered (it starts as given).
// Font, when given, is the dialog's font (callers show it in their control's font).

#include <QString>

class QFont;
class QWidget;

bool WideInputQuery(const QString &Caption, const QString &Prompt, QString &Value, QWidget *Parent = nullptr,
                    const QFont *Font = nullptr);
