#pragma once
// Parts the cube dialogs share: a bold header panel, a flat tool button, and
// the OK / Cancel row at the bottom of a form.

#include <QString>

class QBoxLayout;
class QComboBox;
class QLabel;
class QToolButton;
class QWidget;
class TButton;

QLabel *DialogHeader(QWidget *Parent);
QToolButton *DialogToolButton(QWidget *Parent, const char *Name, const QString &Glyph);
// Keeps the combo at least as wide as its widest item and its current text need in its
// font, arrow and frame included, so no layout squeezes a text out of sight. Called
// after the items change.
void FitComboToContents(QComboBox *Combo);
// Appends a right-aligned row with the two buttons to Layout. Neither is a
// default button: Enter in the dialogs' trees has its own meaning.
void AddOkCancelRow(QWidget *Form, QBoxLayout *Layout, TButton *&Ok, const char *OkName, TButton *&Cancel);
