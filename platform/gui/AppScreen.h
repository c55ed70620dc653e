#pragma once
// The application's windows as the services see them: the active form, the main form,
// the current form (the active MDI child of an MDI frame), the open forms, and the title
// every box falls back to.

#include <QList>
#include <QString>

class QWidget;

// The active top-level window when it is visible, else nil.
QWidget *ActiveForm();
// The form the program set as its main one; nil when none is set or it is gone.
QWidget *MainForm();
void SetMainForm(QWidget *Form);
// The active form, or its active MDI child when the active form holds an MDI area.
QWidget *CurrentForm();
// Every top-level window or dialog of the application (popups and tooltips aside), shown or not.
QList<QWidget *> OpenForms();
// The application's title (boxes, the login dialog, the window list), the program's
// name until one is set. Kept apart from Qt's application display name, which the
// platform would append to the caption of every window and dialog.
QString ApplicationTitle();
void SetApplicationTitle(const QString &Title);
// The caption of the active form when it has one, else the application's title.
QString StandardCaption();
